// The page preview: the sheet the settings make, its content picture,
// overlay mark, page frames and dividers, page numbers, watermark
// placeholder, finishing marks and caption, composed off screen.
#include <cstring>

#include "devmode_rules/paper_rules.h"
#include "preview/preview.h"
#include "preview/preview_internal.h"

using namespace preview;

namespace {

// Height at the top of the picture that the sheet and the two-colour icon leave free; both are
// centred in what remains.
constexpr int kCaptionBand = 27;

// Applies the set pending values of the work area to the settings.
void ApplyOverrides(OEMDEV& s, const PreviewOverrides& o) {
  // The position in this list is the index into o.entries, so the order must match the code that
  // fills them, and a new field needs kPreviewOverrideCount raised too. Values are copied as raw
  // bytes in the size of the field.
  struct Field {
    void* at;
    size_t bytes;
  } const fields[kPreviewOverrideCount] = {
      {&s.nOrientation, sizeof s.nOrientation},   {&s.nPaperSize, sizeof s.nPaperSize},
      {&s.nOutPaperSize, sizeof s.nOutPaperSize}, {&s.bNup, sizeof s.bNup},
      {&s.nNup, sizeof s.nNup},                   {&s.bLayout, sizeof s.bLayout},
      {&s.nLayoutMode, sizeof s.nLayoutMode},     {&s.nDuplex, sizeof s.nDuplex},
      {&s.nBinding, sizeof s.nBinding},           {&s.bStaple, sizeof s.bStaple},
      {&s.nStapleMode, sizeof s.nStapleMode},     {&s.bPunch, sizeof s.bPunch},
      {&s.nPunchNum, sizeof s.nPunchNum},         {&s.sizInUserDefPaperMM, sizeof s.sizInUserDefPaperMM},
      {&s.sizInUserDefPaperIN, sizeof s.sizInUserDefPaperIN},
      {&s.sizOutUserDefPaperMM, sizeof s.sizOutUserDefPaperMM},
      {&s.sizOutUserDefPaperIN, sizeof s.sizOutUserDefPaperIN}, {&s.nPageLayout, sizeof s.nPageLayout}};
  for (int i = 0; i < kPreviewOverrideCount; ++i)
    if (o.entries[i].bSet) memcpy(fields[i].at, o.entries[i].abValue, fields[i].bytes);
}

void DrawBackground(HDC dc, const RECT& inner, const OEMDEV& s) {
  Bitmap tile(204);
  if (tile && tile.width() > 0 && tile.height() > 0) {
    HDC source = CreateCompatibleDC(dc);
    if (source) {
      HGDIOBJ old = SelectObject(source, tile.get());
      for (int y = inner.top; y < inner.bottom; y += tile.height())
        for (int x = inner.left; x < inner.right; x += tile.width()) {
          const int w = x + tile.width() > inner.right ? inner.right - x : tile.width();
          const int h = y + tile.height() > inner.bottom ? inner.bottom - y : tile.height();
          BitBlt(dc, x, y, w, h, source, 0, 0, SRCCOPY);
        }
      SelectObject(source, old);
      DeleteDC(source);
    }
  }
  if (s.nColorMode != 2) return;
  const int icon = TwoColorIcon(s.nSelectTwoColors);
  if (!icon) return;
  const bool booklet = IsBooklet(s), combination = CombinationActive(s), rotating = RotatingNup(s);
  if (s.nOrientation != 1 && s.nOrientation != 2 && !(combination && !booklet)) return;
  int shift = 4;
  if ((!booklet && !combination && s.nOrientation == 1 && !rotating) ||
      (combination && s.nOrientation == 1 && rotating))
    shift = 0;
  const int h = inner.bottom - inner.top;
  DrawPair(dc, icon, icon + 1, 15, inner.top + kCaptionBand + (h - kCaptionBand + shift) / 2);
}

// The picture of Preview_DrawSheet: image, mask, inset and the landscape flag.
struct SheetChoice {
  int image = 0, mask = 0;
  // Left, top, right and bottom strips of the bitmap that are not paper; DrawSheet takes them off
  // to get the paper rectangle.
  int inset[4] = {0, 0, 4, 4};
  int landscape = 0;
};

// The cases are tried in order of precedence: booklet, poster, then plain sheet or combination,
// where perfect binding replaces the picture. An image of 0 means that no sheet is drawn.
SheetChoice ChooseSheet(const OEMDEV& s) {
  SheetChoice c;
  const bool rotating = RotatingNup(s);
  auto plain = [&](bool landscape) {
    c.image = landscape ? 215 : 213;
    c.mask = c.image + 1;
    c.landscape = landscape;
  };
  if (IsBooklet(s)) {
    // Two upright pages side by side make a lying sheet, so a booklet turns orientation 1 to
    // landscape; the N-up codes 1 and 3 turn it back.
    if (s.nOrientation == 1) plain(!rotating);
    else if (s.nOrientation == 2) plain(rotating);
    return c;
  }
  if (IsPoster(s)) {
    const int k = s.nNup - 7;  // 0, 1, 2 for 2x2, 3x3, 4x4
    if (s.nPosterMarginLine) {
      c.mask = (s.nOrientation == 1 ? 535 : 529) + 2 * k;
    } else {
      c.mask = (s.nOrientation == 1 ? 9982 : 9976) + 2 * k;
    }
    // Poster ids run mask first, image second, the reverse of the other sheets: 3x3 in orientation
    // 1 without margin lines gives k = 1, mask 9984 and image 9985.
    c.image = c.mask + 1;
    c.landscape = s.nOrientation != 1;
    return c;
  }
  bool landscape;
  if (!CombinationActive(s)) {
    if (s.nOrientation == 1) landscape = rotating;
    else if (s.nOrientation == 2) landscape = !rotating;
    else return c;
  } else {
    landscape = s.nOrientation == 1 ? !rotating : rotating;
  }
  plain(landscape);
  if (!s.bMusenToji) return c;
  // Perfect binding: the sheet is a bound book; codes without a book draw none.
  const int b = s.nBinding;
  // Only the picture is cleared, so the landscape flag stays valid for codes without a book. The
  // book pictures bring their own insets, in landscape 30 pixels on the right instead of 4.
  c.image = c.mask = 0;
  if (landscape) {
    if (b <= 7 || b == 11 || (b >= 14 && b <= 17)) {
      c.image = 9968;
      const int inset[4] = {0, 0, 30, 0};
      memcpy(c.inset, inset, sizeof inset);
    }
  } else if (b == 0 || b == 2 || b == 4 || b == 6 || b == 10 || b == 14 || b == 15 || b == 17) {
    c.image = 9972;
    const int inset[4] = {0, 0, 0, 30};
    memcpy(c.inset, inset, sizeof inset);
  } else if (b == 1 || b == 3 || b == 5 || b == 7 || b == 16) {
    c.image = 9974;
    const int inset[4] = {0, 0, 10, 30};
    memcpy(c.inset, inset, sizeof inset);
  }
  if (c.image) c.mask = c.image + 1;
  return c;
}

// The content id of the twelve tables: colour or gray, N-up k (0 = 1-up to
// 5 = 16-up), row 0 to 7, column 0 normal, 1 enlarged, 2 reduced.
int ContentId(bool colour, int k, int row, int col) {
  // Rows 2 to 7 take 18 ids per N-up, six rows of three columns: colour, k = 2, row 3, column 1 is
  // 551 + 36 + 3 + 1 = 591.
  if (row >= 2) return (colour ? 551 : 659) + 18 * k + 3 * (row - 2) + col;
  if (!colour) return (col == 0 ? 259 : col == 1 ? 283 : 271) + 2 * k + row;
  // The colour ids have gaps, so some k need their own value: normal row 0 runs 219, 221 to 229,
  // and row 1 lies one below it, except for 217 at 1-up.
  if (row == 0) {
    if (col == 0) return 219 + 2 * k;
    if (col == 1) return k == 5 ? 258 : 247 + 2 * k;
    return k == 0 ? 231 : 235 + 2 * k;
  }
  if (col == 0) return k == 0 ? 217 : 218 + 2 * k;
  if (col == 1) return 246 + 2 * k;
  return k == 0 ? 230 : 234 + 2 * k;
}

int NupTableIndex(int n) { return n >= 1 && n <= 5 ? n : 0; }

}  // namespace

namespace preview {

void DrawSheet(HDC dc, const RECT& inner, const OEMDEV& s, RECT* paper, int* landscape, RECT* sheet) {
  const SheetChoice c = ChooseSheet(s);
  *landscape = c.landscape;
  const int l = c.inset[0], t = c.inset[1], r = c.inset[2], b = c.inset[3];
  Bitmap image(c.image), mask(c.mask);
  // The landscape flag is already set here, so it holds even without a sheet. With the default
  // insets paper becomes {0, 0, -4, -4}, and the later layers still receive it.
  if (!image || !mask) {
    *sheet = RECT{0, 0, 0, 0};
    *paper = RECT{l, t, -r, -b};
    return;
  }
  const int W = inner.right - inner.left, H = inner.bottom - inner.top;
  const int bw = image.width(), bh = image.height();
  // This centres the paper, not the bitmap: for W = 200, a bitmap 104 wide and a right inset of 4,
  // x is 50 from the left and the paper runs from 50 to 150.
  const int x = inner.left + (W - (bw + l - r)) / 2;
  const int y = inner.top + kCaptionBand + ((H - kCaptionBand) - (bh + t - b)) / 2;
  DrawPair(dc, image, mask, x, y);
  *paper = RECT{x + l, y + t, x + bw - r, y + bh - b};
  *sheet = RECT{x, y, x + bw, y + bh};
}

void DrawContent(HDC dc, const RECT& paper, const PageContext*, const OEMDEV& s, int landscape) {
  int row;
  const int mode = s.nLayoutMode;
  // Booklets come before the layout modes. Modes 2 and 3 have rows of their own only on a
  // landscape sheet, 4 and 5 only on a portrait one; otherwise they use the normal rows 0 and 1.
  if (IsBooklet(s)) row = landscape ? 2 : 3;
  else if (s.bLayout && (mode == 0 || mode == 1)) row = landscape ? 2 : 3;
  else if (s.bLayout && (mode == 2 || mode == 3) && landscape) row = mode == 2 ? 4 : 5;
  else if (s.bLayout && (mode == 4 || mode == 5) && !landscape) row = mode == 4 ? 6 : 7;
  else row = landscape ? 0 : 1;
  int col = 0;
  if (!s.bScaleAuto) {
    const int fit = Paper_GetFitZoomCtx(nullptr, &s);
    col = s.nScale > fit ? 1 : s.nScale < fit ? 2 : 0;
  }
  Bitmap picture(ContentId(ColourPictures(s.nColorMode), NupTableIndex(NupCode(s)), row, col));
  if (!picture) return;
  const int x = paper.left + (paper.right - paper.left) / 2 - picture.width() / 2;
  const int y = paper.top + (paper.bottom - paper.top) / 2 - picture.height() / 2;
  // A poster is combined with AND, so the dark parts already on its sheet stay visible through the
  // content.
  DrawSingle(dc, picture, x, y, IsPoster(s) ? SRCAND : SRCCOPY);
}

RECT DrawPageFrames(HDC dc, const RECT& paper, const OEMDEV& s, int landscape) {
  const bool two = Combination_AppliesToSheet(&s, landscape) || IsBooklet(s);
  // Loaded even when no border is drawn, because its size sets the returned page area, on which
  // page numbers and watermark are placed.
  Bitmap frame(two ? (landscape ? 348 : 350) : (landscape ? 295 : 296));
  const int cx = paper.left + (paper.right - paper.left) / 2, cy = paper.top + (paper.bottom - paper.top) / 2;
  const int x = cx - frame.width() / 2, y = cy - frame.height() / 2;
  const RECT area{x, y, x + frame.width(), y + frame.height()};
  const int n = NupCode(s);
  if ((n != 0 && s.bNupBorder_ui && s.bPageBorder == 1) || (IsBooklet(s) && DriverBooklet() && s.bBookletBorder))
    DrawSingle(dc, frame, x, y, SRCAND);
  if (s.bNupBorder_ui && n >= 1 && n <= 5) {
    static const int kSingle[5][2] = {{297, 298}, {299, 300}, {301, 302}, {303, 304}, {305, 306}};
    static const int kDouble[5][2] = {{334, 337}, {339, 340}, {341, 342}, {343, 344}, {345, 346}};
    const int id = (two ? kDouble : kSingle)[n - 1][landscape ? 0 : 1];
    Bitmap divider(id);
    int dx = cx - divider.width() / 2, dy = cy - divider.height() / 2;
    // These two dividers start at the centre line instead of straddling it; a width of 3 would
    // otherwise put 297 at cx - 1.
    if (id == 297) dx = cx;
    if (id == 298) dy = cy;
    DrawSingle(dc, divider, dx, dy, SRCAND);
  }
  return area;
}

void DrawOverlayMark(HDC dc, const RECT& paper, const OEMDEV& s, int landscape) {
  const int kind = OverlayKind();
  const bool on = ((kind == 0 || kind == 1) && s.bOverlay) ||
                  (kind == 2 && (s.nOverlay_Switch_op == 2 || s.nOverlay_Switch_op == 3));
  if (!on) return;
  const int W = paper.right - paper.left, H = paper.bottom - paper.top;
  if (!IsBooklet(s)) {
    Bitmap mark(landscape ? 331 : 332);
    DrawSingle(dc, mark, paper.left + W / 2 - mark.width() / 2, paper.top + H / 2 - mark.height() / 2, SRCAND);
    return;
  }
  const int id = landscape ? 11020 : 11018;
  Bitmap image(id), mask(id + 1);
  int dx = 0, dy = 0;
  if (!landscape) {
    // The booklet mark sits near the middle of one half: H = 200 moves it 46 pixels, down unless a
    // driver booklet has order 4, which moves it up.
    dy = DriverBooklet() && s.nBookletOrder == 4 ? -H / 4 + 4 : H / 4 - 4;
  } else {
    const bool left = DriverBooklet() ? s.nBookletOrder == 2 : s.nBinding == 16;
    dx = left ? -W / 4 + 4 : W / 4 - 4;
  }
  DrawPair(dc, image, mask, paper.left + W / 2 - image.width() / 2 + dx, paper.top + H / 2 - image.height() / 2 + dy);
}

}  // namespace preview

void Preview_DrawPage(HDC target, const RECT* rect, const PageContext* page, BOOL easySet) {
  if (!target || !rect) return;
  OEMDEV* settings = easySet ? Sheet_GetPrivateDevModeBackup(page) : Sheet_GetPrivateDevMode(page);
  if (!settings) return;
  PageWorkArea* work = Sheet_GetWorkArea(page);
  // The whole section is restored from this copy, which undoes the pending
  // values; the settings are never changed by a paint.
  OEMDEV saved;
  memcpy(&saved, settings, sizeof saved);
  // Without a work area nothing is changed and nothing is restored. With one, no path may leave
  // before the memcpy at the end, or pending values would stay in the settings.
  if (work) ApplyOverrides(*settings, work->previewOverrides);
  const OEMDEV& s = *settings;

  HDC dc = CreateCompatibleDC(target);
  if (dc) {
    const int width = rect->right > rect->left ? rect->right - rect->left : rect->left - rect->right;
    const int height = rect->bottom > rect->top ? rect->bottom - rect->top : rect->top - rect->bottom;
    // Made from target, because a new memory DC holds a monochrome bitmap and one compatible with
    // it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBitmap = bitmap ? SelectObject(dc, bitmap) : nullptr;
    if (bitmap) {
      const RECT inner{rect->left + 2, rect->top + 2, rect->right - 2, rect->bottom - 2};
      DrawBackground(dc, inner, s);
      SetStretchBltMode(dc, COLORONCOLOR);
      RECT paper{}, sheet{};
      int landscape = 0;
      DrawSheet(dc, inner, s, &paper, &landscape, &sheet);
      // The content is copied over the sheet, so it has to follow DrawSheet, which also supplies
      // paper and landscape, and precede the marks it would cover.
      DrawContent(dc, paper, page, s, landscape);
      DrawOverlayMark(dc, paper, s, landscape);
      const RECT area = DrawPageFrames(dc, paper, s, landscape);
      Preview_DrawPageNumbers(dc, area, &s, landscape);
      DrawWatermark(dc, area, s, landscape, Sheet_IsUICoreSheet(page) != 0);
      DrawBookletFirstPage(dc, sheet, s, landscape);
      DrawBindingEdge(dc, paper, s, landscape);
      DrawPunch(dc, paper, s, landscape);
      DrawStaple(dc, paper, s, landscape);
      DrawDuplexCurl(dc, paper, s, landscape);
      DrawBookletOrderIcon(dc, sheet, s, landscape);

      LOGFONTW font{};
      GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
      // A negative height asks for the character height: 9 points at 96 dpi give -12.
      font.lfHeight = -MulDiv(9, GetDeviceCaps(target, LOGPIXELSY), 72);
      font.lfWeight = FW_BOLD;
      DrawCaption(dc, inner, page, s, font);
      DrawPictureFrame(dc, *rect);
      BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
      SelectObject(dc, oldBitmap);
      DeleteObject(bitmap);
    }
    DeleteDC(dc);
  }
  if (work) memcpy(settings, &saved, sizeof saved);
}

// Leaves out pending values, background, page numbers, caption and booklet marks. Without `full`
// only the sheet, punch and staple remain.
void Preview_DrawPerPage(OEMDEV* settings, HDC dc, const RECT* rect, const PageContext* page, BOOL full,
                         const RECT* paperRect) {
  if (!settings || !dc || !rect) return;
  const OEMDEV& s = *settings;
  SetStretchBltMode(dc, COLORONCOLOR);
  RECT paper{}, sheet{};
  int landscape = 0;
  // A given rectangle comes without sheet or content, and landscape stays 0, so the marks are
  // placed as on a portrait sheet.
  if (paperRect) {
    paper = *paperRect;
  } else {
    DrawSheet(dc, *rect, s, &paper, &landscape, &sheet);
    if (full) DrawContent(dc, paper, page, s, landscape);
  }
  RECT area = paper;
  if (full) {
    area = DrawPageFrames(dc, paper, s, landscape);
    DrawBindingEdge(dc, paper, s, landscape);
  }
  DrawPunch(dc, paper, s, landscape);
  DrawStaple(dc, paper, s, landscape);
  if (full) {
    // Here the overlay mark comes after punch and staple, while Preview_DrawPage draws it before
    // the page frames.
    DrawOverlayMark(dc, paper, s, landscape);
    DrawWatermark(dc, area, s, landscape, Sheet_IsUICoreSheet(page) != 0);
    DrawDuplexCurl(dc, paper, s, landscape);
    DrawPictureFrame(dc, *rect);
  }
}

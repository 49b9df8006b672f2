/*
 * Turns a stored watermark into a drawing description and paints it as a dialog preview. The
 * caller allocates a description, gives it a page size, fills it from a record or through the
 * setters, then paints. Painting fits the page into the control, draws on an off-screen bitmap,
 * maps page points onto the page rectangle, and stamps the text once or in tiles before copying
 * the picture out. The page geometry must be set before painting, since a zero page shows no
 * watermark. Transparency, repetition and monochrome come from the settings at paint time, not
 * from the description.
 */
#include "watermark_draw/watermark_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "page_header/page_header.h"
#include "rotated_text/rotated_text.h"
#include "units/units.h"

namespace {

// Faces the display offers under another name.
struct FaceSubstitute {
  const WCHAR *asked;
  const WCHAR *drawn;
};
const FaceSubstitute kFaceSubstitutes[] = {{u"Courier", u"Courier New"}};

// Copies at most `max` characters of a field of `fieldChars` characters
// (which may lack its terminator) and ends the copy.
void CopyField(WCHAR *out, size_t max, const WCHAR *field, size_t fieldChars) {
  // Both limits are tested before field[n] is read, so an unterminated field is never overrun.
  // `out` needs room for max + 1 characters because the terminator comes on top of `max`.
  size_t n = 0;
  while (n < max && n < fieldChars && field[n]) ++n;
  std::memcpy(out, field, n * sizeof(WCHAR));
  out[n] = 0;
}

size_t Length(const WCHAR *s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

// The tenth-degree tables: the value x 1000 at (i + 5) tenths of a degree,
// truncated, with pi taken as 3.141592 as the preview has always drawn.
struct TenthTables {
  std::array<int16_t, 3601> sine{}, cosine{};
  TenthTables() {
    const long double pi = 3.141592L;
    for (int i = 0; i <= 3600; ++i) {
      // Index 0 stands for 0.5 degrees and gives sine 8 (8.7 truncated). Index 895 is 90.0
      // degrees, but the shortened pi keeps the sine just under 1, so the entry is 999, not 1000.
      const long double theta = (i + 5) * pi / 1800.0L;
      sine[i] = static_cast<int16_t>(std::trunc(1000.0L * std::sin(theta)));
      cosine[i] = static_cast<int16_t>(std::trunc(1000.0L * std::cos(theta)));
    }
  }
};
const TenthTables &Tenths() {
  // Built on the first call and shared by the later ones.
  static const TenthTables t;
  return t;
}

// Maps 0..255 to 125..252 (0 gives 125, 255 gives 127 + 125), so the result still fits a byte.
int Lighten(int c) { return c * 5 / 10 + 125; }

// What the drawing needs of the settings' watermark: ended texts and
// numbers, read once.
struct StampFlags {
  bool transparent = false, repeat = false, monochrome = false;
};

// Size of the text in the selected font. The height is the font's tmHeight, not extent.cy, and
// serves for centring, frame and tile size alike.
struct Measure {
  SIZE extent{};
  int height = 0;
};

// One stamp at (cx, cy): the text, then its frame.
bool DrawStamp(HDC dc, int cx, int cy, int angle, int frame, int frameSize, const Measure &m, const WCHAR *text,
               size_t length, HPEN pen) {
  int32_t x = 0, y = 0;
  // Text is placed by its top left corner, so that corner is turned about the centre while the
  // font's escapement turns the glyphs. At angle 0, text 200 x 40 centred on (300, 400) starts at
  // (200, 380).
  WMark_RotatePoint(cx, cy, angle, cx - m.extent.cx / 2, cy - m.height / 2, &x, &y);
  if (!ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr)) return false;
  if (frame != kWmkFrameCircle && frame != kWmkFrameSquare) return true;
  const int along = m.extent.cx + frameSize / 4;
  const int across = m.height + (frame == kWmkFrameCircle ? frameSize / 6 : frameSize / 4);
  // Half axes: 0.65 instead of 0.5 leaves air around the text. For a circle with text 200 x 48 and
  // frameSize 48, along is 212 and across 56, giving rx 137 and ry 36. Short text has rx raised to
  // ry, so the frame is never taller than wide before turning.
  int rx = static_cast<int>(along * 0.65), ry = static_cast<int>(across * 0.65);
  if (rx < ry) rx = ry;
  HGDIOBJ old = SelectObject(dc, pen);
  if (frame == kWmkFrameCircle) {
    POINT pts[361];
    for (int n = 0; n <= 360; ++n) {
      // The two divisions, by 100 and by 10000, take the millionths out again, and the wide type
      // keeps the product from overflowing.
      const long long px = cx + static_cast<long long>(Cmn_CosMillionths(n) / 100) * rx / 10000;
      const long long py = cy + static_cast<long long>(Cmn_SinMillionths(n) / 100) * ry / 10000;
      WMark_RotatePoint(cx, cy, angle, static_cast<int32_t>(px), static_cast<int32_t>(py), &x, &y);
      pts[n] = {x, y};
    }
    // Polyline does not close a figure; point 360 falls on the start again, as the fifth corner
    // does for the square.
    Polyline(dc, pts, 361);
  } else {
    const int corners[5][2] = {{-rx, ry}, {rx, ry}, {rx, -ry}, {-rx, -ry}, {-rx, ry}};
    POINT pts[5];
    for (int n = 0; n < 5; ++n) {
      WMark_RotatePoint(cx, cy, angle, cx + corners[n][0], cy + corners[n][1], &x, &y);
      pts[n] = {x, y};
    }
    Polyline(dc, pts, 5);
  }
  // The pen must leave the DC here, because DrawOnPage deletes it afterwards.
  SelectObject(dc, old);
  return true;
}

// The stamp repeated over the page in cells as large as the turned stamp.
void DrawTiled(HDC dc, int width, int height, int posX, int posY, int angle, int frame, int frameSize,
               const Measure &m, const WCHAR *text, size_t length, HPEN pen) {
  // Half width and half height of one stamp before turning; a framed stamp gets the frame's margin
  // as well.
  int u, v;
  if (frame != kWmkFrameCircle && frame != kWmkFrameSquare) {
    u = m.extent.cx / 2, v = m.height / 2;
  } else {
    u = static_cast<int>((m.extent.cx + frameSize / 2) * 0.65);
    v = static_cast<int>((m.height + frameSize / 2) * 0.65);
  }
  if (u < v) u = v;
  const int corners[4][2] = {{-u, v}, {u, v}, {u, -v}, {-u, -v}};
  int32_t cx[4], cy[4];
  for (int n = 0; n < 4; ++n) WMark_RotatePoint(0, 0, angle, corners[n][0], corners[n][1], &cx[n], &cy[n]);
  // Opposite corners span the turned rectangle's bounding box, so the wider diagonal gives the
  // cell size, plus a gap of 20. With u = 100, v = 20 and angle 0 the cell is 220 x 60.
  const int cellW = std::max(std::abs(cx[2] - cx[0]), std::abs(cx[3] - cx[1])) + 20;
  const int cellH = std::max(std::abs(cy[2] - cy[0]), std::abs(cy[3] - cy[1])) + 20;
  // Stored positions are percentages but come from outside: worked out
  // wide so that no value overflows.
  int y = static_cast<int>((height / 2 + cellH - int64_t{posY} * cellH / 100) % cellH);
  // Whatever the sign of the remainder, the first row now lies above -cellH and at most at 0, so
  // the top of the page is covered.
  if (y > 0) y -= cellH;
  // Ends once a cell's upper edge is past the page, so a partly visible last row is still drawn.
  for (; y - cellH / 2 < height; y += cellH) {
    int x = static_cast<int>((width / 2 + cellW + int64_t{posX} * cellW / 100) % cellW);
    if (x > 0) x -= cellW;
    for (; x - cellW / 2 < width; x += cellW)
      if (!DrawStamp(dc, x, y, angle, frame, frameSize, m, text, length, pen)) return;
  }
}

// The watermark on the page, in page points.
void DrawOnPage(HDC dc, const WatermarkDrawInfo *info, const StampFlags &flags) {
  LOGFONTW lf = info->lfFont;
  const int points = std::abs(static_cast<int>(lf.lfHeight));
  // A negative height asks GDI for the character height rather than the cell height. Only the copy
  // is changed; the description keeps its positive size.
  lf.lfHeight = -points;
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) return;
  HGDIOBJ oldFont = SelectObject(dc, font);
  const COLORREF colour = WMark_PreviewColor(info->crColor, flags.transparent, flags.monochrome);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  // 48 points give a pen of 4 for the circle and 3 for the square. Small sizes give 0, which GDI
  // draws one pixel wide.
  const int penWidth = std::abs(points / (info->nFrame == kWmkFrameCircle ? 12 : 16));
  HPEN pen = CreatePen(PS_SOLID, penWidth, colour);
  WCHAR text[64];
  CopyField(text, 63, info->szText, 64);
  const size_t length = Length(text, 63);
  Measure m;
  TEXTMETRICW tm{};
  // Measured only after the font is selected, because the extent and metrics are those of the DC's
  // current font.
  GetTextExtentPoint32W(dc, text, static_cast<int>(length), &m.extent);
  if (pen && GetTextMetricsW(dc, &tm)) {
    m.height = tm.tmHeight;
    const int angle = info->lfFont.lfEscapement / 10;
    const int width = info->rcPagePt.right, height = info->rcPagePt.bottom;
    // Tiling passes 43 % of the size (48 becomes 20) for the frame margins only; the text keeps
    // its full size.
    if (flags.repeat) {
      DrawTiled(dc, width, height, info->nPosX, info->nPosY, angle, info->nFrame, points * 43 / 100, m, text, length,
                pen);
    } else {
      // Positions are percentages of half the page from its centre. On a page 595 wide, 50 gives
      // 148 + 297 = 445. Y is negated so that positive values move up.
      const int cx = (width / 2) * info->nPosX / 100 + width / 2;
      const int cy = (height / 2) * -info->nPosY / 100 + height / 2;
      DrawStamp(dc, cx, cy, angle, info->nFrame, points, m, text, length, pen);
    }
  }
  if (pen) DeleteObject(pen);
  // The font has to be deselected before it can be deleted.
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// Corner marks of the page when an overlay form is in use.
void DrawOverlayMarks(HDC dc, const RECT &page, const OEMDEV *settings) {
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // Without a model context or its capabilities the kind is -1, which matches no case below, so no
  // marks are drawn.
  const int kind = cap ? cap->nCapOverlay_DlgType : -1;
  const bool inUse = ((kind == 0 || kind == 1) && settings->bOverlay) ||
                     (kind == 2 && (settings->nOverlay_Switch_op == 2 || settings->nOverlay_Switch_op == 3));
  if (!inUse) return;
  HPEN pen = CreatePen(PS_SOLID, 1, settings->nColorMode == 1 ? RGB(128, 128, 128) : RGB(0, 0, 0));
  if (!pen) return;
  HGDIOBJ old = SelectObject(dc, pen);
  const struct {
    int x, y, dx, dy;
  } corners[4] = {{page.left + 5, page.top + 8, 1, 1},
                  {page.right - 5, page.top + 8, -1, 1},
                  {page.left + 5, page.bottom - 8, 1, -1},
                  {page.right - 5, page.bottom - 8, -1, -1}};
  // Runs before the page mapping is set, so the offsets and the arm length of 12 are pixels.
  // LineTo moves the current position, hence the second MoveToEx back to the corner.
  for (const auto &c : corners) {
    MoveToEx(dc, c.x, c.y, nullptr);
    LineTo(dc, c.x + 12 * c.dx, c.y);
    MoveToEx(dc, c.x, c.y, nullptr);
    LineTo(dc, c.x, c.y + 12 * c.dy);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Copies the off-screen picture to the control; on an 8-bit display through
// a palette that holds white and the watermark's two colours.
void CopyToScreen(HDC target, HDC memory, const BITMAPINFO &bmi, const void *bits, int width, int height,
                  DWORD colour) {
  if (GetDeviceCaps(target, BITSPIXEL) != 8) {
    BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    return;
  }
  // LOGPALETTE already holds one entry, so 255 more make 256.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto *palette = reinterpret_cast<LOGPALETTE *>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  // The system colours fill entries 0 to 252; the last three are kept for white, the text colour
  // and its lightened form.
  GetSystemPaletteEntries(target, 0, 253, palette->palPalEntry);
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  palette->palPalEntry[253] = {255, 255, 255, 0};
  palette->palPalEntry[254] = {static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), 0};
  palette->palPalEntry[255] = {static_cast<BYTE>(Lighten(r)), static_cast<BYTE>(Lighten(g)),
                               static_cast<BYTE>(Lighten(b)), 0};
  HPALETTE created = CreatePalette(palette);
  if (!created) return;
  HPALETTE previous = SelectPalette(target, created, TRUE);
  RealizePalette(target);
  SetStretchBltMode(target, COLORONCOLOR);
  // Drawn from the 24-bit pixels so that their colours are matched against the palette just
  // realized.
  StretchDIBits(target, 0, 0, width, height, 0, 0, width, height, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
  // The previous palette goes back first, since a selected palette must not be deleted.
  SelectPalette(target, previous, TRUE);
  DeleteObject(created);
}

}  // namespace

WatermarkDrawInfo *WMark_AllocDrawInfo() {
  return static_cast<WatermarkDrawInfo *>(LocalAlloc(LPTR, sizeof(WatermarkDrawInfo)));
}

void WMark_SetPageGeometry(WatermarkDrawInfo *info, BOOL landscape, SIZE paper) {
  if (!info) return;
  const LONG w = landscape ? paper.cy : paper.cx, h = landscape ? paper.cx : paper.cy;
  info->rcPageMm10 = {0, 0, w, h};
  const LONG wi = Unit_Mm10ToIn100Round(w), hi = Unit_Mm10ToIn100Round(h);
  info->rcPageIn100 = {0, 0, wi, hi};
  // Points derive from the rounded hundredths of an inch and are truncated: 827 gives 827 * 72 /
  // 100 = 595.
  info->rcPagePt = {0, 0, wi * 72 / 100, hi * 72 / 100};
}

void WMark_ResolveFontFace(const WCHAR *face, LOGFONTW *out) {
  if (!out) return;
  struct Search {
    WCHAR face[LF_FACESIZE];
    bool found;
    LOGFONTW lf;
  } search{};
  if (face) CopyField(search.face, LF_FACESIZE - 1, face, LF_FACESIZE);
  // Returning 1 continues the enumeration and 0 stops it at the first match. The comparison runs
  // through the terminator, so a name that merely begins with the wanted one does not match.
  auto proc = [](const LOGFONTW *lf, const TEXTMETRICW *, DWORD, LPARAM param) -> int {
    auto *s = reinterpret_cast<Search *>(param);
    s->found = false;
    for (int i = 0; i < LF_FACESIZE; ++i) {
      if (lf->lfFaceName[i] != s->face[i]) return 1;
      if (!s->face[i]) break;
    }
    s->lf = *lf;
    s->found = true;
    return 0;
  };
  if (HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
    // The enumeration finishes before the call returns, so the callback may use the local
    // `search`.
    EnumFontFamiliesW(dc, nullptr, proc, reinterpret_cast<LPARAM>(&search));
    DeleteDC(dc);
  }
  if (search.found) {
    *out = search.lf;
    return;
  }
  LOGFONTW gui{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  *out = gui;
}

void WMark_ToDrawInfo(WatermarkDrawInfo *info, const WatermarkRecord *record) {
  if (!info || !record) return;
  WatermarkRecord r;
  std::memcpy(&r, record, sizeof r);
  // The record's field is longer than szText, so text beyond 63 characters is cut.
  CopyField(info->szText, 63, r.szWmkStr, 129);
  WCHAR face[LF_FACESIZE];
  CopyField(face, LF_FACESIZE - 1, r.szFontName, 32);
  // Fills the whole LOGFONTW, so it must come before the assignments below that replace single
  // members.
  WMark_ResolveFontFace(face, &info->lfFont);
  info->lfFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // The lookup uses the stored face, but the name finally written is the substitute if there is
  // one. A face that was not found therefore keeps its name on top of the GUI font's other values.
  const WCHAR *drawn = face;
  for (const FaceSubstitute &s : kFaceSubstitutes)
    if (std::u16string_view(face) == s.asked) drawn = s.drawn;
  std::memset(info->lfFont.lfFaceName, 0, sizeof info->lfFont.lfFaceName);
  CopyField(info->lfFont.lfFaceName, LF_FACESIZE - 1, drawn, LF_FACESIZE);
  // A style outside 1 to 4 leaves the weight and slant of the resolved font.
  WMark_SetStyle(info, r.nStyle);
  info->lfFont.lfHeight = r.wSize;
  info->lfFont.lfWidth = 0;
  // Whole degrees become tenths, 45 to 450; DrawOnPage divides by 10 again for the frame and
  // placement.
  info->lfFont.lfEscapement = r.nAngle * 10;
  info->crColor = r.crColor;
  info->nPosX = r.ptWmkPos.x;
  info->nPosY = r.ptWmkPos.y;
  info->nFrame = r.wFrame;
}

void WMark_SetText(WatermarkDrawInfo *info, const WCHAR *text) {
  if (!info) return;
  if (!text) text = u"";
  CopyField(info->szText, 63, text, 64);
}
void WMark_SetColor(WatermarkDrawInfo *info, DWORD color) {
  if (info) info->crColor = color;
}
void WMark_SetFrame(WatermarkDrawInfo *info, int frame) {
  if (info) info->nFrame = frame;
}
void WMark_SetPosX(WatermarkDrawInfo *info, int x) {
  if (info) info->nPosX = x;
}
void WMark_SetPosY(WatermarkDrawInfo *info, int y) {
  if (info) info->nPosY = y;
}
void WMark_SetStyle(WatermarkDrawInfo *info, int style) {
  if (!info || style < 1 || style > 4) return;
  info->lfFont.lfWeight = style >= 3 ? FW_BOLD : FW_NORMAL;
  info->lfFont.lfItalic = (style == 2 || style == 4) ? 1 : 0;
}

RECT WMark_FitPreviewPage(const WatermarkDrawInfo *info, const RECT &client) {
  const LONG w = info->rcPageMm10.right, h = info->rcPageMm10.bottom;
  // A page not yet sized gives an empty rectangle, which also avoids dividing by zero.
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  const int availW = (client.right - client.left) * 8 / 10, availH = (client.bottom - client.top) * 8 / 10;
  // Single precision as the preview always scaled; the product is taken a
  // hair up so a side that scales to a whole number stays whole.
  const float scale = w < h ? static_cast<float>(availH) / static_cast<float>(h)
                            : static_cast<float>(availW) / static_cast<float>(w);
  const int sw = static_cast<int>(static_cast<double>(w) * scale + 1e-4);
  const int sh = static_cast<int>(static_cast<double>(h) * scale + 1e-4);
  const int left = (client.right - sw) / 2, top = (client.bottom - sh) / 2;
  return {left, top, left + sw, top + sh};
}

COLORREF WMark_PreviewColor(DWORD color, bool transparent, bool monochrome) {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  if (transparent) r = Lighten(r), g = Lighten(g), b = Lighten(b);
  // Grey is taken after lightening. The weights add up to 100, so the result stays within a byte:
  // transparent red (252, 125, 125) gives 163.
  if (monochrome) r = g = b = (r * 30 + g * 59 + b * 11) / 100;
  return RGB(r, g, b);
}

void WMark_PaintPreview(WatermarkDrawInfo *info, HDC target, const RECT &client, const OEMDEV *settings) {
  if (!info || !target || !settings) return;
  // Stored before anything can fail, so rcPreview follows the client even when nothing is painted.
  info->rcPreview = WMark_FitPreviewPage(info, client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP surface = memory ? CreateDIBSection(memory, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!surface) {
    if (memory) DeleteDC(memory);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(memory, surface);
  HGDIOBJ oldBrush = SelectObject(memory, GetStockObject(WHITE_BRUSH));
  PatBlt(memory, 0, 0, width, height, PATCOPY);
  Page_DrawPictureFrame(memory, &client);
  const RECT &page = info->rcPreview;
  HGDIOBJ oldPen = SelectObject(memory, GetStockObject(BLACK_PEN));
  Rectangle(memory, page.left, page.top, page.right, page.bottom);
  SelectObject(memory, oldPen);
  SelectObject(memory, oldBrush);
  DrawOverlayMarks(memory, page, settings);

  const WatermarkRecord &wmk = settings->WmkInfo;
  StampFlags flags;
  flags.transparent = wmk.bBkGrnd != 0;
  flags.repeat = wmk.bMultiStamp != 0;
  flags.monochrome = settings->nColorMode == 1;
  const int saved = SaveDC(memory);
  // The mode must be set before the extents, which fixed mapping modes ignore. From here to
  // RestoreDC, coordinates are page points.
  SetMapMode(memory, MM_ANISOTROPIC);
  SetWindowExtEx(memory, info->rcPagePt.right, info->rcPagePt.bottom, nullptr);
  SetViewportExtEx(memory, page.right - page.left, page.bottom - page.top, nullptr);
  SetViewportOrgEx(memory, page.left, page.top, nullptr);
  // Clip coordinates are logical, so this follows the mapping and leaves a margin of 10 points on
  // each side.
  IntersectClipRect(memory, 10, 10, info->rcPagePt.right - 10, info->rcPagePt.bottom - 10);
  if (info->rcPagePt.right > 0 && info->rcPagePt.bottom > 0 && page.right > page.left) DrawOnPage(memory, info, flags);
  RestoreDC(memory, saved);

  // Copied after RestoreDC so that the source coordinates are pixels again, and before the bitmap
  // that owns `bits` is deleted.
  CopyToScreen(target, memory, bmi, bits, width, height, info->crColor & 0xFFFFFF);
  SelectObject(memory, oldBitmap);
  DeleteObject(surface);
  DeleteDC(memory);
}

void WMark_DrawPreview(WatermarkDrawInfo *info, HWND dialog, int controlId, const OEMDEV *settings) {
  if (!info) return;
  HWND control = GetDlgItem(dialog, controlId);
  RECT client{};
  if (!control || !GetClientRect(control, &client)) return;
  HDC dc = GetDC(control);
  if (!dc) return;
  WMark_PaintPreview(info, dc, client, settings);
  ReleaseDC(control, dc);
}

void WMark_RotatePoint(int32_t cx, int32_t cy, int32_t angle, int32_t x, int32_t y, int32_t *outX, int32_t *outY) {
  const POINT p = Cmn_RotatePoint(cx, cy, angle, x, y);
  if (outX) *outX = p.x;
  if (outY) *outY = p.y;
}

// 3600 is a valid index of its own; 3601 becomes 1. The argument is unsigned, so a negative angle
// must be brought into range first: -10 is passed as 3590.
int16_t Trig_SinTenths(uint16_t tenths) { return Tenths().sine[tenths > 3600 ? tenths % 3600 : tenths]; }
int16_t Trig_CosTenths(uint16_t tenths) { return Tenths().cosine[tenths > 3600 ? tenths % 3600 : tenths]; }

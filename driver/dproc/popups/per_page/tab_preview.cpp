// The tab picture: the tab's length and scale, its outline and the caption
// lines inside it, each line in its own font and colour.
#include "per_page/tab_preview.h"

#include <cstring>
#include <iterator>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "font_faces/font_faces.h"
#include "records/oemdev.h"

namespace {

// A COLORREF holds its bytes as 0x00BBGGRR, so this is red 0xF2, green 0xD7, blue 0xA6: a light
// tan.
constexpr COLORREF kTabColour = 0xA6D7F2;
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x808080;
constexpr int kShortestLaidOut = 378;  // a shorter tab is first laid out as 37.8 mm
constexpr int kScaleSteps = 1000;      // the search shrinks by 2 % a step; this bounds it

// The weights add up to 100, so white stays 255 and black stays 0. The division truncates: pure
// red gives 255 * 30 / 100 = 76 for each channel.
COLORREF GreyOf(COLORREF c) {
  const unsigned r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  const unsigned grey = (r * 30 + g * 59 + b * 11) / 100;
  return RGB(grey, grey, grey);
}

// The caption's lines: each CR ends one and the LF after it is skipped; a
// text ending in CR LF has no empty last line.  The text is read only
// within its field.
struct Line {
  const WCHAR *start;
  int length;
};
// Nothing is copied: each Line points into `text`, carries no terminator and is valid only as long
// as `text` is. Empty lines in the middle are kept with length 0, so "A", CR LF, CR LF, "B" gives
// three lines. An LF without a CR before it does not break a line.
int SplitLines(const WCHAR *text, size_t capacity, Line *lines, int maxLines) {
  size_t end = 0;
  while (end < capacity && text[end]) ++end;
  int count = 0;
  size_t i = 0;
  while (i < end && count < maxLines) {
    size_t j = i;
    while (j < end && text[j] != u'\r') ++j;
    lines[count++] = {text + i, static_cast<int>(j - i)};
    if (j >= end) break;
    i = j + 1;
    if (i < end && text[i] == u'\n') ++i;
  }
  return count;
}

}  // namespace

// The sum runs in 64 bits, so spaces larger than the paper give a negative length instead of
// wrapping round. TabPreview_Scale refuses zero and negative lengths, so callers need no check of
// their own.
int TabPreview_TabLength(const TabPaper &paper, int paperLength) {
  const int64_t n = paper.nNumberOfTab;
  if (n <= 0) return 0;
  const int64_t used = 10 * int64_t(paper.nSpaceAbove) + 10 * int64_t(paper.nSpaceBelow) + 10 * int64_t(paper.nGap) +
                       n - 1;
  return static_cast<int>((int64_t(paperLength) - used) / n);
}

// Looks for the largest tab, starting at 90 % of the box, that still fits with a 2 mm slant and a
// 3 mm sheet margin at either end. A tab 437 long in 101 pixels fails at th = 90, 88 and 86 (86 +
// 6 + 10 = 102) and fits at 84 with a = 3 and b = 5, 100 pixels in all.
TabPreviewScale TabPreview_Scale(int tabLen, int height, DWORD pointSize) {
  TabPreviewScale s;
  s.tabLen = tabLen;
  if (tabLen <= 0 || height <= 0) return s;
  const float H = static_cast<float>(height);
  float f = 0.9f;
  int len = tabLen < kShortestLaidOut ? kShortestLaidOut : tabLen;
  int th = 0, a = 0, b = 0;
  for (int step = 0; step < kScaleSteps; ++step) {
    th = static_cast<int>(H * f);
    a = static_cast<int>(static_cast<float>(th) * (20.0f / static_cast<float>(len)));
    b = static_cast<int>(static_cast<float>(th) * (30.0f / static_cast<float>(len)));
    if (height < th + 2 * a + 2 * b) {
      f -= 0.02f;
      continue;
    }
    // A short tab has so far been fitted as if it were 378 long. Now it takes its real length at
    // that same scale, so it looks short instead of being blown up to fill the box: a tab of 189
    // gets half the height. The loop then checks the fit again with the new values.
    if (len == tabLen) break;
    len = tabLen;
    th = static_cast<int>(static_cast<float>(th) * (static_cast<float>(len) / static_cast<float>(kShortestLaidOut)));
    f = static_cast<float>(th) / H;
  }
  // In a tiny box the shrinking can bring th down to zero or below, which passes the fit test
  // above, so success there does not yet mean there is something to draw.
  if (th <= 0 || height < th + 2 * a + 2 * b) return s;
  const float flen = static_cast<float>(len);
  // Points to tenths of a millimetre, rounded: an inch is 72 points or 254 tenths, so 12 points
  // become 42.
  const int fsz = static_cast<int>(254.0f * static_cast<float>(pointSize) / 72.0f + 0.5f);
  s.th = th;
  s.a = a;
  s.b = b;
  s.fontHeight = static_cast<int>(static_cast<float>(th) * (static_cast<float>(fsz) / flen));
  s.w1 = static_cast<int>(static_cast<float>(th) * (157.0f / flen));
  s.w2 = static_cast<int>(static_cast<float>(th) * (127.0f / flen));
  s.ok = true;
  return s;
}

// GDI objects created here are deselected before they are deleted, and the caller's pen and brush
// are back in `dc` on return. Without a usable scale nothing is drawn and `area` stays as it was.
int TabPaper_DrawPreview(HDC dc, const PageContext *page, const TabText *text, const TabPaper *paper,
                    const PerPageEntry *entry, RECT *area, uint64_t paperSize) {
  if (!dc || !text || !paper || !area) return 0;
  const int H = area->bottom - area->top, W = area->right - area->left;
  HBRUSH brush = CreateSolidBrush(kWhite);
  HPEN pen = CreatePen(PS_SOLID, 1, kGrey);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const int paperLength = static_cast<int>(static_cast<uint32_t>(paperSize >> 32));
  TabPreviewScale s;
  // Without a size, a tab count, a tab length or a box there is no tab to draw.
  if (text->dwSize != 0 && paperLength != 0 && paper->nNumberOfTab != 0)
    s = TabPreview_Scale(TabPreview_TabLength(*paper, paperLength), H, text->dwSize);
  if (s.ok) {
    const int d = s.w1 - s.w2;
    // A third of the spare width goes to the left of the picture. A box narrower than the picture
    // keeps its left edge.
    if ((W - s.w1) / 3 > 0) area->left += (W - s.w1) / 3;
    HBRUSH tabBrush = CreateSolidBrush(kTabColour);
    HPEN whitePen = CreatePen(PS_SOLID, 1, kWhite);
    // The new brush and pen are selected first because GDI objects must not be deleted while a
    // device context still holds them.
    SelectObject(dc, tabBrush);
    SelectObject(dc, whitePen);
    DeleteObject(brush);
    DeleteObject(pen);
    brush = tabBrush;
    pen = whitePen;
    area->top += (H - s.th - 2 * s.a - 2 * s.b) / 2;
    const int L0 = area->left, T0 = area->top;
    POINT p[8];
    // The points run from the strip's top left down, along the bottom and back up round the tab.
    // With th 84, a 3, b 5, d 6 and w2 24 from the origin, the tab's corners p[3] to p[6] are
    // (6,95), (30,92), (30,8) and (6,5). TabPreview_DrawText relies on this order.
    p[0] = {L0, T0};
    p[1] = {L0, T0 + s.th + 2 * s.a + 2 * s.b};
    p[2] = {L0 + d, p[1].y};
    p[3] = {L0 + d, p[2].y - s.b};
    p[4] = {L0 + d + s.w2, p[3].y - s.a};
    p[5] = {L0 + d + s.w2, p[4].y - s.th};
    p[6] = {L0 + d, p[5].y - s.a};
    p[7] = {L0 + d, T0};
    Polygon(dc, p, 8);
    // The tab's outline and the sheet's right edge in black; the strip's
    // other edges disappear into the fill.
    HPEN black = CreatePen(PS_SOLID, 1, kBlack);
    SelectObject(dc, black);
    Polyline(dc, p + 2, 6);
    HPEN edge = CreatePen(PS_SOLID, 1, kTabColour);
    SelectObject(dc, edge);
    Polyline(dc, p, 3);
    MoveToEx(dc, p[0].x, p[0].y, nullptr);
    LineTo(dc, p[7].x, p[7].y);
    SelectObject(dc, pen);
    DeleteObject(black);
    DeleteObject(edge);
    TabPreview_DrawText(dc, page, p, text, entry, s.a, s.fontHeight);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  return DeleteObject(brush);
}

void TabPreview_DrawText(HDC dc, const PageContext *page, const POINT shape[8], const TabText *text,
                         const PerPageEntry *entry, int margin, int fontHeight) {
  if (!dc || !shape || !text || !entry) return;
  // The tab without its slanted corners; placement and the per-line clip both use this rectangle.
  const RECT r{shape[6].x, shape[5].y, shape[5].x, shape[4].y};
  const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  LOGFONTW font;
  TabText_MakeLogFont(dc, text, &font, fontHeight);
  Line lines[kTabTextChars + 1];
  const int count = SplitLines(entry->tabText.szText, kTabTextChars + 1, lines, kTabTextChars + 1);
  if (count == 0) return;
  // The slanted tab itself. ExtSelectClipRgn works on a copy, so the region can be deleted at
  // once.
  const POINT quad[4] = {shape[3], shape[4], shape[5], shape[6]};
  if (HRGN clip = CreatePolygonRgn(quad, 4, WINDING)) {
    ExtSelectClipRgn(dc, clip, RGN_AND);
    DeleteObject(clip);
  }
  const OEMDEV *oem = page ? Sheet_GetPrivateDevMode(page) : nullptr;
  const BYTE colourMode = oem ? oem->nColorMode : 0;
  // Orientation 1 reads upwards, with its lines following each other from left to right. The
  // others read downwards, with lines from right to left, which is why offsets and alignments
  // below are mirrored.
  const bool flipped = text->nOrient == 1;
  const DWORD h = text->nPositionH, v = text->nPositionV;
  // The block offset of the edge-aligned and centred placements.
  int o = 0;
  // TA_TOP makes a line extend right of x when flipped and left of it otherwise. Three flipped,
  // centred lines of 8 pixels start with o = 12 and land at cx - 12, cx - 4 and cx + 4.
  if (flipped ? h != 0 : h != 2) o = h == (flipped ? 2u : 0u) ? fontHeight * count : fontHeight * count / 2;
  int y = cy;
  UINT align = TA_TOP | TA_CENTER;
  if (v == 0) {
    y = r.top + margin;
    align = TA_TOP | (flipped ? TA_RIGHT : TA_LEFT);
  } else if (v == 2) {
    y = r.bottom - margin;
    align = TA_TOP | (flipped ? TA_LEFT : TA_RIGHT);
  }
  for (int j = 0; j < count; ++j) {
    if (lines[j].length == 0) continue;
    // The zeroed buffer ends the cut line, which TabText_DrawLine measures up to its terminator.
    WCHAR line[kTabPreviewLineChars + 1] = {};
    const int n = lines[j].length < kTabPreviewLineChars ? lines[j].length : kTabPreviewLineChars;
    std::memcpy(line, lines[j].start, size_t(n) * sizeof(WCHAR));
    int x = 0;
    if (flipped) {
      if (h == 0) x = r.left + o, o += fontHeight;
      else if (h == 2) x = r.right - o, o -= fontHeight;
      else x = cx - o, o -= fontHeight;
    } else {
      if (h == 0) x = r.left + o, o -= fontHeight;
      else if (h == 2) x = r.right - o, o += fontHeight;
      else x = cx + o, o -= fontHeight;
    }
    TabText_DrawLine(dc, &font, x, y, line, &r, align, colourMode, text->TextColor);
  }
}

// Font_FindFace fills `out` first and the caption's own settings then overwrite it. Its character
// set and pitch and family remain, as do its weight and italic flag when nStyle is outside 0 to 3.
void TabText_MakeLogFont(HDC dc, const TabText *text, LOGFONTW *out, int height) {
  if (!out) return;
  std::memset(out, 0, sizeof *out);
  if (!text) return;
  WCHAR face[kTabFontChars + 1] = {};
  for (size_t i = 0; i < kTabFontChars && text->szFontName[i]; ++i) face[i] = text->szFontName[i];
  Font_FindFace(dc, nullptr, face, text->nStyle == 2 || text->nStyle == 3, out);
  // A positive height asks GDI for the cell height, matching the step from one caption line to the
  // next.
  out->lfHeight = static_cast<SHORT>(height);
  out->lfWidth = 0;
  // Tenths of a degree, counterclockwise: 900 reads upwards, 2700 downwards.
  out->lfEscapement = out->lfOrientation = text->nOrient == 1 ? 900 : 2700;
  switch (text->nStyle) {
    case 0: out->lfWeight = FW_NORMAL, out->lfItalic = 0; break;
    case 1: out->lfWeight = FW_BOLD, out->lfItalic = 0; break;
    case 2: out->lfWeight = FW_NORMAL, out->lfItalic = 1; break;
    case 3: out->lfWeight = FW_BOLD, out->lfItalic = 1; break;
    default: break;
  }
  out->lfUnderline = out->lfStrikeOut = 0;
  out->lfOutPrecision = out->lfClipPrecision = out->lfQuality = 0;
  std::memset(out->lfFaceName, 0, sizeof out->lfFaceName);
  // Vertical writing takes the at-sign face; the name is cut to fit.
  size_t k = 0;
  if (text->nOrient == 2) out->lfFaceName[k++] = u'@';
  // The at-sign uses one of the 31 usable characters, leaving 30 for the name; the cleared field
  // supplies the terminator.
  for (size_t i = 0; face[i] && k < LF_FACESIZE - 1; ++i) out->lfFaceName[k++] = face[i];
}

void TabText_DrawLine(HDC dc, const LOGFONTW *font, int x, int y, const WCHAR *line, const RECT *clip, UINT align,
                      BYTE colourMode, COLORREF colour) {
  if (!dc || !font || !line) return;
  HFONT created = CreateFontIndirectW(font);
  HGDIOBJ oldFont = SelectObject(dc, created);
  const COLORREF oldBk = SetBkColor(dc, kWhite);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, colourMode == 1 ? GreyOf(colour) : colour);
  const UINT oldAlign = SetTextAlign(dc, align);
  const int length = static_cast<int>(std::char_traits<char16_t>::length(line));
  ExtTextOutW(dc, x, y, ETO_CLIPPED, clip, line, static_cast<UINT>(length), nullptr);
  SetTextAlign(dc, oldAlign);
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  // The font must leave the device context before it can be deleted.
  SelectObject(dc, oldFont);
  DeleteObject(created);
}

namespace {

// Walks records of varying length, each dwSize leading to the next. A zero size or an empty
// keyword ends the list; without the size test a zero would loop forever. The result points into
// the model's data and is not the caller's to free.
const DevCapTabPaper *TabPaperOption(int paperId) {
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  if (!cap) return nullptr;
  for (const DevCapTabPaper *t = cap->pTabPaperPaperSize; t && t->h.dwSize && t->h.szKeyword[0];
       t = reinterpret_cast<const DevCapTabPaper *>(reinterpret_cast<const uint8_t *>(t) + t->h.dwSize))
    if (t->h.nValue == paperId) return t;
  return nullptr;
}

}  // namespace

// The casts to 32 bits keep a sign from spreading into the other half. 2100 by 2970 packs to
// 0x00000B9A00000834.
uint64_t TabPreview_PaperSize(int paperId) {
  const DevCapTabPaper *t = TabPaperOption(paperId);
  return t ? uint64_t(uint32_t(t->sizes[0])) | (uint64_t(uint32_t(t->sizes[1])) << 32) : 0;
}

// Both the option's field and `capacity` bound the copy, and one place is kept for the terminator,
// so a capacity of 1 gives an empty string.
void TabPreview_PaperName(int paperId, WCHAR *out, size_t capacity) {
  if (!out || !capacity) return;
  out[0] = 0;
  const DevCapTabPaper *t = TabPaperOption(paperId);
  if (!t) return;
  size_t n = 0;
  while (n + 1 < capacity && n < std::size(t->szDisplay) && t->szDisplay[n]) out[n] = t->szDisplay[n], ++n;
  out[n] = 0;
}

// Tab paper texts the driver prints itself: each text is laid out with a
// TrueType font on a screen device context in 0.1-mm units and written into
// the page as filled glyph outlines on the sheet's tab strip.
#include "tab_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "../gfx/gfx_path.h"
#include "gfx/state/gfx_state.h"
#include "../job_sink.h"
#include "jobinfo/job_state.h"
#include "../jobcmd/lists/jobcmd_internal.h"
#include "../text/glyph_outline.h"
#include "devmode_rules/paper_rules.h"
#include "page_ops.h"
#include "../gfx/gfx_brush.h"
#include "page/features/per_page_job.h"
#include "windows.h"
#include "wingdi.h"

namespace vx::render {

namespace {

// The two values of a paper entry added to the tab base.
static_assert(offsetof(DevCapPaperSize, rcMargin) == 656);

void SetInProgress(PDEV* pdev, uint32_t v) { pdev->tabSheetPending = v; }

const OEMDEV& Oem(const PDEV* pdev) {
  return (pdev->settingsPtr ? pdev->settingsPtr : &pdev->settings)->docDMode.oemDev;
}

// A length in 0.1 mm in device pixels, rounded to the nearest pixel (halves
// away from zero) as MulDiv rounds.
int32_t ToPx(int64_t tenthMm, int32_t dpi) {
  const int64_t v = tenthMm * dpi;
  const int64_t px = v >= 0 ? (v + 127) / 254 : (v - 127) / 254;
  return static_cast<int32_t>(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX));
}

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// Moves the page origin by (dx, dy) pixels and writes the move.
void MoveOrigin(PDEV* pdev, int32_t dx, int32_t dy) {
  if (!dx && !dy) return;
  pdev->pageOrigin[0] = Clamp16(int64_t{pdev->pageOrigin[0]} + dx);
  pdev->pageOrigin[1] = Clamp16(int64_t{pdev->pageOrigin[1]} + dy);
  JobSink out(pdev);
  XL_SetPageOrigin(out, Clamp16(dx), Clamp16(dy));
}

// A solid brush of one level (0 black, 255 white) in the job's colour space.
void SolidBrush(PDEV* pdev, bool gray, uint8_t level) {
  const uint8_t rgb[3] = {level, level, level};
  if (gray) Gfx_WriteGrayBrush(pdev, level);
  else Gfx_WriteRgbBrush(pdev, rgb);
}

// Whether the page text covers the page: 1 yes, 0 no, -1 unreadable.
int Covers(const std::u16string& text, int32_t page) {
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(u',', at);
    if (comma == std::u16string::npos) comma = text.size();
    const std::u16string piece = text.substr(at, comma - at);
    at = comma + 1;
    if (std::count(piece.begin(), piece.end(), u'-') >= 2) return -1;
    auto number = [](const std::u16string& s, size_t from) {
      int64_t v = 0;
      for (size_t i = from; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - u'0'), 1000000000);
      return v;
    };
    if (piece.empty()) continue;
    const size_t dash = piece.find(u'-');
    const int64_t a = number(piece, 0);
    const int64_t b = dash == std::u16string::npos ? a : number(piece, dash + 1);
    if (page == a || (a <= page && page <= b)) return 1;
  }
  return 0;
}

void ResetPage(PDEV* pdev) {
  Job_GfxResetStateCache(pdev);
  Gfx_ForgetClip(pdev);
  Gfx_ForgetClipPath(pdev);
}

// The lines of a text separated by CR LF.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t at = 0;
  for (;;) {
    const size_t crlf = text.find(u"\r\n", at);
    if (crlf == std::u16string::npos) {
      lines.push_back(text.substr(at));
      return lines;
    }
    lines.push_back(text.substr(at, crlf - at));
    at = crlf + 2;
  }
}

struct Sheet {
  bool portrait;
  bool not270;  // landscape pages turn by 90 degrees
  int32_t xDpi, yDpi;
};

// The font of the entry on the screen device context (null when none can be made).
HFONT MakeFont(HDC dc, const PpsEntry& e, const Sheet& sheet) {
  const bool italic = e.nStyle == 2 || e.nStyle == 3, bold = e.nStyle == 1 || e.nStyle == 3;
  LOGFONTW lf{};
  bool found = false;
  if (e.nOrient == 2) {
    const std::u16string vertical = u"@" + e.fontName;
    found = Font_FindTrueType(dc, vertical.c_str(), italic, &lf) != 0;
  }
  if (!found) found = Font_FindTrueType(dc, e.fontName.c_str(), italic, &lf) != 0;
  if (found) {
    if (bold) lf.lfWeight = FW_BOLD;
  } else {
    lf = LOGFONTW{};
    const size_t n = std::min<size_t>(e.fontName.size(), LF_FACESIZE - 1);
    std::copy_n(e.fontName.begin(), n, lf.lfFaceName);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
  }
  lf.lfHeight = -static_cast<LONG>(e.dwSize * 254u / 72u);
  lf.lfWidth = 0;
  int angle;
  if (e.nOrient == 1) angle = sheet.portrait ? 900 : sheet.not270 ? 0 : 1800;
  else angle = sheet.portrait ? 2700 : sheet.not270 ? 1800 : 0;
  lf.lfEscapement = lf.lfOrientation = angle;
  return CreateFontIndirectW(&lf);
}

// Draws the text lines with their top-left corner of the block at `anchor`
// (pixels, relative to the current page origin).
void DrawLines(PDEV* pdev, HDC dc, const PpsEntry& e, const PpsTabPaper& tp, const Sheet& sheet, int64_t b, int64_t p,
               POINT anchor) {
  const bool o1 = e.nOrient == 1;
  SIZE view{1, 1}, window{1, 1};
  GetViewportExtEx(dc, &view);
  GetWindowExtEx(dc, &window);
  auto scaleY = [&](int v) { return window.cy ? MulDiv(v, view.cy, window.cy) : v; };
  const std::vector<std::u16string> lines = Lines(e.tabText);
  std::vector<int> widths, heights;
  int W = 0, H = 0;
  for (const std::u16string& line : lines) {
    SIZE size{};
    if (line.empty()) GetTextExtentPoint32W(dc, u" ", 1, &size), size.cx = 0;
    else if (!GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size)) return;
    widths.push_back(Glyph_LogicalToDevice(dc, size.cx));
    heights.push_back(scaleY(size.cy));
    W = std::max(W, widths.back());
    H += heights.back();
  }
  // The tab box: B across the strip, P along it.
  const int32_t acrossDpi = sheet.portrait ? sheet.xDpi : sheet.yDpi;
  const int32_t alongDpi = sheet.portrait ? sheet.yDpi : sheet.xDpi;
  const int32_t B = ToPx(b, acrossDpi), P = ToPx(p, alongDpi);
  const int32_t G = P - W, F = B - H;
  const int32_t L = e.nPositionV == 1 ? G / 2 : e.nPositionV == 2 ? (o1 ? 0 : G) : (o1 ? G : 0);
  int32_t A = e.nPositionH == 1 ? F / 2 : e.nPositionH == 2 ? (o1 ? F : 0) : (o1 ? 0 : F);
  const int32_t shift = ToPx(int64_t{tp.nTextPosition} * 10, acrossDpi);
  A += o1 ? shift : -shift;
  int angle;
  if (sheet.portrait) angle = o1 ? 90 : 270;
  else if (o1) angle = sheet.not270 ? 0 : 180;
  else angle = sheet.not270 ? 180 : 0;
  int32_t v = A;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t g = W - widths[i];
    const int32_t align = e.nPositionV == 1 ? g / 2 : e.nPositionV == 2 ? (o1 ? 0 : g) : (o1 ? g : 0);
    const int32_t u = L + align;
    v += heights[i];
    int32_t x, y;
    if (o1) {
      if (sheet.portrait) x = v, y = -u;
      else if (sheet.not270) x = u, y = v;
      else x = -u, y = -v;
    } else {
      if (sheet.portrait) x = -v, y = u;
      else if (sheet.not270) x = -u, y = -v;
      else x = u, y = v;
    }
    if (!lines[i].empty())
      Glyph_DrawRun(pdev, dc, reinterpret_cast<const WCHAR*>(lines[i].c_str()), static_cast<int>(lines[i].size()), 0,
                    angle, anchor.x + x, anchor.y + y);
  }
}

}  // namespace

const uint8_t* Pps_FindEntryForPage(const void* list, uint32_t first, int32_t page, uint32_t* index) {
  const uint8_t* entries = Pps_Entries(list);
  const uint32_t n = Pps_EntryCount(list);
  for (uint32_t i = first; entries && i < n; ++i) {
    const uint8_t* e = entries + size_t{i} * kPpsEntrySize;
    const int c = Covers(Pps_ReadEntry(e).pageNumber, page);
    if (c < 0) return nullptr;
    if (c > 0) {
      if (index) *index = i;
      return e;
    }
  }
  return nullptr;
}

const uint8_t* TabText_NextEntry(const void* list, int32_t page, uint32_t* cursor, int32_t printTypeFilter) {
  uint32_t i = 0;
  for (const uint8_t* e; (e = Pps_FindEntryForPage(list, *cursor, page, &i)); *cursor = i + 1) {
    const PpsEntry entry = Pps_ReadEntry(e);
    if (entry.fgUseTabPaper && (printTypeFilter < 0 || entry.nPrintType == printTypeFilter)) {
      *cursor = i;
      return e;
    }
  }
  return nullptr;
}

int32_t TabText_MarkPage(PDEV* pdev, int32_t printTypeFilter, int32_t page) {
  if (!pdev->perPageList) return page;
  uint32_t cursor = 0;
  if (!TabText_NextEntry(pdev->perPageList, page, &cursor, printTypeFilter)) return 0;
  SetInProgress(pdev, 1);
  pdev->tabTextEntry = static_cast<int32_t>(cursor);
  return static_cast<int32_t>(cursor);
}

uint32_t TabText_OwnSheetsAround(const void* list, int32_t sheet) {
  uint32_t sheets = 0;
  for (const int32_t type : {kPpsInsertSheet, kPpsBlank}) {
    uint32_t cursor = 0;
    for (; TabText_NextEntry(list, sheet, &cursor, type); ++cursor) ++sheets;
  }
  return sheets;
}

uint32_t TabText_InProgress(const PDEV* pdev) { return pdev->tabSheetPending; }

void TabText_ClearInProgress(PDEV* pdev) { SetInProgress(pdev, 0); }

void TabText_DrawTab(PDEV* pdev, const uint8_t* entry, const PpsTabPaper& tp, int64_t tabBase, POINT originOffset,
                     SIZE tabSize, bool portrait, bool not270, int32_t tabNumber) {
  const OEMDEV& o = Oem(pdev);
  const Sheet sheet{portrait, not270, portrait ? o.nResoH : o.nResoV, portrait ? o.nResoV : o.nResoH};
  const bool gray = o.nColorMode == 1;
  const PpsEntry e = Pps_ReadEntry(entry);
  const int64_t n = tp.nNumberOfTab;
  if (n <= 0) return;
  const int64_t k = std::clamp<int64_t>(tabNumber, 1, n);
  const int64_t p = portrait ? tabSize.cy : tabSize.cx;
  const int64_t t = p + 10 * int64_t{tp.nGap};
  const int64_t b = tabBase;
  const int16_t savedOrigin[2] = {pdev->pageOrigin[0], pdev->pageOrigin[1]};

  {
    JobSink out(pdev);
    XL_WriteOperator(out, xlop::SetPageDefaultCTM);
    XL_WriteOperator(out, xlop::SetClipToPage);
  }
  pdev->pageOrigin[0] = pdev->pageOrigin[1] = 0;
  XL_SetColorSpace(pdev, gray ? 1 : 2, nullptr, 0);
  XL_SetDefaultGraphicsState(pdev, 252);

  // The strip in sheet coordinates (0.1 mm): across it and along the edge.
  const int64_t cx = tp.cx, cy = tp.cy, ofs = tp.ofsHorzTab;
  RECTL strip;
  if (portrait) strip = {static_cast<LONG>(ofs), 0, static_cast<LONG>(cx), static_cast<LONG>(cy)};
  else if (!not270) strip = {0, 0, static_cast<LONG>(cy), static_cast<LONG>(b)};
  else strip = {0, static_cast<LONG>(ofs), static_cast<LONG>(cy), static_cast<LONG>(cx)};

  // Erase the strip.
  const int32_t ox = ToPx(originOffset.x, sheet.xDpi), oy = ToPx(originOffset.y, sheet.yDpi);
  MoveOrigin(pdev, ox, oy);
  XL_SetPenColor(pdev, nullptr, true);
  SolidBrush(pdev, gray, 255);
  XL_Rectangle(pdev, 0,
               RECTL{ToPx(strip.left, sheet.xDpi) - ox, ToPx(strip.top, sheet.yDpi) - oy,
                     ToPx(strip.right, sheet.xDpi) - ox, ToPx(strip.bottom, sheet.yDpi) - oy});
  MoveOrigin(pdev, -ox, -oy);

  // The text corner of the tab and the tab's offset along the edge.
  const bool o1 = e.nOrient == 1;
  POINT c{}, off{};
  const int64_t above = 10 * int64_t{tp.nSpaceAbove};
  if (portrait) {
    const int64_t s = above + (k - 1) * t;
    c = o1 ? POINT{static_cast<LONG>(ofs), static_cast<LONG>(s + p)} : POINT{static_cast<LONG>(cx), static_cast<LONG>(s)};
    off = {0, static_cast<LONG>((k - 1) * t)};
  } else if (!not270) {
    const int64_t s = above + (k - 1) * t;
    c = o1 ? POINT{static_cast<LONG>(s + p), static_cast<LONG>(b)} : POINT{static_cast<LONG>(s), 0};
    off = {static_cast<LONG>((k - 1) * t), 0};
  } else {
    const int64_t s = cy - above - (k - 1) * t;
    c = o1 ? POINT{static_cast<LONG>(s - p), static_cast<LONG>(ofs)} : POINT{static_cast<LONG>(s), static_cast<LONG>(cx)};
    off = {static_cast<LONG>((n - k) * t), 0};
  }
  const int32_t mx = ToPx(int64_t{off.x} + originOffset.x, sheet.xDpi);
  const int32_t my = ToPx(int64_t{off.y} + originOffset.y, sheet.yDpi);
  MoveOrigin(pdev, mx, my);
  // The text anchor is the corner itself, relative to the moved origin and
  // converted as one length: the lines are laid out from the corner into
  // the tab's span.  Taking the tab's length off the corner as well would
  // put the text on the neighbouring tab (or off the strip for the first).
  const POINT anchor{ToPx(int64_t{c.x} - off.x - originOffset.x, sheet.xDpi),
                     ToPx(int64_t{c.y} - off.y - originOffset.y, sheet.yDpi)};
  SolidBrush(pdev, gray, 0);
  // The glyphs make a path of their own, apart from the erased strip.
  XL_NewPath(pdev);

  if (!e.tabText.empty()) {
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = screen ? CreateCompatibleDC(screen) : nullptr;
    if (screen) DeleteDC(screen);
    if (dc) {
      SetMapMode(dc, MM_ANISOTROPIC);
      SetWindowExtEx(dc, 254, 254, nullptr);
      SetViewportExtEx(dc, sheet.xDpi, sheet.yDpi, nullptr);
      SetWindowOrgEx(dc, 0, 0, nullptr);
      if (HFONT font = MakeFont(dc, e, sheet)) {
        HGDIOBJ old = SelectObject(dc, font);
        DrawLines(pdev, dc, e, tp, sheet, b, p, anchor);
        SelectObject(dc, old);
        DeleteObject(font);
      }
      DeleteDC(dc);
    }
  }
  MoveOrigin(pdev, -mx, -my);
  pdev->pageOrigin[0] = savedOrigin[0];
  pdev->pageOrigin[1] = savedOrigin[1];
}

void TabText_DrawTabSheets(PDEV* pdev, bool ownPage, const PageSettingRecord* page, uint16_t pageEndValue,
                           int32_t printTypeFilter, int32_t pageNumber) {
  const void* list = pdev->perPageList;
  if (!list) return;
  // Tab sheets of their own are not pages of the document: the side
  // counter that numbers the pages is kept.
  const uint32_t keptCounter = pdev->pageSide;
  const OEMDEV& o = Oem(pdev);
  uint8_t orientation = page ? page->nOrientation : static_cast<uint8_t>(o.nOrientation);
  if (Job_IsMultiPageLayout(pdev) && pdev->layout.sheetOrientation) orientation = pdev->layout.sheetOrientation;
  const bool portrait = orientation == 1;
  const PpsTabPaper tp = Pps_TabPaper(list);
  uint32_t cursor = 0;
  for (const uint8_t* e; (e = TabText_NextEntry(list, pageNumber, &cursor, printTypeFilter)); ++cursor) {
    SetInProgress(pdev, 1);
    pdev->tabTextEntry = static_cast<int32_t>(cursor);
    const PpsEntry entry = Pps_ReadEntry(e);
    // A tab paper without tabs carries no tab text.
    const int64_t n = tp.nNumberOfTab;
    int32_t tab = entry.nTabPos;
    if (tab == 0) tab = n > 0 ? static_cast<int32_t>(pdev->tabTextLastNumber % n + 1) : 1;
    if (ownPage && page) {
      XL_BeginPage(pdev, page);
      ResetPage(pdev);
    }
    if (!entry.tabText.empty() && n > 0) {
      const int64_t p = (int64_t{tp.cy} - 10 * ((n - 1) * tp.nGap + tp.nSpaceBelow + tp.nSpaceAbove)) / n;
      const int64_t b = int64_t{tp.cx} - tp.ofsHorzTab;
      int64_t m = b;
      // The output paper, or the document's paper when the output follows it.
      const int paper = o.nOutPaperSize == 356 || o.nOutPaperSize == 357 ? o.nPaperSize : o.nOutPaperSize;
      if (const DevCapPaperSize* entryOfPaper = CmnDevCap_FindPaperEntry(paper))
        m += int64_t{entryOfPaper->rcMargin[0]} + entryOfPaper->rcMargin[2];
      const bool not270 = o.bLandscape270 == 0;
      const POINT offset = portrait ? POINT{static_cast<LONG>(m), 0}
                                    : POINT{0, static_cast<LONG>(not270 ? m : -m)};
      const SIZE size = portrait ? SIZE{0, static_cast<LONG>(p)} : SIZE{static_cast<LONG>(p), 0};
      TabText_DrawTab(pdev, e, tp, b, offset, size, portrait, not270, tab);
    }
    if (ownPage && page) {
      XL_EndPage(pdev, pageEndValue);
      ResetPage(pdev);
    }
    pdev->tabTextLastNumber = tab;
  }
  SetInProgress(pdev, 0);
  pdev->pageSide = keptCounter;
}

// ---- The page pipeline's calls (tab paper mode 2 only).

namespace {
bool DriverPrintsTabs(const PDEV* pdev) {
  return pdev->perPageList && Oem(pdev).CoverMFP.bUsePerPageSet && Pps_TabPaperMode() == 2;
}
// The number of the sheet side counted so far (sides, or sheets when one-sided).
int32_t SidesDone(const PDEV* pdev) {
  return static_cast<int32_t>(Oem(pdev).nDuplex == 2 ? pdev->pageSide : pdev->pageSide / 2);
}
}  // namespace

void TabText_BeforeSheet(PDEV* pdev, const PageSettingRecord* page, uint16_t copies) {
  if (!DriverPrintsTabs(pdev)) return;
  const int32_t number = SidesDone(pdev) + 1;
  TabText_DrawTabSheets(pdev, true, page, copies, kPpsInsertSheet, number);
  // A page printed on tab paper itself: BeginPage chooses the tab paper.
  if (!TabText_MarkPage(pdev, kPpsSimplex, number) && !TabText_InProgress(pdev))
    TabText_MarkPage(pdev, kPpsAsJob, number);
}

void TabText_AfterBeginPage(PDEV* pdev) {
  if (DriverPrintsTabs(pdev)) TabText_ClearInProgress(pdev);
}

void TabText_EndOfSheet(PDEV* pdev, const PageSettingRecord* page) {
  if (!DriverPrintsTabs(pdev)) return;
  const int32_t number = SidesDone(pdev) + 1;
  TabText_DrawTabSheets(pdev, false, page, 0, kPpsSimplex, number);
  TabText_DrawTabSheets(pdev, false, page, 0, kPpsAsJob, number);
}

void TabText_AfterSheet(PDEV* pdev, const PageSettingRecord* page, uint16_t copies) {
  if (!DriverPrintsTabs(pdev)) return;
  TabText_DrawTabSheets(pdev, true, page, copies, kPpsBlank, SidesDone(pdev));
}

}  // namespace vx::render

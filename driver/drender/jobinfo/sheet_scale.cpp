// The output sheet as a layout sees it.
#include "sheet_scale.h"

#include <algorithm>

#include "context/model_context.h"
#include "custom_paper.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "geometry.h"
#include "job_state.h"

namespace vx::render {

namespace {

constexpr LayoutRow kRows[] = {
    {1, 1, 2, 1, 1, 1, 1},  {2, 2, 1, 2, 1, 1, 2},  {4, 1, 2, 2, 2, 2, 2}, {6, 2, 1, 3, 2, 2, 3},
    {9, 1, 2, 3, 3, 3, 3},  {16, 1, 2, 4, 4, 4, 4}, {2, 2, 1, 2, 1, 1, 2},  // booklet
};

// The binding edge as the device names it for the sheet's orientation.
int32_t MapBindingEdge(int32_t orientation, int32_t a, int32_t code) {
  const CmnDevCap* cap = sheet::Cap();
  if (!cap || !cap->bCapBindingEdge) return code;
  if (orientation == 1) {
    switch (code) {
      case 2: return 1 - a;
      case 3: return a;
      case 4: return 6 + a;
      case 5: return 7 - a;
      default: return code;
    }
  }
  switch (code) {
    case 0: return 3 - a;
    case 1: return 2 + a;
    case 6: return 4 + a;
    case 7: return 5 - a;
    default: return code;
  }
}

}  // namespace

namespace sheet {

const OEMDEV& Settings(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }
int32_t Ratio(int64_t num, int64_t den) { return den > 0 ? static_cast<int32_t>(std::min<int64_t>(num / den, INT32_MAX)) : 0; }
int32_t PageOrientation(const OEMDEV& s) { return s.nOrientation == 1 ? 1 : 2; }
bool BackSide(const PDEV* pdev) { return pdev->pageSide % 2 == 1; }

// 2 up, 6 up and booklet turn the page crosswise on its sheet.
bool Crosswise(const PDEV* pdev) {
  const int32_t t = Job_GetNUpType(&Settings(pdev));
  return t == 1 || t == 3 || Job_IsBooklet(pdev);
}

// The output sheet's geometry for orientation `o` (the settings' sheet as
// the job prints it): the output paper's size
// and margins, its dot margins and dot size from the paper entry the output
// resolves to.  Settings whose output paper is unknown keep the document's.
void SheetGeometry(const OEMDEV& settings, int32_t o, PageGeometry* g) {
  int32_t size[2] = {}, m[4] = {};
  // An input paper the model cannot put out is printed on the default paper.
  OEMDEV s = settings;
  const int32_t fallback = Job_FallbackOutputPaper(s.nOutPaperSize, s.nPaperSize);
  if (fallback != -1) s.nOutPaperSize = static_cast<SHORT>(fallback);
  OEMDEV out = s;
  if (Job_GetPaperSize(&s, size, m) && size[0] > 0 && size[1] > 0) {
    const int code = s.nOutPaperSize;
    const bool input = code == kOutPaperSameAsIn || code == kOutPaperSameAsIn2 || code == kOutPaperFolded;
    out.nPaperSize = static_cast<SHORT>(input ? s.nPaperSize : code);
    out.sizPaper = {static_cast<SHORT>(std::clamp(size[0], 0, 32767)), static_cast<SHORT>(std::clamp(size[1], 0, 32767))};
    out.rcMargin = {static_cast<SHORT>(m[0]), static_cast<SHORT>(m[1]), static_cast<SHORT>(m[2]), static_cast<SHORT>(m[3])};
  }
  Job_GetPageGeometryRecord(g, nullptr, &out, o);
}

// A custom output size: the output paper named by the input's size (358),
// or following the input (356, 357) when the sheet does not carry two pages.
bool IsCustomPaperSize(const OEMDEV& s) {
  if (s.nOutPaperSize == kOutPaperFolded) return true;
  if (s.nOutPaperSize == kOutPaperSameAsIn || s.nOutPaperSize == kOutPaperSameAsIn2) return !Job_FindCustomPaper(&s);
  return false;
}

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The orientation of the output sheet: the layout's for the page, else the
// page's.  While a layout sheet is open the settings hold the sheet's
// orientation already (the job turned them at its start), so the sheet's
// noted orientation is taken rather than turning the settings' once more.
int32_t OutputOrientation(const PDEV* pdev) {
  if (Job_IsMultiPageLayout(pdev) && pdev->layout.sheetOrientation) return pdev->layout.sheetOrientation == 1 ? 1 : 2;
  return Job_GetLayoutOrientation(pdev) == 1 ? 1 : 2;
}

int32_t BindingEdge(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  int32_t code = Job_IsMultiPageLayout(pdev) && pdev->layout.pagesPerSheet ? pdev->layout.sheetBinding : s.nBinding;
  const int32_t sheet = OutputOrientation(pdev);
  // The automatic binding takes the edge the paper table gives for the sheet.
  if (code == kBindingAuto)
    code = CmnDevCap_GetAutoBindingEdge(CmnDevCap_ResolvePaperSizeId(s.nPaperSize, s.nOutPaperSize), sheet, &s);
  const int32_t a = s.bLandscape270 ? 0 : 1;
  return MapBindingEdge(sheet, a, code);
}

// The binding margins in tenths of a millimetre (binding that reduces the page).
void BindingMargins(const PDEV* pdev, int32_t* bx, int32_t* by) {
  *bx = *by = 0;
  const OEMDEV& s = Settings(pdev);
  if (!s.bBinding || s.nBindingMode != 1) return;
  const int32_t edge = BindingEdge(pdev);
  const int32_t amount = (BackSide(pdev) ? s.nBindingDown : s.nBindingUp) * 10;
  if (edge == 2 || edge == 3 || edge == 6 || edge == 7 || edge == 17) *by = amount;
  else if (!(edge >= 8 && edge <= 14) && edge < 18) *bx = amount;
}

}  // namespace sheet

using namespace sheet;

const LayoutRow* Job_GetLayoutRow(const PDEV* pdev) {
  if (Job_IsBooklet(pdev)) return &kRows[6];
  const int32_t t = Job_GetNUpType(&Settings(pdev));
  return &kRows[t >= 1 && t <= 5 ? t : 0];
}

int32_t Job_GetLayoutOrientation(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  if (!Job_IsMultiPageLayout(pdev)) return s.nOrientation;
  const LayoutRow* row = Job_GetLayoutRow(pdev);
  return s.nOrientation == 1 ? row->sheetForPortrait : row->sheetForLandscape;
}

int32_t Job_GetLayoutScale(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  if (!Job_IsMultiPageLayout(pdev) || IsCustomPaperSize(s)) return 100;
  int in[2] = {}, im[4] = {};
  if (!CmnDevCap_GetPaperGeometry(&s, s.nPaperSize, 0, in, im)) {
    in[0] = s.sizPaper.cx, in[1] = s.sizPaper.cy;
    im[0] = s.rcMargin.left, im[1] = s.rcMargin.top, im[2] = s.rcMargin.right, im[3] = s.rcMargin.bottom;
  }
  int32_t out[2] = {}, om[4] = {};
  if (!Job_GetPaperSize(&s, out, om)) return 100;
  const int64_t iw = int64_t{in[0]} - im[0] - im[2], ih = int64_t{in[1]} - im[1] - im[3];
  const int64_t ow = int64_t{out[0]} - om[0] - om[2], oh = int64_t{out[1]} - om[1] - om[3];
  if (iw <= 0 || ih <= 0 || ow <= 0 || oh <= 0) return 100;
  const int64_t cx = (ow * 1000 / iw + 5) / 10, cy = (oh * 1000 / ih + 5) / 10;
  return static_cast<int32_t>(std::clamp<int64_t>(std::min(cx, cy), 1, 100000));
}

void Job_GetFitScale(const PDEV* pdev, int32_t* sx, int32_t* sy) {
  const OEMDEV& s = Settings(pdev);
  PageGeometry G, D;
  SheetGeometry(s, OutputOrientation(pdev), &G);
  Job_GetPageGeometryRecord(&D, nullptr, &s, PageOrientation(s));
  const int32_t x = Ratio(int64_t{G.printableWidthPx} * 10000, D.printableWidthPx) * 100;
  const int32_t y = Ratio(int64_t{G.printableHeightPx} * 10000, D.printableHeightPx) * 100;
  // A page without an area keeps its size.
  const int32_t m = (x > 0 && y > 0) ? std::min(x, y) : 1000000;
  *sx = *sy = m;
}

int32_t Job_GetBindingScale(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  if (!s.bBinding || s.nBindingMode != 1) return 1000000;
  int32_t bx, by;
  BindingMargins(pdev, &bx, &by);
  PageGeometry G, P;
  SheetGeometry(s, OutputOrientation(pdev), &G);
  Job_GetPageGeometryRecord(&P, nullptr, &s, PageOrientation(s));
  int32_t m, unused;
  Job_GetFitScale(pdev, &m, &unused);
  auto axis = [&](int64_t printable, int64_t sheetPrintable, int64_t margin) -> int64_t {
    const int64_t c = (printable * m + 500000) / 1000000, d = sheetPrintable - margin;
    if (c <= 0 || c < d) return 1000000;
    return std::max<int64_t>((d * 1000000 + c / 2) / c, 1);
  };
  return static_cast<int32_t>(std::min(axis(P.printableWidthTenthMm, G.printableWidthTenthMm, bx),
                                       axis(P.printableHeightTenthMm, G.printableHeightTenthMm, by)));
}

bool Job_PageClipIsWholePage(const PDEV* pdev, bool posterToo) {
  const OEMDEV& s = Settings(pdev);
  if (!s.bScaleAuto) return false;
  if (posterToo && Job_IsPosterJob(&s)) return false;
  if (IsCustomPaperSize(s)) return true;
  // The same paper, whichever way the page lies on it.
  int32_t size[2] = {}, m[4] = {};
  if (!Job_GetPaperSize(&s, size, m)) return false;
  const int32_t pw = pdev->geometry.paperWidthTenthMm, ph = pdev->geometry.paperHeightTenthMm;
  return (size[0] == pw && size[1] == ph) || (size[0] == ph && size[1] == pw);
}

void Job_GetScaledClipSize(const PDEV* pdev, int32_t* w, int32_t* h) {
  const PageGeometry& P = pdev->geometry;
  const int64_t W = P.printableWidthPx, H = P.printableHeightPx;
  *w = static_cast<int32_t>(W);
  *h = static_cast<int32_t>(H);
  const OEMDEV& s = Settings(pdev);
  const int64_t scale = s.nScale;
  if (s.bScaleAuto || scale <= 0 || W <= 0 || H <= 0 || P.printableWidthTenthMm <= 0 || P.printableHeightTenthMm <= 0)
    return;
  // The sheet's printable area against the document's, in percent.
  PageGeometry G;
  SheetGeometry(s, PageOrientation(s), &G);
  const int64_t rx = (int64_t{G.printableWidthTenthMm} * 100 + P.printableWidthTenthMm / 2) / P.printableWidthTenthMm;
  const int64_t ry = (int64_t{G.printableHeightTenthMm} * 100 + P.printableHeightTenthMm / 2) / P.printableHeightTenthMm;
  const bool booklet = s.nDuplex == 3 || s.nDuplex == 4;
  const CmnDevCap* cap = Cap();
  if (std::min(rx, ry) >= scale || (booklet && !(cap && cap->bCapBookletPrint))) return;
  // The fit in millionths, and the part of the page it leaves on the sheet
  // at the user's scale.
  const int64_t fit = std::min(int64_t{G.printableWidthPx} * 10000 / W * 100, int64_t{G.printableHeightPx} * 10000 / H * 100);
  auto cut = [&](int64_t v) {
    const auto on = static_cast<uint16_t>(v * (fit / 100) / 10000);
    return static_cast<int32_t>(int64_t{on} * 10000 / (scale * 100));
  };
  *w = cut(W);
  *h = cut(H);
}

void Job_GetLayoutClipSize(const PDEV* pdev, int32_t* w, int32_t* h) {
  const OEMDEV& s = Settings(pdev);
  PageGeometry G;
  SheetGeometry(s, pdev->layout.sheetOrientation ? (pdev->layout.sheetOrientation == 1 ? 1 : 2) : OutputOrientation(pdev), &G);
  const int32_t gl = G.originXPx, gt = G.originYPx;
  const int32_t gr = G.paperWidthPx - G.printableWidthPx - gl, gb = G.paperHeightPx - G.printableHeightPx - gt;
  int64_t cw = G.paperWidthPx - 2 * std::max(gl, gr), ch = G.paperHeightPx - 2 * std::max(gt, gb);
  if (Crosswise(pdev)) std::swap(cw, ch);
  if (!s.bScaleAuto) {
    const int64_t f = int64_t{s.nScale > 0 ? s.nScale : 100} * 100 / std::max(Job_GetLayoutScale(pdev), 1);
    if (f > 0) cw = cw * 100 / f, ch = ch * 100 / f;
  }
  *w = static_cast<int32_t>(std::clamp<int64_t>(cw, 0, 0xFFFF));
  *h = static_cast<int32_t>(std::clamp<int64_t>(ch, 0, 0xFFFF));
}

}  // namespace vx::render

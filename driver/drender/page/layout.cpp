// Page layout of N-up and booklet sheets.
#include "layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../gfx/gfx_path.h"
#include "../gfx/gfx_state.h"
#include "../job.h"
#include "../xl_encoder.h"
#include "geometry.h"
#include "page_ops.h"

namespace vx::render {

namespace {

constexpr LayoutRow kRows[] = {
    {1, 1, 2, 1, 1, 1, 1},  {2, 2, 1, 2, 1, 1, 2},  {4, 1, 2, 2, 2, 2, 2}, {6, 2, 1, 3, 2, 2, 3},
    {9, 1, 2, 3, 3, 3, 3},  {16, 1, 2, 4, 4, 4, 4}, {2, 2, 1, 2, 1, 1, 2},  // booklet
};

const OEMDEV& Settings(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// 2 up, 6 up and booklet turn the page crosswise on its sheet.
bool Crosswise(const PDEV* pdev) {
  const int32_t t = Job_GetNUpType(&Settings(pdev));
  return t == 1 || t == 3 || Job_IsBooklet(pdev);
}

int32_t LayoutType(const PDEV* pdev) {
  return Job_IsBooklet(pdev) ? kBookletLayout : Job_GetNUpType(&Settings(pdev));
}

// The output sheet's geometry for orientation `o`: the output paper when the
// settings name one, else the document's paper.
void SheetGeometry(const OEMDEV& s, int32_t o, PageGeometry* g) {
  if (s.nOutPaperSize > 0 && s.nOutPaperSize != s.nPaperSize && s.sizOutPaper.cx > 0 && s.sizOutPaper.cy > 0) {
    OEMDEV out = s;
    out.nPaperSize = s.nOutPaperSize;
    out.sizPaper = s.sizOutPaper;
    Job_GetPageGeometryRecord(g, nullptr, &out, o);
  } else {
    Job_GetPageGeometryRecord(g, nullptr, &s, o);
  }
}

int32_t Ratio(int64_t num, int64_t den) { return den > 0 ? static_cast<int32_t>(std::min<int64_t>(num / den, INT32_MAX)) : 0; }

}  // namespace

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

int32_t Job_GetSheetOrientation(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  if (Crosswise(pdev)) return s.nOrientation == 1 ? 2 : 1;
  return s.nOrientation;
}

int32_t Job_GetCellOrder(int32_t type, int32_t layout, int32_t sheet, uint8_t order[16]) {
  static constexpr uint8_t k4[3][4] = {{0, 2, 1, 3}, {1, 0, 3, 2}, {1, 3, 0, 2}};
  static constexpr uint8_t k6p[3][6] = {{0, 2, 4, 1, 3, 5}, {1, 0, 3, 2, 5, 4}, {1, 3, 5, 0, 2, 4}};
  static constexpr uint8_t k6l[3][6] = {{0, 3, 1, 4, 2, 5}, {2, 1, 0, 5, 4, 3}, {2, 5, 1, 4, 0, 3}};
  static constexpr uint8_t k9[3][9] = {
      {0, 3, 6, 1, 4, 7, 2, 5, 8}, {2, 1, 0, 5, 4, 3, 8, 7, 6}, {2, 5, 8, 1, 4, 7, 0, 3, 6}};
  static constexpr uint8_t k16[3][16] = {{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
                                         {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12},
                                         {3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12}};
  std::memset(order, 0, 16);
  int32_t pages = 0;
  switch (type) {
    case 1: case kBookletLayout: pages = 2; break;
    case 2: pages = 4; break;
    case 3: pages = 6; break;
    case 4: pages = 9; break;
    case 5: pages = 16; break;
    default: return 0;
  }
  for (int32_t i = 0; i < pages; ++i) order[i] = static_cast<uint8_t>(i);
  const int32_t v = layout >= 5 && layout <= 7 ? layout - 5 : -1;
  if (pages == 2) {
    if (layout == 1 || layout == 3) order[0] = 1, order[1] = 0;
  } else if (v >= 0) {
    const uint8_t* src = type == 2 ? k4[v] : type == 3 ? (sheet == 1 ? k6p[v] : k6l[v]) : type == 4 ? k9[v] : k16[v];
    std::memcpy(order, src, static_cast<size_t>(pages));
  }
  return pages;
}

void Job_ComputeCellGrid(PDEV* pdev) {
  LayoutState& L = pdev->layout;
  const OEMDEV& s = Settings(pdev);
  const LayoutRow* row = Job_GetLayoutRow(pdev);
  const int32_t S = L.sheetOrientation == 1 ? 1 : 2;
  PageGeometry G, R;
  SheetGeometry(s, S, &G);
  Job_GetPageGeometryRecord(&R, nullptr, &s, S);
  L.columns = S == 1 ? row->columnsPortrait : row->columnsLandscape;
  L.rows = S == 1 ? row->rowsPortrait : row->rowsLandscape;
  const int64_t xr = S == 1 ? s.nResoH : s.nResoV, yr = S == 1 ? s.nResoV : s.nResoH;
  const int32_t gl = G.originXPx, gt = G.originYPx;
  const int32_t gr = G.paperWidthPx - G.printableWidthPx - gl, gb = G.paperHeightPx - G.printableHeightPx - gt;
  L.cellWidth = (G.paperWidthPx - 2 * std::max(gl, gr)) / std::max(L.columns, 1);
  L.cellHeight = (G.paperHeightPx - 2 * std::max(gt, gb)) / std::max(L.rows, 1);
  // Zero sizes or resolutions give a zero scale rather than a fault.
  if (Crosswise(pdev)) {
    const int32_t kx = Ratio(int64_t{L.cellWidth} * yr * 1000000, xr * R.paperHeightPx);
    const int32_t ky = Ratio(int64_t{L.cellHeight} * xr * 1000000, R.paperWidthPx * yr);
    L.scale = std::min(kx, ky);
    L.scaledWidth = Ratio(int64_t{L.scale} * R.printableHeightPx * xr, yr * 1000000);
    L.scaledHeight = Ratio(int64_t{L.scale} * R.printableWidthPx * yr, xr * 1000000);
  } else {
    const int32_t kx = Ratio(int64_t{L.cellWidth} * 10000, R.paperWidthPx) * 100;
    const int32_t ky = Ratio(int64_t{L.cellHeight} * 10000, R.paperHeightPx) * 100;
    L.scale = std::min(kx, ky);
    L.scaledWidth = static_cast<int32_t>(int64_t{R.printableWidthPx} * (L.scale / 100) / 10000);
    L.scaledHeight = static_cast<int32_t>(int64_t{R.printableHeightPx} * (L.scale / 100) / 10000);
  }
  L.centreX = (L.cellWidth - L.scaledWidth) / 2;
  L.centreY = (L.cellHeight - L.scaledHeight) / 2;
  const int32_t pages = std::min(row->pages, 16);
  for (int32_t c = 0; c < pages; ++c) {
    L.cells[c][0] = gl + L.cellWidth * (c % std::max(L.columns, 1));
    L.cells[c][1] = gt + L.cellHeight * ((c / std::max(L.columns, 1)) % std::max(L.rows, 1));
  }
}

int32_t Job_ComputeRotation(PDEV* pdev) {
  LayoutState& L = pdev->layout;
  const OEMDEV& s = Settings(pdev);
  const int32_t P = s.nOrientation == 1 ? 1 : 2, S = L.sheetOrientation == 1 ? 1 : 2;
  int32_t r = 0;
  if (Job_IsMultiPageLayout(pdev) && P != S) {
    if (Crosswise(pdev)) r = P == 1 ? 90 : -90;
    else r = P == 1 ? -90 : 90;
  }
  if ((L.sheetRotate180 != 0) != (s.bRotate180 != 0)) r += 180;
  L.rotation = ((r % 360) + 360) % 360;
  return L.rotation;
}

int32_t Job_GetLayoutScale(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  if (!Job_IsMultiPageLayout(pdev) || s.nOutPaperSize <= 0 || s.nOutPaperSize == s.nPaperSize) return 100;
  const int64_t iw = s.sizPaper.cx - s.rcMargin.left - s.rcMargin.right;
  const int64_t ih = s.sizPaper.cy - s.rcMargin.top - s.rcMargin.bottom;
  const int64_t ow = s.sizOutPaper.cx - s.rcMargin.left - s.rcMargin.right;
  const int64_t oh = s.sizOutPaper.cy - s.rcMargin.top - s.rcMargin.bottom;
  if (iw <= 0 || ih <= 0 || ow <= 0 || oh <= 0) return 100;
  const int64_t cx = (ow * 1000 / iw + 5) / 10, cy = (oh * 1000 / ih + 5) / 10;
  return static_cast<int32_t>(std::clamp<int64_t>(std::min(cx, cy), 1, 100000));
}

void Job_PlaceCell(PDEV* pdev, const OEMDEV* s, uint32_t counter) {
  LayoutState& L = pdev->layout;
  const LayoutRow* row = Job_GetLayoutRow(pdev);
  const uint32_t pages = static_cast<uint32_t>(row->pages);
  JobSink out(pdev);
  if (counter % pages != 0) {
    XL_WriteOperator(out, xlop::SetPageDefaultCTM);
    XL_SetPageScale(out, 1000000, 1000000);
  } else {
    pdev->job.sheetOpen = 1;
    L.sheetOrientation = static_cast<uint8_t>(s->nOrientation == 1 ? 1 : 2);
    L.sheetRotate180 = s->bRotate180;
    L.sheetBinding = s->nBinding;
  }
  L.pagesPerSheet = pages;
  Job_GetCellOrder(LayoutType(pdev), s->nPageLayout, L.sheetOrientation, L.order);
  Job_ComputeCellGrid(pdev);
  Job_ComputeRotation(pdev);

  // The cell's origin; without a binding scale the cells stand as the grid
  // places them.
  const int64_t b = 100;
  const uint32_t e = L.order[counter % pages] & 15u;
  const int64_t x = (L.cells[e][0] + L.centreX - L.cells[0][0]) * b / 100 + L.cells[0][0];
  const int64_t y = (L.cells[e][1] + L.centreY - L.cells[0][1]) * b / 100 + L.cells[0][1];
  XL_SetPageOrigin(out, Clamp16(x), Clamp16(y));
  const int64_t w = b * L.scaledWidth / 100, h = b * L.scaledHeight / 100;
  const int32_t turn = L.rotation;
  if (turn == 90) {
    XL_SetPageOrigin(out, 0, Clamp16(h));
    XL_SetPageRotation(out, 90);
  } else if (turn == 270) {
    XL_SetPageOrigin(out, Clamp16(w), 0);
    XL_SetPageRotation(out, -90);
  } else if (turn == 180) {
    XL_SetPageOrigin(out, Clamp16(w), Clamp16(h));
    XL_SetPageRotation(out, 180);
  }
  XL_SetPageScale(out, L.scale, L.scale);
  if (!s->bScaleAuto) {
    const int32_t user = s->nScale > 0 ? s->nScale : 100;
    const int32_t f = user * 100 / std::max(Job_GetLayoutScale(pdev), 1) * 10000;
    XL_SetPageScale(out, f, f);
  }
  if (s->nResoV != s->nResoH && s->nResoH > 0 && s->nResoV > 0 && Crosswise(pdev)) {
    const int32_t q = (360 - L.rotation) % 360 / 90;
    const int32_t f = XL_OrientationValue(pdev, s->nOrientation, s->bRotate180 != 0, false);
    const int64_t h6 = s->nResoH, v6 = s->nResoV;
    if (Job_GetSheetOrientation(pdev) == 2 && (f + q) % 2 == 0)
      XL_SetPageScale(out, static_cast<int32_t>(h6 * 1000000 / v6), static_cast<int32_t>(v6 * 1000000 / h6));
    else
      XL_SetPageScale(out, static_cast<int32_t>(v6 * 1000000 / h6), static_cast<int32_t>(h6 * 1000000 / v6));
  }
  Gfx_State(pdev).clipState = 0;
  XL_SetPageClip(pdev);
}

void Job_DrawCellBorder(PDEV* pdev, const OEMDEV* s, uint32_t counter) {
  LayoutState& L = pdev->layout;
  if (!L.pagesPerSheet) return;
  JobSink out(pdev);
  XL_WriteOperator(out, xlop::SetPageDefaultCTM);
  XL_SetPageOrigin(out, Clamp16(L.cells[0][0]), Clamp16(L.cells[0][1]));
  XL_SetPageScale(out, 1000000, 1000000);
  const bool gray = s->nColorMode == 1;
  XL_WriteUByte(out, gray ? 1 : 2);
  XL_WriteAttrId(out, xlattr::ColorSpace, true);
  XL_WriteOperator(out, xlop::SetColorSpace);
  XL_WriteUByte(out, 0);
  XL_WriteAttrId(out, xlattr::NullBrush, true);
  XL_WriteOperator(out, xlop::SetBrushSource);
  XL_WriteUByte(out, 240);
  XL_WriteAttrId(out, xlattr::ROP3, true);
  XL_WriteOperator(out, xlop::SetROP);
  XL_WriteOperator(out, xlop::SetClipToPage);
  XL_WriteUByte(out, 1);
  XL_WriteAttrId(out, xlattr::FillMode, true);
  XL_WriteOperator(out, xlop::SetFillMode);
  XL_WriteUByte(out, 0);
  XL_WriteAttrId(out, xlattr::SolidLine, true);
  XL_WriteOperator(out, xlop::SetLineDash);
  XL_WriteUInt16(out, 2);
  XL_WriteAttrId(out, xlattr::PenWidth, true);
  XL_WriteOperator(out, xlop::SetPenWidth);
  if (gray) {
    XL_WriteUByte(out, 0);
    XL_WriteAttrId(out, xlattr::GrayLevel, true);
  } else {
    const uint8_t black[3] = {0, 0, 0};
    XL_WriteUByteArray(out, black, 3);
    XL_WriteAttrId(out, xlattr::RGBColor, true);
  }
  XL_WriteOperator(out, xlop::SetPenSource);

  const uint32_t pages = L.pagesPerSheet;
  const uint32_t e = L.order[counter % pages] & 15u;
  const int32_t left = L.cells[e][0] - L.cells[0][0], top = L.cells[e][1] - L.cells[0][1];
  const int32_t right = left + L.cellWidth, bottom = top + L.cellHeight;
  if (s->bPageBorder != 2) {
    XL_WriteSInt16Box(out, Clamp16(left), Clamp16(top), Clamp16(right), Clamp16(bottom));
    XL_WriteAttrId(out, xlattr::BoundingBox, true);
    XL_WriteOperator(out, xlop::Rectangle);
  } else {
    const int32_t cols = std::max(L.columns, 1), rows = std::max(L.rows, 1);
    const int32_t col = static_cast<int32_t>(e) % cols, r = static_cast<int32_t>(e) / cols;
    bool any = false;
    auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      if (!any) XL_WriteOperator(out, xlop::NewPath);
      any = true;
      XL_WriteSInt16XY(out, Clamp16(x1), Clamp16(y1));
      XL_WriteAttrId(out, xlattr::Point, true);
      XL_WriteOperator(out, xlop::SetCursor);
      XL_WriteSInt16XY(out, Clamp16(x2), Clamp16(y2));
      XL_WriteAttrId(out, xlattr::EndPoint, true);
      XL_WriteOperator(out, xlop::LinePath);
    };
    if (col > 0) line(left, top, left, bottom);
    if (col < cols - 1) line(right, top, right, bottom);
    if (r > 0) line(left, top, right, top);
    if (r < rows - 1) line(left, bottom, right, bottom);
    if (any) XL_WriteOperator(out, xlop::PaintPath);
  }
  // The printer's state is no longer what the drawing state remembers.
  Job_GfxResetStateCache(pdev);
}

int32_t Job_ImposeBooklet(SpooledPageRecord* records, uint32_t count, int32_t bookletOrder) {
  if (count % 4 != 0) return 0;
  if (count == 0) return 1;
  auto* copy = static_cast<SpooledPageRecord*>(std::malloc(sizeof(SpooledPageRecord) * count));
  if (!copy) return 0;
  std::memcpy(copy, records, sizeof(SpooledPageRecord) * count);
  const bool otherEdge = bookletOrder == 2 || bookletOrder == 4;
  for (uint32_t i = 0; i < count / 4; ++i) {
    const uint32_t first = 2 * i, second = 2 * i + 1, last = count - 1 - 2 * i, secondLast = count - 2 - 2 * i;
    const uint32_t group[4] = {otherEdge ? first : last, otherEdge ? last : first, otherEdge ? secondLast : second,
                               otherEdge ? second : secondLast};
    for (uint32_t k = 0; k < 4; ++k) records[4 * i + k] = copy[group[k]];
  }
  std::free(copy);
  return 1;
}

}  // namespace vx::render

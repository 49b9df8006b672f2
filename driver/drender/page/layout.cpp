// Page layout of N-up and booklet sheets.
#include "layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../gfx/gfx_path.h"
#include "gfx/state/gfx_state.h"
#include "../job_sink.h"
#include "jobinfo/job_state.h"
#include "output/xl_encoder.h"
#include "jobinfo/geometry.h"
#include "jobinfo/custom_paper.h"
#include "page_ops.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "records/nup_pages.h"

namespace vx::render {

using namespace sheet;

namespace {



// Page coordinates go out as signed 16-bit values. Saturating keeps a far point on its own side:
// 40000 becomes 32767, where a plain cast would wrap to -25536.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }


// The layout whose cell order applies: booklet, an N-up type 1-5, else 0
// (an N-up value outside the table has no order of its own).
int32_t LayoutType(const PDEV* pdev) {
  // Booklet is asked first, so it wins over an N-up type that is set at the same time.
  if (Job_IsBooklet(pdev)) return kBookletLayout;
  const int32_t t = Job_GetNUpType(&Settings(pdev));
  return t >= 1 && t <= 5 ? t : 0;
}




// The colour space of the job (grey or RGB) and a neutral level of it as the
// brush or pen source.
void WriteNeutralSource(XlSink& out, bool gray, uint8_t level, uint8_t sourceOperator) {
  // An operand is written as its value followed by its attribute id, and the operator comes after
  // the operands it takes. Brush and pen source accept the same colour operands, which is why the
  // caller can pass either operator.
  XL_WriteUByte(out, gray ? 1 : 2);
  XL_WriteAttrId(out, xlattr::ColorSpace, true);
  XL_WriteOperator(out, xlop::SetColorSpace);
  if (gray) {
    XL_WriteUByte(out, level);
    XL_WriteAttrId(out, xlattr::GrayLevel, true);
  } else {
    const uint8_t rgb[3] = {level, level, level};
    XL_WriteUByteArray(out, rgb, 3);
    XL_WriteAttrId(out, xlattr::RGBColor, true);
  }
  XL_WriteOperator(out, sourceOperator);
}

}  // namespace



int32_t Job_GetSheetOrientation(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  if (Crosswise(pdev)) return s.nOrientation == 1 ? 2 : 1;
  return s.nOrientation;
}

// The order starts as the identity and is then replaced for page layouts 5 to 7, which pick rows 0
// to 2 of the tables. With 4 up and layout 5 the order is 0, 2, 1, 3: the second page goes to cell
// 2, below the first, so the pages run down the columns. Other layouts keep the row-by-row order,
// except for the swap with two pages.
int32_t Job_GetCellOrder(int32_t type, int32_t layout, int32_t sheet, uint8_t order[16]) {
  static constexpr uint8_t k4[3][4] = {{0, 2, 1, 3}, {1, 0, 3, 2}, {1, 3, 0, 2}};
  static constexpr uint8_t k6p[3][6] = {{0, 2, 4, 1, 3, 5}, {1, 0, 3, 2, 5, 4}, {1, 3, 5, 0, 2, 4}};
  static constexpr uint8_t k6l[3][6] = {{0, 3, 1, 4, 2, 5}, {2, 1, 0, 5, 4, 3}, {2, 5, 1, 4, 0, 3}};
  static constexpr uint8_t k9[3][9] = {
      {0, 3, 6, 1, 4, 7, 2, 5, 8}, {2, 1, 0, 5, 4, 3, 8, 7, 6}, {2, 5, 8, 1, 4, 7, 0, 3, 6}};
  static constexpr uint8_t k16[3][16] = {{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
                                         {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12},
                                         {3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12}};
  // All 16 entries are cleared first, so an unknown type answers 0 and still leaves valid cell
  // numbers in the array.
  std::memset(order, 0, 16);
  int32_t pages = 0;
  if (type == kBookletLayout) pages = 2;
  else if (!(pages = Nup_PagesPerSheet(type))) return 0;
  for (int32_t i = 0; i < pages; ++i) order[i] = static_cast<uint8_t>(i);
  const int32_t v = layout >= 5 && layout <= 7 ? layout - 5 : -1;
  if (pages == 2) {
    if (layout == 1 || layout == 3) order[0] = 1, order[1] = 0;
  } else if (v >= 0) {
    // Cells are numbered row by row, so for 6 up the cell below the first depends on the number of
    // columns: layout 5 puts the second page in cell 2 when `sheet` is 1 and in cell 3 otherwise.
    const uint8_t* src = type == 2 ? k4[v] : type == 3 ? (sheet == 1 ? k6p[v] : k6l[v]) : type == 4 ? k9[v] : k16[v];
    std::memcpy(order, src, static_cast<size_t>(pages));
  }
  return pages;
}

// Reads L.sheetOrientation, which has to be set before; Job_PlaceCell fixes it at the first page
// of a sheet. G describes the physical sheet and gives the cells, R the page that is to be scaled
// into them.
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
  // The resolutions follow the axes of the sheet: on a landscape sheet x runs along the device's
  // vertical resolution.
  const int64_t xr = S == 1 ? s.nResoH : s.nResoV, yr = S == 1 ? s.nResoV : s.nResoH;
  const int32_t gl = G.originXPx, gt = G.originYPx;
  const int32_t gr = G.paperWidthPx - G.printableWidthPx - gl, gb = G.paperHeightPx - G.printableHeightPx - gt;
  // The larger of two opposite margins is taken off twice, so the grid stays inside the printable
  // area. With paper 5000 wide, margins 100 and 140 and two columns, a cell is (5000 - 280) / 2 =
  // 2360 wide, and the grid runs from 100 to 4820, short of the limit at 4860.
  L.cellWidth = (G.paperWidthPx - 2 * std::max(gl, gr)) / std::max(L.columns, 1);
  L.cellHeight = (G.paperHeightPx - 2 * std::max(gt, gb)) / std::max(L.rows, 1);
  // Zero sizes or resolutions give a zero scale rather than a fault.
  if (Crosswise(pdev)) {
    // A crosswise page lies on its side, so its height is measured against the cell's width and
    // its width against the cell's height. The resolution factors convert dots of one axis into
    // dots of the other.
    const int32_t kx = Ratio(int64_t{L.cellWidth} * yr * 1000000, xr * R.paperHeightPx);
    const int32_t ky = Ratio(int64_t{L.cellHeight} * xr * 1000000, R.paperWidthPx * yr);
    L.scale = std::min(kx, ky);
    L.scaledWidth = Ratio(int64_t{L.scale} * R.printableHeightPx * xr, yr * 1000000);
    L.scaledHeight = Ratio(int64_t{L.scale} * R.printableWidthPx * yr, xr * 1000000);
  } else {
    // The scale is in millionths, here in steps of 100: a cell of 2400 for paper of 4800 gives
    // 5000 * 100 = 500000, one half. The smaller of the two factors keeps the whole paper inside
    // the cell.
    const int32_t kx = Ratio(int64_t{L.cellWidth} * 10000, R.paperWidthPx) * 100;
    const int32_t ky = Ratio(int64_t{L.cellHeight} * 10000, R.paperHeightPx) * 100;
    L.scale = std::min(kx, ky);
    L.scaledWidth = static_cast<int32_t>(int64_t{R.printableWidthPx} * (L.scale / 100) / 10000);
    L.scaledHeight = static_cast<int32_t>(int64_t{R.printableHeightPx} * (L.scale / 100) / 10000);
  }
  // The scale was found from the paper size, but it is the printable area that is centred, so the
  // offsets take up the page's margins as well.
  L.centreX = (L.cellWidth - L.scaledWidth) / 2;
  L.centreY = (L.cellHeight - L.scaledHeight) / 2;
  // The cell order holds 16 entries, so no more cells are laid out.
  const int32_t pages = std::min(row->pages, 16);
  for (int32_t c = 0; c < pages; ++c) {
    // With three columns, cell 4 stands in column 4 % 3 = 1 and row 4 / 3 = 1. The lower bounds of
    // 1 keep an empty layout row from dividing by zero.
    L.cells[c][0] = gl + L.cellWidth * (c % std::max(L.columns, 1));
    L.cells[c][1] = gt + L.cellHeight * ((c / std::max(L.columns, 1)) % std::max(L.rows, 1));
  }
}

// A page is turned only when its orientation differs from the one its sheet was opened with, and
// crosswise layouts turn the opposite way. For a portrait page on a landscape sheet that is not
// crosswise r is -90, noted as 270; if the 180 degree settings differ too, -90 + 180 gives 90.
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


void Job_PlaceCell(PDEV* pdev, const OEMDEV* s, uint32_t counter) {
  LayoutState& L = pdev->layout;
  const LayoutRow* row = Job_GetLayoutRow(pdev);
  const uint32_t pages = static_cast<uint32_t>(row->pages);
  JobSink out(pdev);
  // The remainder is the page's place on its sheet. A later page would otherwise start from the
  // transformation the previous cell left behind, so it goes back to the default first.
  if (counter % pages != 0) {
    XL_WriteOperator(out, xlop::SetPageDefaultCTM);
    XL_SetPageScale(out, 1000000, 1000000);
  } else {
    pdev->job.sheetOpen = 1;
    // The first page settles orientation, half turn and binding for the whole sheet. Later pages
    // are measured against these values and must not change them.
    L.sheetOrientation = static_cast<uint8_t>(s->nOrientation == 1 ? 1 : 2);
    L.sheetRotate180 = s->bRotate180;
    L.sheetBinding = s->nBinding;
  }
  L.pagesPerSheet = pages;
  // The order of these steps matters: the grid and the rotation read the sheet values noted above,
  // and the origin below needs the cell order, the grid and the rotation.
  Job_GetCellOrder(LayoutType(pdev), s->nPageLayout, L.sheetOrientation, L.order);
  Job_ComputeCellGrid(pdev);
  Job_ComputeRotation(pdev);

  // The cell's origin: the grid's, drawn together towards cell 0 by the
  // binding scale, then moved by the binding and image shifts.
  const int64_t b = Job_GetBindingScale(pdev) / 10000;
  const uint32_t e = L.order[counter % pages] & 15u;
  int32_t bx, by, ix, iy;
  Job_GetShifts(pdev, counter, &bx, &by, &ix, &iy);
  // Only the distance from cell 0 shrinks, not the sheet's own margin. With cell 0 at 100, this
  // cell at 2460, a centring offset of 20 and b = 95, x is 2380 * 95 / 100 + 100 = 2361 before the
  // shifts.
  const int64_t x = (L.cells[e][0] + L.centreX - L.cells[0][0]) * b / 100 + L.cells[0][0] + bx + ix;
  const int64_t y = (L.cells[e][1] + L.centreY - L.cells[0][1]) * b / 100 + L.cells[0][1] + by + iy;
  XL_SetPageOrigin(out, Clamp16(x), Clamp16(y));
  const int64_t w = b * L.scaledWidth / 100, h = b * L.scaledHeight / 100;
  const int32_t turn = L.rotation;
  // The turn goes round the current origin and would carry the page out of its cell. The origin is
  // therefore moved first to the corner that brings the turned page back: by its height for 90,
  // its width for 270 and both for 180. `w` and `h` already include the binding scale.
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
  // Page scales multiply with those set before, so the layout, user and binding scales are written
  // one after another rather than combined here.
  XL_SetPageScale(out, L.scale, L.scale);
  if (!s->bScaleAuto) {
    const int32_t user = s->nScale > 0 ? s->nScale : 100;
    // The division comes before the last factor, so the result moves in whole percents: a user
    // scale of 100 over a layout scale of 141 gives 70, written as 700000. A layout scale of 0 is
    // taken as 1.
    const int32_t f = user * 100 / std::max(Job_GetLayoutScale(pdev), 1) * 10000;
    XL_SetPageScale(out, f, f);
  }
  if (s->bBinding && s->nBindingMode == 1) {
    const int32_t g = Job_GetBindingScale(pdev);
    XL_SetPageScale(out, g, g);
  }
  // With unequal resolutions a page turned by a quarter would be stretched, so one axis is scaled
  // by the ratio and the other by its inverse. `q` counts quarter turns, 3 for a rotation of 90,
  // and whether f + q is even or odd settles which axis gets which factor. For 600 by 1200 the
  // factors are 2000000 and 500000.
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

// Draws from the grid, cell order and page count that Job_PlaceCell left in pdev->layout, so it
// has to follow that call for the same page. Without a page count there is no cell to outline.
void Job_DrawCellBorder(PDEV* pdev, const OEMDEV* s, uint32_t counter) {
  LayoutState& L = pdev->layout;
  if (!L.pagesPerSheet) return;
  JobSink out(pdev);
  XL_WriteOperator(out, xlop::SetPageDefaultCTM);
  int32_t bx, by, ix, iy;
  Job_GetShifts(pdev, counter, &bx, &by, &ix, &iy);
  // The origin goes to cell 0 with the same shifts and binding scale as the page content, so the
  // cell coordinates below are taken relative to cell 0 and the border moves and shrinks with the
  // pages.
  XL_SetPageOrigin(out, Clamp16(int64_t{L.cells[0][0]} + bx + ix), Clamp16(int64_t{L.cells[0][1]} + by + iy));
  const int32_t g = Job_GetBindingScale(pdev);
  XL_SetPageScale(out, g, g);
  const bool gray = s->nColorMode == 1;
  XL_WriteUByte(out, gray ? 1 : 2);
  XL_WriteAttrId(out, xlattr::ColorSpace, true);
  XL_WriteOperator(out, xlop::SetColorSpace);
  // Without a brush the rectangle is only outlined and the page content under it stays visible.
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
  // Setting 2 draws only the edges shared with a neighbouring cell; other values outline the whole
  // cell.
  if (s->bPageBorder != 2) {
    XL_WriteSInt16Box(out, Clamp16(left), Clamp16(top), Clamp16(right), Clamp16(bottom));
    XL_WriteAttrId(out, xlattr::BoundingBox, true);
    XL_WriteOperator(out, xlop::Rectangle);
  } else {
    const int32_t cols = std::max(L.columns, 1), rows = std::max(L.rows, 1);
    const int32_t col = static_cast<int32_t>(e) % cols, r = static_cast<int32_t>(e) / cols;
    bool any = false;
    // The path is opened by the first line drawn, so a cell without neighbours, as in a grid of
    // one, writes neither a path nor a paint operator.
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
    // An edge is drawn only where another column or row lies beyond it. In a 2 by 2 grid cell 0
    // gets its right and bottom edges, cell 3 its left and top ones.
    if (col > 0) line(left, top, left, bottom);
    if (col < cols - 1) line(right, top, right, bottom);
    if (r > 0) line(left, top, right, top);
    if (r < rows - 1) line(left, bottom, right, bottom);
    if (any) XL_WriteOperator(out, xlop::PaintPath);
  }
  // The printer's state is no longer what the drawing state remembers.
  Job_GfxResetStateCache(pdev);
}

int32_t Job_IsLayoutChanged(const OEMDEV* a, const OEMDEV* b) {
  // An N-up value left in the settings while N-up is off counts as 0, so it does not make two
  // settings differ.
  const int32_t na = a->bNup ? a->nNup : 0, nb = b->bNup ? b->nNup : 0;
  if (na != nb) return 1;
  // Layouts 1 and 3 are one class, as both swap the two pages in Job_GetCellOrder; other values
  // below 4 form the second class, and from 4 on each value stands alone. A change from 1 to 3 is
  // no change, one from 5 to 6 is.
  auto layoutClass = [](int v) { return v >= 4 ? 100 + v : (v == 1 || v == 3) ? 1 : 0; };
  if (a->nPageLayout != b->nPageLayout && layoutClass(a->nPageLayout) != layoutClass(b->nPageLayout)) return 1;
  auto orderClass = [](int v) { return (v == 1 || v == 3) ? 1 : (v == 2 || v == 4) ? 2 : 100 + v; };
  if (a->nBookletOrder != b->nBookletOrder && orderClass(a->nBookletOrder) != orderClass(b->nBookletOrder)) return 1;
  return 0;
}

namespace {







// The factor 10 over 254 makes the second argument count as whole millimetres, and 253 rounds a
// positive result up: 10 at 600 dpi gives (60000 + 253) / 254 = 237 dots.
int32_t DotsOf(int64_t reso, int64_t tenthMm) { return static_cast<int32_t>((reso * tenthMm * 10 + 253) / 254); }

}  // namespace


// With a multi-page layout the document page's own printable area is answered unscaled, since the
// cells do the fitting.
void Job_GetFitOrigin(const PDEV* pdev, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  const OEMDEV& s = Settings(pdev);
  PageGeometry G, D;
  SheetGeometry(s, OutputOrientation(pdev), &G);
  Job_GetPageGeometryRecord(&D, nullptr, &s, PageOrientation(s));
  if (Job_IsMultiPageLayout(pdev)) {
    *x = D.originXPx, *y = D.originYPx, *width = D.printableWidthPx, *height = D.printableHeightPx;
    return;
  }
  const int64_t dx = Ratio(int64_t{G.printableWidthPx} * 10000, D.printableWidthPx);
  const int64_t dy = Ratio(int64_t{G.printableHeightPx} * 10000, D.printableHeightPx);
  // Scales are in ten-thousandths here. The smaller one lets both sides fit, and a missing size
  // falls back to 10000, full size.
  const int64_t d = (dx > 0 && dy > 0) ? std::min(dx, dy) : 10000;
  const int64_t sw = D.printableWidthPx * d / 10000, sh = D.printableHeightPx * d / 10000;
  const int64_t gl = G.originXPx, gt = G.originYPx;
  const int64_t gr = G.paperWidthPx - G.printableWidthPx - gl, gb = G.paperHeightPx - G.printableHeightPx - gt;
  // The margins cancel out in the centring below except for rounding: paper 5000, margin 100 and
  // width 4000 give 100 + (5000 - 200 - 4000) / 2 = 500, the same as (5000 - 4000) / 2.
  const int64_t mx = d * std::max(gl, gr) / 10000, my = d * std::max(gt, gb) / 10000;
  *x = static_cast<int32_t>(mx + (G.paperWidthPx - 2 * mx - sw) / 2);
  *y = static_cast<int32_t>(my + (G.paperHeightPx - 2 * my - sh) / 2);
  *width = static_cast<int32_t>(sw);
  *height = static_cast<int32_t>(sh);
}


namespace {
void Shifts(PDEV* pdev, int32_t* bx, int32_t* by, int32_t* ix, int32_t* iy);
}

// The binding belongs to the sheet, not to the single page. The first page of a sheet notes its
// binding values in the layout state, and later pages are worked out with those even when their
// own settings differ.
int32_t Job_GetShifts(PDEV* pdev, uint32_t counter, int32_t* bx, int32_t* by, int32_t* ix, int32_t* iy) {
  LayoutState& L = pdev->layout;
  OEMDEV& s = pdev->settings.docDMode.oemDev;
  const bool layout = Job_IsMultiPageLayout(pdev) && L.pagesPerSheet;
  if (layout && counter % L.pagesPerSheet == 0) {
    L.sheetBinding = s.nBinding;
    L.sheetBindingOn = s.bBinding;
    L.sheetBindingMode = s.nBindingMode;
    L.sheetImgShift = s.bImgShift;
    L.sheetBindingUp = s.nBindingUp;
    L.sheetBindingDown = s.nBindingDown;
  }
  if (!layout || counter % L.pagesPerSheet == 0) {
    Shifts(pdev, bx, by, ix, iy);
    return 1;
  }
  // A later page of the sheet is shifted with the sheet's binding.
  const BYTE code = s.nBinding, on = s.bBinding, mode = s.nBindingMode, image = s.bImgShift;
  const SHORT up = s.nBindingUp, down = s.nBindingDown;
  // Shifts has no parameter for the binding and reads it from the settings, so the sheet's values
  // stand there for the length of the call.
  s.nBinding = L.sheetBinding;
  s.bBinding = L.sheetBindingOn;
  s.nBindingMode = L.sheetBindingMode;
  s.bImgShift = L.sheetImgShift;
  s.nBindingUp = L.sheetBindingUp;
  s.nBindingDown = L.sheetBindingDown;
  Shifts(pdev, bx, by, ix, iy);
  // The page's own values go back at once; otherwise later readers of the settings would see the
  // sheet's binding as the page's.
  s.nBinding = code;
  s.bBinding = on;
  s.nBindingMode = mode;
  s.bImgShift = image;
  s.nBindingUp = up;
  s.nBindingDown = down;
  return 1;
}

namespace {
void Shifts(PDEV* pdev, int32_t* bx, int32_t* by, int32_t* ix, int32_t* iy) {
  *bx = *by = *ix = *iy = 0;
  const OEMDEV& s = Settings(pdev);
  const bool back = BackSide(pdev);
  // Mode 1 shrinks the page and places it in the space beside the margin. Other modes keep its
  // size and push it by the margin.
  if (s.bBinding) {
    const int32_t edge = BindingEdge(pdev);
    if (s.nBindingMode == 1) {
      // The reduced page is centred in what the binding margin leaves.
      const int32_t S = OutputOrientation(pdev);
      const int64_t u = S == 1 ? s.nResoH : s.nResoV, v = S == 1 ? s.nResoV : s.nResoH;
      int32_t mx, my;
      BindingMargins(pdev, &mx, &my);
      const int64_t g = Job_GetBindingScale(pdev);
      PageGeometry G;
      SheetGeometry(s, S, &G);
      *bx = static_cast<int32_t>((G.printableWidthPx - (u * mx + 127) / 254 - (g * G.printableWidthPx + 500000) / 1000000) / 2);
      *by = static_cast<int32_t>((G.printableHeightPx - (v * my + 127) / 254 - (g * G.printableHeightPx + 500000) / 1000000) / 2);
      // The centring has already reserved the margin's room, so the page is pushed on only when
      // the margin lies at the left or top. With printable width 4800, a margin of 600 dots and g
      // = 800000, 4800 - 600 - 3840 leaves 360, so bx is 180, or 180 plus the margin for a left
      // edge.
      if (!back && (edge == 0 || edge == 4 || edge == 15)) *bx += DotsOf(u, s.nBindingUp);
      if (!back && (edge == 2 || edge == 6 || edge == 17)) *by += DotsOf(v, s.nBindingUp);
      if (back && (edge == 1 || edge == 5 || edge == 16)) *bx += DotsOf(u, s.nBindingDown);
      if (back && (edge == 3 || edge == 7)) *by += DotsOf(v, s.nBindingDown);
    } else {
      const int32_t f = DotsOf(s.nResoH, back ? s.nBindingDown : s.nBindingUp);
      // The back is shifted the opposite way from the front, because the binding edge changes
      // sides when the sheet is turned over.
      const int32_t sign = back ? -1 : 1;
      if (edge == 0 || edge == 4 || edge == 15) *bx = sign * f;
      else if (edge == 1 || edge == 5 || edge == 16) *bx = -sign * f;
      else if (edge == 2 || edge == 6 || edge == 17) *by = sign * f;
      else if (edge == 3 || edge == 7) *by = -sign * f;
    }
  }
  // The driver moves the image only on models that leave the shift to it;
  // every other model is told the shift in the job header and moves the
  // image itself.
  const CmnDevCap* cap = Cap();
  if (s.bImgShift && cap && cap->bCapImageShiftPrint) {
    const ImgShiftSide& side = back ? s.ImgShiftBackSide : s.ImgShiftFronSide;
    *ix = static_cast<int32_t>((int64_t{s.nResoH} * side.nX + 253) / 254);
    *iy = static_cast<int32_t>((int64_t{s.nResoH} * side.nY + 253) / 254);
    // The direction is applied after rounding, so equal amounts give equal dots both ways. At 600
    // dpi an nX of 20 is (12000 + 253) / 254 = 48 dots, or -48 when byHShift is 0.
    if (side.byHShift == 0) *ix = -*ix;
    if (side.byVShift == 0) *iy = -*iy;
  }
}
}  // namespace

void Job_GetPlainPageOrigin(PDEV* pdev, uint32_t counter, int16_t* originX, int16_t* originY) {
  const OEMDEV& s = Settings(pdev);
  PageGeometry G, D;
  SheetGeometry(s, OutputOrientation(pdev), &G);
  Job_GetPageGeometryRecord(&D, nullptr, &s, PageOrientation(s));
  const bool custom = IsCustomPaperSize(s);
  const bool samePaper = G.paperWidthPx == D.paperWidthPx && G.paperHeightPx == D.paperHeightPx;
  int64_t x, y;
  // Centring is needed only when a plain document page goes to paper of another size. In the other
  // cases the document page's own printable origin is kept.
  if (custom || samePaper || s.bLayout || Job_IsMultiPageLayout(pdev)) {
    x = D.originXPx, y = D.originYPx;
  } else {
    int32_t fx, fy, fw, fh;
    Job_GetFitOrigin(pdev, &fx, &fy, &fw, &fh);
    x = fx, y = fy;
  }
  int32_t bx, by, ix, iy;
  Job_GetShifts(pdev, counter, &bx, &by, &ix, &iy);
  *originX = Clamp16(x + bx + ix);
  *originY = Clamp16(y + by + iy);
}

void Job_SetupPlainPage(PDEV* pdev, uint32_t counter) {
  const OEMDEV& s = Settings(pdev);
  JobSink out(pdev);
  int16_t x, y;
  Job_GetPlainPageOrigin(pdev, counter, &x, &y);
  XL_SetPageOrigin(out, x, y);
  // Automatic scaling fits the page to the output sheet and replaces the user scale; the binding
  // scale below is applied on top of either.
  if (s.bScaleAuto) {
    int32_t sx, sy;
    Job_GetFitScale(pdev, &sx, &sy);
    XL_SetPageScale(out, sx, sy);
  } else {
    const int32_t user = s.nScale > 0 ? s.nScale : 100;
    const int32_t f = user * 100 / std::max(Job_GetLayoutScale(pdev), 1) * 10000;
    XL_SetPageScale(out, f, f);
  }
  if (s.bBinding && s.nBindingMode == 1) {
    const int32_t b = Job_GetBindingScale(pdev);
    XL_SetPageScale(out, b, b);
  }
  // A page turned against the job's first orientation on a device with
  // unequal resolutions keeps its dots square.
  if (pdev->spooledPageCount && pdev->spooledPages)
    pdev->job.docOrientation = static_cast<const SpooledPageRecord*>(pdev->spooledPages)[0].pageSettings[16];
  const int32_t P = PageOrientation(s);
  // u and v are the resolutions along the page's own x and y axes. For a portrait page at 600 by
  // 1200 the factors below are 2000000 across and 500000 down.
  const int32_t u = P == 1 ? s.nResoH : s.nResoV, v = P == 1 ? s.nResoV : s.nResoH;
  if (!Job_IsMultiPageLayout(pdev) && u > 0 && v > 0 && s.nResoH != s.nResoV && pdev->job.docOrientation &&
      s.nOrientation != pdev->job.docOrientation)
    XL_SetPageScale(out, static_cast<int32_t>(int64_t{v} * 1000000 / u), static_cast<int32_t>(int64_t{u} * 1000000 / v));
  // A poster page gets no clip here, as its content is enlarged beyond the sheet;
  // Job_WritePosterTile sets the clip itself after running the stream.
  const bool poster = s.bNup && s.nNup >= 7 && s.nNup <= 9;
  if (!poster) {
    Gfx_State(pdev).clipState = 0;
    XL_SetPageClip(pdev);
  }
}


void Job_WritePosterTile(PDEV* pdev, uint32_t counter, const char* stream, int32_t n, int32_t width, int32_t height,
                         int32_t column, int32_t row) {
  const OEMDEV& s = Settings(pdev);
  JobSink out(pdev);
  // A count below 1 would make the scale useless and the tile size divide by zero.
  n = std::max(n, 1);
  // The pushed state is popped at the end, so the enlargement and offsets of one tile do not carry
  // over to the next.
  XL_WriteOperator(out, xlop::PushGS);
  int32_t bx, by, ix, iy;
  Job_GetShifts(pdev, counter, &bx, &by, &ix, &iy);
  if (bx || by || ix || iy) XL_SetPageOrigin(out, Clamp16(int64_t{bx} + ix), Clamp16(int64_t{by} + iy));
  XL_SetPageScale(out, n * 1000000, n * 1000000);
  // The tile's size in the page's own units; a zero scale is taken as 100 %.
  int64_t tw, th;
  if (s.bScaleAuto) {
    int32_t fit, unused;
    Job_GetFitScale(pdev, &fit, &unused);
    const int64_t f = std::max<int64_t>(fit / 100, 1);
    tw = int64_t{width} * 10000 / (n * f);
    th = int64_t{height} * 10000 / (n * f);
  } else {
    const int64_t user = std::max<int64_t>(int64_t{s.nScale > 0 ? s.nScale : 100} * 100 / std::max(Job_GetLayoutScale(pdev), 1), 1);
    // The tile is the piece of the page that covers one sheet after both scales: width 4800 at n =
    // 2 and user scale 100 gives 4800 * 100 / 200 = 2400 units.
    tw = int64_t{width} * 100 / (n * user);
    th = int64_t{height} * 100 / (n * user);
  }
  // The negative offset brings the wanted tile to the sheet's origin: column 1 with a tile width
  // of 2400 moves the page by -2400.
  XL_SetPageOrigin(out, Clamp16(-(column * tw)), Clamp16(-(row * th)));
  XL_ExecStream(out, stream);
  // Everything outside this tile is painted white.
  XL_WriteOperator(out, xlop::SetClipToPage);
  WriteNeutralSource(out, s.nColorMode == 1, 255, xlop::SetBrushSource);
  XL_WriteUByte(out, 0);
  XL_WriteAttrId(out, xlattr::NullPen, true);
  XL_WriteOperator(out, xlop::SetPenSource);
  XL_WriteUByte(out, 240);
  XL_WriteAttrId(out, xlattr::ROP3, true);
  XL_WriteOperator(out, xlop::SetROP);
  // The two boxes below are painted as one path, and the fill mode has to leave the inner box
  // open, or the white would cover the tile just drawn.
  XL_WriteUByte(out, 1);
  XL_WriteAttrId(out, xlattr::FillMode, true);
  XL_WriteOperator(out, xlop::SetFillMode);
  XL_WriteOperator(out, xlop::NewPath);
  const int64_t x0 = column * tw, y0 = row * th;
  // The outer box reaches n tiles beyond this one on every side, enough to cover the whole
  // enlarged page from any column or row. For column 1, n = 2 and a tile width of 2400 it runs
  // from -2400 to 9600.
  XL_WriteSInt16Box(out, Clamp16(x0 - tw * n), Clamp16(y0 - th * n), Clamp16(x0 + tw * (n + 1)), Clamp16(y0 + th * (n + 1)));
  XL_WriteAttrId(out, xlattr::BoundingBox, true);
  XL_WriteOperator(out, xlop::RectanglePath);
  XL_WriteSInt16Box(out, Clamp16(x0), Clamp16(y0), Clamp16(x0 + tw), Clamp16(y0 + th));
  XL_WriteAttrId(out, xlattr::BoundingBox, true);
  XL_WriteOperator(out, xlop::RectanglePath);
  XL_WriteOperator(out, xlop::PaintPath);
  XL_PopGS(out);
  Job_GfxResetStateCache(pdev);
}

void Job_DrawPosterMarginLine(PDEV* pdev, int32_t x, int32_t y, int32_t width, int32_t height) {
  JobSink out(pdev);
  XL_WriteOperator(out, xlop::PushGS);
  // Back on the default coordinates, x, y, width and height are plain dots, untouched by the
  // scales of the tile.
  XL_WriteOperator(out, xlop::SetPageDefaultCTM);
  XL_SetPageOrigin(out, Clamp16(x), Clamp16(y));
  XL_WriteUByte(out, 0);
  XL_WriteAttrId(out, xlattr::FillMode, true);
  XL_WriteOperator(out, xlop::SetFillMode);
  WriteNeutralSource(out, Settings(pdev).nColorMode == 1, 0, xlop::SetPenSource);
  const uint16_t dots[2] = {8, 8};
  XL_WriteUInt16Array(out, dots, 2);
  XL_WriteAttrId(out, xlattr::LineDashStyle, true);
  XL_WriteOperator(out, xlop::SetLineDash);
  XL_WriteUByte(out, 0);
  XL_WriteAttrId(out, xlattr::NullBrush, true);
  XL_WriteOperator(out, xlop::SetBrushSource);
  // The far corner is one dot less than the size, so the line lies on the last column and row of
  // the area and not beyond them.
  XL_WriteSInt16Box(out, 0, 0, Clamp16(int64_t{width} - 1), Clamp16(int64_t{height} - 1));
  XL_WriteAttrId(out, xlattr::BoundingBox, true);
  XL_WriteOperator(out, xlop::Rectangle);
  XL_PopGS(out);
  Job_GfxResetStateCache(pdev);
}

int32_t Job_ImposeBooklet(SpooledPageRecord* records, uint32_t count, int32_t bookletOrder) {
  if (count % 4 != 0) return 0;
  if (count == 0) return 1;
  // The new order reads from both ends of the list while writing from the front, so it needs a
  // copy: with 8 records the first slot takes record 7, and record 0 would be lost before it is
  // used.
  auto* copy = static_cast<SpooledPageRecord*>(std::malloc(sizeof(SpooledPageRecord) * count));
  if (!copy) return 0;
  std::memcpy(copy, records, sizeof(SpooledPageRecord) * count);
  const bool otherEdge = bookletOrder == 2 || bookletOrder == 4;
  for (uint32_t i = 0; i < count / 4; ++i) {
    // Each round takes two records from the front and two from the back. For 8 records the order
    // becomes 7, 0, 1, 6, then 5, 2, 3, 4; with the other edge the first group is 0, 7, 6, 1.
    const uint32_t first = 2 * i, second = 2 * i + 1, last = count - 1 - 2 * i, secondLast = count - 2 - 2 * i;
    const uint32_t group[4] = {otherEdge ? first : last, otherEdge ? last : first, otherEdge ? secondLast : second,
                               otherEdge ? second : secondLast};
    for (uint32_t k = 0; k < 4; ++k) records[4 * i + k] = copy[group[k]];
  }
  std::free(copy);
  return 1;
}

}  // namespace vx::render

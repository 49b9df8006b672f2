// Page layout: the logical pages an application draws placed in the cells of
// a physical sheet (2, 4, 6, 9 or 16 up, booklet), by page-coordinate
// operators around each page's content.
#pragma once
#include <cstdint>

#include "../pdev.h"
#include "records/oemdev.h"
#include "jobinfo/sheet_scale.h"
#include "output/spool.h"

namespace vx::render {

// The orientation turned back at job end: crosswise for 2 up, 6 up and
// booklet, else the settings' own.
int32_t Job_GetSheetOrientation(const PDEV* pdev);

// The cell order of a layout: entry k is the cell (row by row from the top
// left) of the k-th page of a sheet.  `nupType` 1-5 (2, 4, 6, 9, 16 up) or
// kBookletLayout; `sheetOrientation` matters for 6 up.  Answers the pages
// per sheet (0 for an unknown type).
constexpr int32_t kBookletLayout = 6;
int32_t Job_GetCellOrder(int32_t nupType, int32_t pageLayout, int32_t sheetOrientation, uint8_t order[16]);

// The cell grid of the current sheet into pdev->layout (cell size, scale,
// centring offsets, cell origins).
void Job_ComputeCellGrid(PDEV* pdev);
// The turn of a page against its sheet (0, 90, 180, 270), noted in
// pdev->layout.rotation.
int32_t Job_ComputeRotation(PDEV* pdev);
// Opens the cell of logical page `counter` (the sheet's BeginPage is
// written already for its first page).
void Job_PlaceCell(PDEV* pdev, const OEMDEV* settings, uint32_t counter);
// The border of the cell of logical page `counter`.
void Job_DrawCellBorder(PDEV* pdev, const OEMDEV* settings, uint32_t counter);

// Whether two settings differ in their layout: the N-up value, the cell
// order's class or the booklet order's class.
int32_t Job_IsLayoutChanged(const OEMDEV* a, const OEMDEV* b);

// The origin of a plain page: the document page's printable area, or the
// page centred on a sheet of another size, moved by the binding and image
// shifts (`counter` is the logical page counter).
void Job_GetPlainPageOrigin(PDEV* pdev, uint32_t counter, int16_t* originX, int16_t* originY);
// Where the fitted document page stands on the output sheet, and its size
// (dots).
void Job_GetFitOrigin(const PDEV* pdev, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// The binding and image shifts of logical page `counter` (dots).
int32_t Job_GetShifts(PDEV* pdev, uint32_t counter, int32_t* bx, int32_t* by, int32_t* ix, int32_t* iy);
// Page set-up of a page without layout: origin, user or fit scale, binding
// scale, square dots for a turned page, and the page clip (not for posters).
void Job_SetupPlainPage(PDEV* pdev, uint32_t counter);
// One poster tile: the page stream `stream` enlarged `tiles` times, moved so
// that tile (column, row) fills the sheet, everything else painted white.
void Job_WritePosterTile(PDEV* pdev, uint32_t counter, const char* stream, int32_t tiles, int32_t width,
                         int32_t height, int32_t column, int32_t row);
// The dotted cutting line around the printable area of a poster sheet.
void Job_DrawPosterMarginLine(PDEV* pdev, int32_t x, int32_t y, int32_t width, int32_t height);

// Booklet imposition of `count` recorded pages (a multiple of 4; the caller
// pads with blank pages): reordered in place so that every four records are
// the two cells of a sheet's front and the two of its back.  `bookletOrder`
// 2 or 4 binds on the other edge.  Answers 1, or 0 (nothing changed) for a
// count that is not a multiple of 4 or when memory runs out.
int32_t Job_ImposeBooklet(SpooledPageRecord* records, uint32_t count, int32_t bookletOrder);

}  // namespace vx::render

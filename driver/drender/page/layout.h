// Page layout: the logical pages an application draws placed in the cells of
// a physical sheet (2, 4, 6, 9 or 16 up, booklet), by page-coordinate
// operators around each page's content.
#pragma once
#include <cstdint>

#include "../pdev.h"
#include "records/oemdev.h"
#include "../spool.h"

namespace vx::render {

// One row of the layout table.
struct LayoutRow {
  int32_t pages;
  int32_t sheetForPortrait, sheetForLandscape;  // 1 portrait, 2 landscape
  int32_t columnsLandscape, rowsLandscape;
  int32_t columnsPortrait, rowsPortrait;
};

// The booklet row for a booklet job, else the row of the N-up type (row 0:
// no layout).
const LayoutRow* Job_GetLayoutRow(const PDEV* pdev);
// The sheet orientation for the settings' page orientation: the page's own
// without layout, else the row's.
int32_t Job_GetLayoutOrientation(const PDEV* pdev);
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
// The user scale against the paper change, in percent (100: none).
int32_t Job_GetLayoutScale(const PDEV* pdev);

// Booklet imposition of `count` recorded pages (a multiple of 4; the caller
// pads with blank pages): reordered in place so that every four records are
// the two cells of a sheet's front and the two of its back.  `bookletOrder`
// 2 or 4 binds on the other edge.  Answers 1, or 0 (nothing changed) for a
// count that is not a multiple of 4 or when memory runs out.
int32_t Job_ImposeBooklet(SpooledPageRecord* records, uint32_t count, int32_t bookletOrder);

}  // namespace vx::render

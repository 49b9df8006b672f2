// The output sheet as a layout sees it: the layout row, the sheet's
// geometry, orientation and binding, and the scales and clip size a page
// is drawn with.  Questions only: nothing here writes to the job.
#pragma once
#include <cstdint>

#include "pdev.h"
#include "devcap/devcap.h"
#include "records/oemdev.h"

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
// The user scale against the paper change, in percent (100: none).
int32_t Job_GetLayoutScale(const PDEV* pdev);
// The fit-to-paper scale of the document page on the output sheet
// (millionths, both the smaller of the two ratios).
void Job_GetFitScale(const PDEV* pdev, int32_t* sx, int32_t* sy);
// The scale that makes room for a binding margin (millionths; 1,000,000
// unless the binding reduces the page).
int32_t Job_GetBindingScale(const PDEV* pdev);
// The clip of a logical page in a layout cell (page units): the sheet's
// usable area, crosswise for turned layouts, against the user scale.
void Job_GetLayoutClipSize(const PDEV* pdev, int32_t* w, int32_t* h);

// Whether a plain page keeps the whole page as its clip: the output paper is
// a custom size or the document's paper, and the page is fitted to it.
// `posterToo` also asks that the job is no poster.
bool Job_PageClipIsWholePage(const PDEV* pdev, bool posterToo);
// The clip of a plain page (page units): the printable area, and for a user
// scale above the one that fits the document's printable area on the sheet,
// the part of the page that lands on the sheet's printable area.
void Job_GetScaledClipSize(const PDEV* pdev, int32_t* w, int32_t* h);

// The pieces the layout's writers share with the questions above.
namespace sheet {

const OEMDEV& Settings(const PDEV* pdev);
int32_t Ratio(int64_t num, int64_t den);
int32_t PageOrientation(const OEMDEV& s);
bool BackSide(const PDEV* pdev);
// 2 up, 6 up and booklet turn the page crosswise on its sheet.
bool Crosswise(const PDEV* pdev);
// The output sheet's geometry for orientation `o`.
void SheetGeometry(const OEMDEV& s, int32_t o, PageGeometry* g);
// A custom output size.
bool IsCustomPaperSize(const OEMDEV& s);
const CmnDevCap* Cap();
// The orientation of the output sheet (1 portrait, 2 landscape).
int32_t OutputOrientation(const PDEV* pdev);
// The binding edge as the device names it for the sheet's orientation.
int32_t BindingEdge(const PDEV* pdev);
// The binding margins in tenths of a millimetre (binding that reduces the page).
void BindingMargins(const PDEV* pdev, int32_t* bx, int32_t* by);

}  // namespace sheet

}  // namespace vx::render

// The Layout page's popups: Style (pages per sheet or poster size, page
// order, border lines) and Binding Margin (front and back margins, shift
// mode).
#pragma once
#include <windows.h>

#include "records/oemdev.h"

constexpr int kStyleDialogId = 116;
constexpr int kBindingDialogId = 117;
constexpr int kImageShiftDialogId = 182;

INT_PTR CALLBACK StyleSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BindingMarginDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ImageShiftDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the Layout page popups' launcher slots.
void LayoutPopups_Install();

// The page-order class of a settings record: 0 for 2-up portrait, 1 for
// 2-up landscape, 2 for 4 to 16 pages per sheet, -1 otherwise.
int Style_LayoutClass(const OEMDEV *oem);
// The picture cells of the Style combos' entries.
int Style_PageLayoutCell(const OEMDEV *oem, int layoutClass, int value);
int Style_BorderCell(const OEMDEV *oem, bool driverBooklet, int value);

// The shift-mode picture for a mode (non-zero: stretch), an effective
// orientation (1 portrait) and a binding edge code, and its mask.
int BindingMargin_PictureId(int mode, int orientation, int edge);
int BindingMargin_MaskId(int pictureId);

// Image shift amounts.  The range of an amount whose millimetre limits are
// mmMin..mmMax (tenths; 0 and 0: the built-in 0 to 250.0 mm) in tenths of a
// millimetre or thousandths of an inch.
void ImgShift_GetRange(int32_t mmMin, int32_t mmMax, bool inch, int32_t *lo, int32_t *hi);
// "mm[0.0...250.0]", "inch[-3.937...3.937]".
void ImgShift_FormatRangeLabel(int32_t lo, int32_t hi, bool inch, WCHAR *out, size_t capacity);
// Reads a typed amount in the settings' unit into both twins; 1 when
// stored.  Outside the range it is stored clamped with `clamp`, else not.
// With a unit-switch flag only an amount outside the range of the unit left
// is stored.
int ImgShift_StoreAmount(OEMDEV *oem, int32_t mmMin, int32_t mmMax, const WCHAR *text, bool clamp, bool toMm,
                         bool toInch, SHORT *mmOut, SHORT *inchOut);

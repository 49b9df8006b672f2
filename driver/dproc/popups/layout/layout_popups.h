// The Layout page's popups: Style (pages per sheet or poster size, page
// order, border lines) and Binding Margin (front and back margins, shift
// mode).
#pragma once
#include <windows.h>

#include "records/oemdev.h"

constexpr int kStyleDialogId = 116;
constexpr int kBindingDialogId = 117;

INT_PTR CALLBACK StyleSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BindingMarginDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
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

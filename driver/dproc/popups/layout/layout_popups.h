// The Layout page's popups: Style (pages per sheet or poster size, page
// order, border lines) and Binding Margin (front and back margins, shift
// mode).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "ranges/ranges.h"
#include "records/oemdev.h"

constexpr int kStyleDialogId = 116;
constexpr int kBindingDialogId = 117;
constexpr int kImageShiftDialogId = 182;
constexpr int kBookletDialogId = 134;
constexpr int kPrintPositionDialogId = 163;
constexpr int kPerfectBindingDialogId = 2308;
constexpr int kTabImageShiftDialogId = 2322;

INT_PTR CALLBACK StyleSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BindingMarginDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ImageShiftDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BookletSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrintPositionDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PerfectBindingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TabImageShiftDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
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

// Image shift amounts (their range: ImgShift_GetRange, ranges/ranges.h).
// "mm[0.0...250.0]", "inch[-3.937...3.937]".
void ImgShift_FormatRangeLabel(int32_t lo, int32_t hi, bool inch, WCHAR *out, size_t capacity);
// Reads a typed amount in the settings' unit into both twins; 1 when
// stored.  Outside the range it is stored clamped with `clamp`, else not.
// With a unit-switch flag only an amount outside the range of the unit left
// is stored.
int ImgShift_StoreAmount(OEMDEV *oem, int32_t mmMin, int32_t mmMax, const WCHAR *text, bool clamp, bool toMm,
                         bool toInch, SHORT *mmOut, SHORT *inchOut);

// The print-position picture of a position (0 top edge, 1 center, 2 back
// edge; its mask is the next bitmap); 0 for any other value.
int PrintPosition_PictureId(int position);
// Draws image and mask bitmaps of the image module at the rectangle's
// top-left corner (mask with SRCAND, then image with SRCINVERT); nothing
// unless both load.
void PrintPosition_DrawPicture(HDC dc, const RECT *rect, int imageId, int maskId);

// The range label of a width in tenths of a millimetre: "mm[1.0...30.0]"
// (limits as absolute values); empty when both limits are 0.
void Text_FormatMmRange(int32_t min, int32_t max, WCHAR *out, size_t capacity);
// The range message of a width: the model's text 2 directly followed by
// text `entry`, with the limits in whole millimetres.
int Msg_BoxRangeMm(HWND owner, int32_t min, int32_t max, int entry);
// UDN_DELTAPOS of an up-down whose buddy edit shows tenths: the new
// position, held to the up-down's range, is written into the buddy (whose
// change notice stores it); the up-down then takes its own step.
bool SpinTenths_OnDeltaPos(HWND dialog, const NMHDR *header);

// The small dialogs the Per Page Setting dialog opens: the list name, the
// job's punch and staple choice and the format of a tab caption.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr int kListNameDialogId = 138;
constexpr int kPunchDialogId = 139;
constexpr int kCaptionDetailDialogId = 141;
constexpr int kStapleDialogId = 153;

INT_PTR CALLBACK ListNameEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PunchSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StapleSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CaptionDetailDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The name a list gets by Default: the model's name of list `listNumber`
// (1..10, the "PerPageSetting" names) when it has one, else "List n" with
// the list's number n = listIndex + 1.  At most 16 characters.
void ListName_Default(int listNumber, int listIndex, WCHAR *out, size_t capacity);

struct PerPageEntry;
struct TabText;
struct TabPaper;
// A drawing of the Caption Detail summary's tab in place of the true-to-scale
// tab preview, for tests: the entry, its caption format, the list's tab
// paper, the packed size of its paper (width in the low, length in the high
// half, tenths of a millimetre) and the box to draw in.  Null: the preview.
using TabPreviewDrawFn = void (*)(HDC dc, const PerPageEntry *entry, const TabText *text, const TabPaper *paper,
                                  uint64_t packedSize, const RECT *box);
void CaptionDetail_SetTabPreview(TabPreviewDrawFn draw);
// 1 when the model's country writes captions vertically (17, 18, 1028,
// 2052).
int CaptionDetail_VerticalTextAllowed();

// The copy-protect and copy-security editors' small dialogs: the
// distribution number (template 183) and the colour dialogs (2090, 2103, 216).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr int kShareNumberDialogId = 183;
constexpr uint32_t kShareNumberMin = 1, kShareNumberMax = 99999999;

// Which start number and digit flag the distribution number dialog edits:
// 1 the copy-protect pair (dwStartNumber, bDigit), any other value the
// header/footer numbering pair.  The opener sets it before it opens.
void ShareNumberDlg_SetTarget(int target);
int ShareNumberDlg_GetTarget();

// The number as printed: as many digits as needed when `asNeeded`, else
// eight digits with leading zeros.
void ShareNumber_Format(int asNeeded, WCHAR *buffer, size_t capacity, uint32_t number);

// The colour dialogs: the copy-protect pattern (2090: colour, density,
// contrast), the stamp (2103: colour, density) and the copy-security
// pattern (216: colour, density, contrast).
INT_PTR CALLBACK UCopyCAdjustDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PspCAdjustDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK UCopyCAdjust2Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ShareNumberDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Fills these dialogs' launcher slots.
void CopyProtectPopups_Install();

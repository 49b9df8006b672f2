// The copy-protect and copy-security editors' small dialogs: the
// distribution number (template 183) and the colour dialogs (2090, 2103, 216).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "sheet/sheet.h"

constexpr int kShareNumberDialogId = 183;

// Which start number and digit flag the distribution number dialog edits:
// 1 the copy-protect pair (dwStartNumber, bDigit), any other value the
// header/footer numbering pair.  The opener sets it in the sheet's work
// area before it opens.
void ShareNumberDlg_SetTarget(const PageContext *page, int target);
int ShareNumberDlg_GetTarget(const PageContext *page);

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

// The editors and their pages.  The frames speak to their pages with these
// messages: the page stores its controls and may refuse to be left (message
// result 1), and the page reloads its controls from the settings (lParam 1:
// keeping its lists).
constexpr UINT WM_TABPAGE_LEAVE = WM_APP + 1000;
constexpr UINT WM_TABPAGE_REFRESH = WM_APP + 1001;
constexpr UINT WM_TABPAGE_QUERYLEAVE = WM_APP + 1002;
// The copy-security editor (215) and its print items (213) and detail (214)
// pages.
INT_PTR CALLBACK CopySecurityEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopySecurityPage213_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopySecurityPage214_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The copy-protect editors: the simple one (198), the tabbed frame (2124)
// with its print items (2126) and effect and pattern (2145, or 192) pages,
// and the driver's own one (3270), which the two page procedures serve too.
INT_PTR CALLBACK CopyProtectEdit198Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopyProtectEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopyProtectPage2126_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopyProtectPage2145_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopyProtectDrvEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Fills these dialogs' launcher slots.
void CopyProtectPopups_Install();

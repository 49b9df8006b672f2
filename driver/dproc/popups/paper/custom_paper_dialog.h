// Custom Paper Setting: the printer's registered custom papers, edited as a
// list in memory and stored, with the spooler's forms brought in step, only
// on OK.  Opened from the printer sheet's Settings page with the sheet as
// its parameter.
#pragma once
#include <windows.h>

#include <cstddef>

#include "records/by_feature/custom_paper.h"
#include "sheet/sheet.h"

INT_PTR CALLBACK CustomPaperDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The list line of an entry: its name, a tab and its size in the entry's
// unit and the model's precision ("A4\t(210 x 297mm)").
void CustomPaper_FormatListText(const CustomPaperEntry *entry, WCHAR *buffer, size_t length);
// The question asked when a long paper's width lies outside the long-paper
// widths: 1 to go on (the width then set to that limit), 0 when declined.
int CustomPaper_CheckLongPaperWidth(HWND dialog, CustomPaperEntry *entry);
// 1 when the current entry may be left; otherwise 0 with the control to
// focus in *control (0 when a message already placed the focus).
int CustomPaperDlg_ValidateCurrent(HWND dialog, const PageContext *sheet, int *control);
// Whether a name is acceptable for the dialog's entry `excluded`.
int CustomPaper_CheckName(HWND dialog, const PageContext *sheet, int excluded, const WCHAR *name);

void CustomPaperDlg_Install();

// The stamp dialogs of the Stamp/Composition page: the date and time format
// (template 2083, also opened from the copy-protect and copy-security pages)
// and the numbering stamp (template 193).  Each edits the sheet's private
// section in place and puts back, on Cancel, the copy it took when it
// opened; the copy is the dialog's own, so a dialog opened from another
// popup leaves its opener's copy alone.
#pragma once
#include <windows.h>

#include "records/oemdev.h"
#include "sheet/sheet.h"

constexpr int kDateTimeDialogId = 2083;
constexpr int kNumberingDialogId = 193;
constexpr int kPageNumStartDialogId = 2551;

// Which date/time record the format dialog edits (the sheet's
// nDateTimeTarget): 1 the copy-protect one, any other value the date
// stamp's.  The opener sets it before it opens the dialog.
void DateTimeDlg_SetTarget(const PageContext *page, int target);
int DateTimeDlg_GetTarget(const PageContext *page);
// The record the format dialog edits for the current target.
OemDateTimeFormat *DateTimeDlg_GetRecord(const PageContext *page);

// The preview of a date text and (when `withTime`) a time text: each without
// its first and last character (the delimiters), joined by one blank, at most
// `capacity` - 1 characters.  A missing text, or one too short to carry its
// delimiters, adds nothing (nor its blank).
void DateTimeDlg_FormatPreview(const WCHAR *date, const WCHAR *time, bool withTime, WCHAR *out, size_t capacity);

INT_PTR CALLBACK DateTimeDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PageNumStartNumDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DateTimePageEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK NumberingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The start number's range of the numbering stamp, from the model's
// "NME_StartNumber" node, kept within the 16-bit field (1..9999 without the
// node).
void Numbering_StartRange(int *minimum, int *maximum);

// The start-number range of the page-number start dialog, kept with the
// sheet; its opener sets it from the model's page-number range before it
// opens the dialog.  A sheet whose opener set none uses that range itself.
void PageNumStartNumDlg_SetRange(const PageContext *page, int minimum, int maximum);

// Fills the stamp dialogs' launcher slots.
void StampPopups_Install();

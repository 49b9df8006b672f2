// A developer's check of whether the texts of a page's controls fit their
// controls.  A page runs it at PSN_HELP while the left Ctrl, Shift and Alt
// keys are held and the printer's data value "ClipTest" is non-zero; the
// report goes to the debugger output only.
#pragma once
#include "windows.h"

// Report modes: kClipOnlyMisfits reports only texts that do not fit,
// kClipAllMeasured every text with its measures, kClipMisfitsMeasured the
// texts that do not fit with their measures; any other non-zero mode every
// text without measures.
enum : DWORD { kClipOnlyMisfits = 2, kClipAllMeasured = 3, kClipMisfitsMeasured = 4 };
// Kinds of controls and their margins: 1 (10), 3 to 5 (18), list and combo
// items 6 (23); kinds 6 and 7 are reported with their label.
enum : int { kClipItemKind = 6 };

// The printer's "ClipTest" value while the three keys are held, else 0.
DWORD ClipTest_IsEnabled(HANDLE printer);
// The lines that enclose a page's report.
void Dbg_PrintSection(const WCHAR *label, int start);
// The width a text may take in a control: the control's width less both
// margins, less 5 % of that (at least 4 pixels).
int ClipTest_UsableWidth(int controlWidth, int margin, int extraMargin);
// 1 when a text of `textWidth` fits.
int Page_TextFits(int textWidth, int controlWidth, int margin, int extraMargin);
// Writes one report line in the given mode.
void ClipTest_Report(DWORD mode, int kind, const WCHAR *label, const WCHAR *text, int textWidth, int controlWidth,
                     int margin, int extraMargin);
// Checks the text of a visible control.  The text of a password edit is
// never reported.
void ClipTest_CheckItem(HWND dialog, int controlId, int kind, int extraMargin, DWORD mode);
// Checks every item text of a visible combo box or list box.
void ClipTest_CheckComboItems(HWND dialog, int controlId, const WCHAR *label, int extraMargin, DWORD mode);
void ClipTest_CheckListItems(HWND dialog, int controlId, const WCHAR *label, int extraMargin, DWORD mode);

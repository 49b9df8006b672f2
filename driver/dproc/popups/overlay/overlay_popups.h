// The overlay dialogs of the Stamp/Composition page and the device Settings
// page: Overlay Information (templates 195, 119 and 212), Overlay Delete
// (223) and Overlay Shared Folder (221).
#pragma once
#include <cstddef>
#include <string>

#include <windows.h>

#include "lookup_misses/code_place.h"

constexpr int kOverlayInfoDialogId = 119;
constexpr int kOverlayDeviceDialogId = 195;
constexpr int kOverlayInfo2pDialogId = 212;
constexpr int kOverlayDeleteDialogId = 223;
constexpr int kOverlaySharedFolderDialogId = 221;

INT_PTR CALLBACK OverlayInfoDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OverlayDeleteDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OverlaySharedFolderDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Overlay form file management (template 127, or 194 without the list of
// the device's forms): ends with IDOK when the sheet's device form list holds
// the edited registrations (the caller saves it), else IDCANCEL.
INT_PTR CALLBACK FormManagementDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Import's file choice: fills `chosen` (`capacity` characters) with the form
// file the user picked, starting from `startPath` (may be null), and answers
// 1; 0 when the user cancelled.  The form-file naming service of the
// settings takes this place once it is in the driver; until then the hook
// asks with the system's open-file dialog.
using OverlayFileChooser = int (*)(HWND owner, const WCHAR *startPath, WCHAR *chosen, size_t capacity);
void OverlayInfo_SetFileChooser(OverlayFileChooser chooser);  // null: the built-in one

// Fills the overlay dialogs' launcher slots.
void OverlayPopups_Install();

// The text of the first record of a control-text table that lists control
// `id` (at most 64 characters); empty for id 0, no table or no such record.
// A record the model left empty is a lookup miss of the caller's place.
struct ControlTextRecord;
std::u16string CtlText_FindById(const ControlTextRecord *table, int id, const CodePlace &where = CodePlace::current());

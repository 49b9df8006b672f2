// Moving favourites as files: the checks an imported favourite file must
// pass before it becomes one of the user's own favourites, and the filter
// text of the file dialogs.
#pragma once
#include <windows.h>

#include "transfer/document/settings_header.h"

// Ids of the favourite file dialog's child template.
constexpr int kIdEasyFileList = 1907;  // the Edit Easy Set list a name is tested against

// What an imported file is compared with.
struct EasySetImportTarget {
  const WCHAR* driverName;     // the printer's driver name
  bool monoDriver;             // the driver is the monochrome one ("... Mono")
  const WCHAR* language;       // the user-interface language code
  const WCHAR* environment;    // the print environment name
  const WCHAR* driverVersion;  // the driver version text
};

// The target of the printer: its driver, mono or not, and this system's
// language, environment and driver version.
EasySetImportTarget EasySetFile_TargetOf(HANDLE printer);

// Checks a favourite file's header for import under `name` (the name the
// user gave it): 0 takes the file, 1 refuses it.  Each refusal shows its
// message, captioned `caption`, owned by `owner`: an empty name (30), a name
// of one of the user's own favourites in list 1907 of `listWindow` (31), a
// header that could not be read (null), a format other than 1 or another
// language (89), another model (256), another system (87); another driver
// version asks (88) and No refuses.
int EasySetFile_CheckHeader(HWND owner, const WCHAR* caption, const SettingsHeader* header, const WCHAR* name,
                            HWND listWindow, const EasySetImportTarget& target);
// The same for the file at `path` and the printer.
int EasySetFile_CheckImport(HWND owner, const WCHAR* caption, const WCHAR* path, const WCHAR* name, HWND listWindow,
                            HANDLE printer);

// Replaces each "|" of the first min(length, limit) characters by a NUL and
// answers that count (the text must lie in a zero-filled buffer).
int FileFilter_SplitBars(WCHAR* text, int limit);

struct EasySetRecord;
// Writes the favourite's settings document to `path`; FALSE (last error set)
// when its text cannot be parsed or the file cannot be written.
BOOL EasySetFile_Export(const EasySetRecord* record, const WCHAR* path);

// What the favourite file dialog is handed (its custom data) and fills.
struct EasySetFileParam {
  int mode;                   // 1: import (open dialog), 0: export (save dialog)
  const WCHAR* vendorKey;     // carried for the caller
  const WCHAR* printerName;   // carried for the caller
  HWND owner;                 // owns the file dialog
  WCHAR filePath[260];        // the dialog's file buffer
  WCHAR name[32];             // export: shown; import: the name typed
  WCHAR comment[256];         // likewise
  HANDLE printer;             // the sheet's printer
  HWND listWindow;            // Edit Easy Set, whose list 1907 a name is tested against (may be null)
};

// Runs the open (import) or save (export) dialog with the favourite's name
// and comment below it; non-zero when the user chose a file (its path in
// filePath), 0 when cancelled or failed.
int EasySetFile_RunDialog(EasySetFileParam* param);
// The hook of the dialog's child part (template 169).
INT_PTR CALLBACK EasySetFileHook_Proc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

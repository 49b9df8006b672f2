// Help beside the module, and the file and folder routines around the shared
// overlay form folder: whether it can be listed and written, joining paths,
// expanding short names and testing that a file exists.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "records/devoption.h"

// The help file beside this module into `buffer` (`length` characters): 0
// for the WinHelp file "VORDEX__.HLP" (only before Windows Vista, and only
// when it exists), 1 for the compiled HTML help file "VORDEX__.CHM".
int Help_GetFileName(WCHAR *buffer, DWORD length);
// Shows help for a window: with the HTML help file only HELP_CONTEXT (as
// HH_HELP_CONTEXT, through hhctrl.ocx's ordinal 15); with the WinHelp file
// every command, unless the cursor is on the window's caption.
LRESULT Help_Show(HWND window, UINT command, ULONG_PTR data);
// WM_HELP (help on the clicked control) and WM_CONTEXTMENU (the "What's
// This?" menu of the window in wParam) of a dialog with its (control, help id)
// table; answers 0 as both messages want.
INT_PTR Help_ShowForMessage(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table);
// Forgets the HTML help binding (the module is released).
void Help_Release();

int Cmn_FileExists(const WCHAR *path);
// folder + "\" + name (no second "\" after a folder that ends in one) into
// `out` of 260 characters; the output is empty when the path doesn't fit.
void Cmn_BuildPath(WCHAR *out, const WCHAR *folder, const WCHAR *name);
int Cmn_IsFolderListable(const WCHAR *folder);
// Creates a hidden probe file of a name of its own in the folder, exclusively
// (an existing file is never opened), and lets it go again.
int Cmn_CanCreateProbeFile(const WCHAR *folder);
// Shared-folder access codes.
constexpr int32_t kFolderNotUsable = 0;
constexpr int32_t kFolderListable = 1;
constexpr int32_t kFolderWritable = 17;
void Cmn_CheckSharedFolder(DevOption *devOption);
int Ctx_UsesSharedFolder(const DevOption *devOption);
int Cmn_IsFolderReadable(const DevOption *devOption);
int Cmn_IsFolderWritable(const DevOption *devOption);

// The input path with its short (8.3) names expanded, into `output` of
// `outputBytes` bytes; answers the output's length in characters, 0 (with an
// empty output) when the expanded path does not fit.
int Cmn_ExpandShortPath(const WCHAR *input, WCHAR *output, size_t outputBytes);
// Puts `prefix` in front of `text` (which holds `capacity` characters);
// answers the new length, or -1 leaving the text unchanged when it would not
// fit.
int Cmn_PrependString(WCHAR *text, size_t capacity, const WCHAR *prefix);

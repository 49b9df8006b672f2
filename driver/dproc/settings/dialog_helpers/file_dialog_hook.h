// What the hooks of the explorer-style file dialogs share.
#pragma once
#include <windows.h>

// WM_SHOWWINDOW of a hook whose DWLP_USER holds its OPENFILENAMEW: a file
// dialog without an owner that is being shown leaves the topmost band it was
// put in and comes to the foreground.  Answers 0.
INT_PTR FileDlgHook_OnShowWindow(HWND hook, WPARAM show, LPARAM);

struct tagOFNW;
// The file the user has selected in the hook's file dialog: the dialog's
// path when it names a file, else that path with "." and the default
// extension when that names one.  `buffer` (of `length` characters) is
// zeroed first; false when no existing file is selected.
bool FileDlgHook_GetSelectedPath(HWND hook, const tagOFNW* ofn, WCHAR* buffer, size_t length);
// The window rectangle of `of` in the client coordinates of `in`.
RECT FileDlgHook_RectIn(HWND of, HWND in);

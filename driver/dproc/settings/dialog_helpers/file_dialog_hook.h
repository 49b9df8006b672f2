// What the hooks of the explorer-style file dialogs share.
#pragma once
#include <windows.h>

// WM_SHOWWINDOW of a hook whose DWLP_USER holds its OPENFILENAMEW: a file
// dialog without an owner that is being shown leaves the topmost band it was
// put in and comes to the foreground.  Answers 0.
INT_PTR FileDlgHook_OnShowWindow(HWND hook, WPARAM show, LPARAM);

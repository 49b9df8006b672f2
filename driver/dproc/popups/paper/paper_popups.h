// The paper dialogs opened from the Basics page: the user-defined paper
// size (template 151).
#pragma once
#include <windows.h>

constexpr int kUserDefinedPaperDialogId = 151;

INT_PTR CALLBACK UserDefinedPaperDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Fills the paper dialogs' launcher slots.
void PaperPopups_Install();

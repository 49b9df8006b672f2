// The EasySet popups: Save Easy Set (templates 167 and 220), opened by the
// Save button of a page's EasySet area, and Easy Set Option Setting (170),
// which edits the restore items of one favourite.
#pragma once
#include <windows.h>

#include "records/oemdev.h"
#include "sheet/sheet.h"

INT_PTR CALLBACK SaveEasySetDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EasySetOptionDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Edit Easy Set (template 168), opened with the page's PageContext: 1 after
// OK (the sheet's list and the stores rewritten), 2 otherwise.
INT_PTR CALLBACK EditEasySetDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The live input checks of the name (1901, 30 characters unless the model
// says otherwise) and comment (1906, 255) fields while typing.
int EasySetDlg_CheckNameInput(HWND dialog, LPARAM parameter);
int EasySetDlg_CheckCommentInput(HWND dialog, LPARAM parameter);

// The creation parameter of the Option dialog: the page (to find the
// printer) and the restore items it edits in place on OK.
struct EasySetOptParam {
  const PageContext* page;
  RestoreItems* restore;
};

// Puts both dialogs into their launcher slots.
void EasySetPopups_Install();
// The hint panel lines of Edit Easy Set for its selected favourite and name
// field (the panel's rule for that dialog); 1 when it wrote a line.
int EditEasySet_BuildHint(HWND dialog, const PageContext* page, WCHAR* buffer, size_t capacity);

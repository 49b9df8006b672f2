// What every document page asks of My Tab: registration of its groups'
// rectangles, the context menu that adds, moves and removes a group, change
// notification that works on the page and inside My Tab, the modified flag
// of the Default button; and the arrangement's loading and saving.
#pragma once
#include <cstdint>

#include "sheet/sheet.h"
#include "windows.h"

struct MyTabBlock;

// At WM_INITDIALOG and WM_DESTROY of a page: the rectangles of the page's
// offered groups, kept while the sheet shows My Tab.
void MyTab_RegisterPageControls(HWND page, const PageContext* context, int pageKey);
void MyTab_UnregisterPageControls(HWND page, const PageContext* context, int pageKey);
// WM_CONTEXTMENU of a page (point as packed screen x/y): 1 when the My Tab
// menu took the click, 0 when the page shows its own help.
int MyTab_OnContextMenu(HWND page, int pageKey, HWND control, LPARAM point);
// A page's whole WM_CONTEXTMENU: the My Tab menu for the control under the
// click (hint icons included) when My Tab takes it, else that control's help
// from the page's help table.
void MyTab_OnPageContextMenu(HWND page, int pageKey, WPARAM wParam, LPARAM lParam, const DWORD* helpTable);
// The menu proper, for a control of a group (point -1: from the keyboard).
int MyTab_ShowContextMenu(HWND window, HWND control, LPARAM point);

// Reports a changed setting to the property sheet (through the My Tab page
// while My Tab is active); the message's result.
LRESULT Page_NotifyChanged(HWND window, const PageContext* context);
// The block's modified field; 1 when the sheet has a block.
int MyTab_SetModified(HWND window, const PageContext* context, int value);

// The access bytes (open mode, edit mode, access class) for the sheet's
// printer, at most `length` of them; computed once per block.
void MyTab_GetAccessMode(const PageContext* context, BYTE* buffer, int length);
// 1 on a printer connection whose administrator shares an editable
// arrangement of a model with My Tab management.
int MyTab_IsSharedEditClient(const PageContext* context);
// Whether the user may change the arrangement.
bool MyTab_CanEdit(const PageContext* context);

// The arrangement of the block: the shared one, else the user's, else the
// model's default; and back to the user's store (and the shared one).
void MyTab_LoadArrangement(const PageContext* context);
void MyTab_SaveArrangement(const PageContext* context);
void MyTab_LoadDefaultArrangement(const PageContext* context, MyTabBlock* block);

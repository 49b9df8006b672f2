// The child dialog of the My Tab page: copies (clones) of the arranged
// groups' controls made from the owning pages' templates, laid out in two
// columns, with every message forwarded to the owning pages' procedures.
#pragma once
#include "sheet/sheet.h"
#include "windows.h"

// The dialog procedure of the child dialog (the export
// Prc_DocMyTabChildProc); lParam of WM_INITDIALOG is the sheet object.
INT_PTR Prc_DocMyTabChildProc_Impl(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

// Creates (`create`), rebuilds (`rebuild`) or destroys (both false) the
// child dialog of the My Tab page; the page's sheet object when none given.
void MyTabPage_UpdateChild(HWND page, const PageContext *context, bool rebuild, bool create);

// Forwards a message to the procedures of the pages present on My Tab;
// answers the last page's answer.
LRESULT MyTab_DispatchToPages(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

// Scrolls the child dialog of the page to `position` (pixels, clamped).
void MyTab_ScrollTo(HWND page, int position);
// The scroll state the page's scroll bar follows: 0 without a child.
int MyTab_ScrollPosition(HWND page);
// The clone of `controlId`: its rectangle in the child dialog's pixels, the
// scroll position taken off; false without such a clone.
bool MyTab_GetCloneRect(HWND window, int controlId, RECT *out);

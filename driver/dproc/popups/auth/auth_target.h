// What the sign-in dialogs opened from the Basics page or at print time
// work on, found from their parameter: a popup block of kind 1 (the private
// part, the device options, a pointer to the printer handle, the job's
// communication object; owner: a zero-filled work area) or the page, with
// the communication object of its sheet.  Also the messages and tooltip
// texts they answer alike.
#pragma once
#include <windows.h>

#include <string>

#include "devcom/auth/user_login.h"
#include "page_framework/page_framework.h"
#include "records/devoption.h"
#include "records/oemdev.h"

struct AuthTarget {
  bool popup = false;
  const PageContext *page = nullptr;
  OEMDEV *dev = nullptr;
  DevOption *devOption = nullptr;
  HANDLE printer = nullptr;
  RlvaComObject *com = nullptr;
  PageWorkArea *work = nullptr;
};

// Resolves `parameter`; a popup's window is marked as one.
AuthTarget AuthTarget_FromParameter(HWND dialog, LPARAM parameter);

// The help and activation messages every sign-in popup answers alike: true
// when `message` was one of them, with the answer in *result.
bool AuthPopup_CommonMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const DWORD *help,
                             INT_PTR *result);

// The start of the User Authentication and Authentication Server Setting
// dialogs' message handling: the device module's hook for `templateId`
// first, then the common messages; true when one of them answered.
bool AuthDialog_PreDispatch(int templateId, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                            const DWORD *help, INT_PTR *result);

// Tooltip text `first`, a heading, without its closing line break, and text
// `second` on a line of its own; either alone when the other is empty.
std::u16string AuthTip_Joined(DWORD first, DWORD second);

// After OK of a sign-in dialog: a changed identity marks the work area (the
// pages and the box list act on the mark), and while it is marked the box
// list of the identity before counts as loaded and empty.
void Auth_NoteIdentityChange(PageWorkArea *work, bool changed);

// The Basics page of the document sheet: orientation, paper sizes, zoom,
// paper tray and type, copies, collation, offset and the paper options.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocPaper1Proc.
INT_PTR Prc_DocPaper1Proc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Enable and show rules of the page's controls.
void Basics_UpdateControlStates(HWND page, const PageContext *context);
// Refills every combo and shows every setting (also after the paper popups).
int Basics_OnSetActive(HWND page, const PageContext *context);
// Reads every control back; 1 when a read refused and the page must stay.
int Basics_OnKillActive(HWND page, const PageContext *context);

// Tells the sheet that a setting changed: by default through My Tab while
// the page's controls are hosted there; a hook may take the report instead.
void Basics_SetNotifyChangedHook(void (*hook)(HWND page));

// Services of the device communication and the middle-server sign-in that
// the output method group calls.  Until they are installed the acquisition
// reads nothing (the popups show what the settings hold) and the
// middle-server sign-in answers 2, as cancelled.
struct BasicsUserServices {
  int (*acquireUserAuthSettings)(HWND page, HANDLE printer, const char *deviceAddress, DevOption *device,
                                 PageWorkArea *work, OEMDEV *oem);
  int (*runMiddleServerAuth)(const PageContext *sheet, HWND page, OEMDEV *oem, DevOption *device, HANDLE printer,
                             const char *deviceAddress);
};
// Null members put the stand-ins back.
void Basics_SetUserServices(const BasicsUserServices &services);

// The OHP interleave question, asked when the copies, the collation or
// the paper type change on a sheet of another host: 1 when the change may
// stand (the interleave is cleared when the user agrees), 0 when refused.
int Basics_CheckOhpInterleave(HWND page, const PageContext *context, int control);
// Clears the interleave without asking where uncollated copies rule it out.
void Basics_ClearOhpInterleave(HWND page, const PageContext *context);
// The same state update as Basics_UpdateControlStates, for My Tab.
void Basics_UpdateControlStatesForMyTab(HWND page, const PageContext *context);


// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Basics_HelpPairs();

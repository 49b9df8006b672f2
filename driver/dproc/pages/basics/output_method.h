// What the Basics page's output method group asks of the device
// communication and the sign-in.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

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

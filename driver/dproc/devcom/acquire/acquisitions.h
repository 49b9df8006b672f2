// The acquisitions the pages and dialogs start: the device's tint-block
// patterns, header/footer setting, overlay list and colour profiles, each
// asked under the wait window, written where the page reads it and failures
// told with message boxes.  Plain forms tell only a refused login (441) and
// a refused driver password (447); Ex forms tell every failure (154 unless
// one of those two).  All answer 1 on success, 0 on failure.
#pragma once
#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

struct PageWorkArea;

int DevCom_AcquireTintBlockList(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                PageWorkArea* work, void* answer);
int DevCom_AcquireTintBlockListEx(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                  PageWorkArea* work, void* answer);
int DevCom_AcquireHeaderFooter(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                               PageWorkArea* work);
int DevCom_AcquireHeaderFooterEx(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                 PageWorkArea* work);
int DevCom_AcquireOverlayList(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                              PageWorkArea* work);
int DevCom_AcquireOverlayListEx(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                PageWorkArea* work);
// The colour-profile list (5,364 bytes) into `answer`.
int DevCom_AcquireIccProfilesFromDevice(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                        PageWorkArea* work, void* answer);
// Both work-area answers as the private part asks for them; shows nothing.
int DevCom_AcquireHeaderFooterAndOverlays(HWND owner, HANDLE printer, const WCHAR* printerName, RlvaComObject* com,
                                          DevOption* opt, OEMDEV* dev, PageWorkArea* work);

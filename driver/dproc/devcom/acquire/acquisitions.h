// The acquisitions the pages and dialogs start: the device's tint-block
// patterns, header/footer setting, overlay list and colour profiles, each
// asked under the wait window, written where the page reads it and failures
// told with message boxes.  Plain forms tell only a refused login (441) and
// a refused driver password (447); Ex forms tell every failure (154 unless
// one of those two).  All answer 1 on success, 0 on failure.
#pragma once
#include <cstddef>
#include <cstdint>

#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/by_feature/middle_server_auth.h"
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
// A pattern of the device's tint-block list (the 388-byte answer): its
// position among the device's tint-block patterns (from 1) and its name.
struct TintBlockPattern {
  uint32_t number;
  char16_t name[32];
};
// The entries of a tint-block answer whose flag is set, in order: at most 8
// are read whatever the count says, at most `capacity` written; names are
// converted from UTF-8 (31 units at most; a name that needs more is cut).
size_t DevCom_ReadTintBlockList(const void* answer, TintBlockPattern* out, size_t capacity);
// The colour-profile list (5,364 bytes) into `answer`.
int DevCom_AcquireIccProfilesFromDevice(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                        PageWorkArea* work, void* answer);
// Both work-area answers as the private part asks for them; shows nothing.
int DevCom_AcquireHeaderFooterAndOverlays(HWND owner, HANDLE printer, const WCHAR* printerName, RlvaComObject* com,
                                          DevOption* opt, OEMDEV* dev, PageWorkArea* work);

// The simple-login value a login carries: on a simple-login model at
// interface version 6.3 `value` filled and its address answered, else null
// (none goes).
uint32_t* DevCom_SimpleLoginArg(double version, const DevOption* opt, uint32_t& value);

// Logs in to the device with the identity the dialog put into `dev` (forced:
// its name and password always go; `interim` 1 logs in to the middle server
// with the temporary interim form) and out again.  Answers kVerifyOk only when
// the device accepted the login; the device's own result code when it refused
// (kVerifyNoSession when it gave none or no session opened); and
// kVerifyNotChecked when nothing could be asked.  `detail` (terminated within
// `detailSize`) receives the device's error detail whenever a login was tried.
// `answers`, when given, are the middle server's answers just entered, checked
// in place of the stored working copy (and never stored here).
int DevCom_VerifyUserLogin(HWND owner, HANDLE printer, RlvaComObject* com, const DevOption* opt, const OEMDEV* dev,
                           char* detail, DWORD detailSize, int interim, int engine,
                           const MiddleServerAuthRecord* answers = nullptr);

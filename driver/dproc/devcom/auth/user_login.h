// The sign-in dialogs' side of the device: the answers of the test login
// of a typed identity (the login itself is DevCom_VerifyUserLogin, among the
// acquisitions), the single-sign-on ticket (single_sign_on.h) and the parts
// of the communication object those dialogs read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "devcom/auth/single_sign_on.h"
#include "devcom/rlva_client.h"
#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/by_feature/middle_server_auth.h"
#include "records/oemdev.h"
#include "windows.h"

constexpr int kRlvaServerSlots = 20;

// The answers of the test login besides the device's own result codes.
enum : int {
  kVerifyOk = 0,          // the device accepted the login: the only way to 0
  kVerifyNoSession = 1,   // no session could be opened, or the login failed without a device code
  kVerifyNotChecked = -1, // nothing was asked: no device module, no address, or the sign-on host not stored
};

using VerifyUserLoginHook = int (*)(HWND window, HANDLE printer, RlvaComObject *com, const DevOption *devOption,
                                    const OEMDEV *dev, char *detail, DWORD detailSize, int flags, int engine,
                                    const MiddleServerAuthRecord *answers);
// A scripted device answer in place of the test login, for the dialogs'
// tests (null restores the device conversation).
void DevCom_SetVerifyUserLoginHook(VerifyUserLoginHook hook);
VerifyUserLoginHook DevCom_GetVerifyUserLoginHook();

// True when the object holds the device's configuration.
bool RlvaCom_HasConfiguration(const RlvaComObject *com);
// The device's registered servers: at most `capacity` of them, counted by the
// first record's count but never past the object's slots, each name
// terminated within its 32 bytes.  Records whose number lies outside 1..21
// are left out.  Returns how many were written.
struct RlvaServerName {
  uint16_t number;
  char name[33];
};
int RlvaCom_ServerNames(const RlvaComObject *com, RlvaServerName *out, int capacity);

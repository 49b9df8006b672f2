// The device conversations of the sign-in dialogs: the test login of a
// typed identity, the single-sign-on ticket and the parts of the
// device-dependent module's communication object those dialogs read.
//
// The conversations themselves belong to the device-dependent module.  Until
// it hands them over, each goes through a named hook whose built-in answer is
// that of a printer without the service: no login can be tried and no ticket
// is had.
#pragma once
#include <cstddef>
#include <cstdint>

#include "devcom/rlva_client.h"
#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

constexpr int kRlvaServerSlots = 20;

// The answers of the test login.
enum : int {
  kVerifyOk = 0,
  kVerifyNoSession = 1,  // no session could be opened: also a device that cannot be reached
};

using VerifyUserLoginHook = int (*)(HWND window, HANDLE printer, RlvaComObject *com, const DevOption *devOption,
                                    const OEMDEV *dev, char *detail, DWORD detailSize, int flags, int engine);
using KerberosTicketHook = int (*)(void *state, const char *service, const char *host);

// Logs in to the device with the identity in `dev` and out again; answers
// the device's result code (0 success) with the error-detail name in
// `detail` (always terminated).  A printer whose device cannot be reached
// (no device module, no address, no session) answers kVerifyNoSession and
// never success.
int DevCom_VerifyUserLogin(HWND window, HANDLE printer, RlvaComObject *com, const DevOption *devOption,
                           const OEMDEV *dev, char *detail, DWORD detailSize, int flags, int engine);
// Non-zero when a single-sign-on ticket for service@host was obtained.
int Sso_GetKerberosTicket(void *state, const char *service, const char *host);
// Puts a device's conversation in place of the built-in answers (null
// restores them).
void DevCom_SetVerifyUserLoginHook(VerifyUserLoginHook hook);
void Sso_SetKerberosTicketHook(KerberosTicketHook hook);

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

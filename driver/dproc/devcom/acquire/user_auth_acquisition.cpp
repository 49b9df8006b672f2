// The user-authentication acquisition.
#include "devcom/acquire/user_auth_acquisition.h"

#include <cstring>
#include <memory>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/device_values.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/bidi/wait_dialog.h"
#include "devcom/caches/control_info.h"
#include "devcom/devcom_context.h"
#include "devcom/link/device_link.h"
#include "middle_server/middle_server.h"
#include "records/sheet_state.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

// A failed read counts as 0, so callers can't tell it from a flag that isn't set.
int32_t ResetFlag(HANDLE printer) {
  int32_t reset = 0;
  return CtrlInfo_ReadResetFlag(printer, &reset) ? reset : 0;
}

// Owns what one conversation acquires, so that each early return in Standard and GroupCached
// releases it. The session is closed before the wait window stops, and the two strings go last;
// they stay null in Standard, which has no cache names to fetch.
struct Conversation {
  WaitDialog wait;
  RlvaSession* s = nullptr;
  WCHAR* driverName = nullptr;
  WCHAR* printerName = nullptr;
  explicit Conversation(HANDLE printer) { WaitDlg_Construct(&wait, printer, kWaitMessage, kWaitAnimation); }
  ~Conversation() {
    RLVA_CloseSession(s);
    WaitDlg_Stop(&wait);
    if (driverName) LocalFree(driverName);
    if (printerName) LocalFree(printerName);
  }
};

// The address without the USB check into the work area; the interface
// version; the wait window when the device has one.
bool Locate(HWND owner, HANDLE printer, const DevOption* opt, PageWorkArea* work, Conversation& c,
            char (&address)[64], double& version) {
  WCHAR name[261] = {};
  // Cleared before the lookup, so a failure leaves an empty address instead of that of an earlier
  // device.
  if (work) std::memset(work->szDeviceAddress, 0, sizeof work->szDeviceAddress);
  if (!Cmn_GetPrinterName(printer, name, 261)) return false;
  int usb = 0;
  if (DevCom_GetDeviceAddress(0, Get_DDProcModule(), name, opt, &usb, address, sizeof address) != kAddrOk)
    return false;
  if (work) std::memcpy(work->szDeviceAddress, address, sizeof address);
  version = Bidi_RelvaneVersion(opt);
  if (version != 0) WaitDlg_Start(&c.wait, owner);
  return true;
}

// The path without the device-info cache: one live session supplies the capability, which the
// middle-server refresh uses before the user state is aligned. Each failure up to the opened
// session just returns, leaving the device options as they were.
void Standard(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, PageWorkArea* work, OEMDEV* dev) {
  Conversation c(printer);
  char address[64] = {};
  double version = 0;
  if (!Locate(owner, printer, opt, work, c, address, version)) return;
  if (const uint32_t simple = Bidi_SimpleLoginBits()) {
    char community[65] = {};
    Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
    WCHAR name[261] = {};
    Cmn_GetPrinterName(printer, name, 261);
    const int code = Bidi_QueryDevice(simple, address, name, opt, community);
    // Only a refusal ends the call; any other result of this query still goes on to the session.
    if (code == kQueryRefused) return;
  }
  // Has to be read before the refresh, because DevCom_AlignUserState looks for a change from 0 to
  // 1 across the conversation.
  const int32_t resetBefore = work ? ResetFlag(printer) : 0;
  // The flag stays 3 until 1 is written after the refresh; a return in between leaves 3 stored.
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 3);
  if (com) com->configCached = 0, com->capabilityCached = 0;
  c.s = RLVA_OpenSession(version, com, address, opt);
  if (!c.s || !Bidi_StoreSsoHost(printer, opt, c.s)) return;
  const int engine = work ? work->nAuthUseEngine : 0;
  // The refresh runs whatever nAutoAcquisition says; the device options are overwritten only if it
  // succeeds and that setting is on.
  if (RLVA_RefreshMiddleServer(c.s, com, printer, 1, engine) && opt->nAutoAcquisition)
    DevCom_ApplyAuthCapabilityToOptions(&c.s->capability, c.s->ssoService, opt, nullptr);
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 1);
  if (work)
    DevCom_AlignUserState(printer, work, dev, DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engine),
                          resetBefore);
}

// The path with the device-info cache: one query fills the group status and the cached answers,
// and both the session and the refresh are then fed from those answers.
void GroupCached(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, PageWorkArea* work, OEMDEV* dev) {
  BidiGroupStatus groups;
  if (!groups.Make()) return;
  Conversation c(printer);
  char address[64] = {};
  double version = 0;
  if (!Locate(owner, printer, opt, work, c, address, version)) return;
  DevCom_WarmUpClient();
  auto answers = std::make_unique<BidiCachedAnswers>();
  WCHAR name[261] = {};
  Cmn_GetPrinterName(printer, name, 261);
  // The simple-login bits travel in this same query, so no separate probe is made as in Standard.
  // Here anything but kQueryOk ends the call, not just a refusal.
  if (DevCom_QueryDeviceOptionsCached(0x1C03 | Bidi_SimpleLoginBits(), address, printer, name, opt,
                                      groups.status.get(), 1, answers.get()) != kQueryOk)
    return;
  const int cacheMode = DevCom_PrepareDeviceInfoCache(opt, &c.driverName, &c.printerName, printer);
  const int32_t resetBefore = work ? ResetFlag(printer) : 0;
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 3);
  if (com) com->configCached = 0;
  c.s = DevCom_OpenConfiguredSession(cacheMode, c.printerName, c.driverName, version, com, address, printer, opt, 1,
                                     groups.status.get(), answers->config, answers->auth);
  if (!c.s) return;
  int kind;
  // With automatic acquisition the device's own capability decides the server kind and updates the
  // options at once; otherwise the kind comes from the options already set. Kinds 0 and 1 stop
  // before the refresh, so the options may have changed although the user state is not aligned.
  if (opt->nAutoAcquisition) {
    kind = RLVA_GetAuthServerKind(&c.s->capability);
    DevCom_ApplyAuthCapabilityToOptions(&c.s->capability, c.s->ssoService, opt, nullptr);
  } else {
    kind = Bidi_GetUserAuthMode(opt);
  }
  if (kind == 0 || kind == 1) return;
  if (com) com->capabilityCached = 0;
  const int engine = work ? work->nAuthUseEngine : 0;
  RLVA_RefreshMiddleServerCached(c.s, com, printer, 1, answers->auth, engine);
  // Applied a second time so that the options follow the capability as the refresh left it.
  if (opt->nAutoAcquisition) DevCom_ApplyAuthCapabilityToOptions(&c.s->capability, c.s->ssoService, opt, nullptr);
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 1);
  if (work)
    DevCom_AlignUserState(printer, work, dev, DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engine),
                          resetBefore);
}

}  // namespace

// Works in two independent steps: the first compares the update count with the work area's copy,
// the second with the last count stored for the printer. Either can act without the other, and a
// reset flag that went from 0 to 1 triggers both. Failed reads count as 0.
void DevCom_AlignUserState(HANDLE printer, PageWorkArea* work, OEMDEV* dev, int external, int32_t resetBefore) {
  if (!work) return;
  const WCHAR* vendor = DevCom_Vendor();
  BYTE stored = 0;
  if (!UserStore_ReadAuthType(printer, vendor, &stored)) stored = 0;
  DWORD count = 0;
  if (!MidSrv_ReadUpdateCount(printer, vendor, &count)) count = 0;
  const int32_t resetAfter = ResetFlag(printer);
  const bool turned = resetBefore == 0 && resetAfter == 1;
  auto publicUser = [&] {
    if (dev) dev->nUserType = 0;
    UserStore_WriteUserType(printer, vendor, 0);
  };
  // A new count only reloads the interim data; the stored authentication type is then not compared
  // in this call.
  if (work->dwInterimUpdateCount != count || turned) {
    work->dwInterimUpdateCount = count;
    MidSrv_ReadInterimUI(printer, vendor, work->abInterimUI);
  } else {
    // Type 6 counts as interim only while the authentication engine is unused. With external 1 and
    // stored type 0 the two disagree, so type 4 and user type 0 are written; with external 1 and
    // stored type 4 nothing changes.
    const bool interim = stored == 4 || (stored == 6 && work->nAuthUseEngine == 0);
    if (external ? !interim : interim) {
      if (dev) dev->nUserType = 0;
      if (external) UserStore_WriteAuthType(printer, vendor, 4);
      UserStore_WriteUserType(printer, vendor, 0);
    }
  }
  DWORD last = 0;
  if (!MidSrv_ReadLastUpdateCount(printer, vendor, &last)) last = 0;
  // With count 7 and last 6, 7 is stored so that the next call finds them equal; the user type
  // falls back to 0 only under external authentication.
  if (last != count || turned) {
    MidSrv_WriteLastUpdateCount(printer, vendor, count);
    if (external) publicUser();
  }
}

void DevCom_AcquireUserAuthSettings(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt,
                                    PageWorkArea* work, OEMDEV* dev) {
  if (!Get_DDProcModule() || !opt) return;
  if (!DevCom_IsDeviceInfoCacheEnabled(opt, printer)) {
    Standard(owner, printer, com, opt, work, dev);
    return;
  }
  // Without this export in the module nothing is acquired; there is no fallback to Standard.
  if (GetProcAddress(Get_DDProcModule(), "DDProc_BdcGroupTableCnt")) GroupCached(owner, printer, com, opt, work, dev);
}

// The print-start conversations.
#include "devcom/bidi/print_start.h"

#include <cstring>
#include <memory>
#include <new>

#include "cipher/cipher.h"
#include "context/instances.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/device_values.h"
#include "devcom/auth/user_login.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/bidi/wake_on_call.h"
#include "devcom/devcom_context.h"
#include "devcom/link/device_link.h"
#include "devcom/session/rlva_login.h"
#include "middle_server/middle_server.h"

namespace {

bool Switch(int32_t CmnDevCap::*field) {
  const CmnDevCap* cap = DevCom_Cap();
  return cap && cap->*field;
}

bool AuthOrTrackActive(const DevOption* opt, int engine) {
  return DevCom_IsUserAuthActive(DevCom_Cap(), opt, DevCom_Table(), engine) ||
         DevCom_IsAccountTrackActive(DevCom_Cap(), opt, DevCom_Table());
}

void CopyText(char* out, int size, const char* text) {
  if (!out || size <= 0) return;
  std::memset(out, 0, static_cast<size_t>(size));
  if (text) std::memcpy(out, text, strnlen(text, static_cast<size_t>(size) - 1));
}

// The held session: kept by the communication object for this document.
RlvaSession* Held(RlvaComObject* com, const DevOption* opt) {
  if (!com || !com->liveSession || !opt) return nullptr;
  if (opt->PopupAuthenticDlg == 1 || Bidi_GetUserAuthMode(opt) == 1) return nullptr;
  return static_cast<RlvaSession*>(com->sessionSlot);
}

void ResetSlot(RlvaComObject* com) {
  if (!com) return;
  com->sessionSlot = &com->sessionArea;
  com->liveSession = 0;
}

void CloseHeld(RlvaComObject* com) {
  if (!com || !com->liveSession) return;
  RLVA_CloseSession(static_cast<RlvaSession*>(com->sessionSlot));
  ResetSlot(com);
}

// The middle server's settings refreshed between the update-flag writes.
int RefreshMiddleServer(RlvaSession* s, RlvaComObject* com, HANDLE printer, const DevOption* opt, int legacy,
                        int engine) {
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), opt->PopupAuthenticDlg == 1 ? 3 : 2);
  const int ok = RLVA_RefreshMiddleServer(s, com, printer, legacy, engine);
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 1);
  return ok;
}

// The session a later call works in: the held one, or a new one (with the
// sign-on host stored).  `opened` tells which; null without a session.
RlvaSession* SessionFor(RlvaComObject* com, const char* address, DevOption* opt, HANDLE printer, bool& opened,
                        bool& hostFailed) {
  opened = hostFailed = false;
  if (RlvaSession* held = Held(com, opt)) {
    held->devOption = opt;
    return held;
  }
  RlvaSession* s = RLVA_OpenSession(Bidi_RelvaneVersion(opt), com, address, opt);
  if (!s) return nullptr;
  opened = true;
  if (!Bidi_StoreSsoHost(printer, opt, s)) hostFailed = true;
  return s;
}

}  // namespace

bool Bidi_KeyNeeded(const OEMDEV* dev, const DevOption* opt, int engine) {
  if (dev && dev->nOutputMethod == 3) return true;
  if (opt && AuthOrTrackActive(opt, engine)) return true;
  const CmnDevCap* cap = DevCom_Cap();
  const bool protectKind = cap && (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3);
  return protectKind && dev && dev->bCopyProtect == 1 && dev->nCSE_CopyProtectOp == 2;
}

int Bidi_PrintStart_GetAuthCapability_Impl(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt,
                                           char* address, int addressSize, OEMDEV* dev) {
  CopyText(address, addressSize, nullptr);
  if (!opt) return 0;
  const int mode = Bidi_GetUserAuthMode(opt);
  const int engine = Bidi_AuthUseEngine(printer);
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);

  // Without automatic acquisition the caller's options stay as they are.
  DevOption* work = opt;
  std::unique_ptr<DevOption> copy;
  bool query = false, refresh = false, jobSession = false;
  if (opt->nAutoAcquisition) {
    query = refresh = true;
  } else {
    copy.reset(new (std::nothrow) DevOption(*opt));
    if (!copy) return 1;
    work = copy.get();
    if (opt->VerifyAuthentic)
      refresh = AuthOrTrackActive(opt, engine);
    else if (!opt->PopupAuthenticDlg && (mode == 2 || mode == 3 || mode == 5 || mode == 6))
      jobSession = true;
  }

  char found[64] = {};
  int isUsb = 0;
  if (DevCom_GetDeviceAddress(0, Get_DDProcModule(), name, work, &isUsb, found, sizeof found) != kAddrOk) return 0;
  CopyText(address, addressSize, found);
  Bidi_WakeOnCall_Impl(printer, name, work);
  DevCom_CheckNetWakeupForOutput(printer, found, dev ? dev->nOutputMethod : 0);

  RlvaSession* s = nullptr;
  int result = 1;
  if (query) {
    DevCom_WarmUpClient();
    if (Bidi_QueryDevice(0x4027 | Bidi_SimpleLoginBits(), found, name, work, community) != kQueryOk) return 0;
  }
  if (refresh || jobSession) {
    s = RLVA_OpenSession(Bidi_RelvaneVersion(work), com, found, work);
    if (!s) return 0;
    // A sign-on host that cannot be kept leaves nothing to sign on with.
    if (!Bidi_StoreSsoHost(printer, work, s)) {
      RLVA_CloseSession(s);
      return 0;
    }
    if (refresh) {
      result = RefreshMiddleServer(s, com, printer, opt, 1, engine);
      if (result) DevCom_ApplyAuthCapabilityToOptions(&s->capability, s->ssoService, work, nullptr);
    }
  }
  if (s) {
    if (opt->PopupAuthenticDlg == 1 || mode == 1 || !com) {
      RLVA_CloseSession(s);
      ResetSlot(com);
    } else {
      CloseHeld(com);  // a session left by an earlier call of this document
      s->devOption = opt;
      com->sessionSlot = s;
      com->liveSession = 1;
    }
  }
  return result;
}

int Bidi_PrintStart_IsCommunicate_Impl(HANDLE printer, DevOption* opt, RlvaComObject* com, const char* address,
                                       int* kind) {
  if (!opt || !address) return 0;
  const int engine = Bidi_AuthUseEngine(printer);
  RlvaSession* s = RLVA_OpenSession(Bidi_RelvaneVersion(opt), com, address, opt);
  if (!s) return 0;
  int result = 0;
  if (Bidi_StoreSsoHost(printer, opt, s) && RefreshMiddleServer(s, com, printer, opt, 1, engine)) {
    if (kind) *kind = RLVA_GetAuthServerKind(&s->capability);
    result = 1;
  }
  RLVA_CloseSession(s);
  return result;
}

int Bidi_PrintStart_VerifyAndEncryptKey_Impl(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev,
                                             DevOption* opt, char* detail, int detailSize, int interimForm,
                                             int cipherType, int keyId, int modelId, int capability) {
  CopyText(detail, detailSize, nullptr);
  if (!capability || !opt || !address) return 1;
  const int engine = Bidi_AuthUseEngine(printer);
  BidiSecret driverLogin;
  Bidi_DriverPasswordText(printer, nullptr, driverLogin);

  bool opened = false, hostFailed = false;
  RlvaSession* s = SessionFor(com, address, opt, printer, opened, hostFailed);
  if (!s) return 1;
  auto finish = [&](int result) {
    if (opened)
      RLVA_CloseSession(s);
    else
      CloseHeld(com);
    return result;
  };
  if (hostFailed) return finish(kVerifyNoSession);
  if (opt->PopupAuthenticDlg == 1 && !RLVA_RefreshMiddleServer(s, com, printer, 0, engine))
    return finish(s->lastCode ? s->lastCode : kVerifyNoSession);

  const int external = interimForm && dev && dev->nMidSrvUserType == 1;
  s->lastCode = 0;
  const int accepted =
      DevCom_LoginByAuthModeForJob(1, s, printer, dev, opt, external, cipherType, keyId, modelId, engine);
  CopyText(detail, detailSize, s->detail);
  // A login that failed before the device answered is no acceptance.
  const int code = accepted ? 0 : (s->lastCode ? s->lastCode : kVerifyNoSession);
  const char* driverPassword = Bidi_DriverPassword(s, driverLogin.text);
  if (driverPassword) RLVA_SessionLogout(s);

  if (Bidi_KeyNeeded(dev, opt, engine) && (accepted || driverPassword) && Switch(&CmnDevCap::bCapEncryptionKey) &&
      opt->nAutoAcquisition) {
    RlvaEncryptionSetting setting{};
    const bool got = driverPassword ? RLVA_QueryEncryptionSettingForDriver(s, driverPassword, &setting) != 0
                                    : RLVA_SessGetEncryptionSetting(s, &setting) != 0;
    if (got) Bidi_StoreKey(printer, setting, opt);
    Cipher_Wipe(&setting, sizeof setting);
  }
  return finish(code);
}

int Bidi_PrintStart_GetEncryptionKey_Impl(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev,
                                          DevOption* opt, int capability) {
  if (capability != 1 || !opt || !address) return 0;
  const int engine = Bidi_AuthUseEngine(printer);
  RlvaSession* s = nullptr;
  bool opened = false;
  int result = 0;
  if (Switch(&CmnDevCap::bCapEncryptionKey) && opt->nAutoAcquisition && Bidi_KeyNeeded(dev, opt, engine)) {
    BidiSecret driverLogin;
    Bidi_DriverPasswordText(printer, nullptr, driverLogin);
    bool hostFailed = false;
    s = SessionFor(com, address, opt, printer, opened, hostFailed);
    bool ok = s && !hostFailed;
    if (ok && opt->PopupAuthenticDlg == 1) ok = RLVA_RefreshMiddleServer(s, com, printer, 0, engine) != 0;
    if (ok) {
      RlvaEncryptionSetting setting{};
      bool got;
      if (const char* pw = Bidi_DriverPassword(s, driverLogin.text)) {
        got = RLVA_QueryEncryptionSettingForDriver(s, pw, &setting) != 0;
      } else {
        const double version = Bidi_RelvaneVersion(opt);
        const int external = DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engine);
        uint32_t simple = 0;
        uint32_t* simpleLogin = nullptr;
        if (Bidi_SimpleLoginBits() && DevCom_IsVersion63(version)) {
          simple = static_cast<uint32_t>(DevCom_GetSimpleLoginFlag(version, opt));
          simpleLogin = &simple;
        }
        got = DevCom_LoginByAuthMode(0, s, printer, dev, opt, external, engine, simpleLogin) &&
              RLVA_SessGetEncryptionSetting(s, &setting);
      }
      if (got) {
        Bidi_StoreKey(printer, setting, opt);
        result = 1;
      }
      Cipher_Wipe(&setting, sizeof setting);
    }
  }
  // The held session ends here in every case, and so does one opened here.
  if (opened) RLVA_CloseSession(s);
  CloseHeld(com);
  return result;
}

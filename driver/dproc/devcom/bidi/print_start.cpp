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
#include "devcom/auth/single_sign_on.h"
#include "devcom/auth/user_login.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/bidi/wake_on_call.h"
#include "devcom/devcom_context.h"
#include "devcom/link/device_link.h"
#include "devcom/session/rlva_login.h"
#include "devcom/caches/devinfo_cache.h"
#include "middle_server/middle_server.h"
#include "context/model_context.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "winreg.h"

namespace {

// False when no capability table is loaded for the model, so an unknown model reads as having the
// feature off. A nonzero field counts as on.
bool Switch(int32_t CmnDevCap::*field) {
  const CmnDevCap* cap = DevCom_Cap();
  return cap && cap->*field;
}

// Either user authentication or account track is enough. The engine choice bears on the user
// authentication test alone.
bool AuthOrTrackActive(const DevOption* opt, int engine) {
  return DevCom_IsUserAuthActive(DevCom_Cap(), opt, DevCom_Table(), engine) ||
         DevCom_IsAccountTrackActive(DevCom_Cap(), opt, DevCom_Table());
}

// The whole buffer is zeroed before the copy, so nothing of a longer earlier text remains, and at
// most size - 1 bytes are copied, so the result is terminated. With size 4, "abcdef" becomes "abc"
// and a zero. A null text just clears the buffer. The text must not lie inside the output buffer.
void CopyText(char* out, int size, const char* text) {
  if (!out || size <= 0) return;
  std::memset(out, 0, static_cast<size_t>(size));
  if (text) std::memcpy(out, text, strnlen(text, static_cast<size_t>(size) - 1));
}

// The held session: kept by the communication object for this document.
RlvaSession* Held(RlvaComObject* com, const DevOption* opt) {
  // The conditions mirror the end of Bidi_AuthCapability, which keeps a session only without the
  // pop-up dialog and outside mode 1. Null here makes the caller open a session of its own.
  if (!com || !com->liveSession || !opt) return nullptr;
  if (opt->PopupAuthenticDlg == 1 || Bidi_GetUserAuthMode(opt) == 1) return nullptr;
  return static_cast<RlvaSession*>(com->sessionSlot);
}

// Points the slot back at the object's own area, so it does not keep the address of a closed
// session. It closes nothing itself; a live session has to be closed before this runs.
void ResetSlot(RlvaComObject* com) {
  if (!com) return;
  com->sessionSlot = &com->sessionArea;
  com->liveSession = 0;
}

void CloseHeld(RlvaComObject* com) {
  // The live flag alone decides, not Held(), so a kept session is closed even if the options have
  // changed since. ResetSlot clears the flag, which makes a second call do nothing.
  if (!com || !com->liveSession) return;
  RLVA_CloseSession(static_cast<RlvaSession*>(com->sessionSlot));
  ResetSlot(com);
}

// The middle server's settings refreshed between the update-flag writes.
int RefreshMiddleServer(RlvaSession* s, RlvaComObject* com, HANDLE printer, const DevOption* opt, int legacy,
                        int engine) {
  // The flag holds 3 with the pop-up dialog and 2 otherwise while the refresh runs. It goes back
  // to 1 whether or not the refresh worked, so the result is saved first and returned last.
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
    // The session holds a pointer to options. It may have been kept under another call's options
    // object, so it is pointed at this caller's before use.
    held->devOption = opt;
    return held;
  }
  RlvaSession* s = RLVA_OpenSession(Bidi_RelvaneVersion(opt), com, address, opt);
  if (!s) return nullptr;
  opened = true;
  // A host that cannot be stored still gives back the open session, with both flags set. The
  // caller has to check hostFailed and close the session.
  if (!Bidi_StoreSsoHost(printer, opt, s)) hostFailed = true;
  return s;
}


// The group-cached calls' view of the device: every group counted current,
// and the cached capability, configuration and encryption setting.
struct CachedView {
  // The answers start zeroed, and a block that is not found in the cache leaves its part zero.
  // Bidi_AuthCapability and Bidi_IsCommunicate fill the members step by step around their own
  // query; the later calls use Load() instead.
  BidiGroupStatus groups;
  BidiCachedAnswers answers{};
  WCHAR* driverName = nullptr;
  WCHAR* printerName = nullptr;
  int cacheMode = 0;
  ~CachedView() {
    // The view owns both names that DevCom_PrepareDeviceInfoCache hands out, so the pointers
    // passed on from here are good only while the view lives.
    if (driverName) LocalFree(driverName);
    if (printerName) LocalFree(printerName);
  }
  bool Load(HANDLE printer, const DevOption* opt) {
    if (!groups.Make()) return false;
    // Marking the groups current makes the later checks read the cache instead of sending the
    // calls back to the device for each group.
    DevOpt_MarkGroupsCurrent(groups.status.get(), groups.count);
    cacheMode = DevCom_PrepareDeviceInfoCache(opt, &driverName, &printerName, printer);
    // A mode other than 1 is still a success: the answers stay zero, EncryptionCached() gives
    // false and KeyGroupCurrent() keeps Key() away from the cache.
    if (cacheMode != 1) return true;
    const WCHAR* vendor = DevCom_Vendor();
    // Copies a block and frees it. The copy takes the full size of the target array, so each block
    // must hold at least that many bytes: 744, 20 and 8 for the three reads below.
    auto take = [](void* block, uint8_t* into, size_t size) {
      if (!block) return;
      std::memcpy(into, block, size);
      DevInfo_Free(block);
    };
    take(DevInfo_ReadAuthCapability(vendor, printerName, driverName), answers.auth, sizeof answers.auth);
    take(DevInfo_ReadRelvaneConf(vendor, printerName, driverName), answers.config, sizeof answers.config);
    take(DevInfo_ReadEncryptionSetting(vendor, printerName, driverName), answers.encryption,
         sizeof answers.encryption);
    return true;
  }
  // The state is the second 32-bit word of the 8-byte setting. It is copied out because a byte
  // array need not be aligned for a uint32_t. Bytes 4 to 7 of 01 00 00 00 give 1.
  uint32_t EncryptionState() const {
    uint32_t state = 0;
    std::memcpy(&state, answers.encryption + 4, sizeof state);
    return state;
  }
  // The array starts zeroed, so any nonzero byte shows that a setting was read. This tells a state
  // of 0 that was read beside other data from no answer at all.
  bool EncryptionCached() const {
    static const uint8_t zero[sizeof answers.encryption] = {};
    return std::memcmp(answers.encryption, zero, sizeof zero) != 0;
  }
  bool KeyGroupCurrent() const {
    return cacheMode == 1 && !DevInfo_IsGroupToQuery(groups.status.get(), kKindEncryptionInfo);
  }
  // The key from the cache while its group is current, else asked with the
  // driver's own requests (and kept when the group is current).
  bool Key(HANDLE printer, RlvaSession* s, const char* password, RlvaEncryptionSetting& setting) const {
    if (KeyGroupCurrent())
      if (void* v = DevInfo_ReadEncryptionInfo(DevCom_Vendor(), printerName, driverName, printer, sizeof setting)) {
        std::memcpy(&setting, v, sizeof setting);
        DevInfo_Free(v);
        return true;
      }
    // Reached on a cache miss or when the cache may not be used. Without a driver password the
    // device is not asked and the setting stays as the caller passed it.
    if (!password || !password[0] || !RLVA_QueryEncryptionSettingForDriver(s, password, &setting)) return false;
    // The answer is written back so that a later call can take it from the cache. The outcome of
    // the write does not change the result, since the caller already has the key.
    if (KeyGroupCurrent())
      DevInfo_WriteEncryptionInfo(DevCom_Vendor(), printerName, driverName, &setting, printer, sizeof setting);
    return true;
  }
};

// The session a later group-cached call works in: the held one, or a
// configured one made from the cached answers.
RlvaSession* CachedSessionFor(RlvaComObject* com, const char* address, DevOption* opt, HANDLE printer,
                              CachedView& view, bool& opened) {
  opened = false;
  if (RlvaSession* held = Held(com, opt)) {
    held->devOption = opt;
    return held;
  }
  RlvaSession* s = DevCom_OpenConfiguredSession(view.cacheMode, view.printerName, view.driverName,
                                                Bidi_RelvaneVersion(opt), com, address, printer, opt, 1,
                                                view.groups.status.get(), view.answers.config, view.answers.auth);
  // Set only for a session made here, so that a failed open leaves nothing marked for closing.
  opened = s != nullptr;
  return s;
}

// The session a later call works in (SessionFor or CachedSessionFor), ended
// as it began: one opened here is closed, the held one is closed and the
// object's slot reset.
struct LaterSession {
  // There is no destructor that closes the session. Once a session has been obtained, each way out
  // of the caller has to go through Finish(). hostFailed stays false in the cached form, which
  // stores no sign-on host.
  RlvaComObject* com;
  RlvaSession* s = nullptr;
  bool opened = false, hostFailed = false;
  LaterSession(RlvaComObject* c, const char* address, DevOption* opt, HANDLE printer, CachedView& view, bool cached)
      : com(c) {
    s = cached ? CachedSessionFor(com, address, opt, printer, view, opened)
               : SessionFor(com, address, opt, printer, opened, hostFailed);
  }
  // The result is handed straight back, so a caller can end the session and return in one
  // expression.
  int Finish(int result) {
    if (opened)
      RLVA_CloseSession(s);
    else
      CloseHeld(com);
    return result;
  }
};

int RefreshMiddleServerCached(RlvaSession* s, RlvaComObject* com, HANDLE printer, const DevOption* opt, int legacy,
                              const void* capability, int engine) {
  // The same flag bracket as RefreshMiddleServer, around the refresh that also takes the cached
  // capability block.
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), opt->PopupAuthenticDlg == 1 ? 3 : 2);
  const int ok = RLVA_RefreshMiddleServerCached(s, com, printer, legacy, capability, engine);
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 1);
  return ok;
}

// The whole device options the device just refreshed, kept per user for
// the renderer ("QA521149_HKCU").
void KeepDeviceOptionCopy(HANDLE printer, const DevOption* opt) {
  // Every failure here is silent: the copy is an extra for the renderer and must not change the
  // result of the print-start call.
  WCHAR path[kPrinterUserKeyChars];
  if (!Cmn_BuildPrinterUserKey(printer, DevCom_Vendor(), path, kPrinterUserKeyChars)) return;
  // The printing thread's user: its token's hive, which an impersonating
  // thread's HKEY_CURRENT_USER is not.
  HKEY key = nullptr;
  if (Reg_OpenUserKey(nullptr, TRUE, path, &key) != ERROR_SUCCESS) return;
  Usr_WriteDeviceOptionCache(printer, opt, key, sizeof *opt);
  RegCloseKey(key);
}

}  // namespace

// Three separate reasons call for the key: output method 3, active authentication or account
// track, and a copy protection job. For the last, a model value of 2 or 3 needs bCopyProtect 1 and
// operation 2 as well; model value 2 with operation 1 gives false.
bool Bidi_KeyNeeded(const OEMDEV* dev, const DevOption* opt, int engine) {
  if (dev && dev->nOutputMethod == 3) return true;
  if (opt && AuthOrTrackActive(opt, engine)) return true;
  const CmnDevCap* cap = DevCom_Cap();
  const bool protectKind = cap && (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3);
  return protectKind && dev && dev->bCopyProtect == 1 && dev->nCSE_CopyProtectOp == 2;
}

void DevOpt_MarkGroupsCurrent(int32_t* statuses, int count) {
  // Stops at 20 entries even when count is larger, the same limit as DevOpt_InitResultFlags;
  // entries past that keep their value. A null array is left alone.
  for (int i = 0; statuses && i < count && i < 20; ++i) statuses[i] = 1;
}

int DevInfo_CachedAuthCapabilityActive(const int32_t* statuses, const WCHAR* printerName, const WCHAR* driverName) {
  // A group that still has to be queried makes the cached block out of date, so it counts as not
  // active without being read.
  if (DevInfo_IsGroupToQuery(statuses, kKindAuthCapability)) return 0;
  void* block = DevInfo_ReadAuthCapability(DevCom_Vendor(), printerName, driverName);
  if (!block) return 0;
  // Reads the first 12 bytes of the block; the second word is authentication and the third is
  // track. The first is not used.
  uint32_t words[3] = {};
  std::memcpy(words, block, sizeof words);
  DevInfo_Free(block);
  const uint32_t auth = words[1], track = words[2];
  // The tests are for exact values, not for bits. Authentication 1 with track 4 gives 1, while
  // authentication 6 with track 0 gives 0, although 6 is made of 2 and 4.
  const bool authUsed = auth == 2 || auth == 4 || auth == 8 || auth == 16 || auth == 32;
  const bool trackUsed = track == 2 || track == 4 || track == 8 || track == 16;
  return authUsed || trackUsed ? 1 : 0;
}

int Bidi_AuthCapability(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt, char* address,
                        int addressSize, OEMDEV* dev, bool cached) {
  // Cleared before anything can fail, so an early return leaves an empty address and not one from
  // an earlier job.
  CopyText(address, addressSize, nullptr);
  if (!opt) return 0;
  const int mode = Bidi_GetUserAuthMode(opt);
  const int engine = Bidi_AuthUseEngine(printer);
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  // The destructor clears the community text on each of the many returns below.
  struct Wipe {
    char* p;
    ~Wipe() { Cipher_Wipe(p, 65); }
  } wipe{community};

  // Without automatic acquisition the caller's options stay as they are; a
  // copy that cannot be had asks nothing, and the later calls of the
  // document go on with their own conversations.
  DevOption* work = opt;
  std::unique_ptr<DevOption> copy;
  bool query = false, refresh = false, jobSession = false;
  if (opt->nAutoAcquisition) {
    query = refresh = true;
  } else {
    // The query and the capability update below write into this copy, so the caller's settings
    // survive when automatic acquisition is off.
    copy.reset(new (std::nothrow) DevOption(*opt));
    if (!copy) return 1;
    work = copy.get();
    // With verification on, a refresh is worth doing only if authentication or track is active.
    // Otherwise a session is opened for the job without a refresh, if no dialog is used and the
    // mode is 2, 3, 5 or 6.
    if (opt->VerifyAuthentic)
      refresh = AuthOrTrackActive(opt, engine);
    else if (!opt->PopupAuthenticDlg && (mode == 2 || mode == 3 || mode == 5 || mode == 6))
      jobSession = true;
  }
  CachedView view;
  if (cached && !view.groups.Make()) return 1;
  // The group-cached call keeps what the device refreshed for the
  // renderer, whatever the result.
  struct Keep {
    // Runs at scope exit, so it follows the query and the refresh. It is declared after the early
    // returns above, which therefore write nothing. It is on only under automatic acquisition,
    // where work and opt are the same object.
    bool on;
    HANDLE printer;
    const DevOption* opt;
    ~Keep() {
      if (on) KeepDeviceOptionCopy(printer, opt);
    }
  } keep{cached && opt->nAutoAcquisition != 0, printer, opt};

  char found[64] = {};
  int isUsb = 0;
  if (DevCom_GetDeviceAddress(0, Get_DDProcModule(), name, work, &isUsb, found, sizeof found) != kAddrOk) return 0;
  // Handed to the caller before the query, so the address is known even when a later step fails.
  CopyText(address, addressSize, found);
  Bidi_WakeOnCall_Impl(printer, name, work);
  DevCom_CheckNetWakeupForOutput(printer, found, dev ? dev->nOutputMethod : 0);

  // The standard form queries only under automatic acquisition. The cached form also queries
  // before a refresh or a job session, because its session is built from the configuration and
  // capability the query leaves in the view.
  if (cached ? (query || refresh || jobSession) : query) {
    DevCom_WarmUpClient();
    uint32_t mask = query ? 0x4027 : 0;
    DeviceQueryCache cache{view.groups.status.get(), DevCom_GetVersionCode(Bidi_RelvaneVersion(work)), 1,
                           view.answers.config, view.answers.auth, view.answers.encryption, nullptr};
    // With automatic acquisition at 1 this comes to 0x7C27; with it off, 0x1C03, the same base
    // mask that Bidi_IsCommunicate uses. The simple-login bit is added at the call, giving 0x27C27
    // in the first case.
    if (cached) mask = (query ? 0x4027 : 0x3) | 0x400 | 0x800 | 0x1000 | (opt->nAutoAcquisition == 1 ? 0x2000 : 0);
    if (Bidi_QueryDevice(mask | Bidi_SimpleLoginBits(), found, name, work, community, cached ? &cache : nullptr,
                         query ? 1 : 0) != kQueryOk)
      return 0;
  }
  bool wantSession = refresh || jobSession;
  if (cached) {
    // Comes after the query so that the cached capability test below sees what the query brought.
    // That test can ask for a session even when neither flag above did.
    view.cacheMode = DevCom_PrepareDeviceInfoCache(work, &view.driverName, &view.printerName, printer);
    wantSession =
        wantSession || DevInfo_CachedAuthCapabilityActive(view.groups.status.get(), view.printerName, view.driverName);
  }
  RlvaSession* s = nullptr;
  // Starts at 1 because a job that needs no session has succeeded already.
  int result = 1;
  if (wantSession) {
    const double version = Bidi_RelvaneVersion(work);
    s = cached ? DevCom_OpenConfiguredSession(view.cacheMode, view.printerName, view.driverName, version, com, found,
                                              printer, work, 1, view.groups.status.get(), view.answers.config,
                                              view.answers.auth)
               : RLVA_OpenSession(version, com, found, work);
    if (!s) return 0;
    // A sign-on host that cannot be kept ends the call without the refresh;
    // the verification opens a session of its own and meets the same.
    if (!cached && !Bidi_StoreSsoHost(printer, work, s)) {
      RLVA_CloseSession(s);
      return 1;
    }
    if (refresh) {
      // The comma makes the cached form's result 1 whatever its refresh returned, so the
      // capability is applied in any case. In the standard form a failed refresh gives 0 and skips
      // that step.
      result = cached ? (RefreshMiddleServerCached(s, com, printer, opt, 1, view.answers.auth, engine), 1)
                      : RefreshMiddleServer(s, com, printer, opt, 1, engine);
      if (result) DevCom_ApplyAuthCapabilityToOptions(&s->capability, s->ssoService, work, nullptr);
    }
  }
  if (s) {
    // A session is kept for the later calls only when Held() would accept it and there is an
    // object to keep it in. Otherwise it is closed here.
    if (opt->PopupAuthenticDlg == 1 || mode == 1 || !com) {
      RLVA_CloseSession(s);
      ResetSlot(com);
    } else {
      CloseHeld(com);  // a session left by an earlier call of this document
      // The session was opened with work, which may be the local copy that is destroyed on return.
      // Pointing it at the caller's options keeps that pointer from dangling.
      s->devOption = opt;
      // From here the communication object owns the session. The later calls find it through
      // Held() and end it with CloseHeld().
      com->sessionSlot = s;
      com->liveSession = 1;
    }
  }
  return result;
}

// Works in a session of its own, which it opens and closes here, and leaves a held session alone.
int Bidi_IsCommunicate(HANDLE printer, DevOption* opt, RlvaComObject* com, const char* address, int* kind,
                       bool cached) {
  if (!opt || !address) return 0;
  const int engine = Bidi_AuthUseEngine(printer);
  const double version = Bidi_RelvaneVersion(opt);
  RlvaSession* s = nullptr;
  int result = 0;
  if (!cached) {
    s = RLVA_OpenSession(version, com, address, opt);
    if (!s) return 0;
    // The host is stored first, and a failure there skips the refresh and gives 0.
    if (Bidi_StoreSsoHost(printer, opt, s) && RefreshMiddleServer(s, com, printer, opt, 1, engine)) result = 1;
  } else {
    const int mode = Bidi_GetUserAuthMode(opt);
    WCHAR name[261] = {};
    Cmn_GetPrinterName(printer, name, 261);
    CachedView view;
    if (!view.groups.Make()) return 0;
    DevCom_WarmUpClient();
    uint32_t mask = 0;
    // Mode 1 asks for nothing. Other modes give 0x1C03, or 0x3C03 when verification is on and
    // automatic acquisition is 1.
    if (mode != 1) mask = 0x1C03 | (opt->VerifyAuthentic && opt->nAutoAcquisition == 1 ? 0x2000 : 0);
    // A failed query ends the call only if bit 0x2 was asked for. With mask 0 the call goes on to
    // the session whatever the query returns.
    if (DevCom_QueryDeviceOptionsCached(mask, address, printer, name, opt, view.groups.status.get(), 1,
                                        &view.answers) != kQueryOk &&
        (mask & 0x2))
      return 0;
    view.cacheMode = DevCom_PrepareDeviceInfoCache(opt, &view.driverName, &view.printerName, printer);
    s = DevCom_OpenConfiguredSession(view.cacheMode, view.printerName, view.driverName, version, com, address,
                                     printer, opt, 1, view.groups.status.get(), view.answers.config,
                                     view.answers.auth);
    if (!s) return 0;
    result = RefreshMiddleServerCached(s, com, printer, opt, 1, view.answers.auth, engine);
  }
  // Read before the session is closed, because the capability lies inside it. Without success the
  // caller's kind is left as it was.
  if (result && kind) *kind = RLVA_GetAuthServerKind(&s->capability);
  RLVA_CloseSession(s);
  return result;
}

int Bidi_VerifyKey(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev, DevOption* opt,
                   char* detail, int detailSize, int interimForm, int cipherType, int keyId, int modelId,
                   int capability, bool cached) {
  CopyText(detail, detailSize, nullptr);
  if (!capability || !opt || !address) return 1;
  const int engine = Bidi_AuthUseEngine(printer);
  // The driver's own login, deciphered as the caller says its settings are.
  BidiSecret driverLogin;
  // The text is held in a BidiSecret, so it is wiped on every return.
  Bidi_GetRelvaneDrvLogin(printer, driverLogin.text, sizeof driverLogin.text, cipherType, keyId, modelId);
  CachedView view;
  if (cached && !view.Load(printer, opt)) return 0;

  LaterSession later(com, address, opt, printer, view, cached);
  RlvaSession* s = later.s;
  if (!s) return 1;
  auto finish = [&](int result) { return later.Finish(result); };
  if (later.hostFailed) return finish(kVerifyNoSession);
  // With the dialog, Held() gives null, so this session is a new one that has had no refresh yet.
  // The session's own code is returned if it set one, else kVerifyNoSession.
  if (opt->PopupAuthenticDlg == 1 &&
      !(cached ? RLVA_RefreshMiddleServerCached(s, com, printer, 0, view.answers.auth, engine)
               : RLVA_RefreshMiddleServer(s, com, printer, 0, engine)))
    return finish(s->lastCode ? s->lastCode : kVerifyNoSession);

  const int external = interimForm && dev && dev->nMidSrvUserType == 1;
  // Cleared so that a code left by the refresh is not taken for the login's answer.
  s->lastCode = 0;
  const int accepted =
      DevCom_LoginByAuthModeForJob(1, s, printer, dev, opt, external, cipherType, keyId, modelId, engine);
  // Copied while the session is still open, since the text belongs to it.
  CopyText(detail, detailSize, s->detail);
  // A login that failed before the device answered is no acceptance.
  const int code = accepted ? 0 : (s->lastCode ? s->lastCode : kVerifyNoSession);
  const char* driverPassword = Bidi_DriverPassword(s, driverLogin.text);

  // The key only for a job whose login the device accepted, or that the
  // driver's own login stands for.
  const bool keyWanted = Bidi_KeyNeeded(dev, opt, engine) && (accepted || driverPassword) &&
                         Switch(&CmnDevCap::bCapEncryptionKey) &&
                         (cached ? opt->nAutoAcquisition == 1 && view.EncryptionState() == 1 : opt->nAutoAcquisition);
  RlvaEncryptionSetting setting{};
  bool got = false;
  // The cached form asks for the key before the logout below. Without a driver password the
  // request relies on the user's login still being in place.
  if (keyWanted && cached)
    got = driverPassword ? view.Key(printer, s, driverPassword, setting) : RLVA_SessGetEncryptionSetting(s, &setting);
  // The standard form with a driver password logs the user out first and then asks with the
  // driver's own request. Without one it stays logged in, as the request below uses that login.
  if (driverPassword || cached) RLVA_SessionLogout(s);
  if (keyWanted && !cached)
    got = driverPassword ? RLVA_QueryEncryptionSettingForDriver(s, driverPassword, &setting) != 0
                         : RLVA_SessGetEncryptionSetting(s, &setting) != 0;
  if (got) Bidi_StoreKey(printer, setting, opt);
  // The key has been enciphered into the options by now; the plain copy on the stack is cleared
  // whether or not it was filled.
  Cipher_Wipe(&setting, sizeof setting);
  // The result is the login's code alone: a job whose key could not be fetched still counts as
  // verified.
  return finish(code);
}

int Bidi_EncryptionKey(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev, DevOption* opt,
                       int capability, bool cached) {
  if (capability != 1 || !opt || !address) return 0;
  const int engine = Bidi_AuthUseEngine(printer);
  RlvaSession* s = nullptr;
  bool opened = false;
  int result = 0;
  CachedView view;
  // The tests run from left to right, so the cache is loaded only when a key is really needed.
  const bool wanted = Switch(&CmnDevCap::bCapEncryptionKey) && opt->nAutoAcquisition &&
                      Bidi_KeyNeeded(dev, opt, engine) && (!cached || view.Load(printer, opt));
  if (wanted) {
    BidiSecret driverLogin;
    Bidi_DriverPasswordText(printer, nullptr, driverLogin);
    bool hostFailed = false;
    s = cached ? CachedSessionFor(com, address, opt, printer, view, opened)
               : SessionFor(com, address, opt, printer, opened, hostFailed);
    bool ok = s && !hostFailed;
    if (ok && opt->PopupAuthenticDlg == 1)
      ok = (cached ? RLVA_RefreshMiddleServerCached(s, com, printer, 0, view.answers.auth, engine)
                   : RLVA_RefreshMiddleServer(s, com, printer, 0, engine)) != 0;
    if (ok) {
      RlvaEncryptionSetting setting{};
      bool got = false;
      if (cached) {
        // The driver's own request only, and only for a user-defined key
        // the device still reports in use.
        if (opt->nUseEncryptionKey && (!view.EncryptionCached() || view.EncryptionState() == 1))
          got = view.Key(printer, s, driverLogin.text, setting);
      } else if (const char* pw = Bidi_DriverPassword(s, driverLogin.text)) {
        got = RLVA_QueryEncryptionSettingForDriver(s, pw, &setting) != 0;
      } else {
        const double version = Bidi_RelvaneVersion(opt);
        const int external = DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engine);
        uint32_t simple = 0;
        uint32_t* simpleLogin = nullptr;
        // The pointer stays null unless the model has the simple-login bit and the interface
        // version passes the check, so the login gets a flag only where one applies.
        if (Bidi_SimpleLoginBits() && DevCom_IsVersion63(version)) {
          simple = static_cast<uint32_t>(DevCom_GetSimpleLoginFlag(version, opt));
          simpleLogin = &simple;
        }
        // The key is requested only after the login succeeds.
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

namespace {

// The variant of a print-start call: the device module must be there for
// the group-cached one; without it the calls that may run alone run
// standard.
enum class Variant { None, Standard, Cached };
Variant Choose(const DevOption* opt, HANDLE printer, bool standardAlone) {
  // Order matters here. Without the module, standardAlone decides. With it, a disabled cache means
  // standard, and an enabled cache needs the module's group count export. If that is missing the
  // answer is None, even for calls that may run alone.
  if (!Get_DDProcModule()) return standardAlone ? Variant::Standard : Variant::None;
  if (!DevCom_IsDeviceInfoCacheEnabled(opt, printer)) return Variant::Standard;
  return GetProcAddress(Get_DDProcModule(), "DDProc_BdcGroupTableCnt") ? Variant::Cached : Variant::None;
}

}  // namespace

int Bidi_PrintStart_GetAuthCapability_Impl(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt,
                                           char* address, int addressSize, OEMDEV* dev) {
  const Variant v = Choose(opt, printer, false);
  if (v == Variant::None) {
    // The caller gets an empty address, as it does when Bidi_AuthCapability itself fails early.
    CopyText(address, addressSize, nullptr);
    return 0;
  }
  return Bidi_AuthCapability(printer, name, com, opt, address, addressSize, dev, v == Variant::Cached);
}

int Bidi_PrintStart_IsCommunicate_Impl(HANDLE printer, DevOption* opt, RlvaComObject* com, const char* address,
                                       int* kind) {
  const Variant v = Choose(opt, printer, false);
  return v == Variant::None ? 0 : Bidi_IsCommunicate(printer, opt, com, address, kind, v == Variant::Cached);
}

int Bidi_PrintStart_VerifyAndEncryptKey_Impl(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev,
                                             DevOption* opt, char* detail, int detailSize, int interimForm,
                                             int cipherType, int keyId, int modelId, int capability) {
  const Variant v = Choose(opt, printer, true);
  if (v == Variant::None) {
    CopyText(detail, detailSize, nullptr);
    return 1;
  }
  return Bidi_VerifyKey(printer, address, com, dev, opt, detail, detailSize, interimForm, cipherType, keyId, modelId,
                        capability, v == Variant::Cached);
}

int Bidi_PrintStart_GetEncryptionKey_Impl(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev,
                                          DevOption* opt, int capability) {
  const Variant v = Choose(opt, printer, true);
  if (v == Variant::None) {
    // The key call ends the document's held session, so it is closed even when no variant can run.
    CloseHeld(com);
    return 0;
  }
  return Bidi_EncryptionKey(printer, address, com, dev, opt, capability, v == Variant::Cached);
}

int Bidi_SingleSignOn(HANDLE printer, DevOption* opt, RlvaComObject* com, const char* address, int* kind, int* mode,
                      bool cached) {
  if (!opt) return 0;
  const int engine = Bidi_AuthUseEngine(printer);
  CachedView view;
  if (cached && !view.Load(printer, opt)) return 0;
  LaterSession later(com, address, opt, printer, view, cached);
  RlvaSession* s = later.s;
  SsoWorkAreaHolder work;
  auto finish = [&](int result) { return later.Finish(result); };
  // There is nothing to close without a session, so this return may skip Finish().
  if (!s) return 0;
  if (later.hostFailed) return finish(0);

  // The sign-on host: the device's own answer under automatic acquisition,
  // else the one stored by an earlier conversation.
  char host[kSsoHostChars + 1];
  if (!Sso_SignOnHost(printer, opt, s, host)) return finish(0);
  // Only a host freshly obtained by the standard form is written back, and the exchange does not
  // start if that fails.
  if (opt->nAutoAcquisition && !cached && !MidSrv_WriteSSOHostName(printer, DevCom_Vendor(), host, kSsoHostChars))
    return finish(0);
  if (!work.work) {
    // Mode 1 is how the caller learns that there was no work area; the exchange has not begun.
    if (mode) *mode = 1;
    return finish(0);
  }
  // The exchange borrows pointers to this function's locals and to the caller's mode, so it must
  // not be used after the return.
  SsoExchange x;
  x.printer = printer;
  x.session = s;
  x.deviceAddress = address;
  x.host = host;
  x.mode = mode;
  x.work = work.work;
  if (!Sso_RunExchange(x)) return finish(0);
  // An exchange that ends in mode 3 is a success without a refresh, and kind is left unset. A
  // caller that passes no mode goes on to the refresh.
  if (mode && *mode == 3) return finish(1);

  // The flag is 2 here whatever the dialog setting, unlike in RefreshMiddleServer. It is put back
  // to 1 before the result is tested, so a failed refresh does not leave it at 2.
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 2);
  const int refreshed = cached ? RLVA_RefreshMiddleServerCached(s, com, printer, 1, view.answers.auth, engine)
                               : RLVA_RefreshMiddleServer(s, com, printer, 1, engine);
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 1);
  if (!refreshed) return finish(0);
  if (kind) *kind = RLVA_GetAuthServerKind(&s->capability);
  return finish(1);
}

int Bidi_PrintStart_SSO_Impl(HANDLE printer, DevOption* opt, void* com, const char* address, int* kind, int* mode) {
  const Variant v = Choose(opt, printer, true);
  if (v == Variant::None) {
    CloseHeld(static_cast<RlvaComObject*>(com));
    return 0;
  }
  return Bidi_SingleSignOn(printer, opt, static_cast<RlvaComObject*>(com), address, kind, mode,
                           v == Variant::Cached);
}

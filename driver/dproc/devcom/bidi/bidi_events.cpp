// The printer-event and sheet-opening conversations.
#include "devcom/bidi/bidi_events.h"

#include <cstring>
#include <memory>
#include <string>

#include "cipher/cipher.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcom/devcom_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/device_values.h"
#include "devcom/bidi/wait_dialog.h"
#include "devcom/caches/control_info.h"
#include "devcom/caches/devinfo_cache.h"
#include "devcom/link/device_link.h"
#include "devcom/session/rlva_login.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "machine_types/machine_types.h"
#include "middle_server/middle_server.h"
#include "records/sheet_state.h"
#include "stringapiset.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

// Reads one switch of the model's capabilities through a member pointer. Without a capability set
// the answer is false, so callers treat the feature as absent and need no null check of their own.
bool Switch(int32_t CmnDevCap::*field) {
  const CmnDevCap* cap = DevCom_Cap();
  return cap && cap->*field;
}
bool AuthIs(const DevOption* d, const char* option) {
  return d && Opt_IsSelected(d, DevCom_Table(), "DevUserAuthentication", option) != 0;
}
double Version(const DevOption* opt) { return Bidi_RelvaneVersion(opt); }
int AuthUseEngine(HANDLE printer) { return Bidi_AuthUseEngine(printer); }

// The query every variant runs: the model's tables, the printer's community.
int Query(uint32_t mask, int skipModelCheck, int isUsb, const char* address, const WCHAR* name, int askItems,
          DevOption* opt, const char* community, const DeviceQueryCache* cache) {
  // The tables and media lists come from the current model context, so a printer's instance has to
  // be selected before this runs. `askItems` fills two parameters of the query, which therefore
  // cannot differ here.
  ModelContext* ctx = Ctx_Current();
  if (!ctx) return kQueryMissingArgument;
  return DevCom_QueryDeviceOptions(mask, skipModelCheck, isUsb, address, Get_DDProcModule(), name, askItems,
                                   askItems, ctx->devCap, DevCom_Table(), static_cast<const MediaTypeLists*>(ctx->mediaWork),
                                   opt, nullptr, nullptr, community, cache);
}

// Tests for the export without calling it. BidiGroupStatus::Make calls it later and rejects a
// count of zero or less.
bool HasGroupCount() {
  HMODULE dd = Get_DDProcModule();
  return dd && GetProcAddress(dd, "DDProc_BdcGroupTableCnt");
}

bool StoreSsoHost(HANDLE printer, const DevOption* opt, const RlvaSession* s) {
  return Bidi_StoreSsoHost(printer, opt, s);
}

// Turns the version test round: 0 when DevCom_IsDriverRequestVersion answers exactly 1, and 1 for
// any other answer. The result goes to the middle server refreshes as their permission argument.
int RefreshAllowed(double version) { return DevCom_IsDriverRequestVersion(version) != 1 ? 1 : 0; }

void StoreKey(HANDLE printer, const RlvaEncryptionSetting& setting, DevOption* opt) {
  Bidi_StoreKey(printer, setting, opt);
}

// The address at a printer event: a printer on a USB port has none and
// turns out to be on USB (it is not asked).
int PrinterEventAddress(HANDLE printer, const WCHAR* name, const DevOption* opt, int* isUsb, char (&address)[64]) {
  const int found = DevCom_GetDeviceAddress(0, Get_DDProcModule(), name, opt, isUsb, address, sizeof address);
  // Only the answer kAddrNone is reinterpreted. The caller then sees kAddrOk with `isUsb` set and
  // an address it must not use, so it has to test `isUsb` before it asks the device.
  if (found == kAddrNone && DevCom_IsUsbPrinter(printer)) {
    *isUsb = 1;
    return kAddrOk;
  }
  return found;
}

// Closes the session on every way out of the scope. It is set up right after the null check, so
// the early returns that follow need no close of their own.
struct SessionCloser {
  RlvaSession* s;
  ~SessionCloser() { RLVA_CloseSession(s); }
};

}  // namespace

double Bidi_RelvaneVersion(const DevOption* opt) {
  return DevCom_GetRelvaneVersion(DevCom_Cap(), opt, DevCom_Table());
}

int Bidi_AuthUseEngine(HANDLE printer) {
  int value = 0;
  // The stored value counts only while the model shows the tab. A hidden tab and a value that
  // cannot be read both give 0, the same as no override.
  if (!IsUITypeEnabled("OTHERTAB_ENABLE") || !Ctx_ReadAuthUseEngine(printer, &value, DevCom_Vendor())) return 0;
  return value;
}

bool Bidi_StoreSsoHost(HANDLE printer, const DevOption* opt, const RlvaSession* s) {
  // With single sign-on off there is nothing to store, and that counts as success. Callers stop on
  // false, so a false here would end conversations that need no host at all.
  if (!DevCom_IsSsoEnabled(opt)) return true;
  return MidSrv_WriteSSOHostName(printer, DevCom_Vendor(), s->ssoHost, sizeof s->ssoHost) != 0;
}

void Bidi_StoreKey(HANDLE printer, const RlvaEncryptionSetting& setting, DevOption* opt) {
  char kindText[33] = {};
  // The length is bounded by the field, so a text that fills it without a terminator is not read
  // past its end. The zeroed local array supplies the terminator.
  std::memcpy(kindText, setting.kind, strnlen(setting.kind, sizeof setting.kind));
  const int32_t kind = RLVA_GetEncryptionKeyKind(kindText);
  // At most 20 characters of the key are taken and the 21st byte stays zero. A 16-character key is
  // passed on with length 16, one that fills all 20 with length 20.
  const size_t length = strnlen(setting.key, 20);
  char key[21] = {};
  std::memcpy(key, setting.key, length);
  Cipher_EncryptToJobAuth(printer, key, static_cast<DWORD>(length), kind, opt);
  // The clear key lived in this local copy as well as in the caller's setting. Each side wipes its
  // own: this function the copy, the callers the setting.
  Cipher_Wipe(key, sizeof key);
}

int Bidi_QueryDevice(uint32_t mask, const char* address, const WCHAR* name, DevOption* opt, const char* community,
                     const DeviceQueryCache* cache, int askItems) {
  return Query(mask, 1, 0, address, name, askItems, opt, community, cache);
}

uint32_t Bidi_SimpleLoginBits() {
  const CmnDevCap* cap = DevCom_Cap();
  if (!cap) return 0;
  const bool type2 = cap->bCapUserAuthentic_NoPassWord && cap->nCapUserAuthentic_NoPassWordType == 2;
  // The conditional applies to the whole `||`: either the no-password capability with type 2 or
  // simple authentication is enough to add the bits. The no-password capability with another type
  // adds nothing by itself.
  return type2 || cap->bCapSimpleAuthentication ? kMaskSimpleLogin : 0;
}

const char* Bidi_DriverPassword(const RlvaSession* s, const char* password) {
  // Null means that the driver's own request is not possible: no session, a model or device that
  // does not take it, or an empty password. Callers then log the user in instead. A non-null
  // result is the caller's own buffer, so that buffer must outlive the requests made with it.
  if (!s || !Switch(&CmnDevCap::bCapRLVADriverUserPassword) || !s->config.driverLoginFlag) return nullptr;
  return password && password[0] ? password : nullptr;
}

int DevCom_QueryDeviceOptionsCached(uint32_t mask, const char* address, HANDLE printer, const WCHAR* printerName,
                                    DevOption* opt, int32_t* groupStatus, int useCache, BidiCachedAnswers* answers) {
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  const double version = Version(opt);
  // The cache record only points at the status array and the answer buffers, which must stay alive
  // through the query. `answers` must not be null. The two last places are null because this query
  // collects no encryption setting and no custom papers.
  DeviceQueryCache cache{groupStatus, DevCom_GetVersionCode(version), useCache, answers->config, answers->auth,
                         nullptr, nullptr};
  return Query(mask, 1, 0, address, printerName, 0, opt, community, &cache);
}

int Bidi_GetUserAuthMode(const DevOption* opt) {
  // The interim capability changes just the two InterSV cases. For example,
  // DevUserAuthentic_EngineandISV gives 6 with it and otherwise 3, the same as
  // DevUserAuthentic_Engin. DevUserAuthentic_InterSV gives 4 with it and otherwise 1, the same as
  // no match at all.
  const bool interim = Switch(&CmnDevCap::bCapInterimAuthenticSetting);
  if (AuthIs(opt, "DevUserAuthentic_Engin")) return 3;
  if (AuthIs(opt, "DevUserAuthentic_GeneralSV")) return 2;
  if (AuthIs(opt, "DevUserAuthentic_EngineandGSV")) return 5;
  if (AuthIs(opt, "DevUserAuthentic_InterSV")) return interim ? 4 : 1;
  if (AuthIs(opt, "DevUserAuthentic_EngineandISV")) return interim ? 6 : 3;
  return 1;
}

// ---- The printer event.
int DevCom_AcquireEncryptionAtPrinterEvent(double version, RlvaComObject* com, HANDLE printer, const char* address,
                                           OEMDEV* dev, DevOption* opt, int engineOverride) {
  // Returns 0 when the session, the host name, the access or the refresh fails. Once those steps
  // are done the answer is 1, whether or not a key was obtained, so a missing key does not make
  // the printer event fail.
  RlvaSession* s = RLVA_OpenSession(version, com, address, opt);
  if (!s) return 0;
  SessionCloser closer{s};
  if (!StoreSsoHost(printer, opt, s)) return 0;
  if (!RLVA_OpenAccess(s)) return 0;
  if (!RLVA_RefreshMiddleServer(s, com, printer, RefreshAllowed(version), engineOverride)) return 0;
  // Brings the device's answer into the options before DevCom_UsesExternalServerAuth reads those
  // same options. In the other order the login would be chosen from the old settings.
  DevCom_ApplyAuthCapabilityToOptions(&s->capability, s->ssoService, opt, nullptr);
  if (!Switch(&CmnDevCap::bCapEncryptionKey)) return 1;
  const int external = DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engineOverride);
  RlvaEncryptionSetting setting{};
  BidiSecret password;
  Bidi_DriverPasswordText(printer, nullptr, password);
  bool got;
  // There are two ways to the key. With a usable driver password one request carries it and no
  // user login takes place; otherwise the login must succeed before the session is asked for the
  // setting.
  if (const char* pw = Bidi_DriverPassword(s, password.text))
    got = RLVA_QueryEncryptionSettingForDriver(s, pw, &setting) != 0;
  else
    got = DevCom_LoginByAuthMode(0, s, printer, dev, opt, external, engineOverride, nullptr) &&
          RLVA_SessGetEncryptionSetting(s, &setting);
  if (got) StoreKey(printer, setting, opt);
  // Wiped whether or not the request succeeded, since a failed one may have filled part of the
  // setting.
  Cipher_Wipe(&setting, sizeof setting);
  return 1;
}

int DevCom_AcquireEncryptionAtPrinterEventGrp(double version, RlvaComObject* com, HANDLE printer,
                                              const char* address, OEMDEV*, DevOption* opt, int engineOverride,
                                              const int32_t* groupStatus, const BidiCachedAnswers* cached) {
  WCHAR* driverName = nullptr;
  WCHAR* printerName = nullptr;
  const int cacheMode = DevCom_PrepareDeviceInfoCache(opt, &driverName, &printerName, printer);
  // Refers to the two name pointers and frees them on every return. It is set up before the
  // session's closer, so the session is closed first and the names go last.
  struct Names {
    WCHAR*& a;
    WCHAR*& b;
    ~Names() {
      if (a) LocalFree(a);
      if (b) LocalFree(b);
    }
  } names{driverName, printerName};
  RlvaSession* s = DevCom_OpenConfiguredSession(cacheMode, printerName, driverName, version, com, address, printer,
                                                opt, 1, groupStatus, cached ? cached->config : nullptr,
                                                cached ? cached->auth : nullptr);
  if (!s) return 0;
  SessionCloser closer{s};
  // The names and the session are released by the guards when this returns, also when the access
  // was opened and only the cached answers are missing.
  if (!RLVA_OpenAccess(s) || !cached) return 0;
  RLVA_RefreshMiddleServerCached(s, com, printer, RefreshAllowed(version), cached->auth, engineOverride);
  DevCom_ApplyAuthCapabilityToOptions(&s->capability, s->ssoService, opt, nullptr);
  uint32_t usesKey = 1;
  // The value is copied out of the raw answer bytes, so it needs no particular alignment there.
  // The key is asked for only when it is exactly 1.
  std::memcpy(&usesKey, cached->encryption + 4, sizeof usesKey);
  if (Switch(&CmnDevCap::bCapEncryptionKey) && usesKey == 1) {
    // The driver's own request needs its stored password; without one the
    // key is not asked for here.
    BidiSecret password;
    Bidi_DriverPasswordText(printer, nullptr, password);
    RlvaEncryptionSetting setting{};
    if (const char* pw = Bidi_DriverPassword(s, password.text))
      if (RLVA_QueryEncryptionSettingForDriver(s, pw, &setting)) StoreKey(printer, setting, opt);
    Cipher_Wipe(&setting, sizeof setting);
  }
  return 1;
}

RlvaSession* DevCom_OpenConfiguredSession(int cacheMode, const WCHAR* printerName, const WCHAR* driverName,
                                          double version, RlvaComObject* com, const char* address, HANDLE printer,
                                          DevOption* opt, int checkConfiguration, const int32_t* groupStatus,
                                          const void* config, const void* auth) {
  // A configuration the object already holds takes precedence: the cached one is then not passed
  // on, and the session opens from the object. The caller owns the session returned and has to
  // close it; null means that none was opened.
  const bool held = com && com->configCached;
  RlvaSession* s = RLVA_OpenSessionFromCache(version, com, address, held ? nullptr : config, opt);
  if (!s) return nullptr;
  if (auth && RLVA_ApplyCachedAuthCapability(s, com, auth)) {
    const int kind = RLVA_GetAuthServerKind(&s->capability);
    // The single sign-on names are looked up afresh only when four things hold: the cached
    // capability was applied, the server kind is 2 or 5, the caller asked for the check, and the
    // version is a wake-up version. The sheet opening passes 0 for the check and so skips this.
    if ((kind == 2 || kind == 5) && checkConfiguration && DevCom_IsWakeUpVersion(version)) {
      bool have = false;
      // The stored configuration is used only in cache mode 1 and when the group status does not
      // mark the configuration as one to query. In any other case the device is asked below.
      if (cacheMode == 1 && !DevInfo_IsGroupToQuery(groupStatus, kKindConfiguration)) {
        if (void* c = DevInfo_ReadConfiguration(DevCom_Vendor(), printerName, driverName)) {
          RlvaConfiguration cachedConfig;
          // Copied to a local record so that the cache's block can be freed at once. Only the
          // sign-on service and host are taken from it; the rest of the session's configuration
          // stays as it was opened.
          std::memcpy(&cachedConfig, c, sizeof cachedConfig);
          DevInfo_Free(c);
          std::memcpy(s->config.ssoService, cachedConfig.ssoService, sizeof s->config.ssoService);
          std::memcpy(s->config.ssoHost, cachedConfig.ssoHost, sizeof s->config.ssoHost);
          have = true;
        }
      }
      if (!have) {
        RlvaConfiguration checked{};
        uint32_t proxy = DevCom_ProxyFlag(DevCom_Cap(), opt);
        // The check answers 0 for success. On any other answer the names the session was opened
        // with stay in place and nothing is written to the cache, so a failed check cannot replace
        // a stored configuration.
        if (RLVA_ConfigurationCheck(version, s->address, &checked, &proxy) == 0) {
          if (cacheMode == 1) DevInfo_WriteConfiguration(DevCom_Vendor(), printerName, driverName, &checked);
          std::memcpy(s->config.ssoService, checked.ssoService, sizeof s->config.ssoService);
          std::memcpy(s->config.ssoHost, checked.ssoHost, sizeof s->config.ssoHost);
        }
      }
      // The names exist in three places: the session's configuration, the session itself and the
      // object's configuration. All three are brought into step here, because later steps read the
      // session's own copies, such as the host stored for the printer just below.
      std::memcpy(s->ssoService, s->config.ssoService, sizeof s->ssoService);
      std::memcpy(s->ssoHost, s->config.ssoHost, sizeof s->ssoHost);
      if (com && com->config) {
        std::memcpy(com->config->ssoService, s->ssoService, sizeof s->ssoService);
        std::memcpy(com->config->ssoHost, s->ssoHost, sizeof s->ssoHost);
      }
    }
  }
  MidSrv_WriteSSOHostName(printer, DevCom_Vendor(), s->ssoHost, sizeof s->ssoHost);
  // An object that holds a configuration receives the session's whole one, with the port, the
  // connection flag and the names, so that its session area agrees with the session just opened.
  // An object without one is left alone.
  if (com && com->configCached && com->config) {
    *com->config = s->config;
    com->sessionArea.port = s->port;
    com->sessionArea.connectionFlag = s->connectionFlag;
    std::memcpy(com->sessionArea.ssoService, s->ssoService, sizeof s->ssoService);
    std::memcpy(com->sessionArea.ssoHost, s->ssoHost, sizeof s->ssoHost);
  }
  return s;
}

namespace {

// The printer event both variants share; `cached` runs the group-cached
// query (version code 0) and conversation.
int PrinterEventInit(HANDLE printer, const WCHAR* name, RlvaComObject* com, OEMDEV* dev, DevOption* opt,
                     bool cached) {
  // The result 0 covers both success and nothing to do: automatic acquisition off, a printer on
  // USB, no group table, or a version of 0. Address and query failures pass their own codes
  // through, and a failed conversation gives kBidiRelvaneFailed.
  if (!opt || !opt->nAutoAcquisition) return 0;
  char address[64] = {};
  int isUsb = 0;
  const int found = PrinterEventAddress(printer, name, opt, &isUsb, address);
  if (found != kAddrOk) return found;
  if (isUsb) return 0;
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  // The status array and the answers must outlive both the query and the conversation, because the
  // cache record holds only pointers to them. The query fills the buffers and the conversation
  // reads them afterwards.
  BidiGroupStatus groups;
  if (cached && !groups.Make()) return 0;
  auto answers = std::make_unique<BidiCachedAnswers>();
  DevCom_WarmUpClient();
  DeviceQueryCache cache{groups.status.get(), 0, 1, answers->config, answers->auth, answers->encryption,
                         answers->customPapers};
  const uint32_t mask = (cached ? kMaskPrinterEventGrp : kMaskPrinterEventStd) | Bidi_SimpleLoginBits();
  const int code = Query(mask, 0, 0, address, name, 1, opt, community, cached ? &cache : nullptr);
  if (code != kQueryOk) return code;
  // Read after the query, which is given these same options to fill. The sheet opening reads it
  // earlier, because its cache record needs the version code.
  const double version = Version(opt);
  if (version == 0) return 0;
  const int engine = AuthUseEngine(printer);
  const int ok = cached ? DevCom_AcquireEncryptionAtPrinterEventGrp(version, com, printer, address, dev, opt, engine,
                                                                    groups.status.get(), answers.get())
                        : DevCom_AcquireEncryptionAtPrinterEvent(version, com, printer, address, dev, opt, engine);
  return ok ? 0 : kBidiRelvaneFailed;
}

}  // namespace

int Bidi_PrinterEventInitStd(HANDLE printer, const WCHAR* name, RlvaComObject* com, OEMDEV* dev, DevOption* opt) {
  return PrinterEventInit(printer, name, com, dev, opt, false);
}

int Bidi_PrinterEventInitGrp(HANDLE printer, const WCHAR* name, RlvaComObject* com, OEMDEV* dev, DevOption* opt) {
  return PrinterEventInit(printer, name, com, dev, opt, true);
}

// ---- The document sheet.
namespace {

bool OverlaysWanted(const OEMDEV* dev) {
  const CmnDevCap* cap = DevCom_Cap();
  return cap && cap->nCapOverlay_DlgType == 2 && dev && dev->nOverlay_Switch_op == 3;
}

}  // namespace

void Bidi_LoadUserStoreOnce(HANDLE printer, PageWorkArea* work, OEMDEV* dev, const DevOption* opt, int external) {
  // With no work area or no record the function returns before the flag is set, so a later call
  // that has both still loads the user's data.
  if (!work || !dev || work->bUserStoreLoaded) return;
  const CmnDevCap* cap = DevCom_Cap();
  int loginUsed = 0;
  UserStore_Load(printer, DevCom_Vendor(), dev, external, cap ? cap->bCapUseDefaultLoginUserName : 0, &loginUsed, cap, opt,
                 DevCom_Table());
  // A name taken from the login is checked against the limits of the RecipientUserName field, with
  // 80 as its length. One that does not pass is cleared as a whole, not shortened. A name that did
  // not come from the login is not checked here.
  if (loginUsed && !TBLimit_CheckString("RecipientUserName", dev->szUserNameW, 80))
    std::memset(dev->szUserNameW, 0, sizeof dev->szUserNameW);
  work->bUserStoreLoaded = 1;
}

void Bidi_CopyInterimOnce(HANDLE printer, PageWorkArea* work) {
  // The flag is set even when the model lacks the capability or the read fails, so the copy is
  // tried once for a work area. A second copy would overwrite what has been changed in the
  // temporary form since.
  if (!work || work->bInterimCopied) return;
  if (Switch(&CmnDevCap::bCapInterimAuthenticSetting) &&
      MidSrv_ReadInterimUI(printer, DevCom_Vendor(), work->abInterimUI))
    MidSrv_WriteInterimUITmp(printer, DevCom_Vendor(), work->abInterimUI);
  work->bInterimCopied = 1;
}


int32_t Bidi_ResetFlagBefore(HANDLE printer, const PageWorkArea* work) {
  int32_t reset = 0;
  // Taken before the conversation starts, so that DevCom_RefreshInterimForm can tell a reset that
  // happened during it from one that was there before. An unreadable flag counts as 0.
  if (work && Switch(&CmnDevCap::bCapInterimAuthenticSetting) && !CtrlInfo_ReadResetFlag(printer, &reset)) reset = 0;
  return reset;
}

BidiSecret::~BidiSecret() { Cipher_Wipe(text, sizeof text); }

void Bidi_DriverPasswordText(HANDLE printer, const PageWorkArea* work, BidiSecret& out) {
  // A password typed in the sheet goes before the one stored for the printer. The stored one is
  // read only when the typed one is empty or there is no work area, as at the printer event.
  if (work && work->szDrvPassword[0]) {
    WCHAR wide[73] = {};
    // Copies 72 characters and leaves the 73rd zero, so the conversion with length -1 finds a
    // terminator even when the field is full.
    std::memcpy(wide, work->szDrvPassword, sizeof wide - 2);
    WideCharToMultiByte(1252, 0, wide, -1, out.text, sizeof out.text - 1, nullptr, nullptr);
    // The wide copy holds the password in clear and is wiped here. The converted text is wiped by
    // the destructor of BidiSecret when the caller's scope ends.
    Cipher_Wipe(wide, sizeof wide);
    return;
  }
  Bidi_GetRelvaneDrvLogin(printer, out.text, sizeof out.text, -1, 0, 0);
}

void DevOpt_InitResultFlags(int32_t* statuses, int count) {
  // Stops at 20 entries whatever the count, and does nothing for a null array. With 12 groups all
  // twelve become 2; with 25 the first 20 do and the last five keep the value they had.
  for (int i = 0; statuses && i < count && i < 20; ++i) statuses[i] = 2;
}

bool BidiGroupStatus::Make() {
  using GroupCountFn = int(WINAPI*)();
  HMODULE dd = Get_DDProcModule();
  auto fn = dd ? reinterpret_cast<GroupCountFn>(reinterpret_cast<void*>(GetProcAddress(dd, "DDProc_BdcGroupTableCnt")))
               : nullptr;
  // The module tells how many groups there are, so the array follows its table. A missing module
  // or export counts as 0 and gives false, as does a failed allocation; callers must not use the
  // status array then.
  count = fn ? fn() : 0;
  if (count <= 0) return false;
  status.reset(new (std::nothrow) int32_t[count]());
  if (!status) return false;
  DevOpt_InitResultFlags(status.get(), count);
  return true;
}

void DevCom_RefreshInterimForm(HANDLE printer, PageWorkArea* work, int32_t resetBefore) {
  if (!work || !Switch(&CmnDevCap::bCapInterimAuthenticSetting)) return;
  DWORD count = 0;
  if (!MidSrv_ReadUpdateCount(printer, DevCom_Vendor(), &count)) count = 0;
  int32_t reset = 0;
  if (!CtrlInfo_ReadResetFlag(printer, &reset)) reset = 0;
  // The form is read again when the update count moved or the reset flag went from 0 to 1. With
  // count 4 in the work area and 5 stored, it is read and 5 is kept. With equal counts and a flag
  // that was already 1 before the conversation, nothing happens.
  if (count != work->dwInterimUpdateCount || (resetBefore == 0 && reset == 1)) {
    work->dwInterimUpdateCount = count;
    MidSrv_ReadInterimUI(printer, DevCom_Vendor(), work->abInterimUI);
  }
}

int DevCom_AcquireSheetDeviceData(double version, const char* devicePassword, RlvaComObject* com, HANDLE printer,
                                  const char* address, DevOption* opt, PageWorkArea* work, OEMDEV* dev) {
  const int32_t resetBefore = Bidi_ResetFlagBefore(printer, work);
  const int engine = work ? work->nAuthUseEngine : 0;
  RlvaSession* s = RLVA_OpenSession(version, com, address, opt);
  // Runs on every return, also when no session was opened. The reset flag from before the
  // conversation is held here, and the form is compared after all requests are done, so changes
  // made by the refresh are seen.
  struct End {
    RlvaSession* s;
    HANDLE printer;
    PageWorkArea* work;
    int32_t reset;
    ~End() {
      DevCom_RefreshInterimForm(printer, work, reset);
      RLVA_CloseSession(s);
    }
  } end{s, printer, work, resetBefore};
  // The order matters: the host is stored and the access opened before the middle server is
  // refreshed, and the first failure ends the call with 0. The null test comes first because the
  // later calls use the session.
  if (!s || !StoreSsoHost(printer, opt, s) || !RLVA_OpenAccess(s) ||
      !RLVA_RefreshMiddleServer(s, com, printer, RefreshAllowed(version), engine, 1))
    return 0;
  DevCom_ApplyAuthCapabilityToOptions(&s->capability, s->ssoService, opt, nullptr);
  if (work) {
    work->bHeaderFooterAcquired = 0;
    work->bOverlaysAcquired = 0;
  }
  const bool wantHF = dev && dev->bHeadFooter;
  const bool wantOvl = OverlaysWanted(dev);
  // The capability is already in the options at this point, so a sheet that wants neither item is
  // finished without the user's data being loaded or a login made.
  if (!wantHF && !wantOvl) return 1;
  const int external = DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engine);
  Bidi_LoadUserStoreOnce(printer, work, dev, opt, external);
  Bidi_CopyInterimOnce(printer, work);
  const char* pw = Bidi_DriverPassword(s, devicePassword);
  // A refused login is not a failure of the sheet: the answer is still 1, and the two acquired
  // flags, cleared above, tell that no data came.
  if (!pw && !DevCom_LoginByAuthMode(0, s, printer, dev, opt, external, engine, nullptr)) return 1;
  if (!work) return 1;
  if (wantHF && work->pHeaderFooterBuffer) {
    // The driver's request carries the password, the plain one relies on the login made above. A
    // failed request ends the call with 0, so overlays are not asked for after a failed header and
    // footer.
    if (!(pw ? RLVA_QueryHeaderFooterForDriver(s, pw, work->pHeaderFooterBuffer)
             : RLVA_SessGetHeaderFooter(s, work->pHeaderFooterBuffer)))
      return 0;
    work->bHeaderFooterAcquired = 1;
  }
  if (wantOvl && work->pOverlayListBuffer) {
    if (!(pw ? RLVA_QueryOverlaysForDriver(s, pw, work->pOverlayListBuffer)
             : RLVA_SessGetOverlays(s, work->pOverlayListBuffer)))
      return 0;
    work->bOverlaysAcquired = 1;
  }
  return 1;
}

int DevCom_AcquireSheetDeviceDataGrp(double version, const char* devicePassword, RlvaComObject* com,
                                     HANDLE printer, const char* address, DevOption* opt, PageWorkArea* work,
                                     OEMDEV* dev, const int32_t* groupStatus, const BidiCachedAnswers* cached) {
  const int32_t resetBefore = Bidi_ResetFlagBefore(printer, work);
  const bool wantHF = dev && dev->bHeadFooter;
  const bool wantOvl = OverlaysWanted(dev);
  WCHAR* driverName = nullptr;
  WCHAR* printerName = nullptr;
  const int cacheMode = DevCom_PrepareDeviceInfoCache(opt, &driverName, &printerName, printer);
  // Cleared before the session is opened, so a conversation that fails at any later point leaves
  // no flag from an earlier opening.
  if (work) {
    work->bHeaderFooterAcquired = 0;
    work->bOverlaysAcquired = 0;
  }
  RlvaSession* s = DevCom_OpenConfiguredSession(cacheMode, printerName, driverName, version, com, address, printer,
                                                opt, 0, groupStatus, cached ? cached->config : nullptr,
                                                cached ? cached->auth : nullptr);
  struct End {
    RlvaSession* s;
    HANDLE printer;
    PageWorkArea* work;
    int32_t reset;
    WCHAR* a;
    WCHAR* b;
    ~End() {
      DevCom_RefreshInterimForm(printer, work, reset);
      RLVA_CloseSession(s);
      if (a) LocalFree(a);
      if (b) LocalFree(b);
    }
  } end{s, printer, work, resetBefore, driverName, printerName};
  if (!s || !cached) return 0;
  // Applied here as well as inside DevCom_OpenConfiguredSession, so the session's capability is
  // set from the cached answer before it goes into the options.
  RLVA_ApplyCachedAuthCapability(s, com, cached->auth);
  DevCom_ApplyAuthCapabilityToOptions(&s->capability, s->ssoService, opt, nullptr);
  if (!wantHF && !wantOvl) return 1;
  if (!RLVA_OpenAccess(s)) return 0;
  const int engine = work ? work->nAuthUseEngine : 0;
  Bidi_LoadUserStoreOnce(printer, work, dev, opt, DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engine));
  Bidi_CopyInterimOnce(printer, work);
  if (!work) return 1;
  // The driver's requests carry its own password when the model and the
  // device take it; otherwise the user logs in and the plain requests go.
  const char* pw = Bidi_DriverPassword(s, devicePassword);
  const int external = DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engine);
  // A driver password makes a login needless, so the state starts as logged in. Otherwise the
  // login waits until an item has to come from the device: if both items are found in the cache,
  // the user is never logged in.
  bool loggedIn = pw != nullptr;
  auto login = [&] {
    if (!loggedIn) loggedIn = DevCom_LoginByAuthMode(0, s, printer, dev, opt, external, engine, nullptr) != 0;
    return loggedIn;
  };
  // Fetches one item: first from the cache, then from the device. False means that the item is not
  // wanted, has no buffer or could not be had. The caller then leaves its flag at 0 and goes on to
  // the next, so a failed header and footer does not keep the overlays from being tried.
  auto one = [&](bool wanted, void* buffer, uint32_t kind, size_t size, auto read, auto write, auto request,
                 auto plain) {
    if (!wanted || !buffer) return false;
    // The cache takes part only in mode 1 and for a kind that the group status does not mark for a
    // query. For any other kind it is neither read nor written here.
    const bool current = cacheMode == 1 && !DevInfo_IsGroupToQuery(groupStatus, kind);
    if (current) {
      if (void* v = read(DevCom_Vendor(), printerName, driverName, printer, size)) {
        // The cache is asked for exactly `size` bytes and the same number is copied, so `size`
        // must fit the work area's buffer. The cache's block is released before returning.
        std::memcpy(buffer, v, size);
        DevInfo_Free(v);
        return true;
      }
    }
    if (!login() || !(pw ? request(s, pw, buffer) : plain(s, buffer))) return false;
    // Reached when the cache could be used but had no entry. The device's answer is stored so that
    // the next opening finds it.
    if (current) write(DevCom_Vendor(), printerName, driverName, buffer, printer, size);
    return true;
  };
  if (one(wantHF, work->pHeaderFooterBuffer, kKindHeaderFooter, kRlvaHeaderFooterSize, DevInfo_ReadHeaderFooter,
          DevInfo_WriteHeaderFooter, RLVA_QueryHeaderFooterForDriver, RLVA_SessGetHeaderFooter))
    work->bHeaderFooterAcquired = 1;
  if (one(wantOvl, work->pOverlayListBuffer, kKindOverlay, kRlvaOverlayListSize, DevInfo_ReadOverlay,
          DevInfo_WriteOverlay, RLVA_QueryOverlaysForDriver, RLVA_SessGetOverlays))
    work->bOverlaysAcquired = 1;
  // The answer is 1 even when an item was not obtained; the two acquired flags tell which ones
  // were.
  return 1;
}

namespace {

// The sheet opening both variants share; `cached` runs the group-cached
// query and conversation.
int DocSheetsInit(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt, PageWorkArea* work,
                  OEMDEV* dev, bool cached) {
  if (!opt || !opt->nAutoAcquisition) return 0;
  BidiGroupStatus groups;
  // The standard variant leaves the status array empty and passes no cache record to the query.
  // The cached one cannot work without the array and gives up before the wait dialog is set up.
  if (cached && !groups.Make()) return 0;
  WaitDialog wait;
  WaitDlg_Construct(&wait, printer, kWaitMessage, kWaitAnimation);
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  if (work) std::memset(work->szDeviceAddress, 0, sizeof work->szDeviceAddress);
  char address[64] = {};
  int isUsb = 0;
  const int found = DevCom_GetDeviceAddress(1, Get_DDProcModule(), name, opt, &isUsb, address, sizeof address);
  // Two address results let the opening go on, kAddrOk and kAddrUsbJobsKept. Anything else is
  // returned as it is, with the address in the work area already cleared.
  if (found != kAddrOk && found != kAddrUsbJobsKept) return found;
  // The copy brings no terminator with it; the zeros written above end the text. On USB the field
  // stays empty.
  if (!isUsb && work) std::memcpy(work->szDeviceAddress, address, strnlen(address, 63));
  WaitDlg_Start(&wait, nullptr);
  if (!isUsb) DevCom_WarmUpClient();
  const double version = Version(opt);
  auto answers = std::make_unique<BidiCachedAnswers>();
  DeviceQueryCache cache{groups.status.get(), DevCom_GetVersionCode(version), 1, answers->config, answers->auth,
                         answers->encryption, answers->customPapers};
  const uint32_t mask = (cached ? kMaskSheetGrp : kMaskSheetStd) | Bidi_SimpleLoginBits();
  const int code = Query(mask, 0, isUsb, address, name, 1, opt, community, cached ? &cache : nullptr);
  // The conversation needs a successful query, a network address and a known version. A USB
  // printer gets the query and nothing further.
  if (code == kQueryOk && !isUsb && version != 0) {
    BidiSecret password;
    Bidi_DriverPasswordText(printer, work, password);
    if (cached)
      DevCom_AcquireSheetDeviceDataGrp(version, password.text, com, printer, address, opt, work, dev,
                                       groups.status.get(), answers.get());
    else
      DevCom_AcquireSheetDeviceData(version, password.text, com, printer, address, opt, work, dev);
  }
  // This is the query's code; the conversation's result is not part of it. Whether the header and
  // footer or the overlays arrived shows in the work area's flags.
  return code;
}

}  // namespace

int Bidi_DocSheetsInitStd(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt,
                          PageWorkArea* work, OEMDEV* dev) {
  return DocSheetsInit(printer, name, com, opt, work, dev, false);
}

int Bidi_DocSheetsInitGrp(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt,
                          PageWorkArea* work, OEMDEV* dev) {
  return DocSheetsInit(printer, name, com, opt, work, dev, true);
}

// ---- The entries.
namespace {

enum class Variant { None, Standard, Cached };

Variant Choose(const DevOption* opt, HANDLE printer) {
  if (!Get_DDProcModule()) return Variant::None;
  if (!DevCom_IsDeviceInfoCacheEnabled(opt, printer)) return Variant::Standard;
  // With the cache enabled but no group count to be had, nothing is done: there is no fall back to
  // the standard variant. The standard one is chosen only when the cache is off.
  return HasGroupCount() ? Variant::Cached : Variant::None;
}

}  // namespace

int Bidi_PrnterEvent_Initialize_Impl(HANDLE printer, const WCHAR* name, RlvaComObject* com, OEMDEV* dev,
                                     DevOption* opt) {
  // Must come first: the capability set, vendor and option table used from here on are looked up
  // without a printer argument.
  Inst_SelectByPrinterHandle(printer);
  switch (Choose(opt, printer)) {
    case Variant::Standard: return Bidi_PrinterEventInitStd(printer, name, com, dev, opt);
    case Variant::Cached: return Bidi_PrinterEventInitGrp(printer, name, com, dev, opt);
    default: return 0;
  }
}

int Bidi_DocumentPropertySheets_Init_Impl(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt,
                                          PageWorkArea* work, OEMDEV* dev) {
  Inst_SelectByPrinterHandle(printer);
  switch (Choose(opt, printer)) {
    case Variant::Standard: return Bidi_DocSheetsInitStd(printer, name, com, opt, work, dev);
    case Variant::Cached: return Bidi_DocSheetsInitGrp(printer, name, com, opt, work, dev);
    default: return 0;
  }
}

// Asks the device nothing for this sheet. Selecting the printer's instance is its whole effect,
// and the result is 0.
int Bidi_DevicePropertySheets_Init_Impl(HANDLE printer) {
  Inst_SelectByPrinterHandle(printer);
  return 0;
}

int Bidi_DocumentEvent_CreateDC_Impl(HANDLE printer, const WCHAR* name, DevOption* opt) {
  Inst_SelectByPrinterHandle(printer);
  const int engine = AuthUseEngine(printer);
  BidiGroupStatus groups;
  const bool haveModule = HasGroupCount();
  // Only a module that has the group table needs the status array. Without the export the array
  // stays null and the cache record below carries that null.
  if (haveModule && !groups.Make()) return 1;
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  if (!opt) return 1;
  // The device is asked either under automatic acquisition or when the job's login is to be
  // verified and user authentication or account tracking is active. With neither, the answer is 1
  // at once and there is no traffic.
  const bool verify = opt->VerifyAuthentic &&
                      (DevCom_IsUserAuthActive(DevCom_Cap(), opt, DevCom_Table(), engine) || DevCom_IsAccountTrackActive(DevCom_Cap(), opt, DevCom_Table()));
  if (!opt->nAutoAcquisition && !verify) return 1;
  char address[64] = {};
  int isUsb = 0;
  if (DevCom_GetDeviceAddress(0, Get_DDProcModule(), name, opt, &isUsb, address, sizeof address) != kAddrOk) return 0;
  DevCom_WarmUpClient();
  const double version = Version(opt);
  // The cache is switched off and no answer buffers are given, so this query passes on the group
  // status and version code without collecting raw answers.
  DeviceQueryCache cache{groups.status.get(), DevCom_GetVersionCode(version), 0, nullptr, nullptr, nullptr, nullptr};
  if (Query(kMaskCreateDC, 1, 0, address, name, 1, opt, community, &cache) != kQueryOk) return 0;
  // Without the object, or with the host name not stored, nothing more is
  // done: the printer is known as far as the query went.
  RlvaComObject* com = RLVACom_Create_Impl();
  if (!com) return 1;
  // Declared before the session's closer, and so destroyed after it: the session that was opened
  // with this object is closed before the object is deleted.
  struct Free {
    RlvaComObject* c;
    ~Free() { RLVACom_Delete_Impl(c); }
  } freeCom{com};
  RlvaSession* s = RLVA_OpenSession(version, com, address, opt);
  if (!s) return 0;
  SessionCloser closer{s};
  if (!StoreSsoHost(printer, opt, s)) return 1;
  // The update flag is 0 while the refresh runs and goes back to 1 before its result is tested. An
  // early return placed between the two writes would leave it at 0.
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 0);
  const int refreshed = RLVA_RefreshMiddleServer(s, com, printer, RefreshAllowed(version), engine);
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 1);
  if (!refreshed) return 0;
  DevCom_ApplyAuthCapabilityToOptions(&s->capability, s->ssoService, opt, nullptr);
  return 1;
}

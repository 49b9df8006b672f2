// Authentication at print time.  The popups are the settings module's, the
// device conversations the device-dependent module's (both through the
// print-time services); this file decides when they run and what reaches
// the graphics module.  Credentials stay as the settings hold them
// (enciphered) and are never written to a log.
#include "checks/auth.h"


#include <cstring>
#include <memory>
#include <string>

#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "model_texts/model_texts.h"
#include "devcom/link/port_address.h"
#include "records/private_escapes.h"
#include "module/module.h"
#include "job/job_data.h"
#include "devcom/auth/auth_settings.h"
#include "job/print_services.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "winreg.h"
#include "winspool.h"
#include "snapshot/pdev_snapshot.h"

namespace {

using namespace pdevsnap;

constexpr size_t kMiddleServerBytes = 4472;
constexpr const char16_t* kAuthKey = u"\\Authentication";
constexpr const char16_t* kMiddleKey = u"\\Middle Server Setting";

struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

bool OpenSub(const std::u16string& userKey, const char16_t* sub, Key& key) {
  if (userKey.empty()) return false;
  return Udc_OpenUserKeyForJob(nullptr, 0, true, userKey + sub, &key.h) == ERROR_SUCCESS;
}

const char16_t* Message(int id) {
  const WCHAR* t = Rlva_MessageTextByNumber(Ctx_Current(), id);
  return t ? t : u"";
}

// A message of the flow, owned by the active window, under the module's caption.
int Ask(const WCHAR* text, UINT type) {
  Udc_ThemeWindows();
  return MessageBoxW(GetActiveWindow(), text, Message(8), type);
}

// The simple-authentication state back to the job's option: the settings
// section and both stored user kinds.
void ResetSimpleAuth(AuthJob& job) {
  auto* raw = reinterpret_cast<uint8_t*>(job.dev);
  raw[8076] = Udc_OptionIs(job.devOption, "OpSimpleAuth", "EnaOpSimpleAuth") ? 1 : 0;
  Udc_WriteUserDword(job.userKey, kMiddleKey, u"UserType", raw[8076], true);
  raw[7552] = 0;
  Udc_WriteUserDword(job.userKey, kAuthKey, u"UserType", 0);
}

// Keeps the middle-server state in step with the server's update count.
// `kind` is the device's authentication kind, or -1 where the document
// start resets without asking for it.
void MiddleServerBookkeeping(AuthJob& job, bool m, bool external, DWORD last, int kind) {
  if (!Udc_AuthCaps().middleServer) return;
  if (m && external) {
    const DWORD update = Udc_ReadUserDword(job.userKey, kMiddleKey, u"UpdateCount", 0);
    if (update != last) {
      ResetSimpleAuth(job);
      Udc_WriteUserDword(job.userKey, kMiddleKey, u"LastUpdateCount", update);
    }
  } else if (external || (m && kind < 0)) {
    ResetSimpleAuth(job);
    Udc_WriteUserDword(job.userKey, kMiddleKey, u"LastUpdateCount",
                       Udc_ReadUserDword(job.userKey, kMiddleKey, u"UpdateCount", 0));
  } else if (m && kind > 0) {
    ResetSimpleAuth(job);
  }
}

int ShowAuthPopup(AuthJob& job, bool external) {
  // The settings module is loaded once a popup is due.
  if (!job.procModule) job.procModule = Udc_LoadProcModule();
  void* block[5] = {job.dev, job.devOption, &job.printer, job.com, nullptr};
  return Udc_ShowJobPopup(job.procModule, external ? "Popup_MiddleServerAuthenticDlg" : "Popup_UserAuthenticDlg",
                          block);
}

// The device's error text for a failed verification, a line feed and
// message `tail`.
std::u16string FailureText(int code, const char* detail, int tail) {
  const WCHAR* t = Rlva_MessageText(Ctx_Current(), code, detail);
  std::u16string text = t ? t : u"";
  return text + u"\n" + Message(tail);
}

// The single-sign-on failure message: 1 to try the popup (a Yes), else 0.
int ShowSsoMessage(int result) {
  const PrintStartMessageRow* rows = PrintStart_MessageRows(Ctx_Current());
  const PrintStartMessageRow* row = nullptr;
  for (int i = 0; i < kPrintStartMessageRows && !row; ++i)
    if ((rows[i].flags & 1) && rows[i].code == static_cast<uint32_t>(result)) row = &rows[i];
  for (int i = 0; i < kPrintStartMessageRows && !row; ++i)
    if (!(rows[i].flags & 1)) row = &rows[i];
  if (!row || !row->text || !row->text[0]) return 0;
  if (row->flags & 2) return Ask(row->text, MB_ICONINFORMATION | MB_YESNO) != IDNO;
  Ask(row->text, MB_ICONINFORMATION | MB_OK);
  return 0;
}

struct FlowState {
  char address[260] = {};
  bool authActive = false, accountActive = false, external = false;
  bool verify = false, popup = false, reachable = false, verified = false;
  int kind = 0;
};

int Verify(AuthJob& job, FlowState& s, int popupFlag, char* detail) {
  std::memset(detail, 0, 260);
  return Udc_PrintServices().verifyAndEncryptKey(job.printer, s.address, job.com, job.dev, job.devOption, detail,
                                                 260, s.external, popupFlag, job.cipherType, job.keyId,
                                                 job.modelId, job.capability);
}

// The popup until the user gives credentials the device takes, or gives up.
// `useSso`, when given, is recomputed after each OK and skips verification.
int PopupLoop(AuthJob& job, FlowState& s, int popupFlag, bool* useSso) {
  for (;;) {
    if (ShowAuthPopup(job, s.external) != 1) {
      if (useSso) *useSso = false;
      return IDCANCEL;
    }
    if (useSso)
      *useSso = Udc_AuthCaps().extended && DevCom_IsSsoEnabled(job.devOption) && job.dev->nSingleSignOn == 1;
    if (!s.verify || !s.reachable || (useSso && *useSso)) return IDOK;
    char detail[260];
    const int code = Verify(job, s, popupFlag, detail);
    if (code == 0) {
      s.verified = true;
      return IDOK;
    }
    const WCHAR* t = Rlva_MessageText(Ctx_Current(), code, detail);
    if (!t || !t[0]) continue;
    const std::u16string text = FailureText(code, detail, 350);
    if (Ask(text.c_str(), MB_ICONINFORMATION | MB_YESNO) == IDNO) return IDCANCEL;
  }
}

int VerifyOnce(AuthJob& job, FlowState& s) {
  char detail[260];
  const int code = Verify(job, s, 0, detail);
  if (code == 0) {
    s.verified = true;
    return IDOK;
  }
  const std::u16string text = FailureText(code, detail, 442);
  Ask(text.c_str(), MB_ICONINFORMATION | MB_OK);
  return IDCANCEL;
}

// What both flows do before asking: the device's address, which checks
// apply, whether the device can be reached and what it enforces.
void Prepare(AuthJob& job, FlowState& s) {
  Udc_GetDeviceAddress(job.printer, job.devOption, s.address, sizeof s.address);
  s.authActive = DevCom_IsUserAuthActive(Udc_Cap(), job.devOption, Udc_OptionTable(), job.authUseEngine);
  s.accountActive = DevCom_IsAccountTrackActive(Udc_Cap(), job.devOption, Udc_OptionTable());
  s.external = DevCom_UsesExternalServerAuth(Udc_Cap(), job.devOption, Udc_OptionTable(), job.authUseEngine);
  s.verify = job.devOption->VerifyAuthentic && s.address[0];
  s.popup = job.devOption->PopupAuthenticDlg != 0;
}

bool DeviceMarkedReachable(const DevOption* d) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(d) + 560, 2);
  return v != 0;
}

void Converse(AuthJob& job, FlowState& s) {
  const DWORD type = Udc_ReadUserDword(job.userKey, kAuthKey, u"AuthType", 0) & 0xFF;
  const DWORD last = Udc_ReadUserDword(job.userKey, kMiddleKey, u"LastUpdateCount", 0);
  const bool marked = DeviceMarkedReachable(job.devOption);
  if (job.com) {
    s.reachable = s.verify || s.external || (!marked && s.popup);
    if (!s.verify && s.popup && !marked) {
      int k = 0;
      s.reachable = Udc_PrintServices().isCommunicate(job.printer, job.devOption, job.com, s.address, &k) != 0;
    }
  }
  s.kind = Udc_PrintServices().deviceAuthKind(job.com);
  const bool m = type == 4 || (type == 6 && job.authUseEngine == 0);
  MiddleServerBookkeeping(job, m, s.external, last, s.kind);
  // The stored mode keeps the kinds the next document start tells apart (2
  // to 6); any other kind the device names is stored as 1.
  if (Udc_AuthCaps().middleServer && marked && s.kind > 0)
    Udc_WriteUserDword(job.userKey, kAuthKey, u"AuthType", s.kind >= 2 && s.kind <= 6 ? s.kind : 1);
}

int RunBasic(AuthJob& job) {
  FlowState s;
  Prepare(job, s);
  int result = IDOK;
  if (s.authActive || s.accountActive) {
    Converse(job, s);
    if (s.popup)
      result = PopupLoop(job, s, 0, nullptr);
    else if (s.verify && s.reachable)
      result = VerifyOnce(job, s);
  }
  if (result == IDOK && !s.verified)
    Udc_PrintServices().getEncryptionKey(job.printer, s.address, job.com, job.dev, job.devOption, job.capability);
  return result;
}

int RunExtended(AuthJob& job) {
  FlowState s;
  Prepare(job, s);
  const bool sso = Udc_AuthCaps().extended && DevCom_IsSsoEnabled(job.devOption) && job.dev->nSingleSignOn == 1;
  const DWORD type = Udc_ReadUserDword(job.userKey, kAuthKey, u"AuthType", 0) & 0xFF;
  bool useSso = s.authActive && type != 1 && sso;
  // Single sign-on stands in for the user's credentials; account track is
  // still asked for.
  bool ask = (s.authActive && !useSso) || s.accountActive;
  if (ask) Converse(job, s);
  int result = IDOK;
  for (;;) {
    if (ask) {
      if (s.popup) {
        if ((s.kind != 2 && s.kind != 5) || !DevCom_IsSsoEnabled(job.devOption) || !Udc_AuthCaps().extended) {
          job.dev->nSingleSignOn = 0;
        } else {
          int k = 0, r = 3;
          if (Udc_PrintServices().singleSignOn(job.printer, job.devOption, job.com, s.address, &k, &r) != 1)
            job.dev->nSingleSignOn = 0;
        }
        if (job.dev->nSingleSignOn != 1 || s.accountActive) result = PopupLoop(job, s, 1, &useSso);
      } else if ((job.dev->nSingleSignOn != 1 || s.accountActive) && s.verify && s.reachable && !useSso) {
        result = VerifyOnce(job, s);
      }
    }
    if (!useSso) break;
    int k = 0, r = 0;
    if (Udc_PrintServices().singleSignOn(job.printer, job.devOption, job.com, s.address, &k, &r) == 1) break;
    if (!ShowSsoMessage(r)) {
      result = IDCANCEL;
      break;
    }
    // The user chose to sign in by hand: the popup, whatever the setting.
    s.popup = true;
    useSso = false;
    job.dev->nSingleSignOn = 0;
    if (!ask) Converse(job, s);
    ask = true;
  }
  if (result == IDOK && !s.verified)
    Udc_PrintServices().getEncryptionKey(job.printer, s.address, job.com, job.dev, job.devOption, job.capability);
  return result;
}

}  // namespace

DWORD Udc_ReadUserDword(const std::u16string& userKey, const char16_t* sub, const char16_t* name, DWORD fallback) {
  Key key;
  if (!OpenSub(userKey, sub, key)) return fallback;
  DWORD v = 0, type = 0, size = sizeof v;
  if (RegQueryValueExW(key.h, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS ||
      size != sizeof v)
    return fallback;
  return v;
}

bool Udc_WriteUserDword(const std::u16string& userKey, const char16_t* sub, const char16_t* name, DWORD value,
                        bool deleteFirst) {
  Key key;
  if (!OpenSub(userKey, sub, key)) return false;
  if (deleteFirst) RegDeleteValueW(key.h, name);
  return RegSetValueExW(key.h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

void Udc_GetDeviceAddress(HANDLE printer, const DevOption* d, char* buffer, size_t size) {
  if (!buffer || !size) return;
  std::memset(buffer, 0, size);
  if (!d) return;
  char found[260] = {};
  if (d->byAcquisitionTarget == 0) {
    char16_t name[MAX_PATH] = {};
    DWORD length = 0;
    if (!Udc_PrinterNameOf(printer, name, MAX_PATH) ||
        !Port_GetDeviceAddress(name, found, sizeof found, &length))
      found[0] = 0;
  } else if (d->byAcquisitionTarget == 2) {
    WideCharToMultiByte(CP_ACP, 0, d->szAcquisitionAddress, -1, found, sizeof found, nullptr, nullptr);
  }
  found[sizeof found - 1] = 0;
  std::strncpy(buffer, found, size - 1);
}

int Udc_RunAuthFlow(AuthJob& job) {
  if (!job.dev || !job.devOption) return IDCANCEL;
  return !Udc_AuthCaps().extended ? RunBasic(job) : RunExtended(job);
}

int Udc_AuthenticateAtStartDoc(HANDLE printer, HDC dc, void* com, void* answer, int answerBytes) {
  ModelContext* ctx = Ctx_Current();
  const char16_t* vendor = ctx ? ctx->vendorKeyName : u"";
  int authUseEngine = 0;
  if (!Ctx_ReadAuthUseEngine(printer, &authUseEngine, vendor)) authUseEngine = 0;
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return -1;
  OEMDEV dev;
  DevOption devOption;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);
  Cipher_Wipe(pdev.get(), kBytes);

  AuthJob job;
  job.printer = printer;
  job.userKey = Udc_UserKeyPath(printer, false);
  job.dev = &dev;
  job.devOption = &devOption;
  job.com = com;
  job.answer = answer;
  job.authUseEngine = authUseEngine;
  if (ctx) job.cipherType = ctx->encryptionType, job.keyId = ctx->encKeyId, job.modelId = ctx->encModelId;

  int result = 5;
  bool m = false;
  // Without the settings module nothing is asked of the user or the device;
  // the module itself is loaded only for a popup.
  if (Udc_ProcModulePresent()) {
    const DWORD last = Udc_ReadUserDword(job.userKey, kMiddleKey, u"LastUpdateCount", 0);
    const DWORD type = Udc_ReadUserDword(job.userKey, kAuthKey, u"AuthType", 0) & 0xFF;
    m = type == 4 || (type == 6 && authUseEngine == 0);
    char16_t name[MAX_PATH];
    if (Udc_PrinterNameOf(printer, name, MAX_PATH)) {
      if (answer && answerBytes > 0) std::memset(answer, 0, static_cast<size_t>(answerBytes));
      job.capability =
          Udc_PrintServices().getAuthCapability(printer, name, com, &devOption, answer, answerBytes, &dev);
    }
    const int external = DevCom_UsesExternalServerAuth(Udc_Cap(), &devOption, Udc_OptionTable(), authUseEngine);
    MiddleServerBookkeeping(job, m, external, last, -1);
    result = Udc_RunAuthFlow(job);
    if (result == IDOK) {
      if (Udc_AuthCaps().extended) {
        // The store keeps the whole id and the token enciphered.
        DWORD id = 0;
        if (MidSrv_ReadSecurityContextId(printer, vendor, &id)) dev.dwSecurityContextId = id;
        BYTE token[kMicTokenBytes] = {};
        if (MidSrv_ReadMICToken(printer, vendor, token, sizeof token)) std::memcpy(dev.byMICToken, token, sizeof token);
        Cipher_Wipe(token, sizeof token);
        // The job carries them now; they stay nowhere else.
        MidSrv_DeleteSignOnTokens(printer, vendor);
      }
      Udc_Escape(dc, DRVESC_SET_PRIVATE_DEVMODE, &dev, sizeof dev, nullptr, 0);
    }
  }

  // The middle-server answers for the job, when the device takes them.
  bool disabled = Udc_OptionIs(&devOption, "DevUserAuthentication", "DevUserAuthentic_Dis");
  const bool middle = m || Udc_OptionIs(&devOption, "DevUserAuthentication", "DevUserAuthentic_InterSV") ||
                      (Udc_OptionIs(&devOption, "DevUserAuthentication", "DevUserAuthentic_EngineandISV") &&
                       authUseEngine == 0);
  if (middle && !Udc_AuthCaps().middleServer) disabled = true;
  if (Udc_AuthCaps().sendMiddleRecord && !disabled && middle) {
    Key key;
    std::unique_ptr<uint8_t[]> record(new uint8_t[kMiddleServerBytes]());
    DWORD type = 0, size = kMiddleServerBytes;
    if (OpenSub(job.userKey, kMiddleKey, key) &&
        RegQueryValueExW(key.h, u"InterimUITmp", nullptr, &type, record.get(), &size) == ERROR_SUCCESS &&
        size == kMiddleServerBytes)
      Udc_Escape(dc, DRVESC_SET_MIDDLE_SERVER_AUTH, record.get(), kMiddleServerBytes, nullptr, 0);
    Cipher_Wipe(record.get(), kMiddleServerBytes);
  }
  Udc_Escape(dc, DRVESC_SET_DEVICE_OPTIONS, &devOption, sizeof devOption, nullptr, 0);
  Cipher_Wipe(&dev, sizeof dev);
  return result == IDOK ? 1 : result == IDCANCEL ? 2 : result;
}

// The user's data at document start.
#include "checks/user_check.h"


#include <cstring>
#include <memory>

#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "records/private_escapes.h"
#include "records/by_feature/user_setting.h"
#include "checks/auth.h"
#include "module/module.h"
#include "job/job_data.h"
#include "locale_defaults/locale_defaults.h"
#include "devcom/auth/auth_settings.h"
#include "job/print_services.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "winreg.h"
#include "winspool.h"
#include "snapshot/pdev_snapshot.h"

namespace {

using namespace pdevsnap;

struct Snapshot {
  OEMDEV dev;
  DevOption devOption;
  ~Snapshot() { Cipher_Wipe(&dev, sizeof dev); }
};

bool Take(HDC dc, Snapshot& s) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return false;
  std::memcpy(&s.dev, pdev.get() + kOemDevAt, sizeof s.dev);
  std::memcpy(&s.devOption, pdev.get() + kDevOptionAt, sizeof s.devOption);
  Cipher_Wipe(pdev.get(), kBytes);
  return true;
}

// The administrator's fixed identity: with the model's fixed-identity rule
// and a sign-in mode it covers, a locked user name or password comes from
// the printer's default settings ("DefaultOEMDEV"), whatever the job says.
void ApplyFixedIdentity(HANDLE printer, const DevOption& devOption, uint8_t* rec) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (!cap || cap->bCapFixUserNamePassword != 1 || !cap->wCapFixUserNamePasswordTargetAuth) return;
  if (!devOption.ChkFixUserName && !devOption.ChkFixPassword) return;
  bool covered = false;
  for (const char* mode : {"DevUserAuthentic_Engin", "DevUserAuthentic_GeneralSV", "DevUserAuthentic_EngineandGSV",
                           "DevUserAuthentic_EngineandISV"})
    covered = covered || Udc_OptionIs(&devOption, "DevUserAuthentication", mode);
  if (!covered) return;
  auto fixed = std::make_unique<OEMDEV>();
  // Only a sound stored default lends its values; a damaged one lends none,
  // and nothing the job brought stands in for them.
  if (!Prn_ReadDefaultOEMDEV(printer, fixed.get())) std::memset(fixed.get(), 0, sizeof(OEMDEV));
  uint8_t fixedRec[kUserSettingRecordBytes] = {};
  UserSetting_CopyFromDevMode(fixedRec, reinterpret_cast<const uint8_t*>(fixed.get()));
  if (devOption.ChkFixUserName)
    std::memcpy(rec + kUserSettingNameAt, fixedRec + kUserSettingNameAt, kUserSettingNameChars * 2);
  if (devOption.ChkFixPassword) {
    std::memcpy(rec + kUserSettingUserPassAt, fixedRec + kUserSettingUserPassAt, kUserSettingPassBytes);
    std::memcpy(rec + kUserSettingUserPassLenAt, fixedRec + kUserSettingUserPassLenAt, 2);
  }
  Cipher_Wipe(fixedRec, sizeof fixedRec);
  Cipher_Wipe(fixed.get(), sizeof(OEMDEV));
}

// The Windows logon name, or empty.
std::u16string LogonName() {
  char16_t name[257] = {};
  DWORD n = 257;
  if (!GetUserNameW(name, &n)) return {};
  name[256] = 0;
  return name;
}

}  // namespace

int Udc_BuildUserSettingRecord(HANDLE printer, const char16_t* vendor, const OEMDEV& dev, const DevOption& devOption,
                               uint8_t* rec) {
  UserStore_InitRecord(rec);
  // The job's user kind and simple-authentication flag, or a recorded user
  // with simple authentication where the device admits no public user (the
  // "OK" option only admits one) or asks for simple authentication; the
  // user's store then has its say over both, as over the identity, except
  // that it brings no public user back to a device that refuses one.
  OEMDEV stored = dev;
  auto* raw = reinterpret_cast<uint8_t*>(&stored);
  const bool publicAllowed = Udc_OptionIs(&devOption, "DevPublicUser", "DevPublicUserAccess_OK");
  if (!publicAllowed || Udc_OptionIs(&devOption, "OpSimpleAuth", "EnaOpSimpleAuth")) raw[7552] = 1, raw[8076] = 1;

  int authUseEngine = 0;
  if (!Ctx_ReadAuthUseEngine(printer, &authUseEngine, vendor)) authUseEngine = 0;
  const int external = DevCom_UsesExternalServerAuth(Udc_Cap(), &devOption, Udc_OptionTable(), authUseEngine);

  // The user's stored data over the job's own: what the store does not hold
  // stays as the job has it.
  ModelContext* ctx = Ctx_Current();
  int loginUsed = 0;
  Udc_PrintServices().loadUserStore(printer, vendor, &stored, external, 0, &loginUsed, ctx ? ctx->devCap : nullptr,
                                    &devOption, Udc_OptionTable());
  if (Udc_IsFixSecurePrint(printer, &devOption)) stored.nOutputMethod = 3;
  UserSetting_CopyFromDevMode(rec, raw);
  // The box goes with the record: the renderer takes the record's box over
  // the job's own.
  UserSetting_CopyMethodAndBox(rec, raw, stored.nOutputMethod);
  Cipher_Wipe(&stored, sizeof stored);
  ApplyFixedIdentity(printer, devOption, rec);
  return external;
}

bool Udc_RecipientNameFits(const char16_t* name) {
  // The limit rows come with this module's own model, loaded from the same
  // model file as the settings module's: the settings module and its model
  // are not loaded for one row.
  return !name[0] || TBLimit_CheckString("RecipientUserName", name, 80) != 0;
}

int Udc_CheckRecipientAndUserSettings(HANDLE printer, HDC dc) {
  const int saved = SaveDC(dc);
  ModelContext* ctx = Ctx_Current();
  const char16_t* vendor = ctx ? ctx->vendorKeyName : u"";
  Snapshot s;
  if (!Take(dc, s)) {
    if (saved) RestoreDC(dc, saved);
    return 1;
  }
  uint8_t rec[kUserSettingRecordBytes];
  const int external = Udc_BuildUserSettingRecord(printer, vendor, s.dev, s.devOption, rec);
  // Without a stored name the logon name is the recipient, when the model
  // asks for it; a name beyond the model's limit is not sent.
  auto* name = reinterpret_cast<char16_t*>(rec + 2);
  const bool logonRule = name[0] == 0 && !external && Udc_AuthCaps().logonName;
  if (logonRule) {
    const std::u16string logon = LogonName();
    std::memset(name, 0, 162);
    std::memcpy(name, logon.data(), std::min<size_t>(logon.size(), 80) * 2);
  }
  if (!Udc_RecipientNameFits(name)) std::memset(name, 0, 162);
  Udc_Escape(dc, DRVESC_SET_USER_SETTINGS, rec, sizeof rec, nullptr, 0);
  Cipher_Wipe(rec, sizeof rec);
  if (saved) RestoreDC(dc, saved);
  return 1;
}

int Udc_NeedsSecurityPopup(HANDLE printer, const DevOption* d, const OEMDEV* dev) {
  if (d->PopupUserSettingDlg == 1 && (dev->nOutputMethod == 3 || Udc_IsFixSecurePrint(printer, d))) return 1;
  return Sec_NeedsSecurePrintEntry(printer, d, dev) ? 1 : 0;
}

int Udc_SecurityPopupAtStartDoc(HANDLE printer, HDC dc) {
  Snapshot s;
  if (!Take(dc, s)) return -1;
  if (!Udc_NeedsSecurityPopup(printer, &s.devOption, &s.dev)) return 5;
  HMODULE u = Udc_LoadProcModule();
  if (!u) return 5;
  s.dev.nOutputMethod = 3;
  void* block[3] = {&s.dev, &s.devOption, &printer};
  const int answer = Udc_ShowJobPopup(u, "Popup_UserSettingSecurityDlg", block);
  if (answer == 1) Udc_Escape(dc, DRVESC_SET_PRIVATE_DEVMODE2, &s.dev, sizeof s.dev, nullptr, 0);
  return answer;
}

int Udc_CheckBoxFields(OEMDEV* dev, HANDLE printer, HMODULE u) {
  dev->szBoxFileName[30] = 0;
  dev->szBoxNumber[16] = 0;
  const UdcPrintServices svc = Udc_PrintServices();
  if (!svc.checkString(u, "BoxFileName", dev->szBoxFileName, 30, printer)) return 0;
  if (!svc.checkString(u, "BoxNum", dev->szBoxNumber, 16, printer)) return 0;
  if (!svc.checkMinMax(u, "BoxNum", dev->szBoxNumber, printer)) return 0;
  return 1;
}

bool Udc_StoreBoxTmp(const std::u16string& userKey, bool number, const char16_t* text) {
  if (userKey.empty()) return false;
  HKEY key = nullptr;
  if (Udc_OpenUserKeyForJob(nullptr, 0, true, userKey + (number ? u"\\BoxNumber" : u"\\BoxFileName"), &key) !=
      ERROR_SUCCESS)
    return false;
  size_t n = 0;
  while (text[n]) ++n;
  const LONG r = RegSetValueExW(key, number ? u"BoxNumberValueTmp" : u"BoxFileNameValueTmp", 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(n * 2 + 2));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

int Udc_BoxCheckAtStartDoc(HANDLE printer, HDC dc, void* com) {
  Snapshot s;
  if (!Take(dc, s)) return -1;
  if (s.dev.nOutputMethod != 7 && s.dev.nOutputMethod != 8) return 5;
  HMODULE u = Udc_LoadProcModule();
  if (!u) return 5;
  const std::u16string userKey = Udc_UserKeyPath(printer, false);
  Udc_StoreBoxTmp(userKey, false, u"");
  Udc_StoreBoxTmp(userKey, true, u"");
  if (Udc_CheckBoxFields(&s.dev, printer, u)) return 5;
  void* block[4] = {&s.dev, &s.devOption, &printer, com};
  const int answer = Udc_ShowJobPopup(u, "Popup_UserSettingDlgT2", block);
  if (answer == 1) {
    s.dev.szBoxFileName[30] = 0;
    s.dev.szBoxNumber[16] = 0;
    Udc_StoreBoxTmp(userKey, false, s.dev.szBoxFileName);
    Udc_StoreBoxTmp(userKey, true, s.dev.szBoxNumber);
  }
  return answer;
}

// Device authentication and account-track settings.
#include "devcom/auth/auth_settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/user_login.h"
#include "machine_types/machine_types.h"
#include "dialog_helpers/dialog_helpers.h"
#include "features/vocabulary.h"
#include "model_texts/model_texts.h"
#include "model_texts/system_texts.h"
#include "page_framework/msg_box.h"
#include "heapapi.h"
#include "winbase.h"
#include "vx/thread_slot.h"
#include "winspool.h"

namespace {

// Turns the int result of Opt_IsSelected into a bool so that the tests below can combine several
// options.
bool Selected(const DevOption* options, const DeviceOptionEntry* table, const char* feature, const char* option) {
  return Opt_IsSelected(options, table, feature, option) != 0;
}

// The device option needs the external server.
bool NeedsExternalServer(const DevOption* options, const DeviceOptionEntry* table, int engineOverride) {
  // The pure server choice counts whatever engineOverride says. The combined choice, device and
  // server, counts only while engineOverride is 0: with "DevUserAuthentic_EngineandISV" selected,
  // override 0 gives true and override 1 gives false.
  return Selected(options, table, "DevUserAuthentication", "DevUserAuthentic_InterSV") ||
         (Selected(options, table, "DevUserAuthentication", "DevUserAuthentic_EngineandISV") && !engineOverride);
}

// Gives the 1-based position of the field's text in `names`, or 0 when it matches none, so the
// order of each name list is the code itself: in the server kinds "Device" stands third and gives
// 3. The comparison is exact, including case.
int KindCode(const char (&field)[32], const char* const* names, int count) {
  // The field may fill all 32 bytes without a terminator. The copy has one byte more and starts
  // zeroed, so strcmp finds an end.
  char text[33] = {};
  std::memcpy(text, field, strnlen(field, 32));
  for (int i = 0; i < count; ++i)
    if (std::strcmp(text, names[i]) == 0) return i + 1;
  return 0;
}

// Language codes in the spelling RLVA_LanguageCodeFor hands out. A match ignores case and yields
// the entry itself, so changing the case of an entry here changes the text given for the device.
const char* const kLanguages[] = {
    "Ja", "En", "De", "Fr", "It", "Nl", "Es", "Da", "Cs", "Pt", "Sv", "No", "Fi", "Hu", "El", "Tr", "Zh_Tw",
    "Zh_Cn", "Ko", "Ru", "Hr", "Uk", "Ro", "Sl", "Ar", "Th", "Ms", "Pl", "aa", "ab", "af", "am", "as", "ay",
    "az", "ba", "be", "bg", "bh", "bi", "bn", "bo", "br", "ca", "co", "cy", "dz", "eo", "et", "eu", "fa",
    "fj", "fo", "fy", "ga", "gd", "gl", "gn", "gu", "ha", "he", "hi", "hy", "ia", "id", "ie", "ik", "is",
    "iu", "jw", "ka", "kk", "kl", "km", "kn", "ks", "ku", "ky", "la", "ln", "lo", "lt", "lv", "mg", "mi",
    "mk", "ml", "mn", "mo", "mr", "mt", "my", "na", "ne", "oc", "om", "or", "pa", "ps", "qu", "rm", "rn",
    "rw", "sa", "sd", "sg", "sh", "si", "sk", "sm", "sn", "so", "sq", "sr", "ss", "st", "su", "sw", "ta",
    "te", "tg", "ti", "tk", "tl", "tn", "to", "ts", "tt", "tw", "ug", "ur", "uz", "vi", "vo", "wo", "xh",
    "yi", "yo", "za", "zu", "Other"};
// A forgotten comma would join two neighbouring literals into one string and lose two codes
// without a compile error; the count catches that as well as a dropped line.
static_assert(std::size(kLanguages) == 141);

// Where the device option of `feature` stands in the table, and the position
// of `option` in its value list; false when either is missing.
bool FindChoice(const DeviceOptionEntry* table, const char* feature, const char* option, int* entry, LONG* choice) {
  // The table ends at an entry with an empty keyword or after kDevOptionChoices entries, whichever
  // comes first; a null table finds nothing. The index found also indexes
  // DevOption::nOptionChoice.
  for (int i = 0; table && i < kDevOptionChoices && table[i].head.keyword[0]; ++i) {
    char name[33] = {};
    std::memcpy(name, table[i].head.keyword, strnlen(table[i].head.keyword, 32));
    if (!Keyword_EqualsNoCase(name, feature)) continue;
    LONG j = 0;
    // The records of a value list differ in length: each gives its own size in bytes, and the step
    // to the next one adds that size. A zero size or an empty keyword ends the list, so the walk
    // cannot stand still on a record of size 0.
    for (const OptionRecord* v = table[i].list; v && v->size && v->keyword[0];
         v = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(v) + v->size), ++j) {
      char value[33] = {};
      std::memcpy(value, v->keyword, strnlen(v->keyword, 32));
      if (!Keyword_EqualsNoCase(value, option)) continue;
      *entry = i;
      *choice = j;
      return true;
    }
    // The first entry with the feature's name decides. When its list lacks the option, no later
    // entry is tried, and *entry and *choice stay as they were.
    return false;
  }
  return false;
}

// Copies at most 259 characters and writes no terminator, so `out` must be a zeroed buffer of 260
// characters, as LocalAlloc with LPTR provides in DevCom_PrepareDeviceInfoCache.
void CopyName(WCHAR* out, const WCHAR* name) {
  for (size_t i = 0; i < 259 && name[i]; ++i) out[i] = name[i];
}

// Null when no model context is current or it has no capabilities; callers here test for that
// before they read a capability.
const CmnDevCap* CurrentCap() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

const DeviceOptionEntry* CurrentTable() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Option tests.

int DevCom_IsUserAuthActive(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table,
                            int engineOverride) {
  // Authentication is off for a model without the capability, for the explicit "Dis" choice, and
  // for a choice that needs the external server on a model that cannot use one. Every other state
  // counts as on, including one where no known choice is selected. With
  // bCapInterimAuthenticSetting 0 and "DevUserAuthentic_EngineandISV" selected, engineOverride 0
  // gives 0 and engineOverride 1 gives 1.
  if (!cap || !cap->bCapUserAuthentication2) return 0;
  if (Selected(options, table, "DevUserAuthentication", "DevUserAuthentic_Dis")) return 0;
  if (NeedsExternalServer(options, table, engineOverride) && !cap->bCapInterimAuthenticSetting) return 0;
  return 1;
}

int DevCom_IsAccountTrackActive(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table) {
  // Tests for the "off" choice rather than the "on" one, so on a capable model account track is in
  // force unless it is explicitly disabled.
  return cap && cap->bCapAccountTrackSetting && !Selected(options, table, "DevAccountTrack", "DevAccountTrack_Dis")
             ? 1
             : 0;
}

int DevCom_IsSsoEnabled(const DevOption* options) {
  const CmnDevCap* cap = CurrentCap();
  // The capability has to be exactly 1; another non-zero value does not count here, unlike the
  // plain truth tests on the other capabilities.
  return cap && cap->bCapSingleSignOn == 1 && Selected(options, CurrentTable(), "DevSingleSignOn", "DevSSO_Ena") ? 1
                                                                                                               : 0;
}

int DevCom_UsesExternalServerAuth(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table,
                                  int engineOverride) {
  // Looks at the external-server capability but not at bCapUserAuthentication2, so a 1 here does
  // not by itself mean that DevCom_IsUserAuthActive gives 1 too.
  if (!cap || !cap->bCapInterimAuthenticSetting) return 0;
  return NeedsExternalServer(options, table, engineOverride) ? 1 : 0;
}

int DevOpt_GetPopupAuthAtPrint(const DevOption* options) { return options ? options->PopupAuthenticDlg : 0; }

// ---------------------------------------------------------------------------
// Kind codes.

int RLVA_GetAuthServerKind(const RlvaAuthCapability* capability) {
  // The order fixes the codes 1 to 6 that the switch in DevCom_ApplyAuthCapabilityToOptions relies
  // on; a new name belongs at the end, with the count passed below raised to match.
  static const char* const kNames[] = {"None", "Server", "Device", "MiddleServer", "DeviceAndServer",
                                       "DeviceAndExtServer"};
  return capability ? KindCode(capability->authKind, kNames, 6) : 0;
}

int RLVA_GetAccountTrackKind(const RlvaAuthCapability* capability) {
  static const char* const kNames[] = {"None", "AccountPassword", "Password", "OnWithUserAuthentication",
                                       "UserSelection"};
  return capability ? KindCode(capability->accountTrackKind, kNames, 5) : 0;
}

int RLVA_GetEncryptionKeyKind(const char* text) {
  if (!text) return 0;
  // Compared without regard to case, unlike the two kinds above, which go through KindCode and
  // must match exactly.
  static const char* const kNames[] = {"FactoryDefault", "UserDefined", "Unidentified"};
  for (int i = 0; i < 3; ++i)
    if (Keyword_EqualsNoCase(text, kNames[i])) return i + 1;
  return 0;
}

// Works in two stages: first the capability is translated into up to four option names, then each
// name is looked up in the table and its position written to `options`. A return of 1 means the
// translation produced something, not that an option was found or altered; *changed tells that.
int DevCom_ApplyAuthCapabilityToOptions(const RlvaAuthCapability* capability, const char* ssoService,
                                        DevOption* options, int* changed) {
  const CmnDevCap* cap = CurrentCap();
  const DeviceOptionEntry* table = CurrentTable();
  if (!capability || !options) return 0;
  // Without external-server support the two kinds that need such a server fall back to what the
  // model can do: "MiddleServer" becomes disabled, and "DeviceAndExtServer" becomes authentication
  // by the device alone.
  const bool interim = cap && cap->bCapInterimAuthenticSetting;
  const char* auth = nullptr;
  switch (RLVA_GetAuthServerKind(capability)) {
    case 1: auth = "DevUserAuthentic_Dis"; break;
    case 2: auth = "DevUserAuthentic_GeneralSV"; break;
    case 3: auth = "DevUserAuthentic_Engin"; break;
    case 4: auth = interim ? "DevUserAuthentic_InterSV" : "DevUserAuthentic_Dis"; break;
    case 5: auth = "DevUserAuthentic_EngineandGSV"; break;
    case 6: auth = interim ? "DevUserAuthentic_EngineandISV" : "DevUserAuthentic_Engin"; break;
    default: break;
  }
  const int track = RLVA_GetAccountTrackKind(capability);
  // Codes 2 to 5 differ in how the account is entered, but the option knows only on and off, so
  // all four select "Ena". Code 0, an unknown text, leaves the option alone.
  const char* account = track == 1 ? "DevAccountTrack_Dis" : track >= 2 ? "DevAccountTrack_Ena" : nullptr;
  if (!auth && !account) return 0;
  const char* publicUser = nullptr;
  const char* sso = nullptr;
  // Public user and single sign-on depend on authentication. When its kind is unknown both names
  // stay null, and the loop below skips them.
  if (auth) {
    publicUser = capability->publicUser == 1 ? "DevPublicUserAccess_OK" : "DevPublicUserAccess_NG";
    sso = ssoService && ssoService[0] ? "DevSSO_Ena" : "DevSSO_Dis";
  }
  const struct {
    const char* feature;
    const char* option;
  } wanted[] = {{"DevUserAuthentication", auth},
                {"DevAccountTrack", account},
                {"DevPublicUser", publicUser},
                {"DevSingleSignOn", sso}};
  bool any = false;
  // Each option is applied on its own: one that has no name, or that the current table lacks, is
  // passed over and the others are still set.
  for (const auto& w : wanted) {
    int entry = 0;
    LONG choice = 0;
    if (!w.option || !FindChoice(table, w.feature, w.option, &entry, &choice)) continue;
    // Writes and reports only a real difference, so applying the same capability a second time
    // leaves *changed at 0.
    if (options->nOptionChoice[entry] != choice) {
      options->nOptionChoice[entry] = choice;
      any = true;
    }
  }
  if (changed) *changed = any ? 1 : 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Texts.

void RLVA_GetLanguageCode(char* buffer, DWORD size) {
  char code[64] = {};
  const WCHAR* ui = Lang_GetUiLanguageCode();
  // Narrows the code to at most 63 characters. A character outside ASCII becomes '?', so it cannot
  // be mistaken for a letter of a table entry.
  for (size_t i = 0; ui && ui[i] && i + 1 < sizeof code; ++i) code[i] = ui[i] < 0x80 ? char(ui[i]) : '?';
  RLVA_LanguageCodeFor(code, buffer, size);
}

void RLVA_LanguageCodeFor(const char* code, char* buffer, DWORD size) {
  if (!buffer || !size) return;
  if (!code) code = "";
  const char* out = code;
  // The two Chinese codes come first because the UI writes them with a hyphen and the table with
  // an underscore, so the table search would miss them. Otherwise the search changes only case:
  // "ja" gives "Ja", while "en-us" matches no entry and passes through unchanged.
  if (Keyword_EqualsNoCase(code, "ZH-TW")) out = "Zh_Tw";
  else if (Keyword_EqualsNoCase(code, "ZH-CN")) out = "Zh_Cn";
  else
    for (const char* entry : kLanguages)
      if (Keyword_EqualsNoCase(code, entry)) {
        out = entry;
        break;
      }
  // Clearing the whole buffer supplies the terminator, as at most size - 1 characters are copied.
  // A short buffer cuts the code: "Zh_Tw" with size 3 leaves "Zh".
  std::memset(buffer, 0, size);
  std::memcpy(buffer, out, std::min<size_t>(std::strlen(out), size - 1));
}

const WCHAR* RLVA_GetErrorMessage(int32_t code, const char* detail) {
  // A check that never reached the device has its own message (421), so it
  // reads neither as an acceptance nor as the device's refusal.
  if (code == kVerifyNotChecked) {
    constexpr size_t kChars = 290;
    static vx::ThreadSlot slot;
    auto* text = static_cast<WCHAR*>(slot.Block(kChars * sizeof(WCHAR)));
    // An empty text after loading means message 421 is not to be had; the result then falls back
    // to the model's message 424, which may itself be null.
    MsgText_Load(421, text, kChars);
    if (text[0]) return text;
    return RLVA_GetMessageById(424);
  }
  // The model's table of device results, as every module reads it.
  return Rlva_MessageText(Ctx_Current(), code, detail);
}

const WCHAR* RLVA_GetMessageById(int32_t id) {
  const RlvaErrorMessageRow* rows = Rlva_MessageRows(Ctx_Current());
  for (int i = 0; i < kRlvaMessageRows; ++i)
    if (rows[i].number == id) return rows[i].text;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Interface versions.

int DevCom_IsWakeUpVersion(double v) {
  // Exact comparison works for values that come from the same decimal literals; a version reached
  // by arithmetic could differ in its last bits and match none. 5.211 is accepted here although
  // DevCom_GetVersionCode has no code for it.
  return v == 5.0 || v == 5.21 || v == 5.211 || v == 6.0 || v == 6.2 || v == 6.3 ? 1 : 0;
}

int DevCom_IsVersion63(double v) { return v == 6.3 ? 1 : 0; }

int DevCom_GetVersionCode(double v) {
  // The position plus one is the code, so the order must stay: 6.0 stands fourth and gives 4,
  // while 5.211 is absent and gives 0.
  static const double kVersions[] = {4.2, 5.0, 5.21, 6.0, 6.2, 6.3};
  for (int i = 0; i < 6; ++i)
    if (v == kVersions[i]) return i + 1;
  return 0;
}

int DevCom_GetSimpleLoginFlag(double version, const DevOption* options) {
  const CmnDevCap* cap = CurrentCap();
  // Either capability makes a simple-login model. The result runs the other way round from what
  // one might expect: 0 stands for simple login, and every missing condition leads to 1.
  const bool simpleModel = cap && (cap->nCapUserAuthentic_NoPassWordType == 2 || cap->bCapSimpleAuthentication);
  if (simpleModel && options && Selected(options, CurrentTable(), "OpSimpleAuth", "EnaOpSimpleAuth") &&
      DevCom_IsVersion63(version))
    return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// The device-information cache.

int DevCom_IsDeviceInfoCacheEnabled(const DevOption* options, HANDLE) {
  const CmnDevCap* cap = CurrentCap();
  const DeviceOptionEntry* table = CurrentTable();
  if (!cap || !cap->bCapDeviceInfoCache || !options) return 0;
  // An unknown machine type ends the test with 0, because the cache setting is looked up by type.
  // A missing phase does not: the lookup then gets null rather than an empty text.
  const char* machine = DevCom_GetInstalledMachineType(options, table);
  if (!machine) return 0;
  char type[33] = {};
  std::memcpy(type, machine, strnlen(machine, 32));
  const char* phase = DevCom_GetInstalledMachinePhase(options, table);
  char phaseText[33] = {};
  if (phase) std::memcpy(phaseText, phase, strnlen(phase, 32));
  // Starts at 0, so a lookup that sets nothing leaves the cache disabled.
  int32_t cache = 0;
  DevCom_LookupRelvaneVersionAndCache(cap, table, type, phase ? phaseText : nullptr, &cache);
  return cache ? 1 : 0;
}

int DevCom_PrepareDeviceInfoCache(const DevOption* options, WCHAR** driverName, WCHAR** printerName,
                                  HANDLE printer) {
  // Both results are cleared before anything can fail, so a caller may test or free them after
  // every return.
  if (driverName) *driverName = nullptr;
  if (printerName) *printerName = nullptr;
  const int enabled = DevCom_IsDeviceInfoCacheEnabled(options, printer);
  // Without both result pointers and a printer this is just the enabled test: it can return 1 with
  // no names filled in.
  if (!enabled || !driverName || !printerName || !printer) return enabled;
  DWORD needed = 0;
  // The first call, without a buffer, is expected to fail and serves to learn the size; a size of
  // 0 means even that was not available.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (!needed) return 0;
  auto* info = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
  if (!info) return 0;
  int result = 0;
  if (GetPrinterW(printer, 2, info, needed, &needed)) {
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info);
    if (p2->pPrinterName && p2->pPrinterName[0] && p2->pDriverName && p2->pDriverName[0]) {
      // Both buffers or neither: if one allocation fails, the other is released and the results
      // stay null. On success they pass to the caller, to be freed with LocalFree. LPTR zeroes
      // them, which CopyName needs; names are cut at 259 characters.
      auto* d = static_cast<WCHAR*>(LocalAlloc(LPTR, 260 * sizeof(WCHAR)));
      auto* p = static_cast<WCHAR*>(LocalAlloc(LPTR, 260 * sizeof(WCHAR)));
      if (d && p) {
        CopyName(d, p2->pDriverName);
        CopyName(p, p2->pPrinterName);
        *driverName = d;
        *printerName = p;
        result = 1;
      } else {
        if (d) LocalFree(d);
        if (p) LocalFree(p);
      }
    }
  }
  // The strings of PRINTER_INFO_2W lie inside this block, so it can go only after the names have
  // been copied.
  LocalFree(info);
  return result;
}

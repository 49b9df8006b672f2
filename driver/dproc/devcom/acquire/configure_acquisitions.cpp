// The Configure page's acquisitions.
#include "devcom/acquire/configure_acquisitions.h"

#include <cstring>
#include <memory>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/device_values.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/bidi/wait_dialog.h"
#include "devcom/caches/devinfo_cache.h"
#include "devcom/devcom_context.h"
#include "devcom/session/rlva_login.h"
#include "features/vocabulary.h"
#include "machine_types/machine_types.h"
#include "page_framework/msg_box.h"
#include "records/sheet_state.h"
#include "user_helpers/user_helpers.h"

namespace {

// How far Run goes: Options stops after the device's own answers, Machine continues to the session
// and the encryption setting, and Info does the same but also asks about a different machine and
// shows failure messages.
enum class Op { Options, Machine, Info };

using UsbStatusFn = void*(WINAPI*)(HANDLE);
using UsbDeleteFn = void*(WINAPI*)(void*);
using UsbModelFn = int(WINAPI*)(HANDLE, void*);
using UsbOptionsFn = int(WINAPI*)(HANDLE, void*, UINT, MibOptionItem*);
using UsbTraysFn = int(WINAPI*)(HANDLE, void*, UINT, TrayStatusItem*);
using IsEnableFn = int(WINAPI*)();
using GroupCountFn = int(WINAPI*)();
using Mib2Fn = BOOL(WINAPI*)(int, int, const char*, int*, int, MibOptionItem*, int, TrayStatusItem*, const char*,
                             int*, HANDLE, int32_t*, int, int, void*, void*, void*, void*, unsigned*);

// Looks the export up anew on each call. The result is null when the module or the export is
// absent, so each caller tests it before calling.
template <class F>
F Entry(const char* name) {
  HMODULE dd = Get_DDProcModule();
  return dd ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dd, name))) : nullptr;
}

// The arguments of all entry points in one positional aggregate. Those an operation does not have
// are passed as null, which is why the output pointers are tested before each write.
struct Call {
  Op op;
  HWND owner;
  HANDLE printer;
  RlvaComObject* com;
  DevOption* opt;
  OEMDEV* dev;
  PageWorkArea* work;
  OptionInfoBuffer* info;
  // Set to 1 when the user keeps the configured machine type; Run still returns 1 in that case.
  int* declined;
  int* reset;
  int* authChanged;
  int32_t* statusesOut;
  void* papersOut;
  int* paperCount;
};

// What the call tells the user, and whether the wait window shows.
struct Frame {
  // A reference, so the Call must outlive the frame; Run's parameter does.
  const Call& c;
  WaitDialog wait;
  int caption = 0, text = 0;  // the Relvane part's message
  // Only prepares the wait window. Run starts it later, once the address is known and the option
  // list is ready.
  Frame(const Call& call) : c(call) { WaitDlg_Construct(&wait, call.printer, kWaitMessage, kWaitAnimation); }
  // The window is stopped before the box opens, so the two do not show together. This message
  // appears for every operation that sets it, unlike those given to Fail.
  ~Frame() {
    WaitDlg_Stop(&wait);
    if (text) Msg_BoxInt(c.owner, caption, text, 0, MB_ICONINFORMATION, 0, 0);
  }
  // A failure message, shown by the telling operation only.
  int Fail(int message) {
    WaitDlg_Stop(&wait);
    if (c.op == Op::Info && message) Msg_BoxInt(c.owner, 7, message, 0, MB_ICONWARNING, 0, 0);
    return 0;
  }
};

// The four USB states have their own texts; other failures share 154.
int AddressMessage(int code) {
  switch (code) {
    case kAddrUsbNoBidi: return 290;
    case kAddrUsbOffline: return 291;
    case kAddrUsbPaused: return 292;
    case kAddrUsbJobs: return 293;
    default: return 154;
  }
}

// The value of the first option item named `name` (32 characters, case
// ignored), terminated; empty when there is none.
bool AnsweredValue(const OptionInfoBuffer* info, const char* name, char (&out)[33]) {
  // Cleared first, so out is an empty string on a false return and the 33rd byte ends a value that
  // fills its whole field.
  std::memset(out, 0, sizeof out);
  if (!info || !info->options) return false;
  for (int i = 0; i < info->optionCount; ++i) {
    const MibOptionItem& item = info->options[i];
    if (!Keyword_EqualsNoCaseN(item.name, name, sizeof item.name)) continue;
    std::memcpy(out, item.value, strnlen(item.value, sizeof item.value));
    return true;
  }
  return false;
}

// The USB half of the device part.
int AskOverUsb(const Call& c, Frame& f) {
  // All five exports must exist before anything is changed, even for Options, which never asks for
  // trays.
  const auto status = Entry<UsbStatusFn>("DDProc_GetPrinterStatus_USB");
  const auto remove = Entry<UsbDeleteFn>("DDProc_DeletePrinterStatus_USB");
  const auto model = Entry<UsbModelFn>("DDProc_IsSupportModel_USB");
  const auto options = Entry<UsbOptionsFn>("DDProc_OptionRequest_USB");
  const auto trays = Entry<UsbTraysFn>("DDProc_InputTrayStatus_USB");
  if (!status || !remove || !model || !options || !trays) return f.Fail(154);
  // The work area holds the status block between calls. The old one is deleted and the pointer
  // cleared before a new one is requested, so a failure cannot leave a pointer to a deleted block.
  if (void* old = c.work->pUsbStatus) {
    remove(old);
    c.work->pUsbStatus = nullptr;
  }
  void* block = status(c.printer);
  c.work->pUsbStatus = block;
  if (!block) return f.Fail(154);
  // The device was reached but is not a supported model, hence 153 and not 154.
  if (!model(c.printer, block)) return f.Fail(153);
  OptionInfoBuffer& info = *c.info;
  // The results of these two requests are not checked: once the model is accepted, the USB part
  // counts as answered.
  if (info.optionCount && info.options) options(c.printer, block, UINT(info.optionCount), info.options);
  if (c.op != Op::Options && info.trayCount && info.trays) trays(c.printer, block, UINT(info.trayCount), info.trays);
  return 1;
}

// The network half: one library query, the group-cached answers handed on.
int AskOverNetwork(const Call& c, Frame& f, bool cached, BidiGroupStatus& groups, BidiCachedAnswers* answers) {
  // Everything is requested in a single call, and the mask says what. In the cached variant that
  // call also fills the group states and, except for Options, the raw answers that Run later opens
  // its session from.
  const auto mib2 = Entry<Mib2Fn>("DDProc_GetPrinterInfo_MIB2");
  if (!mib2) return f.Fail(154);
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(c.printer, community, sizeof community);
  DevCom_WarmUpClient();
  uint32_t mask;
  // The cached variant adds the bit 0x400 for Options, and 0x3C00 for the other operations in the
  // next line.
  if (c.op == Op::Options) mask = cached ? 0x14427 : 0x14027;
  else mask = (cached ? 0x1FF77 : 0x1C377) | Bidi_SimpleLoginBits();
  // Answer buffers go along only when a later step will use them; Options returns before that
  // point.
  const bool buffers = cached && c.op != Op::Options;
  int found = 0, error = 0;
  unsigned papers = 0;
  OptionInfoBuffer& info = *c.info;
  const BOOL ok = mib2(int(mask), 0, c.work->szDeviceAddress, &found, info.optionCount, info.options,
                       info.trayCount, info.trays, community, &error, c.printer, cached ? groups.status.get() : nullptr,
                       cached ? DevCom_GetVersionCode(Bidi_RelvaneVersion(c.opt)) : 0, buffers ? 1 : 0,
                       buffers ? answers->config : nullptr, buffers ? answers->auth : nullptr,
                       buffers ? answers->encryption : nullptr, buffers ? answers->customPapers : nullptr, &papers);
  // Wiped directly after its only use and ahead of the failure returns, so no path leaves the
  // community string on the stack.
  Cipher_Wipe(community, sizeof community);
  // A failed call gives 154; a call that worked but found no suitable device gives 153.
  if (!ok) return f.Fail(154);
  if (!found) return f.Fail(153);
  if (buffers) {
    if (c.statusesOut) {
      const auto count = Entry<GroupCountFn>("DDProc_BdcGroupTableCnt");
      // Copies no more states than both the library's table and the local array have; without the
      // export, none.
      const int n = count ? count() : 0;
      for (int i = 0; i < n && i < groups.count; ++i) c.statusesOut[i] = groups.status[i];
    }
    if (c.papersOut && c.paperCount && papers) {
      // The device's count is limited to what the buffer holds. With no papers reported, neither
      // output is written, so the caller must set the count beforehand.
      const int n = papers < unsigned(kCustomPaperAnswers) ? int(papers) : kCustomPaperAnswers;
      std::memcpy(c.papersOut, answers->customPapers, size_t(n) * kCustomPaperAnswerSize);
      *c.paperCount = n;
    }
  }
  return 1;
}

// The machine check of the telling operation: false when the user keeps
// the set machine type (nothing more is asked).
bool ConfirmMachine(const Call& c, Frame& f) {
  // No question is asked under automatic acquisition or when the answered machine is the
  // configured one.
  if (c.opt->nAutoAcquisition || !DevCom_AnsweredOtherMachine(c.info, c.opt)) return true;
  // Stopped so the wait window does not compete with the question, and started again below because
  // more requests follow after a Yes.
  WaitDlg_Stop(&f.wait);
  // Anything other than Yes counts as keeping the set machine.
  if (Msg_BoxInt(c.owner, 8, 438, 0, MB_YESNO | MB_ICONQUESTION, 0, 0) != IDYES) {
    if (c.declined) *c.declined = 1;
    return false;
  }
  if (const ModelContext* ctx = Ctx_Current()) DevCom_ResetMachineOptions(c.opt, ctx->defaultDevOption);
  if (c.reset) *c.reset = 1;
  WaitDlg_Start(&f.wait, c.owner);
  return true;
}

// The interface version: the device options', else the one the answered
// machine type and phase give.
double RelvaneVersion(const Call& c) {
  // The option list is only consulted when the device options give 0. An answered phase refines
  // the lookup, and a missing or empty one is passed as null.
  const double version = Bidi_RelvaneVersion(c.opt);
  if (version != 0) return version;
  char machine[33], phase[33];
  if (!AnsweredValue(c.info, "OpMachine", machine) || !machine[0]) return 0;
  const bool hasPhase = AnsweredValue(c.info, "OpMachinePhase", phase) && phase[0];
  return DevCom_LookupRelvaneVersion(DevCom_Cap(), DevCom_Table(), machine, hasPhase ? phase : nullptr);
}

// Carries the capability read by the session into the device options. The change flag goes to a
// local first, because authChanged may be null.
void MapCapability(const Call& c, RlvaSession* s) {
  int changed = 0;
  c.info->settingsApplied = DevCom_ApplyAuthCapabilityToOptions(&s->capability, s->ssoService, c.opt, &changed);
  if (c.authChanged) *c.authChanged = changed;
}

bool PasswordMismatch(const RlvaSession* s) {
  return s->detail && lstrcmpiA(s->detail, "GeneralPasswordMismatch") == 0;
}

// The encryption setting, standard variant: the driver's own request when it
// may log in by itself, else the user's login and the plain request.
void EncryptionStandard(const Call& c, Frame& f, RlvaSession* s, double version, int external, int engine) {
  // Exactly one way is tried: if the driver has a usable password, its refusal ends the matter
  // with 447 and no login follows. On failure extraValid keeps the 0 that Run gave it.
  BidiSecret password;
  Bidi_DriverPasswordText(c.printer, c.work, password);
  auto* extra = reinterpret_cast<RlvaEncryptionSetting*>(c.info->extra);
  if (const char* pw = Bidi_DriverPassword(s, password.text)) {
    if (RLVA_QueryEncryptionSettingForDriver(s, pw, extra)) c.info->extraValid = 1;
    else if (PasswordMismatch(s)) f.caption = 8, f.text = 447;
    return;
  }
  // Has to stay alive during the login, which may receive its address.
  uint32_t simple = 0;
  if (DevCom_LoginByAuthMode(0, s, c.printer, c.dev, c.opt, external, engine,
                             DevCom_SimpleLoginArg(version, c.opt, simple)))
    c.info->extraValid = RLVA_SessGetEncryptionSetting(s, extra) ? 1 : 0;
  else
    f.caption = 8, f.text = 441;
}

// The encryption setting, group-cached: by the device's encryption state.
void EncryptionCached(const Call& c, Frame& f, RlvaSession* s, int cacheMode, const WCHAR* printerName,
                      const WCHAR* driverName, const BidiGroupStatus& groups, const BidiCachedAnswers& answers) {
  // Unlike the standard variant this never logs the user in: the answer comes from the reported
  // state, the cache, or a request with the driver's password.
  BidiSecret password;
  Bidi_DriverPasswordText(c.printer, c.work, password);
  uint32_t state = 0;
  std::memcpy(&state, answers.encryption + 4, sizeof state);
  // State 0 is settled without a request: the setting counts as valid and nothing is written to
  // extra here.
  if (state == 0) {
    c.info->extraValid = 1;
    return;
  }
  // Only state 1 leads on to the cache or the device. Any other value leaves the setting invalid,
  // without a message.
  if (state != 1) return;
  // Stored data may be used only in cache mode 1 and when the device did not flag this group as
  // needing a query.
  const bool current = cacheMode == 1 && !DevInfo_IsGroupToQuery(groups.status.get(), kKindEncryptionInfo);
  if (current)
    if (void* v = DevInfo_ReadEncryptionInfo(DevCom_Vendor(), printerName, driverName, c.printer,
                                             sizeof(RlvaEncryptionSetting))) {
      std::memcpy(c.info->extra, v, sizeof(RlvaEncryptionSetting));
      DevInfo_Free(v);
      c.info->extraValid = 1;
      return;
    }
  // No request goes without a password of the driver's own.
  if (!password.text[0]) return;
  auto* extra = reinterpret_cast<RlvaEncryptionSetting*>(c.info->extra);
  if (RLVA_QueryEncryptionSettingForDriver(s, password.text, extra)) {
    c.info->extraValid = 1;
    // Reached only after the cache read above found nothing, so the fresh answer is stored for the
    // next call.
    if (current) DevInfo_WriteEncryptionInfo(DevCom_Vendor(), printerName, driverName, extra, c.printer, sizeof *extra);
  } else if (PasswordMismatch(s)) {
    f.caption = 8, f.text = 447;
  }
}

// Run declares this after its Frame, so it is destroyed first: the session is closed and the names
// are freed before the Frame's message box waits for the user.
struct SessionEnd {
  RlvaSession* s = nullptr;
  WCHAR* driverName = nullptr;
  WCHAR* printerName = nullptr;
  ~SessionEnd() {
    RLVA_CloseSession(s);
    if (driverName) LocalFree(driverName);
    if (printerName) LocalFree(printerName);
  }
};

// The common sequence: locate the device, ask it for options and trays, then open a session for
// the authentication and encryption settings. 0 means the device part or a required step failed.
// Once the device has answered, most shortfalls still give 1, and extraValid, settingsApplied and
// the work-area flags tell how far it got.
int Run(const Call& c) {
  // Both outputs are reset before the first return, so the caller never reads a stale value.
  if (c.reset) *c.reset = 0;
  if (c.declined) *c.declined = 0;
  if (!Get_DDProcModule() || !c.opt || !c.work || !c.info) return 0;
  const bool cached = DevCom_IsDeviceInfoCacheEnabled(c.opt, c.printer) != 0;
  if (cached && !Entry<GroupCountFn>("DDProc_BdcGroupTableCnt")) return 0;
  Frame f(c);
  // D1, D2.
  BidiGroupStatus groups;
  if (cached && !groups.Make()) return 0;
  auto answers = std::make_unique<BidiCachedAnswers>();
  // These three are cleared ahead of the first step that can fail on the device's side, so they
  // describe this call only.
  c.work->bDeviceLocated = 0;
  c.work->bDeviceAnswered = 0;
  c.info->extraValid = 0;
  // D3, D4: the address, with the USB check.
  WCHAR name[261] = {};
  if (!Cmn_GetPrinterName(c.printer, name, 261)) return f.Fail(154);
  char address[64] = {};
  int usb = 0;
  const int code = DevCom_GetDeviceAddress(1, Get_DDProcModule(), name, c.opt, &usb, address, sizeof address);
  // One USB result besides kAddrOk is let through: kAddrUsbJobsKept still allows the device to be
  // asked.
  if (code != kAddrOk && code != kAddrUsbJobsKept) return f.Fail(AddressMessage(code));
  std::memcpy(c.work->szDeviceAddress, address, sizeof address);
  c.work->bUsbPort = usb ? 1 : 0;
  const auto enabled = Entry<IsEnableFn>("DDProc_IsEnableBdcLib");
  // Only a network device needs the library to be enabled; a missing export counts as not enabled.
  if (!usb && !(enabled && enabled())) return f.Fail(152);
  // D5.
  c.work->bDeviceLocated = 1;
  // The list is emptied and then prepared before the device is asked, since both device halves
  // fill in the items already laid out there.
  DevCom_ClearOptionInfo(c.info);
  if (!DevCom_PrepareOptionInfo(c.info, c.opt, DevCom_Cap(), DevCom_Table())) return f.Fail(154);
  WaitDlg_Start(&f.wait, c.owner);
  // D6, D7.
  if (!(usb ? AskOverUsb(c, f) : AskOverNetwork(c, f, cached, groups, answers.get()))) return 0;
  // D8, D9.
  c.work->bDeviceAnswered = 1;
  // Options ends here, which is why its entry point can pass null for the COM object and the
  // settings.
  if (c.op == Op::Options) return 1;
  // Keeping the old machine is not a failure: the device's answers stay, and only the session part
  // is left out.
  if (c.op == Op::Info && !ConfirmMachine(c, f)) return 1;

  // R1.
  SessionEnd end;
  // The names are written straight into end, so each return below frees them.
  const int cacheMode = cached ? DevCom_PrepareDeviceInfoCache(c.opt, &end.driverName, &end.printerName, c.printer) : 0;
  // Over USB there is no session; the option and tray answers are all that is acquired.
  if (usb) return 1;
  // R2, R3.
  if (c.com) c.com->configCached = 0, c.com->capabilityCached = 0;
  // Must come after the device part, because the version may have to be derived from the machine
  // type just answered. A version of 0 ends the call as a success without a session.
  const double version = RelvaneVersion(c);
  if (version == 0) return 1;
  // R4.
  const int engine = c.work->nAuthUseEngine;
  if (!cached) {
    end.s = RLVA_OpenSession(version, c.com, c.work->szDeviceAddress, c.opt);
    if (!end.s) return 1;
    if (!Bidi_StoreSsoHost(c.printer, c.opt, end.s)) return 0;
    // The capability is applied only if this refresh succeeded, whereas the cached branch applies
    // it whatever its refresh returned.
    if (RLVA_RefreshMiddleServer(end.s, c.com, c.printer, 1, engine)) MapCapability(c, end.s);
  } else {
    end.s = DevCom_OpenConfiguredSession(cacheMode, end.printerName, end.driverName, version, c.com,
                                         c.work->szDeviceAddress, c.printer, c.opt, 1, groups.status.get(),
                                         answers->config, answers->auth);
    if (!end.s) return 1;
    RLVA_RefreshMiddleServerCached(end.s, c.com, c.printer, DevCom_IsDriverRequestVersion(version) == 1 ? 0 : 1,
                                   answers->auth, engine);
    MapCapability(c, end.s);
  }
  // R5.
  const CmnDevCap* cap = DevCom_Cap();
  // The user store and the interim data are loaded before either encryption function runs, because
  // the password and login steps come after them. The encryption outcome does not change the
  // returned 1.
  if (cap && cap->bCapEncryptionKey) {
    const int external = DevCom_UsesExternalServerAuth(cap, c.opt, DevCom_Table(), engine);
    Bidi_LoadUserStoreOnce(c.printer, c.work, c.dev, c.opt, external);
    Bidi_CopyInterimOnce(c.printer, c.work);
    if (!cached) EncryptionStandard(c, f, end.s, version, external, engine);
    else EncryptionCached(c, f, end.s, cacheMode, end.printerName, end.driverName, groups, *answers);
  }
  // R6.
  return 1;
}

}  // namespace

// Restores only what belongs to a particular machine: tray media, the encryption key with its
// switch and length, and the option choices with their count. All other device options keep their
// values.
void DevCom_ResetMachineOptions(DevOption* opt, const DevOption& defaults) {
  if (!opt) return;
  std::memcpy(opt->TrayMedia, defaults.TrayMedia, sizeof opt->TrayMedia);
  opt->nUseEncryptionKey = defaults.nUseEncryptionKey;
  std::memcpy(opt->szEncryptionKey, defaults.szEncryptionKey, sizeof opt->szEncryptionKey);
  opt->nEncryptionKeyLen = defaults.nEncryptionKeyLen;
  opt->OptionCount = defaults.OptionCount;
  std::memcpy(opt->nOptionChoice, defaults.nOptionChoice, sizeof opt->nOptionChoice);
}

// Answers 0 also when it cannot tell, that is when the device gave no OpMachine item or no
// installed type is known, so the user is not asked without grounds.
int DevCom_AnsweredOtherMachine(const OptionInfoBuffer* info, const DevOption* opt) {
  char answered[33];
  if (!AnsweredValue(info, "OpMachine", answered)) return 0;
  const char* installed = DevCom_GetInstalledMachineType(opt, DevCom_Table());
  if (!installed) return 0;
  // At most 31 characters are compared, ignoring case.
  return Keyword_EqualsNoCaseN(answered, installed, 31) ? 0 : 1;
}

// The COM object and the settings are accepted but not passed on, since this operation never
// reaches the steps that use them.
int DevCom_AcquireDeviceOptions(HWND owner, HANDLE printer, RlvaComObject*, DevOption* opt, OEMDEV*,
                                PageWorkArea* work, OptionInfoBuffer* info) {
  return Run({Op::Options, owner, printer, nullptr, opt, nullptr, work, info, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr});
}

int DevCom_AcquireEncryptionAndMachine(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                       PageWorkArea* work, int* reserved, int* authChanged, OptionInfoBuffer* info,
                                       int32_t* statusesOut, void* customPapersOut, int* customPaperCount) {
  // Only zeroed; nothing else is reported through it.
  if (reserved) *reserved = 0;
  // Zeroed here because Run writes it only when it gets as far as applying the capability.
  if (authChanged) *authChanged = 0;
  return Run({Op::Machine, owner, printer, com, opt, dev, work, info, nullptr, nullptr, authChanged, statusesOut,
              customPapersOut, customPaperCount});
}

// The same acquisition for callers that do not want to hear about changed authentication settings.
int DevCom_ReacquireEncryptionAndMachine(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt,
                                         OEMDEV* dev, PageWorkArea* work, OptionInfoBuffer* info,
                                         int32_t* statusesOut, void* customPapersOut, int* customPaperCount) {
  return DevCom_AcquireEncryptionAndMachine(owner, printer, com, opt, dev, work, nullptr, nullptr, info, statusesOut,
                                            customPapersOut, customPaperCount);
}

// The only operation that hands over declined and devOptionReset, as only it asks the user about a
// different machine. Both are set to 0 by Run itself.
int DevCom_AcquireEncryptionInfo(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                 PageWorkArea* work, OptionInfoBuffer* info, int* declined, int* devOptionReset,
                                 int* authChanged, int32_t* statusesOut, void* customPapersOut,
                                 int* customPaperCount) {
  if (authChanged) *authChanged = 0;
  return Run({Op::Info, owner, printer, com, opt, dev, work, info, declined, devOptionReset, authChanged, statusesOut,
              customPapersOut, customPaperCount});
}

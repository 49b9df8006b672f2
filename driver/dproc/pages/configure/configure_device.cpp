// The Configure page's device acquisitions: at activation, Refresh and after
// the Acquisition Setting dialog, with the answers mapped into the sheet's
// record; locating the device without asking it; the SNMP read community;
// and storing the driver's own device login at apply.
#include <cstring>
#include <memory>
#include <new>

#include "cipher/cipher.h"
#include "configure/configure_internal.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/device_link.h"
#include "dialog_helpers/dialog_helpers.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_kit/page_kit.h"
#include "popup_launcher/popup_launcher.h"
#include "records/sheet_state.h"
#include "model_defaults/custom_media.h"
#include "user_helpers/user_helpers.h"

namespace {

// Entries of the device-dependent module; a module that is not loaded or
// lacks one counts as a device library that can't be used.
template <typename Fn>
Fn DeviceEntry(const char *name) {
  // Looked up anew on each call, so no pointer is kept across a change of the module. Nothing
  // checks the type: Fn must match the entry's real signature and calling convention.
  HMODULE module = Get_DDProcModule();
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name))) : nullptr;
}
bool LibraryUsable() {
  auto fn = DeviceEntry<int(WINAPI *)()>("DDProc_IsEnableBdcLib");
  return fn && fn() != 0;
}

// One acquisition: the answers (null when memory for it ran out) and
// whether the device answered.
struct Acquired {
  // Null answers and a zero `ok` are different outcomes: the first means out of memory, the second
  // a silent device. Callers test the pointer before they read anything.
  std::unique_ptr<CfgAnswers> answers;
  int ok = 0;
};
// The flags belong to the caller, who must zero them, because they stay untouched when no service
// is installed.
Acquired Acquire(CfgAcquisition kind, HWND page, const PageContext *context, int flags[3]) {
  Acquired a;
  // The nothrow form yields null instead of an exception, and the braces start the answers from
  // their initial values, so parts the service does not fill are not random.
  a.answers.reset(new (std::nothrow) CfgAnswers{});
  if (!a.answers) return a;
  const CfgPageServices &services = CfgPage_Services();
  // Without a device service the device stays silent.
  a.ok = services.acquire ? services.acquire(kind, page, context, a.answers.get(), flags) : 0;
  // The service's own shortage of memory is turned into the same state as a failed allocation
  // here, so callers have one case to handle.
  if (a.ok == kCfgAcquireNoMemory) {
    a.answers.reset();
    a.ok = 0;
  }
  return a;
}

void Changed(HWND page) { Page_NotifyChanged(page); }

// The page is marked changed only when an answer altered the record, but the controls are
// refreshed either way. The states come last because they are worked out after the refresh.
void MapOptions(HWND page, const PageContext *context, const CfgAnswers &answers) {
  DevOption *options = Sheet_GetDeviceOptions(context);
  if (!options) return;
  if (CfgPage_MapOptionAnswers(cfg::Table(), answers.options, answers.optionCount, *options)) Changed(page);
  cfg::RefreshFromRecord(page, context);
  CfgPage_UpdateControlStates(page, context);
}

// Works on the record alone and touches no control, so the handlers refill the media list
// themselves afterwards. A missing media work area or option record makes it do nothing.
void MapTrays(const PageContext *context, const CfgAnswers &answers) {
  ModelContext *ctx = Ctx_Current();
  DevOption *options = Sheet_GetDeviceOptions(context);
  const auto *lists = ctx ? static_cast<const MediaTypeLists *>(ctx->mediaWork) : nullptr;
  if (!options || !lists) return;
  CfgPage_MapTrayAnswers(*lists, ctx->defaultDevOption, cfg::Cap() ? cfg::Cap()->nCapDlg_MediaType : 0,
                         answers.trays, answers.trayCount, *options);
}

// The device's custom media: slot k takes the name the device gave when
// its paper keyword names one of the model's custom media (case counts).
int MapCustomMedia(const PageContext *context, const CfgAnswers &answers) {
  const CmnDevCap *cap = cfg::Cap();
  DevOption *options = Sheet_GetDeviceOptions(context);
  if (!cap || !cap->bCapCustomMediaType || !options) return 0;
  if (const DevCapMediaType *list = cap->pCustomMediaType) {
    // The count comes with the device's answers and is held to the slots of the record.
    for (int k = 0; k < answers.customMediaCount && k < kCustomMediaSlots; ++k) {
      for (const DevCapMediaType *m = list; m->h.szKeyword[0]; ++m) {
        // A keyword that matches none of the model's media leaves the slot with its earlier value
        // and name.
        if (std::strncmp(m->h.szKeyword, answers.customMedia[k].keyword, 32) != 0) continue;
        options->CustomMedia[k].wMediaValue = static_cast<SHORT>(m->h.nValue);
        std::memcpy(options->CustomMedia[k].szName, answers.customMedia[k].name, sizeof options->CustomMedia[k].szName);
        // A name that fills the field arrives without a terminator, so the last unit is forced to
        // zero.
        options->CustomMedia[k].szName[127] = 0;
        break;
      }
    }
  }
  // Applied even when no slot was changed, so the names already in the record take effect too.
  Prc_ApplyCustomMediaNames(options);
  return 1;
}

void MapEncryption(HWND page, const PageContext *context, const CfgAnswers &answers) {
  DevOption *options = Sheet_GetDeviceOptions(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  const CmnDevCap *cap = cfg::Cap();
  if (!options || !work) return;
  // `ran` tells that a key answer was taken over, `changed` that it differs from the record.
  // Together they decide below whether the page is marked changed and how it is refreshed.
  bool ran = false, changed = false;
  if (cap && cap->bCapEncryptionKey && answers.keyAnswered) {
    ran = true;
    int mode = DevCom_EncryptionModeFromText(answers.keyMode);
    // A mode text that gives 0 is treated as mode 1. Of all modes only 2 switches the use of the
    // key on, so such an answer switches it off.
    if (mode == 0) mode = 1;
    work->bEncryptionAnswered = 1;
    work->nEncryptionMode = static_cast<int16_t>(mode);
    std::memset(work->szDeviceEncryptionKey, 0, sizeof work->szDeviceEncryptionKey);
    // The device's key takes at most 20 characters and may come without a terminator, hence the
    // strnlen with the same limit further down.
    std::memcpy(work->szDeviceEncryptionKey, answers.keyText, 20);
    BYTE stored[73] = {};
    std::memcpy(stored, options->szEncryptionKey, sizeof stored);
    // A length outside 1 to 73 can't describe this buffer and counts as no stored key: 80 is
    // handled like 0, and the comparison then runs against an empty text.
    const DWORD length = options->nEncryptionKeyLen > 0 && options->nEncryptionKeyLen <= 73
                             ? static_cast<DWORD>(options->nEncryptionKeyLen) : 0;
    // The key is deciphered in place, so from here on the local buffer holds plain text until the
    // wipe below.
    if (length) Cipher_DecryptPassword(Sheet_GetPrinterHandle(context), stored, length, sizeof stored);
    else stored[0] = 0;
    stored[72] = 0;
    const SHORT use = mode == 2 ? 1 : 0;
    if (options->nUseEncryptionKey != use) {
      options->nUseEncryptionKey = use;
      CheckDlgButton(page, cfg::kKeyCheck, use ? BST_CHECKED : BST_UNCHECKED);
      changed = true;
    }
    const char *plain = reinterpret_cast<const char *>(stored);
    // The case of letters makes no difference, but the length does: a stored key of 24 characters
    // that begins with the device's 20 would pass the comparison of 20 characters alone. A
    // difference marks the page changed; the stored key itself is not rewritten here.
    if (std::strlen(plain) != strnlen(work->szDeviceEncryptionKey, 20) ||
        !Keyword_EqualsNoCaseN(plain, work->szDeviceEncryptionKey, 20))
      changed = true;
    Cipher_Wipe(stored, sizeof stored);
  }
  // Without an authentication or key answer the record has not moved since the options were
  // mapped, so the constraints are checked instead of refreshing the controls again.
  if (answers.authAnswered || ran) {
    if (changed) Changed(page);
    cfg::RefreshFromRecord(page, context);
  } else {
    Page_DoConstraints(0, page, cfg::ConstraintTip(page), cfg::kRefresh, -1, nullptr);
  }
  CfgPage_UpdateControlStates(page, context);
}

// Finds the device's address without asking the device: 1 when it is on a
// USB port or the device library can reach it.
int Locate(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!work) return 0;
  // Both flags fall before the first step that can fail, so a search that breaks off leaves the
  // device as not located.
  work->bDeviceLocated = 0;
  work->bDeviceAnswered = 0;
  WCHAR name[261] = {};
  if (!Cmn_GetPrinterName(Sheet_GetPrinterHandle(context), name, 261)) return 0;
  int usb = 0;
  if (DevCom_GetDeviceAddress(1, Get_DDProcModule(), name, Sheet_GetDeviceOptions(context), &usb,
                              work->szDeviceAddress, sizeof work->szDeviceAddress) != kAddrOk)
    return 0;
  work->bUsbPort = usb ? 1 : 0;
  // A USB device needs no library. Any other counts as located only with a usable library, even
  // though its address has been found by now.
  if (!work->bUsbPort && !LibraryUsable()) return 0;
  work->bDeviceLocated = 1;
  return 1;
}

// Does nothing unless MapEncryption has taken a key answer, because bEncryptionAnswered is set
// there. Callers therefore clear the flag or map first.
void ShowKeyAgain(HWND page, const PageContext *context) {
  const DevOption *options = Sheet_GetDeviceOptions(context);
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!options || !work || !work->bEncryptionAnswered) return;
  CheckDlgButton(page, cfg::kKeyCheck, options->nUseEncryptionKey ? BST_CHECKED : BST_UNCHECKED);
  CfgKey_ShowAtActivation(page, context);
}

}  // namespace

// Returns 0 only when memory for the answers ran out. A silent device, a skipped acquisition and a
// missing record all return 1.
int CfgDevice_AcquireAtActivation(HWND page, const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  DevOption *options = Sheet_GetDeviceOptions(context);
  if (!work || !options) return 1;
  // The activation that follows an apply does not ask the device unless its information cache is
  // enabled. The flag is used up here, so the next activation asks again.
  if (work->bJustApplied && DevCom_IsDeviceInfoCacheEnabled(options, Sheet_GetPrinterHandle(context)) != 1) {
    work->bJustApplied = 0;
    return 1;
  }
  // An answer from an earlier activation must not count for this one; MapEncryption sets the flag
  // again if the device answers with a key.
  work->bEncryptionAnswered = 0;
  if (!options->nAutoAcquisition) {
    Locate(context);
    return 1;
  }
  int flags[3] = {};
  Acquired a = Acquire(kCfgAcquireAtActivation, page, context, flags);
  if (!a.answers) return 0;
  if (a.ok) {
    // The trays go into the record before the media list is refilled. Options and encryption
    // follow, as both end by updating the control states, which then reflect all the answers.
    MapTrays(context, *a.answers);
    cfg::RefillMediaList(page, context);
    MapCustomMedia(context, *a.answers);
    MapOptions(page, context, *a.answers);
    MapEncryption(page, context, *a.answers);
  }
  // Looked at even when the device stayed silent, since the service can set the flags without a
  // usable answer.
  if (flags[0] || flags[1]) Changed(page);
  return 1;
}

// Returns 1 when the user declines and 0 in the other cases, whether or not the device answered.
int CfgDevice_OnRefresh(HWND page, const PageContext *context) {
  if (Msg_BoxInt(page, 8, 155, 0, MB_YESNO | MB_ICONQUESTION, 0, 0) == IDNO) return 1;
  PageWorkArea *work = Sheet_GetWorkArea(context);
  int flags[3] = {};  // cancelled, defaults restored, authentication changed
  Acquired a = Acquire(kCfgAcquireRefresh, page, context, flags);
  if (!a.answers) return 0;
  // Answers of a cancelled acquisition are dropped, even if the device had replied.
  if (a.ok && !flags[0] && work) {
    if (flags[1] || flags[2]) Changed(page);
    MapOptions(page, context, *a.answers);
    // Cleared between the two mappings, so ShowKeyAgain acts on a key from this refresh and not on
    // an older one.
    work->bEncryptionAnswered = 0;
    MapEncryption(page, context, *a.answers);
    ShowKeyAgain(page, context);
    const int index = cfg::SelectedOptionIndex(page);
    // The new answers can affect the option selected in the list, so its constraints are checked
    // again; a negative index means that none is selected.
    if (index >= 0) Page_DoConstraints(0, page, cfg::ConstraintTip(page), cfg::kOptionList, index, nullptr);
    CfgPage_UpdateControlStates(page, context);
    MapTrays(context, *a.answers);
    MapCustomMedia(context, *a.answers);
  }
  // Also reached after a cancelled or unanswered refresh, so the picture and the list are rebuilt
  // in those cases too.
  Page_InvalidatePicture(page);
  cfg::RefillMediaList(page, context);
  return 0;
}

int CfgDevice_OnAcquisitionSetting(HWND page, const PageContext *context) {
  DevOption *options = Sheet_GetDeviceOptions(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!options || !work) return 1;
  // The dialog edits the option record and the work area directly, so the earlier values are
  // copied first; they are the only way to tell whether OK changed anything.
  const SHORT autoBefore = options->nAutoAcquisition;
  const BYTE targetBefore = options->byAcquisitionTarget;
  const SHORT proxyBefore = options->nUseProxy;
  WCHAR addressBefore[64], passwordBefore[73], communityBefore[65];
  std::memcpy(addressBefore, options->szAcquisitionAddress, sizeof addressBefore);
  std::memcpy(passwordBefore, work->szDrvPassword, sizeof passwordBefore);
  std::memcpy(communityBefore, work->szReadCommunity, sizeof communityBefore);
  if (AcquisitionSettingDlg_Open(page, reinterpret_cast<LPARAM>(context)) != 1) {
    Cipher_Wipe(passwordBefore, sizeof passwordBefore);
    return 1;
  }
  // The arrays are compared over their full size, so characters left behind a terminator count as
  // a difference too.
  const bool same = autoBefore == options->nAutoAcquisition && targetBefore == options->byAcquisitionTarget &&
                    proxyBefore == options->nUseProxy &&
                    std::memcmp(addressBefore, options->szAcquisitionAddress, sizeof addressBefore) == 0 &&
                    std::memcmp(passwordBefore, work->szDrvPassword, sizeof passwordBefore) == 0 &&
                    std::memcmp(communityBefore, work->szReadCommunity, sizeof communityBefore) == 0;
  // The password copy is wiped as soon as the comparison is done, ahead of the return for
  // unchanged settings.
  Cipher_Wipe(passwordBefore, sizeof passwordBefore);
  if (same) return 1;
  Changed(page);
  // The address may follow from the settings just edited, so it is resolved before the device is
  // asked or located.
  Sheet_ResolveDeviceAddress(page, context);
  if (options->nAutoAcquisition) {
    int flags[3] = {};
    Acquired a = Acquire(kCfgAcquireQuiet, page, context, flags);
    // Running out of memory here returns 1, unlike at activation and refresh; the page is already
    // marked changed.
    if (!a.answers) return 1;
    if (a.ok) {
      MapTrays(context, *a.answers);
      cfg::RefillMediaList(page, context);
      MapCustomMedia(context, *a.answers);
      MapOptions(page, context, *a.answers);
      MapEncryption(page, context, *a.answers);
      ShowKeyAgain(page, context);
    }
  } else {
    // With automatic acquisition off, an earlier key answer no longer counts and the device is
    // just looked for.
    work->bEncryptionAnswered = 0;
    Locate(context);
  }
  Page_DoConstraints(0, page, cfg::ConstraintTip(page), cfg::kRefresh, -1, nullptr);
  CfgPage_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// Both the working copy and the saved copy are cleared first, so any failure on the way leaves
// them equal and empty.
void CfgDevice_LoadReadCommunity(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!work) return;
  std::memset(work->szReadCommunity, 0, sizeof work->szReadCommunity);
  std::memset(work->szSavedReadCommunity, 0, sizeof work->szSavedReadCommunity);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  BYTE stored[82] = {};
  DWORD length = 0;
  if (!DevCom_GetSNMPCommunity(printer, stored, sizeof stored, &length) || !length) return;
  // Deciphers in place with room for 81 of the 82 bytes; a result below 1 means there is no text
  // to take over.
  const int32_t plain = Cipher_DecryptPassword(printer, stored, length, 81);
  if (plain >= 1) {
    const int n = MultiByteToWideChar(1252, 0, reinterpret_cast<const char *>(stored), plain < 81 ? plain : 81,
                                      work->szReadCommunity, 64);
    // With an explicit length MultiByteToWideChar writes no terminator of its own, so it is set
    // here. Six characters put it at index 6. A text too long for 64 units makes the call return
    // 0, and the community becomes empty.
    work->szReadCommunity[n > 0 && n <= 64 ? n : 0] = 0;
    std::memcpy(work->szSavedReadCommunity, work->szReadCommunity, sizeof work->szReadCommunity);
  }
  Cipher_Wipe(stored, sizeof stored);
}

// Runs through comparing, converting, checking for a cipher and storing, and leaves at the first
// step that rules storing out. Both buffers with the typed password are wiped on each of these
// ways.
void CfgDevice_StoreDriverLogin(HWND page, const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!work) return;
  WCHAR password[73] = {};
  std::memcpy(password, work->szDrvPassword, sizeof password);
  password[72] = 0;
  // Stored only when the user changed it: the sheet opened with the stored
  // login deciphered.
  WCHAR stored[73] = {};
  DevCom_DecipherDriverLogin(Sheet_GetPrinterHandle(context), work->abDrvUserPass, stored, 73);
  // The full 73 units are compared, which works because the buffer for the deciphered login starts
  // zeroed.
  const bool changed = std::memcmp(stored, password, sizeof stored) != 0;
  Cipher_Wipe(stored, sizeof stored);
  if (!changed) {
    Cipher_Wipe(password, sizeof password);
    return;
  }
  char text[73] = {};
  const ModelContext *ctx = Ctx_Current();
  // Without a model context, or with a cipher type other than these two, the password can't be
  // enciphered and is not stored.
  const bool enciphers = ctx && (ctx->encryptionType == CipherType_Des || ctx->encryptionType == CipherType_Aes);
  if (!CfgText_ToCodePage1252(password, text, sizeof text)) {
    // A password the printer could not take is not stored changed.
    Msg_BoxInt(page, 8, kMsgNot1252, 0, MB_OK | MB_ICONWARNING, 0, 0);
  } else if (!enciphers) {
    // An emptied password on such a model passes without a message, as there is nothing to
    // protect.
    if (text[0]) Msg_BoxInt(page, 8, kMsgNoCipher, 0, MB_OK | MB_ICONWARNING, 0, 0);
  } else if (DevCom_StoreDriverLogin(Sheet_GetPrinterHandle(context), text)) {
    // The stored form is read back into the work area, so the next apply compares with the new
    // login and does not store it a second time.
    DevCom_GetRelvaneDrvUserPass(Sheet_GetPrinterHandle(context),
                                 reinterpret_cast<RelvaneDrvUserPass *>(work->abDrvUserPass));
  }
  Cipher_Wipe(text, sizeof text);
  Cipher_Wipe(password, sizeof password);
}

// The status is freed by the device module's own entry. A null status is ignored, and without the
// module or the entry nothing is freed.
void CfgDevice_FreeUsbStatus(void *status) {
  auto fn = DeviceEntry<void *(WINAPI *)(void *)>("DDProc_DeletePrinterStatus_USB");
  if (fn && status) fn(status);
}

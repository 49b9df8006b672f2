// The checks a page of a document sheet runs when it opens: what secure
// printing and the user's box need, and whether the device will ask for a
// login the job does not carry.  Each runs once per sheet.
#include <cstring>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "records/sheet_state.h"
#include "model_defaults/custom_media.h"

namespace {

// Used as a count of bytes: the buffer holds 243 UTF-16 characters.
constexpr DWORD kPasswordUnits = 486;
constexpr int kSecureIdAndPassword = 1;

void Wipe(void *p, size_t n) {
  // Writes through a volatile pointer are kept by the compiler even though the buffer is not read
  // again.
  auto *v = static_cast<volatile BYTE *>(p);
  for (size_t i = 0; i < n; ++i) v[i] = 0;
}

bool Selected(const DevOption *dev, const char *feature, const char *option) {
  return IsDeviceOptionValue(dev, feature, option) != 0;
}

// Characters of the stored secure-print password once deciphered.
size_t StoredPasswordLength(HANDLE printer, const OEMDEV *o) {
  BYTE plain[kPasswordUnits] = {};
  // Deciphering happens in this copy, so the settings keep the enciphered form. A stored length of
  // 0 or less counts as no password and skips the cipher.
  std::memcpy(plain, o->bySecurePass, sizeof o->bySecurePass);
  const int16_t cipherLength = o->nSecurePassLen;
  size_t length = 0;
  if (cipherLength > 0) {
    Cipher_DecryptPasswordBinary(printer, plain, static_cast<DWORD>(cipherLength), kPasswordUnits);
    const auto *text = reinterpret_cast<const char16_t *>(plain);
    while (length < kPasswordUnits / 2 && text[length]) ++length;
  }
  Wipe(plain, sizeof plain);
  return length;
}

bool NeedsUserSettings(const PageContext *context, const CmnDevCap *cap, const OEMDEV *o, const DevOption *dev) {
  if (!cap || !cap->bCapPopupUserSettingDlg) return false;
  const PageServices &sv = Page_Services();
  // A missing service counts as secure printing not being fixed. The password is deciphered only
  // when an ID is present and the mode asks for both.
  if (sv.isFixSecurePrintOutput && sv.isFixSecurePrintOutput(context) && dev && dev->PopupUserSettingDlg == 0) {
    if (o->szSecureID[0] == 0) return true;
    if (dev->SecurePrintModeChoice == kSecureIdAndPassword &&
        StoredPasswordLength(Sheet_GetPrinterHandle(context), o) == 0)
      return true;
  }
  if (o->nOutputMethod == 7 || o->nOutputMethod == 8) {
    char16_t box[18] = {};
    std::memcpy(box, o->szBoxNumber, sizeof o->szBoxNumber);
    // An answer of 0 from the check means the box number still has to be entered.
    return TBLimit_CheckString("BoxNum", box, 16) == 0;
  }
  return false;
}

}  // namespace

void Page_CheckUserSettingsAtInit(HWND page, const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  OEMDEV *o = Sheet_GetPrivateDevMode(context);
  DevOption *dev = Sheet_GetDeviceOptions(context);
  // Stands outside the once-per-sheet flags, so it runs for each page that calls this.
  Page_ResetForSplwow64(page);
  ModelContext *model = Ctx_Current();
  const CmnDevCap *cap = model ? model->devCap : nullptr;
  const PageServices &sv = Page_Services();

  if (work && o && IsUITypeEnabled("_PRP_CONFIG_TYPE2") && !IsUITypeEnabled("_DLG_USRSET_DISABLE") &&
      !work->bUserSettingsDone) {
    if (NeedsUserSettings(context, cap, o, dev)) {
      // Bit 0x08 is set and 0x10 cleared while the dialog is open; both are cleared afterwards. An
      // origin of 0x11 becomes 0x09, then 0x01.
      work->dwPopupOrigin = (work->dwPopupOrigin | 0x08) & ~DWORD{0x10};
      if (sv.openUserSettingDialog && sv.openUserSettingDialog(page, context) == 1) {
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        if (sv.easySetMarkModified) sv.easySetMarkModified(page, o);
      }
      work->dwPopupOrigin &= ~DWORD{0x18};
    }
    // Set even when the user cancelled or nothing was needed, so the sheet's other pages do not
    // ask again.
    work->bUserSettingsDone = 1;
  }

  if (work && o && !work->bAuthenticationDone) {
    bool authenticates = !Selected(dev, "DevUserAuthentication", "DevUserAuthentic_Dis");
    bool external = Selected(dev, "DevUserAuthentication", "DevUserAuthentic_InterSV") ||
                    (Selected(dev, "DevUserAuthentication", "DevUserAuthentic_EngineandISV") &&
                     work->nAuthUseEngine == 0);
    // Without the interim setting in the device capabilities, external authentication is treated
    // as no authentication, and no notice follows.
    if (external && !(cap && cap->bCapInterimAuthenticSetting)) authenticates = external = false;
    // User type 0 needs no name and type 1 needs one; another type counts as incomplete unless
    // authentication is external.
    const bool complete = external || o->nUserType == 0 || (o->nUserType == 1 && o->szUserNameW[0] != 0);
    if (authenticates && !complete) Msg_BoxInt(page, 7, 281, 0, MB_ICONEXCLAMATION, 0, 0);
    work->bAuthenticationDone = 1;
  }

  // Needs neither the work area nor the private settings, so it also runs when both checks above
  // were skipped.
  if (cap && cap->bCapCustomMediaType && dev) Prc_ApplyCustomMediaNames(dev);
}

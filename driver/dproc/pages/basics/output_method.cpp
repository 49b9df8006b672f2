// The output method group of the Basics page: the "Store Job" combo, the
// User Setting popup that a method lacking the user's identity opens, the
// "User Setting..." and "Authentication/Department..." buttons, and the
// sheet's list of the device's user boxes.
#include <cstring>

#include "basics/basics_states.h"
#include "basics/output_method.h"
#include "basics/basics_shared.h"
#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "constraint/engine/cst_items.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "locale_defaults/locale_defaults.h"
#include "stop_icons/stop_icons.h"
#include "dialog_helpers/owner_draw.h"
#include "model_defaults/model_defaults.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "popup_launcher/popup_launcher.h"
#include "user_boxes/user_boxes.h"
#include "user_helpers/user_helpers.h"

namespace basics {

namespace {

// Runs the output method combo and the two buttons beside it. A chosen method is written to the
// private DEVMODE, tested by the constraint run and, if the settings lack its identity, completed
// in the User Setting popup or taken back. Combo items carry pointers to the capability table's
// DevCapOption records, and selecting, reading and drawing all go through those pointers, so
// FillOutputMethods has to run before ShowOutputMethod. Device communication and the middle-server
// sign-in are reached through g_services.
constexpr BYTE kSecurePrint = 3;
// Single bits of dwPopupOrigin. They lie outside the low two bits the size combos use there, so
// either group can set and clear its own part without disturbing the other.
constexpr DWORD kKindSecurePrint = 0x08, kKindUserBox = 0x10;

// Without the device communication's acquisition the popups show what the
// settings already hold.
int AcquireNothing(HWND, HANDLE, const char *, DevOption *, PageWorkArea *, OEMDEV *) { return 0; }
// Without the middle-server sign-in the button answers as a cancelled one.
int NoMiddleServer(const PageContext *, HWND, OEMDEV *, DevOption *, HANDLE, const char *) { return 2; }

BasicsUserServices g_services = {AcquireNothing, NoMiddleServer};

bool IsBoxMethod(BYTE method) { return method == 7 || method == 8; }

// The image and mask of an output method's picture.
void MethodPicture(LONG value, int *image, int *mask) {
  struct Pair {
    LONG value;
    int image, mask;
  };
  static constexpr Pair kPairs[] = {{3, 769, 770}, {7, 771, 772}, {8, 773, 774}, {9, 775, 776}, {10, 777, 778},
                                    {11, 781, 782}};
  *image = 767;
  *mask = 768;
  // A value found in no pair keeps 767 and 768 from above; method 10, for example, gives 777 and
  // 778.
  for (const Pair &p : kPairs)
    if (p.value == value) {
      *image = p.image;
      *mask = p.mask;
    }
}

// Whether the chosen method lacks the identity it needs on the device.
bool IdentityMissing(const PageContext *context, const OEMDEV *oem) {
  if (oem->nOutputMethod == kSecurePrint) {
    if (!oem->szSecureID[0]) return true;
    const DevOption *device = Sheet_GetDeviceOptions(context);
    // The password matters only when SecurePrintModeChoice is 1; in any other mode, or without
    // device options, the ID alone is enough.
    if (!device || device->SecurePrintModeChoice != 1) return false;
    BYTE plain[486] = {};
    std::memcpy(plain, oem->bySecurePass, sizeof oem->bySecurePass);
    // A negative length has to become 0 before the cast, since -1 would turn into 4294967295 as a
    // DWORD.
    const DWORD stored = oem->nSecurePassLen > 0 ? static_cast<DWORD>(oem->nSecurePassLen) : 0;
    const int32_t length = Cipher_DecryptPasswordBinary(Sheet_GetPrinterHandle(context), plain, stored, sizeof plain);
    // The password counts as empty when fewer than two bytes come back, which includes a negative
    // result, or when the first two bytes are both zero.
    const bool empty = length < 2 || (plain[0] == 0 && plain[1] == 0);
    // The verdict is taken first because the wipe destroys the clear text, which must not stay on
    // the stack after the return.
    Cipher_Wipe(plain, sizeof plain);
    return empty;
  }
  if (IsBoxMethod(oem->nOutputMethod)) {
    const CmnDevCap *cap = Cap();
    // A box number is demanded only where the model reports nCapBoxSave; without capabilities the
    // box methods pass as complete.
    return cap && cap->nCapBoxSave && !oem->szBoxNumber[0];
  }
  return false;
}

// The sign-in goes to an external server: the device signs users in at an
// internal server (or at the engine and such a server while the user does
// not choose the engine) and the model has the interim sign-in.
bool UsesExternalServerAuth(const DevOption *device, LONG authAtDevice) {
  const CmnDevCap *cap = Cap();
  if (!cap || !cap->bCapInterimAuthenticSetting) return false;
  return Selected(device, "DevUserAuthentication", "DevUserAuthentic_InterSV") ||
         (Selected(device, "DevUserAuthentication", "DevUserAuthentic_EngineandISV") && authAtDevice == 0);
}

void AcquireUserAuth(HWND page, const PageContext *context) {
  // Without a work area the service still runs and gets null for both the address and the work
  // area, so an installed service has to accept that.
  PageWorkArea *work = Sheet_GetWorkArea(context);
  g_services.acquireUserAuthSettings(page, Sheet_GetPrinterHandle(context), work ? work->szDeviceAddress : nullptr,
                                     Sheet_GetDeviceOptions(context), work, Sheet_GetPrivateDevMode(context));
}

}  // namespace

void FillOutputMethods(HWND page) {
  if (!Dlg_HasItem(page, kOutputMethod)) return;
  Dlg_ResetCombo(page, kOutputMethod);
  const CmnDevCap *cap = Cap();
  const BYTE *p = cap ? reinterpret_cast<const BYTE *>(cap->pOutputMethod) : nullptr;
  // The table has no count: it ends at the first record with an empty keyword. A null table leaves
  // the combo empty.
  for (int position = 0; p; ++position) {
    const auto *e = reinterpret_cast<const DevCapOption *>(p);
    if (!e->h.szKeyword[0]) break;
    const int at = static_cast<int>(Dlg_InsertComboString(page, kOutputMethod, position, e->szDisplay));
    // The item keeps a pointer into the capability table, not a copy, so the table has to outlive
    // the combo's contents.
    if (at >= 0) Dlg_SetComboItemData(page, kOutputMethod, at, reinterpret_cast<LPARAM>(e));
    // Records may be longer than DevCapOption and state their own size. A smaller size, 0
    // included, is replaced by the structure's size, so the walk always moves forward.
    p += e->h.dwSize >= sizeof(DevCapOption) ? e->h.dwSize : sizeof(DevCapOption);
  }
}

void ShowOutputMethod(HWND page, const PageContext *context) {
  if (Dlg_HasItem(page, kOutputMethod)) SelectByValue(page, kOutputMethod, Sheet_GetPrivateDevMode(context)->nOutputMethod);
}

int ApplyOutputMethod(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kOutputMethod)) return 1;
  LONG v = 0;
  // With nothing selected the DEVMODE keeps its method and the caller gets 0; a page without the
  // combo answers 1.
  if (!SelectedValue(page, kOutputMethod, &v)) return 0;
  Sheet_GetPrivateDevMode(context)->nOutputMethod = static_cast<BYTE>(v);
  return 1;
}

int OnOutputMethod(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  PageServiceArea *area = Area(context);
  // Has to be read before ApplyOutputMethod overwrites the field; both ways of taking the choice
  // back rely on it.
  const BYTE old = oem->nOutputMethod;
  ApplyOutputMethod(page, context);
  if (Refused(Constraints(page, kOutputMethod))) {
    oem->nOutputMethod = old;
    ShowOutputMethod(page, context);
  }
  if (Page_IsMyTabIdle(page, context)) Hints(page, context);
  // Looks at the method now in force, so after a refusal this tests the restored method, not the
  // refused one.
  if (IdentityMissing(context, oem)) {
    if (!SecondEnter(area, &PageServiceArea::bEnterToggleOutputMethod)) {
      if (work) work->dwPopupOrigin |= oem->nOutputMethod == kSecurePrint ? kKindSecurePrint : kKindUserBox;
      // The dialog's hint says why it opened: a secure-print job lacks its
      // ID, a box job its box.
      if (area) area->dwUserSettingReason = oem->nOutputMethod == kSecurePrint ? 1 : 2;
      const int answer = WithStatus(context, UserSettingsT2Dlg_Open, page, reinterpret_cast<LPARAM>(context));
      if (area) area->dwUserSettingReason = 0;
      if (answer == 1) {
        // Reported even if the method is the same as before, because the popup may have changed
        // only the identity.
        Changed(page, oem);
      } else {
        oem->nOutputMethod = old;
        ShowOutputMethod(page, context);
      }
      // Clears both bits instead of working out which one was set, as the method may have been put
      // back since.
      if (work) work->dwPopupOrigin &= ~(kKindSecurePrint | kKindUserBox);
    }
  }
  // After a refusal or a cancelled popup the method equals the old one again and nothing is
  // reported.
  if (oem->nOutputMethod != old) Changed(page, oem);
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

int OnUserSetting(HWND page, const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  // Comes before the popup so that it opens with whatever the acquisition brought in; the
  // service's answer is not used.
  AcquireUserAuth(page, context);
  if (WithStatus(context, UserSettingsT2Dlg_Open, page, reinterpret_cast<LPARAM>(context)) == 1)
    Changed(page, Sheet_GetPrivateDevMode(context));
  if (work) work->dwPopupOrigin &= ~(kKindSecurePrint | kKindUserBox);
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

int OnAuthentication(HWND page, const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  DevOption *device = Sheet_GetDeviceOptions(context);
  AcquireUserAuth(page, context);
  // Decides between the two sign-in ways only after the acquisition, which gets the device options
  // and may update them. Without a work area the user counts as not having chosen the engine.
  if (!UsesExternalServerAuth(device, work ? work->nAuthUseEngine : 0)) {
    if (WithStatus(context, UserAuthDlg_Open, page, reinterpret_cast<LPARAM>(context)) != 1) {
      Page_InvalidatePicture(page);
      return 1;
    }
  } else if (g_services.runMiddleServerAuth(context, page, Sheet_GetPrivateDevMode(context), device,
                                            Sheet_GetPrinterHandle(context),
                                            work ? work->szDeviceAddress : nullptr) != 1) {
    return 1;
  }
  // Changed credentials drop the user box count to 0, so boxes listed under the earlier sign-in
  // are no longer counted.
  if (work && work->bCredentialsChanged && work->services.nUserBoxes > 0) work->services.nUserBoxes = 0;
  // Goes straight to the property sheet, past Changed, so neither the notify hook nor EasySet
  // hears of a sign-in.
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

void DrawOutputMethodItem(HWND page, const DRAWITEMSTRUCT *item) {
  const int index = static_cast<int>(item->itemID);
  // Windows passes an itemID of -1 for an empty combo; as an int it fails this test and only the
  // focus rectangle below is drawn.
  if (index >= 0 && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    Dlg_FillItemBackground(item, 0);
    if (const auto *e = reinterpret_cast<const DevCapOption *>(ItemOption(page, kOutputMethod, index))) {
      int image = 0, mask = 0;
      MethodPicture(e->h.nValue, &image, &mask);
      // A nonzero dwReserved adds the second picture pair, 779 and 780, over or beside the
      // method's own; 0 leaves it out.
      Cmn_DrawBitmapPairItem(item, image, mask, 0, e->szDisplay, e->h.dwReserved ? 779 : 0, e->h.dwReserved ? 780 : 0);
    }
  }
  // Drawn last because the background fill above would cover it; a repaint of the item that has
  // the focus needs it again.
  if (index < 0 || (item->itemAction & ODA_FOCUS) ||
      ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
    Dlg_DrawFocusRect(item, 0);
}

void MakeUserBoxes(const PageContext *context) { UserBoxes_Make(Area(context)); }

void SaveUserBoxes(const PageContext *context) { UserBoxes_Save(Sheet_GetPrinterHandle(context), Area(context)); }

void ReleaseUserBoxes(const PageContext *context) { UserBoxes_Release(Area(context)); }

}  // namespace basics

void Basics_SetUserServices(const BasicsUserServices &services) {
  basics::g_services.acquireUserAuthSettings =
      services.acquireUserAuthSettings ? services.acquireUserAuthSettings : basics::AcquireNothing;
  basics::g_services.runMiddleServerAuth =
      services.runMiddleServerAuth ? services.runMiddleServerAuth : basics::NoMiddleServer;
}

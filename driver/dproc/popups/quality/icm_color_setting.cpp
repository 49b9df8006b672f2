// ICM Setting (template 129): who performs image colour management and with
// which intent.  Color Setting: the shell of the device module's colour
// dialogs, whose template follows the model's "Dlg_ColorSetting" type and
// the sheet's kind.
#include <cstring>

#include "colour_dialog/colour_controls.h"
#include "combo_tips/combo_tips.h"
#include "color_adjust/page_common.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "option_host/option_host.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "profile_tool/profile_tool.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"

namespace {

constexpr int kIcmId = 129;
// Never null: Popup_SetProfileToolLauncher turns a null into ProfDl_Launch, so
// Popup_LaunchProfileTool can call it unchecked.
ProfileToolLaunchFn g_launch = ProfDl_Launch;

PageContext *Context(HWND window) { return reinterpret_cast<PageContext *>(GetWindowLongPtrW(window, DWLP_USER)); }

using quality::OfferToDeviceHook;

// ---- ICM Setting.
const DWORD kIcmHelp[] = {1464, 6525, 1381, 6525, 1355, 6530, 1356, 6535, 1357, 6540, 1382, 6545, 1358, 6550, 1359, 6555,
                          1360, 6560, 1361, 6565, 1069, static_cast<DWORD>(-1), 1032, 9510, 0, 0};
// What InitIcm disables when the sheet may not be changed: both radio groups and 1032. OK, Cancel
// and Help are left out, so the dialog can still be closed.
const int kIcmLocked[] = {1381, 1355, 1356, 1357, 1382, 1358, 1359, 1360, 1361, 1032};

struct RadioValue {
  int id;
  BYTE value;
};
const RadioValue kMethods[] = {{1355, 2}, {1356, 3}, {1357, 4}};
// Button order is not value order here: 1358 stands for 2 and 1359 for 1. Go through the table and
// do not compute one from the other.
const RadioValue kIntents[] = {{1358, 2}, {1359, 1}, {1360, 3}, {1361, 4}};

// Finds the button for the value, then sets the whole group so that exactly one is checked. A
// value without a button, such as an intent of 0, leaves the group as it was. The method table is
// recognised by its address, because a 1 means 1355 there but 1359 among the intents.
template <size_t N>
void ShowValue(HWND dialog, const RadioValue (&group)[N], BYTE value) {
  int chosen = 0;
  for (const RadioValue &r : group)
    if (r.value == value) chosen = r.id;
  // A method of 1 is the host's as well.
  if (&group[0] == &kMethods[0] && value == 1) chosen = 1355;
  if (!chosen) return;
  for (const RadioValue &r : group) CheckDlgButton(dialog, r.id, r.id == chosen ? BST_CHECKED : BST_UNCHECKED);
}
// The reverse of ShowValue. With no button checked the field keeps its value, so callers need no
// test of their own.
template <size_t N>
void ReadValue(HWND dialog, const RadioValue (&group)[N], BYTE *field) {
  for (const RadioValue &r : group)
    if (IsDlgButtonChecked(dialog, r.id) == BST_CHECKED) {
      *field = r.value;
      return;
    }
}

void ShowBoth(HWND dialog, const OEMDEV *oem) {
  ShowValue(dialog, kMethods, oem->ColorICM.nMethod);
  ShowValue(dialog, kIntents, oem->ColorICM.nIntent);
}

// Fills the dialog once the context is stored in DWLP_USER, where Context looks for it on later
// messages. A null context still gets its texts and hints, but no values are shown.
void InitIcm(HWND dialog, LPARAM parameter) {
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  auto *ctx = reinterpret_cast<PageContext *>(parameter);
  coladj::SetTexts(dialog, ctx, kIcmId, CT_Dlg_ICM);
  coladj::PrepareHintIcons(dialog);
  coladj::RunConstraints(dialog, 0);
  coladj::ShowHints(dialog, kIcmId);
  OEMDEV *oem = ctx ? Sheet_GetPrivateDevMode(ctx) : nullptr;
  OEMDEV *backup = ctx ? Sheet_GetPrivateDevModeCopy(ctx) : nullptr;
  // The snapshot that Popup_OnCancel copies back. It is taken after the first constraint run, so
  // Cancel returns to the settings as that run left them.
  if (oem && backup) memcpy(backup, oem, sizeof *oem);
  if (oem) ShowBoth(dialog, oem);
  if (ctx && !Sheet_CanChange(ctx))
    for (int id : kIcmLocked) Dlg_EnableItem(dialog, id, 0);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // From major version 6 on, methods 3 and 4 cannot be picked. A stored 3 or 4 still shows as
  // checked, because ShowBoth ran earlier and disabling a button does not clear it.
  if (GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5) {
    Dlg_EnableItem(dialog, 1356, 0);
    Dlg_EnableItem(dialog, 1357, 0);
  }
}

// Takes one click: the new value goes into the settings first, so that the constraints judge it
// there, and is taken back if they refuse it. With nMethod at 2, a click on 1356 stores 3; a
// refusal puts 2 back.
template <size_t N>
void OnRadio(HWND dialog, OEMDEV *oem, const RadioValue (&group)[N], BYTE *field, WORD id) {
  const BYTE before = *field;
  ReadValue(dialog, group, field);
  if (coladj::Refused(coladj::RunConstraints(dialog, id))) *field = before;
  coladj::ShowHints(dialog, kIcmId);
  // Both groups are redrawn from the settings: after a refusal the clicked button is still checked
  // and has to give way to the old one.
  ShowBoth(dialog, oem);
}

}  // namespace

// Passing null goes back to the built-in launcher.
void Popup_SetProfileToolLauncher(ProfileToolLaunchFn launch) { g_launch = launch ? launch : ProfDl_Launch; }

void Popup_LaunchProfileTool(HWND dialog, const PageContext *page) {
  if (!g_launch(Sheet_GetPrinterHandle(page))) Msg_BoxInt(dialog, 8, 410, 0, MB_ICONEXCLAMATION, 0, 0);
}

// Undoes everything since the snapshot by copying the whole private devmode back, not just the two
// ICM fields, and then closes the dialog. Without a page or a snapshot it just closes.
void Popup_OnCancel(HWND dialog, const PageContext *page) {
  OEMDEV *oem = page ? Sheet_GetPrivateDevMode(page) : nullptr;
  const OEMDEV *backup = page ? Sheet_GetPrivateDevModeCopy(page) : nullptr;
  // memcpy must not be given overlapping blocks, hence the test for one and the same block.
  if (oem && backup && oem != backup) memcpy(oem, backup, sizeof *oem);
  EndDialog(dialog, IDCANCEL);
}

// The device hook sees each message first, and one it takes never reaches the switch. Otherwise a
// radio click goes through OnRadio straight into the live settings, OK also passes the values to
// the host's items, and Cancel restores the snapshot.
INT_PTR CALLBACK IcmSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (OfferToDeviceHook(kIcmId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != 1464) return FALSE;
      Popup_PlaceHintIcon(dialog, item);
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      coladj::ShowHelp(message, wParam, lParam, kIcmHelp);
      return FALSE;
    case WM_INITDIALOG:
      InitIcm(dialog, lParam);
      return FALSE;
    case WM_COMMAND: {
      PageContext *ctx = Context(dialog);
      OEMDEV *oem = ctx ? Sheet_GetPrivateDevMode(ctx) : nullptr;
      if (!oem) return FALSE;
      // The whole wParam is compared, so a command counts only when its notification code is 0, as
      // it is for a button click.
      switch (wParam) {
        case 1355:
        case 1356:
        case 1357:
          OnRadio(dialog, oem, kMethods, &oem->ColorICM.nMethod, static_cast<WORD>(wParam));
          return TRUE;
        case 1358:
        case 1359:
        case 1360:
        case 1361:
          OnRadio(dialog, oem, kIntents, &oem->ColorICM.nIntent, static_cast<WORD>(wParam));
          return TRUE;
        case 1032:
          Dlg_FocusItem(dialog, 1032);
          // Just the two ICM fields go back to their defaults; the rest of the private devmode
          // stays. The constraints run afterwards, and ShowBoth then shows what they left.
          if (const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(ctx)) {
            oem->ColorICM.nMethod = defaults->ColorICM.nMethod;
            oem->ColorICM.nIntent = defaults->ColorICM.nIntent;
          }
          coladj::RunConstraints(dialog, 0);
          coladj::ShowHints(dialog, kIcmId);
          ShowBoth(dialog, oem);
          return TRUE;
        case IDOK:
          ReadValue(dialog, kMethods, &oem->ColorICM.nMethod);
          ReadValue(dialog, kIntents, &oem->ColorICM.nIntent);
          // The host's items count from 0 and the stored values from 1, so an intent of 4 is sent
          // as 3. A method of 1 arrives here as 2, because its button 1355 was just read back, and
          // is sent as 1.
          Sheet_SetHostItemSel(ctx, 10, static_cast<LONG>(oem->ColorICM.nMethod) - 1);
          Sheet_SetHostItemSel(ctx, 11, static_cast<LONG>(oem->ColorICM.nIntent) - 1);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          Popup_OnCancel(dialog, ctx);
          return TRUE;
        case 9:
          Help_Show(dialog, HELP_CONTEXT, 6520);
          return FALSE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// ---- Color Setting.
namespace {

const DWORD kColorHelp[] = {
    1501, 6640, 1502, 6650, 1503, 6650, 1504, 6650, 1468, 6660, 1402, 6660, 1354, 6660, 1469, 6670, 1403, 6670,
    1335, 6670, 1471, 6675, 1505, 6675, 1332, 6675, 2509, 6677, 1506, 6680, 1507, 6690, 1508, 6690, 1509, 6690,
    1465, 6700, 1400, 6700, 1353, 6700, 1466, 6710, 1401, 6710, 1334, 6710, 1467, 6720, 1510, 6720, 1330, 6720,
    2510, 6721, 1473, 6730, 1511, 6740, 1512, 6740, 1513, 6740, 1514, 6750, 1515, 6750, 1516, 6750, 1517, 6760,
    1518, 6760, 1519, 6760, 1520, 6770, 1521, 6770, 1522, 6770, 2511, 6771, 1477, 6780, 1475, 6790, 1632, 6634,
    1636, 6634, 1634, 6634, 1398, 6810, 1482, 6810, 1524, 6810, 1408, 6820, 1486, 6820, 1525, 6820, 1526, 6830,
    1527, 6830, 1530, 6840, 1393, 6840, 1529, 6850, 1528, 6850, 1625, 6855, 1629, 6855, 1627, 6855, 1597, 6860,
    1601, 6860, 1599, 6860, 1589, 6865, 1594, 6865, 1592, 6865, 1582, 6870, 1587, 6870, 1584, 6870,
    1069, static_cast<DWORD>(-1), 1523, static_cast<DWORD>(-1), 1630, static_cast<DWORD>(-1), 1032, 9510, 0, 0};

// The controls Color Setting keeps when nothing fills its colour controls:
// only Cancel and Help stay usable.
void OfferCancelOnly(HWND dialog) {
  // Walks the direct children instead of a list of ids, because the template, and with it the set
  // of controls, varies.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id != IDCANCEL && id != 9 && id != 1069) EnableWindow(child, FALSE);
  }
  // Makes Enter press Cancel, since an OK button would now be disabled.
  SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
}

}  // namespace

int ColorSetting_TemplateId(int type, bool uiCoreSheet) { return ColorSetting_TemplateFor(type, uiCoreSheet); }

// Without a model context or device capabilities the type falls back to 1, and without a page the
// sheet counts as not being a UI core sheet.
int ColorSetting_TemplateFor(const PageContext *page) {
  const ModelContext *ctx = Ctx_Current();
  const int type = ctx && ctx->devCap ? ctx->devCap->nCapDlg_ColorSetting : 1;
  return ColorSetting_TemplateId(type, page && Sheet_IsUICoreSheet(page) != 0);
}

// The combo hook runs before the device module is asked, so it also sees messages the module
// takes. Whatever the module leaves is handled here, which for WM_INITDIALOG means a dialog that
// can just be cancelled.
INT_PTR CALLBACK ColorSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PageHook_Combo(dialog, message, wParam, lParam);
  // The template on screen follows from the page context: the dialog
  // parameter, then DWLP_USER.  What comes before WM_INITDIALOG (the
  // dialog's font) is not the device module's business.
  const PageContext *page = message == WM_INITDIALOG ? reinterpret_cast<const PageContext *>(lParam) : Context(dialog);
  INT_PTR result = 0;
  if (page && OfferToDeviceHook(ColorSetting_TemplateFor(page), dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      // The device module did not take the dialog: it has nothing to show.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      OfferCancelOnly(dialog);
      // Focus is set by hand, and the FALSE below keeps the dialog manager from moving it.
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      coladj::ShowHelp(message, wParam, lParam, kColorHelp);
      return FALSE;
    case WM_COMMAND: {
      PageContext *ctx = Context(dialog);
      if (!ctx || !Sheet_Object(ctx)) return FALSE;
      switch (LOWORD(wParam)) {
        case 9:
          Help_Show(dialog, HELP_CONTEXT, Sheet_IsUICoreSheet(ctx) ? 6632 : 6633);
          return FALSE;
        case 1393:
          Popup_LaunchProfileTool(dialog, ctx);
          return TRUE;
        case 1528:
          // A result of 1 means the lists were saved with OK. The message is sent to this same
          // dialog, so it passes through the hook above and lets the device module react to the
          // new lists.
          if (ProfileManagementDlg_Open(dialog, ctx) == 1) SendMessageW(dialog, WM_COLORSETTING_PROFILES, 0, 0);
          return TRUE;
        case IDCANCEL:
          // Only reached without the device module: nothing was changed.
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

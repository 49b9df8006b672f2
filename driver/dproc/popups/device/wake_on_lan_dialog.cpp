// Wake on LAN Setting.  Cancel puts back the wake-up flag and the MAC text
// the dialog opened with; Default takes the flag of the printer's default
// device options and clears the MAC text.
#include "device/wake_on_lan_dialog.h"

#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/device_link.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "edit_limits/text_fields.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "machine_types/machine_types.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_launcher/popup_steps.h"
#include "records/sheet_state.h"
#include "user_helpers/user_helpers.h"

namespace {

// Edits the sheet's device options and work area in place while the dialog is open, and keeps the
// opening values so that Cancel can restore them. OnInit creates the State and attaches it to the
// window as a property, where each later message finds it until WM_DESTROY deletes it. The model's
// capabilities decide which controls appear. Opening, a change of the check box and Default each
// run the constraints, refresh the hint and end in UpdateMacState, which either leaves the address
// to the user or locks the field on the stored one.
enum : int { kCheck = 3502, kMacLabel = 3503, kMac = kMacAddressField.controlId, kStopIcon = 3507, kDefault = 1032, kHelp = 9 };
constexpr int kTemplateId = 3501;
constexpr int kHelpContext = 8310;
constexpr int kMacChars = 32;       // typed characters the work area keeps
constexpr int kDefaultLimit = kMacAddressField.chars;  // the field's limit without a model limit
// Pairs of control number and help context, ended by a pair of zeros. The address label and its
// field share one context.
const DWORD kHelpTable[] = {3502, 8311, 3503, 8312, 3504, 8312, 1032, 9510, 0, 0};

// Holds only the page: options and work area are fetched through it at each use, and either may be
// null.
struct State {
  const PageContext *page = nullptr;
  HWND tip = nullptr;
  SHORT savedFlag = 0;
};
const WCHAR kStateProp[] = u"VxWakeOnLanDlg";
State *StateOf(HWND d) { return static_cast<State *>(GetPropW(d, kStateProp)); }
const CmnDevCap *Cap() { return Ctx_Current() ? Ctx_Current()->devCap : nullptr; }
DevOption *Options(const State *s) { return s && s->page ? Sheet_GetDeviceOptions(s->page) : nullptr; }
PageWorkArea *Work(const State *s) { return s && s->page ? Sheet_GetWorkArea(s->page) : nullptr; }

unsigned Run(HWND d, State *s, int control) {
  // Control 0 stands for no single control and passes no tooltip window. Of the callers, only
  // OnCheckWakeUp looks at the result.
  return Page_DoConstraints(0, d, control ? s->tip : nullptr, static_cast<WORD>(control), -1, nullptr);
}
void Hint(HWND d, State *s) { Hint_ShowPageHint(d, s->page, kTemplateId, 0); }

bool MacEditable(State *s) { return WolDlg_UsesMacAddress() && WolDlg_IsMacEditable(s->page); }

void ShowMac(HWND d, const PageWorkArea *work) {
  WCHAR mac[33];
  std::memcpy(mac, work->szMacAddress, sizeof mac);
  mac[32] = 0;
  SetDlgItemTextW(d, kMac, mac);
}

// The locked field shows the address the user typed for the device as it
// is stored in printer data.
void ReadStoredMac(State *s) {
  PageWorkArea *work = Work(s);
  HANDLE printer = s->page ? Sheet_GetPrinterHandle(s->page) : nullptr;
  if (!work) return;
  std::memcpy(work->szPrevMacAddress, work->szMacAddress, sizeof work->szPrevMacAddress);
  // Both buffers start zeroed, so with no usable printer handle or no stored address the work area
  // gets an empty text and not the previous one.
  char stored[34] = {};
  WCHAR text[33] = {};
  if (printer && printer != INVALID_HANDLE_VALUE && Bidi_GetStoredMacAddress(printer, stored, sizeof stored, "<UI_>"))
    MultiByteToWideChar(1252, 0, stored, -1, text, 33);
  text[32] = 0;
  std::memcpy(work->szMacAddress, text, sizeof work->szMacAddress);
}

void UpdateMacState(HWND d, State *s) {
  if (WolDlg_UsesMacAddress()) {
    if (WolDlg_IsMacEditable(s->page)) {
      // The style bit is read because this also runs during WM_INITDIALOG. The dialog is usually
      // not on screen yet, so IsWindowVisible would report false and the field would be disabled.
      const bool shown = (GetWindowLongW(GetDlgItem(d, kMac), GWL_STYLE) & WS_VISIBLE) != 0;
      Dlg_EnableItem(d, kMacLabel, shown);
      Dlg_EnableItem(d, kMac, shown);
    } else if (PageWorkArea *work = Work(s)) {
      // Must come before ShowMac, which displays whatever the work area holds.
      ReadStoredMac(s);
      ShowMac(d, work);
      Dlg_EnableItem(d, kMac, 0);
    }
  }
  Run(d, s, kCheck);
}

void ShowGroup(HWND d, std::initializer_list<int> ids, bool shown) {
  for (int id : ids) {
    Dlg_ShowItem(d, id, shown);
    Dlg_EnableItem(d, id, shown);
  }
}

INT_PTR OnInit(HWND d, LPARAM parameter) {
  SetWindowLongPtrW(d, DWLP_USER, parameter);
  if (!parameter) return TRUE;
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(parameter);
  // Attached before the controls are filled, since setting the address text sends EN_UPDATE back
  // to this dialog and OnCommand needs the State.
  SetPropW(d, kStateProp, s);
  DevOption *o = Options(s);
  PageWorkArea *work = Work(s);
  if (o) s->savedFlag = o->ChkWakeUpDevice;
  // OnCancel restores the address from this copy.
  if (work) std::memcpy(work->szPrevMacAddress, work->szMacAddress, sizeof work->szPrevMacAddress);
  s->tip = Popup_ApplyTexts(d, kTemplateId, CT_Dlg_WakeOnLANSetting, s->page);
  ShowGroup(d, {kCheck}, WolDlg_CanCheckWakeUp());
  ShowGroup(d, {kMacLabel, kMac}, WolDlg_UsesMacAddress());
  Hint(d, s);
  if (MacEditable(s)) TBLimit_SetEditLimit(d, nullptr, kMac, kDefaultLimit);
  if (o) CheckDlgButton(d, kCheck, o->ChkWakeUpDevice ? BST_CHECKED : BST_UNCHECKED);
  if (work) ShowMac(d, work);
  Run(d, s, 0);
  UpdateMacState(d, s);
  return TRUE;
}

void OnCheckWakeUp(HWND d, State *s) {
  DevOption *o = Options(s);
  if (!o) return;
  const SHORT old = o->ChkWakeUpDevice;
  // The new value goes into the options before the constraints run, so they judge the changed
  // state. If they refuse, both option and box return to the old value: 1 cleared to 0 becomes 1
  // and checked again.
  o->ChkWakeUpDevice = IsDlgButtonChecked(d, kCheck) == BST_CHECKED ? 1 : 0;
  const unsigned r = Run(d, s, kCheck);
  if (r == kCstDeclined || r == kCstRefused) {
    o->ChkWakeUpDevice = old;
    CheckDlgButton(d, kCheck, old ? BST_CHECKED : BST_UNCHECKED);
  }
  Hint(d, s);
  // Compared with the old value, so a refused press does not report a change to the property
  // sheet.
  if (o->ChkWakeUpDevice != old) SendMessageW(GetParent(d), PSM_CHANGED, reinterpret_cast<WPARAM>(d), 0);
  UpdateMacState(d, s);
}

void OnOk(HWND d, State *s) {
  // A locked field is not read back; the work area already holds the stored address.
  if (MacEditable(s)) {
    // A failed check returns before EndDialog, so the dialog stays open and nothing has been
    // written.
    if (!TBLimit_CheckCtrl(d, nullptr, kMac, 0, 0, 0, kDefaultLimit)) return;
    if (PageWorkArea *work = Work(s)) {
      // Zeroed and one longer than the typed limit, so the text always ends and no old characters
      // follow it.
      WCHAR text[kMacChars + 1] = {};
      GetDlgItemTextW(d, kMac, text, kMacChars + 1);
      std::memset(work->szMacAddress, 0, sizeof work->szMacAddress);
      std::memcpy(work->szMacAddress, text, sizeof text);
    }
  }
  DevOption *o = Options(s);
  if (WolDlg_CanCheckWakeUp() && o) {
    o->ChkWakeUpDevice = IsDlgButtonChecked(d, kCheck) == BST_CHECKED ? 1 : 0;
    WCHAR name[257] = {};
    HANDLE printer = Sheet_GetPrinterHandle(s->page);
    // The flag is stored under the printer's name, so without a valid handle or a name this step
    // is skipped. The dialog still ends with OK.
    if (printer && printer != INVALID_HANDLE_VALUE && Cmn_GetPrinterName(printer, name, 257))
      DevCom_SetWakeUpDevice(name, o->ChkWakeUpDevice ? 1 : 0);
  }
  EndDialog(d, IDOK);
}

void OnCancel(HWND d, State *s) {
  if (DevOption *o = Options(s)) o->ChkWakeUpDevice = s->savedFlag;
  // A locked field's address came from printer data and is left as it is.
  if (MacEditable(s))
    if (PageWorkArea *work = Work(s))
      std::memcpy(work->szMacAddress, work->szPrevMacAddress, sizeof work->szMacAddress);
  EndDialog(d, IDCANCEL);
}

void OnDefault(HWND d, State *s) {
  SetFocus(GetDlgItem(d, kDefault));
  DevOption *o = Options(s);
  const DevOption *def = Sheet_LoadDefaultDevOption(s->page);
  // Without default options the flag keeps its current value.
  if (o && def) o->ChkWakeUpDevice = def->ChkWakeUpDevice;
  if (PageWorkArea *work = Work(s)) std::memset(work->szMacAddress, 0, sizeof work->szMacAddress);
  if (o) CheckDlgButton(d, kCheck, o->ChkWakeUpDevice ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextW(d, kMac, u"");
  Run(d, s, 0);
  Hint(d, s);
  // While the device supplies the address, this call brings the stored one back after the clearing
  // above.
  UpdateMacState(d, s);
}

INT_PTR OnCommand(HWND d, State *s, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: if (code == BN_CLICKED) OnOk(d, s); return TRUE;
    case IDCANCEL: if (code == BN_CLICKED) OnCancel(d, s); return TRUE;
    case kHelp: if (code == BN_CLICKED) Help_Show(d, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: if (code == BN_CLICKED) OnDefault(d, s); return TRUE;
    case kCheck: if (code == BN_CLICKED) OnCheckWakeUp(d, s); return TRUE;
    case kMac:
      // EN_UPDATE arrives before the edit control draws the changed text, so unwanted characters
      // go before they are seen. Filling a locked field is not filtered.
      if (code == EN_UPDATE && MacEditable(s)) TBLimit_CheckNumberCtrl(d, nullptr, kMac, 0, 0, 0, kDefaultLimit);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

int WolDlg_CanCheckWakeUp() {
  const CmnDevCap *cap = Cap();
  // The switch must be exactly 1: capability 2 with switch 1 offers the box, while 3 with switch 0
  // does not.
  return cap && cap->bCapWakeOnCall_UI == 1 && cap->nCapWakeOnCall >= 1 && cap->nCapWakeOnCall <= 3;
}

int WolDlg_UsesMacAddress() {
  const CmnDevCap *cap = Cap();
  return cap && cap->nCapWakeOnCall == 3;
}

int WolDlg_IsMacEditable(const PageContext *page) {
  if (!page) return 1;
  const DevOption *o = Sheet_GetDeviceOptions(page);
  const PageWorkArea *work = Sheet_GetWorkArea(page);
  const ModelContext *ctx = Ctx_Current();
  // Whatever is missing here counts as editable, so the user can still type an address when
  // nothing shows that the device supplies it.
  if (!o || !work || !ctx || !o->AutoAcquisition || !work->bDeviceAnswered) return 1;
  const double version = DevCom_GetRelvaneVersion(Cap(), o, static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable));
  return version != 0 ? 0 : 1;
}

INT_PTR CALLBACK WakeOnLanDlg_Proc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  State *s = StateOf(d);
  switch (message) {
    case WM_INITDIALOG: return OnInit(d, lParam);
    case WM_COMMAND: return s ? OnCommand(d, s, wParam) : FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (Popup_DrawHintIcon(d, item)) return TRUE;
      if (item->CtlID == UINT(kStopIcon)) return Popup_PlaceHintIcon(d, item), TRUE;
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return Popup_OnHelpMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    case WM_DESTROY:
      // Removed before the State is deleted, so messages that arrive after WM_DESTROY find none.
      RemovePropW(d, kStateProp);
      delete s;
      return FALSE;
    default: return FALSE;
  }
}

void WakeOnLanDialog_Install() { Popup_SetSlot(kSlotWakeOnLan, WakeOnLanDlg_Proc); }

// Acquisition Setting.  Secrets are never shown: an edit left untouched
// keeps what is stored, a typed one waits with the sheet until it is
// applied.  The device address may only be changed by a user who may
// change the printer's settings, and must be a host name or an address.
#include "device/acquisition_dialog.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/port_address.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "edit_limits/text_fields.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "machine_types/machine_types.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_launcher/popup_steps.h"
#include "quality/device_hook.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "user_helpers/user_helpers.h"

namespace {

// Runs the Acquisition Setting popup over the sheet's device options and work area, and later
// stores the community typed there. Opening takes a snapshot of the options and both secrets into
// a State hung on the window. Check boxes and radio buttons write to the options at once and are
// put back if the rules refuse, while a typed address or secret is copied only at OK. Cancel
// writes the snapshot back. A changed community waits in the work area until
// Acquisition_ApplyPendingCommunity stores it and updates the saved copy it is compared with.
enum : int {
  kAuto = 1851, kDestGroup = 1853, kPort = 1852, kByName = 1855, kAddress = 1857, kSnmpIcon = 3303,
  kSnmpLabel = 3301, kSnmp = kCommunityField.controlId, kPassIcon = 3283, kPassLabel = 3281,
  kPass = kDriverPasswordField.controlId, kProxyIcon = 3585,
  kProxy = 3584, kDefault = 1032, kHelp = 9,
};
constexpr int kTemplateId = 154;
constexpr int kHelpContext = 14000;
// Pairs of control id and help context, ended by a pair of zeros. A label and its edit can share
// one context, as 3301 and 3302 do.
const DWORD kHelpTable[] = {1851, 14010, 1853, 14020, 1852, 14030, 1855, 14060, 1857, 14070, 3281, 14080,
                            3282, 14080, 3584, 7101, 3301, 14090, 3302, 14090, 1032, 9510, 0, 0};

// Allocated in OnInit and deleted at WM_DESTROY. The values copied at opening are what Cancel
// restores; custom also stands in at OK for a user who may not pick the device.
struct State {
  const PageContext *page = nullptr;
  HWND tip = nullptr;
  SHORT autoAcq = 0, proxy = 0;
  BYTE custom = 0;
  WCHAR address[64] = {};
  WCHAR password[73] = {};  // the work area's password at opening
  WCHAR community[65] = {};  // the work area's community at opening
  bool passwordUsable = false;
  // The typed flags tell an edit the user emptied from one never touched, since both read as
  // empty. The cleared flag is set by Default and makes OK store the secrets even if nothing was
  // typed. While writing is set, changes to the edits come from the dialog itself and are ignored.
  bool typedSnmp = false, typedPass = false, cleared = false, writing = false;
};
const WCHAR kStateProp[] = u"VxAcquisitionDlg";
// Gives null until OnInit has set the property and again once WM_DESTROY has removed it, so
// callers must allow for messages outside that time.
State *StateOf(HWND d) { return static_cast<State *>(GetPropW(d, kStateProp)); }
DevOption *Options(State *s) { return s && s->page ? Sheet_GetDeviceOptions(s->page) : nullptr; }
const CmnDevCap *Cap() { return Ctx_Current() ? Ctx_Current()->devCap : nullptr; }
bool SnmpShown() { return Cap() && Cap()->nCapSnmpSetting == 1; }
bool PassShown() { return Cap() && Cap()->bCapRLVADriverUserPassword; }
bool ProxyShown() { return Cap() && Cap()->bCapUseOSProxySetting == 1; }
// Only a user who may change the printer's settings picks the device.
bool MayPickDevice(State *s) { return s->page && Sheet_CanChange(s->page); }

// Reads at most chars characters; the extra place is for the terminator. The string is then cut at
// the first null, so its size is the real text length.
std::u16string ItemText(HWND d, int id, size_t chars) {
  std::u16string t(chars + 1, u'\0');
  GetDlgItemTextW(d, id, t.data(), static_cast<int>(chars + 1));
  t.resize(std::char_traits<char16_t>::length(t.c_str()));
  return t;
}
// Setting an edit's text sends EN_UPDATE and EN_CHANGE before the call returns. Without the flag
// around it, blanking a secret would count as typing, and OK would overwrite the stored one with
// nothing.
void SetItem(HWND d, State *s, int id, const WCHAR *text) {
  s->writing = true;
  SetDlgItemTextW(d, id, text);
  s->writing = false;
}

// The address can be edited only when the device is chosen by name (CustomAcquisition 2) and the
// user may pick it. Call this after each change of that choice.
void AddressEnable(HWND d, State *s) {
  const DevOption *o = Options(s);
  Dlg_EnableItem(d, kAddress, o && o->CustomAcquisition == 2 && MayPickDevice(s));
  Dlg_EnableItem(d, kPort, MayPickDevice(s));
  Dlg_EnableItem(d, kByName, MayPickDevice(s));
}

void ShowValues(HWND d, State *s) {
  const DevOption *o = Options(s);
  if (!o) return;
  CheckDlgButton(d, kAuto, o->AutoAcquisition ? BST_CHECKED : BST_UNCHECKED);
  // The choice is 0 for the port and 2 for a name or address. With another value neither button is
  // touched.
  if (o->CustomAcquisition == 0) CheckRadioButton(d, kPort, kByName, kPort);
  if (o->CustomAcquisition == 2) CheckRadioButton(d, kPort, kByName, kByName);
  WCHAR address[64];
  // The copy is terminated by force, so a stored field with no null in its 64 characters cannot be
  // read past its end.
  std::memcpy(address, o->IPAddress, sizeof address);
  address[63] = 0;
  SetItem(d, s, kAddress, address);
  // Both secrets are blanked here instead of shown. Because SetItem is used, the typed flags stay
  // as they were.
  SetItem(d, s, kPass, u"");
  SetItem(d, s, kSnmp, u"");
  CheckDlgButton(d, kProxy, o->UseOSProxySetting ? BST_CHECKED : BST_UNCHECKED);
}

// Hidden controls are disabled as well, so that they cannot be reached by the keyboard. Showing a
// group does not enable it; that is left to the template and the rules.
void ShowGroup(HWND d, std::initializer_list<int> ids, bool shown) {
  for (int id : ids) {
    Dlg_ShowItem(d, id, shown);
    if (!shown) Dlg_EnableItem(d, id, 0);
  }
}

// A run of the rules; the opening run too gives the hint icons their texts.
unsigned Run(HWND d, State *s, int control) {
  return Page_DoConstraints(0, d, s->tip, static_cast<WORD>(control), -1, nullptr);
}

INT_PTR OnInit(HWND d, LPARAM parameter) {
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(parameter);
  SetPropW(d, kStateProp, s);
  SetWindowLongPtrW(d, DWLP_USER, parameter);
  // The snapshot has to be taken before the rules run and before the user can change anything, or
  // Cancel would restore altered values.
  if (DevOption *o = Options(s)) {
    s->autoAcq = o->AutoAcquisition;
    s->custom = o->CustomAcquisition;
    std::memcpy(s->address, o->IPAddress, sizeof s->address);
    s->proxy = o->UseOSProxySetting;
  }
  if (PageWorkArea *work = s->page ? Sheet_GetWorkArea(s->page) : nullptr) {
    std::memcpy(s->password, work->szDrvPassword, sizeof s->password);
    std::memcpy(s->community, work->szReadCommunity, sizeof s->community);
  }
  ModelContext *ctx = Ctx_Current();
  s->tip = Popup_ApplyTexts(d, kTemplateId, CT_Dlg_AcquisitionSetting, s->page);
  // The device password is offered only to devices that know the driver's
  // own requests.
  if (PassShown() && ctx)
    s->passwordUsable = DevCom_IsDriverRequestVersion(DevCom_GetRelvaneVersion(
                            Cap(), Options(s), static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable))) != 0;
  // The hint rules of the dialog read what it found.
  if (PageWorkArea *work = s->page ? Sheet_GetWorkArea(s->page) : nullptr)
    work->bDeviceDriverRequests = s->passwordUsable ? 1 : 0;
  ShowGroup(d, {kSnmpIcon, kSnmpLabel, kSnmp}, SnmpShown());
  ShowGroup(d, {kPassIcon, kPassLabel, kPass}, PassShown());
  ShowGroup(d, {kProxyIcon, kProxy}, ProxyShown());
  // The password stays visible but disabled when the device does not know the driver's requests;
  // OnOk tests the same flag before it writes the password.
  if (PassShown() && !s->passwordUsable) {
    Dlg_EnableItem(d, kPassLabel, 0);
    Dlg_EnableItem(d, kPass, 0);
  }
  ShowValues(d, s);
  // 63 characters leave room for the terminator in the 64 character address field.
  TBLimit_SetEditLimit(d, nullptr, kAddress, 63);
  if (SnmpShown()) TBLimit_SetEditLimit(d, nullptr, kSnmp, kCommunityField.chars);
  if (PassShown()) TBLimit_SetEditLimit(d, nullptr, kPass, kDriverPasswordField.chars);
  Run(d, s, 0);
  // Comes after the rules have run, so the user's permission has the last word on the address
  // controls.
  AddressEnable(d, s);
  return TRUE;
}

// Writes the new state first so that the rules judge it, then takes it back if they decline. For
// example, with a field at 0 a click checks the box and sets 1; on refusal the field returns to 0,
// the box is unchecked, and the parent is not told of a change.
template <class T>
void Toggle(HWND d, State *s, int id, T DevOption::*field, T on) {
  DevOption *o = Options(s);
  if (!o) return;
  const T old = o->*field;
  o->*field = IsDlgButtonChecked(d, id) == BST_CHECKED ? on : T(0);
  const unsigned r = Run(d, s, id);
  if (r == kCstDeclined || r == kCstRefused) {
    o->*field = old;
    CheckDlgButton(d, id, old ? BST_CHECKED : BST_UNCHECKED);
  }
  if (o->*field != old) SendMessageW(GetParent(d), PSM_CHANGED, reinterpret_cast<WPARAM>(d), 0);
  AddressEnable(d, s);
}

void OnDestination(HWND d, State *s, int id) {
  DevOption *o = Options(s);
  // Checked here as well as by disabling the buttons, so the choice cannot change without
  // permission even if a click arrives.
  if (!o || !MayPickDevice(s)) return;
  const BYTE old = o->CustomAcquisition;
  // As in Toggle, the new choice is stored before the rules run, and the old one is kept for a
  // refusal.
  o->CustomAcquisition = IsDlgButtonChecked(d, kPort) == BST_CHECKED ? 0 : 2;
  const unsigned r = Run(d, s, id);
  if (r == kCstDeclined || r == kCstRefused) {
    o->CustomAcquisition = old;
    if (old == 0) CheckRadioButton(d, kPort, kByName, kPort);
    if (old == 2) CheckRadioButton(d, kPort, kByName, kByName);
  }
  if (o->CustomAcquisition != old) SendMessageW(GetParent(d), PSM_CHANGED, reinterpret_cast<WPARAM>(d), 0);
  AddressEnable(d, s);
}

// The model's refusal of the address: caption text 1, text `first` followed
// by text `second` when it is above 0.
void Message(HWND d, int first, int second) {
  WCHAR caption[290] = {}, a[290] = {}, b[290] = {};
  MsgText_Load(1, caption, 290);
  MsgText_Load(first, a, 290);
  if (second > 0) MsgText_Load(second, b, 290);
  const std::u16string text = std::u16string(a) + b;
  MessageBoxW(d, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(d, kAddress));
}

// All checks come before the first write, so a refused field leaves the dialog open with nothing
// partly stored. Options returning a value also proves that the page is not null for the calls
// further down.
void OnOk(HWND d, State *s) {
  DevOption *o = Options(s);
  if (!o) return;
  if (!TBLimit_CheckCtrl(d, nullptr, kAddress, 0, 0, 0, 63)) return;
  if (SnmpShown() && !TBLimit_CheckCtrl(d, nullptr, kSnmp, 0, 0, 0, kCommunityField.chars)) return;
  if (PassShown() && !TBLimit_CheckCtrl(d, nullptr, kPass, 0, 0, 0, kDriverPasswordField.chars)) return;
  // Without permission the radio buttons are not consulted and the choice found at opening is
  // used.
  const BYTE custom = MayPickDevice(s) ? (IsDlgButtonChecked(d, kPort) == BST_CHECKED ? 0 : 2) : s->custom;
  const std::u16string address = ItemText(d, kAddress, 63);
  if (MayPickDevice(s) && custom == 2) {
    // Only a choice by name needs a valid destination. A missing address is reported as text 3
    // followed by the fault's own text; other faults are shown alone.
    if (const int fault = Acq_DestinationFault(custom, address.c_str()))
      return fault == kMsgNoAcquisitionAddress ? Message(d, 3, fault) : Message(d, fault, 0);
  }
  o->AutoAcquisition = IsDlgButtonChecked(d, kAuto) == BST_CHECKED ? 1 : 0;
  if (MayPickDevice(s)) {
    o->CustomAcquisition = custom;
    // The field is zeroed first so that a shorter address leaves no tail of the old one. At most
    // 63 characters are copied, which keeps the last place as terminator.
    std::memset(o->IPAddress, 0, sizeof o->IPAddress);
    std::memcpy(o->IPAddress, address.data(), std::min<size_t>(address.size(), 63) * 2);
  }
  if (ProxyShown()) o->UseOSProxySetting = IsDlgButtonChecked(d, kProxy) == BST_CHECKED ? 1 : 0;
  PageWorkArea *work = Sheet_GetWorkArea(s->page);
  // An untouched password is not written, because the empty edit says nothing about what is
  // stored. If the user typed and then erased it, or pressed Default, the empty text is meant and
  // replaces the old password.
  if (PassShown() && s->passwordUsable && work && (s->typedPass || s->cleared)) {
    const std::u16string pass = ItemText(d, kPass, 72);
    std::memset(work->szDrvPassword, 0, sizeof work->szDrvPassword);
    std::memcpy(work->szDrvPassword, pass.data(), std::min<size_t>(pass.size(), 72) * 2);
  }
  // Follows the same rule as the password. The new community only reaches the work area here; the
  // printer gets it later, through Acquisition_ApplyPendingCommunity.
  if (SnmpShown() && work && (s->typedSnmp || s->cleared)) {
    const std::u16string community = ItemText(d, kSnmp, 64);
    std::memset(work->szReadCommunity, 0, sizeof work->szReadCommunity);
    std::memcpy(work->szReadCommunity, community.data(), std::min<size_t>(community.size(), 64) * 2);
  }
  // For the port choice, the printer's name is handed on so that the device address can be stored
  // from its port. This happens after the options are written, and a failure to get the name does
  // not stop OK.
  if (MayPickDevice(s) && o->CustomAcquisition == 0) {
    WCHAR name[260] = {};
    HANDLE printer = Sheet_GetPrinterHandle(s->page);
    if (printer && printer != INVALID_HANDLE_VALUE && Cmn_GetPrinterName(printer, name, 260)) Port_StoreDeviceAddress(name);
  }
  EndDialog(d, IDOK);
}

// Toggles and Default have already written to the live options, so closing the window is not
// enough: each field is put back from the snapshot.
void OnCancel(HWND d, State *s) {
  if (DevOption *o = Options(s)) {
    o->AutoAcquisition = s->autoAcq;
    o->CustomAcquisition = s->custom;
    std::memcpy(o->IPAddress, s->address, sizeof s->address);
    o->UseOSProxySetting = s->proxy;
  }
  if (PageWorkArea *work = Sheet_GetWorkArea(s->page)) {
    std::memcpy(work->szDrvPassword, s->password, sizeof s->password);
    std::memcpy(work->szReadCommunity, s->community, sizeof s->community);
  }
  EndDialog(d, IDCANCEL);
}

void OnDefault(HWND d, State *s) {
  SetFocus(GetDlgItem(d, kDefault));
  DevOption *o = Options(s);
  const DevOption *def = s->page ? Sheet_LoadDefaultDevOption(s->page) : nullptr;
  if (!o || !def) return;
  o->AutoAcquisition = def->AutoAcquisition;
  // Default respects the permission too: without it the destination and address stay, while the
  // automatic acquisition and proxy settings are still reset.
  if (MayPickDevice(s)) {
    o->CustomAcquisition = def->CustomAcquisition;
    std::memcpy(o->IPAddress, def->IPAddress, sizeof o->IPAddress);
  }
  o->UseOSProxySetting = def->UseOSProxySetting;
  // The community and the password become empty at OK.
  s->cleared = true;
  ShowValues(d, s);
  Run(d, s, 0);
  AddressEnable(d, s);
}

INT_PTR OnCommand(HWND d, State *s, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: if (code == BN_CLICKED) OnOk(d, s); return TRUE;
    case IDCANCEL: if (code == BN_CLICKED) OnCancel(d, s); return TRUE;
    case kDefault: if (code == BN_CLICKED) OnDefault(d, s); return TRUE;
    case kHelp: if (code == BN_CLICKED) Help_Show(d, HELP_CONTEXT, kHelpContext); return TRUE;
    case kAuto: if (code == BN_CLICKED) Toggle<SHORT>(d, s, id, &DevOption::AutoAcquisition, 1); return TRUE;
    case kProxy: if (code == BN_CLICKED) Toggle<SHORT>(d, s, id, &DevOption::UseOSProxySetting, 1); return TRUE;
    case kPort:
    case kByName: if (code == BN_CLICKED) OnDestination(d, s, id); return TRUE;
    case kAddress:
      if (code == EN_UPDATE && !s->writing) TBLimit_CheckNumberCtrl(d, nullptr, id, 0, 0, 0, 63);
      return TRUE;
    case kSnmp:
    case kPass:
      // Either notification marks the secret as typed, but the limit check runs only on EN_UPDATE,
      // so it is done once for each change.
      if ((code == EN_UPDATE || code == EN_CHANGE) && !s->writing) {
        (id == kSnmp ? s->typedSnmp : s->typedPass) = true;
        if (code == EN_UPDATE)
          TBLimit_CheckNumberCtrl(d, nullptr, id, 0, 0, 0, (id == kSnmp ? kCommunityField : kDriverPasswordField).chars);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK AcquisitionSettingDlg_Proc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR hooked = 0;
  // The hook sees each message before the dialog does. When it takes one, its result is returned
  // and nothing below runs for that message.
  if (quality::OfferToDeviceHook(kTemplateId, d, message, wParam, lParam, &hooked)) return hooked;
  State *s = StateOf(d);
  switch (message) {
    case WM_INITDIALOG: return OnInit(d, lParam);
    case WM_COMMAND: return s ? OnCommand(d, s, wParam) : FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (item && (item->CtlID == UINT(kPassIcon) || item->CtlID == UINT(kProxyIcon)))
        return Popup_PlaceHintIcon(d, item), TRUE;
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return Popup_OnHelpMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    case WM_DESTROY:
      // The property goes before the state is deleted, so messages that arrive after WM_DESTROY
      // find null and not a dangling pointer.
      RemovePropW(d, kStateProp);
      delete s;
      return FALSE;
    default: return FALSE;
  }
}

// Returns 1 when the community differs from the saved one, and 0 when it is the same or there is
// no work area. The out parameter may be null and is left untouched on 0.
int Acquisition_PendingCommunity(const PageContext *page, std::u16string *community) {
  const PageWorkArea *work = page ? Sheet_GetWorkArea(page) : nullptr;
  if (!work) return 0;
  WCHAR now[65], saved[65];
  std::memcpy(now, work->szReadCommunity, sizeof now);
  std::memcpy(saved, work->szSavedReadCommunity, sizeof saved);
  // Both copies are terminated before the comparison, which stops at the first null, so leftovers
  // behind the text do not count as a change.
  now[64] = saved[64] = 0;
  if (std::u16string_view(now) == std::u16string_view(saved)) return 0;
  if (community) *community = now;
  return 1;
}

int Acquisition_ApplyPendingCommunity(const PageContext *page) {
  std::u16string community;
  // Nothing pending counts as success, so a caller can apply without asking first.
  if (!Acquisition_PendingCommunity(page, &community)) return 1;
  HANDLE printer = Sheet_GetPrinterHandle(page);
  if (!printer || printer == INVALID_HANDLE_VALUE) return 0;
  char text[81] = {};
  // An empty community skips the conversion and is stored as the empty text the zeroed buffer
  // already holds. Otherwise the count includes the terminator, so 64 characters give at most 65
  // bytes in this single-byte code page, and 0 means the conversion failed.
  const int n = community.empty() ? 1
                                  : WideCharToMultiByte(1252, 0, community.c_str(), -1, text, sizeof text - 1,
                                                        nullptr, nullptr);
  if (n <= 0) return 0;
  const int stored = DevCom_StoreSNMPCommunity(printer, text);
  std::memset(text, 0, sizeof text);
  if (!stored) return 0;
  PageWorkArea *work = Sheet_GetWorkArea(page);
  // The saved copy is updated only after the store has succeeded. After a failure the two still
  // differ, so the change stays pending and the next call tries again.
  std::memcpy(work->szSavedReadCommunity, work->szReadCommunity, sizeof work->szSavedReadCommunity);
  return 1;
}

void AcquisitionDialog_Install() { Popup_SetSlot(kSlotAcquisitionSetting, AcquisitionSettingDlg_Proc); }

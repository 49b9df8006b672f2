// The Settings page.  Its switches live in the sheet's device-option record
// and are stored with the printer's device part when the sheet is applied.
// A change runs the constraint engine; a refused change is put back, and a
// declined change of EMF spooling, the output-method preservation or the
// shared form folder puts back the whole record, as the engine may already
// have changed other options with it.
#include "settings/settings_page.h"

#include <cstddef>
#include <cstring>

#include "devcom/acquire/configure_acquisitions.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/device_link.h"
#include "devcom/rlva_client.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "option_host/option_host.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "winspool.h"

namespace {

constexpr int kPageId = 157;

enum : int {
  kPicture = 1104,
  kHintIcon = 1015,
  kEmfIcon = 2503,
  kEmf = 2266,
  kConstMsg = 1106,
  kServerForm = 1238,
  kFirstSheet = 1864,
  kHardSecurity = 1863,
  kPreserveGroup = 3359,
  kPreserve = 3360,
  kSharedIcon = 3286,
  kShared = 3287,
  kSharedFolder = 3288,
  kUserAuth = 3314,
  kHidden3313 = 3313,
  kSecurePrint = 3308,
  kMyTab = 860,
  kWakeOnLan = 3500,
  kCustomPaper = 1232,
};

// Pairs of control id and help topic, ended by a pair of zeros. WM_HELP and WM_CONTEXTMENU share
// this table, so a new control needs a single entry.
constexpr DWORD kHelpTable[] = {1083, 8010, 2266, 8040, 1106, 8050, 1238, 8060, 860,  8200, 1232, 8070,
                                1104, 11100, 1200, 11100, 1864, 8075, 1863, 8080, 3287, 8089, 3288, 8091,
                                3308, 8214, 3314, 8096, 3360, 8215, 3500, 8300, 1015, DWORD(-1), 1016, DWORD(-1),
                                0,    0};
constexpr DWORD kPageHelp = 8000;

// What a user who may not change the printer's settings cannot change: the
// switches as well, whose change the sheet would not keep.
constexpr int kReadOnlyIds[] = {2266, 1106, 1238, 1864, 1863, 860, 1232, 3308, 3287, 3288, 3314, 3360, 3421, 3500};

// The check boxes and their fields, in the order the page reads them back.
struct Switch {
  int id;
  SHORT DevOption::*field;
  bool fullRestore;
};
// A row here is enough to have a box filled on activation, read on leaving the page and handled
// when clicked. Buttons that open a dialog are handled by the switch in OnCommand instead.
constexpr Switch kSwitches[] = {
    {kEmf, &DevOption::EMFSpool, true},
    {kConstMsg, &DevOption::DisplayConstMsg, false},
    {kServerForm, &DevOption::UseServerForm, false},
    {kFirstSheet, &DevOption::FirstSheetAll, false},
    {kHardSecurity, &DevOption::HardSecurityMode, false},
    {kShared, &DevOption::Overlay_Shared, true},
    {kPreserve, &DevOption::OutputMethodPreserve, true},
};
const Switch *Find(int id) {
  for (const Switch &s : kSwitches)
    if (s.id == id) return &s;
  return nullptr;
}

// Callbacks for the My Tab settings. They are null until Settings_SetServices supplies them, so
// each use tests its pointer first.
SettingsPageServices g_services{};

CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
const WCHAR *Vendor() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->vendorKeyName : u"";
}
// Right after the Configure page applied the sheet the device is not asked
// again; the skip consumes the flag.
bool TakeOptionsApplied(PageWorkArea *work) {
  // The caller has to rule out a null work area; OnSetActive does so before calling.
  if (!work->bJustApplied) return false;
  work->bJustApplied = 0;
  return true;
}

HWND Tip(HWND page) { return StopIcon_CreateToolWnd(page); }
// Passes on the control whose change started the run, or 0 when no single switch did, as on
// activation. Only OnSwitch looks at the answer.
unsigned Run(HWND page, int control) {
  return Page_DoConstraints(0, page, Tip(page), static_cast<WORD>(control), -1, nullptr);
}
void Hints(HWND page, const PageContext *context) { DispHintControl_Impl(page, context, kPageId); }
void Changed(HWND page) { Page_NotifyChanged(page); }
bool OtherHost(const PageContext *context) { return !Sheet_IsUICoreSheet(context); }

bool WakeOnLanOffered() {
  const CmnDevCap *cap = Cap();
  return cap && Settings_IsWakeOnLanOffered(cap->nCapWakeOnCall, cap->bCapWakeOnCall_UI ? 1 : 0);
}

void ShowSwitch(HWND page, const PageContext *context, const Switch &s) {
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  if (!dev) return;
  if (s.id == kServerForm && Sheet_GetStateWord(context)) return;
  Dlg_ShowCheck(page, s.id, dev->*s.field);
}

// A switch's change: the constraint run for it, and the field (or with
// `full` the whole record when the user declined) put back when refused.
void OnSwitch(HWND page, const PageContext *context, const Switch &s, const DevOption *before) {
  DevOption *dev = Sheet_GetDeviceOptions(context);
  // The record already holds the new value here, so the old one has to come from the copy. Without
  // a copy the current value stands in for it, and a refusal then changes nothing.
  const SHORT old = before ? before->*s.field : dev->*s.field;
  // For example, EMFSpool goes from 0 to 1 and the user declines: the whole record is copied back,
  // the field reads 0 again, equals the old value, and Changed is not called. For DisplayConstMsg
  // the same answer resets that one field and keeps whatever else the engine altered.
  const unsigned answer = Run(page, s.id);
  if (answer == kCstDeclined && s.fullRestore && before) {
    std::memcpy(dev, before, sizeof *dev);
    ShowSwitch(page, context, s);
  } else if (answer == kCstDeclined || answer == kCstRefused) {
    dev->*s.field = old;
    ShowSwitch(page, context, s);
  }
  Hints(page, context);
  if (dev->*s.field != old) Changed(page);
  Settings_UpdateControlStates(page, context);
}

int OnSwitchClicked(HWND page, const PageContext *context, const Switch &s) {
  DevOption *dev = Sheet_GetDeviceOptions(context);
  if (!dev) return 1;
  DevOption before;
  // The copy is taken before the field is written; taken later, it would hold the new value and a
  // restore could not undo the click.
  std::memcpy(&before, dev, sizeof before);
  dev->*s.field = Dlg_ReadCheck(page, s.id, 0);
  // Turning sharing on asks for the folder first, and an answer other than 1 resets the box
  // without running the engine. The order of the tests keeps the dialog closed when sharing is
  // turned off, which goes straight to OnSwitch.
  if (s.id == kShared && !before.Overlay_Shared && dev->Overlay_Shared &&
      OverlaySharedFolderDlg_Open(page, reinterpret_cast<LPARAM>(context)) != 1) {
    dev->Overlay_Shared = 0;
    ShowSwitch(page, context, s);
    Settings_UpdateControlStates(page, context);
    return 1;
  }
  OnSwitch(page, context, s, &before);
  return 1;
}

int OnSharedFolder(HWND page, const PageContext *context) {
  DevOption *dev = Sheet_GetDeviceOptions(context);
  if (!dev) return 1;
  WCHAR before[260];
  std::memcpy(before, dev->szSharedFormFolder, sizeof before);
  if (OverlaySharedFolderDlg_Open(page, reinterpret_cast<LPARAM>(context)) == 1) Run(page, 0);
  // The folder text decides, not the dialog's answer: confirming the same folder runs the engine
  // but does not mark the sheet as changed here.
  if (std::memcmp(before, dev->szSharedFormFolder, sizeof before) != 0) Changed(page);
  return 1;
}

int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  // The window holds no context until WM_INITDIALOG has stored it, so earlier commands are
  // dropped.
  if (!context) return 0;
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED) return 0;
  if (const Switch *s = Find(id)) return OnSwitchClicked(page, context, *s);
  const LPARAM param = reinterpret_cast<LPARAM>(context);
  switch (id) {
    case kSharedFolder: return OnSharedFolder(page, context);
    case kSecurePrint:
      // Besides marking the sheet as changed, this dialog needs an engine run and a refresh of the
      // enabled states, unlike the two below.
      if (SecurePrintSettingDlg_Open(page, param) == 1) {
        Run(page, 0);
        Changed(page);
        Settings_UpdateControlStates(page, context);
      }
      return 1;
    case kUserAuth:
      if (UserAuthSettingsDlg_Open(page, param) == 1) Changed(page);
      return 1;
    case kWakeOnLan:
      if (WakeOnLanDlg_Open(page, param) == 1) Changed(page);
      return 1;
    case kMyTab:
      if (g_services.openMyTabSetting && g_services.openMyTabSetting(page, context) == 1) Changed(page);
      return 1;
    case kCustomPaper:
      CustomPaperDlg_Open(page, param);
      return 1;
    default:
      return 0;
  }
}

// The MAC address stored for Wake on LAN, as the user typed it; the
// address shown so far is kept as the previous one.
void LoadStoredMacAddress(const PageContext *page) {
  PageWorkArea *wa = Sheet_GetWorkArea(page);
  if (!wa) return;
  // With both addresses equal before the read, a failed read or conversion leaves no difference
  // that SaveMacAddress would take for a change.
  memcpy(wa->szPrevMacAddress, wa->szMacAddress, sizeof wa->szMacAddress);
  char stored[33] = {};
  if (Bidi_GetStoredMacAddress(Sheet_GetPrinterHandle(page), stored, sizeof stored, "<UI_>") != 1) return;
  stored[32] = 0;
  // Zero-filled and copied whole, so no old characters stay behind the terminator; SaveMacAddress
  // compares complete buffers and would count them.
  WCHAR wide[33] = {};
  int n = MultiByteToWideChar(1252, 0, stored, -1, wide, 33);
  if (n <= 0) return;
  wide[32] = 0;
  memcpy(wa->szMacAddress, wide, sizeof wide);
}

void OnInitDialog(HWND page, LPARAM lParam) {
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  Picture_Subclass(kPageId, page, context);
  Picture_ResetScroll(kPageId, page, context);
  ModelContext *ctx = Ctx_Current();
  if (ctx) Dlg_SetDialogTexts(page, Ctx_ControlTexts(ctx, CT_Property_11_157));
  StopIcon_CreateToolWnd(page);
  if (ctx) StopIcon_StoreRects(page, Ctx_HintRecords(ctx));
  Hints(page, context);
  const CmnDevCap *cap = Cap();
  if (Sheet_GetStateWord(context)) Dlg_ShowItem(page, kServerForm, 0);
  if (OtherHost(context)) Dlg_ShowItem(page, kCustomPaper, 0);
  if (!cap || !cap->bCapFirstSheetAll) Dlg_ShowItem(page, kFirstSheet, 0);
  if (!cap || !cap->bCapHardSecurityMode) Dlg_ShowItem(page, kHardSecurity, 0);
  if (!cap || !(cap->nCapFixSecurePrint || cap->bCapPopupUserSettingDlg || cap->bCapSecurePrintModeChoice))
    Dlg_ShowItem(page, kSecurePrint, 0);
  Dlg_ShowItem(page, kHidden3313, 0);
  if (!WakeOnLanOffered()) Dlg_ShowItem(page, kWakeOnLan, 0);
  const bool shared = cap && cap->bCapOverlay_Shared;
  for (int id : {kSharedIcon, kShared, kSharedFolder}) Dlg_ShowItem(page, id, shared);

  // Who may see the My Tab Setting button: connections, administrators and
  // other users each by the model's own value.
  HANDLE printer = Sheet_GetPrinterHandle(context);
  WCHAR name[261] = {};
  Cmn_GetPrinterName(printer, name, 261);
  // The button is hidden unless one of the model's values below sets this to exactly 1.
  BYTE mode = 0;
  if (cap) {
    if (Cmn_IsPrinterKeyMissing(printer)) {
      mode = cap->byCapMyTab_Open_Client;
    } else {
      // Opening the printer with administer access only tests the user's rights, so the handle is
      // closed at once.
      HANDLE admin = nullptr;
      PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
      if (OpenPrinterW(name, &admin, &access)) {
        ClosePrinter(admin);
        mode = cap->byCapMyTab_Open;
      } else {
        mode = cap->byCapMyTab_Open_User;
      }
    }
  }
  if (!cap || !cap->bCapMyTab_Management || mode != 1) Dlg_ShowItem(page, kMyTab, 0);
  if (g_services.loadMyTabAdminSetting) g_services.loadMyTabAdminSetting(context, 1);

  const DevOption *dev = Sheet_GetDeviceOptions(context);
  // OnApply compares with this value to tell whether preservation was switched on or off since the
  // page was created.
  if (PageWorkArea *work = Sheet_GetWorkArea(context)) work->nPreserveAtInit = dev ? dev->OutputMethodPreserve : 0;
  const bool preserve = cap && cap->bCapOutputMethodPreserve;
  Dlg_ShowItem(page, kPreserveGroup, preserve);
  Dlg_ShowItem(page, kPreserve, preserve);
  LoadStoredMacAddress(context);
}

// The installed options and trays, asked of the device into the sheet's
// device-option record.
void AcquireDeviceOptions(HWND page, const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  OptionInfoBuffer info;
  DevCom_InitOptionInfo(&info);
  DevCom_AcquireDeviceOptions(page, Sheet_GetPrinterHandle(context),
                              work ? static_cast<RlvaComObject *>(work->pRlvaCom) : nullptr,
                              Sheet_GetDeviceOptions(context), Sheet_GetPrivateDevMode(context), work, &info);
  DevCom_FreeOptionInfo(&info);
}

int OnSetActive(HWND page, const PageContext *context) {
  if (HWND sheet = GetParent(page)) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Moves the focus to the tab control: with TRUE as the last argument, the one before it is the
    // window to receive the focus. Being posted, the message is handled after this notification
    // has returned.
    PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
  }
  Picture_ResetScroll(kPageId, page, context);
  DevOption *dev = Sheet_GetDeviceOptions(context);
  if (dev) {
    WaitCursor wait;
    Cmn_CheckSharedFolder(dev);
  }
  PageWorkArea *work = Sheet_GetWorkArea(context);
  // Right after the Configure page applied the options the device is not
  // asked again.
  const bool justApplied = work && TakeOptionsApplied(work);
  // The flag was taken before this test, so it is used up even when AutoAcquisition is 0, and the
  // next activation may ask the device again.
  if (!justApplied && dev && dev->AutoAcquisition) AcquireDeviceOptions(page, context);
  // The order matters from here: the acquisition and the engine can both alter the record, so the
  // boxes are filled from it afterwards and the enabled states follow.
  Run(page, 0);
  Hints(page, context);
  for (const Switch &s : kSwitches) ShowSwitch(page, context, s);
  Settings_UpdateControlStates(page, context);
  if (g_services.loadMyTabAdminSetting) g_services.loadMyTabAdminSetting(context, 1);
  return 0;
}

// Writes the boxes into the record when the page is left. The property sheet sends this to the
// active page before PSN_APPLY, so OnApply finds the record up to date.
int OnKillActive(HWND page, const PageContext *context) {
  DevOption *dev = Sheet_GetDeviceOptions(context);
  if (!dev) return 0;
  // A hidden box is read too: a sheet whose state word hides the server
  // form box stores 0.
  for (const Switch &s : kSwitches) dev->*s.field = Dlg_ReadCheck(page, s.id, 0);
  return 0;
}

// The MAC address the Wake On LAN popup changed, stored enciphered as
// "<UI_>" and the address in code page 1252; nothing when it can't be
// enciphered.
void SaveMacAddress(const PageContext *context) {
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!work || std::memcmp(work->szMacAddress, work->szPrevMacAddress, sizeof work->szMacAddress) == 0) return;
  char tagged[74] = "<UI_>";
  WCHAR mac[33] = {};
  std::memcpy(mac, work->szMacAddress, sizeof mac);
  mac[32] = 0;
  // The address goes right behind the five characters of the tag. At most 32 characters and a
  // terminator come in, 33 bytes in this single-byte code page, and 69 are left.
  const int n = WideCharToMultiByte(1252, 0, mac, -1, tagged + 5, static_cast<int>(sizeof tagged) - 5, nullptr, nullptr);
  if (n <= 0) return;
  DevCom_StoreMacAddress(Sheet_GetPrinterHandle(context), tagged);
}

int OnApply(const PageContext *context) {
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  // Acts only when the switch differs from its value at page creation. Turned on, the current
  // output method is stored for the user; turned off, the stored one is read back into the private
  // settings.
  if (dev && oem && work && dev->OutputMethodPreserve != work->nPreserveAtInit) {
    if (dev->OutputMethodPreserve) {
      UserStore_WriteOutputMethod(printer, Vendor(), oem->nOutputMethod);
    } else {
      // Starts as the current method and is copied back only after a successful read, so a missing
      // stored value leaves the settings alone.
      BYTE method = oem->nOutputMethod;
      if (UserStore_ReadOutputMethod(printer, Vendor(), &method, 1)) oem->nOutputMethod = method;
    }
  }
  if (g_services.saveMyTabAdminSetting) g_services.saveMyTabAdminSetting(context, 1);
  if (WakeOnLanOffered()) SaveMacAddress(context);
  if (OtherHost(context)) Sheet_NotifyHostItem(context, 6);
  return 0;
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return 0;
  switch (header->code) {
    case PSN_SETACTIVE: return OnSetActive(page, context);
    case PSN_KILLACTIVE: return OnKillActive(page, context);
    case PSN_APPLY: return OnApply(context);
    case PSN_HELP: Help_Show(page, HELP_CONTEXT, kPageHelp); return 0;
    default: return 0;
  }
}

INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  switch (item->CtlID) {
    case kHintIcon: Page_DrawHintIcon(item); return 1;
    case kPicture: Page_DrawPicture(kPageId, page, item->hDC, &item->rcItem, context, 0); return 1;
    case kEmfIcon:
    case kSharedIcon:
    case kHidden3313: {
      ModelContext *ctx = Ctx_Current();
      StopIcon_Draw(page, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

int Settings_IsWakeOnLanOffered(int wakeOnCall, int wakeOnCallUi) {
  // Each row holds wakeOnCall, wakeOnCallUi and the answer. A first value of 0 is never offered, 1
  // and 2 need the second value, and 3 is offered with either: (2, 0) gives 0 and (3, 0) gives 1.
  // A pair outside the table, such as (4, 1), falls through to 0.
  static const int kTable[][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1},
                                  {2, 0, 0}, {2, 1, 1}, {3, 0, 1}, {3, 1, 1}};
  for (const auto &row : kTable)
    if (row[0] == wakeOnCall && row[1] == wakeOnCallUi) return row[2];
  return 0;
}

// The struct is copied, so the caller's own may go away, but the functions it points to must stay
// callable while the page is in use.
void Settings_SetServices(const SettingsPageServices &services) { g_services = services; }
const SettingsPageServices &Settings_Services() { return g_services; }

void Settings_UpdateControlStates(HWND page, const PageContext *context) {
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  const CmnDevCap *cap = Cap();
  if (!dev) return;
  if (!OtherHost(context)) {
    const bool emf = cap && cap->bCapEMFSpool;
    Dlg_ShowItem(page, kEmfIcon, emf);
    Dlg_ShowItem(page, kEmf, emf);
  } else {
    Dlg_ShowItem(page, kEmf, 0);
  }
  if (dev->OutputMethodPreserve) Dlg_EnableItem(page, kSecurePrint, 1);
  ModelContext *ctx = Ctx_Current();
  // The EMF box is greyed when all of these hold: the UI core's sheet, no printer key, a system
  // before Vista, and fixed secure printing. The test of ctx has to precede the last call, which
  // reads its table.
  const bool oldConnection = !OtherHost(context) && Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(context)) &&
                             !Cmn_IsVistaOrLater() && ctx &&
                             Opt_IsFixSecurePrint(cap, dev, static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable));
  Dlg_EnableItem(page, kEmf, !oldConnection);
  Dlg_EnableItem(page, kSharedFolder, dev->Overlay_Shared);
  // Has to come last: it disables controls that the lines above may just have enabled, such as the
  // EMF box and the shared folder button.
  if (!Sheet_CanChangeAlt(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

INT_PTR Prc_PrnSettingsProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  // A hook that handles the message ends it here with its own result, and the cases below do not
  // run.
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  // Null for messages that arrive before WM_INITDIALOG, which is why that case works from lParam.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      return 0;
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_HELP:
      if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
        Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpTable));
      return 0;
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpTable));
      return 0;
    default:
      return 0;
  }
}

// The Header / Footer Detail dialog (template 185): which of the device's
// header/footer settings a job prints, what that setting prints, and the
// distribution number's options.
#include <commctrl.h>

#include <string>

#include "builtin_tables/control_text_ids.h"
#include "composition/device_overlays.h"
#include "copy_protect/copy_protect_popups.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "header_footer/header_footer.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "machine_types/machine_types.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "records/sheet_state.h"
#include "stamp/stamp_common.h"
#include "stop_icons/stop_icons.h"

namespace {

// Shows and edits the header/footer fields held in the sheet's OEMDEV. On WM_INITDIALOG the
// controls are filled from those settings; afterwards a choice is written into the settings at
// once, checked through Refused, and put back if refused. The detail list is derived from the
// chosen device setting and the model's table, so it is rebuilt whenever either may have changed.
// OK reads the usable controls once more before closing, while Cancel leaves the undoing to
// stamp::CancelDialog. stamp::Attach must run before anything that reads the dialog's state, and
// stamp::Detach ends it on WM_DESTROY.
constexpr int kDialogId = 185;
enum Control : int {
  kDevGroup = 2243, kDevSetting = 2244, kReflect = 2582, kDetail = 2245, kNumberGroup = 2246, kPrintHeader = 2247,
  kPrintFooter = 2248, kStartLabel = 2249, kStartNumber = 2250, kNumberEdit = 2251, kPagesLabel = 2252,
  kPages = 2253, kColorLabel = 2254, kColor = 2255, kHeaderPosLabel = 2564, kHeaderPos = 2565,
  kFooterPosLabel = 2566, kFooterPos = 2567, kHeaderHint = 2283, kFooterHint = 2284, kColorHint = 2285,
  kHeaderPosHint = 2571, kFooterPosHint = 2572, kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 4600;
// Pairs of id and help context, ended by a pair of zeros. A label or hint carries the same context
// as its control: check box 2247 and its hint 2283 both lead to 4630.
const DWORD kHelpTable[] = {185,  4600, 2243, 4690, 2244, 4610, 2245, 4610, 2246, 4620, 2247, 4630, 2248, 4640,
                            2283, 4630, 2284, 4640, 2249, 4650, 2250, 4650, 2251, 4660, 2252, 4670, 2253, 4670,
                            2254, 4680, 2255, 4680, 2285, 4680, 2564, 4682, 2565, 4682, 2566, 4684, 2567, 4684,
                            2582, 4685, 1032, 9510, 0,    0};
// Everything a sheet that allows no changes locks, the number edit too: it
// edits the settings as well.
const int kLocked[] = {kDevGroup,  kDevSetting, kDetail,   kNumberGroup,   kPrintHeader, kPrintFooter,
                       kStartLabel, kStartNumber, kNumberEdit, kPagesLabel, kPages,       kColorLabel,
                       kColor,     kHeaderPosLabel, kHeaderPos, kFooterPosLabel, kFooterPos, kReflect, kDefault};

// A combo and the setting it shows.
struct Combo {
  int id;
  BuiltinList list;
  // get widens the field to int32_t and set narrows it back to the field's own type, so a value
  // read with get can be put back with set unchanged.
  int32_t (*get)(const OEMDEV&);
  void (*set)(OEMDEV&, int32_t);
};
// Filling, selecting, refusing and OK all go through this table. A combo added here also needs its
// place in kLocked, in OnDefault's copies and in OnOk's list of ids, which are kept by hand.
const Combo kCombos[] = {
    {kDevSetting, BL_HFE_SelectDevSetting, [](const OEMDEV& o) -> int32_t { return o.nHFE_DevSetting; },
     [](OEMDEV& o, int32_t v) { o.nHFE_DevSetting = static_cast<SHORT>(v); }},
    {kPages, BL_HFE_PagetoPrint, [](const OEMDEV& o) -> int32_t { return o.nHFE_PagetoPrint; },
     [](OEMDEV& o, int32_t v) { o.nHFE_PagetoPrint = static_cast<BYTE>(v); }},
    {kColor, BL_HFE_TextColor, [](const OEMDEV& o) -> int32_t { return o.nHFE_TextColor; },
     [](OEMDEV& o, int32_t v) { o.nHFE_TextColor = static_cast<SHORT>(v); }},
    {kHeaderPos, BL_HFE_HeaderPosition, [](const OEMDEV& o) -> int32_t { return o.nHFE_HeaderPos; },
     [](OEMDEV& o, int32_t v) { o.nHFE_HeaderPos = static_cast<BYTE>(v); }},
    {kFooterPos, BL_HFE_FooterPosition, [](const OEMDEV& o) -> int32_t { return o.nHFE_FooterPos; },
     [](OEMDEV& o, int32_t v) { o.nHFE_FooterPos = static_cast<BYTE>(v); }},
};

// Null for an id that is not one of the combos; OnCommand uses that to pass over notifications
// from other controls.
const Combo* ComboOf(int id) {
  for (const Combo& c : kCombos)
    if (c.id == id) return &c;
  return nullptr;
}

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// Reads the settings and not the controls, so it has to follow whatever changed them.
void ShowChecksAndNumber(HWND dialog) {
  const OEMDEV* o = stamp::Settings(dialog);
  if (!o) return;
  Dlg_SetCheck(dialog, kPrintHeader, o->bHFE_PrintHeader ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SetCheck(dialog, kPrintFooter, o->bHFE_PrintFooter ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextW(dialog, kStartNumber, HeaderFooter_StartNumberText(o->dwHFE_StartNumber, o->bHFE_Digit).c_str());
}

// Moves the selections only; the rows stay as they were filled. When list texts may have changed,
// OnReflect refills the combos instead.
void SelectAll(HWND dialog) {
  const OEMDEV* o = stamp::Settings(dialog);
  for (const Combo& c : kCombos) Dlg_SelectComboByValue(dialog, c.id, o ? c.get(*o) : -1);
}

// LVM_SETITEMTEXTW takes the row from wParam and adds no row itself, so the item must have been
// inserted before. The cast is needed because LVITEMW has a non-const text pointer, though the
// control just reads it here.
void SetCell(HWND list, int row, int column, const std::u16string& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// `columns` is true for the first build alone: inserting the columns again would add three more
// beside the old ones.
void BuildDetail(HWND dialog, bool columns) {
  HWND list = GetDlgItem(dialog, kDetail);
  ModelContext* ctx = Ctx_Current();
  stamp::State* s = stamp::StateOf(dialog);
  const OEMDEV* o = stamp::Settings(dialog);
  if (!list || !ctx || !s || !o) return;
  // Redrawing is held back until the rows are complete. The early return stands above this line,
  // so the list is not left with redrawing off.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  if (columns) {
    RECT client{};
    GetClientRect(list, &client);
    const char* heads[] = {"HFE_Detail_PrintItem", "HFE_Detail_Header", "HFE_Detail_Footer"};
    for (int i = 0; i < 3; ++i) {
      const std::u16string head = HeaderFooter_Text(ctx, heads[i]);
      LVCOLUMNW column{};
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
      column.fmt = LVCFMT_LEFT;
      // Integer thirds of the client width: 200 pixels give three columns of 66 and leave 2 over.
      column.cx = client.right / 3;
      column.pszText = const_cast<LPWSTR>(head.c_str());
      SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
  }
  // Removes the rows but keeps the columns, which is what lets later builds pass false.
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  const char* rows[] = {"HFE_Detail_String", "HFE_Detail_DateTime", "HFE_Detail_SerialNum", "HFE_Detail_JobNum",
                        "HFE_Detail_UserName"};
  // A missing work area counts as no answer read: both flags passed below are then false.
  const PageWorkArea* work = Sheet_GetWorkArea(s->page);
  const HeaderFooterCells cells =
      HeaderFooter_DetailCells(ctx, HeaderFooter_SettingFor(ctx, o->nHFE_DevSetting),
                               work && work->bHeaderFooterAcquired, work && work->bHeaderFooterNone);
  for (int row = 0; row < 5; ++row) {
    const std::u16string name = HeaderFooter_Text(ctx, rows[row]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(name.c_str());
    // The position comes from item.iItem, wParam is not used. The row has to exist before its
    // second and third cells can be set.
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetCell(list, row, 1, cells.header[row]);
    SetCell(list, row, 2, cells.footer[row]);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// Disables and never enables, so calling it again after a change cannot unlock a control.
void UpdateEnables(HWND dialog) {
  stamp::State* s = stamp::StateOf(dialog);
  if (s && !Sheet_CanChange(s->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
  // The driver is asked only with a real handle, null and INVALID_HANDLE_VALUE both being ruled
  // out. A disabled colour list is then skipped by OnOk and its stored value stays.
  HANDLE printer = s ? Sheet_GetPrinterHandle(s->page) : nullptr;
  if (printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr)) {
    Dlg_EnableItem(dialog, kColorLabel, 0);
    Dlg_EnableItem(dialog, kColor, 0);
  }
}

// True means the caller must take its change back. Control 0 is passed when no single control
// caused the check, as on opening and after Default, and the answer is then ignored.
bool Refused(HWND dialog, int control) {
  stamp::State* s = stamp::StateOf(dialog);
  return stamp::Refused(dialog, control, s ? s->tip : nullptr);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  stamp::State* s = stamp::Attach(dialog, lParam);
  stamp::SetTexts(dialog, kDialogId, CT_Dlg_HeaderFooterEdit);
  // Created before the Refused call below, which hands this window on as the tip.
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext* ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  const OEMDEV* o = stamp::Settings(dialog);
  for (const Combo& c : kCombos) stamp::FillCombo(dialog, c.id, c.list, o ? c.get(*o) : -1);
  BuildDetail(dialog, true);
  ShowChecksAndNumber(dialog);
  Refused(dialog, 0);
  UpdateEnables(dialog);
  const CmnDevCap* cap = Cap();
  // Hiding is enough to keep the stored position, since OnOk passes over hidden controls. Without
  // capabilities both position lists are hidden.
  if (!cap || !cap->bCapHeaderPosition)
    for (int id : {kHeaderPosLabel, kHeaderPos, kHeaderPosHint}) Dlg_ShowItem(dialog, id, 0);
  if (!cap || !cap->bCapFooterPosition)
    for (int id : {kFooterPosLabel, kFooterPos, kFooterPosHint}) Dlg_ShowItem(dialog, id, 0);
  // Unlike the positions, the colour list stays when there are no capabilities to ask; it goes
  // only when they report zero.
  if (cap && cap->nCapHeaderFooterColor == 0)
    for (int id : {kColorLabel, kColor, kColorHint}) Dlg_ShowItem(dialog, id, 0);
  ModelContext* ctx = Ctx_Current();
  const auto* table = ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
  const DevOption* device = Sheet_GetDeviceOptions(s->page);
  // The button needs capabilities, device options and a version other than 0.0; a null option
  // table is still passed on.
  if (!cap || !device || DevCom_GetRelvaneVersion(cap, device, table) == 0.0) Dlg_ShowItem(dialog, kReflect, 0);
}

// The new value is stored before Refused is asked, hence the copy of the old one: going from 1 to
// 4 and being refused puts 1 back in both the field and the combo.
void OnSelect(HWND dialog, const Combo& c) {
  OEMDEV* o = stamp::Settings(dialog);
  int32_t value = 0;
  if (o && Dlg_GetComboSelValue(dialog, c.id, &value)) {
    const int32_t old = c.get(*o);
    c.set(*o, value);
    if (Refused(dialog, c.id)) {
      c.set(*o, old);
      Dlg_SelectComboByValue(dialog, c.id, old);
    }
    // Also runs after a refusal, where it draws the old setting's rows again.
    if (c.id == kDevSetting) BuildDetail(dialog, false);
  }
  UpdateEnables(dialog);
}

void OnCheck(HWND dialog, int id) {
  OEMDEV* o = stamp::Settings(dialog);
  if (!o) return;
  // Bound once so that the write and the taking back hit the same field. Any id but kPrintHeader
  // lands on the footer, so the caller must pass just these two.
  BYTE& field = id == kPrintHeader ? o->bHFE_PrintHeader : o->bHFE_PrintFooter;
  const BYTE old = field;
  field = Dlg_GetCheck(dialog, id) == BST_CHECKED ? 1 : 0;
  if (Refused(dialog, id)) {
    field = old;
    Dlg_SetCheck(dialog, id, old ? BST_CHECKED : BST_UNCHECKED);
  }
  UpdateEnables(dialog);
}

// The address is resolved before the device is asked. If the request fails, the lists and the
// detail stay as they are.
void OnReflect(HWND dialog) {
  stamp::State* s = stamp::StateOf(dialog);
  if (!s) return;
  Sheet_ResolveDeviceAddress(dialog, s->page);
  if (!WO_AcquireHeaderFooter(dialog, s->page, 1)) return;
  const OEMDEV* o = stamp::Settings(dialog);
  // Refilled, not merely reselected, so that rows show texts a new answer may have brought.
  for (const Combo& c : kCombos) stamp::FillCombo(dialog, c.id, c.list, o ? c.get(*o) : -1);
  BuildDetail(dialog, false);
  ShowChecksAndNumber(dialog);
}

void OnDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  stamp::State* s = stamp::StateOf(dialog);
  OEMDEV* o = stamp::Settings(dialog);
  const OEMDEV* def = s ? Sheet_InitDefaultPrivateDevMode(s->page) : nullptr;
  if (!o || !def) return;
  // Copied field by field to leave the rest of OEMDEV alone. The controls are brought up to date
  // afterwards, because they are drawn from these fields.
  o->nHFE_DevSetting = def->nHFE_DevSetting;
  o->bHFE_PrintHeader = def->bHFE_PrintHeader;
  o->bHFE_PrintFooter = def->bHFE_PrintFooter;
  o->dwHFE_StartNumber = def->dwHFE_StartNumber;
  o->bHFE_Digit = def->bHFE_Digit;
  o->nHFE_PagetoPrint = def->nHFE_PagetoPrint;
  o->nHFE_TextColor = def->nHFE_TextColor;
  o->nHFE_HeaderPos = def->nHFE_HeaderPos;
  o->nHFE_FooterPos = def->nHFE_FooterPos;
  SelectAll(dialog);
  BuildDetail(dialog, false);
  ShowChecksAndNumber(dialog);
  Refused(dialog, 0);
  UpdateEnables(dialog);
}

// A control the user can use; hidden or disabled lists keep their stored
// value.
bool Usable(HWND dialog, int id) {
  // IsWindowVisible also looks at the parents, so a control in a hidden dialog does not count as
  // usable.
  HWND control = GetDlgItem(dialog, id);
  return control && IsWindowVisible(control) && IsWindowEnabled(control);
}

void OnOk(HWND dialog) {
  OEMDEV* o = stamp::Settings(dialog);
  if (!o) return (void)EndDialog(dialog, 1);
  for (int id : {kDevSetting, kPrintHeader, kPrintFooter, kPages, kColor, kHeaderPos, kFooterPos}) {
    // Without this skip, a hidden list whose stored value matches no row would have no selection
    // and would keep OK from closing the dialog.
    if (!Usable(dialog, id)) continue;
    if (id == kPrintHeader || id == kPrintFooter) {
      (id == kPrintHeader ? o->bHFE_PrintHeader : o->bHFE_PrintFooter) = Dlg_GetCheck(dialog, id) == BST_CHECKED;
      continue;
    }
    int32_t value = 0;
    // A usable combo without a selection keeps the dialog open with the focus on it. Controls
    // earlier in the list have already been written by then.
    if (!Dlg_GetComboSelValue(dialog, id, &value)) {
      Dlg_SetFocusItem(dialog, id);
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return;
    }
    // ComboOf cannot give null here: with the two check boxes handled above, the ids left are all
    // in kCombos.
    ComboOf(id)->set(*o, value);
  }
  EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: stamp::CancelDialog(dialog); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(dialog); return TRUE;
    case kReflect: if (code == BN_CLICKED) OnReflect(dialog); return TRUE;
    case kNumberEdit:
      if (code == BN_CLICKED) {
        stamp::State* s = stamp::StateOf(dialog);
        // The number dialog is shared with the copy-protect editor, so its target has to be set
        // before each opening. 2 makes it edit the header/footer number.
        if (s) ShareNumberDlg_SetTarget(s->page, 2);
        if (s && ShareNumberDlg_Open(dialog, reinterpret_cast<LPARAM>(s->page)) == IDOK) ShowChecksAndNumber(dialog);
      }
      return TRUE;
    case kPrintHeader:
    case kPrintFooter:
      if (code == BN_CLICKED) OnCheck(dialog, id);
      return TRUE;
    default:
      // CBN_SELENDOK comes when the user accepts a row; a dropped list that is cancelled sends
      // another code and changes nothing.
      if (const Combo* c = ComboOf(id); c && code == CBN_SELENDOK) OnSelect(dialog, *c);
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK HeaderFooterDetailDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook comes first and can end the handling of any message with its own result; help
  // requests come next.
  if (quality::OfferToDeviceHook(kDialogId, dialog, message, wParam, lParam, &result)) return result;
  if (stamp::OnHelp(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    // FALSE tells the system not to set the default focus itself.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == kHeaderHint || item->CtlID == kFooterHint || item->CtlID == kColorHint ||
          item->CtlID == kHeaderPosHint || item->CtlID == kFooterPosHint)
        return Popup_PlaceHintIcon(dialog, item);
      if (item->CtlID == kDevSetting) Stamp_DrawDeviceSettingItem(dialog, item);
      else if (item->CtlID == kColor) Stamp_DrawColorItem(dialog, item);
      else Popup_DrawOwnerItem(dialog, item);
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Heights up to 20 become 16 and larger ones are kept: 13 and 20 both give 16, 24 stays 24.
      if (item && item->itemHeight <= 20) item->itemHeight = 16;
      return TRUE;
    }
    case WM_DESTROY: stamp::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}

void HeaderFooterDialog_Install() { Popup_SetSlot(kSlotHeaderFooterDetail, HeaderFooterDetailDlg_Proc); }

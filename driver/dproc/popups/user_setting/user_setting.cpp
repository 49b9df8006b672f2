/*
 * Runs the dialog that edits a print job's ID, password, box file name and box number inside an
 * OEMDEV. It serves two callers: a property sheet page, which hands it a PageContext, and a job's
 * popup, which hands it a PopupParam. Either pointer is kept in DWLP_USER, and Resolve turns it
 * into a Target again when a command or a row change arrives. OnInit must snapshot the settings
 * before anything is edited, because choosing a box row or Default writes straight into them and
 * Cancel relies on the snapshot. Typed text reaches the settings only on OK, after Validate has
 * passed.
 */
#include "user_setting/user_setting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "builtin_tables/builtin_tables.h"
#include "builtin_tables/control_text_ids.h"
#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "commctrl.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "machine_types/machine_types.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "text_format/text_format.h"
#include "user_boxes/user_boxes.h"

namespace {

constexpr int kTemplateId = 132;

enum : int {
  kSecureGroup = 1576,
  kIdLabel = 1394,
  kId = 1424,
  kIdRange = 1395,
  kPasswordLabel = 1340,
  kPassword = 2027,
  kPasswordRange = 1422,
  kPasswordIcon = 2587,
  kSecureHintIcon = 2228,
  kSecureHint = 2229,
  kBoxGroup = 1415,
  kFileLabel = 1396,
  kFileName = 1421,
  kFileRange = 2119,
  kBoxLabel = 1341,
  kBoxNumber = 1419,
  kBoxRange = 1397,
  kFileIcon = 2536,
  kBoxIcon = 2537,
  kListCount = 3581,
  kList = 3580,
  kObtain = 3582,
  kObtainIcon = 3583,
  kHintIcon = 1015,
  kDefault = 1032,
  kHelp = 9,
  kOk = IDOK,
  kCancel = IDCANCEL,
};

constexpr BYTE kSecurePrint = 3;
// The password is stored enciphered in bySecurePass; a longer password
// would not fit there once enciphered.
constexpr int kPasswordChars = 79;
// The model's texts that a password cannot be stored and that one is needed.
constexpr int kMsgPassNotStored = 626, kMsgPasswordRequired = 636;

// Stands in until a real acquisition is installed: it reports failure, so ObtainBoxes ends with an
// empty list.
int NoAcquisition(HWND, HANDLE, void *, DevOption *, OEMDEV *, PageWorkArea *, void *, LONG *) { return 0; }
// Never null, since UserSetting_SetBoxAcquisition puts NoAcquisition back when it is given null.
// ObtainBoxes therefore calls it without a test.
UserBoxAcquireFn g_acquire = NoAcquisition;

// The popup block of the export: a work area for the device acquisition,
// the parameter block and the settings as the dialog found them.
struct JobPopupBlock {
  PageWorkArea work;
  // Its address is the dialog's parameter, so the block must stay locked in place for as long as
  // the dialog is open.
  PopupParam param;
  // Filled by OnInit, not by the export. Cancel copies it back, and for a job Default takes its
  // values from here.
  OEMDEV saved;
  // Passed on untouched from the job to the acquisition function.
  void *extra;
};

// What the dialog works on, in either setting.
struct Target {
  // Set only for a job's popup; page is then null. Code that differs between the two settings
  // tests one of these two pointers.
  PopupParam *popup = nullptr;
  const PageContext *page = nullptr;
  OEMDEV *oem = nullptr;
  DevOption *device = nullptr;
  HANDLE printer = nullptr;
  PageWorkArea *work = nullptr;
  OEMDEV *saved = nullptr;
  void *extra = nullptr;
};

// Tells the two settings apart by PopupParam_Check with kind 2, the kind the export gives to
// PopupParam_Init; any other value is taken as a PageContext. With nothing stored the Target stays
// empty, which is why callers test oem before they use it.
Target Resolve(HWND dialog) {
  Target t;
  const LONG_PTR stored = GetWindowLongPtrW(dialog, DWLP_USER);
  if (PopupParam *p = PopupParam_Check(reinterpret_cast<PopupParam *>(stored), 2)) {
    t.popup = p;
    t.oem = static_cast<OEMDEV *>(PopupParam_GetItem(p, 0));
    t.device = static_cast<DevOption *>(PopupParam_GetItem(p, 1));
    auto *handle = static_cast<HANDLE *>(PopupParam_GetItem(p, 2));
    // Item 2 is the address of the job's handle, not the handle itself, hence the extra step.
    t.printer = handle ? *handle : nullptr;
    // The owner under tag 1 is the whole JobPopupBlock. Without it work, saved and extra stay
    // null, and there is no snapshot to restore.
    if (auto *block = static_cast<JobPopupBlock *>(PopupParam_GetOwner(p, 1))) {
      t.work = &block->work;
      t.saved = &block->saved;
      t.extra = block->extra;
    }
    return t;
  }
  t.page = reinterpret_cast<const PageContext *>(stored);
  if (!t.page) return t;
  t.oem = Sheet_GetPrivateDevMode(t.page);
  t.device = Sheet_GetDeviceOptions(t.page);
  t.printer = Sheet_GetPrinterHandle(t.page);
  t.work = Sheet_GetWorkArea(t.page);
  t.saved = Sheet_GetPrivateDevModeCopy(t.page);
  return t;
}

// Null when no model context is current. The callers then act as if the model had none of the
// capabilities.
const CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// With 0 the box group is hidden and its fields are not stored; with 2 the list of boxes is set up
// as well. Other values leave just the file name and box number in use.
int BoxSave() {
  const CmnDevCap *cap = Cap();
  return cap ? cap->nCapBoxSave : 0;
}

// Under these two output methods the box fields apply and the ID and password are neither checked
// nor stored, provided the model has box saving.
bool IsBoxMethod(BYTE method) { return method == 7 || method == 8; }

// All of these must hold: the UI type, the model's capability and the device option. The password
// edit is then shown blank and disabled.
bool PasswordElsewhere(const Target &t) {
  const CmnDevCap *cap = Cap();
  return IsUITypeEnabled("_PRP_CONFIG_TYPE2") && cap && cap->bCapPopupUserSettingDlg && t.device &&
         t.device->PopupUserSettingDlg;
}
// The device option counts only if the model has the capability too; SecurePrintForced follows the
// same pattern.
bool HardSecurity(const Target &t) {
  const CmnDevCap *cap = Cap();
  return cap && cap->bCapHardSecurityMode && t.device && t.device->HardSecurityMode;
}
bool SecurePrintForced(const Target &t) {
  const CmnDevCap *cap = Cap();
  return cap && cap->nCapFixSecurePrint && t.device && t.device->FixSecurePrint;
}

const ControlTextRecord *Texts() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_ControlTexts(ctx, CT_Dlg_UserSetting_132) : nullptr;
}

// The text of a key of the dialog's control texts; empty for an unknown key.
std::u16string TextOf(const char *key, const CodePlace &where = CodePlace::current()) {
  const ControlTextRecord *table = Texts();
  const ControlTextRecord *r = table ? CtlText_ReadByKey(const_cast<ControlTextRecord *>(table), key, where) : nullptr;
  // The search stops at the end of the array, so a text that fills it without a terminating zero
  // is still read within bounds.
  return r ? std::u16string(r->text, std::find(r->text, r->text + std::size(r->text), u'\0')) : std::u16string();
}

std::u16string ItemText(HWND dialog, int id) {
  // Room for 127 characters and the zero, well above the 79 that the password edit accepts.
  WCHAR text[128] = {};
  GetDlgItemTextW(dialog, id, text, 128);
  return text;
}

// The stored password deciphered into a text; the copies are wiped.
std::u16string StoredPassword(const Target &t, const OEMDEV &from) {
  BYTE plain[486] = {};
  std::memcpy(plain, from.bySecurePass, sizeof from.bySecurePass);
  const DWORD stored = from.nSecurePassLen > 0 ? static_cast<DWORD>(from.nSecurePassLen) : 0;
  const int32_t n = Cipher_DecryptPasswordBinary(t.printer, plain, stored, sizeof plain);
  std::u16string text;
  // Rebuilds UTF-16 units from byte pairs, low byte first: 41 00 gives the letter A. A zero unit
  // ends the text, an odd last byte is ignored, and a result of zero or less yields an empty text.
  for (int32_t i = 0; i + 1 < n && i + 1 < static_cast<int32_t>(sizeof plain); i += 2) {
    const char16_t c = static_cast<char16_t>(plain[i] | (plain[i + 1] << 8));
    if (!c) break;
    text.push_back(c);
  }
  Cipher_Wipe(plain, sizeof plain);
  // This is clear text in the caller's hands; ShowPassword and OnDefault wipe it after use.
  return text;
}

void Wipe(std::u16string &text) {
  // Overwriting has to come before clear(), which only resets the length and would leave the
  // characters in the buffer.
  Cipher_Wipe(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

void SetText(HWND dialog, int id, const WCHAR *text, size_t capacity) {
  std::u16string shown;
  // Stops at the zero or at the capacity, whichever comes first, so the field need not be
  // terminated within that length.
  for (size_t i = 0; i < capacity && text[i]; ++i) shown.push_back(text[i]);
  SetDlgItemTextW(dialog, id, shown.c_str());
}

// The settings to read are a parameter of their own, apart from the Target. The clear text is
// wiped as soon as the edit has its copy.
void ShowPassword(HWND dialog, const Target &t, const OEMDEV &from) {
  std::u16string password = PasswordElsewhere(t) ? std::u16string() : StoredPassword(t, from);
  SetDlgItemTextW(dialog, kPassword, password.c_str());
  Wipe(password);
}

void Enable(HWND dialog, std::initializer_list<int> ids, bool on) {
  for (int id : ids) Dlg_EnableItem(dialog, id, on ? 1 : 0);
}

// The rules run in order and later ones override earlier ones. With initialPageMode, set when a
// page opens, the two groups are only ever disabled here, so what the page constraints left
// disabled is not switched back on. Needs a non-null t.oem.
void ApplyEnableRules(HWND dialog, const Target &t, bool initialPageMode) {
  const BYTE method = t.oem->nOutputMethod;
  const int boxSave = BoxSave();
  // Set once the password controls have been ruled out, so that the hard security rule further
  // down doesn't enable them again.
  bool settled = false;
  const std::initializer_list<int> secure = {kSecureGroup, kIdLabel, kIdRange, kPasswordLabel, kPasswordRange, kId,
                                             kPassword};
  const std::initializer_list<int> box = {kBoxGroup, kFileLabel, kBoxLabel, kBoxRange, kFileName, kFileRange,
                                          kBoxNumber};
  // Method 3, or a model without box saving, gets the ID and password group and loses the box
  // group. Methods 7 and 8 with box saving get the reverse. Any other method with box saving
  // leaves both groups as they are.
  if (method != kSecurePrint && boxSave != 0) {
    if (IsBoxMethod(method)) {
      Enable(dialog, secure, false);
      if (!initialPageMode) Enable(dialog, box, true);
      settled = true;
    }
  } else {
    if (!initialPageMode) Enable(dialog, secure, true);
    Enable(dialog, box, false);
  }
  if (!settled && PasswordElsewhere(t)) {
    Enable(dialog, {kPasswordLabel, kPassword, kPasswordRange}, false);
    settled = true;
  }
  // Opens the password even where no group was touched above, for example with method 0 and box
  // saving present, unless an earlier rule has settled it.
  if (HardSecurity(t) || SecurePrintForced(t)) {
    const CmnDevCap *cap = Cap();
    if (cap && cap->bCapSecurePrintModeChoice && t.device && !t.device->SecurePrintModeChoice && PasswordElsewhere(t))
      Enable(dialog, {kPassword, kPasswordLabel, kPasswordRange}, false);
    else if (!settled)
      Enable(dialog, {kPassword, kPasswordLabel, kPasswordRange}, true);
  }
  // Must stay last: a sheet that may not be changed overrides everything enabled above.
  if (t.page && !Sheet_CanChange(t.page))
    Enable(dialog, {kSecureGroup, kIdLabel, kId, kIdRange, kPasswordLabel, kPassword, kPasswordRange, kBoxGroup,
                    kFileLabel, kFileName, kFileRange, kBoxLabel, kBoxNumber, kBoxRange, kDefault},
           false);
}

// ---- The box list.

PageServiceArea *Boxes(const Target &t) { return t.work ? &t.work->services : nullptr; }

// Rebuilds all rows from the records in the work area. The columns are inserted only on the first
// call, from InitBoxList; ObtainBoxes passes false, or they would be added a second time.
void FillList(HWND dialog, const Target &t, bool columns) {
  HWND list = GetDlgItem(dialog, kList);
  if (!list) return;
  // Painting is off while rows are replaced, to avoid flicker. Turning it on again doesn't repaint
  // by itself, so the list is invalidated at the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  if (columns) {
    // Without HDS_BUTTONS the column titles don't react to clicks; no sorting is offered here.
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
      SetWindowLongPtrW(header, GWL_STYLE, GetWindowLongPtrW(header, GWL_STYLE) & ~LONG_PTR{HDS_BUTTONS});
    RECT client{};
    GetClientRect(list, &client);
    const char *keys[] = {"BoxListNum", "BoxListName", "BoxListAttr"};
    for (int i = 0; i < 3; ++i) {
      std::u16string title = TextOf(keys[i]);
      LVCOLUMNW column{};
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      column.fmt = LVCFMT_LEFT;
      // Three equal columns: a client width of 300 gives 100 each, and a remainder of one or two
      // pixels stays unused.
      column.cx = (client.right - client.left) / 3;
      column.pszText = title.data();
      column.iSubItem = i;
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
  }
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  PageServiceArea *area = Boxes(t);
  const UserBoxRecord *records = UserBoxes_Records(area);
  // Zero without an area or records. A negative count adds no rows and is shown as 0.
  const LONG count = area && records ? area->nUserBoxes : 0;
  static const char *const kAttributes[] = {"BoxAttributePublic",          "BoxAttributePrivate",
                                            "BoxAttributePrivateAndPublic", "BoxAttributeAllAttribute",
                                            "BoxAttributeGroup",           "BoxAttributeGroupAndPublic",
                                            "BoxAttributeGroupAndPrivate", "BoxAttributeUnidentified"};
  for (LONG i = 0; i < count && i < kUserBoxCapacity; ++i) {
    const UserBoxRecord &r = records[i];
    WCHAR number[16];
    Fmt_Text(number, u"%d", {r.number});
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = number;
    // The control returns the row where it placed the item, and the name and attribute are written
    // to that row rather than to i.
    const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    WCHAR name[33] = {};
    // The record's name is UTF-8 of at most 32 bytes and may lack a zero. With an explicit length
    // the conversion adds none either, so it is set on the next line. 32 bytes never give more
    // than 32 UTF-16 units, and a failed conversion returns 0 and leaves the name empty.
    const int units = MultiByteToWideChar(CP_UTF8, 0, r.name, static_cast<int>(strnlen(r.name, 32)), name, 32);
    name[units > 0 ? units : 0] = 0;
    // The attribute indexes the key table, so 2 gives the text of BoxAttributePrivateAndPublic.
    // Values outside 0 to 7 leave the column blank.
    std::u16string attribute = r.attribute >= 0 && r.attribute < 8 ? TextOf(kAttributes[r.attribute]) : u"";
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = name;
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    sub.iSubItem = 2;
    sub.pszText = attribute.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
  }
  WCHAR shown[32];
  Fmt_Text(shown, u"%d", {count > 0 ? count : 0});
  const std::u16string format = TextOf("BoxListRange");
  WCHAR text[160];
  // The count is passed as text. When the model has no BoxListRange text, the bare number is
  // shown.
  Fmt_Text(text, format.empty() ? u"%s" : format.c_str(), {shown});
  SetDlgItemTextW(dialog, kListCount, text);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// Whether the device's interface reports its user boxes (version 6.2 on).
bool DeviceListsBoxes(const Target &t) {
  const CmnDevCap *cap = Cap();
  ModelContext *ctx = Ctx_Current();
  const auto *table = ctx ? static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable) : nullptr;
  // Without capabilities or device options the answer is no, and the dialog behaves as for an
  // older interface.
  return cap && t.device && DevCom_GetRelvaneVersion(cap, t.device, table) >= 6.2;
}

void InitBoxList(HWND dialog, const Target &t) {
  if (DeviceListsBoxes(t)) {
    SendDlgItemMessageW(dialog, kList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    PageServiceArea *area = Boxes(t);
    // Records are made only if the area has none yet. The load is a separate test after it, so a
    // list marked as not loaded is read from the printer whether it was just made or was there
    // before.
    if (area && area->nUserBoxes == kUserBoxesNoList && !area->pUserBoxes) UserBoxes_Make(area);
    if (area && area->nUserBoxes == kUserBoxesNotLoaded) UserBoxes_Load(t.printer, area);
    FillList(dialog, t, true);
    // The boxes listed belong to the identity before a sign-in dialog
    // changed it: usable again once obtained from the device.
    if (t.work && t.work->bCredentialsChanged) Dlg_EnableItem(dialog, kList, 0);
    return;
  }
  // An older interface cannot list the boxes: the information icon beside
  // the button says so.
  const ModelContext *ctx = Ctx_Current();
  const std::u16string head = Ctx_ToolTipText(ctx, 1), tail = Ctx_ToolTipText(ctx, 56);
  // Either text may be empty; the line break goes in only when both are present.
  std::u16string tip = head.empty() ? tail : tail.empty() ? head : head + u"\r\n" + tail;
  RECT place{};
  Dlg_GetItemClientRect(dialog, kObtainIcon, &place);
  Tip_AddRectTool(dialog, StopIcon_CreateToolWnd(dialog), tip.data(), &place);
  // Called for the column titles and the count line. The rows are deleted right after, which
  // leaves an empty, disabled list under its headings.
  FillList(dialog, t, true);
  SendDlgItemMessageW(dialog, kList, LVM_DELETEALLITEMS, 0, 0);
  Dlg_EnableItem(dialog, kList, 0);
  Dlg_EnableItem(dialog, kObtain, 0);
}

void ObtainBoxes(HWND dialog, const Target &t) {
  PageServiceArea *area = Boxes(t);
  UserBoxRecord *records = UserBoxes_Records(area);
  // Without records there is nowhere to put the answer, so the list on screen stays as it is.
  if (!records) return;
  // The old boxes are cleared before the device is asked, so a failed or cancelled acquisition
  // shows an empty list instead of outdated boxes.
  std::memset(records, 0, sizeof(UserBoxRecord) * kUserBoxCapacity);
  area->nUserBoxes = 0;
  LONG count = 0;
  if (g_acquire(dialog, t.printer, t.extra, t.device, t.oem, t.work, records, &count) && count >= 0)
    area->nUserBoxes = count < kUserBoxCapacity ? count : kUserBoxCapacity;
  FillList(dialog, t, false);
  // Undoes the disabling in InitBoxList after a change of credentials.
  Dlg_EnableItem(dialog, kList, 1);
}

void OnRowChosen(HWND dialog, const Target &t, const NMLISTVIEW *change) {
  // The notification also comes when a row loses its selection or changes in other ways, and with
  // item -1 for a change to all rows. Only a row that becomes selected counts.
  if (!(change->uNewState & LVIS_SELECTED) || change->iItem < 0) return;
  WCHAR number[17] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = number;
  item.cchTextMax = 17;
  SendDlgItemMessageW(dialog, kList, LVM_GETITEMTEXTW, static_cast<WPARAM>(change->iItem),
                      reinterpret_cast<LPARAM>(&item));
  // Stored at once, without waiting for OK; Cancel takes it back through the snapshot. Clearing
  // first and then copying 16 of the 17 characters keeps the field terminated.
  std::memset(t.oem->szBoxNumber, 0, sizeof t.oem->szBoxNumber);
  std::memcpy(t.oem->szBoxNumber, number, sizeof number - sizeof(WCHAR));
  SetDlgItemTextW(dialog, kBoxNumber, number);
}

// ---- Initialisation.

void HideBoxGroup(HWND dialog) {
  for (int id : {kBoxGroup, kFileLabel, kFileName, kFileRange, kBoxLabel, kBoxNumber, kBoxRange, kFileIcon, kBoxIcon,
                 kObtainIcon, kList, kListCount, kObtain})
    Dlg_ShowItem(dialog, id, 0);
  RECT group{};
  GetWindowRect(GetDlgItem(dialog, kBoxGroup), &group);
  // The height of the box group is the distance by which the controls below move up and the dialog
  // shrinks. With a group 120 high, a button at 400 goes to 280 and a dialog of 520 becomes 400.
  const int shift = group.bottom - group.top;
  // The enumerators are converted to int because a braced list in a range loop needs a single
  // element type, and 1016 and 1069 are plain numbers.
  for (int id : {int{kHintIcon}, 1016, 1069, int{kOk}, int{kCancel}, int{kDefault}, int{kHelp}}) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) continue;
    RECT r{};
    GetWindowRect(item, &r);
    // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's client
    // coordinates. Both corners are converted in one call.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
    MoveWindow(item, r.left, r.top - shift, r.right - r.left, r.bottom - r.top, FALSE);
  }
  RECT window{};
  GetWindowRect(dialog, &window);
  MoveWindow(dialog, window.left, window.top, window.right - window.left, window.bottom - window.top - shift, FALSE);
}

void OnInit(HWND dialog, LPARAM parameter) {
  auto *popup = PopupParam_Check(reinterpret_cast<PopupParam *>(parameter), 2);
  if (popup) Popup_MarkWindow(dialog);
  // Must come before Resolve, which reads this slot.
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  Target t = Resolve(dialog);
  // Selects the printer's instance before the current context and its capabilities are asked for;
  // those calls take no printer.
  if (t.printer) Inst_SelectByPrinterHandle(t.printer);
  // The snapshot for Cancel, taken before any control can change the settings.
  if (t.saved && t.oem) std::memcpy(t.saved, t.oem, sizeof *t.oem);
  ModelContext *ctx = Ctx_Current();
  if (ctx) Dlg_SetDialogTexts(dialog, Texts());
  StopIcon_CreateToolWnd(dialog);
  if (ctx) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  if (t.page) {
    Page_DoConstraints(0, dialog, StopIcon_CreateToolWnd(dialog), 0, -1, nullptr);
    DispHintControl_Impl(dialog, t.page, kTemplateId);
    // The lengths 16, 64, 30 and 16 are repeated in Validate and OnCommand and have to agree with
    // those.
    TBLimit_SetEditLimit(dialog, nullptr, kId, 16);
    TBLimit_SetEditLimit(dialog, nullptr, kPassword, 64);
    TBLimit_SetEditLimit(dialog, nullptr, kFileName, 30);
    TBLimit_SetEditLimit(dialog, nullptr, kBoxNumber, 16);
  } else {
    // A job's popup has no sheet: the panel says what the job needs.
    Hint_ShowPageHint(dialog, nullptr, kTemplateId, 0);
  }
  // Whatever the model allows, a password must fit its enciphered field.
  const LRESULT limit = SendDlgItemMessageW(dialog, kPassword, EM_GETLIMITTEXT, 0, 0);
  // A limit of 64 set by the model stays; one of 30000, or none, becomes 79.
  if (limit <= 0 || limit > kPasswordChars) SendDlgItemMessageW(dialog, kPassword, EM_LIMITTEXT, kPasswordChars, 0);
  if (!t.oem) return;
  SetText(dialog, kId, t.oem->szSecureID, 16);
  ShowPassword(dialog, t, *t.oem);
  SetText(dialog, kFileName, t.oem->szBoxFileName, 30);
  SetText(dialog, kBoxNumber, t.oem->szBoxNumber, 16);
  if (BoxSave() == 2) InitBoxList(dialog, t);
  if (BoxSave() == 0) HideBoxGroup(dialog);
  ApplyEnableRules(dialog, t, t.page != nullptr);
}

// ---- OK, Cancel, Default.

bool Validate(HWND dialog, const Target &t) {
  // Only checks and stores nothing, so a refused field leaves the settings untouched and the
  // dialog open. The ID is checked when method 3 is chosen or something was typed, but not for the
  // box methods.
  const BYTE method = t.oem->nOutputMethod;
  const bool box = IsBoxMethod(method);
  const std::u16string id = ItemText(dialog, kId);
  if (!PasswordElsewhere(t) && (method == kSecurePrint || !id.empty()) && !box &&
      !TBLimit_CheckCtrl(dialog, nullptr, kId, 0, 0, 0, 16))
    return false;
  // Read only to learn whether anything was typed, then wiped.
  std::u16string password = ItemText(dialog, kPassword);
  const bool passwordGiven = !password.empty();
  Wipe(password);
  if (!HardSecurity(t) && !(t.device && t.device->PopupUserSettingDlg) && (method == kSecurePrint || passwordGiven) &&
      !box && !TBLimit_CheckCtrl(dialog, nullptr, kPassword, 0, 0, 0, 64))
    return false;
  const CmnDevCap *cap = Cap();
  // The password must be given here: the model's limit check counts its
  // length from 1, and an empty one that no record refuses gets the model's
  // text that a password is needed.
  if (method == kSecurePrint && t.device && !t.device->PopupUserSettingDlg &&
      (HardSecurity(t) || (cap && cap->nCapFixSecurePrint)) && t.device->SecurePrintModeChoice &&
      !TBLimit_CheckCtrlRequiredOrSay(dialog, nullptr, kPassword, 64, kMsgPasswordRequired))
    return false;
  for (int field : {kFileName, kBoxNumber}) {
    // A disabled field can't be corrected by the user, and with method 3 the box fields are not
    // stored, so neither case is checked.
    if (!IsWindowEnabled(GetDlgItem(dialog, field)) || method == kSecurePrint) continue;
    // The box methods check the field even when it is empty; other methods only when something was
    // typed.
    if ((box || !ItemText(dialog, field).empty()) &&
        !TBLimit_CheckCtrl(dialog, nullptr, field, 0, 0, 0, field == kFileName ? 30 : 16))
      return false;
  }
  return true;
}

// The limit is one below the capacity, so the cleared last element ends the text: 20 characters
// into a field of 17 keep the first 16 and a zero. Clearing also removes the rest of a longer
// earlier text.
void CopyText(WCHAR *to, size_t capacity, const std::u16string &text, size_t limit) {
  std::memset(to, 0, capacity * sizeof(WCHAR));
  const size_t n = text.size() < limit ? text.size() : limit;
  std::memcpy(to, text.data(), n * sizeof(WCHAR));
}

// Enciphers the typed password into the settings.  False, with a message
// and nothing stored, when the model's cipher can't keep it within the
// field: a password is never stored in clear.
bool StorePassword(HWND dialog, const Target &t) {
  std::u16string password = ItemText(dialog, kPassword);
  if (password.size() > kPasswordChars) password.resize(kPasswordChars);
  BYTE cipher[sizeof t.oem->bySecurePass] = {};
  int32_t length = 0;
  // An empty password skips the cipher and is stored as a zeroed field with length 0.
  if (!password.empty()) {
    length = Cipher_EncryptSecret(t.printer, reinterpret_cast<const BYTE *>(password.data()),
                                  static_cast<DWORD>(password.size() * sizeof(char16_t)), cipher, sizeof cipher);
    // Wiped before the result is looked at, so that both ways out leave no clear text in this
    // string.
    Wipe(password);
    if (length <= 0 || length > static_cast<int32_t>(sizeof cipher)) {
      Cipher_Wipe(cipher, sizeof cipher);
      Msg_BoxInt(dialog, 1, kMsgPassNotStored, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
      Dlg_SetFocusItem(dialog, kPassword);
      return false;
    }
  }
  // The whole field is copied, not just length bytes, so nothing of a longer earlier password
  // remains behind the new one.
  std::memcpy(t.oem->bySecurePass, cipher, sizeof cipher);
  t.oem->nSecurePassLen = static_cast<SHORT>(length);
  Cipher_Wipe(cipher, sizeof cipher);
  return true;
}

void OnOk(HWND dialog, const Target &t) {
  if (!Validate(dialog, t)) return;
  const BYTE method = t.oem->nOutputMethod;
  const int boxSave = BoxSave();
  if (!(IsBoxMethod(method) && boxSave != 0)) {
    // Comes before the other fields are written: if the password can't be stored, the settings are
    // unchanged and the dialog stays open.
    if (!HardSecurity(t) && !(t.device && t.device->PopupUserSettingDlg) && !StorePassword(dialog, t)) return;
    CopyText(t.oem->szSecureID, 17, ItemText(dialog, kId), 16);
  }
  // Not the opposite of the test above. With method 0 and box saving present, the ID and password
  // as well as the box fields are stored.
  if (boxSave != 0 && method != kSecurePrint) {
    CopyText(t.oem->szBoxFileName, 31, ItemText(dialog, kFileName), 30);
    CopyText(t.oem->szBoxNumber, 17, ItemText(dialog, kBoxNumber), 16);
  }
  // Only marks the dialog for closing; the window and the Target's pointers remain usable until
  // the procedure returns.
  EndDialog(dialog, IDOK);
  // A job's box list goes with its block, so it is saved to the printer first and then released. A
  // page's list stays in the sheet's work area.
  if (t.popup) {
    PageServiceArea *area = Boxes(t);
    if (area && area->pUserBoxes) {
      UserBoxes_Save(t.printer, area);
      UserBoxes_Release(area);
    }
  }
}

void OnCancel(HWND dialog, const Target &t) {
  // Restores the complete structure, including a box number taken from the list and values set by
  // Default.
  if (t.saved && t.oem) std::memcpy(t.oem, t.saved, sizeof *t.oem);
  if (t.device && t.device->PopupUserSettingDlg) UserBoxes_Release(Boxes(t));
  EndDialog(dialog, IDCANCEL);
}

void OnDefault(HWND dialog, const Target &t) {
  // For a job, default means the settings as the popup found them; for a page, it means the
  // sheet's default settings.
  const OEMDEV *reference = t.popup ? t.saved : (t.page ? Sheet_InitDefaultPrivateDevMode(t.page) : nullptr);
  Dlg_FocusItem(dialog, kDefault);
  if (!reference) return;
  // Compared with the edit rather than with the settings, because typed text isn't in the settings
  // before OK. Fields that already match are left alone.
  if (ItemText(dialog, kId) != std::u16string(reference->szSecureID)) {
    std::memcpy(t.oem->szSecureID, reference->szSecureID, sizeof t.oem->szSecureID);
    SetText(dialog, kId, t.oem->szSecureID, 16);
  }
  std::u16string shown = ItemText(dialog, kPassword), wanted = StoredPassword(t, *reference);
  if (shown != wanted) {
    // The enciphered bytes are copied as they are, and the length must go with them, since
    // StoredPassword deciphers by it.
    std::memcpy(t.oem->bySecurePass, reference->bySecurePass, sizeof t.oem->bySecurePass);
    t.oem->nSecurePassLen = reference->nSecurePassLen;
    ShowPassword(dialog, t, *t.oem);
  }
  Wipe(shown);
  Wipe(wanted);
  if (ItemText(dialog, kFileName) != std::u16string(reference->szBoxFileName)) {
    std::memcpy(t.oem->szBoxFileName, reference->szBoxFileName, sizeof t.oem->szBoxFileName);
    SetText(dialog, kFileName, t.oem->szBoxFileName, 30);
  }
  if (ItemText(dialog, kBoxNumber) != std::u16string(reference->szBoxNumber)) {
    std::memcpy(t.oem->szBoxNumber, reference->szBoxNumber, sizeof t.oem->szBoxNumber);
    SetText(dialog, kBoxNumber, t.oem->szBoxNumber, 16);
  }
}

// The developer's text fit check; the ID and password edits are never
// part of its report.
void ClipTest(HWND dialog, DWORD mode) {
  for (int id : {kSecureGroup, kIdLabel, kIdRange, kPasswordLabel, kPasswordRange, kBoxGroup, kFileLabel, kFileName,
                 kFileRange, kBoxLabel, kBoxNumber, kBoxRange, kListCount, kObtain, kOk, kCancel, kDefault, kHelp})
    ClipTest_CheckItem(dialog, id, 1, 0, mode);
}

// Pairs of control ID and help topic, closed by two zeros as WinHelp expects. A label, its edit
// and its range text share one topic.
const DWORD kHelpTable[] = {kSecureGroup, 1340, kIdLabel, 1350, kId, 1350, kIdRange, 1350, kPasswordLabel, 1360,
                            kPassword, 1360, kPasswordRange, 1360, kBoxGroup, 1370, kFileLabel, 1380, kFileName, 1380,
                            kFileRange, 1380, kBoxLabel, 1390, kBoxNumber, 1390, kBoxRange, 1390, kDefault, 9510,
                            0, 0};

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  Target t = Resolve(dialog);
  if (!t.oem) return 0;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_UPDATE && (id == kId || id == kPassword || id == kFileName || id == kBoxNumber)) {
    if (id == kFileName || id == kBoxNumber) ApplyEnableRules(dialog, t, false);
    // Indexed by which, so the order must be ID, password, file name, box number: a change in the
    // file name gives 2 and thus a limit of 30.
    const int defaults[] = {16, 64, 30, 16};
    const int which = id == kId ? 0 : id == kPassword ? 1 : id == kFileName ? 2 : 3;
    TBLimit_CheckNumberCtrl(dialog, nullptr, id, 0, 0, 0, defaults[which]);
    return 1;
  }
  // BN_CLICKED is 0, the code that Enter and Esc carry as IDOK and IDCANCEL, so the keys take the
  // same path as the buttons.
  if (code != BN_CLICKED) return 0;
  switch (id) {
    case IDOK:
      OnOk(dialog, t);
      return 1;
    case IDCANCEL:
      OnCancel(dialog, t);
      return 1;
    case kDefault:
      OnDefault(dialog, t);
      return 1;
    case kObtain:
      ObtainBoxes(dialog, t);
      // Cleared once the boxes have been asked for under the present identity, so that the next
      // opening doesn't disable the list again.
      if (t.work) t.work->bCredentialsChanged = 0;
      return 1;
    case kHelp:
      if (const DWORD mode = ClipTest_IsEnabled(t.printer))
        ClipTest(dialog, mode);
      else
        Help_Show(dialog, HELP_CONTEXT, 1291);
      return 1;
    default:
      return 0;
  }
}

INT_PTR OnDrawItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  ModelContext *ctx = Ctx_Current();
  switch (item->CtlID) {
    case kHintIcon:
    case kSecureHintIcon:
      Page_DrawHintIcon(item);
      return 1;
    case kObtainIcon:
      // The same control has two pictures: the balloon when the boxes can't be listed, otherwise
      // the stop icon drawn by the shared case below.
      if (!DeviceListsBoxes(Resolve(dialog))) {
        // The balloon that carries the tooltip of an older interface.
        StopIcon_BlitBalloon(item);
        return 1;
      }
      [[fallthrough]];
    case kFileIcon:
    case kBoxIcon:
    case kPasswordIcon:
      // Without a context nothing is drawn, yet the message still counts as handled.
      if (ctx) StopIcon_Draw(dialog, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
      return 1;
    default:
      return 0;
  }
}

}  // namespace

INT_PTR CALLBACK UserSettingsT2Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR hooked = 0;
  // The hook sees each message first, WM_INITDIALOG included. If it takes one, its result is
  // returned and nothing below runs.
  if (quality::OfferToDeviceHook(kTemplateId, dialog, message, wParam, lParam, &hooked)) return hooked;
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, lParam);
      // A nonzero answer lets the system give the focus to the first control.
      return 1;
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    case WM_NOTIFY: {
      const auto *header = reinterpret_cast<const NMHDR *>(lParam);
      if (header && header->idFrom == kList && header->code == LVN_ITEMCHANGED) {
        Target t = Resolve(dialog);
        if (t.oem) OnRowChosen(dialog, t, reinterpret_cast<const NMLISTVIEW *>(lParam));
        return 1;
      }
      return 0;
    }
    case WM_DRAWITEM:
      return OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_HELP:
      if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
        Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpTable));
      return 1;
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpTable));
      return 1;
    default:
      return 0;
  }
}

// Opens the dialog for a job without a property sheet. Returns 0 for incomplete input, 5 when the
// block can't be allocated, and otherwise the dialog's answer.
int Popup_UserSettingDlgT2_Impl(UserSettingJobBlock *job) {
  if (!job || !job->oem || !job->device || !job->printer) return 0;
  HWND owner = GetActiveWindow();
  Inst_SelectByPrinterHandle(*job->printer);
  // Moveable memory has a fixed address only while locked, and the dialog holds pointers into the
  // block, so the lock is kept until the dialog has closed. Zero filling leaves the work area and
  // the snapshot empty.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(JobPopupBlock));
  auto *block = memory ? static_cast<JobPopupBlock *>(GlobalLock(memory)) : nullptr;
  if (!block) {
    if (memory) GlobalFree(memory);
    return 5;
  }
  // Together with the null record pointer this lets InitBoxList make the list.
  block->work.services.nUserBoxes = kUserBoxesNoList;
  // Kind 2 is what Resolve and OnInit check for; the 3 matches the items set below, which Resolve
  // reads by the same indexes.
  PopupParam_Init(&block->param, 2, 3);
  PopupParam_SetItem(&block->param, 0, job->oem);
  PopupParam_SetItem(&block->param, 1, job->device);
  PopupParam_SetItem(&block->param, 2, job->printer);
  PopupParam_SetOwner(&block->param, 1, block);
  block->extra = job->extra;
  const int answer = UserSettingsT2Dlg_OpenForJob(owner, reinterpret_cast<LPARAM>(&block->param));
  UserBoxes_Release(&block->work.services);
  // The snapshot holds the ID and the enciphered password, and freeing memory doesn't erase it.
  Cipher_Wipe(&block->saved, sizeof block->saved);
  GlobalUnlock(memory);
  GlobalFree(memory);
  return answer;
}

void UserSetting_Install() { Popup_SetSlot(kSlotUserSettingsT2, UserSettingsT2Dlg_Proc); }

void UserSetting_SetBoxAcquisition(UserBoxAcquireFn acquire) { g_acquire = acquire ? acquire : NoAcquisition; }

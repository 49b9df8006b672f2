// The copy-security editor (215): the mode the device applies to copies, the
// password that password copy needs, and two tab pages with what is printed
// as the pattern (213) and how (214).  The pages write the sheet's private
// section as their controls change; OK adds the password, enciphered (it is
// never kept or shown in clear); Cancel puts back the copy the editor took
// before anything changed.
#include <cstring>
#include <initializer_list>
#include <iterator>

#include <commctrl.h>

#include "builtin_tables/control_text_ids.h"
#include "cipher/cipher.h"
#include "combo_tips/combo_tips.h"
#include "composition/copy_protect.h"
#include "constraint/run/cst_apply.h"
#include "constraint/engine/cst_lookup.h"
#include "context/model_context.h"
#include "copy_protect/copy_protect_popups.h"
#include "copy_protect/editor_common.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/tab_texture.h"
#include "devmode_rules/public_update.h"
#include "locale_defaults/locale_defaults.h"
#include "page_header/page_header.h"
#include "quality/quality_popups.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "machine_types/machine_types.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "records/sheet_state.h"
#include "stamp/stamp_common.h"
#include "stamp/stamp_popups.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

// The ids must match the controls in the dialog templates, and the help tables below repeat them
// as plain numbers. kDefault is also the default button's id on both tab pages, which is why it
// stands here and not in their own enums.
enum : int {
  kRange = 3171, kModeLabel = 3172, kPasswordLabel = 3173, kPassword = 3174, kMode = 3175, kModeIcon = 3176,
  kTab = 3177, kPlace = 3178, kPasswordIcon = 3179, kHelp = 9, kDefault = 1032,
};
// Each id picks the template or the texts and also goes to the device hook and the hint display,
// so one number has to serve all of these.
constexpr int kFrameId = 215, kItemsId = 213, kDetailId = 214;
// Values of nCSE_CopyProtectOp that change the dialogs: 2 opens the password controls and makes OK
// check the password, 4 locks the pattern and effect combos on the detail page.
constexpr BYTE kPasswordCopy = 2, kRepeatableStamp = 4;
// Handed to the TBLimit calls as their default when the limit is set, while the user types and at
// OK; the three uses have to agree.
constexpr int kDefaultPasswordChars = 8;
// The model's text that a secret cannot be stored enciphered.
constexpr DWORD kMsgNoCipher = 620;
// The longest password whose enciphered form (whole 16-byte blocks) fits the
// 146 bytes of the stored field.
constexpr int kMaxPasswordChars = 71;
constexpr int kFrameHelp = 4701;

// Pairs of control id and help topic, closed by a pair of zeros. A label and its control share a
// topic: 3172 and 3175 both lead to 4702.
const DWORD kFrameHelpTable[] = {3172, 4702, 3175, 4702, 3173, 4705, 3174, 4705, 3171, 4705, 3179, 4705,
                                 3177, DWORD(-1), 3178, DWORD(-1), 1069, DWORD(-1), 0, 0};
const DWORD kItemsHelp[] = {3180, 4731, 3181, 4731, 3182, 4741, 3183, 4751, 3184, 4751, 3185, 4761, 3186, 4771,
                            3188, 4781, 3187, 4791, 3189, 4791, 3190, 4791, 3191, 4801, 3192, 4811, 3193, 4851,
                            1032, 9510, 0, 0};
const DWORD kDetailHelp[] = {3196, 4831, 3197, 4831, 3261, 4841, 3194, 4841, 3195, 4841, 3198, 4931, 3199, 4931,
                             3200, 4931, 3201, 4943, 3203, 4911, 3204, 4911, 3205, 4921, 3206, 4921, 3207, 4921,
                             3208, 4901, 3209, 4901, 3210, 4901, 1032, 9510, 0, 0};

// One tab: the key of its title in the text table, the child dialog's template and the procedure
// that runs it.
struct PageEntry {
  const char *textKey;
  int templateId;
  DLGPROC proc;
};
// The order here is the order of the tabs. FrameOk takes index 0 to be the print items page and
// CreatePages shows index 0 first, so a new page belongs at the end.
const PageEntry kPages[] = {{"CSE_Type", kItemsId, CopySecurityPage213_Proc},
                            {"CSE_Detail", kDetailId, CopySecurityPage214_Proc}};

// Null while the dialog has no state, which is the case before stamp::Attach in WM_INITDIALOG and
// after stamp::Detach in WM_DESTROY.
const PageContext *SheetOf(HWND dialog) {
  stamp::State *s = stamp::StateOf(dialog);
  return s ? s->page : nullptr;
}
HWND TipOf(HWND dialog) {
  stamp::State *s = stamp::StateOf(dialog);
  return s ? s->tip : nullptr;
}
bool CanChange(HWND dialog) { return Sheet_CanChange(SheetOf(dialog)) != 0; }
// Without a usable printer handle, be it null or INVALID_HANDLE_VALUE, the answer is false and the
// colour controls are not locked on this ground.
bool MonoDriver(HWND dialog) {
  HANDLE printer = Sheet_GetPrinterHandle(SheetOf(dialog));
  return printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr);
}
void DrawHint(HWND dialog, const DRAWITEMSTRUCT *item) {
  ModelContext *ctx = Ctx_Current();
  StopIcon_Draw(dialog, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
}
// Each init function calls this early, with the controls still where the template put them;
// without a current model context nothing is stored.
void StoreHintRects(HWND dialog) {
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
}

bool PageLets(HWND page, UINT message) { return cpe::PageLets(page, message); }

// ---- The frame.

HWND PageAt(HWND frame, int index) { return cpe::TabPageAt(frame, kTab, index); }
// The answer depends on when it is asked: during TCN_SELCHANGING it is still the page being left,
// in TCN_SELCHANGE already the one being entered. FrameNotify relies on both.
HWND CurrentPage(HWND frame) {
  return PageAt(frame, static_cast<int>(SendDlgItemMessageW(frame, kTab, TCM_GETCURSEL, 0, 0)));
}

// Looks through the filled mode combo, so it must run after WO_FillCopyProtectCombo. Entries
// without a record are passed over.
bool HasPasswordCopy(HWND frame) {
  const LRESULT count = Dlg_GetComboCount(frame, kMode);
  for (LRESULT i = 0; i < count; ++i) {
    const auto *r = static_cast<const OptionRecord *>(Dlg_GetComboEntry(frame, kMode, static_cast<int>(i)));
    if (r && r->value == kPasswordCopy) return true;
  }
  return false;
}

// Works out the enabled states afresh from the settings, so it can be called after any change. The
// password controls follow the mode, while the password's icon stays enabled in every case.
void FrameEnable(HWND frame) {
  const OEMDEV *oem = stamp::Settings(frame);
  const bool password = oem && oem->nCSE_CopyProtectOp == kPasswordCopy;
  for (int id : std::initializer_list<int>{kPasswordLabel, kPassword, kRange}) Dlg_EnableItem(frame, id, password);
  Dlg_EnableItem(frame, kPasswordIcon, 1);
  // This comes last because it has to win: in a sheet that may not be changed, the password field
  // stays grey even when password copy is the stored mode.
  if (!CanChange(frame))
    for (int id : std::initializer_list<int>{kModeLabel, kMode, kPasswordLabel, kPassword, kRange}) Dlg_EnableItem(frame, id, 0);
}

// The stored password, deciphered, into the masked edit only; the plain
// copy is wiped.  A stored length outside the field or bytes that do not
// decipher give an empty edit and change nothing.
void ShowPassword(HWND frame) {
  // The work is done on a local copy of the field, so the settings keep their bytes whatever the
  // deciphering does.
  const OEMDEV *oem = stamp::Settings(frame);
  if (!oem) return;
  BYTE stored[sizeof oem->byCSE_Password];
  std::memcpy(stored, oem->byCSE_Password, sizeof stored);
  BYTE plain[sizeof stored] = {};
  // The stored length is read as signed, so a value above 32767 arrives negative and not as a huge
  // size.
  WO_DecryptSecurityText(Sheet_GetPrinterHandle(SheetOf(frame)), stored, static_cast<int16_t>(oem->wCSE_PasswordLen),
                         sizeof stored, plain);
  // The bytes are the wide text.
  WCHAR text[sizeof stored / 2 + 1] = {};
  // The 146 bytes fill 73 characters of a 74-character array that starts zeroed, so the text has
  // an end even if every deciphered byte is in use.
  std::memcpy(text, plain, sizeof plain);
  SetDlgItemTextW(frame, kPassword, text);
  Cipher_Wipe(text, sizeof text);
  Cipher_Wipe(plain, sizeof plain);
  Cipher_Wipe(stored, sizeof stored);
}

// First asks for the model's limit, then reads back what the edit control really got. A limit of
// zero or less, or one above 71, is replaced by 71: 71 characters are 142 bytes, which nine cipher
// blocks (144 bytes) hold, and a tenth block would end at 160, past the 146-byte field.
void LimitPassword(HWND frame) {
  TBLimit_SetEditLimit(frame, nullptr, kPassword, kDefaultPasswordChars);
  const LRESULT limit = SendDlgItemMessageW(frame, kPassword, EM_GETLIMITTEXT, 0, 0);
  if (limit <= 0 || limit > kMaxPasswordChars) Dlg_LimitEditText(frame, kPassword, kMaxPasswordChars);
}

// Creates both pages as children of the frame, lays them over the area marked by the kPlace
// control, and then adds the tabs. The frame needs its state first, since the pages get their
// sheet through SheetOf.
void CreatePages(HWND frame) {
  const TabTexture texture;
  RECT place{};
  GetWindowRect(GetDlgItem(frame, kPlace), &place);
  // Child windows are placed in the parent's client coordinates, whereas GetWindowRect gives
  // screen coordinates.
  Cmn_ScreenToClientRect(frame, &place);
  HWND pages[std::size(kPages)] = {};
  for (size_t i = 0; i < std::size(kPages); ++i) {
    HWND w = Popup_CreateChildDialog(frame, kPages[i].templateId, kPages[i].proc,
                                     reinterpret_cast<LPARAM>(SheetOf(frame)));
    pages[i] = w;
    // A page that could not be created leaves a null entry. Its tab is still inserted below, so
    // tab indexes keep matching kPages.
    if (!w) continue;
    MoveWindow(w, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    texture.Apply(w);
  }
  for (size_t i = 0; i < std::size(kPages); ++i) {
    WCHAR title[64] = {};
    cpe::TableText(CT_Dlg_CopyProtect2Edit, kPages[i].textKey, title, std::size(title));
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = title;
    // The tab item carries its page's window handle, which ties the tab to the dialog it shows.
    item.lParam = reinterpret_cast<LPARAM>(pages[i]);
    SendDlgItemMessageW(frame, kTab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so the loop below has to show and
  // hide the pages itself.
  SendDlgItemMessageW(frame, kTab, TCM_SETCURSEL, 0, 0);
  for (size_t i = 0; i < std::size(kPages); ++i) {
    if (!pages[i]) continue;
    if (i == 0) {
      SendMessageW(pages[i], WM_TABPAGE_REFRESH, 0, 0);
      ShowWindow(pages[i], SW_SHOW);
      SetWindowPos(pages[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
      ShowWindow(pages[i], SW_HIDE);
    }
  }
}

// Sets the frame up in a fixed order: state first, then the mode combo, whose entries decide
// whether the password controls are shown, then the password, the pages, and last the enabled
// states and the focus.
void FrameInit(HWND frame, LPARAM lParam) {
  // The copy for Cancel comes first: the print-items page may choose an item
  // when it opens, and Cancel undoes that too.
  stamp::State *s = stamp::Attach(frame, lParam);
  const DevOption *device = Sheet_GetDeviceOptions(s->page);
  // Devices with automatic acquisition are asked before the combos are filled, so the lists are
  // built after the answer; the wait cursor covers the delay.
  if (device && device->nAutoAcquisition) {
    WaitCursor wait;
    WO_MarkDeviceTintBlocks(s->page, frame, 0);
  }
  StoreHintRects(frame);
  s->tip = StopIcon_CreateToolWnd(frame);
  stamp::SetTexts(frame, kFrameId, CT_Dlg_CopyProtect2Edit);
  WO_FillCopyProtectCombo(frame, s->page, kMode);
  WO_SelectCopyProtectItem(frame, s->page, kMode);
  // If the mode list offers no password copy, the password controls are hidden.
  if (!HasPasswordCopy(frame)) {
    for (int id : std::initializer_list<int>{kPasswordIcon, kPasswordLabel, kPassword, kRange}) Dlg_ShowItem(frame, id, SW_HIDE);
  } else {
    LimitPassword(frame);
  }
  cpe::Refused(frame, 0, nullptr);
  // Needed even when the field is hidden: StorePassword reads the edit at every OK, whatever the
  // mode, so a field left empty here would erase the stored password.
  ShowPassword(frame);
  CreatePages(frame);
  FrameEnable(frame);
  const PageWorkArea *work = Sheet_GetWorkArea(s->page);
  // A request for copy security noted in the sheet's work area puts the user straight into the
  // password field. Dispatch returns FALSE from WM_INITDIALOG, which keeps Windows from moving
  // this focus.
  Dlg_SetFocusItem(frame, work && work->bCopySecurityRequest ? kPassword : kMode);
}

// The choice is written to the settings first and then put to the rules. If they refuse it, the
// old mode goes back into the settings and the combo is selected again from there, so the two
// never part.
void OnMode(HWND frame) {
  OEMDEV *oem = stamp::Settings(frame);
  const PageContext *page = SheetOf(frame);
  if (!oem) return;
  const BYTE old = oem->nCSE_CopyProtectOp;
  if (!WO_GetCopyProtectItem(frame, page, kMode)) return;
  if (cpe::Refused(frame, kMode, TipOf(frame))) {
    oem->nCSE_CopyProtectOp = old;
    WO_SelectCopyProtectItem(frame, page, kMode);
  }
  DispHintControl_Impl(frame, page, kFrameId);
  FrameEnable(frame);
  Page_InvalidatePicture(frame);
  // The mode decides which detail controls are locked, so the visible page is refreshed at once,
  // with lParam 1 to keep its lists. The hidden page catches up when its tab is chosen.
  if (HWND w = CurrentPage(frame)) SendMessageW(w, WM_TABPAGE_REFRESH, 0, 1);
}

// Enciphers the typed password into the settings.  An empty one is stored
// as none.  A password the model's cipher cannot keep within the field is
// never stored in clear: with password copy chosen the editor stays open
// with the field cleared; otherwise the stored password is cleared.
bool StorePassword(HWND frame) {
  OEMDEV *oem = stamp::Settings(frame);
  if (!oem) return true;
  // One character more than limit and terminator need, so that an overlong text shows itself: 72
  // typed characters are read as 72 and fail the test below, where a tighter buffer would cut them
  // to 71 and store a different password.
  WCHAR text[kMaxPasswordChars + 2] = {};
  GetDlgItemTextW(frame, kPassword, text, static_cast<int>(std::size(text)));
  const size_t chars = std::char_traits<char16_t>::length(text);
  BYTE cipher[sizeof oem->byCSE_Password] = {};
  int n = 0;
  // An empty or overlong text skips the cipher and leaves n at 0. The test on chars further down
  // tells the two apart: empty is stored as none, overlong counts as a failure.
  if (chars && chars <= size_t(kMaxPasswordChars))
    n = Cipher_EncryptSecret(Sheet_GetPrinterHandle(SheetOf(frame)), reinterpret_cast<const BYTE *>(text),
                             static_cast<DWORD>(chars * sizeof(WCHAR)), cipher, sizeof cipher);
  // Wiped before any of the returns below, so no path leaves the typed text on the stack.
  Cipher_Wipe(text, sizeof text);
  if (chars && n <= 0 && oem->nCSE_CopyProtectOp == kPasswordCopy) {
    SetDlgItemTextW(frame, kPassword, u"");
    Ctx_ShowMessage(frame, kTextBlockEntryUnits * 1, kTextBlockEntryUnits * kMsgNoCipher, MB_OK | MB_ICONEXCLAMATION);
    Dlg_SetFocusItem(frame, kPassword);
    return false;
  }
  // The whole field is written, not just n bytes, so nothing of a longer earlier password remains
  // behind a shorter one. For an empty password this means all zeros and a length of 0.
  std::memcpy(oem->byCSE_Password, cipher, sizeof cipher);
  oem->wCSE_PasswordLen = static_cast<WORD>(n > 0 ? n : 0);
  Cipher_Wipe(cipher, sizeof cipher);
  return true;
}

// Every check that can refuse comes before StorePassword, so a refused OK leaves the stored
// password as it was. The other settings need no storing here, because the controls wrote them as
// they changed.
void FrameOk(HWND frame) {
  OEMDEV *oem = stamp::Settings(frame);
  HWND current = CurrentPage(frame);
  if (!PageLets(current, WM_TABPAGE_QUERYLEAVE)) return;
  // At least one print item, whichever page is shown.
  HWND items = PageAt(frame, 0);
  // The items page is asked here only if it is not the current one, which has just been asked. If
  // it refuses, its tab is brought to the front so that the user sees what to correct.
  if (items != current && !PageLets(items, WM_TABPAGE_QUERYLEAVE)) {
    if (current) ShowWindow(current, SW_HIDE);
    SendDlgItemMessageW(frame, kTab, TCM_SETCURSEL, 0, 0);
    ShowWindow(items, SW_SHOW);
    return;
  }
  // The length of the password matters only in password copy mode; in the other modes a short or
  // empty one does not hold up OK.
  if (oem && oem->nCSE_CopyProtectOp == kPasswordCopy &&
      !TBLimit_CheckCtrl(frame, nullptr, kPassword, 0, 0, 0, kDefaultPasswordChars))
    return;
  if (!StorePassword(frame)) return;
  EndDialog(frame, IDOK);
}

// A tab change comes as two notifications: the first may be refused and hides the old page, the
// second refreshes and shows the new one.
INT_PTR FrameNotify(HWND frame, const NMHDR *h) {
  if (!h || h->idFrom != UINT_PTR(kTab)) return FALSE;
  if (h->code == static_cast<UINT>(TCN_SELCHANGING)) {
    HWND w = CurrentPage(frame);
    if (!PageLets(w, WM_TABPAGE_QUERYLEAVE)) {
      // A dialog procedure gives the answer to a notification through DWLP_MSGRESULT; TRUE there
      // keeps the tab from changing. The return value only says that the message was handled.
      SetWindowLongPtrW(frame, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    if (w) ShowWindow(w, SW_HIDE);
    SetWindowLongPtrW(frame, DWLP_MSGRESULT, FALSE);
    return FALSE;
  }
  if (h->code == static_cast<UINT>(TCN_SELCHANGE)) {
    if (HWND w = CurrentPage(frame)) {
      // With lParam 0 the lists are filled again too, as the settings may have changed while the
      // page was hidden.
      SendMessageW(w, WM_TABPAGE_REFRESH, 0, 0);
      ShowWindow(w, SW_SHOW);
    }
    SetFocus(GetDlgItem(frame, kTab));
    return TRUE;
  }
  return FALSE;
}

// ---- Page 213: print items.

enum : int {
  kString = 3180, kStringCombo = 3181, kDateTime = 3182, kFormatLabel = 3183, kFormat = 3184, kDateTimeEdit = 3185,
  kSerial = 3186, kShareIcon = 3187, kShare = 3188, kStartLabel = 3189, kStart = 3190, kStartEdit = 3191,
  kJob = 3192, kReflect = 3193,
};
// Ties each check box to its settings field. Showing the boxes, handling clicks and testing for at
// least one print item all run over this table, so a new item added here is covered by all three;
// ItemsDefault has its own list.
const cpe::CheckItem kChecks[] = {{kString, CPE_FIELD(bStamp)},
                                  {kDateTime, CPE_FIELD(bTimeDate)},
                                  {kSerial, CPE_FIELD(bSerialNo)},
                                  {kShare, CPE_FIELD(bDistributionNumber)},
                                  {kJob, CPE_FIELD(bJobNumber)}};

// The controls belonging to an item follow its check box: with bTimeDate at 0, the format combo,
// its label and its edit button are grey.
void ItemsEnable(HWND page) {
  const OEMDEV *oem = stamp::Settings(page);
  if (!oem) return;
  Dlg_EnableItem(page, kStringCombo, oem->bStamp != 0);
  for (int id : std::initializer_list<int>{kFormat, kFormatLabel, kDateTimeEdit}) Dlg_EnableItem(page, id, oem->bTimeDate != 0);
  for (int id : std::initializer_list<int>{kStart, kStartLabel, kStartEdit}) Dlg_EnableItem(page, id, oem->bDistributionNumber != 0);
  if (!CanChange(page))
    for (int id : std::initializer_list<int>{kString, kStringCombo, kDateTime, kFormatLabel, kFormat, kSerial, kShare, kStartLabel, kStart, kJob,
                   kReflect, kDefault})
      Dlg_EnableItem(page, id, 0);
}

void ItemsShow(HWND page) {
  const OEMDEV *oem = stamp::Settings(page);
  if (!oem) return;
  for (const cpe::CheckItem &c : kChecks)
    Dlg_SetCheck(page, c.id, cpe::Get(oem, c.field) ? BST_CHECKED : BST_UNCHECKED);
  // A stored string number that the list does not hold clears the selection, so the combo does not
  // go on showing an entry that is not set.
  if (Dlg_SelectComboByValue(page, kStringCombo, oem->nFixedStamp) < 0) Dlg_SetComboCurSel(page, kStringCombo, -1);
  cpe::ShowDateTime(page, kFormat, oem);
  cpe::ShowStartNumber(page, kStart, oem);
  ItemsEnable(page);
}

void ItemsRefresh(HWND page, bool keepLists) {
  cpe::Refused(page, 0, TipOf(page));
  if (!keepLists) WO_FillRegisteredCombo(page, kStringCombo, BL_CSE_String_op);
  ItemsShow(page);
}

// Expects the frame to have saved its copy for Cancel already, because this function may write to
// the settings.
void ItemsInit(HWND page, LPARAM lParam) {
  stamp::State *s = stamp::Attach(page, lParam);
  StoreHintRects(page);
  stamp::SetTexts(page, kItemsId, CT_Dlg_CopyProtect2Edit);
  s->tip = StopIcon_CreateToolWnd(page);
  OEMDEV *oem = stamp::Settings(page);
  // The page may not be left without a print item, so one that opens with none ticked starts with
  // the stamp and string number 1.
  if (oem && !cpe::AnyItem(oem, kChecks, std::size(kChecks))) {
    oem->bStamp = 1;
    oem->nFixedStamp = 1;
  }
  // Minus 1 stands for no box. ItemsCommand puts a box's id here when cpe::OnCheck returns false,
  // and cpe::CanLeave is given it when the page is about to be left.
  s->lastUnchecked = -1;
  ItemsRefresh(page, false);
  DispHintControl_Impl(page, s->page, kItemsId);
  cpe::HideReflectWithoutDevice(page, s->page, kReflect);
}

// Resets only the fields listed, which are this page's own; the detail page's fields and the mode
// stay. If ResetToDefaults returns false, the controls are left alone.
void ItemsDefault(HWND page) {
  if (!cpe::ResetToDefaults(page, SheetOf(page), {CPE_FIELD(bStamp), CPE_FIELD(nFixedStamp), CPE_FIELD(bTimeDate),
                             CPE_FIELD(CP_DateTime.wDateFormat), CPE_FIELD(CP_DateTime.bTimeFormat),
                             CPE_FIELD(CP_DateTime.wTimeFormat), CPE_FIELD(bSerialNo), CPE_FIELD(bDistributionNumber),
                             CPE_FIELD(dwStartNumber), CPE_FIELD(bDigit), CPE_FIELD(bJobNumber)}))
    return;
  ItemsShow(page);
  cpe::Refused(page, 0, TipOf(page));
  ItemsEnable(page);
}

BOOL ItemsCommand(HWND page, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  stamp::State *s = stamp::StateOf(page);
  OEMDEV *oem = stamp::Settings(page);
  if (!s || !oem) return FALSE;
  for (const cpe::CheckItem &c : kChecks)
    if (c.id == id) {
      if (code != BN_CLICKED) return FALSE;
      s->lastUnchecked = cpe::OnCheck(page, oem, c, s->tip) ? -1 : id;
      ItemsEnable(page);
      return TRUE;
    }
  switch (id) {
    case kStringCombo:
      // CBN_SELENDOK comes when the user settles on an entry, not when code sets the selection, so
      // selecting an entry again from the settings does not lead back here.
      if (code != CBN_SELENDOK) return FALSE;
      cpe::OnCombo(page, oem, id, CPE_FIELD(nFixedStamp), s->tip);
      ItemsEnable(page);
      return TRUE;
    case kDateTimeEdit:
      // The target is set before the dialog opens, as with the start number below. After OK the
      // page only has to show the fields again.
      DateTimeDlg_SetTarget(s->page, 1);
      if (DateTimeDlg_Open(page, reinterpret_cast<LPARAM>(s->page)) == IDOK) cpe::ShowDateTime(page, kFormat, oem);
      return TRUE;
    case kStartEdit:
      ShareNumberDlg_SetTarget(s->page, 1);
      if (ShareNumberDlg_Open(page, reinterpret_cast<LPARAM>(s->page)) == IDOK) cpe::ShowStartNumber(page, kStart, oem);
      return TRUE;
    case kReflect:
      // Here the last argument is 1, where FrameInit passes 0. When the call succeeds, the string
      // list is filled again along with the controls.
      if (WO_MarkDeviceTintBlocks(s->page, page, 1)) ItemsRefresh(page, false);
      return TRUE;
    case kDefault: ItemsDefault(page); return TRUE;
    default: return FALSE;
  }
}

// ---- Page 214: detail.

enum : int {
  kAngleLabel = 3194, kAngle = 3195, kSizeLabel = 3196, kSize = 3197, kColourLabel = 3199, kColour = 3200,
  kColourAdjust = 3201, kPileLabel = 3203, kPile = 3204, kPatternLabel = 3206, kPattern = 3207, kEffectLabel = 3209,
  kEffect = 3210,
};
// What a plain combo of the detail page needs: its control, the list that fills it, the field it
// shows and stores, and the height passed to cpe::FillCombo.
struct DetailCombo {
  int id;
  BuiltinList list;
  cpe::Field field;
  int height;
};
// Mind the field names: the effect combo is stored in nPattern, while the pattern combo is stored
// in nBackPattern.
const DetailCombo kDetailCombos[] = {{kAngle, BL_CSE_TextAngle, CPE_FIELD(nAngle), 32},
                                     {kSize, BL_CopySecurityTextSizeList, CPE_FIELD(nPatternSize), 0},
                                     {kColour, BL_CSE_CP_Color, CPE_FIELD(nCPE_CP_Color), 0},
                                     {kPile, BL_CSE_CP_Placement, CPE_FIELD(nCPE_CP_Placement), 0},
                                     {kEffect, BL_CSE_CP_Effect, CPE_FIELD(nPattern), 0}};
// The pattern combo is kept out of the table above because its entries are registration records,
// whose slot has to be tested as well as their value.
constexpr cpe::Field kPatternField = CPE_FIELD(nBackPattern);

// Turns the stored angle into the picture cell to draw: 0 gives cell 2, 1 gives cell 1, and any
// other value gives cell 0.
int AngleCell(int32_t v) { return v == 0 ? 2 : v == 1 ? 1 : 0; }
int OneCell(int32_t v) { return v == 1 ? 1 : 0; }

// The pattern combo selects and stores only registration slots.
void SelectPattern(HWND page, const OEMDEV *oem) {
  const LRESULT count = Dlg_GetComboCount(page, kPattern);
  for (LRESULT i = 0; i < count; ++i) {
    const auto *r = static_cast<const RegTextOptionRecord *>(Dlg_GetComboEntry(page, kPattern, static_cast<int>(i)));
    // The value alone does not decide: an entry with the right value but a slot other than 1 is
    // passed over. If none fits, the combo is left without a selection.
    if (r && r->slot == 1 && r->head.value == oem->nBackPattern) {
      Dlg_SetComboCurSel(page, kPattern, static_cast<int>(i));
      return;
    }
  }
  Dlg_SetComboCurSel(page, kPattern, -1);
}

// The locks are laid on in turn: first the mode and the constraint rules, then the read-only
// sheet, then the mono driver. The later steps only disable, so no step undoes the lock of one
// before it.
void DetailEnable(HWND page) {
  const OEMDEV *oem = stamp::Settings(page);
  if (!oem) return;
  const bool repeatable = oem->nCSE_CopyProtectOp == kRepeatableStamp;
  for (int id : std::initializer_list<int>{kPatternLabel, kPattern}) Dlg_EnableItem(page, id, !repeatable);
  // The effect has two grounds for being locked, the repeatable stamp mode and a constraint on
  // this item; the pattern has only the first.
  const bool effectLocked = repeatable || Cst_IsItemDisabled(kDetailId, kEffect, Cst_Items()) != 0;
  for (int id : std::initializer_list<int>{kEffectLabel, kEffect}) Dlg_EnableItem(page, id, !effectLocked);
  if (!CanChange(page))
    for (int id : std::initializer_list<int>{kAngleLabel, kAngle, kSizeLabel, kSize, kColourLabel, kColour, kPileLabel, kPile, kPatternLabel,
                   kPattern, kEffectLabel, kEffect, kDefault})
      Dlg_EnableItem(page, id, 0);
  if (MonoDriver(page))
    for (int id : std::initializer_list<int>{kColourLabel, kColour}) Dlg_EnableItem(page, id, 0);
}

void DetailSelect(HWND page) {
  const OEMDEV *oem = stamp::Settings(page);
  if (!oem) return;
  for (const DetailCombo &c : kDetailCombos)
    if (Dlg_SelectComboByValue(page, c.id, cpe::Get(oem, c.field)) < 0) Dlg_SetComboCurSel(page, c.id, -1);
  SelectPattern(page, oem);
}

void DetailRefresh(HWND page, bool keepLists) {
  cpe::Refused(page, 0, TipOf(page));
  const OEMDEV *oem = stamp::Settings(page);
  // Lists are filled at the start and at a tab change, and kept when only the mode has changed.
  // Filling has to come before DetailSelect, which looks for the stored values among the entries.
  if (!keepLists && oem) {
    for (const DetailCombo &c : kDetailCombos) cpe::FillCombo(page, c.id, c.list, cpe::Get(oem, c.field), c.height);
    WO_FillRegisteredCombo(page, kPattern, BL_CopySecurityPatternList);
  }
  DetailSelect(page);
  DetailEnable(page);
}

void DetailInit(HWND page, LPARAM lParam) {
  stamp::State *s = stamp::Attach(page, lParam);
  StoreHintRects(page);
  stamp::SetTexts(page, kDetailId, CT_Dlg_CopyProtect2Edit);
  s->tip = StopIcon_CreateToolWnd(page);
  DetailRefresh(page, false);
  DispHintControl_Impl(page, s->page, kDetailId);
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // Hides the colour combo and its label for capability values 0 and 2. Without a model context or
  // capability record they stay visible.
  if (cap && (cap->nCapCopyProtectColor == 2 || cap->nCapCopyProtectColor == 0))
    for (int id : std::initializer_list<int>{kColourLabel, kColour}) Dlg_ShowItem(page, id, SW_HIDE);
}

// The fields are the five of kDetailCombos and nBackPattern; a combo added to the table needs its
// field here too.
void DetailDefault(HWND page) {
  if (!cpe::ResetToDefaults(page, SheetOf(page), {CPE_FIELD(nPatternSize), CPE_FIELD(nAngle), CPE_FIELD(nPattern), CPE_FIELD(nBackPattern),
                             CPE_FIELD(nCPE_CP_Placement), CPE_FIELD(nCPE_CP_Color)}))
    return;
  DetailSelect(page);
  cpe::Refused(page, 0, TipOf(page));
  DetailEnable(page);
}

BOOL DetailCommand(HWND page, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  stamp::State *s = stamp::StateOf(page);
  OEMDEV *oem = stamp::Settings(page);
  if (!s || !oem) return FALSE;
  for (const DetailCombo &c : kDetailCombos)
    if (c.id == id) {
      if (code != CBN_SELENDOK) return FALSE;
      cpe::OnCombo(page, oem, id, c.field, s->tip);
      DetailEnable(page);
      return TRUE;
    }
  switch (id) {
    case kPattern: {
      if (code != CBN_SELENDOK) return FALSE;
      const LRESULT at = Dlg_GetComboCurSel(page, kPattern);
      const auto *r = static_cast<const RegTextOptionRecord *>(Dlg_GetComboEntry(page, kPattern, static_cast<int>(at)));
      // An entry that is not a registration slot changes nothing in the settings. SelectPattern
      // below then puts the combo back to the stored pattern, as it also does after a refusal.
      if (r && r->slot == 1) {
        const int32_t old = cpe::Get(oem, kPatternField);
        cpe::Set(oem, kPatternField, r->head.value);
        if (cpe::Refused(page, kPattern, s->tip)) cpe::Set(oem, kPatternField, old);
      }
      SelectPattern(page, oem);
      DetailEnable(page);
      return TRUE;
    }
    case kColourAdjust:
      // The colour dialog can change the colour that this page shows, so after OK the combo is
      // matched to the setting again.
      if (UCopyCAdjust2Dlg_Open(page, reinterpret_cast<LPARAM>(s->page)) == IDOK)
        if (Dlg_SelectComboByValue(page, kColour, oem->nCPE_CP_Color) < 0) Dlg_SetComboCurSel(page, kColour, -1);
      return TRUE;
    case kDefault: DetailDefault(page); return TRUE;
    default: return FALSE;
  }
}

// ---- What the frame and both pages do alike.

template <typename Init, typename Command, typename Extra>
INT_PTR Dispatch(int dialogId, const DWORD *help, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Init init,
                 Command command, Extra extra) {
  INT_PTR result = 0;
  // The device hook sees every message first, WM_INITDIALOG included. If it takes one, its result
  // is returned and nothing below runs.
  if (quality::OfferToDeviceHook(dialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  if (stamp::OnHelp(message, wParam, lParam, help)) return TRUE;
  switch (message) {
    // FALSE tells Windows that the focus has been dealt with.
    case WM_INITDIALOG: init(dialog, lParam); return FALSE;
    // Controls can send notifications before the dialog has its state or after it has lost it;
    // these are dropped. The extra handler has no such guard and must cope with missing state
    // itself, since WM_MEASUREITEM, for one, can come before WM_INITDIALOG.
    case WM_COMMAND: return stamp::StateOf(dialog) ? command(dialog, wParam) : FALSE;
    case WM_DESTROY: stamp::Detach(dialog); return FALSE;
    default: return extra(dialog, message, wParam, lParam, &result) ? result : FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK CopySecurityEditDlg_Proc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dispatch(
      kFrameId, kFrameHelpTable, frame, message, wParam, lParam, FrameInit,
      [](HWND d, WPARAM w) -> BOOL {
        const int id = LOWORD(w), code = HIWORD(w);
        switch (id) {
          case IDOK: FrameOk(d); return TRUE;
          case IDCANCEL: stamp::CancelDialog(d); return TRUE;
          case kHelp: Help_Show(d, HELP_CONTEXT, kFrameHelp); return TRUE;
          case kMode:
            // Only a settled choice counts; other notifications from the combo are reported as not
            // handled.
            if (code == CBN_SELENDOK) OnMode(d);
            return code == CBN_SELENDOK;
          case kPassword:
            // EN_UPDATE comes before the edit control draws the changed text, so the input is
            // checked as it is typed.
            if (code == EN_UPDATE) TBLimit_CheckNumberCtrl(d, nullptr, kPassword, 0, 0, 0, kDefaultPasswordChars);
            return code == EN_UPDATE;
          default: return FALSE;
        }
      },
      [](HWND d, UINT m, WPARAM, LPARAM l, INT_PTR *r) {
        // Handled in every case, even when the result is FALSE: the lambda's own true only tells
        // Dispatch to pass on the value in r.
        if (m == WM_NOTIFY) return (*r = FrameNotify(d, reinterpret_cast<const NMHDR *>(l))), true;
        if (m == WM_MEASUREITEM) {
          auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(l);
          if (!item || item->CtlID != UINT(kMode)) return false;
          item->itemHeight = 32;
          return (*r = TRUE), true;
        }
        if (m == WM_DRAWITEM) {
          const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(l);
          if (!item) return false;
          if (item->CtlID == UINT(kMode)) WO_DrawCopyProtectItem(d, item);
          else if (item->CtlID == UINT(kModeIcon) || item->CtlID == UINT(kPasswordIcon)) DrawHint(d, item);
          else return false;
          return (*r = TRUE), true;
        }
        return false;
      });
}

INT_PTR CALLBACK CopySecurityPage213_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dispatch(kItemsId, kItemsHelp, page, message, wParam, lParam, ItemsInit, ItemsCommand,
                  [](HWND d, UINT m, WPARAM, LPARAM l, INT_PTR *r) {
                    stamp::State *s = stamp::StateOf(d);
                    if (m == WM_TABPAGE_REFRESH) {
                      ItemsRefresh(d, l == 1);
                      return (*r = TRUE), true;
                    }
                    if (m == WM_TABPAGE_QUERYLEAVE) {
                      // A page without state has nothing to check and lets itself be left.
                      // Otherwise cpe::CanLeave decides from the five boxes and the id kept in
                      // lastUnchecked.
                      const bool leaves = !s || cpe::CanLeave(d, stamp::Settings(d), kChecks, std::size(kChecks),
                                                              s->lastUnchecked);
                      if (!leaves) ItemsEnable(d);
                      // The sender gets its answer from DWLP_MSGRESULT, 1 for a refusal; the TRUE
                      // returned below only means that the message was handled.
                      SetWindowLongPtrW(d, DWLP_MSGRESULT, leaves ? 0 : 1);
                      return (*r = TRUE), true;
                    }
                    if (m == WM_DRAWITEM) {
                      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(l);
                      if (!item) return false;
                      if (item->CtlID == UINT(kStringCombo)) cpe::DrawTextItem(d, item);
                      else if (item->CtlID == UINT(kShareIcon)) DrawHint(d, item);
                      else return false;
                      return (*r = TRUE), true;
                    }
                    return false;
                  });
}

INT_PTR CALLBACK CopySecurityPage214_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dispatch(kDetailId, kDetailHelp, page, message, wParam, lParam, DetailInit, DetailCommand,
                  [](HWND d, UINT m, WPARAM, LPARAM l, INT_PTR *r) {
                    if (m == WM_TABPAGE_REFRESH) {
                      DetailRefresh(d, l == 1);
                      return (*r = TRUE), true;
                    }
                    if (m == WM_TABPAGE_QUERYLEAVE) {
                      // This page never refuses: its combos write to the settings as they change,
                      // and there is no rule here that needs one of them chosen.
                      SetWindowLongPtrW(d, DWLP_MSGRESULT, 0);
                      return (*r = TRUE), true;
                    }
                    if (m == WM_MEASUREITEM) {
                      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(l);
                      if (!item) return false;
                      if (item->CtlID == UINT(kAngle) || item->CtlID == UINT(kPile) || item->CtlID == UINT(kEffect))
                        item->itemHeight = 32;
                      else if (item->CtlID == UINT(kColour)) {
                        // Only low rows are set to 16: a proposed height of 18 becomes 16, while
                        // 24 is kept.
                        if (item->itemHeight <= 20) item->itemHeight = 16;
                      } else
                        return false;
                      return (*r = TRUE), true;
                    }
                    if (m == WM_DRAWITEM) {
                      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(l);
                      if (!item) return false;
                      switch (item->CtlID) {
                        // The picture combos differ only in their two resource ids and in the
                        // function that turns a value into a cell.
                        case kAngle: cpe::DrawPictureItem(item, 11100, 11101, AngleCell); break;
                        case kPile: cpe::DrawPictureItem(item, 11104, 11105, OneCell); break;
                        case kEffect: cpe::DrawPictureItem(item, 11106, 11107, OneCell); break;
                        case kColour: cpe::DrawColourItem(item, true, cpe::MarkOf(item)); break;
                        case 3198: case 3202: case 3205: case 3208: case 3261: DrawHint(d, item); break;
                        default: return false;
                      }
                      return (*r = TRUE), true;
                    }
                    return false;
                  });
}

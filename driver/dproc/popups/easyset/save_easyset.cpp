// Save Easy Set: the current settings of the sheet as a new favourite.
#include <cstring>

#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "easyset/easyset_icons.h"
#include "easyset/easyset_popups.h"
#include "easyset/restore_checks.h"
#include "easyset/easyset_store.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "stop_icons/stop_icons.h"
#include "transfer/easyset_record.h"
#include "user_helpers/user_helpers.h"
#include "version/version_dialog.h"

namespace {

enum : int {
  kName = 1901,
  kIconBox = 1902,
  kIconCombo = 1903,
  kSharing = 1904,
  kComment = 1906,
  kInfoIcon = 1995,
};
// The limits fit the buffers in OnOk: 30 characters and a terminator fit name[32], and 255 and a
// terminator exactly fill comment[256].
constexpr int kNameChars = 30;
constexpr int kCommentChars = 255;
constexpr int kMaxShared = 30;
constexpr int kMaxPersonal = 20;
// "MessageStr" entries: caption, empty name, duplicate name, a favourite
// that could not be kept.
constexpr int kMsgCaption = 1, kMsgEmpty = 3, kMsgEmpty2 = 100, kMsgDuplicate = 4, kMsgDuplicate2 = 160;
constexpr int kMsgNotSaved = 625;

// Pairs of control id and help context id, ended by a pair of zeros, the form HELP_WM_HELP and
// HELP_CONTEXTMENU take. A new control needs its pair before the zeros.
const DWORD kHelpA[] = {1900, 9600, 1901, 9600, 1902, 9630, 1903, 9630, 1904, 9620, 1905, 9610, 1906, 9610, 0, 0};
const DWORD kHelpB[] = {1900, 9601, 1901, 9601, 1902, 9631, 1903, 9631, 1904, 9621, 1905, 9611, 1906, 9611,
                        1919, 9632, 1920, 9633, 1921, 9634, 1922, 9635, 1923, 9636, 1924, 9637, 1925, 9638,
                        1926, 9639, 1928, 9640, 1034, 9642, 1032, 9643, 0,    0};

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
bool TypeTwo() {
  const CmnDevCap* cap = Cap();
  return cap && cap->nCapDlg_EasySet == 2;
}
int TemplateId() { return TypeTwo() ? 220 : 167; }

const PageContext* PageOf(HWND dialog) {
  // The pointer is put there by OnInit, so it is null for messages that arrive before
  // WM_INITDIALOG; OnCommand ignores commands in that state.
  return reinterpret_cast<const PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
EasySetList* ListOf(const PageContext* page) {
  PageWorkArea* work = page ? Sheet_GetWorkArea(page) : nullptr;
  return work ? work->pEasySetList : nullptr;
}
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Sets the box that decides which list the favourite joins. A user without administration rights,
// or a full shared list, gets it unchecked and locked, which forces a personal favourite.
// Otherwise it starts checked and can be changed while the personal list has room.
void InitSharing(HWND dialog, const PageContext* page) {
  if (!RestoreChecks_CanAdminister(page)) {
    CheckDlgButton(dialog, kSharing, BST_UNCHECKED);
    Dlg_EnableItem(dialog, kSharing, 0);
    return;
  }
  const EasySetList* list = ListOf(page);
  if (EasySet_CountShared(list) >= kMaxShared) {
    CheckDlgButton(dialog, kSharing, BST_UNCHECKED);
    Dlg_EnableItem(dialog, kSharing, 0);
    return;
  }
  CheckDlgButton(dialog, kSharing, BST_CHECKED);
  // With 20 personal favourites and fewer than 30 shared ones the box stays checked and locked, so
  // the new one can only be shared. If both lists are full, the shared test above has already
  // returned with the box unchecked.
  if (EasySet_CountPersonal(list) >= kMaxPersonal) Dlg_EnableItem(dialog, kSharing, 0);
}

void InitIcon(HWND dialog) {
  if (EasySet_FillIconCombo(dialog, kIconCombo)) {
    const int icon = EasySet_DefaultIcon();
    // A negative default icon means there is none to look up, so the first combo entry is selected
    // instead.
    SendDlgItemMessageW(dialog, kIconCombo, CB_SETCURSEL, icon >= 0 ? EasySet_IconToComboPos(icon) : 0, 0);
    CheckDlgButton(dialog, kIconBox, BST_CHECKED);
  } else {
    Dlg_EnableItem(dialog, kIconBox, 0);
  }
  // Reads the box back, so both branches above end with the combo enabled exactly when the icon
  // box is checked. The kIconBox command applies the same rule later.
  Dlg_EnableItem(dialog, kIconCombo, Checked(dialog, kIconBox) ? 1 : 0);
}

void OnInit(HWND dialog, LPARAM lParam) {
  // Stored before anything else, because the steps below can send notifications to the dialog, and
  // OnCommand needs the page to act on them.
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  const auto* page = reinterpret_cast<const PageContext*>(lParam);
  ModelContext* ctx = Ctx_Current();
  if (ctx) {
    if (const ControlTextRecord* common = Ctx_ControlTexts(ctx, CT_Property_0))
      Dlg_SetControlTextsForPage(dialog, common, TemplateId(), page);
    if (const ControlTextRecord* own = Ctx_ControlTexts(ctx, TypeTwo() ? CT_Dlg_SaveEasySet2 : CT_Dlg_SaveEasySet))
      Dlg_SetDialogTexts(dialog, own);
  }
  HWND tooltip = StopIcon_CreateToolWnd(dialog);
  if (ctx) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  if (page) {
    Page_DoConstraints(0, dialog, tooltip, 0, -1, nullptr);
    DispHintControl_Impl(dialog, page, TemplateId());
  }
  TBLimit_SetEditLimit(dialog, nullptr, kName, kNameChars);
  TBLimit_SetEditLimit(dialog, nullptr, kComment, kCommentChars);
  InitSharing(dialog, page);
  InitIcon(dialog);
  // The restore boxes are used only by the type-two dialog; the other template is finished here.
  if (!TypeTwo()) return;
  Dlg_ShowItem(dialog, kRestoreProfileBox, 0);
  // Starts from the same RestoreItems{} that the kRestoreDefault button applies, so the button
  // brings back this first state.
  RestoreChecks_Set(dialog, RestoreItems{}, RestoreChecks_CanAdminister(page));
  RestoreChecks_HideMissing(dialog);
}

// Takes a favourite out of the list again (it was the last appended).
void Unlink(EasySetList* list, EasySetRecord* entry) {
  // Works at any position: where a neighbour is missing, the list's own first or last pointer
  // moves instead. For the entry just appended, next is null, so last goes back to entry->prev; if
  // it was also the only entry, first and last both become null.
  if (entry->prev) entry->prev->next = entry->next; else list->first = entry->next;
  if (entry->next) entry->next->prev = entry->prev; else list->last = entry->prev;
  // The caller frees the entry right after this, so a selection left on it would point to freed
  // memory. Unlink itself frees nothing.
  if (list->selected == entry) list->selected = nullptr;
  entry->prev = entry->next = nullptr;
}

// Names are unique within their kind (case-sensitive); the default entry
// counts as one the printer shares.
bool NameTaken(const EasySetList* list, const WCHAR* name, bool personal) {
  for (const EasySetRecord* e = EasySet_GetHead(list); e; e = EasySet_GetNext(e)) {
    // The name field is copied whole, so this buffer has to stay longer than the field: its zeroed
    // tail then ends a name that fills the field without a terminator.
    WCHAR own[33] = {};
    std::memcpy(own, e->header.name, sizeof e->header.name);
    // A personal "Mine" therefore blocks a second personal "Mine" but not a shared one, and "mine"
    // is free in both kinds.
    if ((e->isPersonal != 0) == personal && lstrcmpW(own, name) == 0) return true;
  }
  return false;
}

void Refuse(HWND dialog, int focus) {
  SetFocus(GetDlgItem(dialog, focus));
}

// Runs in a fixed order: check the fields, build the record, append it to the list, write the
// stores, select it and close. Each failure returns before EndDialog, so the dialog stays open
// with the user's input in place.
void OnOk(HWND dialog) {
  const PageContext* page = PageOf(dialog);
  EasySetList* list = ListOf(page);
  if (!page || !list) return;
  HANDLE printer = Sheet_GetPrinterHandle(page);
  WCHAR printerName[260] = {}, driverName[260] = {};
  Cmn_GetPrinterName(printer, printerName, 260);
  Cmn_GetDriverName(printer, driverName, 260);
  if (!TBLimit_CheckCtrl(dialog, nullptr, kName, 0, 0, 0, kNameChars)) return;
  if (!TBLimit_CheckCtrl(dialog, nullptr, kComment, 0, 0, 0, kCommentChars)) return;
  // This one choice decides the kind in which the name must be unique, the list kind given to
  // EasySet_Append and the store that is written.
  const bool personal = !Checked(dialog, kSharing);
  WCHAR name[32] = {};
  GetDlgItemTextW(dialog, kName, name, 32);
  if (!name[0]) {
    Msg_BoxInt(dialog, kMsgCaption, kMsgEmpty, kMsgEmpty2, MB_ICONEXCLAMATION, 0, 0);
    return Refuse(dialog, kName);
  }
  if (NameTaken(list, name, personal)) {
    Msg_BoxStr(dialog, kMsgCaption, kMsgDuplicate, kMsgDuplicate2, MB_ICONEXCLAMATION, name, nullptr);
    return Refuse(dialog, kName);
  }
  WCHAR comment[256] = {};
  GetDlgItemTextW(dialog, kComment, comment, 256);
  const bool iconShown = Checked(dialog, kIconBox);
  int icon = 0;
  // The icon matters only when the favourite shows one.
  if (iconShown) {
    const LRESULT pos = SendDlgItemMessageW(dialog, kIconCombo, CB_GETCURSEL, 0, 0);
    // CB_GETLBTEXT takes no buffer size, so the length is asked first. A length of 15 still fits
    // text[16] with its terminator; 16 is refused, as is a combo with no selection.
    const LRESULT length = pos == CB_ERR ? CB_ERR : SendDlgItemMessageW(dialog, kIconCombo, CB_GETLBTEXTLEN, pos, 0);
    if (length == CB_ERR || length >= 16) return Refuse(dialog, kIconCombo);
    WCHAR text[16] = {};
    SendDlgItemMessageW(dialog, kIconCombo, CB_GETLBTEXT, pos, reinterpret_cast<LPARAM>(text));
    icon = EasySet_IconFromText(text);
  }
  // Keeps its initial value in the dialog without restore boxes, where there is nothing to read.
  RestoreItems restore{};
  if (TypeTwo()) RestoreChecks_Read(dialog, &restore, RestoreChecks_CanAdminister(page));
  EasySetRecord* entry = EasySet_BuildBlob(name, comment, restore, 0, iconShown ? 1 : 0, static_cast<WORD>(icon),
                                           printer, Sheet_GetPrivateDevMode(page), page);
  // Until the append succeeds the record belongs to this function, which frees it on failure.
  // Afterwards the list holds it, and it must be unlinked before it can be freed.
  if (!entry || !EasySet_Append(list, entry, personal ? 1 : 0)) {
    EasySet_FreeBlob(entry);
    Msg_BoxInt(dialog, kMsgCaption, kMsgNotSaved, 0, MB_ICONEXCLAMATION, 0, 0);
    return;
  }
  ModelContext* ctx = Ctx_Current();
  const WCHAR* vendor = ctx ? ctx->vendorKeyName : u"";
  const int stored = personal ? EasySet_SavePersonalList(list, vendor, printerName, driverName)
                              : EasySet_SaveSharedList(list, printerName);
  // Two writes have to succeed, first the list and then the order. When the list write fails, the
  // order is not tried.
  if (!stored || !EasySet_SaveOrder(list, vendor, printerName, driverName)) {
    // What the stores do not keep would be lost with the sheet: the entry
    // goes again and the stores are written back as they were.
    Unlink(list, entry);
    EasySet_FreeBlob(entry);
    // Only a list write that succeeded has put the entry in the store, so only then is the
    // shortened list written over it. This is the case where saving the order failed.
    if (stored) {
      if (personal) EasySet_SavePersonalList(list, vendor, printerName, driverName);
      else EasySet_SaveSharedList(list, printerName);
    }
    Msg_BoxInt(dialog, kMsgCaption, kMsgNotSaved, 0, MB_ICONEXCLAMATION, 0, 0);
    return;
  }
  // Selected only after both writes succeeded, so the failure path never leaves this entry as the
  // selection.
  EasySet_SelectRecord(list, entry);
  EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const PageContext* page = PageOf(dialog);
  if (!page) return 0;
  // Edit notifications carry their code in the high word, so they are taken out before the switch
  // below, which compares the whole wParam.
  if (HIWORD(wParam) == EN_UPDATE) {
    if (LOWORD(wParam) == kName) EasySetDlg_CheckNameInput(dialog, 0);
    if (LOWORD(wParam) == kComment) EasySetDlg_CheckCommentInput(dialog, 0);
    return 0;
  }
  // Matching the whole value accepts only notification code 0, which is a button click. A
  // selection change in the icon combo arrives as 0x1076F, not 1903, and falls to the default.
  switch (wParam) {
    case IDOK: OnOk(dialog); return 1;
    case IDCANCEL: return Popup_EndCancel(dialog);
    case 9: Help_Show(dialog, HELP_CONTEXT, TypeTwo() ? 9596 : 9595); return 1;
    case kRestoreDefault:
      SetFocus(GetDlgItem(dialog, kRestoreDefault));
      RestoreChecks_Set(dialog, RestoreItems{}, RestoreChecks_CanAdminister(page));
      return 1;
    case kRestoreSelectAll:
      // Item 6 is requested for everyone, but RestoreChecks_Set clears the sharing box again for a
      // user who may not administer the printer. The eighth flag has no box and stays 0.
      RestoreChecks_Set(dialog, RestoreItems{{1, 1, 1, 1, 1, 1, 1, 0}}, RestoreChecks_CanAdminister(page));
      return 1;
    case kIconBox: Dlg_EnableItem(dialog, kIconCombo, Checked(dialog, kIconBox) ? 1 : 0); return 1;
    case kRestoreWatermarkBox: RestoreChecks_UpdateSharing(dialog, RestoreChecks_CanAdminister(page)); return 1;
    default: return 0;
  }
}

INT_PTR OnDrawItem(HWND dialog, const DRAWITEMSTRUCT* item) {
  if (!item) return 0;
  if (item->CtlID == static_cast<UINT>(kIconCombo)) {
    EasySet_DrawComboItem(item);
    return 1;
  }
  if (item->CtlID == static_cast<UINT>(kInfoIcon)) {
    ModelContext* ctx = Ctx_Current();
    StopIcon_Draw(dialog, kInfoIcon, item, Ctx_HintRecords(ctx));
    return 1;
  }
  return 0;
}

}  // namespace

INT_PTR CALLBACK SaveEasySetDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The device hook sees each message first and can replace the answer completely. If it handles
  // WM_INITDIALOG, OnInit does not run; if it leaves handled at 0, its return value is dropped and
  // the normal handling follows.
  if (DDProcDlgHook hook = Page_BindDeviceDialogHook()) {
    int handled = 0;
    const INT_PTR r = hook(TemplateId(), dialog, message, wParam, lParam, &handled);
    if (handled) return r;
  }
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, lParam);
      return 0;
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    case WM_DRAWITEM:
      return OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_HELP:
      if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
        Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                  reinterpret_cast<ULONG_PTR>(TypeTwo() ? kHelpB : kHelpA));
      return 0;
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU,
                reinterpret_cast<ULONG_PTR>(TypeTwo() ? kHelpB : kHelpA));
      return 0;
    default:
      return 0;
  }
}

void EasySetPopups_Install() {
  Popup_SetSlot(kSlotSaveEasySet, SaveEasySetDlg_Proc);
  Popup_SetSlot(kSlotEasySetOption, EasySetOptionDlg_Proc);
  Popup_SetSlot(kSlotEditEasySet, EditEasySetDlg_Proc);
  // The services are fetched, changed in one member and set again, so hints installed by others
  // survive.
  HintPanelServices hints = HintPanel_GetServices();
  hints.easySetEditHint = EditEasySet_BuildHint;
  HintPanel_SetServices(hints);
}

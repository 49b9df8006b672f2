/*
 * Keeps the favourites combo of a property page, with its Save and Edit buttons, in step with the
 * list of favourites in the sheet's work area. Page messages enter through EasySet_ComboProc and
 * fan out to the handlers above it. Each refresh fills the combo, shows the selection and then
 * updates the buttons, in that order, because filling drops the selection and the buttons are
 * judged by the selected row. Pages of one sheet share one list and one SheetArea, counted in at
 * WM_INITDIALOG and out at WM_DESTROY.
 */
#include "easyset_area/easyset_area.h"

#include <commctrl.h>
#include <prsht.h>
#include <resourceapi.h>
#include <wingdi.h>

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include "combo_tips/combo_tips.h"
#include "constraint/rules/cst_confirm.h"
#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"
#include "easyset/easyset_fit.h"
#include "fixups/fixups.h"
#include "model_texts/system_texts.h"
#include "option_host/option_host.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "popup_launcher/popup_launcher.h"
#include "position_masks/position_masks.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

// The limits of the Save Easy Set dialog: 30 favourites the printer shares
// (the default entry counted), 20 of the user's own.
constexpr int kMaxShared = 30;
constexpr int kMaxPersonal = 20;
// While Save asks the page to validate, My Tab must not take it as leaving.
constexpr DWORD kMyTabValidating = 0x04;

// What the area keeps per sheet beside the list in the work area: how many
// pages of the sheet hold the list (it goes with the last), the page that
// saves at apply, and whether the user may administer the printer.
struct SheetArea {
  int pages = 0;
  // Claimed by the first page that gets PSN_APPLY and kept until the area goes, so later applies
  // save from that same page.
  HWND applyPage = nullptr;
  // Asked once, by the sheet's first page; it stays 0 when the printer's name can't be had or the
  // printer can't be opened.
  int canAdminister = 0;
};
// Held for the map lookups and page counts only. AreaOf hands out a pointer used after the lock is
// released; std::map keeps its elements in place, so that pointer lasts until the sheet's own
// entry is erased.
std::mutex g_lock;
std::map<const PageWorkArea*, SheetArea> g_sheets;

EasySetAcquireHook g_acquire = nullptr;

// Null until OnInitDialog has stored the context, so handlers of earlier messages must cope with a
// null context.
const PageContext* ContextOf(HWND page) {
  return reinterpret_cast<const PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
}
EasySetList* ListOf(const PageContext* context) {
  PageWorkArea* work = context ? Sheet_GetWorkArea(context) : nullptr;
  return work ? work->pEasySetList : nullptr;
}
SheetArea* AreaOf(const PageContext* context) {
  PageWorkArea* work = context ? Sheet_GetWorkArea(context) : nullptr;
  if (!work) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_sheets.find(work);
  return it == g_sheets.end() ? nullptr : &it->second;
}

void RunPageConstraints(HWND page) { Cst_DoConstraints(0, page, nullptr, 0, -1, nullptr); }

// Sends the page the notification a property sheet sends on activation. It comes back through
// EasySet_ComboProc to OnSetActive, so the combo and buttons are rebuilt along with whatever else
// the page refreshes then.
void NotifySetActive(HWND page) {
  NMHDR n{nullptr, 0, static_cast<UINT>(PSN_SETACTIVE)};
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Here lParam is the PageContext itself, not a PROPSHEETPAGE. The page is counted before the list
// is loaded, and only the page that raises the count from 0 to 1 asks about the printer.
void OnInitDialog(HWND page, LPARAM lParam) {
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  const auto* context = reinterpret_cast<const PageContext*>(lParam);
  PageWorkArea* work = context ? Sheet_GetWorkArea(context) : nullptr;
  if (!work) return;
  bool first = false;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    SheetArea& area = g_sheets[work];
    first = area.pages++ == 0;
  }
  if (!work->pEasySetList) {
    ModelContext* ctx = Ctx_Current();
    work->pEasySetList = EasySet_LoadList(context, ctx ? ctx->vendorKeyName : u"");
  }
  // The printer is queried with the lock released, so lookups for other sheets need not wait for
  // it; the lock is taken again only to store the answer.
  if (first) {
    WCHAR name[260] = {};
    Cmn_GetPrinterName(Sheet_GetPrinterHandle(context), name, 260);
    const int admin = name[0] && Prn_CanOpenForUse(name) ? 1 : 0;
    std::lock_guard<std::mutex> hold(g_lock);
    g_sheets[work].canAdminister = admin;
  }
}

// The list and the sheet's lists go with the last page of the sheet: the
// My Tab child dialog carries the area too and may close while the sheet
// stays open.
void OnDestroy(HWND page) {
  const PageContext* context = ContextOf(page);
  PageWorkArea* work = context ? Sheet_GetWorkArea(context) : nullptr;
  if (!work) return;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_sheets.find(work);
    // With two pages open, the first to close brings the count from 2 to 1 and returns here; the
    // second brings it to 0 and goes on to free the list.
    if (it == g_sheets.end() || --it->second.pages > 0) return;
    g_sheets.erase(it);
  }
  EasySet_FreeList(work->pEasySetList);
  // The work area can outlive the list, and ListOf reads this pointer; null makes later callers
  // see no list instead of freed memory.
  work->pEasySetList = nullptr;
}

// Runs on activation and also when OnSelect asks for a refresh. A page without the combo takes
// part in the list's page count but has nothing to refresh.
void OnSetActive(HWND page) {
  if (!GetDlgItem(page, kEasySetCombo)) return;
  const PageContext* context = ContextOf(page);
  EasySetArea_FillCombo(page, context);
  EasySetArea_ShowSelection(page, context);
  EasySetArea_UpdateButtons(page, context);
  if (OEMDEV* s = Sheet_GetPrivateDevMode(context)) Fix_PunchNum(s);
}

// PSN_APPLY goes to each created page of the sheet; the applyPage test lets one of them save the
// order, so it is not written once per page.
void OnApply(HWND page) {
  const PageContext* context = ContextOf(page);
  SheetArea* area = AreaOf(context);
  if (!area) return;
  if (!area->applyPage) area->applyPage = page;
  if (area->applyPage != page) return;
  HANDLE printer = Sheet_GetPrinterHandle(context);
  WCHAR name[260] = {}, driver[260] = {};
  Cmn_GetPrinterName(printer, name, 260);
  Cmn_GetDriverName(printer, driver, 260);
  ModelContext* ctx = Ctx_Current();
  if (EasySetList* list = ListOf(context)) EasySet_SaveOrder(list, ctx ? ctx->vendorKeyName : u"", name, driver);
}

// Applies the chosen row in a fixed order: the favourite, its fit to the printer, the host's
// items, the constraints, then the zoom. A row without an entry, such as the untitled one, changes
// no settings, but the page is still refreshed at the end.
void OnSelect(HWND page) {
  const PageContext* context = ContextOf(page);
  EasySetList* list = ListOf(context);
  const int pos = static_cast<int>(SendDlgItemMessageW(page, kEasySetCombo, CB_GETCURSEL, 0, 0));
  const EasySetRecord* entry = list ? EasySet_SelectAt(list, pos) : nullptr;
  if (entry) {
    EasySet_ApplyToSheet(entry, context);
    // A favourite stored before the printer's options or the model's lists
    // changed meets them as an imported one does; the sheet then no longer
    // holds the favourite as it was stored.
    OEMDEV* s = Sheet_GetPrivateDevMode(context);
    std::u16string said;
    if (s && EasySet_FitToPrinter(context, page, s, &said)) {
      // What the user did not set is fitted without a word.
      if (!said.empty()) Cst_ShowRefusalBox(said.c_str());
      EasySet_MarkModified(page, s);
    }
    if (!Sheet_IsUICoreSheet(context)) EasySet_SyncHostItems(page, context);
    RunPageConstraints(page);
    // A favourite that leaves the paper size alone may meet another paper than it was stored with,
    // so an automatic zoom is worked out again for the paper now set. A result of 0 or less keeps
    // nScale.
    if (s && !entry->header.restoreItems.item[kRestorePaperSize] && s->bScaleAuto) {
      const int fit = Paper_GetFitZoomCtx(Sheet_GetHostObject(context), s);
      if (fit > 0) s->nScale = static_cast<SHORT>(fit);
    }
    if (HWND sheet = GetParent(page)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    const DevOption* device = Sheet_GetDeviceOptions(context);
    if (device && device->AutoAcquisition == 1 && g_acquire) g_acquire(page, context);
  }
  NotifySetActive(page);
  Page_InvalidatePicture(page);
}

void OnSave(HWND page) {
  const PageContext* context = ContextOf(page);
  PageWorkArea* work = context ? Sheet_GetWorkArea(context) : nullptr;
  // The block counts as My Tab's only when its marker matches; otherwise the flag is left
  // untouched.
  MyTabBlock* myTab = work && work->pMyTabBlock && work->pMyTabBlock->dwMarker == kMyTabMarker ? work->pMyTabBlock
                                                                                                : nullptr;
  if (myTab) myTab->dwFlags |= kMyTabValidating;
  NMHDR n{GetParent(page), 0, static_cast<UINT>(PSN_KILLACTIVE)};
  // Cleared first, so that a value left by an earlier message is not read as a refusal below.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  if (myTab) myTab->dwFlags &= ~kMyTabValidating;
  // A nonzero result means the page refused to be left, so its settings are not ready to be saved
  // and the dialog stays closed.
  if (GetWindowLongPtrW(page, DWLP_MSGRESULT) != 0) return;
  Sheet_SetStatusValue(context, 1);
  const int result = SaveEasySetDlg_Open(page, reinterpret_cast<LPARAM>(context));
  Sheet_SetStatusValue(context, 0);
  // The selection is written to the settings only when the dialog returns 1; the constraints and
  // position masks below are run after a cancel too.
  if (result == 1) {
    EasySet_StoreSelection(page, ListOf(context), Sheet_GetPrivateDevMode(context));
    EasySetArea_FillCombo(page, context);
    EasySetArea_ShowSelection(page, context);
    EasySetArea_UpdateButtons(page, context);
    SetFocus(page);
  }
  RunPageConstraints(page);
  Finish_UpdatePositionMasks(page, context, 0);
}

// Follows OnSave without asking the page to validate. After a change the combo must be filled
// again, because its item data still point at entries of the old list.
void OnEdit(HWND page) {
  const PageContext* context = ContextOf(page);
  Sheet_SetStatusValue(context, 1);
  const int result = EditEasySetDlg_Open(page, reinterpret_cast<LPARAM>(context));
  Sheet_SetStatusValue(context, 0);
  if (result == 1) {
    EasySetList* list = ListOf(context);
    EasySet_StoreSelection(page, list, Sheet_GetPrivateDevMode(context));
    EasySet_Reselect(list, context, 0);
    EasySetArea_FillCombo(page, context);
    EasySetArea_ShowSelection(page, context);
    EasySetArea_UpdateButtons(page, context);
  }
  RunPageConstraints(page);
  Finish_UpdatePositionMasks(page, context, 0);
  Page_InvalidatePicture(page);
}

// The tips see the combo's notification first, since OnSelect can lead to a refill that resets
// them. CBN_SELENDOK comes when a choice is accepted, so moving through the open list applies
// nothing.
void OnCommand(HWND page, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const PageContext* context = ContextOf(page);
  EasySetList* list = ListOf(context);
  if (id == kEasySetCombo && context && list) ComboItemTip_OnCommand(EasySet_GetItemTips(list), page, wParam, lParam);
  if (code == BN_CLICKED && id == kEasySetSave)
    OnSave(page);
  else if (code == BN_CLICKED && id == kEasySetEdit)
    OnEdit(page);
  else if (code == CBN_SELENDOK && id == kEasySetCombo)
    OnSelect(page);
}

// A row's data names an entry of the sheet's list.  While Edit Easy Set
// rebuilds that list on OK, the combo still holds the old entries until the
// page fills it again, and a repaint in between must not read them: a row
// whose entry is no longer in the list draws as one without an entry.
void OnDrawItem(HWND page, const DRAWITEMSTRUCT* item) {
  const auto* entry = item ? reinterpret_cast<const EasySetRecord*>(item->itemData) : nullptr;
  if (entry) {
    // Only addresses are compared here; the row's entry is not read until it has been found in the
    // list.
    const EasySetRecord* r = EasySet_GetHead(ListOf(ContextOf(page)));
    while (r && r != entry) r = EasySet_GetNext(r);
    entry = r;
  }
  EasySet_DrawPageComboItem(item, entry);
}

// The list itself has not changed, so the combo is not refilled; with no favourite selected,
// ShowSelection moves to the untitled row, adding it if needed.
void ShowModified(HWND page, const PageContext* context) {
  EasySetArea_ShowSelection(page, context);
  EasySetArea_UpdateButtons(page, context);
}

}  // namespace

// The shared combo hook sees each message before the area does. The result is 0 even for messages
// handled here, so it tells the caller nothing about that.
INT_PTR EasySet_ComboProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  PageHook_Combo(page, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(page, lParam); break;
    case WM_DESTROY: OnDestroy(page); break;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr && hdr->code == static_cast<UINT>(PSN_SETACTIVE)) OnSetActive(page);
      else if (hdr && hdr->code == static_cast<UINT>(PSN_APPLY)) OnApply(page);
      break;
    }
    case WM_COMMAND: OnCommand(page, wParam, lParam); break;
    case WM_DRAWITEM:
      if (wParam == static_cast<WPARAM>(kEasySetCombo)) OnDrawItem(page, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    default: break;
  }
  return 0;
}

// Puts the rows in list order, so a row's index is also the position OnSelect passes to
// EasySet_SelectAt. Item data are pointers into the list, not copies: whoever rebuilds the list
// must fill the combo again.
void EasySetArea_FillCombo(HWND page, const PageContext* context) {
  HWND combo = GetDlgItem(page, kEasySetCombo);
  if (!combo) return;
  EasySetList* list = ListOf(context);
  if (list) ComboItemTip_Reset(EasySet_GetItemTips(list));
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  int pos = 0;
  for (EasySetRecord* r = EasySet_GetHead(list); r; r = EasySet_GetNext(r), ++pos) {
    WCHAR name[32];
    memcpy(name, r->header.name, sizeof name);
    // A name that fills all 32 places is cut to 31 characters and a terminator.
    name[31] = 0;
    SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(name));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(r));
    if (WCHAR* tip = ComboItemTip_AddText(EasySet_GetItemTips(list), pos, 256)) {
      for (int i = 0; i < 255 && r->header.comment[i]; ++i) tip[i] = r->header.comment[i];
    }
  }
}

// Selects the row whose data is the selected entry. With none selected it looks for a row with
// null data, so an untitled row already there is used again and a second one is not added.
void EasySetArea_ShowSelection(HWND page, const PageContext* context) {
  HWND combo = GetDlgItem(page, kEasySetCombo);
  if (!combo) return;
  const EasySetList* list = ListOf(context);
  const EasySetRecord* selected = EasySet_GetFirst(list);
  const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    const auto* entry = data == CB_ERR ? nullptr : reinterpret_cast<const EasySetRecord*>(data);
    if (entry == selected) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  ModelContext* ctx = Ctx_Current();
  const WCHAR* untitled = ctx && ctx->easySetUntitledName[0] ? ctx->easySetUntitledName : u"Untitled";
  // Inserted at the end, so the rows before it keep the same positions as their entries in the
  // list.
  const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(untitled));
  if (at == CB_ERR || at == CB_ERRSPACE) return;
  // Zero data marks the row as having no entry; UpdateButtons enables Save by it and the drawing
  // code takes the row's text from the control.
  SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), 0);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void EasySetArea_UpdateButtons(HWND page, const PageContext* context) {
  const EasySetList* list = ListOf(context);
  HWND combo = GetDlgItem(page, kEasySetCombo);
  bool save = false;
  if (combo && list) {
    const LRESULT pos = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Save makes sense only on the untitled row: a row with an entry is already a stored
    // favourite.
    save = pos != CB_ERR && SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(pos), 0) == 0;
  }
  const SheetArea* area = AreaOf(context);
  const int personal = EasySet_CountPersonal(list);
  // An administrator may save while either kind has room: 30 shared and 19 personal still allow
  // it, 30 and 20 do not. Without that right, or without an area, only the personal count matters,
  // and 20 ends it.
  if (area && area->canAdminister)
    save = save && (EasySet_CountShared(list) < kMaxShared || personal < kMaxPersonal);
  else
    save = save && personal < kMaxPersonal;
  // A connection's document sheet neither saves nor edits favourites, and
  // without a list there is nothing to edit.
  const bool connection =
      Sheet_IsDocumentSheet(context) && Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(context));
  // Edit is only disabled in this function, never enabled again.
  if (connection || !list) {
    save = false;
    Dlg_EnableItem(page, kEasySetEdit, 0);
  }
  Dlg_EnableItem(page, kEasySetSave, save ? 1 : 0);
}

// Writes the selected favourite's kind and name into the settings, and tells the sheet of a change
// only if they differ. Returns 0 when there are no settings or nothing differs, 3 when no
// favourite was named before or now, otherwise the sheet's answer to PSM_CHANGED.
LRESULT EasySet_StoreSelection(HWND page, EasySetList* list, OEMDEV* settings) {
  if (!settings) return 0;
  const EasySetRecord* entry = EasySet_GetFirst(list);
  if (entry) {
    // The default entry is tested first, so it keeps its own kind whatever isPersonal says.
    const BYTE kind = entry->isDefaultEntry ? kEasySetKindDefault
                      : entry->isPersonal   ? kEasySetKindPersonal
                                            : kEasySetKindShared;
    WCHAR name[32];
    memcpy(name, entry->header.name, sizeof name);
    name[31] = 0;
    // The kind is compared as well as the name, so a shared and a personal favourite of the same
    // name are told apart.
    if (kind == settings->byEasySetKind && lstrcmpW(name, settings->szEasySetName) == 0) return 0;
    memset(settings->szEasySetName, 0, sizeof settings->szEasySetName);
    settings->byEasySetKind = kind;
    memcpy(settings->szEasySetName, name, sizeof name);
  } else {
    if (settings->byEasySetKind == kEasySetKindNone) return 3;
    settings->byEasySetKind = kEasySetKindNone;
    memset(settings->szEasySetName, 0, sizeof settings->szEasySetName);
  }
  HWND sheet = GetParent(page);
  return sheet ? SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0) : 0;
}

void EasySet_SyncHostItems(HWND, const PageContext* context) {
  if (!context || Sheet_IsUICoreSheet(context)) return;
  const OEMDEV* s = Sheet_GetPrivateDevMode(context);
  if (!s) return;
  // Paper size, orientation, media type and paper source by their texts.
  Host_SyncOptionItems(context);
  Sheet_SetHostItemSel(context, 3, s->nCopies);
  Sheet_SetHostItemChecked(context, 3, s->bCollate ? 1 : 0);
  Host_SyncNupItem(context);
  Host_SyncDuplexItem(context);
  Sheet_SetHostItemSel(context, 10, 0);
  // The stored intent counts from 1 and the host's selection from 0: intent 1 selects item 0.
  Sheet_SetHostItemSel(context, 11, static_cast<LONG>(s->ColorICM.nIntent) - 1);
  Sheet_SetHostItemSel(context, 8, s->nTTFont != 0 ? 1 : 0);
  Sheet_SetHostItemSel(context, 5, s->byResolution);
}

void EasySet_DrawPageComboItem(const DRAWITEMSTRUCT* item, const EasySetRecord* entry) {
  if (!item) return;
  // An item number of -1 means the combo is empty, so there is no row to draw, only the focus.
  if (item->itemID == static_cast<UINT>(-1)) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    HDC dc = item->hDC;
    // Half a character's width is the gap. With a base width of 8 and a row starting at 0, the
    // owner icon lies at 4, the favourite's icon at 22 and the text at 42.
    const int half = LOWORD(GetDialogBaseUnits()) / 2;
    const int owner = item->rcItem.left + half, icon = owner + 18;
    const int top = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - 16) / 2;
    const bool edit = (item->itemState & ODS_COMBOBOXEDIT) != 0;
    RECT r = item->rcItem;
    r.left = icon + half + 16;
    WCHAR text[256] = {};
    if (entry) {
      // Whose the favourite is: the first owner icon for a shared one, the
      // second for the user's own.
      EasySet_DrawStripIcon(dc, 482, entry->isPersonal ? 1 : 0, owner, top);
      // In the open list a favourite without an icon keeps the gap, so the names line up; in the
      // closed combo its text moves left, to 24 in the example above.
      if (entry->header.iconShown) EasySet_DrawStripIcon(dc, 480, entry->header.iconNumber, icon, top);
      else if (edit) r.left = owner + half + 16;
      for (size_t i = 0; i < std::size(entry->header.name) && i < 255 && entry->header.name[i]; ++i)
        text[i] = entry->header.name[i];
    } else {
      if (edit) r.left = item->rcItem.left + half;
      // The item may belong to a list box or a combo box, which use different messages for the
      // same text. A text of 256 characters or more is not fetched, as it and its terminator would
      // overrun the buffer.
      const bool list = item->CtlType == ODT_LISTBOX;
      const LRESULT length =
          SendMessageW(item->hwndItem, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, item->itemID, 0);
      if (length >= 0 && length < 256)
        SendMessageW(item->hwndItem, list ? LB_GETTEXT : CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    }
    const int mode = SetBkMode(dc, TRANSPARENT);
    const int colour = (item->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                       : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                          : COLOR_WINDOWTEXT;
    const COLORREF before = SetTextColor(dc, GetSysColor(colour));
    DrawTextW(dc, text, -1, &r, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, before);
    SetBkMode(dc, mode);
  }
  // The background fill wipes the focus rectangle, so a focused row gets it again after a full
  // redraw, not only when the focus moves.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && item->hwndItem == GetFocus()))
    Dlg_DrawFocusRect(item, 0);
}

// A 16-pixel icon of a strip of the image module at `left`.
void EasySet_DrawStripIcon(HDC dc, int bitmapId, int index, int left, int top) {
  // The strip is loaded and deleted on each call. Icons lie side by side, so index 2 is copied
  // from x = 32; a missing module or bitmap draws nothing.
  HMODULE images = Module_GetImageResModule();
  HBITMAP strip = images ? LoadBitmapW(images, MAKEINTRESOURCEW(bitmapId)) : nullptr;
  if (!strip) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, strip);
  BitBlt(dc, left, top, 16, 16, mem, index * 16, 0, SRCCOPY);
  // The strip must leave the memory DC before it is deleted, since GDI does not delete a bitmap
  // still selected into one.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(strip);
}

// Null switches the automatic acquisition in OnSelect off, as it is before the first call.
void EasySetArea_SetAcquireHook(EasySetAcquireHook hook) { g_acquire = hook; }

// The header's services are read, changed in one member and written back, so services set earlier
// by others are kept.
void EasySetArea_Install() {
  PageHooks_SetEasySetHook(EasySet_ComboProc);
  PageHeaderServices header = PageHeader_Services();
  header.showEasySetModified = ShowModified;
  PageHeader_SetServices(header);
}

// Custom Media Settings (template 3362), opened from the Configure page: a
// name and a base paper type for each of the printer's twenty custom media.
// The dialog edits a working copy of its own; OK writes the slots into the
// sheet's device options and names the media types 1001 + i and 1021 + i
// after them, Cancel leaves everything as it was.
#include "combo_tips/combo_tips.h"
#include "media/custom_media.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include <commctrl.h>

#include "constraint/engine/cst_checks.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "edit_limits/text_fields.h"
#include "help_files/help_files.h"
#include "media/media_combos.h"
#include "media_list/media_list.h"
#include "media/paper_setting.h"
#include "media_list/tray_walk.h"
#include "model_defaults/model_defaults.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "records/devoption.h"
#include "records/sheet_state.h"
#include "strformat.h"

namespace {

enum : int {
  kGroup = 3363, kList = 3364, kNameLabel = 3365, kName = kCustomMediaNameField.controlId, kPaperLabel = 3367, kPaper = 3368,
};
constexpr int kNameChars = kCustomMediaNameField.chars;  // the name edit's length without a model limit
constexpr int kMediaTextChars = 31; // a media type's display text without its terminator
// Twenty slots use 1001 to 1020 for the names and 1021 to 1040 for the second names, so the two
// ranges meet without overlapping. kFirstName also divides the base paper types from the custom
// ones in FillPaperCombo.
constexpr LONG kFirstName = 1001, kFirstSecondName = 1021;
constexpr int kHelpContext = 7500;
// Pairs of control ID and help topic, ended by a pair of zeros. The -1 marks a control without
// help of its own.
const DWORD kHelpTable[] = {3362, 7500, kGroup, 7510, kList, 7510, kNameLabel, 7530, kName, 7530,
                            kPaperLabel, 7540, kPaper, 7540, 1069, DWORD(-1), 0, 0};

// One slot as the dialog edits it.
struct WorkSlot {
  // Kept zeroed behind the text, since OnOk copies a fixed number of characters and not just up to
  // the terminator.
  WCHAR name[kNameChars + 1];
  SHORT media;
  int position;  // of the base paper type in the media-type list
};

// What one open dialog keeps.
struct State {
  const PageContext *page = nullptr;
  WorkSlot slots[kCustomMediaSlots] = {};
  // The row whose slot the name edit and the paper list show. OnRowChanged is the one place that
  // moves it.
  int current = 0;
  // Set when the name check has failed for an empty row, so that the next try to leave the row is
  // turned back without running the check again.
  bool skipCheck = false;
};

// Null before OnInit has stored the state and after WM_NCDESTROY has cleared it, so message
// handlers must test the result.
State *StateOf(HWND dialog) { return reinterpret_cast<State *>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The media-type list as an array.
std::span<DevCapMediaType> MediaTypes() {
  const CmnDevCap *cap = Cap();
  if (!cap || !cap->pMediaType2) return {};
  return {cap->pMediaType2, Option_Count(reinterpret_cast<const OptionRecord *>(cap->pMediaType2))};
}

// The first record with this value, or -1. OnInit turns -1 into the first entry for display, while
// OnPaperChanged ignores the choice.
int PositionOf(LONG value) {
  const auto types = MediaTypes();
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].h.nValue == value) return int(i);
  return -1;
}

int SelectedRow(HWND dialog) {
  return int(SendDlgItemMessageW(dialog, kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

// The selected row, else the current one.
int WorkRow(HWND dialog, const State *s) {
  const int row = SelectedRow(dialog);
  return row >= 0 && row < kCustomMediaSlots ? row : s->current;
}

// The message takes the row from wParam and just the column and the text from the structure. A
// null text clears the cell.
void SetCell(HWND list, int row, int column, const WCHAR *text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<WCHAR *>(text ? text : u"");
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void UpdateRowTexts(HWND dialog, const State *s, int row) {
  HWND list = GetDlgItem(dialog, kList);
  SetCell(list, row, 1, s->slots[row].name);
  const auto types = MediaTypes();
  // One character longer than the record's field and zeroed, so a display text that fills its
  // field completely still ends with a terminator.
  WCHAR paper[std::size(DevCapMediaType{}.szDisplay) + 1] = {};
  if (!types.empty()) {
    // The list can be shorter than a stored position expects, so the index is held inside it:
    // position 12 in a list of 10 shows entry 9.
    const size_t at = size_t(std::clamp(s->slots[row].position, 0, int(types.size()) - 1));
    std::memcpy(paper, types[at].szDisplay, sizeof types[at].szDisplay);
  }
  SetCell(list, row, 2, paper);
}

void InitColumns(HWND dialog) {
  HWND list = GetDlgItem(dialog, kList);
  if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
    SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~HDS_BUTTONS);
  RECT r{};
  GetWindowRect(list, &r);
  const int width = r.right - r.left;
  // Percent of the list's width, together 91, plus 20 pixels for the number column. A list 400
  // wide gets 40, 224 and 120, which leaves 16 pixels free.
  const int shares[] = {5, 56, 30};
  static const ColumnTextRecord kBuiltin[] = {
      {u"No.", "CustomMediaList_ID"}, {u"Custom Media Name", "CustomMediaList_Name"},
      {u"Paper Type", "CustomMediaList_Type"}, {u"", ""}};
  const ColumnTextRecord *columns = kBuiltin;
  // A model may bring its own column captions. Its list must end with an empty key, or hold at
  // least three entries, because the loop below stops at either.
  if (ModelContext *ctx = Ctx_Current())
    if (const auto *own = static_cast<const ColumnTextRecord *>(Ctx_List(ctx, BL_CustomMediaListViewColumns)))
      columns = own;
  for (int c = 0; c < 3 && columns[c].key[0]; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.pszText = const_cast<WCHAR *>(columns[c].caption);
    col.cx = width * shares[c] / 100 + (c == 0 ? 20 : 0);
    col.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
  }
}

// Row i must stay slot i: the other functions use the row number directly as an index into the
// slots, so the list must not be sorted or filtered. Drawing is off while the rows are replaced.
void FillRows(HWND dialog, const State *s) {
  HWND list = GetDlgItem(dialog, kList);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (int row = 0; row < kCustomMediaSlots; ++row) {
    WCHAR number[8];
    vx::FormatChecked(number, 8, u"%d", {row + 1});
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = number;
    item.lParam = row;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    UpdateRowTexts(dialog, s, row);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void FillPaperCombo(HWND dialog) {
  SendDlgItemMessageW(dialog, kPaper, CB_RESETCONTENT, 0, 0);
  const CmnDevCap *cap = Cap();
  media::ForEachEntry(cap ? cap->pCustomMediaType : nullptr, [&](const DevCapHeader *h) {
    // Custom media are left out, since a custom medium cannot be the base type of another.
    // Returning true goes on to the next entry.
    if (h->nValue >= kFirstName) return true;
    const LRESULT at =
        SendDlgItemMessageW(dialog, kPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(media::DisplayOf(h)));
    // The position is the one the list reported, which also fits a sorted list. The item data
    // points into the model's records, and SelectPaper and OnPaperChanged read the value back from
    // there.
    if (at >= 0) SendDlgItemMessageW(dialog, kPaper, CB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(h));
    return true;
  });
}

void SelectPaper(HWND dialog, SHORT media) {
  const int n = int(SendDlgItemMessageW(dialog, kPaper, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const auto *h = reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(dialog, kPaper, CB_GETITEMDATA, i, 0));
    // A failed CB_GETITEMDATA returns -1, which is not null, so both cases are ruled out before
    // the pointer is used.
    if (h && h != reinterpret_cast<const DevCapHeader *>(CB_ERR) && h->nValue == media) {
      SendDlgItemMessageW(dialog, kPaper, CB_SETCURSEL, i, 0);
      return;
    }
  }
  // A slot whose type is not offered shows no selection and keeps its stored value until the user
  // picks a paper type.
  SendDlgItemMessageW(dialog, kPaper, CB_SETCURSEL, WPARAM(-1), 0);
}

void ShowRow(HWND dialog, State *s) {
  SelectPaper(dialog, s->slots[s->current].media);
  // Setting the text of a single-line edit raises EN_UPDATE, so OnNameChanged runs inside this
  // call and stores the name again in the row that WorkRow finds. For that reason s->current has
  // to be set before ShowRow is called.
  SetDlgItemTextW(dialog, kName, s->slots[s->current].name);
}

void SelectRow(HWND dialog, int row) {
  HWND list = GetDlgItem(dialog, kList);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  // The list answers this with LVN_ITEMCHANGED before the call returns, so OnRowChanged runs from
  // within SelectRow.
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

void UpdateEnabled(HWND dialog, const State *s) {
  const DevOption *options = Sheet_GetDeviceOptions(s->page);
  const PageWorkArea *work = Sheet_GetWorkArea(s->page);
  // Once the device has answered an automatic query, its values stand and cannot be edited. The
  // list itself stays usable, so the slots can still be looked through.
  const bool fromDevice = options && options->nAutoAcquisition && work && work->bDeviceAnswered;
  const bool canChange = Sheet_CanChange(s->page) != 0;
  Dlg_EnableItem(dialog, kName, !fromDevice && canChange);
  Dlg_EnableItem(dialog, kPaper, !fromDevice && canChange);
  // These controls are only ever disabled here, never enabled again, which assumes that the
  // sheet's permission does not change while the dialog is open.
  if (!canChange)
    for (int id : {kGroup, kList, kNameLabel, kPaperLabel}) Dlg_EnableItem(dialog, id, FALSE);
}

void OnInit(HWND dialog, const PageContext *page) {
  auto *s = new State;
  s->page = page;
  // Stored before any control is filled, because filling and selecting send notifications that
  // look the state up.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
  media::SubclassList(GetDlgItem(dialog, kList));
  if (OEMDEV *oem = Sheet_GetPrivateDevMode(page))
    if (OEMDEV *backup = Sheet_GetPrivateDevModeCopy(page); backup && backup != oem) std::memcpy(backup, oem, sizeof *oem);
  media::SetDialogTexts(dialog, page, kCustomMediaDialogId, CT_Dlg_CustomMediaTypeSetting, 2);
  TBLimit_SetEditLimit(dialog, nullptr, kName, kNameChars);
  FillPaperCombo(dialog);
  if (const DevOption *options = Sheet_GetDeviceOptions(page)) {
    for (int i = 0; i < kCustomMediaSlots; ++i) {
      WorkSlot &w = s->slots[i];
      w.media = options->CustomMedia[i].wMediaValue;
      // A type missing from the list is shown as the first entry, but w.media keeps the stored
      // value, so OK writes it back unchanged.
      w.position = std::max(PositionOf(w.media), 0);
      std::memcpy(w.name, options->CustomMedia[i].szName, sizeof w.name - sizeof w.name[0]);
      // The stored name may fill its field without a terminator, so one is set after the copied
      // characters.
      w.name[kNameChars] = 0;
    }
  }
  // The order matters: cell texts need their columns, the rows need the loaded slots, and the
  // selection needs the rows.
  InitColumns(dialog);
  FillRows(dialog, s);
  SelectRow(dialog, s->current);
  ShowRow(dialog, s);
  UpdateEnabled(dialog, s);
}

void OnRowChanged(HWND dialog, State *s, const NMLISTVIEW *change) {
  // The notification also comes for the row that loses the selection and for focus changes; just a
  // row that is newly selected counts.
  if (!(change->uNewState & LVIS_SELECTED) || change->iItem < 0 || change->iItem >= kCustomMediaSlots) return;
  if (change->iItem != s->current) {
    if (!s->slots[s->current].name[0]) {
      // A row without a name cannot be left.
      const bool checked = s->skipCheck || TBLimit_CheckCtrl(dialog, nullptr, kName, 0, 0, 0, kNameChars);
      s->skipCheck = !checked;
      // Selecting the old row again calls this function once more, now with the current row, so
      // the nested call takes the ShowRow path and goes no deeper.
      SelectRow(dialog, s->current);
      return;
    }
    s->skipCheck = false;
    s->current = change->iItem;
    UpdateEnabled(dialog, s);
  }
  // Also runs when the current row is selected again, which refreshes the edit and the paper list
  // from the slot.
  ShowRow(dialog, s);
}

// The typed text is taken over whatever the check answers. The answer only becomes the result of
// the message, while OnOk checks the name again before anything is stored.
INT_PTR OnNameChanged(HWND dialog, State *s) {
  const int answer = TBLimit_CheckNumberCtrl(dialog, nullptr, kName, 0, 0, 0, kNameChars);
  const int row = WorkRow(dialog, s);
  WorkSlot &w = s->slots[row];
  // Clears what a longer name left behind, as the whole buffer is copied to the device options
  // later.
  std::memset(w.name, 0, sizeof w.name);
  GetDlgItemTextW(dialog, kName, w.name, kNameChars + 1);
  UpdateRowTexts(dialog, s, row);
  return answer;
}

void OnPaperChanged(HWND dialog, State *s) {
  // Asks for a really selected row and does not fall back to the current one as OnNameChanged
  // does, so without a selection the choice changes nothing.
  const int row = SelectedRow(dialog);
  if (row < 0 || row >= kCustomMediaSlots) return;
  const LRESULT at = SendDlgItemMessageW(dialog, kPaper, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  const auto *h = reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(dialog, kPaper, CB_GETITEMDATA, at, 0));
  if (!h || h == reinterpret_cast<const DevCapHeader *>(CB_ERR)) return;
  const int position = PositionOf(h->nValue);
  // The type must also be in the media-type list, since the row text is taken from there;
  // otherwise the slot keeps its old type.
  if (position < 0) return;
  s->slots[row].media = static_cast<SHORT>(h->nValue);
  s->slots[row].position = position;
  UpdateRowTexts(dialog, s, row);
}

// `text` cut to a media type's display text.
void SetMediaText(LONG value, const WCHAR *text) {
  // Goes through the whole list without stopping at the first match, so records that share a value
  // get the same text. At most 31 characters are copied into the cleared field, which keeps the
  // terminator.
  for (DevCapMediaType &t : MediaTypes()) {
    if (t.h.nValue != value) continue;
    std::memset(t.szDisplay, 0, sizeof t.szDisplay);
    for (int n = 0; n < kMediaTextChars && text[n]; ++n) t.szDisplay[n] = text[n];
  }
}

// The model's own text of a media type, as loaded.
const WCHAR *ModelMediaText(LONG value) {
  const ModelContext *ctx = Ctx_Current();
  const auto *lists = ctx ? static_cast<const MediaTypeLists *>(ctx->mediaWork) : nullptr;
  // The list ends at an entry with an empty keyword. The result is null for a value the model does
  // not name, and OnOk then leaves the present text alone.
  for (const MediaTypeListItem *m = lists ? lists->types : nullptr; m && m->keyword[0]; ++m)
    if (m->value == value) return m->text;
  return nullptr;
}

INT_PTR OnOk(HWND dialog, State *s) {
  // Checks the name edit, thus the row now shown. A refusal leaves the dialog open with nothing
  // written.
  if (!TBLimit_CheckCtrl(dialog, nullptr, kName, 0, 0, 0, kNameChars)) return FALSE;
  DevOption *options = Sheet_GetDeviceOptions(s->page);
  if (!options) return FALSE;
  const ModelContext *ctx = Ctx_Current();
  const WCHAR *suffix = ctx ? ctx->secondNameSuffix : u"";
  for (int i = 0; i < kCustomMediaSlots; ++i) {
    const WorkSlot &w = s->slots[i];
    CustomMediaSlot &slot = options->CustomMedia[i];
    slot.wMediaValue = w.media;
    std::memset(slot.szName, 0, sizeof slot.szName);
    std::memcpy(slot.szName, w.name, sizeof w.name - sizeof w.name[0]);
    const LONG first = kFirstName + i, second = kFirstSecondName + i;
    if (w.name[0]) {
      // The second type of a slot is named after the first with the model's suffix: slot 0 names
      // 1001 by its plain name and 1021 by the name with the suffix.
      std::u16string named = std::u16string(w.name) + suffix;
      SetMediaText(first, w.name);
      SetMediaText(second, named.c_str());
    } else {
      // An unused slot shows the model's own names again.
      if (const WCHAR *own = ModelMediaText(first)) SetMediaText(first, own);
      if (const WCHAR *own = ModelMediaText(second)) SetMediaText(second, own);
    }
  }
  // Must follow the loop, because the check reads the names just stored in the options. A tray
  // whose type fails it gets the model's default type, or 0 without a model.
  const SHORT fallback = ctx ? ctx->defaultOEMDEV.nMediaType : 0;
  for (DevTrayMedia &tray : options->TrayMedia)
    if (!Prc_IsCustomMediaNamed(tray.nMediaType, options)) tray.nMediaType = fallback;
  EndDialog(dialog, IDOK);
  return FALSE;
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  State *s = StateOf(dialog);
  if (!s) return FALSE;
  // Compares the whole wParam, so the notification code must match as well as the control ID; the
  // buttons match because a click has code 0.
  switch (wParam) {
    case IDOK: return OnOk(dialog, s);
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case 9: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return FALSE;
    case MAKEWPARAM(kName, EN_UPDATE): return OnNameChanged(dialog, s);
    case MAKEWPARAM(kPaper, CBN_SELENDOK): OnPaperChanged(dialog, s); return FALSE;
    default: return FALSE;
  }
}

// A row of the list: highlighted when selected, greyed when disabled.
void DrawRow(HWND dialog, const DRAWITEMSTRUCT *item) {
  HDC dc = item->hDC;
  // Saves the colours and the background mode, so each way out of the function must restore them.
  const int saved = SaveDC(dc);
  HWND list = item->hwndItem;
  // The item number is -1 when the list has no item to draw, and then just the focus frame is
  // wanted.
  if (static_cast<int>(item->itemID) == -1) {
    DrawFocusRect(dc, &item->rcItem);
    RestoreDC(dc, saved);
    return;
  }
  COLORREF back, text;
  MediaList_RowColors(list, item->itemState, &back, &text);
  RECT bounds{};
  // The row is filled here and the brush is handed back for the cells below, so this function has
  // to delete it at the end.
  HBRUSH brush = MediaList_FillRowBounds(list, item, back, &bounds);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  const int columns = std::min(3, int(SendMessageW(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)),
                                                   HDM_GETITEMCOUNT, 0, 0)));
  int left = item->rcItem.left;
  for (int c = 0; c < columns; ++c) {
    WCHAR cell[kNameChars + 1] = {};
    LVITEMW get{};
    get.iSubItem = c;
    get.pszText = cell;
    get.cchTextMax = kNameChars + 1;
    SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&get));
    const int width = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
    // The last column runs to the edge of the row instead of its own width, which leaves no strip
    // beside it unpainted.
    RECT r{left, item->rcItem.top, c == columns - 1 ? bounds.right + 1 : left + width, item->rcItem.bottom};
    left += width;
    // The first column relies on the fill of the whole row above; the later ones are filled again
    // before their text is drawn.
    if (c > 0) FillRect(dc, &r, brush);
    RECT clip = r;
    const int x = r.left + (c == 0 ? 4 : 3);
    ExtTextOutW(dc, x, r.top + 1, ETO_CLIPPED, &clip, cell, lstrlenW(cell), nullptr);
  }
  if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &bounds);
  DeleteObject(brush);
  RestoreDC(dc, saved);
  (void)dialog;
}

}  // namespace

INT_PTR CALLBACK CustomMediaDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first. If it takes one, its result is returned and nothing
  // below runs, including the set-up and clean-up cases.
  if (quality::OfferToDeviceHook(kCustomMediaDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG:
      // Holds 2 while this dialog is open and goes back to 0 at WM_DESTROY.
      if (ModelContext *ctx = Ctx_Current()) ctx->mediaDialogState = 2;
      OnInit(dialog, reinterpret_cast<const PageContext *>(lParam));
      return FALSE;
    case WM_DESTROY:
      // Done at WM_DESTROY because the list still exists then; child windows are destroyed before
      // the dialog gets WM_NCDESTROY.
      media::UnsubclassList(GetDlgItem(dialog, kList));
      if (ModelContext *ctx = Ctx_Current()) ctx->mediaDialogState = 0;
      return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_NOTIFY: {
      const auto *header = reinterpret_cast<const NMHDR *>(lParam);
      State *s = StateOf(dialog);
      if (s && header && header->idFrom == UINT_PTR(kList) && header->code == UINT(LVN_ITEMCHANGED))
        OnRowChanged(dialog, s, reinterpret_cast<const NMLISTVIEW *>(lParam));
      return FALSE;
    }
    // For the combo box this message can arrive before WM_INITDIALOG, so the case works from the
    // message alone and does not ask for the state.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlType == ODT_COMBOBOX && item->CtlID == UINT(kPaper)) {
        if (item->itemHeight <= 20) item->itemHeight = 16;
        return TRUE;
      }
      if (item->CtlType == ODT_LISTVIEW && item->CtlID == UINT(kList)) {
        // Up to 22 pixels the row becomes 16 high, above that it loses 6: a proposed height of 30
        // gives 24.
        item->itemHeight = item->itemHeight <= 22 ? 16 : item->itemHeight - 6;
        return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == UINT(kList)) {
        DrawRow(dialog, item);
        return TRUE;
      }
      if (item->CtlID == UINT(kPaper)) {
        MediaCombo_DrawItem(dialog, item, TRUE);
        return TRUE;
      }
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: media::HelpMessage(dialog, message, wParam, lParam, kHelpTable); return FALSE;
    case WM_NCDESTROY:
      // The last message of the window, so no notification from a closing child can still need the
      // state. The pointer is cleared before the delete.
      if (State *s = StateOf(dialog)) {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        delete s;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Puts the dialog procedure into its popup slot, so this has to run before the Custom Media popup
// is opened through that slot.
void CustomMediaDlg_Install() { Popup_SetSlot(kSlotCustomMedia, CustomMediaDlg_Proc); }

// Paper Setting (template 130): a row per input tray and the four media
// combos editing the selected tray's settings slot; DevStatus Copy takes
// the media the device reported for its trays.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include <commctrl.h>

#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "media/media_combos.h"
#include "media_list/media_list.h"
#include "media/paper_setting.h"
#include "media_list/tray_walk.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "records/devoption.h"

using namespace media;

namespace {

// Edits the media settings slot of each input tray. A tray list picks the slot, the four combos
// show and change it, and a choice made in either passes through the constraint engine, which can
// have it taken back. While the dialog is open the sheet's nDefaultSource, and on a type change
// nMediaType, are borrowed to tell the engine what is being edited; the job's own values wait in
// the model context and return in WM_DESTROY. Cancel copies back the settings saved at the start,
// and a button fills the slots from the media the device reported.
const WCHAR kStateProp[] = u"VxPaperSetting";
constexpr int kBasicsPaperSource = 1006;

const DWORD kHelpTable[] = {1845, 1510, 1844, 1510, 1846, 1520, 1848, 1520, 1005, 1530, 1003, 1530,
                            1084, 1570, 1086, 1570, 1089, 1535, 1091, 1535, 1097, 1540, 1094, 1540,
                            1899, 1550, 1069, DWORD(-1), 1032, 9510, 0, 0};
constexpr int kHelpContext = 1500;

const int kLocked[] = {1846, 1005, 1003, 1084, 1086, 1089, 1091, 1097, 1094, 1899, 1845};
// The controls that slide up when the device status part is hidden; a control placed below that
// part has to be listed here or it stays behind.
const int kMovedUp[] = {1846, 1848, 1005, 1003, 1089, 1091, 1084, 1086, 1097, 1094, 1, 2, 9};

struct State {
  const PageContext *page = nullptr;
  int current = -1;   // the selected tray row
  // Set when the engine refused the selected tray; handed to ShowCombos, and cleared by the next
  // tray change, OK or Cancel.
  bool trayLock = false;
  bool reselecting = false;  // the dialog itself selects a row again
  int columns = 0;  // of the media list
};

State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }
OEMDEV *Settings(State *s) { return s ? Sheet_GetPrivateDevMode(s->page) : nullptr; }
const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
// Points into the live settings, so a write through it is an edit. Row -1 (nothing selected), a
// row past the last slot or missing settings give null, which callers treat as nothing to do.
PaperTypeInfo *Slot(State *s, int row) {
  OEMDEV *oem = Settings(s);
  return oem && row >= 0 && row < kPaperTypeSlots ? &oem->PTInfoEach[row] : nullptr;
}
int SelectedRow(HWND dialog) {
  return int(SendDlgItemMessageW(dialog, kTrayList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}
// Control 0 checks the dialog as a whole; otherwise the id names what just changed. A tray change
// passes kBasicsPaperSource, since it is made through nDefaultSource.
unsigned Constraints(HWND dialog, int control) {
  return Page_DoConstraints(0, dialog, nullptr, static_cast<WORD>(control), -1, nullptr);
}

void UpdateControlStates(HWND dialog) {
  State *s = StateOf(dialog);
  if (!s) return;
  ShowCombos(dialog, s->trayLock);
  if (!Sheet_CanChange(s->page))
    for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void FitTrayColumns(HWND dialog);

// Row n shows slot n: the tray's name, then the text of each shown
// attribute's value (a value without an entry keeps the old text); the
// columns follow a refreshed row's texts.
void UpdateTrayRow(HWND dialog, int row, bool refresh) {
  State *s = StateOf(dialog);
  // The same row number indexes the list, the physical trays and PTInfoEach, so these three orders
  // must stay in step; a row lacking tray or slot is left alone.
  const DevCapInTray *tray = PhysicalTray(Cap(), row);
  const PaperTypeInfo *slot = Slot(s, row);
  if (!tray || !slot) return;
  HWND list = GetDlgItem(dialog, kTrayList);
  if (!refresh) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<WCHAR *>(tray->szDisplay);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  int column = 1;
  for (const MediaCombo &c : kMediaCombos) {
    if (!MediaList_ColumnIndex(c.column)) continue;
    if (const WCHAR *text = EntryText(dialog, c.combo, *slot)) MediaList_SetCell(list, row, column, text);
    // Counted for every shown attribute, even one without text, so that later values stay under
    // their own headers. This needs kMediaCombos in the same order as the columns of TrayColumns.
    ++column;
  }
  if (refresh) FitTrayColumns(dialog);
}

// The columns the list shows, each with the share of the list's width it
// wants (the tray column 20 pixels more).  Size and orientation have no
// place here: only the tray and the attributes of its settings slot.
std::vector<std::pair<const MediaListColumn *, int>> TrayColumns(HWND list) {
  RECT r{};
  GetWindowRect(list, &r);
  const float width = float(r.right - r.left);
  struct Share {
    const char *keyword;
    int percent;
  };
  const Share shares[] = {{"MediaTypeList_Tray", 20}, {"MediaTypeList_Size", 0},    {"MediaTypeList_Orient", 0},
                          {"MediaTypeList_Type", 25}, {"MediaTypeList_Weight", 20}, {"MediaTypeList_Color", 15},
                          {"MediaTypeList_Hole", 10}};
  std::vector<std::pair<const MediaListColumn *, int>> out;
  for (const MediaListColumn *c = MediaList_Columns(); c->key[0]; ++c) {
    if (!MediaList_ColumnIndex(c->key)) continue;
    int percent = 0;
    for (const Share &share : shares)
      if (std::strcmp(share.keyword, c->key) == 0) percent = share.percent;
    if (percent == 0) continue;
    // In a list 400 pixels wide the tray column asks for 400 * 20 / 100 + 20 = 100, the type for
    // 100 and the hole for 40. The shares add up to 90 percent, so from 200 pixels on the extra 20
    // still fit.
    out.push_back({c, int(width * float(percent) / 100.0f) + (std::strcmp(c->key, "MediaTypeList_Tray") == 0 ? 20 : 0)});
  }
  return out;
}

// The columns take their shares where the list's width allows; none is
// narrower than its title or its widest cell (the warning sign before the
// tray's name counted).
void FitTrayColumns(HWND dialog) {
  HWND list = GetDlgItem(dialog, kTrayList);
  std::vector<int> want, inset;
  for (const auto &[column, width] : TrayColumns(list)) {
    // The space left of the text as DrawTrayRow leaves it: 16 for the sign plus 4 in the first
    // column, 3 in the others. Change both together, or the widths no longer match what is drawn.
    inset.push_back(want.empty() ? 20 : 3);
    want.push_back(width);
  }
  MediaList_FitColumnWidths(list, want.data(), inset.data(), int(want.size()), FALSE);
}

void InitTrayList(HWND dialog) {
  HWND list = GetDlgItem(dialog, kTrayList);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
    SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~HDS_BUTTONS);
  int at = 0;
  for (const auto &[c, width] : TrayColumns(list)) {
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.pszText = const_cast<WCHAR *>(c->caption);
    col.cx = width;
    col.iSubItem = at;
    SendMessageW(list, LVM_INSERTCOLUMNW, at++, reinterpret_cast<LPARAM>(&col));
  }
  // Holds one picture, the warning sign that DrawTrayRow puts on trays with a nonzero dwReserved.
  // LoadIconW with a null instance gives a shared system icon that must not be destroyed; the
  // image list itself is freed in OnDestroy.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 1, 1);
  if (images) {
    ImageList_AddIcon(images, LoadIconW(nullptr, IDI_WARNING));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  }
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // Runs over slots, not trays: UpdateTrayRow inserts nothing where no tray exists, so the row
  // count is the smaller of the two.
  for (int row = 0; row < kPaperTypeSlots; ++row) UpdateTrayRow(dialog, row, false);
  FitTrayColumns(dialog);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// The row the dialog opens on: the current tray, or the first enabled tray
// after it (after the automatic tray when the source is automatic); -1
// when no later tray is enabled.
int InitialRow(const CmnDevCap *cap, LONG source, LONG *stopValue) {
  const LONG automatic = AutoTrayValue(cap);
  int position = 0, autos = 0, stop = -1;
  bool passed = false;
  ForEachEntry(cap ? cap->pInTray : nullptr, [&](const DevCapHeader *h) {
    const bool disabled = h->dwReserved != 0;
    if (h->nValue == automatic) {
      ++autos;
      // With the automatic source no tray is current, so passing its entry is enough to accept the
      // next enabled tray.
      if (source == automatic) passed = true;
    } else if (h->nValue == source) {
      if (!disabled) stop = position;
      passed = true;
    } else if (passed && !disabled) {
      stop = position;
    }
    if (stop >= 0) {
      *stopValue = h->nValue;
      return false;
    }
    ++position;
    return true;
  });
  if (stop < 0) {
    *stopValue = 0;
    return -1;
  }
  // The position counts every entry, while rows leave out the automatic one. For automatic, A, B
  // (disabled), C and source B the walk passes B and stops at C with position 3, and 3 - 1 gives
  // row 2.
  return stop - autos;
}

void SelectRow(HWND dialog, int row, bool focus) {
  State *s = StateOf(dialog);
  // LVM_SETITEMSTATE reads -1 as all items, so the no-row case has to return here.
  if (row < 0) return;
  HWND list = GetDlgItem(dialog, kTrayList);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
  item.state = item.stateMask;
  // The list view sends LVN_ITEMCHANGED from inside the call below, so the flag needs to be up
  // just for its duration; without it OnTrayChanged would take this as the user's selection.
  s->reselecting = true;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  s->reselecting = false;
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

void SelectCombosFromRow(HWND dialog) {
  State *s = StateOf(dialog);
  if (const PaperTypeInfo *slot = Slot(s, SelectedRow(dialog))) SelectCombos(dialog, *slot);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(lParam);
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  SubclassList(GetDlgItem(dialog, kTrayList));
  SubclassList(GetDlgItem(dialog, kInfoList));
  OEMDEV *oem = Settings(s);
  // Taken before nDefaultSource is replaced below, so that Cancel brings back the state the dialog
  // was opened with.
  if (OEMDEV *backup = Sheet_GetPrivateDevModeCopy(s->page); backup && oem) std::memcpy(backup, oem, sizeof *oem);
  SetDialogTexts(dialog, s->page, kPaperSettingDialogId, CT_Dlg_MediaType, 2);
  FillCombos(dialog, s->page);
  InitTrayList(dialog);
  if (oem) {
    LONG value = 0;
    s->current = InitialRow(Cap(), oem->nDefaultSource, &value);
    // The job's own paper source and media type, kept in the context while
    // the dialog edits one tray through these fields: the engine judges the
    // job's rules by them.
    if (ModelContext *ctx = Ctx_Current()) {
      ctx->paperSettingJobMedia = oem->nMediaType;
      ctx->paperSettingJobSource = oem->nDefaultSource;
    }
    // From here on the source field names the tray being edited; the job's source must already be
    // in the context, or OnDestroy would restore the wrong one.
    oem->nDefaultSource = static_cast<SHORT>(value);
  }
  Constraints(dialog, 0);
  DispHintControl_Impl(dialog, s->page, kPaperSettingDialogId);
  SelectRow(dialog, s->current, false);
  // Selecting the row did not load the combos, because OnTrayChanged ignores the dialog's own
  // selections; this call does.
  SelectCombosFromRow(dialog);
  CopyTraySettings(s->page);
  SendDlgItemMessageW(dialog, kInfoList, LVM_SETBKCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  MediaList_InitColumns(dialog, kInfoList, TRUE);
  s->columns = MediaList_FillRows(dialog, s->page, kInfoList);
  const CmnDevCap *cap = Cap();
  if (cap && !cap->bCapDlg_MediaType_DevStatus) {
    for (int id : {kInfoFrame, kInfoList, kCopyStatus}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    RECT frame{}, settings{};
    GetWindowRect(GetDlgItem(dialog, kInfoFrame), &frame);
    GetWindowRect(GetDlgItem(dialog, kSettingsFrame), &settings);
    // The height to close up. With the info frame's top at 100 and the settings frame's top at
    // 260, d is 160: a control at 300 moves to 140 and the dialog loses 160 in height.
    const int d = settings.top - frame.top;
    for (int id : kMovedUp) {
      HWND w = GetDlgItem(dialog, id);
      RECT r{};
      GetWindowRect(w, &r);
      POINT p{r.left, r.top - d};
      ScreenToClient(dialog, &p);
      SetWindowPos(w, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT whole{};
    GetWindowRect(dialog, &whole);
    SetWindowPos(dialog, nullptr, 0, 0, whole.right - whole.left, whole.bottom - whole.top - d,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  UpdateControlStates(dialog);
}

void OnTrayChanged(HWND dialog, const NMLISTVIEW *change) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(s);
  if (!s || !oem) return;
  if (change->hdr.idFrom == UINT_PTR(kInfoList)) {
    UpdateControlStates(dialog);
    return;
  }
  if (change->hdr.idFrom != UINT_PTR(kTrayList) || !(change->uNewState & LVIS_SELECTED)) return;
  // Only the user's selections change the tray; the dialog's own
  // reselection of a row is not one.
  if (s->reselecting) return;
  // A further state change of the selected row, such as gaining the focus, also carries
  // LVIS_SELECTED; it reloads the combos but needs no constraint check.
  if (change->iItem == s->current) {
    if (const PaperTypeInfo *slot = Slot(s, s->current)) SelectCombos(dialog, *slot);
    return;
  }
  const int previous = s->current;
  s->current = change->iItem;
  s->trayLock = false;
  UpdateTrayRow(dialog, s->current, true);
  // Row n is the n-th tray, whatever its name.
  const DevCapInTray *tray = PhysicalTray(Cap(), s->current);
  oem->nDefaultSource = static_cast<SHORT>(tray ? tray->h.nValue : 0);
  const unsigned answer = Constraints(dialog, kBasicsPaperSource);
  // Declined means going back: row, source and selection return to the previous tray. Refused
  // keeps the new tray but sets the lock.
  if (answer == kCstDeclined) {
    s->current = previous;
    const DevCapInTray *back = PhysicalTray(Cap(), previous);
    oem->nDefaultSource = static_cast<SHORT>(back ? back->h.nValue : 0);
    SelectRow(dialog, previous, true);
  } else if (answer == kCstRefused) {
    s->trayLock = true;
  }
  UpdateControlStates(dialog);
  SelectCombosFromRow(dialog);
}

void OnComboChanged(HWND dialog, int id) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(s);
  const int row = SelectedRow(dialog);
  PaperTypeInfo *slot = Slot(s, row);
  if (!oem || !slot) return;
  const LONG old = FieldOf(*slot, id);
  const SHORT oldMedia = oem->nMediaType;
  LONG value = 0;
  if (!ReadCombo(dialog, id, &value)) return;
  SetField(*slot, id, value);
  // A type choice is also mirrored into nMediaType, where the engine looks for it; the old values
  // of both are kept for undoing a refusal.
  if (id == kType) oem->nMediaType = static_cast<SHORT>(value);
  if (Refused(Constraints(dialog, id))) {
    SetField(*slot, id, old);
    oem->nMediaType = oldMedia;
    SelectCombo(dialog, id, *slot);
  }
  DispHintControl_Impl(dialog, s->page, kPaperSettingDialogId);
  UpdateTrayRow(dialog, row, true);
}

void CopyDeviceStatus(HWND dialog) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(s);
  const DevOption *options = s ? Sheet_GetDeviceOptions(s->page) : nullptr;
  const CmnDevCap *cap = Cap();
  if (!oem || !options || !cap) return;
  const bool type = MediaList_IsAttributeUsed("MediaTypeList_Type"),
             weight = MediaList_IsAttributeUsed("MediaTypeList_Weight"),
             color = MediaList_IsAttributeUsed("MediaTypeList_Color"),
             hole = MediaList_IsAttributeUsed("MediaTypeList_Hole");
  for (int row = 0;; ++row) {
    const DevCapInTray *tray = PhysicalTray(cap, row);
    if (!tray) break;
    for (const DevTrayMedia &record : options->TrayMedia) {
      if (!record.szKeyword[0]) break;
      if (strncasecmp(record.szKeyword, tray->h.szKeyword, sizeof record.szKeyword) != 0) continue;
      // The slot is found by key rather than by row, so the media lands with the right tray even
      // where device and slot orders differ.
      for (PaperTypeInfo &slot : oem->PTInfoEach) {
        if (!slot.szKey[0]) break;
        if (strncasecmp(slot.szKey, record.szKeyword, sizeof slot.szKey) != 0) continue;
        // The value -1, or 0xFF for the hole byte, marks something to skip, and the slot keeps
        // what it had: a record with type 3 and all else so marked changes the type alone.
        if (type && record.nMediaType != -1) slot.nPaperType2 = record.nMediaType;
        if (weight && record.nMediaWeight != -1) slot.nPaperWeight = record.nMediaWeight;
        if (color && record.nMediaColor != -1) slot.nPaperColor = record.nMediaColor;
        if (hole && record.byMediaHole != 0xFF) slot.nPaperPrePunched = record.byMediaHole;
        break;
      }
      UpdateTrayRow(dialog, row, true);
    }
  }
  SelectCombosFromRow(dialog);
  UpdateControlStates(dialog);
}

void OnCancel(HWND dialog) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(s);
  const OEMDEV *backup = s ? Sheet_GetPrivateDevModeCopy(s->page) : nullptr;
  if (oem && backup && oem != backup) std::memcpy(oem, backup, sizeof *oem);
  if (s) s->trayLock = false;
  EndDialog(dialog, 2);
}

void OnDestroy(HWND dialog) {
  State *s = StateOf(dialog);
  UnsubclassList(GetDlgItem(dialog, kTrayList));
  UnsubclassList(GetDlgItem(dialog, kInfoList));
  MediaList_ReleaseImages(dialog, kInfoList);
  ModelContext *ctx = Ctx_Current();
  if (ctx) ctx->mediaDialogState = 0;
  // Runs after OK and Cancel alike: the job's source and type return, while edits in PTInfoEach
  // stay after OK. It needs State, so it must come before the delete.
  if (OEMDEV *oem = Settings(s); oem && ctx) {
    oem->nMediaType = ctx->paperSettingJobMedia;
    oem->nDefaultSource = ctx->paperSettingJobSource;
  }
  // Setting a null image list hands back the old one for destruction, and the child windows still
  // exist at the parent's WM_DESTROY. Detaching first keeps the list view from freeing it a second
  // time.
  if (HIMAGELIST images = reinterpret_cast<HIMAGELIST>(
          SendDlgItemMessageW(dialog, kTrayList, LVM_SETIMAGELIST, LVSIL_SMALL, 0)))
    ImageList_Destroy(images);
  RemovePropW(dialog, kStateProp);
  delete s;
}

void DrawTrayRow(const DRAWITEMSTRUCT *item) {
  HDC dc = item->hDC;
  if (static_cast<int>(item->itemID) == -1) {
    DrawFocusRect(dc, &item->rcItem);
    return;
  }
  HWND list = item->hwndItem;
  const int saved = SaveDC(dc);
  COLORREF back, fore;
  MediaList_RowColors(list, item->itemState, &back, &fore);
  RECT bounds{};
  HBRUSH brush = MediaList_FillRowBounds(list, item, back, &bounds);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fore);
  const int row = int(item->itemID);
  const DevCapInTray *tray = PhysicalTray(Cap(), row);
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  // A nonzero dwReserved is what InitialRow treats as disabled. The 16-pixel sign is centred: in a
  // row 20 high it starts 2 below the top.
  if (images && tray && tray->h.dwReserved)
    ImageList_Draw(images, 0, dc, item->rcItem.left + 3, item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - 16) / 2,
                   ILD_TRANSPARENT);
  int left = item->rcItem.left;
  int columns = 0;
  LVCOLUMNW probe{};
  probe.mask = LVCF_WIDTH;
  while (SendMessageW(list, LVM_GETCOLUMNW, columns, reinterpret_cast<LPARAM>(&probe))) ++columns;
  for (int column = 0; column < std::max(columns, 1); ++column) {
    const int width = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    RECT cell{left, item->rcItem.top, left + width, item->rcItem.bottom};
    left += width;
    WCHAR text[260] = {};
    LVITEMW get{};
    get.iSubItem = column;
    get.pszText = text;
    get.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&get));
    // The sign covers pixels 3 to 18, while the first cell's text area starts at 16; filling that
    // cell would wipe the sign's right edge, so only the later cells are filled again.
    if (column == 0) cell.left += 16;
    else FillRect(dc, &cell, brush);
    ExtTextOutW(dc, cell.left + (column == 0 ? 4 : 3), cell.top + 1, ETO_CLIPPED, &cell, text, lstrlenW(text), nullptr);
  }
  if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &bounds);
  DeleteObject(brush);
  RestoreDC(dc, saved);
}

BOOL OnDrawItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  State *s = StateOf(dialog);
  if (!item || !s) return FALSE;
  if (item->CtlID == UINT(kTrayList)) {
    DrawTrayRow(item);
    return TRUE;
  }
  return DrawMediaItem(dialog, item, s->columns);
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    switch (id) {
      case IDOK:
        if (State *s = StateOf(dialog)) s->trayLock = false;
        EndDialog(dialog, 1);
        return FALSE;
      case IDCANCEL: OnCancel(dialog); return TRUE;
      case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
      case kCopyStatus: CopyDeviceStatus(dialog); return TRUE;
      default: break;
    }
  }
  if (code == CBN_SELENDOK && IsMediaCombo(id)) {
    OnComboChanged(dialog, id);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK PaperSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (quality::OfferToDeviceHook(kPaperSettingDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_NOTIFY: {
      const auto *header = reinterpret_cast<const NMHDR *>(lParam);
      // The cast to NMLISTVIEW holds because NMHDR is its first member and this code carries that
      // structure; other notifications may carry different ones.
      if (header && header->code == LVN_ITEMCHANGED) OnTrayChanged(dialog, reinterpret_cast<const NMLISTVIEW *>(lParam));
      return FALSE;
    }
    case WM_DRAWITEM: return OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    // Windows sends this while the controls are being created, before WM_INITDIALOG, so it must
    // not depend on State.
    case WM_MEASUREITEM: return MediaCombo_MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    case WM_HELP:
    case WM_CONTEXTMENU: HelpMessage(dialog, message, wParam, lParam, kHelpTable); return TRUE;
    case WM_DESTROY: OnDestroy(dialog); return FALSE;
    default: return FALSE;
  }
}

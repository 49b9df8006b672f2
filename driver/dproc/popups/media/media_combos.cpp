// The four media combos of the paper setting dialogs and what both share.
#include "media/media_combos.h"

#include <cstring>

#include <commctrl.h>

#include "context/model_context.h"
#include "constraint/run/cst_run.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"
#include "help_files/help_files.h"
#include "media_list/media_list.h"
#include "media_list/tray_walk.h"
#include "page_framework/page_framework.h"
#include "records/devoption.h"

namespace media {

// Ties the four media combos to the model's option lists and to the fields of a paper type record.
// FillCombos stores a pointer to each option entry as item data. SelectCombo, ReadCombo and
// EntryText get the entries back through EntryAt and compare or return their nValue, so the combos
// must be filled first. The control id picks the record field, in FieldOf for reading and SetField
// for writing. The rest serves the dialogs around the combos: texts, help, owner drawing, and a
// list view subclass that is put on and taken off in pairs.
const MediaCombo kMediaCombos[4] = {{kTypeLabel, kType, "MediaTypeList_Type"},
                                    {kWeightLabel, kWeight, "MediaTypeList_Weight"},
                                    {kColorLabel, kColor, "MediaTypeList_Color"},
                                    {kHoleLabel, kHole, "MediaTypeList_Hole"}};

namespace {

const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The item data is the entry's own address, not a copy, so the model's lists must stay in memory
// as long as the combo holds items. `position` counts only when `atEnd` is false. The data goes to
// the index the combo returns, because CB_ADDSTRING puts the string elsewhere than at the end in a
// sorted combo.
void Add(HWND combo, const DevCapHeader *entry, bool atEnd, int position) {
  const LRESULT at = atEnd ? SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayOf(entry)))
                           : SendMessageW(combo, CB_INSERTSTRING, position, reinterpret_cast<LPARAM>(DisplayOf(entry)));
  // A negative index is CB_ERR or CB_ERRSPACE: no item was added, so there is none to attach the
  // entry to.
  if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(entry));
}

void FillFrom(HWND dialog, int id, const void *list) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  int position = 0;
  ForEachEntry(list, [&](const DevCapHeader *h) {
    Add(combo, h, false, position++);
    return true;
  });
}

// Whether a custom media entry may be listed: its slot holds a media whose
// base media type the model lists with a base keyword.  Slots beyond the
// device record's twenty are never listed.
bool CustomListed(const CmnDevCap *cap, const DevOption *options, LONG value) {
  // Value 1021 is slot 0 and 1040 is slot 19; a value below 1021 gives a negative slot and is
  // refused.
  const LONG slot = value - 1021;
  if (!options || slot < 0 || slot >= kCustomMediaSlots) return false;
  const LONG base = options->CustomMedia[slot].wMediaValue;
  bool listed = false, seen = false;
  ForEachEntry(cap->pMediaType2, [&](const DevCapHeader *h) {
    // The first entry with the base value decides; later ones with the same value are not looked
    // at.
    if (h->nValue != base) return true;
    seen = true;
    listed = reinterpret_cast<const DevCapMediaType *>(h)->szMediaName[0] != 0;
    return false;
  });
  return seen && listed;
}

const DevCapHeader *EntryAt(HWND combo, LRESULT index) {
  // CB_GETCURSEL gives CB_ERR (-1) without a selection, so callers can pass its result straight in
  // and get null.
  if (index < 0) return nullptr;
  const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, index, 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const DevCapHeader *>(data);
}

}  // namespace

void FillCombos(HWND dialog, const PageContext *page) {
  const CmnDevCap *cap = Cap();
  if (!cap) return;
  HWND type = GetDlgItem(dialog, kType);
  SendMessageW(type, CB_RESETCONTENT, 0, 0);
  const DevOption *options = Sheet_GetDeviceOptions(page);
  ForEachEntry(cap->pMediaType2, [&](const DevCapHeader *h) {
    // The slot check applies only when the model supports custom media and the value is above
    // 1020. Then 1020 is listed at once, while 1021 must pass CustomListed, which also refuses it
    // when there are no device options. Without that support every entry is listed, whatever its
    // value.
    if (!cap->bCapCustomMediaType || h->nValue <= 1020 || CustomListed(cap, options, h->nValue)) Add(type, h, true, 0);
    return true;
  });
  FillFrom(dialog, kWeight, cap->pMediaWeight);
  FillFrom(dialog, kColor, cap->pMediaColor);
  FillFrom(dialog, kHole, cap->pMediaPrePunched);
}

// `combo` is the control id, not an index into kMediaCombos. Any id other than the first three
// reads the pre-punched field, so pass only the four combo ids.
LONG FieldOf(const PaperTypeInfo &r, int combo) {
  switch (combo) {
    case kType: return r.nPaperType2;
    case kWeight: return r.nPaperWeight;
    case kColor: return r.nPaperColor;
    default: return r.nPaperPrePunched;
  }
}

// The casts narrow the value: three fields take a SHORT, the pre-punched one a BYTE. A pre-punched
// value must therefore stay within 0 to 255, or SelectCombo will not find its entry again.
void SetField(PaperTypeInfo &r, int combo, LONG value) {
  switch (combo) {
    case kType: r.nPaperType2 = static_cast<SHORT>(value); break;
    case kWeight: r.nPaperWeight = static_cast<SHORT>(value); break;
    case kColor: r.nPaperColor = static_cast<SHORT>(value); break;
    default: r.nPaperPrePunched = static_cast<BYTE>(value); break;
  }
}

void SelectCombo(HWND dialog, int id, const PaperTypeInfo &record) {
  HWND combo = GetDlgItem(dialog, id);
  const LONG want = FieldOf(record, id);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  // The first entry with the value wins. CB_SETCURSEL sends no CBN_SELCHANGE, so selecting from
  // code does not run the dialog's change handling.
  for (LRESULT i = 0; i < count; ++i)
    if (const DevCapHeader *h = EntryAt(combo, i); h && h->nValue == want) {
      SendMessageW(combo, CB_SETCURSEL, i, 0);
      return;
    }
  // Index -1 clears the selection, after which ReadCombo returns false instead of an older choice.
  SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);
}

void SelectCombos(HWND dialog, const PaperTypeInfo &record) {
  for (const MediaCombo &c : kMediaCombos) SelectCombo(dialog, c.combo, record);
}

bool ReadCombo(HWND dialog, int id, LONG *value) {
  HWND combo = GetDlgItem(dialog, id);
  const DevCapHeader *h = EntryAt(combo, SendMessageW(combo, CB_GETCURSEL, 0, 0));
  // `*value` is left untouched here, so the caller must test the result before using it.
  if (!h) return false;
  *value = h->nValue;
  return true;
}

// Searches by the record's value, not by the selection, so it also works while the combo shows
// something else.
const WCHAR *EntryText(HWND dialog, int id, const PaperTypeInfo &record) {
  HWND combo = GetDlgItem(dialog, id);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (const DevCapHeader *h = EntryAt(combo, i); h && h->nValue == FieldOf(record, id)) return DisplayOf(h);
  return nullptr;
}

void ShowCombos(HWND dialog, bool locked) {
  for (const MediaCombo &c : kMediaCombos) {
    const bool shown = MediaList_ColumnIndex(c.column) != 0;
    for (int id : {c.label, c.combo}) {
      HWND w = GetDlgItem(dialog, id);
      ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
      // A hidden control is disabled too, whatever `locked` says.
      EnableWindow(w, shown && !locked);
    }
  }
}

bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }

void SetDialogTexts(HWND dialog, const PageContext *page, int dialogId, ControlTextTable table, int popupKind) {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return;
  // The shared texts go in first and the dialog's own after them. Either record may be missing;
  // the popup kind is still set below.
  if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0))
    Dlg_SetControlTextsForPage(dialog, shared, dialogId, page);
  if (ControlTextRecord *own = Ctx_ControlTexts(ctx, table)) {
    Dlg_SetControlTexts(dialog, own);
    Dlg_SetDialogTexts(dialog, own);
  }
  ctx->mediaDialogState = popupKind;
}

bool IsMediaCombo(int id) { return id == kType || id == kWeight || id == kColor || id == kHole; }

BOOL DrawMediaItem(HWND dialog, const DRAWITEMSTRUCT *item, int columns) {
  if (!item) return FALSE;
  if (item->CtlID == UINT(kInfoList)) {
    MediaList_DrawItem(dialog, item, columns, kInfoList, FALSE, TRUE);
    return TRUE;
  }
  // FALSE tells the caller that the item belongs to some other control and is still undrawn.
  if (!IsMediaCombo(int(item->CtlID))) return FALSE;
  MediaCombo_DrawItem(dialog, item, TRUE);
  return TRUE;
}

// Any message but WM_HELP is taken as WM_CONTEXTMENU, whose wParam is the clicked window; pass
// only these two.
void HelpMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table) {
  if (message == WM_HELP) {
    if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
      Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(table));
  } else {
    Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table));
  }
}

namespace {
// Window property that holds the list's former procedure; its presence also marks the list as
// subclassed.
const WCHAR kOldProc[] = u"VxMediaListProc";

LRESULT CALLBACK ListPaintProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(list, kOldProc));
  if (message == WM_PAINT) {
    // Rows are drawn across the whole client width: widen what is repainted.
    PAINTSTRUCT ps;
    // BeginPaint empties the update region, so the widened area must be invalidated again
    // afterwards or the former procedure would find nothing to paint. With a client width of 300,
    // a dirty strip from 40 to 60 becomes 0 to 300; top and bottom stay.
    BeginPaint(list, &ps);
    RECT area = ps.rcPaint, client{};
    GetClientRect(list, &client);
    area.left = client.left;
    area.right = client.right;
    EndPaint(list, &ps);
    InvalidateRect(list, &area, FALSE);
  }
  return old ? CallWindowProcW(old, list, message, wParam, lParam) : DefWindowProcW(list, message, wParam, lParam);
}
}  // namespace

void SubclassList(HWND list) {
  // A second call must do nothing: it would store ListPaintProc as its own predecessor, and each
  // message would then recurse without end.
  if (!list || GetPropW(list, kOldProc)) return;
  SetPropW(list, kOldProc, reinterpret_cast<HANDLE>(SetWindowLongPtrW(list, GWLP_WNDPROC,
                                                                      reinterpret_cast<LONG_PTR>(ListPaintProc))));
}

void UnsubclassList(HWND list) {
  if (!list) return;
  // Removing the property yields the former procedure and makes a repeated call harmless. Call
  // this before the window is destroyed, since window properties have to be removed by whoever set
  // them.
  if (HANDLE old = RemovePropW(list, kOldProc)) SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
}

void CopyTraySettings(const PageContext *page) {
  const DeviceTrayRecord *area = Sheet_GetTraySettingsArea(page);
  DevOption *options = Sheet_GetDeviceOptions(page);
  // The size is that of the destination array, so `area->trays` must have the same layout and be
  // at least as large. An unanswered area leaves the options as they are.
  if (area && options && area->bAnswered) std::memcpy(options->TrayMedia, area->trays, sizeof options->TrayMedia);
}

}  // namespace media

void MediaCombo_DrawItem(HWND dialog, const DRAWITEMSTRUCT *item, BOOL showDisabledIcon) {
  if (!item) return;
  RECT r = item->rcItem;
  // Item -1 means the combo is empty or has no selection: there is no entry to read, only the
  // focus to show.
  if (static_cast<int>(item->itemID) == -1) {
    DrawFocusRect(item->hDC, &r);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    // The marker is passed on only for an entry with dwReserved set and with the icon asked for,
    // otherwise 0. An item without an entry keeps its bare background.
    if (const auto *entry = reinterpret_cast<const DevCapHeader *>(item->itemData))
      Cmn_DrawIconText(item, showDisabledIcon && entry->dwReserved ? int(entry->dwMarker) : 0, media::DisplayOf(entry));
  }
  // DrawFocusRect works by XOR, so drawing it again on a focus change removes it. After a full
  // redraw it has to be put back if the combo still has the focus.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
    DrawFocusRect(item->hDC, &r);
  (void)dialog;
}

int MediaCombo_MeasureItem(MEASUREITEMSTRUCT *item) {
  if (!item || item->CtlType != ODT_COMBOBOX) return 0;
  if (!media::IsMediaCombo(int(item->CtlID))) return 0;
  // Heights up to 20 become 16; a larger one, such as 24, is kept, and 1 is returned in both
  // cases.
  if (item->itemHeight <= 20) item->itemHeight = 16;
  return 1;
}

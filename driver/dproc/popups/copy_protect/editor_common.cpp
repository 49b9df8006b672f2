/*
 * Gives the copy-protect and copy-security editors their common handling of one settings block,
 * read and written through Field descriptors. The check and combo handlers read the old value,
 * store the new one, run the constraints through Refused and write the old value back on a
 * refusal, so this order matters. The owner-drawn painters share the DrawItem template, which
 * paints background, content and focus rectangle and leaves the content to a callback. Texts and
 * capabilities come from the current model context, and a missing context counts as having none.
 * No state is kept here between calls.
 */
#include "copy_protect/editor_common.h"

#include <cstring>
#include <iterator>

#include <commctrl.h>

#include "builtin_tables/builtin_tables.h"
#include "context/model_context.h"
#include "copy_protect/copy_protect_popups.h"
#include "devcap/devcap.h"
#include "machine_types/machine_types.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/option_painters.h"
#include "dialog_helpers/owner_draw.h"
#include "features/option_records.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "stamp/stamp_common.h"
#include "stamp/stamp_popups.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace cpe {

// Bytes are copied out because a packed field may sit at an unaligned address. The sign matters
// for narrow fields: a stored byte 0xFF reads as -1 when signed and as 255 otherwise. The pointer
// is not tested, so callers must do that first.
int32_t Get(const OEMDEV *oem, Field f) {
  const auto *at = reinterpret_cast<const BYTE *>(oem) + f.offset;
  switch (f.size) {
    case 1: {
      uint8_t v;
      std::memcpy(&v, at, 1);
      return f.isSigned ? int8_t(v) : v;
    }
    case 2: {
      uint16_t v;
      std::memcpy(&v, at, 2);
      return f.isSigned ? int16_t(v) : v;
    }
    // Every size other than 1 and 2 is taken as four bytes. An unsigned value above 0x7FFFFFFF
    // comes back negative here, but Set writes the same bits again.
    default: {
      int32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
  }
}

// The value is cut to the field's width without a range check: 0x1FF put into a one-byte field
// leaves 0xFF.
void Set(OEMDEV *oem, Field f, int32_t value) {
  auto *at = reinterpret_cast<BYTE *>(oem) + f.offset;
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t b1 = uint8_t(v);
  const uint16_t b2 = uint16_t(v);
  if (f.size == 1) std::memcpy(at, &b1, 1);
  else if (f.size == 2) std::memcpy(at, &b2, 2);
  else std::memcpy(at, &v, 4);
}

// Reading and writing through the same descriptor keeps the bits unchanged whatever the sign. If
// either block is null the destination stays as it was.
void CopyDefault(OEMDEV *oem, const OEMDEV *from, Field f) {
  if (oem && from) Set(oem, f, Get(from, f));
}

bool ResetToDefaults(HWND dialog, const PageContext *page, std::initializer_list<Field> fields) {
  // The focus moves before the blocks are tested, so it also moves when the answer is false.
  // Controls are not refreshed here; after true the caller has to show the new values.
  Dlg_FocusItem(dialog, 1032);
  OEMDEV *oem = Sheet_GetPrivateDevMode(page);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(page);
  if (!oem || !def) return false;
  for (const Field &f : fields) CopyDefault(oem, def, f);
  return true;
}

HWND TabPageAt(HWND frame, int tabId, int index) {
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  if (index < 0 || !SendDlgItemMessageW(frame, tabId, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item)))
    return nullptr;
  // The tab's lParam is taken as the page's window handle; IsWindow drops one that no longer names
  // a window.
  HWND w = reinterpret_cast<HWND>(item.lParam);
  return w && IsWindow(w) ? w : nullptr;
}

bool PageLets(HWND page, UINT message) {
  if (!page || !IsWindow(page)) return true;
  // Cleared first, because a page that ignores the message would leave an earlier result in place
  // and that would be read as a refusal.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  SendMessageW(page, message, 0, 0);
  return GetWindowLongPtrW(page, DWLP_MSGRESULT) == 0;
}

bool Refused(HWND dialog, int control, HWND tip) { return stamp::Refused(dialog, control, tip); }

int OnCheck(HWND dialog, OEMDEV *oem, const CheckItem &item, HWND tip) {
  if (!oem) return 0;
  const int32_t old = Get(oem, item.field);
  Set(oem, item.field, Dlg_GetCheck(dialog, item.id) == BST_CHECKED ? 1 : 0);
  if (Refused(dialog, item.id, tip)) {
    // The old value goes back as it was, not reduced to 1 or 0: a field that held 2 holds 2 again,
    // and the box is ticked because it is not zero.
    Set(oem, item.field, old);
    Dlg_SetCheck(dialog, item.id, old ? BST_CHECKED : BST_UNCHECKED);
  }
  return Get(oem, item.field);
}

void OnCombo(HWND dialog, OEMDEV *oem, int id, Field field, HWND tip) {
  int32_t value = 0;
  if (!oem || !Dlg_GetComboSelValue(dialog, id, &value)) return;
  const int32_t old = Get(oem, field);
  Set(oem, field, value);
  if (Refused(dialog, id, tip)) {
    Set(oem, field, old);
    // If the restored value has no entry in the list, the selection is cleared, so the refused
    // item does not stay on show.
    if (Dlg_SelectComboByValue(dialog, id, old) < 0) Dlg_SetComboCurSel(dialog, id, -1);
  }
}

void FillCombo(HWND dialog, int id, BuiltinList list, int32_t value, int height) {
  stamp::FillCombo(dialog, id, list, value);
  // A stored value missing from the list shows as an empty selection; the field itself is not
  // changed.
  if (Dlg_SelectComboByValue(dialog, id, value) < 0) Dlg_SetComboCurSel(dialog, id, -1);
  if (!height) return;
  const LRESULT count = Dlg_GetComboCount(dialog, id);
  // Indexes from 0 up address the list items. The selection field is index -1 for this message and
  // keeps its height.
  for (LRESULT i = 0; i < count; ++i) SendDlgItemMessageW(dialog, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(i), height);
}

bool AnyItem(const OEMDEV *oem, const CheckItem *items, size_t count) {
  for (size_t i = 0; oem && i < count; ++i)
    if (Get(oem, items[i].field)) return true;
  return false;
}

// The boxes decide here, while AnyItem looks at the fields. One ticked box is enough, and with no
// settings or no items there is nothing to enforce, so the page may be left.
bool CanLeave(HWND dialog, OEMDEV *oem, const CheckItem *items, size_t count, int lastUnchecked) {
  for (size_t i = 0; i < count; ++i)
    if (Dlg_GetCheck(dialog, items[i].id) == BST_CHECKED) return true;
  if (!oem || !count) return true;
  // Without the model's words for the refusal the page may be left.
  if (!Ctx_ShowMessage(dialog, kTextBlockEntryUnits * 7, kTextBlockEntryUnits * 260, MB_OK | MB_ICONEXCLAMATION))
    return true;
  // With boxes 10, 11 and 12, a `lastUnchecked` of 11 picks the second; -1 matches none and leaves
  // the first.
  const CheckItem *again = &items[0];
  for (size_t i = 0; i < count; ++i)
    if (items[i].id == lastUnchecked) again = &items[i];
  Dlg_SetFocusItem(dialog, again->id);
  // Stored directly and not through OnCheck, so no constraint run follows and the tick cannot be
  // refused.
  Set(oem, again->field, 1);
  Dlg_SetCheck(dialog, again->id, BST_CHECKED);
  return false;
}

void ShowDateTime(HWND dialog, int id, const OEMDEV *oem) {
  if (!oem) return;
  const OemDateTimeFormat f = oem->CP_DateTime;
  const WCHAR *date = stamp::ListText(BL_DateFormatList, f.wDateFormat);
  const WCHAR *time = stamp::ListText(BL_TimeFormatList, f.wTimeFormat);
  if (!date || !time) return;
  WCHAR text[64] = {};
  DateTimeDlg_FormatPreview(date, time, f.bTimeFormat != 0, text, std::size(text));
  SetDlgItemTextW(dialog, id, text);
}

void ShowStartNumber(HWND dialog, int id, const OEMDEV *oem) {
  if (!oem) return;
  WCHAR text[32] = {};
  // The same formatter serves the distribution number dialog's preview, so both show one form: 42
  // is "00000042" while `bDigit` is 0 and "42" otherwise.
  ShareNumber_Format(oem->bDigit != 0, text, std::size(text), oem->dwStartNumber);
  SetDlgItemTextW(dialog, id, text);
}

namespace {
// Null for the item -1, for empty item data and for CB_ERR, which a combo answers when it has no
// data. Only other values are cast to an entry.
const OptionEntryHead *EntryOf(const DRAWITEMSTRUCT *item) {
  if (!item || item->itemID == static_cast<UINT>(-1) || !item->itemData ||
      item->itemData == static_cast<ULONG_PTR>(CB_ERR))
    return nullptr;
  return reinterpret_cast<const OptionEntryHead *>(item->itemData);
}
// ODA_FOCUS arrives both when the focus comes and when it goes, so it counts in either case. For
// other actions the item needs the focus state and its control must really hold the focus.
bool Focused(const DRAWITEMSTRUCT *item) {
  return item->itemAction == ODA_FOCUS || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem);
}
// The focus rectangle comes last so that the background does not cover it. A pure focus change
// skips the repaint, and `draw` runs only when the item has an entry.
template <typename Draw>
void DrawItem(const DRAWITEMSTRUCT *item, Draw draw) {
  if (!item) return;
  if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    Dlg_FillItemBackground(item, 0);
    if (const OptionEntryHead *e = EntryOf(item)) {
      // One character longer than `szDisplay` and zeroed, so the text is terminated even when the
      // entry fills its whole array.
      WCHAR text[sizeof(e->szDisplay) / sizeof(WCHAR) + 1] = {};
      std::memcpy(text, e->szDisplay, sizeof e->szDisplay);
      draw(*e, text);
    }
  }
  if (Focused(item)) Dlg_DrawFocusRect(item, 0);
}
}  // namespace

void DrawPictureItem(const DRAWITEMSTRUCT *item, int strip, int mask, int (*cell)(int32_t)) {
  DrawItem(item, [&](const OptionEntryHead &e, const WCHAR *text) {
    Cmn_DrawBitmapItem(item, strip, mask, cell(e.nValue), text);
  });
}

void DrawTextItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  DrawItem(item, [&](const OptionEntryHead &e, const WCHAR *) {
    WCHAR text[64] = {};
    // The length is asked first because CB_GETLBTEXT takes no buffer size. Up to 63 characters fit
    // with the terminator; a longer text is drawn as empty.
    const LRESULT n = SendDlgItemMessageW(dialog, static_cast<int>(item->CtlID), CB_GETLBTEXTLEN, item->itemID, 0);
    if (n > 0 && n < LRESULT(std::size(text)))
      SendDlgItemMessageW(dialog, static_cast<int>(item->CtlID), CB_GETLBTEXT, item->itemID,
                          reinterpret_cast<LPARAM>(text));
    Cmn_DrawIconText(item, e.dwMark ? static_cast<int>(LOWORD(e.dwIcon)) : 0, text);
  });
}

int ColourPicture(int32_t value) {
  switch (value) {
    case 1: return 1068;
    case 6: return 1071;
    case 7: return 1069;
    default: return 0;
  }
}

bool MarkOf(const DRAWITEMSTRUCT *item) {
  const OptionEntryHead *e = EntryOf(item);
  return e && e->dwMark != 0;
}

void DrawColourItem(const DRAWITEMSTRUCT *item, bool iconSpace, bool markShown) {
  DrawItem(item, [&](const OptionEntryHead &e, const WCHAR *text) {
    const int icon = markShown ? static_cast<int>(LOWORD(e.dwIcon)) : 0;
    // A shown mark without reserved space takes the place of the colour picture: only icon and
    // text are drawn. In the other cases the picture is drawn, with icon 0 when space is kept but
    // no mark is shown.
    if (!iconSpace && markShown) {
      Cmn_DrawIconText(item, icon, text);
      return;
    }
    Cmn_DrawIconBitmapItem(item, iconSpace ? icon : 0xFFFF, ColourPicture(e.nValue), kSwatchMaskBitmap, 0, text, 16,
                           16);
  });
}

void TableText(int table, const char *key, WCHAR *out, size_t capacity) {
  if (!out || !capacity) return;
  // Emptied before the lookup, so a missing context, table or record leaves an empty string.
  out[0] = 0;
  ModelContext *ctx = Ctx_Current();
  ControlTextRecord *t = ctx ? Ctx_ControlTexts(ctx, static_cast<ControlTextTable>(table)) : nullptr;
  if (const ControlTextRecord *r = t ? CtlText_ReadByKey(t, key) : nullptr)
    lstrcpynW(out, r->text, static_cast<int>(capacity < std::size(r->text) ? capacity : std::size(r->text)));
}

// Unlike TableText, this leaves `out` untouched when no record is found, so the caller must test
// the answer before using the text.
bool TableTextOf(int table, int id, WCHAR *out, size_t capacity) {
  if (!out || !capacity) return false;
  ModelContext *ctx = Ctx_Current();
  const ControlTextRecord *r = CtlText_ReadById(ctx ? Ctx_ControlTexts(ctx, static_cast<ControlTextTable>(table)) : nullptr, id);
  if (!r) return false;
  lstrcpynW(out, r->text, static_cast<int>(capacity < std::size(r->text) ? capacity : std::size(r->text)));
  return true;
}

void HideReflectWithoutDevice(HWND dialog, const PageContext *page, int id) {
  ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  const auto *table = ctx ? static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable) : nullptr;
  const DevOption *device = Sheet_GetDeviceOptions(page);
  // Missing capabilities or device options count like version 0.0. The control is only ever hidden
  // here, not shown again.
  if (!cap || !device || DevCom_GetRelvaneVersion(cap, device, table) == 0.0) Dlg_ShowItem(dialog, id, 0);
}

}  // namespace cpe

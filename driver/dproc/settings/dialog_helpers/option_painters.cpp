/*
 * Draws the items of owner-drawn option combos from the entry that each item's data points to. The
 * public painters hand a small content function to one shared frame, which decides from the item's
 * action and state whether to paint the background, the content and the focus rectangle. The
 * content functions copy the display text, pick an icon, swatch or position picture from the
 * entry's fields, and leave the drawing to the common item routines. The entries are read in place
 * and never changed.
 */
#include "dialog_helpers/option_painters.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"

namespace {

// The entry's display text, ended inside its field.
struct Display {
  WCHAR text[48];
  // The last character is overwritten with zero, so a text that fills the field unended is cut to
  // 47 characters.
  explicit Display(const OptionEntryHead *entry) {
    for (int i = 0; i < 48; ++i) text[i] = entry->szDisplay[i];
    text[47] = 0;
  }
};

// The frame the three painters share: background and content for a whole
// or selection redraw, then the focus rectangle when the item has the
// focus or the action is a focus change.
template <typename Content>
void PaintItem(const DRAWITEMSTRUCT *item, Content content) {
  if (!item) return;
  if (item->itemID == static_cast<UINT>(-1)) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    const auto *entry = reinterpret_cast<const OptionEntryHead *>(item->itemData);
    // An item without data, or whose data is the combo's error value, keeps its bare background;
    // neither may be read as an entry.
    if (entry && item->itemData != static_cast<ULONG_PTR>(CB_ERR)) content(entry);
  }
  // Filling the background wiped the old rectangle, so a focused control needs it again after a
  // redraw. Both cases share one call because DrawFocusRect is an XOR: drawing twice would remove
  // it.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && item->hwndItem && item->hwndItem == GetFocus()))
    Dlg_DrawFocusRect(item, 0);
}

void IconAndText(const DRAWITEMSTRUCT *item, const OptionEntryHead *entry) {
  Display d(entry);
  Cmn_DrawIconText(item, entry->dwMark ? LOWORD(entry->dwIcon) : 0, d.text);
}

}  // namespace

int Stamp_SwatchBitmapOf(LONG value) {
  static const int kSwatches[8] = {1068, 1068, 1072, 1070, 1067, 1073, 1071, 1069};
  // Slot 0 only pads the table so that values index it directly: 3 gives 1070, while 0 and 9 both
  // give 1068.
  return value >= 1 && value <= 7 ? kSwatches[value] : 1068;
}

// Uses only the even cells: value 1 gives 0, 5 gives 8, 9 gives 16.
int Stamp_PositionCellOf(LONG value) { return value >= 1 && value <= 9 ? 2 * static_cast<int>(value) - 2 : -1; }

void Stamp_DrawOwnerItem(HWND, const DRAWITEMSTRUCT *item) {
  PaintItem(item, [&](const OptionEntryHead *entry) { IconAndText(item, entry); });
}

void Stamp_DrawDeviceSettingItem(HWND, const DRAWITEMSTRUCT *item) {
  PaintItem(item, [&](const OptionEntryHead *entry) {
    int16_t mark = 0;
    // The mark is an optional 16-bit field behind the 144-byte head, so the entry must be at least
    // 146 bytes long. A shorter one counts as unmarked instead of being read past its end.
    if (entry->dwSize >= sizeof(OptionEntryHead) + sizeof mark)
      std::memcpy(&mark, reinterpret_cast<const BYTE *>(entry) + sizeof(OptionEntryHead), sizeof mark);
    if (mark != 1) return IconAndText(item, entry);
    Display d(entry);
    // One character longer than the display text, for the "*". The initialiser zeroes the rest, so
    // the copied text is already ended.
    WCHAR text[std::extent_v<decltype(Display::text)> + 1] = {u'*'};
    for (size_t i = 0; i < std::extent_v<decltype(Display::text)> && d.text[i]; ++i) text[i + 1] = d.text[i];
    Cmn_DrawIconText(item, entry->dwMark ? LOWORD(entry->dwIcon) : 0, text);
  });
}

void Stamp_DrawColorItem(HWND, const DRAWITEMSTRUCT *item) {
  PaintItem(item, [&](const OptionEntryHead *entry) {
    // The mark icon takes the swatch's place.
    if (entry->dwMark) return IconAndText(item, entry);
    Display d(entry);
    Cmn_DrawIconBitmapItem(item, 0xFFFF, Stamp_SwatchBitmapOf(entry->nValue), kSwatchMaskBitmap, 0, d.text, 16, 16);
  });
}

int Caption_SwatchBitmapOf(LONG colour) {
  struct Swatch {
    COLORREF colour;
    int bitmap;
  };
  // A COLORREF holds red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue. Only exact
  // colours match: 0x0000FE has no swatch.
  static const Swatch kSwatches[] = {
      {0x000000, 1124}, {0xC0C0C0, 1136}, {0x808080, 1127}, {0x000080, 1131}, {0x0000FF, 1135},
      {0x800080, 1134}, {0xFF00FF, 1130}, {0x008000, 1128}, {0x00FF00, 1129}, {0x008080, 1133},
      {0x00FFFF, 1138}, {0x800000, 1132}, {0xFF0000, 1125}, {0x808000, 1137}, {0xFFFF00, 1126},
  };
  for (const Swatch &s : kSwatches)
    if (s.colour == static_cast<COLORREF>(colour)) return s.bitmap;
  return 0;
}

void Caption_DrawColorItem(HWND, const DRAWITEMSTRUCT *item) {
  PaintItem(item, [&](const OptionEntryHead *entry) {
    Display d(entry);
    const int swatch = Caption_SwatchBitmapOf(entry->nValue);
    // Without a swatch the mask is dropped too, so it is not passed without its picture.
    Cmn_DrawIconBitmapItem(item, 0xFFFF, swatch, swatch ? kSwatchMaskBitmap : 0, 0, d.text, 16, 16);
  });
}

void Stamp_DrawPositionItem(HWND, const DRAWITEMSTRUCT *item) {
  PaintItem(item, [&](const OptionEntryHead *entry) {
    Display d(entry);
    const int cell = Stamp_PositionCellOf(entry->nValue);
    // A value outside the strip's cells gets its text alone, in its place.
    if (cell < 0) return Cmn_DrawBitmapItem(item, 0, 0, 0, d.text);
    Cmn_DrawBitmapItem(item, kPositionStripBitmap, kPositionMaskBitmap, cell, d.text);
  });
}

// What the copy-protect and copy-security editors share: the fields their
// controls edit (reached by offset, as the private section is packed), the
// check and combo handlers that undo a change the constraints refuse, the
// rule that at least one print item is chosen, the date/time and start
// number texts, and the owner-drawn picture and colour items.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "features/builtin_list_ids.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"

namespace cpe {

// A field of the private section: its offset and size (1, 2 or 4 bytes,
// signed when `isSigned`).
struct Field {
  size_t offset;
  int size;
  bool isSigned;
};
#define CPE_FIELD(name)                                                        \
  ::cpe::Field {                                                               \
    offsetof(OEMDEV, name), static_cast<int>(sizeof(std::declval<OEMDEV &>().name)), \
        std::is_signed_v<std::remove_reference_t<decltype(std::declval<OEMDEV &>().name)>> \
  }
int32_t Get(const OEMDEV *oem, Field f);
void Set(OEMDEV *oem, Field f, int32_t value);
// Copies the field from the default settings.
void CopyDefault(OEMDEV *oem, const OEMDEV *from, Field f);
// Default: the focus to the Default button, then `fields` copied from the
// sheet's default settings; false when either settings block is missing.
bool ResetToDefaults(HWND dialog, const PageContext *page, std::initializer_list<Field> fields);

// A frame's tab pages: the page window of tab `index` (null when the tab
// has none), and whether a page lets itself be left when asked with
// `message` (message result 0; a missing page lets).
HWND TabPageAt(HWND frame, int tabId, int index);
bool PageLets(HWND page, UINT message);

// A print-item check box and the field it sets.
struct CheckItem {
  int id;
  Field field;
};

// The constraint run for `control` (0: the whole dialog) with `tip`; true
// when the change was refused.
bool Refused(HWND dialog, int control, HWND tip);

// A check box was clicked: stores 1 or 0, runs the constraints and undoes a
// refused change in the field and the box.  Answers the field's value after.
int OnCheck(HWND dialog, OEMDEV *oem, const CheckItem &item, HWND tip);

// A combo of option entries chose an item: stores its value, runs the
// constraints and on a refusal restores the field and reselects it.
void OnCombo(HWND dialog, OEMDEV *oem, int id, Field field, HWND tip);

// Fills combo `id` with every entry of `list` (item data = the entry, each
// item `height` pixels high when not 0) and selects the field's value.
void FillCombo(HWND dialog, int id, BuiltinList list, int32_t value, int height = 0);

// At least one print item must stay chosen.  With none ticked among
// `items`: the warning (the model's texts 7 and 260, a built-in text when
// the model has none), the box cleared last (`lastUnchecked`, the first
// box when -1) ticked again with its field set, and false.
bool CanLeave(HWND dialog, OEMDEV *oem, const CheckItem *items, size_t count, int lastUnchecked);
// Whether any of the items' fields is set.
bool AnyItem(const OEMDEV *oem, const CheckItem *items, size_t count);

// The date and time format as the editors show it; the edit keeps its text
// when the date or time format list lacks the stored value.
void ShowDateTime(HWND dialog, int id, const OEMDEV *oem);
// The first distribution number: "%08d", or "%d" when `bDigit` is set.
void ShowStartNumber(HWND dialog, int id, const OEMDEV *oem);

// Owner-drawn items in the usual pattern (item -1: focus rectangle only; the
// background by state; the focus rectangle when focused).
// A 32 x 32 cell of a picture strip and the entry's text; the cell by value.
void DrawPictureItem(const DRAWITEMSTRUCT *item, int strip, int mask, int (*cell)(int32_t value));
// A colour entry: the mark icon when `markShown` (its space kept when
// `iconSpace`), the 16 x 16 colour picture and the text.
void DrawColourItem(const DRAWITEMSTRUCT *item, bool iconSpace, bool markShown);
// The combo's own item text (a registered pattern shows "*name"), after the
// entry's mark icon when the engine marked it.
void DrawTextItem(HWND dialog, const DRAWITEMSTRUCT *item);
// The mark icon as the constraint engine set it.
bool MarkOf(const DRAWITEMSTRUCT *item);
// The colour picture of a colour value (0 when it has none).
int ColourPicture(int32_t value);

// Texts of the record `key` of the control-text table (empty when none).
void TableText(int table, const char *key, WCHAR *out, size_t capacity);
// Texts of the first record of the table naming control `id`.
bool TableTextOf(int table, int id, WCHAR *out, size_t capacity);

// Hides "Reflect" when the device has no interface to ask.
void HideReflectWithoutDevice(HWND dialog, const PageContext *page, int id);

}  // namespace cpe

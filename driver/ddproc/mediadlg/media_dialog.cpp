// The Media Type Setting dialogs: the launcher, the three layouts' tables and
// procedures, and the routines they share (combo fill, show and store, tray
// backup, custom media names, the media-type filter and the list's repaint).
#include <array>
#include <cstring>
#include <vector>

#include "../dd_internal.h"
#include "dialog_helpers/dialog_helpers.h"
#include "records/ui_exports.h"
#include "help_files/help_files.h"
#include "media_dialog.h"
#include "media_list/media_list.h"
#include "text_blocks/text_block.h"
#include "records/devoption.h"
#include "winuser.h"
#include "file_damage/file_damage.h"

namespace {

// OnChange treats these two answers of DoConstraints alike and undoes the edit. With other answers
// the new value stands, including the 0 that CheckConstraints gives when the entry point is
// absent.
constexpr int kResultDeclined = 100;
constexpr int kResultRefused = 101;
constexpr UINT kTrayList = 1844;
constexpr DWORD kHelpButtonContext = 7300;
// Passed to DispHintControl: 155 when the dialog opens or is activated, 156 after a combo change.
// These are not template ids, although 155 is also the id of one layout's template.
constexpr WORD kHintOpen = 155;
constexpr WORD kHintChange = 156;
constexpr UINT kPageChanged = WM_USER + 104;
// Custom slot k has two media values, 1001 + k for the first side and 1021 + k for the second.
// Slot 3, for example, is 1004 and 1024. The side-2 range 1021..1040 therefore covers slots 0..19.
constexpr int kCustomFirst = 1001;
constexpr int kCustomSide2First = 1021;
constexpr int kCustomSide2Last = 1040;
constexpr size_t kNameField = 48;  // characters of a list entry's display name, terminator included

using DoConstraintsFn = decltype(&DoConstraints);
using DispHintControlFn = decltype(&DispHintControl);
using CreateToolWnd2Fn = decltype(&CreateToolWnd2);
using StoreStopIconRectExpFn = decltype(&StoreStopIconRectExp);
using MyDialogBoxFn = decltype(&MyDialogBox);

// ---- The layouts.

enum class Field : uint8_t { Size, Orient, Type, Weight, Color, Hole };
// Names the capability flag that Shown tests before a combo is left visible; Always needs no flag.
enum class Switch : uint8_t { Always, Weight, Color, Hole };

// One editable tray field: its combo, the label hidden together with it, and the DevTrayMedia
// member it reads and writes. The tables of these drive filling, showing, storing, undoing and
// hiding, so adding a field to a layout means adding a row here and its id to the disable list.
struct ComboSpec {
  uint16_t combo;
  uint16_t label;
  Field field;
  Switch shownWhen;
};

// Everything in which the three dialogs differ. The shared routines walk these arrays without a
// length, so each array must keep its terminating entry.
struct Layout {
  int templateId;
  const ComboSpec* combos;   // ends at combo 0
  const uint16_t* disable;   // greyed when the sheet forbids changes; ends at 0
  const uint16_t* alwaysHidden;
  const DWORD* help;         // control/help id pairs; ends at {0, 0}
  bool extendedUi;           // combos get the extended keyboard interface
  bool customMedia;          // custom media names and the side-2 fallback
};

const ComboSpec kCombos155[] = {{1860, 1859, Field::Size, Switch::Always},   {1862, 1861, Field::Orient, Switch::Always},
                                {1003, 1005, Field::Type, Switch::Always},   {1086, 1084, Field::Weight, Switch::Weight},
                                {1091, 1089, Field::Color, Switch::Color},   {1094, 1097, Field::Hole, Switch::Hole},
                                {0, 0, Field::Size, Switch::Always}};
const ComboSpec kCombos165[] = {{1860, 1859, Field::Size, Switch::Always}, {1862, 1861, Field::Orient, Switch::Always},
                                {1003, 1005, Field::Type, Switch::Always}, {1091, 1089, Field::Color, Switch::Color},
                                {1094, 1097, Field::Hole, Switch::Hole},   {0, 0, Field::Size, Switch::Always}};
const ComboSpec kCombos166[] = {{1860, 1859, Field::Size, Switch::Always},
                                {1862, 1861, Field::Orient, Switch::Always},
                                {1003, 1005, Field::Type, Switch::Always},
                                {0, 0, Field::Size, Switch::Always}};
const uint16_t kDisable155[] = {1844, 1860, 1862, 1003, 1086, 1091, 1094, 3257, 0};
const uint16_t kDisable165[] = {1844, 1860, 1862, 1003, 1091, 1094, 0};
const uint16_t kDisable166[] = {1844, 1860, 1862, 1003, 0};
// These controls are hidden whenever the 155 layout opens, whatever the model's capabilities are.
const uint16_t kUnits155[] = {3255, 3256, 3257, 3258, 0};
const uint16_t kNone[] = {0};
// A label and its combo carry the same help id, so asking for help on either opens the same topic.
const DWORD kHelp155[] = {1845, 7310, 1844, 7320, 1859, 7330, 1860, 7330, 1861, 7340, 1862, 7340, 1005, 7350,
                          1003, 7350, 1084, 7360, 1086, 7360, 1089, 7370, 1091, 7370, 1097, 7380, 1094, 7380,
                          3256, 7390, 3257, 7390, 3258, 7390, 0,    0};
const DWORD kHelp165[] = {1845, 7310, 1844, 7320, 1859, 7330, 1860, 7330, 1861, 7340, 1862, 7340,
                          1005, 7350, 1003, 7350, 1089, 7370, 1091, 7370, 1097, 7380, 1094, 7380, 0, 0};
const DWORD kHelp166[] = {1845, 7310, 1844, 7320, 1859, 7330, 1860, 7330, 1861, 7340,
                          1862, 7340, 1005, 7350, 1003, 7350, 0,    0};

const Layout kLayout155 = {155, kCombos155, kDisable155, kUnits155, kHelp155, true, true};
const Layout kLayout165 = {165, kCombos165, kDisable165, kNone, kHelp165, false, false};
const Layout kLayout166 = {166, kCombos166, kDisable166, kNone, kHelp166, false, false};

// ---- The open dialog's state: the dialogs are modal, one is open at a time.

struct OpenDialog {
  // Must stay loaded while doConstraints and dispHint are set, because both point into this
  // module.
  HMODULE ui = nullptr;
  DoConstraintsFn doConstraints = nullptr;
  DispHintControlFn dispHint = nullptr;
  HWND tooltip = nullptr;
  // The list's procedure from before the subclassing. ListRepaintProc forwards to it and
  // WM_DESTROY puts it back.
  WNDPROC listProc = nullptr;
  HMODULE images = nullptr;   // the resource module of the list's icons
  bool ownImages = false;     // this dialog made it the module's icon source
  int columns = 0;            // of the tray list's rows
  // The trays as they were when the dialog opened. Edits go straight into the live options, so
  // Cancel depends on this copy.
  std::array<DevTrayMedia, kDevTrayMediaSlots> backup{};
  // The dialog's own copy of the model's media-type list: custom media names
  // are written here, never into the list other printers of the model share.
  std::vector<MediaTypeListItem> types;
};
OpenDialog g_open;

// Null until OnInit stores the page in DWLP_USER. Windows can send messages such as WM_MEASUREITEM
// before WM_INITDIALOG, so handlers reached that early must cope with null.
const PageContext* PageOf(HWND dialog) {
  return reinterpret_cast<const PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
DevOption* OptionsOf(HWND dialog) {
  const PageContext* page = PageOf(dialog);
  return page ? Sheet_GetDeviceOptions(page) : nullptr;
}
const CmnDevCap* Cap() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
const MediaTypeLists* Lists() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<const MediaTypeLists*>(ctx->mediaWork) : nullptr;
}

// Gives null both for a missing module and for a missing export, so callers test the result before
// calling it.
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// With no model context the capability is unknown, and the conditional combos count as not shown.
bool Shown(const ComboSpec& c) {
  const CmnDevCap* cap = Cap();
  switch (c.shownWhen) {
    case Switch::Always: return true;
    case Switch::Weight: return cap && cap->bCapMediaWeight;
    case Switch::Color: return cap && cap->bCapMediaColor;
    case Switch::Hole: return cap && cap->bCapMediaPrePunched;
  }
  return false;
}

// Widens each member to 32 bits for comparison with list values. The SHORT members keep their
// sign, while the hole member is a BYTE and always reads as 0..255.
int32_t ReadField(const DevTrayMedia& t, Field f) {
  switch (f) {
    case Field::Size: return t.nMediaSize;
    case Field::Orient: return t.nMediaOrient;
    case Field::Type: return t.nMediaType;
    case Field::Weight: return t.nMediaWeight;
    case Field::Color: return t.nMediaColor;
    case Field::Hole: return t.byMediaHole;
  }
  return 0;
}
// Narrows to the member's width. Values outside SHORT, or outside BYTE for the hole, lose their
// upper bits here.
void WriteField(DevTrayMedia& t, Field f, int32_t v) {
  switch (f) {
    case Field::Size: t.nMediaSize = static_cast<SHORT>(v); return;
    case Field::Orient: t.nMediaOrient = static_cast<SHORT>(v); return;
    case Field::Type: t.nMediaType = static_cast<SHORT>(v); return;
    case Field::Weight: t.nMediaWeight = static_cast<SHORT>(v); return;
    case Field::Color: t.nMediaColor = static_cast<SHORT>(v); return;
    case Field::Hole: t.byMediaHole = static_cast<BYTE>(v); return;
  }
}

// The list a field's combo offers; null when the model has none.
const MediaTypeListItem* ListOf(Field f) {
  // Types come from the dialog's own copy, so the combos show custom names. The other fields point
  // directly into the model's shared lists, which must not be written through.
  if (f == Field::Type) return g_open.types.empty() ? nullptr : g_open.types.data();
  const MediaTypeLists* lists = Lists();
  if (!lists) return nullptr;
  switch (f) {
    case Field::Size: return lists->sizes;
    case Field::Orient: return lists->orientations;
    case Field::Weight: return lists->weights;
    case Field::Color: return lists->colors;
    case Field::Hole: return lists->prePunched;
    case Field::Type: break;
  }
  return nullptr;
}

// Skips the entry with the empty keyword, so the list's terminator cannot match by its value. The
// first of several entries with equal values wins.
const MediaTypeListItem* FindType(int32_t value) {
  for (const MediaTypeListItem& e : g_open.types)
    if (e.keyword[0] && e.value == value) return &e;
  return nullptr;
}
// Casting const away is valid because the entries belong to g_open.types, a vector of non-const
// items.
MediaTypeListItem* FindTypeMutable(int32_t value) { return const_cast<MediaTypeListItem*>(FindType(value)); }

// The base media type of the custom slot a side-2 value names, or null when
// the value names no slot (slots 0..19 only).
const CustomMediaSlot* SlotOfSide2(const DevOption& options, int32_t value) {
  if (value < kCustomSide2First || value > kCustomSide2Last) return nullptr;
  return &options.CustomMedia[value - kCustomSide2First];
}

// A side-2 custom media is offered only when its base media type has a
// second-side text.
bool Side2Usable(const DevOption& options, int32_t value) {
  // For value 1025 this takes slot 4, looks up the type named by that slot's wMediaValue and
  // requires its mediaName to be non-empty. An unknown base type counts as not usable.
  const CustomMediaSlot* slot = SlotOfSide2(options, value);
  if (!slot) return false;
  const MediaTypeListItem* base = FindType(slot->wMediaValue);
  return base && base->mediaName[0];
}

// Writes at most 47 characters and a terminator; the suffix gets whatever room the name leaves. A
// 45-character name followed by "(Side2)" ends in "(S". Name and suffix are cut silently.
void CopyName(WCHAR* field, const WCHAR* name, const WCHAR* suffix) {
  size_t n = 0;
  for (size_t i = 0; i < 128 && name[i] && n + 1 < kNameField; ++i) field[n++] = name[i];
  for (size_t i = 0; suffix && suffix[i] && n + 1 < kNameField; ++i) field[n++] = suffix[i];
  field[n] = 0;
}

// The dialog's copy of the media types with the custom media names, and the
// trays whose side-2 custom media cannot be printed moved to the model's
// default media type.
void TakeMediaTypes(const Layout& layout, DevOption* options) {
  // Rebuilding the vector invalidates entry pointers, and the combos keep such pointers as item
  // data. This therefore has to run before FillCombos.
  g_open.types.clear();
  const MediaTypeLists* lists = Lists();
  if (lists && lists->types)
    for (const MediaTypeListItem* e = lists->types;; ++e) {
      // The terminator is copied too, before the loop ends, because FillCombos finds the end of
      // the list by its empty keyword.
      g_open.types.push_back(*e);
      if (!e->keyword[0]) break;
    }
  const CmnDevCap* cap = Cap();
  if (!layout.customMedia || !cap || !cap->bCapCustomMediaType || !options) return;
  const ModelContext* ctx = Ctx_Current();
  const WCHAR* suffix = ctx && ctx->secondNameSuffix[0] ? ctx->secondNameSuffix : u"(Side2)";
  for (int k = 0; k < kCustomMediaSlots; ++k) {
    const CustomMediaSlot& slot = options->CustomMedia[k];
    // A slot without a name keeps the text the model's list already gives its entries.
    if (!slot.szName[0]) continue;
    if (MediaTypeListItem* e = FindTypeMutable(kCustomFirst + k)) CopyName(e->text, slot.szName, nullptr);
    if (MediaTypeListItem* e = FindTypeMutable(kCustomSide2First + k)) CopyName(e->text, slot.szName, suffix);
  }
  const SHORT fallback = ctx ? ctx->defaultOEMDEV.nMediaType : 0;
  for (DevTrayMedia& tray : options->TrayMedia) {
    // Only side-2 values can need the fallback. Values above 1040 pass this test but name no slot,
    // so they stay unchanged below.
    if (tray.nMediaType < kCustomSide2First) continue;
    const CustomMediaSlot* slot = SlotOfSide2(*options, tray.nMediaType);
    const MediaTypeListItem* base = slot ? FindType(slot->wMediaValue) : nullptr;
    // The tray is changed only when the base type is known and lacks a second-side text; an
    // unknown base leaves the value alone. OnInit has already taken the backup, so Cancel brings
    // the former type back.
    if (base && !base->mediaName[0]) tray.nMediaType = fallback;
  }
}

// The path of `file` in the folder of the UI module's `path`; false when it
// does not fit.
bool SiblingPath(const WCHAR* path, const WCHAR* file, size_t fileLength, WCHAR* out) {
  size_t folder = 0;
  for (size_t i = 0; i < MAX_PATH && path[i]; ++i)
    if (path[i] == u'\\') folder = i + 1;
  if (!folder || folder + fileLength + 1 > MAX_PATH) return false;
  std::memcpy(out, path, folder * sizeof(WCHAR));
  std::memcpy(out + folder, file, (fileLength + 1) * sizeof(WCHAR));
  return true;
}

// ---- Combos and the list.

int SelectedRow(HWND dialog) {
  // Searching from -1 starts before the first row, and the result is -1 when no row is selected.
  return static_cast<int>(SendDlgItemMessageW(dialog, kTrayList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                              MAKELPARAM(LVNI_SELECTED, 0)));
}

// The tray index is taken from the row's item parameter and range-checked, not assumed to equal
// the row number. The returned pointer leads into the live options, so a write through it takes
// effect at once.
DevTrayMedia* SelectedTray(HWND dialog) {
  DevOption* options = OptionsOf(dialog);
  const int row = SelectedRow(dialog);
  if (!options || row < 0) return nullptr;
  const LPARAM tray = MediaList_GetItemParam(dialog, row, 0, kTrayList);
  if (tray < 0 || tray >= kDevTrayMediaSlots) return nullptr;
  return &options->TrayMedia[tray];
}

void FillCombos(const Layout& layout, HWND dialog) {
  const DevOption* options = OptionsOf(dialog);
  const CmnDevCap* cap = Cap();
  // Side-2 entries are held back only on models with custom media, in the layout that supports it,
  // and when the options are available to look up the slots.
  const bool filter = layout.customMedia && cap && cap->bCapCustomMediaType && options;
  for (const ComboSpec* c = layout.combos; c->combo; ++c) {
    HWND combo = GetDlgItem(dialog, c->combo);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const MediaTypeListItem* list = ListOf(c->field);
    for (size_t i = 0; list && list[i].keyword[0]; ++i) {
      const MediaTypeListItem& e = list[i];
      // One place longer than the name field and zeroed, so a text that fills the whole field is
      // still terminated.
      WCHAR text[kNameField + 1] = {};
      std::memcpy(text, e.text, sizeof e.text);
      LRESULT at;
      if (c->field == Field::Type) {
        // Values above 1020 are the side-2 media. Anything beyond 1040 is dropped here too, since
        // Side2Usable finds no slot for it.
        if (filter && e.value > 1020 && !Side2Usable(*options, e.value)) continue;
        // Skipped entries would make the list index run ahead of the combo's item count, and
        // inserting at such an index fails. The combo therefore chooses the position and returns
        // it for the item data below.
        at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      } else {
        at = SendMessageW(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text));
      }
      // The item data ties a combo item to its list entry, so showing, storing and drawing do not
      // depend on item order. A negative position means the string was not added.
      if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&e));
    }
  }
}

// Selects the item whose value the selected tray holds. With no tray selected the combo is left as
// it is. CB_SETCURSEL sends the dialog no selection notification, so showing a value does not
// start OnChange.
void ShowCombo(HWND dialog, const ComboSpec& c) {
  const DevTrayMedia* tray = SelectedTray(dialog);
  if (!tray) return;
  HWND combo = GetDlgItem(dialog, c.combo);
  const int32_t value = ReadField(*tray, c.field);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const MediaTypeListItem*>(SendMessageW(combo, CB_GETITEMDATA, i, 0));
    if (e == reinterpret_cast<const MediaTypeListItem*>(CB_ERR) || !e) continue;
    // The tray holds the hole value in one byte, so the entry is reduced the same way first. An
    // entry of 257 is stored as 1 and must be found again by 1.
    const int32_t entry = c.field == Field::Hole ? static_cast<uint8_t>(e->value) : e->value;
    if (entry == value) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  // A value the list does not offer selects no item.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void ShowAll(const Layout& layout, HWND dialog) {
  for (const ComboSpec* c = layout.combos; c->combo; ++c) ShowCombo(dialog, *c);
}

// Writes to the tray only when a tray and a valid combo entry are both selected; otherwise the old
// value remains.
void StoreCombo(HWND dialog, const ComboSpec& c) {
  DevTrayMedia* tray = SelectedTray(dialog);
  HWND combo = GetDlgItem(dialog, c.combo);
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (!tray || at < 0) return;
  const auto* e = reinterpret_cast<const MediaTypeListItem*>(SendMessageW(combo, CB_GETITEMDATA, at, 0));
  if (!e || e == reinterpret_cast<const MediaTypeListItem*>(CB_ERR)) return;
  // Keeps the low byte for the hole and the low 16 bits, read as signed, for the rest. An entry
  // value of 65535 thus becomes -1, just as the SHORT member reads back.
  WriteField(*tray, c.field, c.field == Field::Hole ? (e->value & 0xff) : static_cast<int16_t>(e->value & 0xffff));
}

// Only disables and never enables again. It is repeated after the constraint and hint calls on
// opening, change and activation, so the locked state is applied last to these controls.
void DisableIfLocked(const Layout& layout, HWND dialog) {
  const PageContext* page = PageOf(dialog);
  if (!page || Sheet_CanChange(page)) return;
  for (const uint16_t* id = layout.disable; *id; ++id)
    if (HWND item = GetDlgItem(dialog, *id)) EnableWindow(item, FALSE);
}

// A hidden control that is still enabled can keep reacting to its keyboard mnemonic, so it is
// disabled as well.
void HideControl(HWND dialog, UINT id) {
  if (HWND item = GetDlgItem(dialog, id)) {
    ShowWindow(item, SW_HIDE);
    EnableWindow(item, FALSE);
  }
}

// Control 0 is passed when no particular combo caused the check. Without the entry point the
// answer is 0, which OnChange takes as acceptance.
int CheckConstraints(HWND dialog, UINT control) {
  return g_open.doConstraints ? g_open.doConstraints(0, dialog, g_open.tooltip, static_cast<WORD>(control), -1, nullptr)
                              : 0;
}
void RefreshHints(HWND dialog, WORD id) {
  if (g_open.dispHint) g_open.dispHint(dialog, const_cast<PageContext*>(PageOf(dialog)), id);
}

// The rows name the media types as the combo does: from the dialog's copy
// with the custom media names.
void FillRows(HWND dialog) {
  const MediaTypeListItem* types = g_open.types.empty() ? nullptr : g_open.types.data();
  // The column count is kept for DrawTrayRow, which needs it whenever a row is painted later.
  g_open.columns = MediaList_FillRowsWithTypes(dialog, PageOf(dialog), kTrayList, types);
}

// A row of the tray list: the list's cells and icons on the colour of its
// state, so the tray being edited stands out.
void DrawTrayRow(HWND dialog, const DRAWITEMSTRUCT* item) {
  if (static_cast<int>(item->itemID) < 0) return;
  COLORREF back = 0, text = 0;
  MediaList_RowColors(GetDlgItem(dialog, kTrayList), item->itemState, &back, &text);
  HBRUSH brush = CreateSolidBrush(back);
  // A GDI object must not be deleted while it is selected into a device context. Restoring the
  // saved state before DeleteObject undoes any selection made while the row was drawn.
  const int saved = SaveDC(item->hDC);
  MediaList_DrawRow(dialog, item, g_open.columns, brush, TRUE, kTrayList);
  RestoreDC(item->hDC, saved);
  DeleteObject(brush);
}

// A null text still paints the background, which clears an item that has nothing to show.
void PaintText(const DRAWITEMSTRUCT* item, const WCHAR* text) {
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item->rcItem;
  r.left += 2;
  if (text) DrawTextW(item->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// An item of an owner-drawn combo: the entry's display name.
void DrawComboItem(const DRAWITEMSTRUCT* item) {
  // An item id of -1 means the combo has no item to draw, so itemData must not be read as an
  // entry.
  if (item->itemID == static_cast<UINT>(-1)) {
    PaintText(item, nullptr);
    return;
  }
  const auto* entry = reinterpret_cast<const MediaTypeListItem*>(item->itemData);
  WCHAR text[49] = {};
  if (entry) std::memcpy(text, entry->text, sizeof entry->text);
  PaintText(item, text);
}

// The state change makes the list send LVN_ITEMCHANGED, on which Run shows the selected tray's
// values in the combos.
void SelectRow(HWND dialog, int row) {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageW(dialog, kTrayList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  SendDlgItemMessageW(dialog, kTrayList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// The list repaints rows across the full client width.
LRESULT CALLBACK ListRepaintProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  // The update region is replaced before the paint message is passed on, so the list's own
  // procedure paints with the widened rectangle. ValidateRect drops the old region first, and
  // FALSE avoids an extra background erase.
  if (message == WM_PAINT) {
    RECT clip{}, client{};
    HDC dc = GetDC(list);
    GetClipBox(dc, &clip);
    ReleaseDC(list, dc);
    GetClientRect(list, &client);
    ValidateRect(list, nullptr);
    clip.left = client.left;
    clip.right = client.right;
    InvalidateRect(list, &clip, FALSE);
  }
  return g_open.listProc ? CallWindowProcW(g_open.listProc, list, message, wParam, lParam)
                         : DefWindowProcW(list, message, wParam, lParam);
}

// ---- Messages.

void BindUi(HWND dialog, const PageContext* page) {
  WCHAR path[MAX_PATH] = {};
  DD_GetUModulePath(path);
  // Releases a module still held from an earlier dialog before the reset below overwrites its
  // handle.
  if (g_open.ui) FreeLibrary(g_open.ui);
  g_open = OpenDialog{};
  g_open.ui = Damage_LoadModuleTelling(path, dialog);
  // Without the module the dialog still opens, but with no texts set here, no tooltip, no
  // constraint checks and no hints.
  if (!g_open.ui) return;
  ModelContext* ctx = Ctx_Current();
  const HANDLE printer = Sheet_GetPrinterHandle(page);
  if (ctx) {
    Dlg_SetControlTexts(dialog, Ctx_ControlTexts(ctx, CT_Property_0));
    Dlg_SetDialogTexts(dialog, Ctx_ControlTexts(ctx, CT_Dlg_PaperSourceTraySetting));
  }
  // The tooltip window must exist before CheckConstraints runs, because that call passes it on.
  if (auto create = Entry<CreateToolWnd2Fn>(g_open.ui, "CreateToolWnd2")) g_open.tooltip = create(dialog, printer);
  if (auto store = Entry<StoreStopIconRectExpFn>(g_open.ui, "StoreStopIconRectExp")) store(dialog, printer);
  g_open.doConstraints = Entry<DoConstraintsFn>(g_open.ui, "DoConstraints");
  g_open.dispHint = Entry<DispHintControlFn>(g_open.ui, "DispHintControl");
  CheckConstraints(dialog, 0);
  RefreshHints(dialog, kHintOpen);
  // The list's icons come from the resource module beside this one while
  // this module has none of its own.
  WCHAR resources[MAX_PATH] = {};
  // A source that is already installed is left alone. ownImages records that this dialog installed
  // one, so WM_DESTROY clears the setting only in that case.
  if (!Module_GetImageResModule() && SiblingPath(path, u"VORDEX_R.DLL", 12, resources))
    if ((g_open.images = Damage_LoadModuleTelling(resources, dialog))) {
      Module_SetImageResModule(g_open.images);
      g_open.ownImages = true;
    }
}

void BackUp(DevOption* options) {
  if (options) std::memcpy(g_open.backup.data(), options->TrayMedia, sizeof options->TrayMedia);
}

// Puts back the fields the layout edits, tray by tray.
void Restore(const Layout& layout, DevOption* options) {
  // Only fields in the layout's table are put back. Layout 165 has no weight row, so a weight
  // changed meanwhile stays. Combos hidden for lack of a capability are still in the table, and
  // their fields are restored too.
  if (!options) return;
  for (int t = 0; t < kDevTrayMediaSlots; ++t)
    for (const ComboSpec* c = layout.combos; c->combo; ++c)
      WriteField(options->TrayMedia[t], c->field, ReadField(g_open.backup[t], c->field));
}

INT_PTR OnInit(const Layout& layout, HWND dialog, LPARAM lParam) {
  if (layout.extendedUi)
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR cls[32] = {};
      GetClassNameW(child, cls, 32);
      // The low two style bits hold the combo kind: simple, drop-down or drop-down list. The
      // extended interface makes the down arrow open the list.
      if (std::u16string_view(cls) == u"ComboBox" && (GetWindowLongW(child, GWL_STYLE) & 3))
        SendMessageW(child, CB_SETEXTENDEDUI, 1, 0);
    }
  // Must come before PageOf and OptionsOf are used, since both read the page from here.
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  const PageContext* page = reinterpret_cast<const PageContext*>(lParam);
  // Resets g_open as a whole, so the saved list procedure, the backup and the media types have to
  // be set after it.
  BindUi(dialog, page);
  HWND list = GetDlgItem(dialog, kTrayList);
  g_open.listProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListRepaintProc)));
  DevOption* options = OptionsOf(dialog);
  // Taken before TakeMediaTypes, which may already move trays to the default type.
  BackUp(options);
  TakeMediaTypes(layout, options);
  MediaList_InitColumns(dialog, kTrayList, TRUE);
  FillRows(dialog);
  // The notification this causes finds the combos still empty. That is why ShowAll is called again
  // once they are filled.
  SelectRow(dialog, 0);
  FillCombos(layout, dialog);
  ShowAll(layout, dialog);
  for (const ComboSpec* c = layout.combos; c->combo; ++c)
    if (!Shown(*c)) {
      HideControl(dialog, c->combo);
      HideControl(dialog, c->label);
    }
  for (const uint16_t* id = layout.alwaysHidden; *id; ++id) HideControl(dialog, *id);
  DisableIfLocked(layout, dialog);
  return TRUE;
}

INT_PTR OnChange(const Layout& layout, HWND dialog, const ComboSpec& c) {
  // Remembered so that the same row can be selected again after FillRows.
  const int row = SelectedRow(dialog);
  DevTrayMedia* tray = SelectedTray(dialog);
  if (row < 0 || !tray) return TRUE;
  // The constraint pass may move other fields of the tray and other combos'
  // selections before it refuses: a refusal puts back every field the layout
  // edits and shows them all again.
  const DevTrayMedia before = *tray;
  StoreCombo(dialog, c);
  const int answer = CheckConstraints(dialog, c.combo);
  if (answer == kResultDeclined || answer == kResultRefused) {
    for (const ComboSpec* f = layout.combos; f->combo; ++f) WriteField(*tray, f->field, ReadField(before, f->field));
    ShowAll(layout, dialog);
  }
  RefreshHints(dialog, kHintChange);
  DisableIfLocked(layout, dialog);
  // Runs after a refusal as well as an accepted change, so the rows show whatever values the trays
  // ended up with.
  FillRows(dialog);
  SelectRow(dialog, row);
  return TRUE;
}

INT_PTR OnCommand(const Layout& layout, HWND dialog, WPARAM wParam) {
  const UINT id = LOWORD(wParam);
  switch (id) {
    // Nothing is copied on OK, because the edits are already in the live options.
    case IDOK: EndDialog(dialog, IDOK); return TRUE;
    case IDCANCEL:
      // The dialog manager turns the window's close button into IDCANCEL too, so closing that way
      // also undoes the edits.
      Restore(layout, OptionsOf(dialog));
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDHELP: Help_Show(dialog, HELP_CONTEXT, kHelpButtonContext); return TRUE;
    default: break;
  }
  // CBN_SELENDOK arrives when a choice is accepted, so entries merely passed over in an open list
  // do not run the constraints.
  if (HIWORD(wParam) != CBN_SELENDOK) return 0;
  for (const ComboSpec* c = layout.combos; c->combo; ++c)
    if (c->combo == id) return OnChange(layout, dialog, *c);
  return 0;
}

INT_PTR Run(const Layout& layout, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInit(layout, dialog, lParam);
    case WM_COMMAND: return OnCommand(layout, dialog, wParam);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Moving the selection notifies for the row losing it and the row gaining it. If no row is
      // selected in between, ShowCombo returns early and the combos keep their contents.
      if (header && header->code == static_cast<UINT>(LVN_ITEMCHANGED)) ShowAll(layout, dialog);
      return 0;
    }
    case WM_ACTIVATE:
      // Before WM_INITDIALOG there is no page to check against, so such an activation is passed
      // over.
      if (LOWORD(wParam) != WA_INACTIVE && PageOf(dialog)) {
        CheckConstraints(dialog, 0);
        RefreshHints(dialog, kHintOpen);
        ShowAll(layout, dialog);
        DisableIfLocked(layout, dialog);
      }
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (!item) return 0;
      // A combo height above 20 is kept, so 24 stays 24 while 20 becomes 16. Items of other
      // control types get 16 in any case.
      if (item->CtlType != ODT_COMBOBOX || item->itemHeight <= 20) item->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item) return 0;
      if (item->CtlType == ODT_LISTVIEW) DrawTrayRow(dialog, item);
      else DrawComboItem(item);
      return TRUE;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      Help_Show(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP,
                reinterpret_cast<ULONG_PTR>(layout.help));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(layout.help));
      return TRUE;
    case WM_DESTROY: {
      HWND list = GetDlgItem(dialog, kTrayList);
      // The child windows still exist at this point. The list gives up its images and the shared
      // image source is cleared before the icon module is freed, so neither is left referring to
      // an unloaded module.
      MediaList_ReleaseImages(dialog, kTrayList);
      if (g_open.ownImages) Module_SetImageResModule(nullptr);
      if (g_open.images) FreeLibrary(g_open.images);
      g_open.images = nullptr;
      g_open.ownImages = false;
      // Ends the subclassing while the saved procedure is still known; the list still has messages
      // of its own to handle as it is destroyed.
      if (g_open.listProc) SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_open.listProc));
      if (g_open.ui) FreeLibrary(g_open.ui);
      g_open.ui = nullptr;
      g_open.doConstraints = nullptr;
      g_open.dispHint = nullptr;
      g_open.types.clear();
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

// A dialog procedure receives no layout argument, so each template has its own entry point that
// binds one.
INT_PTR CALLBACK MediaTypeDlg155_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return Run(kLayout155, d, m, w, l); }
INT_PTR CALLBACK MediaTypeDlg165_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return Run(kLayout165, d, m, w, l); }
INT_PTR CALLBACK MediaTypeDlg166_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return Run(kLayout166, d, m, w, l); }

// Returns 0 in every case. The caller learns of an accepted dialog only through the message sent
// to the page's parent.
INT_PTR MediaTypeDlg_Launch(HWND page, LONG_PTR pageContext) {
  const CmnDevCap* cap = Cap();
  const int type = cap ? cap->nCapDlg_MediaType : 0;
  int templateId = 0;
  DLGPROC procedure = nullptr;
  switch (type) {
    case 1: templateId = 155, procedure = MediaTypeDlg155_Proc; break;
    case 2: templateId = 165, procedure = MediaTypeDlg165_Proc; break;
    case 3: templateId = 166, procedure = MediaTypeDlg166_Proc; break;
    // A missing capability record counts as type 0 and, like an unknown type, opens nothing.
    default: return 0;
  }
  WCHAR path[MAX_PATH] = {};
  DD_GetUModulePath(path);
  HMODULE ui = Damage_LoadModuleTelling(path, page);
  if (!ui) return 0;
  // This module reference is separate from the one BindUi takes for the open dialog. Each is
  // released by its own FreeLibrary.
  auto box = Entry<MyDialogBoxFn>(ui, "MyDialogBox");
  // The templates live in the dialog module beside this one.
  WCHAR templates[MAX_PATH] = {};
  HMODULE dialogs =
      SiblingPath(path, u"VORDEX_S.DLL", 12, templates) ? Damage_LoadModuleTelling(templates, page) : nullptr;
  if (box && dialogs &&
      box(dialogs, page, templateId, procedure, static_cast<LPARAM>(pageContext)) == IDOK)
    SendMessageW(GetParent(page), kPageChanged, reinterpret_cast<WPARAM>(page), 0);
  // The dialog box is modal and has ended by now, so its template module is no longer in use.
  if (dialogs) FreeLibrary(dialogs);
  FreeLibrary(ui);
  return 0;
}

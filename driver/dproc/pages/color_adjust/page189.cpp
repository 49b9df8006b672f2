// Page 189: the RGB source and destination profiles of the current object,
// the simulation profile, "Match paper color" and the simulation CMYK gray.
// The lists offer the model's profiles and then the user's own; a choice is
// stored as its index with a full copy of the profile's record.
#include <cstring>
#include <iterator>

#include "color_adjust/color_adjust_pages.h"
#include "color_adjust/page_common.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "locale_defaults/locale_defaults.h"
#include "popup_draw/popup_draw.h"
#include "profile_list/profile_list.h"

using namespace coladj;

namespace {

enum : int { kMatchPaper = 2274, kCmykGray = 2276, kDefault = 1032 };

// The three profile combos: the control, the user list it appends, the
// first item data of the user's records, and the built-in list.
struct ProfileCombo {
  int id;
  int kind;  // ProfileKind
  // RecordOf takes a value at or above this as user record value - base, so built-in values must
  // stay below it. With base 256, value 259 means user record 3.
  int base;
  BuiltinList list;
  // Must differ between the combos, or one fill would overwrite the count another combo relies on.
  int slot;  // index of its built-in count in the work area
};
const ProfileCombo kRgb{2268, kProfRgbSource, 256, BL_ColAdj_RGBProf, 0};
const ProfileCombo kDest{2270, kProfDestination, 128, BL_ColAdj_DestinationProf, 1};
const ProfileCombo kSim{2273, kProfSimulation, 128, BL_ColAdj_SimulationProf, 2};
const ProfileCombo *const kCombos[3] = {&kRgb, &kDest, &kSim};

// Null means the id is not a profile combo; the dialog procedure uses that as its test when
// sorting messages.
const ProfileCombo *ComboOf(int id) {
  for (const ProfileCombo *c : kCombos)
    if (c->id == id) return c;
  return nullptr;
}

const DWORD kHelp[] = {2267, 6330, 2268, 6330, 2269, 6331, 2270, 6331, 2272, 6332, 2273, 6332,
                       2274, 6333, 2275, 6334, 2276, 6334, 1032, 9510, 0,    0};
const int kLocked[] = {2267, 2268, 2269, 2270, 2272, 2273, 2274, 2275, 2276, 1032};
const int kHints[] = {2271, 2518, 2519, 2520, 2521};

// The index and record a combo edits for an object (nMatchType 1 photo, 2
// figure, any other value text).
struct Slot {
  SHORT *index;
  ColorProfileEntry *record;
};
// Needs a non-null `oem`. The simulation profile is held once for all objects, so `object` makes
// no difference to it.
Slot SlotOf(OEMDEV *oem, const ProfileCombo &c, int object) {
  if (c.kind == kProfSimulation) return {&oem->nSimProfileMode, &oem->SimProfile};
  const bool rgb = c.kind == kProfRgbSource;
  switch (object) {
    case 1: return rgb ? Slot{&oem->nImageRGBColor, &oem->ImageRGBSc} : Slot{&oem->nImageDestColor, &oem->ImageDestSc};
    case 2:
      return rgb ? Slot{&oem->nGraphicsRGBColor, &oem->GraphRGBSc} : Slot{&oem->nGraphDestColor, &oem->GraphDestSc};
    default: return rgb ? Slot{&oem->nCharRGBColor, &oem->CharRGBSc} : Slot{&oem->nCharDestColor, &oem->CharDestSc};
  }
}

const ProfileOptionRecord *Builtin(const ProfileCombo &c, LONG value) {
  // The size test also stops the walk at a record of size 0, which Next would otherwise return
  // again and again.
  for (const OptionRecord *r = List(c.list); r && r->keyword[0] && r->size >= sizeof(OptionRecord); r = Next(r))
    if (r->value == value) return reinterpret_cast<const ProfileOptionRecord *>(r);
  return nullptr;
}

// The record of a choice: a user profile copied whole, a built-in one by
// its display text only; an unknown index gives a zeroed record.
ColorProfileEntry RecordOf(const PageContext *context, const ProfileCombo &c, LONG value) {
  ColorProfileEntry e{};
  // An item value of -1, which ItemValue gives for missing data, falls to the built-in search and
  // yields the zeroed record if no entry has that value.
  if (value >= c.base) {
    const PageWorkArea *work = Work(context);
    const LONG i = value - c.base;
    // Both limits are needed: the sheet's own count and the 12 records that FillProfiles offers at
    // most. `i` cannot be negative here because value >= base.
    if (work && work->profileLists.pSheet[c.kind] && i < work->profileLists.nSheet[c.kind] && i < 12) {
      e = work->profileLists.pSheet[c.kind][i];
      // Ends both names in the copy, so a full-length name cannot run on; the sheet's own record
      // is not touched.
      e.szProfileName[40] = e.szDownloadName[40] = 0;
    }
  } else if (const ProfileOptionRecord *r = Builtin(c, value)) {
    // Copies at most 40 characters into a zeroed record, so index 40 still ends the name.
    for (int k = 0; k < 40 && r->text[k]; ++k) e.szProfileName[k] = r->text[k];
  }
  return e;
}

// Writes a choice for `object`; with type 3 a text-object choice goes to the
// photo and figure objects as well.
void StoreChoiceFor(const PageContext *context, OEMDEV *oem, const ProfileCombo &c, int object, LONG value) {
  const ColorProfileEntry record = RecordOf(context, c, value);
  const bool copies = c.kind != kProfSimulation && ModelKind().type3 && object != 1 && object != 2;
  // The value -1 marks an unused place. On a type 3 model a text choice (object 0) runs over 0, 1,
  // 2, while a photo choice (object 1) runs over 1, -1, -1 and writes the photo alone.
  for (int o : {object, copies ? 1 : -1, copies ? 2 : -1}) {
    if (o == -1) continue;
    const Slot s = SlotOf(oem, c, o);
    *s.index = static_cast<SHORT>(value);
    *s.record = record;
  }
}

void StoreChoice(const PageContext *context, OEMDEV *oem, const ProfileCombo &c, LONG value) {
  StoreChoiceFor(context, oem, c, oem->ColorAdjustMFP.nMatchType, value);
}

// Turns a combo position into the number the settings store. Items below the built-in count carry
// a record pointer as item data and the later ones carry the number itself, so the count
// FillProfiles saved must belong to the present contents.
LONG ItemValue(HWND page, const ProfileCombo &c, int item) {
  const PageWorkArea *work = Work(Context(page));
  const LONG builtin = work ? work->colorAdjust.nBuiltin189[c.slot] : 0;
  const LRESULT data = Dlg_GetComboItemData(page, c.id, item);
  if (item < builtin) return data && data != CB_ERR ? reinterpret_cast<const OptionRecord *>(data)->value : -1;
  return static_cast<LONG>(data);
}

// Lays the combo out in two runs, built-in profiles first and user profiles after them. ItemValue
// and DrawProfileItem depend on that order to tell pointers from numbers.
void FillProfiles(HWND page, const ProfileCombo &c) {
  PageContext *context = Context(page);
  PageWorkArea *work = Work(context);
  Dlg_ResetCombo(page, c.id);
  int n = 0;
  for (const OptionRecord *r = List(c.list); r && r->keyword[0] && r->size >= sizeof(OptionRecord); r = Next(r)) {
    const auto *p = reinterpret_cast<const ProfileOptionRecord *>(r);
    // Skipped without raising `n`, so the built-in items keep positions 0 to n - 1 with no gap.
    if (p->downloaded) continue;  // marks the user-list index ranges
    WCHAR text[48];
    for (int k = 0; k < 48; ++k) text[k] = p->text[k];
    text[47] = 0;
    Dlg_InsertComboString(page, c.id, n, text);
    Dlg_SetComboItemData(page, c.id, n, reinterpret_cast<LPARAM>(r));
    ++n;
  }
  if (!work) return;
  // Saved before the early return below, since a list without user profiles needs the split point
  // too. With 3 built-in items, item 2 holds a pointer and item 3 the first user number.
  work->colorAdjust.nBuiltin189[c.slot] = n;
  if (Sheet_IsUICoreSheet(context)) return;
  const ColorProfileEntry *records = work->profileLists.pSheet[c.kind];
  const LONG count = records ? work->profileLists.nSheet[c.kind] : 0;
  for (LONG i = 0; i < count && i < 12; ++i) {
    WCHAR text[264];
    // A record whose text cannot be made is left out; the following ones
    // keep their own item data.
    if (!ProfList_FormatItem(&records[i], text, std::size(text))) continue;
    const LRESULT at = Dlg_InsertComboString(page, c.id, -1, text);
    // The number comes from the record's index, not from the combo position. If record 1 of the
    // RGB list has no text, records 0 and 2 still get 256 and 258, and RecordOf finds the right
    // ones.
    if (at >= 0) Dlg_SetComboItemData(page, c.id, static_cast<int>(at), c.base + i);
  }
}

// Shows the stored profile of the current object. In mode 0 the first item is displayed and
// nothing is written; in a mode other than 0 and 1 the combo is left alone.
void SelectProfile(HWND page, const ProfileCombo &c) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  if (!oem) return;
  const int mode = oem->ColorAdjustMFP.nMatchSettings;
  if (mode == 0) {
    Dlg_SetComboCurSel(page, c.id, 0);
    return;
  }
  if (mode != 1) return;
  const SHORT stored = *SlotOf(oem, c, oem->ColorAdjustMFP.nMatchType).index;
  const int count = static_cast<int>(Dlg_GetComboCount(page, c.id));
  for (int i = 0; i < count; ++i)
    if (ItemValue(page, c, i) == stored) {
      Dlg_SetComboCurSel(page, c.id, i);
      return;
    }
  // A stale index (a removed profile, settings of another printer): the
  // first item, stored with its record.
  Dlg_SetComboCurSel(page, c.id, 0);
  // Showing the page can therefore change the settings, and through StoreChoice the photo and
  // figure copies on a type 3 model. An empty combo has no value to store, hence the count test.
  if (count > 0) StoreChoice(context, oem, c, ItemValue(page, c, 0));
}

void SelectCmykGray(HWND page) {
  OEMDEV *oem = Settings(Context(page));
  if (!oem) return;
  const int mode = oem->ColorAdjustMFP.nMatchSettings;
  if (mode == 0) {
    Dlg_SetComboCurSel(page, kCmykGray, 0);
  } else if (mode == 1) {
    SelectValue(page, kCmykGray, oem->nSimCMYKGray);
    LONG value = 0;
    // SelectValue clears the selection when no entry has the stored value. The first entry then
    // replaces it, both on screen and in the settings.
    if (Dlg_GetComboCurSel(page, kCmykGray) < 0) {
      Dlg_SetComboCurSel(page, kCmykGray, 0);
      if (SelectedValue(page, kCmykGray, &value)) oem->nSimCMYKGray = static_cast<SHORT>(value);
    }
  }
}

// Needs filled combos, because each selection is found by searching the items. The paper check box
// shows its stored value in every mode, unlike the combos.
void SelectAll(HWND page) {
  for (const ProfileCombo *c : kCombos) SelectProfile(page, *c);
  const OEMDEV *oem = Settings(Context(page));
  if (oem) Dlg_SetCheck(page, kMatchPaper, oem->bMatchPaperColor ? BST_CHECKED : BST_UNCHECKED);
  SelectCmykGray(page);
}

// All lists are refilled before SelectAll, which also depends on the built-in counts that
// FillProfiles saves.
void Refresh(HWND page) {
  PageContext *context = Context(page);
  SetTexts(page, context, 189, CT_Dlg_ColorAdjust_189);
  for (const ProfileCombo *c : kCombos) FillProfiles(page, *c);
  FillCombo(page, kCmykGray, List(BL_ColAdj_Simu_CMYKGray));
  SelectAll(page);
}

// Accepts null, so a true answer also tells the caller that `oem` may be dereferenced.
bool PerObject(const OEMDEV *oem) { return oem && oem->ColorAdjustMFP.nMatchSettings == 1; }

// Does by hand what ApplyChange does for one field, since a profile choice writes an index and a
// record for up to three objects.
void OnProfile(HWND page, const ProfileCombo &c) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  if (PerObject(oem)) {
    // Every field a choice may write (the type-3 copies too) goes back
    // after a refusal.
    const int object = oem->ColorAdjustMFP.nMatchType;
    // For the simulation profile all three slots are the same field. It is saved and put back
    // three times with the same content.
    Slot slots[3] = {SlotOf(oem, c, 0), SlotOf(oem, c, 1), SlotOf(oem, c, 2)};
    SHORT indexes[3];
    ColorProfileEntry records[3];
    for (int i = 0; i < 3; ++i) indexes[i] = *slots[i].index, records[i] = *slots[i].record;
    const SHORT before = *SlotOf(oem, c, object).index;
    const LRESULT sel = Dlg_GetComboCurSel(page, c.id);
    // Stored before the constraint run, so that the constraints judge the new choice. Without a
    // selection nothing is stored.
    if (sel >= 0) StoreChoice(context, oem, c, ItemValue(page, c, static_cast<int>(sel)));
    if (Refused(RunConstraints(page, static_cast<WORD>(c.id)))) {
      for (int i = 2; i >= 0; --i) *slots[i].index = indexes[i], *slots[i].record = records[i];
      // Reads the index again, so it must follow the restore.
      SelectProfile(page, c);
    }
    // Compared after a possible rollback, so a refused choice sends no notice.
    if (*SlotOf(oem, c, object).index != before) NotifyChanged(page, context);
  }
  ColorAdj_UpdateControls(GetParent(page), context);
}

// Outside per-object mode the choice is not stored; the frame's update still runs. Page id 0 makes
// ApplyChange skip the hints.
void OnCmykGray(HWND page) {
  PageContext *context = Context(page);
  if (OEMDEV *oem = Settings(context); PerObject(oem))
    ApplyChange(
        page, context, oem->nSimCMYKGray, kCmykGray, 0,
        [&] {
          LONG value = 0;
          if (SelectedValue(page, kCmykGray, &value)) oem->nSimCMYKGray = static_cast<SHORT>(value);
        },
        [&] { SelectValue(page, kCmykGray, oem->nSimCMYKGray); });
  ColorAdj_UpdateControls(GetParent(page), context);
}

// Stores exactly 1 or 0. After a refusal ApplyChange has already restored the field when the last
// lambda reads it to set the check box again.
void OnMatchPaper(HWND page) {
  PageContext *context = Context(page);
  if (OEMDEV *oem = Settings(context); PerObject(oem))
    ApplyChange(
        page, context, oem->bMatchPaperColor, kMatchPaper, 0,
        [&] { oem->bMatchPaperColor = Dlg_GetCheck(page, kMatchPaper) == BST_CHECKED ? 1 : 0; },
        [&] { Dlg_SetCheck(page, kMatchPaper, oem->bMatchPaperColor ? BST_CHECKED : BST_UNCHECKED); });
  ColorAdj_UpdateControls(GetParent(page), context);
}

void OnDefault(HWND page) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  FocusItem(page, kDefault);
  bool changed = false;
  // Takes the object from the frame's list. The -1 outside per-object mode, or without a
  // selection, keeps the defaults from being fetched and everything below from being written.
  const int object = PerObject(oem) ? FrameObject(page, context) : -1;
  const OEMDEV *d = object >= 0 ? Sheet_InitDefaultPrivateDevMode(context) : nullptr;
  if (d) {
    OEMDEV *defaults = const_cast<OEMDEV *>(d);
    for (const ProfileCombo *c : {&kRgb, &kDest, &kSim}) {
      const SHORT value = *SlotOf(defaults, *c, object).index;
      if (*SlotOf(oem, *c, object).index == value) continue;
      // Only the index comes from the defaults; the record is rebuilt from the present lists.
      // `object` is passed on because StoreChoice would use nMatchType instead.
      StoreChoiceFor(context, oem, *c, object, value);
      changed = true;
    }
    if (oem->bMatchPaperColor != d->bMatchPaperColor) oem->bMatchPaperColor = d->bMatchPaperColor, changed = true;
    if (oem->nSimCMYKGray != d->nSimCMYKGray) oem->nSimCMYKGray = d->nSimCMYKGray, changed = true;
  }
  // Runs even when nothing changed, so that the controls match the settings again.
  SelectAll(page);
  if (changed) {
    RunConstraints(page, 0);
    NotifyChanged(page, context);
  }
  ColorAdj_UpdateControls(page, context);
}

// Stores the controls only in per-object mode. In mode 0 the combos merely display their first
// item, and storing that would overwrite the saved choices.
BOOL Validate(HWND page) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  if (PerObject(oem)) {
    for (const ProfileCombo *c : kCombos) {
      const LRESULT sel = Dlg_GetComboCurSel(page, c->id);
      if (sel >= 0) StoreChoice(context, oem, *c, ItemValue(page, *c, static_cast<int>(sel)));
    }
    oem->bMatchPaperColor = Dlg_GetCheck(page, kMatchPaper) == BST_CHECKED ? 1 : 0;
    LONG value = 0;
    if (SelectedValue(page, kCmykGray, &value)) oem->nSimCMYKGray = static_cast<SHORT>(value);
  }
  return TRUE;
}

// Item -1 stands for an empty combo, which gets no text and at most a focus rectangle.
void DrawProfileItem(HWND page, const ProfileCombo &c, const DRAWITEMSTRUCT *item) {
  if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    Dlg_FillItemBackground(item, 0);
    const PageWorkArea *work = Work(Context(page));
    const LONG builtin = work ? work->colorAdjust.nBuiltin189[c.slot] : 0;
    WCHAR text[264] = {};
    int icon = 0;
    // Same split as in ItemValue: below the count the item data is a record pointer, from there on
    // it is a number based on c.base.
    if (static_cast<LONG>(item->itemID) < builtin) {
      if (const auto *r = reinterpret_cast<const ProfileOptionRecord *>(item->itemData)) {
        for (int k = 0; k < 47 && r->text[k]; ++k) text[k] = r->text[k];
        icon = r->head.mark ? static_cast<int>(LOWORD(r->head.icon)) : 0;
      }
    } else if (work) {
      const LONG i = static_cast<LONG>(item->itemData) - c.base;
      const ColorProfileEntry *records = work->profileLists.pSheet[c.kind];
      // The index is checked against both limits before the record is read; if it fails, the item
      // is drawn with empty text.
      if (records && i >= 0 && i < work->profileLists.nSheet[c.kind] && i < 12)
        ProfList_FormatItem(&records[i], text, std::size(text));
    }
    if (c.kind == kProfRgbSource) {
      // Tries up to five times and stops at the first call that reports success.
      for (int attempt = 0; attempt < 5; ++attempt)
        if (Cmn_DrawIconTextFixedIndent(item, icon, text)) break;
    } else {
      Cmn_DrawIconText(item, icon, text);
    }
  }
  // Besides a focus change, this covers a repaint while the combo itself has the focus.
  if (item->itemID == static_cast<UINT>(-1) || (item->itemAction & ODA_FOCUS) ||
      ((item->itemState & ODS_FOCUS) && item->hwndItem && item->hwndItem == GetFocus()))
    Dlg_DrawFocusRect(item, 0);
}

}  // namespace

INT_PTR CALLBACK ColorAdjPage189_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  if (CommonMessage(page, message, wParam, lParam, kHelp, Refresh, Validate, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      Bind(page, lParam, offsetof(ColorAdjustSlots, hColAdjPage189));
      // Records the hint icons' places while the page is being set up, for hints shown later.
      PrepareHintIcons(page);
      RunConstraints(page, 0);
      return TRUE;
    case WM_COMMAND: {
      if (!Context(page)) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (IsDefaultCommand(wParam)) {
        OnDefault(page);
        return TRUE;
      }
      if (id == kMatchPaper && code == BN_CLICKED) {
        OnMatchPaper(page);
        return TRUE;
      }
      // The check box reports BN_CLICKED and so has to be handled above this filter. CBN_SELENDOK
      // comes from a choice by the user, so selecting items from code does not lead back here.
      if (code != CBN_SELENDOK) return FALSE;
      if (id == kCmykGray) {
        OnCmykGray(page);
        return TRUE;
      }
      if (const ProfileCombo *c = ComboOf(id)) {
        OnProfile(page, *c);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (const ProfileCombo *c = ComboOf(static_cast<int>(item->CtlID))) {
        DrawProfileItem(page, *c, item);
        return TRUE;
      }
      if (item->CtlID == kCmykGray) {
        Popup_DrawOwnerItem(page, item);
        return TRUE;
      }
      // The hint icons are owner-drawn too, and Popup_PlaceHintIcon serves them all.
      for (int hint : kHints)
        if (static_cast<int>(item->CtlID) == hint) {
          Popup_PlaceHintIcon(page, item);
          return TRUE;
        }
      return FALSE;
    }
    // Uses only the control id, because the message can arrive before the page has its context.
    case WM_MEASUREITEM: {
      const auto *m = reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam);
      return m && (ComboOf(static_cast<int>(m->CtlID)) || m->CtlID == kCmykGray) ? MeasureItem(lParam) : FALSE;
    }
    default:
      return FALSE;
  }
}

void ColorAdjPage189_SetState(HWND window, const PageContext *page, int showCommand) {
  ShowItems(window, kHints, std::size(kHints), showCommand == SW_SHOW);
  const PageWorkArea *work = Work(page);
  HWND own = work ? work->colorAdjust.hColAdjPage189 : nullptr;
  if (!own) return;
  const bool per = PerObject(Settings(page));
  // The constraint engine has set each combo's state before; the page only
  // narrows it.
  const int pairs[4][2] = {{2267, 2268}, {2269, 2270}, {2272, 2273}, {2275, 2276}};
  for (const auto &p : pairs) {
    // Narrowing means both must hold: a combo that is already disabled stays so in per-object
    // mode, and an enabled one is switched off outside it.
    const bool enable = per && IsWindowEnabled(GetDlgItem(own, p[1]));
    Dlg_EnableItem(own, p[0], enable);
    Dlg_EnableItem(own, p[1], enable);
  }
  Dlg_EnableItem(own, kMatchPaper, per && IsWindowEnabled(GetDlgItem(own, kMatchPaper)));
  Dlg_EnableItem(own, kDefault, per);
  // Must stay last, since the lines above may enable controls that a locked sheet has to keep
  // disabled.
  if (page && !Sheet_CanChange(page)) DisableItems(own, kLocked, std::size(kLocked));
}

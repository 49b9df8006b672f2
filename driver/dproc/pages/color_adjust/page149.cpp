// Page 149: gray compensation, screen and smoothing (or, for colour-adjust
// type 3, the text object's second screen in the smoothing row's place).
#include <iterator>
#include <string_view>

#include "color_adjust/color_adjust_pages.h"
#include "color_adjust/page_common.h"
#include "constraint/engine/cst_items.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "locale_defaults/locale_defaults.h"
#include "popup_draw/popup_draw.h"

using namespace coladj;

namespace {

// Runs the page with the gray compensation, screen and smoothing combos, where type-3 models get a
// second screen combo instead of smoothing. A choice goes from OnSelect through ApplyChange to
// StoreCombo, which writes the field that FieldOf finds for the current mode and object;
// SelectCombo goes the other way, from field to combo. On type-3 models the text object's gray
// compensation is also copied to two other objects, so storing, undoing and resetting have to
// treat the three fields together. Refresh leaves the smoothing row hidden, and the state call
// after it decides whether the row appears.
enum : int {
  kPureBlackLabel = 1776, kPureBlack = 1777, kPureBlackHint = 2282,
  kScreenLabel = 1746, kScreen = 1748,
  kSmoothLabel = 1750, kSmooth = 1752, kSmoothHint = 2221,
  kScreen2Label = 3570, kScreen2 = 3571,
  kDefault = 1032,
};

// Pairs of control ID and help topic, closed by a zero pair.
const DWORD kHelp[] = {1776, 6260, 1777, 6260, 2282, 6260, 1746, 6270, 1748, 6270, 1750, 6280,
                       1752, 6280, 3570, 6721, 3571, 6721, 1032, 9510, 0,    0};
// Holds the smoothing and the second screen controls alike, so one table serves models of either
// kind.
const int kLocked[] = {1776, 1777, 1746, 1748, 3570, 3571, 1750, 1752, 1032};
const int kSmoothRow[] = {kSmoothLabel, kSmooth, kSmoothHint};

// The group of the frame's mode and object (object -1: all objects).
OemColorOthers *Group(OEMDEV *oem, int object) {
  if (!oem) return nullptr;
  if (object == -1) return &oem->ColorAdjustMFP.OthersAll;
  OemColorAdjustSet *set = ObjectSet(oem, object, ModelKind());
  return set ? &set->Others : nullptr;
}

// Object 0 is the text object. With all objects together CurrentObject gives -1, so this is false.
bool TextObject(const OEMDEV *oem) { return CurrentObject(oem) == 0; }

// The field a combo edits in the current group; null without one.  The
// second screen is the text object's and only read in per-object mode with
// the text object.
INT8 *FieldOf(OEMDEV *oem, int combo) {
  if (combo == kScreen2) return TextObject(oem) ? &oem->ColorAdjustMFP.EachText.Others.nScreen2 : nullptr;
  OemColorOthers *g = Group(oem, CurrentObject(oem));
  if (!g) return nullptr;
  // Any combo other than the two named here ends up at smoothing.
  return combo == kPureBlack ? &g->nPureBlack : combo == kScreen ? &g->nScreen : &g->nSmoothing;
}

// The photo and figure copies of a type-3 text gray compensation.
void CopyPureBlack(OEMDEV *oem) {
  // The model and the object are not tested here; callers do this only for type 3 and the text
  // object, after the text field has its new value.
  OemColorAdjustMFP &m = oem->ColorAdjustMFP;
  m.EachPhoto.Others.nPureBlack = m.EachText.Others.nPureBlack;
  m.EachEtcType2.Others.nPureBlack = m.EachText.Others.nPureBlack;
}

// Stores the selected option of a combo; false without a selection.
bool StoreCombo(HWND page, int combo) {
  OEMDEV *oem = Settings(Context(page));
  LONG value = 0;
  if (!oem || !SelectedValue(page, combo, &value)) return false;
  if (combo == kScreen2) {
    // Outside per-object mode the choice is dropped, yet the result is still true because the
    // combo did have a selection.
    if (oem->ColorAdjustMFP.nMatchSettings == 1) oem->ColorAdjustMFP.EachText.Others.nScreen2 = static_cast<INT8>(value);
    return true;
  }
  if (INT8 *field = FieldOf(oem, combo)) *field = static_cast<INT8>(value);
  // Must follow the store above, since the copy reads the text object's field.
  if (combo == kPureBlack && ModelKind().type3 && TextObject(oem)) CopyPureBlack(oem);
  return true;
}

void SelectCombo(HWND page, int combo) {
  INT8 *field = FieldOf(Settings(Context(page)), combo);
  // -1000 lies outside the INT8 range of -128 to 127, so it cannot be mistaken for a stored value
  // when there is no field.
  SelectValue(page, combo, field ? *field : -1000);
}

int ThirdCombo() { return ModelKind().type3 ? kScreen2 : kSmooth; }

void SelectAll(HWND page) {
  SelectCombo(page, kPureBlack);
  SelectCombo(page, kScreen);
  SelectCombo(page, ThirdCombo());
}

void Refresh(HWND page) {
  PageContext *context = Context(page);
  SetTexts(page, context, 149, CT_Dlg_ColorAdjust_149);
  ShowHints(page, 149);
  FillCombo(page, kPureBlack, List(BL_ColAdj_PureBlack));
  FillCombo(page, kScreen, List(BL_ColAdj_Screen));
  if (ModelKind().type3)
    FillCombo(page, kScreen2, List(BL_ColAdj_Screen2));
  else
    FillCombo(page, kSmooth, List(BL_ColAdj_Smoothing));
  // The lists must be filled first, as a value can only be selected among the options present.
  SelectAll(page);
  // The frame's state call that follows shows the smoothing row again where
  // it applies.
  ShowItems(page, kSmoothRow, std::size(kSmoothRow), false);
}

void OnSelect(HWND page, int combo) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  INT8 *field = oem ? FieldOf(oem, combo) : nullptr;
  if (field && (combo != kScreen2 || oem->ColorAdjustMFP.nMatchSettings == 1)) {
    // A refusal puts back everything the store may write: the field and the
    // type-3 copies of the text object's gray compensation.
    OemColorAdjustMFP &m = oem->ColorAdjustMFP;
    // Taken before the store runs. If all three fields hold 1 and the user picks 2 for text on
    // type 3, the store sets all three to 2, and a refusal needs these two old values.
    const INT8 photo = m.EachPhoto.Others.nPureBlack, figure = m.EachEtcType2.Others.nPureBlack;
    ApplyChange(page, context, *field, static_cast<WORD>(combo), 149, [&] { StoreCombo(page, combo); },
                [&] {
                  m.EachPhoto.Others.nPureBlack = photo;
                  m.EachEtcType2.Others.nPureBlack = figure;
                  // Reads the field again, so the combo shows what the setting holds at that
                  // moment and not the refused choice.
                  SelectCombo(page, combo);
                });
  }
  // Runs even when no field was found, so the controls are brought up to date after every choice.
  ColorAdj_UpdateControls(GetParent(page), context);
}

void OnDefault(HWND page) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  FocusItem(page, kDefault);
  const OEMDEV *defaults = context ? Sheet_InitDefaultPrivateDevMode(context) : nullptr;
  bool changed = false;
  if (oem && defaults) {
    const int object = oem->ColorAdjustMFP.nMatchSettings == 1 ? FrameObject(page, context) : -1;
    // Keeps two meanings of a negative object apart. Outside per-object mode -1 rightly selects
    // the group for all objects; in per-object mode it means nothing is selected in the frame, and
    // Group would otherwise reset the shared group.
    const bool listed = oem->ColorAdjustMFP.nMatchSettings != 1 || object >= 0;
    OemColorOthers *to = listed ? Group(oem, object) : nullptr;
    OemColorOthers *from = listed ? Group(const_cast<OEMDEV *>(defaults), object) : nullptr;
    if (to && from) {
      // Both arrays must keep the same order, with gray compensation at index 0, which the copy
      // test below relies on. All four fields are reset, even the one whose combo this model
      // hides.
      INT8 *t[4] = {&to->nPureBlack, &to->nScreen, &to->nScreen2, &to->nSmoothing};
      const INT8 f[4] = {from->nPureBlack, from->nScreen, from->nScreen2, from->nSmoothing};
      for (int i = 0; i < 4; ++i)
        if (*t[i] != f[i]) {
          *t[i] = f[i];
          changed = true;
          if (i == 0 && object == 0 && ModelKind().type3) CopyPureBlack(oem);
        }
    }
  }
  FinishDefault(page, context, 149, changed, SelectAll);
}

BOOL Validate(HWND page) {
  // Results are ignored on purpose: Refresh fills only one of the last two combos, and a combo
  // without a selection stores nothing.
  for (int combo : {kPureBlack, kScreen, kSmooth, kScreen2}) StoreCombo(page, combo);
  return TRUE;
}

void Init(HWND page, PageContext *context) {
  Bind(page, reinterpret_cast<LPARAM>(context), offsetof(ColorAdjustSlots, hColAdjPage149));
  PrepareHintIcons(page);
  RunConstraints(page, 0);
  const Kind kind = ModelKind();
  if (kind.mono) {
    // No gray compensation in black only: the rows below move up into its
    // place.
    const int grayRow[] = {kPureBlackLabel, kPureBlack, kPureBlackHint};
    // Smoothing and the second screen are both moved, because they share one place and either may
    // be the one shown.
    const int below[] = {kScreenLabel, kScreen, kSmoothLabel, kSmooth, kSmoothHint, kScreen2Label, kScreen2};
    CloseRow(page, grayRow, std::size(grayRow), below, std::size(below));
  }
  if (kind.type3) {
    ShowItems(page, kSmoothRow, std::size(kSmoothRow), false);
  } else {
    const int screen2[] = {kScreen2Label, kScreen2};
    ShowItems(page, screen2, std::size(screen2), false);
  }
}

// Whether the constraint engine has locked the smoothing choice.
bool SmoothingLocked() {
  const ModelContext *ctx = Ctx_Current();
  const ConstraintItem *items = ctx ? ctx->constraintItemTable : nullptr;
  const std::u16string_view name = u"ColAdj_Smoothing";
  // The table ends at an entry with an empty keyword; without a context or a matching entry,
  // smoothing counts as unlocked.
  for (const ConstraintItem *i = items; i && i->szKeyword[0]; ++i) {
    size_t n = 0;
    while (n < 32 && i->szKeyword[n]) ++n;
    // The length is capped at 32 because a full keyword may have no terminator. The whole name
    // must match, so a longer keyword that merely starts with it does not count.
    if (std::u16string_view(i->szKeyword, n) == name) return i->bDisabled != 0;
  }
  return false;
}

}  // namespace

INT_PTR CALLBACK ColorAdjPage149_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  if (CommonMessage(page, message, wParam, lParam, kHelp, Refresh, Validate, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      Init(page, reinterpret_cast<PageContext *>(lParam));
      return TRUE;
    case WM_COMMAND: {
      if (!Context(page)) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (IsDefaultCommand(wParam)) {
        OnDefault(page);
        return TRUE;
      }
      // Windows sends CBN_SELENDOK for a user's choice only, so selections made by SelectCombo do
      // not come back into OnSelect.
      if (code == CBN_SELENDOK && (id == kPureBlack || id == kScreen || id == kSmooth || id == kScreen2)) {
        OnSelect(page, id);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      switch (item->CtlID) {
        case kScreen: case kScreen2: ColorAdj_DrawOwnerItem(page, item); return TRUE;
        case kSmooth: Popup_DrawOwnerItem(page, item); return TRUE;
        case kPureBlack: ColorAdj_DrawComboItem(page, item); return TRUE;
        case kPureBlackHint: Popup_PlaceHintIcon(page, item); return TRUE;
        case kSmoothHint:
          // The icon belongs to the smoothing row, which type-3 models do not show.
          if (ModelKind().type3) return FALSE;
          Popup_PlaceHintIcon(page, item);
          return TRUE;
        default: return FALSE;
      }
    }
    case WM_MEASUREITEM: {
      const auto *m = reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam);
      // Context is not tested here, since Windows asks for the size of fixed owner-drawn combos
      // before WM_INITDIALOG has bound the page.
      if (!m || (m->CtlID != kScreen && m->CtlID != kSmooth && m->CtlID != kPureBlack && m->CtlID != kScreen2))
        return FALSE;
      return MeasureItem(lParam);
    }
    default:
      return FALSE;
  }
}

void ColorAdjPage149_SetState(HWND window, const PageContext *page, int showCommand) {
  const bool show = showCommand == SW_SHOW;
  // On a colour-adjust type-3 model the second screen stands in the
  // smoothing row's place: that row and its icon stay hidden there.
  const bool type3 = ModelKind().type3;
  Dlg_ShowItem(window, kSmoothHint, show && !type3 ? SW_SHOW : SW_HIDE);
  const PageWorkArea *work = Work(page);
  HWND own = work ? work->colorAdjust.hColAdjPage149 : nullptr;
  const OEMDEV *oem = Settings(page);
  if (show && own && oem) {
    const ModelContext *ctx = Ctx_Current();
    const bool smoothing = ctx && ctx->devCap && ctx->devCap->bCapColAdj_Smoothing;
    const bool perObject = oem->ColorAdjustMFP.nMatchSettings == 1;
    const int object = oem->ColorAdjustMFP.nMatchType;
    // Without the smoothing capability the row still appears for all objects together, and per
    // object for numbers other than 0 and 1 on models that are not type 2. So object 2 shows it
    // there and object 1 does not.
    const bool rowShown =
        !type3 && (smoothing || !perObject || (!ModelKind().type2 && object != 0 && object != 1));
    ShowItems(own, kSmoothRow, std::size(kSmoothRow), rowShown);
    // Enabling follows the object selected in the frame's list, while the visibility above follows
    // the stored nMatchType.
    const int selected = perObject ? FrameObject(own, page) : -1;
    if (!perObject || selected >= 0) {
      // Smoothing is disabled for the text object, number 0, and whenever the constraint engine
      // locks it. With no object selected in per-object mode, the controls keep their present
      // state.
      const bool enable = !SmoothingLocked() && (!perObject || selected != 0);
      Dlg_EnableItem(own, kSmoothLabel, enable);
      Dlg_EnableItem(own, kSmooth, enable);
    }
  }
  // Has to come last: the smoothing controls are in kLocked too, and the enabling above would
  // otherwise turn them back on in a sheet that may not be changed.
  if (page && !Sheet_CanChange(page) && own) DisableItems(own, kLocked, std::size(kLocked));
}

// Page 162: how figures borrow the colour matching and balance, and the
// screen and smoothing, of another object kind.
#include <iterator>

#include "color_adjust/color_adjust_pages.h"
#include "color_adjust/page_common.h"
#include "dialog_helpers/dialog_helpers.h"
#include "locale_defaults/locale_defaults.h"
#include "popup_draw/popup_draw.h"

using namespace coladj;

namespace {

// These ids are control ids and combo selectors at once: Field, StoreCombo and OnSelect take them
// to say which setting is meant.
enum : int { kMatchBalance = 1887, kScreenSmooth = 1889, kDefault = 1032 };

const DWORD kHelp[] = {1883, 6290, 1887, 6290, 1885, 6300, 1889, 6300, 1032, 9510, 0, 0};
const int kLocked[] = {1883, 1885, 1887, 1889, 1032};

// Returns a reference into the private settings, so one accessor serves reading, writing and the
// rollback in ApplyChange. Any id other than kMatchBalance reaches nScreenSmooth, so callers pass
// just the two combo ids.
INT8 &Field(OEMDEV *oem, int combo) {
  OemColorAdjustEtc &e = oem->ColorAdjustMFP.EachEtc;
  return combo == kMatchBalance ? e.nMatchBalance : e.nScreenSmooth;
}

// Leaves the field as it is when the combo has no selection.
void StoreCombo(HWND page, int combo) {
  OEMDEV *oem = Settings(Context(page));
  LONG value = 0;
  if (oem && SelectedValue(page, combo, &value)) Field(oem, combo) = static_cast<INT8>(value);
}

void SelectBoth(HWND page) {
  OEMDEV *oem = Settings(Context(page));
  if (!oem) return;
  SelectValue(page, kMatchBalance, Field(oem, kMatchBalance));
  SelectValue(page, kScreenSmooth, Field(oem, kScreenSmooth));
}

// The combos are filled before SelectBoth because SelectValue searches their items. Locking comes
// last.
void Refresh(HWND page) {
  PageContext *context = Context(page);
  SetTexts(page, context, 162, CT_Dlg_ColorAdjust_162);
  ShowHints(page, 162);
  FillCombo(page, kMatchBalance, List(BL_ColAdj_MatchBalance));
  FillCombo(page, kScreenSmooth, List(BL_ColAdj_ScreenSmooth));
  SelectBoth(page);
  if (!Sheet_CanChange(context)) DisableItems(page, kLocked, std::size(kLocked));
}

// ApplyChange saves the field before StoreCombo overwrites it. If the field holds 0, the user
// picks 2 and the constraints refuse, the field returns to 0, the combo shows 0 again and no
// change notice goes out.
void OnSelect(HWND page, int combo) {
  PageContext *context = Context(page);
  if (OEMDEV *oem = Settings(context))
    ApplyChange(page, context, Field(oem, combo), static_cast<WORD>(combo), 162, [&] { StoreCombo(page, combo); },
                [&] { SelectValue(page, combo, Field(oem, combo)); });
  ColorAdj_UpdateControls(GetParent(page), context);
}

void OnDefault(HWND page) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  FocusItem(page, kDefault);
  bool changed = false;
  if (oem && oem->ColorAdjustMFP.nMatchSettings == 1) {
    const int object = FrameObject(page, context);
    // Text (0), photo (1) and a missing selection (-1) fetch no defaults; of the documented
    // objects just the figure (2) passes.
    const OEMDEV *defaults = object >= 0 && object != 0 && object != 1 ? Sheet_InitDefaultPrivateDevMode(context) : nullptr;
    if (defaults)
      for (int combo : {kMatchBalance, kScreenSmooth}) {
        const INT8 value = Field(const_cast<OEMDEV *>(defaults), combo);
        // Writes on a difference alone, so that `changed` stays false, and no constraint run or
        // notice follows, when the defaults are already in place.
        if (Field(oem, combo) != value) Field(oem, combo) = value, changed = true;
      }
  }
  FinishDefault(page, context, 162, changed, SelectBoth);
}

BOOL Validate(HWND page) {
  StoreCombo(page, kMatchBalance);
  StoreCombo(page, kScreenSmooth);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK ColorAdjPage162_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  if (CommonMessage(page, message, wParam, lParam, kHelp, Refresh, Validate, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      // Bind must come first: Context returns what it stores. The combos stay empty until the
      // frame sends WM_COLORADJ_REFRESH.
      Bind(page, lParam, offsetof(ColorAdjustSlots, hColAdjPage162));
      RunConstraints(page, 0);
      return TRUE;
    case WM_COMMAND: {
      if (!Context(page)) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (IsDefaultCommand(wParam)) {
        OnDefault(page);
        return TRUE;
      }
      if (code == CBN_SELENDOK && (id == kMatchBalance || id == kScreenSmooth)) {
        OnSelect(page, id);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || (item->CtlID != kMatchBalance && item->CtlID != kScreenSmooth)) return FALSE;
      Popup_DrawOwnerItem(page, item);
      return TRUE;
    }
    // Windows can send this before WM_INITDIALOG, so the answer must not depend on the page
    // context.
    case WM_MEASUREITEM: {
      const auto *m = reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam);
      return m && (m->CtlID == kMatchBalance || m->CtlID == kScreenSmooth) ? MeasureItem(lParam) : FALSE;
    }
    default:
      return FALSE;
  }
}

// Only disables controls, and only on a sheet that cannot be changed; it enables nothing again.
void ColorAdjPage162_SetState(HWND, const PageContext *page, int) {
  const PageWorkArea *work = Work(page);
  if (page && !Sheet_CanChange(page) && work && work->colorAdjust.hColAdjPage162)
    DisableItems(work->colorAdjust.hColAdjPage162, kLocked, std::size(kLocked));
}

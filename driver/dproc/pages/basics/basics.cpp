// The Basics page: the first page of the document sheet.  It keeps no copy
// of the settings: every activation refills and shows every control from the
// sheet's private DEVMODE section, every leave reads them all back, and each
// change runs the constraint engine and puts the old value back when refused.
#include "basics/basics.h"

#include "basics/basics_shared.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "availability/availability.h"
#include "builtin_tables/builtin_tables.h"
#include "commctrl.h"
#include "constraint/engine/cst_checks.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "model_defaults/model_defaults.h"
#include "mytab/mytab_menu.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "option_host/option_host.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "locale_defaults/locale_defaults.h"
#include "page_header/page_header.h"
#include "paper_lists/paper_lists.h"
#include "paper_sizes/paper_sizes.h"
#include "records/by_feature/paper_list.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "ranges/ranges.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "text_format/text_format.h"
#include "units/units.h"

namespace basics {

// Controls.
enum : int {
  // The two ids are the ends of the range OnOrientation hands to CheckRadioButton, which clears
  // the other radio buttons between them. Renumbering one changes that range.
  kPortrait = 1020,
  kLandscape = 1023,
  kOrientationPicture = 1211,
  kOriginalIcon = 1141,
  kZoomGroup = 1178,
  kPercent = 1067,
  kTray = 1006,
  kPaperSetting = 1287,
  kCopies = 1011,
  kCopiesSpin = 1012,
  kCopiesRange = 1126,
  // This picture is shared: the collate box and both paper option boxes repaint it.
  kCollatePicture = 1203,
  kCollate = 1014,
  kOffsetPicture = 1145,
  kOffset = 1018,
  kPaperOption1 = 1193,
  kPaperOption2 = 1194,
  kDefault = 1032,
  kHintIcon = 1015,
  kIconPanel = 1123,
  kHeader = 1235,
  kCarbonCopy = 3325,  // the Cover Page's check box, when My Tab hosts it beside the tray
};

// The check boxes of the page: their setting and the picture that shows it.
struct CheckSetting {
  int id;
  // A pointer to member lets one loop read, show and restore different settings of the private
  // section.
  BYTE OEMDEV::*field;
  int picture;
};
// Collate is listed, but its changes take their own path through ApplyCollate, which has more to
// check; Basics_OnKillActive skips its entry for that reason.
constexpr CheckSetting kCheckSettings[] = {{1014, &OEMDEV::bCollate, 1203},
                                           {1018, &OEMDEV::bJobOffset, 1145},
                                           {1193, &OEMDEV::bPaperOption1, 1203},
                                           {1194, &OEMDEV::bPaperOption2, 1203}};

// Hint icon places painted from the hint records.
constexpr int kHintPlaces[] = {1110, 1111, 1115, 1140, 1195, 1196, 2242, 2260, 2504};

// Walks an option list of the model by its records' own size.
template <typename Entry, typename Fn>
void ForEach(Entry *list, Fn fn) {
  // A null list gives no steps, and the walk ends at the first record with an empty keyword.
  // Records may be longer than Entry, so the step is dwSize; a smaller or zero dwSize is raised to
  // sizeof *e, without which the walk could stay on one record for ever.
  for (BYTE *p = reinterpret_cast<BYTE *>(list); p;) {
    auto *e = reinterpret_cast<Entry *>(p);
    if (!e->h.szKeyword[0]) break;
    fn(e);
    p += e->h.dwSize >= sizeof *e ? e->h.dwSize : sizeof *e;
  }
}

// True when trays carry their own paper types and the model has no detailed media types. In this
// mode nMediaType and the slot of the current tray have to be kept in step.
bool PerTrayMode() {
  CmnDevCap *cap = Cap();
  return cap && !cap->bCapMediaTypeDetail && cap->bCapPaperSourceTraySetting;
}

// The paper-type slot of a tray among the ten, or null (the automatic tray
// has none).
PaperTypeInfo *TraySlot(OEMDEV *oem, SHORT tray) {
  if (tray == AutoTray()) return nullptr;
  for (PaperTypeInfo &slot : oem->PTInfoEach)
    if (slot.nValue == tray) return &slot;
  return nullptr;
}

// Text that is no number reads as 0 with ok set to false. Callers that pass null for ok see just
// the 0, which the copies check refuses because its minimum is at least 1.
int EditValue(HWND page, int id, bool *ok) {
  BOOL translated = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(page, id, &translated, TRUE));
  if (ok) *ok = translated != FALSE;
  return v;
}

// ---- Fills and shows.

void FillTrays(HWND page) {
  Dlg_ResetCombo(page, kTray);
  CmnDevCap *cap = Cap();
  if (!cap) return;
  // The item data points straight at the option record in the model's list, so the items are good
  // for as long as that list is. Activation fills the combo again.
  ForEach(cap->pInTray, [&](DevCapInTray *e) {
    const int i = static_cast<int>(Dlg_InsertComboString(page, kTray, -1, e->szDisplay));
    if (i >= 0) Dlg_SetComboItemData(page, kTray, i, reinterpret_cast<LPARAM>(e));
  });
}

// Fills the combo with the model's paper types, leaving out custom types the device does not back
// up. Without capabilities it stays empty after the reset.
void FillMediaTypes(HWND page, const PageContext *context) {
  Dlg_ResetCombo(page, kMediaType);
  CmnDevCap *cap = Cap();
  if (!cap) return;
  const DevOption *device = Sheet_GetDeviceOptions(context);
  ForEach(cap->pMediaType2, [&](DevCapMediaType *e) {
    if (cap->bCapCustomMediaType && e->h.nValue > 1020) {
      // A custom paper type of the device: listed when its slot names a base
      // type whose entry carries a secondary keyword.
      const int slot = e->h.nValue - 1021;
      if (!device || slot < 0 || slot >= kCustomMediaSlots) return;
      bool named = false;
      ForEach(cap->pMediaType2, [&](DevCapMediaType *base) {
        if (base->h.nValue == device->CustomMedia[slot].wMediaValue && base->szExtra[0]) named = true;
      });
      if (!named) return;
    }
    const int i = static_cast<int>(Dlg_InsertComboString(page, kMediaType, -1, e->szDisplay));
    if (i >= 0) Dlg_SetComboItemData(page, kMediaType, i, reinterpret_cast<LPARAM>(e));
  });
}

// Chooses where the shown type comes from: the slot of the selected tray when the model keeps
// types per tray, otherwise nMediaType. The automatic tray has no slot and so uses nMediaType. A
// tray that should have a slot but has none clears the selection rather than show a type belonging
// to another tray.
void ShowMediaType(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kMediaType)) return;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  CmnDevCap *cap = Cap();
  if (cap && cap->bCapPaperSourceTraySetting && oem->nDefaultSource != AutoTray()) {
    const PaperTypeInfo *slot = TraySlot(oem, oem->nDefaultSource);
    if (!slot) {
      Dlg_SetComboCurSel(page, kMediaType, -1);
      return;
    }
    SelectByValue(page, kMediaType, slot->nPaperType2);
    return;
  }
  SelectByValue(page, kMediaType, oem->nMediaType);
}

// Copies the page's type into the current tray's slot, the reverse of what OnTray does on a tray
// change. With the automatic tray there is no slot and nothing is written.
void StoreTrayMediaType(OEMDEV *oem) {
  if (!PerTrayMode()) return;
  if (PaperTypeInfo *slot = TraySlot(oem, oem->nDefaultSource)) slot->nPaperType2 = oem->nMediaType;
}

void ShowOrientation(HWND page, const OEMDEV *oem) {
  // 1 is portrait and 2 landscape; with another value both buttons keep their state.
  if (oem->nOrientation == 1 || oem->nOrientation == 2) {
    Dlg_SetCheck(page, kPortrait, oem->nOrientation == 1);
    Dlg_SetCheck(page, kLandscape, oem->nOrientation == 2);
  }
}

void ShowZoomMode(HWND page, const OEMDEV *oem) {
  Dlg_SetCheck(page, kZoomAuto, oem->bScaleAuto != 0);
  Dlg_SetCheck(page, kZoomManual, oem->bScaleAuto == 0);
}

void ShowNumber(HWND page, int edit, int spin, int value) {
  if (!Dlg_HasItem(page, edit)) return;
  // Writing the edit sends EN_CHANGE back to the page, so OnCopiesChange or OnZoomChange runs
  // before this call returns. Callers therefore store the setting before they show it.
  SetDlgItemInt(page, edit, static_cast<UINT>(value), TRUE);
  if (Dlg_HasItem(page, spin)) Dlg_SetUpDownPos(page, spin, static_cast<int16_t>(value));
}

void ShowCheck(HWND page, int id, BYTE value) {
  if (Dlg_HasItem(page, id)) Dlg_SetCheck(page, id, value ? BST_CHECKED : BST_UNCHECKED);
}

void ShowTray(HWND page, const OEMDEV *oem) {
  if (Dlg_HasItem(page, kTray)) SelectByValue(page, kTray, oem->nDefaultSource);
}

// The helper takes the upper limit first. Under automatic zoom the lower limit is 1 instead of the
// manual minimum, so the range has to be set again whenever the zoom mode changes.
void SetZoomSpinRange(HWND page, const OEMDEV *oem) {
  Dlg_SetUpDownRange(page, kZoomSpin, static_cast<int16_t>(Cap_GetZoomMax()),
                     static_cast<int16_t>(oem->bScaleAuto ? 1 : Cap_GetZoomMin()));
}

// ---- Reads.

int32_t CopiesMin() {
  CmnDevCap *cap = Cap();
  return cap && cap->wCopiesMin ? cap->wCopiesMin : 1;
}

// Reads answer 1 without touching the setting when their control is not in
// the window (My Tab holds only some of the page's controls).
int ApplyOrientation(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kPortrait)) return 1;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // A portrait button that is not checked means landscape, so the other button need not be read.
  const BYTE v = Dlg_GetCheck(page, kPortrait) == BST_CHECKED ? 1 : 2;
  const bool changed = oem->nOrientation != v;
  oem->nOrientation = v;
  if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) pub->dmOrientation = v;
  HostOrientation(context, v);
  // The fix-ups depend on the orientation and run after it is stored. A result of 1 means a fix-up
  // altered a setting, so the page is marked changed for that too.
  if (changed)
    for (int (*fix)(const PageContext *) : {Fix_Binding, Fix_PageLayout, Fix_BookletOrder, Fix_LayoutMode})
      if (fix(context) == 1) {
        Changed(page, oem);
        Page_InvalidatePicture(page);
      }
  Basics_UpdateControlStates(page, context);
  return 1;
}

int ApplyZoomMode(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kZoomAuto)) return 1;
  Sheet_GetPrivateDevMode(context)->bScaleAuto = Dlg_GetCheck(page, kZoomAuto) == BST_CHECKED ? 1 : 0;
  return 1;
}

int ApplyZoom(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kZoom)) return 1;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const PageServiceArea *area = Area(context);
  const int v = static_cast<int>(GetDlgItemInt(page, kZoom, nullptr, FALSE));
  const int lo = Cap_GetZoomMin(), hi = Cap_GetZoomMax();
  // The range is enforced while the page is being left, not during typing: on the way to 120 the
  // edit reads 1 and 12, and a message at the first digit would make the number impossible to
  // enter. Until then nScale may hold a value outside the limits. Automatic zoom skips the check.
  if (area && area->bBasicsValidating && !oem->bScaleAuto && (v < lo || v > hi)) {
    Msg_BoxInt(page, 1, 2, 10, MB_ICONEXCLAMATION, lo, hi);
    return 0;
  }
  // On an active My Tab an empty or zero edit leaves the stored zoom alone.
  if (v == 0 && Page_IsInActiveMyTab(context)) return 1;
  oem->nScale = static_cast<SHORT>(v);
  return 1;
}

int ApplyMediaType(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kMediaType)) return 1;
  CmnDevCap *cap = Cap();
  if (cap && cap->bCapMediaTypeDetail) return 1;
  LONG v = 0;
  if (!SelectedValue(page, kMediaType, &v)) return 1;  // no selection: the setting stays
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // The new type is stored before the interleave question is asked and put back if that refuses.
  // The tray slot, the public DEVMODE and the host are updated after the question, so a refused
  // type reaches none of them.
  const SHORT old = oem->nMediaType;
  oem->nMediaType = static_cast<SHORT>(v);
  // The interleave question is asked of a change only.
  if (oem->nMediaType != old && !Basics_CheckOhpInterleave(page, context, kMediaType)) {
    oem->nMediaType = old;
    ShowMediaType(page, context);
    return 0;
  }
  StoreTrayMediaType(oem);
  if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) pub->dmMediaType = static_cast<DWORD>(v);
  if (const auto *e = reinterpret_cast<const DevCapMediaType *>(
          ItemOption(page, kMediaType, static_cast<int>(Dlg_GetComboCurSel(page, kMediaType)))))
    HostItemByName(context, 12, e->szDisplay);
  return 1;
}

int ApplyTray(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kTray)) return 1;
  LONG v = 0;
  // With nothing selected there is no value to take, and the stored tray stays.
  if (!SelectedValue(page, kTray, &v)) return 1;
  Sheet_GetPrivateDevMode(context)->nDefaultSource = static_cast<SHORT>(v);
  if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) pub->dmDefaultSource = static_cast<SHORT>(v);
  if (const auto *e = reinterpret_cast<const DevCapInTray *>(
          ItemOption(page, kTray, static_cast<int>(Dlg_GetComboCurSel(page, kTray)))))
    HostItemByName(context, 4, e->szDisplay);
  return 1;
}

// Declared ahead because ApplyCollate builds on it.
int ApplyCheck(HWND page, int id, BYTE *field);

int ApplyCopies(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kCopies)) return 1;
  const PageServiceArea *area = Area(context);
  const int lo = CopiesMin(), hi = Cap_GetCopiesMax(context);
  if (area && area->bBasicsValidating) {
    // The check reads the typed text itself, so an empty edit counts as 0 and is refused with the
    // allowed range.
    const int typed = EditValue(page, kCopies, nullptr);
    if (typed < lo || typed > hi) {
      Msg_BoxInt(page, 1, 2, 11, MB_ICONEXCLAMATION, lo, hi);
      return 0;
    }
  }
  // The stored value comes from the spin control, whose answer carries the position in the low
  // word and an error flag in the high word.
  const int pos = static_cast<int>(LOWORD(SendDlgItemMessageW(page, kCopiesSpin, UDM_GETPOS, 0, 0)));
  if (pos == 0 && Page_IsInActiveMyTab(context)) return 1;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const WORD old = oem->nCopies;
  oem->nCopies = static_cast<WORD>(pos);
  // A refusal has to restore the setting as well as the edit and spin, or the page would show a
  // number that is not in force.
  if (oem->nCopies != old && !Basics_CheckOhpInterleave(page, context, kCopies)) {
    oem->nCopies = old;
    ShowNumber(page, kCopies, kCopiesSpin, old);
    return 0;
  }
  if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) pub->dmCopies = static_cast<short>(pos);
  HostCopies(context, oem);
  return 1;
}

// The collation read: the OHP interleave may refuse it.
int ApplyCollate(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->bCollate;
  ApplyCheck(page, kCollate, &oem->bCollate);
  if (oem->bCollate != old && !Basics_CheckOhpInterleave(page, context, kCollate)) {
    oem->bCollate = old;
    ShowCheck(page, kCollate, old);
    return 0;
  }
  // The public collate field is left alone on a UI core sheet; the private one is set on both
  // kinds of sheet.
  if (DEVMODEW *pub = Sheet_GetPublicDevMode(context); pub && !Sheet_IsUICoreSheet(context))
    pub->dmCollate = oem->bCollate;
  HostCopies(context, oem);
  return 1;
}

int ApplyCheck(HWND page, int id, BYTE *field) {
  if (!Dlg_HasItem(page, id)) return 1;
  *field = Dlg_GetCheck(page, id) == BST_CHECKED ? 1 : 0;
  return 1;
}

// ---- WM_INITDIALOG.

void SetCopiesRangeText(HWND page, int32_t lo, int32_t hi) {
  ModelContext *ctx = Ctx_Current();
  ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Property_1) : nullptr;
  if (const ControlTextRecord *r = table ? CtlText_ReadByKey(table, "CopiesRange") : nullptr) {
    char16_t text[160];
    Fmt_Text(text, r->text[0] ? r->text : u"[%d...%d]", {lo, hi});
    SetDlgItemTextW(page, kCopiesRange, text);
  }
}

// The control's current text serves as the format, so this must run after the model's texts are
// set, and once: the result replaces the placeholders it was made from.
void FormatZoomGroup(HWND page, int32_t lo, int32_t hi) {
  char16_t format[160] = {};
  GetDlgItemTextW(page, kZoomGroup, format, 160);
  char16_t text[200];
  Fmt_Text(text, format, {lo, hi});
  SetDlgItemTextW(page, kZoomGroup, text);
}

// Can hide a control but does not show one, so an available control keeps the state it had.
// ShowByAvailability sets both ways.
void HideUnavailable(HWND page, const PageContext *context, std::initializer_list<int> ids) {
  for (int id : ids)
    if (!Page_IsControlAvailable(context, id)) Dlg_ShowItem(page, id, 0);
}
void ShowByAvailability(HWND page, const PageContext *context, std::initializer_list<int> ids) {
  for (int id : ids) Dlg_ShowItem(page, id, Page_IsControlAvailable(context, id));
}

void OnInitDialog(HWND page, LPARAM lParam) {
  // The context is stored first, because the window procedure and the helpers that take just the
  // page window find it here.
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  ModelContext *ctx = Ctx_Current();
  if (ctx) {
    Dlg_SetControlTextsForPage(page, Ctx_ControlTexts(ctx, CT_Property_0), kPageId, context);
    Dlg_SetDialogTexts(page, Ctx_ControlTexts(ctx, CT_Property_1));
  }
  RegisterWithMyTab(page, context);
  // Inside an active My Tab the page makes no tooltip window and stores no icon places of its own.
  if (!Page_IsInActiveMyTab(context)) {
    StopIcon_CreateToolWnd(page);
    if (ctx) StopIcon_StoreRects(page, Ctx_HintRecords(ctx));
  }
  Hints(page, context);

  const int32_t zoomLo = Cap_GetZoomMin(), zoomHi = Cap_GetZoomMax();
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // The edit accepts as many characters as the longer limit has digits, so limits of 25 and 400
  // allow three.
  Dlg_LimitEditText(page, kZoom, Num_MaxDigits(zoomLo, zoomHi));
  Dlg_SetUpDownBuddy(page, kZoomSpin, kZoom);
  if (oem) SetZoomSpinRange(page, oem);
  FormatZoomGroup(page, zoomLo, zoomHi);
  SetDlgItemTextW(page, kPercent, u"%");

  const int32_t copiesLo = CopiesMin(), copiesHi = Cap_GetCopiesMax(context);
  Dlg_LimitEditText(page, kCopies, Num_MaxDigits(copiesLo, copiesHi));
  Dlg_SetUpDownBase(page, kCopiesSpin, 10);
  Dlg_SetUpDownRange(page, kCopiesSpin, static_cast<int16_t>(copiesHi), static_cast<int16_t>(copiesLo));
  SetCopiesRangeText(page, copiesLo, copiesHi);

  // On a sheet that may not be changed the listed controls are disabled. The list ends at the
  // first id that is not positive.
  if (!Sheet_CanChange(context))
    for (const int *id = kReadOnlyIds; *id > 0; ++id) Dlg_EnableItem(page, *id, 0);

  HideUnavailable(page, context, {1193, 1195, 1194, 1196});
  ShowByAvailability(page, context, {1898, 1005, 1003});
  HideUnavailable(page, context, {2242, 1145, 1018});
  ShowByAvailability(page, context, {3051});
  HideUnavailable(page, context, {1287, 1108});
  ShowByAvailability(page, context, {1108});
  HideUnavailable(page, context, {2504, 2170, 1140, 1136, 1138, 1285, 1111, 1203, 1014});
  // These two are hidden whatever their availability says.
  Dlg_ShowItem(page, 2500, 0);
  Dlg_ShowItem(page, 2600, 0);
  if (PageWorkArea *work = Sheet_GetWorkArea(context)) work->bCredentialsChanged = 0;
  MakeUserBoxes(context);
}

// ---- Changes.

// The shape every simple control's change takes: read, run the constraints,
// put the old value back when refused, report a real change.
template <typename Field, typename Read, typename Show>
int SimpleChange(HWND page, const PageContext *context, int id, Field *field, Read read, Show show,
                 std::initializer_list<int> repaint) {
  // The field points into the live private section, so the comparison near the end sees the final
  // value, including what the constraint run made of it. A read that answers 0 has already put its
  // own value back, and nothing further is run. The old value goes back before show, because show
  // reads the setting.
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const Field old = *field;
  if (!read(page, context)) return 0;
  if (Refused(Constraints(page, static_cast<WORD>(id)))) {
    *field = old;
    show(page, context);
  }
  Hints(page, context);
  if (*field != old) Changed(page, oem);
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  for (int r : repaint) InvalidateRect(GetDlgItem(page, r), nullptr, TRUE);
  return 1;
}

int OnOrientation(HWND page, const PageContext *context, int id) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageServiceArea *area = Area(context);
  const BYTE old = oem->nOrientation;
  // The hold keeps the old orientation on record during the read and the constraint run, and is
  // switched off right after them. Leaving it active would let later runs see a stale value.
  if (area) area->orientationHold = {1, {}, old};
  CheckRadioButton(page, kPortrait, kLandscape, id);
  ApplyOrientation(page, context);
  if (Refused(Constraints(page, static_cast<WORD>(id)))) {
    // ApplyOrientation has already written both sections, so a refusal must undo both before the
    // buttons are shown again.
    oem->nOrientation = old;
    if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) pub->dmOrientation = old;
    ShowOrientation(page, oem);
  }
  if (area) area->orientationHold.bActive = 0;
  Hints(page, context);
  if (oem->nOrientation != old) Changed(page, oem);
  Basics_UpdateControlStates(page, context);
  InvalidateRect(GetDlgItem(page, kOrientationPicture), nullptr, TRUE);
  Page_InvalidatePicture(page);
  return 1;
}

int OnZoomMode(HWND page, const PageContext *context, int id) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->bScaleAuto;
  CheckRadioButton(page, kZoomAuto, kZoomManual, id);
  ApplyZoomMode(page, context);
  if (Refused(Constraints(page, static_cast<WORD>(id)))) {
    oem->bScaleAuto = old;
    ShowZoomMode(page, oem);
  }
  Hints(page, context);
  if (oem->bScaleAuto != old) {
    SetZoomSpinRange(page, oem);
    Changed(page, oem);
  }
  // Automatic zoom shows the fitted value. For manual zoom a scale outside the limits, such as 10
  // under a minimum of 25, is replaced by 100 in the edit; the EN_CHANGE this causes lets
  // OnZoomChange store it.
  if (oem->bScaleAuto)
    ShowFitZoom(page, context, false);
  else if (oem->nScale < Cap_GetZoomMin() || oem->nScale > Cap_GetZoomMax())
    SetDlgItemInt(page, kZoom, 100, FALSE);
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// Manual zoom on a sheet of another host leaves booklet printing first,
// asking when the printer shows confirmation texts.
int OnZoomManual(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  CmnDevCap *cap = Cap();
  // Duplex values 3 and 4 are the booklet settings; with others the zoom change goes straight
  // through.
  if (Dlg_GetCheck(page, kZoomManual) == BST_CHECKED && !Sheet_IsUICoreSheet(context) &&
      (oem->nDuplex == 3 || oem->nDuplex == 4) && cap && cap->bCapBookletPrint) {
    const DevOption *device = Sheet_GetDeviceOptions(context);
    // An answer other than Yes puts the radio buttons back by hand. Nothing has been stored yet,
    // so the settings need no undoing.
    if (device && device->DisplayConstMsg && AskChange(72) != IDYES) {
      Dlg_SetCheck(page, kZoomAuto, BST_CHECKED);
      Dlg_SetCheck(page, kZoomManual, BST_UNCHECKED);
      Dlg_FocusItem(page, kZoomAuto);
      return 1;
    }
    // Booklet printing is switched off before OnZoomMode, so its constraint run judges manual zoom
    // without the booklet.
    oem->nDuplex = 1;
    if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) pub->dmDuplex = 1;
    WCHAR none[64] = {};
    LoadStringW(Module_GetImageResModule(), 9015, none, 64);
    // The host shows the setting by name, so the text comes from the picture module, with "None"
    // standing in when the string cannot be loaded.
    HostItemByName(context, 7, none[0] ? none : u"None");
  }
  return OnZoomMode(page, context, kZoomManual);
}

// The states and the picture after an edit's text changed; while the page
// writes its controls on activation, the activation refreshes them once at
// its end.
void RefreshUnlessActivating(HWND page, const PageContext *context) {
  const PageServiceArea *area = Area(context);
  if (area && area->bBasicsSettingActive) return;
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
}

// Stores each keystroke but runs no constraints, because a half-typed number is no real choice.
// OnZoomKillFocus runs them when the edit loses the focus.
int OnZoomChange(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const SHORT old = oem->nScale;
  ApplyZoom(page, context);
  if (oem->nScale != old) Changed(page, oem);
  RefreshUnlessActivating(page, context);
  return 1;
}

int OnZoomKillFocus(HWND page, const PageContext *context) {
  // A declined zoom is not reset: the focus returns to the edit so the user can correct it.
  if (Constraints(page, kZoom) == kCstDeclined) {
    Dlg_SetFocusItem(page, kZoom);
    Page_SetMsgResult(page, context, DWLP_MSGRESULT, 1);
    return 1;
  }
  Hints(page, context);
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

int OnCopiesChange(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const PageServiceArea *area = Area(context);
  const WORD old = oem->nCopies;
  if (!ApplyCopies(page, context)) return 0;
  // Unlike zoom, copies run their constraints on each change, except while activation is filling
  // the page, when the change comes from the page's own write.
  if (!(area && area->bBasicsSettingActive)) {
    if (Constraints(page, kCopies) == kCstDeclined) {
      Dlg_SetFocusItem(page, kCopies);
      // The setting is restored before the controls, because writing the edit sends another
      // EN_CHANGE, and that nested read then compares with the old value.
      oem->nCopies = old;
      ShowNumber(page, kCopies, kCopiesSpin, old);
      Page_SetMsgResult(page, context, DWLP_MSGRESULT, 1);
      return 1;
    }
    Hints(page, context);
  }
  if (oem->nCopies != old) Changed(page, oem);
  RefreshUnlessActivating(page, context);
  return 1;
}

// Carbon copy needs a copy tray: with none left selected it is switched
// off (told once) and its tray choice goes back to the defaults.
void CheckCarbonCopyTrays(HWND page, const PageContext *context, OEMDEV *oem) {
  auto &cc = oem->CarbonCopyTBL;
  if (!CarbonCopy_LacksTray(cc)) return;
  Msg_BoxInt(page, 7, 288, 0, MB_ICONEXCLAMATION, 0, 0);
  // The box is on the window just when My Tab hosts it there, so its absence is normal.
  if (Dlg_HasItem(page, kCarbonCopy)) Dlg_SetCheck(page, kCarbonCopy, BST_UNCHECKED);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  // Without default settings the current table is passed as its own default.
  CarbonCopy_SwitchOff(cc, def ? def->CarbonCopyTBL : cc);
}

int OnTray(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageServiceArea *area = Area(context);
  // Both values are saved, since a new tray can bring another paper type with it.
  const SHORT oldTray = oem->nDefaultSource, oldMedia = oem->nMediaType;
  if (area) area->holds[kHoldPaperSource] = {1, {}, oldTray};
  ApplyTray(page, context);
  const bool perTray = PerTrayMode();
  // The new tray's type is loaded before the constraint run, so the run judges the tray together
  // with its own paper.
  if (perTray)
    if (const PaperTypeInfo *slot = TraySlot(oem, oem->nDefaultSource)) {
      oem->nMediaType = slot->nPaperType2;
      ShowMediaType(page, context);
    }
  // Worked out before the constraints, so it stays true even if the tray is then put back. The
  // block below relies on this to reload the type of whichever tray ended up selected.
  const bool perTrayChange = perTray && oem->nDefaultSource != oldTray;
  if (Refused(Constraints(page, kTray))) {
    oem->nDefaultSource = oldTray;
    if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) pub->dmDefaultSource = oldTray;
    CmnDevCap *cap = Cap();
    // The automatic tray has no slot to reload from, so its type comes back from the saved value.
    // For another old tray the later block fetches it from the slot.
    if (cap && cap->bCapPaperSourceTraySetting && oldTray == AutoTray()) oem->nMediaType = oldMedia;
    ShowTray(page, oem);
  }
  if (area) area->holds[kHoldPaperSource].bActive = 0;
  Hints(page, context);
  if (oem->nDefaultSource != oldTray || oem->nMediaType != oldMedia) Changed(page, oem);
  if (perTrayChange) {
    ShowMediaType(page, context);
    if (const PaperTypeInfo *slot = TraySlot(oem, oem->nDefaultSource)) oem->nMediaType = slot->nPaperType2;
  }
  // Runs once the tray is settled, after a possible refusal.
  CheckCarbonCopyTrays(page, context, oem);
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// Default: every setting of the page that differs from the sheet's default
// takes the default, then one constraint run for the whole page.
int OnDefault(HWND page, const PageContext *context) {
  Dlg_FocusItem(page, kDefault);
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  if (!oem || !def) return 1;
  const SHORT oldScale = oem->nScale;
  bool changed = false;
  // Copies one setting from the defaults and answers true when it changed, so callers refresh a
  // control just then. A setting whose control is not in this window is left alone, which matters
  // on My Tab; id 0 means there is no control to look for.
  auto take = [&](int id, auto OEMDEV::*field) {
    if (id && !Dlg_HasItem(page, id)) return false;
    if (oem->*field == def->*field) return false;
    oem->*field = def->*field;
    changed = true;
    return true;
  };
  take(kOriginalSize, &OEMDEV::nPaperSize);
  take(kOutputSize, &OEMDEV::nOutPaperSize);
  take(0, &OEMDEV::byUnitInUserDefPaper);
  take(0, &OEMDEV::byUnitOutUserDefPaper);
  ShowSizes(page, context);
  Basics_RecalcPaperSizes(context);
  if (take(kTray, &OEMDEV::nDefaultSource)) ShowTray(page, oem);
  CmnDevCap *cap = Cap();
  // The type is left alone in one case: the model keeps types per tray, this window has no tray
  // control, and a tray other than the built-in automatic one is selected.
  if (!(cap && cap->bCapPaperSourceTraySetting) || Dlg_HasItem(page, kTray) || oem->nDefaultSource == kAutoTrayBuiltin)
    if (take(kMediaType, &OEMDEV::nMediaType)) ShowMediaType(page, context);
  // The edit's text is compared too, since it may show a number that was not stored. Rewriting
  // such text does not by itself count as a change.
  if (Dlg_HasItem(page, kCopiesSpin) &&
      (oem->nCopies != def->nCopies || EditValue(page, kCopies, nullptr) != oem->nCopies)) {
    if (oem->nCopies != def->nCopies) changed = true;
    oem->nCopies = def->nCopies;
    ShowNumber(page, kCopies, kCopiesSpin, oem->nCopies);
  }
  if (take(kCollate, &OEMDEV::bCollate)) {
    ShowCheck(page, kCollate, oem->bCollate);
    InvalidateRect(GetDlgItem(page, kCollatePicture), nullptr, TRUE);
  }
  if (take(kOffset, &OEMDEV::bJobOffset)) {
    ShowCheck(page, kOffset, oem->bJobOffset);
    InvalidateRect(GetDlgItem(page, kOffsetPicture), nullptr, TRUE);
  }
  if (take(kPortrait, &OEMDEV::nOrientation)) {
    ShowOrientation(page, oem);
    // The layout fix-ups follow the new orientation, as in ApplyOrientation; their results are not
    // needed because changed is already set.
    for (int (*fix)(const PageContext *) : {Fix_Binding, Fix_PageLayout, Fix_BookletOrder, Fix_LayoutMode})
      fix(context);
  }
  if (take(kZoomAuto, &OEMDEV::bScaleAuto)) {
    ShowZoomMode(page, oem);
    SetZoomSpinRange(page, oem);
  }
  // Tests the zoom mode after its default was taken. Under automatic zoom the scale is not copied
  // but worked out further down.
  if (!oem->bScaleAuto && take(kZoom, &OEMDEV::nScale)) ShowNumber(page, kZoom, kZoomSpin, oem->nScale);
  if (take(kPaperOption1, &OEMDEV::bPaperOption1)) ShowCheck(page, kPaperOption1, oem->bPaperOption1);
  if (take(kPaperOption2, &OEMDEV::bPaperOption2)) ShowCheck(page, kPaperOption2, oem->bPaperOption2);
  if (IsUITypeEnabled("_PRP_CONFIG_TYPE2") && Dlg_HasItem(page, kOutputMethod)) {
    ModelContext *ctx = Ctx_Current();
    const auto *table = ctx ? static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable) : nullptr;
    PageWorkArea *work = Sheet_GetWorkArea(context);
    const FixSettingRecord *fixed = work ? &work->fixSetting : nullptr;
    // The output method keeps its value when secure printing is forced or the setting is fixed by
    // a record; take comes last in the test so that it does not write in those cases.
    if (!Opt_IsFixSecurePrintOutput(cap, Sheet_GetDeviceOptions(context), table, fixed) &&
        !(fixed && FixSetting_IsFixed(fixed, "OutputMethod")) && take(kOutputMethod, &OEMDEV::nOutputMethod))
      ShowOutputMethod(page, context);
  }
  if (changed) {
    // Staple and punch are put right before the constraint run and again after it, because the run
    // may alter settings they depend on.
    Fix_StapleMode(context);
    Fix_PunchNum(oem);
    Constraints(page, 0);
    Fix_StapleMode(context);
    Fix_PunchNum(oem);
    Hints(page, context);
  }
  if (oem->bScaleAuto) {
    // The fit is worked out after the sizes and constraints are settled. An answer of 0 or less
    // means no fit, and the scale stays.
    const int fit = Paper_GetFitZoomCtx(nullptr, oem);
    if (fit > 0 && fit != oem->nScale) {
      oem->nScale = static_cast<SHORT>(fit);
      ShowNumber(page, kZoom, kZoomSpin, fit);
    }
  }
  if (changed || oem->nScale != oldScale) {
    Changed(page, oem);
    MarkMyTabModified(page, context);
  }
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// The paper setting popups (automatic tray 1898, per tray 1287).  The per-
// tray popup edits the trays' paper types, so the page's type goes into its
// tray's slot first and, after OK, comes back from the slot.
int OnPaperSettingPopup(HWND page, const PageContext *context, int id) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const bool perTray = id == kPaperSetting;
  if (perTray) StoreTrayMediaType(oem);
  // The popup edits the same private section the page uses, so there is no result to copy back,
  // just controls to refresh.
  const int answer =
      WithStatus(context, perTray ? PaperSettingDlg_Open : PaperSettingAutoTrayDlg_Open, page,
                 reinterpret_cast<LPARAM>(context));
  if (answer == 1) {
    CmnDevCap *cap = Cap();
    if (perTray && cap && !cap->bCapMediaTypeDetail) {
      ShowMediaType(page, context);
      // The automatic tray has no slot, so its type stays as it was.
      if (oem->nDefaultSource != AutoTray())
        if (const PaperTypeInfo *slot = TraySlot(oem, oem->nDefaultSource)) oem->nMediaType = slot->nPaperType2;
    }
    Changed(page, oem);
  }
  // The page is filled again after Cancel as well as after OK.
  Basics_OnSetActive(page, context);
  Basics_UpdateControlStates(page, context);
  return 1;
}

int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  // Child controls can send commands before WM_INITDIALOG has stored the context; those are
  // ignored.
  if (!context) return 0;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // The notification code is tested before the id, since one control sends several codes that need
  // different handling.
  if (code == CBN_SELENDOK) {
    if (id == kTray) return OnTray(page, context);
    if (id == kOriginalSize || id == kOutputSize) {
      const bool original = id == kOriginalSize;
      // A size change that affects more than its own combo asks for the whole page to be shown
      // again. The fitted zoom comes after the refill, which would otherwise overwrite it.
      if ((original ? OnOriginalSize(page, context) : OnOutputSize(page, context)) == kSizeShowPageAgain) {
        Basics_OnSetActive(page, context);
        ShowFitZoom(page, context, original);
        Basics_UpdateControlStates(page, context);
      }
      return 1;
    }
    if (id == kOutputMethod) return OnOutputMethod(page, context);
    if (id == kMediaType)
      return SimpleChange(page, context, id, &oem->nMediaType, ApplyMediaType, ShowMediaType, {});
    return 0;
  }
  if (code == EN_CHANGE) {
    if (id == kCopies) return OnCopiesChange(page, context);
    if (id == kZoom) return OnZoomChange(page, context);
    return 0;
  }
  if (code == EN_KILLFOCUS) {
    // Copies were already checked on EN_CHANGE, so losing the focus needs no work.
    if (id == kCopies) return 1;
    if (id == kZoom) return OnZoomKillFocus(page, context);
    return 0;
  }
  if (code != BN_CLICKED) return 0;
  switch (id) {
    case kPortrait:
    case kLandscape:
      return OnOrientation(page, context, id);
    case kZoomAuto:
      return OnZoomMode(page, context, id);
    case kZoomManual:
      return OnZoomManual(page, context);
    case kDefault:
      return OnDefault(page, context);
    case kCollate:
      return SimpleChange(page, context, id, &oem->bCollate, ApplyCollate,
                          [](HWND p, const PageContext *c) { ShowCheck(p, kCollate, Sheet_GetPrivateDevMode(c)->bCollate); },
                          {kCollatePicture});
    case kOffset:
    case kPaperOption1:
    case kPaperOption2:
      // The lambdas hold a reference to the table entry, which has static lifetime, and run before
      // SimpleChange returns.
      for (const CheckSetting &c : kCheckSettings)
        if (c.id == id)
          return SimpleChange(
              page, context, id, &(oem->*c.field),
              [&c](HWND p, const PageContext *ctx) { return ApplyCheck(p, c.id, &(Sheet_GetPrivateDevMode(ctx)->*c.field)); },
              [&c](HWND p, const PageContext *ctx) { ShowCheck(p, c.id, Sheet_GetPrivateDevMode(ctx)->*c.field); },
              {c.picture});
      return 0;
    case kAutoPaperSetting:
    case kPaperSetting:
      return OnPaperSettingPopup(page, context, id);
    case kUserSetting:
      return OnUserSetting(page, context);
    case kAuthentication:
      return OnAuthentication(page, context);
    case 1133:
    case 1134:
      Basics_UpdateControlStates(page, context);
      return 1;
    default:
      return 0;
  }
}

// ---- Drawing.

// A bitmap pair of the picture module: the mask with SRCAND, then the image
// with SRCINVERT, centred horizontally at the top of the item.
void DrawMaskedPair(const DRAWITEMSTRUCT *item, int image, int mask) {
  // The order of the two copies matters: the mask with SRCAND clears the shape on the background,
  // then SRCINVERT puts the image into the cleared area.
  HMODULE module = Module_GetImageResModule();
  HBITMAP bmMask = LoadBitmapW(module, MAKEINTRESOURCEW(mask));
  HBITMAP bmImage = LoadBitmapW(module, MAKEINTRESOURCEW(image));
  if (bmMask && bmImage) {
    BITMAP info{};
    GetObjectW(bmImage, sizeof info, &info);
    // An item 100 wide starting at 10 with a bitmap 32 wide gives 10 + 34 = 44.
    const int x = item->rcItem.left + (item->rcItem.right - item->rcItem.left - info.bmWidth) / 2;
    HDC dc = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(dc, bmMask);
    BitBlt(item->hDC, x, item->rcItem.top, info.bmWidth, info.bmHeight, dc, 0, 0, SRCAND);
    SelectObject(dc, bmImage);
    BitBlt(item->hDC, x, item->rcItem.top, info.bmWidth, info.bmHeight, dc, 0, 0, SRCINVERT);
    // The original bitmap goes back before the DC is deleted, so both loaded bitmaps are out of it
    // and can be deleted below.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  // Tested one by one, because one bitmap may have loaded when the other did not.
  if (bmMask) DeleteObject(bmMask);
  if (bmImage) DeleteObject(bmImage);
}

// The paper-type icon beside the tray: the information balloon, painted
// over the whole button; the button keeps its default drawing otherwise.
void DrawTrayPaperIcon(const DRAWITEMSTRUCT *item) {
  // A temporary hint record, made up for this one draw and freed on return. The item's rectangle
  // serves as the icon's place.
  auto record = std::make_unique<HintRecord>();
  record->state[0] = item->rcItem.left;
  record->state[1] = item->rcItem.top;
  record->state[2] = item->rcItem.right;
  record->state[3] = item->rcItem.bottom;
  record->controlId = kTrayPaperIcon;
  record->icon[0] = 198;
  record->icon[1] = 199;
  record->shown = 1;
  StopIcon_Blit(record.get(), item);
}

INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  // Null until the page has its context. Pictures that depend on a setting then draw nothing but
  // still count as handled.
  const OEMDEV *oem = context ? Sheet_GetPrivateDevMode(context) : nullptr;
  switch (item->CtlID) {
    case kOriginalSize:
      DrawOriginalSizeItem(page, context, item);
      return 1;
    case kOutputSize:
    case kMediaType:
      ColorAdj_DrawOwnerItem(page, item);
      return 1;
    case kTray:
      Popup_DrawOwnerItem(page, item);
      return 1;
    case kOutputMethod:
      DrawOutputMethodItem(page, item);
      return 1;
    case kHintIcon:
      Page_DrawHintIcon(item);
      return 1;
    case kIconPanel:
      Page_DrawIconPanel(item->hDC, &item->rcItem, page, Tooltip(page));
      return 1;
    case kOriginalIcon:
      DrawMaskedPair(item, 431, 432);
      return 1;
    case kOrientationPicture:
      if (oem) DrawMaskedPair(item, oem->nOrientation == 1 ? 192 : 408, oem->nOrientation == 1 ? 193 : 409);
      return 1;
    case kCollatePicture:
      if (oem) Cmn_DrawBitmapItem(item, oem->bCollate ? 194 : 196, oem->bCollate ? 195 : 197, 0, nullptr);
      return 1;
    case kOffsetPicture:
      if (oem) Cmn_DrawBitmapItem(item, oem->bJobOffset ? 6073 : 6075, oem->bJobOffset ? 6074 : 6076, 0, nullptr);
      return 1;
    case kHeader:
      Page_DrawPicture(kPageId, page, item->hDC, &item->rcItem, context, Sheet_GetStatusValue(context) ? 0x10000 : 0);
      return 1;
    case kTrayPaperIcon:
      DrawTrayPaperIcon(item);
      // Answers 0, unlike the other drawn items, so the button's default drawing is kept.
      return 0;
    default:
      for (int id : kHintPlaces)
        if (static_cast<int>(item->CtlID) == id) {
          Popup_PlaceHintIcon(page, item);
          return 1;
        }
      return 0;
  }
}

INT_PTR OnMeasureItem(MEASUREITEMSTRUCT *item) {
  if (item->CtlType != ODT_COMBOBOX) return 0;
  switch (item->CtlID) {
    case kOriginalSize:
    case kMediaType:
    case kTray:
    case kOutputSize:
      // Heights up to 20 become 16, while a taller one, such as 25 from a large font, is kept.
      // This needs no context, because fixed-height combos ask for their size before
      // WM_INITDIALOG.
      if (item->itemHeight <= 20) item->itemHeight = 16;
      return 1;
    case kOutputMethod:
      item->itemHeight = 32;
      return 1;
    default:
      return 0;
  }
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return 0;
  switch (header->code) {
    case PSN_SETACTIVE:
      return Basics_OnSetActive(page, context);
    case PSN_KILLACTIVE:
      return Basics_OnKillActive(page, context);
    case PSN_HELP:
      Help_Show(page, HELP_CONTEXT, 1000);
      return 0;
    case PSN_APPLY:
      // The sheet sends PSN_KILLACTIVE to the active page before applying, so the controls have
      // been read and checked by now. What remains is saving the user boxes, working out the sizes
      // and telling the host.
      SaveUserBoxes(context);
      Basics_RecalcPaperSizes(context);
      if (!Sheet_IsUICoreSheet(context)) Sheet_NotifyHostItem(context, 6);
      Page_SetMsgResult(page, context, DWLP_MSGRESULT, PSNRET_NOERROR);
      return 0;
    default:
      return 0;
  }
}

}  // namespace basics

using namespace basics;

int Basics_OnSetActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageServiceArea *area = Area(context);
  if (!oem) return 0;
  // While this is set, the EN_CHANGE messages caused by the fills below skip the constraint run
  // and the refresh. It must be cleared on the way out, or later typing would be treated the same
  // way.
  if (area) area->bBasicsSettingActive = 1;
  if (HWND sheet = GetParent(page)) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Moves the focus to the tab control; the 1 says that a window handle is passed. It is posted,
    // not sent, so it takes effect after the activation is over.
    if (tab) PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), 1);
  }
  // Custom paper types the device no longer names fall back to the default
  // type; the sheet then holds a change to apply.
  CmnDevCap *cap = Cap();
  if (cap && cap->bCapCustomMediaType && !Cst_ValidateTraySettings(oem, Sheet_GetDeviceOptions(context)))
    Changed(page, oem);
  // After a change on My Tab the common refresh runs the fix-ups; otherwise
  // the page updates lightly and runs them itself after filling.
  const bool refresh = Page_GetRefreshFlag(page) != 0;
  if (refresh) {
    Page_RefreshAfterChange(page, context, kPageId, 1, 0, 0x3f);
  } else {
    Constraints(page, 0);
    Hints(page, context);
    // The slot takes the page's type before ShowMediaType reads it back further down.
    StoreTrayMediaType(oem);
  }

  // The lists are filled before the settings are shown, because showing selects an entry by its
  // value.
  FillSizes(page, context);
  FillTrays(page);
  FillMediaTypes(page, context);
  ShowSizes(page, context);
  ShowZoomMode(page, oem);
  ShowNumber(page, kZoom, kZoomSpin, oem->nScale);
  ShowOrientation(page, oem);
  ShowTray(page, oem);
  ShowMediaType(page, context);
  ShowNumber(page, kCopies, kCopiesSpin, oem->nCopies);
  ShowCheck(page, kCollate, oem->bCollate);
  ShowCheck(page, kOffset, oem->bJobOffset);
  ShowCheck(page, kPaperOption1, oem->bPaperOption1);
  ShowCheck(page, kPaperOption2, oem->bPaperOption2);
  FillOutputMethods(page);
  ShowOutputMethod(page, context);
  Dlg_EnableItem(page, kZoom, !oem->bScaleAuto);
  Dlg_EnableItem(page, kZoomSpin, !oem->bScaleAuto);

  // The fix-ups are skipped after a common refresh, which has run them already. A result of 1
  // means a setting was altered, so the sheet is told that it has changes to apply.
  if (!refresh)
    for (int (*fix)(const PageContext *) :
         {Fix_NupForHost, Fix_BookletForHost, Fix_Binding, Fix_PageLayout, Fix_BookletOrder, Fix_LayoutMode})
      if (fix(context) == 1) {
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        EasySet_MarkModified(page, oem);
      }
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  if (area) area->bBasicsSettingActive = 0;
  return 0;
}

int Basics_OnKillActive(HWND page, const PageContext *context) {
  PageServiceArea *area = Area(context);
  CmnDevCap *cap = Cap();
  // Turns on the range messages in ApplyZoom and ApplyCopies. Both ways out clear it, or ordinary
  // typing would start to raise them.
  if (area) area->bBasicsValidating = 1;
  struct Step {
    int (*read)(HWND, const PageContext *);
    int focus;  // 0: none
  };
  // The order matters: the zoom mode is read before the zoom, whose range check depends on it. The
  // loop stops at the first refusal, and what earlier steps read stays stored.
  const Step steps[] = {
      {ApplyOriginalSize, kOriginalSize},
      {ApplyOutputSize, kOutputSize},
      {ApplyZoomMode, 0},
      {ApplyZoom, kZoom},
      {ApplyOrientation, 0},
      {cap && cap->bCapMediaTypeDetail ? nullptr : ApplyMediaType, kMediaType},
      {ApplyTray, kTray},
      {ApplyCopies, kCopies},
      {ApplyCollate, 0},
      {ApplyOutputMethod, 0},
      {[](HWND p, const PageContext *c) {
         OEMDEV *o = Sheet_GetPrivateDevMode(c);
         // Collate is left out because ApplyCollate has read it two steps earlier, with its
         // interleave question.
         for (const CheckSetting &k : kCheckSettings)
           if (k.id != kCollate) ApplyCheck(p, k.id, &(o->*k.field));
         return 1;
       },
       0},
  };
  for (const Step &s : steps) {
    if (!s.read || s.read(page, context)) continue;
    if (s.focus) Dlg_SetFocusItem(page, s.focus);
    // A message result of 1 keeps the sheet on this page, and the focus has gone to the control at
    // fault where the step names one.
    Page_SetMsgResult(page, context, DWLP_MSGRESULT, 1);
    if (area) area->bBasicsValidating = 0;
    return 1;
  }
  if (area) area->bBasicsValidating = 0;
  return 0;
}

INT_PTR Prc_DocPaper1Proc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  // Built at the first message and shared by later page windows in the process.
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  // Hooks see a message before the page does, WM_INITDIALOG included, and one that handles it ends
  // the processing here.
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  // Null until OnInitDialog has stored it, so the handlers for commands, notifications, drawing
  // and destruction check it.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      return 0;
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_DESTROY:
      // Undoes OnInitDialog: the page leaves My Tab's list and gives up its user boxes. A page
      // destroyed before it was set up has neither.
      if (context) {
        UnregisterFromMyTab(page, context);
        ReleaseUserBoxes(context);
      }
      return 0;
    case WM_PAINT:
      return Page_OnPaintLogo(page, wParam, lParam);
    case WM_HELP:
    case WM_CONTEXTMENU:
      ShowHelp(message, wParam, lParam, page);
      return 0;
    case WM_MEASUREITEM:
      return OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    default:
      return 0;
  }
}

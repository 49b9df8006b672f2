// The copy-protect editors: the simple dialog (198) that chooses the stamp
// text and the pattern; the tabbed frame (2124) with the print items page
// (2126) and the effect and pattern page (2145, or its reduced form 192);
// and the driver's own dialog (3270), whose shared controls the two page
// procedures serve.  Each writes the sheet's private section as its
// controls change; Cancel puts back the copy taken before anything
// changed, so the stamp the print items page turns on at opening is undone
// too.
#include <cstring>
#include <initializer_list>
#include <iterator>

#include <commctrl.h>

#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "composition/copy_protect.h"
#include "context/model_context.h"
#include "copy_protect/copy_protect_popups.h"
#include "copy_protect/editor_common.h"
#include "devcap/devcap.h"
#include "devcom/link/device_link.h"
#include "devmode_rules/public_update.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "edit_limits/edit_limits.h"
#include "font_faces/font_list.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "stamp/stamp_common.h"
#include "stamp/stamp_popups.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

using Ids = std::initializer_list<int>;

constexpr int kDefault = 1032, kHelp = 9, kReflect = 2581;
// The stamp list has the same id in dialogs 198, 2126 and 3270, and the pattern list in the
// dialogs that have one, which lets OnStamp and OnPattern serve them all.
constexpr int kStampCombo = 2129, kPatternCombo = 2155;
constexpr int kOwnText = 100;  // the string entry that stands for the user's own text

// Null without a current model context; DlgType and EditTable then fall back to type 1 and the
// first text set.
const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
// The dialog type; a model without one behaves as type 1.
int DlgType() {
  const CmnDevCap *cap = Cap();
  return cap && cap->nCapCopyProtect_DlgType ? cap->nCapCopyProtect_DlgType : 1;
}
// The copy-protect text set of the frame, its pages and the driver's dialog.
int EditTable() {
  const CmnDevCap *cap = Cap();
  return cap && cap->nCapCopyProtectColor == 2 ? CT_Dlg_CopyProtectDrvEdit_Second : CT_Dlg_CopyProtectDrvEdit_First;
}
// Null for a window that has no state, that is before Attach and after Detach.
const PageContext *SheetOf(HWND d) {
  stamp::State *s = stamp::StateOf(d);
  return s ? s->page : nullptr;
}
bool CanChange(HWND d) { return Sheet_CanChange(SheetOf(d)) != 0; }
// A printer handle that is null or INVALID_HANDLE_VALUE counts as not mono, so the colour controls
// stay usable.
bool MonoDriver(HWND d) {
  HANDLE printer = Sheet_GetPrinterHandle(SheetOf(d));
  return printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr);
}
void EnableAll(HWND d, Ids ids, bool on) {
  for (int id : ids) Dlg_EnableItem(d, id, on);
}
// A value that is not in the list clears the selection, so the combo does not go on showing an
// earlier choice.
void SelectValue(HWND d, int id, int32_t value) {
  if (Dlg_SelectComboByValue(d, id, value) < 0) Dlg_SetComboCurSel(d, id, -1);
}
// A page's state: its own, or in the driver's dialog the one both page
// procedures share (the first to open makes it and takes the copy for
// Cancel before anything changes).
stamp::State *AttachOnce(HWND d, LPARAM lParam) {
  // In the frame each page is a window of its own and gets its own state. In the driver's dialog
  // both page procedures pass the same window, and the second must find the first one's state: a
  // fresh copy would already hold the stamp that Init2126 may have turned on.
  if (stamp::State *s = stamp::StateOf(d)) return s;
  stamp::State *s = stamp::Attach(d, lParam);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(d, Ctx_HintRecords(ctx));
  s->tip = StopIcon_CreateToolWnd(d);
  return s;
}
bool AskedLeave(HWND page, UINT message) { return cpe::PageLets(page, message); }

// The stamp text: a fixed stamp or a registration slot, three fields.
void OnStamp(HWND d) {
  OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  // Saved before WO_GetStampItem takes the combo's choice into the settings. The three fields
  // describe one choice together, so a refusal puts them back together and selects the old entry
  // again.
  const BYTE type = oem->nStampType, fixed = oem->nFixedStamp, record = oem->nRecordStamp;
  if (!WO_GetStampItem(d, SheetOf(d))) return;
  if (cpe::Refused(d, kStampCombo, stamp::StateOf(d)->tip)) {
    oem->nStampType = type;
    oem->nFixedStamp = fixed;
    oem->nRecordStamp = record;
    WO_SelectStampItem(d, SheetOf(d));
  }
}
// The same sequence as for the stamp, store, check and put back, for the single field
// nBackPattern.
void OnPattern(HWND d) {
  OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  const BYTE old = oem->nBackPattern;
  if (!WO_GetPatternItem(d, SheetOf(d))) return;
  if (cpe::Refused(d, kPatternCombo, stamp::StateOf(d)->tip)) {
    oem->nBackPattern = old;
    WO_SelectPatternItem(d, SheetOf(d));
  }
}

// ---- The simple dialog (198).

constexpr int k198 = 198;
const DWORD k198Help[] = {2367, 4731, 2129, 4731, 2154, 4920, 2155, 4920, 1069, DWORD(-1), 1032, 9510, 0, 0};

// Only switches off. OK, Cancel and Help are not listed, so a sheet that may not be changed can
// still be looked at and closed.
void Enable198(HWND d) {
  if (!CanChange(d)) EnableAll(d, {2367, kStampCombo, 2154, kPatternCombo, kDefault}, false);
}

// Attach comes first for the copy that Cancel restores. The lists are filled ahead of the
// constraint run and selected after it, so the selection shows the settings as that run left them.
void Init198(HWND d, LPARAM lParam) {
  stamp::State *s = stamp::Attach(d, lParam);
  stamp::SetTexts(d, k198, CT_Dlg_CopyProtectEdit);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(d, Ctx_HintRecords(ctx));
  WO_FillStampCombo(d, s->page);
  WO_FillPatternCombo(d, s->page);
  cpe::Refused(d, 0, nullptr);
  DispHintControl_Impl(d, s->page, k198);
  WO_SelectStampItem(d, s->page);
  WO_SelectPatternItem(d, s->page);
  Enable198(d);
}

// Resets the fields behind the two combos. When ResetToDefaults reports failure, the controls are
// left as they are.
void Default198(HWND d) {
  if (!cpe::ResetToDefaults(d, SheetOf(d),
                            {CPE_FIELD(nStampType), CPE_FIELD(nFixedStamp), CPE_FIELD(nRecordStamp),
                             CPE_FIELD(nBackPattern)}))
    return;
  WO_SelectStampItem(d, SheetOf(d));
  WO_SelectPatternItem(d, SheetOf(d));
  cpe::Refused(d, 0, nullptr);
  DispHintControl_Impl(d, SheetOf(d), k198);
  Enable198(d);
}

BOOL Command198(HWND d, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK:
      // Both combos are read once more, so a selection that came without CBN_SELENDOK is stored as
      // well.
      WO_GetStampItem(d, SheetOf(d));
      WO_GetPatternItem(d, SheetOf(d));
      EndDialog(d, IDOK);
      return TRUE;
    case IDCANCEL: stamp::CancelDialog(d); return TRUE;
    case kHelp: Help_Show(d, HELP_CONTEXT, 4700); return FALSE;
    case kDefault: Default198(d); return TRUE;
    case kStampCombo:
      if (code == CBN_SELENDOK) OnStamp(d), Enable198(d);
      return code == CBN_SELENDOK;
    case kPatternCombo:
      if (code == CBN_SELENDOK) OnPattern(d), Enable198(d);
      return code == CBN_SELENDOK;
    default: return FALSE;
  }
}

// ---- The print items page (2126).

constexpr int k2126 = 2126;
// The print items, one row per check box. Show2126 sets the boxes from the rows, Command2126 finds
// a clicked box among them, and AnyItem and CanLeave are given them to judge the page.
const cpe::CheckItem kChecks[] = {{2128, CPE_FIELD(bStamp)},
                                  {2130, CPE_FIELD(bTimeDate)},
                                  {2134, CPE_FIELD(bSerialNo)},
                                  {2135, CPE_FIELD(bDistributionNumber)},
                                  {2139, CPE_FIELD(bJobNumber)}};
const DWORD k2126Help[] = {2127, 4720, 2128, 4730, 2129, 4730, 2130, 4740, 2131, 4750, 2132, 4750, 2133, 4760,
                           2134, 4770, 2135, 4780, 2136, 4790, 2137, 4790, 2138, 4800, 2139, 4810, 2140, 4820,
                           2141, 4830, 2142, 4830, 2143, 4840, 2144, 4840, 2581, 4850, 1032, 9510, 0, 0};
// The cells run opposite to the values: angle 0 is cell 2, angle 1 is cell 1 and other values are
// cell 0.
int AngleCell(int32_t v) { return v == 0 ? 2 : v == 1 ? 1 : 0; }
int OneCell(int32_t v) { return v == 1 ? 1 : 0; }

// The stamp, date and number controls follow their check boxes. The read-only step comes last so
// that it overrides the boxes; buttons 2133 and 2138 are not in its list and keep the state their
// box gave them.
void Enable2126(HWND d) {
  const OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  Dlg_EnableItem(d, kStampCombo, oem->bStamp != 0);
  EnableAll(d, {2131, 2132, 2133}, oem->bTimeDate != 0);
  EnableAll(d, {2136, 2137, 2138}, oem->bDistributionNumber != 0);
  // For dialog type 2 the distribution number with its controls and the job number are taken off
  // the page. The fields behind them are not changed here.
  if (DlgType() == 2)
    for (int id : {2230, 2135, 2136, 2137, 2138, 2139}) Dlg_ShowItem(d, id, SW_HIDE);
  if (!CanChange(d))
    EnableAll(d, {2127, 2128, 2129, 2130, 2131, 2132, 2134, 2135, 2136, 2137, 2139, 2140, 2141, 2142, 2143, 2144,
                  kReflect, kDefault},
              false);
}

// Copies the settings into the controls and expects the lists to be filled, since an entry can be
// selected only once it is there. 2144 is tested for because not every template needs to have it.
void Show2126(HWND d) {
  const OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  for (const cpe::CheckItem &c : kChecks) Dlg_SetCheck(d, c.id, cpe::Get(oem, c.field) ? BST_CHECKED : BST_UNCHECKED);
  WO_SelectStampItem(d, SheetOf(d));
  cpe::ShowDateTime(d, 2132, oem);
  cpe::ShowStartNumber(d, 2137, oem);
  SelectValue(d, 2142, oem->nPatternSize);
  if (Dlg_HasItem(d, 2144)) SelectValue(d, 2144, oem->nAngle);
}

// Rebuilds the page from the settings at opening, when the tab is shown and after a successful
// read with button 2581. The order is constraints, lists, values, enabling: values need filled
// lists, and the enabling must see the settings as the constraints left them.
void Refresh2126(HWND d) {
  const OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  cpe::Refused(d, 0, nullptr);
  WO_FillStampCombo(d, SheetOf(d));
  cpe::FillCombo(d, 2142, BL_CopyProtectTextSizeList, oem->nPatternSize);
  if (Dlg_HasItem(d, 2144)) cpe::FillCombo(d, 2144, BL_CopyProtectTextAngleList, oem->nAngle, 32);
  Show2126(d);
  Enable2126(d);
}

void Init2126(HWND d, LPARAM lParam) {
  stamp::State *s = AttachOnce(d, lParam);
  stamp::SetTexts(d, k2126, EditTable());
  OEMDEV *oem = stamp::Settings(d);
  // With no print item on, the stamp is turned on as fixed stamp 1, so the page opens in a state
  // that it can be left in. Cancel undoes this, because the frame's copy, or the one AttachOnce
  // takes in the driver's dialog, is older than the change.
  if (oem && !cpe::AnyItem(oem, kChecks, std::size(kChecks))) {
    oem->bStamp = 1;
    oem->nStampType = 0;
    oem->nFixedStamp = 1;
  }
  // -1 means that no box has been switched off last; Command2126 puts an id here.
  s->lastUnchecked = -1;
  Refresh2126(d);
  cpe::HideReflectWithoutDevice(d, s->page, kReflect);
}

// The reset covers fields that are edited in the date and number dialogs too, so Show2126 has to
// renew the texts 2132 and 2137 along with the boxes and combos.
void Default2126(HWND d) {
  if (!cpe::ResetToDefaults(d, SheetOf(d),
                            {CPE_FIELD(bStamp), CPE_FIELD(nStampType), CPE_FIELD(nFixedStamp), CPE_FIELD(nRecordStamp), CPE_FIELD(bTimeDate),
        CPE_FIELD(CP_DateTime.wDateFormat), CPE_FIELD(CP_DateTime.bTimeFormat), CPE_FIELD(CP_DateTime.wTimeFormat),
        CPE_FIELD(bSerialNo), CPE_FIELD(bDistributionNumber), CPE_FIELD(dwStartNumber), CPE_FIELD(bDigit),
        CPE_FIELD(bJobNumber), CPE_FIELD(nPatternSize), CPE_FIELD(nAngle)}))
    return;
  Show2126(d);
  cpe::Refused(d, 0, stamp::StateOf(d)->tip);
  Enable2126(d);
}

BOOL Command2126(HWND d, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  stamp::State *s = stamp::StateOf(d);
  OEMDEV *oem = stamp::Settings(d);
  if (!oem) return FALSE;
  for (const cpe::CheckItem &c : kChecks)
    if (c.id == id) {
      if (code != BN_CLICKED) return FALSE;
      // The id is kept when OnCheck returns false and cleared to -1 when it returns true.
      // WM_TABPAGE_LEAVE later hands it to CanLeave.
      s->lastUnchecked = cpe::OnCheck(d, oem, c, s->tip) ? -1 : id;
      Enable2126(d);
      return TRUE;
    }
  switch (id) {
    case kStampCombo:
      if (code != CBN_SELENDOK) return FALSE;
      OnStamp(d);
      Enable2126(d);
      return TRUE;
    case 2142:
    case 2144:
      if (code != CBN_SELENDOK) return FALSE;
      cpe::OnCombo(d, oem, id, id == 2142 ? CPE_FIELD(nPatternSize) : CPE_FIELD(nAngle), s->tip);
      Enable2126(d);
      return TRUE;
    case 2133:
      // The target is set before opening, because the dialog itself is given just the page
      // context. After OK the text is written anew from the settings; after another result it can
      // stay.
      DateTimeDlg_SetTarget(s->page, 1);
      if (DateTimeDlg_Open(d, reinterpret_cast<LPARAM>(s->page)) == IDOK) cpe::ShowDateTime(d, 2132, oem);
      return TRUE;
    case 2138:
      ShareNumberDlg_SetTarget(s->page, 1);
      if (ShareNumberDlg_Open(d, reinterpret_cast<LPARAM>(s->page)) == IDOK) cpe::ShowStartNumber(d, 2137, oem);
      return TRUE;
    case kReflect:
      // The full refresh is used and not just Show2126, so that the stamp list is filled again
      // too.
      if (WO_MarkDeviceTintBlocks(s->page, d, 1)) Refresh2126(d);
      return TRUE;
    case kDefault: Default2126(d); return TRUE;
    default: return FALSE;
  }
}

// ---- The effect and pattern page (2145; 192 for dialog type 2).

const DWORD k2145Help[] = {2147, 4870, 2148, 4880, 2149, 4890, 2150, 4900, 2151, 4900, 2152, 4910, 2153, 4910,
                           2154, 4920, 2155, 4920, 2156, 4930, 2157, 4930, 2158, 4940, 2159, 4950, 2160, 4960,
                           2161, 4960, 2162, 4970, 2105, 4970, 2164, 4980, 2581, 4850, 1032, 9510, 0, 0};
// One combo of the page with its list and the field behind it. The same rows drive filling,
// showing and storing, so a new combo needs a row here and also its place in Enable2145, Draw2145
// and WM_MEASUREITEM.
struct Combo {
  int id;
  BuiltinList list;
  cpe::Field field;
  int height;
  bool fullOnly;  // shown and stored only by the full page of dialog type 1
};
const Combo k2145Combos[] = {{2151, BL_CopyProtectEffectList, CPE_FIELD(nPattern), 32, false},
                             {2153, BL_CopyProtectPlacementList, CPE_FIELD(nCPE_CP_Placement), 32, false},
                             {2157, BL_CPE_CP_Color, CPE_FIELD(nCPE_CP_Color), 0, false},
                             {2161, BL_CopySecurityPlacementList, CPE_FIELD(nCPE_SS_Placement), 32, true},
                             {2105, BL_CPE_SS_Color, CPE_FIELD(nCPE_SS_Color), 0, true}};
// The one place that chooses between the two forms. The template, the text lookup and the device
// hook all take the id from here and so agree on which page is open.
int PageId2145() { return DlgType() == 2 ? 192 : 2145; }

// Whether a colour entry shows its mark: in the driver's own dialog,
// magenta and cyan are marked while the job prints in colour mode 1 or 2
// and black is not; elsewhere the constraint engine's mark.  Decided while
// drawing; the shared lists keep the engine's marks.
bool ShowMark(HWND d, const DRAWITEMSTRUCT *item) {
  const bool engine = cpe::MarkOf(item);
  const CmnDevCap *cap = Cap();
  const OEMDEV *oem = stamp::Settings(d);
  // The engine's mark stands where there is nothing to decide on: no settings, a model whose
  // nCapCopyProtect is not 256, or a row without an entry, which has itemID -1.
  if (!cap || cap->nCapCopyProtect != 256 || !oem || !item || item->itemID == UINT(-1)) return engine;
  const auto *e = reinterpret_cast<const OptionRecord *>(item->itemData);
  if (!e || item->itemData == ULONG_PTR(CB_ERR)) return engine;
  // Traced through: in mode 3 no entry is marked; in mode 1 or 2 value 1 is unmarked, 6 and 7 are
  // marked, and other values keep the engine's mark.
  if (oem->nColorMode != 1 && oem->nColorMode != 2) return false;
  if (e->value == 1) return false;
  if (e->value == 6 || e->value == 7) return true;
  return engine;
}

// The method decides which half of the page is usable. The two steps after it only switch off, so
// a locked sheet and a mono printer override the method. Buttons 2158 and 2164, which open the
// colour dialogs, are left out of the locked sheet's lists and keep the state the method gave
// them.
void Enable2145(HWND d) {
  const OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  // Without the method's radios (the reduced page, the driver's dialog) the
  // copy-protect controls are the only ones offered: they stay usable.
  const bool protect = oem->bCompositeMethod != 0 || !Dlg_HasItem(d, 2147);
  for (int id = 2149; id <= 2158; ++id) Dlg_EnableItem(d, id, protect);
  EnableAll(d, {2159, 2160, 2161, 2162, 2105, 2164}, !protect);
  if (!CanChange(d)) {
    for (int id = 2147; id <= 2157; ++id) Dlg_EnableItem(d, id, 0);
    EnableAll(d, {2159, 2160, 2161, 2162, 2105, kReflect, kDefault}, false);
  }
  if (MonoDriver(d)) EnableAll(d, {2156, 2157, 2162, 2105}, false);
}

// Serves the full page, the reduced page and the driver's dialog, hence the tests for controls
// that may be absent. Rows marked fullOnly are left unselected unless the dialog type is 1.
void Show2145(HWND d) {
  const OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  Dlg_SetCheck(d, 2147, oem->bCompositeMethod ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SetCheck(d, 2148, oem->bCompositeMethod ? BST_UNCHECKED : BST_CHECKED);
  const bool full = DlgType() == 1;
  for (const Combo &c : k2145Combos)
    if ((full || !c.fullOnly) && Dlg_HasItem(d, c.id)) SelectValue(d, c.id, cpe::Get(oem, c.field));
  if (full && Dlg_HasItem(d, kPatternCombo)) WO_SelectPatternItem(d, SheetOf(d));
}

// constraints is false at opening, because the print items page opens first, in the frame as in
// the driver's dialog, and has just run them. A tab change and button 2581 pass true.
void Refresh2145(HWND d, bool constraints) {
  const OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  if (constraints) cpe::Refused(d, 0, nullptr);
  for (const Combo &c : k2145Combos)
    if (Dlg_HasItem(d, c.id)) cpe::FillCombo(d, c.id, c.list, cpe::Get(oem, c.field), c.height);
  if (Dlg_HasItem(d, kPatternCombo)) WO_FillPatternCombo(d, SheetOf(d));
  Show2145(d);
  Enable2145(d);
}

void Init2145(HWND d, LPARAM lParam) {
  stamp::State *s = AttachOnce(d, lParam);
  stamp::SetTexts(d, PageId2145(), EditTable());
  Refresh2145(d, false);
  const CmnDevCap *cap = Cap();
  // The colour combos are hidden after they were filled, so the fields behind them keep their
  // values.
  if (cap && (cap->nCapCopyProtectColor == 2 || cap->nCapCopyProtectColor == 0))
    for (int id : {2156, 2157, 2162, 2105}) Dlg_ShowItem(d, id, SW_HIDE);
  cpe::HideReflectWithoutDevice(d, s->page, kReflect);
}

void Default2145(HWND d) {
  // Density and contrast are reset as well, although they show just in the colour dialogs behind
  // 2158 and 2164.
  if (!cpe::ResetToDefaults(d, SheetOf(d), {CPE_FIELD(bCompositeMethod), CPE_FIELD(nPattern), CPE_FIELD(nBackPattern),
                       CPE_FIELD(nCPE_CP_Placement), CPE_FIELD(nCPE_CP_Color), CPE_FIELD(nCPE_SS_Placement),
                       CPE_FIELD(nCPE_SS_Color), CPE_FIELD(nCPE_CP_Density), CPE_FIELD(nCPE_CP_Contrast),
                       CPE_FIELD(nCPE_SS_Density)}))
    return;
  Show2145(d);
  cpe::Refused(d, 0, stamp::StateOf(d)->tip);
  // The picture in 2146 is chosen by bCompositeMethod, which the reset may have changed, so it has
  // to be painted again.
  if (DlgType() == 1) InvalidateRect(GetDlgItem(d, 2146), nullptr, TRUE);
  Enable2145(d);
}

// Radio 2147 stands for method 1 and 2148 for method 0. The pair is set by hand, the method stored
// and then checked; a refusal puts back the field and both radios. The picture is repainted either
// way, as it follows the method.
void OnMethod(HWND d, int id) {
  OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  Dlg_SetCheck(d, id, BST_CHECKED);
  Dlg_SetCheck(d, id == 2147 ? 2148 : 2147, BST_UNCHECKED);
  const BYTE old = oem->bCompositeMethod;
  oem->bCompositeMethod = id == 2147 ? 1 : 0;
  if (cpe::Refused(d, id, stamp::StateOf(d)->tip)) {
    oem->bCompositeMethod = old;
    Dlg_SetCheck(d, 2147, old ? BST_CHECKED : BST_UNCHECKED);
    Dlg_SetCheck(d, 2148, old ? BST_UNCHECKED : BST_CHECKED);
  }
  InvalidateRect(GetDlgItem(d, 2146), nullptr, TRUE);
}

BOOL Command2145(HWND d, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  stamp::State *s = stamp::StateOf(d);
  OEMDEV *oem = stamp::Settings(d);
  if (!oem) return FALSE;
  // Combos from the table are handled before the switch, which is left with the radios, the
  // pattern list and the buttons.
  for (const Combo &c : k2145Combos)
    if (c.id == id) {
      if (code != CBN_SELENDOK) return FALSE;
      cpe::OnCombo(d, oem, id, c.field, s->tip);
      Enable2145(d);
      return TRUE;
    }
  switch (id) {
    case 2147:
    case 2148:
      if (code != BN_CLICKED) return FALSE;
      OnMethod(d, id);
      Enable2145(d);
      return TRUE;
    case kPatternCombo:
      if (code != CBN_SELENDOK) return FALSE;
      OnPattern(d);
      Enable2145(d);
      return TRUE;
    case 2158:
      // The colour dialog writes to the settings itself, so after OK the page's combo has to catch
      // up. Cancel has put the old colour back, which the combo still shows.
      if (UCopyCAdjustDlg_Open(d, reinterpret_cast<LPARAM>(s->page)) == IDOK) SelectValue(d, 2157, oem->nCPE_CP_Color);
      return TRUE;
    case 2164:
      if (PspCAdjustDlg_Open(d, reinterpret_cast<LPARAM>(s->page)) == IDOK && Dlg_HasItem(d, 2105))
        SelectValue(d, 2105, oem->nCPE_SS_Color);
      return TRUE;
    case kReflect:
      if (WO_MarkDeviceTintBlocks(s->page, d, 1)) Refresh2145(d, true);
      return TRUE;
    case kDefault: Default2145(d); return TRUE;
    default: return FALSE;
  }
}

// False tells the page procedure that the control is not drawn here. The caller makes sure that
// item is not null, since its id is read at once.
bool Draw2145(HWND d, const DRAWITEMSTRUCT *item) {
  const OEMDEV *oem = stamp::Settings(d);
  switch (item->CtlID) {
    case 2146:
      if (oem && oem->bCompositeMethod) Dlg_DrawBitmapItem(d, item, 11110, 11111);
      else Dlg_DrawBitmapItem(d, item, 11108, 11109);
      return true;
    case 2151: cpe::DrawPictureItem(item, 11106, 11107, OneCell); return true;
    case 2153:
    case 2161: cpe::DrawPictureItem(item, 11104, 11105, OneCell); return true;
    case 2157: cpe::DrawColourItem(item, true, ShowMark(d, item)); return true;
    case 2105: cpe::DrawColourItem(item, false, ShowMark(d, item)); return true;
    default: return false;
  }
}

// ---- What every procedure here does first.

bool Preamble(int dialogId, HWND d, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *result) {
  // True means that the hook has answered: the procedure must return result at once, and the combo
  // tips do not get the message.
  if (quality::OfferToDeviceHook(dialogId, d, message, wParam, lParam, result)) return true;
  PageHook_Combo(d, message, wParam, lParam);
  return false;
}

// ---- The tabbed frame (2124).

constexpr int kFrame = 2124, kTabs = 2125;
const DWORD kNoHelp[] = {0, 0};
const int kFrameHelpButtons[] = {1, 2, 9, 0};

HWND PageAt(HWND frame, int index) { return cpe::TabPageAt(frame, kTabs, index); }
int CurrentTab(HWND frame) { return static_cast<int>(SendDlgItemMessageW(frame, kTabs, TCM_GETCURSEL, 0, 0)); }

// Showing and enabling go together, so a page behind the other tab takes neither mouse nor
// keyboard input.
void ShowPage(HWND page, bool shown) {
  if (!page) return;
  ShowWindow(page, shown ? SW_SHOW : SW_HIDE);
  EnableWindow(page, shown);
}

// Creates both pages; false (the pages made so far destroyed) when one
// cannot be made.
bool CreatePages(HWND frame) {
  // The print items page must stay first: FrameOk looks for it at index 0, and its opening runs
  // the constraints that Init2145 leaves out.
  const int templates[2] = {k2126, PageId2145()};
  const DLGPROC procs[2] = {CopyProtectPage2126_Proc, CopyProtectPage2145_Proc};
  HWND tab = GetDlgItem(frame, kTabs);
  RECT area{};
  GetWindowRect(tab, &area);
  // With FALSE the message turns the tab control's window rectangle into the area left for the
  // pages. The result is in screen coordinates until the next call makes it relative to the frame,
  // the parent of the pages.
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  Cmn_ScreenToClientRect(frame, &area);
  HWND made[2] = {};
  for (int j = 0; j < 2; ++j) {
    made[j] = Popup_CreateChildDialog(frame, templates[j], procs[j], reinterpret_cast<LPARAM>(SheetOf(frame)));
    if (!made[j]) {
      // Pages not made yet are null and skipped. The tab items go as well, because their lParam
      // holds windows that no longer exist.
      for (HWND w : made)
        if (w) DestroyWindow(w);
      SendMessageW(tab, TCM_DELETEALLITEMS, 0, 0);
      return false;
    }
    // The reduced page takes the full page's caption.
    WCHAR title[64] = {};
    cpe::TableTextOf(EditTable(), j == 1 ? 2145 : templates[j], title, std::size(title));
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = title;
    item.lParam = reinterpret_cast<LPARAM>(made[j]);
    SendMessageW(tab, TCM_INSERTITEMW, j, reinterpret_cast<LPARAM>(&item));
    RECT own{}, itemRect{};
    GetWindowRect(made[j], &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    const int tabHeight =
        SendMessageW(tab, TCM_GETITEMRECT, j, reinterpret_cast<LPARAM>(&itemRect)) ? itemRect.bottom - itemRect.top : 0;
    // The page is centred across the area: with edges at 10 and 410 and a page 300 wide, the left
    // edge is 210 - 150 = 60.
    SetWindowPos(made[j], HWND_TOP, (area.left + area.right) / 2 - width / 2, area.top + tabHeight, width, height,
                 SWP_NOREDRAW);
    if (j == 0) {
      SendMessageW(made[j], WM_TABPAGE_REFRESH, 0, 0);
      ShowPage(made[j], true);
    } else {
      ShowPage(made[j], false);
    }
  }
  return true;
}

void InitFrame(HWND frame, LPARAM lParam) {
  // The copy for Cancel is taken before the first page may turn on an item.
  stamp::State *s = stamp::Attach(frame, lParam);
  // With nAutoAcquisition set, the tint blocks are marked before the pages exist, so their lists
  // are filled with the result from the start. The wait cursor ends with the block.
  const DevOption *device = Sheet_GetDeviceOptions(s->page);
  if (device && device->nAutoAcquisition) {
    WaitCursor wait;
    WO_MarkDeviceTintBlocks(s->page, frame, 0);
  }
  stamp::SetTexts(frame, kFrame, EditTable());
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(frame, Ctx_HintRecords(ctx));
  // A frame without both pages is of no use. Closing through CancelDialog also puts the settings
  // back.
  if (!CreatePages(frame)) {
    stamp::CancelDialog(frame);
    return;
  }
  // Posted and not sent, so the focus moves after the dialog manager has finished opening the
  // frame. The lParam TRUE says that wParam is a window handle.
  PostMessageW(frame, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(frame, kTabs)), TRUE);
}

void FrameOk(HWND frame) {
  // The visible page is asked first, then the print items page unless it is the same one, which
  // keeps it from being asked twice. A refusal from either leaves the frame open, and the second
  // kind also brings the print items to the front.
  const int tab = CurrentTab(frame);
  HWND current = PageAt(frame, tab);
  if (!AskedLeave(current, WM_TABPAGE_LEAVE)) return;
  // At least one print item, also when the other page is shown.
  HWND items = PageAt(frame, 0);
  if (items != current && !AskedLeave(items, WM_TABPAGE_LEAVE)) {
    ShowPage(current, false);
    // TCM_SETCURSEL sends neither TCN_SELCHANGING nor TCN_SELCHANGE, so the work FrameNotify does
    // at a tab change is done by hand around this call.
    SendDlgItemMessageW(frame, kTabs, TCM_SETCURSEL, 0, 0);
    SendMessageW(items, WM_TABPAGE_REFRESH, 0, 0);
    ShowPage(items, true);
    return;
  }
  EndDialog(frame, IDOK);
}

INT_PTR FrameNotify(HWND frame, const NMHDR *h) {
  if (!h || h->idFrom != UINT_PTR(kTabs)) return FALSE;
  // During TCN_SELCHANGING the current tab is still the old one and during TCN_SELCHANGE already
  // the new one, so the first branch hides a page and the second refreshes and shows one.
  if (h->code == static_cast<UINT>(TCN_SELCHANGING)) {
    const int tab = CurrentTab(frame);
    if (tab < 0) return FALSE;
    HWND page = PageAt(frame, tab);
    if (!AskedLeave(page, WM_TABPAGE_LEAVE)) {
      // The answer to a notification goes through DWLP_MSGRESULT and counts when the procedure
      // returns TRUE; 1 keeps the old tab.
      SetWindowLongPtrW(frame, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    ShowPage(page, false);
    SetWindowLongPtrW(frame, DWLP_MSGRESULT, 0);
    return FALSE;
  }
  if (h->code == static_cast<UINT>(TCN_SELCHANGE)) {
    if (HWND page = PageAt(frame, CurrentTab(frame))) {
      SendMessageW(page, WM_TABPAGE_REFRESH, 0, 0);
      ShowPage(page, true);
    }
    return TRUE;
  }
  return FALSE;
}

BOOL FrameCommand(HWND frame, WPARAM wParam) {
  const int id = LOWORD(wParam);
  switch (id) {
    case IDOK: FrameOk(frame); return TRUE;
    case IDCANCEL: stamp::CancelDialog(frame); return TRUE;
    case kHelp: Help_Show(frame, HELP_CONTEXT, 4700); return FALSE;
    // Buttons that reach the frame are passed to the visible page as a click: MAKEWPARAM(id, 0)
    // carries the code BN_CLICKED, which is 0. An id that the page does not handle ends in the
    // default of its switch.
    case kDefault:
    case 2133:
    case 2138:
    case 2158:
    case 2164:
      if (HWND page = PageAt(frame, CurrentTab(frame)))
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
      return FALSE;
    default: return FALSE;
  }
}

// ---- The driver's own dialog (3270).

constexpr int kDriver = 3270, kOwnTextEdit = 1678, kFont = 1350;
const DWORD k3270Help[] = {2150, 5831, 2151, 5831, 2152, 5832, 2153, 5832, 2154, 5833, 2155, 5833, 2156, 5834,
                           2157, 5834, 1683, 5835, 2129, 5835, 1678, 5835, 1685, 5836, 1350, 5836, 2141, 5837,
                           2142, 5837, 2143, 5838, 2144, 5838, 1032, 9510, 0, 0};

// Reads the combo and not the settings, so the stamp list must be filled and selected before this
// is asked. False also when no value can be read.
bool OwnTextChosen(HWND d) {
  int32_t value = 0;
  return Dlg_GetComboSelValue(d, kStampCombo, &value) && value == kOwnText;
}

void SelectFont(HWND d, const OEMDEV *oem) {
  // The buffer is zeroed and larger than the field, so a name that fills the field completely
  // still ends with a zero. The own text is handled the same way below.
  WCHAR face[33] = {};
  std::memcpy(face, oem->szCPFontName, sizeof oem->szCPFontName);
  // -1 starts the search at the head of the list. A font that is not in the list clears the
  // selection, and DriverOk then keeps the stored name.
  const LRESULT at = SendDlgItemMessageW(d, kFont, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(face));
  Dlg_SetComboCurSel(d, kFont, at >= 0 ? static_cast<int>(at) : -1);
}

void ShowOwnText(HWND d, const OEMDEV *oem) {
  WCHAR text[33] = {};
  std::memcpy(text, oem->szCPText, sizeof oem->szCPText);
  SetDlgItemTextW(d, kOwnTextEdit, text);
  Dlg_EnableItem(d, kOwnTextEdit, OwnTextChosen(d));
}

void InitDriver(HWND d) {
  // Runs after both page procedures have handled WM_INITDIALOG, because ShowOwnText asks the stamp
  // combo that the print items page fills and selects. The fonts are added before SelectFont looks
  // for the stored one.
  const OEMDEV *oem = stamp::Settings(d);
  if (!oem) return;
  ShowOwnText(d, oem);
  Dlg_ResetCombo(d, kFont);
  if (const FontList *fonts = FontList_OfSheet(SheetOf(d), d))
    for (const FontListNode *n = fonts->head; n; n = n->next)
      SendDlgItemMessageW(d, kFont, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n->name));
  SelectFont(d, oem);
  TBLimit_SetEditLimit(d, nullptr, kOwnTextEdit, 30);
}

void DriverOk(HWND d) {
  // The own text and the font are taken over here, not while they are edited as the fields of the
  // two pages are.
  OEMDEV *oem = stamp::Settings(d);
  if (!oem) return (void)EndDialog(d, IDOK);
  WCHAR text[32] = {};
  GetDlgItemTextW(d, kOwnTextEdit, text, static_cast<int>(std::size(text)));
  // An empty text is refused just when the stamp list stands on the own text; with another stamp
  // it is stored as it is. The check comes before the first write, so a refusal leaves the text
  // and font fields alone.
  if (OwnTextChosen(d) && !text[0]) {
    Msg_BoxStr(d, 1, 32, 0, MB_OK | MB_ICONEXCLAMATION, nullptr, nullptr);
    Dlg_SetFocusItem(d, kOwnTextEdit);
    return;
  }
  // The buffer was zeroed, so the rest of the field is cleared behind a shorter text.
  std::memcpy(oem->szCPText, text, sizeof oem->szCPText);
  const LRESULT at = Dlg_GetComboCurSel(d, kFont);
  WCHAR face[256] = {};
  // Dlg_GetComboText is given no buffer size, so the length is tested first: 255 characters and
  // the closing zero just fit. Without a selection the stored font stays.
  if (at >= 0 && SendDlgItemMessageW(d, kFont, CB_GETLBTEXTLEN, at, 0) < LRESULT(std::size(face)) &&
      Dlg_GetComboText(d, kFont, static_cast<int>(at), face) > 0) {
    // The name is cut to 31 characters and a zero. Copying the whole zeroed buffer also wipes what
    // a longer name may have left in the field.
    face[31] = 0;
    WCHAR stored[32] = {};
    lstrcpynW(stored, face, 32);
    std::memcpy(oem->szCPFontName, stored, sizeof stored);
  }
  EndDialog(d, IDOK);
}

BOOL DriverCommand(HWND d, WPARAM wParam) {
  // The whole wParam is compared, so the buttons match with notification code 0, a click. The list
  // in the default branch needs its id and code taken apart.
  switch (wParam) {
    case IDOK: DriverOk(d); return TRUE;
    case IDCANCEL: stamp::CancelDialog(d); return TRUE;
    case kHelp: Help_Show(d, HELP_CONTEXT, 5830); return TRUE;
    // Both page procedures have reset their own fields for the same click, which leaves the own
    // text and the font. ShowOwnText then sees the stamp combo as it stands after that reset.
    case kDefault: {
      OEMDEV *oem = stamp::Settings(d);
      const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(SheetOf(d));
      if (!oem || !def) return TRUE;
      std::memcpy(oem->szCPText, def->szCPText, sizeof oem->szCPText);
      std::memcpy(oem->szCPFontName, def->szCPFontName, sizeof oem->szCPFontName);
      ShowOwnText(d, oem);
      SelectFont(d, oem);
      return TRUE;
    }
    default:
      if (LOWORD(wParam) == kStampCombo && HIWORD(wParam) == CBN_SELENDOK) {
        // OnStamp has run for the same message and may have put the old stamp back, so the combo
        // is asked again here.
        const bool own = OwnTextChosen(d);
        Dlg_EnableItem(d, kOwnTextEdit, own);
        if (own) Dlg_SetFocusItem(d, kOwnTextEdit);
        return TRUE;
      }
      return FALSE;
  }
}

// A pattern of the driver's list: its picture from the device module when
// it has one (28 x 28, grey on white), and its text.
void DrawPatternItem(HWND d, const DRAWITEMSTRUCT *item) {
  if (!item) return;
  // Decided before painting but drawn last, over the finished row. When the action is ODA_FOCUS
  // alone, the rectangle is the one thing drawn.
  const bool focused = item->itemAction == ODA_FOCUS || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem);
  if (item->itemID != UINT(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    Dlg_FillItemBackground(item, 0);
    const auto *r = reinterpret_cast<const RegTextOptionRecord *>(item->itemData);
    if (r && item->itemData != ULONG_PTR(CB_ERR)) {
      const int v = r->head.value;
      // Values 2 to 8 lead to pictures 1022 to 1028 and other values to 1021. If the module does
      // not have that one, the number ten lower is tried, for instance 1015 for value 5.
      const int id = v >= 2 && v <= 8 ? 1020 + v : 1021;
      HMODULE module = Get_DDProcModule();
      HBITMAP picture = module ? LoadBitmapW(module, MAKEINTRESOURCEW(id)) : nullptr;
      if (!picture && module) picture = LoadBitmapW(module, MAKEINTRESOURCEW(id - 10));
      if (picture) {
        BITMAP info{};
        GetObjectW(picture, sizeof info, &info);
        // A square from the top left corner is taken, as wide as the shorter side but at most 84
        // pixels, and scaled to 28 x 28: a 120 x 90 bitmap gives 84, a 60 x 48 one gives 48.
        int side = info.bmWidth < info.bmHeight ? info.bmWidth : info.bmHeight;
        if (side > 84) side = 84;
        const int x = item->rcItem.left + LOWORD(GetDialogBaseUnits()) / 2;
        // In a row 32 high, (32 - 28) / 2 puts the picture 2 pixels below the top.
        const int y = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - 28) / 2;
        HDC mem = CreateCompatibleDC(item->hDC);
        HGDIOBJ old = SelectObject(mem, picture);
        // When a monochrome bitmap is copied to a colour device, GDI gives 0 bits the text colour
        // and 1 bits the background colour. Both are put back afterwards, because the row's text
        // is drawn in the same device context.
        const COLORREF text = SetTextColor(item->hDC, RGB(128, 128, 128));
        const COLORREF back = SetBkColor(item->hDC, RGB(255, 255, 255));
        StretchBlt(item->hDC, x, y, 28, 28, mem, 0, 0, side, side, SRCCOPY);
        SetTextColor(item->hDC, text);
        SetBkColor(item->hDC, back);
        // A bitmap cannot be deleted while it is selected into a device context, so it leaves the
        // memory context first.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(picture);
      }
      WCHAR shown[64] = {};
      const LRESULT n = SendDlgItemMessageW(d, kPatternCombo, CB_GETLBTEXTLEN, item->itemID, 0);
      // CB_GETLBTEXT takes no buffer size, so a text of 64 characters or more is not fetched and
      // the row shows no text.
      if (n > 0 && n < LRESULT(std::size(shown)))
        SendDlgItemMessageW(d, kPatternCombo, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(shown));
      Cmn_DrawIconBitmapItem(item, 0xFFFF, 0, 0, 0, shown, 32, 32);
    }
  }
  if (focused) Dlg_DrawFocusRect(item, 0);
}

}  // namespace

INT_PTR CALLBACK CopyProtectEdit198Dlg_Proc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (Preamble(k198, d, message, wParam, lParam, &result)) return result;
  if (stamp::OnHelp(message, wParam, lParam, k198Help)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: Init198(d, lParam); return TRUE;
    // Controls may send WM_COMMAND while the dialog is still being created; without a state there
    // are no settings to work on and the message is passed over.
    case WM_COMMAND: return stamp::StateOf(d) ? Command198(d, wParam) : FALSE;
    case WM_DESTROY: stamp::Detach(d); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CopyProtectPage2126_Proc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (Preamble(k2126, d, message, wParam, lParam, &result)) return result;
  if (stamp::OnHelp(message, wParam, lParam, k2126Help)) return TRUE;
  stamp::State *s = stamp::StateOf(d);
  switch (message) {
    case WM_INITDIALOG: Init2126(d, lParam); return TRUE;
    case WM_COMMAND: return s ? Command2126(d, wParam) : FALSE;
    case WM_TABPAGE_REFRESH:
      if (s) Refresh2126(d);
      return TRUE;
    case WM_TABPAGE_LEAVE: {
      // Tells the frame whether this page may be left: 0 for yes, 1 for no, through
      // DWLP_MSGRESULT. A page without a state does not hold the user back.
      const bool leaves = !s || cpe::CanLeave(d, stamp::Settings(d), kChecks, std::size(kChecks), s->lastUnchecked);
      if (s) Enable2126(d);
      SetWindowLongPtrW(d, DWLP_MSGRESULT, leaves ? 0 : 1);
      return TRUE;
    }
    // Arrives while the template creates the combo, before WM_INITDIALOG, so it must not depend on
    // the state.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != 2144) return FALSE;
      item->itemHeight = 32;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == 2144) cpe::DrawPictureItem(item, 11100, 11101, AngleCell);
      else if (item->CtlID == 2230) Popup_PlaceHintIcon(d, item);
      else return FALSE;
      return TRUE;
    }
    case WM_DESTROY: stamp::Detach(d); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CopyProtectPage2145_Proc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (Preamble(PageId2145(), d, message, wParam, lParam, &result)) return result;
  if (stamp::OnHelp(message, wParam, lParam, k2145Help)) return TRUE;
  stamp::State *s = stamp::StateOf(d);
  switch (message) {
    case WM_INITDIALOG: Init2145(d, lParam); return TRUE;
    case WM_COMMAND: return s ? Command2145(d, wParam) : FALSE;
    case WM_TABPAGE_REFRESH:
      if (s) Refresh2145(d, true);
      return TRUE;
    // No condition applies to leaving this page, so the answer is 0 at once.
    case WM_TABPAGE_LEAVE: SetWindowLongPtrW(d, DWLP_MSGRESULT, 0); return TRUE;
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == 2151 || item->CtlID == 2153 || item->CtlID == 2161) item->itemHeight = 32;
      else if (item->CtlID == 2157 || item->CtlID == 2105) {
        // A colour row up to 20 high becomes 16 and a higher one is kept: 18 turns into 16, while
        // 24 stays.
        if (item->itemHeight <= 20) item->itemHeight = 16;
      } else
        return FALSE;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      return item && s && Draw2145(d, item);
    }
    case WM_DESTROY: stamp::Detach(d); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CopyProtectEditDlg_Proc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (Preamble(kFrame, frame, message, wParam, lParam, &result)) return result;
  switch (message) {
    // FALSE keeps the dialog manager from setting the focus itself; InitFrame has posted the move
    // to the tabs.
    case WM_INITDIALOG: InitFrame(frame, lParam); return FALSE;
    case WM_NOTIFY: return FrameNotify(frame, reinterpret_cast<const NMHDR *>(lParam));
    case WM_COMMAND: return stamp::StateOf(frame) ? FrameCommand(frame, wParam) : FALSE;
    case WM_HELP: stamp::OnHelp(message, wParam, lParam, kNoHelp); return FALSE;
    case WM_CONTEXTMENU:
      // The context menu is answered just over OK, Cancel and Help, the ids 1, 2 and 9 of the
      // list.
      if (Dlg_IsPointOnListedControl(frame, reinterpret_cast<HWND>(wParam), GetMessagePos(), kFrameHelpButtons))
        stamp::OnHelp(message, wParam, lParam, kNoHelp);
      return FALSE;
    case WM_DESTROY: stamp::Detach(frame); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CopyProtectDrvEditDlg_Proc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (Preamble(kDriver, d, message, wParam, lParam, &result)) return result;
  // Help is settled before the page procedures are called, since they would answer it from their
  // own tables.
  if (message == WM_HELP || message == WM_CONTEXTMENU) {
    stamp::OnHelp(message, wParam, lParam, k3270Help);
    return FALSE;
  }
  // The shared controls are the pages' (they make the state at opening and
  // free it at the end).
  CopyProtectPage2126_Proc(d, message, wParam, lParam);
  // The order counts: at opening the first call makes the state, may turn on the stamp and runs
  // the constraints, and this one builds on that. The return values of both are dropped; the
  // switch below answers for the whole dialog.
  CopyProtectPage2145_Proc(d, message, wParam, lParam);
  switch (message) {
    // The pattern list is the one that neither page procedure measures or draws, so its size and
    // its rows are dealt with here.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != UINT(kPatternCombo)) return FALSE;
      item->itemHeight = 32;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != UINT(kPatternCombo)) return FALSE;
      DrawPatternItem(d, item);
      return TRUE;
    }
    case WM_INITDIALOG: InitDriver(d); return TRUE;
    case WM_COMMAND: return stamp::StateOf(d) ? DriverCommand(d, wParam) : FALSE;
    default: return FALSE;
  }
}

// The Cover Page page.  Every check box and combo takes the same guarded
// path: keep the old value, read the control, run the constraint engine and
// put the old value back when the change was refused.  Turning carbon copy
// on without a tray opens the carbon copy details; cancelling them turns it
// off again.
#include "cover/cover.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "availability/availability.h"
#include "builtin_tables/builtin_tables.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "features/option_records.h"
#include "features/vocabulary.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "host/host.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "mytab/mytab_menu.h"
#include "option_host/option_host.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "per_page/per_page_lists.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "records/devoption.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "user_helpers/user_helpers.h"

namespace {

// Shows the cover, transparency interleave, per-page, inserter cover and carbon copy fields of the
// private device settings as dialog controls and writes the user's choices back. A table ties
// control ids to fields, so showing, reading, changing and restoring defaults run through the same
// few helpers. Activating the page runs the constraints, fills the combos from option lists and
// then shows the fields. Control states are worked out from the check boxes on screen, so the
// fields must be shown before the states are updated. Combo entries carry their option records,
// which the drawing code reads back for pictures and marks.
constexpr int kPageId = 113;

// Control ids of the dialog. The tables and some loops below use the same ids as plain numbers, so
// a renumbered control has to be changed there too.
enum : int {
  kHeader = 1235,
  kIconPanel = 1123,
  kHintIcon = 1015,
  kFrontCover = 1148,
  kFrontMode = 1305,
  kFrontTrayLabel = 1308,
  kFrontTray = 1311,
  kBackCover = 1150,
  kBackMode = 1314,
  kBackTrayLabel = 1315,
  kBackTray = 1316,
  kOhp = 1214,
  kOhpMode = 1320,
  kOhpTrayLabel = 1321,
  kOhpTray = 1322,
  kOhpTrayIcon = 1155,
  kPerPage = 1159,
  kPerPageList = 1222,
  kPerPageEdit = 1215,
  kPIFront = 1216,
  kPIFrontTray = 1325,
  kPIBack = 1157,
  kPIBackTray = 1328,
  kCarbonCopy = 3325,
  kCarbonCopyDetail = 3326,
  kDefault = 1032,
};

// Switched off as the last step of CoverT2_UpdateControlStates when the sheet may not be changed,
// which overrides whatever the earlier steps enabled.
constexpr int kReadOnlyIds[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1148, 1305, 1308, 1311, 1150,
                                1314, 1315, 1316, 1159, 1222, 1214, 1320, 1321, 1322, 3325, 3326, 1032};
// Owner-drawn items without a case of their own in OnDrawItem; its default branch looks them up
// here and passes them to StopIcon_Draw.
constexpr int kStopIcons[] = {1151, 1152, 1153, 1154, 1155, 1217, 2214, 2277, 2278, 3327};

// Pairs of control id and help topic, closed by a zero pair. An entry added after the zeros would
// not be found by a reader that stops there.
constexpr DWORD kHelpTable[] = {
    1199, DWORD(-1), 1235, DWORD(-1), 1123, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590,
    1069, DWORD(-1), 1148, 3010, 1305, 3010, 1217, 3010, 1308, 3020, 1311, 3020, 1151, 3020, 1150, 3030,
    1152, 3030, 1314, 3030, 1315, 3040, 1316, 3040, 1153, 3040, 1216, 3120, 2277, 3120, 1325, 3120,
    1157, 3130, 2278, 3130, 1328, 3130, 1135, DWORD(-1), 2214, 3100, 1159, 3100, 1222, 3100, 1215, 3110,
    1214, 3070, 1320, 3070, 1154, 3070, 1321, 3080, 1322, 3080, 1155, 3080, 3325, 3420, 3327, 3420,
    3326, 3421, 1074, DWORD(-1), 1015, DWORD(-1), 1016, DWORD(-1), 1130, 11000, 1201, 9520, 1032, 9510,
    0, 0};
constexpr DWORD kPageHelp = 3001;

using Setting = PageSetting;
// One row per setting: control id, whether it is a combo, the field, and the hold slot that keeps
// the old value during a constraint run, or -1 for none. OnDefault walks the rows in this order,
// and OnCommand treats an id found here as a setting rather than a plain button.
constexpr Setting kSettings[] = {
    {1148, false, VX_PAGE_FIELD(bFrontCover), -1},
    {1305, true, VX_PAGE_FIELD(nFrontCoverMode), -1},
    {1311, true, VX_PAGE_FIELD(nFrontCoverTray), -1},
    {1150, false, VX_PAGE_FIELD(bBackCover), -1},
    {1314, true, VX_PAGE_FIELD(nBackCoverMode), -1},
    {1316, true, VX_PAGE_FIELD(nBackCoverTray), -1},
    {1214, false, VX_PAGE_FIELD(bOHP), -1},
    {1320, true, VX_PAGE_FIELD(nOHPMode), -1},
    {1322, true, VX_PAGE_FIELD(nOHPTray), -1},
    {1159, false, VX_PAGE_FIELD(CoverMFP.bUsePerPageSet), -1},
    {1222, true, VX_PAGE_FIELD(CoverMFP.nPerPageList), -1},
    {1216, false, VX_PAGE_FIELD(CoverMFP.bPIFCover), kHoldPIFrontCover},
    {1325, true, VX_PAGE_FIELD(CoverMFP.nPIFCoverTray), kHoldPIFrontCoverTray},
    {1157, false, VX_PAGE_FIELD(CoverMFP.bPIBCover), kHoldPIBackCover},
    {1328, true, VX_PAGE_FIELD(CoverMFP.nPIBCoverTray), kHoldPIBackCoverTray},
    {3325, false, VX_PAGE_FIELD(CarbonCopyTBL.bCarbonCopy), -1},
};

int32_t Get(const OEMDEV *oem, const Setting &s) { return PageSetting_Get(oem, s); }
void Put(OEMDEV *oem, const Setting &s, int32_t v) { PageSetting_Put(oem, s, v); }
const Setting *Find(int id) { return PageSetting_Find(kSettings, id); }

// Null while there is no current model context, so callers test the result before they use it.
CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
OptionRecord *List(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, list) : nullptr;
}
// Takes the capability as a member pointer. Without a capability record the answer is false, so a
// feature counts as absent until the model is known.
bool On(int32_t CmnDevCap::*flag) {
  const CmnDevCap *cap = Cap();
  return cap && cap->*flag;
}
bool CoverSwitchesOn() { return On(&CmnDevCap::bCapBookletPrint) && On(&CmnDevCap::bCapFCoverPrint) && On(&CmnDevCap::bCapBCoverPrint); }
// Duplex values 3 and 4 both count as booklet here; the cover tray rules depend on this test.
bool Booklet(const OEMDEV *oem) { return oem->nDuplex == 3 || oem->nDuplex == 4; }
PageWorkArea *Work(const PageContext *context) { return Sheet_GetWorkArea(context); }

// The page's tooltip window for the constraint engine; its tools are set up
// when the page opens.
HWND Tip(HWND page) { return Page_ConstraintToolWnd(page); }
// Two different answers mean the new value must not stay. With any other answer OnChange does not
// put the old value back.
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }
// Control 0 is passed when no single control caused the run, as on activation, after Default and
// after the per-page dialog.
unsigned Run(HWND page, int control) {
  return Page_DoConstraints(0, page, Tip(page), static_cast<WORD>(control), -1, nullptr);
}
void Hints(HWND page, const PageContext *context) { DispHintControl_Impl(page, context, kPageId); }
void Changed(HWND page, OEMDEV *oem) {
  Page_NotifyChanged(page);
  EasySet_MarkModified(page, oem);
}
// The states come first and the picture is only marked for repainting, so it is drawn after the
// controls have settled.
void Refresh(HWND page, const PageContext *context) {
  CoverT2_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
}
// The setting counts lists from 1 and the context from 0: list 3 is stored as index 2. A setting
// of 0 gives -1, which is no list.
void SetPerPageIndex(int list) {
  if (ModelContext *ctx = Ctx_Current()) ctx->perPageEdit.listIndex = list - 1;
}

// ---- Option lists.  Every list the page shows starts with the option
// head and carries its display text right after it; records are walked by
// their own size up to the record with an empty keyword.
const char16_t *TextOf(const OptionRecord *e) { return reinterpret_cast<const OptionTextRecord *>(e)->text; }

// Calls `fn` for one record after another until it returns false or the list ends; a null list has
// no records. A record whose size is smaller than the option head is stepped over by the size of a
// text record, so a size of 0 cannot keep the loop on the same spot.
template <typename Fn>
void ForEach(const void *list, Fn fn) {
  for (const BYTE *p = static_cast<const BYTE *>(list); p;) {
    const auto *e = reinterpret_cast<const OptionRecord *>(p);
    if (!e->keyword[0]) break;
    if (!fn(e)) break;
    p += e->size >= sizeof(OptionRecord) ? e->size : sizeof(OptionTextRecord);
  }
}

// The name of per-page list `slot` (0-based) when the user has named it.
const WCHAR *PerPageName(const PageContext *context, int slot) {
  PageWorkArea *work = Work(context);
  // The slots run from 0 to 9; anything outside, or a page without a work area, falls back to the
  // built-in name.
  if (!work || slot < 0 || slot >= 10) return nullptr;
  const auto *list = static_cast<const PerPageList *>(work->apPerPageList[slot]);
  return list && list->name[0] ? list->name : nullptr;
}

// Picks the list behind a combo. The cover modes come from the regular list when the model has
// that cover capability and from the alternate list otherwise; the trays come from the capability
// record. Null means an empty combo, since ForEach accepts it.
const void *SourceOf(int id) {
  CmnDevCap *cap = Cap();
  switch (id) {
    case kFrontMode: return List(On(&CmnDevCap::bCapFCoverPrint) ? BL_FrontCover_op : BL_FrontCoverPJLAlternateList);
    case kBackMode: return List(On(&CmnDevCap::bCapBCoverPrint) ? BL_BackCover_op : BL_BackCoverPJLAlternateList);
    case kPerPageList: return List(BL_PerPageListNames);
    case kFrontTray: return cap ? cap->pFCoverTray : nullptr;
    case kBackTray: return cap ? cap->pBCoverTray : nullptr;
    case kOhpTray: return cap ? cap->pOHPIntTray : nullptr;
    case kPIFrontTray: return cap ? cap->pPIFrontCover : nullptr;
    case kPIBackTray: return cap ? cap->pPIBackCover : nullptr;
    case kOhpMode: return cap ? cap->pOHP_Interleave : nullptr;
    default: return nullptr;
  }
}
// These combos show pictures and need rows 32 high, in Fill as well as in OnMeasureItem.
bool IsModeCombo(int id) { return id == kFrontMode || id == kBackMode || id == kOhpMode; }

// Rebuilds a combo from its list. Each added entry keeps a pointer to its record as item data, so
// the list has to stay in memory as long as the combo uses it. No selection is made here; Show
// does that afterwards.
void Fill(HWND page, const PageContext *context, int id) {
  if (!Dlg_HasItem(page, id)) return;
  Dlg_ResetCombo(page, id);
  const bool mode = IsModeCombo(id);
  // Index -1 sets the height of the selection field; the rows of the drop-down get theirs one by
  // one as they are added.
  if (mode) SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 32);
  const bool otherHost = !Sheet_IsUICoreSheet(context);
  int slot = 0;
  ForEach(SourceOf(id), [&](const OptionRecord *e) {
    // Counted before any record is skipped, so the index stays the position in the list, which is
    // what PerPageName expects, and not the position in the combo.
    const int index = slot++;
    // Cover modes 2 and 3 are left out under any other kind of sheet. Returning true goes on with
    // the next record.
    if (otherHost && (id == kFrontMode || id == kBackMode) && (e->value == 2 || e->value == 3)) return true;
    const WCHAR *text = TextOf(e);
    if (id == kPerPageList)
      if (const WCHAR *name = PerPageName(context, index)) text = name;
    const int at = static_cast<int>(SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    // A negative result means the string was not added, so there is no entry to attach the record
    // to.
    if (at < 0) return true;
    Dlg_SetComboItemData(page, id, at, reinterpret_cast<LPARAM>(e));
    if (mode) SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), 32);
    return true;
  });
  // Outside the UI core sheet, several uncollated copies rule out interleaving: with 3 copies and
  // collate off, the field is cleared and the mode combo disabled. Because this changes a setting
  // while filling, FillAndShow has to fill before it shows the check box.
  if (id == kOhpMode && otherHost) {
    Dlg_EnableItem(page, kOhpMode, 1);
    OEMDEV *oem = Sheet_GetPrivateDevMode(context);
    if (oem && oem->nCopies > 1 && !oem->bCollate) {
      oem->bOHP = 0;
      Dlg_EnableItem(page, kOhpMode, 0);
    }
  }
}

void Show(HWND page, const OEMDEV *oem, const Setting &s) {
  if (!Dlg_HasItem(page, s.id)) return;
  if (!s.combo) {
    Dlg_ShowCheck(page, s.id, Get(oem, s));
    return;
  }
  // A value the list does not offer (a cover mode of the other list, from
  // settings made elsewhere) shows no selection and stays as it is.
  Dlg_SelectComboByValue(page, s.id, Get(oem, s));
}
void Show(HWND page, const OEMDEV *oem, int id) { Show(page, oem, *Find(id)); }

// Reads the control into the field; a combo without selection leaves it.
bool Read(HWND page, OEMDEV *oem, const Setting &s) {
  // A page without the control counts as read, and the field keeps its value.
  if (!Dlg_HasItem(page, s.id)) return true;
  if (!s.combo) {
    Put(oem, s, Dlg_ReadCheck(page, s.id, 0));
    return true;
  }
  int32_t v = 0;
  // Nothing is stored without a selection. OnChange can ignore the false result, because the field
  // then still equals the old value.
  if (!Dlg_GetComboSelValue(page, s.id, &v)) return false;
  Put(oem, s, v);
  return true;
}

// Shows carbon copy; when it is off, its order and trays go back to the
// defaults.
void ShowCarbonCopy(HWND page, const PageContext *context, OEMDEV *oem) {
  Dlg_ShowCheck(page, kCarbonCopy, oem->CarbonCopyTBL.bCarbonCopy);
  if (oem->CarbonCopyTBL.bCarbonCopy) return;
  if (const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context)) {
    // The copy below replaces the whole record, its switch included. Carrying the switch across
    // keeps carbon copy off even when the defaults have it on.
    const BYTE on = oem->CarbonCopyTBL.bCarbonCopy;
    oem->CarbonCopyTBL = def->CarbonCopyTBL;
    oem->CarbonCopyTBL.bCarbonCopy = on;
  }
}

// True when not one of the copy trays, LCT and manual included, is chosen; AfterChange then asks
// the user for one.
bool NoCarbonCopyTray(const OemCarbonCopyTBL &t) {
  return !t.bCopyTray1 && !t.bCopyTray2 && !t.bCopyTray3 && !t.bCopyTray4 && !t.bCopyTray5 && !t.bCopyTrayLCT &&
         !t.bCopyTrayManual;
}

// Fills the combos before it shows any value, because a combo can only select a value it already
// lists. The optional groups are touched only when the model has the capability. The settings must
// exist; CoverT2_OnSetActive checks that before calling.
void FillAndShow(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  for (int id : {kFrontMode, kFrontTray, kBackMode, kBackTray}) Fill(page, context, id);
  if (On(&CmnDevCap::bCapOHP_Interleave))
    for (int id : {kOhpMode, kOhpTray}) Fill(page, context, id);
  if (On(&CmnDevCap::bCapPerPageSetting)) Fill(page, context, kPerPageList);
  if (On(&CmnDevCap::bCapPICover))
    for (int id : {kPIFrontTray, kPIBackTray}) Fill(page, context, id);
  for (int id : {1148, 1305, 1311, 1150, 1314, 1316}) Show(page, oem, id);
  if (On(&CmnDevCap::bCapOHP_Interleave))
    for (int id : {1214, 1320, 1322}) Show(page, oem, id);
  if (On(&CmnDevCap::bCapPerPageSetting))
    for (int id : {1159, 1222}) Show(page, oem, id);
  if (On(&CmnDevCap::bCapPICover))
    for (int id : {1216, 1157, 1325, 1328}) Show(page, oem, id);
  // Shows the switch alone. ShowCarbonCopy would also reset the order and trays, which merely
  // opening the page must not do.
  if (On(&CmnDevCap::bCapCarbonCopy)) Dlg_ShowCheck(page, kCarbonCopy, oem->CarbonCopyTBL.bCarbonCopy);
}

// The extra step of a change (after the constraint run and the hints).
void AfterChange(HWND page, const PageContext *context, OEMDEV *oem, int id, int32_t old) {
  // Turning the front cover on in a booklet makes the back cover use the same tray.
  // CoverT2_UpdateControlStates matches this by disabling the back tray while both covers are on.
  if (id == kFrontCover && CoverSwitchesOn() && Booklet(oem) && oem->bFrontCover) {
    oem->nBackCoverTray = oem->nFrontCoverTray;
    Show(page, oem, kBackTray);
  }
  // In a booklet the back tray follows each change of the front tray: going from 2 to 4 sets the
  // back tray to 4 as well. A refused change leaves the value equal to `old`, so nothing is
  // copied.
  if (id == kFrontTray && oem->nFrontCoverTray != old && Booklet(oem)) {
    oem->nBackCoverTray = oem->nFrontCoverTray;
    Show(page, oem, kBackTray);
  }
  // The order of the tests matters, since the last one opens the dialog. It is reached only when
  // the switch has just gone from off to on and no tray is chosen. Answer 2 is the dialog's
  // cancel; `old` is then 0, so ShowCarbonCopy also puts the order and trays back to the defaults.
  if (id == kCarbonCopy && oem->CarbonCopyTBL.bCarbonCopy != old && oem->CarbonCopyTBL.bCarbonCopy &&
      NoCarbonCopyTray(oem->CarbonCopyTBL) &&
      CarbonCopyDlg_Open(page, reinterpret_cast<LPARAM>(context)) == 2) {
    Msg_BoxInt(page, 7, 288, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
    oem->CarbonCopyTBL.bCarbonCopy = static_cast<BYTE>(old);
    ShowCarbonCopy(page, context, oem);
  }
}

// Handles one user change from start to end. The settings are used without a test, because
// OnCommand has already made sure they exist. The result is 1 even when the change was refused, as
// the message has been dealt with.
int OnChange(HWND page, const PageContext *context, const Setting &s) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageWorkArea *work = Work(context);
  const int32_t old = Get(oem, s);
  // For the rows with a hold slot, the old value is available in the work area during the
  // constraint run. It is cleared again below, after a refusal has been handled, so later runs do
  // not find a stale value.
  if (work && s.hold >= 0) work->services.holds[s.hold] = {1, {}, old};
  Read(page, oem, s);
  // The context index moves with the setting before the run, and goes back with it when the run
  // refuses.
  if (s.id == kPerPageList) SetPerPageIndex(oem->CoverMFP.nPerPageList);
  const unsigned answer = Run(page, s.id);
  if (Refused(answer)) {
    Put(oem, s, old);
    Show(page, oem, s);
    if (s.id == kPerPageList) SetPerPageIndex(old);
  }
  if (work && s.hold >= 0) work->services.holds[s.hold] = {};
  Hints(page, context);
  AfterChange(page, context, oem, s.id, old);
  // Compared only now, because a refusal or a cancelled carbon copy dialog may have restored the
  // old value. In that case the sheet is not told of a change.
  if (Get(oem, s) != old) {
    // Shown again from its field, which the constraint run may have altered along with the
    // per-page switch.
    if (s.id == kPerPage) Show(page, oem, kFrontCover);
    Changed(page, oem);
  }
  if (s.id == kPIFront || s.id == kPIBack)
    if (HWND tray = GetDlgItem(page, s.id == kPIFront ? kPIFrontTray : kPIBackTray)) InvalidateRect(tray, nullptr, FALSE);
  Refresh(page, context);
  return 1;
}

// Only answer 1, the dialog's OK, marks the sheet as changed; after any other answer the page
// stays as it was.
int OnCarbonCopyDetail(HWND page, const PageContext *context) {
  if (CarbonCopyDlg_Open(page, reinterpret_cast<LPARAM>(context)) == 1) {
    if (HWND sheet = GetParent(page)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    Changed(page, Sheet_GetPrivateDevMode(context));
    Page_InvalidatePicture(page);
  }
  return 1;
}

int OnPerPageEdit(HWND page, const PageContext *context) {
  if (ModelContext *ctx = Ctx_Current()) ctx->perPageEdit.entryNo = 0;
  // Starts as cancel, so when this UI type is switched off the code below acts as if the user had
  // closed the dialog without a change.
  int answer = 2;
  if (IsUITypeEnabled("_DLG_PERPAGE_TYPE1")) {
    // The status is 1 just while the dialog is open. OnDrawItem reads it to choose how the header
    // picture is drawn, so it must go back to 0 whatever the answer.
    Sheet_SetStatusValue(context, 1);
    answer = PerPageSettingDlg_Open(page, reinterpret_cast<LPARAM>(context));
    Sheet_SetStatusValue(context, 0);
  }
  if (answer == 1) {
    OEMDEV *oem = Sheet_GetPrivateDevMode(context);
    // The list names may have been edited in the dialog, so the combo is rebuilt before its
    // selection is shown again.
    Fill(page, context, kPerPageList);
    Show(page, oem, kPerPageList);
    Show(page, oem, kFrontCover);
    Changed(page, oem);
    Run(page, 0);
    CoverT2_UpdateControlStates(page, context);
  }
  Page_InvalidatePicture(page);
  return 1;
}

// Copies the defaults into the fields that differ, for controls present on the page. Without
// settings or defaults it returns 0 and does nothing.
int OnDefault(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  if (!oem || !def) return 0;
  Dlg_FocusItem(page, kDefault);
  bool changed = false;
  for (const Setting &s : kSettings) {
    if (!Dlg_HasItem(page, s.id) || Get(oem, s) == Get(def, s)) continue;
    Put(oem, s, Get(def, s));
    changed = true;
    // Carbon copy has more behind it than its switch: this call also restores the order and trays
    // when the default is off.
    if (s.id == kCarbonCopy) ShowCarbonCopy(page, context, oem);
    else Show(page, oem, s);
  }
  // One run after the whole set is in place, so the constraints do not judge a mix of old and
  // default values. With nothing changed, the sheet is not marked as modified.
  if (changed) {
    Run(page, 0);
    Hints(page, context);
    Changed(page, oem);
    MyTab_SetModified(page, context, 1);
  }
  Refresh(page, context);
  return 1;
}

// ---- Drawing.
// The frame every owner-drawn item shares: the background by the item
// state, the item through `draw`, and the focus rectangle.
template <typename Draw>
void DrawItem(const DRAWITEMSTRUCT *item, Draw draw) {
  // An item id of -1 means a combo with nothing to draw, such as one without a selection; only the
  // focus rectangle applies.
  if (static_cast<int>(item->itemID) == -1) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    // The record that Fill attached to the entry. Without one, only the background is painted and
    // `draw` is not called.
    const auto *e = static_cast<const OptionRecord *>(
        Dlg_GetComboEntry(GetParent(item->hwndItem), item->CtlID, static_cast<int>(item->itemID)));
    WCHAR text[64] = {};
    SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    if (e) draw(e, text);
  }
  // Drawn when the focus itself changes, and also when an item is repainted while its combo has
  // the focus, since the background fill has covered the earlier rectangle.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
    Dlg_DrawFocusRect(item, 0);
}

// An unmarked record gets 0, no icon. A marked one gets its own icon, or 32515 when it names none.
int MarkIcon(const OptionRecord *e) { return e->mark ? static_cast<int>(e->icon ? e->icon : 32515) : 0; }

// Maps a cover mode to its frame in the picture strip, whose order differs from the values: mode 5
// is frame 2, mode 2 is frame 3, and modes 1 and 4 share frame 1. Unknown modes get frame 0.
int CoverFrame(int value) {
  switch (value) {
    case 1: case 4: return 1;
    case 5: return 2;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
  }
}

// A per-page item shows the user's name of its list when there is one.
void DrawPerPageItem(const DRAWITEMSTRUCT *item, const PageContext *context) {
  DrawItem(item, [&](const OptionRecord *e, const WCHAR *text) {
    const WCHAR *shown = text;
    int slot = 0;
    ForEach(List(BL_PerPageListNames), [&](const OptionRecord *r) {
      const char16_t *own = TextOf(r);
      // Compares the entry's text with the built-in names to find its slot, counted the same way
      // as in Fill. If Fill already stored the user's name, normally nothing matches and that text
      // is drawn as it is; if the entry still has the built-in name, the user's name replaces it
      // here.
      if (std::u16string_view(own, std::char_traits<char16_t>::length(own)) == std::u16string_view(text)) {
        if (const WCHAR *name = PerPageName(context, slot)) shown = name;
        return false;
      }
      ++slot;
      return true;
    });
    Cmn_DrawIconText(item, MarkIcon(e), shown);
  });
}

// Returns 1 for items drawn here and 0 for unknown ones.
INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  switch (item->CtlID) {
    case kFrontMode:
    case kBackMode: {
      // Front and back covers have their own picture and mask, but share the frame numbering of
      // CoverFrame.
      const int image = item->CtlID == kFrontMode ? 178 : 181, mask = item->CtlID == kFrontMode ? 180 : 182;
      DrawItem(item, [&](const OptionRecord *e, const WCHAR *text) {
        Cmn_DrawBitmapPairItem(item, image, mask, CoverFrame(e->value), text, e->mark ? 779 : 0, e->mark ? 780 : 0);
      });
      return 1;
    }
    case kOhpMode:
      DrawItem(item, [&](const OptionRecord *e, const WCHAR *text) {
        Cmn_DrawBitmapItem(item, 183, 184, e->value == 1 ? 1 : e->value == 2 ? 2 : 0, text);
      });
      return 1;
    case kFrontTray:
    case kBackTray:
    case kOhpTray:
      DrawItem(item, [&](const OptionRecord *e, const WCHAR *text) { Cmn_DrawIconText(item, MarkIcon(e), text); });
      return 1;
    case kPIFrontTray:
    case kPIBackTray: Popup_DrawOwnerItem(page, item); return 1;
    case kPerPageList: DrawPerPageItem(item, context); return 1;
    case kHintIcon: Page_DrawHintIcon(item); return 1;
    case kIconPanel: Page_DrawIconPanel(item->hDC, &item->rcItem, page, Tip(page)); return 1;
    case kHeader:
      // The flag is set while the per-page dialog is open, as OnPerPageEdit raises the status for
      // that time.
      Page_DrawPicture(kPageId, page, item->hDC, &item->rcItem, context, Sheet_GetStatusValue(context) ? 0x10000 : 0);
      return 1;
    default:
      for (int id : kStopIcons)
        if (static_cast<int>(item->CtlID) == id) {
          ModelContext *ctx = Ctx_Current();
          StopIcon_Draw(page, id, item, Ctx_HintRecords(ctx));
          return 1;
        }
      return 0;
  }
}

// Needs neither page nor context, because Windows can ask for item heights before WM_INITDIALOG.
// The 32 must agree with the height Fill sets for the mode combos.
INT_PTR OnMeasureItem(MEASUREITEMSTRUCT *item) {
  switch (item->CtlID) {
    case kFrontMode:
    case kBackMode:
    case kOhpMode: item->itemHeight = 32; return 1;
    case kPerPageList:
    case kFrontTray:
    case kBackTray:
    case kOhpTray:
    case kPIFrontTray:
    case kPIBackTray:
      // Evens out small rows and leaves tall ones alone: 18 becomes 16, while 24 stays 24.
      if (item->itemHeight <= 20) item->itemHeight = 16;
      return 1;
    default: return 0;
  }
}

// ---- Messages.
void HideUnavailable(HWND page, const PageContext *context, std::initializer_list<int> ids) {
  for (int id : ids)
    if (!Page_IsControlAvailable(context, id)) Dlg_ShowItem(page, id, 0);
}

// The rectangle in page coordinates, as MoveWindow needs them; mapping two points converts both
// corners. A missing control gives an empty rectangle at 0, which MoveInterleaveRowUp has to allow
// for.
RECT ClientRect(HWND page, int id) {
  RECT r{};
  if (HWND item = GetDlgItem(page, id)) {
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&r), 2);
  }
  return r;
}

// Without a choice of interleave mode, the tray row takes the place of the
// mode combo.
void MoveInterleaveRowUp(HWND page) {
  const RECT mode = ClientRect(page, kOhpMode), icon = ClientRect(page, kOhpTrayIcon),
             label = ClientRect(page, kOhpTrayLabel), tray = ClientRect(page, kOhpTray);
  // An icon without height is missing or collapsed, so its top of 0 must not win the minimum
  // below; the label's top stands in for it.
  const LONG iconTop = icon.bottom == icon.top ? label.top : icon.top;
  const LONG top = std::min({iconTop, label.top, tray.top});
  // The whole row moves by one distance, which keeps its parts aligned. With the mode combo at 100
  // and the topmost part at 130, everything goes up by 30, and a label at 132 ends at 102.
  const LONG shift = top - mode.top;
  for (int id : {kOhpTrayIcon, kOhpTrayLabel, kOhpTray}) {
    HWND item = GetDlgItem(page, id);
    if (!item) continue;
    const RECT r = ClientRect(page, id);
    MoveWindow(item, r.left, r.top - shift, r.right - r.left, r.bottom - r.top, FALSE);
  }
}

// Sets up what is fixed for the life of the page: the context, the hidden controls and the My Tab
// registration. The combos stay empty until CoverT2_OnSetActive fills them.
void OnInitDialog(HWND page, LPARAM lParam) {
  const PageContext *context = Page_InitDocumentPage(page, lParam, kPageId, CT_Property_3_113);
  const bool interleave = On(&CmnDevCap::bCapOHP_Interleave), choice = On(&CmnDevCap::bCapOHP_Interleave_op);
  // With a choice of mode, or without interleaving at all, the availability test decides for the
  // whole group. Otherwise only the mode combo may go, and the tray row moves into its place
  // unless the page is shown in the active My Tab.
  if (!interleave || choice) {
    HideUnavailable(page, context, {1154, 1214, 1320, 1155, 1321, 1322});
  } else {
    if (!Page_IsInActiveMyTab(context)) MoveInterleaveRowUp(page);
    HideUnavailable(page, context, {1320});
  }
  HideUnavailable(page, context, {2214, 1159, 1222, 1215, 1216, 1325, 2277, 1157, 1328, 2278, 3325, 3326});
  // WM_DESTROY undoes this registration.
  MyTab_RegisterPageControls(page, context, kPageId);
  if (const OEMDEV *oem = Sheet_GetPrivateDevMode(context))
    Dlg_ShowCheck(page, kCarbonCopy, oem->CarbonCopyTBL.bCarbonCopy);
}

int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  // Controls can send notifications before the page has its context. The handlers below rely on
  // this test and use the settings without checking again.
  if (!context || !Sheet_GetPrivateDevMode(context)) return 0;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (const Setting *s = Find(id)) {
    // CBN_SELENDOK comes when the user accepts an entry, not when the list is closed without a
    // choice, and not when code sets the selection. Other notifications of a setting are ignored.
    if ((s->combo && code == CBN_SELENDOK) || (!s->combo && code == BN_CLICKED)) return OnChange(page, context, *s);
    return 0;
  }
  if (code != BN_CLICKED) return 0;
  switch (id) {
    case kDefault: return OnDefault(page, context);
    case kPerPageEdit: return OnPerPageEdit(page, context);
    case kCarbonCopyDetail: return OnCarbonCopyDetail(page, context);
    case 1133:
    case 1134:
      CoverT2_UpdateControlStates(page, context);
      return 1;
    default: return 0;
  }
}

// Checks whether the texts fit their controls. `extra` is the room a combo needs beside its text:
// the picture combos take 32 plus the base character width, so 40 at a width of 8, and the icon
// combos take 20.
void RunClipTest(HWND page, DWORD mode) {
  const int u = LOWORD(GetDialogBaseUnits());
  Dbg_PrintSection(u"Cover Page Tab", 1);
  struct Item {
    int id, kind;
    const WCHAR *combo;
    int extra;
  };
  const Item items[] = {
      {1131, 2, nullptr, 0}, {1132, 0, u"EasySet Combo", (u & ~1) + 34}, {1133, 1, nullptr, 0},
      {1134, 1, nullptr, 0}, {1148, 3, nullptr, 0}, {1305, 0, u"FrontCover Combo", u + 32},
      {1308, 2, nullptr, 0}, {1311, 0, u"FCoverTray Combo", 20}, {1150, 3, nullptr, 0},
      {1314, 0, u"BackCover Combo", u + 32}, {1315, 2, nullptr, 0}, {1316, 0, u"BCoverTray Combo", 20},
      {1216, 3, nullptr, 0}, {1325, 0, u"PIFrontCover Combo", 20}, {1157, 3, nullptr, 0},
      {1328, 0, u"PIBackCover Combo", 20}, {1159, 3, nullptr, 0}, {1222, 0, u"PerPageSetting Combo", 20},
      {1215, 1, nullptr, 0}, {1214, 3, nullptr, 0}, {1320, 0, u"OHP_Interleave Combo", u + 32},
      {1321, 2, nullptr, 0}, {1322, 0, u"OHPIntTray Combo", 20}, {3325, 3, nullptr, 0}, {3326, 1, nullptr, 0},
      {1032, 1, nullptr, 0}, {1130, 1, nullptr, 0}, {1201, 1, nullptr, 0}};
  for (const Item &i : items) {
    // A named entry is a combo and has its list items tested; the others are single controls
    // tested by their kind.
    if (i.combo) ClipTest_CheckComboItems(page, i.id, i.combo, i.extra, mode);
    else ClipTest_CheckItem(page, i.id, i.kind, 0, mode);
  }
  Dbg_PrintSection(u"Cover Page Tab", 0);
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return 0;
  switch (header->code) {
    case PSN_SETACTIVE: CoverT2_OnSetActive(page, context); return 0;
    case PSN_APPLY: Sheet_NotifyHostItem(context, 6); return 0;
    case PSN_HELP:
      // When the clip test is enabled for this printer, the Help button runs it in place of
      // opening the help topic.
      if (DWORD mode = ClipTest_IsEnabled(Sheet_GetPrinterHandle(context))) RunClipTest(page, mode);
      else Help_Show(page, HELP_CONTEXT, kPageHelp);
      return 0;
    default: return 0;
  }
}

// Releases the per-page lists the work area holds. The context is null when the page goes away
// before it was initialised.
void OnDestroy(HWND page, const PageContext *context) {
  if (PageWorkArea *work = context ? Work(context) : nullptr)
    for (size_t i = 0; i < sizeof work->apPerPageList / sizeof(void *); ++i) {
      // The work area is packed: index the slots, never bind references to them.
      PerPageList_Free(static_cast<PerPageList *>(work->apPerPageList[i]));
      // Cleared so that a later lookup finds no list instead of a freed one.
      work->apPerPageList[i] = nullptr;
    }
  (void)page;
}

// Whether the record with `keyword` in the list carries the disable mark.
bool MarkedIn(const void *list, std::initializer_list<const char *> keywords) {
  bool marked = false;
  ForEach(list, [&](const OptionRecord *e) {
    for (const char *k : keywords)
      if (Keyword_EqualsNoCaseN(e->keyword, k, sizeof e->keyword) && e->mark) marked = true;
    // One marked keyword settles the answer, so the walk ends there.
    return !marked;
  });
  return marked;
}

}  // namespace

// Returns 1 when the entry carries no mark. A missing list or a keyword that is not in it also
// gives 1, since no mark was found.
int OptList_IsBookletUnmarked() { return MarkedIn(List(BL_DoubleSides), {"Booklet"}) ? 0 : 1; }
int OptList_IsBookletNoReductionUnmarked() { return MarkedIn(List(BL_DoubleSides), {"Booklet_Noreduction"}) ? 0 : 1; }
// A mark on any one of the three poster sizes is enough to return 0.
int OptList_IsPosterUnmarked() { return MarkedIn(List(BL_Nup_op), {"2x2", "3x3", "4x4"}) ? 0 : 1; }

// Enables each group by its check box on screen, not by the stored field, so the values must have
// been shown first. Later steps override earlier ones, so their order has to stay.
void CoverT2_UpdateControlStates(HWND page, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  auto checked = [&](int id) { return Dlg_HasItem(page, id) && Dlg_GetCheck(page, id) == BST_CHECKED; };
  auto enabled = [&](int id) { return Dlg_HasItem(page, id) && IsWindowEnabled(GetDlgItem(page, id)); };
  const bool f = checked(kFrontCover);
  for (int id : {kFrontMode, kFrontTrayLabel, kFrontTray}) Dlg_EnableItem(page, id, f);
  // A ticked back cover counts only while its box is enabled, so a disabled box takes its mode and
  // tray with it.
  const bool b = enabled(kBackCover) && checked(kBackCover);
  for (int id : {kBackMode, kBackTrayLabel, kBackTray}) Dlg_EnableItem(page, id, b);
  // In a booklet with both covers the back tray follows the front one, so it is taken away again
  // after the loop above enabled it.
  if (CoverSwitchesOn() && Booklet(oem) && f && b) Dlg_EnableItem(page, kBackTray, 0);
  if (On(&CmnDevCap::bCapOHPPrint)) {
    ModelContext *ctx = Ctx_Current();
    Dlg_EnableItem(page, kOhp, ctx && ctx->ohpInterleaveAllowed);
  }
  const bool o = checked(kOhp);
  if (On(&CmnDevCap::bCapOHP_Interleave_op)) Dlg_EnableItem(page, kOhpMode, o);
  Dlg_EnableItem(page, kOhpTrayLabel, o);
  Dlg_EnableItem(page, kOhpTray, o);
  Dlg_EnableItem(page, kCarbonCopyDetail, checked(kCarbonCopy));
  const DevOption *devOption = Sheet_GetDeviceOptions(context);
  // All of these conditions must hold together before the whole per-page group is switched off. If
  // one fails, the list and the edit button simply follow the per-page check box.
  if (On(&CmnDevCap::bCapEMFSpool) && !Cmn_IsVistaOrLater() && Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(context)) &&
      Sheet_IsUICoreSheet(context) && Cmn_IsHostSplwow64() && devOption && devOption->EMFSpool) {
    for (int id : {kPerPage, kPerPageList, kPerPageEdit}) Dlg_EnableItem(page, id, 0);
  } else {
    const bool p = checked(kPerPage);
    Dlg_EnableItem(page, kPerPageList, p);
    Dlg_EnableItem(page, kPerPageEdit, p);
  }
  Dlg_EnableItem(page, kPIFrontTray, enabled(kPIFront) && checked(kPIFront));
  Dlg_EnableItem(page, kPIBackTray, enabled(kPIBack) && checked(kPIBack));
  Page_UpdatePrinterInfoButton(page, context);
  // Has to stay last: a sheet that may not be changed overrides everything enabled above.
  if (!Sheet_CanChange(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

void CoverT2_UpdateControlStatesForMyTab(HWND window, const PageContext *context) {
  CoverT2_UpdateControlStates(window, context);
}

// Brings the page up to date each time it is shown. If a refresh is pending, the shared refresh
// does its work and the lists are filled afterwards; otherwise the constraints run here, before
// and after the host fixes.
int CoverT2_OnSetActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  HWND sheet = GetParent(page);
  if (sheet) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Posted rather than sent, so the focus moves to the tab control only after the activation has
    // finished.
    PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
  }
  if (Page_GetRefreshFlag(page)) {
    Page_RefreshAfterChange(page, context, kPageId, 1, 1, 0x3);
    FillAndShow(page, context);
    CoverT2_UpdateControlStates(page, context);
    return 0;
  }
  Run(page, 0);
  Hints(page, context);
  FillAndShow(page, context);
  // Both fixes are tried, whatever the first returns. Each one that changed something marks the
  // sheet as changed, and the second constraint run then judges the corrected settings.
  for (int (*fix)(const PageContext *) : {Fix_NupForHost, Fix_BookletForHost})
    if (fix(context)) {
      if (sheet) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
      EasySet_MarkModified(page, oem);
    }
  Run(page, 0);
  Hints(page, context);
  CoverT2_UpdateControlStates(page, context);
  return 0;
}

// Stands in for a page that is switched off: it binds the instance and leaves every message to the
// dialog manager.
INT_PTR Prc_DocCoverPageProc_Off_Impl(HWND, UINT message, WPARAM, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  return 0;
}

// Binds the instance first, even when this page type is disabled. The hooks come next and can
// finish a message with a result of their own; what they leave goes to the handlers below.
INT_PTR Prc_DocCoverPageProc_T2_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  if (!IsUITypeEnabled("_PRP_COVER_TYPE2")) return 0;
  // Built once, at the first message that gets this far, and shared by later ones.
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  // Null until the page has been initialised, so handlers that can run earlier must test it.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      // Returning 0 tells the dialog manager not to set the default focus.
      return 0;
    case WM_DESTROY:
      OnDestroy(page, context);
      if (context) MyTab_UnregisterPageControls(page, context, kPageId);
      return 1;
    case WM_PAINT:
      return Page_OnPaintLogoCover(page, wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM:
      return OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    case WM_HELP:
      Page_ShowControlHelp(page, message, wParam, lParam, kHelpTable);
      return 0;
    case WM_CONTEXTMENU:
      MyTab_OnPageContextMenu(page, kPageId, wParam, lParam, kHelpTable);
      return 0;
    default:
      return 0;
  }
}

const DWORD *Cover_HelpPairs() { return kHelpTable; }

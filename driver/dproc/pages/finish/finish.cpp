// The Finish page.  Every check box and combo takes the same guarded path:
// keep the old value, read the control, run the constraint engine, mark the
// staple and punch positions the binding edge forbids, and put the old value
// back when the change was refused.  The two number edits (division credit,
// pages folded together) are checked against their ranges when the page is
// left.
#include "finish/finish.h"

#include <cstring>
#include <iterator>

#include "availability/availability.h"
#include "builtin_tables/builtin_tables.h"
#include "combo_tips/combo_tips.h"
#include "commctrl.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "host/host.h"
#include "locale_defaults/locale_defaults.h"
#include "mytab/mytab_menu.h"
#include "option_host/option_host.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "position_masks/position_masks.h"
#include "prsht.h"
#include "ranges/ranges.h"
#include "records/packed_field.h"
#include "records/sheet_state.h"
#include "transfer/easyset_record.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"
#include "user_helpers/user_helpers.h"

namespace {

// Connects the finishing settings in the sheet's private OEMDEV with the controls of this page.
// Messages go through the hook chain first and then to the handlers here, where the table
// kSettings ties each check box and combo to its field, so one handler serves them all. Activation
// corrects the settings, fills the lists, shows the stored values and then greys what does not
// apply; leaving the page reads the controls back and may refuse. Writing an edit or spin from
// code raises the same notices as typing, so flags in the sheet's work area tell the two apart.
constexpr int kPageId = 110;
// The model's message for a list left without a choice.
constexpr int kMsgChooseInList = 631;

// Controls that need code of their own have a name here; others, such as 1780 or 1183, are known
// by number in the tables and id lists.
enum : int {
  kHeader = 1235,
  kIconPanel = 1123,
  kHintIcon = 1015,
  kStaple = 1026,
  kStapleMode = 1047,
  kPunch = 1029,
  kPunchNum = 1050,
  kFold = 1037,
  kFoldMode = 1053,
  kDivision = 1182,
  kCreditLabel = 1021,
  kCredit = 1184,
  kCreditSpin = 1185,
  kCreditRange = 1186,
  kFoldPagesLabel = 3355,
  kFoldPages = 3356,
  kFoldPagesSpin = 3357,
  kFoldPagesRange = 3358,
  kOutBin = 1179,
  kOutputMode = 1144,
  kArrangement = 2118,
  kPerfectBinding = 2304,
  kPerfectBindingSetting = 2305,
  kDefault = 1032,
};

// FinishT2_UpdateControlStates greys these when the sheet may not be changed. A control missing
// from the list keeps the state its setting gave it, so a new control has to be considered here
// too.
constexpr int kReadOnlyIds[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1026, 1047, 1029, 1050,
                                1780, 1781, 1037, 1053, 1044, 1182, 1021, 1184, 1185, 1186, 3356, 3357,
                                1177, 1179, 1142, 1144, 1183, 1055, 2304, 2117, 2118, 1032};
// OnDrawItem paints these through StopIcon_Draw. OnInitDialog hides each one along with the
// control it belongs to.
constexpr int kStopIcons[] = {2197, 2198, 2199, 2200, 2201, 2202, 2203, 2204, 2205, 2206, 2207, 2208, 2303};

// Pairs of control id and help topic, ended by two zeros. By the WinHelp convention -1 marks a
// control without a topic.
constexpr DWORD kHelpTable[] = {
    1199, DWORD(-1), 1235, DWORD(-1), 1123, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590,
    1069, DWORD(-1), 1026, 12190, 1047, 12190, 1029, 12200, 1050, 12200, 1780, 12210, 1781, 12215,
    1037, 12220, 1053, 12220, 1044, 12240, 1135, DWORD(-1), 1182, 12250, 1021, 12260, 1184, 12260,
    1185, 12260, 1186, 12270, 3355, 12221, 3356, 12221, 3357, 12221, 3358, 12221, 1177, 12280,
    1179, 12280, 1142, 12290, 1144, 12290, 1183, 12300, 1055, 12310, 2304, 12330, 2305, 12340,
    1074, DWORD(-1), 1015, DWORD(-1), 1016, DWORD(-1), 1201, 9520, 1130, 11000, 2117, 12320,
    2118, 12320, 1032, 9510, 0, 0};
constexpr DWORD kPageHelp = 12001;

using Setting = PageSetting;
// Each row gives the control id, whether it is a combo, the field, and the slot that holds the old
// value during a guarded change, or -1 for none. Callers dereference Find's answer untested, so
// every id in the lists used by OnDefault, FinishT2_OnSetActive and the leaving checks must have a
// row.
constexpr Setting kSettings[] = {
    {1026, false, VX_PAGE_FIELD(bStaple), -1},
    {1047, true, VX_PAGE_FIELD(nStapleMode), -1},
    {1029, false, VX_PAGE_FIELD(bPunch), -1},
    {1050, true, VX_PAGE_FIELD(nPunchNum), -1},
    {1780, false, VX_PAGE_FIELD(bCenterStapleFold), kHoldCenterStapleFold},
    {1781, false, VX_PAGE_FIELD(bCenterErase), -1},
    {1037, false, VX_PAGE_FIELD(bFolding), kHoldFolding},
    {1053, true, VX_PAGE_FIELD(nFoldingMode), kHoldFoldingMode},
    {1044, false, VX_PAGE_FIELD(bTrim), -1},
    {1182, false, VX_PAGE_FIELD(bPageLoop), -1},
    {1183, false, VX_PAGE_FIELD(bPileMode), -1},
    {1055, false, VX_PAGE_FIELD(bTandem), -1},
    {2304, false, VX_PAGE_FIELD(bPerfectBinding), -1},
    {1179, true, VX_PAGE_FIELD(nOutBin), kHoldOutputTray},
    {1144, true, VX_PAGE_FIELD(nOutputMode), -1},
    {2118, true, VX_PAGE_FIELD(bPaperArrangement), -1},
};

// The staple and punch settings are held in the preview's own slots.
PreviewOverrideSlot OverrideSlot(int id) {
  // kPreviewOverrideCount means no slot; callers must compare with it before they index the
  // entries.
  switch (id) {
    case 1026: return kOvrStaple;
    case 1047: return kOvrStapleMode;
    case 1029: return kOvrPunch;
    case 1050: return kOvrPunchNum;
    default: return kPreviewOverrideCount;
  }
}

int32_t Get(const OEMDEV *oem, const Setting &s) { return PageSetting_Get(oem, s); }
void Put(OEMDEV *oem, const Setting &s, int32_t v) { PageSetting_Put(oem, s, v); }
const Setting *Find(int id) { return PageSetting_Find(kSettings, id); }

// Null while no model context is current, so callers test the answer before using a capability.
CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
PageWorkArea *Work(const PageContext *context) { return Sheet_GetWorkArea(context); }

// The page's own state beside the settings, kept in the sheet's work area
// (two sheets open at once each have their own): see PageServiceArea.  A
// window without a sheet (a page being torn down) gets a scratch copy.
// The fields lie at any alignment in the packed work area: see PackedRef.
struct PageState {
  // These are references into the work area, not copies: assigning through a const PageState still
  // changes the sheet's own fields.
  PackedRef<LONG> shownFoldPages, skipNextFoldChange, spinOrigin, validating, showing;
};
PageState StateOf(const PageContext *context) {
  // Static because the returned references outlive this call.
  static PageServiceArea scratch{};
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  PageServiceArea &a = work ? work->services : scratch;
  return {PackedRef<LONG>(&a.nFinishShownFoldPages), PackedRef<LONG>(&a.bFinishSkipFoldChange),
          PackedRef<LONG>(&a.bFinishSpinOrigin), PackedRef<LONG>(&a.bFinishValidating),
          PackedRef<LONG>(&a.bFinishShowing)};
}
PageState StateOf(HWND page) { return StateOf(Page_GetContextOrDummy(page)); }

// Moves a spin button whose buddy is a number edit.  The spin writes the
// number into the edit, whose change handler then must not move the spin
// again (that would never end): the move counts as the spin's own.
void MoveSpin(HWND page, int spin, int value) {
  const PageState state = StateOf(page);
  state.spinOrigin = 1;
  Dlg_SetUpDownPos(page, spin, static_cast<int16_t>(value));
  // Cleared here too, because the edit may raise no change when its number stays the same. A flag
  // left set would make the next typed number look like the spin's.
  state.spinOrigin = 0;
}

// The page's tooltip window for the constraint engine; its tools are set up
// when the page opens.
HWND Tip(HWND page) { return Page_ConstraintToolWnd(page); }
// OnGuardedChange takes the old value back for both answers, while OnCreditKillFocus holds the
// focus only for kCstDeclined.
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }
// Control 0 stands for no single control, as after activation, the defaults or a corrected credit.
unsigned Run(HWND page, int control) {
  return Page_DoConstraints(0, page, Tip(page), static_cast<WORD>(control), -1, nullptr);
}
void Hints(HWND page, const PageContext *context) { DispHintControl_Impl(page, context, kPageId); }
// Besides telling the sheet, this turns the EasySet area to its untitled item. The change handlers
// therefore compare the old and new values first, so that a choice which altered nothing keeps the
// favourite selected.
void Changed(HWND page, OEMDEV *oem) {
  Page_NotifyChanged(page);
  EasySet_MarkModified(page, oem);
}
void Refresh(HWND page, const PageContext *context) {
  Page_InvalidatePicture(page);
  FinishT2_UpdateControlStates(page, context);
}

int FoldPagesMin() { return Cap_GetFoldPageFinishMin(); }
int FoldPagesMax() { return Cap_GetFoldPageFinishMax(); }
// OnInitDialog hides the edit when the printer lacks the function but does not remove it, so
// existence alone is not enough.
bool FoldPagesShown(HWND page) { return Dlg_HasItem(page, kFoldPages) && IsWindowVisible(GetDlgItem(page, kFoldPages)); }

void Show(HWND page, const OEMDEV *oem, const Setting &s) {
  if (!Dlg_HasItem(page, s.id)) return;
  const int32_t v = Get(oem, s);
  // The output mode is looked up by its low byte: a field read as -1 searches for the entry with
  // value 255.
  if (!s.combo) Dlg_ShowCheck(page, s.id, v);
  else Dlg_SelectComboByValue(page, s.id, s.id == kOutputMode ? static_cast<BYTE>(v) : v);
}

// Reads the control into the field; a combo without selection leaves it.
bool Read(HWND page, OEMDEV *oem, const Setting &s) {
  // True also when the page lacks the control, so a missing one never keeps the page open. False
  // means just one thing, a combo with no selection.
  if (!Dlg_HasItem(page, s.id)) return true;
  if (!s.combo) {
    Put(oem, s, Dlg_ReadCheck(page, s.id, 0));
    return true;
  }
  int32_t v = 0;
  if (!Dlg_GetComboSelValue(page, s.id, &v)) return false;
  Put(oem, s, v);
  return true;
}

// The number edits show the stored values: their change notices then are
// the page's own, no edit of the user's.
class Showing {
 public:
  // Keeps the earlier flag so that uses can nest: FinishT2_OnSetActive holds one while ShowCredit
  // opens another, and the inner one must put back 1, not 0.
  explicit Showing(HWND page) : flag_(StateOf(page).showing), was_(flag_) { flag_ = 1; }
  ~Showing() { flag_ = was_; }
  Showing(const Showing &) = delete;
  Showing &operator=(const Showing &) = delete;

 private:
  PackedRef<LONG> flag_;
  LONG was_;
};

void ShowCredit(HWND page, const OEMDEV *oem) {
  if (!Dlg_HasItem(page, kCredit) || !Dlg_HasItem(page, kCreditSpin)) return;
  Showing own(page);
  SetDlgItemInt(page, kCredit, static_cast<UINT>(oem->nPageLoopNum), TRUE);
  MoveSpin(page, kCreditSpin, oem->nPageLoopNum);
}

void ShowFoldPages(HWND page, OEMDEV *oem) {
  if (!Dlg_HasItem(page, kFoldPages)) return;
  Showing own(page);
  SetDlgItemInt(page, kFoldPages, static_cast<UINT>(static_cast<uint16_t>(oem->nFoldPageNum)), FALSE);
  MoveSpin(page, kFoldPagesSpin, oem->nFoldPageNum);
  // Remembers the number on display; OnFoldPagesChange compares the edit with it to recognise a
  // number that is new.
  StateOf(page).shownFoldPages = oem->nFoldPageNum;
}

void StoreFoldPages(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kFoldPages)) return;
  const int v = static_cast<int>(GetDlgItemInt(page, kFoldPages, nullptr, TRUE));
  // An empty edit reads as 0. Inside My Tab that leaves the stored number alone instead of
  // overwriting it.
  if (Page_IsInActiveMyTab(context) && v == 0) return;
  Sheet_GetPrivateDevMode(context)->nFoldPageNum = static_cast<BYTE>(v);
  StateOf(context).shownFoldPages = static_cast<BYTE>(v);
}

// A division credit out of range is put back to the default once neither
// staple nor division finishing needs it.
void ResetCredit(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const int lo = Cap_GetDivideFinishMin(), hi = Cap_GetDivideFinishMax();
  // A credit on either limit counts as in range. Without defaults to take from, the credit stays
  // as it is.
  if (oem->nPageLoopNum >= lo && oem->nPageLoopNum <= hi) return;
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  if (!def) return;
  oem->nPageLoopNum = def->nPageLoopNum;
  ShowCredit(page, oem);
  Run(page, 0);
  Finish_UpdatePositionMasks(page, context, 0);
  Hints(page, context);
  Changed(page, oem);
}

int OnGuardedChange(HWND page, const PageContext *context, const Setting &s) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageWorkArea *work = Work(context);
  const int32_t old = Get(oem, s);
  const PreviewOverrideSlot slot = OverrideSlot(s.id);
  // Keeps the old value's raw bytes for the preview while the constraints run. They are taken from
  // the field itself, so this must come before Read overwrites it. The entry is zeroed first
  // because a field can be shorter than the buffer.
  if (work && slot != kPreviewOverrideCount) {
    PreviewOverrideEntry &e = work->previewOverrides.entries[slot];
    e.bSet = 1;
    std::memset(e.abValue, 0, sizeof e.abValue);
    std::memcpy(e.abValue, reinterpret_cast<BYTE *>(oem) + s.offset, s.bytes);
  }
  // The same kind of hold for settings with a slot in the work area; both kinds are ended below,
  // whether the change was accepted or refused.
  if (work && s.hold >= 0) work->services.holds[s.hold] = {1, {}, old};
  Read(page, oem, s);
  // Done before the constraints run, so that they judge the switched-off division together with a
  // credit in range.
  if (s.id == kDivision && !oem->bPageLoop) ResetCredit(page, context);
  const unsigned answer = Run(page, s.id);
  Finish_UpdatePositionMasks(page, context, 0);
  // The marks were worked out just above with the new value in place; the field and the control
  // now both return to the old one.
  if (Refused(answer)) {
    Put(oem, s, old);
    Show(page, oem, s);
  }
  if (work && slot != kPreviewOverrideCount) work->previewOverrides.entries[slot].bSet = 0;
  if (work && s.hold >= 0) work->services.holds[s.hold].bActive = 0;
  Hints(page, context);
  // Compares the settled field, so a refused change leaves the sheet and the selected favourite
  // unmarked.
  if (Get(oem, s) != old) Changed(page, oem);
  Refresh(page, context);
  // Waits for the outcome: after a refusal bStaple has its old value again and the credit is not
  // touched.
  if (s.id == kStaple && !oem->bStaple && !oem->bPageLoop) ResetCredit(page, context);
  return 1;
}

// ---- The number edits.
int OnCreditChange(HWND page, const PageContext *context) {
  const PageState state = StateOf(context);
  // The page itself is writing the number, so there is nothing to store or mark.
  if (state.showing) return 1;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const SHORT old = oem->nPageLoopNum;
  const UINT typed = GetDlgItemInt(page, kCredit, nullptr, FALSE);
  const int lo = Cap_GetDivideFinishMin(), hi = Cap_GetDivideFinishMax();
  // The spin follows a number in its range; one out of range stays as typed
  // (the spin would put its nearest limit into the edit) and is refused when
  // the page is left.
  if (state.spinOrigin) state.spinOrigin = 0;
  else if (int(typed) >= lo && int(typed) <= hi) MoveSpin(page, kCreditSpin, static_cast<int16_t>(typed));
  const int v = static_cast<int>(typed & 0xFFFF);
  // While the user types, even a number out of range is stored, since it may be half finished:
  // with a range of 10 to 50, typing 25 passes through 2. While the page is being left, such a
  // number is kept out of the settings.
  if (!state.validating || (v >= lo && v <= hi))
    oem->nPageLoopNum = static_cast<SHORT>(v);
  if (oem->nPageLoopNum != old) Changed(page, oem);
  Refresh(page, context);
  return 1;
}

int OnCreditKillFocus(HWND page, const PageContext *context) {
  const unsigned answer = Run(page, kCredit);
  Finish_UpdatePositionMasks(page, context, 0);
  // A declined credit takes the focus back to the edit. Any other answer, kCstRefused included,
  // just renews the hints and the control states.
  if (answer == kCstDeclined) {
    Dlg_SetFocusItem(page, kCredit);
    Page_SetMsgResult(page, context, DWLP_MSGRESULT, 1);
  } else {
    Hints(page, context);
    Refresh(page, context);
  }
  return 1;
}

int OnFoldPagesChange(HWND page, const PageContext *context) {
  if (!Work(context)) return 0;
  const PageState state = StateOf(context);
  if (state.showing) return 1;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  WCHAR text[261] = {};
  GetDlgItemTextW(page, kFoldPages, text, 260);
  Dlg_FilterNumericEdit(page, kFoldPages, text, 0, 0);
  // An emptied edit, as in the middle of retyping, changes neither the setting nor the flags.
  if (!text[0]) return 0;
  const int v = static_cast<int>(GetDlgItemInt(page, kFoldPages, nullptr, TRUE));
  if (state.spinOrigin) {
    // Cleared first: the spin writes the edit again, and that change is
    // then an ordinary one.
    state.spinOrigin = 0;
    Dlg_SetUpDownPos(page, kFoldPagesSpin, static_cast<int16_t>(v));
    // The page puts the stored number back when it is left: only a number
    // the spin changed is a change.
    const SHORT before = oem->nFoldPageNum;
    StoreFoldPages(page, context);
    if (oem->nFoldPageNum != before) Changed(page, oem);
  }
  // One expected notice, announced through Finish_PlacingFoldPageEdit, is swallowed. Otherwise a
  // typed number marks a change while the shown and stored numbers agree: with both at 5, typing 7
  // marks it, though 7 is stored only when the focus leaves. After the spin branch the shown
  // number already equals the edit, so nothing is marked twice.
  if (state.skipNextFoldChange) state.skipNextFoldChange = 0;
  else if (v != state.shownFoldPages && state.shownFoldPages == oem->nFoldPageNum) Changed(page, oem);
  Page_InvalidatePicture(page);
  return 1;
}

int OnFoldPagesKillFocus(HWND page, const PageContext *context) {
  const CmnDevCap *cap = Cap();
  // With this capability the number is not stored on losing focus but, if the edit is shown, when
  // the page is left.
  if (cap && cap->bCapDivideOutput) return 0;
  StoreFoldPages(page, context);
  return 1;
}

INT_PTR OnSpinDelta(HWND page, const PageContext *context, const NMUPDOWN *spin) {
  if (spin->hdr.idFrom != static_cast<UINT_PTR>(kCreditSpin)) return 1;
  const LRESULT range = SendDlgItemMessageW(page, kCreditSpin, UDM_GETRANGE, 0, 0);
  // UDM_GETRANGE packs the upper limit in the low word and the lower one in the high word. Each is
  // made signed before the comparison.
  const int upper = static_cast<int16_t>(LOWORD(range)), lower = static_cast<int16_t>(HIWORD(range));
  // The notice comes before the spin moves, so the new number is worked out here and held to the
  // range: with an upper limit of 50, position 50 and a step of 1 give 51, then 50.
  int v = spin->iPos + spin->iDelta;
  if (v > upper) v = upper;
  if (v < lower) v = lower;
  // Set before the edit is written, so that OnCreditChange takes the number without moving the
  // spin again.
  StateOf(context).spinOrigin = 1;
  HWND buddy = reinterpret_cast<HWND>(SendDlgItemMessageW(page, kCreditSpin, UDM_GETBUDDY, 0, 0));
  if (buddy) SetDlgItemInt(page, GetDlgCtrlID(buddy), static_cast<UINT>(v), TRUE);
  (void)context;
  return 1;
}

// ---- Fills and shows.
template <typename Entry>
void Fill(HWND page, int id, Entry *list, int height = 0) {
  if (!Dlg_HasItem(page, id)) return;
  Dlg_ResetCombo(page, id);
  if (height) SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  int index = 0;
  // Entries follow one another at their own sizes, and an empty keyword ends the list. A size
  // smaller than the header, such as 0, steps by the entry type instead, so the walk always
  // advances. A null list leaves the combo empty.
  for (BYTE *p = reinterpret_cast<BYTE *>(list); p; ++index) {
    auto *e = reinterpret_cast<Entry *>(p);
    if (!e->h.szKeyword[0]) break;
    const int at = static_cast<int>(Dlg_InsertComboString(page, id, index, e->szDisplay));
    if (at >= 0) {
      // The item points at the capability entry itself, so the capability lists must stay in place
      // as long as the combo shows them.
      Dlg_SetComboItemData(page, id, at, reinterpret_cast<LPARAM>(e));
      if (height) SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), height);
    }
    p += e->h.dwSize >= sizeof(DevCapHeader) ? e->h.dwSize : sizeof *e;
  }
}

// The fold, finish tray and tray mode combos show an item's whole text in a
// tip when the dropped list is too narrow for it.  The table lives in the
// sheet's work area, which popups of other pages use too: the page gives its
// combos back their own procedures whenever it is left.  Inside My Tab the
// clones keep My Tab's procedures.
constexpr int kTipCombos[] = {kFoldMode, kOutBin, kOutputMode};
void SetUpComboTips(HWND page, const PageContext *context) {
  // Without a table no combo is subclassed, and the combos work as usual but show no tips.
  if (Page_IsInActiveMyTab(context) || !ComboTip_CreateTable(context, page, static_cast<int>(std::size(kTipCombos)))) return;
  for (int id : kTipCombos)
    if (Dlg_HasItem(page, id)) ComboTip_Subclass(context, page, id);
}
void ReleaseComboTips(HWND page, const PageContext *context) {
  // The same My Tab test as in SetUpComboTips, so a page inside My Tab does not release a table it
  // never made.
  if (!Page_IsInActiveMyTab(context)) ComboTip_ReleaseTable(context, page);
}

void ClearPositionMarks() {
  // The marks sit in the model's capability entries, not in the combos, and stay there until
  // cleared. DrawListItem shows the warning icon for an entry whose dwReserved is not zero.
  CmnDevCap *cap = Cap();
  if (!cap) return;
  for (DevCapFinishOption *list : {cap->pStaple, cap->pHolePunch})
    for (DevCapFinishOption *e = list; e && e->h.szKeyword[0]; ++e) e->h.dwReserved = 0;
}

// The light refresh: marks cleared, constraints, the fix-ups of the
// finishing settings, constraints again, the marks of the binding edge.
void LightRefresh(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  HWND sheet = GetParent(page);
  auto sheetChanged = [&] {
    if (sheet) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  };
  ClearPositionMarks();
  Run(page, 0);
  // Each fix-up answers nonzero when it altered the settings; only then are the sheet told and the
  // favourite given up.
  for (int (*fix)(const PageContext *) : {Fix_NupForHost, Fix_BookletForHost})
    if (fix(context)) {
      sheetChanged();
      EasySet_MarkModified(page, oem);
    }
  // Read once for both corrections below. A corrected staple mode or punch number is always
  // reported to the sheet, but it turns the favourite to untitled only with this flag set.
  const bool firstGroup = EasySet_FirstGroupFlag(Work(context));
  if (Fix_StapleMode(context)) {
    sheetChanged();
    if (firstGroup) EasySet_MarkModified(page, oem);
  }
  if (Fix_PunchNum(oem)) {
    sheetChanged();
    if (firstGroup) EasySet_MarkModified(page, oem);
  }
  // The fix-ups may have altered what the first run judged, so the constraints run again before
  // the marks and hints are drawn from them.
  Run(page, 0);
  Finish_UpdatePositionMasks(page, context, 0);
  Hints(page, context);
}

int OnDefault(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  if (!oem || !def) return 0;
  // Moving the focus first lets a number edit finish its kill-focus work now. Done later, that
  // could store the old number over the default.
  Dlg_FocusItem(page, kDefault);
  bool changed = false;
  auto take = [&](const Setting &s) {
    // A setting whose control the page lacks keeps its value, and one already at its default does
    // not count as a change.
    if (!Dlg_HasItem(page, s.id) || Get(oem, s) == Get(def, s)) return;
    Put(oem, s, Get(def, s));
    changed = true;
    // The mode is corrected before it is shown, so the combo displays the value that is really
    // stored.
    if (s.id == 1047) Fix_StapleMode(context);
    if (s.id == 1050) Fix_PunchNum(oem);
    Show(page, oem, s);
  };
  for (int id : {1026, 1047, 1029, 1050, 1780, 1781, 1037, 1053, 1044, 1182}) take(*Find(id));
  if (Dlg_HasItem(page, kCreditSpin) && oem->nPageLoopNum != def->nPageLoopNum) {
    oem->nPageLoopNum = def->nPageLoopNum;
    ShowCredit(page, oem);
    changed = true;
  }
  if (Dlg_HasItem(page, kFoldPages) && oem->nFoldPageNum != def->nFoldPageNum) {
    oem->nFoldPageNum = def->nFoldPageNum;
    ShowFoldPages(page, oem);
    changed = true;
  }
  for (int id : {1179, 1144, 1183, 1055, 2304, 2118}) take(*Find(id));
  // The constraints run once, over the complete set of defaults, so no mixture of old and new
  // values is judged on the way. With everything at its default already, nothing is marked.
  if (changed) {
    Run(page, 0);
    Finish_UpdatePositionMasks(page, context, 0);
    Hints(page, context);
    Changed(page, oem);
    MyTab_SetModified(page, context, 1);
  }
  Refresh(page, context);
  return 1;
}

int OnPerfectBinding(HWND page, const PageContext *context) {
  if (PerfectBindingDlg_Open(page, reinterpret_cast<LPARAM>(context)) == 1) {
    Changed(page, Sheet_GetPrivateDevMode(context));
    // Runs the page's own activation again, which corrects the settings and reloads the lists and
    // values after the dialog's changes.
    FinishT2_OnSetActive(page, context);
    Refresh(page, context);
  } else {
    Run(page, 0);
    Finish_UpdatePositionMasks(page, context, 0);
  }
  return 1;
}

// ---- Drawing.
// An owner-drawn item: the background by its state, then `draw` with the
// item's option entry and text, and the focus rectangle.
template <typename Draw>
void DrawOptionItem(const DRAWITEMSTRUCT *item, Draw draw) {
  // An empty combo asks for item -1, which has no entry or text; only its focus rectangle can be
  // drawn.
  if (static_cast<int>(item->itemID) != -1 && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    Dlg_FillItemBackground(item, 0);
    // Can be null, so each `draw` tests the entry before using it.
    const auto *e = static_cast<const DevCapHeader *>(
        Dlg_GetComboEntry(GetParent(item->hwndItem), item->CtlID, static_cast<int>(item->itemID)));
    WCHAR text[64] = {};
    SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    draw(e, text);
  }
  if ((item->itemAction & ODA_FOCUS) || (item->itemState & ODS_FOCUS)) Dlg_DrawFocusRect(item, 0);
}

// The warning icon in front of an option the settings forbid.
void DrawListItem(const DRAWITEMSTRUCT *item) {
  DrawOptionItem(item, [&](const DevCapHeader *e, const WCHAR *text) {
    // dwReserved says whether to warn and dwMarker which icon to use. With no marker it is 32515,
    // the system's warning icon; 0 leaves the icon out.
    if (e) Cmn_DrawIconText(item, e->dwReserved ? static_cast<int>(e->dwMarker ? e->dwMarker : 32515) : 0, text);
  });
}

// The picture of the fold mode in front of its text.
void DrawFoldItem(const DRAWITEMSTRUCT *item) {
  DrawOptionItem(item, [&](const DevCapHeader *e, const WCHAR *text) {
    // Used when the item has no entry, and the same pair Finish_FoldPicture gives for an unknown
    // mode.
    int image = 178, mask = 180;
    if (e) Finish_FoldPicture(e->nValue, &image, &mask);
    Cmn_DrawBitmapItem(item, image, mask, 0, text);
  });
}

INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  switch (item->CtlID) {
    case kHintIcon: Page_DrawHintIcon(item); return 1;
    case kStapleMode:
    case kOutBin:
    case kPunchNum:
    case kOutputMode: DrawListItem(item); return 1;
    case kFoldMode: DrawFoldItem(item); return 1;
    case kIconPanel: Page_DrawIconPanel(item->hDC, &item->rcItem, page, Tip(page)); return 1;
    case kHeader:
      Page_DrawPicture(kPageId, page, item->hDC, &item->rcItem, context, Sheet_GetStatusValue(context) ? 0x10000 : 0);
      return 1;
    case kArrangement: Popup_DrawOwnerItem(page, item); return 1;
    default:
      for (int id : kStopIcons)
        if (static_cast<int>(item->CtlID) == id) {
          ModelContext *ctx = Ctx_Current();
          StopIcon_Draw(page, id, item, Ctx_HintRecords(ctx));
          return 0;
        }
      return 0;
  }
}

// The combos ask for this while the dialog is still being created, before WM_INITDIALOG, so the
// answer must not depend on the page's context.
INT_PTR OnMeasureItem(MEASUREITEMSTRUCT *item) {
  switch (item->CtlID) {
    case kStapleMode:
    case kPunchNum:
    case kOutputMode:
    case kOutBin:
    case kArrangement:
      // A proposed height of 18 becomes 16; one above 20 is kept.
      if (item->itemHeight <= 20) item->itemHeight = 16;
      return 1;
    case kFoldMode:
      // Matches the height Fill sets for this combo, whose items carry a picture.
      item->itemHeight = 32;
      return 1;
    default:
      return 0;
  }
}

// ---- Messages.
void HideUnavailable(HWND page, const PageContext *context, std::initializer_list<int> ids) {
  for (int id : ids)
    if (!Page_IsControlAvailable(context, id)) Dlg_ShowItem(page, id, 0);
}

void OnInitDialog(HWND page, LPARAM lParam) {
  const PageContext *context = Page_InitDocumentPage(page, lParam, kPageId, CT_Property_12_110);
  MyTab_RegisterPageControls(page, context, kPageId);
  const int lo = Cap_GetDivideFinishMin(), hi = Cap_GetDivideFinishMax();
  Dlg_LimitEditText(page, kCredit, Num_MaxDigits(lo, hi));
  Dlg_SetUpDownBuddy(page, kCreditSpin, kCredit);
  Dlg_SetUpDownBase(page, kCreditSpin, 10);
  // The upper limit is passed before the lower one, here and for the fold pages below.
  Dlg_SetUpDownRange(page, kCreditSpin, static_cast<int16_t>(hi), static_cast<int16_t>(lo));
  HideUnavailable(page, context, {1026, 1047, 2197, 1029, 1050, 2198, 1780, 2200, 1781, 2201, 1037, 1053, 2199,
                                  1044, 2202, 2203, 1182, 1021, 1184, 1185, 1186});
  if (Page_IsControlAvailable(context, kFoldPages)) {
    OEMDEV *oem = Sheet_GetPrivateDevMode(context);
    const int fmin = FoldPagesMin(), fmax = FoldPagesMax();
    Dlg_LimitEditText(page, kFoldPages, Num_MaxDigits(fmin, fmax));
    Dlg_SetUpDownBuddy(page, kFoldPagesSpin, kFoldPages);
    Dlg_SetUpDownBase(page, kFoldPagesSpin, 10);
    Dlg_SetUpDownRange(page, kFoldPagesSpin, static_cast<int16_t>(fmax), static_cast<int16_t>(fmin));
    Cmn_FormatItemText(page, kFoldPagesRange, static_cast<UINT>(fmin), static_cast<UINT>(fmax));
    // Shows the stored number at once, so that the edit and shownFoldPages agree before the first
    // change notice is judged.
    if (oem) ShowFoldPages(page, oem);
    // The first number typed must not pass for one the spin wrote.
    StateOf(context).spinOrigin = 0;
  } else {
    for (int id : {kFoldPagesLabel, kFoldPages, kFoldPagesSpin, kFoldPagesRange}) Dlg_ShowItem(page, id, 0);
  }
  HideUnavailable(page, context, {1177, 1179, 2204, 1142, 1144, 2205, 1183, 2207, 1055, 2208, 2304, 2305, 2303,
                                  2117, 2118, 2206});
}

int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  // Controls can send notices before the page has its context; those are ignored.
  if (!context || !Sheet_GetPrivateDevMode(context)) return 0;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (const Setting *s = Find(id)) {
    // CBN_SELENDOK reports an accepted choice, so looking through an open list and cancelling runs
    // no constraints.
    if ((s->combo && code == CBN_SELENDOK) || (!s->combo && code == BN_CLICKED))
      return OnGuardedChange(page, context, *s);
    return 0;
  }
  if (id == kCredit && code == EN_CHANGE) return OnCreditChange(page, context);
  if (id == kCredit && code == EN_KILLFOCUS) return OnCreditKillFocus(page, context);
  if (id == kFoldPages && code == EN_CHANGE) return OnFoldPagesChange(page, context);
  if (id == kFoldPages && code == EN_KILLFOCUS) return OnFoldPagesKillFocus(page, context);
  if (code != 0) return 0;
  switch (id) {
    case kDefault: return OnDefault(page, context);
    // These are Save and Edit of the EasySet area. The page's own part is just to renew its
    // control states.
    case 1133:
    case 1134:
      FinishT2_UpdateControlStates(page, context);
      return 1;
    case kPerfectBindingSetting: return OnPerfectBinding(page, context);
    case kFoldPagesSpin:
      if (!Work(context)) return 0;
      // Makes OnFoldPagesChange treat the edit's next change as the spin's and store it at once.
      StateOf(context).spinOrigin = 1;
      return 1;
    default: return 0;
  }
}

void RunClipTest(HWND page, DWORD mode) {
  // The average character width of the system font, used for the room a combo needs beside its
  // text: with a width of 9, combo 1132 gets 8 + 34 = 42 and combo 1053 gets 9 + 32 = 41.
  const int u = LOWORD(GetDialogBaseUnits());
  Dbg_PrintSection(u"Finish Tab", 1);
  struct Item {
    int id, kind;
    const WCHAR *combo;
    int extra;
  };
  const Item items[] = {
      {1131, 2, nullptr, 0}, {1132, 0, u"EasySet Combo", (u & ~1) + 34}, {1133, 1, nullptr, 0},
      {1134, 1, nullptr, 0}, {1026, 3, nullptr, 0}, {1047, 0, u"Staple Combo", 20}, {1029, 3, nullptr, 0},
      {1050, 0, u"HolePunch Combo", 20}, {1037, 3, nullptr, 0}, {1053, 0, u"Folding Combo", u + 32},
      {1780, 3, nullptr, 0}, {1781, 3, nullptr, 0}, {1044, 3, nullptr, 0}, {1182, 3, nullptr, 0},
      {1021, 2, nullptr, 0}, {1186, 2, nullptr, 0}, {1177, 2, nullptr, 0}, {1179, 0, u"OutputTray Combo", 20},
      {1142, 2, nullptr, 0}, {1144, 0, u"OutputOrder Combo", 20}, {2117, 2, nullptr, 0},
      {2118, 0, u"PaperArrangement Combo", 20}, {1183, 3, nullptr, 0}, {1055, 3, nullptr, 0},
      {1032, 1, nullptr, 0}, {1130, 1, nullptr, 0}, {1201, 1, nullptr, 0}};
  // A row with a combo name has its list items measured and its `kind` ignored; the other rows are
  // checked by kind.
  for (const Item &i : items) {
    if (i.combo) ClipTest_CheckComboItems(page, i.id, i.combo, i.extra, mode);
    else ClipTest_CheckItem(page, i.id, i.kind, 0, mode);
  }
  Dbg_PrintSection(u"Finish Tab", 0);
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return 0;
  switch (header->code) {
    case PSN_SETACTIVE: return FinishT2_OnSetActive(page, context);
    case PSN_KILLACTIVE: return FinishT2_OnKillActive(page, context);
    // The sheet sends PSN_KILLACTIVE before this, so the controls have been read and checked by
    // now and only the host is left to tell.
    case PSN_APPLY: Sheet_NotifyHostItem(context, 6); return 0;
    case PSN_HELP:
      // With the clip test enabled for this printer, the Help button runs the test instead of
      // opening the help.
      if (DWORD mode = ClipTest_IsEnabled(Sheet_GetPrinterHandle(context))) RunClipTest(page, mode);
      else Help_Show(page, HELP_CONTEXT, kPageHelp);
      return 0;
    case UDN_DELTAPOS: return OnSpinDelta(page, context, reinterpret_cast<const NMUPDOWN *>(header));
    default: return 0;
  }
}

}  // namespace

// Writes both ids for any mode; one without a picture of its own gets 178 and 180. Some modes
// share a pair: 4, 18 and 19 use 990 and 991, and 5, 20 and 21 use 992 and 993.
void Finish_FoldPicture(int mode, int *image, int *mask) {
  struct Pair {
    int image, mask;
  };
  Pair p{178, 180};
  switch (mode) {
    case 1: case 2: p = {1002, 1003}; break;
    case 3: p = {988, 979}; break;
    case 4: case 18: case 19: p = {990, 991}; break;
    case 5: case 20: case 21: p = {992, 993}; break;
    case 6: p = {994, 995}; break;
    case 7: p = {1004, 1005}; break;
    case 8: p = {1006, 999}; break;
    case 9: p = {980, 981}; break;
    case 10: p = {982, 983}; break;
    case 11: p = {984, 985}; break;
    case 12: p = {986, 987}; break;
    case 13: p = {998, 989}; break;
    case 14: p = {1000, 1001}; break;
    case 15: p = {996, 997}; break;
    default: break;
  }
  *image = p.image;
  *mask = p.mask;
}

void FinishT2_UpdateControlStates(HWND page, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  Dlg_EnableItem(page, kStapleMode, oem->bStaple);
  Dlg_EnableItem(page, kPunchNum, oem->bPunch);
  Dlg_EnableItem(page, kFoldMode, oem->bFolding);
  // The arrows go with their edit: greyed, they change nothing.
  for (int id : {kCreditLabel, kCredit, kCreditSpin, kCreditRange}) Dlg_EnableItem(page, id, oem->bPageLoop);
  const CmnDevCap *cap = Cap();
  if (cap && !cap->bCapDivideOutput && cap->bCapFoldPageFinish) {
    // Only modes 19 and 21 let the number of pages be chosen. Mode 4 shows the same picture as 19
    // but leaves the edit greyed.
    const bool select = oem->bFolding && (oem->nFoldingMode == 19 || oem->nFoldingMode == 21);
    for (int id : {kFoldPagesLabel, kFoldPages, kFoldPagesSpin, kFoldPagesRange}) Dlg_EnableItem(page, id, select);
  }
  Dlg_EnableItem(page, kPerfectBindingSetting, oem->bPerfectBinding);
  Page_UpdatePrinterInfoButton(page, context);
  // Must stay last: the lines above enable controls by their settings alone and would undo the
  // greying of a read-only sheet.
  if (!Sheet_CanChange(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

void FinishT2_UpdateControlStatesForMyTab(HWND window, const PageContext *context) {
  FinishT2_UpdateControlStates(window, context);
}

int FinishT2_OnSetActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  if (HWND sheet = GetParent(page)) {
    HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    // Posted rather than sent, so the focus moves once the sheet has finished switching pages.
    // TRUE says that wParam is the window to focus.
    PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(current), TRUE);
  }
  // Either refresh can alter the settings, so it comes before the lists are filled and the values
  // shown.
  if (Page_GetRefreshFlag(page)) Page_RefreshAfterChange(page, context, kPageId, 0, 1, 0xC3);
  else LightRefresh(page, context);
  CmnDevCap *cap = Cap();
  if (cap) {
    Fill(page, kStapleMode, cap->pStaple);
    Fill(page, kPunchNum, cap->pHolePunch);
    Fill(page, kFoldMode, cap->pFolding, 32);
    Fill(page, kOutBin, cap->pOutputTray);
    Fill(page, kOutputMode, cap->pOutputOrder);
    if (cap->bCapPaperArrangement) Fill(page, kArrangement, cap->pPaperArrangement);
    SetUpComboTips(page, context);
  }
  // Needs the filled lists, since a combo's value is selected by looking for it among the items.
  for (int id : {1026, 1047, 1029, 1050, 1780, 1781, 1037, 1053, 1044, 1182}) Show(page, oem, *Find(id));
  {
    // Covers both number edits and the settings between them, so that none of their change notices
    // counts as the user's.
    Showing own(page);
    ShowCredit(page, oem);
    for (int id : {1179, 1144, 1183, 1055}) Show(page, oem, *Find(id));
    ShowFoldPages(page, oem);
  }
  Show(page, oem, *Find(kPerfectBinding));
  if (cap && cap->bCapPaperArrangement) Show(page, oem, *Find(kArrangement));
  FinishT2_UpdateControlStates(page, context);
  return 0;
}

int Finish_ValidateFinishingCombos(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // Stops at the first list without a choice; the lists before it have already been stored. The
  // caller finds out which list is to blame and whether it matters.
  for (int id : {kStapleMode, kPunchNum, kOutBin, kOutputMode})
    if (!Read(page, oem, *Find(id))) return 1;
  return 0;
}

int FinishT2_OnKillActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  const PageState state = StateOf(context);
  // From here OnCreditChange keeps numbers out of range from the settings. Every way out below
  // must clear the flag again.
  state.validating = 1;
  auto refuse = [&](int id) {
    // A message result of 1 makes the sheet keep this page, and the focus shows the user which
    // control to correct.
    Dlg_SetFocusItem(page, id);
    Page_SetMsgResult(page, context, DWLP_MSGRESULT, 1);
    state.validating = 0;
    return 1;
  };
  // A list left without a choice keeps the page, and the user is told why.
  // A list greyed by its box (a stored value the list no longer offers, the
  // box off) keeps its value: it finishes nothing, and the user could not
  // choose there.
  auto refuseList = [&](int id) {
    Msg_BoxInt(page, 1, kMsgChooseInList, 0, MB_ICONEXCLAMATION, 0, 0);
    return refuse(id);
  };
  auto open = [&](int id) { return Dlg_HasItem(page, id) && IsWindowEnabled(GetDlgItem(page, id)); };
  if (Finish_ValidateFinishingCombos(page, context)) {
    for (int id : {kStapleMode, kPunchNum, kOutBin, kOutputMode})
      if (open(id) && Dlg_GetComboCurSel(page, id) < 0) return refuseList(id);
  }
  // Read runs first in any case, so an existing choice is stored even when the list is greyed; the
  // enabled test only decides whether a missing one is an error.
  if (!Read(page, oem, *Find(kFoldMode)) && open(kFoldMode)) return refuseList(kFoldMode);
  if (Dlg_HasItem(page, kCredit)) {
    const int v = static_cast<int>(GetDlgItemInt(page, kCredit, nullptr, FALSE));
    const int lo = Cap_GetDivideFinishMin(), hi = Cap_GetDivideFinishMax();
    // Both limits are allowed, and an empty edit counts as 0. The test applies to a greyed edit
    // too, where the user could not correct the number; ResetCredit avoids this by restoring the
    // default when division is switched off.
    if (v < lo || v > hi) {
      Msg_BoxInt(page, 1, 2, 50, MB_ICONEXCLAMATION, lo, hi);
      return refuse(kCredit);
    }
    oem->nPageLoopNum = static_cast<SHORT>(v);
  }
  Read(page, oem, *Find(kPerfectBinding));
  // A hidden edit is neither checked nor stored, so its number cannot hold the user on a page
  // where it does not show.
  if (Dlg_HasItem(page, kFoldPages) && FoldPagesShown(page)) {
    const int v = static_cast<int>(GetDlgItemInt(page, kFoldPages, nullptr, TRUE));
    const int lo = FoldPagesMin(), hi = FoldPagesMax();
    if (v < lo || v > hi) {
      Msg_BoxInt(page, 1, 2, 550, MB_ICONEXCLAMATION, lo, hi);
      return refuse(kFoldPages);
    }
    MoveSpin(page, kFoldPagesSpin, v);
    StoreFoldPages(page, context);
  }
  state.validating = 0;
  // Reached only when the page may really be left; after a refusal the combos go on showing their
  // tips.
  ReleaseComboTips(page, context);
  return 0;
}

// Binds the instance and leaves every message unhandled; the page's work is done in
// Prc_DocFinishingProc_T2_Impl.
INT_PTR Prc_DocFinishingProc_T1_Impl(HWND, UINT message, WPARAM, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  return 0;
}

INT_PTR Prc_DocFinishingProc_T2_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  if (!IsUITypeEnabled("_PRP_FINISHER_TYPE2")) return 0;
  // Looked up on the first message that gets this far and kept for every later one.
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  // A hook that takes the message also supplies its result, and the page's own handling is
  // skipped.
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  // Null until the page has been initialised, so handlers that can run earlier have to test it.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      return 0;
    case WM_DESTROY:
      // A cancelled sheet closes without PSN_KILLACTIVE, so the combos' own procedures are given
      // back here as well.
      if (context) {
        ReleaseComboTips(page, context);
        MyTab_UnregisterPageControls(page, context, kPageId);
      }
      return 1;
    case WM_PAINT:
      return Page_OnPaintLogoLayout(page, wParam, lParam);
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

const DWORD *Finish_HelpPairs() { return kHelpTable; }

void Finish_PlacingFoldPageEdit(const PageContext *context, int placing) {
  // Set just before the edit is placed, the flag makes OnFoldPagesChange pass over one change
  // notice; placing 0 withdraws it if none came.
  if (context && Sheet_GetWorkArea(context)) StateOf(context).skipNextFoldChange = placing ? 1 : 0;
}

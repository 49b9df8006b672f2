// The Layout page: the second page of the document sheet.  Like every page
// it keeps no copy of the settings: activation refills the combos and shows
// the sheet's private settings, each change runs the constraint engine and
// puts the old value back when refused, and leaving the page reads the
// controls back and derives the values the printing side reads.
#include "layout/layout.h"

#include <cstring>
#include <iterator>
#include <string>

#include "availability/availability.h"
#include "builtin_tables/builtin_tables.h"
#include "commctrl.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/run/cst_apply.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/layout_rules.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "host/host.h"
#include "locale_defaults/locale_defaults.h"
#include "option_host/option_host.h"
#include "hint_panel/hint_panel.h"
#include "mytab/mytab_menu.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "page_ranges/page_ranges.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "position_masks/position_masks.h"
#include "prsht.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr int kPageId = 101;
// Hints raised by the finishing check boxes on this page are asked for under this page number
// instead of kPageId.
constexpr int kFinishPageId = 110;

enum : int {
  kHeader = 1235,
  kIconPanel = 1123,
  kNupCheck = 1779,
  kNup = 1025,
  kStyle = 1124,
  kCombinationCheck = 1296,
  kCombination = 1031,
  kRotate = 1289,
  kSaveBlank = 1290,
  kChapterCheck = 1294,
  kChapterExample = 1035,
  kChapter = 1147,
  kPrintPosition = 1204,
  kDuplexLabel = 1065,
  kDuplex = 1286,
  kAdhesive = 1230,
  kBooklet = 1128,
  kBindingLabel = 1049,
  kBindingEdge = 1046,
  kBindingMargin = 1288,
  kMarginSetting = 1052,
  kImageShift = 1291,
  kShiftSetting = 1212,
  kTabShift = 2306,
  kTabShiftSetting = 2307,
  kHintIcon = 1015,
  kDefault = 1032,
};

// Disabled, in this order, while the sheet may not change settings.
constexpr int kReadOnlyIds[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1779, 1025, 1065, 1286, 1230,
                                1049, 1046, 1288, 1289, 1290, 1291, 1204, 1294, 1035, 1147, 2306, 1032};
static_assert(std::size(kReadOnlyIds) == 24);

// Hidden at WM_INITDIALOG when the model lacks their feature.
constexpr int kOptionalIds[] = {1290, 2279, 2210, 1296, 1031, 1294, 1147, 1035, 2211, 1230, 2209,
                                1128, 1288, 1052, 2224, 1291, 1212, 2212, 1204, 2306, 2307};
constexpr int kHintPlaces[] = {1112, 1113, 1125, 2209, 2210, 2211, 2212, 2223, 2224, 2279, 3145};

// Pairs of control id and help topic, ended by a pair of zeros. DWORD(-1) marks a control without
// help. Both WM_HELP and the context menu use the table, and Layout_HelpPairs hands it out.
constexpr DWORD kHelpTable[] = {
    1199, DWORD(-1), 1235, DWORD(-1), 1123, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590,
    1069, DWORD(-1), 1112, 2010, 1779, 2025, 1025, 2020, 1296, 2010, 1031, 2010, 1124, 2030, 1125, 2030,
    1289, 2040, 1290, 2050, 2279, 2050, 2211, 2500, 1294, 2500, 1147, 2500, 1035, 2500, 1135, DWORD(-1),
    1065, 2060, 1113, 2060, 1286, 2060, 1230, 2555, 1074, DWORD(-1), 1128, 2510, 1049, 2520, 1046, 2520,
    2223, 2520, 1288, 2530, 1052, 2532, 2224, 2530, 2212, 2540, 1291, 2540, 1212, 2542, 1204, 2550,
    2306, 12350, 2307, 12360, 1015, DWORD(-1), 1016, DWORD(-1), 1201, 9520, 1130, 11000, 1032, 9510, 0, 0};
constexpr DWORD kPageHelp = 2000;

// Counted in UTF-16 units with the terminator, so a buffer of this size holds at most 511 units of
// text.
constexpr size_t kChapterChars = 512;

// Null when there is no current model context, so callers test the result before reading a
// capability.
CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

PageWorkArea *Work(const PageContext *context) { return Sheet_GetWorkArea(context); }

// One tooltip window per page serves the constraint engine's remarks, also
// those about the finishing settings this page carries.
// The page's tooltip window for the constraint engine; its tools are set up
// when the page opens.
HWND LayoutTip(HWND page) { return Page_ConstraintToolWnd(page); }
HWND FinishTip(HWND page) { return LayoutTip(page); }

// Declined and refused are handled alike: in both cases the caller puts the old value back.
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }
// A control id checks the change just made there. The handlers also pass 0 for a pass tied to no
// single control, and ignore its answer.
unsigned Run(HWND page, HWND tip, int control) {
  return Page_DoConstraints(0, page, tip, static_cast<WORD>(control), -1, nullptr);
}
void Hints(HWND page, const PageContext *context, int pageId = kPageId) {
  DispHintControl_Impl(page, context, pageId);
}
// Used where a setting really differs or a popup was accepted: it tells the sheet and also marks
// the EasySet as modified.
void Changed(HWND page, OEMDEV *oem) {
  Page_NotifyChanged(page);
  EasySet_MarkModified(page, oem);
}

void DisableReadOnly(HWND page, const PageContext *context) {
  // Nothing is enabled here when changes are allowed; the function can only take controls away,
  // which is why it runs after code that enables them.
  if (Sheet_CanChange(context)) return;
  for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

// ---- Preview holds: the preview shows the previous value while a change
// is being checked.
void Hold(const PageContext *context, PreviewOverrideSlot slot, const void *value, size_t bytes) {
  if (PageWorkArea *work = Work(context)) {
    PreviewOverrideEntry &e = work->previewOverrides.entries[slot];
    e.bSet = 1;
    // The slot is cleared before copying, so a one-byte value leaves no bytes of an earlier,
    // longer one behind. A value larger than the slot is cut to its size.
    std::memset(e.abValue, 0, sizeof e.abValue);
    std::memcpy(e.abValue, value, bytes < sizeof e.abValue ? bytes : sizeof e.abValue);
  }
}
// Drops the flag and leaves the bytes. A handler must release the same slots it held, or the
// preview goes on showing the old value.
void Release(const PageContext *context, std::initializer_list<PreviewOverrideSlot> slots) {
  if (PageWorkArea *work = Work(context))
    for (PreviewOverrideSlot s : slots) work->previewOverrides.entries[s].bSet = 0;
}

// ---- Readers.
// The host's items name their options by string id.
void HostItem(const PageContext *context, int item, int stringId) {
  // The id travels in the pointer argument, as MAKEINTRESOURCE does it. The cast to 16 bits keeps
  // a large id such as 64865 from being sign-extended.
  Sheet_SetHostItemSelByValue(context, item, reinterpret_cast<const WCHAR *>(static_cast<ULONG_PTR>(uint16_t(stringId))));
}

int SelectedHostValue(HWND page) {
  // The string id sits in the low 16 bits of the selected entry's extra value; -1 stands for no
  // entry selected.
  const auto *e = static_cast<const OptionTextExRecord *>(
      Dlg_GetComboEntry(page, kNup, static_cast<int>(Dlg_GetComboCurSel(page, kNup))));
  return e ? static_cast<uint16_t>(e->extra) : -1;
}

constexpr int kHostNupOff = 64865;

// A click passes hostUpdate as true. Leaving the page passes false, because ReadNup is the next
// step there and sets the host's item from the combo. It returns true in all cases so that it can
// serve as a step of Layout_OnKillActive.
bool ReadNupCheck(HWND page, const PageContext *context, bool hostUpdate) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  oem->bNup = Dlg_ReadCheck(page, kNupCheck, oem->bNup);
  if (hostUpdate && !Sheet_IsUICoreSheet(context)) {
    if (!oem->bNup) HostItem(context, 16, kHostNupOff);
    else if (int v = SelectedHostValue(page); v >= 0) HostItem(context, 16, v);
  }
  return true;
}

bool ReadNup(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kNup)) return true;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  int32_t v = 0;
  // With no selection the settings stay untouched and false is returned, which keeps the page open
  // when it is being left. A page without the combo counts as read.
  if (!Dlg_GetComboSelValue(page, kNup, &v)) return false;
  oem->nNup = static_cast<BYTE>(v);
  // The poster pages are derived from the same value, so nNup and byPosterPages must be stored,
  // and on refusal restored, together.
  oem->byPosterPages = Layout_PosterPagesOf(v);
  if (!Sheet_IsUICoreSheet(context)) {
    // The host is told N-up is off for codes 7, 8 and 9 even while the box is checked: with bNup
    // set and v = 8 it gets 64865, with v = 2 the id of the selected entry.
    const bool poster = v == 7 || v == 8 || v == 9;
    HostItem(context, 16, !oem->bNup || poster ? kHostNupOff : SelectedHostValue(page));
  }
  return true;
}

bool ReadCombination(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kCombination)) return true;
  int32_t v = 0;
  if (!Dlg_GetComboSelValue(page, kCombination, &v)) return false;
  Sheet_GetPrivateDevMode(context)->nLayoutMode = static_cast<BYTE>(v);
  return true;
}

void FitZoom(const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // A scale the user chose stays as it is; only automatic scaling is recomputed. A result of zero
  // or less leaves the old scale in place.
  if (!oem->bScaleAuto) return;
  const int z = Paper_GetFitZoomCtx(nullptr, oem);
  if (z > 0) oem->nScale = static_cast<SHORT>(z);
}

// Changes more than nDuplex: the public duplex field and, with automatic scaling, nScale follow. A
// caller that may have to undo the change must save all three, as OnDuplexCombo does.
bool ReadDuplex(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kDuplex)) return true;
  int32_t v = 0;
  if (!Dlg_GetComboSelValue(page, kDuplex, &v)) return false;
  Sheet_GetPrivateDevMode(context)->nDuplex = static_cast<BYTE>(v);
  // The host's duplex item and the public duplex field follow the print sides.
  Host_SyncDuplexItem(context);
  FitZoom(context);
  return true;
}

bool ReadBindingEdge(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kBindingEdge)) return true;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  int32_t v = 0;
  // An empty selection is accepted when nDuplex is 3 or 4, and nBinding then keeps its value. The
  // test needs the current nDuplex, so ReadDuplex has to run earlier when the page is left.
  if (!Dlg_GetComboSelValue(page, kBindingEdge, &v)) return oem->nDuplex == 3 || oem->nDuplex == 4;
  oem->nBinding = static_cast<BYTE>(v);
  return true;
}

// ---- Shows.
void RefillBindingEdges(HWND page, const PageContext *context, bool fix = false) {
  Layout_FillBindingEdgeCombo(page, context);
  // The correction stands between filling and selecting, so that the combo ends on the corrected
  // edge and not on the one stored before.
  if (fix) Fix_Binding(context);
  Layout_SelectBindingEdge(page, context);
}
void RefillCombination(HWND page, const PageContext *context) {
  Layout_FillCombinationCombo(page, context);
  if (Dlg_HasItem(page, kCombination))
    Dlg_SelectComboByValue(page, kCombination, Sheet_GetPrivateDevMode(context)->nLayoutMode);
}
void SelectIfPresent(HWND page, int id, int value) {
  if (Dlg_HasItem(page, id)) Dlg_SelectComboByValue(page, id, value);
}

// Copies the settings to the controls and changes no setting. The combos must be filled
// beforehand, because a value can be selected only among entries that exist.
void ShowAll(HWND page, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  Dlg_ShowCheck(page, kNupCheck, oem->bNup);
  SelectIfPresent(page, kNup, oem->nNup);
  Dlg_ShowCheck(page, kCombinationCheck, oem->bLayout);
  SelectIfPresent(page, kCombination, oem->nLayoutMode);
  SelectIfPresent(page, kDuplex, oem->nDuplex);
  Dlg_ShowCheck(page, kAdhesive, oem->bMusenToji);
  Layout_SelectBindingEdge(page, context);
  Dlg_ShowCheck(page, kBindingMargin, oem->bBinding);
  Dlg_ShowCheck(page, kRotate, oem->bRotate180);
  Dlg_ShowCheck(page, kSaveBlank, oem->bStopBlankPaper);
  Dlg_ShowCheck(page, kImageShift, oem->bImgShift);
  Dlg_ShowCheck(page, kChapterCheck, oem->bChapterMode);
  const MyTabBlock *block = Page_GetMyTabBlock(page, context);
  // While the tab block is reactivating the page, the edit keeps its text; filling it from the
  // settings would drop what was typed but not yet stored.
  if (Dlg_HasItem(page, kChapter) && !(block && (block->dwFlags & kMyTabReactivating))) {
    WCHAR text[kChapterChars] = {};
    // One character less than the buffer is copied, so the text ends in a zero even if the stored
    // field is full.
    std::memcpy(text, oem->szChapterPage, sizeof text - sizeof(WCHAR));
    SetDlgItemTextW(page, kChapter, text);
  }
  Dlg_ShowCheck(page, kTabShift, oem->bTABImageShift);
}

// ---- Changes.
// The check boxes that take the plain path, and their fields.
struct PlainCheck {
  int id;
  // The pointer to member lets OnPlainCheck read, test and restore whichever field belongs to the
  // box.
  BYTE OEMDEV::*field;
};
// The table works twice: OnCommand looks up clicked boxes in it, and Layout_OnKillActive reads all
// of them back. A box added here gets both.
constexpr PlainCheck kPlainChecks[] = {{kBindingMargin, &OEMDEV::bBinding},
                                       {kRotate, &OEMDEV::bRotate180},
                                       {kSaveBlank, &OEMDEV::bStopBlankPaper},
                                       {kImageShift, &OEMDEV::bImgShift},
                                       {kChapterCheck, &OEMDEV::bChapterMode}};

// The last step of the change handlers. It comes after any undo, so the enables and the picture
// follow the value that was finally kept.
void AfterChange(HWND page, const PageContext *context) {
  Layout_UpdateEnables(page, context);
  Page_InvalidatePicture(page);
}

int OnPlainCheck(HWND page, const PageContext *context, const PlainCheck &c) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->*c.field;
  // The new value is stored before the engine is asked, so a refusal has to be undone in the
  // setting and in the box.
  oem->*c.field = Dlg_ReadCheck(page, c.id, old);
  if (Refused(Run(page, LayoutTip(page), c.id))) {
    oem->*c.field = old;
    Dlg_ShowCheck(page, c.id, old);
  }
  Hints(page, context);
  // The field itself is compared, not the engine's answer: a refused click leaves it at the old
  // value and the sheet is not marked.
  if (oem->*c.field != old) Changed(page, oem);
  AfterChange(page, context);
  return 1;
}

// The adhesive binding and tab image shift boxes are checked as finishing
// settings: the Finish page's remarks and position marks follow them.
int OnFinishingCheck(HWND page, const PageContext *context, int id, BYTE OEMDEV::*field, bool adhesive) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->*field;
  oem->*field = Dlg_ReadCheck(page, id, old);
  // Adhesive binding can affect the fitted zoom, so the zoom is brought up to date before the
  // engine looks at the settings.
  if (adhesive) FitZoom(context);
  const unsigned answer = Run(page, FinishTip(page), id);
  Finish_UpdatePositionMasks(page, context, 0);
  if (Refused(answer)) {
    oem->*field = old;
    Dlg_ShowCheck(page, id, old);
  }
  // A second, general pass for adhesive binding runs once the box is settled, whether the new
  // value stayed or the old one came back.
  if (adhesive) Run(page, FinishTip(page), 0);
  Hints(page, context, kFinishPageId);
  if (oem->*field != old) Changed(page, oem);
  AfterChange(page, context);
  return 1;
}

// The back cover of a driver booklet comes from the front cover's tray.
void BackCoverRule(const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const CmnDevCap *cap = Cap();
  // All conditions must hold: a driver booklet, a model that prints both covers, and a front cover
  // switched on. Otherwise the back cover keeps its own tray.
  if (Layout_IsDriverBooklet(oem) && cap && cap->bCapFCoverPrint && cap->bCapBCoverPrint && oem->bFrontCover)
    oem->nBackCoverTray = oem->nFrontCoverTray;
}

int OnNupCheck(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->bNup;
  // The old value is held before the control is read, because reading overwrites the setting the
  // preview would otherwise show.
  Hold(context, kOvrNup, &old, 1);
  ReadNupCheck(page, context, true);
  if (Refused(Run(page, LayoutTip(page), kNupCheck))) {
    oem->bNup = old;
    Dlg_ShowCheck(page, kNupCheck, old);
  }
  Release(context, {kOvrNup});
  Hints(page, context);
  if (oem->bNup != old) {
    // The order matters: the binding is corrected before its combo is refilled, and the layout
    // mode before the combination combo is, so both combos select corrected values.
    Fix_Binding(context);
    RefillBindingEdges(page, context);
    Fix_PageLayout(context);
    Fix_LayoutMode(context);
    RefillCombination(page, context);
    Changed(page, oem);
  }
  AfterChange(page, context);
  return 1;
}

int OnNupCombo(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // All three are saved because ReadNup replaces the number and the poster pages, and
  // Fix_PageLayout may replace the page layout.
  const BYTE old = oem->nNup, oldLayout = oem->nPageLayout, oldPoster = oem->byPosterPages;
  Hold(context, kOvrNupCode, &old, 1);
  Hold(context, kOvrPageLayout, &oldLayout, 1);
  // The page layout is matched to the new number before the engine runs, so that it does not judge
  // the new number with a layout meant for the old one.
  if (ReadNup(page, context)) Fix_PageLayout(context);
  if (Refused(Run(page, LayoutTip(page), kNup))) {
    oem->nNup = old;
    oem->nPageLayout = oldLayout;
    oem->byPosterPages = oldPoster;
    SelectIfPresent(page, kNup, old);
  }
  Release(context, {kOvrNupCode, kOvrPageLayout});
  Hints(page, context);
  if (oem->nNup != old) {
    Fix_Binding(context);
    Fix_PageLayout(context);
    Fix_LayoutMode(context);
    RefillCombination(page, context);
    Changed(page, oem);
  }
  // Runs after a refusal and without a change too. OnStyle depends on this: it calls this handler
  // when nNup already holds the new number.
  RefillBindingEdges(page, context, true);
  AfterChange(page, context);
  return 1;
}

int OnCombinationCheck(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->bLayout;
  Hold(context, kOvrLayout, &old, 1);
  oem->bLayout = Dlg_ReadCheck(page, kCombinationCheck, old);
  FitZoom(context);
  if (Refused(Run(page, LayoutTip(page), kCombinationCheck))) {
    oem->bLayout = old;
    Dlg_ShowCheck(page, kCombinationCheck, old);
  }
  // This general pass comes before the release, so the preview shows the held value until both
  // passes are done.
  Run(page, LayoutTip(page), 0);
  Release(context, {kOvrLayout});
  Hints(page, context);
  if (oem->bLayout != old) {
    // The combination mode is corrected before its combo is refilled; staples and punch holes
    // follow, since they have to suit the new layout.
    Fix_LayoutMode(context);
    RefillCombination(page, context);
    Fix_StapleMode(context);
    Fix_PunchNum(oem);
    Changed(page, oem);
  }
  AfterChange(page, context);
  return 1;
}

int OnCombinationCombo(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->nLayoutMode;
  Hold(context, kOvrLayoutMode, &old, 1);
  // The result can be ignored: with nothing selected nLayoutMode keeps its value, so the
  // comparison below finds no change.
  ReadCombination(page, context);
  if (Refused(Run(page, LayoutTip(page), kCombination))) {
    oem->nLayoutMode = old;
    SelectIfPresent(page, kCombination, old);
  }
  Release(context, {kOvrLayoutMode});
  Hints(page, context);
  if (oem->nLayoutMode != old) Changed(page, oem);
  AfterChange(page, context);
  return 1;
}

int OnDuplexCombo(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  DEVMODEW *pub = Sheet_GetPublicDevMode(context);
  const BYTE old = oem->nDuplex;
  // ReadDuplex also touches the scale and the public duplex field, so both are kept for an undo.
  // The public DEVMODE may be missing, hence the tests of pub.
  const SHORT oldScale = oem->nScale, oldPublic = pub ? pub->dmDuplex : 0;
  Hold(context, kOvrDuplex, &old, 1);
  ReadDuplex(page, context);
  if (Refused(Run(page, LayoutTip(page), kDuplex))) {
    oem->nDuplex = old;
    oem->nScale = oldScale;
    if (pub) pub->dmDuplex = oldPublic;
    SelectIfPresent(page, kDuplex, old);
  }
  Run(page, LayoutTip(page), 0);
  Release(context, {kOvrDuplex});
  Hints(page, context);
  if (oem->nDuplex != old) {
    // Print sides influence binding, page layout, booklet order and combination. The corrections
    // run in that order, with the binding and combination combos refilled after their own.
    Fix_Binding(context);
    RefillBindingEdges(page, context);
    Fix_PageLayout(context);
    Fix_BookletOrder(context);
    Fix_LayoutMode(context);
    RefillCombination(page, context);
    Changed(page, oem);
  }
  // Stands after the corrections and outside the comparison, so the cover tray follows the print
  // sides that were finally kept.
  BackCoverRule(context);
  AfterChange(page, context);
  return 1;
}

int OnBindingEdgeCombo(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->nBinding;
  Hold(context, kOvrBinding, &old, 1);
  ReadBindingEdge(page, context);
  if (Refused(Run(page, LayoutTip(page), kBindingEdge))) {
    oem->nBinding = old;
    Layout_SelectBindingEdge(page, context);
  }
  Release(context, {kOvrBinding});
  Hints(page, context);
  if (oem->nBinding != old) {
    // Staples and punch holes depend on the binding edge, so they are corrected once the new edge
    // has been accepted.
    Fix_StapleMode(context);
    Fix_PunchNum(oem);
    Changed(page, oem);
  }
  AfterChange(page, context);
  return 1;
}

// While the user types, the chapter text is kept within what the printing
// side can carry in the ANSI code page (511 bytes), cut at a character.
int OnChapterTextUpdate(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  WCHAR text[kChapterChars] = {};
  GetDlgItemTextW(page, kChapter, text, static_cast<int>(kChapterChars));
  char ansi[kChapterChars * 2 + 2] = {};
  // The length -1 makes the count include the terminating zero; that is why one is taken off
  // before comparing with 511.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
  if (bytes - 1 > 511) {
    // Keep whole characters while they fit.
    int keep = 0, used = 0;
    // Each character is converted alone to learn its size. With 300 two-byte characters the text
    // takes 600 bytes; 255 of them use 510, the next would make 512, so the loop stops with keep =
    // 255.
    for (; text[keep]; ++keep) {
      char one[8];
      const int n = WideCharToMultiByte(CP_ACP, 0, &text[keep], 1, one, sizeof one, nullptr, nullptr);
      if (used + n > 511) break;
      used += n;
    }
    text[keep] = 0;
    // Setting the text moves the caret, so the selection is saved and put back. If it raises
    // EN_UPDATE again, the nested call finds a text that fits and does not cut it further.
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(page, kChapter, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (text[0]) SetDlgItemTextW(page, kChapter, text);
    SendDlgItemMessageW(page, kChapter, EM_SETSEL, start, end);
  }
  WCHAR stored[kChapterChars] = {};
  std::memcpy(stored, oem->szChapterPage, sizeof stored - sizeof(WCHAR));
  // Typing only marks the sheet as changed. The text goes into the settings in
  // Layout_OnKillActive, after it has been checked there.
  if (std::u16string_view(text) != std::u16string_view(stored)) Changed(page, oem);
  return 1;
}

// The chapter pages; false (after telling the user) when the text is not a
// valid page list.  A valid text is shown normalised.
bool CheckChapterPages(HWND page, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // With chapter mode off the text is not judged, whatever it holds. bChapterMode must be up to
  // date, so the check boxes are read before this step when the page is left.
  if (!Dlg_HasItem(page, kChapter) || !oem->bChapterMode) return true;
  WCHAR text[kChapterChars] = {};
  GetDlgItemTextW(page, kChapter, text, static_cast<int>(kChapterChars));
  WCHAR *conflict = nullptr;
  int most = 0;
  // Returns 0 for a valid list, otherwise the number of the message to show. The buffer is passed
  // with its size, so that the normalised list can come back in it.
  const int message = Layout_CheckChapterPages(text, kChapterChars, &conflict, &most);
  const bool valid = message == 0;
  if (message == 120) Msg_BoxInt(page, 1, 3, 120, MB_ICONEXCLAMATION, 0, 0);
  else if (conflict) Msg_BoxStr(page, 1, message, 0, MB_ICONEXCLAMATION, conflict, nullptr);
  else if (message == 234) Msg_BoxInt(page, 1, 234, 0, MB_ICONEXCLAMATION, MsgText_HasNumberField(234) ? most : 0, 0);
  else if (message) Msg_BoxInt(page, 1, message, 0, MB_ICONEXCLAMATION, 0, 0);
  else SetDlgItemTextW(page, kChapter, text);
  // The conflict text belongs to this function once returned, and it is freed only after the
  // message box that quotes it has closed.
  if (conflict) PageRange_Free(conflict);
  return valid;
}

// The defaults are copied field by field without asking the engine about each. If anything
// differed, one general pass with its corrections follows at the end, and only then is the sheet
// marked.
int OnDefault(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  if (!oem || !def) return 1;
  Dlg_FocusItem(page, kDefault);
  bool changed = false;
  // Notes a difference before overwriting it, so `changed` collects the result over all fields
  // copied this way.
  auto copy = [&](auto OEMDEV::*field) {
    if (oem->*field != def->*field) changed = true;
    oem->*field = def->*field;
  };
  // When on/off differs, the number is restored along with it. When only the number differs, the
  // second branch restores it and leaves the check box alone.
  if (oem->bNup != def->bNup && Dlg_HasItem(page, kNupCheck)) {
    copy(&OEMDEV::bNup);
    Dlg_ShowCheck(page, kNupCheck, oem->bNup);
    copy(&OEMDEV::nNup);
    copy(&OEMDEV::byNupPages);
    SelectIfPresent(page, kNup, oem->nNup);
  } else if (oem->nNup != def->nNup && Dlg_HasItem(page, kNup)) {
    copy(&OEMDEV::nNup);
    copy(&OEMDEV::byNupPages);
    SelectIfPresent(page, kNup, oem->nNup);
  }
  if (Dlg_HasItem(page, kCombinationCheck)) {
    copy(&OEMDEV::bLayout);
    Dlg_ShowCheck(page, kCombinationCheck, oem->bLayout);
  }
  // The earlier value is kept because Fix_LayoutMode may alter the default just copied. The combo
  // is refilled only if the outcome differs from what it showed.
  const BYTE layoutBefore = oem->nLayoutMode;
  copy(&OEMDEV::nLayoutMode);
  Fix_LayoutMode(context);
  if (Dlg_HasItem(page, kCombination) && oem->nLayoutMode != layoutBefore) RefillCombination(page, context);
  if (Dlg_HasItem(page, kDuplex)) {
    copy(&OEMDEV::nDuplex);
    SelectIfPresent(page, kDuplex, oem->nDuplex);
  }
  if (Dlg_HasItem(page, kAdhesive)) {
    copy(&OEMDEV::bMusenToji);
    Dlg_ShowCheck(page, kAdhesive, oem->bMusenToji);
  }
  if (Dlg_HasItem(page, kBindingMargin)) {
    copy(&OEMDEV::bBinding);
    Dlg_ShowCheck(page, kBindingMargin, oem->bBinding);
  }
  // Same pattern as for the combination: copy, correct, then compare the final edge with the one
  // before to decide on refilling.
  const BYTE bindingBefore = oem->nBinding;
  copy(&OEMDEV::nBinding);
  Paper_FixBinding(oem);
  if (Dlg_HasItem(page, kBindingEdge) && oem->nBinding != bindingBefore) RefillBindingEdges(page, context);
  for (const PlainCheck &c : {PlainCheck{kRotate, &OEMDEV::bRotate180}, PlainCheck{kSaveBlank, &OEMDEV::bStopBlankPaper},
                              PlainCheck{kImageShift, &OEMDEV::bImgShift}})
    if (Dlg_HasItem(page, c.id)) {
      copy(c.field);
      Dlg_ShowCheck(page, c.id, oem->*c.field);
    }
  copy(&OEMDEV::byBindingUnit);
  copy(&OEMDEV::byImageShiftUnit);
  if (Dlg_HasItem(page, kChapterCheck)) {
    copy(&OEMDEV::bChapterMode);
    Dlg_ShowCheck(page, kChapterCheck, oem->bChapterMode);
  }
  if (Dlg_HasItem(page, kChapter)) {
    WCHAR shown[kChapterChars] = {}, wanted[kChapterChars] = {};
    GetDlgItemTextW(page, kChapter, shown, static_cast<int>(kChapterChars));
    std::memcpy(wanted, def->szChapterPage, sizeof wanted - sizeof(WCHAR));
    // The shown text is compared, not the stored one, since the edit may hold typing that has not
    // reached the settings. `changed` is set only when the stored text differs as well.
    if (std::u16string_view(shown) != std::u16string_view(wanted)) {
      if (std::u16string_view(oem->szChapterPage) != std::u16string_view(wanted)) changed = true;
      std::memcpy(oem->szChapterPage, wanted, sizeof wanted);
      // The setting is written before the edit. If setting the text raises EN_UPDATE,
      // OnChapterTextUpdate then finds both equal and does not mark the sheet.
      SetDlgItemTextW(page, kChapter, wanted);
    }
  }
  if (Dlg_HasItem(page, kTabShift)) {
    copy(&OEMDEV::bTABImageShift);
    Dlg_ShowCheck(page, kTabShift, oem->bTABImageShift);
  }
  if (Cmn_GetOSVersionCode() >= 1 && Dlg_HasItem(page, kNup)) {
    copy(&OEMDEV::byNupPages);
    SelectIfPresent(page, kNup, oem->nNup);
    oem->byBookletOrder = 1;
    oem->bNupBorder = 0;
    copy(&OEMDEV::bPosterBorder);
  }
  if (changed) {
    // The staple and punch corrections stand on both sides of the engine pass: first so that it
    // sees settings that fit together, then again for whatever it may have altered.
    Fix_StapleMode(context);
    Fix_PunchNum(oem);
    Run(page, LayoutTip(page), 0);
    Fix_StapleMode(context);
    Fix_PunchNum(oem);
    Hints(page, context);
    Changed(page, oem);
    MyTab_SetModified(page, context, 1);
  }
  AfterChange(page, context);
  return 1;
}

// ---- Popups.
int OnStyle(HWND page, const PageContext *context) {
  // The sheet's status value is 1 just while the popup is open and must be back at 0 before the
  // page goes on.
  Sheet_SetStatusValue(context, 1);
  const int answer = StyleSettingDlg_Open(page, reinterpret_cast<LPARAM>(context));
  Sheet_SetStatusValue(context, 0);
  // The popup may have changed the hint icons; the page keeps its one
  // tooltip window.
  StopIcon_RecreateTooltips(page);
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (answer == 1) {
    // An accepted popup may have changed much of what the page shows, so the page is activated
    // anew to refill its combos. Then the number is handled as if it had been picked.
    Layout_OnSetActive(page, context);
    SelectIfPresent(page, kNup, oem->nNup);
    OnNupCombo(page, context);
    // Needed in addition to OnNupCombo: the popup has already stored its values, so the handler
    // compares the new number with itself and sees no change.
    Changed(page, oem);
  } else {
    // After a cancelled popup the combo is set back to the stored number, and the engine runs once
    // without a particular control.
    SelectIfPresent(page, kNup, oem->nNup);
    Run(page, LayoutTip(page), 0);
  }
  AfterChange(page, context);
  return 1;
}

// The popups take the page context as their LPARAM and return 1 when accepted; any other answer
// leaves the page alone. `status` tells whether the sheet's status value is raised while the popup
// is open.
int OnPopup(HWND page, const PageContext *context, int (*open)(HWND, LPARAM), bool status) {
  if (status) Sheet_SetStatusValue(context, 1);
  const int answer = open(page, reinterpret_cast<LPARAM>(context));
  if (status) Sheet_SetStatusValue(context, 0);
  if (answer == 1) {
    Changed(page, Sheet_GetPrivateDevMode(context));
    AfterChange(page, context);
  }
  return 1;
}

// OnPopup needs a pointer to a function of exactly these two arguments; this one supplies that
// form.
int Layout_OpenImageShift(HWND owner, LPARAM context) { return ImageShiftDlg_Open(owner, context); }

// ---- Clip test of the page's texts (a developer's check).
void RunClipTest(HWND page, DWORD mode) {
  // The low word is the average character width of the system font, from which the room beside a
  // combo's text is worked out.
  const int u = LOWORD(GetDialogBaseUnits());
  Dbg_PrintSection(u"Layout Tab", 1);
  struct Item {
    int id, kind;
    const WCHAR *combo;
  };
  static const Item kItems[] = {
      {1131, 2, nullptr}, {1132, 0, u"EasySet Combo"}, {1133, 1, nullptr}, {1134, 1, nullptr},
      {1779, 3, nullptr}, {1025, 0, u"Nup Combo"},     {1124, 1, nullptr}, {1296, 3, nullptr},
      {1031, 0, u"Combination Combo"}, {1289, 3, nullptr}, {1290, 3, nullptr}, {1294, 3, nullptr},
      {1035, 2, nullptr}, {1065, 2, nullptr}, {1286, 0, u"DoubleSides Combo"}, {1128, 1, nullptr},
      {1049, 2, nullptr}, {1046, 0, u"BindingEdge Combo"}, {1288, 3, nullptr}, {1052, 1, nullptr},
      {1291, 3, nullptr}, {1212, 1, nullptr}, {1204, 1, nullptr}, {1032, 1, nullptr},
      {1130, 1, nullptr}, {1201, 1, nullptr}};
  for (const Item &i : kItems) {
    // Entries with a combo name have their list items measured, the others their own text. With u
    // = 7 the EasySet combo gets 6 + 34 = 40 and the other combos 7 + 32 = 39.
    if (i.combo) ClipTest_CheckComboItems(page, i.id, i.combo, i.id == 1132 ? (u & ~1) + 34 : u + 32, mode);
    else ClipTest_CheckItem(page, i.id, i.kind, 0, mode);
  }
  Dbg_PrintSection(u"Layout Tab", 0);
}

void OnInitDialog(HWND page, LPARAM lParam) {
  const PageContext *context = Page_InitDocumentPage(page, lParam, kPageId, CT_Property_2);
  if (context) MyTab_RegisterPageControls(page, context, kPageId);
  for (int id : kOptionalIds)
    if (!Page_IsControlAvailable(context, id)) {
      Dlg_ShowItem(page, id, 0);
      // Control 3145 accompanies the print position button and has no entry of its own in the
      // table, so it is hidden here with the button.
      if (id == kPrintPosition) Dlg_ShowItem(page, 3145, 0);
    }
  DisableReadOnly(page, context);
}

int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  if (!context || !Sheet_GetPrivateDevMode(context)) return 0;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // CBN_SELENDOK comes when the user accepts a choice, so moving through an open list does not run
  // the engine. Selecting an entry by message sends no such notice, so putting an old value back
  // does not return here.
  if (code == CBN_SELENDOK) {
    switch (id) {
      case kNup: return OnNupCombo(page, context);
      case kCombination: return OnCombinationCombo(page, context);
      case kBindingEdge: return OnBindingEdgeCombo(page, context);
      case kDuplex: return OnDuplexCombo(page, context);
      default: return 0;
    }
  }
  if (code == EN_UPDATE) return id == kChapter ? OnChapterTextUpdate(page, context) : 0;
  if (code != BN_CLICKED) return 0;
  // The plain boxes are looked up first; the switch below needs cases just for controls with a
  // handler of their own.
  for (const PlainCheck &c : kPlainChecks)
    if (c.id == id) return OnPlainCheck(page, context, c);
  switch (id) {
    case kDefault: return OnDefault(page, context);
    case kMarginSetting: return OnPopup(page, context, BindingMarginDlg_Open, true);
    case kStyle: return OnStyle(page, context);
    case kBooklet: return OnPopup(page, context, BookletSettingDlg_Open, true);
    case 1133:
    case 1134:
      Layout_UpdateEnables(page, context);
      return 1;
    case kPrintPosition: return OnPopup(page, context, PrintPositionDlg_Open, true);
    case kShiftSetting: return OnPopup(page, context, Layout_OpenImageShift, true);
    case kAdhesive: return OnFinishingCheck(page, context, kAdhesive, &OEMDEV::bMusenToji, true);
    case kCombinationCheck: return OnCombinationCheck(page, context);
    case kNupCheck: return OnNupCheck(page, context);
    case kTabShift: return OnFinishingCheck(page, context, kTabShift, &OEMDEV::bTABImageShift, false);
    case kTabShiftSetting: return OnPopup(page, context, TabImageShiftDlg_Open, false);
    default: return 0;
  }
}

INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  switch (item->CtlID) {
    case kNup: Layout_DrawNupItem(item, context); return TRUE;
    case kCombination: Layout_DrawCombinationItem(item, context); return TRUE;
    case kBindingEdge: Layout_DrawBindingEdgeItem(item, context); return TRUE;
    case kDuplex: Layout_DrawDuplexItem(item, context); return TRUE;
    // Whatever is not one of the four combos is drawn by the page frame, which gets the hint
    // places to recognise the controls where hints appear.
    default: return Page_DrawFrameItem(page, context, item, kPageId, kHintPlaces, std::size(kHintPlaces));
  }
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return FALSE;
  switch (header->code) {
    case PSN_SETACTIVE: return Layout_OnSetActive(page, context);
    case PSN_KILLACTIVE: return Layout_OnKillActive(page, context);
    case PSN_APPLY: Sheet_NotifyHostItem(context, 6); return FALSE;
    case PSN_HELP:
      // A non-zero mode replaces the help with the clip test for this printer.
      if (DWORD mode = ClipTest_IsEnabled(Sheet_GetPrinterHandle(context))) RunClipTest(page, mode);
      else Help_Show(page, HELP_CONTEXT, kPageHelp);
      return FALSE;
    default:
      // Other notifications also take the controls away again, in case something enabled them
      // while the sheet may not change settings.
      DisableReadOnly(page, context);
      return FALSE;
  }
}

}  // namespace

// Works out the enabled state from the settings alone and can be called at any time. It also
// changes one setting: a driver booklet may switch bBinding off.
void Layout_UpdateEnables(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  Dlg_EnableItem(page, kStyle, oem->bNup);
  Dlg_EnableItem(page, kNup, oem->bNup);
  const bool booklet = Layout_IsDriverBooklet(oem);
  if (booklet) {
    const CmnDevCap *cap = Cap();
    // Where the model has the binding shift capability, a booklet cannot keep a binding margin.
    // The box is cleared first and the setting then read from it, so the two agree.
    if (cap && cap->bCapBindingShift && oem->bBinding) {
      Dlg_ShowCheck(page, kBindingMargin, 0);
      oem->bBinding = Dlg_ReadCheck(page, kBindingMargin, 0);
    }
    for (int id : {kBindingMargin, kBindingEdge, kMarginSetting, kBindingLabel}) Dlg_EnableItem(page, id, 0);
    Dlg_EnableItem(page, kBooklet, 1);
  } else {
    Dlg_EnableItem(page, kBooklet, 0);
    // Out of a driver booklet the binding controls are as the constraint
    // engine leaves them; they come back from a booklet chosen before.  The
    // label goes with the binding edge it names.
    const ConstraintItem *items = Cst_Items();
    // These controls are not simply enabled: the engine's item table decides, so a restriction it
    // placed on them still holds after the booklet is gone.
    Cst_EnableControlByItem(page, kPageId, kBindingMargin, items, 1);
    Cst_EnableControlByItem(page, kPageId, kBindingEdge, items, 1);
    Cst_EnableControlForDialog(page, kPageId, kBindingEdge, kBindingLabel, items, 1);
  }
  Dlg_EnableItem(page, kCombination, oem->bLayout);
  // Repeats the booklet condition because this line runs after the branch above and would
  // otherwise enable the button again.
  Dlg_EnableItem(page, kMarginSetting, oem->bBinding && !booklet);
  Dlg_EnableItem(page, kShiftSetting, oem->bImgShift);
  Dlg_EnableItem(page, kChapter, oem->bChapterMode);
  Dlg_EnableItem(page, kChapterExample, oem->bChapterMode);
  Dlg_EnableItem(page, kTabShiftSetting, oem->bTABImageShift);
  Page_UpdatePrinterInfoButton(page, context);
  // Has to stay last: the lines above enable controls from the settings without asking whether the
  // sheet may change them.
  DisableReadOnly(page, context);
}

int Layout_OnSetActive(HWND page, const PageContext *context) {
  if (!Sheet_GetPrivateDevMode(context)) return FALSE;
  if (HWND sheet = GetParent(page)) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Posted rather than sent, so the focus moves to the tab control after the activation is over.
    // TRUE says that wParam is a window handle.
    if (tab) PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
  }
  // With the refresh flag set, the page framework does the refreshing. Otherwise the engine runs,
  // the corrections follow, and the engine runs again on the corrected settings.
  if (Page_GetRefreshFlag(page)) {
    Page_RefreshAfterChange(page, context, kPageId, 0, 1, 0x3F);
  } else {
    Run(page, LayoutTip(page), 0);
    OEMDEV *oem = Sheet_GetPrivateDevMode(context);
    // The corrections run in this order. One that returns non-zero has altered a setting, so the
    // sheet is marked changed although the user touched nothing.
    for (int (*fix)(const PageContext *) :
         {Fix_NupForHost, Fix_BookletForHost, Fix_Binding, Fix_PageLayout, Fix_BookletOrder, Fix_LayoutMode})
      if (fix(context)) {
        if (HWND sheet = GetParent(page)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        EasySet_MarkModified(page, oem);
      }
    Run(page, LayoutTip(page), 0);
    Hints(page, context);
  }
  // The four combos are filled before ShowAll, which selects the stored values among their
  // entries.
  Layout_FillNupCombo(page, context);
  Layout_FillCombinationCombo(page, context);
  Layout_FillDuplexCombo(page, context);
  Layout_FillBindingEdgeCombo(page, context);
  const CmnDevCap *cap = Cap();
  const int n = cap ? cap->nCapChapterMaxCnt : 0;
  // Five characters per chapter, but never under 160: n = 31 gives 155 and so 160, n = 40 gives
  // 200, n = 99 gives 495. Counts outside 31 to 99, or no capabilities at all, also give 160.
  const int limit = n >= 31 && n <= 99 && 5 * n >= 160 ? 5 * n : 160;
  Dlg_LimitEditText(page, kChapter, limit);
  ShowAll(page, context);
  Layout_UpdateEnables(page, context);
  return FALSE;
}

int Layout_OnKillActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return FALSE;
  // A step reads or checks part of the page and returns false to keep it open; `focus` names the
  // control to go to then, 0 for none.
  struct Step {
    bool (*read)(HWND, const PageContext *);
    int focus;
  };
  // The order carries dependencies: the N-up box before its number, print sides before the binding
  // edge, and the check boxes before the chapter pages. Each later step tests a setting the
  // earlier one stored.
  static const Step kSteps[] = {
      {[](HWND p, const PageContext *c) { return ReadNupCheck(p, c, false); }, kNupCheck},
      {ReadNup, kNup},
      {[](HWND p, const PageContext *c) {
         OEMDEV *o = Sheet_GetPrivateDevMode(c);
         o->bLayout = Dlg_ReadCheck(p, kCombinationCheck, o->bLayout);
         return true;
       },
       kCombinationCheck},
      {ReadCombination, kCombination},
      {ReadDuplex, kDuplex},
      {ReadBindingEdge, kBindingEdge},
      {[](HWND p, const PageContext *c) {
         OEMDEV *o = Sheet_GetPrivateDevMode(c);
         for (const PlainCheck &k : kPlainChecks) o->*k.field = Dlg_ReadCheck(p, k.id, o->*k.field);
         return true;
       },
       0},
      {CheckChapterPages, kChapter},
  };
  for (const Step &s : kSteps) {
    if (s.read(page, context)) continue;
    // The first failing step ends the reading. What earlier steps stored stays in the settings,
    // and the user is taken to the control concerned.
    if (s.focus) SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(page, s.focus)), TRUE);
    // A property sheet takes the answer to PSN_KILLACTIVE from DWLP_MSGRESULT: TRUE there keeps
    // the page, and returning TRUE says the result was set.
    Page_SetMsgResult(page, context, DWLP_MSGRESULT, TRUE);
    return TRUE;
  }
  if (Dlg_HasItem(page, kChapter)) {
    WCHAR text[kChapterChars] = {};
    GetDlgItemTextW(page, kChapter, text, static_cast<int>(kChapterChars));
    // Reached only when the check passed, or was skipped with chapter mode off. The whole
    // zero-filled buffer is copied, so nothing of a longer earlier text remains.
    std::memcpy(oem->szChapterPage, text, sizeof text);
  }
  // Comes last because it derives its fields from the settings the steps above have just read.
  Layout_SetKeptFields(oem);
  return FALSE;
}

INT_PTR Prc_DocPaper2Proc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  // Built at the first message and kept from then on, so all instances of the page share one
  // chain.
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  // A hook that deals with a message ends it here, and its result is returned in place of the
  // page's own.
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  // Fetched before the message is handled, so OnInitDialog does not rely on it and takes the
  // context from the page setup instead.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      // FALSE keeps the dialog manager from setting the focus; activation moves it to the tab
      // control.
      return FALSE;
    case WM_DESTROY:
      if (context) MyTab_UnregisterPageControls(page, context, kPageId);
      return TRUE;
    case WM_PAINT:
      return Page_OnPaintLogoLayout(page, wParam, lParam);
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM:
      return Layout_OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_HELP:
      Page_ShowControlHelp(page, message, wParam, lParam, kHelpTable);
      return TRUE;
    case WM_CONTEXTMENU:
      MyTab_OnPageContextMenu(page, kPageId, wParam, lParam, kHelpTable);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    default:
      return FALSE;
  }
}

// Lets the tab code refresh the enabled state by the same rules as the page, for the window it
// passes in.
void Layout_UpdateControlStatesForMyTab(HWND window, const PageContext *context) {
  Layout_UpdateEnables(window, context);
}

const DWORD *Layout_HelpPairs() { return kHelpTable; }

// The Color Adjust frame: mode buttons, object list, the tab control with
// the adjustment pages (or the figure page standing alone), the profile
// buttons, OK and Cancel.
#include "quality/color_adjust_frame.h"

#include <commctrl.h>

#include <cstddef>
#include <cstring>

#include "color_adjust/color_adjust_pages.h"
#include "color_adjust/page_common.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_launcher/popup_steps.h"
#include "profile_list/profile_list.h"
#include "profile_tool/profile_tool.h"
#include "records/sheet_state.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"

namespace {

// Runs the dialog that hosts the colour adjustment pages as child dialogs. KindOf condenses the
// model, its capabilities and the current settings into flags; from these the page set, the page
// behind each tab and the choice between tabs and the standalone page 162 are derived. The sheet's
// work area holds the shared state: the frame's window, one window slot per page, and the current
// tab and template. A change of mode or object first asks the shown page to validate, then writes
// the setting, rebuilds the pages if the tabs are in use, and ends in UpdateControls. That routine
// reads the stored tab, so the slots must be written before it is called.
constexpr int kDialogId = 146;
enum Control : int {
  kAll = 1740, kEach = 1741, kObjects = 1739, kManage = 1528, kDownload = 1393, kDownloadIcon = 1530,
  kTab = 1877, kCorner = 1878, kBox = 1890, kDefault = 1032, kHelp = 9,
};
// Pairs of control id and help topic, closed by a zero pair. In the WinHelp convention a topic of
// -1 means that the control has no help.
const DWORD kHelpTable[] = {1740, 6160, 1741, 6170, 1739, 6170, 1528, 6171, 1393, 6172,
                            1877, DWORD(-1), 1878, DWORD(-1), 0, 0};
// The controls whose context menu leads to help; a right click elsewhere in the frame is swallowed
// without it.
const int kMenuControls[] = {1, 2, 9, kAll, kEach, kObjects, kManage, kDownload, kDownloadIcon};

// The pages in table order with their procedures and show routines.
struct PageEntry {
  int templateId;
  DLGPROC proc;
  void (*setState)(HWND, const PageContext *, int);
  size_t slot;  // offset of the page's window in ColorAdjustSlots
};
// The row order is the order of the tabs from left to right. The five rows match the arrays of
// five that ColorAdj_PageSet fills, so a new row needs larger arrays as well.
const PageEntry kPages[] = {
    {147, ColorAdjPage147_Proc, ColorAdjPage147_SetState, offsetof(ColorAdjustSlots, hColAdjPage147)},
    {189, ColorAdjPage189_Proc, ColorAdjPage189_SetState, offsetof(ColorAdjustSlots, hColAdjPage189)},
    {148, ColorAdjPage148_Proc, ColorAdjPage148_SetState, offsetof(ColorAdjustSlots, hColAdjPage148)},
    {149, ColorAdjPage149_Proc, ColorAdjPage149_SetState, offsetof(ColorAdjustSlots, hColAdjPage149)},
    {162, ColorAdjPage162_Proc, ColorAdjPage162_SetState, offsetof(ColorAdjustSlots, hColAdjPage162)},
};
const PageEntry *EntryOf(int templateId) {
  for (const PageEntry &e : kPages)
    if (e.templateId == templateId) return &e;
  return nullptr;
}

// Null until OnInit has stored the pointer, so messages arriving before WM_INITDIALOG find no page
// context.
PageContext *Context(HWND frame) { return reinterpret_cast<PageContext *>(GetWindowLongPtrW(frame, DWLP_USER)); }

// The work area's slots are packed: read and write them bytewise.
template <typename T>
T Slot(const PageContext *page, size_t offset) {
  // Without a work area the zeroed value is returned, which callers read as no window or as tab or
  // page 0.
  T value{};
  if (const PageWorkArea *work = coladj::Work(page))
    std::memcpy(&value, reinterpret_cast<const BYTE *>(&work->colorAdjust) + offset, sizeof value);
  return value;
}
// T sets how many bytes are written, so it must match the slot's type; that is why the calls name
// LONG or HWND where the argument's own type may differ. Without a work area the write is dropped.
template <typename T>
void SetSlot(const PageContext *page, size_t offset, T value) {
  if (PageWorkArea *work = coladj::Work(page))
    std::memcpy(reinterpret_cast<BYTE *>(&work->colorAdjust) + offset, &value, sizeof value);
}
// Returns null for an unknown template, an empty slot and a window already destroyed, so callers
// need a single null test.
HWND PageWindow(const PageContext *page, int templateId) {
  const PageEntry *e = EntryOf(templateId);
  HWND w = e ? Slot<HWND>(page, e->slot) : nullptr;
  return w && IsWindow(w) ? w : nullptr;
}
// The frame while it is open; null once it has gone.
HWND OpenFrame(const PageContext *page) {
  HWND frame = Slot<HWND>(page, offsetof(ColorAdjustSlots, hColAdjFrame));
  // The last test covers a handle value that has passed to some other window: the slot counts just
  // while that window still carries this page context.
  return frame && IsWindow(frame) && Context(frame) == page ? frame : nullptr;
}

// Worked out anew at each call, because the figure flag follows the live settings: it holds while
// the mode is 1 and the object is 2. A result taken before a change of mode or object is therefore
// out of date after it.
ColorAdjFrameKind KindOf(const PageContext *page) {
  ColorAdjFrameKind k{};
  const coladj::Kind model = coladj::ModelKind();
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  k.uiCore = page && Sheet_IsUICoreSheet(page);
  k.mfp = IsUITypeEnabled("_PRP_QUALTY_MFP_C") != 0;
  k.prn = IsUITypeEnabled("_PRP_QUALTY_PRN_C") != 0;
  k.icc = cap && cap->bCapColorAdjustIccProf;
  k.type2 = model.type2;
  k.type3 = model.type3;
  k.mono = model.mono;
  const OEMDEV *oem = coladj::Settings(page);
  k.figure = oem && oem->ColorAdjustMFP.nMatchSettings == 1 && oem->ColorAdjustMFP.nMatchType == 2;
  return k;
}
bool Type2Mono(const ColorAdjFrameKind &k) { return k.mfp && k.type2 && k.mono; }

// Tells whether a template is left out. A plain model without profiles keeps 147 and 149; one with
// profiles keeps 147, 189 and 149. When the figure object is chosen on a profile model that is not
// type2, 189 and 162 remain.
bool Skipped(const ColorAdjFrameKind &k, int t) {
  if (k.uiCore) {
    if (t == 189 || t == 162) return true;
    return t == 148 && ((k.type3 && (k.mfp || k.prn)) || Type2Mono(k));
  }
  if (t == 148) return true;
  if (Type2Mono(k) && (t == 147 || t == 189)) return true;
  if (!k.icc) return t == 189 || t == 162;
  if (k.figure) return k.type2 ? t == 162 : (t == 147 || t == 149);
  return t == 162;
}

}  // namespace

// Fills the array in kPages order and returns the count; entries from that count on are not set
// and must not be read.
int ColorAdj_PageSet(const ColorAdjFrameKind &kind, int (&templates)[5]) {
  int n = 0;
  for (const PageEntry &e : kPages)
    if (!Skipped(kind, e.templateId)) templates[n++] = e.templateId;
  return n;
}

int ColorAdj_PageAtTab(const ColorAdjFrameKind &k, int tab) {
  // A tab outside 0 to 2 is treated as the first, so a stored -1 still leads to a page.
  const int g = tab >= 0 && tab < 3 ? tab : 0;
  const bool mono = Type2Mono(k);
  // These rows mirror what Skipped leaves over, so the two must be changed together. Where a kind
  // has fewer than three tabs, the spare places repeat a page that exists: a plain model's third
  // place gives 147 again.
  static const int kCore[3] = {147, 148, 149}, kCoreMono[3] = {147, 149, 147};
  static const int kMono[3] = {149, 149, 149}, kIcc[3] = {147, 189, 149}, kIccFigure[3] = {189, 162, 189};
  static const int kPlain[3] = {147, 149, 147};
  if (k.uiCore) return (mono ? kCoreMono : kCore)[g];
  if (mono) return kMono[g];
  if (!k.icc) return kPlain[g];
  // A type2 model goes on to kIcc even with the figure object, since Skipped then drops 162 and
  // keeps 147, 189 and 149.
  if (!k.type2 && k.figure) return kIccFigure[g];
  return kIcc[g];
}

// False in one case: no profiles, not type2, and the figure object chosen. Then page 162 stands
// alone in place of the tab control.
bool ColorAdj_TabsInUse(const ColorAdjFrameKind &k) { return k.icc || k.type2 || !k.figure; }

namespace {

// The tab's title: the text of the frame's record that names the template.
void TabTitle(int templateId, WCHAR (&out)[64]) {
  // The title stays empty when no text record is found, and BuildPages then adds no tab for that
  // page. Longer texts are cut to 63 characters and the terminator.
  out[0] = 0;
  ModelContext *ctx = Ctx_Current();
  const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_ColorAdjust_146) : nullptr;
  if (const ControlTextRecord *r = CtlText_ReadById(table, templateId)) lstrcpynW(out, r->text, 64);
}

void DestroyPages(HWND frame, const PageContext *page, bool closing) {
  // The tab items carry the page windows in lParam, so they are removed before those windows are
  // destroyed.
  SendDlgItemMessageW(frame, kTab, TCM_DELETEALLITEMS, 0, 0);
  const bool icc = KindOf(page).icc;
  for (const PageEntry &e : kPages) {
    // Without profiles BuildPages does not create 162; OnInit makes it once, so destroying it
    // during a rebuild would lose it until the dialog is opened again.
    if (e.templateId == 162 && !icc && !closing) continue;  // the standalone page stays
    if (HWND w = PageWindow(page, e.templateId)) DestroyWindow(w);
    SetSlot<HWND>(page, e.slot, nullptr);
  }
}

// Creates the pages and their tabs and shows the one that corresponds to the stored template. Any
// earlier pages must already be gone, because the slots are overwritten. With a stored template of
// 0, as at the start, no page is chosen: all stay hidden, tab 0 is selected, and UpdateControls
// shows the page.
void BuildPages(HWND frame, const PageContext *page) {
  SendMessageW(frame, WM_SETREDRAW, FALSE, 0);
  // Building the child dialogs can change which keyboard cues are hidden, so the state is noted
  // here and put back at the end.
  const LRESULT cues = SendMessageW(frame, WM_QUERYUISTATE, 0, 0);
  HWND tab = GetDlgItem(frame, kTab);
  RECT area{};
  GetWindowRect(tab, &area);
  // Turns the control's window rectangle into its display area, still in screen coordinates,
  // before the conversion to the frame's own.
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  Cmn_ScreenToClientRect(frame, &area);
  RECT itemRect{};
  const int itemHeight = SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&itemRect))
                             ? itemRect.bottom - itemRect.top : 0;

  const ColorAdjFrameKind kind = KindOf(page);
  int templates[5];
  const int n = ColorAdj_PageSet(kind, templates);
  LONG shown = Slot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurPage));
  int select = -1, tabs = 0;
  HWND chosen = nullptr;
  for (int i = 0; i < n; ++i) {
    const PageEntry *e = EntryOf(templates[i]);
    HWND w = Popup_CreateChildDialog(frame, e->templateId, e->proc, reinterpret_cast<LPARAM>(page));
    // A page that cannot be created is left out; its slot stays null and the remaining pages are
    // still built.
    if (!w) continue;
    SetSlot(page, e->slot, w);
    WCHAR title[64];
    TabTitle(e->templateId, title);
    int index = -1;
    if (title[0]) {
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = title;
      // Ties the tab to its page. ShownPage reads this value back, so tab indexes need not equal
      // positions in the page set.
      item.lParam = reinterpret_cast<LPARAM>(w);
      index = static_cast<int>(SendMessageW(tab, TCM_INSERTITEMW, tabs, reinterpret_cast<LPARAM>(&item)));
      if (index >= 0) ++tabs;
    }
    RECT own{};
    GetWindowRect(w, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // Centres the page: a page 360 wide in an area 400 wide starts 20 to the right of the area's
    // left edge.
    const int left = area.left + ((area.right - area.left) - width) / 2;
    // Above the tab control, which would otherwise paint over it.
    SetWindowPos(w, HWND_TOP, left, area.top + itemHeight, width, height, SWP_NOREDRAW);
    SendMessageW(w, WM_COLORADJ_REFRESH, 0, 0);
    const int t = e->templateId;
    // Carries the selection over when the page set changes. Choosing the figure object turns 149
    // into 162, and 147 into 189 on models that are not type2; leaving it turns 162 back into 149.
    // From 147 with pages 189 and 162, the first pass picks 189 and stores it in shown, so 162 no
    // longer matches.
    const bool pick = (kind.figure && t == 162 && shown == 149) || (!kind.figure && t == 149 && shown == 162) ||
                      (kind.figure && !kind.type2 && t == 189 && shown == 147) || t == shown;
    if (pick) {
      shown = t;
      chosen = w;
      select = index;
    }
  }
  // A second pass, since the chosen page is not known until all have been created. Hidden pages
  // are disabled too, which keeps them out of keyboard navigation.
  for (int i = 0; i < n; ++i) {
    HWND w = PageWindow(page, templates[i]);
    if (!w) continue;
    ShowWindow(w, w == chosen ? SW_SHOW : SW_HIDE);
    EnableWindow(w, w == chosen);
  }
  if (select < 0) select = 0;
  SendMessageW(tab, TCM_SETCURSEL, select, 0);
  SetSlot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurTab), select);
  SetSlot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurPage), chosen ? shown : 0);
  const LRESULT now = SendMessageW(frame, WM_QUERYUISTATE, 0, 0);
  // Set bits mean hidden cues. If cues was 1 and now is 3, bit 2 is cleared here and bit 1 is set
  // again below.
  if (now & ~cues) SendMessageW(frame, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, now & ~cues), 0);
  if (cues) SendMessageW(frame, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, cues), 0);
  SendMessageW(frame, WM_SETREDRAW, TRUE, 0);
  // Painting was switched off during the rebuild, so the whole frame has to be redrawn once.
  InvalidateRect(frame, nullptr, TRUE);
}

// Brings visibility and enabling in line with the settings. The window passed in need not be the
// frame, since the pages also get this routine as a service; the frame is therefore looked up
// through the work area, and nothing happens once it has closed.
void UpdateControls(HWND window, const PageContext *page) {
  HWND frame = OpenFrame(page);
  if (!frame) return;
  const OEMDEV *oem = coladj::Settings(page);
  const ColorAdjFrameKind kind = KindOf(page);
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // The list's own style: the frame itself is not yet shown at its start.
  if (GetWindowLongW(GetDlgItem(frame, kObjects), GWL_STYLE) & WS_VISIBLE)
    Dlg_EnableItem(frame, kObjects, oem && oem->ColorAdjustMFP.nMatchSettings == 1);
  Dlg_ShowItem(frame, kManage, kind.icc ? SW_SHOW : SW_HIDE);
  if (!kind.icc) {
    Dlg_ShowItem(frame, kDownload, SW_HIDE);
    Dlg_ShowItem(frame, kDownloadIcon, SW_HIDE);
  } else if (IsWindowEnabled(GetDlgItem(frame, kDownload))) {
    // Reached while the button is enabled, so this can turn it off but not on: the lock OnInit
    // puts on an unchangeable sheet survives.
    Dlg_EnableItem(frame, kDownload, IsInstalledDLManager_Impl(Sheet_GetPrinterHandle(page)) != 0);
  }
  // The capability flags are applied after the profile rule above and can hide what it has just
  // shown.
  if (cap && !cap->bCapColAdj_MngProf) Dlg_ShowItem(frame, kManage, SW_HIDE);
  if (cap && !cap->bCapColAdj_DLMgr) {
    Dlg_ShowItem(frame, kDownload, SW_HIDE);
    Dlg_ShowItem(frame, kDownloadIcon, SW_HIDE);
  }
  const bool tabs = ColorAdj_TabsInUse(kind);
  Dlg_ShowItem(frame, kTab, tabs ? SW_SHOW : SW_HIDE);
  // Uses the stored tab and not the control's selection, so whoever changes the tab must write the
  // slot first.
  const int t = ColorAdj_PageAtTab(kind, Slot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurTab)));
  const PageEntry *e = EntryOf(t);
  if (HWND w = PageWindow(page, t)) {
    ShowWindow(w, tabs ? SW_SHOW : SW_HIDE);
    EnableWindow(w, tabs);
    // e cannot be null here: PageWindow returns a window just for templates that EntryOf finds.
    e->setState(window, page, tabs ? SW_SHOW : SW_HIDE);
  }
  Dlg_ShowItem(frame, kBox, tabs ? SW_HIDE : SW_SHOW);
  if (!kind.icc)
    if (HWND alone = PageWindow(page, 162)) {
      ShowWindow(alone, tabs ? SW_HIDE : SW_SHOW);
      EnableWindow(alone, !tabs);
      // The standalone page gets its state when it is the visible one; while the tabs are in use
      // it is merely hidden and disabled.
      if (!tabs) ColorAdjPage162_SetState(window, page, SW_SHOW);
    }
  Dlg_EnableItem(frame, kBox, 0);
}

// Sets the radio buttons and the list from the settings, also to undo a refused click. A mode
// other than 0 or 1 leaves the buttons alone, and an object without a list entry leaves the
// selection alone.
void ShowObjectSelection(HWND frame, const PageContext *page) {
  const OEMDEV *oem = coladj::Settings(page);
  if (!frame || !oem) return;
  const BYTE mode = oem->ColorAdjustMFP.nMatchSettings;
  if (mode == 0 || mode == 1) {
    Dlg_SetCheck(frame, kAll, mode == 0 ? BST_CHECKED : BST_UNCHECKED);
    Dlg_SetCheck(frame, kEach, mode == 1 ? BST_CHECKED : BST_UNCHECKED);
  }
  HWND list = GetDlgItem(frame, kObjects);
  const LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    const auto *r = reinterpret_cast<const OptionRecord *>(SendMessageW(list, LB_GETITEMDATA, i, 0));
    // LB_GETITEMDATA reports failure as LB_ERR, which is not null as a pointer, so it is ruled out
    // before the record is read.
    if (r && reinterpret_cast<LRESULT>(r) != LB_ERR && r->value == oem->ColorAdjustMFP.nMatchType) {
      SendMessageW(list, LB_SETCURSEL, i, 0);
      return;
    }
  }
}

// The page the frame shows: the selected tab's page while the tabs are in
// use (null without a selected tab), else the standalone page.
HWND ShownPage(HWND frame, const PageContext *page) {
  if (!ColorAdj_TabsInUse(KindOf(page))) return PageWindow(page, 162);
  HWND tab = GetDlgItem(frame, kTab);
  const LRESULT sel = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
  if (sel < 0) return nullptr;
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  if (!SendMessageW(tab, TCM_GETITEMW, sel, reinterpret_cast<LPARAM>(&item))) return nullptr;
  HWND w = reinterpret_cast<HWND>(item.lParam);
  return w && IsWindow(w) ? w : nullptr;
}

// No window counts as valid. A page may accept by its return value or through DWLP_MSGRESULT; it
// refuses when both are zero.
bool Validates(HWND w) {
  if (!w || !IsWindow(w)) return true;
  return SendMessageW(w, WM_COLORADJ_VALIDATE, 0, 0) != 0 || GetWindowLongPtrW(w, DWLP_MSGRESULT) != 0;
}

// The test of w matters: PageWindow gives null for a missing page, and a null w would otherwise
// match it. The result is 0 when no page fits.
int TemplateOf(const PageContext *page, HWND w) {
  for (const PageEntry &e : kPages)
    if (w && PageWindow(page, e.templateId) == w) return e.templateId;
  return 0;
}

// The value becomes the message's result once the dialog procedure returns TRUE; for
// TCN_SELCHANGING a nonzero result keeps the old tab.
void Refuse(HWND frame) { SetWindowLongPtrW(frame, DWLP_MSGRESULT, 1); }

// The flag reports whether an entry with a record is selected; without one the value is -1 and
// must not be stored.
int SelectedObject(HWND frame, bool *any) {
  HWND list = GetDlgItem(frame, kObjects);
  const LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  const auto *r = sel >= 0 ? reinterpret_cast<const OptionRecord *>(SendMessageW(list, LB_GETITEMDATA, sel, 0)) : nullptr;
  *any = r && reinterpret_cast<LRESULT>(r) != LB_ERR;
  return *any ? r->value : -1;
}

// A change of mode (radio buttons) or object (list): the shown page must
// validate first; then the frame's field changes and, while the tabs stay
// in use, the pages are rebuilt around the page that was shown.
void OnModeOrObject(HWND frame, PageContext *page, int control) {
  OEMDEV *oem = coladj::Settings(page);
  if (!oem) return;
  const bool object = control == kObjects;
  // Taken before the setting changes, because ShownPage depends on KindOf and would afterwards
  // look for the page of the new state.
  HWND shown = ShownPage(frame, page);
  if (!shown && (object || ColorAdj_TabsInUse(KindOf(page)))) return;
  // The list writes the object and the radio buttons write the mode; the reference lets both share
  // the steps for validating, writing and taking back.
  BYTE &field = object ? oem->ColorAdjustMFP.nMatchType : oem->ColorAdjustMFP.nMatchSettings;
  const BYTE before = field;
  if (!Validates(shown)) {
    field = before;
    // The click has already changed the control on screen, so it is set back from the settings,
    // which still hold the old value.
    ShowObjectSelection(frame, page);
    Refuse(frame);
    return;
  }
  if (object) {
    bool any = false;
    const int value = SelectedObject(frame, &any);
    if (!any) return;
    field = static_cast<BYTE>(value);
  } else {
    field = IsDlgButtonChecked(frame, kAll) == BST_CHECKED ? 0 : 1;
  }
  HWND target = shown;
  // KindOf now sees the new value. If the tabs have just gone out of use, no rebuild takes place
  // and UpdateControls swaps in the standalone page.
  if (ColorAdj_TabsInUse(KindOf(page))) {
    const int t = TemplateOf(page, shown);
    // Must come before the rebuild: DestroyPages destroys the shown window, after which its
    // template can no longer be found, and BuildPages reads this slot to choose its page.
    SetSlot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurPage), t);
    DestroyPages(frame, page, false);
    BuildPages(frame, page);
    // The old handle is dead after a rebuild. If the template still exists its new window is
    // taken; if, say, 147 gave way to 189, the page BuildPages stored is used.
    if (HWND again = PageWindow(page, t)) target = again;
    else target = PageWindow(page, Slot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurPage)));
  }
  if (object) {
    // An object change is checked on the frame with the list as the cause; a mode change, further
    // down, is checked on the page. In both, a refusal restores the old value and the controls.
    if (coladj::Refused(Page_DoConstraints(0, frame, Page_ConstraintToolWnd(frame), kObjects, -1, nullptr))) {
      field = before;
      ShowObjectSelection(frame, page);
    }
    coladj::ShowHints(frame, kDialogId);
    // After a refusal the field equals its old value, so the page is not refreshed and the
    // settings are not marked as modified.
    if (field != before) {
      if (target) SendMessageW(target, WM_COLORADJ_REFRESH, 0, 0);
      if (Page_Services().easySetMarkModified) Page_Services().easySetMarkModified(frame, oem);
    }
    if (target) Page_DoConstraints(0, target, Page_ConstraintToolWnd(target), 0, -1, nullptr);
  } else {
    if (target &&
        coladj::Refused(Page_DoConstraints(0, target, Page_ConstraintToolWnd(target), control, -1, nullptr))) {
      field = before;
      ShowObjectSelection(frame, page);
    }
    if (target) SendMessageW(target, WM_COLORADJ_REFRESH, 0, 0);
  }
  UpdateControls(frame, page);
  if (HWND owner = GetWindow(frame, GW_OWNER)) InvalidateRect(owner, nullptr, FALSE);
}

// Default (1032) goes on to the page the selected tab stands for.
void OnDefault(HWND frame, const PageContext *page) {
  // The page does the actual reset; this routine just finds the right one and passes the command
  // on. It needs a selected object and a selected tab, otherwise nothing happens.
  bool any = false;
  const int object = SelectedObject(frame, &any);
  const LRESULT sel = SendDlgItemMessageW(frame, kTab, TCM_GETCURSEL, 0, 0);
  if (!any || sel < 0) return;
  const ColorAdjFrameKind kind = KindOf(page);
  int t = ColorAdj_PageAtTab(kind, static_cast<int>(sel));
  if (kind.uiCore) t = sel == 1 ? 148 : sel == 2 ? 149 : 147;
  const OEMDEV *oem = coladj::Settings(page);
  if (oem && oem->ColorAdjustMFP.nMatchSettings == 1) {
    // In per-object mode the page must suit the object: objects 0 and 1 accept 147, 148, 149 and
    // 189. For other objects a model without profiles goes to 162, and one with profiles accepts
    // 162 or 189.
    if (object == 0 || object == 1) {
      if (t != 147 && t != 148 && t != 149 && t != 189) return;
    } else if (!kind.icc) {
      t = 162;
    } else if (t != 162 && t != 189) {
      return;
    }
  }
  HWND w = PageWindow(page, t);
  // Looks like a click on the page's own button: a notification code of 0 is BN_CLICKED, and
  // lParam carries that button's window.
  if (w) SendMessageW(w, WM_COMMAND, MAKEWPARAM(kDefault, 0), reinterpret_cast<LPARAM>(GetDlgItem(w, kDefault)));
}

void OnManageProfiles(HWND frame, const PageContext *page) {
  // Any way out other than OK leaves the loaded lists as they are.
  if (ProfileManagementDlg_Open(frame, reinterpret_cast<LPARAM>(page)) != IDOK) return;
  PageWorkArea *work = coladj::Work(page);
  if (!work) return;
  ProfList_FreeSheetLists(work);
  ProfList_LoadSheetLists(Sheet_GetPrinterHandle(page), work);
  // The lists have been replaced by now, so the shown page must read them again.
  if (HWND shown = ShownPage(frame, page)) SendMessageW(shown, WM_COLORADJ_REFRESH, 0, 0);
  UpdateControls(frame, page);
  if (HWND owner = GetWindow(frame, GW_OWNER)) InvalidateRect(owner, nullptr, FALSE);
}

// Once the controls above the tab control are all hidden (the mode buttons
// and object list of a model with one set for every object), the tab
// control and everything below it move up into their place and the frame
// loses that height: no empty band is left above the tabs.
void CloseBandAboveTabs(HWND frame) {
  HWND tab = GetDlgItem(frame, kTab);
  if (!tab) return;
  RECT tabs{};
  GetWindowRect(tab, &tabs);
  Cmn_ScreenToClientRect(frame, &tabs);
  // Starts at the tab control and rises to the highest hidden control above it. With the tabs at
  // 80 and that control at 20, everything moves up by 60.
  int bandTop = tabs.top;
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(c, &r);
    Cmn_ScreenToClientRect(frame, &r);
    if (r.bottom > tabs.top) continue;
    // One visible control in the band stops the whole move. The control's own style bit is read
    // because IsWindowVisible also depends on its parents, and the frame is not shown yet.
    if (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) return;
    if (r.top < bandTop) bandTop = r.top;
  }
  const int dy = tabs.top - bandTop;
  if (dy <= 0) return;
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(c, &r);
    Cmn_ScreenToClientRect(frame, &r);
    // Compares with the tab control's old top, saved before anything moved, so moving the control
    // itself does not disturb the loop. The pages are children of the frame and move along.
    if (r.top >= tabs.top)
      SetWindowPos(c, nullptr, r.left, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT whole{};
  GetWindowRect(frame, &whole);
  SetWindowPos(frame, nullptr, 0, 0, whole.right - whole.left, whole.bottom - whole.top - dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The order matters: context and frame slot first, then the list, the pages, the constraints, the
// locks and hidden controls, and UpdateControls near the end, when all it reads is in place.
void OnInit(HWND frame, LPARAM parameter) {
  SetWindowLongPtrW(frame, DWLP_USER, parameter);
  auto *page = reinterpret_cast<PageContext *>(parameter);
  OEMDEV *oem = coladj::Settings(page);
  OEMDEV *backup = page ? Sheet_GetPrivateDevModeCopy(page) : nullptr;
  // Keeps the settings as they were on entry, before anything in the dialog edits them. The copy
  // is skipped when both pointers name the same record, as memcpy must not overlap.
  if (oem && backup && oem != backup) std::memcpy(backup, oem, sizeof *oem);
  SetSlot(page, offsetof(ColorAdjustSlots, hColAdjFrame), frame);

  Popup_ApplyTexts(frame, kDialogId, CT_Dlg_ColorAdjust_146, page);
  coladj::ShowHints(frame, kDialogId);
  coladj::PrepareHintIcons(frame);

  HWND list = GetDlgItem(frame, kObjects);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // The walk ends at a null record, an empty keyword or a size too small for a record; the last
  // keeps a damaged size from being followed.
  for (const OptionRecord *r = coladj::List(BL_ColAdj_EachObject_op); r && r->keyword[0] && r->size >= sizeof *r;
       r = coladj::Next(r)) {
    WCHAR text[48];
    const auto *source = reinterpret_cast<const OptionTextRecord *>(r)->text;
    for (int i = 0; i < 48; ++i) text[i] = source[i];
    // The copy takes 48 characters whatever they are, so a text that fills the field is cut to 47
    // and terminated here.
    text[47] = 0;
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Uses the returned index, because a sorted list may insert elsewhere than at the end. The
    // item holds a pointer and no copy, so the records must outlive the list.
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(r));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ShowObjectSelection(frame, page);

  SetSlot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurTab), 0);
  SetSlot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurPage), 0);
  BuildPages(frame, page);
  const ColorAdjFrameKind kind = KindOf(page);
  // BuildPages leaves 162 out for these models, so it is created here, placed at the corner marker
  // and kept hidden until UpdateControls decides.
  if (!kind.icc) {
    HWND alone = Popup_CreateChildDialog(frame, 162, ColorAdjPage162_Proc, parameter);
    SetSlot(page, offsetof(ColorAdjustSlots, hColAdjPage162), alone);
    if (alone) {
      RECT corner{};
      GetWindowRect(GetDlgItem(frame, kCorner), &corner);
      Cmn_ScreenToClientRect(frame, &corner);
      RECT own{};
      GetWindowRect(alone, &own);
      SetWindowPos(alone, HWND_TOP, corner.left, corner.top, own.right - own.left, own.bottom - own.top,
                   SWP_NOREDRAW);
      SendMessageW(alone, WM_COLORADJ_REFRESH, 0, 0);
      ShowWindow(alone, SW_HIDE);
    }
  }
  Page_DoConstraints(0, frame, Page_ConstraintToolWnd(frame), 0, -1, nullptr);
  if (page && !Sheet_CanChange(page)) {
    const int locked[] = {kAll, kEach, kObjects, kDownload, kDownloadIcon};
    // Mode, object and download are locked when the sheet cannot be changed; the tabs stay usable,
    // so the values can still be looked at.
    for (int id : locked) Dlg_EnableItem(frame, id, 0);
  }
  if ((kind.mfp || kind.prn) && kind.type3) {
    for (int id : {kAll, kEach, kObjects}) Dlg_ShowItem(frame, id, SW_HIDE);
    if (oem) {
      // With the choice hidden, the settings are fixed to per-object mode with object 0, which
      // also keeps the figure flag off from here on.
      oem->ColorAdjustMFP.nMatchSettings = 1;
      oem->ColorAdjustMFP.nMatchType = 0;
    }
  }
  if (HWND first = PageWindow(page, 147))
    Page_DoConstraints(0, first, Page_ConstraintToolWnd(first), 0, -1, nullptr);
  UpdateControls(frame, page);
  // Comes after UpdateControls, which may still show or hide buttons; the band closes just when
  // all controls in it are hidden.
  if ((kind.mfp || kind.prn) && kind.type3) CloseBandAboveTabs(frame);
  SetFocus(GetDlgItem(frame, kAll));
}

INT_PTR OnNotify(HWND frame, PageContext *page, const NMHDR *hdr) {
  if (!hdr || hdr->idFrom != kTab) return FALSE;
  if (hdr->code == static_cast<UINT>(TCN_SELCHANGING)) {
    // During TCN_SELCHANGING the old tab is still selected, so this is the page being left. At
    // TCN_SELCHANGE the same call gives the new one.
    HWND shown = ShownPage(frame, page);
    if (!Validates(shown)) {
      Refuse(frame);
      // TRUE makes the result set by Refuse count, and the tab control stays on the old tab.
      return TRUE;
    }
    if (shown) ShowWindow(shown, SW_HIDE);
    SetWindowLongPtrW(frame, DWLP_MSGRESULT, 0);
    return FALSE;
  }
  if (hdr->code == static_cast<UINT>(TCN_SELCHANGE)) {
    HWND tab = GetDlgItem(frame, kTab);
    const LRESULT sel = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
    HWND w = ShownPage(frame, page);
    if (w) {
      // Refreshed before it is shown, since settings may have changed while the page was hidden.
      SendMessageW(w, WM_COLORADJ_REFRESH, 0, 0);
      ShowWindow(w, SW_SHOW);
      EnableWindow(w, TRUE);
      Page_DoConstraints(0, w, Page_ConstraintToolWnd(w), 0, -1, nullptr);
    }
    // Both slots are written before UpdateControls, which picks the page from the stored tab.
    SetSlot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurTab), static_cast<LONG>(sel));
    SetSlot<LONG>(page, offsetof(ColorAdjustSlots, nColAdjCurPage), TemplateOf(page, w));
    UpdateControls(frame, page);
    SetFocus(tab);
    return TRUE;
  }
  return FALSE;
}

INT_PTR OnCommand(HWND frame, PageContext *page, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case kAll:
    case kEach:
      if (code == BN_CLICKED) OnModeOrObject(frame, page, id);
      return TRUE;
    case kObjects:
      if (code == LBN_SELCHANGE) OnModeOrObject(frame, page, id);
      return TRUE;
    case kDefault: OnDefault(frame, page); return TRUE;
    case kManage:
      if (code == BN_CLICKED) OnManageProfiles(frame, page);
      return TRUE;
    case kDownload:
      if (code == BN_CLICKED) Popup_LaunchProfileTool(frame, page);
      return TRUE;
    case IDOK: {
      HWND shown = ShownPage(frame, page);
      // Checking the shown page is enough for tab changes, because a page left through a tab had
      // to validate before the switch.
      if (!Validates(shown)) {
        Refuse(frame);
        return TRUE;
      }
      EndDialog(frame, IDOK);
      return TRUE;
    }
    case IDCANCEL: Popup_OnCancelNoResult(frame, page); return TRUE;
    case kHelp: Help_Show(frame, HELP_CONTEXT, 6151); return TRUE;
    default: return FALSE;
  }
}

bool OnMenuControl(WPARAM wParam, HWND frame) {
  for (int id : kMenuControls)
    if (reinterpret_cast<HWND>(wParam) == GetDlgItem(frame, id)) return true;
  return false;
}

}  // namespace

// Each message is offered to the device hook first. If the hook takes it, its result is returned
// and nothing below runs, initialisation included.
INT_PTR CALLBACK ColorAdjustDlg_Proc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (quality::OfferToDeviceHook(kDialogId, frame, message, wParam, lParam, &result)) return result;
  PageContext *page = Context(frame);
  switch (message) {
    // FALSE tells the dialog manager that the focus has been set already, so the one chosen in
    // OnInit stays.
    case WM_INITDIALOG: OnInit(frame, lParam); return FALSE;
    case WM_DESTROY:
      if (page) {
        // Closing also removes the standalone page, which a rebuild would spare.
        DestroyPages(frame, page, true);
        // Nothing reaches the frame through the work area once it has gone.
        SetSlot<HWND>(page, offsetof(ColorAdjustSlots, hColAdjFrame), nullptr);
      }
      return FALSE;
    case WM_COMMAND: return page ? OnCommand(frame, page, wParam) : FALSE;
    case WM_NOTIFY: return page ? OnNotify(frame, page, reinterpret_cast<const NMHDR *>(lParam)) : FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      return item && item->CtlID == kDownloadIcon ? Popup_PlaceHintIcon(frame, item) : FALSE;
    }
    case WM_HELP: Popup_OnHelpMessage(message, wParam, lParam, kHelpTable); return TRUE;
    case WM_CONTEXTMENU:
      if (OnMenuControl(wParam, frame)) Popup_OnHelpMessage(message, wParam, lParam, kHelpTable);
      return TRUE;
    default: return FALSE;
  }
}

void ColorAdjustFrame_Install() {
  Popup_SetSlot(kSlotColorAdjust, ColorAdjustDlg_Proc);
  // Hands the pages two frame routines as callbacks, so a page can have the frame updated after it
  // changes the settings itself.
  ColorAdj_SetFrameServices(UpdateControls, ShowObjectSelection);
}

// The colour Quality page.  Every setting control takes the same guarded
// path: keep the old value, read the control, run the constraint engine,
// put the old value back (and show it) when the change was refused, and mark
// the sheet and the favourite selection changed when the value moved.
#include "quality/quality.h"

#include <algorithm>
#include <cstring>

#include "availability/availability.h"
#include "builtin_tables/builtin_tables.h"
#include "constraint/run/cst_apply.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "model_defaults/model_defaults.h"
#include "mytab/mytab_menu.h"
#include "option_host/option_host.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "quality_controls/quality_controls.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "user_helpers/user_helpers.h"

namespace {

using namespace quality_page;

// These ids go to Page_DrawFrameItem, the fallback for owner-drawn items that OnDrawItem does not
// draw itself. The count passed there is taken from the array size, so an id can be added here
// alone.
constexpr int kHintPlaces[] = {1117, 1119, 1167, 1168, 1297, 2213, 2257, 2259, 2280, 2346, 2354, 2544, 3159, 3160};

// Pairs of control id and help id, where DWORD(-1) stands for no help and 0, 0 ends the table.
// Neighbouring controls share a topic: 1117, 1019 and 1028 all lead to 6030. Add or remove whole
// pairs, since a single missing value would shift every pair after it.
constexpr DWORD kHelpTable[] = {
    1199, DWORD(-1), 1236, DWORD(-1), 1123, DWORD(-1), 1069, DWORD(-1), 1135, DWORD(-1), 1074, DWORD(-1),
    1015, DWORD(-1), 1016, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590, 1292, 6010, 1060, 6010,
    1061, 6010, 1832, 6500, 1833, 6500, 2280, 6500, 1834, 6510, 1835, 6510, 2355, 6081, 2354, 6081, 2356, 6081,
    1295, 6020, 1117, 6030, 1019, 6030, 1028, 6030, 1119, 6040, 1007, 6040, 1165, 6050, 1297, 6050, 1013, 6050,
    1167, 6060, 1009, 6060, 2257, 6061, 2256, 6061, 2259, 6062, 2258, 6062, 1168, 6070, 1310, 6070, 1299, 6080,
    1300, 6080, 2544, 6080, 1301, 6090, 1304, 6110, 1307, 6110, 2213, 6120, 1298, 6120, 2347, 6086, 2346, 6086,
    2348, 6086, 3156, 6087, 3159, 6087, 3157, 6088, 3160, 6088, 3158, 6088, 1201, 9520, 1130, 11000, 1032, 9510,
    0, 0};

// Without a loaded capability record every field reads as 0, so callers take the model as lacking
// the feature and need no null check of their own.
int32_t CapValue(int32_t CmnDevCap::*field) {
  const CmnDevCap *cap = Cap();
  return cap ? cap->*field : 0;
}
bool Available(const PageContext *context, int id) { return Page_IsControlAvailable(context, id) != 0; }
void ShowBy(HWND page, const PageContext *context, int id) {
  if (Available(context, id)) Dlg_ShowItem(page, id, 1);
  else Hide(page, id);
}

HWND Tip(HWND page) { return StopIcon_CreateToolWnd(page); }
// Runs the constraint engine for one control. Control 0 is passed where no single control was
// operated: when the page opens and after Default.
unsigned Run(HWND page, int control) {
  return Page_DoConstraints(0, page, Tip(page), static_cast<WORD>(control), -1, nullptr);
}
// Both answers mean the new value must not stay; OnChange then puts the old one back.
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }
void Hints(HWND page, const PageContext *context) { DispHintControl_Impl(page, context, kPageId); }
void Changed(HWND page, const PageContext *context) {
  Page_NotifyChanged(page);
  EasySet_MarkModified(page, Sheet_GetPrivateDevMode(context));
}

// ---- Layout of the colour column: the print-black row and Color
// Adjustment follow the colour selector, the colour-matching group ends where
// the (hidden) detail button ends.
RECT ClientRect(HWND page, int id) {
  // The rectangle stays all zero when the page has no such control.
  RECT r{};
  if (HWND item = GetDlgItem(page, id)) {
    GetWindowRect(item, &r);
    // A RECT is two adjacent POINTs, so mapping 2 points turns the screen rectangle into page
    // coordinates, which is what the moves in LayoutControls are worked out in.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&r), 2);
  }
  return r;
}
// Walks down the column with y as the top of the next free row. Each block is moved first and
// measured again afterwards, so the order of the blocks matters. A skipMatching of 1 leaves out
// the first shift of the colour-matching group, because the detail button is then in use and needs
// its place.
void LayoutControls(HWND page, const PageContext *context, int skipMatching) {
  // While My Tab hosts the controls their places are not this page's to set.
  if (Page_IsInActiveMyTab(context)) return;
  // The gap is 3 vertical dialog units, which MapDialogRect turns into pixels of the page's font:
  // with a base unit height of 16 it becomes 3 * 16 / 8 = 6 pixels.
  RECT unit{0, 0, 0, 3};
  MapDialogRect(page, &unit);
  const int gap = unit.bottom;
  const int anchor = Quality_UsesColorCombo(context) && TwoColorFlag() ? kTwoColors : kRadioGroup;
  // The two-colour combo's rectangle includes its drop-down list; its edit
  // part is what the next row follows.
  RECT a = ClientRect(page, anchor);
  if (anchor == kTwoColors) {
    // Item -1 asks for the height of the selection field instead of a list row. The 6 pixels added
    // allow for the frame, so a height of 16 gives a row of 22; if the message yields nothing
    // usable, 20 is taken.
    const LRESULT h = SendDlgItemMessageW(page, kTwoColors, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    a.bottom = a.top + (h > 0 ? static_cast<int>(h) + 6 : 20);
  }
  int y = a.bottom + gap;
  if (CapValue(&CmnDevCap::bCapPrintWithBlack) == 1) {
    // The group starts at its topmost control: the icon stands above its check box.
    const int dy = y - std::min(ClientRect(page, kPrintBlack).top, Dlg_ItemPlace(page, kPrintBlackHint).top);
    // One shared offset keeps the three controls in place relative to each other. With y at 100,
    // the check box at 96 and the icon at 90, dy is 10 and the icon lands exactly on 100.
    for (int id : {kPrintBlack, kPrintBlackHint, kPrintBlackMode}) Dlg_MoveItemBy(page, id, dy);
    RECT m = ClientRect(page, kPrintBlackMode);
    const LRESULT h = SendDlgItemMessageW(page, kPrintBlackMode, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    y = m.top + (h > 0 ? static_cast<int>(h) + 6 : 20) + gap;
  }
  // Without Color Adjustment y stays where it is, so the row leaves no hole.
  if (CapValue(&CmnDevCap::bCapDlg_ColorAdjust)) {
    Dlg_MoveItemBy(page, kColorAdjust, y - ClientRect(page, kColorAdjust).top);
    y = ClientRect(page, kColorAdjust).bottom + gap;
  }
  if (!skipMatching) {
    // The hidden button still has a rectangle and serves as the ruler: if it ends at 300 and the
    // list at 280, hint, label and list all move down by 20.
    const int d = ClientRect(page, kMatchDetail).bottom - ClientRect(page, kMatchList).bottom;
    for (int id : {kMatchHint, kMatchLabel, kMatchList}) Dlg_MoveItemBy(page, id, d);
  }
  // Rows above that reach the colour-matching label push it and its list
  // down; the list gives up as much of its height, so nothing below moves.
  const int over = y - std::min(ClientRect(page, kMatchLabel).top, Dlg_ItemPlace(page, kMatchHint).top);
  // With an overlap of 8, a list from 150 to 250 becomes one from 158 to 250: the top moves, the
  // height drops from 100 to 92 and the bottom stays. The height is held at 0 or more in case the
  // overlap is larger than the list.
  if (over > 0) {
    for (int id : {kMatchHint, kMatchLabel}) Dlg_MoveItemBy(page, id, over);
    const RECT l = ClientRect(page, kMatchList);
    if (HWND list = GetDlgItem(page, kMatchList))
      SetWindowPos(list, nullptr, l.left, l.top + over, l.right - l.left, std::max<int>(0, l.bottom - l.top - over),
                   SWP_NOZORDER | SWP_NOREDRAW);
  }
}

// ---- Show and read the colour selector of the page's mode.
void ShowColorSelector(HWND page, const PageContext *context) {
  // Combo and radio buttons are two views of the same nColorMode, so just the one in use is
  // brought up to date.
  if (Quality_UsesColorCombo(context)) Quality_ShowControl(page, context, kSelectColor);
  else Quality_ShowColorRadios(page, context);
  if (TwoColorFlag()) Quality_ShowControl(page, context, kTwoColors);
}
// The lists are filled before any value is shown, because a combo box can select only an entry it
// already holds. OnSetActive calls this after the constraints have run, so the controls show the
// settled values.
void FillAndShow(HWND page, const PageContext *context) {
  Quality_FillColorMatchList(page);
  Quality_FillResolution(page);
  Quality_FillCompression(page);
  Quality_FillEdgeType(page);
  Quality_FillPattern(page);
  if (Quality_UsesColorCombo(context)) Quality_FillSelectColor(page);
  if (TwoColorFlag()) Quality_FillTwoColors(page);
  Quality_FillPrintBlackMode(page);
  Quality_FillBlackOverPrintMode(page);
  ShowColorSelector(page, context);
  for (int id : {1028, 1013, 1298, 1009, 2256, 2258, 1310, 1300, 1307, 2347, 2348, 2355, 2356, 3156, 3157, 3158})
    Quality_ShowControl(page, context, id);
}

// Decides which controls the model gets, then lays out the column and registers the page with My
// Tab. The context comes from Page_InitDocumentPage, since the page procedure read its own copy
// from DWLP_USER before this call.
void OnInitDialog(HWND page, LPARAM lParam) {
  const PageContext *context = Page_InitDocumentPage(page, lParam, kPageId, CT_Property_6);
  // Setting... opens the ICM or Color Setting dialog of the colour-matching
  // choice; a model that offers neither choice has no use for it.
  if (!ColorMatch_OffersDetail()) Hide(page, kMatchDetail);
  for (int id : {kColorAdjust}) ShowBy(page, context, id);
  // The resolution combo decides for its label and icon too, so neither is left standing alone.
  if (!Available(context, kResolution))
    for (int id : {kResolutionHint, kResolutionLabel, kResolution}) Hide(page, id);
  for (int id : {1310, 1168, 2347, 2346, 2348}) ShowBy(page, context, id);
  const CmnDevCap *cap = Cap();
  // The two selectors exclude each other: each branch hides the other's controls as well as
  // showing its own. LayoutControls relies on the same test to pick the control that the next rows
  // follow.
  if (Quality_UsesColorCombo(context)) {
    for (int id : {kSelectColorLabel, kSelectColor, kSelectColorHint}) ShowBy(page, context, id);
    for (int id : {kRadioGroup, kColor, kGray}) Hide(page, id);
    if (TwoColorFlag()) {
      for (int id : {kTwoColorsLabel, kTwoColors}) ShowBy(page, context, id);
    } else {
      for (int id : {kTwoColorsLabel, kTwoColors}) Hide(page, id);
    }
  } else {
    for (int id : {kSelectColorLabel, kSelectColor}) Hide(page, id);
    // The icon can appear beside the radio buttons too, but under stricter conditions than in the
    // combo branch, so it is decided apart from the combo and its label.
    const bool hint = cap && cap->byDevInfo_dmColor == 3 && cap->nCapSelectColorUI == 2 && !MonoDriver(context);
    if (hint) Dlg_ShowItem(page, kSelectColorHint, 1);
    else Hide(page, kSelectColorHint);
    for (int id : {kTwoColorsLabel, kTwoColors}) Hide(page, id);
    for (int id : {kRadioGroup, kColor, kGray}) ShowBy(page, context, id);
  }
  for (int id : {kPrintBlack, kPrintBlackHint, kPrintBlackMode})
    if (!Available(context, id)) Hide(page, id);
  // Moves controls only after the selector has been chosen, and passes 1 when the detail button is
  // offered so that the matching group is not drawn down over it.
  LayoutControls(page, context, ColorMatch_OffersDetail() ? 1 : 0);
  Hide(page, kMatchDetailHint);
  MyTab_RegisterPageControls(page, context, kPageId);
  for (int id : {1304, 1307, 1299, 1300, 2544, 1298, 2213, 1009, 1167, 2256, 2257, 2258, 2259, 1301, 3156, 3159,
                 3157, 3160, 3158})
    if (!Available(context, id)) Hide(page, id);
}

int OnSetActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  HWND sheet = GetParent(page);
  if (sheet) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Puts the focus on the sheet's tab control; TRUE says that wParam is a window handle. The
    // message is posted, not sent, so it is handled after the sheet has finished switching pages
    // and set its own focus.
    PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
  }
  // A pending refresh is left wholly to Page_RefreshAfterChange. Otherwise the constraints run
  // here, before and after the host fixups.
  if (Page_GetRefreshFlag(page)) {
    Page_RefreshAfterChange(page, context, kPageId, 1, 1, 0x3);
  } else {
    Run(page, 0);
    Hints(page, context);
    // Each fixup returns nonzero when it altered a setting; the sheet and the favourite selection
    // are then marked as changed, although the user touched nothing.
    for (int (*fix)(const PageContext *) : {Fix_NupForHost, Fix_BookletForHost})
      if (fix(context)) {
        if (sheet) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        EasySet_MarkModified(page, oem);
      }
    // The fixups may have altered settings that other settings depend on, so the constraints and
    // hints are worked out once more.
    Run(page, 0);
    Hints(page, context);
  }
  FillAndShow(page, context);
  Quality_UpdateControlStates(page, context);
  return 0;
}

// Reads the controls back into the private settings before the page is left. No constraints run
// here; OnChange has already applied them to each choice as it was made.
int OnKillActive(HWND page, const PageContext *context) {
  if (Quality_UsesColorCombo(context)) Quality_ReadControl(page, context, kSelectColor);
  else Quality_ReadColorRadios(page, context);
  if (TwoColorFlag()) Quality_ReadControl(page, context, kTwoColors);
  QualityPage_StoreColorMatch(page, context);
  for (int id : {1013, 1298, 1009, 2256, 2258, 1310, 1300, 1307, 2347, 2348}) Quality_ReadControl(page, context, id);
  // A result of 0 lets the sheet leave the page; this handler never holds the user back.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return 0;
}

// The colour mode as the page's selector reads it.
BYTE &FieldOf(OEMDEV *s, int id) {
  // Returns a reference, so OnChange can save and restore a value, and OnDefault can copy it,
  // without knowing which control it belongs to. The radio buttons and the colour combo share
  // nColorMode. An id without a case falls through to bBlackOverPrint, so a new control needs its
  // own case before either caller uses it. Resolution is absent because it spans several fields
  // and has its own handler.
  switch (id) {
    case kColor: case kGray: case kSelectColor: return s->nColorMode;
    case kTwoColors: return s->nSelectTwoColors;
    case kMatchList: return s->nColorMatch;
    case kPattern: return s->nColorPattern;
    case kCompression: return s->nCompressMode;
    case kEdgeType: return s->nEdgeType;
    case kPrintBlackMode: return s->nPrintBlack;
    case kBlackOverPrintMode: return s->nBlackOverPrint;
    case kGlossy: return s->bGlossyMode;
    case kTonerSave: return s->bTonerSave;
    case kPoint4: return s->bPoint4Char;
    case kDiminBarcode: return s->bDiminBarcode;
    case kSeparation: return s->bColorSeparation;
    case kEdge: return s->bEdgeType;
    case kPrintBlack: return s->bPrintBlack;
    case kAutoTrap: return s->bAutoTrapping;
    default: return s->bBlackOverPrint;
  }
}

int OnChange(HWND page, const PageContext *context, int id, bool invalidate) {
  OEMDEV *s = Sheet_GetPrivateDevMode(context);
  if (!s) return 0;
  // The reference stays bound to the live setting: reading the control or running the constraints
  // changes what it yields, while `old` keeps the value from before.
  BYTE &field = FieldOf(s, id);
  const BYTE old = field;
  const bool radio = id == kColor || id == kGray;
  // The colour-matching choice also carries the ICM method on other hosts.
  const BYTE oldMethod = s->ColorICM.nMethod;
  if (radio) Quality_ReadColorRadios(page, context);
  else if (id == kMatchList) QualityPage_StoreColorMatch(page, context);
  else Quality_ReadControl(page, context, id);
  const bool refused = Refused(Run(page, id));
  // What colour mode 3 means is said once the mode is really taken.
  if (!refused && id == kSelectColor && s->nColorMode == 3)
    Msg_BoxInt(page, 7, 446, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
  if (refused) {
    field = old;
    // nColorMatch alone would not undo the choice when the ICM method moved with it. The method
    // counts from 1 and the host's selection from 0, so method 2 is selected again as 1.
    if (id == kMatchList && s->ColorICM.nMethod != oldMethod) {
      s->ColorICM.nMethod = oldMethod;
      if (!Sheet_IsUICoreSheet(context)) Sheet_SetHostItemSel(context, 10, oldMethod - 1);
    }
    if (radio) Quality_ShowColorRadios(page, context);
    else Quality_ShowControl(page, context, id);
    // The public DEVMODE holds the colour choice as well, and is set again from the restored
    // private value so that the two agree.
    if (radio || id == kSelectColor) {
      if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) DevMode_SetPublicColor(Cap(), pub, s);
    }
  }
  Hints(page, context);
  // The comparison comes after any restoring, so a refused choice, or a click that leaves the
  // value as it was, does not mark the sheet as changed.
  if (field != old) Changed(page, context);
  Quality_UpdateControlStates(page, context);
  if (invalidate) Page_InvalidatePicture(page);
  return 1;
}

// A popup changing settings the page does not show; on a sheet that allows
// no changes its changes are put back from the copy taken when it opened.
int OnPopup(HWND page, const PageContext *context, int (*open)(HWND, LPARAM), bool invalidate) {
  // The status is 1 just while the popup is open. OnDrawItem asks for the sheet's status when it
  // draws the picture and passes 0x10000 if it is set.
  Sheet_SetStatusValue(context, 1);
  const int answer = open(page, reinterpret_cast<LPARAM>(context));
  Sheet_SetStatusValue(context, 0);
  if (answer == 1) {
    if (!Sheet_CanChange(context)) {
      const OEMDEV *backup = Sheet_GetPrivateDevModeBackup(context);
      OEMDEV *s = Sheet_GetPrivateDevMode(context);
      // The whole private record is copied back, not only the fields the popup edits. If either
      // pointer is null nothing is restored.
      if (backup && s) *s = *backup;
    } else {
      Changed(page, context);
      Quality_UpdateControlStates(page, context);
    }
  }
  if (invalidate) Page_InvalidatePicture(page);
  return 1;
}

int OnColorMatchDetail(HWND page, const PageContext *context) {
  const OEMDEV *s = Sheet_GetPrivateDevMode(context);
  int answer = 0;
  // Only choices 7 and 8 have a dialog, ICM and Color Setting in that order. For other choices the
  // answer stays 0, and just the control states and the picture are refreshed.
  if (s && (s->nColorMatch == 7 || s->nColorMatch == 8)) {
    Sheet_SetStatusValue(context, 1);
    answer = s->nColorMatch == 7 ? IcmSettingDlg_Open(page, reinterpret_cast<LPARAM>(context))
                                 : ColorSettingDlg_Open(page, reinterpret_cast<LPARAM>(context));
    Sheet_SetStatusValue(context, 0);
  }
  if (answer == 1) Changed(page, context);
  Quality_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// Copies `field` of the defaults when it differs; true when it did.
template <typename T>
bool Restore(T &field, const T &def) {
  // Comparing bytes lets one helper serve single values, arrays and structures. It suits plain
  // data only, since memcpy runs no assignment operator.
  if (memcmp(&field, &def, sizeof field) == 0) return false;
  memcpy(&field, &def, sizeof field);
  return true;
}

// Puts the page's settings back to the defaults. Most are touched only if the page has their
// control, so a setting the user cannot see here keeps its value; the colour-matching details are
// the exception.
int OnDefault(HWND page, const PageContext *context) {
  OEMDEV *s = Sheet_GetPrivateDevMode(context);
  const OEMDEV *d = Sheet_InitDefaultPrivateDevMode(context);
  if (!s || !d) return 0;
  Dlg_FocusItem(page, kDefault);
  bool changed = false;
  const bool combo = Quality_UsesColorCombo(context);
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  // A colour mode fixed by "SelectColor" is not the user's to change, so Default leaves it alone.
  const bool colourFixed = work && FixSetting_IsFixed(&work->fixSetting, "SelectColor");
  if (((Dlg_HasItem(page, kColor) || Dlg_HasItem(page, kGray)) && !combo) ||
      (Dlg_HasItem(page, kSelectColor) && combo))
    if (!colourFixed) changed |= Restore(s->nColorMode, d->nColorMode);
  // The |= form matters in this list: it always calls Restore, whereas a || would skip the
  // remaining copies after the first difference.
  if (Dlg_HasItem(page, kMatchList)) changed |= Restore(s->nColorMatch, d->nColorMatch);
  // The colour-matching details and profiles always go back; a difference
  // is a change like any other.
  changed |= Restore(s->ColorImage, d->ColorImage);
  changed |= Restore(s->ColorChar, d->ColorChar);
  changed |= Restore(s->ColorGraphics, d->ColorGraphics);
  changed |= Restore(s->nColorGraphics, d->nColorGraphics);
  changed |= Restore(s->ColorICM.nMethod, d->ColorICM.nMethod);
  changed |= Restore(s->ColorICM.nIntent, d->ColorICM.nIntent);
  changed |= Restore(s->nCommonRGBColor, d->nCommonRGBColor);
  changed |= Restore(s->nImageRGBColor, d->nImageRGBColor);
  changed |= Restore(s->nCharRGBColor, d->nCharRGBColor);
  changed |= Restore(s->nGraphicsRGBColor, d->nGraphicsRGBColor);
  changed |= Restore(s->CharRGBSc, d->CharRGBSc);
  changed |= Restore(s->ImageRGBSc, d->ImageRGBSc);
  changed |= Restore(s->GraphRGBSc, d->GraphRGBSc);
  changed |= Restore(s->nCharDestColor, d->nCharDestColor);
  changed |= Restore(s->nImageDestColor, d->nImageDestColor);
  changed |= Restore(s->nGraphDestColor, d->nGraphDestColor);
  changed |= Restore(s->CharDestSc, d->CharDestSc);
  changed |= Restore(s->ImageDestSc, d->ImageDestSc);
  changed |= Restore(s->GraphDestSc, d->GraphDestSc);
  changed |= Restore(s->nSimProfileMode, d->nSimProfileMode);
  changed |= Restore(s->SimProfile, d->SimProfile);
  changed |= Restore(s->nDestProfileMode, d->nDestProfileMode);
  changed |= Restore(s->DestProfile, d->DestProfile);
  changed |= Restore(s->bMatchPaperColor, d->bMatchPaperColor);
  changed |= Restore(s->nSimCMYKGray, d->nSimCMYKGray);
  // Resolution travels with its horizontal and vertical values and the bit depth. All four are
  // copied together, so that they cannot describe different resolutions.
  if (Dlg_HasItem(page, kResolution) && s->byResolution != d->byResolution) {
    s->byResolution = d->byResolution;
    s->nResoH = d->nResoH;
    s->nResoV = d->nResoV;
    s->nBitsPixel = d->nBitsPixel;
    changed = true;
  }
  // The JPEG ratio and sampling rate go back only along with a differing mode; if the mode already
  // equals the default, they are kept.
  if (Dlg_HasItem(page, kCompression) && s->nCompressMode != d->nCompressMode) {
    s->nCompressMode = d->nCompressMode;
    s->nJpegCompressRatio = d->nJpegCompressRatio;
    s->nJpegSamplingRate = d->nJpegSamplingRate;
    changed = true;
  }
  for (int id : {kTonerSave, kPoint4, kDiminBarcode, kSeparation, kPattern, kTwoColors, kGlossy, kEdge, kEdgeType,
                 kPrintBlack, kPrintBlackMode, kAutoTrap, kBlackOverPrint, kBlackOverPrintMode})
    if (Dlg_HasItem(page, id)) changed |= Restore(FieldOf(s, id), FieldOf(const_cast<OEMDEV *>(d), id));
  if (combo) Quality_ShowControl(page, context, kSelectColor);
  else Quality_ShowColorRadios(page, context);
  if (TwoColorFlag()) Quality_ShowControl(page, context, kTwoColors);
  for (int id : {2355, 2356, 3156, 3157, 3158, 1028, 1013, 1298, 1009, 2256, 2258, 1310, 1300, 1307, 2347, 2348})
    Quality_ShowControl(page, context, id);
  // Many settings may have moved at once, so the constraints run for the page as a whole, and the
  // answer is not used to take anything back.
  if (changed) {
    Run(page, 0);
    Hints(page, context);
    Changed(page, context);
    MyTab_SetModified(page, context, 1);
  }
  Quality_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// Returns 1 for a command it dealt with and 0 for the rest. A null context means the page is not
// set up yet, and its commands are dropped.
int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  if (!context) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    switch (id) {
      case kColor: case kGray: return OnChange(page, context, id, true);
      case kGlossy: case kTonerSave: case kPoint4: case kDiminBarcode: case kSeparation: case kEdge:
      case kPrintBlack: case kAutoTrap: case kBlackOverPrint:
        return OnChange(page, context, id, true);
      case kColorAdjust:
        if (IsUITypeEnabled("_DLG_CLRADJ_DISABLE")) return 0;
        return OnPopup(page, context, ColorAdjustDlg_Open, true);
      case kFontSetting: return OnPopup(page, context, FontSettingDlg_Open, false);
      case kMatchDetail: return OnColorMatchDetail(page, context);
      case kDefault: return OnDefault(page, context);
      // These two change no setting; the control states merely have to be worked out again.
      case 1133: case 1134:
        Quality_UpdateControlStates(page, context);
        return 1;
      default: return 0;
    }
  }
  // The id test is needed because LBN_SELCHANGE and CBN_SELCHANGE are both 1: without it a combo
  // box whose selection moves would be taken for the list.
  if (code == LBN_SELCHANGE && id == kMatchList) return OnChange(page, context, id, true);
  // Combo boxes are acted on when the user's pick is accepted, so moving through an open list and
  // then cancelling it starts no constraint run.
  if (code != CBN_SELENDOK) return 0;
  switch (id) {
    case kSelectColor: return OnChange(page, context, id, true);
    case kResolution: return Quality_OnResolutionChange(page, context);
    case kTwoColors: case kPattern: case kCompression: case kEdgeType: case kPrintBlackMode:
    case kBlackOverPrintMode:
      return OnChange(page, context, id, false);
    default: return 0;
  }
}

int OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  if (!item) return 0;
  switch (item->CtlID) {
    case kResolution: case kCompression: case kPattern: case kPrintBlackMode: case kBlackOverPrintMode:
      Page_DrawOwnerItem(page, item);
      return 1;
    case kSelectColor: case kTwoColors: case kEdgeType:
      Popup_DrawOwnerItem(page, item);
      return 1;
    case kMatchList:
      QualityList_DrawItem(page, item);
      return 1;
    case kPicture: {
      Page_DrawPicture(kPageId, page, item->hDC, &item->rcItem, context,
                       Sheet_GetStatusValue(context) ? 0x10000 : 0);
      return 1;
    }
    case kColorHint:
      // Returning 0 reports the icon as not drawn when there is no two-colour choice.
      if (!TwoColorFlag()) return 0;
      return Popup_PlaceHintIcon(page, item);
    default:
      return Page_DrawFrameItem(page, context, item, kPageId, kHintPlaces, sizeof kHintPlaces / sizeof *kHintPlaces);
  }
}

int OnMeasureItem(MEASUREITEMSTRUCT *item) {
  if (!item) return 0;
  switch (item->CtlID) {
    case kResolution: case kCompression: case kPattern: case kSelectColor: case kTwoColors: case kEdgeType:
    case kPrintBlackMode: case kBlackOverPrintMode:
      // Heights up to 20 are brought to 16 and larger ones are kept: 18 becomes 16, while 24 stays
      // 24. No context is taken, because this message can arrive while the dialog's controls are
      // being created, before WM_INITDIALOG.
      if (item->itemHeight <= 20) item->itemHeight = 16;
      return 1;
    default: return 0;
  }
}

int OnNotify(HWND page, const PageContext *context, const NMHDR *hdr) {
  if (!hdr || !context) return 0;
  switch (hdr->code) {
    case PSN_SETACTIVE: return OnSetActive(page, context);
    case PSN_KILLACTIVE: return OnKillActive(page, context);
    case PSN_APPLY: return Page_NotifyHostUpdate(page, context);
    case PSN_HELP: return QualityPage_ShowHelp(page, context, hdr);
    default: return 0;
  }
}

}  // namespace

// Every function that shows, reads, lays out or resets the colour mode asks this one question, so
// they agree on the selector in use. Without capabilities the value is 0, and a sheet that is not
// a UI core sheet gets the radio buttons.
bool Quality_UsesColorCombo(const PageContext *context) {
  return Sheet_IsUICoreSheet(context) || CapValue(&CmnDevCap::nCapSelectColorUI) == 1;
}

INT_PTR Prc_DocQualityProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  // For this UI type the page handles no message at all, and the hooks are not called either.
  if (IsUITypeEnabled("_PRP_QUALTY_MFP_M")) return 0;
  // The chain is bound per message: the device module's hook goes when the
  // model that loaded it is unloaded.
  const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  // A hook that takes the message supplies the result, and the page's own handling is skipped,
  // WM_INITDIALOG and WM_DESTROY included.
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      // Returning 0 here tells the dialog manager not to set the default focus.
      return 0;
    case WM_DESTROY:
      // Undoes the registration made in OnInitDialog; a page destroyed before it had a context has
      // nothing to undo.
      if (context) MyTab_UnregisterPageControls(page, context, kPageId);
      return 0;
    case WM_PAINT:
      return Page_OnPaintLogoQuality(page, wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM:
      return OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    case WM_HELP:
    case WM_CONTEXTMENU:
      MyTab_OnPageContextMenu(page, kPageId, wParam, lParam, kHelpTable);
      return 0;
    default:
      return 0;
  }
}

const DWORD *Quality_HelpPairs() { return kHelpTable; }

// Style Setting: pages per sheet or poster size, the order of the pages on
// the sheet, border lines round the pages and the paste border of a poster.
// The dialog edits the sheet's private section in place; every choice is
// checked when it is made and taken back when refused, Cancel restores the
// section as it was when the dialog opened.
#include <cstring>
#include <strings.h>

#include <commctrl.h>

#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devmode_rules/layout_rules.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "features/option_records.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "layout/layout.h"
#include "layout/layout_dialog.h"
#include "layout/layout_popups.h"
#include "locale_defaults/locale_defaults.h"
#include "option_host/option_host.h"
#include "page_framework/clip_test.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "stop_icons/stop_icons.h"

namespace {

// Connects the style controls to the sheet's private settings. At start the combos are filled from
// the model's option lists, and each entry carries its option record, which the store and drawing
// functions read back. A change handler notes the old value, stores the new one, asks the
// constraint engine and either restores the old state or keeps the new one; then the controls and
// the preview are brought up to date. The number of pages decides which page orders exist, so the
// order list is rebuilt after the page count and before an order is selected.
enum Control : int {
  kSummary = 1235, kNupLabel = 1022, kNup = 1025, kNupIcon = 1112, kPasteBorder = 1580, kLayoutLabel = 1404,
  kPageLayout = 1405, kBorder = 1837, kBorderKind = 1578, kLayoutIcon = 1407, kLine = 1069, kDefault = 1032,
  kHelp = 9,
};
// One height for the closed combo field, for each entry and for the answer to WM_MEASUREITEM;
// these have to agree.
constexpr int kItemHeight = 32;
constexpr int kHelpContext = 2200;
// The second value is the host option sent when pages per sheet is off or no entry is chosen.
constexpr int kHostNupItem = 16, kHostOnePage = 64865;

// Pairs of control id and help topic, ended by two zeros. A topic of -1 marks a control without
// help of its own.
const DWORD kHelpTable[] = {1112, 2230, 1022, 2230, 1025, 2230, 1580, 2240, 1404, 2210, 1405, 2210,
                            1407, 2220, 1837, 2220, 1578, 2220, 1235, DWORD(-1), 1069, DWORD(-1), 1032, 9510,
                            0, 0};
// OK, Cancel and Help are left out, so a sheet that allows no changes can still be read and
// closed.
const int kLocked[] = {kSummary, kNupLabel, kNup, kPasteBorder, kLayoutLabel, kPageLayout, kBorder, kBorderKind,
                       kDefault};

using layoutdlg::Page;
using layoutdlg::Settings;
using layoutdlg::StateOf;
ModelContext *Model() { return Ctx_Current(); }
// Null without a current model, which ForEach takes as an empty list.
OptionRecord *List(BuiltinList list) { return Model() ? Ctx_OptionList(Model(), list) : nullptr; }
const CmnDevCap *Cap() { return Model() ? Model()->devCap : nullptr; }

// Code 0 counts as a poster here and brings up the paste border box, yet FillNup offers it without
// poster support, since it filters just 7, 8 and 9.
bool IsPoster(int nup) { return nup == 0 || nup == 7 || nup == 8 || nup == 9; }
bool Refused(HWND dialog, int control) { return layoutdlg::Refused(dialog, control); }

// Walks a list of option records by their own size up to the empty keyword.
template <typename Fn>
void ForEach(OptionRecord *list, Fn fn) {
  // A null list ends the loop before the first record. The callback returns true to go on and
  // false to stop.
  for (BYTE *p = reinterpret_cast<BYTE *>(list); p;) {
    auto *head = reinterpret_cast<OptionRecord *>(p);
    if (!head->keyword[0] || !fn(head)) break;
    // Records differ in length, so the step comes from the record itself. A size smaller than the
    // common header, such as 0, is replaced by the size of a text record; otherwise the walk could
    // stay on one record for ever.
    p += head->size >= sizeof(OptionRecord) ? head->size : sizeof(OptionTextRecord);
  }
}
// The cast holds only for records that carry a text, so the lists shown in the combos must consist
// of such records.
const WCHAR *TextOf(const OptionRecord *e) { return reinterpret_cast<const OptionTextRecord *>(e)->text; }
bool Marked(OptionRecord *list, const char *keyword) {
  bool marked = false;
  ForEach(list, [&](OptionRecord *e) {
    // The comparison ignores case and is bounded by the keyword field, so a keyword that fills the
    // field needs no terminator. The first match decides, and a keyword that is not found counts
    // as unmarked.
    if (strncasecmp(e->keyword, keyword, sizeof e->keyword) != 0) return true;
    marked = e->mark != 0;
    return false;
  });
  return marked;
}

void ResetCombo(HWND dialog, int id) {
  Dlg_ResetCombo(dialog, id);
  // Index -1 addresses the combo's closed selection field, not an entry.
  SendDlgItemMessageW(dialog, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kItemHeight);
}
void AddEntry(HWND dialog, int id, const WCHAR *text, const OptionRecord *entry) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // CB_ADDSTRING answers with a negative code on failure; the entry is then left out. Otherwise
  // the index it returned is used, because a sorted combo may put the text anywhere.
  if (at < 0) return;
  // The record itself becomes the item data, which is how Chosen and DrawEntry get from an entry
  // back to its value. The option lists must therefore outlive the combo's contents.
  Dlg_SetComboItemData(dialog, id, static_cast<int>(at), reinterpret_cast<LPARAM>(entry));
  SendDlgItemMessageW(dialog, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), kItemHeight);
}

// ---- The lists.
void FillNup(HWND dialog) {
  ResetCombo(dialog, kNup);
  const CmnDevCap *cap = Cap();
  ForEach(List(BL_Nup_op), [&](OptionRecord *e) {
    const int v = e->value;
    // Poster sizes 7, 8 and 9 need a device that can print posters. With no capability record they
    // are left out as well.
    if ((v != 7 && v != 8 && v != 9) || (cap && cap->bCapPoster)) AddEntry(dialog, kNup, TextOf(e), e);
    return true;
  });
}

// The page orders of the current class, named by the "NupStyle" texts.
void FillPageLayout(HWND dialog) {
  ResetCombo(dialog, kPageLayout);
  const int c = Style_LayoutClass(Settings(dialog));
  // Class -1 falls through to the horizontal list together with class 0, so the combo has entries
  // even while a poster hides it.
  OptionRecord *orders = List(c == 1 ? BL_VerticalNUpOrderList : c == 2 ? BL_FourWayNUpOrderList
                                                                         : BL_HorizontalNUpOrderList);
  OptionRecord *named = List(BL_NupStyle);
  ForEach(orders, [&](OptionRecord *e) {
    const WCHAR *text = TextOf(e);
    ForEach(named, [&](OptionRecord *n) {
      // Unlike Marked, this comparison respects case. An order without a matching name keeps the
      // text of its own record.
      if (std::strncmp(n->keyword, e->keyword, sizeof n->keyword) != 0) return true;
      text = TextOf(n);
      return false;
    });
    AddEntry(dialog, kPageLayout, text, e);
    return true;
  });
}

void FillBorderKind(HWND dialog) {
  ResetCombo(dialog, kBorderKind);
  ForEach(List(BL_BorderLine_op), [&](OptionRecord *e) {
    AddEntry(dialog, kBorderKind, TextOf(e), e);
    return true;
  });
}

// ---- Storing the choices; false when a combo has no chosen option.
void SetHostNup(HWND dialog, const OptionRecord *entry) {
  const PageContext *page = Page(dialog);
  const OEMDEV *oem = Settings(dialog);
  if (!page || Sheet_IsUICoreSheet(page)) return;
  // Read as unsigned 16 bits, so that an id above 32767 does not turn negative.
  const int id = oem->bNup && entry ? static_cast<uint16_t>(reinterpret_cast<const OptionTextExRecord *>(entry)->extra)
                                    : kHostOnePage;
  // The id travels as a number inside the pointer argument; it is not the address of a text.
  Sheet_SetHostItemSelByValue(page, kHostNupItem, reinterpret_cast<const WCHAR *>(static_cast<ULONG_PTR>(id)));
}
const OptionRecord *Chosen(HWND dialog, int id) {
  return static_cast<const OptionRecord *>(
      Dlg_GetComboEntry(dialog, id, static_cast<int>(Dlg_GetComboCurSel(dialog, id))));
}
// Writes the page code, the poster page count derived from it and the host's item together, so
// undoing it means restoring all three. The page order is not touched here; OnNupChange calls
// Fix_PageLayout for that.
bool StoreNup(HWND dialog) {
  const OptionRecord *e = Chosen(dialog, kNup);
  OEMDEV *oem = Settings(dialog);
  if (!e || !oem) return false;
  oem->nNup = static_cast<BYTE>(e->value);
  oem->byPosterPages = Layout_PosterPagesOf(e->value);
  SetHostNup(dialog, e);
  return true;
}
// The member pointer lets one function serve the order and border kind combos. With nothing chosen
// the field stays as it was and false is returned.
bool StoreCombo(HWND dialog, int id, BYTE OEMDEV::*field) {
  const OptionRecord *e = Chosen(dialog, id);
  OEMDEV *oem = Settings(dialog);
  if (!e || !oem) return false;
  oem->*field = static_cast<BYTE>(e->value);
  return true;
}
void StoreCheck(HWND dialog, int id, BYTE OEMDEV::*field) {
  if (OEMDEV *oem = Settings(dialog)) oem->*field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

void SelectFields(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  Dlg_SelectComboByValue(dialog, kNup, oem->nNup);
  Dlg_SelectComboByValue(dialog, kPageLayout, oem->nPageLayout);
  Dlg_SelectComboByValue(dialog, kBorderKind, oem->bPageBorder);
  Dlg_SetCheck(dialog, kBorder, oem->bNupBorder_ui ? 1 : 0);
  Dlg_SetCheck(dialog, kPasteBorder, oem->nPosterMarginLine ? 1 : 0);
}

// Shows the controls that fit the stored page code and hides the others: code 8, for instance,
// shows the paste border box and hides the four order and border controls.
void UpdateControls(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  if (!oem) return;
  const bool nup = !IsPoster(oem->nNup);
  Dlg_ShowItem(dialog, kPasteBorder, !nup);
  Dlg_EnableItem(dialog, kPasteBorder, !nup);
  for (int id : {kLayoutLabel, kPageLayout, kBorder, kBorderKind}) {
    Dlg_ShowItem(dialog, id, nup);
    Dlg_EnableItem(dialog, id, nup);
  }
  // Has to follow the loop, which has just enabled all four controls; the border kind is usable
  // only while the border box is on.
  if (nup) Dlg_EnableItem(dialog, kBorderKind, oem->bNupBorder_ui != 0);
  // Filling resets a combo and loses its selection, so each fill is followed by selecting the
  // stored value again.
  FillNup(dialog);
  Dlg_SelectComboByValue(dialog, kNup, oem->nNup);
  FillPageLayout(dialog);
  Dlg_SelectComboByValue(dialog, kPageLayout, oem->nPageLayout);
}

void AfterChange(HWND dialog) {
  layoutdlg::Hints(dialog);
  UpdateControls(dialog);
  Page_InvalidatePicture(dialog);
}

// The preview shows the value being checked's predecessor while the
// constraint engine may ask the user about the new one.
void Hold(HWND dialog, PreviewOverrideSlot slot, BYTE value) {
  if (PageWorkArea *work = Sheet_GetWorkArea(Page(dialog))) {
    // The value goes into the first byte and the rest is cleared, so nothing of an earlier value
    // remains. Each Hold needs a Release for the same slot, or the preview stays on the old value.
    PreviewOverrideEntry &e = work->previewOverrides.entries[slot];
    e.bSet = 1;
    std::memset(e.abValue, 0, sizeof e.abValue);
    e.abValue[0] = value;
  }
}
void Release(HWND dialog, PreviewOverrideSlot slot) {
  // Zeroing the whole entry also clears bSet, which ends the override.
  if (PageWorkArea *work = Sheet_GetWorkArea(Page(dialog))) std::memset(&work->previewOverrides.entries[slot], 0,
                                                                         sizeof(PreviewOverrideEntry));
}

// ---- Changes.
void OnNupChange(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const PageContext *page = Page(dialog);
  // Noted before StoreNup and Fix_PageLayout write to these fields.
  const BYTE oldNup = oem->nNup, oldLayout = oem->nPageLayout, oldPoster = oem->byPosterPages;
  Hold(dialog, kOvrNupCode, oldNup);
  Hold(dialog, kOvrPageLayout, oldLayout);
  // The order is fitted to the new page count before the engine is asked, so the check sees a
  // matching pair. This can change the order too, which is why both old values are held and
  // restored.
  if (StoreNup(dialog)) Fix_PageLayout(page);
  if (Refused(dialog, kNup)) {
    // Everything the store touched goes back, the host's item with it.
    oem->nNup = oldNup;
    oem->nPageLayout = oldLayout;
    oem->byPosterPages = oldPoster;
    Dlg_SelectComboByValue(dialog, kNup, oldNup);
    // Chosen reads the combo, so the old entry must be selected again before the host is told.
    SetHostNup(dialog, Chosen(dialog, kNup));
    // The list still has to be rebuilt for the old page count before the old order can be selected
    // in it.
    FillPageLayout(dialog);
    Dlg_SelectComboByValue(dialog, kPageLayout, oldLayout);
  }
  Release(dialog, kOvrNupCode);
  Release(dialog, kOvrPageLayout);
  layoutdlg::Hints(dialog);
  // Skipped after a refusal and when the same entry was picked again, since the code then equals
  // the old one.
  if (oem->nNup != oldNup) {
    Fix_Binding(page);
    Fix_PageLayout(page);
    Fix_LayoutMode(page);
  }
  UpdateControls(dialog);
  Page_InvalidatePicture(dialog);
}

void OnPageLayoutChange(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const BYTE old = oem->nPageLayout;
  Hold(dialog, kOvrPageLayout, old);
  StoreCombo(dialog, kPageLayout, &OEMDEV::nPageLayout);
  // The undo needs no new list here, because the order does not change the layout class.
  if (Refused(dialog, kPageLayout)) {
    oem->nPageLayout = old;
    Dlg_SelectComboByValue(dialog, kPageLayout, old);
  }
  Release(dialog, kOvrPageLayout);
  AfterChange(dialog);
}

// Works like the page order change, but without a preview override: the preview is not held on the
// old border while the engine runs.
void OnBorderKindChange(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const BYTE old = oem->bPageBorder;
  StoreCombo(dialog, kBorderKind, &OEMDEV::bPageBorder);
  if (Refused(dialog, kBorderKind)) {
    oem->bPageBorder = old;
    Dlg_SelectComboByValue(dialog, kBorderKind, old);
  }
  AfterChange(dialog);
}

void OnCheck(HWND dialog, int id, BYTE OEMDEV::*field) {
  OEMDEV *oem = Settings(dialog);
  const BYTE old = oem->*field;
  StoreCheck(dialog, id, field);
  if (Refused(dialog, id)) {
    oem->*field = old;
    // The box gets back the old state as 0 or 1, while the field keeps its exact old byte.
    Dlg_SetCheck(dialog, id, old ? 1 : 0);
  }
  AfterChange(dialog);
}

// Leaves the popup open: the focus goes to the combo without a choice, and the message result is
// set to 1. EndDialog is not reached on this path.
void Stay(HWND dialog, int id) {
  Dlg_SetFocusItem(dialog, id);
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
}

void OnOk(HWND dialog) {
  if (!StoreNup(dialog)) return Stay(dialog, kNup);
  // Only the fields of the visible mode are read from the controls. For a poster the order and
  // border fields keep their stored values, and for pages per sheet the paste border does.
  if (IsPoster(Settings(dialog)->nNup)) {
    StoreCheck(dialog, kPasteBorder, &OEMDEV::nPosterMarginLine);
  } else {
    if (!StoreCombo(dialog, kPageLayout, &OEMDEV::nPageLayout)) return Stay(dialog, kPageLayout);
    if (!StoreCombo(dialog, kBorderKind, &OEMDEV::bPageBorder)) return Stay(dialog, kBorderKind);
    StoreCheck(dialog, kBorder, &OEMDEV::bNupBorder_ui);
  }
  EndDialog(dialog, IDOK);
}

void OnDefault(HWND dialog) {
  const PageContext *page = Page(dialog);
  OEMDEV *oem = Settings(dialog);
  Dlg_FocusItem(dialog, kDefault);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(page);
  // Without a default record nothing is changed; only the focus has moved to the button.
  if (!def || !oem) return;
  // The page count goes first, because the binding and order fix-ups after it work on the settings
  // as they stand. The default order is stored before Fix_PageLayout so that it gets fitted to
  // that count.
  oem->nNup = def->nNup;
  Fix_Binding(page);
  oem->nPageLayout = def->nPageLayout;
  Fix_PageLayout(page);
  oem->nPosterMarginLine = def->nPosterMarginLine;
  oem->bNupBorder_ui = def->bNupBorder_ui;
  oem->bPageBorder = def->bPageBorder;
  Dlg_SelectComboByValue(dialog, kNup, oem->nNup);
  // SelectFields can find the default order only in a list filled for the new layout class, so the
  // list is rebuilt first.
  FillPageLayout(dialog);
  SelectFields(dialog);
  // Control 0 runs the constraints for the whole dialog. The answer is not used, so this function
  // takes no default back.
  Refused(dialog, 0);
  AfterChange(dialog);
}

void OnHelp(HWND dialog) {
  const PageContext *page = Page(dialog);
  const DWORD clip = page ? ClipTest_IsEnabled(Sheet_GetPrinterHandle(page)) : 0;
  if (!clip) {
    Help_Show(dialog, HELP_CONTEXT, kHelpContext);
    return;
  }
  // Extra margin for the three combo checks; the plain controls pass 0.
  const int wide = 32;
  ClipTest_CheckItem(dialog, kNupLabel, 0, 0, clip);
  ClipTest_CheckComboItems(dialog, kNup, u"Nup Combo", wide, clip);
  ClipTest_CheckItem(dialog, kPasteBorder, 3, 0, clip);
  ClipTest_CheckItem(dialog, kLayoutLabel, 0, 0, clip);
  ClipTest_CheckComboItems(dialog, kPageLayout, u"NupStyle Combo", wide, clip);
  ClipTest_CheckItem(dialog, kBorder, 3, 0, clip);
  ClipTest_CheckComboItems(dialog, kBorderKind, u"BorderLine Combo", wide, clip);
  for (int id : {int(IDOK), int(IDCANCEL), int(kDefault), int(kHelp)}) ClipTest_CheckItem(dialog, id, 1, 0, clip);
}

bool OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Sent when the user accepts an entry. Selections made by the program do not send it, so
  // reselecting an old value inside a handler does not start the handler again.
  if (code == CBN_SELENDOK) {
    switch (id) {
      case kNup: OnNupChange(dialog); return true;
      case kPageLayout: OnPageLayoutChange(dialog); return true;
      case kBorderKind: OnBorderKindChange(dialog); return true;
      default: return false;
    }
  }
  // BN_CLICKED is 0, the code that Enter and Esc also bring with IDOK and IDCANCEL, so those keys
  // take the same path as the buttons.
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: OnOk(dialog); return true;
    case IDCANCEL: Popup_OnCancel(dialog, Page(dialog)); return true;
    case kHelp: OnHelp(dialog); return true;
    case kDefault: OnDefault(dialog); return true;
    case kPasteBorder: OnCheck(dialog, id, &OEMDEV::nPosterMarginLine); return true;
    case kBorder: OnCheck(dialog, id, &OEMDEV::bNupBorder_ui); return true;
    default: return false;
  }
}

// ---- Pictures.
void DrawEntry(HWND dialog, const DRAWITEMSTRUCT *item) {
  const OEMDEV *oem = Settings(dialog);
  const int layoutClass = Style_LayoutClass(oem);
  // Without a layout class there is no picture set for the page orders, so nothing is drawn.
  if (item->CtlID == kPageLayout && layoutClass < 0) return;
  // Item -1 is an empty combo that has the focus: there is no entry to paint, just the focus
  // frame.
  if (static_cast<int>(item->itemID) == -1) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  // A pure focus change skips the repaint and goes straight to the focus frame below.
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    const auto *e = static_cast<const OptionRecord *>(Dlg_GetComboEntry(dialog, item->CtlID, item->itemID));
    if (e && oem) {
      WCHAR text[64] = {};
      SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
      text[63] = 0;
      if (item->CtlID == kNup) {
        OptionRecord *nup = List(BL_Nup_op);
        // One marked record among the three is enough to switch the cell choice for every entry of
        // this combo.
        const bool marked = Marked(nup, "2x2") || Marked(nup, "3x3") || Marked(nup, "4x4");
        Cmn_DrawBitmapRowItem(item, 6050, 6051, Layout_NupCell(e->value, oem->nOrientation == 1, marked), text, 0,
                              0);
      } else if (item->CtlID == kPageLayout) {
        Cmn_DrawBitmapPairItem(item, 5191, 5190, Style_PageLayoutCell(oem, layoutClass, e->value), text, 0, 0);
      } else {
        const CmnDevCap *cap = Cap();
        Cmn_DrawBitmapPairItem(item, 1008, 1007, Style_BorderCell(oem, cap && cap->bCapBookletPrint, e->value),
                               text, 0, 0);
      }
    }
  }
  // The second condition covers a repaint while the combo already has the focus, because filling
  // the background has just painted over the frame.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
    Dlg_DrawFocusRect(item, 0);
}

BOOL OnDrawItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  switch (item->CtlID) {
    case kNup:
    case kPageLayout:
    case kBorderKind: DrawEntry(dialog, item); return TRUE;
    case kSummary: layoutdlg::DrawPaperSummary(dialog, item, kStyleDialogId); return TRUE;
    case kNupIcon:
    case kLayoutIcon: {
      ModelContext *ctx = Model();
      StopIcon_Draw(dialog, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
      return TRUE;
    }
    default: return FALSE;
  }
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  layoutdlg::Open(dialog, lParam, kStyleDialogId, CT_Dlg_SetNupStyle);
  OEMDEV *oem = Settings(dialog);
  if (!oem) return;
  FillNup(dialog);
  FillPageLayout(dialog);
  FillBorderKind(dialog);
  // The stored order must fit the class before it is shown (and kept).
  Fix_PageLayout(Page(dialog));
  FillPageLayout(dialog);
  SelectFields(dialog);
  UpdateControls(dialog);
  // Taken after Fix_PageLayout, so Cancel returns to the fitted order and not to one that the
  // class does not allow.
  layoutdlg::KeepBackup(dialog);
  // Has to come after UpdateControls, which enables controls again.
  layoutdlg::LockReadOnly(dialog, kLocked, std::size(kLocked));
  Page_InvalidatePicture(dialog);
}

void OnDestroy(HWND dialog) {
  // The tips are released through the page, which comes from the State, so this must precede
  // Close. If Open never ran there is no page to release for.
  if (StateOf(dialog)) ComboTip_ReleaseTable(Page(dialog), dialog);
  layoutdlg::Close(dialog);
}

}  // namespace

int Style_LayoutClass(const OEMDEV *oem) {
  if (!oem) return -1;
  const int n = CmnDevCap_NupClass(oem);
  // Orientation matters only for class number 1, and any orientation other than 1 counts as
  // landscape there. Numbers 2 to 5 share one class, and anything else, posters included, gives
  // -1.
  if (n == 1) return oem->nOrientation == 1 ? 0 : 1;
  return n >= 2 && n <= 5 ? 2 : -1;
}

int Style_PageLayoutCell(const OEMDEV *oem, int layoutClass, int value) {
  switch (layoutClass) {
    case 0: return value == 1 ? 3 : value == 0 ? 1 : 0;
    case 1: return value == 3 ? 2 : 0;
    case 2: {
      const int n = CmnDevCap_NupClass(oem);
      // Chooses between two picture tables for the same order. With class number 2 and order 5,
      // portrait takes kFlat[1], cell 8, and landscape takes kTall[1], cell 9.
      const bool flat = oem->nOrientation == 1 ? (n == 2 || n == 4 || n == 5) : (n == 1 || n == 3);
      static constexpr int kFlat[] = {4, 8, 6, 10}, kTall[] = {5, 9, 7, 11};
      // Orders outside 4 to 7 have no picture here and get cell 0, which also keeps the table
      // index within 0 to 3.
      return value >= 4 && value <= 7 ? (flat ? kFlat : kTall)[value - 4] : 0;
    }
    default: return 0;
  }
}

int Style_BorderCell(const OEMDEV *oem, bool driverBooklet, int value) {
  const bool portrait = oem->nOrientation == 1;
  int sheet;
  // A booklet made by the driver ignores the pages per sheet: the orientation alone picks the
  // sheet shape.
  if ((oem->nDuplex == 3 || oem->nDuplex == 4) && driverBooklet) {
    sheet = portrait ? 2 : 1;
  } else {
    const int n = CmnDevCap_NupClass(oem);
    // The comparison is made before the choice. Class number 1 in portrait gives true == true, so
    // sheet 2, and border value 1 then shows cell 1. Class number 2 in portrait gives sheet 1 and
    // cell 0.
    sheet = (n == 1 || n == 3) == portrait ? 2 : 1;
  }
  if (value == 1) return sheet == 1 ? 0 : 1;
  return sheet == 1 ? 2 : 3;
}

INT_PTR CALLBACK StyleSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first, WM_INITDIALOG and WM_DESTROY included. When it takes
  // one, nothing below runs for that message.
  if (quality::OfferToDeviceHook(kStyleDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam) ? TRUE : FALSE;
    // Can arrive while the combos are being created, before WM_INITDIALOG, so the answer must not
    // depend on the State.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (item->CtlType != ODT_COMBOBOX ||
          (item->CtlID != kNup && item->CtlID != kPageLayout && item->CtlID != kBorderKind))
        return FALSE;
      item->itemHeight = kItemHeight;
      return TRUE;
    }
    // Without a State there is no page or settings to draw from, so the message is left unhandled.
    case WM_DRAWITEM: return StateOf(dialog) ? OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam))
                                             : FALSE;
    case WM_HELP:
    // FALSE is returned even when help was shown; the helper's answer is not passed on.
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, kHelpTable); return FALSE;
    case WM_DESTROY: OnDestroy(dialog); return FALSE;
    default: return FALSE;
  }
}

void LayoutPopups_Install() {
  Popup_SetSlot(kSlotStyleSetting, StyleSettingDlg_Proc);
  Popup_SetSlot(kSlotBindingMargin, BindingMarginDlg_Proc);
  Popup_SetSlot(kSlotImageShift, ImageShiftDlg_Proc);
  Popup_SetSlot(kSlotBookletSetting, BookletSettingDlg_Proc);
  Popup_SetSlot(kSlotPrintPosition, PrintPositionDlg_Proc);
  Popup_SetSlot(kSlotPerfectBinding, PerfectBindingDlg_Proc);
  Popup_SetSlot(kSlotTabImageShift, TabImageShiftDlg_Proc);
}

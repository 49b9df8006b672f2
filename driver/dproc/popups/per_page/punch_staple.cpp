// Punch Setting and Staple Setting: the job's punch or staple position among
// the model's options, the positions the binding edge forbids drawn with a
// warning.  One design with two sets of numbers.  The choice goes into the
// sheet's private section at once; Cancel restores the section as it was
// when the dialog opened, and closing gives the Per Page Setting dialog's
// backup back for its own Cancel.
#include <cstring>

#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "layout/layout_dialog.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "per_page/sub_dialogs.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "position_masks/position_masks.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"

namespace {

// The job's punch or staple byte is edited by one set of handlers, and a constant Kind supplies
// whatever differs between the two dialogs. Windows calls one of the two thin procedures at the
// end, which passes its Kind to Proc, and Proc hands messages on to the init, select and default
// handlers. These share the settings and page that layoutdlg keeps for the dialog, so Open must
// have run before they can work. A changed value goes through a constraint check and a refresh of
// the position marks before the hints are updated.
enum : int { kHintIcon = 1015, kDefault = 1032, kHelp = 9 };

// What tells the two dialogs apart.
struct Kind {
  // The two pointers to members let the same code reach either setting: field picks the byte in
  // the job settings, list picks the matching option list in the model's capabilities.
  int dialogId;
  ControlTextTable texts;
  BYTE OEMDEV::*field;
  DevCapFinishOption *CmnDevCap::*list;
  int label, combo;
  DWORD helpContext;
  const DWORD *helpTable;
  void (*paint)(HWND, const DRAWITEMSTRUCT *);
  // Default with a default value the model does not offer: the first option
  // is chosen (else the list is left without selection).
  bool defaultTakesFirst;
  // The text-fit check's section and combo names.
  const WCHAR *clipSection, *clipCombo;
};

// Pairs of control id and help topic, closed by 0, 0. The label 1628 and the combo 1050 share
// topic 3510.
const DWORD kPunchHelp[] = {1628, 3510, 1050, 3510, 1015, DWORD(-1), 1016, DWORD(-1), 1069, DWORD(-1), 1032, 9510,
                            0, 0};
const DWORD kStapleHelp[] = {1838, 3710, 1047, 3710, 1015, DWORD(-1), 1016, DWORD(-1), 1069, DWORD(-1), 1032, 9510,
                             0, 0};
const Kind kPunch{kPunchDialogId, CT_Dlg_PerPagePunch, &OEMDEV::nPunchNum, &CmnDevCap::pHolePunch, 1628, 1050, 3500,
                  kPunchHelp, Stamp_DrawOwnerItem, true, u"Punch Setting Dialog", u"HolePunch Combo"};
const Kind kStaple{kStapleDialogId, CT_Dlg_PerPageStaple, &OEMDEV::nStapleMode, &CmnDevCap::pStaple, 1838, 1047, 3700,
                   kStapleHelp, Popup_DrawOwnerItem, false, u"Staple Setting Dialog", u"Staple Combo"};

// Null when there is no current model, no capabilities or no such list; ForEach then visits
// nothing and the combo stays empty.
DevCapFinishOption *Options(const Kind &k) {
  ModelContext *ctx = Ctx_Current();
  return ctx && ctx->devCap ? ctx->devCap->*k.list : nullptr;
}

// Each entry of a list, by its own size (the model may give entries longer
// than this build knows).
template <typename F>
void ForEach(DevCapFinishOption *list, F f) {
  // An entry with an empty keyword ends the list, so the list must carry one. A stored size
  // smaller than the header, zero included, cannot be a real stride; the compiled size is used
  // instead, which also keeps the loop from standing still.
  for (BYTE *p = reinterpret_cast<BYTE *>(list); p;) {
    auto *e = reinterpret_cast<DevCapFinishOption *>(p);
    if (!e->h.szKeyword[0]) return;
    f(e);
    p += e->h.dwSize >= sizeof(DevCapHeader) ? e->h.dwSize : sizeof *e;
  }
}

// The Kind is recognised by its address, so it must be passed by reference all the way: a copy of
// kPunch would take the staple branch. Punch is corrected through the settings, staple through the
// page.
void Correct(const Kind &k, const PageContext *page, OEMDEV *oem) {
  if (&k == &kPunch) Fix_PunchNum(oem);
  else Fix_StapleMode(page);
}

void Marks(HWND dialog) { Finish_UpdatePositionMasks(dialog, layoutdlg::Page(dialog), 0); }

void Fill(HWND dialog, const Kind &k) {
  Dlg_ResetCombo(dialog, k.combo);
  int index = 0;
  ForEach(Options(k), [&](DevCapFinishOption *e) {
    // The copy takes the whole display field, so this zeroed buffer must stay longer than the
    // field to leave a terminator.
    WCHAR text[33] = {};
    std::memcpy(text, e->szDisplay, sizeof e->szDisplay);
    const LRESULT at = Dlg_InsertComboString(dialog, k.combo, index++, text);
    // The item keeps a pointer to the option itself, not a copy, so the capability list must
    // outlive the combo's contents.
    if (at >= 0) Dlg_SetComboItemData(dialog, k.combo, int(at), reinterpret_cast<LPARAM>(e));
  });
}

void OnInitDialog(HWND dialog, LPARAM lParam, const Kind &k) {
  layoutdlg::Open(dialog, lParam, k.dialogId, k.texts);
  OEMDEV *oem = layoutdlg::Settings(dialog);
  if (!oem) return;
  ForEach(Options(k), [](DevCapFinishOption *e) { e->h.dwReserved = 0; });
  layoutdlg::Refused(dialog, 0);
  Marks(dialog);
  layoutdlg::Hints(dialog);
  Fill(dialog, k);
  // The value is corrected before it is selected, and the combo is filled before that, so the
  // selection shows the corrected value and has items to search.
  Correct(k, layoutdlg::Page(dialog), oem);
  Dlg_SelectComboByValue(dialog, k.combo, oem->*k.field);
  layoutdlg::KeepNestedBackup(dialog);
  const int locked[] = {k.label, k.combo, kDefault};
  layoutdlg::LockReadOnly(dialog, locked, 3);
}

void OnSelect(HWND dialog, const Kind &k) {
  OEMDEV *oem = layoutdlg::Settings(dialog);
  const BYTE before = oem->*k.field;
  int32_t value = 0;
  // The new value is stored before the check, because Refused receives only the dialog and control
  // id and has to find the choice in the settings. With no value to read, the field stays as it
  // was.
  if (Dlg_GetComboSelValue(dialog, k.combo, &value)) oem->*k.field = BYTE(value);
  const bool refused = layoutdlg::Refused(dialog, k.combo);
  Marks(dialog);
  if (refused) {
    // Going back from a refused 3 to an earlier 2 still runs the correction, which may change the
    // 2; the combo is therefore set from the field and not from the saved byte.
    oem->*k.field = before;
    Correct(k, layoutdlg::Page(dialog), oem);
    Dlg_SelectComboByValue(dialog, k.combo, oem->*k.field);
  }
  layoutdlg::Hints(dialog);
  // Either choice changes the job the EasySet selection names.
  if (oem->*k.field != before) EasySet_MarkModified(dialog, oem);
}

void OnDefault(HWND dialog, const Kind &k) {
  OEMDEV *oem = layoutdlg::Settings(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(layoutdlg::Page(dialog));
  Dlg_FocusItem(dialog, kDefault);
  // Without defaults the job keeps its value; only the focus has moved.
  if (!def) return;
  oem->*k.field = def->*k.field;
  Correct(k, layoutdlg::Page(dialog), oem);
  // A negative result means that no item has the default value. For punch the first option is then
  // selected and its value written back, so field and combo agree; staple keeps the default in the
  // field with nothing selected.
  if (Dlg_SelectComboByValue(dialog, k.combo, oem->*k.field) < 0 && k.defaultTakesFirst &&
      Dlg_GetComboCount(dialog, k.combo) > 0) {
    Dlg_SetComboCurSel(dialog, k.combo, 0);
    int32_t value = 0;
    if (Dlg_GetComboSelValue(dialog, k.combo, &value)) oem->*k.field = BYTE(value);
  }
  layoutdlg::Refused(dialog, 0);
  Marks(dialog);
  layoutdlg::Hints(dialog);
}

bool OnCommand(HWND dialog, WPARAM wParam, const Kind &k) {
  if (!layoutdlg::Settings(dialog)) return false;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // CBN_SELENDOK reports a choice made by the user. Selections set from code do not send it, so
  // restoring the old item in OnSelect does not call OnSelect again.
  if (id == k.combo && code == CBN_SELENDOK) return OnSelect(dialog, k), true;
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: EndDialog(dialog, IDOK); return true;
    case IDCANCEL: Popup_OnCancel(dialog, layoutdlg::Page(dialog)); return true;
    case kDefault: OnDefault(dialog, k); return true;
    case kHelp:
      layoutdlg::HelpOrClipTest(dialog, k.helpContext, k.clipSection,
                                {{k.label, 2}, {k.combo, 0, k.clipCombo, 20}, {IDOK, 1}, {IDCANCEL, 1},
                                 {kDefault, 1}, {kHelp, 1}});
      return true;
    default: return false;
  }
}

INT_PTR Proc(const Kind &k, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first; once it takes one, its result is returned and none of
  // the handling below runs, teardown included.
  if (quality::OfferToDeviceHook(k.dialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam, k); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam, k) ? TRUE : FALSE;
    // Windows can ask for the item height before WM_INITDIALOG, so this case relies on the Kind
    // alone and not on the dialog's state.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != UINT(k.combo)) return FALSE;
      if (item->itemHeight < 21) item->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      // Drawing needs the dialog's state, so a request that comes without it is left unhandled.
      if (!layoutdlg::StateOf(dialog) || !item) return FALSE;
      if (item->CtlID == UINT(kHintIcon)) return Page_DrawHintIcon(item), TRUE;
      if (item->CtlID == UINT(k.combo)) return k.paint(dialog, item), TRUE;
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, k.helpTable); return TRUE;
    case WM_DESTROY:
      // The tip table is released before Close, while the dialog's state can still supply the
      // page.
      if (layoutdlg::StateOf(dialog)) ComboTip_ReleaseTable(layoutdlg::Page(dialog), dialog);
      layoutdlg::Close(dialog);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

// A Windows dialog procedure has no parameter for a Kind, so each dialog needs its own entry point
// that binds one.
INT_PTR CALLBACK PunchSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Proc(kPunch, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK StapleSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Proc(kStaple, dialog, message, wParam, lParam);
}

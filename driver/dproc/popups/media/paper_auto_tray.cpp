// Paper Settings - auto tray (template 164): the four media combos editing
// the settings used when the paper source is chosen automatically.
#include <cstring>

#include <commctrl.h>

#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "media/media_combos.h"
#include "media_list/media_list.h"
#include "media/paper_setting.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"

using namespace media;

namespace {

// Edits the media settings used when the paper source is chosen automatically, the PTInfoAuto
// record of the sheet's private device settings, and lists the reported trays beside them. A combo
// choice is written straight into that record, checked by the constraint engine and taken back if
// refused, so OK has nothing left to store. A State object created in WM_INITDIALOG hangs on the
// dialog as a window property; the handlers fetch it from there until WM_DESTROY removes and frees
// it. The last function registers this dialog procedure and that of the per-tray dialog.
const DWORD kHelpTable[] = {1845, 1600, 1844, 1600, 1005, 1610, 1003, 1610, 1084, 1620, 1086, 1620,
                            1089, 1630, 1091, 1630, 1097, 1640, 1094, 1640, 1069, DWORD(-1), 1032, 9510, 0, 0};
constexpr int kHelpContext = 1560;
const int kLocked[] = {1845, 1005, 1003, 1084, 1086, 1089, 1091, 1097, 1094, 1032};

struct State {
  const PageContext *page = nullptr;
  int columns = 0;
};
const WCHAR kStateProp[] = u"VxPaperAutoTray";

// Null before WM_INITDIALOG has run and after WM_DESTROY, so handlers that can be called at such
// times must test the result.
State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }
OEMDEV *Settings(State *s) { return s ? Sheet_GetPrivateDevMode(s->page) : nullptr; }
unsigned Constraints(HWND dialog, int control) {
  return Page_DoConstraints(0, dialog, nullptr, static_cast<WORD>(control), -1, nullptr);
}

void UpdateControlStates(HWND dialog) {
  State *s = StateOf(dialog);
  if (!s) return;
  ShowCombos(dialog, false);
  if (!Sheet_CanChange(s->page))
    for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(lParam);
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  SubclassList(GetDlgItem(dialog, kInfoList));
  OEMDEV *oem = Settings(s);
  // The backup must be taken before the constraints or a combo touch the settings; otherwise it
  // would hold edited values.
  if (OEMDEV *backup = Sheet_GetPrivateDevModeCopy(s->page); backup && oem) std::memcpy(backup, oem, sizeof *oem);
  SetDialogTexts(dialog, s->page, kPaperAutoTrayDialogId, CT_Dlg_MediaTypeAuto, 1);
  // Runs before the combos are filled and selected, so they show PTInfoAuto as the constraints
  // leave it.
  Constraints(dialog, 0);
  DispHintControl_Impl(dialog, s->page, kPaperAutoTrayDialogId);
  FillCombos(dialog, s->page);
  if (oem) SelectCombos(dialog, oem->PTInfoAuto);
  CopyTraySettings(s->page);
  MediaList_InitColumns(dialog, kInfoList, TRUE);
  // WM_DRAWITEM needs this count later to draw the list's rows; it stays 0 when there are no rows.
  s->columns = MediaList_FillRows(dialog, s->page, kInfoList);
  UpdateControlStates(dialog);
}

void OnComboChanged(HWND dialog, int id) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(s);
  if (!oem) return;
  PaperTypeInfo &record = oem->PTInfoAuto;
  // The old value is read before anything is written, because a refused choice is undone from it.
  // An unreadable combo returns early with the record untouched.
  const LONG old = FieldOf(record, id);
  LONG value = 0;
  if (!ReadCombo(dialog, id, &value)) return;
  SetField(record, id, value);
  if (Refused(Constraints(dialog, id))) {
    SetField(record, id, old);
    // The user's choice is still on screen at this point; reselecting from the restored record
    // brings the combo back in line with it.
    SelectCombo(dialog, id, record);
  }
  DispHintControl_Impl(dialog, s->page, kPaperAutoTrayDialogId);
}

// The model's defaults of the four fields; the constraints then check the
// whole dialog, so a default combination the current settings forbid is
// not kept unchecked.
void OnDefault(HWND dialog) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(s);
  SetFocus(GetDlgItem(dialog, kDefault));
  const OEMDEV *defaults = s ? Sheet_InitDefaultPrivateDevMode(s->page) : nullptr;
  if (!oem || !defaults) return;
  for (const MediaCombo &c : kMediaCombos) {
    const LONG value = FieldOf(defaults->PTInfoAuto, c.combo);
    if (FieldOf(oem->PTInfoAuto, c.combo) == value) continue;
    SetField(oem->PTInfoAuto, c.combo, value);
    SelectCombo(dialog, c.combo, oem->PTInfoAuto);
  }
  Constraints(dialog, 0);
  // The combos are selected again because the constraint check may have altered fields that the
  // loop had set or skipped.
  SelectCombos(dialog, oem->PTInfoAuto);
  DispHintControl_Impl(dialog, s->page, kPaperAutoTrayDialogId);
}

void OnDestroy(HWND dialog) {
  UnsubclassList(GetDlgItem(dialog, kInfoList));
  MediaList_ReleaseImages(dialog, kInfoList);
  if (ModelContext *ctx = Ctx_Current()) ctx->mediaDialogState = 0;
  State *s = StateOf(dialog);
  // The property goes before the object, so a later message finds null rather than a freed State.
  RemovePropW(dialog, kStateProp);
  delete s;
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    switch (id) {
      case IDOK: EndDialog(dialog, 1); return FALSE;
      case IDCANCEL: {
        State *s = StateOf(dialog);
        Popup_OnCancel(dialog, s ? s->page : nullptr);
        return TRUE;
      }
      case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
      case kDefault: OnDefault(dialog); return TRUE;
      default: break;
    }
  }
  if (code == CBN_SELENDOK && IsMediaCombo(id)) {
    OnComboChanged(dialog, id);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK PaperSettingAutoTrayDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first and, when it takes one, decides the result; the code
  // below then does not run, WM_INITDIALOG and WM_DESTROY included.
  if (quality::OfferToDeviceHook(kPaperAutoTrayDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DRAWITEM: {
      State *s = StateOf(dialog);
      return s ? DrawMediaItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam), s->columns) : FALSE;
    }
    case WM_MEASUREITEM: return MediaCombo_MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    case WM_HELP:
    case WM_CONTEXTMENU: HelpMessage(dialog, message, wParam, lParam, kHelpTable); return TRUE;
    case WM_DESTROY: OnDestroy(dialog); return FALSE;
    default: return FALSE;
  }
}

void PaperSettingDlgs_Install() {
  Popup_SetSlot(kSlotPaperSetting, PaperSettingDlg_Proc);
  Popup_SetSlot(kSlotPaperSettingAutoTray, PaperSettingAutoTrayDlg_Proc);
}

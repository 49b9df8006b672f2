// CarbonCopy (template 3328): the trays the device takes carbon copies from
// and whether copies come out in tray or in page order.  The controls are
// written into the sheet's private section at OK only; Cancel puts back the
// section of the opening.  Trays the model does not offer never carry a
// copy: their flags are cleared at OK and cannot satisfy the check that at
// least one tray is chosen.  A tray the printer has not installed is
// refused at OK with the model's notice.
#include "paper/carbon_copy.h"

#include <cstring>

#include <commctrl.h>

#include "context/model_context.h"
#include "availability/availability.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "stop_icons/stop_icons.h"

namespace {

constexpr int kOwnTrayLabel = 3329, kOwnTray = 3330, kTrayGroup = 3331, kOrderGroup = 3346, kPageOrder = 3347,
              kTrayOrder = 3348, kOrderIcon = 3432, kDefault = 1032;
constexpr int kHelpContext = 3430;
constexpr int kMessageCaption = 7, kMessageNoTray = 289;

// Check box k and its stop icon belong to tray flag k.
constexpr const int (&kTrayBox)[kCarbonCopyTrays] = kCarbonCopyTrayBox;
constexpr int kTrayIcon[kCarbonCopyTrays] = {3333, 3335, 3337, 3339, 3341, 3343, 3345};

// The stop icons, OK, Cancel and help are left out, so a read-only sheet can still be looked at
// and closed.
const int kLockedWhenReadOnly[] = {kOwnTrayLabel, kOwnTray, kTrayGroup, 3332, 3334,       3336,      3338,
                                   3340,          3342,     3344,       kOrderGroup, kTrayOrder, kPageOrder, kDefault};

// What one open dialog keeps.
struct State {
  // Borrowed from the caller through WM_INITDIALOG; the State does not free it.
  const PageContext *page = nullptr;
  HWND tooltip = nullptr;
};

// Null before OnInit has run and again once WM_NCDESTROY has cleared the slot, so callers must
// test it.
State *StateOf(HWND dialog) { return reinterpret_cast<State *>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

bool Offered(const PageContext *page, int k) { return Page_IsControlAvailable(page, kTrayBox[k]) != 0; }

// A stored value other than 0 or 1 leaves both buttons as they are. OnOk in turn writes the order
// only when one of the two is checked, so such a value survives an OK in which the user picks no
// order.
void ShowOrder(HWND dialog, SHORT order) {
  if (order != 0 && order != 1) return;
  CheckDlgButton(dialog, kTrayOrder, order == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kPageOrder, order == 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Hidden boxes are set as well; OnOk drops the flags of trays that are not offered, so a tick the
// user cannot see does no harm.
void ShowTrays(HWND dialog, const OemCarbonCopyTBL &table) {
  for (int k = 0; k < kCarbonCopyTrays; ++k)
    CheckDlgButton(dialog, kTrayBox[k], CarbonCopy_TrayFlag(table, k) ? BST_CHECKED : BST_UNCHECKED);
}

// The display text of the input tray of the job's own copy.
void ShowOwnTray(HWND dialog, SHORT source) {
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // Without a model context or a tray list the count is 0 and the loop leaves the field's text as
  // it is, as it does when no tray has this value.
  const size_t n = cap && cap->pInTray ? Option_Count(reinterpret_cast<const OptionRecord *>(cap->pInTray)) : 0;
  for (size_t i = 0; i < n; ++i) {
    if (cap->pInTray[i].h.nValue != source) continue;
    // One character longer than the record's field and zero-filled, so a name that fills the field
    // completely still ends in a zero.
    WCHAR text[sizeof(cap->pInTray[i].szDisplay) / sizeof(WCHAR) + 1] = {};
    std::memcpy(text, cap->pInTray[i].szDisplay, sizeof cap->pInTray[i].szDisplay);
    SetDlgItemTextW(dialog, kOwnTray, text);
    return;
  }
}

// The texts come first, then the tooltip, which the constraint run needs, then hiding, values and
// locking. Without a private section the function stops before it shows values.
void OnInit(HWND dialog, const PageContext *page) {
  auto *s = new State;
  s->page = page;
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
  ModelContext *ctx = Ctx_Current();
  if (ctx) {
    if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0)) Dlg_SetControlTextsForPage(dialog, shared, kCarbonCopyDialogId, page);
    if (ControlTextRecord *own = Ctx_ControlTexts(ctx, CT_Dlg_CarbonCopy)) {
      // Applied after the shared texts, so that the dialog's own text stays where both name the
      // same control.
      Dlg_SetControlTextsForPage(dialog, own, kCarbonCopyDialogId, page);
      Dlg_SetDialogTexts(dialog, own);
    }
  }
  s->tooltip = StopIcon_CreateToolWnd(dialog);
  if (ctx) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  Page_DoConstraints(0, dialog, s->tooltip, 0, -1, nullptr);
  DispHintControl_Impl(dialog, page, kCarbonCopyDialogId);

  for (int k = 0; k < kCarbonCopyTrays; ++k)
    if (!Offered(page, k)) Dlg_ShowItem(dialog, kTrayBox[k], FALSE);
  if (!Page_IsControlAvailable(page, kOrderGroup))
    for (int id : {kOrderGroup, kPageOrder, kTrayOrder}) Dlg_ShowItem(dialog, id, FALSE);

  OEMDEV *oem = Sheet_GetPrivateDevMode(page);
  // The copy must be taken before the first OK: OnOk writes straight into the live section, even
  // when it then refuses to close, and Cancel needs the state from before that. The test for equal
  // pointers keeps memcpy from copying a block onto itself.
  if (OEMDEV *backup = Sheet_GetPrivateDevModeCopy(page); backup && oem && backup != oem)
    std::memcpy(backup, oem, sizeof *oem);
  if (!oem) return;
  ShowOrder(dialog, oem->CarbonCopyTBL.nCopyOrder);
  ShowOwnTray(dialog, oem->nDefaultSource);
  if (!Sheet_CanChange(page)) {
    for (int id : kLockedWhenReadOnly) Dlg_EnableItem(dialog, id, FALSE);
  }
  // The two order buttons follow their group box, whether the constraint run or the read-only lock
  // above disabled it, so this has to come after both.
  if (!IsWindowEnabled(GetDlgItem(dialog, kOrderGroup)))
    for (int id : {kTrayOrder, kPageOrder}) Dlg_EnableItem(dialog, id, FALSE);
  ShowTrays(dialog, oem->CarbonCopyTBL);
}

// Works in three steps: store the flags, let the rules judge the chosen trays, then store the
// order and close. A return of FALSE means the dialog is still open, but the section may already
// have changed. With boxes 0 and 2 ticked and tray 2 refused, flag 0 stays set, flag 2 and its box
// are cleared, and a second OK closes with tray 0.
BOOL OnOk(HWND dialog, State *s) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(s->page);
  if (!oem) return FALSE;
  OemCarbonCopyTBL &table = oem->CarbonCopyTBL;
  bool any = false;
  // The flags are complete before the first rule runs, so a rule that reads the section finds the
  // whole choice and not just the trays up to k.
  for (int k = 0; k < kCarbonCopyTrays; ++k)
    CarbonCopy_SetTrayFlag(table, k, Offered(s->page, k) && IsDlgButtonChecked(dialog, kTrayBox[k]) == BST_CHECKED);
  // A tray the rules refuse (one the printer has not installed) is refused
  // with the model's notice as a choice on a page is: its box is cleared and
  // the dialog stays open.
  bool refused = false;
  for (int k = 0; k < kCarbonCopyTrays; ++k) {
    if (!CarbonCopy_TrayFlag(table, k)) continue;
    const unsigned answer = Page_DoConstraints(0, dialog, s->tooltip, static_cast<WORD>(kTrayBox[k]), -1, nullptr);
    if (answer == kCstDeclined || answer == kCstRefused) {
      CarbonCopy_SetTrayFlag(table, k, false);
      CheckDlgButton(dialog, kTrayBox[k], BST_UNCHECKED);
      refused = true;
    }
    // The flag is read again after the check, not taken from before it, so a tray that has just
    // been cleared does not count as chosen.
    any = any || CarbonCopy_TrayFlag(table, k);
  }
  // Leaves before the order is stored and without the "no tray" message, since the user has
  // already been told why the tray was refused.
  if (refused) return FALSE;
  const bool tray = IsDlgButtonChecked(dialog, kTrayOrder) == BST_CHECKED;
  if (tray || IsDlgButtonChecked(dialog, kPageOrder) == BST_CHECKED) table.nCopyOrder = tray ? 1 : 0;
  if (any) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  Msg_BoxInt(dialog, kMessageCaption, kMessageNoTray, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
  return FALSE;
}

// Changes the controls alone. The section keeps its values until OK, so Cancel after Default needs
// no extra care.
void OnDefault(HWND dialog, State *s) {
  const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(s->page);
  if (!defaults) return;
  ShowTrays(dialog, defaults->CarbonCopyTBL);
  ShowOrder(dialog, defaults->CarbonCopyTBL.nCopyOrder);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  State *s = StateOf(dialog);
  if (!s) return FALSE;
  // The whole wParam is compared, not its low word. A button click carries notification code 0 in
  // the high word and so equals the plain id; notifications with another code fall through to the
  // default.
  switch (wParam) {
    case IDOK: return OnOk(dialog, s);
    case IDCANCEL: Popup_OnCancel(dialog, s->page); return TRUE;
    case 9: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return FALSE;
    case kDefault: OnDefault(dialog, s); return FALSE;
    default: return FALSE;
  }
}

BOOL OnDrawItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  if (!item) return FALSE;
  const int id = int(item->CtlID);
  bool icon = id == kOrderIcon;
  // Drawing is limited to the order icon and the seven tray icons; FALSE for another control
  // leaves it to the default handling.
  for (int k = 0; k < kCarbonCopyTrays; ++k) icon = icon || id == kTrayIcon[k];
  if (!icon) return FALSE;
  ModelContext *ctx = Ctx_Current();
  StopIcon_Draw(dialog, id, item, Ctx_HintRecords(ctx));
  return TRUE;
}

}  // namespace

int CarbonCopy_TrayFlag(const OemCarbonCopyTBL &table, int k) {
  // Reads the flags as an array that starts at the first one. This relies on the seven flags being
  // consecutive bytes in tray order; a member put between them would shift the trays behind it.
  const BYTE *flags = &table.bCopyTray1;
  return k >= 0 && k < kCarbonCopyTrays && flags[k] != 0;
}

// An index outside 0 to 6 is ignored, and a set flag is stored as exactly 1.
void CarbonCopy_SetTrayFlag(OemCarbonCopyTBL &table, int k, bool on) {
  BYTE *flags = &table.bCopyTray1;
  if (k >= 0 && k < kCarbonCopyTrays) flags[k] = on ? 1 : 0;
}

INT_PTR CALLBACK CarbonCopyDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first and can answer it alone. If it takes WM_INITDIALOG,
  // OnInit does not run and StateOf stays null.
  if (quality::OfferToDeviceHook(kCarbonCopyDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnInit(dialog, reinterpret_cast<const PageContext *>(lParam)); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DRAWITEM: return OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_ACTIVATE:
    case WM_HELP: return TRUE;
    case WM_NOTIFY: {
      const auto *header = reinterpret_cast<const NMHDR *>(lParam);
      return header && header->code == static_cast<UINT>(UDN_DELTAPOS);
    }
    // This is the window's last message, so handlers that run during destruction still find the
    // State. The slot is cleared before the delete to leave no dangling pointer behind.
    case WM_NCDESTROY:
      if (State *s = StateOf(dialog)) {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        delete s;
      }
      return FALSE;
    default: return FALSE;
  }
}

void CarbonCopyDlg_Install() { Popup_SetSlot(kSlotCarbonCopy, CarbonCopyDlg_Proc); }

// The administrator's sign-in rules of the printer sheet's Settings page:
// Secure Print Setting (template 3309) and User Authentication Settings
// (3315).  Each edits flags of the sheet's device options; a check box
// writes its flag at once (taken back when the constraint engine refuses),
// OK reads every control again, Cancel restores the flags of the opening.
// Flags the administrator's fixed settings hold stay pinned, and a sheet
// that may not change anything shows them all disabled.
#include <cstring>

#include "auth/auth_popups.h"
#include "constraint/run/cst_apply.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "host/host.h"
#include "model_defaults/model_defaults.h"
#include "stop_icons/stop_icons.h"
#include "user_helpers/user_helpers.h"

namespace {

// Results of Page_DoConstraints on which OnClick takes a click back.
constexpr unsigned kRefused = 100, kRefusedToo = 101;

// One flag of a dialog: its check box (or, for the mode, radio 3312), the
// model switch that shows it, and the fixed-setting key that pins it.
struct Flag {
  int control;
  // A member pointer, so one set of loops can show, save, restore and reset the flags of both
  // dialogs.
  SHORT DevOption::*field;
  const char *fixedKey;  // null: never pinned
  bool clickWrites;      // a click writes it at once (radios wait for OK)
};

// What sets one dialog apart from the other; Proc and its helpers are shared and read the rest
// from here. `count` must equal the length of `flags` and may not exceed the four slots of
// AdminState::saved.
struct DialogKind {
  int id;
  const Flag *flags;
  int count;
  int helpTopic;
  const DWORD *help;
  ControlTextTable texts;
};

// Radio 3311 is not listed because it has no flag of its own: it is the opposite of 3312, and
// ShowFlags sets it along with that one.
const Flag kSecureFlags[] = {{2583, &DevOption::FixSecurePrint, "FixSecurePrint", true},
                             {2585, &DevOption::PopupUserSettingDlg, nullptr, true},
                             {3312, &DevOption::SecurePrintModeChoice, "SecurePrintModeChoice", false}};
const Flag kAuthFlags[] = {{2189, &DevOption::VerifyAuthentic, nullptr, true},
                           {2190, &DevOption::PopupAuthenticDlg, nullptr, true},
                           {3319, &DevOption::ChkFixUserName, "ChkFixUserName", true},
                           {3320, &DevOption::ChkFixPassword, "ChkFixPassword", true}};
// Pairs of control id and help topic, ended by a pair of zeros.
const DWORD kSecureHelp[] = {3309, 8210, 2583, 8087, 2585, 8088, 3310, 8211, 3311, 8212, 3312, 8213, 1032, 9510,
                             1015, static_cast<DWORD>(-1), 1016, static_cast<DWORD>(-1), 1069,
                             static_cast<DWORD>(-1), 0, 0};
const DWORD kAuthHelp[] = {3315, 8301, 3316, 8304, 3317, 8305, 2189, 8082, 2190, 8084, 3319, 8302, 3320, 8303,
                           1032, 9510, 1015, static_cast<DWORD>(-1), 1016, static_cast<DWORD>(-1), 1069,
                           static_cast<DWORD>(-1), 0, 0};
const DialogKind kSecure{3309, kSecureFlags, 3, 8210, kSecureHelp, CT_Dlg_SecurePrintSetting};
const DialogKind kAuth{3315, kAuthFlags, 4, 8301, kAuthHelp, CT_Dlg_AuthenticSetting};

// What one open dialog keeps: its page and the flags of the opening.
struct AdminState {
  // Points at kSecure or kAuth; UpdateStates tells the dialogs apart by this address.
  const DialogKind *kind = nullptr;
  const PageContext *page = nullptr;
  // Indexed like kind->flags, so entry i belongs to flag i.
  SHORT saved[4] = {};
  HWND tooltip = nullptr;
};

// Null before OnInit has stored the state and again after WM_NCDESTROY; Proc has to allow for
// both.
AdminState *State(HWND dialog) { return reinterpret_cast<AdminState *>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

const ConstraintItem *Items() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->constraintItemTable : nullptr;
}

// Which controls the model shows.
bool Shown(int control) {
  // Without device capabilities each control asked about is hidden, even one that has no switch of
  // its own.
  const CmnDevCap *cap = Cap();
  if (!cap) return false;
  // A switch covers a whole group of ids, so that the parts of a row appear and vanish together.
  switch (control) {
    case 2583: case 2584: return cap->nCapFixSecurePrint != 0;
    case 2585: case 2586: return cap->bCapPopupUserSettingDlg != 0;
    case 3310: case 3311: case 3312: return cap->bCapSecurePrintModeChoice != 0;
    case 2189: case 2534: return cap->bCapVerifyAuthentic != 0;
    case 3317: case 3318: case 3319: case 3320: return cap->bCapFixUserNamePassword != 0;
    default: return true;
  }
}

// Reads the printer's fixed settings at each call. A failed read counts as not pinned, and so does
// a null key.
bool Pinned(const PageContext *page, const char *key) {
  if (!key) return false;
  FixSettingRecord fixed{};
  return FixSetting_Read(Sheet_GetPrinterHandle(page), &fixed) && FixSetting_IsFixed(&fixed, key);
}

// Copies the flags to the controls, not back; a nonzero flag shows as checked.
void ShowFlags(HWND dialog, const AdminState *s) {
  const DevOption *d = Sheet_GetDeviceOptions(s->page);
  for (int i = 0; i < s->kind->count; ++i) {
    const Flag &f = s->kind->flags[i];
    const bool on = d->*f.field != 0;
    CheckDlgButton(dialog, f.control, on ? BST_CHECKED : BST_UNCHECKED);
    if (f.control == 3312) CheckDlgButton(dialog, 3311, on ? BST_UNCHECKED : BST_CHECKED);
  }
}

// Works out the enabled state from the current options each time, so it can be called after any
// change without knowing what changed.
void UpdateStates(HWND dialog, const AdminState *s) {
  const PageContext *page = s->page;
  const bool canChange = Sheet_CanChange(page) != 0;
  // Each enable passes through here, so a sheet that may not change anything disables the control
  // whatever the other rules say.
  auto set = [&](int id, bool enable) { Cmn_EnableWindowIfVisible(GetDlgItem(dialog, id), enable && canChange); };
  if (s->kind == &kSecure) {
    const CmnDevCap *cap = Cap();
    bool fix = cap && cap->nCapFixSecurePrint != 0;
    // The model switch comes first, then the constraint engine, then the fixed setting; the first
    // refusal settles it and the later tests are not made.
    if (fix) fix = Cst_EnableControlByItem(dialog, 3309, 2583, Items(), 1) != 0 && !Pinned(page, "FixSecurePrint");
    set(2583, fix);
    bool popup = cap && cap->bCapPopupUserSettingDlg != 0;
    const DevOption *d = Sheet_GetDeviceOptions(page);
    // The EMF spool test turns the box off by itself. The constraint engine is asked only when
    // this test lets the box pass, so it cannot turn the box on again.
    if (popup && cap->bCapEMFSpool && d->EMFSpool && Cmn_IsHostSplwow64() &&
        SecurePrint_PopupUserSettingCheck(Sheet_IsUICoreSheet(page), 1, Cmn_IsVistaOrLater(),
                                          Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(page)), 2585))
      popup = false;
    else if (popup)
      popup = Cst_EnableControlByItem(dialog, 3309, 2585, Items(), 1) != 0;
    set(2585, popup);
    // The radios depend on the model and the fixed setting alone; the constraint engine is not
    // asked about them here.
    const bool mode = cap && cap->bCapSecurePrintModeChoice && !Pinned(page, "SecurePrintModeChoice");
    for (int id : {3310, 3311, 3312}) set(id, mode);
  } else {
    for (int id : {2189, 2190, 3317}) set(id, true);
    set(3319, !Pinned(page, "ChkFixUserName"));
    set(3320, !Pinned(page, "ChkFixPassword"));
  }
  set(1032, true);
}

void Refresh(HWND dialog, AdminState *s) {
  DispHintControl_Impl(dialog, s->page, s->kind->id);
  UpdateStates(dialog, s);
}

// The state is attached to the window before anything can fail, so WM_NCDESTROY frees it also when
// the dialog ends right here for lack of device options.
BOOL OnInit(HWND dialog, const DialogKind &kind, LPARAM parameter) {
  auto *s = new AdminState;
  s->kind = &kind;
  s->page = reinterpret_cast<const PageContext *>(parameter);
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  DevOption *d = s->page ? Sheet_GetDeviceOptions(s->page) : nullptr;
  if (!d) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  // Saved before the first constraint run below, so Cancel returns to the values the dialog was
  // opened with.
  for (int i = 0; i < kind.count; ++i) s->saved[i] = d->*kind.flags[i].field;
  if (ModelContext *ctx = Ctx_Current()) {
    if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0)) Dlg_SetControlTexts(dialog, shared);
    if (ControlTextRecord *own = Ctx_ControlTexts(ctx, kind.texts)) {
      Dlg_SetControlTextsForPage(dialog, own, kind.id, s->page);
      Dlg_SetDialogTexts(dialog, own);
    }
  }
  s->tooltip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  const int controls[] = {2583, 2584, 2585, 2586, 3310, 3311, 3312, 2189, 2534, 3317, 3318, 3319, 3320};
  // The list holds the ids of both dialogs; GetDlgItem picks out those that this one has.
  for (int id : controls)
    if (GetDlgItem(dialog, id)) Dlg_ShowItem(dialog, id, Shown(id));
  ShowFlags(dialog, s);
  // Control id 0 stands for no particular control; OnClick passes the id of the box clicked.
  Page_DoConstraints(0, dialog, s->tooltip, 0, -1, nullptr);
  Refresh(dialog, s);
  return TRUE;
}

// Writes the new value, asks the constraint engine and undoes the write if it refuses. With the
// flag at 0, a click stores 1; a result of 100 puts 0 back and clears the check mark.
void OnClick(HWND dialog, AdminState *s, const Flag &f) {
  DevOption *d = Sheet_GetDeviceOptions(s->page);
  const SHORT old = d->*f.field;
  // Has to come before Page_DoConstraints, which is given the control's id but not the new value.
  d->*f.field = IsDlgButtonChecked(dialog, f.control) == BST_CHECKED ? 1 : 0;
  const unsigned r = Page_DoConstraints(0, dialog, s->tooltip, static_cast<WORD>(f.control), -1, nullptr);
  if (r == kRefused || r == kRefusedToo) {
    d->*f.field = old;
    CheckDlgButton(dialog, f.control, old ? BST_CHECKED : BST_UNCHECKED);
  }
  // After a refusal the flag equals `old` again, so the click is not reported as a change.
  if (d->*f.field != old) SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
  Refresh(dialog, s);
}

// Resets the flags that are not pinned and leaves `saved` alone, so Cancel still goes back to the
// values of the opening. Without a default record nothing changes.
void OnDefault(HWND dialog, AdminState *s) {
  DevOption *d = Sheet_GetDeviceOptions(s->page);
  const DevOption *defaults = Sheet_LoadDefaultDevOption(s->page);
  if (!defaults) return;
  FixSettingRecord fixed{};
  // Read once for the whole loop, where Pinned would read the printer again for each flag. If the
  // read fails, no flag is skipped.
  const bool haveFixed = FixSetting_Read(Sheet_GetPrinterHandle(s->page), &fixed) != 0;
  for (int i = 0; i < s->kind->count; ++i) {
    const Flag &f = s->kind->flags[i];
    if (f.fixedKey && haveFixed && FixSetting_IsFixed(&fixed, f.fixedKey)) continue;
    d->*f.field = defaults->*f.field;
  }
  ShowFlags(dialog, s);
  Page_DoConstraints(0, dialog, s->tooltip, 0, -1, nullptr);
  Refresh(dialog, s);
}

// The shared procedure of both dialogs; `kind` supplies the differences.
INT_PTR Proc(const DialogKind &kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR hooked = 0;
  // The device hook sees each message first, and one it takes is not handled here, WM_INITDIALOG
  // included.
  if (quality::OfferToDeviceHook(kind.id, dialog, message, wParam, lParam, &hooked)) return hooked;
  AdminState *s = State(dialog);
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog, kind, lParam);
    case WM_COMMAND: {
      // Messages can arrive before WM_INITDIALOG has attached the state.
      if (!s) return FALSE;
      const int id = LOWORD(wParam);
      DevOption *d = Sheet_GetDeviceOptions(s->page);
      if (id == IDOK) {
        // Reads each listed control, which is the only place where the choice of radio 3312
        // reaches its flag.
        for (int i = 0; i < kind.count; ++i)
          d->*kind.flags[i].field = IsDlgButtonChecked(dialog, kind.flags[i].control) == BST_CHECKED ? 1 : 0;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        for (int i = 0; i < kind.count; ++i) d->*kind.flags[i].field = s->saved[i];
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (id == 1032) {
        OnDefault(dialog, s);
        return TRUE;
      }
      if (id == 9) {
        Help_Show(dialog, HELP_CONTEXT, static_cast<ULONG_PTR>(kind.helpTopic));
        return TRUE;
      }
      // A click on radio 3312 finds its entry but fails the clickWrites test, so it falls through
      // to FALSE and writes nothing.
      for (int i = 0; i < kind.count; ++i)
        if (kind.flags[i].control == id && kind.flags[i].clickWrites && HIWORD(wParam) == BN_CLICKED) {
          OnClick(dialog, s, kind.flags[i]);
          return TRUE;
        }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      // 1015 is the hint icon; the other owner-drawn controls are drawn as stop icons.
      if (item->CtlID == 1015) {
        Page_DrawHintIcon(item);
        return TRUE;
      }
      ModelContext *ctx = Ctx_Current();
      StopIcon_Draw(dialog, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
      return TRUE;
    }
    case WM_HELP: {
      const auto *info = reinterpret_cast<const HELPINFO *>(lParam);
      if (info) Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kind.help));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kind.help));
      return TRUE;
    // The last message a window gets, so nothing after it needs the state. The slot is cleared
    // before the delete so that State cannot return a freed pointer.
    case WM_NCDESTROY:
      if (s) {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        delete s;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// The dialog parameter must be the page's PageContext, because OnInit casts it unchecked; the same
// holds for UserAuthSettingsDlg_Proc.
INT_PTR CALLBACK SecurePrintSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Proc(kSecure, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK UserAuthSettingsDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Proc(kAuth, dialog, message, wParam, lParam);
}

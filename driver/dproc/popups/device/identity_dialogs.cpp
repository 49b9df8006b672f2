// Attestation, Department and Email Setting.  Stored passwords are never
// shown: a password edit left untouched keeps the stored cipher, a typed
// one is enciphered before it is stored, and one that cannot be enciphered
// keeps the dialog open.
#include "device/identity_dialogs.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "builtin_tables/control_text_ids.h"
#include "cipher/cipher.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_launcher/popup_steps.h"
#include "quality/device_hook.h"
#include "sheet/sheet.h"
#include "stop_icons/stop_icons.h"

namespace {

// Runs three dialogs through one procedure: a constant Kind gives each its template, texts, help
// and lock list, and a State made at WM_INITDIALOG and freed at WM_DESTROY carries what changes
// while it is open. OnInit copies the sheet's private settings aside and Show fills the controls
// from them. The user type and the Default button write to the settings at once, while names,
// passwords and the address wait for OnOk. SetItem flags the dialog's own writes, so that the edit
// notifications they raise are not taken for typing.
enum : int {
  kPublic = 1871, kRecord = 1872, kUserLabel = 1873, kUserName = 1874, kPassLabel = 1340, kUserPass = 2028,
  kDeptLabel = 1876, kDeptName = 1870, kDeptPass = 2029, kMailIcon = 1881, kMailLabel = 1879, kMailEdit = 1880,
  kDefault = 1032, kHelp = 9, kHintIcon = 1015,
};
constexpr int kPassField = 162;  // bytes of an enciphered password field
constexpr int kMailChars = 128;
// The model's texts that a password cannot be stored and that a name holds
// characters it may not.
constexpr int kMsgPassNotStored = 626, kMsgUnsafeText = 632;

// The code tells the dialogs apart by the address of their Kind, so each needs its one static
// object. A copy would match neither kAttest nor kDept and be handled as the mail dialog.
struct Kind {
  int templateId;
  ControlTextTable texts;
  int helpContext;
  const DWORD *helpTable;
  std::initializer_list<int> locked;  // disabled when the sheet may not change settings
};
const DWORD kAttestHelp[] = {1871, 13100, 1872, 13110, 1873, 13120, 1874, 13120, 1340, 13130, 2028, 13130,
                             1015, DWORD(-1), 1016, DWORD(-1), 1069, DWORD(-1), 1032, 9510, 0, 0};
const DWORD kDeptHelp[] = {1876, 13150, 1870, 13150, 1340, 13160, 2029, 13160, 1015, DWORD(-1),
                           1016, DWORD(-1), 1069, DWORD(-1), 1032, 9510, 0, 0};
const DWORD kMailHelp[] = {1881, 1330, 1879, 1330, 1880, 1330, 1015, DWORD(-1), 1016, DWORD(-1),
                           1069, DWORD(-1), 1032, 9510, 0, 0};
// The lock lists name the controls that change settings, the Default button among them. OK, Cancel
// and Help are in none of them, so a read-only sheet can still be looked at and closed.
const Kind kAttest{158, CT_Dlg_UserAuthenticationSetting, 13090, kAttestHelp, {1871, 1872, 1874, 2028, 1032}};
const Kind kDept{160, CT_Dlg_AccountTrackSetting, 13140, kDeptHelp, {1876, 1870, 1340, 2029, 1032}};
const Kind kMail{159, CT_Dlg_EmailAddressSetting, 13170, kMailHelp, {1879, 1880, 1032}};

// One per open dialog, owned by the window through the kStateProp property. StateOf gives null
// before WM_INITDIALOG and after WM_DESTROY.
struct State {
  const Kind *kind = nullptr;
  const PageContext *page = nullptr;
  HWND tip = nullptr;
  bool typed = false;    // the password edit was typed in
  bool writing = false;  // the dialog itself is writing an edit
};
const WCHAR kStateProp[] = u"VxIdentityDlg";
State *StateOf(HWND d) { return static_cast<State *>(GetPropW(d, kStateProp)); }
OEMDEV *Settings(State *s) { return s && s->page ? Sheet_GetPrivateDevMode(s->page) : nullptr; }
// Folds INVALID_HANDLE_VALUE into null, so that callers have a single value for "no printer".
HANDLE Printer(State *s) {
  HANDLE h = s && s->page ? Sheet_GetPrinterHandle(s->page) : nullptr;
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// Reads at most `chars` characters; a longer text is cut there. The string is made one unit longer
// for the terminator and then shortened to what was really read.
std::u16string ItemText(HWND d, int id, size_t chars) {
  std::u16string t(chars + 1, u'\0');
  GetDlgItemTextW(d, id, t.data(), static_cast<int>(chars + 1));
  t.resize(std::char_traits<char16_t>::length(t.c_str()));
  return t;
}
// The edit sends its notifications before SetDlgItemTextW returns, so a flag raised around the
// call covers them all. Without it, emptying a password edit would count as typing and replace the
// stored cipher at OK.
void SetItem(HWND d, int id, const std::u16string &text) {
  State *s = StateOf(d);
  if (s) s->writing = true;
  SetDlgItemTextW(d, id, text.c_str());
  if (s) s->writing = false;
}
// Stops at a zero or at the field's end, so a field filled to its last unit is read correctly
// without a terminator.
std::u16string FieldText(const WCHAR *field, size_t units) {
  size_t n = 0;
  while (n < units && field[n]) ++n;
  return std::u16string(field, n);
}
// Clears the whole field first, so nothing of a longer earlier text stays behind the new one. At
// most units - 1 are copied, which keeps a terminator: a field of 13 takes 12 characters.
void StoreText(WCHAR *field, size_t units, const std::u16string &text, size_t chars) {
  std::memset(field, 0, units * sizeof(WCHAR));
  std::memcpy(field, text.data(), std::min({text.size(), chars, units - 1}) * sizeof(WCHAR));
}

// A refusal in the model's words: caption text 1, text `first` followed by
// text `second` when it is above 0; the focus goes back to `focus`.
void Message(HWND d, int first, int second, int focus) {
  WCHAR caption[290] = {}, head[290] = {}, tail[290] = {};
  MsgText_Load(1, caption, 290);
  MsgText_Load(first, head, 290);
  if (second > 0) MsgText_Load(second, tail, 290);
  const std::u16string text = std::u16string(head) + tail;
  MessageBoxW(d, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(d, focus));
}

// The typed password enciphered: false, with a message, when it cannot be.
bool ReadPassword(HWND d, State *s, int edit, BYTE (&field)[kPassField], WORD &length) {
  std::u16string text = ItemText(d, edit, 161);
  // An edit typed in and then emptied does not stop here; it goes on to the cipher with 0 bytes.
  // That is how clearing a password differs from leaving it alone.
  if (!s->typed && text.empty()) return true;  // untouched: the stored cipher stays
  BYTE cipher[kPassField] = {};
  // The cipher works in place and is told both the buffer's size and the bytes in use. A password
  // of 64 characters, the edit's limit, is 128 bytes of UTF-16 in a buffer of 162.
  const DWORD bytes = static_cast<DWORD>(std::min<size_t>(text.size() * 2, kPassField));
  std::memcpy(cipher, text.data(), bytes);
  // The typed text is wiped as soon as it is copied, before the cipher call, so both the good and
  // the failing way out leave without it.
  Cipher_Wipe(text.data(), text.size() * 2);
  const int32_t n = Cipher_EncryptPasswordBinary(Printer(s), cipher, sizeof cipher, bytes);
  if (n <= 0 || n > kPassField) {
    Cipher_Wipe(cipher, sizeof cipher);
    Message(d, kMsgPassNotStored, 0, edit);
    return false;
  }
  // Field and length change only after the cipher has succeeded. On failure the stored password
  // stays as it was.
  std::memcpy(field, cipher, sizeof field);
  length = static_cast<WORD>(n);
  Cipher_Wipe(cipher, sizeof cipher);
  return true;
}

bool SafeOrTell(HWND d, int edit, const std::u16string &text) {
  if (Identity_IsSafeText(text.c_str())) return true;
  Message(d, kMsgUnsafeText, 0, edit);
  return false;
}

// It only disables and does not enable, so OnInit and OnDefault call it last, after the steps that
// set the controls.
void LockIfReadOnly(HWND d, State *s) {
  if (Sheet_CanChange(s->page)) return;
  for (int id : s->kind->locked) Dlg_EnableItem(d, id, 0);
}

// Name and password belong to a recorded user: with type 0 both edits are off. The sheet's
// permission is tested here too, as this also runs after a click, without LockIfReadOnly.
void AttestEnables(HWND d, State *s) {
  const OEMDEV *o = Settings(s);
  const bool on = o && o->nUserType != 0 && Sheet_CanChange(s->page);
  Dlg_EnableItem(d, kUserName, on);
  Dlg_EnableItem(d, kUserPass, on);
}

void Show(HWND d, State *s) {
  const OEMDEV *o = Settings(s);
  if (!o) return;
  if (s->kind == &kAttest) {
    if (o->nUserType == 0) CheckRadioButton(d, kPublic, kRecord, kPublic);
    if (o->nUserType == 1) CheckRadioButton(d, kPublic, kRecord, kRecord);
    SetItem(d, kUserName, FieldText(o->szUserNameW, 81));
    // The edit is left empty even when a cipher is stored. ReadPassword relies on this: empty and
    // not typed means keep.
    SetItem(d, kUserPass, u"");
    AttestEnables(d, s);
  } else if (s->kind == &kDept) {
    SetItem(d, kDeptName, FieldText(o->szDepartmentNameW, 13));
    SetItem(d, kDeptPass, u"");
  } else {
    SetItem(d, kMailEdit, FieldText(o->szEmailAddress, 129));
  }
  // Reset last, so that a freshly filled dialog counts as untouched.
  s->typed = false;
}

INT_PTR OnInit(HWND d, LPARAM parameter, const Kind &kind) {
  auto *s = new State;
  s->kind = &kind;
  s->page = reinterpret_cast<const PageContext *>(parameter);
  // The State must be attached before any edit is written, since SetItem looks it up here to raise
  // its flag.
  SetPropW(d, kStateProp, s);
  SetWindowLongPtrW(d, DWLP_USER, parameter);
  s->tip = Popup_ApplyTexts(d, kind.templateId, kind.texts, s->page);
  Page_DoConstraints(0, d, s->tip, 0, -1, nullptr);
  DispHintControl_Impl(d, s->page, kind.templateId);
  if (&kind == &kAttest) {
    // The limits are one less than the fields they end up in: 80 characters for 81 units, 12 for
    // 13. The password limit is counted before enciphering.
    TBLimit_SetEditLimit(d, nullptr, kUserName, 80);
    TBLimit_SetEditLimit(d, nullptr, kUserPass, 64);
  } else if (&kind == &kDept) {
    TBLimit_SetEditLimit(d, nullptr, kDeptName, 12);
    TBLimit_SetEditLimit(d, nullptr, kDeptPass, 64);
  } else {
    SendDlgItemMessageW(d, kMailEdit, EM_LIMITTEXT, kMailChars, 0);
  }
  OEMDEV *o = Settings(s);
  OEMDEV *copy = s->page ? Sheet_GetPrivateDevModeCopy(s->page) : nullptr;
  // Taken before the user can change anything, so the copy holds the settings as they were on
  // opening. The test for the same address avoids a memcpy onto itself, which is undefined.
  if (o && copy && copy != o) std::memcpy(copy, o, sizeof *o);
  Show(d, s);
  LockIfReadOnly(d, s);
  return TRUE;
}

void OnUserType(HWND d, State *s, int id) {
  OEMDEV *o = Settings(s);
  if (!o) return;
  const BYTE old = o->nUserType;
  // The new type is stored before the constraints run, because that call is given the control's id
  // and not its new value.
  o->nUserType = IsDlgButtonChecked(d, kPublic) == BST_CHECKED ? 0 : 1;
  const unsigned r = Page_DoConstraints(0, d, s->tip, static_cast<WORD>(id), -1, nullptr);
  if (r == kCstDeclined || r == kCstRefused) {
    // A declined or refused change is taken back in the settings and in the buttons, which Windows
    // has already switched by the time of the click.
    o->nUserType = old;
    CheckRadioButton(d, kPublic, kRecord, old ? kRecord : kPublic);
  }
  // Compared after a possible step back, so a refused change or a click on the button already
  // chosen does not mark the sheet as changed.
  if (o->nUserType != old) SendMessageW(GetParent(d), PSM_CHANGED, reinterpret_cast<WPARAM>(d), 0);
  AttestEnables(d, s);
}

// Keeps the address within 128 bytes of the ANSI code page without
// splitting a double-byte character.
void OnMailUpdate(HWND d, State *s) {
  // Writing the cut text raises EN_UPDATE again; the flag ends that nested call here.
  if (s->writing) return;
  const std::u16string text = ItemText(d, kMailEdit, kMailChars);
  // On a double-byte code page 70 two-byte characters make 140 bytes and are cut to 64 characters,
  // 128 bytes. One single-byte character followed by 64 double-byte ones makes 129 and is cut to
  // 127, as half a character may not stay.
  const std::u16string cut = TBLimit_CutAnsiBytes(text, kMailChars);
  if (cut == text || cut.empty()) return;
  // Setting a text moves the caret to the start, so the selection is read before and put back
  // after. Otherwise further typing would go in at the front.
  DWORD start = 0, end = 0;
  SendDlgItemMessageW(d, kMailEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  SetItem(d, kMailEdit, cut);
  SendDlgItemMessageW(d, kMailEdit, EM_SETSEL, start, end);
}

void OnOk(HWND d, State *s) {
  OEMDEV *o = Settings(s);
  if (!o) return;
  if (s->kind == &kAttest) {
    if (!TBLimit_CheckCtrl(d, nullptr, kUserName, 0, 0, 0, 80) || !TBLimit_CheckCtrl(d, nullptr, kUserPass, 0, 0, 0, 64))
      return;
    const std::u16string name = ItemText(d, kUserName, 80);
    // The order matters: the name is checked before ReadPassword, which writes the cipher when it
    // succeeds. The name is stored after that by a step that cannot fail, so a refusal of either
    // leaves both as they were.
    if (!SafeOrTell(d, kUserName, name) || !ReadPassword(d, s, kUserPass, o->byUserPass, o->wUserPassLen)) return;
    StoreText(o->szUserNameW, 81, name, 80);
  } else if (s->kind == &kDept) {
    if (!TBLimit_CheckCtrl(d, nullptr, kDeptName, 0, 0, 0, 12) || !TBLimit_CheckCtrl(d, nullptr, kDeptPass, 0, 0, 0, 64))
      return;
    const std::u16string name = ItemText(d, kDeptName, 12);
    if (!SafeOrTell(d, kDeptName, name) ||
        !ReadPassword(d, s, kDeptPass, o->byDepartmentPass, o->wDepartmentPassLen))
      return;
    StoreText(o->szDepartmentNameW, 13, name, 12);
  } else {
    const std::u16string mail = ItemText(d, kMailEdit, kMailChars);
    StoreText(o->szEmailAddress, 129, mail, kMailChars);
    // An empty address is refused here only when notification is on; otherwise
    // Email_IsValidAddress alone decides. The message joins the model's texts 3 and 110.
    if (o->bEmailNotify && mail.empty()) {
      Message(d, 3, 110, kMailEdit);
      return;
    }
    if (!Email_IsValidAddress(mail.c_str())) {
      Message(d, 221, 0, kMailEdit);
      return;
    }
  }
  EndDialog(d, IDOK);
}

// Puts the defaults into the settings at once and leaves the dialog open, so a following OK works
// on values that are already stored.
void OnDefault(HWND d, State *s) {
  SetFocus(GetDlgItem(d, kDefault));
  OEMDEV *o = Settings(s);
  const OEMDEV *def = s->page ? Sheet_InitDefaultPrivateDevMode(s->page) : nullptr;
  if (!o || !def) return;
  // Field by field; a field that already holds the default stays as it is.
  auto password = [&](int edit, BYTE(&field)[kPassField], WORD &length, const BYTE(&from)[kPassField], WORD fromLen) {
    // The length is compared as well as the bytes, since the two together make up the stored
    // password.
    if (std::memcmp(field, from, sizeof field) != 0 || length != fromLen) {
      std::memcpy(field, from, sizeof field);
      length = fromLen;
    }
    // The edit is emptied and counts as untouched again, so a following OK keeps the default
    // cipher instead of enciphering what was typed before.
    SetItem(d, edit, u"");
    s->typed = false;
  };
  if (s->kind == &kAttest) {
    o->nUserType = def->nUserType;
    if (FieldText(o->szUserNameW, 81) != FieldText(def->szUserNameW, 81)) {
      StoreText(o->szUserNameW, 81, FieldText(def->szUserNameW, 81), 80);
    }
    SetItem(d, kUserName, FieldText(o->szUserNameW, 81));
    password(kUserPass, o->byUserPass, o->wUserPassLen, def->byUserPass, def->wUserPassLen);
    CheckRadioButton(d, kPublic, kRecord, o->nUserType ? kRecord : kPublic);
    AttestEnables(d, s);
  } else if (s->kind == &kDept) {
    if (FieldText(o->szDepartmentNameW, 13) != FieldText(def->szDepartmentNameW, 13))
      StoreText(o->szDepartmentNameW, 13, FieldText(def->szDepartmentNameW, 13), 12);
    SetItem(d, kDeptName, FieldText(o->szDepartmentNameW, 13));
    password(kDeptPass, o->byDepartmentPass, o->wDepartmentPassLen, def->byDepartmentPass, def->wDepartmentPassLen);
  } else {
    StoreText(o->szEmailAddress, 129, FieldText(def->szEmailAddress, 129), kMailChars);
    SetItem(d, kMailEdit, FieldText(o->szEmailAddress, 129));
  }
  LockIfReadOnly(d, s);
}

INT_PTR OnCommand(HWND d, State *s, WPARAM wParam) {
  // Handled ids return TRUE for other notification codes too; only the listed codes have an
  // effect.
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: if (code == BN_CLICKED) OnOk(d, s); return TRUE;
    case IDCANCEL: if (code == BN_CLICKED) Popup_OnCancelNoResult(d, s->page); return TRUE;
    case kDefault: if (code == BN_CLICKED) OnDefault(d, s); return TRUE;
    case kHelp: if (code == BN_CLICKED) Help_Show(d, HELP_CONTEXT, s->kind->helpContext); return TRUE;
    case kPublic:
    case kRecord: if (code == BN_CLICKED && s->kind == &kAttest) OnUserType(d, s, id); return TRUE;
    case kUserName:
      if (code == EN_UPDATE && !s->writing) TBLimit_CheckNumberCtrl(d, nullptr, id, 0, 0, 0, 80);
      return TRUE;
    case kDeptName:
      if (code == EN_UPDATE && !s->writing) TBLimit_CheckNumberCtrl(d, nullptr, id, 0, 0, 0, 12);
      return TRUE;
    case kUserPass:
    case kDeptPass:
      // One keystroke sends EN_UPDATE and then EN_CHANGE. Either marks the password as typed, but
      // the limit check runs on the first only, so it is done once per change.
      if ((code == EN_UPDATE || code == EN_CHANGE) && !s->writing) {
        s->typed = true;
        if (code == EN_UPDATE) TBLimit_CheckNumberCtrl(d, nullptr, id, 0, 0, 0, 64);
      }
      return TRUE;
    case kMailEdit: if (code == EN_UPDATE) OnMailUpdate(d, s); return TRUE;
    default: return FALSE;
  }
}

INT_PTR Proc(const Kind &kind, HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR hooked = 0;
  if (quality::OfferToDeviceHook(kind.templateId, d, message, wParam, lParam, &hooked)) return hooked;
  State *s = StateOf(d);
  switch (message) {
    case WM_INITDIALOG: return OnInit(d, lParam, kind);
    // Controls can send notifications while the dialog is still being created, before OnInit has
    // made the State; those are left alone.
    case WM_COMMAND: return s ? OnCommand(d, s, wParam) : FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (item && item->CtlID == UINT(kHintIcon)) return Page_DrawHintIcon(item), TRUE;
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return Popup_OnHelpMessage(message, wParam, lParam, kind.helpTable) ? TRUE : FALSE;
    case WM_DESTROY:
      // The property goes before the State is deleted, so a message that arrives later finds null
      // and not a freed pointer.
      RemovePropW(d, kStateProp);
      delete s;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

// A dialog procedure gets no parameter of its own before WM_INITDIALOG, so each dialog needs a
// function that supplies its Kind from the first message on.
INT_PTR CALLBACK AttestationSettingDlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return Proc(kAttest, d, m, w, l); }
INT_PTR CALLBACK DepartmentSettingDlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return Proc(kDept, d, m, w, l); }
INT_PTR CALLBACK EmailSettingDlg_Proc(HWND d, UINT m, WPARAM w, LPARAM l) { return Proc(kMail, d, m, w, l); }

void IdentityDialogs_Install() {
  Popup_SetSlot(kSlotAttestationSetting, AttestationSettingDlg_Proc);
  Popup_SetSlot(kSlotDepartmentSetting, DepartmentSettingDlg_Proc);
  Popup_SetSlot(kSlotEmailSetting, EmailSettingDlg_Proc);
}

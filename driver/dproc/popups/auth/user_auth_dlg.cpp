// The User Authentication dialog (template 2171): the user kind, user name
// and password, department name and password and single sign-on a job is
// printed under.  It runs on the Basics page (the parameter is the page) and
// as the print-time popup (the parameter is a popup block of four items).
// On a sheet the stored passwords are shown deciphered, and the clear text
// lives only in the edits while the dialog is open; the job's popup shows
// none.  An edit left untouched keeps the stored cipher, a typed one is
// enciphered before it is stored, and one that cannot be enciphered keeps
// the dialog open.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_popups.h"
#include "commctrl.h"
#include "auth/auth_target.h"
#include "cipher/cipher.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/auth/user_login.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "model_texts/model_texts.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

constexpr int kTemplateId = 2171;
constexpr int kPublic = 1871, kRecord = 1872, kNameLabel = 1873, kName = 1874, kPassLabel = 2173, kPass = 2028;
constexpr int kServerButton = 2174, kDeptLabel = 1876, kDept = 1870, kDeptPassLabel = 2176, kDeptPass = 2029;
constexpr int kVerify = 2177, kSso = 3430, kNameIcon = 3321, kPassIcon = 3322, kKindIcon = 3323, kSsoIcon = 3431;
// The character limits fit fields one unit longer: 80 in the 81-unit user name, 12 in the 13-unit
// department name, which leaves room for the closing zero. kPassChars limits what may be typed in
// a password edit and is lower than what is read back.
constexpr int kNameChars = 80, kPassChars = 64, kDeptChars = 12;
// A typed password is read up to what its 162-byte field holds.
constexpr int kPassReadChars = 81;
// Bytes in a stored password field: 81 characters of two bytes make 162.
constexpr DWORD kPassField = 162;
// The model's text that a password cannot be stored.
constexpr int kMsgPassNotStored = 626;

// Pairs of control id and help topic, closed by a pair of zeros. AuthDialog_PreDispatch gets the
// table ahead of the dialog's own message handling.
const DWORD kHelp[] = {2171, 13002, 2172, 13012, 1871, 13100, 1872, 13110, 1873, 13120, 1874, 13120, 2173, 13130,
                       2028, 13130, 2174, 13132, 2175, 13032, 1876, 13150, 1870, 13150, 2176, 13160, 2029, 13160,
                       2177, 13180, 3430, 13190, 1069, static_cast<DWORD>(-1), 0, 0};
// The controls switched off on a sheet that may not be changed. kServerButton is not among them,
// so it keeps the state its own rule in UpdateStates gave it.
const int kReadOnlyOff[] = {2172, 1871, 1872, 1873, 1874, 2173, 2028, 2175, 1876, 1870, 2176, 2029, 2177, 3430, 3431};

// What one open dialog keeps.
struct DialogState : AuthTarget {
  // A copy of the private part from the opening of the dialog. Cancel writes it back and OK
  // compares against it; it stays null when OnInit gives up early, so its users test it first.
  std::unique_ptr<OEMDEV> backup;
  HWND tooltip = nullptr;
  HWND ssoTip = nullptr;  // the single-sign-on icon's own tooltip window
  bool typed[2] = {};  // the user / department password edit was typed in
  // The icon rectangles in client coordinates, in the order name, password, kind, single sign-on.
  // OnInit and DrawIcon must use that same order.
  RECT iconPlace[4] = {};
};

// Returns null before WM_INITDIALOG has set the property and after WM_NCDESTROY has removed it.
// Controls can send messages outside that span, so the dialog procedure has to test the result.
DialogState *State(HWND dialog) {
  return reinterpret_cast<DialogState *>(GetPropW(dialog, u"VxUserAuthDlg"));
}

const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

const WCHAR *Vendor() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->vendorKeyName : u"";
}

// A null device option reads as "value not set", so rules built on this helper come out false
// instead of failing.
bool Option(const DevOption *d, const char *feature, const char *value) {
  return d && IsDeviceOptionValue(d, feature, value) != 0;
}

// Needs both the device's capability and the option being enabled. While it holds, the name edit
// shows the Windows logon name and neither the user name nor the user password is read back into
// the private part.
bool SimpleAuth(const DevOption *d) {
  const CmnDevCap *cap = Cap();
  const bool offered = cap && ((cap->bCapUserAuthentic_NoPassWord && cap->nCapUserAuthentic_NoPassWordType == 2) ||
                               cap->bCapSimpleAuthentication);
  return offered && Option(d, "OpSimpleAuth", "EnaOpSimpleAuth");
}

bool UserFieldsTakePart(const DevOption *d) { return UserAuthDlg_GetAuthMode(d) != 0; }

// A fixed name or password counts only when the capability names target authentications and one of
// these four modes is set. DevUserAuthentic_InterSV is not in the list, so the fix flags have no
// effect under it.
bool FixedIdentityRule(const DevOption *d) {
  const CmnDevCap *cap = Cap();
  if (!cap || !cap->bCapFixUserNamePassword || !cap->wCapFixUserNamePasswordTargetAuth) return false;
  for (const char *v : {"DevUserAuthentic_Engin", "DevUserAuthentic_GeneralSV", "DevUserAuthentic_EngineandGSV",
                        "DevUserAuthentic_EngineandISV"})
    if (Option(d, "DevUserAuthentication", v)) return true;
  return false;
}

// The rule is tested first and is false for a null d, so the flag behind it is read from a real
// option block.
bool NameFixed(const DevOption *d) { return FixedIdentityRule(d) && d->ChkFixUserName; }
bool PasswordFixed(const DevOption *d) { return FixedIdentityRule(d) && d->ChkFixPassword; }

// Reads d without a test once the capability is on, so callers must pass a real option block.
// OnInit closes the dialog when there is none.
bool NoPasswordRule(const DevOption *d) {
  const CmnDevCap *cap = Cap();
  return cap && cap->bCapHardSecurityMode && d->HardSecurityMode;
}

// Not the exact reverse of the DevPublicUserAccess_NG test in UpdateStates and DrawIcon: if
// neither value is set, both tests are false.
bool PublicAllowed(const DevOption *d) { return Option(d, "DevPublicUser", "DevPublicUserAccess_OK"); }

// A sheet takes the value from its work area, while the job's popup asks the printer's stored
// setting. A missing work area or a failed read gives 0, which UpdateStates treats as "not 1" and
// so leaves the server button available in modes 4 and 5.
int AuthUseEngine(const DialogState *s) {
  if (!s->popup) return s->work ? s->work->nAuthUseEngine : 0;
  int value = 0;
  return Ctx_ReadAuthUseEngine(s->printer, &value, Vendor()) ? value : 0;
}

std::u16string ItemText(HWND dialog, int id, int maxChars) {
  std::vector<WCHAR> text(static_cast<size_t>(maxChars) + 1, 0);
  GetDlgItemTextW(dialog, id, text.data(), maxChars + 1);
  return text.data();
}

// Clears the whole field first, because OnOk compares the full arrays and the rest of a longer old
// name would count as a change. At most units - 1 characters are copied: for 81 units that is 80,
// and the last unit stays zero.
void SetField(WCHAR *field, size_t units, const std::u16string &text) {
  std::memset(field, 0, units * sizeof(WCHAR));
  std::memcpy(field, text.data(), std::min(text.size(), units - 1) * sizeof(WCHAR));
}

// Stops at the first zero or at the end of the field, so a field filled to its last unit is not
// read past.
std::u16string FieldText(const WCHAR *field, size_t units) {
  return std::u16string(field, std::find(field, field + units, u'\0'));
}

void Message(const WCHAR *text) {
  if (!text || !text[0]) return;
  ModelContext *ctx = Ctx_Current();
  const WCHAR *caption = ctx ? Rlva_MessageTextByNumber(ctx, 8) : nullptr;
  MessageBoxW(GetActiveWindow(), text, caption ? caption : u"", MB_ICONINFORMATION | MB_OK);
}

// A typed password enciphered for its field: the cipher length, or 0 when
// the printer's cipher refused it.
int32_t Encipher(HANDLE printer, const std::u16string &plain, BYTE (&out)[kPassField]) {
  std::memset(out, 0, sizeof out);
  const DWORD bytes = static_cast<DWORD>(std::min<size_t>(plain.size() * 2, kPassField));
  // The clear text goes to the front of the zeroed buffer and is enciphered in place: ten
  // characters give 20 bytes of input in a 162-byte buffer. After a refusal the buffer may still
  // hold clear text, which is why ReadPasswords wipes its buffers on that path too.
  std::memcpy(out, plain.data(), bytes);
  return Cipher_EncryptPasswordBinary(printer, out, sizeof out, bytes);
}

struct PasswordField {
  int edit;
  BYTE OEMDEV::*bytes;
  WORD OEMDEV::*length;
};

// The typed passwords, enciphered; false (with a message) when one cannot
// be, and then nothing is written.
bool ReadPasswords(HWND dialog, DialogState *s, bool user, bool dept) {
  // Both results are collected here before the private part is touched. If the department password
  // is refused after the user password went through, neither is stored.
  struct Pending {
    bool write;
    int32_t n;
    BYTE cipher[kPassField];
  } pending[2] = {};
  // The user password is left out under simple authentication (the caller passes user as false)
  // and when the device fixes it. The department password is taken whenever it was typed.
  const bool want[2] = {user && !PasswordFixed(s->devOption), dept};
  const int edits[2] = {kPass, kDeptPass};
  for (int i = 0; i < 2; ++i) {
    if (!want[i]) continue;
    std::u16string text = ItemText(dialog, edits[i], kPassReadChars);
    if (!s->typed[i]) {  // untouched: the stored cipher stays
      Cipher_Wipe(text.data(), text.size() * 2);
      continue;
    }
    pending[i].write = true;
    pending[i].n = Encipher(s->printer, text, pending[i].cipher);
    Cipher_Wipe(text.data(), text.size() * 2);
    if (pending[i].n <= 0) {
      for (Pending &p : pending) Cipher_Wipe(p.cipher, sizeof p.cipher);
      WCHAR message[kTextBlockEntryUnits];
      MsgText_Load(kMsgPassNotStored, message, kTextBlockEntryUnits);
      ModelContext *ctx = Ctx_Current();
      const WCHAR *caption = ctx ? Rlva_MessageTextByNumber(ctx, 8) : nullptr;
      MessageBoxW(dialog, message, caption ? caption : u"", MB_ICONEXCLAMATION | MB_OK);
      // Puts the user back in the edit whose password was refused, since the dialog stays open.
      SetFocus(GetDlgItem(dialog, edits[i]));
      return false;
    }
  }
  OEMDEV *dev = s->dev;
  if (pending[0].write) {
    // Copies the full field, not just the cipher's length, so no bytes of a longer earlier cipher
    // remain behind the new one.
    std::memcpy(dev->byUserPass, pending[0].cipher, sizeof dev->byUserPass);
    dev->wUserPassLen = static_cast<WORD>(pending[0].n);
  }
  if (pending[1].write) {
    std::memcpy(dev->byDepartmentPass, pending[1].cipher, sizeof dev->byDepartmentPass);
    dev->wDepartmentPassLen = static_cast<WORD>(pending[1].n);
  }
  for (Pending &p : pending) Cipher_Wipe(p.cipher, sizeof p.cipher);
  return true;
}

// Reads the four text fields into the private part.
bool ReadTextFields(HWND dialog, DialogState *s) {
  const bool simple = SimpleAuth(s->devOption);
  // Passwords come first because they are the part that can fail; on failure the names in the
  // private part are still unchanged.
  if (!ReadPasswords(dialog, s, !simple, true)) return false;
  // Under simple authentication the edit shows the Windows logon name, which must not replace the
  // stored user name. A fixed name is kept for the same reason: the edit is not its source.
  if (!simple && !NameFixed(s->devOption))
    SetField(s->dev->szUserNameW, 81, ItemText(dialog, kName, kNameChars));
  SetField(s->dev->szDepartmentNameW, 13, ItemText(dialog, kDept, kDeptChars));
  return true;
}

// The stored byte alone is not enough: the check box must also be enabled. OnInit disables it when
// no ticket can be had, and from then on the user rows follow their normal rules.
bool SsoInForce(HWND dialog, const DialogState *s) {
  const CmnDevCap *cap = Cap();
  return cap && cap->bCapSingleSignOn && IsWindowEnabled(GetDlgItem(dialog, kSso)) && s->dev->nSingleSignOn == 1;
}

void Enable(HWND dialog, int id, bool on) { Cmn_EnableWindowIfVisible(GetDlgItem(dialog, id), on); }

// What the single-sign-on icon says in a job's popup, where no device
// connection is at hand: an automatic acquisition can't be checked there.
std::u16string SsoTipText(const DevOption *d) {
  if (Option(d, "DevUserAuthentication", "DevUserAuthentic_GeneralSV") ||
      Option(d, "DevUserAuthentication", "DevUserAuthentic_EngineandGSV")) {
    const bool ready = !d->AutoAcquisition && Option(d, "DevSingleSignOn", "DevSSO_Ena");
    return Ctx_ToolTipText(Ctx_Current(), ready ? 298 : 333);
  }
  return AuthTip_Joined(1, 317);
}

void AddIconTip(HWND dialog, HWND tooltip, int id, std::u16string text) {
  HWND icon = GetDlgItem(dialog, id);
  // The icon may be absent from the template and a text may be missing; then there is simply no
  // tooltip.
  if (!tooltip || !icon || text.empty()) return;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // TTF_IDISHWND makes uId the icon's window instead of a number, and TTF_SUBCLASS lets the
  // tooltip watch that window's mouse messages without the dialog relaying them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = dialog;
  ti.uId = reinterpret_cast<UINT_PTR>(icon);
  ti.lpszText = text.data();
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// A job's popup explains its icons in tooltips: the fixed user name and
// password, the public user the device refuses, and single sign-on.
void AddPopupTips(HWND dialog, DialogState *s) {
  const DevOption *d = s->devOption;
  if (NameFixed(d)) AddIconTip(dialog, s->tooltip, kNameIcon, Ctx_ToolTipText(Ctx_Current(), 349));
  if (PasswordFixed(d)) AddIconTip(dialog, s->tooltip, kPassIcon, Ctx_ToolTipText(Ctx_Current(), 338));
  if (!PublicAllowed(d)) AddIconTip(dialog, s->tooltip, kKindIcon, AuthTip_Joined(2, 339));
  // A window of its own is needed because UpdateStates switches the shared tooltip off for a
  // public user, and the single sign-on text must still appear then.
  s->ssoTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
  AddIconTip(dialog, s->ssoTip, kSsoIcon, SsoTipText(d));
}

// The order of the steps matters. The first part enables controls by mode and user kind, and the
// later parts switch them off again for hard security, single sign-on, a read-only sheet and fixed
// identities. A new enabling rule placed after those would undo them. It must run after each
// change of user kind or single sign-on.
void UpdateStates(HWND dialog, DialogState *s) {
  const CmnDevCap *cap = Cap();
  const DevOption *d = s->devOption;
  const OEMDEV *dev = s->dev;
  const int mode = UserAuthDlg_GetAuthMode(d);
  const bool user = mode != 0;
  const bool track = UserAuthDlg_IsAccountTrackOn(d) != 0;
  Enable(dialog, kPublic, user);
  Enable(dialog, kRecord, user);
  // The name and password rows need a recorded user (nUserType 1) as well as user authentication.
  // Under simple authentication the logon name is shown but can't be edited.
  const bool rows = user && dev->nUserType == 1 && !SimpleAuth(d);
  for (int id : {kNameLabel, kName, kPassLabel, kPass}) Enable(dialog, id, rows);
  if (cap && cap->bCapAuthenticationServerSetting) {
    // Modes 2 and 3 enable the server button outright. Modes 4 and 5 do so unless the engine is
    // the one in use: mode 4 with AuthUseEngine 0 enables it, mode 4 with 1 does not. Modes 0 and
    // 1 leave it off.
    const bool server = mode == 2 || mode == 3 || ((mode == 4 || mode == 5) && AuthUseEngine(s) != 1);
    Enable(dialog, kServerButton, server);
  }
  for (int id : {kDeptLabel, kDept, kDeptPassLabel, kDeptPass}) Enable(dialog, id, track);
  if (cap && cap->bCapAuthenticationVerify) {
    bool verify = false;
    // With a configuration and something to check, Verify is on unless single sign-on is chosen.
    // Otherwise a cached configuration is enough, but for account track alone. With a
    // configuration, mode 0 and no track, the second branch also gives false.
    if (s->com && RlvaCom_HasConfiguration(s->com) && (mode != 0 || track))
      verify = dev->nSingleSignOn != 1;
    else if (s->com)
      verify = s->com->configCached && track;
    Enable(dialog, kVerify, verify);
  }
  if (NoPasswordRule(d))
    for (int id : {kPassLabel, kPass, kDeptPassLabel, kDeptPass}) Enable(dialog, id, false);
  if (SsoInForce(dialog, s))
    for (int id : {kPublic, kRecord, kNameLabel, kName, kPassLabel, kPass, kServerButton}) Enable(dialog, id, false);
  if (!s->popup && !Sheet_CanChange(s->page))
    for (int id : kReadOnlyOff) Enable(dialog, id, false);
  // What follows concerns user authentication alone; without that capability the icons and
  // tooltips need no update.
  if (!cap || !cap->bCapUserAuthentication_M) return;
  if (dev->nUserType == 1) {
    if (NameFixed(d)) for (int id : {kNameLabel, kName}) Enable(dialog, id, false);
    if (PasswordFixed(d)) for (int id : {kPassLabel, kPass}) Enable(dialog, id, false);
  }
  if (Option(d, "DevPublicUser", "DevPublicUserAccess_NG")) Enable(dialog, kPublic, false);
  if (s->popup) {
    // The fixed-identity tips speak for a recorded user only.
    if (s->tooltip) SendMessageW(s->tooltip, TTM_ACTIVATE, dev->nUserType == 1, 0);
    if (s->ssoTip && cap->bCapSingleSignOn) SendMessageW(s->ssoTip, TTM_ACTIVATE, TRUE, 0);
    // The icons are owner-drawn and DrawIcon decides from the current user kind whether they show,
    // so they must be repainted after a change.
    for (int id : {kNameIcon, kPassIcon, kKindIcon, kSsoIcon}) InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
  }
}

// Any value other than 0 or 1 leaves the radio buttons as they are.
void ShowKind(HWND dialog, const OEMDEV *dev) {
  if (dev->nUserType == 0) CheckRadioButton(dialog, kPublic, kRecord, kPublic);
  if (dev->nUserType == 1) CheckRadioButton(dialog, kPublic, kRecord, kRecord);
}

void ShowPassword(HWND dialog, int edit, const DialogState *s, const BYTE (&stored)[kPassField], WORD length,
                  bool shown) {
  WCHAR text[kPassReadChars + 1] = {};
  if (shown) Cipher_DecryptWidePassword(s->printer, stored, length, kPassField, text, std::size(text));
  // When the password is not to be shown, text is still all zero and the edit is emptied. The
  // local clear text is wiped as soon as the edit has its copy.
  SetDlgItemTextW(dialog, edit, text);
  Cipher_Wipe(text, sizeof text);
}

void ShowFields(HWND dialog, DialogState *s) {
  const OEMDEV *dev = s->dev;
  ShowKind(dialog, dev);
  if (SimpleAuth(s->devOption)) {
    WCHAR logon[261] = {};
    DWORD size = 261;
    if (!GetUserNameW(logon, &size)) logon[0] = 0;
    SetDlgItemTextW(dialog, kName, logon);
  } else {
    SetDlgItemTextW(dialog, kName, FieldText(dev->szUserNameW, 81).c_str());
  }
  // The stored passwords, deciphered, on a sheet only (with simple
  // authentication there is no user password).
  ShowPassword(dialog, kPass, s, dev->byUserPass, dev->wUserPassLen, !s->popup && !SimpleAuth(s->devOption));
  SetDlgItemTextW(dialog, kDept, FieldText(dev->szDepartmentNameW, 13).c_str());
  ShowPassword(dialog, kDeptPass, s, dev->byDepartmentPass, dev->wDepartmentPassLen, !s->popup);
  // Must stay after the password edits are filled: setting their text sends EN_UPDATE and
  // EN_CHANGE, which mark them as typed. Without this reset, OK would encipher the displayed text,
  // or in a popup the empty one, over the stored cipher.
  s->typed[0] = s->typed[1] = false;
  CheckDlgButton(dialog, kSso, dev->nSingleSignOn == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void ApplyTexts(HWND dialog, DialogState *s) {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return;
  if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0)) Dlg_SetControlTexts(dialog, shared);
  ControlTextRecord *own = Ctx_ControlTexts(ctx, CT_Dlg_AuthenticationSetting);
  if (own) {
    // The dialog's own texts go on after the shared ones, so they win where both name the same
    // control.
    Dlg_SetControlTextsForPage(dialog, own, kTemplateId, s->page);
    Dlg_SetDialogTexts(dialog, own);
  }
  if (s->popup) {
    WCHAR caption[256] = {};
    // Read after the texts were applied, so the driver name is put before the translated caption
    // and not the template's.
    GetWindowTextW(dialog, caption, 256);
    WCHAR driver[260] = {};
    Cmn_GetDriverName(s->printer, driver, 260);
    SetWindowTextW(dialog, (std::u16string(driver) + u" " + caption).c_str());
  }
}

// Moves the user rows up into the place of the radio buttons.
void MoveUserRowsUp(HWND dialog) {
  RECT radio{}, dept{};
  GetWindowRect(GetDlgItem(dialog, kPublic), &radio);
  GetWindowRect(GetDlgItem(dialog, kDeptLabel), &dept);
  LONG shift = 0;
  RECT first{};
  GetWindowRect(GetDlgItem(dialog, kNameLabel), &first);
  // The shift is the distance from the name label up to the public radio button, but no more than
  // the distance from the name label down to the department label. With tops at 40, 80 and 200 it
  // is min(40, 120) = 40; with the department label at 100 it is min(40, 20) = 20. It is fixed
  // before any row moves, so all rows shift alike.
  shift = std::min<LONG>(first.top - radio.top, std::max<LONG>(0, dept.top - first.top));
  for (int id : {kNameLabel, kName, kNameIcon, kPassLabel, kPass, kPassIcon}) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) continue;
    RECT r{};
    GetWindowRect(item, &r);
    // GetWindowRect gives screen coordinates, while SetWindowPos places a child relative to its
    // parent's client area.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
    SetWindowPos(item, nullptr, r.left, r.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Dlg_ShowItem(dialog, kPublic, 0);
  Dlg_ShowItem(dialog, kRecord, 0);
}

// Single sign-on needs a server-based mode with the option enabled, a device configuration with
// both a service and a host name, and a Kerberos ticket for that pair. The cheap tests come first,
// so the ticket is requested last.
bool SsoUsable(const DialogState *s) {
  const DevOption *d = s->devOption;
  const bool offered = (Option(d, "DevUserAuthentication", "DevUserAuthentic_GeneralSV") ||
                        Option(d, "DevUserAuthentication", "DevUserAuthentic_EngineandGSV")) &&
                       Option(d, "DevSingleSignOn", "DevSSO_Ena");
  if (!offered || !RlvaCom_HasConfiguration(s->com)) return false;
  char service[65] = {}, host[257] = {};
  std::memcpy(service, s->com->config->ssoService, sizeof s->com->config->ssoService);
  std::memcpy(host, s->com->config->ssoHost, sizeof s->com->config->ssoHost);
  return service[0] && host[0] && Sso_GetKerberosTicket(nullptr, service, host) != 0;
}

BOOL OnInit(HWND dialog, LPARAM parameter) {
  auto state = std::make_unique<DialogState>();
  DialogState *s = state.get();
  // Fills just the AuthTarget part; the dialog's own members keep their defaults.
  static_cast<AuthTarget &>(*s) = AuthTarget_FromParameter(dialog, parameter);
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  // From here the window property owns the state, and WM_NCDESTROY frees it. It has to be set
  // before anything below sends the dialog a message that needs the state.
  SetPropW(dialog, u"VxUserAuthDlg", state.release());
  if (!s->dev || !s->devOption) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  const CmnDevCap *cap = Cap();
  const DevOption *d = s->devOption;
  // Written on opening, so Cancel does not take it back.
  UserStore_WriteAuthType(s->printer, Vendor(), static_cast<BYTE>(UserAuthDlg_AuthTypeFor(d)));
  ApplyTexts(dialog, s);
  s->tooltip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current(); ctx && !s->popup) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  const int icons[] = {kNameIcon, kPassIcon, kKindIcon, kSsoIcon};
  for (int i = 0; i < 4; ++i)
    if (HWND icon = GetDlgItem(dialog, icons[i])) {
      // Taken before MoveUserRowsUp can move the name and password icons, so these are the places
      // from the template.
      GetWindowRect(icon, &s->iconPlace[i]);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&s->iconPlace[i]), 2);
    }
  if (!s->popup) Page_DoConstraints(0, dialog, s->tooltip, 0, -1, nullptr);
  TBLimit_SetEditLimit(dialog, nullptr, kName, kNameChars);
  TBLimit_SetEditLimit(dialog, nullptr, kPass, kPassChars);
  TBLimit_SetEditLimit(dialog, nullptr, kDept, kDeptChars);
  TBLimit_SetEditLimit(dialog, nullptr, kDeptPass, kPassChars);
  // Taken after the constraint run and before the changes below. Cancel therefore also undoes the
  // forced user kind and a cleared single sign-on, and OK sees them as changes: a stored kind of 0
  // turned into 1 here counts as a new identity.
  s->backup = std::make_unique<OEMDEV>(*s->dev);
  const bool publicOffered = cap && cap->bCapPublicUserAuthentication;
  if (!publicOffered) {
    s->dev->nUserType = 1;
    MoveUserRowsUp(dialog);
  }
  if (s->popup) AddPopupTips(dialog, s);
  ShowFields(dialog, s);
  if (publicOffered && !PublicAllowed(d)) {
    CheckRadioButton(dialog, kPublic, kRecord, kRecord);
    // Checking a radio button by code sends no click, so one is sent by hand. OnByteClick then
    // stores kind 1 and, on a sheet, runs the constraints just as for a real click.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kRecord, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kRecord)));
  }
  Hint_ShowPageHint(dialog, s->page, kTemplateId, 0);
  UpdateStates(dialog, s);
  if (s->popup) Cmn_CenterWindowOnDesktop(dialog);
  if (!cap || !cap->bCapUserAuthentication_M)
    for (int id : {2172, kPublic, kRecord, kNameLabel, kName, kPassLabel, kPass, kServerButton}) Dlg_ShowItem(dialog, id, 0);
  if (!cap || !cap->bCapAuthenticationServerSetting) Dlg_ShowItem(dialog, kServerButton, 0);
  if (!cap || !cap->bCapAuthenticationVerify) Dlg_ShowItem(dialog, kVerify, 0);
  if (!cap || !cap->bCapSingleSignOn) {
    Dlg_ShowItem(dialog, kSso, 0);
    Dlg_ShowItem(dialog, kSsoIcon, 0);
    return TRUE;
  }
  if (SsoUsable(s)) {
    EnableWindow(GetDlgItem(dialog, kSso), TRUE);
  } else {
    EnableWindow(GetDlgItem(dialog, kSso), FALSE);
    // The stored choice is dropped along with the check mark, or OK would go on with a sign-on
    // that can't work. The second UpdateStates gives back the user rows that the first one may
    // have switched off for single sign-on.
    s->dev->nSingleSignOn = 0;
    CheckDlgButton(dialog, kSso, BST_UNCHECKED);
    UpdateStates(dialog, s);
  }
  Dlg_ShowItem(dialog, kSsoIcon, 1);
  return TRUE;
}

// A click that writes a byte at once, taken back when the constraint engine
// refuses it on the sheet.
void OnByteClick(HWND dialog, DialogState *s, int control, BYTE OEMDEV::*field) {
  const BYTE old = s->dev->*field;
  // The byte is written before the constraints run, so that they judge the new choice; old is kept
  // to take it back. For the radio buttons the value comes from kPublic: checked gives 0,
  // otherwise 1.
  if (control == kSso) s->dev->*field = IsDlgButtonChecked(dialog, kSso) == BST_CHECKED ? 1 : 0;
  else s->dev->*field = IsDlgButtonChecked(dialog, kPublic) == BST_CHECKED ? 0 : 1;
  if (!s->popup) {
    const unsigned r = Page_DoConstraints(0, dialog, s->tooltip, static_cast<WORD>(control), -1, nullptr);
    if (r == kCstDeclined || r == kCstRefused) {
      s->dev->*field = old;
      if (control == kSso) CheckDlgButton(dialog, kSso, old == 1 ? BST_CHECKED : BST_UNCHECKED);
      else ShowKind(dialog, s->dev);
    }
  }
  if (control != kSso || !s->popup) Hint_ShowPageHint(dialog, s->page, kTemplateId, 0);
  // A refused click has been put back to old by now, so the sheet is not marked as changed for it.
  // The single sign-on box does not mark it here at all.
  if (control != kSso && s->dev->*field != old)
    SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
  UpdateStates(dialog, s);
}

// The input checks of OK and Verify; false keeps the dialog open.
bool FieldsAccepted(HWND dialog, const DialogState *s, bool userRows) {
  const DevOption *d = s->devOption;
  const bool noPassword = NoPasswordRule(d);
  if (userRows) {
    if (!TBLimit_CheckCtrl(dialog, nullptr, kName, 0, 0, 0, kNameChars)) return false;
    if (!noPassword && !TBLimit_CheckCtrl(dialog, nullptr, kPass, 0, 0, 0, kPassChars)) return false;
  }
  if (UserAuthDlg_IsAccountTrackOn(d)) {
    if (!TBLimit_CheckCtrl(dialog, nullptr, kDept, 0, 0, 0, kDeptChars)) return false;
    if (!noPassword && !TBLimit_CheckCtrl(dialog, nullptr, kDeptPass, 0, 0, 0, kPassChars)) return false;
  }
  return true;
}

void OnVerify(HWND dialog, DialogState *s) {
  const bool userRows = s->dev->nUserType == 1 && UserFieldsTakePart(s->devOption);
  if (!FieldsAccepted(dialog, s, userRows)) return;
  // The login check works from the private part, so the edits are stored first. What is stored
  // here stays for later, but Cancel still restores the backup.
  if (!ReadTextFields(dialog, s)) return;
  char detail[260] = {};
  const int result = DevCom_VerifyUserLogin(dialog, s->printer, s->com, s->devOption, s->dev, detail, sizeof detail,
                                            0, AuthUseEngine(s));
  Message(RLVA_GetErrorMessage(result, detail));
}

// Lengths are compared first, then the bytes in use, at most 162. Two ciphers of length 16 are
// compared over 16 bytes, and what lies behind them is ignored.
bool PasswordChanged(const BYTE *stored, WORD storedLength, const BYTE *before, WORD beforeLength) {
  return storedLength != beforeLength || std::memcmp(stored, before, std::min<size_t>(storedLength, kPassField)) != 0;
}

void OnOk(HWND dialog, DialogState *s) {
  OEMDEV *dev = s->dev;
  // With single sign-on in force the user rows are disabled, so their content must not keep the
  // dialog open. The department fields are still checked.
  const bool userRows = dev->nUserType == 1 && UserFieldsTakePart(s->devOption) && !SsoInForce(dialog, s);
  if (!FieldsAccepted(dialog, s, userRows)) return;
  if (IsDlgButtonChecked(dialog, kPublic) == BST_CHECKED) dev->nUserType = 0;
  else if (IsDlgButtonChecked(dialog, kRecord) == BST_CHECKED) dev->nUserType = 1;
  // A refused password ends OK here, with the dialog open and nothing reported as changed.
  if (!ReadTextFields(dialog, s)) return;
  const CmnDevCap *cap = Cap();
  if (cap && cap->bCapSingleSignOn) dev->nSingleSignOn = IsDlgButtonChecked(dialog, kSso) == BST_CHECKED ? 1 : 0;
  const OEMDEV &b = *s->backup;
  const bool changed = dev->nUserType != b.nUserType ||
                       std::memcmp(dev->szUserNameW, b.szUserNameW, sizeof b.szUserNameW) != 0 ||
                       std::memcmp(dev->szDepartmentNameW, b.szDepartmentNameW, sizeof b.szDepartmentNameW) != 0 ||
                       PasswordChanged(dev->byUserPass, dev->wUserPassLen, b.byUserPass, b.wUserPassLen) ||
                       PasswordChanged(dev->byDepartmentPass, dev->wDepartmentPassLen, b.byDepartmentPass,
                                       b.wDepartmentPassLen) ||
                       dev->nSingleSignOn != b.nSingleSignOn;
  // A new identity has boxes of its own: until they are asked for, the
  // user's box list counts as loaded and empty.
  Auth_NoteIdentityChange(s->work, changed);
  EndDialog(dialog, IDOK);
}

void DrawIcon(HWND dialog, DialogState *s, const DRAWITEMSTRUCT *item) {
  const CmnDevCap *cap = Cap();
  const DevOption *d = s->devOption;
  const int ids[] = {kNameIcon, kPassIcon, kKindIcon, kSsoIcon};
  // A control that is not one of the four icons gives index 4, the end of the list, and is not
  // drawn.
  const int index = static_cast<int>(std::find(ids, ids + 4, static_cast<int>(item->CtlID)) - ids);
  if (index >= 4) return;
  // On the sheet the constraint engine's records say which icons show.
  if (!s->popup) {
    if (ModelContext *ctx = Ctx_Current()) StopIcon_Draw(dialog, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
    return;
  }
  bool show = false;
  WORD image = 198, mask = 199;
  if (cap && cap->bCapUserAuthentication_M) {
    switch (item->CtlID) {
      case kNameIcon: show = s->dev->nUserType == 1 && NameFixed(d); break;
      case kPassIcon: show = s->dev->nUserType == 1 && PasswordFixed(d); break;
      case kKindIcon:
        show = !Option(d, "DevUserAuthentication", "DevUserAuthentic_Dis") &&
               Option(d, "DevPublicUser", "DevPublicUserAccess_NG");
        image = 202, mask = 203;
        break;
      default: show = cap->bCapSingleSignOn != 0; break;
    }
  }
  // Called for a hidden icon as well, with 0 for show, so that a repaint after a change of user
  // kind can drop an icon shown before.
  StopIcon_DrawAt(dialog, static_cast<int>(item->CtlID), item, &s->iconPlace[index], show ? 1 : 0, image, mask);
}

}  // namespace

// Returns 0 when user authentication takes no part. The two modes with an intermediate server need
// bCapInterimAuthenticSetting: without it DevUserAuthentic_InterSV drops from 3 to 0, and
// DevUserAuthentic_EngineandISV from 5 to 1, leaving the engine part.
int UserAuthDlg_GetAuthMode(const DevOption *d) {
  const CmnDevCap *cap = Cap();
  const bool interim = cap && cap->bCapInterimAuthenticSetting;
  if (Option(d, "DevUserAuthentication", "DevUserAuthentic_Engin")) return 1;
  if (Option(d, "DevUserAuthentication", "DevUserAuthentic_GeneralSV")) return 2;
  if (Option(d, "DevUserAuthentication", "DevUserAuthentic_InterSV")) return interim ? 3 : 0;
  if (Option(d, "DevUserAuthentication", "DevUserAuthentic_EngineandGSV")) return 4;
  if (Option(d, "DevUserAuthentication", "DevUserAuthentic_EngineandISV")) return interim ? 5 : 1;
  return 0;
}

// The stored authentication type has a numbering of its own, so the mode must not be written
// directly: mode 1 becomes 3, mode 3 becomes 0, and no authentication becomes 1.
int UserAuthDlg_AuthTypeFor(const DevOption *d) {
  switch (UserAuthDlg_GetAuthMode(d)) {
    case 1: return 3;
    case 2: return 2;
    case 3: return 0;
    case 4: return 5;
    case 5: return 6;
    default: return 1;
  }
}

// Any setting other than DevAccountTrack_Dis counts as on; a null option block counts as off.
int UserAuthDlg_IsAccountTrackOn(const DevOption *d) {
  return d && !Option(d, "DevAccountTrack", "DevAccountTrack_Dis") ? 1 : 0;
}

INT_PTR CALLBACK UserAuthDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR early = FALSE;
  if (AuthDialog_PreDispatch(kTemplateId, dialog, message, wParam, lParam, kHelp, &early)) return early;
  DialogState *s = State(dialog);
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog, lParam);
    case WM_COMMAND: {
      if (!s || !s->dev) return FALSE;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == kPass || id == kDeptPass) {
        // Set before the EN_UPDATE branch below returns. It also reacts to text set by code, which
        // is why ShowFields clears the flags after filling the edits.
        if (code == EN_CHANGE || code == EN_UPDATE) s->typed[id == kPass ? 0 : 1] = true;
      }
      if (code == EN_UPDATE && (id == kName || id == kPass || id == kDept || id == kDeptPass)) {
        TBLimit_CheckNumberCtrl(dialog, nullptr, id, 0, 0, 0, id == kName || id == kDept ? kNameChars : kPassChars);
        return TRUE;
      }
      switch (id) {
        case kPublic: case kRecord:
          if (code == BN_CLICKED) OnByteClick(dialog, s, id, &OEMDEV::nUserType);
          return TRUE;
        case kSso:
          if (code == BN_CLICKED) OnByteClick(dialog, s, id, &OEMDEV::nSingleSignOn);
          return TRUE;
        case kServerButton:
          // The server dialog opens on the same parameter, so the edits are stored in the private
          // part first. If a password can't be stored, it is not opened.
          if (!ReadTextFields(dialog, s)) return TRUE;
          if (AuthServerSettingDlg_Open(dialog, GetWindowLongPtrW(dialog, DWLP_USER)) == IDOK)
            SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
          UpdateStates(dialog, s);
          return TRUE;
        case kVerify: OnVerify(dialog, s); return TRUE;
        case IDOK: OnOk(dialog, s); return TRUE;
        case IDCANCEL:
          // Takes back everything written while the dialog was open: clicks at once, and fields
          // stored by Verify or by the server button.
          if (s->backup) *s->dev = *s->backup;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 9:
          if (!(s->printer && ClipTest_IsEnabled(s->printer))) Help_Show(dialog, HELP_CONTEXT, 13002);
          return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || !s || !s->dev) return FALSE;
      if (item->CtlID == 1015) {
        Page_DrawHintIcon(item);
        return TRUE;
      }
      DrawIcon(dialog, s, item);
      return TRUE;
    }
    case WM_DESTROY:
      // The clear passwords go with the dialog.
      SetDlgItemTextW(dialog, kPass, u"");
      SetDlgItemTextW(dialog, kDeptPass, u"");
      return FALSE;
    case WM_NCDESTROY:
      if (s) {
        RemovePropW(dialog, u"VxUserAuthDlg");
        // The backup holds the old password ciphers, so it is wiped before its memory is released.
        // This is the last message of the window, so nothing uses the state afterwards.
        if (s->backup) Cipher_Wipe(s->backup.get(), sizeof(OEMDEV));
        delete s;
      }
      return FALSE;
  }
  return FALSE;
}

int Popup_UserAuthenticDlg_Impl(void *record) {
  auto *items = static_cast<void **>(record);
  // The first three items are required. The third points to the printer handle, which is read
  // below to select the instance before the dialog asks for the current context.
  if (!items || !items[0] || !items[1] || !items[2]) return IDCANCEL;
  HANDLE printer = *static_cast<HANDLE *>(items[2]);
  Inst_SelectByPrinterHandle(printer);
  // The popup has no page, so it brings a work area of its own. It and param live in this function
  // and must outlast the dialog, which gets just their addresses. If there is no memory, the
  // result is 5 and no dialog opens.
  auto work = std::unique_ptr<PageWorkArea>(new (std::nothrow) PageWorkArea{});
  if (!work) return 5;
  PopupParam param{};
  PopupParam_Init(&param, 1, 4);
  PopupParam_SetOwner(&param, 1, work.get());
  for (uint32_t i = 0; i < 4; ++i) PopupParam_SetItem(&param, i, items[i]);
  return UserAuthDlg_Open(GetActiveWindow(), reinterpret_cast<LPARAM>(&param));
}

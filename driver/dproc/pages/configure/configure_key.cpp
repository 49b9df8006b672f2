// The Configure page's encryption key (shown deciphered, stored only
// enciphered), its web utility with Start Up, and what applying a changed
// user-authentication mode does to the user's stored sign-in state.
#include <cstdio>
#include <cstring>

#include "cipher/cipher.h"
#include "configure/configure_internal.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "features/vocabulary.h"
#include "hint_panel/hint_panel.h"
#include "middle_server/middle_server.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_kit/page_kit.h"
#include "records/sheet_state.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

// The edit limit, both edit checks and the buffer in SetKeyEdit take this length, while the copies
// into the work area's key fields use a literal 20, so a new length has to be carried to those
// copies as well.
constexpr int kKeyChars = 20;

bool KeyFeature() {
  const CmnDevCap *cap = cfg::Cap();
  return cap && cap->bCapEncryptionKey;
}

const WCHAR *Vendor() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->vendorKeyName : u"";
}

// A missing model context counts as a model without a cipher, so StoreKey then refuses a key that
// is not empty.
bool ModelEnciphers() {
  const ModelContext *ctx = Ctx_Current();
  return ctx && (ctx->encryptionType == CipherType_Des || ctx->encryptionType == CipherType_Aes);
}

// The stored key deciphered into `out` (`size` bytes, terminated).
void StoredKey(const PageContext *context, const DevOption &options, char *out, size_t size) {
  BYTE buffer[260] = {};
  // Only lengths from 1 to 73, the size of the stored field, count as a key. A stored length of
  // 80, for instance, becomes 0 and is handled as no key.
  const DWORD length = options.nEncryptionKeyLen > 0 && options.nEncryptionKeyLen <= 73
                           ? static_cast<DWORD>(options.nEncryptionKeyLen) : 0;
  std::memcpy(buffer, options.szEncryptionKey, 73);
  // Deciphering works in place on a local copy, so the record keeps its enciphered bytes. Without
  // a usable length the first byte is zeroed and `out` reads as an empty string.
  if (length) Cipher_DecryptPassword(Sheet_GetPrinterHandle(context), buffer, length, sizeof buffer);
  else buffer[0] = 0;
  // The fill comes before a copy of size - 1 bytes, which leaves the last byte as the terminator.
  // `size` must be at least 1 and no more than 261, or the copy would read past the local buffer.
  std::memset(out, 0, size);
  std::memcpy(out, buffer, size - 1);
  Cipher_Wipe(buffer, sizeof buffer);
}

// Expects at most 20 characters: a longer text makes the conversion fail, and the zero forced at
// index 20 keeps the buffer terminated whatever was written. In a single-line edit, setting the
// text raises EN_UPDATE, so CfgKey_OnTyped also runs when the page itself fills the field.
void SetKeyEdit(HWND page, const char *text) {
  WCHAR wide[kKeyChars + 1] = {};
  MultiByteToWideChar(1252, 0, text, -1, wide, kKeyChars + 1);
  wide[kKeyChars] = 0;
  SetDlgItemTextW(page, cfg::kKeyEdit, wide);
  Cipher_Wipe(wide, sizeof wide);
}

OptionRecord *WebList() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, BL_WebConnectionList) : nullptr;
}

// The combo's items carry their list entries.
const OptionRecord *WebEntry(HWND combo, LRESULT item) {
  const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, item, 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const OptionRecord *>(data);
}

// `any` tells an empty selection apart from an entry whose value is 0, which is a real choice:
// CfgWeb_OnStartUp acts on exactly that value. With nothing selected CB_GETCURSEL gives CB_ERR,
// the item lookup fails on it in turn, and WebEntry returns null.
int SelectedWebValue(HWND page, bool *any) {
  HWND combo = GetDlgItem(page, cfg::kWebUtility);
  const OptionRecord *entry = WebEntry(combo, SendMessageW(combo, CB_GETCURSEL, 0, 0));
  *any = entry != nullptr;
  return entry ? entry->value : 0;
}

void SelectWebValue(HWND page, int value) {
  HWND combo = GetDlgItem(page, cfg::kWebUtility);
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  // Stays -1 when no entry has the value, and CB_SETCURSEL with -1 clears the selection.
  // CfgWeb_Store then reports false and the page can't be left until an entry is chosen.
  LRESULT pick = -1;
  for (LRESULT i = 0; i < n && pick < 0; ++i)
    if (const OptionRecord *entry = WebEntry(combo, i); entry && entry->value == value) pick = i;
  SendMessageW(combo, CB_SETCURSEL, pick, 0);
}

}  // namespace

void CfgKey_InitEditLimit(HWND page) { TBLimit_SetEditLimit(page, nullptr, cfg::kKeyEdit, kKeyChars); }

void CfgKey_ShowAtActivation(HWND page, const PageContext *context) {
  DevOption *options = Sheet_GetDeviceOptions(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!options || !work) return;
  // The shown key is recorded before the edit is filled, because filling it can run
  // CfgKey_OnTyped, which compares the text with this field. In the other order, showing an
  // unchanged key would mark the page as changed.
  StoredKey(context, *options, work->szShownEncryptionKey, sizeof work->szShownEncryptionKey);
  if (KeyFeature()) {
    CheckDlgButton(page, cfg::kKeyCheck, options->nUseEncryptionKey ? BST_CHECKED : BST_UNCHECKED);
    if (work->bEncryptionAnswered) {
      // Twenty bytes of key and a zero, since the copied field may be full.
      char answered[21] = {};
      std::memcpy(answered, work->szDeviceEncryptionKey, 20);
      // Mode 1 with an empty answer clears the edit, modes 1 and 2 otherwise show the answered
      // key, and any other mode leaves the text as it stands.
      if (!answered[0] && work->nEncryptionMode == 1) SetDlgItemTextW(page, cfg::kKeyEdit, u"");
      else if (work->nEncryptionMode == 1 || work->nEncryptionMode == 2) SetKeyEdit(page, answered);
    } else {
      char stored[74] = {};
      StoredKey(context, *options, stored, sizeof stored);
      SetKeyEdit(page, stored);
      Cipher_Wipe(stored, sizeof stored);
    }
  }
  HWND combo = GetDlgItem(page, cfg::kWebUtility);
  // Activation happens repeatedly during the life of the page, so without the reset the entries
  // would be added again each time.
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (OptionRecord *r = WebList(); r && r->keyword[0]; r = Option_At(r, 1)) {
    const auto *entry = reinterpret_cast<const OptionTextRecord *>(r);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->text));
    // The item is addressed by the position CB_ADDSTRING returned, which holds for a sorted combo
    // too; negative results are errors. The item keeps a pointer into the model's list, so that
    // list must outlive the combo's contents.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(entry));
  }
  SelectWebValue(page, options->byWebUtility);
}

// Writes the new state into the record first, since the constraints are checked against the
// record, and puts both record and check box back when the change is declined or refused.
int CfgKey_OnCheck(HWND page, const PageContext *context) {
  DevOption *options = Sheet_GetDeviceOptions(context);
  if (!options) return 1;
  const SHORT old = options->nUseEncryptionKey;
  if (KeyFeature()) options->nUseEncryptionKey = IsDlgButtonChecked(page, cfg::kKeyCheck) == BST_CHECKED ? 1 : 0;
  const unsigned r = Page_DoConstraints(0, page, nullptr, cfg::kKeyCheck, -1, nullptr);
  if (r == kCstDeclined || r == kCstRefused) {
    options->nUseEncryptionKey = old;
    CheckDlgButton(page, cfg::kKeyCheck, old ? BST_CHECKED : BST_UNCHECKED);
  }
  DispHintControl_Impl(page, context, cfg::kPageId);
  // Compared after the possible rollback, so a refused click does not mark the page as changed.
  if (options->nUseEncryptionKey != old) Page_NotifyChanged(page);
  CfgPage_UpdateControlStates(page, context);
  return 1;
}

int CfgKey_OnTyped(HWND page, const PageContext *context) {
  const DevOption *options = Sheet_GetDeviceOptions(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!options || !work) return 1;
  // With nAutoAcquisition off, an update of the edit withdraws the device's answer, and the next
  // activation fills the field from the stored key unless the flag has been set again.
  if (!options->nAutoAcquisition) work->bEncryptionAnswered = 0;
  const int r = TBLimit_CheckNumberCtrl(page, nullptr, cfg::kKeyEdit, 0, 0, 0, kKeyChars);
  if (r != 1) return r;
  WCHAR wide[260] = {};
  GetDlgItemTextW(page, cfg::kKeyEdit, wide, 260);
  char typed[260] = {};
  WideCharToMultiByte(1252, 0, wide, -1, typed, sizeof typed, nullptr, nullptr);
  Cipher_Wipe(wide, sizeof wide);
  // The test is against the key last shown or stored, so typing that same key again raises no
  // notice.
  if (std::strncmp(typed, work->szShownEncryptionKey, sizeof work->szShownEncryptionKey) != 0)
    Page_NotifyChanged(page);
  Cipher_Wipe(typed, sizeof typed);
  return 1;
}

// Stores the typed key enciphered.  A key the printer's code page can't
// hold, or a key on a model that can't encipher it, is refused with a
// message and leaves the stored key as it was.
static bool StoreKey(HWND page, const PageContext *context, bool tell) {
  DevOption *options = Sheet_GetDeviceOptions(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  // Having nothing to store counts as success; otherwise the page could not be left on a model
  // without the key feature.
  if (!KeyFeature() || !options || !work) return true;
  WCHAR wide[74] = {};
  GetDlgItemTextW(page, cfg::kKeyEdit, wide, 74);
  char text[73] = {};
  bool ok = true;
  // Both refusals come before the first write to the record. An empty key passes the second test
  // even without a cipher, so a stored key can be cleared on such a model.
  if (!CfgText_ToCodePage1252(wide, text, sizeof text)) {
    if (tell) Msg_BoxInt(page, 8, kMsgNot1252, 0, MB_OK | MB_ICONWARNING, 0, 0);
    ok = false;
  } else if (text[0] && !ModelEnciphers()) {
    if (tell) Msg_BoxInt(page, 8, kMsgNoCipher, 0, MB_OK | MB_ICONWARNING, 0, 0);
    ok = false;
  } else {
    // The shown key follows the stored one, so later typing is compared with what was just stored.
    std::memset(work->szShownEncryptionKey, 0, sizeof work->szShownEncryptionKey);
    std::memcpy(work->szShownEncryptionKey, text, 20);
    BYTE cipher[73] = {};
    std::memcpy(cipher, text, sizeof cipher);
    // Enciphers in place and returns the enciphered length. An empty key skips the cipher and gets
    // length 0, which StoredKey reads as no key.
    const int32_t length = text[0] ? Cipher_EncryptPassword(Sheet_GetPrinterHandle(context), cipher, sizeof cipher) : 0;
    std::memset(options->szEncryptionKey, 0, sizeof options->szEncryptionKey);
    // For a length outside 1 to 73 the field stays zeroed and the length becomes 0, so the typed
    // text does not enter the record unenciphered.
    if (length > 0 && length <= 73) std::memcpy(options->szEncryptionKey, cipher, static_cast<size_t>(length));
    options->nEncryptionKeyLen = static_cast<SHORT>(length > 0 && length <= 73 ? length : 0);
    Cipher_Wipe(cipher, sizeof cipher);
  }
  Cipher_Wipe(text, sizeof text);
  Cipher_Wipe(wide, sizeof wide);
  return ok;
}

// OnKillActive calls this and keeps the page on false. The edit is checked only while use of the
// key is switched on, but the text is stored in both cases.
bool CfgKey_CheckAndStore(HWND page, const PageContext *context) {
  const DevOption *options = Sheet_GetDeviceOptions(context);
  if (!KeyFeature() || !options) return true;
  if (options->nUseEncryptionKey && TBLimit_CheckCtrl(page, nullptr, cfg::kKeyEdit, 0, 0, 0, kKeyChars) != 1)
    return false;
  return StoreKey(page, context, true);
}

// Applying stores without messages and drops the result, because the property sheet sends
// PSN_KILLACTIVE to the active page before PSN_APPLY and the leaving check has reported there.
void CfgKey_Store(HWND page, const PageContext *context) { StoreKey(page, context, false); }

int CfgWeb_OnChosen(HWND page, const PageContext *context) {
  DevOption *options = Sheet_GetDeviceOptions(context);
  if (!options) return 1;
  const BYTE old = options->byWebUtility;
  bool any = false;
  const int value = SelectedWebValue(page, &any);
  // An empty selection leaves the record alone, but the constraints and control states below are
  // still brought up to date.
  if (any) options->byWebUtility = static_cast<BYTE>(value);
  const unsigned r = Page_DoConstraints(0, page, cfg::ConstraintTip(page), cfg::kWebUtility, -1, nullptr);
  if (r == kCstDeclined || r == kCstRefused) {
    options->byWebUtility = old;
    SelectWebValue(page, old);
  }
  DispHintControl_Impl(page, context, cfg::kPageId);
  if (options->byWebUtility != old) Page_NotifyChanged(page);
  CfgPage_UpdateControlStates(page, context);
  return 1;
}

// False means that no entry is selected; a missing record still gives true. OnKillActive turns
// false into a refusal with the focus on the combo.
bool CfgWeb_Store(HWND page, const PageContext *context) {
  DevOption *options = Sheet_GetDeviceOptions(context);
  bool any = false;
  const int value = SelectedWebValue(page, &any);
  if (!any) return false;
  if (options) options->byWebUtility = static_cast<BYTE>(value);
  return true;
}

int CfgWeb_OnStartUp(HWND page, const PageContext *context) {
  const DevOption *options = Sheet_GetDeviceOptions(context);
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  // Start Up acts only for utility value 0 and a resolved address. The other cases also return 1,
  // so the click counts as handled.
  if (!options || !work || options->byWebUtility != 0 || !work->szDeviceAddress[0]) return 1;
  char address[65] = {};
  std::memcpy(address, work->szDeviceAddress, 64);
  WCHAR url[128] = {};
  if (CfgWeb_BuildUrl(address, url, std::size(url))) Cmn_OpenUrl(page, url);
  return 1;
}

namespace {

bool HostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool HexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool CfgWeb_BuildUrl(const char *address, WCHAR *out, size_t capacity) {
  if (!address || !out || capacity == 0) return false;
  out[0] = 0;
  char host[65] = {};
  std::strncpy(host, address, 64);
  // A colon or a percent sign selects the IPv6 branch, so a host with a port lands there too and
  // has to fail its tests.
  const bool v6 = std::strchr(host, ':') || std::strchr(host, '%');
  if (v6) {
    // An IPv6 literal: its zone index is dropped; hexadecimal groups,
    // colons and an embedded IPv4 part only.
    if (char *zone = std::strchr(host, '%')) *zone = 0;
    int colons = 0;
    for (const char *p = host; *p; ++p) {
      if (*p == ':') ++colons;
      else if (!HexChar(*p) && *p != '.') return false;
    }
    // "printer:80" already fails at the letter p, while "ab:80" consists of valid characters and
    // is turned away here for having a single colon.
    if (colons < 2) return false;
  } else {
    if (!host[0] || host[0] == '-' || host[0] == '.') return false;
    for (const char *p = host; *p; ++p)
      if (!HostChar(*p)) return false;
  }
  char text[80] = {};
  const int n = v6 ? std::snprintf(text, sizeof text, "http://[%s]/", host)
                   : std::snprintf(text, sizeof text, "http://%s/", host);
  // snprintf's count leaves out the terminator, so a count equal to the capacity is already too
  // long: 74 characters need a capacity of 75.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof text || static_cast<size_t>(n) >= capacity) return false;
  for (int i = 0; i <= n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  return true;
}

// ---- User authentication.
int CfgAuth_UsesInterimServer(const DevOption *options, const DeviceOptionEntry *table, int authUseEngine) {
  if (!options) return 0;
  const int mode = Auth_GetUserAuthMode(options, table);
  return mode == 4 || (mode == 6 && !authUseEngine) ? 1 : 0;
}

// Activation and apply both ask through this function, so the two values compared in
// CfgAuth_OnApply follow the same rule.
int CfgAuth_InterimNow(const PageContext *context) {
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  return CfgAuth_UsesInterimServer(Sheet_GetDeviceOptions(context), cfg::Table(), work ? work->nAuthUseEngine : 0);
}

int CfgAuth_ResetInterimState(HANDLE printer, const WCHAR *vendor) {
  int failed = 0;
  // A failing step is logged and counted, and the remaining steps still run. Repeating the whole
  // reset is harmless, as absent values count as deleted and the flags get fixed values.
  auto step = [&](int ok, const char *what) {
    if (ok) return;
    ++failed;
    char line[120];
    std::snprintf(line, sizeof line, "Configure: resetting the sign-in state: %s failed\n", what);
    OutputDebugStringA(line);
  };
  // A value that is not there needs no deleting.
  auto gone = [&](const WCHAR *name) {
    HKEY key = nullptr;
    if (!MidSrv_OpenKey(printer, vendor, &key)) return 0;
    const LONG r = RegDeleteValueW(key, name);
    RegCloseKey(key);
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND ? 1 : 0;
  };
  step(gone(u"ControlInfo"), "deleting ControlInfo");
  step(gone(u"RenewalFlag"), "deleting RenewalFlag");
  step(gone(u"InterimUI"), "deleting InterimUI");
  step(gone(u"InterimUITmp"), "deleting InterimUITmp");
  step(MidSrv_WriteUpdateFlag(printer, vendor, 1), "writing UpdateFlag");
  step(MidSrv_WriteResetFlag(printer, vendor, 0), "writing ResetFlag");
  step(MidSrv_WriteUserType(printer, vendor, 0), "writing UserType");
  return failed ? 0 : 1;
}

void CfgAuth_OnApply(HWND page, const PageContext *context) {
  const CmnDevCap *cap = cfg::Cap();
  const DevOption *options = Sheet_GetDeviceOptions(context);
  if (!cap || !cap->bCapInterimAuthenticSetting || !options) return;
  HANDLE printer = Sheet_GetPrinterHandle(context);
  // Written at each apply on such a model, before the comparison below, so it does not depend on
  // whether the use of the server changed.
  UserStore_WriteAuthType(printer, Vendor(), static_cast<BYTE>(Auth_GetUserAuthMode(options, cfg::Table())));
  const cfg::PageState *state = cfg::StateOf(page);
  const int now = CfgAuth_InterimNow(context);
  if (!state || now == state->interimAtActivation) return;
  BYTE held[kInterimUISize];
  // A successful read means that a working copy of the sign-in form is stored, and the state is
  // then kept. The buffer is wiped in either case, as it may hold that form.
  if (!MidSrv_ReadInterimUITmp(printer, Vendor(), held)) CfgAuth_ResetInterimState(printer, Vendor());
  Cipher_Wipe(held, sizeof held);
}

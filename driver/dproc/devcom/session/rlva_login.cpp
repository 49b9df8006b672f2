// Session login by authentication mode.
#include "devcom/session/rlva_login.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcom/devcom_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "dialog_helpers/dialog_helpers.h"
#include "middle_server/interim_record.h"
#include "middle_server/middle_server.h"
#include "stringapiset.h"
#include "winbase.h"

namespace {

// Logs a device session in with the credentials, server number and middle server answers taken
// from the device settings. The three DevCom_LoginByAuthMode entry points copy the credentials
// into a LoginWork with Prepare, then let PrepareLogin settle the server, build the answer list
// and work out what is active. Prepare has to come first, because PrepareLogin corrects the server
// number it loaded. Credentials that do not apply are then emptied, access is opened, and
// RLVA_SessionLogin picks between record and answer list and marks the session. The LoginWork
// destructor wipes and frees the working data on every way out.
bool AuthIs(const DevOption* d, const char* option) {
  return d && Opt_IsSelected(d, DevCom_Table(), "DevUserAuthentication", option) != 0;
}

// The working copies of one login, wiped when it ends.
struct Credentials {
  // One UTF-16 unit becomes at most three UTF-8 bytes, so 80 units of user name need up to 240
  // bytes and 12 units of account up to 36; both fit with a terminator. A change to the limits in
  // Prepare has to be matched here.
  char user[243] = {};
  char password[486] = {};
  char account[39] = {};
  char accountPassword[486] = {};
  uint16_t server = 0;
  ~Credentials() {
    Cipher_Wipe(password, sizeof password);
    Cipher_Wipe(accountPassword, sizeof accountPassword);
    Cipher_Wipe(user, sizeof user);
    Cipher_Wipe(account, sizeof account);
  }
};

// Converts at most `maxChars` units. The explicit length means WideCharToMultiByte writes no
// terminator, so `out` must arrive zero-filled; the last byte is held back for that reason. Empty
// text leaves `out` as it was. `text` itself must be terminated, since its length is measured
// before the limit is applied.
void ToUtf8(const WCHAR* text, size_t maxChars, char* out, int outSize) {
  const int n = static_cast<int>(std::char_traits<char16_t>::length(text) < maxChars
                                     ? std::char_traits<char16_t>::length(text)
                                     : maxChars);
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, n, out, outSize - 1, nullptr, nullptr);
}

// The cipher a job's passwords are deciphered with: the model's own, or the
// type and ids the caller gives (a type of -1 stands for the model's own).
struct CipherChoice {
  int32_t type = -1, keyId = 0, modelId = 0;
};

// Deciphers a stored password (wide text) into UTF-8; the deciphered copy
// is wiped before it returns.
void Password(HANDLE printer, const BYTE* stored, size_t storedSize, WORD length, char* out, int outSize,
              const CipherChoice& cipher) {
  BYTE plain[164] = {};
  // At most 162 bytes are taken, which leaves two zero bytes at the end of `plain`.
  const size_t n = std::min(storedSize, sizeof plain - 2);
  std::memcpy(plain, stored, n);
  // A length of zero, or one beyond the bytes copied, counts as a failed decipherment. `out` then
  // stays as the caller left it, which for Credentials is the empty string.
  const int32_t deciphered =
      !length || length > n ? 0
      : cipher.type == -1
          ? Cipher_DecryptPasswordBinary(printer, plain, length, static_cast<DWORD>(n))
          : Cipher_DecryptPasswordBinaryAs(printer, plain, length, static_cast<DWORD>(n), cipher.type, cipher.keyId,
                                           cipher.modelId);
  if (deciphered > 0) {
    WCHAR wide[82] = {};
    std::memcpy(wide, plain, std::min(sizeof wide - 2, n));
    ToUtf8(wide, 80, out, outSize);
    Cipher_Wipe(wide, sizeof wide);
  }
  Cipher_Wipe(plain, sizeof plain);
}

// Loads the working copies from `dev`. With a null `dev` they keep their empty defaults, and the
// login goes on with empty texts and server 0.
void Prepare(HANDLE printer, const OEMDEV* dev, Credentials& c, const CipherChoice& cipher = {}) {
  if (!dev) return;
  WCHAR user[81] = {}, account[13] = {};
  // Copies a fixed number of bytes whatever the text length, so the source may fill its field
  // without a terminator: the last element of the zeroed local array supplies one.
  std::memcpy(user, dev->szUserNameW, sizeof user - 2);
  std::memcpy(account, dev->szDepartmentNameW, sizeof account - 2);
  ToUtf8(user, 80, c.user, sizeof c.user);
  ToUtf8(account, 12, c.account, sizeof c.account);
  Password(printer, dev->byUserPass, sizeof dev->byUserPass, dev->wUserPassLen, c.password, sizeof c.password,
           cipher);
  Password(printer, dev->byDepartmentPass, sizeof dev->byDepartmentPass, dev->wDepartmentPassLen,
           c.accountPassword, sizeof c.accountPassword, cipher);
  c.server = static_cast<uint16_t>(dev->nUserServerSetting);
}

// Adjusts the server number to the chosen authentication option. With engine type 2 and the
// override set, only the two Engine options change it, to 0, and a 21 under another option stays.
// Otherwise only 21 is replaced: under DevUserAuthentic_GeneralSV, for example, 21 becomes 1,
// while 5 stays 5.
void ResolveServer(const DevOption* d, int engineOverride, uint16_t* server) {
  const CmnDevCap* cap = DevCom_Cap();
  const bool engineType2 = cap && cap->bCapUserAuthentic_UseEngine && cap->nCapUserAuthentic_UseEngineType == 2;
  if (engineType2 && engineOverride) {
    if (AuthIs(d, "DevUserAuthentic_EngineandGSV") || AuthIs(d, "DevUserAuthentic_EngineandISV")) *server = 0;
    return;
  }
  if (*server != 21) return;
  if (AuthIs(d, "DevUserAuthentic_EngineandGSV"))
    *server = 0;
  else if (AuthIs(d, "DevUserAuthentic_GeneralSV"))
    *server = 1;
}

}  // namespace

int RLVA_SessionLogin(RlvaSession* s, int publicFlag, uint8_t loginKind, const char* user, const char* password,
                      const char* account, const char* accountPassword, uint16_t serverNumber,
                      const char* formName, const RlvaAttributeList* attributes, uint32_t* simpleLogin,
                      const void* ticket) {
  // Access must already be open: the callers here run RLVA_OpenAccess before this, and it is not
  // done again.
  if (!s) return 0;
  // A public login on a device that reports a public user passes a null record, unless a
  // simple-login value goes along. In the other public cases a record is sent.
  const bool noRecord = publicFlag && s->capability.publicUser && !simpleLogin;
  // The first field of the record is 0 for login kind 1 and 2 for any other kind.
  RlvaLoginRecord record{loginKind == 1 ? 0u : 2u, user, password, account, accountPassword, serverNumber, ""};
  uint32_t code;
  // The answer list takes the place of the record, so user, password, account and server number
  // are not passed in this case. A public login ignores the list.
  if (attributes && !publicFlag)
    code = RLVA_Login(s->access, nullptr, formName, attributes, simpleLogin, ticket);
  else
    code = RLVA_Login(s->access, noRecord ? nullptr : &record, nullptr, nullptr, simpleLogin, ticket);
  // `loggedIn` is set only after RLVA_SessionResult accepts the code; a failure leaves the flag
  // unchanged.
  if (!RLVA_SessionResult(s, code)) return 0;
  s->loggedIn = 1;
  return 1;
}

int RLVA_SessionLoginPublic(RlvaSession* s, const char* account, const char* accountPassword, uint16_t serverNumber,
                            uint32_t* simpleLogin, const void* ticket) {
  // Kind 0 gives the record a first field of 2, with an empty user and password.
  return RLVA_SessionLogin(s, 1, 0, "", "", account, accountPassword, serverNumber, nullptr, nullptr, simpleLogin,
                           ticket);
}

void DevCom_ClearUnusedCredentials(int noUser, int userAuthActive, int accountTrackActive, int serverSelectable,
                                   char* user, char* password, char* account, char* accountPassword,
                                   uint16_t* serverNumber) {
  // The names are emptied by their first byte, while the passwords are overwritten along their
  // text length. The password buffers must therefore be terminated.
  if (noUser || !userAuthActive) {
    if (user) user[0] = 0;
    if (password) Cipher_Wipe(password, std::strlen(password));
  }
  if (!accountTrackActive) {
    if (account) account[0] = 0;
    if (accountPassword) Cipher_Wipe(accountPassword, std::strlen(accountPassword));
  }
  if (!serverSelectable && serverNumber) *serverNumber = 0;
}

namespace {

// What the three logins by authentication mode share: the working copies,
// the resolved server, the middle server's answer list, and what is active.
struct LoginWork {
  // Destroyed after the destructor body below has run, so the credentials are wiped last.
  Credentials c;
  MiddleServerAuthRecord* block = nullptr;
  RlvaAttributeList* list = nullptr;
  char form[33] = {};
  bool haveForm = false;
  int userActive = 0, trackActive = 0, selectable = 0;
  // Owns both `block` and `list`. The list holds its own copies of the texts, so the record can go
  // first. Because of this, PrepareLogin may return early at any point without cleaning up.
  ~LoginWork() {
    if (block) {
      Cipher_Wipe(block, sizeof *block);
      delete block;
    }
    RLVA_FreeAttributeList(list);
  }
  // Null unless the middle server's form was loaded.
  const char* Form() const { return haveForm ? form : nullptr; }
};

// False when the middle server's form is wanted but not stored.  `answers`,
// when given, stands in for the stored one.
bool PrepareLogin(LoginWork& w, HANDLE printer, const OEMDEV* dev, const DevOption* d, int externalServer,
                  int engineOverride, const MiddleServerAuthRecord* answers = nullptr) {
  // Needs the server number that Prepare has stored; running it earlier would let Prepare
  // overwrite the result.
  ResolveServer(d, engineOverride, &w.c.server);
  // The form is loaded only for an external server with user type 1. Other logins keep a null list
  // and use the plain record.
  if (externalServer && dev && dev->nMidSrvUserType == 1) {
    w.block = new (std::nothrow) MiddleServerAuthRecord();
    if (!w.block) return false;
    if (answers)
      std::memcpy(w.block, answers, sizeof *w.block);
    else if (!MidSrv_ReadInterimUITmp(printer, DevCom_Vendor(), reinterpret_cast<BYTE*>(w.block)))
      return false;
    w.list = RLVA_BuildAttributeList(printer, w.block, d);
    // At most 32 bytes go into the 33-byte zeroed array, so the name stays terminated even when
    // the source fills its field.
    std::memcpy(w.form, w.block->szSettingName, strnlen(w.block->szSettingName, 32));
    w.haveForm = true;
  }
  const CmnDevCap* cap = DevCom_Cap();
  const DeviceOptionEntry* table = DevCom_Table();
  // Without options the three flags stay 0, and DevCom_ClearUnusedCredentials then empties user,
  // account, both passwords and the server number.
  if (d) {
    w.userActive = DevCom_IsUserAuthActive(cap, d, table, engineOverride);
    w.trackActive = DevCom_IsAccountTrackActive(cap, d, table);
    w.selectable = cap && cap->bCapAuthenticationServerSetting &&
                   (AuthIs(d, "DevUserAuthentic_InterSV") || AuthIs(d, "DevUserAuthentic_GeneralSV") ||
                    AuthIs(d, "DevUserAuthentic_EngineandGSV") || AuthIs(d, "DevUserAuthentic_EngineandISV"));
  }
  return true;
}

// Performs the login for work already filled by Prepare and PrepareLogin. A forced login goes
// ahead with whatever kind the settings give. An unforced one becomes public when the device
// reports a public user, and otherwise needs a user setting of 1.
int LoginPrepared(int forced, RlvaSession* s, const OEMDEV* dev, int externalServer, LoginWork& w,
                  uint32_t* simpleLogin) {
  Credentials& c = w.c;
  if (forced) {
    // The kind comes from the middle server's user type or from the device's own user flag,
    // depending on `externalServer`. Kind 0 also makes the call below drop the user and password.
    uint8_t kind = dev ? (externalServer ? dev->nMidSrvUserType : dev->bUserAuthOn) : 0;
    // Account track without user authentication logs in as kind 1, whatever `dev` says; the user
    // and password are still emptied because `userActive` is 0.
    if (!w.userActive && w.trackActive) kind = 1;
    DevCom_ClearUnusedCredentials(kind == 0, w.userActive, w.trackActive, w.selectable, c.user, c.password,
                                  c.account, c.accountPassword, &c.server);
    if (!RLVA_OpenAccess(s)) return 0;
    return RLVA_SessionLogin(s, 0, kind, c.user, c.password, c.account, c.accountPassword, c.server, w.Form(),
                             w.list, simpleLogin, nullptr);
  }
  DevCom_ClearUnusedCredentials(s->capability.publicUser, w.userActive, w.trackActive, w.selectable, c.user,
                                c.password, c.account, c.accountPassword, &c.server);
  if (s->capability.publicUser) {
    if (!RLVA_OpenAccess(s)) return 0;
    return RLVA_SessionLoginPublic(s, c.account, c.accountPassword, c.server, nullptr, nullptr);
  }
  const bool asUser = !externalServer && dev && dev->bUserAuthOn == 1;
  const bool asMiddle = externalServer && dev && dev->nMidSrvUserType == 1;
  // Refused before access is opened. For example, with no public user, no external server and
  // `bUserAuthOn` 0, the result is 0 and the device is not contacted for a login.
  if (!asUser && !asMiddle) return 0;
  if (!RLVA_OpenAccess(s)) return 0;
  return RLVA_SessionLogin(s, 0, 1, c.user, c.password, c.account, c.accountPassword, c.server, w.Form(), w.list,
                           simpleLogin, nullptr);
}

// True for either of two capabilities: login without password of type 2, or simple authentication.
// DevCom_LoginByAuthModeForJob uses it to decide whether a simple-login value is sent.
bool SimpleLoginModel() {
  const CmnDevCap* cap = DevCom_Cap();
  return cap && ((cap->bCapUserAuthentic_NoPassWord && cap->nCapUserAuthentic_NoPassWordType == 2) ||
                 cap->bCapSimpleAuthentication);
}

}  // namespace

int DevCom_LoginByAuthMode(int forced, RlvaSession* s, HANDLE printer, const OEMDEV* dev, const DevOption* d,
                           int externalServer, int engineOverride, uint32_t* simpleLogin,
                           const MiddleServerAuthRecord* answers) {
  if (!s) return 0;
  LoginWork w;
  Prepare(printer, dev, w.c);
  // A wanted form that cannot be loaded ends the login here, before access is opened.
  if (!PrepareLogin(w, printer, dev, d, externalServer, engineOverride, answers)) return 0;
  return LoginPrepared(forced, s, dev, externalServer, w, simpleLogin);
}

int DevCom_LoginByAuthModeForJob(int forced, RlvaSession* s, HANDLE printer, const OEMDEV* dev, const DevOption* d,
                                 int externalServer, int cipherType, int keyId, int modelId, int engineOverride) {
  if (!s) return 0;
  LoginWork w;
  // The job's passwords were enciphered by the job's settings module, with
  // its cipher choice, which the caller hands over.
  Prepare(printer, dev, w.c, CipherChoice{cipherType, keyId, modelId});
  if (!PrepareLogin(w, printer, dev, d, externalServer, engineOverride)) return 0;
  // The value lives only for this call, so the caller does not see what becomes of it. The pointer
  // stays null when model or version does not qualify, which tells RLVA_SessionLogin that there is
  // no simple login.
  uint32_t simple = 0;
  uint32_t* simpleLogin = nullptr;
  if (SimpleLoginModel() && DevCom_IsVersion63(s->version)) {
    simple = static_cast<uint32_t>(DevCom_GetSimpleLoginFlag(s->version, d));
    simpleLogin = &simple;
  }
  return LoginPrepared(forced, s, dev, externalServer, w, simpleLogin);
}

// The first argument is ignored. An active user authentication leads to a user login if `dev` or
// the ticket supports one, account track alone to an account login, and everything else to the
// public login at the end.
int DevCom_LoginByAuthModeWithTicket(int, RlvaSession* s, HANDLE printer, OEMDEV* dev, const DevOption* d,
                                     int externalServer, int engineOverride, uint32_t* simpleLogin,
                                     const void* ticket) {
  if (!s) return 0;
  LoginWork w;
  Prepare(printer, dev, w.c);
  Credentials& c = w.c;
  if (!PrepareLogin(w, printer, dev, d, externalServer, engineOverride)) return 0;
  // The password goes only with a simple login that asks for it; the
  // account password only with account track.
  if (!simpleLogin || *simpleLogin != 1) Cipher_Wipe(c.password, sizeof c.password);
  if (!w.trackActive) Cipher_Wipe(c.accountPassword, sizeof c.accountPassword);
  if (w.userActive) {
    uint8_t kind = 0;
    bool asUser = false;
    // A ticket is enough for a user login even when the user flag is not 1. The kind is then still
    // taken from `bUserAuthOn`, also with an external server, so a flag of 0 gives kind 0.
    if (dev && ((!externalServer && dev->bUserAuthOn == 1) || ticket)) {
      kind = dev->bUserAuthOn;
      asUser = true;
    } else if (dev && externalServer && dev->nMidSrvUserType == 1) {
      kind = dev->nMidSrvUserType;
      asUser = true;
    }
    if (asUser) {
      // The first argument is 0 so that the user name is kept; only account and server number
      // still depend on their own flags.
      DevCom_ClearUnusedCredentials(0, w.userActive, w.trackActive, w.selectable, c.user, c.password, c.account,
                                    c.accountPassword, &c.server);
      if (!RLVA_OpenAccess(s)) return 0;
      return RLVA_SessionLogin(s, 0, kind, c.user, c.password, c.account, c.accountPassword, c.server, w.Form(),
                               w.list, simpleLogin, ticket);
    }
  } else if (w.trackActive) {
    // With account track alone no user may go along, yet the login is made as kind 1 and not as a
    // public one.
    c.user[0] = 0;
    Cipher_Wipe(c.password, sizeof c.password);
    // Written to the caller's structure, so the change outlasts this call.
    if (dev) dev->bUserAuthOn = 1;
    if (!RLVA_OpenAccess(s)) return 0;
    return RLVA_SessionLogin(s, 0, 1, c.user, c.password, c.account, c.accountPassword, c.server, w.Form(), w.list,
                             simpleLogin, ticket);
  }
  // Also reached with user authentication active when neither the settings nor a ticket allowed a
  // user login. User and password are emptied first, as this login is public.
  c.user[0] = 0;
  Cipher_Wipe(c.password, sizeof c.password);
  if (!RLVA_OpenAccess(s)) return 0;
  return RLVA_SessionLoginPublic(s, c.account, c.accountPassword, c.server, simpleLogin, ticket);
}

// ---- The middle server's answers.
char* Str_DupGlobal(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  // A fixed block's handle is its address, so the pointer can be given straight to GlobalFree,
  // which is the caller's duty. The two extra zeroed bytes terminate the text.
  auto* copy = static_cast<char*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, n + 2));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

namespace {

// Reads field `f` of an item as deciphered text (at most `maxChars`).
void FieldText(HANDLE printer, MiddleServerAuthItem& item, const InterimField& f, size_t maxChars, char* out,
               size_t outSize) {
  // Deciphers inside the item itself, so it must be given a working copy and be called once per
  // field: the length stays set, and a second call would decipher clear text.
  uint8_t* base = reinterpret_cast<uint8_t*>(&item);
  uint16_t length;
  std::memcpy(&length, base + f.lengthAt, sizeof length);
  uint8_t* area = base + f.at;
  // A length of 0 or beyond the capacity skips the deciphering, and the bytes are read as they
  // stand.
  if (length > 0 && length <= f.capacity) Cipher_DecryptData(printer, area, length, f.capacity);
  // The field may be full and have no terminator, so the scan stops at its capacity; the other two
  // limits keep the copy and its terminator inside `out`.
  const size_t n = std::min({strnlen(reinterpret_cast<char*>(area), f.capacity), maxChars, outSize - 1});
  std::memcpy(out, area, n);
  out[n] = 0;
}

struct DateFields {
  // Seven parts of up to 17 characters; the zeroed last byte terminates each.
  char text[7][18] = {};
};

}  // namespace

// Expects date fields that are already deciphered, since `item` is const and is read as plain
// text. RLVA_BuildAttributeList deciphers them just before the call.
void DevCom_FormatDateTimeList(const MiddleServerAuthItem& item, char* out, size_t outSize) {
  if (!out || outSize == 0) return;
  out[0] = 0;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&item);
  const uint8_t form = base[kInterimDateKind];
  DateFields d;
  long v[7] = {};
  for (int i = 0; i < 7; ++i) {
    const size_t n = strnlen(reinterpret_cast<const char*>(base + kInterimDate[i].at), kInterimDate[i].capacity);
    std::memcpy(d.text[i], base + kInterimDate[i].at, std::min<size_t>(n, 17));
    v[i] = std::strtol(d.text[i], nullptr, 10);
  }
  // A number padded to its width, or nothing when its text is empty.
  auto num = [&](int i, int width, long value, const char* sign = "") -> std::string {
    // Tests the text and not the number, because strtol gives 0 for empty text too. "5" at width 2
    // becomes "05", while an empty part leaves its slot empty.
    if (!d.text[i][0]) return {};
    char b[32];
    std::snprintf(b, sizeof b, "%s%0*ld", sign, width, value);
    return b;
  };
  std::string s;
  const std::string Y = num(0, 4, v[0]), Mo = num(1, 2, v[1]), D = num(2, 2, v[2]), H = num(3, 2, v[3]),
                    Mi = num(4, 2, v[4]);
  // Each form yields six commas and so seven slots, with unused ones empty. Form 3 with 9 and 30
  // gives ",,,09,30,,".
  switch (form) {
    case 1: s = Y + "," + Mo + "," + D + "," + H + "," + Mi + ",,"; break;
    case 2: s = Y + "," + Mo + "," + D + ",,,,"; break;
    case 3: s = ",,," + H + "," + Mi + ",,"; break;
    case 4: {
      // The minutes must carry the sign of the hours. "-3" and "30" give "-03,-30". For "-0"
      // strtol loses the sign, so the first character is checked: "-0" and "30" give "00,-30".
      const long zh = v[5], zm = v[6];
      std::string zone;
      if (zh < 0 && zm != 0)
        zone = num(5, 2, -zh, "-") + "," + num(6, 2, zm < 0 ? -zm : zm, "-");
      else if (zh < 0)
        zone = num(5, 2, -zh, "-") + "," + num(6, 2, zm);
      else if (zh == 0 && d.text[5][0] == '-' && zm != 0)
        zone = num(5, 2, zh) + "," + num(6, 2, zm < 0 ? -zm : zm, "-");
      else
        zone = num(5, 2, zh) + "," + num(6, 2, zm);
      s = Y + "," + Mo + "," + D + "," + H + "," + Mi + "," + zone;
      break;
    }
    // `out` keeps the empty string set at the start.
    default: return;
  }
  // A result longer than the buffer is cut, and the terminator always fits.
  const size_t n = std::min(s.size(), outSize - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
}

namespace {

// The calling thread's logon name in UTF-8 (at most 260 characters).
std::string LogonName() {
  // Room for 260 characters and a terminator; the UTF-8 buffer allows three bytes for each. If
  // either call fails, the name is empty.
  WCHAR wide[261] = {};
  DWORD size = 261;
  if (!GetUserNameW(wide, &size)) return {};
  wide[260] = 0;
  char utf8[261 * 3] = {};
  if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr) <= 0) return {};
  return utf8;
}

// Compares the item's name with the configured one, or with `fallback` when none is configured.
// The lengths must match as well, so "UsrName2" does not pass for "UsrName". At most 31 characters
// of the setting count.
bool NamedAs(const MiddleServerAuthItem& item, const char* setting, const char* fallback) {
  char want[33] = {};
  std::memcpy(want, setting, strnlen(setting, 31));
  if (!want[0]) std::strcpy(want, fallback);
  return strnlen(item.szName, 32) == std::strlen(want) && std::strncmp(item.szName, want, 32) == 0;
}

// On a simple-login device the text items that stand for the logon name
// take the Windows user's name and those for the password the empty text,
// whatever the stored form held.
void PrefillSimpleLogin(HANDLE printer, MiddleServerAuthRecord* copy, int n, const DevOption* options) {
  // Has to run before the values are read, since it replaces them inside the record copy.
  const CmnDevCap* cap = DevCom_Cap();
  if (!cap || !Auth_IsSimpleAuthEnabled(options)) return;
  const std::string user = LogonName();
  for (int i = 0; i < n; ++i) {
    MiddleServerAuthItem& item = copy->items[i];
    if (item.kind != 1 && item.kind != 9 && item.kind != 10) continue;
    const char* value = nullptr;
    // The item's role decides first; the control names below are tried only when the role gave no
    // value.
    if (cap->bCapSimpleAuthentication == 1) {
      if (item.role == 2) value = user.c_str();
      if (item.role == 3) value = "";
    }
    const int noPasswordType = cap->nCapUserAuthentic_NoPassWordType;
    if (!value && cap->bCapUserAuthentic_NoPassWord == 1 && (noPasswordType == 1 || noPasswordType == 2)) {
      if (NamedAs(item, cap->szCapUseDefaultLoginControlID, "UsrName"))
        value = user.c_str();
      else if (NamedAs(item, cap->szCapUseDefaultPassWordControlID, "UsrPass"))
        value = "";
    }
    // Null means the item keeps its stored answer, which differs from the empty text chosen for a
    // password.
    if (!value) continue;
    item.reserved[0] = 0;  // held enciphered as data from here on
    MidSrv_PutValue(printer, &item, kInterimText, value, false);
  }
}

}  // namespace

RlvaAttributeList* RLVA_BuildAttributeList(HANDLE printer, const MiddleServerAuthRecord* block,
                                           const DevOption* options) {
  if (!block) return nullptr;
  // Prefilling and deciphering both write into the record, so they work on a copy and the caller's
  // block stays as it was.
  auto* copy = new (std::nothrow) MiddleServerAuthRecord(*block);
  if (!copy) return nullptr;
  // The count comes from the record and is held to the number of entries allocated below.
  const int n = std::clamp<int>(copy->count, 0, kRlvaMaxAttributes);
  PrefillSimpleLogin(printer, copy, n, options);
  // Header and entries share one block, sized for the maximum whatever the count, because
  // RLVA_FreeAttributeList walks every slot. The zero fill is what lets it release a half-built
  // list.
  const size_t bytes = sizeof(RlvaAttributeList) + kRlvaMaxAttributes * sizeof(RlvaAttributeEntry);
  auto* list = static_cast<RlvaAttributeList*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
  // The first failed allocation clears `ok`, which stops the loop and leads to the common cleanup
  // at the end.
  bool ok = list != nullptr;
  if (ok) {
    char closing[33] = {};
    std::memcpy(closing, copy->szClosing, strnlen(copy->szClosing, 32));
    // This name comes from `szClosing`, whereas the form name LoginWork passes to the login comes
    // from `szSettingName`.
    list->formName = Str_DupGlobal(closing);
    list->count = static_cast<uint16_t>(n);
    ok = list->formName != nullptr;
  }
  auto* entries = ok ? const_cast<RlvaAttributeEntry*>(RlvaAttributeEntries(list)) : nullptr;
  for (int i = 0; ok && i < n; ++i) {
    MiddleServerAuthItem& item = copy->items[i];
    char name[33] = {};
    std::memcpy(name, item.szName, strnlen(item.szName, 32));
    entries[i].name = Str_DupGlobal(name);
    ok = entries[i].name != nullptr;
    char text[402] = {};
    char value[64] = {};
    const char* one = nullptr;
    switch (item.kind) {
      case 1: case 5: case 9: case 10:
        FieldText(printer, item, kInterimText, 400, text, sizeof text);
        one = text;
        break;
      case 6:
        FieldText(printer, item, kInterimSelection, 32, text, sizeof text);
        one = text;
        break;
      case 2:
        FieldText(printer, item, kInterimNumber, 16, text, sizeof text);
        // Rewrites the number in plain form: "007" becomes "7" and empty text becomes "0".
        std::snprintf(value, sizeof value, "%ld", std::strtol(text, nullptr, 10));
        one = value;
        break;
      case 3:
        FieldText(printer, item, kInterimNumber, 16, text, sizeof text);
        // Any nonzero number is "true"; empty text counts as 0 and gives "false".
        one = std::strtol(text, nullptr, 10) != 0 ? "true" : "false";
        break;
      case 4: {
        uint8_t* base = reinterpret_cast<uint8_t*>(&item);
        // Every part is deciphered before formatting, because the formatter reads all seven at
        // once.
        for (const InterimField& f : kInterimDate) {
          uint16_t length;
          std::memcpy(&length, base + f.lengthAt, sizeof length);
          if (length > 0 && length <= f.capacity) Cipher_DecryptData(printer, base + f.at, length, f.capacity);
        }
        DevCom_FormatDateTimeList(item, value, sizeof value);
        one = value;
        break;
      }
      // Items of other kinds keep their name in the list, with a value count of 0.
      default: break;
    }
    if (ok && one) {
      entries[i].values[0] = Str_DupGlobal(one);
      entries[i].valueCount = 1;
      ok = entries[i].values[0] != nullptr;
    }
    // The buffer may have held a deciphered password, so it is wiped on every pass, also after a
    // failure.
    Cipher_Wipe(text, sizeof text);
  }
  // By now the copy holds deciphered answers and must be wiped before its memory is given back.
  Cipher_Wipe(copy, sizeof *copy);
  delete copy;
  if (!ok) {
    RLVA_FreeAttributeList(list);
    return nullptr;
  }
  return list;
}

void RLVA_FreeAttributeList(RlvaAttributeList* list) {
  if (!list) return;
  auto* entries = const_cast<RlvaAttributeEntry*>(RlvaAttributeEntries(list));
  // Goes by the maximum and not by `count`, so a list abandoned during building is released too;
  // slots never filled are null and skipped.
  for (int i = 0; i < kRlvaMaxAttributes; ++i) {
    if (entries[i].name) GlobalFree(const_cast<char*>(entries[i].name));
    for (const char*& v : entries[i].values)
      if (v) {
        // Values can be passwords, so they are wiped while their length can still be read; names
        // are only freed.
        Cipher_Wipe(const_cast<char*>(v), std::strlen(v));
        GlobalFree(const_cast<char*>(v));
      }
  }
  if (list->formName) GlobalFree(const_cast<char*>(list->formName));
  GlobalFree(list);
}

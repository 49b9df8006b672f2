// The accounts this machine knows by name: the user of the system root, the
// computer's domain and the built-in and well-known groups.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "security_internal.h"
#include "stringapiset.h"
#include "vx/security.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "winbase.h"
#include "winerror.h"

namespace vx {

namespace {
// Decides who the current user is and answers account lookups by name or by SID. The user comes
// from the environment the process was started with or, failing that, from the system settings;
// SetCurrentUser writes those settings and turns this process to them for good. Lookups search a
// list that KnownAccounts builds anew each time, so they follow such a change. The exported
// functions check their arguments, find an account and leave sizes and copying to AnswerAccount.
// This counter rises with each SetCurrentUser call.
std::atomic<unsigned> g_user_generation{0};
// Set once SetCurrentUser has run here: from then on this process follows
// the system root's user, whatever account it was started under.
std::atomic<bool> g_follows_root{false};

// Gives the variable's value only when both name and SID are set and not empty, so that the two
// cannot come from different sources. An empty result sends the callers to the system settings.
std::string StartedAs(const char* variable) {
  if (g_follows_root.load()) return {};
  const char* v = getenv(variable);
  return v && getenv(kAccountNameVar) && getenv(kAccountSidVar) && *getenv(kAccountNameVar) && *getenv(kAccountSidVar)
             ? std::string(v)
             : std::string();
}
}  // namespace

std::string ProcessAccountName() { return StartedAs(kAccountNameVar); }
std::string ProcessAccountSid() { return StartedAs(kAccountSidVar); }

std::string CurrentUserName(const std::string& dflt) {
  const std::string account = ProcessAccountName();
  return account.empty() ? SysSetting("user.name", dflt) : account;
}

std::string CurrentUserSidText() {
  const std::string account = ProcessAccountSid();
  if (!account.empty()) return account;
  // A user with a SID of the form Windows gives local accounts.
  return SysSetting("user.sid", "S-1-5-21-2071450381-3128746543-1457618022-1001");
}

// The name is stored before the SID, and an empty argument stores neither. The process turns to
// the settings and the generation rises whatever the result.
bool SetCurrentUser(const std::string& name, const std::string& sid) {
  const bool ok = !name.empty() && !sid.empty() && SetSysSetting("user.name", name) && SetSysSetting("user.sid", sid);
  // Set before the counter rises, so a thread that sees the new generation no longer reads the
  // environment.
  g_follows_root.store(true);
  g_user_generation.fetch_add(1);
  return ok;
}

// Compare it with a value kept earlier to learn whether the user was set again in this process;
// the number itself means nothing.
unsigned CurrentUserGeneration() { return g_user_generation.load(); }

}  // namespace vx

namespace vx::security {
namespace {

struct Account {
  std::u16string name;
  std::u16string domain;
  // Kept as text and turned into bytes when a lookup needs it. It is empty for the domain when the
  // user's SID holds no dash.
  std::u16string sid;
  SID_NAME_USE use;
};

// The user's domain: its SID without the last relative id.
std::u16string DomainSidOf(const std::u16string& user_sid) {
  // "S-1-5-21-1-2-3-1001" gives "S-1-5-21-1-2-3".
  const size_t dash = user_sid.rfind(u'-');
  return dash == std::u16string::npos ? std::u16string() : user_sid.substr(0, dash);
}

std::u16string NameFrom(BOOL(WINAPI* get)(LPWSTR, LPDWORD)) {
  // Room for 256 characters and the terminator; a failed call gives an empty name.
  WCHAR buf[257] = {};
  DWORD n = 257;
  return get(buf, &n) ? std::u16string(buf) : std::u16string();
}

// The order matters, because the lookups take the first match: when user and computer share a
// name, the plain name means the user.
std::vector<Account> KnownAccounts() {
  const std::u16string computer = NameFrom(GetComputerNameW);
  const std::u16string user_sid = FromUtf8(CurrentUserSidText());
  return {
      {NameFrom(GetUserNameW), computer, user_sid, SidTypeUser},
      {computer, computer, DomainSidOf(user_sid), SidTypeDomain},
      {u"Administrators", u"BUILTIN", u"S-1-5-32-544", SidTypeAlias},
      {u"Users", u"BUILTIN", u"S-1-5-32-545", SidTypeAlias},
      {u"Everyone", u"", u"S-1-1-0", SidTypeWellKnownGroup},
      {u"SYSTEM", u"NT AUTHORITY", u"S-1-5-18", SidTypeWellKnownGroup},
      {u"INTERACTIVE", u"NT AUTHORITY", u"S-1-5-4", SidTypeWellKnownGroup},
      {u"Authenticated Users", u"NT AUTHORITY", u"S-1-5-11", SidTypeWellKnownGroup},
  };
}

// Copies `s` into a buffer of *cap characters; false (sizes set) when short.
template <class Ch>
bool FitsText(const std::basic_string<Ch>& s, LPDWORD cap) {
  // Only compares, and AnswerAccount reports the sizes. The terminator counts, so "Users" needs a
  // capacity of 6, and a null capacity counts as too short.
  return cap && *cap >= s.size() + 1;
}

// Call it only after FitsText has agreed. The size it leaves excludes the terminator, unlike the
// size reported for a short buffer.
template <class Ch>
void PutText(const std::basic_string<Ch>& s, Ch* buf, LPDWORD cap) {
  std::copy(s.begin(), s.end(), buf);
  buf[s.size()] = 0;
  *cap = static_cast<DWORD>(s.size());
}

// The two-call answer of LookupAccountName/LookupAccountSid for an account.
template <class Ch>
BOOL AnswerAccount(const std::basic_string<Ch>& domain, const SidBytes* sid, PSID sid_out, LPDWORD sid_cap,
                   const std::basic_string<Ch>* name, Ch* name_out, LPDWORD name_cap, Ch* domain_out,
                   LPDWORD domain_cap, SID_NAME_USE use, PSID_NAME_USE use_out) {
  // Every buffer is checked before the first is written, so a short one leaves the others
  // untouched. A null buffer counts as short, which is how a caller asks for the sizes. Either sid
  // or name may be null when the caller does not want that part.
  bool fits = FitsText(domain, domain_cap) && domain_out;
  if (sid) fits = fits && sid_cap && *sid_cap >= sid->size() && sid_out;
  if (name) fits = fits && FitsText(*name, name_cap) && name_out;
  if (!fits) {
    // Sizes are reported for the buffers that did fit as well, so one retry is enough. "Users"
    // gives 8 for the domain "BUILTIN" and 16 bytes for the SID.
    if (domain_cap) *domain_cap = static_cast<DWORD>(domain.size() + 1);
    if (sid && sid_cap) *sid_cap = static_cast<DWORD>(sid->size());
    if (name && name_cap) *name_cap = static_cast<DWORD>(name->size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  PutText(domain, domain_out, domain_cap);
  if (sid) {
    std::memcpy(sid_out, sid->data(), sid->size());
    *sid_cap = static_cast<DWORD>(sid->size());
  }
  if (name) PutText(*name, name_out, name_cap);
  if (use_out) *use_out = use;
  return TRUE;
}

// "BUILTIN\Users" must match in both parts, while "Users" alone matches in any domain. The text is
// split at its first backslash.
bool FindByName(std::u16string_view text, Account* out) {
  std::u16string_view domain, name = text;
  if (size_t slash = text.find(u'\\'); slash != std::u16string_view::npos) {
    domain = text.substr(0, slash);
    name = text.substr(slash + 1);
  }
  for (Account& a : KnownAccounts()) {
    // An account without a SID could not be answered, so it is passed over.
    if (a.sid.empty() || !EqualsNoCaseAscii(a.name, name)) continue;
    if (!domain.empty() && !EqualsNoCaseAscii(a.domain, domain)) continue;
    *out = std::move(a);
    return true;
  }
  return false;
}

}  // namespace

bool NameOfSid(const SidBytes& sid, AccountName* out) {
  for (Account& a : KnownAccounts()) {
    // Compares the binary forms, so the spelling of the text does not matter.
    if (SidFromText(a.sid) != sid) continue;
    *out = {std::move(a.name), std::move(a.domain), a.use};
    return true;
  }
  return false;
}

}  // namespace vx::security

using vx::security::Account;
using vx::security::SidBytes;

extern "C" BOOL WINAPI LookupAccountNameW(LPCWSTR system, LPCWSTR name, PSID sid, LPDWORD sid_cap, LPWSTR domain,
                                          LPDWORD domain_cap, PSID_NAME_USE use) {
  // Both sizes are required, but the sid and domain buffers may be null to ask for them.
  if (!name || !sid_cap || !domain_cap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (system && *system) {
    SetLastError(ERROR_NONE_MAPPED);  // no other machine is reachable
    return FALSE;
  }
  Account a;
  if (!vx::security::FindByName(vx::WView(name), &a)) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  const SidBytes bytes = vx::security::SidFromText(a.sid);
  return vx::security::AnswerAccount<WCHAR>(a.domain, &bytes, sid, sid_cap, nullptr, nullptr, nullptr, domain,
                                            domain_cap, a.use, use);
}

extern "C" BOOL WINAPI LookupAccountNameA(LPCSTR system, LPCSTR name, PSID sid, LPDWORD sid_cap, LPSTR domain,
                                          LPDWORD domain_cap, PSID_NAME_USE use) {
  if (!name || !sid_cap || !domain_cap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (system && *system) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  Account a;
  // The converted name is a temporary that lives until the call returns. That is long enough,
  // because FindByName keeps no view of it.
  if (!vx::security::FindByName(vx::FromAnsi(name), &a)) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  const SidBytes bytes = vx::security::SidFromText(a.sid);
  // The domain is converted before it is measured, since its ANSI length can differ from its
  // UTF-16 length.
  return vx::security::AnswerAccount<char>(vx::ToAnsi(a.domain), &bytes, sid, sid_cap, nullptr,
                                           nullptr, nullptr, domain, domain_cap, a.use, use);
}

extern "C" BOOL WINAPI LookupAccountSidW(LPCWSTR system, PSID sid, LPWSTR name, LPDWORD name_cap, LPWSTR domain,
                                         LPDWORD domain_cap, PSID_NAME_USE use) {
  // The SID has to be valid before GetLengthSid may read its length below.
  if (!vx::security::ValidSid(sid) || !name_cap || !domain_cap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vx::security::AccountName found;
  const auto* p = static_cast<const unsigned char*>(sid);
  if ((system && *system) || !vx::security::NameOfSid(SidBytes(p, p + GetLengthSid(sid)), &found)) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  // The SID was the question here, so its place stays null and the name is returned with the
  // domain.
  return vx::security::AnswerAccount<WCHAR>(found.domain, nullptr, nullptr, nullptr, &found.name, name, name_cap,
                                            domain, domain_cap, found.use, use);
}

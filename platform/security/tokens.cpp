// The process's access token: its user, its groups and its privileges.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "security_internal.h"
#include "vx/kobject.h"
#include "vx/security.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "winbase.h"
#include "winerror.h"

// Answers the Win32 token and privilege calls from a token held in memory, one for each system
// root the process uses. The open calls wrap a shared TokenState in a TokenHandle together with
// the access granted, and later calls come back to it through Token(), which checks both. Handles
// to one token share its state, so a privilege adjusted through one handle shows through the
// others. User, groups and flags are not written after MakeToken and are read without a lock,
// while the privilege map is read and changed under the token's own mutex.
static_assert(sizeof(SID_AND_ATTRIBUTES) == 16);
// The group array starts at 8, not 4, because its records hold a pointer and need 8-byte alignment
// after the 4-byte count. Privilege records hold only 4-byte fields, so theirs follows the count
// directly. PutSidList and the size sums below rely on these layouts.
static_assert(offsetof(TOKEN_GROUPS, Groups) == 8);
static_assert(sizeof(LUID_AND_ATTRIBUTES) == 12);
static_assert(offsetof(TOKEN_PRIVILEGES, Privileges) == 4);
static_assert(SECURITY_MAX_SID_SIZE == 68);

namespace vx::security {
namespace {

struct Privilege {
  const char16_t* name;
  DWORD luid;
};
// The privileges this machine knows, with their usual identifiers.
constexpr Privilege kPrivileges[] = {
    {u"SeSecurityPrivilege", 8},   {u"SeTakeOwnershipPrivilege", 9},        {u"SeLoadDriverPrivilege", 10},
    {u"SeSystemtimePrivilege", 12}, {u"SeBackupPrivilege", 17},             {u"SeRestorePrivilege", 18},
    {u"SeShutdownPrivilege", 19},  {u"SeDebugPrivilege", 20},               {u"SeChangeNotifyPrivilege", 23},
    {u"SeUndockPrivilege", 25},    {u"SeImpersonatePrivilege", 29},         {u"SeCreateGlobalPrivilege", 30},
    {u"SeIncreaseWorkingSetPrivilege", 33}, {u"SeTimeZonePrivilege", 34},
};

enum class Admin { kEnabled, kDenyOnly, kNone };

// Decides how the token holds the Administrators group. With VX_ELEVATED=1 and "denyonly" the
// answer is kEnabled; with "none" the elevated start counts only if ProcessAccountSid is not
// empty.
Admin AdminSetting() {
  const char* elevated = getenv("VX_ELEVATED");
  // Only the exact text "1" counts. The null test comes first because a string_view cannot be
  // built from a null pointer.
  const bool started_elevated = elevated && std::string_view(elevated) == "1";
  // An administrator's account that consented to an elevation holds the
  // group whatever the system root's own user is.
  if (started_elevated && !ProcessAccountSid().empty()) return Admin::kEnabled;
  const std::string v = SysSetting("user.admin", "enabled");
  if (EqualsNoCaseAscii(v, "denyonly")) {
    // A program started elevated holds the group its user filters out.
    return started_elevated ? Admin::kEnabled : Admin::kDenyOnly;
  }
  // Text other than "denyonly" and "none", a misspelling included, ends as kEnabled.
  if (EqualsNoCaseAscii(v, "none")) return Admin::kNone;
  return Admin::kEnabled;
}

// What a token is: fixed when it is made, except the privilege states.
struct TokenState {
  SidBytes user;
  // Each SID goes with its SE_GROUP_* attributes; the order here is the order TokenGroups reports.
  std::vector<std::pair<SidBytes, DWORD>> groups;
  bool elevated = false;
  bool appContainer = false;
  std::mutex mu;
  // A missing key means the privilege is not held at all; a value of 0 means it is held but
  // switched off, so AdjustTokenPrivileges can still enable it.
  std::map<DWORD, DWORD> privileges;  // luid -> SE_PRIVILEGE_* attributes
};

std::shared_ptr<TokenState> MakeToken() {
  auto t = std::make_shared<TokenState>();
  t->user = SidFromText(FromUtf8(CurrentUserSidText()));
  // Without a usable SID for the current user, a fixed one stands in, so that TokenUser has SID
  // bytes to return.
  if (t->user.empty()) t->user = SidFromText(u"S-1-5-21-1-2-3-1001");
  constexpr DWORD kOn = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
  const Admin admin = AdminSetting();
  // The well-known groups: Everyone here, then Administrators if the setting gives it, then Users,
  // Interactive and Authenticated Users.
  t->groups.push_back({SidFromText(u"S-1-1-0"), kOn});
  if (admin == Admin::kEnabled) t->groups.push_back({SidFromText(u"S-1-5-32-544"), kOn | SE_GROUP_OWNER});
  // Deny-only keeps the group visible in TokenGroups but leaves out SE_GROUP_ENABLED, so
  // CheckTokenMembership does not count it.
  if (admin == Admin::kDenyOnly) t->groups.push_back({SidFromText(u"S-1-5-32-544"), SE_GROUP_USE_FOR_DENY_ONLY});
  t->groups.push_back({SidFromText(u"S-1-5-32-545"), kOn});
  t->groups.push_back({SidFromText(u"S-1-5-4"), kOn});
  t->groups.push_back({SidFromText(u"S-1-5-11"), kOn});
  t->elevated = admin == Admin::kEnabled;
  t->appContainer = EqualsNoCaseAscii(SysSetting("process.appcontainer", "no"), "yes");
  // A standard user's privileges; an elevated administrator holds more.
  for (DWORD luid : {19u, 25u, 33u, 34u}) t->privileges[luid] = 0;
  // This one is on from the start, while the four above are held but off. A standard token
  // therefore has five entries.
  t->privileges[23] = SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT;
  if (t->elevated) {
    // Elevation adds these seven switched off and the next two switched on, which brings the token
    // to 14 privileges, the whole of kPrivileges.
    for (DWORD luid : {8u, 9u, 10u, 12u, 17u, 18u, 20u}) t->privileges[luid] = 0;
    for (DWORD luid : {29u, 30u}) t->privileges[luid] = SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT;
  }
  return t;
}

// The process token of each system root this process has used, made on
// first use so that a test's settings for a root hold, and made again for
// a user switched to since.
std::shared_ptr<TokenState> ProcessToken() {
  struct Slot {
    std::shared_ptr<TokenState> token;
    // The user generation the token was made under; a different current value makes the token
    // stale.
    unsigned user = 0;
  };
  static std::mutex mu;
  // The map is allocated and not freed, so it is still there for calls made while static objects
  // are being destroyed.
  static auto* tokens = new std::map<std::string, Slot>;
  std::lock_guard lk(mu);
  auto& slot = (*tokens)[SysRootDir()];
  const unsigned user = CurrentUserGeneration();
  // Replacing the slot leaves open handles alone: they keep the old token alive through their
  // shared pointers. Privilege changes made on the old token do not carry over to the new one.
  if (!slot.token || slot.user != user) slot = Slot{MakeToken(), user};
  return slot.token;
}

// One handle to a token, with the access it was opened for.
class TokenHandle : public KObject {
 public:
  TokenHandle(std::shared_ptr<TokenState> s, DWORD access) : state(std::move(s)), access(access) {}
  std::shared_ptr<TokenState> state;
  DWORD access;
};

// Turns a handle into its token object, or sets the last error and returns null, so callers need
// only return FALSE.
std::shared_ptr<TokenHandle> Token(HANDLE h, DWORD need) {
  auto t = ObjectAs<TokenHandle>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Every needed bit must have been granted. A handle opened with TOKEN_ADJUST_PRIVILEGES alone
  // fails here when TOKEN_QUERY is asked for as well.
  if ((t->access & need) != need) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return t;
}

// Token() compares specific token rights, so generic ones are widened once, at opening. The bits
// are added to what was asked for. GENERIC_WRITE by itself brings no TOKEN_QUERY, so such a handle
// can adjust privileges but not read them.
DWORD Normalised(DWORD access) {
  if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= TOKEN_ALL_ACCESS;
  if (access & GENERIC_READ) access |= TOKEN_READ;
  if (access & GENERIC_WRITE) access |= TOKEN_ADJUST_PRIVILEGES | TOKEN_ADJUST_GROUPS | TOKEN_ADJUST_DEFAULT;
  return access;
}

// Lays out SID_AND_ATTRIBUTES records followed by the SIDs they point at.
BOOL PutSidList(const std::vector<std::pair<const SidBytes*, DWORD>>& list, size_t head, BYTE* buf, DWORD cap,
                PDWORD need_out, SID_AND_ATTRIBUTES* records) {
  // `head` is the room the caller needs before the records. With head 8 and SIDs of 12 and 16
  // bytes the need is 8 + 32 + 28 = 68, and the SIDs land at offsets 40 and 52.
  size_t need = head + list.size() * sizeof(SID_AND_ATTRIBUTES);
  for (const auto& e : list) need += e.first->size();
  if (need_out) *need_out = static_cast<DWORD>(need);
  // The size has been reported by now, so a query with no buffer fails but still learns it.
  // `records` may be null up to this point and is not touched before the check passes.
  if (!buf || cap < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  size_t at = head + list.size() * sizeof(SID_AND_ATTRIBUTES);
  for (size_t i = 0; i < list.size(); ++i) {
    std::memcpy(buf + at, list[i].first->data(), list[i].first->size());
    // The pointer leads into the caller's own buffer, so it holds only while that buffer stays in
    // place; copying the bytes elsewhere does not move it along.
    records[i].Sid = buf + at;
    records[i].Attributes = list[i].second;
    at += list[i].first->size();
  }
  return TRUE;
}

}  // namespace

bool ProcessPrivilegeEnabled(DWORD luid) {
  // This asks the process token even while the calling thread impersonates another one.
  auto t = ProcessToken();
  std::lock_guard lk(t->mu);
  auto it = t->privileges.find(luid);
  return it != t->privileges.end() && (it->second & SE_PRIVILEGE_ENABLED);
}

}  // namespace vx::security

using vx::security::Token;

extern "C" BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The comparison is by handle value, so what passes is the value GetCurrentProcess returns.
  if (process != GetCurrentProcess()) {
    // Other processes' tokens are not open to this one.
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *out = vx::NewHandle(std::make_shared<vx::security::TokenHandle>(vx::security::ProcessToken(),
                                                                    vx::security::Normalised(access)));
  return TRUE;
}

namespace {
// The token the calling thread impersonates; none while it runs as the
// process.
thread_local std::shared_ptr<vx::security::TokenState> t_impersonated;
}  // namespace

extern "C" BOOL WINAPI OpenThreadToken(HANDLE thread, DWORD access, BOOL, PHANDLE out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = nullptr;
  if (thread != GetCurrentThread() || !t_impersonated) {
    // Callers commonly take ERROR_NO_TOKEN as the cue to open the process token instead, so it is
    // kept apart from other failures.
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  *out = vx::NewHandle(std::make_shared<vx::security::TokenHandle>(t_impersonated, vx::security::Normalised(access)));
  return TRUE;
}

extern "C" BOOL WINAPI ImpersonateLoggedOnUser(HANDLE token) {
  auto t = Token(token, TOKEN_QUERY);
  if (!t) return FALSE;
  // The thread shares the state rather than copying it. Impersonation outlives the closing of the
  // handle, and privilege changes on that token are seen by both sides.
  t_impersonated = t->state;
  return TRUE;
}

extern "C" BOOL WINAPI RevertToSelf() {
  t_impersonated.reset();
  return TRUE;
}

extern "C" BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS cls, LPVOID info, DWORD cap,
                                           PDWORD need) {
  auto t = Token(token, TOKEN_QUERY);
  if (!t) return FALSE;
  // The size pointer is required even with a large enough buffer, since the cases below write
  // through it unconditionally.
  if (!need) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* buf = static_cast<BYTE*>(info);
  vx::security::TokenState& s = *t->state;
  switch (cls) {
    case TokenUser:
      return vx::security::PutSidList({{&s.user, 0}}, 0, buf, cap, need,
                                      reinterpret_cast<SID_AND_ATTRIBUTES*>(buf));
    case TokenGroups: {
      std::vector<std::pair<const vx::security::SidBytes*, DWORD>> list;
      for (const auto& g : s.groups) list.push_back({&g.first, g.second});
      // The size query passes no buffer: no record address is formed then.
      if (!vx::security::PutSidList(list, offsetof(TOKEN_GROUPS, Groups), buf, cap, need,
                                    buf ? reinterpret_cast<TOKEN_GROUPS*>(buf)->Groups : nullptr))
        return FALSE;
      // The count is written only after PutSidList has accepted the buffer, so `buf` is not null
      // here.
      reinterpret_cast<TOKEN_GROUPS*>(buf)->GroupCount = static_cast<DWORD>(list.size());
      return TRUE;
    }
    case TokenPrivileges: {
      // The lock spans sizing and copying, so the count and the records agree even if another
      // thread removes a privilege. Five privileges take 4 + 5 * 12 = 64 bytes.
      std::lock_guard lk(s.mu);
      const size_t size = offsetof(TOKEN_PRIVILEGES, Privileges) + s.privileges.size() * sizeof(LUID_AND_ATTRIBUTES);
      *need = static_cast<DWORD>(size);
      if (!buf || cap < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      auto* tp = reinterpret_cast<TOKEN_PRIVILEGES*>(buf);
      tp->PrivilegeCount = static_cast<DWORD>(s.privileges.size());
      DWORD i = 0;
      for (const auto& [luid, attrs] : s.privileges) {
        LUID_AND_ATTRIBUTES la{{luid, 0}, attrs};
        std::memcpy(&tp->Privileges[i++], &la, sizeof la);
      }
      return TRUE;
    }
    case TokenElevation:
      *need = sizeof(TOKEN_ELEVATION);
      if (!buf || cap < sizeof(TOKEN_ELEVATION)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      reinterpret_cast<TOKEN_ELEVATION*>(buf)->TokenIsElevated = s.elevated;
      return TRUE;
    case TokenIsAppContainer:
      *need = sizeof(DWORD);
      if (!buf || cap < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      *reinterpret_cast<DWORD*>(buf) = s.appContainer ? 1 : 0;
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

extern "C" BOOL WINAPI CheckTokenMembership(HANDLE token, PSID sid, PBOOL member) {
  if (!member || !vx::security::ValidSid(sid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<vx::security::TokenState> s;
  if (token) {
    auto t = Token(token, TOKEN_QUERY);
    if (!t) return FALSE;
    s = t->state;
  } else {
    s = vx::security::ProcessToken();
  }
  const auto* p = static_cast<const BYTE*>(sid);
  // The copy takes exactly the SID's own length, so the comparisons below are between whole SIDs.
  const vx::security::SidBytes want(p, p + GetLengthSid(sid));
  *member = want == s->user;
  for (const auto& g : s->groups)
    if (g.first == want && (g.second & SE_GROUP_ENABLED) && !(g.second & SE_GROUP_USE_FOR_DENY_ONLY)) *member = TRUE;
  return TRUE;
}

extern "C" BOOL WINAPI AdjustTokenPrivileges(HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES state, DWORD cap,
                                             PTOKEN_PRIVILEGES previous, PDWORD need) {
  // Asking for the previous state reads the token as well as changing it, so that needs
  // TOKEN_QUERY too.
  auto t = Token(token, TOKEN_ADJUST_PRIVILEGES | (previous ? TOKEN_QUERY : 0));
  if (!t) return FALSE;
  if (!disable_all && !state) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vx::security::TokenState& s = *t->state;
  // Held to the end, so that collecting the changes, reporting the old values and applying the new
  // ones form one step for other threads.
  std::lock_guard lk(s.mu);
  // The changes asked for, as (luid, new attributes); records are read by
  // copy since the caller's may be packed.
  std::vector<std::pair<DWORD, DWORD>> changes;
  bool all_assigned = true;
  if (disable_all) {
    // `state` is ignored in this mode, and privileges already off are left out, so they do not
    // appear in `previous` either.
    for (const auto& [luid, attrs] : s.privileges)
      if (attrs & SE_PRIVILEGE_ENABLED) changes.push_back({luid, attrs & ~SE_PRIVILEGE_ENABLED});
  } else {
    for (DWORD i = 0; i < state->PrivilegeCount; ++i) {
      LUID_AND_ATTRIBUTES la;
      std::memcpy(&la, &state->Privileges[i], sizeof la);
      // The map is keyed by the low half alone, so an identifier with a nonzero high half must be
      // turned away before the lookup.
      auto it = la.Luid.HighPart == 0 ? s.privileges.find(la.Luid.LowPart) : s.privileges.end();
      if (it == s.privileges.end()) {
        all_assigned = false;
        continue;
      }
      // Only the enabled bit is taken from the caller. A privilege held as enabled and enabled by
      // default (3) becomes 1 when asked for 0, and asking for 2 gives 3 again, which is no
      // change.
      const DWORD now = (it->second & ~SE_PRIVILEGE_ENABLED) | (la.Attributes & SE_PRIVILEGE_ENABLED);
      if (la.Attributes & SE_PRIVILEGE_REMOVED)
        changes.push_back({it->first, SE_PRIVILEGE_REMOVED});
      else if (now != it->second)
        changes.push_back({it->first, now});
    }
  }
  if (previous) {
    const size_t size = offsetof(TOKEN_PRIVILEGES, Privileges) + changes.size() * sizeof(LUID_AND_ATTRIBUTES);
    if (need) *need = static_cast<DWORD>(size);
    // Nothing has been applied yet, so a buffer that is too small leaves the token as it was.
    if (cap < size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    previous->PrivilegeCount = static_cast<DWORD>(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
      // The map still has the old attributes here, which is why this loop must run before the one
      // that applies the changes.
      LUID_AND_ATTRIBUTES la{{changes[i].first, 0}, s.privileges[changes[i].first]};
      std::memcpy(&previous->Privileges[i], &la, sizeof la);
    }
  }
  for (const auto& [luid, attrs] : changes) {
    if (attrs == SE_PRIVILEGE_REMOVED)
      s.privileges.erase(luid);
    else
      s.privileges[luid] = attrs;
  }
  // TRUE covers a partial result too, so the last error is set on success as well; the caller has
  // to read it to learn whether a privilege was not held.
  SetLastError(all_assigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

extern "C" BOOL WINAPI LookupPrivilegeValueW(LPCWSTR system, LPCWSTR name, PLUID luid) {
  if (!name || !luid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the local table is searched, so a lookup naming a system fails whatever the privilege.
  if (system && *system) {
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
  }
  for (const auto& p : vx::security::kPrivileges)
    if (vx::EqualsNoCaseAscii(vx::WView(name), p.name)) {
      *luid = {p.luid, 0};
      return TRUE;
    }
  SetLastError(ERROR_NO_SUCH_PRIVILEGE);
  return FALSE;
}

extern "C" BOOL WINAPI LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string w = vx::FromAnsi(name);
  const std::u16string sys = system ? vx::FromAnsi(system) : std::u16string();
  // A null system name stays null, and `luid` is checked in the wide version.
  return LookupPrivilegeValueW(system ? sys.c_str() : nullptr, w.c_str(), luid);
}

extern "C" BOOL WINAPI LookupPrivilegeNameW(LPCWSTR system, PLUID luid, LPWSTR name, LPDWORD cap) {
  if (!luid || !cap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (const auto& p : vx::security::kPrivileges) {
    if (luid->HighPart != 0 || luid->LowPart != p.luid || (system && *system)) continue;
    const std::u16string_view n = p.name;
    // `cap` counts characters. For SeDebugPrivilege, 16 letters, a short buffer gets 17 back with
    // the terminator counted, while success reports 16 without it.
    if (!name || *cap < n.size() + 1) {
      *cap = static_cast<DWORD>(n.size() + 1);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::copy(n.begin(), n.end(), name);
    name[n.size()] = 0;
    *cap = static_cast<DWORD>(n.size());
    return TRUE;
  }
  SetLastError(ERROR_NO_SUCH_PRIVILEGE);
  return FALSE;
}

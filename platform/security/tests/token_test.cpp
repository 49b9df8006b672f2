// The process token: its user (the key HKEY_CURRENT_USER stands on), its
// groups as the administrator setting makes them, SIDs as text, account
// names and privileges.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sddl.h"
#include "secext.h"
#include "temp_sysroot.h"
#include "vx/security.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "windows.h"
#include "winerror.h"

namespace {

// Runs the token, SID, account and privilege calls against settings and a registry under a
// temporary root. Tests write the settings they depend on first, then open the process token,
// since a token takes its shape when it is made. Open gives the handle, Info reads one class of
// information from it, and Text turns a SID found there into a string to compare. The tests after
// the fixture make their own root and reach some calls through modules loaded at run time, or ask
// for a restart that is only recorded.
class Token : public ::testing::Test {
 protected:
  vx::test::TempSysRoot root_;

  // GetTokenInformation the two-call way: the first call must fail with
  // ERROR_INSUFFICIENT_BUFFER and the size needed.
  static std::vector<BYTE> Info(HANDLE token, TOKEN_INFORMATION_CLASS cls) {
    DWORD need = 0;
    EXPECT_FALSE(GetTokenInformation(token, cls, nullptr, 0, &need));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // SID pointers in the answer point into this same buffer, so the caller must keep the vector
    // alive while it uses them.
    std::vector<BYTE> buf(need);
    DWORD got = 0;
    EXPECT_TRUE(GetTokenInformation(token, cls, buf.data(), need, &got));
    EXPECT_EQ(got, need);
    return buf;
  }
  static std::u16string Text(PSID sid) {
    LPWSTR s = nullptr;
    if (!ConvertSidToStringSidW(sid, &s)) return u"<none>";
    std::u16string out(s);
    LocalFree(s);
    return out;
  }
  // The caller closes the handle. A failed open is reported but does not stop the test, which then
  // goes on with whatever the call left in t, null at first.
  static HANDLE Open(DWORD access) {
    HANDLE t = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), access, &t));
    return t;
  }
};

TEST_F(Token, UserIsTheOwnerOfTheCurrentUserHive) {
  // Set before the first Open, because the token would otherwise already carry another user.
  vx::SetSysSetting("user.sid", "S-1-5-21-11-22-33-1500");
  HANDLE t = Open(TOKEN_QUERY);
  std::vector<BYTE> buf = Info(t, TokenUser);
  const auto* user = reinterpret_cast<TOKEN_USER*>(buf.data());
  ASSERT_TRUE(IsValidSid(user->User.Sid));
  const std::u16string sid = Text(user->User.Sid);
  EXPECT_EQ(sid, u"S-1-5-21-11-22-33-1500");
  CloseHandle(t);

  // A value written through HKEY_CURRENT_USER is found under that SID.
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VxToken", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, (sid + u"\\Software\\VxToken").c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

// Switching the current user in a running process: the next token, the
// user's name and HKEY_CURRENT_USER follow it, also in a thread that used
// the first user's hive already; a token opened before keeps its user.
TEST_F(Token, SwitchedUserGetsItsOwnTokenNameAndHive) {
  ASSERT_TRUE(vx::SetCurrentUser("Alice", "S-1-5-21-11-22-33-1001"));
  HANDLE before = Open(TOKEN_QUERY);
  // ASSERT in a lambda leaves only the lambda, so after a failure here the test runs on; the reads
  // through HKEY_USERS below then show the missing value. Both calls run on the same thread, so
  // the second must let go of the hive the first one used.
  auto put = [](DWORD who) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VxWho", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, u"Who", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&who), 4), ERROR_SUCCESS);
    RegCloseKey(k);
  };
  put(1001);
  ASSERT_TRUE(vx::SetCurrentUser("Bob", "S-1-5-21-11-22-33-1002"));
  put(1002);

  struct Case {
    const char16_t* sid;
    DWORD who;
  } cases[] = {{u"S-1-5-21-11-22-33-1001", 1001}, {u"S-1-5-21-11-22-33-1002", 1002}};
  for (const Case& c : cases) {
    // who starts at 0, which is neither 1001 nor 1002, so a value that was not read cannot match.
    DWORD who = 0, size = 4;
    EXPECT_EQ(RegGetValueW(HKEY_USERS, (std::u16string(c.sid) + u"\\Software\\VxWho").c_str(), u"Who",
                           RRF_RT_REG_DWORD, nullptr, &who, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(who, c.who) << vx::ToUtf8(c.sid);
  }
  WCHAR name[32] = {};
  DWORD n = 32;
  ASSERT_TRUE(GetUserNameW(name, &n));
  EXPECT_EQ(std::u16string(name), u"Bob");
  HANDLE after = Open(TOKEN_QUERY);
  // Both tokens are read after the switch: the handle from before must still name Alice although
  // the process user is now Bob.
  std::vector<BYTE> now = Info(after, TokenUser), then = Info(before, TokenUser);
  EXPECT_EQ(Text(reinterpret_cast<TOKEN_USER*>(now.data())->User.Sid), u"S-1-5-21-11-22-33-1002");
  EXPECT_EQ(Text(reinterpret_cast<TOKEN_USER*>(then.data())->User.Sid), u"S-1-5-21-11-22-33-1001");
  CloseHandle(after);
  CloseHandle(before);
  EXPECT_FALSE(vx::SetCurrentUser("", "S-1-5-21-11-22-33-1003"));
}

// A thread impersonating another user's token answers that token, other
// threads and the reverted thread have none, and HKEY_CURRENT_USER stays the
// process user's.
TEST_F(Token, ImpersonationGivesTheThreadItsToken) {
  ASSERT_TRUE(vx::SetCurrentUser("Alice", "S-1-5-21-11-22-33-1001"));
  // Opened while Alice is the current user. The switch to Bob that follows makes the thread's
  // token and the process's differ, which the checks below depend on.
  HANDLE alice = Open(TOKEN_QUERY);
  ASSERT_TRUE(vx::SetCurrentUser("Bob", "S-1-5-21-11-22-33-1002"));
  // Answers the SID of the calling thread's token, "none" when the thread has no token, or "error"
  // for another failure. It looks at whichever thread runs it, so the same lambda serves the main
  // thread and the second one.
  auto threadUser = [] {
    HANDLE t = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &t))
      return std::u16string(GetLastError() == ERROR_NO_TOKEN ? u"none" : u"error");
    std::vector<BYTE> buf = Info(t, TokenUser);
    CloseHandle(t);
    return Text(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid);
  };
  EXPECT_EQ(threadUser(), u"none");
  ASSERT_TRUE(ImpersonateLoggedOnUser(alice));
  EXPECT_EQ(threadUser(), u"S-1-5-21-11-22-33-1001");
  std::u16string other;
  // The join comes before other is read, so the write through the reference is finished by then.
  std::thread([&] { other = threadUser(); }).join();
  EXPECT_EQ(other, u"none");
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VxImpersonated", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  // The key lies under Bob's SID, 1002, although the thread was impersonating Alice, 1001, when it
  // was created.
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"S-1-5-21-11-22-33-1002\\Software\\VxImpersonated", 0, KEY_READ, &k),
            ERROR_SUCCESS);
  RegCloseKey(k);
  // Impersonation belongs to the thread, not to this test, so it must end here; a later test on
  // this thread could otherwise run with Alice's token.
  ASSERT_TRUE(RevertToSelf());
  EXPECT_EQ(threadUser(), u"none");
  EXPECT_FALSE(ImpersonateLoggedOnUser(nullptr));
  CloseHandle(alice);
}

TEST_F(Token, AdministratorsGroupFollowsTheSetting) {
  // "denyonly" is the case that tells listing from membership: the group is present in the token,
  // yet the membership check says FALSE and the token is not elevated. For "none" the attributes
  // are 0, the value the search below starts with.
  struct Case {
    const char* setting;
    bool present;
    DWORD attributes;  // of the group when present
    BOOL member;
    DWORD elevated;
  } cases[] = {
      {"enabled", true, SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED | SE_GROUP_OWNER, TRUE, 1},
      {"denyonly", true, SE_GROUP_USE_FOR_DENY_ONLY, FALSE, 0},
      {"none", false, 0, FALSE, 0},
  };
  for (const Case& c : cases) {
    vx::test::TempSysRoot root;  // a token is made once per root
    vx::SetSysSetting("user.admin", c.setting);
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    // Only the first two of the eight numbers count, 32 and 544, which with the NT authority 5
    // give S-1-5-32-544.
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &admins));
    EXPECT_EQ(Text(admins), u"S-1-5-32-544");

    HANDLE t = Open(TOKEN_QUERY);
    std::vector<BYTE> buf = Info(t, TokenGroups);
    const auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buf.data());
    bool present = false;
    DWORD attributes = 0;
    for (DWORD i = 0; i < groups->GroupCount; ++i)
      if (EqualSid(groups->Groups[i].Sid, admins)) {
        present = true;
        attributes = groups->Groups[i].Attributes;
      }
    EXPECT_EQ(present, c.present) << c.setting;
    EXPECT_EQ(attributes, c.attributes) << c.setting;

    // -1 is neither TRUE nor FALSE, so a call that succeeds without writing the answer fails the
    // comparison. The null token below means the caller's own.
    BOOL member = -1;
    ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
    EXPECT_EQ(member, c.member) << c.setting;
    TOKEN_ELEVATION elevation{};
    DWORD got = 0;
    ASSERT_TRUE(GetTokenInformation(t, TokenElevation, &elevation, sizeof elevation, &got));
    EXPECT_EQ(elevation.TokenIsElevated, c.elevated) << c.setting;
    CloseHandle(t);
    FreeSid(admins);
  }
}

TEST_F(Token, AppContainerFollowsTheSetting) {
  // The empty string stands for a setting that is not written, which must answer the same as "no".
  for (const char* setting : {"yes", "no", ""}) {
    vx::test::TempSysRoot root;  // a token is made once per root
    if (*setting) vx::SetSysSetting("process.appcontainer", setting);
    HANDLE t = Open(TOKEN_QUERY);
    // 7 is neither possible answer. The first call offers 2 bytes, too few for a DWORD, and must
    // fail while still reporting the 4 it needs.
    DWORD value = 7, got = 0;
    EXPECT_FALSE(GetTokenInformation(t, TokenIsAppContainer, &value, 2, &got));
    EXPECT_EQ(got, sizeof(DWORD));
    ASSERT_TRUE(GetTokenInformation(t, TokenIsAppContainer, &value, sizeof value, &got));
    EXPECT_EQ(value, std::string(setting) == "yes" ? 1u : 0u) << setting;
    CloseHandle(t);
  }
}

TEST_F(Token, SidTextRoundTrip) {
  // The rows mark the limits of a SID. A part may reach 4294967295 but not one more, and there may
  // be 15 parts after the authority but not 16, or none at all as in S-1-5. An authority too large
  // for 32 bits is written in hex. Lower case and the alias BA are read, but come back in the full
  // upper-case form.
  struct Case {
    const char16_t* in;
    const char16_t* out;  // null: not a SID
  } cases[] = {
      {u"S-1-5-32-544", u"S-1-5-32-544"},
      {u"s-1-1-0", u"S-1-1-0"},
      {u"BA", u"S-1-5-32-544"},
      {u"S-1-0x123456789ABC-7", u"S-1-0x123456789ABC-7"},
      {u"S-1-5-21-4294967295", u"S-1-5-21-4294967295"},
      {u"S-1-5", u"S-1-5"},
      {u"S-1-5-21-4294967296", nullptr},
      {u"S-2-5-32", nullptr},
      {u"S-1-5-", nullptr},
      {u"S-1-5-x", nullptr},
      {u"S-1", nullptr},
      {u"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15", u"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15"},
      {u"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16", nullptr},
  };
  for (const Case& c : cases) {
    PSID sid = nullptr;
    const BOOL ok = ConvertStringSidToSidW(c.in, &sid);
    EXPECT_EQ(ok, c.out != nullptr) << vx::ToUtf8(c.in);
    if (!ok) {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SID));
      continue;
    }
    EXPECT_EQ(Text(sid), c.out);
    LocalFree(sid);
  }
}

TEST_F(Token, AccountNames) {
  vx::SetSysSetting("user.name", "Alice");
  vx::SetSysSetting("computer.name", "PRINTHOST");
  // The machine's own SID is this one without its last part, so the name PRINTHOST must map to
  // S-1-5-21-7-8-9.
  vx::SetSysSetting("user.sid", "S-1-5-21-7-8-9-1001");
  struct Case {
    const char16_t* name;
    const char16_t* sid;  // null: unknown
    const char16_t* domain;
    SID_NAME_USE use;
  } cases[] = {
      {u"Alice", u"S-1-5-21-7-8-9-1001", u"PRINTHOST", SidTypeUser},
      {u"printhost\\ALICE", u"S-1-5-21-7-8-9-1001", u"PRINTHOST", SidTypeUser},
      {u"PRINTHOST", u"S-1-5-21-7-8-9", u"PRINTHOST", SidTypeDomain},
      {u"BUILTIN\\Administrators", u"S-1-5-32-544", u"BUILTIN", SidTypeAlias},
      {u"Everyone", u"S-1-1-0", u"", SidTypeWellKnownGroup},
      {u"Bob", nullptr, nullptr, SidTypeUser},
      {u"OTHERHOST\\Alice", nullptr, nullptr, SidTypeUser},
  };
  for (const Case& c : cases) {
    DWORD sid_size = 0, domain_size = 0;
    SID_NAME_USE use{};
    // With both sizes 0, one failing call reports the room needed for the SID and for the domain.
    // An unknown name fails here too, but with ERROR_NONE_MAPPED and no second call.
    EXPECT_FALSE(LookupAccountNameW(nullptr, c.name, nullptr, &sid_size, nullptr, &domain_size, &use));
    if (!c.sid) {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_NONE_MAPPED));
      continue;
    }
    ASSERT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // The size asked for counts the terminator and the length written does not: PRINTHOST gives 10
    // here and 9 after the second call, and the empty domain of Everyone gives 1 and then 0.
    EXPECT_EQ(domain_size, std::u16string_view(c.domain).size() + 1);
    std::vector<BYTE> sid(sid_size);
    std::u16string domain(domain_size, u'#');
    ASSERT_TRUE(LookupAccountNameW(nullptr, c.name, sid.data(), &sid_size, domain.data(), &domain_size, &use));
    EXPECT_EQ(Text(sid.data()), c.sid);
    // domain still holds the terminator as its last character, so it is compared through c_str()
    // and not as a whole.
    EXPECT_EQ(std::u16string(domain.c_str()), c.domain);
    EXPECT_EQ(domain_size, std::u16string_view(c.domain).size());
    EXPECT_EQ(use, c.use);

    WCHAR name[64], dom[64];
    DWORD n = 64, d = 64;
    ASSERT_TRUE(LookupAccountSidW(nullptr, sid.data(), name, &n, dom, &d, &use));
    EXPECT_EQ(std::u16string(dom), c.domain);
  }
  // The ANSI form through the code page.
  char domain[32];
  DWORD sid_size = SECURITY_MAX_SID_SIZE, domain_size = sizeof domain;
  BYTE sid[SECURITY_MAX_SID_SIZE];
  SID_NAME_USE use{};
  ASSERT_TRUE(LookupAccountNameA(nullptr, "Alice", sid, &sid_size, domain, &domain_size, &use));
  EXPECT_STREQ(domain, "PRINTHOST");
  LPSTR text = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidA(sid, &text));
  EXPECT_STREQ(text, "S-1-5-21-7-8-9-1001");
  LocalFree(text);
}

// The token's privilege states are shared by its handles, as the shutdown
// privilege a program enables before asking for a restart.
TEST_F(Token, PrivilegesAreAdjustedForTheProcess) {
  // Without the administrator setting the token holds the shutdown privilege, though disabled, and
  // does not hold the debug privilege; the test needs one of each.
  vx::SetSysSetting("user.admin", "none");
  LUID shutdown{}, debug{};
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &shutdown));
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &debug));
  LUID none{};
  EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &none));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_SUCH_PRIVILEGE));
  // Answers the attributes of a privilege, where 0 means held but disabled, so -1 is kept for one
  // that is not in the token. The entry is copied out with memcpy, which asks nothing of its
  // alignment in the byte buffer.
  auto state_of = [](HANDLE t, LUID luid) -> long {
    std::vector<BYTE> buf = Info(t, TokenPrivileges);
    const auto* tp = reinterpret_cast<TOKEN_PRIVILEGES*>(buf.data());
    for (DWORD i = 0; i < tp->PrivilegeCount; ++i) {
      LUID_AND_ATTRIBUTES la;
      memcpy(&la, &tp->Privileges[i], sizeof la);
      if (la.Luid.LowPart == luid.LowPart && la.Luid.HighPart == luid.HighPart) return la.Attributes;
    }
    return -1;  // not held
  };

  // Changes go through adjust and are read back through query, which shows that the state sits in
  // the token and not in the handle.
  HANDLE adjust = Open(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
  HANDLE query = Open(TOKEN_QUERY);
  EXPECT_EQ(state_of(query, shutdown), 0);
  EXPECT_EQ(state_of(query, debug), -1);

  TOKEN_PRIVILEGES tp{1, {{shutdown, SE_PRIVILEGE_ENABLED}}};
  TOKEN_PRIVILEGES previous{};
  DWORD need = 0;
  // previous has room for one entry, which is enough because the request names one privilege. It
  // counts 1 since the state really changed from disabled to enabled.
  ASSERT_TRUE(AdjustTokenPrivileges(adjust, FALSE, &tp, sizeof previous, &previous, &need));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(previous.PrivilegeCount, 1u);
  EXPECT_EQ(state_of(query, shutdown), SE_PRIVILEGE_ENABLED);

  // A privilege the token does not hold: success, but not all assigned.
  TOKEN_PRIVILEGES dbg{1, {{debug, SE_PRIVILEGE_ENABLED}}};
  // The return value alone does not tell whether the privilege was granted; the last error has to
  // be read as well.
  ASSERT_TRUE(AdjustTokenPrivileges(adjust, FALSE, &dbg, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ALL_ASSIGNED));
  EXPECT_EQ(state_of(query, debug), -1);

  // Adjusting needs the right to adjust.
  EXPECT_FALSE(AdjustTokenPrivileges(query, TRUE, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  // TRUE disables every privilege and the null list is not used. Shutdown goes back to 0, still
  // held, and not to -1.
  ASSERT_TRUE(AdjustTokenPrivileges(adjust, TRUE, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(state_of(query, shutdown), 0);
  CloseHandle(adjust);
  CloseHandle(query);

  HANDLE thread_token = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &thread_token));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_TOKEN));
}

}  // namespace

namespace {

// A module that loads "ADVAPI32.DLL" from the system folder and binds the
// SID text conversion by name.
TEST(AdvapiModule, BindsTheSecurityCallsByName) {
  vx::test::TempSysRoot root;
  HMODULE m = LoadLibraryW(u"C:\\Windows\\System32\\ADVAPI32.DLL");
  ASSERT_NE(m, nullptr);
  using ToText = BOOL(WINAPI*)(PSID, LPWSTR*);
  // GetProcAddress returns a pointer of a general function type, so the signature and calling
  // convention in ToText must match the exported function exactly.
  auto to_text = reinterpret_cast<ToText>(reinterpret_cast<void*>(GetProcAddress(m, "ConvertSidToStringSidW")));
  ASSERT_NE(to_text, nullptr);
  PSID sid = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(u"WD", &sid));
  LPWSTR text = nullptr;
  // The SID comes from the directly called function and goes to the one bound by name, so both
  // must agree on its layout. LocalFree below must likewise accept the text this call allocates.
  ASSERT_TRUE(to_text(sid, &text));
  EXPECT_EQ(std::u16string(text), u"S-1-1-0");
  LocalFree(text);
  LocalFree(sid);
  FreeLibrary(m);
}

}  // namespace

namespace {

// A restart asked for the way an installer does: the shutdown privilege
// first, the request recorded instead of run.
TEST(Shutdown, RestartNeedsTheEnabledPrivilegeAndIsRecorded) {
  vx::test::TempSysRoot root;
  // Asked before the privilege is enabled, so it must fail, and the empty setting checked next
  // shows that a refused request leaves no record.
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRIVILEGE_NOT_HELD));
  EXPECT_EQ(vx::SysSetting("exitwindows.flags", ""), "");
  HANDLE t = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &t));
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &tp.Privileges[0].Luid));
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  ASSERT_TRUE(AdjustTokenPrivileges(t, FALSE, &tp, 0, nullptr, nullptr));
  // The handle can go before the restart is asked for, because the enabled state stays with the
  // process token.
  CloseHandle(t);
  ASSERT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  // The flags are recorded as decimal text; EWX_REBOOT is 2.
  EXPECT_EQ(vx::SysSetting("exitwindows.flags", ""), "2");
}

TEST(UserNames, FormsOfALocalAccountAndOfADomainAccount) {
  vx::test::TempSysRoot root;
  vx::SetSysSetting("user.name", "alice");
  vx::SetSysSetting("computer.name", "PRINTHOST");
  HMODULE secur = LoadLibraryW(u"Secur32.dll");
  ASSERT_NE(secur, nullptr);
  using Fn = BOOLEAN(WINAPI*)(EXTENDED_NAME_FORMAT, LPSTR, PULONG);
  auto get = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(secur, "GetUserNameExA")));
  ASSERT_NE(get, nullptr);
  char buf[256];
  // PRINTHOST\alice has 9 + 1 + 5 = 15 characters. The failing call reports 16, with the
  // terminator, and the successful one 15, without it.
  ULONG n = 4;
  EXPECT_FALSE(get(NameSamCompatible, buf, &n));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(n, 16u);
  n = sizeof buf;
  ASSERT_TRUE(get(NameSamCompatible, buf, &n));
  EXPECT_STREQ(buf, "PRINTHOST\\alice");
  EXPECT_EQ(n, 15u);
  // The call writes its result length to n, so the buffer size has to be set again before each
  // use.
  n = sizeof buf;
  EXPECT_FALSE(get(NameUserPrincipal, buf, &n));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NONE_MAPPED));
  // The account has a principal name only once this setting exists; before it, the same request
  // answered ERROR_NONE_MAPPED.
  vx::SetSysSetting("user.upn", "alice@corp.example");
  n = sizeof buf;
  ASSERT_TRUE(get(NameUserPrincipal, buf, &n));
  EXPECT_STREQ(buf, "alice@corp.example");
  FreeLibrary(secur);
}

}  // namespace

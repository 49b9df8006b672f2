/*
 * Exercises the wide registry calls against a temporary system root, from single queries up to
 * concurrent writers, killed processes and a damaged database. Most tests use a fixture that
 * supplies the root and helpers to create keys, store values and list subkeys; many then run a
 * table of cases whose label is printed on failure. The cross-process tests start this same
 * program again with an environment variable set, and a static initializer diverts that copy into
 * the child's work before any test can run. Parent and child then communicate through the exit
 * code, a pipe and the registry itself.
 */
#include <gtest/gtest.h>

#include <thread>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../sysroot/sysdb.h"
#include "temp_sysroot.h"
#include "vx/text.h"
#include "winbase.h"
#include "winreg.h"

namespace {

// The child writes this many values and the parent expects to count the same number after a
// commit.
constexpr int kChildValues = 50;

// ---- the child process of the cross-process tests ----
// The test program runs itself with VX_REGTEST_CHILD set; this runs before
// the tests and never returns.
int RunChild(const std::string& mode) {
  HKEY k = nullptr;
  // Each failing step returns its own nonzero code, which becomes the exit code, so the parent's
  // failed assertion shows how far the child got.
  if (mode == "write") {
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VxChild", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        nullptr))
      return 2;
    // exec keeps the process id, so this equals what fork returned to the parent, which compares
    // the two.
    DWORD pid = getpid();
    return RegSetValueExW(k, u"Writer", 0, REG_DWORD, reinterpret_cast<BYTE*>(&pid), 4) ? 3 : 0;
  }
  // "hold" and "commit": many values in one transaction; "hold" then waits
  // to be killed before committing.
  vx::SysDbTxn txn;
  // The transaction opens before the key is created, so the key belongs to it as well as the
  // values. Created earlier, the key would survive the kill and the parent would find it.
  if (!txn.ok()) return 4;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VxBatch", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr))
    return 5;
  for (DWORD i = 0; i < kChildValues; ++i) {
    std::u16string name = u"V" + vx::FromUtf8(std::to_string(i));
    // The value's data is the loop index itself, passed as its four bytes.
    if (RegSetValueExW(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4)) return 6;
  }
  if (mode == "commit") return txn.Commit() ? 0 : 7;
  // The descriptor number arrives as text in the environment; the descriptor itself stays open
  // across exec.
  int fd = atoi(getenv("VX_REGTEST_FD"));
  // This byte tells the parent that all values are written and the transaction is still open.
  if (write(fd, "r", 1) != 1) return 8;
  // pause returns after a handled signal, hence the loop. Leaving the function would destroy txn,
  // and the parent could no longer kill the process in mid-transaction.
  for (;;) pause();
}

// The initializer runs during static initialization, before main, so the child never reaches the
// test runner. _exit ends it without running exit handlers or static destructors. In a normal run
// the variable is unset and nothing happens.
const int kChildHook = [] {
  if (const char* mode = getenv("VX_REGTEST_CHILD")) _exit(RunChild(mode));
  return 0;
}();

// Starts this program as a child in `mode`; extra_fd stays open in it.
pid_t StartChild(const char* mode, int extra_fd = -1) {
  // The environment is changed after the fork, so the variables exist in the child alone and the
  // parent's later children don't inherit them.
  pid_t pid = fork();
  if (pid == 0) {
    setenv("VX_REGTEST_CHILD", mode, 1);
    if (extra_fd >= 0) setenv("VX_REGTEST_FD", std::to_string(extra_fd).c_str(), 1);
    execl("/proc/self/exe", "registry-child", static_cast<char*>(nullptr));
    // Reached only when exec fails; 127 differs from the codes RunChild returns.
    _exit(127);
  }
  return pid;
}

// Gives the exit code for a normal end and the negated signal number otherwise, so a child killed
// by SIGKILL yields -9 and can't be mistaken for one that exited.
int WaitChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// ---- helpers ----

class Registry : public ::testing::Test {
 protected:
  // Opens the key if it exists already. A failure is recorded with the path but doesn't stop the
  // test, since the fatal assertions can't be used in a function that returns a value. The caller
  // closes the handle.
  HKEY Create(HKEY root, const char16_t* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, sam, nullptr, &k, disposition), ERROR_SUCCESS)
        << vx::ToUtf8(path);
    return k;
  }
  void SetDword(HKEY k, const char16_t* name, DWORD v) {
    // A fatal assertion here leaves just this helper; the calling test goes on, marked as failed.
    ASSERT_EQ(RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  }
  void SetString(HKEY k, const char16_t* name, std::u16string v, DWORD type = REG_SZ, bool terminator = true) {
    // The size is in bytes: "abc" gives (3 + 1) * 2 = 8, or 6 without the terminator. c_str()
    // always has a terminator behind the text, so counting it stays within the string.
    DWORD cb = static_cast<DWORD>((v.size() + (terminator ? 1 : 0)) * 2);
    ASSERT_EQ(RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(v.c_str()), cb), ERROR_SUCCESS);
  }
  std::vector<std::u16string> SubKeys(HKEY k) {
    std::vector<std::u16string> names;
    WCHAR buf[256];
    for (DWORD i = 0;; ++i) {
      // The call replaces the capacity with the length of the name found, so it must be set again
      // for each index.
      DWORD cch = 256;
      LONG rc = RegEnumKeyExW(k, i, buf, &cch, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, ERROR_SUCCESS);
      // Any other error also ends the loop, which would otherwise never reach its last item.
      if (rc) break;
      names.emplace_back(buf, cch);
    }
    return names;
  }

  // The test framework builds a new fixture for each test, so no test sees keys left by another.
  vx::test::TempSysRoot root_;
};

using Names = std::vector<std::u16string>;

TEST_F(Registry, QueryValueSizeAndErrorAnswers) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, u"Software\\VxTest");
  SetString(k, u"Str", u"abc");  // stored with its terminator: 8 bytes
  SetDword(k, u"Num", 42);
  // A null pointer is accepted with a size of zero and stores a value that exists but has no data.
  ASSERT_EQ(RegSetValueExW(k, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  SetString(k, nullptr, u"dflt");

  // On success and on ERROR_MORE_DATA the size becomes that of the stored data: 8 for "abc", 10
  // for "dflt", terminators included. For a missing value, size and type must keep what the caller
  // put there, 64 and 0xEEEE.
  struct Case {
    const char* what;
    const char16_t* name;
    int buffer;  // bytes offered; -1 = no data pointer
    bool with_size;
    LONG rc;
    DWORD size_out;
    DWORD type;
  } cases[] = {
      {"size only", u"Str", -1, true, ERROR_SUCCESS, 8, REG_SZ},
      {"exact buffer", u"Str", 8, true, ERROR_SUCCESS, 8, REG_SZ},
      {"larger buffer", u"Str", 64, true, ERROR_SUCCESS, 8, REG_SZ},
      {"one byte short", u"Str", 7, true, ERROR_MORE_DATA, 8, REG_SZ},
      {"empty buffer", u"Str", 0, true, ERROR_MORE_DATA, 8, REG_SZ},
      {"name in other case", u"sTR", 8, true, ERROR_SUCCESS, 8, REG_SZ},
      {"dword", u"Num", 4, true, ERROR_SUCCESS, 4, REG_DWORD},
      {"dword, small buffer", u"Num", 2, true, ERROR_MORE_DATA, 4, REG_DWORD},
      {"zero-length value", u"Empty", 0, true, ERROR_SUCCESS, 0, REG_BINARY},
      {"default value by null", nullptr, 64, true, ERROR_SUCCESS, 10, REG_SZ},
      {"default value by empty name", u"", 64, true, ERROR_SUCCESS, 10, REG_SZ},
      {"missing value", u"Nope", 64, true, ERROR_FILE_NOT_FOUND, 64, 0xEEEE},
      {"data without size", u"Str", 64, false, ERROR_INVALID_PARAMETER, 0, 0xEEEE},
  };
  for (const auto& c : cases) {
    // 80 bytes exceed the largest buffer offered, and the 0xCC filling makes any write visible.
    std::vector<BYTE> buf(80, 0xCC);
    DWORD size = c.buffer < 0 ? 0 : c.buffer;
    DWORD type = 0xEEEE;
    LONG rc = RegQueryValueExW(k, c.name, nullptr, &type, c.buffer < 0 ? nullptr : buf.data(),
                               c.with_size ? &size : nullptr);
    EXPECT_EQ(rc, c.rc) << c.what;
    if (c.with_size) {
      EXPECT_EQ(size, c.size_out) << c.what;
    }
    EXPECT_EQ(type, c.type) << c.what;
    if (rc == ERROR_MORE_DATA) {
      // A short buffer must get no partial data, not even the 7 bytes that would have fitted.
      EXPECT_EQ(buf[0], 0xCC) << c.what << ": buffer left alone";
    }
    // The null check comes first because a string view can't be built from a null pointer. The
    // comparison covers all 8 bytes, so the terminator is checked too.
    if (rc == ERROR_SUCCESS && c.buffer > 0 && c.name && std::u16string_view(c.name) == u"Str") {
      EXPECT_EQ(memcmp(buf.data(), u"abc", 8), 0) << c.what;
    }
  }
  // A string stored without a terminator comes back as stored.
  SetString(k, u"Bare", u"xy", REG_SZ, false);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(k, u"Bare", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  // Two characters make 4 bytes; a plain query adds no terminator, unlike the RegGetValueW test
  // below.
  EXPECT_EQ(size, 4u);
  RegCloseKey(k);
}

TEST_F(Registry, KeysAreCaseInsensitiveAndKeepTheirCase) {
  DWORD disp = 0;
  // One call makes the missing keys on the way as well: Vordex and Printers are opened or listed
  // later without having been created separately.
  HKEY a = Create(HKEY_LOCAL_MACHINE, u"Software\\Vordex\\Printers\\Model A", KEY_ALL_ACCESS, &disp);
  EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
  // Neither the different case nor the trailing backslash makes this a new key.
  HKEY b = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\vordex\\PRINTERS\\model a\\", KEY_ALL_ACCESS, &disp);
  EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
  SetDword(a, u"Shared", 1);
  DWORD v = 0, cb = 4;
  // Written through one handle and read through the other, with the value's name in another case,
  // which shows that both handles refer to one key.
  EXPECT_EQ(RegQueryValueExW(b, u"SHARED", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);

  HKEY vordex = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\VORDEX", 0, KEY_READ, &vordex), ERROR_SUCCESS);
  // The listing shows the spelling of the first creation, not the PRINTERS of the later open.
  EXPECT_EQ(SubKeys(vordex), Names{u"Printers"});

  // A leading or doubled backslash is a malformed path and has an error of its own, distinct from
  // that of a well-formed path whose key is absent.
  struct Case {
    const char16_t* path;
    LONG rc;
  } opens[] = {
      {u"Software\\Vordex\\Missing", ERROR_FILE_NOT_FOUND},
      {u"\\Software", ERROR_BAD_PATHNAME},
      {u"Software\\\\Vordex", ERROR_BAD_PATHNAME},
      {u"", ERROR_SUCCESS},  // a second handle to the same key
  };
  for (const auto& c : opens) {
    // Starts as a non-null value, so the null check below passes only if the failing call cleared
    // it.
    HKEY k = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, c.path, 0, KEY_READ, &k), c.rc) << vx::ToUtf8(c.path);
    if (c.rc) {
      EXPECT_EQ(k, nullptr);
    } else {
      RegCloseKey(k);
    }
  }
  // The older form opens with full access, and with no subkey answers the key given.
  HKEY legacy = nullptr, same = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"software\\vordex\\printers\\MODEL A", &legacy), ERROR_SUCCESS);
  // The write succeeds only if the older form granted the right to set values.
  SetDword(legacy, u"Shared", 2);
  ASSERT_EQ(RegCreateKeyW(legacy, nullptr, &same), ERROR_SUCCESS);
  // Both variables hold one handle, so it is closed once.
  EXPECT_EQ(same, legacy);
  RegCloseKey(legacy);

  EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
  // No key is opened between the two closes, so the closed handle can't have been given out again
  // and must be refused, for closing as for queries.
  EXPECT_EQ(RegCloseKey(a), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(a, u"Shared", nullptr, nullptr, nullptr, &cb), ERROR_INVALID_HANDLE);
  RegCloseKey(b);
  RegCloseKey(vordex);
}

TEST_F(Registry, AccessRightsOfTheHandleAreEnforced) {
  // The key must exist beforehand, because the cases below open it without creating it.
  RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\VxAccess"));
  // Each case gives the rights asked for at opening and the result expected from five operations.
  // KEY_WRITE covers setting, creating and deleting but not reading; KEY_QUERY_VALUE alone doesn't
  // allow even listing subkeys.
  struct Case {
    const char* what;
    REGSAM sam;
    LONG query, set, create, enumerate, del_value;
  } cases[] = {
      {"read", KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
      {"write", KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {"all, 64-bit view", KEY_ALL_ACCESS | KEY_WOW64_64KEY, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS,
       ERROR_SUCCESS},
      {"generic read", GENERIC_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS,
       ERROR_ACCESS_DENIED},
      {"query only", KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED,
       ERROR_ACCESS_DENIED},
  };
  int n = 0;
  for (const auto& c : cases) {
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VxAccess", 0, c.sam, &k), ERROR_SUCCESS);
    {
      // A value to find and to delete, put there through a full handle.
      HKEY full = Create(HKEY_CURRENT_USER, u"Software\\VxAccess");
      // Repeated for each case, since handles with write rights delete the value at the end of
      // their round.
      SetDword(full, u"Probe", 5);
      RegCloseKey(full);
    }
    DWORD v = 0, cb = 4;
    EXPECT_EQ(RegQueryValueExW(k, u"Probe", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb), c.query) << c.what;
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(k, u"Other", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), c.set) << c.what;
    // A new name per case means that a success comes from creating a key and not from opening one
    // left by an earlier round.
    std::u16string sub = u"Sub" + vx::FromUtf8(std::to_string(n++));
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(k, sub.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr), c.create) << c.what;
    if (child) RegCloseKey(child);
    WCHAR name[64];
    DWORD cch = 64;
    LONG enum_rc = RegEnumKeyExW(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr);
    // Having no subkeys isn't a refusal. In the first round creation was denied, so the key is
    // empty and the permitted listing answers ERROR_NO_MORE_ITEMS, which counts as success here.
    EXPECT_EQ(enum_rc == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : enum_rc, c.enumerate) << c.what;
    // Comes last because the query above needs the value to be present.
    EXPECT_EQ(RegDeleteValueW(k, u"Probe"), c.del_value) << c.what;
    RegCloseKey(k);
  }
}

TEST_F(Registry, DeletingKeysAndTrees) {
  HKEY top = Create(HKEY_LOCAL_MACHINE, u"Software\\VxDel");
  RegCloseKey(Create(top, u"A\\A1"));
  RegCloseKey(Create(top, u"A\\A2\\Deep"));
  HKEY b = Create(top, u"B");
  SetDword(b, u"V", 1);

  EXPECT_EQ(RegDeleteKeyW(top, u"A"), ERROR_ACCESS_DENIED);  // has subkeys
  // The path may lead through several levels; just its last key goes, so A stays with A2 below it.
  EXPECT_EQ(RegDeleteKeyW(top, u"a\\a1"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(top, u"A\\A1"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyExW(top, u"B", KEY_WOW64_64KEY, 0), ERROR_SUCCESS);  // values go with it
  DWORD cb = 4;
  // The handle is still open, but its key is gone: the error says so, instead of calling the
  // handle invalid or the value missing.
  EXPECT_EQ(RegQueryValueExW(b, u"V", nullptr, nullptr, nullptr, &cb), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExW(b, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>("abcd"), 4), ERROR_KEY_DELETED);
  RegCloseKey(b);
  // A key made again under the old name starts empty; the values of the deleted one must not
  // reappear.
  HKEY again = Create(top, u"B");
  EXPECT_EQ(RegQueryValueExW(again, u"V", nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
  RegCloseKey(again);

  // A still holds A2\Deep, which the plain delete would refuse; the tree form removes every level.
  EXPECT_EQ(RegDeleteTreeW(top, u"A"), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(top), Names{u"B"});
  SetDword(top, u"TopValue", 1);
  EXPECT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);  // empties the key, keeps it
  EXPECT_EQ(SubKeys(top), Names{});
  EXPECT_EQ(RegQueryValueExW(top, u"TopValue", nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
  HKEY reopened = nullptr;
  // Opening by path shows that the key itself survived, not merely the handle to it.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VxDel", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  RegCloseKey(reopened);

  HKEY ro = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VxDel", 0, KEY_READ, &ro), ERROR_SUCCESS);
  // The rights of the handle count here as well: KEY_READ isn't enough to empty a key.
  EXPECT_EQ(RegDeleteTreeW(ro, nullptr), ERROR_ACCESS_DENIED);
  RegCloseKey(ro);
  EXPECT_EQ(RegDeleteValueW(top, u"Nope"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);  // a hive stays
  RegCloseKey(top);
}

TEST_F(Registry, EnumerationAndKeyInformation) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, u"Software\\VxEnum");
  // Created out of order, so the listing can't come out sorted by accident.
  for (const char16_t* sub : {u"beta", u"Alpha", u"_under", u"GAMMA-long-name"}) RegCloseKey(Create(k, sub));
  // Subkeys sorted by their upper-case names ('_' sorts after the letters).
  EXPECT_EQ(SubKeys(k), (Names{u"Alpha", u"beta", u"GAMMA-long-name", u"_under"}));

  // Unlike subkeys, values are listed in the order in which they were first written: Zeta, Alpha,
  // Mid.
  SetDword(k, u"Zeta", 1);
  SetString(k, u"Alpha", u"a longer string value");
  SetDword(k, u"Mid", 3);
  SetDword(k, u"zeta", 9);  // overwrites in place: the order stays
  Names values;
  for (DWORD i = 0;; ++i) {
    WCHAR name[32];
    DWORD cch = 32;
    // Null pointers for type and data ask for the name alone.
    LONG rc = RegEnumValueW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    values.emplace_back(name, cch);
  }
  EXPECT_EQ(values, (Names{u"zeta", u"Alpha", u"Mid"}));  // the name as last written

  // Buffers too small for the name or the data.
  WCHAR name[8];
  // Index 1 is "Alpha". The capacity counts characters with the terminator, so 4 and 5 are too few
  // and 6 is the least that works.
  DWORD cch = 4, type = 0, cb = 2;
  BYTE data[4];
  EXPECT_EQ(RegEnumValueW(k, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 5;  // "Alpha" needs its terminator too
  EXPECT_EQ(RegEnumValueW(k, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 6;
  // The name fits now, so the error comes from the data: 2 bytes offered against (21 + 1) * 2 =
  // 44. Size and type are reported despite the failure.
  EXPECT_EQ(RegEnumValueW(k, 1, name, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, 44u);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  cch = 4;
  EXPECT_EQ(RegEnumKeyExW(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 8;
  // The four subkeys have the indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(k, 4, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  DWORD subkeys = 0, max_sub = 0, nvalues = 0, max_name = 0, max_data = 0;
  FILETIME ft{};
  ASSERT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, &max_sub, nullptr, &nvalues, &max_name, &max_data,
                             nullptr, &ft),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 4u);
  // The longest subkey name is "GAMMA-long-name" with 15 characters.
  EXPECT_EQ(max_sub, 15u);  // characters, without the terminator
  EXPECT_EQ(nvalues, 3u);
  // "Alpha" is the longest value name; the three values include the overwritten one just once.
  EXPECT_EQ(max_name, 5u);
  EXPECT_EQ(max_data, 44u);  // bytes
  EXPECT_GT(ft.dwHighDateTime, 0x01D00000u);  // a time after 2014
  RegCloseKey(k);
}

TEST_F(Registry, PredefinedRootsMapOntoTheHives) {
  // Set before the current user's root is used, so that its keys land under this SID, where the
  // first case below looks for them.
  vx::SetSysSetting("user.sid", "S-1-5-21-1-2-3-1500");
  HKEY cu = Create(HKEY_CURRENT_USER, u"Software\\VxRoots");
  SetDword(cu, u"Who", 1500);
  RegCloseKey(cu);
  HKEY cr = Create(HKEY_CLASSES_ROOT, u".vxd");
  RegCloseKey(cr);
  HKEY cc = Create(HKEY_CURRENT_CONFIG, u"Software\\VxCfg");
  RegCloseKey(cc);

  // Each key was created through one root and is opened here through another, by its full path
  // there; finding it proves that both names lead to the same place.
  struct Case {
    HKEY root;
    const char16_t* path;
  } cases[] = {
      {HKEY_USERS, u"S-1-5-21-1-2-3-1500\\Software\\VxRoots"},
      {HKEY_LOCAL_MACHINE, u"Software\\Classes\\.vxd"},
      {HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\VxCfg"},
  };
  for (const auto& c : cases) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(c.root, c.path, 0, KEY_READ, &k), ERROR_SUCCESS) << vx::ToUtf8(c.path);
    RegCloseKey(k);
  }
  // A predefined root accepts being closed, so callers needn't tell it from an opened handle.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  // The number is neither a predefined root nor a handle that was given out.
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(uintptr_t{0x1234}), u"X", 0, KEY_READ, &cu), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, GetValueFiltersTypesAndTerminatesStrings) {
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\VxGet");
  SetString(k, u"Bare", u"xy", REG_SZ, false);
  SetString(k, u"Path", u"%VX_REGTEST_DIR%\\x", REG_EXPAND_SZ);
  SetDword(k, u"Num", 7);
  // One array is stored twice, as 4 and as 3 bytes, to test the length rule: RRF_RT_DWORD also
  // accepts binary data, but only of 4 bytes.
  BYTE four[4] = {1, 0, 0, 0};
  ASSERT_EQ(RegSetValueExW(k, u"Bin4", 0, REG_BINARY, four, 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, u"Bin3", 0, REG_BINARY, four, 3), ERROR_SUCCESS);
  RegCloseKey(k);
  // The expansion of Path reads this variable from the process environment; it is removed at the
  // end so that later tests don't see it.
  setenv("VX_REGTEST_DIR", "C:\\vx", 1);

  // The flags name the types the caller accepts. Zero accepts none and is an invalid parameter, as
  // is asking for REG_EXPAND_SZ without RRF_NOEXPAND. The size is that of the result: Path is 38
  // bytes as stored, and 16 once expanded to seven characters and a terminator.
  struct Case {
    const char16_t* value;
    DWORD flags;
    LONG rc;
    DWORD type;
    std::u16string text;  // for strings
    DWORD size;
  } cases[] = {
      {u"Bare", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, u"xy", 6},  // terminator added
      {u"Bare", RRF_RT_REG_DWORD, ERROR_UNSUPPORTED_TYPE, 0, u"", 0},
      {u"Path", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, u"C:\\vx\\x", 16},  // expanded
      {u"Path", RRF_RT_ANY | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ, u"%VX_REGTEST_DIR%\\x", 38},
      {u"Path", RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0, u"", 0},
      {u"Num", RRF_RT_DWORD, ERROR_SUCCESS, REG_DWORD, u"", 4},
      {u"Bin4", RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY, u"", 4},
      {u"Bin3", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0, u"", 0},
      {u"Bin3", RRF_RT_REG_BINARY, ERROR_SUCCESS, REG_BINARY, u"", 3},
      {u"Missing", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0, u"", 0},
      {u"Num", 0, ERROR_INVALID_PARAMETER, 0, u"", 0},
  };
  for (const auto& c : cases) {
    // Several cases use the same value, so the label needs the flags to tell them apart.
    std::string label = vx::ToUtf8(c.value) + " " + std::to_string(c.flags);
    BYTE buf[64];
    DWORD size = sizeof buf, type = 0;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\VxGet", c.value, c.flags, &type, buf, &size), c.rc) << label;
    // For failing cases the type and size in the table are mere fillers and aren't compared.
    if (c.rc) continue;
    EXPECT_EQ(type, c.type) << label;
    EXPECT_EQ(size, c.size) << label;
    if (!c.text.empty()) {
      // The string is read up to its terminator. For Bare, stored without one, this relies on the
      // terminator that the call adds.
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf)), c.text) << label;
    }
  }
  // Too small a buffer: the size needed, and zeros when asked for.
  BYTE small[4];
  DWORD size = sizeof small;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\VxGet", u"Path", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, nullptr,
                         small, &size),
            ERROR_MORE_DATA);
  // The size needed is that of the expanded text, not the 38 bytes stored.
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(small[0], 0);
  unsetenv("VX_REGTEST_DIR");
}

TEST_F(Registry, ThreadsWritingAtOnceLoseNothing) {
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\VxThreads");
  constexpr int kThreads = 4, kEach = 100;
  std::vector<HANDLE> threads;
  // Each thread has its own entry, so the failure count needs no lock; the main thread reads it
  // after all threads have ended. The array and the key must outlive the threads, which the wait
  // below ensures.
  struct Job {
    HKEY key;
    int thread;
    LONG failures = 0;
  } jobs[kThreads];
  for (int t = 0; t < kThreads; ++t) {
    jobs[t] = {k, t};
    threads.push_back(CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          auto* job = static_cast<Job*>(p);
          for (DWORD i = 0; i < kEach; ++i) {
            // Thread and index together make each name unique, such as T2-17. No write replaces
            // another, so a lost one shows up in the final count.
            std::u16string name = vx::FromUtf8("T" + std::to_string(job->thread) + "-" + std::to_string(i));
            // Each thread also reads back through a key it opens itself.
            HKEY mine = nullptr;
            // The chain stops at the first nonzero result, so a failed open skips the write. The
            // query goes through the shared handle with null for every output and merely asks
            // whether the value exists.
            if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VxThreads", 0, KEY_ALL_ACCESS, &mine) ||
                RegSetValueExW(mine, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4) ||
                RegQueryValueExW(job->key, name.c_str(), nullptr, nullptr, nullptr, nullptr))
              job->failures++;
            RegCloseKey(mine);
          }
          return 0;
        },
        &jobs[t], 0, nullptr));
  }
  // TRUE waits for all the threads; the limit of 60 seconds turns a deadlock into a failed test.
  ASSERT_EQ(WaitForMultipleObjects(kThreads, threads.data(), TRUE, 60000), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  for (const auto& j : jobs) EXPECT_EQ(j.failures, 0);
  DWORD n = 0;
  EXPECT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr,
                             nullptr),
            ERROR_SUCCESS);
  // 4 threads with 100 values each make 400.
  EXPECT_EQ(n, DWORD{kThreads * kEach});
  RegCloseKey(k);
}

TEST_F(Registry, ValueWrittenByOneProcessIsReadByAnother) {
  pid_t child = StartChild("write");
  ASSERT_GT(child, 0);
  // The child has ended before the key is opened, so the value must come from the store and not
  // from a process still running.
  ASSERT_EQ(WaitChild(child), 0);
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VxChild", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD v = 0, cb = 4;
  EXPECT_EQ(RegQueryValueExW(k, u"Writer", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, static_cast<DWORD>(child));
  RegCloseKey(k);
}

// A walk by index answers what a fresh walk would, whatever changed between
// its steps: here, in this thread, in another thread (another connection),
// and when a step is asked twice.
TEST_F(Registry, EnumerationStepsFollowChangesBetweenSteps) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, u"Software\\VxWalk");
  for (const char16_t* n : {u"A", u"B", u"C", u"D", u"E"}) {
    SetDword(k, n, 1);
    RegCloseKey(Create(k, n));
  }
  // Returns the name at an index, or "#" and the error code, so that one comparison covers both
  // outcomes; "#259" is ERROR_NO_MORE_ITEMS.
  auto value = [&](DWORD i) {
    WCHAR name[8];
    DWORD cch = 8;
    LONG rc = RegEnumValueW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    return rc ? u"#" + vx::FromUtf8(std::to_string(rc)) : std::u16string(name, cch);
  };
  auto subkey = [&](DWORD i) {
    WCHAR name[8];
    DWORD cch = 8;
    LONG rc = RegEnumKeyExW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    return rc ? u"#" + vx::FromUtf8(std::to_string(rc)) : std::u16string(name, cch);
  };
  EXPECT_EQ(value(0), u"A");
  EXPECT_EQ(value(1), u"B");
  EXPECT_EQ(value(1), u"B");  // asked again
  EXPECT_EQ(value(2), u"C");
  ASSERT_EQ(RegDeleteValueW(k, u"A"), ERROR_SUCCESS);
  // The last step answered C at index 2. Simply going on from there would give D, which is wrong
  // now that A is gone.
  EXPECT_EQ(value(3), u"E");  // B C D E: index 3 is E now
  EXPECT_EQ(value(4), u"#259");
  EXPECT_EQ(value(0), u"B");
  // Joined at once, so the deletion is complete before the next step is asked.
  std::thread([] {
    HKEY other = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VxWalk", 0, KEY_ALL_ACCESS, &other), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(other, u"B"), ERROR_SUCCESS);
    RegCloseKey(other);
  }).join();
  // Index 0 was B when last asked. With B deleted, index 1 is D, while a step onward from the
  // remembered name would give C.
  EXPECT_EQ(value(1), u"D");  // C D E

  EXPECT_EQ(subkey(0), u"A");
  EXPECT_EQ(subkey(1), u"B");
  EXPECT_EQ(subkey(1), u"B");
  ASSERT_EQ(RegDeleteKeyW(k, u"A"), ERROR_SUCCESS);
  // The same check for subkeys: index 1 was B, and going on from it would give C.
  EXPECT_EQ(subkey(2), u"D");  // B C D E
  // AA sorts before B, so the insertion moves every later subkey up by one: D goes from index 2 to
  // 3.
  RegCloseKey(Create(k, u"AA"));
  EXPECT_EQ(subkey(3), u"D");  // AA B C D E
  std::thread([] {
    HKEY other = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VxWalk", 0, KEY_ALL_ACCESS, &other), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(other, u"AA"), ERROR_SUCCESS);
    RegCloseKey(other);
  }).join();
  // Four subkeys are left, so the index that was valid a moment ago, when E stood there, is now
  // past the end.
  EXPECT_EQ(subkey(4), u"#259");  // B C D E
  EXPECT_EQ(subkey(3), u"E");
  RegCloseKey(k);
}

// A damaged database is reported as a damaged registry, not as a missing key
// or a failed write.
TEST(RegistryStore, DamagedDatabaseIsCorruption) {
  // Each kind of damage gets a root of its own inside the loop, which is why this test doesn't use
  // the fixture with its single root.
  for (auto how : {vx::test::TempSysRoot::Damage::kNotADatabase, vx::test::TempSysRoot::Damage::kDamagedPages}) {
    SCOPED_TRACE(static_cast<int>(how));
    vx::test::TempSysRoot root;
    // The damage is done before the first registry call on this root, so every call below meets
    // it.
    root.DamageDatabase(how);
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vx", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vx", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_REGISTRY_CORRUPT);
    DWORD v = 1;
    // Writes straight to a predefined root, because with this damage no other key can be opened to
    // write to.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"Copies", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_REGISTRY_CORRUPT);
  }
}

TEST_F(Registry, ProcessKilledMidTransactionLeavesAllOrNothing) {
  auto count_values = [] {
    HKEY k = nullptr;
    // -1 stands for a key that can't be opened, to keep it apart from an existing key with no
    // values.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VxBatch", 0, KEY_READ, &k)) return -1;
    DWORD n = 0;
    RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(k);
    return static_cast<int>(n);
  };
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = StartChild("hold", fds[1]);
  // The parent gives up its copy of the write end. If the child died early, the read below would
  // then see the end of the pipe and fail instead of waiting forever.
  close(fds[1]);
  char ready = 0;
  ASSERT_EQ(read(fds[0], &ready, 1), 1);  // all values written, not committed
  close(fds[0]);
  // SIGKILL can't be caught, so the child gets no chance to roll back or clean up; the store alone
  // has to discard the unfinished work.
  kill(child, SIGKILL);
  EXPECT_EQ(WaitChild(child), -SIGKILL);
  EXPECT_EQ(count_values(), -1);  // nothing of it: not even the key

  // The store is still usable, by this process and by a child that commits.
  HKEY mine = Create(HKEY_CURRENT_USER, u"Software\\VxAfter");
  SetDword(mine, u"Ok", 1);
  RegCloseKey(mine);
  // The same writes with a commit at the end: now the key and all 50 values must be there, which
  // also shows that the earlier -1 was due to the missing commit.
  ASSERT_EQ(WaitChild(StartChild("commit")), 0);
  EXPECT_EQ(count_values(), kChildValues);
}

}  // namespace

/*
 * Checks what the Windows system calls answer about version, locale, names, folders, environment
 * and clocks when the root's settings change. Tests that vary the root write settings with
 * vx::SetSysSetting, call the Windows functions and compare the answers with a table of expected
 * values. Within a test a setting stays in force until it is written again, so the order of rows
 * matters: rows that rely on defaults come before rows that set something. The wide calls get the
 * fuller checks, and several ANSI twins are checked beside them. The time test needs no settings
 * and compares the clocks with each other.
 */
#include <cstdlib>
#include <cstring>
#include <functional>

#include "../sysroot/sysdb.h"
#include "kernel_fixture.h"
#include "vx/text.h"
#include "winnls.h"

namespace {
using SysInfoTest = KernelTest;

// Returns the locale fact as text, and turns a failure into text too, such as "<error 87>", so
// that one table column can hold both outcomes. It also checks on each call that the returned
// count includes the terminator: "49" must answer 3.
std::u16string Locale(LCID lcid, LCTYPE type) {
  WCHAR buf[64] = {};
  int n = GetLocaleInfoW(lcid, type, buf, 64);
  EXPECT_EQ(n, n ? int(vx::WLen(buf) + 1) : 0);
  return n ? std::u16string(buf) : u"<error " + vx::FromUtf8(std::to_string(GetLastError())) + u">";
}
}  // namespace

// The row with no settings must stay first, because the second row's 6.1 settings are not undone
// after it. The declared versions further down therefore write major, minor and build anew for
// each row.
TEST_F(SysInfoTest, VersionDefaultsToACurrentWindowsAndFollowsTheRoot) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> settings;
    DWORD major, minor, build;
    std::u16string csd;
  } cases[] = {
      {{}, 10, 0, 19045, u""},
      {{{"os.major", "6"}, {"os.minor", "1"}, {"os.build", "7601"}, {"os.csd", "Service Pack 1"}},
       6, 1, 7601, u"Service Pack 1"},
  };
  for (auto& k : cases) {
    // A setting that cannot be stored ends the test here, since the version checks after it would
    // compare against the wrong root.
    for (auto& [key, value] : k.settings) ASSERT_TRUE(vx::SetSysSetting(key, value));
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, k.major);
    EXPECT_EQ(ex.dwMinorVersion, k.minor);
    EXPECT_EQ(ex.dwBuildNumber, k.build);
    EXPECT_EQ(ex.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(std::u16string(ex.szCSDVersion), k.csd);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
    // The ANSI structure has its own size and a narrow service pack text, so the same root is
    // asked again through it.
    OSVERSIONINFOA a{};
    a.dwOSVersionInfoSize = sizeof a;
    ASSERT_TRUE(GetVersionExA(&a));
    EXPECT_EQ(a.dwMajorVersion, k.major);
    EXPECT_EQ(vx::FromUtf8(a.szCSDVersion), k.csd);
  }
  // A program that declares support up to Windows 8 (or 8.1) sees that
  // version on a newer system, as its manifest makes Windows answer.
  struct Declared {
    // A declaration can lower the answer but not raise it. On a 10.0 root, declaring 6.2 gives 6.2
    // build 9200, and declaring 6.1 gives the same, not 6.1. On a 6.1 root, declaring 6.2 still
    // gives 6.1 build 7601.
    DWORD major, minor;  // declared
    const char* system;  // os.major.minor of the root
    DWORD seen_major, seen_minor, seen_build;
  } declared[] = {
      {6, 2, "10.0", 6, 2, 9200}, {6, 1, "10.0", 6, 2, 9200}, {6, 3, "10.0", 6, 3, 9600},
      {10, 0, "10.0", 10, 0, 19045}, {6, 2, "6.1", 6, 1, 7601},
  };
  for (auto& d : declared) {
    // Splits the text at its dot: "10.0" becomes major "10" and minor "0". The build has no place
    // in the text, so it is chosen by comparing the whole string.
    std::string sys = d.system;
    ASSERT_TRUE(vx::SetSysSetting("os.major", sys.substr(0, sys.find('.'))));
    ASSERT_TRUE(vx::SetSysSetting("os.minor", sys.substr(sys.find('.') + 1)));
    ASSERT_TRUE(vx::SetSysSetting("os.build", sys == "10.0" ? "19045" : "7601"));
    // Each call replaces the pair declared before it: the 6.3 row follows the 6.1 row and still
    // gets 6.3 build 9600.
    vx::DeclareSupportedWindows(d.major, d.minor);
    OSVERSIONINFOA a{};
    a.dwOSVersionInfoSize = sizeof a;
    ASSERT_TRUE(GetVersionExA(&a));
    EXPECT_EQ(a.dwMajorVersion, d.seen_major) << d.major << "." << d.minor << " on " << sys;
    EXPECT_EQ(a.dwMinorVersion, d.seen_minor) << d.major << "." << d.minor << " on " << sys;
    EXPECT_EQ(a.dwBuildNumber, d.seen_build) << d.major << "." << d.minor << " on " << sys;
  }
  // Replaces the last declared pair, 6.2, so that it does not outlive the loop.
  vx::DeclareSupportedWindows(0, 0);

  // The size field tells the call which structure it was handed. Each function accepts the plain
  // and the extended size of its own character width and refuses the other width's: the wide call
  // turns down sizeof(OSVERSIONINFOA), and the ANSI call turns down sizeof(OSVERSIONINFOW).
  struct Size {
    DWORD size;
    bool wide, ok;
  } sizes[] = {{sizeof(OSVERSIONINFOW), true, true}, {sizeof(OSVERSIONINFOEXW), true, true},
               {sizeof(OSVERSIONINFOA), true, false}, {0, true, false},
               {sizeof(OSVERSIONINFOEXA), false, true}, {sizeof(OSVERSIONINFOW), false, false}};
  for (auto& s : sizes) {
    // The largest of the four structures backs every row, so a call that accepts a size has room
    // to write it.
    OSVERSIONINFOEXW buf{};
    buf.dwOSVersionInfoSize = s.size;
    // Cleared first because a successful call is expected to leave the last error at 0, which an
    // older error would spoil.
    SetLastError(0);
    BOOL ok = s.wide ? GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&buf))
                     : GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&buf));
    EXPECT_EQ(ok, s.ok) << s.size;
    EXPECT_EQ(GetLastError(), s.ok ? 0u : (DWORD)ERROR_INSUFFICIENT_BUFFER) << s.size;
  }
}

TEST_F(SysInfoTest, LocaleFactsFollowTheRootsLocale) {
  // Rows with a null user_locale keep whatever is set, so they have to precede the first "ja-JP"
  // row. A setting may be a name or a hexadecimal id such as "0809". An explicit lcid ignores the
  // setting: with "0809" in force, the default answers measure "0" while 0x0409 still answers "1".
  // The last two rows expect an unknown locale and an unknown type to fail with different errors.
  struct Case {
    const char* user_locale;  // nullptr: default
    LCID lcid;
    LCTYPE type;
    std::u16string text;
  } cases[] = {
      {nullptr, LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, u"1"},
      {nullptr, LOCALE_USER_DEFAULT, LOCALE_IMEASURE, u"1"},
      {nullptr, LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, u"English (United States)"},
      {nullptr, LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, u"English"},
      {nullptr, LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, u"en"},
      {nullptr, LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, u"US"},
      {nullptr, LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, u"1252"},
      {nullptr, LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, u"0409"},
      {nullptr, 0x0407, LOCALE_ICOUNTRY, u"49"},
      {nullptr, 0x0407, LOCALE_SDECIMAL, u","},
      {"ja-JP", LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, u"81"},
      {"ja-JP", LOCALE_USER_DEFAULT, LOCALE_IMEASURE, u"0"},
      {"ja-JP", LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, u"Japanese (Japan)"},
      {"ja-JP", LOCALE_SYSTEM_DEFAULT, LOCALE_SISO639LANGNAME, u"ja"},
      {"ja-JP", LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, u"JP"},
      {"ja-JP", LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, u"932"},
      {"0809", LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, u"44"},
      {"0809", LOCALE_USER_DEFAULT, LOCALE_IMEASURE, u"0"},
      {"0809", 0x0409, LOCALE_IMEASURE, u"1"},
      {"en-US", 0x9999, LOCALE_ICOUNTRY, u"<error 87>"},
      {"en-US", LOCALE_USER_DEFAULT, 0x7777, u"<error 1004>"},
  };
  for (auto& k : cases) {
    if (k.user_locale) {
      ASSERT_TRUE(vx::SetSysSetting("locale.user", k.user_locale));
    }
    EXPECT_EQ(Locale(k.lcid, k.type), k.text) << (k.user_locale ? k.user_locale : "default") << " " << k.type;
  }
  // The ids follow the setting too.
  ASSERT_TRUE(vx::SetSysSetting("locale.user", "ja-JP"));
  // Only the user's locale was written, yet the system's ids are expected to follow it as well,
  // until locale.system gets a value of its own below.
  EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0411);
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0411u);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  // From here the two locales differ: the system's id and the ANSI code page turn to en-US, while
  // the user's stays Japanese, as the country checks below still expect 81 and "Japan".
  ASSERT_TRUE(vx::SetSysSetting("locale.system", "en-US"));
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0409);
  EXPECT_EQ(GetACP(), 1252u);

  // Sizes: asking, too small, as a number.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, nullptr, 0), 17);
  // Four units cannot hold the 16 characters of "Japanese (Japan)" and the terminator, so the call
  // must answer 0 rather than a shortened text.
  WCHAR small[4];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, small, 4), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  // With LOCALE_RETURN_NUMBER the value arrives as a binary DWORD, not as digits. Room and result
  // are still counted in WCHARs, so four bytes make 2.
  DWORD country = 0;
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&country), sizeof country / sizeof(WCHAR)),
            2);
  EXPECT_EQ(country, 81u);
  char ansi[32];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGCOUNTRY, ansi, 32), 6);
  EXPECT_STREQ(ansi, "Japan");
}

TEST_F(SysInfoTest, NamesAndFoldersAnswerWindowsSizes) {
  ASSERT_TRUE(vx::SetSysSetting("computer.name", "printhost"));
  ASSERT_TRUE(vx::SetSysSetting("user.name", "Alice"));
  // The two calls count differently on success: the computer name answers 9 for "PRINTHOST",
  // without the terminator, while the user name answers 6 for "Alice", with it. They also differ
  // in the error for a short buffer. The computer name comes back in upper case although it was
  // set in lower case.
  struct Case {
    const char* what;
    std::function<BOOL(LPWSTR, LPDWORD)> call;
    std::u16string value;
    DWORD size_ok;     // *size after success
    DWORD too_small;   // error when the buffer is short
  } cases[] = {
      {"computer", GetComputerNameW, u"PRINTHOST", 9, ERROR_BUFFER_OVERFLOW},
      {"user", GetUserNameW, u"Alice", 6, ERROR_INSUFFICIENT_BUFFER},
  };
  for (auto& k : cases) {
    WCHAR buf[64];
    DWORD size = 64;
    ASSERT_TRUE(k.call(buf, &size)) << k.what;
    EXPECT_EQ(std::u16string(buf), k.value) << k.what;
    EXPECT_EQ(size, k.size_ok) << k.what;
    size = DWORD(k.value.size());  // one short of the terminator
    EXPECT_FALSE(k.call(buf, &size)) << k.what;
    EXPECT_EQ(GetLastError(), k.too_small) << k.what;
    // After a failure both calls agree and give the room needed with the terminator, 10 and 6, so
    // a caller can allocate that and ask again.
    EXPECT_EQ(size, DWORD(k.value.size() + 1)) << k.what;
  }
  // The null row checks the default and must come first, because a written os.arch stays for the
  // rows after it.
  struct Arch {
    const char* setting;
    WORD arch;
  } arches[] = {{nullptr, PROCESSOR_ARCHITECTURE_AMD64}, {"x86", PROCESSOR_ARCHITECTURE_INTEL},
                {"ARM64", PROCESSOR_ARCHITECTURE_ARM64}};
  for (auto& a : arches) {
    if (a.setting) {
      ASSERT_TRUE(vx::SetSysSetting("os.arch", a.setting));
    }
    SYSTEM_INFO si;
    GetNativeSystemInfo(&si);
    EXPECT_EQ(si.wProcessorArchitecture, a.arch) << (a.setting ? a.setting : "default");
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
    EXPECT_GE(si.dwPageSize, 4096u);
  }

  char user[16];
  DWORD usize = 16;
  ASSERT_TRUE(GetUserNameA(user, &usize));
  EXPECT_STREQ(user, "Alice");
  EXPECT_EQ(usize, 6u);

  // On success these calls return the length without the terminator, and for a short or missing
  // buffer the size needed with it. For "C:\Windows" that is 10 and 11, so a result larger than
  // the room given means nothing usable was returned.
  struct Folder {
    UINT (*call)(LPWSTR, UINT);
    std::u16string value;
  } folders[] = {
      {GetWindowsDirectoryW, u"C:\\Windows"},
      {GetSystemWindowsDirectoryW, u"C:\\Windows"},
      {GetSystemDirectoryW, u"C:\\Windows\\System32"},
  };
  for (auto& f : folders) {
    WCHAR buf[MAX_PATH];
    EXPECT_EQ(f.call(buf, MAX_PATH), f.value.size());
    EXPECT_EQ(std::u16string(buf), f.value);
    EXPECT_EQ(f.call(buf, 3), f.value.size() + 1);
    EXPECT_EQ(f.call(nullptr, 0), f.value.size() + 1);
  }
  // The system folder must be built from the Windows folder, so moving the latter to C:\WINNT
  // moves both.
  ASSERT_TRUE(vx::SetSysSetting("windows.dir", "C:\\WINNT"));
  WCHAR sys[MAX_PATH];
  GetSystemDirectoryW(sys, MAX_PATH);
  EXPECT_EQ(std::u16string(sys), u"C:\\WINNT\\System32");
}

TEST_F(SysInfoTest, EnvironmentExpandsRootAndRealVariables) {
  ASSERT_TRUE(vx::SetSysSetting("user.name", "Alice"));
  // Set through the C library under an upper-case name and looked up below in lower case, which
  // shows that real variables are found and that case does not matter.
  setenv("VX_KERNEL_TEST_REAL", "from-linux", 1);
  // A name that is not found stays in the text with its percent signs, and its closing sign can
  // open the next name. In "100% of %windir%" the first pair encloses " of ", which is unknown,
  // and the second sign then starts %windir%.
  struct Case {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"%SystemRoot%\\System32", u"C:\\Windows\\System32"},
      {u"%windir%", u"C:\\Windows"},
      {u"%TEMP%", u"C:\\Users\\Alice\\AppData\\Local\\Temp"},
      {u"%UserProfile%\\x", u"C:\\Users\\Alice\\x"},
      {u"%ProgramFiles%", u"C:\\Program Files"},
      {u"[%vx_kernel_test_real%]", u"[from-linux]"},
      {u"%NO_SUCH_VAR_X%\\%windir%", u"%NO_SUCH_VAR_X%\\C:\\Windows"},
      {u"100% of %windir%", u"100% of C:\\Windows"},  // "% of %" names nothing
      {u"a%%b%", u"a%%b%"},
      {u"%SystemDrive%%HOMEPATH%", u"C:\\Users\\Alice"},
  };
  for (auto& k : cases) {
    WCHAR buf[MAX_PATH];
    DWORD n = ExpandEnvironmentStringsW(k.in.c_str(), buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf), k.out) << vx::ToUtf8(k.in);
    EXPECT_EQ(n, k.out.size() + 1) << vx::ToUtf8(k.in);
    EXPECT_EQ(ExpandEnvironmentStringsW(k.in.c_str(), nullptr, 0), k.out.size() + 1);
  }
  unsetenv("VX_KERNEL_TEST_REAL");

  WCHAR buf[MAX_PATH];
  // Success gives 10, the length alone. With room for only 5 units the answer becomes 11, which
  // counts the terminator.
  EXPECT_EQ(GetEnvironmentVariableW(u"systemroot", buf, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(buf), u"C:\\Windows");
  EXPECT_EQ(GetEnvironmentVariableW(u"SystemRoot", buf, 5), 11u);
  EXPECT_EQ(GetEnvironmentVariableW(u"VX_KERNEL_TEST_SET", buf, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);
  ASSERT_TRUE(SetEnvironmentVariableW(u"VX_KERNEL_TEST_SET", u"v1"));
  EXPECT_EQ(GetEnvironmentVariableW(u"vx_kernel_test_set", buf, MAX_PATH), 2u);
  // A null value removes the variable, so the next lookup answers 0 again.
  ASSERT_TRUE(SetEnvironmentVariableW(u"VX_KERNEL_TEST_SET", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"VX_KERNEL_TEST_SET", buf, MAX_PATH), 0u);
  // A variable the process sets wins over the root's.
  ASSERT_TRUE(SetEnvironmentVariableW(u"OS", u"Other"));
  EXPECT_EQ(GetEnvironmentVariableW(u"OS", buf, MAX_PATH), 5u);
  // Overwrites "Other" so that it does not stay in the process's environment.
  ASSERT_TRUE(SetEnvironmentVariableW(u"OS", u"Windows_NT"));
  // An equals sign separates name from value in an environment block, so it cannot be part of a
  // name.
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
}

TEST_F(SysInfoTest, FileTimesAndSystemTimesConvert) {
  // File times count 100-nanosecond steps from the start of 1601, and day of week 0 is Sunday. The
  // third value ends in 7890000 steps, which is 789 milliseconds, on a leap day.
  struct Case {
    uint64_t ft;
    SYSTEMTIME st;  // year, month, day of week, day, hour, minute, second, ms
  } cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {116444736000000000ULL, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {125963012967890000ULL, {2000, 2, 2, 29, 12, 34, 56, 789}},
      {133801632000000000ULL, {2025, 1, 3, 1, 0, 0, 0, 0}},
  };
  for (auto& k : cases) {
    FILETIME ft{DWORD(k.ft), DWORD(k.ft >> 32)};
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    // Compares all eight fields at once, the computed day of week among them. SYSTEMTIME is eight
    // WORDs with no padding, so comparing bytes is exact.
    EXPECT_EQ(memcmp(&st, &k.st, sizeof st), 0) << st.wYear << "-" << st.wMonth << "-" << st.wDay << " dow "
                                                 << st.wDayOfWeek;
    FILETIME back{};
    ASSERT_TRUE(SystemTimeToFileTime(&k.st, &back));
    EXPECT_EQ(CompareFileTime(&back, &ft), 0);
  }
  // Each row breaks one rule: 29 February in a common year, month 13, hour 24, a year before 1601,
  // and day 0.
  SYSTEMTIME bad[] = {
      {2001, 2, 0, 29, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0}, {2000, 1, 0, 1, 24, 0, 0, 0},
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2000, 1, 0, 0, 0, 0, 0, 0},
  };
  for (auto& b : bad) {
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(&b, &ft)) << b.wYear << "-" << b.wMonth << "-" << b.wDay;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  }

  // The clocks agree with each other.
  FILETIME now_ft, from_st, local_ft, from_local;
  SYSTEMTIME now_st, local_st;
  GetSystemTimeAsFileTime(&now_ft);
  GetSystemTime(&now_st);
  GetLocalTime(&local_st);
  ASSERT_TRUE(SystemTimeToFileTime(&now_st, &from_st));
  ASSERT_TRUE(SystemTimeToFileTime(&local_st, &from_local));
  ASSERT_TRUE(FileTimeToLocalFileTime(&now_ft, &local_ft));
  // Joins the two halves into one 64-bit count and divides by ten million steps a second. The
  // clocks are read one after another, so the checks allow two seconds between them.
  auto secs = [](const FILETIME& f) { return int64_t(((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000000); };
  EXPECT_LE(std::llabs(secs(from_st) - secs(now_ft)), 2);
  EXPECT_LE(std::llabs(secs(from_local) - secs(local_ft)), 2);
  // The constant is the number of seconds from 1601 to 1970, matching the 116444736000000000 steps
  // in the table above.
  EXPECT_LE(std::llabs(secs(now_ft) - 11644473600LL - int64_t(time(nullptr))), 2);
  ULONGLONG t1 = GetTickCount64();
  ULONGLONG t2 = GetTickCount64();
  EXPECT_LE(t1, t2);
  // Unsigned subtraction wraps, so the difference stays right even if the 32-bit count rolls over
  // between the two readings.
  EXPECT_LT(GetTickCount() - DWORD(t2), 1000u);  // the same clock, cut to 32 bits
}

// System facts of the system root: names, folders, versions and clocks.
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "../../sysroot/sysdb.h"
#include "errhandlingapi.h"
#include "../kernel_internal.h"
#include "vx/security.h"
#include "stringapiset.h"
#include "processthreadsapi.h"
#include "sysinfoapi.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::kernel {

// Answers what a Windows program asks about its machine, user, version, processor and clocks.
// Names, folders and version numbers come from settings of the system root, with defaults taken
// from the host or fixed here, and nothing is cached in this code. Two atomics shape the answers:
// g_declared lowers the version told to a program that declares an older one, and g_declared32
// makes an x64 system look like x86 to it. Times pass through one 64-bit count of 100 ns ticks
// since 1601, which the calendar helpers split into fields or build from them.
std::u16string UserName() {
  std::string dflt = "User";
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) dflt = pw->pw_name;
  return vx::FromUtf8(vx::CurrentUserName(dflt));
}

std::u16string ComputerName() {
  // The buffer starts zeroed and gethostname is told of one byte less, so the name stays
  // terminated even where a long host name is cut without a terminator.
  char host[256] = {};
  std::string dflt = gethostname(host, sizeof host - 1) == 0 && *host ? host : "VXHOST";
  if (size_t dot = dflt.find('.'); dot != std::string::npos) dflt.resize(dot);
  // Windows computer names hold at most 15 characters. A host called buildhost-number-seven.lan
  // first loses its domain, then becomes buildhost-numbe.
  if (dflt.size() > 15) dflt.resize(15);
  return UpperString(vx::FromUtf8(vx::SysSetting("computer.name", dflt)));
}

std::u16string WindowsDir() { return vx::FromUtf8(vx::SysSetting("windows.dir", "C:\\Windows")); }

std::u16string UserProfile() {
  // The default follows UserName(), so a process under another account gets that account's folder
  // without any setting.
  std::string dflt = "C:\\Users\\" + vx::ToUtf8(UserName());
  // Another account's profile is its own, not the system root user's.
  if (!vx::ProcessAccountName().empty()) return vx::FromUtf8(dflt);
  return vx::FromUtf8(vx::SysSetting("user.profile", dflt));
}

}  // namespace vx::kernel

// ---- Versions, names and folders ----

namespace {

// Reads a setting as a decimal number and takes it only if the whole text was consumed. "19045"
// gives 19045, while "19045b", "190 45" or an empty value gives dflt.
DWORD SettingDword(const char* key, DWORD dflt) {
  std::string v = vx::SysSetting(key, "");
  char* end = nullptr;
  unsigned long n = strtoul(v.c_str(), &end, 10);
  return (!v.empty() && end && *end == 0) ? DWORD(n) : dflt;
}

// The version as the program is to see it, after CurrentVersion has applied g_declared. The csd
// text ends up in szCSDVersion.
struct Version {
  DWORD major, minor, build, product;
  std::u16string csd;
};

std::atomic<uint32_t> g_declared{0};  // major << 16 | minor; 0: nothing declared

// Builds the configured version, 10.0.19045 by default, then lowers it if the program declared
// support for an older system.
Version CurrentVersion() {
  Version v{SettingDword("os.major", 10), SettingDword("os.minor", 0), SettingDword("os.build", 19045),
            SettingDword("os.product", VER_NT_WORKSTATION), vx::FromUtf8(vx::SysSetting("os.csd", ""))};
  uint32_t declared = g_declared.load();
  // Major goes in the high half and minor in the low, the same packing as g_declared, so a plain
  // integer comparison orders versions: 6.3 is 0x00060003 and 10.0 is 0x000A0000.
  uint32_t system = (v.major << 16) | (v.minor & 0xFFFF);
  // Applies to systems above 6.2. On 10.0, a program that declared 6.1 is told 6.2 build 9200, one
  // that declared 6.3 is told 6.3 build 9600, and one that declared 10.0 sees the real numbers.
  // With nothing declared the version is left alone.
  if (declared && system > 0x00060002 && declared < system) {
    bool eight_one = declared >= 0x00060003;
    v.major = 6;
    v.minor = eight_one ? 3 : 2;
    v.build = eight_one ? 9600 : 9200;
    // The service pack text belongs to the configured version, not to the older one now reported.
    v.csd.clear();
  }
  return v;
}

// GetComputerNameW counts without the terminator, GetUserNameW with it.
template <class Ch>
BOOL NameOut(const std::basic_string<Ch>& name, Ch* buf, LPDWORD size, bool count_terminator, DWORD too_small) {
  // The size pointer is needed even when buf is null, since it carries the answer back.
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Counted in units of Ch, terminator included, so "PAT" needs 4.
  DWORD need = DWORD(name.size() + 1);
  // A null buffer takes this path whatever *size holds, which lets a caller ask for the length
  // first and allocate after. The size handed back here includes the terminator for both kinds of
  // name.
  if (!buf || *size < need) {
    *size = need;
    SetLastError(too_small);
    return FALSE;
  }
  // From here the buffer is known to hold the name and its terminator. For "PAT" the computer name
  // calls then report 3 and the user name calls 4.
  std::copy(name.begin(), name.end(), buf);
  buf[name.size()] = 0;
  *size = count_terminator ? need : need - 1;
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  // The caller says by this size which of the two structures it passed. Any other size is refused
  // before a field is written, because it decides how much memory may be touched.
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  Version v = CurrentVersion();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // Clearing the array and then copying at most 127 of its 128 units keeps the text terminated
  // however long the setting is.
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::copy_n(v.csd.begin(), std::min<size_t>(v.csd.size(), 127), info->szCSDVersion);
  if (size == sizeof(OSVERSIONINFOEXW)) {
    // The extended structure begins with the same fields as the plain one, so the cast just
    // reaches the tail. It is valid only after the size check above.
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
    ex->wServicePackMajor = 0;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = VER_SUITE_SINGLEUSERTS;
    ex->wProductType = BYTE(v.product);
    ex->wReserved = 0;
  }
  return TRUE;
}

// Asks GetVersionExW and copies the fields over, so both forms report the same lowered version.
extern "C" BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  OSVERSIONINFOEXW w{};
  // Must be set before the call, which reads it. The extended size is used whichever structure the
  // caller passed, so the tail is there if it is wanted.
  w.dwOSVersionInfoSize = sizeof w;
  GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&w));
  info->dwMajorVersion = w.dwMajorVersion;
  info->dwMinorVersion = w.dwMinorVersion;
  info->dwBuildNumber = w.dwBuildNumber;
  info->dwPlatformId = w.dwPlatformId;
  std::string csd = vx::kernel::NarrowFrom(vx::WView(w.szCSDVersion), CP_ACP);
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  memcpy(info->szCSDVersion, csd.data(), std::min<size_t>(csd.size(), 127));
  if (size == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
    ex->wServicePackMajor = w.wServicePackMajor;
    ex->wServicePackMinor = w.wServicePackMinor;
    ex->wSuiteMask = w.wSuiteMask;
    ex->wProductType = w.wProductType;
    ex->wReserved = 0;
  }
  return TRUE;
}

namespace vx {
// Packs the pair as CurrentVersion compares it: (6, 1) becomes 0x00060001. Passing (0, 0) goes
// back to nothing declared. It takes effect from the next version query.
void DeclareSupportedWindows(DWORD major, DWORD minor) { g_declared = (major << 16) | (minor & 0xFFFF); }
}  // namespace vx

extern "C" DWORD WINAPI GetVersion(void) {
  Version v = CurrentVersion();
  // Major is the lowest byte, minor the next, and the build fills the high word with its top bit
  // cleared. 10.0.19045 gives 0x4A65000A.
  return (v.major & 0xFF) | ((v.minor & 0xFF) << 8) | ((v.build & 0x7FFF) << 16);
}

extern "C" BOOL WINAPI GetComputerNameW(LPWSTR buf, LPDWORD size) {
  return NameOut(vx::kernel::ComputerName(), buf, size, false, ERROR_BUFFER_OVERFLOW);
}
// The name is narrowed first, so the size asked for and reported counts bytes of the ANSI text,
// not UTF-16 units.
extern "C" BOOL WINAPI GetComputerNameA(LPSTR buf, LPDWORD size) {
  return NameOut(vx::kernel::NarrowFrom(vx::kernel::ComputerName(), CP_ACP), buf, size, false,
                 ERROR_BUFFER_OVERFLOW);
}
extern "C" BOOL WINAPI GetUserNameW(LPWSTR buf, LPDWORD size) {
  return NameOut(vx::kernel::UserName(), buf, size, true, ERROR_INSUFFICIENT_BUFFER);
}
extern "C" BOOL WINAPI GetUserNameA(LPSTR buf, LPDWORD size) {
  return NameOut(vx::kernel::NarrowFrom(vx::kernel::UserName(), CP_ACP), buf, size, true,
                 ERROR_INSUFFICIENT_BUFFER);
}

extern "C" UINT WINAPI GetWindowsDirectoryW(LPWSTR buf, UINT size) {
  return vx::kernel::CopyOutW(vx::kernel::WindowsDir(), buf, size);
}
extern "C" UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR buf, UINT size) { return GetWindowsDirectoryW(buf, size); }
// Derived from WindowsDir, so changing windows.dir moves this folder with it.
extern "C" UINT WINAPI GetSystemDirectoryW(LPWSTR buf, UINT size) {
  return vx::kernel::CopyOutW(vx::kernel::WindowsDir() + u"\\System32", buf, size);
}

// Describes the configured architecture but the host's real page size and processor count. A null
// pointer is ignored.
extern "C" void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  memset(info, 0, sizeof *info);
  // The comparison ignores case, and a value other than x86 or arm64 is reported as AMD64.
  std::string arch = vx::SysSetting("os.arch", "x64");
  bool x86 = vx::EqualsNoCaseAscii(arch, "x86");
  bool arm64 = vx::EqualsNoCaseAscii(arch, "arm64");
  info->wProcessorArchitecture = WORD(x86     ? PROCESSOR_ARCHITECTURE_INTEL
                                      : arm64 ? PROCESSOR_ARCHITECTURE_ARM64
                                              : PROCESSOR_ARCHITECTURE_AMD64);
  long page = sysconf(_SC_PAGESIZE);
  info->dwPageSize = page > 0 ? DWORD(page) : 4096;
  // The range leaves out 64 KiB at either end of the user address space: for x86 the top is 2 GiB
  // less 64 KiB, less one byte.
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x10000));
  info->lpMaximumApplicationAddress =
      reinterpret_cast<LPVOID>(uintptr_t(x86 ? 0x7FFEFFFFULL : 0x7FFFFFFEFFFFULL));
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = cpus > 0 ? DWORD(cpus) : 1;
  // Shifting by the full width of the mask would be undefined, so that case is taken apart. 8
  // processors give 0xFF; 100 give a mask of all ones while the count still says 100.
  unsigned bits = std::min<unsigned>(info->dwNumberOfProcessors, sizeof(DWORD_PTR) * 8);
  info->dwActiveProcessorMask = bits >= sizeof(DWORD_PTR) * 8 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << bits) - 1;
  info->dwProcessorType = x86 ? PROCESSOR_INTEL_PENTIUM : PROCESSOR_AMD_X8664;
  info->dwAllocationGranularity = 0x10000;
  info->wProcessorLevel = 6;
}

namespace vx {
namespace {
std::atomic<bool> g_declared32{false};
}  // namespace
void DeclareProcess32Bit(bool is32) { g_declared32 = is32; }
// True for a program declared 32-bit on a system configured as x64; on x86 it runs natively. It
// must ask GetNativeSystemInfo, since GetSystemInfo calls back here and would recurse without end.
bool IsProcess32BitOn64() {
  if (!g_declared32) return false;
  SYSTEM_INFO native;
  GetNativeSystemInfo(&native);
  return native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}
}  // namespace vx

extern "C" void WINAPI GetSystemInfo(LPSYSTEM_INFO info) {
  GetNativeSystemInfo(info);
  // The null check is repeated because GetNativeSystemInfo returns quietly on null.
  if (info && vx::IsProcess32BitOn64()) {
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x7FFEFFFF));
  }
}

extern "C" BOOL WINAPI IsWow64Process(HANDLE process, PBOOL wow64) {
  if (!wow64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only this process is known; its children are the programs they are.
  *wow64 = process == GetCurrentProcess() && vx::IsProcess32BitOn64();
  return TRUE;
}

// ---- Clocks and times ----

namespace {

// 86,400 seconds of 10,000,000 ticks each.
constexpr uint64_t kTicksPerDay = 864000000000ULL;
// Times 86,400 this is 11,644,473,600, the number of seconds the local time conversions below
// subtract.
constexpr int64_t kDays1601To1970 = 134774;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = unsigned(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 gives the days before a month: 0, 31, 61 and so
  // on.
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146,097 days. For 1970-01-01 the year is 1969, era 4, day 306 of the
  // year and 135,080 of the era, and 584,388 + 135,080 - 719,468 is 0.
  return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  // Division truncates toward zero, so negative days are shifted first to round down; the day
  // within the era then stays between 0 and 146,096.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = unsigned(z - era * 146097);
  // Takes the leap days out before dividing by 365. Day 135,080 gives (135,080 - 92 + 3 - 0) / 365
  // = 369, hence 1969 counted from March.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = int64_t(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yy + (*m <= 2);
}

uint64_t FtValue(const FILETIME* ft) { return (uint64_t(ft->dwHighDateTime) << 32) | ft->dwLowDateTime; }
void SetFt(FILETIME* ft, uint64_t v) {
  ft->dwLowDateTime = DWORD(v);
  ft->dwHighDateTime = DWORD(v >> 32);
}

uint64_t NowFileTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return vx::kernel::UnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

// The local time zone's offset from UTC, in seconds, at a Unix time.
int64_t LocalOffset(int64_t unix_sec) {
  time_t t = time_t(unix_sec);
  tm local;
  // A time the C library cannot convert is treated as UTC.
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

// Keeps the low 32 bits, so it wraps to 0 after about 49.7 days.
extern "C" DWORD WINAPI GetTickCount(void) { return DWORD(GetTickCount64()); }

extern "C" ULONGLONG WINAPI GetTickCount64(void) {
  timespec ts;
  // This clock goes on counting while the machine is suspended and does not jump when the wall
  // clock is set.
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return ULONGLONG(ts.tv_sec) * 1000 + ULONGLONG(ts.tv_nsec / 1000000);
}

extern "C" BOOL WINAPI FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  // Values with the top bit set are refused, which also keeps the year within a WORD.
  if (!ft || !st || FtValue(ft) >= 0x8000000000000000ULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = FtValue(ft);
  uint64_t days = v / kTicksPerDay, rest = v % kTicksPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(int64_t(days) - kDays1601To1970, &y, &m, &d);
  st->wYear = WORD(y);
  st->wMonth = WORD(m);
  st->wDay = WORD(d);
  st->wDayOfWeek = WORD((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = WORD(rest / 36000000000ULL);
  st->wMinute = WORD(rest / 600000000ULL % 60);
  st->wSecond = WORD(rest / 10000000ULL % 60);
  // Whatever is finer than a millisecond is dropped, so a round trip through SYSTEMTIME can lose
  // up to 9,999 ticks.
  st->wMilliseconds = WORD(rest / 10000ULL % 1000);
  return TRUE;
}

extern "C" BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // wDayOfWeek is not looked at. The month is checked here, before it indexes kDays below.
  if (!st || !ft || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // 2000 and 2024 are leap years, 1900 and 2023 are not, so 29 February 2023 is refused.
  bool leap = (st->wYear % 4 == 0 && st->wYear % 100 != 0) || st->wYear % 400 == 0;
  unsigned dim = kDays[st->wMonth - 1] + (st->wMonth == 2 && leap ? 1 : 0);
  if (st->wDay > dim) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // 1601-01-01 comes out as day 0, which is why earlier years are refused above.
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDays1601To1970;
  uint64_t v = uint64_t(days) * kTicksPerDay + uint64_t(st->wHour) * 36000000000ULL +
               uint64_t(st->wMinute) * 600000000ULL + uint64_t(st->wSecond) * 10000000ULL +
               uint64_t(st->wMilliseconds) * 10000ULL;
  SetFt(ft, v);
  return TRUE;
}

extern "C" void WINAPI GetSystemTimeAsFileTime(LPFILETIME ft) {
  if (ft) SetFt(ft, NowFileTime());
}

extern "C" void WINAPI GetSystemTime(LPSYSTEMTIME st) {
  FILETIME ft;
  SetFt(&ft, NowFileTime());
  FileTimeToSystemTime(&ft, st);
}

extern "C" BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local) {
  if (!ft || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = FtValue(ft);
  int64_t unix_sec = int64_t(v / 10000000ULL) - 11644473600LL;
  // The offset is east-positive and includes any summer time in force at that moment. Two hours
  // ahead of UTC adds 72,000,000,000 ticks.
  SetFt(local, uint64_t(int64_t(v) + LocalOffset(unix_sec) * 10000000LL));
  return TRUE;
}

extern "C" BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft) {
  if (!ft || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = FtValue(local);
  int64_t unix_sec = int64_t(v / 10000000ULL) - 11644473600LL;
  SetFt(ft, uint64_t(int64_t(v) - LocalOffset(unix_sec) * 10000000LL));
  return TRUE;
}

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME st) {
  FILETIME utc, local;
  SetFt(&utc, NowFileTime());
  // The offset is applied to the tick count before it is split, so a shift past midnight, month
  // end or new year carries over by itself.
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, st);
}

extern "C" LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
  // Joining the halves first lets the high word outrank the low one. Both pointers must be valid.
  uint64_t x = FtValue(a), y = FtValue(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

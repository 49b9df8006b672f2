// System facts: the Windows version, names of the machine and its user,
// system folders, clocks and times.
//
// The facts come from the system root's settings (vx::SetSysSetting in the
// platform; the "settings" table of its database), each with a default that
// stands for a current Windows:
//
//   os.major, os.minor, os.build   version numbers           10, 0, 19045
//   os.csd                         service pack text          ""
//   os.product                     1 workstation, 3 server    1
//   computer.name                  GetComputerNameW           the host name, upper case, at most 15
//   user.name                      GetUserNameW               the login name of the process
//   user.profile                   %USERPROFILE%              C:\Users\<user.name>
//   windows.dir                    GetWindowsDirectoryW       C:\Windows
//   locale.user                    GetUserDefaultLCID         en-US (a name such as "ja-JP", or an
//                                                             LCID in hex such as "0411")
//   locale.system                  GetSystemDefaultLCID       locale.user
//   locale.ui                      GetUserDefaultUILanguage   locale.user
//   nls.acp, nls.oemcp             GetACP, GetOEMCP           those of locale.system (1252/437 for en-US)
//   os.arch                        GetNativeSystemInfo        x64 (or x86, arm64)
#pragma once
#include "winnt.h"
#include "minwinbase.h"

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW;

typedef struct _OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;

typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *POSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;

typedef OSVERSIONINFOW OSVERSIONINFO, *POSVERSIONINFO, *LPOSVERSIONINFO;
typedef OSVERSIONINFOEXW OSVERSIONINFOEX, *POSVERSIONINFOEX, *LPOSVERSIONINFOEX;

static_assert(sizeof(OSVERSIONINFOW) == 276, "OSVERSIONINFOW");
static_assert(sizeof(OSVERSIONINFOEXW) == 284, "OSVERSIONINFOEXW");
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA");

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
#define VER_SUITE_SINGLEUSERTS 0x00000100

typedef struct _SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;
static_assert(sizeof(SYSTEM_INFO) == 48, "SYSTEM_INFO");
static_assert(offsetof(SYSTEM_INFO, dwNumberOfProcessors) == 32, "SYSTEM_INFO.dwNumberOfProcessors");

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF
#define PROCESSOR_INTEL_386 386
#define PROCESSOR_INTEL_486 486
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_AMD_X8664 8664

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

#ifdef __cplusplus
extern "C" {
#endif
// dwOSVersionInfoSize must name one of the records (else
// ERROR_INSUFFICIENT_BUFFER).
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
DWORD WINAPI GetVersion(void);

// *nSize: room in characters; answers the length without the terminator,
// or FALSE with ERROR_BUFFER_OVERFLOW and the size needed.
BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
// *pcbBuffer: room in characters; answers the length WITH the terminator,
// or FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);

// Answer the length without the terminator, or the size needed with it.
UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);

// The machine's processor architecture (the os.arch setting), processor
// count and page size; GetSystemInfo answers the same, as for a program
// built for the machine.
void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);
void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// Milliseconds since the machine started.
DWORD WINAPI GetTickCount(void);
ULONGLONG WINAPI GetTickCount64(void);
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// Refuses fields out of range (ERROR_INVALID_PARAMETER); wDayOfWeek is ignored.
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif
BOOL WINAPI IsWow64Process(HANDLE hProcess, PBOOL Wow64Process);
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace vx {

// The newest Windows version the running program declares support for, as
// its application manifest would.  On a system newer than Windows 8 a
// program that declares nothing newer sees 6.2 (build 9200) from
// GetVersionEx, and one that declares 8.1 sees 6.3 (build 9600), as
// Windows answers such programs.  Programs that declare nothing here see
// the system's own version.
void DeclareSupportedWindows(DWORD major, DWORD minor);

// The running program declares itself a 32-bit program on 64-bit Windows:
// GetSystemInfo answers x86 (GetNativeSystemInfo still the machine),
// IsWow64Process answers TRUE, the spooler's default environment is
// "Windows NT x86", and a (64-bit) module loaded from a file is refused with
// ERROR_BAD_EXE_FORMAT.  Nothing changes on a 32-bit machine.
void DeclareProcess32Bit(bool is32 = true);
// Whether the running program is a 32-bit one on 64-bit Windows.
bool IsProcess32BitOn64();

}  // namespace vx
#endif

/*
 * Works out which Windows is running and carries out platform steps: restart, driver and printer
 * removal, INI reads and control of the spooler service. The OS code is computed once and kept;
 * GetOSClass reduces a code to a class, and the class picks the environment and version that a
 * driver removal asks for. The last error, owner window and colour module share one process-wide
 * context, and JXgetColorDirectory fails until JXLibraryStartup has loaded the module. Several
 * system calls are bound at run time, so their absence is handled in code instead of keeping the
 * program from loading.
 */
#include "jx_lib.h"

#include <cstring>
#include <vector>

#include "winspool.h"
#include "secext.h"
#include "winsvc.h"

namespace inst {

// ---- OS code and class ----

namespace {

int g_jxOsCode = 0;

// The native processor architecture through the run-time bound call;
// 0xFFFF when the module or the call is missing.
WORD BoundNativeArchitecture() {
  HMODULE kernel = LoadLibraryA("Kernel32.dll");
  if (!kernel) return 0xFFFF;
  typedef void(WINAPI * NativeInfoFn)(LPSYSTEM_INFO);
  // GetNativeSystemInfo tells a 32-bit process on 64-bit Windows the real architecture, where
  // GetSystemInfo would report x86.
  auto fn = reinterpret_cast<NativeInfoFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")));
  WORD arch = 0xFFFF;
  if (fn) {
    SYSTEM_INFO si{};
    fn(&si);
    arch = si.wProcessorArchitecture;
  }
  FreeLibrary(kernel);
  return arch;
}

int ComputeOSCode() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(&v)) return 0;
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    // The codes of this family are all odd and below 0x100; JXrebootSystem depends on that when it
    // tests bits 1 and 0x100.
    switch (v.dwMinorVersion) {
      case 0:
        return 3;
      case 10:
        return v.szCSDVersion[0] == 'A' ? 13 : 5;
      case 90:
        return 17;
      default:
        return 33;
    }
  }
  if (v.dwPlatformId == VER_PLATFORM_WIN32s) return 0xF0F0;
  if (v.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  // From here on each nonzero code has bit 0x100 set, which marks the NT family.
  if (v.dwMajorVersion == 3) return 0x300;
  if (v.dwMajorVersion == 4) return 0x500;
  if (v.dwMajorVersion == 5) {
    if (v.dwMinorVersion == 0) return 0x900;
    if (v.dwMinorVersion == 1) return 0x1100;
    if (v.dwMinorVersion != 2) return 0x8100;
    const WORD arch = BoundNativeArchitecture();
    if (arch == PROCESSOR_ARCHITECTURE_INTEL) return 0x2100;
    if (arch != PROCESSOR_ARCHITECTURE_AMD64) return 0;
    // The 64-bit editions of Windows XP and Server 2003 share version 5.2, so only the product
    // type separates them. It needs the longer structure, hence the second call.
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex))) return 0;
    return ex.wProductType == VER_NT_WORKSTATION ? 0x801100 : 0x802100;
  }
  // Versions from 6.0 up share these two codes, so the 6.2 that Windows reports to programs
  // without a newer manifest makes no difference. An architecture lookup that failed with 0xFFFF
  // counts as 64-bit here, while the 5.2 branch above answers 0 for it.
  return BoundNativeArchitecture() == PROCESSOR_ARCHITECTURE_INTEL ? 0x4100 : 0x804100;
}

}  // namespace

int JXgetOSCode() {
  if (g_jxOsCode == 0) g_jxOsCode = ComputeOSCode();  // 0 is computed anew next time
  return g_jxOsCode;
}

void JXforgetOSCode() { g_jxOsCode = 0; }

int GetOSClass(int code) {
  // The limits must stay in ascending order, as the first one that fits decides: 0x2100 passes the
  // limit 0x1100 and gives 5, and 0x804100 passes them all and gives 9. A code of 0 from a failed
  // detection lands in class 0.
  if (code <= 13) return 0;
  if (code < 256) return 1;
  if (code <= 0x500) return 2;
  if (code <= 0x900) return 3;
  if (code <= 0x1100) return 4;
  if (code <= 0x2100) return 5;
  if (code <= 0x4100) return 6;
  if (code <= 0x801100) return 7;
  if (code <= 0x802100) return 8;
  return 9;
}

const char* ClassEnvironment(int osClass) {
  if (osClass <= 1) return "Windows 4.0";
  if (osClass <= 6) return "Windows NT x86";
  return "Windows x64";
}

int ClassDriverVersion(int osClass) {
  if (osClass <= 1) return 0;
  // Class 2 holds NT 3.x and 4.0, whose drivers are version 2; Windows 2000 and later use version
  // 3.
  return osClass == 2 ? 2 : 3;
}

// ---- the library context ----

namespace {
struct LibraryContext {
  DWORD lastError = 0;
  HWND owner = nullptr;
  HMODULE mscms = nullptr;
};
LibraryContext& Context() {
  // Allocated once and not deleted, so the context stays valid for calls made while static objects
  // are being destroyed.
  static LibraryContext* c = new LibraryContext();
  return *c;
}
}  // namespace

void JXsetLastError(DWORD error) { Context().lastError = error; }
DWORD JXgetLastError() { return Context().lastError; }
void JXsetOwnerWindow(HWND window) { Context().owner = window; }
HWND JXgetOwnerWindow() {
  HWND w = Context().owner;
  return w && IsWindow(w) ? w : GetDesktopWindow();
}
void JXLibraryStartup() {
  // The check keeps a repeated start-up from taking a second reference to the module, which the
  // single FreeLibrary in JXLibraryShutdown would not give back.
  if (!Context().mscms) Context().mscms = LoadLibraryA("mscms.dll");
  JXsetOwnerWindow(GetDesktopWindow());
}
void JXLibraryShutdown() {
  if (Context().mscms) FreeLibrary(Context().mscms);
  Context().mscms = nullptr;
}
HMODULE JXcolorModule() { return Context().mscms; }

bool JXgetColorDirectory(std::string& folder) {
  HMODULE mscms = Context().mscms;
  if (!mscms) return false;
  typedef BOOL(WINAPI * ColorDirFn)(LPCSTR, LPSTR, LPDWORD);
  auto fn = reinterpret_cast<ColorDirFn>(reinterpret_cast<void*>(GetProcAddress(mscms, "GetColorDirectoryA")));
  if (!fn) return false;
  DWORD size = 0;
  // Called without a buffer just to learn the size, so its result is ignored. A size still 0, or
  // above 32768, counts as failure.
  fn(nullptr, nullptr, &size);
  if (size == 0 || size > 32768) return false;
  // The extra zero byte keeps the text terminated even if the call fills the whole reported size.
  std::vector<char> buf(size + 1, '\0');
  if (!fn(nullptr, buf.data(), &size)) return false;
  folder = buf.data();
  return true;
}

bool JXrebootSystem() {
  const int code = JXgetOSCode();
  if (code & 0x100) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges reports success even when the account does not hold the privilege;
    // only the last error shows that, so it must be read directly after the call.
    const bool ok = LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &tp.Privileges[0].Luid) &&
                    AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    if (!ok) return false;
  } else if (!(code & 1)) {
    // Codes with neither family bit, such as 0 or 0xF0F0, get no restart attempt.
    return false;
  }
  // Success means that the shutdown has begun, not that it has finished; the program goes on
  // running for a while.
  return ExitWindowsEx(EWX_REBOOT, 0) != FALSE;
}

// ---- removal routines ----

DWORD JXDeletePrinterDriverEx(const char* driverName, int osClass) {
  const char* environment = ClassEnvironment(osClass);
  const DWORD version = static_cast<DWORD>(ClassDriverVersion(osClass));
  HMODULE spool = LoadLibraryA("winspool.drv");
  if (!spool) return static_cast<DWORD>(-1);
  typedef BOOL(WINAPI * DeleteExFn)(LPSTR, LPSTR, LPSTR, DWORD, DWORD);
  auto deleteEx =
      reinterpret_cast<DeleteExFn>(reinterpret_cast<void*>(GetProcAddress(spool, "DeletePrinterDriverExA")));
  // The spooler calls take non-const strings, so they are given writable copies.
  std::string env = environment, name = driverName ? driverName : "";
  // The Ex call removes just the version that belongs to the class. Where it is missing, the older
  // call is used; it has no version argument, so the version then plays no part.
  BOOL ok = deleteEx ? deleteEx(nullptr, env.data(), name.data(), DPD_DELETE_SPECIFIC_VERSION, version)
                     : DeletePrinterDriverA(nullptr, env.data(), name.data());
  // The error is saved before FreeLibrary, which may overwrite it.
  const DWORD result = ok ? 0 : GetLastError();
  FreeLibrary(spool);
  return result;
}

DWORD JXDeletePrinter(const char* printerName) {
  std::string name = printerName ? printerName : "";
  // A name beginning with two backslashes is tried as a network connection first; if that fails,
  // it is still opened as a printer below.
  if (name.compare(0, 2, "\\\\") == 0 && DeletePrinterConnectionA(name.data())) return 0;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(name.data(), &h, &all)) {
    const DWORD error = GetLastError();
    // The name may be a connection without the leading backslashes. If removing it fails as well,
    // the caller gets the error of OpenPrinterA, saved before this attempt could replace it.
    return DeletePrinterConnectionA(name.data()) ? 0 : error;
  }
  // Waiting jobs are purged first, since a printer that still has jobs is only marked for
  // deletion. A failed purge does not stop the removal.
  SetPrinterA(h, 0, nullptr, PRINTER_CONTROL_PURGE);
  const DWORD result = DeletePrinter(h) ? 0 : GetLastError();
  ClosePrinter(h);
  return result;
}

int JXgetProfileString(const char* section, const char* key, const char* dflt, char* buffer, DWORD* size,
                       const char* iniPath) {
  if (!buffer || !size || *size == 0) return 0;
  if (!iniPath || !*iniPath) {
    buffer[0] = 0;
    *size = 0;
    return 0;
  }
  if (!dflt && key) {
    // An absent key is told by the key list of the section, so that no
    // stored value, whatever its text, is taken for absence.
    std::vector<char> keys(32768);
    // A null key asks for all key names of the section, each ended by a zero. The loop steps over
    // them by length plus one: for "A" and "Port" it looks at offsets 0 and 2.
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()),
                                             iniPath);
    bool present = false;
    for (DWORD i = 0; i < n && !present;) {
      const char* k = keys.data() + i;
      // Case is ignored because the profile call below ignores it too when it looks up the key.
      present = lstrcmpiA(k, key) == 0;
      i += static_cast<DWORD>(strlen(k)) + 1;
    }
    if (!present) {
      buffer[0] = 0;
      return 0;
    }
  }
  DWORD n = GetPrivateProfileStringA(section, key, dflt ? dflt : "", buffer, *size, iniPath);
  size_t start = 0;
  while (start < n && (buffer[start] == ' ' || buffer[start] == '\t')) ++start;
  size_t end = n;
  while (end > start && (buffer[end - 1] == ' ' || buffer[end - 1] == '\t')) --end;
  // The two ranges can overlap, so memmove is needed. With "  ab " in the buffer, start is 2 and
  // end is 4, which leaves "ab" and a size of 2.
  memmove(buffer, buffer + start, end - start);
  buffer[end - start] = 0;
  *size = static_cast<DWORD>(end - start);
  return 1;
}

// ---- the "Spooler" service ----

namespace {

// Service functions bound from advapi32.dll for one direction, starting or stopping. Bound must be
// asked with the same flag as the constructor, as only that direction's call is looked up. The
// destructor frees the module, so the pointers must not outlive the object.
struct ServiceCalls {
  HMODULE module = nullptr;
  decltype(&OpenSCManagerA) openManager = nullptr;
  decltype(&OpenServiceA) openService = nullptr;
  decltype(&CloseServiceHandle) close = nullptr;
  decltype(&StartServiceA) start = nullptr;
  decltype(&QueryServiceStatus) query = nullptr;
  decltype(&ControlService) control = nullptr;

  explicit ServiceCalls(bool forStart) {
    module = LoadLibraryA("advapi32.dll");
    if (!module) return;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    bind(openManager, "OpenSCManagerA");
    bind(openService, "OpenServiceA");
    bind(close, "CloseServiceHandle");
    bind(query, "QueryServiceStatus");
    if (forStart) bind(start, "StartServiceA");
    else bind(control, "ControlService");
  }
  ~ServiceCalls() {
    if (module) FreeLibrary(module);
  }
  bool Bound(bool forStart) const {
    return module && openManager && openService && close && query && (forStart ? start != nullptr : control != nullptr);
  }
};

// Opens the manager and the "Spooler" service; false (nothing left open)
// when either fails.
bool OpenSpooler(const ServiceCalls& calls, SC_HANDLE* manager, SC_HANDLE* service) {
  *manager = calls.openManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!*manager) return false;
  *service = calls.openService(*manager, "Spooler", SERVICE_ALL_ACCESS);
  // The manager handle is closed here because callers close handles only after a true result.
  if (!*service) {
    calls.close(*manager);
    return false;
  }
  return true;
}

}  // namespace

int ServiceStart() {
  ServiceCalls calls(true);
  SC_HANDLE manager = nullptr, service = nullptr;
  if (!calls.Bound(true) || !OpenSpooler(calls, &manager, &service)) return 0;
  int result = 0;
  if (calls.start(service, 0, nullptr)) {
    // Up to 60 one-second rounds; a service that fell back to stopped
    // while starting is started again.
    for (int round = 0; round <= 60; ++round) {
      SERVICE_STATUS status{};
      if (!calls.query(service, &status)) break;
      if (status.dwCurrentState == SERVICE_RUNNING) {
        result = 1;
        break;
      }
      // The last round only queries, so there are at most 61 queries around 60 waits.
      if (round == 60) break;
      if (status.dwCurrentState == SERVICE_STOPPED) calls.start(service, 0, nullptr);
      Sleep(1000);
    }
  }
  calls.close(service);
  calls.close(manager);
  return result;
}

int ServiceStop() {
  int result = 0;
  {
    // The inner block releases the handles and the module before the final pause.
    ServiceCalls calls(false);
    SC_HANDLE manager = nullptr, service = nullptr;
    if (!calls.Bound(false) || !OpenSpooler(calls, &manager, &service)) return 0;
    SERVICE_STATUS status{};
    if (calls.control(service, SERVICE_CONTROL_STOP, &status)) {
      // Up to 120 rounds of 500 ms.
      for (int round = 0; round <= 120; ++round) {
        if (!calls.query(service, &status)) break;
        if (status.dwCurrentState == SERVICE_STOPPED) {
          result = 1;
          break;
        }
        // As in ServiceStart, no wait follows the last query; the 120 waits add up to 60 seconds.
        if (round == 120) break;
        Sleep(500);
      }
    }
    calls.close(service);
    calls.close(manager);
  }
  // The pause follows a failed or timed-out stop too; only the early return above skips it.
  Sleep(2000);
  return result;
}

}  // namespace inst

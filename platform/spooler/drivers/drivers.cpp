// Printer drivers: installing a driver copies its files into the driver
// folder of its environment and records it; printers and the driver's own
// configuration module find it there.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "../store/driver_rows.h"
#include "../store/printer_rows.h"
#include "../store/spooler_internal.h"
#include "config_module.h"
#include "fileapi.h"
#include "vx/paths.h"

namespace vx::spl {
namespace {

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 2 give 4294967298.
ULONGLONG FromFileTime(const FILETIME& f) { return (ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime; }

// Resolves an environment argument into `out`: null or empty means this machine's default. `out`
// is written even when the result is false, so callers must not use it after a failure.
bool ValidEnv(const WCHAR* env, std::u16string& out) {
  out = env && *env ? std::u16string(WView(env)) : DefaultEnvironment();
  if (EnvDirName(out).empty()) return false;
  // The stored spelling is the canonical one.
  static const char16_t* kNames[] = {u"Windows x64", u"Windows NT x86", u"Windows IA64", u"Windows ARM64",
                                     u"Windows 4.0"};
  // A caller's "windows x64" becomes "Windows x64", so rows do not differ by letter case alone. A
  // name that EnvDirName accepts but the list lacks keeps the caller's spelling.
  for (auto* n : kNames)
    if (EqualsNoCaseAscii(out, n)) out = n;
  return true;
}

// A null server name means the local machine.
bool LocalServer(const WCHAR* name) { return !name || IsLocalServer(WView(name)); }

// Text after the last slash of either kind: "C:\drv\a.dll" gives "a.dll". A name without a slash
// comes back whole, and one ending in a slash gives an empty string.
std::u16string FileNameOf(std::u16string_view p) {
  auto pos = p.find_last_of(u"\\/");
  return std::u16string(pos == std::u16string_view::npos ? p : p.substr(pos + 1));
}

// The counterpart of FileNameOf: "C:\drv\a.dll" gives "C:\drv", without the trailing slash. A bare
// name gives an empty string.
std::u16string DirOf(std::u16string_view p) {
  auto pos = p.find_last_of(u"\\/");
  return pos == std::u16string_view::npos ? std::u16string() : std::u16string(p.substr(0, pos));
}

// A colon counts as well as a slash, so only a truly bare file name is looked up in the source
// folder by AddPrinterDriverExW.
bool HasDir(std::u16string_view p) { return p.find_first_of(u"\\/:") != std::u16string_view::npos; }

// Modification time in nanoseconds, so 5 s and 7 ns give 5000000007. A file that cannot be read by
// stat gives -1, which makes a missing destination older than an existing source and gets it
// copied.
long long MTimeNs(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Copies over a file by renaming a finished copy into place (as CopyFileW
// does), so a process that has the old module loaded keeps its mapping
// intact.  The error, or ERROR_SUCCESS.
DWORD CopyInto(const std::string& src, const std::string& dst) {
  // FALSE lets the copy replace an existing file. The last error is read straight after the call,
  // before anything else can change it.
  return CopyFileW(vx::WindowsPath(src).c_str(), vx::WindowsPath(dst).c_str(), FALSE) ? DWORD{ERROR_SUCCESS}
                                                                                     : GetLastError();
}

// One copy still to be made, both ends as Linux paths. Copies are collected first and carried out
// only once the whole request has been checked.
struct PlannedCopy {
  std::string src, dst;
};

}  // namespace

}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

// Follows the usual two-call pattern: the size is reported first, then the caller comes back with
// a large enough buffer.
BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  std::u16string env;
  if (!ValidEnv(pEnvironment, env)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  std::u16string dir = DriverDirectory(env);
  // The folder is created even on a call that only asks for the size, so a caller can put files
  // there straight away.
  MakeDirs(LinuxPathOf(dir));
  // The size is in bytes and includes the terminator: a path of 10 characters needs 22. It is
  // stored before the buffer is checked, because a failing call must still report it.
  DWORD need = static_cast<DWORD>((dir.size() + 1) * sizeof(WCHAR));
  *pcbNeeded = need;
  if (!pDriverDirectory || cbBuf < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(pDriverDirectory, dir.c_str(), need);
  return TRUE;
}

// Works in stages: check the arguments, plan the file copies, copy, record the driver in the
// store, then call its configuration module. A bad argument or a missing source file therefore
// fails before a driver file or row has changed.
BOOL WINAPI AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  EnsureSchema();
  if (!LocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (Level != 2 && Level != 3 && Level != 4 && Level != 6 && Level != 8) return Fail(ERROR_INVALID_LEVEL);
  if (!pDriverInfo) return Fail(ERROR_INVALID_PARAMETER);
  if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
  // Every accepted level starts like DRIVER_INFO_8; read only what the level has.
  auto* di = reinterpret_cast<const DRIVER_INFO_8W*>(pDriverInfo);
  DriverRow d;
  if (!ValidEnv(di->pEnvironment, d.env)) return Fail(ERROR_INVALID_ENVIRONMENT);
  d.name = W(di->pName);
  d.version = di->cVersion;
  if (d.name.empty() || !di->pDriverPath || !*di->pDriverPath || !di->pDataFile || !*di->pDataFile ||
      !di->pConfigFile || !*di->pConfigFile)
    return Fail(ERROR_INVALID_PARAMETER);
  if (d.version > 0xFF) return Fail(ERROR_INVALID_PARAMETER);

  // Where the files come from: full paths as given; bare names from the
  // folder of the driver path, else from the driver folder itself.
  std::u16string driver_dir = DriverDirectory(d.env);
  std::u16string src_base = HasDir(WView(di->pDriverPath)) ? DirOf(WView(di->pDriverPath)) : driver_dir;
  // Each driver version has its own subfolder, so version 3 goes to "<driver folder>\3" and does
  // not overwrite the files of version 2.
  std::u16string dest_dir = driver_dir + u"\\" + vx::FromUtf8(std::to_string(d.version));
  std::string dest_dir_l = LinuxPathOf(dest_dir);
  if (dest_dir_l.empty() || !MakeDirs(dest_dir_l)) return Fail(ERROR_CANNOT_MAKE);

  std::vector<PlannedCopy> copies;
  // Destinations already planned. Two sources with the same file name would land on one path; the
  // first one wins.
  std::set<std::string> seen;
  // Resolves one file, stores its destination in `dest_w` and queues a copy if one is needed. With
  // a driver path of "C:\src\a.dll" and version 3, a bare "b.dll" is read from "C:\src\b.dll" and
  // goes to "<driver folder>\3\b.dll". False means the source is missing or not a regular file; a
  // skipped copy still counts as success.
  auto plan = [&](std::u16string_view f, std::u16string& dest_w) -> bool {
    std::u16string src = HasDir(f) ? std::u16string(f) : src_base + u"\\" + std::u16string(f);
    std::string src_l = LinuxPathOf(src);
    std::u16string dst = dest_dir + u"\\" + FileNameOf(f);
    dest_w = dst;
    std::string dst_l = LinuxPathOf(dst);
    struct stat st;
    if (src_l.empty() || stat(src_l.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!seen.insert(dst_l).second) return true;
    std::error_code ec;
    // No copy is needed when the source already is the destination, or when only newer files are
    // wanted and the destination is at least as new. APD_COPY_ALL_FILES overrides the time check.
    // The error_code overload keeps a missing destination from throwing.
    if (std::filesystem::equivalent(src_l, dst_l, ec) ||
        ((dwFileCopyFlags & APD_COPY_NEW_FILES) && !(dwFileCopyFlags & APD_COPY_ALL_FILES) &&
         MTimeNs(dst_l) >= MTimeNs(src_l)))
      return true;
    copies.push_back({src_l, dst_l});
    return true;
  };
  if (!plan(WView(di->pDriverPath), d.driver_path) || !plan(WView(di->pDataFile), d.data_file) ||
      !plan(WView(di->pConfigFile), d.config_file))
    return Fail(ERROR_FILE_NOT_FOUND);
  // Fields beyond level 2 are read only at levels that have them, as the caller's structure ends
  // earlier otherwise. What is not read keeps its DriverRow default.
  if (Level >= 3) {
    if (di->pHelpFile && *di->pHelpFile && !plan(WView(di->pHelpFile), d.help_file))
      return Fail(ERROR_FILE_NOT_FOUND);
    std::u16string deps = MultiSzOf(di->pDependentFiles);
    // Walks a list of null-terminated strings that ends with an empty one. For "a.dll", "b.dll"
    // the position goes 0, 6, 12 and stops there. The list is rebuilt with destination paths,
    // since those are what the row must name.
    for (size_t pos = 0; pos < deps.size() && deps[pos];) {
      std::u16string f(deps.c_str() + pos);
      pos += f.size() + 1;
      std::u16string dest;
      if (!plan(f, dest)) return Fail(ERROR_FILE_NOT_FOUND);
      d.dependent_files += dest;
      d.dependent_files.push_back(0);
    }
    // The extra null closes the list; an empty list stays empty.
    if (!d.dependent_files.empty()) d.dependent_files.push_back(0);
    d.monitor = W(di->pMonitorName);
    d.default_datatype = W(di->pDefaultDataType);
  }
  if (Level >= 4) d.previous_names = MultiSzOf(di->pszzPreviousNames);
  if (Level >= 6) {
    d.date = FromFileTime(di->ftDriverDate);
    d.driver_version = di->dwlDriverVersion;
    d.mfg = W(di->pszMfgName);
    d.oem_url = W(di->pszOEMUrl);
    d.hardware_id = W(di->pszHardwareID);
    d.provider = W(di->pszProvider);
  }
  if (Level >= 8) {
    d.print_processor = W(di->pszPrintProcessor);
    d.vendor_setup = W(di->pszVendorSetup);
    d.color_profiles = MultiSzOf(di->pszzColorProfiles);
    d.inf_path = W(di->pszInfPath);
    d.attributes = di->dwPrinterDriverAttributes;
    d.core_deps = MultiSzOf(di->pszzCoreDriverDependencies);
    d.min_inbox_date = FromFileTime(di->ftMinInboxDriverVerDate);
    d.min_inbox_version = di->dwlMinInboxDriverVerVersion;
  }
  // Files go in before the row is written, so a failed copy leaves the store as it was.
  for (auto& c : copies)
    if (const DWORD error = CopyInto(c.src, c.dst); error != ERROR_SUCCESS) return Fail(error);

  // True when this environment, name and version was already recorded. It must be looked up before
  // the insert, after which the row would exist in either case. Adding version 3 beside version 2
  // is not an upgrade.
  bool upgrade = false;
  {
    vx::SysDbTxn txn;
    if (!txn.ok()) return Fail(StoreError());
    {
      vx::SysStmt q("SELECT 1 FROM spl_drivers WHERE env=? AND name=? AND version=?");
      q.Bind(1, U8(d.env)).Bind(2, U8(d.name)).Bind(3, d.version);
      upgrade = q.Step() == SQLITE_ROW;
    }
    vx::SysStmt q(
        "INSERT OR REPLACE INTO spl_drivers(env, name, version, driver_path, data_file, config_file, help_file, "
        "dependent_files, monitor_name, default_datatype, previous_names, driver_date, driver_version, mfg_name, "
        "oem_url, hardware_id, provider, print_processor, vendor_setup, color_profiles, inf_path, "
        "driver_attributes, core_deps, min_inbox_date, min_inbox_version) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // These lists contain embedded nulls, so they are stored as raw UTF-16 with an explicit length
    // in bytes: 13 units make 26 bytes.
    auto blob = [&](int i, const std::u16string& s) { q.BindBlob(i, s.data(), static_cast<int>(s.size() * 2)); };
    q.Bind(1, U8(d.env)).Bind(2, U8(d.name)).Bind(3, d.version).Bind(4, U8(d.driver_path));
    q.Bind(5, U8(d.data_file)).Bind(6, U8(d.config_file)).Bind(7, U8(d.help_file));
    blob(8, d.dependent_files);
    q.Bind(9, U8(d.monitor)).Bind(10, U8(d.default_datatype));
    blob(11, d.previous_names);
    // SQLite integers are signed 64-bit, hence the casts.
    q.Bind(12, static_cast<long long>(d.date)).Bind(13, static_cast<long long>(d.driver_version));
    q.Bind(14, U8(d.mfg)).Bind(15, U8(d.oem_url)).Bind(16, U8(d.hardware_id)).Bind(17, U8(d.provider));
    q.Bind(18, U8(d.print_processor)).Bind(19, U8(d.vendor_setup));
    blob(20, d.color_profiles);
    q.Bind(21, U8(d.inf_path)).Bind(22, d.attributes);
    blob(23, d.core_deps);
    q.Bind(24, static_cast<long long>(d.min_inbox_date)).Bind(25, static_cast<long long>(d.min_inbox_version));
    // The row has to be in place before the events below, because LoadConfigOf finds the module
    // through it.
    if (q.Step() != SQLITE_DONE || !txn.Commit()) return Fail(StoreError());
  }
  // The configuration module learns of its installation; printers that
  // already use the driver are upgraded.
  SendDriverEvent(d.env, d.name, d.version, DRIVER_EVENT_INITIALIZE);
  // Printers use drivers of this machine's environment, so installing for another one upgrades
  // none of them.
  if (upgrade && EqualsNoCaseAscii(d.env, DefaultEnvironment()))
    for (auto& p : LoadPrinters())
      if (EqualsNoCaseAscii(p.driver, d.name)) SendUpgradePrinter(p.name, d.name, dest_dir);
  return TRUE;
}

// Copies a file only if its destination is missing or older than the source.
BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

// Goes from the handle to the printer's row, from there to the driver name, and then to that
// driver in the requested environment. A printer can therefore exist while its driver is unknown
// for another environment.
BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string env;
  if (!ValidEnv(pEnvironment, env)) return Fail(ERROR_INVALID_ENVIRONMENT);
  auto row = LoadPrinter(h->printer_id);
  if (!row) return Fail(ERROR_INVALID_HANDLE);
  auto d = LoadDriver(env, row->driver);
  if (!d) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  return PackDriver(*d, Level, pDriverInfo, cbBuf, pcbNeeded);
}

// The window handle is ignored.
BOOL WINAPI GetPrinterDriver2W(HWND, HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                               DWORD cbBuf, LPDWORD pcbNeeded) {
  return GetPrinterDriverW(hPrinter, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded);
}

BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  // "all" is not an environment name, so it bypasses ValidEnv and becomes a null filter, which
  // lists drivers of every environment.
  bool all = pEnvironment && EqualsNoCaseAscii(WView(pEnvironment), u"all");
  std::u16string env;
  if (!all && !ValidEnv(pEnvironment, env)) return Fail(ERROR_INVALID_ENVIRONMENT);
  return PackDrivers(LoadDrivers(all ? nullptr : &env, Level == 1), Level, pDriverInfo, cbBuf, pcbNeeded,
                     pcReturned);
}

// The order matters: find the matching rows, refuse if a printer uses the driver, notify the
// module, delete the rows, and only then remove files.
BOOL WINAPI DeletePrinterDriverExW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName, DWORD dwDeleteFlag,
                                   DWORD dwVersionFlag) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  EnsureSchema();
  if (!LocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (!pDriverName || !*pDriverName) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string env;
  if (!ValidEnv(pEnvironment, env)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
  // Without this flag `dwVersionFlag` is ignored and each recorded version of the driver is
  // removed.
  bool specific = (dwDeleteFlag & DPD_DELETE_SPECIFIC_VERSION) != 0;
  std::vector<DriverRow> victims;
  for (auto& d : LoadDrivers(&env))
    if (EqualsNoCaseAscii(d.name, WView(pDriverName)) && (!specific || d.version == dwVersionFlag))
      victims.push_back(d);
  if (victims.empty()) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  // The match is by name alone, so a printer using the driver also blocks the removal of a single
  // version. Other environments skip the check, as printers do not load drivers from them.
  if (EqualsNoCaseAscii(env, DefaultEnvironment()))
    for (auto& p : LoadPrinters())
      if (EqualsNoCaseAscii(p.driver, WView(pDriverName))) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  // Sent while row and files still exist, since the module could not be found and loaded
  // afterwards.
  for (auto& d : victims) SendDriverEvent(d.env, d.name, d.version, DRIVER_EVENT_DELETE);
  {
    vx::SysDbTxn txn;
    for (auto& d : victims) {
      vx::SysStmt q("DELETE FROM spl_drivers WHERE env=? AND name=? AND version=?");
      q.Bind(1, U8(d.env)).Bind(2, U8(d.name)).Bind(3, d.version);
      q.Step();
    }
    if (!txn.Commit()) return Fail(StoreError());
  }
  if (dwDeleteFlag & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)) {
    // Files no remaining driver refers to go with the driver.
    std::set<std::string> used;
    // Lists the paths a row refers to, including the dependent files. Some may be empty, such as
    // an absent help file, so both loops below skip empty ones.
    auto files_of = [](const DriverRow& d) {
      std::vector<std::u16string> f{d.driver_path, d.data_file, d.config_file, d.help_file};
      for (size_t pos = 0; pos < d.dependent_files.size() && d.dependent_files[pos];) {
        std::u16string s(d.dependent_files.c_str() + pos);
        pos += s.size() + 1;
        f.push_back(s);
      }
      return f;
    };
    // The victims' rows are already gone, so this collects only the files of the drivers that
    // remain. If a deleted driver used x.dll and common.dll and another still uses common.dll,
    // only x.dll is removed. Paths are case-folded so that a difference in case does not hide a
    // shared file.
    for (auto& d : LoadDrivers(nullptr))
      for (auto& f : files_of(d))
        if (!f.empty()) used.insert(U8(vx::FoldAscii(f)));
    for (auto& d : victims)
      for (auto& f : files_of(d))
        if (!f.empty() && !used.count(U8(vx::FoldAscii(f)))) {
          // The result of unlink is ignored: a file already gone, for instance because two victims
          // shared it, does not fail the call.
          std::string l = LinuxPathOf(f);
          if (!l.empty()) unlink(l.c_str());
        }
  }
  return TRUE;
}

// Removes each version of the driver in the environment but leaves its files on disk.
BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) {
  return DeletePrinterDriverExW(pName, pEnvironment, pDriverName, 0, 0);
}

}  // extern "C"

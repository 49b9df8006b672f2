// Driver packages: an INF and the files of its folder, uploaded into the
// driver store (through the setup family's OEM INF copy), installed from
// there as a printer driver, and deleted again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../store/driver_rows.h"
#include "../store/spooler_internal.h"
#include "setupapi.h"
#include "sysinfoapi.h"

namespace vx::spl {
namespace {

HRESULT FromWin32(DWORD e) { return e == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(e); }
HRESULT LastError() { return FromWin32(GetLastError() ? GetLastError() : ERROR_GEN_FAILURE); }

bool LocalServerA(LPCSTR name) { return !name || IsLocalServer(vx::FromAnsi(name)); }

// The environment a call names; empty when it names none this machine knows.
std::u16string EnvOf(LPCSTR env) {
  std::u16string e = env && *env ? vx::FromAnsi(env) : DefaultEnvironment();
  return EnvDirName(e).empty() ? std::u16string() : e;
}

// The store copy of an uploaded INF, named by its store path or by its copy
// in the INF folder; empty when the store has no such package.
std::string StoreInfOf(LPCSTR inf) {
  char buf[MAX_PATH * 2];
  DWORD need = 0;
  if (!inf || !SetupGetInfDriverStoreLocationA(inf, nullptr, nullptr, 0, buf, sizeof buf, &need)) return {};
  return buf;
}

std::string Field(INFCONTEXT* ctx, DWORD i) {
  char buf[1024];
  DWORD need = 0;
  if (!SetupGetStringFieldA(ctx, i, buf, sizeof buf, &need)) return {};
  return buf;
}

std::string Fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool HasSection(HINF inf, const std::string& section) {
  INFCONTEXT ctx;
  return SetupFindFirstLineA(inf, section.c_str(), nullptr, &ctx);
}

// The value of `key` in the first of `sections` that has it.
std::string ValueOf(HINF inf, const std::vector<std::string>& sections, const char* key) {
  for (auto& s : sections) {
    INFCONTEXT ctx;
    if (SetupFindFirstLineA(inf, s.c_str(), key, &ctx)) return Field(&ctx, 1);
  }
  return {};
}

// What an INF says about one of its drivers.
struct PackageDriver {
  std::string mfg, hardware_id, provider, monitor;
  std::string driver_file, data_file, config_file, help_file;
  std::vector<std::string> files;  // every file the driver copies, by name
  std::vector<std::string> color_files;  // colour profiles, for the colour folder
  FILETIME date{};
  DWORDLONG version = 0;
};

// [Version] DriverVer: "month/day/year,a.b.c.d".
void ReadDriverVer(HINF inf, PackageDriver* out) {
  INFCONTEXT ctx;
  if (!SetupFindFirstLineA(inf, "Version", "DriverVer", &ctx)) return;
  unsigned m = 0, d = 0, y = 0, a = 0, b = 0, c = 0, e = 0;
  if (sscanf(Field(&ctx, 1).c_str(), "%u/%u/%u", &m, &d, &y) == 3 && m <= 12 && d <= 31 && y <= 30827) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    SystemTimeToFileTime(&st, &out->date);
  }
  if (sscanf(Field(&ctx, 2).c_str(), "%u.%u.%u.%u", &a, &b, &c, &e) == 4 && a < 65536 && b < 65536 && c < 65536 &&
      e < 65536)
    out->version = (DWORDLONG(a) << 48) | (DWORDLONG(b) << 32) | (DWORDLONG(c) << 16) | e;
}

// Whether the files of a copy section go to the colour folder (66003 or 23).
bool ToColorFolder(HINF inf, const std::string& section) {
  INFCONTEXT ctx;
  if (!SetupFindFirstLineA(inf, "DestinationDirs", section.c_str(), &ctx)) return false;
  const std::string id = Field(&ctx, 1);
  return id == "66003" || id == "23";
}

// Finds driver `name` among the models the INF lists for environment `env`:
// ERROR_UNKNOWN_PRINTER_DRIVER when it lists none of that name, and
// ERROR_SECTION_NOT_FOUND when a CopyFiles entry names a section the INF
// lacks (the driver's files would be incomplete), as the file queue answers.
DWORD ReadPackageDriver(HINF inf, const std::string& name, const std::u16string& env, PackageDriver* out) {
  const std::string arch = EqualsNoCaseAscii(env, u"Windows x64") ? "ntamd64" : "ntx86";
  auto for_arch = [&](const std::string& decoration) {
    std::string d = Fold(decoration);
    return d == "nt" || d == arch || d.rfind(arch + ".", 0) == 0;
  };
  INFCONTEXT mfg;
  std::string install;
  for (bool more = SetupFindFirstLineA(inf, "Manufacturer", nullptr, &mfg); more && install.empty();
       more = SetupFindNextLine(&mfg, &mfg)) {
    const std::string models = Field(&mfg, 1);
    std::vector<std::string> sections;
    for (DWORD i = 2; i <= SetupGetFieldCount(&mfg); ++i)
      if (for_arch(Field(&mfg, i))) sections.push_back(models + "." + Field(&mfg, i));
    sections.push_back(models);
    for (auto& s : sections) {
      INFCONTEXT m;
      for (bool line = SetupFindFirstLineA(inf, s.c_str(), nullptr, &m); line; line = SetupFindNextLine(&m, &m))
        if (Fold(Field(&m, 0)) == Fold(name)) {
          install = Field(&m, 1);
          out->hardware_id = Field(&m, 2);
          out->mfg = Field(&mfg, 0);
          break;
        }
      if (!install.empty()) break;
    }
  }
  if (install.empty()) return ERROR_UNKNOWN_PRINTER_DRIVER;
  for (const char* suffix : {".ntamd64", ".nt"})
    if ((std::string(suffix) != ".ntamd64" || arch == "ntamd64") && HasSection(inf, install + suffix)) {
      install += suffix;
      break;
    }
  std::vector<std::string> sections{install};
  {
    INFCONTEXT ctx;
    if (SetupFindFirstLineA(inf, install.c_str(), "DataSection", &ctx))
      for (DWORD i = 1; i <= SetupGetFieldCount(&ctx); ++i) sections.push_back(Field(&ctx, i));
  }
  out->driver_file = ValueOf(inf, sections, "DriverFile");
  out->data_file = ValueOf(inf, sections, "DataFile");
  out->config_file = ValueOf(inf, sections, "ConfigFile");
  out->help_file = ValueOf(inf, sections, "HelpFile");
  out->monitor = ValueOf(inf, sections, "LanguageMonitor");
  out->provider = ValueOf(inf, {"Version"}, "Provider");
  ReadDriverVer(inf, out);
  INFCONTEXT copy;
  for (bool more = SetupFindFirstLineA(inf, install.c_str(), "CopyFiles", &copy); more;
       more = SetupFindNextMatchLineA(&copy, "CopyFiles", &copy))
    for (DWORD i = 1; i <= SetupGetFieldCount(&copy); ++i) {
      const std::string entry = Field(&copy, i);
      if (!entry.empty() && entry[0] == '@') {
        out->files.push_back(entry.substr(1));
        continue;
      }
      if (SetupGetLineCountA(inf, entry.c_str()) < 0) return ERROR_SECTION_NOT_FOUND;
      INFCONTEXT f;
      const bool color = ToColorFolder(inf, entry);
      for (bool line = SetupFindFirstLineA(inf, entry.c_str(), nullptr, &f); line; line = SetupFindNextLine(&f, &f)) {
        // A line names the file as installed and, when it differs, its source.
        std::string source = SetupGetFieldCount(&f) >= 2 ? Field(&f, 2) : std::string();
        (color ? out->color_files : out->files).push_back(source.empty() ? Field(&f, 1) : source);
      }
    }
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

HRESULT WINAPI UploadPrinterDriverPackageA(LPCSTR pszServer, LPCSTR pszInfPath, LPCSTR pszEnvironment, DWORD dwFlags,
                                           HWND, LPSTR pszDestInfPath, PULONG pcchDestInfPath) {
  if (!pszInfPath || !*pszInfPath || !pcchDestInfPath) return E_INVALIDARG;
  if (dwFlags & ~DWORD(UPDP_SILENT_UPLOAD | UPDP_UPLOAD_ALWAYS | UPDP_CHECK_DRIVERSTORE)) return E_INVALIDARG;
  if (SpoolerStopped()) return FromWin32(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalServerA(pszServer)) return FromWin32(ERROR_INVALID_NAME);
  if (EnvOf(pszEnvironment).empty()) return FromWin32(ERROR_INVALID_ENVIRONMENT);
  if (!UserIsAdmin()) return E_ACCESSDENIED;
  // Only a printer INF makes a driver package.
  UINT bad_line = 0;
  HINF inf = SetupOpenInfFileA(pszInfPath, "Printer", INF_STYLE_WIN4, &bad_line);
  if (inf == INVALID_HANDLE_VALUE) return LastError();
  SetupCloseInfFile(inf);
  // The store takes its time over a package: "spooler.upload_delay_ms" (on
  // the test's time scale) lets a test watch what a caller does meanwhile.
  const long delay = std::strtol(vx::SysSetting("spooler.upload_delay_ms", "0").c_str(), nullptr, 10);
  if (delay > 0) Sleep(static_cast<DWORD>(std::min(delay, 600000L)));
  char oem[MAX_PATH * 2];
  DWORD need = 0;
  if (!SetupCopyOEMInfA(pszInfPath, nullptr, SPOST_PATH, 0, oem, sizeof oem, &need, nullptr)) return LastError();
  const std::string store = StoreInfOf(oem);
  if (store.empty()) return LastError();
  const ULONG cap = *pcchDestInfPath;
  *pcchDestInfPath = static_cast<ULONG>(store.size() + 1);
  if (!pszDestInfPath || cap < store.size() + 1) return FromWin32(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(pszDestInfPath, store.c_str(), store.size() + 1);
  return S_OK;
}

HRESULT WINAPI InstallPrinterDriverFromPackageA(LPCSTR pszServer, LPCSTR pszInfPath, LPCSTR pszDriverName,
                                                LPCSTR pszEnvironment, DWORD dwFlags) {
  if (!pszDriverName || !*pszDriverName) return E_INVALIDARG;
  if (SpoolerStopped()) return FromWin32(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalServerA(pszServer)) return FromWin32(ERROR_INVALID_NAME);
  const std::u16string env = EnvOf(pszEnvironment);
  if (env.empty()) return FromWin32(ERROR_INVALID_ENVIRONMENT);
  // The package must be in the store: there are no inbox packages here.
  const std::string store = StoreInfOf(pszInfPath);
  if (store.empty()) return FromWin32(ERROR_FILE_NOT_FOUND);
  UINT bad_line = 0;
  HINF inf = SetupOpenInfFileA(store.c_str(), "Printer", INF_STYLE_WIN4, &bad_line);
  if (inf == INVALID_HANDLE_VALUE) return LastError();
  PackageDriver pd;
  const DWORD read = ReadPackageDriver(inf, pszDriverName, env, &pd);
  SetupCloseInfFile(inf);
  if (read != ERROR_SUCCESS) {
    SetLastError(read);
    return FromWin32(read);
  }
  if (pd.driver_file.empty() || pd.data_file.empty() || pd.config_file.empty()) return FromWin32(ERROR_INVALID_DATA);

  const std::u16string folder = vx::FromAnsi(store.substr(0, store.find_last_of('\\') + 1));
  auto in_store = [&](const std::string& f) { return folder + vx::FromAnsi(f); };
  std::u16string name = vx::FromAnsi(pszDriverName), driver = in_store(pd.driver_file), data = in_store(pd.data_file),
                 config = in_store(pd.config_file), help = pd.help_file.empty() ? u"" : in_store(pd.help_file),
                 monitor = vx::FromAnsi(pd.monitor), mfg = vx::FromAnsi(pd.mfg),
                 hwid = vx::FromAnsi(pd.hardware_id), provider = vx::FromAnsi(pd.provider),
                 inf_path = vx::FromAnsi(store), deps;
  for (auto& f : pd.files) {
    const std::string k = Fold(f);
    if (k == Fold(pd.driver_file) || k == Fold(pd.data_file) || k == Fold(pd.config_file) || k == Fold(pd.help_file))
      continue;
    deps += in_store(f);
    deps.push_back(0);
  }
  deps.push_back(0);
  DRIVER_INFO_8W di{};
  di.cVersion = EqualsNoCaseAscii(env, u"Windows 4.0") ? 0 : 3;
  di.pName = name.data();
  di.pEnvironment = const_cast<LPWSTR>(env.c_str());
  di.pDriverPath = driver.data();
  di.pDataFile = data.data();
  di.pConfigFile = config.data();
  di.pHelpFile = help.data();
  di.pDependentFiles = deps.data();
  std::u16string monitor_name = monitor.substr(0, monitor.find(u','));
  di.pMonitorName = monitor_name.data();
  di.pszMfgName = mfg.data();
  di.pszHardwareID = hwid.data();
  di.pszProvider = provider.data();
  di.ftDriverDate = pd.date;
  di.dwlDriverVersion = pd.version;
  di.pszInfPath = inf_path.data();
  const DWORD copy = (dwFlags & IPDFP_COPY_ALL_FILES) ? APD_COPY_ALL_FILES : APD_COPY_NEW_FILES;
  if (!AddPrinterDriverExW(nullptr, 8, reinterpret_cast<LPBYTE>(&di), copy)) return LastError();
  // Colour profiles go to the colour folder, where an installed one stays.
  WCHAR system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (!pd.color_files.empty() && n > 0 && n < MAX_PATH) {
    const std::u16string colors = std::u16string(system, n) + u"\\spool\\drivers\\color";
    CreateDirectoryW(colors.c_str(), nullptr);
    for (auto& f : pd.color_files)
      CopyFileW(in_store(f).c_str(), (colors + u"\\" + vx::FromAnsi(f)).c_str(), TRUE);
  }
  return S_OK;
}

HRESULT WINAPI DeletePrinterDriverPackageA(LPCSTR pszServer, LPCSTR pszInfPath, LPCSTR pszEnvironment) {
  if (!pszInfPath || !*pszInfPath) return E_INVALIDARG;
  if (SpoolerStopped()) return FromWin32(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalServerA(pszServer)) return FromWin32(ERROR_INVALID_NAME);
  if (EnvOf(pszEnvironment).empty()) return FromWin32(ERROR_INVALID_ENVIRONMENT);
  if (!UserIsAdmin()) return E_ACCESSDENIED;
  const std::string store = StoreInfOf(pszInfPath);
  if (store.empty()) return FromWin32(ERROR_FILE_NOT_FOUND);
  // A package stays while a driver installed from it does.
  for (auto& d : LoadDrivers(nullptr))
    if (EqualsNoCaseAscii(d.inf_path, vx::FromAnsi(store))) return FromWin32(ERROR_PRINTER_DRIVER_PACKAGE_IN_USE);
  WCHAR windir[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return LastError();
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((vx::ToAnsi(std::u16string(windir, n)) + "\\inf\\oem*.inf").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return FromWin32(ERROR_FILE_NOT_FOUND);
  std::string oem;
  do {
    if (Fold(StoreInfOf(fd.cFileName)) == Fold(store)) oem = fd.cFileName;
  } while (oem.empty() && FindNextFileA(find, &fd));
  FindClose(find);
  if (oem.empty()) return FromWin32(ERROR_FILE_NOT_FOUND);
  return SetupUninstallOEMInfA(oem.c_str(), 0, nullptr) ? S_OK : LastError();
}

}  // extern "C"

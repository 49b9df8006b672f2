#include "driver_install.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include "../jxlib/jx_lib.h"
#include "../utils/inst_utils.h"
#include "sysinfoapi.h"

namespace inst {

namespace {

// Progress target and counters, one installation at a time.
struct Progress {
  HWND window = nullptr;
  UINT message = 0;
  std::atomic<int> last{0};
  int total = 0;
  int done = 0;
};
Progress& progress() {
  static Progress* p = new Progress();
  return *p;
}

// Posted, not sent: the ticker thread reports while the window's thread is
// busy with the upload and then waits for the ticker, so a sent report
// would wait for that thread for ever.
void Report(int percent) {
  Progress& p = progress();
  p.last = percent;
  if (p.window && p.message && IsWindow(p.window))
    PostMessageW(p.window, p.message, static_cast<WPARAM>(static_cast<uint32_t>(percent)), 0);
}

template <typename Fn>
Fn Bound(const char* module, const char* name, HMODULE* loaded) {
  *loaded = LoadLibraryA(module);
  if (!*loaded) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(*loaded, name)));
}

// The ticker that moves the progress on while the driver store takes the
// package: from 30 towards 80, one step every two seconds.
void Ticker(std::atomic<bool>* stop) {
  int value = 30;
  for (int round = 0; round < 100 && !*stop; ++round) {
    Report(value);
    for (int slept = 0; slept < 2000 && !*stop; slept += 50) Sleep(50);
    value += 1;
    if (value > 100 || value > 80) break;
  }
}

// Sets the directory ids of the printer folders on the INF; false when the
// last one (the system folder) could not be set.
bool SetPrinterDirectoryIds(HINF inf, DriverData& d, std::string* copyFolderPath) {
  char env[] = "Windows x64";
  DWORD need = 0;
  GetPrinterDriverDirectoryA(nullptr, env, 1, nullptr, 0, &need);
  std::vector<char> dir(need + 1, '\0');
  if (need && GetPrinterDriverDirectoryA(nullptr, env, 1, reinterpret_cast<LPBYTE>(dir.data()), need, &need)) {
    std::string folder = dir.data();
    if (!d.copyFolderName.empty() && copyFolderPath) {
      const std::string copy = folder + "\\" + d.copyFolderName;
      if (CreateDirectoryA(copy.c_str(), nullptr)) {
        d.copyFolderMade = true;
      } else if (d.copyFolderName.compare(0, 14, "__MountelTemp_") == 0) {
        // A temporary folder is always one of this run's own: another name
        // is tried rather than taking a folder someone else made.
        bool made = false;
        for (int i = 0; i < 10000 && !made; ++i) {
          char name[32];
          snprintf(name, sizeof name, "__MountelTemp_%04d", (i + static_cast<int>(GetTickCount())) % 10000);
          d.copyFolderName = name;
          made = CreateDirectoryA((folder + "\\" + name).c_str(), nullptr) != FALSE;
        }
        if (!made) return false;
        d.copyFolderMade = true;
      }
      folder += "\\" + d.copyFolderName;
      *copyFolderPath = folder;
    }
    SetupSetDirectoryIdA(inf, 66000, folder.c_str());
  }
  need = 0;
  GetPrintProcessorDirectoryA(nullptr, env, 1, nullptr, 0, &need);
  std::vector<char> pp(need + 1, '\0');
  if (need && GetPrintProcessorDirectoryA(nullptr, env, 1, reinterpret_cast<LPBYTE>(pp.data()), need, &need))
    SetupSetDirectoryIdA(inf, 66001, pp.data());
  std::string color;
  if (JXgetColorDirectory(color)) SetupSetDirectoryIdA(inf, 66003, color.c_str());
  WCHAR system[262] = {};
  const UINT n = GetSystemDirectoryW(system, 261);
  if (n == 0 || n > 261) return false;
  return SetupSetDirectoryIdA(inf, 66002, ToAnsiText(std::u16string(system, n)).c_str()) != FALSE;
}

// Removes the copy folder when this installation made it and does not keep
// it (a temporary name, or a failed installation).
void CleanUpCopyFolder(const DriverData& d, bool succeeded) {
  if (succeeded && !d.hardwareId.empty()) return;
  if (d.copyFolderName.empty() || d.copyFolderPath.empty() || !d.copyFolderMade) return;
  if (DeleteFolderTree(d.copyFolderPath)) RemoveDirectoryA(d.copyFolderPath.c_str());
}

// The system error an HRESULT carries, or the HRESULT itself.
DWORD ErrorOfResult(HRESULT hr) {
  return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? static_cast<DWORD>(HRESULT_CODE(hr)) : static_cast<DWORD>(hr);
}

std::string& DamagedModule() {
  static std::string* name = new std::string();
  return *name;
}

bool NamedAsModule(const std::string& name) {
  return name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".DLL");
}

// The first of the driver's module files (bare names in the package
// folder, full paths where the files were copied already) that is there but
// is no module (a load as a data file runs none of its code), or
// empty.  A file that is not there is left to the spooler, which refuses
// the driver without it.
std::string FirstDamagedModule(const std::string& folder, const DriverData& d) {
  std::vector<std::string> modules{d.driverFile, d.configFile};
  for (const std::string& f : d.dependentFiles)
    if (NamedAsModule(f)) modules.push_back(f);
  for (const std::string& name : modules) {
    if (name.empty()) continue;
    const std::string path = name.find_first_of(":\\/") != std::string::npos ? name : folder + "\\" + name;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    HMODULE image = LoadLibraryExW(FromAnsiText(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!image && GetLastError() == ERROR_BAD_EXE_FORMAT) return path;
    if (image) FreeLibrary(image);
  }
  return {};
}

// The folder the spooler takes the driver's files from: the driver store's
// copy of the package, or the package folder.
std::string InstalledFromFolder(const std::string& sourceFolder, const DriverData& d) {
  if (d.runningClass != 9 || d.installedInfPath.empty()) return sourceFolder;
  const size_t cut = d.installedInfPath.find_last_of("\\/");
  return cut == std::string::npos ? sourceFolder : d.installedInfPath.substr(0, cut);
}

// Adds the monitor and the driver to the spooler; false with the spooler's
// error in `error`.
bool AddDriver(DriverData& d, DWORD* error) {
  if (!d.monitorName.empty()) {
    MONITOR_INFO_2A mi{d.monitorName.data(), d.monitorEnvironment.data(), d.monitorDll.data()};
    AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&mi));  // present already or not: the driver goes on
  }
  Report(85);
  HMODULE spool = nullptr;
  bool ok = false;
  if (d.runningClass == 9) {
    typedef HRESULT(WINAPI * InstallFn)(LPCSTR, LPCSTR, LPCSTR, LPCSTR, DWORD);
    auto install = Bound<InstallFn>("winspool.drv", "InstallPrinterDriverFromPackageA", &spool);
    const HRESULT hr = install ? install(nullptr, d.installedInfPath.c_str(), d.modelName.c_str(),
                                         ClassEnvironment(d.targetClass), IPDFP_COPY_ALL_FILES)
                               : E_FAIL;
    ok = hr == S_OK;
    if (!ok) *error = ErrorOfResult(hr);
  } else {
    typedef BOOL(WINAPI * AddFn)(LPSTR, DWORD, LPBYTE, DWORD);
    auto add = Bound<AddFn>("winspool.drv", "AddPrinterDriverExA", &spool);
    DriverInfo6 di;
    FillDriverInfo6(d, di);
    ok = add && add(nullptr, 6, reinterpret_cast<LPBYTE>(&di.info), APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY);
  }
  if (!ok) *error = GetLastError();
  if (spool) FreeLibrary(spool);
  Report(95);
  return ok;
}

}  // namespace

int LastInstallProgress() { return progress().last; }

std::string JXlastDamagedModule() { return DamagedModule(); }

UINT CALLBACK fileQueueCallback(PVOID, UINT notification, UINT_PTR param1, UINT_PTR param2) {
  Progress& p = progress();
  switch (notification) {
    case SPFILENOTIFY_STARTQUEUE:
      p.done = 0;
      return 1;
    case SPFILENOTIFY_ENDCOPY:
      ++p.done;
      // Without a count of files there is no share to report until the end.
      if (p.total > 0) Report(10 + static_cast<int>(static_cast<int64_t>(p.done) * 70 / p.total));
      return 1;
    case SPFILENOTIFY_COPYERROR:
      Report(-1);
      return FILEOP_ABORT;
    case SPFILENOTIFY_NEEDMEDIA: {
      const auto* media = reinterpret_cast<const SOURCE_MEDIA_A*>(param1);
      if (!media || !media->SourceFile || !*media->SourceFile) return FILEOP_SKIP;
      std::string path = media->SourcePath ? media->SourcePath : "";
      if (!path.empty() && path.back() != '\\') path += "\\";
      path += media->SourceFile;
      const DWORD attrs = GetFileAttributesA(path.c_str());
      if (attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY)) return FILEOP_DOIT;
      PVOID context = SetupInitDefaultQueueCallback(GetDesktopWindow());
      const UINT answer = SetupDefaultQueueCallbackA(context, notification, param1, param2);
      SetupTermDefaultQueueCallback(context);
      return answer;
    }
    default:
      return 1;
  }
}

int JXcopyFilesByInfFile(const std::string& sourceFolder, const std::string& infPath, DriverData& d,
                         DWORD* rebootFlags, std::string* copyFolderPath) {
  if (rebootFlags) *rebootFlags = 0;
  UINT errorLine = 0;
  HINF inf = SetupOpenInfFileA(infPath.c_str(), "Printer", INF_STYLE_WIN4, &errorLine);
  if (inf == INVALID_HANDLE_VALUE) return kCopyInfNotOpened;
  int result = kCopyOk;
  // An INF that names no layout file has none to append.
  if (!SetupOpenAppendInfFileA(nullptr, inf, nullptr) && GetLastError() != ERROR_LINE_NOT_FOUND)
    result = kCopySetupFailed;
  ApplyInclude(inf, d.installSection);
  if (!SetPrinterDirectoryIds(inf, d, copyFolderPath)) {
    SetupCloseInfFile(inf);
    return kCopySetupFailed;
  }
  HSPFILEQ queue = SetupOpenFileQueue();
  if (!queue || queue == INVALID_HANDLE_VALUE) {
    SetupCloseInfFile(inf);
    return kCopySetupFailed;
  }
  HMODULE setup = nullptr;
  typedef BOOL(WINAPI * AltFn)(HSPFILEQ, PSP_ALTPLATFORM_INFO_V2, PCSTR);
  if (auto alt = Bound<AltFn>("Setupapi.dll", "SetupSetFileQueueAlternatePlatformA", &setup)) {
    SP_ALTPLATFORM_INFO_V2 platform{};
    platform.cbSize = 28;
    platform.Platform = VER_PLATFORM_WIN32_NT;
    platform.MajorVersion = 5;
    platform.MinorVersion = 2;
    platform.ProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    alt(queue, &platform, nullptr);
  }
  if (setup) FreeLibrary(setup);

  // The system's error of the first step that fails, kept for the caller.
  DWORD error = ERROR_SUCCESS;
  std::vector<std::string> sections{d.installSection};
  sections.insert(sections.end(), d.needs.begin(), d.needs.end());
  for (size_t i = 0; i < sections.size(); ++i) {
    if (!SetupInstallFilesFromInfSectionA(inf, nullptr, queue, sections[i].c_str(),
                                          i == 0 ? sourceFolder.c_str() : nullptr, SP_COPY_NOSKIP)) {
      error = GetLastError();
      result = kCopySetupFailed;
      break;
    }
  }
  Report(10);
  progress().total = d.fileCount;
  // What was queued is copied even after a queueing failure; the failure
  // stays the answer.
  if (!SetupCommitFileQueueA(JXgetOwnerWindow(), queue, fileQueueCallback, nullptr)) {
    const DWORD e = GetLastError();
    if (error == ERROR_SUCCESS) error = e;
    result = e == ERROR_DISK_FULL ? kCopyDiskFull : e == ERROR_CANCELLED ? kCopyCancelled : kCopySetupFailed;
  } else {
    if (progress().total <= 0) Report(80);
    const INT scan = SetupPromptReboot(queue, JXgetOwnerWindow(), TRUE);
    if (scan == -1)
      result = kCopySetupFailed;
    else if (rebootFlags)
      *rebootFlags = static_cast<DWORD>(scan);
  }
  SetupCloseFileQueue(queue);
  SetupCloseInfFile(inf);
  SetLastError(error);
  return result;
}

int InstallPrinterDriverFromInf(const std::string& sourceFolder, const std::string& infPath,
                                const std::string& driverName, int targetClass, int installType, DWORD* rebootFlags,
                                std::unique_ptr<DriverData>* out) {
  if (out) out->reset();
  DamagedModule().clear();
  // Why the installation failed, as the system said it: none where the INF
  // does not describe the driver.
  DWORD error = 0;
  auto d = std::make_unique<DriverData>();
  d->targetClass = targetClass;
  d->installType = installType;
  d->runningClass = GetOSClass(JXgetOSCode());
  d->sourceFolder = sourceFolder;
  HINF inf = OpenDriverInf(infPath);
  if (inf == INVALID_HANDLE_VALUE) {
    JXsetLastError(GetLastError());
    return 0;
  }
  bool ok = ReadModelsSection(inf, *d);
  if (ok) ReadCatalogPath(inf, sourceFolder, *d);
  ok = ok && SelectModel(inf, driverName, *d);
  if (ok) {
    ApplyInclude(inf, d->installSection);
    ReadNeeds(inf, *d);
    d->fileCount = GetCopyFileCount(inf, *d);
    ReadVersion(inf, *d);
    ReadOemUrl(inf, *d);
    MakeCopyFolderName(*d);
    Report(5);
  }
  // A module file that is no module would be installed, and every print
  // refused: the driver is not added, and its package does not go into the
  // driver store.
  if (ok) {
    DriverData named = *d;
    if (getDriverData(inf, named)) DamagedModule() = FirstDamagedModule(sourceFolder, named);
    if (!DamagedModule().empty()) {
      error = ERROR_BAD_EXE_FORMAT;
      ok = false;
    }
  }
  if (ok && d->runningClass == 9) {
    Report(30);
    std::atomic<bool> stop{false};
    std::thread ticker(Ticker, &stop);
    HMODULE spool = nullptr;
    typedef HRESULT(WINAPI * UploadFn)(LPCSTR, LPCSTR, LPCSTR, DWORD, HWND, LPSTR, PULONG);
    auto upload = Bound<UploadFn>("winspool.drv", "UploadPrinterDriverPackageA", &spool);
    char stored[261] = {};
    ULONG size = 260;
    const HRESULT hr = upload ? upload(nullptr, infPath.c_str(), ClassEnvironment(targetClass), UPDP_UPLOAD_ALWAYS,
                                       nullptr, stored, &size)
                              : E_FAIL;
    if (spool) FreeLibrary(spool);
    stop = true;
    ticker.join();
    ok = upload && hr == S_OK;
    if (ok) d->installedInfPath = stored;
    else error = ErrorOfResult(hr);
  } else if (ok && (d->runningClass == 7 || d->runningClass == 8)) {
    std::string copyFolder;
    const int copied = JXcopyFilesByInfFile(sourceFolder, infPath, *d, rebootFlags, &copyFolder);
    if (copied != kCopyOk)
      error = copied == kCopyDiskFull ? ERROR_DISK_FULL : copied == kCopyCancelled ? ERROR_CANCELLED : GetLastError();
    ok = copied == kCopyOk;
    d->copyFolderPath = copyFolder;
    if (ok) {
      HMODULE setup = nullptr;
      typedef BOOL(WINAPI * CopyOemFn)(PCSTR, PCSTR, DWORD, DWORD, PSTR, DWORD, PDWORD, PSTR*);
      auto copyOem = Bound<CopyOemFn>("Setupapi.dll", "SetupCopyOEMInfA", &setup);
      char oem[261] = {};
      PSTR component = nullptr;
      if (copyOem && copyOem(infPath.c_str(), nullptr, SPOST_PATH, 0, oem, 260, nullptr, &component))
        d->installedInfPath = oem;
      if (setup) FreeLibrary(setup);
    }
  } else if (ok) {
    ok = false;  // a system this installer does not serve
  }
  ok = ok && getDriverData(inf, *d);
  // The files the spooler installs: the driver store's copy of the package
  // (which a package of the same name stored earlier may have left), or the
  // files copied for it.
  if (ok) DamagedModule() = FirstDamagedModule(InstalledFromFolder(sourceFolder, *d), *d);
  if (ok && !DamagedModule().empty()) {
    error = ERROR_BAD_EXE_FORMAT;
    ok = false;
  }
  ok = ok && AddDriver(*d, &error);
  CleanUpCopyFolder(*d, ok);
  SetupCloseInfFile(inf);
  if (!ok) {
    JXsetLastError(error);
    return 0;
  }
  if (out) *out = std::move(d);
  return 1;
}

int JXinstallPrinterDriver(const std::string& sourceFolder, const std::string& infPath,
                           const std::string& driverName, int targetClass, int installType, DWORD* rebootFlags,
                           std::unique_ptr<DriverData>* out, HWND progressWindow, UINT progressMessage) {
  char shortPath[MAX_PATH + 1] = {};
  const DWORD n = GetShortPathNameA(sourceFolder.c_str(), shortPath, MAX_PATH);
  const std::string folder = n > 0 && n < MAX_PATH ? std::string(shortPath) : sourceFolder;
  progress().window = progressWindow;
  progress().message = progressMessage;
  JXsetLastError(0);
  if (InstallPrinterDriverFromInf(folder, infPath, driverName, targetClass, installType, rebootFlags, out)) return 0;
  const DWORD error = JXgetLastError();
  return error ? static_cast<int>(error) : -1;
}

}  // namespace inst

/*
 * Removes a printer driver's files, setup records and registry entries as listed in its
 * driver-information file, which is read as an INF. JXuninstFromUnf drives the work: it finds the
 * driver's own section, drops the matching store packages or OEM INF copies, queues the deletions
 * of the uninstall sections and commits them. uninstallQueueCallback then decides on each
 * deletion, using the folder list that was collected in RemovalContext before the commit. Registry
 * sections are processed last, and only after RegistryStaysWithDriver has accepted them. The INF
 * scanning functions work by passing a test to ScanModels.
 */
#include "driver_removal.h"

#include <cstring>
#include <vector>

#include "../inf/driver_data.h"
#include "../jxlib/jx_lib.h"
#include "../utils/inst_utils.h"
#include "setupapi.h"
#include "windows.h"
#include "winspool.h"

namespace inst {

namespace {

// Changes only the ASCII letters A to Z, so length and byte positions stay the same. The prefix
// comparisons in this file rely on that.
std::string Fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool Field(INFCONTEXT* ctx, DWORD i, size_t max, std::string& out) { return InfField(ctx, i, max, out); }

// The models section of an INF for an environment's decoration.
std::string ModelsSection(HINF inf, const std::string& environment) {
  // Any environment other than "Windows x64" is matched against the x86 decoration.
  const std::string decoration = environment == "Windows x64" ? "ntamd64" : "ntx86";
  INFCONTEXT ctx;
  if (!SetupFindFirstLineA(inf, "Manufacturer", nullptr, &ctx)) return {};
  std::string models;
  // With no value fields, the key itself names the models section.
  if (SetupGetFieldCount(&ctx) == 0) return Field(&ctx, 0, 200, models) ? models : std::string();
  if (!Field(&ctx, 1, 200, models) || models.empty()) return {};
  const DWORD n = SetupGetFieldCount(&ctx);
  // Example for x64: "Maker = Acme,NTamd64.6.0" has "Acme" in field 1, and field 2 folds to
  // "ntamd64.6.0", so the result is "Acme.NTamd64.6.0" in the file's own spelling. If no field
  // carries the decoration, the plain "Acme" is returned.
  for (DWORD i = 0; i <= n && i < 32; ++i) {
    std::string s;
    if (Field(&ctx, i, 100, s) && Fold(s).compare(0, decoration.size(), decoration) == 0) return models + "." + s;
  }
  return models;
}

// Hands the key of each models line to `test` and stops at the first hit. False also stands for an
// INF that does not open as a "Printer" INF and for one without a models section.
template <typename Test>
bool ScanModels(const std::string& infPath, const std::string& environment, Test test) {
  UINT line = 0;
  HINF inf = SetupOpenInfFileA(infPath.c_str(), "Printer", INF_STYLE_WIN4, &line);
  if (inf == INVALID_HANDLE_VALUE) return false;
  const std::string models = ModelsSection(inf, environment);
  bool hit = false;
  INFCONTEXT ctx;
  for (bool more = !models.empty() && SetupFindFirstLineA(inf, models.c_str(), nullptr, &ctx); more && !hit;
       more = SetupFindNextLine(&ctx, &ctx)) {
    std::string key;
    hit = Field(&ctx, 0, 300, key) && test(key);
  }
  SetupCloseInfFile(inf);
  return hit;
}

// The OEM INF copies of the Windows folder (their file names).
std::vector<std::string> OemInfs(std::string& folder) {
  WCHAR windir[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryW(windir, MAX_PATH);
  std::vector<std::string> out;
  // A result of MAX_PATH or more is the size that would have been needed, not the length of a text
  // in the buffer.
  if (n == 0 || n >= MAX_PATH) return out;
  // Set before the search, because callers must join the bare file names returned here with this
  // folder.
  folder = ToAnsiText(std::u16string(windir, n)) + "\\inf";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "\\OEM*.inf").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return out;
  do out.push_back(fd.cFileName);
  while (FindNextFileA(find, &fd));
  FindClose(find);
  return out;
}

// Both functions are looked up at run time, so the program still loads on a system whose libraries
// lack them; nothing is deleted unless both are there. What the deletion returns is not passed on.
void DeleteDriverStorePackages(const std::string& name, const std::string& environment) {
  HMODULE setup = LoadLibraryA("Setupapi.dll"), spool = LoadLibraryA("winspool.drv");
  typedef BOOL(WINAPI * LocateFn)(PCSTR, PSP_ALTPLATFORM_INFO_V2, PCSTR, DWORD, PSTR, DWORD, PDWORD);
  typedef HRESULT(WINAPI * DeleteFn)(LPCSTR, LPCSTR, LPCSTR);
  auto locate = setup ? reinterpret_cast<LocateFn>(reinterpret_cast<void*>(GetProcAddress(setup, "SetupGetInfDriverStoreLocationA"))) : nullptr;
  auto remove = spool ? reinterpret_cast<DeleteFn>(reinterpret_cast<void*>(GetProcAddress(spool, "DeletePrinterDriverPackageA"))) : nullptr;
  if (locate && remove) {
    std::string folder;
    for (const std::string& oem : OemInfs(folder)) {
      if (!InfListsDriver(folder + "\\" + oem, environment, name)) continue;
      SP_ALTPLATFORM_INFO_V2 alt{};
      alt.cbSize = 28;
      alt.Platform = 2;
      alt.MajorVersion = 6;
      alt.ProcessorArchitecture = environment == "Windows x64" ? 9 : 0;
      char store[261] = {};
      DWORD need = 0;
      // The location is asked for the driver's platform first and then without platform data. An
      // INF located by neither call is skipped.
      if (!locate(oem.c_str(), &alt, nullptr, 0, store, 260, &need) &&
          !locate(oem.c_str(), nullptr, nullptr, 0, store, 260, &need))
        continue;
      remove(nullptr, store, environment.c_str());
    }
  }
  if (setup) FreeLibrary(setup);
  if (spool) FreeLibrary(spool);
}

// Two conditions must hold: the INF lists this driver, and no driver it lists is still installed
// for the environment. An INF shared by several drivers thus stays until the last one is gone, and
// this driver must already be out of the spooler's list when the function runs.
void DeleteDriverOEMInf(const std::string& name, const std::string& environment) {
  std::string folder;
  for (const std::string& oem : OemInfs(folder)) {
    const std::string path = folder + "\\" + oem;
    if (InfListsDriver(path, environment, name) && !InfListsInstalledDriver(path, environment))
      SetupUninstallOEMInfA(oem.c_str(), 0, nullptr);
  }
}

// What the removal's queue callback needs: the default context and the
// folders deletions may touch.
struct RemovalContext {
  // Needed by the queue commit and by the registry step, so it may be ended only after both.
  PVOID defaultContext = nullptr;
  std::vector<std::string> folders;  // folded, each ending with a backslash
};

// Compares the full path, ignoring ASCII case, with the files of the drivers the local spooler
// lists, then with the print processors' libraries.
bool StillUsed(const std::string& target) {
  const std::string t = Fold(target);
  DWORD need = 0, count = 0;
  // The first call only fetches the size. The strings in the records point into the buffer, so it
  // has to outlive them.
  EnumPrinterDriversA(nullptr, nullptr, 3, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  if (need && EnumPrinterDriversA(nullptr, nullptr, 3, buf.data(), need, &need, &count)) {
    const auto* d = reinterpret_cast<const DRIVER_INFO_3A*>(buf.data());
    for (DWORD i = 0; i < count; ++i) {
      for (const char* f : {d[i].pDriverPath, d[i].pDataFile, d[i].pConfigFile, d[i].pHelpFile})
        if (f && Fold(f) == t) return true;
      // The dependent files are strings laid end to end and closed by an empty one. For "a.dll",
      // "b.dll" the pointer moves on by 6 bytes twice and then meets the closing null.
      for (const char* p = d[i].pDependentFiles; p && *p; p += strlen(p) + 1)
        if (Fold(p) == t) return true;
    }
  }
  char dir[MAX_PATH + 1] = {};
  need = 0;
  if (!GetPrintProcessorDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), MAX_PATH, &need)) return false;
  need = count = 0;
  EnumPrintProcessorsA(nullptr, nullptr, 1, nullptr, 0, &need, &count);
  std::vector<BYTE> pp(need);
  // Level 1 gives only a name for each print processor, so the path to compare is put together
  // from the directory, the name and ".dll".
  if (need && EnumPrintProcessorsA(nullptr, nullptr, 1, pp.data(), need, &need, &count)) {
    const auto* p = reinterpret_cast<const PRINTPROCESSOR_INFO_1A*>(pp.data());
    for (DWORD i = 0; i < count; ++i)
      if (p[i].pName && Fold(std::string(dir) + "\\" + p[i].pName + ".dll") == t) return true;
  }
  return false;
}

// Decides only the start of a deletion; other notifications go to the default callback with its
// own context. FILEOP_SKIP keeps the file and lets the rest of the queue go on.
UINT CALLBACK uninstallQueueCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2) {
  auto* rc = static_cast<RemovalContext*>(context);
  if (notification != SPFILENOTIFY_STARTDELETE)
    return SetupDefaultQueueCallbackA(rc->defaultContext, notification, param1, param2);
  const auto* op = reinterpret_cast<const FILEPATHS_A*>(param1);
  if (!op || !op->Target) return FILEOP_SKIP;
  // Only files of the printer folders go; whatever else a file lists stays.
  const std::string target = Fold(op->Target);
  bool inside = false;
  // With the folder "c:\x\3\", the target "c:\x\3\a.dll" passes. "c:\x\3\sub\a.dll" fails because
  // another backslash follows the prefix, and "c:\x\30\a.dll" fails because of the folder's
  // closing backslash. With no folders registered, every deletion is skipped.
  for (const std::string& f : rc->folders)
    inside = inside || (target.compare(0, f.size(), f) == 0 && target.find("..") == std::string::npos &&
                        target.find('\\', f.size()) == std::string::npos);
  if (!inside || StillUsed(op->Target)) return FILEOP_SKIP;
  return FILEOP_DOIT;
}

// Whether every registry line the section names stays below the keys of
// this driver (a key path naming the driver).
bool RegistryStaysWithDriver(HINF inf, const std::string& section, const std::string& driverName) {
  const std::string name = Fold(driverName);
  for (const char* directive : {"AddReg", "DelReg"}) {
    INFCONTEXT ctx;
    for (bool more = SetupFindFirstLineA(inf, section.c_str(), directive, &ctx); more;
         more = SetupFindNextMatchLineA(&ctx, directive, &ctx)) {
      // Values start at field 1, and each names a registry section whose lines are checked one by
      // one.
      for (DWORD i = 1; i <= SetupGetFieldCount(&ctx); ++i) {
        std::string regSection;
        // A field that cannot be read cannot be checked, so the whole section is refused.
        if (!Field(&ctx, i, 259, regSection)) return false;
        INFCONTEXT line;
        for (bool l = SetupFindFirstLineA(inf, regSection.c_str(), nullptr, &line); l; l = SetupFindNextLine(&line, &line)) {
          std::string root, key;
          if (!Field(&line, 1, 15, root) || !Field(&line, 2, 1023, key)) return false;
          // One line outside HKLM, or one whose key path lacks the driver name, refuses the whole
          // section. For a driver "Acme 10", the key "Software\Acme 10\Ports" is accepted and
          // "Software\Acme" is not.
          if (Fold(root) != "hklm" || Fold(key).find(name) == std::string::npos) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

// Answers false as well when the spooler lists no driver or the listing fails. The environment is
// copied because the spooler call takes a non-const pointer.
bool IsPrinterDriverInstalled(const std::string& driverName, const std::string& environment) {
  std::string env = environment;
  DWORD need = 0, count = 0;
  EnumPrinterDriversA(nullptr, env.data(), 1, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  if (!need || !EnumPrinterDriversA(nullptr, env.data(), 1, buf.data(), need, &need, &count)) return false;
  const auto* d = reinterpret_cast<const DRIVER_INFO_1A*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (d[i].pName && EqualNoCase(d[i].pName, driverName)) return true;
  return false;
}

bool InfListsDriver(const std::string& infPath, const std::string& environment, const std::string& driverName) {
  return ScanModels(infPath, environment, [&](const std::string& key) { return EqualNoCase(key, driverName); });
}

// Asks the spooler anew for each key and stops at the first installed driver.
bool InfListsInstalledDriver(const std::string& infPath, const std::string& environment) {
  return ScanModels(infPath, environment,
                    [&](const std::string& key) { return IsPrinterDriverInstalled(key, environment); });
}

int JXuninstFromUnf(const std::string& unfPath, int osCode, const std::string& driverName, int* reboot) {
  if (reboot) *reboot = 0;
  const int osClass = GetOSClass(osCode);
  std::string environment = ClassEnvironment(osClass);
  UINT errorLine = 0;
  HINF inf = SetupOpenInfFileA(unfPath.c_str(), "Printer", INF_STYLE_WIN4, &errorLine);
  if (inf == INVALID_HANDLE_VALUE) return 0;

  // The key of [DriverInfo] that names this driver gives its own section.
  std::string ownKey, spelled;
  INFCONTEXT ctx;
  // The first matching line wins. If "DriverName2" holds the name, `ownKey` becomes "DriverName2"
  // and the section "Uninstall.DriverName2" is processed later; `spelled` keeps the name as the
  // file writes it.
  for (bool more = SetupFindFirstLineA(inf, "DriverInfo", nullptr, &ctx); more && ownKey.empty();
       more = SetupFindNextLine(&ctx, &ctx)) {
    std::string key, value;
    if (Field(&ctx, 0, 1023, key) && key.compare(0, 10, "DriverName") == 0 && Field(&ctx, 1, 259, value) &&
        EqualNoCase(value, driverName)) {
      ownKey = key;
      spelled = value;
    }
  }
  const int running = GetOSClass(JXgetOSCode());
  if (!spelled.empty()) {
    // The choice follows the class of the running system, not that of `osCode`. Neither step
    // affects the return value.
    if (running == 9) DeleteDriverStorePackages(spelled, environment);
    if (running == 7 || running == 8) DeleteDriverOEMInf(spelled, environment);
  }

  RemovalContext rc;
  // Ties the two uses of a folder together: the directory id lets the file's sections refer to it,
  // and the list lets the callback delete there. `folder` must not be empty, since its last
  // character is read.
  auto allow = [&](DWORD id, const std::string& folder) {
    SetupSetDirectoryIdA(inf, id, folder.c_str());
    rc.folders.push_back(Fold(folder.back() == '\\' ? folder : folder + "\\"));
  };
  DWORD need = 0;
  GetPrinterDriverDirectoryA(nullptr, environment.data(), 1, nullptr, 0, &need);
  std::vector<char> dir(need + 1, '\0');
  if (need && GetPrinterDriverDirectoryA(nullptr, environment.data(), 1, reinterpret_cast<LPBYTE>(dir.data()), need, &need)) {
    std::string folder = dir.data();
    if (folder.empty() || folder.back() != '\\') folder += "\\";
    // Only the "3" subfolder is opened to deletion, not the driver directory itself.
    allow(66000, folder + "3");
  }
  need = 0;
  GetPrintProcessorDirectoryA(nullptr, environment.data(), 1, nullptr, 0, &need);
  std::vector<char> pp(need + 1, '\0');
  if (need && GetPrintProcessorDirectoryA(nullptr, environment.data(), 1, reinterpret_cast<LPBYTE>(pp.data()), need, &need))
    allow(66001, pp.data());
  std::string color;
  if (JXgetColorDirectory(color)) allow(66003, color);
  WCHAR system[262] = {};
  const UINT n = GetSystemDirectoryW(system, 261);
  const bool systemSet = n > 0 && n <= 261;
  if (systemSet) SetupSetDirectoryIdA(inf, 66002, ToAnsiText(std::u16string(system, n)).c_str());
  // The system folder is named for the file's sake; nothing in it is deleted.

  HSPFILEQ queue = systemSet ? SetupOpenFileQueue() : nullptr;
  // Opening a queue reports failure with INVALID_HANDLE_VALUE. Turning that into null lets the
  // tests below cover both this case and a missing system folder.
  if (queue == INVALID_HANDLE_VALUE) queue = nullptr;
  HWND owner = JXgetOwnerWindow();
  rc.defaultContext = SetupInitDefaultQueueCallback(owner);
  std::vector<std::string> sections{"Uninstall"};
  if (!ownKey.empty()) sections.push_back("Uninstall." + ownKey);
  bool committed = false;
  if (queue) {
    // This only fills the queue; the disk is touched at the commit, so `rc` must be complete by
    // then.
    for (const std::string& s : sections)
      SetupInstallFilesFromInfSectionA(inf, nullptr, queue, s.c_str(), nullptr, SP_COPY_NOSKIP);
    committed = SetupCommitFileQueueA(owner, queue, uninstallQueueCallback, &rc) != FALSE;
    // TRUE asks for a check without any prompt. It has to come while the queue is still open.
    if (SetupPromptReboot(queue, owner, TRUE) == SPFILEQ_FILE_IN_USE && reboot) *reboot = 1;
  }
  // Registry entries belong to this machine, so they are handled only when the requested code is
  // the running one. Each section is judged alone, and a missing queue does not prevent this step.
  if (osCode == JXgetOSCode()) {
    for (const std::string& s : sections)
      if (RegistryStaysWithDriver(inf, s, driverName))
        SetupInstallFromInfSectionA(owner, inf, s.c_str(), SPINST_REGISTRY, HKEY_LOCAL_MACHINE, nullptr, 0,
                                    SetupDefaultQueueCallbackA, rc.defaultContext, nullptr, nullptr);
  }
  SetupTermDefaultQueueCallback(rc.defaultContext);
  SetupCloseInfFile(inf);
  if (queue) SetupCloseFileQueue(queue);
  // A commit that failed removed nothing it was asked to: that is a failure.
  return queue && committed ? 1 : 0;
}

// Turns the 1 or 0 of JXuninstFromUnf into the codes 0 or 2, with the running system's code.
int UninstallDriverFiles(const std::string& unfPath, const std::string& driverName, int* reboot) {
  return JXuninstFromUnf(unfPath, JXgetOSCode(), driverName, reboot) ? 0 : 2;
}

}  // namespace inst

// Going on after a restart: the package's state saved into its definition,
// the package kept (or copied to a folder of its own in the temporary
// folder) and the program registered to run once at the next logon with
// the skipconf switch.
#include <cstdio>

#include "app.h"
#include "inf/driver_data.h"
#include "ini/ini_file.h"
#include "jxlib/jx_lib.h"
#include "log/install_log.h"
#include "resource.h"
#include "utils/inst_utils.h"

namespace parcelor2 {

namespace {

constexpr const char* kRunOnceKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr int kRunOnceNames = 999;
constexpr int kCopyFolders = 1000;
// What the program needs beside itself to run the package: the installer,
// the elevation programs, the key of the settings cipher, its languages.
constexpr const char* kCompanionFiles[] = {"setwright64.exe", "setwright.exe", "Parcelhop.exe", "Parcelrun.exe",
                                           "QVKey.dat"};
constexpr const char* kCompanionFolders[] = {"Lang"};

bool RegisterRunOnce(HKEY root, const std::string& command) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, kRunOnceKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool written = false;
  for (int n = 1; n <= kRunOnceNames; ++n) {
    const std::string name = std::to_string(n);
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) continue;
    written = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                             static_cast<DWORD>(command.size() + 1)) == ERROR_SUCCESS;
    break;
  }
  RegCloseKey(key);
  return written;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool RegisterRunOnceMachine(const std::string& command) { return RegisterRunOnce(HKEY_LOCAL_MACHINE, command); }
bool RegisterRunOnceUser(const std::string& command) { return RegisterRunOnce(HKEY_CURRENT_USER, command); }

int CParcelor2App::PrepareResume() {
  package_.SetSetupState(viewLog_, 1, 1, 1, 1, logFilePath_);
  WCHAR module[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  const std::string program = inst::ToAnsiText(module);
  std::string command = program;
  std::string saveTo;
  if (temporaryFolder_) {
    saveTo = packageFolder_ + "\\" + packageTitle_ + ".pck";
    if (package_.Save(saveTo) != inst::kPackageOk) {
      Message(IDS_RESUME_SAVE_FAILED, MB_ICONERROR, saveTo.c_str());
      return 4;
    }
    inst::INIfileC inf;
    if (!inf.Load((packageFolder_ + "\\Crateopen.inf").c_str(), false)) return 1;
    inf.SetInt("PostRun", "clean", 0);
    if (!inf.Save()) return 1;
  } else {
    char temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    std::string base = n && n <= MAX_PATH ? temp : "";
    while (!base.empty() && base.back() == '\\') base.pop_back();
    std::string folder;
    for (int i = 0; i < kCopyFolders; ++i) {
      char name[16];
      snprintf(name, sizeof name, "\\QVPKG%03d", i);
      folder = base + name;
      if (!Exists(folder)) break;
    }
    if (base.empty() || !CreateDirectoryA(folder.c_str(), nullptr)) return 2;
    inst::CopyFolderTree(packageFolder_, folder, false);
    // The resumed run starts the program copy that lives with the saved
    // package, never the original whose package has no saved state.
    std::string fileName;
    inst::GetFileName(program, fileName);
    const std::string programFolder = inst::OwnProgramFolder();
    if (program.size() > packageFolder_.size() + 1 && program.compare(0, packageFolder_.size(), packageFolder_) == 0 &&
        program[packageFolder_.size()] == '\\') {
      command = folder + program.substr(packageFolder_.size());
    } else {
      CopyFileA(program.c_str(), (folder + "\\" + fileName).c_str(), FALSE);
      for (std::string companion : kCompanionFiles) {
        // A program file may be kept without its ".exe"; it is found either way.
        if (!Exists(programFolder + "\\" + companion) && companion.size() > 4 &&
            inst::EqualNoCase(companion.substr(companion.size() - 4), ".exe"))
          companion.resize(companion.size() - 4);
        const std::string from = programFolder + "\\" + companion;
        if (Exists(from)) CopyFileA(from.c_str(), (folder + "\\" + companion).c_str(), FALSE);
      }
      for (const char* sub : kCompanionFolders) {
        const std::string from = programFolder + "\\" + sub;
        if (inst::CheckFolderPath(from) == 0) inst::CopyFolderTree(from, folder, true);
      }
      command = folder + "\\" + fileName;
    }
    saveTo = folder + "\\" + packageTitle_ + ".pck";
    // A package whose state is not saved would start over after the
    // restart: nothing is registered then.
    if (package_.Save(saveTo) != inst::kPackageOk) {
      Message(IDS_RESUME_SAVE_FAILED, MB_ICONERROR, saveTo.c_str());
      return 4;
    }
  }
  command += " /skipconf";
  // The command runs at the current user's next logon; a machine-wide
  // value would run a program from a folder the user can change for
  // whoever logs on next.
  if (!RegisterRunOnceUser(command)) return 3;
  if (restartNow_) inst::JXrebootSystem();
  return 0;
}

}  // namespace parcelor2

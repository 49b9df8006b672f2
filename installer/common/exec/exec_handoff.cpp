// Handing a phase to the elevated runner, on systems where installing a
// driver needs administrative rights the setup program does not have: the
// elevation stub starts the runner with this program's own arguments; when
// it has ended, the runner's recorded progress is replayed into the Execute
// dialog and what must run as the logged-on user is done here (the settings
// and personal-data imports, the default printer, the restart decision).
#include <string>

#include "exec/exec_inst.h"
#include "handback/handback_files.h"
#include "ini/ini_file.h"
#include "package/package_status.h"
#include "settings/settings_steps.h"

namespace inst {

namespace {

constexpr const char* kStubProgram = "Parcelhop.exe";

std::string InFolder(const std::string& folder, const char* name) { return folder + "\\" + name; }

// Removes what an elevated run handed back, so that nothing of an earlier
// run is replayed, imported or taken for a restart again.
void DropHandBackFiles(const std::string& packageFolder) {
  for (const char* name : {kScreenRecordName, kSettingsRecordName, kPersonalRecordName})
    DeleteFileA(InFolder(packageFolder, name).c_str());
  DeleteFileA(ExecInstC::ProgramPath(kRebootFlagName).c_str());
}

}  // namespace

bool ExecInstC::ReplayScreen() {
  INIfileC ini;
  if (!ini.Load(InFolder(packageFolder_, kScreenRecordName).c_str(), false)) return true;
  for (int n = 1; n <= kMaxScreenRecords; ++n) {
    const int code = ini.GetInt("PARAM", ("PPARAM_" + std::to_string(n)).c_str(), -1);
    if (code == -1) break;
    PostProgress(code, ini.GetInt("PARAM", ("WPARAM_" + std::to_string(n)).c_str(), -1));
  }
  return true;
}

namespace {

// One argument in double quotes as a command line is split: a double
// quote in it, and the backslashes before one or before the closing quote,
// are escaped, so that a typed name always stays one argument.
std::string QuotedArgument(const std::string& text) {
  std::string out = "\"";
  size_t slashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  return out + "\"";
}

}  // namespace

void ExecInstC::HandOff(int phase) {
  // The printers of drivers the runner will replace are saved with their
  // settings while this program still runs as the logged-on user.
  if (phase == 0) threadExportSettingInfo_UAC(*this);
  DropHandBackFiles(packageFolder_);
  std::string command = std::string(kStubProgram) + " " + programArguments_;
  if (const std::string user = IndividualUser(); !user.empty()) command += " /indivuser=" + QuotedArgument(user);
  // The stub always comes from the programs' own folder.
  auto failed = [&] {
    EndThread();
    if (phase == 1) PostProgress(kProgressStart, 0);
    PostProgress(kProgressAborted, 0);
    PostProgress(kProgressOver, 0);
  };
  // Only the stub's own end decides below whether the run failed.
  lastError_ = 0;
  PROCESS_INFORMATION pi;
  if (!StartProcess(ProgramPath(kStubProgram).c_str(), command, packageFolder_, pi)) {
    failed();
    return;
  }
  CloseHandle(pi.hThread);
  const bool ok = WaitProcess(pi.hProcess);
  CloseHandle(pi.hProcess);
  ReplayScreen();
  PostProgress(kProgressHandOffDone, 0);
  if (!ok && lastError_ == 0) {
    // The stub or the runner ended with an error (the elevation refused,
    // the runner's start-up failed): nothing of the run is taken over.
    DropHandBackFiles(packageFolder_);
    failed();
    return;
  }
  if (phase == 0) {
    const std::string flag = ProgramPath(kRebootFlagName);
    const int reboot = GetPrivateProfileIntA("Reboot", "Reboot", 0, flag.c_str());
    DeleteFileA(flag.c_str());
    if (reboot != 0) {
      DropHandBackFiles(packageFolder_);
      EndThread();
      PostProgress(kProgressReboot, 0);
      return;
    }
    // Without a restart the runner went on into the second phase itself:
    // the run is finished here as after a second-phase hand-off.
  }
  FinishHandOff();
}

void ExecInstC::FinishHandOff() {
  // Settings the runner imported under the run-as account go in again as
  // the user; the personal data is always the user's own.
  if (runAs_) threadImportSettingInfo_UAC(packageFolder_);
  threadImportPersonalInfo_UAC(individualRow_, packageFolder_);
  ApplyDefaultPrinterRecord(packageFolder_);
  DropHandBackFiles(packageFolder_);
  EndThread();
  PostProgress(kProgressAllDone, 0);
  PostProgress(kProgressOver, 0);
}

}  // namespace inst

// The package setup program: finds and loads its package, checks who runs
// it, picks the language module, the log file and the user's individual
// settings, checks the operations and hands them to the execution; at the
// end it cleans a temporary package folder up.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "cmdline.h"
#include "dialog/dlg_parcelrun.h"
#include "exec/exec_inst.h"
#include "package/individual_settings.h"
#include "package/package_def.h"
#include "package/package_status.h"
#include "windows.h"

namespace parcelor2 {

constexpr const char* kMutexName = "PARCELOR2_Mutex";
constexpr const char* kProgramFileName = "Parcelor2.exe";

class CParcelor2App : public inst::ExecuteHostC {
 public:
  CParcelor2App() = default;
  ~CParcelor2App() override = default;
  // The whole program; always false, so that the end follows at once.
  bool InitInstance(const std::vector<std::string>& args, const std::string& commandText);
  int ExitInstance();

  // The steps, each usable on its own.
  static HMODULE LoadLanguageModule(const std::string& programFolder);
  bool ResolvePackagePath();
  bool FindPackageFile();
  bool GetUserNames();
  // The user and computer names, then the package found and loaded; false
  // after the message that ends the start-up.
  bool LoadPackage();
  // The language module and the system; false after the message that ends
  // the start-up (administrative rights missing on Windows NT 4.0).
  bool CheckWhoRuns(int* os);
  static std::string TemporaryFolder();
  // Hands the package, its folder, log, status and run-as account to the
  // execution, and with skipconf its saved phase; false after the message
  // that ends the start-up.
  bool HandOver(inst::ExecInstC& exec, int os);
  bool ChooseLogFile();
  static bool IsLprMonitorInstalled();
  // Shows the Execute Package dialog, which runs the package.  The start-up
  // tests' build of the program reads what the start-up handed over here.
  virtual void RunExecution();
  // Saves the package's state and registers the program to resume it after
  // a restart: 0 done, 1 Crateopen.inf cannot be written, 2 no copy folder,
  // 3 the registration failed, 4 the package cannot be saved.
  int PrepareResume();

  const std::string& LogFilePath() const override { return logFilePath_; }
  const std::string& PackageFolder() const override { return packageFolder_; }
  const std::string& PackageTitle() const override { return packageTitle_; }
  const std::string& UserName() const override { return userName_; }
  const std::string& UserPrincipalName() const { return userPrincipalName_; }
  const std::string& ComputerName() const override { return computerName_; }
  inst::PackageDefC& Package() override { return package_; }
  const inst::IndividualUserC& IndividualUser() const { return individualUser_; }
  int DeleteCount() const override { return deleteCount_; }
  void RequestResume(int restartNow) override {
    resumeRequested_ = 1;
    restartNow_ = restartNow;
  }
  void ApplyDefaultPrinter(const std::string& printer) override;
  bool ResumeRequested() const { return resumeRequested_ != 0; }
  bool Restricted() const { return restricted_ != 0; }
  void SetPackagePath(const std::string& path) { packagePath_ = path; }
  void SetCabFolder(const std::string& folder) { cabFolder_ = folder; }
  void SetComputerName(const std::string& name) { computerName_ = name; }
  bool LogCreated() const { return logCreated_ != 0; }

 protected:
  // The program's name, the caption of its message boxes.
  virtual const char* ProgramName() const { return "Parcelor2"; }
  void Message(UINT id, UINT icon, ...);
  bool ChooseIndividualSettings();
  void CleanTemporaryFolder();

  std::string packageTitle_, packageFolder_, packagePath_;
  std::string userName_, userPrincipalName_, computerName_;
  std::string cabFolder_, logFilePath_, commandLog_;
  inst::PackageDefC package_;
  int deleteCount_ = 0;
  int viewLog_ = 0;
  int skipConfirmation_ = 0;
  int resumeRequested_ = 0;
  int restartNow_ = 0;
  int temporaryFolder_ = 0;
  inst::IndividualUserC individualUser_;
  std::unique_ptr<inst::PackageStatusC> status_;
  int restricted_ = 0;
  int logCreated_ = 0;
  int individualEnabled_ = 0;
  int individualPageEnabled_ = 0;
  bool succeeded_ = false;  // the Execute dialog saw every operation done
  int exitMessage_ = 0;  // the id of the message the start-up ended with
};

// Registers a command to run once at the next logon, under the first free
// value name "1" to "999" of the RunOnce key; false when none is free or the
// key cannot be written.
bool RegisterRunOnceMachine(const std::string& command);
bool RegisterRunOnceUser(const std::string& command);

// The process's execution object.
inst::ExecInstC& Execution();
// The program's entry: the arguments after the program name and the
// command-line text after it; answers the exit code.
int Parcelor2Main(const std::vector<std::string>& args, const std::string& commandText);

}  // namespace parcelor2

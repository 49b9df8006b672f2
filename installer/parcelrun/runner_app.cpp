/*
 * Takes an elevated package run from parsed arguments to an exit code. ParcelrunMain calls
 * InitInstance and then ExitInstance, and the exit code comes from the latter. StartUp fills the
 * application's fields and prepares the object returned by parcelor2::Execution(); InitInstance
 * passes that same object to the dialog, so what StartUp set on it holds for the run.
 */
#include "runner_app.h"

#include "cipher/settings_cipher.h"
#include "dialog/dlg_parcelrun.h"
#include "handback/handback_files.h"
#include "log/install_log.h"
#include "package/package_ids.h"
#include "utils/inst_utils.h"

namespace parcelrun {

// The prefix is ten characters long, so "indivuser=A  B" yields "A  B" with its inner spaces kept.
// An empty name has the same effect as leaving the argument out.
void ParcelrunCmdLineInfoC::ParseParam(const std::string& text, bool isFlag, bool isLast) {
  if (isFlag && text.rfind("indivuser=", 0) == 0) {
    individualUser = text.substr(10);
    return;
  }
  Parcelor2CmdLineInfoC::ParseParam(text, isFlag, isLast);
}

// False ends the start-up, and only a lookup that gives neither a found row nor kFindUserNoRow
// leads to it. A missing settings file counts as success.
bool CParcelrunApp::ChooseIndividualSettings(const std::string& indivUser) {
  bool prompt = false;
  if (!package_.NeedsIndividualSettings(&prompt)) return true;
  const std::string file = packageFolder_ + "\\" + inst::kIndividualSettingsFileName;
  const DWORD attrs = GetFileAttributesA(file.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) return true;
  std::vector<std::string> candidates;
  // A resumed run takes the name held by the package, ahead of both the prompt setting and the
  // indivuser argument.
  if (package_.GetSetupState().rebooted != 0) {
    candidates.push_back(package_.IndividualSettingUserName());
  } else if (!prompt) {
    candidates.push_back(userName_);
    if (!userPrincipalName_.empty()) candidates.push_back(userPrincipalName_);
  } else if (!indivUser.empty()) {
    // The name the setup program asked the user for.
    candidates.push_back(indivUser);
  }
  // Without a candidate or a row the run goes on without individual
  // settings; nobody is asked.
  if (candidates.empty()) return true;
  inst::IndividualSettingsC reader;
  const int result = reader.FindUser(file, candidates, !prompt, individualUser_);
  if (result == inst::kFindUserFound) return true;
  individualUser_.Clear();
  return result == inst::kFindUserNoRow;
}

bool CParcelrunApp::StartUp(const std::vector<std::string>& args) {
  int os = 0;
  if (!CheckWhoRuns(&os)) return false;
  // No single-instance check: the setup program holds its own meanwhile.
  SetEnvironmentVariableW(u"LOGDIR", inst::FromAnsiText(TemporaryFolder()).c_str());
  ParcelrunCmdLineInfoC info;
  info.ParseCommandLine(args);
  packagePath_ = info.packagePath;
  commandLog_ = info.logPath;
  skipConfirmation_ = info.skipConfirmation;
  temporaryFolder_ = info.cab;
  cabFolder_ = info.cabFolder;
  if (!LoadPackage()) return false;
  const inst::SetupState& setup = package_.GetSetupState();
  viewLog_ = setup.viewLog;
  // The cab argument wins; without it the package's setup state decides.
  if (!info.cab) temporaryFolder_ = setup.usingTemporaryDirectory;
  logFilePath_ = setup.logFilePath;
  // The setup state's log path comes first, then a command-line path that passes the check, then
  // ChooseLogFile.
  if (logFilePath_.empty() && !commandLog_.empty()) {
    int created = 0;
    if (inst::CheckFilePath(commandLog_, nullptr, true, &created) == 0) logFilePath_ = commandLog_;
  }
  if (logFilePath_.empty() && !ChooseLogFile()) {
    Message(IDS_LOG_CREATE_FAILED, 0);
    return false;
  }
  if (!ChooseIndividualSettings(info.individualUser)) return false;
  if (individualUser_.found && !individualUser_.userName.empty())
    package_.SetIndividualSettingUserName(individualUser_.userName);
  // Must precede the status object, which is built from the reordered package on a run that is not
  // resumed.
  deleteCount_ = package_.MoveDeleteOperationsFirst();
  status_ = setup.rebooted ? std::make_unique<inst::PackageStatusC>() : std::make_unique<inst::PackageStatusC>(package_);
  inst::Log().SetFile(logFilePath_.c_str());

  inst::ExecInstC& exec = parcelor2::Execution();
  exec.SetElevatedRunner(true);
  if (!HandOver(exec, os)) return false;
  if (!skipConfirmation_) {
    // What the user confirmed in the setup program.
    exec.SetPhase((status_->Flags() & inst::PackageStatusC::kPhase0Needed) ? 0 : 1);
    exec.SetDeleteOperations(deleteCount_, &status_->MarkedList());
  }
  return true;
}

bool CParcelrunApp::InitInstance(const std::vector<std::string>& args) {
  if (!StartUp(args)) {
    startupFailed_ = 1;
    return false;
  }
  inst::ExecInstC& exec = parcelor2::Execution();
  exec.SetHeaderInfo(packageTitle_, userName_, computerName_);
  exec.SetIndividualRow(&individualUser_);
  inst::DlgParcelrunC dialog(exec, *this);
  dialog.SetSkipConfirmation(skipConfirmation_);
  dialog.SetElevatedRunner(true);
  dialog.DoModal();
  // The dialog can return while the thread still runs. Joining it here keeps the dialog,
  // individualUser_ and status_ alive until the thread has ended; ExitInstance destroys status_,
  // from which exec was given an address.
  if (exec.ThreadRunning()) exec.SetCancel();
  exec.JoinThread();
  exec.BindReportWindow(nullptr);
  return false;
}

int CParcelrunApp::ExitInstance() {
  status_.reset();
  // The setup program prepares the resume once it has read the flag.
  if (ResumeRequested()) inst::WriteRebootFlag(inst::OwnProgramFolder());
  return startupFailed_;
}

int ParcelrunMain(const std::vector<std::string>& args) {
  CParcelrunApp app;
  app.InitInstance(args);
  return app.ExitInstance();
}

}  // namespace parcelrun

/*
 * Takes a package installation from start-up to exit code. InitInstance goes through a fixed
 * sequence of checks and choices, many of which can end the start-up, then hands the results to
 * the one shared execution object and runs it under a dialog. Later steps read members that
 * earlier ones filled: the log choice needs the computer name, and the individual settings need
 * the user names and the package folder. ExitInstance follows however far the start-up got; it
 * prepares a resume or cleans up, and derives the exit code.
 */
#include "app.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "check/opr_check.h"
#include "confirm/dlg_confirm_pkg.h"
#include "detail/detail_sheet.h"
#include "licence/dlg_license.h"
#include "afxwin.h"
#include "cipher/settings_cipher.h"
#include "file/inst_file.h"
#include "inf/driver_data.h"
#include "log/install_log.h"
#include "resource.h"
#include "secext.h"
#include "shellapi.h"
#include "target/printer_port_list.h"
#include "utils/inst_utils.h"
#include "vx/process.h"
#include "winspool.h"

namespace parcelor2 {

namespace {

// Empty on failure. A result above `size` is the length the call would need, with no path
// delivered, so it counts as a failure too.
std::string TempFolder(DWORD size) {
  std::vector<char> buf(size + 1, '\0');
  const DWORD n = GetTempPathA(size, buf.data());
  if (n == 0 || n > size) return {};
  return buf.data();
}

// Whether the last byte of the text is a whole character (not the trail
// byte of a double-byte one).
bool EndsInSeparator(const std::string& folder) {
  if (folder.empty()) return false;
  size_t last = 0;
  // Walks from the start because a trail byte can have the value of a backslash. In code page 932
  // the bytes 95 5C are one character of width 2, so `last` stops on the 95, one byte short of the
  // end, and the answer is false.
  for (size_t i = 0, w = 1; i < folder.size(); i += w) {
    w = inst::AnsiCharWidth(folder, i);
    last = i;
  }
  const char c = folder[last];
  return last == folder.size() - 1 && (c == '\\' || c == '/');
}

// Compares text only, ignoring case, and wants a backslash right after the folder: for C:\Temp it
// accepts C:\Temp\x but refuses C:\Temp2\x and C:\Temp itself. A "\.." after the folder also
// refuses, since it could lead back out.
bool BelowFolder(const std::string& path, std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (folder.empty() || path.size() <= folder.size() + 1) return false;
  return inst::EqualNoCase(path.substr(0, folder.size()), folder) && path[folder.size()] == '\\' &&
         path.find("\\..", folder.size()) == std::string::npos;
}

}  // namespace

// Created on the first call and never deleted, so no static destructor takes it down at exit; each
// caller gets the same object.
inst::ExecInstC& Execution() {
  static inst::ExecInstC* exec = new inst::ExecInstC;
  return *exec;
}

// The format is the string resource `id`, so the extra arguments must match the conversions in
// that string, in every language module too. Text longer than the log's line buffer is cut.
void CParcelor2App::Message(UINT id, UINT icon, ...) {
  const std::string format = inst::LoadStringAnsi(nullptr, id);
  char text[inst::InstallLog::kLineBuffer];
  va_list args;
  va_start(args, icon);
  vsnprintf(text, sizeof text, format.c_str(), args);
  va_end(args);
  exitMessage_ = static_cast<int>(id);
  // The finished text goes in as an argument of "%s", so a percent sign in it, from a path for
  // instance, is not read as a conversion again.
  if (inst::Log().IsOpen()) inst::Log().Write("%s\n", text);
  MessageBoxA(nullptr, text, ProgramName(), MB_OK | icon);
}

// Picks the resource module for the system's default language: an exact match of the language code
// ends the search, and a module of the same primary language is second best. With neither, the
// result is null and the resource settings stay as they are.
HMODULE CParcelor2App::LoadLanguageModule(const std::string& programFolder) {
  const std::string folder = programFolder + "\\Lang\\";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "Parcelres*.dll").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return nullptr;
  const LANGID system = GetSystemDefaultLangID();
  std::string chosen;
  do {
    std::string upper = fd.cFileName;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    unsigned id = 0;
    char tail[8] = {};
    int used = 0;
    // The 17 characters are nine of prefix, four hex digits and ".DLL". %4X accepts fewer digits
    // and %4s skips blanks, so "PARCELRES123 .DLL" would scan as well; the test of character 12
    // refuses it.
    if (upper.size() != 17 || sscanf(upper.c_str(), "PARCELRES%4X%4s%n", &id, tail, &used) != 2 || used != 17 ||
        strcmp(tail, ".DLL") != 0 || !isxdigit(static_cast<unsigned char>(upper[12])))
      continue;
    if (id == system) {
      chosen = fd.cFileName;
      break;
    }
    // The low ten bits are the primary language: 0x0809 and 0x0409 both give 0x009. The search
    // goes on in case an exact match follows, so among several near matches the last one found
    // stays.
    if ((id & 0x3FF) == (system & 0x3FFu)) chosen = fd.cFileName;
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  if (chosen.empty()) return nullptr;
  // A module of resources only: taken as data, so a 32-bit program can use
  // it as well as a 64-bit one.
  HMODULE module = LoadLibraryExW(inst::FromAnsiText(folder + chosen).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // Strings and dialogs, the framework's included, come from it first; the
  // program's own module serves what it lacks.
  if (module) {
    inst::SetResourceModule(module);
    AfxSetResourceHandle(module);
  }
  return module;
}

// Splits the given path: C:\pkg\p.pck gives the folder C:\pkg and the title "p". A path without a
// backslash is refused, and a dot counts only after the last backslash, so a dot in a folder name
// does not shape the title.
bool CParcelor2App::ResolvePackagePath() {
  const size_t slash = packagePath_.rfind('\\');
  if (slash == std::string::npos) return false;
  packageFolder_ = packagePath_.substr(0, slash);
  const size_t dot = packagePath_.rfind('.');
  packageTitle_ = dot != std::string::npos && dot > slash ? packagePath_.substr(slash + 1, dot - slash - 1) : "";
  return true;
}

// Takes the first *.pck the search returns from the program's own folder; with several there, the
// file system's order decides.
bool CParcelor2App::FindPackageFile() {
  packageFolder_ = inst::OwnProgramFolder();
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((packageFolder_ + "\\*.pck").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  packagePath_ = packageFolder_ + "\\" + fd.cFileName;
  const std::string name = fd.cFileName;
  const size_t dot = name.rfind('.');
  packageTitle_ = dot == std::string::npos ? name : name.substr(0, dot);
  return true;
}

bool CParcelor2App::GetUserNames() {
  typedef BOOLEAN(WINAPI * GetUserNameExFn)(EXTENDED_NAME_FORMAT, LPSTR, PULONG);
  HMODULE secur = LoadLibraryA("Secur32.dll");
  auto getEx = secur ? reinterpret_cast<GetUserNameExFn>(reinterpret_cast<void*>(GetProcAddress(secur, "GetUserNameExA")))
                     : nullptr;
  bool done = false;
  if (getEx) {
    char name[256] = {};
    ULONG size = sizeof name;
    if (getEx(NameSamCompatible, name, &size)) {
      userName_ = name;
      char upn[256] = {};
      size = sizeof upn;
      // Optional: an account without a principal name leaves this member alone, and the lookup
      // still succeeds.
      if (getEx(NameUserPrincipal, upn, &size)) userPrincipalName_ = upn;
      done = true;
    } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      if (secur) FreeLibrary(secur);
      return false;
    }
  }
  if (secur) FreeLibrary(secur);
  if (done) return true;
  char name[256] = {};
  DWORD size = sizeof name;
  if (!GetUserNameA(name, &size)) return false;
  userName_ = name;
  return true;
}

// Tries the package's log folder, or the command line's cab folder when the package names none,
// and then the temporary folder. A package folder that is named but unusable goes straight to the
// temporary one. With folder D:\logs and computer PC7 the file is D:\logs\logPC7.txt.
bool CParcelor2App::ChooseLogFile() {
  std::string folder;
  const std::string& logPath = package_.LogPath();
  if (!logPath.empty())
    folder = inst::CheckFolderPath(logPath) == 0 ? logPath : "";
  else
    folder = cabFolder_;
  int created = 0;
  if (!folder.empty()) {
    // A folder ending in a separator gets none added, unless that last
    // byte is the trail byte of a double-byte character.
    const std::string file = folder + (EndsInSeparator(folder) ? "" : "\\") + "log" + computerName_ + ".txt";
    if (inst::CheckFilePath(file, nullptr, true, &created) == 0) {
      logFilePath_ = file;
      // Remembers whether the check created the file, because a declined confirmation may delete
      // only such a file.
      logCreated_ = created;
      return true;
    }
  }
  std::string temp = TempFolder(MAX_PATH);
  if (temp.empty()) return false;
  if (temp.back() != '\\') temp += "\\";
  const std::string file = temp + "silog.txt";
  if (inst::CheckFilePath(file, nullptr, true, &created) != 0) return false;
  logFilePath_ = file;
  logCreated_ = created;
  return true;
}

bool CParcelor2App::IsLprMonitorInstalled() {
  DWORD need = 0, count = 0;
  // The call without a buffer is expected to fail and serves to get the size; zero bytes means
  // there is nothing to list.
  EnumMonitorsA(nullptr, 2, nullptr, 0, &need, &count);
  if (!need) return false;
  std::vector<BYTE> buf(need);
  if (!EnumMonitorsA(nullptr, 2, buf.data(), need, &need, &count)) return false;
  // The name pointers in these records point into `buf`, which must therefore live until the loop
  // ends.
  const auto* m = reinterpret_cast<const MONITOR_INFO_2A*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (m[i].pName && strcmp(m[i].pName, "LPR Port") == 0) return true;
  return false;
}

// False only when reading the settings file fails. A package that needs no settings, a missing
// file and a user without a row all let the installation go on, the last with a cleared row.
bool CParcelor2App::ChooseIndividualSettings() {
  bool prompt = false;
  if (!package_.NeedsIndividualSettings(&prompt)) return true;
  const std::string file = packageFolder_ + "\\" + inst::kIndividualSettingsFileName;
  const DWORD attrs = GetFileAttributesA(file.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) return true;
  const bool resumed = package_.GetSetupState().rebooted != 0;
  std::vector<std::string> candidates;
  // After a restart the name comes from the package, so nobody is asked again. Otherwise it is the
  // logged-on user's account name followed by the principal name, or, when the package wants a
  // prompt, the typed name.
  if (resumed) {
    candidates.push_back(package_.IndividualSettingUserName());
  } else if (!prompt) {
    candidates.push_back(userName_);
    if (!userPrincipalName_.empty()) candidates.push_back(userPrincipalName_);
  } else {
    std::string typed;
    bool entered = false;
    DlgEnterNameC dialog;
    entered = dialog.DoModal() == IDOK;
    if (entered) typed = static_cast<const char*>(dialog.userName);
    if (entered) candidates.push_back(typed);
  }
  inst::ExecInstC::SetIndividualUser(candidates.empty() ? std::string() : candidates[0]);
  // Starting from "no row" makes a cancelled name dialog end like an unknown user: the message
  // shows "()" and the installation continues without individual settings.
  int result = inst::kFindUserNoRow;
  if (!candidates.empty()) {
    inst::IndividualSettingsC reader;
    result = reader.FindUser(file, candidates, !prompt, individualUser_);
  }
  if (result == inst::kFindUserFound) return true;
  if (result == inst::kFindUserNoRow) {
    if (!resumed) {
      Message(IDS_INDIVIDUAL_NOT_FOUND, 0, candidates.empty() ? "()" : candidates[0].c_str());
      if (candidates.size() > 1) Message(IDS_INDIVIDUAL_NOT_FOUND, 0, candidates[1].c_str());
    }
    individualUser_.Clear();
    return true;
  }
  Message(IDS_INDIVIDUAL_FILE_FAILED, 0, result);
  return false;
}

bool CParcelor2App::LoadPackage() {
  // User and computer.
  if (!GetUserNames()) {
    Message(IDS_USER_NAME_FAILED, 0);
    return false;
  }
  char computer[16 + 1] = {};
  DWORD size = sizeof computer;
  // Unlike a missing user name, a failure here is tolerated; the name goes into the log file's
  // name and the run's header.
  if (GetComputerNameA(computer, &size)) computerName_ = computer;
  // The package file: the one named, else the one beside the program.
  if (packagePath_.empty()) {
    if (!FindPackageFile()) {
      Message(IDS_NO_PACKAGE_FILE, 0);
      return false;
    }
  } else if (!ResolvePackagePath()) {
    Message(IDS_PACKAGE_PATH_INVALID, 0, packagePath_.c_str());
    return false;
  }
  if (const int r = package_.Load(packagePath_); r != inst::kPackageOk) {
    Message(IDS_PACKAGE_LOAD_FAILED, 0, r);
    return false;
  }
  return true;
}

// Passes on what the start-up gathered. The phase and the delete operations are set here only when
// the confirmation is skipped; otherwise InitInstance sets them after the dialog.
bool CParcelor2App::HandOver(inst::ExecInstC& exec, int os) {
  exec.SetPackageFolder(packageFolder_);
  exec.SetPackage(&package_);
  exec.SetLogFilePath(logFilePath_);
  exec.SetPackageStatus(status_.get());
  exec.SetRestrictedUser(restricted_);
  int accountUse = 0;
  std::string user, password, domain;
  package_.GetAccount(&accountUse, &user, &password, &domain);
  // Strictly above 0x800: code 0x800 itself hands over no account even if the package has one,
  // while 0x830 and 0x1030 do. The wipe below has to come after this call, which reads the same
  // buffer.
  if (os > 0x800 && accountUse) exec.SetRunAsAccount(user.c_str(), domain.c_str(), password.c_str());
  inst::WipeBytes(password.data(), password.size());
  if (!skipConfirmation_) return true;
  // A resumed run goes on in its saved phase; deletes run only in the first.
  if (deleteCount_ > 0 && package_.GetSetupState().setupPhase != 0) {
    Message(IDS_DELETE_BEFORE_INSTALL, 0);
    return false;
  }
  exec.SetPhase(package_.GetSetupState().setupPhase);
  // No confirmation dialog ran, so there is no marked list to give.
  exec.SetDeleteOperations(deleteCount_, nullptr);
  return true;
}

bool CParcelor2App::CheckWhoRuns(int* os) {
  // The execution object exists before the start-up hands it anything.
  Execution();
  // Loaded before the first message can appear, so that even the refusal below can take its text
  // from the language module.
  LoadLanguageModule(inst::OwnProgramFolder());
  // Must precede GetOSCode so that this build's mapping of 6.x systems applies; the shared code is
  // 0 until GetOSCode has run.
  inst::SetOSCodeBuild(inst::OSCodeBuild::kPackagePrograms);
  inst::GetOSCode();
  *os = inst::SharedOSCode();
  if (*os == 0x800 && !inst::IsUserAdmin()) {
    Message(IDS_ADMIN_REQUIRED, 0);
    return false;
  }
  // A non-administrator on exactly 0x800 has already been refused. This catches codes with further
  // bits: 0x830 has bit 0x800 and 0x1030 has bit 0x1000. Such a user may go on, but InitInstance
  // then insists on an account in the package.
  if (((*os & 0x800) || (*os & 0x1000)) && !inst::IsUserAdmin()) restricted_ = 1;
  return true;
}

std::string CParcelor2App::TemporaryFolder() { return TempFolder(MAX_PATH); }

// Returns false on every path, finished runs included, so the result tells nothing about success;
// that is in `succeeded_`, which ExitInstance reads.
bool CParcelor2App::InitInstance(const std::vector<std::string>& args, const std::string& commandText) {
  // 1, 2.
  int os = 0;
  if (!CheckWhoRuns(&os)) return false;
  // 3. One instance at a time.
  if (!inst::IsFirstInstance(kMutexName)) {
    Message(IDS_ALREADY_RUNNING, MB_ICONWARNING);
    return false;
  }
  // 4. Programs started later find the temporary folder as LOGDIR.
  SetEnvironmentVariableW(u"LOGDIR", inst::FromAnsiText(TempFolder(MAX_PATH)).c_str());
  // 6. Command line.
  Parcelor2CmdLineInfoC info;
  info.ParseCommandLine(args);
  packagePath_ = info.packagePath;
  commandLog_ = info.logPath;
  skipConfirmation_ = info.skipConfirmation;
  temporaryFolder_ = info.cab;
  cabFolder_ = info.cabFolder;
  // 7. Licence.
  if (!skipConfirmation_) {
    DlgLicenseC licence;
    if (licence.DoModal() != 1) return false;
  }
  // 8-10.
  if (!LoadPackage()) return false;
  // 11.
  individualEnabled_ = package_.IndividualSettingEnabled();
  individualPageEnabled_ = package_.IndividualSettingUIEnabled();
  // 12. A restricted user needs the package's account.
  int accountUse = 0;
  std::string accountUser, accountPassword, accountDomain;
  package_.GetAccount(&accountUse, &accountUser, &accountPassword, &accountDomain);
  // Only the use flag matters here, but the password comes with it and is wiped before any return.
  inst::WipeBytes(accountPassword.data(), accountPassword.size());
  if (restricted_ && !accountUse) {
    Message(IDS_RUNAS_REQUIRED, 0);
    return false;
  }
  // 13. Saved state; a log= path counts when no saved log file is named.
  const inst::SetupState& setup = package_.GetSetupState();
  viewLog_ = setup.viewLog;
  // The command line wins; the saved flag counts only when the option was not given.
  if (!info.cab) temporaryFolder_ = setup.usingTemporaryDirectory;
  logFilePath_ = setup.logFilePath;
  // An unusable path from the command line is no error: the member stays empty and ChooseLogFile
  // picks a place.
  if (logFilePath_.empty() && !commandLog_.empty()) {
    int created = 0;
    if (inst::CheckFilePath(commandLog_, nullptr, true, &created) == 0) {
      logFilePath_ = commandLog_;
      logCreated_ = created;
    }
  }
  // 14.
  if (os == 0x800 && package_.HasPortType(0) && !IsLprMonitorInstalled()) {
    Message(IDS_LPR_REQUIRED, 0);
    return false;
  }
  // 15.
  if (logFilePath_.empty() && !ChooseLogFile()) {
    Message(IDS_LOG_CREATE_FAILED, 0);
    return false;
  }
  // 16, 17. Individual settings.
  if (!ChooseIndividualSettings()) return false;
  if (individualUser_.found && !individualUser_.userName.empty())
    package_.SetIndividualSettingUserName(individualUser_.userName);
  // 18, 19.
  deleteCount_ = package_.MoveDeleteOperationsFirst();
  status_ = setup.rebooted ? std::make_unique<inst::PackageStatusC>() : std::make_unique<inst::PackageStatusC>(package_);
  // 20.
  const bool windows6 = os == 0x830 || os == 0x1030;
  // For codes 0x830 and 0x1030 the log file is not set here; its path still reaches the execution
  // object through HandOver.
  if (!windows6) inst::Log().SetFile(logFilePath_.c_str());
  // 21. The execution object.
  inst::ExecInstC& exec = Execution();
  if (!HandOver(exec, os)) return false;
  exec.SetProgramArguments(commandText);
  if (!skipConfirmation_) {
    int viewLog = viewLog_;
    DlgConfirmPkgC dialog(package_, *status_);
    dialog.viewLog_ = viewLog;
    dialog.packageTitle_ = packageTitle_.c_str();
    dialog.logFilePath_ = logFilePath_.c_str();
    const bool confirmed = dialog.DoModal() == IDOK;
    if (confirmed) viewLog = dialog.viewLog_;
    if (!confirmed) {
      // A declined installation should leave no trace, but the log goes only if this start created
      // it and it is still empty. A file that existed before, or holds text, stays. The log is
      // taken off the file first.
      if (logCreated_) {
        inst::Log().SetFile("");
        const DWORD attrs = GetFileAttributesA(logFilePath_.c_str());
        std::string bytes;
        if (attrs != INVALID_FILE_ATTRIBUTES && inst::ReadWholeFile(logFilePath_.c_str(), bytes) && bytes.empty())
          DeleteFileA(logFilePath_.c_str());
      }
      return false;
    }
    viewLog_ = viewLog;
    // The dialog works on the status object, so the phase and the marked deletes are read only
    // after it closed with IDOK.
    exec.SetPhase((status_->Flags() & inst::PackageStatusC::kPhase0Needed) ? 0 : 1);
    exec.SetDeleteOperations(deleteCount_, &status_->MarkedList());
  }
  // 23.
  RunExecution();
  // 24.
  if (viewLog_ && !resumeRequested_) {
    // A run waiting to be resumed is not finished, so its log is not opened yet.
    const std::string temp = TempFolder(1024);
    ShellExecuteA(GetDesktopWindow(), "open", logFilePath_.c_str(), nullptr, temp.c_str(), SW_SHOWNORMAL);
  }
  return false;
}

// Empties the package folder but spares the program file, which is still running from there and
// cannot be deleted. What is left is scheduled for removal later, at logon or, failing that, at
// the restart.
void CParcelor2App::CleanTemporaryFolder() {
  // Only a folder below the temporary folder is ever emptied: a package
  // folder named elsewhere is left as it is.
  const std::string temp = TempFolder(MAX_PATH);
  if (!BelowFolder(packageFolder_, temp)) return;
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((packageFolder_ + "\\*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = packageFolder_ + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        inst::DeleteFolderTree(path);
        RemoveDirectoryA(path.c_str());
      } else if (!inst::EqualNoCase(name, kProgramFileName)) {
        // DeleteFileA refuses a read-only file, so the attributes are reset first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }
  // The folder itself, with the program in it, goes at the user's next
  // logon.  The command is the user's own (a machine-wide one would run for
  // whoever logs on next, on a folder this user can change); a folder name
  // that the command processor would expand (%...%) is never put in a
  // command: that folder goes at the next restart instead.
  const int os = inst::SharedOSCode();
  const bool nine = (os & 0x200) != 0;
  // A quote in the name would end the quoted argument early. Registration stands last in the test,
  // so it is tried only for a name that passed both checks, and its failure leads to the restart
  // route. For C:\Temp\pk the command is: cmd /Q /C rmdir /S /Q "C:\Temp\pk".
  if (packageFolder_.find('%') == std::string::npos && packageFolder_.find('"') == std::string::npos &&
      RegisterRunOnceUser(std::string(nine ? "command /C rmdir /S /Q \"" : "cmd /Q /C rmdir /S /Q \"") +
                          packageFolder_ + "\""))
    return;
  // Queued before the folder: restart operations run in the order they were queued, and a folder
  // can be removed only once it is empty.
  const std::string program = packageFolder_ + "\\" + kProgramFileName;
  if (GetFileAttributesA(program.c_str()) != INVALID_FILE_ATTRIBUTES)
    MoveFileExA(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  MoveFileExA(packageFolder_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void CParcelor2App::RunExecution() {
  inst::ExecInstC& exec = Execution();
  exec.SetHeaderInfo(packageTitle_, userName_, computerName_);
  // Passes the address of a member, so the row must not be changed or destroyed before the run has
  // been joined.
  exec.SetIndividualRow(&individualUser_);
  inst::DlgParcelrunC dialog(exec, *this);
  dialog.SetSkipConfirmation(skipConfirmation_);
  dialog.DoModal();
  succeeded_ = dialog.Succeeded();
  // A dialog closed while the run goes on: the run stops after the step in
  // hand, and the program waits for that.
  if (exec.ThreadRunning()) exec.SetCancel();
  // The cancel request above has to come first, or this would wait for the whole remaining run.
  // Joining here also keeps ExitInstance from cleaning the package folder while steps are still
  // using it.
  exec.JoinThread();
  // Setwright's reports came to the dialog; the dialog is gone.
  exec.BindReportWindow(nullptr);
}

void CParcelor2App::ApplyDefaultPrinter(const std::string& printer) { inst::SelectDefaultPrinter(printer.c_str()); }

// A requested resume keeps the package folder, because the next start still needs it. Cleaning
// also requires the package's `clean` setting, the temporary-folder flag and a known folder, which
// a start-up that ended early may lack.
int CParcelor2App::ExitInstance() {
  if (resumeRequested_) PrepareResume();
  status_.reset();
  if (!resumeRequested_ && package_.GetSetupState().clean && temporaryFolder_ && !packageFolder_.empty())
    CleanTemporaryFolder();
  // The exit code tells the caller whether the package was installed: a
  // start-up that ended, a run that failed, stopped or was declined is not.
  return succeeded_ || resumeRequested_ ? 0 : 1;
}

int Parcelor2Main(const std::vector<std::string>& args, const std::string& commandText) {
  CParcelor2App app;
  app.InitInstance(args, commandText);
  return app.ExitInstance();
}

}  // namespace parcelor2

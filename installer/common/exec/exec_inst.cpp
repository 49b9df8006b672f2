/*
 * Starts the installer's helper programs hidden, waits for them, and reports their end as a bool
 * together with lastError_ and exitCode_. RunInstaller and threadInstZUDEROV build a command line
 * and pass it to RunSetwright, which goes through StartProcess and WaitProcess; the tool and
 * port-monitor steps use those two directly. StartProcess takes either the plain start or the
 * logon call of the run-as account. For the latter, SetRunAsAccount comes first, then PrepareRunAs
 * before a program is started, and ReleaseLogonApi while the run-as flag is still set. The logon
 * binding, the individual user's name and the program folder are shared by the whole process, not
 * held per object.
 */
#include "exec_inst.h"

#include <cstdio>
#include <cstring>

#include "cipher/settings_cipher.h"
#include "ini/ini_file.h"
#include "jxlib/jx_lib.h"
#include "log/install_log.h"
#include "package/package_def.h"
#include "package/package_ids.h"
#include "utils/inst_utils.h"

namespace inst {

namespace {

constexpr const char* kParameterFileName = "QVSwqProf.ini";
constexpr DWORD kLogonCreationFlags = 0x04000A10;

std::mutex g_individualMutex;
// The string is allocated once and never freed, so it stays usable while other static objects are
// destroyed at exit. Callers hold g_individualMutex while they use the reference.
std::string& IndividualUserName() {
  static std::string* name = new std::string;
  return *name;
}

// The run-as account's logon call, bound by name while the account is used.
HMODULE g_advapi = nullptr;
typedef BOOL(WINAPI* LogonStartFn)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID, LPCWSTR,
                                    LPSTARTUPINFOW, LPPROCESS_INFORMATION);
// Null means not bound: a start under the account then fails with ERROR_PROC_NOT_FOUND instead of
// calling through the pointer.
LogonStartFn g_logonStart = nullptr;

// The characters are overwritten before clear(), which would only set the length to zero and leave
// the account data readable in the buffer.
void WipeWide(std::u16string& s) {
  WipeBytes(s.data(), s.size() * sizeof(char16_t));
  s.clear();
}

// At least eight lower-case digits, taken from the low 32 bits: 0x1A2B gives "00001a2b". Windows
// keeps window handles within 32 bits, so a handle survives the cut in a 64-bit program too.
std::string Hex8(uintptr_t v) {
  char buf[16];
  snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
  return buf;
}

// The name as Setwright reads it back: "%" doubled, then '"' as "%d".
std::string EscapeForCommand(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '%' ? "%%" : std::string(1, c);
  // Quotes are replaced in a second pass, because the "%" of an inserted "%d" would otherwise be
  // doubled itself. The name 5% "A" becomes 5%% %dA%d.
  std::string quoted;
  for (char c : out) quoted += c == '"' ? "%d" : std::string(1, c);
  return quoted;
}

// Either key may be null and is then left out. False means the file could not be loaded or saved;
// the callers then put the values on the command line instead.
bool WriteParameterFile(const char* key1, const std::string& value1, const char* key2, const std::string& value2) {
  const std::string file = OwnProgramFolder() + "\\" + kParameterFileName;
  INIfileC ini;
  if (!ini.Load(file.c_str(), false)) return false;
  if (key1) ini.SetString("PARAMETER", key1, value1.c_str());
  if (key2) ini.SetString("PARAMETER", key2, value2.c_str());
  return ini.Save();
}

}  // namespace

// Creating an object resets the process-wide logon binding and individual user name, so the name
// has to be set after construction.
ExecInstC::ExecInstC() {
  g_advapi = nullptr;
  g_logonStart = nullptr;
  SetIndividualUser("");
}

ExecInstC::~ExecInstC() {
  // The phase thread may still start programs under the account, so it must have returned before
  // the account strings are wiped.
  JoinThread();
  ClearRunAsAccount();
}

void ExecInstC::SetDeleteOperations(int left, const std::vector<int>* marked) {
  deleteLeft_ = left;
  // Only the pointer is kept: the caller's list must stay alive and in place for as long as
  // MarkedList() is used.
  marked_ = marked;
}

void ExecInstC::SetIndividualUser(const std::string& name) {
  std::lock_guard lk(g_individualMutex);
  IndividualUserName() = name;
}

std::string ExecInstC::IndividualUser() {
  std::lock_guard lk(g_individualMutex);
  // The copy is made while the lock is held, so the caller's string is not affected by a later
  // SetIndividualUser from another thread.
  return IndividualUserName();
}

void ExecInstC::SetNewPrinterName(const std::string& name) {
  std::lock_guard lk(nameMutex_);
  newPrinterName_ = name;
}

std::string ExecInstC::NewPrinterName() const {
  std::lock_guard lk(nameMutex_);
  return newPrinterName_;
}

void ExecInstC::LogError(UINT id, DWORD code) {
  Log().WriteId(id, code);
  const std::string text = GetErrorText(code);
  // The text goes in as an argument of "%s", so that a percent sign in a system message is not
  // taken for a format.
  if (!text.empty()) Log().Write("%s", text.c_str());
}

// ---- run-as account ----

void ExecInstC::ClearRunAsAccount() {
  WipeWide(user_);
  WipeWide(domain_);
  WipeWide(password_);
  runAs_ = 0;
  accountText_.clear();
}

// Answers true in each case; whether an account is in use shows only in runAs_. An earlier account
// is wiped first, so an empty user name also serves to switch the account off.
bool ExecInstC::SetRunAsAccount(const char* user, const char* domain, const char* password) {
  ClearRunAsAccount();
  if (!SharedOSCode()) GetOSCode();
  const int os = SharedOSCode();
  // On these system codes the account is ignored rather than refused: runAs_ stays 0 and programs
  // start with this program's own rights.
  if ((os & 0x200) || os == 0x800) return true;
  if (!user || !*user) return true;
  user_ = FromAnsiText(user);
  domain_ = FromAnsiText(domain ? domain : "");
  password_ = FromAnsiText(password ? password : "");
  runAs_ = 1;
  // The form shown in the log: domain LAB and user kim give LAB\kim, without a domain just kim.
  // The password never enters this text.
  accountText_ = domain && *domain ? std::string(domain) + "\\" + user : std::string(user);
  return true;
}

// Must succeed before StartProcess is used under the account. Without an account there is nothing
// to bind and the answer is true. On failure lastError_ holds the system error and the library is
// not left loaded.
bool ExecInstC::PrepareRunAs() {
  if (!runAs_) return true;
  g_advapi = LoadLibraryA("ADVAPI32.DLL");
  if (!g_advapi) {
    lastError_ = static_cast<int>(GetLastError());
    LogError(IDS_ADVAPI_LOAD_FAILED, static_cast<DWORD>(lastError_));
    return false;
  }
  g_logonStart =
      reinterpret_cast<LogonStartFn>(reinterpret_cast<void*>(GetProcAddress(g_advapi, "CreateProcessWithLogonW")));
  if (!g_logonStart) {
    lastError_ = static_cast<int>(GetLastError());
    LogError(IDS_LOGON_API_MISSING, static_cast<DWORD>(lastError_));
    FreeLibrary(g_advapi);
    // Cleared so that a later ReleaseLogonApi does not free the same library a second time.
    g_advapi = nullptr;
    return false;
  }
  Log().WriteId(IDS_SWITCH_USER, accountText_.c_str());
  return true;
}

void ExecInstC::ReleaseLogonApi() {
  // The flag decides whether anything is released, so this has to run before ClearRunAsAccount or
  // SetRunAsFlag(0).
  if (!runAs_) return;
  if (g_advapi) FreeLibrary(g_advapi);
  g_advapi = nullptr;
  g_logonStart = nullptr;
}

// ---- report window ----

void ExecInstC::BindReportWindow(HWND window) {
  reportWindow_ = window;
  // Binding a window also ends reporting to a thread; of the two targets, the one set last
  // receives the messages.
  reportToThread_ = 0;
}

void ExecInstC::SetReportThread(DWORD threadId) {
  reportThread_ = threadId;
  reportToThread_ = 1;
}

BOOL ExecInstC::PostProgress(int code, int index) {
  // The restart code stays out of the record because HandOff learns of a restart from the flag
  // file and posts that code itself, after the replay.
  if (screenRecord_ && code != kProgressReboot) RecordScreen(code, index);
  if (reportToThread_) return PostThreadMessageA(reportThread_, kProgressMessage, code, index);
  // With neither a thread nor a window set, the message is dropped and the answer is 0.
  return reportWindow_ ? PostMessageA(reportWindow_, kProgressMessage, code, index) : 0;
}

// ---- processes ----

bool IsLogonFailure(int kind, DWORD value) {
  // The kind keeps the two number ranges apart: 5 as a start error is ERROR_ACCESS_DENIED and
  // counts here, while a program that merely ended with exit code 5 does not.
  if ((kind == kLogonStartError && value == ERROR_ACCESS_DENIED) || (kind == kLogonExitCode && value == 34)) {
    Log().WriteId(IDS_LOGON_ADMIN_FAILED);
    Log().WriteId(IDS_SWITCHED_NOT_ADMIN);
    return true;
  }
  if (kind == kLogonStartError && value == ERROR_LOGON_FAILURE) {
    Log().WriteId(IDS_LOGON_ADMIN_FAILED);
    Log().WriteId(IDS_BAD_USER_OR_PASSWORD);
    return true;
  }
  // Nothing has been logged in this case, so the caller still has to report the error in its own
  // way.
  return false;
}

// On success the caller owns both handles in info and must close them. On failure info holds no
// handles to close, lastError_ has the cause and the error is already logged. An empty folder lets
// the program inherit the current directory.
bool ExecInstC::StartProcess(const char* application, const std::string& command, const std::string& folder,
                             PROCESS_INFORMATION& info) {
  info = PROCESS_INFORMATION{};
  // The elevated runner starts every program with its own rights.
  if (!runAs_ || elevatedRunner_) {
    Log().Write("DEBUG: CreateProcess cmd=%s, cwd=%s\n", command.c_str(), folder.c_str());
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    // The system call takes a writable command buffer, so it gets a copy and the caller's text
    // stays unchanged.
    std::string cmd = command;
    const BOOL ok = CreateProcessA(application, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.empty() ? nullptr : folder.c_str(), &si, &info);
    if (!ok) {
      lastError_ = static_cast<int>(GetLastError());
      LogError(IDS_CREATE_PROCESS_FAILED, static_cast<DWORD>(lastError_));
    }
    return ok;
  }
  const std::u16string app = application ? FromAnsiText(application) : std::u16string();
  std::u16string cmd = FromAnsiText(command);
  const std::u16string dir = FromAnsiText(folder);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  BOOL ok = FALSE;
  if (g_logonStart) {
    // Up to ten tries with a second between them, so at most nine seconds are spent sleeping.
    for (int attempt = 0; attempt < 10 && !ok; ++attempt) {
      ok = g_logonStart(user_.c_str(), domain_.c_str(), password_.c_str(), LOGON_WITH_PROFILE,
                        application ? app.c_str() : nullptr, cmd.data(), kLogonCreationFlags, nullptr,
                        folder.empty() ? nullptr : dir.c_str(), &si, &info);
      if (ok) {
        // A refusal that a later try overcame is no error of the run.
        lastError_ = 0;
        break;
      }
      lastError_ = static_cast<int>(GetLastError());
      // Access denied is worth another try only for a restricted user,
      // ERROR_SERVICE_ALREADY_RUNNING for anyone. Other errors, such as a wrong password, end the
      // loop at the first try.
      const bool again = (lastError_ == ERROR_ACCESS_DENIED && restricted_) || lastError_ == ERROR_SERVICE_ALREADY_RUNNING;
      if (!again) break;
      if (attempt < 9) Sleep(1000);
    }
  } else {
    lastError_ = ERROR_PROC_NOT_FOUND;
  }
  if (!ok) {
    // IsLogonFailure writes its own, more exact messages when it knows the cause; the general ones
    // are for the rest.
    if (!IsLogonFailure(kLogonStartError, static_cast<DWORD>(lastError_))) {
      LogError(IDS_LOGON_CALL_FAILED, static_cast<DWORD>(lastError_));
      Log().WriteId(IDS_SWITCH_USER_FAILED);
    }
    PostProgress(kProgressRunAsFailed, 0);
  }
  return ok;
}

bool ExecInstC::WaitProcess(HANDLE process, bool letFinish) {
  bool cancelSeen = false;
  for (;;) {
    // Waiting in slices of one second lets a cancel be noticed within about a second while the
    // program runs.
    const DWORD w = WaitForSingleObject(process, 1000);
    // The program's end is looked at before the cancel, so a program that has just ended still
    // delivers its real exit code.
    if (w == WAIT_OBJECT_0) {
      DWORD code = 0;
      if (!GetExitCodeProcess(process, &code)) {
        lastError_ = static_cast<int>(GetLastError());
        LogError(IDS_EXIT_CODE_FAILED, static_cast<DWORD>(lastError_));
        return false;
      }
      exitCode_ = code;
      if (cancelSeen) {
        // The program was let finish its work; the run stops here.
        Log().WriteId(IDS_USER_INTERRUPTION);
        // -1 marks a cancel. A nonzero exit code alone leaves lastError_ as it was, which is how
        // callers such as RunInstaller and HandOff tell the two apart.
        lastError_ = -1;
        return false;
      }
      return code == 0;
    }
    if (cancel_ && !cancelSeen) {
      if (!letFinish) {
        TerminateProcess(process, 1);
        exitCode_ = 1;
        Log().WriteId(IDS_USER_INTERRUPTION);
        lastError_ = -1;
        return false;
      }
      // Remembered so that the wait goes on undisturbed and the result becomes false once the
      // program has ended.
      cancelSeen = true;
    }
    if (w != WAIT_TIMEOUT) {
      lastError_ = static_cast<int>(GetLastError());
      LogError(IDS_WAIT_FAILED, static_cast<DWORD>(lastError_));
      return false;
    }
  }
}

static std::string& ProgramFolderSetting() {
  static std::string* folder = new std::string;
  return *folder;
}

void ExecInstC::SetProgramFolder(const std::string& folder) { ProgramFolderSetting() = folder; }

// The folder setting has no lock, so SetProgramFolder belongs before the threads that build paths
// are started.
std::string ExecInstC::ProgramPath(const char* programName) {
  const std::string& set = ProgramFolderSetting();
  return (set.empty() ? OwnProgramFolder() : set) + "\\" + programName;
}

void ExecInstC::BuildInstallerCmd(std::string& command, int kind, const std::string& name) {
  const char* program = (JXgetOSCode() & 0x800000) ? "setwright64.exe" : "setwright.exe";
  // Kinds 0 to 3 give a, u, d and t; a value outside that range falls back to a. Kind 2 with the
  // name A"B and window 0x50 gives: setwright.exe /d "A%dB" /parwnd=00000050.
  const char letter = kind >= 0 && kind < 4 ? "audt"[kind] : 'a';
  command = std::string(program) + " /" + letter + " \"" + EscapeForCommand(name) + "\" /parwnd=" +
            Hex8(reinterpret_cast<uintptr_t>(reportWindow_));
  if (logFilePath_.empty()) return;
  if (!SharedOSCode()) GetOSCode();
  // On this system code the log path travels in the parameter file and /W stands in for it. If the
  // file cannot be written, the path goes on the command line as on other systems.
  if (SharedOSCode() == 0x808 && WriteParameterFile("LOGFILE", logFilePath_, nullptr, "")) {
    command += " /W";
    return;
  }
  command += " /log=\"" + logFilePath_ + "\"";
}

bool ExecInstC::RunInstaller(int kind, const std::string& name) {
  std::string command;
  BuildInstallerCmd(command, kind, name);
  // The program file from the programs' own folder, never one found on the
  // search path or in the package folder; the command text stays as built.
  const bool ok = RunSetwright(command.substr(0, command.find(' ')).c_str(), command);
  // The exit code is judged only when no start error, wait error or cancel has been recorded. The
  // -1 then tells the caller that the logon cause has already been logged.
  if (!ok && lastError_ == 0 && IsLogonFailure(kLogonExitCode, exitCode_)) lastError_ = -1;
  return ok;
}

bool ExecInstC::RunSetwright(const char* programName, const std::string& command) {
  // The program file from the programs' own folder, started in the package
  // folder; a running Setwright is let finish: stopping it half-way would
  // leave the spooler half changed.
  PROCESS_INFORMATION pi;
  // Set before the start, so that ProgramRunning() never answers false while the program is
  // already at work; a failed start takes it back.
  programRunning_ = true;
  if (!StartProcess(ProgramPath(programName).c_str(), command, packageFolder_, pi)) {
    programRunning_ = false;
    return false;
  }
  // Only the process handle is needed for the wait. Closing the thread handle does not affect the
  // running program.
  CloseHandle(pi.hThread);
  const bool ok = WaitProcess(pi.hProcess, true);
  programRunning_ = false;
  CloseHandle(pi.hProcess);
  return ok;
}

bool ExecInstC::RunTool(const std::string& toolName) {
  OprMangC* record = package_ ? package_->FindOperation(kOprTool, toolName) : nullptr;
  if (!record) return false;
  const std::string folder = MakeOperationPath(packageFolder_, kOprTool, toolName);
  std::string file;
  GetFileName(record->toolSetupFile, file);
  // The setup file is one in the tool's own folder.
  if (!IsPlainFileName(file)) return false;
  const std::string program = folder + "\\" + file;
  // The path is quoted because folders may contain spaces. The option text follows unquoted, so it
  // can carry several arguments.
  const std::string command = "\"" + program + "\" " + record->toolSetupOption;
  PROCESS_INFORMATION pi;
  if (!StartProcess(program.c_str(), command, folder, pi)) return false;
  CloseHandle(pi.hThread);
  // Unlike Setwright, a tool is ended at once when the user cancels.
  const bool ok = WaitProcess(pi.hProcess);
  CloseHandle(pi.hProcess);
  return ok;
}

bool ExecInstC::InstallP2PMonitor() {
  if (!SharedOSCode()) GetOSCode();
  // True also means that there was nothing to do: another system, no package, or no port of type 0
  // in it.
  if (!(SharedOSCode() & 0x200) || !package_ || !package_->HasPortType(0)) return true;
  if (logFilePath_.empty()) return false;
  const std::string command = "setwright.exe /mon=p2p /log=\"" + logFilePath_ + "\"";
  PROCESS_INFORMATION pi;
  if (!StartProcess(ProgramPath("setwright.exe").c_str(), command, packageFolder_, pi)) return false;
  CloseHandle(pi.hThread);
  const bool ok = WaitProcess(pi.hProcess, true);
  CloseHandle(pi.hProcess);
  return ok;
}

// Runs Setwright's settings function for one driver and printer. False comes back without a start
// when the record has no interface DLL or a name fails the check. The elevated runner branches off
// to RunnerSettingsRun, which picks its DLL differently.
bool ExecInstC::threadInstZUDEROV(const std::string& function, OprMangC& record, const std::string& printer,
                                  const std::string& settingsPath) {
  OutputDebugStringA("threadInstZUDEROV - Start");
  const std::string printerText = EscapeOperationName(printer);
  const std::string dll = record.interfaceDllName;
  if (dll.empty()) {
    OutputDebugStringA("threadInstZUDEROV - AbNormalEnd01");
    return false;
  }
  if (elevatedRunner_) return RunnerSettingsRun(function, record, printerText, settingsPath);
  std::string subDll;
  // Takes the first installed sub-DLL, or the last listed when none is installed: from a.dll,
  // b.dll, c.dll with only b.dll present it is b.dll, with none present c.dll. An empty list
  // leaves the name empty, which the check below accepts.
  for (const std::string& s : record.subDllNames) {
    subDll = s;
    if (IsDriverFileInstalled(s)) break;
  }
  // The names come from the package: only plain file names reach the
  // command, each in quotes, so that none can add a switch of its own.
  if (!IsPlainFileName(dll) || (!subDll.empty() && !IsPlainFileName(subDll)) ||
      dll.find('"') != std::string::npos || subDll.find('"') != std::string::npos) {
    OutputDebugStringA("threadInstZUDEROV - AbNormalEnd01");
    return false;
  }
  const char* program = record.HasInterfaceDll() ? "setwright.exe" : "setwright64.exe";
  if (!SharedOSCode()) GetOSCode();
  std::string command;
  auto full = [&](const char* prog, const std::string& log) {
    return std::string(prog) + " /S " + function + " /SDLL=\"" + dll + "\" /SSDLL=\"" + subDll + "\" /SPRT=\"" +
           printerText + "\" /SPATH=\"" + settingsPath + "\" /log=\"" + log + "\"";
  };
  if (logFilePath_.empty()) {
    command = full(program, "");
  } else if (SharedOSCode() == 0x808) {
    OutputDebugStringA("ExecInstC::threadInstZUDEROV - Windows 2000(1-1)");
    program = "setwright.exe";
    // With both paths in the parameter file the command needs only /W; otherwise they are given as
    // /SPATH and /log. The sub-DLL is passed in neither form.
    if (WriteParameterFile("INIFILE", settingsPath, "LOGFILE", logFilePath_)) {
      OutputDebugStringA("ExecInstC::threadInstZUDEROV - Windows 2000(2-1)");
      command = std::string(program) + " /S " + function + " /SDLL=\"" + dll + "\" /SPRT=\"" + printerText + "\" /W";
    } else {
      OutputDebugStringA("ExecInstC::threadInstZUDEROV - Windows 2000(2-2)");
      command = std::string(program) + " /S " + function + " /SDLL=\"" + dll + "\" /SPRT=\"" + printerText +
                "\" /SPATH=\"" + settingsPath + "\" /log=\"" + logFilePath_ + "\"";
    }
  } else {
    OutputDebugStringA("ExecInstC::threadInstZUDEROV - Not Windows 2000(1-2)");
    command = full(program, logFilePath_);
    OutputDebugStringA(command.c_str());
  }
  OutputDebugStringA(("StartCmd:" + command).c_str());
  const bool ok = RunSetwright(program, command);
  // The trace also reads NormalEnd when the program ended with a nonzero code but lastError_ is 0;
  // callers must go by the returned value.
  OutputDebugStringA(ok || lastError_ == 0 ? "threadInstZUDEROV - NormalEnd" : "threadInstZUDEROV - AbNormalEnd02");
  return ok;
}

// Passes one DLL, already chosen here, instead of the interface and sub-DLL pair, and needs a log
// path: without one it answers false and starts nothing.
bool ExecInstC::RunnerSettingsRun(const std::string& function, OprMangC& record, const std::string& printerText,
                                  const std::string& settingsPath) {
  // The settings DLL the driver has installed: the interface DLL, else the
  // first of its sub-DLLs that is there (the last one tried when none is).
  std::string dll = record.interfaceDllName;
  if (!IsDriverFileInstalled(dll)) {
    for (const std::string& sub : record.subDllNames) {
      dll = sub;
      if (IsDriverFileInstalled(sub)) break;
    }
  }
  // The names come from the package: only a plain file name reaches the
  // command, in quotes, so that it cannot add a switch of its own.
  if (!IsPlainFileName(dll) || dll.find('"') != std::string::npos || logFilePath_.empty()) {
    OutputDebugStringA("threadInstZUDEROV - AbNormalEnd01");
    return false;
  }
  const char* program = "setwright64.exe";
  if (record.HasInterfaceDll()) {
    OutputDebugStringA("Parcelrun.exe -> Setwright.exe");
    program = "setwright.exe";
  } else {
    OutputDebugStringA("Parcelrun.exe -> Setwright64.exe");
  }
  const std::string command = std::string(program) + " /S " + function + " /SDLL=\"" + dll + "\" /SPRT=\"" +
                              printerText + "\" /SPATH=\"" + settingsPath + "\" /log=\"" + logFilePath_ + "\"";
  OutputDebugStringA(("Commnad : " + command).c_str());
  return RunSetwright(program, command);
}

// With the flag at 0, StartProcess takes the plain start. The account strings and the bound logon
// call stay untouched, so starts under the account work again once the flag is restored. The flag
// belongs to the object, so no other thread may start programs through it meanwhile.
bool threadInstZUDEROVAsUser(ExecInstC& exec, const std::string& function, OprMangC& record,
                             const std::string& printer, const std::string& settingsPath) {
  OutputDebugStringA("Parcelor2 - threadInstZUDEROVAsUser - Start");
  const int flag = exec.RunAsFlag();
  exec.SetRunAsFlag(0);
  const bool ok = exec.threadInstZUDEROV(function, record, printer, settingsPath);
  exec.SetRunAsFlag(flag);
  OutputDebugStringA("Parcelor2 - threadInstZUDEROVAsUser - End");
  return ok;
}

}  // namespace inst

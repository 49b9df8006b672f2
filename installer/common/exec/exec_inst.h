// The execution object of the package programs, as far as starting
// programs goes: the run-as account, starting Setwright and the package's
// tools hidden (under the account when there is one), waiting for them with
// a cancel, and judging their exit codes.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "opr/opr_mang.h"
#include "windows.h"

namespace inst {

class PackageDefC;
class PackageStatusC;
class IndividualUserC;

// Progress message to the Execute dialog: wParam the code, lParam the
// operation index.
constexpr UINT kProgressMessage = WM_USER + 10;
enum ProgressCode {
  kProgressStart = 0,
  kProgressAllDone = 1,
  kProgressOver = 2,
  kProgressAddStart = 3,
  kProgressAddDone = 4,
  kProgressUpdateStart = 5,
  kProgressUpdateDone = 6,
  kProgressDeleteStart = 7,
  kProgressDeleteDone = 8,
  kProgressToolStart = 9,
  kProgressToolDone = 10,
  kProgressAborted = 11,
  kProgressFailed = 12,
  kProgressReboot = 13,
  kProgressPhase1 = 14,
  kProgressSkipped = 15,
  kProgressRunAsFailed = 16,
  kProgressHandOffDone = 17,
  kProgressCodeCount = 18,
};
// The status state of an operation whose check failed.
constexpr int kStateSkipped = 3;

// Kinds of IsLogonFailure's value.
enum LogonFailureKind { kLogonStartError = 1, kLogonExitCode = 2 };
// Logs the cause when the value tells that the run-as account could not
// log on or has no administrative rights.
bool IsLogonFailure(int kind, DWORD value);

class ExecInstC {
 public:
  ExecInstC();
  virtual ~ExecInstC();
  ExecInstC(const ExecInstC&) = delete;
  ExecInstC& operator=(const ExecInstC&) = delete;

  // ---- what the start-up hands over ----
  void SetPackageFolder(const std::string& folder) { packageFolder_ = folder; }
  const std::string& PackageFolder() const { return packageFolder_; }
  void SetLogFilePath(const std::string& path) { logFilePath_ = path; }
  const std::string& LogFilePath() const { return logFilePath_; }
  void SetPackage(PackageDefC* package) { package_ = package; }
  PackageDefC* Package() const { return package_; }
  void SetPackageStatus(PackageStatusC* status) { status_ = status; }
  PackageStatusC* Status() const { return status_; }
  void SetRestrictedUser(int restricted) { restricted_ = restricted; }
  void SetProgramArguments(const std::string& args) { programArguments_ = args; }
  const std::string& ProgramArguments() const { return programArguments_; }
  void SetPhase(int phase) { phase_ = phase; }
  int Phase() const { return phase_; }
  void SetDeleteOperations(int left, const std::vector<int>* marked);
  int DeleteOperationsLeft() const { return deleteLeft_; }
  const std::vector<int>* MarkedList() const { return marked_; }
  static void SetIndividualUser(const std::string& name);
  static std::string IndividualUser();
  // What the log header of a run names besides the package folder.
  void SetHeaderInfo(const std::string& title, const std::string& user, const std::string& computer);
  // The individual-settings row the settings steps write out (not owned;
  // may be absent).
  void SetIndividualRow(const IndividualUserC* row) { individualRow_ = row; }
  const IndividualUserC* IndividualRow() const { return individualRow_; }

  // ---- the run ----
  // Writes the log header of a first run and starts the phase thread.
  bool Start();
  bool StartPhase1Thread();
  bool ThreadRunning() const { return running_; }
  // Waits until the last phase thread has returned.
  void JoinThread();
  // The phase threads (each answers 0).
  static UINT threadInstPhase0(ExecInstC* exec);
  static UINT threadInstPhase1(ExecInstC* exec);
  // Hands a phase to the elevated runner on systems that need it: the
  // elevation stub is started with this program's arguments, its recorded
  // progress replayed, and what must run as the logged-on user done here.
  void HandOff(int phase);
  // Posts the progress the elevated runner recorded (QVScreen.ini of the
  // package folder), in its order; true.
  bool ReplayScreen();
  // The elevated runner's own run: no hand-off, every program started with
  // the runner's own rights (the run-as flag only decides which settings
  // imports are handed back), progress recorded for the replay, and the
  // user's settings and personal data handed back as records.
  void SetElevatedRunner(bool on) {
    elevatedRunner_ = on;
    screenRecord_ = on;
  }
  bool ElevatedRunner() const { return elevatedRunner_; }
  // The log header: rule, package, date and time, user, computer, folder.
  void WriteLogHeader();

  // ---- the run-as account ----
  bool SetRunAsAccount(const char* user, const char* domain, const char* password);
  void ClearRunAsAccount();
  bool RunAsFlag() const { return runAs_; }
  void SetRunAsFlag(int flag) { runAs_ = flag; }
  const std::string& RunAsAccountText() const { return accountText_; }
  // Binds the logon call for the start under the account.
  bool PrepareRunAs();
  void ReleaseLogonApi();

  // ---- the report window ----
  void BindReportWindow(HWND window);
  // Progress goes to a thread's queue instead of the window.
  void SetReportThread(DWORD threadId);
  BOOL PostProgress(int code, int index);
  HWND ReportWindow() const { return reportWindow_; }
  // With the screen record on, every code but 13 is also written to the
  // package folder's QVScreen.ini before it is posted.
  void SetScreenRecord(bool on) { screenRecord_ = on; }
  int RecordScreen(int code, int index);

  // ---- processes ----
  bool StartProcess(const char* application, const std::string& command, const std::string& folder,
                    PROCESS_INFORMATION& info);
  // Waits for the program; true when it ended with exit code 0.  A cancel
  // ends the program with exit code 1, unless `letFinish`: then the wait
  // goes on until it has ended by itself, and the step fails all the same.
  bool WaitProcess(HANDLE process, bool letFinish = false);
  void BuildInstallerCmd(std::string& command, int kind, const std::string& name);
  // The program file of a command's program name, in the programs' own
  // folder (the running program's folder unless one was set).
  static std::string ProgramPath(const char* programName);
  static void SetProgramFolder(const std::string& folder);
  bool RunInstaller(int kind, const std::string& name);
  bool RunTool(const std::string& toolName);
  bool InstallP2PMonitor();
  bool threadInstZUDEROV(const std::string& function, OprMangC& record, const std::string& printer,
                         const std::string& settingsPath);

  // Whether a Setwright this run started is running now.
  bool ProgramRunning() const { return programRunning_; }
  void SetCancel() { cancel_ = 1; }
  void ClearCancel() { cancel_ = 0; }
  bool Cancelled() const { return cancel_ != 0; }
  // Whether a resumed run passed over an operation that failed before the
  // restart: the package is then not installed whole.
  bool PassedOverFailed() const { return passedOverFailed_; }
  int LastError() const { return lastError_; }
  void SetLastErrorValue(int e) { lastError_ = e; }
  DWORD ExitCode() const { return exitCode_; }
  void SetExitCode(DWORD code) { exitCode_ = code; }
  void SetNewPrinterName(const std::string& name);
  std::string NewPrinterName() const;

 private:
  void LogError(UINT id, DWORD code);
  bool StartThread(int phase);
  // Phase-0 and phase-1 steps of one operation; false aborts the run.
  bool Phase0Step(int j, bool marked, bool* rebootNeeded);
  bool Phase1Step(int i, bool fresh, bool* allSucceeded);
  void EndThread() { running_ = false; }
  // Starts Setwright (`programName` of the programs' folder) with the
  // command in the package folder and waits until it has ended by itself;
  // true when it ended with 0.
  bool RunSetwright(const char* programName, const std::string& command);
  // The elevated runner's settings run of Setwright.
  bool RunnerSettingsRun(const std::string& function, OprMangC& record, const std::string& printerText,
                         const std::string& settingsPath);
  // The end of a phase handed off: what the logged-on user's context does
  // after the runner (imports, default printer), then codes 1 and 2.
  void FinishHandOff();

  std::string packageFolder_, logFilePath_;
  PackageDefC* package_ = nullptr;
  PackageStatusC* status_ = nullptr;
  int restricted_ = 0;
  int runAs_ = 0;
  std::u16string user_, domain_, password_;
  std::string accountText_;
  int phase_ = 0;
  int deleteLeft_ = 0;
  const std::vector<int>* marked_ = nullptr;
  HWND reportWindow_ = nullptr;
  int reportToThread_ = 0;
  DWORD reportThread_ = 0;
  bool screenRecord_ = false;
  bool elevatedRunner_ = false;
  std::atomic<int> cancel_{0};
  std::atomic<int> lastError_{0};
  std::atomic<DWORD> exitCode_{0};
  std::string title_, user_name_, computer_;
  const IndividualUserC* individualRow_ = nullptr;
  int markedDone_ = 0;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> passedOverFailed_{false};
  std::atomic<bool> programRunning_{false};
  mutable std::mutex nameMutex_;
  std::string newPrinterName_;
  std::string programArguments_;
};

// The settings run in the logged-on user's own context: the same run with
// the run-as account set aside.
bool threadInstZUDEROVAsUser(ExecInstC& exec, const std::string& function, OprMangC& record,
                             const std::string& printer, const std::string& settingsPath);

}  // namespace inst

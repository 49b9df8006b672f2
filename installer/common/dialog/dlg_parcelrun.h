// The Execute Package dialog: it starts the package's execution when it
// opens, shows a line for every progress code the execution posts, takes
// Setwright's printer reports, picks the default printer at the end and
// ends with Finish, or by itself when a restart is needed.
#pragma once
#include <string>

#include "afxwin.h"
#include "exec/exec_inst.h"
#include "package/package_def.h"

namespace inst {

// Template and control ids.
constexpr UINT kIddExecutePackage = 136;
constexpr int kIdcProgressText = 1006;

// What the dialog needs of the program that shows it.
class ExecuteHostC {
 public:
  virtual ~ExecuteHostC() = default;
  virtual const std::string& PackageTitle() const = 0;
  virtual const std::string& PackageFolder() const = 0;
  virtual const std::string& UserName() const = 0;
  virtual const std::string& ComputerName() const = 0;
  virtual const std::string& LogFilePath() const = 0;
  virtual int DeleteCount() const = 0;
  virtual PackageDefC& Package() = 0;
  // A restart is needed: the package resumes after it; `restartNow` when
  // the user agreed to restart at once.
  virtual void RequestResume(int restartNow) = 0;
  // The run is over and a printer was named to become the default one.
  virtual void ApplyDefaultPrinter(const std::string& printer) = 0;
};

class DlgParcelrunC : public CDialog {
 public:
  DlgParcelrunC(ExecInstC& exec, ExecuteHostC& host, CWnd* parent = nullptr);
  void SetSkipConfirmation(int skip) { skipConfirmation_ = skip; }
  // The elevated runner's dialog: always on the screen, no question asked,
  // ended by itself when the run is over or needs a restart, and the
  // default printer handed back instead of set.
  void SetElevatedRunner(bool on) { elevatedRunner_ = on; }
  // Places the dialog once the elevated run's progress has been replayed.
  int DlgMoveWindowPos();

  const std::string& DefaultCandidate() const { return candidate_; }
  int CandidatePriority() const { return candidatePriority_; }
  const CString& ProgressText() const { return progressText_; }
  // Whether the run went to its end with every operation done: false while
  // it runs, after a cancel, and once an operation failed, was skipped by
  // its check or passed over as failed before a restart, or the run was
  // aborted.
  bool Succeeded() const { return over_ && !failed_ && !skipped_ && !exec_.PassedOverFailed(); }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp, bool* handled) override;

 private:
  void OnProgress(int code);
  void OnRunnerProgress(int code);
  void OnCopyData(const COPYDATASTRUCT* data);
  void AddLine(const std::string& line);
  void MoveCentred();
  void EnableFinish();

  ExecInstC& exec_;
  ExecuteHostC& host_;
  std::string candidate_;
  int candidatePriority_ = 0;
  int skipConfirmation_ = 0;
  bool elevatedRunner_ = false;
  bool over_ = false, failed_ = false, skipped_ = false;
  CString progressText_;
};

}  // namespace inst

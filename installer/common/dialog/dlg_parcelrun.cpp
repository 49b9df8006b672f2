/*
 * Shows a package run and reacts to its progress. OnInitDialog binds the window to the execution
 * and starts it; progress codes then arrive as messages in WindowProc and go to OnProgress, which
 * records the outcome and either handles the code or passes it to OnRunnerProgress in the elevated
 * runner. Printer reports come in through WM_COPYDATA and leave a default printer candidate, which
 * is used when the run is over. On the systems Windows6 accepts, the user's own dialog waits off
 * the screen until the elevated run's progress is in or that run has failed.
 */
#include "dialog/dlg_parcelrun.h"

#include "exec/exec_ids.h"
#include "handback/handback_files.h"
#include "log/install_log.h"
#include "package/package_ids.h"
#include "utils/inst_utils.h"
#include "winspool.h"

namespace inst {

namespace {

constexpr ULONG_PTR kRecordNewPrinter = 100;
constexpr ULONG_PTR kRecordDefaultCandidate = 110;

// A shared code of zero counts as not yet determined, so it is fetched before the comparison.
bool Windows6() {
  if (!SharedOSCode()) GetOSCode();
  return SharedOSCode() == 0x830 || SharedOSCode() == 0x1030;
}

bool PrinterExists(const std::string& name) {
  HANDLE h = nullptr;
  // OpenPrinterA takes a writable string, hence the copy.
  std::string copy = name;
  if (!OpenPrinterA(copy.data(), &h, nullptr)) return false;
  ClosePrinter(h);
  return true;
}

}  // namespace

DlgParcelrunC::DlgParcelrunC(ExecInstC& exec, ExecuteHostC& host, CWnd* parent)
    : CDialog(kIddExecutePackage, parent), exec_(exec), host_(host) {}

void DlgParcelrunC::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kIdcProgressText, progressText_); }

BOOL DlgParcelrunC::OnInitDialog() {
  CDialog::OnInitDialog();
  if (elevatedRunner_) {
    // No taskbar button; never off the screen.
    const LONG_PTR ex = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (ex & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW);
    // Windows caches the frame styles, so SWP_FRAMECHANGED is needed for the new extended style to
    // take effect.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    if (skipConfirmation_) SetWindowPos(m_hWnd, HWND_NOTOPMOST, 50, 50, 0, 0, SWP_NOSIZE);
  } else if (Windows6()) {
    // Off the screen while the elevated runner does the work.
    SetWindowPos(m_hWnd, HWND_TOPMOST, -2000, -2000, 0, 0, SWP_NOSIZE);
  } else if (skipConfirmation_) {
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 50, 50, 0, 0, SWP_NOSIZE);
  }
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
  ::EnableWindow(GetDlgItem(IDCANCEL), FALSE);
  // The window has to be bound before the start, so that the first progress codes already have a
  // receiver.
  exec_.BindReportWindow(m_hWnd);
  exec_.Start();
  return TRUE;
}

void DlgParcelrunC::AddLine(const std::string& line) {
  // Fetches the control's present text first, since the second UpdateData writes the whole text
  // back.
  UpdateData(TRUE);
  progressText_ += line.c_str();
  progressText_ += "\r\n";
  UpdateData(FALSE);
}

void DlgParcelrunC::EnableFinish() {
  HWND finish = GetDlgItem(IDOK);
  ::EnableWindow(finish, TRUE);
  // Comes after the enabling, because a disabled window cannot take the keyboard focus.
  SetFocus(finish);
}

void DlgParcelrunC::MoveCentred() {
  RECT desktop{}, self{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(m_hWnd, &self);
  // A dialog of 400 by 300 on a desktop of 1920 by 1080 goes to 760, 390. HWND_NOTOPMOST also ends
  // the topmost state it was given while off the screen.
  const int x = ((desktop.right - desktop.left) - (self.right - self.left)) / 2;
  const int y = ((desktop.bottom - desktop.top) - (self.bottom - self.top)) / 2;
  SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE);
}

int DlgParcelrunC::DlgMoveWindowPos() {
  OutputDebugStringA("DlgParcelrunC::DlgMoveWindowPos()-START");
  if (Windows6()) {
    if (skipConfirmation_)
      SetWindowPos(m_hWnd, HWND_NOTOPMOST, 50, 50, 0, 0, SWP_NOSIZE);
    else
      MoveCentred();
  }
  OutputDebugStringA("DlgParcelrunC::DlgMoveWindowPos()-END");
  return 1;
}

void DlgParcelrunC::OnRunnerProgress(int code) {
  if (code != kProgressAllDone && code != kProgressOver)
    AddLine(LoadStringAnsi(nullptr, IDS_PROGRESS_BASE + static_cast<UINT>(code)));
  switch (code) {
    case kProgressOver:
      // The setup program sets the default printer as the user.
      if (!candidate_.empty()) RecordDefaultPrinter(exec_, candidate_);
      OnOK();
      break;
    case kProgressReboot:
      // The leading operations, as many as the host's delete count, are dropped before the resume
      // is requested, so the package that continues after the restart no longer has them.
      host_.Package().RemoveLeadingOperations(host_.DeleteCount());
      host_.RequestResume(1);
      EndDialog(IDOK);
      break;
    case kProgressPhase1:
      exec_.StartPhase1Thread();
      break;
    default:
      break;
  }
}

void DlgParcelrunC::OnProgress(int code) {
  // The code is used as an offset into the string ids, so values outside the known range are
  // dropped.
  if (code < 0 || code >= kProgressCodeCount) return;
  // These flags are only ever set, and before the runner's branch, so Succeeded gives a valid
  // answer in both kinds of dialog and a later good code cannot hide a failure.
  failed_ = failed_ || code == kProgressFailed || code == kProgressAborted || code == kProgressRunAsFailed;
  skipped_ = skipped_ || code == kProgressSkipped;
  over_ = over_ || code == kProgressOver;
  if (elevatedRunner_) {
    OnRunnerProgress(code);
    return;
  }
  if (code != kProgressHandOffDone) AddLine(LoadStringAnsi(nullptr, IDS_PROGRESS_BASE + static_cast<UINT>(code)));
  switch (code) {
    case kProgressOver:
      if (!candidate_.empty()) host_.ApplyDefaultPrinter(candidate_);
      EnableFinish();
      exec_.ReleaseLogonApi();
      break;
    case kProgressAborted:
      if (!Windows6()) break;
      // The elevated run failed: back on the screen, and its failure in
      // the log under a header of this run.
      MoveCentred();
      Log().SetFile(host_.LogFilePath().c_str());
      exec_.SetHeaderInfo(host_.PackageTitle(), host_.UserName(), host_.ComputerName());
      exec_.WriteLogHeader();
      Log().WriteId(IDS_HDR_ELEVATED_FAILED, static_cast<unsigned>(exec_.ExitCode()));
      EnableFinish();
      break;
    case kProgressReboot: {
      exec_.ReleaseLogonApi();
      const std::string question = LoadStringAnsi(nullptr, IDS_REBOOT_QUESTION);
      CString caption;
      GetWindowText(caption);
      const int answer = MessageBoxA(m_hWnd, question.c_str(), caption, MB_YESNO | MB_ICONQUESTION);
      host_.Package().RemoveLeadingOperations(host_.DeleteCount());
      // Answering No only puts off the restart; the resume is requested either way, and the dialog
      // ends.
      host_.RequestResume(answer == IDNO ? 0 : 1);
      EndDialog(IDOK);
      break;
    }
    case kProgressPhase1:
      exec_.StartPhase1Thread();
      break;
    case kProgressHandOffDone:
      DlgMoveWindowPos();
      break;
    default:
      break;
  }
}

void DlgParcelrunC::OnCopyData(const COPYDATASTRUCT* data) {
  if (!data || !data->lpData) return;
  // Reports count only from the Setwright this run started, and only for a
  // printer that exists.
  if (!exec_.ProgramRunning()) return;
  const char* bytes = static_cast<const char*>(data->lpData);
  if (data->dwData == kRecordNewPrinter && data->cbData > 0) {
    const std::string name(bytes, data->cbData);
    if (PrinterExists(name)) exec_.SetNewPrinterName(name);
  } else if (data->dwData == kRecordDefaultCandidate && data->cbData > 1) {
    // The first byte is a signed priority and the name follows, so 0xFF counts as -1. Only a
    // higher priority replaces the candidate: of 1, 3 and 3 the second report stays. The start
    // value is 0, so reports of 0 or less are never taken.
    const int priority = static_cast<signed char>(bytes[0]);
    const std::string name(bytes + 1, data->cbData - 1);
    if (priority > candidatePriority_ && PrinterExists(name)) {
      candidatePriority_ = priority;
      candidate_ = name;
    }
  }
}

LRESULT DlgParcelrunC::WindowProc(UINT m, WPARAM wp, LPARAM lp, bool* handled) {
  if (m == kProgressMessage) {
    OnProgress(static_cast<int>(wp));
    *handled = true;
    return 0;
  }
  // The message still goes on to CDialog. Its data is valid only during this call, which is why
  // OnCopyData copies the names.
  if (m == WM_COPYDATA) OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp));
  return CDialog::WindowProc(m, wp, lp, handled);
}

void DlgParcelrunC::OnCancel() {
  const std::string question = LoadStringAnsi(nullptr, IDS_CANCEL_QUESTION);
  CString caption;
  GetWindowText(caption);
  // No is the default button, and any answer but Yes lets the run continue.
  if (MessageBoxA(m_hWnd, question.c_str(), caption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return;
  if (exec_.ThreadRunning()) {
    exec_.SetCancel();
    // The thread's last messages are still shown while it winds down.
    bool quit = false;
    while (exec_.ThreadRunning() && !quit) {
      // The 50 ms limit makes the loop look at the thread again even when no message arrives.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          // This loop has taken WM_QUIT out of the queue, so it is posted again for the outer
          // message loop to see.
          PostQuitMessage(static_cast<int>(msg.wParam));
          quit = true;
          break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
  exec_.ReleaseLogonApi();
  EndDialog(IDCANCEL);
}

}  // namespace inst

/*
 * Starts the program named in the shared launch record through the shell, waits for it to end and
 * leaves its exit code, or the failing call's error, in that record.
 */
#include "elevated_launch.h"

namespace parcelhop {

LaunchParams& Launch() {
  static LaunchParams params;
  return params;
}

ElevatedLaunchC::ElevatedLaunchC() {
  info_.cbSize = sizeof info_;
  // The first flag makes the shell return the process handle that Run waits on and closes; the
  // second suppresses the shell's error boxes.
  info_.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
}

BOOL ElevatedLaunchC::Run() {
  LaunchParams& p = Launch();
  info_.hwnd = p.owner;
  info_.lpVerb = "runas";
  info_.lpFile = p.file.c_str();
  info_.lpParameters = p.parameters.c_str();
  info_.lpDirectory = p.directory.c_str();
  info_.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info_)) {
    p.lastResult = static_cast<int>(GetLastError());
    return FALSE;
  }
  BOOL ok = FALSE;
  DWORD waited;
  while ((waited = WaitForSingleObject(info_.hProcess, 1000)) == WAIT_TIMEOUT) {
  }
  if (waited == WAIT_FAILED) {
    p.lastResult = static_cast<int>(GetLastError());
  } else {
    DWORD code = 0;
    if (GetExitCodeProcess(info_.hProcess, &code)) {
      p.lastResult = static_cast<int>(code);
      ok = TRUE;
    } else {
      p.lastResult = static_cast<int>(GetLastError());
    }
  }
  CloseHandle(info_.hProcess);
  info_.hProcess = nullptr;
  return ok;
}

}  // namespace parcelhop

// The shell's document opener and the WinHelp viewer.  Neither exists on this
// system; requests go to the handlers a program installs (vx/shell.h).
#include <mutex>

#include "errhandlingapi.h"
#include "shellapi.h"
#include "vx/shell.h"
#include "winerror.h"
#include "winuser.h"

namespace {

std::mutex g_mu;
vx::ShellExecuteHandler g_shell;
vx::WinHelpHandler g_help;

std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

namespace vx {

void SetShellExecuteHandler(ShellExecuteHandler handler) {
  std::lock_guard lk(g_mu);
  g_shell = std::move(handler);
}

void SetWinHelpHandler(WinHelpHandler handler) {
  std::lock_guard lk(g_mu);
  g_help = std::move(handler);
}

}  // namespace vx

extern "C" HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR op, LPCWSTR file, LPCWSTR params, LPCWSTR dir,
                                          INT show) {
  if (!file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return reinterpret_cast<HINSTANCE>(INT_PTR{SE_ERR_FNF});
  }
  vx::ShellExecuteHandler handler;
  {
    std::lock_guard lk(g_mu);
    handler = g_shell;
  }
  if (!handler) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return reinterpret_cast<HINSTANCE>(INT_PTR{SE_ERR_NOASSOC});
  }
  INT_PTR r = handler({hwnd, Text(op), Text(file), Text(params), Text(dir), show});
  return reinterpret_cast<HINSTANCE>(r);
}

extern "C" BOOL WINAPI WinHelpW(HWND hwnd, LPCWSTR file, UINT command, ULONG_PTR data) {
  vx::WinHelpHandler handler;
  {
    std::lock_guard lk(g_mu);
    handler = g_help;
  }
  if (!handler) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return handler({hwnd, Text(file), command, data});
}

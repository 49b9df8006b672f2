// The shell's document opener and the WinHelp viewer.  Neither exists on this
// system; requests go to the handlers a program installs (vx/shell.h).
#include <mutex>
#include <optional>
#include <string>

#include "errhandlingapi.h"
#include "fileapi.h"
#include "handleapi.h"
#include "shellapi.h"
#include "vx/process.h"
#include "vx/shell.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "winerror.h"
#include "winuser.h"

namespace {

// Passes requests to open documents or show help on to handlers that the program installs, and
// starts programs itself for the "runas" verb. The mutex guards all three handlers; each call
// copies the one it needs under the lock and runs it after release, so a handler may itself
// install handlers or make shell calls. ShellExecuteExW sends "runas" to RunElevated and other
// verbs to ShellExecuteW, and the ANSI entry points convert their strings and call the wide ones.
std::mutex g_mu;
vx::ShellExecuteHandler g_shell;
vx::WinHelpHandler g_help;
vx::ElevationHandler g_elevation;

// Null and empty strings both arrive as empty, so a handler cannot tell them apart.
std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

namespace vx {

// Replaces the earlier handler; an empty one uninstalls it, and ShellExecuteW then answers
// SE_ERR_NOASSOC. A call that has already copied the old handler still runs it.
void SetShellExecuteHandler(ShellExecuteHandler handler) {
  std::lock_guard lk(g_mu);
  g_shell = std::move(handler);
}

void SetElevationHandler(ElevationHandler handler) {
  std::lock_guard lk(g_mu);
  g_elevation = std::move(handler);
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
  // The handler's number is returned unchanged. By the convention of this function, values above
  // 32 mean success and lower ones are error codes.
  return reinterpret_cast<HINSTANCE>(r);
}

// The data value is handed over uninterpreted, since its meaning depends on the command.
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

namespace {

// An installed handler decides alone. Without one, the setting "shell.elevation" decides: "deny"
// in any letter case refuses, and anything else, including no setting, consents.
bool Consents(const vx::ShellRequest& r) {
  vx::ElevationHandler handler;
  {
    std::lock_guard lk(g_mu);
    handler = g_elevation;
  }
  if (handler) return handler(r);
  return !vx::EqualsNoCaseAscii(vx::SysSetting("shell.elevation", ""), "deny");
}

// "runas": the program starts elevated once the user consents.
BOOL RunElevated(SHELLEXECUTEINFOW* info, const vx::ShellRequest& r) {
  // A relative program name is found in the given working folder.
  std::u16string file = r.file;
  const bool rooted = file.size() >= 2 && (file[1] == u':' || file[0] == u'\\' || file[0] == u'/');
  // "setup.exe" with the directory "D:\disk" becomes "D:\disk\setup.exe". A name with a drive or a
  // leading separator is left alone, and without a directory GetFullPathNameW resolves it against
  // the current one.
  if (!file.empty() && !rooted && !r.directory.empty())
    file = r.directory + (r.directory.back() == u'\\' ? u"" : u"\\") + file;
  WCHAR full[MAX_PATH * 4];
  DWORD n = file.empty() ? 0 : GetFullPathNameW(file.c_str(), MAX_PATH * 4, full, nullptr);
  // A failed or too long resolution leaves the path empty, which the existence test below reports
  // as file not found.
  const std::u16string path = n && n < MAX_PATH * 4 ? std::u16string(full, n) : std::u16string();
  // A program is there as named, or as this system keeps programs: without
  // its ".exe".
  auto exists = [](const std::u16string& p) { return !p.empty() && GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; };
  // For "C:\tool.EXE" the file "C:\tool" is accepted too. The test only decides whether the
  // program is there; the path passed on keeps its ".exe".
  const bool exe = path.size() > 4 && vx::EqualsNoCaseAscii(path.substr(path.size() - 4), u".exe");
  if (!exists(path) && !(exe && exists(path.substr(0, path.size() - 4)))) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(INT_PTR{SE_ERR_FNF});
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Asked only after the program was found, so the user is never asked to approve a missing one.
  if (!Consents(r)) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(INT_PTR{SE_ERR_ACCESSDENIED});
    SetLastError(ERROR_CANCELLED);
    return FALSE;
  }
  vx::ProcessStart start;
  start.application = path;
  // The quotes keep a path with blanks together as the first argument; the parameters follow as
  // given.
  start.command_line = u"\"" + path + u"\"" + (r.parameters.empty() ? u"" : u" " + r.parameters);
  start.directory = r.directory;
  start.show_given = true;
  start.show = static_cast<WORD>(r.show);
  start.elevated = true;
  // An administrator's account consents for a user without the rights
  // (the system root's "shell.elevation.user" and ".sid"): the program runs
  // as that account.
  const std::string admin = vx::SysSetting("shell.elevation.user", "");
  const std::string admin_sid = vx::SysSetting("shell.elevation.sid", "");
  // Both the name and the SID must be set; with only one of them, no other account is named.
  if (!admin.empty() && !admin_sid.empty()) {
    start.user = vx::FromUtf8(admin);
    start.user_sid = vx::FromUtf8(admin_sid);
  }
  PROCESS_INFORMATION pi{};
  if (!vx::StartProcess(start, &pi)) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(INT_PTR{SE_ERR_FNF});
    return FALSE;
  }
  // The caller is never given the thread handle, so it is closed here. The process handle goes to
  // the caller, who must then close it, only with SEE_MASK_NOCLOSEPROCESS; otherwise it is closed
  // as well and hProcess keeps the null set by ShellExecuteExW.
  CloseHandle(pi.hThread);
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
    info->hProcess = pi.hProcess;
  else
    CloseHandle(pi.hProcess);
  // Any value above 32 reads as success.
  info->hInstApp = reinterpret_cast<HINSTANCE>(INT_PTR{42});
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info || info->cbSize != sizeof *info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Cleared up front, so every path that yields no process handle leaves null here.
  info->hProcess = nullptr;
  vx::ShellRequest r{info->hwnd, Text(info->lpVerb), Text(info->lpFile), Text(info->lpParameters),
                     Text(info->lpDirectory), info->nShow};
  if (vx::EqualsNoCaseAscii(r.verb, u"runas")) return RunElevated(info, r);
  HINSTANCE h = ShellExecuteW(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory,
                              info->nShow);
  info->hInstApp = h;
  // Turns the number into a BOOL: SE_ERR_NOASSOC, which is 31, gives FALSE, and 33 gives TRUE.
  return reinterpret_cast<INT_PTR>(h) > 32;
}

extern "C" BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info || info->cbSize != sizeof *info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The optional keeps a null string null after conversion, where a plain string would make it
  // empty.
  auto w = [](LPCSTR s) { return s ? std::optional<std::u16string>(vx::FromAnsi(s)) : std::nullopt; };
  auto p = [](const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; };
  // These locals own the converted text, and the wide structure only points into them, so they
  // must outlive the call below.
  const auto verb = w(info->lpVerb), file = w(info->lpFile), params = w(info->lpParameters),
             dir = w(info->lpDirectory), cls = w(info->lpClass);
  SHELLEXECUTEINFOW wide{sizeof wide,      info->fMask,  info->hwnd,      p(verb),         p(file),
                         p(params),        p(dir),       info->nShow,     nullptr,         info->lpIDList,
                         p(cls),           info->hkeyClass, info->dwHotKey, info->hIcon,   nullptr};
  BOOL ok = ShellExecuteExW(&wide);
  // Copied back on failure too, because hInstApp carries the error code.
  info->hInstApp = wide.hInstApp;
  info->hProcess = wide.hProcess;
  return ok;
}

extern "C" HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR op, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) {
  auto w = [](LPCSTR s) { return s ? std::optional<std::u16string>(vx::FromAnsi(s)) : std::nullopt; };
  auto p = [](const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; };
  // A null file stays null and so still meets the file check in ShellExecuteW.
  const auto o = w(op), f = w(file), a = w(params), d = w(dir);
  return ShellExecuteW(hwnd, p(o), p(f), p(a), p(d), show);
}

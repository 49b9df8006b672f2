/*
 * Finds a helper program through the registry and starts it. The current model context gives a
 * file name, which must pass the bare-name check before it becomes part of a registry key and of a
 * path. An empty path tells the installed check and the launch that a step failed. The launch
 * selects the printer's instance before it builds the path, so that order must stay.
 */
#include "profile_tool/profile_tool.h"

#include <cstring>

#include "context/instances.h"
#include "context/model_context.h"
#include "fileapi.h"
#include "handleapi.h"
#include "processthreadsapi.h"
#include "stringapiset.h"
#include "strformat.h"
#include "winerror.h"
#include "winreg.h"

namespace {
constexpr int kPathUnits = 520;
}  // namespace

int ProfDl_IsBareExeName(const WCHAR* name) {
  if (!name) return 0;
  size_t n = 0;
  for (; name[n]; ++n)
    if (name[n] == u'\\' || name[n] == u'/' || name[n] == u':') return 0;
  // The extension takes four characters, so ".EXE" alone (n = 4) is refused for having no name
  // before it.
  if (n <= 4) return 0;
  for (size_t i = 0; i + 1 < n; ++i)
    if (name[i] == u'.' && name[i + 1] == u'.') return 0;
  const WCHAR* ext = name + n - 4;
  auto upper = [](WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; };
  return ext[0] == u'.' && upper(ext[1]) == u'E' && upper(ext[2]) == u'X' && upper(ext[3]) == u'E' ? 1 : 0;
}

void ProfDl_GetToolPath(WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  // Emptied before the later early returns, so a caller testing the first character sees no stale
  // path.
  buffer[0] = 0;
  WCHAR tool[260] = {};
  const ModelContext* ctx = Ctx_Current();
  const char* name = ctx ? ctx->profileToolName : "";
  // With an explicit length the conversion adds no NUL; the zeroed array supplies it, as at most
  // 259 of its 260 units are written. An empty or unconvertible name gives 0 and takes the
  // default.
  const int n = name[0] ? MultiByteToWideChar(CP_ACP, 0, name, static_cast<int>(strnlen(name, 255)), tool, 259) : 0;
  if (n <= 0) {
    static const char16_t kDefault[] = u"VXPROFDL.EXE";
    memcpy(tool, kDefault, sizeof kDefault);
  }
  // The model names a program file, never a path: a name with a separator,
  // a drive, ".." or another extension registers no tool.
  if (!ProfDl_IsBareExeName(tool)) return;
  WCHAR subkey[kPathUnits] = {};
  if (vx::FormatChecked(subkey, kPathUnits, u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\%s",
                        {static_cast<const WCHAR*>(tool)}) < 0)
    return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD type = 0;
  DWORD bytes = static_cast<DWORD>(capacity - 1) * sizeof(WCHAR);
  if (RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // A registry string may be stored without its NUL: "C:\T" in 8 bytes gets one at index 4. A
    // value that fills the buffer is closed at capacity - 1.
    buffer[bytes / sizeof(WCHAR) < static_cast<DWORD>(capacity) ? bytes / sizeof(WCHAR) : capacity - 1] = 0;
    size_t len = 0;
    while (len < static_cast<size_t>(capacity) && buffer[len]) ++len;
    const bool slash = len > 0 && buffer[len - 1] == u'\\';
    size_t toolLen = 0;
    while (tool[toolLen]) ++toolLen;
    // Counts the separator, if one must be added, and the NUL: "C:\T" with "VXPROFDL.EXE" needs 4
    // + 1 + 12 + 1 = 18 units.
    if (len + (slash ? 0 : 1) + toolLen + 1 > static_cast<size_t>(capacity)) {
      buffer[0] = 0;  // a path that does not fit names no file
    } else {
      if (!slash) buffer[len++] = u'\\';
      memcpy(buffer + len, tool, (toolLen + 1) * sizeof(WCHAR));
    }
  } else {
    buffer[0] = 0;
  }
  RegCloseKey(key);
}

int ProfDl_IsToolInstalled() {
  WCHAR path[kPathUnits] = {};
  ProfDl_GetToolPath(path, kPathUnits);
  if (!path[0]) return 0;
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW(path, &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return 1;
}

int IsInstalledDLManager_Impl(HANDLE printer) {
  Inst_SelectByPrinterHandle(printer);
  return ProfDl_IsToolInstalled();
}

int ProfDl_Launch(HANDLE printer) {
  if (!IsInstalledDLManager_Impl(printer)) return 0;
  WCHAR path[kPathUnits] = {};
  ProfDl_GetToolPath(path, kPathUnits);
  if (!path[0]) return 0;
  // The path is the program to run, never a command to split: a folder with
  // spaces in it cannot make another program start.
  WCHAR commandLine[kPathUnits + 2] = {};
  // The two extra units hold the quotes, so the longest path, 519 units, still fits with its NUL.
  if (vx::FormatChecked(commandLine, kPathUnits + 2, u"\"%s\"", {static_cast<const WCHAR*>(path)}) < 0) return 0;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(path, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  if (started) {
    // Closing these handles leaves the program running; keeping them would leak two per launch.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return started;
}

// Moves and deletions that wait for the next restart (MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT): kept as the system keeps them, in the
// machine's PendingFileRenameOperations value, pairs of the source and the
// target ("" to delete, "!" before a target that may be replaced).  This
// machine never restarts under the driver, so they stay recorded.
#include "errhandlingapi.h"
#include "fileapi.h"
#include "../kernel_internal.h"
#include "vx/text.h"
#include "winerror.h"
#include "winreg.h"

namespace vx::kernel {

BOOL QueueMoveAtRestart(LPCWSTR existing, LPCWSTR newname, DWORD flags) {
  if (!existing || !*existing) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string from = FullWindowsPath(existing);
  std::u16string to;
  if (newname && *newname) {
    to = FullWindowsPath(newname);
    if (to.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    to = ((flags & MOVEFILE_REPLACE_EXISTING) ? u"!\\??\\" : u"\\??\\") + to;
  }
  if (from.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  HKEY key = nullptr;
  LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, nullptr, 0,
                           KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
  if (e != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(e));
    return FALSE;
  }
  // The pairs so far, without the list's final terminator (a pair that
  // deletes ends in an empty string of its own).
  std::u16string list;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_MULTI_SZ && size >= sizeof(char16_t)) {
    list.resize(size / sizeof(char16_t));
    RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<LPBYTE>(list.data()), &size);
    list.resize(size / sizeof(char16_t));
    if (list.size() >= 2 && list[list.size() - 1] == u'\0' && list[list.size() - 2] == u'\0') list.pop_back();
  }
  list += u"\\??\\" + from;
  list.push_back(u'\0');
  list += to;
  list.push_back(u'\0');
  list.push_back(u'\0');
  e = RegSetValueExW(key, u"PendingFileRenameOperations", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                     static_cast<DWORD>(list.size() * sizeof(char16_t)));
  RegCloseKey(key);
  if (e != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(e));
    return FALSE;
  }
  return TRUE;
}

}  // namespace vx::kernel

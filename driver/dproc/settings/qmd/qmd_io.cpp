/*
 * Wraps the Win32 file calls behind an untyped handle, with null for a failed open. Each read sets
 * its own position, so it does not depend on where the last one ended.
 */
#include "qmd/qmd_io.h"

#include "windows.h"

namespace qmd_io {

void* Open(LPCWSTR path) {
  if (!path || !*path) return nullptr;
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

bool Size(void* file, DWORD* size) {
  DWORD high = 0;
  // The low half of a valid size can equal the error value, so the last error, cleared first,
  // decides.
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(static_cast<HANDLE>(file), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  // Offsets are 32-bit: larger files cannot be read.
  if (high != 0 || low == 0xFFFFFFFF) return false;
  *size = low;
  return true;
}

int64_t ReadAt(void* file, DWORD position, void* destination, DWORD count) {
  HANDLE h = static_cast<HANDLE>(file);
  LONG high = 0;
  SetLastError(NO_ERROR);
  // Passing a high half makes the low half count as unsigned, so positions from 2 GB up are not
  // taken as negative.
  if (SetFilePointer(h, static_cast<LONG>(position), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR)
    return -1;
  DWORD got = 0;
  if (!ReadFile(h, destination, count, &got, nullptr)) return -1;
  return got;
}

void Close(void* file) {
  if (file) CloseHandle(static_cast<HANDLE>(file));
}

}  // namespace qmd_io

// What the renderer reads from the printing user's own printer key: the
// per-page setting lists the user keeps ("InterSheetList<n>").
#pragma once
#include <cstdint>

#include "windows.h"

namespace vx::render {

// The per-page setting list `listNumber` (1 to 10) of the job's owner under
// "Software\<vendor>\<driver>\<printer>\InterSheetList<n>" of the calling
// user (the key is created when missing): one allocation holding the 82-byte
// header (name, count at 34, the entries' address at 38, tab settings at 46)
// followed by the 578-byte entries that are in use; the caller frees it with
// std::free.  Null for a list number out of range, a key that cannot be
// opened or a failed allocation.
void* Job_ReadUserPerPageList(HANDLE printer, DWORD jobId, const char16_t* vendor, const char16_t* printerName,
                              const char16_t* driverName, int32_t listNumber);

}  // namespace vx::render

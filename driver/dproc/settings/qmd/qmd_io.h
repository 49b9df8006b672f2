// File access of the model database reader: open for shared reading, size,
// positioned reads, close.
#pragma once
#include <cstdint>

#include "winnt.h"

namespace qmd_io {

// An open file, or null when the file cannot be opened for reading.
void* Open(LPCWSTR path);
// The file size; false when it cannot be determined or exceeds 32 bits.
bool Size(void* file, DWORD* size);
// Reads up to count bytes at position; answers the bytes read (0 at the end
// of the file) or -1 on failure.
int64_t ReadAt(void* file, DWORD position, void* destination, DWORD count);
void Close(void* file);

}  // namespace qmd_io

// Whole-file reads and writes for the installer programs, on Windows paths:
// the INI engine, the log and the settings cipher share them.
#pragma once
#include <string>

#include "windows.h"

namespace inst {

// Reads the whole file.  With `create` a missing file is made empty first.
// Files above `limit` bytes are refused (answer false).
bool ReadWholeFile(const char* path, std::string& out, bool create = false, size_t limit = 64u << 20);
// Writes `data` as the whole file (created or truncated).
bool WriteWholeFile(const char* path, const std::string& data);
// Appends `data` to the file (created when missing), opened with full
// sharing so that other programs can read and write it meanwhile.
bool AppendToFile(const char* path, const std::string& data);

// Makes `path` a new empty file only its owner may read or write; a file
// already there is deleted first.
bool CreateOwnerOnlyFile(const char* path);

// Text-mode conversions: CR LF -> LF on reading, LF -> CR LF on writing.
std::string TextModeIn(const std::string& bytes);
std::string TextModeOut(const std::string& text);

}  // namespace inst

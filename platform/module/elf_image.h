// Module files checked against their own headers before anything maps them,
// and module files held as plain data (a load as a data file runs none of
// the module's code).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "windef.h"

namespace vx {

// Checks that `path` is a shared object for this machine whose headers,
// segments and sections all lie inside the file: ERROR_SUCCESS, or
// ERROR_BAD_EXE_FORMAT for a file that is no such module or is cut short
// (the system loader would fault on the missing bytes).
DWORD CheckModuleFile(const std::string& path);

// A checked module file mapped read-only into memory (its pages are read
// as they are used, never copied).  Its exported data symbols are found
// through its dynamic symbol table; nothing of it runs.
class ModuleImage {
 public:
  // Nullptr with the last error set when the file cannot be read or fails
  // CheckModuleFile.
  static std::unique_ptr<ModuleImage> Load(const std::string& path);
  // The bytes of the exported symbol `name` as its file holds them, or
  // nullptr when it has none (or its bytes are not in the file).
  const void* Symbol(const char* name) const;
  const uint8_t* base() const { return bytes_; }
  ~ModuleImage();
  ModuleImage(const ModuleImage&) = delete;
  ModuleImage& operator=(const ModuleImage&) = delete;

 private:
  ModuleImage() = default;
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vx

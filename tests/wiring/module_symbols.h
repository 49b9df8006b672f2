// The symbols of a loaded module, hidden ones included, read from its file's
// symbol table and placed at the address the module was loaded at.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace wiring {

struct ModuleSymbol {
  std::string name;  // demangled
  std::string file;  // the source file (its name only) of a file-local symbol; "" otherwise
  uintptr_t address;
  size_t size;
};

class ModuleSymbols {
 public:
  // Reads the symbols of `module` (loaded by LoadLibraryW); empty with
  // error() set when its file or load address cannot be found.
  explicit ModuleSymbols(HMODULE module);
  // Reads the symbols of the file at `path` (a Linux path), at the addresses
  // the file itself gives them (a program's load offset is not added).
  explicit ModuleSymbols(const std::string& path);
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  // The symbol named `name` of source file `file` (its name only; any file
  // for ""), or null; several matches are an error, told in `error`.
  const ModuleSymbol* Find(const std::string& name, const std::string& file, std::string* error) const;

 private:
  void Read(uintptr_t base);
  std::vector<ModuleSymbol> symbols_;
  std::string path_;
  std::string error_;
};

}  // namespace wiring

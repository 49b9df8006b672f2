// The installer log: lines appended to the file the caller names, the file
// reopened for every line so that several programs can share it.  Formats
// that begin with "DEBUG" are never written.
#pragma once
#include <cstdarg>
#include <string>

#include "windows.h"

namespace inst {

class InstallLog {
 public:
  InstallLog() = default;
  InstallLog(const InstallLog&) = delete;
  InstallLog& operator=(const InstallLog&) = delete;

  // Closes any open file and opens `path` for appending (empty: no log).
  void SetFile(const char* path);
  bool IsOpen() const { return open_; }
  const std::string& Path() const { return path_; }
  // Writes a formatted text; a final line feed becomes CR LF.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WriteV(const char* format, va_list args);
  // Writes the format text of string `id` of `module` (the program itself
  // when null) with the arguments.
  void WriteId(UINT id, ...);
  void WriteIdV(HINSTANCE module, UINT id, va_list args);

  static constexpr size_t kLineBuffer = 2048;

 private:
  std::string path_;
  bool open_ = false;
};

// The program's global log.
InstallLog& Log();

// A string of the string table of `module` in the ANSI code page; empty
// when there is none.  With no module the program's resource module (a
// language module) is asked first, then the program itself.
std::string LoadStringAnsi(HINSTANCE module, UINT id);
// Sets the module whose strings come before the program's own (null: none).
void SetResourceModule(HINSTANCE module);
HINSTANCE ResourceModule();
// The string `id` formatted with the arguments (cut at a log line's length).
std::string FormatStringId(UINT id, ...);

}  // namespace inst

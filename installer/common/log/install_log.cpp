/*
 * Formats messages, from given text or from string-table entries, and appends them to a log file.
 * Write and WriteId both end in WriteV, which passes one finished text to AppendToFile. Messages
 * are dropped until SetFile has opened a path. String ids are resolved at the moment of use, so a
 * language module must be set before the first message that needs it.
 */
#include "install_log.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "../file/inst_file.h"

namespace inst {

namespace {
constexpr int kInstStringMax = 1024;
}  // namespace

InstallLog& Log() {
  static InstallLog* log = new InstallLog();
  return *log;
}

void InstallLog::SetFile(const char* path) {
  open_ = false;
  path_ = path ? path : "";
  if (path_.empty()) return;
  // Opening for appending creates the file; a path that cannot be opened
  // leaves the log closed until the path is set again.
  open_ = AppendToFile(path_.c_str(), std::string());
}

void InstallLog::WriteV(const char* format, va_list args) {
  if (!open_ || !format || strncmp(format, "DEBUG", 5) == 0) return;
  char buf[kLineBuffer];
  int n = vsnprintf(buf, sizeof buf, format, args);
  if (n <= 0) return;
  // vsnprintf returns the length of the full text, even when it did not fit: for 3000 characters
  // the buffer holds 2047, and the smaller number is taken.
  const std::string text(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
  AppendToFile(path_.c_str(), TextModeOut(text));
}

void InstallLog::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(format, args);
  va_end(args);
}

void InstallLog::WriteIdV(HINSTANCE module, UINT id, va_list args) {
  if (!open_) return;
  const std::string format = LoadStringAnsi(module, id);
  // The placeholders come from the string table, so the compiler cannot check them; each
  // translation must match the arguments passed.
  if (!format.empty()) WriteV(format.c_str(), args);
}

void InstallLog::WriteId(UINT id, ...) {
  va_list args;
  va_start(args, id);
  WriteIdV(nullptr, id, args);
  va_end(args);
}

namespace {
HINSTANCE g_resourceModule = nullptr;
}  // namespace

void SetResourceModule(HINSTANCE module) { g_resourceModule = module; }
HINSTANCE ResourceModule() { return g_resourceModule; }

std::string LoadStringAnsi(HINSTANCE module, UINT id) {
  // Room for 1024 characters of two bytes each, as double-byte code pages need.
  char ansi[kInstStringMax * 2];
  if (!module) {
    // The language module first, then the program's own table.
    if (g_resourceModule) {
      const int n = LoadStringA(g_resourceModule, id, ansi, sizeof ansi);
      // An id missing from the language module gives 0 and falls through to the program's own
      // table.
      if (n > 0) return std::string(ansi, static_cast<size_t>(n));
    }
    module = GetModuleHandleW(nullptr);
  }
  const int n = LoadStringA(module, id, ansi, sizeof ansi);
  return n > 0 ? std::string(ansi, static_cast<size_t>(n)) : std::string();
}

std::string FormatStringId(UINT id, ...) {
  const std::string format = LoadStringAnsi(nullptr, id);
  va_list args;
  va_start(args, id);
  char buf[InstallLog::kLineBuffer];
  const int n = vsnprintf(buf, sizeof buf, format.c_str(), args);
  va_end(args);
  // A missing string gives an empty format, and so an empty result.
  return n <= 0 ? std::string() : std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

}  // namespace inst

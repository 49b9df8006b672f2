// The place in the code that called: a default argument of
// `CodePlace::current()` names the file and line of the call, with every
// compiler the project builds with.
#pragma once

class CodePlace {
 public:
  static constexpr CodePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return CodePlace(file, line);
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  constexpr CodePlace(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

// A child program for the process tests.  It writes what it was started with
// to the file CHILD_OUT names (the command line, its arguments one a line,
// its current folder), then ends as CHILD_HOW says with the code CHILD_EXIT:
// "return" from main, "exit" through ExitProcess, "wait" until ended from
// outside.  With CHILD_MUTEX it instead creates the mutex of that name and
// ends with the last error that left (or, with CHILD_MUTEX_TAKE, with the
// answer of a wait for it).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vx/text.h"
#include "windows.h"

namespace {

std::string Var(const char16_t* name) {
  WCHAR buf[1024];
  DWORD n = GetEnvironmentVariableW(name, buf, 1024);
  return n > 0 && n < 1024 ? vx::ToUtf8(buf) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = Var(u"CHILD_OUT");
  if (!out.empty()) {
    if (FILE* f = fopen(out.c_str(), "wb")) {
      fprintf(f, "%s\n", vx::ToUtf8(GetCommandLineW()).c_str());
      for (int i = 1; i < argc; ++i) fprintf(f, "[%s]\n", argv[i]);
      WCHAR cwd[MAX_PATH];
      GetCurrentDirectoryW(MAX_PATH, cwd);
      fprintf(f, "cwd=%s\n", vx::ToUtf8(cwd).c_str());
      fclose(f);
    }
  }
  const std::string mutex = Var(u"CHILD_MUTEX");
  if (!mutex.empty()) {
    HANDLE m = CreateMutexA(nullptr, FALSE, mutex.c_str());
    const DWORD err = m ? GetLastError() : 0xFFFFFFFFu;
    // With CHILD_MUTEX_TAKE: the answer of a wait of that many milliseconds.
    const std::string take = Var(u"CHILD_MUTEX_TAKE");
    if (m && !take.empty()) return static_cast<int>(WaitForSingleObject(m, static_cast<DWORD>(atoi(take.c_str()))));
    return static_cast<int>(err);
  }
  const std::string how = Var(u"CHILD_HOW");
  const int code = static_cast<int>(strtoll(Var(u"CHILD_EXIT").c_str(), nullptr, 10));
  if (how == "wait")
    for (;;) Sleep(1000);
  if (how == "exit") ExitProcess(static_cast<UINT>(code));
  return code;
}

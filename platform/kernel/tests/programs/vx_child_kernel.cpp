// A child program for the process tests.  It writes what it was started with
// to the file CHILD_OUT names (the command line, its arguments one a line,
// its current folder), then ends as CHILD_HOW says with the code CHILD_EXIT:
// "return" from main, "exit" through ExitProcess, "wait" until ended from
// outside.  With CHILD_MUTEX it instead creates the mutex of that name and
// ends with the last error that left (or, with CHILD_MUTEX_TAKE, with the
// answer of a wait for it).  With CHILD_WHO it first writes who it runs as
// to that file (user name, its token's user SID and elevation, profile
// folder) and stores its name under HKEY_CURRENT_USER\Software\VxChild.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sddl.h"
#include "vx/text.h"
#include "windows.h"

namespace {

std::string Var(const char16_t* name) {
  WCHAR buf[1024];
  DWORD n = GetEnvironmentVariableW(name, buf, 1024);
  return n > 0 && n < 1024 ? vx::ToUtf8(buf) : std::string();
}

// Writes who this process runs as to `path`.
void WriteWho(const std::string& path) {
  WCHAR name[256] = {};
  DWORD n = 256;
  GetUserNameW(name, &n);
  std::string sid, elevated;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    BYTE buf[256];
    DWORD got = 0;
    if (GetTokenInformation(token, TokenUser, buf, sizeof buf, &got)) {
      LPWSTR text = nullptr;
      if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf)->User.Sid, &text)) {
        sid = vx::ToUtf8(text);
        LocalFree(text);
      }
    }
    TOKEN_ELEVATION e{};
    if (GetTokenInformation(token, TokenElevation, &e, sizeof e, &got))
      elevated.push_back(e.TokenIsElevated ? '1' : '0');
    CloseHandle(token);
  }
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VxChild", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExW(key, u"who", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), (n + 1) * 2);
    RegCloseKey(key);
  }
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fprintf(f, "user=%s\nsid=%s\nelevated=%s\nprofile=%s\n", vx::ToUtf8(name).c_str(), sid.c_str(),
            elevated.c_str(), Var(u"USERPROFILE").c_str());
    fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string who = Var(u"CHILD_WHO"); !who.empty()) WriteWho(who);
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

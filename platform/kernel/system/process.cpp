// Child processes: starting a program with an exact command line, waiting
// for it, its whole 32-bit exit code and ending it.
//
// A Linux exit status holds 8 bits, so a child started here reports its
// exit code through a pipe: the parent names the pipe's end in the child's
// environment, and the child's platform library writes the status given to
// exit() (or ExitProcess) there as it ends.  The exact command text travels
// the same way.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "errhandlingapi.h"
#include "../kernel_internal.h"
#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "vx/kobject.h"
#include "vx/paths.h"
#include "vx/process.h"
#include "vx/security.h"
#include "vx/text.h"
#include "winerror.h"

extern char** environ;

static_assert(sizeof(STARTUPINFOA) == 104 && sizeof(STARTUPINFOW) == 104);
static_assert(offsetof(STARTUPINFOA, dwFlags) == 60 && offsetof(STARTUPINFOA, wShowWindow) == 64);
static_assert(sizeof(PROCESS_INFORMATION) == 24);

namespace vx {
namespace {

constexpr const char* kCommandVar = "VX_COMMAND_LINE";
constexpr const char* kExitFdVar = "VX_EXIT_CODE_FD";
constexpr const char* kElevatedVar = "VX_ELEVATED";

// ---- this process as a child ----

struct Own {
  std::u16string command_line;  // as the parent gave it, when it did
  int exit_fd = -1;
};
Own& Self() {
  static Own* o = new Own;
  return *o;
}

void ReportExit(int status, void*) {
  int fd = Self().exit_fd;
  if (fd < 0) return;
  const uint32_t code = static_cast<uint32_t>(status);
  ssize_t n = write(fd, &code, sizeof code);
  (void)n;
  close(fd);
  Self().exit_fd = -1;
}

// Takes the variables the parent left for this process (and removes them, so
// programs this one starts otherwise do not inherit them).
__attribute__((constructor)) void TakeParentVariables() {
  if (const char* fd = getenv(kExitFdVar)) {
    char* end = nullptr;
    long v = strtol(fd, &end, 10);
    if (end && !*end && v > 2 && v < 65536 && fcntl(static_cast<int>(v), F_GETFD) >= 0) {
      Self().exit_fd = static_cast<int>(v);
      fcntl(Self().exit_fd, F_SETFD, FD_CLOEXEC);
      on_exit(ReportExit, nullptr);
    }
    unsetenv(kExitFdVar);
  }
  if (const char* cl = getenv(kCommandVar)) {
    Self().command_line = FromUtf8(cl);
    unsetenv(kCommandVar);
  }
}

// The arguments this process got, from the kernel.
std::vector<std::string> OwnArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> args;
  size_t i = 0;
  while (i < all.size()) {
    size_t end = all.find('\0', i);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(i, end - i));
    i = end + 1;
  }
  return args;
}

// An argument quoted so that SplitCommandLine gives it back.
std::u16string Quoted(std::u16string_view arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) return std::u16string(arg);
  std::u16string out = u"\"";
  size_t slashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    out.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, u'\\');
  return out + u"\"";
}

const std::u16string& OwnCommandLine() {
  static const std::u16string* line = [] {
    std::vector<std::string> args = OwnArguments();
    const std::u16string& given = Self().command_line;
    if (!given.empty()) {
      // Trust the parent's text only when it is what this process was
      // started with (a program started otherwise may have inherited it).
      std::vector<std::u16string> split = SplitCommandLine(given);
      bool same = split.size() == args.size();
      for (size_t i = 1; same && i < args.size(); ++i) same = split[i] == FromUtf8(args[i]);
      if (same) return new std::u16string(given);
    }
    std::u16string built;
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) built += u' ';
      built += i == 0 ? u"\"" + FromUtf8(args[0]) + u"\"" : Quoted(FromUtf8(args[i]));
    }
    return new std::u16string(built);
  }();
  return *line;
}

// ---- children ----

class Process : public KObject {
 public:
  bool IsWaitable() const override { return true; }
  bool TryAcquire(DWORD) override { return exited; }

  pid_t pid = 0;  // 0 for a stand-in child
  DWORD id = 0;
  bool exited = false;  // guarded by WaitMutex()
  DWORD exit_code = STILL_ACTIVE;
  bool terminated = false;
  DWORD terminate_code = 0;
};

void Finish(const std::shared_ptr<Process>& p, DWORD code) {
  {
    std::lock_guard lk(WaitMutex());
    if (p->exited) return;
    p->exited = true;
    p->exit_code = code;
  }
  NotifyWaiters();
}

// The Windows code of a child that died by a signal.
DWORD SignalCode(int sig) {
  switch (sig) {
    case SIGSEGV:
    case SIGBUS:
      return 0xC0000005;  // access violation
    case SIGILL:
      return 0xC000001D;  // illegal instruction
    case SIGFPE:
      return 0xC0000094;  // division by zero
    case SIGABRT:
      return 3;
    default:
      return 0xC000013A;  // ended from outside
  }
}

// Waits for a real child on a thread of its own and records its code.
void Watch(std::shared_ptr<Process> p, int exit_pipe) {
  std::thread([p, exit_pipe] {
    int status = 0;
    while (waitpid(p->pid, &status, 0) < 0 && errno == EINTR) {
    }
    uint32_t code = 0;
    bool reported = read(exit_pipe, &code, sizeof code) == static_cast<ssize_t>(sizeof code);
    close(exit_pipe);
    DWORD result;
    {
      std::lock_guard lk(WaitMutex());
      if (p->terminated)
        result = p->terminate_code;
      else if (reported && WIFEXITED(status))
        result = code;
      else if (WIFEXITED(status))
        result = static_cast<DWORD>(WEXITSTATUS(status));
      else
        result = SignalCode(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    Finish(p, result);
  }).detach();
}

std::mutex g_handler_mu;
ProcessStartHandler& Handler() {
  static auto* h = new ProcessStartHandler;
  return *h;
}
std::atomic<DWORD> g_stand_in_ids{0x7F000000};

bool IsFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasExtension(std::u16string_view name) {
  const size_t slash = name.find_last_of(u"\\/");
  const size_t dot = name.rfind(u'.');
  return dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
}

// The Linux program of a Windows path: the file itself, else without its
// ".exe".
std::string ProgramFile(std::u16string_view windows_path) {
  const std::u16string full = kernel::FullWindowsPath(windows_path);
  if (full.empty()) return {};
  const std::string lp = LinuxPath(full);
  if (IsFile(lp)) return lp;
  if (lp.size() > 4 && EqualsNoCaseAscii(std::string_view(lp).substr(lp.size() - 4), ".exe")) {
    std::string bare = lp.substr(0, lp.size() - 4);
    if (IsFile(bare)) return bare;
  }
  return {};
}

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Finds the program a start names; empty when there is none.
std::string FindProgram(std::u16string name) {
  if (name.empty()) return {};
  if (!HasExtension(name)) name += u".exe";
  if (name.find_first_of(u"\\/:") != std::u16string::npos) return ProgramFile(name);
  std::vector<std::u16string> folders;
  WCHAR exe[1024];
  DWORD n = GetModuleFileNameW(nullptr, exe, 1024);
  if (n > 0 && n < 1024) folders.push_back(FolderOf(exe));
  folders.push_back(kernel::CurrentFolder());
  folders.push_back(kernel::WindowsDir() + u"\\System32");
  folders.push_back(kernel::WindowsDir());
  for (const auto& f : folders)
    if (std::string p = ProgramFile(f + u"\\" + name); !p.empty()) return p;
  if (const char* path = getenv("PATH")) {
    std::string_view rest = path;
    const std::string bare = ToUtf8(name.substr(0, name.size() - (EqualsNoCaseAscii(name.substr(name.size() - 4), u".exe") ? 4 : 0)));
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      std::string dir(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      if (dir.empty()) continue;
      for (const std::string& cand : {dir + "/" + bare, dir + "/" + ToUtf8(name)})
        if (IsFile(cand)) return cand;
    }
  }
  return {};
}

// The first word of a command line, as Windows takes the program from it.
std::u16string FirstWord(std::u16string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  if (i < line.size() && line[i] == u'"') {
    const size_t end = line.find(u'"', i + 1);
    return std::u16string(line.substr(i + 1, end == std::u16string_view::npos ? end : end - i - 1));
  }
  size_t end = i;
  while (end < line.size() && line[end] != u' ' && line[end] != u'\t') ++end;
  return std::u16string(line.substr(i, end - i));
}

// The variables of an environment block ("NAME=value" strings ending with an
// empty one), bounded by 1 MB.
std::vector<std::string> BlockVariables(const void* block, bool wide) {
  std::vector<std::string> out;
  constexpr size_t kMax = 1 << 20;
  if (wide) {
    const auto* p = static_cast<const char16_t*>(block);
    size_t i = 0;
    while (i < kMax && p[i]) {
      size_t len = 0;
      while (i + len < kMax && p[i + len]) ++len;
      out.push_back(ToUtf8(std::u16string_view(p + i, len)));
      i += len + 1;
    }
  } else {
    const auto* p = static_cast<const char*>(block);
    size_t i = 0;
    while (i < kMax && p[i]) {
      const size_t len = strnlen(p + i, kMax - i);
      out.push_back(ToUtf8(FromAnsi(std::string_view(p + i, len))));
      i += len + 1;
    }
  }
  return out;
}

// The machine's own settings that a child started with an environment block
// of its own still gets: this system's, the loader's, the checkers' and the
// coverage counters' (where a coverage build writes its counts).
bool Platform(std::string_view kv) {
  for (std::string_view prefix : {"VX_", "LD_", "ASAN_", "UBSAN_", "LSAN_", "LLVM_PROFILE_FILE=", "PATH="})
    if (kv.substr(0, prefix.size()) == prefix) return true;
  return false;
}

DWORD ErrnoError(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
    case ELIBBAD:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

void Answer(const std::shared_ptr<Process>& p, LPPROCESS_INFORMATION info) {
  info->hProcess = NewHandle(p);
  info->hThread = NewHandle(p);  // the primary thread ends with the process
  info->dwProcessId = p->id;
  info->dwThreadId = p->id;
}

BOOL StartStandIn(StartAnswer answer, LPPROCESS_INFORMATION info) {
  auto p = std::make_shared<Process>();
  p->id = g_stand_in_ids++;
  Answer(p, info);
  if (!answer.body) {
    Finish(p, answer.exit_code);
  } else {
    std::thread([p, body = std::move(answer.body)] { Finish(p, body()); }).detach();
  }
  return TRUE;
}

BOOL StartReal(const ProcessStart& start, const void* env_block, bool wide_env, LPPROCESS_INFORMATION info) {
  const std::u16string program_name = start.application.empty() ? FirstWord(start.command_line) : start.application;
  const std::string program = FindProgram(program_name);
  if (program.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  if (access(program.c_str(), X_OK) != 0) return Fail(ERROR_ACCESS_DENIED);

  std::string dir;
  if (!start.directory.empty()) {
    const std::u16string full = kernel::FullWindowsPath(start.directory);
    dir = full.empty() ? std::string() : LinuxPath(full);
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  } else {
    dir = LinuxPath(kernel::CurrentFolder());
  }

  // Everything the child needs is made before the fork.
  std::vector<std::string> args;
  for (const auto& a : SplitCommandLine(start.command_line)) args.push_back(ToUtf8(a));
  if (args.empty()) args.push_back(program);
  std::vector<std::string> env;
  if (env_block) {
    env = BlockVariables(env_block, wide_env);
    for (const std::string& kv : kernel::InheritedEnvironment())
      if (Platform(kv)) env.push_back(kv);
  } else {
    env = kernel::InheritedEnvironment();
  }
  std::erase_if(env, [](const std::string& kv) {
    for (const char* name : {kCommandVar, kExitFdVar, kAccountNameVar, kAccountSidVar})
      if (kv.rfind(std::string(name) + "=", 0) == 0) return true;
    return false;
  });
  // The child runs as the account the start names, else as this process.
  std::string account = ToUtf8(start.user), account_sid = ToUtf8(start.user_sid);
  if (account.empty() || account_sid.empty()) {
    account = ProcessAccountName();
    account_sid = ProcessAccountSid();
  }
  if (!account.empty() && !account_sid.empty()) {
    env.push_back(std::string(kAccountNameVar) + "=" + account);
    env.push_back(std::string(kAccountSidVar) + "=" + account_sid);
  }

  int exit_pipe[2], error_pipe[2];
  if (pipe2(exit_pipe, O_CLOEXEC) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    close(exit_pipe[0]);
    close(exit_pipe[1]);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  constexpr int kChildExitFd = 1021;  // where the child finds the pipe
  env.push_back(std::string(kCommandVar) + "=" + ToUtf8(start.command_line));
  // An elevated start gives the child an elevated token; children of an
  // elevated program stay elevated.
  if (start.elevated) env.push_back(std::string(kElevatedVar) + "=1");
  env.push_back(std::string(kExitFdVar) + "=" + std::to_string(kChildExitFd));
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {exit_pipe[0], exit_pipe[1], error_pipe[0], error_pipe[1]}) close(fd);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (pid == 0) {
    // Async-signal-safe calls only from here on.
    int err = 0;
    if (dup2(exit_pipe[1], kChildExitFd) < 0 || chdir(dir.c_str()) != 0) err = errno;
    if (!err) {
      execve(program.c_str(), argv.data(), envp.data());
      err = errno;
    }
    ssize_t n = write(error_pipe[1], &err, sizeof err);
    (void)n;
    _exit(127);
  }
  close(exit_pipe[1]);
  close(error_pipe[1]);
  int child_error = 0;
  ssize_t got;
  while ((got = read(error_pipe[0], &child_error, sizeof child_error)) < 0 && errno == EINTR) {
  }
  close(error_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof child_error)) {
    int status;
    waitpid(pid, &status, 0);
    close(exit_pipe[0]);
    return Fail(ErrnoError(child_error));
  }
  fcntl(exit_pipe[0], F_SETFL, O_NONBLOCK);
  auto p = std::make_shared<Process>();
  p->pid = pid;
  p->id = static_cast<DWORD>(pid);
  Answer(p, info);
  Watch(p, exit_pipe[0]);
  return TRUE;
}

BOOL Start(const ProcessStart& start, const void* env_block, bool wide_env, LPPROCESS_INFORMATION info) {
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  if (start.application.empty() && start.command_line.empty()) return Fail(ERROR_INVALID_PARAMETER);
  ProcessStartHandler handler;
  {
    std::lock_guard lk(g_handler_mu);
    handler = Handler();
  }
  StartAnswer answer = handler ? handler(start) : StartAnswer::Run();
  switch (answer.kind) {
    case StartAnswer::Kind::kFail:
      return Fail(answer.error ? answer.error : ERROR_GEN_FAILURE);
    case StartAnswer::Kind::kStandIn:
      return StartStandIn(std::move(answer), info);
    case StartAnswer::Kind::kRun:
      break;
  }
  return StartReal(start, env_block, wide_env, info);
}

}  // namespace

BOOL StartProcess(const ProcessStart& start, LPPROCESS_INFORMATION info) { return Start(start, nullptr, false, info); }

namespace {
std::mutex g_logon_mu;
LogonHandler& Logon() {
  static auto* h = new LogonHandler;
  return *h;
}
}  // namespace

void SetLogonHandler(LogonHandler handler) {
  std::lock_guard lk(g_logon_mu);
  Logon() = std::move(handler);
}

void SetProcessStartHandler(ProcessStartHandler handler) {
  std::lock_guard lk(g_handler_mu);
  Handler() = std::move(handler);
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> out;
  size_t i = 0;
  auto blank = [&](size_t k) { return k < line.size() && (line[k] == u' ' || line[k] == u'\t'); };
  while (blank(i)) ++i;
  if (i >= line.size()) return out;
  // The program name: no backslash rules.
  if (line[i] == u'"') {
    const size_t end = line.find(u'"', i + 1);
    out.emplace_back(line.substr(i + 1, end == std::u16string_view::npos ? end : end - i - 1));
    i = end == std::u16string_view::npos ? line.size() : end + 1;
  } else {
    const size_t start = i;
    while (i < line.size() && !blank(i)) ++i;
    out.emplace_back(line.substr(start, i - start));
  }
  for (;;) {
    while (blank(i)) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(i))) {
      if (line[i] == u'\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == u'\\') ++n, ++i;
        if (i < line.size() && line[i] == u'"') {
          arg.append(n / 2, u'\\');
          if (n % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(n, u'\\');
        }
      } else if (line[i] == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    out.push_back(std::move(arg));
  }
  return out;
}

}  // namespace vx

namespace {

vx::ProcessStart StartOf(std::u16string app, std::u16string cmd, std::u16string dir, DWORD flags, DWORD si_flags,
                         WORD show) {
  vx::ProcessStart s;
  s.application = std::move(app);
  s.command_line = std::move(cmd);
  s.directory = std::move(dir);
  s.creation_flags = flags;
  s.show_given = (si_flags & STARTF_USESHOWWINDOW) != 0;
  s.show = show;
  // Without a command line the program runs with its own name as one.
  if (s.command_line.empty()) s.command_line = s.application;
  return s;
}

std::shared_ptr<vx::Process> ProcessOf(HANDLE h) {
  auto p = vx::ObjectAs<vx::Process>(h);
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

}  // namespace

extern "C" BOOL WINAPI CreateProcessW(LPCWSTR app, LPWSTR cmd, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                                      DWORD flags, LPVOID env, LPCWSTR dir, LPSTARTUPINFOW si,
                                      LPPROCESS_INFORMATION info) {
  auto text = [](LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); };
  return vx::Start(StartOf(text(app), text(cmd), text(dir), flags, si ? si->dwFlags : 0, si ? si->wShowWindow : 0),
                   env, (flags & CREATE_UNICODE_ENVIRONMENT) != 0, info);
}

extern "C" BOOL WINAPI CreateProcessA(LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                                      DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si,
                                      LPPROCESS_INFORMATION info) {
  auto text = [](LPCSTR s) { return s ? vx::FromAnsi(s) : std::u16string(); };
  return vx::Start(StartOf(text(app), text(cmd), text(dir), flags, si ? si->dwFlags : 0, si ? si->wShowWindow : 0),
                   env, (flags & CREATE_UNICODE_ENVIRONMENT) != 0, info);
}

extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE h, LPDWORD code) {
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (h == GetCurrentProcess()) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  auto p = ProcessOf(h);
  if (!p) return FALSE;
  std::lock_guard lk(vx::WaitMutex());
  *code = p->exit_code;
  return TRUE;
}

extern "C" BOOL WINAPI TerminateProcess(HANDLE h, UINT code) {
  if (h == GetCurrentProcess()) {
    vx::ReportExit(static_cast<int>(code), nullptr);
    _exit(static_cast<int>(code & 0xFF));
  }
  auto p = ProcessOf(h);
  if (!p) return FALSE;
  {
    std::lock_guard lk(vx::WaitMutex());
    if (p->exited) {
      SetLastError(ERROR_ACCESS_DENIED);  // as Windows answers for an ended process
      return FALSE;
    }
    p->terminated = true;
    p->terminate_code = code;
  }
  if (p->pid > 0)
    kill(p->pid, SIGKILL);  // the watcher records the code once it is gone
  else
    vx::Finish(p, code);
  return TRUE;
}

extern "C" void WINAPI ExitProcess(UINT code) { exit(static_cast<int>(code)); }

extern "C" DWORD WINAPI GetProcessId(HANDLE h) {
  if (h == GetCurrentProcess()) return GetCurrentProcessId();
  auto p = ProcessOf(h);
  return p ? p->id : 0;
}

extern "C" LPWSTR WINAPI GetCommandLineW(void) { return const_cast<LPWSTR>(vx::OwnCommandLine().c_str()); }

extern "C" LPSTR WINAPI GetCommandLineA(void) {
  static const std::string* line = new std::string(vx::ToAnsi(vx::OwnCommandLine()));
  return const_cast<LPSTR>(line->c_str());
}

// A program started under another account.  The logon handler decides
// whether the account and password log on; the password goes nowhere else.
extern "C" BOOL WINAPI CreateProcessWithLogonW(LPCWSTR user, LPCWSTR domain, LPCWSTR password, DWORD logon_flags,
                                               LPCWSTR app, LPWSTR cmd, DWORD flags, LPVOID env, LPCWSTR dir,
                                               LPSTARTUPINFOW si, LPPROCESS_INFORMATION info) {
  auto text = [](LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); };
  if (!user || !*user || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vx::LogonHandler handler;
  {
    std::lock_guard lk(vx::g_logon_mu);
    handler = vx::Logon();
  }
  const std::u16string_view secret = password ? std::u16string_view(password) : std::u16string_view();
  DWORD refused = handler ? handler({text(user), text(domain), secret, logon_flags})
                          : vx::CheckLogonAccount(text(user), secret);
  if (refused) {
    SetLastError(refused);
    return FALSE;
  }
  vx::ProcessStart start =
      StartOf(text(app), text(cmd), text(dir), flags, si ? si->dwFlags : 0, si ? si->wShowWindow : 0);
  start.user = text(user);
  // An account the root knows: the child runs as it.
  start.user_sid = vx::FromUtf8(vx::LogonAccountSid(start.user));
  return vx::Start(start, env, (flags & CREATE_UNICODE_ENVIRONMENT) != 0, info);
}

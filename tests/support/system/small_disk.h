// A disk with little room for a test: a folder that is a small tmpfs in a
// child process's own mount namespace, where the child runs programs.  The
// child of a process with threads uses system calls only, so the steps it
// runs must too.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace vx::test {

// The exit code of a child that could not make the small disk.
inline constexpr int kNoSmallDisk = 77;

// Runs argv with the environment env, its output appended to `log` (stdout
// and stderr), in the folder `dir` when it is not null; its exit code, or
// 128 and the signal that ended it.
inline int RunProcess(char* const argv[], char* const env[], const char* log, const char* dir = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    if (dir && chdir(dir) != 0) _exit(126);
    execve(argv[0], argv, env);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Mounts a tmpfs of `size` (as mount takes it: "2m") on the folder `disk`
// in a child process and answers the exit code of `steps` run there, or
// kNoSmallDisk when the folder cannot be made here.
inline int OnSmallDisk(const std::string& disk, const char* size, const std::function<int()>& steps) {
  const std::string options = std::string("size=") + size;
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0)
      _exit(kNoSmallDisk);
    _exit(steps());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vx::test

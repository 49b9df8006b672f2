// VORDEX_N.DLL: the outside listener that a printing application's driver
// tells when a job starts, with the job's driver id and the printer's name.
// This stand-in writes each call as one line, "<printer>\t<job id>", to
// jobid-listener.log in the system root, so tests can read what it was told.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "vx/sysroot.h"
#include "windows.h"

namespace {
std::mutex g_lock;

// A text up to its terminator but at most `cap` bytes, with line breaks and
// tabs made blanks so one call stays one line.
std::string Field(const char* s, size_t cap) {
  std::string out;
  for (size_t i = 0; s && i < cap && s[i]; ++i) out += (s[i] == '\n' || s[i] == '\r' || s[i] == '\t') ? ' ' : s[i];
  return out;
}
}  // namespace

VX_EXPORT int WINAPI BdcSetNotifyPrint(const char* driverJobId, const char* printerName) {
  if (!driverJobId || !printerName) return 0;
  const std::string line = Field(printerName, 260) + "\t" + Field(driverJobId, 64) + "\n";
  std::lock_guard<std::mutex> hold(g_lock);
  const std::string path = vx::SysRootDir() + "/jobid-listener.log";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok ? 1 : 0;
}

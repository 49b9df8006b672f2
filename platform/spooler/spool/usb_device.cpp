// The device at the far end of a USB port.  A job sent to the port either
// asks the device for its status (a PJL INFO QVOPTSTATUS request whose
// COMMENT names the file to answer into) or is printed.  What the device
// answers is the INI text in <root>/devices/<PORT>.status; the data of the
// last job it took is kept in <root>/devices/<PORT>.job.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../store/spooler_internal.h"
#include "usb_device.h"
#include "vx/sysroot.h"

namespace vx::spl {
namespace {

bool ReadAll(int fd, std::string& out) {
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, size_t(n));
    if (out.size() > (64u << 20)) return false;
  }
}

// The quoted file name of the request's COMMENT, or empty.
std::string ReplyPath(const std::string& job) {
  if (job.find("@PJL INFO QVOPTSTATUS\r\n") == std::string::npos) return {};
  const std::string key = "@PJL COMMENT = \"";
  size_t at = job.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  size_t end = job.find('"', at);
  if (end == std::string::npos || end - at > 260) return {};
  return job.substr(at, end - at);
}

// The reply goes only into a private folder of this user (a real folder,
// owned by the user, writable by no one else), into a file that does not
// exist yet; links are never followed.
bool WriteReply(const std::string& windowsPath, const std::string& text) {
  std::u16string w(windowsPath.begin(), windowsPath.end());
  std::string path = LinuxPathOf(w);
  size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos || slash + 1 >= path.size()) return false;
  std::string dir = path.substr(0, slash);
  if (path.find("/../") != std::string::npos || path.find("/./") != std::string::npos) return false;
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022))
    return false;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

}  // namespace

bool UsbDeviceTakeJob(int src, const std::string& port) {
  std::string job;
  if (!ReadAll(src, job)) return false;
  std::string devices = SysRootDir() + "/devices";
  mkdir(devices.c_str(), 0700);
  {
    std::ofstream last(devices + "/" + port + ".job", std::ios::binary | std::ios::trunc);
    last.write(job.data(), std::streamsize(job.size()));
  }
  std::string reply = ReplyPath(job);
  if (reply.empty()) return true;  // an ordinary job: printed
  std::ifstream in(devices + "/" + port + ".status", std::ios::binary);
  if (!in) return true;  // a device that does not know the request stays silent
  std::stringstream ss;
  ss << in.rdbuf();
  WriteReply(reply, ss.str());
  return true;
}

}  // namespace vx::spl

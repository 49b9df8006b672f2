/*
 * Turns object names into lock files under the system root and uses flock on them to share
 * existence and ownership between processes. The constructor joins a name with a shared lock and
 * opens a second file, whose exclusive lock Own, CanOwn and Disown then take, probe and drop.
 */
#include "machine_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "vx/sysroot.h"
#include "vx/text.h"

namespace vx {
namespace {

constexpr size_t kMaxFile = 200;

int OpenLockFile(const std::string& dir, const std::string& file) {
  return open((dir + "/" + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string MachineNameFile(const std::u16string& name) {
  const std::string utf8 = ToUtf8(name);
  std::string out;
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      // A dot is escaped too (%2E), so no encoded name can equal .gate or clash with another
      // name's .own file.
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  if (out.size() <= kMaxFile) return out;
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the whole name
  for (unsigned char c : utf8) h = (h ^ c) * 1099511628211ull;
  char tail[20];
  snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
  // 183 kept bytes plus '~' and 16 hex digits give exactly 200; '~' is otherwise escaped, so a cut
  // name never equals a short one.
  return out.substr(0, kMaxFile - 17) + tail;
}

MachineNameLock::MachineNameLock(const std::u16string& name, bool* elsewhere) {
  *elsewhere = false;
  const std::string dir = SysRootDir() + "/names";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
  struct stat st{};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return;
  // The gate makes "is it held? then hold it shared" one step across
  // processes, so two first creators cannot both see it free.
  const int gate = OpenLockFile(dir, ".gate");
  if (gate < 0) return;
  if (flock(gate, LOCK_EX) == 0) {
    const int fd = OpenLockFile(dir, MachineNameFile(name));
    if (fd >= 0) {
      // The exclusive try fails while another holder keeps its shared lock; if it succeeds, the
      // next call turns it into a shared one so later joiners can get in.
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) *elsewhere = true;
      if (flock(fd, LOCK_SH) == 0) {
        fd_ = fd;
        owner_fd_ = OpenLockFile(dir, MachineNameFile(name) + ".own");
      } else {
        close(fd);
      }
    }
  }
  close(gate);  // also drops the gate lock
}

MachineNameLock::~MachineNameLock() {
  if (owner_fd_ >= 0) close(owner_fd_);
  if (fd_ >= 0) close(fd_);
}

bool MachineNameLock::Own() {
  if (owner_fd_ < 0 || owned_) return true;
  owned_ = flock(owner_fd_, LOCK_EX | LOCK_NB) == 0;
  return owned_;
}

bool MachineNameLock::CanOwn() {
  if (owner_fd_ < 0 || owned_) return true;
  // flock has no pure query, so a trial lock is taken and dropped at once.
  if (flock(owner_fd_, LOCK_EX | LOCK_NB) != 0) return false;
  flock(owner_fd_, LOCK_UN);
  return true;
}

void MachineNameLock::Disown() {
  if (owner_fd_ >= 0 && owned_) flock(owner_fd_, LOCK_UN);
  owned_ = false;
}

}  // namespace vx

/*
 * Reads files through POSIX descriptors behind opaque handles: Open makes one for a regular file,
 * Size and ReadAt use it, and Close releases both descriptor and handle.
 */
#include "qmd/qmd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "vx/text.h"

namespace qmd_io {
namespace {

// Maps the driver's path onto this machine: drive Z: is the root folder and
// both separators are accepted.
std::string HostPath(LPCWSTR path) {
  std::u16string_view p = vx::WView(path);
  // Z:\data\a.qmd ends up as /data/a.qmd; other drive letters stay in the path.
  if (p.size() >= 2 && (p[0] == u'Z' || p[0] == u'z') && p[1] == u':') p.remove_prefix(2);
  std::string out = vx::ToUtf8(p);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

struct HostFile {
  int fd;
};

}  // namespace

void* Open(LPCWSTR path) {
  if (!path || !*path) return nullptr;
  int fd = ::open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  // A read-only open also succeeds on a folder, so the type is checked here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return new HostFile{fd};
}

bool Size(void* file, DWORD* size) {
  struct stat st{};
  if (!file || ::fstat(static_cast<HostFile*>(file)->fd, &st) != 0) return false;
  // The size must fit a DWORD, and 0xFFFFFFFF itself is refused too.
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > 0xFFFFFFFEull) return false;
  *size = static_cast<DWORD>(st.st_size);
  return true;
}

int64_t ReadAt(void* file, DWORD position, void* destination, DWORD count) {
  if (!file) return -1;
  for (;;) {
    // Reads at an explicit offset, so calls on one handle share no file position; the count may
    // fall short, and is 0 at the end.
    ssize_t n = ::pread(static_cast<HostFile*>(file)->fd, destination, count, static_cast<off_t>(position));
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

void Close(void* file) {
  if (!file) return;
  ::close(static_cast<HostFile*>(file)->fd);
  delete static_cast<HostFile*>(file);
}

}  // namespace qmd_io

#include "tool_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vx::tool {

namespace {

// Reads the whole of a regular file of at most `max_bytes` into `out`, a
// buffer with clear(), resize(), size() and data().
template <class Buffer>
bool ReadInto(const std::string& path, size_t max_bytes, Buffer* out, std::string* error) {
  out->clear();
  // Not blocking: opening a FIFO without a writer would wait for one.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *error = strerror(errno);
    close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
    close(fd);
    return false;
  }
  const std::string too_large = "is larger than " + std::to_string(max_bytes) + " bytes";
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    *error = too_large;
    close(fd);
    return false;
  }
  // The file may grow while it is read: read at most one byte past the cap.
  out->resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == out->size()) {
      if (out->size() > max_bytes) break;
      out->resize(std::min(max_bytes + 1, out->size() * 2));
    }
    ssize_t n = read(fd, out->data() + got, out->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = strerror(errno);
      close(fd);
      out->clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got > max_bytes) {
    *error = too_large;
    out->clear();
    return false;
  }
  out->resize(got);
  return true;
}

}  // namespace

bool ReadInputFile(const std::string& path, size_t max_bytes, std::string* out, std::string* error) {
  return ReadInto(path, max_bytes, out, error);
}

InputBytes::~InputBytes() { clear(); }

InputBytes::InputBytes(InputBytes&& o) noexcept : map_(o.map_), capacity_(o.capacity_), size_(o.size_) {
  o.map_ = nullptr;
  o.capacity_ = o.size_ = 0;
}

InputBytes& InputBytes::operator=(InputBytes&& o) noexcept {
  if (this != &o) {
    clear();
    std::swap(map_, o.map_);
    std::swap(capacity_, o.capacity_);
    std::swap(size_, o.size_);
  }
  return *this;
}

void InputBytes::clear() {
  if (map_) munmap(map_, capacity_);
  map_ = nullptr;
  capacity_ = size_ = 0;
}

void InputBytes::resize(size_t n) {
  if (n <= capacity_) {
    // Bytes a shrink left behind come back as zeros, as new ones do.
    if (n > size_) std::memset(map_ + size_, 0, n - size_);
    size_ = n;
    return;
  }
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t want = (n + page - 1) / page * page;
  // Mapped with its pages in place: reading the file in does not stop at
  // every fresh page.
  void* m = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  if (size_) std::memcpy(m, map_, size_);
  clear();
  map_ = static_cast<char*>(m);
  capacity_ = want;
  size_ = n;
}

bool ReadInputFile(const std::string& path, size_t max_bytes, InputBytes* out, std::string* error) {
  return ReadInto(path, max_bytes, out, error);
}

bool WriteOutputFile(const std::string& path, const void* data, size_t size, std::string* error) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    *error = strerror(errno);
    return false;
  }
  int err = 0;
  if (size && fwrite(data, 1, size, f) != size) err = errno ? errno : EIO;
  if (!err && fflush(f) != 0) err = errno ? errno : EIO;
  if (fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (!err) return true;
  *error = strerror(err);
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  return false;
}

bool FlushStdout(std::string* error) {
  errno = 0;
  if (fflush(stdout) == 0 && !ferror(stdout)) return true;
  *error = errno ? strerror(errno) : "write error";
  return false;
}

}  // namespace vx::tool

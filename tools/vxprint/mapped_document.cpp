#include "mapped_document.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vx::pdf {

namespace {

// The mapping the bus-error handler answers for, and what it found.
std::atomic<uintptr_t> g_base{0};
std::atomic<size_t> g_length{0};
std::atomic<bool> g_cut{false};
std::atomic<void (*)()> g_onCut{nullptr};
struct sigaction g_previous {};
const uintptr_t g_pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));

// A read of the mapped file past its end (the file was cut short): zeros
// are mapped over the page and the read goes on.  Any other bus error
// takes the action in force before.
void OnBusError(int sig, siginfo_t* info, void* context) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr), base = g_base.load();
  if (base && at >= base && at - base < g_length.load()) {
    const uintptr_t page = at & ~(g_pageSize - 1);
    if (mmap(reinterpret_cast<void*>(page), g_pageSize, PROT_READ,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      g_cut.store(true);
      if (void (*f)() = g_onCut.load()) f();
      return;
    }
  }
  if (g_previous.sa_flags & SA_SIGINFO) {
    g_previous.sa_sigaction(sig, info, context);
  } else if (g_previous.sa_handler != SIG_IGN && g_previous.sa_handler != SIG_DFL) {
    g_previous.sa_handler(sig);
  } else {
    signal(sig, SIG_DFL);
    raise(sig);
  }
}

void InstallHandler() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_sigaction = OnBusError;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGBUS, &sa, &g_previous) == 0;
  }();
  (void)installed;
}

}  // namespace

MappedDocument::~MappedDocument() { Close(); }

void MappedDocument::Close() {
  if (mapped_) {
    g_base.store(0);
    g_length.store(0);
    munmap(data_, mapped_);
  }
  data_ = nullptr;
  size_ = mapped_ = 0;
}

bool MappedDocument::Cut() const { return g_cut.load(); }

bool MappedDocument::Open(const std::string& path, size_t maxBytes, std::string* why, void (*onCut)()) {
  Close();
  // Not blocking: opening a FIFO without a writer would wait for one.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = false;
  if (fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    *why = "is larger than " + std::to_string(maxBytes) + " bytes";
  } else if (st.st_size == 0) {
    static const char kNothing = 0;
    data_ = const_cast<char*>(&kNothing);
    ok = true;
  } else {
    InstallHandler();
    const size_t length = static_cast<size_t>(st.st_size);
    void* p = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      *why = std::strerror(errno);
    } else {
      data_ = p;
      size_ = mapped_ = length;
      g_cut.store(false);
      g_onCut.store(onCut);
      g_length.store(length);
      g_base.store(reinterpret_cast<uintptr_t>(p));
      ok = true;
    }
  }
  close(fd);
  return ok;
}

}  // namespace vx::pdf

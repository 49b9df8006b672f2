// Windows across threads and processes.  Programs sharing one system root
// see each other's windows, as the processes of one desktop do: window
// handles are unique among them (each process takes a block of handles),
// FindWindow and IsWindow reach the windows of the others, and posted and
// sent messages (WM_COPYDATA with its data) travel between them.
//
// Each process listens on a socket named after its handle block, in a folder
// of the system root that only its user can open (0700, checked, never
// followed through a link); a peer of another user is refused.  Messages
// from other threads and processes wait in the inbox of the thread that made
// the window, which empties it as it pumps: sent ones run there while their
// sender waits.  A thread has an inbox (a message queue) once it makes a
// window or looks at its queue; it goes when the thread ends, and a window
// left by an ended thread is served by the next thread that reaches it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "processthreadsapi.h"
#include "synchapi.h"
#include "user_internal.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/timescale.h"

namespace vx::user {
namespace {

constexpr uint32_t kMagic = 0x56584D31;  // "VXM1"
constexpr unsigned kBlockShift = 20;
constexpr uint32_t kMaxBlock = 0xFFF;
// Bound on the data a peer may hand over with one message.
constexpr uint32_t kMaxPayload = 64u << 20;

enum Kind : uint32_t { kFind = 1, kWho = 2, kPost = 3, kSend = 4, kBroadcast = 5 };

struct Request {
  uint32_t magic;
  uint32_t kind;
  uint32_t hwnd;  // the target; kFind: the window to search after
  uint32_t msg;
  uint64_t wp;
  int64_t lp;
  uint64_t data;  // WM_COPYDATA: dwData
  uint32_t len;   // bytes that follow
  uint32_t flags;
};
static_assert(sizeof(Request) == 48);

struct Reply {
  int64_t result;
  uint32_t ok;
  uint32_t pid;
  uint32_t tid;
  uint32_t hwnd;
};
static_assert(sizeof(Reply) == 24);

constexpr uint32_t kCopyData = 1;  // flags: lp points at a COPYDATASTRUCT
constexpr uint32_t kText = 2;      // flags: lp points at the UTF-16 text that follows
constexpr uint32_t kSent = 4;      // kBroadcast: sent (each window answers in turn), not posted

struct Entry {
  DWORD tid = 0;
  bool top = false;
  std::u16string cls;
  std::u16string title;
};

struct Incoming {
  HWND h;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  bool copyData = false;
  bool text = false;  // bytes hold a text that lp points at
  ULONG_PTR dwData = 0;
  std::vector<BYTE> bytes;
  bool done = false;
  LRESULT result = 0;
};

struct Inbox {
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<Incoming>> sent;
};

struct Shared {
  std::mutex mu;
  std::condition_variable cv;
  std::map<uint32_t, Entry> windows;  // this process's windows by handle
  std::map<DWORD, Inbox> inboxes;     // by thread
  uint64_t arrivals = 0;
  // The listener of the current system root.
  std::string root;
  std::string folder;
  int listenFd = -1;
  pid_t owner = 0;  // the process that bound it (a forked copy does not own it)
  uint32_t block = 0;
  uint32_t counter = 0x10010;
};

// Kept for the life of the process: listener threads may outlive statics.
Shared& Sh() {
  static Shared* s = new Shared;
  return *s;
}

// Ends the calling thread's inbox when the thread ends: messages still
// waiting there are dropped, senders still waiting get 0.
struct InboxLife {
  DWORD tid = 0;
  ~InboxLife() {
    if (!tid) return;
    Shared& s = Sh();
    std::lock_guard lk(s.mu);
    auto it = s.inboxes.find(tid);
    if (it == s.inboxes.end()) return;
    for (auto& in : it->second.sent) in->done = true;
    s.inboxes.erase(it);
    s.cv.notify_all();
  }
};
thread_local InboxLife t_inbox;

// The calling thread's inbox, made on first use.  Caller holds the lock.
Inbox& OwnInbox(Shared& s) {
  const DWORD self = GetCurrentThreadId();
  t_inbox.tid = self;
  return s.inboxes[self];
}

// The thread that serves a window: the one that made it while that thread
// lives, else the calling thread takes it over.  Caller holds the lock.
DWORD ServingThread(Shared& s, Entry& e) {
  if (e.tid && s.inboxes.count(e.tid)) return e.tid;
  e.tid = GetCurrentThreadId();
  OwnInbox(s);
  return e.tid;
}

bool WriteAll(int fd, const void* p, size_t n) {
  auto* b = static_cast<const char*>(p);
  while (n) {
    ssize_t w = send(fd, b, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    b += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, void* p, size_t n) {
  auto* b = static_cast<char*>(p);
  while (n) {
    ssize_t r = recv(fd, b, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    b += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// True when the other end of a connected socket runs as this user.
bool SameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == geteuid();
}

// A folder only this user can use: made 0700 when missing, and refused when
// it is a link, someone else's, or open to others.
bool PrivateFolder(const std::string& f) {
  if (mkdir(f.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(f.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string SocketName(const std::string& folder, uint32_t block) {
  char name[16];
  snprintf(name, sizeof name, "/%03x.sock", block);
  return folder + name;
}

// The socket folder of a system root; empty when none can be used.
std::string FolderFor(const std::string& root) {
  std::string f = root + "/windows";
  if (f.size() + 10 >= sizeof(sockaddr_un{}.sun_path)) {
    // Socket paths are short; a long root gets a folder of the user's
    // temporary space named after it.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : root) hash = (hash ^ c) * 1099511628211ull;
    std::string base = "/tmp/vx-" + std::to_string(geteuid());
    if (!PrivateFolder(base)) return {};
    char name[24];
    snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(hash));
    f = base + name;
  }
  return PrivateFolder(f) ? f : std::string();
}

bool Address(const std::string& path, sockaddr_un* a) {
  if (path.size() >= sizeof a->sun_path) return false;
  memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  memcpy(a->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int Connect(const std::string& path) {
  sockaddr_un a;
  if (!Address(path, &a)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !SameUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

void Serve(int fd);

void Listen(int fd) {
  for (;;) {
    int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    if (!SameUser(c)) {
      close(c);
      continue;
    }
    std::thread(Serve, c).detach();
  }
  close(fd);
}

// Binds the first free block of the folder.  Caller holds the lock.
bool BindBlock(Shared& s) {
  for (uint32_t b = 1; b <= kMaxBlock; ++b) {
    std::string path = SocketName(s.folder, b);
    sockaddr_un a;
    if (!Address(path, &a)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (!bound && errno == EADDRINUSE) {
      // A socket nobody answers on is left from a process that ended.
      int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      bool alive = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      if (probe >= 0) close(probe);
      if (!alive && unlink(path.c_str()) == 0) bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    if (bound && listen(fd, 16) == 0) {
      s.listenFd = fd;
      s.owner = getpid();
      s.block = b;
      s.counter = 0x10;
      std::thread(Listen, fd).detach();
      return true;
    }
    close(fd);
  }
  return false;
}

void Unbind(Shared& s) {
  if (s.listenFd < 0) return;
  if (s.owner != getpid()) {
    // A forked copy of the process: the socket and its listener stay the parent's.
    s.listenFd = -1;
    return;
  }
  unlink(SocketName(s.folder, s.block).c_str());
  shutdown(s.listenFd, SHUT_RDWR);  // the listener thread closes it
  s.listenFd = -1;
}

struct AtExit {
  ~AtExit() {
    Shared& s = Sh();
    std::lock_guard lk(s.mu);
    Unbind(s);
  }
};
AtExit g_atExit;

// Makes sure this process listens in the socket folder of the current root.
void EnsureListener(Shared& s) {
  std::string root = vx::SysRootDir();
  if (root == s.root && (s.listenFd < 0 || s.owner == getpid())) return;
  Unbind(s);
  s.root = root;
  s.folder = FolderFor(root);
  s.block = 0;
  if (!s.folder.empty()) BindBlock(s);
}

bool MatchesText(const std::u16string& have, const std::u16string* want) {
  return !want || vx::EqualsNoCaseAscii(have, *want);
}

// Reads a counted UTF-16 text of a find request; absent when the count is
// all ones.
bool TakeText(const std::vector<BYTE>& p, size_t* at, std::u16string* out, bool* present) {
  uint32_t n;
  if (p.size() - *at < 4) return false;
  memcpy(&n, p.data() + *at, 4);
  *at += 4;
  *present = n != UINT32_MAX;
  if (!*present) return true;
  if (n > (p.size() - *at) / 2) return false;
  out->resize(n);
  memcpy(out->data(), p.data() + *at, n * 2u);
  *at += n * 2u;
  return true;
}

void PutText(std::vector<BYTE>& p, const char16_t* t) {
  uint32_t n = t ? static_cast<uint32_t>(std::char_traits<char16_t>::length(t)) : UINT32_MAX;
  const BYTE* b = reinterpret_cast<const BYTE*>(&n);
  p.insert(p.end(), b, b + 4);
  if (t) p.insert(p.end(), reinterpret_cast<const BYTE*>(t), reinterpret_cast<const BYTE*>(t + n));
}

HWND FindHere(uint32_t after, const std::u16string* cls, const std::u16string* title) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  for (auto it = s.windows.upper_bound(after); it != s.windows.end(); ++it) {
    const Entry& e = it->second;
    if (e.top && MatchesText(e.cls, cls) && MatchesText(e.title, title))
      return reinterpret_cast<HWND>(static_cast<uintptr_t>(it->first));
  }
  return nullptr;
}

// Queues a message sent by another process for the thread of its window and
// waits for its answer (0 when that thread has ended).
LRESULT SendHere(std::shared_ptr<Incoming> in) {
  Shared& s = Sh();
  std::unique_lock lk(s.mu);
  auto e = s.windows.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in->h)));
  if (e == s.windows.end()) return 0;
  auto box = s.inboxes.find(e->second.tid);
  if (box == s.inboxes.end()) return 0;
  box->second.sent.push_back(in);
  ++s.arrivals;
  s.cv.notify_all();
  s.cv.wait(lk, [&] { return in->done; });
  return in->result;
}

void Serve(int fd) {
  Request rq;
  Reply rp{};
  std::vector<BYTE> payload;
  if (!ReadAll(fd, &rq, sizeof rq) || rq.magic != kMagic || rq.len > kMaxPayload) {
    close(fd);
    return;
  }
  payload.resize(rq.len);
  if (rq.len && !ReadAll(fd, payload.data(), rq.len)) {
    close(fd);
    return;
  }
  rp.pid = static_cast<uint32_t>(getpid());
  Shared& s = Sh();
  HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(rq.hwnd));
  bool replied = false;
  bool known;
  {
    std::lock_guard lk(s.mu);
    auto it = s.windows.find(rq.hwnd);
    known = it != s.windows.end();
    if (known) rp.tid = it->second.tid;
  }
  switch (rq.kind) {
    case kFind: {
      size_t at = 0;
      std::u16string cls, title;
      bool hasCls = false, hasTitle = false;
      if (TakeText(payload, &at, &cls, &hasCls) && TakeText(payload, &at, &title, &hasTitle)) {
        HWND f = FindHere(rq.hwnd, hasCls ? &cls : nullptr, hasTitle ? &title : nullptr);
        rp.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
        rp.ok = f != nullptr;
      }
      break;
    }
    case kWho: rp.ok = known; break;
    case kPost:
      if (known) {
        // The answer goes first: the message may end this program before
        // the answer could be written.
        rp.ok = 1;
        WriteAll(fd, &rp, sizeof rp);
        replied = true;
        InboxPost(MSG{h, rq.msg, static_cast<WPARAM>(rq.wp), static_cast<LPARAM>(rq.lp), 0, {0, 0}});
      }
      break;
    case kSend:
      if (known) {
        auto in = std::make_shared<Incoming>();
        in->h = h;
        in->msg = rq.msg;
        in->wp = static_cast<WPARAM>(rq.wp);
        in->lp = static_cast<LPARAM>(rq.lp);
        in->copyData = rq.flags & kCopyData;
        in->dwData = static_cast<ULONG_PTR>(rq.data);
        in->bytes = std::move(payload);
        rp.result = SendHere(in);
        rp.ok = 1;
      }
      break;
    case kBroadcast: {
      // Every top-level window of this process, as its own thread takes it.
      // A posted broadcast is answered first, as a post is.
      if (!(rq.flags & kSent)) {
        rp.ok = 1;
        WriteAll(fd, &rp, sizeof rp);
        replied = true;
      }
      std::vector<HWND> tops;
      {
        std::lock_guard lk(s.mu);
        for (const auto& [v, e] : s.windows)
          if (e.top) tops.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(v)));
      }
      const bool text = (rq.flags & kText) && payload.size() % 2 == 0;
      for (HWND t : tops) {
        if (!(rq.flags & kSent)) {
          // A posted text cannot travel: the message goes with lParam 0.
          InboxPost(MSG{t, rq.msg, static_cast<WPARAM>(rq.wp), (rq.flags & kText) ? 0 : static_cast<LPARAM>(rq.lp),
                        0, {0, 0}});
          continue;
        }
        auto in = std::make_shared<Incoming>();
        in->h = t;
        in->msg = rq.msg;
        in->wp = static_cast<WPARAM>(rq.wp);
        in->lp = (rq.flags & kText) ? 0 : static_cast<LPARAM>(rq.lp);
        if (text) {
          in->text = true;
          in->bytes = payload;
          in->bytes.push_back(0);  // the text ends inside, whatever was sent
          in->bytes.push_back(0);
        }
        SendHere(in);
      }
      rp.ok = 1;
      break;
    }
  }
  if (!replied) WriteAll(fd, &rp, sizeof rp);
  close(fd);
}

bool HasInbox() {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  return s.inboxes.count(GetCurrentThreadId()) != 0;
}

// One request to the process owning handle block `block`.  While it waits
// for the answer the window thread keeps answering messages sent to it, so
// two programs sending to each other do not lock.
bool Ask(uint32_t block, const Request& rq, const std::vector<BYTE>& payload, Reply* rp, DWORD timeoutMs) {
  std::string folder;
  {
    Shared& s = Sh();
    std::lock_guard lk(s.mu);
    EnsureListener(s);
    if (s.folder.empty() || block == s.block) return false;
    folder = s.folder;
  }
  int fd = Connect(SocketName(folder, block));
  if (fd < 0) return false;
  bool ok = WriteAll(fd, &rq, sizeof rq) && (payload.empty() || WriteAll(fd, payload.data(), payload.size()));
  auto start = std::chrono::steady_clock::now();
  while (ok) {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, 10);
    if (r > 0) {
      ok = ReadAll(fd, rp, sizeof *rp);
      break;
    }
    if (r < 0 && errno != EINTR) ok = false;
    if (HasInbox()) RunIncoming(nullptr);
    if (timeoutMs != INFINITE &&
        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(vx::ScaledMilliseconds(timeoutMs)))
      ok = false;
  }
  close(fd);
  return ok;
}

uint32_t BlockOf(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h) >> kBlockShift); }

// True when the handle could be another process's window.
bool MaybeRemote(HWND h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v > 0xFFFFFFFFu || BlockOf(h) == 0) return false;
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  return !s.windows.count(static_cast<uint32_t>(v));
}

Request MakeRequest(Kind kind, HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return Request{kMagic, kind, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)), m, wp, lp, 0, 0, 0};
}

}  // namespace

HWND NewWindowHandle(const std::function<bool(uintptr_t)>& inUse) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  EnsureListener(s);
  OwnInbox(s);
  uintptr_t base = static_cast<uintptr_t>(s.block) << kBlockShift;
  for (;;) {
    uintptr_t v = base | s.counter;
    s.counter = (s.counter + 4) & ((1u << kBlockShift) - 1);
    if (s.counter < 0x10) s.counter = 0x10;
    if (v != reinterpret_cast<uintptr_t>(HWND_BROADCAST) && !inUse(v) && !s.windows.count(static_cast<uint32_t>(v)))
      return reinterpret_cast<HWND>(v);
  }
}

void PublishWindow(HWND h, bool topLevel, std::u16string_view cls, std::u16string_view title) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  Entry& e = s.windows[static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h))];
  e.tid = GetCurrentThreadId();
  OwnInbox(s);
  e.top = topLevel;
  if (topLevel) {
    e.cls = cls;
    e.title = title;
  }
}

void PublishTitle(HWND h, std::u16string_view title) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  auto it = s.windows.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)));
  if (it != s.windows.end() && it->second.top) it->second.title = title;
}

void UnpublishWindow(HWND h) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  s.windows.erase(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)));
  for (auto& [tid, box] : s.inboxes) {
    auto& p = box.posted;
    p.erase(std::remove_if(p.begin(), p.end(), [h](const MSG& m) { return m.hwnd == h; }), p.end());
  }
}

bool LocalWindowOwner(HWND h, DWORD* tid) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v > 0xFFFFFFFFu) return false;
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  auto it = s.windows.find(static_cast<uint32_t>(v));
  if (it == s.windows.end()) return false;
  if (tid) *tid = it->second.tid;
  return true;
}

void InboxPost(const MSG& m) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  // A window's messages go to its thread; one without a window to the poster.
  auto e = m.hwnd ? s.windows.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.hwnd))) : s.windows.end();
  Inbox& box = e != s.windows.end() ? s.inboxes[ServingThread(s, e->second)] : OwnInbox(s);
  box.posted.push_back(m);
  ++s.arrivals;
  s.cv.notify_all();
}

bool InboxPostToThread(DWORD tid, const MSG& m) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  // Only threads that made a window or looked at their queue have one.
  auto box = s.inboxes.find(tid);
  if (tid == 0 || box == s.inboxes.end()) return false;
  box->second.posted.push_back(m);
  ++s.arrivals;
  s.cv.notify_all();
  return true;
}

DWORD WindowThread(HWND h) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  auto e = s.windows.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)));
  return e == s.windows.end() ? 0 : ServingThread(s, e->second);
}

bool SendToThread(DWORD tid, HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* result) {
  auto in = std::make_shared<Incoming>();
  in->h = h;
  in->msg = m;
  in->wp = wp;
  in->lp = lp;
  Shared& s = Sh();
  std::unique_lock lk(s.mu);
  auto box = s.inboxes.find(tid);
  if (box == s.inboxes.end()) return false;
  box->second.sent.push_back(in);
  ++s.arrivals;
  s.cv.notify_all();
  // While it waits, the sender answers what is sent to it, so two threads
  // sending to each other do not lock.
  Inbox& own = OwnInbox(s);
  for (;;) {
    s.cv.wait(lk, [&] { return in->done || !own.sent.empty(); });
    if (in->done) break;
    lk.unlock();
    RunIncoming(nullptr);
    lk.lock();
  }
  if (result) *result = in->result;
  return true;
}

bool RunIncoming(const std::function<void(const MSG&)>& post) {
  Shared& s = Sh();
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<Incoming>> sent;
  {
    std::lock_guard lk(s.mu);
    Inbox& own = OwnInbox(s);
    if (post) posted.swap(own.posted);
    sent.swap(own.sent);
  }
  for (auto& in : sent) {
    LRESULT r = 0;
    if (auto deliver = Upper().deliverSent) {
      if (in->copyData) {
        COPYDATASTRUCT cds{in->dwData, static_cast<DWORD>(in->bytes.size()),
                           in->bytes.empty() ? nullptr : in->bytes.data()};
        r = deliver(in->h, in->msg, in->wp, reinterpret_cast<LPARAM>(&cds));
      } else if (in->text) {
        r = deliver(in->h, in->msg, in->wp, reinterpret_cast<LPARAM>(in->bytes.data()));
      } else {
        r = deliver(in->h, in->msg, in->wp, in->lp);
      }
    }
    std::lock_guard lk(s.mu);
    in->result = r;
    in->done = true;
    s.cv.notify_all();
  }
  for (auto& m : posted) post(m);
  return !posted.empty() || !sent.empty();
}

bool WaitIncoming(DWORD ms) {
  Shared& s = Sh();
  std::unique_lock lk(s.mu);
  Inbox& own = OwnInbox(s);
  auto ready = [&] { return !own.posted.empty() || !own.sent.empty(); };
  if (ms == INFINITE) {
    s.cv.wait(lk, ready);
    return true;
  }
  return s.cv.wait_for(lk, std::chrono::milliseconds(ms), ready);
}

bool RemoteWindow(HWND h, DWORD* pid, DWORD* tid) {
  if (!MaybeRemote(h)) return false;
  Reply rp{};
  if (!Ask(BlockOf(h), MakeRequest(kWho, h, 0, 0, 0), {}, &rp, INFINITE) || !rp.ok) return false;
  if (pid) *pid = rp.pid;
  if (tid) *tid = rp.tid;
  return true;
}

bool RemotePost(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (!MaybeRemote(h)) return false;
  Reply rp{};
  return Ask(BlockOf(h), MakeRequest(kPost, h, m, wp, lp), {}, &rp, INFINITE) && rp.ok;
}

bool RemoteSend(HWND h, UINT m, WPARAM wp, LPARAM lp, DWORD timeoutMs, LRESULT* result) {
  if (!MaybeRemote(h)) return false;
  Request rq = MakeRequest(kSend, h, m, wp, lp);
  std::vector<BYTE> payload;
  if (m == WM_COPYDATA && lp) {
    // The data goes along; the receiver gets its own copy to point at.
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (cds->cbData > kMaxPayload || (cds->cbData && !cds->lpData)) return false;
    rq.flags = kCopyData;
    rq.data = cds->dwData;
    rq.lp = 0;
    payload.assign(static_cast<const BYTE*>(cds->lpData), static_cast<const BYTE*>(cds->lpData) + cds->cbData);
    rq.len = cds->cbData;
  }
  Reply rp{};
  if (!Ask(BlockOf(h), rq, payload, &rp, timeoutMs) || !rp.ok) return false;
  if (result) *result = static_cast<LRESULT>(rp.result);
  return true;
}

namespace {

// The socket folder of the current root and this process's own block.
bool PeerFolder(std::string* folder, uint32_t* own) {
  Shared& s = Sh();
  std::lock_guard lk(s.mu);
  EnsureListener(s);
  *folder = s.folder;
  *own = s.block;
  return !folder->empty();
}

bool IsPeer(const std::string& folder, uint32_t block) {
  struct stat st;
  return lstat(SocketName(folder, block).c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

HWND RemoteFind(HWND after, const char16_t* cls, const char16_t* title) {
  std::vector<BYTE> payload;
  PutText(payload, cls);
  PutText(payload, title);
  std::string folder;
  uint32_t own;
  if (!PeerFolder(&folder, &own)) return nullptr;
  // The peers in the order of their blocks, from the block of `after` on.
  uint32_t from = after ? BlockOf(after) : 1;
  for (uint32_t b = std::max<uint32_t>(from, 1); b <= kMaxBlock; ++b) {
    if (b == own || !IsPeer(folder, b)) continue;
    Request rq = MakeRequest(kFind, b == from ? after : nullptr, 0, 0, 0);
    rq.len = static_cast<uint32_t>(payload.size());
    Reply rp{};
    if (Ask(b, rq, payload, &rp, INFINITE) && rp.ok) return reinterpret_cast<HWND>(static_cast<uintptr_t>(rp.hwnd));
  }
  return nullptr;
}

void RemoteBroadcast(bool sent, UINT m, WPARAM wp, LPARAM lp, DWORD timeoutMs) {
  std::string folder;
  uint32_t own;
  if (!PeerFolder(&folder, &own)) return;
  Request rq = MakeRequest(kBroadcast, nullptr, m, wp, lp);
  rq.flags = sent ? kSent : 0;
  std::vector<BYTE> payload;
  if ((m == WM_SETTINGCHANGE || m == WM_DEVMODECHANGE) && lp) {
    // The section, policy or printer name goes along as text, bounded.
    const auto* text = reinterpret_cast<const char16_t*>(lp);
    size_t n = 0;
    while (n < 32768 && text[n]) ++n;
    payload.assign(reinterpret_cast<const BYTE*>(text), reinterpret_cast<const BYTE*>(text + n));
    rq.flags |= kText;
    rq.lp = 0;
    rq.len = static_cast<uint32_t>(payload.size());
  }
  for (uint32_t b = 1; b <= kMaxBlock; ++b) {
    if (b == own || !IsPeer(folder, b)) continue;
    Reply rp{};
    Ask(b, rq, payload, &rp, timeoutMs);  // a peer that does not answer in time is passed over
  }
}

}  // namespace vx::user

// The sender: a document is spooled into a file of the spool folder and
// queued in the database; a sender thread of whichever process runs the
// spooler takes the oldest finished job of each printer and sends it to the printer's
// port, or to the document's own output file when it named one.  A job that
// cannot be sent to a device (the port refuses, the connection breaks) stays
// queued and is tried again; the jobs behind it wait, so the jobs of one
// printer leave in order.  A job whose file cannot be written (no such
// folder, no right, a full disk) fails: it stays in the queue with the
// reason and is never sent anywhere else, and the jobs behind it go on.  A
// job only leaves the queue once all its bytes have been delivered.  A job
// still being spooled when its process ended is removed with its spool file.
#include "despooler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <set>
#include <thread>

#include "../store/printer_rows.h"
#include "../store/spooler_internal.h"
#include "job_rows.h"
#include "port_rows.h"
#include "usb_device.h"
#include "vx/sysroot.h"

namespace vx::spl {
namespace {

enum class SendResult { kDone, kRetry, kFailed, kCancelled, kStopped };

class Despooler {
 public:
  // Called by the spooler calls: serve the current root.
  void Kick() {
    std::string root = SysRootDir();
    std::lock_guard lk(mu_);
    kick_root_ = root;
    WakeLocked();
  }

  // Called by the sender's own threads: look again, same root.
  void Wake() {
    std::lock_guard lk(mu_);
    WakeLocked();
  }

 private:
  void WakeLocked() {
    if (!started_) {
      started_ = true;
      thread_ = std::thread([this] { Run(); });
    }
    kicked_ = true;
    cv_.notify_all();
  }

 public:
  // Sends of this process stop at exit; their jobs stay queued for the next
  // spooler.  Jobs still waiting get a short while to leave first.
  ~Despooler() {
    {
      std::unique_lock lk(mu_);
      if (!started_) return;
      if (!idle_ || kicked_) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        drain_ = true;
        cv_.notify_all();
        idle_cv_.wait_until(lk, until, [&] { return idle_ && !kicked_; });
      }
      stop_ = true;
      cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  // One job being sent.  The sending thread only moves bytes: the job is
  // read from the queue before it starts, its cancellation is looked up by
  // the scheduling thread, and the outcome is written back by that thread
  // once the send is over, so one job's delivery needs no database
  // connection of its own.
  struct Send {
    DWORD id = 0;
    std::string root, spool;
    PortTarget target;
    bool keep_printed = false;
    std::atomic<bool> done{false}, cancelled{false};
    SendResult result = SendResult::kRetry;  // set before `done`
    std::string failure;
  };
  struct Worker {
    std::thread thread;
    std::shared_ptr<Send> send;
  };

  void Run() {
    std::list<Worker> workers;
    while (!stop_) {
      bool pending = true;
      std::string root;
      {
        std::lock_guard lk(mu_);
        root = kick_root_;
      }
      // Only the root the spooler was last called for is served; after a
      // switch of roots the sender waits for the next call.
      try {
        pending = SysRootDir() == root && Schedule(workers);
      } catch (...) {
      }
      // A send just recorded may free its printer's next job: look again.
      const bool recorded = Reap(workers, false);
      bool busy = !workers.empty();
      std::unique_lock lk(mu_);
      if (recorded) kicked_ = true;
      idle_ = !pending && !busy;
      if (idle_) idle_cv_.notify_all();
      if (stop_) break;
      // Poll while jobs wait (for retries and for other processes' jobs);
      // otherwise sleep until the next spooler call.
      if (pending || busy || drain_)
        cv_.wait_for(lk, std::chrono::milliseconds(pending || busy ? 50 : 1000),
                     [&] { return kicked_ || stop_.load(); });
      else
        cv_.wait(lk, [&] { return kicked_ || stop_.load() || drain_; });
      kicked_ = false;
    }
    Reap(workers, true);
  }

  // Records the sends that are over (all of them when `all`, after waiting
  // for them) and passes on cancellations to those still running; answers
  // whether it recorded any.
  bool Reap(std::list<Worker>& workers, bool all) {
    bool recorded = false;
    for (auto it = workers.begin(); it != workers.end();) {
      Send& s = *it->send;
      if (all || s.done) {
        it->thread.join();
        try {
          Record(s);
        } catch (...) {
        }
        {
          std::lock_guard lk(mine_mu_);
          mine_.erase(s.id);
        }
        it = workers.erase(it);
        recorded = true;
        continue;
      }
      try {
        if (!s.cancelled && SysRootDir() == s.root && JobCancelled(s.id)) s.cancelled = true;
      } catch (...) {
      }
      ++it;
    }
    return recorded;
  }

  // Claims the next job of every printer that can send; answers whether any
  // job still waits.
  bool Schedule(std::list<Worker>& workers) {
    EnsureSchema();
    std::string root = SysRootDir();
    long long now = NowMs();
    std::vector<DWORD> claimed;
    bool pending = false;
    DropDeadSpooling();
    {
      // Most passes find nothing: a plain read, which never waits for writers.
      SysStmt any("SELECT 1 FROM spl_jobs WHERE state IN (1, 2) LIMIT 1");
      if (any.Step() != SQLITE_ROW) return false;
    }
    {
      SysDbTxn txn;
      if (!txn.ok()) return true;
      // Jobs whose sender died go back to the queue.
      {
        SysStmt q("SELECT id, owner_pid FROM spl_jobs WHERE state=2");
        std::vector<DWORD> orphans;
        while (q.Step() == SQLITE_ROW) {
          DWORD id = static_cast<DWORD>(ColI(q, 0));
          pid_t pid = static_cast<pid_t>(ColI(q, 1));
          bool alive;
          if (pid == getpid()) {
            std::lock_guard lk(mine_mu_);
            alive = mine_.count(id) != 0;
          } else {
            alive = ProcessAlive(pid, 0);
          }
          if (!alive) orphans.push_back(id);
        }
        for (DWORD id : orphans) {
          SysStmt u("UPDATE spl_jobs SET state=1, owner_pid=0 WHERE id=? AND state=2");
          u.Bind(1, id);
          u.Step();
        }
      }
      SysStmt q(
          "SELECT j.id, j.retry_at FROM spl_jobs j JOIN spl_printers p ON p.id=j.printer_id "
          "WHERE j.state=1 AND (j.status & 513)=0 AND (p.status & 1)=0 "
          "AND NOT EXISTS(SELECT 1 FROM spl_jobs k WHERE k.printer_id=j.printer_id AND k.state=2) "
          "AND NOT EXISTS(SELECT 1 FROM spl_jobs k WHERE k.printer_id=j.printer_id AND k.state=1 AND k.id<j.id "
          "AND (k.status & 513)=0) ORDER BY j.id");
      while (q.Step() == SQLITE_ROW) {
        pending = true;
        if (ColI(q, 1) <= now) claimed.push_back(static_cast<DWORD>(ColI(q, 0)));
      }
      for (DWORD id : claimed) {
        SysStmt u("UPDATE spl_jobs SET state=2, owner_pid=? WHERE id=?");
        u.Bind(1, getpid()).Bind(2, id);
        u.Step();
      }
      if (!claimed.empty()) {
        std::lock_guard lk(mine_mu_);
        mine_.insert(claimed.begin(), claimed.end());
      }
      if (!txn.Commit()) {
        std::lock_guard lk(mine_mu_);
        for (DWORD id : claimed) mine_.erase(id);
        return true;
      }
    }
    for (DWORD id : claimed) {
      auto send = Prepare(id, root);
      if (!send) {
        std::lock_guard lk(mine_mu_);
        mine_.erase(id);
        continue;
      }
      workers.push_back({std::thread([this, send] {
                           Deliver(*send);
                           send->done = true;
                           Wake();
                         }),
                         send});
    }
    return pending;
  }

  // Reads what sending job `id` needs; none when the job is gone.
  std::shared_ptr<Send> Prepare(DWORD id, const std::string& root) {
    auto j = LoadJobBrief(id);
    if (!j) return nullptr;
    auto send = std::make_shared<Send>();
    send->id = id;
    send->root = root;
    send->spool = j->spool;
    send->cancelled = (j->status & JOB_STATUS_DELETING) != 0;
    auto printer = LoadPrinterPort(j->printer_id);
    send->keep_printed = printer && (printer->attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
    if (!j->output_file.empty()) {
      send->target.kind = PortTarget::kFile;
      send->target.path = LinuxPathOf(j->output_file);
    } else if (printer) {
      send->target = ResolvePort(printer->port);
    } else {
      send->target.kind = PortTarget::kNone;
    }
    return send;
  }

  // Moves the job's bytes to its target (on the sending thread).
  void Deliver(Send& s) {
    if (SysRootDir() != s.root) {
      s.result = SendResult::kStopped;
      return;
    }
    const PortTarget& t = s.target;
    SendResult r = SendResult::kRetry;
    int fd = open(s.spool.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      CancelCheck cancelled{&s.cancelled};
      switch (t.kind) {
        case PortTarget::kNul:
          r = SendResult::kDone;
          break;
        case PortTarget::kFile:
          r = t.path.empty() ? SendResult::kRetry : SendToFile(fd, t.path, cancelled, &s.failure);
          break;
        case PortTarget::kTcp:
          r = SendToTcp(fd, t.host, t.port, cancelled);
          break;
        case PortTarget::kUsb:
          r = UsbDeviceTakeJob(fd, t.path) ? SendResult::kDone : SendResult::kRetry;
          break;
        default:
          r = SendResult::kRetry;
      }
      close(fd);
    }
    s.result = r;
  }

  // Writes the outcome of a send that is over back to the queue.
  void Record(const Send& s) {
    const DWORD id = s.id;
    const SendResult r = s.result;
    // The outcome ends the send: it may use the room the store keeps for
    // that, as the end of the job's document did.
    SysDbKeptRoom room;
    if (SysRootDir() != s.root || r == SendResult::kStopped) {
      if (SysRootDir() == s.root) {
        SysStmt u("UPDATE spl_jobs SET state=1, owner_pid=0 WHERE id=?");
        u.Bind(1, id);
        u.Step();
      }
      return;
    }
    SysDbTxn txn;
    if (r == SendResult::kDone && s.keep_printed && !JobCancelled(id)) {
      SysStmt u("UPDATE spl_jobs SET state=3, owner_pid=0, status=status & ~2 WHERE id=?");
      u.Bind(1, id);
      u.Step();
    } else if (r == SendResult::kDone || r == SendResult::kCancelled || JobCancelled(id)) {
      DeleteJob(id);
    } else if (r == SendResult::kFailed) {
      SysStmt u("UPDATE spl_jobs SET state=4, owner_pid=0, status=status & ~2, failure=? WHERE id=?");
      u.Bind(1, s.failure).Bind(2, id);
      u.Step();
    } else {
      SysStmt a("SELECT attempts FROM spl_jobs WHERE id=?");
      a.Bind(1, id);
      long long attempts = a.Step() == SQLITE_ROW ? ColI(a, 0) : 0;
      long long delay = std::min<long long>(2000, 50LL << std::min<long long>(attempts, 6));
      SysStmt u(
          "UPDATE spl_jobs SET state=1, owner_pid=0, status=status|2, attempts=attempts+1, retry_at=? WHERE id=?");
      u.Bind(1, NowMs() + delay).Bind(2, id);
      u.Step();
    }
    txn.Commit();
  }

  // Checks for cancellation at most every 100 ms.
  // A send stops at its next chunk once the scheduling thread has seen the
  // job cancelled.
  struct CancelCheck {
    const std::atomic<bool>* flag;
    bool operator()() const { return flag->load(); }
  };

  // A file that cannot be written fails the job, with the reason in `failure`.
  SendResult SendToFile(int src, const std::string& path, CancelCheck& cancelled, std::string* failure) {
    auto failed = [&](const char* what, int err) {
      *failure = std::string(what) + " " + path + ": " + strerror(err);
      return SendResult::kFailed;
    };
    // Not blocking on open: a FIFO nobody reads fails instead of waiting for ever.
    int out = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (out < 0) return failed("cannot open", errno);
    const int flags = fcntl(out, F_GETFL);
    if (flags != -1) fcntl(out, F_SETFL, flags & ~O_NONBLOCK);
    // One job at a time per file, so jobs of printers sharing it do not mix.
    flock(out, LOCK_EX);
    struct stat st;
    off_t start = fstat(out, &st) == 0 ? st.st_size : 0;
    // Left unfilled: a small job touches only the pages it is read into.
    constexpr size_t kChunk = size_t(1) << 18;
    std::unique_ptr<char[]> buf(new char[kChunk]);
    SendResult r = SendResult::kDone;
    for (;;) {
      if (stop_) {
        r = SendResult::kStopped;
        break;
      }
      if (cancelled()) {
        r = SendResult::kCancelled;
        break;
      }
      ssize_t n = read(src, buf.get(), kChunk);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        r = SendResult::kRetry;
        break;
      }
      ssize_t off = 0;
      while (off < n) {
        ssize_t w = write(out, buf.get() + off, static_cast<size_t>(n - off));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          r = failed("cannot write", w < 0 ? errno : ENOSPC);
          break;
        }
        off += w;
      }
      if (r != SendResult::kDone) break;
    }
    if (r == SendResult::kDone && fsync(out) != 0 && errno != EINVAL) r = failed("cannot write", errno);
    // A job that did not get out whole leaves nothing behind.
    if (r != SendResult::kDone && ftruncate(out, start) != 0 && r != SendResult::kFailed) r = SendResult::kRetry;
    flock(out, LOCK_UN);
    close(out);
    return r;
  }

  // Waits for a socket event in slices, so exit and cancellation are seen.
  // Answers 1 ready, 0 gave up (stop or cancel), -1 timeout.
  int WaitFd(int fd, short events, int timeout_ms, CancelCheck& cancelled, SendResult& why) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (stop_) {
        why = SendResult::kStopped;
        return 0;
      }
      if (cancelled()) {
        why = SendResult::kCancelled;
        return 0;
      }
      pollfd p{fd, events, 0};
      int rc = poll(&p, 1, 100);
      if (rc > 0) return 1;
      if (rc < 0 && errno != EINTR) return -1;
      if (std::chrono::steady_clock::now() >= end) return -1;
    }
  }

  SendResult SendToTcp(int src, const std::string& host, int port, CancelCheck& cancelled) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = AF_UNSPEC;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) return SendResult::kRetry;
    int s = -1;
    SendResult why = SendResult::kRetry;
    for (addrinfo* a = res; a && s < 0; a = a->ai_next) {
      s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (s < 0) continue;
      int rc = connect(s, a->ai_addr, a->ai_addrlen);
      if (rc != 0 && errno == EINPROGRESS) {
        int w = WaitFd(s, POLLOUT, 10000, cancelled, why);
        int err = 0;
        socklen_t len = sizeof err;
        if (w == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) rc = 0;
        if (w == 0) {
          close(s);
          freeaddrinfo(res);
          return why;
        }
      }
      if (rc != 0) {
        close(s);
        s = -1;
      }
    }
    freeaddrinfo(res);
    if (s < 0) return SendResult::kRetry;
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    std::vector<char> buf(1 << 16);
    SendResult r = SendResult::kDone;
    for (bool eof = false; !eof && r == SendResult::kDone;) {
      ssize_t n = read(src, buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        r = SendResult::kRetry;
        break;
      }
      if (n == 0) {
        eof = true;
        break;
      }
      ssize_t off = 0;
      while (off < n) {
        ssize_t w = send(s, buf.data() + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
        if (w > 0) {
          off += w;
          continue;
        }
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
          int rc = WaitFd(s, POLLOUT, 60000, cancelled, why);
          if (rc == 1) continue;
          r = rc == 0 ? why : SendResult::kRetry;
        } else {
          r = SendResult::kRetry;
        }
        break;
      }
    }
    if (r == SendResult::kDone) {
      // The job counts as sent once the device has acknowledged every byte
      // (or has read it all and closed).
      shutdown(s, SHUT_WR);
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (;;) {
        int unacked = 0;
        if (ioctl(s, SIOCOUTQ, &unacked) == 0 && unacked == 0) break;
        if (std::chrono::steady_clock::now() >= end) {
          r = SendResult::kRetry;
          break;
        }
        int rc = WaitFd(s, POLLIN, 50, cancelled, why);
        if (rc == 0) {
          r = why;
          break;
        }
        if (rc == 1) {
          char tmp[512];
          ssize_t n = recv(s, tmp, sizeof tmp, 0);
          if (n < 0 && errno != EAGAIN && errno != EINTR) {
            r = SendResult::kRetry;  // reset before everything was taken
            break;
          }
          if (n == 0) {
            if (ioctl(s, SIOCOUTQ, &unacked) == 0 && unacked == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }
      }
    }
    close(s);
    return r;
  }

  std::mutex mu_;
  std::mutex mine_mu_;
  std::set<DWORD> mine_;  // jobs this process's workers are sending
  std::condition_variable cv_, idle_cv_;
  bool started_ = false, kicked_ = false, idle_ = false, drain_ = false;
  std::string kick_root_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

Despooler& TheDespooler() {
  static Despooler d;
  return d;
}

}  // namespace

void KickDespooler() { TheDespooler().Kick(); }

}  // namespace vx::spl

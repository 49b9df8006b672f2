// Jobs: a document is spooled into a file of the spool folder and queued in
// the database; a sender thread of whichever process runs the spooler takes
// the oldest finished job of each printer and sends it to the printer's
// port, or to the document's own output file when it named one.  A job that
// cannot be sent to a device (the port refuses, the connection breaks) stays
// queued and is tried again; the jobs behind it wait, so the jobs of one
// printer leave in order.  A job whose file cannot be written (no such
// folder, no right, a full disk) fails: it stays in the queue with the
// reason and is never sent anywhere else, and the jobs behind it go on.  A
// job only leaves the queue once all its bytes have been delivered.  A job
// still being spooled when its process ended is removed with its spool file.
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
#include <memory>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <map>
#include <set>
#include <thread>

#include "printers.h"
#include "spooler_internal.h"
#include "vx/sysroot.h"

namespace vx::spl {
namespace {

// These values are stored in spl_jobs and appear as bare numbers in the SQL below, so they cannot
// be renumbered. A job goes from 0 to 1 when its document ends and to 2 when claimed; then it is
// deleted, kept as 3, failed as 4, or put back to 1.
enum JobStateKind { kSpooling = 0, kReady = 1, kPrinting = 2, kPrinted = 3, kFailed = 4 };

// Wall clock time, since submitted and retry_at are stored in the database and compared by other
// processes, where a steady clock's value might mean nothing.
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A snapshot of one row, not a live view: state and status may change in the database right after
// loading. Code that acts on them later repeats the check in its SQL or through JobCancelled.
struct JobRow {
  DWORD id = 0;
  long long printer_id = 0;
  std::u16string printer_name, document, output_file, datatype, user, machine;
  int state = 0;
  DWORD status = 0, priority = 1, pages = 0;
  long long size = 0, submitted = 0;
  std::string spool;
  std::vector<BYTE> devmode;
  std::u16string driver, print_processor;
  std::u16string failure;  // why a failed job could not be delivered
  DWORD position = 0;
};

// JobOf reads these columns by index, so both must change together. The driver and print processor
// are looked up in the printer's row, so they show its present settings and not those at
// submission.
const char* kJobCols =
    "id, printer_id, printer_name, document, output_file, datatype, user, machine, state, status, priority, "
    "pages, size, submitted, spool, devmode, (SELECT driver_name FROM spl_printers p WHERE p.id=printer_id), "
    "(SELECT print_processor FROM spl_printers p WHERE p.id=printer_id), failure";

JobRow JobOf(SysStmt& q) {
  JobRow j;
  j.id = static_cast<DWORD>(ColI(q, 0));
  j.printer_id = ColI(q, 1);
  j.printer_name = ColW(q, 2);
  j.document = ColW(q, 3);
  j.output_file = ColW(q, 4);
  j.datatype = ColW(q, 5);
  j.user = ColW(q, 6);
  j.machine = ColW(q, 7);
  j.state = static_cast<int>(ColI(q, 8));
  j.status = static_cast<DWORD>(ColI(q, 9));
  j.priority = static_cast<DWORD>(ColI(q, 10));
  j.pages = static_cast<DWORD>(ColI(q, 11));
  j.size = ColI(q, 12);
  j.submitted = ColI(q, 13);
  j.spool = ColS(q, 14);
  j.devmode = ColBlob(q, 15);
  j.driver = ColW(q, 16);
  j.print_processor = ColW(q, 17);
  j.failure = ColW(q, 18);
  return j;
}

// Ordering by id is the order of submission. Positions count from 1 over all jobs of the printer,
// including printed and failed ones.
std::vector<JobRow> LoadJobs(long long printer_id) {
  EnsureSchema();
  SysStmt q((std::string("SELECT ") + kJobCols + " FROM spl_jobs WHERE printer_id=? ORDER BY id").c_str());
  q.Bind(1, printer_id);
  std::vector<JobRow> out;
  while (q.Step() == SQLITE_ROW) {
    out.push_back(JobOf(q));
    out.back().position = static_cast<DWORD>(out.size());
  }
  return out;
}

// Position stays 0 here, because it depends on the other jobs of the queue.
std::optional<JobRow> LoadJob(DWORD id) {
  EnsureSchema();
  SysStmt q((std::string("SELECT ") + kJobCols + " FROM spl_jobs WHERE id=?").c_str());
  q.Bind(1, id);
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  return JobOf(q);
}

// Removes a job and its spool file; drops a printer waiting for its queue to
// empty when this was its last job.
void DeleteJob(DWORD id) {
  // The row is read before it is deleted, as the spool path and printer id are needed afterwards.
  // An id already gone is no error.
  auto j = LoadJob(id);
  if (!j) return;
  {
    SysStmt q("DELETE FROM spl_jobs WHERE id=?");
    q.Bind(1, id);
    q.Step();
  }
  if (!j->spool.empty()) unlink(j->spool.c_str());
  // A printer waiting for its queue to empty goes with its key, at once
  // (inside the caller's transaction when there is one).
  sqlite3* db = SysDb();
  // A savepoint works both inside an open transaction and without one, so callers of either kind
  // can use DeleteJob.
  if (!db || sqlite3_exec(db, "SAVEPOINT printer_gone", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  bool ok = true;
  {
    // The inner scope finishes this statement before the savepoint is rolled back or released. Bit
    // 4 is PRINTER_STATUS_PENDING_DELETION, and the printer goes only if no job in any state is
    // left.
    SysStmt p(
        "SELECT name FROM spl_printers WHERE id=?1 AND (status & 4)<>0 AND NOT EXISTS(SELECT 1 FROM spl_jobs "
        "WHERE printer_id=?1)");
    p.Bind(1, j->printer_id);
    if (p.Step() == SQLITE_ROW) ok = RemovePrinterRecord(j->printer_id, ColW(p, 0)) == ERROR_SUCCESS;
  }
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE after it is
  // needed in both cases.
  if (!ok) sqlite3_exec(db, "ROLLBACK TO printer_gone", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "RELEASE printer_gone", nullptr, nullptr, nullptr);
}

// A missing row counts as cancelled, so a sender or writer whose job was deleted elsewhere stops
// as well.
bool JobCancelled(DWORD id) {
  SysStmt q("SELECT status FROM spl_jobs WHERE id=?");
  q.Bind(1, id);
  if (q.Step() != SQLITE_ROW) return true;
  return (ColI(q, 0) & JOB_STATUS_DELETING) != 0;
}

// Converts milliseconds since 1970 to UTC. The value 1500 gives second 1 and 500 milliseconds; tm
// counts years from 1900 and months from 0, hence the two additions.
SYSTEMTIME SystemTimeOf(long long ms) {
  time_t secs = static_cast<time_t>(ms / 1000);
  struct tm tm;
  gmtime_r(&secs, &tm);
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = static_cast<WORD>(ms % 1000);
  return st;
}

// The spooling, printing and printed flags are not kept in the status column but derived from the
// state. A failed job has its stored error bit cleared, and the state supplies it again here.
DWORD ShownStatus(const JobRow& j) {
  DWORD s = j.status;
  if (j.state == kSpooling) s |= JOB_STATUS_SPOOLING;
  if (j.state == kPrinting) s |= JOB_STATUS_PRINTING;
  if (j.state == kPrinted) s |= JOB_STATUS_PRINTED;
  if (j.state == kFailed) s |= JOB_STATUS_ERROR;
  return s;
}

// When process `pid` started (clock ticks since boot), so that a later
// process given the same number is not taken for it; 0 when unknown.
long long ProcessStart(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "re");
  if (!f) return 0;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command name in parentheses may hold anything: fields follow the last ')'.
  const char* p = std::strrchr(buf, ')');
  if (!p) return 0;
  // State is field 3; the start time is field 22.
  long long start = 0;
  // p stands on the ')' that ends field 2, and each space opens the next field. The 20th space
  // makes it 22 and the loop steps once more, leaving p on the first digit of the start time.
  int field = 2;
  for (++p; *p && field < 22; ++p)
    if (*p == ' ') ++field;
  if (field == 22) start = std::strtoll(p, nullptr, 10);
  return start;
}

// Signal 0 only tests for the process, and EPERM means that it exists under another user. A start
// of 0 means unknown and skips the comparison, so then the pid alone decides.
bool ProcessAlive(pid_t pid, long long start) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  return start == 0 || ProcessStart(pid) == start;
}

// Removes the jobs still spooling whose process has ended (it died or was
// killed before it could finish or abort its document).
void DropDeadSpooling() {
  // Candidates are gathered with a plain read, and the transaction is opened only if there are
  // any. That keeps the usual empty pass cheap for Schedule and EnumJobsW, which call this often.
  EnsureSchema();
  std::vector<DWORD> dead;
  {
    SysStmt q("SELECT id, owner_pid, owner_start FROM spl_jobs WHERE state=0 AND owner_pid>0");
    while (q.Step() == SQLITE_ROW) {
      pid_t pid = static_cast<pid_t>(ColI(q, 1));
      // Jobs of this very process are passed over: their documents may still be open on a handle.
      if (pid != getpid() && !ProcessAlive(pid, ColI(q, 2))) dead.push_back(static_cast<DWORD>(ColI(q, 0)));
    }
  }
  if (dead.empty()) return;
  SysDbTxn txn;
  if (!txn.ok()) return;
  for (DWORD id : dead) {
    // The state is checked again inside the transaction, because the job may have been finished or
    // removed since the list was made.
    SysStmt again("SELECT 1 FROM spl_jobs WHERE id=? AND state=0");
    again.Bind(1, id);
    if (again.Step() == SQLITE_ROW) DeleteJob(id);
  }
  txn.Commit();
}

// ---- sending --------------------------------------------------------------

enum class SendResult { kDone, kRetry, kFailed, kCancelled, kStopped };

// One scheduler thread claims jobs and starts a worker thread for each. mu_ guards the wake-up
// flags and kick_root_, mine_mu_ guards mine_, and stop_ is atomic because workers read it without
// a lock.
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
  // The caller must hold mu_. The thread starts on the first wake-up, so a process that queues
  // nothing has none. kicked_ stays set until Run has seen it, so a wake-up that arrives during a
  // pass is not lost.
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
      // No thread was ever started, so there is nothing to drain or join.
      if (!started_) return;
      if (!idle_ || kicked_) {
        // drain_ gets Run out of its open-ended wait, and the destructor waits at most 5 seconds
        // for the queue to empty.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        drain_ = true;
        cv_.notify_all();
        idle_cv_.wait_until(lk, until, [&] { return idle_ && !kicked_; });
      }
      // Set under mu_ so that Run cannot miss it between testing its condition and going to sleep.
      // The lock is given up before the join, since Run needs it to leave its loop.
      stop_ = true;
      cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  // done is set by the worker near its end, so Run can join finished workers without being held up
  // by those still sending. The flag is shared because the thread holds its own copy.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void Run() {
    std::list<Worker> workers;
    while (!stop_) {
      // Stays true if Schedule throws, so after an error the loop polls again soon instead of
      // sleeping until the next call.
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
      for (auto it = workers.begin(); it != workers.end();) {
        if (*it->done) {
          it->thread.join();
          it = workers.erase(it);
        } else {
          ++it;
        }
      }
      bool busy = !workers.empty();
      std::unique_lock lk(mu_);
      // Idle means that no job waits and no worker runs; the destructor waits for this. Workers
      // were reaped just above, so busy counts those not yet done.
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
      // Cleared under the lock right after waking; a kick from here on sets it again and cuts the
      // next wait short.
      kicked_ = false;
    }
    // Workers still sending see stop_ at their next check, which bounds these joins.
    for (auto& w : workers) w.thread.join();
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
      // Without a transaction nothing is known about the queue, so the answer is that jobs wait
      // and Run tries again shortly.
      if (!txn.ok()) return true;
      // Jobs whose sender died go back to the queue.
      {
        SysStmt q("SELECT id, owner_pid FROM spl_jobs WHERE state=2");
        std::vector<DWORD> orphans;
        while (q.Step() == SQLITE_ROW) {
          DWORD id = static_cast<DWORD>(ColI(q, 0));
          pid_t pid = static_cast<pid_t>(ColI(q, 1));
          bool alive;
          // This process is plainly alive, so for its own jobs mine_ tells whether a worker still
          // has them. For other processes the pid is tested, with start 0 because a claim records
          // no start time.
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
      // Yields at most one job per printer. Status mask 513 is paused (1) plus blocked by device
      // query (512), and printer bit 1 is paused. With job 7 paused and 8 and 9 ready, 8 is chosen
      // and 9 waits, while a job in state 2 holds back the whole printer. Priority plays no part.
      SysStmt q(
          "SELECT j.id, j.retry_at FROM spl_jobs j JOIN spl_printers p ON p.id=j.printer_id "
          "WHERE j.state=1 AND (j.status & 513)=0 AND (p.status & 1)=0 "
          "AND NOT EXISTS(SELECT 1 FROM spl_jobs k WHERE k.printer_id=j.printer_id AND k.state=2) "
          "AND NOT EXISTS(SELECT 1 FROM spl_jobs k WHERE k.printer_id=j.printer_id AND k.state=1 AND k.id<j.id "
          "AND (k.status & 513)=0) ORDER BY j.id");
      while (q.Step() == SQLITE_ROW) {
        pending = true;
        // A job whose retry time lies ahead is not claimed but still counts as pending. It also
        // keeps later jobs of its printer back, since the query sees it as the oldest ready one.
        if (ColI(q, 1) <= now) claimed.push_back(static_cast<DWORD>(ColI(q, 0)));
      }
      for (DWORD id : claimed) {
        // The claim is made in the transaction that chose the job; state 2 then keeps other
        // spoolers from choosing this printer until the job is settled.
        SysStmt u("UPDATE spl_jobs SET state=2, owner_pid=? WHERE id=?");
        u.Bind(1, getpid()).Bind(2, id);
        u.Step();
      }
      if (!claimed.empty()) {
        std::lock_guard lk(mine_mu_);
        // Entered before the commit and taken out again if that fails, so a committed claim of
        // this process has an entry for as long as its worker runs.
        mine_.insert(claimed.begin(), claimed.end());
      }
      if (!txn.Commit()) {
        std::lock_guard lk(mine_mu_);
        for (DWORD id : claimed) mine_.erase(id);
        return true;
      }
    }
    // Threads start only after the commit, when the claims are in the database and the transaction
    // no longer needs to be held.
    for (DWORD id : claimed) {
      auto done = std::make_shared<std::atomic<bool>>(false);
      workers.push_back({std::thread([this, id, root, done] {
                           SendJob(id, root);
                           {
                             std::lock_guard lk(mine_mu_);
                             // Removed whatever SendJob did. If it ended without recording a
                             // result, the row is still in state 2, and the next pass finds it
                             // missing from mine_ and puts it back in the queue.
                             mine_.erase(id);
                           }
                           *done = true;
                           Wake();
                         }),
                         done});
    }
    return pending;
  }

  void SendJob(DWORD id, const std::string& root) {
    // A job id has meaning only in the database of its own root. After a switch the same number
    // could belong to another job, so nothing is read or written.
    if (SysRootDir() != root) return;
    auto j = LoadJob(id);
    if (!j) return;
    auto printer = LoadPrinter(j->printer_id);
    PortTarget t;
    // The document's own output file takes precedence over the port, and such a job can be sent
    // even when the printer's row is gone.
    if (!j->output_file.empty()) {
      t.kind = PortTarget::kFile;
      t.path = LinuxPathOf(j->output_file);
    } else if (printer) {
      t = ResolvePort(printer->port);
    }
    // The starting value also covers a spool file that cannot be opened: the job is tried again
    // later.
    SendResult r = SendResult::kRetry;
    std::string failure;
    int fd = open(j->spool.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      switch (t.kind) {
        case PortTarget::kNul:
          // The null port takes the job without reading it.
          r = SendResult::kDone;
          break;
        case PortTarget::kFile:
          r = t.path.empty() ? SendResult::kRetry : SendToFile(fd, t.path, id, &failure);
          break;
        case PortTarget::kTcp:
          r = SendToTcp(fd, t.host, t.port, id);
          break;
        case PortTarget::kUsb:
          r = UsbDeviceTakeJob(fd, t.path) ? SendResult::kDone : SendResult::kRetry;
          break;
        default:
          r = SendResult::kRetry;
      }
      close(fd);
    }
    // A send stopped by process exit goes back to ready without counting as an attempt or showing
    // an error. After a switch of roots even that update is left out, as it would reach the wrong
    // database.
    if (SysRootDir() != root || r == SendResult::kStopped) {
      if (SysRootDir() == root) {
        SysStmt u("UPDATE spl_jobs SET state=1, owner_pid=0 WHERE id=?");
        u.Bind(1, id);
        u.Step();
      }
      return;
    }
    SysDbTxn txn;
    // A printer that keeps printed jobs holds the job in state 3 with its spool file, so it can be
    // restarted. A cancellation that arrived during the send overrides this and deletes the job.
    if (r == SendResult::kDone && !JobCancelled(id) && printer &&
        (printer->attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS)) {
      SysStmt u("UPDATE spl_jobs SET state=3, owner_pid=0, status=status & ~2 WHERE id=?");
      u.Bind(1, id);
      u.Step();
    } else if (r == SendResult::kDone || r == SendResult::kCancelled || JobCancelled(id)) {
      DeleteJob(id);
    } else if (r == SendResult::kFailed) {
      SysStmt u("UPDATE spl_jobs SET state=4, owner_pid=0, status=status & ~2, failure=? WHERE id=?");
      u.Bind(1, failure).Bind(2, id);
      u.Step();
    } else {
      // The wait doubles with each attempt: 50, 100, 200, 400, 800 and 1600 ms for attempts 0 to
      // 5, then 50 << 6 = 3200 is cut to 2000. Limiting the shift to 6 keeps a large count from
      // overflowing.
      SysStmt a("SELECT attempts FROM spl_jobs WHERE id=?");
      a.Bind(1, id);
      long long attempts = a.Step() == SQLITE_ROW ? ColI(a, 0) : 0;
      long long delay = std::min<long long>(2000, 50LL << std::min<long long>(attempts, 6));
      // Error bit 2 is shown while the job waits, but it is outside the 513 mask, so the job can
      // still be claimed once retry_at has passed.
      SysStmt u(
          "UPDATE spl_jobs SET state=1, owner_pid=0, status=status|2, attempts=attempts+1, retry_at=? WHERE id=?");
      u.Bind(1, NowMs() + delay).Bind(2, id);
      u.Step();
    }
    txn.Commit();
  }

  // Checks for cancellation at most every 100 ms.
  struct CancelCheck {
    DWORD id;
    // Starts at the clock's zero point, so the first call looks in the database at once.
    std::chrono::steady_clock::time_point next{};
    bool operator()() {
      auto now = std::chrono::steady_clock::now();
      if (now < next) return false;
      next = now + std::chrono::milliseconds(100);
      return JobCancelled(id);
    }
  };

  // A file that cannot be written fails the job, with the reason in `failure`.
  SendResult SendToFile(int src, const std::string& path, DWORD id, std::string* failure) {
    // The error number comes in as an argument, taken before building the text could change errno.
    auto failed = [&](const char* what, int err) {
      *failure = std::string(what) + " " + path + ": " + strerror(err);
      return SendResult::kFailed;
    };
    // Not blocking on open: a FIFO nobody reads fails instead of waiting for ever.
    int out = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (out < 0) return failed("cannot open", errno);
    const int flags = fcntl(out, F_GETFL);
    // Only the open should not block. With the flag cleared, writes wait for a slow reader instead
    // of failing with EAGAIN.
    if (flags != -1) fcntl(out, F_SETFL, flags & ~O_NONBLOCK);
    // One job at a time per file, so jobs of printers sharing it do not mix.
    flock(out, LOCK_EX);
    struct stat st;
    // The length is taken after the lock is held, because another job may have added to the file
    // during the wait. It is the point to cut back to if this job does not get out whole.
    off_t start = fstat(out, &st) == 0 ? st.st_size : 0;
    CancelCheck cancelled{id};
    // Left unfilled: a small job touches only the pages it is read into.
    constexpr size_t kChunk = size_t(1) << 18;
    std::unique_ptr<char[]> buf(new char[kChunk]);
    SendResult r = SendResult::kDone;
    for (;;) {
      // Exit and cancellation are looked for between chunks, so one chunk of 256 KiB is written
      // out before either takes effect.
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
        // Trouble reading the spool file is not the output file's fault, so the job is retried and
        // not failed.
        r = SendResult::kRetry;
        break;
      }
      ssize_t off = 0;
      while (off < n) {
        ssize_t w = write(out, buf.get() + off, static_cast<size_t>(n - off));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          // A write that takes nothing without an error is reported as a full disk; going round
          // again could loop for ever.
          r = failed("cannot write", w < 0 ? errno : ENOSPC);
          break;
        }
        off += w;
      }
      if (r != SendResult::kDone) break;
    }
    // The job is deleted after success, so the data must be on disk first. EINVAL comes from
    // targets that cannot be synced, such as a FIFO, and is no failure.
    if (r == SendResult::kDone && fsync(out) != 0 && errno != EINVAL) r = failed("cannot write", errno);
    // A job that did not get out whole leaves nothing behind.
    if (r != SendResult::kDone && ftruncate(out, start) != 0 && r != SendResult::kFailed) r = SendResult::kRetry;
    // Unlocked only after the cut above; with the order reversed, the cut could remove what
    // another job had just added.
    flock(out, LOCK_UN);
    close(out);
    return r;
  }

  // Waits for a socket event in slices, so exit and cancellation are seen.
  // Answers 1 ready, 0 gave up (stop or cancel), -1 timeout.
  int WaitFd(int fd, short events, int timeout_ms, CancelCheck& cancelled, SendResult& why) {
    // The time limit is tested after each poll of up to 100 ms, so a shorter limit can run over:
    // 50 ms may take about 100.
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
      // An interrupted poll falls through to the time check and goes round again; other errors are
      // reported like a timeout.
      if (rc < 0 && errno != EINTR) return -1;
      if (std::chrono::steady_clock::now() >= end) return -1;
    }
  }

  SendResult SendToTcp(int src, const std::string& host, int port, DWORD id) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = AF_UNSPEC;
    addrinfo* res = nullptr;
    // A name that does not resolve is treated as a passing fault, so the job stays queued.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) return SendResult::kRetry;
    int s = -1;
    CancelCheck cancelled{id};
    SendResult why = SendResult::kRetry;
    // Tries each address in turn until one connects. s is set back to -1 after a failure, which is
    // what keeps the loop going.
    for (addrinfo* a = res; a && s < 0; a = a->ai_next) {
      s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (s < 0) continue;
      int rc = connect(s, a->ai_addr, a->ai_addrlen);
      if (rc != 0 && errno == EINPROGRESS) {
        int w = WaitFd(s, POLLOUT, 10000, cancelled, why);
        int err = 0;
        socklen_t len = sizeof err;
        // A socket also becomes writable when the connection has failed, so SO_ERROR must be read
        // to tell the two apart.
        if (w == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) rc = 0;
        // Stop or cancel ends the whole attempt, not just this address, so the address list is
        // freed here.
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
        // MSG_NOSIGNAL turns a connection closed by the device into an EPIPE error; otherwise
        // SIGPIPE could end the process.
        ssize_t w = send(s, buf.data() + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
        if (w > 0) {
          off += w;
          continue;
        }
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
          // A full send buffer is normal while a printer works. It gets 60 seconds to accept more,
          // counted afresh for each wait, so a long job is not cut off as long as it moves.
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
      // The wait for acknowledgement has its own limit of 60 seconds; a device that stays silent
      // longer gets the job again later.
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (;;) {
        int unacked = 0;
        // SIOCOUTQ gives the bytes the peer has not yet acknowledged. A successful send only means
        // that the kernel has taken the data.
        if (ioctl(s, SIOCOUTQ, &unacked) == 0 && unacked == 0) break;
        if (std::chrono::steady_clock::now() >= end) {
          r = SendResult::kRetry;
          break;
        }
        // Waiting for input doubles as the pause between checks; a timeout (-1) simply leads to
        // the next look at the queue.
        int rc = WaitFd(s, POLLIN, 50, cancelled, why);
        if (rc == 0) {
          r = why;
          break;
        }
        if (rc == 1) {
          char tmp[512];
          // Whatever the device sends back is read and dropped. Left unread, it would make every
          // later poll return at once.
          ssize_t n = recv(s, tmp, sizeof tmp, 0);
          if (n < 0 && errno != EAGAIN && errno != EINTR) {
            r = SendResult::kRetry;  // reset before everything was taken
            break;
          }
          if (n == 0) {
            if (ioctl(s, SIOCOUTQ, &unacked) == 0 && unacked == 0) break;
            // After the device has closed its side the socket stays readable, so a short sleep
            // keeps this loop from spinning until the last bytes are acknowledged.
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
  // Built on first use and destroyed when the process exits, which is when the destructor drains
  // the queue and stops the threads.
  static Despooler d;
  return d;
}

// ---- job info packing -------------------------------------------------------

BOOL PackJobs(const std::vector<JobRow>& jobs, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need, LPDWORD ret) {
  if (Level == 1)
    return PackArray<JOB_INFO_1W>(jobs, buf, cb, need, ret, [](Packer& p, JOB_INFO_1W* o, const JobRow& j) {
      o->JobId = j.id;
      o->pPrinterName = p.Str(j.printer_name);
      o->pMachineName = p.Str(j.machine);
      o->pUserName = p.Str(j.user);
      o->pDocument = p.Str(j.document);
      o->pDatatype = p.Str(j.datatype);
      // Failure text is passed only when there is some; with a null pStatus the caller goes by the
      // Status flags.
      o->pStatus = j.failure.empty() ? nullptr : p.Str(j.failure);
      o->Status = ShownStatus(j);
      o->Priority = j.priority;
      o->Position = j.position;
      o->TotalPages = j.pages;
      // Pages are not counted during the send, so this is 0 until the job is printed and then the
      // full number.
      o->PagesPrinted = j.state == kPrinted ? j.pages : 0;
      o->Submitted = SystemTimeOf(j.submitted);
    });
  if (Level == 2)
    return PackArray<JOB_INFO_2W>(jobs, buf, cb, need, ret, [](Packer& p, JOB_INFO_2W* o, const JobRow& j) {
      o->JobId = j.id;
      o->pPrinterName = p.Str(j.printer_name);
      o->pMachineName = p.Str(j.machine);
      o->pUserName = p.Str(j.user);
      o->pDocument = p.Str(j.document);
      o->pNotifyName = p.Str(j.user);
      o->pDatatype = p.Str(j.datatype);
      o->pPrintProcessor = p.Str(j.print_processor);
      o->pParameters = p.Str(std::u16string());
      o->pDriverName = p.Str(j.driver);
      o->pDevMode = p.DevMode(j.devmode);
      o->pStatus = j.failure.empty() ? nullptr : p.Str(j.failure);
      o->pSecurityDescriptor = nullptr;
      o->Status = ShownStatus(j);
      o->Priority = j.priority;
      o->Position = j.position;
      o->TotalPages = j.pages;
      // The field has 32 bits; a spool file of 4 GiB or more is shown as 0xFFFFFFFF instead of a
      // wrapped small number.
      o->Size = static_cast<DWORD>(std::min<long long>(j.size, 0xFFFFFFFF));
      o->Submitted = SystemTimeOf(j.submitted);
      o->Time = 0;
      o->PagesPrinted = j.state == kPrinted ? j.pages : 0;
    });
  if (ret) *ret = 0;
  return Fail(ERROR_INVALID_LEVEL);
}

// Creates a job row and its spool file; answers the job id (0 on failure).
DWORD CreateJob(PrinterHandle& h, const PrinterRow& printer, const std::u16string& document,
                const std::u16string& output, const std::u16string& datatype, int& fd_out, std::u16string* win_path) {
  fd_out = -1;
  std::u16string shown_printer = h.name;
  DWORD id = 0;
  {
    // The row must come first because its id names the spool file. The commit comes last, after
    // the file exists and its path is stored, so other processes do not see a job without one.
    SysDbTxn txn;
    if (!txn.ok()) return 0;
    SysStmt q(
        "INSERT INTO spl_jobs(printer_id, printer_name, document, output_file, datatype, user, machine, state, "
        "priority, submitted, devmode, owner_pid, owner_start) VALUES(?,?,?,?,?,?,?,0,?,?,?,?,?)");
    q.Bind(1, printer.id).Bind(2, U8(shown_printer)).Bind(3, U8(document)).Bind(4, U8(output));
    q.Bind(5, U8(datatype)).Bind(6, CurrentUser()).Bind(7, U8(MachineUnc()));
    // A printer without a default priority gives its jobs 1, the same default as JobRow.
    q.Bind(8, printer.default_priority ? printer.default_priority : 1).Bind(9, NowMs());
    // A DEVMODE set on the handle wins over the printer's own; with neither, the column is null.
    const std::vector<BYTE>& dm = !h.devmode.empty() ? h.devmode : printer.devmode;
    if (dm.empty())
      q.BindNull(10);
    else
      q.BindBlob(10, dm.data(), static_cast<int>(dm.size()));
    // The spooling process owns the job until it is finished: should the
    // process end first, the job and its spool file are dropped.
    q.Bind(11, getpid()).Bind(12, ProcessStart(getpid()));
    if (q.Step() != SQLITE_DONE) return 0;
    id = static_cast<DWORD>(sqlite3_last_insert_rowid(SysDb()));
    std::string name = std::to_string(id);
    // Pads the id to five digits: 42 becomes 00042, while 123456 is left as it is because the
    // count of zeros is then 5 - 5.
    name.insert(0, 5 - std::min<size_t>(5, name.size()), '0');
    std::string path = SpoolDirLinux() + "/" + name + ".SPL";
    if (win_path) *win_path = u"C:\\Windows\\System32\\spool\\PRINTERS\\" + FromUtf8(name) + u".SPL";
    // Mode 0600 keeps the document readable by its owner alone. An older file of the same name is
    // emptied.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    SysStmt u("UPDATE spl_jobs SET spool=? WHERE id=?");
    u.Bind(1, path).Bind(2, id);
    // The row will not be committed, so the file just made is removed with it.
    if (u.Step() != SQLITE_DONE || !txn.Commit()) {
      close(fd);
      unlink(path.c_str());
      return 0;
    }
    // From here the caller owns the descriptor and must close it.
    fd_out = fd;
  }
  return id;
}

// An administrator's handle controls any job, other handles only those of the current user. Names
// are compared without regard to ASCII case.
bool CanControlJob(const PrinterHandle& h, const JobRow& j) {
  return (h.access & PRINTER_ACCESS_ADMINISTER) || EqualsNoCaseAscii(U8(j.user), CurrentUser());
}

// Cancels a job: a job being sent stops at its next check.
void CancelJob(const JobRow& j) {
  // A worker or an open document still uses these jobs, so they are only marked. SendJob, or
  // FinishOpenDocument for one being spooled, sees the mark and deletes the job; any other job has
  // no user and goes at once.
  if (j.state == kPrinting || j.state == kSpooling) {
    SysStmt u("UPDATE spl_jobs SET status=status|? WHERE id=?");
    u.Bind(1, JOB_STATUS_DELETING).Bind(2, j.id);
    u.Step();
  } else {
    DeleteJob(j.id);
  }
}

}  // namespace

void KickDespooler() { TheDespooler().Kick(); }

// Counts jobs in every state, kept and failed ones included.
DWORD JobCount(long long printer_id) {
  EnsureSchema();
  SysStmt q("SELECT COUNT(*) FROM spl_jobs WHERE printer_id=?");
  q.Bind(1, printer_id);
  return q.Step() == SQLITE_ROW ? static_cast<DWORD>(ColI(q, 0)) : 0;
}

void DropPrintedJobs(long long printer_id) {
  SysDbTxn txn;
  for (auto& j : LoadJobs(printer_id))
    if (j.state == kPrinted) DeleteJob(j.id);
  txn.Commit();
}

void PurgeJobs(long long printer_id) {
  // One transaction covers the whole purge. Jobs being sent or spooled are only marked, so the
  // queue may not be empty yet when this returns.
  SysDbTxn txn;
  for (auto& j : LoadJobs(printer_id)) CancelJob(j);
  txn.Commit();
}

void FinishOpenDocument(PrinterHandle& h) {
  DWORD id;
  long long size = 0;
  {
    // The document is detached from the handle under the lock and settled after it is released, so
    // driver and database work do not hold up other calls on the handle. A second call finds
    // job_id 0 and returns.
    std::lock_guard lk(h.mu);
    if (!h.job_id) return;
    struct stat st;
    if (h.spool_fd >= 0 && fstat(h.spool_fd, &st) == 0) size = st.st_size;
    if (h.spool_fd >= 0) close(h.spool_fd);
    h.spool_fd = -1;
    id = h.job_id;
    h.job_id = 0;
    h.in_page = false;
  }
  // After a switch of roots this id would address another database, so the job is left as it is.
  if (SysRootDir() != h.root) return;
  // A printer with device queries asks its driver whether the job can
  // print; a refused job is held in the queue.
  DWORD hold = 0;
  auto printer = LoadPrinter(h.printer_id);
  auto job = LoadJob(id);
  if (printer && job && (printer->attributes & PRINTER_ATTRIBUTE_ENABLE_DEVQ)) {
    HANDLE tmp = nullptr;
    PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ACCESS_USE};
    // The driver gets a handle of its own with use access. If that cannot be opened, the job is
    // not held. All this comes before the transaction, so driver code does not run while one is
    // open.
    if (OpenByName(printer->name.c_str(), &tmp, &d)) {
      if (!DriverAcceptsJob(tmp, job->devmode)) hold = JOB_STATUS_BLOCKED_DEVQ;
      ClosePrinter(tmp);
    }
  }
  SysDbTxn txn;
  // The job may have been cancelled while it was spooled; this is where such a job is removed.
  if (JobCancelled(id)) {
    DeleteJob(id);
  } else {
    // Requiring state 0 keeps the update from reviving a job that has already moved on. The hold
    // bit is part of mask 513, so a refused job is not claimed and does not block those behind it.
    SysStmt u("UPDATE spl_jobs SET state=1, size=?, status=status|? WHERE id=? AND state=0");
    u.Bind(1, size).Bind(2, hold).Bind(3, id);
    u.Step();
  }
  txn.Commit();
  KickDespooler();
}

}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return 0;
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL), 0;
  if (!pDocInfo) return Fail(ERROR_INVALID_PARAMETER), 0;
  if (!(h->access & PRINTER_ACCESS_USE)) return Fail(ERROR_ACCESS_DENIED), 0;
  auto* di = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);  // DOC_INFO_2 starts alike
  auto printer = LoadPrinter(h->printer_id);
  if (!printer) return Fail(ERROR_INVALID_HANDLE), 0;
  if (printer->status & PRINTER_STATUS_PENDING_DELETION) return Fail(ERROR_PRINTER_DELETED), 0;
  std::lock_guard lk(h->mu);
  // A handle carries one document at a time; it must be ended or aborted before the next.
  if (h->job_id) return Fail(ERROR_INVALID_PRINTER_STATE), 0;
  // The first datatype that is set wins: the document's, the handle's, the printer's, then RAW.
  std::u16string datatype = di->pDatatype && *di->pDatatype ? W(di->pDatatype)
                            : !h->datatype.empty()          ? h->datatype
                            : !printer->datatype.empty()    ? printer->datatype
                                                            : u"RAW";
  // Only the first three letters are compared, so variants such as "RAW [FF auto]" pass too.
  if ((printer->attributes & PRINTER_ATTRIBUTE_RAW_ONLY) && !vx::EqualsNoCaseAscii(datatype.substr(0, 3), u"RAW"))
    return Fail(ERROR_INVALID_DATATYPE), 0;
  std::u16string output = W(di->pOutputFile);
  // A path that maps to no Linux file is refused now, while the caller can still be told, instead
  // of after spooling.
  if (!output.empty() && LinuxPathOf(output).empty()) return Fail(ERROR_INVALID_PARAMETER), 0;
  // A "FILE:" port asks the user for a file; without anyone to answer, the
  // document is cancelled.
  if (output.empty() && vx::EqualsNoCaseAscii(printer->port, u"FILE:")) return Fail(ERROR_CANCELLED), 0;
  int fd = -1;
  DWORD id = CreateJob(*h, *printer, W(di->pDocName), output, datatype, fd, nullptr);
  if (!id) return Fail(ERROR_NO_SPOOL_SPACE), 0;
  h->job_id = id;
  h->spool_fd = fd;
  h->job_failed = false;
  h->in_page = false;
  return id;
}

BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  std::lock_guard lk(h->mu);
  if (!h->job_id) return Fail(ERROR_SPL_NO_STARTDOC);
  h->in_page = true;
  // Pages are counted as they start, so a page left without its EndPagePrinter is included.
  vx::SysStmt u("UPDATE spl_jobs SET pages=pages+1 WHERE id=?");
  u.Bind(1, h->job_id);
  u.Step();
  return TRUE;
}

BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  std::lock_guard lk(h->mu);
  if (!h->job_id) return Fail(ERROR_SPL_NO_STARTDOC);
  h->in_page = false;
  return TRUE;
}

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcWritten || (!pBuf && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
  *pcWritten = 0;
  // Limits the database lookup to one per 100 ms and thread, as programs may write in very small
  // pieces.
  thread_local std::chrono::steady_clock::time_point next_check{};
  std::lock_guard lk(h->mu);
  if (!h->job_id) return Fail(ERROR_SPL_NO_STARTDOC);
  auto now = std::chrono::steady_clock::now();
  if (!h->job_failed && now >= next_check) {
    next_check = now + std::chrono::milliseconds(100);
    // Once noticed, the cancellation sticks in job_failed, and later writes fail without another
    // lookup until the next StartDocPrinter clears it.
    if (JobCancelled(h->job_id)) h->job_failed = true;
  }
  if (h->job_failed) return Fail(ERROR_PRINT_CANCELLED);
  const char* p = static_cast<const char*>(pBuf);
  DWORD left = cbBuf;
  while (left) {
    ssize_t w = write(h->spool_fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return Fail(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    // A write may take only part of the data; the loop goes on with the rest.
    p += w;
    left -= static_cast<DWORD>(w);
  }
  *pcWritten = cbBuf;
  return TRUE;
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  {
    std::lock_guard lk(h->mu);
    if (!h->job_id) return Fail(ERROR_SPL_NO_STARTDOC);
  }
  // The block above has released h->mu, which FinishOpenDocument locks itself.
  FinishOpenDocument(*h);
  return TRUE;
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  std::lock_guard lk(h->mu);
  if (!h->job_id) return Fail(ERROR_SPL_NO_STARTDOC);
  if (h->spool_fd >= 0) close(h->spool_fd);
  h->spool_fd = -1;
  // Removes the row and the spool file together; the descriptor was closed first, so nothing still
  // writes to it.
  DeleteJob(h->job_id);
  h->job_id = 0;
  h->in_page = false;
  return TRUE;
}

BOOL WINAPI AddJobW(HANDLE hPrinter, DWORD Level, LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  auto printer = LoadPrinter(h->printer_id);
  if (!printer) return Fail(ERROR_INVALID_HANDLE);
  // The size is known before any job is made: the path has a fixed shape.
  std::u16string probe = u"C:\\Windows\\System32\\spool\\PRINTERS\\0000000000.SPL";
  // Room is reckoned for a ten-digit file name, which fits the largest DWORD id, 4294967295. The
  // size asked for thus does not depend on the id, and a call that only asks for it creates no
  // job.
  DWORD need = static_cast<DWORD>(sizeof(ADDJOB_INFO_1W) + (probe.size() + 1) * sizeof(WCHAR));
  *pcbNeeded = need;
  if (!pData || cbBuf < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
  int fd = -1;
  std::u16string path;
  std::u16string datatype = !h->datatype.empty() ? h->datatype : printer->datatype;
  DWORD id = CreateJob(*h, *printer, u"", u"", datatype, fd, &path);
  if (!id) return Fail(ERROR_NO_SPOOL_SPACE);
  // The caller writes the file through the returned path, not through this descriptor. The job
  // stays in state 0 until ScheduleJob.
  close(fd);
  // Strings are packed behind the fixed structure, so Path points into the caller's own buffer.
  Packer p(pData, sizeof(ADDJOB_INFO_1W));
  auto* info = reinterpret_cast<ADDJOB_INFO_1W*>(pData);
  info->Path = p.Str(path);
  info->JobId = id;
  return TRUE;
}

BOOL WINAPI ScheduleJob(HANDLE hPrinter, DWORD JobId) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  auto j = LoadJob(JobId);
  // The job must belong to this printer and still be spooling, so scheduling it a second time
  // fails.
  if (!j || j->printer_id != h->printer_id || j->state != 0) return Fail(ERROR_SPL_NO_ADDJOB);
  struct stat st;
  // The size is read from the file because the caller wrote it directly; a missing file counts as
  // 0 bytes.
  long long size = stat(j->spool.c_str(), &st) == 0 ? st.st_size : 0;
  vx::SysStmt u("UPDATE spl_jobs SET state=1, size=? WHERE id=? AND state=0");
  u.Bind(1, size).Bind(2, JobId);
  u.Step();
  KickDespooler();
  return TRUE;
}

BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  // The whole queue is loaded for one job because Position comes from its place in the list.
  for (auto& j : LoadJobs(h->printer_id))
    if (j.id == JobId) return PackJobs({j}, Level, pJob, cbBuf, pcbNeeded, nullptr);
  return Fail(ERROR_INVALID_PARAMETER);
}

BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  DropDeadSpooling();
  auto all = LoadJobs(h->printer_id);
  std::vector<JobRow> pick;
  // FirstJob counts from 0. With four jobs, FirstJob 2 and NoJobs 3 give the last two; a start
  // past the end gives an empty list, not an error.
  for (size_t i = FirstJob; i < all.size() && pick.size() < NoJobs; i++) pick.push_back(all[i]);
  return PackJobs(pick, Level, pJob, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  auto j = LoadJob(JobId);
  if (!j || j->printer_id != h->printer_id) return Fail(ERROR_INVALID_PARAMETER);
  if (!CanControlJob(*h, *j)) return Fail(ERROR_ACCESS_DENIED);
  // Levels 1 and 2 store the name and priority first, and Command is then carried out as well.
  // Level 0 carries only the command.
  if (Level == 1 || Level == 2) {
    if (!pJob) return Fail(ERROR_INVALID_PARAMETER);
    const WCHAR* doc = Level == 1 ? reinterpret_cast<JOB_INFO_1W*>(pJob)->pDocument
                                  : reinterpret_cast<JOB_INFO_2W*>(pJob)->pDocument;
    DWORD prio = Level == 1 ? reinterpret_cast<JOB_INFO_1W*>(pJob)->Priority
                            : reinterpret_cast<JOB_INFO_2W*>(pJob)->Priority;
    if (prio > MAX_PRIORITY) return Fail(ERROR_INVALID_PARAMETER);
    // A null document name keeps the stored one through COALESCE, and a priority of 0 keeps the
    // present one.
    vx::SysStmt u("UPDATE spl_jobs SET document=COALESCE(?, document), priority=? WHERE id=?");
    BindOptW(u, 1, doc);
    u.Bind(2, prio ? prio : j->priority).Bind(3, JobId);
    u.Step();
  } else if (Level != 0) {
    return Fail(ERROR_INVALID_LEVEL);
  }
  switch (Command) {
    case 0:
      break;
    case JOB_CONTROL_PAUSE:
    case JOB_CONTROL_RESUME: {
      // Bit 1 is the paused flag that Schedule's query skips. A job already being sent is not
      // interrupted, as SendJob does not look at this bit.
      vx::SysStmt u(Command == JOB_CONTROL_PAUSE ? "UPDATE spl_jobs SET status=status|1 WHERE id=?"
                                                 : "UPDATE spl_jobs SET status=status&~1 WHERE id=?");
      u.Bind(1, JobId);
      u.Step();
      KickDespooler();
      break;
    }
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      CancelJob(*j);
      break;
    case JOB_CONTROL_RESTART:
      // Only finished jobs can be restarted, and their spool files are still there because
      // DeleteJob alone removes them. The job keeps its id, so it goes ahead of jobs submitted
      // later, and retry_at=0 makes it due at once.
      if (j->state == kPrinted || j->state == kFailed) {
        vx::SysStmt u("UPDATE spl_jobs SET state=1, status=status&~2, retry_at=0, failure=NULL WHERE id=?");
        u.Bind(1, JobId);
        u.Step();
        KickDespooler();
      }
      break;
    // Accepted for callers that report progress, but without any effect on the queue.
    case JOB_CONTROL_SENT_TO_PRINTER:
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  return TRUE;
}

}  // extern "C"

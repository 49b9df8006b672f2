// The job queue as stored: the job records, removing and cancelling jobs,
// and the jobs whose spooling process has ended.
#include "job_rows.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "../store/spooler_internal.h"

namespace vx::spl {
namespace {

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

}  // namespace

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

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

std::optional<JobRow> LoadJob(DWORD id) {
  EnsureSchema();
  SysStmt q((std::string("SELECT ") + kJobCols + " FROM spl_jobs WHERE id=?").c_str());
  q.Bind(1, id);
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  return JobOf(q);
}

std::optional<JobRow> LoadJobBrief(DWORD id) {
  EnsureSchema();
  SysStmt q("SELECT printer_id, output_file, state, status, spool FROM spl_jobs WHERE id=?");
  q.Bind(1, id);
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  JobRow j;
  j.id = id;
  j.printer_id = ColI(q, 0);
  j.output_file = ColW(q, 1);
  j.state = static_cast<int>(ColI(q, 2));
  j.status = static_cast<DWORD>(ColI(q, 3));
  j.spool = ColS(q, 4);
  return j;
}

void DeleteJob(DWORD id) {
  auto j = LoadJobBrief(id);
  if (!j) return;
  // The spool file goes first: a job dropped because the disk is full gives
  // back its room, which the store needs to drop its row.
  if (!j->spool.empty()) unlink(j->spool.c_str());
  {
    SysStmt q("DELETE FROM spl_jobs WHERE id=?");
    q.Bind(1, id);
    q.Step();
  }
  // A printer waiting for its queue to empty goes with its key, at once
  // (inside the caller's transaction when there is one).
  sqlite3* db = SysDb();
  if (!db || sqlite3_exec(db, "SAVEPOINT printer_gone", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  bool ok = true;
  {
    SysStmt p(
        "SELECT name FROM spl_printers WHERE id=?1 AND (status & 4)<>0 AND NOT EXISTS(SELECT 1 FROM spl_jobs "
        "WHERE printer_id=?1)");
    p.Bind(1, j->printer_id);
    if (p.Step() == SQLITE_ROW) ok = RemovePrinterRecord(j->printer_id, ColW(p, 0)) == ERROR_SUCCESS;
  }
  if (!ok) sqlite3_exec(db, "ROLLBACK TO printer_gone", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "RELEASE printer_gone", nullptr, nullptr, nullptr);
}

bool JobCancelled(DWORD id) {
  SysStmt q("SELECT status FROM spl_jobs WHERE id=?");
  q.Bind(1, id);
  if (q.Step() != SQLITE_ROW) return true;
  return (ColI(q, 0) & JOB_STATUS_DELETING) != 0;
}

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
  int field = 2;
  for (++p; *p && field < 22; ++p)
    if (*p == ' ') ++field;
  if (field == 22) start = std::strtoll(p, nullptr, 10);
  return start;
}

bool ProcessAlive(pid_t pid, long long start) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  return start == 0 || ProcessStart(pid) == start;
}

void DropDeadSpooling() {
  EnsureSchema();
  // A look that found no job being spooled by another process holds while
  // nothing in the database changed: a process that ends later has no such
  // job to leave behind.  Jobs of processes alive at the look are looked at
  // again every time, as those may end at any moment.
  thread_local SysDbKept t_clear;
  bool keep = false;
  if (t_clear.Holds(&keep) && keep) return;
  std::vector<DWORD> dead;
  bool others = false;
  int rc;
  {
    SysStmt q("SELECT id, owner_pid, owner_start FROM spl_jobs WHERE state=0 AND owner_pid>0");
    while ((rc = q.Step()) == SQLITE_ROW) {
      pid_t pid = static_cast<pid_t>(ColI(q, 1));
      if (pid == getpid()) continue;
      others = true;
      if (!ProcessAlive(pid, ColI(q, 2))) dead.push_back(static_cast<DWORD>(ColI(q, 0)));
    }
  }
  if (rc != SQLITE_DONE || others) t_clear = SysDbKept{};
  if (dead.empty()) return;
  SysDbTxn txn;
  if (!txn.ok()) return;
  for (DWORD id : dead) {
    SysStmt again("SELECT 1 FROM spl_jobs WHERE id=? AND state=0");
    again.Bind(1, id);
    if (again.Step() == SQLITE_ROW) DeleteJob(id);
  }
  txn.Commit();
}

void CancelJob(const JobRow& j) {
  // The job's state is read again in the change's own transaction (inside
  // a caller's, where there is one): a sender claiming a waiting job
  // between an earlier look and its removal would send a job no longer
  // queued, and it would reach its port after all.
  SysDbTxn txn;
  const auto now = LoadJobBrief(j.id);
  if (!now) return;
  if (now->state == kPrinting || now->state == kSpooling) {
    SysStmt u("UPDATE spl_jobs SET status=status|? WHERE id=?");
    u.Bind(1, JOB_STATUS_DELETING).Bind(2, j.id);
    u.Step();
  } else {
    DeleteJob(j.id);
  }
  txn.Commit();
}

DWORD JobCount(long long printer_id) {
  EnsureSchema();
  // Asked at every look at a printer: counts are kept while the database is unchanged.
  thread_local struct {
    SysDbKept kept;
    std::map<long long, DWORD> counts;
  } t_read;
  bool keep = false;
  if (!t_read.kept.Holds(&keep)) t_read.counts.clear();
  if (keep)
    if (auto it = t_read.counts.find(printer_id); it != t_read.counts.end()) return it->second;
  SysStmt q("SELECT COUNT(*) FROM spl_jobs WHERE printer_id=?");
  q.Bind(1, printer_id);
  if (q.Step() != SQLITE_ROW) return 0;
  const DWORD n = static_cast<DWORD>(ColI(q, 0));
  if (keep) t_read.counts[printer_id] = n;
  return n;
}

void DropPrintedJobs(long long printer_id) {
  SysDbTxn txn;
  for (auto& j : LoadJobs(printer_id))
    if (j.state == kPrinted) DeleteJob(j.id);
  txn.Commit();
}

void PurgeJobs(long long printer_id) {
  SysDbTxn txn;
  for (auto& j : LoadJobs(printer_id)) CancelJob(j);
  txn.Commit();
}

}  // namespace vx::spl

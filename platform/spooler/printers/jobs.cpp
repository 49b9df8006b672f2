// Jobs on a printer handle: a document is spooled into a file of the spool
// folder and queued in the database, from StartDocPrinter (or AddJob) to
// EndDocPrinter (or ScheduleJob), when the sender takes it; the queue's
// jobs are listed, changed and cancelled here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "../drivers/config_module.h"
#include "../spool/despooler.h"
#include "../spool/job_rows.h"
#include "../store/printer_rows.h"
#include "../store/spooler_internal.h"
#include "printer_open.h"
#include "vx/sysroot.h"

namespace vx::spl {
namespace {

// Turns milliseconds since 1970 into UTC calendar fields. 1500 gives Thursday 1 January 1970,
// 00:00:01.500: the whole second goes through gmtime_r and the remainder becomes wMilliseconds.
SYSTEMTIME SystemTimeOf(long long ms) {
  time_t secs = static_cast<time_t>(ms / 1000);
  struct tm tm;
  gmtime_r(&secs, &tm);
  SYSTEMTIME st;
  // struct tm counts years from 1900 and months from 0, while SYSTEMTIME holds the plain year and
  // months from 1.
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

// The row keeps the job's stage (state) apart from its status bits, and the two are merged just
// for display. A job paused while spooling has status 1 and is shown as 1 | 8 = 9.
DWORD ShownStatus(const JobRow& j) {
  DWORD s = j.status;
  if (j.state == kSpooling) s |= JOB_STATUS_SPOOLING;
  if (j.state == kPrinting) s |= JOB_STATUS_PRINTING;
  if (j.state == kPrinted) s |= JOB_STATUS_PRINTED;
  if (j.state == kFailed) s |= JOB_STATUS_ERROR;
  return s;
}

// Fills JOB_INFO_1 or JOB_INFO_2 entries from job rows; both levels show the same status and page
// counts. ret may be null when the caller wants a single job.
BOOL PackJobs(const std::vector<JobRow>& jobs, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need, LPDWORD ret) {
  if (Level == 1)
    return PackArray<JOB_INFO_1W>(jobs, buf, cb, need, ret, [](Packer& p, JOB_INFO_1W* o, const JobRow& j) {
      o->JobId = j.id;
      o->pPrinterName = p.Str(j.printer_name);
      o->pMachineName = p.Str(j.machine);
      o->pUserName = p.Str(j.user);
      o->pDocument = p.Str(j.document);
      o->pDatatype = p.Str(j.datatype);
      // With a null pStatus, callers go by the Status bits; a text is given only when the job has
      // a failure to report.
      o->pStatus = j.failure.empty() ? nullptr : p.Str(j.failure);
      o->Status = ShownStatus(j);
      o->Priority = j.priority;
      o->Position = j.position;
      o->TotalPages = j.pages;
      // Progress within a job is not tracked here: the count is 0 until the job is printed and
      // then jumps to the total.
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
      // The user who submitted the job is also the one named for notification.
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
      // The file size is 64-bit but the member is a DWORD, so 5,000,000,000 bytes are shown as
      // 4,294,967,295 instead of wrapping round.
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
  // Set first, so that a failing return leaves the caller without a descriptor to close.
  fd_out = -1;
  std::u16string shown_printer = h.name;
  DWORD id = 0;
  {
    // The file is named after the row's id, so the row is inserted first, then the file is made,
    // then its path is stored. One transaction holds both statements, so a job without its path is
    // not committed.
    SysDbTxn txn;
    if (!txn.ok()) return 0;
    // The row starts in state 0, still being spooled. FinishOpenDocument and ScheduleJob look for
    // that state when they move the job to 1, the queue.
    SysStmt q(
        "INSERT INTO spl_jobs(printer_id, printer_name, document, output_file, datatype, user, machine, state, "
        "priority, submitted, devmode, owner_pid, owner_start) VALUES(?,?,?,?,?,?,?,0,?,?,?,?,?)");
    q.Bind(1, printer.id).Bind(2, U8(shown_printer)).Bind(3, U8(document)).Bind(4, U8(output));
    // A printer without a default priority (0) gives its jobs priority 1.
    q.Bind(5, U8(datatype)).Bind(6, CurrentUser()).Bind(7, U8(MachineUnc()));
    q.Bind(8, printer.default_priority ? printer.default_priority : 1).Bind(9, NowMs());
    // Settings given with the handle go before the printer's default; if both are empty the column
    // is NULL.
    const std::vector<BYTE>& dm = !h.devmode.empty() ? h.devmode : printer.devmode;
    if (dm.empty())
      q.BindNull(10);
    else
      q.BindBlob(10, dm.data(), static_cast<int>(dm.size()));
    // The spooling process owns the job until it is finished: should the
    // process end first, the job and its spool file are dropped.
    q.Bind(11, getpid()).Bind(12, ProcessStart(getpid()));
    if (q.Step() != SQLITE_DONE) return 0;
    // Has to be read before another insert on this connection changes it.
    id = static_cast<DWORD>(sqlite3_last_insert_rowid(SysDb()));
    std::string name = std::to_string(id);
    // Pads to at least five digits: 42 becomes "00042", while 123456 stays as it is. The min keeps
    // the unsigned subtraction from wrapping for longer ids.
    name.insert(0, 5 - std::min<size_t>(5, name.size()), '0');
    std::string path = SpoolDirLinux() + "/" + name + ".SPL";
    // The same file under the Windows path a program uses, wanted by AddJobW.
    if (win_path) *win_path = u"C:\\Windows\\System32\\spool\\PRINTERS\\" + FromUtf8(name) + u".SPL";
    // O_TRUNC empties a file left under this name, O_CLOEXEC keeps the descriptor out of programs
    // started later, and mode 0600 keeps the document from other users.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    SysStmt u("UPDATE spl_jobs SET spool=? WHERE id=?");
    u.Bind(1, path).Bind(2, id);
    // The database cannot undo the file, so a failed update or commit has to close and remove it
    // by hand.
    if (u.Step() != SQLITE_DONE || !txn.Commit()) {
      close(fd);
      unlink(path.c_str());
      return 0;
    }
    // Handed over after the commit has succeeded; from here on the caller must close it.
    fd_out = fd;
  }
  return id;
}

// Administer access on the handle covers every job; otherwise the job must belong to the current
// user, whose name is compared without regard to ASCII case.
bool CanControlJob(const PrinterHandle& h, const JobRow& j) {
  return (h.access & PRINTER_ACCESS_ADMINISTER) || EqualsNoCaseAscii(U8(j.user), CurrentUser());
}

// Ends the document open on a handle (as EndDocPrinter does).
void FinishOpenDocument(PrinterHandle& h) {
  // The job is first detached from the handle under the lock. The driver query and the database
  // work then run without the lock, on the local id and size.
  DWORD id;
  long long size = 0;
  {
    std::lock_guard lk(h.mu);
    // Also covers two threads ending the same document: the second finds no job and leaves.
    if (!h.job_id) return;
    struct stat st;
    // Measured through the open descriptor, so it must come before the close.
    if (h.spool_fd >= 0 && fstat(h.spool_fd, &st) == 0) size = st.st_size;
    if (h.spool_fd >= 0) close(h.spool_fd);
    h.spool_fd = -1;
    id = h.job_id;
    // From here the handle counts as free, and StartDocPrinterW may begin another document on it.
    h.job_id = 0;
    h.in_page = false;
  }
  // The id means something only in the store the handle was opened under. If the root has changed,
  // the descriptor is already closed and no row of the other store is touched.
  if (SysRootDir() != h.root) return;
  // A printer with device queries asks its driver whether the job can
  // print; a refused job is held in the queue.
  DWORD hold = 0;
  auto printer = LoadPrinter(h.printer_id);
  auto job = LoadJob(id);
  if (printer && job && (printer->attributes & PRINTER_ATTRIBUTE_ENABLE_DEVQ)) {
    HANDLE tmp = nullptr;
    PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ACCESS_USE};
    // The driver is asked through a temporary handle with use access. If that cannot be opened,
    // the job is queued without being held.
    if (OpenByName(printer->name.c_str(), &tmp, &d)) {
      if (!DriverAcceptsJob(tmp, job->devmode)) hold = JOB_STATUS_BLOCKED_DEVQ;
      ClosePrinter(tmp);
    }
  }
  // Ending the document may use the room the store keeps for it.
  SysDbKeptRoom room;
  SysDbTxn txn;
  // Checked again here because a cancellation may have come after the last write; such a job is
  // removed instead of queued.
  if (JobCancelled(id)) {
    DeleteJob(id);
  } else {
    // OR-ing the hold bit in keeps bits set meanwhile: a paused job (1) that is also held (0x200)
    // gets 0x201. The state=0 condition leaves a job alone that has already moved on.
    SysStmt u("UPDATE spl_jobs SET state=1, size=?, status=status|? WHERE id=? AND state=0");
    u.Bind(1, size).Bind(2, hold).Bind(3, id);
    u.Step();
  }
  txn.Commit();
  // Comes after the commit, so that the sender finds the job already queued.
  KickDespooler();
}

}  // namespace

void PrinterHandle::OnLastHandleClosed() {
  // A document left open is ended, not dropped: what was written is printed.
  if (kind == kPrinter && job_id) FinishOpenDocument(*this);
}

}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

// Checks the request against the handle and the printer, creates the job and ties it to the
// handle, where WritePrinter and EndDocPrinter find it. Returns the job id, or 0 on failure.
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
  // Held from the test of job_id until it is set, so two threads cannot both start a document on
  // one handle.
  std::lock_guard lk(h->mu);
  if (h->job_id) return Fail(ERROR_INVALID_PRINTER_STATE), 0;
  // The first non-empty choice wins: the document's datatype, the handle's, the printer's, then
  // RAW.
  std::u16string datatype = di->pDatatype && *di->pDatatype ? W(di->pDatatype)
                            : !h->datatype.empty()          ? h->datatype
                            : !printer->datatype.empty()    ? printer->datatype
                                                            : u"RAW";
  // Comparing three characters lets variants such as "RAW [FF auto]" through, while "NT EMF 1.008"
  // is refused.
  if ((printer->attributes & PRINTER_ATTRIBUTE_RAW_ONLY) && !vx::EqualsNoCaseAscii(datatype.substr(0, 3), u"RAW"))
    return Fail(ERROR_INVALID_DATATYPE), 0;
  std::u16string output = W(di->pOutputFile);
  // An output file must have a Linux path it can be written to; this is checked before a job is
  // made.
  if (!output.empty() && LinuxPathOf(output).empty()) return Fail(ERROR_INVALID_PARAMETER), 0;
  // A "FILE:" port asks the user for a file; without anyone to answer, the
  // document is cancelled.
  if (output.empty() && vx::EqualsNoCaseAscii(printer->port, u"FILE:")) return Fail(ERROR_CANCELLED), 0;
  int fd = -1;
  DWORD id = CreateJob(*h, *printer, W(di->pDocName), output, datatype, fd, nullptr);
  if (!id) return Fail(ERROR_NO_SPOOL_SPACE), 0;
  h->job_id = id;
  h->spool_fd = fd;
  // A cancellation seen during the handle's previous document must not stop this one.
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
  // The page is counted in the store when it starts, so a listing can show the pages so far while
  // the document is still being written.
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
  // The page was already counted in StartPagePrinter, so just the flag changes.
  h->in_page = false;
  return TRUE;
}

// Appends the bytes to the spool file. The handle's lock is held throughout, so writes from
// several threads do not mix within a buffer.
BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  // A null buffer is accepted together with a length of 0.
  if (!pcWritten || (!pBuf && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
  *pcWritten = 0;
  // Limits the cancellation query to one in 100 ms per thread, so a program sending many small
  // pieces does not query the database for each.
  thread_local std::chrono::steady_clock::time_point next_check{};
  std::lock_guard lk(h->mu);
  if (!h->job_id) return Fail(ERROR_SPL_NO_STARTDOC);
  auto now = std::chrono::steady_clock::now();
  // Once set, job_failed stays until the next StartDocPrinterW: later writes fail at once, without
  // another query.
  if (!h->job_failed && now >= next_check) {
    next_check = now + std::chrono::milliseconds(100);
    if (JobCancelled(h->job_id)) h->job_failed = true;
  }
  if (h->job_failed) return Fail(ERROR_PRINT_CANCELLED);
  const char* p = static_cast<const char*>(pBuf);
  DWORD left = cbBuf;
  // write may take less than asked: of 10000 bytes, 4096 may go first, and the loop continues with
  // the remaining 5904. An interrupted call is simply repeated.
  while (left) {
    ssize_t w = write(h->spool_fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    // A full disk, an exhausted quota and the file size limit are all reported as a full disk;
    // other errors become a write fault.
    if (w <= 0) return Fail(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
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
    // The lock is released at the end of this block because FinishOpenDocument takes it itself.
    std::lock_guard lk(h->mu);
    if (!h->job_id) return Fail(ERROR_SPL_NO_STARTDOC);
  }
  FinishOpenDocument(*h);
  return TRUE;
}

// Drops the open document instead of queueing it: the descriptor is closed, the job deleted and
// the handle freed for a new document.
BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  std::lock_guard lk(h->mu);
  if (!h->job_id) return Fail(ERROR_SPL_NO_STARTDOC);
  if (h->spool_fd >= 0) close(h->spool_fd);
  h->spool_fd = -1;
  // A document stopped because there was no room to store it still leaves
  // the queue: its removal may use the room the store keeps for it.
  SysDbKeptRoom room;
  DeleteJob(h->job_id);
  h->job_id = 0;
  h->in_page = false;
  return TRUE;
}

// The other way to print: the caller gets a path, writes the spool file itself and then calls
// ScheduleJob. The handle's job_id is not set, so this does not count as an open document.
BOOL WINAPI AddJobW(HANDLE hPrinter, DWORD Level, LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  auto printer = LoadPrinter(h->printer_id);
  if (!printer) return Fail(ERROR_INVALID_HANDLE);
  // The size is known before any job is made: the path has a fixed shape.
  std::u16string probe = u"C:\\Windows\\System32\\spool\\PRINTERS\\0000000000.SPL";
  // Ten digits are the most a DWORD id can have, so every real path fits. With a 16-byte structure
  // on 64-bit and 49 characters plus the terminator, need is 16 + 100 = 116 bytes.
  DWORD need = static_cast<DWORD>(sizeof(ADDJOB_INFO_1W) + (probe.size() + 1) * sizeof(WCHAR));
  *pcbNeeded = need;
  // Tested before CreateJob, so a call that just asks for the size leaves no job behind.
  if (!pData || cbBuf < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
  int fd = -1;
  std::u16string path;
  std::u16string datatype = !h->datatype.empty() ? h->datatype : printer->datatype;
  DWORD id = CreateJob(*h, *printer, u"", u"", datatype, fd, &path);
  if (!id) return Fail(ERROR_NO_SPOOL_SPACE);
  // The caller opens the file by its path, so the descriptor has no further use here.
  close(fd);
  // The path is placed behind the fixed structure in the same buffer, and info->Path points to it.
  Packer p(pData, sizeof(ADDJOB_INFO_1W));
  auto* info = reinterpret_cast<ADDJOB_INFO_1W*>(pData);
  info->Path = p.Str(path);
  info->JobId = id;
  return TRUE;
}

// Queues a job made by AddJobW once its file has been written.
BOOL WINAPI ScheduleJob(HANDLE hPrinter, DWORD JobId) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  auto j = LoadJob(JobId);
  // The job must belong to this handle's printer and still be in state 0, so scheduling it a
  // second time fails.
  if (!j || j->printer_id != h->printer_id || j->state != 0) return Fail(ERROR_SPL_NO_ADDJOB);
  struct stat st;
  // The size was unknown when AddJobW made the job, so it is read from the file now; a file that
  // cannot be examined counts as 0 bytes.
  long long size = stat(j->spool.c_str(), &st) == 0 ? st.st_size : 0;
  vx::SysDbKeptRoom room;
  // The state is tested again in the statement itself, in case the job changed after LoadJob read
  // it.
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
  // Searches this printer's own jobs, so an id belonging to another printer is treated as unknown.
  for (auto& j : LoadJobs(h->printer_id))
    if (j.id == JobId) return PackJobs({j}, Level, pJob, cbBuf, pcbNeeded, nullptr);
  return Fail(ERROR_INVALID_PARAMETER);
}

BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  // Runs before the list is loaded, so that jobs dropped here no longer appear in it.
  DropDeadSpooling();
  auto all = LoadJobs(h->printer_id);
  std::vector<JobRow> pick;
  // FirstJob is a position counted from 0, not a job id. With 5 jobs, FirstJob 3 and NoJobs 10,
  // the jobs at positions 3 and 4 are returned; a start past the end gives an empty list.
  for (size_t i = FirstJob; i < all.size() && pick.size() < NoJobs; i++) pick.push_back(all[i]);
  return PackJobs(pick, Level, pJob, cbBuf, pcbNeeded, pcReturned);
}

// Changes the job's fields first, if a level is given, and then carries out Command. Level 0 means
// a command alone, and Command 0 means fields alone.
BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  auto j = LoadJob(JobId);
  if (!j || j->printer_id != h->printer_id) return Fail(ERROR_INVALID_PARAMETER);
  if (!CanControlJob(*h, *j)) return Fail(ERROR_ACCESS_DENIED);
  if (Level == 1 || Level == 2) {
    if (!pJob) return Fail(ERROR_INVALID_PARAMETER);
    // Of the whole structure just the document name and the priority are used; they lie at
    // different offsets in the two levels, hence the separate casts.
    const WCHAR* doc = Level == 1 ? reinterpret_cast<JOB_INFO_1W*>(pJob)->pDocument
                                  : reinterpret_cast<JOB_INFO_2W*>(pJob)->pDocument;
    DWORD prio = Level == 1 ? reinterpret_cast<JOB_INFO_1W*>(pJob)->Priority
                            : reinterpret_cast<JOB_INFO_2W*>(pJob)->Priority;
    if (prio > MAX_PRIORITY) return Fail(ERROR_INVALID_PARAMETER);
    // COALESCE keeps the old document name when the parameter is NULL; a priority of 0 likewise
    // keeps the present one.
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
      // Bit 1 is JOB_STATUS_PAUSED. It is changed within the statement, so other bits survive:
      // resuming a job at 0x201 leaves 0x200.
      vx::SysStmt u(Command == JOB_CONTROL_PAUSE ? "UPDATE spl_jobs SET status=status|1 WHERE id=?"
                                                 : "UPDATE spl_jobs SET status=status&~1 WHERE id=?");
      u.Bind(1, JobId);
      u.Step();
      KickDespooler();
      break;
    }
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      // Both commands end in CancelJob. A document still being written finds out through
      // JobCancelled, in WritePrinter or FinishOpenDocument.
      CancelJob(*j);
      break;
    case JOB_CONTROL_RESTART:
      // Restart applies to jobs that have ended, printed or failed; for others the command
      // succeeds without doing anything.
      if (j->state == kPrinted || j->state == kFailed) {
        // Puts the job back in the queue like a new one: the error bit (2), the retry time and the
        // failure text are cleared, while a pause stays in force.
        vx::SysStmt u("UPDATE spl_jobs SET state=1, status=status&~2, retry_at=0, failure=NULL WHERE id=?");
        u.Bind(1, JobId);
        u.Step();
        KickDespooler();
      }
      break;
    // These reports are accepted without changing the job.
    case JOB_CONTROL_SENT_TO_PRINTER:
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  return TRUE;
}

}  // extern "C"

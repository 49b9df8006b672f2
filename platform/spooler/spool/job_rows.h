// The job queue as stored: the job records, removing and cancelling jobs,
// and the jobs whose spooling process has ended.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "winspool.h"

namespace vx::spl {

enum JobStateKind { kSpooling = 0, kReady = 1, kPrinting = 2, kPrinted = 3, kFailed = 4 };

// Milliseconds since the epoch, as jobs keep their times.
long long NowMs();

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

std::vector<JobRow> LoadJobs(long long printer_id);
std::optional<JobRow> LoadJob(DWORD id);
// The fields that sending and removing a job use alone: id, printer_id,
// output_file, state, status and spool (a narrower question, quicker to
// prepare on a connection that has not asked it before).
std::optional<JobRow> LoadJobBrief(DWORD id);
// Removes a job and its spool file; drops a printer waiting for its queue to
// empty when this was its last job.
void DeleteJob(DWORD id);
bool JobCancelled(DWORD id);
// When process `pid` started (clock ticks since boot), so that a later
// process given the same number is not taken for it; 0 when unknown.
long long ProcessStart(pid_t pid);
bool ProcessAlive(pid_t pid, long long start);
// Removes the jobs still spooling whose process has ended (it died or was
// killed before it could finish or abort its document).
void DropDeadSpooling();
// Cancels a job: a job being sent stops at its next check.
void CancelJob(const JobRow& j);

DWORD JobCount(long long printer_id);
// Removes the kept jobs that have printed already.
void DropPrintedJobs(long long printer_id);
// Removes every job of a printer (PRINTER_CONTROL_PURGE).
void PurgeJobs(long long printer_id);

}  // namespace vx::spl

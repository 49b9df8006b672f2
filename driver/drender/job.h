// The job and page frame of a PCL XL job as the document entry points drive
// it, and the process-wide serialisation of jobs.
#pragma once
#include <cstdint>

#include "pdev.h"
#include "records/devmode.h"
#include "output/xl_encoder.h"

namespace vx::render {

// The device-information block from the merged settings.
int32_t Pdev_Create(PDEV* pdev, const WorkDevMode* settings);

// Job events.
enum JobEvent : int32_t {
  kEventEnablePdev = 1, kEventDisablePdev = 2, kEventEndDoc = 3, kEventStartPage = 4,
  kEventEnableSurface = 5, kEventDisableSurface = 6,
};
int32_t Job_Event(PDEV* pdev, int32_t event);
// The printer's registered custom papers into the PDEV's user-paper block
// (zeroed first; stays zero without the value).
void Job_ReadUserPapers(PDEV* pdev);

// The job's stream frame: job header, stream header, session and data
// source at the first page; BeginPage/EndPage per page; data source and
// session end and the trailer commands at the end.
void Job_StartJob(PDEV* pdev);
void Job_StartPage(PDEV* pdev);
void Job_EndPage(PDEV* pdev);
void Job_EndJob(PDEV* pdev);

// The active job of the process.  The first page of a job waits while
// another PDEV's job is active; only the PDEV that owns the active job
// clears it.  A wait that outlasts the limit takes the job over (the owner
// leaked it), so no job hangs for ever.
void Job_AcquireActive(PDEV* pdev, bool firstPage);
void Job_ReleaseActive(const PDEV* pdev);
// A PDEV reset in the middle of a job hands the active job to its successor.
void Job_TransferActive(const PDEV* from, PDEV* to);
uint32_t Job_ActiveId();
void Job_SetActiveWaitLimitMs(uint32_t ms);  // default 10 minutes
// The process's job semaphore: created at process attach, deleted at detach.
void Job_CreateSemaphore();
void Job_DeleteSemaphore();

}  // namespace vx::render

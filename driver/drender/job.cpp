// The job frame and job serialisation.
#include "job.h"

#include "ddi_entries.h"
#include "out_buffer.h"
#include "windows.h"
#include "xl_encoder.h"

namespace vx::render {

namespace {
HSEMAPHORE g_jobSemaphore = nullptr;
uint32_t g_activeId = 0;
const PDEV* g_activeOwner = nullptr;
uint32_t g_waitLimitMs = 10 * 60 * 1000;
constexpr uint32_t kPollMs = 100;

class SemaphoreLock {
 public:
  SemaphoreLock() : sem_(JobSemaphore()) {
    if (sem_) EngAcquireSemaphore(sem_);
  }
  ~SemaphoreLock() {
    if (sem_) EngReleaseSemaphore(sem_);
  }
  void Release() {
    if (sem_) EngReleaseSemaphore(sem_);
  }
  void Acquire() {
    if (sem_) EngAcquireSemaphore(sem_);
  }

 private:
  HSEMAPHORE sem_;
};

uint16_t Reso(uint32_t v) { return v > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(v); }
}  // namespace

HSEMAPHORE JobSemaphore() { return g_jobSemaphore; }
void Job_CreateSemaphore() {
  if (!g_jobSemaphore) g_jobSemaphore = EngCreateSemaphore();
}
void Job_DeleteSemaphore() {
  if (g_jobSemaphore) EngDeleteSemaphore(g_jobSemaphore);
  g_jobSemaphore = nullptr;
}

void Job_SetActiveWaitLimitMs(uint32_t ms) { g_waitLimitMs = ms; }

uint32_t Job_ActiveId() {
  SemaphoreLock lock;
  return g_activeId;
}

void Job_AcquireActive(PDEV* pdev, bool firstPage) {
  SemaphoreLock lock;
  if (!firstPage) return;
  uint32_t waited = 0;
  while (g_activeId != 0 && g_activeOwner != pdev && waited < g_waitLimitMs) {
    lock.Release();
    Sleep(kPollMs);
    waited += kPollMs;
    lock.Acquire();
  }
  g_activeId = pdev->jobId;
  g_activeOwner = pdev->jobId ? pdev : nullptr;
}

void Job_ReleaseActive(const PDEV* pdev) {
  SemaphoreLock lock;
  if (g_activeOwner == pdev) {
    g_activeId = 0;
    g_activeOwner = nullptr;
  }
}

void Job_TransferActive(const PDEV* from, PDEV* to) {
  SemaphoreLock lock;
  if (g_activeOwner == from) g_activeOwner = to;
}

void Job_StartJob(PDEV* pdev) {
  PdevOutputSink out(pdev);
  XL_WriteStreamHeader(out, 2, 0);
  XL_BeginSession(out, Reso(pdev->resolution[0]), Reso(pdev->resolution[1]), pdev->devInfo.orientationCode == 1);
  XL_OpenDataSource(out);
}

void Job_StartPage(PDEV* pdev) {
  PdevOutputSink out(pdev);
  const uint8_t orientation = pdev->devInfo.orientationCode == 1 ? 0 : 1;
  XL_WriteUByte(out, orientation);
  XL_WriteAttrId(out, xlattr::Orientation, true);
  XL_WriteOperator(out, xlop::BeginPage);
}

void Job_EndPage(PDEV* pdev) {
  PdevOutputSink out(pdev);
  XL_WriteUInt16(out, static_cast<uint16_t>(pdev->copies ? (pdev->copies > 0xFFFF ? 0xFFFF : pdev->copies) : 1));
  XL_WriteAttrId(out, xlattr::PageCopies, true);
  XL_WriteOperator(out, xlop::EndPage);
  ++pdev->pageSide;
}

void Job_EndJob(PDEV* pdev) {
  PdevOutputSink out(pdev);
  XL_EndSession(out);
}

}  // namespace vx::render

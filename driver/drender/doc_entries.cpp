// The document and page entry points: GDI's calls around a document, its
// pages and their bands.
#include <cstring>

#include "ddi_entries.h"
#include "job.h"
#include "output/out_buffer.h"
#include "gfx/marks/coverage.h"
#include "pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

namespace {
void EraseBand(PDEV* pdev, SURFOBJ* so) {
  if (pdev->devInfo.surfaceKind != 1 || !so) return;
  RECTL all{0, 0, static_cast<LONG>(pdev->bandWidth), static_cast<LONG>(pdev->bandHeight)};
  EngEraseSurface(so, &all, 0xFFFFFFFF);
}
void RememberBandBits(PDEV* pdev, SURFOBJ* so) {
  if (pdev->devInfo.surfaceKind == 1 && so && pdev->currentBand <= kMaxBands &&
      (pdev->bands[pdev->currentBand].flags & 1))
    pdev->bandBits = static_cast<uint8_t*>(so->pvBits);
}
void StartJobAndPage(PDEV* pdev) {
  if (pdev->pagesInJob == 1 && !(pdev->jobFlags & kJobStarted)) {
    Job_StartJob(pdev);
    pdev->jobFlags |= kJobStarted;
  }
  Job_StartPage(pdev);
  pdev->jobFlags |= kJobPageOpen;
}
// Ends the open page; false when the page's bytes could not be written.
bool EndPage(PDEV* pdev) {
  Job_EndPage(pdev);
  pdev->jobFlags &= ~kJobPageOpen;
  pdev->jobFlags |= kJobPageEnded;
  return XL_OutFlush(pdev) != 0;
}
}  // namespace

BOOL APIENTRY DrvStartDoc(SURFOBJ* so, LPWSTR docName, DWORD jobId) {
  PDEV* pdev = Pdev_Enter(so);
  if (!pdev) return FALSE;
  if (docName) {
    size_t n = 0;
    for (; n < 259 && docName[n]; ++n) pdev->documentName[n] = docName[n];
    pdev->documentName[n] = u'\0';
    for (size_t i = 0; i < n; ++i)
      if (pdev->documentName[i] == u'\n') {
        pdev->documentName[i] = u'\0';
        break;
      }
  }
  if (jobId) pdev->startDocJobId = jobId;
  pdev->jobId = jobId;
  return TRUE;
}

BOOL APIENTRY DrvStartPage(SURFOBJ* so) {
  PDEV* pdev = Pdev_Enter(so);
  if (!pdev) return FALSE;
  Job_AcquireActive(pdev, pdev->pagesInJob == 0);
  ++pdev->pagesInJob;
  ++pdev->pagesSinceEnable;
  ++pdev->secondPageCounter;
  if (pdev->banded) return TRUE;
  StartJobAndPage(pdev);
  pdev->currentBand = 0;
  pdev->bandOrigin[0] = pdev->bands[0].x;
  pdev->bandOrigin[1] = pdev->bands[0].y;
  EraseBand(pdev, so);
  return TRUE;
}

BOOL APIENTRY DrvSendPage(SURFOBJ* so) {
  PDEV* pdev = Pdev_Enter(so);
  if (!pdev) return FALSE;
  bool ok = true;
  if (!pdev->banded) {
    RememberBandBits(pdev, so);
    EraseBand(pdev, so);
    ok = EndPage(pdev);
  }
  // Banded or not, the page's drawn share is measured for the blank-page check.
  Cov_MeasurePageCoverage(pdev);
  // A page whose bytes did not reach the spooler fails, so the job is marked.
  return ok ? TRUE : FALSE;
}

BOOL APIENTRY DrvStartBanding(SURFOBJ* so, POINTL* ptl) {
  PDEV* pdev = Pdev_Enter(so);
  if (!pdev) return FALSE;
  pdev->currentBand = 0;
  pdev->bandOrigin[0] = pdev->bands[0].x;
  pdev->bandOrigin[1] = pdev->bands[0].y;
  if (ptl) *ptl = POINTL{pdev->bandOrigin[0], pdev->bandOrigin[1]};
  EraseBand(pdev, so);
  return TRUE;
}

BOOL APIENTRY DrvNextBand(SURFOBJ* so, POINTL* ptl) {
  PDEV* pdev = Pdev_Enter(so);
  if (!pdev) return FALSE;
  if (pdev->currentBand == 0) StartJobAndPage(pdev);
  RememberBandBits(pdev, so);
  EraseBand(pdev, so);
  bool ok = true;
  if (pdev->currentBand + 1 >= pdev->bandCount) {
    ok = EndPage(pdev);
    pdev->currentBand = 0;
    if (ptl) *ptl = POINTL{-1, -1};
  } else {
    ++pdev->currentBand;
    pdev->bandOrigin[0] = pdev->bands[pdev->currentBand].x;
    pdev->bandOrigin[1] = pdev->bands[pdev->currentBand].y;
    if (ptl) *ptl = POINTL{pdev->bandOrigin[0], pdev->bandOrigin[1]};
  }
  return ok ? TRUE : FALSE;
}

BOOL APIENTRY DrvEndDoc(SURFOBJ* so, FLONG flags) {
  PDEV* pdev = Pdev_Enter(so);
  if (!pdev) return FALSE;  // a damaged record owns no active job
  const bool aborted = (flags & ED_ABORTDOC) != 0;
  // Output stopped before this call means a write failed.
  const bool failedBefore = (pdev->jobFlags & kJobOutputStopped) != 0;
  if (aborted) pdev->jobFlags |= kJobOutputStopped;
  pdev->startDocJobId = 0;
  pdev->jobPrologue = 0;
  if (pdev->jobFlags & kJobStarted) {
    Job_EndJob(pdev);
    pdev->jobFlags &= ~kJobStarted;
  }
  const bool flushed = XL_OutFlush(pdev) != 0;
  pdev->pagesInJob = 0;
  pdev->pagesSinceEnable = 0;
  pdev->jobFlags = 0;
  pdev->logicalPage = 0;
  Job_ReleaseActive(pdev);
  // A failed write fails the document; a cancelled one does not.
  return failedBefore || (!flushed && !aborted) ? FALSE : TRUE;
}

}  // namespace vx::render

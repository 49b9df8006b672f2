// The job frame and job serialisation.
#include "job.h"

#include <cstring>

#include "context/model_context.h"
#include "ddi_entries.h"
#include "devcap/devcap.h"
#include "job_sink.h"
#include "gfx/gfx_path.h"
#include "gfx/state/gfx_state.h"
#include "jobcmd/job_commands.h"
#include "text/download/font_download.h"
#include "text/download/text_state.h"
#include "output/out_buffer.h"
#include "jobinfo/geometry.h"
#include "jobinfo/job_state.h"
#include "page/layout.h"
#include "page/recorded/overlay_form.h"
#include "page/page_ops.h"
#include "page/page_reset.h"
#include "page/recorded/spool_job.h"
#include "page/features/watermark_defs.h"
#include "page/tab_text.h"
#include "output/spool.h"
#include "windows.h"
#include "output/xl_encoder.h"

namespace vx::render {

namespace {
HSEMAPHORE g_jobSemaphore = nullptr;
uint32_t g_activeId = 0;
const PDEV* g_activeOwner = nullptr;
uint32_t g_waitLimitMs = 10 * 60 * 1000;
constexpr uint32_t kPollMs = 100;

uint16_t Reso(int32_t v) { return v <= 0 ? 1 : v > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(v); }

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
const OEMDEV& Settings(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }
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
  JobSemaphoreLock lock;
  return g_activeId;
}

void Job_AcquireActive(PDEV* pdev, bool firstPage) {
  JobSemaphoreLock lock;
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
  JobSemaphoreLock lock;
  if (g_activeOwner == pdev) {
    g_activeId = 0;
    g_activeOwner = nullptr;
  }
}

void Job_TransferActive(const PDEV* from, PDEV* to) {
  JobSemaphoreLock lock;
  if (g_activeOwner == from) g_activeOwner = to;
}

// ---- device information and events

int32_t Pdev_Create(PDEV* pdev, const WorkDevMode* w) {
  DeviceInfo& d = pdev->devInfo;
  std::memset(&d, 0, sizeof d);
  const OEMDEV& s = w->docDMode.oemDev;
  d.orientationCode = s.nOrientation;
  d.resoH = static_cast<uint32_t>(s.nResoH);
  d.resoV = static_cast<uint32_t>(s.nResoV);
  d.aspect = static_cast<uint32_t>(s.nResoHV);
  // The head of the device part and three values from its end, kept as the
  // device part hands them over.
  std::memcpy(d.reserved15488, w->devDMode.adwHead, sizeof w->devDMode.adwHead);
  std::memcpy(d.reserved15488 + sizeof w->devDMode.adwHead,
              reinterpret_cast<const uint8_t*>(&w->devDMode) + 6932, 24);
  d.copies = s.nCopies;
  d.outputCapacity = 512;
  d.surfaceKind = 2;
  d.paletteMode = 2;
  d.capWord1 = 73;
  d.capWord2 = 8194;
  d.capWord3 = 475123;
  d.value1 = 1;
  std::memset(d.extraBufferSizes, 0, sizeof d.extraBufferSizes);
  return 1;
}

void Job_ReadUserPapers(PDEV* pdev) {
  std::memset(pdev->userPaper, 0, sizeof pdev->userPaper);
  if (!pdev->printer) return;
  DWORD type = 0, need = 0;
  const DWORD r = GetPrinterDataW(pdev->printer, const_cast<LPWSTR>(u"CustomPaperData"), &type, pdev->userPaper,
                                  sizeof pdev->userPaper, &need);
  // A missing, oversized or unreadable value leaves no registered papers.
  if (r != ERROR_SUCCESS) std::memset(pdev->userPaper, 0, sizeof pdev->userPaper);
}

int32_t Job_Event(PDEV* pdev, int32_t event) {
  const OEMDEV& s = Settings(pdev);
  if (event == kEventEnablePdev || event == kEventEnableSurface) {
    switch (s.nCompressMode) {
      case 0: pdev->job.compression = 0; break;
      case 2: pdev->job.compression = 1; break;
      case 3: pdev->job.compression = 3; break;
      case 4:
      case 5: pdev->job.compression = 2; break;
      default: pdev->job.compression = -1; break;
    }
    if (pdev->job.compression == 2) {
      pdev->job.jpegSampling = s.nJpegSamplingRate == 0 ? 2 : s.nJpegSamplingRate == 1 ? 1 : 0;
      pdev->job.jpegRatio = s.nJpegCompressRatio;
    } else {
      pdev->job.jpegSampling = pdev->job.jpegRatio = 0;
    }
    // The form file and the image encoder module are the PDEV's own: close
    // them before forgetting them.
    if (pdev->formFile && pdev->formFile != INVALID_HANDLE_VALUE) CloseHandle(pdev->formFile);
    pdev->formFile = INVALID_HANDLE_VALUE;
    if (pdev->jpegModule) FreeLibrary(pdev->jpegModule);
    pdev->jpegModule = nullptr;
    Txt_ResetFontTable(pdev);
  }
  if (event == kEventEnablePdev) {
    pdev->tabPosition = 0;
    // The job's watermark follows its current definition.
    Stamp_LoadWatermarkLists(pdev);
    Stamp_RefreshJobWatermark(pdev);
    pdev->noOutput = 0;
    pdev->noReplay = 0;
    Job_ReadUserPapers(pdev);
    Job_LoadCommandLists(pdev);
    Job_LoadColorSettingList(pdev);
    Job_GfxEnableState(pdev);
  }
  if (event == kEventDisablePdev) {
    Job_FreeCommandLists(pdev);
    Stamp_FreeWatermarkLists(pdev);
  }
  return 1;
}

// ---- the job frame

void Job_StartJob(PDEV* pdev) {
  OEMDEV& s = pdev->settings.docDMode.oemDev;
  if (!pdev->job.docOrientation) pdev->job.docOrientation = s.nOrientation;
  pdev->pageOrigin[0] = pdev->pageOrigin[1] = 0;
  if (pdev->jobPrologue) return;
  // A layout job's settings carry the sheet's orientation until the job
  // ends; the application's page orientation is noted above.
  if (Job_IsMultiPageLayout(pdev)) {
    s.nOrientation = static_cast<uint8_t>(Job_GetLayoutOrientation(pdev));
    pdev->logicalPage = 0;
  }
  // Jobs that need all their pages (booklets, posters, overlay forms,
  // blank-page removal) are recorded and written at their end.
  Job_BeginRecording(pdev);
  pdev->job.copiesOverride = 0;
  Tpl_WriteJobHeader(pdev);
  uint16_t copies = 0;
  if (Job_PageCopiesOverride(pdev, &copies)) pdev->job.copiesOverride = copies;
  JobSink out(pdev);
  const CmnDevCap* cap = Cap();
  const unsigned pdlClass = cap && cap->wDevInfo_PDLType1 ? cap->wDevInfo_PDLType1 : 2;
  const unsigned pdlRevision = cap && cap->wDevInfo_PDLType1 ? cap->wDevInfo_PDLType2 : 0;
  XL_WriteStreamHeader(out, pdlClass, pdlRevision);
  XL_BeginSession(out, Reso(static_cast<int32_t>(pdev->resolution[0])),
                  Reso(static_cast<int32_t>(pdev->resolution[1])), pdev->devInfo.orientationCode == 1);
  XL_OpenDataSource(out);
  if (pdev->spoolFlag) Job_RecordJobStream(pdev, 1);
  pdev->jobPrologue = 1;
}

void Job_StartPage(PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  pdev->job.pageCopies = Job_PageCopies(pdev);
  Gfx_State(pdev).markFlags = 0;
  if (pdev->spool.recording) {
    // Recorded: the page's set-up is written when the job is replayed.
    Job_StartSpooledPage(pdev);
  } else if (Job_IsMultiPageLayout(pdev)) {
    // One sheet holds several logical pages: BeginPage at its first cell,
    // then each page goes into its own cell.
    const uint32_t pages = static_cast<uint32_t>(Job_GetLayoutRow(pdev)->pages);
    if (pages && pdev->logicalPage % pages == 0) {
      Job_WritePendingTabPage(pdev);
      PageSettingRecord rec;
      Job_BuildPageRecord(pdev, &rec);
      TabText_BeforeSheet(pdev, &rec, static_cast<uint16_t>(pdev->job.pageCopies));
      XL_BeginPage(pdev, &rec);
      TabText_AfterBeginPage(pdev);
    }
    Job_PlaceCell(pdev, &s, pdev->logicalPage);
    ++pdev->logicalPage;
  } else {
    Job_WritePendingTabPage(pdev);
    PageSettingRecord rec;
    Job_BuildPageRecord(pdev, &rec);
    TabText_BeforeSheet(pdev, &rec, static_cast<uint16_t>(pdev->job.pageCopies));
    XL_BeginPage(pdev, &rec);
    pdev->job.sheetOpen = 1;
    TabText_AfterBeginPage(pdev);
    // The page's content is drawn in the printable area's own coordinates.
    Job_SetupPlainPage(pdev, pdev->logicalPage);
  }
  // Every page starts from its own clip and the default drawing state.
  XL_SetPageClip(pdev);
  XL_SetClipMode(pdev, 0);
  XL_SetFillMode(pdev, 0);
  XL_SetDefaultGraphicsState(pdev, 204);
}

namespace {
void ResetPageState(PDEV* pdev) { Job_ResetPageState(pdev); }

// Ends the open sheet: the tab texts that go on it or after it, EndPage with
// the sheet's copies, and the page's drawing state forgotten.
void EndSheet(PDEV* pdev) {
  PageSettingRecord rec;
  Job_BuildPageRecord(pdev, &rec);
  const uint16_t copies = static_cast<uint16_t>(pdev->job.pageCopies ? pdev->job.pageCopies : Job_PageCopies(pdev));
  Job_WriteTabStream(pdev);
  TabText_EndOfSheet(pdev, &rec);
  XL_EndPage(pdev, copies);
  ResetPageState(pdev);
  pdev->job.sheetOpen = 0;
  TabText_AfterSheet(pdev, &rec, copies);
}
}  // namespace

void Job_EndPage(PDEV* pdev) {
  if (pdev->spool.recording) {
    Job_EndSpooledPage(pdev);
    ResetPageState(pdev);
    return;
  }
  if (!pdev->job.sheetOpen) return;
  if (Job_IsMultiPageLayout(pdev)) {
    const OEMDEV& s = Settings(pdev);
    if (s.bNupBorder_ui == 1 && pdev->logicalPage) Job_DrawCellBorder(pdev, &s, pdev->logicalPage - 1u);
    const uint32_t pages = static_cast<uint32_t>(Job_GetLayoutRow(pdev)->pages);
    if (pages == 0 || pdev->logicalPage % pages != 0) {
      // The sheet stays open for the next logical page.
      ResetPageState(pdev);
      return;
    }
  }
  EndSheet(pdev);
  pdev->spool.setupChanged = 0;
}

namespace {
// Closes a sheet whatever cells it has filled.
void CloseSheet(PDEV* pdev) { EndSheet(pdev); }
}  // namespace

void Job_EndJob(PDEV* pdev) {
  Job_DropCapture(pdev);
  const bool recorded = pdev->spool.recording && pdev->spoolBuffer;
  if (recorded) {
    // A page the entry points left open is recorded as it stands.
    if (pdev->jobFlags & kJobPageOpen) Job_EndSpooledPage(pdev);
    Spool_Reset(static_cast<SpoolBuffer*>(pdev->spoolBuffer), true);
  } else if (pdev->job.sheetOpen) {
    // A layout sheet left partly filled is closed as it stands.
    if (Job_IsMultiPageLayout(pdev)) CloseSheet(pdev);
    else Job_EndPage(pdev);
  }
  if (!recorded) Job_WriteTabPostPage(pdev);
  JobSink out(pdev);
  // Downloaded fonts go while the session is still open.
  Job_FreeDownloadedFonts(pdev);
  XL_EndSession(out);
  Tpl_WriteJobTrailer(pdev);
  XL_ResetPageMemory(pdev);
  pdev->job.sheetOpen = 0;
  pdev->spool.setupChanged = 0;
  if (recorded && !pdev->noReplay && pdev->spool.fileBuffer) {
    Job_RecordJobStream(pdev, 2);
    int32_t ok;
    if (Job_CreatesOverlayForm(pdev))
      ok = pdev->spooledPageCount ? Stamp_WriteOverlayFormFile(pdev, static_cast<const SpooledPageRecord*>(pdev->spooledPages)) : 1;
    else ok = Job_ReplaySpooledJob(pdev);
    // A replay cut short fails the job rather than passing as printed.
    if (!ok) pdev->jobFlags |= kJobOutputStopped;
  }
  Job_FreeRecording(pdev);
  pdev->spool.recording = pdev->spool.pageIsolation = 0;
  XL_ResetPageMemory(pdev);
  pdev->job.docOrientation = 0;
  pdev->logicalPage = 0;
  // The settings get their page orientation back.
  if (Job_IsMultiPageLayout(pdev))
    pdev->settings.docDMode.oemDev.nOrientation = static_cast<uint8_t>(Job_GetSheetOrientation(pdev));
  pdev->layout.sheetOrientation = 0;
  // Streams end with the session: the next job defines its own.
  pdev->decor.tileWidth = pdev->decor.tileHeight = 0;
  pdev->decor.overlayStreams = 0;
}

}  // namespace vx::render

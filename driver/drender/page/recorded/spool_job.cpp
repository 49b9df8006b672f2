// Recorded jobs, their replay, named streams and tab pages.
#include "spool_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gfx/state/gfx_state.h"
#include "cipher/cipher_keys.h"
#include "overlay_form.h"
#include "job_sink.h"
#include "jobinfo/job_state.h"
#include "page/page_reset.h"
#include "output/out_buffer.h"
#include "text/download/text_state.h"
#include "output/xl_encoder.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "jobinfo/geometry.h"
#include "page/layout.h"
#include "page/page_ops.h"
#include "jobinfo/page_record.h"
#include "page/tab_text.h"

namespace vx::render {

namespace {


// This is the live settings block. ApplyRecord overwrites it during replay, so values read through
// a kept reference change with the record.
OEMDEV& Settings(PDEV* pdev) { return pdev->settings.docDMode.oemDev; }
const OEMDEV& Settings(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
// Without a model context or capabilities the setting reads as 0.
int32_t TabSetting() {
  const CmnDevCap* cap = Cap();
  return cap ? cap->nCapPPS_TabPaperSetting : 0;
}

SpoolBuffer* Memory(PDEV* pdev) { return static_cast<SpoolBuffer*>(pdev->spoolBuffer); }
SpoolBuffer* File(PDEV* pdev) { return static_cast<SpoolBuffer*>(pdev->spool.fileBuffer); }
SpooledPageRecord* Pages(PDEV* pdev) { return static_cast<SpooledPageRecord*>(pdev->spooledPages); }
SpooledPageRecord* JobRecords(PDEV* pdev) { return static_cast<SpooledPageRecord*>(pdev->spool.jobRecords); }
// The record carries its settings as raw bytes inside itself, so the returned pointer lives no
// longer than `r`.
const PageSettingRecord* PageOf(const SpooledPageRecord& r) {
  return reinterpret_cast<const PageSettingRecord*>(r.pageSettings);
}
uint32_t JobIdForBuffers(const PDEV* pdev) { return pdev->jobId ? pdev->jobId : pdev->startDocJobId; }

// The result is at least 1, because callers take remainders by it and step through records with
// it.
uint32_t PagesPerSheet(const PDEV* pdev) {
  if (!Job_IsMultiPageLayout(pdev)) return 1;
  const int32_t n = Job_GetLayoutRow(pdev)->pages;
  return n > 0 ? static_cast<uint32_t>(n) : 1;
}

// The record's own duplex value decides, not the job's, so one job can mix booklet and other
// pages. The device must support booklets as well.
bool RecordIsBooklet(const SpooledPageRecord& r) {
  const CmnDevCap* cap = Cap();
  const uint8_t d = PageOf(r)->nDuplex;
  return (d == 3 || d == 4) && cap && cap->bCapBookletPrint;
}

// A stream the page's recording defined, executed and removed.
void ExecAndRemove(PDEV* pdev, const char* name) {
  Job_FreeDownloadedFonts(pdev);
  JobSink out(pdev);
  XL_ExecStream(out, name);
  XL_RemoveStream(out, name);
  // The executed stream may have left other graphics values than the cache remembers, so later
  // drawing must write its own again.
  Job_GfxResetStateCache(pdev);
}

void ApplyRecord(PDEV* pdev, const SpooledPageRecord& r) { Job_ApplyPageRecord(&Settings(pdev), PageOf(r)); }

// Whether record `b` cannot share a sheet with record `a`.
bool SheetBreak(const SpooledPageRecord& a, const SpooledPageRecord& b, const OEMDEV& base) {
  // Both records are applied to copies of the same base, so a difference found below comes from
  // the records and not from whatever page was applied last.
  OEMDEV x = base, y = base;
  Job_ApplyPageRecord(&x, PageOf(a));
  Job_ApplyPageRecord(&y, PageOf(b));
  return Job_IsPageSetupChanged(&x, &y) || Job_IsLayoutChanged(&x, &y);
}

// The job's byte sink, closed for good once `cut` is set: a stream whose
// bytes could not all be read is not ended as if it were whole.
class CutSink : public XlSink {
 public:
  explicit CutSink(PDEV* pdev) : out_(pdev) {}
  void Write(const void* bytes, size_t length) override {
    if (!cut) out_.Write(bytes, length);
  }
  void ResetStateCache() override { out_.ResetStateCache(); }
  // Once set it stays set for the life of this sink. Other sinks on the same device are not
  // affected, so the job can still write its epilogue.
  bool cut = false;

 private:
  JobSink out_;
};

class SpoolSource : public XlChunkSource {
 public:
  SpoolSource(const SpooledPageRecord* r, CutSink& sink) : r_(r), sink_(sink) {}
  uint32_t Size() const override { return r_->length; }
  bool Read(uint32_t offset, void* out, uint32_t length) override {
    uint32_t got = 0;
    // Offsets are relative to the record, which is one range inside a buffer that may hold other
    // pages as well.
    const bool ok = r_->buffer && Spool_ReadAt(r_->buffer, r_->start + offset, out, length, &got) && got == length;
    if (!ok) sink_.cut = true;
    return ok;
  }

 private:
  const SpooledPageRecord* r_;
  CutSink& sink_;
};

// BeginPage of a tab page: the page takes the tab paper the per-page list
// gives it.
void BeginTabPage(PDEV* pdev) {
  // The flag goes up before BeginPage is written. Job_EndTabCapture also reads it to tell whether
  // there is a page to end.
  pdev->spool.tabPage = 1;
  XL_BeginPageCurrent(pdev);
}

}  // namespace



// ---- recording

void Job_BeginRecording(PDEV* pdev) {
  SpoolState& sp = pdev->spool;
  sp.recording = Job_NeedsRecording(pdev) ? 1 : 0;
  // Isolation is switched on only together with recording.
  sp.pageIsolation = sp.recording && Job_NeedsPageIsolation(pdev) ? 1 : 0;
  // The flag stays down until both buffers exist, and goes up as the last step.
  pdev->spoolFlag = 0;
  if (!sp.recording) return;
  // Buffers that are already there are kept and reused.
  if (!pdev->spoolBuffer) pdev->spoolBuffer = Spool_Create(JobIdForBuffers(pdev), kSpoolMemory);
  if (!sp.fileBuffer) sp.fileBuffer = Spool_Create(JobIdForBuffers(pdev), kSpoolFile);
  if (!pdev->spoolBuffer || !sp.fileBuffer) {
    // Without both buffers nothing could be replayed: the job is written as
    // it comes instead of losing its pages.
    Job_FreeRecording(pdev);
    // Job_FreeRecording does not touch these two flags, so they are cleared here.
    sp.recording = sp.pageIsolation = 0;
    return;
  }
  pdev->spoolFlag = 1;
}

// Moves what the memory buffer holds into the file buffer as a job record. Replay takes record 0
// for the prologue once kind 1 was recorded and the record after it for the epilogue, so the
// prologue must be recorded first.
void Job_RecordJobStream(PDEV* pdev, int32_t kind) {
  SpoolBuffer* memory = Memory(pdev);
  SpoolBuffer* file = File(pdev);
  if (!memory || !file) return;
  SpooledPageRecord r{};
  Spool_InitPageRecord(&r, kind, memory, nullptr);
  SpooledPageRecord* grown = Spool_AppendPageRecord(JobRecords(pdev), pdev->spool.jobRecordCount, &r, file,
                                                    static_cast<int32_t>(pdev->pagesInJob));
  // The array may have moved, so the returned pointer replaces the old one. On failure the old
  // array and count stay, and replayFailed makes the replay report 0 at its end.
  if (grown) {
    pdev->spool.jobRecords = grown;
    ++pdev->spool.jobRecordCount;
    if (kind == 1) pdev->spool.prologueRecorded = 1;
  } else {
    pdev->spool.replayFailed = 1;
  }
  Spool_Reset(memory, true);
}

void Job_StartSpooledPage(PDEV* pdev) {
  // Every recorded page stands alone: it writes its own clip and state.
  Job_GfxResetStateCache(pdev);
  Gfx_State(pdev).clipState = 0;
  Job_BuildPageRecord(pdev, &pdev->currentPage);
  const PageSettingRecord& rec = pdev->currentPage;
  XL_OrientationValue(pdev, rec.nOrientation, rec.bRotate180 != 0, true);
  // Job_EndSpooledPage uses this value to work out how far the side counter moves.
  if (rec.nDuplex != pdev->spool.sheetDuplex) pdev->spool.sheetDuplex = rec.nDuplex;
  if (Job_IsMultiPageLayout(pdev)) {
    const uint32_t pages = PagesPerSheet(pdev);
    // A multiple of the cells per sheet opens a new sheet: with 4 cells these are logical pages 0,
    // 4 and 8. Later pages of the sheet leave its orientation and binding alone.
    if (pdev->logicalPage % pages == 0) {
      pdev->job.sheetOpen = 1;
      pdev->layout.sheetOrientation = static_cast<uint8_t>(rec.nOrientation == 1 ? 1 : 2);
      pdev->layout.sheetRotate180 = rec.bRotate180;
      pdev->layout.sheetBinding = rec.nBinding;
    }
    pdev->layout.pagesPerSheet = pages;
    Job_ComputeRotation(pdev);
    ++pdev->logicalPage;
  }
}

void Job_EndSpooledPage(PDEV* pdev) {
  SpoolBuffer* memory = Memory(pdev);
  const OEMDEV& s = Settings(pdev);
  if (pdev->spool.pageIsolation) Job_FreeDownloadedFonts(pdev);
  const bool layout = Job_IsMultiPageLayout(pdev) != 0;
  // A page on which nothing was painted is left out and takes no cell.
  if (s.bStopBlankPaper && Gfx_State(pdev).markFlags == 0) {
    Spool_Reset(memory, true);
    // Takes back the step made in Job_StartSpooledPage, so the next page gets the same cell.
    if (layout && pdev->logicalPage) --pdev->logicalPage;
    return;
  }
  const uint32_t pages = PagesPerSheet(pdev);
  // The counter was already moved when the page started, so a multiple now means a full sheet:
  // with 4 cells, 4 or 8. Without a layout every page ends a sheet.
  if (!layout || pdev->logicalPage % pages == 0) {
    // The side counter goes on as EndPage would move it.
    uint32_t step;
    // With sheetDuplex 1 the result is even: side 4 goes to 6 and side 5 to 8. After a setup
    // change the next even side is taken, so 5 goes to 6 and 4 to 6. Otherwise the counter moves
    // by one side.
    if (pdev->spool.sheetDuplex == 1) step = 2 + (pdev->pageSide & 1u);
    else if (pdev->spool.setupChanged) step = (pdev->pageSide & 1u) ? 1 : 2;
    else step = 1;
    pdev->pageSide += step;
    pdev->job.sheetOpen = 0;
    pdev->spool.setupChanged = 0;
  }
  SpoolBuffer* file = File(pdev);
  // A job that creates a form keeps its first recorded page. Later pages are counted as sides but
  // their bytes are dropped.
  const bool formOnly = Job_CreatesOverlayForm(pdev) && pdev->spooledPageCount >= 1;
  if (file && memory && !formOnly) {
    SpooledPageRecord r{};
    // Record numbers start at 1, while the array index starts at 0.
    Spool_InitPageRecord(&r, static_cast<int32_t>(pdev->spooledPageCount + 1), memory, &pdev->currentPage);
    SpooledPageRecord* grown =
        Spool_AppendPageRecord(Pages(pdev), pdev->spooledPageCount, &r, file, static_cast<int32_t>(pdev->pagesInJob));
    if (grown) {
      pdev->spooledPages = grown;
      ++pdev->spooledPageCount;
    } else {
      pdev->spool.replayFailed = 1;
    }
  }
  // The buffer is emptied after success and failure alike, so one page's bytes do not run into the
  // next.
  Spool_Reset(memory, true);
}

// Adds bytes written after a page was closed to that page's record. When no page is recorded yet
// it returns without emptying the buffer, and the bytes stay there.
void Job_FlushSpooledPage(PDEV* pdev) {
  SpoolBuffer* memory = Memory(pdev);
  SpoolBuffer* file = File(pdev);
  if (!memory || !file || memory->highWater == 0 || !pdev->spooledPageCount || !Pages(pdev)) return;
  SpooledPageRecord& last = Pages(pdev)[pdev->spooledPageCount - 1];
  const uint32_t n = memory->highWater;
  // The page's bytes must stay one range: they go on where the page ended.
  if (last.buffer != file || last.start + last.length != file->highWater ||
      !Spool_CopyRange(memory, 0, file, file->highWater, n)) {
    pdev->spool.replayFailed = 1;
  } else {
    // For example, a record at 1000 with length 500 ends at a file mark of 1500. 80 late bytes are
    // copied to 1500 and the length becomes 580.
    last.length += n;
  }
  Spool_Reset(memory, true);
}

void Job_FreeRecording(PDEV* pdev) {
  if (pdev->spoolBuffer) Spool_Destroy(Memory(pdev));
  if (pdev->spool.fileBuffer) Spool_Destroy(File(pdev));
  // During a capture the recording's own buffer is parked here and spoolBuffer is the capture, so
  // both have to be destroyed.
  if (pdev->savedSpoolBuffer) Spool_Destroy(static_cast<SpoolBuffer*>(pdev->savedSpoolBuffer));
  if (pdev->spool.tabAside) Spool_Destroy(static_cast<SpoolBuffer*>(pdev->spool.tabAside));
  std::free(pdev->spooledPages);
  std::free(pdev->spool.jobRecords);
  // With the pointers and counts cleared, a second call finds nothing left to free.
  pdev->spoolBuffer = pdev->spool.fileBuffer = pdev->savedSpoolBuffer = pdev->spool.tabAside = nullptr;
  pdev->spooledPages = pdev->spool.jobRecords = nullptr;
  pdev->spooledPageCount = pdev->spool.jobRecordCount = 0;
  pdev->spoolFlag = pdev->savedSpoolFlag = 0;
  pdev->spool.prologueRecorded = 0;
}

void Job_MoveRecording(PDEV* from, PDEV* to) {
  // Moving a recording onto itself would free it in the next step.
  if (to == from) return;
  Job_FreeRecording(to);
  to->spoolFlag = from->spoolFlag;
  to->spoolBuffer = from->spoolBuffer;
  to->savedSpoolFlag = from->savedSpoolFlag;
  to->savedSpoolBuffer = from->savedSpoolBuffer;
  to->spooledPages = from->spooledPages;
  to->spooledPageCount = from->spooledPageCount;
  // The whole state is copied, including the file buffer, the job records and the tab text set
  // aside. `to` owns them from here on.
  to->spool = from->spool;
  to->currentPage = from->currentPage;
  to->noReplay = from->noReplay;
  to->noOutput = from->noOutput;
  to->tabSheetPending = from->tabSheetPending;
  to->tabStreamPending = from->tabStreamPending;
  to->tabPostPagePending = from->tabPostPagePending;
  to->tabCaptureMode = from->tabCaptureMode;
  from->spoolBuffer = from->savedSpoolBuffer = from->spooledPages = nullptr;
  // `from` must forget these pointers, or freeing its recording later would destroy buffers that
  // `to` now owns.
  from->spool = SpoolState{};
  from->spooledPageCount = 0;
  from->spoolFlag = from->savedSpoolFlag = 0;
}

// ---- replay

uint16_t Job_ReplayCopies(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  const DEVMODEW& dm = pdev->settings.docDMode.dmPublic;
  // A collated job of several copies gets 1 here, so EndPage does not repeat each sheet by itself.
  // In the other case a copy count of 0 is read as 1.
  if ((dm.dmCollate == 1 || s.bCollate) && dm.dmCopies != 1) return 1;
  return s.nCopies ? s.nCopies : 1;
}

int32_t Spool_CopyPageRecordTo(PDEV* pdev, const SpooledPageRecord* r, uint8_t* work, uint32_t workSize,
                               SpoolBuffer* target) {
  if (!r || !work || !workSize) return 0;
  // This stands before the buffer test on purpose: the blank pages of a booklet are zeroed records
  // with no buffer, and copying them must succeed.
  if (r->length == 0) return 1;
  if (!r->buffer) return 0;
  for (uint32_t done = 0; done < r->length;) {
    const uint32_t want = std::min(r->length - done, std::min(workSize, kSpoolBlock));
    uint32_t got = 0;
    // A short read is accepted and the loop goes on from where it stopped. A read of nothing
    // fails, since it would make no progress.
    if (!Spool_ReadAt(r->buffer, r->start + done, work, want, &got) || got == 0) return 0;
    if (target) {
      // Bytes are appended at the target's end, after whatever it already holds.
      if (!Spool_WriteAt(target, target->highWater, work, got)) return 0;
    } else if (!XL_OutWrite(pdev, work, got)) {
      return 0;
    }
    done += got;
  }
  return 1;
}

int32_t XL_DefineStreamFromSpool(PDEV* pdev, const SpooledPageRecord* r, const char* name, uint8_t* work) {
  (void)work;  // the encoder reads the bytes in pieces of its own
  if (!r || !name) return 0;
  CutSink out(pdev);
  // Source and encoder share one sink, so a read that fails also stops what the encoder would
  // write to finish the stream.
  SpoolSource src(r, out);
  return XL_DefineStream(out, name, src) ? 1 : 0;
}

void Job_ExecPageOverlay(PDEV* pdev) {
  // A job that is making a form does not print forms on its own page.
  if (!Job_PrintsOverlayForm(pdev) || Job_CreatesOverlayForm(pdev)) return;
  Stamp_ExecPageOverlay(pdev);
}

namespace {

struct Replay {
  PDEV* pdev;
  std::vector<uint8_t> work;
  uint16_t copies;
  // Once false it stays false. The page loops test it and stop, and Job_ReplaySpooledJob reports
  // it.
  bool ok = true;

  void Copy(const SpooledPageRecord& r, SpoolBuffer* target = nullptr) {
    if (!Spool_CopyPageRecordTo(pdev, &r, work.data(), static_cast<uint32_t>(work.size()), target)) ok = false;
  }

  void EndSheet(const SpooledPageRecord& r) {
    const PageSettingRecord* page = PageOf(r);
    const int32_t tabs = TabSetting();
    // The tab stream draws on the current sheet, so it is executed before EndPage.
    if (tabs != 2 && page->tabMark == 1) ExecAndRemove(pdev, "TABPROC");
    TabText_EndOfSheet(pdev, page);
    XL_EndPage(pdev, copies);
    Job_ResetPageState(pdev);
    pdev->job.sheetOpen = 0;
    pdev->spool.setupChanged = 0;
    // The post page is a page of its own, so it can begin only after this sheet was ended.
    if (tabs != 2 && page->tabMark == 0) Job_WriteTabPostPage(pdev);
    TabText_AfterSheet(pdev, page, copies);
  }

  // Plain, N-up and poster pages of records [first, end).
  void Run(uint32_t first, uint32_t end) {
    SpooledPageRecord* rec = Pages(pdev);
    // Copied before a record of this run is applied, as the common ground for the sheet
    // comparisons.
    const OEMDEV base = Settings(pdev);
    uint32_t r = first;
    while (r < end && ok) {
      ApplyRecord(pdev, rec[r]);
      const OEMDEV& s = Settings(pdev);
      const bool poster = Job_IsPosterJob(&s);
      const bool layout = Job_IsMultiPageLayout(pdev) != 0;
      const uint32_t pages = PagesPerSheet(pdev);
      if (poster) {
        // A poster page is not written straight out. Its bytes are gathered in the memory buffer,
        // and Poster makes a stream of them that each tile executes.
        Spool_Reset(Memory(pdev), true);
        pdev->spoolFlag = 1;
      } else {
        // The sheet's orientation and binding, before anything of the sheet
        // is written.
        const PageSettingRecord* first = PageOf(rec[r]);
        pdev->layout.sheetOrientation = static_cast<uint8_t>(first->nOrientation == 1 ? 1 : 2);
        pdev->layout.sheetRotate180 = first->bRotate180;
        pdev->layout.sheetBinding = first->nBinding;
        TabText_BeforeSheet(pdev, PageOf(rec[r]), copies);
        XL_BeginPage(pdev, PageOf(rec[r]));
        TabText_AfterBeginPage(pdev);
        if (s.nFormLaying == 0) Job_ExecPageOverlay(pdev);
        if (!layout) {
          pdev->job.sheetOpen = 1;
          Job_SetupPlainPage(pdev, pdev->logicalPage);
        }
      }
      // `d` runs over the records that share this sheet. With 4 cells and 6 records the first
      // sheet takes 0 to 3 and the second 4 and 5.
      uint32_t d = r;
      for (; d < end && d < r + pages && ok; ++d) {
        // A record with another setup ends the sheet early. The logical page goes back to 0 so
        // that record starts in the first cell of a new sheet.
        if (d != r && SheetBreak(rec[d - 1], rec[d], base)) {
          pdev->logicalPage = 0;
          break;
        }
        ApplyRecord(pdev, rec[d]);
        Gfx_State(pdev).markFlags = 0;
        if (layout) {
          // The cell is placed with the counter before its step. The border below uses the counter
          // less 1, which is the same cell.
          Job_PlaceCell(pdev, &Settings(pdev), pdev->logicalPage);
          ++pdev->logicalPage;
        }
        Copy(rec[d], poster ? Memory(pdev) : nullptr);
        if (layout) {
          if (Settings(pdev).bNupBorder_ui == 1) Job_DrawCellBorder(pdev, &Settings(pdev), pdev->logicalPage - 1u);
          if (pdev->logicalPage % pages == 0) pdev->job.sheetOpen = 0;
        }
        Job_ResetPageState(pdev);
      }
      // When the sheet was filled, the loop stopped before comparing with the next record, so the
      // comparison is made here.
      if (d == r + pages && d < end && SheetBreak(rec[d - 1], rec[d], base)) pdev->logicalPage = 0;
      // The cells may have changed the settings. The sheet is finished with those of its first
      // record, the ones it was begun with.
      ApplyRecord(pdev, rec[r]);
      if (poster) Poster(rec[r], r);
      else {
        if (Settings(pdev).nFormLaying == 1) Job_ExecPageOverlay(pdev);
        EndSheet(rec[r]);
      }
      // The first pass of the inner loop never breaks off and a sheet has at least one cell, so
      // `d` is beyond `r` and the loop moves on.
      r = d;
    }
  }

  void Poster(const SpooledPageRecord& page, uint32_t index) {
    // Gathering must stop before the stream is defined, because the memory buffer is now the
    // source being read.
    pdev->spoolFlag = 0;
    SpooledPageRecord stream{};
    Spool_InitPageRecord(&stream, static_cast<int32_t>(index + 1), Memory(pdev), page.pageSettings);
    char name[16];
    // The names count from 1: record 0 becomes "P1".
    std::snprintf(name, sizeof name, "P%u", index + 1);
    if (!XL_DefineStreamFromSpool(pdev, &stream, name, work.data())) ok = false;
    const OEMDEV& s = Settings(pdev);
    // The poster is n by n sheets: a value of 7 gives n = 2 and so 4 sheets.
    const int32_t n = s.nNup - 5;
    int32_t x, y, w, h;
    Job_GetFitOrigin(pdev, &x, &y, &w, &h);
    PageGeometry d;
    Job_GetPageGeometryRecord(&d, nullptr, &s, s.nOrientation == 1 ? 1 : 2);
    // Each tile is a complete sheet with its own BeginPage and EndPage, and `j` moves fastest.
    for (int32_t i = 0; i < n && ok; ++i)
      for (int32_t j = 0; j < n && ok; ++j) {
        TabText_BeforeSheet(pdev, PageOf(page), copies);
        XL_BeginPage(pdev, PageOf(page));
        TabText_AfterBeginPage(pdev);
        if (s.nFormLaying == 0) Job_ExecPageOverlay(pdev);
        Job_SetupPlainPage(pdev, pdev->logicalPage);
        Job_WritePosterTile(pdev, pdev->logicalPage, name, n, d.printableWidthPx, d.printableHeightPx, j, i);
        // The stream goes with the last tile, inside its page: a printer
        // takes RemoveStream only there.
        if (i + 1 == n && j + 1 == n) {
          JobSink out(pdev);
          XL_RemoveStream(out, name);
        }
        Job_ResetPageState(pdev);
        if (s.nPosterMarginLine) Job_DrawPosterMarginLine(pdev, x, y, w, h);
        if (s.nFormLaying == 1) Job_ExecPageOverlay(pdev);
        EndSheet(page);
      }
  }

  // Records already imposed: `perSide` of them on each side.
  void Imposed(SpooledPageRecord* recs, uint32_t count, uint32_t perSide, bool bookletBorder) {
    // The next line reads the first record, so an empty list must leave here.
    if (!count) return;
    pdev->layout.sheetOrientation = static_cast<uint8_t>(PageOf(recs[0])->nOrientation == 1 ? 1 : 2);
    const OEMDEV base = Settings(pdev);
    // `i` is the first record of a side and `k` runs over its cells. With 8 records and 2 per side
    // this writes 4 sides.
    for (uint32_t i = 0; i < count && ok;) {
      ApplyRecord(pdev, recs[i]);
      XL_BeginPage(pdev, PageOf(recs[i]));
      uint32_t k = i;
      for (; k < count && k < i + perSide && ok; ++k) {
        if (k != i && SheetBreak(recs[k - 1], recs[k], base)) {
          pdev->logicalPage = 0;
          break;
        }
        ApplyRecord(pdev, recs[k]);
        Gfx_State(pdev).markFlags = 0;
        Job_PlaceCell(pdev, &Settings(pdev), pdev->logicalPage);
        ++pdev->logicalPage;
        Copy(recs[k]);
        if (bookletBorder) Job_DrawCellBorder(pdev, &Settings(pdev), pdev->logicalPage - 1u);
        if (pdev->logicalPage % perSide == 0) pdev->job.sheetOpen = 0;
        Job_ResetPageState(pdev);
      }
      ApplyRecord(pdev, recs[i]);
      // The side is ended directly, without the tab steps that EndSheet adds for other sheets.
      XL_EndPage(pdev, copies);
      pdev->job.sheetOpen = 0;
      pdev->spool.setupChanged = 0;
      i = k;
    }
  }

  // A booklet run: padded with blank pages to whole sheets, imposed.
  void BookletRun(uint32_t first, uint32_t end) {
    SpooledPageRecord* rec = Pages(pdev);
    std::vector<SpooledPageRecord> run;
    try {
      // The run is copied because imposing reorders it and blanks are added, while the recorded
      // page array has to keep its order.
      run.assign(rec + first, rec + end);
      // A folded sheet carries 4 pages, so 5 recorded pages become 8. The blanks repeat the last
      // page's settings, so their own setup does not cause a sheet break.
      while (run.size() % 4) {
        SpooledPageRecord blank{};
        std::memcpy(blank.pageSettings, rec[end - 1].pageSettings, sizeof blank.pageSettings);
        run.push_back(blank);
      }
    } catch (const std::bad_alloc&) {
      ok = false;
      return;
    }
    if (!Job_ImposeBooklet(run.data(), static_cast<uint32_t>(run.size()), Settings(pdev).nBookletOrder)) {
      ok = false;
      return;
    }
    Imposed(run.data(), static_cast<uint32_t>(run.size()), 2, Settings(pdev).bBookletBorder != 0);
  }

  // The cover sheet of a booklet: the pages the covers reserve, on one
  // two-sided sheet from the cover tray.
  void BookletCovers(uint32_t A, uint32_t F, uint32_t E) {
    SpooledPageRecord* rec = Pages(pdev);
    const OEMDEV& s = Settings(pdev);
    const bool front = Job_IsFrontCover(pdev) && s.nFrontCoverMode != 0;
    // When both covers are on, the front cover's tray is used for the shared sheet.
    const int16_t tray = front ? s.nFrontCoverTray : s.nBackCoverTray;
    SpooledPageRecord four[4]{};
    // With A = 10, F = 1 and E = 8 the sheet holds record 0, a blank, and records 8 and 9.
    const bool present[4] = {F > 0, F >= 2, A >= 2 && E < A - 1, E < A};
    const uint32_t index[4] = {0, 1, A >= 2 ? A - 2 : 0, A - 1};
    for (int k = 0; k < 4; ++k) {
      if (present[k] && index[k] < A) four[k] = rec[index[k]];
      else std::memcpy(four[k].pageSettings, rec[0].pageSettings, sizeof four[k].pageSettings);
      auto* page = reinterpret_cast<PageSettingRecord*>(four[k].pageSettings);
      // All four pages get the same tray and duplex value, so these two cannot split the cover
      // sheet.
      page->nDefaultSource = tray;
      page->nDuplex = 3;
    }
    if (!Job_ImposeBooklet(four, 4, s.nBookletOrder)) {
      ok = false;
      return;
    }
    // In mode 1 the cover is an empty sheet. The flag is up only while this sheet is written, and
    // the body pages after it print normally.
    const bool blankCover = (front ? s.nFrontCoverMode : s.nBackCoverMode) == 1;
    pdev->spool.blankPage = blankCover ? 1 : 0;
    Imposed(four, 4, 2, s.bBookletBorder != 0);
    pdev->spool.blankPage = 0;
  }
};

}  // namespace

int32_t Job_ReplaySpooledJob(PDEV* pdev) {
  // Output during the replay goes to the job itself, not back into the recording.
  pdev->spoolFlag = 0;
  Replay rp{pdev, {}, Job_ReplayCopies(pdev)};
  try {
    rp.work.resize(kSpoolBlock);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const uint32_t A = pdev->spooledPageCount;
  SpooledPageRecord* rec = Pages(pdev);
  OEMDEV& s = Settings(pdev);

  // Pages the booklet's cover sheet takes.  Other jobs print every page in
  // the body: their covers are the device's, and no page may be lost.
  uint32_t F = 0, B = 0, E = A;
  if (Job_IsBooklet(pdev)) {
    // Mode 2 takes one page, mode 3 takes two and other modes none, limited to the pages there
    // are.
    if (Job_IsFrontCover(pdev)) F = std::min<uint32_t>(s.nFrontCoverMode == 2 ? 1 : s.nFrontCoverMode == 3 ? 2 : 0, A);
    B = Job_IsBackCover(pdev) ? s.nBackCoverMode : 0;
    // With one page left after the front cover, the back cover can take just that one: A = 3 and F
    // = 2 give E = 2 and an empty body.
    if (B == 3 && A == F + 1) B = 2;
    // `E` is held at `F` or above, so a page is not taken by both covers. With A = 8, F = 2 and a
    // back cover of two pages, E is 6 and the body is records 2 to 5.
    if (B == 2) E = std::max<uint32_t>(A ? A - 1 : 0, F);
    else if (B == 3) E = std::max<uint32_t>(A >= 2 ? A - 2 : 0, F);
  }

  const bool prologue = pdev->spool.prologueRecorded && pdev->spool.jobRecordCount >= 1;
  bool skip = false;
  if (prologue) {
    rp.Copy(JobRecords(pdev)[0]);
    // Pages make no sense to a printer without the job's opening, so they are left out when it
    // could not be copied.
    skip = !rp.ok;
  }
  if (!skip) {
    // Overlay form streams.
    if (Job_PrintsOverlayForm(pdev) && !Job_CreatesOverlayForm(pdev) && Memory(pdev)) {
      // The recording is over, so the memory buffer is free to carry the form bodies. Old bytes in
      // it are dropped first.
      Spool_Reset(Memory(pdev), true);
      Stamp_DefineOverlayStreams(pdev, Memory(pdev));
    }
    // The sheet starts afresh.
    pdev->layout.sheetOrientation = 0;
    pdev->logicalPage = 0;
    XL_ResetPageMemory(pdev);
    if (A) ApplyRecord(pdev, rec[0]);

    if (A && Job_IsBooklet(pdev) && ((Job_IsFrontCover(pdev) && s.nFrontCoverMode != 0) || B != 0))
      rp.BookletCovers(A, F, E);

    // The body is cut into runs of neighbouring booklet or other records, since each kind is laid
    // out in its own way. Each run starts again at logical page 0.
    for (uint32_t r = F; r < E && rp.ok;) {
      const bool booklet = RecordIsBooklet(rec[r]);
      uint32_t end = r + 1;
      while (end < E && RecordIsBooklet(rec[end]) == booklet) ++end;
      pdev->logicalPage = 0;
      ApplyRecord(pdev, rec[r]);
      if (booklet) {
        // An odd counter means the next side is a back. An empty page uses it up.
        if (pdev->pageSide % 2 == 1) {
          // A booklet starts on the front of a sheet.
          pdev->spool.blankPage = 1;
          XL_BeginPage(pdev, PageOf(rec[r]));
          XL_EndPage(pdev, rp.copies);
          pdev->spool.blankPage = 0;
        }
        rp.BookletRun(r, end);
      } else {
        rp.Run(r, end);
      }
      r = end;
    }
  }
  // The epilogue is written even after a failure, so the job stays whole.
  const uint32_t epilogue = prologue ? 1 : 0;
  // Without a prologue the epilogue is record 0, otherwise record 1.
  if (pdev->spool.jobRecordCount > epilogue) rp.Copy(JobRecords(pdev)[epilogue]);
  // The replay leaves the settings as the first page had them, not the last.
  if (A) ApplyRecord(pdev, rec[0]);
  Cipher_Wipe(rp.work.data(), rp.work.size());  // it carried the job header
  // Success also needs the recording itself to have lost nothing. replayFailed carries failures
  // from the time the pages were stored.
  return rp.ok && !skip && !pdev->spool.replayFailed ? 1 : 0;
}

// ---- captures and tab pages

void Job_DropCapture(PDEV* pdev) {
  // Throws the captured bytes away and puts the former buffer and flag back. Nothing is defined
  // from them.
  if (!pdev->spool.capture) return;
  Spool_Destroy(Memory(pdev));
  pdev->spoolBuffer = pdev->savedSpoolBuffer;
  pdev->spoolFlag = pdev->savedSpoolFlag;
  pdev->savedSpoolBuffer = nullptr;
  pdev->savedSpoolFlag = 0;
  pdev->spool.capture = 0;
}

int32_t Job_BeginStreamCapture(PDEV* pdev) {
  if (pdev->spool.capture) return 0;  // one capture at a time
  Job_FreeDownloadedFonts(pdev);
  JobSink out(pdev);
  // Written before the output is switched, so it lands outside the captured stream.
  // Job_EndStreamCapture writes the matching PopGS after switching back.
  XL_WriteOperator(out, xlop::PushGS);
  Job_ResetPageState(pdev);
  SpoolBuffer* capture = Spool_Create(JobIdForBuffers(pdev), kSpoolMemory);
  if (!capture) {
    // Without a buffer the pushed state is taken back at once, so the operators stay paired.
    XL_PopGS(out);
    return 0;
  }
  pdev->savedSpoolFlag = pdev->spoolFlag;
  pdev->savedSpoolBuffer = pdev->spoolBuffer;
  pdev->spoolBuffer = capture;
  pdev->spoolFlag = 1;
  // 1 marks a stream capture and 2 a tab capture. Each end function acts only on its own kind.
  pdev->spool.capture = 1;
  return 1;
}

int32_t Job_EndStreamCapture(PDEV* pdev, const char* name) {
  if (pdev->spool.capture != 1) {
    Job_ResetPageState(pdev);
    return 1;
  }
  Job_FreeDownloadedFonts(pdev);
  SpoolBuffer* captured = Memory(pdev);
  // The former output must be back before the stream is defined. Otherwise the definition would be
  // written into the buffer it is read from.
  pdev->spoolBuffer = pdev->savedSpoolBuffer;
  pdev->spoolFlag = pdev->savedSpoolFlag;
  pdev->savedSpoolBuffer = nullptr;
  pdev->savedSpoolFlag = 0;
  pdev->spool.capture = 0;
  SpooledPageRecord r{};
  Spool_InitPageRecord(&r, 0, captured, &pdev->currentPage);
  std::vector<uint8_t> work;
  try {
    work.resize(kSpoolBlock);
  } catch (const std::bad_alloc&) {
  }
  // An empty work buffer means the allocation failed. The call then reports 0 but still writes
  // PopGS and frees the capture.
  const int32_t ok = !work.empty() && XL_DefineStreamFromSpool(pdev, &r, name, work.data());
  JobSink out(pdev);
  XL_PopGS(out);
  Job_ResetPageState(pdev);
  Spool_Destroy(captured);
  return ok;
}

void Job_BeginTabCapture(PDEV* pdev) {
  // A tab page does not count as a side of the job, so the counter is kept here and put back when
  // the page ends.
  pdev->spool.savedSide = pdev->pageSide;
  // In capture mode the tab text is only collected for later. Otherwise a tab page is begun in the
  // output right away.
  if (pdev->tabCaptureMode) {
    if (pdev->spool.capture) return;
    Job_FreeDownloadedFonts(pdev);
    Job_ResetPageState(pdev);
    SpoolBuffer* capture = Spool_Create(JobIdForBuffers(pdev), kSpoolMemory);
    // The capture mark stays unset here, so Job_EndTabCapture sees that nothing was collected and
    // only resets the page state.
    if (!capture) return;
    pdev->savedSpoolFlag = pdev->spoolFlag;
    pdev->savedSpoolBuffer = pdev->spoolBuffer;
    pdev->spoolBuffer = capture;
    pdev->spoolFlag = 1;
    pdev->spool.capture = 2;
    return;
  }
  BeginTabPage(pdev);
  Gfx_State(pdev).markFlags = 0;
}

void Job_EndTabCapture(PDEV* pdev) {
  if (pdev->tabCaptureMode) {
    if (pdev->spool.capture != 2) {
      Job_ResetPageState(pdev);
      return;
    }
    Job_FreeDownloadedFonts(pdev);
    // Only one tab text is kept aside, so a newer one replaces the one before it.
    if (pdev->spool.tabAside) Spool_Destroy(static_cast<SpoolBuffer*>(pdev->spool.tabAside));
    // Ownership passes to tabAside. Job_WritePendingTabPage writes the buffer and destroys it, or
    // Job_FreeRecording does.
    pdev->spool.tabAside = pdev->spoolBuffer;
    pdev->spoolBuffer = pdev->savedSpoolBuffer;
    pdev->spoolFlag = pdev->savedSpoolFlag;
    pdev->savedSpoolBuffer = nullptr;
    pdev->savedSpoolFlag = 0;
    pdev->spool.capture = 0;
    return;
  }
  if (!pdev->spool.tabPage) return;  // no tab page was begun
  XL_EndPage(pdev, Job_PageCopies(pdev));
  Job_ResetPageState(pdev);
  pdev->spool.tabPage = 0;
  pdev->pageSide = pdev->spool.savedSide;
}

void Job_WritePendingTabPage(PDEV* pdev) {
  if (!pdev->tabCaptureMode) return;
  // Cleared before the calls below, so Job_BeginTabCapture and Job_EndTabCapture now write a real
  // page instead of starting another capture.
  pdev->tabCaptureMode = 0;
  auto* aside = static_cast<SpoolBuffer*>(pdev->spool.tabAside);
  // From here on this function owns the buffer, and each way out destroys it if there is one.
  pdev->spool.tabAside = nullptr;
  if (!aside) return;
  std::vector<uint8_t> work;
  try {
    work.resize(kSpoolBlock);
  } catch (const std::bad_alloc&) {
    Spool_Destroy(aside);
    return;
  }
  Job_BeginTabCapture(pdev);
  SpooledPageRecord r{};
  Spool_InitPageRecord(&r, 0, aside, nullptr);
  // If the job is being recorded, the tab text goes into the current memory buffer. Otherwise it
  // goes straight to the output.
  if (pdev->spoolFlag && Memory(pdev)) Spool_CopyPageRecordTo(pdev, &r, work.data(), kSpoolBlock, Memory(pdev));
  else Spool_CopyPageRecordTo(pdev, &r, work.data(), kSpoolBlock, nullptr);
  Job_EndTabCapture(pdev);
  Spool_Destroy(aside);
}

void Job_WriteTabStream(PDEV* pdev) {
  // The captured tab text belongs to a sheet announced as a tab sheet.
  if (!pdev->tabStreamPending || !pdev->tabSheetPending) return;
  ExecAndRemove(pdev, "TABPROC");
  // The stream has been removed from the printer, so the marks are cleared to keep it from being
  // executed a second time.
  pdev->tabStreamPending = 0;
  pdev->tabSheetPending = 0;
}

void Job_WriteTabPostPage(PDEV* pdev) {
  if (!pdev->tabPostPagePending) return;
  OEMDEV& s = Settings(pdev);
  const uint32_t side = pdev->pageSide;
  // The post page borrows the job's settings for one page. They are saved here and put back at the
  // end, so later pages do not inherit its tray, media or copies.
  const uint8_t duplex = s.nDuplex, orientation = s.nOrientation;
  const int16_t source = s.nDefaultSource, media = s.nMediaType;
  const uint16_t copies = s.nCopies;
  // The post page follows the sheet it belongs to.
  if (pdev->job.orientRemembered) s.nOrientation = pdev->job.orientCode;
  // A remembered value of 0 means none was noted, and the current setting stays in force.
  if (pdev->job.lastSource) s.nDefaultSource = static_cast<int16_t>(pdev->job.lastSource);
  if (pdev->job.lastMediaType) s.nMediaType = static_cast<int16_t>(pdev->job.lastMediaType);
  if (pdev->job.lastCopies) s.nCopies = pdev->job.lastCopies;
  if (pdev->job.seenDuplex) s.nDuplex = pdev->job.seenDuplex;
  BeginTabPage(pdev);
  Gfx_State(pdev).markFlags = 0;
  Job_FreeDownloadedFonts(pdev);
  {
    JobSink out(pdev);
    // Executed and removed inside the same page, since the stream serves this one page.
    XL_ExecStream(out, "TABPROCPOST");
    XL_RemoveStream(out, "TABPROCPOST");
  }
  XL_EndPage(pdev, Job_PageCopies(pdev));
  Job_ResetPageState(pdev);
  pdev->spool.tabPage = 0;
  // The post page is left out of the side count, so fronts and backs of the following pages stay
  // as they were.
  pdev->pageSide = side;
  pdev->tabPostPagePending = 0;
  s.nDuplex = duplex;
  s.nOrientation = orientation;
  s.nDefaultSource = source;
  s.nMediaType = media;
  s.nCopies = copies;
}

}  // namespace vx::render

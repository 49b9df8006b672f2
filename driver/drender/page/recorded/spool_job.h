// Recorded jobs: a job that needs all its pages before it can print them
// (booklet, poster, overlay forms, blank-page removal) is recorded page by
// page into spool buffers and written at its end.  Also the named streams of
// captured output ("TABPROC", "TABPROCPOST", overlay and poster streams) and
// the tab pages the interface module steers by escape.
#pragma once
#include <cstdint>

#include "pdev.h"
#include "output/spool.h"
#include "records/oemdev.h"

namespace vx::render {

// At the job's first page: decides whether the job is recorded and creates
// the spool buffers.  A job whose buffers cannot be made is written directly.
void Job_BeginRecording(PDEV* pdev);
// Everything written so far as job record `kind` (1 prologue, 2 epilogue).
void Job_RecordJobStream(PDEV* pdev, int32_t kind);
// Page start and end of a recorded job (nothing reaches the printer).
void Job_StartSpooledPage(PDEV* pdev);
void Job_EndSpooledPage(PDEV* pdev);
// Bytes written after a page's end belong to that page.
void Job_FlushSpooledPage(PDEV* pdev);
// Writes the recorded job; 0 when a read or an allocation stopped it.
int32_t Job_ReplaySpooledJob(PDEV* pdev);
// Frees the spool buffers and both record arrays.
void Job_FreeRecording(PDEV* pdev);
// DrvResetPDEV in the middle of a recorded job: the recording goes on in
// `to`; `from` keeps nothing of it.
void Job_MoveRecording(PDEV* from, PDEV* to);

// The copies every EndPage of the replay states.
uint16_t Job_ReplayCopies(const PDEV* pdev);

// A record's bytes, in pieces through `work`, to the end of `target` or,
// without one, to the printer output; 1 when every byte was copied.
int32_t Spool_CopyPageRecordTo(PDEV* pdev, const SpooledPageRecord* record, uint8_t* work, uint32_t workSize,
                               SpoolBuffer* target);
// The record as the named PCL XL stream, through the job's byte sink.
int32_t XL_DefineStreamFromSpool(PDEV* pdev, const SpooledPageRecord* record, const char* name, uint8_t* work);

// Overlay forms on replayed pages.
void Job_ExecPageOverlay(PDEV* pdev);

// Output captured as a named stream: begin diverts the job's output into a
// buffer of its own, end defines the stream where the output went before.
int32_t Job_BeginStreamCapture(PDEV* pdev);
int32_t Job_EndStreamCapture(PDEV* pdev, const char* name);
// A capture the sender never ended is dropped (at the job's end).
void Job_DropCapture(PDEV* pdev);
// Tab pages.
void Job_BeginTabCapture(PDEV* pdev);
void Job_EndTabCapture(PDEV* pdev);
void Job_WritePendingTabPage(PDEV* pdev);
void Job_WriteTabStream(PDEV* pdev);
void Job_WriteTabPostPage(PDEV* pdev);

}  // namespace vx::render

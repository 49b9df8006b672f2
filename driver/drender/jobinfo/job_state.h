// The questions a job asks of its settings and the model: its layout, covers,
// copies and whether it must be recorded before it can print.  Nothing here
// writes output or changes the job, so every part of the job frame can ask.
#pragma once
#include <cstdint>

#include "pdev.h"
#include "records/oemdev.h"

namespace vx::render {

int32_t Job_GetNUpType(const OEMDEV* s);
int32_t Job_IsBooklet(const PDEV* pdev);
int32_t Job_IsMultiPageLayout(const PDEV* pdev);
int32_t Job_IsFrontCover(const PDEV* pdev);
int32_t Job_IsBackCover(const PDEV* pdev);
bool Job_IsPosterJob(const OEMDEV* s);
bool Job_CreatesOverlayForm(const PDEV* pdev);
bool Job_PrintsOverlayForm(const PDEV* pdev);
// Whether the job must be recorded and written at its end (blank-page
// removal, booklet, overlay forms, poster, blank-page check).
int32_t Job_NeedsRecording(const PDEV* pdev);
// Every recorded page removes its downloaded fonts at its end, so pages can
// be written in any order or dropped.
bool Job_NeedsPageIsolation(const PDEV* pdev);
// Whether the page set-up differs between two settings: the paper (its id
// and printable area), the media type (unless the new one is 256), the
// paper source, the duplex mode or the binding edge's class.
int32_t Job_IsPageSetupChanged(const OEMDEV* a, const OEMDEV* b);
// The copies EndPage states for a page: 1 with collate (the device repeats
// the job), else the job's copies.
uint16_t Job_PageCopies(const PDEV* pdev);

}  // namespace vx::render

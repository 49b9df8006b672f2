// The watermark definitions of a job.  The job's settings carry a copy of the
// chosen watermark and its position in the user's ordered list; the
// definitions live in the printer's data (public) and the user's registry
// (private, and the order).  They are read once when the device is enabled,
// so the job's copy can be brought up to date before the job prints.
#pragma once
#include <cstdint>

#include "pdev.h"
#include "records/oemdev.h"
#include "transfer/document/settings_image.h"

namespace vx::render {

constexpr uint32_t kMaxPublicWatermarks = 30, kMaxPrivateWatermarks = 20, kMaxWatermarkOrder = 50;

// Builds the public, private and order lists of the PDEV when they are not
// built yet; a source that cannot be read gives an empty list.
void Stamp_LoadWatermarkLists(PDEV* pdev);
// Frees the three lists (counts 0).
void Stamp_FreeWatermarkLists(PDEV* pdev);
// An order entry names a definition: by key when both keys are set, else by
// title.
bool Stamp_IsSameWatermark(const WatermarkOrderEntry& entry, const WatermarkRecord& definition);
// The job's watermark from the definition its list position names: a
// position beyond the list becomes 0; the definition replaces the job's copy
// when its title or text differs, else the copy stays.
void Stamp_RefreshJobWatermark(PDEV* pdev);

}  // namespace vx::render

// The colour-adjustment entries of the job header: whole-page or per-object
// records, chosen by the job's adjustment mode.
#pragma once
#include <cstdint>

#include "records/oemdev.h"

namespace vx::render {

struct PDEV;

using ColAdjHandler = void (*)(PDEV* pdev, const OEMDEV* oem, uint32_t entryIndex, int position);

// 1 when the entry name is one of the twelve colour-adjustment entries.
bool ColAdj_IsEntry(const char* name);
// Runs the entry's handler.
void ColAdj_Emit(PDEV* pdev, const OEMDEV* oem, uint32_t entryIndex, const char* name);

}  // namespace vx::render

// Placeholder until the coverage record is built: nothing is recorded.
#include "coverage.h"

namespace vx::render {

int32_t Cov_AddRegion(PDEV*, const RECTL*) { return 0; }
int32_t Cov_AddTextRegion(PDEV*, int, bool, bool, const void*, uint32_t, CLIPOBJ*, STROBJ*) { return 0; }
int32_t Cov_MeasurePageCoverage(PDEV*) { return 1; }
int32_t Stamp_ApplyDisableRecord(const void* record, OEMDEV* settings) { return record && settings ? 1 : 0; }

}  // namespace vx::render

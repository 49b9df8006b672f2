// Custom paper sizes a model allows.
#pragma once
#include <cstdint>

#include "devcap/devcap.h"
#include "features/option_records.h"
#include "windef.h"

// The range of custom paper sizes the model offers, in 0.1 mm (cx the
// width, cy the length): the standard custom range ("UserPaper_Width",
// "UserPaper_Length"), widened by the long-length range when the model uses
// long-length paper, then kept within the bounds of the custom paper entry.
// The large custom range does not widen it.  The device-option values and
// list may be null; this series' range does not depend on them.  Null
// outputs are skipped; without a capability record nothing is written.
void Paper_GetCustomSizeRange(const int32_t* optionValues, const SubFeatureRecord* optionList, const CmnDevCap* cap,
                              SIZE* minimum, SIZE* maximum);

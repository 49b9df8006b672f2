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

// The same range as the custom size dialog's millimetre fields hold it:
// each end kept within 0 to 32767.
void Paper_GetCustomFieldRange(const CmnDevCap* cap, SIZE* minimum, SIZE* maximum);

// Which custom ranges hold a size (`scale` units per 0.1 mm: 1, or 100 for
// 0.001 mm): the custom size bounds (ends included; a model without bounds
// has none), the standard range, the long-length and the large custom range
// (each only when its switch is on).
struct CustomSizeClasses {
  bool inBounds, standard, longLength, large;
};
CustomSizeClasses Paper_CustomSizeClasses(const CmnDevCap* cap, int64_t width, int64_t length, int64_t scale);
// 1 standard, 2 long-length, 3 large custom, 0 not allowed (outside the
// bounds even when a range would hold it).  Sizes in 0.1 mm.
int Paper_ClassifyCustomSize(const CmnDevCap* cap, int32_t width, int32_t length);

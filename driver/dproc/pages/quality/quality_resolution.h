// The resolution change of the colour Quality page and the watermark fit it
// runs on another host.
#pragma once
#include "windows.h"

#include <cstdint>

#include "records/oemdev.h"
#include "sheet/sheet.h"

// ---- The resolution change (combo 1013): the change protocol, refused
// changes restoring all four resolution fields, the form positions dropped
// when the resolution class changes, and on another host with a watermark
// the watermark sizes fitted per resolution.
int Quality_OnResolutionChange(HWND page, const PageContext *context);

// The watermark sizes the last fit found for a sheet, one per resolution
// entry, and the reduced pair the hint shows (vertical dpi, size; 0, 0 for
// none).  Kept per sheet.
struct QualityWatermarkFit {
  uint16_t sizes[32];
  int count;
  int32_t reducedResolution;
  int32_t reducedSize;
};
const QualityWatermarkFit *Quality_GetWatermarkFit(const PageContext *context);
// The fit itself: `measures(dc, size, dpi)` answers whether the text can be
// laid out at that size; sizes stop at 1.
using QualityMeasureFn = bool (*)(HDC dc, const OEMDEV *settings, int size, int verticalDpi);
void Quality_SetWatermarkMeasure(QualityMeasureFn measure);
void Quality_FitWatermark(const PageContext *context, OEMDEV *settings);

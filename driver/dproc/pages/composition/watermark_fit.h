// Whether the chosen watermark fits the printable area at each resolution
// of the model, at the size the user set.
#pragma once
#include "windows.h"

#include "records/oemdev.h"
#include "sheet/sheet.h"

// The largest size (points, from `wanted` down to 1) at which `fits`
// answers true, or 1 when none does: the search never goes below 1 point.
// `fits` answers -1 when it cannot measure at all, which ends the search
// with -1.
int WO_FitWatermarkSize(int wanted, int (*fits)(int size, void *data), void *data);

// Runs the fit check for the sheet: on a sheet of another host than the UI
// core the sheet's fit fields are cleared first; then, with the watermark
// on, the first resolution of the model equal to the job's vertical
// resolution at which the text must shrink gives the fit resolution and
// size.  The UI core's own sheet is left alone.
void WO_CheckWatermarkFit(const PageContext *context, const OEMDEV *oem);

// The original and output paper sizes of a sheet's settings: reading a
// chosen original size into the settings and recalculating the sizes that
// derive from the chosen papers.  The Basics page and the settings API share
// them; neither needs a window.
#pragma once
#include <cstdint>

#include "devcap/devcap.h"
#include "sheet/sheet.h"

// The size of a form or user-defined original paper into sizServerPaper:
// a form (id with 0x1000) from the sheet's custom paper list, a user-defined
// paper (512 to 521) from the sheet's copy of the printer's papers.  Other
// ids leave it unchanged.
void Basics_SetServerPaperSize(const PageContext *context, int32_t paperId);

// Writes `paperId` as the original size into the settings and the public
// DEVMODE, then recalculates.  Answers 0, changing nothing, when the sheet's
// custom paper list is missing or empty.
int Basics_ReadOriginalSize(const PageContext *context, int32_t paperId);

// Recalculates the original paper's size and margins, the output paper's
// size and the public DEVMODE's paper length and width.  Does nothing while
// the sheet's server form list is missing or empty.
void Basics_RecalcPaperSizes(const PageContext *context);

// Brings an accepted custom size's inch units in line with its 0.1 mm size
// and within the model's custom range.  With 1/1000 inch units an inch size
// that still matches the millimetre size (rounded back) is kept, else it is
// recomputed; 1/100 inch units are always recomputed.  The range's minimum
// is rounded up and its maximum truncated into inch units.  The millimetre
// size is not changed.
void Basics_ClampCustomSize(const CmnDevCap *cap, const OemSize16 &mm, OemSize32 *in);

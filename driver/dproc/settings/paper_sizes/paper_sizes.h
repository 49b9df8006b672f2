// The original and output paper sizes of a sheet's settings: reading a
// chosen original size into the settings and recalculating the sizes that
// derive from the chosen papers.  The Basics page and the settings API share
// them; neither needs a window.
#pragma once
#include <cstdint>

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

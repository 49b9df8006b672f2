// What the Layout page offers and what it works out when it is left with
// OK: the combinations the sheet's orientation offers, and the fields kept
// for the job (the pages a sheet holds, the booklet's order, the border and
// the poster's margin line).  The page and the import both ask here.
#pragma once
#include <functional>

#include "devcap/devcap_record.h"
#include "features/builtin_list_ids.h"
#include "records/oemdev.h"

// A booklet the driver makes itself: booklet two-sided printing on a model
// that prints booklets.
bool Layout_IsDriverBooklet(const OEMDEV* oem);

// The list the Booklet Setting dialog offers the booklet's page order from:
// the portrait list in portrait, else the landscape list.
BuiltinList Layout_BookletOrderList(const OEMDEV* oem);

// The poster's pages across that the pages-per-sheet choice `nup` gives
// (the posters 7, 8 and 9: 2, 3 and 4), else 1.
BYTE Layout_PosterPagesOf(int nup);

// Each combination the page offers for the settings `oem`: the model's
// combination records that the list of the settings' orientation names, in
// the model's order; `fn` answers false to stop.
void Layout_ForEachCombination(const OEMDEV* oem, const std::function<bool(const DevCapOption240*)>& fn);

// The chapter pages: what the page answers the text `text` (`capacity`
// characters) with while chapters are on: 0 when it is a valid page list
// (put in its normal form), else the message the page shows (its entry in
// the model's texts), with the pages named twice in `conflict` (released
// with PageRange_Free) and the most chapters the model takes in `most`.
int Layout_CheckChapterPages(WCHAR* text, size_t capacity, WCHAR** conflict, int* most);

// Sets the kept fields of `oem` as the page's OK sets them.
void Layout_SetKeptFields(OEMDEV* oem);

// Tab paper texts the driver prints itself: for every per-page list entry
// that covers a page and uses tab paper, its text on the sheet's tab strip,
// on the page itself or as a page of its own.
#pragma once
#include <cstdint>

#include "page_record.h"

namespace vx::render {

struct PDEV;

// Marks the page's first tab entry (the tab-in-progress flag and the entry
// index); answers that entry's index, 0 when none, or the page itself when no
// per-page list is installed.
int32_t TabText_MarkPage(PDEV* pdev, int32_t printTypeFilter, int32_t page);
// Draws every tab text of the page; with ownPage each one on a page of its
// own, ended with `pageEndValue` copies.
void TabText_DrawTabSheets(PDEV* pdev, bool ownPage, const PageSettingRecord* page, uint16_t pageEndValue,
                           int32_t printTypeFilter, int32_t pageNumber);

}  // namespace vx::render

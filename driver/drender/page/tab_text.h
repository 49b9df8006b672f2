// Tab paper texts the driver prints itself: for every per-page list entry
// that covers a page and uses tab paper, its text on the sheet's tab strip,
// on the page itself or as a page of its own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "jobinfo/page_record.h"
#include "page/features/per_page_job.h"
#include "windef.h"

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


// The first entry from index `first` whose page text covers the page (its
// index in `index`); none when a piece of a page text cannot be read.
const uint8_t* Pps_FindEntryForPage(const void* list, uint32_t first, int32_t page, uint32_t* index);
// From the cursor, the next entry that covers the page and uses tab paper,
// of print type `printTypeFilter` unless that is negative; the cursor
// becomes its index.
const uint8_t* TabText_NextEntry(const void* list, int32_t page, uint32_t* cursor, int32_t printTypeFilter);
// One tab: the strip erased, the entry's text drawn on tab `tabNumber`.
// Lengths in 0.1 mm.
void TabText_DrawTab(PDEV* pdev, const uint8_t* entry, const PpsTabPaper& tabPaper, int64_t tabBase,
                     POINT originOffset, SIZE tabSize, bool portrait, bool not270, int32_t tabNumber);
// The tab sheets of their own that the driver prints around sheet `sheet`
// of a job with per-page list `list` when it prints the tab texts itself
// (tab paper mode 2): one before the sheet for each inserted tab sheet, one
// after it for each blank tab sheet.  The sheet's own tab paper takes none.
uint32_t TabText_OwnSheetsAround(const void* list, int32_t sheet);
// The tab-in-progress flag (the PDEV's tab-sheet flag) that BeginPage reads
// to choose tab paper.
uint32_t TabText_InProgress(const PDEV* pdev);
void TabText_ClearInProgress(PDEV* pdev);

// The page pipeline's calls; each does nothing unless the job has a per-page
// list and the model's tab paper mode is 2.  Before BeginPage of a sheet:
// the inserted tab sheets before it, and the mark of a sheet that is tab
// paper itself.
void TabText_BeforeSheet(PDEV* pdev, const PageSettingRecord* page, uint16_t copies);
// After BeginPage: the mark is spent.
void TabText_AfterBeginPage(PDEV* pdev);
// Before EndPage: the tab texts of the sheet itself.
void TabText_EndOfSheet(PDEV* pdev, const PageSettingRecord* page);
// After EndPage: the blank tab sheets that follow the sheet.
void TabText_AfterSheet(PDEV* pdev, const PageSettingRecord* page, uint16_t copies);

}  // namespace vx::render

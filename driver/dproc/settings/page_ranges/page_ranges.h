// Page numbers typed as text ("2,4,6-10"): parsed into ranges, checked,
// sorted, merged, tested for ranges of different entries that cover the same
// pages with settings that can't be combined, counted and written back as
// text.  The routines answer the codes below; lists and texts they hand out
// are released with PageRange_Free.
#pragma once
#include <cstddef>
#include <cstdint>

#include "winnt.h"

struct PageRangeItem {
  uint32_t first;
  uint32_t last;
  uint32_t kind;  // print type of the entry the range came from (0 for chapters)
  uint32_t tray;  // its paper source (0x7FFF for chapters)
  uint32_t flag;  // its single-page flag (tab paper)
};
static_assert(sizeof(PageRangeItem) == 20);

enum PageRangeCode : int {
  kPageRangeOk = 0,
  kPageRangeBadArgument = 2,
  kPageRangeNoText = 3,
  kPageRangeNoMemory = 4,
  kPageRangeConflict = 5,
  kPageRangeTooHigh = 6,
  kPageRangeZero = 7,
  kPageRangeEmptyNumber = 8,
  kPageRangeBadChar = 9,
  kPageRangeEmptyItem = 10,
  kPageRangeTwoHyphens = 11,
  kPageRangeTooMany = 12,
  kPageRangeNotSingle = 13,
};

// The highest page a text may name and the highest total of pages, kept in
// the current model context (9999 each when a context is built).
void PageRange_SetMaxPage(uint32_t n);
void PageRange_SetMaxTotal(uint32_t n);

int PageRange_CheckChars(const WCHAR* text, const WCHAR* allowed);
int PageRange_CheckNumber(const WCHAR* text);
// An empty text answers 0 and leaves the outputs untouched.
int PageRange_Parse(const WCHAR* text, uint32_t kind, uint32_t tray, uint32_t single, PageRangeItem** list,
                    uint32_t* count);
void PageRange_Free(void* listOrText);
int PageRange_Compare(const PageRangeItem* a, const PageRangeItem* b);
int PageRange_Sort(PageRangeItem* list, uint32_t count);
int PageRange_Merge(PageRangeItem* list, uint32_t* count);
int PageRange_FindConflicts(const PageRangeItem* list, uint32_t count, PageRangeItem** conflicts,
                            uint32_t* conflictCount);
int PageRange_CheckLists(PageRangeItem* const* lists, const uint32_t* counts, uint32_t listCount,
                         PageRangeItem** conflicts, uint32_t* conflictCount);
int PageRange_Format(const PageRangeItem* list, uint32_t count, WCHAR** text);
// Checks and normalises the page texts of a per-page list (`count` entries of
// 578 bytes); a conflict's pages are handed out as text.
int PageRange_CheckTexts(void* entries, uint32_t count, WCHAR** conflictText);
int PageRange_Normalize(WCHAR* text, size_t capacity, uint32_t kind, uint32_t tray, WCHAR** conflictText);

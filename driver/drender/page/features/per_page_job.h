// Per-page settings of a job: the per-page list the printer interface module
// installs (an 82-byte header and 578-byte entries) turned into job-header
// commands, one "PerPageSet" per entry with its page ranges in output page
// numbers, and the chapter pages moved by the tab sheets the driver prints.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::render {

struct PDEV;

// ---- The list's layout.
constexpr uint32_t kPpsHeaderSize = 82;
constexpr uint32_t kPpsEntrySize = 578;
// Room for the output ranges of one entry: a page text of at most 32
// characters gives at most 16 ranges of at most 25 characters each.
constexpr uint32_t kPpsRangeTextSize = 416;

// Print types of an entry.
enum : int32_t {
  kPpsBlank = 0,        // a blank sheet after the pages
  kPpsSimplex = 1,
  kPpsDuplex = 2,
  kPpsAsJob = 3,        // the job's own duplex setting
  kPpsInsertSheet = 4,  // a sheet before the pages
};

struct PpsTabPaper {
  uint32_t nPaperSize, cx, cy, ofsHorzTab, nNumberOfTab, nSpaceAbove, nSpaceBelow, nGap, nTextPosition;
};

// One entry read out of its 578 bytes; the texts end inside their fields.
struct PpsEntry {
  std::u16string pageNumber;
  int32_t nPrintType, nPaperSource;
  int16_t nStaple, nHolePunch;
  int32_t fgStapleEnd, fgUseTabPaper;
  std::u16string tabText;
  int32_t nTabPos, nOrient, nPositionV, nPositionH;
  std::u16string fontName;
  int32_t nStyle;
  uint32_t dwSize;
  uint16_t insertPages;
};

uint32_t Pps_EntryCount(const void* list);
uint8_t* Pps_Entries(const void* list);
PpsTabPaper Pps_TabPaper(const void* list);
PpsEntry Pps_ReadEntry(const uint8_t* entry);
// The model's tab paper mode: 0 off, 1 on, 2 the driver prints the tab texts.
int32_t Pps_TabPaperMode();

// One parsed page range of an entry.
struct PageRangeItem {
  int32_t nPrintType;
  int32_t nKind;        // output kind: 1 for a sheet the driver prints itself
  int32_t bTabWithText;
  int32_t bUseTab;
  uint32_t nEntry;
  uint32_t nOrder;      // position of the range in the entry's page text
  int64_t nStart, nEnd;
  int64_t nOutStart, nOutEnd;
};

// The ranges of every entry in list order, sorted and moved to output page
// numbers for the tab paper mode; `view` is the sorted order.
std::vector<PageRangeItem> Pps_CollectRanges(const uint8_t* entries, uint32_t count, int32_t tabMode,
                                             std::vector<uint32_t>* view);

// Fills one range text (slots of kPpsRangeTextSize bytes) and one kind per
// entry; entries with a front range ("F") move before the others.
void Pps_BuildRangeTexts(uint8_t* entries, uint32_t count, char** texts, uint32_t* kinds, int32_t tabMode);
// The chapter pages of `pageText` in output page numbers, "," joined, into
// `out` (left as it is for an empty text or one the ANSI code page cannot
// hold).  `entries` may be null.
void Pps_AdjustChapterPages(const uint8_t* entries, uint32_t count, const char16_t* pageText, char* out,
                            uint32_t outSize, int32_t tabMode);
// 1 when an entry uses tab paper and has a tab text.
int32_t Job_HasPerPageText(const void* list);

}  // namespace vx::render

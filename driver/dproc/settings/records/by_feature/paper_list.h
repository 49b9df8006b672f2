// One paper of a sheet's paper lists (188 bytes): the model's papers, the
// printer's user-defined papers and the spooler forms a sheet offers.  The
// head is an option record, so a list serves as the option list of the
// constraint items "PaperSize" and "OutPaperSize".  A list ends with a zero
// entry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "features/option_records.h"
#include "records/by_feature/custom_paper.h"  // the printer's user-defined papers
#include "winnt.h"

#pragma pack(push, 1)
struct PaperListEntry {
  OptionRecord head;  // size 188, keyword, id (= paperId), the engine's mark, flags 0x7F03
  WCHAR name[48];
  int32_t paperId;
  int32_t width, height;          // 0.1 mm
  int32_t width1000, height1000;  // 0.001 mm, 0 for model papers
  int32_t margins[4];             // left, top, right, bottom (0.1 mm)
  uint16_t extra;                 // a user-defined paper's extra word
  uint16_t reserved;
  int32_t inStandardRange;        // forms: the size lies in the standard or long-length range
};
#pragma pack(pop)
static_assert(sizeof(OptionRecord) == 48);
static_assert(sizeof(PaperListEntry) == 188);
static_assert(offsetof(PaperListEntry, name) == 48 && offsetof(PaperListEntry, paperId) == 144);
static_assert(offsetof(PaperListEntry, margins) == 164 && offsetof(PaperListEntry, inStandardRange) == 184);

constexpr uint32_t kPaperListEntryFlags = 0x7F03;

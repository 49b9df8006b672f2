// BeginPage and EndPage of a job: the media choice of each page from the
// model's "BeginPage" command records, the page-level memory that leaves out
// unchanged attributes, and the side counting of EndPage.
#pragma once
#include <cstdint>

#include "../jobcmd/lists/command_lists.h"
#include "jobinfo/page_record.h"
#include "../pdev.h"

namespace vx::render {

// The records of a "BeginPage" entry of the model (BeginPageOptionRecord):
// option name and value text (a decimal number, a PCL XL enumeration name or
// a "VDU/" sequence); a list ends at an empty name.

// Index of the record whose option name equals `name` exactly, or -1.
int32_t XL_FindEnumName(const BeginPageOptionRecord* records, const char* name);

// The Orientation value of a page (0 portrait, 1 landscape, +2 turned by
// 180 degrees); in N-up and booklet layouts the first remembered orientation
// holds for the whole job.
uint8_t XL_OrientationValue(PDEV* pdev, int orientation, bool rotate180, bool remember);

// BeginPage for a page record, and for the job's current settings.
int32_t XL_BeginPage(PDEV* pdev, const PageSettingRecord* page);
// The same with the "BeginPage" records taken from `find` (the model's
// records are Tpl_FindJobEntry).
using BeginPageRecordsFn = const BeginPageOptionRecord* (*)(const char* name, PDEV* pdev);
int32_t XL_BeginPageWith(PDEV* pdev, const PageSettingRecord* page, BeginPageRecordsFn find);
int32_t XL_BeginPageCurrent(PDEV* pdev);
// EndPage with the page's copies (the job header's override wins).
void XL_EndPage(PDEV* pdev, uint16_t copies);
// Forgets the page-level memory (end of a job, before a replay).
void XL_ResetPageMemory(PDEV* pdev);

// The value a PCL XL enumeration name stands for in the MediaSize and
// MediaSource tables; -1 when the table lacks it.
int32_t XL_MediaSizeValue(const char* name);
int32_t XL_MediaSourceValue(const char* name);

}  // namespace vx::render

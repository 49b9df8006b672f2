// The printer's registered custom papers (printer data "CustomPaperData",
// read into the PDEV at enable) as the job header names them, and the output
// paper's size.
#pragma once
#include <cstdint>

#include "devcap/devcap.h"
#include "records/by_feature/custom_paper.h"
#include "records/oemdev.h"

namespace vx::render {

// The one record every module reads the value with.
using ::CustomPaperEntry;
using CustomPaperBlock = ::CustomPaperData;

// The block as stored (1,002 bytes); its entries are read unaligned.
CustomPaperEntry Job_CustomPaperAt(const uint8_t* block, int position);
// How many registered papers the job header names: the stored count held to
// 0..9 while a quality UI type of the MFP builds is on, else to 0..10.
int Job_CustomPaperCount(const uint8_t* block);
// The position (from 0) of the registered paper whose paper id is `code`
// among the counted entries; -1 when there is none.  Entries are found by
// their id: after a deletion ids no longer follow the list order.
int Job_FindRegisteredPaper(const uint8_t* block, int code);

// 1 when the output sheet carries two pages of the settings' paper (booklet
// by the device, layout or perfect binding) and the model describes that page.
int Job_FindCustomPaper(const OEMDEV* s);

// Size and margins of the output paper in tenths of a millimetre; 0 when the
// output paper is a model paper missing from the list.
int Job_GetPaperSize(const OEMDEV* s, int32_t size[2], int32_t margins[4]);

// The output paper a page takes when it follows an input paper the model
// cannot put out (output code 357 with a model paper missing from the
// output list): the printer's default paper.  -1 when the output stays as
// it is (another output code, a custom or form paper, a listed paper, or no
// default paper).
int32_t Job_FallbackOutputPaper(int outCode, int paperCode);

// The paper entry the device is told the page is printed on: the page that
// two-up data prints to the sheet when it applies (output codes 356 and 357
// and the model's own output papers), else the input paper's entry for the
// output codes 356 to 358 and the output paper's for the others.  Custom
// and form codes take the custom-size entry.  `name` gets the entry's
// keyword and `paperId` the code the device is told (the two-up page's id,
// else the settings' code).  0 when no entry was found (`name` null).
int Job_GetOutputPaperEntry(const OEMDEV* s, const char** name, int* paperId);

// The custom size the job header states for the settings' paper.  For a
// registered paper: its position + 1 as the user index, its unit, and for
// the inch unit its size in thousandths of an inch held to the model's
// custom range (two-up pages keep their size, unit 0).  For the
// user-defined size (256): index 0 and the unit and size of the settings.
// 1 for these custom codes, 0 for any other paper.
int Job_GetCustomPaperForHeader(const CmnDevCap* cap, const OEMDEV* s, const uint8_t* block, int* userIndex,
                                int* unit, int32_t size[2]);

}  // namespace vx::render

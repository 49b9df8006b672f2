// The page-level settings of one page (520 bytes): what BeginPage needs of a
// page and what a recorded page carries with it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/oemdev.h"

namespace vx::render {

struct PDEV;

#pragma pack(push, 1)
struct PageSettingRecord {
  int16_t nPaperSize;
  int16_t paperCx, paperCy;
  int16_t nOutPaperSize;
  int16_t outPaperCx, outPaperCy;
  int16_t nMediaType;
  int16_t nDefaultSource;
  uint8_t nOrientation;
  uint8_t reserved17;
  int16_t nScale;
  uint8_t nBinding;
  uint8_t bBinding;
  int16_t nBindingUp;
  int16_t nBindingDown;
  uint8_t bNup;
  uint8_t nNup;
  uint8_t nDuplex;
  uint8_t bRotate180;
  uint8_t nPageLayout;
  uint8_t bPageBorder;
  uint8_t bImgShift;
  uint8_t reserved33[9];
  uint8_t bWmk;
  uint8_t reserved43;
  uint16_t wWmkListPos;
  uint8_t watermark[449];
  uint8_t bHeadFooter, bNumbering, nNumberingType, nNumberingDensity, nNumberingColor, nNumberingMode;
  uint8_t reserved501;
  int16_t nNumberingStartNum;
  uint8_t bDateStamp, nDateStampType, nDateStampMode, bPageStamp, nPageStampMode;
  uint8_t reserved509;
  int16_t nPageStampStartPage;
  int16_t nPageStampStartNum;
  uint8_t jobPrologue;
  uint8_t tabMark;
  uint8_t reserved516[4];
};
#pragma pack(pop)
static_assert(sizeof(PageSettingRecord) == 520);
static_assert(offsetof(PageSettingRecord, nOrientation) == 16);
static_assert(offsetof(PageSettingRecord, nScale) == 18);
static_assert(offsetof(PageSettingRecord, nDuplex) == 28);
static_assert(offsetof(PageSettingRecord, bWmk) == 42);
static_assert(offsetof(PageSettingRecord, watermark) == 46);
static_assert(offsetof(PageSettingRecord, bHeadFooter) == 495);
static_assert(offsetof(PageSettingRecord, nNumberingStartNum) == 502);
static_assert(offsetof(PageSettingRecord, nPageStampStartPage) == 510);
static_assert(offsetof(PageSettingRecord, jobPrologue) == 514);

// Settings into a record and back (the job-prologue byte and the tab mark are
// the record's own and are not copied back).
void Job_FillPageRecord(PageSettingRecord* rec, const OEMDEV* settings);
void Job_ApplyPageRecord(OEMDEV* settings, const PageSettingRecord* rec);
// A fresh record of the PDEV's current settings: the job-prologue flag of
// the PDEV and the tab mark 255.
void Job_BuildPageRecord(PDEV* pdev, PageSettingRecord* rec);
// The paper entry (keyword and code) the device is told a page is printed
// on: `Job_GetOutputPaperEntry` of the PDEV's settings with the record
// applied.  0 when no entry was found.
int Job_GetPaperFromPageRecord(const PDEV* pdev, const PageSettingRecord* rec, const char** name, int* paperId);

}  // namespace vx::render

// Page-level settings between the job's settings and a page record.
#include "page_record.h"

#include <cstring>

#include "custom_paper.h"
#include "pdev.h"

namespace vx::render {

// Carries page-level settings between a job's OEMDEV and the packed record kept for a page.
// Filling and applying mirror each other field by field, so a setting added to one must be added
// to the other or it is lost on the way back. Building a record fills it from the PDEV and then
// adds the two fields that belong to the record alone. The paper lookup runs the other way,
// applying a record to a private copy of the settings.
void Job_FillPageRecord(PageSettingRecord* r, const OEMDEV* s) {
  // Clearing first gives the reserved bytes, and the two fields this method does not fill, a
  // defined value of 0.
  std::memset(r, 0, sizeof *r);
  r->nPaperSize = s->nPaperSize;
  r->paperCx = s->sizPaper.cx;
  r->paperCy = s->sizPaper.cy;
  r->nOutPaperSize = s->nOutPaperSize;
  r->outPaperCx = s->sizOutPaper.cx;
  r->outPaperCy = s->sizOutPaper.cy;
  r->nMediaType = s->nMediaType;
  r->nDefaultSource = s->nDefaultSource;
  r->nOrientation = s->nOrientation;
  r->nScale = s->nScale;
  r->nBinding = s->nBinding;
  r->bBinding = s->bBinding;
  r->nBindingUp = s->nBindingUp;
  r->nBindingDown = s->nBindingDown;
  r->bNup = s->bNup;
  r->nNup = s->nNup;
  r->nDuplex = s->nDuplex;
  r->bRotate180 = s->bRotate180;
  r->nPageLayout = s->nPageLayout;
  r->bPageBorder = s->bPageBorder;
  r->bImgShift = s->bImgShift;
  r->bWmk = s->bWmk;
  r->wWmkListPos = s->wWmkListPos;
  // The watermark travels as a raw block of 449 bytes, so `WmkInfo` must be at least that long and
  // keep the same layout on both sides.
  std::memcpy(r->watermark, &s->WmkInfo, sizeof r->watermark);
  r->bHeadFooter = s->bHeadFooter;
  r->bNumbering = s->bNumbering;
  r->nNumberingType = s->nNumberingType;
  r->nNumberingDensity = s->nNumberingDensity;
  r->nNumberingColor = s->nNumberingColor;
  r->nNumberingMode = s->nNumberingMode;
  r->nNumberingStartNum = s->nNumberingStartNum;
  r->bDateStamp = s->bDateStamp;
  r->nDateStampType = s->nDateStampType;
  r->nDateStampMode = s->nDateStampMode;
  r->bPageStamp = s->bPageStamp;
  r->nPageStampMode = s->nPageStampMode;
  r->nPageStampStartPage = s->nPageStampStartPage;
  r->nPageStampStartNum = s->nPageStampStartNum;
}

// Overwrites only the settings a record holds; others, such as copies and collate, keep the value
// they had in `s`.
void Job_ApplyPageRecord(OEMDEV* s, const PageSettingRecord* r) {
  s->nPaperSize = r->nPaperSize;
  s->sizPaper.cx = r->paperCx;
  s->sizPaper.cy = r->paperCy;
  s->nOutPaperSize = r->nOutPaperSize;
  s->sizOutPaper.cx = r->outPaperCx;
  s->sizOutPaper.cy = r->outPaperCy;
  s->nMediaType = r->nMediaType;
  s->nDefaultSource = r->nDefaultSource;
  s->nOrientation = r->nOrientation;
  s->nScale = r->nScale;
  s->nBinding = r->nBinding;
  s->bBinding = r->bBinding;
  s->nBindingUp = r->nBindingUp;
  s->nBindingDown = r->nBindingDown;
  s->bNup = r->bNup;
  s->nNup = r->nNup;
  s->nDuplex = r->nDuplex;
  s->bRotate180 = r->bRotate180;
  s->nPageLayout = r->nPageLayout;
  s->bPageBorder = r->bPageBorder;
  s->bImgShift = r->bImgShift;
  s->bWmk = r->bWmk;
  s->wWmkListPos = r->wWmkListPos;
  std::memcpy(&s->WmkInfo, r->watermark, sizeof r->watermark);
  s->bHeadFooter = r->bHeadFooter;
  s->bNumbering = r->bNumbering;
  s->nNumberingType = r->nNumberingType;
  s->nNumberingDensity = r->nNumberingDensity;
  s->nNumberingColor = r->nNumberingColor;
  s->nNumberingMode = r->nNumberingMode;
  s->nNumberingStartNum = r->nNumberingStartNum;
  s->bDateStamp = r->bDateStamp;
  s->nDateStampType = r->nDateStampType;
  s->nDateStampMode = r->nDateStampMode;
  s->bPageStamp = r->bPageStamp;
  s->nPageStampMode = r->nPageStampMode;
  s->nPageStampStartPage = r->nPageStampStartPage;
  s->nPageStampStartNum = r->nPageStampStartNum;
}

void Job_BuildPageRecord(PDEV* pdev, PageSettingRecord* rec) {
  // This has to come first: it zeroes the whole record and would erase the prologue flag and tab
  // mark set below.
  Job_FillPageRecord(rec, &pdev->settings.docDMode.oemDev);
  rec->jobPrologue = pdev->jobPrologue;
  rec->tabMark = 255;
}

int Job_GetPaperFromPageRecord(const PDEV* pdev, const PageSettingRecord* rec, const char** name, int* paperId) {
  // Working on a copy keeps the page's paper from leaking into the job's settings, which later
  // pages still use.
  OEMDEV s = pdev->settings.docDMode.oemDev;
  Job_ApplyPageRecord(&s, rec);
  return Job_GetOutputPaperEntry(&s, name, paperId);
}

}  // namespace vx::render

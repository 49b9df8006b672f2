// The private section's layout checked against the settings key table, and
// the device-option record's offsets that the modules rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <type_traits>
#include <string>
#include <vector>

#include "records/devmode.h"
#include "records/oemdev_keys.h"

namespace {

// Holds the hand-listed members of OEMDEV, with offsets and widths taken from the compiler,
// against the key table that OemDev_KeyTable returns, and then checks the table from the other
// side by counting how often each byte of the section is covered. kMembers and the key table are
// walked in step, so both must have the same keys in the same order. Further tests pin the number
// of values, some gates and the lookup by name. The last two tests deal with DevOption instead:
// fixed offsets and widths, and the sign of a stored media value.
struct MemberPlace {
  // Must match the table's key text character for character. Array keys keep the literal "[%d]"
  // placeholder, so one row stands for all elements of that array.
  const char *key;
  // Counted in bytes from the start of OEMDEV, also for nested members such as
  // ColorAdjustMFP.EachText.Match.nType, so it can be compared directly with the offset in the
  // key.
  size_t offset;   // of the member (element 0 of an array key)
  // Together with offset it gives the distance between elements. Width alone would not do for a
  // member inside an array of records: the PTInfoEach records lie 45 bytes apart, while each of
  // their members is narrower than that. The 0 in other rows is a filler and must not be used in a
  // subtraction.
  size_t offset1;  // of element 1 of an array key, else 0
  // Size in bytes of one element, not of the whole array that an array key runs over. For a text
  // member it is the full buffer, terminator included. The rows take it with sizeof, which does
  // not evaluate its operand, so the OEMDEV{} written there creates no object.
  size_t width;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// clang-format off
const MemberPlace kMembers[] = {
    {"bPassthruOff", offsetof(OEMDEV, bPassthruOff), 0, sizeof(OEMDEV{}.bPassthruOff)},
    {"nOrientation", offsetof(OEMDEV, nOrientation), 0, sizeof(OEMDEV{}.nOrientation)},
    {"nPaperSize", offsetof(OEMDEV, nPaperSize), 0, sizeof(OEMDEV{}.nPaperSize)},
    {"sizPaper.cx", offsetof(OEMDEV, sizPaper.cx), 0, sizeof(OEMDEV{}.sizPaper.cx)},
    {"sizPaper.cy", offsetof(OEMDEV, sizPaper.cy), 0, sizeof(OEMDEV{}.sizPaper.cy)},
    {"rcMargin.left", offsetof(OEMDEV, rcMargin.left), 0, sizeof(OEMDEV{}.rcMargin.left)},
    {"rcMargin.top", offsetof(OEMDEV, rcMargin.top), 0, sizeof(OEMDEV{}.rcMargin.top)},
    {"rcMargin.right", offsetof(OEMDEV, rcMargin.right), 0, sizeof(OEMDEV{}.rcMargin.right)},
    {"rcMargin.bottom", offsetof(OEMDEV, rcMargin.bottom), 0, sizeof(OEMDEV{}.rcMargin.bottom)},
    {"byUnitInUserDefPaper", offsetof(OEMDEV, byUnitInUserDefPaper), 0, sizeof(OEMDEV{}.byUnitInUserDefPaper)},
    {"sizInUserDefPaperMM.cx", offsetof(OEMDEV, sizInUserDefPaperMM.cx), 0, sizeof(OEMDEV{}.sizInUserDefPaperMM.cx)},
    {"sizInUserDefPaperMM.cy", offsetof(OEMDEV, sizInUserDefPaperMM.cy), 0, sizeof(OEMDEV{}.sizInUserDefPaperMM.cy)},
    {"sizInUserDefPaperIN.cx", offsetof(OEMDEV, sizInUserDefPaperIN.cx), 0, sizeof(OEMDEV{}.sizInUserDefPaperIN.cx)},
    {"sizInUserDefPaperIN.cy", offsetof(OEMDEV, sizInUserDefPaperIN.cy), 0, sizeof(OEMDEV{}.sizInUserDefPaperIN.cy)},
    {"nOutPaperSize", offsetof(OEMDEV, nOutPaperSize), 0, sizeof(OEMDEV{}.nOutPaperSize)},
    {"sizOutPaper.cx", offsetof(OEMDEV, sizOutPaper.cx), 0, sizeof(OEMDEV{}.sizOutPaper.cx)},
    {"sizOutPaper.cy", offsetof(OEMDEV, sizOutPaper.cy), 0, sizeof(OEMDEV{}.sizOutPaper.cy)},
    {"byUnitOutUserDefPaper", offsetof(OEMDEV, byUnitOutUserDefPaper), 0, sizeof(OEMDEV{}.byUnitOutUserDefPaper)},
    {"sizOutUserDefPaperMM.cx", offsetof(OEMDEV, sizOutUserDefPaperMM.cx), 0, sizeof(OEMDEV{}.sizOutUserDefPaperMM.cx)},
    {"sizOutUserDefPaperMM.cy", offsetof(OEMDEV, sizOutUserDefPaperMM.cy), 0, sizeof(OEMDEV{}.sizOutUserDefPaperMM.cy)},
    {"sizOutUserDefPaperIN.cx", offsetof(OEMDEV, sizOutUserDefPaperIN.cx), 0, sizeof(OEMDEV{}.sizOutUserDefPaperIN.cx)},
    {"sizOutUserDefPaperIN.cy", offsetof(OEMDEV, sizOutUserDefPaperIN.cy), 0, sizeof(OEMDEV{}.sizOutUserDefPaperIN.cy)},
    {"bScaleAuto", offsetof(OEMDEV, bScaleAuto), 0, sizeof(OEMDEV{}.bScaleAuto)},
    {"nScale", offsetof(OEMDEV, nScale), 0, sizeof(OEMDEV{}.nScale)},
    {"nDefaultSource", offsetof(OEMDEV, nDefaultSource), 0, sizeof(OEMDEV{}.nDefaultSource)},
    {"nMediaType", offsetof(OEMDEV, nMediaType), 0, sizeof(OEMDEV{}.nMediaType)},
    {"PTInfoAuto.szKey", offsetof(OEMDEV, PTInfoAuto.szKey), 0, sizeof(OEMDEV{}.PTInfoAuto.szKey)},
    {"PTInfoAuto.nValue", offsetof(OEMDEV, PTInfoAuto.nValue), 0, sizeof(OEMDEV{}.PTInfoAuto.nValue)},
    {"PTInfoAuto.nPaperType2", offsetof(OEMDEV, PTInfoAuto.nPaperType2), 0, sizeof(OEMDEV{}.PTInfoAuto.nPaperType2)},
    {"PTInfoAuto.nPaperWeight", offsetof(OEMDEV, PTInfoAuto.nPaperWeight), 0, sizeof(OEMDEV{}.PTInfoAuto.nPaperWeight)},
    {"PTInfoAuto.nPaperColor", offsetof(OEMDEV, PTInfoAuto.nPaperColor), 0, sizeof(OEMDEV{}.PTInfoAuto.nPaperColor)},
    {"PTInfoAuto.nPaperPrePunched", offsetof(OEMDEV, PTInfoAuto.nPaperPrePunched), 0, sizeof(OEMDEV{}.PTInfoAuto.nPaperPrePunched)},
    {"PTInfoEach[%d].szKey", offsetof(OEMDEV, PTInfoEach[0].szKey), offsetof(OEMDEV, PTInfoEach[1].szKey), sizeof(OEMDEV{}.PTInfoEach[0].szKey)},
    {"PTInfoEach[%d].nValue", offsetof(OEMDEV, PTInfoEach[0].nValue), offsetof(OEMDEV, PTInfoEach[1].nValue), sizeof(OEMDEV{}.PTInfoEach[0].nValue)},
    {"PTInfoEach[%d].nPaperType2", offsetof(OEMDEV, PTInfoEach[0].nPaperType2), offsetof(OEMDEV, PTInfoEach[1].nPaperType2), sizeof(OEMDEV{}.PTInfoEach[0].nPaperType2)},
    {"PTInfoEach[%d].nPaperWeight", offsetof(OEMDEV, PTInfoEach[0].nPaperWeight), offsetof(OEMDEV, PTInfoEach[1].nPaperWeight), sizeof(OEMDEV{}.PTInfoEach[0].nPaperWeight)},
    {"PTInfoEach[%d].nPaperColor", offsetof(OEMDEV, PTInfoEach[0].nPaperColor), offsetof(OEMDEV, PTInfoEach[1].nPaperColor), sizeof(OEMDEV{}.PTInfoEach[0].nPaperColor)},
    {"PTInfoEach[%d].nPaperPrePunched", offsetof(OEMDEV, PTInfoEach[0].nPaperPrePunched), offsetof(OEMDEV, PTInfoEach[1].nPaperPrePunched), sizeof(OEMDEV{}.PTInfoEach[0].nPaperPrePunched)},
    {"nCopies", offsetof(OEMDEV, nCopies), 0, sizeof(OEMDEV{}.nCopies)},
    {"bCollate", offsetof(OEMDEV, bCollate), 0, sizeof(OEMDEV{}.bCollate)},
    {"bJobOffset", offsetof(OEMDEV, bJobOffset), 0, sizeof(OEMDEV{}.bJobOffset)},
    {"nPrintPosition", offsetof(OEMDEV, nPrintPosition), 0, sizeof(OEMDEV{}.nPrintPosition)},
    {"nOutputMethod", offsetof(OEMDEV, nOutputMethod), 0, sizeof(OEMDEV{}.nOutputMethod)},
    {"bPaperOption1", offsetof(OEMDEV, bPaperOption1), 0, sizeof(OEMDEV{}.bPaperOption1)},
    {"bPaperOption2", offsetof(OEMDEV, bPaperOption2), 0, sizeof(OEMDEV{}.bPaperOption2)},
    {"bUserAuth", offsetof(OEMDEV, bUserAuth), 0, sizeof(OEMDEV{}.bUserAuth)},
    {"nBoxHoldType", offsetof(OEMDEV, nBoxHoldType), 0, sizeof(OEMDEV{}.nBoxHoldType)},
    {"szQVUserName", offsetof(OEMDEV, szQVUserName), 0, sizeof(OEMDEV{}.szQVUserName)},
    {"szQVUserKey", offsetof(OEMDEV, szQVUserKey), 0, sizeof(OEMDEV{}.szQVUserKey)},
    {"bAccountTrack", offsetof(OEMDEV, bAccountTrack), 0, sizeof(OEMDEV{}.bAccountTrack)},
    {"szQVSectionName", offsetof(OEMDEV, szQVSectionName), 0, sizeof(OEMDEV{}.szQVSectionName)},
    {"szQVSectionKey", offsetof(OEMDEV, szQVSectionKey), 0, sizeof(OEMDEV{}.szQVSectionKey)},
    {"bNup", offsetof(OEMDEV, bNup), 0, sizeof(OEMDEV{}.bNup)},
    {"nNup", offsetof(OEMDEV, nNup), 0, sizeof(OEMDEV{}.nNup)},
    {"nPageLayout", offsetof(OEMDEV, nPageLayout), 0, sizeof(OEMDEV{}.nPageLayout)},
    {"bNupBorder_ui", offsetof(OEMDEV, bNupBorder_ui), 0, sizeof(OEMDEV{}.bNupBorder_ui)},
    {"bPageBorder", offsetof(OEMDEV, bPageBorder), 0, sizeof(OEMDEV{}.bPageBorder)},
    {"nPosterMarginLine", offsetof(OEMDEV, nPosterMarginLine), 0, sizeof(OEMDEV{}.nPosterMarginLine)},
    {"bRotate180", offsetof(OEMDEV, bRotate180), 0, sizeof(OEMDEV{}.bRotate180)},
    {"bStopBlankPaper", offsetof(OEMDEV, bStopBlankPaper), 0, sizeof(OEMDEV{}.bStopBlankPaper)},
    {"bChapterMode", offsetof(OEMDEV, bChapterMode), 0, sizeof(OEMDEV{}.bChapterMode)},
    {"szChapterPage", offsetof(OEMDEV, szChapterPage), 0, sizeof(OEMDEV{}.szChapterPage)},
    {"nDuplex", offsetof(OEMDEV, nDuplex), 0, sizeof(OEMDEV{}.nDuplex)},
    {"nBookletOrder", offsetof(OEMDEV, nBookletOrder), 0, sizeof(OEMDEV{}.nBookletOrder)},
    {"bBookletBorder", offsetof(OEMDEV, bBookletBorder), 0, sizeof(OEMDEV{}.bBookletBorder)},
    {"bPrintOrder", offsetof(OEMDEV, bPrintOrder), 0, sizeof(OEMDEV{}.bPrintOrder)},
    {"byNupPages", offsetof(OEMDEV, byNupPages), 0, sizeof(OEMDEV{}.byNupPages)},
    {"byNupOrder", offsetof(OEMDEV, byNupOrder), 0, sizeof(OEMDEV{}.byNupOrder)},
    {"bNupBorder", offsetof(OEMDEV, bNupBorder), 0, sizeof(OEMDEV{}.bNupBorder)},
    {"byPosterPages", offsetof(OEMDEV, byPosterPages), 0, sizeof(OEMDEV{}.byPosterPages)},
    {"bPosterBorder", offsetof(OEMDEV, bPosterBorder), 0, sizeof(OEMDEV{}.bPosterBorder)},
    {"byBookletOrder", offsetof(OEMDEV, byBookletOrder), 0, sizeof(OEMDEV{}.byBookletOrder)},
    {"wBookletSheets", offsetof(OEMDEV, wBookletSheets), 0, sizeof(OEMDEV{}.wBookletSheets)},
    {"wBookletMargin", offsetof(OEMDEV, wBookletMargin), 0, sizeof(OEMDEV{}.wBookletMargin)},
    {"bBinding", offsetof(OEMDEV, bBinding), 0, sizeof(OEMDEV{}.bBinding)},
    {"nBinding", offsetof(OEMDEV, nBinding), 0, sizeof(OEMDEV{}.nBinding)},
    {"bBindingSame", offsetof(OEMDEV, bBindingSame), 0, sizeof(OEMDEV{}.bBindingSame)},
    {"byBindingUnit", offsetof(OEMDEV, byBindingUnit), 0, sizeof(OEMDEV{}.byBindingUnit)},
    {"nBindingUp", offsetof(OEMDEV, nBindingUp), 0, sizeof(OEMDEV{}.nBindingUp)},
    {"nBindingDown", offsetof(OEMDEV, nBindingDown), 0, sizeof(OEMDEV{}.nBindingDown)},
    {"nBindingUp_Inch", offsetof(OEMDEV, nBindingUp_Inch), 0, sizeof(OEMDEV{}.nBindingUp_Inch)},
    {"nBindingDown_Inch", offsetof(OEMDEV, nBindingDown_Inch), 0, sizeof(OEMDEV{}.nBindingDown_Inch)},
    {"nBindingMode", offsetof(OEMDEV, nBindingMode), 0, sizeof(OEMDEV{}.nBindingMode)},
    {"bImgShift", offsetof(OEMDEV, bImgShift), 0, sizeof(OEMDEV{}.bImgShift)},
    {"byImageShiftUnit", offsetof(OEMDEV, byImageShiftUnit), 0, sizeof(OEMDEV{}.byImageShiftUnit)},
    {"nImgShiftSetting", offsetof(OEMDEV, nImgShiftSetting), 0, sizeof(OEMDEV{}.nImgShiftSetting)},
    {"ImgShiftFronSide.byHShift", offsetof(OEMDEV, ImgShiftFronSide.byHShift), 0, sizeof(OEMDEV{}.ImgShiftFronSide.byHShift)},
    {"ImgShiftFronSide.byVShift", offsetof(OEMDEV, ImgShiftFronSide.byVShift), 0, sizeof(OEMDEV{}.ImgShiftFronSide.byVShift)},
    {"ImgShiftFronSide.nX", offsetof(OEMDEV, ImgShiftFronSide.nX), 0, sizeof(OEMDEV{}.ImgShiftFronSide.nX)},
    {"ImgShiftFronSide.nY", offsetof(OEMDEV, ImgShiftFronSide.nY), 0, sizeof(OEMDEV{}.ImgShiftFronSide.nY)},
    {"ImgShiftFronSide.nInterval", offsetof(OEMDEV, ImgShiftFronSide.nInterval), 0, sizeof(OEMDEV{}.ImgShiftFronSide.nInterval)},
    {"ImgShiftFronSide.nOffset", offsetof(OEMDEV, ImgShiftFronSide.nOffset), 0, sizeof(OEMDEV{}.ImgShiftFronSide.nOffset)},
    {"ImgShiftFronSide.nX_Inch", offsetof(OEMDEV, ImgShiftFronSide.nX_Inch), 0, sizeof(OEMDEV{}.ImgShiftFronSide.nX_Inch)},
    {"ImgShiftFronSide.nY_Inch", offsetof(OEMDEV, ImgShiftFronSide.nY_Inch), 0, sizeof(OEMDEV{}.ImgShiftFronSide.nY_Inch)},
    {"ImgShiftFronSide.nInterval_Inch", offsetof(OEMDEV, ImgShiftFronSide.nInterval_Inch), 0, sizeof(OEMDEV{}.ImgShiftFronSide.nInterval_Inch)},
    {"ImgShiftFronSide.nOffset_Inch", offsetof(OEMDEV, ImgShiftFronSide.nOffset_Inch), 0, sizeof(OEMDEV{}.ImgShiftFronSide.nOffset_Inch)},
    {"ImgShiftBackSide.byHShift", offsetof(OEMDEV, ImgShiftBackSide.byHShift), 0, sizeof(OEMDEV{}.ImgShiftBackSide.byHShift)},
    {"ImgShiftBackSide.byVShift", offsetof(OEMDEV, ImgShiftBackSide.byVShift), 0, sizeof(OEMDEV{}.ImgShiftBackSide.byVShift)},
    {"ImgShiftBackSide.nX", offsetof(OEMDEV, ImgShiftBackSide.nX), 0, sizeof(OEMDEV{}.ImgShiftBackSide.nX)},
    {"ImgShiftBackSide.nY", offsetof(OEMDEV, ImgShiftBackSide.nY), 0, sizeof(OEMDEV{}.ImgShiftBackSide.nY)},
    {"ImgShiftBackSide.nInterval", offsetof(OEMDEV, ImgShiftBackSide.nInterval), 0, sizeof(OEMDEV{}.ImgShiftBackSide.nInterval)},
    {"ImgShiftBackSide.nOffset", offsetof(OEMDEV, ImgShiftBackSide.nOffset), 0, sizeof(OEMDEV{}.ImgShiftBackSide.nOffset)},
    {"ImgShiftBackSide.nX_Inch", offsetof(OEMDEV, ImgShiftBackSide.nX_Inch), 0, sizeof(OEMDEV{}.ImgShiftBackSide.nX_Inch)},
    {"ImgShiftBackSide.nY_Inch", offsetof(OEMDEV, ImgShiftBackSide.nY_Inch), 0, sizeof(OEMDEV{}.ImgShiftBackSide.nY_Inch)},
    {"ImgShiftBackSide.nInterval_Inch", offsetof(OEMDEV, ImgShiftBackSide.nInterval_Inch), 0, sizeof(OEMDEV{}.ImgShiftBackSide.nInterval_Inch)},
    {"ImgShiftBackSide.nOffset_Inch", offsetof(OEMDEV, ImgShiftBackSide.nOffset_Inch), 0, sizeof(OEMDEV{}.ImgShiftBackSide.nOffset_Inch)},
    {"bImgShiftBackAuto", offsetof(OEMDEV, bImgShiftBackAuto), 0, sizeof(OEMDEV{}.bImgShiftBackAuto)},
    {"nFrontImgShiftGap", offsetof(OEMDEV, nFrontImgShiftGap), 0, sizeof(OEMDEV{}.nFrontImgShiftGap)},
    {"nFrontImgShiftOutOfs", offsetof(OEMDEV, nFrontImgShiftOutOfs), 0, sizeof(OEMDEV{}.nFrontImgShiftOutOfs)},
    {"nBackImgShiftGap", offsetof(OEMDEV, nBackImgShiftGap), 0, sizeof(OEMDEV{}.nBackImgShiftGap)},
    {"nBackImgShiftOutOfs", offsetof(OEMDEV, nBackImgShiftOutOfs), 0, sizeof(OEMDEV{}.nBackImgShiftOutOfs)},
    {"bStaple", offsetof(OEMDEV, bStaple), 0, sizeof(OEMDEV{}.bStaple)},
    {"nStapleMode", offsetof(OEMDEV, nStapleMode), 0, sizeof(OEMDEV{}.nStapleMode)},
    {"bPunch", offsetof(OEMDEV, bPunch), 0, sizeof(OEMDEV{}.bPunch)},
    {"nPunchNum", offsetof(OEMDEV, nPunchNum), 0, sizeof(OEMDEV{}.nPunchNum)},
    {"nOutBin", offsetof(OEMDEV, nOutBin), 0, sizeof(OEMDEV{}.nOutBin)},
    {"nOutputMode", offsetof(OEMDEV, nOutputMode), 0, sizeof(OEMDEV{}.nOutputMode)},
    {"bCenterStapleFold", offsetof(OEMDEV, bCenterStapleFold), 0, sizeof(OEMDEV{}.bCenterStapleFold)},
    {"bCenterErase", offsetof(OEMDEV, bCenterErase), 0, sizeof(OEMDEV{}.bCenterErase)},
    {"bFolding", offsetof(OEMDEV, bFolding), 0, sizeof(OEMDEV{}.bFolding)},
    {"nFoldingMode", offsetof(OEMDEV, nFoldingMode), 0, sizeof(OEMDEV{}.nFoldingMode)},
    {"bMusenToji", offsetof(OEMDEV, bMusenToji), 0, sizeof(OEMDEV{}.bMusenToji)},
    {"bTrim", offsetof(OEMDEV, bTrim), 0, sizeof(OEMDEV{}.bTrim)},
    {"bLayout", offsetof(OEMDEV, bLayout), 0, sizeof(OEMDEV{}.bLayout)},
    {"nLayoutMode", offsetof(OEMDEV, nLayoutMode), 0, sizeof(OEMDEV{}.nLayoutMode)},
    {"bPageLoop", offsetof(OEMDEV, bPageLoop), 0, sizeof(OEMDEV{}.bPageLoop)},
    {"nPageLoopNum", offsetof(OEMDEV, nPageLoopNum), 0, sizeof(OEMDEV{}.nPageLoopNum)},
    {"bPileMode", offsetof(OEMDEV, bPileMode), 0, sizeof(OEMDEV{}.bPileMode)},
    {"bTandem", offsetof(OEMDEV, bTandem), 0, sizeof(OEMDEV{}.bTandem)},
    {"nFoldPageNum", offsetof(OEMDEV, nFoldPageNum), 0, sizeof(OEMDEV{}.nFoldPageNum)},
    {"bPerfectBinding", offsetof(OEMDEV, bPerfectBinding), 0, sizeof(OEMDEV{}.bPerfectBinding)},
    {"bTABImageShift", offsetof(OEMDEV, bTABImageShift), 0, sizeof(OEMDEV{}.bTABImageShift)},
    {"bPaperArrangement", offsetof(OEMDEV, bPaperArrangement), 0, sizeof(OEMDEV{}.bPaperArrangement)},
    {"nCoverMode", offsetof(OEMDEV, nCoverMode), 0, sizeof(OEMDEV{}.nCoverMode)},
    {"nCoverTray", offsetof(OEMDEV, nCoverTray), 0, sizeof(OEMDEV{}.nCoverTray)},
    {"bCoverDuplex", offsetof(OEMDEV, bCoverDuplex), 0, sizeof(OEMDEV{}.bCoverDuplex)},
    {"bCoverTrim", offsetof(OEMDEV, bCoverTrim), 0, sizeof(OEMDEV{}.bCoverTrim)},
    {"nSpinWidth_mm", offsetof(OEMDEV, nSpinWidth_mm), 0, sizeof(OEMDEV{}.nSpinWidth_mm)},
    {"nTABWidth_mm", offsetof(OEMDEV, nTABWidth_mm), 0, sizeof(OEMDEV{}.nTABWidth_mm)},
    {"bFrontCover", offsetof(OEMDEV, bFrontCover), 0, sizeof(OEMDEV{}.bFrontCover)},
    {"nFrontCoverMode", offsetof(OEMDEV, nFrontCoverMode), 0, sizeof(OEMDEV{}.nFrontCoverMode)},
    {"nFrontCoverTray", offsetof(OEMDEV, nFrontCoverTray), 0, sizeof(OEMDEV{}.nFrontCoverTray)},
    {"bBackCover", offsetof(OEMDEV, bBackCover), 0, sizeof(OEMDEV{}.bBackCover)},
    {"nBackCoverMode", offsetof(OEMDEV, nBackCoverMode), 0, sizeof(OEMDEV{}.nBackCoverMode)},
    {"nBackCoverTray", offsetof(OEMDEV, nBackCoverTray), 0, sizeof(OEMDEV{}.nBackCoverTray)},
    {"bOHP", offsetof(OEMDEV, bOHP), 0, sizeof(OEMDEV{}.bOHP)},
    {"nOHPMode", offsetof(OEMDEV, nOHPMode), 0, sizeof(OEMDEV{}.nOHPMode)},
    {"nOHPTray", offsetof(OEMDEV, nOHPTray), 0, sizeof(OEMDEV{}.nOHPTray)},
    {"CoverMFP.bPIFCover", offsetof(OEMDEV, CoverMFP.bPIFCover), 0, sizeof(OEMDEV{}.CoverMFP.bPIFCover)},
    {"CoverMFP.nPIFCoverTray", offsetof(OEMDEV, CoverMFP.nPIFCoverTray), 0, sizeof(OEMDEV{}.CoverMFP.nPIFCoverTray)},
    {"CoverMFP.nPIFCoverNum", offsetof(OEMDEV, CoverMFP.nPIFCoverNum), 0, sizeof(OEMDEV{}.CoverMFP.nPIFCoverNum)},
    {"CoverMFP.bPIBCover", offsetof(OEMDEV, CoverMFP.bPIBCover), 0, sizeof(OEMDEV{}.CoverMFP.bPIBCover)},
    {"CoverMFP.nPIBCoverTray", offsetof(OEMDEV, CoverMFP.nPIBCoverTray), 0, sizeof(OEMDEV{}.CoverMFP.nPIBCoverTray)},
    {"CoverMFP.nPIBCoverNum", offsetof(OEMDEV, CoverMFP.nPIBCoverNum), 0, sizeof(OEMDEV{}.CoverMFP.nPIBCoverNum)},
    {"CoverMFP.bUsePerPageSet", offsetof(OEMDEV, CoverMFP.bUsePerPageSet), 0, sizeof(OEMDEV{}.CoverMFP.bUsePerPageSet)},
    {"CoverMFP.nPerPageList", offsetof(OEMDEV, CoverMFP.nPerPageList), 0, sizeof(OEMDEV{}.CoverMFP.nPerPageList)},
    {"CarbonCopyTBL.bCarbonCopy", offsetof(OEMDEV, CarbonCopyTBL.bCarbonCopy), 0, sizeof(OEMDEV{}.CarbonCopyTBL.bCarbonCopy)},
    {"CarbonCopyTBL.nCopyOrder", offsetof(OEMDEV, CarbonCopyTBL.nCopyOrder), 0, sizeof(OEMDEV{}.CarbonCopyTBL.nCopyOrder)},
    {"CarbonCopyTBL.bCopyTray1", offsetof(OEMDEV, CarbonCopyTBL.bCopyTray1), 0, sizeof(OEMDEV{}.CarbonCopyTBL.bCopyTray1)},
    {"CarbonCopyTBL.bCopyTray2", offsetof(OEMDEV, CarbonCopyTBL.bCopyTray2), 0, sizeof(OEMDEV{}.CarbonCopyTBL.bCopyTray2)},
    {"CarbonCopyTBL.bCopyTray3", offsetof(OEMDEV, CarbonCopyTBL.bCopyTray3), 0, sizeof(OEMDEV{}.CarbonCopyTBL.bCopyTray3)},
    {"CarbonCopyTBL.bCopyTray4", offsetof(OEMDEV, CarbonCopyTBL.bCopyTray4), 0, sizeof(OEMDEV{}.CarbonCopyTBL.bCopyTray4)},
    {"CarbonCopyTBL.bCopyTray5", offsetof(OEMDEV, CarbonCopyTBL.bCopyTray5), 0, sizeof(OEMDEV{}.CarbonCopyTBL.bCopyTray5)},
    {"CarbonCopyTBL.bCopyTrayLCT", offsetof(OEMDEV, CarbonCopyTBL.bCopyTrayLCT), 0, sizeof(OEMDEV{}.CarbonCopyTBL.bCopyTrayLCT)},
    {"CarbonCopyTBL.bCopyTrayManual", offsetof(OEMDEV, CarbonCopyTBL.bCopyTrayManual), 0, sizeof(OEMDEV{}.CarbonCopyTBL.bCopyTrayManual)},
    {"bWmk", offsetof(OEMDEV, bWmk), 0, sizeof(OEMDEV{}.bWmk)},
    {"wWmkListPos", offsetof(OEMDEV, wWmkListPos), 0, sizeof(OEMDEV{}.wWmkListPos)},
    {"WmkInfo.szKey", offsetof(OEMDEV, WmkInfo.szKey), 0, sizeof(OEMDEV{}.WmkInfo.szKey)},
    {"WmkInfo.szWmkTitle", offsetof(OEMDEV, WmkInfo.szWmkTitle), 0, sizeof(OEMDEV{}.WmkInfo.szWmkTitle)},
    {"WmkInfo.szWmkStr", offsetof(OEMDEV, WmkInfo.szWmkStr), 0, sizeof(OEMDEV{}.WmkInfo.szWmkStr)},
    {"WmkInfo.szFontName", offsetof(OEMDEV, WmkInfo.szFontName), 0, sizeof(OEMDEV{}.WmkInfo.szFontName)},
    {"WmkInfo.nStyle", offsetof(OEMDEV, WmkInfo.nStyle), 0, sizeof(OEMDEV{}.WmkInfo.nStyle)},
    {"WmkInfo.wSize", offsetof(OEMDEV, WmkInfo.wSize), 0, sizeof(OEMDEV{}.WmkInfo.wSize)},
    {"WmkInfo.crColor", offsetof(OEMDEV, WmkInfo.crColor), 0, sizeof(OEMDEV{}.WmkInfo.crColor)},
    {"WmkInfo.nAngle", offsetof(OEMDEV, WmkInfo.nAngle), 0, sizeof(OEMDEV{}.WmkInfo.nAngle)},
    {"WmkInfo.ptWmkPos.x", offsetof(OEMDEV, WmkInfo.ptWmkPos.x), 0, sizeof(OEMDEV{}.WmkInfo.ptWmkPos.x)},
    {"WmkInfo.ptWmkPos.y", offsetof(OEMDEV, WmkInfo.ptWmkPos.y), 0, sizeof(OEMDEV{}.WmkInfo.ptWmkPos.y)},
    {"WmkInfo.ptStrPOS.x", offsetof(OEMDEV, WmkInfo.ptStrPOS.x), 0, sizeof(OEMDEV{}.WmkInfo.ptStrPOS.x)},
    {"WmkInfo.ptStrPOS.y", offsetof(OEMDEV, WmkInfo.ptStrPOS.y), 0, sizeof(OEMDEV{}.WmkInfo.ptStrPOS.y)},
    {"WmkInfo.wFrame", offsetof(OEMDEV, WmkInfo.wFrame), 0, sizeof(OEMDEV{}.WmkInfo.wFrame)},
    {"WmkInfo.bBkGrnd", offsetof(OEMDEV, WmkInfo.bBkGrnd), 0, sizeof(OEMDEV{}.WmkInfo.bBkGrnd)},
    {"WmkInfo.bFstPg", offsetof(OEMDEV, WmkInfo.bFstPg), 0, sizeof(OEMDEV{}.WmkInfo.bFstPg)},
    {"WmkInfo.bMultiStamp", offsetof(OEMDEV, WmkInfo.bMultiStamp), 0, sizeof(OEMDEV{}.WmkInfo.bMultiStamp)},
    {"bHeadFooter", offsetof(OEMDEV, bHeadFooter), 0, sizeof(OEMDEV{}.bHeadFooter)},
    {"bNumbering", offsetof(OEMDEV, bNumbering), 0, sizeof(OEMDEV{}.bNumbering)},
    {"nNumberingType", offsetof(OEMDEV, nNumberingType), 0, sizeof(OEMDEV{}.nNumberingType)},
    {"nNumberingDensity", offsetof(OEMDEV, nNumberingDensity), 0, sizeof(OEMDEV{}.nNumberingDensity)},
    {"nNumberingColor", offsetof(OEMDEV, nNumberingColor), 0, sizeof(OEMDEV{}.nNumberingColor)},
    {"nNumberingMode", offsetof(OEMDEV, nNumberingMode), 0, sizeof(OEMDEV{}.nNumberingMode)},
    {"nNumberingStartNum", offsetof(OEMDEV, nNumberingStartNum), 0, sizeof(OEMDEV{}.nNumberingStartNum)},
    {"bDateStamp", offsetof(OEMDEV, bDateStamp), 0, sizeof(OEMDEV{}.bDateStamp)},
    {"nDateStampType", offsetof(OEMDEV, nDateStampType), 0, sizeof(OEMDEV{}.nDateStampType)},
    {"nDateStampMode", offsetof(OEMDEV, nDateStampMode), 0, sizeof(OEMDEV{}.nDateStampMode)},
    {"bPageStamp", offsetof(OEMDEV, bPageStamp), 0, sizeof(OEMDEV{}.bPageStamp)},
    {"nPageStampMode", offsetof(OEMDEV, nPageStampMode), 0, sizeof(OEMDEV{}.nPageStampMode)},
    {"nPageStampStartPage", offsetof(OEMDEV, nPageStampStartPage), 0, sizeof(OEMDEV{}.nPageStampStartPage)},
    {"nPageStampStartNum", offsetof(OEMDEV, nPageStampStartNum), 0, sizeof(OEMDEV{}.nPageStampStartNum)},
    {"nHFE_DevSetting", offsetof(OEMDEV, nHFE_DevSetting), 0, sizeof(OEMDEV{}.nHFE_DevSetting)},
    {"bHFE_PrintHeader", offsetof(OEMDEV, bHFE_PrintHeader), 0, sizeof(OEMDEV{}.bHFE_PrintHeader)},
    {"bHFE_PrintFooter", offsetof(OEMDEV, bHFE_PrintFooter), 0, sizeof(OEMDEV{}.bHFE_PrintFooter)},
    {"dwHFE_StartNumber", offsetof(OEMDEV, dwHFE_StartNumber), 0, sizeof(OEMDEV{}.dwHFE_StartNumber)},
    {"bHFE_Digit", offsetof(OEMDEV, bHFE_Digit), 0, sizeof(OEMDEV{}.bHFE_Digit)},
    {"nHFE_PagetoPrint", offsetof(OEMDEV, nHFE_PagetoPrint), 0, sizeof(OEMDEV{}.nHFE_PagetoPrint)},
    {"nHFE_TextColor", offsetof(OEMDEV, nHFE_TextColor), 0, sizeof(OEMDEV{}.nHFE_TextColor)},
    {"nHFE_HeaderPos", offsetof(OEMDEV, nHFE_HeaderPos), 0, sizeof(OEMDEV{}.nHFE_HeaderPos)},
    {"nHFE_FooterPos", offsetof(OEMDEV, nHFE_FooterPos), 0, sizeof(OEMDEV{}.nHFE_FooterPos)},
    {"bCopyProtect", offsetof(OEMDEV, bCopyProtect), 0, sizeof(OEMDEV{}.bCopyProtect)},
    {"nCSE_CopyProtectOp", offsetof(OEMDEV, nCSE_CopyProtectOp), 0, sizeof(OEMDEV{}.nCSE_CopyProtectOp)},
    {"bStamp", offsetof(OEMDEV, bStamp), 0, sizeof(OEMDEV{}.bStamp)},
    {"nStampType", offsetof(OEMDEV, nStampType), 0, sizeof(OEMDEV{}.nStampType)},
    {"nFixedStamp", offsetof(OEMDEV, nFixedStamp), 0, sizeof(OEMDEV{}.nFixedStamp)},
    {"nRecordStamp", offsetof(OEMDEV, nRecordStamp), 0, sizeof(OEMDEV{}.nRecordStamp)},
    {"bTimeDate", offsetof(OEMDEV, bTimeDate), 0, sizeof(OEMDEV{}.bTimeDate)},
    {"nDateFormat", offsetof(OEMDEV, nDateFormat), 0, sizeof(OEMDEV{}.nDateFormat)},
    {"nTimeFormat", offsetof(OEMDEV, nTimeFormat), 0, sizeof(OEMDEV{}.nTimeFormat)},
    {"nPattern", offsetof(OEMDEV, nPattern), 0, sizeof(OEMDEV{}.nPattern)},
    {"nPatternSize", offsetof(OEMDEV, nPatternSize), 0, sizeof(OEMDEV{}.nPatternSize)},
    {"nAngle", offsetof(OEMDEV, nAngle), 0, sizeof(OEMDEV{}.nAngle)},
    {"bSerialNo", offsetof(OEMDEV, bSerialNo), 0, sizeof(OEMDEV{}.bSerialNo)},
    {"bDistributionNumber", offsetof(OEMDEV, bDistributionNumber), 0, sizeof(OEMDEV{}.bDistributionNumber)},
    {"bJobNumber", offsetof(OEMDEV, bJobNumber), 0, sizeof(OEMDEV{}.bJobNumber)},
    {"bCompositeMethod", offsetof(OEMDEV, bCompositeMethod), 0, sizeof(OEMDEV{}.bCompositeMethod)},
    {"nCPE_CP_Placement", offsetof(OEMDEV, nCPE_CP_Placement), 0, sizeof(OEMDEV{}.nCPE_CP_Placement)},
    {"nCPE_SS_Placement", offsetof(OEMDEV, nCPE_SS_Placement), 0, sizeof(OEMDEV{}.nCPE_SS_Placement)},
    {"nBackPattern", offsetof(OEMDEV, nBackPattern), 0, sizeof(OEMDEV{}.nBackPattern)},
    {"nCPE_CP_Color", offsetof(OEMDEV, nCPE_CP_Color), 0, sizeof(OEMDEV{}.nCPE_CP_Color)},
    {"nCPE_CP_Density", offsetof(OEMDEV, nCPE_CP_Density), 0, sizeof(OEMDEV{}.nCPE_CP_Density)},
    {"nCPE_CP_Contrast", offsetof(OEMDEV, nCPE_CP_Contrast), 0, sizeof(OEMDEV{}.nCPE_CP_Contrast)},
    {"nCPE_SS_Color", offsetof(OEMDEV, nCPE_SS_Color), 0, sizeof(OEMDEV{}.nCPE_SS_Color)},
    {"nCPE_SS_Density", offsetof(OEMDEV, nCPE_SS_Density), 0, sizeof(OEMDEV{}.nCPE_SS_Density)},
    {"DateTimePageNo.bDateTime", offsetof(OEMDEV, DateTimePageNo.bDateTime), 0, sizeof(OEMDEV{}.DateTimePageNo.bDateTime)},
    {"DateTimePageNo.nDT_PagetoPrint", offsetof(OEMDEV, DateTimePageNo.nDT_PagetoPrint), 0, sizeof(OEMDEV{}.DateTimePageNo.nDT_PagetoPrint)},
    {"DateTimePageNo.nDT_Color", offsetof(OEMDEV, DateTimePageNo.nDT_Color), 0, sizeof(OEMDEV{}.DateTimePageNo.nDT_Color)},
    {"DateTimePageNo.nDT_Position", offsetof(OEMDEV, DateTimePageNo.nDT_Position), 0, sizeof(OEMDEV{}.DateTimePageNo.nDT_Position)},
    {"DateTimePageNo.bPageNo", offsetof(OEMDEV, DateTimePageNo.bPageNo), 0, sizeof(OEMDEV{}.DateTimePageNo.bPageNo)},
    {"DateTimePageNo.nPN_StartPage", offsetof(OEMDEV, DateTimePageNo.nPN_StartPage), 0, sizeof(OEMDEV{}.DateTimePageNo.nPN_StartPage)},
    {"DateTimePageNo.nPN_StartNum", offsetof(OEMDEV, DateTimePageNo.nPN_StartNum), 0, sizeof(OEMDEV{}.DateTimePageNo.nPN_StartNum)},
    {"DateTimePageNo.nPN_ChapterNum", offsetof(OEMDEV, DateTimePageNo.nPN_ChapterNum), 0, sizeof(OEMDEV{}.DateTimePageNo.nPN_ChapterNum)},
    {"DateTimePageNo.bPN_PageNumFormat", offsetof(OEMDEV, DateTimePageNo.bPN_PageNumFormat), 0, sizeof(OEMDEV{}.DateTimePageNo.bPN_PageNumFormat)},
    {"DateTimePageNo.bPN_PrintCoverCK", offsetof(OEMDEV, DateTimePageNo.bPN_PrintCoverCK), 0, sizeof(OEMDEV{}.DateTimePageNo.bPN_PrintCoverCK)},
    {"DateTimePageNo.nPN_PrintCover", offsetof(OEMDEV, DateTimePageNo.nPN_PrintCover), 0, sizeof(OEMDEV{}.DateTimePageNo.nPN_PrintCover)},
    {"DateTimePageNo.nPN_PrintNumColor", offsetof(OEMDEV, DateTimePageNo.nPN_PrintNumColor), 0, sizeof(OEMDEV{}.DateTimePageNo.nPN_PrintNumColor)},
    {"DateTimePageNo.nPN_PrintNumPos", offsetof(OEMDEV, DateTimePageNo.nPN_PrintNumPos), 0, sizeof(OEMDEV{}.DateTimePageNo.nPN_PrintNumPos)},
    {"CP_DateTime.wDateFormat", offsetof(OEMDEV, CP_DateTime.wDateFormat), 0, sizeof(OEMDEV{}.CP_DateTime.wDateFormat)},
    {"CP_DateTime.bTimeFormat", offsetof(OEMDEV, CP_DateTime.bTimeFormat), 0, sizeof(OEMDEV{}.CP_DateTime.bTimeFormat)},
    {"CP_DateTime.wTimeFormat", offsetof(OEMDEV, CP_DateTime.wTimeFormat), 0, sizeof(OEMDEV{}.CP_DateTime.wTimeFormat)},
    {"DPE_DateTime.wDateFormat", offsetof(OEMDEV, DPE_DateTime.wDateFormat), 0, sizeof(OEMDEV{}.DPE_DateTime.wDateFormat)},
    {"DPE_DateTime.bTimeFormat", offsetof(OEMDEV, DPE_DateTime.bTimeFormat), 0, sizeof(OEMDEV{}.DPE_DateTime.bTimeFormat)},
    {"DPE_DateTime.wTimeFormat", offsetof(OEMDEV, DPE_DateTime.wTimeFormat), 0, sizeof(OEMDEV{}.DPE_DateTime.wTimeFormat)},
    {"dwStartNumber", offsetof(OEMDEV, dwStartNumber), 0, sizeof(OEMDEV{}.dwStartNumber)},
    {"bDigit", offsetof(OEMDEV, bDigit), 0, sizeof(OEMDEV{}.bDigit)},
    {"szCPText", offsetof(OEMDEV, szCPText), 0, sizeof(OEMDEV{}.szCPText)},
    {"szCPFontName", offsetof(OEMDEV, szCPFontName), 0, sizeof(OEMDEV{}.szCPFontName)},
    {"bOverlay", offsetof(OEMDEV, bOverlay), 0, sizeof(OEMDEV{}.bOverlay)},
    {"nFormListPos", offsetof(OEMDEV, nFormListPos), 0, sizeof(OEMDEV{}.nFormListPos)},
    {"bCreateForm", offsetof(OEMDEV, bCreateForm), 0, sizeof(OEMDEV{}.bCreateForm)},
    {"szOvlFname_PS", offsetof(OEMDEV, szOvlFname_PS), 0, sizeof(OEMDEV{}.szOvlFname_PS)},
    {"dwOvlSrcType", offsetof(OEMDEV, dwOvlSrcType), 0, sizeof(OEMDEV{}.dwOvlSrcType)},
    {"nOverlay", offsetof(OEMDEV, nOverlay), 0, sizeof(OEMDEV{}.nOverlay)},
    {"nFormLaying", offsetof(OEMDEV, nFormLaying), 0, sizeof(OEMDEV{}.nFormLaying)},
    {"nOverlay_Switch_op", offsetof(OEMDEV, nOverlay_Switch_op), 0, sizeof(OEMDEV{}.nOverlay_Switch_op)},
    {"nFormListPos2p", offsetof(OEMDEV, nFormListPos2p), 0, sizeof(OEMDEV{}.nFormListPos2p)},
    {"bEnable2p", offsetof(OEMDEV, bEnable2p), 0, sizeof(OEMDEV{}.bEnable2p)},
    {"DevOvlInfo.bDevOvlSurfacePrint", offsetof(OEMDEV, DevOvlInfo.bDevOvlSurfacePrint), 0, sizeof(OEMDEV{}.DevOvlInfo.bDevOvlSurfacePrint)},
    {"DevOvlInfo.DevOvlSurface.nDevOvlNo", offsetof(OEMDEV, DevOvlInfo.DevOvlSurface.nDevOvlNo), 0, sizeof(OEMDEV{}.DevOvlInfo.DevOvlSurface.nDevOvlNo)},
    {"DevOvlInfo.DevOvlSurface.nDevOvlColor", offsetof(OEMDEV, DevOvlInfo.DevOvlSurface.nDevOvlColor), 0, sizeof(OEMDEV{}.DevOvlInfo.DevOvlSurface.nDevOvlColor)},
    {"DevOvlInfo.DevOvlSurface.nDevOvlDensity", offsetof(OEMDEV, DevOvlInfo.DevOvlSurface.nDevOvlDensity), 0, sizeof(OEMDEV{}.DevOvlInfo.DevOvlSurface.nDevOvlDensity)},
    {"DevOvlInfo.DevOvlSurface.nDevOvlPlacement", offsetof(OEMDEV, DevOvlInfo.DevOvlSurface.nDevOvlPlacement), 0, sizeof(OEMDEV{}.DevOvlInfo.DevOvlSurface.nDevOvlPlacement)},
    {"DevOvlInfo.bDevOvlBackPrint", offsetof(OEMDEV, DevOvlInfo.bDevOvlBackPrint), 0, sizeof(OEMDEV{}.DevOvlInfo.bDevOvlBackPrint)},
    {"DevOvlInfo.DevOvlBack.nDevOvlNo", offsetof(OEMDEV, DevOvlInfo.DevOvlBack.nDevOvlNo), 0, sizeof(OEMDEV{}.DevOvlInfo.DevOvlBack.nDevOvlNo)},
    {"DevOvlInfo.DevOvlBack.nDevOvlColor", offsetof(OEMDEV, DevOvlInfo.DevOvlBack.nDevOvlColor), 0, sizeof(OEMDEV{}.DevOvlInfo.DevOvlBack.nDevOvlColor)},
    {"DevOvlInfo.DevOvlBack.nDevOvlDensity", offsetof(OEMDEV, DevOvlInfo.DevOvlBack.nDevOvlDensity), 0, sizeof(OEMDEV{}.DevOvlInfo.DevOvlBack.nDevOvlDensity)},
    {"DevOvlInfo.DevOvlBack.nDevOvlPlacement", offsetof(OEMDEV, DevOvlInfo.DevOvlBack.nDevOvlPlacement), 0, sizeof(OEMDEV{}.DevOvlInfo.DevOvlBack.nDevOvlPlacement)},
    {"DevOvlInfo.bDevOvlSameSurface", offsetof(OEMDEV, DevOvlInfo.bDevOvlSameSurface), 0, sizeof(OEMDEV{}.DevOvlInfo.bDevOvlSameSurface)},
    {"DevOvlInfo.nDevOvlPages", offsetof(OEMDEV, DevOvlInfo.nDevOvlPages), 0, sizeof(OEMDEV{}.DevOvlInfo.nDevOvlPages)},
    {"nColorMode", offsetof(OEMDEV, nColorMode), 0, sizeof(OEMDEV{}.nColorMode)},
    {"nColorMatch", offsetof(OEMDEV, nColorMatch), 0, sizeof(OEMDEV{}.nColorMatch)},
    {"ColorAdjustMFP.nMatchSettings", offsetof(OEMDEV, ColorAdjustMFP.nMatchSettings), 0, sizeof(OEMDEV{}.ColorAdjustMFP.nMatchSettings)},
    {"ColorAdjustMFP.nMatchType", offsetof(OEMDEV, ColorAdjustMFP.nMatchType), 0, sizeof(OEMDEV{}.ColorAdjustMFP.nMatchType)},
    {"ColorAdjustMFP.MatchAll.nType", offsetof(OEMDEV, ColorAdjustMFP.MatchAll.nType), 0, sizeof(OEMDEV{}.ColorAdjustMFP.MatchAll.nType)},
    {"ColorAdjustMFP.MatchAll.nBrightness", offsetof(OEMDEV, ColorAdjustMFP.MatchAll.nBrightness), 0, sizeof(OEMDEV{}.ColorAdjustMFP.MatchAll.nBrightness)},
    {"ColorAdjustMFP.MatchAll.nContrast", offsetof(OEMDEV, ColorAdjustMFP.MatchAll.nContrast), 0, sizeof(OEMDEV{}.ColorAdjustMFP.MatchAll.nContrast)},
    {"ColorAdjustMFP.MatchAll.nSaturation", offsetof(OEMDEV, ColorAdjustMFP.MatchAll.nSaturation), 0, sizeof(OEMDEV{}.ColorAdjustMFP.MatchAll.nSaturation)},
    {"ColorAdjustMFP.BalanceAll.nCyan", offsetof(OEMDEV, ColorAdjustMFP.BalanceAll.nCyan), 0, sizeof(OEMDEV{}.ColorAdjustMFP.BalanceAll.nCyan)},
    {"ColorAdjustMFP.BalanceAll.nMagenta", offsetof(OEMDEV, ColorAdjustMFP.BalanceAll.nMagenta), 0, sizeof(OEMDEV{}.ColorAdjustMFP.BalanceAll.nMagenta)},
    {"ColorAdjustMFP.BalanceAll.nYellow", offsetof(OEMDEV, ColorAdjustMFP.BalanceAll.nYellow), 0, sizeof(OEMDEV{}.ColorAdjustMFP.BalanceAll.nYellow)},
    {"ColorAdjustMFP.BalanceAll.nBlack", offsetof(OEMDEV, ColorAdjustMFP.BalanceAll.nBlack), 0, sizeof(OEMDEV{}.ColorAdjustMFP.BalanceAll.nBlack)},
    {"ColorAdjustMFP.OthersAll.nPureBlack", offsetof(OEMDEV, ColorAdjustMFP.OthersAll.nPureBlack), 0, sizeof(OEMDEV{}.ColorAdjustMFP.OthersAll.nPureBlack)},
    {"ColorAdjustMFP.OthersAll.nScreen", offsetof(OEMDEV, ColorAdjustMFP.OthersAll.nScreen), 0, sizeof(OEMDEV{}.ColorAdjustMFP.OthersAll.nScreen)},
    {"ColorAdjustMFP.OthersAll.nSmoothing", offsetof(OEMDEV, ColorAdjustMFP.OthersAll.nSmoothing), 0, sizeof(OEMDEV{}.ColorAdjustMFP.OthersAll.nSmoothing)},
    {"ColorAdjustMFP.EachText.Match.nType", offsetof(OEMDEV, ColorAdjustMFP.EachText.Match.nType), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Match.nType)},
    {"ColorAdjustMFP.EachText.Match.nBrightness", offsetof(OEMDEV, ColorAdjustMFP.EachText.Match.nBrightness), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Match.nBrightness)},
    {"ColorAdjustMFP.EachText.Match.nContrast", offsetof(OEMDEV, ColorAdjustMFP.EachText.Match.nContrast), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Match.nContrast)},
    {"ColorAdjustMFP.EachText.Match.nSaturation", offsetof(OEMDEV, ColorAdjustMFP.EachText.Match.nSaturation), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Match.nSaturation)},
    {"ColorAdjustMFP.EachText.Balance.nCyan", offsetof(OEMDEV, ColorAdjustMFP.EachText.Balance.nCyan), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Balance.nCyan)},
    {"ColorAdjustMFP.EachText.Balance.nMagenta", offsetof(OEMDEV, ColorAdjustMFP.EachText.Balance.nMagenta), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Balance.nMagenta)},
    {"ColorAdjustMFP.EachText.Balance.nYellow", offsetof(OEMDEV, ColorAdjustMFP.EachText.Balance.nYellow), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Balance.nYellow)},
    {"ColorAdjustMFP.EachText.Balance.nBlack", offsetof(OEMDEV, ColorAdjustMFP.EachText.Balance.nBlack), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Balance.nBlack)},
    {"ColorAdjustMFP.EachText.Others.nPureBlack", offsetof(OEMDEV, ColorAdjustMFP.EachText.Others.nPureBlack), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Others.nPureBlack)},
    {"ColorAdjustMFP.EachText.Others.nScreen", offsetof(OEMDEV, ColorAdjustMFP.EachText.Others.nScreen), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Others.nScreen)},
    {"ColorAdjustMFP.EachText.Others.nSmoothing", offsetof(OEMDEV, ColorAdjustMFP.EachText.Others.nSmoothing), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Others.nSmoothing)},
    {"ColorAdjustMFP.EachText.Others.nScreen2", offsetof(OEMDEV, ColorAdjustMFP.EachText.Others.nScreen2), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachText.Others.nScreen2)},
    {"ColorAdjustMFP.EachPhoto.Match.nType", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Match.nType), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Match.nType)},
    {"ColorAdjustMFP.EachPhoto.Match.nBrightness", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Match.nBrightness), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Match.nBrightness)},
    {"ColorAdjustMFP.EachPhoto.Match.nContrast", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Match.nContrast), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Match.nContrast)},
    {"ColorAdjustMFP.EachPhoto.Match.nSaturation", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Match.nSaturation), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Match.nSaturation)},
    {"ColorAdjustMFP.EachPhoto.Balance.nCyan", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Balance.nCyan), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Balance.nCyan)},
    {"ColorAdjustMFP.EachPhoto.Balance.nMagenta", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Balance.nMagenta), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Balance.nMagenta)},
    {"ColorAdjustMFP.EachPhoto.Balance.nYellow", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Balance.nYellow), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Balance.nYellow)},
    {"ColorAdjustMFP.EachPhoto.Balance.nBlack", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Balance.nBlack), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Balance.nBlack)},
    {"ColorAdjustMFP.EachPhoto.Others.nPureBlack", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Others.nPureBlack), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Others.nPureBlack)},
    {"ColorAdjustMFP.EachPhoto.Others.nScreen", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Others.nScreen), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Others.nScreen)},
    {"ColorAdjustMFP.EachPhoto.Others.nSmoothing", offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Others.nSmoothing), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachPhoto.Others.nSmoothing)},
    {"ColorAdjustMFP.EachEtc.nMatchBalance", offsetof(OEMDEV, ColorAdjustMFP.EachEtc.nMatchBalance), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtc.nMatchBalance)},
    {"ColorAdjustMFP.EachEtc.nScreenSmooth", offsetof(OEMDEV, ColorAdjustMFP.EachEtc.nScreenSmooth), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtc.nScreenSmooth)},
    {"ColorAdjustMFP.EachEtcType2.Match.nType", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Match.nType), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Match.nType)},
    {"ColorAdjustMFP.EachEtcType2.Match.nBrightness", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Match.nBrightness), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Match.nBrightness)},
    {"ColorAdjustMFP.EachEtcType2.Match.nContrast", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Match.nContrast), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Match.nContrast)},
    {"ColorAdjustMFP.EachEtcType2.Match.nSaturation", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Match.nSaturation), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Match.nSaturation)},
    {"ColorAdjustMFP.EachEtcType2.Balance.nCyan", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Balance.nCyan), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Balance.nCyan)},
    {"ColorAdjustMFP.EachEtcType2.Balance.nMagenta", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Balance.nMagenta), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Balance.nMagenta)},
    {"ColorAdjustMFP.EachEtcType2.Balance.nYellow", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Balance.nYellow), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Balance.nYellow)},
    {"ColorAdjustMFP.EachEtcType2.Balance.nBlack", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Balance.nBlack), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Balance.nBlack)},
    {"ColorAdjustMFP.EachEtcType2.Others.nPureBlack", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Others.nPureBlack), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Others.nPureBlack)},
    {"ColorAdjustMFP.EachEtcType2.Others.nScreen", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Others.nScreen), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Others.nScreen)},
    {"ColorAdjustMFP.EachEtcType2.Others.nSmoothing", offsetof(OEMDEV, ColorAdjustMFP.EachEtcType2.Others.nSmoothing), 0, sizeof(OEMDEV{}.ColorAdjustMFP.EachEtcType2.Others.nSmoothing)},
    {"nMonoDensity", offsetof(OEMDEV, nMonoDensity), 0, sizeof(OEMDEV{}.nMonoDensity)},
    {"nMonoBrightness", offsetof(OEMDEV, nMonoBrightness), 0, sizeof(OEMDEV{}.nMonoBrightness)},
    {"nMonoContrast", offsetof(OEMDEV, nMonoContrast), 0, sizeof(OEMDEV{}.nMonoContrast)},
    {"nSelectTwoColors", offsetof(OEMDEV, nSelectTwoColors), 0, sizeof(OEMDEV{}.nSelectTwoColors)},
    {"ColorICM.nMethod", offsetof(OEMDEV, ColorICM.nMethod), 0, sizeof(OEMDEV{}.ColorICM.nMethod)},
    {"ColorICM.nIntent", offsetof(OEMDEV, ColorICM.nIntent), 0, sizeof(OEMDEV{}.ColorICM.nIntent)},
    {"byResolution", offsetof(OEMDEV, byResolution), 0, sizeof(OEMDEV{}.byResolution)},
    {"nResoH", offsetof(OEMDEV, nResoH), 0, sizeof(OEMDEV{}.nResoH)},
    {"nResoV", offsetof(OEMDEV, nResoV), 0, sizeof(OEMDEV{}.nResoV)},
    {"nResoHV", offsetof(OEMDEV, nResoHV), 0, sizeof(OEMDEV{}.nResoHV)},
    {"nBitsPixel", offsetof(OEMDEV, nBitsPixel), 0, sizeof(OEMDEV{}.nBitsPixel)},
    {"bAutoTrapping", offsetof(OEMDEV, bAutoTrapping), 0, sizeof(OEMDEV{}.bAutoTrapping)},
    {"bBlackOverPrint", offsetof(OEMDEV, bBlackOverPrint), 0, sizeof(OEMDEV{}.bBlackOverPrint)},
    {"nBlackOverPrint", offsetof(OEMDEV, nBlackOverPrint), 0, sizeof(OEMDEV{}.nBlackOverPrint)},
    {"nColorPattern", offsetof(OEMDEV, nColorPattern), 0, sizeof(OEMDEV{}.nColorPattern)},
    {"nCompressMode", offsetof(OEMDEV, nCompressMode), 0, sizeof(OEMDEV{}.nCompressMode)},
    {"bGlossyMode", offsetof(OEMDEV, bGlossyMode), 0, sizeof(OEMDEV{}.bGlossyMode)},
    {"bTonerSave", offsetof(OEMDEV, bTonerSave), 0, sizeof(OEMDEV{}.bTonerSave)},
    {"bPoint4Char", offsetof(OEMDEV, bPoint4Char), 0, sizeof(OEMDEV{}.bPoint4Char)},
    {"bDiminBarcode", offsetof(OEMDEV, bDiminBarcode), 0, sizeof(OEMDEV{}.bDiminBarcode)},
    {"bColorSeparation", offsetof(OEMDEV, bColorSeparation), 0, sizeof(OEMDEV{}.bColorSeparation)},
    {"bSmoothing", offsetof(OEMDEV, bSmoothing), 0, sizeof(OEMDEV{}.bSmoothing)},
    {"bThinning", offsetof(OEMDEV, bThinning), 0, sizeof(OEMDEV{}.bThinning)},
    {"nThinning", offsetof(OEMDEV, nThinning), 0, sizeof(OEMDEV{}.nThinning)},
    {"bPrintBlack", offsetof(OEMDEV, bPrintBlack), 0, sizeof(OEMDEV{}.bPrintBlack)},
    {"nPrintBlack", offsetof(OEMDEV, nPrintBlack), 0, sizeof(OEMDEV{}.nPrintBlack)},
    {"bEdgeType", offsetof(OEMDEV, bEdgeType), 0, sizeof(OEMDEV{}.bEdgeType)},
    {"nEdgeType", offsetof(OEMDEV, nEdgeType), 0, sizeof(OEMDEV{}.nEdgeType)},
    {"ColorImage.nColorChg", offsetof(OEMDEV, ColorImage.nColorChg), 0, sizeof(OEMDEV{}.ColorImage.nColorChg)},
    {"ColorImage.nScreen", offsetof(OEMDEV, ColorImage.nScreen), 0, sizeof(OEMDEV{}.ColorImage.nScreen)},
    {"ColorImage.nMkBlack", offsetof(OEMDEV, ColorImage.nMkBlack), 0, sizeof(OEMDEV{}.ColorImage.nMkBlack)},
    {"ColorImage.nDestProfile", offsetof(OEMDEV, ColorImage.nDestProfile), 0, sizeof(OEMDEV{}.ColorImage.nDestProfile)},
    {"ColorChar.nColorChg", offsetof(OEMDEV, ColorChar.nColorChg), 0, sizeof(OEMDEV{}.ColorChar.nColorChg)},
    {"ColorChar.nScreen", offsetof(OEMDEV, ColorChar.nScreen), 0, sizeof(OEMDEV{}.ColorChar.nScreen)},
    {"ColorChar.nMkBlack", offsetof(OEMDEV, ColorChar.nMkBlack), 0, sizeof(OEMDEV{}.ColorChar.nMkBlack)},
    {"ColorChar.nDestProfile", offsetof(OEMDEV, ColorChar.nDestProfile), 0, sizeof(OEMDEV{}.ColorChar.nDestProfile)},
    {"ColorGraphics.nColorChg", offsetof(OEMDEV, ColorGraphics.nColorChg), 0, sizeof(OEMDEV{}.ColorGraphics.nColorChg)},
    {"ColorGraphics.nScreen", offsetof(OEMDEV, ColorGraphics.nScreen), 0, sizeof(OEMDEV{}.ColorGraphics.nScreen)},
    {"ColorGraphics.nMkBlack", offsetof(OEMDEV, ColorGraphics.nMkBlack), 0, sizeof(OEMDEV{}.ColorGraphics.nMkBlack)},
    {"ColorGraphics.nDestProfile", offsetof(OEMDEV, ColorGraphics.nDestProfile), 0, sizeof(OEMDEV{}.ColorGraphics.nDestProfile)},
    {"nColorGraphics", offsetof(OEMDEV, nColorGraphics), 0, sizeof(OEMDEV{}.nColorGraphics)},
    {"nSimProfileMode", offsetof(OEMDEV, nSimProfileMode), 0, sizeof(OEMDEV{}.nSimProfileMode)},
    {"SimProfile.szProfileName", offsetof(OEMDEV, SimProfile.szProfileName), 0, sizeof(OEMDEV{}.SimProfile.szProfileName)},
    {"SimProfile.szDownloadName", offsetof(OEMDEV, SimProfile.szDownloadName), 0, sizeof(OEMDEV{}.SimProfile.szDownloadName)},
    {"SimProfile.dwSrcType", offsetof(OEMDEV, SimProfile.dwSrcType), 0, sizeof(OEMDEV{}.SimProfile.dwSrcType)},
    {"nDestProfileMode", offsetof(OEMDEV, nDestProfileMode), 0, sizeof(OEMDEV{}.nDestProfileMode)},
    {"DestProfile.szProfileName", offsetof(OEMDEV, DestProfile.szProfileName), 0, sizeof(OEMDEV{}.DestProfile.szProfileName)},
    {"DestProfile.szDownloadName", offsetof(OEMDEV, DestProfile.szDownloadName), 0, sizeof(OEMDEV{}.DestProfile.szDownloadName)},
    {"DestProfile.dwSrcType", offsetof(OEMDEV, DestProfile.dwSrcType), 0, sizeof(OEMDEV{}.DestProfile.dwSrcType)},
    {"dwProfSrcType", offsetof(OEMDEV, dwProfSrcType), 0, sizeof(OEMDEV{}.dwProfSrcType)},
    {"nCommonRGBColor", offsetof(OEMDEV, nCommonRGBColor), 0, sizeof(OEMDEV{}.nCommonRGBColor)},
    {"nImageRGBColor", offsetof(OEMDEV, nImageRGBColor), 0, sizeof(OEMDEV{}.nImageRGBColor)},
    {"nCharRGBColor", offsetof(OEMDEV, nCharRGBColor), 0, sizeof(OEMDEV{}.nCharRGBColor)},
    {"nGraphicsRGBColor", offsetof(OEMDEV, nGraphicsRGBColor), 0, sizeof(OEMDEV{}.nGraphicsRGBColor)},
    {"CharRGBSc.szProfileName", offsetof(OEMDEV, CharRGBSc.szProfileName), 0, sizeof(OEMDEV{}.CharRGBSc.szProfileName)},
    {"CharRGBSc.szDownloadName", offsetof(OEMDEV, CharRGBSc.szDownloadName), 0, sizeof(OEMDEV{}.CharRGBSc.szDownloadName)},
    {"CharRGBSc.dwSrcType", offsetof(OEMDEV, CharRGBSc.dwSrcType), 0, sizeof(OEMDEV{}.CharRGBSc.dwSrcType)},
    {"ImageRGBSc.szProfileName", offsetof(OEMDEV, ImageRGBSc.szProfileName), 0, sizeof(OEMDEV{}.ImageRGBSc.szProfileName)},
    {"ImageRGBSc.szDownloadName", offsetof(OEMDEV, ImageRGBSc.szDownloadName), 0, sizeof(OEMDEV{}.ImageRGBSc.szDownloadName)},
    {"ImageRGBSc.dwSrcType", offsetof(OEMDEV, ImageRGBSc.dwSrcType), 0, sizeof(OEMDEV{}.ImageRGBSc.dwSrcType)},
    {"GraphRGBSc.szProfileName", offsetof(OEMDEV, GraphRGBSc.szProfileName), 0, sizeof(OEMDEV{}.GraphRGBSc.szProfileName)},
    {"GraphRGBSc.szDownloadName", offsetof(OEMDEV, GraphRGBSc.szDownloadName), 0, sizeof(OEMDEV{}.GraphRGBSc.szDownloadName)},
    {"GraphRGBSc.dwSrcType", offsetof(OEMDEV, GraphRGBSc.dwSrcType), 0, sizeof(OEMDEV{}.GraphRGBSc.dwSrcType)},
    {"nCharDestColor", offsetof(OEMDEV, nCharDestColor), 0, sizeof(OEMDEV{}.nCharDestColor)},
    {"nImageDestColor", offsetof(OEMDEV, nImageDestColor), 0, sizeof(OEMDEV{}.nImageDestColor)},
    {"nGraphDestColor", offsetof(OEMDEV, nGraphDestColor), 0, sizeof(OEMDEV{}.nGraphDestColor)},
    {"CharDestSc.szProfileName", offsetof(OEMDEV, CharDestSc.szProfileName), 0, sizeof(OEMDEV{}.CharDestSc.szProfileName)},
    {"CharDestSc.szDownloadName", offsetof(OEMDEV, CharDestSc.szDownloadName), 0, sizeof(OEMDEV{}.CharDestSc.szDownloadName)},
    {"CharDestSc.dwSrcType", offsetof(OEMDEV, CharDestSc.dwSrcType), 0, sizeof(OEMDEV{}.CharDestSc.dwSrcType)},
    {"ImageDestSc.szProfileName", offsetof(OEMDEV, ImageDestSc.szProfileName), 0, sizeof(OEMDEV{}.ImageDestSc.szProfileName)},
    {"ImageDestSc.szDownloadName", offsetof(OEMDEV, ImageDestSc.szDownloadName), 0, sizeof(OEMDEV{}.ImageDestSc.szDownloadName)},
    {"ImageDestSc.dwSrcType", offsetof(OEMDEV, ImageDestSc.dwSrcType), 0, sizeof(OEMDEV{}.ImageDestSc.dwSrcType)},
    {"GraphDestSc.szProfileName", offsetof(OEMDEV, GraphDestSc.szProfileName), 0, sizeof(OEMDEV{}.GraphDestSc.szProfileName)},
    {"GraphDestSc.szDownloadName", offsetof(OEMDEV, GraphDestSc.szDownloadName), 0, sizeof(OEMDEV{}.GraphDestSc.szDownloadName)},
    {"GraphDestSc.dwSrcType", offsetof(OEMDEV, GraphDestSc.dwSrcType), 0, sizeof(OEMDEV{}.GraphDestSc.dwSrcType)},
    {"bImageEdgeEnhance", offsetof(OEMDEV, bImageEdgeEnhance), 0, sizeof(OEMDEV{}.bImageEdgeEnhance)},
    {"bCharEdgeEnhance", offsetof(OEMDEV, bCharEdgeEnhance), 0, sizeof(OEMDEV{}.bCharEdgeEnhance)},
    {"bGraphEdgeEnhance", offsetof(OEMDEV, bGraphEdgeEnhance), 0, sizeof(OEMDEV{}.bGraphEdgeEnhance)},
    {"bMatchPaperColor", offsetof(OEMDEV, bMatchPaperColor), 0, sizeof(OEMDEV{}.bMatchPaperColor)},
    {"nSimCMYKGray", offsetof(OEMDEV, nSimCMYKGray), 0, sizeof(OEMDEV{}.nSimCMYKGray)},
    {"nJpegCompressRatio", offsetof(OEMDEV, nJpegCompressRatio), 0, sizeof(OEMDEV{}.nJpegCompressRatio)},
    {"nJpegSamplingRate", offsetof(OEMDEV, nJpegSamplingRate), 0, sizeof(OEMDEV{}.nJpegSamplingRate)},
    {"nTTFont", offsetof(OEMDEV, nTTFont), 0, sizeof(OEMDEV{}.nTTFont)},
    {"nFontDownLoad", offsetof(OEMDEV, nFontDownLoad), 0, sizeof(OEMDEV{}.nFontDownLoad)},
    {"SubTTFontName[%d]", offsetof(OEMDEV, SubTTFontName[0]), offsetof(OEMDEV, SubTTFontName[1]), sizeof(OEMDEV{}.SubTTFontName[0])},
    {"bySubPrnFontIndex[%d]", offsetof(OEMDEV, bySubPrnFontIndex[0]), offsetof(OEMDEV, bySubPrnFontIndex[1]), sizeof(OEMDEV{}.bySubPrnFontIndex[0])},
    {"SubPrnFontName[%d]", offsetof(OEMDEV, SubPrnFontName[0]), offsetof(OEMDEV, SubPrnFontName[1]), sizeof(OEMDEV{}.SubPrnFontName[0])},
    {"SubFontEntryNum", offsetof(OEMDEV, SubFontEntryNum), 0, sizeof(OEMDEV{}.SubFontEntryNum)},
    {"SubTTFontNameNumber[%d]", offsetof(OEMDEV, SubTTFontNameNumber[0]), offsetof(OEMDEV, SubTTFontNameNumber[1]), sizeof(OEMDEV{}.SubTTFontNameNumber[0])},
    {"bPPTRmvWhiteBkg", offsetof(OEMDEV, bPPTRmvWhiteBkg), 0, sizeof(OEMDEV{}.bPPTRmvWhiteBkg)},
    {"bRectOutMode", offsetof(OEMDEV, bRectOutMode), 0, sizeof(OEMDEV{}.bRectOutMode)},
    {"b2ColorGradation", offsetof(OEMDEV, b2ColorGradation), 0, sizeof(OEMDEV{}.b2ColorGradation)},
    {"bChkBlankRatio", offsetof(OEMDEV, bChkBlankRatio), 0, sizeof(OEMDEV{}.bChkBlankRatio)},
    {"nChkBlankRatio", offsetof(OEMDEV, nChkBlankRatio), 0, sizeof(OEMDEV{}.nChkBlankRatio)},
    {"bRoundOffColorValue", offsetof(OEMDEV, bRoundOffColorValue), 0, sizeof(OEMDEV{}.bRoundOffColorValue)},
    {"nRoundOffCol_ThresholdVal", offsetof(OEMDEV, nRoundOffCol_ThresholdVal), 0, sizeof(OEMDEV{}.nRoundOffCol_ThresholdVal)},
    {"nSingleSignOn", offsetof(OEMDEV, nSingleSignOn), 0, sizeof(OEMDEV{}.nSingleSignOn)},
    {"bDraftPrint", offsetof(OEMDEV, bDraftPrint), 0, sizeof(OEMDEV{}.bDraftPrint)},
    {"nLowDensity", offsetof(OEMDEV, nLowDensity), 0, sizeof(OEMDEV{}.nLowDensity)},
    {"nSmoothing", offsetof(OEMDEV, nSmoothing), 0, sizeof(OEMDEV{}.nSmoothing)},
    {"sizServerPaper.cx", offsetof(OEMDEV, sizServerPaper.cx), 0, sizeof(OEMDEV{}.sizServerPaper.cx)},
    {"sizServerPaper.cy", offsetof(OEMDEV, sizServerPaper.cy), 0, sizeof(OEMDEV{}.sizServerPaper.cy)},
};
// clang-format on
#pragma GCC diagnostic pop

TEST(OemDevLayout, EveryKeyNamesAMemberAtItsOffsetAndWidth) {
  auto table = OemDev_KeyTable();
  // Must be fatal. The loop uses one index for both lists, and with a shorter kMembers it would
  // read past the end of that array. It also makes a key added to the table without a row here
  // fail at once.
  ASSERT_EQ(std::size(kMembers), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const OemDevKey &k = table[i];
    // Rows are paired by position and not looked up by name, so a new key has to be entered in
    // kMembers at the same place as in the table.
    const MemberPlace &m = kMembers[i];
    // Adds the key to each failure message in this round, since the comparisons below would
    // otherwise show bare numbers.
    SCOPED_TRACE(k.key);
    // Compares the text, not the pointers. It ends the test on a mismatch because one missing or
    // swapped row shifts the pairs after it, and their offsets would then be compared with those
    // of other members.
    ASSERT_STREQ(m.key, k.key);
    // Not fatal, so one run reports each displaced member. Inserting a member in the middle of
    // OEMDEV shows up here as a series of failures starting at the first key behind the insertion.
    EXPECT_EQ(m.offset, k.offset);
    // A key can start at the right byte and still have the wrong width, in which case it would
    // cover part of its neighbour or leave some of its own bytes out.
    EXPECT_EQ(m.width, OemDevKey_Width(k));
    // Rows of single members have offset1 set to 0. Subtracting their offset from that would wrap
    // around in size_t, so the stride is compared for array keys only.
    if (k.count > 1) {
      // The stride is the distance between two elements, which may exceed the width. For the keys
      // of PTInfoEach it is the size of the whole record, 45 bytes; for an array of plain values
      // such as SubTTFontName it equals the width of one element.
      EXPECT_EQ(m.offset1 - m.offset, k.stride);
    }
    // Tests the last element, since it reaches furthest: its offset plus its width may equal the
    // section size but not exceed it. For a single member the index is 0. The expression relies on
    // count being at least 1, and the coverage test below relies on this limit when it uses the
    // same offsets as vector indexes.
    EXPECT_LE(OemDevKey_Offset(k, k.count - 1) + OemDevKey_Width(k), sizeof(OEMDEV));
  }
}

// The bytes a settings document does not carry; every other byte is carried
// by exactly one key.
TEST(OemDevLayout, KeysCoverEveryByteButTheUncarriedOnesExactlyOnce) {
  // Both ends are included. A single byte is written as {73, 73}, and a run holds to - from + 1
  // bytes, so {0, 51} stands for 52.
  struct Run { size_t from, to; };
  // Offsets are bytes from the start of OEMDEV. The first run takes in the 48 header bytes and
  // four more; the last one contains the checksum at 8248 and the reserved bytes up to 8255. When
  // a key is added for a member that had none, its bytes must leave this list, and when a key is
  // removed its bytes must join it. In both cases the total checked further down changes as well.
  std::vector<Run> uncarried = {
      {0, 51}, {56, 71}, {73, 73}, {93, 95}, {115, 115}, {125, 125}, {132, 134}, {175, 176},
      {636, 1063}, {1361, 1694}, {2739, 2739}, {2759, 2775}, {2822, 2826}, {2831, 2831},
      {2843, 2843}, {2857, 2857}, {2874, 2878}, {2903, 2903}, {3361, 3361}, {3369, 3369},
      {3378, 3379}, {3392, 3539}, {3549, 3549}, {3559, 3559}, {3577, 3579}, {3601, 3615},
      {3769, 3769}, {3773, 3773}, {3875, 3875}, {3879, 3892}, {3895, 3898}, {3912, 3912},
      {3936, 3936}, {3950, 3950}, {4168, 4171}, {4342, 4347}, {4528, 4531}, {4700, 4703},
      {4872, 4875}, {5050, 5053}, {5222, 5225}, {5394, 5397}, {7163, 7163}, {7166, 7167},
      {7276, 7279}, {7290, 8074}, {8076, 8120}, {8126, 8255}};
  // Each of the ten PTInfoEach records has a two-byte hole at the same place, repeated at the
  // record size of 45. The first is 220 to 221 and the last, for n = 9, is 625 to 626. They add 20
  // bytes to the list. The bytes between two holes are expected to be covered by keys.
  for (size_t n = 0; n < 10; ++n) uncarried.push_back({220 + 45 * n, 221 + 45 * n});

  // One counter for each byte of the section. The type is signed because -1 later marks a byte
  // that the list has already dealt with.
  std::vector<int> uses(sizeof(OEMDEV), 0);
  // Adds 1 to each byte of each element of each key. Gates are ignored on purpose here: keys that
  // exclude one another in a document are both counted, so they too must occupy separate bytes.
  // The index is not range-checked by the vector, so an element has to end inside OEMDEV, as the
  // offset test demands.
  for (const OemDevKey &k : OemDev_KeyTable())
    for (size_t i = 0; i < k.count; ++i)
      for (size_t b = 0; b < OemDevKey_Width(k); ++b) ++uses[OemDevKey_Offset(k, i) + b];
  // Counts the bytes in the list itself, independent of what the keys cover.
  size_t notCarried = 0;
  // The inner loop runs up to and including r.to, in line with the inclusive ends of Run.
  for (const Run &r : uncarried)
    for (size_t b = r.from; b <= r.to; ++b) {
      // Fails in two situations. A positive count means that a key covers a byte listed as
      // uncarried. A count of -1 means that an earlier run already contained this byte, so
      // overlapping runs in the list are caught too.
      EXPECT_EQ(uses[b], 0) << "byte " << b;
      // Takes the byte out of the final pass. It is set even after a failed comparison, so a byte
      // wrongly listed here is reported once and not a second time below.
      uses[b] = -1;
      ++notCarried;
    }
  // The 48 runs written out above hold 2070 bytes and the ten holes add 2 each. With 8256 bytes in
  // the section, 6166 remain for the keys. The figure guards against a run being edited together
  // with the key table by mistake: such a pair of changes could satisfy the other comparisons but
  // would alter this sum.
  EXPECT_EQ(notCarried, 2090u);
  // Looks at the bytes that no run has claimed.
  for (size_t b = 0; b < uses.size(); ++b)
    if (uses[b] != -1) {
      // A 0 means a byte that has neither a key nor an entry in the list, for example after a new
      // member was added to OEMDEV. A 2 means that two keys overlap, for example because a stride
      // is too small or an offset was copied from another key.
      EXPECT_EQ(uses[b], 1) << "byte " << b;
    }
}

TEST(OemDevLayout, KeyCountsAndEndsOfTheSection) {
  auto table = OemDev_KeyTable();
  // Both totals count values, not table rows: a PTInfoEach key stands for ten values and
  // SubTTFontName for 27.
  size_t all = 0, type2 = 0;
  // Holds std::string copies, so duplicates are found by text. A set of plain const char pointers
  // would compare addresses and could miss two equal keys stored in different places.
  std::set<std::string> names;
  for (const OemDevKey &k : table) {
    // insert returns a pair whose second part is false when the text was already there. Names have
    // to be unique because OemDev_FindKey is given nothing but the name and could reach only one
    // of two equal keys.
    EXPECT_TRUE(names.insert(k.key).second) << "twice: " << k.key;
    // Comes after the duplicate check, so the skipped key's name is still tested. The tag is
    // examined with a bit mask because tags can combine several gates. Without the skip, the
    // totals would include both alternatives, although a document carries one of them.
    if (k.tags & kGateFullFile0) continue;  // one of the two exclusive keys
    // Adds the number of elements, so lengthening an array changes the total even when the number
    // of keys stays the same.
    all += k.count;
    // These values are already part of the first total; this separate count allows the total
    // without them to be derived below.
    if (k.tags & kGateColorAdjType2) type2 += k.count;
  }
  // The number of values with the type 2 colour settings included. It changes whenever a key is
  // added or removed, or an array gets another length, and the total below usually has to change
  // with it.
  EXPECT_EQ(all, 585u);
  // The difference between the totals is 585 - 574 = 11, which is also the number of
  // ColorAdjustMFP.EachEtcType2 rows in kMembers: four for Match, four for Balance and three for
  // Others. A key that loses or wrongly gains this gate changes the second total while the first
  // stays at 585.
  EXPECT_EQ(all - type2, 574u);
  // Pins both ends of the table, and the second key as well, so that the order is fixed by name
  // and not just by agreement with kMembers. Moving a key to the front or the end in both lists
  // would pass the offset test but fail here.
  EXPECT_STREQ(table.front().key, "bPassthruOff");
  EXPECT_STREQ(table[1].key, "nOrientation");
  EXPECT_STREQ(table.back().key, "sizServerPaper.cy");
  const OemDevKey *out = OemDev_FindKey("nOutputMethod");
  // Fatal because the next line dereferences the pointer; a key that is not in the table comes
  // back as nullptr.
  ASSERT_NE(out, nullptr);
  // Full equality, not a mask test: the key must carry this gate and no other tag. It is the
  // counterpart of the gate that the loop above skips, so nOutputMethod is among the values
  // counted in 585.
  EXPECT_EQ(out->tags, kGateFullFile1);
  // The lookup takes the pattern exactly as the table spells it, placeholder included, and one tag
  // value applies to all elements of the array.
  EXPECT_EQ(OemDev_FindKey("PTInfoEach[%d].nValue")->tags, kGateRestore2);
  EXPECT_EQ(OemDev_FindKey("nColorMode")->tags, kGateFixedColor);
  // The tag here is a rule and not a gate, yet both kinds share the one tags field, which is why a
  // test for a gate has to mask its bit.
  EXPECT_EQ(OemDev_FindKey("nMediaType")->tags, kRuleTrayLink);
  // The same number as the cap of OEMDev_SubFontRows, which turns a stored SubFontEntryNum of
  // 65535 into 27. If the arrays change length, that cap and this count have to change together.
  EXPECT_EQ(OemDev_FindKey("SubTTFontName[%d]")->count, 27);
  EXPECT_EQ(OemDev_FindKey("nCopies")->tags, kGateRestore1);
  // A name with a real index is not found, since the lookup does not expand the placeholder. Code
  // that holds an element's name must turn it back into the "[%d]" form before it searches.
  EXPECT_EQ(OemDev_FindKey("PTInfoEach[0].nValue"), nullptr);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Pins DevOption by plain numbers, unlike the OEMDEV test, which compares two descriptions of the
// same structure. A member that is inserted, widened or realigned moves what follows it, and the
// numbers here then disagree with the compiler.
TEST(DevOptionLayout, OffsetsTheModulesRelyOn) {
  // Offset and width each come as a pair, first the compiler's value and then the required one. A
  // row written without the macro has to keep this order, since all four are size_t and a swap
  // would compile.
  struct Place { const char *what; size_t actual, expected, width, expectedWidth; };
// The #m turns the member path into the text shown on failure, so nested paths such as
// TrayMedia[9].byMediaHole name themselves. The member is written once, which keeps the name,
// offset and width in a row from referring to different members. sizeof does not evaluate
// DevOption{}, so no record is built. The macro is undefined right after the table.
#define PLACE(m, off, w) {#m, offsetof(DevOption, m), off, sizeof(DevOption{}.m), w}
  // Several rows follow from others. TrayMedia is ten records of 0x30 bytes, 480 in all, so
  // nUseEncryptionKey starts at 480. nOptionChoice starts at 700 and its 256 bytes, 64 values of
  // 4, end at 956, where EMFSpool begins. In CustomMedia a slot takes 258 bytes with its value at
  // 256, so slot 2 has it at 1518 + 516 + 256 = 2290. Some members share storage under two names
  // and must keep equal offsets: nOptionChoice with anOptionValue, nUseEncryptionKey with
  // EncryptionKey, OverlayShared with Overlay_Shared.
  const Place places[] = {
      PLACE(TrayMedia, 0, 480),
      PLACE(TrayMedia[1].nMediaSize, 0x24 + 0x30, 2),
      PLACE(TrayMedia[9].byMediaHole, 0x24 + 9 * 0x30 + 0xA, 1),
      PLACE(nUseEncryptionKey, 480, 2),
      PLACE(szEncryptionKey, 482, 73),
      PLACE(nEncryptionKeyLen, 556, 2),
      PLACE(byWebUtility, 0x22E, 1),
      PLACE(AutoAcquisition, 0x230, 2),
      PLACE(CustomAcquisition, 0x232, 1),
      PLACE(IPAddress, 0x234, 128),
      PLACE(UseOSProxySetting, 0x2B4, 2),
      PLACE(OptionCount, 0x2B8, 4),
      PLACE(nOptionChoice, 0x2BC, 256),
      PLACE(EMFSpool, 956, 2),
      PLACE(DisplayConstMsg, 0x3BE, 2),
      PLACE(UseServerForm, 960, 2),
      PLACE(FirstSheetAll, 0x3C2, 2),
      PLACE(HardSecurityMode, 964, 2),
      PLACE(VerifyAuthentic, 966, 2),
      PLACE(PopupAuthenticDlg, 968, 2),
      PLACE(ConfirmFaxNumber, 970, 2),
      PLACE(Lumenvist, 558, 1),
      PLACE(EncryptionKey, 480, 2),
      PLACE(anOptionValue, 700, 256),
      PLACE(OverlayShared, 988, 2),
      PLACE(FixSecurePrint, 972, 2),
      PLACE(PopupUserSettingDlg, 974, 2),
      PLACE(SecurePrintModeChoice, 976, 2),
      PLACE(ChkFixUserName, 978, 2),
      PLACE(ChkFixPassword, 980, 2),
      PLACE(OutputMethodPreserve, 0x3D6, 2),
      PLACE(MT_MngOpen, 984, 1),
      PLACE(MT_MngGuide, 987, 1),
      PLACE(Overlay_Shared, 988, 2),
      PLACE(szSharedFormFolder, 990, 520),
      PLACE(ChkWakeUpDevice, 1516, 2),
      PLACE(CustomMedia, 1518, 20 * 258),
      PLACE(CustomMedia[2].wMediaValue, 0x5EE + 2 * 0x102 + 0x100, 2),
  };
#undef PLACE
  // The comparisons are not fatal, so one run lists all displaced members. The failing row with
  // the lowest offset shows roughly where the structure changed; rows are not in strict offset
  // order, so it need not be the first one printed.
  for (const Place &p : places) {
    // Alignment decides some of these numbers: szEncryptionKey ends at 482 + 73 = 555, and the
    // two-byte length behind it starts at 556. A change of packing can therefore move members even
    // when no declaration is touched.
    EXPECT_EQ(p.actual, p.expected) << p.what;
    // Needed besides the offset because a member can grow into a gap without moving anything.
    // UseOSProxySetting ends at 694 and OptionCount starts at 696, so a wider type there may leave
    // both offsets as they are.
    EXPECT_EQ(p.width, p.expectedWidth) << p.what;
  }
}
#pragma GCC diagnostic pop

TEST(DevOptionLayout, CustomMediaBaseValueIsSigned) {
  // A stored base value of 0xFFFF is -1, not 65535, wherever it is read.
  DevOption d{};
  // Both bytes are equal, so the stored pattern does not depend on byte order.
  const BYTE stored[2] = {0xFF, 0xFF};
  // Writes at 1518 + 3 * 258 + 256 = 2548, the value of slot 3, as if the bytes came from a stored
  // record. Going through the raw bytes also ties the test to the layout: if the member were
  // elsewhere, the read below would find the 0 left by the initialisation and not -1.
  std::memcpy(reinterpret_cast<BYTE *>(&d) + 1518 + 3 * 258 + 256, stored, 2);
  // The conversion to long is the point of the test. A signed 16-bit member is sign-extended and
  // gives -1; an unsigned one would give 65535, which is a quite different base value for
  // comparisons with a media number.
  const long value = d.CustomMedia[3].wMediaValue;
  EXPECT_EQ(value, -1);
  // Stops the build when the member's type changes, even if the test is never run. The size is
  // checked too because a 4-byte signed type would pass the first half but not fit in the two
  // bytes left after offset 256 of a 258-byte slot. The member is named in decltype without extra
  // parentheses on purpose: with them the result would be a reference type, for which is_signed_v
  // is false.
  static_assert(std::is_signed_v<decltype(d.CustomMedia[0].wMediaValue)> &&
                sizeof(d.CustomMedia[0].wMediaValue) == 2);
}

}  // namespace

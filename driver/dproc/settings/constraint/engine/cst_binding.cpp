/*
 * Connects the constraint items, known by keyword, to the memory their values live in, so that
 * rules can read and write settings through pValue and nValueType. Cst_BindItems clears the old
 * pointers, then takes each item through the job settings (OEMDEV), the printer options
 * (DevOption) and the selected custom paper, or asks the device module instead when the item is
 * device dependent. Plain fields come from the two tables, while settings whose place depends on
 * the model or the job are chosen in code. The pointers lead straight into the caller's
 * structures, which must outlive their use.
 */
#include "constraint/engine/cst_binding.h"

#include <cstddef>
#include <cstring>

#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "features/vocabulary.h"
#include "model_load/model_load.h"
#include "records/by_feature/custom_paper.h"
#include "sheet/sheet.h"
#include "winuser.h"

namespace {

// When a table entry applies (switches of the model and of this build).
enum class When : uint8_t {
  // Entries marked this way bind on every model; Applies decides the others.
  Always,
  MediaPlain,      // MediaTypeDetail off
  TreeDomain,      // TreeDomainName on
  Expense,         // ExpenseCode on
  ImgShiftDlg,     // image-shift dialog type 2 or 3
  Finisher2,       // finishing page type 2
  CoverNotType1,   // cover page type 1 off
  PICover,         // cover page type 1 off and PICover on
  HdrFtr3,         // header/footer dialog type 3
  CopyProtect23,   // CopyProtect TYPE2 or TYPE3
  CopyProtectOther,
  TwoColors,       // the select-colour list offers two colours
  NotQualityMono,  // quality page type MFP_M off
  IccOff,          // ColorAdjustIccProf off
  OtherTab,
  OtherTabColor,
};

// One table line: the keyword, the byte offset of its field within the structure, the type code
// handed on as nValueType, and the condition. The offset is added to the start of whichever
// structure the table belongs to, so lines cannot be moved between the two tables.
struct Field {
  const char* keyword;
  uint32_t offset;
  int32_t type;
  When when;
};

// Offset of a job field, nested members included, as in CoverMFP.nPerPageList.
#define O(f) static_cast<uint32_t>(offsetof(OEMDEV, f))

// Several keywords may lead to the same field: HolePunch_op and PerPagePunch both reach nPunchNum,
// and NME_Type and HF_Type both reach nNumberingType. A value written through one item is
// therefore seen through the other. The type code has to suit the declared field, since the table
// reduces it to a bare address and the compiler cannot check the pair.
const Field kOemFields[] = {
    {"Orientation", O(nOrientation), 4, When::Always},
    {"PaperSize", O(nPaperSize), 5, When::Always},
    {"OutPaperSize", O(nOutPaperSize), 5, When::Always},
    {"Zoom", O(bScaleAuto), 4, When::Always},
    {"ZoomValue", O(nScale), 5, When::Always},
    {"InTray", O(nDefaultSource), 5, When::Always},
    {"MediaType", O(nMediaType), 5, When::MediaPlain},
    {"Copies", O(nCopies), 6, When::Always},
    {"Collate", O(bCollate), 4, When::Always},
    {"JobOffset", O(bJobOffset), 4, When::Always},
    {"OutputMethod", O(nOutputMethod), 4, When::Always},
    {"PaperOption1", O(bPaperOption1), 4, When::Always},
    {"PaperOption2", O(bPaperOption2), 4, When::Always},
    {"UserPaper_Width", O(sizInUserDefPaperMM.cx), 5, When::Always},
    {"UserPaper_Length", O(sizInUserDefPaperMM.cy), 5, When::Always},
    {"OutUserPaper_Width", O(sizOutUserDefPaperMM.cx), 5, When::Always},
    {"OutUserPaper_Length", O(sizOutUserDefPaperMM.cy), 5, When::Always},
    {"ServerSetting", O(nUserServerSetting), 5, When::Always},
    {"TreeDomainName", O(szTreeDomainNameW), 9, When::TreeDomain},
    {"ExpenseCode", O(szExpenseCodeW), 9, When::Expense},
    {"Nup", O(bNup), 4, When::Always},
    {"Nup_op", O(nNup), 4, When::Always},
    {"Combination", O(bLayout), 4, When::Always},
    {"Combination_op", O(nLayoutMode), 4, When::Always},
    {"Rotate180", O(bRotate180), 4, When::Always},
    {"SaveBlankPaper", O(bStopBlankPaper), 4, When::Always},
    {"Chapter", O(bChapterMode), 4, When::Always},
    {"DoubleSides", O(nDuplex), 4, When::Always},
    {"AdhesiveBind", O(bMusenToji), 4, When::Always},
    {"BindingShift", O(bBinding), 4, When::Always},
    {"ImageShift", O(bImgShift), 4, When::Always},
    {"NupStyle", O(nPageLayout), 4, When::Always},
    {"BorderLine", O(bNupBorder_ui), 4, When::Always},
    {"BorderLine_op", O(bPageBorder), 4, When::Always},
    {"PosterMarginLine", O(nPosterMarginLine), 4, When::Always},
    {"BookletBinding", O(nBookletOrder), 4, When::Always},
    {"BookletBorder", O(bBookletBorder), 4, When::Always},
    {"BindShift_Mode", O(nBindingMode), 4, When::Always},
    {"BindShift_Unit", O(byBindingUnit), 4, When::Always},
    {"BindShift_Same", O(bBindingSame), 4, When::Always},
    {"ImgShiftMFP_Unit", O(byImageShiftUnit), 4, When::ImgShiftDlg},
    {"ImgShiftMFP_Setup", O(nImgShiftSetting), 4, When::ImgShiftDlg},
    {"ImgShiftMFP_FrontH_op", O(ImgShiftFronSide.byHShift), 4, When::ImgShiftDlg},
    {"ImgShiftMFP_FrontV_op", O(ImgShiftFronSide.byVShift), 4, When::ImgShiftDlg},
    {"ImgShiftMFP_BackH_op", O(ImgShiftBackSide.byHShift), 4, When::ImgShiftDlg},
    {"ImgShiftMFP_BackV_op", O(ImgShiftBackSide.byVShift), 4, When::ImgShiftDlg},
    {"ImgShiftMFP_Auto", O(bImgShiftBackAuto), 4, When::ImgShiftDlg},
    {"PrintPosition", O(nPrintPosition), 4, When::Always},
    {"Staple", O(bStaple), 4, When::Always},
    {"Staple_op", O(nStapleMode), 4, When::Always},
    {"HolePunch", O(bPunch), 4, When::Always},
    {"HolePunch_op", O(nPunchNum), 4, When::Always},
    {"CenterStaple", O(bCenterStapleFold), 4, When::Always},
    {"CenterErase", O(bCenterErase), 4, When::Always},
    {"OutputTray", O(nOutBin), 5, When::Always},
    {"OutputOrder", O(nOutputMode), 4, When::Always},
    {"Folding", O(bFolding), 4, When::Finisher2},
    {"Folding_op", O(nFoldingMode), 4, When::Finisher2},
    {"Trim", O(bTrim), 4, When::Finisher2},
    {"DivideOutput", O(bPageLoop), 4, When::Finisher2},
    {"DivideFinish", O(nPageLoopNum), 5, When::Finisher2},
    {"PileMode", O(bPileMode), 4, When::Finisher2},
    {"Tandem", O(bTandem), 4, When::Finisher2},
    {"FoldPageFinish", O(nFoldPageNum), 5, When::Finisher2},
    {"PerfectBinding", O(bPerfectBinding), 4, When::Finisher2},
    {"TABImageShift", O(bTABImageShift), 4, When::Finisher2},
    {"PaperArrangement", O(bPaperArrangement), 4, When::Finisher2},
    {"PBCoverMode", O(nCoverMode), 4, When::Finisher2},
    {"PBCoverTray", O(nCoverTray), 4, When::Finisher2},
    {"PBCoverDuplex", O(bCoverDuplex), 4, When::Finisher2},
    {"PBCoverTriming", O(bCoverTrim), 4, When::Finisher2},
    {"PBSpinWidth", O(nSpinWidth_mm), 5, When::Finisher2},
    {"TABImageShift_MM", O(nTABWidth_mm), 5, When::Finisher2},
    {"FrontCover", O(bFrontCover), 4, When::Always},
    {"FrontCover_op", O(nFrontCoverMode), 4, When::Always},
    {"FCoverTray", O(nFrontCoverTray), 5, When::Always},
    {"BackCover", O(bBackCover), 4, When::Always},
    {"BackCover_op", O(nBackCoverMode), 4, When::Always},
    {"BCoverTray", O(nBackCoverTray), 5, When::Always},
    {"OHP_Interleave", O(bOHP), 4, When::Always},
    {"OHP_Interleave_op", O(nOHPMode), 4, When::Always},
    {"OHPIntTray", O(nOHPTray), 5, When::Always},
    {"PerPageSetting", O(CoverMFP.bUsePerPageSet), 4, When::CoverNotType1},
    {"PerPageSetting_op", O(CoverMFP.nPerPageList), 5, When::CoverNotType1},
    {"PIFrontCover", O(CoverMFP.bPIFCover), 4, When::PICover},
    {"PIFrontCover_op", O(CoverMFP.nPIFCoverTray), 5, When::PICover},
    {"PIFInsertPage", O(CoverMFP.nPIFCoverNum), 5, When::PICover},
    {"PIBackCover", O(CoverMFP.bPIBCover), 4, When::PICover},
    {"PIBackCover_op", O(CoverMFP.nPIBCoverTray), 5, When::PICover},
    {"PIBInsertPage", O(CoverMFP.nPIBCoverNum), 5, When::PICover},
    {"PerPageListName", O(CoverMFP.nPerPageList), 5, When::CoverNotType1},
    {"PerPagePunch", O(nPunchNum), 4, When::CoverNotType1},
    {"PerPageStaple", O(nStapleMode), 4, When::CoverNotType1},
    {"CarbonCopy", O(CarbonCopyTBL.bCarbonCopy), 4, When::Always},
    {"CC_CopyTray1", O(CarbonCopyTBL.bCopyTray1), 4, When::Always},
    {"CC_CopyTray2", O(CarbonCopyTBL.bCopyTray2), 4, When::Always},
    {"CC_CopyTray3", O(CarbonCopyTBL.bCopyTray3), 4, When::Always},
    {"CC_CopyTray4", O(CarbonCopyTBL.bCopyTray4), 4, When::Always},
    {"CC_CopyTray5", O(CarbonCopyTBL.bCopyTray5), 4, When::Always},
    {"CC_CopyTrayLCT", O(CarbonCopyTBL.bCopyTrayLCT), 4, When::Always},
    {"CC_CopyTrayManual", O(CarbonCopyTBL.bCopyTrayManual), 4, When::Always},
    {"CC_CopyOrder", O(CarbonCopyTBL.nCopyOrder), 5, When::Always},
    {"Watermark", O(bWmk), 4, When::Always},
    {"Watermark_op", O(wWmkListPos), 6, When::Always},
    {"HeaderFooter", O(bHeadFooter), 4, When::Always},
    {"CopyProtect", O(bCopyProtect), 4, When::Always},
    {"CopyProtect_op", O(nCSE_CopyProtectOp), 4, When::Always},
    {"Overlay", O(bOverlay), 4, When::Always},
    {"Overlay_op", O(nFormListPos), 5, When::Always},
    {"Ovl_Create", O(bCreateForm), 4, When::Always},
    {"Ovl_Pages", O(nOverlay), 4, When::Always},
    {"Ovl_Placement", O(nFormLaying), 4, When::Always},
    {"Ovl_OtherPages", O(bEnable2p), 4, When::Always},
    {"Overlay_Switch", O(nOverlay_Switch_op), 4, When::Always},
    {"DevOvlSurfacePrint", O(DevOvlInfo.bDevOvlSurfacePrint), 4, When::Always},
    {"DevOvlSurfaceSelName", O(DevOvlInfo.DevOvlSurface.nDevOvlNo), 4, When::Always},
    {"DevOvlSurfaceSelColor", O(DevOvlInfo.DevOvlSurface.nDevOvlColor), 4, When::Always},
    {"DevOvlSurfaceSelDensity", O(DevOvlInfo.DevOvlSurface.nDevOvlDensity), 4, When::Always},
    {"DevOvlSurfaceSelPlacement", O(DevOvlInfo.DevOvlSurface.nDevOvlPlacement), 4, When::Always},
    {"DevOvlBackPrint", O(DevOvlInfo.bDevOvlBackPrint), 4, When::Always},
    {"DevOvlBackSelName", O(DevOvlInfo.DevOvlBack.nDevOvlNo), 4, When::Always},
    {"DevOvlBackSelColor", O(DevOvlInfo.DevOvlBack.nDevOvlColor), 4, When::Always},
    {"DevOvlBackSelDensity", O(DevOvlInfo.DevOvlBack.nDevOvlDensity), 4, When::Always},
    {"DevOvlBackSelPlacement", O(DevOvlInfo.DevOvlBack.nDevOvlPlacement), 4, When::Always},
    {"DevOvlSameSurface", O(DevOvlInfo.bDevOvlSameSurface), 4, When::Always},
    {"DevOvlPages", O(DevOvlInfo.nDevOvlPages), 4, When::Always},
    {"DateTime", O(DateTimePageNo.bDateTime), 4, When::Always},
    {"PageNumber", O(DateTimePageNo.bPageNo), 4, When::Always},
    {"DPE_DateTimeColor", O(DateTimePageNo.nDT_Color), 4, When::Always},
    {"DPE_PageNumStartPage", O(DateTimePageNo.nPN_StartPage), 8, When::Always},
    {"DPE_PageNumStartNum", O(DateTimePageNo.nPN_StartNum), 8, When::Always},
    {"DPE_PN_ChapterNum", O(DateTimePageNo.nPN_ChapterNum), 8, When::Always},
    {"DPE_PN_PageNumFormat", O(DateTimePageNo.bPN_PageNumFormat), 4, When::Always},
    {"DPE_PageNumColor", O(DateTimePageNo.nPN_PrintNumColor), 4, When::Always},
    {"Numbering", O(bNumbering), 4, When::Always},
    {"WM_Style", O(WmkInfo.nStyle), 5, When::Always},
    {"WM_Color", O(WmkInfo.crColor), 10, When::Always},
    {"WM_Size", O(WmkInfo.wSize), 6, When::Always},
    {"WM_Box", O(WmkInfo.wFrame), 6, When::Always},
    {"WM_Pos_X", O(WmkInfo.ptWmkPos.x), 8, When::Always},
    {"WM_Pos_Y", O(WmkInfo.ptWmkPos.y), 8, When::Always},
    {"WM_Angle", O(WmkInfo.nAngle), 5, When::Always},
    {"WM_Transparent", O(WmkInfo.bBkGrnd), 4, When::Always},
    {"WM_FirstPage", O(WmkInfo.bFstPg), 4, When::Always},
    {"WM_Repeat", O(WmkInfo.bMultiStamp), 4, When::Always},
    {"NME_Type", O(nNumberingType), 4, When::Always},
    {"HF_Type", O(nNumberingType), 4, When::Always},
    {"NME_PagetoPrint", O(nNumberingMode), 4, When::Always},
    {"HF_PagetoPrint", O(nNumberingMode), 4, When::Always},
    {"NME_StartNumber", O(nNumberingStartNum), 5, When::Always},
    {"HF_StartNumber", O(nNumberingStartNum), 5, When::Always},
    {"NME_Color", O(nNumberingColor), 4, When::Always},
    {"HF_Color", O(nNumberingColor), 4, When::Always},
    {"NME_Density", O(nNumberingDensity), 4, When::Always},
    {"HF_Numbering", O(bNumbering), 4, When::Always},
    {"HFE_PrintHeader", O(bHFE_PrintHeader), 4, When::HdrFtr3},
    {"HFE_PrintFooter", O(bHFE_PrintFooter), 4, When::HdrFtr3},
    {"HFE_TextColor", O(nHFE_TextColor), 5, When::HdrFtr3},
    {"HFE_HeaderPosition", O(nHFE_HeaderPos), 4, When::HdrFtr3},
    {"HFE_FooterPosition", O(nHFE_FooterPos), 4, When::HdrFtr3},
    {"CP_StampText", O(bStamp), 4, When::Always},
    {"CP_StampType", O(nStampType), 4, When::Always},
    {"CP_FixedStamp_op", O(nFixedStamp), 4, When::Always},
    {"CP_RegistStamp_op", O(nRecordStamp), 4, When::Always},
    {"CP_DateTime", O(bTimeDate), 4, When::Always},
    {"CP_SerialNumber", O(bSerialNo), 4, When::Always},
    {"CPE_CompositeMethod", O(bCompositeMethod), 4, When::Always},
    {"CPE_SS_Placement", O(nCPE_SS_Placement), 4, When::Always},
    {"CPE_SS_Color", O(nCPE_SS_Color), 4, When::Always},
    {"CPE_SS_Density", O(nCPE_SS_Density), 9, When::Always},
    {"CSE_String", O(bStamp), 4, When::Always},
    {"CSE_String_op", O(nFixedStamp), 4, When::Always},
    {"CSE_DistributionNumber", O(bDistributionNumber), 4, When::CopyProtect23},
    {"CSE_JobNumber", O(bJobNumber), 4, When::CopyProtect23},
    {"CSE_TextAngle", O(nAngle), 4, When::CopyProtect23},
    {"CSE_TextSize", O(nPatternSize), 4, When::CopyProtect23},
    {"CSE_CP_Color", O(nCPE_CP_Color), 4, When::CopyProtect23},
    {"CSE_CP_Placement", O(nCPE_CP_Placement), 4, When::CopyProtect23},
    {"CSE_CP_Pattern", O(nBackPattern), 4, When::CopyProtect23},
    {"CSE_CP_Effect", O(nPattern), 4, When::CopyProtect23},
    {"CSE_CP_Density", O(nCPE_CP_Density), 5, When::CopyProtect23},
    {"CPE_DistributionNumber", O(bDistributionNumber), 4, When::CopyProtectOther},
    {"CPE_JobNumber", O(bJobNumber), 4, When::CopyProtectOther},
    {"CP_Angle", O(nAngle), 4, When::CopyProtectOther},
    {"CP_PatternSize", O(nPatternSize), 4, When::CopyProtectOther},
    {"CPE_CP_Color", O(nCPE_CP_Color), 4, When::CopyProtectOther},
    {"CPE_CP_Placement", O(nCPE_CP_Placement), 4, When::CopyProtectOther},
    {"CPE_CP_Pattern", O(nBackPattern), 4, When::CopyProtectOther},
    {"CP_Pattern", O(nPattern), 4, When::CopyProtectOther},
    {"CPE_CP_Density", O(nCPE_CP_Density), 5, When::CopyProtectOther},
    {"DPE_DateTime", O(DateTimePageNo.bDateTime), 4, When::Always},
    {"DPE_DateTimePagetoPrint", O(DateTimePageNo.nDT_PagetoPrint), 5, When::Always},
    {"DPE_PageNumber", O(DateTimePageNo.bPageNo), 4, When::Always},
    {"TwoColors", O(nSelectTwoColors), 4, When::TwoColors},
    {"ColorSetting", O(nColorMatch), 4, When::Always},
    {"Resolution", O(byResolution), 4, When::Always},
    {"Pattern", O(nColorPattern), 4, When::Always},
    {"ImageCompression", O(nCompressMode), 4, When::Always},
    {"GlossyMode", O(bGlossyMode), 4, When::Always},
    {"Point4Character", O(bPoint4Char), 4, When::Always},
    {"DiminBarcode", O(bDiminBarcode), 4, When::Always},
    {"ColorSeparation", O(bColorSeparation), 4, When::Always},
    {"AutoTrapping", O(bAutoTrapping), 4, When::NotQualityMono},
    {"TonerSave", O(bTonerSave), 4, When::NotQualityMono},
    {"PrintWithBlack", O(bPrintBlack), 4, When::Always},
    {"PrintWithBlack_op", O(nPrintBlack), 4, When::Always},
    {"RGBProf", O(nCommonRGBColor), 5, When::Always},
    {"Img_RGBColorMatch", O(ColorImage.nColorChg), 4, When::Always},
    {"Img_RGBGray", O(ColorImage.nMkBlack), 4, When::Always},
    {"Img_Halftone", O(ColorImage.nScreen), 4, When::Always},
    {"Text_RGBColorMatch", O(ColorChar.nColorChg), 4, When::Always},
    {"Text_RGBGray", O(ColorChar.nMkBlack), 4, When::Always},
    {"Text_Halftone", O(ColorChar.nScreen), 4, When::Always},
    {"Graphics", O(nColorGraphics), 4, When::Always},
    {"Graph_RGBColorMatch", O(ColorGraphics.nColorChg), 4, When::Always},
    {"Graph_RGBGray", O(ColorGraphics.nMkBlack), 4, When::Always},
    {"Graph_Halftone", O(ColorGraphics.nScreen), 4, When::Always},
    {"Img_RGBProf", O(nImageRGBColor), 5, When::IccOff},
    {"Img_Destination", O(nImageDestColor), 5, When::IccOff},
    {"Text_RGBProf", O(nCharRGBColor), 5, When::IccOff},
    {"Text_Destination", O(nCharDestColor), 5, When::IccOff},
    {"Graph_RGBProf", O(nGraphicsRGBColor), 5, When::IccOff},
    {"Graph_Destination", O(nGraphDestColor), 5, When::IccOff},
    {"ICM_Method", O(ColorICM.nMethod), 4, When::Always},
    {"ICM_Intent", O(ColorICM.nIntent), 4, When::Always},
    {"FontDownload", O(nFontDownLoad), 4, When::Always},
    {"FontSubstitute", O(nTTFont), 4, When::Always},
    {"UserAuthentication", O(bUserAuthOn), 4, When::Always},
    {"AccountTrack", O(bAccountTrackOn), 4, When::Always},
    {"EmailNotify", O(bEmailNotify), 4, When::Always},
    {"UserAuthentication_RB", O(nUserType), 4, When::Always},
    {"OverlayForPPT", O(bPPTRmvWhiteBkg), 3, When::OtherTab},
    {"RectOutMode", O(bRectOutMode), 4, When::OtherTab},
    {"2ColorGradation", O(b2ColorGradation), 4, When::OtherTabColor},
    {"ChkBlankRatio", O(bChkBlankRatio), 4, When::OtherTab},
    {"ChkBlankRatio_op", O(nChkBlankRatio), 4, When::OtherTab},
    {"RoundOffColorValue", O(bRoundOffColorValue), 4, When::OtherTab},
    {"RoundOffCol_ThresholdVal", O(nRoundOffCol_ThresholdVal), 4, When::OtherTab},
};
#undef O

// The same for the printer options; these offsets count from the start of DevOption.
#define D(f) static_cast<uint32_t>(offsetof(DevOption, f))
// BindDeviceItem searches this table without calling Applies, so a condition other than Always
// would have no effect here. Restrictions by model are made in that function, before the search.
const Field kDevFields[] = {
    {"EncryptionKey", D(EncryptionKey), 5, When::Always},
    {"Lumenvist", D(Lumenvist), 4, When::Always},
    {"AutoAcquisition", D(AutoAcquisition), 5, When::Always},
    {"DestCustomize", D(CustomAcquisition), 4, When::Always},
    {"EMFSpool", D(EMFSpool), 5, When::Always},
    {"DisplayConstMsg", D(DisplayConstMsg), 5, When::Always},
    {"UseServerForm", D(UseServerForm), 5, When::Always},
    {"FirstSheetAll", D(FirstSheetAll), 5, When::Always},
    {"HardSecurityMode", D(HardSecurityMode), 5, When::Always},
    {"VerifyAuthentic", D(VerifyAuthentic), 5, When::Always},
    {"PopupAuthenticDlg", D(PopupAuthenticDlg), 5, When::Always},
    {"ConfirmFaxNumber", D(ConfirmFaxNumber), 5, When::Always},
    {"FixSecurePrint", D(FixSecurePrint), 5, When::Always},
    {"PopupUserSettingDlg", D(PopupUserSettingDlg), 5, When::Always},
    {"Overlay_Shared", D(OverlayShared), 5, When::Always},
    {"OutputMethodPreserve", D(OutputMethodPreserve), 5, When::Always},
    {"ChkWakeUpDevice", D(ChkWakeUpDevice), 5, When::Always},
};
#undef D

// Printer-page settings that have no value of their own.
const char* const kPrinterSideOnly[] = {
    "MediaTypeList_Tray", "MediaTypeInfoSetting", "EncryptionKey_op", "RefreshOption",   "AcquisitionSetting",
    "StartUp",            "MediaType_Size",       "MediaType_Orientation", "MediaType_Paper", "MediaType_Weight",
    "MediaType_Color",    "MediaType_Hole",       "DestPrinterName_op", "CustomPaperList",  "Paper_Add",
    "Paper_Del",          "Paper_Name",           "Paper_Unit",        "DevSingleSignOn",  "DevSSO_Dis",
    "DevSSO_Ena",
};

// Decides whether a table line counts for the current model. Without capabilities, conditions that
// need a feature are false, while those that ask for its absence (MediaPlain, CopyProtectOther,
// IccOff) are true, so the plain variant is bound.
bool Applies(When w, const CmnDevCap* cap) {
  switch (w) {
    case When::Always: return true;
    // With media detail on, the table's MediaType line is out and BindOemItem binds the item to a
    // tray record instead.
    case When::MediaPlain: return !cap || !cap->bCapMediaTypeDetail;
    case When::TreeDomain: return cap && cap->bCapTreeDomainName;
    case When::Expense: return cap && cap->bCapExpenseCode;
    case When::ImgShiftDlg: return IsUITypeEnabled("_DLG_IMGSHIFT_TYPE2") || IsUITypeEnabled("_DLG_IMGSHIFT_TYPE3");
    case When::Finisher2: return IsUITypeEnabled("_PRP_FINISHER_TYPE2");
    case When::CoverNotType1: return !IsUITypeEnabled("_PRP_COVER_TYPE1");
    // Needs both: the first cover page type must be off and the capability present. CoverNotType1
    // asks for the page type alone.
    case When::PICover: return !IsUITypeEnabled("_PRP_COVER_TYPE1") && cap && cap->bCapPICover;
    case When::HdrFtr3: return IsUITypeEnabled("_DLG_HDRFTR_TYPE3");
    // This and CopyProtectOther exclude each other, so one set of keywords is bound. With
    // nCapCopyProtect 2, CSE_TextAngle gets nAngle and CP_Angle stays unbound; with any other
    // value but 3 it is the reverse.
    case When::CopyProtect23: return cap && (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3);
    case When::CopyProtectOther: return !cap || (cap->nCapCopyProtect != 2 && cap->nCapCopyProtect != 3);
    case When::TwoColors: return cap && cap->bSelectColor2Color;
    case When::NotQualityMono: return !IsUITypeEnabled("_PRP_QUALTY_MFP_M");
    case When::IccOff: return !cap || !cap->bCapColorAdjustIccProf;
    case When::OtherTab: return IsUITypeEnabled("OTHERTAB_ENABLE");
    // Both switches must be on, so 2ColorGradation can stay unbound while the other OtherTab lines
    // are bound.
    case When::OtherTabColor: return IsUITypeEnabled("OTHERTAB_ENABLE") && IsUITypeEnabled("_PRP_QUALTY_MFP_C");
  }
  // Reached only by a value outside the enumeration; such a line is not applied.
  return false;
}

// Keywords are compared without regard to case, between the item's wide text and a plain literal.
bool Is(const ConstraintItem& item, const char* keyword) { return Cst_WideEqualsNoCase(item.szKeyword, keyword); }

// Sets address and type together, since the type code belongs to the field behind the address. A
// second call for the same item replaces the first, which lets later, more specific choices
// override a table line.
void Bind(ConstraintItem& item, void* at, int32_t type) {
  item.pValue = at;
  item.nValueType = type;
}

// The per-tray paper record the media settings of the job live in while the
// model shows media per tray, or null when the tray has no record.
PaperTypeInfo* MediaRecord(OEMDEV* dm) {
  ModelContext* ctx = Ctx_Current();
  // The first tray record supplies the value of the automatic tray. Without records -1 is used,
  // which no 16-bit source value from 0 to 65535 can equal, so the comparison below then fails.
  const int32_t autoTray = ctx->trayRecords ? static_cast<uint16_t>(ctx->trayRecords[0].value) : -1;
  // The automatic record serves in two cases: mediaDialogState is 1, whatever tray the job uses,
  // or the job's source is the automatic tray.
  if (ctx->mediaDialogState == 1 || static_cast<uint16_t>(dm->nDefaultSource) == autoTray) return &dm->PTInfoAuto;
  const int slot = Cst_GetTraySlot(static_cast<uint16_t>(dm->nDefaultSource));
  // A negative slot means the tray has no record, and the null keeps it from being used as an
  // index.
  return slot >= 0 ? &dm->PTInfoEach[slot] : nullptr;
}

// Finds the job field for one item. The table is searched first, then the groups whose address
// depends on the model or on other job settings. An item that matches nothing keeps the null
// pValue that Cst_BindItems gave it.
void BindOemItem(ConstraintItem& item, OEMDEV* dm, const CmnDevCap* cap, int uiCoreSheet, PaperTypeInfo* media) {
  // Taken as bytes because the table offsets are counted in bytes.
  uint8_t* base = reinterpret_cast<uint8_t*>(dm);
  // The search does not stop at a match, so if two applicable lines had the same keyword, the
  // later one would win.
  for (const Field& f : kOemFields)
    if (Is(item, f.keyword) && Applies(f.when, cap)) Bind(item, base + f.offset, f.type);

  // Media of each tray while the model shows one media list.
  static const char* const kTrayMedia[][2] = {{"MediaType_Tray1", "InTray1"}, {"MediaType_Tray2", "InTray2"},
                                              {"MediaType_Tray3", "InTray3"}, {"MediaType_Tray4", "InTray4"},
                                              {"MediaType_LCT", "InTrayLCT"}, {"MediaType_Manual", "InTrayManual"}};
  // With a single media list each tray's paper type has its own keyword; with media detail on, the
  // branch below binds the record of the current tray instead.
  if (!cap || !cap->bCapMediaTypeDetail) {
    for (const auto& m : kTrayMedia) {
      if (!Is(item, m[0])) continue;
      // The record is found by its key and not by its position. For MediaType_Tray2 the loop looks
      // for the record whose key is InTray2 and binds its nPaperType2.
      for (PaperTypeInfo& rec : dm->PTInfoEach) {
        // The key may fill all 32 bytes without a terminator; the extra zeroed byte ends the
        // string.
        char key[33] = {};
        memcpy(key, rec.szKey, 32);
        if (Keyword_EqualsNoCase(key, m[1])) Bind(item, &rec.nPaperType2, 5);
      }
    }
  } else if (PaperTypeInfo* rec = media) {
    // If the tray has no record, this branch is skipped and MediaType stays unbound, because its
    // table line does not apply with media detail on.
    if (Is(item, "MediaType")) {
      Bind(item, &rec->nPaperType2, 5);
      // The item is also moved to the control that shows it in this mode. Nothing in this function
      // sets the number back.
      item.nCtrlId = 1003;
    } else if (cap->bCapMediaWeight && Is(item, "MediaWeight")) {
      Bind(item, &rec->nPaperWeight, 5);
      item.nCtrlId = 1086;
    } else if (cap->bCapMediaColor && Is(item, "MediaColor")) {
      // Unlike its neighbours, this item keeps the control number it came with.
      Bind(item, &rec->nPaperColor, 5);
    } else if (cap->bCapMediaPrePunched && Is(item, "MediaPrePunched")) {
      Bind(item, &rec->nPaperPrePunched, 4);
      item.nCtrlId = 1094;
    }
  }

  // The binding edge under the keyword the model's binding switch gives.
  const char* edge = "BindingEdge_MFP";
  // Three keywords stand for the same nBinding field, and one of them is bound in a run. Without
  // the capability it is BindingEdge_MFP.
  if (cap && cap->bCapBindingEdge) {
    const int o = Dm_GetBindingOrientation(dm);
    // Orientation 0 selects the portrait keyword and 1 the landscape one; any other result falls
    // back to BindingEdge_MFP. The two keywords not chosen keep a null pValue.
    edge = o == 0 ? "BindingEdge_PRN_Portrait" : o == 1 ? "BindingEdge_PRN_Landscape" : "BindingEdge_MFP";
  }
  if (Is(item, edge)) Bind(item, &dm->nBinding, 4);

  // Shift values in the unit the job uses.
  const bool bindInch = dm->byBindingUnit != 0;
  // The millimetre and inch values are separate fields, and the unit is read at binding time. When
  // a rule or the user changes byBindingUnit, the pointer still leads to the field of the old unit
  // until the items are bound again.
  if (Is(item, "BindShift_Front")) Bind(item, bindInch ? &dm->nBindingUp_Inch : &dm->nBindingUp, 5);
  if (Is(item, "BindShift_Back")) Bind(item, bindInch ? &dm->nBindingDown_Inch : &dm->nBindingDown, 5);
  if (IsUITypeEnabled("_DLG_IMGSHIFT_TYPE2") || IsUITypeEnabled("_DLG_IMGSHIFT_TYPE3")) {
    // The image shift has its own unit, independent of the binding shift: one may be in inches
    // while the other is not.
    const bool inch = dm->byImageShiftUnit != 0;
    ImgShiftSide& fr = dm->ImgShiftFronSide;
    ImgShiftSide& bk = dm->ImgShiftBackSide;
    if (Is(item, "ImgShiftMFP_FrontH")) Bind(item, inch ? &fr.nX_Inch : &fr.nX, 5);
    if (Is(item, "ImgShiftMFP_FrontV")) Bind(item, inch ? &fr.nY_Inch : &fr.nY, 5);
    if (Is(item, "ImgShiftMFP_BackH")) Bind(item, inch ? &bk.nX_Inch : &bk.nX, 5);
    if (Is(item, "ImgShiftMFP_BackV")) Bind(item, inch ? &bk.nY_Inch : &bk.nY, 5);
  }

  // Colour mode: the combo of the UI core's sheets and of combo-box models,
  // else the radio buttons.
  const char* colorMode = uiCoreSheet || (cap && cap->nCapSelectColorUI == 1) ? "SelectColor" : "SelectColor_RB";
  // The condition covers both parts of the "or" before the choice is made: a UI core sheet takes
  // SelectColor even without capabilities. The other keyword remains unbound, so rules written for
  // it find no value.
  if (Is(item, colorMode)) Bind(item, &dm->nColorMode, 4);

  // Colour adjustment: the group of the object being adjusted.
  OemColorAdjustMFP& ca = dm->ColorAdjustMFP;
  // These items exist only with the second type of the colour adjustment dialog. The three
  // pointers below are set as a group, so that brightness, balance and screen come from the same
  // object.
  if (IsUITypeEnabled("_DLG_CLRADJ_TYPE2")) {
    if (Is(item, "ColAdj_Object")) Bind(item, &ca.nMatchSettings, 4);
    if (Is(item, "ColAdj_EachObject_op")) Bind(item, &ca.nMatchType, 4);
    OemColorMatch* match = nullptr;
    OemColorBalance* balance = nullptr;
    OemColorOthers* others = nullptr;
    // Any value but 1 means one adjustment for the whole page, and nMatchType is then ignored:
    // with nMatchSettings 0 and nMatchType 2 the All groups are bound.
    if (ca.nMatchSettings != 1) {
      match = &ca.MatchAll, balance = &ca.BalanceAll, others = &ca.OthersAll;
    } else {
      // With separate objects, nMatchType 1 takes the photo set and 2 the EtcType2 set; other
      // values stay with the text set.
      OemColorAdjustSet* set = &ca.EachText;
      if (ca.nMatchType == 1) set = &ca.EachPhoto;
      else if (ca.nMatchType == 2)
        set = cap && cap->bCapDlg_ColorAdjust && !cap->bCapDlg_ColorAdjustMono && cap->nCapDlg_ColorAdjustType == 2
                  ? &ca.EachEtcType2
                  : nullptr;
      // For nMatchType 2 on a model without the EtcType2 set, set is null. The three pointers then
      // stay null too.
      if (set) match = &set->Match, balance = &set->Balance, others = &set->Others;
    }
    // One test is enough for all three, because match, balance and others are set together. When
    // it fails, these items stay unbound and do not show another object's values.
    if (match) {
      if (Is(item, "ColAdj_ColorMatchType")) Bind(item, &match->nType, 4);
      if (Is(item, "ColAdj_Brightness")) Bind(item, &match->nBrightness, 9);
      if (Is(item, "ColAdj_Contrast")) Bind(item, &match->nContrast, 9);
      if (Is(item, "ColAdj_Saturation")) Bind(item, &match->nSaturation, 9);
      if (Is(item, "ColAdj_Cyan")) Bind(item, &balance->nCyan, 9);
      if (Is(item, "ColAdj_Magenta")) Bind(item, &balance->nMagenta, 9);
      if (Is(item, "ColAdj_Yellow")) Bind(item, &balance->nYellow, 9);
      if (Is(item, "ColAdj_Black")) Bind(item, &balance->nBlack, 9);
      if (Is(item, "ColAdj_PureBlack")) Bind(item, &others->nPureBlack, 4);
      if (Is(item, "ColAdj_Screen")) Bind(item, &others->nScreen, 4);
      if (Is(item, "ColAdj_Screen2")) Bind(item, &others->nScreen2, 4);
      if (Is(item, "ColAdj_Smoothing")) Bind(item, &others->nSmoothing, 4);
    }
    // These two lie outside the test, because EachEtc is a group of its own: they are bound even
    // when no set was chosen above.
    if (Is(item, "ColAdj_MatchBalance")) Bind(item, &ca.EachEtc.nMatchBalance, 4);
    if (Is(item, "ColAdj_ScreenSmooth")) Bind(item, &ca.EachEtc.nScreenSmooth, 4);
  }
  // Where the profiles belong to the colour adjustment, the table's Img_, Text_ and Graph_ profile
  // lines are off, and the same fields are reached through just two keywords.
  if (cap && cap->bCapColorAdjustIccProf) {
    // The text profiles are the default. They also serve when one adjustment covers everything, so
    // with nMatchSettings 0 an nMatchType of 1 still gives the text fields; image and graphics
    // need nMatchSettings 1.
    SHORT *rgb = &dm->nCharRGBColor, *dest = &dm->nCharDestColor;
    if (ca.nMatchSettings == 1 && ca.nMatchType == 1) rgb = &dm->nImageRGBColor, dest = &dm->nImageDestColor;
    else if (ca.nMatchSettings == 1 && ca.nMatchType == 2)
      rgb = &dm->nGraphicsRGBColor, dest = &dm->nGraphDestColor;
    if (Is(item, "ColAdj_RGBProf")) Bind(item, rgb, 5);
    if (Is(item, "ColAdj_DestinationProf")) Bind(item, dest, 5);
  }
}

// Finds the printer option for one item and marks it with bPrinterSide. Installable options are
// matched against the device's own list, the others against kDevFields. It runs after BindOemItem,
// so a match here would replace a job field.
void BindDeviceItem(ConstraintItem& item, DevOption* options, const DeviceOptionEntry* deviceOptions) {
  if (item.bDevOption) {
    // The list ends at an empty keyword or after kMaxDeviceOptions entries.
    for (int i = 0; deviceOptions && i < kMaxDeviceOptions && deviceOptions[i].head.keyword[0]; ++i) {
      WCHAR name[32];
      Cst_AnsiToWide(deviceOptions[i].head.keyword, name, 32);
      if (Cst_WideEquals(name, item.szKeyword)) {
        // The two arrays run in parallel: the option found at position 3 of deviceOptions has its
        // value in anOptionValue[3]. The position is the only link between them.
        Bind(item, &options->anOptionValue[i], 8);
        item.bPrinterSide = 1;
        break;
      }
    }
    // An installable option never falls through to the fixed fields, even when the device does not
    // list it; it then stays unbound.
    return;
  }
  // Without the second configuration page these ten settings are left alone: neither bound nor
  // marked as printer side. Others, such as EMFSpool, go on to the table.
  if (!IsUITypeEnabled("_PRP_CONFIG_TYPE2") &&
      (Is(item, "EncryptionKey") || Is(item, "Lumenvist") || Is(item, "AutoAcquisition") ||
       Is(item, "DestCustomize") || Is(item, "VerifyAuthentic") || Is(item, "PopupAuthenticDlg") ||
       Is(item, "ConfirmFaxNumber") || Is(item, "FixSecurePrint") || Is(item, "PopupUserSettingDlg") ||
       Is(item, "Overlay_Shared")))
    return;
  uint8_t* base = reinterpret_cast<uint8_t*>(options);
  for (const Field& f : kDevFields)
    if (Is(item, f.keyword)) {
      Bind(item, base + f.offset, f.type);
      item.bPrinterSide = 1;
    }
  // These get the mark but no address, so pValue stays as it was.
  for (const char* k : kPrinterSideOnly)
    if (Is(item, k)) item.bPrinterSide = 1;
}

// Asks the device module where the value of one of its own items lives. The result is null when
// the module lacks the export or the export itself returns null.
void* DeviceDependentValue(const ConstraintItem& item, OEMDEV* dm, DevOption* options, int32_t* type) {
  // Must agree with the export's real signature, because the cast below gives the compiler nothing
  // to check.
  typedef void* (*ValuePtrFn)(const WCHAR*, OEMDEV*, DevOption*, int32_t*);
  const DeviceModuleBinding& dd = ModelLoad_DeviceModule();
  // The export is found by name, so the order of the names may change as long as entry[] follows
  // the same order.
  for (size_t i = 0; i < kDeviceModuleExports; ++i)
    if (!strcmp(kDeviceModuleExportNames[i], "DDProc_FeatureNameValuePtr") && dd.entry[i])
      return reinterpret_cast<ValuePtrFn>(dd.entry[i])(item.szKeyword, dm, options, type);
  return nullptr;
}

// The custom paper entry selected in the page's list 1547, or null.  While
// the size check runs, its width and length hold tenths of a millimetre.
CustomPaperEntry* SelectedCustomPaper(HWND page) {
  HWND list = GetDlgItem(page, 1547);
  if (!list) return nullptr;
  LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives LB_ERR, which is negative, when nothing is selected.
  if (sel < 0) return nullptr;
  LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  // The list stores a pointer to the entry as item data. Both the error value and 0 must be caught
  // before the cast, or they would be used as an address.
  if (data == LB_ERR || data == 0) return nullptr;
  return reinterpret_cast<CustomPaperEntry*>(data);
}

}  // namespace

void Cst_BindItems(HWND page, uint16_t controlId, ConstraintItem* items, OEMDEV* dm, DevOption* options,
                   PageWorkArea* work, const DeviceOptionEntry* deviceOptions) {
  if (!items) return;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  // Done for the whole array before anything is bound, so no item keeps an address from an earlier
  // run with other structures. Only pValue is reset: nValueType, nCtrlId and bPrinterSide keep
  // their last values, so a null pValue is the sign of an unbound item.
  for (size_t i = 0; items[i].szKeyword[0]; ++i) items[i].pValue = nullptr;
  if (cap && cap->bCapBindingEdge) Cst_SelectBindingEdgeList(cap, dm);

  // Looked up once for all items, and only when a work area, a page window and a control number
  // are given. The work area is merely tested for presence.
  CustomPaperEntry* paper = work && page && controlId ? SelectedCustomPaper(page) : nullptr;
  // The tray record is the same for each item, so it is found once before the loop. It is null
  // when media detail is off, and BindOemItem then uses the per-tray keywords.
  PaperTypeInfo* media = dm && cap && cap->bCapMediaTypeDetail ? MediaRecord(dm) : nullptr;
  // An empty keyword ends the array. Within one pass the order matters: job settings, then printer
  // options, then custom paper, each able to replace the binding before it.
  for (size_t i = 0; items[i].szKeyword[0]; ++i) {
    ConstraintItem& item = items[i];
    if (dm && !item.bDevDepend) BindOemItem(item, dm, cap, ctx->cstRun.uiCoreSheet, media);
    if (options && !item.bDevDepend) BindDeviceItem(item, options, deviceOptions);
    if (paper && !item.bDevDepend) {
      BYTE* at = reinterpret_cast<BYTE*>(paper);
      // Width and length are bound into the list's own entry, so a value written by a rule changes
      // that entry directly.
      if (Is(item, "Paper_Width")) Bind(item, at + offsetof(CustomPaperEntry, nWidth), 8), item.bPrinterSide = 1;
      if (Is(item, "Paper_Length")) Bind(item, at + offsetof(CustomPaperEntry, nLength), 8), item.bPrinterSide = 1;
    }
    if (item.bDevDepend) {
      // Starts from the item's present type, which is kept if the module returns an address
      // without setting a type.
      int32_t type = item.nValueType;
      // If the module has no address, the item keeps the null from the reset above along with its
      // old type. The general tables are not tried, since device-dependent items skip all three
      // steps before this one.
      if (void* at = DeviceDependentValue(item, dm, options, &type)) Bind(item, at, type);
    }
  }
}

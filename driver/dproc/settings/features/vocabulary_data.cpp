// Built-in feature vocabulary and option lists, as data.
#include "features/vocabulary.h"

#include <iterator>

// clang-format off
constexpr const char* kFeatureKeywords[kFeatureCount] = {
  "PaperSize", "OutPaperSize", "MediaType", "InTray", "Resolution", "DeviceOption",
  "Orientation", "Zoom", "JobOffset", "PaperOption1", "PaperOption2", "FullBleed",
  "JobName", "HidePassword", "ServerSetting", "Nup", "Nup_op", "Combination",
  "DoubleSides", "AdhesiveBind", "BindingEdge", "BindingShift", "ImageShift", "Rotate180",
  "SaveBlankPaper", "Chapter", "NupStyle", "BorderLine", "BorderLine_op", "PosterMarginLine",
  "BookletBorder", "BindShift_Mode", "BindShift_Same", "BindShift_Unit", "ImgShiftMFP_Setup", "ImgShiftMFP_FrontH_op",
  "ImgShiftMFP_FrontV_op", "ImgShiftMFP_BackH_op", "ImgShiftMFP_BackV_op", "ImgShiftMFP_Auto", "ImgShiftMFP_Unit", "PrintPosition",
  "Staple", "HolePunch", "CenterStaple", "CenterErase", "Folding", "Trim",
  "DivideOutput", "PileMode", "Tandem", "PerfectBinding", "PBCoverMode", "PBCoverTray",
  "PBCoverDuplex", "PBCoverTriming", "PerfectBinding_Unit", "TABImageShift_Unit", "FrontCover", "FrontCover_op",
  "BackCover", "BackCover_op", "SeparatePage", "SeparatePage_op", "OHP_Interleave", "CarbonCopy",
  "CC_CopyTray1", "CC_CopyTray2", "CC_CopyTray3", "CC_CopyTray4", "CC_CopyTray5", "CC_CopyTrayLCT",
  "CC_CopyTrayManual", "CC_CopyOrder", "PerPageSetting", "PIFrontCover", "PIBackCover", "PerPageListTabPaper",
  "PerPageListStapleEnd", "PerPageListHolePunch", "Overlay", "Overlay_op", "Ovl_Pages", "Ovl_Placement",
  "Ovl_Create", "Overlay_Switch", "DevOvlSurfacePrint", "DevOvlSurfaceSelName", "DevOvlSurfaceSelColor", "DevOvlSurfaceSelPlacement",
  "DevOvlBackPrint", "DevOvlBackSelName", "DevOvlBackSelColor", "DevOvlBackSelPlacement", "DevOvlSameSurface", "DevOvlPages",
  "Ovl_OtherPages", "Watermark", "Watermark_op", "WM_Transparent", "WM_FirstPage", "WM_Repeat",
  "HeaderFooter", "CopyProtect", "WM_Sharing", "WM_Style", "WM_Color", "WM_Box",
  "NME_Type", "NME_PagetoPrint", "NME_Color", "HF_Numbering", "HF_Type", "HF_PagetoPrint",
  "HF_Color", "HF_DateTime", "HF_DatePagetoPrint", "HF_PageNumber", "HF_PrintPage", "HFE_SelectDevSetting",
  "HFE_PrintHeader", "HFE_PrintFooter", "HFE_PagetoPrint", "HFE_TextColor", "HFE_HeaderPosition", "HFE_FooterPosition",
  "CP_StampText", "CP_StampType", "CP_FixedStamp_op", "CP_RegistStamp_op", "CP_DateTime", "CP_Date",
  "CP_Time", "CP_SerialNumber", "CP_Color", "CP_Pattern", "CP_PatternSize", "CP_PatternOverWrite",
  "CP_Angle", "CPE_DistributionNumber", "DPE_DateTime", "DPE_DateTimePagetoPrint", "DPE_PageNumber", "DPE_PN_PageNumFormat",
  "SelectColor_RB", "ColorSetting", "TonerSave", "PrintWithBlack", "PrintWithBlack_op", "AutoTrapping",
  "BlackOverPrint", "BlackOverPrint_op", "Point4Character", "DiminBarcode", "ColorSeparation", "SelectColor",
  "TwoColors", "Pattern", "ImageCompression", "GlossyMode", "ColAdj_Object", "ColAdj_EachObject_op",
  "ColAdj_ColorMatchType", "ColAdj_PureBlack", "ColAdj_Screen", "ColAdj_Screen2", "ColAdj_Smoothing", "ColAdj_MatchBalance",
  "ColAdj_ScreenSmooth", "ColAdj_RGBProf", "ColAdj_DestinationProf", "ColAdj_SimulationProf", "ColAdj_MatchPaperColor", "ColAdj_Simu_CMYKGray",
  "FontDownload", "FontSubstitute", "ICM_Method", "ICM_Intent", "Img_RGBProf", "Img_RGBColorMatch",
  "Img_RGBGray", "Img_Halftone", "Text_RGBProf", "Text_RGBColorMatch", "Text_RGBGray", "Text_Halftone",
  "Graph_RGBProf", "Graph_RGBColorMatch", "Graph_RGBGray", "Graph_Halftone", "Img_Edge", "Text_Edge",
  "Graph_Edge", "SimulationProf", "DestinationProf", "MatchPaperColor", "Simu_CMYKGray", "RGBProf",
  "Img_Destination", "Text_Destination", "Graph_Destination", "Graphics", "UserAuthentication", "AccountTrack",
  "DepartmentPassword", "UserAuthentication_RB", "ExcelJobCtrl", "OverlayForPPT", "RectOutMode", "RoundOffColorValue",
  "EmailNotify", "2ColorGradation", "ChkBlankRatio", "ChkBlankRatio_op", "AuthUseEngine", "EncryptionKey",
  "EMFSpool", "DisplayConstMsg", "UseServerForm", "VerifyAuthentic", "PopupAuthenticDlg", "FixSecurePrint",
  "PopupUserSettingDlg", "OutputMethodPreserve", "ChkWakeUpDevice", "Paper_Unit", "CPE_CompositeMethod", "CPE_CP_Color",
  "CPE_SS_Color", "DateTime", "PageNumber", "DPE_DateTimeColor", "DPE_PageNumColor", "Numbering",
  "CopyProtect_op", "CSE_String", "CSE_String_op", "CSE_DistributionNumber", "CSE_CP_Color", "CSE_CP_Placement",
  "CSE_CP_Effect", "CSE_TextAngle", "UserAuthentic_NoPassWord",
};

namespace {
const ListEntrySource kOrientation[] = {
  {"Portrait", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Landscape", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kZoom[] = {
  {"ZoomAuto", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ZoomManual", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kJobOffset[] = {
  {"JobOffsetOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"JobOffsetON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPaperOption1[] = {
  {"PaperOption1OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PaperOption1ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPaperOption2[] = {
  {"PaperOption2OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PaperOption2ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFullBleed[] = {
  {"FullBleedOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FullBleedON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kJobName[] = {
  {"JobNameAuto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"JobNameCustom", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHidePassword[] = {
  {"HidePasswordOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HidePasswordON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kServerSetting[] = {
  {"Server01", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server02", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server03", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server04", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server05", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server06", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server07", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server08", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server09", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server10", 10, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server11", 11, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server12", 12, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server13", 13, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server14", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server15", 15, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server16", 16, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server17", 17, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server18", 18, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server19", 19, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server20", 20, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Server101", 21, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTimeZoneList[] = {
  {"InterimDATCTZNone", -1, 0, 0, u" ", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-1200", -786432, 0, 0, u"-12:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-1130", -720866, 0, 0, u"-11:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-1100", -720896, 0, 0, u"-11:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-1030", -655330, 0, 0, u"-10:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-1000", -655360, 0, 0, u"-10:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0930", -589794, 0, 0, u"-09:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0900", -589824, 0, 0, u"-09:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0830", -524258, 0, 0, u"-08:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0800", -524288, 0, 0, u"-08:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0730", -458722, 0, 0, u"-07:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0700", -458752, 0, 0, u"-07:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0630", -393186, 0, 0, u"-06:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0600", -393216, 0, 0, u"-06:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0530", -327650, 0, 0, u"-05:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0500", -327680, 0, 0, u"-05:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0430", -262114, 0, 0, u"-04:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0400", -262144, 0, 0, u"-04:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0330", -196578, 0, 0, u"-03:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0300", -196608, 0, 0, u"-03:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0230", -131042, 0, 0, u"-02:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0200", -131072, 0, 0, u"-02:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0130", -65506, 0, 0, u"-01:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0100", -65536, 0, 0, u"-01:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ-0030", 65506, 0, 0, u"-00:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0000", 0, 0, 0, u"+00:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0030", 30, 0, 0, u"+00:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0100", 65536, 0, 0, u"+01:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0130", 65566, 0, 0, u"+01:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0200", 131072, 0, 0, u"+02:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0230", 131102, 0, 0, u"+02:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0300", 196608, 0, 0, u"+03:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0330", 196638, 0, 0, u"+03:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0400", 262144, 0, 0, u"+04:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0430", 262174, 0, 0, u"+04:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0500", 327680, 0, 0, u"+05:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0530", 327710, 0, 0, u"+05:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0600", 393216, 0, 0, u"+06:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0630", 393246, 0, 0, u"+06:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0700", 458752, 0, 0, u"+07:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0730", 458782, 0, 0, u"+07:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0800", 524288, 0, 0, u"+08:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0830", 524318, 0, 0, u"+08:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0900", 589824, 0, 0, u"+09:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+0930", 589854, 0, 0, u"+09:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+1000", 655360, 0, 0, u"+10:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+1030", 655390, 0, 0, u"+10:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+1100", 720896, 0, 0, u"+11:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+1130", 720926, 0, 0, u"+11:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+1200", 786432, 0, 0, u"+12:00", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+1230", 786462, 0, 0, u"+12:30", {nullptr, nullptr, nullptr}},
  {"InterimDATCTZ+1300", 851968, 0, 0, u"+13:00", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kInterimSSCList[] = {
  {"InterimSSCNone", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDeferredMediaSelectionList[] = {
  {"DeferredMediaSelectionOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DeferredMediaSelectionON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kNup[] = {
  {"NupOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NupON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kNup_op[] = {
  {"2up", 1, -670, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"4up", 2, -669, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"6up", 3, -668, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"9up", 4, -667, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"16up", 5, -666, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"2x2", 7, 0, 0, u"2 x 2", {nullptr, nullptr, nullptr}},
  {"3x3", 8, 0, 0, u"3 x 3", {nullptr, nullptr, nullptr}},
  {"4x4", 9, 0, 0, u"4 x 4", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFirstNUpAlternateList[] = {
  {"2up", 1, -670, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"4up", 2, -669, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"6up", 3, -668, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"9up", 4, -667, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"16up", 5, -666, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"2x2", 7, 0, 0, u"2 x 2", {nullptr, nullptr, nullptr}},
  {"3x3", 8, 0, 0, u"3 x 3", {nullptr, nullptr, nullptr}},
  {"4x4", 9, 0, 0, u"4 x 4", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSecondNUpAlternateList[] = {
  {"2up", 1, -670, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"4up", 2, -669, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"6up", 3, -668, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"9up", 4, -667, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"16up", 5, -666, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kThirdNUpAlternateList[] = {
  {"2up", 1, -670, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"4up", 2, -669, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"6up", 3, -668, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"9up", 4, -667, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"16up", 5, -666, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCombination[] = {
  {"CombinationOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CombinationON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBindingEdge[] = {
  {"LongEdgeLeft", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"LongEdgeRight", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"LongEdgeTop", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"LongEdgeBottom", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdgeLeft", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdgeRight", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdgeTop", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdgeBottom", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"AutoBinding", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"LeftBinding", 15, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RightBinding", 16, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TopBinding", 17, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"LongEdge", 12, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdge", 13, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kLeftBindingEdgeList[] = {
  {"LongEdgeLeft", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"LongEdgeRight", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdgeTop", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdgeBottom", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTopBindingEdgeList[] = {
  {"LongEdgeTop", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"LongEdgeBottom", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdgeLeft", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ShortEdgeRight", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kMFPBindingEdgeList[] = {
  {"AutoBinding", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"LeftBinding", 15, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RightBinding", 16, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TopBinding", 17, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDoubleSides[] = {
  {"Simplex", 1, 1, 1, nullptr, {nullptr, nullptr, nullptr}},
  {"Duplex", 2, 2, 1, nullptr, {nullptr, nullptr, nullptr}},
  {"Booklet", 3, 3, 1, nullptr, {nullptr, nullptr, nullptr}},
  {"Booklet_Noreduction", 4, 4, 1, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kAdhesiveBind[] = {
  {"AdhesiveBindOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"AdhesiveBindON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBindingShift[] = {
  {"BindingShiftOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BindingShiftON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImageShift[] = {
  {"ImageShiftOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ImageShiftON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kRotate180[] = {
  {"Rotate180OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Rotate180ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSaveBlankPaper[] = {
  {"SaveBlankPaperOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"SaveBlankPaperON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kChapter[] = {
  {"ChapterOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ChapterON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kNupStyle[] = {
  {"LeftToRight", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RightToLeft", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TopToBottom", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BottomToTop", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UpperLeft_Rows", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UpperLeft_Colum", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UpperRight_Rows", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UpperRight_Colum", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHorizontalNUpOrderList[] = {
  {"LeftToRight", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RightToLeft", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kVerticalNUpOrderList[] = {
  {"TopToBottom", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BottomToTop", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFourWayNUpOrderList[] = {
  {"UpperLeft_Rows", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UpperLeft_Colum", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UpperRight_Rows", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UpperRight_Colum", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBorderLine[] = {
  {"BorderLineOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BorderLineON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBorderLine_op[] = {
  {"BorderLine_Frame", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BorderLine_Line", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPosterMarginLine[] = {
  {"PosterMarginLineOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PosterMarginLineON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPortraitBookletBindingList[] = {
  {"BookletLeft", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BookletRight", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kLandscapeBookletBindingList[] = {
  {"BookletTop", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BookletBottom", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBookletBorder[] = {
  {"BookletBorderOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BookletBorderON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBindShift_Mode[] = {
  {"BindShift_Parallel", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BindShift_Auto", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBindShift_Same[] = {
  {"BindShift_SameOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BindShift_SameON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBindShift_Unit[] = {
  {"BindShift_MM", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BindShift_Inch", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImgShiftMFP_Setup[] = {
  {"ImgShiftMFP_Driver", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ImgShiftMFP_Printer", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImgShiftMFP_FrontH_op[] = {
  {"ImgShiftMFP_FrontL", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ImgShiftMFP_FrontR", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImgShiftMFP_FrontV_op[] = {
  {"ImgShiftMFP_FrontT", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ImgShiftMFP_FrontB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImgShiftMFP_BackH_op[] = {
  {"ImgShiftMFP_BackL", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ImgShiftMFP_BackR", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImgShiftMFP_BackV_op[] = {
  {"ImgShiftMFP_BackT", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ImgShiftMFP_BackB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImgShiftMFP_Auto[] = {
  {"ImgShiftMFP_AutoOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ImgShiftMFP_AutoON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImgShiftMFP_Unit[] = {
  {"ImgShiftMFP_MM", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ImgShiftMFP_Inch", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPrintPosition[] = {
  {"PrnPos_TopEdge", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PrnPos_Center", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PrnPos_BackEdge", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kStaple[] = {
  {"StapleOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"StapleON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHolePunch[] = {
  {"HolePunchOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HolePunchON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCenterStaple[] = {
  {"CenterStapleOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CenterStapleON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCenterErase[] = {
  {"CenterEraseOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CenterEraseON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFolding[] = {
  {"FoldingOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FoldingON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTrim[] = {
  {"TrimOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TrimON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDivideOutput[] = {
  {"DivideOutputOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DivideOutputON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPileMode[] = {
  {"PileModeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PileModeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTandem[] = {
  {"TandemOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TandemON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerfectBinding[] = {
  {"PerfectBindingOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerfectBindingON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPBCoverMode[] = {
  {"Cover_Blank", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Print_1", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Print_2", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Print_3", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPBCoverTray[] = {
  {"Cover_Tray_1", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Tray_2", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Tray_3", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Tray_4", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Tray_5", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Tray_PI1", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Tray_PI2", 10, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Cover_Tray_PB", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPBCoverDuplex[] = {
  {"PBCoverDuplexOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PBCoverDuplexON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPBCoverTriming[] = {
  {"PBCoverTrimingOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PBCoverTrimingON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerfectBinding_Unit[] = {
  {"PerfectBinding_MM", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerfectBinding_Inch", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTABImageShift_Unit[] = {
  {"TABImageShift_MM", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TABImageShift_Inch", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFirstCombinationAlternateList[] = {
  {"TwoInOne", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TwoRepeat", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TwoRepeatR_L", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TwoRepeatR_R", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSecondCombinationAlternateList[] = {
  {"TwoInOne", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TwoRepeat", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TwoRepeatR_U", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TwoRepeatR_D", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFrontCover[] = {
  {"FrontCoverOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FrontCoverON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFrontCover_op[] = {
  {"Blank_FCover", 1, 0, 0, u"Blank", {nullptr, nullptr, nullptr}},
  {"Print_S_FCover", 2, 0, 0, u"Printed, 1-Sided", {nullptr, nullptr, nullptr}},
  {"Print_D_FCover", 3, 0, 0, u"Printed, 2-Sided", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFrontCoverPJLAlternateList[] = {
  {"Blank_FCover_PJL", 4, 0, 0, u"Blank", {nullptr, nullptr, nullptr}},
  {"Print_FCover_PJL", 5, 0, 0, u"Printed", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBackCover[] = {
  {"BackCoverOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BackCoverON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBackCover_op[] = {
  {"Blank_BCover", 1, 0, 0, u"Blank", {nullptr, nullptr, nullptr}},
  {"Print_S_BCover", 2, 0, 0, u"Printed, 1-Sided", {nullptr, nullptr, nullptr}},
  {"Print_D_BCover", 3, 0, 0, u"Printed, 2-Sided", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBackCoverPJLAlternateList[] = {
  {"Blank_BCover_PJL", 4, 0, 0, u"Blank", {nullptr, nullptr, nullptr}},
  {"Print_BCover_PJL", 5, 0, 0, u"Printed", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSeparatePage[] = {
  {"SeparatePageOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"SeparatePageON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSeparatePage_op[] = {
  {"HeaderEachJob", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HeaderEachCopy", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TrailerEachCopy", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOHP_Interleave[] = {
  {"OHP_InterleaveOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OHP_InterleaveON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCarbonCopy[] = {
  {"CarbonCopyOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CarbonCopyON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCC_CopyTray1[] = {
  {"CC_CopyTray1OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CC_CopyTray1ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCC_CopyTray2[] = {
  {"CC_CopyTray2OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CC_CopyTray2ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCC_CopyTray3[] = {
  {"CC_CopyTray3OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CC_CopyTray3ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCC_CopyTray4[] = {
  {"CC_CopyTray4OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CC_CopyTray4ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCC_CopyTray5[] = {
  {"CC_CopyTray5OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CC_CopyTray5ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCC_CopyTrayLCT[] = {
  {"CC_CopyTrayLCTOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CC_CopyTrayLCTON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCC_CopyTrayManual[] = {
  {"CC_CopyTrayManualOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CC_CopyTrayManualON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCC_CopyOrder[] = {
  {"CC_CopyOrder_Page", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CC_CopyOrder_Tray", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerPageSetting[] = {
  {"PerPageOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerPageON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerPageListNames[] = {
  {"PerPageList1", 1, 0, 0, u"List 1", {nullptr, nullptr, nullptr}},
  {"PerPageList2", 2, 0, 0, u"List 2", {nullptr, nullptr, nullptr}},
  {"PerPageList3", 3, 0, 0, u"List 3", {nullptr, nullptr, nullptr}},
  {"PerPageList4", 4, 0, 0, u"List 4", {nullptr, nullptr, nullptr}},
  {"PerPageList5", 5, 0, 0, u"List 5", {nullptr, nullptr, nullptr}},
  {"PerPageList6", 6, 0, 0, u"List 6", {nullptr, nullptr, nullptr}},
  {"PerPageList7", 7, 0, 0, u"List 7", {nullptr, nullptr, nullptr}},
  {"PerPageList8", 8, 0, 0, u"List 8", {nullptr, nullptr, nullptr}},
  {"PerPageList9", 9, 0, 0, u"List 9", {nullptr, nullptr, nullptr}},
  {"PerPageList10", 10, 0, 0, u"List 10", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPIFrontCover[] = {
  {"PIFrontCoverOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PIFrontCoverON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPIBackCover[] = {
  {"PIBackCoverOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PIBackCoverON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerPageColumnFeatureTable[] = {
  {"PerPageListPrintType", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerPageListTabPaper", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerPageListPaperSrc", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerPageListStaple", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerPageListStapleEnd", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerPageListHolePunch", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PerPageListCaption", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PPSListInsertPage", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerPageListStapleEnd[] = {
  {"PPSStapling_OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PPSStapling_ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerPageListHolePunch[] = {
  {"PPSHolePunchSameAsBody", 255, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PPSHolePunch_OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PPSHolePunch_ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerPageListTabPaper[] = {
  {"PPSTabNotUse", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PPSTabUse", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPerPageListViewColumns[] = {
  {"PerPageListNum", 0, -1, 0, u"PageNumber", {nullptr, nullptr, nullptr}},
  {"PerPageListPrintType", 0, 1, 0, u"PrintType", {nullptr, nullptr, nullptr}},
  {"PerPageListTabPaper", 0, 6, 0, u"TabPaper", {nullptr, nullptr, nullptr}},
  {"PerPageListPaperSrc", 0, 2, 0, u"MeidaSource", {nullptr, nullptr, nullptr}},
  {"PerPageListStaple", 0, 3, 0, u"Staple", {nullptr, nullptr, nullptr}},
  {"PerPageListHolePunch", 0, 5, 0, u"HolePunch", {nullptr, nullptr, nullptr}},
  {"PerPageListStapleEnd", 0, 4, 0, u"FinishingStaple", {nullptr, nullptr, nullptr}},
  {"PerPageListCaption", 0, 7, 0, u"Caption", {nullptr, nullptr, nullptr}},
  {"PerPageListCapPos", 0, 8, 0, u"CaptionPosition", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTabPaperViewTexts[] = {
  {"TabPaperViewTopSpace", 0, 0, 0, u"TopSpace", {nullptr, nullptr, nullptr}},
  {"TabPaperViewBtmSpace", 0, 0, 0, u"BottomSpace", {nullptr, nullptr, nullptr}},
  {"TabPaperViewGap", 0, 0, 0, u"Gap", {nullptr, nullptr, nullptr}},
  {"TabPaperViewTextPos", 0, 0, 0, u"TextPostion", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTabCountList[] = {
  {"TabNumber2", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber3", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber4", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber5", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber6", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber7", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber8", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber9", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber10", 10, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber11", 11, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber12", 12, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber13", 13, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber14", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabNumber15", 15, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTabPositionList[] = {
  {"TabContinue", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 10, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 11, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 12, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 13, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"", 15, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTabTextOrientationList[] = {
  {"TabNormal", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabFlipped", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Tabvertical", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTabTextVerticalPositionList[] = {
  {"TabCenterV", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTop", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabBottom", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTabTextHorizontalPositionList[] = {
  {"TabCenterH", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabRight", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabLeft", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTabTextFontStyleList[] = {
  {"TabTextRegular", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextBold", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextItalic", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextBoldItalic", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTabTextColorList[] = {
  {"TabTextBlack", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextSilver", 12632256, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextGray", 8421504, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextMarron", 128, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextRed", 255, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextPurple", 8388736, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextMagenta", 16711935, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextGreen", 32768, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextLime", 65280, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextOlive", 32896, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextYellow", 65535, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextNavy", 8388608, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextBlue", 16711680, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextTeal", 8421376, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TabTextCyan", 16776960, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOverlay[] = {
  {"OverlayOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OverlayON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOverlay_op[] = {
  {"Ovl_None", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOvl_Pages[] = {
  {"Ovl_AllPage", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_FirstPage", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_EvenPage", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_OddPage", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_FirstPageOnly", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOvl_Placement[] = {
  {"Ovl_Back", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_Front", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOvl_Create[] = {
  {"Ovl_CreateOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_CreateON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOverlay_Switch[] = {
  {"Ovl_Nosetting", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_Host_CreateShare", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_Host_Create", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_Host_Print", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_Device_Print", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOverlayFormListViewColumns[] = {
  {"OvlForm_FileNameList", 0, 0, 0, u"File Name", {nullptr, nullptr, nullptr}},
  {"OvlForm_FormNameList", 0, 0, 0, u"Overlay Name", {nullptr, nullptr, nullptr}},
  {"OvlForm_LocationList", 0, 0, 0, u"Location", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlSurfacePrint[] = {
  {"DevOvlSurfacePrint_OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfacePrint_ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlSurfaceSelName[] = {
  {"DevOvlDevSetting01", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting02", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting03", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting04", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting05", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting06", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting07", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting08", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting09", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting10", 10, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting11", 11, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting12", 12, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting13", 13, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting14", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting15", 15, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting16", 16, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting17", 17, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting18", 18, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting19", 19, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting20", 20, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting21", 21, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting22", 22, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting23", 23, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting24", 24, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting25", 25, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting26", 26, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting27", 27, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting28", 28, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting29", 29, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting30", 30, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting31", 31, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting32", 32, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting33", 33, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting34", 34, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting35", 35, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting36", 36, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting37", 37, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting38", 38, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting39", 39, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting40", 40, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting41", 41, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting42", 42, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting43", 43, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting44", 44, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting45", 45, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting46", 46, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting47", 47, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting48", 48, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting49", 49, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting50", 50, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting51", 51, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting52", 52, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting53", 53, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting54", 54, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting55", 55, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting56", 56, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting57", 57, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting58", 58, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting59", 59, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting60", 60, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting61", 61, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting62", 62, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting63", 63, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting64", 64, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting65", 65, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting66", 66, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting67", 67, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting68", 68, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting69", 69, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting70", 70, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting71", 71, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting72", 72, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting73", 73, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting74", 74, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting75", 75, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting76", 76, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting77", 77, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting78", 78, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting79", 79, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting80", 80, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting81", 81, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting82", 82, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting83", 83, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting84", 84, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting85", 85, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting86", 86, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting87", 87, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting88", 88, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting89", 89, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting90", 90, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting91", 91, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting92", 92, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting93", 93, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting94", 94, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting95", 95, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting96", 96, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting97", 97, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting98", 98, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting99", 99, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting100", 100, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlSurfaceSelColor[] = {
  {"DevOvlSurfaceDevSetting", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceFull", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceBlack", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceRed", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceGreen", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceBlue", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceYellow", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceMagenta", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceCyan", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlSurfaceSelPlacement[] = {
  {"DevOvlSurfacePlacement", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceBack", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSurfaceFront", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlBackPrint[] = {
  {"DevOvlBackPrint_OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackPrint_ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlBackSelName[] = {
  {"DevOvlDevSetting01", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting02", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting03", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting04", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting05", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting06", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting07", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting08", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting09", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting10", 10, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting11", 11, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting12", 12, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting13", 13, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting14", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting15", 15, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting16", 16, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting17", 17, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting18", 18, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting19", 19, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting20", 20, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting21", 21, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting22", 22, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting23", 23, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting24", 24, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting25", 25, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting26", 26, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting27", 27, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting28", 28, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting29", 29, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting30", 30, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting31", 31, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting32", 32, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting33", 33, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting34", 34, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting35", 35, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting36", 36, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting37", 37, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting38", 38, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting39", 39, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting40", 40, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting41", 41, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting42", 42, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting43", 43, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting44", 44, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting45", 45, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting46", 46, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting47", 47, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting48", 48, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting49", 49, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting50", 50, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting51", 51, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting52", 52, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting53", 53, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting54", 54, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting55", 55, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting56", 56, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting57", 57, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting58", 58, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting59", 59, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting60", 60, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting61", 61, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting62", 62, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting63", 63, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting64", 64, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting65", 65, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting66", 66, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting67", 67, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting68", 68, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting69", 69, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting70", 70, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting71", 71, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting72", 72, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting73", 73, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting74", 74, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting75", 75, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting76", 76, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting77", 77, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting78", 78, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting79", 79, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting80", 80, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting81", 81, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting82", 82, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting83", 83, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting84", 84, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting85", 85, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting86", 86, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting87", 87, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting88", 88, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting89", 89, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting90", 90, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting91", 91, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting92", 92, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting93", 93, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting94", 94, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting95", 95, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting96", 96, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting97", 97, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting98", 98, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting99", 99, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlDevSetting100", 100, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlBackSelColor[] = {
  {"DevOvlBackDevSetting", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackFull", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackBlack", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackRed", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackGreen", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackBlue", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackYellow", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackMagenta", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackCyan", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlBackSelPlacement[] = {
  {"DevOvlBackPlacement", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackBack", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlBackFront", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlSameSurface[] = {
  {"DevOvlSameSurfaceOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlSameSurfaceON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDevOvlPages[] = {
  {"DevOvlAllPage", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DevOvlFirstPage", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOvl_OtherPages[] = {
  {"Ovl_OtherPagesOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Ovl_OtherPagesON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWatermark[] = {
  {"WatermarkOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WatermarkON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWatermark_op[] = {
  {"WM_None", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWM_Transparent[] = {
  {"WM_TransparentOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_TransparentON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWM_FirstPage[] = {
  {"WM_FirstPageOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_FirstPageON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWM_Repeat[] = {
  {"WM_RepeatOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_RepeatON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHeaderFooter[] = {
  {"HeaderFooterOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HeaderFooterON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHFE_SelectDevSetting[] = {
  {"HFE_DevSetting01", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting02", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting03", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting04", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting05", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting06", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting07", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting08", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting09", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting10", 10, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting11", 11, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting12", 12, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting13", 13, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting14", 14, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting15", 15, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting16", 16, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting17", 17, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting18", 18, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting19", 19, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_DevSetting20", 20, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHFE_PrintHeader[] = {
  {"HFE_PrintHeaderOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_PrintHeaderON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHFE_PrintFooter[] = {
  {"HFE_PrintFooterOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_PrintFooterON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHFE_PagetoPrint[] = {
  {"HFE_AllPages", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_1stPageOnly", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHFE_TextColor[] = {
  {"HFE_Black", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_Red", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_Green", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_Blue", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_Yellow", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_Magenta", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_Cyan", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHFE_HeaderPosition[] = {
  {"HFE_HeaderLeft", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_HeaderCenter", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_HeaderRight", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHFE_FooterPosition[] = {
  {"HFE_FooterLeft", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_FooterCenter", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HFE_FooterRight", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopyProtect[] = {
  {"CopyProtectOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CopyProtectON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDateTime[] = {
  {"DateTimeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateTimeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPageNumber[] = {
  {"PageNumberOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PageNumberON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCPE_DistributionNumber[] = {
  {"CPE_DistributionNumOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_DistributionNumON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWM_Style[] = {
  {"WM_Style_R", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Style_I", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Style_B", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Style_BI", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWM_Color[] = {
  {"WM_Red", 255, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Yellow", 65535, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Blue", 16711680, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Green", 65280, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Magenta", 16711935, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Cyan", 16776960, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Black", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_ColorSetting", -1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWM_Box[] = {
  {"WM_NoBox", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Circle", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Square", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFontNames[] = {
  {"Arial", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Courier", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Times New Roman", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Symbol", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Wingdings", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWM_Sharing[] = {
  {"WM_Public", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"WM_Private", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHF_Numbering[] = {
  {"HF_NumberingOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HF_NumberingON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHF_Type[] = {
  {"Type_Stamp", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Type_WM", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHF_PagetoPrint[] = {
  {"NumAllPages", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"1stPageOnly", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHF_Color[] = {
  {"NumberingColor_Black", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NumberingColor_Red", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NumberingColor_Blue", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kNME_Type[] = {
  {"NME_Type_Stamp", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NME_Type_WM", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kNME_PagetoPrint[] = {
  {"NME_PTP_AllPages", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NME_PTP_1stPageOnly", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kNME_Color[] = {
  {"NME_Color_Black", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NME_Color_Red", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NME_Color_Blue", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHF_DateTime[] = {
  {"HF_DateTimeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HF_DateTimeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHF_DatePagetoPrint[] = {
  {"DateAllPages", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateFCoverOnly", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHF_PageNumber[] = {
  {"HF_PageNumberOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"HF_PageNumberON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHF_PrintPage[] = {
  {"PageAllPages", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PageNotFCover", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PageNotFBCover", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDateFormatList[] = {
  {"DateFormat_YYMMDD", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateFormat_DDMYYYY", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateFormat_MDDYYYY", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateFormat_DDMMYY", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateFormat_MMDDYY", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTimeFormatList[] = {
  {"TimeFormat_HMMI", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TimeFormat_HHMM", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDateTimePrintSwitchList[] = {
  {"DPE_DateTimeOFF", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeON", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDPE_DateTimePagetoPrint[] = {
  {"DPE_DateTimeAllPages", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTime1stPageOnly", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDPE_DateTimeColor[] = {
  {"DPE_DateTimeBlack", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeRed", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeGreen", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeBlue", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeYellow", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeMagenta", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeCyan", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDateTimePositionList[] = {
  {"DPE_DateTimeTopLeft", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeTop", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeTopRight", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeLeft", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeCenter", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeRight", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeBottomLeft", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeBottom", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeBottomRight", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPageNumberPrintSwitchList[] = {
  {"DPE_PageNumberOFF", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumberON", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPageNumberCoverList[] = {
  {"DPE_PageNumPrintFBCover", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumPrintBCover", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPageNumberSkipList[] = {
  {"DPE_PageNumSkipNoPages", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumSkip1st", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumSkip1stLast", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDPE_PageNumColor[] = {
  {"DPE_PageNumBlack", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumRed", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumGreen", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumBlue", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumYellow", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumMagenta", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumCyan", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPageNumberPositionList[] = {
  {"DPE_PageNumTopLeft", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumTop", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumTopRight", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumLeft", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumCenter", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumRight", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumBottomLeft", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumBottom", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumBottomRight", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDPE_PN_PageNumFormat[] = {
  {"DPE_PN_PageNum_Pn", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PN_PageNum_n_n", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PN_PageNum_n", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PN_PageNum_-n-", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PN_PageNum_n-n", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDPE_DateTime[] = {
  {"DPE_DateTimeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_DateTimeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDPE_PageNumber[] = {
  {"DPE_PageNumberOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DPE_PageNumberON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSelectColor_RB[] = {
  {"FullColor", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Grayscale", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_StampText[] = {
  {"CP_StampTextOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CP_StampTextON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_StampType[] = {
  {"CP_FixedStamp", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CP_RecordStamp", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_FixedStamp_op[] = {
  {"FixedDuplication", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FixedCopy", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FixedInvalidity", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FixedSecret", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FixedConfidential", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FixedDraft", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FixedTopSecret", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FixedAttention", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_RegistStamp_op[] = {
  {"RecordStamp_101", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RecordStamp_102", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RecordStamp_103", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RecordStamp_104", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RecordStamp_105", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RecordStamp_106", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RecordStamp_107", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RecordStamp_108", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_DateTime[] = {
  {"CP_DateTimeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CP_DateTimeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_Date[] = {
  {"DateYYMMDD", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateMDDYYYY", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateMMDDYY", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateDDMYYYY", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DateDDMMYY", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_Time[] = {
  {"TimeNone", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TimeHMMI", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TimeHHMM", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_SerialNumber[] = {
  {"CP_SerialNumberOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CP_SerialNumberON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_Color[] = {
  {"ProtectBlack", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ProtectMagenta", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ProtectCyan", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_Pattern[] = {
  {"PatternFloat", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PatternWhiteOut", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_PatternSize[] = {
  {"PatternSizeS", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PatternSizeN", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PatternSizeL", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_PatternOverWrite[] = {
  {"PatternOW_ON", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PatternOW_OFF", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCP_Angle[] = {
  {"AngleP45", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Angle0", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"AngleM45", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCPE_CompositeMethod[] = {
  {"CPE_CopyProtect", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_Stamp", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopyProtectStringList[] = {
  {"CPE_InvalidCopy", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_COPY", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_Invalid", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_InternalUse", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_Confidential", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_DRAFT", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_TopSecret", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_IllegalCopy", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_MachineSetting1", 1, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_MachineSetting2", 2, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_MachineSetting3", 3, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_MachineSetting4", 4, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_MachineSetting5", 5, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_MachineSetting6", 6, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_MachineSetting7", 7, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_MachineSetting8", 8, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopyProtectTextSizeList[] = {
  {"CPE_TextSize_Small", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_TextSize_Normal", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_TextSize_Large", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopyProtectTextAngleList[] = {
  {"CPE_TextAngle_P45", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_TextAngle_0", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_TextAngle_M45", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopyProtectEffectList[] = {
  {"CPE_CP_EmbossText", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_EmbossBackground", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopyProtectPlacementList[] = {
  {"CPE_CP_Front", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Back", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopyProtectPatternList[] = {
  {"CPE_CP_Pattern1", 1, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Pattern2", 2, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Pattern3", 3, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Pattern4", 4, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Pattern5", 5, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Pattern6", 6, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Pattern7", 7, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Pattern8", 8, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCPE_CP_Color[] = {
  {"CPE_CP_Black", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Magenta", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_CP_Cyan", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopySecurityPlacementList[] = {
  {"CPE_SS_Front", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_SS_Back", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCPE_SS_Color[] = {
  {"CPE_SS_Black", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_SS_Magenta", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPE_SS_Cyan", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopyProtect_op[] = {
  {"CP_CopyGuard", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CP_PasswordCopy", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CP_CopyProtect", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CP_RepeatableStamp", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCSE_String[] = {
  {"CSE_StringOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_StringON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCSE_String_op[] = {
  {"CSE_InvalidCopy", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_COPY", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_Invalid", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_InternalUse", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_Confidential", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_DRAFT", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_TopSecret", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_IllegalCopy", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_MachineSetting1", 101, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_MachineSetting2", 102, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_MachineSetting3", 103, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_MachineSetting4", 104, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_MachineSetting5", 105, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_MachineSetting6", 106, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_MachineSetting7", 107, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_MachineSetting8", 108, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCSE_DistributionNumber[] = {
  {"CSE_DistributionNumOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_DistributionNumON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCSE_TextAngle[] = {
  {"CSE_TextAngle_P45", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_TextAngle_0", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_TextAngle_M45", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopySecurityTextSizeList[] = {
  {"CSE_TextSize_Small", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_TextSize_Normal", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_TextSize_Large", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCSE_CP_Color[] = {
  {"CSE_CP_Black", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Magenta", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Cyan", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCSE_CP_Placement[] = {
  {"CSE_CP_Front", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Back", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCopySecurityPatternList[] = {
  {"CSE_CP_Pattern1", 1, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Pattern2", 2, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Pattern3", 3, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Pattern4", 4, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Pattern5", 5, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Pattern6", 6, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Pattern7", 7, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_Pattern8", 8, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCSE_CP_Effect[] = {
  {"CSE_CP_EmbossText", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CSE_CP_EmbossBackground", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDeviceCopyProtectStringList[] = {
  {"CPDE_String1", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_String2", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_String3", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_String4", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_String5", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_String6", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_String7", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_String8", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Custom", 100, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDeviceCopyProtectTextSizeList[] = {
  {"CPDE_TextSize_Small", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_TextSize_Normal", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_TextSize_Large", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDeviceCopyProtectTextAngleList[] = {
  {"CPDE_TextAngle_P45", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_TextAngle_0", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_TextAngle_M45", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDeviceCopyProtectEffectList[] = {
  {"CPDE_EmbossText", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_EmbossBackground", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDeviceCopyProtectPlacementList[] = {
  {"CPDE_Front", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Back", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDeviceCopyProtectPatternList[] = {
  {"CPDE_Pattern1", 1, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Pattern2", 2, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Pattern3", 3, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Pattern4", 4, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Pattern5", 5, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Pattern6", 6, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Pattern7", 7, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Pattern8", 8, 1, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDeviceCopyProtectColorList[] = {
  {"CPDE_Black", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Magenta", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CPDE_Cyan", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColorSetting[] = {
  {"Color_Auto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Doc", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Photo", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Presen", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_DTP", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Web", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_CAD", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_ICM", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Custom", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColorModeNames[] = {
  {"Color_Auto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Doc", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Photo", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Presen", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_DTP", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Web", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_CAD", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_ICM", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Custom", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Color_Disable", 9, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTonerSave[] = {
  {"TonerSaveOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"TonerSaveON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPrintWithBlack[] = {
  {"PrintWithBlackOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PrintWithBlackON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kAutoTrapping[] = {
  {"AutoTrappingOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"AutoTrappingON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBlackOverPrint[] = {
  {"BlackOverPrintOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BlackOverPrintON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kBlackOverPrint_op[] = {
  {"BlackOverPrintText", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BlackOverPrintTextAndGraphics", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPoint4Character[] = {
  {"Point4CharacterOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Point4CharacterON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDiminBarcode[] = {
  {"DiminBarcodeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DiminBarcodeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColorSeparation[] = {
  {"ColorSeparationOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ColorSeparationON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGlossyMode[] = {
  {"GlossyModeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"GlossyModeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPattern[] = {
  {"Pattern_Fine", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Pattern_Coarse", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kEdgeTypeList[] = {
  {"EdgeB", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"EdgeC", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"EdgeD", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPrintWithBlack_op[] = {
  {"PrnBk_Text", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PrnBk_TextAndGraphics", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PrnBk_All", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImageCompression[] = {
  {"Comp_DeltaRow", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Comp_JPEG", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Comp_Reduction", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_Object[] = {
  {"ColAdj_AllObject", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ColAdj_EachObject", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_EachObject_op[] = {
  {"CM_ObjectText", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CM_ObjectPhoto", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CM_ObjectFigure", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_ColorMatchType[] = {
  {"CM_TypeAuto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CM_TypeVivid", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CM_TypePhoto", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"CM_TypeColor", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_PureBlack[] = {
  {"OT_Auto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_PureBlack_OFF", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_PureBlack_ON", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_Screen[] = {
  {"OT_ScreenAuto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_ScreenGrad", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_ScreenReso", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_ScreenHiReso", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_Screen2[] = {
  {"OT_Screen2Auto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_Screen2Grad", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_Screen2Reso", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_Screen2HiReso", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_Smoothing[] = {
  {"OT_SmoothAuto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_Smooth_OFF", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_SmoothDark", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_SmoothMedium", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OT_SmoothLight", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_MatchBalance[] = {
  {"Each_MB_Auto", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Each_MB_Text", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Each_MB_Photo", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_ScreenSmooth[] = {
  {"Each_SS_Auto", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Each_SS_Text", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Each_SS_Photo", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFontDownload[] = {
  {"FontDownloadAuto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OutlineDownload", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"BitmapDownload", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NativeTTDownload", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFontSubstitute[] = {
  {"FontSubstituteOFF", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FontSubstituteON", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kICM_Method[] = {
  {"ICM_Host", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ICM_Printer", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ICM_PrinterCalib", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kICM_Intent[] = {
  {"ICM_Pictures", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ICM_Graphics", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ICM_Proof", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ICM_Match", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kRGBSourceProfileTriples[] = {
  {"", 0, 0, 0, nullptr, {"Text_DeviceRGB", "Img_DeviceRGB", "Graph_DeviceRGB"}},
  {"", 1, 0, 0, nullptr, {"Text_sRGB", "Img_sRGB", "Graph_sRGB"}},
  {"", 128, 0, 0, nullptr, {"Text_AdobeRGB1998", "Img_AdobeRGB1998", "Graph_AdobeRGB1998"}},
  {"", 129, 0, 0, nullptr, {"Text_AppleRGB", "Img_AppleRGB", "Graph_AppleRGB"}},
  {"", 130, 0, 0, nullptr, {"Text_CIERGB", "Img_CIERGB", "Graph_CIERGB"}},
  {"", 131, 0, 0, nullptr, {"Text_ColorMatchRGB", "Img_ColorMatchRGB", "Graph_ColorMatchRGB"}},
  {"", 132, 0, 0, nullptr, {"Text_NTSC1953", "Img_NTSC1953", "Graph_NTSC1953"}},
  {"", 133, 0, 0, nullptr, {"Text_PAL", "Img_PAL", "Graph_PAL"}},
  {"", 134, 0, 0, nullptr, {"Text_SMPTE_C", "Img_SMPTE_C", "Graph_SMPTE_C"}},
  {"", 135, 0, 0, nullptr, {"Text_sRGB_MS", "Img_sRGB_MS", "Graph_sRGB_MS"}},
  {"", 136, 0, 0, nullptr, {"Text_WideGamutRGB", "Img_WideGamutRGB", "Graph_WideGamutRGB"}},
  {"", 137, 0, 0, nullptr, {"Text_SMPTE_240M", "Img_SMPTE_240M", "Graph_SMPTE_240M"}},
  {"", 138, 0, 0, nullptr, {"Text_EFIRGB", "Img_EFIRGB", "Graph_EFIRGB"}},
  {"", 139, 0, 0, nullptr, {"Text_sRGB_Standard", "Img_sRGB_Standard", "Graph_sRGB_Standard"}},
  {"", 140, 0, 0, nullptr, {"Text_ProPhotoRGB", "Img_ProPhotoRGB", "Graph_ProPhotoRGB"}},
  {"", 141, 0, 0, nullptr, {"Text_BlueAdjust", "Img_BlueAdjust", "Graph_BlueAdjust"}},
};
const ListEntrySource kRGBProf[] = {
  {"DeviceRGB", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"sRGB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTextRGBSourceProfileList[] = {
  {"Text_DeviceRGB", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_sRGB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_AdobeRGB1998", 128, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_AppleRGB", 129, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_CIERGB", 130, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_ColorMatchRGB", 131, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_NTSC1953", 132, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_PAL", 133, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_SMPTE_C", 134, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_sRGB_MS", 135, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_WideGamutRGB", 136, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_SMPTE_240M", 137, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_EFIRGB", 138, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_sRGB_Standard", 139, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_ProPhotoRGB", 140, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_BlueAdjust", 141, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImageRGBSourceProfileList[] = {
  {"Img_DeviceRGB", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_sRGB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_AdobeRGB1998", 128, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_AppleRGB", 129, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_CIERGB", 130, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_ColorMatchRGB", 131, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_NTSC1953", 132, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_PAL", 133, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_SMPTE_C", 134, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_sRGB_MS", 135, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_WideGamutRGB", 136, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_SMPTE_240M", 137, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_EFIRGB", 138, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_sRGB_Standard", 139, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_ProPhotoRGB", 140, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_BlueAdjust", 141, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGraphicsRGBSourceProfileList[] = {
  {"Graph_DeviceRGB", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_sRGB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_AdobeRGB1998", 128, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_AppleRGB", 129, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_CIERGB", 130, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_ColorMatchRGB", 131, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_NTSC1953", 132, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_PAL", 133, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_SMPTE_C", 134, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_sRGB_MS", 135, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_WideGamutRGB", 136, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_SMPTE_240M", 137, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_EFIRGB", 138, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_sRGB_Standard", 139, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_ProPhotoRGB", 140, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_BlueAdjust", 141, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kText_RGBProf[] = {
  {"Text_DeviceRGB", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_sRGB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImg_RGBProf[] = {
  {"Img_DeviceRGB", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_sRGB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGraph_RGBProf[] = {
  {"Graph_DeviceRGB", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_sRGB", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColorMatchingTriples[] = {
  {"", 0, 0, 0, nullptr, {"Text_Vivid", "Img_Vivid", "Graph_Vivid"}},
  {"", 1, 0, 0, nullptr, {"Text_Photographic", "Img_Photographic", "Graph_Photographic"}},
  {"", 2, 0, 0, nullptr, {"Text_Proof", "Img_Proof", "Graph_Proof"}},
  {"", 3, 0, 0, nullptr, {"Text_Match", "Img_Match", "Graph_Match"}},
};
const ListEntrySource kText_RGBColorMatch[] = {
  {"Text_Vivid", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_Photographic", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_Proof", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_Match", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImg_RGBColorMatch[] = {
  {"Img_Vivid", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_Photographic", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_Proof", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_Match", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGraph_RGBColorMatch[] = {
  {"Graph_Vivid", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_Photographic", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_Proof", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_Match", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kHalftoneTriples[] = {
  {"", 0, 0, 0, nullptr, {"Text_UltraDetail", "Img_UltraDetail", "Graph_UltraDetail"}},
  {"", 1, 0, 0, nullptr, {"Text_Detail", "Img_Detail", "Graph_Detail"}},
  {"", 2, 0, 0, nullptr, {"Text_Smooth", "Img_Smooth", "Graph_Smooth"}},
  {"", 3, 0, 0, nullptr, {"", "", "Graph_HalftoneText"}},
  {"", 4, 0, 0, nullptr, {"", "", "Graph_HalftoneImage"}},
};
const ListEntrySource kText_Halftone[] = {
  {"Text_UltraDetail", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_Detail", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_Smooth", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImg_Halftone[] = {
  {"Img_UltraDetail", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_Detail", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_Smooth", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGraph_Halftone[] = {
  {"Graph_HalftoneText", 3, 0, 0, u"Same as Text Setting", {nullptr, nullptr, nullptr}},
  {"Graph_HalftoneImage", 4, 0, 0, u"Same as Image Setting", {nullptr, nullptr, nullptr}},
  {"Graph_UltraDetail", 0, 0, 0, u"UltraDetail", {nullptr, nullptr, nullptr}},
  {"Graph_Detail", 1, 0, 0, u"Detail", {nullptr, nullptr, nullptr}},
  {"Graph_Smooth", 2, 0, 0, u"Smooth", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kRGBGrayTriples[] = {
  {"", 0, 0, 0, nullptr, {"Text_4Color", "Img_4Color", "Graph_4Color"}},
  {"", 1, 0, 0, nullptr, {"Text_BandG", "Img_BandG", "Graph_BandG"}},
  {"", 2, 0, 0, nullptr, {"Text_BlackOnly", "Img_BlackOnly", "Graph_BlackOnly"}},
};
const ListEntrySource kText_RGBGray[] = {
  {"Text_4Color", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_BandG", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_BlackOnly", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImg_RGBGray[] = {
  {"Img_4Color", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_BandG", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_BlackOnly", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGraph_RGBGray[] = {
  {"Graph_4Color", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_BandG", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_BlackOnly", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGraphics[] = {
  {"Graph_MatchText", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_MatchImage", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSimulationProf[] = {
  {"Simu_None", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Simu_SWOP", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Simu_Euroscale", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Simu_CommercialPress", 3, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Simu_TOYO", 4, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Simu_DIC", 5, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Simu_JapanColor", 6, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDestinationProf[] = {
  {"Dest_Auto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSimu_CMYKGray[] = {
  {"Simu_4Color", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Simu_BandG", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Simu_BlackOnly", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kText_Destination[] = {
  {"Text_DestAuto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImg_Destination[] = {
  {"Img_DestAuto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGraph_Destination[] = {
  {"Graph_DestAuto", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_RGBProf[] = {
  {"ColAdj_DeviceRGB", 0, 0, 0, nullptr, {"Text_DeviceRGB", "Img_DeviceRGB", "Graph_DeviceRGB"}},
  {"ColAdj_sRGB", 1, 0, 0, nullptr, {"Text_sRGB", "Img_sRGB", "Graph_sRGB"}},
  {"ColAdj_AppleRGB", 129, 0, 0, nullptr, {"Text_AppleRGB", "Img_AppleRGB", "Graph_AppleRGB"}},
  {"ColAdj_AdobeRGB1998", 128, 0, 0, nullptr, {"Text_AdobeRGB1998", "Img_AdobeRGB1998", "Graph_AdobeRGB1998"}},
  {"ColAdj_ColorMatchRGB", 131, 0, 0, nullptr, {"Text_ColorMatchRGB", "Img_ColorMatchRGB", "Graph_ColorMatchRGB"}},
  {"ColAdj_BlueAdjust", 141, 0, 0, nullptr, {"Text_BlueAdjust", "Img_BlueAdjust", "Graph_BlueAdjust"}},
  {"ColAdj_RGBProf_DL01", 256, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL02", 257, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL03", 258, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL04", 259, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL05", 260, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL06", 261, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL07", 262, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL08", 263, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL09", 264, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
  {"ColAdj_RGBProf_DL10", 265, 1, 0, nullptr, {"Text_RGBProfDL", "Img_RGBProfDL", "Graph_RGBProfDL"}},
};
const ListEntrySource kColAdj_DestinationProf[] = {
  {"ColAdj_DestAuto", 0, 0, 0, nullptr, {"Text_DestAuto", "Img_DestAuto", "Graph_DestAuto"}},
  {"ColAdj_DestProf_DL01", 128, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL02", 129, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL03", 130, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL04", 131, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL05", 132, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL06", 133, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL07", 134, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL08", 135, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL09", 136, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
  {"ColAdj_DestProf_DL10", 137, 1, 0, nullptr, {"Text_DestProfDL", "Img_DestProfDL", "Graph_DestProfDL"}},
};
const ListEntrySource kColAdj_SimulationProf[] = {
  {"ColAdj_Simu_None", 0, 0, 0, nullptr, {"Simu_None", "Simu_None", "Simu_None"}},
  {"ColAdj_Simu_SWOP", 1, 0, 0, nullptr, {"Simu_SWOP", "Simu_SWOP", "Simu_SWOP"}},
  {"ColAdj_Simu_Euroscale", 2, 0, 0, nullptr, {"Simu_Euroscale", "Simu_Euroscale", "Simu_Euroscale"}},
  {"ColAdj_Simu_CommercialPress", 3, 0, 0, nullptr, {"Simu_CommercialPress", "Simu_CommercialPress", "Simu_CommercialPress"}},
  {"ColAdj_Simu_TOYO", 4, 0, 0, nullptr, {"Simu_TOYO", "Simu_TOYO", "Simu_TOYO"}},
  {"ColAdj_Simu_DIC", 5, 0, 0, nullptr, {"Simu_DIC", "Simu_DIC", "Simu_DIC"}},
  {"ColAdj_Simu_AUTO", 7, 0, 0, nullptr, {"Simu_AUTO", "Simu_AUTO", "Simu_AUTO"}},
  {"ColAdj_Simu_JapanColor2001", 8, 0, 0, nullptr, {"Simu_JapanColor2001", "Simu_JapanColor2001", "Simu_JapanColor2001"}},
  {"ColAdj_SimuProf_DL01", 128, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL02", 129, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL03", 130, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL04", 131, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL05", 132, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL06", 133, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL07", 134, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL08", 135, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL09", 136, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
  {"ColAdj_SimuProf_DL10", 137, 1, 0, nullptr, {"Simu_SimProfDL", "Simu_SimProfDL", "Simu_SimProfDL"}},
};
const ListEntrySource kSimulationAutoList[] = {
  {"ColAdj_Simu_AUTO", 7, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ColAdj_Simu_JapanColor2001", 8, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_MatchPaperColor[] = {
  {"ColAdj_MatchPaperColorOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ColAdj_MatchPaperColorON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColAdj_Simu_CMYKGray[] = {
  {"ColAdj_Simu_4Color", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ColAdj_Simu_BandG", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ColAdj_Simu_BlackOnly", 2, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kRGBProfileListViewColumns[] = {
  {"Prof_RGBColor", 0, 0, 0, u"RGB Color", {nullptr, nullptr, nullptr}},
  {"Prof_Simulation", 0, 0, 0, u"Simulation", {nullptr, nullptr, nullptr}},
  {"Prof_Destination", 0, 0, 0, u"Destination", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kProfileFileListViewColumns[] = {
  {"Prof_FileNameList", 0, 0, 0, u"File Name", {nullptr, nullptr, nullptr}},
  {"Prof_ProfNameList", 0, 0, 0, u"Profile Name", {nullptr, nullptr, nullptr}},
  {"Prof_LocationList", 0, 0, 0, u"Location", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kImg_Edge[] = {
  {"Img_EdgeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Img_EdgeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kText_Edge[] = {
  {"Text_EdgeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Text_EdgeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kGraph_Edge[] = {
  {"Graph_EdgeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Graph_EdgeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kMatchPaperColor[] = {
  {"MatchPaperColorOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"MatchPaperColorON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kColorMatchingListViewColumns[] = {
  {"ColAdj_ColMatching", 0, 0, 0, u"Color Matching", {nullptr, nullptr, nullptr}},
  {"ColAdj_ColBalance", 0, 0, 0, u"Color Balance", {nullptr, nullptr, nullptr}},
  {"ColAdj_ColOther", 0, 0, 0, u"Color Other", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kUserAuthentication[] = {
  {"UserAuthenticationOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UserAuthenticationON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kAccountTrack[] = {
  {"AccountTrackOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"AccountTrackON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDepartmentPassword[] = {
  {"DepartmentPasswordOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"DepartmentPasswordON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kUserAuthentication_RB[] = {
  {"PublicUser", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RecipientUser", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kExcelJobCtrl[] = {
  {"ExcelJobCtrlOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ExcelJobCtrlON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOverlayForPPT[] = {
  {"OverlayForPPTOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OverlayForPPTON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kRectOutMode[] = {
  {"RectOutModeOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RectOutModeON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kRoundOffColorValue[] = {
  {"RoundOffColorValue_OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"RoundOffColorValue_ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kEmailNotify[] = {
  {"EmailNotifyOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"EmailNotifyON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource k2ColorGradation[] = {
  {"2ColorGradationOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"2ColorGradationON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kChkBlankRatio[] = {
  {"ChkBlankRatioOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ChkBlankRatioON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kChkBlankRatio_op[] = {
  {"ChkBlankRatio_75", 75, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ChkBlankRatio_50", 50, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kAuthUseEngine[] = {
  {"AuthUseEngine_OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"AuthUseEngine_ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kEncryptionKey[] = {
  {"EncryptionKeyOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"EncryptionKeyON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kWebConnectionList[] = {
  {"Orvessa", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kTrayMediaListViewColumns[] = {
  {"MediaTypeList_Tray", 0, 0, 0, u"Tray", {nullptr, nullptr, nullptr}},
  {"MediaTypeList_Size", 0, 0, 0, u"Size", {nullptr, nullptr, nullptr}},
  {"MediaTypeList_Orient", 0, 0, 0, u"Orientation", {nullptr, nullptr, nullptr}},
  {"MediaTypeList_Type", 0, 0, 0, u"Type", {nullptr, nullptr, nullptr}},
  {"MediaTypeList_Weight", 0, 0, 0, u"Weight", {nullptr, nullptr, nullptr}},
  {"MediaTypeList_Color", 0, 0, 0, u"Color", {nullptr, nullptr, nullptr}},
  {"MediaTypeList_Hole", 0, 0, 0, u"Hole", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kCustomMediaListViewColumns[] = {
  {"CustomMediaList_ID", 0, 0, 0, u"No.", {nullptr, nullptr, nullptr}},
  {"CustomMediaList_Name", 0, 0, 0, u"Custom Media Name", {nullptr, nullptr, nullptr}},
  {"CustomMediaList_Type", 0, 0, 0, u"Paper Type", {nullptr, nullptr, nullptr}},
};
const ListEntrySource kEMFSpool[] = {
  {"EMFSpoolOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"EMFSpoolON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kFixSecurePrint[] = {
  {"FixSecurePrintOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"FixSecurePrintON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPopupUserSettingDlg[] = {
  {"PopupUserSettingDlgOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PopupUserSettingDlgON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kDisplayConstMsg[] = {
  {"Off", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"On", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kUseServerForm[] = {
  {"Off", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"On", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kVerifyAuthentic[] = {
  {"VerifyAuthenticOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"VerifyAuthenticON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPopupAuthenticDlg[] = {
  {"PopupAuthenticDlgOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"PopupAuthenticDlgON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kSharedOverlayList[] = {
  {"Overlay_SharedOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Overlay_SharedON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kPaper_Unit[] = {
  {"Paper_MM", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"Paper_Inch", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kOutputMethodPreserve[] = {
  {"OutputMethodPreserveOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"OutputMethodPreserveON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kChkWakeUpDevice[] = {
  {"ChkWakeUpDeviceOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"ChkWakeUpDeviceON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kUserAuthentic_NoPassWord[] = {
  {"UserAuthentic_NoPassWord_OFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"UserAuthentic_NoPassWord_ON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
const ListEntrySource kNumbering[] = {
  {"NumberingOFF", 0, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
  {"NumberingON", 1, 0, 0, nullptr, {nullptr, nullptr, nullptr}},
};
}  // namespace

constexpr BuiltinListDef kBuiltinLists[kBuiltinListCount] = {
  {"Orientation", ListKind::Option, 0, 0, kOptionIconWarning, kOrientation, std::size(kOrientation), "Orientation", nullptr, nullptr},
  {"Zoom", ListKind::Option, 0, 0, kOptionIconWarning, kZoom, std::size(kZoom), "Zoom", nullptr, nullptr},
  {"JobOffset", ListKind::Option, 0, 0, kOptionIconWarning, kJobOffset, std::size(kJobOffset), "JobOffset", nullptr, nullptr},
  {"PaperOption1", ListKind::Option, 0, 0, kOptionIconWarning, kPaperOption1, std::size(kPaperOption1), "PaperOption1", nullptr, nullptr},
  {"PaperOption2", ListKind::Option, 0, 0, kOptionIconWarning, kPaperOption2, std::size(kPaperOption2), "PaperOption2", nullptr, nullptr},
  {"FullBleed", ListKind::Option, 0, 0, kOptionIconWarning, kFullBleed, std::size(kFullBleed), "FullBleed", nullptr, nullptr},
  {"JobName", ListKind::Option, 0, 0, kOptionIconWarning, kJobName, std::size(kJobName), "JobName", nullptr, nullptr},
  {"HidePassword", ListKind::Option, 0, 0, kOptionIconWarning, kHidePassword, std::size(kHidePassword), "HidePassword", nullptr, nullptr},
  {"ServerSetting", ListKind::OptionTextEx, 22, 0, kOptionIconWarning, kServerSetting, std::size(kServerSetting), "ServerSetting", nullptr, nullptr},
  {"time-zone list", ListKind::OptionText, 0, 0, kOptionIconWarning, kTimeZoneList, std::size(kTimeZoneList), nullptr, nullptr, nullptr},
  {"InterimSSC list", ListKind::OptionText, 0, 0, kOptionIconWarning, kInterimSSCList, std::size(kInterimSSCList), nullptr, nullptr, "InterimSSC"},
  {"DeferredMediaSelection list", ListKind::Option, 0, 0, kOptionIconWarning, kDeferredMediaSelectionList, std::size(kDeferredMediaSelectionList), nullptr, nullptr, nullptr},
  {"Nup", ListKind::Option, 0, 0, kOptionIconWarning, kNup, std::size(kNup), "Nup", nullptr, nullptr},
  {"Nup_op", ListKind::OptionTextEx, 11, 0, kOptionIconWarning, kNup_op, std::size(kNup_op), "Nup_op", nullptr, nullptr},
  {"first N-up alternate list", ListKind::OptionTextEx, 0, 0, kOptionIconWarning, kFirstNUpAlternateList, std::size(kFirstNUpAlternateList), nullptr, nullptr, nullptr},
  {"second N-up alternate list", ListKind::OptionTextEx, 0, 0, kOptionIconWarning, kSecondNUpAlternateList, std::size(kSecondNUpAlternateList), nullptr, nullptr, nullptr},
  {"third N-up alternate list", ListKind::OptionTextEx, 0, 0, kOptionIconWarning, kThirdNUpAlternateList, std::size(kThirdNUpAlternateList), nullptr, nullptr, nullptr},
  {"Combination", ListKind::Option, 0, 0, kOptionIconWarning, kCombination, std::size(kCombination), "Combination", nullptr, nullptr},
  {"BindingEdge", ListKind::OptionText, 0, 0, kOptionIconWarning, kBindingEdge, std::size(kBindingEdge), "BindingEdge", nullptr, nullptr},
  {"left-binding edge list", ListKind::OptionText, 5, 0, kOptionIconWarning, kLeftBindingEdgeList, std::size(kLeftBindingEdgeList), nullptr, nullptr, nullptr},
  {"top-binding edge list", ListKind::OptionText, 5, 0, kOptionIconWarning, kTopBindingEdgeList, std::size(kTopBindingEdgeList), nullptr, nullptr, nullptr},
  {"MFP binding edge list", ListKind::OptionText, 0, 0, kOptionIconWarning, kMFPBindingEdgeList, std::size(kMFPBindingEdgeList), nullptr, nullptr, "BindingEdge_MFP"},
  {"DoubleSides", ListKind::Duplex, 0, 0, kOptionIconWarning, kDoubleSides, std::size(kDoubleSides), "DoubleSides", nullptr, nullptr},
  {"AdhesiveBind", ListKind::Option, 0, 0, kOptionIconWarning, kAdhesiveBind, std::size(kAdhesiveBind), "AdhesiveBind", nullptr, nullptr},
  {"BindingShift", ListKind::Option, 0, 0, kOptionIconWarning, kBindingShift, std::size(kBindingShift), "BindingShift", nullptr, nullptr},
  {"ImageShift", ListKind::Option, 0, 0, kOptionIconWarning, kImageShift, std::size(kImageShift), "ImageShift", nullptr, nullptr},
  {"Rotate180", ListKind::Option, 0, 0, kOptionIconWarning, kRotate180, std::size(kRotate180), "Rotate180", nullptr, nullptr},
  {"SaveBlankPaper", ListKind::Option, 0, 0, kOptionIconWarning, kSaveBlankPaper, std::size(kSaveBlankPaper), "SaveBlankPaper", nullptr, nullptr},
  {"Chapter", ListKind::Option, 0, 0, kOptionIconWarning, kChapter, std::size(kChapter), "Chapter", nullptr, nullptr},
  {"NupStyle", ListKind::OptionText, 13, 0, kOptionIconWarning, kNupStyle, std::size(kNupStyle), "NupStyle", nullptr, nullptr},
  {"horizontal N-up order list", ListKind::OptionText, 0, 0, kOptionIconWarning, kHorizontalNUpOrderList, std::size(kHorizontalNUpOrderList), nullptr, nullptr, nullptr},
  {"vertical N-up order list", ListKind::OptionText, 0, 0, kOptionIconWarning, kVerticalNUpOrderList, std::size(kVerticalNUpOrderList), nullptr, nullptr, nullptr},
  {"four-way N-up order list", ListKind::OptionText, 0, 0, kOptionIconWarning, kFourWayNUpOrderList, std::size(kFourWayNUpOrderList), nullptr, nullptr, nullptr},
  {"BorderLine", ListKind::Option, 0, 0, kOptionIconWarning, kBorderLine, std::size(kBorderLine), "BorderLine", nullptr, nullptr},
  {"BorderLine_op", ListKind::OptionText, 0, 0, kOptionIconWarning, kBorderLine_op, std::size(kBorderLine_op), "BorderLine_op", nullptr, nullptr},
  {"PosterMarginLine", ListKind::Option, 0, 0, kOptionIconWarning, kPosterMarginLine, std::size(kPosterMarginLine), "PosterMarginLine", nullptr, nullptr},
  {"portrait booklet binding list", ListKind::OptionText, 0, 0, kOptionIconWarning, kPortraitBookletBindingList, std::size(kPortraitBookletBindingList), nullptr, nullptr, "BookletBinding_Port"},
  {"landscape booklet binding list", ListKind::OptionText, 0, 0, kOptionIconWarning, kLandscapeBookletBindingList, std::size(kLandscapeBookletBindingList), nullptr, nullptr, "BookletBinding_Land"},
  {"BookletBorder", ListKind::Option, 0, 0, kOptionIconWarning, kBookletBorder, std::size(kBookletBorder), "BookletBorder", nullptr, nullptr},
  {"BindShift_Mode", ListKind::Option, 0, 0, kOptionIconWarning, kBindShift_Mode, std::size(kBindShift_Mode), "BindShift_Mode", nullptr, nullptr},
  {"BindShift_Same", ListKind::Option, 0, 0, kOptionIconWarning, kBindShift_Same, std::size(kBindShift_Same), "BindShift_Same", nullptr, nullptr},
  {"BindShift_Unit", ListKind::Option, 0, 0, kOptionIconWarning, kBindShift_Unit, std::size(kBindShift_Unit), "BindShift_Unit", nullptr, nullptr},
  {"ImgShiftMFP_Setup", ListKind::Option, 0, 0, kOptionIconWarning, kImgShiftMFP_Setup, std::size(kImgShiftMFP_Setup), "ImgShiftMFP_Setup", nullptr, nullptr},
  {"ImgShiftMFP_FrontH_op", ListKind::Option, 0, 0, kOptionIconWarning, kImgShiftMFP_FrontH_op, std::size(kImgShiftMFP_FrontH_op), "ImgShiftMFP_FrontH_op", nullptr, nullptr},
  {"ImgShiftMFP_FrontV_op", ListKind::Option, 0, 0, kOptionIconWarning, kImgShiftMFP_FrontV_op, std::size(kImgShiftMFP_FrontV_op), "ImgShiftMFP_FrontV_op", nullptr, nullptr},
  {"ImgShiftMFP_BackH_op", ListKind::Option, 0, 0, kOptionIconWarning, kImgShiftMFP_BackH_op, std::size(kImgShiftMFP_BackH_op), "ImgShiftMFP_BackH_op", nullptr, nullptr},
  {"ImgShiftMFP_BackV_op", ListKind::Option, 0, 0, kOptionIconWarning, kImgShiftMFP_BackV_op, std::size(kImgShiftMFP_BackV_op), "ImgShiftMFP_BackV_op", nullptr, nullptr},
  {"ImgShiftMFP_Auto", ListKind::Option, 0, 0, kOptionIconWarning, kImgShiftMFP_Auto, std::size(kImgShiftMFP_Auto), "ImgShiftMFP_Auto", nullptr, nullptr},
  {"ImgShiftMFP_Unit", ListKind::Option, 0, 0, kOptionIconWarning, kImgShiftMFP_Unit, std::size(kImgShiftMFP_Unit), "ImgShiftMFP_Unit", nullptr, nullptr},
  {"PrintPosition", ListKind::Option, 0, 0, kOptionIconWarning, kPrintPosition, std::size(kPrintPosition), "PrintPosition", nullptr, nullptr},
  {"Staple", ListKind::Option, 0, 0, kOptionIconWarning, kStaple, std::size(kStaple), "Staple", nullptr, nullptr},
  {"HolePunch", ListKind::Option, 0, 0, kOptionIconWarning, kHolePunch, std::size(kHolePunch), "HolePunch", nullptr, nullptr},
  {"CenterStaple", ListKind::Option, 0, 0, kOptionIconWarning, kCenterStaple, std::size(kCenterStaple), "CenterStaple", nullptr, nullptr},
  {"CenterErase", ListKind::Option, 0, 0, kOptionIconWarning, kCenterErase, std::size(kCenterErase), "CenterErase", nullptr, nullptr},
  {"Folding", ListKind::Option, 0, 0, kOptionIconWarning, kFolding, std::size(kFolding), "Folding", nullptr, nullptr},
  {"Trim", ListKind::Option, 0, 0, kOptionIconWarning, kTrim, std::size(kTrim), "Trim", nullptr, nullptr},
  {"DivideOutput", ListKind::Option, 0, 0, kOptionIconWarning, kDivideOutput, std::size(kDivideOutput), "DivideOutput", nullptr, nullptr},
  {"PileMode", ListKind::Option, 0, 0, kOptionIconWarning, kPileMode, std::size(kPileMode), "PileMode", nullptr, nullptr},
  {"Tandem", ListKind::Option, 0, 0, kOptionIconWarning, kTandem, std::size(kTandem), "Tandem", nullptr, nullptr},
  {"PerfectBinding", ListKind::Option, 0, 0, kOptionIconWarning, kPerfectBinding, std::size(kPerfectBinding), "PerfectBinding", nullptr, nullptr},
  {"PBCoverMode", ListKind::OptionText, 0, 0, kOptionIconWarning, kPBCoverMode, std::size(kPBCoverMode), "PBCoverMode", nullptr, nullptr},
  {"PBCoverTray", ListKind::OptionText, 0, 0, kOptionIconWarning, kPBCoverTray, std::size(kPBCoverTray), "PBCoverTray", nullptr, nullptr},
  {"PBCoverDuplex", ListKind::Option, 0, 0, kOptionIconWarning, kPBCoverDuplex, std::size(kPBCoverDuplex), "PBCoverDuplex", nullptr, nullptr},
  {"PBCoverTriming", ListKind::Option, 0, 0, kOptionIconWarning, kPBCoverTriming, std::size(kPBCoverTriming), "PBCoverTriming", nullptr, nullptr},
  {"PerfectBinding_Unit", ListKind::Option, 0, 0, kOptionIconWarning, kPerfectBinding_Unit, std::size(kPerfectBinding_Unit), "PerfectBinding_Unit", nullptr, nullptr},
  {"TABImageShift_Unit", ListKind::Option, 0, 0, kOptionIconWarning, kTABImageShift_Unit, std::size(kTABImageShift_Unit), "TABImageShift_Unit", nullptr, nullptr},
  {"first combination alternate list", ListKind::Option, 5, 0, kOptionIconWarning, kFirstCombinationAlternateList, std::size(kFirstCombinationAlternateList), nullptr, nullptr, nullptr},
  {"second combination alternate list", ListKind::Option, 5, 0, kOptionIconWarning, kSecondCombinationAlternateList, std::size(kSecondCombinationAlternateList), nullptr, nullptr, nullptr},
  {"FrontCover", ListKind::Option, 0, 0, kOptionIconWarning, kFrontCover, std::size(kFrontCover), "FrontCover", nullptr, nullptr},
  {"FrontCover_op", ListKind::OptionText, 0, 0, kOptionIconWarning, kFrontCover_op, std::size(kFrontCover_op), "FrontCover_op", nullptr, nullptr},
  {"front cover PJL alternate list", ListKind::OptionText, 0, 0, kOptionIconWarning, kFrontCoverPJLAlternateList, std::size(kFrontCoverPJLAlternateList), nullptr, nullptr, "FrontCover"},
  {"BackCover", ListKind::Option, 0, 0, kOptionIconWarning, kBackCover, std::size(kBackCover), "BackCover", nullptr, nullptr},
  {"BackCover_op", ListKind::OptionText, 0, 0, kOptionIconWarning, kBackCover_op, std::size(kBackCover_op), "BackCover_op", nullptr, nullptr},
  {"back cover PJL alternate list", ListKind::OptionText, 0, 0, kOptionIconWarning, kBackCoverPJLAlternateList, std::size(kBackCoverPJLAlternateList), nullptr, nullptr, "BackCover"},
  {"SeparatePage", ListKind::Option, 0, 0, kOptionIconWarning, kSeparatePage, std::size(kSeparatePage), "SeparatePage", nullptr, nullptr},
  {"SeparatePage_op", ListKind::OptionText, 4, 0, kOptionIconWarning, kSeparatePage_op, std::size(kSeparatePage_op), "SeparatePage_op", nullptr, nullptr},
  {"OHP_Interleave", ListKind::Option, 0, 0, kOptionIconWarning, kOHP_Interleave, std::size(kOHP_Interleave), "OHP_Interleave", nullptr, nullptr},
  {"CarbonCopy", ListKind::Option, 0, 0, kOptionIconWarning, kCarbonCopy, std::size(kCarbonCopy), "CarbonCopy", nullptr, nullptr},
  {"CC_CopyTray1", ListKind::Option, 0, 0, kOptionIconWarning, kCC_CopyTray1, std::size(kCC_CopyTray1), "CC_CopyTray1", nullptr, nullptr},
  {"CC_CopyTray2", ListKind::Option, 0, 0, kOptionIconWarning, kCC_CopyTray2, std::size(kCC_CopyTray2), "CC_CopyTray2", nullptr, nullptr},
  {"CC_CopyTray3", ListKind::Option, 0, 0, kOptionIconWarning, kCC_CopyTray3, std::size(kCC_CopyTray3), "CC_CopyTray3", nullptr, nullptr},
  {"CC_CopyTray4", ListKind::Option, 0, 0, kOptionIconWarning, kCC_CopyTray4, std::size(kCC_CopyTray4), "CC_CopyTray4", nullptr, nullptr},
  {"CC_CopyTray5", ListKind::Option, 0, 0, kOptionIconWarning, kCC_CopyTray5, std::size(kCC_CopyTray5), "CC_CopyTray5", nullptr, nullptr},
  {"CC_CopyTrayLCT", ListKind::Option, 0, 0, kOptionIconWarning, kCC_CopyTrayLCT, std::size(kCC_CopyTrayLCT), "CC_CopyTrayLCT", nullptr, nullptr},
  {"CC_CopyTrayManual", ListKind::Option, 0, 0, kOptionIconWarning, kCC_CopyTrayManual, std::size(kCC_CopyTrayManual), "CC_CopyTrayManual", nullptr, nullptr},
  {"CC_CopyOrder", ListKind::Option, 0, 0, kOptionIconWarning, kCC_CopyOrder, std::size(kCC_CopyOrder), "CC_CopyOrder", nullptr, nullptr},
  {"PerPageSetting", ListKind::Option, 0, 0, kOptionIconWarning, kPerPageSetting, std::size(kPerPageSetting), "PerPageSetting", nullptr, nullptr},
  {"per-page list names", ListKind::OptionText, 11, 0, kOptionIconInformation, kPerPageListNames, std::size(kPerPageListNames), nullptr, nullptr, "PerPageSetting"},
  {"PIFrontCover", ListKind::Option, 0, 0, kOptionIconWarning, kPIFrontCover, std::size(kPIFrontCover), "PIFrontCover", nullptr, nullptr},
  {"PIBackCover", ListKind::Option, 0, 0, kOptionIconWarning, kPIBackCover, std::size(kPIBackCover), "PIBackCover", nullptr, nullptr},
  {"per-page column feature table", ListKind::SubFeature, 0, 0, kOptionIconWarning, kPerPageColumnFeatureTable, std::size(kPerPageColumnFeatureTable), nullptr, nullptr, nullptr},
  {"PerPageListStapleEnd", ListKind::OptionText, 3, 0, kOptionIconWarning, kPerPageListStapleEnd, std::size(kPerPageListStapleEnd), "PerPageListStapleEnd", "PerPageListStapleEnd", nullptr},
  {"PerPageListHolePunch", ListKind::OptionText, 4, 0, kOptionIconWarning, kPerPageListHolePunch, std::size(kPerPageListHolePunch), "PerPageListHolePunch", "PerPageListHolePunch", nullptr},
  {"PerPageListTabPaper", ListKind::OptionText, 3, 0, kOptionIconWarning, kPerPageListTabPaper, std::size(kPerPageListTabPaper), "PerPageListTabPaper", "PerPageListTabPaper", nullptr},
  {"per-page list view columns", ListKind::ColumnWidthText, 0, 0, kOptionIconWarning, kPerPageListViewColumns, std::size(kPerPageListViewColumns), nullptr, nullptr, nullptr},
  {"tab paper view texts", ListKind::ColumnText, 0, 0, kOptionIconWarning, kTabPaperViewTexts, std::size(kTabPaperViewTexts), nullptr, nullptr, nullptr},
  {"tab count list", ListKind::OptionText, 15, 0, kOptionIconWarning, kTabCountList, std::size(kTabCountList), nullptr, nullptr, "TabPaperNumofTab"},
  {"tab position list", ListKind::OptionText, 17, 0, kOptionIconWarning, kTabPositionList, std::size(kTabPositionList), nullptr, "PerPageListCaption", "PerPageTabPosition"},
  {"tab text orientation list", ListKind::OptionText, 4, 0, kOptionIconWarning, kTabTextOrientationList, std::size(kTabTextOrientationList), nullptr, nullptr, "TabTextOrientation"},
  {"tab text vertical position list", ListKind::OptionText, 4, 0, kOptionIconWarning, kTabTextVerticalPositionList, std::size(kTabTextVerticalPositionList), nullptr, nullptr, "TabTextPositionV"},
  {"tab text horizontal position list", ListKind::OptionText, 4, 0, kOptionIconWarning, kTabTextHorizontalPositionList, std::size(kTabTextHorizontalPositionList), nullptr, nullptr, "TabTextPositionH"},
  {"tab text font style list", ListKind::OptionText, 5, 0, kOptionIconWarning, kTabTextFontStyleList, std::size(kTabTextFontStyleList), nullptr, nullptr, "TabTextFontStyle"},
  {"tab text colour list", ListKind::OptionText, 16, 0, kOptionIconWarning, kTabTextColorList, std::size(kTabTextColorList), nullptr, nullptr, "TabTextColor"},
  {"Overlay", ListKind::Option, 0, 0, kOptionIconWarning, kOverlay, std::size(kOverlay), "Overlay", nullptr, nullptr},
  {"Overlay_op", ListKind::Option, 0, 0, kOptionIconWarning, kOverlay_op, std::size(kOverlay_op), "Overlay_op", nullptr, nullptr},
  {"Ovl_Pages", ListKind::OptionText, 6, 0, kOptionIconWarning, kOvl_Pages, std::size(kOvl_Pages), "Ovl_Pages", nullptr, nullptr},
  {"Ovl_Placement", ListKind::OptionText, 4, 0, kOptionIconWarning, kOvl_Placement, std::size(kOvl_Placement), "Ovl_Placement", nullptr, nullptr},
  {"Ovl_Create", ListKind::Option, 0, 0, kOptionIconWarning, kOvl_Create, std::size(kOvl_Create), "Ovl_Create", nullptr, nullptr},
  {"Overlay_Switch", ListKind::OptionText, 6, 0, kOptionIconWarning, kOverlay_Switch, std::size(kOverlay_Switch), "Overlay_Switch", nullptr, nullptr},
  {"overlay form list view columns", ListKind::ColumnText, 0, 0, kOptionIconWarning, kOverlayFormListViewColumns, std::size(kOverlayFormListViewColumns), nullptr, nullptr, nullptr},
  {"DevOvlSurfacePrint", ListKind::Option, 0, 0, kOptionIconWarning, kDevOvlSurfacePrint, std::size(kDevOvlSurfacePrint), "DevOvlSurfacePrint", nullptr, nullptr},
  {"DevOvlSurfaceSelName", ListKind::OptionText, 0, 0, kOptionIconWarning, kDevOvlSurfaceSelName, std::size(kDevOvlSurfaceSelName), "DevOvlSurfaceSelName", nullptr, nullptr},
  {"DevOvlSurfaceSelColor", ListKind::OptionText, 0, 0, kOptionIconWarning, kDevOvlSurfaceSelColor, std::size(kDevOvlSurfaceSelColor), "DevOvlSurfaceSelColor", nullptr, nullptr},
  {"DevOvlSurfaceSelPlacement", ListKind::OptionText, 0, 0, kOptionIconWarning, kDevOvlSurfaceSelPlacement, std::size(kDevOvlSurfaceSelPlacement), "DevOvlSurfaceSelPlacement", nullptr, nullptr},
  {"DevOvlBackPrint", ListKind::Option, 0, 0, kOptionIconWarning, kDevOvlBackPrint, std::size(kDevOvlBackPrint), "DevOvlBackPrint", nullptr, nullptr},
  {"DevOvlBackSelName", ListKind::OptionText, 0, 0, kOptionIconWarning, kDevOvlBackSelName, std::size(kDevOvlBackSelName), "DevOvlBackSelName", nullptr, nullptr},
  {"DevOvlBackSelColor", ListKind::OptionText, 0, 0, kOptionIconWarning, kDevOvlBackSelColor, std::size(kDevOvlBackSelColor), "DevOvlBackSelColor", nullptr, nullptr},
  {"DevOvlBackSelPlacement", ListKind::OptionText, 0, 0, kOptionIconWarning, kDevOvlBackSelPlacement, std::size(kDevOvlBackSelPlacement), "DevOvlBackSelPlacement", nullptr, nullptr},
  {"DevOvlSameSurface", ListKind::Option, 0, 0, kOptionIconWarning, kDevOvlSameSurface, std::size(kDevOvlSameSurface), "DevOvlSameSurface", nullptr, nullptr},
  {"DevOvlPages", ListKind::OptionText, 0, 0, kOptionIconWarning, kDevOvlPages, std::size(kDevOvlPages), "DevOvlPages", nullptr, nullptr},
  {"Ovl_OtherPages", ListKind::Option, 0, 0, kOptionIconWarning, kOvl_OtherPages, std::size(kOvl_OtherPages), "Ovl_OtherPages", nullptr, nullptr},
  {"built-in watermarks", ListKind::Watermarks, 0, 8980, kOptionIconWarning, nullptr, 0, nullptr, nullptr, nullptr},
  {"Watermark", ListKind::Option, 0, 0, kOptionIconWarning, kWatermark, std::size(kWatermark), "Watermark", nullptr, nullptr},
  {"Watermark_op", ListKind::Option, 0, 0, kOptionIconWarning, kWatermark_op, std::size(kWatermark_op), "Watermark_op", nullptr, nullptr},
  {"WM_Transparent", ListKind::Option, 0, 0, kOptionIconWarning, kWM_Transparent, std::size(kWM_Transparent), "WM_Transparent", nullptr, nullptr},
  {"WM_FirstPage", ListKind::Option, 0, 0, kOptionIconWarning, kWM_FirstPage, std::size(kWM_FirstPage), "WM_FirstPage", nullptr, nullptr},
  {"WM_Repeat", ListKind::Option, 0, 0, kOptionIconWarning, kWM_Repeat, std::size(kWM_Repeat), "WM_Repeat", nullptr, nullptr},
  {"HeaderFooter", ListKind::Option, 0, 0, kOptionIconWarning, kHeaderFooter, std::size(kHeaderFooter), "HeaderFooter", nullptr, nullptr},
  {"HFE_SelectDevSetting", ListKind::OptionTextEx, 21, 0, kOptionIconWarning, kHFE_SelectDevSetting, std::size(kHFE_SelectDevSetting), "HFE_SelectDevSetting", nullptr, nullptr},
  {"user header/footer device setting list", ListKind::ZeroBlock, 0, 3066, kOptionIconWarning, nullptr, 0, nullptr, nullptr, nullptr},
  {"HFE_PrintHeader", ListKind::Option, 0, 0, kOptionIconWarning, kHFE_PrintHeader, std::size(kHFE_PrintHeader), "HFE_PrintHeader", nullptr, nullptr},
  {"HFE_PrintFooter", ListKind::Option, 0, 0, kOptionIconWarning, kHFE_PrintFooter, std::size(kHFE_PrintFooter), "HFE_PrintFooter", nullptr, nullptr},
  {"HFE_PagetoPrint", ListKind::OptionText, 0, 0, kOptionIconWarning, kHFE_PagetoPrint, std::size(kHFE_PagetoPrint), "HFE_PagetoPrint", nullptr, nullptr},
  {"HFE_TextColor", ListKind::OptionText, 0, 0, kOptionIconWarning, kHFE_TextColor, std::size(kHFE_TextColor), "HFE_TextColor", nullptr, nullptr},
  {"HFE_HeaderPosition", ListKind::OptionText, 4, 0, kOptionIconWarning, kHFE_HeaderPosition, std::size(kHFE_HeaderPosition), "HFE_HeaderPosition", nullptr, nullptr},
  {"HFE_FooterPosition", ListKind::OptionText, 4, 0, kOptionIconWarning, kHFE_FooterPosition, std::size(kHFE_FooterPosition), "HFE_FooterPosition", nullptr, nullptr},
  {"CopyProtect", ListKind::Option, 0, 0, kOptionIconWarning, kCopyProtect, std::size(kCopyProtect), "CopyProtect", nullptr, nullptr},
  {"DateTime", ListKind::Option, 0, 0, kOptionIconWarning, kDateTime, std::size(kDateTime), "DateTime", nullptr, nullptr},
  {"PageNumber", ListKind::Option, 0, 0, kOptionIconWarning, kPageNumber, std::size(kPageNumber), "PageNumber", nullptr, nullptr},
  {"CPE_DistributionNumber", ListKind::Option, 0, 0, kOptionIconWarning, kCPE_DistributionNumber, std::size(kCPE_DistributionNumber), "CPE_DistributionNumber", nullptr, nullptr},
  {"WM_Style", ListKind::OptionText, 5, 0, kOptionIconWarning, kWM_Style, std::size(kWM_Style), "WM_Style", nullptr, nullptr},
  {"WM_Color", ListKind::OptionText, 9, 0, kOptionIconWarning, kWM_Color, std::size(kWM_Color), "WM_Color", nullptr, nullptr},
  {"WM_Box", ListKind::OptionText, 4, 0, kOptionIconWarning, kWM_Box, std::size(kWM_Box), "WM_Box", nullptr, nullptr},
  {"font names", ListKind::FontNames, 0, 2048, kOptionIconWarning, kFontNames, std::size(kFontNames), nullptr, nullptr, nullptr},
  {"WM_Sharing", ListKind::Option, 0, 0, kOptionIconWarning, kWM_Sharing, std::size(kWM_Sharing), "WM_Sharing", nullptr, nullptr},
  {"HF_Numbering", ListKind::Option, 0, 0, kOptionIconWarning, kHF_Numbering, std::size(kHF_Numbering), "HF_Numbering", nullptr, nullptr},
  {"HF_Type", ListKind::OptionText, 3, 0, kOptionIconWarning, kHF_Type, std::size(kHF_Type), "HF_Type", nullptr, nullptr},
  {"HF_PagetoPrint", ListKind::OptionText, 3, 0, kOptionIconWarning, kHF_PagetoPrint, std::size(kHF_PagetoPrint), "HF_PagetoPrint", nullptr, nullptr},
  {"HF_Color", ListKind::OptionText, 0, 0, kOptionIconWarning, kHF_Color, std::size(kHF_Color), "HF_Color", nullptr, nullptr},
  {"NME_Type", ListKind::OptionText, 0, 0, kOptionIconWarning, kNME_Type, std::size(kNME_Type), "NME_Type", nullptr, nullptr},
  {"NME_PagetoPrint", ListKind::OptionText, 0, 0, kOptionIconWarning, kNME_PagetoPrint, std::size(kNME_PagetoPrint), "NME_PagetoPrint", nullptr, nullptr},
  {"NME_Color", ListKind::OptionText, 0, 0, kOptionIconWarning, kNME_Color, std::size(kNME_Color), "NME_Color", nullptr, nullptr},
  {"HF_DateTime", ListKind::Option, 0, 0, kOptionIconWarning, kHF_DateTime, std::size(kHF_DateTime), "HF_DateTime", nullptr, nullptr},
  {"HF_DatePagetoPrint", ListKind::OptionText, 3, 0, kOptionIconWarning, kHF_DatePagetoPrint, std::size(kHF_DatePagetoPrint), "HF_DatePagetoPrint", nullptr, nullptr},
  {"HF_PageNumber", ListKind::Option, 0, 0, kOptionIconWarning, kHF_PageNumber, std::size(kHF_PageNumber), "HF_PageNumber", nullptr, nullptr},
  {"HF_PrintPage", ListKind::OptionText, 4, 0, kOptionIconWarning, kHF_PrintPage, std::size(kHF_PrintPage), "HF_PrintPage", nullptr, nullptr},
  {"date format list", ListKind::OptionText, 0, 0, kOptionIconWarning, kDateFormatList, std::size(kDateFormatList), nullptr, nullptr, "DateFormat"},
  {"time format list", ListKind::OptionText, 0, 0, kOptionIconWarning, kTimeFormatList, std::size(kTimeFormatList), nullptr, nullptr, "TimeFormat"},
  {"date/time print switch list", ListKind::OptionText, 0, 0, kOptionIconWarning, kDateTimePrintSwitchList, std::size(kDateTimePrintSwitchList), nullptr, nullptr, nullptr},
  {"DPE_DateTimePagetoPrint", ListKind::OptionText, 0, 0, kOptionIconWarning, kDPE_DateTimePagetoPrint, std::size(kDPE_DateTimePagetoPrint), "DPE_DateTimePagetoPrint", nullptr, nullptr},
  {"DPE_DateTimeColor", ListKind::OptionText, 0, 0, kOptionIconWarning, kDPE_DateTimeColor, std::size(kDPE_DateTimeColor), "DPE_DateTimeColor", nullptr, nullptr},
  {"date/time position list", ListKind::OptionText, 0, 0, kOptionIconWarning, kDateTimePositionList, std::size(kDateTimePositionList), nullptr, nullptr, "DPE_DateTimePosition"},
  {"page number print switch list", ListKind::OptionText, 0, 0, kOptionIconWarning, kPageNumberPrintSwitchList, std::size(kPageNumberPrintSwitchList), nullptr, nullptr, nullptr},
  {"page number cover list", ListKind::OptionText, 0, 0, kOptionIconWarning, kPageNumberCoverList, std::size(kPageNumberCoverList), nullptr, nullptr, "DPE_PageNumPrintCover"},
  {"page number skip list", ListKind::OptionText, 0, 0, kOptionIconWarning, kPageNumberSkipList, std::size(kPageNumberSkipList), nullptr, nullptr, "DPE_PageNumSkipPages"},
  {"DPE_PageNumColor", ListKind::OptionText, 0, 0, kOptionIconWarning, kDPE_PageNumColor, std::size(kDPE_PageNumColor), "DPE_PageNumColor", nullptr, nullptr},
  {"page number position list", ListKind::OptionText, 0, 0, kOptionIconWarning, kPageNumberPositionList, std::size(kPageNumberPositionList), nullptr, nullptr, "DPE_PageNumPosition"},
  {"DPE_PN_PageNumFormat", ListKind::OptionText, 0, 0, kOptionIconWarning, kDPE_PN_PageNumFormat, std::size(kDPE_PN_PageNumFormat), "DPE_PN_PageNumFormat", nullptr, nullptr},
  {"DPE_DateTime", ListKind::Option, 0, 0, kOptionIconWarning, kDPE_DateTime, std::size(kDPE_DateTime), "DPE_DateTime", nullptr, nullptr},
  {"DPE_PageNumber", ListKind::Option, 0, 0, kOptionIconWarning, kDPE_PageNumber, std::size(kDPE_PageNumber), "DPE_PageNumber", nullptr, nullptr},
  {"SelectColor_RB", ListKind::Option, 0, 0, kOptionIconWarning, kSelectColor_RB, std::size(kSelectColor_RB), "SelectColor_RB", nullptr, nullptr},
  {"CP_StampText", ListKind::Option, 0, 0, kOptionIconWarning, kCP_StampText, std::size(kCP_StampText), "CP_StampText", nullptr, nullptr},
  {"CP_StampType", ListKind::Option, 0, 0, kOptionIconWarning, kCP_StampType, std::size(kCP_StampType), "CP_StampType", nullptr, nullptr},
  {"CP_FixedStamp_op", ListKind::OptionText, 9, 0, kOptionIconWarning, kCP_FixedStamp_op, std::size(kCP_FixedStamp_op), "CP_FixedStamp_op", nullptr, nullptr},
  {"CP_RegistStamp_op", ListKind::OptionText, 9, 0, kOptionIconWarning, kCP_RegistStamp_op, std::size(kCP_RegistStamp_op), "CP_RegistStamp_op", nullptr, nullptr},
  {"CP_DateTime", ListKind::Option, 0, 0, kOptionIconWarning, kCP_DateTime, std::size(kCP_DateTime), "CP_DateTime", nullptr, nullptr},
  {"CP_Date", ListKind::OptionText, 6, 0, kOptionIconWarning, kCP_Date, std::size(kCP_Date), "CP_Date", nullptr, nullptr},
  {"CP_Time", ListKind::OptionText, 4, 0, kOptionIconWarning, kCP_Time, std::size(kCP_Time), "CP_Time", nullptr, nullptr},
  {"CP_SerialNumber", ListKind::Option, 0, 0, kOptionIconWarning, kCP_SerialNumber, std::size(kCP_SerialNumber), "CP_SerialNumber", nullptr, nullptr},
  {"CP_Color", ListKind::OptionText, 4, 0, kOptionIconWarning, kCP_Color, std::size(kCP_Color), "CP_Color", nullptr, nullptr},
  {"CP_Pattern", ListKind::OptionText, 3, 0, kOptionIconWarning, kCP_Pattern, std::size(kCP_Pattern), "CP_Pattern", nullptr, nullptr},
  {"CP_PatternSize", ListKind::OptionText, 4, 0, kOptionIconWarning, kCP_PatternSize, std::size(kCP_PatternSize), "CP_PatternSize", nullptr, nullptr},
  {"CP_PatternOverWrite", ListKind::OptionText, 3, 0, kOptionIconWarning, kCP_PatternOverWrite, std::size(kCP_PatternOverWrite), "CP_PatternOverWrite", nullptr, nullptr},
  {"CP_Angle", ListKind::OptionText, 4, 0, kOptionIconWarning, kCP_Angle, std::size(kCP_Angle), "CP_Angle", nullptr, nullptr},
  {"CPE_CompositeMethod", ListKind::Option, 0, 0, kOptionIconWarning, kCPE_CompositeMethod, std::size(kCPE_CompositeMethod), "CPE_CompositeMethod", nullptr, nullptr},
  {"copy-protect string list", ListKind::OptionTextEx, 17, 0, kOptionIconWarning, kCopyProtectStringList, std::size(kCopyProtectStringList), nullptr, nullptr, "CPDE_String or CPE_StringTYPE3_op or CPE_String"},
  {"user copy-protect string list", ListKind::ZeroBlock, 0, 2482, kOptionIconWarning, nullptr, 0, nullptr, nullptr, nullptr},
  {"copy-protect text size list", ListKind::OptionText, 4, 0, kOptionIconWarning, kCopyProtectTextSizeList, std::size(kCopyProtectTextSizeList), nullptr, nullptr, "CPDE_TextSize or CPE_TextSize"},
  {"copy-protect text angle list", ListKind::OptionText, 4, 0, kOptionIconWarning, kCopyProtectTextAngleList, std::size(kCopyProtectTextAngleList), nullptr, nullptr, "CPDE_TextAngle or CPE_TextAngle"},
  {"copy-protect effect list", ListKind::OptionText, 3, 0, kOptionIconWarning, kCopyProtectEffectList, std::size(kCopyProtectEffectList), nullptr, nullptr, "CPDE_Effect or CPE_CP_Effect"},
  {"copy-protect placement list", ListKind::OptionText, 3, 0, kOptionIconWarning, kCopyProtectPlacementList, std::size(kCopyProtectPlacementList), nullptr, nullptr, "CPDE_Placement or CPE_CP_Placement"},
  {"copy-protect pattern list", ListKind::OptionTextEx, 9, 0, kOptionIconWarning, kCopyProtectPatternList, std::size(kCopyProtectPatternList), nullptr, nullptr, "CPDE_Pattern or CPE_CP_Pattern"},
  {"CPE_CP_Color", ListKind::OptionText, 4, 0, kOptionIconWarning, kCPE_CP_Color, std::size(kCPE_CP_Color), "CPE_CP_Color", nullptr, nullptr},
  {"copy-security placement list", ListKind::OptionText, 3, 0, kOptionIconWarning, kCopySecurityPlacementList, std::size(kCopySecurityPlacementList), nullptr, nullptr, "CPE_SS_Placement"},
  {"CPE_SS_Color", ListKind::OptionText, 4, 0, kOptionIconWarning, kCPE_SS_Color, std::size(kCPE_SS_Color), "CPE_SS_Color", nullptr, nullptr},
  {"CopyProtect_op", ListKind::OptionText, 0, 0, kOptionIconWarning, kCopyProtect_op, std::size(kCopyProtect_op), "CopyProtect_op", nullptr, nullptr},
  {"CSE_String", ListKind::Option, 0, 0, kOptionIconWarning, kCSE_String, std::size(kCSE_String), "CSE_String", nullptr, nullptr},
  {"CSE_String_op", ListKind::OptionTextEx, 17, 0, kOptionIconWarning, kCSE_String_op, std::size(kCSE_String_op), "CSE_String_op", nullptr, nullptr},
  {"user copy-security string list", ListKind::ZeroBlock, 0, 2482, kOptionIconWarning, nullptr, 0, nullptr, nullptr, nullptr},
  {"CSE_DistributionNumber", ListKind::Option, 0, 0, kOptionIconWarning, kCSE_DistributionNumber, std::size(kCSE_DistributionNumber), "CSE_DistributionNumber", nullptr, nullptr},
  {"CSE_TextAngle", ListKind::OptionText, 4, 0, kOptionIconWarning, kCSE_TextAngle, std::size(kCSE_TextAngle), "CSE_TextAngle", nullptr, nullptr},
  {"copy-security text size list", ListKind::OptionText, 4, 0, kOptionIconWarning, kCopySecurityTextSizeList, std::size(kCopySecurityTextSizeList), nullptr, nullptr, "CSE_TextSize"},
  {"CSE_CP_Color", ListKind::OptionText, 4, 0, kOptionIconWarning, kCSE_CP_Color, std::size(kCSE_CP_Color), "CSE_CP_Color", nullptr, nullptr},
  {"CSE_CP_Placement", ListKind::OptionText, 3, 0, kOptionIconWarning, kCSE_CP_Placement, std::size(kCSE_CP_Placement), "CSE_CP_Placement", nullptr, nullptr},
  {"copy-security pattern list", ListKind::OptionTextEx, 9, 0, kOptionIconWarning, kCopySecurityPatternList, std::size(kCopySecurityPatternList), nullptr, nullptr, "CSE_CP_Pattern"},
  {"CSE_CP_Effect", ListKind::OptionText, 3, 0, kOptionIconWarning, kCSE_CP_Effect, std::size(kCSE_CP_Effect), "CSE_CP_Effect", nullptr, nullptr},
  {"device copy-protect string list", ListKind::OptionTextEx, 10, 0, kOptionIconWarning, kDeviceCopyProtectStringList, std::size(kDeviceCopyProtectStringList), nullptr, nullptr, nullptr},
  {"device copy-protect text size list", ListKind::OptionText, 4, 0, kOptionIconWarning, kDeviceCopyProtectTextSizeList, std::size(kDeviceCopyProtectTextSizeList), nullptr, nullptr, nullptr},
  {"device copy-protect text angle list", ListKind::OptionText, 4, 0, kOptionIconWarning, kDeviceCopyProtectTextAngleList, std::size(kDeviceCopyProtectTextAngleList), nullptr, nullptr, nullptr},
  {"device copy-protect effect list", ListKind::OptionText, 3, 0, kOptionIconWarning, kDeviceCopyProtectEffectList, std::size(kDeviceCopyProtectEffectList), nullptr, nullptr, nullptr},
  {"device copy-protect placement list", ListKind::OptionText, 3, 0, kOptionIconWarning, kDeviceCopyProtectPlacementList, std::size(kDeviceCopyProtectPlacementList), nullptr, nullptr, nullptr},
  {"device copy-protect pattern list", ListKind::OptionTextEx, 9, 0, kOptionIconWarning, kDeviceCopyProtectPatternList, std::size(kDeviceCopyProtectPatternList), nullptr, nullptr, nullptr},
  {"device copy-protect colour list", ListKind::OptionText, 4, 0, kOptionIconWarning, kDeviceCopyProtectColorList, std::size(kDeviceCopyProtectColorList), nullptr, nullptr, nullptr},
  {"ColorSetting", ListKind::OptionText, 10, 0, kOptionIconWarning, kColorSetting, std::size(kColorSetting), "ColorSetting", nullptr, nullptr},
  {"colour mode names", ListKind::ColorModeName, 0, 0, kOptionIconWarning, kColorModeNames, std::size(kColorModeNames), nullptr, nullptr, nullptr},
  {"TonerSave", ListKind::Option, 0, 0, kOptionIconWarning, kTonerSave, std::size(kTonerSave), "TonerSave", nullptr, nullptr},
  {"PrintWithBlack", ListKind::Option, 0, 0, kOptionIconWarning, kPrintWithBlack, std::size(kPrintWithBlack), "PrintWithBlack", nullptr, nullptr},
  {"AutoTrapping", ListKind::Option, 0, 0, kOptionIconWarning, kAutoTrapping, std::size(kAutoTrapping), "AutoTrapping", nullptr, nullptr},
  {"BlackOverPrint", ListKind::Option, 0, 0, kOptionIconWarning, kBlackOverPrint, std::size(kBlackOverPrint), "BlackOverPrint", nullptr, nullptr},
  {"BlackOverPrint_op", ListKind::OptionText, 3, 0, kOptionIconWarning, kBlackOverPrint_op, std::size(kBlackOverPrint_op), "BlackOverPrint_op", nullptr, nullptr},
  {"Point4Character", ListKind::Option, 0, 0, kOptionIconWarning, kPoint4Character, std::size(kPoint4Character), "Point4Character", nullptr, nullptr},
  {"DiminBarcode", ListKind::Option, 0, 0, kOptionIconWarning, kDiminBarcode, std::size(kDiminBarcode), "DiminBarcode", nullptr, nullptr},
  {"ColorSeparation", ListKind::Option, 0, 0, kOptionIconWarning, kColorSeparation, std::size(kColorSeparation), "ColorSeparation", nullptr, nullptr},
  {"GlossyMode", ListKind::Option, 0, 0, kOptionIconWarning, kGlossyMode, std::size(kGlossyMode), "GlossyMode", nullptr, nullptr},
  {"Pattern", ListKind::OptionText, 3, 0, kOptionIconWarning, kPattern, std::size(kPattern), "Pattern", nullptr, nullptr},
  {"edge type list", ListKind::OptionText, 0, 0, kOptionIconWarning, kEdgeTypeList, std::size(kEdgeTypeList), nullptr, nullptr, "EdgeType_op"},
  {"PrintWithBlack_op", ListKind::OptionText, 4, 0, kOptionIconWarning, kPrintWithBlack_op, std::size(kPrintWithBlack_op), "PrintWithBlack_op", nullptr, nullptr},
  {"ImageCompression", ListKind::OptionText, 4, 0, kOptionIconWarning, kImageCompression, std::size(kImageCompression), "ImageCompression", nullptr, nullptr},
  {"ColAdj_Object", ListKind::Option, 0, 0, kOptionIconWarning, kColAdj_Object, std::size(kColAdj_Object), "ColAdj_Object", nullptr, nullptr},
  {"ColAdj_EachObject_op", ListKind::OptionText, 4, 0, kOptionIconWarning, kColAdj_EachObject_op, std::size(kColAdj_EachObject_op), "ColAdj_EachObject_op", nullptr, nullptr},
  {"ColAdj_ColorMatchType", ListKind::OptionText, 5, 0, kOptionIconWarning, kColAdj_ColorMatchType, std::size(kColAdj_ColorMatchType), "ColAdj_ColorMatchType", nullptr, nullptr},
  {"ColAdj_PureBlack", ListKind::OptionText, 4, 0, kOptionIconWarning, kColAdj_PureBlack, std::size(kColAdj_PureBlack), "ColAdj_PureBlack", nullptr, nullptr},
  {"ColAdj_Screen", ListKind::OptionText, 5, 0, kOptionIconWarning, kColAdj_Screen, std::size(kColAdj_Screen), "ColAdj_Screen", nullptr, nullptr},
  {"ColAdj_Screen2", ListKind::OptionText, 5, 0, kOptionIconWarning, kColAdj_Screen2, std::size(kColAdj_Screen2), "ColAdj_Screen2", nullptr, nullptr},
  {"ColAdj_Smoothing", ListKind::OptionText, 6, 0, kOptionIconWarning, kColAdj_Smoothing, std::size(kColAdj_Smoothing), "ColAdj_Smoothing", nullptr, nullptr},
  {"ColAdj_MatchBalance", ListKind::OptionText, 0, 0, kOptionIconWarning, kColAdj_MatchBalance, std::size(kColAdj_MatchBalance), "ColAdj_MatchBalance", nullptr, nullptr},
  {"ColAdj_ScreenSmooth", ListKind::OptionText, 0, 0, kOptionIconWarning, kColAdj_ScreenSmooth, std::size(kColAdj_ScreenSmooth), "ColAdj_ScreenSmooth", nullptr, nullptr},
  {"FontDownload", ListKind::OptionText, 5, 0, kOptionIconWarning, kFontDownload, std::size(kFontDownload), "FontDownload", nullptr, nullptr},
  {"FontSubstitute", ListKind::Option, 0, 0, kOptionIconWarning, kFontSubstitute, std::size(kFontSubstitute), "FontSubstitute", nullptr, nullptr},
  {"ICM_Method", ListKind::Option, 0, 0, kOptionIconWarning, kICM_Method, std::size(kICM_Method), "ICM_Method", nullptr, nullptr},
  {"ICM_Intent", ListKind::Option, 0, 0, kOptionIconWarning, kICM_Intent, std::size(kICM_Intent), "ICM_Intent", nullptr, nullptr},
  {"RGB source profile triples", ListKind::ProfileTriple, 0, 0, kOptionIconWarning, kRGBSourceProfileTriples, std::size(kRGBSourceProfileTriples), nullptr, nullptr, nullptr},
  {"RGBProf", ListKind::OptionText, 3, 0, kOptionIconWarning, kRGBProf, std::size(kRGBProf), "RGBProf", nullptr, nullptr},
  {"text RGB source profile list", ListKind::OptionText, 17, 0, kOptionIconWarning, kTextRGBSourceProfileList, std::size(kTextRGBSourceProfileList), nullptr, nullptr, nullptr},
  {"image RGB source profile list", ListKind::OptionText, 17, 0, kOptionIconWarning, kImageRGBSourceProfileList, std::size(kImageRGBSourceProfileList), nullptr, nullptr, nullptr},
  {"graphics RGB source profile list", ListKind::OptionText, 17, 0, kOptionIconWarning, kGraphicsRGBSourceProfileList, std::size(kGraphicsRGBSourceProfileList), nullptr, nullptr, nullptr},
  {"Text_RGBProf", ListKind::OptionText, 3, 0, kOptionIconWarning, kText_RGBProf, std::size(kText_RGBProf), "Text_RGBProf", nullptr, nullptr},
  {"Img_RGBProf", ListKind::OptionText, 3, 0, kOptionIconWarning, kImg_RGBProf, std::size(kImg_RGBProf), "Img_RGBProf", nullptr, nullptr},
  {"Graph_RGBProf", ListKind::OptionText, 3, 0, kOptionIconWarning, kGraph_RGBProf, std::size(kGraph_RGBProf), "Graph_RGBProf", nullptr, nullptr},
  {"colour matching triples", ListKind::ProfileTriple, 0, 0, kOptionIconWarning, kColorMatchingTriples, std::size(kColorMatchingTriples), nullptr, nullptr, nullptr},
  {"Text_RGBColorMatch", ListKind::OptionText, 5, 0, kOptionIconWarning, kText_RGBColorMatch, std::size(kText_RGBColorMatch), "Text_RGBColorMatch", nullptr, nullptr},
  {"Img_RGBColorMatch", ListKind::OptionText, 5, 0, kOptionIconWarning, kImg_RGBColorMatch, std::size(kImg_RGBColorMatch), "Img_RGBColorMatch", nullptr, nullptr},
  {"Graph_RGBColorMatch", ListKind::OptionText, 5, 0, kOptionIconWarning, kGraph_RGBColorMatch, std::size(kGraph_RGBColorMatch), "Graph_RGBColorMatch", nullptr, nullptr},
  {"halftone triples", ListKind::ProfileTriple, 0, 0, kOptionIconWarning, kHalftoneTriples, std::size(kHalftoneTriples), nullptr, nullptr, nullptr},
  {"Text_Halftone", ListKind::OptionText, 4, 0, kOptionIconWarning, kText_Halftone, std::size(kText_Halftone), "Text_Halftone", nullptr, nullptr},
  {"Img_Halftone", ListKind::OptionText, 4, 0, kOptionIconWarning, kImg_Halftone, std::size(kImg_Halftone), "Img_Halftone", nullptr, nullptr},
  {"Graph_Halftone", ListKind::OptionText, 6, 0, kOptionIconWarning, kGraph_Halftone, std::size(kGraph_Halftone), "Graph_Halftone", nullptr, nullptr},
  {"RGB gray triples", ListKind::ProfileTriple, 0, 0, kOptionIconWarning, kRGBGrayTriples, std::size(kRGBGrayTriples), nullptr, nullptr, nullptr},
  {"Text_RGBGray", ListKind::OptionText, 4, 0, kOptionIconWarning, kText_RGBGray, std::size(kText_RGBGray), "Text_RGBGray", nullptr, nullptr},
  {"Img_RGBGray", ListKind::OptionText, 4, 0, kOptionIconWarning, kImg_RGBGray, std::size(kImg_RGBGray), "Img_RGBGray", nullptr, nullptr},
  {"Graph_RGBGray", ListKind::OptionText, 4, 0, kOptionIconWarning, kGraph_RGBGray, std::size(kGraph_RGBGray), "Graph_RGBGray", nullptr, nullptr},
  {"Graphics", ListKind::Option, 0, 0, kOptionIconWarning, kGraphics, std::size(kGraphics), "Graphics", nullptr, nullptr},
  {"SimulationProf", ListKind::OptionText, 8, 0, kOptionIconWarning, kSimulationProf, std::size(kSimulationProf), "SimulationProf", nullptr, nullptr},
  {"DestinationProf", ListKind::OptionText, 2, 0, kOptionIconWarning, kDestinationProf, std::size(kDestinationProf), "DestinationProf", nullptr, nullptr},
  {"Simu_CMYKGray", ListKind::OptionText, 4, 0, kOptionIconWarning, kSimu_CMYKGray, std::size(kSimu_CMYKGray), "Simu_CMYKGray", nullptr, nullptr},
  {"Text_Destination", ListKind::OptionText, 2, 0, kOptionIconWarning, kText_Destination, std::size(kText_Destination), "Text_Destination", nullptr, nullptr},
  {"Img_Destination", ListKind::OptionText, 2, 0, kOptionIconWarning, kImg_Destination, std::size(kImg_Destination), "Img_Destination", nullptr, nullptr},
  {"Graph_Destination", ListKind::OptionText, 2, 0, kOptionIconWarning, kGraph_Destination, std::size(kGraph_Destination), "Graph_Destination", nullptr, nullptr},
  {"ColAdj_RGBProf", ListKind::Profile, 0, 0, kOptionIconWarning, kColAdj_RGBProf, std::size(kColAdj_RGBProf), "ColAdj_RGBProf", nullptr, nullptr},
  {"ColAdj_DestinationProf", ListKind::Profile, 0, 0, kOptionIconWarning, kColAdj_DestinationProf, std::size(kColAdj_DestinationProf), "ColAdj_DestinationProf", nullptr, nullptr},
  {"ColAdj_SimulationProf", ListKind::Profile, 0, 0, kOptionIconWarning, kColAdj_SimulationProf, std::size(kColAdj_SimulationProf), "ColAdj_SimulationProf", nullptr, nullptr},
  {"simulation auto list", ListKind::OptionText, 0, 0, kOptionIconWarning, kSimulationAutoList, std::size(kSimulationAutoList), nullptr, nullptr, nullptr},
  {"ColAdj_MatchPaperColor", ListKind::Option, 0, 0, kOptionIconWarning, kColAdj_MatchPaperColor, std::size(kColAdj_MatchPaperColor), "ColAdj_MatchPaperColor", nullptr, nullptr},
  {"ColAdj_Simu_CMYKGray", ListKind::OptionText, 0, 0, kOptionIconWarning, kColAdj_Simu_CMYKGray, std::size(kColAdj_Simu_CMYKGray), "ColAdj_Simu_CMYKGray", nullptr, nullptr},
  {"RGB profile list view columns", ListKind::ColumnText, 0, 0, kOptionIconWarning, kRGBProfileListViewColumns, std::size(kRGBProfileListViewColumns), nullptr, nullptr, nullptr},
  {"profile file list view columns", ListKind::ColumnText, 0, 0, kOptionIconWarning, kProfileFileListViewColumns, std::size(kProfileFileListViewColumns), nullptr, nullptr, nullptr},
  {"Img_Edge", ListKind::Option, 0, 0, kOptionIconWarning, kImg_Edge, std::size(kImg_Edge), "Img_Edge", nullptr, nullptr},
  {"Text_Edge", ListKind::Option, 0, 0, kOptionIconWarning, kText_Edge, std::size(kText_Edge), "Text_Edge", nullptr, nullptr},
  {"Graph_Edge", ListKind::Option, 0, 0, kOptionIconWarning, kGraph_Edge, std::size(kGraph_Edge), "Graph_Edge", nullptr, nullptr},
  {"MatchPaperColor", ListKind::Option, 0, 0, kOptionIconWarning, kMatchPaperColor, std::size(kMatchPaperColor), "MatchPaperColor", nullptr, nullptr},
  {"colour matching list view columns", ListKind::ColumnText, 0, 0, kOptionIconWarning, kColorMatchingListViewColumns, std::size(kColorMatchingListViewColumns), nullptr, nullptr, nullptr},
  {"UserAuthentication", ListKind::Option, 0, 0, kOptionIconWarning, kUserAuthentication, std::size(kUserAuthentication), "UserAuthentication", nullptr, nullptr},
  {"AccountTrack", ListKind::Option, 0, 0, kOptionIconWarning, kAccountTrack, std::size(kAccountTrack), "AccountTrack", nullptr, nullptr},
  {"DepartmentPassword", ListKind::Option, 0, 0, kOptionIconWarning, kDepartmentPassword, std::size(kDepartmentPassword), "DepartmentPassword", nullptr, nullptr},
  {"UserAuthentication_RB", ListKind::Option, 0, 0, kOptionIconWarning, kUserAuthentication_RB, std::size(kUserAuthentication_RB), "UserAuthentication_RB", nullptr, nullptr},
  {"ExcelJobCtrl", ListKind::Option, 0, 0, kOptionIconWarning, kExcelJobCtrl, std::size(kExcelJobCtrl), "ExcelJobCtrl", nullptr, nullptr},
  {"OverlayForPPT", ListKind::Option, 0, 0, kOptionIconWarning, kOverlayForPPT, std::size(kOverlayForPPT), "OverlayForPPT", nullptr, nullptr},
  {"RectOutMode", ListKind::Option, 0, 0, kOptionIconWarning, kRectOutMode, std::size(kRectOutMode), "RectOutMode", nullptr, nullptr},
  {"RoundOffColorValue", ListKind::Option, 0, 0, kOptionIconWarning, kRoundOffColorValue, std::size(kRoundOffColorValue), "RoundOffColorValue", nullptr, nullptr},
  {"EmailNotify", ListKind::Option, 0, 0, kOptionIconWarning, kEmailNotify, std::size(kEmailNotify), "EmailNotify", nullptr, nullptr},
  {"2ColorGradation", ListKind::Option, 0, 0, kOptionIconWarning, k2ColorGradation, std::size(k2ColorGradation), "2ColorGradation", nullptr, nullptr},
  {"ChkBlankRatio", ListKind::Option, 0, 0, kOptionIconWarning, kChkBlankRatio, std::size(kChkBlankRatio), "ChkBlankRatio", nullptr, nullptr},
  {"ChkBlankRatio_op", ListKind::OptionText, 3, 0, kOptionIconWarning, kChkBlankRatio_op, std::size(kChkBlankRatio_op), "ChkBlankRatio_op", nullptr, nullptr},
  {"AuthUseEngine", ListKind::Option, 0, 0, kOptionIconWarning, kAuthUseEngine, std::size(kAuthUseEngine), "AuthUseEngine", nullptr, nullptr},
  {"EncryptionKey", ListKind::Option, 0, 0, kOptionIconWarning, kEncryptionKey, std::size(kEncryptionKey), "EncryptionKey", nullptr, nullptr},
  {"web connection list", ListKind::OptionText, 0, 0, kOptionIconWarning, kWebConnectionList, std::size(kWebConnectionList), nullptr, nullptr, "Lumenvist"},
  {"tray media list view columns", ListKind::ColumnText, 0, 0, kOptionIconWarning, kTrayMediaListViewColumns, std::size(kTrayMediaListViewColumns), nullptr, nullptr, nullptr},
  {"custom media list view columns", ListKind::ColumnText, 0, 0, kOptionIconWarning, kCustomMediaListViewColumns, std::size(kCustomMediaListViewColumns), nullptr, nullptr, nullptr},
  {"EMFSpool", ListKind::Option, 0, 0, kOptionIconWarning, kEMFSpool, std::size(kEMFSpool), "EMFSpool", nullptr, nullptr},
  {"FixSecurePrint", ListKind::Option, 0, 0, kOptionIconWarning, kFixSecurePrint, std::size(kFixSecurePrint), "FixSecurePrint", nullptr, nullptr},
  {"PopupUserSettingDlg", ListKind::Option, 0, 0, kOptionIconWarning, kPopupUserSettingDlg, std::size(kPopupUserSettingDlg), "PopupUserSettingDlg", nullptr, nullptr},
  {"DisplayConstMsg", ListKind::Option, 0, 0, kOptionIconWarning, kDisplayConstMsg, std::size(kDisplayConstMsg), "DisplayConstMsg", nullptr, nullptr},
  {"UseServerForm", ListKind::Option, 0, 0, kOptionIconWarning, kUseServerForm, std::size(kUseServerForm), "UseServerForm", nullptr, nullptr},
  {"VerifyAuthentic", ListKind::Option, 0, 0, kOptionIconWarning, kVerifyAuthentic, std::size(kVerifyAuthentic), "VerifyAuthentic", nullptr, nullptr},
  {"PopupAuthenticDlg", ListKind::Option, 0, 0, kOptionIconWarning, kPopupAuthenticDlg, std::size(kPopupAuthenticDlg), "PopupAuthenticDlg", nullptr, nullptr},
  {"shared overlay list", ListKind::Option, 0, 0, kOptionIconWarning, kSharedOverlayList, std::size(kSharedOverlayList), nullptr, nullptr, nullptr},
  {"Paper_Unit", ListKind::Option, 0, 0, kOptionIconWarning, kPaper_Unit, std::size(kPaper_Unit), "Paper_Unit", nullptr, nullptr},
  {"OutputMethodPreserve", ListKind::Option, 0, 0, kOptionIconWarning, kOutputMethodPreserve, std::size(kOutputMethodPreserve), "OutputMethodPreserve", nullptr, nullptr},
  {"ChkWakeUpDevice", ListKind::Option, 0, 0, kOptionIconWarning, kChkWakeUpDevice, std::size(kChkWakeUpDevice), "ChkWakeUpDevice", nullptr, nullptr},
  {"UserAuthentic_NoPassWord", ListKind::Option, 0, 0, kOptionIconWarning, kUserAuthentic_NoPassWord, std::size(kUserAuthentic_NoPassWord), "UserAuthentic_NoPassWord", nullptr, nullptr},
  {"Numbering", ListKind::Option, 0, 0, kOptionIconWarning, kNumbering, std::size(kNumbering), "Numbering", nullptr, nullptr},
};
// clang-format on

namespace {

constexpr bool SameKeyword(const char* a, const char* b) {
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (;; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
    if (!*a) return true;
  }
}

// The first feature keyword equal to the list's feature with ASCII case
// ignored, as Feature_Find answers it in a context's feature table.
struct ListFeatureTable {
  int16_t at[kBuiltinListCount];
  constexpr ListFeatureTable() : at() {
    for (size_t i = 0; i < kBuiltinListCount; ++i) {
      at[i] = -1;
      const char* feature = kBuiltinLists[i].feature;
      if (!feature || !feature[0]) continue;
      for (size_t k = 0; k < kFeatureCount && kFeatureKeywords[k] && kFeatureKeywords[k][0]; ++k) {
        if (SameKeyword(kFeatureKeywords[k], feature)) {
          at[i] = static_cast<int16_t>(k);
          break;
        }
      }
    }
  }
};
constexpr ListFeatureTable kListFeatureTable{};

}  // namespace

const int16_t* const kBuiltinListFeature = kListFeatureTable.at;

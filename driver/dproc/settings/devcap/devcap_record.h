// The capability record of one model and the database records its loaders
// read (see devcap.h for the record's life and the functions over it).
#pragma once
#include <cstddef>
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "features/option_records.h"
#include "qmd/qmd_file.h"

#pragma pack(push, 1)

// ---- Records of the model database read by the capability loaders.

// Key/value nodes ("FeatureSetting", "DevInfo", "PaperSizeFigure"): the first
// entry-table slot points at this table, whose pairs follow one another.
struct FeatureSettingTable {
  // With packing at 1 the fields lie where the file has them, and the pairs start at `first`. Pair
  // i is therefore at first + i * 64: with first = 200, pair 3 is at 392.
  DWORD count;
  DWORD reserved;
  DWORD first;  // block offset of the first pair
};
static_assert(sizeof(FeatureSettingTable) == 12);

struct FeatureSettingRecord {
  // Either text may fill its 32 bytes and leave no room for a NUL, so don't treat these fields as
  // C strings. DevCap_ForEachPair passes terminated texts of up to 32 characters to its visitor.
  CHAR keyword[32];
  CHAR value[32];
};
static_assert(sizeof(FeatureSettingRecord) == 64);

struct QmdMediaTypeRecord {
  // `keyword` and `display` are DWORDs here, while `extra` and `mediaName` are stored inline. The
  // asserted offsets follow from the sizes: four 4-byte fields and 12 reserved bytes put `extra`
  // at 28, 128 more put `mediaName` at 156, and 32 more put `flags` at 188.
  DWORD keyword;
  DWORD reserved1;
  DWORD display;
  LONG value;
  BYTE reserved2[12];
  CHAR extra[128];
  CHAR mediaName[32];
  BYTE flags[10];
  BYTE reserved3[2];
};
static_assert(sizeof(QmdMediaTypeRecord) == 200);
static_assert(offsetof(QmdMediaTypeRecord, extra) == 28);
static_assert(offsetof(QmdMediaTypeRecord, mediaName) == 156);
static_assert(offsetof(QmdMediaTypeRecord, flags) == 188);

struct QmdSelectColorRecord {
  // Four DWORD-sized fields and ten flag bytes make 26. Packing adds nothing by itself, so `pad`
  // has to be spelled out to reach the 28 bytes of the record.
  DWORD keyword;
  DWORD reserved;
  DWORD display;
  LONG value;
  BYTE flags[10];
  BYTE pad[2];
};
static_assert(sizeof(QmdSelectColorRecord) == 28);

struct QmdMachineRecord {
  // The count comes straight from the database. LoadMachineInfo passes it through
  // DevCap_FittingCount before it allocates or reads, so a count larger than the block can hold is
  // cut. Value j lies at values + j * 160: with values = 1000, value 2 is at 1320.
  CHAR name[32];
  DWORD valueCount;
  DWORD values;  // block offset of the first value
};
static_assert(sizeof(QmdMachineRecord) == 40);

struct QmdMachineValue {
  // MachineInfoValue has fields of the same sizes but holds terminated strings, so a key that
  // fills all 32 bytes here keeps 31 characters in memory, and a full text keeps 127 of its 128.
  CHAR key[32];
  CHAR text[128];
};
static_assert(sizeof(QmdMachineValue) == 160);

// ---- Option entries of the record's lists.

constexpr DWORD kDevCapMarker = 32515;  // 0x7F03

// The head every entry (but the EasySet icon entry) begins with.
struct DevCapHeader {
  // Because this head comes first, `szKeyword` is at offset 4 and `nValue` at 36 in whichever list
  // an entry belongs to. Code that handles entries of mixed kinds depends on that, so new fields
  // belong behind the head, and a change of its size moves every entry layout built on it.
  DWORD dwSize;
  CHAR szKeyword[32];
  LONG nValue;
  DWORD dwReserved;  // the constraint engine's forbidden mark
  DWORD dwMarker;
};
static_assert(sizeof(DevCapHeader) == 48);

// The common kind: display text and extra text.
struct DevCapOption {
  // 48 + 96 + 128 bytes, a WCHAR being two bytes. `szExtra` starts at 144 here but at 112 in
  // DevCapOption240, whose display text is shorter, so a list must be read through the type it was
  // declared with.
  DevCapHeader h;
  WCHAR szDisplay[48];
  CHAR szExtra[128];
};
static_assert(sizeof(DevCapOption) == 272);

struct DevCapOption144 {
  // DevCapOption without the extra text: both agree for the first 144 bytes and differ only in the
  // step from one entry to the next.
  DevCapHeader h;
  WCHAR szDisplay[48];
};
static_assert(sizeof(DevCapOption144) == 144);

struct DevCapOption240 {
  // The display text has room for 31 characters and a terminator, against 47 in DevCapOption.
  // Several entry kinds below repeat this layout and then add fields of their own.
  DevCapHeader h;
  WCHAR szDisplay[32];
  CHAR szExtra[128];
};
static_assert(sizeof(DevCapOption240) == 240);

// Staple or punch position values for one binding code.
struct BindingFinishEntry {
  LONG values[4];
};

// Staple and punch entries: the three groups are for binding codes 15, 16, 17.
struct DevCapFinishOption {
  // The first 240 bytes match DevCapOption240, and three groups of 16 bytes follow. The group
  // index is the binding code minus 15, so code 16 uses binding[1]. AutoBinding, code 14, has no
  // group and must be handled before indexing.
  DevCapHeader h;
  WCHAR szDisplay[32];
  CHAR szExtra[128];
  BindingFinishEntry binding[3];
};
static_assert(sizeof(DevCapFinishOption) == 288);

struct DevCapOption1648 {
  // By far the longest display text of the option kinds: 736 WCHARs take 1472 bytes, which with
  // the head and 128 bytes of extra text give 1648.
  DevCapHeader h;
  WCHAR szDisplay[736];
  CHAR szExtra[128];
};
static_assert(sizeof(DevCapOption1648) == 1648);

// Select-colour entries and media-type entries carry ten groups of four flags.
struct DevCapSelectColor {
  // The flags are widened in memory: the ten bytes of the file record face ten groups of four
  // LONGs here, 160 bytes. A plain byte copy from QmdSelectColorRecord would therefore not fill
  // them correctly.
  DevCapHeader h;
  WCHAR szDisplay[48];
  LONG flags[10][4];
};
static_assert(sizeof(DevCapSelectColor) == 304);

struct DevCapEasySetIcon {
  // Lacks the common head, but its first 40 bytes agree with it, so `nValue` is still at 36. The
  // reserved bytes lie where other entries have their forbidden mark and marker. At 50 bytes an
  // entry, the second one's `nValue` is at 86, not a multiple of 4; read it through this packed
  // type and not through a plain LONG pointer.
  DWORD dwSize;
  CHAR szKeyword[32];
  LONG nValue;
  BYTE reserved[8];
  WORD wIconNumber;  // 1-based number of the icon picture
};
static_assert(sizeof(DevCapEasySetIcon) == 50);

struct DevCapPaperSize {
  // The largest entry, 1268 bytes, with the size assertion as the guard of its layout. `rcMargin`,
  // `groupsD` and `valuesE` have the same shapes as `rcUserPaperMargin`, `aUserPaperExtra` and
  // `aUserPaperValues` of CmnDevCap, so a change to one of these arrays has to be checked against
  // its counterpart.
  DevCapHeader h;
  WCHAR szDisplay[48];
  WCHAR szDisplayCopy[48];
  WCHAR szDisplay2[48];
  WCHAR szDisplay2Copy[48];
  CHAR szPaperText[128];
  LONG nPaperWidth;
  LONG nPaperLength;
  LONG flagA;
  BYTE groupsA[6][12];
  LONG flagB;
  LONG valuesB[2];
  LONG rcMargin[4];
  BYTE groupsD[6][20];
  LONG valuesE[4];
  LONG flagC;
  LONG flagD;
  LONG flagE;
  LONG valueG;
  LONG valueH;
  LONG bFormComplete;
  CHAR szFormName[32];
  LONG formValues[3];
  CHAR szFormText[128];
  LONG flagF;
  BYTE groupsF[6][12];
  LONG table[47];
};
static_assert(sizeof(DevCapPaperSize) == 1268);

struct DevCapOutPaperSize {
  // Head and four display texts are laid out as in DevCapPaperSize, 432 bytes in all. Behind them
  // the two kinds part: offset 432 is `valueJ` here and the start of `szPaperText` there.
  DevCapHeader h;
  WCHAR szDisplay[48];
  WCHAR szDisplayCopy[48];
  WCHAR szDisplay2[48];
  WCHAR szDisplay2Copy[48];
  LONG valueJ;
  LONG valueK;
};
static_assert(sizeof(DevCapOutPaperSize) == 440);

struct DevCapMediaType {
  // Serves both the model's media types and the custom ones (`pMediaType2` and
  // `pCustomMediaType`). Up to `szExtra` it matches DevCapOption240; the name and the widened
  // flags add 32 and 160 bytes.
  DevCapHeader h;
  WCHAR szDisplay[32];
  CHAR szExtra[128];
  CHAR szMediaName[32];
  LONG flags[10][4];
};
static_assert(sizeof(DevCapMediaType) == 432);

struct DevCapInTray {
  // DevCapOption240 with 16 more bytes. The larger step means that walking this list as
  // DevCapOption240 would go wrong from the second entry on.
  DevCapHeader h;
  WCHAR szDisplay[32];
  CHAR szExtra[128];
  BYTE reserved[16];
};
static_assert(sizeof(DevCapInTray) == 256);

struct DevCapTrayMediaType {
  // Only a head and a 32-WCHAR display text; there is no `szExtra` to read behind it.
  DevCapHeader h;
  WCHAR szDisplay[32];
};
static_assert(sizeof(DevCapTrayMediaType) == 112);

struct DevCapTabPaper {
  DevCapHeader h;
  WCHAR szDisplay[48];
  LONG sizes[3];
};
static_assert(sizeof(DevCapTabPaper) == 156);

struct DevCapCollate {
  // Has no display text: `valueM` stands at offset 48, where the other kinds with the common head
  // keep `szDisplay`. General code that shows an entry's display text must leave this kind out.
  DevCapHeader h;
  LONG valueM;
  CHAR szText1[64];
  CHAR szText2[64];
};
static_assert(sizeof(DevCapCollate) == 180);

struct DevCapResolution {
  // 48 + 64 + 10 bytes give 122, so from the second entry on the LONGs of the head can lie at
  // addresses that are not multiples of 4. Access through this packed type allows for that.
  DevCapHeader h;  // nValue: the entry's index
  WCHAR szDisplay[32];
  WORD wResolutionX;
  WORD wResolutionY;
  WORD wResolution3;
  WORD wColorDepth;
  WORD wLevels;
};
static_assert(sizeof(DevCapResolution) == 122);

#pragma pack(pop)

// The machine information table (in memory only).
struct MachineInfoValue {
  CHAR key[32];
  CHAR text[128];
};

struct MachineInfoEntry {
  // `values` is a separate allocation for each entry, so freeing the table alone doesn't free it.
  // It is null, with a count of 0, when its allocation failed and in the ending entry. Three
  // values give valueCount 4, and the empty key of values[3] stops DevCap_MachineText.
  CHAR name[32];
  LONG valueCount;  // values, the ending one included
  MachineInfoValue* values;
};

// ---- The record.  Field groups follow one another as the pages expect them;
// the switch runs hold the fields of the three "FeatureSetting" passes.
struct CmnDevCap {
  // ---- Run A.
  int32_t bCapSeparatePagePrint;
  int32_t bCapSeparatePagePrintDriver;
  int32_t bCapSeparator_HostName;
  int32_t bCapSeparator_AccessNum;
  int32_t bCapOHP_Interleave;
  int32_t bCapOHP_Interleave_op;
  int32_t bCapCarbonCopy;
  int32_t bCapCC_CopyTray1;
  int32_t bCapCC_CopyTray2;
  int32_t bCapCC_CopyTray3;
  int32_t bCapCC_CopyTray4;
  int32_t bCapCC_CopyTray5;
  int32_t bCapCC_CopyTrayLCT;
  int32_t bCapCC_CopyTrayManual;
  int32_t bCapDlg_ColorAdjust;
  int32_t nCapDlg_ColorAdjustType;
  int32_t bCapDlg_ColorAdjustMono;
  int32_t bCapColorSeparation;
  int32_t bCapTonerSave;
  int32_t bCapPoint4Character;
  int32_t bCapDiminBarcode;
  int32_t nCapImageCompression;
  int32_t bCapQualityOption;
  int32_t bCapDnst_TonerSave;
  int32_t bCapDnst_DraftPrint;
  int32_t bCapSmoothing;
  int32_t bCapSmoothing_op;
  int32_t bCapThinning;
  int32_t bCapThinning_op;
  int32_t bCapEdgeType;
  int32_t bCapEdgeType_op;
  int32_t bCapPattern;
  int32_t bCapColorProfileSource;
  int32_t bCapColorAdjustIccProf;
  int32_t nCapDlg_ColorSetting;
  int32_t bCapColorSetting_DLMgr;
  int32_t bCapColorSetting_MngProf;
  int32_t bCapColAdj_DLMgr;
  int32_t bCapColAdj_MngProf;
  int32_t nCapColorProfile_MgrType;
  int32_t nCapColorProfile_FileName;
  int32_t bCapPaperOption1;
  int32_t bCapPaperOption2;
  int32_t bCapPoster;
  int32_t bCapPerPageSetting;
  int32_t bCapPICover;
  int32_t bCapPICover_InsertPage;
  int32_t bCapMediaTypeDetail;
  int32_t bCapMediaWeight;
  int32_t bCapMediaColor;
  int32_t bCapMediaPrePunched;
  int32_t bCapJobOffset;
  int32_t nCapBoxSave;
  int32_t bCapEngine2in1;
  int32_t bCapChapter;
  int32_t nCapChapterMaxCnt;
  int32_t bCapBookletPrint;
  int32_t bCapBindingEdge;
  int32_t bCapBindingShift;
  int32_t bCapImageShift;
  int32_t bCapImageShift_SwitchSetup;
  int32_t bCapImgShiftMFP_FrontO;
  int32_t bCapImgShiftMFP_BackO;
  int32_t bCapImgShiftMFP_BackI;
  int32_t bCapStaple;
  int32_t bCapHolePunch;
  int32_t bCapCenterStaple;
  int32_t bCapCenterErase;
  int32_t bCapFolding;
  int32_t bCapAdhesiveBind;
  int32_t bCapTrim;
  int32_t bCapDivideOutput;
  int32_t bCapOutputTray;
  int32_t bCapOutputOrder;
  int32_t bCapPileMode;
  int32_t bCapTandem;
  int32_t bCapFoldPageFinish;
  int32_t bCapPerfectBinding;
  int32_t bCapTABImageShift;
  int32_t bCapPaperArrangement;
  int32_t bCapBookletCentering;
  int32_t bCapPPS_PaperSrc;
  int32_t bCapPPS_MediaType;
  int32_t bCapPPS_Staple;
  int32_t bCapPPS_FinishStapling;
  int32_t bCapPPS_HolePunch;
  int32_t bCapPPS_TabPaper;
  int32_t bCapPPS_TabPosition;
  int32_t nCapPPS_TabPaperSetting;
  int32_t bCapDlg_MediaType_DevStatus;
  int32_t bCapPPS_InsertPage;
  int32_t bCapPPS_PunchSetting;
  int32_t bCapPPS_StapleSetting;
  int32_t bCapPPS_TabTextColor;
  int32_t nCapOverlay_DlgType;
  int32_t nCapSoftOverlay_DlgType;
  int32_t bCapOverlay_Shared;
  int32_t bCapPrinterOverlay_DLMgr;
  int32_t bCapHeaderFooter;
  int32_t bCapNumberDlg_Type;
  int32_t bCapNumberDlg_Color;
  int32_t nCapCopyProtect;
  int32_t bCapCopyProtect_DlgDriver;
  int32_t bCapOverlay;
  int32_t nCapPrinterOverlay_MgrType;
  int32_t nCapPrinterOverlay_FileName;
  int32_t bCapDateTimePage;
  int32_t bCapHeaderFooterNumber_HF;
  int32_t bCapHeaderFooterNumber_Num;
  int32_t nCapCopyProtect_DlgType;
  int32_t nCapDateTimePage_DlgType;
  int32_t nCapHeaderFooter_DlgType;
  int32_t nCapPageNumberType;
  int32_t bCapHeaderPosition;
  int32_t bCapFooterPosition;
  int32_t bCapPrintWithBlack;
  int32_t bCapAutoTrapping;
  int32_t bCapBlackOverPrint;
  int32_t bCapBlackOverPrint_op;
  int32_t bSelectColor2Color;  // the select-colour list offers "2Color"
  int32_t bCapGlossyMode;
  int32_t bCapEMFSpool;
  int32_t bCapUserAuthentication;
  int32_t bCapAccountTrack;
  int32_t bCapPaperSourceTraySetting;
  int32_t bCapPrintPosition;
  int32_t bCapLmvistWebConnect;
  int32_t bCapLmvistDataAdmin;
  int32_t bCapLmvistPrnComplete;
  int32_t bCapFirstSheetAll;
  int32_t bCapHardSecurityMode;
  int32_t bCapUserData;
  int32_t bCapOutputMethodPreserve;
  int32_t bCapExcelJobCtrl;
  int32_t bCapRectOutMode;
  int32_t bCap2ColorGradation;
  int32_t bCapChkBlankRatio;
  int32_t bCapRoundOffColorValue;
  int32_t bCapEncryptionKey;
  int32_t nCapFixSecurePrint;
  int32_t bCapPopupUserSettingDlg;
  int32_t bCapSecurePrintModeChoice;
  int32_t bCapFixUserNamePassword;
  // 16 bits wide among 32-bit switches, so an `int32_t CmnDevCap::*` pointer, as LoadRange uses in
  // its table, cannot name it.
  uint16_t wCapFixUserNamePasswordTargetAuth;
  int32_t bCapDefaultAuthTypeSetting;
  int32_t bCapMediaTypeInfo;
  int32_t bCapCustomMediaType;
  int32_t bCapPaper_L_LargerThan_W;
  int32_t bCapVerifyAuthentic;
  int32_t bCapUserAuthentication_M;
  int32_t bCapColAdj_Smoothing;
  int32_t nCapCustomPaperType;
  int32_t bCapConfirmFaxNumber;
  int32_t bCapSaveBlankPaper;
  int32_t bCapUseDefaultLoginUserName;
  // Holds 31 characters and a terminator, while the value of a key/value pair can have 32
  // characters. A copy into it has to be bounded by the field.
  char szCapUseDefaultLoginControlID[32];
  int32_t bCapUseDefaultLoginDisregardValue;
  int32_t bCapUserAuthentic_NoPassWord;
  int32_t nCapUserAuthentic_NoPassWordType;
  char szCapUseDefaultPassWordControlID[32];
  int32_t bCapSimpleAuthentication;
  int32_t bCapImageShiftPrint;
  int32_t bCapFCoverPrint;
  int32_t bCapBCoverPrint;
  int32_t bCapOHPPrint;
  int32_t bCapAuthenticationServerSetting;
  int32_t bCapAuthenticationVerify;
  int32_t bCapPublicUserAuthentication;
  int32_t bCapUserAuthentic_UseEngine;
  int32_t nCapUserAuthentic_UseEngineType;
  int32_t bCapUserAuthentication2;
  int32_t bCapAccountTrackSetting;
  int32_t bCapMultiDepartmentMng;
  int32_t bCapEmailNotify;
  int32_t bCapTreeDomainName;
  int32_t bCapExpenseCode;
  int32_t bCapExpenseCodePassword;
  int32_t nCapWatermark_DrawType;
  int32_t nCapDlg_MediaType;
  int32_t bCapInterimAuthenticSetting;
  int32_t nCapQVPJLVer;
  int32_t nCapPPS_LVEditLines;
  int32_t bCapUseDeviceLinkProfile;
  // Six single bytes, and this struct has natural alignment, so padding follows before the next
  // 32-bit switch. Code must not step through the run as if it were an array of int32_t.
  uint8_t byCapMyTab_Open;
  uint8_t byCapMyTab_Open_User;
  uint8_t byCapMyTab_Open_Client;
  uint8_t byCapMyTab_Edit;
  uint8_t byCapMyTab_Edit_User;
  uint8_t byCapMyTab_Edit_Client;
  int32_t bCapMyTab_Management;
  int32_t bCapJobRetention;
  int32_t bCapCollate;
  int32_t bCapAddDevInfoToRec;
  int32_t nCapSelectColorUI;
  int32_t nCapDlg_EasySet;
  int32_t bCapUseLongLengthPaper;
  int32_t bCapUseLargeCustomPaper;
  int32_t nCapSnmpSetting;
  int32_t bCapRLVADriverUserPassword;
  int32_t nCapWatermarkColor;
  int32_t nCapPrinter2OverlayColor;
  int32_t nCapDateTimePageColor;
  int32_t nCapHeaderFooterColor;
  int32_t nCapCopyProtectColor;
  int32_t bCapOverlayInfoColor;
  int32_t bCapOverlayInfoDelButton;
  int32_t bCapDAPI_PrintSupport;

  // ---- Ranges and device information.
  uint16_t wCopiesMax, wCopiesMin;
  // LoadSizeRanges cuts the model's 32-bit numbers to 16 bits, so 65636 would arrive as 100. These
  // are separate from the 32-bit `nUserPaper...` fields further down, which that function doesn't
  // touch.
  uint16_t wUserPaperWidthMin, wUserPaperWidthMax, wUserPaperLengthMin, wUserPaperLengthMax;
  uint16_t wUserLongLengthPaperWidthMin, wUserLongLengthPaperWidthMax;
  uint16_t wUserLongLengthPaperLengthMin, wUserLongLengthPaperLengthMax;
  uint16_t wUserLargePaperWidthMin, wUserLargePaperWidthMax, wUserLargePaperLengthMin, wUserLargePaperLengthMax;
  uint16_t wNME_StartNumberMax, wNME_StartNumberMin;
  int32_t nDevInfo_PrintRatePPM;
  int32_t nDevInfo_PrintRate;
  // 1 for any unit text not recognised, 2 for CPS, 3 for LPM, 4 for IPM: the numbering of Windows'
  // PRINTRATEUNIT constants, in which 1 is PPM.
  uint8_t byDevInfo_PrintRateUnit;
  int32_t nDevInfo_PrintableWidth;
  int32_t bDevInfo_Staple;
  int32_t bDevInfo_ColorDevice;
  uint16_t wDevInfo_PDLType1, wDevInfo_PDLType2;
  // 1 when the model names AES, 2 for any other text. Without a "MachineEncryption" pair
  // LoadDevInfo leaves the field as it was.
  uint8_t byDevInfo_MachineEncryption;
  // Counts the zero entry at the end too: two machines give 3. Entries behind one that could not
  // be read are zero as well, so users must expect an empty name before the count runs out.
  int32_t nMachineInfoCount;
  MachineInfoEntry* pMachineInfo;
  // Codes of this module, not Windows' DMCOLOR values: 2 is monochrome, 3 leaves it to
  // "UI_SelectColor", and 1 is the default and the result for any other text.
  uint8_t byDevInfo_dmColor;
  int32_t bPaperSizeFigureMFP;

  // ---- Paper.
  DevCapPaperSize* pPaperSize;
  int32_t nUserPaperWidthMin, nUserPaperWidthMax, nUserPaperLengthMin, nUserPaperLengthMax;
  int32_t rcUserPaperMargin[4];
  uint8_t aUserPaperExtra[6][20];
  int32_t aUserPaperValues[4];
  // AllocList gives a list one zeroed entry more than it has records. Most lists here have no
  // count beside them, so that entry is what marks the end, and an unfilled list is a null
  // pointer.
  DevCapOutPaperSize* pOutPaperSize;
  DevCapMediaType* pMediaType2;
  DevCapInTray* pInTray;
  DevCapOption* pOutputTray;
  DevCapOption1648* pMediaWeight;
  DevCapOption240* pMediaColor;
  DevCapResolution* pResolution;
  int32_t nCountry;
  int32_t nExcelJobCtrlDefault;
  int32_t nAuthUseEngineDefault;
  int32_t nUserAuthentic_NoPassWordDefault;

  // ---- Finishing and output.
  DevCapOption240* pCombination;
  DevCapOption* pFolding;
  DevCapFinishOption* pHolePunch;
  DevCapOption240* pOutputOrder;
  DevCapOption240* pPerPageListPrintType;
  DevCapOption240* pMediaPrePunched;
  DevCapFinishOption* pStaple;
  DevCapOption240* pPerPageListStaple;
  DevCapOption* pOutputMethod;
  DevCapOption144* pJobRetention;
  DevCapOption* pOvlForm_Location;
  DevCapOption* pProf_Location;

  // ---- Cover and insert trays.
  DevCapOption144* pFCoverTray;
  DevCapOption144* pBCoverTray;
  DevCapOption144* pSeparatePageTray;
  DevCapOption144* pOHPIntTray;
  DevCapOption144* pPIFrontCover;
  DevCapOption144* pPIBackCover;
  DevCapOption144* pPerPageListPaperSrc;

  DevCapTabPaper* pTabPaperPaperSize;
  DevCapCollate* pCollate;
  DevCapOption* pOHP_Interleave;
  DevCapOption* pPaperArrangement;
  DevCapTrayMediaType* pMediaTypeList_Tray;
  DevCapOption144* pNME_Density;
  DevCapOption144* pSmoothing_op;
  DevCapOption144* pThinning_op;
  DevCapOption144* pBindingEdge_MFP;
  DevCapOption144* pTwoColors;

  int32_t nEasySetIconCount;
  int32_t nEasySetIconDefault;
  DevCapEasySetIcon* pEasySetIcon;

  // In these pairs the maximum is declared first. LoadRange overwrites both bounds on each call,
  // with 0 when the node is missing and there is no built-in value.
  int32_t nDnst_DensityMax, nDnst_DensityMin;
  int32_t nColAdj_BrightnessMax, nColAdj_BrightnessMin;
  int32_t nColAdj_ContrastMax, nColAdj_ContrastMin;
  int32_t nZoomMax, nZoomMin;

  DevCapOption144* pDoubleSides;

  // ---- Run B.
  int32_t nCapPageNumStartMax;
  int32_t nCapPageNumStartMin;
  int32_t nCapPageNumNumberMax;
  int32_t nCapPageNumNumberMin;
  int32_t nCapChapterNumMax;
  int32_t nCapChapterNumMin;

  DevCapSelectColor* pSelectColor;
  int32_t nWorkValue1, nWorkValue2;  // kept by page code; loaders leave them 0
  int32_t nCPE_StartNumberMax, nCPE_StartNumberMin;

  // ---- Run C.
  int32_t nCapWakeOnCall;
  int32_t bCapWakeOnCall_UI;
  int32_t bCapWakeOnCall_MIB;

  int32_t nRoundOffCol_ThresholdValMax, nRoundOffCol_ThresholdValMin;
  int32_t nFoldPageFinishMax, nFoldPageFinishMin;
  // The one range whose third number, the default, is kept as well.
  int32_t nTabPaperTextPosMax, nTabPaperTextPosMin, nTabPaperTextPosDefault;

  // ---- Run D.
  int32_t bCapDeviceInfoCache;

  DevCapMediaType* pCustomMediaType;

  // ---- Run E.
  int32_t bCapSingleSignOn;
  int32_t bCapUseOSProxySetting;
  int32_t bCapColAdj_Simu_Order;
  int32_t bCapTwoColors;
  int32_t bCapDDPROC_MIBMerge;
};

// What the loaders take from outside the model database: the build
// configuration, the user's country, and the model context's tray table and
// binding-edge list.  Null members take the module's own.
struct DevCapEnv {
  // Plain function pointers without a context argument, so a lambda given here must not capture
  // anything.
  int (*isUITypeEnabled)(const char* keyword) = nullptr;
  int (*userCountryCode)() = nullptr;
  // The "Enable_JALocale" value of "Smoothing" is known to the UI and API
  // modules only.
  bool jaLocaleSmoothing = true;
  TrayRecord* inTrayTable = nullptr;           // updated by "ALL_InTray"
  const OptionRecord* bindingEdgeList = nullptr;  // null: AutoBinding 14 .. TopBinding 17
};

// The driver-private section of the DEVMODE (OEMDEV) and the small records
// that recur inside it.  The section travels inside every DEVMODE the driver
// hands out, is stored as printer data and is carried field by field in
// settings files, so its layout is fixed to the byte: packed, little-endian,
// 16- and 32-bit fields may start at odd offsets.
#pragma once
#include <stddef.h>

#include <winnt.h>
#include <windef.h>
#include <wingdi.h>

#pragma pack(push, 1)

// A width/height pair of 16-bit values (tenths of a millimetre for paper sizes).
struct OemSize16 {
  SHORT cx;
  SHORT cy;
};
static_assert(sizeof(OemSize16) == 4);

// A width/height pair of 32-bit values (inch units of the user-defined sizes).
struct OemSize32 {
  LONG cx;
  LONG cy;
};
static_assert(sizeof(OemSize32) == 8);

// Page margins.
struct OemRect16 {
  SHORT left;
  SHORT top;
  SHORT right;
  SHORT bottom;
};
static_assert(sizeof(OemRect16) == 8);

struct OemPoint32 {
  LONG x;
  LONG y;
};
static_assert(sizeof(OemPoint32) == 8);

// Paper type of one tray: which tray (its source id) and the paper it holds.
struct PaperTypeInfo {
  CHAR szKey[32];
  LONG nValue;  // the tray's source id
  SHORT nPaperType2;
  SHORT nPaperWeight;
  BYTE abReserved40[2];
  SHORT nPaperColor;
  BYTE nPaperPrePunched;
};
static_assert(sizeof(PaperTypeInfo) == 45);
static_assert(offsetof(PaperTypeInfo, nValue) == 32);
static_assert(offsetof(PaperTypeInfo, nPaperColor) == 42);
static_assert(offsetof(PaperTypeInfo, nPaperPrePunched) == 44);

// One user or built-in colour profile; stored whole in the registry and
// referenced by copy from the private section.
struct ColorProfileEntry {
  WCHAR szProfileName[41];
  WCHAR szDownloadName[41];
  DWORD dwSrcType;     // storage location: a value of the model's location list
  DWORD dwColorSpace;  // carried along; not interpreted
};
static_assert(sizeof(ColorProfileEntry) == 172);
static_assert(offsetof(ColorProfileEntry, szDownloadName) == 82);
static_assert(offsetof(ColorProfileEntry, dwSrcType) == 164);
static_assert(offsetof(ColorProfileEntry, dwColorSpace) == 168);

// One watermark: the job's current one inside the private section, and the
// records of the watermark lists.
struct WatermarkRecord {
  CHAR szKey[32];  // the model's key of a built-in watermark; empty for user-made ones
  WCHAR szWmkTitle[32];
  WCHAR szWmkStr[129];
  WCHAR szFontName[32];
  SHORT nStyle;
  WORD wSize;  // points
  DWORD crColor;
  SHORT nAngle;  // degrees
  OemPoint32 ptWmkPos;  // percent
  OemPoint32 ptStrPOS;
  WORD wFrame;
  BYTE bBkGrnd;
  BYTE bFstPg;
  BYTE bMultiStamp;
};
static_assert(sizeof(WatermarkRecord) == 449);
static_assert(offsetof(WatermarkRecord, szWmkStr) == 96);
static_assert(offsetof(WatermarkRecord, szFontName) == 354);
static_assert(offsetof(WatermarkRecord, nStyle) == 418);
static_assert(offsetof(WatermarkRecord, crColor) == 422);
static_assert(offsetof(WatermarkRecord, ptWmkPos) == 428);
static_assert(offsetof(WatermarkRecord, ptStrPOS) == 436);
static_assert(offsetof(WatermarkRecord, wFrame) == 444);
static_assert(offsetof(WatermarkRecord, bMultiStamp) == 448);

// Image shift of one side of the sheet; millimetre values in 0.1 mm with
// their inch twins.
struct ImgShiftSide {
  BYTE byHShift;
  BYTE byVShift;
  SHORT nX;
  SHORT nY;
  SHORT nInterval;
  SHORT nOffset;
  SHORT nX_Inch;
  SHORT nY_Inch;
  SHORT nInterval_Inch;
  SHORT nOffset_Inch;
};
static_assert(sizeof(ImgShiftSide) == 18);

// Separator sheets of printer-side covers.  The settings document does not
// carry them; they sit in the five bytes before the post-inserter covers.
struct OemCoverPrinter {
  BYTE bSeparator;
  BYTE nSeparatorMode;
  SHORT nSeparatorTray;
  BYTE nSeparatorPageSource;
};
static_assert(sizeof(OemCoverPrinter) == 5);

// Post-inserter covers and the per-page setting list of the job.
struct OemCoverMFP {
  BYTE bPIFCover;
  SHORT nPIFCoverTray;
  SHORT nPIFCoverNum;
  BYTE bPIBCover;
  SHORT nPIBCoverTray;
  SHORT nPIBCoverNum;
  BYTE bUsePerPageSet;
  SHORT nPerPageList;  // 1 to 10
};
static_assert(sizeof(OemCoverMFP) == 13);

struct OemCarbonCopyTBL {
  BYTE bCarbonCopy;
  SHORT nCopyOrder;
  BYTE bCopyTray1;
  BYTE bCopyTray2;
  BYTE bCopyTray3;
  BYTE bCopyTray4;
  BYTE bCopyTray5;
  BYTE bCopyTrayLCT;
  BYTE bCopyTrayManual;
};
static_assert(sizeof(OemCarbonCopyTBL) == 10);

struct OemDateTimePageNo {
  BYTE bDateTime;
  SHORT nDT_PagetoPrint;
  SHORT nDT_Color;
  SHORT nDT_Position;
  BYTE abReserved7[3];
  BYTE bPageNo;
  LONG nPN_StartPage;
  LONG nPN_StartNum;
  LONG nPN_ChapterNum;
  BYTE bPN_PageNumFormat;
  BYTE bPN_PrintCoverCK;
  SHORT nPN_PrintCover;
  SHORT nPN_PrintNumColor;
  SHORT nPN_PrintNumPos;
};
static_assert(sizeof(OemDateTimePageNo) == 31);
static_assert(offsetof(OemDateTimePageNo, bPageNo) == 10);

// Date and time format of the copy-protect and distribution stamps.
struct OemDateTimeFormat {
  WORD wDateFormat;
  LONG bTimeFormat;
  WORD wTimeFormat;
};
static_assert(sizeof(OemDateTimeFormat) == 8);

struct OemDevOvlSide {
  BYTE nDevOvlNo;
  BYTE nDevOvlColor;
  BYTE nDevOvlDensity;
  BYTE nDevOvlPlacement;
};
static_assert(sizeof(OemDevOvlSide) == 4);

// Overlays stored on the device.
struct OemDevOvlInfo {
  BYTE bDevOvlSurfacePrint;
  OemDevOvlSide DevOvlSurface;
  BYTE bDevOvlBackPrint;
  OemDevOvlSide DevOvlBack;
  BYTE bDevOvlSameSurface;
  BYTE nDevOvlPages;
};
static_assert(sizeof(OemDevOvlInfo) == 12);

// Colour adjustment: brightness, contrast and saturation ...
struct OemColorMatch {
  BYTE nType;
  INT8 nBrightness;
  INT8 nContrast;
  INT8 nSaturation;
};
// ... colour balance ...
struct OemColorBalance {
  INT8 nCyan;
  INT8 nMagenta;
  INT8 nYellow;
  INT8 nBlack;
};
// ... and the other adjustments.
struct OemColorOthers {
  INT8 nPureBlack;
  INT8 nScreen;
  INT8 nSmoothing;
  INT8 nScreen2;
};
// One object's (text, photo, figure) full set.
struct OemColorAdjustSet {
  OemColorMatch Match;
  OemColorBalance Balance;
  OemColorOthers Others;
};
struct OemColorAdjustEtc {
  INT8 nMatchBalance;
  INT8 nScreenSmooth;
};
static_assert(sizeof(OemColorMatch) == 4 && sizeof(OemColorBalance) == 4 && sizeof(OemColorOthers) == 4);
static_assert(sizeof(OemColorAdjustSet) == 12);

struct OemColorAdjustMFP {
  BYTE nMatchSettings;  // 1: per-object mode
  BYTE nMatchType;      // current object: 0 text, 1 photo, 2 figure
  OemColorMatch MatchAll;
  OemColorBalance BalanceAll;
  OemColorOthers OthersAll;
  OemColorAdjustSet EachText;
  OemColorAdjustSet EachPhoto;
  OemColorAdjustEtc EachEtc;
  OemColorAdjustSet EachEtcType2;
};
static_assert(sizeof(OemColorAdjustMFP) == 52);

struct OemColorICM {
  BYTE nMethod;
  BYTE nIntent;
};
static_assert(sizeof(OemColorICM) == 2);

// Colour handling of one object kind (image, text, graphics).
struct OemColorObject {
  BYTE nColorChg;
  BYTE nScreen;
  BYTE nMkBlack;
  BYTE nDestProfile;
};
static_assert(sizeof(OemColorObject) == 4);

// Which parts of a settings document are applied when it is read; one switch
// per byte.  The first seven are labelled in the Save Easy Set dialog.
struct RestoreItems {
  BYTE item[8];
};
static_assert(sizeof(RestoreItems) == 8);
enum : int {
  kRestorePaperSize = 0,     // nOrientation, nPaperSize, sizPaper, rcMargin
  kRestoreCopies = 1,        // nCopies
  kRestorePaperTypes = 2,    // PTInfoAuto, PTInfoEach and the tray link of nMediaType
  kRestoreOverlay = 3,
  kRestorePerPage = 4,
  kRestoreWatermark = 5,
  kRestoreSharing = 6,
  kRestoreProfileList = 7,
};

constexpr DWORD kOemDevSize = 8256;
constexpr DWORD kOemDevSignature = 0x584C5053;  // "SPLX"
constexpr DWORD kOemDevVersion = 1;
constexpr size_t kOemDevChecksumOffset = 8248;
constexpr size_t kOemDevChecksumWords = 2062;
constexpr int kPaperTypeSlots = 10;   // PTInfoEach
constexpr int kSubFontRows = 27;      // substitute-font arrays

// The private section.  Members carried by settings documents are named by
// their document keys; the others by the names the modules that use them
// give them (a union where two modules name one field differently).
struct OEMDEV {
  DWORD dwSize;
  DWORD dwSignature;
  DWORD dwVersion;
  DWORD dwSize2;
  CHAR szModelName[16];
  CHAR szPDLName[16];
  BYTE abReserved48[4];
  // Paper, trays and paper types.
  LONG bPassthruOff;
  BYTE abReserved56[8];
  HANDLE hPrinter;  // the caller's printer handle during a call into the device module, else null
  BYTE nOrientation;
  BYTE abReserved73[1];
  SHORT nPaperSize;
  OemSize16 sizPaper;
  OemRect16 rcMargin;
  BYTE byUnitInUserDefPaper;
  OemSize16 sizInUserDefPaperMM;
  BYTE abReserved93[3];
  OemSize32 sizInUserDefPaperIN;
  SHORT nOutPaperSize;
  OemSize16 sizOutPaper;
  BYTE byUnitOutUserDefPaper;
  OemSize16 sizOutUserDefPaperMM;
  BYTE abReserved115[1];
  OemSize32 sizOutUserDefPaperIN;
  BYTE bScaleAuto;
  BYTE abReserved125[1];
  SHORT nScale;
  SHORT nDefaultSource;
  SHORT nMediaType;
  BYTE abReserved132[3];
  PaperTypeInfo PTInfoAuto;
  PaperTypeInfo PTInfoEach[10];
  // Copies, output, authentication and account.
  WORD nCopies;
  BYTE bCollate;
  BYTE bJobOffset;
  BYTE nPrintPosition;
  BYTE nOutputMethod;
  BYTE abReserved636[134];
  union {
    WCHAR szSecurePrintID[17];
    WCHAR szSecureID[17];
  };
  union {
    BYTE bySecurePrintPass[162];
    BYTE bySecurePass[162];
  };
  union {
    WORD wSecurePrintPassLen;
    SHORT nSecurePassLen;
  };
  WCHAR szBoxFileName[31];
  WCHAR szBoxNumber[17];
  BYTE bPaperOption1;
  BYTE bPaperOption2;
  BYTE bUserAuth;
  BYTE nBoxHoldType;
  CHAR szQVUserName[193];
  CHAR szQVUserKey[73];
  BYTE bAccountTrack;
  CHAR szQVSectionName[9];
  CHAR szQVSectionKey[17];
  BYTE abReserved1361[1];
  SHORT nUserServerSetting;
  WCHAR szTreeDomainNameW[81];
  WCHAR szExpenseCodeW[9];
  BYTE byExpenseCodePass[146];
  WORD wExpenseCodePassLen;
  BYTE abReserved1692[3];
  // Page layout.
  BYTE bNup;
  BYTE nNup;
  BYTE nPageLayout;
  BYTE bNupBorder_ui;
  BYTE bPageBorder;
  BYTE nPosterMarginLine;
  BYTE bRotate180;
  BYTE bStopBlankPaper;
  BYTE bChapterMode;
  WCHAR szChapterPage[512];
  // Duplex, booklet, binding and image shift.
  BYTE nDuplex;
  BYTE bMusenToji;
  BYTE nBookletOrder;
  BYTE bBookletBorder;
  BYTE bPrintOrder;
  BYTE byNupPages;
  BYTE byNupOrder;
  BYTE bNupBorder;
  BYTE byPosterPages;
  BYTE bPosterBorder;
  BYTE byBookletOrder;
  BYTE abReserved2739[1];
  WORD wBookletSheets;
  WORD wBookletMargin;
  BYTE bBinding;
  BYTE nBinding;
  BYTE bBindingSame;
  BYTE byBindingUnit;
  SHORT nBindingUp;
  SHORT nBindingDown;
  SHORT nBindingUp_Inch;
  SHORT nBindingDown_Inch;
  BYTE nBindingMode;
  BYTE bImgShift;
  BYTE byImageShiftUnit;
  BYTE abReserved2759[17];
  BYTE nImgShiftSetting;
  ImgShiftSide ImgShiftFronSide;
  ImgShiftSide ImgShiftBackSide;
  BYTE bImgShiftBackAuto;
  SHORT nFrontImgShiftGap;
  SHORT nFrontImgShiftOutOfs;
  SHORT nBackImgShiftGap;
  SHORT nBackImgShiftOutOfs;
  BYTE abReserved2822[5];
  // Finishing, covers and carbon copies.
  BYTE bStaple;
  BYTE nStapleMode;
  BYTE bPunch;
  BYTE nPunchNum;
  BYTE abReserved2831[1];
  SHORT nOutBin;
  BYTE nOutputMode;
  BYTE bCenterStapleFold;
  BYTE bCenterErase;
  BYTE bFolding;
  BYTE nFoldingMode;
  BYTE bTrim;
  BYTE bLayout;
  BYTE nLayoutMode;
  BYTE bPageLoop;
  BYTE abReserved2843[1];
  SHORT nPageLoopNum;
  SHORT nFoldPageNum;
  BYTE bPileMode;
  BYTE bTandem;
  BYTE bPerfectBinding;
  BYTE bTABImageShift;
  BYTE bPaperArrangement;
  BYTE nCoverMode;
  BYTE nCoverTray;
  BYTE bCoverDuplex;
  BYTE bCoverTrim;
  BYTE abReserved2857[1];
  SHORT nSpinWidth_mm;
  SHORT nTABWidth_mm;
  BYTE bFrontCover;
  BYTE nFrontCoverMode;
  SHORT nFrontCoverTray;
  BYTE bBackCover;
  BYTE nBackCoverMode;
  SHORT nBackCoverTray;
  BYTE bOHP;
  BYTE nOHPMode;
  SHORT nOHPTray;
  OemCoverPrinter CoverPrinter;  // placed in the five bytes the settings document skips here
  OemCoverMFP CoverMFP;
  OemCarbonCopyTBL CarbonCopyTBL;
  // Watermark, stamps, numbering and copy protection.
  BYTE bWmk;
  BYTE abReserved2903[1];
  WORD wWmkListPos;
  WatermarkRecord WmkInfo;
  BYTE bHeadFooter;
  BYTE bNumbering;
  BYTE nNumberingType;
  BYTE nNumberingDensity;
  BYTE nNumberingColor;
  BYTE nNumberingMode;
  BYTE abReserved3361[1];
  SHORT nNumberingStartNum;
  BYTE bDateStamp;
  BYTE nDateStampType;
  BYTE nDateStampMode;
  BYTE bPageStamp;
  BYTE nPageStampMode;
  BYTE abReserved3369[1];
  SHORT nPageStampStartPage;
  SHORT nPageStampStartNum;
  SHORT nHFE_DevSetting;
  BYTE bHFE_PrintHeader;
  BYTE bHFE_PrintFooter;
  BYTE abReserved3378[2];
  DWORD dwHFE_StartNumber;
  BYTE bHFE_Digit;
  BYTE nHFE_PagetoPrint;
  SHORT nHFE_TextColor;
  BYTE nHFE_HeaderPos;
  BYTE nHFE_FooterPos;
  BYTE bCopyProtect;
  BYTE nCSE_CopyProtectOp;
  union {
    BYTE byCSE_Password[146];
    BYTE byPassCopyPass[146];
  };
  union {
    WORD wCSE_PasswordLen;
    WORD wPassCopyPassLen;
  };
  BYTE bStamp;
  BYTE nStampType;
  BYTE nFixedStamp;
  BYTE nRecordStamp;
  BYTE bTimeDate;
  BYTE nDateFormat;
  BYTE nTimeFormat;
  BYTE nPattern;
  BYTE nPatternSize;
  BYTE abReserved3549[1];
  SHORT nAngle;
  BYTE bSerialNo;
  BYTE bDistributionNumber;
  BYTE bJobNumber;
  BYTE bCompositeMethod;
  BYTE nCPE_CP_Placement;
  BYTE nCPE_SS_Placement;
  BYTE nBackPattern;
  BYTE abReserved3559[1];
  SHORT nCPE_CP_Color;
  SHORT nCPE_CP_Density;
  SHORT nCPE_CP_Contrast;
  SHORT nCPE_SS_Color;
  SHORT nCPE_SS_Density;
  OemDateTimePageNo DateTimePageNo;
  BYTE abReserved3601[15];
  OemDateTimeFormat CP_DateTime;
  OemDateTimeFormat DPE_DateTime;
  DWORD dwStartNumber;
  LONG bDigit;
  WCHAR szCPText[32];
  WCHAR szCPFontName[32];
  // Overlays.
  BYTE bOverlay;
  BYTE abReserved3769[1];
  SHORT nFormListPos;
  BYTE bCreateForm;
  BYTE abReserved3773[1];
  WCHAR szOvlFname_PS[41];
  DWORD dwOvlSrcType;
  BYTE nOverlay;
  BYTE nFormLaying;
  BYTE nOverlay_Switch_op;
  OemDevOvlInfo DevOvlInfo;
  BYTE abReserved3875[1];
  SHORT nFormListPos2p;
  BYTE bEnable2p;
  BYTE abReserved3879[14];
  // Colour and quality.
  BYTE nColorMode;
  BYTE nColorMatch;
  BYTE abReserved3895[4];
  OemColorAdjustMFP ColorAdjustMFP;
  INT8 nMonoDensity;
  INT8 nMonoBrightness;
  INT8 nMonoContrast;
  BYTE nSelectTwoColors;
  OemColorICM ColorICM;
  BYTE byResolution;
  SHORT nResoH;
  SHORT nResoV;
  SHORT nResoHV;
  SHORT nBitsPixel;
  BYTE nColorPattern;
  BYTE nCompressMode;
  BYTE bGlossyMode;
  BYTE bTonerSave;
  BYTE bPoint4Char;
  BYTE bDiminBarcode;
  BYTE bColorSeparation;
  BYTE bSmoothing;
  BYTE nSmoothing;
  BYTE bDraftPrint;
  BYTE bThinning;
  BYTE nThinning;
  BYTE bPrintBlack;
  BYTE nPrintBlack;
  BYTE bEdgeType;
  BYTE nEdgeType;
  BYTE bAutoTrapping;
  BYTE bBlackOverPrint;
  BYTE nBlackOverPrint;
  OemColorObject ColorImage;
  OemColorObject ColorChar;
  OemColorObject ColorGraphics;
  BYTE nColorGraphics;
  SHORT nSimProfileMode;
  ColorProfileEntry SimProfile;
  SHORT nDestProfileMode;
  ColorProfileEntry DestProfile;
  BYTE abReserved4346[2];
  DWORD dwProfSrcType;
  SHORT nCommonRGBColor;
  SHORT nImageRGBColor;
  SHORT nCharRGBColor;
  SHORT nGraphicsRGBColor;
  ColorProfileEntry CharRGBSc;
  ColorProfileEntry ImageRGBSc;
  ColorProfileEntry GraphRGBSc;
  SHORT nCharDestColor;
  SHORT nImageDestColor;
  SHORT nGraphDestColor;
  ColorProfileEntry CharDestSc;
  ColorProfileEntry ImageDestSc;
  ColorProfileEntry GraphDestSc;
  BYTE bImageEdgeEnhance;
  BYTE bCharEdgeEnhance;
  BYTE bGraphEdgeEnhance;
  BYTE bMatchPaperColor;
  SHORT nSimCMYKGray;
  BYTE nJpegCompressRatio;
  BYTE nJpegSamplingRate;
  // Fonts: the substitute-font table has SubFontEntryNum rows in use.
  BYTE nTTFont;
  BYTE nFontDownLoad;
  CHAR SubTTFontName[27][32];
  BYTE bySubPrnFontIndex[27];
  CHAR SubPrnFontName[27][32];
  BYTE abReserved7163[1];
  WORD SubFontEntryNum;
  BYTE abReserved7166[2];
  LONG SubTTFontNameNumber[27];
  BYTE abReserved7276[2];
  BYTE bExcelJobCtrl;  // the job's spreadsheet job control (0 or 1)
  BYTE abReserved7279[1];
  LONG bPPTRmvWhiteBkg;
  BYTE bRectOutMode;
  BYTE b2ColorGradation;
  BYTE bChkBlankRatio;
  BYTE nChkBlankRatio;
  BYTE bRoundOffColorValue;
  BYTE nRoundOffCol_ThresholdVal;
  union {
    BYTE bAttestation;
    BYTE bUserAuthOn;
  };
  union {
    BYTE bDepartmentManagement;
    BYTE bAccountTrackOn;
  };
  BYTE bEmailNotify;
  BYTE abReserved7293[1];
  WCHAR szEmailAddress[129];
  BYTE nUserType;
  BYTE abReserved7553[1];
  WCHAR szUserNameW[81];
  BYTE byUserPass[162];
  WORD wUserPassLen;
  WCHAR szDepartmentNameW[13];
  BYTE byDepartmentPass[162];
  WORD wDepartmentPassLen;
  BYTE abReserved8070[5];
  BYTE nSingleSignOn;
  BYTE nMidSrvUserType;  // 0 public user, 1 the identity entered
  BYTE abReserved8077[3];
  DWORD dwSecurityContextId;
  BYTE byMICToken[37];
  BYTE nLowDensity;
  OemSize16 sizServerPaper;
  BYTE bLandscape270;  // landscape pages turn by 270 degrees
  BYTE abReserved8127[1];
  BYTE byEasySetKind;  // selected favourite: 0 initial, 1/2 shared/per-user, 3 none or modified
  BYTE abReserved8129[1];
  WCHAR szEasySetName[32];
  // Stamped on every DEVMODE handed out: the host program and the system it ran on.
  WCHAR szHostExeName[16];
  BYTE abReserved8226[2];
  DWORD dwHostMajorVersion;  // product major version of the host program, 0 when none
  BYTE byHostInfoZero;
  BYTE bPrinterConnection;  // the printer is a connection to another machine's printer
  BYTE abReserved8234[2];
  DWORD dwOSMajorVersion;
  DWORD dwOSMinorVersion;
  DWORD dwOSPlatformId;
  DWORD dwChecksum;  // sum of the 2,062 words before it
  BYTE abReserved8252[4];
};

#pragma pack(pop)

static_assert(sizeof(OEMDEV) == 8256, "OEMDEV is 8,256 bytes");
static_assert(offsetof(OEMDEV, dwSize2) == 12);
static_assert(offsetof(OEMDEV, szModelName) == 16);
static_assert(offsetof(OEMDEV, szPDLName) == 32);
static_assert(offsetof(OEMDEV, hPrinter) == 64);
static_assert(offsetof(OEMDEV, nOutputMethod) == 635);
static_assert(offsetof(OEMDEV, szSecurePrintID) == 770);
static_assert(offsetof(OEMDEV, bExcelJobCtrl) == 7278);
static_assert(offsetof(OEMDEV, szUserNameW) == 7554);
static_assert(offsetof(OEMDEV, byEasySetKind) == 8128);
static_assert(offsetof(OEMDEV, szHostExeName) == 8194);
static_assert(offsetof(OEMDEV, dwHostMajorVersion) == 8228);
static_assert(offsetof(OEMDEV, bPrinterConnection) == 8233);
static_assert(offsetof(OEMDEV, dwOSPlatformId) == 8244);
static_assert(offsetof(OEMDEV, dwChecksum) == 8248);

// The feature switches of node "FeatureSetting": a list of keyword/value
// pairs read in stored order (a later pair overrides an earlier one) by two
// passes of their own and the My Tab pass.  Keywords and named values match as
// whole texts with ASCII case ignored.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "context/instances.h"
#include "devcap/devcap_common.h"
#include "devcap/devcap_internal.h"
#include "devcap/feature_switches.h"

namespace {

using Cap = CmnDevCap;

// Gives handlers and gates one place to ask for UI types and the country. A hook left null in
// DevCapEnv falls back to the driver-wide function. The struct holds a reference, so the DevCapEnv
// has to outlive the scan that uses it.
struct Env {
  const DevCapEnv& env;
  bool Ui(const char* keyword) const {
    int (*test)(const char*) = env.isUITypeEnabled ? env.isUITypeEnabled : IsUITypeEnabled;
    return test(keyword) != 0;
  }
  int Country() const { return env.userCountryCode ? env.userCountryCode() : DevCap_UserCountryCode(); }
};

bool Is(const char* value, const char* named) { return DevCap_Equal(value, named); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// Orders texts as DevCap_Equal compares them: ASCII letters folded.
int CompareFolded(const char* a, const char* b) {
  // Letters are folded to lower case and compared as unsigned bytes, so '_' (0x5F) sorts before
  // 'a' (0x61). PassIndex sorts with this order and ApplyPair searches with it; if the two folded
  // differently, the binary search would miss rows. The terminating zero takes part, which puts
  // "Smoothing" before "Smoothing_op".
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(Lower(*a)), y = static_cast<unsigned char>(Lower(*b));
    if (x != y) return x < y ? -1 : 1;
    // The two characters are equal at this point, so one zero means that both texts ended
    // together.
    if (!x) return 0;
  }
}

template <size_t N>
void CopyTextInto(char (&field)[N], const char* text) {
  // N is deduced from the array, which ties the limit to the real size of the field. The text must
  // not be null, as strlen reads it.
  devcap::CopyText(field, N, text, strlen(text));
}

// n when `text` is prefix + n + suffix for lo <= n <= hi (n written without
// leading zeros, as "%d" writes it), else 0.
int TypeNumber(const char* text, int lo, int hi, const char* prefix = "TYPE", const char* suffix = "") {
  const size_t p = strlen(prefix);
  for (size_t i = 0; i < p; ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return 0;  // also stops at the end of a shorter text
  const char* d = text + p;
  // A first digit of 1 to 9 rules out zero, signs and leading zeros: "TYPE0" and "TYPE01" both
  // give 0.
  if (*d < '1' || *d > '9') return 0;
  int n = 0, digits = 0;
  while (*d >= '0' && *d <= '9') {
    // Three digits cover the ranges in use, which end at 255, and the cap keeps n at 999 or below,
    // so a long run of digits cannot overflow it.
    if (++digits > 3) return 0;
    n = n * 10 + (*d++ - '0');
  }
  if (n < lo || n > hi) return 0;
  // What follows the digits must equal the suffix in full. With the suffix "Mono", "TYPE3Mono"
  // gives 3 while "TYPE3" gives 0.
  return DevCap_Equal(d, suffix) ? n : 0;
}

// The TYPE scan: sets the field to n on a match, else leaves it.
void TypeScan(const char* value, int32_t& field, int lo = 1, int hi = 255) {
  // Zero stands for "no match", so a scan cannot store 0. Handlers that need a fallback write it
  // to the field first: with the field at 1, "TYPE7" makes it 7 and "TYPE300" leaves it at 1.
  if (int n = TypeNumber(value, lo, hi)) field = n;
}

using Apply = void (*)(Cap&, const char* value, const Env&);
using Gate = bool (*)(const Env&);
// Ties a keyword to the code that applies its value. ApplyPair runs every row that matches, so one
// keyword may have several rows. Both members are plain function pointers, so the handler lambdas
// cannot capture anything and get the record and the environment as arguments.
struct Row {
  const char* keyword;
  Apply apply;
  // Null means that the row applies without a condition.
  Gate gate = nullptr;
};

// Value rules shared by many keywords.
template <int32_t Cap::*F>
void E(Cap& c, const char* v, const Env&) { c.*F = Is(v, "Enable"); }
// D and E treat unknown text in opposite ways: D stores 1 for anything but "Disable", even an
// empty value, while E stores 1 for "Enable" alone. Swapping them changes what a misspelt value
// does.
template <int32_t Cap::*F>
void D(Cap& c, const char* v, const Env&) { c.*F = !Is(v, "Disable"); }
// "Enable" counts as off here, because "Driver" is the one word that stores 1.
template <int32_t Cap::*F>
void V(Cap& c, const char* v, const Env&) { c.*F = Is(v, "Driver"); }
template <int32_t Cap::*F>
void OneThenType(Cap& c, const char* v, const Env&) {
  // The reset lets the last pair decide alone: "TYPE4" followed by a pair with unknown text ends
  // at 1, not at 4.
  c.*F = 1;
  TypeScan(v, c.*F);
}
// There is no reset, so unmatched text keeps the earlier value. The starting 1 of
// nCapDlg_ColorSetting comes from Qmd_ParseFeatureSetting1.
template <int32_t Cap::*F>
void TypeOnly(Cap& c, const char* v, const Env&) { TypeScan(v, c.*F); }
// A one-way switch that can clear the field but not set it. The fields that use it get their
// starting 1 from Qmd_ParseFeatureSetting2, and a later "Enable" does not undo an earlier
// "Disable".
template <int32_t Cap::*F>
void DisableOnly(Cap& c, const char* v, const Env&) {
  if (Is(v, "Disable")) c.*F = 0;
}
// The mirror of DisableOnly. The second pass gives these fields no start value, so the record
// keeps what it held until an "Enable" turns up.
template <int32_t Cap::*F>
void EnableOnly(Cap& c, const char* v, const Env&) {
  if (Is(v, "Enable")) c.*F = 1;
}
// Text other than the two words leaves the field alone, where E would clear it.
template <int32_t Cap::*F>
void EnableDisable(Cap& c, const char* v, const Env&) {
  if (Is(v, "Enable")) c.*F = 1;
  else if (Is(v, "Disable")) c.*F = 0;
}
// Colour types of the stamp and overlay features.
template <int32_t Cap::*F, bool kMono, bool kDisable>
void ColorType(Cap& c, const char* v, const Env&) {
  // The flags say which words a keyword accepts, and a word that is not accepted changes nothing:
  // "TypeMono" stores 2 for CopyProtectColor but leaves Printer2OverlayColor as it was.
  if (Is(v, "TypeColor")) c.*F = 1;
  else if (kMono && Is(v, "TypeMono")) c.*F = 2;
  else if (kDisable && Is(v, "Disable")) c.*F = 0;
}

// Gates are asked again for each matching pair. A closed gate skips the handler, so the field
// keeps the value it had before the pair.
bool QualityMfp(const Env& e) { return e.Ui("_PRP_QUALTY_MFP_C") || e.Ui("_PRP_QUALTY_MFP_M"); }
bool QualityMfpColor(const Env& e) { return e.Ui("_PRP_QUALTY_MFP_C"); }
bool OtherTab(const Env& e) { return e.Ui("OTHERTAB_ENABLE"); }
bool OtherTabColor(const Env& e) { return e.Ui("OTHERTAB_ENABLE") && e.Ui("_PRP_QUALTY_MFP_C"); }
bool ImageShiftType2(const Env& e) { return e.Ui("_DLG_IMGSHIFT_TYPE2"); }
// The second type has to be off: when both are enabled, nCapColorProfile_MgrType keeps the 1 it
// was given before the scan.
bool PrinterColorOnly(const Env& e) { return e.Ui("_PRP_QUALTY_PRN_C") && !e.Ui("_PRP_QUALTY_PRN_M"); }
bool ConfigType2(const Env& e) { return e.Ui("_PRP_CONFIG_TYPE2"); }
bool SyncCompType1(const Env& e) { return e.Ui("_PRP_SYNCMP_TYPE1"); }

// Keeps the member pointers in the two tables short. It is undefined again after the second table,
// so the one-letter name does not reach later code.
#define F(x) &Cap::x

// ---- First pass.
const Row kPass1[] = {
    {"SeparatePagePrint",
     [](Cap& c, const char* v, const Env&) {
       // One value feeds two fields: "Driver" sets both, "Disable" clears both, and any other text
       // sets the first and clears the second.
       c.bCapSeparatePagePrint = !Is(v, "Disable");
       c.bCapSeparatePagePrintDriver = Is(v, "Driver");
     }},
    {"Separator_HostName", D<F(bCapSeparator_HostName)>},
    {"Separator_AccessNum", D<F(bCapSeparator_AccessNum)>},
    {"OHP_Interleave", E<F(bCapOHP_Interleave)>},
    {"OHP_Interleave_op",
     [](Cap& c, const char* v, const Env&) {
       // Text other than the two words copies the present value of bCapOHP_Interleave, so an
       // "OHP_Interleave" pair has to come before this one for its value to be taken over.
       if (Is(v, "Enable")) c.bCapOHP_Interleave_op = 1;
       else if (Is(v, "Disable")) c.bCapOHP_Interleave_op = 0;
       else c.bCapOHP_Interleave_op = c.bCapOHP_Interleave;
     }},
    {"Dlg_ColorAdjust",
     [](Cap& c, const char* v, const Env& e) {
       // The mono flag is written, and the "Mono" spelling accepted, just when this UI type is
       // enabled.
       const bool mono = e.Ui("_PRP_QUALTY_MFP_C");
       // Resetting before any test makes unknown text end like "Disable": the dialog is off and
       // its type is 1.
       c.bCapDlg_ColorAdjust = 0;
       c.nCapDlg_ColorAdjustType = 1;
       if (mono) c.bCapDlg_ColorAdjustMono = 0;
       if (Is(v, "Disable")) return;
       if (Is(v, "Enable")) {
         c.bCapDlg_ColorAdjust = 1;
       } else if (int n = TypeNumber(v, 1, 255)) {
         c.bCapDlg_ColorAdjust = 1;
         c.nCapDlg_ColorAdjustType = n;
       } else if (int m = mono ? TypeNumber(v, 1, 255, "TYPE", "Mono") : 0) {
         c.bCapDlg_ColorAdjust = 1;
         // "TYPE3Mono" stores type 3 and raises the mono flag. With the UI type off, m is 0 and
         // the same text counts as unknown.
         c.nCapDlg_ColorAdjustType = m;
         c.bCapDlg_ColorAdjustMono = 1;
       }
     }},
    {"ColorSeparation", E<F(bCapColorSeparation)>},
    {"TonerSave", E<F(bCapTonerSave)>},
    {"Point4Character", E<F(bCapPoint4Character)>},
    {"DiminBarcode", E<F(bCapDiminBarcode)>},
    {"ImageCompression",
     [](Cap& c, const char* v, const Env&) {
       // Whole texts are compared, so "Enable" does not catch "Enable_Mono" and the order of the
       // tests does not matter. Unknown text gives 0.
       c.nCapImageCompression = Is(v, "Enable")           ? 1
                                : Is(v, "Reduction")      ? 2
                                : Is(v, "Enable_Mono")    ? 3
                                : Is(v, "Reduction_Mono") ? 4
                                                          : 0;
     }},
    {"QualityOption", E<F(bCapQualityOption)>},
    {"Dnst_TonerSave", E<F(bCapDnst_TonerSave)>},
    {"Dnst_DraftPrint", E<F(bCapDnst_DraftPrint)>},
    {"Smoothing",
     [](Cap& c, const char* v, const Env& e) {
       // "Enable_JALocale" counts when jaLocaleSmoothing is set, and then the country decides:
       // code 81 stores 1 and another code stores 0. With jaLocaleSmoothing off, the value falls
       // through to the last branch and stores 0.
       if (Is(v, "Enable")) c.bCapSmoothing = 1;
       else if (e.env.jaLocaleSmoothing && Is(v, "Enable_JALocale")) c.bCapSmoothing = e.Country() == 81;
       else c.bCapSmoothing = 0;
     }},
    {"Smoothing_op", E<F(bCapSmoothing_op)>},
    {"Thinning", E<F(bCapThinning)>},
    {"Thinning_op", E<F(bCapThinning_op)>},
    {"EdgeType", E<F(bCapEdgeType)>},
    {"EdgeType_op", E<F(bCapEdgeType_op)>},
    {"Pattern", E<F(bCapPattern)>},
    {"ColorProfileSource", [](Cap& c, const char* v, const Env&) { c.bCapColorProfileSource = Is(v, "Relvane"); }},
    {"ColorAdjustIccProf", E<F(bCapColorAdjustIccProf)>},
    {"Dlg_ColorSetting", TypeOnly<F(nCapDlg_ColorSetting)>},
    {"ColorProfile_MgrType", OneThenType<F(nCapColorProfile_MgrType)>, PrinterColorOnly},
    {"ColorProfile_FileName", OneThenType<F(nCapColorProfile_FileName)>},
    {"PaperOption1", E<F(bCapPaperOption1)>},
    {"PaperOption2", E<F(bCapPaperOption2)>},
    {"Poster", E<F(bCapPoster)>},
    {"PerPageSetting", E<F(bCapPerPageSetting)>},
    {"PICover", E<F(bCapPICover)>},
    {"MediaTypeDetail", E<F(bCapMediaTypeDetail)>},
    {"MediaWeight", E<F(bCapMediaWeight)>},
    {"MediaColor", E<F(bCapMediaColor)>},
    {"MediaPrePunched", E<F(bCapMediaPrePunched)>},
    {"JobOffset", E<F(bCapJobOffset)>},
    {"BoxSave",
     [](Cap& c, const char* v, const Env&) {
       if (Is(v, "Enable")) {
         c.nCapBoxSave = 1;
       } else {
         c.nCapBoxSave = 0;
         // The field is already 0 here, so "TYPE2" gives 2 and unknown text stays at 0.
         if (!Is(v, "Disable")) TypeScan(v, c.nCapBoxSave);
       }
     }},
    {"Engine2in1", E<F(bCapEngine2in1)>},
    {"Chapter", E<F(bCapChapter)>},
    {"ChapterMaxCnt",
     [](Cap& c, const char* v, const Env&) {
       c.nCapChapterMaxCnt = 30;
       if (*v) {
         const LONG n = Qmd_AtoI(v);
         // The default of 30 is also the smallest result: a parsed 50 is stored, while 20 and 100
         // both leave 30.
         if (n >= 31 && n <= 99) c.nCapChapterMaxCnt = n;
       }
     }},
    {"BookletPrint", V<F(bCapBookletPrint)>},
    {"BindingEdge", [](Cap& c, const char* v, const Env&) { c.bCapBindingEdge = Is(v, "4Bind"); }},
    {"BindingShift", E<F(bCapBindingShift)>},
    {"ImageShift", E<F(bCapImageShift)>},
    {"ImageShift_SwitchSetup", E<F(bCapImageShift_SwitchSetup)>},
    {"ImgShiftMFP_FrontO", E<F(bCapImgShiftMFP_FrontO)>, ImageShiftType2},
    {"ImgShiftMFP_BackO", E<F(bCapImgShiftMFP_BackO)>, ImageShiftType2},
    {"ImgShiftMFP_BackI", E<F(bCapImgShiftMFP_BackI)>, ImageShiftType2},
    {"Staple", E<F(bCapStaple)>},
    {"HolePunch", E<F(bCapHolePunch)>},
    {"CenterStaple", E<F(bCapCenterStaple)>},
    {"CenterErase", E<F(bCapCenterErase)>},
    {"Folding", E<F(bCapFolding)>},
    {"AdhesiveBind", E<F(bCapAdhesiveBind)>},
    {"Trim", E<F(bCapTrim)>},
    {"DivideOutput", E<F(bCapDivideOutput)>},
    {"OutputTray", E<F(bCapOutputTray)>},
    {"OutputOrder", E<F(bCapOutputOrder)>},
    {"PileMode", E<F(bCapPileMode)>},
    {"Tandem", E<F(bCapTandem)>},
    {"FoldPageFinish", E<F(bCapFoldPageFinish)>},
    {"PerfectBinding", E<F(bCapPerfectBinding)>},
    {"TABImageShift", E<F(bCapTABImageShift)>},
    {"PaperArrangement", E<F(bCapPaperArrangement)>},
    {"BookletCentering", D<F(bCapBookletCentering)>},
    {"PPS_PaperSrc", E<F(bCapPPS_PaperSrc)>},
    {"PPS_MediaType", E<F(bCapPPS_MediaType)>},
    {"PPS_Staple", E<F(bCapPPS_Staple)>},
    {"PPS_FinishStapling", E<F(bCapPPS_FinishStapling)>},
    {"PPS_HolePunch", E<F(bCapPPS_HolePunch)>},
    {"PPS_TabPaper", E<F(bCapPPS_TabPaper)>},
    {"PPS_TabPosition", E<F(bCapPPS_TabPosition)>},
    {"PPS_TabPaperSetting",
     [](Cap& c, const char* v, const Env&) {
       // The 0 that Qmd_ParseTypeNumber returns for unknown text is stored, unlike in TypeScan, so
       // such text ends up equal to "Disable".
       c.nCapPPS_TabPaperSetting = Is(v, "Disable") ? 0 : Is(v, "Enable") ? 1 : Qmd_ParseTypeNumber(v);
     }},
    {"Dlg_MediaType_DevStatus", E<F(bCapDlg_MediaType_DevStatus)>},
    {"PPS_InsertPage", E<F(bCapPPS_InsertPage)>},
    {"PPS_PunchSetting", E<F(bCapPPS_PunchSetting)>},
    {"PPS_StapleSetting", E<F(bCapPPS_StapleSetting)>},
    {"HeaderFooter", E<F(bCapHeaderFooter)>},
    {"NumberDlg_Type", E<F(bCapNumberDlg_Type)>},
    {"NumberDlg_Color", E<F(bCapNumberDlg_Color)>},
    {"CopyProtect",
     [](Cap& c, const char* v, const Env&) {
       c.nCapCopyProtect = 0;
       // The 256 for "Driver" lies just above the TYPE range, so it cannot be mistaken for a type
       // number. The scan starts at 2 because 1 already stands for "Enable": "TYPE2" gives 2,
       // while "TYPE1" leaves 0.
       if (Is(v, "Enable")) c.nCapCopyProtect = 1;
       else if (Is(v, "Driver")) c.nCapCopyProtect = 256;
       else if (!Is(v, "Disable")) TypeScan(v, c.nCapCopyProtect, 2, 255);
     }},
    {"CopyProtect_DlgType",
     [](Cap& c, const char* v, const Env&) {
       c.nCapCopyProtect_DlgType = 1;
       // "DriverTYPE3" stores 3 and raises the driver flag; "TYPE3" stores 3 and does not touch
       // the flag. Text that fits neither form leaves the type at 1.
       if (int n = TypeNumber(v, 1, 255, "DriverTYPE")) {
         c.bCapCopyProtect_DlgDriver = 1;
         c.nCapCopyProtect_DlgType = n;
       } else {
         TypeScan(v, c.nCapCopyProtect_DlgType);
       }
     }},
    {"Overlay", E<F(bCapOverlay)>},
    {"PrinterOverlay_MgrType", OneThenType<F(nCapPrinterOverlay_MgrType)>},
    {"PrinterOverlay_FileName", OneThenType<F(nCapPrinterOverlay_FileName)>},
    {"DateTimePage", E<F(bCapDateTimePage)>},
    {"HeaderFooterNumber",
     [](Cap& c, const char* v, const Env&) {
       // Each pair rewrites both flags, and at most one of them can be 1, since a value cannot
       // equal both words.
       c.bCapHeaderFooterNumber_HF = Is(v, "HeaderFooter");
       c.bCapHeaderFooterNumber_Num = Is(v, "Number");
     }},
    {"DateTimePage_DlgType",
     [](Cap& c, const char* v, const Env&) {
       c.nCapDateTimePage_DlgType = 1;
       TypeScan(v, c.nCapDateTimePage_DlgType);
       // Tested after the scan, so it sees the type just stored. Qmd_ParseFeatureSetting1 starts
       // both upper limits at 99999, and type 2 lowers them to 9999.
       if (c.nCapDateTimePage_DlgType == 2) {
         // The second dialog variant takes four-digit page numbers.
         c.nCapPageNumStartMax = 9999;
         c.nCapPageNumStartMin = 1;
         c.nCapPageNumNumberMax = 9999;
         c.nCapPageNumNumberMin = 1;
       }
     }},
    {"HeaderFooter_DlgType", OneThenType<F(nCapHeaderFooter_DlgType)>},
    {"PageNumberType", OneThenType<F(nCapPageNumberType)>},
    {"HeaderPosition", E<F(bCapHeaderPosition)>},
    {"FooterPosition", E<F(bCapFooterPosition)>},
    {"GlossyMode", E<F(bCapGlossyMode)>},
    {"EMFSpool", E<F(bCapEMFSpool)>},
    {"UserAuthentication",
     [](Cap& c, const char* v, const Env&) { c.bCapUserAuthentication = c.bCapUserAuthentication2 = Is(v, "Enable"); }},
    {"AccountTrack", E<F(bCapAccountTrack)>},
    {"PaperSourceTraySetting", E<F(bCapPaperSourceTraySetting)>},
    {"PrintPosition", E<F(bCapPrintPosition)>},
    {"LmvistWebConnect", E<F(bCapLmvistWebConnect)>},
    {"LmvistDataAdmin", E<F(bCapLmvistDataAdmin)>},
    {"LmvistPrnComplete", E<F(bCapLmvistPrnComplete)>},
    {"FirstSheetAll", E<F(bCapFirstSheetAll)>},
    {"HardSecurityMode", E<F(bCapHardSecurityMode)>, QualityMfp},
    {"UserData", E<F(bCapUserData)>},
    {"OutputMethodPreserve", E<F(bCapOutputMethodPreserve)>},
    {"ExcelJobCtrl", E<F(bCapExcelJobCtrl)>, OtherTab},
    {"RectOutMode", E<F(bCapRectOutMode)>, OtherTab},
    {"EncryptionKey", E<F(bCapEncryptionKey)>},
    {"MediaTypeInfo", E<F(bCapMediaTypeInfo)>},
    {"Paper_L_LargerThan_W", E<F(bCapPaper_L_LargerThan_W)>},
    {"VerifyAuthentic", E<F(bCapVerifyAuthentic)>},
    {"CustomPaperType", OneThenType<F(nCapCustomPaperType)>},
    {"ConfirmFaxNumber", E<F(bCapConfirmFaxNumber)>},
    {"ImageShiftPrint", V<F(bCapImageShiftPrint)>},
    {"FCoverPrint", V<F(bCapFCoverPrint)>},
    {"BCoverPrint", V<F(bCapBCoverPrint)>},
    {"OHPPrint", V<F(bCapOHPPrint)>},
    {"AuthenticationServerSetting", E<F(bCapAuthenticationServerSetting)>},
    {"AuthenticationVerify", E<F(bCapAuthenticationVerify)>},
    {"PublicUserAuthentication", D<F(bCapPublicUserAuthentication)>},
    {"UserAuthentic_UseEngine",
     [](Cap& c, const char* v, const Env&) {
       // Both fields are cleared first, so unknown text means off. "Enable" switches the feature
       // on with type 0 and "TYPE2" switches it on with type 2, which makes type 0 with the flag
       // set mean "on, no type given".
       c.bCapUserAuthentic_UseEngine = 0;
       c.nCapUserAuthentic_UseEngineType = 0;
       if (Is(v, "Enable")) {
         c.bCapUserAuthentic_UseEngine = 1;
       } else if (int n = Is(v, "Disable") ? 0 : TypeNumber(v, 1, 255)) {
         c.bCapUserAuthentic_UseEngine = 1;
         c.nCapUserAuthentic_UseEngineType = n;
       }
     }},
    {"AccountTrackSetting", E<F(bCapAccountTrackSetting)>},
    {"MultiDepartmentMng", E<F(bCapMultiDepartmentMng)>},
    {"EmailNotify", E<F(bCapEmailNotify)>},
    {"TreeDomainName", E<F(bCapTreeDomainName)>},
    {"ExpenseCode", E<F(bCapExpenseCode)>},
    {"ExpenseCodePassword", E<F(bCapExpenseCodePassword)>},
    {"Watermark_DrawType", OneThenType<F(nCapWatermark_DrawType)>},
    {"Dlg_MediaType", OneThenType<F(nCapDlg_MediaType)>},
    {"InterimAuthenticSetting", E<F(bCapInterimAuthenticSetting)>},
    {"QVPJLVer",
     [](Cap& c, const char* v, const Env&) {
       c.nCapQVPJLVer = 0;
       if (*v) {
         const LONG n = Qmd_AtoI(v);
         // Zero and negative numbers are dropped, so the field holds either 0 or a positive
         // version.
         if (n > 0) c.nCapQVPJLVer = n;
       }
     }},
    {"PPS_LVEditLines",
     [](Cap& c, const char* v, const Env&) {
       while (*v == ' ' || (*v >= '\t' && *v <= '\r')) ++v;
       // One sign is accepted after leading white space, and reading stops at the first character
       // that is not a digit. Empty text gives 0, which the clamp below raises to 20.
       bool negative = false;
       if (*v == '+' || *v == '-') negative = *v++ == '-';
       // Digits are taken while n is at most 1000, so n cannot pass 10009 and a long digit string
       // cannot overflow. Values that large are clamped to 256 anyway, so nothing is lost.
       int64_t n = 0;
       while (*v >= '0' && *v <= '9' && n <= 1000) n = n * 10 + (*v++ - '0');
       if (negative) n = -n;
       // The clamp works on the signed number: "-50" becomes 20, "300" becomes 256 and "100" stays
       // 100.
       c.nCapPPS_LVEditLines = n < 20 ? 20 : n > 256 ? 256 : static_cast<int32_t>(n);
     }},
    {"UseDeviceLinkProfile", E<F(bCapUseDeviceLinkProfile)>},
};

// A value of 1 to 31 printable ASCII characters.
bool PrintableId(const char* v) {
  const size_t n = strlen(v);
  // The two users of this test treat a refusal differently: the login control ID is cleared, the
  // password control ID is kept.
  if (n < 1 || n > 31) return false;
  // Space to tilde is the accepted range. One control character or one byte above 0x7E refuses the
  // whole value; nothing is trimmed or replaced.
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(v[i]) < 0x20 || static_cast<unsigned char>(v[i]) > 0x7E) return false;
  return true;
}

// The target authentications of "FixUserNamePasswordTargetAuth".
uint16_t TargetAuthBits(const char* value) {
  static constexpr struct {
    const char* word;
    uint16_t bit;
  } kWords[] = {{"Engin", 0x01}, {"GeneralSV", 0x02}, {"EngineandGSV", 0x08}, {"EngineandISV", 0x10}};
  uint16_t bits = 0;
  char word[33];
  const char* p = value;
  while (*p) {
    while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n') ++p;
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != ',' && p[n] != '\t' && p[n] != '\n') ++n;
    // Separators at the end of the value leave an empty word, which ends the loop.
    if (!n) break;
    memcpy(word, p, n);
    word[n] = '\0';
    // Words are compared whole, and an unknown word adds no bit: "Engin,GeneralSV" gives 0x01 |
    // 0x02 = 0x03.
    for (const auto& w : kWords)
      if (Is(word, w.word)) bits |= w.bit;
    p += n;
  }
  // The handler ORs this into the record, so several pairs of this keyword add up instead of the
  // last one replacing the others.
  return bits;
}

// ---- Second pass.
const Row kPass2[] = {
    {"CarbonCopy", E<F(bCapCarbonCopy)>},
    {"CC_CopyTray1", E<F(bCapCC_CopyTray1)>},
    {"CC_CopyTray2", E<F(bCapCC_CopyTray2)>},
    {"CC_CopyTray3", E<F(bCapCC_CopyTray3)>},
    {"CC_CopyTray4", E<F(bCapCC_CopyTray4)>},
    {"CC_CopyTray5", E<F(bCapCC_CopyTray5)>},
    {"CC_CopyTrayLCT", E<F(bCapCC_CopyTrayLCT)>},
    {"CC_CopyTrayManual", E<F(bCapCC_CopyTrayManual)>},
    {"ColorSetting_DLMgr", E<F(bCapColorSetting_DLMgr)>},
    {"ColorSetting_MngProf", E<F(bCapColorSetting_MngProf)>},
    {"ColAdj_DLMgr", E<F(bCapColAdj_DLMgr)>},
    {"ColAdj_MngProf", E<F(bCapColAdj_MngProf)>},
    {"PICover_InsertPage", E<F(bCapPICover_InsertPage)>},
    {"PPS_TabTextColor", ColorType<F(bCapPPS_TabTextColor), false, true>},
    {"Overlay_DlgType",
     [](Cap& c, const char* v, const Env& e) {
       // The third choice also needs one of the two MFP quality UI types. Without them it is
       // treated like unknown text, and the field keeps its value, which starts at 1.
       if (Is(v, "SoftOverlay")) c.nCapOverlay_DlgType = 1;
       else if (Is(v, "PrinterOverlay")) c.nCapOverlay_DlgType = 0;
       else if (QualityMfp(e) && Is(v, "SoftAndPrinter2Overlay")) c.nCapOverlay_DlgType = 2;
     },
     SyncCompType1},
    {"SoftOverlay_DlgType",
     [](Cap& c, const char* v, const Env&) {
       // The range ends at 2, so "TYPE3" falls back to 1.
       c.nCapSoftOverlay_DlgType = 1;
       TypeScan(v, c.nCapSoftOverlay_DlgType, 1, 2);
     }},
    {"Overlay_Shared",
     [](Cap& c, const char* v, const Env&) {
       // This reads what earlier pairs have stored. Both dialog types start at 1, so the pairs
       // that raise them to 2 have to come before this one for the result to be 1.
       c.bCapOverlay_Shared = Is(v, "Enable") && c.nCapOverlay_DlgType == 2 && c.nCapSoftOverlay_DlgType == 2;
     }},
    {"PrinterOverlay_DLMgr", E<F(bCapPrinterOverlay_DLMgr)>},
    {"PrintWithBlack", V<F(bCapPrintWithBlack)>},
    {"AutoTrapping", E<F(bCapAutoTrapping)>},
    {"BlackOverPrint", E<F(bCapBlackOverPrint)>},
    {"BlackOverPrint_op", E<F(bCapBlackOverPrint_op)>},
    {"2ColorGradation", E<F(bCap2ColorGradation)>, OtherTabColor},
    {"ChkBlankRatio", E<F(bCapChkBlankRatio)>, OtherTab},
    {"RoundOffColorValue", E<F(bCapRoundOffColorValue)>, OtherTab},
    {"FixSecurePrint",
     [](Cap& c, const char* v, const Env&) {
       c.nCapFixSecurePrint = Is(v, "Disable") ? 0 : Is(v, "Enable") ? 1 : Qmd_ParseTypeNumber(v);
     },
     ConfigType2},
    {"PopupUserSettingDlg", D<F(bCapPopupUserSettingDlg)>, ConfigType2},
    {"SecurePrintModeChoice", D<F(bCapSecurePrintModeChoice)>},
    {"FixUserNamePassword", D<F(bCapFixUserNamePassword)>},
    {"FixUserNamePasswordTargetAuth",
     [](Cap& c, const char* v, const Env&) { c.wCapFixUserNamePasswordTargetAuth |= TargetAuthBits(v); }},
    {"DefaultAuthTypeSetting", D<F(bCapDefaultAuthTypeSetting)>},
    {"CustomMediaType", D<F(bCapCustomMediaType)>},
    {"UserAuthentication_M", D<F(bCapUserAuthentication_M)>},
    {"ColAdj_Smoothing", D<F(bCapColAdj_Smoothing)>},
    {"SaveBlankPaper", DisableOnly<F(bCapSaveBlankPaper)>},
    {"UseDefaultLoginUserName", E<F(bCapUseDefaultLoginUserName)>, QualityMfp},
    {"UseDefaultLoginControlID",
     [](Cap& c, const char* v, const Env&) {
       // An empty value keeps the present ID, whereas one that is too long or not printable clears
       // it.
       if (!*v) return;
       if (PrintableId(v)) CopyTextInto(c.szCapUseDefaultLoginControlID, v);
       else memset(c.szCapUseDefaultLoginControlID, 0, sizeof(c.szCapUseDefaultLoginControlID));
     },
     QualityMfp},
    {"UseDefaultLoginDisregardValue", E<F(bCapUseDefaultLoginDisregardValue)>},
    {"UserAuthentic_NoPassWord",
     [](Cap& c, const char* v, const Env&) {
       // The type is rebuilt for each pair. "Enable" and "TYPE1" both give flag 1 with type 1, and
       // "TYPE5" gives flag 1 with type 5.
       c.nCapUserAuthentic_NoPassWordType = 0;
       if (Is(v, "Enable")) {
         c.bCapUserAuthentic_NoPassWord = 1;
         c.nCapUserAuthentic_NoPassWordType = 1;
       } else if (Is(v, "Disable")) {
         c.bCapUserAuthentic_NoPassWord = 0;
       } else if (int n = TypeNumber(v, 1, 255)) {
         c.bCapUserAuthentic_NoPassWord = 1;
         c.nCapUserAuthentic_NoPassWordType = n;
       }
     }},
    {"UseDefaultPassWordControlID",
     [](Cap& c, const char* v, const Env&) {
       // A refused value, including an empty one, leaves the ID as it was, which is "UsrPass" at
       // the start of the pass.
       if (PrintableId(v)) CopyTextInto(c.szCapUseDefaultPassWordControlID, v);
     }},
    {"SimpleAuthentication", E<F(bCapSimpleAuthentication)>},
    {"JobRetention", DisableOnly<F(bCapJobRetention)>},
    {"Collate", DisableOnly<F(bCapCollate)>},
    {"AddDevInfoToRec", E<F(bCapAddDevInfoToRec)>},
    {"SelectColorUI",
     [](Cap& c, const char* v, const Env& e) {
       // "Disable" is accepted just with the colour MFP UI type. Otherwise it leaves the field
       // alone, like unknown text, and the starting 1 stays.
       if (Is(v, "ComboBox")) c.nCapSelectColorUI = 1;
       else if (Is(v, "RadioButton")) c.nCapSelectColorUI = 2;
       else if (QualityMfpColor(e) && Is(v, "Disable")) c.nCapSelectColorUI = 0;
     }},
    {"Dlg_EasySet", OneThenType<F(nCapDlg_EasySet)>},
    {"UseLongLengthPaper", EnableOnly<F(bCapUseLongLengthPaper)>},
    {"UseLargeCustomPaper", EnableOnly<F(bCapUseLargeCustomPaper)>},
    {"SnmpSetting",
     [](Cap& c, const char* v, const Env&) {
       // Unknown text keeps the earlier value, which starts at 1, so 0 is reached through
       // "Disable" alone.
       if (Is(v, "Disable")) c.nCapSnmpSetting = 0;
       else TypeScan(v, c.nCapSnmpSetting);
     }},
    {"RLVADriverUserPassword", EnableOnly<F(bCapRLVADriverUserPassword)>},
    {"WatermarkColor", ColorType<F(nCapWatermarkColor), true, false>, QualityMfpColor},
    {"Printer2OverlayColor", ColorType<F(nCapPrinter2OverlayColor), false, true>, QualityMfpColor},
    {"DateTimePageColor", ColorType<F(nCapDateTimePageColor), false, true>, QualityMfpColor},
    {"HeaderFooterColor", ColorType<F(nCapHeaderFooterColor), false, true>, QualityMfpColor},
    {"CopyProtectColor", ColorType<F(nCapCopyProtectColor), true, true>, QualityMfpColor},
    {"OverlayInfoColor", EnableDisable<F(bCapOverlayInfoColor)>},
    {"OverlayInfoDelButton", [](Cap& c, const char* v, const Env&) { c.bCapOverlayInfoDelButton = Is(v, "TypeOpenDlg"); }},
    {"DAPI_PrintSupport", EnableDisable<F(bCapDAPI_PrintSupport)>},
    {"WakeOnCall",
     [](Cap& c, const char* v, const Env&) {
       // Unknown text stores 0, so a later pair can switch off what an earlier one switched on.
       c.nCapWakeOnCall = Is(v, "Enable") ? 1 : Is(v, "SLEEP2") ? 2 : Is(v, "SLEEP2&ERP") ? 3 : 0;
     }},
    {"WakeOnCall_UI", E<F(bCapWakeOnCall_UI)>},
    {"WakeOnCall_MIB", E<F(bCapWakeOnCall_MIB)>},
    {"DeviceInfoCache", E<F(bCapDeviceInfoCache)>},
    {"SingleSignOn", E<F(bCapSingleSignOn)>},
    {"UseOSProxySetting", E<F(bCapUseOSProxySetting)>},
    {"ColAdj_Simu_Order", E<F(bCapColAdj_Simu_Order)>},
    {"TwoColors", E<F(bCapTwoColors)>},
    {"DDPROC_MIBMerge", E<F(bCapDDPROC_MIBMerge)>},
};

#undef F

// A pass's rows ordered by their folded keyword, rows of one keyword in
// table order, so a pair finds its rows by a binary search and applies them
// as a walk of the table would.  Built once per pass and process.
struct PassIndex {
  // Holds positions in the table, not rows. Sixteen bits are enough for a table of up to 65536
  // rows.
  std::vector<uint16_t> order;
  // Borrowed, so the table has to outlive the index. kPass1 and kPass2 do, as both have static
  // storage.
  const Row* rows;
  explicit PassIndex(const Row* r, size_t count) : rows(r) {
    order.resize(count);
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint16_t>(i);
    // The sort has to be stable: rows of one keyword compare equal, and ApplyPair runs them in the
    // order left here.
    std::stable_sort(order.begin(), order.end(),
                     [r](uint16_t a, uint16_t b) { return CompareFolded(r[a].keyword, r[b].keyword) < 0; });
  }
};

// DevCap_ForEachPair hands its callback a single untyped pointer, so everything ApplyPair needs
// travels in this struct. It lives on the stack of Scan for the length of one scan.
struct PassState {
  Cap* cap;
  const Env* env;
  const PassIndex* index;
};

void ApplyPair(void* ctx, const char* key, const char* value) {
  const PassState& s = *static_cast<PassState*>(ctx);
  const Row* rows = s.index->rows;
  // Finds the first row whose keyword is not below the key. For an unknown key that is a row of
  // another keyword or the end, so the loop below does not run and the pair is ignored.
  auto p = std::lower_bound(s.index->order.begin(), s.index->order.end(), key,
                            [rows](uint16_t at, const char* k) { return CompareFolded(rows[at].keyword, k) < 0; });
  for (; p != s.index->order.end() && CompareFolded(rows[*p].keyword, key) == 0; ++p) {
    const Row& r = rows[*p];
    // Skips this row and goes on, since another row of the same keyword may have a different gate.
    if (r.gate && !r.gate(*s.env)) continue;
    r.apply(*s.cap, value, *s.env);
  }
}

bool Scan(QmdFile* file, Cap* cap, const Env& env, const PassIndex& index) {
  PassState s{cap, &env, &index};
  // The result is handed up because Qmd_ParseFeatureSetting2 makes its closing check depend on it.
  return DevCap_ForEachPair(file, "FeatureSetting", ApplyPair, &s);
}

const PassIndex& Pass1() {
  // A local static is built on first use, and C++ guarantees a single construction even when
  // several threads arrive at once.
  static const PassIndex index(kPass1, std::size(kPass1));
  return index;
}
const PassIndex& Pass2() {
  static const PassIndex index(kPass2, std::size(kPass2));
  return index;
}

}  // namespace

// The null test belongs here because TypeNumber reads the text at once.
int Qmd_ParseTypeNumber(const char* text) { return text ? TypeNumber(text, 1, 255) : 0; }

void Qmd_ParseFeatureSetting1(QmdFile* file, CmnDevCap* cap, const DevCapEnv& env) {
  if (!cap) return;
  // Start values go in before the scan, since a keyword may be absent, its gate closed or its text
  // unknown. Fields that are not listed here keep what the record already holds, so they depend on
  // what the caller passes in.
  cap->bCapSeparator_HostName = 1;
  cap->bCapSeparator_AccessNum = 1;
  cap->bCapPattern = 1;
  cap->bCapDlg_MediaType_DevStatus = 1;
  cap->bCapMediaTypeInfo = 1;
  cap->bCapVerifyAuthentic = 1;
  cap->bCapPublicUserAuthentication = 1;
  cap->nCapDlg_ColorAdjustType = 1;
  cap->nCapDlg_ColorSetting = 1;
  cap->nCapColorProfile_MgrType = 1;
  cap->nCapColorProfile_FileName = 1;
  cap->nCapPrinterOverlay_FileName = 1;
  cap->nCapPageNumberType = 1;
  cap->nCapChapterMaxCnt = 30;
  cap->nCapPPS_LVEditLines = 20;
  cap->nCapPageNumStartMax = 99999;
  cap->nCapPageNumStartMin = 1;
  cap->nCapPageNumNumberMax = 99999;
  cap->nCapPageNumNumberMin = 1;
  cap->nCapChapterNumMax = 100;
  cap->nCapChapterNumMin = 1;
  Scan(file, cap, Env{env}, Pass1());
}

void Qmd_ParseFeatureSetting2(QmdFile* file, CmnDevCap* cap, const DevCapEnv& env) {
  if (!cap) return;
  // Most handlers for these fields leave them alone on unknown text, and some can only clear them,
  // so the 1 has to be in place before the scan. A new DisableOnly row needs its field added to
  // this list.
  for (int32_t* one : {&cap->bCapColorSetting_DLMgr, &cap->bCapColorSetting_MngProf, &cap->bCapColAdj_DLMgr,
                       &cap->bCapColAdj_MngProf, &cap->bCapPPS_TabTextColor, &cap->nCapOverlay_DlgType,
                       &cap->nCapSoftOverlay_DlgType, &cap->bCapPrinterOverlay_DLMgr, &cap->bCapUserAuthentication_M,
                       &cap->bCapColAdj_Smoothing, &cap->bCapSaveBlankPaper, &cap->bCapJobRetention,
                       &cap->bCapCollate, &cap->nCapSelectColorUI, &cap->nCapDlg_EasySet, &cap->nCapSnmpSetting,
                       &cap->nCapWatermarkColor, &cap->nCapPrinter2OverlayColor, &cap->nCapDateTimePageColor,
                       &cap->nCapHeaderFooterColor, &cap->nCapCopyProtectColor, &cap->bCapOverlayInfoColor})
    *one = 1;
  // Written before the scan so that a valid pair can replace them; writing them afterwards would
  // undo the node's own IDs.
  CopyTextInto(cap->szCapUseDefaultLoginControlID, "UsrName");
  CopyTextInto(cap->szCapUseDefaultPassWordControlID, "UsrPass");
  // Checked after the whole scan, so the flag and its target authentications may be stored in
  // either order. When Scan returns false the flag is not touched.
  if (Scan(file, cap, Env{env}, Pass2())) {
    // The fixed user name and password need a target authentication.
    if (!cap->wCapFixUserNamePasswordTargetAuth) cap->bCapFixUserNamePassword = 0;
  }
}

void Qmd_LoadFeatureSetting(QmdFile* file, CmnDevCap* cap, const DevCapEnv& env) {
  // Each pass walks the node anew. No handler reads a field that the other pass writes, so a rule
  // that combines two keywords belongs in the table that holds both.
  Qmd_ParseFeatureSetting1(file, cap, env);
  Qmd_ParseFeatureSetting2(file, cap, env);
}

void Qmd_LoadMyTabSetting(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  struct MyTabRow {
    const char* keyword;
    uint8_t CmnDevCap::*field;
  };
  // Member pointers let one loop serve all six byte fields; a new three-state keyword needs just a
  // row here.
  static constexpr MyTabRow kRows[] = {
      {"MyTab_Open", &CmnDevCap::byCapMyTab_Open},           {"MyTab_Open_Client", &CmnDevCap::byCapMyTab_Open_Client},
      {"MyTab_Open_User", &CmnDevCap::byCapMyTab_Open_User}, {"MyTab_Edit", &CmnDevCap::byCapMyTab_Edit},
      {"MyTab_Edit_Client", &CmnDevCap::byCapMyTab_Edit_Client},
      {"MyTab_Edit_User", &CmnDevCap::byCapMyTab_Edit_User},
  };
  DevCap_ForEachPair(
      file, "FeatureSetting",
      [](void* ctx, const char* key, const char* value) {
        // No start values are set in this pass, so a keyword that the node lacks leaves its field
        // as the caller had it.
        CmnDevCap& c = *static_cast<CmnDevCap*>(ctx);
        // These fields have three states: "on" stores 1, "only" stores 2, and other text stores 0.
        // No gate applies to them.
        for (const MyTabRow& r : kRows)
          if (DevCap_Equal(key, r.keyword)) c.*r.field = Is(value, "on") ? 1 : Is(value, "only") ? 2 : 0;
        if (DevCap_Equal(key, "MyTab_Management")) c.bCapMyTab_Management = Is(value, "Enable");
      },
      cap);
}

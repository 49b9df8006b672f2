// The feature switches: (records, build configuration) -> field, for the
// special rules of each pass, the defaults and the reading of the node.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "context/ctx_heap.h"
#include "devcap_fixture.h"

namespace {

using namespace devcap_test;

// Owns one loaded node and the record filled from it. The destructor body runs before the members
// are destroyed, so the record goes back through Delete_CmnDevCap while the model is still alive.
// The unique_ptr member rules out copying, and the declared destructor leaves no implicit move, so
// no second owner can delete the same record; that is why Switches hands it out by pointer.
struct Loaded {
  std::unique_ptr<Model> model;
  CmnDevCap* cap = nullptr;
  ~Loaded() { Delete_CmnDevCap(cap); }
};

// Runs the three passes over a node of these pairs on a zeroed record.
std::unique_ptr<Loaded> Switches(const Pairs& pairs, bool withNode = true) {
  // The owner exists before the model is built and the record is allocated, so a failed assertion
  // or an exception later in a test still releases both.
  auto l = std::make_unique<Loaded>();
  // Without the node the source still holds a valid but unrelated node, so the loaders get a real
  // file in which the feature node is absent. The pairs are ignored in that case.
  l->model = Build(withNode ? FeatureNode(pairs) : "node \"Other\"\nend\n");
  // The record must come from the context heap, because Loaded gives it back with
  // Delete_CmnDevCap. No constructor runs here; a field that no pass writes keeps the zero of the
  // fresh block.
  l->cap = static_cast<CmnDevCap*>(CtxHeap_Alloc(sizeof(CmnDevCap)));
  Qmd_LoadFeatureSetting(l->model->file, l->cap, l->model->Env());
  // My Tab has its own loader, which works on the same record, so one Loaded shows the results of
  // both calls.
  Qmd_LoadMyTabSetting(l->model->file, l->cap);
  return l;
}

using Field = std::function<int64_t(const CmnDevCap&)>;
// Widens a field to int64_t so that flags, counts, words and bytes of different types share one
// Field signature and one type of expected value. It suits a single numeric member; rows that
// check several members write their own lambda, and the text members have their own test.
#define FIELD(f) [](const CmnDevCap& c) -> int64_t { return c.f; }

// One row of the table. Rows are filled by position, so a new member belongs at the end with a
// default, or every row shifts. A row that sets only the country must still give an empty list for
// uiOff, as SmoothingJapan does.
struct Case {
  // Also becomes the suffix of the test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // Kept in the order written, with repeated keywords allowed: several rules depend on which
  // record comes first, as OhpOpAfterOhp (1) and OhpOpBeforeOhp (0) show with the same two records
  // swapped.
  Pairs records;
  Field field;
  int64_t expected;
  std::vector<const char*> uiOff = {};  // UI types turned off for this case
  int country = 1;
};

// Cases print as their name, which keeps test listings readable.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own; the test body prepares the shared UI types and country for each case.
class FeatureSwitchCases : public ::testing::TestWithParam<Case> {};

// Runs one row from a known configuration: shared settings first, then the load, then the
// comparison. The settings outlive a case, so each is set again here instead of relying on what
// the previous row left.
TEST_P(FeatureSwitchCases, RecordsGiveTheField) {
  const Case& c = GetParam();
  // Must come before the erasures below, which would otherwise be undone. It also brings back
  // types that an earlier row removed: ColorAdjustEnable expects 110 although the row before it
  // turns off _PRP_QUALTY_MFP_C.
  DefaultUi();
  for (const char* off : c.uiOff) UiTypes().erase(off);
  // Set for every row, so the 81 of SmoothingJapan does not carry over, and before Switches, which
  // builds the environment and runs the loaders.
  Country() = c.country;
  auto l = Switches(c.records);
  EXPECT_EQ(c.field(*l->cap), c.expected);
}

// Rows that check several members pack them into decimal digits: ColorAdjustMono expects 121,
// which is flag 1, type 2, mono 1, while the same record without the MFP colour type gives 10,
// flag 0 and type 1. Out-of-range numbers do not share one rule: ChapterMaxCnt falls back to its
// default, so 100 gives 30, but PPS_LVEditLines is clamped, so 5 gives 20 and 300 gives 256. Check
// which rule a keyword follows before adding a limit row.
const Case kCases[] = {
    // Matching: whole keyword and value, ASCII case ignored.
    {"StapleAnyCase", {{"STAPLE", "enable"}}, FIELD(bCapStaple), 1},
    {"ValueWithBlank", {{"Staple", "Enable "}}, FIELD(bCapStaple), 0},
    {"LongerKeyword", {{"Staples", "Enable"}}, FIELD(bCapStaple), 0},
    {"LaterRecordWins", {{"Staple", "Enable"}, {"Staple", "Disable"}}, FIELD(bCapStaple), 0},
    {"LaterRecordWins2", {{"Staple", "Disable"}, {"Staple", "Enable"}}, FIELD(bCapStaple), 1},
    {"RuleD", {{"BookletCentering", "anything"}}, FIELD(bCapBookletCentering), 1},
    {"RuleV", {{"BookletPrint", "driver"}}, FIELD(bCapBookletPrint), 1},
    // Rules that look at earlier records.
    {"OhpOpAfterOhp", {{"OHP_Interleave", "Enable"}, {"OHP_Interleave_op", "x"}}, FIELD(bCapOHP_Interleave_op), 1},
    {"OhpOpBeforeOhp", {{"OHP_Interleave_op", "x"}, {"OHP_Interleave", "Enable"}}, FIELD(bCapOHP_Interleave_op), 0},
    // Numbers.
    {"ChapterMax30", {{"ChapterMaxCnt", "30"}}, FIELD(nCapChapterMaxCnt), 30},
    {"ChapterMax31", {{"ChapterMaxCnt", "31"}}, FIELD(nCapChapterMaxCnt), 31},
    {"ChapterMax99", {{"ChapterMaxCnt", "99"}}, FIELD(nCapChapterMaxCnt), 99},
    {"ChapterMax100", {{"ChapterMaxCnt", "100"}}, FIELD(nCapChapterMaxCnt), 30},
    {"ChapterMaxBlanks", {{"ChapterMaxCnt", "  45x"}}, FIELD(nCapChapterMaxCnt), 45},
    {"ChapterMaxEmpty", {{"ChapterMaxCnt", ""}}, FIELD(nCapChapterMaxCnt), 30},
    {"LvLinesLow", {{"PPS_LVEditLines", "5"}}, FIELD(nCapPPS_LVEditLines), 20},
    {"LvLines128", {{"PPS_LVEditLines", " 128"}}, FIELD(nCapPPS_LVEditLines), 128},
    {"LvLinesHigh", {{"PPS_LVEditLines", "300"}}, FIELD(nCapPPS_LVEditLines), 256},
    {"LvLinesHuge", {{"PPS_LVEditLines", "99999999999999"}}, FIELD(nCapPPS_LVEditLines), 256},
    {"LvLinesText", {{"PPS_LVEditLines", "many"}}, FIELD(nCapPPS_LVEditLines), 20},
    {"PjlNegative", {{"QVPJLVer", "-3"}}, FIELD(nCapQVPJLVer), 0},
    {"PjlFraction", {{"QVPJLVer", "3.5"}}, FIELD(nCapQVPJLVer), 3},
    // TYPE values.
    {"TypeCase", {{"Dlg_ColorSetting", "type12"}}, FIELD(nCapDlg_ColorSetting), 12},
    {"TypeLeadingZero", {{"Dlg_ColorSetting", "TYPE012"}}, FIELD(nCapDlg_ColorSetting), 1},
    {"Type256", {{"Dlg_ColorSetting", "TYPE256"}}, FIELD(nCapDlg_ColorSetting), 1},
    {"Type0", {{"Dlg_ColorSetting", "TYPE0"}}, FIELD(nCapDlg_ColorSetting), 1},
    {"CopyProtectType1", {{"CopyProtect", "TYPE1"}}, FIELD(nCapCopyProtect), 0},
    {"CopyProtectType2", {{"CopyProtect", "TYPE2"}}, FIELD(nCapCopyProtect), 2},
    {"CopyProtectDriver", {{"CopyProtect", "DRIVER"}}, FIELD(nCapCopyProtect), 256},
    {"CpDlgDriverType", {{"CopyProtect_DlgType", "DriverTYPE3"}}, FIELD(nCapCopyProtect_DlgType), 3},
    {"CpDlgDriverFlagSticks",
     {{"CopyProtect_DlgType", "DriverTYPE3"}, {"CopyProtect_DlgType", "TYPE2"}},
     [](const CmnDevCap& c) -> int64_t { return c.nCapCopyProtect_DlgType * 10 + c.bCapCopyProtect_DlgDriver; },
     21},
    {"CpDlgType0", {{"CopyProtect_DlgType", "TYPE0"}}, FIELD(nCapCopyProtect_DlgType), 1},
    {"BoxSaveType", {{"BoxSave", "TYPE4"}}, FIELD(nCapBoxSave), 4},
    {"TabPaperSettingType", {{"PPS_TabPaperSetting", "TYPE3"}}, FIELD(nCapPPS_TabPaperSetting), 3},
    // Several fields from one keyword: flag*100 + type*10 + mono.
    {"ColorAdjustMono", {{"Dlg_ColorAdjust", "TYPE2Mono"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapDlg_ColorAdjust * 100 + c.nCapDlg_ColorAdjustType * 10 + c.bCapDlg_ColorAdjustMono; },
     121},
    {"ColorAdjustType", {{"Dlg_ColorAdjust", "TYPE3"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapDlg_ColorAdjust * 100 + c.nCapDlg_ColorAdjustType * 10 + c.bCapDlg_ColorAdjustMono; },
     130},
    {"ColorAdjustMonoNeedsMfpColour", {{"Dlg_ColorAdjust", "TYPE2Mono"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapDlg_ColorAdjust * 100 + c.nCapDlg_ColorAdjustType * 10 + c.bCapDlg_ColorAdjustMono; },
     10, {"_PRP_QUALTY_MFP_C"}},
    {"ColorAdjustEnable", {{"Dlg_ColorAdjust", "Enable"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapDlg_ColorAdjust * 100 + c.nCapDlg_ColorAdjustType * 10 + c.bCapDlg_ColorAdjustMono; },
     110},
    {"ColorAdjustOther", {{"Dlg_ColorAdjust", "Colour"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapDlg_ColorAdjust * 100 + c.nCapDlg_ColorAdjustType * 10 + c.bCapDlg_ColorAdjustMono; },
     10},
    {"SeparateDriver", {{"SeparatePagePrint", "Driver"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapSeparatePagePrint * 10 + c.bCapSeparatePagePrintDriver; }, 11},
    {"SeparateEnable", {{"SeparatePagePrint", "Enable"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapSeparatePagePrint * 10 + c.bCapSeparatePagePrintDriver; }, 10},
    {"SeparateDisable", {{"SeparatePagePrint", "Disable"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapSeparatePagePrint * 10 + c.bCapSeparatePagePrintDriver; }, 0},
    {"HeaderFooterNumber", {{"HeaderFooterNumber", "Number"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapHeaderFooterNumber_HF * 10 + c.bCapHeaderFooterNumber_Num; }, 1},
    {"UseEngineType", {{"UserAuthentic_UseEngine", "TYPE2"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapUserAuthentic_UseEngine * 10 + c.nCapUserAuthentic_UseEngineType; }, 12},
    {"UseEngineEnable", {{"UserAuthentic_UseEngine", "Enable"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapUserAuthentic_UseEngine * 10 + c.nCapUserAuthentic_UseEngineType; }, 10},
    {"UseEngineOther", {{"UserAuthentic_UseEngine", "x"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapUserAuthentic_UseEngine * 10 + c.nCapUserAuthentic_UseEngineType; }, 0},
    {"UserAuthenticationTwice", {{"UserAuthentication", "Enable"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapUserAuthentication * 10 + c.bCapUserAuthentication2; }, 11},
    {"DateTimeType2Limits", {{"DateTimePage_DlgType", "TYPE2"}},
     [](const CmnDevCap& c) -> int64_t { return c.nCapPageNumStartMax + c.nCapPageNumNumberMax + c.nCapChapterNumMax; },
     9999 + 9999 + 100},
    {"DateTimeType1Limits", {{"DateTimePage_DlgType", "TYPE1"}},
     [](const CmnDevCap& c) -> int64_t { return c.nCapPageNumStartMax + c.nCapPageNumNumberMax + c.nCapChapterNumMax; },
     99999 + 99999 + 100},
    {"ImageCompression", {{"ImageCompression", "reduction_mono"}}, FIELD(nCapImageCompression), 4},
    // Country and build configuration.
    {"SmoothingJapan", {{"Smoothing", "Enable_JALocale"}}, FIELD(bCapSmoothing), 1, {}, 81},
    {"SmoothingElsewhere", {{"Smoothing", "Enable_JALocale"}}, FIELD(bCapSmoothing), 0, {}, 49},
    {"ImgShiftNotInThisBuild", {{"ImgShiftMFP_FrontO", "Enable"}}, FIELD(bCapImgShiftMFP_FrontO), 0},
    {"MgrTypeNotInThisBuild", {{"ColorProfile_MgrType", "TYPE3"}}, FIELD(nCapColorProfile_MgrType), 1},
    {"HardSecurityRead", {{"HardSecurityMode", "Enable"}}, FIELD(bCapHardSecurityMode), 1},
    {"HardSecurityOff", {{"HardSecurityMode", "Enable"}}, FIELD(bCapHardSecurityMode), 0, {"_PRP_QUALTY_MFP_C"}},
    {"ExcelJobCtrlOff", {{"ExcelJobCtrl", "Enable"}}, FIELD(bCapExcelJobCtrl), 0, {"OTHERTAB_ENABLE"}},
    {"FixSecurePrintOff", {{"FixSecurePrint", "Enable"}}, FIELD(nCapFixSecurePrint), 0, {"_PRP_CONFIG_TYPE2"}},
    {"FixSecurePrintType", {{"FixSecurePrint", "TYPE2"}}, FIELD(nCapFixSecurePrint), 2},
    // Second pass.
    {"FixUserNoTarget", {{"FixUserNamePassword", "Enable"}}, FIELD(bCapFixUserNamePassword), 0},
    {"FixUserWithTarget", {{"FixUserNamePassword", "Enable"}, {"FixUserNamePasswordTargetAuth", "GeneralSV"}},
     FIELD(bCapFixUserNamePassword), 1},
    {"TargetAuthWords", {{"FixUserNamePasswordTargetAuth", "engin, EngineandISV"}, {"FixUserNamePasswordTargetAuth", "GeneralSV"}},
     FIELD(wCapFixUserNamePasswordTargetAuth), 0x13},
    {"TargetAuthNotAPrefix", {{"FixUserNamePasswordTargetAuth", "Engine"}}, FIELD(wCapFixUserNamePasswordTargetAuth), 0},
    {"NoPassWordEnable", {{"UserAuthentic_NoPassWord", "Enable"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapUserAuthentic_NoPassWord * 10 + c.nCapUserAuthentic_NoPassWordType; }, 11},
    {"NoPassWordType", {{"UserAuthentic_NoPassWord", "TYPE3"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapUserAuthentic_NoPassWord * 10 + c.nCapUserAuthentic_NoPassWordType; }, 13},
    {"NoPassWordOtherAfterEnable", {{"UserAuthentic_NoPassWord", "Enable"}, {"UserAuthentic_NoPassWord", "x"}},
     [](const CmnDevCap& c) -> int64_t { return c.bCapUserAuthentic_NoPassWord * 10 + c.nCapUserAuthentic_NoPassWordType; }, 10},
    {"OverlaySharedInOrder",
     {{"Overlay_DlgType", "SoftAndPrinter2Overlay"}, {"SoftOverlay_DlgType", "TYPE2"}, {"Overlay_Shared", "Enable"}},
     FIELD(bCapOverlay_Shared), 1},
    {"OverlaySharedTooEarly",
     {{"Overlay_Shared", "Enable"}, {"Overlay_DlgType", "SoftAndPrinter2Overlay"}, {"SoftOverlay_DlgType", "TYPE2"}},
     FIELD(bCapOverlay_Shared), 0},
    {"SoftOverlayType3", {{"SoftOverlay_DlgType", "TYPE3"}}, FIELD(nCapSoftOverlay_DlgType), 1},
    {"JobRetentionStays", {{"JobRetention", "Enable"}}, FIELD(bCapJobRetention), 1},
    {"JobRetentionOff", {{"JobRetention", "Disable"}}, FIELD(bCapJobRetention), 0},
    {"LongPaperOnlyEnable", {{"UseLongLengthPaper", "Disable"}}, FIELD(bCapUseLongLengthPaper), 0},
    {"SnmpEnableStays", {{"SnmpSetting", "Enable"}}, FIELD(nCapSnmpSetting), 1},
    {"SnmpType", {{"SnmpSetting", "TYPE2"}}, FIELD(nCapSnmpSetting), 2},
    {"WakeOnCallLower", {{"WakeOnCall", "sleep2&erp"}}, FIELD(nCapWakeOnCall), 3},
    {"WakeOnCallOther", {{"WakeOnCall", "Sleep"}}, FIELD(nCapWakeOnCall), 0},
    {"CopyProtectMono", {{"CopyProtectColor", "TypeMono"}}, FIELD(nCapCopyProtectColor), 2},
    {"WatermarkNoDisable", {{"WatermarkColor", "Disable"}}, FIELD(nCapWatermarkColor), 1},
    {"SelectColorUIDisable", {{"SelectColorUI", "Disable"}}, FIELD(nCapSelectColorUI), 0},
    {"TwoColorsSwitch", {{"TwoColors", "Enable"}}, FIELD(bCapTwoColors), 1},
    // My Tab.
    {"MyTabOn", {{"MyTab_Open", "ON"}}, FIELD(byCapMyTab_Open), 1},
    {"MyTabOnly", {{"MyTab_Open", "Only"}}, FIELD(byCapMyTab_Open), 2},
    {"MyTabOther", {{"MyTab_Open", "yes"}}, FIELD(byCapMyTab_Open), 0},
    {"MyTabLaterWins", {{"MyTab_Open", "only"}, {"MyTab_Open", "on"}}, FIELD(byCapMyTab_Open), 1},
    {"MyTabEditClientAlone", {{"MyTab_Edit_Client", "only"}},
     [](const CmnDevCap& c) -> int64_t {
       // The five members that must stay untouched are added with weight 1 and the one under test
       // with weight 100. "only" stores 2, so the expected 200 is 2 * 100 + 0, and a single stray
       // 1 elsewhere would give 201.
       return c.byCapMyTab_Open + c.byCapMyTab_Open_User + c.byCapMyTab_Open_Client + c.byCapMyTab_Edit +
              c.byCapMyTab_Edit_User + c.byCapMyTab_Edit_Client * 100;
     },
     200},
    {"MyTabManagement", {{"MyTab_Management", "enable"}}, FIELD(bCapMyTab_Management), 1},
    {"MyTabManagementOn", {{"MyTab_Management", "on"}}, FIELD(bCapMyTab_Management), 0},
};

// The last argument replaces the running index with the row's name, giving tests such as
// Table/FeatureSwitchCases.RecordsGiveTheField/StapleAnyCase. Filters on that name keep working
// when rows are inserted or moved.
INSTANTIATE_TEST_SUITE_P(Table, FeatureSwitchCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Pins the values a record has when the model source says nothing. The record starts zeroed, so a
// non-zero expectation proves that the loaders write the default even though there is no node to
// read.
TEST(FeatureSwitches, WithoutTheNodeEverySwitchHasItsDefault) {
  DefaultUi();
  auto l = Switches({}, false);
  const CmnDevCap& c = *l->cap;
  // The list takes a copy of each value as int32_t, and brace initialisation refuses a narrowing
  // conversion, so a member widened beyond 32 bits stops compiling here instead of being cut.
  for (int32_t one : {c.bCapSeparator_HostName, c.bCapSeparator_AccessNum, c.bCapPattern, c.bCapDlg_MediaType_DevStatus,
                      c.bCapMediaTypeInfo, c.bCapVerifyAuthentic, c.bCapPublicUserAuthentication,
                      c.nCapDlg_ColorAdjustType, c.nCapDlg_ColorSetting, c.nCapColorProfile_MgrType,
                      c.nCapColorProfile_FileName, c.nCapPrinterOverlay_FileName, c.nCapPageNumberType,
                      c.bCapColorSetting_DLMgr, c.bCapColorSetting_MngProf, c.bCapColAdj_DLMgr, c.bCapColAdj_MngProf,
                      c.bCapPPS_TabTextColor, c.nCapOverlay_DlgType, c.nCapSoftOverlay_DlgType,
                      c.bCapPrinterOverlay_DLMgr, c.bCapUserAuthentication_M, c.bCapColAdj_Smoothing,
                      c.bCapSaveBlankPaper, c.bCapJobRetention, c.bCapCollate, c.nCapSelectColorUI, c.nCapDlg_EasySet,
                      c.nCapSnmpSetting, c.nCapWatermarkColor, c.nCapPrinter2OverlayColor, c.nCapDateTimePageColor,
                      c.nCapHeaderFooterColor, c.nCapCopyProtectColor, c.bCapOverlayInfoColor})
    EXPECT_EQ(one, 1);
  // The same 30 is the fallback for an unusable ChapterMaxCnt, as in ChapterMaxEmpty and
  // ChapterMax100, so a changed default affects those rows too.
  EXPECT_EQ(c.nCapChapterMaxCnt, 30);
  // 20 is both the default and the lower limit of this number; LvLinesLow and LvLinesText expect
  // it as well.
  EXPECT_EQ(c.nCapPPS_LVEditLines, 20);
  // The two page number limits match what DateTimePage_DlgType TYPE1 gives; TYPE2 lowers both to
  // 9999 and leaves the chapter limit at 100.
  EXPECT_EQ(c.nCapPageNumStartMax, 99999);
  EXPECT_EQ(c.nCapPageNumNumberMax, 99999);
  EXPECT_EQ(c.nCapChapterNumMax, 100);
  EXPECT_EQ(c.nCapChapterNumMin, 1);
  EXPECT_STREQ(c.szCapUseDefaultLoginControlID, "UsrName");
  EXPECT_STREQ(c.szCapUseDefaultPassWordControlID, "UsrPass");
  // These switches are off by default, which is also the state of the zeroed record. TwoColors has
  // a row that turns it on, so the zero here is not simply a member that nothing writes.
  EXPECT_EQ(c.bCapStaple, 0);
  EXPECT_EQ(c.bCapTwoColors, 0);
  EXPECT_EQ(c.byCapMyTab_Open, 0);
}

// The two texts treat a refused value differently. A login ID with a byte outside ASCII, or with
// 32 characters, leaves the field empty, while a password ID with a tab or 32 characters keeps
// "UsrPass". An empty login ID is not a refusal and keeps "UsrName". The longest login ID accepted
// here has 31 characters.
TEST(FeatureSwitches, ControlIdTexts) {
  DefaultUi();
  // The first row keeps a pointer to this string's characters as its expected login, so it must
  // stay alive and unchanged until the loop ends.
  const std::string id31(31, 'L');
  struct {
    Pairs records;
    const char* login;
    const char* password;
  } cases[] = {
      {{{"UseDefaultLoginControlID", id31}}, id31.c_str(), "UsrPass"},
      {{{"UseDefaultLoginControlID", "Us\xe9r"}}, "", "UsrPass"},
      {{{"UseDefaultLoginControlID", std::string(32, 'A')}}, "", "UsrPass"},
      {{{"UseDefaultLoginControlID", ""}}, "UsrName", "UsrPass"},
      {{{"UseDefaultPassWordControlID", "Pass\tWord"}}, "UsrName", "UsrPass"},
      {{{"UseDefaultPassWordControlID", std::string(32, 'A')}}, "UsrName", "UsrPass"},
      {{{"UseDefaultPassWordControlID", "PwdEdit"}}, "UsrName", "PwdEdit"},
  };
  for (const auto& c : cases) {
    // A fresh record for each row, so both texts start from their defaults and not from the
    // previous row's result.
    auto l = Switches(c.records);
    // Both texts are compared in every row, so a keyword that wrote to the other control's field
    // would show.
    EXPECT_STREQ(l->cap->szCapUseDefaultLoginControlID, c.login);
    EXPECT_STREQ(l->cap->szCapUseDefaultPassWordControlID, c.password);
  }
}

// The counterpart of SmoothingJapan: same record and same country 81, which there gives 1. Only
// the environment flag differs, so the value needs the country and the flag together.
TEST(FeatureSwitches, TheModuleWithoutTheJapaneseSmoothingValueKeepsItOff) {
  DefaultUi();
  Country() = 81;
  auto m = Build(FeatureNode({{"Smoothing", "Enable_JALocale"}}));
  DevCapEnv env = m->Env();
  // Changed on a local copy of the environment, so the first pass is called directly with it
  // instead of through Switches, which always takes the model's own environment.
  env.jaLocaleSmoothing = false;
  CmnDevCap cap{};
  Qmd_ParseFeatureSetting1(m->file, &cap, env);
  EXPECT_EQ(cap.bCapSmoothing, 0);
}

TEST(FeatureSwitches, RecordCountIsBoundedByTheBlock) {
  // A count far beyond the records present: the walk takes the pairs that lie
  // in the block and ends at the first one that does not.
  DefaultUi();
  // The node states 0x7FFFFFFF records but carries two, so the stated count cannot serve as the
  // loop's only limit; each pair has to be checked against the block before it is read.
  auto m = Build(PairsNode("FeatureSetting", {{"Staple", "Enable"}, {"HolePunch", "Enable"}}, 0x7FFFFFFF));
  CmnDevCap cap{};
  Qmd_LoadFeatureSetting(m->file, &cap, m->Env());
  // Both pairs must have been taken: a loader that rejected the whole node because of its count
  // would leave these at 0.
  EXPECT_EQ(cap.bCapStaple, 1);
  EXPECT_EQ(cap.bCapHolePunch, 1);
  // A null record is left alone.
  Qmd_LoadFeatureSetting(m->file, nullptr, m->Env());
  // Nothing is compared after the null calls; returning normally from both loaders is the result
  // being tested.
  Qmd_LoadMyTabSetting(m->file, nullptr);
}

// Zero means "not a type number", which is why it can never be a valid type: the rows Type0 and
// Type256 both end at the default 1 of Dlg_ColorSetting. The prefix ignores case and the range is
// 1 to 255.
TEST(FeatureSwitches, ParseTypeNumber) {
  EXPECT_EQ(Qmd_ParseTypeNumber("TYPE1"), 1);
  EXPECT_EQ(Qmd_ParseTypeNumber("type255"), 255);
  EXPECT_EQ(Qmd_ParseTypeNumber("TYPE256"), 0);
  EXPECT_EQ(Qmd_ParseTypeNumber("TYPE"), 0);
  // The digits must run to the end of the text, so even a trailing blank refuses it. A value such
  // as "TYPE2Mono" therefore needs handling by its own keyword.
  EXPECT_EQ(Qmd_ParseTypeNumber("TYPE2 "), 0);
  // Shorter than the prefix, so the comparison has to stop at the terminator instead of reading
  // four characters regardless.
  EXPECT_EQ(Qmd_ParseTypeNumber("TYP"), 0);
  EXPECT_EQ(Qmd_ParseTypeNumber(nullptr), 0);
}

}  // namespace

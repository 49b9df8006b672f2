// Evaluation of constraint records: operators against values, postfix
// expressions (also malformed ones), partial and involved-only evaluation,
// custom paper classes and fixed settings.
#include "constraint/engine/cst_binding.h"
#include "constraint/engine/cst_eval.h"
#include "cst_fixture.h"
#include "rules.h"
#include "winuser.h"

namespace {

using csttest::Cond;
using csttest::CstTest;
using csttest::Rule;
using csttest::RuleSet;

class Eval : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    LoadSample(u"VX-C4030");
    Build();
    dm = ctx->defaultOEMDEV;
    page.dm = &dm;
  }
  void Use(RuleSet& rules) {
    ctx->cstRun.records = rules.data();
    ctx->cstRun.recordCount = rules.size();
    ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
    Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, nullptr, nullptr, nullptr);
  }
  // The record's value, or -1 when it is not evaluated.
  int32_t Holds(int record, int count = 255, int* answer = nullptr) {
    int32_t result = -1;
    const int a = Cst_EvaluateRecord(&page, 0, record, count, 0, nullptr, &result);
    if (answer) *answer = a;
    return a == CST_EVAL_DONE ? result : -1;
  }
  OEMDEV dm{};
  CstPage page{};
};

TEST_F(Eval, OperatorsCompareSignedValues) {
  // Copies is an edit field: the option text is the number compared.
  const DWORD ops[] = {1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1004};
  // Expected for current below, equal to and above the option.
  const int expect[][3] = {{0, 1, 0}, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1},
                           {1, 1, 0}, {1, 1, 0}, {0, 1, 1}, {0, 1, 1}, {0, 0, 0}, {0, 0, 0}};
  std::vector<Rule> list;
  for (DWORD op : ops) list.push_back({1023, u"Staple", u"", u"", u"", {{u"Copies", u"5", op}}, {0, 1017}});
  RuleSet rules(list);
  Use(rules);
  const WORD currents[] = {4, 5, 6};
  for (int c = 0; c < 3; ++c) {
    dm.nCopies = currents[c];
    for (size_t i = 0; i < std::size(ops); ++i)
      EXPECT_EQ(Holds(static_cast<int>(i)), expect[i][c]) << "op " << ops[i] << " current " << currents[c];
  }
  // Signed: a negative value is less than a positive option.
  RuleSet signedRules({{1023, u"Staple", u"", u"", u"", {{u"WM_Angle", u"", 1009}}, {0, 1017}}});
  Use(signedRules);
  ctx->constraintItemTable[Find("WM_Angle")].nCtrlKind = kCstCtrlEdit;
  RuleSet angle({{1023, u"Staple", u"", u"", u"", {{u"WM_Angle", u"10", 1009}}, {0, 1017}}});
  Use(angle);
  dm.WmkInfo.nAngle = -45;
  EXPECT_EQ(Holds(0), 1);
}

TEST_F(Eval, OptionConditionsAndExpressions) {
  dm.nStapleMode = 5;  // TwoStaplesLeft
  dm.nDuplex = 2;
  struct Case {
    const char* name;
    std::vector<LONG> tokens;
    int32_t value;
  };
  // Condition 0 holds, condition 1 does not, condition 2 holds.
  const std::vector<Cond> conds = {{u"Staple_op", u"TwoStaplesLeft"}, {u"Staple_op", u"OneStapleLeftTop"},
                                   {u"Staple_op", u"OneStapleRightTop", 1006}};
  const Case cases[] = {
      {"single", {0, 1017}, 1},
      {"and", {0, 1, 1003, 1017}, 0},
      {"or", {0, 1, 1004, 1017}, 1},
      {"nested", {0, 1, 1004, 2, 1003, 1017}, 1},
      {"no end token", {0, 1, 1004}, 0},
      {"stops at the end token", {1, 1017, 0}, 0},
      {"pop from an empty stack", {0, 1003, 1017}, 0},
      {"end on an empty stack", {1017}, 0},
      {"condition that does not exist", {7, 1017}, 0},
      {"negative condition", {-1, 1017}, 0},
      {"empty expression", {}, 0},
  };
  std::vector<Rule> list;
  for (const Case& c : cases) list.push_back({1023, u"Staple", u"", u"", u"", conds, c.tokens});
  // 81 pushes overflow the stack; 80 do not.
  std::vector<LONG> deep(80, 0), deeper(81, 0);
  deep.push_back(1017);
  deeper.push_back(1017);
  list.push_back({1023, u"Staple", u"", u"", u"", conds, deep});
  list.push_back({1023, u"Staple", u"", u"", u"", conds, deeper});
  RuleSet rules(list);
  Use(rules);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Holds(static_cast<int>(i)), cases[i].value) << cases[i].name;
  EXPECT_EQ(Holds(static_cast<int>(std::size(cases))), 1);
  EXPECT_EQ(Holds(static_cast<int>(std::size(cases)) + 1), 0);

  // Conditions left out count as true.
  EXPECT_EQ(Holds(1, 1), 1);  // "and" over condition 0 only
  EXPECT_EQ(Holds(1, 0), 1);
}

TEST_F(Eval, UnresolvedConditions) {
  RuleSet rules({
      {1023, u"Staple", u"", u"", u"", {{u"NoSuchItem", u"On"}}, {0, 1017}},
      {1023, u"Staple", u"", u"", u"", {{u"Staple_op", u"NoSuchStaple"}}, {0, 1017}},
      {1023, u"Staple", u"", u"", u"", {{u"UserSetting", u""}}, {0, 1017}},
  });
  Use(rules);
  int answer = 0;
  int32_t result = 77;
  EXPECT_EQ(Cst_EvaluateRecord(&page, 0, 0, 255, 0, nullptr, &result), CST_EVAL_UNRESOLVED);
  EXPECT_EQ(Cst_EvaluateRecord(&page, 0, 1, 255, 0, nullptr, &result), CST_EVAL_UNRESOLVED);
  EXPECT_EQ(Cst_EvaluateRecord(&page, 0, 3, 255, 0, nullptr, &result), CST_EVAL_UNRESOLVED);
  EXPECT_EQ(result, 77);
  // An empty option has no value: the condition is evaluated and false.
  EXPECT_EQ(Holds(2), 0);
  Holds(0, 0, &answer);  // nothing evaluated: the expression over true conditions
  EXPECT_EQ(answer, CST_EVAL_DONE);
}

TEST_F(Eval, InvolvedOnlyAsksWhetherTheChangedControlIsNamed) {
  RuleSet rules({{1023, u"Staple", u"", u"", u"", {{u"Copies", u"1", 1010}, {u"Staple_op", u"OneStapleLeftTop"}}, {0, 1, 1003, 1017}}});
  Use(rules);
  HWND window = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(window, GWLP_ID, 110);
  page.window = window;
  dm.nCopies = 3;
  dm.nStapleMode = 3;  // OneStapleLeftTop
  int32_t result = -7, first = -7;
  EXPECT_EQ(Cst_EvaluateRecord(&page, 1047, 0, 255, 1, &first, &result), CST_EVAL_DONE);  // Staple_op
  EXPECT_EQ(result, 1);
  EXPECT_EQ(first, Find("Copies"));
  result = -7;
  EXPECT_EQ(Cst_EvaluateRecord(&page, 1026, 0, 255, 1, nullptr, &result), CST_EVAL_NOTINVOLVED);  // Staple
  EXPECT_EQ(Cst_EvaluateRecord(&page, 1047, 0, 1, 1, nullptr, &result), CST_EVAL_NOTINVOLVED);
  EXPECT_EQ(result, -7);
  EXPECT_EQ(Cst_EvaluateRecord(&page, 4242, 0, 255, 1, nullptr, &result), CST_EVAL_UNRESOLVED);
  DestroyWindow(window);
}

TEST_F(Eval, FixedSettingsBlockSettingRules) {
  RuleSet rules({{1022, u"DoubleSides", u"", u"DoubleSides", u"Duplex", {{u"Staple_op", u"OneStapleLeftTop", 1006}}, {0, 1017}},
                 {1023, u"DoubleSides", u"", u"DoubleSides", u"Duplex", {{u"Staple_op", u"OneStapleLeftTop", 1006}}, {0, 1017}}});
  Use(rules);
  dm.nStapleMode = 5;  // TwoStaplesLeft
  FixSettingRecord fixed{};
  fixed.count = 1;
  strcpy(fixed.entries[0].key, "doublesides");
  ctx->cstRun.fixSetting = &fixed;
  EXPECT_EQ(Holds(0), 0);
  EXPECT_EQ(Holds(1), 1);  // only setting rules are blocked
  fixed.count = 0;
  EXPECT_EQ(Holds(0), 1);
  ctx->cstRun.fixSetting = nullptr;
}

TEST_F(Eval, CustomPaperClassesAndTheSecondPass) {
  CmnDevCap* cap = ctx->devCap;
  cap->nUserPaperWidthMin = 900, cap->nUserPaperWidthMax = 3048;
  cap->nUserPaperLengthMin = 1480, cap->nUserPaperLengthMax = 12000;
  cap->wUserPaperWidthMin = 900, cap->wUserPaperWidthMax = 2970;
  cap->wUserPaperLengthMin = 1480, cap->wUserPaperLengthMax = 4320;
  cap->bCapUseLongLengthPaper = 0;
  cap->bCapUseLargeCustomPaper = 1;
  cap->wUserLargePaperWidthMin = 2100, cap->wUserLargePaperWidthMax = 3048;
  cap->wUserLargePaperLengthMin = 6010, cap->wUserLargePaperLengthMax = 12000;
  RuleSet rules({
      {1023, u"Staple_op", u"", u"", u"TwoStaplesLeft", {{u"PaperSize", u"UserLargePaper"}}, {0, 1017}},
      {1023, u"Staple_op", u"", u"", u"TwoStaplesLeft", {{u"UserPaper_Length", u"6000", 1010}}, {0, 1017}},
  });
  Use(rules);
  dm.nPaperSize = 256;
  dm.sizInUserDefPaperMM = {2100, 9000};
  EXPECT_EQ(Holds(0), 1);
  dm.sizInUserDefPaperMM = {2100, 2970};
  EXPECT_EQ(Holds(0), 0);

  // A custom slot: the first pass leaves the length rule false (the user size
  // is short), the second pass compares the slot's length from the sheet's list.
  PaperListEntry slots[2]{};
  slots[0].head.size = sizeof(PaperListEntry);
  strcpy(slots[0].head.keyword, "Banner");
  slots[0].head.value = 512;
  slots[0].width = 2100;
  slots[0].height = 9000;
  PageWorkArea work{};
  work.customPapers = slots;
  page.work = &work;
  ConstraintItem& paper = ctx->constraintItemTable[Find("PaperSize")];
  OptionRecord* saved = paper.pOptions;
  paper.pOptions = &slots[0].head;
  dm.nPaperSize = 512;
  EXPECT_EQ(Holds(1), 0);  // lists not built: one pass
  work.customListsBuilt = 1;
  ctx->cstRun.customLists = 1;
  EXPECT_EQ(Holds(1), 1);
  EXPECT_EQ(Holds(0), 1);  // the slot is long paper
  ctx->cstListIndex = 3;   // the Configure page has no second pass
  EXPECT_EQ(Holds(1), 0);
  ctx->cstListIndex = -1;
  ctx->cstRun.customLists = 0;
  paper.pOptions = saved;
}

}  // namespace

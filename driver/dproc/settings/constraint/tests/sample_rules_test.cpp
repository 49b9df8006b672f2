// The sample series' rules against its models: every rule resolves, the
// rule types form their groups, and the rules hold where the settings say so.
#include "constraint/engine/cst_binding.h"
#include "constraint/engine/cst_eval.h"
#include <set>

#include "cst_fixture.h"

namespace {

using csttest::CstTest;
using csttest::Narrow;

// Loads a sample model with its rule set from VORDEX_C.QMD and runs the constraint engine over it.
// Load builds the fixture's ctx, resolves the records and binds copies of the default settings, to
// which page then points. A test finds a record with Rule, changes a field of dm or options and
// asks Holds for the new result, with no new binding in between. Load has to come first, since
// Rule and Holds read what it sets up.
class SampleRules : public CstTest {
 protected:
  void Load(const char16_t* model) {
    LoadSample(model);
    Build();
    Cst_SelectBindingEdgeList(ctx->devCap, &ctx->defaultOEMDEV);
    std::ifstream in(vx::test::ModuleDir() + "/VORDEX_C.QMD", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A rule set that cannot be used ends as the empty one with a record count of 0, which the
    // ASSERT_GT in the first test stops on. The loader closes the opened image itself.
    Cst_LoadConstraintDataFromFile(Qmd_OpenImage(bytes.data(), bytes.size(), model), &ctx->constraintData);
    ASSERT_EQ(Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount,
                                 ctx->constraintItemTable, ctx->devCap),
              1);
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
    page.dm = &dm;
    page.options = &options;
    Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, &options, nullptr,
                  static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  }
  void TearDown() override {
    // Also works on a set that was already freed: the first call leaves null pointers, so a second
    // one frees nothing.
    Cst_FreeConstraintData(&ctx->constraintData);
    CstTest::TearDown();
  }
  // Index of the rule of a type whose target option is `option2`.
  int Rule(DWORD type, const char16_t* keyword, const char16_t* option2) {
    const ConstraintData& d = ctx->constraintData;
    // Takes the first match in file order. A miss records a failure without stopping the test,
    // which then goes on with record 0.
    for (LONG i = 0; i < d.header.recordCount; ++i)
      if (d.records[i].recordType == type && std::u16string(d.records[i].target.keyword) == keyword &&
          std::u16string(d.records[i].alternative.option) == option2)
        return i;
    ADD_FAILURE() << Narrow(reinterpret_cast<const WCHAR*>(keyword));
    return 0;
  }
  int32_t Holds(int record) {
    // -1 is neither outcome, so a call that leaves result alone cannot pass for 0 or 1.
    int32_t result = -1;
    EXPECT_EQ(Cst_EvaluateRecord(&page, 0, record, 255, 0, nullptr, &result), CST_EVAL_DONE) << record;
    return result;
  }
  OEMDEV dm{};
  DevOption options{};
  CstPage page{};
};

TEST_F(SampleRules, EveryRuleResolvesAndTheTypesFormGroups) {
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030"}) {
    Load(model);
    const ConstraintData& d = ctx->constraintData;
    ASSERT_GT(d.header.recordCount, 0);
    std::set<DWORD> types, ops, actions;
    for (LONG i = 0; i < d.header.recordCount; ++i) {
      const ConstraintRecord& r = d.records[i];
      types.insert(r.recordType);
      EXPECT_GE(Cst_GetTargetItem(ctx->constraintItemTable, 0, i), 0) << Narrow(r.target.keyword);
      for (int c = 0; c < r.conditionCount; ++c) {
        ops.insert(r.conditions[c].compareCode);
        const int32_t item = Cst_GetConditionItem(i, c);
        EXPECT_GE(item, 0) << Narrow(r.conditions[c].keyword);
        EXPECT_NE(Cst_OptionIndexOf(r.conditions[c].option, item), CST_OPT_NONE) << Narrow(r.conditions[c].option);
      }
      for (int a = 0; a < r.actionCount; ++a) actions.insert(r.actions[a].code);
      // Only completion counts here; whether the rule holds under the default settings is left
      // open.
      int32_t result = -1;
      EXPECT_EQ(Cst_EvaluateRecord(&page, 0, i, 255, 0, nullptr, &result), CST_EVAL_DONE) << i;
    }
    EXPECT_EQ(types, (std::set<DWORD>{1022, 1023, 1024, 1025}));
    // A record missing from its group, or counted in two, would move this sum away from
    // recordCount.
    int grouped = 0;
    for (DWORD t = 1022; t <= 1025; ++t) grouped += Cst_GetGroup(t).count;
    EXPECT_EQ(grouped, d.header.recordCount);
    if (std::u16string(model) == u"VX-C4030") {
      EXPECT_EQ(ops, (std::set<DWORD>{1005, 1006, 1009, 1010, 1011, 1012, 1013, 1014}));
      EXPECT_EQ(actions, (std::set<DWORD>{1028, 1029, 1030, 1031, 1032}));
    }
    Cst_FreeConstraintData(&ctx->constraintData);
    // Gives the next model a fresh fixture; after the last one, SetUp leaves a fixture for the
    // framework's own TearDown to take apart.
    TearDown();
    SetUp();
  }
}

TEST_F(SampleRules, RulesHoldForTheSettingsTheyDescribe) {
  Load(u"VX-C4030");
  const int transparency = Rule(1023, u"Staple", u"StapleON");
  const int poster = Rule(1023, u"Combination", u"CombinationON");
  const int proof = Rule(1023, u"OutputMethod", u"ProofPrint");
  const int finisherTray = Rule(1022, u"OutputTray", u"Tray3");
  // Found by position, so it depends on the order of the records in the sample file.
  const int noFinisher = transparency + 1;  // the next staple rule

  dm.nDefaultSource = 7;  // media of the automatic tray
  dm.PTInfoAuto.nPaperType2 = 257;
  EXPECT_EQ(Holds(transparency), 0);
  dm.PTInfoAuto.nPaperType2 = 260;  // transparency
  EXPECT_EQ(Holds(transparency), 1);

  dm.bNup = 1;
  dm.nNup = 2;  // 4 up
  EXPECT_EQ(Holds(poster), 0);
  dm.nNup = 8;  // 3x3 poster
  EXPECT_EQ(Holds(poster), 1);

  dm.nCopies = 1;
  EXPECT_EQ(Holds(proof), 1);
  dm.nCopies = 2;
  EXPECT_EQ(Holds(proof), 0);

  options.anOptionValue[0] = 1;  // DevFinisher_Staple: the finisher tray is there
  // The finishing switches are off but nFoldingMode still says 5, so the rule must not hold;
  // setting bFolding alone then flips it to 1.
  dm.bStaple = 0, dm.bPunch = 0, dm.bFolding = 0, dm.nFoldingMode = 5;
  EXPECT_EQ(Holds(finisherTray), 0) << "a fold mode kept while Fold is off";
  dm.bFolding = 1;  // tri-fold
  EXPECT_EQ(Holds(finisherTray), 1);

  // The finisher is the printer's first device option.
  options.anOptionValue[0] = 0;  // DevFinisher_None
  EXPECT_EQ(Holds(noFinisher), 1);
  options.anOptionValue[0] = 1;
  EXPECT_EQ(Holds(noFinisher), 0);
}

}  // namespace

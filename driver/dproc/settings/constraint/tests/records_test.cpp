// Resolution of constraint records against the items: condition and target
// items, the user-paper flag, grouping by type and the accessors.
#include "cst_fixture.h"
#include "rules.h"

namespace {

using csttest::Cond;
using csttest::CstTest;
using csttest::Rule;
using csttest::RuleSet;

// Checks how constraint records are turned into item indexes, flags and groups. Each test builds a
// RuleSet, passes it to Cst_ResolveRecords with the sample's item table and capabilities, and then
// reads the outcome through accessors that take a record index. The outcome is kept in the shared
// context, so a new call replaces the previous one and a refused call leaves none.
class Records : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    LoadSample(u"VX-C4030");
    Build();
  }
  int Group(DWORD type, int* count) {
    // Splits the group into its start index and length, so the caller can ignore the start when
    // the length is 0.
    CstGroup g = Cst_GetGroup(type);
    *count = g.count;
    return g.first;
  }
};

TEST_F(Records, ConditionsAndTargetsResolveWithCase) {
  RuleSet rules({
      {1022, u"DoubleSides", u"", u"DoubleSides", u"Duplex", {{u"Staple", u""}, {u"papersize", u""}, {u"", u""}}, {0, 1017}},
      {1023, u"Orientation", u"Landscape", u"", u"", {{u"Orientation", u"Portrait"}, {u"Zoom", u"ZoomAuto"}}, {}},
      {1023, u"NoSuchSetting", u"", u"", u"", {}, {}},
  });
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  // The arguments are the record and then the condition within it. Positions outside either range,
  // including -1 and record 3 of 3, give -1 just as an unknown keyword does.
  EXPECT_EQ(Cst_GetConditionItem(0, 0), Find("Staple"));
  EXPECT_EQ(Cst_GetConditionItem(0, 1), -1);  // keywords match with case
  EXPECT_EQ(Cst_GetConditionItem(0, 2), -1);  // an empty keyword names nothing
  EXPECT_EQ(Cst_GetConditionItem(0, 3), -1);
  EXPECT_EQ(Cst_GetConditionItem(0, -1), -1);
  EXPECT_EQ(Cst_GetConditionItem(3, 0), -1);
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 0, 0), Find("DoubleSides"));
  // Radio items are told apart by their option.
  EXPECT_EQ(Cst_GetConditionItem(1, 0), Find("Orientation", "Portrait"));
  EXPECT_EQ(Cst_GetConditionItem(1, 1), Find("Zoom", "ZoomAuto"));
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 0, 1), Find("Orientation", "Landscape"));
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 0, 2), -1);
  // On a printer sheet only printer-side targets count.
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 1, 0), -1);
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 1, 2), -1);
  // The records are not resolved again here, so the printer-side flag is read when the target is
  // asked for and not when the records are resolved.
  ctx->constraintItemTable[Find("DoubleSides")].bPrinterSide = 1;
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 1, 0), Find("DoubleSides"));
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 0, 7), -1);
}

TEST_F(Records, UserPaperFlag) {
  RuleSet rules({
      {1022, u"Staple", u"", u"", u"", {{u"Copies", u"1"}, {u"PaperSize", u"UserPaper"}}, {}},
      {1022, u"Staple", u"", u"", u"", {{u"OutUserPaper_Length", u"3000"}}, {}},
      {1022, u"OutPaperSize", u"OutUserPaper", u"", u"", {}, {}},
      {1022, u"PaperSize", u"userpaper", u"", u"", {}, {}},
      {1023, u"PaperSize", u"A4", u"", u"UserPaper", {}, {}},
      {1023, u"PaperSize", u"UserPaper", u"", u"A4", {}, {}},
  });
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  // Records 0 and 1 are flagged through a condition, by its option or by its keyword. In type 1022
  // the record's own option counts (record 2), with case (record 3). In type 1023 it is the last
  // text that counts: "UserPaper" there sets the flag in record 4, but as the first option in
  // record 5 it does not.
  const int expect[] = {1, 1, 1, 0, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Cst_GetUserPaperFlag(i), expect[i]) << i;
  EXPECT_EQ(Cst_GetUserPaperFlag(6), 0);
}

// A group is one unbroken run of a type. When 1022 comes back after 1023, the later run replaces
// the earlier one, giving first 2 and count 2 instead of 3 records. An unknown type such as 1099
// stops the scan, so the 1024 and 1022 behind it are not counted.
TEST_F(Records, GroupsByType) {
  struct Case {
    const char* name;
    std::vector<DWORD> types;
    int first[4], count[4];
  };
  const Case cases[] = {
      {"sorted", {1022, 1022, 1023, 1024, 1024, 1024, 1025}, {0, 2, 3, 6}, {2, 1, 3, 1}},
      {"type returns", {1022, 1023, 1022, 1022}, {2, 1, 0, 0}, {2, 1, 0, 0}},
      {"unknown type ends", {1023, 1023, 1099, 1024, 1022}, {0, 0, 0, 0}, {0, 2, 0, 0}},
      {"only one kind", {1025}, {0, 0, 0, 0}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<Rule> list;
    for (DWORD t : c.types) list.push_back({t, u"Staple", u"", u"", u"", {}, {}});
    RuleSet rules(list);
    ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1) << c.name;
    for (int g = 0; g < 4; ++g) {
      int count = 0;
      const int first = Group(1022 + g, &count);
      EXPECT_EQ(count, c.count[g]) << c.name << " group " << g;
      // The start index of an empty group is not checked; the zeros in the table only fill the
      // place.
      if (c.count[g]) {
        EXPECT_EQ(first, c.first[g]) << c.name << " group " << g;
      }
    }
  }
}

TEST_F(Records, BindingEdgeAliasesOnFourEdgeModels) {
  RuleSet rules({{1023, u"BindingEdge_PS", u"", u"", u"LongEdgeLeft", {}, {}}});
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  // The sample has no item of this name, so the keyword leads nowhere until the model reports the
  // binding edge capability. After that it stands for the common binding edge item.
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 0, 0), -1);
  ctx->devCap->bCapBindingEdge = 1;
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  EXPECT_EQ(Cst_GetTargetItem(ctx->constraintItemTable, 0, 0), Cst_BindingEdgeItem());
}

TEST_F(Records, RefusedWithoutItemsRecordsOrCapability) {
  RuleSet rules({{1022, u"Staple", u"", u"", u"", {{u"Copies", u""}}, {}}});
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  // A valid resolution is made first, so this shows that a refusal also discards earlier results:
  // the accessors then answer -1 or 0 and do not return stale indexes.
  EXPECT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), nullptr, ctx->devCap), 0);
  EXPECT_EQ(ctx->cstResolved, nullptr);  // the earlier resolution is gone
  EXPECT_EQ(Cst_GetConditionItem(0, 0), -1);
  EXPECT_EQ(Cst_ResolveRecords(rules.data(), 0, ctx->constraintItemTable, ctx->devCap), 0);
  EXPECT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, nullptr), 0);
  EXPECT_EQ(Cst_GetUserPaperFlag(0), 0);
}

}  // namespace

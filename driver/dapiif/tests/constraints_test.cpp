// Constraint resolution of the settings API on the sample rules: refusals
// leave the handle's settings as they were, dependent values are committed
// and reported in order, with a bit for each item they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "constraint/engine/cst_items.h"
#include "constraint/run/cst_run.h"
#include "dapi_constraints.h"
#include "dapi_context.h"
#include "dapi_fixture.h"

namespace {

class ApiConstraints : public dapitest::ApiPrinter {
 protected:
  void SetUp() override {
    ApiPrinter::SetUp();
    context_ = Dapi_OpenContext(1, dapitest::kPrinter, nullptr, nullptr);
    ASSERT_NE(context_, nullptr);
    Dapi_DeviceOptions(context_)->anOptionValue[0] = 1;  // the staple finisher is installed
    OEMDEV& dm = *Dapi_PrivateDevMode(context_);
    dm.nDefaultSource = 7;  // media of the automatic tray: plain
    dm.PTInfoAuto.nPaperType2 = 257;
    dm.bStaple = 0;
    dm.bCollate = 0;
    // Settle the settings as they are first.
    ASSERT_EQ(DAPI_Constraints(context_, nullptr, 0, nullptr), CST_RESULT_DONE);
  }
  void TearDown() override {
    Dapi_CloseContext(context_);
    ApiPrinter::TearDown();
  }
  OEMDEV& dm() { return *Dapi_PrivateDevMode(context_); }
  int Item(const char16_t* keyword) {
    const ConstraintItem* items = context_->model->constraintItemTable;
    for (size_t i = 0; i < Cst_ItemCount(items); ++i)
      if (std::u16string_view(items[i].szKeyword) == keyword) return int(i);
    return -1;
  }
  // The items whose bits are set.
  std::vector<int> Bits(const DapiChanges& changes) {
    std::vector<int> set;
    for (size_t i = 0; i < changes.bitmap.size() * 8; ++i)
      if (changes.bitmap[i / 8] & (1u << (i % 8))) set.push_back(int(i));
    return set;
  }
  DAPI_CONTEXT* context_ = nullptr;
};

const char16_t* const kStaple[] = {u"Staple"};

TEST_F(ApiConstraints, DependentValuesAreCommittedAndReportedInOrder) {
  // What the API call wrote: stapled, two pages per sheet, manual zoom.
  dm().bStaple = 1;
  dm().bNup = 1;
  dm().nNup = 1;
  dm().bScaleAuto = 0;
  const char16_t* const written[] = {u"Staple", u"Nup"};
  DapiChanges changes;
  ASSERT_EQ(DAPI_Constraints(context_, written, 2, &changes), CST_RESULT_DONE);
  // Stapled sets are collated, and several pages per sheet are scaled to fit.
  ASSERT_EQ(changes.list.size(), 2u);
  EXPECT_EQ(vx::test::Narrow(changes.list[0].keyword), "Collate");
  EXPECT_EQ(changes.list[0].oldValue, 0);
  EXPECT_EQ(changes.list[0].newValue, 1);
  EXPECT_EQ(vx::test::Narrow(changes.list[1].keyword), "Zoom");
  EXPECT_EQ(changes.list[1].oldValue, 0);
  EXPECT_EQ(changes.list[1].newValue, 1);
  EXPECT_EQ(dm().bCollate, 1);
  EXPECT_EQ(dm().bScaleAuto, 1);
  EXPECT_TRUE(OEMDev_ChecksumValid(&dm()));

  const size_t items = Cst_ItemCount(context_->model->constraintItemTable);
  EXPECT_EQ(changes.bitmap.size(), (items + 7) / 8);
  std::vector<int> expected{changes.list[0].item, changes.list[1].item};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Bits(changes), expected);
  EXPECT_EQ(changes.list[0].item, Item(u"Collate"));
  EXPECT_EQ(changes.list[1].item, Item(u"Zoom"));

  // Nothing left to change: nothing recorded, no bit, the settings as they were.
  const OEMDEV before = dm();
  ASSERT_EQ(DAPI_Constraints(context_, written, 2, &changes), CST_RESULT_DONE);
  EXPECT_TRUE(changes.list.empty());
  EXPECT_TRUE(Bits(changes).empty());
  EXPECT_EQ(memcmp(&before, &dm(), sizeof before), 0);
}

TEST_F(ApiConstraints, StaplesWrittenOnAMediumThatCannotBeStapledAreTakenBackAndReported) {
  dm().PTInfoAuto.nPaperType2 = 260;  // a medium that cannot be stapled
  ASSERT_EQ(DAPI_Constraints(context_, nullptr, 0, nullptr), CST_RESULT_DONE);
  dm().bStaple = 1;
  const DevOption options = *Dapi_DeviceOptions(context_);
  DapiChanges changes;
  // The model turns stapling off on such media, whichever was set first.
  EXPECT_EQ(DAPI_Constraints(context_, kStaple, 1, &changes), CST_RESULT_DONE);
  bool stapleReported = false;
  for (const auto& change : changes.list) stapleReported = stapleReported || change.item == Item(u"Staple");
  EXPECT_TRUE(stapleReported);
  EXPECT_EQ(dm().bStaple, 0);
  EXPECT_EQ(+dm().PTInfoAuto.nPaperType2, 260);  // packed: by value
  EXPECT_EQ(memcmp(&options, Dapi_DeviceOptions(context_), sizeof options), 0);
  // Without the staples the same settings pass.
  dm().bStaple = 0;
  EXPECT_EQ(DAPI_Constraints(context_, kStaple, 1, &changes), CST_RESULT_DONE);
}

TEST_F(ApiConstraints, TheAdministratorsFixedSettingsAreForcedAndReported) {
  FixSettingRecord& fixed = context_->sheet.sheetArea.workArea.fixSetting;
  fixed.count = 1;
  strcpy(fixed.entries[0].key, "collate");  // letter case ignored
  strcpy(fixed.entries[0].value, "Collate_On");
  DapiChanges changes;
  ASSERT_EQ(DAPI_Constraints(context_, nullptr, 0, &changes), CST_RESULT_DONE);
  EXPECT_EQ(dm().bCollate, 1);
  ASSERT_EQ(changes.list.size(), 1u);
  EXPECT_EQ(vx::test::Narrow(changes.list[0].keyword), "Collate");
  EXPECT_EQ(Bits(changes), std::vector<int>{Item(u"Collate")});
}

TEST_F(ApiConstraints, WithoutALoadedModelNothingRuns) {
  EXPECT_EQ(DAPI_Constraints(nullptr, kStaple, 1, nullptr), CST_RESULT_NONE);
  DAPI_CONTEXT unloaded{};
  EXPECT_EQ(DAPI_Constraints(&unloaded, kStaple, 1, nullptr), CST_RESULT_NONE);
}

}  // namespace

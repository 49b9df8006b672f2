// Stored counts and positions are held against their arrays.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "records/bounds.h"

namespace {

// Feeds zeroed DevOption and OEMDEV records with counts and positions at and beyond their limits,
// and checks that the bounds functions answer with a capped count, a pointer into the record, or
// nullptr, -1 or 0 when nothing fits. One record of each kind is shared by the steps, so a field
// set early stays set for later calls.
TEST(RecordBounds, CountsAndIndexesStayInsideTheirArrays) {
  auto d = std::make_unique<DevOption>();
  memset(d.get(), 0, sizeof(DevOption));
  // The expected count is the smallest of the stored count, the model's count and 64, so 70 stored
  // against 80 still gives 64.
  struct { DWORD stored; size_t model; size_t expected; } counts[] = {
      {3, 10, 3}, {12, 10, 10}, {0xFFFFFFFF, 100, 64}, {70, 80, 64}};
  for (auto c : counts) {
    d->OptionCount = c.stored;
    EXPECT_EQ(DevOption_OptionCount(*d, c.model), c.expected) << c.stored;
  }
  d->nOptionChoice[63] = 2;
  d->nOptionChoice[1] = -5;
  EXPECT_EQ(DevOption_Choice(*d, 63), 2);
  EXPECT_EQ(DevOption_Choice(*d, 64), -1);
  EXPECT_EQ(DevOption_Choice(*d, 1), -1);

  // 1001 to 1020 and 1021 to 1040 are two runs over the same 20 slots: 1023 - 1021 gives slot 2.
  struct { long value; int slot; } media[] = {
      {1000, -1}, {1001, 0}, {1020, 19}, {1021, 0}, {1023, 2}, {1040, 19}, {1041, -1}, {-1, -1}, {32767, -1}};
  for (auto m : media) {
    const CustomMediaSlot *s = DevOption_CustomMediaFor(*d, m.value);
    if (m.slot < 0) {
      EXPECT_EQ(s, nullptr) << m.value;
    } else {
      EXPECT_EQ(s, &d->CustomMedia[m.slot]) << m.value;
    }
  }
  EXPECT_EQ(DevOption_TrayMedia(*d, 9), &d->TrayMedia[9]);
  EXPECT_EQ(DevOption_TrayMedia(*d, 10), nullptr);
  EXPECT_EQ(DevOption_TrayMedia(*d, -1), nullptr);

  auto o = std::make_unique<OEMDEV>();
  memset(o.get(), 0, sizeof(OEMDEV));
  EXPECT_EQ(OEMDev_PaperTypeSlot(*o, 10), nullptr);
  EXPECT_EQ(OEMDev_PaperTypeSlot(*o, 0), &o->PTInfoEach[0]);
  o->SubFontEntryNum = 65535;
  EXPECT_EQ(OEMDev_SubFontRows(*o), 27u);
  o->SubFontEntryNum = 9;
  EXPECT_EQ(OEMDev_SubFontRows(*o), 9u);
  o->CoverMFP.nPerPageList = 11;
  EXPECT_EQ(OEMDev_PerPageList(*o), 0);
  o->CoverMFP.bUsePerPageSet = 1;
  EXPECT_EQ(OEMDev_PerPageList(*o), 0);
  o->CoverMFP.nPerPageList = 10;
  EXPECT_EQ(OEMDev_PerPageList(*o), 10);
}

}  // namespace

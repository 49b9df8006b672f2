// A model that forces secure printing: which devices it applies to.
#include <gtest/gtest.h>

#include <memory>

#include "devcap/devcap.h"
#include "pdev_settings.h"
#include "records/devoption.h"

namespace vx::render {
namespace {

TEST(FixedSecurePrint, ModelSwitchAndDeviceOption) {
  struct Case {
    int32_t capValue;
    SHORT deviceOption;
    int32_t want;
  };
  const Case cases[] = {
      {0, 1, 0},  // the model does not force it
      {1, 0, 0},  // the device does not have it on
      {1, 1, 1},
      {2, 1, 1},
      {3, 1, 0},  // only the two forcing kinds count
  };
  auto cap = std::make_unique<CmnDevCap>();
  auto opt = std::make_unique<DevOption>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capValue << "/" << c.deviceOption);
    cap->nCapFixSecurePrint = c.capValue;
    opt->FixSecurePrint = c.deviceOption;
    // Without a printer nothing is fixed by the administrator.
    EXPECT_EQ(Pdev_IsFixedSecurePrint(cap.get(), opt.get(), nullptr, nullptr), c.want);
  }
  EXPECT_EQ(Pdev_IsFixedSecurePrint(nullptr, opt.get(), nullptr, nullptr), 0);
}

}  // namespace
}  // namespace vx::render

// The binding margin that shrinks a page: the automatic binding takes the
// edge the model's paper table gives for the sheet.
#include <gtest/gtest.h>

#include "jobcmd_fixture.h"
#include "page/layout.h"

namespace vx::render {
namespace {

class PageBinding : public jobcmd_test::SampleJob {};

TEST_F(PageBinding, AutomaticBindingTakesThePapersEdge) {
  OEMDEV& s = oem();
  s.bBinding = 1;
  s.nBindingMode = 1;
  s.nBindingUp = s.nBindingDown = 20;
  s.bNup = 0;
  auto scaleFor = [&](int16_t binding) {
    s.nBinding = binding;
    return Job_GetBindingScale(pdev());
  };
  const int32_t left = scaleFor(15), top = scaleFor(17), automatic = scaleFor(14);
  // A4 portrait binds on its long (left) edge; a 20 mm margin shrinks the
  // page along that axis, and the top edge shrinks it along the other.
  EXPECT_LT(left, 1000000);
  EXPECT_NE(left, top);
  EXPECT_EQ(automatic, left);
}

}  // namespace
}  // namespace vx::render

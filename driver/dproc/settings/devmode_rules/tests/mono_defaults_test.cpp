// The monochrome rule for private parts: the driver whose name ends with
// "Mono" (in that case only), or a model without a colour choice.
#include <gtest/gtest.h>

#include <memory>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "temp_sysroot.h"
#include "test_printer.h"

namespace {

TEST(MonoDefaults, ByDriverNameOrMissingColourChoice) {
  vx::test::TempSysRoot root;
  vx::test::AddTestDriver(root.path() + "/drv", u"VX-C Series Mono");
  vx::test::AddTestDriver(root.path() + "/drv2", u"VX-M Series mono");
  HANDLE mono = vx::test::AddTestPrinter(u"Grey", u"VX-C Series Mono");
  HANDLE lower = vx::test::AddTestPrinter(u"Lower", u"VX-M Series mono");
  EXPECT_TRUE(Prn_IsMonoDriver(mono, nullptr));
  EXPECT_TRUE(Prn_IsMonoDriver(nullptr, u"Grey"));  // opened by name
  EXPECT_FALSE(Prn_IsMonoDriver(lower, nullptr));
  EXPECT_FALSE(Prn_IsMonoDriver(nullptr, u"Nobody"));

  auto ctx = std::make_unique<ModelContext>();
  auto cap = std::make_unique<CmnDevCap>();
  cap->nCapSelectColorUI = 1;
  ctx->devCap = cap.get();
  Ctx_SetCurrent(ctx.get());
  struct Case {
    const char* what;
    HANDLE printer;
    int32_t colourChoice;
    bool forced;
  } cases[] = {{"monochrome driver", mono, 1, true},
               {"colour driver", lower, 1, false},
               {"no colour choice", lower, 0, true},
               {"no printer", INVALID_HANDLE_VALUE, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cap->nCapSelectColorUI = c.colourChoice;
    OEMDEV o{};
    o.nColorMode = 2;
    o.nCPE_SS_Color = 5;
    o.DevOvlInfo.DevOvlSurface.nDevOvlColor = 1;
    Prn_ApplyMonoDefaults(&o, c.printer, nullptr);
    EXPECT_EQ(o.nColorMode, c.forced ? 1 : 2);
    EXPECT_EQ(o.nCPE_SS_Color, c.forced ? 1 : 5);
    EXPECT_EQ(o.DevOvlInfo.DevOvlSurface.nDevOvlColor, c.forced ? 2 : 1);
  }
  Ctx_SetCurrent(nullptr);
  ClosePrinter(mono);
  ClosePrinter(lower);
}

}  // namespace

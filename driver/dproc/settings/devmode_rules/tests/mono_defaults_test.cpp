// The monochrome rule for private parts: the driver whose name ends with
// "Mono" (in that case only), or a model without a colour choice.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "paper_lists/public_paper.h"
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

// The installer's preset replaces the model's default only when it is a
// whole private section.
TEST(DefaultPair, EasySetPresetOfTheExactSize) {
  vx::test::TempSysRoot root;
  vx::test::AddTestDriver(root.path() + "/drv", u"VX-C Series Mono");
  HANDLE printer = vx::test::AddTestPrinter(u"Grey", u"VX-C Series Mono");
  auto ctx = std::make_unique<ModelContext>();
  auto cap = std::make_unique<CmnDevCap>();
  cap->nCapSelectColorUI = 1;
  ctx->devCap = cap.get();
  Ctx_SetCurrent(ctx.get());
  auto preset = std::make_unique<OEMDEV>();
  preset->nCopies = 7;
  preset->nColorMode = 2;
  struct Case {
    DWORD size;
    int read;
  } cases[] = {{sizeof(OEMDEV), 1}, {sizeof(OEMDEV) - 1, 0}, {100, 0}};
  for (const Case& c : cases) {
    std::vector<BYTE> value(sizeof(OEMDEV) + 8, 0);
    memcpy(value.data(), preset.get(), sizeof(OEMDEV));
    SetPrinterDataW(printer, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), REG_BINARY, value.data(), c.size);
    auto read = std::make_unique<OEMDEV>();
    EXPECT_EQ(Prn_ReadEasySetFirstOEMDev(printer, read.get()), c.read) << c.size;
    auto built = std::make_unique<OEMDEV>();
    EXPECT_EQ(DevMode_BuildDefault(nullptr, built.get(), 0, u"Grey"), 1);
    // The printer's model (selected by its name) gives the default, which the
    // monochrome driver forces to monochrome; the preset is taken whole.
    EXPECT_EQ(built->nCopies, c.read ? 7 : Ctx_Current()->defaultOEMDEV.nCopies) << c.size;
    EXPECT_EQ(built->nColorMode, c.read ? 2 : 1) << c.size;
  }
  EXPECT_EQ(Prn_ReadEasySetFirstOEMDev(printer, nullptr), 0);
  Ctx_SetCurrent(nullptr);
  ClosePrinter(printer);
}

}  // namespace

// What the job takes from the machine the device options name: the
// printer's font memory and the printable width of custom papers.
#include <gtest/gtest.h>

#include "jobcmd_fixture.h"
#include "pdev_internal.h"
#include "pdev_settings.h"
#include "text/download/font_download.h"
#include "text/download/text_state.h"

namespace jobcmd_test {
namespace {

TEST_F(SampleJob, FontMemoryBudgetOfTheSelectedMachine) {
  Select("OpMachine", "Standard");
  EXPECT_EQ(Txt_ReadFontMemorySize(&devOption()), 0u);  // the model names none for it: no limit
  Select("OpMachine", "Fast");
  EXPECT_EQ(Txt_ReadFontMemorySize(&devOption()), 4194304u);
  // A fresh job's table takes the budget and holds nothing.
  Txt_ResetFontTable(pdev());
  TextState* st = Txt_State(pdev());
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->memoryLimit, 4194304u);
  EXPECT_EQ(st->memoryUsed, 0u);
  EXPECT_TRUE(st->fonts.empty());
  EXPECT_EQ(Txt_ReadFontMemorySize(nullptr), 0u);
  Txt_FreeState(pdev());
}

TEST_F(SampleJob, PrintableWidthOfTheSelectedMachine) {
  CmnDevCap* cap = ctx()->devCap;
  const int32_t model = cap->nDevInfo_PrintableWidth;
  ASSERT_GT(model, 3000);
  struct Case {
    const char* machine;
    int32_t paperType;
    int32_t width;  // of a custom paper asked 3,200 wide
    ULONG gdiWidth;  // millimetres GDI is told (printable 400 mm)
  };
  const Case cases[] = {
      {"Fast", 2, 3000, 300},
      {"Standard", 2, model, static_cast<ULONG>(model / 10)},
      {"Fast", 0, 3200, 400},  // the model does not limit custom papers
      {"Fast", 3, 3200, 300},  // the machine's width shows in what GDI is told only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << "/" << c.paperType);
    Select("OpMachine", c.machine);
    cap->nCapCustomPaperType = c.paperType;
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    dm.dmPaperSize = 256;
    dm.dmPaperWidth = 3200;
    dm.dmPaperLength = 4000;
    oem().nPaperSize = 9;
    Pdev_MergePublicDevMode(&pdev()->settings, &dm, nullptr, u"Sample");
    EXPECT_EQ(oem().sizPaper.cx, c.width);
    pdev()->gdiOrientation = 1;
    pdev()->resolution[0] = pdev()->resolution[1] = 600;
    pdev()->gdiGeometry.printableWidthTenthMm = 4000;
    pdev()->gdiGeometry.printableWidthPx = 9449;
    GDIINFO gi{};
    Pdev_FillGdiInfo(pdev(), &gi, sizeof gi);
    EXPECT_EQ(gi.ulHorzSize, c.gdiWidth);
    if (c.gdiWidth == 300) {
      EXPECT_EQ(gi.ulHorzRes, 600u * ((3000 * 1000 + 127) / 254) / 1000);
    }
  }
  cap->nCapCustomPaperType = 0;
}

}  // namespace
}  // namespace jobcmd_test

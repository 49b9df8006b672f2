// The printer's font memory comes from the machine the device options name.
#include <gtest/gtest.h>

#include "jobcmd_fixture.h"
#include "text/font_download.h"
#include "text/text_state.h"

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

}  // namespace
}  // namespace jobcmd_test

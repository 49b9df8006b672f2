// The micrometre conversions of custom papers: rounding toward zero after
// adding half the divisor, and results beyond 32 bits held at the end of
// the input's sign.
#include <gtest/gtest.h>

#include <climits>

#include "custom_paper/custom_paper.h"

namespace {

TEST(CustomPaperUnits, ConversionsRoundAndSaturate) {
  // The conversions run while the table is built, and the loop below only compares. As a traced
  // case, -210000 rounds as (-210000 + 127) / 254 = -826, one less in magnitude than the positive
  // size's 827. The way back is not exact: 210000 um gives 8268, and (8268 * 254 + 5) / 10 is
  // 210007.
  const struct {
    const char *what;
    int32_t got, want;
  } cases[] = {
      {"half up", Unit_SatMulDivRound(5, 1, 2), 3},
      {"negative, toward zero", Unit_SatMulDivRound(-5, 1, 2), -2},
      {"saturates high", Unit_SatMulDivRound(INT32_MAX, 10, 1), INT32_MAX},
      {"saturates low", Unit_SatMulDivRound(INT32_MIN, 10, 1), INT32_MIN},
      {"no divisor", Unit_SatMulDivRound(5, 1, 0), 0},
      {"mm below half", Unit_UmToMmRound(210499), 210},
      {"mm at half", Unit_UmToMmRound(210500), 211},
      {"0.01 in, ceiling", Unit_UmToIn100Ceil(210000), 827},
      {"0.01 in, truncated", Unit_UmToIn100(210000), 826},
      {"0.01 in, rounded", Unit_UmToIn100Round(210000), 827},
      {"0.01 in, rounded, negative", Unit_UmToIn100Round(-210000), -826},
      {"8.27 in", Unit_In100ToUmSat(827), 210058},
      {"8.27 in, plain", Unit_In100ToUm(827), 210058},
      {"inches saturate", Unit_In100ToUmSat(INT32_MAX / 100), INT32_MAX},
      {"0.001 in", Unit_UmToIn1000Sat(210000), 8268},
      {"back to um", Unit_In1000ToUmSat(8268), 210007},
      {"0.001 in saturates", Unit_In1000ToUmSat(INT32_MIN), INT32_MIN},
  };
  // EXPECT lets the remaining cases run after a failure, and `what` names the one that failed.
  for (const auto &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

}  // namespace

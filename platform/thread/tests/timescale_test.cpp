// Sleeps and timed waits on a time scale: a minute's poll passes quickly,
// and the scale reaches programs started from here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vx/timescale.h"
#include "windows.h"

namespace {

TEST(TimeScale, MinuteLongSleepsAndWaitsPassOnAScale) {
  ASSERT_TRUE(vx::SetTimeScale(0.0001));
  EXPECT_STREQ(getenv("VX_TIME_SCALE"), "0.000100");
  EXPECT_EQ(vx::ScaledMilliseconds(60000), 6u);
  EXPECT_EQ(vx::ScaledMilliseconds(1), 1u);  // never rounded down to no time
  EXPECT_EQ(vx::ScaledMilliseconds(INFINITE), INFINITE);
  // Sixty one-second polls and a minute-long wait.
  for (int i = 0; i < 60; ++i) Sleep(1000);
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(never, 60000), DWORD(WAIT_TIMEOUT));
  CloseHandle(never);

  for (double bad : {0.0, -1.0, 1001.0}) EXPECT_FALSE(vx::SetTimeScale(bad)) << bad;
  EXPECT_DOUBLE_EQ(vx::TimeScale(), 0.0001);
  ASSERT_TRUE(vx::SetTimeScale(1.0));
  EXPECT_EQ(vx::ScaledMilliseconds(60000), 60000u);
}

}  // namespace

// The time scale of sleeps and timed waits: a test that drives a program
// polling once a second for a minute sets a small scale so the minute passes
// in milliseconds.  Programs this process starts inherit the scale
// (VX_TIME_SCALE in their environment).
#pragma once
#include <cstdint>

namespace vx {

// 1.0 is real time; 0.001 makes Sleep(60000) last 60 ms.  Values outside
// (0, 1000] are refused.
bool SetTimeScale(double scale);
double TimeScale();
// A duration in milliseconds on the current scale (INFINITE stays as it is).
uint32_t ScaledMilliseconds(uint32_t ms);

}  // namespace vx

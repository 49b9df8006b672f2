// The time scale of sleeps and timed waits.
#include "vx/timescale.h"

#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <string>

#include "synchapi.h"

namespace vx {
namespace {

// Keeps one process-wide factor, read from the environment at first use and replaced by the
// setter, that stretches or shrinks millisecond waits while leaving zero and INFINITE alone.
double Initial() {
  const char* v = getenv("VX_TIME_SCALE");
  if (!v) return 1.0;
  char* end = nullptr;
  const double d = strtod(v, &end);
  return end && !*end && d > 0 && d <= 1000 ? d : 1.0;
}

std::atomic<double>& Scale() {
  static std::atomic<double> s{Initial()};
  return s;
}

}  // namespace

bool SetTimeScale(double scale) {
  if (!(scale > 0 && scale <= 1000)) return false;
  Scale() = scale;
  setenv("VX_TIME_SCALE", std::to_string(scale).c_str(), 1);
  return true;
}

double TimeScale() { return Scale(); }

uint32_t ScaledMilliseconds(uint32_t ms) {
  if (ms == INFINITE || ms == 0) return ms;
  const double s = Scale();
  if (s == 1.0) return ms;
  const double v = std::ceil(ms * s);
  // INFINITE is 4294967295, so a scaled wait stops one below it: 3000000000 ms at scale 2 gives
  // 4294967294, not an endless wait.
  return v >= 4294967294.0 ? 4294967294u : static_cast<uint32_t>(v);
}

}  // namespace vx

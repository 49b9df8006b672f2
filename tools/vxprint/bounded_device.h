// A drawing device in front of another that counts the work a page asks for
// (drawing calls, path points, glyphs, image pixels) and stops the page once
// it passes a bound or once printing is cancelled: from then on nothing more
// is passed on and the interpreter is told to stop through the cookie.
// A few kilobytes of PDF can ask for endless work (forms that draw each
// other many times over); the bound turns that into an error for the page.
#pragma once
#include <atomic>
#include <cstdint>

#include <mupdf/fitz.h>

namespace vx::pdf {

// Work units one page may use.  Every call costs kCallUnits (a clip or a
// mark is real work for GDI and the driver, however small), and each path
// point, glyph or 4096 image pixels one more: a busy real page stays far
// below, while a page that only repeats itself is stopped within seconds.
inline constexpr uint64_t kCallUnits = 16;
inline constexpr uint64_t kPageWorkBound = 2'000'000;

struct BoundedDevice {
  fz_device super;
  fz_device* target;           // where the drawing goes (not owned)
  fz_cookie* cookie;           // the run's cookie, told to stop
  const std::atomic<bool>* cancel;  // set from outside to stop printing
  uint64_t used;
  uint64_t bound;
  bool overBound;  // the page asked for more work than the bound
  bool cancelled;  // printing was cancelled during the page
};

// A device passing everything on to `target` while the page stays within
// `bound` work units and `cancel` is not set.
BoundedDevice* NewBoundedDevice(fz_context* ctx, fz_device* target, fz_cookie* cookie,
                                const std::atomic<bool>* cancel, uint64_t bound = kPageWorkBound);

}  // namespace vx::pdf

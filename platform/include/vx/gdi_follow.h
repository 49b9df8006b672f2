// A test seam of the screen GDI: memory DCs made compatible with a recording
// DC record into its recorder too, so off-screen composition can be followed.
#pragma once
#include "../wingdi.h"

namespace vx::gdi {

// A new screen or memory DC is followed, a printer or information DC is
// not, until this sets it.  False when `dc` is no DC.
bool FollowCompatibleDcs(HDC dc, bool on);

}  // namespace vx::gdi

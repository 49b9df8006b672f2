// A test seam of the screen GDI: memory DCs made compatible with a recording
// DC record into its recorder too, so off-screen composition can be followed.
#pragma once
#include "../wingdi.h"

namespace vx::gdi {

// Off for a new DC.  False when `dc` is no DC.
bool FollowCompatibleDcs(HDC dc, bool on);

}  // namespace vx::gdi

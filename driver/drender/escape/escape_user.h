// The private escapes of the job's user data.
#pragma once
#include "../pdev.h"

namespace vx::render {

// The private escapes of the job's user data: user settings, the selected
// authentication option, forced secure print and the clearing of
// authentication an EMF-spooled job cannot honour (payload without seal).
ULONG Esc_UserEscape(PDEV* pdev, ULONG code, ULONG cjIn, const void* in);

}  // namespace vx::render

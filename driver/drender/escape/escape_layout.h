// The private escapes of the page layout and the spooled job.
#pragma once
#include "../pdev.h"

namespace vx::render {

// The private escapes of the page layout, stream captures, spooled-job
// replay, tab pages and restricted-feature records (payload without seal).
ULONG Esc_LayoutEscape(PDEV* pdev, ULONG code, ULONG cjIn, const void* in, ULONG cjOut, void* out);

}  // namespace vx::render

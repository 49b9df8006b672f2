// The graphics module's escapes (DrvEscape), callable on a PDEV for tests.
#pragma once
#include "../pdev.h"

namespace vx::render {

// One escape on a valid PDEV: the standard codes, the channel opening, and
// every private code once its seal matches the channel's token.
ULONG Esc_Dispatch(PDEV* pdev, ULONG code, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out);

// Whether a settings export or import may use this file name: one that names
// a file, not a device, a device namespace or a data stream.
bool Esc_IsSettingsFileName(const char* name);

// The private escapes of the page layout, stream captures, spooled-job
// replay, tab pages and restricted-feature records (payload without seal).
ULONG Esc_LayoutEscape(PDEV* pdev, ULONG code, ULONG cjIn, const void* in, ULONG cjOut, void* out);

// The private escapes of the job's user data: user settings, the selected
// authentication option, forced secure print and the clearing of
// authentication an EMF-spooled job cannot honour (payload without seal).
ULONG Esc_UserEscape(PDEV* pdev, ULONG code, ULONG cjIn, const void* in);

}  // namespace vx::render

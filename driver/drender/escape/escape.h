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

}  // namespace vx::render

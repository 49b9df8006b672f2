// The settings API bridge's side of "DriverAPI_DDAProc": the printer data
// value names the module the bridge loads for a printer.  Anyone who may set
// printer data could point it anywhere, so only a plain file name is taken,
// and it is looked for in the printer's driver folder only.
#pragma once
#include <string>

#include "windows.h"

namespace vx::test {

// The module file the printer names, resolved in its driver folder; empty
// when the value is missing, not a text, or not a plain file name.
std::u16string DriverApiModulePath(HANDLE printer);
// Loads it; null when there is none to load.
HMODULE LoadDriverApiModule(HANDLE printer);

}  // namespace vx::test

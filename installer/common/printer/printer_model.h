// The model a series driver serves a printer as.  The spooler has the
// printer's driver set a new printer up before an installer can give it its
// model (the Plug and Play hardware id, written once the printer exists);
// until then the driver serves it as the model of the driver's own hardware
// id.
#pragma once
#include <string>

#include "windows.h"

namespace inst {

// The model key the driver serves the open printer by: its "PnPData"
// "HardwareID", else its driver's hardware id; empty when neither is there.
std::u16string PrinterModelKey(HANDLE printer);

// Once an installer has given printer `printerName` its model: when the
// printer's model key is no longer `before` (its key when the driver set it
// up), the printer's driver sets it up anew for the model it is now of,
// through its exported printer initialisation.  A driver without one keeps
// the set-up it made.
void SetUpPrinterForItsModel(const std::u16string& printerName, const std::u16string& before);

}  // namespace inst

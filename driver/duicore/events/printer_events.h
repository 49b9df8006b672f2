// The printer events of the printer interface module: first-use set-up and
// the bridge files.
#pragma once
#include <cstdint>

#include "records/devmode.h"
#include "windows.h"

// ---- Printer events.
// Sets a printer up for its model: default watermarks, presets, key
// material, the stored device part.  `anew` sets up a printer that was set
// up before (for the model it was then of): its presets and its stored
// DEVMODE are made again for the model it is now of.
BOOL Udc_PrinterEventInitialize(const char16_t* printerName, bool anew = false);
BOOL Udc_IsPrinterInitialized(const char16_t* printerName);
BOOL Udc_SetPrinterInitialized(const char16_t* printerName, BOOL value);
int32_t Udc_BidiPrinterEventInit(HANDLE printer, const char16_t* printerName, WorkDevMode* w, BOOL store);
BOOL Udc_CopyIfNewer(const char16_t* source, const char16_t* target);
void Udc_CopyBridgeFiles(bool driverApi, bool fax);
// The same as the spooler itself: a client's cache refresh runs
// impersonating the client, who may not write the system folders; the
// client is impersonated again afterwards.
void Udc_CopyBridgeFilesAsSpooler(bool driverApi, bool fax);

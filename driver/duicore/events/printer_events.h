// The printer events of the printer interface module: first-use set-up and
// the bridge files.
#pragma once
#include <cstdint>

#include "records/devmode.h"
#include "windows.h"

// ---- Printer events.
BOOL Udc_PrinterEventInitialize(const char16_t* printerName);
BOOL Udc_IsPrinterInitialized(const char16_t* printerName);
BOOL Udc_SetPrinterInitialized(const char16_t* printerName, BOOL value);
int32_t Udc_BidiPrinterEventInit(HANDLE printer, const char16_t* printerName, WorkDevMode* w, BOOL store);
BOOL Udc_CopyIfNewer(const char16_t* source, const char16_t* target);
void Udc_CopyBridgeFiles(bool driverApi, bool fax);
// The same as the spooler itself: a client's cache refresh runs
// impersonating the client, who may not write the system folders; the
// client is impersonated again afterwards.
void Udc_CopyBridgeFilesAsSpooler(bool driverApi, bool fax);

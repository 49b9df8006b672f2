// The settings API's handle context: one printer of this driver, its model
// instance, and a sheet state holding the settings the API works on (the
// printer's DEVMODE with its private part, the device options of the
// printer's settings block and the administrator's fixed settings), so the
// sheet accessors answer for it as for a property sheet.  Every open context
// is on the module's list; unloading the module closes them all.
#pragma once
#include <cstddef>
#include <cstdint>

#include <prsht.h>

#include "context/model_context.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "windows.h"

struct DAPI_CONTEXT {
  SheetState sheet;       // hPrinter, szPrinterName, pWorkDevMode -> liveWorkDevMode
  PROPSHEETPAGEW page;    // the page context: lParam is &sheet
  ModelContext* model;    // the printer's model instance
};

// Opens a context for a printer by name (wide or ANSI).  `devmode`, when
// given, is a whole DEVMODE (public part and driver-extra bytes) whose
// private part becomes the context's settings; without it the printer's
// default DEVMODE is taken, or the model's default private part when the
// printer has none.  Null with `*error` (when given) set on failure:
// ERROR_INVALID_PARAMETER for no name, the spooler's error for a printer that
// cannot be opened, ERROR_UNKNOWN_PRINTER_DRIVER for a printer of another
// driver or a model that does not load, ERROR_INVALID_DATA for a DEVMODE
// without this driver's private part, ERROR_NOT_ENOUGH_MEMORY.  The calling
// thread's current model is the printer's after success.
DAPI_CONTEXT* Dapi_OpenContext(int32_t wide, const void* printerName, const DEVMODEW* devmode, DWORD* error);
// Closes the printer and frees the context; null and contexts not open are
// ignored.
void Dapi_CloseContext(DAPI_CONTEXT* context);
void Dapi_CloseAllContexts();
size_t Dapi_OpenContextCount();

// Makes the context's model the calling thread's current one; false when it
// cannot be loaded.
bool Dapi_SelectContext(DAPI_CONTEXT* context);

// The private part and device options the context holds.
OEMDEV* Dapi_PrivateDevMode(DAPI_CONTEXT* context);
DevOption* Dapi_DeviceOptions(DAPI_CONTEXT* context);

// The private-part scan of this module: the shared scan, which accepts only
// a part that lies whole inside the driver-extra bytes and the buffer, but
// leaving the last error as it was.  `cbAvail` is the readable size.
const OEMDEV* Dapi_FindOEMDev(const DEVMODEW* dm, size_t cbAvail);
// The printer settings block, read with every chunk exactly its size: 1 read,
// 0 failed (the block is then cleared).
int Dapi_ReadPrinterBlock(HANDLE printer, DevDMode* block);

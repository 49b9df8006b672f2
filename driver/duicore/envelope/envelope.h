// The DEVMODE envelope of the printer interface module and the services
// built on it (no-UI document properties, conversion, capabilities).
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/devmode.h"
#include "windows.h"
#include "prsht.h"
#include "winddiui.h"
#include "winspool.h"

constexpr DWORD kDocDModeBytes = sizeof(DocDMode);      // 8,488
constexpr DWORD kWorkDevModeBytes = sizeof(WorkDevMode);  // 15,456

// ---- The DEVMODE envelope.
// The driver's own intact DEVMODE of the current model.  `dm` must hold
// dmSize + dmDriverExtra readable bytes (the DEVMODE contract); nothing is
// read past them.
BOOL Udc_IsValidDevMode(const DEVMODEW* dm);
int32_t Udc_ReadPrinterDevMode(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
int32_t Udc_ResetSelfDMode(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
int32_t Udc_ResetDevModeToDefaults(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
void Udc_UpdateCommonArea(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
void Udc_MergeViaDevModule(WorkDevMode* w, const DEVMODEW* in, HANDLE printer, const char16_t* printerName);

// Builds the request's WorkDevMode and copies what `flags` ask for into
// `out`.  `outBytes` is the size the caller's contract gives `out` (never
// read from out's own header); `outWanted` the size of DEVMODE the caller
// asks for (a conversion names it in the output's header), at most
// `outBytes`.
enum : unsigned {
  kMergeStore = 0x0001,
  kMergeCopyDoc = 0x0002,
  kMergeInput = 0x0008,
  kMergeCopyWork = 0x1000,
  kMergeInput2 = 0x2000,
  // Start from the model's defaults, whatever the printer holds.
  kMergeFromDefaults = 0x10000,
};
int32_t Udc_MergeDevMode(void* out, size_t outBytes, size_t outWanted, const DEVMODEW* in, HANDLE printer, const char16_t* printerName,
                         unsigned flags, int tag);
// The merge the wake-on-call check runs: `out` is a whole working DEVMODE
// and takes the device part as well.
int32_t Udc_MergeDevModeWithExtension(WorkDevMode* out, const DEVMODEW* in, HANDLE printer,
                                      const char16_t* printerName, unsigned flags, int tag);
int32_t Udc_ConsumeFirstOemDev(HANDLE printer);
int32_t Udc_ConsumeFirstOemDevByName(const char16_t* printerName);

// ---- Services.
LONG Udc_DocumentPropertiesNoUI(DOCUMENTPROPERTYHEADER* h);
LONG Udc_CallCommonPropertySheetUI(HWND parent, void* callback, void* header, LONG* result);

BOOL Udc_ConvertDevMode(const char16_t* printerName, const DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode);
DWORD Udc_DeviceCapabilities(HANDLE printer, const char16_t* deviceName, WORD capability, void* output,
                             const DEVMODEW* dm);
BOOL Udc_PrinterProperties(HWND parent, HANDLE printer, void* sheets);

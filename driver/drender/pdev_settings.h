// The job's settings at enable: the printer's stored settings, the
// application's DEVMODE merged over them, and the checks that keep every
// value later code divides by or sizes with in its range.
#pragma once
#include <cstdint>

#include "records/devmode.h"
#include "records/oemdev.h"
#include "windows.h"

struct CmnDevCap;

namespace vx::render {

// Builds the job's settings into `dest`: stored settings, the caller's own
// private section when its DEVMODE is intact, its public fields merged, the
// secure-print rules, the range checks and the checksum.  0 when memory
// runs out.
int32_t Pdev_BuildSettings(WorkDevMode* dest, const DEVMODEW* dm, HANDLE printer, const char16_t* printerName);
// Gives up what the printer's installed options forbid, as the sheet would:
// in the settings and, when given, in the entries of the job's per-page list
// (the list record followed by its entries).
void Pdev_DropOptionForbidden(WorkDevMode* w, void* perPageList);
// The printer's stored settings (PRINTER_INFO_2 and the "Private DevMode"
// chunks), rebuilt from the model's defaults when they are missing or
// damaged.  Always 1.
int32_t Pdev_ReadStoredSettings(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
// The public fields the DEVMODE names in dmFields, checked against the model.
void Pdev_MergePublicDevMode(WorkDevMode* w, const DEVMODEW* dm, HANDLE printer, const char16_t* printerName);
// The public fields refreshed from the private section.
void Pdev_SyncPublicDevMode(WorkDevMode* w, const char16_t* printerName);
// Keeps every size, scale, resolution and count the renderer divides by or
// allocates with in range: a value out of range takes the model's (or a
// safe) default.  Answers the number of values replaced.
int32_t Pdev_ValidateSettings(WorkDevMode* w);

// The administrator's fixed settings of the printer: whether "OutputMethod"
// is among them.
int32_t Pdev_IsOutputMethodFixed(HANDLE printer);
// 1 when the model forces secure printing for this device and the
// administrator has not fixed the output method.
int32_t Pdev_IsFixedSecurePrint(const CmnDevCap* cap, const DevOption* devOption, const void* optionTable,
                                HANDLE printer);

// The printer's default-tray paper: the device-dependent module beside this
// one names its key, and the model's paper of that key becomes the model
// context's default paper.  Answers its code, -1 (and no default paper) when
// the module, its answer or the paper is missing.
int32_t Pdev_AskDefaultTrayPaper(HANDLE printer);

// The model's paper table entry index of a code, or -1.
int32_t Pdev_FindPaper(int32_t code);

// The text of `key` (its first `keyChars` characters compared, ASCII case
// ignored) in the machine information of the machine that the device
// options select ("OpMachine"); null when there is none.
const char* Pdev_MachineValue(const DevOption* devOption, const char* key, size_t keyChars);
// The machine's printable width (0.1 mm): its "PrintableWidth", else the
// model's.
int32_t Pdev_ReadPrintableWidth(const DevOption* devOption);
// Size and margins (0.1 mm) of the job's input (or output) paper: the
// settings' size, the model's default margins for custom codes, else the
// paper table's; 0 for a model code the table lacks.
int32_t Pdev_GetPaperGeometry(const OEMDEV& s, bool output, int32_t size[2], int32_t margins[4]);
// The percentage that fits the input paper's printable area into the output
// paper's (the smaller of the two axes); 0 when either has none.
int32_t Pdev_CalcFitScale(const OEMDEV& s);
// The size (0.1 mm) the device module lists for a device paper code; 0 when
// it lists none.
int32_t Pdev_GetDevicePaperSize(WorkDevMode* w, const char16_t* printerName, int32_t code, int16_t size[2]);

// Switches the restricted features of a 7,644-byte restriction record off in
// the settings; 0 when either pointer is null.
int32_t Stamp_ApplyDisableRecord(const void* record, OEMDEV* settings);

}  // namespace vx::render

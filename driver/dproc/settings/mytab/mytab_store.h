// What is kept of My Tab outside a property sheet: the arrangement of its
// two columns ("MyTabData": the left keys, -1, the right keys, 0; 32-bit
// little-endian entries) per user under the printer's user key or, when the
// administrator shares one arrangement, in the printer's data; the user's
// guide flag ("MyTabInfo", 4 bytes, 0 = show the guide); and the two
// sections that carry both and the administrator's four My Tab bytes of the
// device-option record in a settings file.
//
// Lists handed out are zeroed global memory blocks; the caller frees them
// with MyTab_FreeList.
#pragma once
#include <cstdint>

#include "records/devoption.h"
#include "windows.h"

// Value kinds: 1 the guide flag "MyTabInfo", any other the arrangement
// "MyTabData".
inline constexpr int kMyTabInfo = 1;
inline constexpr int kMyTabData = 0;

// The user's value of the printer: a block of its bytes (size into `*size`
// when given), null when the key or the value is missing.
int32_t* MyTab_ReadUserData(HANDLE printer, DWORD* size, int kind);
// Writes the user's value as REG_BINARY, creating the key; nothing without a
// printer, data or size.  False when nothing was stored.
bool MyTab_WriteUserData(HANDLE printer, const void* data, DWORD size, int kind);
// The printer-data value, or null when it is missing or cannot be read.
int32_t* MyTab_ReadPrinterValue(HANDLE printer, DWORD* size, int kind);
// Writes the printer-data value; nothing without a printer, data or size.
// False when nothing was stored (as for a user who may not change the
// printer's data).
bool MyTab_WritePrinterValue(HANDLE printer, const void* data, DWORD size, int kind);
void MyTab_FreeList(int32_t* list);
// A zeroed list of at least `size` bytes with room for an end mark.
int32_t* MyTab_NewList(DWORD size);

// Appends the sections "MyTab_Management" and "MyTab_Arrangement" to a
// settings file: the four management bytes of `dev` and the stored
// arrangement (the printer's when it is shared, else the user's).  0 when an
// argument is missing; 1 otherwise, also when the model has no My Tab
// management (nothing is written then).
int MyTab_ExportSettings(HANDLE printer, const WCHAR* printerName, const WCHAR* file, const DevOption* dev);
// Reads the two sections back: the management bytes the file names into
// `dev`, the user's guide flag, and the arrangement into the printer's data
// (shared) or the user's store.  0 when an argument is missing or a store
// failed, else 1.
int MyTab_ImportSettings(HANDLE printer, const WCHAR* printerName, const WCHAR* file, DevOption* dev);
// The first of the administrator's My Tab bytes the settings file `file`
// carries that the My Tab Setting dialog never sets (each is a check box,
// off or on): its key (at most `keySize` - 1 characters) and the value as
// the file holds it.  False when each fits, or the model has no My Tab
// management (the import then reads none of them).
bool MyTab_FindUnfitManagement(const WCHAR* file, char* key, size_t keySize, LONG* value);

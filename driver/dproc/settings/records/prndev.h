// The printer settings block (DevDMode) kept per printer as printer data, and
// the device-option record inside it.  The block is stored as seven binary
// values "Private DevMode01" to "Private DevMode07" of 1,024 bytes each, the
// last holding the remaining 812, followed by a check of the whole block
// ("Private DevModeCheck") that tells a whole set from a mixed one.
#pragma once
#include <winnt.h>

#include "records/devmode.h"

constexpr DWORD kDevDModeChunkSize = 1024;
constexpr int kDevDModeChunkCount = int((sizeof(DevDMode) + kDevDModeChunkSize - 1) / kDevDModeChunkSize);
static_assert(kDevDModeChunkCount == 7);

// Result codes of the block routines, as the settings-transfer interface
// reports them.
enum : int {
  kPrnDevOk = 0,
  kPrnDevDefaultNotStored = 3,
  kPrnDevNotRead = 4,
  kPrnDevNotWritten = 5,
};

// Bytes chunk `n` (1 to 7) of the block holds.
constexpr DWORD PrnDev_ChunkSize(int n) {
  DWORD from = DWORD(n - 1) * kDevDModeChunkSize;
  DWORD rest = DWORD(sizeof(DevDMode)) - from;
  return rest < kDevDModeChunkSize ? rest : kDevDModeChunkSize;
}

// Writes the value name of chunk `n`, "Private DevMode" and two digits, into
// `name` (at least 18 characters).
void PrnDev_ChunkValueName(int n, WCHAR *name);

// Reads the whole block.  Every chunk must be present and hold exactly its
// size, and the chunks must be the ones the stored check was made for (a set
// stored without a check is taken as it is); anything else is a missing or
// torn block: the result is
// kPrnDevNotRead, `dst` is cleared and `*error` (when given) gets
// ERROR_FILE_NOT_FOUND for an absent chunk, ERROR_MORE_DATA for a chunk
// larger than its place, ERROR_INVALID_DATA for a short one, or the
// spooler's own error.
int PrnDev_ReadBlock(HANDLE printer, DevDMode *dst, DWORD *error);

// Writes the block chunk by chunk; the first failing write ends with
// kPrnDevNotWritten (chunks already written stay written).
int PrnDev_WriteBlock(HANDLE printer, const DevDMode *src);

// The printer's device-option record.  A printer without a block, or with a
// torn one, answers `modelDefault` (the model's default record) with
// kPrnDevOk; any other failure answers kPrnDevNotRead and leaves `dst` as it
// was.
int PrnDev_GetDevOption(HANDLE printer, DevOption *dst, const DevOption *modelDefault);

// The installed-option choices are kept by position in the model's option
// table, so a stored record written for another table (the printer became
// another model of the driver) names other options: when its option count
// is not the model's, its choices give way to the model's defaults
// (`modelDefault`).  A record that names no count is left as it is.
void PrnDev_FitOptionChoices(DevOption *stored, const DevOption *modelDefault);

// Replaces the device-option record inside the printer's stored block.  A
// printer without a readable block gets nothing written (kPrnDevNotWritten).
int PrnDev_SetDevOption(HANDLE printer, const DevOption *src);

// Stores a complete DEVMODE (public part and driver-extra bytes) as the
// printer's default for the current user, and with `alsoGlobal` as its
// default for everyone too.  The private section found inside it gets a fresh
// checksum first; a DEVMODE without one is stored all the same.  A failed
// per-user store skips the global one.  kPrnDevOk or kPrnDevDefaultNotStored.
int ZUDEROV_WriteDevMode(HANDLE printer, int alsoGlobal, DEVMODEW *dm);

// Stores the device part of a working DEVMODE as the printer's block; TRUE
// when every chunk was written.
BOOL Udc_WritePrivateDevModeData(const WorkDevMode *w, HANDLE printer, const WCHAR *printerName);

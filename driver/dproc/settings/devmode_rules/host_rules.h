// Rules that depend on the program the driver runs in and on the user's
// per-printer choices: the host program's name and version stamped into
// every DEVMODE handed out, the spreadsheet job control (a duplex request of
// that program is left to the job's own setting), and the public-field rules
// every DEVMODE built by the driver follows.
#pragma once
#include <string>
#include <cstdint>

#include <windef.h>
#include <wingdi.h>

#include "devcap/devcap.h"

// The host program's file name and extension, at most 15 characters,
// zero-filled to 16.
void Host_GetExeName(char16_t (&name)[16]);
// Whether a host name (at most 15 characters) is the spreadsheet program.
bool Host_IsSpreadsheet(const char16_t* name, size_t maxChars = 15);

// The user's registry key of a printer under HKEY_CURRENT_USER, the one the
// per-user helpers use ("Software\<vendor>\<driver>\<printer>", a backslash
// inside a name kept as a comma so each name stays one key level); empty when
// the printer cannot be opened or the path does not fit.
std::u16string Ctx_PrinterUserKey(const std::u16string& printer);

// The user's spreadsheet job control for a printer: the value "ExcelJobCtrl"
// under HKCU "Software\<vendor>\<driver>\<printer>", else the model default
// of the current context's capability record (1 without one).  The printer
// is the handle when given, else the name.
int32_t Dm_GetUserExcelJobCtrl(HANDLE printer, const char16_t* printerName);
// Stores the user's spreadsheet job control for a printer.
bool Dm_SetUserExcelJobCtrl(HANDLE printer, const char16_t* printerName, int32_t value);

// The public part of every DEVMODE the driver builds or refreshes: version
// fields, sizes, the base field set, then the collate rule and the
// spreadsheet rule.
void DMode_InitPublicHeader(DEVMODEW* dm);
void DMode_ApplyPublicRules(DEVMODEW* dm, HANDLE printer, const char16_t* printerName);

// The model's defaults of the spreadsheet job control (1), the engine
// authentication choice (0) and the "NoPassWord" printer value (2), from the
// value records of the nodes of those names.
void Qmd_LoadJobControlDefaults(QmdFile* file, CmnDevCap* cap);

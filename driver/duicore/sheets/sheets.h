// The document and device property sheets of the printer interface module
// and their page lists.
#pragma once
#include <cstdint>

#include "records/devoption.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "windows.h"
#include "prsht.h"
#include "sheets/pages.h"
#include "sheets/sheet_state.h"
#include "winddiui.h"
#include "winspool.h"

// ---- Property sheets.
LONG_PTR Udc_DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
LONG_PTR Udc_DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
SheetState* Udc_CreateSheetState(DOCUMENTPROPERTYHEADER* doc, DEVICEPROPERTYHEADER* dev);
void Udc_DestroySheetState(SheetState* s);
BOOL Udc_EnsurePrinterDevMode(HANDLE printer, WorkDevMode* w);
void Udc_WakeOnCallCheck(DOCUMENTPROPERTYHEADER* h);
enum : int { kSheetAreaCreate = 41, kSheetAreaDestroy = 42 };
void Udc_InitSheetWorkArea(SheetState* s, const char16_t* printerName, int kind, int phase);
// Reads the printer's stored device login record (76 bytes, kept enciphered).
BOOL Udc_ReadRlvaUserPass(HANDLE printer, void* buffer);

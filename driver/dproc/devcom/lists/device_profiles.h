// The device's own colour profiles, asked of the device for a sheet.
#pragma once
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "windows.h"

// Fills the three device lists of the sheet from the device (web service or
// SNMP, as the model says); the lists stay empty when the device can't be
// reached.
void ProfList_LoadDeviceLists(HWND owner, const PageContext *page);

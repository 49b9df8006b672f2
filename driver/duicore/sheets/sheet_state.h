// The checks on a property sheet's state record.
#pragma once
#include "records/sheet_state.h"
#include "windows.h"

BOOL Udc_IsSheetState(const SheetState* s);

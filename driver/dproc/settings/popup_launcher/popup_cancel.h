// Cancel of a popup that edits the sheet's private section in place.
#pragma once
#include "sheet/sheet.h"
#include "windows.h"

// The section comes back from the sheet's copy taken when the popup opened,
// and the popup ends with 2.
void Popup_OnCancelNoResult(HWND dialog, const PageContext *page);

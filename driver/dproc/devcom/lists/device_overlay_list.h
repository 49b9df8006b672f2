// The forms the device reports as stored on it.
#pragma once
#include "overlay_forms/overlay_forms.h"

// Marks (and adds) the forms the device reports as stored on it.
void DevOvl_MergeDeviceList(DevOvlList* list, const WCHAR* printerName, HANDLE printer);

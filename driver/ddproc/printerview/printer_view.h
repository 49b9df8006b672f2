// The picture of the printer at the top of the property pages, and the
// version-tab logo.
#pragma once
#include <cstdint>

#include "records/by_feature/printer_view.h"
#include "windows.h"

// The installed units the picture shows, found from the device options.
struct PrinterViewUnits {
  int32_t machineClass;
  int32_t inTrayUnit;
  int32_t feedUnit;
  int32_t outputUnit;
  int32_t coverSheetUnit;
  int32_t zFoldUnit;
  int32_t hardDisk;
  int32_t saddleKit;
};

// Walks the model's device-option table with the selections of `devOption`
// (either may be null).
PrinterViewUnits PV_WalkOptions(const void* optionList, const void* devOption);

// Draws the picture of `info` (may be null) into `rect` of `dc`; `instance`
// holds the bitmaps.
void PV_Draw(HINSTANCE instance, HDC dc, const RECT* rect, const PrinterViewInfo* info);

// Draws logo 801 centred at (x, y); nonzero when it was drawn.
int PV_DrawVersionLogo(HINSTANCE instance, HDC dc, int x, int y);

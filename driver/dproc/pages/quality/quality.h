// The colour Quality page of the document sheet (template 105): colour mode
// (Select Color list or Color/Grayscale radios), two-colour combination,
// colour matching, resolution, pattern, image compression, luster mode,
// toner save, 4-point characters, diminished barcodes, print with black,
// auto trapping and the Color Adjust and Font Setting popups.
#pragma once
#include "popup_draw/popup_draw.h"  // Page_DrawOwnerItem: the owner-drawn option items
#include "windows.h"

#include <cstdint>

#include "quality/quality_controls.h"
#include "quality/quality_resolution.h"
#include "quality/quality_states.h"
#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocQualityProc.
INT_PTR Prc_DocQualityProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Which colour selector the page uses: the Select Color combo on the UI
// core's sheet or when the model asks for it, else the radio buttons.
bool Quality_UsesColorCombo(const PageContext *context);

// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Quality_HelpPairs();

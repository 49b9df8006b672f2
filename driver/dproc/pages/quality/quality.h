// The colour Quality page of the document sheet (template 105): colour mode
// (Select Color list or Color/Grayscale radios), two-colour combination,
// colour matching, resolution, pattern, image compression, luster mode,
// toner save, 4-point characters, diminished barcodes, print with black,
// auto trapping and the Color Adjust and Font Setting popups.
#pragma once
#include "popup_draw/popup_draw.h"  // Page_DrawOwnerItem: the owner-drawn option items
#include "windows.h"

#include <cstdint>

#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocQualityProc.
INT_PTR Prc_DocQualityProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The enable rules of the page's controls (also for the copies My Tab hosts).
void Quality_UpdateControlStates(HWND page, const PageContext *context);
void Quality_UpdateControlStatesForMyTab(HWND window, const PageContext *context);

// Which colour selector the page uses: the Select Color combo on the UI
// core's sheet or when the model asks for it, else the radio buttons.
bool Quality_UsesColorCombo(const PageContext *context);

// ---- Fill, show and read of each setting control.  Each routine does
// nothing for a control the window lacks; a read answers 0 (the field kept)
// for a combo without selection, and also refuses a value that does not fit
// its one-byte field.
void Quality_FillSelectColor(HWND page);
void Quality_FillTwoColors(HWND page);
void Quality_FillColorMatchList(HWND page);
void Quality_FillResolution(HWND page);
void Quality_FillPattern(HWND page);
void Quality_FillCompression(HWND page);
void Quality_FillPrintBlackMode(HWND page);
void Quality_FillBlackOverPrintMode(HWND page);
void Quality_FillEdgeType(HWND page);
// Shows the field of control `id` (a combo, list box or check box).
void Quality_ShowControl(HWND page, const PageContext *context, int id);
// Reads control `id` into its field; 0 when the combo has no selection or
// the selected value does not fit the field.
int Quality_ReadControl(HWND page, const PageContext *context, int id);
// `nColorMode` from the radios: written only while one of them is checked.
void Quality_ShowColorRadios(HWND page, const PageContext *context);
int Quality_ReadColorRadios(HWND page, const PageContext *context);
// The resolution with its three companions (and, on another host, its
// public fields and print-quality item).
int Quality_ReadResolution(HWND page, const PageContext *context);

// PSN_APPLY of the pages that only tell another host (reason 6); 0.
int Page_NotifyHostUpdate(HWND page, const PageContext *context);

// ---- The resolution change (combo 1013): the change protocol, refused
// changes restoring all four resolution fields, the form positions dropped
// when the resolution class changes, and on another host with a watermark
// the watermark sizes fitted per resolution.
int Quality_OnResolutionChange(HWND page, const PageContext *context);

// The watermark sizes the last fit found for a sheet, one per resolution
// entry, and the reduced pair the hint shows (vertical dpi, size; 0, 0 for
// none).  Kept per sheet.
struct QualityWatermarkFit {
  uint16_t sizes[32];
  int count;
  int32_t reducedResolution;
  int32_t reducedSize;
};
const QualityWatermarkFit *Quality_GetWatermarkFit(const PageContext *context);
// The fit itself: `measures(dc, size, dpi)` answers whether the text can be
// laid out at that size; sizes stop at 1.
using QualityMeasureFn = bool (*)(HDC dc, const OEMDEV *settings, int size, int verticalDpi);
void Quality_SetWatermarkMeasure(QualityMeasureFn measure);
void Quality_FitWatermark(const PageContext *context, OEMDEV *settings);

// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Quality_HelpPairs();

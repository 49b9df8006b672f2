// The watermark the printer interface module draws at the end of a page.
#pragma once
#include "records/oemdev.h"
#include "windows.h"

// Draws the job's watermark (the section's WmkInfo) on the printer DC, the
// page being `pageWidth` x `pageHeight` device pixels.  1 when drawn, 0 when
// anything failed (the DC is restored either way).
int Udc_DrawWatermarkAtEndPage(HDC dc, HMODULE module, const OEMDEV* dev, int pageWidth, int pageHeight);

// The colour drawn: the low 24 bits, turned grey for black-and-white jobs.
COLORREF Udc_WatermarkColor(COLORREF color, int colorMode);

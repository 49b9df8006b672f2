// What the document pages show beside their controls: the live picture of
// the sheet the settings make, the Quality pages' sample picture and the
// 5 x 3 function-icon panel.  Every picture is a bitmap of the image module
// (VORDEX_R), composed off screen and copied in one blit; the settings are
// only read (pending preview values are applied for one paint and undone).
#pragma once
#include <cstdint>

#include <windows.h>

#include "records/oemdev.h"
#include "sheet/sheet.h"

// ---- Page preview.
void Preview_DrawPage(HDC target, const RECT* rect, const PageContext* page, BOOL easySet);
// The reduced picture of the Per Page Setting dialog, straight into `dc`;
// `paper` (optional) replaces the sheet.
void Preview_DrawPerPage(OEMDEV* settings, HDC dc, const RECT* rect, const PageContext* page, BOOL full,
                         const RECT* paper);
// value / divisor as decimal text without trailing zeros ("8.5"); a null
// buffer or a size of 0 computes only.
void Preview_FormatFixed(int value, int divisor, WCHAR* buffer, int size);
// Kinds: 1 document paper (preview name), 2 / 3 output paper (first / second
// display name), 4 document paper (first display name).
void Preview_GetPaperName(int paperId, const PageContext* page, WCHAR* buffer, int size, int kind, BYTE* inch);
// 0 only for an id that is neither custom nor 256 nor in the model's paper
// list.  The caller zeroes the outputs.
int Preview_GetPaperSizes(const PageContext* page, const OEMDEV* settings, int paperId, BOOL output, int* width,
                          int* height, RECT* margins, int* width1000, int* height1000);

// ---- Quality pages.
void QualityPreview_Draw(HDC target, const RECT* rect, const PageContext* page, BOOL easySet);

// ---- Function-icon panel (control 1123 of the document pages).
void Preview_DrawFunctionIcons(HDC dc, const RECT* item, HWND page, HWND tooltip);
// One icon layer into `rect`: kept at its size at the top-left corner when it
// fits, else scaled down and centred; `rect` is given back as drawn.  0 when
// no device context could be made.
BOOL IconPanel_DrawIcon(HDC dc, RECT* rect, HBITMAP image, HBITMAP mask);
void IconPanel_CellRect(const RECT* cell, RECT* out, int margin);

// ---- Services of other parts of the driver the pictures use.  A null
// entry answers as a printer without that service: no picture frame, no
// tooltips, no header/footer settings of the device.
struct PreviewServices {
  // The sunken frame around a picture control's rectangle.
  void (*drawPictureFrame)(HDC dc, const RECT* rect);
  // Joins the view-tip texts `tips` into the tooltip of `cell`.
  void (*addViewTips)(HWND page, HWND tooltip, const RECT* cell, const int* tips, int count);
  // The device's header/footer setting `number` (from 1): 1 with its four
  // header-item and four footer-item flags, 0 when there is no such setting.
  int (*deviceHeaderFooter)(int number, BYTE header[4], BYTE footer[4]);
};
void Preview_SetServices(const PreviewServices& services);
const PreviewServices& Preview_Services();

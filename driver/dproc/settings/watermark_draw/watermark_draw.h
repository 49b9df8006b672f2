// The drawing description of a watermark and its preview: the page in three
// units, the text, font, colour, position and frame a watermark record
// gives, the preview of the Watermark Setting dialog (page, overlay marks,
// the watermark once or repeated, framed or not), and the integer sine and
// cosine tables by tenths of a degree that the page preview uses.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "records/oemdev.h"

#pragma pack(push, 1)
struct WatermarkDrawInfo {
  RECT rcPageMm10;   // page in 0.1 mm: {0, 0, width, height}
  RECT rcPageIn100;  // page in 0.01 inch
  RECT rcPagePt;     // page in points
  WCHAR szText[64];  // at most 63 characters
  LOGFONTW lfFont;   // lfHeight: size in points (positive); lfEscapement: angle in tenths
  DWORD crColor;     // as stored, high byte included
  int32_t nPosX;     // percent
  int32_t nPosY;
  int32_t nFrame;    // 1 none, 2 circle, 3 square
  RECT rcPreview;    // the page inside the preview control, from the last paint
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(WatermarkDrawInfo, szText) == 48 && offsetof(WatermarkDrawInfo, lfFont) == 176);
static_assert(offsetof(WatermarkDrawInfo, crColor) == 268 && offsetof(WatermarkDrawInfo, rcPreview) == 284);
static_assert(sizeof(WatermarkDrawInfo) == 300);

// Frame kinds.
enum : int { kWmkFrameNone = 1, kWmkFrameCircle = 2, kWmkFrameSquare = 3 };

// A zero-filled description (null when memory runs out); LocalFree frees it.
WatermarkDrawInfo *WMark_AllocDrawInfo();
// The page of a portrait paper of `paper` (0.1 mm), turned for landscape.
void WMark_SetPageGeometry(WatermarkDrawInfo *info, BOOL landscape, SIZE paper);
// Text, font, colour, position and frame from a record; texts are read only
// inside their fields.
void WMark_ToDrawInfo(WatermarkDrawInfo *info, const WatermarkRecord *record);
void WMark_SetText(WatermarkDrawInfo *info, const WCHAR *text);
void WMark_SetColor(WatermarkDrawInfo *info, DWORD color);
void WMark_SetFrame(WatermarkDrawInfo *info, int frame);
void WMark_SetPosX(WatermarkDrawInfo *info, int x);
void WMark_SetPosY(WatermarkDrawInfo *info, int y);
// Styles 1 regular, 2 italic, 3 bold, 4 bold italic; others change nothing.
void WMark_SetStyle(WatermarkDrawInfo *info, int style);
// The display's family of exactly that face (case counts), else the default
// GUI font's description.
void WMark_ResolveFontFace(const WCHAR *face, LOGFONTW *out);

// The page's rectangle inside a preview client rectangle: scaled to 80 % of
// the limiting side and centred.
RECT WMark_FitPreviewPage(const WatermarkDrawInfo *info, const RECT &client);
// The colour the preview draws the text in: the low 24 bits, lightened for
// transparent text, grey for black-and-white printing.
COLORREF WMark_PreviewColor(DWORD color, bool transparent, bool monochrome);
// Paints the preview into control `controlId` of `dialog`.
void WMark_DrawPreview(WatermarkDrawInfo *info, HWND dialog, int controlId, const OEMDEV *settings);
// The same into `dc` over `client` (the control's client rectangle); the
// dialog's paint and tests draw through this.
void WMark_PaintPreview(WatermarkDrawInfo *info, HDC dc, const RECT &client, const OEMDEV *settings);

// Rotates (x, y) about (cx, cy) by whole degrees (any angle).
void WMark_RotatePoint(int32_t cx, int32_t cy, int32_t angle, int32_t x, int32_t y, int32_t *outX, int32_t *outY);
// Sine and cosine x 1000 of (tenths + 5) tenths of a degree, from fixed
// tables of 3601 entries; above 3600 the argument is reduced modulo 3600.
int16_t Trig_SinTenths(uint16_t tenths);
int16_t Trig_CosTenths(uint16_t tenths);

// Paths, lines and clipping: PATHOBJ to PCL XL path operators, the clip
// writers with the memory of the last clip path, and the clip of a drawing
// call.
#pragma once
#include <cstdint>

#include "winddi.h"

namespace vx::render {

struct PDEV;

struct XlPoint {
  int16_t x, y;
};

// GDI binary raster operation (R2_BLACK..R2_WHITE) to the equal pattern ROP3.
uint8_t Gfx_Rop3FromMix(uint32_t r2);

// The path writers (each records its mark bit first).
void XL_NewPath(PDEV* pdev);
void XL_PaintPath(PDEV* pdev);
void XL_CloseSubPath(PDEV* pdev);
// Absolute points (sint16).  Long lists are split into several operators.
void XL_LinePath(PDEV* pdev, uint32_t count, const XlPoint* points);
void XL_BezierPath(PDEV* pdev, uint32_t count, const XlPoint* points);
// Offsets; pointType 1 (sbyte) or 3 (sint16).
void XL_LineRelPath(PDEV* pdev, uint32_t count, const XlPoint* offsets, uint8_t pointType);
void XL_BezierRelPath(PDEV* pdev, uint32_t count, const XlPoint* offsets, uint8_t pointType);
void XL_RectanglePath(PDEV* pdev, int kind, const RECTL& box);
void XL_RectanglePath2(PDEV* pdev, int kind, const RECTL& box);  // uint16 box, no mark
void XL_Rectangle(PDEV* pdev, int kind, const RECTL& box);

// Absolute points to offsets in place; answers the point type (1 or 3).
uint8_t Gfx_MakeRelLinePoints(XlPoint* points, XlPoint reference, uint32_t count);
uint8_t Gfx_MakeRelBezierPoints(XlPoint* points, XlPoint reference, uint32_t count);
// 1 when every step of every sub-path fits in 16 bits.
int Gfx_PathStepsFit(PATHOBJ* path);
// Writes the path's sub-paths; asClip makes it the clip (skipped when it
// equals the last clip path written).
int Gfx_WritePath(PDEV* pdev, PATHOBJ* path, bool asClip);

// Clip writers.
void XL_SetClipReplace(PDEV* pdev, int region);
void XL_SetClipIntersect(PDEV* pdev, int region);
void XL_SetClipRectangle(PDEV* pdev, int region, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void XL_SetPageClipRectangle(PDEV* pdev, uint16_t width, uint16_t height);
void XL_SetPageClip(PDEV* pdev);
void XL_ClipToPageArea(PDEV* pdev);
// Forgets the remembered clip path.
void Gfx_ForgetClipPath(PDEV* pdev);
// Writes the clip of a drawing call; always 1.
int Gfx_SetClipForDrawing(PDEV* pdev, CLIPOBJ* clip);
// Forgets the CLIPOBJ written last, so the next call writes its clip.
void Gfx_ForgetClip(PDEV* pdev);

// The drawing entries' shared start: 0 invalid PDEV, 1 draw, 2 answer TRUE without output.
struct PDEV;
int Gfx_EnterDrawing(SURFOBJ* so, PDEV** out);

}  // namespace vx::render

// Texts the renderer adds to a page by itself are drawn as the filled
// outlines of their glyphs: measured and shaped with a TrueType font on a
// screen device context whose logical unit is 0.1 mm, written as PCL XL
// paths of lines and Bézier curves.
#pragma once
#include "pdev.h"
#include "windows.h"
#include "wingdi.h"

namespace vx::render {

// A logical length of the device context in its device units.
int Glyph_LogicalToDevice(HDC dc, int value);
// One character as a filled path, its base line `baseLine` below (x, y).
// 1 also for a character without outline; 0 when the outline query fails.
int Glyph_DrawOutline(PDEV* pdev, HDC dc, WCHAR ch, int baseLine, int x, int y);
// Up to `count` characters (ending at a NUL) from (x, y) along a base line
// turned by `angle` degrees around the start.  0 for a null text or when a
// width query fails.
int Glyph_DrawRun(PDEV* pdev, HDC dc, const WCHAR* text, int count, int baseLine, int angle, int x, int y);
// An installed TrueType font of the face: first with the italic flag asked
// for, else any.  Its LOGFONT with width and weight 0 and that italic flag.
int Font_FindTrueType(HDC dc, const WCHAR* face, BOOL italic, LOGFONTW* out);

}  // namespace vx::render

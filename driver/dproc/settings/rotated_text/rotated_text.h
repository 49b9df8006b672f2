// Whether a rotated watermark text, repeated in tiles over an area, can be
// laid out with the font selected into a device context: every character of
// the text must give its ABC widths.  Nothing is drawn.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

// Cosine and sine of a whole-degree angle in millionths (the tables hold the
// truncated values for -180 .. 180 degrees).  Any angle is first brought into
// -180 .. 180.
int32_t Cmn_CosMillionths(int angle);
int32_t Cmn_SinMillionths(int angle);

POINT Cmn_RotatePoint(int cx, int cy, int angle, int px, int py);
int Cmn_FrameHalfExtentX(int size, int frameWidth);
int Cmn_FrameHalfExtentY(int size, int frameWidth);
// The advance of one character (its A + B + C widths); false when the font
// gives no ABC widths.
bool Cmn_GetCharAdvance(HDC dc, WCHAR c, int *advance);
const WCHAR *Cmn_NextChar(const WCHAR *p);
int Cmn_MeasureTextRun(HDC dc, const WCHAR *text, int length);
int Cmn_MeasureRotatedRun(HDC dc, const WCHAR *text, int startX, int startY, int angle, int cx, int cy);
int Cmn_MeasureRotatedTextLine(HDC dc, int cx, int cy, const TEXTMETRICW *tm, int textWidth, const WCHAR *text,
                               int angle);

// Tile geometry of the walk, for callers that draw it.
struct RotatedTiles {
  int tileWidth, tileHeight;  // 0 when the text has no extent to tile
  int firstX, firstY;         // the first column and row
  long long columns, rows;    // placements inside the area
};
RotatedTiles Cmn_RotatedTileLayout(int resX, int resY, const TEXTMETRICW *tm, int textWidth, int angle, int frameKind,
                                   int frameWidth, int shiftX, int shiftY, int areaWidth, int areaHeight);

// 1 when the text can be laid out (also when no tile lies in the area); 0
// when a character gives no ABC widths or the tiles have no size.
int Cmn_MeasureRotatedText(HDC dc, int resX, int resY, const TEXTMETRICW *tm, int textWidth, const WCHAR *text,
                           int angle, int frameKind, int frameWidth, int shiftX, int shiftY, int areaWidth,
                           int areaHeight);

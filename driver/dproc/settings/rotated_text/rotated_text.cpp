/*
 * Lays out copies of a rotated text as a grid of tiles over an area and checks that the device
 * context can measure the text's characters. Cmn_MeasureRotatedText takes the grid from
 * Cmn_RotatedTileLayout, then sends the first placement down through the line, run and character
 * helpers, which answer 1 for success and 0 for failure. The geometry is integer arithmetic on
 * sine and cosine tables that are built on first use and only read afterwards.
 */
#include "rotated_text/rotated_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The truncated millionths of cos and sin for -180 .. 180 degrees; values
// that are whole millionths mathematically stay whole despite rounding.
struct Tables {
  std::array<int32_t, 361> cosine{}, sine{};
  Tables() {
    const long double pi = 3.141592653589793238462643383279502884L;
    auto millionths = [](long double v) {
      long double scaled = v * 1000000.0L;
      long double nearest = std::round(scaled);
      // Without this snap, a cosine of 60 degrees computed a hair under 0.5 would truncate to
      // 499999 instead of 500000.
      if (std::fabs(scaled - nearest) < 1e-6L) return static_cast<int32_t>(nearest);
      return static_cast<int32_t>(scaled);  // towards zero
    };
    for (int k = 0; k <= 360; ++k) {
      long double rad = (k - 180) * pi / 180.0L;
      cosine[k] = millionths(std::cos(rad));
      sine[k] = millionths(std::sin(rad));
    }
  }
};
const Tables &T() {
  static const Tables t;
  return t;
}

// Folds any angle into -180 .. 180 and shifts it to a table index. The last modulo sends 180 to
// entry 0, the one for -180, where both functions have the same values: 270 becomes -90 and gives
// index 90.
int Entry(int angle) {
  int a = angle % 360;
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return (a + 180) % 360;
}

// Cos and sin in ten-thousandths.
int Cos4(int angle) { return Cmn_CosMillionths(angle) / 100; }
int Sin4(int angle) { return Cmn_SinMillionths(angle) / 100; }

// Both sides together, each rounded to a whole pixel: at 600 dots, 100.2 becomes 100 and the
// result is 200.
int Margin(int resolution) { return 2 * static_cast<int>(0.167 * resolution + 0.5); }

}  // namespace

int32_t Cmn_CosMillionths(int angle) { return T().cosine[Entry(angle)]; }
int32_t Cmn_SinMillionths(int angle) { return T().sine[Entry(angle)]; }

// With y growing downwards a positive angle turns counterclockwise: (10, 0) about the origin at 90
// degrees lands on (0, -10). The products are taken in 64 bits so that large coordinates don't
// overflow before the division.
POINT Cmn_RotatePoint(int cx, int cy, int angle, int px, int py) {
  long long c = Cos4(angle), s = Sin4(angle);
  long long x = cx + ((static_cast<long long>(px) - cx) * c + (static_cast<long long>(py) - cy) * s) / 10000;
  long long y = cy + ((static_cast<long long>(cx) - px) * s + (static_cast<long long>(py) - cy) * c) / 10000;
  return {static_cast<LONG>(x), static_cast<LONG>(y)};
}

int Cmn_FrameHalfExtentX(int size, int frameWidth) { return static_cast<int>((size + frameWidth / 2) * 0.75); }
int Cmn_FrameHalfExtentY(int size, int frameWidth) { return static_cast<int>((size + frameWidth / 2) * 0.75); }

bool Cmn_GetCharAdvance(HDC dc, WCHAR c, int *advance) {
  ABC abc{};
  if (!GetCharABCWidthsW(dc, c, c, &abc)) return false;
  // The A and C spacings can be negative where a glyph overhangs its cell, so the unsigned B width
  // is cast to keep the sum signed.
  if (advance) *advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
  return true;
}

// Stays put on a null pointer or the terminator, so a walk can't step past the end of the string.
const WCHAR *Cmn_NextChar(const WCHAR *p) { return p && *p ? p + 1 : p; }

int Cmn_MeasureTextRun(HDC dc, const WCHAR *text, int length) {
  if (!text) return 1;
  // Every character of the run must be measurable; the widths themselves
  // are not needed by the callers.
  const WCHAR *p = text;
  for (int i = 0; i < length && *p; ++i, p = Cmn_NextChar(p))
    if (!Cmn_GetCharAdvance(dc, *p, nullptr)) return 0;
  return 1;
}

int Cmn_MeasureRotatedRun(HDC dc, const WCHAR *text, int startX, int startY, int angle, int cx, int cy) {
  Cmn_RotatePoint(cx, cy, angle, startX, startY);
  int length = 0;
  while (text && text[length]) ++length;
  return Cmn_MeasureTextRun(dc, text, length);
}

int Cmn_MeasureRotatedTextLine(HDC dc, int cx, int cy, const TEXTMETRICW *tm, int textWidth, const WCHAR *text,
                               int angle) {
  if (!tm) return 0;
  int x = cx - textWidth / 2;
  // Baseline that centres the text cell on cy: height 40, descent 8 and cy 100 give 112.
  int y = cy + tm->tmHeight / 2 - tm->tmDescent;
  return Cmn_MeasureRotatedRun(dc, text, x, y, angle, cx, cy);
}

RotatedTiles Cmn_RotatedTileLayout(int resX, int resY, const TEXTMETRICW *tm, int textWidth, int angle, int frameKind,
                                   int frameWidth, int shiftX, int shiftY, int areaWidth, int areaHeight) {
  RotatedTiles t{};
  if (!tm) return t;
  const int height = tm->tmHeight;
  int w, h;
  if (frameKind == 2 || frameKind == 3) {
    w = Cmn_FrameHalfExtentX(textWidth, frameWidth);
    h = Cmn_FrameHalfExtentY(height, frameWidth);
  } else {
    w = textWidth / 2;
    h = height / 2;
  }
  // The half width is never less than the half height, so a very short text still gets a box at
  // least as wide as it is tall.
  if (h > w) w = h;
  const long long c = Cos4(angle), s = Sin4(angle);
  const int cornerX[4] = {-w, w, w, -w}, cornerY[4] = {h, h, -h, -h};
  long long rx[4], ry[4];
  for (int i = 0; i < 4; ++i) {
    rx[i] = (cornerX[i] * c + cornerY[i] * s) / 10000;
    ry[i] = (-cornerX[i] * s + cornerY[i] * c) / 10000;
  }
  // The rotated box's extent is the longer projection of its two diagonals. Half sizes 100 by 20
  // span 200 by 40 at 0 degrees and 40 by 200 at 90, before the margins.
  long long tw = std::max(std::llabs(rx[2] - rx[0]), std::llabs(rx[3] - rx[1])) + Margin(resX);
  long long th = std::max(std::llabs(ry[2] - ry[0]), std::llabs(ry[3] - ry[1])) + Margin(resY);
  // Leaving here keeps both tile sizes at zero, which the caller reads as failure; it also keeps
  // zero out of the modulos below.
  if (tw <= 0 || th <= 0 || tw > INT32_MAX || th > INT32_MAX) return t;
  t.tileWidth = static_cast<int>(tw);
  t.tileHeight = static_cast<int>(th);
  // Shifts are percentages of a tile, upwards for shiftY and rightwards for shiftX. The start is
  // brought into -th < y <= 0 so that the grid covers the area from its edge: th 300, height 1000
  // and shift 10 give 770, then 170, then -130.
  long long y = (th + areaHeight / 2 - static_cast<long long>(shiftY) * th / 100) % th;
  if (y > 0) y -= th;
  long long x = (static_cast<long long>(shiftX) * tw / 100 + areaWidth / 2 + tw) % tw;
  if (x > 0) x -= tw;
  t.firstX = static_cast<int>(x);
  t.firstY = static_cast<int>(y);
  // Placements while the cell's centre minus half a tile lies before the end.
  auto count = [](long long first, long long step, long long limit) -> long long {
    if (first - step / 2 >= limit) return 0;
    // Division rounded up: first -130, step 300 and limit 1000 give 1579 / 300 = 5, the last
    // centre being 1070.
    return (limit - (first - step / 2) + step - 1) / step;
  };
  t.rows = count(y, th, areaHeight);
  t.columns = count(x, tw, areaWidth);
  return t;
}

int Cmn_MeasureRotatedText(HDC dc, int resX, int resY, const TEXTMETRICW *tm, int textWidth, const WCHAR *text,
                           int angle, int frameKind, int frameWidth, int shiftX, int shiftY, int areaWidth,
                           int areaHeight) {
  if (!tm) return 0;
  RotatedTiles t = Cmn_RotatedTileLayout(static_cast<SHORT>(resX), static_cast<SHORT>(resY), tm, textWidth,
                                         static_cast<SHORT>(angle), static_cast<SHORT>(frameKind), frameWidth, shiftX,
                                         shiftY, areaWidth, areaHeight);
  if (!t.tileWidth || !t.tileHeight) return 0;
  // Every placement measures the same characters, so one measurement stands
  // for all of them; without a placement there is nothing to measure.
  if (!t.rows || !t.columns) return 1;
  return Cmn_MeasureRotatedTextLine(dc, t.firstX, t.firstY, tm, textWidth, text, static_cast<SHORT>(angle));
}

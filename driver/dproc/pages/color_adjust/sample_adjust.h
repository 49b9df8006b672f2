// The adjustments the Color Adjust samples show: a tone curve for brightness
// and contrast and a saturation change, applied to a packed DIB (header,
// colour table, bits) of 8 or 24 bits per pixel.  Pure functions over
// memory; every read stays inside the given size.
#pragma once
#include <cstddef>

#include <windows.h>

// `value` as a percentage of its range, scaled by the larger absolute bound
// and held to -100..+100.
int ColorAdj_ScalePercent(int value, int minimum, int maximum);

// The layout of a packed DIB: false when the header, the colour table or the
// rows do not fit `size` or the format is not one the samples use.
struct DibLayout {
  int width;
  int height;
  int bitCount;  // 8 or 24
  RGBQUAD *colours;
  int colourCount;
  BYTE *bits;
  size_t stride;
};
bool ColorAdj_DibLayout(BITMAPINFOHEADER *dib, size_t size, DibLayout *out);

// The median lightness level ((max + min) / 2 of each pixel) of the picture:
// the first level up to 253 where the running count passes half the pixels,
// else 254.
int ColorAdj_MedianLevel(const DibLayout &dib);

// The 256-entry curve of brightness and contrast percentages around the
// median level.
void ColorAdj_BuildToneCurve(int brightness, int contrast, int median, BYTE curve[256]);
// Applies the curve to the colour table (8 bits) or every pixel (24 bits).
void ColorAdj_ApplyToneCurve(const DibLayout &dib, const BYTE curve[256]);

// Hue, luminance and saturation conversions on the 0..240 scale, when the
// system offers them.
struct HlsConversions {
  void(WINAPI *toHls)(COLORREF, WORD *, WORD *, WORD *);
  COLORREF(WINAPI *fromHls)(WORD, WORD, WORD);
  HMODULE module;  // the library that offers them, held until released
};
// Looks the conversions up in the system directory only; false (and all
// null) when they are not there.  A found pair is released with
// ColorAdj_ReleaseSystemHls.
bool ColorAdj_FindSystemHls(HlsConversions *out);
void ColorAdj_ReleaseSystemHls(HlsConversions *hls);
// Changes the saturation of every colour-table entry by `percent` (8-bit
// pictures only; nothing for 0): through `hls` when given, else through the
// page's own HSV conversion.
void ColorAdj_ApplySaturation(const DibLayout &dib, int percent, const HlsConversions *hls);
// One colour through the page's own HSV conversion.
RGBQUAD ColorAdj_SaturateHsv(RGBQUAD colour, int percent);

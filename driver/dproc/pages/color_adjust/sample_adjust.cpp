/*
 * Computes preview changes to a packed DIB in place. A caller first gets a DibLayout from
 * ColorAdj_DibLayout; the other picture functions trust its pointers, counts and stride without
 * checking them again. For the tone curve the median level feeds ColorAdj_BuildToneCurve, and the
 * finished table goes to ColorAdj_ApplyToneCurve. Saturation is separate: it rewrites the colour
 * table through a conversion pair held in HlsConversions, or through the HSV arithmetic here when
 * no pair is given. Changes add up when applied twice to the same memory.
 */
#include "color_adjust/sample_adjust.h"

#include <libloaderapi.h>
#include <sysinfoapi.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

BYTE Clamp(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }
BYTE Truncate(double v) { return static_cast<BYTE>(std::clamp(v, 0.0, 255.0)); }

int Lightness(BYTE r, BYTE g, BYTE b) { return (std::max({r, g, b}) + std::min({r, g, b})) / 2; }

}  // namespace

int ColorAdj_ScalePercent(int value, int minimum, int maximum) {
  // With bounds -9 and +9 the extent is 9, so a value of 4 gives MulDiv(4, 100, 9) = 44. Both
  // bounds at zero would mean dividing by zero, hence the early return.
  const int extent = std::max(std::abs(minimum), std::abs(maximum));
  if (!extent) return 0;
  return std::clamp(MulDiv(value, 100, extent), -100, 100);
}

bool ColorAdj_DibLayout(BITMAPINFOHEADER *dib, size_t size, DibLayout *out) {
  // The checks run in an order that keeps the later unsigned subtractions from wrapping: biSize is
  // at most size here, and the table check below does the same for bitsAt.
  if (!dib || !out || size < sizeof(BITMAPINFOHEADER) || dib->biSize < sizeof(BITMAPINFOHEADER) || dib->biSize > size)
    return false;
  if (dib->biCompression != BI_RGB || (dib->biBitCount != 8 && dib->biBitCount != 24)) return false;
  // The 65535 caps keep width times height within 32 bits, which ColorAdj_MedianLevel relies on. A
  // negative height, meaning top-down rows, is accepted and its sign dropped, since the functions
  // here give the same result in either row order.
  if (dib->biWidth <= 0 || dib->biHeight == 0 || dib->biWidth > 65535 || std::abs(dib->biHeight) > 65535) return false;
  DibLayout d{};
  d.width = dib->biWidth;
  d.height = std::abs(dib->biHeight);
  d.bitCount = dib->biBitCount;
  // An 8-bit picture with biClrUsed at 0 has the full 256 entries. A 24-bit one may still carry a
  // table, which has to be skipped to reach the pixels.
  size_t colours = dib->biClrUsed ? dib->biClrUsed : (d.bitCount == 8 ? 256 : 0);
  if (colours > 256) return false;
  const size_t tableAt = dib->biSize;
  if (colours * sizeof(RGBQUAD) > size - tableAt) return false;
  d.colours = reinterpret_cast<RGBQUAD *>(reinterpret_cast<BYTE *>(dib) + tableAt);
  d.colourCount = static_cast<int>(colours);
  const size_t bitsAt = tableAt + colours * sizeof(RGBQUAD);
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes for 15 used.
  d.stride = ((static_cast<size_t>(d.width) * d.bitCount + 31) / 32) * 4;
  if (d.stride * static_cast<size_t>(d.height) > size - bitsAt) return false;
  d.bits = reinterpret_cast<BYTE *>(dib) + bitsAt;
  *out = d;
  return true;
}

int ColorAdj_MedianLevel(const DibLayout &dib) {
  std::vector<unsigned> histogram(256, 0);
  for (int y = 0; y < dib.height; ++y) {
    const BYTE *row = dib.bits + static_cast<size_t>(y) * dib.stride;
    for (int x = 0; x < dib.width; ++x) {
      if (dib.bitCount == 8) {
        const int index = row[x];
        // A pixel may name an entry past a short table. It is left out of the histogram but still
        // counts in the half below.
        if (index >= dib.colourCount) continue;
        const RGBQUAD &c = dib.colours[index];
        ++histogram[Lightness(c.rgbRed, c.rgbGreen, c.rgbBlue)];
      } else {
        const BYTE *p = row + 3 * x;
        ++histogram[Lightness(p[2], p[1], p[0])];
      }
    }
  }
  const unsigned half = static_cast<unsigned>(dib.width) * static_cast<unsigned>(dib.height) / 2;
  unsigned running = 0;
  for (int level = 0; level <= 253; ++level) {
    running += histogram[level];
    // The comparison is strict: with four pixels at levels 10, 10, 200 and 200, half is 2, the
    // count at 10 only equals it, and the result is 200.
    if (running > half) return level;
  }
  return 254;
}

void ColorAdj_BuildToneCurve(int brightness, int contrast, int median, BYTE curve[256]) {
  for (int i = 0; i < 256; ++i) {
    int out = i;
    if (contrast > 0) {
      // Positive contrast stretches lo..hi over 0..255 and leaves the median about in place.
      // Median 100 and contrast 50 give lo 50 and hi 177, so input 100 maps to MulDiv(255, 50,
      // 127) = 100. At contrast 100 both ends meet at the median and the curve becomes a
      // threshold.
      const int lo = MulDiv(median, contrast, 100), hi = 255 - MulDiv(255 - median, contrast, 100);
      out = hi == lo ? (i < lo ? 0 : 255) : MulDiv(255, i - lo, hi - lo);
    } else if (contrast < 0) {
      // Negative contrast squeezes the output instead: median 100 and contrast -50 map 0..255 onto
      // 50..177, and -100 makes every entry the median.
      const int outLow = MulDiv(median, -contrast, 100), outHigh = 255 - MulDiv(255 - median, -contrast, 100);
      out = outLow + MulDiv(outHigh - outLow, i, 255);
    }
    // Clamping before brightness is added matters: an entry stretched to -100 becomes 0 and then
    // 20 with brightness 20, where a single clamp at the end would leave it at 0.
    out = Clamp(out);
    curve[i] = Clamp(out + std::clamp(brightness, -100, 100));
  }
}

void ColorAdj_ApplyToneCurve(const DibLayout &dib, const BYTE curve[256]) {
  if (dib.bitCount == 8) {
    for (int i = 0; i < dib.colourCount; ++i) {
      RGBQUAD &c = dib.colours[i];
      c.rgbBlue = curve[c.rgbBlue];
      c.rgbGreen = curve[c.rgbGreen];
      c.rgbRed = curve[c.rgbRed];
    }
    return;
  }
  for (int y = 0; y < dib.height; ++y) {
    BYTE *row = dib.bits + static_cast<size_t>(y) * dib.stride;
    // One curve serves all three channels, so bytes are mapped without regard to their order. The
    // loop stops before the row padding.
    for (int x = 0; x < 3 * dib.width; ++x) row[x] = curve[row[x]];
  }
}

RGBQUAD ColorAdj_SaturateHsv(RGBQUAD colour, int percent) {
  const double R = colour.rgbRed, G = colour.rgbGreen, B = colour.rgbBlue;
  const double V = std::max({R, G, B}), m = std::min({R, G, B}), d = V - m;
  double hue = 0;
  if (d != 0) {
    // When two channels tie for the maximum, either branch order gives the shared sector edge:
    // equal red and green give 60, equal green and blue 180.
    if (V == G)
      hue = m == B ? 60 + (V - R) / d * 60 : 120 + (B - m) / d * 60;
    else if (V == B)
      hue = m == R ? 180 + (V - G) / d * 60 : 240 + (R - m) / d * 60;
    else
      hue = m == B ? (G - m) / d * 60 : 300 + (V - B) / d * 60;
  }
  const double S = V == 0 ? 0 : d / V * 255;
  const double s = percent / 100.0;
  // A negative percent scales S towards 0, a positive one moves it towards 255 by that share of
  // the remaining distance. For (200, 100, 50) at +50, hue is 20, S goes from 191.25 to 223.125,
  // the new minimum is 25 and the result is (200, 83, 25).
  const double S2 = percent < 0 ? S + s * S : S + s * (255 - S);
  const double m2 = V - S2 * V / 255, d2 = V - m2;
  double r, g, b;
  if (hue < 60)
    r = V, g = m2 + hue * d2 / 60, b = m2;
  else if (hue < 120)
    r = V - (hue - 60) * d2 / 60, g = V, b = m2;
  else if (hue < 180)
    r = m2, g = V, b = m2 + (hue - 120) * d2 / 60;
  else if (hue < 240)
    r = m2, g = V - (hue - 180) * d2 / 60, b = V;
  else if (hue < 300)
    r = m2 + (hue - 240) * d2 / 60, g = m2, b = V;
  else
    r = V, g = m2, b = V - (hue - 300) * d2 / 60;
  // Starting from the input keeps rgbReserved as it was.
  RGBQUAD out = colour;
  out.rgbRed = Truncate(r);
  out.rgbGreen = Truncate(g);
  out.rgbBlue = Truncate(b);
  return out;
}

bool ColorAdj_FindSystemHls(HlsConversions *out) {
  if (!out) return false;
  *out = HlsConversions{};
  // By its full path in the system directory: a library of the same name
  // anywhere else is never taken.
  WCHAR path[MAX_PATH + 16] = {};
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a length written. Below that, the 16
  // spare characters hold the 13 of the name with its terminator.
  if (!n || n >= MAX_PATH) return false;
  const char16_t name[] = u"\\shlwapi.dll";
  for (size_t i = 0; i < sizeof name / sizeof name[0]; ++i) path[n + i] = name[i];
  HMODULE lib = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!lib) return false;
  out->toHls = reinterpret_cast<decltype(out->toHls)>(reinterpret_cast<void *>(GetProcAddress(lib, "ColorRGBToHLS")));
  out->fromHls = reinterpret_cast<decltype(out->fromHls)>(reinterpret_cast<void *>(GetProcAddress(lib, "ColorHLSToRGB")));
  // The pair is taken whole or not at all, so a caller never converts one way without the way
  // back.
  if (!out->toHls || !out->fromHls) {
    *out = HlsConversions{};
    FreeLibrary(lib);
    return false;
  }
  // The function pointers are valid only while the library stays loaded, so the handle travels
  // with them.
  out->module = lib;
  return true;
}

void ColorAdj_ReleaseSystemHls(HlsConversions *hls) {
  if (!hls) return;
  if (hls->module) FreeLibrary(hls->module);
  *hls = HlsConversions{};
}

void ColorAdj_ApplySaturation(const DibLayout &dib, int percent, const HlsConversions *hls) {
  if (!percent || dib.bitCount != 8) return;
  const bool system = hls && hls->toHls && hls->fromHls;
  for (int i = 0; i < dib.colourCount; ++i) {
    RGBQUAD &c = dib.colours[i];
    if (!system) {
      c = ColorAdj_SaturateHsv(c, percent);
      continue;
    }
    WORD h = 0, l = 0, s = 0;
    hls->toHls(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue), &h, &l, &s);
    int sat = s;
    // On the 0..240 scale a saturation of 120 becomes 90 at -25 and 120 + 30 = 150 at +25. The
    // clamp below then keeps the value passed on at 1 or more, even at -100.
    sat = percent < 0 ? MulDiv(sat, percent + 100, 100) : sat + MulDiv(240 - sat, percent, 100);
    const COLORREF rgb = hls->fromHls(h, l, static_cast<WORD>(std::clamp(sat, 1, 240)));
    c.rgbRed = GetRValue(rgb);
    c.rgbGreen = GetGValue(rgb);
    c.rgbBlue = GetBValue(rgb);
  }
}

// Arbitrary bytes as a PDF document: the print front end's page loop draws
// its first pages through GDI on a small bitmap.
#include <cstddef>
#include <cstdint>

#include "pdfprint.h"
#include "windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HDC dc = [] {
    HDC mem = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 120, -170, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    SelectObject(mem, CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    return mem;
  }();
  int saved = SaveDC(dc);
  vx::pdf::DrawPages(dc, data, size, 3);
  RestoreDC(dc, saved);
  return 0;
}

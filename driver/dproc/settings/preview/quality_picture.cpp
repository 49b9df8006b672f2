// The Quality pages' picture: a sample document for the colour-matching
// preset, in colour or in gray, and for two-colour printing a small icon of
// the second colour.  The samples are 8-bit pictures drawn from their raw
// resources with their own palettes.
#include <cstring>

#include "preview/preview.h"
#include "preview/preview_internal.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

using namespace preview;

namespace {

// Each variant is a pair of bitmap resource ids: a mask that is ANDed onto the target and an image
// that is XORed over it. The ICM row has its own colour pair but shares the gray pair 371, 372
// with the automatic row.
struct Sample {
  int colour, colourMask, gray, grayMask;
};
// By entry index: automatic, CAD, custom, DTP, ICM, photo, presentation,
// document, web, and the tenth preset.
const Sample kSamples[10] = {{369, 370, 371, 372}, {373, 374, 375, 376}, {377, 378, 379, 380},
                             {381, 382, 383, 384}, {385, 386, 371, 372}, {387, 388, 389, 390},
                             {391, 392, 393, 394}, {395, 396, 397, 398}, {399, 400, 401, 402},
                             {1082, 1083, 1084, 1085}};

// The preset numbers in the settings run in another order than the rows of kSamples, so every
// lookup goes through this table: preset 1 gives row 7, the pair 395, 396 in colour. A value
// outside 0 to 9 gives row 0, which keeps the index within both arrays.
int SampleIndex(int colorMatch) {
  static const int kByPreset[10] = {0, 7, 5, 6, 3, 8, 1, 4, 2, 9};
  return colorMatch >= 0 && colorMatch <= 9 ? kByPreset[colorMatch] : 0;
}

// A bitmap resource of the image module as a packed DIB, bounded by the
// resource's size.
struct RawDib {
  // Both pointers lead into the resource itself, so nothing is freed here and they hold only while
  // the image module stays loaded. They are set together after the last check; a failed check
  // leaves both null.
  const BITMAPINFOHEADER* header = nullptr;
  const BYTE* bits = nullptr;
  explicit RawDib(int id) {
    HMODULE images = Module_GetImageResModule();
    HRSRC res = images ? FindResourceW(images, MAKEINTRESOURCEW(id), RT_BITMAP) : nullptr;
    if (!res) return;
    const DWORD size = SizeofResource(images, res);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(images, res)));
    if (!h || size < sizeof(BITMAPINFOHEADER) || h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > size) return;
    size_t table = h->biClrUsed * 4u;
    // A zero biClrUsed stands for the full table of the depth at four bytes an entry: 2 entries
    // for 1 bit, 16 for 4 bits, 256 for 8 bits. Deeper pictures are taken to have none.
    if (!h->biClrUsed) table = h->biBitCount == 1 ? 8 : h->biBitCount == 4 ? 64 : h->biBitCount == 8 ? 1024 : 0;
    // A negative height marks a top-down DIB and is allowed. The limits come before the sign is
    // turned and the stride is computed, so neither step can overflow.
    if (h->biWidth <= 0 || h->biWidth > 4096 || h->biHeight == 0 || h->biHeight > 4096 || h->biHeight < -4096) return;
    const int height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    // DIB rows are padded to four bytes: 53 pixels of 8 bits give (424 + 31) / 32 = 14 units, a
    // stride of 56.
    const size_t stride = ((size_t(h->biWidth) * h->biBitCount + 31) / 32) * 4;
    if (h->biSize + table + stride * size_t(height) > size) return;
    header = h;
    bits = reinterpret_cast<const BYTE*>(h) + h->biSize + table;
  }
  explicit operator bool() const { return header != nullptr; }
  int width() const { return header->biWidth; }
  int height() const { return header->biHeight < 0 ? -header->biHeight : header->biHeight; }
};

// Draws at the picture's own size. The former palette is selected back before returning, so the
// caller may delete the one it passed.
void DrawDib(HDC dc, const RawDib& dib, int x, int y, DWORD rop, HPALETTE palette) {
  HPALETTE old = palette ? SelectPalette(dc, palette, TRUE) : nullptr;
  if (palette) RealizePalette(dc);
  StretchDIBits(dc, x, y, dib.width(), dib.height(), 0, 0, dib.width(), dib.height(), dib.bits,
                reinterpret_cast<const BITMAPINFO*>(dib.header), DIB_RGB_COLORS, rop);
  if (palette) {
    SelectPalette(dc, old, TRUE);
    RealizePalette(dc);
  }
}

// Returns the image's palette, which the caller must delete after copying the picture to the
// screen, or null when a bitmap is missing.
HPALETTE DrawPicture(HDC dc, const OEMDEV& s, POINT centre) {
  const Sample& e = kSamples[SampleIndex(s.nColorMatch)];
  const bool colour = ColourPictures(s.nColorMode);
  RawDib image(colour ? e.colour : e.gray), mask(colour ? e.colourMask : e.grayMask);
  if (!image || !mask) return nullptr;
  const int x = centre.x - image.width() / 2, y = centre.y - image.height() / 2;
  SetStretchBltMode(dc, COLORONCOLOR);
  HPALETTE maskPalette = Cmn_CreatePaletteFromDib(mask.header);
  // The mask has to go first: its black pixels clear the target to 0, and the XOR that follows
  // then puts the image's colours there unchanged.
  DrawDib(dc, mask, x, y, SRCAND, maskPalette);
  if (maskPalette) DeleteObject(maskPalette);
  HPALETTE imagePalette = Cmn_CreatePaletteFromDib(image.header);
  DrawDib(dc, image, x, y, SRCINVERT, imagePalette);
  return imagePalette;
}

void DrawTwoColorIcon(HDC dc, const RECT& rect, const OEMDEV& s) {
  if (s.nColorMode != 2) return;
  const int icon = TwoColorIcon(s.nSelectTwoColors);
  if (!icon) return;
  // Loaded only for its height, from which the icon's place relative to the picture's top edge
  // follows.
  RawDib picture(kSamples[SampleIndex(s.nColorMatch)].colour);
  if (!picture) return;
  const int h = rect.bottom > rect.top ? rect.bottom - rect.top : rect.top - rect.bottom;
  const int below = s.nColorMatch == 3 || s.nColorMatch == 6 ? 17 : 3;
  // With top 0, h 200 and a picture 120 high, the icon's y is 100 - 60 + 3 = 43, or 57 for presets
  // 3 and 6. The x of 15 does not depend on the picture.
  DrawPair(dc, icon, icon + 1, 15, rect.top + h / 2 - picture.height() / 2 + below);
}

}  // namespace

void QualityPreview_Draw(HDC target, const RECT* rect, const PageContext* page, BOOL easySet) {
  if (!target || !rect) return;
  const OEMDEV* settings = easySet ? Sheet_GetPrivateDevModeBackup(page) : Sheet_GetPrivateDevMode(page);
  if (!settings) return;
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  HDC a = CreateCompatibleDC(target);
  if (!a) return;
  // Made from the target and not from a, because a fresh memory DC holds a monochrome bitmap and
  // would yield another one.
  HBITMAP bitmapA = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldA = SelectObject(a, bitmapA);
  HDC b = CreateCompatibleDC(target);
  if (b) {
    HBITMAP bitmapB = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ oldB = SelectObject(b, bitmapB);
    HGDIOBJ oldBrush = SelectObject(b, GetStockObject(WHITE_BRUSH));
    PatBlt(b, rect->left, rect->top, w, h, PATCOPY);
    BitBlt(a, 0, 0, w, h, b, 0, 0, SRCCOPY);
    SelectObject(b, oldBrush);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(b, oldB);
    DeleteObject(bitmapB);
  }
  DrawPictureFrame(a, *rect);
  HPALETTE palette = DrawPicture(a, *settings, POINT{rect->left + w / 2, rect->top + h / 2});
  DrawTwoColorIcon(a, *rect, *settings);
  // Drawn a second time so that the frame lies over the picture and the icon.
  DrawPictureFrame(a, *rect);
  if (b) DeleteDC(b);
  HPALETTE old = nullptr;
  if (palette) {
    // The sample's palette must be realized on the target before the copy, so that a palette
    // display shows the sample's own colours.
    old = SelectPalette(target, palette, FALSE);
    RealizePalette(target);
  }
  BitBlt(target, 0, 0, w, h, a, 0, 0, SRCCOPY);
  SelectObject(a, oldA);
  DeleteObject(bitmapA);
  DeleteDC(a);
  if (palette) {
    // The palette from DrawPicture ends its life here; it has to leave the target before it can be
    // deleted.
    SelectPalette(target, old, TRUE);
    RealizePalette(target);
    DeleteObject(palette);
  }
}

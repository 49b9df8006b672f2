// Bitmaps of the image module, the transparent blit, the model switches the
// pictures read, and the services the pictures borrow from other parts.
#include <cmath>

#include "context/model_context.h"
#include "dialog_helpers/owner_draw.h"
#include "preview/preview.h"
#include "preview/preview_internal.h"
#include "text_blocks/text_block.h"

namespace preview {

// A failed load or an id of 0 leaves a null handle and a 0 x 0 size. ChooseSheet uses id 0 for no
// sheet, and DrawSheet then finds the Bitmap empty.
Bitmap::Bitmap(int id) {
  HMODULE images = Module_GetImageResModule();
  if (!images || id <= 0) return;
  handle_ = LoadBitmapW(images, MAKEINTRESOURCEW(id));
  if (handle_) {
    const BitmapSize size = Bmp_GetSize(handle_);
    w_ = size.width;
    h_ = size.height;
  }
}

Bitmap::~Bitmap() {
  if (handle_) DeleteObject(handle_);
}

bool DrawPair(HDC dc, const Bitmap& image, const Bitmap& mask, int x, int y) {
  if (!image || !mask) return false;
  HDC source = CreateCompatibleDC(dc);
  if (!source) return false;
  // AND blackens the target where the mask is black and keeps it where the mask is white; XOR then
  // writes the image onto the black. The image has to be black outside its shape, or it would
  // alter the background.
  HGDIOBJ old = SelectObject(source, mask.get());
  BitBlt(dc, x, y, image.width(), image.height(), source, 0, 0, SRCAND);
  SelectObject(source, image.get());
  BitBlt(dc, x, y, image.width(), image.height(), source, 0, 0, SRCINVERT);
  SelectObject(source, old);
  DeleteDC(source);
  return true;
}

bool DrawPair(HDC dc, int image, int mask, int x, int y) {
  Bitmap i(image), m(mask);
  return DrawPair(dc, i, m, x, y);
}

bool DrawSingle(HDC dc, const Bitmap& bitmap, int x, int y, DWORD rop) {
  if (!bitmap) return false;
  HDC source = CreateCompatibleDC(dc);
  if (!source) return false;
  HGDIOBJ old = SelectObject(source, bitmap.get());
  BitBlt(dc, x, y, bitmap.width(), bitmap.height(), source, 0, 0, rop);
  SelectObject(source, old);
  DeleteDC(source);
  return true;
}

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
bool DriverBooklet() { return Cap() && Cap()->bCapBookletPrint; }
bool FourEdgeBinding() { return Cap() && Cap()->bCapBindingEdge; }
// Without a model the answer is 1, for which DrawOverlayMark goes by bOverlay.
int OverlayKind() { return Cap() ? Cap()->nCapOverlay_DlgType : 1; }

int TwoColorIcon(int select) {
  static const int kIcons[7] = {9956, 9964, 9960, 9962, 9966, 9958, 11156};
  return select >= 0 && select < 7 ? kIcons[select] : 0;
}

void DrawPictureFrame(HDC dc, const RECT& rect) {
  if (Preview_Services().drawPictureFrame) Preview_Services().drawPictureFrame(dc, &rect);
}

// The tenth-degree tables: entry i holds trunc(1000 f((i + 5) pi / 1800))
// with pi taken as 3.141592, so entry 0 of the sine is 8, not 0.
namespace {
struct TenthTables {
  int16_t sine[3601], cosine[3601];
  TenthTables() {
    for (int i = 0; i <= 3600; ++i) {
      // The offset shows in the cosine too: entry 0 is trunc(999.96) = 999, so Cos1000(0) is not
      // 1000.
      const double a = (i + 5) * 3.141592 / 1800.0;
      sine[i] = static_cast<int16_t>(std::trunc(1000.0 * std::sin(a)));
      cosine[i] = static_cast<int16_t>(std::trunc(1000.0 * std::cos(a)));
    }
  }
};
const TenthTables& Tables() {
  static const TenthTables tables;
  return tables;
}
int TableIndex(int tenths) {
  // Negative angles become 0 instead of wrapping, so a caller must add 3600 itself. 3600 keeps its
  // own entry, hence the table size of 3601; 3700 becomes 100.
  if (tenths < 0) tenths = 0;
  return tenths > 3600 ? tenths % 3600 : tenths;
}
}  // namespace

int Sin1000(int tenths) { return Tables().sine[TableIndex(tenths)]; }
int Cos1000(int tenths) { return Tables().cosine[TableIndex(tenths)]; }

// Up to `length` characters are kept, then come three dots and the terminator, so the last index
// written can be length + 3. The dots are added even if the whole text fits.
void FitWithEllipsis(HDC dc, WCHAR* text, int length, int textWidth, int available) {
  if (!text || length <= 0) return;
  static const WCHAR kDots[] = u"...";
  SIZE dots{};
  GetTextExtentPoint32W(dc, kDots, 3, &dots);
  const int room = available - dots.cx;
  std::u16string copy(text, static_cast<size_t>(length));
  // The average width in hundredths of a pixel gives a first guess: 30 characters 200 wide give
  // 666, and a room of 108 gives n = 10800 / 666 = 16. The loop then measures and only shortens.
  const int perChar = textWidth * 100 / length;
  int n = perChar > 0 ? room * 100 / perChar : 0;
  if (n > length) n = length;
  if (n < 0) n = 0;
  while (n > 0) {
    SIZE part{};
    GetTextExtentPoint32W(dc, copy.c_str(), n, &part);
    if (part.cx <= room) break;
    --n;
  }
  for (int i = 0; i < n; ++i) text[i] = copy[static_cast<size_t>(i)];
  text[n] = text[n + 1] = text[n + 2] = u'.';
  text[n + 3] = 0;
}

}  // namespace preview

namespace {
// Entries are null until Preview_SetServices runs, so test one before calling it.
PreviewServices g_services{};
}

void Preview_SetServices(const PreviewServices& services) { g_services = services; }
const PreviewServices& Preview_Services() { return g_services; }

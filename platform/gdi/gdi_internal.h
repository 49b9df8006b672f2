// Internal model of the screen GDI: objects behind the handles, device
// contexts and the pixel engine they share.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vx/gdi_surface.h"
#include "wingdi.h"

namespace vx::gdi {

struct GdiObj {
  explicit GdiObj(DWORD t) : type(t) {}
  virtual ~GdiObj() = default;
  DWORD type;
  bool stock = false;
};

// A bitmap in its own pixel format.  Pixel values are palette indices for
// 1/4/8 bpp and 0x00RRGGBB for 24/32 bpp.
// Pixel x of a row of `bpp` bits: its value (colour index, or 0x00RRGGBB).
inline uint32_t RowGet(const uint8_t* row, int bpp, int x) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 24: {
      const uint8_t* p = row + x * 3;
      return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    default: {
      const uint8_t* p = row + x * 4;
      return p[0] | (p[1] << 8) | (p[2] << 16);
    }
  }
}

inline void RowSet(uint8_t* row, int bpp, int x, uint32_t v) {
  switch (bpp) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (v & 1)
        row[x >> 3] |= bit;
      else
        row[x >> 3] &= static_cast<uint8_t>(~bit);
      return;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F)) : static_cast<uint8_t>((b & 0x0F) | ((v & 0x0F) << 4));
      return;
    }
    case 8: row[x] = static_cast<uint8_t>(v); return;
    case 24: {
      uint8_t* p = row + x * 3;
      p[0] = v & 0xFF;
      p[1] = (v >> 8) & 0xFF;
      p[2] = (v >> 16) & 0xFF;
      return;
    }
    default: {
      uint8_t* p = row + x * 4;
      p[0] = v & 0xFF;
      p[1] = (v >> 8) & 0xFF;
      p[2] = (v >> 16) & 0xFF;
      p[3] = 0;
      return;
    }
  }
}

struct Bitmap : GdiObj {
  Bitmap() : GdiObj(OBJ_BITMAP) {}
  int width = 0;
  int height = 0;
  int bpp = 1;
  int stride = 0;         // bytes per row in `bits`, DWORD-aligned
  bool bottomUp = false;  // DIB sections with a positive height
  bool dib = false;       // a DIB section: its bits are the caller's to see
  std::vector<uint8_t> storage;
  uint8_t* bits = nullptr;
  std::vector<RGBQUAD> colors;  // for bpp <= 8
  UINT resourceId = 0;

  uint8_t* Row(int y) { return bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride; }
  const uint8_t* Row(int y) const { return bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride; }
  uint32_t Get(int x, int y) const { return RowGet(Row(y), bpp, x); }
  void Set(int x, int y, uint32_t v) { RowSet(Row(y), bpp, x, v); }
  COLORREF ColorOf(uint32_t value) const;  // pixel value -> colour
  uint32_t ValueOf(COLORREF color) const;  // colour -> nearest pixel value
  uint32_t Mask() const { return bpp >= 24 ? 0xFFFFFFu : ((1u << bpp) - 1); }
};
std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp, bool dib, bool bottomUp);
std::vector<RGBQUAD> DefaultColorTable(int bpp);

struct Pen : GdiObj {
  Pen() : GdiObj(OBJ_PEN) {}
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
  bool dcPen = false;
  bool ext = false;
  DWORD fullStyle = 0;           // type, end cap and join bits as created
  std::vector<DWORD> userStyle;  // PS_USERSTYLE dashes
};

struct Brush : GdiObj {
  Brush() : GdiObj(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<Bitmap> pattern;
  bool dcBrush = false;
};

struct Font : GdiObj {
  Font() : GdiObj(OBJ_FONT) {}
  LOGFONTW lf{};
};

struct Palette : GdiObj {
  Palette() : GdiObj(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

// A region: disjoint rectangles.
struct Region : GdiObj {
  Region() : GdiObj(OBJ_REGION) {}
  std::vector<RECT> rects;
  int Kind() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  RECT Box() const;
  bool Contains(int x, int y) const;
};
std::vector<RECT> CombineRects(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
// Closed figures (device pixels) and the banded rectangles of their inside
// within `limit`.  `multiWound`, when given, tells whether some part lies
// inside more than once (where the even-odd and winding rules differ).
using Figures = std::vector<std::vector<std::pair<double, double>>>;
// Whether two sets of rectangles are the same, rectangle by rectangle.
inline bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(RECT)) == 0);
}
// `bounds`, where asked for, gets the rectangles' bounds (all zero for none).
std::vector<RECT> FiguresToRects(const Figures& figs, bool winding, const RECT& limit, bool* multiWound = nullptr,
                                 RECT* bounds = nullptr);

struct Icon : GdiObj {
  Icon() : GdiObj(OBJ_BITMAP + 100) {}
  std::shared_ptr<Bitmap> mask;
  std::shared_ptr<Bitmap> color;
  bool isIcon = true;
  DWORD hotX = 0, hotY = 0;
  UINT resourceId = 0;
  bool shared = false;
};

struct PrinterClip;  // printer.cpp

struct DcState {
  std::shared_ptr<Bitmap> bitmap;
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Palette> palette;
  HGDIOBJ hBitmap = nullptr, hPen = nullptr, hBrush = nullptr, hFont = nullptr, hPalette = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFill = ALTERNATE;
  int graphicsMode = GM_COMPATIBLE;
  UINT textAlign = 0;
  POINT cur{0, 0};
  POINT brushOrg{0, 0};
  int mapMode = MM_TEXT;
  POINT winOrg{0, 0}, vpOrg{0, 0};
  SIZE winExt{1, 1}, vpExt{1, 1};
  double xf[6] = {1, 0, 0, 1, 0, 0};  // world transform: eM11 eM12 eM21 eM22 eDx eDy
  bool hasClip = false;
  // Device coordinates relative to the DC origin, shared with the saved
  // states and the clips handed to a module; set through SetClip.
  std::shared_ptr<const std::vector<RECT>> clip;
  const std::vector<RECT>& ClipRects() const {
    static const std::vector<RECT> none;
    return clip ? *clip : none;
  }
  // Where known: the clip's rectangles are whole and in bands order, and
  // these are their bounds (a printer's clip path, printer.cpp).
  bool clipKnown = false;
  RECT clipBounds{0, 0, 0, 0};
  // On a printer: the path the clip was made from, while the clip is still
  // exactly that path's inside (printer.cpp); the clip changes otherwise
  // only through SetClip, which lets the path go.
  std::shared_ptr<const PrinterClip> clipPath;
};
// Makes `clip` the DC's clip (none: `has` false); a clip path stays only
// while the rectangles stay the same.
struct Dc;
void SetClip(Dc& dc, bool has, std::vector<RECT> clip);

struct PrinterDc;

struct Dc : GdiObj {
  Dc() : GdiObj(OBJ_DC) {}
  std::shared_ptr<PrinterDc> printer;  // a DC on a printer: drawing goes to its graphics module
  bool memory = false;
  bool display = false;
  POINT origin{0, 0};     // device origin in the bitmap (window DCs)
  bool hasLimit = false;  // window DCs draw only inside `limit`
  RECT limit{0, 0, 0, 0};
  std::shared_ptr<Bitmap> surface;  // the fixed bitmap of screen and window DCs
  int dpiX = kScreenDpi, dpiY = kScreenDpi;
  std::function<int(int)> caps;  // another device's capabilities
  DcState st;
  std::vector<DcState> saved;
  std::shared_ptr<Recorder> recorder;
  // Whether compatible DCs share the recorder: -1 as the DC kind says
  // (screen and memory DCs do, printer and information DCs do not), 0 no, 1 yes.
  int followCompatible = -1;
  // Figures captured between BeginPath and EndPath, in target pixels.
  struct Path {
    bool open = false;
    std::vector<std::vector<POINT>> figures;
    std::vector<bool> closed;
  } path;

  Bitmap* Target() { return st.bitmap ? st.bitmap.get() : surface.get(); }
  int Bpp() { return Target() ? Target()->bpp : 32; }
};

// Handle table.
std::recursive_mutex& Lock();
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdi_lock_(::vx::gdi::Lock())
HGDIOBJ AddObject(std::shared_ptr<GdiObj> obj);
std::shared_ptr<GdiObj> Find(const void* handle);
void RemoveObject(const void* handle);
template <class T>
std::shared_ptr<T> FindAs(const void* handle) {
  return std::dynamic_pointer_cast<T>(Find(handle));
}
std::shared_ptr<Dc> FindDc(HDC dc);
// Counts a DestroyIcon of a shared icon (SharedIconDestroyCount).
void NoteSharedIconDestroyed();
std::shared_ptr<Bitmap> StockBitmap();
HGDIOBJ StockHandle(int index);

// Coordinates.  Device coordinates are relative to the DC's origin; pixel
// coordinates are those of the target bitmap (device + origin).
POINT LogicalToDevice(const Dc& dc, LONG x, LONG y);
POINT DeviceToLogical(const Dc& dc, LONG x, LONG y);
POINT ToDevice(const Dc& dc, LONG x, LONG y);  // logical -> pixel
// a + b without overflow: callers' corners are a position plus a size.
inline LONG Add(LONG a, LONG b) {
  int64_t v = static_cast<int64_t>(a) + b;
  return static_cast<LONG>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}
bool BitmapSelectedAnywhere(const Bitmap* bm);
double ScaleX(const Dc& dc);  // device units per logical unit
double ScaleY(const Dc& dc);
RECT ToDeviceRect(const Dc& dc, const RECT& r);  // normalised

// Pixel engine.  Clip is in target pixels.
struct Clip {
  std::vector<RECT> rects;  // empty with `all` false: nothing visible
  bool Contains(int x, int y) const;
  RECT Box() const;
};
Clip ClipOf(Dc& dc);
// Applies a binary raster op of colour `color` at a target pixel.
void PlotPixel(Bitmap& bm, int x, int y, uint32_t value, int rop2);
uint32_t PenValue(Dc& dc, Bitmap& bm, COLORREF c);
COLORREF ResolveColor(Dc& dc, COLORREF c);
// Fills the clipped device rectangle with the brush, raster op (ternary) per pixel.
void FillDeviceRect(Dc& dc, const RECT& r, const Brush& brush, DWORD rop);
void FillSpan(Dc& dc, const Clip& clip, int y, int x0, int x1, const Brush& brush, int rop2);
uint32_t BrushValueAt(Dc& dc, Bitmap& bm, const Brush& brush, int x, int y, bool* transparent);
// Moves pixels of `src` (a rectangle of its pixels, mirrored by a negative
// size) to the pixel rectangle with corners a and b of the DC's target.
void BlitBitmap(Dc& dst, POINT a, POINT b, const Bitmap* src, const Dc* srcDc, double sx, double sy, double sw,
                double sh, DWORD rop);
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
// The source rectangle of `src` (its pixels; a negative size mirrors)
// mapped onto the parallelogram with corners a (upper left), b (upper right)
// and c (lower left), in target pixels: a 32-bit bitmap of the
// parallelogram's bounding box, placed at `box`, and the spans of the pixels
// whose centres lie inside (and whose mask bit is set, with a monochrome
// mask whose `maskAt` pixel goes with the source rectangle's upper left).
// Null for an empty or oversized parallelogram.
std::shared_ptr<Bitmap> MapParallelogram(const Bitmap& src, const RECT& srcRect, const double a[2], const double b[2],
                                         const double c[2], const Bitmap* mask, POINT maskAt, RECT* box,
                                         std::vector<RECT>* inside);
// The parts of MapParallelogram: the bounding box (false for an empty or
// oversized parallelogram), and the mapping into `out`, a zeroed 32-bit
// bitmap of the box's size.
bool ParallelogramBox(const RECT& srcRect, const double a[2], const double b[2], const double c[2], RECT* box);
void MapParallelogramInto(Bitmap& out, const Bitmap& src, const RECT& srcRect, const double a[2], const double b[2],
                          const double c[2], const Bitmap* mask, POINT maskAt, const RECT& box,
                          std::vector<RECT>* inside);
uint32_t Rop2(int rop2, uint32_t p, uint32_t d);
COLORREF SysColorDefault(int index);
std::shared_ptr<Brush> BrushFromHandle(HBRUSH h);  // also (HBRUSH)(COLOR_x + 1)

// A view of a DIB's bits as a bitmap (no copy); false for formats GDI does not take.
bool DibViewOf(Dc* dc, const BITMAPINFO* info, const void* bits, UINT usage, Bitmap& out);

// Printer device contexts (printer.cpp): drawing on a DC with `printer` set
// goes to its graphics module as DDI calls.
struct PrinterPath;
bool PrinterMoveTo(Dc& dc, POINT to);
bool PrinterLines(Dc& dc, const POINT* pts, int count, bool closed, bool fromCurrent);
bool PrinterPolyPolygon(Dc& dc, const POINT* pts, const INT* counts, int polygons);
bool PrinterBeziers(Dc& dc, const POINT* pts, DWORD count, bool fromCurrent);
bool PrinterRectangle(Dc& dc, const RECT& r);
bool PrinterEllipse(Dc& dc, const RECT& r);
bool PrinterRoundRect(Dc& dc, const RECT& r, int ew, int eh);
bool PrinterPathBracket(Dc& dc, int op);  // 0 begin, 1 end, 2 abort, 3 close figure
bool PrinterFinishPath(Dc& dc, bool fill, bool stroke);
bool PrinterClipPath(Dc& dc, int mode);
bool PrinterFillRect(Dc& dc, const RECT& r, const Brush* brush, DWORD rop);
bool PrinterFillRegion(Dc& dc, const std::vector<RECT>& rects, const Brush* brush);
bool PrinterBlit(Dc& dc, const RECT& dst, const Bitmap* src, const RECT& srcRect, DWORD rop);
bool PrinterText(Dc& dc, int x, int y, UINT options, const RECT* rc, std::u16string_view text, const INT* dx);
bool PrinterPathOpen(Dc& dc);
bool PrinterGradient(Dc& dc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode);
bool PrinterAlpha(Dc& dc, const RECT& dst, const Bitmap& src, const RECT& srcRect, BLENDFUNCTION bf);
// The source rectangle (pixels of `src`) onto the parallelogram of three
// logical points; a monochrome mask keeps the pixels whose bit is set.
bool PrinterPlgBlt(Dc& dc, const POINT* points, const Bitmap& src, const RECT& srcRect, const Bitmap* mask,
                   POINT maskAt);
HDC CreatePrinterDC(LPCWSTR device, const DEVMODEW* devmode);
// Tells a printer DC's interface module that the DC goes away.
void PrinterDcDeleting(Dc& dc, HDC h);

// Recording.
void Record(Dc& dc, Call call);
inline bool Recording(const Dc& dc) { return dc.recorder != nullptr; }

// Text (gdi_text.cpp).
struct FontMetrics {
  int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0, aveWidth = 0, maxWidth = 0;
  int em = 0;
  bool fixedPitch = false;
  RECT box{};  // the face's glyph box in pixels, y up
  int underlinePos = 0, underlineSize = 1, strikePos = 0, strikeSize = 1, upem = 2048;
};
FontMetrics MetricsOf(Dc& dc);
int CharAdvance(Dc& dc, char16_t ch);  // device pixels
LONG TextWidthLogical(Dc& dc, std::u16string_view text);
// The longest start of `text` that fits `box` (logical units) with "..."
// after it, and the "...".
std::u16string WithEndEllipsis(Dc& dc, std::u16string_view text, LONG box);
struct RunOptions {
  UINT align = TA_LEFT | TA_TOP;
  bool opaque = false;             // fill the text's cell with the background colour
  const RECT* clipPixels = nullptr;  // extra clip, target pixels
  const INT* dx = nullptr;         // advances in logical units
  int underlineIndex = -1;         // a mnemonic underline under this character
};
// Draws text at a target pixel; answers the advance width in pixels.
int RenderText(Dc& dc, POINT at, std::u16string_view text, const RunOptions& opt);

}  // namespace vx::gdi

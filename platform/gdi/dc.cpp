// Device contexts: creation, selection, state, coordinate mapping, clipping
// and device capabilities.
#include <algorithm>
#include <cmath>

#include "errhandlingapi.h"
#include "gdi_internal.h"
#include "vx/gdi_follow.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::gdi {

namespace {

// Device coordinates are kept well inside the range of LONG.
LONG Round(double v) {
  // Halves round up: 2.5 gives 3 and -2.5 gives -2.
  double r = std::floor(v + 0.5);
  // The negated comparison also catches NaN, for which every comparison is false, so a NaN ends at
  // the lower bound instead of reaching the cast. The bound is 2^29, which leaves headroom when a
  // DC origin is added later.
  if (!(r > -536870912.0)) return -536870912;
  if (r > 536870912.0) return 536870912;
  return static_cast<LONG>(r);
}

// Built on the first call and then reused. The stock flag is what lets SelectObject accept this
// bitmap while other DCs hold it too.
HGDIOBJ StockBitmapHandle() {
  static HGDIOBJ h = [] {
    auto bm = StockBitmap();
    bm->stock = true;
    return AddObject(bm);
  }();
  return h;
}

// One bitmap is shared by every DC from CreateScreenDC, so drawing through one is seen through the
// others. It starts with all bytes 0xFF, which is white.
std::shared_ptr<Bitmap> ScreenBitmap() {
  static std::shared_ptr<Bitmap> bm = [] {
    auto b = NewBitmap(kScreenWidth, kScreenHeight, 32, false, false);
    std::fill(b->storage.begin(), b->storage.end(), 0xFF);
    return b;
  }();
  return bm;
}

// Each selected object is kept twice: the shared pointer keeps it alive and is used for the work,
// the handle is what SelectObject and GetCurrentObject return. Both must change together. The
// bitmap is not set here; CreateCompatibleDC adds it for memory DCs.
void InitState(DcState& st) {
  st.pen = FindAs<Pen>(StockHandle(BLACK_PEN));
  st.hPen = StockHandle(BLACK_PEN);
  st.brush = FindAs<Brush>(StockHandle(WHITE_BRUSH));
  st.hBrush = StockHandle(WHITE_BRUSH);
  st.font = FindAs<Font>(StockHandle(SYSTEM_FONT));
  st.hFont = StockHandle(SYSTEM_FONT);
  st.palette = FindAs<Palette>(StockHandle(DEFAULT_PALETTE));
  st.hPalette = StockHandle(DEFAULT_PALETTE);
}

HDC NewDc(std::shared_ptr<Dc> dc) {
  InitState(dc->st);
  return static_cast<HDC>(AddObject(std::move(dc)));
}

// Fixed map modes: logical units per inch, y growing upwards.
bool FixedMode(int mode, LONG* unitsPerInch) {
  switch (mode) {
    // An inch is 25.4 mm, so tenths of a millimetre give 254 units, hundredths 2540. A twip is
    // 1/1440 inch.
    case MM_LOMETRIC: *unitsPerInch = 254; return true;
    case MM_HIMETRIC: *unitsPerInch = 2540; return true;
    case MM_LOENGLISH: *unitsPerInch = 100; return true;
    case MM_HIENGLISH: *unitsPerInch = 1000; return true;
    case MM_TWIPS: *unitsPerInch = 1440; return true;
    default: return false;
  }
}

// Makes both axes scale alike by shrinking the viewport on the axis with the larger scale, keeping
// its sign. With window 100x100 and viewport 200x100 the scales are 2 and 1, so the viewport
// becomes 100x100. Zero window extents are left alone, as they would divide by zero.
void FixIsotropic(DcState& st) {
  if (st.mapMode != MM_ISOTROPIC || st.winExt.cx == 0 || st.winExt.cy == 0) return;
  double sx = std::fabs(static_cast<double>(st.vpExt.cx) / st.winExt.cx);
  double sy = std::fabs(static_cast<double>(st.vpExt.cy) / st.winExt.cy);
  if (sx > sy) {
    LONG v = Round(sy * std::abs(st.winExt.cx));
    st.vpExt.cx = st.vpExt.cx < 0 ? -v : v;
  } else if (sy > sx) {
    LONG v = Round(sx * std::abs(st.winExt.cy));
    st.vpExt.cy = st.vpExt.cy < 0 ? -v : v;
  }
}

}  // namespace

POINT LogicalToDevice(const Dc& dc, LONG x, LONG y) {
  const DcState& s = dc.st;
  // World space to page space, then the window-to-viewport mapping.
  double wx = x * s.xf[0] + y * s.xf[2] + s.xf[4];
  // xf holds eM11, eM12, eM21, eM22, eDx, eDy in that order, applied to a row vector.
  double wy = x * s.xf[1] + y * s.xf[3] + s.xf[5];
  // A zero window extent divides by 1 instead. In MM_LOENGLISH at 96 dpi the extents are 100 and
  // 96, so with zero origins x = 50 gives 48; y = 50 gives -48, because the viewport's y extent is
  // negative.
  double dx = (wx - s.winOrg.x) * s.vpExt.cx / (s.winExt.cx ? s.winExt.cx : 1) + s.vpOrg.x;
  double dy = (wy - s.winOrg.y) * s.vpExt.cy / (s.winExt.cy ? s.winExt.cy : 1) + s.vpOrg.y;
  return POINT{Round(dx), Round(dy)};
}

// Undoes LogicalToDevice in reverse order: viewport to window first, then the inverse of the world
// transform. The page coordinates stay in double until the end so that rounding happens once.
POINT DeviceToLogical(const Dc& dc, LONG x, LONG y) {
  const DcState& s = dc.st;
  double px = (static_cast<double>(x) - s.vpOrg.x) * s.winExt.cx / (s.vpExt.cx ? s.vpExt.cx : 1) + s.winOrg.x;
  double py = (static_cast<double>(y) - s.vpOrg.y) * s.winExt.cy / (s.vpExt.cy ? s.vpExt.cy : 1) + s.winOrg.y;
  double det = s.xf[0] * s.xf[3] - s.xf[1] * s.xf[2];
  // A world transform with determinant 0 has no inverse, so the page coordinates are returned as
  // they are.
  if (det == 0) return POINT{Round(px), Round(py)};
  px -= s.xf[4];
  py -= s.xf[5];
  return POINT{Round((px * s.xf[3] - py * s.xf[2]) / det), Round((py * s.xf[0] - px * s.xf[1]) / det)};
}

// LogicalToDevice gives coordinates relative to the DC; adding the origin makes them positions on
// the target surface. Use this for pixels and for tests against ClipOf, and LogicalToDevice for
// values handed back to callers.
POINT ToDevice(const Dc& dc, LONG x, LONG y) {
  POINT p = LogicalToDevice(dc, x, y);
  p.x += dc.origin.x;
  p.y += dc.origin.y;
  return p;
}

// Size factor without direction: the sign of a flipped axis is dropped, and the world transform
// plays no part.
double ScaleX(const Dc& dc) {
  return dc.st.winExt.cx ? std::fabs(static_cast<double>(dc.st.vpExt.cx) / dc.st.winExt.cx) : 1.0;
}
double ScaleY(const Dc& dc) {
  return dc.st.winExt.cy ? std::fabs(static_cast<double>(dc.st.vpExt.cy) / dc.st.winExt.cy) : 1.0;
}

RECT ToDeviceRect(const Dc& dc, const RECT& r) {
  // A negative extent swaps the order of the corners, as y does in the fixed map modes, so the
  // edges are sorted to keep left <= right and top <= bottom.
  POINT a = ToDevice(dc, r.left, r.top), b = ToDevice(dc, r.right, r.bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Right and bottom edges are outside, so adjoining rectangles do not share pixels.
bool Clip::Contains(int x, int y) const {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

RECT Clip::Box() const {
  Region reg;
  reg.rects = rects;
  return reg.Box();
}

// Computes the area that may be drawn, in surface coordinates: the whole target bitmap, cut by the
// limit, cut by the selected clip region. It is worked out anew on each call. Without a target
// bitmap the result is empty.
Clip ClipOf(Dc& dc) {
  Clip c;
  Bitmap* bm = dc.Target();
  if (!bm) return c;
  std::vector<RECT> area{RECT{0, 0, bm->width, bm->height}};
  if (dc.hasLimit) area = CombineRects(area, {dc.limit}, RGN_AND);
  if (dc.st.hasClip) {
    // This is a copy, because the shift below must not touch the stored clip. The stored
    // rectangles are relative to the DC, while the limit is already in surface coordinates and is
    // not shifted.
    std::vector<RECT> clip = dc.st.ClipRects();
    for (RECT& r : clip) {
      r.left += dc.origin.x;
      r.right += dc.origin.x;
      r.top += dc.origin.y;
      r.bottom += dc.origin.y;
    }
    area = CombineRects(area, clip, RGN_AND);
  }
  c.rects = std::move(area);
  return c;
}

COLORREF ResolveColor(Dc& dc, COLORREF c) {
  // A high byte of 1 marks a palette index, as PALETTEINDEX builds it: 0x01000005 means entry 5 of
  // the DC's palette. An index past the end gives black.
  if ((c >> 24) == 0x01) {
    WORD i = static_cast<WORD>(c & 0xFFFF);
    if (dc.st.palette && i < dc.st.palette->entries.size()) {
      const PALETTEENTRY& e = dc.st.palette->entries[i];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return 0;
  }
  // Other values keep their low 24 bits, so a PALETTERGB value is treated as plain RGB.
  return c & 0xFFFFFF;
}

// Makes a DC for a part of a larger surface. The origin shifts its coordinates, and the limit,
// given in surface coordinates, bounds drawing whatever clip region is selected. An unknown bitmap
// handle gives null.
HDC CreateSurfaceDC(HBITMAP surface, POINT origin, const RECT& limit) {
  GDI_LOCK;
  auto bm = FindAs<Bitmap>(surface);
  if (!bm) return nullptr;
  auto dc = std::make_shared<Dc>();
  dc->surface = bm;
  dc->origin = origin;
  dc->hasLimit = true;
  dc->limit = limit;
  return NewDc(dc);
}

HDC CreateDeviceDC(HBITMAP surface, std::function<int(int)> caps, std::shared_ptr<Recorder> recorder) {
  GDI_LOCK;
  auto bm = FindAs<Bitmap>(surface);
  if (!bm || !caps) return nullptr;
  auto dc = std::make_shared<Dc>();
  dc->surface = bm;
  dc->caps = std::move(caps);
  // The resolution becomes the viewport extent in SetMapMode's fixed modes, so it is held at 1 or
  // more; a capability callback that returns 0 would otherwise make a zero extent.
  dc->dpiX = std::max(1, dc->caps(LOGPIXELSX));
  dc->dpiY = std::max(1, dc->caps(LOGPIXELSY));
  dc->recorder = std::move(recorder);
  return NewDc(dc);
}

HDC CreateScreenDC() {
  GDI_LOCK;
  auto dc = std::make_shared<Dc>();
  dc->display = true;
  dc->surface = ScreenBitmap();
  return NewDc(dc);
}

HBITMAP CreateSurface(int width, int height) {
  GDI_LOCK;
  auto bm = NewBitmap(width, height, 32, true, false);
  if (!bm) return nullptr;
  // Fills the new surface with white through Set, pixel by pixel.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bm->Set(x, y, 0xFFFFFF);
  return static_cast<HBITMAP>(AddObject(bm));
}

}  // namespace vx::gdi

using namespace vx::gdi;

bool vx::gdi::FollowCompatibleDcs(HDC h, bool on) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return false;
  // The field has three states: negative means undecided, 0 off and 1 on. This call leaves the
  // undecided state for good; CreateCompatibleDC reads the field, so DCs made earlier are
  // unaffected.
  dc->followCompatible = on ? 1 : 0;
  return true;
}

HDC WINAPI CreateCompatibleDC(HDC h) {
  GDI_LOCK;
  // A null handle is valid and gives a memory DC with no source. A handle that is not null must
  // name a DC.
  if (h && !FindDc(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto dc = std::make_shared<Dc>();
  dc->type = OBJ_MEMDC;
  dc->memory = true;
  // A memory DC made for a recorded screen DC records into the same
  // recorder, so what is composed off screen shows in the recording too;
  // a test may turn that on or off for a DC.
  if (h) {
    auto like = FindDc(h);
    // While undecided, a source is followed unless it is a printer DC or has its own capability
    // callback. An explicit choice overrides both tests.
    const bool follow = like->followCompatible < 0 ? !like->printer && !like->caps : like->followCompatible == 1;
    if (follow) {
      dc->recorder = like->recorder;
      // The setting is passed on too, so a memory DC made from this one follows by the same
      // choice.
      dc->followCompatible = like->followCompatible;
    }
  }
  HDC out = NewDc(dc);
  // NewDc fills in the pen, brush, font and palette but no bitmap, so the stock bitmap is put in
  // afterwards. The local pointer still refers to the DC that was just registered.
  dc->st.bitmap = StockBitmap();
  dc->st.hBitmap = StockBitmapHandle();
  return out;
}

// The kind of object is found by trying casts in turn, and the object replaces the one in its
// slot. The previous handle is returned so that the caller can select it back.
HGDIOBJ WINAPI SelectObject(HDC h, HGDIOBJ obj) {
  GDI_LOCK;
  auto dc = FindDc(h);
  auto o = Find(obj);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& st = dc->st;
  HGDIOBJ old = nullptr;
  if (auto bm = std::dynamic_pointer_cast<Bitmap>(o)) {
    // Bitmaps go into memory DCs alone; other DCs draw on a fixed surface.
    if (!dc->memory) return nullptr;
    // A bitmap may be selected in one DC at a time. Selecting the one this DC already holds is
    // allowed, and so is the stock bitmap, which many memory DCs hold at once.
    if (bm != st.bitmap && !bm->stock && BitmapSelectedAnywhere(bm.get())) return nullptr;
    old = st.hBitmap;
    st.bitmap = bm;
    st.hBitmap = obj;
    // A new bitmap starts with no clip region, as on a fresh surface.
    SetClip(*dc, false, {});
  } else if (auto pen = std::dynamic_pointer_cast<Pen>(o)) {
    old = st.hPen;
    st.pen = pen;
    st.hPen = obj;
  } else if (auto br = std::dynamic_pointer_cast<Brush>(o)) {
    old = st.hBrush;
    st.brush = br;
    st.hBrush = obj;
  } else if (auto font = std::dynamic_pointer_cast<Font>(o)) {
    old = st.hFont;
    st.font = font;
    st.hFont = obj;
  } else if (std::dynamic_pointer_cast<Region>(o)) {
    // For a region the result is the clip complexity code cast to a handle, not an old object. The
    // nested call takes GDI_LOCK again, so the lock has to be re-entrant.
    return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(h, static_cast<HRGN>(obj))));
  } else {
    // Other kinds are refused, palettes among them; those go through SelectPalette.
    return nullptr;
  }
  return old;
}

HGDIOBJ WINAPI GetCurrentObject(HDC h, UINT type) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.hPen;
    case OBJ_BRUSH: return dc->st.hBrush;
    case OBJ_FONT: return dc->st.hFont;
    case OBJ_PAL: return dc->st.hPalette;
    case OBJ_BITMAP: return dc->st.hBitmap;
    default: return nullptr;
  }
}

int WINAPI SaveDC(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return 0;
  // Saves the whole drawing state by value. The clip rectangles are behind a pointer to const, so
  // the copy shares them, which is why SetClip installs a new vector instead of editing the old
  // one.
  dc->saved.push_back(dc->st);
  // Levels count from 1, so 0 is free to mean failure.
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC h, int level) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // A negative level counts back from the newest: with 3 states saved, -1 gives 3 and -3 gives 1.
  // Level 0 stays 0 and is refused by the range test.
  int target = level < 0 ? n + level + 1 : level;
  if (target < 1 || target > n) return FALSE;
  dc->st = dc->saved[static_cast<size_t>(target - 1)];
  // Drops the restored state and those saved after it. With 3 saved, restoring level 2 takes index
  // 1 and leaves one state.
  dc->saved.resize(static_cast<size_t>(target - 1));
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC h, int index) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return 0;
  // A DC with its own callback answers every index itself; the table below describes the screen.
  if (dc->caps) return dc->caps(index);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Size in millimetres, pixels * 25.4 / dpi, in integers by scaling both sides by 10: 960
    // pixels at 96 dpi would give 960 * 254 / 960 = 254.
    case HORZSIZE: return kScreenWidth * 254 / (kScreenDpi * 10);
    case VERTSIZE: return kScreenHeight * 254 / (kScreenDpi * 10);
    case HORZRES:
    case DESKTOPHORZRES: return kScreenWidth;
    case VERTRES:
    case DESKTOPVERTRES: return kScreenHeight;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    // -1 is the documented answer for a device with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the 36 by 36 aspect: 36 * 1.414 is about 51.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return kScreenDpi;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case CURVECAPS:
    case LINECAPS:
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7800;
    case CLIPCAPS: return 1;
    case VREFRESH: return 60;
    default: return 0;
  }
}

// ---- state setters -----------------------------------------------------------------

#define DC_SETTER(Name, Field, Type)         \
  Type WINAPI Set##Name(HDC h, Type v) {     \
    GDI_LOCK;                                \
    auto dc = FindDc(h);                     \
    if (!dc) return 0;                       \
    Type old = static_cast<Type>(dc->st.Field); \
    dc->st.Field = v;                        \
    return old;                              \
  }                                          \
  Type WINAPI Get##Name(HDC h) {             \
    GDI_LOCK;                                \
    auto dc = FindDc(h);                     \
    return dc ? static_cast<Type>(dc->st.Field) : 0; \
  }

// Each use defines a Set and Get pair. The setters store the value without checking it and return
// the previous one; 0 stands for a bad handle.
DC_SETTER(ROP2, rop2, int)
DC_SETTER(StretchBltMode, stretchMode, int)
DC_SETTER(PolyFillMode, polyFill, int)
DC_SETTER(TextAlign, textAlign, UINT)
DC_SETTER(GraphicsMode, graphicsMode, int)

COLORREF WINAPI SetTextColor(HDC h, COLORREF c) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // Failure is CLR_INVALID because 0 is a real colour, black.
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.textColor;
  // Stored as given, palette index form included; ResolveColor is what turns such a value into
  // RGB.
  dc->st.textColor = c;
  return old;
}
COLORREF WINAPI GetTextColor(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  return dc ? dc->st.textColor : CLR_INVALID;
}
COLORREF WINAPI SetBkColor(HDC h, COLORREF c) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.bkColor;
  dc->st.bkColor = c;
  return old;
}
COLORREF WINAPI GetBkColor(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  return dc ? dc->st.bkColor : CLR_INVALID;
}
int WINAPI SetBkMode(HDC h, int mode) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // An unknown mode is refused and leaves the current one in place. Neither valid mode is 0, so 0
  // is a clear failure result.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->st.bkMode;
  dc->st.bkMode = mode;
  return old;
}
int WINAPI GetBkMode(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  return dc ? dc->st.bkMode : 0;
}
COLORREF WINAPI SetDCBrushColor(HDC h, COLORREF c) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.dcBrushColor;
  dc->st.dcBrushColor = c;
  return old;
}
COLORREF WINAPI SetDCPenColor(HDC h, COLORREF c) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.dcPenColor;
  dc->st.dcPenColor = c;
  return old;
}
BOOL WINAPI SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.brushOrg;
  dc->st.brushOrg = POINT{x, y};
  return TRUE;
}
BOOL WINAPI GdiFlush(void) { return TRUE; }

// ---- coordinates --------------------------------------------------------------------

int WINAPI SetMapMode(HDC h, int mode) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // The range test relies on the map modes being numbered without gaps from MM_TEXT to
  // MM_ANISOTROPIC.
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  DcState& st = dc->st;
  int old = st.mapMode;
  st.mapMode = mode;
  LONG upi = 0;
  if (mode == MM_TEXT) {
    st.winExt = SIZE{1, 1};
    st.vpExt = SIZE{1, 1};
  } else if (FixedMode(mode, &upi)) {
    st.winExt = SIZE{upi, upi};
    // One inch of logical units maps to one inch of device pixels. The minus makes y grow upwards.
    st.vpExt = SIZE{dc->dpiX, -dc->dpiY};
  } else if (mode == MM_ISOTROPIC) {
    // The extents of the previous mode are kept and evened out here. MM_ANISOTROPIC keeps them
    // unchanged, so a program can enter a fixed mode first to start from its units.
    FixIsotropic(st);
  }
  return old;
}

int WINAPI GetMapMode(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  return dc ? dc->st.mapMode : 0;
}

namespace {
// Window and viewport extents change only in the scalable map modes.
BOOL SetExtent(HDC h, int x, int y, LPSIZE old, SIZE DcState::*ext) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  // The old extent is reported before the checks, so the caller gets it even when nothing changes.
  if (old) *old = dc->st.*ext;
  // In the other modes the call succeeds but does nothing.
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
  // Extents serve as divisors in both mapping directions, so zero is refused.
  if (x == 0 || y == 0) return FALSE;
  dc->st.*ext = SIZE{x, y};
  // In MM_ISOTROPIC the window extent should be set before the viewport. Window 200x100 and then
  // viewport 200x100 stays 200x100. In the other order, from 1x1 extents, the viewport is first
  // cut to 100x100 and then to 100x50.
  FixIsotropic(dc->st);
  return TRUE;
}
}  // namespace

BOOL WINAPI SetWindowExtEx(HDC h, int x, int y, LPSIZE old) { return SetExtent(h, x, y, old, &DcState::winExt); }

BOOL WINAPI SetViewportExtEx(HDC h, int x, int y, LPSIZE old) { return SetExtent(h, x, y, old, &DcState::vpExt); }

BOOL WINAPI SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.winOrg;
  dc->st.winOrg = POINT{x, y};
  return TRUE;
}

BOOL WINAPI SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.vpOrg;
  dc->st.vpOrg = POINT{x, y};
  return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.vpOrg;
  // Viewport offsets are in device units and are not scaled; OffsetWindowOrgEx takes logical
  // units.
  dc->st.vpOrg.x += x;
  dc->st.vpOrg.y += y;
  return TRUE;
}

BOOL WINAPI OffsetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.winOrg;
  dc->st.winOrg.x += x;
  dc->st.winOrg.y += y;
  return TRUE;
}

#define DC_GETTER(Name, Type, Field)      \
  BOOL WINAPI Name(HDC h, Type out) {     \
    GDI_LOCK;                             \
    auto dc = FindDc(h);                  \
    if (!dc || !out) return FALSE;        \
    *out = dc->st.Field;                  \
    return TRUE;                          \
  }
// Each use defines a getter that copies one field of the state and fails on a bad handle or a null
// output pointer.
DC_GETTER(GetWindowExtEx, LPSIZE, winExt)
DC_GETTER(GetViewportExtEx, LPSIZE, vpExt)
DC_GETTER(GetWindowOrgEx, LPPOINT, winOrg)
DC_GETTER(GetViewportOrgEx, LPPOINT, vpOrg)
DC_GETTER(GetCurrentPositionEx, LPPOINT, cur)

BOOL WINAPI LPtoDP(HDC h, LPPOINT pts, int count) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || (!pts && count > 0)) return FALSE;
  // Points are converted in place, relative to the DC: its origin on the surface is not added.
  for (int i = 0; i < count; ++i) pts[i] = LogicalToDevice(*dc, pts[i].x, pts[i].y);
  return TRUE;
}

BOOL WINAPI DPtoLP(HDC h, LPPOINT pts, int count) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = DeviceToLogical(*dc, pts[i].x, pts[i].y);
  return TRUE;
}

// ---- world transform -----------------------------------------------------------------

BOOL WINAPI SetWorldTransform(HDC h, const XFORM* xf) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // World transforms need GM_ADVANCED, set earlier through SetGraphicsMode.
  if (!dc || !xf || dc->st.graphicsMode != GM_ADVANCED) return FALSE;
  // A matrix with determinant 0 cannot be inverted, which DeviceToLogical needs.
  if (xf->eM11 * xf->eM22 - xf->eM12 * xf->eM21 == 0) return FALSE;
  double v[6] = {xf->eM11, xf->eM12, xf->eM21, xf->eM22, xf->eDx, xf->eDy};
  std::copy(v, v + 6, dc->st.xf);
  return TRUE;
}

BOOL WINAPI GetWorldTransform(HDC h, LPXFORM out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !out) return FALSE;
  const double* x = dc->st.xf;
  *out = XFORM{static_cast<FLOAT>(x[0]), static_cast<FLOAT>(x[1]), static_cast<FLOAT>(x[2]),
               static_cast<FLOAT>(x[3]), static_cast<FLOAT>(x[4]), static_cast<FLOAT>(x[5])};
  return TRUE;
}

BOOL WINAPI ModifyWorldTransform(HDC h, const XFORM* xf, DWORD mode) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || dc->st.graphicsMode != GM_ADVANCED) return FALSE;
  double* c = dc->st.xf;
  // Resetting to identity does not read xf, so it may be null in this mode.
  if (mode == MWT_IDENTITY) {
    double id[6] = {1, 0, 0, 1, 0, 0};
    std::copy(id, id + 6, c);
    return TRUE;
  }
  if (!xf || (mode != MWT_LEFTMULTIPLY && mode != MWT_RIGHTMULTIPLY)) return FALSE;
  double m[6] = {xf->eM11, xf->eM12, xf->eM21, xf->eM22, xf->eDx, xf->eDy};
  // (a then b) as one transform.
  auto mul = [](const double* a, const double* b, double* r) {
    r[0] = a[0] * b[0] + a[1] * b[2];
    r[1] = a[0] * b[1] + a[1] * b[3];
    r[2] = a[2] * b[0] + a[3] * b[2];
    r[3] = a[2] * b[1] + a[3] * b[3];
    r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
  };
  // The product goes to a separate array because c is also an input; writing into it directly
  // would destroy entries still needed.
  double r[6];
  // Left multiply applies the new transform before the current one, right multiply after it. With
  // a current shift of 10 and a new scale of 2, x = 3 becomes 16 with left (3 * 2 + 10) and 26
  // with right ((3 + 10) * 2).
  if (mode == MWT_LEFTMULTIPLY)
    mul(m, c, r);
  else
    mul(c, m, r);
  std::copy(r, r + 6, c);
  return TRUE;
}

// ---- clipping ------------------------------------------------------------------------

namespace {

// Classifies the effective clip, surface bounds and limit included, so a region lying wholly
// outside the surface reports NULLREGION.
int ClipKind(Dc& dc) {
  Clip c = ClipOf(dc);
  return c.rects.empty() ? NULLREGION : c.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<RECT> CurrentClip(Dc& dc) {
  if (dc.st.hasClip) return dc.st.ClipRects();
  // With no region selected, a square of 2^27 units each way from the origin stands for
  // "unclipped", so that combining modes have something to work on. Its size leaves room for
  // adding the DC origin without overflow.
  return {RECT{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27}};
}

// Leaves out the DC origin on purpose: clip rectangles are stored relative to the DC, and ClipOf
// adds the origin later.
RECT LogicalRectToDevice(Dc& dc, int l, int t, int r, int b) {
  POINT a = LogicalToDevice(dc, l, t), c = LogicalToDevice(dc, r, b);
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

}  // namespace

void vx::gdi::SetClip(Dc& dc, bool has, std::vector<RECT> clip) {
  // A clip path outlives the change only if a clip stays set with the same rectangles. The
  // comparison needs the old clip, so it must come before the fields below are overwritten and the
  // argument is moved from.
  if (dc.st.clipPath && !(has && dc.st.hasClip && SameRects(dc.st.ClipRects(), clip))) dc.st.clipPath = nullptr;
  dc.st.hasClip = has;
  dc.st.clipKnown = false;
  dc.st.clip = has ? std::make_shared<const std::vector<RECT>>(std::move(clip)) : nullptr;
}

int WINAPI ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return ERROR;
  if (!rgn) {
    // A null region means "remove the clip", which makes sense for RGN_COPY alone.
    if (mode != RGN_COPY) return ERROR;
    SetClip(*dc, false, {});
    return ClipKind(*dc);
  }
  auto r = FindAs<Region>(rgn);
  if (!r) return ERROR;
  if (mode == RGN_COPY) {
    // The rectangles are copied, so changing or deleting the region afterwards does not affect the
    // DC.
    SetClip(*dc, true, r->rects);
  } else if (mode >= RGN_AND && mode <= RGN_DIFF) {
    SetClip(*dc, true, CombineRects(CurrentClip(*dc), r->rects, mode));
  } else {
    return ERROR;
  }
  return ClipKind(*dc);
}

int WINAPI SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

int WINAPI IntersectClipRect(HDC h, int l, int t, int r, int b) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return ERROR;
  // The rectangle is mapped once, at this moment; later changes of map mode or origin do not move
  // the clip.
  SetClip(*dc, true, CombineRects(CurrentClip(*dc), {LogicalRectToDevice(*dc, l, t, r, b)}, RGN_AND));
  return ClipKind(*dc);
}

int WINAPI ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return ERROR;
  SetClip(*dc, true, CombineRects(CurrentClip(*dc), {LogicalRectToDevice(*dc, l, t, r, b)}, RGN_DIFF));
  return ClipKind(*dc);
}

int WINAPI GetClipBox(HDC h, LPRECT out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !out) return ERROR;
  Clip c = ClipOf(*dc);
  RECT b = c.Box();
  // ClipOf works in surface coordinates, so the DC origin is taken off before mapping back to
  // logical units. The corners are sorted afterwards, as a flipped axis swaps them.
  POINT a = DeviceToLogical(*dc, b.left - dc->origin.x, b.top - dc->origin.y);
  POINT z = DeviceToLogical(*dc, b.right - dc->origin.x, b.bottom - dc->origin.y);
  *out = RECT{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
  return c.rects.empty() ? NULLREGION : c.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int WINAPI GetClipRgn(HDC h, HRGN rgn) {
  GDI_LOCK;
  auto dc = FindDc(h);
  auto r = FindAs<Region>(rgn);
  if (!dc || !r) return -1;
  // 0 means no clip region is selected, and the caller's region is left as it was.
  if (!dc->st.hasClip) return 0;
  // Gives the selected clip alone, in device units relative to the DC, without the surface bounds
  // and limit that GetClipBox takes in.
  r->rects = dc->st.ClipRects();
  return 1;
}

BOOL WINAPI PtVisible(HDC h, int x, int y) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  // Needs ToDevice, with the origin included, to match the surface coordinates of ClipOf.
  POINT p = ToDevice(*dc, x, y);
  return ClipOf(*dc).Contains(p.x, p.y);
}

// ---- palettes on a DC -------------------------------------------------------------------

HPALETTE WINAPI SelectPalette(HDC h, HPALETTE pal, BOOL) {
  GDI_LOCK;
  auto dc = FindDc(h);
  auto p = FindAs<Palette>(pal);
  if (!dc || !p) return nullptr;
  HPALETTE old = static_cast<HPALETTE>(dc->st.hPalette);
  dc->st.palette = p;
  dc->st.hPalette = pal;
  return old;
}

UINT WINAPI RealizePalette(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return GDI_ERROR;
  // Reports the number of entries in the selected palette; no colours are remapped.
  return dc->st.palette ? static_cast<UINT>(dc->st.palette->entries.size()) : 0;
}

UINT WINAPI GetSystemPaletteEntries(HDC h, UINT start, UINT count, LPPALETTEENTRY out) {
  (void)h;
  (void)start;
  (void)count;
  (void)out;
  return 0;  // the display has no system palette
}

COLORREF WINAPI GetNearestColor(HDC h, COLORREF c) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return CLR_INVALID;
  Bitmap* bm = dc->Target();
  COLORREF rc = ResolveColor(*dc, c);
  // Converting to a pixel value and back shows what the target bitmap can really hold. Palette
  // indexes are resolved first; without a bitmap the resolved colour is returned.
  return bm ? bm->ColorOf(bm->ValueOf(rc)) : rc;
}

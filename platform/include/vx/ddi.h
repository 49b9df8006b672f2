// The engine side of the device driver interface: the objects GDI builds for
// each drawing call it hands a graphics module, and the graphics host that
// loads a module and calls its entry points.  GDI's printer device contexts
// use this; tests use it to drive a graphics module directly.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../winddi.h"

namespace vx::ddi {

class Device;

// ---- surfaces and palettes ------------------------------------------------------------

struct Surface {
  SURFOBJ so{};
  // Bits the engine owns (none for caller memory and device surfaces):
  // zeroed as they are first touched, not written beforehand.
  struct FreeBits {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, FreeBits> storage;
  FLONG hooks = 0;
  Device* device = nullptr;  // set by EngAssociateSurface
  bool banding = false;
  int locks = 0;
  std::vector<uint8_t>* touched = nullptr;  // while punting: one byte per pixel drawn
  int Bpp() const;
  uint8_t* Row(int y) const { return static_cast<uint8_t*>(so.pvScan0) + static_cast<intptr_t>(y) * so.lDelta; }
  uint32_t Get(int x, int y) const;
  void Set(int x, int y, uint32_t v);
};
// The engine's surface behind a SURFOBJ or HSURF (null for unknown ones).
Surface* SurfaceOf(const SURFOBJ* so);
Surface* SurfaceOf(HSURF h);
// A bitmap surface owned by the caller's scope.
std::unique_ptr<Surface, void (*)(Surface*)> NewBitmap(LONG width, LONG height, ULONG format, bool topDown);

struct Palette {
  ULONG mode = PAL_BGR;
  std::vector<ULONG> colors;  // PAL_INDEXED: 0x00RRGGBB entries
  FLONG red = 0, green = 0, blue = 0;
  // A colour (as COLORREF) to a pixel value of this palette, and back.
  ULONG FromColorRef(COLORREF c) const;
  COLORREF ToColorRef(ULONG v) const;
};
Palette* PaletteOf(HPALETTE h);

// ---- per-call objects ----------------------------------------------------------------------

struct PathObj;

struct ClipObj {
  CLIPOBJ co{};
  // Device rectangles, disjoint, in bands order; none for DC_TRIVIAL.  A
  // clip made the same as another shares them.
  std::shared_ptr<const std::vector<RECTL>> rects;
  const std::vector<RECTL>& Rects() const;
  std::vector<RECTL> order;  // enumeration order
  size_t next = 0;
  // A complex clip made from a path: CLIPOBJ_ppoGetPath answers a copy of
  // it (its even-odd inside is the clip); otherwise the rectangles' outlines.
  std::shared_ptr<const PathObj> path;
  // No clip: everything inside `bounds` is visible.
  void SetTrivial(const RECTL& bounds);
  // Clip to `rects` (disjoint), limited to `limit`.
  void SetRects(std::vector<RECTL> rects, const RECTL& limit);
  // The same, sharing `rects` where they are already disjoint rectangles
  // inside `limit` in bands order.
  void SetRects(std::shared_ptr<const std::vector<RECTL>> rects, const RECTL& limit);
  // Rectangles ready as they are, with their bounds.
  void Take(std::shared_ptr<const std::vector<RECTL>> rects, const RECTL& box);
  // The clip `made` is (its rectangles, bounds and path), as a clip of its own.
  void SetSameAs(const ClipObj& made);
};
ClipObj* ClipOf(CLIPOBJ* co);
// The visible rectangles of a clip inside `area` (all of `area` for no clip).
std::vector<RECTL> VisibleRects(CLIPOBJ* co, const RECTL& area);

struct PathObj {
  PATHOBJ po{};
  struct Run {
    FLONG flags = 0;
    std::vector<POINTFIX> pts;
  };
  std::vector<Run> runs;
  size_t next = 0;
  POINTFIX current{0, 0};
  bool open = false;  // a sub-path is under way
  void MoveTo(POINTFIX p);
  void LineTo(POINTFIX p);
  void BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX p);
  void Close();
  void Finish();  // updates cCurves and fl
  RECTFX Bounds() const;
  // Each figure flattened to points in device pixels (Béziers subdivided).
  std::vector<std::vector<std::pair<double, double>>> Flatten(std::vector<bool>* closed = nullptr) const;
};
PathObj* PathOf(PATHOBJ* po);

struct XformObj {
  XFORMOBJ xo{};
  double m[6] = {1, 0, 0, 1, 0, 0};  // eM11 eM12 eM21 eM22 eDx eDy
};

struct XlateObj {
  XLATEOBJ xo{};
  std::vector<ULONG> table;
  Palette src, dst;
  // Builds the translation from `src` pixels to `dst` pixels.
  void Set(const Palette& src, const Palette& dst);
  ULONG Xlate(ULONG v) const;
};

struct BrushObj {
  BRUSHOBJ bo{};
  enum Kind { kNull, kSolid, kHatch, kPattern } kind = kSolid;
  COLORREF color = 0;  // solid and hatch colour
  COLORREF back = 0xFFFFFF;
  int hatch = 0;
  std::shared_ptr<Surface> pattern;  // the pattern (or hatch) bitmap as GDI hands it to the module
  XlateObj patternXlate;
  SURFOBJ* target = nullptr;  // the surface the brush is for
  Device* device = nullptr;
  std::vector<uint8_t> rbrush;  // what BRUSHOBJ_pvAllocRbrush handed out
  std::vector<uint8_t> engine;  // the pattern in the target's pixels, for the engine's own drawing
  uint32_t engineW = 0, engineH = 0;
  BrushObj();
  ~BrushObj();
  BrushObj(const BrushObj&) = delete;
  BrushObj& operator=(const BrushObj&) = delete;
  // The brush's pixel value at a device pixel; false where a hatch or
  // monochrome pattern shows its background.
  bool ValueAt(LONG x, LONG y, const POINTL* org, ULONG* v);
};
BrushObj* BrushOf(BRUSHOBJ* bo);  // null for brushes GDI did not make

// A font file known to the engine.
struct FontFile {
  std::string name;  // family name
  // The file's bytes: held by `keep` (its own copy, or a buffer of whoever
  // added the font) for as long as the file lives.
  std::shared_ptr<const void> keep;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  int faceIndex = 0;
  bool truetype = false;  // sfnt outlines ("glyf" or collection)
};

struct FontObj {
  FONTOBJ fo{};
  std::shared_ptr<FontFile> file;
  void* face = nullptr;  // FT_Face
  XformObj xform;        // notional (font units) to device
  double emPixels = 0;
  std::vector<uint8_t> ifi;
  struct Glyph {
    GLYPHDATA gd{};
    std::vector<uint8_t> bits;  // GLYPHBITS
    std::unique_ptr<PathObj> outline;
  };
  std::map<HGLYPH, std::unique_ptr<Glyph>> glyphs;
  DWORD codePage = 1252;
  FontObj() = default;
  ~FontObj();
  FontObj(const FontObj&) = delete;
  FontObj& operator=(const FontObj&) = delete;
  Glyph* Get(HGLYPH hg, bool outline);
  // Advance of a glyph in device pixels along the base line.
  double Advance(HGLYPH hg);
  HGLYPH GlyphOf(char32_t ch);
};
// Opens a font: `xform` maps one em (font units / units-per-em) into device pixels.
std::unique_ptr<FontObj> OpenFont(std::shared_ptr<FontFile> file, const double xform[4], FLONG simulations);
FontObj* FontOf(FONTOBJ* fo);
std::shared_ptr<FontFile> LoadFontFile(const std::string& path, const std::string& family);
// A font file over `size` bytes at `data` that `keep` holds alive (no copy is
// made); null when FreeType cannot open it.
std::shared_ptr<FontFile> FontFileFromMemory(std::shared_ptr<const void> keep, const void* data, size_t size);
// A font file of its own copy of `size` bytes at `data`, named `family` (its
// own family name when empty); null when FreeType cannot open it.
std::shared_ptr<FontFile> FontFileFromMemory(const void* data, size_t size, const std::string& family);
struct FontDesign {
  int upem = 2048, ascent = 0, descent = 0;  // design units; descent positive
  bool bold = false, italic = false;
  std::string family;
  bool Has(char32_t ch) const;
  std::shared_ptr<void> face;
};
// The design metrics of a font file; false when it cannot be opened.
bool DesignOf(const FontFile& file, FontDesign* out);

struct StrObj {
  STROBJ so{};
  std::vector<GLYPHPOS> pos;
  std::u16string text;
  FontObj* font = nullptr;
  size_t next = 0;
};

// ---- the graphics host ------------------------------------------------------------------

// A graphics module loaded by file name, with its entry table.
class GraphicsModule {
 public:
  // Loads the module and takes its table: through DrvEnableDriver when it
  // exports one, else through QueryFunctionTblPtr.  Null with `error` set.
  static std::shared_ptr<GraphicsModule> Load(const std::u16string& file, std::string* error);
  ~GraphicsModule();
  PFN Fn(ULONG index) const { return index < fns_.size() ? fns_[index] : nullptr; }
  template <class T>
  T Get(ULONG index) const {
    return reinterpret_cast<T>(reinterpret_cast<void*>(Fn(index)));
  }
  ULONG version() const { return version_; }

 private:
  HMODULE module_ = nullptr;
  std::vector<PFN> fns_;
  ULONG version_ = 0;
  bool enabled_by_entry_ = false;
};

// One device (a PDEV) of a graphics module.
class Device {
 public:
  Device(std::shared_ptr<GraphicsModule> module, HANDLE printer);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  // DrvEnablePDEV and DrvCompletePDEV.
  bool Enable(DEVMODEW* devmode, LPWSTR deviceName);
  // DrvEnableSurface (once).
  bool EnableSurface();
  void DisableSurface();
  GraphicsModule& module() { return *module_; }
  DHPDEV dhpdev() const { return dhpdev_; }
  HDEV hdev() { return reinterpret_cast<HDEV>(this); }
  HANDLE printer() const { return printer_; }
  const GDIINFO& gdiinfo() const { return gdi_; }
  const DEVINFO& devinfo() const { return devinfo_; }
  SURFOBJ* surface() { return surfobj_; }
  FLONG hooks() const;
  bool banding() const;
  const Palette& palette() const { return palette_; }
  HSURF hsurf() const { return hsurf_; }

 private:
  std::shared_ptr<GraphicsModule> module_;
  HANDLE printer_;
  DHPDEV dhpdev_ = nullptr;
  GDIINFO gdi_{};
  DEVINFO devinfo_{};
  Palette palette_;
  HSURF hsurf_ = nullptr;
  SURFOBJ* surfobj_ = nullptr;
  bool enabled_ = false;
};
Device* DeviceOf(HDEV hdev);

// Realises a brush for a device: solid colours in the device palette, hatch
// and pattern brushes through the module's DrvRealizeBrush on demand.
void PrepareBrush(BrushObj& b, Device* dev, SURFOBJ* target);

}  // namespace vx::ddi

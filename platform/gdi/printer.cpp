// Device contexts on printers.  CreateDCW on a printer loads the printer's
// graphics module through the graphics host; documents and pages run the
// spooler job and the module's DrvStartDoc .. DrvEndDoc; drawing calls become
// the DDI calls the module hooked, or the engine's own drawing when it did
// not.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "errhandlingapi.h"
#include "gdi_internal.h"
#include "vx/ddi.h"
#include "vx/gdi_fonts.h"
#include "vx/reset_dc.h"
#include "vx/text.h"
#include "libloaderapi.h"
#include "winddiui.h"
#include "winerror.h"
#include "winspool.h"

namespace vx::gdi {

using ddi::BrushObj;
using ddi::ClipObj;
using ddi::PathObj;

// Draws on printers: logical drawing calls are transformed to device pixels, given a clip and
// brushes, and handed to the graphics module's hooked DDI function or, failing that, to the
// engine's own Eng function. PrinterDc owns what this takes (spooler handle, module, device,
// fonts, kept clip) and moves from idle to document to page and back. On a banded device the
// drawing functions store themselves in a journal together with the DC state of the moment, and
// EndPage runs the journal once for each band. The WINAPI functions at the end keep spooler job,
// graphics module and interface module in step.
struct PrinterDc {
  HANDLE printer = nullptr;
  std::u16string name;
  std::vector<BYTE> devmode;
  std::shared_ptr<ddi::GraphicsModule> module;
  std::unique_ptr<ddi::Device> dev;
  // The printer interface module (the driver's configuration file), told of
  // every step of the DC's documents.
  HMODULE ui = nullptr;
  PFN_DrvDocumentEvent docEvent = nullptr;
  // StartDocW goes from kIdle to kDoc, StartPage to kPage, EndPage back to kDoc and EndDocument to
  // kIdle. Drawing that would reach the surface is refused unless the state is kPage.
  enum State { kIdle, kDoc, kPage } state = kIdle;
  DWORD job = 0;
  // While pathOpen is set the shape functions add to path instead of drawing. pathDone marks an
  // ended path that waits to be filled, stroked or made the clip, each of which uses it up.
  PathObj path;
  bool pathOpen = false, pathDone = false;
  FLOAT miter = 10.0f;
  // Keyed by font file, device matrix and simulation flags (see Realize). The module must hear of
  // each font through DrvDestroyFont before the map is emptied.
  std::map<std::string, std::unique_ptr<ddi::FontObj>> fonts;
  // The DC's clip as the last operation made it: the marks drawn under one
  // clip (a clip is mostly set once for many marks) take it as it is.
  // A clip is kept only once it was met twice running: one that changes at
  // every call (a clip per mark) costs no copies.
  struct MadeClip {
    bool valid = false;
    std::shared_ptr<const std::vector<RECT>> source;  // the DC's clip rectangles
    std::shared_ptr<const PrinterClip> clipPath;
    POINTL band{0, 0};
    RECTL page{0, 0, 0, 0};
    ddi::ClipObj made;
    uint64_t lastMet = 0;  // fingerprint of the clip the last call made
  } madeClip;
  // A banded surface: the page's drawing is kept and drawn again for every
  // band, in coordinates relative to the band's origin.
  std::vector<std::function<void()>> journal;
  // Top left of the band being drawn, in page pixels, and {0, 0} outside a replay. Dev and the
  // clip functions subtract it: a point at page y 1000 lands at y 200 of a band that starts at
  // 800.
  POINTL band{0, 0};
  bool replaying = false;
  // False during a replay, or the calls EndPage runs would append themselves to the journal it is
  // walking instead of drawing.
  bool Journaling() { return dev && dev->banding() && !replaying; }

  SURFOBJ* so() { return dev ? dev->surface() : nullptr; }
  FLONG hooks() { return dev ? dev->hooks() : 0; }
  // Null unless the device set the hook bit and the module has the function; callers then turn to
  // the matching Eng function.
  template <class F>
  F Hooked(ULONG index, FLONG hook) {
    return (hooks() & hook) ? module->Get<F>(index) : nullptr;
  }
  // True once the spooler's job of the document was cancelled (by the
  // driver at its start, or by anyone from the queue): it prints nothing.
  bool JobCancelled() {
    // The first call passes no buffer and is expected to fail with the size needed. Another
    // outcome that leaves need at 0 counts as cancelled, and so does a job that can no longer be
    // read by the second call.
    DWORD need = 0;
    if (GetJobW(printer, job, 1, nullptr, 0, &need) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return !need;
    std::vector<BYTE> buf(need);
    if (!GetJobW(printer, job, 1, buf.data(), need, &need)) return true;
    return (reinterpret_cast<const JOB_INFO_1W*>(buf.data())->Status & JOB_STATUS_DELETING) != 0;
  }
  // Ends the document; a module that could not finish it (its output did
  // not reach the spooler), or a job cancelled meanwhile, fails it, and the
  // job is dropped as an aborted one is.  False then.
  bool EndDocument(bool abort) {
    // An idle DC is a success with nothing more to do, which lets the destructor call this at any
    // stage, even before a module was loaded.
    journal.clear();
    if (state == kIdle) return true;
    bool ok = true;
    if (auto end = module->Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) ok = end(so(), abort ? ED_ABORTDOC : 0) != FALSE;
    // Asked after DrvEndDoc, so a job cancelled while the module wrote its last output is still
    // caught. The state becomes idle whichever way the document ends, so a failed one is not ended
    // twice.
    if (!abort && ok && JobCancelled()) ok = false;
    if (abort || !ok) {
      AbortPrinter(printer);
    } else {
      if (state == kPage) EndPagePrinter(printer);
      EndDocPrinter(printer);
    }
    state = kIdle;
    return ok;
  }
  ~PrinterDc() {
    // The order matters: an open document still needs module, surface and printer handle,
    // DrvDestroyFont needs the module, and the device goes before the module it was made from.
    // module is null when NewPrinterDC gave up early, hence the test.
    EndDocument(true);
    if (auto destroy = module ? module->Get<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont) : nullptr)
      for (auto& [key, font] : fonts) destroy(&font->fo);
    fonts.clear();
    dev.reset();
    module.reset();
    if (ui) FreeLibrary(ui);
    if (printer) ClosePrinter(printer);
  }
  // Without an interface module the answer is DOCUMENTEVENT_UNSUPPORTED, which callers let pass;
  // only DOCUMENTEVENT_FAILURE stops an operation.
  int Event(HDC dc, int event, ULONG cjIn, PVOID in, ULONG cjOut = 0, PVOID out = nullptr) {
    return docEvent ? docEvent(printer, dc, event, cjIn, in, cjOut, out) : DOCUMENTEVENT_UNSUPPORTED;
  }
};

// A clip path as the DC keeps it: the path in page coordinates (28.4),
// kept while the DC's clip is the path's inside.
struct PrinterClip {
  PathObj path;
};

namespace {

// ---- coordinates ----------------------------------------------------------------------------

struct DPoint {
  double x, y;
};

// Logical to device: the world transform, then window to viewport, then the band's origin. With
// window extent 1000, viewport extent 600, origins at 0 and no world transform, x = 500 gives 500
// * 600 / 1000 = 300. A window extent of 0 divides by 1 instead. The result stays fractional;
// callers round it or turn it into 28.4.
DPoint Dev(const Dc& dc, double x, double y) {
  const DcState& s = dc.st;
  double wx = x * s.xf[0] + y * s.xf[2] + s.xf[4];
  double wy = x * s.xf[1] + y * s.xf[3] + s.xf[5];
  POINTL band = dc.printer ? dc.printer->band : POINTL{0, 0};
  return DPoint{(wx - s.winOrg.x) * s.vpExt.cx / (s.winExt.cx ? s.winExt.cx : 1) + s.vpOrg.x - band.x,
                (wy - s.winOrg.y) * s.vpExt.cy / (s.winExt.cy ? s.winExt.cy : 1) + s.vpOrg.y - band.y};
}

// The linear part of logical -> device: {x axis, y axis}.
void Linear(const Dc& dc, double m[4]) {
  // Differences of mapped points drop each translation, the band's included. A plain scale of 2
  // gives {2, 0, 0, 2}; m[1] and m[2] differ from 0 only under rotation or shear.
  DPoint o = Dev(dc, 0, 0), a = Dev(dc, 1, 0), b = Dev(dc, 0, 1);
  m[0] = a.x - o.x;
  m[1] = a.y - o.y;
  m[2] = b.x - o.x;
  m[3] = b.y - o.y;
}

// Pixels to 28.4 fixed point: 2.5 becomes 40. The clamp keeps the product within 1.6e9, which fits
// a 32-bit FIX; a far-off coordinate would overflow without it.
FIX ToFix(double v) { return static_cast<FIX>(std::lround(std::clamp(v, -1.0e8, 1.0e8) * 16.0)); }
POINTFIX Fx(const Dc& dc, double x, double y) {
  DPoint d = Dev(dc, x, y);
  return POINTFIX{ToFix(d.x), ToFix(d.y)};
}

// The extent of the surface in hand, which on a banded device is one band. Clips for the module
// are made against this; PrinterClipPath, which works in page pixels, uses FullPage.
RECTL PageRect(PrinterDc& p) {
  SURFOBJ* so = p.so();
  return so ? RECTL{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy} : RECTL{0, 0, 0, 0};
}

// The printable page in device pixels (a banded surface holds one band of it).
RECTL FullPage(PrinterDc& p) {
  const GDIINFO& gi = p.dev->gdiinfo();
  return RECTL{0, 0, static_cast<LONG>(gi.ulHorzRes), static_cast<LONG>(gi.ulVertRes)};
}

// The DC's clip rectangles relative to the current band.
std::vector<RECT> DcClip(Dc& dc, PrinterDc& p) {
  std::vector<RECT> out = dc.st.ClipRects();
  for (RECT& r : out) {
    r.left -= p.band.x;
    r.right -= p.band.x;
    r.top -= p.band.y;
    r.bottom -= p.band.y;
  }
  return out;
}

// Keeps a drawing call for every band of the page; false when the call is
// to be made now.  The call sees the DC's state as it is now.
template <class F>
bool Journal(Dc& dc, PrinterDc& p, F&& call) {
  if (!p.Journaling()) return false;
  Dc* d = &dc;
  // The state is copied because the DC may get other pens, fonts or a clip before the page ends. A
  // replay swaps the stored state in for the call and puts the current one back. For the same
  // reason call must own what it draws with: callers copy bitmaps, brushes and point arrays, as
  // the originals may be gone by EndPage.
  DcState state = dc.st;
  p.journal.push_back([d, state, call = std::forward<F>(call)]() mutable {
    DcState keep = d->st;
    d->st = state;
    call();
    d->st = keep;
  });
  return true;
}

RECTL Bounds(const RECTFX& b) {
  return RECTL{static_cast<LONG>(std::floor(b.xLeft / 16.0)), static_cast<LONG>(std::floor(b.yTop / 16.0)),
               static_cast<LONG>(std::ceil(b.xRight / 16.0)) + 1, static_cast<LONG>(std::ceil(b.yBottom / 16.0)) + 1};
}

// Whether any visible rectangle of a clip meets `op`.
bool Shows(const ClipObj& c, const RECTL& op) {
  if (c.co.iDComplexity == DC_TRIVIAL) return true;
  // The bounds answer for an operation beside the clip or over all of it.
  const RECTL& b = c.co.rclBounds;
  if (b.left >= op.right || op.left >= b.right || b.top >= op.bottom || op.top >= b.bottom) return false;
  if (op.left <= b.left && op.top <= b.top && op.right >= b.right && op.bottom >= b.bottom) return !c.Rects().empty();
  for (const RECTL& r : c.Rects())
    if (r.left < op.right && op.left < r.right && r.top < op.bottom && op.top < r.bottom) return true;
  return false;
}

// The DC's clip for an operation within `op`: trivial when the operation
// lies inside one visible rectangle.  False when nothing of it would show:
// the module is not called then.
bool MakeClip(Dc& dc, PrinterDc& p, ClipObj& c, const RECTL& op) {
  // The cheapest answer is tried first: no clip at all, an operation inside one visible rectangle,
  // the kept clip, and only then a clip made anew. op and page are relative to the band, while the
  // DC's rectangles are in page pixels.
  RECTL page = PageRect(p);
  auto inside = [&](const RECTL& r) {
    return op.left >= r.left && op.top >= r.top && op.right <= r.right && op.bottom <= r.bottom && op.left >= 0 &&
           op.top >= 0 && op.right <= page.right && op.bottom <= page.bottom;
  };
  if (!dc.st.hasClip) {
    if (inside(page)) {
      c.SetTrivial(page);
      return true;
    }
    c.SetRects({page}, page);
    return Shows(c, op);
  }
  auto shifted = [&](const RECT& r) {
    return RECTL{r.left - p.band.x, r.top - p.band.y, r.right - p.band.x, r.bottom - p.band.y};
  };
  if (op.left >= 0 && op.top >= 0 && op.right <= page.right && op.bottom <= page.bottom) {
    // Shifting op to page pixels once saves shifting each clip rectangle to the band on every
    // call.
    const RECT o{op.left + p.band.x, op.top + p.band.y, op.right + p.band.x, op.bottom + p.band.y};
    for (const RECT& r : dc.st.ClipRects())
      if (o.left >= r.left && o.top >= r.top && o.right <= r.right && o.bottom <= r.bottom) {
        c.SetTrivial(page);
        return true;
      }
  }
  PrinterDc::MadeClip& m = p.madeClip;
  // The kept clip holds only for the same band, surface size, clip path and rectangles. The shared
  // pointer is compared first; SameRects has to walk the lists only when the DC has another
  // vector, which may still have equal contents.
  if (m.valid && m.band.x == p.band.x && m.band.y == p.band.y && std::memcmp(&m.page, &page, sizeof page) == 0 &&
      m.clipPath == dc.st.clipPath && (m.source == dc.st.clip || SameRects(*m.source, dc.st.ClipRects()))) {
    c.SetSameAs(m.made);
    return Shows(c, op);
  }
  // Made afresh.
  auto withPath = [&](ClipObj& made) {
    // A clip of at most one rectangle needs no path. Otherwise the path is copied before it is
    // shifted, since the DC's own stays in page coordinates for the bands to come.
    if (!dc.st.clipPath || made.Rects().size() <= 1) return;
    auto path = std::make_shared<PathObj>(dc.st.clipPath->path);
    if (p.band.x || p.band.y)
      for (auto& r : path->runs)
        for (POINTFIX& pt : r.pts) {
          pt.x -= LTOFX(p.band.x);
          pt.y -= LTOFX(p.band.y);
        }
    made.path = std::move(path);
  };
  // Traced for one clip used three times: on the first call met differs from lastMet and the clip
  // is made straight into c; on the second it matches, so the clip is made in madeClip and shared;
  // on the third the comparison above already hits. Operations inside one visible rectangle return
  // earlier and leave lastMet alone.
  uint64_t met = 1469598103934665603ull;
  auto mix = [&met](int64_t v) { met = (met ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  mix(p.band.x), mix(p.band.y), mix(page.right), mix(page.bottom);
  mix(static_cast<int64_t>(reinterpret_cast<uintptr_t>(dc.st.clipPath.get())));
  // The clip's size and some of its rectangles spread over it: a clip taken
  // for another only costs a kept copy, as the rectangles are compared then.
  const std::vector<RECT>& now = dc.st.ClipRects();
  // The step limits the samples to 16 however long the list is: 100 rectangles give a step of 7
  // and 15 samples.
  const size_t count = now.size(), step = count / 16 + 1;
  mix(static_cast<int64_t>(count));
  for (size_t i = 0; i < count; i += step) {
    const RECT& r = now[i];
    mix(r.left), mix(r.top), mix(r.right), mix(r.bottom);
  }
  if (count) mix(now.back().left), mix(now.back().bottom);
  const bool again = met == m.lastMet;
  m.lastMet = met;
  // A kept clip that is no longer in force gives its memory back.
  m.valid = false;
  m.source.reset();
  m.made = ClipObj{};
  m.clipPath.reset();
  // The DC's own rectangles where they need no shift, shared.
  auto make = [&](ClipObj& made) {
    // The DC's vector is taken over as it is only when its known bounds lie on the surface, which
    // saves walking it. In a band away from the origin a shifted copy is needed instead.
    const RECT& b = dc.st.clipBounds;
    if (!p.band.x && !p.band.y && dc.st.clip && dc.st.clipKnown && !now.empty() && b.left >= page.left &&
        b.top >= page.top && b.right <= page.right && b.bottom <= page.bottom) {
      made.Take(dc.st.clip, b);
    } else if (!p.band.x && !p.band.y && dc.st.clip) {
      made.SetRects(dc.st.clip, page);
    } else {
      std::vector<RECTL> rects(now);
      for (RECTL& r : rects) r = shifted(r);
      made.SetRects(std::move(rects), page);
    }
    withPath(made);
  };
  if (!again) {
    make(c);
    return Shows(c, op);
  }
  // source must not be null while valid is set, as the match above dereferences it; a DC without a
  // vector gets an empty one.
  m.source = dc.st.clip ? dc.st.clip : std::make_shared<const std::vector<RECT>>();
  m.clipPath = dc.st.clipPath;
  m.band = p.band;
  m.page = page;
  make(m.made);
  m.valid = true;
  c.SetSameAs(m.made);
  return Shows(c, op);
}

// ---- brushes, pens and mixes -------------------------------------------------------------------

MIX Mix(Dc& dc) {
  // The low byte is the foreground mix and the next one the background mix. R2_COPYPEN is 13 and
  // R2_NOP 11, so an opaque DC gives 0x0D0D and a transparent one 0x0B0D, which leaves background
  // pixels alone.
  ULONG fore = static_cast<ULONG>(dc.st.rop2);
  ULONG back = dc.st.bkMode == TRANSPARENT ? R2_NOP : fore;
  return fore | (back << 8);
}

ULONG FormatOf(int bpp) {
  switch (bpp) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    default: return BMF_32BPP;
  }
}

// A GDI bitmap as an engine surface, with the palette of its pixels.  A
// surface for one call (`borrow`) shows the bitmap's own pixels, in their own
// row order, where the module only reads them during the call; otherwise
// (and for a bitmap the engine cannot show as it is) it holds a copy.
std::shared_ptr<ddi::Surface> SurfaceOf(const Bitmap& bm, ddi::Palette* pal, bool borrow = false) {
  ddi::Surface* raw = nullptr;
  // A borrowed surface points into bm.bits, so the bitmap must outlive it. The blits hold one for
  // a single call; MakeBrush asks for a copy, because the brush keeps its surface.
  if (borrow && bm.width > 0 && bm.height > 0 && bm.bits) {
    const HBITMAP h = EngCreateBitmap(SIZEL{bm.width, bm.height}, bm.stride, FormatOf(bm.bpp),
                                      bm.bottomUp ? 0 : BMF_TOPDOWN, bm.bits);
    raw = h ? ddi::SurfaceOf(reinterpret_cast<HSURF>(h)) : nullptr;
  }
  if (!raw) {
    auto s = ddi::NewBitmap(std::max(bm.width, 1), std::max(bm.height, 1), FormatOf(bm.bpp), true);
    if (!s) return nullptr;
    // The two row lengths may differ in padding, so the shorter one is copied. lDelta can be
    // negative, hence the abs.
    size_t row = std::min<size_t>(static_cast<size_t>(bm.stride), static_cast<size_t>(std::abs(s->so.lDelta)));
    for (int y = 0; y < bm.height; ++y) std::memcpy(s->Row(y), bm.Row(y), row);
    raw = s.release();
  }
  // The palette tells the XlateObj made later how to read the pixels: a colour table up to 8 bits,
  // 5-5-5 masks at 16 and blue-green-red above that. A bitmap without a table counts as black and
  // white.
  if (bm.bpp <= 8) {
    pal->mode = PAL_INDEXED;
    pal->colors.clear();
    for (const RGBQUAD& q : bm.colors)
      pal->colors.push_back((static_cast<ULONG>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue);
    if (pal->colors.empty()) pal->colors = {0x000000, 0xFFFFFF};
  } else if (bm.bpp == 16) {
    pal->mode = PAL_BITFIELDS;
    pal->red = 0x7C00;
    pal->green = 0x03E0;
    pal->blue = 0x001F;
  } else {
    pal->mode = PAL_BGR;
  }
  return std::shared_ptr<ddi::Surface>(raw, [](ddi::Surface* x) { EngDeleteSurface(x->so.hsurf); });
}

// Colours are resolved now, against the DC as it stands. A null pointer or BS_NULL gives kNull,
// which callers test for, and a pattern style without a bitmap falls through to a solid brush.
// PrepareBrush comes last, as it needs the filled-in brush.
void MakeBrush(Dc& dc, PrinterDc& p, BrushObj& b, const Brush* gb) {
  if (!gb || gb->style == BS_NULL) {
    b.kind = BrushObj::kNull;
  } else if (gb->style == BS_HATCHED) {
    b.kind = BrushObj::kHatch;
    b.color = ResolveColor(dc, gb->color);
    b.back = ResolveColor(dc, dc.st.bkColor);
    b.hatch = gb->hatch;
  } else if ((gb->style == BS_PATTERN || gb->style == BS_DIBPATTERN || gb->style == BS_DIBPATTERNPT) && gb->pattern) {
    b.kind = BrushObj::kPattern;
    ddi::Palette pal;
    b.pattern = SurfaceOf(*gb->pattern, &pal);
    if (gb->pattern->bpp == 1 && gb->style == BS_PATTERN) {
      // Monochrome patterns take the DC's text and background colours.
      COLORREF t = ResolveColor(dc, dc.st.textColor), k = ResolveColor(dc, dc.st.bkColor);
      auto rgb = [](COLORREF c) { return (static_cast<ULONG>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
      // Bit 0 becomes the text colour and bit 1 the background colour. This must come before
      // patternXlate.Set, which takes pal.
      pal.colors = {rgb(t), rgb(k)};
    }
    b.patternXlate.Set(pal, p.dev->palette());
  } else {
    b.kind = BrushObj::kSolid;
    b.color = ResolveColor(dc, gb->dcBrush ? dc.st.dcBrushColor : gb->color);
  }
  ddi::PrepareBrush(b, p.dev.get(), p.so());
}

void SolidBrush(PrinterDc& p, BrushObj& b, COLORREF c) {
  b.kind = BrushObj::kSolid;
  b.color = c & 0xFFFFFF;
  ddi::PrepareBrush(b, p.dev.get(), p.so());
}

// la.pstyle points into style, so a PenAttrs must not be copied: the copy would still point at the
// first one's vector. visible stays false for a null pen, and cosmeticSolid marks the plain thin
// pen that may go to DrvLineTo.
struct PenAttrs {
  BrushObj brush;
  LINEATTRS la{};
  std::vector<FLOAT_LONG> style;
  ddi::XformObj xform;
  bool visible = false;
  bool cosmeticSolid = false;
  double deviceWidth = 1;
};

void MakePen(Dc& dc, PrinterDc& p, PenAttrs& a) {
  const Pen* pen = dc.st.pen.get();
  if (!pen || pen->style == PS_NULL) return;
  a.visible = true;
  SolidBrush(p, a.brush, ResolveColor(dc, pen->dcPen ? dc.st.dcPenColor : pen->color));
  DWORD full = pen->ext ? pen->fullStyle : static_cast<DWORD>(pen->style);
  // An extended pen states its type itself. A plain pen is geometric when wider than 1 and
  // otherwise a cosmetic line of width 1, whatever the scale.
  bool geometric = pen->ext ? (full & PS_TYPE_MASK) == PS_GEOMETRIC : pen->width > 1;
  double m[4];
  Linear(dc, m);
  a.xform.m[0] = m[0];
  a.xform.m[1] = m[1];
  a.xform.m[2] = m[2];
  a.xform.m[3] = m[3];
  int style = pen->style;
  if (geometric) {
    a.la.fl = LA_GEOMETRIC;
    a.la.elWidth.e = static_cast<FLOATL>(pen->width);
    DWORD join = full & PS_JOIN_MASK, cap = full & PS_ENDCAP_MASK;
    a.la.iJoin = join == PS_JOIN_BEVEL ? JOIN_BEVEL : join == PS_JOIN_MITER ? JOIN_MITER : JOIN_ROUND;
    a.la.iEndCap = cap == PS_ENDCAP_SQUARE ? ENDCAP_SQUARE : cap == PS_ENDCAP_FLAT ? ENDCAP_BUTT : ENDCAP_ROUND;
    a.la.eMiterLimit = p.miter;
    // The root of the determinant is the geometric mean of the two axis scales, so a pen of 3
    // units at scale 2 is 6 pixels wide. The module gets the logical width together with xform
    // instead.
    a.deviceWidth = pen->width * std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
  } else {
    a.la.elWidth.l = 1;
    a.la.iJoin = JOIN_ROUND;
    a.la.iEndCap = ENDCAP_ROUND;
  }
  std::vector<double> dashes;
  switch (style) {
    case PS_DASH: dashes = {18, 6}; break;
    case PS_DOT: dashes = {3, 3}; break;
    case PS_DASHDOT: dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_USERSTYLE:
      for (DWORD d : pen->userStyle) dashes.push_back(d);
      break;
    case PS_ALTERNATE: a.la.fl |= LA_ALTERNATE; break;
    default: break;
  }
  if (!dashes.empty()) {
    a.la.fl |= LA_STYLED;
    // Geometric dashes grow with the pen, the table being set for a width of 3: PS_DASH at width 6
    // gives 36 and 12. User styles are taken unscaled. Cosmetic dashes go into the integer member
    // of the union, so reading the wrong member would give nonsense lengths.
    for (double d : dashes) {
      FLOAT_LONG v;
      if (geometric)
        v.e = static_cast<FLOATL>(style == PS_USERSTYLE ? d : d * pen->width / 3.0);
      else
        v.l = static_cast<LONG>(d);
      a.style.push_back(v);
    }
    a.la.cstyle = static_cast<ULONG>(a.style.size());
    // Set only after the last push_back, since growing the vector may move its data.
    a.la.pstyle = a.style.data();
  }
  a.cosmeticSolid = !geometric && dashes.empty() && !(a.la.fl & LA_ALTERNATE);
}

// ---- sending paths to the module -------------------------------------------------------------------

bool DrawPath(Dc& dc, PrinterDc& p, PathObj& path, bool fill, bool stroke) {
  path.Finish();
  if (path.runs.empty()) return true;
  if (p.Journaling()) {
    // Paths are kept in page coordinates and moved to each band's origin.
    PathObj kept = path;
    return Journal(dc, p, [&dc, &p, kept, fill, stroke]() mutable {
      for (auto& r : kept.runs)
        for (POINTFIX& pt : r.pts) {
          pt.x -= LTOFX(p.band.x);
          pt.y -= LTOFX(p.band.y);
        }
      DrawPath(dc, p, kept, fill, stroke);
    });
  }
  SURFOBJ* so = p.so();
  if (!so || p.state != PrinterDc::kPage) return false;
  PenAttrs pen;
  if (stroke) MakePen(dc, p, pen);
  BrushObj brush;
  if (fill) MakeBrush(dc, p, brush, dc.st.brush.get());
  bool doFill = fill && brush.kind != BrushObj::kNull;
  bool doStroke = stroke && pen.visible;
  // Nothing to draw with counts as success, and so does a clip that hides the whole path.
  if (!doFill && !doStroke) return true;
  RECTL bounds = Bounds(path.Bounds());
  LONG pad = static_cast<LONG>(std::ceil(pen.deviceWidth / 2)) + 1;
  RECTL op{bounds.left - pad, bounds.top - pad, bounds.right + pad, bounds.bottom + pad};
  ClipObj clip;
  if (!MakeClip(dc, p, clip, op)) return true;
  POINTL org = dc.st.brushOrg;
  MIX mix = Mix(dc);
  FLONG mode = dc.st.polyFill == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  if (doFill && doStroke) {
    // The combined call is tried only when both parts are wanted, and its answer is final. Without
    // that hook the fill goes out first, so the outline lies on top of it.
    if (auto sf = p.Hooked<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath, HOOK_STROKEANDFILLPATH)) {
      path.next = 0;
      return sf(so, &path.po, &clip.co, &pen.xform.xo, &pen.brush.bo, &pen.la, &brush.bo, &org, mix, mode);
    }
  }
  bool ok = true;
  if (doFill) {
    path.next = 0;
    if (auto f = p.Hooked<PFN_DrvFillPath>(INDEX_DrvFillPath, HOOK_FILLPATH))
      ok = f(so, &path.po, &clip.co, &brush.bo, &org, mix, mode) && ok;
    else
      ok = EngFillPath(so, &path.po, &clip.co, &brush.bo, &org, mix, mode) && ok;
  }
  if (doStroke) {
    // The fill may have walked the same path already, so reading starts over.
    path.next = 0;
    MIX pmix = static_cast<ULONG>(dc.st.rop2) | (static_cast<ULONG>(dc.st.rop2) << 8);
    // A single cosmetic solid segment goes to DrvLineTo when the module takes it.
    bool single = path.runs.size() == 1 && path.runs[0].pts.size() == 2 && !(path.runs[0].flags & PD_BEZIERS) &&
                  !(path.runs[0].flags & PD_CLOSEFIGURE);
    auto line = p.Hooked<PFN_DrvLineTo>(INDEX_DrvLineTo, HOOK_LINETO);
    const POINTFIX* pts = path.runs[0].pts.data();
    // DrvLineTo takes whole pixels, so the low four bits of each 28.4 coordinate must be 0: 160 is
    // pixel 10, while 168 is 10.5 and goes out as a path. runs[0] exists here because an empty
    // path returned at the top.
    bool integral = single && !(pts[0].x & 15) && !(pts[0].y & 15) && !(pts[1].x & 15) && !(pts[1].y & 15);
    if (single && integral && pen.cosmeticSolid && line) {
      RECTL b = bounds;
      ok = line(so, &clip.co, &pen.brush.bo, pts[0].x / 16, pts[0].y / 16, pts[1].x / 16, pts[1].y / 16, &b, pmix) && ok;
    } else if (auto s = p.Hooked<PFN_DrvStrokePath>(INDEX_DrvStrokePath, HOOK_STROKEPATH)) {
      ok = s(so, &path.po, &clip.co, &pen.xform.xo, &pen.brush.bo, &org, &pen.la, pmix) && ok;
    } else {
      ok = EngStrokePath(so, &path.po, &clip.co, &pen.xform.xo, &pen.brush.bo, &org, &pen.la, pmix) && ok;
    }
  }
  return ok;
}

// Adds a shape to the open path bracket, or draws it.
bool Shape(Dc& dc, PrinterDc& p, PathObj& shape, bool fill) {
  // Inside a bracket nothing is drawn. current moves along with the added runs, so the next figure
  // can go on from there.
  if (p.pathOpen) {
    shape.Finish();
    for (auto& r : shape.runs) p.path.runs.push_back(r);
    p.path.current = shape.current;
    return true;
  }
  return DrawPath(dc, p, shape, fill, true);
}

PrinterDc* Of(Dc& dc) { return dc.printer.get(); }

// ---- fonts ----------------------------------------------------------------------------------

struct FaceEntry {
  std::shared_ptr<ddi::FontFile> file;
  ddi::FontDesign design;
};

std::map<std::u16string, std::vector<FaceEntry>>& PrivateFonts() {
  // Allocated once and never freed, so no destructor runs at program exit. Keys are names in
  // FoldAscii form, and the entries under one name are its styles.
  static auto* m = new std::map<std::u16string, std::vector<FaceEntry>>;
  return *m;
}

std::string FontDir() {
  const char* env = std::getenv("VX_FONT_DIR");
  return env && *env ? env : "/usr/share/fonts/truetype/dejavu";
}

constexpr const char* kCjkFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

const FaceEntry* SystemFace(const std::string& path) {
  // Failures are cached too, as an entry without a file, so a missing font is tried once. Returned
  // pointers stay valid because map nodes do not move and nothing is erased here.
  static auto* cache = new std::map<std::string, FaceEntry>;
  auto it = cache->find(path);
  if (it != cache->end()) return it->second.file ? &it->second : nullptr;
  FaceEntry e;
  e.file = ddi::LoadFontFile(path, "");
  if (e.file && ddi::DesignOf(*e.file, &e.design)) {
    e.file->name = e.design.family;
  } else {
    e.file = nullptr;
  }
  auto& slot = (*cache)[path] = std::move(e);
  return slot.file ? &slot : nullptr;
}

const FaceEntry* ResolveFace(const LOGFONTW& lf) {
  // The search widens step by step: a private font of that name, the CJK face for certain charsets
  // and names, then a DejaVu family picked by name or, when the name is empty, by pitch and
  // family.
  std::u16string face = vx::FoldAscii(std::u16string_view(lf.lfFaceName, vx::WLen(lf.lfFaceName) < LF_FACESIZE
                                                                               ? vx::WLen(lf.lfFaceName)
                                                                               : LF_FACESIZE));
  bool bold = lf.lfWeight >= FW_SEMIBOLD, italic = lf.lfItalic != 0;
  auto it = PrivateFonts().find(face);
  if (it != PrivateFonts().end() && !it->second.empty()) {
    // The exact style wins; otherwise the font added last stands in, and PrinterText simulates a
    // missing bold or italic.
    for (auto& e : it->second)
      if (e.design.bold == bold && e.design.italic == italic) return &e;
    return &it->second.back();
  }
  std::string f = vx::ToUtf8(face);
  auto has = [&](const char* s) { return f.find(s) != std::string::npos; };
  bool cjkCharset = lf.lfCharSet == SHIFTJIS_CHARSET || lf.lfCharSet == 129 || lf.lfCharSet == 130 ||
                    lf.lfCharSet == 134 || lf.lfCharSet == 136;
  if (cjkCharset || has("droid") || has("mincho") || has("gothic") || has("ming") || has("song") || has("hei") ||
      has("batang") || has("gulim")) {
    if (const FaceEntry* e = SystemFace(kCjkFont)) return e;
  }
  int fam = lf.lfPitchAndFamily & 0xF0;
  std::string base = "DejaVuSans", boldS = "-Bold", italicS = "-Oblique";
  if (has("mono") || has("courier") || has("fixed") || (f.empty() && ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || fam == FF_MODERN))) {
    base = "DejaVuSansMono";
  } else if (!has("sans") && (has("times") || has("serif") || has("roman") || has("georgia") || (f.empty() && fam == FF_ROMAN))) {
    // Names with "sans" were ruled out in the test, because "sans serif" contains "serif" as well.
    base = "DejaVuSerif";
    italicS = "-Italic";
  }
  // For bold italic the second suffix loses its hyphen, giving -BoldOblique or, for the serif
  // family, -BoldItalic. If that file cannot be loaded, the regular face of the family is used.
  std::string style = bold && italic ? boldS + italicS.substr(1) : bold ? boldS : italic ? italicS : "";
  if (const FaceEntry* e = SystemFace(FontDir() + "/" + base + style + ".ttf")) return e;
  return SystemFace(FontDir() + "/" + base + ".ttf");
}

std::u32string Decode(std::u16string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A surrogate pair becomes one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A lone surrogate is passed on as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

ddi::FontObj* Realize(PrinterDc& p, const FaceEntry& face, const double m[4], FLONG sims) {
  char key[160];
  // The matrix is part of the key, to four decimals, so the same face at another size or angle is
  // a font of its own. The pointer returned belongs to p.fonts and dies with its entry; a failed
  // open is not remembered.
  std::snprintf(key, sizeof key, "%p %.4f %.4f %.4f %.4f %x", static_cast<void*>(face.file.get()), m[0], m[1], m[2],
                m[3], sims);
  auto it = p.fonts.find(key);
  if (it != p.fonts.end()) return it->second.get();
  auto f = ddi::OpenFont(face.file, m, sims);
  if (!f) return nullptr;
  auto* raw = f.get();
  p.fonts[key] = std::move(f);
  return raw;
}

}  // namespace

// ---- the printer DC and its document -----------------------------------------------------------

namespace {

// The device capabilities a printer DC answers: those of its device.
void TakeDeviceCaps(Dc& dc, ddi::Device& dev) {
  // The values are copied into the closure, which then needs no device: ResetDCW replaces the
  // device and calls this again. NUMCOLORS too large for an int is reported as -1, and both dpi
  // values are at least 1 so that a division by them cannot fail.
  GDIINFO gi = dev.gdiinfo();
  FLONG caps = dev.devinfo().flGraphicsCaps;
  FLONG hooks = dev.hooks();
  dc.caps = [gi, caps, hooks](int index) -> int {
    switch (index) {
      case DRIVERVERSION: return 0x4000;
      case TECHNOLOGY: return static_cast<int>(gi.ulTechnology);
      case HORZSIZE: return static_cast<int>(gi.ulHorzSize);
      case VERTSIZE: return static_cast<int>(gi.ulVertSize);
      case HORZRES: return static_cast<int>(gi.ulHorzRes);
      case VERTRES: return static_cast<int>(gi.ulVertRes);
      case BITSPIXEL: return static_cast<int>(gi.cBitsPixel);
      case PLANES: return static_cast<int>(gi.cPlanes);
      case NUMCOLORS: return gi.ulNumColors > 0x7FFFFFFF ? -1 : static_cast<int>(gi.ulNumColors);
      case NUMBRUSHES:
      case NUMPENS: return -1;
      case ASPECTX: return static_cast<int>(gi.ulAspectX);
      case ASPECTY: return static_cast<int>(gi.ulAspectY);
      case ASPECTXY: return static_cast<int>(gi.ulAspectXY);
      case LOGPIXELSX: return static_cast<int>(gi.ulLogPixelsX);
      case LOGPIXELSY: return static_cast<int>(gi.ulLogPixelsY);
      case PHYSICALWIDTH: return gi.szlPhysSize.cx;
      case PHYSICALHEIGHT: return gi.szlPhysSize.cy;
      case PHYSICALOFFSETX: return gi.ptlPhysOffset.x;
      case PHYSICALOFFSETY: return gi.ptlPhysOffset.y;
      case TEXTCAPS: return static_cast<int>(gi.flTextCaps);
      case CLIPCAPS: return 1;
      case COLORRES: return 24;
      case CURVECAPS: return (caps & GCAPS_BEZIERS) ? 0xFF : 0;
      case LINECAPS:
      case POLYGONALCAPS: return 0xFF;
      case RASTERCAPS:
        return RC_BITBLT | RC_BANDING | RC_SCALING | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV |
               ((hooks & HOOK_STRETCHBLT) ? RC_STRETCHBLT | RC_STRETCHDIB : RC_STRETCHBLT | RC_STRETCHDIB);
      case SHADEBLENDCAPS: return static_cast<int>(gi.flShadeBlend);
      default: return 0;
    }
  };
  dc.dpiX = std::max(1, static_cast<int>(gi.ulLogPixelsX));
  dc.dpiY = std::max(1, static_cast<int>(gi.ulLogPixelsY));
}

// Makes the DC in `p`; null with the last error set when it cannot be made.
HDC NewPrinterDC(std::shared_ptr<PrinterDc>& p, LPCWSTR device, const DEVMODEW* devmode) {
  // p is an out parameter so that a half-made PrinterDc outlives a failed return; CreatePrinterDC
  // saves the last error before the destructor undoes what was opened.
  if (!device || !*device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  p = std::make_shared<PrinterDc>();
  p->name = vx::WView(device);
  if (!OpenPrinterW(const_cast<LPWSTR>(device), &p->printer, nullptr)) {
    p->printer = nullptr;
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  DWORD need = 0;
  // The first call only asks for the size. The strings of driverInfo are reached through buf, so
  // buf has to live until pName is last used below.
  GetPrinterDriverW(p->printer, nullptr, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need ? need : 1);
  if (!need || !GetPrinterDriverW(p->printer, nullptr, 2, buf.data(), need, &need)) return nullptr;
  auto* driverInfo = reinterpret_cast<DRIVER_INFO_2W*>(buf.data());
  std::u16string driverPath(vx::WView(driverInfo->pDriverPath));
  if (driverInfo->pConfigFile && *driverInfo->pConfigFile) {
    p->ui = LoadLibraryW(driverInfo->pConfigFile);
    // An interface module that is there but cannot be loaded fails the DC,
    // with the load's reason: its document events would be lost.
    if (!p->ui && GetFileAttributesW(driverInfo->pConfigFile) != INVALID_FILE_ATTRIBUTES) return nullptr;
    if (p->ui)
      p->docEvent = reinterpret_cast<PFN_DrvDocumentEvent>(
          reinterpret_cast<void*>(GetProcAddress(p->ui, "DrvDocumentEvent")));
  }
  if (p->docEvent) {
    // The interface module may hand back the DEVMODE the DC is made from.
    DOCEVENT_CREATEDCPRE pre{driverInfo->pName, const_cast<LPWSTR>(device), const_cast<DEVMODEW*>(devmode), FALSE};
    DEVMODEW* replacement = nullptr;
    if (p->Event(nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof replacement, &replacement) ==
        DOCUMENTEVENT_FAILURE) {
      SetLastError(ERROR_CANCELLED);
      return nullptr;
    }
    if (replacement) devmode = replacement;
  }
  if (devmode) {
    // The record carries its own size: one that cannot be a DEVMODE is refused.
    if (devmode->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || devmode->dmSize > sizeof(DEVMODEW)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // The driver's private bytes follow the public part and must come along: a dmSize of 220 with
    // 1000 extra makes 1220 bytes. The copy frees the DC from memory of the caller or the
    // interface module.
    size_t size = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
    p->devmode.assign(reinterpret_cast<const BYTE*>(devmode), reinterpret_cast<const BYTE*>(devmode) + size);
  } else {
    need = 0;
    // Without a DEVMODE the printer's own is taken. If there is none either, the vector stays
    // empty and the device is enabled with null.
    GetPrinterW(p->printer, 2, nullptr, 0, &need);
    std::vector<BYTE> pi(need ? need : 1);
    if (need && GetPrinterW(p->printer, 2, pi.data(), need, &need)) {
      auto* info = reinterpret_cast<PRINTER_INFO_2W*>(pi.data());
      if (info->pDevMode) {
        size_t size = static_cast<size_t>(info->pDevMode->dmSize) + info->pDevMode->dmDriverExtra;
        p->devmode.assign(reinterpret_cast<BYTE*>(info->pDevMode), reinterpret_cast<BYTE*>(info->pDevMode) + size);
      }
    }
  }
  std::string error;
  p->module = ddi::GraphicsModule::Load(driverPath, &error);
  if (!p->module) return nullptr;  // with the load's reason
  // The DC enters the object table only after the device and its surface were both enabled, so a
  // failure has no handle to take back.
  p->dev = std::make_unique<ddi::Device>(p->module, p->printer);
  DEVMODEW* dm = p->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(p->devmode.data());
  if (!p->dev->Enable(dm, p->name.data()) || !p->dev->EnableSurface()) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return nullptr;
  }
  GDI_LOCK;
  auto dc = std::make_shared<Dc>();
  dc->printer = p;
  TakeDeviceCaps(*dc, *p->dev);
  auto st = dc;
  HDC h = static_cast<HDC>(AddObject(dc));
  // Stock objects as every new DC has them.
  SelectObject(h, GetStockObject(BLACK_PEN));
  SelectObject(h, GetStockObject(WHITE_BRUSH));
  SelectObject(h, GetStockObject(SYSTEM_FONT));
  DEVMODEW* made = dm;
  p->Event(h, DOCUMENTEVENT_CREATEDCPOST, sizeof made, &made);
  return h;
}

}  // namespace

HDC CreatePrinterDC(LPCWSTR device, const DEVMODEW* devmode) {
  std::shared_ptr<PrinterDc> p;
  if (HDC dc = NewPrinterDC(p, device, devmode)) return dc;
  // The reason outlives the clean-up of what was made (the driver's modules
  // may clear it as they unload); a failure always has one.
  const DWORD error = GetLastError();
  p.reset();
  SetLastError(error ? error : ERROR_BAD_DRIVER_LEVEL);
  return nullptr;
}

void PrinterDcDeleting(Dc& dc, HDC h) {
  if (dc.printer) dc.printer->Event(h, DOCUMENTEVENT_DELETEDC, 0, nullptr);
}

bool PrinterPathOpen(Dc& dc) { return dc.printer && dc.printer->pathOpen; }

bool PrinterMoveTo(Dc& dc, POINT to) {
  PrinterDc* p = Of(dc);
  // Outside a bracket there is nothing to do: StartFigure reads dc.st.cur when a figure begins
  // there.
  if (p->pathOpen) p->path.MoveTo(Fx(dc, to.x, to.y));
  return true;
}

namespace {
// A figure starts at the current position (a path already open goes on from
// its last point) or at its own first point, which it then consumes.
template <class Count>
void StartFigure(Dc& dc, PrinterDc& p, PathObj& path, bool fromCurrent, const POINT*& pts, Count& count) {
  // A local path needs a MoveTo, and so does a bracket with no figure in progress. pts and count
  // are references: when the first point serves as the start they step past it, so the caller's
  // loop sees only the points left. pts must then hold at least one point.
  if (fromCurrent) {
    if (!p.pathOpen || !path.open) path.MoveTo(Fx(dc, dc.st.cur.x, dc.st.cur.y));
  } else {
    path.MoveTo(Fx(dc, pts[0].x, pts[0].y));
    ++pts;
    --count;
  }
}
}  // namespace

bool PrinterLines(Dc& dc, const POINT* pts, int count, bool closed, bool fromCurrent) {
  PrinterDc* p = Of(dc);
  PathObj local;
  // Inside a bracket the points join the DC's path and nothing is drawn. closed decides both the
  // closing edge and the fill, so an open polyline gets the pen only.
  PathObj& path = p->pathOpen ? p->path : local;
  StartFigure(dc, *p, path, fromCurrent, pts, count);
  for (int i = 0; i < count; ++i) path.LineTo(Fx(dc, pts[i].x, pts[i].y));
  if (closed) path.Close();
  if (p->pathOpen) return true;
  return DrawPath(dc, *p, path, closed, true);
}

bool PrinterPolyPolygon(Dc& dc, const POINT* pts, const INT* counts, int polygons) {
  PrinterDc* p = Of(dc);
  PathObj local;
  PathObj& path = p->pathOpen ? p->path : local;
  // pts runs through one array: counts {3, 4} use points 0 to 2 and then 3 to 6. The figures share
  // one path so that the fill mode acts across them; drawn singly, overlaps would be filled even
  // in alternate mode.
  for (int i = 0; i < polygons; ++i) {
    path.MoveTo(Fx(dc, pts[0].x, pts[0].y));
    for (int k = 1; k < counts[i]; ++k) path.LineTo(Fx(dc, pts[k].x, pts[k].y));
    path.Close();
    pts += counts[i];
  }
  if (p->pathOpen) return true;
  return DrawPath(dc, *p, path, true, true);
}

bool PrinterBeziers(Dc& dc, const POINT* pts, DWORD count, bool fromCurrent) {
  PrinterDc* p = Of(dc);
  PathObj local;
  PathObj& path = p->pathOpen ? p->path : local;
  StartFigure(dc, *p, path, fromCurrent, pts, count);
  // Each curve takes two control points and an end point. Seven points with their own start leave
  // six, so two curves; one or two points left over are dropped.
  for (DWORD i = 0; i + 2 < count; i += 3)
    path.BezierTo(Fx(dc, pts[i].x, pts[i].y), Fx(dc, pts[i + 1].x, pts[i + 1].y), Fx(dc, pts[i + 2].x, pts[i + 2].y));
  if (p->pathOpen) return true;
  return DrawPath(dc, *p, path, false, true);
}

bool PrinterRectangle(Dc& dc, const RECT& r) {
  PrinterDc* p = Of(dc);
  bool noPen = !dc.st.pen || dc.st.pen->style == PS_NULL;
  double m[4];
  Linear(dc, m);
  // Only without rotation or shear is the rectangle still upright on the device. The short cut
  // then leaves out the last column and row: 0, 0, 10, 10 fills 0 to 9 both ways. A bracket needs
  // the outline, so it is not taken there.
  bool axis = m[1] == 0 && m[2] == 0;
  if (!p->pathOpen && noPen && axis) {
    // Without a pen, an upright rectangle is a pattern fill of its inside.
    return PrinterFillRect(dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, dc.st.brush.get(), PATCOPY);
  }
  PathObj s;
  s.MoveTo(Fx(dc, r.left, r.top));
  s.LineTo(Fx(dc, r.right, r.top));
  s.LineTo(Fx(dc, r.right, r.bottom));
  s.LineTo(Fx(dc, r.left, r.bottom));
  s.Close();
  return Shape(dc, *p, s, true);
}

namespace {
// An ellipse quarter by quarter as Béziers, starting at the right.
void AddEllipse(Dc& dc, PathObj& s, double l, double t, double r, double b) {
  // k is the share of each radius at which the control points sit. The box 0, 0, 100, 50 has
  // centre (50, 25) and radii 50 and 25, so the first curve leaves (100, 25) through (100, 38.8)
  // and (77.6, 50) to reach (50, 50). Mapping each point by itself keeps the shape right under
  // rotation.
  const double k = 0.5522847498;
  double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  s.MoveTo(Fx(dc, cx + rx, cy));
  s.BezierTo(Fx(dc, cx + rx, cy + k * ry), Fx(dc, cx + k * rx, cy + ry), Fx(dc, cx, cy + ry));
  s.BezierTo(Fx(dc, cx - k * rx, cy + ry), Fx(dc, cx - rx, cy + k * ry), Fx(dc, cx - rx, cy));
  s.BezierTo(Fx(dc, cx - rx, cy - k * ry), Fx(dc, cx - k * rx, cy - ry), Fx(dc, cx, cy - ry));
  s.BezierTo(Fx(dc, cx + k * rx, cy - ry), Fx(dc, cx + rx, cy - k * ry), Fx(dc, cx + rx, cy));
  s.Close();
}
}  // namespace

bool PrinterEllipse(Dc& dc, const RECT& r) {
  PathObj s;
  AddEllipse(dc, s, r.left, r.top, r.right, r.bottom);
  return Shape(dc, *Of(dc), s, true);
}

bool PrinterRoundRect(Dc& dc, const RECT& r, int ew, int eh) {
  // A corner radius is half the given size but at most half the side: 40 on a rectangle 30 wide
  // gives 15, not 20, so neighbouring corners meet instead of crossing.
  double rx = std::min(std::abs(ew) / 2.0, std::abs(r.right - r.left) / 2.0);
  double ry = std::min(std::abs(eh) / 2.0, std::abs(r.bottom - r.top) / 2.0);
  const double k = 0.5522847498;
  double l = r.left, t = r.top, rr = r.right, b = r.bottom;
  PathObj s;
  s.MoveTo(Fx(dc, l + rx, t));
  s.LineTo(Fx(dc, rr - rx, t));
  s.BezierTo(Fx(dc, rr - rx + k * rx, t), Fx(dc, rr, t + ry - k * ry), Fx(dc, rr, t + ry));
  s.LineTo(Fx(dc, rr, b - ry));
  s.BezierTo(Fx(dc, rr, b - ry + k * ry), Fx(dc, rr - rx + k * rx, b), Fx(dc, rr - rx, b));
  s.LineTo(Fx(dc, l + rx, b));
  s.BezierTo(Fx(dc, l + rx - k * rx, b), Fx(dc, l, b - ry + k * ry), Fx(dc, l, b - ry));
  s.LineTo(Fx(dc, l, t + ry));
  s.BezierTo(Fx(dc, l, t + ry - k * ry), Fx(dc, l + rx - k * rx, t), Fx(dc, l + rx, t));
  s.Close();
  return Shape(dc, *Of(dc), s, true);
}

bool PrinterPathBracket(Dc& dc, int op) {
  PrinterDc* p = Of(dc);
  // 0 opens a bracket and drops any earlier path, 1 ends it and keeps the path for
  // PrinterFinishPath or PrinterClipPath, 2 throws it away, and other values close the current
  // figure. Ending and closing fail without an open bracket.
  switch (op) {
    case 0:
      p->path = PathObj{};
      p->pathOpen = true;
      p->pathDone = false;
      return true;
    case 1:
      if (!p->pathOpen) return false;
      p->pathOpen = false;
      p->pathDone = true;
      p->path.Finish();
      return true;
    case 2:
      p->path = PathObj{};
      p->pathOpen = p->pathDone = false;
      return true;
    default:
      if (!p->pathOpen) return false;
      p->path.Close();
      return true;
  }
}

bool PrinterFinishPath(Dc& dc, bool fill, bool stroke) {
  PrinterDc* p = Of(dc);
  // Only an ended path can be drawn, and only once: it is moved out and pathDone cleared before
  // the drawing, whatever comes of that.
  if (p->pathOpen || !p->pathDone) return false;
  PathObj path = std::move(p->path);
  p->path = PathObj{};
  p->pathDone = false;
  // A fill closes open figures, so a stroke made together with it draws the closing edges too.
  if (fill)
    for (auto& r : path.runs)
      if (r.flags & PD_ENDSUBPATH) r.flags |= PD_CLOSEFIGURE;
  return DrawPath(dc, *p, path, fill, stroke);
}

bool PrinterClipPath(Dc& dc, int mode) {
  PrinterDc* p = Of(dc);
  if (p->pathOpen || !p->pathDone) return false;
  PathObj path = std::move(p->path);
  p->path = PathObj{};
  p->pathDone = false;
  path.Finish();
  // The path's inside as banded rectangles of device pixels.
  bool winding = dc.st.polyFill == WINDING;
  bool multiWound = false;
  RECTL page = FullPage(*p);
  const RECT whole{page.left, page.top, page.right, page.bottom};
  RECT box;
  std::vector<RECT> rects = FiguresToRects(path.Flatten(), winding, whole, &multiWound, &box);
  // The new clip is the inside itself where the clip so far is one
  // rectangle around it (the rectangles come in bands inside the page).
  bool alone = mode == RGN_COPY;
  // This may refer into the clip the DC holds now, so what is taken from it must be done before
  // dc.st.clip is replaced below.
  const std::vector<RECT>& before = dc.st.ClipRects();
  if (mode == RGN_AND && (!dc.st.hasClip || before.size() == 1)) {
    const RECT& around = dc.st.hasClip ? before[0] : whole;
    alone = std::all_of(rects.begin(), rects.end(), [&around](const RECT& r) {
      return r.left >= around.left && r.top >= around.top && r.right <= around.right && r.bottom <= around.bottom;
    });
  }
  // The module is handed the path itself while the clip is exactly its
  // inside and the path's even-odd inside is that too (a module fills
  // clip paths even-odd, as the regions they stand for are).
  std::shared_ptr<PrinterClip> kept;
  if (rects.size() > 1 && !(winding && multiWound)) {
    kept = std::make_shared<PrinterClip>();
    for (auto& r : path.runs)
      if (r.flags & PD_ENDSUBPATH) r.flags |= PD_CLOSEFIGURE;
    kept->path = std::move(path);
  }
  if (alone) {
    dc.st.clip = std::make_shared<const std::vector<RECT>>(std::move(rects));
    dc.st.clipKnown = true;
    dc.st.clipBounds = box;
  } else {
    std::vector<RECT> combined = CombineRects(dc.st.hasClip ? before : std::vector<RECT>{whole}, rects, mode);
    // The older clip may have cut into the path's inside. The path would then cover more than the
    // rectangles, and a module filling it would draw outside the clip.
    if (kept && !SameRects(combined, rects)) kept.reset();
    dc.st.clip = std::make_shared<const std::vector<RECT>>(std::move(combined));
    // Only the branch above has a box that fits its rectangles; with clipKnown off, MakeClip does
    // not rely on clipBounds.
    dc.st.clipKnown = false;
  }
  dc.st.hasClip = true;
  dc.st.clipPath = std::move(kept);
  return true;
}

bool PrinterFillRect(Dc& dc, const RECT& r, const Brush* gb, DWORD rop) {
  PrinterDc* p = Of(dc);
  if (p->Journaling()) {
    std::shared_ptr<Brush> brush = gb ? std::make_shared<Brush>(*gb) : nullptr;
    return Journal(dc, *p, [&dc, r, brush, rop] { PrinterFillRect(dc, r, brush.get(), rop); });
  }
  SURFOBJ* so = p->so();
  if (!so || p->state != PrinterDc::kPage) return false;
  DPoint a = Dev(dc, r.left, r.top), b = Dev(dc, r.right, r.bottom);
  // Corners are sorted after the mapping because a mirrored axis swaps them. Edges are rounded
  // rather than widened, so rectangles that share an edge in logical units share it in pixels too.
  RECTL d{static_cast<LONG>(std::lround(std::min(a.x, b.x))), static_cast<LONG>(std::lround(std::min(a.y, b.y))),
          static_cast<LONG>(std::lround(std::max(a.x, b.x))), static_cast<LONG>(std::lround(std::max(a.y, b.y)))};
  if (d.left >= d.right || d.top >= d.bottom) return true;
  BrushObj brush;
  MakeBrush(dc, *p, brush, gb);
  // Bits 16 to 23 of the rop hold the ROP3 index. Its high nibble is the result for a set pattern
  // bit and its low nibble for a clear one, so a brush is needed when they differ: PATCOPY, 0xF0,
  // needs one and BLACKNESS, 0x00, does not. With no mask the index serves both halves of the
  // ROP4: 0xF0F0.
  uint8_t rop3 = static_cast<uint8_t>(rop >> 16);
  if (brush.kind == BrushObj::kNull && ((rop3 >> 4) ^ rop3) & 0x0F) return true;  // nothing to paint with
  ClipObj clip;
  if (!MakeClip(dc, *p, clip, d)) return true;
  POINTL org = dc.st.brushOrg;
  ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  if (auto blt = p->Hooked<PFN_DrvBitBlt>(INDEX_DrvBitBlt, HOOK_BITBLT))
    return blt(so, nullptr, nullptr, &clip.co, nullptr, &d, nullptr, nullptr, &brush.bo, &org, rop4);
  return EngBitBlt(so, nullptr, nullptr, &clip.co, nullptr, &d, nullptr, nullptr, &brush.bo, &org, rop4);
}

bool PrinterFillRegion(Dc& dc, const std::vector<RECT>& rects, const Brush* gb) {
  PrinterDc* p = Of(dc);
  if (p->Journaling()) {
    std::shared_ptr<Brush> brush = gb ? std::make_shared<Brush>(*gb) : nullptr;
    return Journal(dc, *p, [&dc, rects, brush] { PrinterFillRegion(dc, rects, brush.get()); });
  }
  SURFOBJ* so = p->so();
  if (!so || p->state != PrinterDc::kPage) return false;
  BrushObj brush;
  MakeBrush(dc, *p, brush, gb);
  std::vector<RECTL> dev;
  for (const RECT& r : rects) {
    DPoint a = Dev(dc, r.left, r.top), b = Dev(dc, r.right, r.bottom);
    dev.push_back(RECTL{static_cast<LONG>(std::lround(std::min(a.x, b.x))), static_cast<LONG>(std::lround(std::min(a.y, b.y))),
                        static_cast<LONG>(std::lround(std::max(a.x, b.x))), static_cast<LONG>(std::lround(std::max(a.y, b.y)))});
  }
  // The region becomes the clip of a paint.
  ClipObj clip;
  RECTL page = PageRect(*p);
  std::vector<RECT> area;
  for (auto& r : dev) area.push_back(r);
  // Both lists are relative to the band here. An empty remainder is a success without a call to
  // the module.
  if (dc.st.hasClip) area = CombineRects(area, DcClip(dc, *p), RGN_AND);
  clip.SetRects(std::vector<RECTL>(area.begin(), area.end()), page);
  if (clip.Rects().empty()) return true;
  POINTL org = dc.st.brushOrg;
  MIX mix = Mix(dc);
  if (auto paint = p->Hooked<PFN_DrvPaint>(INDEX_DrvPaint, HOOK_PAINT)) return paint(so, &clip.co, &brush.bo, &org, mix);
  return EngPaint(so, &clip.co, &brush.bo, &org, mix);
}

// A copy of a bitmap that owns its pixels.
std::shared_ptr<Bitmap> OwnCopy(const Bitmap& b) {
  auto c = std::make_shared<Bitmap>(b);
  // The copied Bitmap still points at the source's pixels until bits is turned to its own storage.
  // The journal relies on this, as the source may change or go before EndPage.
  c->storage.assign(b.bits, b.bits + static_cast<size_t>(b.stride) * b.height);
  c->bits = c->storage.data();
  return c;
}

bool PrinterBlit(Dc& dc, const RECT& dst, const Bitmap* src, const RECT& srcRect, DWORD rop) {
  PrinterDc* p = Of(dc);
  if (p->Journaling()) {
    std::shared_ptr<Bitmap> copy = src ? OwnCopy(*src) : nullptr;
    return Journal(dc, *p, [&dc, dst, copy, srcRect, rop] { PrinterBlit(dc, dst, copy.get(), srcRect, rop); });
  }
  SURFOBJ* so = p->so();
  if (!so || p->state != PrinterDc::kPage) return false;
  uint8_t rop3 = static_cast<uint8_t>(rop >> 16);
  if (!src) return PrinterFillRect(dc, dst, dc.st.brush.get(), rop);
  DPoint a = Dev(dc, dst.left, dst.top), b = Dev(dc, dst.right, dst.bottom);
  // Mirroring shows as a destination rectangle with its corners swapped.
  RECTL d{static_cast<LONG>(std::lround(a.x)), static_cast<LONG>(std::lround(a.y)), static_cast<LONG>(std::lround(b.x)),
          static_cast<LONG>(std::lround(b.y))};
  // nd has the corners in order, for the clip and the unscaled calls; the stretch calls get d,
  // whose swapped corners carry the mirroring. A source 100 wide drawn mirrored at equal size
  // compares 100 with -100, so it takes the stretch way.
  RECTL nd{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right), std::max(d.top, d.bottom)};
  if (nd.left == nd.right || nd.top == nd.bottom) return true;
  ddi::Palette pal;
  auto surf = SurfaceOf(*src, &pal, true);
  if (!surf) return false;
  ddi::XlateObj xlate;
  xlate.Set(pal, p->dev->palette());
  ClipObj clip;
  if (!MakeClip(dc, *p, clip, nd)) return true;
  RECTL s{srcRect.left, srcRect.top, srcRect.right, srcRect.bottom};
  bool stretch = (d.right - d.left) != (s.right - s.left) || (d.bottom - d.top) != (s.bottom - s.top);
  BrushObj brush;
  bool usesPattern = ((rop3 >> 4) ^ rop3) & 0x0F;
  if (usesPattern) MakeBrush(dc, *p, brush, dc.st.brush.get());
  ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  POINTL org = dc.st.brushOrg;
  // Without scaling a plain copy, index 0xCC, tries DrvCopyBits before DrvBitBlt. Other rops skip
  // it, since it takes no rop and would lose theirs.
  if (!stretch) {
    POINTL sp{s.left, s.top};
    if (rop3 == 0xCC)
      if (auto copy = p->Hooked<PFN_DrvCopyBits>(INDEX_DrvCopyBits, HOOK_COPYBITS))
        return copy(so, &surf->so, &clip.co, &xlate.xo, &nd, &sp);
    if (auto blt = p->Hooked<PFN_DrvBitBlt>(INDEX_DrvBitBlt, HOOK_BITBLT))
      return blt(so, &surf->so, nullptr, &clip.co, &xlate.xo, &nd, &sp, nullptr, usesPattern ? &brush.bo : nullptr, &org,
                 rop4);
    return EngBitBlt(so, &surf->so, nullptr, &clip.co, &xlate.xo, &nd, &sp, nullptr, usesPattern ? &brush.bo : nullptr,
                     &org, rop4);
  }
  ULONG mode = static_cast<ULONG>(dc.st.stretchMode);
  POINTL htorg{0, 0};
  if (rop3 == 0xCC) {
    if (auto sb = p->Hooked<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt, HOOK_STRETCHBLT))
      return sb(so, &surf->so, nullptr, &clip.co, &xlate.xo, nullptr, &htorg, &d, &s, nullptr, mode);
    return EngStretchBlt(so, &surf->so, nullptr, &clip.co, &xlate.xo, nullptr, &htorg, &d, &s, nullptr, mode);
  }
  if (auto sbr = p->Hooked<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP, HOOK_STRETCHBLTROP))
    return sbr(so, &surf->so, nullptr, &clip.co, &xlate.xo, nullptr, &htorg, &d, &s, nullptr, mode,
               usesPattern ? &brush.bo : nullptr, rop4);
  return EngStretchBltROP(so, &surf->so, nullptr, &clip.co, &xlate.xo, nullptr, &htorg, &d, &s, nullptr, mode,
                          usesPattern ? &brush.bo : nullptr, rop4);
}

bool PrinterPlgBlt(Dc& dc, const POINT* points, const Bitmap& src, const RECT& srcRect, const Bitmap* mask,
                   POINT maskAt) {
  PrinterDc* p = Of(dc);
  if (p->Journaling()) {
    std::shared_ptr<Bitmap> copy = OwnCopy(src), maskCopy = mask ? OwnCopy(*mask) : nullptr;
    const std::array<POINT, 3> pts{points[0], points[1], points[2]};
    return Journal(dc, *p, [&dc, pts, copy, srcRect, maskCopy, maskAt] {
      PrinterPlgBlt(dc, pts.data(), *copy, srcRect, maskCopy.get(), maskAt);
    });
  }
  SURFOBJ* so = p->so();
  if (!so || p->state != PrinterDc::kPage) return false;
  DPoint corner[3];
  for (int i = 0; i < 3; ++i) corner[i] = Dev(dc, points[i].x, points[i].y);
  // Three corners fix the fourth as the second plus the third minus the first: (0, 0), (10, 0) and
  // (0, 5) give (10, 5). The box over all four is tested against the clip before any pixels are
  // converted.
  const double fx[4] = {corner[0].x, corner[1].x, corner[2].x, corner[1].x + corner[2].x - corner[0].x};
  const double fy[4] = {corner[0].y, corner[1].y, corner[2].y, corner[1].y + corner[2].y - corner[0].y};
  RECTL box{static_cast<LONG>(std::floor(std::clamp(*std::min_element(fx, fx + 4), -1.0e8, 1.0e8))),
            static_cast<LONG>(std::floor(std::clamp(*std::min_element(fy, fy + 4), -1.0e8, 1.0e8))),
            static_cast<LONG>(std::ceil(std::clamp(*std::max_element(fx, fx + 4), -1.0e8, 1.0e8))),
            static_cast<LONG>(std::ceil(std::clamp(*std::max_element(fy, fy + 4), -1.0e8, 1.0e8)))};
  if (box.left >= box.right || box.top >= box.bottom) return true;
  ClipObj clip;
  if (!MakeClip(dc, *p, clip, box)) return true;
  if (auto plg = p->Hooked<PFN_DrvPlgBlt>(INDEX_DrvPlgBlt, HOOK_PLGBLT)) {
    ddi::Palette pal, maskPal;
    auto surf = SurfaceOf(src, &pal, true);
    auto maskSurf = mask ? SurfaceOf(*mask, &maskPal, true) : nullptr;
    if (!surf || (mask && !maskSurf)) return false;
    ddi::XlateObj xlate;
    xlate.Set(pal, p->dev->palette());
    POINTFIX fix[3];
    for (int i = 0; i < 3; ++i) fix[i] = POINTFIX{ToFix(corner[i].x), ToFix(corner[i].y)};
    RECTL s{srcRect.left, srcRect.top, srcRect.right, srcRect.bottom};
    POINTL org = dc.st.brushOrg, maskPt{maskAt.x, maskAt.y};
    return plg(so, &surf->so, maskSurf ? &maskSurf->so : nullptr, &clip.co, &xlate.xo, nullptr, &org, fix, &s,
               mask ? &maskPt : nullptr, static_cast<ULONG>(dc.st.stretchMode));
  }
  // Without the module's own parallelogram blit the engine maps the source
  // onto the parallelogram's bounding box and sends that as a plain blit,
  // clipped to the parallelogram's pixels.  The mapping is drawn straight
  // into the surface handed to the module, 24-bit and bottom-up as a DIB
  // is (the smallest box of colour pixels, which a module takes as it is).
  const double a[2] = {corner[0].x, corner[0].y}, b[2] = {corner[1].x, corner[1].y}, c[2] = {corner[2].x, corner[2].y};
  RECT mappedBox;
  if (!ParallelogramBox(srcRect, a, b, c, &mappedBox)) return false;
  auto made = ddi::NewBitmap(std::max<LONG>(mappedBox.right - mappedBox.left, 1),
                             std::max<LONG>(mappedBox.bottom - mappedBox.top, 1), BMF_24BPP, false);
  if (!made) return false;
  std::shared_ptr<ddi::Surface> surf(made.release(), [](ddi::Surface* x) { EngDeleteSurface(x->so.hsurf); });
  // A Bitmap laid over the surface's own memory, so the mapping writes straight into what is sent.
  // lDelta is negative for a bottom-up surface, while the view wants a positive stride with
  // bottomUp set.
  Bitmap view;
  view.width = surf->so.sizlBitmap.cx;
  view.height = surf->so.sizlBitmap.cy;
  view.bpp = 24;
  view.stride = -surf->so.lDelta;
  view.bottomUp = true;
  view.bits = static_cast<uint8_t*>(surf->so.pvBits);
  std::vector<RECT> inside;
  MapParallelogramInto(view, src, srcRect, a, b, c, mask, maskAt, mappedBox, &inside);
  // Pixels of the box that lie outside the parallelogram or are masked out were not written by the
  // mapping; the clip made from these rectangles keeps them off the page.
  std::vector<RECT> area = inside;
  if (dc.st.hasClip) area = CombineRects(area, DcClip(dc, *p), RGN_AND);
  ClipObj shaped;
  shaped.SetRects(std::vector<RECTL>(area.begin(), area.end()), PageRect(*p));
  if (shaped.Rects().empty()) return true;
  ddi::Palette pal;
  pal.mode = PAL_BGR;
  ddi::XlateObj xlate;
  xlate.Set(pal, p->dev->palette());
  RECTL d{mappedBox.left, mappedBox.top, mappedBox.right, mappedBox.bottom};
  POINTL sp{0, 0};
  if (auto copy = p->Hooked<PFN_DrvCopyBits>(INDEX_DrvCopyBits, HOOK_COPYBITS))
    return copy(so, &surf->so, &shaped.co, &xlate.xo, &d, &sp);
  if (auto blt = p->Hooked<PFN_DrvBitBlt>(INDEX_DrvBitBlt, HOOK_BITBLT))
    return blt(so, &surf->so, nullptr, &shaped.co, &xlate.xo, &d, &sp, nullptr, nullptr, nullptr, 0xCCCC);
  return EngCopyBits(so, &surf->so, &shaped.co, &xlate.xo, &d, &sp);
}

// ---- text ---------------------------------------------------------------------------------

bool PrinterText(Dc& dc, int x, int y, UINT options, const RECT* rc, std::u16string_view text, const INT* dx) {
  PrinterDc* p = Of(dc);
  if (p->Journaling()) {
    std::u16string t(text);
    std::vector<INT> d;
    // ETO_PDY gives an x and a y step for each character, so twice as many values are copied.
    if (dx) d.assign(dx, dx + text.size() * ((options & ETO_PDY) ? 2 : 1));
    std::optional<RECT> r;
    if (rc) r = *rc;
    return Journal(dc, *p, [&dc, x, y, options, r, t, d] {
      PrinterText(dc, x, y, options, r ? &*r : nullptr, t, d.empty() ? nullptr : d.data());
    });
  }
  SURFOBJ* so = p->so();
  if (!so || p->state != PrinterDc::kPage) return false;
  const LOGFONTW& lf = dc.st.font->lf;
  bool glyphIndex = (options & ETO_GLYPH_INDEX) != 0;
  // With ETO_GLYPH_INDEX each 16-bit unit is a glyph already, so it is neither decoded as UTF-16
  // nor looked for in another face.
  std::u32string chars = glyphIndex ? std::u32string(text.begin(), text.end()) : Decode(text);
  const FaceEntry* face = ResolveFace(lf);
  if (!face) return false;
  if (!glyphIndex) {
    // Characters the face lacks come from the CJK face when it has them all.
    bool missing = false;
    // The string is drawn with one font, so the change of face is all or nothing. Control
    // characters below 0x20 do not count as missing.
    for (char32_t c : chars)
      if (c >= 0x20 && !face->design.Has(c)) missing = true;
    if (missing)
      if (const FaceEntry* cjk = SystemFace(kCjkFont)) {
        bool all = true;
        for (char32_t c : chars)
          if (c >= 0x20 && !cjk->design.Has(c)) all = false;
        if (all) face = cjk;
      }
  }
  const ddi::FontDesign& d = face->design;
  double L[4];
  Linear(dc, L);
  double det = L[0] * L[3] - L[1] * L[2];
  double sy = std::hypot(L[2], L[3]);
  double em;  // logical units
  // A negative lfHeight is the em height itself. A positive one is the cell height: 24 with 2048
  // units per em and a cell of 2400 units gives an em of 20.48. Zero asks for 12 points, which is
  // 100 pixels at 600 dpi, divided by the vertical scale to get back to logical units.
  if (lf.lfHeight < 0)
    em = -static_cast<double>(lf.lfHeight);
  else if (lf.lfHeight > 0)
    em = static_cast<double>(lf.lfHeight) * d.upem / std::max(1, d.ascent + d.descent);
  else
    em = 12.0 * dc.dpiY / 72.0 / (sy > 0 ? sy : 1);
  double angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
  double ca = std::cos(angle), sa = std::sin(angle);
  // Glyph space (em units, y down) -> logical; upright in y-up map modes too.
  double flip = det < 0 ? -1 : 1;
  double M[4] = {em * ca, -em * sa * flip, em * sa * flip, em * ca};
  FLONG sims = 0;
  if (lf.lfItalic && !d.italic) {
    sims |= FO_SIM_ITALIC;
    // Leans the glyphs: a point one em above the base line moves 0.2 em along it. This comes
    // before D is formed, so the font is realized with the slant.
    M[2] -= 0.2 * M[0];
    M[3] -= 0.2 * M[1];
  }
  if (lf.lfWeight >= FW_SEMIBOLD && !d.bold) sims |= FO_SIM_BOLD;
  // M followed by the DC's linear part, which takes em units straight to device pixels. Realize
  // caches by this matrix, so one logical font under two map modes makes two FontObj entries.
  double D[4] = {M[0] * L[0] + M[1] * L[2], M[0] * L[1] + M[1] * L[3], M[2] * L[0] + M[3] * L[2],
                 M[2] * L[1] + M[3] * L[3]};
  ddi::FontObj* font = Realize(*p, *face, D, sims);
  if (!font) return false;
  ddi::StrObj str;
  str.font = font;
  str.text.assign(text.begin(), text.end());
  for (char32_t c : chars) str.pos.push_back(GLYPHPOS{glyphIndex ? static_cast<HGLYPH>(c) : font->GlyphOf(c), nullptr, {}});
  // Pen positions along the base line, in logical units from the origin.
  double bx = M[0] / em, by = M[1] / em;  // base-line unit (logical)
  std::vector<DPoint> at;
  DPoint pen{0, 0};
  // Advances come in device units while pen runs in logical ones. If an em of 20 units is 200
  // pixels long, baseLen is 10 and an advance of 110 pixels moves the pen 11 units. Values from dx
  // are logical already and are not divided.
  double baseLen = std::hypot(D[0], D[1]) / em;  // device units per logical unit along the base line
  for (size_t i = 0; i < str.pos.size(); ++i) {
    // at holds the place before each glyph's own advance; pen ends behind the last glyph and gives
    // the extent that alignment and bounds use.
    at.push_back(pen);
    if (dx) {
      if (options & ETO_PDY) {
        pen.x += dx[2 * i];
        pen.y += dx[2 * i + 1];
      } else {
        pen.x += dx[i] * bx;
        pen.y += dx[i] * by;
      }
    } else {
      double adv = font->Advance(str.pos[i].hg) / (baseLen > 0 ? baseLen : 1);
      pen.x += adv * bx;
      pen.y += adv * by;
    }
  }
  POINT origin = (dc.st.textAlign & TA_UPDATECP) ? dc.st.cur : POINT{x, y};
  // The flags share bits: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE (24) contains
  // TA_BOTTOM (8). The masked values must therefore be compared whole, not tested bit by bit.
  UINT va = dc.st.textAlign & (TA_BASELINE | TA_BOTTOM), ha = dc.st.textAlign & (TA_CENTER | TA_RIGHT);
  double ox = origin.x, oy = origin.y;
  double up = static_cast<double>(d.ascent) / d.upem, down = static_cast<double>(d.descent) / d.upem;
  if (va == TA_TOP) {
    ox += M[2] * up;
    oy += M[3] * up;
  } else if (va == TA_BOTTOM) {
    ox -= M[2] * down;
    oy -= M[3] * down;
  }
  if (ha == TA_CENTER) {
    ox -= pen.x / 2;
    oy -= pen.y / 2;
  } else if (ha == TA_RIGHT) {
    ox -= pen.x;
    oy -= pen.y;
  }
  if (dc.st.textAlign & TA_UPDATECP) {
    dc.st.cur.x += static_cast<LONG>(std::lround(ha == TA_RIGHT ? -pen.x : pen.x));
  }
  // The box grows over four points, ascent and descent at both ends of the base line, each mapped
  // by itself so that it follows rotated text. The huge starting values give way to the first
  // point; an empty string gets a zero box instead.
  double bl = 1e18, bt = 1e18, br = -1e18, bb = -1e18;
  auto grow = [&](double gx, double gy) {
    DPoint q = Dev(dc, gx, gy);
    bl = std::min(bl, q.x);
    bt = std::min(bt, q.y);
    br = std::max(br, q.x);
    bb = std::max(bb, q.y);
  };
  for (size_t i = 0; i < str.pos.size(); ++i) {
    DPoint q = Dev(dc, ox + at[i].x, oy + at[i].y);
    str.pos[i].ptl = POINTL{static_cast<LONG>(std::lround(q.x)), static_cast<LONG>(std::lround(q.y))};
  }
  for (DPoint e : {DPoint{0, 0}, pen}) {
    grow(ox + e.x - M[2] * up, oy + e.y - M[3] * up);
    grow(ox + e.x + M[2] * down, oy + e.y + M[3] * down);
  }
  str.so.cGlyphs = static_cast<ULONG>(str.pos.size());
  str.so.pgp = str.pos.data();
  str.so.pwszOrg = str.text.data();
  str.so.rclBkGround = str.pos.empty() ? RECTL{0, 0, 0, 0}
                                       : RECTL{static_cast<LONG>(std::floor(bl)), static_cast<LONG>(std::floor(bt)),
                                               static_cast<LONG>(std::ceil(br)), static_cast<LONG>(std::ceil(bb))};
  bool horizontal = std::fabs(D[1]) < 1e-9 && std::fabs(D[2]) < 1e-9;
  // Default placement tells the module that it may use its own advances, so it is claimed only
  // when the caller gave no dx.
  str.so.flAccel = (dx ? 0 : SO_FLAG_DEFAULT_PLACEMENT) | (horizontal ? SO_HORIZONTAL : 0) |
                   (glyphIndex ? SO_GLYPHINDEX_TEXTOUT : 0) | ((options & ETO_PDY) ? SO_DXDY : 0);
  if (lf.lfCharSet == SHIFTJIS_CHARSET) font->codePage = 932;
  RECTL op = str.so.rclBkGround;
  RECTL opaqueRect{0, 0, 0, 0};
  bool opaque = false;
  if (rc) {
    DPoint a = Dev(dc, rc->left, rc->top), b = Dev(dc, rc->right, rc->bottom);
    opaqueRect = RECTL{static_cast<LONG>(std::lround(std::min(a.x, b.x))), static_cast<LONG>(std::lround(std::min(a.y, b.y))),
                       static_cast<LONG>(std::lround(std::max(a.x, b.x))), static_cast<LONG>(std::lround(std::max(a.y, b.y)))};
  }
  // ETO_OPAQUE fills the caller's rectangle; without it an OPAQUE background mode fills the box of
  // the text, and an empty string fills nothing.
  if (rc && (options & ETO_OPAQUE)) {
    opaque = true;
  } else if (dc.st.bkMode == OPAQUE && !str.pos.empty()) {
    opaque = true;
    opaqueRect = str.so.rclBkGround;
  }
  ClipObj clip;
  if (rc && (options & ETO_CLIPPED)) {
    std::vector<RECT> area{opaqueRect};
    if (dc.st.hasClip) area = CombineRects(area, DcClip(dc, *p), RGN_AND);
    clip.SetRects(std::vector<RECTL>(area.begin(), area.end()), PageRect(*p));
    if (clip.Rects().empty()) return true;
  } else {
    if (!MakeClip(dc, *p, clip, RECTL{op.left - 2, op.top - 2, op.right + 2, op.bottom + 2})) return true;
  }
  BrushObj fore, back;
  SolidBrush(*p, fore, ResolveColor(dc, dc.st.textColor));
  SolidBrush(*p, back, ResolveColor(dc, dc.st.bkColor));
  // Underline and strike-out bars below and through the base line (upright text).
  std::vector<RECTL> extra;
  // The bars are device rectangles, so rotated text gets none. px is pixels per font unit: an em
  // of 100 pixels gives an underline 7 thick that starts 10 below the base line. The all-zero
  // rectangle at the end terminates the list, which carries no count.
  if ((lf.lfUnderline || lf.lfStrikeOut) && horizontal && !str.pos.empty()) {
    double px = std::hypot(D[2], D[3]) / d.upem;
    LONG x0 = str.pos.front().ptl.x, x1 = static_cast<LONG>(std::lround(Dev(dc, ox + pen.x, oy + pen.y).x));
    LONG base = str.pos.front().ptl.y, thick = std::max<LONG>(1, static_cast<LONG>(std::lround(d.upem / 14.0 * px)));
    if (lf.lfUnderline) {
      LONG t = base + static_cast<LONG>(std::lround(d.upem / 10.0 * px));
      extra.push_back(RECTL{x0, t, x1, t + thick});
    }
    if (lf.lfStrikeOut) {
      LONG t = base - static_cast<LONG>(std::lround(d.ascent / 3.0 * px));
      extra.push_back(RECTL{x0, t, x1, t + thick});
    }
    extra.push_back(RECTL{0, 0, 0, 0});
  }
  POINTL org{0, 0};
  MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
  RECTL* pExtra = extra.empty() ? nullptr : extra.data();
  if (auto t = p->Hooked<PFN_DrvTextOut>(INDEX_DrvTextOut, HOOK_TEXTOUT))
    return t(so, &str.so, &font->fo, &clip.co, pExtra, opaque ? &opaqueRect : nullptr, &fore.bo,
             opaque ? &back.bo : nullptr, &org, mix);
  return EngTextOut(so, &str.so, &font->fo, &clip.co, pExtra, opaque ? &opaqueRect : nullptr, &fore.bo,
                    opaque ? &back.bo : nullptr, &org, mix);
}

// ---- gradients and blending ---------------------------------------------------------------------

bool PrinterGradient(Dc& dc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode) {
  PrinterDc* p = Of(dc);
  if (p->Journaling()) {
    std::vector<TRIVERTEX> vs(v, v + nv);
    // The mesh comes untyped, so its size has to follow from the mode: three indices for a
    // triangle, two for a rectangle.
    size_t meshBytes = static_cast<size_t>(nm) * (mode == GRADIENT_FILL_TRIANGLE ? sizeof(GRADIENT_TRIANGLE) : sizeof(GRADIENT_RECT));
    std::vector<BYTE> m(static_cast<BYTE*>(mesh), static_cast<BYTE*>(mesh) + meshBytes);
    return Journal(dc, *p, [&dc, vs, m, nm, mode]() mutable {
      PrinterGradient(dc, vs.data(), static_cast<ULONG>(vs.size()), m.data(), nm, mode);
    });
  }
  SURFOBJ* so = p->so();
  if (!so || p->state != PrinterDc::kPage) return false;
  // A copy is converted, since a replay needs the vertices in logical units again for the next
  // band. The mesh holds only indices, so it fits the converted copy as it is.
  std::vector<TRIVERTEX> dv(v, v + nv);
  LONG l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  for (TRIVERTEX& x : dv) {
    DPoint q = Dev(dc, x.x, x.y);
    x.x = static_cast<LONG>(std::lround(q.x));
    x.y = static_cast<LONG>(std::lround(q.y));
    l = std::min(l, x.x);
    t = std::min(t, x.y);
    r = std::max(r, x.x);
    b = std::max(b, x.y);
  }
  RECTL ext{l, t, r, b};
  ClipObj clip;
  if (!MakeClip(dc, *p, clip, ext)) return true;
  ddi::Palette rgb;
  rgb.mode = PAL_RGB;
  ddi::XlateObj xlate;
  xlate.Set(rgb, p->dev->palette());
  POINTL org{0, 0};
  if (auto g = p->Hooked<PFN_DrvGradientFill>(INDEX_DrvGradientFill, HOOK_GRADIENTFILL))
    return g(so, &clip.co, &xlate.xo, dv.data(), nv, mesh, nm, &ext, &org, mode);
  return EngGradientFill(so, &clip.co, &xlate.xo, dv.data(), nv, mesh, nm, &ext, &org, mode);
}

bool PrinterAlpha(Dc& dc, const RECT& dst, const Bitmap& src, const RECT& srcRect, BLENDFUNCTION bf) {
  PrinterDc* p = Of(dc);
  if (p->Journaling()) {
    std::shared_ptr<Bitmap> copy = OwnCopy(src);
    return Journal(dc, *p, [&dc, dst, copy, srcRect, bf] { PrinterAlpha(dc, dst, *copy, srcRect, bf); });
  }
  SURFOBJ* so = p->so();
  if (!so || p->state != PrinterDc::kPage) return false;
  DPoint a = Dev(dc, dst.left, dst.top), b = Dev(dc, dst.right, dst.bottom);
  RECTL d{static_cast<LONG>(std::lround(std::min(a.x, b.x))), static_cast<LONG>(std::lround(std::min(a.y, b.y))),
          static_cast<LONG>(std::lround(std::max(a.x, b.x))), static_cast<LONG>(std::lround(std::max(a.y, b.y)))};
  if (d.left >= d.right || d.top >= d.bottom) return true;
  ddi::Palette pal;
  auto surf = SurfaceOf(src, &pal, true);
  if (!surf) return false;
  ddi::XlateObj xlate;
  xlate.Set(pal, p->dev->palette());
  ClipObj clip;
  if (!MakeClip(dc, *p, clip, d)) return true;
  RECTL s{srcRect.left, srcRect.top, srcRect.right, srcRect.bottom};
  BLENDOBJ blend{bf};
  if (auto ab = p->Hooked<PFN_DrvAlphaBlend>(INDEX_DrvAlphaBlend, HOOK_ALPHABLEND))
    return ab(so, &surf->so, &clip.co, &xlate.xo, &d, &s, &blend);
  return EngAlphaBlend(so, &surf->so, &clip.co, &xlate.xo, &d, &s, &blend);
}

// ---- private fonts --------------------------------------------------------------------------

HANDLE AddFontMemoryShared(std::shared_ptr<const void> keep, const void* data, size_t size,
                           std::u16string_view faceName) {
  auto file = ddi::FontFileFromMemory(std::move(keep), data, size);
  if (!file) return nullptr;
  FaceEntry e;
  e.file = file;
  if (!ddi::DesignOf(*file, &e.design)) return nullptr;
  // A given name takes the place of the file's family name, and lookups then find the font under
  // that name only. The handle is the FontFile's address; the list entry keeps the file alive, so
  // the handle stays unique until RemoveFontMemory.
  std::u16string name = faceName.empty() ? vx::FromUtf8(e.design.family) : std::u16string(faceName);
  file->name = vx::ToUtf8(name);
  GDI_LOCK;
  PrivateFonts()[vx::FoldAscii(name)].push_back(e);
  return reinterpret_cast<HANDLE>(file.get());
}

HANDLE AddFontMemoryNamed(const void* data, size_t size, std::u16string_view faceName) {
  if (!data || size < 12) return nullptr;
  const auto* p = static_cast<const uint8_t*>(data);
  auto copy = std::make_shared<std::vector<uint8_t>>(p, p + size);
  // Taken before copy is moved into the call, after which it would be empty. The vector's buffer
  // stays where it is when its shared pointer moves.
  const uint8_t* bytes = copy->data();
  return AddFontMemoryShared(std::move(copy), bytes, size, faceName);
}

bool RemoveFontMemory(HANDLE h) {
  GDI_LOCK;
  // Handles are compared as values and never dereferenced, so an unknown or already removed one
  // just gives false. The return right after erase matters, as the iterator is invalid from then
  // on.
  for (auto& [name, list] : PrivateFonts())
    for (auto it = list.begin(); it != list.end(); ++it)
      if (reinterpret_cast<HANDLE>(it->file.get()) == h) {
        list.erase(it);
        return true;
      }
  return false;
}

}  // namespace vx::gdi

using namespace vx::gdi;

// ---- documents --------------------------------------------------------------------------------

namespace {
std::shared_ptr<Dc> PrinterOf(HDC h) {
  auto dc = FindDc(h);
  // Callers hold GDI_LOCK for this and for as long as they use the result. A DC that is no printer
  // is refused like an unknown handle.
  if (!dc || !dc->printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc;
}
}  // namespace

// The interface module's document events run without GDI's lock held: they
// may show dialogs and draw on the DC.
namespace {
int Event(HDC h, int event, ULONG cjIn, PVOID in) {
  // The shared pointer keeps the PrinterDc alive even if the module's event deletes the DC. The
  // lock is free while the event runs, so what was checked before it must be checked again
  // afterwards.
  std::shared_ptr<PrinterDc> p;
  {
    GDI_LOCK;
    auto dc = FindDc(h);
    if (dc) p = dc->printer;
  }
  return p ? p->Event(h, event, cjIn, in) : DOCUMENTEVENT_UNSUPPORTED;
}
}  // namespace

int WINAPI StartDocW(HDC h, const DOCINFOW* info) {
  {
    GDI_LOCK;
    auto dc = PrinterOf(h);
    if (!dc) return SP_ERROR;
    // Checked before the event, so the interface module hears of no document that is refused
    // anyway, and once more after it, since the event may have changed the state.
    if (dc->printer->state != PrinterDc::kIdle || !dc->printer->so()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
  }
  if (Event(h, DOCUMENTEVENT_STARTDOC, sizeof(DOCINFOW), const_cast<DOCINFOW*>(info)) == DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_CANCELLED);
    return SP_ERROR;
  }
  DWORD job = 0;
  {
    GDI_LOCK;
    auto dc = PrinterOf(h);
    if (!dc) return SP_ERROR;
    PrinterDc& p = *dc->printer;
    if (p.state != PrinterDc::kIdle || !p.so()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
    std::u16string name = info && info->lpszDocName ? std::u16string(vx::WView(info->lpszDocName)) : u"";
    DOC_INFO_1W di{name.data(), info ? const_cast<LPWSTR>(info->lpszOutput) : nullptr, const_cast<LPWSTR>(u"RAW")};
    // The spooler job comes first because DrvStartDoc is given its number. If the module refuses,
    // the job is aborted and the state stays idle. name has to outlive both calls, as di points
    // into it.
    job = StartDocPrinterW(p.printer, 1, reinterpret_cast<LPBYTE>(&di));
    if (!job) return SP_ERROR;
    auto start = p.module->Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    if (start && !start(p.so(), info && info->lpszDocName ? name.data() : nullptr, job)) {
      AbortPrinter(p.printer);
      return SP_ERROR;
    }
    p.job = job;
    p.state = PrinterDc::kDoc;
  }
  Event(h, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job);
  return static_cast<int>(job);
}

int WINAPI StartPage(HDC h) {
  if (Event(h, DOCUMENTEVENT_STARTPAGE, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_CANCELLED);
    return SP_ERROR;
  }
  GDI_LOCK;
  auto dc = PrinterOf(h);
  if (!dc) return SP_ERROR;
  PrinterDc& p = *dc->printer;
  if (p.state != PrinterDc::kDoc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // A cancelled job takes no more pages: the application stops there.
  if (p.JobCancelled()) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  if (!StartPagePrinter(p.printer)) return SP_ERROR;
  if (auto sp = p.module->Get<PFN_DrvStartPage>(INDEX_DrvStartPage))
    if (!sp(p.so())) return SP_ERROR;
  // Set only after spooler and module both took the page, so no drawing reaches a page that was
  // refused.
  p.state = PrinterDc::kPage;
  return 1;
}

int WINAPI EndPage(HDC h) {
  // The interface module may still draw on the page (a watermark).
  {
    GDI_LOCK;
    auto dc = PrinterOf(h);
    if (!dc) return SP_ERROR;
    if (dc->printer->state != PrinterDc::kPage) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
  }
  Event(h, DOCUMENTEVENT_ENDPAGE, 0, nullptr);
  GDI_LOCK;
  auto dc = PrinterOf(h);
  if (!dc) return SP_ERROR;
  PrinterDc& p = *dc->printer;
  // The event may have ended the page itself, and the module must not be sent it a second time.
  if (p.state != PrinterDc::kPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  bool ok = true;
  if (p.dev->banding()) {
    // The page's drawing again for every band the module asks for.
    auto start = p.module->Get<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
    auto next = p.module->Get<PFN_DrvNextBand>(INDEX_DrvNextBand);
    POINTL origin{0, 0};
    if (start && next && start(p.so(), &origin)) {
      // An origin.x of -1 is the module's sign that no band is left; the guard only stops a module
      // that never gives it. replaying makes the stored calls draw instead of being stored again.
      // DrvNextBand ends the current band and answers with the origin of the next.
      for (int guard = 0; guard < 100000 && origin.x != -1; ++guard) {
        p.band = origin;
        p.replaying = true;
        for (auto& call : p.journal) call();
        p.replaying = false;
        if (!next(p.so(), &origin)) {
          ok = false;
          break;
        }
      }
    }
    // The next page starts with page coordinates and an empty journal, or this page's drawing
    // would appear on it again.
    p.band = POINTL{0, 0};
    p.journal.clear();
  }
  if (auto send = p.module->Get<PFN_DrvSendPage>(INDEX_DrvSendPage)) ok = send(p.so()) && ok;
  EndPagePrinter(p.printer);
  p.state = PrinterDc::kDoc;
  return ok ? 1 : SP_ERROR;
}

int WINAPI EndDoc(HDC h) {
  bool pageOpen = false;
  {
    GDI_LOCK;
    auto dc = PrinterOf(h);
    if (!dc) return SP_ERROR;
    if (dc->printer->state == PrinterDc::kIdle) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
    pageOpen = dc->printer->state == PrinterDc::kPage;
  }
  // Called with the lock released, because EndPage sends an event of its own.
  if (pageOpen) EndPage(h);
  Event(h, DOCUMENTEVENT_ENDDOC, 0, nullptr);
  bool ended = false;
  {
    GDI_LOCK;
    auto dc = PrinterOf(h);
    if (!dc) return SP_ERROR;
    ended = dc->printer->EndDocument(false);
  }
  Event(h, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
  // The error is set after the last event, so the interface module cannot overwrite it.
  if (!ended) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  return 1;
}

HDC WINAPI ResetDCW(HDC h, const DEVMODEW* devmode) {
  std::shared_ptr<PrinterDc> printer;
  {
    GDI_LOCK;
    auto dc = PrinterOf(h);
    if (!dc) return nullptr;
    // A page is finished before its settings change.
    if (dc->printer->state == PrinterDc::kPage || !devmode) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // Kept across the event so that the DC can be compared afterwards: one that was deleted or
    // holds another PrinterDc by then is refused.
    printer = dc->printer;
  }
  // The interface module may hand back the DEVMODE the DC takes.
  DEVMODEW* asked = const_cast<DEVMODEW*>(devmode);
  DEVMODEW* replacement = nullptr;
  if (printer->Event(h, DOCUMENTEVENT_RESETDCPRE, sizeof asked, &asked, sizeof replacement, &replacement) ==
      DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_CANCELLED);
    return nullptr;
  }
  if (replacement) devmode = replacement;
  // The length of the copy below comes from dmSize, so it must reach past dmFields and not exceed
  // the known structure. The record is copied because it may belong to the caller or the interface
  // module.
  if (devmode->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || devmode->dmSize > sizeof(DEVMODEW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<BYTE> taken(reinterpret_cast<const BYTE*>(devmode),
                          reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize + devmode->dmDriverExtra);
  {
    GDI_LOCK;
    auto dc = PrinterOf(h);
    if (!dc || dc->printer != printer || printer->state == PrinterDc::kPage) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    PrinterDc& p = *printer;
    // A device of the new settings takes the old one's job over; the old
    // one and its fonts go.
    auto next = std::make_unique<vx::ddi::Device>(p.module, p.printer);
    // Enable and DrvResetPDEV are tried on next while the old device is still in place, so a
    // refusal by either keeps the old device in the DC and just drops next.
    if (!next->Enable(reinterpret_cast<DEVMODEW*>(taken.data()), p.name.data())) {
      SetLastError(ERROR_BAD_DRIVER_LEVEL);
      return nullptr;
    }
    auto reset = p.module->Get<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    if (reset && !reset(p.dev->dhpdev(), next->dhpdev())) {
      SetLastError(ERROR_BAD_DRIVER_LEVEL);
      return nullptr;
    }
    // The fonts were realized for the old device, and the module must be told while they still
    // exist. The stored drawing and the kept clip go too, as they were made for the old page.
    if (auto destroy = p.module->Get<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont))
      for (auto& [key, font] : p.fonts) destroy(&font->fo);
    p.fonts.clear();
    p.journal.clear();
    p.madeClip = PrinterDc::MadeClip{};
    p.dev = std::move(next);
    if (!p.dev->EnableSurface()) {
      SetLastError(ERROR_BAD_DRIVER_LEVEL);
      return nullptr;
    }
    p.devmode = std::move(taken);
    TakeDeviceCaps(*dc, *p.dev);
  }
  DEVMODEW* made = reinterpret_cast<DEVMODEW*>(printer->devmode.data());
  printer->Event(h, DOCUMENTEVENT_RESETDCPOST, sizeof made, &made);
  return h;
}

int WINAPI AbortDoc(HDC h) {
  Event(h, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
  GDI_LOCK;
  auto dc = PrinterOf(h);
  if (!dc) return SP_ERROR;
  PrinterDc& p = *dc->printer;
  if (p.state == PrinterDc::kIdle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  p.EndDocument(true);
  return 1;
}

int WINAPI ExtEscape(HDC h, int escape, int cjInput, LPCSTR input, int cjOutput, LPSTR output) {
  DOCEVENT_ESCAPE ev{escape, cjInput, const_cast<LPSTR>(input)};
  Event(h, DOCUMENTEVENT_ESCAPE, sizeof ev, &ev);
  GDI_LOCK;
  auto dc = PrinterOf(h);
  // Negative sizes are refused before the casts, where -1 would turn into 4294967295. 0 is also
  // the answer when the module has no DrvEscape. Without an output buffer the module is told a
  // size of 0, whatever cjOutput says.
  if (!dc || cjInput < 0 || cjOutput < 0 || (cjInput && !input)) return 0;
  PrinterDc& p = *dc->printer;
  auto esc = p.module->Get<PFN_DrvEscape>(INDEX_DrvEscape);
  if (!esc) return 0;
  ULONG r = esc(p.so(), static_cast<ULONG>(escape), static_cast<ULONG>(cjInput), const_cast<LPSTR>(input),
                output ? static_cast<ULONG>(cjOutput) : 0, output);
  return static_cast<int>(r);
}

int WINAPI Escape(HDC h, int escape, int cjIn, LPCSTR in, LPVOID out) {
  switch (escape) {
    // The next page is started only if the current one ended well.
    case NEWFRAME: return EndPage(h) > 0 && StartPage(h) > 0 ? 1 : SP_ERROR;
    case ABORTDOC: return AbortDoc(h);
    default: return ExtEscape(h, escape, cjIn, in, out ? 256 : 0, static_cast<LPSTR>(out));
  }
}

BOOL WINAPI SetMiterLimit(HDC h, FLOAT limit, PFLOAT old) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // Works on any DC, hence FindDc and not PrinterOf. MakePen reads the stored limit for geometric
  // pens. A miter is never shorter than the line is wide, so limits below 1 are refused; a DC
  // without a printer answers 10.
  if (!dc || limit < 1.0f) return FALSE;
  if (dc->printer) {
    if (old) *old = dc->printer->miter;
    dc->printer->miter = limit;
  } else if (old) {
    *old = 10.0f;
  }
  return TRUE;
}

HANDLE WINAPI AddFontMemResourceEx(PVOID pbFont, DWORD cbFont, PVOID, DWORD* pcFonts) {
  // The empty name makes the font known under its own family name. One handle stands for one face,
  // so the count is 1 or 0.
  HANDLE h = AddFontMemoryNamed(pbFont, cbFont, u"");
  if (pcFonts) *pcFonts = h ? 1 : 0;
  return h;
}

BOOL WINAPI RemoveFontMemResourceEx(HANDLE h) { return RemoveFontMemory(h) ? TRUE : FALSE; }

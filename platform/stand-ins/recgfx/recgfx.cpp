// VXRECGFX.DLL: a graphics module that records every DDI call it receives,
// with its arguments, as one readable line each.  It stands in for a real
// rendering module in tests of GDI, the graphics host and the PDF front end.
//
// Environment:
//   VXRECGFX_LOG    file the lines are appended to (besides the in-memory log)
//   VXRECGFX_HOOKS  hook flags (hex) for its surface; default: all it offers
//   VXRECGFX_RASTER a file prefix: the surface is an engine bitmap (hooks
//                   default to none, so the engine draws everything) and each
//                   page is written as PREFIX-N.png
//   VXRECGFX_DPI    resolution (default 300, or the DEVMODE's print quality)
//   VXRECGFX_BANDS  the number of bands (default 1: the surface is not banded)
//   VXRECGFX_EVENTS as its own printer interface module, log the document
//                   events GDI sends ("DocEvent N"); "fail=N" also refuses
//                   event N, "draw" also fills a rectangle at every page end
//   VXRECGFX_FAIL_ENDDOC  when set, DrvEndDoc answers failure (as a module
//                   whose output could not be written does)
//
// Its job bytes (through EngWritePrinter) are a header line at DrvStartDoc,
// one line per page at DrvSendPage and "END" at DrvEndDoc (not when the
// document is aborted).
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "vx/gdi_surface.h"
#include "vx/text.h"
#include "winddi.h"
#include "winddiui.h"
#include "wingdi.h"

namespace {

// Answers GDI as a printer driver while drawing nothing itself: drawing calls become text and are
// reported as handled. DrvEnableDriver hands GDI kTable; EnablePDEV then creates the Pdev that
// later calls get back as a DHPDEV or reach from the surface through PdevOf. Drawing entries build
// their line with the small formatters (Rect, Clip, Path, Brush, Xlate) and pass it to Call, which
// counts it for the page and hands it to Log. Document entries use Log directly and send job bytes
// through Write. The surface must exist before a document starts, and StartDoc and StartPage reset
// the counts SendPage reports.
constexpr FLONG kAllHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                            HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS |
                            HOOK_STRETCHBLTROP | HOOK_GRADIENTFILL | HOOK_ALPHABLEND;
constexpr ULONG kEchoEscape = 0x7E00;  // private: copies its input to its output

// Guards g_log and the appends to the log file. It is not recursive, so a line has to be complete
// before Log is called: building one can itself cause another Log call (see Brush).
std::mutex g_mu;
std::string g_log;

// The lock is held over both outputs, so memory and file keep the same order. The file is opened
// and closed for each line, so a reader sees every finished call at once, and a file that can't be
// opened still leaves the line in memory.
void Log(const std::string& line) {
  std::lock_guard lk(g_mu);
  g_log += line;
  g_log += '\n';
  if (const char* path = getenv("VXRECGFX_LOG")) {
    if (FILE* f = fopen(path, "a")) {
      fprintf(f, "%s\n", line.c_str());
      fclose(f);
    }
  }
}

std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first only measures, the second writes into a string of that length.
// The first pass uses up its va_list, hence the copy made beforehand. The extra byte in the second
// size is for the terminator, which lands on the string's own. A format error (negative length)
// gives an empty string.
std::string Fmt(const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  vsnprintf(out.data(), out.size() + 1, fmt, again);
  va_end(again);
  return out;
}

// Edges are printed as given, left, top, right, bottom, without putting them in order, so a
// mirrored rectangle stays recognisable in the log.
std::string Rect(const RECTL* r) {
  return r ? Fmt("(%d,%d,%d,%d)", r->left, r->top, r->right, r->bottom) : std::string("none");
}

// FIX is 28.4 fixed point, sixteenths of a pixel. Whole values print as integers (32 gives "2"),
// others as a decimal (40 gives "2.5"). The decimal keeps four significant digits, so 19756, which
// is 1234.75, prints as "1235".
std::string Fix(FIX v) {
  if (v % 16 == 0) return std::to_string(v / 16);
  return Fmt("%.4g", v / 16.0);
}

// The state of one device, owned by GDI's handle from EnablePDEV until DisablePDEV deletes it.
// `calls` counts drawing calls since StartPage, `pages` the pages sent since StartDoc, and `band`
// is the band in progress out of `bands`, each `bandHeight` rows high.
struct Pdev {
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  HPALETTE palette = nullptr;
  SIZEL size{0, 0};
  int pages = 0;
  int calls = 0;
  int bands = 1, band = 0;
  LONG bandHeight = 0;
  std::string doc;
};

Pdev* PdevOf(SURFOBJ* so) { return so ? reinterpret_cast<Pdev*>(so->dhpdev) : nullptr; }

// Without a printer handle the job bytes are dropped, so a device created without one can still be
// logged.
void Write(Pdev* p, const std::string& s) {
  if (!p || !p->printer) return;
  DWORD written = 0;
  EngWritePrinter(p->printer, const_cast<char*>(s.data()), static_cast<DWORD>(s.size()), &written);
}

// The names are indexed by the BMF_ constants, from BMF_1BPP (1) to BMF_PNG (10), so their order
// matters; anything above 10 prints "?". A 24-bit bitmap of 100 by 50 gives "bitmap:24bpp:100x50".
// Every type but STYPE_DEVICE counts as a bitmap here.
std::string Surface(SURFOBJ* so) {
  if (!so) return "none";
  static const char* fmts[] = {"?", "1bpp", "4bpp", "8bpp", "16bpp", "24bpp", "32bpp", "4rle", "8rle", "jpeg", "png"};
  const char* f = so->iBitmapFormat <= 10 ? fmts[so->iBitmapFormat] : "?";
  return Fmt("%s:%s:%dx%d", so->iType == STYPE_DEVICE ? "device" : "bitmap", f, so->sizlBitmap.cx, so->sizlBitmap.cy);
}

// Declared ahead of its definition because Clip prints the clip's path with it.
std::string Path(PATHOBJ* po);

// A complex clip: its rectangles, then the path CLIPOBJ_ppoGetPath answers.
std::string Clip(CLIPOBJ* co) {
  if (!co || co->iDComplexity == DC_TRIVIAL) return "trivial";
  if (co->iDComplexity == DC_RECT) return "rect" + Rect(&co->rclBounds);
  std::string s = "complex[";
  // Rewinds the enumeration. FALSE asks for just the part of the region that matters to this
  // drawing call, and the limit 0 means the rectangles aren't counted beforehand.
  CLIPOBJ_cEnumStart(co, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  // Laid out as the engine's ENUMRECTS, a count followed by rectangles, with room for four at a
  // time. A larger clip arrives in several batches.
  struct {
    ULONG c;
    RECTL r[4];
  } e;
  bool more = true;
  int n = 0;
  while (more) {
    // The answer says whether more batches follow, not whether this one is filled, so the
    // rectangles are printed before it is tested. `n` runs on across batches: with six rectangles
    // the fifth, first of the second batch, still gets its separating blank.
    more = CLIPOBJ_bEnum(co, sizeof e, reinterpret_cast<ULONG*>(&e));
    for (ULONG i = 0; i < e.c; ++i) s += (n++ ? " " : "") + Rect(&e.r[i]);
  }
  s += "] clippath=[";
  if (PATHOBJ* po = CLIPOBJ_ppoGetPath(co)) {
    // The path from CLIPOBJ_ppoGetPath belongs to the caller, so it is deleted once its text has
    // been taken.
    s += Path(po);
    EngDeletePath(po);
  }
  return s + "]";
}

// Writes the path in an SVG-like form: M starts a subpath, L is a line, C a Bezier curve and Z
// closes the figure. The engine delivers it in batches, and one subpath may span several, so a
// batch without PD_BEGINSUBPATH goes on from the last point. As in Clip, the batch that answers
// FALSE still holds points.
std::string Path(PATHOBJ* po) {
  if (!po) return "none";
  std::string s;
  PATHDATA pd;
  PATHOBJ_vEnumStart(po);
  bool more = true;
  while (more) {
    more = PATHOBJ_bEnum(po, &pd);
    ULONG i = 0;
    // The first point of a new subpath is its start, so it is taken out before the rest are read
    // as lines or curves. An empty batch here ends the walk, as there is no point to read.
    if (pd.flags & PD_BEGINSUBPATH) {
      if (pd.count == 0) break;
      s += (s.empty() ? "M" : " M") + Fix(pd.pptfx[0].x) + "," + Fix(pd.pptfx[0].y);
      i = 1;
    }
    if (pd.flags & PD_BEZIERS) {
      // Three points make one curve. A starting batch of four begins at i = 1, prints points 1 to
      // 3 as a single C and stops at 4.
      for (; i + 2 < pd.count; i += 3)
        s += " C" + Fix(pd.pptfx[i].x) + "," + Fix(pd.pptfx[i].y) + " " + Fix(pd.pptfx[i + 1].x) + "," +
             Fix(pd.pptfx[i + 1].y) + " " + Fix(pd.pptfx[i + 2].x) + "," + Fix(pd.pptfx[i + 2].y);
    } else {
      for (; i < pd.count; ++i) s += " L" + Fix(pd.pptfx[i].x) + "," + Fix(pd.pptfx[i].y);
    }
    if (pd.flags & PD_CLOSEFIGURE) s += " Z";
  }
  return s;
}

// A realised brush: what DrvRealizeBrush keeps.
struct RealBrush {
  // Values 0 to 5 are the hatch styles HS_HORIZONTAL to HS_DIAGCROSS. With any larger value Brush
  // prints the pattern's size instead.
  ULONG hatch;
  LONG w, h;
  ULONG first;  // the pattern's top-left pixel, translated
};

std::string Brush(BRUSHOBJ* bo) {
  if (!bo) return "none";
  // 0xFFFFFFFF is the engine's mark for a brush that isn't a solid colour; only such a brush needs
  // realising.
  if (bo->iSolidColor != 0xFFFFFFFF) return Fmt("solid:%06X", bo->iSolidColor);
  // If the brush hasn't been realised yet, the engine calls RealizeBrush from inside this call.
  // Its log line therefore comes before the line of the drawing call being built. A realisation
  // that answers FALSE comes back as null.
  auto* rb = static_cast<RealBrush*>(BRUSHOBJ_pvGetRbrush(bo));
  if (!rb) return "unrealized";
  if (rb->hatch < 6) return Fmt("hatch:%u:%06X", rb->hatch, rb->first);
  return Fmt("pattern:%dx%d:%06X", rb->w, rb->h, rb->first);
}

// Table translations are shown by their number of entries. For the others one sample value,
// 0x0000FF, is sent through, so the result shows where its low byte ends up.
std::string Xlate(XLATEOBJ* xo) {
  if (!xo) return "none";
  if (xo->flXlate & XO_TRIVIAL) return "trivial";
  if (xo->flXlate & XO_TABLE) return Fmt("table:%u", xo->cEntries);
  return Fmt("xlate:%06X", XLATEOBJ_iXlate(xo, 0x0000FF));
}

// For drawing calls: counts on the surface's device, then logs. Entries that use Log directly,
// such as RealizeBrush, leave the page's count alone.
void Call(SURFOBJ* so, const std::string& line) {
  if (Pdev* p = PdevOf(so)) ++p->calls;
  Log(line);
}

// ---- entry points ----------------------------------------------------------------------------

DHPDEV APIENTRY EnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo,
                           DEVINFO* pdi, HDEV hdev, LPWSTR name, HANDLE printer) {
  // Both structures are filled in full below, so smaller buffers are refused before anything is
  // allocated. A null answer tells GDI there is no device.
  if (cjCaps < sizeof(GDIINFO) || cjDevInfo < sizeof(DEVINFO) || !caps || !pdi) return nullptr;
  auto* p = new Pdev;
  p->printer = printer;
  p->hdev = hdev;
  bool letter = pdm && (pdm->dmFields & DM_PAPERSIZE) && pdm->dmPaperSize == DMPAPER_LETTER;
  // Negative qualities are the symbolic DMRES_ values, not a resolution, so they fall back to 300,
  // as do values above 1200.
  int dpi = pdm && pdm->dmPrintQuality > 0 && pdm->dmPrintQuality <= 1200 ? pdm->dmPrintQuality : 300;
  if (const char* d = getenv("VXRECGFX_DPI")) dpi = std::clamp(atoi(d), 36, 1200);
  double wmm = letter ? 215.9 : 210.0, hmm = letter ? 279.4 : 297.0;
  // A4 at 300 dpi is 2480 by 3508 pixels. The margin is a sixth of an inch, 50 pixels, on every
  // side, which leaves a surface of 2380 by 3408.
  LONG physW = static_cast<LONG>(std::lround(wmm / 25.4 * dpi)), physH = static_cast<LONG>(std::lround(hmm / 25.4 * dpi));
  LONG margin = dpi / 6;
  p->size = SIZEL{physW - 2 * margin, physH - 2 * margin};
  auto* gi = reinterpret_cast<GDIINFO*>(caps);
  std::memset(gi, 0, sizeof(GDIINFO));
  gi->ulVersion = GDI_DRIVER_VERSION;
  gi->ulTechnology = DT_RASPRINTER;
  // These sizes are millimetres of the printable area, not of the sheet: 2380 pixels at 300 dpi
  // give 202.
  gi->ulHorzSize = static_cast<ULONG>(std::lround(p->size.cx * 25.4 / dpi));
  gi->ulVertSize = static_cast<ULONG>(std::lround(p->size.cy * 25.4 / dpi));
  gi->ulHorzRes = static_cast<ULONG>(p->size.cx);
  gi->ulVertRes = static_cast<ULONG>(p->size.cy);
  gi->cBitsPixel = 24;
  gi->cPlanes = 1;
  gi->ulNumColors = 0xFFFFFF;
  gi->ulLogPixelsX = gi->ulLogPixelsY = static_cast<ULONG>(dpi);
  gi->flTextCaps = TC_OP_CHARACTER | TC_CR_ANY | TC_SA_DOUBLE | TC_EA_DOUBLE | TC_IA_ABLE | TC_UA_ABLE | TC_SO_ABLE;
  gi->ulAspectX = gi->ulAspectY = static_cast<ULONG>(dpi);
  gi->ulAspectXY = static_cast<ULONG>(std::lround(dpi * std::sqrt(2.0)));
  gi->xStyleStep = gi->yStyleStep = 1;
  gi->denStyleStep = dpi / 50;
  gi->ptlPhysOffset = POINTL{margin, margin};
  gi->szlPhysSize = SIZEL{physW, physH};
  gi->ulDevicePelsDPI = static_cast<ULONG>(dpi);
  gi->ulHTPatternSize = 7;
  gi->ulHTOutputFormat = HT_FORMAT_24BPP;
  gi->flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  gi->flShadeBlend = SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_GRAD_RECT | SB_GRAD_TRI;
  std::memset(pdi, 0, sizeof(DEVINFO));
  pdi->flGraphicsCaps = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE | GCAPS_OPAQUERECT;
  pdi->iDitherFormat = BMF_24BPP;
  // Kept in the Pdev as well as given to GDI, because DisablePDEV has to delete it.
  p->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  pdi->hpalDefault = p->palette;
  Log(Fmt("DrvEnablePDEV device=%s paper=%s dpi=%d size=%dx%d", name ? vx::ToUtf8(vx::WView(name)).c_str() : "-",
          letter ? "letter" : "a4", dpi, p->size.cx, p->size.cy));
  return reinterpret_cast<DHPDEV>(p);
}

// EnableSurface ties its surface to this handle, so the call has to come before it.
VOID APIENTRY CompletePDEV(DHPDEV d, HDEV hdev) {
  reinterpret_cast<Pdev*>(d)->hdev = hdev;
  Log("DrvCompletePDEV");
}

// Frees the palette and the Pdev but not the surface, so DisableSurface has to come first. The
// handle is dead afterwards.
VOID APIENTRY DisablePDEV(DHPDEV d) {
  auto* p = reinterpret_cast<Pdev*>(d);
  EngDeletePalette(p->palette);
  delete p;
  Log("DrvDisablePDEV");
}

// The new device goes on with the old one's document and page count.
BOOL APIENTRY ResetPDEV(DHPDEV from, DHPDEV to) {
  const auto* a = reinterpret_cast<const Pdev*>(from);
  auto* b = reinterpret_cast<Pdev*>(to);
  b->doc = a->doc;
  // Page numbers run on over a reset: after two pages on the old device the next is page 3 in the
  // log, in the job bytes and in the PNG name. Size, bands and surface stay the new device's own.
  b->pages = a->pages;
  Log("DrvResetPDEV");
  return TRUE;
}

HSURF APIENTRY EnableSurface(DHPDEV d) {
  auto* p = reinterpret_cast<Pdev*>(d);
  bool raster = getenv("VXRECGFX_RASTER") != nullptr;
  if (const char* b = getenv("VXRECGFX_BANDS")) p->bands = std::clamp(atoi(b), 1, 64);
  // Rounded up so that the bands cover the whole page: 3408 rows in 5 bands give 682 each, 3410 in
  // all, and the last band reaches past the page's end.
  p->bandHeight = (p->size.cy + p->bands - 1) / p->bands;
  SIZEL surf{p->size.cx, p->bands > 1 ? p->bandHeight : p->size.cy};
  // With null bits the engine allocates the bitmap's memory itself. A device surface has no pixels
  // to reach, so its pvScan0 is null; StartPage and SendPage tell the two kinds apart by that.
  p->surface = raster ? reinterpret_cast<HSURF>(EngCreateBitmap(surf, 0, BMF_24BPP, BMF_TOPDOWN, nullptr))
                      : EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), surf, BMF_24BPP);
  if (p->bands > 1) EngMarkBandingSurface(p->surface);
  FLONG hooks = raster ? 0 : kAllHooks;
  if (const char* h = getenv("VXRECGFX_HOOKS")) hooks = static_cast<FLONG>(strtoul(h, nullptr, 16));
  // The hooks decide which drawing calls reach this module; the engine carries out the others
  // itself. The association also links the surface to its device, which PdevOf relies on.
  EngAssociateSurface(p->surface, p->hdev, hooks);
  Log(Fmt("DrvEnableSurface hooks=%05X", hooks));
  return p->surface;
}

VOID APIENTRY DisableSurface(DHPDEV d) {
  auto* p = reinterpret_cast<Pdev*>(d);
  EngDeleteSurface(p->surface);
  p->surface = nullptr;
  Log("DrvDisableSurface");
}

VOID APIENTRY DisableDriver() { Log("DrvDisableDriver"); }

BOOL APIENTRY StartDoc(SURFOBJ* so, LPWSTR doc, DWORD job) {
  Pdev* p = PdevOf(so);
  p->doc = doc ? vx::ToUtf8(vx::WView(doc)) : "";
  p->pages = 0;
  Log(Fmt("DrvStartDoc doc=%s job=%u", p->doc.c_str(), job));
  Write(p, "VXREC-JOB " + p->doc + "\n");
  return TRUE;
}

BOOL APIENTRY StartPage(SURFOBJ* so) {
  // Starts the count afresh, so the number SendPage reports covers one page.
  PdevOf(so)->calls = 0;
  // The bitmap is reused from page to page, so it is painted white first; otherwise the last page
  // would show through. A device surface has nothing to erase.
  if (so->pvScan0) {
    RECTL all{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
    EngEraseSurface(so, &all, 0xFFFFFF);
  }
  Log("DrvStartPage");
  return TRUE;
}

BOOL APIENTRY SendPage(SURFOBJ* so) {
  Pdev* p = PdevOf(so);
  // Raised before use, so the first page is number 1 and the log, the file name and the job bytes
  // agree.
  ++p->pages;
  Log(Fmt("DrvSendPage page=%d calls=%d", p->pages, p->calls));
  const char* prefix = getenv("VXRECGFX_RASTER");
  if (prefix && so->pvScan0) {
    // The page as the engine drew it; pixels are 0x00BBGGRR (red in the low byte).
    vx::gdi::Image img;
    img.width = so->sizlBitmap.cx;
    img.height = so->sizlBitmap.cy;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y) {
      // lDelta is signed and may be negative, so the offset is worked out as a signed wide value
      // from the top row.
      const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<ptrdiff_t>(y) * so->lDelta;
      // Packs three bytes into one pixel with the first byte highest: 10 20 30 (hex) becomes
      // 0x102030.
      for (int x = 0; x < img.width; ++x)
        img.pixels[static_cast<size_t>(y) * img.width + x] =
            (static_cast<uint32_t>(row[3 * x]) << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2];
    }
    vx::gdi::WritePng(img, std::string(prefix) + "-" + std::to_string(p->pages) + ".png");
  }
  Write(p, Fmt("PAGE %d calls=%d\n", p->pages, p->calls));
  return TRUE;
}

BOOL APIENTRY StartBanding(SURFOBJ* so, POINTL* origin) {
  Pdev* p = PdevOf(so);
  p->band = 0;
  *origin = POINTL{0, 0};
  Log("DrvStartBanding origin=(0,0)");
  return TRUE;
}

BOOL APIENTRY NextBand(SURFOBJ* so, POINTL* origin) {
  Pdev* p = PdevOf(so);
  // The origin (-1,-1) tells GDI that the page has no more bands. With 3 bands of 1136 rows the
  // origins are (0,0) from StartBanding, then (0,1136), (0,2272) and (-1,-1).
  if (++p->band >= p->bands)
    *origin = POINTL{-1, -1};
  else
    *origin = POINTL{0, p->band * p->bandHeight};
  Log(Fmt("DrvNextBand origin=(%d,%d)", origin->x, origin->y));
  return TRUE;
}

BOOL APIENTRY EndDoc(SURFOBJ* so, FLONG fl) {
  Log(Fmt("DrvEndDoc flags=%u", fl));
  if (!(fl & ED_ABORTDOC)) Write(PdevOf(so), "END\n");
  // The failure answer comes after the job bytes, so the END line is written either way.
  return getenv("VXRECGFX_FAIL_ENDDOC") ? FALSE : TRUE;
}

ULONG APIENTRY Escape(SURFOBJ*, ULONG esc, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out) {
  Log(Fmt("DrvEscape esc=%u in=%u out=%u", esc, cjIn, cjOut));
  if (esc == QUERYESCSUPPORT && cjIn >= 4) {
    // The input is the number of the escape being asked about, copied out since the buffer need
    // not be aligned for a ULONG.
    ULONG q;
    std::memcpy(&q, in, 4);
    return q == kEchoEscape || q == QUERYESCSUPPORT ? 1 : 0;
  }
  if (esc == kEchoEscape) {
    // The shorter buffer sets the length, and the answer is that length: 10 bytes in and room for
    // 4 give 4.
    ULONG n = std::min(cjIn, cjOut);
    if (n && in && out) std::memcpy(out, in, n);
    return n;
  }
  return 0;
}

BOOL APIENTRY RealizeBrush(BRUSHOBJ* bo, SURFOBJ*, SURFOBJ* pat, SURFOBJ*, XLATEOBJ* xo, ULONG hatch) {
  // This memory belongs to the engine, which keeps it with the brush and gives it back to Brush;
  // nothing here frees it.
  auto* rb = static_cast<RealBrush*>(BRUSHOBJ_pvAllocRbrush(bo, sizeof(RealBrush)));
  if (!rb || !pat || !pat->pvScan0) return FALSE;
  rb->hatch = hatch;
  rb->w = pat->sizlBitmap.cx;
  rb->h = pat->sizlBitmap.cy;
  const BYTE* row = static_cast<const BYTE*>(pat->pvScan0);
  ULONG v = 0;
  // Reads the top-left pixel in the pattern's own format. At 1 bit per pixel the leftmost pixel is
  // the top bit, so a first byte of 0x80 gives index 1. Formats without a case leave 0.
  switch (pat->iBitmapFormat) {
    case BMF_1BPP: v = row[0] >> 7; break;
    case BMF_8BPP: v = row[0]; break;
    case BMF_24BPP: v = row[0] | (row[1] << 8) | (row[2] << 16); break;
    case BMF_32BPP: v = row[0] | (row[1] << 8) | (row[2] << 16); break;
    default: break;
  }
  rb->first = XLATEOBJ_iXlate(xo, v);
  Log(Fmt("DrvRealizeBrush hatch=%u pattern=%s", hatch, Surface(pat).c_str()));
  return TRUE;
}

BOOL APIENTRY BitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo, RECTL* r, POINTL* sp,
                     POINTL*, BRUSHOBJ* bo, POINTL*, ROP4 rop4) {
  // The texts are temporaries that last until the whole statement ends, so their c_str() pointers
  // stay good while Fmt reads them. The rop4 holds two raster operations, one byte each: a plain
  // source copy shows as CCCC.
  Call(trg, Fmt("DrvBitBlt trg=%s src=%s mask=%s at=(%d,%d) rop4=%04X clip=%s xlate=%s brush=%s", Rect(r).c_str(),
                Surface(src).c_str(), Surface(mask).c_str(), sp ? sp->x : 0, sp ? sp->y : 0, rop4, Clip(co).c_str(),
                Xlate(xo).c_str(), Brush(bo).c_str()));
  return TRUE;
}

BOOL APIENTRY CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xo, RECTL* r, POINTL* sp) {
  Call(dst, Fmt("DrvCopyBits dst=%s src=%s at=(%d,%d) clip=%s xlate=%s", Rect(r).c_str(), Surface(src).c_str(),
                sp ? sp->x : 0, sp ? sp->y : 0, Clip(co).c_str(), Xlate(xo).c_str()));
  return TRUE;
}

BOOL APIENTRY StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo, COLORADJUSTMENT*,
                         POINTL*, RECTL* rd, RECTL* rs, POINTL*, ULONG mode) {
  Call(dst, Fmt("DrvStretchBlt dst=%s src=%s from=%s mask=%s mode=%u clip=%s xlate=%s", Rect(rd).c_str(),
                Surface(src).c_str(), Rect(rs).c_str(), Surface(mask).c_str(), mode, Clip(co).c_str(),
                Xlate(xo).c_str()));
  return TRUE;
}

BOOL APIENTRY StretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo, COLORADJUSTMENT*,
                            POINTL*, RECTL* rd, RECTL* rs, POINTL*, ULONG mode, BRUSHOBJ* bo, ROP4 rop4) {
  Call(dst, Fmt("DrvStretchBltROP dst=%s src=%s from=%s mask=%s mode=%u rop4=%04X clip=%s brush=%s", Rect(rd).c_str(),
                Surface(src).c_str(), Rect(rs).c_str(), Surface(mask).c_str(), mode, rop4, Clip(co).c_str(),
                Brush(bo).c_str()));
  (void)xo;
  return TRUE;
}

BOOL APIENTRY GradientFill(SURFOBJ* dst, CLIPOBJ* co, XLATEOBJ* xo, TRIVERTEX* v, ULONG nv, PVOID, ULONG nm,
                           RECTL* ext, POINTL*, ULONG mode) {
  // Only the first vertex is shown, with 16 bits per colour, so full red is FF0000000000. Without
  // vertices v isn't read.
  std::string first = nv ? Fmt("(%d,%d):%04X%04X%04X", v[0].x, v[0].y, v[0].Red, v[0].Green, v[0].Blue) : "-";
  Call(dst, Fmt("DrvGradientFill mode=%u vertices=%u mesh=%u extents=%s first=%s clip=%s xlate=%s", mode, nv, nm,
                Rect(ext).c_str(), first.c_str(), Clip(co).c_str(), Xlate(xo).c_str()));
  return TRUE;
}

BOOL APIENTRY AlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xo, RECTL* rd, RECTL* rs, BLENDOBJ* b) {
  Call(dst, Fmt("DrvAlphaBlend dst=%s src=%s from=%s alpha=%u format=%u clip=%s xlate=%s", Rect(rd).c_str(),
                Surface(src).c_str(), Rect(rs).c_str(), b ? b->BlendFunction.SourceConstantAlpha : 0,
                b ? b->BlendFunction.AlphaFormat : 0, Clip(co).c_str(), Xlate(xo).c_str()));
  return TRUE;
}

std::string Lines(LINEATTRS* la) {
  if (!la) return "none";
  // Widths and style lengths are a union: geometric lines use the float member, cosmetic ones the
  // integer. LA_GEOMETRIC has to pick the member here and again for the style list, or the number
  // would be meaningless.
  std::string s = (la->fl & LA_GEOMETRIC) ? Fmt("geometric:%g", la->elWidth.e) : Fmt("cosmetic:%d", la->elWidth.l);
  s += Fmt(" join=%u cap=%u", la->iJoin, la->iEndCap);
  if (la->cstyle) {
    s += " style=";
    for (ULONG i = 0; i < la->cstyle; ++i)
      s += (i ? "," : "") + ((la->fl & LA_GEOMETRIC) ? Fmt("%g", la->pstyle[i].e) : Fmt("%d", la->pstyle[i].l));
  }
  if (la->fl & LA_ALTERNATE) s += " alternate";
  return s;
}

BOOL APIENTRY TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* fo, CLIPOBJ* co, RECTL* extra, RECTL* opaque,
                      BRUSHOBJ* fore, BRUSHOBJ* back, POINTL*, MIX mix) {
  IFIMETRICS* ifi = FONTOBJ_pifi(fo);
  // dpwszFamilyName is a byte offset from the start of the metrics, so it is added to a byte
  // pointer before the cast to characters.
  std::string family =
      ifi ? vx::ToUtf8(vx::WView(reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName)))
          : "?";
  ULONG ttSize = 0;
  FONTOBJ_pvTrueTypeFontFile(fo, &ttSize);
  ULONG n = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(str);
  std::string pos;
  int withBits = 0;
  ULONG total = 0;
  bool more = true;
  while (more) {
    more = STROBJ_bEnum(str, &n, &gp);
    // `total` runs across batches, so `pos` holds the first three glyphs of the whole string,
    // while all are counted. `withBits` counts those that came with a bitmap, which is what
    // GetGlyphMode asks for.
    for (ULONG i = 0; i < n; ++i, ++total) {
      if (gp[i].pgdf && gp[i].pgdf->pgb) ++withBits;
      if (total < 3) pos += Fmt("%s%lu@(%d,%d)", total ? " " : "", static_cast<unsigned long>(gp[i].hg), gp[i].ptl.x,
                                gp[i].ptl.y);
    }
  }
  // With SO_GLYPHINDEX_TEXTOUT the string holds glyph indices, not characters, so the text is left
  // empty.
  std::string text = str->pwszOrg && !(str->flAccel & SO_GLYPHINDEX_TEXTOUT)
                         ? vx::ToUtf8(std::u16string_view(str->pwszOrg, str->cGlyphs))
                         : "";
  Call(so, Fmt("DrvTextOut font=%s type=%X tt=%u glyphs=%u bits=%d text=\"%s\" pos=%s bg=%s fore=%s opaque=%s "
               "extra=%s mix=%04X clip=%s realized=%lu",
               family.c_str(), fo ? fo->flFontType : 0, ttSize, total, withBits, text.c_str(), pos.c_str(),
               Rect(&str->rclBkGround).c_str(), Brush(fore).c_str(), opaque ? Brush(back).c_str() : "none",
               extra ? Rect(extra).c_str() : "none", mix, Clip(co).c_str(),
               static_cast<unsigned long>(fo ? fo->iUniq : 0)));
  return TRUE;
}

BOOL APIENTRY Paint(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, POINTL*, MIX mix) {
  Call(so, Fmt("DrvPaint clip=%s brush=%s mix=%04X", Clip(co).c_str(), Brush(bo).c_str(), mix));
  return TRUE;
}

BOOL APIENTRY FillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL*, MIX mix, FLONG opts) {
  Call(so, Fmt("DrvFillPath path=[%s] curves=%u clip=%s brush=%s mix=%04X mode=%s", Path(po).c_str(), po->cCurves,
               Clip(co).c_str(), Brush(bo).c_str(), mix, (opts & FP_WINDINGMODE) ? "winding" : "alternate"));
  return TRUE;
}

BOOL APIENTRY StrokePath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* bo, POINTL*, LINEATTRS* la,
                         MIX mix) {
  // Zeroed because XFORMOBJ_iGetXform isn't called without a transform; such a call logs
  // "xform=0:0".
  XFORML x{};
  ULONG kind = xo ? XFORMOBJ_iGetXform(xo, &x) : GX_IDENTITY;
  Call(so, Fmt("DrvStrokePath path=[%s] clip=%s brush=%s line=%s xform=%u:%g mix=%04X", Path(po).c_str(),
               Clip(co).c_str(), Brush(bo).c_str(), Lines(la).c_str(), kind, x.eM11, mix));
  return TRUE;
}

BOOL APIENTRY StrokeAndFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ*, BRUSHOBJ* stroke, LINEATTRS* la,
                                BRUSHOBJ* fill, POINTL*, MIX mix, FLONG opts) {
  Call(so, Fmt("DrvStrokeAndFillPath path=[%s] clip=%s stroke=%s line=%s fill=%s mix=%04X mode=%s", Path(po).c_str(),
               Clip(co).c_str(), Brush(stroke).c_str(), Lines(la).c_str(), Brush(fill).c_str(), mix,
               (opts & FP_WINDINGMODE) ? "winding" : "alternate"));
  return TRUE;
}

BOOL APIENTRY LineTo(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
                     MIX mix) {
  Call(so, Fmt("DrvLineTo (%d,%d)-(%d,%d) bounds=%s clip=%s brush=%s mix=%04X", x1, y1, x2, y2, Rect(bounds).c_str(),
               Clip(co).c_str(), Brush(bo).c_str(), mix));
  return TRUE;
}

ULONG APIENTRY GetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

// Casts away each function's type, so the compiler can't check it: a new entry has to match its
// DDI prototype exactly. The DDI name also forms the INDEX_ constant, so both come from one word.
#define FN(i, f) {INDEX_##i, reinterpret_cast<PFN>(reinterpret_cast<void*>(&f))}
const DRVFN kTable[] = {
    FN(DrvEnablePDEV, EnablePDEV),       FN(DrvCompletePDEV, CompletePDEV),
    FN(DrvDisablePDEV, DisablePDEV),     FN(DrvResetPDEV, ResetPDEV),
    FN(DrvEnableSurface, EnableSurface), FN(DrvDisableSurface, DisableSurface),
    FN(DrvDisableDriver, DisableDriver), FN(DrvStartDoc, StartDoc),
    FN(DrvStartPage, StartPage),         FN(DrvSendPage, SendPage),
    FN(DrvEndDoc, EndDoc),               FN(DrvEscape, Escape),
    FN(DrvRealizeBrush, RealizeBrush),   FN(DrvBitBlt, BitBlt),
    FN(DrvCopyBits, CopyBits),           FN(DrvStretchBlt, StretchBlt),
    FN(DrvStretchBltROP, StretchBltROP), FN(DrvGradientFill, GradientFill),
    FN(DrvAlphaBlend, AlphaBlend),       FN(DrvTextOut, TextOut),
    FN(DrvPaint, Paint),                 FN(DrvFillPath, FillPath),
    FN(DrvStrokePath, StrokePath),       FN(DrvStrokeAndFillPath, StrokeAndFillPath),
    FN(DrvLineTo, LineTo),               FN(DrvGetGlyphMode, GetGlyphMode),
    FN(DrvStartBanding, StartBanding),   FN(DrvNextBand, NextBand),
};
constexpr ULONG kCount = sizeof(kTable) / sizeof(kTable[0]);

}  // namespace

VX_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG version, ULONG cj, DRVENABLEDATA* ded) {
  if (version < DDI_DRIVER_VERSION_NT5 || cj < sizeof(DRVENABLEDATA) || !ded) return FALSE;
  ded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
  ded->c = kCount;
  // The table has static storage, so the pointer stays good after the return. The cast is needed
  // only because the field isn't const.
  ded->pdrvfn = const_cast<DRVFN*>(kTable);
  Log(Fmt("DrvEnableDriver version=%05X", version));
  return TRUE;
}

// The printer interface module's document events, for tests of GDI's order.
VX_EXPORT int WINAPI DrvDocumentEvent(HANDLE, HDC dc, int event, ULONG, PVOID, ULONG cjOut, PVOID out) {
  const char* mode = getenv("VXRECGFX_EVENTS");
  // The output here is a slot for a replacement DEVMODE pointer; null means none. It is set before
  // the mode test, so it is answered even when events aren't logged.
  if (event == DOCUMENTEVENT_CREATEDCPRE && out && cjOut >= sizeof(void*)) *static_cast<void**>(out) = nullptr;
  if (!mode) return DOCUMENTEVENT_SUCCESS;
  Log(Fmt("DocEvent %d", event));
  const char* fail = strstr(mode, "fail=");
  // Skips the five characters of "fail=" and reads the number up to the first non-digit, so
  // "fail=7,draw" refuses event 7. A refused event returns before any drawing.
  if (fail && atoi(fail + 5) == event) return DOCUMENTEVENT_FAILURE;
  if (event == DOCUMENTEVENT_ENDPAGE && strstr(mode, "draw")) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 10, 10, 20, 20);
    SelectObject(dc, old);
  }
  return DOCUMENTEVENT_SUCCESS;
}

// The recorded lines so far, and a way to start over.
VX_EXPORT const char* VxRecGfx_Log() {
  // Static so that the text outlives the call. The next call overwrites it, so a caller that wants
  // to compare two states has to copy the first.
  static std::string copy;
  std::lock_guard lk(g_mu);
  copy = g_log;
  return copy.c_str();
}

// Empties only the log in memory; lines already appended to the file remain.
VX_EXPORT void VxRecGfx_Clear() {
  std::lock_guard lk(g_mu);
  g_log.clear();
}

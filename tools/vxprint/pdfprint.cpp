#include "pdfprint.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "bounded_device.h"
#include "font_programs.h"
#include "image_rows.h"
#include "large_pages.h"
#include "missing_objects.h"
#include "picture_areas.h"
#include "vx/gdi_fonts.h"
#include "vx/text.h"

// The library's PDF handler; its headers declare only the call that registers them all.
extern "C" fz_document_handler pdf_document_handler;
extern "C" {
typedef struct pdf_document pdf_document;
pdf_document* pdf_specifics(fz_context* ctx, fz_document* doc);
int pdf_was_repaired(fz_context* ctx, pdf_document* doc);
void pdf_load_page_tree(fz_context* ctx, pdf_document* doc);
void pdf_drop_page_tree(fz_context* ctx, pdf_document* doc);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build: the library keeps a few objects it reads while it
// loads the page tree past the tree's drop, and frees them nowhere.  In a
// document it had to repair, the objects the tree keeps were first read
// while the repair rebuilt the trailer, so their allocations name that
// function instead.  The library is built without frame pointers, so the
// allocation stacks are taken the slow way for the suppressions to find
// those functions in them.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:pdf_load_page_tree\nleak:pdf_repair_trailer\n"; }
#endif

namespace vx::pdf {

namespace {

// ---- the library's memory, capped so a hostile document fails instead of exhausting the machine ----

constexpr size_t kMemoryCap = size_t(768) << 20;

struct Budget {
  std::atomic<size_t> used{0};
  bool whole = false;  // blocks asked for now are written whole
};

// Each block has a header: its size, and the length of its own mapping for
// a block of a large page or more (zero for one from the heap).  Large
// blocks take large pages where they reach over whole ones: the library
// writes most of them from their start (streams read in, pixmaps).
constexpr size_t kHeader = 16;
// While the fonts are readied, the pages of a block this size and more are
// made present when it is handed out: font programs are written whole, and
// one call that makes fresh pages present costs about half of taking a
// fault on each.  Pages present already (memory the heap had back) cost
// next to nothing.
constexpr size_t kPresentBlock = size_t(256) << 10;

void* CapMalloc(void* user, size_t size) {
  auto* b = static_cast<Budget*>(user);
  if (size > kMemoryCap || b->used.load() + size > kMemoryCap) return nullptr;
  size_t mapped = 0;
  auto* p = static_cast<size_t*>(size + kHeader >= kLargePage ? MapLarge(size + kHeader, b->whole, &mapped)
                                                              : std::malloc(size + kHeader));
  if (!p) return nullptr;
  p[0] = size;
  p[1] = mapped;
  b->used += size;
  char* block = reinterpret_cast<char*>(p) + kHeader;
  if (b->whole && !mapped && size >= kPresentBlock) MakePresent(block, block + size);
  return block;
}
void CapFree(void* user, void* ptr) {
  if (!ptr) return;
  auto* p = reinterpret_cast<size_t*>(static_cast<char*>(ptr) - kHeader);
  static_cast<Budget*>(user)->used -= p[0];
  if (p[1])
    UnmapLarge(p, p[1]);
  else
    std::free(p);
}
void* CapRealloc(void* user, void* old, size_t size) {
  if (!old) return CapMalloc(user, size);
  if (size == 0) {
    CapFree(user, old);
    return nullptr;
  }
  auto* b = static_cast<Budget*>(user);
  auto* p = reinterpret_cast<size_t*>(static_cast<char*>(old) - kHeader);
  size_t before = p[0];
  if (size > kMemoryCap || (size > before && b->used.load() + (size - before) > kMemoryCap)) return nullptr;
  size_t mapped = 0;
  auto* q = static_cast<size_t*>(p[1] ? RemapLarge(p, p[1], size + kHeader, &mapped) : std::realloc(p, size + kHeader));
  if (!q) return nullptr;
  q[0] = size;
  q[1] = mapped;
  b->used += size;
  b->used -= before;
  char* block = reinterpret_cast<char*>(q) + kHeader;
  if (b->whole && size >= kPresentBlock && size > before) MakePresent(block + before, block + size);
  return block;
}

// ---- the library's context and a document's fonts ----------------------------------------------

struct Context {
  Budget budget;
  fz_alloc_context alloc{&budget, CapMalloc, CapRealloc, CapFree};
  fz_context* ctx = nullptr;
  // A document the library had to repair, and that it then still warns of
  // (objects it cannot find, pages missing from the page tree, an object
  // cut short), was damaged or cut short: it cannot be printed whole.
  bool repaired = false;
  std::string damage;  // the first such warning
  // What the library met while a page ran that shows the document damaged
  // (a stream that does not decode, image data cut short, a font that does
  // not load, an object that cannot be parsed): the library goes on with
  // what it could read, and the page would print other than it is.
  std::string pageDamage;
  // The document whose page tree the library holds read (it is let go of
  // before the document).
  pdf_document* pageTree = nullptr;
  Context() {
    ctx = fz_new_context(&alloc, nullptr, size_t(64) << 20);
    if (ctx) {
      fz_set_warning_callback(
          ctx, [](void* self, const char* message) { static_cast<Context*>(self)->Warned(message); }, this);
      fz_set_error_callback(ctx, [](void*, const char*) {}, nullptr);
      // PDF is all this prints: the other formats' handlers (and the text
      // layout and script libraries they bring) stay out of the program.
      fz_register_document_handler(ctx, &pdf_document_handler);
    }
  }
  ~Context() {
    if (ctx) fz_drop_context(ctx);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  void Warned(const char* message) {
    // The repair announces itself; the rest is what it could not mend.
    if (!message || !std::strcmp(message, "trying to repair broken xref") ||
        !std::strcmp(message, "repairing PDF document"))
      return;
    if (damage.empty()) damage = *message ? message : "damaged";
    if (pageDamage.empty() && ShowsDamage(message)) pageDamage = message;
  }
  // Whether a warning of the library says that data it read is damaged,
  // rather than that it leaves out something it does not support.
  static bool ShowsDamage(const char* message) {
    static const char* const kDamage[] = {
        "zlib error",  "premature end", "truncated",        "read error",     "syntax error",
        "cannot load", "cannot parse",  "cannot find object", "broken object", "corrupt",
        "jpeg error",  "openjpeg error", "lzw",             "compression error", "damaged",
        "error during interpretation", "loading embedded font",
    };
    for (const char* part : kDamage)
      if (strcasestr(message, part)) return true;
    return false;
  }
  // Whether the document read so far is damaged (the reason in `damage`).
  bool Damaged() const { return repaired && !damage.empty(); }
};

// The embedded fonts of one document, each added to GDI once for all its
// pages.  The printer's DC reads a font's bytes from the library's buffer
// (no copy) for as long as it keeps the font, which may be past the
// document's end: the buffer, and the context that frees it, stay alive
// until then.
struct DocFonts {
  std::shared_ptr<Context> owner;
  std::map<fz_font*, std::u16string> names;  // empty: not added
  std::vector<HANDLE> added;
  int next = 0;
  FontPrograms programs;
  explicit DocFonts(std::shared_ptr<Context> c) : owner(std::move(c)) {}
  DocFonts(const DocFonts&) = delete;
  DocFonts& operator=(const DocFonts&) = delete;
  ~DocFonts() {
    for (HANDLE h : added) RemoveFontMemResourceEx(h);
    for (auto& [font, name] : names) fz_drop_font(owner->ctx, font);
    for (fz_font* font : programs.glyphsOnly) fz_drop_font(owner->ctx, font);
  }
};

// ---- the drawing device -------------------------------------------------------------------------

constexpr double kSub = 16.0;  // logical units per device pixel for paths

struct GdiDevice {
  fz_device super;
  HDC dc;
  DrawScopes scopes;
  std::vector<fz_irect> pictures;  // areas the page sends as pictures, drawn after it
  DocFonts* fonts;
  // Glyphs (font, glyph, em in pixels) this page sent as text in fonts the
  // printer takes as glyph bitmaps: each bitmap is sent once.
  std::set<std::tuple<fz_font*, int, long>> bitmapGlyphs;
  // Bytes of a glyph's outline as a path, by font, glyph and the span's
  // linear transform (where a glyph sits does not change its outline's
  // segments): a glyph's outline is made once to be counted.  The fonts
  // are kept while the page remembers them.
  std::map<std::tuple<fz_font*, int, float, float, float, float>, double> outlineBytes;
  std::set<fz_font*> counted;
  fz_rect page;  // device rectangle of the page
  // Images of the document drawn so far: an image drawn again is decoded
  // by the library, which keeps its pixels for the next time.
  std::set<const fz_image*>* drawnImages = nullptr;
};

GdiDevice* Dev(fz_device* d) { return reinterpret_cast<GdiDevice*>(d); }

// A mark over `box` that the page leaves out: inside a soft mask's
// definition, blended with what lies under it, or wholly inside an area
// that goes out as a picture (which holds the mark).
bool Hidden(GdiDevice* g, fz_rect box, bool blends) {
  return blends || g->scopes.InMaskDefinition() || g->scopes.Blending() ||
         InsideAreas(g->pictures, g->scopes.Visible(box));
}

COLORREF ToRgb(fz_context* ctx, fz_colorspace* cs, const float* color, fz_color_params cp) {
  float rgb[3] = {0, 0, 0};
  if (cs && color) fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, cp);
  auto b = [](float v) { return static_cast<BYTE>(std::clamp(std::lround(v * 255.0f), 0L, 255L)); };
  return RGB(b(rgb[0]), b(rgb[1]), b(rgb[2]));
}

// Device pixels in 1/16 logical units, for paths.
void PathTransform(HDC dc) {
  SetGraphicsMode(dc, GM_ADVANCED);
  XFORM xf{static_cast<FLOAT>(1 / kSub), 0, 0, static_cast<FLOAT>(1 / kSub), 0, 0};
  SetWorldTransform(dc, &xf);
}
void Identity(HDC dc) { ModifyWorldTransform(dc, nullptr, MWT_IDENTITY); }

struct Walk {
  HDC dc;
  fz_matrix m;
  double sub;
  POINT Pt(float x, float y) {
    fz_point p = fz_transform_point_xy(x, y, m);
    double k = sub;
    auto c = [k](double v) { return static_cast<LONG>(std::lround(std::clamp(v * k, -1.0e9, 1.0e9))); };
    return POINT{c(p.x), c(p.y)};
  }
};

// The path in device pixels times kSub.
// Without `bracket` the figures join the path the caller has begun.
void WalkPath(fz_context* ctx, HDC dc, const fz_path* path, fz_matrix ctm, bool bracket = true) {
  static const fz_path_walker walker = {
      [](fz_context*, void* a, float x, float y) {
        auto* w = static_cast<Walk*>(a);
        POINT p = w->Pt(x, y);
        MoveToEx(w->dc, p.x, p.y, nullptr);
      },
      [](fz_context*, void* a, float x, float y) {
        auto* w = static_cast<Walk*>(a);
        POINT p = w->Pt(x, y);
        LineTo(w->dc, p.x, p.y);
      },
      [](fz_context*, void* a, float x1, float y1, float x2, float y2, float x3, float y3) {
        auto* w = static_cast<Walk*>(a);
        POINT p[3] = {w->Pt(x1, y1), w->Pt(x2, y2), w->Pt(x3, y3)};
        PolyBezierTo(w->dc, p, 3);
      },
      [](fz_context*, void* a) { CloseFigure(static_cast<Walk*>(a)->dc); },
      nullptr, nullptr, nullptr, nullptr};
  Walk w{dc, ctm, kSub};
  if (bracket) BeginPath(dc);
  fz_walk_path(ctx, path, &walker, &w);
  if (bracket) EndPath(dc);
}

void FillPath(fz_context* ctx, fz_device* d, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params cp) {
  GdiDevice* g = Dev(d);
  if (Hidden(g, fz_bound_path(ctx, path, nullptr, ctm), Translucent(alpha))) return;
  COLORREF c = ToRgb(ctx, cs, color, cp);
  PathTransform(g->dc);
  WalkPath(ctx, g->dc, path, ctm);
  HBRUSH b = CreateSolidBrush(c);
  HGDIOBJ old = SelectObject(g->dc, b);
  SetPolyFillMode(g->dc, evenOdd ? ALTERNATE : WINDING);
  ::FillPath(g->dc);
  SelectObject(g->dc, old);
  DeleteObject(b);
}

HPEN MakePen(const fz_stroke_state* st, fz_matrix ctm, COLORREF c) {
  double width = std::max(st->linewidth * fz_matrix_expansion(ctm), 1.0f) * kSub;
  DWORD cap = st->start_cap == FZ_LINECAP_ROUND ? PS_ENDCAP_ROUND : st->start_cap == FZ_LINECAP_SQUARE ? PS_ENDCAP_SQUARE : PS_ENDCAP_FLAT;
  DWORD join = st->linejoin == FZ_LINEJOIN_ROUND ? PS_JOIN_ROUND : st->linejoin == FZ_LINEJOIN_BEVEL ? PS_JOIN_BEVEL : PS_JOIN_MITER;
  LOGBRUSH lb{BS_SOLID, c, 0};
  std::vector<DWORD> dashes;
  for (int i = 0; i < std::min(st->dash_len, 16); ++i)
    dashes.push_back(static_cast<DWORD>(std::max(1.0, std::lround(st->dash_list[i] * fz_matrix_expansion(ctm) * kSub) * 1.0)));
  DWORD style = PS_GEOMETRIC | cap | join | (dashes.empty() ? PS_SOLID : PS_USERSTYLE);
  return ExtCreatePen(style, static_cast<DWORD>(std::lround(width)), &lb, static_cast<DWORD>(dashes.size()),
                      dashes.empty() ? nullptr : dashes.data());
}

void StrokePath(fz_context* ctx, fz_device* d, const fz_path* path, const fz_stroke_state* st, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  GdiDevice* g = Dev(d);
  if (Hidden(g, StrokeBounds(ctx, path, st, ctm), Translucent(alpha))) return;
  COLORREF c = ToRgb(ctx, cs, color, cp);
  PathTransform(g->dc);
  SetMiterLimit(g->dc, std::max(1.0f, st->miterlimit), nullptr);
  WalkPath(ctx, g->dc, path, ctm);
  HPEN pen = MakePen(st, ctm, c);
  HGDIOBJ old = SelectObject(g->dc, pen);
  ::StrokePath(g->dc);
  SelectObject(g->dc, old);
  DeleteObject(pen);
}

// Enters a clip over `box`; true when every mark under it is left out, so
// that the printer needs no clip.
bool EnterClip(GdiDevice* g, fz_rect box) {
  SaveDC(g->dc);
  g->scopes.PushClip(box);
  return g->scopes.InMaskDefinition() || g->scopes.Blending() || InsideAreas(g->pictures, g->scopes.Clip());
}

void ClipPath(fz_context* ctx, fz_device* d, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect) {
  GdiDevice* g = Dev(d);
  if (EnterClip(g, fz_bound_path(ctx, path, nullptr, ctm))) return;
  PathTransform(g->dc);
  WalkPath(ctx, g->dc, path, ctm);
  SetPolyFillMode(g->dc, evenOdd ? ALTERNATE : WINDING);
  SelectClipPath(g->dc, RGN_AND);
}

// Clips that are not paths keep to their bounding box.
void ClipBox(GdiDevice* g, fz_rect r) {
  if (EnterClip(g, r)) return;
  Identity(g->dc);
  fz_irect i = fz_round_rect(fz_intersect_rect(r, g->page));
  IntersectClipRect(g->dc, i.x0, i.y0, i.x1, i.y1);
}

void ClipStrokePath(fz_context* ctx, fz_device* d, const fz_path* path, const fz_stroke_state* st, fz_matrix ctm, fz_rect) {
  ClipBox(Dev(d), fz_bound_path(ctx, path, st, ctm));
}

void PopClip(fz_context*, fz_device* d) {
  RestoreDC(Dev(d)->dc, -1);
  Dev(d)->scopes.PopClip();
}

// ---- text -----------------------------------------------------------------------------------

const std::u16string* FaceFor(fz_context* ctx, GdiDevice* g, fz_font* font) {
  DocFonts& fonts = *g->fonts;
  auto it = fonts.names.find(font);
  if (it != fonts.names.end()) return it->second.empty() ? nullptr : &it->second;
  std::u16string name;
  fz_buffer* buf = font->buffer;
  if (buf && buf->len > 0) {
    name = u"vxpdf" + vx::FromUtf8(std::to_string(++fonts.next));
    std::shared_ptr<const void> keep(fz_keep_buffer(ctx, buf),
                                     [owner = fonts.owner](fz_buffer* b) { fz_drop_buffer(owner->ctx, b); });
    HANDLE h = vx::gdi::AddFontMemoryShared(std::move(keep), buf->data, buf->len, name);
    if (h)
      fonts.added.push_back(h);
    else
      name.clear();
  }
  fz_keep_font(ctx, font);  // the pointer stays this font's while we remember it
  auto& slot = fonts.names[font] = name;
  return slot.empty() ? nullptr : &slot;
}

// ---- large text in fonts the printer takes as glyph bitmaps ----------------------------------------

// Whether the font's data is TrueType, whose glyph outlines the printer takes
// as a downloaded font; glyphs of other outlines (compact font format, Type 1)
// reach it as bitmaps, whose size grows with the square of the text's.
bool TrueTypeData(const fz_font* font) {
  const fz_buffer* b = font->buffer;
  if (!b || b->len < 4) return false;
  const unsigned char* d = b->data;
  return (d[0] == 0 && d[1] == 1 && d[2] == 0 && d[3] == 0) || std::memcmp(d, "true", 4) == 0 ||
         std::memcmp(d, "ttcf", 4) == 0;
}

// Bytes of a glyph bitmap over `box` (device pixels): rows of 32-bit words
// and the character header.
double BitmapBytes(fz_rect box) {
  if (fz_is_empty_rect(box) || fz_is_infinite_rect(box)) return 0;
  const double w = std::ceil(box.x1) - std::floor(box.x0), h = std::ceil(box.y1) - std::floor(box.y0);
  return 10 + std::ceil(w / 32) * 4 * h;
}

// Bytes a glyph outline takes as a filled path, about: a point pair for a
// line, three for a curve, and the path's own operators.
double PathBytes(fz_context* ctx, const fz_path* path) {
  static const fz_path_walker counter = {
      [](fz_context*, void* a, float, float) { *static_cast<double*>(a) += 10; },
      [](fz_context*, void* a, float, float) { *static_cast<double*>(a) += 5; },
      [](fz_context*, void* a, float, float, float, float, float, float) { *static_cast<double*>(a) += 13; },
      [](fz_context*, void* a) { *static_cast<double*>(a) += 1; },
      nullptr, nullptr, nullptr, nullptr};
  double bytes = 12;
  fz_walk_path(ctx, path, &counter, &bytes);
  return bytes;
}

// The outline of a span's glyph in page space, or null.
fz_path* GlyphOutline(fz_context* ctx, const fz_text_span* span, const fz_text_item& it) {
  fz_matrix trm = span->trm;
  trm.e = it.x;
  trm.f = it.y;
  fz_path* volatile path = nullptr;
  fz_try(ctx) { path = fz_outline_glyph(ctx, span->font, it.gid, trm); }
  fz_catch(ctx) { path = nullptr; }
  return path;
}

// Whether a span in a font the printer takes as glyph bitmaps costs fewer
// bytes as its glyphs' outlines filled as paths: a bitmap goes once for
// each glyph and size, a path every time the glyph is drawn.  Text that
// stays text has its glyphs noted as sent.
bool SpanAsPaths(fz_context* ctx, GdiDevice* g, const fz_text_span* span, fz_matrix ctm) {
  if (!span->font->buffer || TrueTypeData(span->font)) return false;
  const fz_matrix linear = fz_concat(fz_make_matrix(span->trm.a, span->trm.b, span->trm.c, span->trm.d, 0, 0), ctm);
  const long em = std::lround(fz_matrix_expansion(linear));
  // Below this size a glyph bitmap is no larger than its outline.
  if (em < 32) return false;
  // The bitmaps first (their boxes are cheap), then the outlines until they
  // reach the bitmaps' bytes: text that stays text does not have every
  // glyph outlined.
  double bitmaps = 0, paths = 0;
  std::vector<std::tuple<fz_font*, int, long>> fresh;
  for (int i = 0; i < span->len; ++i) {
    const fz_text_item& it = span->items[i];
    if (it.gid < 0) continue;
    const auto key = std::make_tuple(span->font, it.gid, em);
    if (g->bitmapGlyphs.count(key) || std::find(fresh.begin(), fresh.end(), key) != fresh.end()) continue;
    fresh.push_back(key);
    fz_matrix trm = span->trm;
    trm.e = it.x;
    trm.f = it.y;
    bitmaps += BitmapBytes(fz_bound_glyph(ctx, span->font, it.gid, fz_concat(trm, ctm)));
  }
  for (int i = 0; i < span->len && paths < bitmaps; ++i) {
    const fz_text_item& it = span->items[i];
    if (it.gid < 0) continue;
    const auto outline = std::make_tuple(span->font, it.gid, span->trm.a, span->trm.b, span->trm.c, span->trm.d);
    auto known = g->outlineBytes.find(outline);
    if (known == g->outlineBytes.end()) {
      fz_path* path = GlyphOutline(ctx, span, it);
      if (!path) return false;
      const double bytes = PathBytes(ctx, path);
      fz_drop_path(ctx, path);
      if (g->counted.insert(span->font).second) fz_keep_font(ctx, span->font);
      known = g->outlineBytes.emplace(outline, bytes).first;
    }
    paths += known->second;
  }
  if (paths < bitmaps) return true;
  g->bitmapGlyphs.insert(fresh.begin(), fresh.end());
  return false;
}

// A span drawn as its glyphs' outlines, each filled in `color`.
void FillSpanOutlines(fz_context* ctx, GdiDevice* g, const fz_text_span* span, fz_matrix ctm, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  HGDIOBJ old = SelectObject(g->dc, b);
  SetPolyFillMode(g->dc, WINDING);
  PathTransform(g->dc);
  for (int i = 0; i < span->len; ++i) {
    if (span->items[i].gid < 0) continue;
    fz_path* path = GlyphOutline(ctx, span, span->items[i]);
    if (!path) continue;
    WalkPath(ctx, g->dc, path, ctm);
    fz_drop_path(ctx, path);
    ::FillPath(g->dc);
  }
  SelectObject(g->dc, old);
  DeleteObject(b);
}

void Text(fz_context* ctx, GdiDevice* g, const fz_text* text, fz_matrix ctm, COLORREF color) {
  HDC dc = g->dc;
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  constexpr double E = 1000.0;  // logical units per em
  for (fz_text_span* span = text->head; span; span = span->next) {
    if (span->len <= 0) continue;
    if (SpanAsPaths(ctx, g, span, ctm)) {
      FillSpanOutlines(ctx, g, span, ctm, color);
      continue;
    }
    const std::u16string* face = FaceFor(ctx, g, span->font);
    // A font loaded for its glyphs alone that the printer DC refused is
    // drawn from its outlines: its characters are not known.
    if (!face && g->fonts->programs.glyphsOnly.count(span->font)) {
      FillSpanOutlines(ctx, g, span, ctm, color);
      continue;
    }
    fz_matrix A = fz_concat(fz_make_matrix(span->trm.a, span->trm.b, span->trm.c, span->trm.d, 0, 0), ctm);
    A.e = A.f = 0;
    // Logical (y down, 1000 per em) -> device: A with the glyph y axis flipped.
    XFORM xf{static_cast<FLOAT>(A.a / E), static_cast<FLOAT>(A.b / E), static_cast<FLOAT>(-A.c / E),
             static_cast<FLOAT>(-A.d / E), 0, 0};
    double det = static_cast<double>(xf.eM11) * xf.eM22 - static_cast<double>(xf.eM12) * xf.eM21;
    if (!(std::fabs(det) > 1e-12)) continue;
    fz_point p0 = fz_transform_point_xy(span->items[0].x, span->items[0].y, ctm);
    xf.eDx = p0.x;
    xf.eDy = p0.y;
    SetGraphicsMode(dc, GM_ADVANCED);
    SetWorldTransform(dc, &xf);
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(E);
    lf.lfCharSet = DEFAULT_CHARSET;
    std::u16string fallback = u"DejaVu Sans";
    const std::u16string& name = face ? *face : fallback;
    name.copy(lf.lfFaceName, std::min<size_t>(name.size(), LF_FACESIZE - 1));
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    std::vector<WCHAR> chars;
    std::vector<INT> dx;
    LONG startX = 0, startY = 0, penX = 0, penY = 0;
    for (int i = 0; i < span->len; ++i) {
      const fz_text_item& it = span->items[i];
      if (face && (it.gid < 0 || it.gid > 0xFFFF)) continue;
      if (!face && (it.ucs <= 0 || it.ucs > 0xFFFF)) continue;
      fz_point p = fz_transform_point_xy(it.x, it.y, ctm);
      double ddx = p.x - p0.x, ddy = p.y - p0.y;
      // Back to logical units through the inverse of the linear part.
      LONG lx = static_cast<LONG>(std::lround((ddx * xf.eM22 - ddy * xf.eM21) / det));
      LONG ly = static_cast<LONG>(std::lround((ddy * xf.eM11 - ddx * xf.eM12) / det));
      if (chars.empty()) {
        startX = penX = lx;
        startY = penY = ly;
      } else {
        // The previous glyph's advance takes the pen to this one.
        dx.push_back(lx - penX);
        dx.push_back(ly - penY);
        penX = lx;
        penY = ly;
      }
      chars.push_back(static_cast<WCHAR>(face ? it.gid : it.ucs));
    }
    dx.push_back(0);
    dx.push_back(0);
    if (!chars.empty()) {
      UINT opts = ETO_PDY | (face ? ETO_GLYPH_INDEX : 0);
      ExtTextOutW(dc, startX, startY, opts, nullptr, chars.data(), static_cast<UINT>(chars.size()), dx.data());
    }
    SelectObject(dc, old);
    DeleteObject(f);
  }
  Identity(dc);
}

void FillText(fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm, fz_colorspace* cs, const float* color,
              float alpha, fz_color_params cp) {
  GdiDevice* g = Dev(d);
  if (Hidden(g, fz_bound_text(ctx, text, nullptr, ctm), Translucent(alpha))) return;
  Text(ctx, g, text, ctm, ToRgb(ctx, cs, color, cp));
}

void StrokeText(fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  FillText(ctx, d, text, ctm, cs, color, alpha, cp);
}

// Adds a glyph's outline to the path the caller has begun.
void WalkGlyph(fz_context* ctx, HDC dc, fz_font* font, int gid, fz_matrix m) {
  fz_path* outline = fz_outline_glyph(ctx, font, gid, m);
  if (!outline) return;
  fz_try(ctx) WalkPath(ctx, dc, outline, fz_identity, false);
  fz_always(ctx) fz_drop_path(ctx, outline);
  fz_catch(ctx) fz_rethrow(ctx);
}

// Text as a clip: the glyphs' outlines become one clip path.  Glyphs
// without outlines (drawn by the font's own procedures) keep to the text's box.
void ClipText(fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm, fz_rect) {
  GdiDevice* g = Dev(d);
  bool outlined = true;
  for (fz_text_span* span = text->head; span && outlined; span = span->next)
    if (!span->font || span->font->t3procs) outlined = false;
  if (!outlined) {
    ClipBox(g, fz_bound_text(ctx, text, nullptr, ctm));
    return;
  }
  if (EnterClip(g, fz_bound_text(ctx, text, nullptr, ctm))) return;
  PathTransform(g->dc);
  BeginPath(g->dc);
  for (fz_text_span* span = text->head; span; span = span->next)
    for (int i = 0; i < span->len; ++i) {
      const fz_text_item& it = span->items[i];
      if (it.gid < 0) continue;
      fz_matrix trm = span->trm;
      trm.e = it.x;
      trm.f = it.y;
      WalkGlyph(ctx, g->dc, span->font, it.gid, fz_concat(trm, ctm));
    }
  EndPath(g->dc);
  SetPolyFillMode(g->dc, WINDING);
  SelectClipPath(g->dc, RGN_AND);
}
void ClipStrokeText(fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state* st, fz_matrix ctm, fz_rect) {
  ClipBox(Dev(d), fz_bound_text(ctx, text, st, ctm));
}

// ---- images ----------------------------------------------------------------------------------

// A turned or sheared RGB pixmap on the unit square mapped by `ctm`: mapped
// upright onto its box at the resolution its pixels need, stretched over
// the box and clipped to the parallelogram it covers.
void DrawTurned(GdiDevice* g, fz_pixmap* pix, fz_matrix ctm) {
  HDC dc = g->dc;
  const fz_irect box = fz_round_rect(g->scopes.Visible(fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), g->page)));
  if (fz_is_empty_irect(box)) return;
  const DibRows rows = MapTurned(pix, ctm, box, TurnedScale(pix->w, pix->h, ctm));
  if (!rows.bits) return;
  SaveDC(dc);
  PathTransform(dc);
  Walk walk{dc, fz_identity, kSub};
  const fz_point corners[4] = {{ctm.e, ctm.f}, {ctm.e + ctm.a, ctm.f + ctm.b},
                               {ctm.e + ctm.a + ctm.c, ctm.f + ctm.b + ctm.d}, {ctm.e + ctm.c, ctm.f + ctm.d}};
  BeginPath(dc);
  for (int i = 0; i < 4; ++i) {
    const POINT p = walk.Pt(corners[i].x, corners[i].y);
    i == 0 ? MoveToEx(dc, p.x, p.y, nullptr) : LineTo(dc, p.x, p.y);
  }
  CloseFigure(dc);
  EndPath(dc);
  SetPolyFillMode(dc, WINDING);
  SelectClipPath(dc, RGN_AND);
  Identity(dc);
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), rows.w, rows.h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  StretchDIBits(dc, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, 0, 0, rows.w, rows.h, rows.bits.get(), &bi,
                DIB_RGB_COLORS, SRCCOPY);
  RestoreDC(dc, -1);
}

// Upright rows, the pixels of `part` of a picture whose pixels the world
// transform in force maps onto the unit square.  Bottom-up rows are the
// order a printer's module takes a picture in without copying it again.
void DrawUpright(HDC dc, const DibRows& rows, fz_irect part) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), rows.w, rows.h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  StretchDIBits(dc, part.x0, part.y0, rows.w, rows.h, 0, 0, rows.w, rows.h, rows.bits.get(), &bi, DIB_RGB_COLORS,
                SRCCOPY);
}

// The pixels of a picture of `w` x `h` drawn upright by `ctm` that the clip
// in force lets through (see UprightPixels).
fz_irect VisiblePixels(GdiDevice* g, int w, int h, fz_matrix ctm) {
  return UprightPixels(w, h, ctm, g->scopes.Visible(fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), g->page)));
}

// Draws an RGB(A) pixmap, or a stencil mask in `maskColor`, onto the unit
// square mapped by `ctm`.  The pixels are converted once, straight into the
// memory the platform is handed.
void DrawPixmap(fz_context* ctx, GdiDevice* g, fz_pixmap* pix, fz_matrix ctm, const COLORREF* maskColor) {
  int w = pix->w, h = pix->h;
  if (w <= 0 || h <= 0) return;
  bool blend = pix->alpha || maskColor;
  HDC dc = g->dc;
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, static_cast<WORD>(blend ? 32 : 24), BI_RGB, 0, 0, 0, 0, 0};
  size_t stride = blend ? static_cast<size_t>(w) * 4 : ((static_cast<size_t>(w) * 3 + 3) & ~size_t(3));
  // The image's pixels onto the unit square.
  XFORM xf{static_cast<FLOAT>(ctm.a / w), static_cast<FLOAT>(ctm.b / w), static_cast<FLOAT>(ctm.c / h),
           static_cast<FLOAT>(ctm.d / h), ctm.e, ctm.f};
  SetGraphicsMode(dc, GM_ADVANCED);
  SetWorldTransform(dc, &xf);
  const bool turned = std::fabs(ctm.b) > 1e-6f || std::fabs(ctm.c) > 1e-6f;
  // The pixels as a bitmap selected into a memory DC, for `draw`.
  auto fromMemory = [&](const std::function<void(HDC)>& draw) {
    HDC mem = CreateCompatibleDC(nullptr);
    void* dib = nullptr;
    HBITMAP bm = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &dib, nullptr, 0);
    if (bm && dib) {
      PixmapRows(pix, maskColor, blend, false, static_cast<BYTE*>(dib), stride);
      SelectObject(mem, bm);
      draw(mem);
    }
    if (bm) DeleteObject(bm);
    DeleteDC(mem);
  };
  if (!blend && turned) {
    DrawTurned(g, pix, ctm);
  } else if (!blend) {
    const fz_irect part = VisiblePixels(g, w, h, ctm);
    DibRows rows;
    if (!fz_is_empty_irect(part) && rows.Make(part.x1 - part.x0, part.y1 - part.y0)) {
      fz_pixmap* view = nullptr;
      if (rows.w < w || rows.h < h) {
        const fz_irect area = fz_translate_irect(part, pix->x, pix->y);
        view = fz_new_pixmap_from_pixmap(ctx, pix, &area);
      }
      PixmapRows(view ? view : pix, nullptr, false, true, rows.bits.get(), rows.stride);
      fz_drop_pixmap(ctx, view);
      DrawUpright(dc, rows, part);
    }
  } else {
    fromMemory([&](HDC mem) {
      BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      AlphaBlend(dc, 0, 0, w, h, mem, 0, 0, w, h, bf);
    });
  }
  Identity(dc);
}

void FillImage(fz_context* ctx, fz_device* d, fz_image* img, fz_matrix ctm, float alpha, fz_color_params cp) {
  GdiDevice* g = Dev(d);
  if (Hidden(g, fz_transform_rect(fz_unit_rect, ctm), ImageBlends(img, alpha))) return;
  // An image drawn once at its own resolution is decoded straight into the
  // rows handed to the printer.
  if (g->drawnImages && g->drawnImages->insert(img).second && DecodesAsRows(ctx, img, ctm)) {
    const fz_irect part = VisiblePixels(g, img->w, img->h, ctm);
    if (fz_is_empty_irect(part)) return;
    const DibRows rows = DecodeRows(ctx, img, part);
    if (rows.bits) {
      XFORM xf{static_cast<FLOAT>(ctm.a / img->w), 0, 0, static_cast<FLOAT>(ctm.d / img->h), ctm.e, ctm.f};
      SetGraphicsMode(g->dc, GM_ADVANCED);
      SetWorldTransform(g->dc, &xf);
      DrawUpright(g->dc, rows, part);
      Identity(g->dc);
      return;
    }
  }
  int w = 0, h = 0;
  fz_pixmap* pix = fz_get_pixmap_from_image(ctx, img, nullptr, &ctm, &w, &h);
  fz_pixmap* rgb = nullptr;
  fz_var(rgb);
  fz_try(ctx) {
    if (pix->colorspace != fz_device_rgb(ctx) || pix->n != 3 + pix->alpha)
      rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr, cp, 1);
    DrawPixmap(ctx, g, rgb ? rgb : pix, ctm, nullptr);
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, rgb);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void FillImageMask(fz_context* ctx, fz_device* d, fz_image* img, fz_matrix ctm, fz_colorspace* cs, const float* color,
                   float alpha, fz_color_params cp) {
  GdiDevice* g = Dev(d);
  if (Hidden(g, fz_transform_rect(fz_unit_rect, ctm), Translucent(alpha))) return;
  int w = 0, h = 0;
  fz_pixmap* pix = fz_get_pixmap_from_image(ctx, img, nullptr, &ctm, &w, &h);
  COLORREF c = ToRgb(ctx, cs, color, cp);
  fz_try(ctx) {
    if (pix->n == 1) DrawPixmap(ctx, g, pix, ctm, &c);
  }
  fz_always(ctx) { fz_drop_pixmap(ctx, pix); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// What an image's coverage clips lies inside a picture area.
void ClipImageMask(fz_context*, fz_device* d, fz_image*, fz_matrix ctm, fz_rect) {
  GdiDevice* g = Dev(d);
  SaveDC(g->dc);
  g->scopes.PushMaskClip(fz_transform_rect(fz_unit_rect, ctm));
}

// ---- shadings -----------------------------------------------------------------------------------

// A shading whose reach is known goes out as a picture of its own under the
// clip in force and, when it paints only a region, that region's path as a
// further clip; any other lies inside a picture area.
void FillShade(fz_context* ctx, fz_device* d, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params cp) {
  GdiDevice* g = Dev(d);
  fz_rect box = fz_intersect_rect(g->scopes.Visible(fz_bound_shade(ctx, shade, ctm)), g->page);
  fz_path* region = nullptr;
  const ShadingReach reach = ShadingCover(ctx, shade, ctm, box, &region);
  if (region) box = fz_intersect_rect(box, fz_bound_path(ctx, region, nullptr, fz_identity));
  if (Hidden(g, box, Translucent(alpha) || reach == ShadingReach::kUnknown)) {
    fz_drop_path(ctx, region);
    return;
  }
  const float dpi = static_cast<float>(std::max(1, GetDeviceCaps(g->dc, LOGPIXELSX)));
  fz_try(ctx) {
    if (region) {
      SaveDC(g->dc);
      PathTransform(g->dc);
      WalkPath(ctx, g->dc, region, fz_identity);
      SetPolyFillMode(g->dc, ALTERNATE);
      SelectClipPath(g->dc, RGN_AND);
    }
    DrawShading(ctx, shade, ctm, cp, box, std::min(1.0f, kShadingDpi / dpi), g->dc);
  }
  fz_always(ctx) {
    if (region) RestoreDC(g->dc, -1);
    fz_drop_path(ctx, region);
  }
  fz_catch(ctx) fz_rethrow(ctx);
}

// ---- groups and masks ----------------------------------------------------------------------------

// What blends is left to the picture areas; the scopes say which marks.
void BeginMask(fz_context*, fz_device* d, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
  Dev(d)->scopes.BeginMask();
}
void EndMask(fz_context*, fz_device* d) {
  GdiDevice* g = Dev(d);
  g->scopes.EndMask();
  SaveDC(g->dc);  // the mask's pop_clip restores this
}
void BeginGroup(fz_context*, fz_device* d, fz_rect, fz_colorspace*, int, int knockout, int blendmode, float alpha) {
  Dev(d)->scopes.BeginGroup(knockout, blendmode, alpha);
}
void EndGroup(fz_context*, fz_device* d) { Dev(d)->scopes.EndGroup(); }

void DropDevice(fz_context* ctx, fz_device* d) {
  GdiDevice* g = Dev(d);
  for (fz_font* font : g->counted) fz_drop_font(ctx, font);
  g->bitmapGlyphs.~set();
  g->outlineBytes.~map();
  g->counted.~set();
  g->pictures.~vector();
  g->scopes.~DrawScopes();
}

GdiDevice* NewDevice(fz_context* ctx, HDC dc, fz_rect page, DocFonts* fonts) {
  auto* g = reinterpret_cast<GdiDevice*>(fz_new_device_of_size(ctx, sizeof(GdiDevice)));
  new (&g->scopes) DrawScopes(page);
  new (&g->pictures) std::vector<fz_irect>;
  new (&g->bitmapGlyphs) std::set<std::tuple<fz_font*, int, long>>;
  new (&g->outlineBytes) std::map<std::tuple<fz_font*, int, float, float, float, float>, double>;
  new (&g->counted) std::set<fz_font*>;
  g->dc = dc;
  g->fonts = fonts;
  g->drawnImages = nullptr;
  g->page = page;
  fz_device& s = g->super;
  s.drop_device = DropDevice;
  s.fill_path = FillPath;
  s.stroke_path = StrokePath;
  s.clip_path = ClipPath;
  s.clip_stroke_path = ClipStrokePath;
  s.fill_text = FillText;
  s.stroke_text = StrokeText;
  s.clip_text = ClipText;
  s.clip_stroke_text = ClipStrokeText;
  s.fill_shade = FillShade;
  s.fill_image = FillImage;
  s.fill_image_mask = FillImageMask;
  s.clip_image_mask = ClipImageMask;
  s.pop_clip = PopClip;
  s.begin_mask = BeginMask;
  s.end_mask = EndMask;
  s.begin_group = BeginGroup;
  s.end_group = EndGroup;
  return g;
}

// ---- the page loop -----------------------------------------------------------------------------

// Where a page lands: actual size, centred on the sheet, shrunk to fit when larger.
fz_matrix PageMatrix(HDC dc, fz_rect bounds) {
  double dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX)), dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  double physW = GetDeviceCaps(dc, PHYSICALWIDTH), physH = GetDeviceCaps(dc, PHYSICALHEIGHT);
  if (physW <= 0) physW = GetDeviceCaps(dc, HORZRES);
  if (physH <= 0) physH = GetDeviceCaps(dc, VERTRES);
  double pw = (bounds.x1 - bounds.x0) * dpiX / 72.0, ph = (bounds.y1 - bounds.y0) * dpiY / 72.0;
  double fit = 1.0;
  if (pw > physW || ph > physH) fit = std::min(physW / std::max(pw, 1.0), physH / std::max(ph, 1.0));
  double sx = dpiX / 72.0 * fit, sy = dpiY / 72.0 * fit;
  double ox = (physW - pw * fit) / 2 - GetDeviceCaps(dc, PHYSICALOFFSETX);
  double oy = (physH - ph * fit) / 2 - GetDeviceCaps(dc, PHYSICALOFFSETY);
  return fz_make_matrix(static_cast<float>(sx), 0, 0, static_cast<float>(sy), static_cast<float>(ox - bounds.x0 * sx),
                        static_cast<float>(oy - bounds.y0 * sy));
}

std::atomic<bool> g_cancel{false};

bool RunPage(fz_context* ctx, fz_document* doc, int n, HDC dc, DocFonts* fonts,
             std::set<const fz_image*>& drawnImages, std::string* error) {
  fz_page* page = nullptr;
  fz_display_list* list = nullptr;
  fz_device* recorder = nullptr;
  GdiDevice* dev = nullptr;
  BoundedDevice* bounded = nullptr;
  volatile bool ok = true;
  // Why the bounded device stopped the page, kept past its release.
  const char* volatile stopped = nullptr;
  int saved = SaveDC(dc);
  fz_var(page);
  fz_var(list);
  fz_var(recorder);
  fz_var(dev);
  fz_var(bounded);
  fonts->owner->pageDamage.clear();
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, n);
    fonts->owner->budget.whole = true;
    PrepareFonts(ctx, page, &fonts->programs);
    fonts->owner->budget.whole = false;
    fz_rect bounds = fz_bound_page(ctx, page);
    if (fz_is_empty_rect(bounds) || fz_is_infinite_rect(bounds)) fz_throw(ctx, FZ_ERROR_GENERIC, "page has no size");
    fz_matrix m = PageMatrix(dc, bounds);
    fz_rect area = fz_make_rect(0, 0, static_cast<float>(GetDeviceCaps(dc, HORZRES)),
                                static_cast<float>(GetDeviceCaps(dc, VERTRES)));
    // The page is read once into a list of marks that the passes below replay.
    list = fz_new_display_list(ctx, bounds);
    recorder = fz_new_list_device(ctx, list);
    // A page the library had to skip parts of is damaged: it is not printed.
    fz_cookie cookie{};
    // The work the page asks for is counted while it is read, so a page
    // over its bound (or a cancel) stops before anything reaches the printer.
    bounded = NewBoundedDevice(ctx, recorder, &cookie, &g_cancel);
    fz_run_page(ctx, page, &bounded->super, fz_identity, &cookie);
    // A page stopped by its bound or a cancel is not finished (the reason is said below).
    if (bounded->cancelled || bounded->overBound) fz_throw(ctx, FZ_ERROR_GENERIC, "stopped");
    fz_close_device(ctx, &bounded->super);  // closes the recorder too
    // The library repairs a document when it first meets the damage, which
    // may be while a page is read; a repaired document may have lost
    // objects where it was damaged.
    Context& c = *fonts->owner;
    pdf_document* pdf = pdf_specifics(ctx, doc);
    c.repaired = c.repaired || (pdf && pdf_was_repaired(ctx, pdf));
    if (c.repaired)
      if (const int missing = MissingObjectOf(ctx, page))
        fz_throw(ctx, FZ_ERROR_GENERIC, "the document is damaged (object %d is missing)", missing);
    if (!fonts->owner->pageDamage.empty())
      fz_throw(ctx, FZ_ERROR_GENERIC, "the document is damaged (%s)", fonts->owner->pageDamage.c_str());
    if (cookie.errors > 0)
      fz_throw(ctx, FZ_ERROR_GENERIC, "the page is damaged (%d error%s while reading it)", cookie.errors,
               cookie.errors == 1 ? "" : "s");
    if (fonts->owner->Damaged())
      fz_throw(ctx, FZ_ERROR_GENERIC, "the document is damaged or cut short (%s)", fonts->owner->damage.c_str());
    // Vectors and text first, then the areas that go out as pictures over them.
    dev = NewDevice(ctx, dc, area, fonts);
    dev->drawnImages = &drawnImages;
    dev->pictures = FindPictureAreas(ctx, list, m, area);
    fz_run_display_list(ctx, list, &dev->super, m, area, nullptr);
    fz_close_device(ctx, &dev->super);
    DrawPictureAreas(ctx, list, m, dev->pictures, dc);
    // Images and fonts are read as they are drawn.
    if (!fonts->owner->pageDamage.empty())
      fz_throw(ctx, FZ_ERROR_GENERIC, "the document is damaged (%s)", fonts->owner->pageDamage.c_str());
  }
  fz_always(ctx) {
    if (bounded && bounded->cancelled)
      stopped = "printing was cancelled";
    else if (bounded && bounded->overBound)
      stopped = "the page asks for more drawing work than a page may take";
    fz_drop_device(ctx, bounded ? &bounded->super : nullptr);
    fz_drop_device(ctx, dev ? &dev->super : nullptr);
    fz_drop_device(ctx, recorder);
    fz_drop_display_list(ctx, list);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) {
    ok = false;
    // The interpreter may end the page its own way once told to stop.
    *error = "page " + std::to_string(n + 1) + ": " + (stopped ? stopped : fz_caught_message(ctx));
  }
  RestoreDC(dc, saved);
  return ok;
}

void DropDocument(Context& c, fz_document* doc) {
  if (c.pageTree) pdf_drop_page_tree(c.ctx, c.pageTree);
  c.pageTree = nullptr;
  fz_drop_document(c.ctx, doc);
}

fz_document* OpenDocument(Context& c, const void* data, size_t size, int* pages, std::string* error) {
  fz_context* ctx = c.ctx;
  fz_document* doc = nullptr;
  fz_stream* stm = nullptr;
  fz_var(doc);
  fz_var(stm);
  fz_try(ctx) {
    stm = fz_open_memory(ctx, static_cast<const unsigned char*>(data), size);
    doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
    if (fz_needs_password(ctx, doc)) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is protected by a password");
    *pages = fz_count_pages(ctx, doc);
    pdf_document* pdf = pdf_specifics(ctx, doc);
    // The page tree is read once: a page looked up in it again for every
    // page walks a long flat list of pages from its start each time.
    if (pdf) {
      fz_try(ctx) {
        pdf_load_page_tree(ctx, pdf);
        c.pageTree = pdf;
      }
      fz_catch(ctx) {}  // each page is then looked up on its own
    }
    c.repaired = pdf && pdf_was_repaired(ctx, pdf);
    if (c.Damaged()) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is damaged or cut short (%s)", c.damage.c_str());
    if (!c.pageDamage.empty()) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is damaged (%s)", c.pageDamage.c_str());
    if (*pages <= 0) fz_throw(ctx, FZ_ERROR_GENERIC, "the document has no pages");
  }
  fz_always(ctx) { fz_drop_stream(ctx, stm); }
  fz_catch(ctx) {
    DropDocument(c, doc);
    doc = nullptr;
    *error = std::string("not a readable PDF document: ") + fz_caught_message(ctx);
  }
  return doc;
}

// The errors with which a document is cancelled rather than failed: no
// job was made, or the one made was cancelled while it was printed.
bool Cancelled(DWORD error) { return error == ERROR_CANCELLED || error == ERROR_PRINT_CANCELLED; }

}  // namespace

void CancelPrinting() { g_cancel.store(true); }

std::string ErrorText(DWORD error) {
  std::string said = "error " + std::to_string(error);
  char16_t text[512] = {};
  if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                     static_cast<DWORD>(std::size(text)), nullptr)) {
    std::string line = vx::ToUtf8(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) said += ": " + line;
  }
  return said;
}

bool PrintingCancelled() { return g_cancel.load(); }

Result PrintPdf(HDC dc, const void* data, size_t size, const std::u16string& docName,
                const std::function<void(int page, int pages)>& onPage, const std::u16string& output) {
  Result r;
  auto owner = std::make_shared<Context>();
  Context& c = *owner;
  if (!c.ctx) {
    r.error = "cannot start the PDF library";
    return r;
  }
  DocFonts fonts(owner);
  int pages = 0;
  fz_document* doc = OpenDocument(c, data, size, &pages, &r.error);
  if (!doc) return r;
  DOCINFOW di{sizeof(DOCINFOW), docName.c_str(), output.empty() ? nullptr : output.c_str(), nullptr, 0};
  const int job = StartDocW(dc, &di);
  if (job <= 0) {
    const DWORD error = GetLastError();
    r.cancelled = Cancelled(error);
    r.error = r.cancelled ? "the job was cancelled" : "the printer refused the document (" + ErrorText(error) + ")";
    DropDocument(c, doc);
    return r;
  }
  r.job = static_cast<DWORD>(job);
  bool ok = true;
  std::set<const fz_image*> drawnImages;
  for (int i = 0; i < pages && ok; ++i) {
    if (g_cancel.load()) {
      r.error = "printing was cancelled";
      ok = false;
      break;
    }
    if (StartPage(dc) <= 0) {
      const DWORD error = GetLastError();
      r.cancelled = Cancelled(error);
      r.error = r.cancelled ? "the job was cancelled"
                            : "page " + std::to_string(i + 1) + ": the printer refused the page (" + ErrorText(error) + ")";
      ok = false;
      break;
    }
    ok = RunPage(c.ctx, doc, i, dc, &fonts, drawnImages, &r.error);
    if (!ok) break;
    if (EndPage(dc) <= 0) {
      const DWORD error = GetLastError();
      r.cancelled = Cancelled(error);
      r.error = r.cancelled ? "the job was cancelled"
                            : "page " + std::to_string(i + 1) + ": the printer could not finish the page (" +
                                  ErrorText(error) + ")";
      ok = false;
      break;
    }
    ++r.pages;
    if (onPage) onPage(r.pages, pages);
  }
  DropDocument(c, doc);
  if (!ok) {
    AbortDoc(dc);
    r.pages = 0;
    r.job = 0;
    return r;
  }
  if (EndDoc(dc) <= 0) {
    const DWORD error = GetLastError();
    r.cancelled = Cancelled(error);
    r.error = r.cancelled ? "the job was cancelled" : "the printer could not finish the document (" + ErrorText(error) + ")";
    r.pages = 0;
    r.job = 0;
    return r;
  }
  r.ok = true;
  return r;
}

Result DrawPages(HDC dc, const void* data, size_t size, int maxPages) {
  Result r;
  auto owner = std::make_shared<Context>();
  Context& c = *owner;
  if (!c.ctx) return r;
  DocFonts fonts(owner);
  int pages = 0;
  fz_document* doc = OpenDocument(c, data, size, &pages, &r.error);
  if (!doc) return r;
  r.ok = true;
  std::set<const fz_image*> drawnImages;
  for (int i = 0; i < pages && i < maxPages; ++i) {
    if (!RunPage(c.ctx, doc, i, dc, &fonts, drawnImages, &r.error)) {
      r.ok = false;
      break;
    }
    ++r.pages;
  }
  DropDocument(c, doc);
  return r;
}

}  // namespace vx::pdf

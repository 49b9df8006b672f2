// The PCL XL interpreter: graphics state, paths, clipping, raster data,
// fonts and text, painted into one RGB picture per page.
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>

#include "codec.h"
#include "font.h"
#include "raster.h"

namespace pxl {

namespace {

// Reads the operators of a PCL XL job and paints its pages as RGB pictures. Render makes a new
// State and gives ScanJob a visitor that sends operators to Exec; Exec hands ExecStream to a
// nested reader and the rest to Run, one large switch. Drawing operators turn shapes, glyphs and
// images into pixels through Composite or Put, and charge their work to Spend. Fonts and streams
// outlive a page, while BeginPage resets the graphics state, its stack and the path. A failed
// operator leaves its reason in why and ends the job; features that aren't drawn are noted and
// skipped.
constexpr uint32_t kWhite = 0xFFFFFF;

// Numbers from the stream as integers, saturated (any double is safe).
int ToInt(double d) {
  // NaN is the one value unequal to itself. It has to go before the clamp, since casting it to an
  // integer is undefined.
  if (!(d == d)) return 0;
  return static_cast<int>(std::clamp(d, -2147483648.0, 2147483647.0));
}
// Negative numbers become 0. Callers that need fewer bits narrow the result themselves, which
// keeps the low bits.
uint32_t ToU32(double d) {
  if (!(d == d)) return 0;
  return static_cast<uint32_t>(std::clamp(d, 0.0, 4294967295.0));
}
// A colour component: 0..255, or 0.0..1.0 for real values.
int Component(double d, bool real) { return std::clamp(ToInt(std::round(real ? d * 255 : d)), 0, 255); }

// The kind says which other field counts: rgb for Solid, pattern (the id looked up in
// State::patterns when painting) for Pattern. PaintPath skips the fill or the stroke for None.
struct Paint {
  enum Kind { None, Solid, Pattern } kind = Solid;
  uint32_t rgb = 0;
  int pattern = 0;
};

// A pixel is inside when it lies in rect and, if there is a mask, its mask byte is set. The rect
// must stay within the page, because drawing loops use it as their bound and index page and mask
// without a further test.
struct Clip {
  Rect rect;
  // Saved graphics states share this buffer, so it is replaced as a whole and not edited in place.
  std::shared_ptr<const std::vector<uint8_t>> mask;  // page-sized, 1 = inside
};

// PushGS copies this whole struct and PopGS puts it back. The path and the cursor are kept in
// State, so PopGS leaves them as they are.
struct GState {
  Mat ctm;
  int colorSpace = 1;  // 1 gray, 2 RGB
  std::vector<uint32_t> palette;
  Paint brush, pen;
  double penWidth = 1;
  int cap = 0, join = 0;
  double miterLimit = 10;
  std::vector<double> dash;
  double dashOffset = 0;
  // 252 is 0xFC, paint OR source. Shapes and text pass source 0, so the paint colour itself lands
  // on the page.
  uint8_t rop = 252;
  bool srcTransparent = false, paintTransparent = false;
  bool evenOddFill = false, evenOddClip = false;
  Clip clip;
  std::string font;
  double charSize = 0;
  double charAngle = 0;
  Pt charScale{1, 1}, charShear{0, 0};
  double charBold = 0;
};

// A pattern already turned into RGB pixels, row by row. Empty tiles are not stored, so PaintAt can
// count on w and h of at least 1.
struct PatternTile {
  int w = 0, h = 0;
  double dw = 0, dh = 0;  // destination size in device pixels
  std::vector<uint32_t> px;
  // EndPage drops tiles with a value of 1 or less; higher ones stay for later pages.
  int persistence = 1;
};

// An image or raster pattern being read.
struct RasterData {
  bool pattern = false;
  // Mapping 0 means direct components, 1 means palette indexes. Bits (1, 4 or 8) are for one
  // component, and comps is 3 only for direct pixels in the RGB colour space.
  int mapping = 0, bits = 8, comps = 1, w = 0, h = 0;
  double dw = 0, dh = 0;
  size_t rowBytes = 0;
  // Rows are packed without the padding of the data. The seed is the last delta-coded row, kept
  // here so that a block can go on from the one before.
  std::vector<uint8_t> rows, seed;
  int patternId = 0, persistence = 1, colorSpace = 1;
  double scaleX = 1, scaleY = 1;  // device pixels per user unit when defined
  std::vector<uint32_t> palette;
  // The cursor at BeginImage; moving the cursor later doesn't move the image.
  Pt at;
};

uint32_t Gray(int g) {
  uint32_t v = static_cast<uint32_t>(std::clamp(g, 0, 255));
  return v << 16 | v << 8 | v;
}

uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16 | static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
         static_cast<uint32_t>(std::clamp(b, 0, 255));
}

// Combines paint, source and page bit by bit, so the three colour channels are handled at once.
// The cases are shortcuts for codes that reduce to one plain operation; they give what the loop
// below would.
uint32_t Rop3(uint8_t rop, uint32_t P, uint32_t S, uint32_t D) {
  switch (rop) {
    case 0xF0: return P;
    case 0xCC: return S;
    case 0xAA: return D;
    case 0x00: return 0;
    case 0xFF: return kWhite;
    case 0xFC: return P | S;
    case 0x88: return S & D;
    case 0xEE: return S | D;
    case 0xA0: return P & D;
    case 0xFA: return P | D;
    default: break;
  }
  // Bit k of the code is the result where P, S and D have the bits of k, with P worth 4, S 2 and D
  // 1. For 0x88, bits 3 and 7 are set: S and D both 1, P either way, which is S & D.
  uint32_t r = 0;
  for (int k = 0; k < 8; ++k)
    if (rop >> k & 1) r |= ((k & 4) ? P : ~P) & ((k & 2) ? S : ~S) & ((k & 1) ? D : ~D);
  // The complements set the unused top byte; it is cleared so that comparisons with kWhite still
  // work.
  return r & kWhite;
}

// Page sizes of the MediaSize enumeration, in thousandths of an inch.
struct MediaEntry {
  int value;
  const char* name;
  int w, h;
};
// BeginPage looks entries up by value or by name. A letter page is 8500 x 11000, so at 300 dpi it
// is 2550 x 3300 pixels. A number with no entry, such as 13, falls back to letter with a note.
constexpr MediaEntry kMedia[] = {
    {0, "LETTER", 8500, 11000}, {1, "LEGAL", 8500, 14000}, {2, "A4", 8268, 11693}, {3, "EXEC", 7250, 10500},
    {4, "LEDGER", 11000, 17000}, {5, "A3", 11693, 16535}, {6, "COM10", 4125, 9500}, {7, "MONARCH", 3875, 7500},
    {8, "C5", 6378, 9016}, {9, "DL", 4331, 8661}, {10, "JB4", 10118, 14331}, {11, "JB5", 7165, 10118},
    {12, "B5", 6929, 9843}, {14, "JPOST", 3937, 5827}, {15, "JPOSTD", 7874, 5827}, {16, "A5", 5827, 8268},
    {17, "A6", 4134, 5827}, {18, "JB6", 5039, 7165},
};

std::string ArrayText(const Value* v) {
  std::string s;
  if (!v) return s;
  // Each element gives one byte and larger numbers keep their low eight bits: 321 becomes 65, the
  // letter A.
  for (double d : v->v) s += static_cast<char>(static_cast<uint8_t>(ToU32(d)));
  return s;
}

// The work of filling `polys` within `limit`: their points, the rows each
// edge crosses and the box they cover (filled, then painted).
double FillWork(const std::vector<Polygon>& polys, const Rect& limit) {
  const double height = std::max(0, limit.y1 - limit.y0);
  // The box starts inside out. With no finite point w and h come out negative, and no area is
  // charged.
  double work = 0, x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (const Polygon& poly : polys) {
    work += static_cast<double>(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) {
      const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.y)) continue;
      // An edge is charged for no more rows than the limit has: one 5000 rows high on a page of
      // 3300 counts 3301.
      work += std::min(std::fabs(a.y - b.y), height) + 1;
      x0 = std::min(x0, a.x), y0 = std::min(y0, a.y), x1 = std::max(x1, a.x), y1 = std::max(y1, a.y);
    }
  }
  const double w = std::min<double>(x1, limit.x1) - std::max<double>(x0, limit.x0);
  const double h = std::min<double>(y1, limit.y1) - std::max<double>(y0, limit.y0);
  // The covered box counts twice, once for filling and once for painting: 10 x 10 pixels give 2 *
  // 11 * 11 = 242.
  if (w > 0 && h > 0) work += 2 * (w + 1) * (h + 1);
  return work;
}

// One side is widened to double before the product, so a large page can't overflow int.
double Area(const Rect& r) { return r.Empty() ? 0 : static_cast<double>(r.x1 - r.x0) * (r.y1 - r.y0); }

}  // namespace

// Everything one Render call knows. A new call throws it away and starts with another, so nothing
// carries over between jobs.
struct Renderer::State {
  // The custom papers the job header since the last UEL gives, by number.
  std::map<int, CustomPaper> customPapers;
  RenderOptions opt;
  std::vector<std::string> notes;
  // Used until BeginSession sets other units. DefaultCtm reads them, so a change shows from the
  // next default matrix on.
  double unitsX = 600, unitsY = 600;  // per inch
  Image page;
  // Pages finished so far; the page being drawn is therefore pageNo + 1 in messages.
  int pageNo = 0;
  Rect pageRect;
  GState gs;
  std::vector<GState> stack;
  // Points are stored in device pixels, mapped by the matrix in force when they were added. A
  // later matrix change moves new points and leaves these alone.
  std::vector<Polygon> path;
  size_t pathPoints = 0;  // points of every subpath but the last (only the last grows)
  // Runs parallel to path, one flag for each subpath; whoever adds to one must add to the other.
  std::vector<bool> closed;
  // Set when the next line has to open a new subpath at the cursor rather than extend the last
  // one.
  bool needMove = true;
  // Both are in user units, unlike the path, so relative moves work before the matrix is applied.
  Pt cursor, subStart;
  std::map<int, PatternTile> patterns;
  // Sum of the pixel bytes of the stored tiles. It must change with each tile added, replaced or
  // dropped, as EndPattern checks it against maxRasterBytes.
  size_t patternBytes = 0;
  std::map<std::string, std::unique_ptr<DownloadedFont>> fonts;
  // TrueType glyphs as filled: text draws the same few glyphs at one size
  // and angle, at the same few places within a pixel, over and over.  A
  // glyph's coverage (its box taken from the whole pixel it is placed at)
  // and the drawing work it counts are kept, and set once more only where
  // the page cuts it.  Any change to the fonts empties the store.
  struct GlyphKey {
    // The address stands for the font. A new font could be given the address of a deleted one and
    // match its old entries, which is why font changes must call ForgetGlyphs.
    const DownloadedFont* font;
    int glyph;
    double a, b, c, d, dx, dy;  // the glyph's matrix; dx, dy: its place within a pixel
    auto operator<=>(const GlyphKey&) const = default;
  };
  struct GlyphFill {
    // Its box is relative to the whole pixel of the glyph's origin, not to the page.
    Mask mask;
    double minX, minY, maxX, maxY;  // its outline's box
    double work, advance;
  };
  std::map<GlyphKey, GlyphFill> glyphFills;
  // Rough size of the store, compared with the ceiling in DrawGlyph; cleared together with the
  // map.
  size_t glyphFillBytes = 0;
  std::string headerFont, charFont, streamName;
  std::vector<uint8_t> headerData, streamData;
  // Shared, so that a stream being executed stays alive when its own operators remove or redefine
  // it.
  std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> streams;
  RasterData raster;
  int execDepth = 0;
  // Points at the caller's function and is good only while Render runs.
  const std::function<bool(const Image&, int)>* onPage = nullptr;
  // Set when the page callback answers false. The operator itself still succeeds; the stream loop
  // and the visitor test this flag.
  bool stopped = false;
  std::string why;  // the reason of a failed operator
  // The drawing work of the page so far, and the most it may take.
  double work = 0, workLimit = 0;
  // The drawing work of the whole job so far, and the most it may take.
  double jobWork = 0, jobWorkLimit = HUGE_VAL;

  // Equal texts are kept once, so a message repeated for thousands of pixels or characters appears
  // a single time.
  void Note(const std::string& s) {
    if (std::find(notes.begin(), notes.end(), s) == notes.end()) notes.push_back(s);
  }
  // Returns false so that callers can write return Fail(...) and both record the reason and stop.
  bool Fail(std::string s) {
    why = std::move(s);
    return false;
  }
  double WorkLimit(double pagePixels) const {
    return pagePixels * static_cast<double>(opt.maxPageWork) + static_cast<double>(opt.pageWorkBase);
  }
  // Counts `pixels` of drawing work; false (with the reason) once the page
  // asks for more than a page may take.
  bool Spend(double pixels) {
    // The amount is added before the test, so once a page is over its limit further calls fail
    // too, until work is reset. The job's sum isn't reset between pages.
    work += pixels;
    jobWork += pixels;
    if (work > workLimit)
      return Fail("page " + std::to_string(pageNo + 1) + " asks for more drawing work than a page may take (" +
                  std::to_string(static_cast<unsigned long long>(workLimit)) + " pixels and points)");
    if (jobWork > jobWorkLimit)
      return Fail("the job asks for more drawing work than a job may take (" +
                  std::to_string(static_cast<unsigned long long>(jobWorkLimit)) + " pixels and points, by page " +
                  std::to_string(pageNo + 1) + ")");
    return true;
  }

  // User units to pixels: at 300 dpi and 600 units an inch, one unit is half a pixel.
  Mat DefaultCtm() const { return Mat::Scale(opt.dpi / unitsX, opt.dpi / unitsY); }
  Pt Dev(Pt user) const { return gs.ctm.Apply(user); }

  // --- attributes ---
  static double Num(const Operator& o, uint16_t id, double def) {
    // A missing or empty attribute gives the default; unlike NeedNum, this doesn't reject
    // infinities or NaN.
    const Value* v = o.Get(id);
    return v && v->size() >= 1 ? (*v)[0] : def;
  }
  // Fails when the attribute is missing, empty or not finite. The output may be a field of gs, as
  // for SetPenWidth.
  bool NeedNum(const Operator& o, uint16_t id, double& out) {
    const Value* v = o.Get(id);
    if (!v || v->size() < 1) return Fail(std::string(OperatorName(o.code)) + " without " + AttributeName(id));
    out = (*v)[0];
    if (!std::isfinite(out)) return Fail(std::string(AttributeName(id)) + " is not a number");
    return true;
  }
  bool NeedXY(const Operator& o, uint16_t id, Pt& out) {
    const Value* v = o.Get(id);
    if (!v || v->size() < 2) return Fail(std::string(OperatorName(o.code)) + " without " + AttributeName(id));
    out = {(*v)[0], (*v)[1]};
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) return Fail(std::string(AttributeName(id)) + " is not a number");
    return true;
  }
  // Takes the four numbers in the order of the stream. The corners may be reversed, so callers use
  // fabs, min and max where the order matters.
  bool NeedBox(const Operator& o, uint16_t id, double b[4]) {
    const Value* v = o.Get(id);
    if (!v || v->size() < 4) return Fail(std::string(OperatorName(o.code)) + " without " + AttributeName(id));
    for (int i = 0; i < 4; ++i) {
      b[i] = (*v)[i];
      if (!std::isfinite(b[i])) return Fail(std::string(AttributeName(id)) + " is not a number");
    }
    return true;
  }

  // --- colours ---
  uint32_t FromPalette(const std::vector<uint32_t>& pal, size_t i) {
    // An index past the end is drawn black and noted, and the job goes on.
    if (i < pal.size()) return pal[i];
    Note("palette index outside the palette (drawn black)");
    return 0;
  }
  // Reads the new brush or pen, trying in turn: none, gray level, RGB or primary array, pattern.
  // The first one present wins and the others aren't looked at.
  bool ColorOf(const Operator& o, Paint& p) {
    bool pen = o.code == op::SetPenSource;
    if (o.Find(pen ? attr::NullPen : attr::NullBrush)) {
      p = {Paint::None, 0, 0};
      return true;
    }
    if (const Value* v = o.Get(attr::GrayLevel); v && v->size()) {
      double g = (*v)[0];
      // With a palette set, an integer gray level is an index into it; a real one stays a level,
      // so 0.5 gives gray 128.
      if (!gs.palette.empty() && v->IsInteger())
        p = {Paint::Solid, FromPalette(gs.palette, static_cast<size_t>(std::max(0.0, g))), 0};
      else
        p = {Paint::Solid, Gray(Component(g, !v->IsInteger())), 0};
      return true;
    }
    const Value* v = o.Get(attr::RGBColor);
    if (!v) v = o.Get(attr::PrimaryArray);
    if (v) {
      // The number type decides the scale: integers run 0 to 255, reals 0.0 to 1.0.
      bool real = !v->IsInteger();
      auto c = [&](size_t i) { return Component((*v)[i], real); };
      if (v->size() >= 3)
        p = {Paint::Solid, Rgb(c(0), c(1), c(2)), 0};
      else if (v->size() == 1 && !gs.palette.empty() && !real)
        p = {Paint::Solid, FromPalette(gs.palette, static_cast<size_t>(c(0))), 0};
      else if (v->size() == 1)
        p = {Paint::Solid, Gray(c(0)), 0};
      else
        return Fail(std::string(AttributeName(v == o.Get(attr::RGBColor) ? attr::RGBColor : attr::PrimaryArray)) +
                    " with " + std::to_string(v->size()) + " components");
      return true;
    }
    // The pattern is kept by id and isn't looked up here, so it may be defined or replaced after
    // being chosen.
    if (const Value* id = o.Get(attr::PatternSelectID); id && id->size()) {
      p = {Paint::Pattern, 0, ToInt((*id)[0])};
      return true;
    }
    return Fail(std::string(OperatorName(o.code)) + " without a colour");
  }

  // Colour of the paint at one page pixel. A missing pattern gives black and a note rather than a
  // failure.
  uint32_t PaintAt(const Paint& p, int x, int y) {
    if (p.kind == Paint::Solid) return p.rgb;
    if (p.kind == Paint::None) return 0;
    auto it = patterns.find(p.pattern);
    if (it == patterns.end()) {
      Note("pattern " + std::to_string(p.pattern) + " is not defined (painted black)");
      return 0;
    }
    const PatternTile& t = it->second;
    // A tile smaller than a pixel is taken as one pixel, which keeps fmod and the divisions below
    // away from zero.
    double tw = std::max(1.0, t.dw), th = std::max(1.0, t.dh);
    // Tiles repeat from the page's top left corner, so neighbouring shapes share one grid. For a
    // tile 8 pixels wide shown 4 wide, x = 5 gives 5.5 mod 4 = 1.5, and 1.5 / 4 * 8 is column 3.
    double fx = std::fmod(x + 0.5, tw), fy = std::fmod(y + 0.5, th);
    int u = std::clamp(static_cast<int>(fx / tw * t.w), 0, t.w - 1);
    int v = std::clamp(static_cast<int>(fy / th * t.h), 0, t.h - 1);
    return t.px[static_cast<size_t>(v) * t.w + u];
  }

  // Tests the mask alone. The caller must already have limited x and y to the clip rectangle,
  // which also keeps the index within the page.
  bool InClip(int x, int y) const {
    return !gs.clip.mask || (*gs.clip.mask)[static_cast<size_t>(y) * page.width + x];
  }

  // Writes one pixel through transparency and the raster operation. It has no bounds test: x and y
  // must lie on the page.
  void Put(int x, int y, uint32_t S, const Paint& paint, bool hasSource) {
    uint32_t P = PaintAt(paint, x, y);
    // In this mode the white pixels of an image leave the page as it is; shapes have no source and
    // skip the test.
    if (hasSource && gs.srcTransparent && S == kWhite) return;
    // White paint shows the page through where the source is black. Shapes pass S as 0, so in this
    // mode a white fill draws nothing.
    if (gs.paintTransparent && P == kWhite && S == 0) return;
    uint32_t& D = page.pixels[static_cast<size_t>(y) * page.width + x];
    D = Rop3(gs.rop, P, S, D);
  }

  // `share` below 1 moves each covered pixel only that part of the way from
  // its colour to what the raster operation gives.
  void Composite(const Mask& m, const Paint& paint, double share = 1) {
    if (m.m.empty()) return;
    // The loops run over the clip rectangle too, which is what keeps their coordinates on the
    // page.
    Rect r = m.box.Intersect(gs.clip.rect);
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x)
        if (m.m[static_cast<size_t>(y - m.box.y0) * (m.box.x1 - m.box.x0) + (x - m.box.x0)] && InClip(x, y)) {
          if (share >= 1) {
            Put(x, y, 0, paint, false);
            continue;
          }
          uint32_t& D = page.pixels[static_cast<size_t>(y) * page.width + x];
          // Put writes the full result first, then the pixel is set between the old and the new
          // colour. Where Put skips a transparent pixel both are equal and nothing changes.
          const uint32_t before = D;
          Put(x, y, 0, paint, false);
          uint32_t mixed = 0;
          for (int k = 0; k < 32; k += 8) {
            const double a = (before >> k) & 0xFF, b = (D >> k) & 0xFF;
            // Each channel is mixed alone: black on white at share 0.25 gives 255 - 63.75, rounded
            // to 191.
            mixed |= static_cast<uint32_t>(std::lround(a + (b - a) * share)) << k;
          }
          D = mixed;
        }
  }

  // --- paths ---
  void NewSub(Polygon poly) {
    // The subpath that was last can't grow any more, so its size is counted now; PathTooLong adds
    // the size of the new last one.
    if (!path.empty()) pathPoints += path.back().size();
    path.push_back(std::move(poly));
  }
  void ClearPath() {
    // Points, their count and the flags go together. Callers set needMove themselves.
    path.clear();
    pathPoints = 0;
    closed.clear();
  }
  void StartSub() {
    // A subpath is opened only when something is drawn, so moving the cursor several times leaves
    // no stray points.
    if (needMove || path.empty()) {
      NewSub({Dev(cursor)});
      closed.push_back(false);
      subStart = cursor;
      needMove = false;
    }
  }
  void LineTo(Pt p) {
    StartSub();
    path.back().push_back(Dev(p));
    cursor = p;
  }
  // Adds a whole shape as its own closed subpath and leaves the cursor alone. A line that follows
  // starts a new subpath instead of extending the shape.
  void AddClosed(const std::vector<Pt>& userPts) {
    Polygon poly;
    for (Pt p : userPts) poly.push_back(Dev(p));
    NewSub(std::move(poly));
    closed.push_back(true);
    needMove = true;
  }
  // True (with the error set) once the path holds more points than a page may draw.
  bool PathTooLong() {
    // Takes the stored count plus the growing last subpath, so the test costs the same however
    // many subpaths there are. It runs after points are added, so the path can pass the bound
    // briefly before the job fails.
    const size_t n = pathPoints + (path.empty() ? 0 : path.back().size());
    if (n <= 4'000'000) return false;
    Fail("path of more than 4,000,000 points");
    return true;
  }

  // Points of LinePath, BezierPath and their relative forms.
  bool Points(const Operator& o, std::span<const uint8_t> base, std::vector<Pt>& pts, bool allowEnd) {
    // An EndPoint without NumberOfPoints gives one line or one curve through attributes, with no
    // embedded data to read.
    if (allowEnd) {
      if (const Value* e = o.Get(attr::EndPoint); e && !o.Find(attr::NumberOfPoints)) {
        if (o.code == op::BezierPath || o.code == op::BezierRelPath) {
          Pt c1, c2, ep;
          if (!NeedXY(o, attr::ControlPoint1, c1) || !NeedXY(o, attr::ControlPoint2, c2) ||
              !NeedXY(o, attr::EndPoint, ep))
            return false;
          pts = {c1, c2, ep};
          return true;
        }
        Pt ep;
        if (!NeedXY(o, attr::EndPoint, ep)) return false;
        pts = {ep};
        return true;
      }
    }
    double n = 0, type = 0;
    if (!NeedNum(o, attr::NumberOfPoints, n) || !NeedNum(o, attr::PointType, type)) return false;
    int t = static_cast<int>(type);
    if (t < 0 || t > 3) return Fail("PointType " + std::to_string(t));
    // Types 0 and 1 are one-byte coordinates, 2 and 3 two-byte ones; the odd types are signed.
    size_t es = t < 2 ? 1 : 2;
    if (!o.hasData) return Fail(std::string(OperatorName(o.code)) + " without its point data");
    // The product is worked out in double, so a huge count can't wrap round and pass. Ten points
    // of type 3 need 10 * 2 * 2 = 40 bytes.
    if (n < 0 || n * 2 * es > o.dataLength)
      return Fail(std::string(OperatorName(o.code)) + " of " + std::to_string(static_cast<long long>(n)) +
                  " points with " + std::to_string(o.dataLength) + " bytes of point data");
    // The offset counts from the bytes the operator was read from: the job, or the stream being
    // executed. Passing the other one would read the wrong data.
    const uint8_t* d = base.data() + o.dataOffset;
    // Reads coordinate i, low byte first for two-byte types. Point i is made of coordinates 2i and
    // 2i + 1.
    auto get = [&](size_t i) -> double {
      switch (t) {
        case 0: return d[i];
        case 1: return static_cast<int8_t>(d[i]);
        case 2: return static_cast<uint16_t>(d[2 * i] | d[2 * i + 1] << 8);
        default: return static_cast<int16_t>(d[2 * i] | d[2 * i + 1] << 8);
      }
    };
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) pts.push_back({get(2 * i), get(2 * i + 1)});
    return true;
  }

  std::vector<Pt> EllipsePoints(double cx, double cy, double rx, double ry, double a0, double a1) {
    // The root of the determinant is the mean scale of the matrix, so the step count follows the
    // size on the page and not the user units.
    double devR = std::max(std::fabs(rx), std::fabs(ry)) * std::sqrt(std::fabs(gs.ctm.Det()));
    double sweep = std::fabs(a1 - a0);
    // One step for about two pixels of arc: radius 100 over a full turn gives 628.3 / 2, so 315
    // steps. Both ends are included, giving one point more than steps.
    double steps = std::ceil(devR * sweep / 2);
    int n = std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 8.0, 1024.0)) : 8;
    std::vector<Pt> pts;
    for (int i = 0; i <= n; ++i) {
      double t = a0 + (a1 - a0) * i / n;
      pts.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return pts;
  }

  // ArcPath, ChordPath and PiePath: the arc of the ellipse in the box from
  // the direction of the start point to that of the end point.
  bool ArcPoints(const Operator& o, std::vector<Pt>& pts, Pt& centre) {
    double b[4];
    Pt sp, ep;
    if (!NeedBox(o, attr::BoundingBox, b) || !NeedXY(o, attr::StartPoint, sp) || !NeedXY(o, attr::EndPoint, ep))
      return false;
    double cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2, rx = std::fabs(b[2] - b[0]) / 2,
           ry = std::fabs(b[3] - b[1]) / 2;
    // Set before the early return, as PiePath uses the centre even when there is no arc.
    centre = {cx, cy};
    // A box without width or height has no arc. That isn't an error; the points stay empty.
    if (rx <= 0 || ry <= 0) return true;
    // Dividing by the radii measures the angle on a unit circle, so the start and end points give
    // directions and needn't lie on the ellipse.
    double a0 = std::atan2((sp.y - cy) / ry, (sp.x - cx) / rx), a1 = std::atan2((ep.y - cy) / ry, (ep.x - cx) / rx);
    bool clockwise = Num(o, attr::ArcDirection, 1) == 0;
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // With the y axis pointing down, growing angles turn clockwise.
    if (clockwise) {
      // Makes the sweep run the asked way. Equal start and end directions give a full turn, not an
      // empty arc; the other branch does the same downwards.
      if (a1 <= a0) a1 += kTwoPi;
    } else if (a1 >= a0) {
      a1 -= kTwoPi;
    }
    pts = EllipsePoints(cx, cy, rx, ry, a0, a1);
    return true;
  }

  // The code is passed apart from the operator because Run also uses this for Rectangle, Ellipse
  // and the like, whose attributes are the same.
  bool ShapePath(const Operator& o, uint8_t pathCode) {
    double b[4];
    switch (pathCode) {
      case op::RectanglePath: {
        if (!NeedBox(o, attr::BoundingBox, b)) return false;
        AddClosed({{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}});
        cursor = {b[0], b[1]};
        return true;
      }
      case op::EllipsePath: {
        if (!NeedBox(o, attr::BoundingBox, b)) return false;
        auto pts = EllipsePoints((b[0] + b[2]) / 2, (b[1] + b[3]) / 2, std::fabs(b[2] - b[0]) / 2,
                                 std::fabs(b[3] - b[1]) / 2, 0, 2 * std::numbers::pi);
        // The last point falls on the first; the subpath is closed anyway, so it would only add an
        // edge of no length.
        pts.pop_back();
        AddClosed(pts);
        return true;
      }
      case op::RoundRectanglePath: {
        Pt ed;
        if (!NeedBox(o, attr::BoundingBox, b) || !NeedXY(o, attr::EllipseDimension, ed)) return false;
        double x0 = std::min(b[0], b[2]), x1 = std::max(b[0], b[2]), y0 = std::min(b[1], b[3]),
               y1 = std::max(b[1], b[3]);
        // Corner radii are held to half the box. Larger ones would make the corner arcs overlap
        // and the outline cross itself.
        double rx = std::min(std::fabs(ed.x) / 2, (x1 - x0) / 2), ry = std::min(std::fabs(ed.y) / 2, (y1 - y0) / 2);
        constexpr double h = std::numbers::pi / 2;
        std::vector<Pt> pts;
        auto arc = [&](double cx, double cy, double a0) {
          auto q = EllipsePoints(cx, cy, rx, ry, a0, a0 + h);
          pts.insert(pts.end(), q.begin(), q.end());
        };
        // The corners follow growing angles: top right, bottom right, bottom left, top left. The
        // straight sides come from joining the end of one arc to the start of the next.
        arc(x1 - rx, y0 + ry, -h);
        arc(x1 - rx, y1 - ry, 0);
        arc(x0 + rx, y1 - ry, h);
        arc(x0 + rx, y0 + ry, 2 * h);
        AddClosed(pts);
        return true;
      }
      case op::ArcPath: {
        std::vector<Pt> pts;
        Pt c;
        if (!ArcPoints(o, pts, c)) return false;
        if (pts.empty()) return true;
        // The arc starts its own subpath at its first point. It stays open and the cursor ends on
        // the last point, so lines can go on from there.
        needMove = true;
        cursor = pts[0];
        for (size_t i = 1; i < pts.size(); ++i) LineTo(pts[i]);
        return true;
      }
      case op::ChordPath:
      case op::PiePath: {
        std::vector<Pt> pts;
        Pt c;
        if (!ArcPoints(o, pts, c)) return false;
        // The centre goes first, so closing the subpath draws both straight sides of the slice.
        if (pathCode == op::PiePath) pts.insert(pts.begin(), c);
        if (!pts.empty()) AddClosed(pts);
        return true;
      }
    }
    return true;
  }

  // Fills first and strokes second, so that the pen lies on top. The path is kept and can be
  // painted or used for clipping again until it is cleared.
  bool PaintPath() {
    if (path.empty()) return true;
    if (gs.brush.kind != Paint::None) {
      if (!Spend(FillWork(path, pageRect))) return false;
      Composite(FillPolygons(path, gs.evenOddFill, pageRect), gs.brush);
    }
    if (gs.pen.kind != Paint::None) {
      // One factor serves pen width and dashes. With unequal scales in x and y it is their
      // geometric mean, so line width doesn't depend on direction.
      double scale = std::sqrt(std::fabs(gs.ctm.Det()));
      StrokeStyle st;
      // May be below one pixel. StrokePolygons widens such lines to a pixel, and share below makes
      // up for it; a width of 0 is painted at full strength.
      st.width = gs.penWidth * scale;
      st.cap = gs.cap;
      st.join = gs.join;
      st.miterLimit = gs.miterLimit;
      for (double d : gs.dash) st.dash.push_back(d * scale);
      st.dashOffset = gs.dashOffset * scale;
      if (st.cap == 3) Note("triangle line caps are drawn as butt caps");
      bool dropped = false;
      auto polys = StrokePolygons(path, closed, st, dropped);
      if (dropped) Note("a dash pattern too fine for the line was drawn solid");
      // A line thinner than a pixel is drawn a pixel wide at the share of the
      // pixel it covers: the device's finer dots as they look from this far.
      const double share = st.width > 0 && st.width < 1 ? st.width : 1;
      // The source points count as well as the polygons made from them, since dashing walks them
      // even when little comes out.
      if (!Spend(static_cast<double>(pathPoints + path.back().size()) + FillWork(polys, pageRect))) return false;
      // Strokes are filled with the non-zero rule whatever SetFillMode says: their pieces overlap,
      // and even-odd would punch holes there.
      Composite(FillPolygons(polys, false, pageRect), gs.pen, share);
    }
    return true;
  }

  // --- clipping ---
  bool ClipTo(const std::vector<Polygon>& polys, bool evenOdd, bool exterior, bool replace) {
    // The loops below visit the whole page, so its area is charged on top of filling the polygons.
    if (!Spend(Area(pageRect) + FillWork(polys, pageRect))) return false;
    Mask mk = FillPolygons(polys, evenOdd, pageRect);
    // A new buffer is built because states on the stack may still hold the old mask.
    auto nm = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(page.width) * page.height, 0);
    Clip old = gs.clip;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        // Inside the shape for a normal clip, outside it for an exterior one. Unless replacing,
        // the pixel must also pass the old rectangle and mask.
        bool in = mk.At(x, y) != exterior;
        if (in && !replace) {
          in = x >= old.rect.x0 && x < old.rect.x1 && y >= old.rect.y0 && y < old.rect.y1 &&
               (!old.mask || (*old.mask)[static_cast<size_t>(y) * page.width + x]);
        }
        (*nm)[static_cast<size_t>(y) * page.width + x] = in;
      }
    Rect r = replace ? pageRect : old.rect;
    // The rectangle shrinks to the shape's box to shorten later loops; an empty shape leaves
    // nothing to draw on. For an exterior clip the box bounds the hole and can't be used.
    if (!exterior) r = r.Intersect(mk.box.Empty() ? Rect{} : mk.box);
    gs.clip = {r, std::move(nm)};
    return true;
  }

  bool ClipRectangle(const Operator& o) {
    double b[4];
    if (!NeedBox(o, attr::BoundingBox, b)) return false;
    bool exterior = Num(o, attr::ClipRegion, 0) == 1;
    std::vector<Pt> corners = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
    // Without rotation or shear a plain rectangle is enough, and any mask already there stays in
    // force. Even a quarter turn has b and c set, so it goes through ClipTo.
    if (!exterior && gs.ctm.b == 0 && gs.ctm.c == 0) {
      Pt p = Dev({b[0], b[1]}), q = Dev({b[2], b[3]});
      // The same centre rule as FillPolygons, so both ways clip alike: an edge at 10.5 gives 10
      // and one at 10.6 gives 11.
      auto px = [](double v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5), -1e9, 1e9)); };
      Rect r{px(std::min(p.x, q.x)), px(std::min(p.y, q.y)), px(std::max(p.x, q.x)), px(std::max(p.y, q.y))};
      gs.clip.rect = gs.clip.rect.Intersect(r);
      return true;
    }
    Polygon poly;
    for (Pt p : corners) poly.push_back(Dev(p));
    return ClipTo({poly}, false, exterior, false);
  }

  // --- raster data ---
  bool BeginRaster(const Operator& o, bool pattern) {
    // Checked values gather in a local and move to State at the end, once all attributes have been
    // accepted.
    RasterData r;
    r.pattern = pattern;
    double mapping = Num(o, attr::ColorMapping, 0), depth = 0, w = 0, h = 0;
    Pt ds;
    if (!NeedNum(o, attr::ColorDepth, depth) || !NeedNum(o, attr::SourceWidth, w) ||
        !NeedNum(o, attr::SourceHeight, h) || !NeedXY(o, attr::DestinationSize, ds))
      return false;
    if (mapping != 0 && mapping != 1) return Fail("ColorMapping " + std::to_string(static_cast<int>(mapping)));
    if (depth < 0 || depth > 2) return Fail("ColorDepth " + std::to_string(static_cast<int>(depth)));
    r.mapping = static_cast<int>(mapping);
    // Depth codes 0, 1 and 2 stand for 1, 4 and 8 bits a component.
    r.bits = depth == 0 ? 1 : depth == 1 ? 4 : 8;
    r.colorSpace = gs.colorSpace;
    r.comps = r.mapping == 1 ? 1 : gs.colorSpace == 2 ? 3 : 1;
    // Copied now, so a SetColorSpace before EndImage doesn't change this image.
    r.palette = gs.palette;
    if (r.mapping == 1 && r.palette.empty()) {
      Note("indexed pixels without a palette are drawn as gray levels");
      // Spreads the indexes evenly from black to white: with 4 bits, index 5 gives 5 * 255 / 15 =
      // 85.
      for (int i = 0; i < (1 << r.bits); ++i) r.palette.push_back(Gray(i * 255 / ((1 << r.bits) - 1)));
    }
    if (w < 0 || h < 0) return Fail("negative source size");
    // Bounding both sides before the multiplications keeps the byte counts below far from overflow
    // in 64 bits.
    if (w > 1e6 || h > 1e6) return Fail("source size of more than 1,000,000 pixels");
    r.w = ToInt(w);
    r.h = ToInt(h);
    r.dw = ds.x;
    r.dh = ds.y;
    // Rows start on a whole byte: 10 RGB pixels of 1 bit are 30 bits, so 4 bytes.
    r.rowBytes = (static_cast<size_t>(r.w) * r.comps * r.bits + 7) / 8;
    if (r.rowBytes * static_cast<size_t>(r.h) > opt.maxRasterBytes)
      return Fail(std::string(pattern ? "raster pattern" : "image") + " of " + std::to_string(r.w) + " x " +
                  std::to_string(r.h) + " is too large");
    // Rows that no block fills keep this value: white for direct pixels, palette entry 0 for
    // indexed ones.
    r.rows.assign(r.rowBytes * static_cast<size_t>(r.h), r.mapping == 1 ? 0 : 0xFF);
    r.seed.assign(r.rowBytes, 0);
    r.at = cursor;
    // Length in pixels of one user unit along x, and along y below, which also holds under
    // rotation. EndPattern sizes the tile with them.
    r.scaleX = std::hypot(gs.ctm.a, gs.ctm.b);
    r.scaleY = std::hypot(gs.ctm.c, gs.ctm.d);
    if (pattern) {
      double id = 0;
      if (!NeedNum(o, attr::PatternDefineID, id)) return false;
      r.patternId = ToInt(id);
      r.persistence = static_cast<int>(Num(o, attr::PatternPersistence, 1));
    }
    raster = std::move(r);
    return true;
  }

  bool ReadRaster(const Operator& o, std::span<const uint8_t> base) {
    RasterData& r = raster;
    double start = 0, block = 0, mode = 0;
    if (!NeedNum(o, attr::StartLine, start) || !NeedNum(o, attr::BlockHeight, block) ||
        !NeedNum(o, attr::CompressMode, mode))
      return false;
    if (!o.hasData) return Fail(std::string(OperatorName(o.code)) + " without data");
    std::span<const uint8_t> d = base.subspan(o.dataOffset, o.dataLength);
    if (start < 0 || block < 0) return Fail("negative StartLine or BlockHeight");
    // Numbers past the source height say no more than the height does.
    const double height = static_cast<double>(std::max(r.h, 0));
    // The numbers are cut down before the cast, where a huge double would be undefined. The extra
    // 1 on the count lets the test below still see that too many rows were asked for.
    size_t first = static_cast<size_t>(std::min(start, height)), count = static_cast<size_t>(std::min(block, height + 1));
    if (first + count > static_cast<size_t>(r.h)) {
      Note("raster rows past the source height are dropped");
      // For 100 rows, a start of 90 and a block of 20, first + count is 110, so 10 rows are kept
      // and the rest dropped.
      count = first >= static_cast<size_t>(r.h) ? 0 : r.h - first;
    }
    // Rows of no bytes (an image of no width) hold nothing to fill.
    if (r.rowBytes == 0) count = 0;
    // Four bytes of row data count as one unit of work, charged before any decoding.
    if (!Spend(static_cast<double>(count) * r.rowBytes / 4)) return false;
    size_t pad = static_cast<size_t>(Num(o, attr::PadBytesMultiple, 4));
    if (pad < 1 || pad > 4) pad = 4;
    // Length of a row in the data: 5 bytes with a multiple of 4 take up 8. The filler is skipped
    // when copying.
    size_t padded = (r.rowBytes + pad - 1) / pad * pad;
    // No row to fill (or no image begun): nothing is written, but the data is still checked.
    uint8_t* rows = count ? r.rows.data() + first * r.rowBytes : nullptr;
    switch (static_cast<int>(mode)) {
      case 0: {
        if (padded * count > d.size())
          return Fail("uncompressed raster data of " + std::to_string(d.size()) + " bytes for " +
                      std::to_string(count) + " rows of " + std::to_string(padded) + " bytes");
        for (size_t i = 0; i < count; ++i) std::memcpy(rows + i * r.rowBytes, d.data() + i * padded, r.rowBytes);
        return true;
      }
      case 1: {
        std::vector<uint8_t> out;
        out.reserve(padded * count);
        DecodeRle(d, out, padded * count);
        // Data that is too short fails the job instead of leaving part of the rows undrawn.
        if (out.size() < padded * count)
          return Fail("run-length data gives " + std::to_string(out.size()) + " bytes for " + std::to_string(count) +
                      " rows of " + std::to_string(padded) + " bytes");
        for (size_t i = 0; i < count; ++i) std::memcpy(rows + i * r.rowBytes, out.data() + i * padded, r.rowBytes);
        return true;
      }
      case 3: {
        size_t pos = 0;
        for (size_t i = 0; i < count; ++i) {
          // Each row is coded as changes to the one before, so the seed is updated in place and
          // then copied out. It isn't cleared between blocks, so their order matters. These rows
          // carry no padding.
          if (!DecodeDeltaRow(d, pos, r.seed.data(), r.rowBytes))
            return Fail("delta-row data of row " + std::to_string(first + i) + " runs past its block");
          std::memcpy(rows + i * r.rowBytes, r.seed.data(), r.rowBytes);
        }
        return true;
      }
      case 2: {
        if (r.bits != 8 || r.mapping != 0) return Fail("JPEG data for an image that is not of 8-bit direct pixels");
        int jw = 0, jh = 0, jc = 0;
        std::vector<uint8_t> px;
        std::string err;
        if (!DecodeJpeg(d, jw, jh, jc, px, err, opt.maxRasterBytes / 3)) return Fail(err);
        if (!Spend(static_cast<double>(jw) * jh)) return false;
        if (jw != r.w || static_cast<size_t>(jh) < count)
          Note("JPEG picture size differs from the image's source size");
        // Copies the part both sizes share. What the JPEG picture doesn't reach keeps the value
        // given at BeginRaster.
        for (size_t y = 0; y < count && y < static_cast<size_t>(jh); ++y)
          for (int x = 0; x < r.w && x < jw; ++x) {
            const uint8_t* s = px.data() + (y * jw + x) * jc;
            uint8_t* t = rows + y * r.rowBytes + static_cast<size_t>(x) * r.comps;
            if (r.comps == 3) {
              // A gray picture in an RGB image repeats its one component three times.
              for (int k = 0; k < 3; ++k) t[k] = jc == 3 ? s[k] : s[0];
            } else {
              // Weights red, green and blue 30, 59 and 11 of 100: pure red gives 255 * 30 / 100 =
              // 76.
              t[0] = jc == 3 ? static_cast<uint8_t>((s[0] * 30 + s[1] * 59 + s[2] * 11) / 100) : s[0];
            }
          }
        return true;
      }
      default: return Fail("CompressMode " + std::to_string(static_cast<int>(mode)) + " is not read");
    }
  }

  static uint32_t Bits(const uint8_t* row, size_t bit, int n) {
    if (n == 8) return row[bit / 8];
    // Pixels are packed from the high bit down: bit 5 with n 1 shifts right by 2. With n of 1, 4
    // or 8 and offsets in multiples of n, a value doesn't cross a byte.
    uint32_t v = row[bit / 8] >> (8 - n - bit % 8);
    return v & ((1u << n) - 1);
  }

  static uint32_t PixelOf(const RasterData& r, int u, int v) {
    const uint8_t* row = r.rows.data() + static_cast<size_t>(v) * r.rowBytes;
    if (r.mapping == 1) {
      uint32_t i = Bits(row, static_cast<size_t>(u) * r.bits, r.bits);
      // Being static, this can't leave a note; an index outside the palette is just black.
      return i < r.palette.size() ? r.palette[i] : 0;
    }
    int maxv = (1 << r.bits) - 1;
    auto comp = [&](int k) {
      // Stretches the component to 0..255, so a 1-bit 1 gives 255 and a 4-bit 5 gives 85.
      return static_cast<int>(Bits(row, (static_cast<size_t>(u) * r.comps + k) * r.bits, r.bits) * 255 / maxv);
    };
    if (r.comps == 3) return Rgb(comp(0), comp(1), comp(2));
    return Gray(comp(0));
  }

  bool DrawImage() {
    const RasterData& r = raster;
    // A zero size would divide by zero below. Negative destination sizes pass, and mirror the
    // image about its starting point.
    if (r.w <= 0 || r.h <= 0 || r.dw == 0 || r.dh == 0) return true;
    Mat inv;
    // A matrix that can't be inverted squeezes the image to no area, so there is nothing to draw.
    if (!gs.ctm.Invert(inv)) return true;
    Pt c[4] = {Dev(r.at), Dev({r.at.x + r.dw, r.at.y}), Dev({r.at.x, r.at.y + r.dh}), Dev({r.at.x + r.dw, r.at.y + r.dh})};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (Pt p : c) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    Rect box{static_cast<int>(std::clamp(std::floor(x0), -1e9, 1e9)), static_cast<int>(std::clamp(std::floor(y0), -1e9, 1e9)),
             static_cast<int>(std::clamp(std::ceil(x1), -1e9, 1e9)), static_cast<int>(std::clamp(std::ceil(y1), -1e9, 1e9))};
    box = box.Intersect(gs.clip.rect).Intersect(pageRect);
    if (!Spend(Area(box))) return false;
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) {
        if (!InClip(x, y)) continue;
        // Works backwards from each page pixel to the source pixel under its centre. Each page
        // pixel is written at most once, with no gaps under rotation or enlargement.
        Pt u = inv.Apply({x + 0.5, y + 0.5});
        double fu = (u.x - r.at.x) / r.dw * r.w, fv = (u.y - r.at.y) / r.dh * r.h;
        // Written as a negated test so that NaN is skipped too, before the casts that would turn
        // it into an index.
        if (!(fu >= 0 && fu < r.w && fv >= 0 && fv < r.h)) continue;
        // The brush goes along as the paint operand, so raster operations can mix it with the
        // image.
        Put(x, y, PixelOf(r, static_cast<int>(fu), static_cast<int>(fv)), gs.brush, true);
      }
    return true;
  }

  bool EndPattern() {
    const RasterData& r = raster;
    PatternTile t;
    t.w = std::max(r.w, 0);
    t.h = std::max(r.h, 0);
    // The tile keeps the size the page's scale gave it when it was defined.
    t.dw = std::fabs(r.dw) * r.scaleX;
    t.dh = std::fabs(r.dh) * r.scaleY;
    if (!std::isfinite(t.dw) || !std::isfinite(t.dh)) t.dw = t.dh = 1;
    t.persistence = r.persistence;
    if (t.w == 0 || t.h == 0) {
      Note("an empty raster pattern is not defined");
      // An earlier pattern with the same id stays as it was.
      return true;
    }
    size_t bytes = static_cast<size_t>(t.w) * t.h * sizeof(uint32_t);
    // The tile being replaced gives its bytes back before the check, so redefining a pattern
    // doesn't count it twice.
    if (auto old = patterns.find(r.patternId); old != patterns.end()) patternBytes -= old->second.px.size() * sizeof(uint32_t);
    // The first test makes sure the subtraction in the second can't wrap below zero.
    if (bytes > opt.maxRasterBytes || patternBytes > opt.maxRasterBytes - bytes) {
      why = "raster patterns take more than " + std::to_string(opt.maxRasterBytes) + " bytes";
      return false;
    }
    if (!Spend(static_cast<double>(t.w) * t.h)) return false;
    patternBytes += bytes;
    t.px.resize(static_cast<size_t>(t.w) * t.h);
    // Colours are settled here, so later palette changes don't reach the tile.
    for (int v = 0; v < t.h; ++v)
      for (int u = 0; u < t.w; ++u) t.px[static_cast<size_t>(v) * t.w + u] = PixelOf(r, u, v);
    patterns[r.patternId] = std::move(t);
    return true;
  }

  // --- text ---
  void ForgetGlyphs() {
    // Must run before a font is replaced, removed or given a glyph; otherwise text could go on
    // using old shapes.
    glyphFills.clear();
    glyphFillBytes = 0;
  }

  bool DrawText(const Operator& o) {
    const Value* text = o.Get(attr::TextData);
    if (!text) return Fail("Text without TextData");
    const Value* xs = o.Get(attr::XSpacingData);
    const Value* ys = o.Get(attr::YSpacingData);
    // With no such font nothing is drawn, but the loop still runs so that spacing data moves the
    // cursor.
    auto it = fonts.find(gs.font);
    DownloadedFont* f = it == fonts.end() ? nullptr : it->second.get();
    if (!f) Note("font \"" + gs.font + "\" was not downloaded (printer-resident fonts are not drawn)");
    if (gs.charBold != 0) Note("bold characters (CharBoldValue) are drawn plain");
    // Read from right to left: a character is scaled, then sheared, then turned.
    Mat charM = Mat::Rotate(gs.charAngle) * Mat{1, gs.charShear.y, gs.charShear.x, 1, 0, 0} *
                Mat::Scale(gs.charScale.x, gs.charScale.y);
    for (size_t i = 0; i < text->size(); ++i) {
      uint16_t code = static_cast<uint16_t>(ToU32((*text)[i]));
      Pt adv{0, 0};
      if (f && f->IsTrueType()) {
        const int g = f->GlyphOf(code);
        if (g < 0) {
          Note("character " + std::to_string(code) + " was not downloaded");
        } else {
          // Font units to user units: size 50 on a 2048-unit em makes an advance of 1024 worth 25
          // units.
          const double k = gs.charSize / std::max(1, f->UnitsPerEm());
          // The negative y scale turns the font's upward y axis to the page's downward one.
          const Mat m = gs.ctm * Mat::Translate(cursor.x, cursor.y) * charM * Mat::Scale(k, -k);
          double advance = 0;
          bool drawn = false;
          if (!DrawGlyph(f, g, m, advance, drawn)) return false;
          // The advance goes through the same scaling and rotation, so text follows its slanted
          // baseline.
          if (drawn) adv = charM.ApplyVector({advance * k, 0});
        }
      } else if (f && f->IsBitmap()) {
        const BitmapGlyph* g = f->Bitmap(code);
        if (!g) {
          Note("character " + std::to_string(code) + " was not downloaded");
        } else {
          if (gs.charAngle != 0 || gs.charScale.x != 1 || gs.charScale.y != 1 || gs.charShear.x != 0 ||
              gs.charShear.y != 0)
            Note("bitmap characters are drawn without character angle, scale and shear");
          // User units for one font dot: 600 units an inch over a 300 dpi font gives 2.
          double du = unitsX / f->ResolutionX(), dv = unitsY / f->ResolutionY();
          if (!DrawBitmapGlyph(*g, du, dv)) return false;
          adv = {g->width * du, 0};
        }
      }
      if (xs || ys) {
        // Once either spacing list is present it replaces the font's own advance on both axes.
        // Characters past the end of a list get 0 there.
        adv = {xs && i < xs->size() ? (*xs)[i] : 0, ys && i < ys->size() ? (*ys)[i] : 0};
      }
      cursor.x += adv.x;
      cursor.y += adv.y;
    }
    return true;
  }

  // Fills TrueType glyph `g` of `f` under matrix `m` (font units to the
  // page) with the brush; `drawn` says whether the font gave its outline
  // (and `advance`, in font units).  False only when the page's work is
  // spent.
  bool DrawGlyph(DownloadedFont* f, int g, const Mat& m, double& advance, bool& drawn) {
    // Glyphs larger than this are filled where they are drawn, never kept.
    constexpr double kMaxKeptPixels = 128 * 128;
    // Tested before an entry is added, so the store can pass 16 MiB by one glyph and is then
    // emptied as a whole.
    constexpr size_t kMaxKeptBytes = size_t(16) << 20;
    // Splits the origin into a whole pixel and the rest: 103.25 becomes 103 and 0.25. The fraction
    // alone goes into the key, so a glyph is reused wherever it falls at the same place within a
    // pixel.
    const double px = std::floor(m.e), py = std::floor(m.f);
    const GlyphKey key{f, g, m.a, m.b, m.c, m.d, m.e - px, m.f - py};
    auto it = glyphFills.find(key);
    if (it == glyphFills.end()) {
      std::vector<Polygon> outline;
      std::string err;
      // A glyph the font can't give is noted and passed over; the caller sees drawn still false
      // and doesn't use the advance.
      if (!f->Outline(g, outline, advance, err)) {
        Note(err);
        return true;
      }
      drawn = true;
      Mat within = m;
      within.e = key.dx, within.f = key.dy;
      GlyphFill fill{{}, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, 0, advance};
      for (auto& poly : outline)
        for (Pt& p : poly) {
          p = within.Apply(p);
          fill.minX = std::min(fill.minX, p.x), fill.maxX = std::max(fill.maxX, p.x);
          fill.minY = std::min(fill.minY, p.y), fill.maxY = std::max(fill.maxY, p.y);
        }
      if (fill.minX > fill.maxX) fill.minX = fill.maxX = fill.minY = fill.maxY = 0;  // no outline (a space)
      // Negated, so that a NaN size also takes this way and never reaches the store.
      if (!((fill.maxX - fill.minX + 2) * (fill.maxY - fill.minY + 2) <= kMaxKeptPixels)) {
        // Filled where it is drawn.
        for (auto& poly : outline)
          for (Pt& p : poly) p.x += px, p.y += py;
        if (!Spend(FillWork(outline, pageRect))) return false;
        Composite(FillPolygons(outline, false, pageRect), gs.brush);
        return true;
      }
      // A limit that has nothing to do with the page, so the kept coverage doesn't depend on where
      // the glyph was first drawn.
      const Rect any{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};
      fill.work = FillWork(outline, any);
      fill.mask = FillPolygons(outline, false, any);
      // Emptied before the new entry goes in, while no reference into the map is held.
      if (glyphFillBytes > kMaxKeptBytes) glyphFills.clear(), glyphFillBytes = 0;
      glyphFillBytes += fill.mask.m.size() + sizeof(GlyphFill) + sizeof(GlyphKey);
      it = glyphFills.emplace(key, std::move(fill)).first;
    }
    GlyphFill& fill = it->second;
    advance = fill.advance;
    drawn = true;
    // Only a glyph wholly on the page may use the kept coverage. Others are filled again below,
    // with work counted against the page's bounds.
    if (fill.minX + px >= pageRect.x0 && fill.maxX + px <= pageRect.x1 && fill.minY + py >= pageRect.y0 &&
        fill.maxY + py <= pageRect.y1) {
      // Within the page: the kept coverage, moved to its whole pixel.
      if (!Spend(fill.work)) return false;
      Mask& mask = fill.mask;
      const int dx = static_cast<int>(px), dy = static_cast<int>(py);
      // The kept mask is moved in place to save a copy and moved back right after. Nothing may
      // return in between, or the entry would stay at the wrong place.
      mask.box = {mask.box.x0 + dx, mask.box.y0 + dy, mask.box.x1 + dx, mask.box.y1 + dy};
      Composite(mask, gs.brush);
      mask.box = {mask.box.x0 - dx, mask.box.y0 - dy, mask.box.x1 - dx, mask.box.y1 - dy};
      return true;
    }
    // Cut by the page: filled there, as the page's limits count it.
    std::vector<Polygon> outline;
    std::string err;
    if (!f->Outline(g, outline, advance, err)) return true;
    // The outline starts again in font units, so the full matrix is applied, not the one reduced
    // to a pixel.
    for (auto& poly : outline)
      for (Pt& p : poly) p = m.Apply(p);
    if (!Spend(FillWork(outline, pageRect))) return false;
    Composite(FillPolygons(outline, false, pageRect), gs.brush);
    return true;
  }

  bool DrawBitmapGlyph(const BitmapGlyph& g, double du, double dv) {
    if (g.width <= 0 || g.height <= 0) return true;
    // The offsets run from the reference point right to the left edge and up to the top edge.
    Pt origin{cursor.x + g.left * du, cursor.y - g.top * dv};
    Mat inv;
    if (!gs.ctm.Invert(inv)) return true;
    double w = g.width * du, h = g.height * dv;
    Pt c[4] = {Dev(origin), Dev({origin.x + w, origin.y}), Dev({origin.x, origin.y + h}), Dev({origin.x + w, origin.y + h})};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (Pt p : c) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    Rect box{static_cast<int>(std::clamp(std::floor(x0), -1e9, 1e9)), static_cast<int>(std::clamp(std::floor(y0), -1e9, 1e9)),
             static_cast<int>(std::clamp(std::ceil(x1), -1e9, 1e9)), static_cast<int>(std::clamp(std::ceil(y1), -1e9, 1e9))};
    // Limited to the page here; Composite applies the clip.
    box = box.Intersect(pageRect);
    if (box.Empty()) return true;
    // Twice the area: once to sample the glyph and once to paint it.
    if (!Spend(2 * Area(box))) return false;
    Mask m;
    m.box = box;
    m.m.assign(static_cast<size_t>(box.x1 - box.x0) * (box.y1 - box.y0), 0);
    // 10 dots take 2 bytes.
    size_t bpr = (static_cast<size_t>(g.width) + 7) / 8;
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) {
        Pt u = inv.Apply({x + 0.5, y + 0.5});
        double fu = (u.x - origin.x) / du, fv = (u.y - origin.y) / dv;
        if (!(fu >= 0 && fu < g.width && fv >= 0 && fv < g.height)) continue;
        int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
        // The highest bit is the leftmost dot of its byte.
        if (g.rows[static_cast<size_t>(iv) * bpr + iu / 8] & (0x80 >> (iu % 8)))
          m.m[static_cast<size_t>(y - box.y0) * (box.x1 - box.x0) + (x - box.x0)] = 1;
      }
    Composite(m, gs.brush);
    return true;
  }

  // --- pages ---
  bool BeginPage(const Operator& o) {
    // A maxPages of 0 or less means no limit.
    if (opt.maxPages > 0 && pageNo >= opt.maxPages)
      return Fail("the job has more than " + std::to_string(opt.maxPages) + " pages");
    double wi = 8.5, hi = 11;
    if (const Value* ms = o.Get(attr::MediaSize)) {
      bool found = false;
      // The media may be named by text or by number; an array is compared as a name and anything
      // else as a value.
      std::string name = ms->shape == Shape::Array ? ArrayText(ms) : std::string();
      for (const auto& m : kMedia) {
        bool eq = ms->shape == Shape::Array ? name == m.name : (*ms)[0] == m.value;
        if (eq) wi = m.w / 1000.0, hi = m.h / 1000.0, found = true;
      }
      // A number from 50 on names a custom paper of the job header.
      if (!found && ms->shape != Shape::Array && (*ms)[0] >= 50) {
        // Media number 53 is the custom paper numbered 3.
        auto it = customPapers.find(static_cast<int>((*ms)[0]) - 50);
        if (it != customPapers.end()) {
          // Sizes come in thousandths of an inch or tenths of a millimetre: 2100 / 254 is 8.27
          // inches.
          const double per = it->second.inch ? 1000 : 254;
          wi = it->second.width / per, hi = it->second.height / per, found = true;
        }
      }
      if (!found)
        Note("media size " + (ms->shape == Shape::Array ? "\"" + name + "\"" : std::to_string(static_cast<int>((*ms)[0]))) +
             " is not known (letter used)");
    } else if (const Value* cs = o.Get(attr::CustomMediaSize)) {
      double unit = Num(o, attr::CustomMediaSizeUnits, 0);
      double per = unit == 0 ? 1 : unit == 1 ? 25.4 : 254;
      wi = (*cs)[0] / per, hi = (*cs)[1] / per;
    }
    int orient = static_cast<int>(Num(o, attr::Orientation, 0));
    // Orientations 1 and 3 lie on their side, so width and height change places before pixels are
    // counted.
    if (orient == 1 || orient == 3) std::swap(wi, hi);
    double pw = std::ceil(wi * opt.dpi), ph = std::ceil(hi * opt.dpi);
    // Checked in double before anything is allocated or cast; the negated form also refuses NaN.
    if (!(pw >= 1 && ph >= 1 && pw * ph <= static_cast<double>(opt.maxPagePixels)))
      return Fail("page of " + std::to_string(pw) + " x " + std::to_string(ph) + " pixels exceeds the limit");
    // The page itself (clearing it, and what becomes of it when finished)
    // is work of the page and of the job, over and above its drawing.
    const double pageWork = pw * ph * static_cast<double>(std::max<size_t>(opt.pagePixelWork, 1));
    work = 0;
    // The limit grows by what the page itself costs beyond one unit a pixel. With pagePixelWork 1
    // it is unchanged; with 4 it rises by three times the pixel count.
    workLimit = WorkLimit(pw * ph) + pageWork - pw * ph;
    if (!Spend(pageWork)) return false;
    page.width = static_cast<int>(pw);
    page.height = static_cast<int>(ph);
    page.pixels.assign(static_cast<size_t>(page.width) * page.height, kWhite);
    pageRect = {0, 0, page.width, page.height};
    gs = GState{};
    // A new GState has an identity matrix and an empty clip, which would let nothing through, so
    // both are set from the page.
    gs.ctm = DefaultCtm();
    gs.clip = {pageRect, nullptr};
    stack.clear();
    ClearPath();
    needMove = true;
    cursor = {};
    return true;
  }

  bool EndPage() {
    // Counted before the callback, so the first page is reported as 1.
    ++pageNo;
    // What comes between pages counts against the page before.
    work = 0;
    for (auto it = patterns.begin(); it != patterns.end();) {
      if (it->second.persistence <= 1) {
        // The count must drop before the tile is erased, while its size can still be read.
        patternBytes -= it->second.px.size() * sizeof(uint32_t);
        it = patterns.erase(it);
      } else {
        ++it;
      }
    }
    // The callback gets the page by reference, and the next BeginPage reuses the same picture.
    if (onPage && !(*onPage)(page, pageNo)) stopped = true;
    return true;
  }

  bool ExecStream(const Operator& o, Error& err);
  bool Exec(const Operator& o, std::span<const uint8_t> base, Error& err);
  bool Run(const Operator& o, std::span<const uint8_t> base);
};

bool Renderer::State::ExecStream(const Operator& o, Error& err) {
  std::string name = ArrayText(o.Get(attr::StreamName));
  auto it = streams.find(name);
  if (it == streams.end()) {
    err = {o.offset, "stream \"" + name + "\" is not defined"};
    return false;
  }
  // Stops streams that call themselves, directly or in a ring.
  if (execDepth >= 8) {
    err = {o.offset, "streams executed more than 8 deep"};
    return false;
  }
  // Holds the bytes for as long as the loop runs, even if an operator inside removes or replaces
  // this stream.
  std::shared_ptr<const std::vector<uint8_t>> data = it->second;
  std::span<const uint8_t> b(*data);
  StreamReader r(b, StreamBodyStart(b));
  Operator inner;
  ++execDepth;
  while (!stopped) {
    auto res = r.Next(inner);
    if (res == StreamReader::kEnd) break;
    if (res == StreamReader::kError) {
      err = {o.offset, "in stream \"" + name + "\" at " + std::to_string(r.error().offset) + ": " + r.error().reason};
      // Each way out of the loop has to undo the increment, or later streams would meet the depth
      // limit too early.
      --execDepth;
      return false;
    }
    Error e;
    // Operators read from the stream have offsets into it, so the stream's bytes are passed as
    // base and not the job's.
    if (!Exec(inner, b, e)) {
      // The error keeps the position of the outer operator and puts the place within the stream in
      // its text; nested streams add one such layer each.
      err = {o.offset, "in stream \"" + name + "\" at " + std::to_string(e.offset) + ": " + e.reason};
      --execDepth;
      return false;
    }
  }
  --execDepth;
  return true;
}

bool Renderer::State::Exec(const Operator& o, std::span<const uint8_t> base, Error& err) {
  if (o.code == op::ExecStream) return ExecStream(o, err);
  // Cleared so that an old reason can't be reported for this operator. ExecStream goes before it
  // because it fills err itself.
  why.clear();
  if (!Run(o, base)) {
    err = {o.offset, why.empty() ? std::string(OperatorName(o.code)) + " failed" : why};
    return false;
  }
  return true;
}

bool Renderer::State::Run(const Operator& o, std::span<const uint8_t> base) {
  const char* name = OperatorName(o.code);
  switch (o.code) {
    case op::BeginSession: {
      Pt u;
      if (!NeedXY(o, attr::UnitsPerMeasure, u)) return false;
      double measure = Num(o, attr::Measure, 0);
      // Units are turned into units an inch: 10 a millimetre gives 254.
      double per = measure == 0 ? 1 : measure == 1 ? 25.4 : measure == 2 ? 254 : 0;
      if (per == 0) return Fail("Measure " + std::to_string(static_cast<int>(measure)));
      if (!(u.x > 0 && u.y > 0)) return Fail("UnitsPerMeasure must be positive");
      unitsX = u.x * per, unitsY = u.y * per;
      return true;
    }
    case op::EndSession:
    case op::OpenDataSource:
    case op::CloseDataSource:
    case op::Comment:
      return true;
    case op::BeginPage: return BeginPage(o);
    case op::EndPage: return EndPage();
    // Accepted without effect but noted, so the caller can learn that the picture may differ from
    // print.
    case op::VendorUnique:
    case op::PassThrough:
    case op::SetHalftoneMethod:
    case op::SetColorTrapping:
    case op::SetAdaptiveHalftoning:
    case op::SetNeutralAxis:
    case op::SetColorTreatment:
    case op::SetCharAttributes:
    case op::SetCharSubMode:
    case op::BeginUserDefinedLineCap:
    case op::EndUserDefinedLineCap:
    case op::SetPathToClip:
    case op::TextPath:
    case op::BeginScan:
    case op::ScanLineRel:
    case op::EndScan:
    case op::SetDefaultGS:
      Note(std::string(name) + " is not rendered");
      return true;
    // Fonts.
    case op::BeginFontHeader:
      headerFont = ArrayText(o.Get(attr::FontName));
      headerData.clear();
      if (Num(o, attr::FontFormat, 0) != 0) return Fail("FontFormat " + std::to_string(static_cast<int>(Num(o, attr::FontFormat, 0))));
      return true;
    case op::ReadFontHeader:
      // A header may come in several blocks; they are joined here and read at EndFontHeader.
      if (o.hasData) headerData.insert(headerData.end(), base.begin() + o.dataOffset, base.begin() + o.dataOffset + o.dataLength);
      return true;
    case op::EndFontHeader: {
      auto f = std::make_unique<DownloadedFont>();
      std::string err;
      // The new font is read in full before it replaces one of the same name, so a malformed
      // header leaves the old one in place.
      if (!f->SetHeader(headerData, err)) return Fail("font \"" + headerFont + "\": " + err);
      if (f->IsBitmap() && f->Orientation() != 0) Note("bitmap fonts of another orientation are drawn upright");
      ForgetGlyphs();
      fonts[headerFont] = std::move(f);
      headerData.clear();
      return true;
    }
    case op::BeginChar:
      charFont = ArrayText(o.Get(attr::FontName));
      if (!fonts.count(charFont)) return Fail("BeginChar for font \"" + charFont + "\" without its header");
      return true;
    case op::ReadChar: {
      double code = 0;
      if (!NeedNum(o, attr::CharCode, code)) return false;
      if (!o.hasData) return Fail("ReadChar without data");
      std::string err;
      // A new character can change what a glyph id looks like, so filled glyphs can't be kept.
      ForgetGlyphs();
      if (!fonts[charFont]->AddChar(static_cast<uint16_t>(ToU32(code)), base.subspan(o.dataOffset, o.dataLength), err))
        return Fail("font \"" + charFont + "\": " + err);
      return true;
    }
    case op::EndChar: return true;
    case op::RemoveFont:
      ForgetGlyphs();
      fonts.erase(ArrayText(o.Get(attr::FontName)));
      return true;
    // Streams.
    case op::BeginStream:
      streamName = ArrayText(o.Get(attr::StreamName));
      streamData.clear();
      return true;
    case op::ReadStream:
      if (o.hasData) streamData.insert(streamData.end(), base.begin() + o.dataOffset, base.begin() + o.dataOffset + o.dataLength);
      return true;
    case op::EndStream:
      // Stored under its name only when complete; a stream of the same name is replaced.
      streams[streamName] = std::make_shared<const std::vector<uint8_t>>(std::move(streamData));
      streamData.clear();
      return true;
    case op::RemoveStream: streams.erase(ArrayText(o.Get(attr::StreamName))); return true;
    // Graphics state.
    case op::PushGS:
      // Bounds memory, since each level copies the palette, the dashes and the other fields.
      if (stack.size() >= 1024) return Fail("graphics state stack deeper than 1024");
      stack.push_back(gs);
      return true;
    case op::PopGS:
      if (stack.empty()) return Fail("PopGS without PushGS");
      gs = std::move(stack.back());
      stack.pop_back();
      return true;
    case op::SetPageDefaultCTM: gs.ctm = DefaultCtm(); return true;
    case op::SetPageOrigin: {
      Pt p;
      if (!NeedXY(o, attr::PageOrigin, p)) return false;
      // Multiplied on the right, so the move is made in the current user units; rotation and scale
      // below work the same way.
      gs.ctm = gs.ctm * Mat::Translate(p.x, p.y);
      return true;
    }
    case op::SetPageRotation: {
      double a;
      if (!NeedNum(o, attr::PageAngle, a)) return false;
      gs.ctm = gs.ctm * Mat::Rotate(a);
      return true;
    }
    case op::SetPageScale: {
      Pt s;
      if (!o.Find(attr::PageScale)) {
        Note("SetPageScale by measure is not rendered");
        return true;
      }
      if (!NeedXY(o, attr::PageScale, s)) return false;
      gs.ctm = gs.ctm * Mat::Scale(s.x, s.y);
      return true;
    }
    case op::SetColorSpace: {
      double cs = 0;
      if (!NeedNum(o, attr::ColorSpace, cs)) return false;
      int c = static_cast<int>(cs);
      if (c == 6) c = 2;  // sRGB
      if (c != 1 && c != 2) {
        Note("ColorSpace " + std::to_string(c) + " is drawn as gray");
        c = 1;
      }
      gs.colorSpace = c;
      // The old palette goes with the old colour space, even when no new one follows.
      gs.palette.clear();
      if (const Value* pd = o.Get(attr::PaletteData)) {
        size_t comps = c == 2 ? 3 : 1;
        bool real = !pd->IsInteger();
        auto at = [&](size_t i) { return Component((*pd)[i], real); };
        if (Num(o, attr::PaletteDepth, 2) != 2) Note("palettes of other than 8-bit entries are read as 8-bit");
        if (pd->size() > 256 * comps) Note("palette entries past the 256th are dropped");
        // Takes whole entries only: in RGB, 7 numbers give two colours and the last number is left
        // out.
        for (size_t i = 0; i + comps <= pd->size() && gs.palette.size() < 256; i += comps)
          gs.palette.push_back(comps == 3 ? Rgb(at(i), at(i + 1), at(i + 2)) : Gray(at(i)));
      }
      return true;
    }
    case op::SetBrushSource: return ColorOf(o, gs.brush);
    case op::SetPenSource: return ColorOf(o, gs.pen);
    case op::SetPenWidth: return NeedNum(o, attr::PenWidth, gs.penWidth);
    case op::SetLineCap: gs.cap = static_cast<int>(Num(o, attr::LineCapStyle, 0)); return true;
    case op::SetLineJoin: gs.join = static_cast<int>(Num(o, attr::LineJoinStyle, 0)); return true;
    case op::SetMiterLimit: gs.miterLimit = Num(o, attr::MiterLength, 10); return true;
    case op::SetLineDash: {
      gs.dash.clear();
      gs.dashOffset = 0;
      if (const Value* d = o.Get(attr::LineDashStyle)) {
        if (d->size() > 64) return Fail("LineDashStyle of more than 64 entries");
        for (double x : d->v) gs.dash.push_back(std::fabs(x));
        if (gs.dash.size() % 2) gs.dash.insert(gs.dash.end(), gs.dash.begin(), gs.dash.end());
        gs.dashOffset = Num(o, attr::DashOffset, 0);
      }
      return true;
    }
    case op::SetROP: {
      double r;
      if (!NeedNum(o, attr::ROP3, r)) return false;
      gs.rop = static_cast<uint8_t>(r);
      return true;
    }
    case op::SetPaintTxMode: gs.paintTransparent = Num(o, attr::TxMode, 0) == 1; return true;
    case op::SetSourceTxMode: gs.srcTransparent = Num(o, attr::TxMode, 0) == 1; return true;
    case op::SetFillMode: gs.evenOddFill = Num(o, attr::FillMode, 0) == 1; return true;
    case op::SetClipMode: gs.evenOddClip = Num(o, attr::ClipMode, 0) == 1; return true;
    case op::SetCharAngle: return NeedNum(o, attr::CharAngle, gs.charAngle);
    case op::SetCharScale: return NeedXY(o, attr::CharScale, gs.charScale);
    case op::SetCharShear: return NeedXY(o, attr::CharShear, gs.charShear);
    case op::SetCharBoldValue: return NeedNum(o, attr::CharBoldValue, gs.charBold);
    case op::SetFont:
      gs.font = ArrayText(o.Get(attr::FontName));
      return NeedNum(o, attr::CharSize, gs.charSize);
    // Clipping.
    case op::SetClipRectangle: return ClipRectangle(o);
    case op::SetClipReplace:
    case op::SetClipIntersect:
      // Uses the path as it stands and leaves it there, so it can still be painted afterwards.
      return ClipTo(path, gs.evenOddClip, Num(o, attr::ClipRegion, 0) == 1, o.code == op::SetClipReplace);
    case op::SetClipToPage: gs.clip = {pageRect, nullptr}; return true;
    // Paths.
    case op::SetCursor: {
      Pt p;
      if (!NeedXY(o, attr::Point, p)) return false;
      cursor = p;
      needMove = true;
      return true;
    }
    case op::SetCursorRel: {
      Pt p;
      if (!NeedXY(o, attr::Point, p)) return false;
      cursor = {cursor.x + p.x, cursor.y + p.y};
      needMove = true;
      return true;
    }
    case op::NewPath:
      ClearPath();
      needMove = true;
      return true;
    case op::CloseSubPath:
      if (!path.empty() && !needMove) {
        // Marks the last subpath closed and returns the cursor to its start. The closing edge
        // isn't stored; the filler and the stroker add it.
        closed.back() = true;
        cursor = subStart;
        needMove = true;
      }
      return true;
    case op::PaintPath: return PaintPath();
    case op::LinePath:
    case op::LineRelPath: {
      std::vector<Pt> pts;
      if (!Points(o, base, pts, true)) return false;
      // LineTo moves the cursor, so each relative point counts from the one before: (10, 0) and
      // (0, 5) end at (10, 5) from the start.
      for (Pt p : pts) LineTo(o.code == op::LineRelPath ? Pt{cursor.x + p.x, cursor.y + p.y} : p);
      return !PathTooLong();
    }
    case op::BezierPath:
    case op::BezierRelPath: {
      std::vector<Pt> pts;
      if (!Points(o, base, pts, true)) return false;
      if (pts.size() % 3) return Fail("Bezier points not in groups of three");
      for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        Pt p1 = pts[i], p2 = pts[i + 1], p3 = pts[i + 2];
        if (o.code == op::BezierRelPath) {
          // All three points are relative to the start of this curve, so the cursor must not move
          // until they are worked out.
          p1 = {cursor.x + p1.x, cursor.y + p1.y};
          p2 = {cursor.x + p2.x, cursor.y + p2.y};
          p3 = {cursor.x + p3.x, cursor.y + p3.y};
        }
        StartSub();
        // Flattened after the matrix, so smoothness depends on the size in pixels. The start point
        // is already in the subpath.
        FlattenCubic(Dev(cursor), Dev(p1), Dev(p2), Dev(p3), path.back());
        cursor = p3;
        // Tested after each curve, as one can add up to 128 points and a single operator may hold
        // many.
        if (PathTooLong()) return false;
      }
      return true;
    }
    case op::RectanglePath:
    case op::EllipsePath:
    case op::RoundRectanglePath:
    case op::ArcPath:
    case op::ChordPath:
    case op::PiePath:
      return ShapePath(o, o.code) && !PathTooLong();
    case op::Rectangle:
    case op::Ellipse:
    case op::RoundRectangle:
    case op::Chord:
    case op::Pie: {
      // These operators draw alone: whatever path was being built is dropped, and the new shape
      // remains as the path.
      ClearPath();
      needMove = true;
      uint8_t pc = o.code == op::Rectangle ? op::RectanglePath
                   : o.code == op::Ellipse ? op::EllipsePath
                   : o.code == op::RoundRectangle ? op::RoundRectanglePath
                   : o.code == op::Chord ? op::ChordPath : op::PiePath;
      return ShapePath(o, pc) && PaintPath();
    }
    case op::Text: return DrawText(o);
    // Images and patterns.
    case op::BeginImage: return BeginRaster(o, false);
    case op::BeginRastPattern: return BeginRaster(o, true);
    case op::ReadImage:
    case op::ReadRastPattern: return ReadRaster(o, base);
    case op::EndImage: {
      const bool ok = DrawImage();
      // Frees the rows and leaves an image of no size, so data arriving without a new BeginImage
      // has no rows to fill.
      raster = {};
      return ok;
    }
    case op::EndRastPattern: {
      bool ok = EndPattern();
      raster = {};
      return ok;
    }
    default:
      Note(std::string(name ? name : "an operator") + " is not rendered");
      return true;
  }
}

// A State exists from the start, so notes() can be called before Render.
Renderer::Renderer(RenderOptions options) : s_(new State), opt_(options) {}
Renderer::~Renderer() { delete s_; }

// The reference is good until the next Render, which deletes the State behind it.
const std::vector<std::string>& Renderer::notes() const { return s_->notes; }

bool Renderer::Render(std::span<const uint8_t> job, const std::function<bool(const Image&, int)>& onPage, Error& err) {
  delete s_;
  s_ = new State;
  s_->opt = opt_;
  if (opt_.dpi < 1 || opt_.dpi > 2400) {
    err = {0, "resolution of " + std::to_string(opt_.dpi) + " dpi is outside 1 to 2400"};
    return false;
  }
  s_->onPage = &onPage;
  // Before the first page, work counts against a letter page's bound.
  s_->workLimit = s_->WorkLimit(std::ceil(8.5 * opt_.dpi) * std::ceil(11.0 * opt_.dpi));
  // The job's limit is a multiple of a letter page's at this resolution; without maxJobWork it
  // stays infinite.
  if (opt_.maxJobWork > 0) s_->jobWorkLimit = s_->workLimit * static_cast<double>(opt_.maxJobWork);
  struct V : JobVisitor {
    State* s;
    std::span<const uint8_t> job;
    Error inner;
    // Custom papers hold for one job header, so they are forgotten at each UEL.
    void Uel(size_t) override { s->customPapers.clear(); }
    void Line(size_t, std::string_view line) override {
      if (const std::optional<CustomPaper> paper = CustomPaperLine(line); paper && paper->number >= 0)
        s->customPapers[paper->number] = *paper;
    }
    bool Op(const Operator& o) override {
      // A page the caller answered false to ends the walk at once.
      if (s->stopped) {
        inner = {o.offset, "stopped after page " + std::to_string(s->pageNo)};
        return false;
      }
      return s->Exec(o, job, inner);
    }
  } v;
  v.s = s_;
  v.job = job;
  Error e;
  // The job is judged as a printer reads it (the operators of executed
  // streams where they run) before each operator is drawn.
  if (!ScanJob(job, v, e)) {
    // An error from drawing is the more exact one and is preferred; otherwise the scan's own error
    // is reported.
    err = v.inner.reason.empty() ? e : v.inner;
    return false;
  }
  return true;
}

}  // namespace pxl

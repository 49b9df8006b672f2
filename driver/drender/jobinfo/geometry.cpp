// Paper geometry of the document page.
#include "geometry.h"

#include <cstring>

#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "context/model_context.h"

namespace vx::render {

namespace {
// Converts the page's size and margins from tenths of a millimetre to dots, preferring the model's
// per-resolution tables over arithmetic. Job_GetPageGeometryRecord fills the record: it takes the
// size from the settings or the paper entry, gets the margins from Job_GetPaperMarginDots and
// turns both for landscape. Margins stay in portrait order (left, top, right, bottom) until that
// last step. The model context is looked up on each call; without one the default margins are zero
// and there is no default paper.
const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The model's default margins in dots at resolution r: a row of the custom
// paper's per-resolution table, else the default margins converted.
void DefaultMarginDots(int32_t r, int32_t out[4]) {
  const CmnDevCap* cap = Cap();
  std::memset(out, 0, 4 * sizeof(int32_t));
  if (!cap) return;
  for (int row = 0; row < 6; ++row) {
    int32_t v[5];
    std::memcpy(v, cap->aUserPaperExtra[row], sizeof v);
    // Rows with resolution 0 are unused, so they must not match a resolution of 0.
    if (v[0] != 0 && v[0] == r) {
      std::memcpy(out, v + 1, 4 * sizeof(int32_t));
      return;
    }
  }
  for (int i = 0; i < 4; ++i) out[i] = Geo_MarginDots(cap->rcUserPaperMargin[i], r);
}
}  // namespace

int32_t Job_DefaultPaperCode() {
  ModelContext* ctx = Ctx_Current();
  // A paper id of 0 counts as no default paper.
  return ctx && ctx->defaultPaper.paperId ? ctx->defaultPaper.paperId : -1;
}

int32_t Geo_MarginDots(int32_t t, int32_t r) {
  // Goes through whole thousandths of an inch: 50 (5 mm) becomes 197, and at 600 dpi 118 dots. The
  // 64-bit steps keep the products from overflowing.
  return static_cast<int32_t>(static_cast<int64_t>(r) * ((static_cast<int64_t>(t) * 1000 + 127) / 254) / 1000);
}

int32_t Geo_SizeDots(int32_t t, int32_t r) {
  // An inch is 254 tenths of a millimetre; 2100 at 600 dpi gives 4960.6, cut to 4960.
  return static_cast<int32_t>(static_cast<int64_t>(r) * t / 254);
}

void Job_GetPaperMarginDots(const OEMDEV* s, int code, int32_t out[4]) {
  const int32_t rh = s->nResoH, rv = s->nResoV;
  const DevCapPaperSize* e = CmnDevCap_FindPaperEntry(code);
  if (e && e->flagD) {
    for (int row = 0; row < 6; ++row) {
      int32_t v[5];
      std::memcpy(v, e->groupsD[row], sizeof v);
      // Rows are keyed by the horizontal resolution alone, so top and bottom are scaled by rv /
      // rh: 100 dots in a 600 row become 200 at 1200 vertically.
      if (v[0] != 0 && v[0] == rh) {
        out[0] = v[1];
        out[2] = v[3];
        out[1] = rh ? static_cast<int32_t>(static_cast<int64_t>(v[2]) * rv / rh) : v[2];
        out[3] = rh ? static_cast<int32_t>(static_cast<int64_t>(v[4]) * rv / rh) : v[4];
        return;
      }
    }
    // An entry with flagD but no matching row takes the model's defaults; its own rcMargin is not
    // tried.
    DefaultMarginDots(rh, out);
  } else if (e && e->flagC) {
    out[0] = Geo_MarginDots(e->rcMargin[0], rh);
    out[1] = Geo_MarginDots(e->rcMargin[1], rv);
    out[2] = Geo_MarginDots(e->rcMargin[2], rh);
    out[3] = Geo_MarginDots(e->rcMargin[3], rv);
  } else {
    DefaultMarginDots(rh, out);
  }
}

void Job_GetPageGeometryRecord(PageGeometry* g, void* area16, const OEMDEV* s, int orientation) {
  std::memset(g, 0, sizeof *g);
  if (area16) std::memset(area16, 0, 16);
  if (s->nResoH <= 0 || s->nResoV <= 0) return;
  const bool portrait = orientation == 1;
  const int32_t cx = s->sizPaper.cx, cy = s->sizPaper.cy;
  const int32_t ml = s->rcMargin.left, mt = s->rcMargin.top, mr = s->rcMargin.right, mb = s->rcMargin.bottom;
  g->paperWidthTenthMm = portrait ? cx : cy;
  g->paperHeightTenthMm = portrait ? cy : cx;
  g->printableWidthTenthMm = portrait ? cx - ml - mr : cy - mt - mb;
  g->printableHeightTenthMm = portrait ? cy - mt - mb : cx - ml - mr;

  // Page size in dots: the paper entry's per-resolution sizes when it has
  // them, else the size converted.
  const int32_t xr = portrait ? s->nResoH : s->nResoV, yr = portrait ? s->nResoV : s->nResoH;
  int32_t w = Geo_SizeDots(g->paperWidthTenthMm, xr), h = Geo_SizeDots(g->paperHeightTenthMm, yr);
  if (const DevCapPaperSize* e = CmnDevCap_FindPaperEntry(s->nPaperSize); e && e->flagA) {
    for (int row = 0; row < 6; ++row) {
      int32_t v[3];
      std::memcpy(v, e->groupsA[row], sizeof v);
      if (v[0] == 0) continue;
      // Width and height are matched separately, since the two resolutions may differ: portrait at
      // 600 x 1200 takes its width from the 600 row and its height from the 1200 row. An axis
      // without a row keeps the converted size.
      if (v[0] == xr) w = portrait ? v[1] : v[2];
      if (v[0] == yr) h = portrait ? v[2] : v[1];
    }
  }
  int32_t m[4];
  Job_GetPaperMarginDots(s, s->nPaperSize, m);
  g->paperWidthPx = w;
  g->paperHeightPx = h;
  if (portrait) {
    g->printableWidthPx = w - (m[0] + m[2]);
    g->printableHeightPx = h - (m[1] + m[3]);
    g->originXPx = m[0];
    g->originYPx = m[1];
  } else {
    g->printableWidthPx = w - (m[1] + m[3]);
    g->printableHeightPx = h - (m[0] + m[2]);
    // The turn decides which paper edges become the page's left and top: top and right edge with
    // bLandscape270, otherwise bottom and left. The printable size is the same either way.
    if (s->bLandscape270) {
      g->originXPx = m[1];
      g->originYPx = m[2];
    } else {
      g->originXPx = m[3];
      g->originYPx = m[0];
    }
  }
  // Margins larger than the page give an empty printable area instead of a negative one.
  if (g->printableWidthPx < 0) g->printableWidthPx = 0;
  if (g->printableHeightPx < 0) g->printableHeightPx = 0;
}

}  // namespace vx::render

// The page-number cells of the preview: which logical pages share the sheet
// and in which order.  Three families (plain, Combination double sheet,
// booklet spread) with a member per pages-per-sheet count; booklet comes
// before Combination, and a member that refuses leaves the plain family to
// draw.  The glyph tables of the two-half families are constant data.
#include <cstdint>

#include "preview/preview_internal.h"

namespace {

// Glyph ids of a number, upright or turned by 180 degrees; 0 when there is none.
constexpr uint32_t UprightGlyph(int n) {
  switch (n) {
    case 1: return 307; case 2: return 309; case 3: return 311; case 4: return 313; case 5: return 315;
    case 6: return 317; case 7: return 319; case 8: return 491; case 9: return 321; case 10: return 493;
    case 11: return 495; case 12: return 497; case 13: return 323; case 16: return 325; case 17: return 499;
    case 18: return 501; case 20: return 503; case 29: return 505; case 32: return 507;
    default: return 0;
  }
}
constexpr uint32_t TurnedGlyph(int n) {
  switch (n) {
    case 1: return 509; case 2: return 511; case 3: return 513; case 4: return 515; case 5: return 517;
    case 6: return 519; case 7: return 521; case 9: return 523; case 13: return 525; case 16: return 527;
    default: return 0;
  }
}

struct Numbers {
  int count;
  int n[4];
};

// Corner numbers (top-left, top-right, bottom-left, bottom-right) of a grid
// of cx columns and cy rows by page order 4-7; count 0 for another order.
constexpr Numbers Corners(int layout, int cx, int cy) {
  const int n = cx * cy;
  switch (layout) {
    case 4: return {4, {1, cx, n - cx + 1, n}};
    case 5: return {4, {1, n - cy + 1, cy, n}};
    case 6: return {4, {cx, 1, n, n - cx + 1}};
    case 7: return {4, {n - cy + 1, 1, n, cy}};
    default: return {0, {0, 0, 0, 0}};
  }
}

// The four rows of a case: F the first half's numbers, N pages per half.
constexpr PageGlyphTable MakeTable(Numbers f, int pagesPerHalf) {
  PageGlyphTable t{};
  const int k = f.count;
  for (int row = 0; row < 4; ++row) {
    PageGlyphRow& r = t.rows[row];
    r.count = static_cast<uint32_t>(2 * k);
    for (int i = 0; i < k; ++i) {
      const int reversed = f.n[k - 1 - i];
      uint32_t first = UprightGlyph(f.n[i]), second = UprightGlyph(f.n[i]);
      if (row == 0) second = UprightGlyph(f.n[i] + pagesPerHalf);
      if (row == 2) first = TurnedGlyph(reversed);
      if (row == 3) second = TurnedGlyph(reversed);
      r.pairs[i] = {first, first ? first + 1 : 0};
      r.pairs[k + i] = {second, second ? second + 1 : 0};
    }
  }
  return t;
}

constexpr Numbers kOne{1, {1, 0, 0, 0}};
constexpr Numbers kOneTwo{2, {1, 2, 0, 0}};
constexpr Numbers kTwoOne{2, {2, 1, 0, 0}};

// The 25 tables: one page; two pages by page order 0-3 (odd orders start
// with the second page); four, nine and sixteen pages by order 4-7; six
// pages by order 4-7 for a half of 3 x 2 and of 2 x 3 cells.
constexpr PageGlyphTable kOnePage = MakeTable(kOne, 1);
constexpr PageGlyphTable kTwoPages[4] = {MakeTable(kOneTwo, 2), MakeTable(kTwoOne, 2), MakeTable(kOneTwo, 2),
                                         MakeTable(kTwoOne, 2)};
#define VX_BY_ORDER(cx, cy, n) \
  {MakeTable(Corners(4, cx, cy), n), MakeTable(Corners(5, cx, cy), n), MakeTable(Corners(6, cx, cy), n), \
   MakeTable(Corners(7, cx, cy), n)}
constexpr PageGlyphTable kFourPages[4] = VX_BY_ORDER(2, 2, 4);
constexpr PageGlyphTable kSixPages[2][4] = {VX_BY_ORDER(3, 2, 6), VX_BY_ORDER(2, 3, 6)};
constexpr PageGlyphTable kNinePages[4] = VX_BY_ORDER(3, 3, 9);
constexpr PageGlyphTable kSixteenPages[4] = VX_BY_ORDER(4, 4, 16);
#undef VX_BY_ORDER
static_assert(kSixPages[1][2].rows[0].pairs[0].image == 309 && kSixPages[1][2].rows[0].pairs[4].image == 491,
              "2 x 3 cells right to left: 2 first, 8 in the second half");

// Pages-per-sheet code P: nNup when bNup is 1 (posters count as 0).
int PagesCode(const OEMDEV& s) {
  const int p = s.bNup == 1 ? s.nNup : 0;
  return p >= 7 && p <= 9 ? 0 : p;
}

RECT Cell(const RECT& area, int l, int t, int r, int b) {
  return RECT{area.left + l, area.top + t, area.left + r, area.top + b};
}

// The left and right halves of an area on a landscape sheet, else the
// upper and lower ones.
int SplitInTwo(const RECT& a, int landscape, RECT cells[2]) {
  const int w = a.right - a.left, h = a.bottom - a.top;
  cells[0] = landscape ? Cell(a, 0, 0, w / 2, h) : Cell(a, 0, 0, w, h / 2);
  cells[1] = landscape ? Cell(a, w / 2, 0, w, h) : Cell(a, 0, h / 2, w, h);
  return 2;
}

// The halves' cells: one page per half (2 cells), two (4) or the corner
// cells of four and more (8).
int HalfCells(const RECT& a, int landscape, int pages, RECT cells[8]) {
  const int w = a.right - a.left, h = a.bottom - a.top;
  if (pages == 1) return SplitInTwo(a, landscape, cells);
  if (pages == 2) {
    if (landscape) {
      cells[0] = Cell(a, 0, 0, w / 2, h / 2);
      cells[1] = Cell(a, 0, h / 2, w / 2, h);
      cells[2] = Cell(a, w / 2, 0, w, h / 2);
      cells[3] = Cell(a, w / 2, h / 2, w, h);
    } else {
      cells[0] = Cell(a, 0, 0, w / 2, h / 2 - 1);
      cells[1] = Cell(a, w / 2, 0, w, h / 2 - 1);
      cells[2] = Cell(a, 0, h / 2 + 1, w / 2, h);
      cells[3] = Cell(a, w / 2, h / 2 + 1, w, h);
    }
    return 4;
  }
  // Spans {from, to} of the first and second half's outer columns (or rows)
  // and of the shared rows (or columns).
  int s1[2][2], s2[2][2], shared[2][2];
  auto set = [](int (&s)[2][2], int a0, int a1, int b0, int b1) {
    s[0][0] = a0; s[0][1] = a1; s[1][0] = b0; s[1][1] = b1;
  };
  if (landscape) {
    switch (pages) {
      case 4: { const int x = w / 4, y = h / 2;
        set(s1, 0, x, x, w / 2); set(s2, w / 2, w / 2 + x, w / 2 + x, w); set(shared, 0, y, y, h); break; }
      case 6: { const int x = w / 4, y = h / 3;
        set(s1, 0, x, x, w / 2 - 1); set(s2, w / 2 + 1, w / 2 + x, w - x, w); set(shared, 0, y, 2 * y, h); break; }
      case 9: { const int x = w / 6, y = h / 3;
        set(s1, 0, x, w / 2 - x - 1, w / 2 - 1); set(s2, w / 2 + 1, w / 2 + x + 1, w - x, w); set(shared, 0, y, 2 * y, h); break; }
      default: { const int x = w / 8, y = h / 4;
        set(s1, 0, x, w / 2 - x, w / 2 - 1); set(s2, w / 2 + 1, w / 2 + x + 1, w - x, w); set(shared, 0, y, h - y, h); }
    }
    for (int half = 0; half < 2; ++half) {
      const int (&cols)[2][2] = half ? s2 : s1;
      for (int i = 0; i < 4; ++i)
        cells[4 * half + i] = Cell(a, cols[i % 2][0], shared[i / 2][0], cols[i % 2][1], shared[i / 2][1]);
    }
  } else {
    switch (pages) {
      case 4: { const int x = w / 2, y = h / 4;
        set(shared, 0, x, x, w); set(s1, 0, y, y - 1, h / 2 - 1); set(s2, h / 2 + 1, h / 2 + y + 1, h / 2 + y, h); break; }
      case 6: { const int x = w / 3, y = h / 4;
        set(shared, 0, x, 2 * x, w); set(s1, 0, y, y - 1, h / 2 - 1); set(s2, h / 2 + 1, h / 2 + y + 1, h / 2 + y, h); break; }
      case 9: { const int x = w / 3, y = h / 6;
        set(shared, 0, x, 2 * x, w); set(s1, 0, y, 2 * y - 1, h / 2 - 1); set(s2, h / 2 + 2, h / 2 + y + 2, h - y, h); break; }
      default: { const int x = w / 4, y = h / 8;
        set(shared, 0, x, 3 * x, w); set(s1, 0, y, 3 * y, h / 2 - 1); set(s2, h / 2 + 1, h / 2 + y + 1, h - y, h); }
    }
    for (int half = 0; half < 2; ++half) {
      const int (&rows)[2][2] = half ? s2 : s1;
      for (int i = 0; i < 4; ++i)
        cells[4 * half + i] = Cell(a, shared[i % 2][0], rows[i / 2][0], shared[i % 2][1], rows[i / 2][1]);
    }
  }
  return 8;
}

// The glyph table of a two-half case, or null when the member refuses it.
// `twoPageTable` is the page order that picks the two-page table.
const PageGlyphTable* HalfTable(int pages, int layout, int landscape, int twoPageTable) {
  switch (pages) {
    case 1: return &kOnePage;
    case 2: return twoPageTable >= 0 && twoPageTable <= 3 ? &kTwoPages[twoPageTable] : nullptr;
    default: break;
  }
  if (layout < 4 || layout > 7) return nullptr;
  switch (pages) {
    case 4: return &kFourPages[layout - 4];
    case 6: return &kSixPages[landscape ? 1 : 0][layout - 4];  // a landscape sheet's half is 2 x 3
    case 9: return &kNinePages[layout - 4];
    default: return &kSixteenPages[layout - 4];
  }
}

// Draws a two-half member: the glyph row, upside-down halves and corner
// placement for nine and sixteen pages per half.
int DrawHalves(HDC dc, const RECT& area, int landscape, int pages, const PageGlyphTable* table, int row) {
  if (!table) return 0;
  RECT cells[8];
  const int count = HalfCells(area, landscape, pages, cells);
  BYTE turned[8] = {};
  for (int i = 0; i < count; ++i) turned[i] = (row == 2 && i < count / 2) || (row == 3 && i >= count / 2);
  int corners[8] = {1, 2, 3, 4, 1, 2, 3, 4};
  Preview_DrawCellGlyphs(dc, count, cells, &table->rows[row], turned, pages >= 9 ? corners : nullptr);
  return 1;
}

int Combination(HDC dc, RECT area, const OEMDEV* s, int landscape, int pages) {
  if (landscape ? (s->nLayoutMode == 4 || s->nLayoutMode == 5) : (s->nLayoutMode == 2 || s->nLayoutMode == 3))
    return 0;
  int two = -1;
  if (landscape) two = s->nPageLayout == 2 ? 0 : s->nPageLayout == 3 ? 1 : -1;
  else two = s->nPageLayout == 0 ? 0 : s->nPageLayout == 1 ? 1 : -1;
  return DrawHalves(dc, area, landscape, pages, HalfTable(pages, s->nPageLayout, landscape, two),
                    Combination_GetGlyphRow(s));
}

int Booklet(HDC dc, RECT area, const OEMDEV* s, int landscape, int pages) {
  const int two = s->nPageLayout <= 3 ? s->nPageLayout % 2 : -1;
  return DrawHalves(dc, area, landscape, pages, HalfTable(pages, s->nPageLayout, landscape, two), 1);
}

}  // namespace

int Preview_DrawCellGlyphs(HDC dc, int count, const RECT* cells, const PageGlyphRow* row, const BYTE* turned,
                           const int* corners) {
  for (int i = 0; i < count && i < 8; ++i) {
    preview::Bitmap image(static_cast<int>(row->pairs[i].image)), mask(static_cast<int>(row->pairs[i].mask));
    if (!image || !mask) continue;
    const RECT& c = cells[i];
    const int gw = image.width(), gh = image.height();
    int x = c.left + (c.right - c.left - gw) / 2;
    int y = turned && turned[i] ? c.top + 1 : c.bottom - gh - 1;
    switch (corners ? corners[i] : 0) {
      case 1: x = c.left + 1; y = c.top + 1; break;
      case 2: x = c.right - gw - 1; y = c.top + 1; break;
      case 3: x = c.left + 1; y = c.bottom - gh - 1; break;
      case 4: x = c.right - gw - 1; y = c.bottom - gh - 1; break;
      default: break;
    }
    preview::DrawPair(dc, image, mask, x, y);
  }
  return 1;
}

int Preview_DrawCellNumbers(HDC dc, int count, const RECT* cells, const int* numbers) {
  for (int i = 0; i < count; ++i) {
    // The numbers of a single sheet are those with a turned glyph too.
    const int id = TurnedGlyph(numbers[i]) ? static_cast<int>(UprightGlyph(numbers[i])) : 0;
    if (!id) continue;
    preview::Bitmap image(id), mask(id + 1);
    if (!image || !mask) continue;
    const RECT& c = cells[i];
    preview::DrawPair(dc, image, mask, c.left + (c.right - c.left - image.width()) / 2,
                      c.bottom - image.height() - 1);
  }
  return count;
}

BOOL Combination_AppliesToSheet(const OEMDEV* s, int landscape) {
  if (!s->bLayout) return 0;
  switch (s->nLayoutMode) {
    case 0: case 1: return 1;
    case 2: case 3: return landscape ? 1 : 0;
    case 4: case 5: return landscape ? 0 : 1;
    default: return 0;
  }
}

int Combination_GetGlyphRow(const OEMDEV* s) {
  if (!s->bLayout) return 0;
  switch (s->nLayoutMode) {
    case 1: return 1;
    case 2: case 4: return 2;
    case 3: case 5: return 3;
    default: return 0;
  }
}

namespace {

// The plain family: the cells of one sheet and their numbers.
void Plain(HDC dc, const RECT& a, const OEMDEV* s, int landscape, int pages) {
  const int w = a.right - a.left, h = a.bottom - a.top;
  RECT cells[4];
  int numbers[4];
  int count = 0;
  if (pages == 1) {
    cells[0] = a;
    numbers[0] = 1;
    count = 1;
  } else if (pages == 2) {
    SplitInTwo(a, landscape, cells);
    const bool reverse = landscape ? (s->nPageLayout == 1 || s->nPageLayout == 3) : s->nPageLayout == 3;
    numbers[0] = reverse ? 2 : 1;
    numbers[1] = reverse ? 1 : 2;
    count = 2;
  } else {
    int cx, cy;
    switch (pages) {
      case 4:
        cx = cy = 2;
        cells[0] = Cell(a, 0, 0, w / 2, h / 2); cells[1] = Cell(a, w / 2, 0, w, h / 2);
        cells[2] = Cell(a, 0, h / 2, w / 2, h); cells[3] = Cell(a, w / 2, h / 2, w, h);
        break;
      case 6:
        if (landscape) {
          cx = 3; cy = 2;
          cells[0] = Cell(a, 0, 0, w / 3, h / 2); cells[1] = Cell(a, (2 * w) / 3, 0, w, h / 2);
          cells[2] = Cell(a, 0, h / 2, w / 3, h); cells[3] = Cell(a, (2 * w) / 3, h / 2, w, h);
        } else {
          cx = 2; cy = 3;
          cells[0] = Cell(a, 0, 0, w / 2, h / 3); cells[1] = Cell(a, w / 2, 0, w, h / 3);
          cells[2] = Cell(a, 0, (2 * h) / 3, w / 2, h); cells[3] = Cell(a, w / 2, (2 * h) / 3, w, h);
        }
        break;
      case 9:
        cx = cy = 3;
        cells[0] = Cell(a, 0, 0, w / 3, h / 3); cells[1] = Cell(a, (2 * w) / 3, 0, w, h / 3);
        cells[2] = Cell(a, 0, (2 * h) / 3, w / 3, h); cells[3] = Cell(a, (2 * w) / 3, (2 * h) / 3, w, h);
        break;
      default:
        cx = cy = 4;
        cells[0] = Cell(a, 0, 0, w / 4, h / 4); cells[1] = Cell(a, (3 * w) / 4, 0, w, h / 4);
        cells[2] = Cell(a, 0, (3 * h) / 4, w / 4, h); cells[3] = Cell(a, (3 * w) / 4, (3 * h) / 4, w, h);
    }
    const Numbers corner = Corners(s->nPageLayout, cx, cy);
    if (!corner.count) return;
    for (int i = 0; i < 4; ++i) numbers[i] = corner.n[i];
    count = 4;
  }
  Preview_DrawCellNumbers(dc, count, cells, numbers);
}

}  // namespace

#define VX_MEMBERS(pages, suffix)                                                                          \
  int PlainNumbers_##suffix(HDC dc, RECT a, const OEMDEV* s, int l) { return Plain(dc, a, s, l, pages), 1; } \
  int CombinationNumbers_##suffix(HDC dc, RECT a, const OEMDEV* s, int l) { return Combination(dc, a, s, l, pages); } \
  int BookletNumbers_##suffix(HDC dc, RECT a, const OEMDEV* s, int l) { return Booklet(dc, a, s, l, pages); }
VX_MEMBERS(1, 1Up)
VX_MEMBERS(2, 2Up)
VX_MEMBERS(4, 4Up)
VX_MEMBERS(6, 6Up)
VX_MEMBERS(9, 9Up)
VX_MEMBERS(16, 16Up)
#undef VX_MEMBERS

void Preview_DrawPageNumbers(HDC dc, RECT area, const OEMDEV* s, int landscape) {
  if (!s) return;
  using Member = int (*)(HDC, RECT, const OEMDEV*, int);
  static const Member kPlain[6] = {PlainNumbers_1Up, PlainNumbers_2Up, PlainNumbers_4Up,
                                   PlainNumbers_6Up, PlainNumbers_9Up, PlainNumbers_16Up};
  static const Member kCombination[6] = {CombinationNumbers_1Up, CombinationNumbers_2Up, CombinationNumbers_4Up,
                                         CombinationNumbers_6Up, CombinationNumbers_9Up, CombinationNumbers_16Up};
  static const Member kBooklet[6] = {BookletNumbers_1Up, BookletNumbers_2Up, BookletNumbers_4Up,
                                     BookletNumbers_6Up, BookletNumbers_9Up, BookletNumbers_16Up};
  const int code = PagesCode(*s);
  const int member = code >= 1 && code <= 5 ? code : 0;
  int answer = 0;
  if (s->nDuplex == 3 || s->nDuplex == 4) answer = kBooklet[member](dc, area, s, landscape);
  else if (Combination_AppliesToSheet(s, landscape)) answer = kCombination[member](dc, area, s, landscape);
  if (!answer) kPlain[member](dc, area, s, landscape);
}

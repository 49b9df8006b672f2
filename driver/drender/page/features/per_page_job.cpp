// Per-page settings in the job header and the chapter pages.
#include "per_page_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jobcmd/lists/jobcmd_internal.h"
#include "pdev.h"
#include "output/xl_encoder.h"
#include "per_page/per_page_records.h"
#include "windows.h"

// Reads the packed per-page list byte by byte and turns the page text of each entry into ranges of
// output page numbers. Pps_CollectRanges does the central work: it decodes entries with
// Pps_ReadEntry, parses their page texts, sorts the ranges and shifts them for the sheets that
// take a number of their own. Pps_BuildRangeTexts formats the result per entry, and
// Pps_AdjustChapterPages uses the same ranges to move the chapter pages. Pps_BuildRangeTexts also
// reorders the caller's entries in place, so an entry index taken before that call may not fit
// after it. Entries are stepped by the two size constants, which is why they must equal the struct
// sizes.
static_assert(vx::render::kPpsEntrySize == sizeof(PerPageEntry) && vx::render::kPpsHeaderSize == sizeof(PerPageList));

namespace vx::render {

namespace {

// Copies through memcpy because the fields need not be aligned: 578 is not a multiple of 4, so the
// same field changes its alignment from one entry to the next.
int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
int16_t I16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A UTF-16 text of at most `chars` characters, ending at its NUL or at the
// end of its field.
std::u16string Text(const uint8_t* p, size_t chars) {
  std::u16string s;
  for (size_t i = 0; i < chars; ++i) {
    char16_t c;
    std::memcpy(&c, p + 2 * i, 2);
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

// Page numbers beyond any real document; larger ones are held here so that
// the output numbering cannot overflow.
constexpr int64_t kPageLimit = 1000000000;

// Leading decimal digits of a text (0 without any).
int64_t LeadingNumber(std::u16string_view s) {
  int64_t v = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') break;
    // Clamping after each digit, not at the end, keeps v * 10 within 64 bits however many digits
    // follow.
    v = std::min<int64_t>(v * 10 + (c - u'0'), kPageLimit);
  }
  return v;
}

struct Pair {
  int64_t a, b;
};

// "a" and "a-b" pieces of a comma list.  Empty pieces are skipped; a piece
// longer than `pieceMax`, or a text without a comma outside 1 to 10
// characters, gives nothing at all.
bool ParsePieces(std::u16string_view text, size_t pieceMax, std::vector<Pair>* out) {
  out->clear();
  if (text.empty()) return false;
  if (text.find(u',') == std::u16string_view::npos && text.size() > 10) return false;
  size_t at = 0;
  // The bound includes text.size() because a trailing comma leaves `at` there; the piece is then
  // empty and skipped. "3,5-7," gives {3,3} and {5,7}.
  while (at <= text.size()) {
    size_t comma = text.find(u',', at);
    if (comma == std::u16string_view::npos) comma = text.size();
    const std::u16string_view piece = text.substr(at, comma - at);
    at = comma + 1;
    if (piece.empty()) continue;
    if (piece.size() > pieceMax) {
      out->clear();
      return false;
    }
    const size_t dash = piece.find(u'-');
    const int64_t a = LeadingNumber(piece);
    // The two ends are stored as typed and may be reversed: "7-3" gives {7,3}. A side without
    // digits counts as 0, so "-5" gives {0,5}.
    const int64_t b = dash == std::u16string_view::npos ? a : LeadingNumber(piece.substr(dash + 1));
    out->push_back({a, b});
  }
  return !out->empty();
}

// Order of ranges that cover the same pages: the inserted sheet, then the pages themselves, then
// the blank sheet that follows them.
int TypeRank(int32_t type) { return type == kPpsInsertSheet ? 0 : type != kPpsBlank ? 1 : 2; }

// Tests output numbers, so it is meaningful only after Pps_CollectRanges has moved them. In modes
// 0 and 1 a plain sheet inserted at page 1 has moved to 0, while one with a tab text keeps 1; both
// count as front.
bool IsFront(const PageRangeItem& r, int32_t mode) {
  if (mode == 0 || mode == 1)
    return r.nOutStart <= (r.nPrintType == kPpsInsertSheet && r.bTabWithText ? 1 : 0);
  if (mode == 2) return r.nPrintType == kPpsInsertSheet && !r.bUseTab && r.nOutStart == 0;
  return false;
}

// Appends one range to an entry's text; false when it does not fit whole.
bool AppendRange(std::string* text, const PageRangeItem& r, int32_t mode) {
  char piece[64];
  const char* sep = text->empty() ? "" : ",";
  const long long s = r.nOutStart, e = r.nOutEnd;
  if (IsFront(r, mode)) {
    // Only the start is replaced by the letter: a plain sheet inserted for pages 1-3 has become
    // 0-2 and is written as "F-2".
    if (s == e) std::snprintf(piece, sizeof piece, "%sF", sep);
    else std::snprintf(piece, sizeof piece, "%sF-%lld", sep, e);
  } else if (s == e) {
    std::snprintf(piece, sizeof piece, "%s%lld", sep, s);
  } else {
    std::snprintf(piece, sizeof piece, "%s%lld-%lld", sep, s, e);
  }
  // The extra 1 is for the NUL. The text is not touched on failure, so it never ends in a partly
  // written number.
  if (text->size() + std::strlen(piece) + 1 > kPpsRangeTextSize) return false;
  *text += piece;
  return true;
}

}  // namespace

// ---- The list.

uint32_t Pps_EntryCount(const void* list) { return list ? U32(static_cast<const uint8_t*>(list) + offsetof(PerPageList, count)) : 0; }

// Hands out the pointer stored in the header, not a copy, so writing through it changes the list's
// own entries.
uint8_t* Pps_Entries(const void* list) {
  if (!list) return nullptr;
  uint8_t* p;
  std::memcpy(&p, static_cast<const uint8_t*>(list) + offsetof(PerPageList, entries), sizeof p);
  return p;
}

PpsTabPaper Pps_TabPaper(const void* list) {
  PpsTabPaper t{};
  if (!list) return t;
  const auto* p = static_cast<const uint8_t*>(list) + offsetof(PerPageList, tab);
  // Sizes beyond any sheet are held to one, so that the tab geometry
  // cannot overflow; the tab count is held to 10,000.
  uint32_t v[9];
  // The nine values are read as consecutive 32-bit fields, in the order in which PpsTabPaper
  // declares its members; both orders must stay the same.
  for (int i = 0; i < 9; ++i) v[i] = std::min<uint32_t>(U32(p + 4 * i), 1000000);
  v[4] = std::min<uint32_t>(v[4], 10000);
  t = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
  return t;
}

// Needs a non-null pointer to a whole entry. The limit of each text is its character count plus
// one, so a field without a NUL still ends at its own border.
PpsEntry Pps_ReadEntry(const uint8_t* e) {
  constexpr size_t kTab = offsetof(PerPageEntry, tabText);
  PpsEntry r;
  r.pageNumber = Text(e + offsetof(PerPageEntry, szPageNumber), kPageNumberChars + 1);
  r.nPrintType = I32(e + offsetof(PerPageEntry, nPrintType));
  r.nPaperSource = I32(e + offsetof(PerPageEntry, nPaperSource));
  r.nStaple = I16(e + offsetof(PerPageEntry, nStaple));
  r.nHolePunch = I16(e + offsetof(PerPageEntry, nHolePunch));
  r.fgStapleEnd = I32(e + offsetof(PerPageEntry, fgStapleEnd));
  r.fgUseTabPaper = I32(e + offsetof(PerPageEntry, fgUseTabPaper));
  r.tabText = Text(e + kTab + offsetof(TabText, szText), kTabTextChars + 1);
  r.nTabPos = I32(e + kTab + offsetof(TabText, nTabPos));
  r.nOrient = I32(e + kTab + offsetof(TabText, nOrient));
  r.nPositionV = I32(e + kTab + offsetof(TabText, nPositionV));
  r.nPositionH = I32(e + kTab + offsetof(TabText, nPositionH));
  r.fontName = Text(e + kTab + offsetof(TabText, szFontName), kTabFontChars + 1);
  r.nStyle = I32(e + kTab + offsetof(TabText, nStyle));
  r.dwSize = U32(e + kTab + offsetof(TabText, dwSize));
  uint16_t n;
  std::memcpy(&n, e + offsetof(PerPageEntry, nListInsertPage), 2);
  r.insertPages = n;
  return r;
}

int32_t Pps_TabPaperMode() {
  const CmnDevCap* cap = ModelCap();
  return cap ? cap->nCapPPS_TabPaperSetting : 0;
}

int32_t Job_HasPerPageText(const void* list) {
  const uint8_t* entries = Pps_Entries(list);
  const uint32_t n = Pps_EntryCount(list);
  for (uint32_t i = 0; entries && i < n; ++i) {
    const uint8_t* e = entries + size_t{i} * kPpsEntrySize;
    // One character is enough to tell whether the text is empty.
    if (I32(e + offsetof(PerPageEntry, fgUseTabPaper)) && Text(e + 86, 1).size()) return 1;
  }
  return 0;
}

// ---- Ranges.

std::vector<PageRangeItem> Pps_CollectRanges(const uint8_t* entries, uint32_t count, int32_t mode,
                                             std::vector<uint32_t>* viewOut) {
  // Stays in entry order, and within an entry in the order of its page text; only `view` is
  // sorted. Pps_BuildRangeTexts relies on this to write ranges as the user typed them.
  std::vector<PageRangeItem> items;
  std::vector<Pair> pairs;
  for (uint32_t i = 0; entries && i < count; ++i) {
    const PpsEntry e = Pps_ReadEntry(entries + size_t{i} * kPpsEntrySize);
    // An entry whose page text does not parse adds no range; it later gets an empty range text and
    // kind 0.
    if (!ParsePieces(e.pageNumber, 20, &pairs)) continue;
    const int32_t withText = e.fgUseTabPaper && !e.tabText.empty() ? 1 : 0;
    // nKind starts as the print type and is set to 1 below for sheets that take an output number
    // of their own.
    for (uint32_t k = 0; k < pairs.size(); ++k)
      items.push_back({e.nPrintType, e.nPrintType, withText, e.fgUseTabPaper ? 1 : 0, i, k, pairs[k].a, pairs[k].b,
                       pairs[k].a, pairs[k].b});
  }
  std::vector<uint32_t> view(items.size());
  for (uint32_t i = 0; i < view.size(); ++i) view[i] = i;
  // Sorts indices by end page first, then start, type and entry. The passes below walk this order,
  // and some of them shift only what comes later in it.
  std::stable_sort(view.begin(), view.end(), [&](uint32_t x, uint32_t y) {
    const PageRangeItem &a = items[x], &b = items[y];
    if (a.nEnd != b.nEnd) return a.nEnd < b.nEnd;
    if (a.nStart != b.nStart) return a.nStart < b.nStart;
    if (TypeRank(a.nPrintType) != TypeRank(b.nPrintType)) return TypeRank(a.nPrintType) < TypeRank(b.nPrintType);
    return a.nEntry < b.nEntry;
  });
  // Start and end are tested separately, so a range lying across the bound grows: with bound 4,
  // 2-6 becomes 2-7. Passing view.size() as `skip` leaves nothing out.
  auto bumpAfter = [&](size_t from, size_t skip, int64_t bound, bool orEqual) {
    for (size_t j = from; j < view.size(); ++j) {
      if (j == skip) continue;
      PageRangeItem& r = items[view[j]];
      if (r.nOutStart > bound || (orEqual && r.nOutStart == bound)) ++r.nOutStart;
      if (r.nOutEnd > bound || (orEqual && r.nOutEnd == bound)) ++r.nOutEnd;
    }
  };
  if (mode != 2) {
    // A blank tab sheet with a text follows its page and takes the next number.
    for (size_t k = 0; k < view.size(); ++k) {
      PageRangeItem& r = items[view[k]];
      if (r.nPrintType != kPpsBlank || !r.bTabWithText) continue;
      // The bound is the number before the step, and the test is strict. With such a sheet after
      // page 3, the sheet becomes 4, a later range 3-8 becomes 3-9, and a single page 5 becomes 6.
      const int64_t a = r.nOutStart;
      ++r.nOutStart;
      ++r.nOutEnd;
      r.nKind = 1;
      bumpAfter(k + 1, view.size(), a, false);
    }
    // An inserted sheet comes before its page; one with a tab text is
    // printed by the driver and moves the pages from its own on.
    for (size_t k = 0; k < view.size(); ++k) {
      PageRangeItem& r = items[view[k]];
      if (r.nPrintType != kPpsInsertSheet) continue;
      // Read after the blank-sheet pass, so these numbers already include its shifts. Without a
      // tab text the sheet takes the number before its page; with one the saved values are put
      // back.
      const int64_t s = r.nOutStart, e = r.nOutEnd;
      --r.nOutStart;
      --r.nOutEnd;
      if (!r.bTabWithText) continue;
      r.nKind = 1;
      r.nOutStart = s;
      r.nOutEnd = e;
      // Ranges with the same typed start may sort before this sheet, so the search begins at the
      // front; it stops at the sheet itself at the latest. With a tab sheet inserted at page 4,
      // the sheet keeps 4 and a simplex page 4 becomes 5.
      size_t first = 0;
      while (first < view.size() && items[view[first]].nStart != r.nStart) ++first;
      bumpAfter(first, k, s, true);
    }
  } else {
    // In this mode tab paper alone decides whether a sheet takes a number, with or without a text.
    for (size_t k = 0; k < view.size(); ++k) {
      PageRangeItem& r = items[view[k]];
      if (r.nPrintType == kPpsInsertSheet && !r.bUseTab) {
        --r.nOutStart;
        --r.nOutEnd;
      } else if ((r.nPrintType == kPpsBlank || r.nPrintType == kPpsInsertSheet) && r.bUseTab) {
        const int64_t b = r.nOutStart;
        if (r.nPrintType == kPpsBlank) {
          ++r.nOutStart;
          ++r.nOutEnd;
        }
        r.nKind = 1;
        // Unlike the blank-sheet pass above, later ranges that start or end exactly at the bound
        // move too.
        bumpAfter(k + 1, view.size(), b, true);
      }
    }
  }
  if (viewOut) *viewOut = std::move(view);
  return items;
}

void Pps_BuildRangeTexts(uint8_t* entries, uint32_t count, char** texts, uint32_t* kinds, int32_t mode) {
  if (!entries || !texts || !kinds) return;
  // Must run before the entries are rewritten below, because nEntry refers to their positions on
  // entry.
  const std::vector<PageRangeItem> items = Pps_CollectRanges(entries, count, mode, nullptr);
  std::vector<bool> front(count, false);
  for (const PageRangeItem& r : items)
    if (IsFront(r, mode)) front[r.nEntry] = true;
  // Entries with a front range first, each group in list order.
  std::vector<uint32_t> order;
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t i = 0; i < count; ++i)
      if (front[i] == (pass == 0)) order.push_back(i);
  // The slots are overwritten in place, so the sources have to come from a copy.
  std::vector<uint8_t> copy(entries, entries + size_t{count} * kPpsEntrySize);
  for (uint32_t slot = 0; slot < count; ++slot) {
    const uint32_t from = order[slot];
    std::memcpy(entries + size_t{slot} * kPpsEntrySize, copy.data() + size_t{from} * kPpsEntrySize, kPpsEntrySize);
    std::string text;
    uint32_t kind = 0;
    bool firstSeen = false;
    // The entry's ranges in the order of its page text.
    for (const PageRangeItem& r : items) {
      if (r.nEntry != from) continue;
      // The kind of the whole entry is that of its first range.
      if (!firstSeen) kind = static_cast<uint32_t>(r.nKind), firstSeen = true;
      // Stops at the first range that does not fit, so the text is always a leading part of the
      // list, without gaps.
      if (!AppendRange(&text, r, mode)) break;
    }
    if (texts[slot]) std::snprintf(texts[slot], kPpsRangeTextSize, "%s", text.c_str());
    kinds[slot] = kind;
  }
}

void Pps_AdjustChapterPages(const uint8_t* entries, uint32_t count, const char16_t* pageText, char* out,
                            uint32_t outSize, int32_t mode) {
  if (!pageText || !pageText[0] || !out || !outSize) return;
  // Only a text the ANSI code page holds as it is.
  const int wide = static_cast<int>(std::char_traits<char16_t>::length(pageText));
  BOOL replaced = FALSE;
  // The length is passed without the NUL, so `bytes` counts characters only and the string below
  // has exactly that size.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(pageText), wide, nullptr, 0, nullptr,
                                        &replaced);
  if (bytes <= 0 || replaced) return;
  std::string ansi(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(pageText), wide, ansi.data(), bytes, nullptr,
                          &replaced) != bytes ||
      replaced)
    return;
  const std::u16string text(ansi.begin(), ansi.end());

  std::vector<uint32_t> view;
  const std::vector<PageRangeItem> items = entries ? Pps_CollectRanges(entries, count, mode, &view)
                                                   : std::vector<PageRangeItem>{};
  std::vector<Pair> pairs;
  // The result can be ignored: a text that does not parse leaves no pairs, and `out` then becomes
  // an empty string.
  ParsePieces(text, 10, &pairs);
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& x, const Pair& y) { return x.b != y.b ? x.b < y.b : x.a < y.a; });
  // Pages of tab sheets the driver prints push the chapter pages behind them.
  std::vector<int64_t> tabPages;
  for (uint32_t k : view) {
    const PageRangeItem& r = items[k];
    if ((r.nPrintType != kPpsBlank && r.nPrintType != kPpsInsertSheet) || !r.bTabWithText) continue;
    for (Pair& p : pairs) {
      if (p.a > r.nOutStart) ++p.a;
      if (p.b > r.nOutStart) ++p.b;
    }
    tabPages.push_back(r.nOutStart);
  }
  int64_t last = 0;
  for (const Pair& p : pairs) last = std::max(last, p.b);
  std::sort(tabPages.begin(), tabPages.end());
  // The marked pages, ascending, without a page map: merge the pairs.
  std::vector<Pair> spans;
  for (const Pair& p : pairs) {
    // Page 0 is cut off here, and a reversed pair gives no span.
    const int64_t a = std::max<int64_t>(p.a, 1), b = std::min(p.b, last);
    if (a <= b) spans.push_back({a, b});
  }
  std::sort(spans.begin(), spans.end(), [](const Pair& x, const Pair& y) { return x.a < y.a; });
  std::string result;
  int64_t next = 1;  // first page not yet written
  for (const Pair& s : spans) {
    // Starting at `next` writes overlapping pages once: after 2-5, the span 4-7 continues at 6.
    for (int64_t page = std::max(s.a, next); page <= s.b; ++page) {
      next = page + 1;
      // Tab sheets are not chapter pages. With a tab text sheet inserted at page 3, the chapter
      // pages 2-5 widen to 2-6 and come out as "2,4,5,6".
      if (std::binary_search(tabPages.begin(), tabPages.end(), page)) continue;
      char number[24];
      std::snprintf(number, sizeof number, "%s%lld", result.empty() ? "" : ",", static_cast<long long>(page));
      // When the next number does not fit, the list ends after the last whole one. This also
      // bounds the loop for a very long range.
      if (result.size() + std::strlen(number) + 1 > outSize) {
        std::memcpy(out, result.c_str(), result.size() + 1);
        return;
      }
      result += number;
    }
  }
  std::memcpy(out, result.c_str(), result.size() + 1);
}

}  // namespace vx::render

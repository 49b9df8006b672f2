// Per-page settings in the job header and the chapter pages.
#include "per_page_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../jobcmd/jobcmd_internal.h"
#include "../jobcmd/param_support.h"
#include "../jobcmd/templates.h"
#include "../pdev.h"
#include "../xl_encoder.h"
#include "windows.h"

namespace vx::render {

namespace {

// Turns the job's packed per-page entries into the page ranges and comma-separated words of the
// job header, and renumbers the chapter pages to match. Entries are raw bytes read at fixed
// offsets, with memcpy because the fields may be unaligned. Tpl_EmbeddedPerPageSet works on a copy
// of the list, has the ranges renumbered, publishes the copy through pdev fields and emits one
// record per entry. The Tpl_ value functions find their entry through those fields, so most of
// them have a value just while that emission runs.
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
    // Clamping after each digit keeps the next multiplication by ten far inside 64 bits, however
    // long the text is.
    v = std::min<int64_t>(v * 10 + (c - u'0'), kPageLimit);
  }
  return v;
}

// First and last page of a range, both included. The order is kept as typed, so "7-3" gives {7,
// 3}.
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
  // The test includes text.size() because a trailing comma leaves `at` there; the last piece is
  // then empty and skipped. After the final piece `at` is one past the size and the loop ends.
  while (at <= text.size()) {
    size_t comma = text.find(u',', at);
    if (comma == std::u16string_view::npos) comma = text.size();
    const std::u16string_view piece = text.substr(at, comma - at);
    at = comma + 1;
    if (piece.empty()) continue;
    // One overlong piece throws away the pieces already parsed too, so callers never see half a
    // list.
    if (piece.size() > pieceMax) {
      out->clear();
      return false;
    }
    const size_t dash = piece.find(u'-');
    const int64_t a = LeadingNumber(piece);
    // A missing number counts as 0, so "3-" gives {3, 0} and "-5" gives {0, 5}. In "3-7-9" the
    // second number stops at the next dash and gives {3, 7}.
    const int64_t b = dash == std::u16string_view::npos ? a : LeadingNumber(piece.substr(dash + 1));
    out->push_back({a, b});
  }
  return !out->empty();
}

// Breaks ties between entries on the same pages: an inserted sheet sorts first, then ordinary
// pages, then a blank sheet.
int TypeRank(int32_t type) { return type == kPpsInsertSheet ? 0 : type != kPpsBlank ? 1 : 2; }

// Tells whether a range is written with "F" instead of its first number. In modes 0 and 1 that is
// an output start of 0 or less, or up to 1 for an inserted sheet with a tab text, which keeps its
// page's number instead of moving one down. An inserted sheet before page 1 thus starts at 0 and
// becomes "F".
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
  // A front range keeps just its end number: 0 to 4 is written "F-4", while a single front sheet
  // is "F".
  if (IsFront(r, mode)) {
    if (s == e) std::snprintf(piece, sizeof piece, "%sF", sep);
    else std::snprintf(piece, sizeof piece, "%sF-%lld", sep, e);
  } else if (s == e) {
    std::snprintf(piece, sizeof piece, "%s%lld", sep, s);
  } else {
    std::snprintf(piece, sizeof piece, "%s%lld-%lld", sep, s, e);
  }
  // The extra 1 is the terminating NUL. Refusing the whole piece avoids a cut number, which would
  // name a different page.
  if (text->size() + std::strlen(piece) + 1 > kPpsRangeTextSize) return false;
  *text += piece;
  return true;
}

}  // namespace

// ---- The list.

uint32_t Pps_EntryCount(const void* list) { return list ? U32(static_cast<const uint8_t*>(list) + 34) : 0; }

// The header stores the address of the entries at byte 38, and the result points to that same
// memory, not to a copy. Tpl_EmbeddedPerPageSet relies on this to redirect a copied header to its
// own entries.
uint8_t* Pps_Entries(const void* list) {
  if (!list) return nullptr;
  uint8_t* p;
  std::memcpy(&p, static_cast<const uint8_t*>(list) + 38, sizeof p);
  return p;
}

// Reads nine consecutive 32-bit values from byte 46 of the header. A null list gives all zeros,
// which ParamText turns into the tab word "NONE".
PpsTabPaper Pps_TabPaper(const void* list) {
  PpsTabPaper t{};
  if (!list) return t;
  const auto* p = static_cast<const uint8_t*>(list) + 46;
  // Sizes beyond any sheet are held to one, so that the tab geometry
  // cannot overflow; the tab count is held to 10,000.
  uint32_t v[9];
  for (int i = 0; i < 9; ++i) v[i] = std::min<uint32_t>(U32(p + 4 * i), 1000000);
  v[4] = std::min<uint32_t>(v[4], 10000);
  t = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
  return t;
}

// Decodes one entry of kPpsEntrySize bytes, all of which must be readable. The offsets follow from
// the field widths: 33 characters of page text fill the 66 bytes before nPrintType, and 193
// characters of tab text from byte 86 end at 472, where nTabPos starts. Changing one width moves
// everything behind it.
PpsEntry Pps_ReadEntry(const uint8_t* e) {
  PpsEntry r;
  r.pageNumber = Text(e, 33);
  r.nPrintType = I32(e + 66);
  r.nPaperSource = I32(e + 70);
  r.nStaple = I16(e + 74);
  r.nHolePunch = I16(e + 76);
  r.fgStapleEnd = I32(e + 78);
  r.fgUseTabPaper = I32(e + 82);
  r.tabText = Text(e + 86, 193);
  r.nTabPos = I32(e + 472);
  r.nOrient = I32(e + 476);
  r.nPositionV = I32(e + 480);
  r.nPositionH = I32(e + 484);
  r.fontName = Text(e + 488, 32);
  r.nStyle = I32(e + 552);
  r.dwSize = U32(e + 556);
  uint16_t n;
  std::memcpy(&n, e + 572, 2);
  r.insertPages = n;
  return r;
}

// Without a current model the mode is 0, which the range code handles like every mode other than
// 2.
int32_t Pps_TabPaperMode() {
  const CmnDevCap* cap = ModelCap();
  return cap ? cap->nCapPPS_TabPaperSetting : 0;
}

// Returns 1 at the first entry that both uses tab paper and has a tab text. Reading one character
// is enough to know that the text is not empty.
int32_t Job_HasPerPageText(const void* list) {
  const uint8_t* entries = Pps_Entries(list);
  const uint32_t n = Pps_EntryCount(list);
  for (uint32_t i = 0; entries && i < n; ++i) {
    const uint8_t* e = entries + size_t{i} * kPpsEntrySize;
    if (I32(e + 82) && Text(e + 86, 1).size()) return 1;
  }
  return 0;
}

// ---- Ranges.

std::vector<PageRangeItem> Pps_CollectRanges(const uint8_t* entries, uint32_t count, int32_t mode,
                                             std::vector<uint32_t>* viewOut) {
  // Expands each entry into one item per page piece and works out the output numbers once extra
  // sheets are counted. nStart and nEnd keep the typed pages, while nOutStart and nOutEnd move. An
  // entry whose page text does not parse adds no item.
  std::vector<PageRangeItem> items;
  std::vector<Pair> pairs;
  for (uint32_t i = 0; entries && i < count; ++i) {
    const PpsEntry e = Pps_ReadEntry(entries + size_t{i} * kPpsEntrySize);
    if (!ParsePieces(e.pageNumber, 20, &pairs)) continue;
    const int32_t withText = e.fgUseTabPaper && !e.tabText.empty() ? 1 : 0;
    for (uint32_t k = 0; k < pairs.size(); ++k)
      items.push_back({e.nPrintType, e.nPrintType, withText, e.fgUseTabPaper ? 1 : 0, i, k, pairs[k].a, pairs[k].b,
                       pairs[k].a, pairs[k].b});
  }
  // Sorting indexes instead of items leaves the items in entry and piece order, which
  // Pps_BuildRangeTexts needs when it joins an entry's ranges.
  std::vector<uint32_t> view(items.size());
  for (uint32_t i = 0; i < view.size(); ++i) view[i] = i;
  // Ranges are ordered by their end first, so 2-3 comes before 1-4. The renumbering below walks
  // this order, and each sheet sees the shifts made by those handled before it.
  std::stable_sort(view.begin(), view.end(), [&](uint32_t x, uint32_t y) {
    const PageRangeItem &a = items[x], &b = items[y];
    if (a.nEnd != b.nEnd) return a.nEnd < b.nEnd;
    if (a.nStart != b.nStart) return a.nStart < b.nStart;
    if (TypeRank(a.nPrintType) != TypeRank(b.nPrintType)) return TypeRank(a.nPrintType) < TypeRank(b.nPrintType);
    return a.nEntry < b.nEntry;
  });
  // Raises by one the output numbers behind `bound`, from view position `from` on, leaving out
  // position `skip`. Start and end are tested separately, so a range that spans the bound grows by
  // a page instead of moving.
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
      // A blank tab sheet after page 3 goes out as page 4, and a later range starting at 4 moves
      // to 5. Passing view.size() as `skip` excludes nothing, since the walk already starts behind
      // the sheet.
      PageRangeItem& r = items[view[k]];
      if (r.nPrintType != kPpsBlank || !r.bTabWithText) continue;
      const int64_t a = r.nOutStart;
      ++r.nOutStart;
      ++r.nOutEnd;
      r.nKind = 1;
      bumpAfter(k + 1, view.size(), a, false);
    }
    // An inserted sheet comes before its page; one with a tab text is
    // printed by the driver and moves the pages from its own on.
    for (size_t k = 0; k < view.size(); ++k) {
      // Without a tab text the sheet only takes the number before its page: inserted at page 5, it
      // goes out as 4 and nothing else moves.
      PageRangeItem& r = items[view[k]];
      if (r.nPrintType != kPpsInsertSheet) continue;
      const int64_t s = r.nOutStart, e = r.nOutEnd;
      --r.nOutStart;
      --r.nOutEnd;
      if (!r.bTabWithText) continue;
      r.nKind = 1;
      // With a tab text the sheet takes its page's own number back and pushes that page on: for
      // page 3 the sheet is 3 and the page becomes 4.
      r.nOutStart = s;
      r.nOutEnd = e;
      // The search starts from the first range with the same typed start, because such a range may
      // sort before the sheet and must move as well. It stops at the sheet itself at the latest.
      size_t first = 0;
      while (first < view.size() && items[view[first]].nStart != r.nStart) ++first;
      bumpAfter(first, k, s, true);
    }
  } else {
    // In mode 2 the tab paper flag alone decides, whether or not there is a tab text. Everything
    // is done in one walk, so blank and inserted sheets shift each other in sorted order.
    for (size_t k = 0; k < view.size(); ++k) {
      PageRangeItem& r = items[view[k]];
      if (r.nPrintType == kPpsInsertSheet && !r.bUseTab) {
        --r.nOutStart;
        --r.nOutEnd;
      } else if ((r.nPrintType == kPpsBlank || r.nPrintType == kPpsInsertSheet) && r.bUseTab) {
        // The bound is taken before the blank sheet moves. A blank tab sheet at page 3 goes out as
        // 4, and a following range at page 4 becomes 5; an inserted tab sheet stays at 3 and the
        // page 3 range behind it becomes 4.
        const int64_t b = r.nOutStart;
        if (r.nPrintType == kPpsBlank) {
          ++r.nOutStart;
          ++r.nOutEnd;
        }
        r.nKind = 1;
        bumpAfter(k + 1, view.size(), b, true);
      }
    }
  }
  if (viewOut) *viewOut = std::move(view);
  return items;
}

// Reorders `entries` in place and fills texts[i] and kinds[i] for the entry that ends up in slot
// i. Both arrays need `count` slots, and each non-null text needs room for kPpsRangeTextSize
// bytes.
void Pps_BuildRangeTexts(uint8_t* entries, uint32_t count, char** texts, uint32_t* kinds, int32_t mode) {
  if (!entries || !texts || !kinds) return;
  const std::vector<PageRangeItem> items = Pps_CollectRanges(entries, count, mode, nullptr);
  std::vector<bool> front(count, false);
  for (const PageRangeItem& r : items)
    if (IsFront(r, mode)) front[r.nEntry] = true;
  // Entries with a front range first, each group in list order.
  std::vector<uint32_t> order;
  // Two passes keep the list order inside each group: if only entry 2 of entries 0 to 2 has a
  // front range, the order is 2, 0, 1.
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t i = 0; i < count; ++i)
      if (front[i] == (pass == 0)) order.push_back(i);
  // The source must be a copy, since writing slot 0 would otherwise destroy an entry that a later
  // slot still needs.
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
      // The entry's first range decides its kind. An entry without a usable range keeps kind 0 and
      // an empty text.
      if (!firstSeen) kind = static_cast<uint32_t>(r.nKind), firstSeen = true;
      // Once a range does not fit, the rest are dropped too, even if a shorter one would fit, so
      // the text stays an unbroken beginning of the list.
      if (!AppendRange(&text, r, mode)) break;
    }
    if (texts[slot]) std::snprintf(texts[slot], kPpsRangeTextSize, "%s", text.c_str());
    kinds[slot] = kind;
  }
}

// Writes the chapter pages as single ascending numbers, for example "2,3,4" for "2-4" when no tab
// sheet interferes. On the early returns `out` is left untouched, so the caller must have set it
// beforehand.
void Pps_AdjustChapterPages(const uint8_t* entries, uint32_t count, const char16_t* pageText, char* out,
                            uint32_t outSize, int32_t mode) {
  if (!pageText || !pageText[0] || !out || !outSize) return;
  // Only a text the ANSI code page holds as it is.
  const int wide = static_cast<int>(std::char_traits<char16_t>::length(pageText));
  BOOL replaced = FALSE;
  // The first call measures the size. The `replaced` flag reports characters that the code page
  // had to substitute, and a text with one is given up.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(pageText), wide, nullptr, 0, nullptr,
                                        &replaced);
  if (bytes <= 0 || replaced) return;
  std::string ansi(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(pageText), wide, ansi.data(), bytes, nullptr,
                          &replaced) != bytes ||
      replaced)
    return;
  // From here each element stands for one ANSI byte, so the length limits of ParsePieces count
  // bytes.
  const std::u16string text(ansi.begin(), ansi.end());

  std::vector<uint32_t> view;
  const std::vector<PageRangeItem> items = entries ? Pps_CollectRanges(entries, count, mode, &view)
                                                   : std::vector<PageRangeItem>{};
  std::vector<Pair> pairs;
  // The result can be ignored because a failed parse leaves no pairs, and the output is then an
  // empty text.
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
  // binary_search in the loop below needs this order.
  std::sort(tabPages.begin(), tabPages.end());
  // The marked pages, ascending, without a page map: merge the pairs.
  std::vector<Pair> spans;
  for (const Pair& p : pairs) {
    // Pages start at 1, and a pair whose end lies before its start is dropped. A piece without
    // digits parses as {0, 0}, becomes 1 to 0 here and so disappears.
    const int64_t a = std::max<int64_t>(p.a, 1), b = std::min(p.b, last);
    if (a <= b) spans.push_back({a, b});
  }
  std::sort(spans.begin(), spans.end(), [](const Pair& x, const Pair& y) { return x.a < y.a; });
  std::string result;
  // Keeps overlapping spans from repeating pages: for 3-5 and 4-6 the second span resumes at 6,
  // giving "3,4,5,6".
  int64_t next = 1;  // first page not yet written
  for (const Pair& s : spans) {
    for (int64_t page = std::max(s.a, next); page <= s.b; ++page) {
      next = page + 1;
      if (std::binary_search(tabPages.begin(), tabPages.end(), page)) continue;
      char number[24];
      std::snprintf(number, sizeof number, "%s%lld", result.empty() ? "" : ",", static_cast<long long>(page));
      // A full buffer ends the list after the last whole number. This also cuts short a huge range
      // such as "1-99999999", which would otherwise be walked to its end.
      if (result.size() + std::strlen(number) + 1 > outSize) {
        std::memcpy(out, result.c_str(), result.size() + 1);
        return;
      }
      result += number;
    }
  }
  std::memcpy(out, result.c_str(), result.size() + 1);
}

// ---- The job header.

void Tpl_EmbeddedPerPageSet(PDEV* pdev, uint32_t entryIndex) {
  // Emits the "PerPageSet" record once per entry. It works on copies because Pps_BuildRangeTexts
  // reorders the entries, and pdev->perPageList must keep its own order.
  const OEMDEV* o = JobOem(pdev);
  if (!o->CoverMFP.bUsePerPageSet || !pdev->perPageList) return;
  const uint32_t n = Pps_EntryCount(pdev->perPageList);
  if (n == 0) return;
  auto* header = static_cast<uint8_t*>(std::calloc(1, kPpsHeaderSize));
  auto* entries = static_cast<uint8_t*>(std::calloc(n, kPpsEntrySize));
  auto* slots = static_cast<char*>(std::calloc(n, kPpsRangeTextSize));
  auto** texts = static_cast<char**>(std::calloc(n, sizeof(char*)));
  auto* kinds = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
  // If one allocation fails, nothing is emitted; the calls to free below accept the null pointers.
  if (header && entries && slots && texts && kinds) {
    std::memcpy(header, pdev->perPageList, kPpsHeaderSize);
    std::memcpy(entries, Pps_Entries(pdev->perPageList), size_t{n} * kPpsEntrySize);
    // The copied header still holds the address of the original entries. Without this the emission
    // would pair the original order with texts and kinds of the new one.
    std::memcpy(header + 38, &entries, sizeof entries);
    for (uint32_t i = 0; i < n; ++i) texts[i] = slots + size_t{i} * kPpsRangeTextSize;
    Pps_BuildRangeTexts(entries, n, texts, kinds, Pps_TabPaperMode());
    void* before = pdev->pPpsCurrentList;
    pdev->pPpsCurrentList = header;
    pdev->ppPpsRangeText = texts;
    pdev->pPpsKind = kinds;
    for (uint32_t i = 0; i < n; ++i) {
      pdev->nPpsCurrentEntry = static_cast<uint16_t>(i);
      JobCmd_EmitRecord(pdev, entryIndex, "PerPageSet");
    }
    // The fields must stop pointing at the buffers before these are freed. The earlier list is put
    // back, not cleared, because Tpl_ChapterPages also reads it.
    pdev->pPpsCurrentList = before;
    pdev->ppPpsRangeText = nullptr;
    pdev->pPpsKind = nullptr;
    pdev->nPpsCurrentEntry = 0;
  }
  std::free(kinds);
  std::free(texts);
  std::free(slots);
  std::free(entries);
  std::free(header);
}

namespace {

// The words written for one media type, found by its keyword `name`. Paper, weight and colour go
// into the current parameter text, and secondSide is the pre-printed value.
struct MediaWords {
  const char* name;
  const char* paper;
  const char* weight;
  const char* colour;
  const char* secondSide;
};
constexpr MediaWords kMediaWordTable[] = {
    {"Plain", "PAPER", "NORMAL", "NONE", "OFF"},
    {"Special", "SPECIAL", "NORMAL", "NONE", "OFF"},
    {"Envelope", "ENVELOPE", "NORMAL", "NONE", "OFF"},
    {"Letterhead", "LETTERHEAD", "NORMAL", "NONE", "OFF"},
    {"OHP", "TRANSPARENCY", "NORMAL", "NONE", "OFF"},
    {"SingleSided", "SINGLESIDEDONLY", "NORMAL", "NONE", "OFF"},
    {"PlainPaper2nd", "PAPER", "NORMAL", "NONE", "ON"},
    {"Thin", "PAPER", "THIN", "NONE", "OFF"},
    {"Thin_2nd", "PAPER", "THIN", "NONE", "ON"},
    {"Thick1", "PAPER", "THICK", "NONE", "OFF"},
    {"Thick2", "PAPER", "THICK2", "NONE", "OFF"},
    {"Thick3", "PAPER", "THICK3", "NONE", "OFF"},
    {"Thick4", "PAPER", "THICK4", "NONE", "OFF"},
    {"Thick1_2nd", "PAPER", "THICK", "NONE", "ON"},
    {"Thick2_2nd", "PAPER", "THICK2", "NONE", "ON"},
    {"Thick3_2nd", "PAPER", "THICK3", "NONE", "ON"},
    {"Thick4_2nd", "PAPER", "THICK4", "NONE", "ON"},
    {"Color", "PAPER", "NORMAL", "OTHER", "OFF"},
    {"Thick1Plus", "PAPER", "THICKPLUS", "NONE", "OFF"},
    {"Thick1Plus_2nd", "PAPER", "THICKPLUS", "NONE", "ON"},
    {"User1_Plain", "CUSTOM", "NORMAL", "NONE", "OFF"},
    {"User2_Plain", "CUSTOM2", "NORMAL", "NONE", "OFF"},
    {"User3_Thick1", "CUSTOM3", "THICK", "NONE", "OFF"},
    {"User4_Thick1Plus", "CUSTOM4", "THICKPLUS", "NONE", "OFF"},
    {"User5_Thick2", "CUSTOM5", "THICK2", "NONE", "OFF"},
    {"User6_Thick3", "CUSTOM6", "THICK3", "NONE", "OFF"},
    {"User1_Plain_2nd", "CUSTOM", "NORMAL", "NONE", "ON"},
    {"User2_Plain_2nd", "CUSTOM2", "NORMAL", "NONE", "ON"},
    {"User3_Thick1_2nd", "CUSTOM3", "THICK", "NONE", "ON"},
    {"User4_Thick1Plus_2nd", "CUSTOM4", "THICKPLUS", "NONE", "ON"},
    {"User5_Thick2_2nd", "CUSTOM5", "THICK2", "NONE", "ON"},
    {"User6_Thick3_2nd", "CUSTOM6", "THICK3", "NONE", "ON"},
    {"TAB", "TAB", "NORMAL", "NONE", "OFF"},
    {"Recycled", "PAPER", "RECYCLED", "NONE", "OFF"},
    {"Recycled_2nd", "PAPER", "RECYCLED", "NONE", "ON"},
    {"Nosetting", "NOSET", "NOSET", "NOSET", "OFF"},
};

// The entry being emitted, or null outside the emission.
const uint8_t* CurrentEntry(const PDEV* pdev) {
  // The list pointer alone does not prove that an emission is running, since it may hold an
  // earlier list; the texts and kinds are the ones reset to null afterwards.
  if (!pdev->pPpsCurrentList || !pdev->ppPpsRangeText || !pdev->pPpsKind) return nullptr;
  if (pdev->nPpsCurrentEntry >= Pps_EntryCount(pdev->pPpsCurrentList)) return nullptr;
  const uint8_t* entries = Pps_Entries(pdev->pPpsCurrentList);
  return entries ? entries + size_t{pdev->nPpsCurrentEntry} * kPpsEntrySize : nullptr;
}

// A source of 0x7FFF makes the entry follow the job's default source.
int32_t EntrySource(PDEV* pdev, const PpsEntry& e) {
  return e.nPaperSource == 0x7FFF ? JobOem(pdev)->nDefaultSource : e.nPaperSource;
}

// The media-word row of the source's media type, or null.
const MediaWords* SourceMedia(PDEV* pdev, int32_t source) {
  const OEMDEV* o = JobOem(pdev);
  const CmnDevCap* cap = ModelCap();
  long media = 0;
  // The first tray takes its own media type only on models that keep one per source, else the
  // job's. Other sources are looked up in PTInfoEach, and one that is not listed keeps media type
  // 0.
  if (source == Tpl_FirstTrayId()) {
    media = cap && cap->bCapMediaTypeDetail ? o->PTInfoAuto.nPaperType2 : o->nMediaType;
  } else {
    for (const PaperTypeInfo& p : o->PTInfoEach)
      if (p.nValue == source) {
        media = p.nPaperType2;
        break;
      }
  }
  if (!cap || !cap->pMediaType2) return nullptr;
  // A keyword missing from the word table does not end the search; a later option with the same
  // value may still match.
  for (const DevCapMediaType* m = cap->pMediaType2; m->h.szKeyword[0]; ++m) {
    if (m->h.nValue != media) continue;
    for (const MediaWords& w : kMediaWordTable)
      if (std::strncmp(w.name, m->h.szKeyword, sizeof m->h.szKeyword) == 0) return &w;
  }
  return nullptr;
}

const char* StapleWord(const OEMDEV* o, int16_t staple) {
  auto byMode = [](int m) {
    return m == 3 ? "LEFT1POINT" : m == 4 ? "RIGHT1POINT" : (m >= 5 && m <= 7) ? "ANY2POINT"
           : m == 9                      ? "LEFT1POINTZERO"
                                         : "OFF";
  };
  // 255 follows the job, where centre stapling with folding wins over the staple mode. With
  // bStaple set and mode 4 the word is "RIGHT1POINT"; with bStaple clear it is "OFF".
  if (staple == 255) {
    if (o->bCenterStapleFold) return "CENTER";
    return byMode(o->bStaple ? o->nStapleMode : 0);
  }
  // Here the entry itself asks for stapling, so the job's mode applies even when bStaple is off.
  if (staple == 1) return byMode(o->nStapleMode);
  switch (staple) {
    case 0x105: return "LEFT1POINT";
    case 0x106: return "RIGHT1POINT";
    case 0x107:
    case 0x108:
    case 0x109: return "ANY2POINT";
    case 0x10A: return "CENTER";
    case 0x10B: return "LEFT1POINTZERO";
    default: return "OFF";
  }
}

const char* PunchWord(const OEMDEV* o, int16_t punch) {
  const CmnDevCap* cap = ModelCap();
  if (!cap || !cap->bCapPPS_HolePunch) return "OFF";
  int p;
  // 255 follows the job's punch switch, while 1 uses the job's punch number regardless of it. A
  // number of 8, for example, gives "3".
  if (punch == 255) p = o->bPunch ? o->nPunchNum : 0;
  else if (punch == 1) p = o->nPunchNum;
  else return "OFF";
  return p >= 4 && p <= 6 ? "2" : p >= 7 && p <= 9 ? "3" : p >= 10 && p <= 12 ? "4" : "OFF";
}

}  // namespace

namespace {

// The keyword of the option whose value is `value` in a list ending at an
// empty keyword; "NOSET" when none matches.
template <typename Option>
std::string OptionKeyword(const Option* list, long value) {
  // A keyword may fill its field without a NUL, so its length is bounded by the field size. A null
  // list also gives "NOSET".
  if (list)
    for (const Option* o = list; o->h.szKeyword[0]; ++o)
      if (o->h.nValue == value) return std::string(o->h.szKeyword, strnlen(o->h.szKeyword, sizeof o->h.szKeyword));
  return "NOSET";
}

// The thirteen words of an entry: the current one ("PPSParam2") or the older
// form ("PPSParam"), which names the tray's media from its own settings.
bool ParamText(PDEV* pdev, bool older, std::string* text) {
  const uint8_t* raw = CurrentEntry(pdev);
  if (!raw) return false;
  const PpsEntry e = Pps_ReadEntry(raw);
  const OEMDEV* o = JobOem(pdev);
  // Kinds and range texts are indexed by the reordered position, the same one CurrentEntry uses.
  const uint32_t kind = pdev->pPpsKind[pdev->nPpsCurrentEntry];
  const char* print = kind >= 1 && kind <= 3 ? "PRINT" : "BLANK";
  if (older && !(kind >= 1 && kind <= 3) && e.fgUseTabPaper && Pps_TabPaperMode() == 2) print = "PRINT";
  // Kind 2 forces duplex on, kind 3 follows the job and is off when nDuplex is 1, and other kinds
  // are off.
  const char* duplex = kind == 2 ? "ON" : kind == 3 ? (o->nDuplex == 1 ? "OFF" : "ON") : "OFF";
  const int b = Tpl_BindingCode(pdev);
  const char* binding = (b == 1 || b == 5 || b == 16) ? "RIGHT" : (b == 2 || b == 6 || b == 17) ? "TOP" : "LEFT";
  const int32_t source = EntrySource(pdev, e);
  std::string tray;
  // Stays -1 when the source has no tray record. The walk then stops at the empty name, so the
  // tray word is empty too.
  int32_t trayIndex = -1;
  if (const ModelContext* ctx = Ctx_Current(); ctx && ctx->trayRecords) {
    const TrayRecord* t = ctx->trayRecords;
    int32_t i = 0;
    while (t->name[0] && t->value != source) ++t, ++i;
    if (t->name[0]) trayIndex = i;
    tray.assign(t->name, strnlen(t->name, sizeof t->name));
  }
  std::string paper, weight, colour, punched = "OFF";
  if (!older) {
    const MediaWords* m = SourceMedia(pdev, source);
    // Tab paper replaces the paper word only when a media row was found; weight and colour still
    // come from that row.
    paper = m ? (e.fgUseTabPaper ? "TAB" : m->paper) : "PAPER";
    weight = m ? m->weight : "NORMAL";
    colour = m ? m->colour : "NONE";
  } else {
    const PaperTypeInfo* info = nullptr;
    if (source == Tpl_FirstTrayId()) {
      info = &o->PTInfoAuto;
    } else {
      for (const PaperTypeInfo& p : o->PTInfoEach)
        if (p.nValue == source) {
          info = &p;
          break;
        }
    }
    const CmnDevCap* cap = ModelCap();
    // Without tray settings or a model, or for tray records 8 and 9, paper, weight and colour are
    // all "NOSET" and the punched word stays "OFF".
    if (!info || trayIndex == 8 || trayIndex == 9 || !cap) {
      paper = weight = colour = "NOSET";
    } else {
      paper = OptionKeyword(cap->pMediaType2, info->nPaperType2);
      weight = OptionKeyword(cap->pMediaWeight, info->nPaperWeight);
      colour = OptionKeyword(cap->pMediaColor, info->nPaperColor);
      punched = info->nPaperPrePunched ? "ON" : "OFF";
    }
  }
  char tab[8] = "NONE";
  if (e.fgUseTabPaper) {
    const uint32_t tabs = Pps_TabPaper(pdev->pPpsCurrentList).nNumberOfTab;
    // One tab gives plain "TAB", 2 to 15 give "TAB2" to "TAB15", and other counts keep "NONE".
    if (tabs == 1) std::snprintf(tab, sizeof tab, "TAB");
    else if (tabs >= 2 && tabs <= 15) std::snprintf(tab, sizeof tab, "TAB%u", tabs);
  }
  const char* staple = StapleWord(o, e.nStaple);
  // The older form has its own zero-degree staple word, used when the job's mode supplies it; an
  // entry that asks for 0x10B directly gets "OFF".
  if (older) {
    if (e.nStaple == 0x10B) staple = "OFF";
    else if (std::strcmp(staple, "LEFT1POINTZERO") == 0) staple = "LEFT1POINTZERODEG";
  }
  // The range text can take kPpsRangeTextSize bytes, and the other twelve words share the
  // remaining 512. As it is written last, it is the first to be cut.
  char buffer[kPpsRangeTextSize + 512];
  std::snprintf(buffer, sizeof buffer, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s", print, binding, duplex, tray.c_str(),
                paper.c_str(), weight.c_str(), colour.c_str(), punched.c_str(), tab, staple,
                PunchWord(o, e.nHolePunch), e.fgStapleEnd == 1 ? "END" : "CONT",
                pdev->ppPpsRangeText[pdev->nPpsCurrentEntry]);
  *text = buffer;
  return true;
}

}  // namespace

bool Pps_Param2Text(PDEV* pdev, std::string* text) { return ParamText(pdev, false, text); }
bool Pps_ParamText(PDEV* pdev, std::string* text) { return ParamText(pdev, true, text); }

bool Pps_MediaPrePrintedText(PDEV* pdev, std::string* text) {
  // "ON" comes from the table's second-side rows, such as "Thin_2nd"; a source without a row
  // counts as "OFF".
  const uint8_t* raw = CurrentEntry(pdev);
  if (!raw) return false;
  const PpsEntry e = Pps_ReadEntry(raw);
  const MediaWords* m = SourceMedia(pdev, EntrySource(pdev, e));
  *text = m ? m->secondSide : "OFF";
  return true;
}

// Outside the emission of "PerPageSet" the per-page values are empty.
int Tpl_PpsParam2(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  // With `api` set the entry is not looked at. Outside an emission the function returns 1 and
  // leaves `out` as it was.
  if (api) return 0;
  std::string text;
  if (!Pps_Param2Text(pdev, &text)) return 1;
  return Tpl_WriteValueText(text.c_str(), utf8, out, n);
}

int Tpl_PpsParam(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  std::string text;
  if (!Pps_ParamText(pdev, &text)) return 1;
  return Tpl_WriteValueText(text.c_str(), utf8, out, n);
}

int Tpl_PpsMediaPrePrinted(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  std::string text;
  if (!Pps_MediaPrePrintedText(pdev, &text)) return 1;
  return Tpl_WriteValueText(text.c_str(), utf8, out, n);
}

int Tpl_PpsIndex(PDEV* pdev, bool, bool utf8, int, char* out, uint32_t n) {
  return Tpl_PpsIndexFrom(pdev, "", utf8, out, n);
}

int Tpl_PpsIndexFrom(PDEV* pdev, const char* suffix, bool utf8, char* out, uint32_t n) {
  // The suffix is the number given to the first entry, and a parsed 0 counts as 1. At entry index
  // 4, suffix "3" gives 7 and a parsed 0 gives 5. The sum is 64 bits wide, so a large suffix
  // cannot wrap it.
  const uint32_t k = XL_ParseDecimal(suffix ? suffix : "");
  char text[16];
  std::snprintf(text, sizeof text, "%llu",
                static_cast<unsigned long long>(pdev->nPpsCurrentEntry) + (k >= 1 ? k : 1u));
  return Tpl_WriteValueText(text, utf8, out, n);
}

int Tpl_PpsInsertPage(PDEV*, bool, bool, int, char*, uint32_t) { return 1; }

int Tpl_PpsInsertPages(PDEV* pdev, bool, bool utf8, int, char* out, uint32_t n) {
  const uint8_t* raw = CurrentEntry(pdev);
  if (!raw) return 0;
  const uint16_t pages = Pps_ReadEntry(raw).insertPages;
  // A count of 0 or 1 writes nothing and returns 0, the same as having no current entry.
  if (pages <= 1) return 0;
  char text[8];
  std::snprintf(text, sizeof text, "%u", pages);
  return Tpl_WriteValueText(text, utf8, out, n);
}

int Tpl_ChapterPages(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  char16_t page[513] = {};
  // The buffer starts zeroed, so the copied text ends in a NUL even if it fills a field of 512
  // characters.
  std::memcpy(page, o->szChapterPage, sizeof o->szChapterPage);
  const void* list = pdev->pPpsCurrentList;
  // Pps_AdjustChapterPages returns without writing for an empty or unconvertible text, and the
  // result must then be empty. With no current list the pages are written unshifted.
  out[0] = 0;
  // Digits and commas only: the same bytes in ANSI and UTF-8.
  Pps_AdjustChapterPages(list ? Pps_Entries(list) : nullptr, Pps_EntryCount(list), page, out, n + 1,
                         Pps_TabPaperMode());
  return 1;
}

}  // namespace vx::render

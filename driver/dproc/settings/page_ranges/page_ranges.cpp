// Page-range lists.
#include "page_ranges/page_ranges.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "builtin_tables/builtin_tables.h"
#include "context/model_context.h"
#include "devcap/devcap.h"

namespace {

// Entries are addressed as raw bytes with this stride. The page text takes 33 * 2 = 66 bytes, so
// the print type at offset 66 follows it directly.
constexpr size_t kEntryBytes = 578;
constexpr size_t kPageTextChars = 33;  // szPageNumber, terminator included
constexpr size_t kOffPrintType = 66, kOffPaperSource = 70, kOffUseTabPaper = 82;

// The limit is stored signed and read unsigned, so a negative stored value acts as a very high
// limit. Without a context the limit is 9999.
uint32_t MaxPage() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<uint32_t>(ctx->pageRangeMaxPage) : 9999;
}
uint32_t MaxTotal() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<uint32_t>(ctx->pageRangeMaxTotal) : 9999;
}

size_t Length(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

bool Contains(const WCHAR* set, WCHAR c) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

// A growing list of ranges; released unless handed out.
struct RangeList {
  PageRangeItem* items = nullptr;
  uint32_t count = 0;
  // Frees the list on every early return of the functions that hold one; after HandOut the pointer
  // is null and nothing is freed.
  ~RangeList() { std::free(items); }
  bool Add(const PageRangeItem& item) {
    // The result goes into a separate pointer first: when realloc fails the old block is still
    // valid and still owned by `items`.
    auto* grown = static_cast<PageRangeItem*>(std::realloc(items, (count + 1) * sizeof(PageRangeItem)));
    if (!grown) return false;
    items = grown;
    items[count++] = item;
    return true;
  }
  void HandOut(PageRangeItem** list, uint32_t* n) {
    *list = items;
    *n = count;
    // Ownership has moved to the caller, so the destructor must no longer see the block.
    items = nullptr;
    count = 0;
  }
};

// The decimal value of a checked number text (digits only, not empty);
// stops with false as soon as it passes `limit`.
bool ValueOf(const WCHAR* begin, const WCHAR* end, uint32_t limit, uint32_t* value) {
  // The sum is 64 bits wide and tested after each digit. It is at most `limit` before the next
  // multiplication, so it cannot wrap; in 32 bits 4294967297 would turn into page 1.
  uint64_t v = 0;
  for (const WCHAR* p = begin; p < end; ++p) {
    v = v * 10 + static_cast<uint64_t>(*p - u'0');
    if (v > limit) return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

// PageRange_CheckNumber over [begin, end).
int CheckNumberSpan(const WCHAR* begin, const WCHAR* end) {
  if (begin == end) return kPageRangeEmptyNumber;
  for (const WCHAR* p = begin; p < end; ++p) {
    if (*p >= u'0' && *p <= u'9') continue;
    // The offending character picks the code. A hyphen found here is a second one when the span is
    // the part after the first hyphen, as in "1-2-3".
    return *p == u',' ? kPageRangeEmptyItem : *p == u'-' ? kPageRangeTwoHyphens : kPageRangeBadChar;
  }
  // A leading zero is refused as a whole, so "05" gives the same code as "0".
  return *begin == u'0' ? kPageRangeZero : kPageRangeOk;
}

// Kind 0 and kind 4 each form a class of their own (1 and 3); other kinds share class 2.
int KindClass(uint32_t kind) { return kind == 0 ? 1 : kind == 4 ? 3 : 2; }

// Class 2 is for the trays whose records are named PITray1 or PITray2, class 1 for the rest. The
// table has no count: a record with an empty name ends it. Record values are compared as unsigned
// 16-bit numbers, so a stored -1 matches tray 65535.
int TrayClass(uint32_t tray) {
  ModelContext* ctx = Ctx_Current();
  if (ctx && ctx->trayRecords) {
    for (const TrayRecord* t = ctx->trayRecords; t->name[0]; ++t) {
      if ((strcmp(t->name, "PITray1") == 0 || strcmp(t->name, "PITray2") == 0) &&
          static_cast<uint32_t>(static_cast<uint16_t>(t->value)) == tray)
        return 2;
    }
  }
  return 1;
}

// Tells whether two ranges already known to overlap count as a conflict. With a setting of 0 to 2
// they do only if both the kind class and the tray class agree; with another value any overlap
// does. A missing context or devCap acts like setting 0.
bool ClassesConflict(const PageRangeItem& a, const PageRangeItem& b) {
  ModelContext* ctx = Ctx_Current();
  const int setting = ctx && ctx->devCap ? ctx->devCap->nCapPPS_TabPaperSetting : 0;
  if (setting < 0 || setting > 2) return true;
  return KindClass(a.kind) == KindClass(b.kind) && TrayClass(a.tray) == TrayClass(b.tray);
}

// Formats a handed-out conflict list into `text` (none on failure) and
// releases the list.
void ConflictText(PageRangeItem* conflicts, uint32_t count, WCHAR** text) {
  if (conflicts && count) PageRange_Format(conflicts, count, text);
  PageRange_Free(conflicts);
}

uint32_t ReadU32(const uint8_t* entry, size_t at) {
  uint32_t v;
  // Offsets 66, 70 and 82 are not multiples of 4, so the value is copied out instead of being read
  // through a uint32_t pointer.
  memcpy(&v, entry + at, sizeof v);
  return v;
}

}  // namespace

// Without a current context the new limit is dropped, and MaxPage goes on answering 9999.
void PageRange_SetMaxPage(uint32_t n) {
  if (ModelContext* ctx = Ctx_Current()) ctx->pageRangeMaxPage = static_cast<int32_t>(n);
}
void PageRange_SetMaxTotal(uint32_t n) {
  if (ModelContext* ctx = Ctx_Current()) ctx->pageRangeMaxTotal = static_cast<int32_t>(n);
}

int PageRange_CheckChars(const WCHAR* text, const WCHAR* allowed) {
  if (!text || !allowed) return kPageRangeBadArgument;
  if (!text[0]) return kPageRangeEmptyNumber;
  for (const WCHAR* p = text; *p; ++p) {
    if (Contains(allowed, *p)) continue;
    return *p == u',' ? kPageRangeEmptyItem : *p == u'-' ? kPageRangeTwoHyphens : kPageRangeBadChar;
  }
  return kPageRangeOk;
}

int PageRange_CheckNumber(const WCHAR* text) {
  if (!text) return kPageRangeBadArgument;
  return CheckNumberSpan(text, text + Length(text));
}

// Cuts the text at commas and each piece at its first hyphen, then checks the spelling of both
// numbers before computing them. "2,10-6" becomes {2,2} and {6,10}, in the order typed; sorting
// and merging are left to the caller. The outputs are written only on success with at least one
// range, so a caller should set them to null and 0 beforehand.
int PageRange_Parse(const WCHAR* text, uint32_t kind, uint32_t tray, uint32_t single, PageRangeItem** list,
                    uint32_t* count) {
  if (!text || !list || !count) return kPageRangeBadArgument;
  if (!text[0]) return kPageRangeOk;
  // This runs over the whole text first, so a foreign character is reported ahead of any other
  // mistake: "1,,2x" gives kPageRangeBadChar, not kPageRangeEmptyItem.
  if (int code = PageRange_CheckChars(text, u"0123456789-,")) return code;
  const uint32_t limit = MaxPage();
  RangeList out;
  const WCHAR* p = text;
  while (*p) {
    const WCHAR* end = p;
    while (*end && *end != u',') ++end;
    if (*end == u',') {
      // A single-page entry refuses any comma, even a closing one as in "4,".
      if (single) return kPageRangeNotSingle;
      if (end == p) return kPageRangeEmptyItem;
    }
    const WCHAR* hyphen = p;
    while (hyphen < end && *hyphen != u'-') ++hyphen;
    if (hyphen < end && single) return kPageRangeNotSingle;
    // For "-3" the part before the hyphen is empty and gives kPageRangeEmptyNumber; "3-" gives the
    // same code from the second check.
    if (int code = CheckNumberSpan(p, hyphen)) return code;
    if (hyphen < end)
      if (int code = CheckNumberSpan(hyphen + 1, end)) return code;
    PageRangeItem item{0, 0, kind, tray, single};
    if (!ValueOf(p, hyphen, limit, &item.first)) return kPageRangeTooHigh;
    item.last = item.first;
    if (hyphen < end && !ValueOf(hyphen + 1, end, limit, &item.last)) return kPageRangeTooHigh;
    if (item.first == 0 || item.last == 0) return kPageRangeZero;
    // From here on first <= last holds, which the overlap tests and the page count rely on.
    if (item.last < item.first) std::swap(item.first, item.last);
    if (!out.Add(item)) return kPageRangeNoMemory;
    p = *end ? end + 1 : end;  // a comma at the very end closes the list
  }
  out.HandOut(list, count);
  return kPageRangeOk;
}

void PageRange_Free(void* listOrText) { std::free(listOrText); }

// Orders by first page, then by last page. Kind, tray and flag play no part, so ranges of
// different entries can compare equal.
int PageRange_Compare(const PageRangeItem* a, const PageRangeItem* b) {
  if (a->first != b->first) return a->first < b->first ? -1 : 1;
  if (a->last != b->last) return a->last < b->last ? -1 : 1;
  return 0;
}

int PageRange_Sort(PageRangeItem* list, uint32_t count) {
  if (!list || !count) return kPageRangeBadArgument;
  // The stable sort keeps equal ranges in their incoming order.
  std::stable_sort(list, list + count,
                   [](const PageRangeItem& a, const PageRangeItem& b) { return PageRange_Compare(&a, &b) < 0; });
  return kPageRangeOk;
}

// Joins neighbours that overlap or touch, in place, so the list should be sorted first. The left
// item keeps its kind, tray and flag and takes over the wider range.
int PageRange_Merge(PageRangeItem* list, uint32_t* count) {
  if (!list || !count) return kPageRangeBadArgument;
  // Runs from the last pair to the first, so a joined item is next compared with its left
  // neighbour and a chain such as 1-2, 3-4, 5-9 collapses in one pass. With fewer than two items
  // the loop does not run.
  for (uint32_t j = *count >= 2 ? *count - 1 : 0; j-- > 0;) {
    PageRangeItem& x = list[j];
    const PageRangeItem& y = list[j + 1];
    // In 64 bits, b + 1 and d + 1 cannot wrap to 0 when a range ends at 4294967295. The + 1 lets
    // 1-3 and 4-6 join.
    const uint64_t a = x.first, b = x.last, c = y.first, d = y.last;
    if (!((c >= a && c <= b + 1) || (a >= c && a <= d + 1))) continue;
    x.first = static_cast<uint32_t>(std::min(a, c));
    x.last = static_cast<uint32_t>(std::max(b, d));
    memmove(&list[j + 1], &list[j + 2], (*count - j - 2) * sizeof(PageRangeItem));
    // The slot freed by the shift is zeroed, so no stale copy of the last item stays behind the
    // new count.
    memset(&list[*count - 1], 0, sizeof(PageRangeItem));
    --*count;
  }
  return kPageRangeOk;
}

// Compares every pair and collects the shared part of each conflicting one: 1-5 and 3-7 give 3-5.
// The collected ranges carry zero for kind, tray and flag. On kPageRangeConflict the caller owns
// the list; with the other codes nothing is handed out.
int PageRange_FindConflicts(const PageRangeItem* list, uint32_t count, PageRangeItem** conflicts,
                            uint32_t* conflictCount) {
  if (!list || !conflicts || !conflictCount || !count) return kPageRangeBadArgument;
  *conflicts = nullptr;
  *conflictCount = 0;
  if (count == 1) return kPageRangeOk;
  RangeList out;
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t j = i + 1; j < count; ++j) {
      const PageRangeItem &a = list[i], &b = list[j];
      if (a.last < b.first || b.last < a.first || !ClassesConflict(a, b)) continue;
      if (!out.Add({std::max(a.first, b.first), std::min(a.last, b.last), 0, 0, 0})) return kPageRangeNoMemory;
    }
  }
  if (!out.count) return kPageRangeOk;
  PageRange_Sort(out.items, out.count);
  PageRange_Merge(out.items, &out.count);
  out.HandOut(conflicts, conflictCount);
  return kPageRangeConflict;
}

int PageRange_CheckLists(PageRangeItem* const* lists, const uint32_t* counts, uint32_t listCount,
                         PageRangeItem** conflicts, uint32_t* conflictCount) {
  if (!lists || !counts || !listCount || !conflicts || !conflictCount) return kPageRangeBadArgument;
  *conflicts = nullptr;
  *conflictCount = 0;
  // The ranges of all lists are copied into one, so conflicts within a list and between lists are
  // found alike, and sorting leaves the caller's lists as they are.
  RangeList all;
  for (uint32_t i = 0; i < listCount; ++i)
    for (uint32_t k = 0; lists[i] && k < counts[i]; ++k)
      if (!all.Add(lists[i][k])) return kPageRangeNoMemory;
  if (!all.count) return kPageRangeOk;  // lists that name no page cannot conflict
  if (int code = PageRange_Sort(all.items, all.count)) return code;
  // A conflict returns before the total is looked at, and its list passes straight to the caller.
  if (int code = PageRange_FindConflicts(all.items, all.count, conflicts, conflictCount)) return code;
  uint64_t total = 0;
  // Pages shared by ranges that may be combined are counted once for each range. 1-20 and 25-40
  // give 20 + 16 = 36.
  for (uint32_t i = 0; i < all.count; ++i) total += uint64_t{all.items[i].last} - all.items[i].first + 1;
  return total > MaxTotal() ? kPageRangeTooMany : kPageRangeOk;
}

int PageRange_Format(const PageRangeItem* list, uint32_t count, WCHAR** text) {
  if (!list || !count || !text) return kPageRangeBadArgument;
  // Each piece holds a comma, two 10-digit numbers and a hyphen.
  constexpr size_t kPieceChars = 24;
  WCHAR* out = static_cast<WCHAR*>(std::calloc(count * kPieceChars + 1, sizeof(WCHAR)));
  if (!out) return kPageRangeNoMemory;
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    char piece[kPieceChars];
    // The longest piece has 1 + 10 + 1 + 10 = 22 characters, 23 with the terminator. A range with
    // first equal to last is written as one number.
    const int n = list[i].first < list[i].last
                      ? snprintf(piece, sizeof piece, "%s%u-%u", i ? "," : "", list[i].first, list[i].last)
                      : snprintf(piece, sizeof piece, "%s%u", i ? "," : "", list[i].first);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof piece) {
      std::free(out);
      return kPageRangeNoText;
    }
    for (int k = 0; k < n; ++k) out[at++] = static_cast<WCHAR>(piece[k]);
  }
  out[at] = 0;
  *text = out;
  return kPageRangeOk;
}

// Works in two rounds: every entry is parsed, sorted and checked against the others first, and
// only then are the texts rewritten. A code from the first round therefore leaves the entries
// unchanged.
int PageRange_CheckTexts(void* entries, uint32_t count, WCHAR** conflictText) {
  if (!entries || !count || !conflictText) return kPageRangeBadArgument;
  *conflictText = nullptr;
  auto* bytes = static_cast<uint8_t*>(entries);
  struct Lists {
    PageRangeItem** items;
    uint32_t* counts;
    uint32_t n;
    ~Lists() {
      for (uint32_t i = 0; i < n; ++i) PageRange_Free(items[i]);
      std::free(items);
      std::free(counts);
    }
  } lists{static_cast<PageRangeItem**>(std::calloc(count, sizeof(PageRangeItem*))),
          static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))), 0};
  if (!lists.items || !lists.counts) return kPageRangeNoMemory;
  // Set only once both arrays exist, because the destructor walks `items` up to this count.
  lists.n = count;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = bytes + size_t{i} * kEntryBytes;
    WCHAR page[kPageTextChars] = {};
    // At most 32 characters are taken, so the last element stays 0 and ends the text even if the
    // entry's field has no terminator.
    memcpy(page, entry, (kPageTextChars - 1) * sizeof(WCHAR));
    const int code = PageRange_Parse(page, ReadU32(entry, kOffPrintType), ReadU32(entry, kOffPaperSource),
                                     ReadU32(entry, kOffUseTabPaper), &lists.items[i], &lists.counts[i]);
    if (code) return code;
    // An empty text is valid and names no page.
    if (!lists.counts[i]) continue;
    // The later merge works on these lists themselves, while PageRange_CheckLists sorts only its
    // own copy.
    if (int sorted = PageRange_Sort(lists.items[i], lists.counts[i])) return sorted;
  }
  PageRangeItem* conflicts = nullptr;
  uint32_t conflictCount = 0;
  if (int code = PageRange_CheckLists(lists.items, lists.counts, count, &conflicts, &conflictCount)) {
    ConflictText(conflicts, conflictCount, conflictText);
    return code;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (!lists.counts[i]) continue;  // stays empty
    PageRange_Merge(lists.items[i], &lists.counts[i]);
    WCHAR* text = nullptr;
    if (int code = PageRange_Format(lists.items[i], lists.counts[i], &text)) return code;
    WCHAR page[kPageTextChars] = {};
    for (size_t k = 0; k + 1 < kPageTextChars && text[k]; ++k) page[k] = text[k];
    // The whole 66-byte field is written from a zero-filled buffer, so nothing of a longer old
    // text remains behind the new one.
    memcpy(bytes + size_t{i} * kEntryBytes, page, sizeof page);
    PageRange_Free(text);
  }
  return kPageRangeOk;
}

// Does for one text what PageRange_CheckTexts does for many, with the single-page flag off. The
// text is rewritten only when all checks pass, apart from the terminator forced into its last
// element.
int PageRange_Normalize(WCHAR* text, size_t capacity, uint32_t kind, uint32_t tray, WCHAR** conflictText) {
  if (!text || !capacity || !conflictText) return kPageRangeBadArgument;
  *conflictText = nullptr;
  RangeList list;
  // The caller's text ends within its capacity.
  text[capacity - 1] = 0;
  if (int code = PageRange_Parse(text, kind, tray, 0, &list.items, &list.count)) return code;
  // An empty text parses without error but leaves the list null, so the sort answers
  // kPageRangeBadArgument here.
  if (int code = PageRange_Sort(list.items, list.count)) return code;
  PageRangeItem* conflicts = nullptr;
  uint32_t conflictCount = 0;
  PageRangeItem* const lists[1] = {list.items};
  if (int code = PageRange_CheckLists(lists, &list.count, 1, &conflicts, &conflictCount)) {
    ConflictText(conflicts, conflictCount, conflictText);
    return code;
  }
  PageRange_Merge(list.items, &list.count);
  WCHAR* out = nullptr;
  if (int code = PageRange_Format(list.items, list.count, &out)) return code;
  size_t k = 0;
  // Leaves room for the terminator, which the line after the loop writes.
  for (; k + 1 < capacity && out[k]; ++k) text[k] = out[k];
  text[k] = 0;
  PageRange_Free(out);
  return kPageRangeOk;
}

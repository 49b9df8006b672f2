// Finding a feature in a context's table of the vocabulary.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "features/vocabulary.h"

namespace {

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Orders texts as Keyword_EqualsNoCase compares them: ASCII letters folded.
int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(FoldAscii(*a));
    const unsigned char y = static_cast<unsigned char>(FoldAscii(*b));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

// The feature keywords' positions in table order sorted by their folded
// text, equal texts by position, so a lookup finds the first of them as a
// walk of the table would.  Built once per module.
struct KeywordOrder {
  uint16_t at[kFeatureCount];
  bool usable = true;  // every keyword is a non-empty text
  KeywordOrder() {
    for (size_t i = 0; i < kFeatureCount; ++i) {
      at[i] = static_cast<uint16_t>(i);
      if (!kFeatureKeywords[i] || !kFeatureKeywords[i][0]) usable = false;
    }
    if (!usable) return;
    std::stable_sort(std::begin(at), std::end(at), [](uint16_t a, uint16_t b) {
      return CompareNoCase(kFeatureKeywords[a], kFeatureKeywords[b]) < 0;
    });
  }
};

const KeywordOrder& Order() {
  static const KeywordOrder order;
  return order;
}

}  // namespace

FeatureTableEntry* Feature_Find(FeatureTableEntry* table, const char* keyword) {
  if (!table || !keyword) return nullptr;
  // A table that starts with this module's own first keyword is a context's
  // copy of the vocabulary: every entry, in order, each still pointing at
  // the module's keyword.  It is searched through the sorted order.
  const KeywordOrder& order = Order();
  if (order.usable && table[0].keyword == kFeatureKeywords[0]) {
    if (!keyword[0]) return nullptr;
    const uint16_t* end = std::end(order.at);
    const uint16_t* p = std::lower_bound(std::begin(order.at), end, keyword, [](uint16_t at, const char* kw) {
      return CompareNoCase(kFeatureKeywords[at], kw) < 0;
    });
    if (p == end || CompareNoCase(kFeatureKeywords[*p], keyword) != 0) return nullptr;
    if (table[*p].keyword == kFeatureKeywords[*p]) return &table[*p];
  }
  // The first letters rule out almost every entry before a whole compare.
  const char first = FoldAscii(keyword[0]);
  for (FeatureTableEntry* e = table; e->keyword && e->keyword[0]; ++e) {
    if (FoldAscii(e->keyword[0]) == first && Keyword_EqualsNoCase(e->keyword, keyword)) return e;
  }
  return nullptr;
}

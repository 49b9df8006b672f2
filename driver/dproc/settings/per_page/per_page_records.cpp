/*
 * Holds per-page lists to their fixed limits and looks up what the current model offers for their
 * columns. PerPageList_Sanitize repairs a list in place; it shares its tab count clamp with
 * PerPage_TabPositionFits, so both go by the same number of tabs. The option lists and the text
 * position range come from the current ModelContext, whereas PerPage_EntryLimit works from the
 * capabilities its caller passes.
 */
#include "per_page/per_page_records.h"

#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "features/option_records.h"
#include "features/vocabulary.h"

namespace {

// N is the whole field with its terminator, so callers pass the character limit plus one: with 33
// the zero goes to byte 64. A text that ends earlier reads the same as before.
template <size_t N>
void EndText(BYTE* at) {
  const WCHAR zero = 0;
  std::memcpy(at + (N - 1) * sizeof(WCHAR), &zero, sizeof zero);
}

}  // namespace

DWORD PerPage_EntryLimit(const CmnDevCap* cap) {
  const int32_t lines = cap ? cap->nCapPPS_LVEditLines : 0;
  // Zero and negative counts must go before the casts: -5 as a DWORD would be huge and give 256
  // instead of 20.
  if (lines <= 0) return kPerPageMinEditLines;
  if (static_cast<DWORD>(lines) < kPerPageMinEditLines) return kPerPageMinEditLines;
  if (static_cast<DWORD>(lines) > kPerPageMaxEntries) return kPerPageMaxEntries;
  return static_cast<DWORD>(lines);
}

DWORD PerPage_ClampTabCount(DWORD n) {
  if (n < 1) return 1;
  return n > kTabMaxNumber ? kTabMaxNumber : n;
}

// A null list, like a stored count of 0, counts as one tab, so positions 0 and 1 fit.
bool PerPage_TabPositionFits(const PerPageList* list, DWORD position) {
  return position <= PerPage_ClampTabCount(list ? list->tab.nNumberOfTab : 1);
}

// The count is only lowered, and not checked against the allocation: `entries` must already hold
// as many entries as remain after the limits.
void PerPageList_Sanitize(PerPageList* list, DWORD maxEntries) {
  if (!list) return;
  list->name[kPerPageNameChars] = 0;
  if (maxEntries > kPerPageMaxEntries) maxEntries = kPerPageMaxEntries;
  // Has to precede the loop below, which would otherwise write through the null pointer.
  if (!list->entries) list->count = 0;
  if (list->count > maxEntries) list->count = maxEntries;
  // A header without tab settings stays all zero: the sheet gives an
  // unnamed list the model's tab paper.
  TabPaper tab;
  std::memcpy(&tab, &list->tab, sizeof tab);
  const TabPaper none{};
  // One nonzero byte is enough for the settings to count as present; a paper size with a tab count
  // of 0 then gets count 1.
  if (std::memcmp(&tab, &none, sizeof tab) != 0) {
    tab.nNumberOfTab = PerPage_ClampTabCount(tab.nNumberOfTab);
    std::memcpy(&list->tab, &tab, sizeof tab);
  }
  // The entries are handled as bytes: the array need not be aligned.
  for (DWORD i = 0; i < list->count; ++i) {
    BYTE* e = list->entries + size_t{i} * kPerPageEntrySize;
    EndText<kPageNumberChars + 1>(e + offsetof(PerPageEntry, szPageNumber));
    EndText<kTabTextChars + 1>(e + offsetof(PerPageEntry, tabText) + offsetof(TabText, szText));
    EndText<kTabFontChars + 1>(e + offsetof(PerPageEntry, tabText) + offsetof(TabText, szFontName));
  }
}

void PerPageList_FillInsertPages(PerPageList* list) {
  if (!list || !list->entries) return;
  for (DWORD i = 0; i < list->count; ++i) {
    BYTE* e = list->entries + size_t{i} * kPerPageEntrySize;
    WORD insert = 0;
    std::memcpy(&insert, e + offsetof(PerPageEntry, nListInsertPage), sizeof insert);
    if (!insert) {
      insert = 1;
      std::memcpy(e + offsetof(PerPageEntry, nListInsertPage), &insert, sizeof insert);
    }
  }
}

const OptionRecord* PerPage_KindOptions(int kind) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx) return nullptr;
  const char* feature = kind == kPpsKindStapleEnd   ? "PerPageListStapleEnd"
                        : kind == kPpsKindHolePunch ? "PerPageListHolePunch"
                        : kind == kPpsKindTabPaper  ? "PerPageListTabPaper"
                                                    : nullptr;
  // These three kinds need only the feature table, so they are answered before the check for
  // device capabilities.
  if (feature) {
    FeatureTableEntry* f = Feature_Find(ctx->featureTable, feature);
    return f ? f->list : nullptr;
  }
  const CmnDevCap* cap = ctx->devCap;
  if (!cap) return nullptr;
  switch (kind) {
    case kPpsKindPrintType: return reinterpret_cast<const OptionRecord*>(cap->pPerPageListPrintType);
    case kPpsKindPaperSource: return reinterpret_cast<const OptionRecord*>(cap->pPerPageListPaperSrc);
    case kPpsKindStaple: return reinterpret_cast<const OptionRecord*>(cap->pPerPageListStaple);
    default: return nullptr;
  }
}

int32_t PerPage_KindValue(const PerPageEntry& e, int kind) {
  switch (kind) {
    case kPpsKindPrintType: return int32_t(e.nPrintType);
    case kPpsKindPaperSource: return int32_t(e.nPaperSource);
    case kPpsKindStaple: return e.nStaple;
    case kPpsKindStapleEnd: return int32_t(e.fgStapleEnd);
    case kPpsKindHolePunch: return e.nHolePunch;
    case kPpsKindTabPaper: return int32_t(e.fgUseTabPaper);
    default: return 0;
  }
}

// Twelve tabs leave 18, or 17 on paper id 1; below ten tabs the paper makes no difference.
int TabPaper_MaxGap(int paperId, int tabs) {
  if (tabs <= 9 || tabs > 15) return 20;
  // From ten tabs on, each more tab takes a millimetre off the gap; a
  // Letter sheet is shorter and starts one lower.
  return 20 - (tabs - 10) - (paperId == 1 ? 1 : 0);
}

// Both outputs are written for every field; the spaces above and below keep the initial 0 to 50.
void TabPaper_GetRange(const TabPaper& paper, TabPaperRange field, int32_t* lo, int32_t* hi) {
  constexpr int32_t kSpaceMax = 50;
  *lo = 0;
  *hi = kSpaceMax;
  if (field == kTabRangeGap) {
    *hi = TabPaper_MaxGap(static_cast<int>(paper.nPaperSize), static_cast<int>(paper.nNumberOfTab));
  } else if (field == kTabRangeTextPosition) {
    const ModelContext* ctx = Ctx_Current();
    const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
    *lo = cap ? cap->nTabPaperTextPosMin : 0;
    *hi = cap ? cap->nTabPaperTextPosMax : 0;
  }
}

/*
 * Decides whether caption choices and page texts can be accepted. A caption value must occur in
 * the current model's option list, with a country test on top for one orientation. Page texts go
 * to the page range checker, whose result is turned into a message number.
 */
#include "per_page/per_page_checks.h"

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "features/option_records.h"
#include "page_ranges/page_ranges.h"

namespace {

// The messages of the page texts.
constexpr int kMsgPagesShared = 230, kMsgPageTooHigh = 231, kMsgPageText = 232, kMsgTooManyRanges = 233;

}  // namespace

int PerPage_VerticalTextAllowed() {
  const ModelContext* ctx = Ctx_Current();
  // A missing context or capability record counts as country 0, which is not allowed.
  const int country = ctx && ctx->devCap ? ctx->devCap->nCountry : 0;
  return country == 17 || country == 18 || country == 1028 || country == 2052 ? 1 : 0;
}

bool PerPage_CaptionOffers(const CaptionChoice& choice, int32_t value) {
  ModelContext* ctx = Ctx_Current();
  if (choice.field == &TabText::nOrient && value == 2 && !PerPage_VerticalTextAllowed()) return false;
  // Records differ in length and are stepped by their own size, so a size of 0 has to end the walk
  // or it would never advance.
  for (const OptionRecord* o = ctx ? Ctx_OptionList(ctx, choice.list) : nullptr; o && o->keyword[0] && o->size;
       o = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(o) + o->size))
    if (o->value == value) return true;
  return false;
}

int PerPage_CheckPageTexts(void* entries, uint32_t count, WCHAR** conflict) {
  if (conflict) *conflict = nullptr;
  if (!entries || !count) return 0;
  PageRange_SetMaxPage(kPerPageMaxPage);
  PageRange_SetMaxTotal(kPerPageMaxPage);
  WCHAR* overlap = nullptr;
  const int result = PageRange_CheckTexts(entries, count, &overlap);
  int message = 0;
  if (result == kPageRangeConflict) message = kMsgPagesShared;
  else if (result == kPageRangeTooHigh) message = kMsgPageTooHigh;
  else if (result >= kPageRangeZero && result <= kPageRangeTwoHyphens) message = kMsgPageText;
  else if (result == kPageRangeTooMany) message = kMsgTooManyRanges;
  // The overlap text passes to the caller only along with the shared-pages message; otherwise it
  // is released here.
  if (message == kMsgPagesShared && conflict) *conflict = overlap;
  else if (overlap) PageRange_Free(overlap);
  return message;
}

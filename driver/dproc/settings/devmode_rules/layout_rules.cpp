/*
 * Works out, from the private settings and the current context's capability record, which layout
 * choices apply and which values are kept for the job. Combinations are the model's records
 * filtered by a list of names picked by the effective orientation, so booklet, N-up and layout
 * settings affect what is offered. The kept fields start from neutral values and are then
 * overwritten for N-up, booklet and poster in that order. Chapter page text is normalised in
 * place, and the parser's result is turned into a message number.
 */
#include "devmode_rules/layout_rules.h"

#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "features/option_records.h"
#include "page_ranges/page_ranges.h"
#include "user_helpers/user_helpers.h"

namespace {

const CmnDevCap* Cap() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The next record of a list whose records give their own size.
const BYTE* Next(const BYTE* p, size_t least) {
  // A record whose stated size is smaller than its own header is stepped over by `least`, so a
  // size of 0 cannot make the walk stand still.
  const auto* head = reinterpret_cast<const OptionRecord*>(p);
  return p + (head->size >= sizeof(OptionRecord) ? head->size : least);
}

}  // namespace

bool Layout_IsDriverBooklet(const OEMDEV* oem) {
  const CmnDevCap* cap = Cap();
  return oem && (oem->nDuplex == 3 || oem->nDuplex == 4) && cap && cap->bCapBookletPrint;
}

void Layout_ForEachCombination(const OEMDEV* oem, const std::function<bool(const DevCapOption240*)>& fn) {
  const CmnDevCap* cap = Cap();
  ModelContext* ctx = Ctx_Current();
  if (!cap || !ctx || !oem) return;
  const bool portrait = Paper_GetEffectiveOrientation(cap, oem->nOrientation, oem) == 1;
  const OptionRecord* names =
      Ctx_OptionList(ctx, portrait ? BL_SecondCombinationAlternateList : BL_FirstCombinationAlternateList);
  // Both lists end at the first record with an empty keyword. Without a name list no combination
  // counts as named and fn is not called.
  for (const BYTE* p = reinterpret_cast<const BYTE*>(cap->pCombination);
       p && reinterpret_cast<const OptionRecord*>(p)->keyword[0]; p = Next(p, sizeof(DevCapOption240))) {
    const auto* e = reinterpret_cast<const DevCapOption240*>(p);
    bool named = false;
    for (const BYTE* q = reinterpret_cast<const BYTE*>(names);
         q && !named && reinterpret_cast<const OptionRecord*>(q)->keyword[0]; q = Next(q, sizeof(OptionRecord)))
      named = std::strncmp(reinterpret_cast<const OptionRecord*>(q)->keyword, e->h.szKeyword,
                           sizeof OptionRecord::keyword) == 0;
    if (named && !fn(e)) return;
  }
}

BuiltinList Layout_BookletOrderList(const OEMDEV* oem) {
  // Goes by the page's own orientation, not the effective one; null settings get the landscape
  // list.
  return oem && oem->nOrientation == 1 ? BL_PortraitBookletBindingList : BL_LandscapeBookletBindingList;
}

BYTE Layout_PosterPagesOf(int nup) { return nup == 7 ? 2 : nup == 8 ? 3 : nup == 9 ? 4 : 1; }

void Layout_SetKeptFields(OEMDEV* oem) {
  if (!oem) return;
  oem->bNupBorder = 0;
  oem->byNupPages = 1;
  oem->byBookletOrder = 1;
  oem->bPosterBorder = 0;
  const bool poster = oem->nNup == 7 || oem->nNup == 8 || oem->nNup == 9;
  // Set ahead of the system version test, so the plain N-up border is kept on every system while
  // the booklet and poster values below are not.
  if (oem->bNup && oem->nNup != 0 && !poster) oem->bNupBorder = oem->bNupBorder_ui ? 1 : 0;
  if (Cmn_GetOSVersionCode() < 1) return;
  if (Layout_IsDriverBooklet(oem)) {
    oem->byNupPages = 0;
    oem->byBookletOrder = oem->nBookletOrder;
    oem->bNupBorder = oem->bBookletBorder ? 1 : 0;
  }
  // Comes after the booklet step, so poster borders win when both apply; bNupBorder then holds 2
  // for a margin line instead of 1.
  if (oem->bNup && poster) {
    oem->bPosterBorder = oem->nPosterMarginLine ? 1 : 0;
    oem->bNupBorder = oem->nPosterMarginLine ? 2 : 0;
  }
}

int Layout_CheckChapterPages(WCHAR* text, size_t capacity, WCHAR** conflict, int* most) {
  if (conflict) *conflict = nullptr;
  const CmnDevCap* cap = Cap();
  // Only limits from 31 to 99 are taken from the model: 50 gives 50, while 20 or 120 gives 30.
  const int n = cap && cap->nCapChapterMaxCnt >= 31 && cap->nCapChapterMaxCnt <= 99 ? cap->nCapChapterMaxCnt : 30;
  if (most) *most = n;
  // `most` and `conflict` are already set here, so the caller can use them for empty text as well.
  if (!text || !text[0]) return 120;
  // Both limits are handed over by separate calls, so they have to come before
  // PageRange_Normalize.
  PageRange_SetMaxPage(9999);
  PageRange_SetMaxTotal(static_cast<uint32_t>(n));
  WCHAR* overlap = nullptr;
  const int result = PageRange_Normalize(text, capacity, 0, 0x7FFF, &overlap);
  int message = 0;
  switch (result) {
    case kPageRangeConflict: message = 230; break;
    case kPageRangeTooHigh: message = 231; break;
    case kPageRangeZero: case kPageRangeEmptyNumber: case kPageRangeBadChar: case kPageRangeEmptyItem:
    case kPageRangeTwoHyphens: message = 232; break;
    case kPageRangeTooMany: message = 234; break;
    default: break;
  }
  // The overlap text has one owner: it passes to the caller only with message 230 and a non-null
  // `conflict`, else it is released here.
  if (message == 230 && conflict) *conflict = overlap;
  else if (overlap) PageRange_Free(overlap);
  return message;
}

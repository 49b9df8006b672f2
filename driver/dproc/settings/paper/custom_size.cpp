// Custom paper sizes a model allows.
#include "paper/custom_size.h"

#include <algorithm>

// Builds one enclosing range from the standard limits and, where the model has them, the
// long-length limits, then narrows it to the custom paper entry's limits. Either output may be
// null; without `cap` both are left untouched.
void Paper_GetCustomSizeRange(const int32_t* /*optionValues*/, const SubFeatureRecord* /*optionList*/,
                              const CmnDevCap* cap, SIZE* minimum, SIZE* maximum) {
  if (!cap) return;
  LONG minW = cap->wUserPaperWidthMin, minL = cap->wUserPaperLengthMin;
  LONG maxW = cap->wUserPaperWidthMax, maxL = cap->wUserPaperLengthMax;
  if (cap->bCapUseLongLengthPaper) {
    // Width and length are widened separately, so the result can admit a pair that fits neither
    // class by itself. Paper_CustomSizeClasses tests the pairs.
    minW = std::min<LONG>(minW, cap->wUserLongLengthPaperWidthMin);
    minL = std::min<LONG>(minL, cap->wUserLongLengthPaperLengthMin);
    maxW = std::max<LONG>(maxW, cap->wUserLongLengthPaperWidthMax);
    maxL = std::max<LONG>(maxL, cap->wUserLongLengthPaperLengthMax);
  }
  // Never beyond what the custom paper entry allows.
  minW = std::max<LONG>(minW, cap->nUserPaperWidthMin);
  minL = std::max<LONG>(minL, cap->nUserPaperLengthMin);
  maxW = std::min<LONG>(maxW, cap->nUserPaperWidthMax);
  maxL = std::min<LONG>(maxL, cap->nUserPaperLengthMax);
  if (minimum) *minimum = SIZE{minW, minL};
  if (maximum) *maximum = SIZE{maxW, maxL};
}

// `k` scales the limits to the unit of `w` and `l`: with k = 10 a limit of 100 is compared as
// 1000. The classes may overlap, so several flags can be set at once.
CustomSizeClasses Paper_CustomSizeClasses(const CmnDevCap* cap, int64_t w, int64_t l, int64_t k) {
  CustomSizeClasses c{};
  if (!cap) return c;
  auto in = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
  // The outer bounds apply only when both maxima are positive; otherwise every size passes this
  // step.
  c.inBounds = !(cap->nUserPaperWidthMax > 0 && cap->nUserPaperLengthMax > 0) ||
               (in(w, k * cap->nUserPaperWidthMin, k * cap->nUserPaperWidthMax) &&
                in(l, k * cap->nUserPaperLengthMin, k * cap->nUserPaperLengthMax));
  if (!c.inBounds) return c;
  c.standard = in(w, k * cap->wUserPaperWidthMin, k * cap->wUserPaperWidthMax) &&
               in(l, k * cap->wUserPaperLengthMin, k * cap->wUserPaperLengthMax);
  c.longLength = cap->bCapUseLongLengthPaper &&
                 in(w, k * cap->wUserLongLengthPaperWidthMin, k * cap->wUserLongLengthPaperWidthMax) &&
                 in(l, k * cap->wUserLongLengthPaperLengthMin, k * cap->wUserLongLengthPaperLengthMax);
  c.large = cap->bCapUseLargeCustomPaper &&
            in(w, k * cap->wUserLargePaperWidthMin, k * cap->wUserLargePaperWidthMax) &&
            in(l, k * cap->wUserLargePaperLengthMin, k * cap->wUserLargePaperLengthMax);
  return c;
}

// Without `cap` the range function writes nothing, so the zeroed sizes are what the caller gets.
void Paper_GetCustomFieldRange(const CmnDevCap* cap, SIZE* minimum, SIZE* maximum) {
  SIZE lo{}, hi{};
  Paper_GetCustomSizeRange(nullptr, nullptr, cap, &lo, &hi);
  // The millimetre fields are 16-bit: a wider range could not be stored.
  for (LONG* v : {&lo.cx, &lo.cy, &hi.cx, &hi.cy}) *v = std::clamp<LONG>(*v, 0, 32767);
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
}

// A size in several classes gets one number: long length (2) wins over standard (1), and large (3)
// counts only when neither of them fits. 0 means no class, which includes sizes out of bounds.
int Paper_ClassifyCustomSize(const CmnDevCap* cap, int32_t w, int32_t l) {
  const CustomSizeClasses c = Paper_CustomSizeClasses(cap, w, l, 1);
  if (c.large && !c.standard && !c.longLength) return 3;
  if (c.longLength) return 2;
  return c.standard ? 1 : 0;
}

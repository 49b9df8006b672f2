// Custom paper sizes a model allows.
#include "paper/custom_size.h"

#include <algorithm>

void Paper_GetCustomSizeRange(const int32_t* /*optionValues*/, const SubFeatureRecord* /*optionList*/,
                              const CmnDevCap* cap, SIZE* minimum, SIZE* maximum) {
  if (!cap) return;
  LONG minW = cap->wUserPaperWidthMin, minL = cap->wUserPaperLengthMin;
  LONG maxW = cap->wUserPaperWidthMax, maxL = cap->wUserPaperLengthMax;
  if (cap->bCapUseLongLengthPaper) {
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

/*
 * Picks the cover list and its setting name by one shared test, so both always agree; a null
 * record takes the skip-pages side.
 */
#include "date_time_page/date_time_page_lists.h"

bool DateTimePage_IsType1(const CmnDevCap* cap) { return cap && cap->nCapDateTimePage_DlgType == 1; }

BuiltinList DateTimePage_CoverList(const CmnDevCap* cap) {
  return DateTimePage_IsType1(cap) ? BL_PageNumberCoverList : BL_PageNumberSkipList;
}

const char* DateTimePage_CoverSetting(const CmnDevCap* cap) {
  return DateTimePage_IsType1(cap) ? "DPE_PageNumPrintCover" : "DPE_PageNumSkipPages";
}

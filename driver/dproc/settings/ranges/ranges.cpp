// Range getters of the numeric edit fields.
#include "ranges/ranges.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "edit_limits/edit_limits.h"
#include "units/units.h"

namespace {

// Supplies the lower and upper bounds of numeric settings for the current model. Some bounds come
// from ranges held in the model context, others from the capability record that the context points
// to. Both are looked up again on each call, so a result follows whichever context is current
// then, and a pair read by two calls relies on the context staying the same between them. Where
// the model gives no value, some getters return 0 and others a fixed default. The last functions
// search the model's list of overlay locations by keyword or by number.
ModelContext* Ctx() { return Ctx_Current(); }
const CmnDevCap* Cap() { return Ctx() ? Ctx()->devCap : nullptr; }

// The member pointer lets one helper read fields of different integer types. A missing record and
// a stored 0 both come back as 0, so callers with a default treat the two alike.
template <typename T>
int32_t CapValue(T CmnDevCap::*field) {
  const CmnDevCap* cap = Cap();
  return cap ? static_cast<int32_t>(cap->*field) : 0;
}
int32_t CtxMin(ModelRange ModelContext::*r) { return Ctx() ? (Ctx()->*r).min : 0; }
int32_t CtxMax(ModelRange ModelContext::*r) { return Ctx() ? (Ctx()->*r).max : 0; }

// Both the flag and type 3 are required. When they hold, brightness and contrast run from -3 to 3
// whatever range the context has; saturation is not affected.
bool ThreeSteps() {
  const CmnDevCap* cap = Cap();
  return cap && cap->bCapDlg_ColorAdjust && cap->nCapDlg_ColorAdjustType == 3;
}

// Integer division cuts towards zero, so with step 5 a bound of 47 becomes 45 and -47 becomes -45.
// A step of 0 leaves the value as it is and avoids dividing by zero.
int32_t StepCut(int32_t value, int32_t step) { return step ? value / step * step : value; }

}  // namespace

// The arguments are not used: the result is the model's own maximum, or 0 without a record, where
// Cap_GetCopiesLimit would give 9999.
int32_t Cap_GetCopiesMaxOf(const DEVMODEW*, const OEMDEV*, const void*) { return CapValue(&CmnDevCap::wCopiesMax); }
int32_t Cap_GetCopiesMin() {
  const int32_t v = CapValue(&CmnDevCap::wCopiesMin);
  return v ? v : 1;
}
int32_t Cap_GetCopiesLimit() {
  const int32_t v = CapValue(&CmnDevCap::wCopiesMax);
  return v ? v : 9999;
}
int32_t Cap_GetCopiesMax(const PageContext* page) {
  return Cap_GetCopiesMaxOf(Sheet_GetPublicDevMode(page), Sheet_GetPrivateDevMode(page), Sheet_GetHostObject(page));
}

// Negative values count as unset here as well as 0, unlike the copies getters, which replace only
// 0.
int32_t Cap_GetZoomMin() {
  const int32_t v = CapValue(&CmnDevCap::nZoomMin);
  return v < 1 ? 25 : v;
}
int32_t Cap_GetZoomMax() {
  const int32_t v = CapValue(&CmnDevCap::nZoomMax);
  return v < 1 ? 400 : v;
}

int32_t Cap_GetBindShiftFrontMin() { return CtxMin(&ModelContext::bindShiftFront); }
int32_t Cap_GetBindShiftFrontMax() { return CtxMax(&ModelContext::bindShiftFront); }
int32_t Cap_GetBindShiftBackMin() { return CtxMin(&ModelContext::bindShiftBack); }
int32_t Cap_GetBindShiftBackMax() { return CtxMax(&ModelContext::bindShiftBack); }
void Cap_GetBindShiftRange(bool back, bool inch, int32_t* lo, int32_t* hi) {
  *lo = back ? Cap_GetBindShiftBackMin() : Cap_GetBindShiftFrontMin();
  *hi = back ? Cap_GetBindShiftBackMax() : Cap_GetBindShiftFrontMax();
  // The bounds are scaled by ten before conversion, so 5 goes in as 50. The lower one takes the
  // Ceil conversion so that rounding does not carry it below the metric limit.
  if (inch) {
    *lo = Unit_Mm10ToIn100Ceil(*lo * 10);
    *hi = Unit_Mm10ToIn100(*hi * 10);
  }
}
int32_t Cap_GetDivideFinishMin() { return CtxMin(&ModelContext::divideFinish); }
int32_t Cap_GetDivideFinishMax() { return CtxMax(&ModelContext::divideFinish); }
int32_t Cap_GetTabImageShiftMin() { return CtxMin(&ModelContext::tabImageShift); }
int32_t Cap_GetTabImageShiftMax() { return CtxMax(&ModelContext::tabImageShift); }
int32_t Cap_GetPBSpinWidthMin() { return CtxMin(&ModelContext::spineWidth); }
int32_t Cap_GetPBSpinWidthMax() { return CtxMax(&ModelContext::spineWidth); }
int32_t Cap_GetListInsertPageMin() { return CtxMin(&ModelContext::perPageInsertPage); }
int32_t Cap_GetListInsertPageMax() { return CtxMax(&ModelContext::perPageInsertPage); }

// Index 0 is the horizontal and 1 the vertical shift.
int32_t Cap_GetImgShiftMfpFrontHMin() { return Ctx() ? Ctx()->imgShiftMFPFrontMin[0] : 0; }
int32_t Cap_GetImgShiftMfpFrontHMax() { return Ctx() ? Ctx()->imgShiftMFPFrontMax[0] : 0; }
int32_t Cap_GetImgShiftMfpFrontVMin() { return Ctx() ? Ctx()->imgShiftMFPFrontMin[1] : 0; }
int32_t Cap_GetImgShiftMfpFrontVMax() { return Ctx() ? Ctx()->imgShiftMFPFrontMax[1] : 0; }
int32_t Cap_GetImgShiftMfpBackHMin() { return Ctx() ? Ctx()->imgShiftMFPBackMin[0] : 0; }
int32_t Cap_GetImgShiftMfpBackHMax() { return Ctx() ? Ctx()->imgShiftMFPBackMax[0] : 0; }
int32_t Cap_GetImgShiftMfpBackVMin() { return Ctx() ? Ctx()->imgShiftMFPBackMin[1] : 0; }
int32_t Cap_GetImgShiftMfpBackVMax() { return Ctx() ? Ctx()->imgShiftMFPBackMax[1] : 0; }

// In inches a negative bound is converted by its magnitude and then negated, which reverses the
// effect of rounding. That is why a negative upper bound takes the Ceil conversion and a negative
// lower bound the plain one, the opposite of positive bounds.
void ImgShift_GetRange(int32_t mmMin, int32_t mmMax, bool inch, int32_t* lo, int32_t* hi) {
  // Two zeros mean that no range was given. Only the upper bound is replaced, so the result is 0
  // to 2500, and in inches it goes through the last branch because the magnitudes now differ.
  if (mmMin == 0 && mmMax == 0) mmMax = 2500;
  if (!inch) {
    *lo = mmMin;
    *hi = mmMax;
  } else if (std::abs(mmMin) == std::abs(mmMax)) {
    // One conversion serves both ends, so a range such as -500 to 500 stays symmetric after
    // rounding.
    const int32_t t = Unit_Mm10ToIn1000(std::abs(mmMax));
    *lo = -t;
    *hi = t;
  } else {
    *lo = mmMin < 0 ? -Unit_Mm10ToIn1000(-mmMin) : Unit_Mm10ToIn1000Ceil(mmMin);
    *hi = mmMax < 0 ? -Unit_Mm10ToIn1000Ceil(-mmMax) : Unit_Mm10ToIn1000(mmMax);
  }
}

int32_t Cap_GetBrightnessMin() { return ThreeSteps() ? -3 : CtxMin(&ModelContext::brightness); }
int32_t Cap_GetBrightnessMax() { return ThreeSteps() ? 3 : CtxMax(&ModelContext::brightness); }
int32_t Cap_GetContrastMin() { return ThreeSteps() ? -3 : CtxMin(&ModelContext::contrast); }
int32_t Cap_GetContrastMax() { return ThreeSteps() ? 3 : CtxMax(&ModelContext::contrast); }
int32_t Cap_GetSaturationMin() { return CtxMin(&ModelContext::saturation); }
int32_t Cap_GetSaturationMax() { return CtxMax(&ModelContext::saturation); }

int32_t Cap_GetNumberingStartMin() { return CapValue(&CmnDevCap::wNME_StartNumberMin); }
int32_t Cap_GetNumberingStartMax() { return CapValue(&CmnDevCap::wNME_StartNumberMax); }
int32_t Cap_GetDensityMin() { return CapValue(&CmnDevCap::nDnst_DensityMin); }
int32_t Cap_GetDensityMax() { return CapValue(&CmnDevCap::nDnst_DensityMax); }
// The adjustment bounds are cut to multiples of the caller's step: a minimum of -50 with step 20
// gives -40.
int32_t Cap_GetAdjBrightnessMin(int32_t step) { return StepCut(CapValue(&CmnDevCap::nColAdj_BrightnessMin), step); }
int32_t Cap_GetAdjBrightnessMax(int32_t step) { return StepCut(CapValue(&CmnDevCap::nColAdj_BrightnessMax), step); }
int32_t Cap_GetAdjContrastMin(int32_t step) { return StepCut(CapValue(&CmnDevCap::nColAdj_ContrastMin), step); }
int32_t Cap_GetAdjContrastMax(int32_t step) { return StepCut(CapValue(&CmnDevCap::nColAdj_ContrastMax), step); }

int32_t Cap_GetPageNumStartMin() { return CapValue(&CmnDevCap::nCapPageNumStartMin); }
int32_t Cap_GetPageNumStartMax() { return CapValue(&CmnDevCap::nCapPageNumStartMax); }
int32_t Cap_GetPageNumNumberMin() { return CapValue(&CmnDevCap::nCapPageNumNumberMin); }
int32_t Cap_GetPageNumNumberMax() { return CapValue(&CmnDevCap::nCapPageNumNumberMax); }
int32_t Cap_GetChapterNumMin() { return CapValue(&CmnDevCap::nCapChapterNumMin); }
int32_t Cap_GetChapterNumMax() { return CapValue(&CmnDevCap::nCapChapterNumMax); }

int32_t Cap_GetDevOvlFrontDensityMin() { return CtxMin(&ModelContext::devOvlDensityFront); }
int32_t Cap_GetDevOvlFrontDensityMax() { return CtxMax(&ModelContext::devOvlDensityFront); }
int32_t Cap_GetDevOvlBackDensityMin() { return CtxMin(&ModelContext::devOvlDensityBack); }
int32_t Cap_GetDevOvlBackDensityMax() { return CtxMax(&ModelContext::devOvlDensityBack); }
int32_t Cap_GetShareNumberMin() { return CapValue(&CmnDevCap::nCPE_StartNumberMin); }
int32_t Cap_GetShareNumberMax() { return CapValue(&CmnDevCap::nCPE_StartNumberMax); }
void Cap_GetShareNumberRange(int32_t* lo, int32_t* hi) {
  constexpr int32_t kFieldMin = 1, kFieldMax = 99999999;
  const int32_t min = Cap_GetShareNumberMin(), max = Cap_GetShareNumberMax();
  // Without a record both values are 0, so this test also covers a missing model and yields the
  // full field range. Otherwise the ends are limited separately: 0 to 500 becomes 1 to 500.
  if (max < 1 || min > max) {
    *lo = kFieldMin, *hi = kFieldMax;
    return;
  }
  *lo = min < kFieldMin ? kFieldMin : min;
  *hi = max > kFieldMax ? kFieldMax : max;
}

// The limits come from the context's table row named `field`. Without a context, a row or a limit
// in that row, the range is -1 to 1.
void Cap_GetCopyProtectDensityRange(const char* field, int32_t* lo, int32_t* hi) {
  const TBLimitEntry* row = Ctx() ? TBLimit_FindByName(Ctx(), field) : nullptr;
  if (row && row->limit) {
    *lo = row->limit->range.minimum, *hi = row->limit->range.maximum;
    return;
  }
  *lo = -1, *hi = 1;
}

// Minimum and maximum fall back separately when below 1, so a model may supply one end and get the
// default, 1 or 6, for the other.
int32_t Cap_GetFoldPageFinishMin() {
  const CmnDevCap* cap = Ctx() ? Ctx()->devCap : nullptr;
  return cap && cap->nFoldPageFinishMin >= 1 ? cap->nFoldPageFinishMin : 1;
}
int32_t Cap_GetFoldPageFinishMax() {
  const CmnDevCap* cap = Ctx() ? Ctx()->devCap : nullptr;
  return cap && cap->nFoldPageFinishMax >= 1 ? cap->nFoldPageFinishMax : 6;
}

int32_t Cap_GetRoundOffThresholdMin() {
  const CmnDevCap* cap = Ctx() ? Ctx()->devCap : nullptr;
  return cap && cap->nRoundOffCol_ThresholdValMin >= 1 ? cap->nRoundOffCol_ThresholdValMin : 1;
}
int32_t Cap_GetRoundOffThresholdMax() {
  const CmnDevCap* cap = Ctx() ? Ctx()->devCap : nullptr;
  return cap && cap->nRoundOffCol_ThresholdValMax >= 1 ? cap->nRoundOffCol_ThresholdValMax : 20;
}

namespace {
// The first option of the model's overlay location list that `match`
// accepts; null when none does or the model has no list.
template <typename F>
const DevCapOption* FindLocation(F match) {
  const CmnDevCap* cap = Cap();
  // Entries are stepped through by their own byte size, not by sizeof(DevCapOption). A zero size
  // or an empty keyword ends the list; without the size test a zero would lead back to the same
  // entry forever.
  for (const DevCapOption* e = cap ? cap->pOvlForm_Location : nullptr; e && e->h.dwSize && e->h.szKeyword[0];
       e = reinterpret_cast<const DevCapOption*>(reinterpret_cast<const uint8_t*>(e) + e->h.dwSize))
    if (match(*e)) return e;
  return nullptr;
}
}  // namespace

int OvlForm_GetLocationValue(const char* keyword, int32_t* value) {
  // The comparison stops at the size of the keyword field, so a stored keyword that fills it needs
  // no NUL. A null keyword counts as not found.
  const DevCapOption* e = keyword ? FindLocation([&](const DevCapOption& o) {
    return strncmp(o.h.szKeyword, keyword, sizeof o.h.szKeyword) == 0;
  })
                                  : nullptr;
  if (e) {
    if (value) *value = e->h.nValue;
    return 1;
  }
  // `value` is filled even on failure, with the overlay source type of the model's default
  // settings, or 0 without a context. Callers must use the return value to tell this from a match.
  if (value) *value = Ctx() ? static_cast<int32_t>(Ctx()->defaultOEMDEV.dwOvlSrcType) : 0;
  return 0;
}

int Ovl_GetLocationText(int32_t key, WCHAR* buffer, size_t bytes) {
  // The size is given in bytes: 10 bytes make five units, room for four characters and the NUL. An
  // odd last byte is left untouched.
  const size_t units = bytes / sizeof(WCHAR);
  if (!buffer || units == 0) return 0;
  // Clearing first leaves an empty text when no entry matches, and supplies the terminator for the
  // copy below.
  std::memset(buffer, 0, units * sizeof(WCHAR));
  const DevCapOption* e = FindLocation([&](const DevCapOption& o) { return o.h.nValue == key; });
  if (!e) return 0;
  // The copy stops one unit short of the buffer to keep that NUL, and at the end of szDisplay in
  // case the stored text has none. A shortened text still returns 1.
  for (size_t i = 0; i + 1 < units && i < std::size(e->szDisplay) && e->szDisplay[i]; ++i) buffer[i] = e->szDisplay[i];
  return 1;
}

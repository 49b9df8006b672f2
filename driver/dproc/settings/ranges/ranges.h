// The ranges of the numeric edit fields of pages and dialogs: from the
// model's range nodes and feature switches, or the defaults a model context
// starts with.  Every getter reads the calling thread's current model and
// never fails.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sheet/sheet.h"

// The copies maximum of the model (16 bits, unsigned); the sheet form is the
// same whatever sheet is given.
int32_t Cap_GetCopiesMaxOf(const DEVMODEW* pub, const OEMDEV* priv, const void* hostObject);
int32_t Cap_GetCopiesMax(const PageContext* page);
// The copies minimum of the model (1 where the model gives none).
int32_t Cap_GetCopiesMin();
// The highest number of copies a job takes: the model's maximum, or 9999
// where the model gives none.
int32_t Cap_GetCopiesLimit();

int32_t Cap_GetZoomMin();
int32_t Cap_GetZoomMax();
int32_t Cap_GetBindShiftFrontMin();
int32_t Cap_GetBindShiftFrontMax();
int32_t Cap_GetBindShiftBackMin();
int32_t Cap_GetBindShiftBackMax();
// The binding shift of the front or back in millimetres, or in hundredths
// of an inch (`inch`).
void Cap_GetBindShiftRange(bool back, bool inch, int32_t* lo, int32_t* hi);
int32_t Cap_GetDivideFinishMin();
int32_t Cap_GetDivideFinishMax();
int32_t Cap_GetTabImageShiftMin();
int32_t Cap_GetTabImageShiftMax();
int32_t Cap_GetPBSpinWidthMin();
int32_t Cap_GetPBSpinWidthMax();
int32_t Cap_GetListInsertPageMin();
int32_t Cap_GetListInsertPageMax();
// Image shift of the device (tenths of a millimetre).
int32_t Cap_GetImgShiftMfpFrontHMin();
int32_t Cap_GetImgShiftMfpFrontHMax();
int32_t Cap_GetImgShiftMfpFrontVMin();
int32_t Cap_GetImgShiftMfpFrontVMax();
int32_t Cap_GetImgShiftMfpBackHMin();
int32_t Cap_GetImgShiftMfpBackHMax();
int32_t Cap_GetImgShiftMfpBackVMin();
int32_t Cap_GetImgShiftMfpBackVMax();
// The range of an image shift amount whose millimetre limits are
// mmMin..mmMax (tenths; 0 and 0: the built-in 0 to 250.0 mm) in tenths of a
// millimetre or thousandths of an inch.
void ImgShift_GetRange(int32_t mmMin, int32_t mmMax, bool inch, int32_t* lo, int32_t* hi);
// Colour adjustment: a three-step dialog ("Dlg_ColorAdjust" type 3) narrows
// brightness and contrast to -3..3; saturation keeps its range.
int32_t Cap_GetBrightnessMin();
int32_t Cap_GetBrightnessMax();
int32_t Cap_GetContrastMin();
int32_t Cap_GetContrastMax();
int32_t Cap_GetSaturationMin();
int32_t Cap_GetSaturationMax();
int32_t Cap_GetNumberingStartMin();
int32_t Cap_GetNumberingStartMax();
int32_t Cap_GetDensityMin();
int32_t Cap_GetDensityMax();
// Cut to a multiple of `step` toward zero (step 0: as stored).
int32_t Cap_GetAdjBrightnessMin(int32_t step);
int32_t Cap_GetAdjBrightnessMax(int32_t step);
int32_t Cap_GetAdjContrastMin(int32_t step);
int32_t Cap_GetAdjContrastMax(int32_t step);
int32_t Cap_GetPageNumStartMin();
int32_t Cap_GetPageNumStartMax();
int32_t Cap_GetPageNumNumberMin();
int32_t Cap_GetPageNumNumberMax();
int32_t Cap_GetChapterNumMin();
int32_t Cap_GetChapterNumMax();
int32_t Cap_GetDevOvlFrontDensityMin();
int32_t Cap_GetDevOvlFrontDensityMax();
int32_t Cap_GetDevOvlBackDensityMin();
int32_t Cap_GetDevOvlBackDensityMax();
int32_t Cap_GetShareNumberMin();
int32_t Cap_GetShareNumberMax();
// The start numbers of distribution numbering the sheet takes: the model's
// range within what the field holds (1 to 99999999), the field's whole
// range when the model gives none.
void Cap_GetShareNumberRange(int32_t* lo, int32_t* hi);

// A watermark's size in points, its angle in degrees and its position in
// percent from the middle, as the watermark dialog takes them.
inline constexpr int32_t kWmkSizeMin = 7, kWmkSizeMax = 600;
inline constexpr int32_t kWmkAngleLimit = 180, kWmkPositionLimit = 100;
// Folded sheets per set as the Finishing page takes them: the model's
// range, 1 to 6 where it gives none.
int32_t Cap_GetFoldPageFinishMin();
int32_t Cap_GetFoldPageFinishMax();
// The threshold of rounding off colour values as the Other page takes it:
// the model's range, 1 to 20 where it gives none.
int32_t Cap_GetRoundOffThresholdMin();
int32_t Cap_GetRoundOffThresholdMax();
// A colour balance step (cyan, magenta, yellow, black) as the colour
// balance page takes it.
inline constexpr int32_t kColourBalanceMin = -9, kColourBalanceMax = 9;
// The contrast of a copy-protect pattern as its colour dialog takes it.
inline constexpr int32_t kCopyProtectContrastMin = -2, kCopyProtectContrastMax = 2;
// The density of a copy-protect pattern or stamp as its colour dialog takes
// it: the input limit the model gives the dialog's density edit (`field`
// names it: "CPE_CP_Density", "CPE_SS_Density" or "CSE_CP_Density"), -1 to
// +1 where it gives none.
void Cap_GetCopyProtectDensityRange(const char* field, int32_t* lo, int32_t* hi);
// A colour of a colour list at or above this (as an unsigned number) is one
// the user chose in the colour chooser (0xFF000000 with the colour below
// it); the list's own entry for the chooser lies there too.
inline constexpr uint32_t kChosenColourMark = 0x1000000;

// The value of the overlay location option with `keyword` (exact compare)
// and 1; else the model's default overlay source type and 0.
int OvlForm_GetLocationValue(const char* keyword, int32_t* value);
// The display text of the first overlay location option whose value is
// `key`, cut to fit `bytes` bytes, and 1; an empty buffer and 0 when none
// has it or the model has no location list.
int Ovl_GetLocationText(int32_t key, WCHAR* buffer, size_t bytes);

// Default settings of a sheet: the printer's stored install-time defaults
// when it has sound ones, else the model's built-in defaults adjusted to the
// user's locale (the default paper follows the user's country, the unit of
// user-defined sizes, binding margin and image shift the measuring system).
#pragma once
#include <cstddef>
#include <cstdint>

#include "devcap/devcap.h"
#include "qmd/qmd_file.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"
#include "units/units.h"

// The user locale's country code (its international dialling code); 0 when
// it can't be read.
int Cmn_GetUserCountryCode();
// 1 when the user locale measures in the U.S. system.
BYTE Cmn_IsUSMeasureLocale();

// The paper code of the first paper whose country list holds `country`, or -1.
LONG Ctx_FindCountryPaperCode(const CmnDevCap *cap, int country);
// The paper code of the "PaperSize" node's default record when above 0, or -1.
LONG Qmd_GetDefaultPaperCode(QmdFile *file);
// The keyword of the user's country paper (pointing into the paper list), or
// an empty text.
const char *Ctx_GetCountryPaperName(const CmnDevCap *cap, QmdFile *file);
// The same as a service of the model data loader (copies into `keyword`).
void Ctx_CopyCountryPaperName(CmnDevCap *cap, QmdFile *file, char *keyword, size_t size);
// Adjusts the current context's default private section to the user's
// locale; answers its resulting paper code.
SHORT Ctx_ApplyLocaleDefaults(const CmnDevCap *cap, QmdFile *file);
// The same from the current model's database beside this module.
void Qmd_ReloadCapabilityDefaults();

// A stored private section is sound when its sizes, signature, version and
// checksum are right.
bool Prn_IsSoundOEMDEV(const OEMDEV *oemdev);
// 1 when the printer holds a sound "DefaultOEMDEV" of exactly 8,256 bytes
// (copied to `destination` when given); else 0, `destination` untouched.
int Prn_ReadDefaultOEMDEV(HANDLE printer, OEMDEV *destination);
// The sheet's default private section, refilled: the printer's stored
// default, else the locale-adjusted model default with the monochrome rule.
OEMDEV *Sheet_InitDefaultPrivateDevMode(const PageContext *page);
OEMDEV *Sheet_GetDefaultPrivateDevMode(const CmnDevCap *cap, const PageContext *page, QmdFile *file);
// The sheet's default device options: the printer's "DefaultDevOption" of
// exactly 6,680 bytes, else the model default.
DevOption *Sheet_LoadDefaultDevOption(const PageContext *page);
int Prn_GetDefaultExcelJobCtrl(HANDLE printer);
int Prn_GetDefaultAuthUseEngine(HANDLE printer);

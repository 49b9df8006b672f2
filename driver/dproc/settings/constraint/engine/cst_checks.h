// Checks the constraint run and its rules share: forbidden option marks by
// keyword, the page hint entries of the hint panel, the custom media mapping,
// the validation of tray and media settings, and the resolution tests.
#pragma once
#include <cstdint>

#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_page.h"
#include "overlay_forms/resolution_classes.h"

void Cst_ResetPageHints();
void Cst_RecordPageHints(HWND page, const ConstraintRecord* rule, int32_t item, int holds);
int Cst_SetOptionMark(const WCHAR* feature, const char* option, int flag);
int32_t Cst_MapCustomMediaValue(int32_t value, int32_t item, const DevOption* options);
// 1 when the media of an option value has a name (0 only for a second-side
// custom media whose base media has a media entry without media name).
int Prc_IsCustomMediaNamed(int32_t value, const DevOption* options);
int Cst_ValidateTraySettings(OEMDEV* dm, const DevOption* options);
int Cst_ValidateTraySettingsForSheet(const CstPage* sheet);
int Cst_IsRaster1200(const OEMDEV* dm);
int Cst_Is1200Bit(const OEMDEV* dm);
int Cst_SetRasterResolution(OEMDEV* dm);
int Cst_GetRasterResolutionValue(const OEMDEV* dm);
uint32_t Cst_DotsFromTenthMm(uint32_t length, uint32_t dpi);

// Resolution classes of overlay forms: overlay_forms/resolution_classes.h.

// The version texts and the single display-string reader.
#pragma once
#include <cstddef>
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "features/option_records.h"
#include "qmd/module_path.h"
#include "qmd/qmd_file.h"
#include "windows.h"

// ---------------------------------------------------------------------------
// Version texts and the single display-string reader.
void Qmd_LoadVersionInfoTexts(QmdFile* file);
// One display text of the model of `printer` from VORDEX_D.QMD beside
// `module`; `out` holds 291 units.  1 when found.
int32_t SetDispStringSingle_Impl(HMODULE module, const char* node, const char* key, char16_t* out, int32_t unused,
                                 HANDLE printer);

// What the Date/Time/Page dialog the model shows offers, where its two
// types differ: the dialog of the first type offers the page numbers' cover
// page, the other the pages to skip, in the same setting.
#pragma once
#include "devcap/devcap.h"
#include "features/builtin_list_ids.h"

// Whether the model shows the Date/Time/Page dialog of the first type.
bool DateTimePage_IsType1(const CmnDevCap* cap);
// The list of the page numbers' cover choice.
BuiltinList DateTimePage_CoverList(const CmnDevCap* cap);
// That choice's setting, as the dialog and the Easy Set listing name it.
const char* DateTimePage_CoverSetting(const CmnDevCap* cap);

// Option lookup and bound values: control or keyword to item, option text to
// option index and value, and reading and writing the field an item is bound
// to; with the option-name cache a run keeps for its lookups.
#pragma once
#include <cstddef>
#include <cstdint>

#include "constraint/engine/cst_items.h"

// Special option indexes and values.
enum : int32_t {
  CST_OPT_NONE = 0xFFFF,
  CST_OPT_EMPTY = 0xFFFD,
  CST_OPT_DEFAULTPAPER = 0xFFEF,
  CST_OPT_USERPAPER = 0xFFEE,
  CST_OPT_USERLONG = 0xFFED,
  CST_OPT_USERLARGE = 0xFFEC,
  CST_VAL_NONE = 0xFFFC,
  CST_VAL_NOLIST = 0xFFFE,
};

// One bucket of the option-name cache.
struct CstOptionCacheBucket {
  WCHAR szName[32];
  int32_t nItem;
  int32_t nOption;
  uint64_t cchName;
};
inline constexpr uint32_t kCstOptionCacheBuckets = 32173;

// Allocates the run's option-name cache and publishes it in the context;
// false when memory runs out.  The free clears the context's pointer.
bool Cst_BeginOptionCache();
void Cst_EndOptionCache();
uint32_t Cst_HashOptionName(const WCHAR* text, int32_t item);

int32_t Cst_FindItemForControl(HWND page, uint16_t controlId);
int32_t Cst_OptionIndexOf(const WCHAR* option, int32_t item);
int32_t Cst_OptionValueOf(int32_t item, int32_t option);
int32_t Cst_ReadBoundValue(const void* field, int32_t item);
void Cst_WriteBoundValue(int32_t item, void* field, int32_t value);
// A field of value type `type` (the codes of constraint/engine/cst_binding.h):
// its width in bytes (0 for a code no field has), and its value.
size_t Cst_ValueWidth(int32_t type);
int32_t Cst_ReadTypedValue(const void* field, int32_t type);
OptionRecord* Cst_FindItemOption(const WCHAR* keyword, const char* option);
int32_t Cst_FindKeywordItem(const WCHAR* keyword);
// Entries of an option list before its terminator.
int32_t Cst_OptionCount(const OptionRecord* list);

// The number of a numeric rule text: an optional minus sign, digits, and
// optionally a point and one digit whose value is added unscaled ("12.5" is
// 17, "-1.5" is -6).  Model constraint data is written against this reading.
int32_t Text_ParseOneDecimal(const WCHAR* text);

// The items of the current context: the run's table, else the model's.
ConstraintItem* Cst_Items();

/*
 * Turns dialog controls, rule keywords and option texts into item indexes, option indexes and
 * values, and moves values between an item and its bound field. Lookups start from the table
 * Cst_Items picks: a control or keyword gives an item, Cst_OptionIndexOf finds the option in that
 * item's list, and Cst_OptionValueOf turns the index into the stored value. An index holds only
 * for the table it was found in. The option-name cache lives in the current context from
 * Cst_BeginOptionCache to Cst_EndOptionCache; without it the list is walked each time.
 */
#include "constraint/engine/cst_lookup.h"

#include <cstring>

#include "features/vocabulary.h"
#include "heapapi.h"
#include "records/packed_field.h"
#include "winuser.h"

namespace {

// Stops at 32 units because a name that fills its array has no terminator.
size_t WideLen32(const WCHAR* text) {
  size_t n = 0;
  while (n < 32 && text[n]) ++n;
  return n;
}

// Records carry their own size in bytes, so a list is walked by size and not by array index. A
// size of 0 would never advance, which is why the loops here test for it.
const OptionRecord* Next(const OptionRecord* e) {
  return reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(e) + e->size);
}

// A column of the Per Page Setting dialog.
struct NamedValue {
  const char* name;
  int32_t value;
};
const NamedValue kPerPageColumns[] = {
    {"PerPageListPrintType", 1}, {"PerPageListTabPaper", 6}, {"PerPageListPaperSrc", 2},
    {"PerPageListStaple", 3},    {"PerPageListStapleEnd", 4}, {"PerPageListHolePunch", 5},
    {"PerPageListCaption", 8},   {"PPSListInsertPage", 9},
};

int32_t ItemByAnsiName(const char* name) {
  WCHAR wide[32];
  Cst_AnsiToWide(name, wide, 32);
  return Cst_FindKeywordItem(wide);
}

}  // namespace

ConstraintItem* Cst_Items() {
  ModelContext* ctx = Ctx_Current();
  return ctx->cstRun.items ? ctx->cstRun.items : ctx->constraintItemTable;
}

int32_t Cst_OptionCount(const OptionRecord* list) {
  int32_t n = 0;
  for (const OptionRecord* e = list; e && e->keyword[0] && e->size; e = Next(e)) ++n;
  return n;
}

// Ends a running cache first, so that a second begin does not leak the old block. GPTR zeroes the
// memory, and an empty szName is what marks a bucket as free.
bool Cst_BeginOptionCache() {
  ModelContext* ctx = Ctx_Current();
  Cst_EndOptionCache();
  ctx->cstRun.workArea = GlobalAlloc(GPTR, sizeof(CstOptionCacheBucket) * kCstOptionCacheBuckets);
  return ctx->cstRun.workArea != nullptr;
}

void Cst_EndOptionCache() {
  ModelContext* ctx = Ctx_Current();
  if (ctx->cstRun.workArea) GlobalFree(ctx->cstRun.workArea);
  ctx->cstRun.workArea = nullptr;
}

// Adds the character codes and the item, so "A4" for item 3 lands in bucket 65 + 52 + 3 = 120.
// Letter order does not count, and names of different items can meet in one bucket, so a hit must
// be checked against item, length and text.
uint32_t Cst_HashOptionName(const WCHAR* text, int32_t item) {
  uint64_t sum = 0;
  for (size_t i = 0; text && i < 32 && text[i]; ++i) sum += text[i];
  return static_cast<uint32_t>((sum + static_cast<uint64_t>(static_cast<uint32_t>(item))) % kCstOptionCacheBuckets);
}

// Not found is 0xFFFF and not -1, so a test for a negative index does not catch it.
int32_t Cst_FindKeywordItem(const WCHAR* keyword) {
  const ConstraintItem* items = Cst_Items();
  for (int32_t i = 0; keyword && items && items[i].szKeyword[0]; ++i)
    if (Cst_WideEquals(items[i].szKeyword, keyword)) return i;
  return CST_OPT_NONE;
}

// The context decides how the control is read: a list index other than -1 with column -2 names a
// device option, a column with list index -1 names a per-page column, and other combinations
// search by control and dialog id.
int32_t Cst_FindItemForControl(HWND page, uint16_t controlId) {
  ModelContext* ctx = Ctx_Current();
  const ConstraintItem* items = Cst_Items();
  if (!items) return CST_OPT_NONE;
  const int32_t list = ctx->cstListIndex, column = ctx->cstPerPageColumn;
  if (list != -1 && column == -2) {
    // The Configure page: the installable option of that list position.
    const auto* table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
    if (!table || !table[0].head.keyword[0]) return CST_OPT_NONE;
    // The first entry's keyword stands in when no entry has the list position as its value.
    const char* name = table[0].head.keyword;
    for (int i = 0; i < kMaxDeviceOptions && table[i].head.keyword[0]; ++i)
      if (table[i].head.value == list) {
        name = table[i].head.keyword;
        break;
      }
    // The 33rd byte stays 0 and ends a keyword that fills all 32 bytes.
    char copy[33] = {};
    memcpy(copy, name, 32);
    return ItemByAnsiName(copy);
  }
  if (list == -1 && column != -2) {
    // A column number missing from the table is taken as the first entry.
    const char* name = kPerPageColumns[0].name;
    for (const NamedValue& c : kPerPageColumns)
      if (c.value == column) name = c.name;
    return ItemByAnsiName(name);
  }
  // The control id alone is not enough: the page window's id must also be among the item's dialog
  // ids.
  const uint32_t dialog = page ? static_cast<uint32_t>(GetWindowLongPtrW(page, GWLP_ID)) : 0;
  for (int32_t i = 0; items[i].szKeyword[0]; ++i) {
    if (items[i].nCtrlId != controlId) continue;
    for (uint32_t d : items[i].anDlgId)
      if (d == dialog) return i;
  }
  return CST_OPT_NONE;
}

int32_t Text_ParseOneDecimal(const WCHAR* text) {
  if (!text) return 0;
  WCHAR buf[64] = {};
  // At most 63 units are copied, so buf ends in 0 and the read of buf[i + 1] below stays inside
  // it.
  size_t n = 0;
  while (n < 63 && text[n]) buf[n] = text[n], ++n;
  bool minus = false;
  for (size_t i = 0; i < n; ++i)
    if (buf[i] == u'-') {
      minus = true;
      break;
    }
  int32_t fraction = 0;
  for (size_t i = 0; i < n; ++i)
    if (buf[i] == u'.') {
      WCHAR d = buf[i + 1];
      // The end of the text counts as a 0 digit, so "12." gives 12.
      if (d < u'0') d = u'0';
      buf[i] = 0;
      fraction = d >= u'0' && d <= u'9' ? d - u'0' : 0;
      break;
    }
  // Leading digits after an optional sign, as _wtoi reads them.
  const WCHAR* p = buf;
  if (minus && *p) ++p;
  while (*p == u' ' || *p == u'\t') ++p;
  if (*p == u'+' || *p == u'-') ++p;
  int64_t whole = 0;
  // Further digits are dropped once the number has 12 of them, so it cannot overflow 64 bits; it
  // is then far above INT32_MAX and is clamped below.
  for (; *p >= u'0' && *p <= u'9'; ++p) whole = whole < 100000000000LL ? whole * 10 + (*p - u'0') : whole;
  int64_t v = whole + fraction;
  if (minus) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

// For an edit control the result is the number itself, not an index. The paper class names are
// tested before the list, so they get their special index whatever the list holds.
int32_t Cst_OptionIndexOf(const WCHAR* option, int32_t item) {
  const ConstraintItem* items = Cst_Items();
  if (!option || !option[0]) return CST_OPT_EMPTY;
  if (!items || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items)) return CST_OPT_NONE;
  const ConstraintItem& it = items[item];
  if (it.nCtrlKind == kCstCtrlEdit) return Text_ParseOneDecimal(option);
  if (Cst_WideEquals(option, u"DefaultPaper")) return CST_OPT_DEFAULTPAPER;
  if (Cst_WideEquals(option, u"UserPaper")) return CST_OPT_USERPAPER;
  if (Cst_WideEquals(option, u"UserLongLengthPaper")) return CST_OPT_USERLONG;
  if (Cst_WideEquals(option, u"UserLargePaper")) return CST_OPT_USERLARGE;
  if (!it.pOptions) return CST_OPT_NONE;

  auto* cache = static_cast<CstOptionCacheBucket*>(Ctx_Current()->cstRun.workArea);
  const size_t len = WideLen32(option);
  const uint32_t b = Cst_HashOptionName(option, item);
  if (cache && cache[b].szName[0] && cache[b].nItem == item && cache[b].cchName == len &&
      Cst_WideEquals(cache[b].szName, option))
    return cache[b].nOption;

  char ansi[33];
  Cst_WideToAnsi(option, ansi, sizeof ansi);
  int32_t index = 0;
  for (const OptionRecord* e = it.pOptions; e->keyword[0] && e->size; e = Next(e), ++index) {
    char kw[33] = {};
    memcpy(kw, e->keyword, 32);
    if (!Keyword_EqualsNoCase(kw, ansi)) continue;
    // Only a free bucket is filled: the first name keeps it until the cache ends, and a colliding
    // name is searched in the list on each call. Names that are not found are not cached.
    if (cache && !cache[b].szName[0]) {
      memset(cache[b].szName, 0, sizeof cache[b].szName);
      memcpy(cache[b].szName, option, len * sizeof(WCHAR));
      cache[b].nItem = item;
      cache[b].nOption = index;
      cache[b].cchName = len;
    }
    return index;
  }
  return CST_OPT_NONE;
}

int32_t Cst_OptionValueOf(int32_t item, int32_t option) {
  const ConstraintItem* items = Cst_Items();
  if (!items || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items)) return CST_VAL_NOLIST;
  const ConstraintItem& it = items[item];
  if (it.nCtrlKind == kCstCtrlEdit) return option;
  if (option == CST_OPT_USERLARGE || option == CST_OPT_USERLONG || option == CST_OPT_USERPAPER ||
      option == CST_OPT_EMPTY)
    return CST_VAL_NONE;
  if (option == CST_OPT_DEFAULTPAPER) return Ctx_Current()->defaultOEMDEV.nPaperSize;
  if (!it.pOptions) return CST_VAL_NOLIST;
  // Indexes outside the list (not found, or another special value) have no value.
  if (option < 0 || option >= Cst_OptionCount(it.pOptions)) return CST_VAL_NONE;
  // Steps by the first record's size, so the records of a list must all be equally long: option 2
  // in a list of 40-byte records starts at byte 80.
  const auto* e = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(it.pOptions) +
                                                        static_cast<size_t>(option) * it.pOptions->size);
  return e->value;
}

size_t Cst_ValueWidth(int32_t type) {
  switch (type) {
    case 1: case 2: case 3: case 7: case 8: case 10: return 4;
    case 5: case 6: return 2;
    case 4: case 9: return 1;
    default: return 0;
  }
}

int32_t Cst_ReadTypedValue(const void* field, int32_t type) {
  const size_t width = Cst_ValueWidth(type);
  if (!field || !width) return 0;
  return PackedGetInt(field, width, type == 5 || type == 9);
}

int32_t Cst_ReadBoundValue(const void* field, int32_t item) {
  const ConstraintItem* items = Cst_Items();
  if (!field || !items || item < 0) return 0;
  return Cst_ReadTypedValue(field, items[item].nValueType);
}

// Type 10 has a width of 4, so it must be turned away before the width test or it would be
// written. A type of width 0 writes nothing.
void Cst_WriteBoundValue(int32_t item, void* field, int32_t value) {
  const ConstraintItem* items = Cst_Items();
  if (!field || !items || item < 0) return;
  const int32_t type = items[item].nValueType;
  // A read-only field is read as 32 bits and never written.
  if (type == 10) return;
  if (const size_t width = Cst_ValueWidth(type)) PackedSetInt(field, width, value);
}

// The first item with the keyword decides: if its list lacks the option, later items of the same
// keyword are not tried.
OptionRecord* Cst_FindItemOption(const WCHAR* keyword, const char* option) {
  const ConstraintItem* items = Cst_Items();
  if (!keyword || !option || !items) return nullptr;
  char kw[33];
  Cst_WideToAnsi(keyword, kw, sizeof kw);
  for (size_t i = 0; items[i].szKeyword[0]; ++i) {
    if (!Cst_WideEqualsNoCase(items[i].szKeyword, kw)) continue;
    return Option_FindByKeyword(items[i].pOptions, option);
  }
  return nullptr;
}

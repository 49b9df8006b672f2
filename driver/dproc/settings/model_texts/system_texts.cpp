/*
 * Answers small questions about the current model, a printer or an INI file, and copies, joins and
 * splits wide strings. The language code and the driver name are each built in a static buffer, so
 * a caller must use or copy one before the next call. Str_DupW and Str_ConcatW hand out local
 * memory instead: a duplicate can be passed on as the first part of a join, which uses it up, and
 * the final string goes to Mem_LocalFree. The other text functions write into the caller's buffer
 * and cut what does not fit.
 */
#include "model_texts/system_texts.h"

#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "user_helpers/user_helpers.h"

namespace {

struct LangRow {
  int32_t id;
  const char *code;
};
// Holds bare language ids such as 9 next to full ids with a region such as 1033. Only an exact id
// matches: 3082 does not fall back to 10, "ES".
const LangRow kLanguages[] = {
    {9, "EN"},     {1033, "EN-US"}, {2057, "EN-GB"}, {12, "FR"},      {7, "DE"},      {16, "IT"},    {10, "ES"},
    {17, "JA"},    {2052, "ZH-CN"}, {1028, "ZH-TW"}, {18, "KO"},      {5, "CS"},      {13, "HE"},    {14, "HU"},
    {21, "PL"},    {22, "PT"},      {1046, "PT-BR"}, {2070, "PT-PT"}, {25, "RU"},     {27, "SK"},    {1, "AR"},
    {6, "DA"},     {29, "SV"},      {11, "FI"},      {20, "NO"},      {19, "NL"},     {24, "RO"},    {31, "TR"},
    {8, "EL"},     {39, "LT"},      {37, "ET"},      {38, "LV"},      {36, "SL"},     {34, "UK"},    {26, "HR"},
    {62, "MS"},    {33, "ID"},      {30, "TH"},      {42, "VI"},      {32, "UR"},     {57, "HI"},    {80, "MN"},
    {54, "AF"},    {3, "CA"},       {41, "FA"},      {35, "BE"},      {2, "BG"},      {58, "MT"},    {15, "IS"},
    {1069, "EU-ES"},
};
static_assert(sizeof kLanguages / sizeof kLanguages[0] == 50);

size_t Length(const WCHAR *s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

}  // namespace

const char *Lang_FindByLangId(int32_t langId) {
  for (const LangRow &row : kLanguages)
    if (row.id == langId) return row.code;
  return nullptr;
}

const WCHAR *Lang_GetUiLanguageCode() {
  static WCHAR code[64];
  ModelContext *ctx = Ctx_Current();
  // Without a context or its device data the id is 0, which no row has, so the code becomes
  // "0000".
  const int32_t id = ctx && ctx->devCap ? ctx->devCap->nCountry : 0;
  char text[64] = {};
  if (const char *found = Lang_FindByLangId(id)) snprintf(text, sizeof text, "%.63s", found);
  else snprintf(text, sizeof text, "%04x", static_cast<unsigned>(id));
  size_t i = 0;
  for (; text[i] && i < 63; ++i) {
    const char c = text[i];
    // Raises the hex digits too: 3082 is printed as "0c0a" and returned as "0C0A".
    code[i] = static_cast<WCHAR>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  code[i] = 0;
  return code;
}

const WCHAR *GetEnvironmentName() { return u"Windows NT x64"; }

const WCHAR *Prn_GetDriverName(HANDLE printer) {
  static WCHAR name[260];
  Cmn_GetDriverName(printer, name, 260);
  return name;
}

int Prn_CanOpenForUse(const WCHAR *printerName) {
  // Administer access is asked for, so a user who may only print gets 0. The handle serves the
  // test alone and is closed at once.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE printer = nullptr;
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)) return 0;
  ClosePrinter(printer);
  return 1;
}

int Ini_HasKey(const WCHAR *section, const WCHAR *key, const WCHAR *file) {
  WCHAR first[260] = {}, second[260] = {};
  // A missing key gives back both defaults, while an existing one gives the same value twice and
  // can equal only one of them. With A=Default01 the second read still differs from Default02, so
  // the key counts as present.
  GetPrivateProfileStringW(section, key, u"Default01", first, 260, file);
  GetPrivateProfileStringW(section, key, u"Default02", second, 260, file);
  // Ten units take in the terminator, so a longer value that merely begins like the default does
  // not match.
  const bool missing = !memcmp(first, u"Default01", 10 * sizeof(WCHAR)) &&
                       !memcmp(second, u"Default02", 10 * sizeof(WCHAR));
  return missing ? 0 : 1;
}

int FindItemTextByName(const ControlTextRecord *table, const char *key, WCHAR *dest, size_t capacity,
                       const CodePlace &where) {
  const ControlTextRecord *r =
      table && key ? CtlText_ReadByKey(const_cast<ControlTextRecord *>(table), key, where) : nullptr;
  if (!r) return 0;
  if (dest && capacity) {
    size_t n = 0;
    // Stops at the end of the text, at 64 units or one short of the capacity, whichever comes
    // first. A shortened text still returns 1.
    for (; n + 1 < capacity && n < 64 && r->text[n]; ++n) dest[n] = r->text[n];
    dest[n] = 0;
  }
  return 1;
}

WCHAR *Str_DupW(const WCHAR *text) {
  if (!text) return nullptr;
  const size_t n = Length(text);
  // The zero-filled memory supplies the terminator, here and in Str_ConcatW.
  auto *copy = static_cast<WCHAR *>(LocalAlloc(LPTR, (n + 2) * sizeof(WCHAR)));
  if (copy) memcpy(copy, text, n * sizeof(WCHAR));
  return copy;
}

WCHAR *Str_ConcatW(WCHAR *first, const WCHAR *second) {
  if (!first || !second) return nullptr;
  const size_t a = Length(first), b = Length(second);
  auto *joined = static_cast<WCHAR *>(LocalAlloc(LPTR, (a + b + 1) * sizeof(WCHAR)));
  if (joined) {
    memcpy(joined, first, a * sizeof(WCHAR));
    memcpy(joined + a, second, b * sizeof(WCHAR));
  }
  // Freed only after its text is copied. It must come from local memory, such as Str_DupW gives,
  // and the caller may not use it afterwards.
  LocalFree(first);
  return joined;
}

void Mem_LocalFree(void *pointer) { LocalFree(pointer); }

void UserBox_ResetList() {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return;
  ctx->userBoxList = nullptr;
  ctx->userBoxCount = kUserBoxNotLoaded;
}

void Text_SplitAtComma(const WCHAR *text, WCHAR *first, size_t firstCap, WCHAR *second, size_t secondCap) {
  if (!text) return;
  // Clearing first leaves both parts empty without a comma and terminates cut ones. A null text
  // returns before this and leaves the buffers untouched.
  if (first && firstCap) memset(first, 0, firstCap * sizeof(WCHAR));
  if (second && secondCap) memset(second, 0, secondCap * sizeof(WCHAR));
  size_t comma = 0;
  while (text[comma] && text[comma] != u',') ++comma;
  if (!text[comma]) return;
  for (size_t i = 0; first && i < comma && i + 1 < firstCap; ++i) first[i] = text[i];
  const WCHAR *rest = text + comma + 1;
  for (size_t i = 0; second && rest[i] && i + 1 < secondCap; ++i) second[i] = rest[i];
}

WCHAR *Text_CopyFileName(WCHAR *dest, const WCHAR *src, size_t capacity, int mode) {
  if (dest && capacity) memset(dest, 0, capacity * sizeof(WCHAR));
  if (!src) return nullptr;
  if (!dest || !capacity) return dest;
  // p walks the whole path while src jumps behind each backslash, so src ends behind the last one.
  // A path that ends in a backslash gives an empty name.
  if (mode == 2)
    for (const WCHAR *p = src; *p; ++p)
      if (*p == u'\\') src = p + 1;
  size_t i = 0;
  for (; src[i] && i + 1 < capacity; ++i) dest[i] = src[i];
  dest[i] = 0;
  return dest;
}

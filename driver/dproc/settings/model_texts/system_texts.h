// The language code of a model, the texts the settings documents and EasySet
// records carry in their headers, and small string helpers the pages share.
#pragma once
#include "lookup_misses/code_place.h"
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "builtin_tables/builtin_tables.h"

// The code text of a Windows language id ("EN-US", "JA", ...), or null.
const char *Lang_FindByLangId(int32_t langId);
// The model's language code (its "Country" value), or its id as four
// upper-case hex digits; a process-wide buffer each call overwrites.
const WCHAR *Lang_GetUiLanguageCode();
// "Windows NT x64".
const WCHAR *GetEnvironmentName();
// The printer's driver name (at most 259 characters) in a process-wide
// buffer; empty on failure.
const WCHAR *Prn_GetDriverName(HANDLE printer);
// 1 when the printer can be opened to administer it.
int Prn_CanOpenForUse(const WCHAR *printerName);
// 1 when the INI file has the key in the section (whatever its value).
int Ini_HasKey(const WCHAR *section, const WCHAR *key, const WCHAR *file);
// 1 and the text of the record whose key equals `key` (ASCII case ignored);
// a record missing or left empty is a lookup miss of the caller's place.
int FindItemTextByName(const ControlTextRecord *table, const char *key, WCHAR *dest, size_t capacity,
                       const CodePlace &where = CodePlace::current());

// Forgets the current model's user box list: no list, count not loaded.
void UserBox_ResetList();

// Local-memory copies: null for null or when memory runs out.
WCHAR *Str_DupW(const WCHAR *text);
// `first` followed by `second` in a new copy; `first` is freed (also when
// memory runs out), except when either text is null.
WCHAR *Str_ConcatW(WCHAR *first, const WCHAR *second);
void Mem_LocalFree(void *pointer);
// The parts before and after the first comma (both empty without one).
void Text_SplitAtComma(const WCHAR *text, WCHAR *first, size_t firstCap, WCHAR *second, size_t secondCap);
// Mode 0 copies with truncation, mode 2 the file name after the last
// backslash, other modes the whole text; always terminated.  Null for a
// null source.
WCHAR *Text_CopyFileName(WCHAR *dest, const WCHAR *src, size_t capacity, int mode);

// Input limits of the edit fields of pages and dialogs, taken per model from
// its model data: text length (characters, ANSI bytes or UTF-8 bytes), the
// characters allowed, the numeric range with its unit, and the messages a
// refused input shows.  The checks run on edit controls; two of them are
// exported for the other driver modules.
#pragma once
#include "lookup_misses/code_place.h"
#include <cstdint>
#include <string>

#include "builtin_tables/builtin_tables.h"
#include "devcap/devcap.h"
#include "qmd/qmd_file.h"
#include "winnt.h"

struct ModelContext;

#pragma pack(push, 1)
struct TBLimitCheckRecord {
  DWORD kind;
  DWORD caption;      // message numbers
  DWORD text;
  DWORD formatMm;     // range format of millimetre and plain display; the length format
  DWORD formatInch;   // range format of inch display
};
#pragma pack(pop)
static_assert(sizeof(TBLimitCheckRecord) == 20);

struct TBLimitCharTable {
  DWORD mode;   // kTBModeAllow, kTBModeDeny, else the class is not checked
  DWORD count;  // bytes (letters, digits, double-byte pairs) or UTF-16 units (symbols)
  BYTE* chars;  // null when count is 0
};

struct TBLimitInfo {
  QmdRangeRecord range;  // length type, lengths and values as the model data holds them
  TBLimitCharTable tables[4];  // letters, digits, symbols, double-byte characters
  TBLimitCheckRecord check;
  TBLimitCheckRecord lengthCheck;
};

enum : DWORD {
  kTBLenChars = 101,
  kTBLenAnsiBytes = 102,
  kTBLenUtf8Bytes = 103,
  kTBLenNone = 104,
  kTBModeAllow = 107,
  kTBModeDeny = 108,
  kTBCheckFilter = 112,
  kTBCheckStrict = 113,
  kTBCheckLength = 114,
  kTBCheckNone = 115,
};
enum TBCharClass { kTBLetters, kTBDigits, kTBSymbols, kTBDoubleByte };
constexpr LONG kTBNoLimit = static_cast<LONG>(0x80000000);

// Fields of an info.
DWORD TBLimit_LengthType(const TBLimitInfo* info);  // 101..103, anything else as 104
DWORD TBLimit_MinLength(const TBLimitInfo* info);
DWORD TBLimit_MaxLength(const TBLimitInfo* info);

// ---- The table of the current (or given) context.
void TBLimit_Load(QmdFile* file, CmnDevCap* cap);
void TBLimit_LoadFor(ModelContext* ctx, QmdFile* file, const CmnDevCap* cap);
void TBLimit_Free();
void TBLimit_FreeFor(ModelContext* ctx);
// A control of the built-in table whose limit the model does not give is a
// lookup miss of that limit's name.
TBLimitInfo* TBLimit_Find(int32_t controlId, const CodePlace& where = CodePlace::current());
// The row of a field name: whole name, ASCII case ignored.
TBLimitEntry* TBLimit_FindByName(ModelContext* ctx, const char* name);

// ---- Units and values.  Stored units: 0 plain, 2 tenths of a millimetre.
// Display units: 1 mm, 2 0.1 mm, 3 0.01 inch, 4 0.001 inch, others plain.
// `which` 1 converts a minimum, 2 a maximum: both round toward the inside of
// the range, so a value the display unit can show inside the converted limits
// lies inside the stored ones; other values round to nearest.
LONG TBLimit_ConvertLimit(int storedUnit, int displayUnit, int which, LONG value);
LONG TBLimit_ParseValue(const char16_t* text, int displayUnit);
// The text a clamped field gets; empty when the units give none.
std::u16string TBLimit_FormatValue(LONG value, int storedUnit, int displayUnit);
BOOL TBLimit_CheckMin(const char16_t* text, int storedUnit, int displayUnit, LONG minimum);
BOOL TBLimit_CheckMax(const char16_t* text, int storedUnit, int displayUnit, LONG maximum);
BOOL TBLimit_CheckRange(const char16_t* text, int storedUnit, int displayUnit, LONG minimum, LONG maximum);

// ---- Text.
// Removes the characters the tables forbid; answers the number removed.
int TBLimit_FilterChars(const TBLimitInfo* info, std::u16string& text);
int TBLimit_CountAnsiBytes(const char16_t* text);
int TBLimit_CountUtf8Bytes(const char16_t* text);
// The longest beginning that fits `limit` bytes.
std::u16string TBLimit_CutAnsiBytes(const std::u16string& text, int limit);
std::u16string TBLimit_CutUtf8Bytes(const std::u16string& text, int limit);

// ---- Dialog checks on an edit control of `dialog`.
void TBLimit_SetEditLimit(HWND dialog, void* object, int controlId, int defaultLength);
int TBLimit_ShowRange(HWND dialog, void* object, int controlId, int upDownId, int labelId, int storedUnit,
                      int displayUnit);
int TBLimit_CheckNumberCtrl(HWND dialog, void* object, int controlId, int numeric, int storedUnit, int displayUnit,
                            int defaultLength);
int TBLimit_CheckCtrl(HWND dialog, void* object, int controlId, int numeric, int storedUnit, int displayUnit,
                      int defaultLength);
// TBLimit_CheckCtrl of a field whose text is required: for this check the
// field's record takes the length check with a minimum length of 1, and is
// as it was afterwards whatever the result.
int TBLimit_CheckCtrlRequired(HWND dialog, void* object, int controlId, int defaultLength);
// The same, and a field still empty (no record refused it) gets the model's
// message `emptyMessage` under caption 1, the focus then on the field.
int TBLimit_CheckCtrlRequiredOrSay(HWND dialog, void* object, int controlId, int defaultLength, int emptyMessage);
// The range message of a field's input-limit record, the focus then on the
// field; 0 (nothing shown) when the field has no record or the record no
// message text.
int TBLimit_ShowRangeMessage(HWND dialog, int controlId, int storedUnit, int displayUnit);

// ---- Checks of the exports (no messages): 1 acceptable, 0 refused.
int TBLimit_CheckString(const char* fieldName, const char16_t* text, int defaultMaxLength);
// The same check of a text the dialog field `field` would hold, where no
// dialog is open (a value read from a settings file): 1 when the field
// takes it whole as its dialog's OK does (the field's record of the model:
// characters and length; else the field's own length).
struct TBTextField;
int TBLimit_FieldTakes(const TBTextField& field, const char16_t* text);
// The most characters the field holds.
LONG TBLimit_FieldChars(const TBTextField& field);
int TBLimit_CheckMinMaxFromString(const char* fieldName, const char16_t* text, int storedUnit, int displayUnit);
// The exports: select the printer's model first.
int Prc_TBLimit_CheckString_Impl(const char* fieldName, const char16_t* text, int defaultMaxLength, HANDLE printer);
int Prc_TBLimit_CheckMinMaxFromString_Impl(const char* fieldName, const char16_t* text, int storedUnit, int displayUnit,
                                      int unused, HANDLE printer);

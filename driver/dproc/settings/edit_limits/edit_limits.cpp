// Edit-field input limits: loading from the model data, unit conversions,
// the character filter and the checks.
#include "edit_limits/edit_limits.h"
#include "edit_limits/text_fields.h"

#include <cstring>
#include <string>

#include "commctrl.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "lookup_misses/lookup_misses.h"
#include "context/model_context.h"
#include "features/vocabulary.h"
#include "paper/custom_size.h"
#include "strformat.h"
#include "stringapiset.h"
#include "text_blocks/text_block.h"
#include "windows.h"

namespace {

// The length rule's words in the range record's groups: the kind of length,
// its minimum and its maximum.
constexpr size_t kLengthTypeAt = 24, kMinLengthAt = 28, kMaxLengthAt = 32;

// Copies the four bytes out instead of reading through a cast pointer, so the word needs no
// alignment. `at` is a byte offset into the range record and must leave four bytes before its end.
DWORD RangeWord(const TBLimitInfo* info, size_t at) {
  DWORD v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(&info->range) + at, 4);
  return v;
}
// The write counterpart of RangeWord. TBLimit_CheckCtrlRequired uses it to put a temporary minimum
// length into the loaded record.
void SetRangeWord(TBLimitInfo* info, size_t at, DWORD v) {
  std::memcpy(reinterpret_cast<BYTE*>(&info->range) + at, &v, 4);
}

// A null context gives a null table. The loops below test the row pointer as well as its control
// id, because a row with control id 0 ends the table.
TBLimitEntry* Table(ModelContext* ctx) { return ctx ? ctx->tbLimitTable : nullptr; }

}  // namespace

// A null record, a zeroed one or an unknown number all come out as kTBLenNone: 103 stays 103,
// while 0 and 250 both give 104. Callers therefore need only one comparison to learn that no
// length rule applies.
DWORD TBLimit_LengthType(const TBLimitInfo* info) {
  const DWORD t = info ? RangeWord(info, kLengthTypeAt) : kTBLenNone;
  return t >= kTBLenChars && t <= kTBLenUtf8Bytes ? t : kTBLenNone;
}
// The raw word, whatever the length type is. It means something only when TBLimit_LengthType is
// not kTBLenNone, which callers test themselves.
DWORD TBLimit_MinLength(const TBLimitInfo* info) { return info ? RangeWord(info, kMinLengthAt) : 0; }
DWORD TBLimit_MaxLength(const TBLimitInfo* info) { return info ? RangeWord(info, kMaxLengthAt) : 0; }

// ---------------------------------------------------------------------------
// Loading.

namespace {

// The info owns its four character tables, so they go first, while the pointers to them can still
// be read. Null is accepted because a row may have no limit yet.
void FreeInfo(TBLimitInfo* info) {
  if (!info) return;
  for (TBLimitCharTable& t : info->tables) CtxHeap_Free(t.chars);
  CtxHeap_Free(info);
}

// Reads `n` bytes at `at` when they lie before `end` (the node's end);
// what lies beyond stays zero.
bool ReadWithin(QmdFile* file, DWORD at, DWORD n, DWORD end, void* out) {
  // `at <= end` has to come first: the values are unsigned, so with at = 100 and end = 90 the
  // difference would wrap to a huge number and pass the size test.
  return at <= end && end - at >= n && Qmd_ReadBytes(file, at, n, out);
}

// Walks the node in order: the range record, four character tables of mode, count and characters,
// then the two check records. Each table's length depends on its count, so `at` must advance
// exactly. Nothing here clears `info`; fields that are not reached keep what the allocation held.
void LoadInfo(QmdFile* file, DWORD node, DWORD end, TBLimitInfo* info) {
  DWORD at = node + QMD_INLINE_AT;
  ReadWithin(file, at, sizeof info->range, end, &info->range);
  at += sizeof info->range;
  for (int c = 0; c < 4; ++c) {
    TBLimitCharTable& t = info->tables[c];
    // Without this table's count the start of the next one is unknown, so loading stops. A mode of
    // 0 leaves the class unchecked.
    if (!ReadWithin(file, at, 4, end, &t.mode) || !ReadWithin(file, at + 4, 4, end, &t.count)) {
      t.mode = t.count = 0;
      return;
    }
    at += 8;
    // Symbols are stored as UTF-16 units, the other classes as bytes. A double-byte character
    // takes two bytes, so it adds 2 to its table's count.
    const DWORD unit = c == kTBSymbols ? 2 : 1;
    // A count is good only for characters that lie in the node.
    const DWORD room = at < end ? (end - at) / unit : 0;
    // This bound also keeps the multiplication below from wrapping: a symbol count of 0x80000001
    // times 2 would become 2 in a DWORD. With 9 bytes left, at most 4 symbols are accepted.
    if (t.count > room) {
      t.mode = t.count = 0;
      return;
    }
    const DWORD bytes = t.count * unit;
    if (t.count) {
      t.chars = static_cast<BYTE*>(CtxHeap_Alloc(bytes));
      // The mode stays set when the characters cannot be had, so an allowing table then refuses
      // its whole class and a denying one refuses nothing.
      if (!t.chars || !Qmd_ReadBytes(file, at, bytes, t.chars)) {
        CtxHeap_Free(t.chars);
        t.chars = nullptr;
        t.count = 0;  // a table that cannot be had counts as empty
      }
    }
    // Moves past the characters even when they could not be loaded, so that the next table is
    // still found.
    at += bytes;
  }
  ReadWithin(file, at, sizeof info->check, end, &info->check);
  ReadWithin(file, at + sizeof info->check, sizeof info->lengthCheck, end, &info->lengthCheck);
}

}  // namespace

// Builds a complete new limit for each row before the old one is replaced. A row whose node is
// missing, or whose allocation fails, keeps the limit it had.
void TBLimit_LoadFor(ModelContext* ctx, QmdFile* file, const CmnDevCap* cap) {
  TBLimitEntry* rows = Table(ctx);
  if (!rows || !file) return;
  for (TBLimitEntry* r = rows; r->controlId; ++r) {
    // The row's name may fill all 64 bytes without a NUL. The zeroed 65th byte ends the string in
    // that case.
    char name[65] = {};
    std::memcpy(name, r->name, 64);
    const DWORD node = Qmd_FindNode(file, name);
    QmdNodeHeader h{};
    if (!Qmd_ReadNodeHeader(file, node, &h)) continue;
    auto* info = static_cast<TBLimitInfo*>(CtxHeap_Alloc(sizeof(TBLimitInfo)));
    // `next` is believed only when it lies after this node and inside the block. Any other value
    // makes the block's end the bound, so LoadInfo never gets an end before the node because of a
    // bad link.
    if (!info) continue;
    // The node's data ends where the next node begins (or with the block).
    const DWORD end = h.next > node && h.next < file->blockSize ? h.next : file->blockSize;
    LoadInfo(file, node, end, info);
    // The user paper size follows the model's custom size range.
    if (cap && (r->controlId == 1555 || r->controlId == 1559)) {
      SIZE least{}, most{};
      Paper_GetCustomSizeRange(nullptr, nullptr, cap, &least, &most);
      const bool width = r->controlId == 1555;
      info->range.minimum = width ? least.cx : least.cy;
      info->range.maximum = width ? most.cx : most.cy;
    }
    // Frees the limit of an earlier load, so pointers that TBLimit_Find gave out before a reload
    // must not be used after it.
    FreeInfo(r->limit);
    r->limit = info;
  }
}

void TBLimit_Load(QmdFile* file, CmnDevCap* cap) { TBLimit_LoadFor(Ctx_Current(), file, cap); }

void TBLimit_FreeFor(ModelContext* ctx) {
  for (TBLimitEntry* r = Table(ctx); r && r->controlId; ++r) {
    // Clearing the pointer after the free makes a second call harmless and lets TBLimit_Find
    // report the limit as missing.
    FreeInfo(r->limit);
    r->limit = nullptr;
  }
}

void TBLimit_Free() { TBLimit_FreeFor(Ctx_Current()); }

// Null has two meanings: the control is not in the table, or its row has no limit. Only the second
// is reported as a miss. The table keeps ownership of the result, which lasts until the next load
// or free.
TBLimitInfo* TBLimit_Find(int32_t controlId, const CodePlace& where) {
  for (TBLimitEntry* r = Table(Ctx_Current()); r && r->controlId; ++r)
    if (r->controlId == controlId) {
      if (!r->limit) {
        char name[65] = {};
        std::memcpy(name, r->name, 64);
        Lookup_Miss("limits", name, where);
      }
      return r->limit;
    }
  return nullptr;
}

TBLimitEntry* TBLimit_FindByName(ModelContext* ctx, const char* name) {
  if (!name) return nullptr;
  // Returns the row even when its limit is null, and reports no miss, so callers must test `limit`
  // themselves.
  for (TBLimitEntry* r = Table(ctx); r && r->controlId; ++r) {
    char row[65] = {};
    std::memcpy(row, r->name, 64);
    if (Keyword_EqualsNoCase(row, name)) return r;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Units and values.

LONG TBLimit_ConvertLimit(int storedUnit, int displayUnit, int which, LONG value) {
  // Only tenths of a millimetre are ever converted, and only to units 1, 3 and 4. Every other
  // combination returns the value as it is, including a plain stored value. kTBNoLimit gets no
  // special treatment here, so callers that allow it test for it first.
  if (storedUnit != 2 || displayUnit == 2 || (displayUnit != 1 && displayUnit != 3 && displayUnit != 4)) return value;
  const bool negative = value < 0;
  // The arithmetic runs on the magnitude in 64 bits: the negation of the lowest LONG does not fit
  // 32 bits, and neither does a large value times 1000.
  const int64_t a = negative ? -int64_t{value} : int64_t{value};
  // Rounding up the magnitude moves a positive minimum and a negative
  // maximum inwards; truncating does the same for the others.
  const bool inward = which == 1 || which == 2;
  // For a stored 1005 (100.5 mm) shown in whole millimetres, a minimum becomes 101 and a maximum
  // 100. A minimum of -1005 has its magnitude truncated and becomes -100, which is again inside
  // the range.
  const bool up = (which == 1 && !negative) || (which == 2 && negative);
  int64_t r;
  if (displayUnit == 1) {
    r = !inward ? (a + 5) / 10 : up ? (a + 9) / 10 : a / 10;
  } else {
    // An inch is 254 tenths of a millimetre. A minimum of 1000 in 0.01 inch is (100000 + 253) /
    // 254 = 394, and a maximum of 1000 is 100000 / 254 = 393.
    const int64_t m = displayUnit == 3 ? 100 : 1000;
    r = !inward ? (a * m + 127) / 254 : up ? (a * m + 253) / 254 : a * m / 254;
  }
  if (negative) r = -r;
  if (r > INT32_MAX) r = INT32_MAX;
  // The floor is one above the lowest LONG because that lowest value is kTBNoLimit, and a
  // converted limit must not turn into "no limit".
  if (r < INT32_MIN + 1) r = INT32_MIN + 1;
  return static_cast<LONG>(r);
}

namespace {

// A decimal text as a whole number of 10^-decimals units; further digits are
// dropped.
LONG ParseFixed(const char16_t* text, int decimals) {
  // Null, empty and non-numeric texts all give 0. Reading stops at the first character that does
  // not fit, so "12abc" is 12. With two decimals "-8.275" collects 827, drops the 5 and gives
  // -827.
  if (!text) return 0;
  while (*text == u' ') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  int64_t v = 0;
  // Once v reaches 100000000000 further whole digits are ignored. That is already beyond a LONG,
  // so the result still saturates below, and the later scaling by up to 1000 cannot overflow 64
  // bits.
  for (; *text >= u'0' && *text <= u'9'; ++text)
    if (v < 100000000000LL) v = v * 10 + (*text - u'0');
  int got = 0;
  if (*text == u'.') {
    ++text;
    for (; *text >= u'0' && *text <= u'9'; ++text)
      if (got < decimals) v = v * 10 + (*text - u'0'), ++got;
  }
  // Fills up missing decimals, so "8" and "8.0" both become 800 with two decimals.
  for (; got < decimals; ++got) v *= 10;
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<LONG>(v);
}

std::u16string Fixed(LONG value, int decimals) {
  // Works for one to three decimals; every value other than 1 and 2 is scaled by 1000.
  const int64_t scale = decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
  const int64_t mag = value < 0 ? -int64_t{value} : value;
  // The sign is written apart from the whole part, which would otherwise lose it: -5 with one
  // decimal has the whole part 0 and must read "-0.5".
  std::string s = (value < 0 ? "-" : "") + std::to_string(mag / scale) + ".";
  std::string frac = std::to_string(mag % scale);
  // Pads the fraction with zeros on the left: 805 with two decimals leaves 5, which becomes "05"
  // and gives "8.05" instead of "8.5".
  s += std::string(static_cast<size_t>(decimals) - frac.size(), '0') + frac;
  return std::u16string(s.begin(), s.end());
}

std::u16string Int(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// A value already in the display unit, as the control shows it.
std::u16string DisplayText(LONG v, int displayUnit) {
  // Each unit gets as many decimals as TBLimit_ParseValue reads for it. Whole millimetres and
  // plain numbers share the default.
  switch (displayUnit) {
    case 2: return Fixed(v, 1);
    case 3: return Fixed(v, 2);
    case 4: return Fixed(v, 3);
    default: return Int(v);
  }
}

// A sign, a point or a space makes this false, and so does an empty text. Fields not declared
// numeric are therefore range-checked only when they hold a plain unsigned number.
bool AllDigits(const std::u16string& t) {
  if (t.empty()) return false;
  for (char16_t c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

LONG TBLimit_ParseValue(const char16_t* text, int displayUnit) {
  switch (displayUnit) {
    // Whole millimetres drop the fraction, so "100.7" is read as 1007 tenths and compared as 100.
    case 1: return ParseFixed(text, 1) / 10;
    case 2: return ParseFixed(text, 1);
    case 3: return ParseFixed(text, 2);
    case 4: return ParseFixed(text, 3);
    default: return ParseFixed(text, 0);
  }
}

std::u16string TBLimit_FormatValue(LONG value, int storedUnit, int displayUnit) {
  // A plain stored value ignores the display unit altogether.
  if (storedUnit != 2) return Int(value);
  switch (displayUnit) {
    case 1: return Int(value / 10);
    case 2: return Fixed(value, 1);
    // A stored 1000 gives (100000 + 127) / 254 = 394, shown as "3.94". The rounding is not
    // directed, so a maximum formatted here may fail TBLimit_CheckMax; ClampNumber converts with
    // TBLimit_ConvertLimit for that reason.
    case 3: return Fixed(static_cast<LONG>((int64_t{value} * 100 + 127) / 254), 2);
    case 4: return Fixed(static_cast<LONG>(int64_t{value} * 1000 / 254), 3);
    default: return {};
  }
}

BOOL TBLimit_CheckMin(const char16_t* text, int storedUnit, int displayUnit, LONG minimum) {
  // Must precede the conversion, which would treat the marker as an ordinary negative number.
  if (minimum == kTBNoLimit) return TRUE;
  // Text and limit meet in the display unit. With a stored minimum of 1000 shown in 0.01 inch the
  // limit is 394, so "3.93" fails and "3.94" passes.
  return TBLimit_ParseValue(text, displayUnit) >= TBLimit_ConvertLimit(storedUnit, displayUnit, 1, minimum);
}

BOOL TBLimit_CheckMax(const char16_t* text, int storedUnit, int displayUnit, LONG maximum) {
  if (maximum == kTBNoLimit) return TRUE;
  // The same stored 1000 as a maximum converts to 393, so here "3.94" fails and "3.93" passes.
  return TBLimit_ParseValue(text, displayUnit) <= TBLimit_ConvertLimit(storedUnit, displayUnit, 2, maximum);
}

BOOL TBLimit_CheckRange(const char16_t* text, int storedUnit, int displayUnit, LONG minimum, LONG maximum) {
  return TBLimit_CheckMin(text, storedUnit, displayUnit, minimum) &&
         TBLimit_CheckMax(text, storedUnit, displayUnit, maximum);
}

// ---------------------------------------------------------------------------
// Characters.

namespace {

// The ANSI form of one character (1 or 2 bytes; 0 when it has none).
int AnsiOf(char16_t c, unsigned char out[2]) {
  char buf[8] = {};
  // CP_ACP makes the result depend on the system's ANSI code page, so the same character can take
  // one byte on one system and two on another.
  const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, buf, sizeof buf, nullptr, nullptr);
  out[0] = static_cast<unsigned char>(buf[0]);
  out[1] = n > 1 ? static_cast<unsigned char>(buf[1]) : 0;
  return n;
}

// Only ASCII letters and digits have classes of their own. Spaces, punctuation and accented
// letters below 256 count as symbols, and everything from 256 up as double-byte, whatever its
// length in the code page.
TBCharClass ClassOf(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return kTBLetters;
  if (c >= u'0' && c <= u'9') return kTBDigits;
  return c < 256 ? kTBSymbols : kTBDoubleByte;
}

bool InTable(const TBLimitCharTable& t, TBCharClass cls, char16_t c) {
  // An empty table contains nothing: in allow mode the whole class is then refused, in deny mode
  // none of it.
  if (!t.chars) return false;
  switch (cls) {
    case kTBLetters:
    case kTBDigits:
      // The comparison is exact, so upper and lower case letters need separate entries.
      for (DWORD i = 0; i < t.count; ++i)
        if (t.chars[i] == c) return true;
      return false;
    case kTBSymbols:
      for (DWORD i = 0; i < t.count; ++i) {
        char16_t u;
        // The table is a byte buffer, so each UTF-16 unit is copied out of it instead of being
        // read through a cast.
        std::memcpy(&u, t.chars + 2 * i, 2);
        if (u == c) return true;
      }
      return false;
    case kTBDoubleByte: {
      unsigned char b[2];
      AnsiOf(c, b);
      // Steps through lead and trail byte pairs; `i + 1 < t.count` leaves out an odd last byte. A
      // character with a one-byte form has b[1] = 0 and matches only a pair whose second byte is
      // 0.
      for (DWORD i = 0; i + 1 < t.count; i += 2)
        if (t.chars[i] == b[0] && t.chars[i + 1] == b[1]) return true;
      return false;
    }
  }
  return false;
}

}  // namespace

int TBLimit_FilterChars(const TBLimitInfo* info, std::u16string& text) {
  if (!info) return 0;
  int removed = 0;
  // A character belongs to exactly one class, so at most one pass can remove it and the order of
  // the passes does not matter. The text is changed in place; callers that only want to test it
  // pass a copy.
  for (int c = 0; c < 4; ++c) {
    const TBLimitCharTable& t = info->tables[c];
    if (t.mode != kTBModeAllow && t.mode != kTBModeDeny) continue;
    std::u16string kept;
    for (char16_t ch : text) {
      // One comparison serves both modes. With digits "0123" allowed, '7' is not in the table and
      // the mode is not deny: false equals false, so it is forbidden. With the same table denied,
      // '1' gives true on both sides and is forbidden too.
      const bool forbidden = ClassOf(ch) == c && (InTable(t, static_cast<TBCharClass>(c), ch) == (t.mode == kTBModeDeny));
      if (forbidden)
        ++removed;
      else
        kept.push_back(ch);
    }
    text.swap(kept);
  }
  return removed;
}

namespace {
int AnsiBytes(char16_t c) {
  // Characters below 256 count as one byte without asking the code page. A character with no ANSI
  // form also counts as one.
  if (c < 256) return 1;
  unsigned char b[2];
  return AnsiOf(c, b) >= 2 ? 2 : 1;
}
int Utf8Bytes(char16_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

template <typename Count>
std::u16string Cut(const std::u16string& text, int limit, Count count) {
  int total = 0;
  size_t n = 0;
  for (; n < text.size(); ++n) {
    // Stops at the first character that does not fit, so none is split and no later, shorter one
    // is taken. A UTF-8 limit of 5 on "aé€" takes 1 + 2 bytes and stops before the 3 of the euro
    // sign. A limit of zero or less gives an empty text.
    if (total + count(text[n]) > limit) break;
    total += count(text[n]);
  }
  return text.substr(0, n);
}
}  // namespace

int TBLimit_CountAnsiBytes(const char16_t* text) {
  int n = 0;
  // Null counts as empty, and counting ends after 1024 characters even when no NUL has been met.
  for (int i = 0; text && i < 1024 && text[i]; ++i) n += AnsiBytes(text[i]);
  return n;
}

int TBLimit_CountUtf8Bytes(const char16_t* text) {
  int n = 0;
  for (; text && *text; ++text) n += Utf8Bytes(*text);
  return n;
}

std::u16string TBLimit_CutAnsiBytes(const std::u16string& text, int limit) { return Cut(text, limit, AnsiBytes); }
std::u16string TBLimit_CutUtf8Bytes(const std::u16string& text, int limit) { return Cut(text, limit, Utf8Bytes); }

// ---------------------------------------------------------------------------
// Dialog checks.

namespace {

constexpr int kTextUnits = 1024;  // 1023 characters and the NUL
constexpr size_t kMessageUnits = 290;
constexpr size_t kBodyUnits = 870;

// Message n of the model's message texts; empty when it has none.
std::u16string Message(DWORD number) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || !ctx->messageStrBlock) return {};
  auto* block = static_cast<LPCWSTR>(GlobalLock(ctx->messageStrBlock));
  std::u16string s;
  if (block) {
    const DWORD len = Ctx_TextEntryLength(block, number);
    // The entry points into the locked block, so it has to be copied before the unlock. Texts are
    // cut to 289 characters.
    s.assign(Ctx_TextEntry(block, number), len < kMessageUnits - 1 ? len : kMessageUnits - 1);
    GlobalUnlock(ctx->messageStrBlock);
  }
  return s;
}

std::u16string ControlText(HWND dialog, int id) {
  // The zeroed buffer reads as an empty text when the call fails. Longer texts arrive cut to 1023
  // characters.
  char16_t buf[kTextUnits] = {};
  GetDlgItemTextW(dialog, id, buf, kTextUnits);
  return buf;
}

void ReplaceLineBreaks(std::u16string& s) {
  // Message texts hold a line break as a backslash and an n. Writing a space and a newline over
  // the two keeps the length, so nothing has to be shifted. The `i + 1` form also copes with an
  // empty text.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == u'\\' && s[i + 1] == u'n') s[i] = u' ', s[i + 1] = u'\n';
}

int ShowMessage(HWND dialog, int controlId, const std::u16string& caption, std::u16string body) {
  ReplaceLineBreaks(body);
  if (body.size() >= kBodyUnits) body.resize(kBodyUnits - 1);
  MessageBoxW(dialog, body.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
  // The box is modal, so the focus moves only after the user has closed it. The result is always
  // 0, which lets the checks return this call directly as their refusal.
  SetFocus(GetDlgItem(dialog, controlId));
  return 0;
}

// The minimum or maximum as the range message shows it.
std::u16string LimitText(LONG value, int which, int storedUnit, int displayUnit) {
  // A missing limit still yields a text, since the range format needs both. It also keeps the
  // lowest LONG away from the negation below.
  if (value == kTBNoLimit) return u" ";
  if (storedUnit == 2 && displayUnit == 1) {
    const LONG mm = TBLimit_ConvertLimit(storedUnit, displayUnit, which, value);
    // A limit that whole millimetres cannot show exactly also shows its
    // exact value.
    if (int64_t{mm} * 10 != value) {
      const LONG mag = value < 0 ? -value : value;
      // A minimum of 1005 reads "101(100.5)": the smallest whole millimetre accepted, then the
      // stored limit. The sign is added by hand because -5 would lose it in the division by 10.
      return Int(mm) + u"(" + (value < 0 ? u"-" : u"") + Int(mag / 10) + u"." + Int(mag % 10) + u")";
    }
    return Int(mm);
  }
  const LONG v = TBLimit_ConvertLimit(storedUnit, displayUnit, which, value);
  switch (displayUnit) {
    case 2: return Fixed(v, 1);
    case 3: return Fixed(v, 2);
    case 4: return Fixed(v, 3);
    default: return Int(v);
  }
}

// Serves each refusal of a strict check, including a forbidden character or a missing text, and
// not just a number out of range. The limits are shown as the checks convert them, so the user
// sees values that pass.
int ShowRangeError(HWND dialog, int controlId, const TBLimitInfo* info, int storedUnit, int displayUnit) {
  const std::u16string caption = Message(info->check.caption);
  std::u16string body = Message(info->check.text);
  const std::u16string minText = LimitText(info->range.minimum, 1, storedUnit, displayUnit);
  const std::u16string maxText = LimitText(info->range.maximum, 2, storedUnit, displayUnit);
  const std::u16string format =
      Message(displayUnit == 3 || displayUnit == 4 ? info->check.formatInch : info->check.formatMm);
  // The format is model data: only a format that takes exactly the two texts
  // is used.
  WCHAR range[kTextUnits];
  if (vx::FormatChecked(range, kTextUnits, format.c_str(), {minText.c_str(), maxText.c_str()}) > 0) body += range;
  return ShowMessage(dialog, controlId, caption, body);
}

int ShowLengthError(HWND dialog, int controlId, const TBLimitInfo* info, int minimum, int maximum) {
  const std::u16string caption = Message(info->lengthCheck.caption);
  std::u16string body = Message(info->lengthCheck.text);
  // The lengths are added only when the record names a caption. The length check keeps its format
  // in formatMm, as it has no units to choose between.
  if (info->lengthCheck.caption) {
    const std::u16string format = Message(info->lengthCheck.formatMm);
    WCHAR lengths[kTextUnits];
    if (vx::FormatChecked(lengths, kTextUnits, format.c_str(), {minimum, maximum}) > 0) body += lengths;
  }
  return ShowMessage(dialog, controlId, caption, body);
}

int EffectiveMax(const TBLimitInfo* info, int defaultLength) {
  const int field = static_cast<int>(TBLimit_MaxLength(info));
  // The smaller of the caller's and the model's length wins: 32 and 20 give 20. A caller's length
  // of 0 therefore gives a maximum of 0, not an unlimited one.
  return defaultLength < field ? defaultLength : field;
}

int TextCount(DWORD type, const std::u16string& text) {
  switch (type) {
    case kTBLenChars: return static_cast<int>(text.size());
    case kTBLenAnsiBytes: return TBLimit_CountAnsiBytes(text.c_str());
    case kTBLenUtf8Bytes: return TBLimit_CountUtf8Bytes(text.c_str());
    default: return 0;
  }
}

struct Selection {
  DWORD start = 0, end = 0;
};
Selection SaveSelection(HWND edit) {
  Selection s;
  // The positions are taken through the pointers because the message's return value holds only 16
  // bits for each.
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
  return s;
}
void RestoreSelection(HWND edit, Selection s, DWORD back = 0) {
  // `back` moves the selection left by the number of characters removed, stopping at 0: a caret at
  // 5 goes to 4 after one removal. This is needed because setting a control's text loses its
  // selection.
  s.start = s.start > back ? s.start - back : 0;
  s.end = s.end > back ? s.end - back : 0;
  SendMessageW(edit, EM_SETSEL, s.start, s.end);
}

// Returns 0 only after a message has been shown. A strict field refuses and leaves its text alone,
// a filtering field has its text corrected, and in both an overlong text is cut without a message.
int CheckText(HWND dialog, int controlId, int numeric, int storedUnit, int displayUnit, int defaultLength) {
  const TBLimitInfo* info = TBLimit_Find(controlId);
  if (!info || info->check.kind == kTBCheckNone) return 1;
  const DWORD type = TBLimit_LengthType(info);
  const int maximum = type == kTBLenNone ? 0 : EffectiveMax(info, defaultLength);
  const int minimum = type == kTBLenNone ? 0 : static_cast<int>(TBLimit_MinLength(info));
  HWND edit = GetDlgItem(dialog, controlId);
  std::u16string text = ControlText(dialog, controlId);
  if (!text.empty()) {
    const Selection sel = SaveSelection(edit);
    std::u16string filtered = text;
    const int removed = TBLimit_FilterChars(info, filtered);
    if (removed) {
      if (info->check.kind == kTBCheckStrict) return ShowRangeError(dialog, controlId, info, storedUnit, displayUnit);
      if (info->check.kind == kTBCheckFilter) {
        SetDlgItemTextW(dialog, controlId, filtered.c_str());
        RestoreSelection(edit, sel, static_cast<DWORD>(removed));
        // The length check below must see the text that the control now holds.
        text = filtered;
      }
    } else if (info->check.kind == kTBCheckStrict && (numeric || AllDigits(text)) &&
               !TBLimit_CheckRange(text.c_str(), storedUnit, displayUnit, info->range.minimum, info->range.maximum)) {
      return ShowRangeError(dialog, controlId, info, storedUnit, displayUnit);
    }
  } else if (info->check.kind == kTBCheckStrict && minimum >= 1) {
    // A strict field treats an empty text as an error only when its length rule asks for at least
    // one character; without a length type the minimum is 0.
    return ShowRangeError(dialog, controlId, info, storedUnit, displayUnit);
  }
  if (type != kTBLenNone && TextCount(type, text) > maximum) {
    // The selection is read again because the filtering above may have changed both the text and
    // the caret.
    const Selection sel = SaveSelection(edit);
    // A negative maximum is taken as 0 here, since as a size_t it would become huge and cut
    // nothing.
    std::u16string cut = type == kTBLenChars       ? text.substr(0, static_cast<size_t>(maximum < 0 ? 0 : maximum))
                         : type == kTBLenAnsiBytes ? TBLimit_CutAnsiBytes(text, maximum)
                                                   : TBLimit_CutUtf8Bytes(text, maximum);
    SetDlgItemTextW(dialog, controlId, cut.c_str());
    RestoreSelection(edit, sel);
  }
  return 1;
}

// Corrects a number instead of refusing it, so it returns 1 on every path and shows no message.
int ClampNumber(HWND dialog, int controlId, int numeric, int storedUnit, int displayUnit) {
  const TBLimitInfo* info = TBLimit_Find(controlId);
  if (!info || info->check.kind == kTBCheckNone) return 1;
  const std::u16string text = ControlText(dialog, controlId);
  if (text.empty()) return 1;
  HWND edit = GetDlgItem(dialog, controlId);
  const Selection sel = SaveSelection(edit);
  std::u16string copy = text;
  // A text with forbidden characters is not a number to clamp; it stays as typed.
  if (TBLimit_FilterChars(info, copy)) return 1;
  if (!numeric && !AllDigits(text)) return 1;
  // A clamped value is the limit as the display unit shows it inside the
  // range, so the new text passes the same test.
  auto limitText = [&](LONG limit, int which) {
    // The replacement uses the same inward conversion as the checks. A stored maximum of 1000 in
    // 0.01 inch becomes "3.93", whereas TBLimit_FormatValue would give "3.94", which
    // TBLimit_CheckMax refuses.
    if (storedUnit != 2) return TBLimit_FormatValue(limit, storedUnit, displayUnit);
    return displayUnit == 1 || displayUnit == 3 || displayUnit == 4
               ? DisplayText(TBLimit_ConvertLimit(storedUnit, displayUnit, which, limit), displayUnit)
               : TBLimit_FormatValue(limit, storedUnit, displayUnit);
  };
  std::u16string replacement;
  if (!TBLimit_CheckMin(text.c_str(), storedUnit, displayUnit, info->range.minimum))
    replacement = limitText(info->range.minimum, 1);
  else if (!TBLimit_CheckMax(text.c_str(), storedUnit, displayUnit, info->range.maximum))
    replacement = limitText(info->range.maximum, 2);
  // Empty means that the number was in range, or that the units give no text for the limit. The
  // control is left alone in both cases.
  if (!replacement.empty()) {
    SetDlgItemTextW(dialog, controlId, replacement.c_str());
    RestoreSelection(edit, sel);
  }
  return 1;
}

int CheckLength(HWND dialog, int controlId, int numeric, int defaultLength) {
  const TBLimitInfo* info = TBLimit_Find(controlId);
  if (!info || info->check.kind == kTBCheckNone) return 1;
  const DWORD type = TBLimit_LengthType(info);
  // A numeric field, or one with both range limits set, is governed by its values and not by the
  // length of its text.
  if (numeric || (info->range.minimum != kTBNoLimit && info->range.maximum != kTBNoLimit)) return 1;
  if (type == kTBLenNone) return 1;
  const int maximum = EffectiveMax(info, defaultLength);
  // A minimum counts only when the record also gives a maximum other than 0.
  const int minimum = TBLimit_MaxLength(info) ? static_cast<int>(TBLimit_MinLength(info)) : 0;
  const int count = TextCount(type, ControlText(dialog, controlId));
  if (count < minimum || count > maximum) return ShowLengthError(dialog, controlId, info, minimum, maximum);
  return 1;
}

}  // namespace

void TBLimit_SetEditLimit(HWND dialog, void*, int controlId, int defaultLength) {
  const TBLimitInfo* info = TBLimit_Find(controlId);
  if (info) {
    // With a record but no length type the control keeps its present limit, and `defaultLength` is
    // not used. EM_LIMITTEXT counts characters, so for the byte types it is only a coarse bound
    // and CheckText still has to cut.
    if (TBLimit_LengthType(info) != kTBLenNone)
      SendDlgItemMessageW(dialog, controlId, EM_LIMITTEXT, TBLimit_MaxLength(info), 0);
  } else if (defaultLength >= 1) {
    SendDlgItemMessageW(dialog, controlId, EM_LIMITTEXT, static_cast<WPARAM>(defaultLength), 0);
  }
}

int TBLimit_ShowRange(HWND dialog, void*, int controlId, int upDownId, int labelId, int storedUnit, int displayUnit) {
  const TBLimitInfo* info = TBLimit_Find(controlId);
  if (!info) return 0;
  const LONG lo = TBLimit_ConvertLimit(storedUnit, displayUnit, 1, info->range.minimum);
  const LONG hi = TBLimit_ConvertLimit(storedUnit, displayUnit, 2, info->range.maximum);
  const std::u16string lo_s = DisplayText(lo, displayUnit), hi_s = DisplayText(hi, displayUnit);
  // The longer of the two texts sets the limit: a range from 3.94 to 11.69 allows five characters.
  SendDlgItemMessageW(dialog, controlId, EM_LIMITTEXT, lo_s.size() > hi_s.size() ? lo_s.size() : hi_s.size(), 0);
  // The up-down control works on whole steps of the display unit, so that same range is set as 394
  // to 1169.
  SendDlgItemMessageW(dialog, upDownId, UDM_SETRANGE32, static_cast<WPARAM>(lo), static_cast<LPARAM>(hi));
  const std::u16string prefix = displayUnit == 1 || displayUnit == 2   ? u"mm "
                                : displayUnit == 3 || displayUnit == 4 ? u"inch "
                                                                       : u"";
  const std::u16string label = prefix + u"[" + lo_s + u"..." + hi_s + u"]";
  return SetDlgItemTextW(dialog, labelId, label.c_str());
}

int TBLimit_CheckNumberCtrl(HWND dialog, void*, int controlId, int numeric, int storedUnit, int displayUnit,
                            int defaultLength) {
  const TBLimitInfo* info = TBLimit_Find(controlId);
  // Only filtering fields are handled here; strict and clamped ones pass untouched and are dealt
  // with by TBLimit_CheckCtrl.
  if (!info || info->check.kind != kTBCheckFilter) return 1;
  return CheckText(dialog, controlId, numeric, storedUnit, displayUnit, defaultLength);
}

int TBLimit_CheckCtrl(HWND dialog, void*, int controlId, int numeric, int storedUnit, int displayUnit,
                      int defaultLength) {
  const TBLimitInfo* info = TBLimit_Find(controlId);
  if (!info) return 1;
  // The length comes first, and its refusal ends the check, so the user gets one message at a
  // time. After that only a strict field can still refuse, because ClampNumber always accepts.
  if (info->lengthCheck.kind == kTBCheckLength && !CheckLength(dialog, controlId, numeric, defaultLength)) return 0;
  if (info->check.kind == kTBCheckStrict)
    return CheckText(dialog, controlId, numeric, storedUnit, displayUnit, defaultLength);
  return ClampNumber(dialog, controlId, numeric, storedUnit, displayUnit);
}

int TBLimit_CheckCtrlRequired(HWND dialog, void* object, int controlId, int defaultLength) {
  TBLimitInfo* info = TBLimit_Find(controlId);
  // There is no record to alter, so the check accepts even an empty field.
  // TBLimit_CheckCtrlRequiredOrSay covers that case.
  if (!info) return TBLimit_CheckCtrl(dialog, object, controlId, 0, 0, 0, defaultLength);
  // The record is the table's own, not a copy, so what changes here is seen by every reader until
  // it is put back. Keep any new return out of the stretch between the change and the restore.
  const QmdRangeRecord range = info->range;
  const DWORD kind = info->lengthCheck.kind;
  // A minimum of 1 refuses an empty text in CheckLength, provided the record has a length type, a
  // maximum other than 0 and no closed value range. A strict field with a length type refuses it
  // in CheckText as well.
  SetRangeWord(info, kMinLengthAt, 1);
  info->lengthCheck.kind = kTBCheckLength;
  const int result = TBLimit_CheckCtrl(dialog, object, controlId, 0, 0, 0, defaultLength);
  info->range = range;
  info->lengthCheck.kind = kind;
  return result;
}

int TBLimit_CheckCtrlRequiredOrSay(HWND dialog, void* object, int controlId, int defaultLength, int emptyMessage) {
  // A refusal here has already shown its own message, so no second one follows.
  if (!TBLimit_CheckCtrlRequired(dialog, object, controlId, defaultLength)) return 0;
  // The length alone: the field may hold a secret.
  if (GetWindowTextLengthW(GetDlgItem(dialog, controlId)) > 0) return 1;
  return ShowMessage(dialog, controlId, Message(1), Message(static_cast<DWORD>(emptyMessage)));
}

int TBLimit_ShowRangeMessage(HWND dialog, int controlId, int storedUnit, int displayUnit) {
  const TBLimitInfo* info = TBLimit_Find(controlId);
  if (!info || (!info->check.caption && !info->check.text)) return 0;
  ShowRangeError(dialog, controlId, info, storedUnit, displayUnit);
  // 1 says that the message was shown, not that the field's value is acceptable.
  return 1;
}

// ---------------------------------------------------------------------------
// Checks of the exports.

namespace {

// Whether a field with the input limits `info` takes `text` whole: no
// character its tables refuse (a filtering field never lets one be typed)
// and a length within its limits.
int TakesText(const TBLimitInfo* info, const char16_t* text, int defaultMaxLength) {
  if (info->check.kind == kTBCheckNone) return 1;
  const DWORD type = TBLimit_LengthType(info);
  std::u16string t;
  // Reads at most 1023 characters, as many as ControlText takes from a control. A null text is
  // treated as empty.
  for (int i = 0; text && i < kTextUnits - 1 && text[i]; ++i) t.push_back(text[i]);
  if (!t.empty()) {
    std::u16string filtered = t;
    // One forbidden character refuses the whole text; the filtered copy is thrown away.
    if (TBLimit_FilterChars(info, filtered)) return 0;
  }
  if (type != kTBLenChars && type != kTBLenAnsiBytes) return 1;
  const int maximum = EffectiveMax(info, defaultMaxLength);
  const int minimum = static_cast<int>(TBLimit_MinLength(info));
  const int count = TextCount(type, t);
  // With a maximum of 20 and a minimum of 1, counts from 1 to 20 pass and an empty text is
  // refused. A minimum of 0 leaves the empty text acceptable.
  return count <= maximum && (minimum < 1 || count >= minimum) ? 1 : 0;
}

}  // namespace

int TBLimit_CheckString(const char* fieldName, const char16_t* text, int defaultMaxLength) {
  const TBLimitEntry* row = TBLimit_FindByName(Ctx_Current(), fieldName);
  // An unknown field name, or a row without a limit, accepts every text.
  return !row || !row->limit ? 1 : TakesText(row->limit, text, defaultMaxLength);
}

int TBLimit_FieldTakes(const TBTextField& field, const char16_t* text) {
  if (const TBLimitInfo* info = TBLimit_Find(field.controlId)) return TakesText(info, text, field.chars);
  // Without a record of the model the field keeps its own length.
  int count = 0;
  while (text && text[count]) ++count;
  // A field length below 1 means that there is no limit.
  return field.chars < 1 || count <= field.chars ? 1 : 0;
}

LONG TBLimit_FieldChars(const TBTextField& field) {
  const TBLimitInfo* info = TBLimit_Find(field.controlId);
  // For the byte length types the number is a count of bytes, not of characters.
  return info && TBLimit_LengthType(info) != kTBLenNone ? EffectiveMax(info, field.chars) : field.chars;
}

int TBLimit_CheckMinMaxFromString(const char* fieldName, const char16_t* text, int storedUnit, int displayUnit) {
  const TBLimitEntry* row = TBLimit_FindByName(Ctx_Current(), fieldName);
  // Without a record there is no range to break, so the value is accepted.
  if (!row || !row->limit) return 1;
  return TBLimit_CheckRange(text, storedUnit, displayUnit, row->limit->range.minimum, row->limit->range.maximum);
}

int Prc_TBLimit_CheckString_Impl(const char* fieldName, const char16_t* text, int defaultMaxLength, HANDLE printer) {
  // The check looks the field up in the current context's table, so the printer's instance has to
  // be selected before it and not after.
  Inst_SelectByPrinterHandle(printer);
  return TBLimit_CheckString(fieldName, text, defaultMaxLength);
}

int Prc_TBLimit_CheckMinMaxFromString_Impl(const char* fieldName, const char16_t* text, int storedUnit, int displayUnit,
                                      int, HANDLE printer) {
  Inst_SelectByPrinterHandle(printer);
  return TBLimit_CheckMinMaxFromString(fieldName, text, storedUnit, displayUnit);
}

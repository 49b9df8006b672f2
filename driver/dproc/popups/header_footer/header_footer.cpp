// The device's header/footer settings and what the detail list shows.
#include "header_footer/header_footer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "records/sheet_state.h"
#include "stamp/stamp_popups.h"

namespace {

using hf_answer::Field;

// A field's text: up to its first NUL, never beyond its width or the
// answer's end.
std::string_view FieldText(const uint8_t* entry, size_t entryBytes, Field f) {
  // An entry cut short by the end of the answer yields empty text for the fields it lacks. Those
  // then read as off, as format 0 or as an empty string.
  if (f.at >= entryBytes) return {};
  const size_t width = std::min(f.width, entryBytes - f.at);
  const char* text = reinterpret_cast<const char*>(entry + f.at);
  return std::string_view(text, strnlen(text, width));
}

// The comparison is exact, so "on", "ON" and an empty field all count as off.
bool IsOn(std::string_view text) { return text == "On"; }

// UTF-8 into `out` of `capacity` characters, cut to capacity - 1 without
// leaving half a surrogate pair; the rest zeroed.
void Utf8Into(std::string_view text, char16_t* out, size_t capacity) {
  std::memset(out, 0, capacity * sizeof(char16_t));
  if (text.empty()) return;
  // UTF-16 never needs more units than the UTF-8 text has bytes, so the conversion cannot run out
  // of room.
  std::u16string wide(text.size() + 1, u'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  if (n <= 0) return;
  size_t keep = std::min(static_cast<size_t>(n), capacity - 1);
  // With a capacity of 4 and two letters followed by a surrogate pair, n is 4 and keep is 3. The
  // third unit is the pair's first half, so keep drops to 2.
  if (keep > 0 && keep < static_cast<size_t>(n) && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF) --keep;
  std::memcpy(out, wide.data(), keep * sizeof(char16_t));
}

// Gives the index, so "Date3" becomes 2. An unknown or empty text becomes 0, the same as "Date1".
uint16_t DateFormatOf(std::string_view t) {
  static const char* const kNames[] = {"Date1", "Date2", "Date3", "Date4", "Date5"};
  for (uint16_t i = 0; i < 5; ++i)
    if (t == kNames[i]) return i;
  return 0;
}

// Here 0 means no time at all: HeaderFooter_DateTimeText then leaves the time out.
uint16_t TimeFormatOf(std::string_view t) { return t == "Time1" ? 1 : t == "Time2" ? 2 : 0; }

}  // namespace

// A missing context, table or key gives an empty string. The text is read up to its NUL or the end
// of the field.
std::u16string HeaderFooter_Text(ModelContext* ctx, const char* key, const CodePlace& where) {
  ControlTextRecord* table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_HeaderFooterEdit) : nullptr;
  const ControlTextRecord* r = table ? CtlText_ReadByKey(table, key, where) : nullptr;
  if (!r) return {};
  size_t n = 0;
  while (n < std::size(r->text) && r->text[n]) ++n;
  return std::u16string(r->text, n);
}

namespace {

// The display text of the entry of an option-text list with `value`;
// false when the list has none.
bool ListText(ModelContext* ctx, BuiltinList list, int value, std::u16string* text) {
  auto* bytes = static_cast<uint8_t*>(ctx ? Ctx_List(ctx, list) : nullptr);
  if (!bytes) return false;
  // Bounds the walk should a list lack its end mark.
  for (int guard = 0; guard < 256; ++guard) {
    const auto* r = reinterpret_cast<const OptionTextRecord*>(bytes);
    // An empty keyword ends the list. A size below the record's own is refused as well, since a
    // size of 0 would never move the walk forward.
    if (!r->head.keyword[0] || r->head.size < sizeof(OptionTextRecord)) return false;
    if (r->head.value == value) {
      size_t n = 0;
      while (n < std::size(r->text) && r->text[n]) ++n;
      *text = std::u16string(r->text, n);
      return true;
    }
    // Records are stepped over by their stored size, which may exceed the structure read here.
    bytes += r->head.size;
  }
  return false;
}

}  // namespace

// Rebuilds the settings table and the selection list from one answer. It returns true when the
// device has no settings, which includes a null context and an answer too short to hold its count.
bool HeaderFooter_TakeAnswer(ModelContext* ctx, const uint8_t* answer, size_t bytes) {
  if (!ctx) return true;
  // The list's texts as the model gave them, without device marks.
  auto* list = static_cast<uint8_t*>(Ctx_List(ctx, BL_HFE_SelectDevSetting));
  const auto* saved = static_cast<const uint8_t*>(Ctx_List(ctx, BL_UserHeaderFooterDeviceSettingList));
  const size_t listBytes = std::min(BuiltinList_Bytes(kBuiltinLists[BL_HFE_SelectDevSetting]),
                                    BuiltinList_Bytes(kBuiltinLists[BL_UserHeaderFooterDeviceSettingList]));
  // Undoes the names and marks of an earlier answer, so an entry that is now off shows the model's
  // own text again. The smaller of the two list sizes is copied, which keeps within both.
  if (list && saved) std::memcpy(list, saved, listBytes);

  int16_t count = 0;
  if (answer && bytes >= 2) std::memcpy(&count, answer, 2);
  // Decided by the announced count alone. Three entries that are all off still give false.
  const bool none = count <= 0;
  HeaderFooterDevSetting* table = ctx->headerFooterDevSettings;
  // Entries the answer does not hold are not the device's any more.
  const int taken = std::clamp<int>(count, 0, kHeaderFooterDevSettings);
  for (int i = taken; i < kHeaderFooterDevSettings; ++i) table[i] = HeaderFooterDevSetting{};

  uint8_t* item = list;
  // List rows and answer entries are paired by position. When the rows run out, renaming stops but
  // the settings are still read.
  bool renaming = list != nullptr;
  for (int i = 0; i < taken; ++i) {
    HeaderFooterDevSetting& s = table[i];
    s.bEnabled = 0;
    const size_t at = hf_answer::kEntriesAt + static_cast<size_t>(i) * hf_answer::kEntryBytes;
    OptionTextExRecord* entry = nullptr;
    if (renaming) {
      entry = reinterpret_cast<OptionTextExRecord*>(item);
      if (!entry->head.keyword[0] || entry->head.size < sizeof(OptionTextExRecord)) {
        renaming = false;
        entry = nullptr;
      } else {
        // Moved on before the entry's state is known, so an entry that is off still uses up its
        // row and the later ones stay paired.
        item += entry->head.size;
      }
    }
    // The count may promise more entries than the bytes hold. Such an entry stays disabled.
    if (at >= bytes) continue;
    const uint8_t* e = answer + at;
    const size_t room = std::min(hf_answer::kEntryBytes, bytes - at);
    if (!IsOn(FieldText(e, room, hf_answer::kState))) continue;
    // Cleared only for an entry that is on. One that is off loses just its enabled flag, so
    // bEnabled must be checked before the other fields are used.
    s = HeaderFooterDevSetting{};
    s.bEnabled = 1;
    Utf8Into(FieldText(e, room, hf_answer::kName), s.szName, std::size(s.szName));
    s.nDateFormat = DateFormatOf(FieldText(e, room, hf_answer::kDate));
    s.nTimeFormat = TimeFormatOf(FieldText(e, room, hf_answer::kTime));
    Utf8Into(FieldText(e, room, hf_answer::kHeader), s.szHeaderText, std::size(s.szHeaderText));
    Utf8Into(FieldText(e, room, hf_answer::kFooter), s.szFooterText, std::size(s.szFooterText));
    // The order must match that of the flag fields in hf_answer, since the loop pairs them by
    // index.
    uint8_t* headerFlags[4] = {&s.bHeaderUserName, &s.bHeaderDateTime, &s.bHeaderSerialNum, &s.bHeaderJobNum};
    uint8_t* footerFlags[4] = {&s.bFooterUserName, &s.bFooterDateTime, &s.bFooterSerialNum, &s.bFooterJobNum};
    for (int k = 0; k < 4; ++k) {
      *headerFlags[k] = IsOn(FieldText(e, room, hf_answer::kHeaderFlags[k])) ? 1 : 0;
      *footerFlags[k] = IsOn(FieldText(e, room, hf_answer::kFooterFlags[k])) ? 1 : 0;
    }
    if (entry) {
      std::memset(entry->text, 0, sizeof entry->text);
      // At most all but the last character is copied, so the zeroed text keeps its NUL.
      std::memcpy(entry->text, s.szName, std::min(sizeof entry->text - sizeof(char16_t), sizeof s.szName));
      entry->extra = 1;
    }
  }
  return none;
}

void HeaderFooter_ApplyDeviceSettings(HWND, const PageContext* context) {
  PageWorkArea* work = context ? Sheet_GetWorkArea(context) : nullptr;
  // Until a buffer is there and marked as acquired, the table, the list and the none flag stay as
  // they are.
  if (!work || !work->pHeaderFooterBuffer || work->bHeaderFooterAcquired != 1) return;
  const size_t bytes = std::min<size_t>(work->cbHeaderFooterBuffer, hf_answer::kBytes);
  work->bHeaderFooterNone =
      HeaderFooter_TakeAnswer(Ctx_Current(), static_cast<const uint8_t*>(work->pHeaderFooterBuffer), bytes) ? 1 : 0;
}

// With a non-zero digit 7 becomes "7", otherwise "00000007". Eight is a minimum width, so a longer
// number is not cut.
std::u16string HeaderFooter_StartNumberText(uint32_t number, uint8_t digit) {
  char text[16] = {};
  std::snprintf(text, sizeof text, digit ? "%u" : "%08u", number);
  return std::u16string(text, text + std::strlen(text));
}

std::u16string HeaderFooter_DateTimeText(ModelContext* ctx, const HeaderFooterDevSetting& s) {
  std::u16string date, time;
  if (!ListText(ctx, BL_DateFormatList, s.nDateFormat, &date)) return {};
  // A time format without a list entry empties the whole text, so the date is not shown alone as
  // if no time had been set.
  if (s.nTimeFormat && !ListText(ctx, BL_TimeFormatList, s.nTimeFormat, &time)) return {};
  WCHAR text[64] = {};
  DateTimeDlg_FormatPreview(date.c_str(), time.c_str(), s.nTimeFormat != 0, text, std::size(text));
  return text;
}

// Looks up the row whose value is the number and uses its position as the table index. If the rows
// carry the values 1, 2 and 3, number 2 gives entry 1. An unknown number gives the first entry.
// The context must not be null, and the result refers into it.
const HeaderFooterDevSetting& HeaderFooter_SettingFor(ModelContext* ctx, int number) {
  auto* bytes = static_cast<const uint8_t*>(Ctx_List(ctx, BL_HFE_SelectDevSetting));
  for (int i = 0; bytes && i < kHeaderFooterDevSettings; ++i) {
    const auto* r = reinterpret_cast<const OptionRecord*>(bytes);
    if (!r->keyword[0] || r->size < sizeof(OptionRecord)) break;
    if (r->value == number) return ctx->headerFooterDevSettings[i];
    bytes += r->size;
  }
  return ctx->headerFooterDevSettings[0];
}

HeaderFooterCells HeaderFooter_DetailCells(ModelContext* ctx, const HeaderFooterDevSetting& s, bool acquired,
                                           bool none) {
  HeaderFooterCells c;
  const std::u16string on = HeaderFooter_Text(ctx, "HFE_Detail_ON"), off = HeaderFooter_Text(ctx, "HFE_Detail_OFF");
  // The three cases are tried in order: not acquired shows the unknown text, no settings shows
  // blanks, and a disabled setting shows the off text. The same text then fills all ten cells.
  const std::u16string all = !acquired ? HeaderFooter_Text(ctx, "HFE_Detail_Unknown") : none ? u"" : off;
  if (!acquired || none || !s.bEnabled) {
    for (int row = 0; row < 5; ++row) c.header[row] = c.footer[row] = all;
    return c;
  }
  auto text = [](const char16_t* t, size_t n) { return std::u16string(t, std::find(t, t + n, u'\0')); };
  const std::u16string dateTime = HeaderFooter_DateTimeText(ctx, s);
  // Row 0 is the free text, then come date and time, serial number, job number and user name.
  // Header and footer share one date and time text, as the setting has a single pair of formats.
  c.header[0] = text(s.szHeaderText, std::size(s.szHeaderText));
  c.footer[0] = text(s.szFooterText, std::size(s.szFooterText));
  c.header[1] = s.bHeaderDateTime ? dateTime : off;
  c.footer[1] = s.bFooterDateTime ? dateTime : off;
  c.header[2] = s.bHeaderSerialNum ? on : off;
  c.footer[2] = s.bFooterSerialNum ? on : off;
  c.header[3] = s.bHeaderJobNum ? on : off;
  c.footer[3] = s.bFooterJobNum ? on : off;
  c.header[4] = s.bHeaderUserName ? on : off;
  c.footer[4] = s.bFooterUserName ? on : off;
  return c;
}

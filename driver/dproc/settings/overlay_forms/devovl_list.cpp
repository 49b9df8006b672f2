// The user's device overlay registrations, and the forms the device reports.
#include <crt16.h>
#include <stringapiset.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model_load/model_load.h"
#include "overlay_forms/entry_chain.h"
#include "overlay_forms/form_store.h"
#include "overlay_forms/overlay_forms.h"
#include "ranges/ranges.h"

namespace {

// Only A to Z are folded. Bytes above 0x7F must match exactly, so accented letters of the ANSI
// code page stay case sensitive.
bool SameNameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

// At most `bytes` - 1 bytes of the ANSI form of `text`, terminated.
void ToAnsi(const WCHAR* text, char* out, int bytes) {
  std::memset(out, 0, static_cast<size_t>(bytes));
  if (!text || !*text) return;
  WideCharToMultiByte(CP_ACP, 0, text, -1, out, bytes - 1, nullptr, nullptr);
  out[bytes - 1] = 0;
}

// `capacity` counts the terminator: a 41-byte buffer takes at most 40 bytes of text. A null `text`
// gives an empty string.
void CopyCut(char* out, size_t capacity, const char* text) {
  std::memset(out, 0, capacity);
  for (size_t i = 0; text && i + 1 < capacity && text[i]; ++i) out[i] = text[i];
}


}  // namespace

// The result is the length of the whole field, even where `field` received only its first
// kDevOvlFieldChars characters, so text + result is at the comma or the terminator. `field` may be
// null when just the length is wanted.
size_t DevOvl_SplitField(const WCHAR* text, WCHAR* field) {
  if (field) std::memset(field, 0, (kDevOvlFieldChars + 1) * sizeof(WCHAR));
  if (!text) return 0;
  size_t n = 0;
  for (; text[n] && text[n] != u','; ++n)
    if (field && n < kDevOvlFieldChars) field[n] = text[n];
  return n;
}

// "LOGO,Flash, rear,3" gives the name "LOGO", the comment "Flash, rear" and location 3. With a
// single comma the rest is taken as comment and the location is 0; without a comma the whole text
// is the name.
void DevOvl_ParseRegistration(const WCHAR* text, char (&name)[41], char (&comment)[64], int32_t* location) {
  // The name ends at the first comma and the location follows the last, so
  // a comment (a device's description) may hold commas of its own.
  const std::u16string_view all(text ? text : u"");
  const size_t first = all.find(u',');
  const size_t last = all.rfind(u',');
  auto field = [](std::u16string_view part) {
    std::u16string out(part.substr(0, kDevOvlFieldChars));
    return out;
  };
  const std::u16string namePart = field(all.substr(0, first));
  std::u16string commentPart, locationPart;
  if (first != std::u16string_view::npos) {
    if (last == first) {
      commentPart = field(all.substr(first + 1));
    } else {
      // For "A,B,7" first is 1 and last is 3, so the length is 3 - 1 - 1 = 1 and the comment is
      // "B".
      commentPart = field(all.substr(first + 1, last - first - 1));
      locationPart = field(all.substr(last + 1));
    }
  }
  char wide[261];
  ToAnsi(namePart.c_str(), wide, sizeof wide);
  CopyCut(name, sizeof name, wide);
  ToAnsi(commentPart.c_str(), comment, sizeof comment);
  char digits[9];
  ToAnsi(locationPart.c_str(), digits, sizeof digits);
  // An empty or non-numeric location part reads as 0.
  if (location) *location = static_cast<int32_t>(std::strtol(digits, nullptr, 10));
}

void DevOvl_FormatRegistration(const char* name, const char* comment, int32_t location, WCHAR (&text)[261]) {
  std::memset(text, 0, sizeof text);
  char ansi[41 + 64 + 16];
  // Both commas are written even for an empty comment, so DevOvl_ParseRegistration still finds the
  // location behind the last one: "A,,3". The longest line is 40 + 63 + 2 commas + 11 for the
  // number + terminator = 117 bytes, which fits the 121 of `ansi`.
  std::snprintf(ansi, sizeof ansi, "%.40s,%.63s,%d", name ? name : "", comment ? comment : "",
                static_cast<int>(location));
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, text, 260);
  text[260] = 0;
}

// The list owns its registry key and its entries until DevOvl_CloseList. The key is created when
// missing, so a printer without registrations gives an empty list, not null.
DevOvlList* DevOvl_OpenList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver) {
  auto* list = static_cast<DevOvlList*>(std::calloc(1, sizeof(DevOvlList)));
  if (!list) return nullptr;
  if (Form_OpenKey(vendor, printer, driver, true, &list->key) != ERROR_SUCCESS) {
    std::free(list);
    return nullptr;
  }
  DWORD count = 0;
  if (!FormStore_ReadDword(list->key, u"FormCount", &count)) count = 0;
  WCHAR text[kFormPathChars / 2 + 1];
  for (DWORD n = 1; n <= count; ++n) {
    // A number whose value can't be read is skipped; the next DevOvl_SaveList closes the gap by
    // renumbering.
    if (!FormStore_ReadText(list->key, FormStore_Name("Form%u", n), text, sizeof text / sizeof text[0])) continue;
    char name[41], comment[64];
    int32_t location = 0;
    DevOvl_ParseRegistration(text, name, comment, &location);
    DevOvlEntry* e = DevOvl_AddEntry(list, name, location);
    if (!e) continue;  // the same form registered twice
    e->registered = 1;
    std::memcpy(e->comment, comment, sizeof e->comment);
  }
  return list;
}

// Stores the registered entries alone, numbered from 1 without gaps; entries known just from the
// device are passed over.
int DevOvl_SaveList(DevOvlList* list) {
  if (!list || !list->key) return 0;
  DWORD old = 0;
  if (!FormStore_ReadDword(list->key, u"FormCount", &old)) old = 0;
  std::vector<FormStoreValue> values;
  DWORD n = 0;
  for (DevOvlEntry* e = list->first; e; e = e->next) {
    if (!e->registered) continue;
    WCHAR wide[261];
    DevOvl_FormatRegistration(e->name, e->comment, e->location, wide);
    values.push_back({FormStore_Name("Form%u", ++n), wide, 0, false});
  }
  // The count goes last: FormStore_Write stops at the first failure, so a broken save leaves the
  // old FormCount in place.
  values.push_back({u"FormCount", {}, n, true});
  return FormStore_Write(list->key, values, old, n) ? 1 : 0;
}

int DevOvl_CloseList(DevOvlList* list) {
  if (!list) return 1;
  for (DevOvlEntry* e = list->first; e;) {
    DevOvlEntry* next = e->next;
    std::free(e);
    e = next;
  }
  if (list->key) RegCloseKey(list->key);
  std::free(list);
  return 1;
}

DevOvlEntry* DevOvl_FirstEntry(const DevOvlList* list) { return list ? list->first : nullptr; }

// Name and location together identify an entry: "LOGO" at location 1 and "logo" at location 2 are
// two entries, while "logo" at location 1 is the first one again.
DevOvlEntry* DevOvl_FindEntry(const DevOvlList* list, const char* name, int32_t location) {
  if (!list || !name) return nullptr;
  for (DevOvlEntry* e = list->first; e; e = e->next)
    if (e->location == location && SameNameNoCase(e->name, name)) return e;
  return nullptr;
}

// Null stands for a duplicate as well as for a missing argument or lack of memory. The new entry
// is zeroed, so neither `registered` nor `onDevice` is set until the caller does it.
DevOvlEntry* DevOvl_AddEntry(DevOvlList* list, const char* name, int32_t location) {
  if (!list || !name) return nullptr;
  // The name is kept cut, so the duplicate test looks at the cut name.
  char cut[kDevOvlNameChars + 1];
  CopyCut(cut, sizeof cut, name);
  if (DevOvl_FindEntry(list, cut, location)) return nullptr;
  auto* e = static_cast<DevOvlEntry*>(std::calloc(1, sizeof(DevOvlEntry)));
  if (!e) return nullptr;
  std::memcpy(e->name, cut, sizeof e->name);
  e->location = location;
  Chain_Append(list->first, list->last, e);
  return e;
}

// `entry` must belong to this list, since unlinking may move the list's first and last pointers.
// It is freed here, and the caller's pointer is dead afterwards.
int DevOvl_RemoveEntry(DevOvlList* list, DevOvlEntry* entry) {
  if (!list || !entry) return 0;
  Chain_Unlink(list->first, list->last, entry);
  std::free(entry);
  return 1;
}

// Entries that are registered stay, whether or not the device reported them.
void DevOvl_RemoveDeviceOnly(DevOvlList* list) {
  if (!list) return;
  for (bool removed = true; removed;) {
    removed = false;
    for (DevOvlEntry* e = list->first; e; e = e->next)
      if (e->onDevice && !e->registered) {
        // The entry is freed here, so its `next` can't be followed any more; the search starts
        // again from the head until a pass removes nothing.
        DevOvl_RemoveEntry(list, e);
        removed = true;
        break;
      }
  }
}

namespace {
std::u16string AnsiField(const char* text, size_t most) {
  WCHAR out[261] = {};
  // The explicit length leaves out the terminator, so the conversion writes none; the zeroed
  // buffer supplies it. Empty text converts nothing and stays empty.
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(strnlen(text, most)), out, 260);
  return out;
}
}  // namespace

std::u16string DevOvl_EntryName(const DevOvlEntry* entry) {
  return entry ? AnsiField(entry->name, sizeof entry->name - 1) : std::u16string();
}
std::u16string DevOvl_EntryComment(const DevOvlEntry* entry) {
  return entry ? AnsiField(entry->comment, sizeof entry->comment - 1) : std::u16string();
}
std::u16string DevOvl_EntryRow(const DevOvlEntry* entry) {
  if (!entry) return std::u16string();
  const std::u16string name = DevOvl_EntryName(entry), comment = DevOvl_EntryComment(entry);
  WCHAR location[64] = {};
  Ovl_GetLocationText(entry->location, location, sizeof location);
  return comment.empty() ? name + u" " + location : name + u" (" + comment + u") " + location;
}

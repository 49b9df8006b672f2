// The Configure page's rows and choices over the device-option table, the
// input-tray rule, and the mapping of a device's answers into the record.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "configure/configure_options.h"
#include "features/vocabulary.h"

namespace {

const DeviceOptionValue *Choice(const DeviceOptionEntry &entry, int position) {
  return reinterpret_cast<const DeviceOptionValue *>(
      Option_At(const_cast<OptionRecord *>(entry.list), static_cast<size_t>(position)));
}

bool StartsNoCase(const char *text, const char *prefix) {
  const size_t n = std::strlen(prefix);
  return strnlen(text, 32) >= n && Keyword_EqualsNoCaseN(text, prefix, n);
}

int EntryCount(const DeviceOptionEntry *table) {
  int n = 0;
  while (table && n < kMaxDeviceOptions && table[n].head.keyword[0]) ++n;
  return n;
}

// The number after "OpInTray" (0 when no digits follow).
int TrayNumber(const char *keyword) { return std::atoi(keyword + 8); }

// The first choice of an entry beginning with `prefix`, or -1.
int FirstChoiceWith(const DeviceOptionEntry &entry, const char *prefix) {
  const int n = CfgOpt_ChoiceCount(entry);
  for (int i = 0; i < n; ++i)
    if (StartsNoCase(Choice(entry, i)->head.keyword, prefix)) return i;
  return -1;
}

}  // namespace

int CfgOpt_ChoiceCount(const DeviceOptionEntry &entry) {
  return entry.list ? static_cast<int>(Option_Count(entry.list)) : 0;
}

int CfgOpt_EntryOfIndex(const DeviceOptionEntry *table, LRESULT index) {
  const int n = EntryCount(table);
  for (int i = 0; i < n; ++i)
    if (table[i].head.value == index) return i;
  return -1;
}

bool CfgOpt_RowText(const DeviceOptionEntry &entry, const DevOption &options, int entryIndex, WCHAR *out,
                    size_t capacity) {
  if (!out || capacity < 2 || CfgOpt_ChoiceCount(entry) < 2) return false;
  out[0] = 0;
  size_t at = 0;
  for (size_t i = 0; i < 48 && entry.text[i] && at + 1 < capacity; ++i) out[at++] = entry.text[i];
  if (at + 1 < capacity) out[at++] = u'\t';
  const int chosen = entryIndex >= 0 && entryIndex < kDevOptionChoices ? options.nOptionChoice[entryIndex] : -1;
  if (chosen >= 0 && chosen < CfgOpt_ChoiceCount(entry)) {
    const DeviceOptionValue *c = Choice(entry, chosen);
    for (size_t i = 0; i < 48 && c->text[i] && at + 1 < capacity; ++i) out[at++] = c->text[i];
  }
  out[at] = 0;
  return true;
}

void CfgPage_CascadeInputTrays(const DeviceOptionEntry *table, DevOption &options, int entry) {
  const int n = EntryCount(table);
  if (entry < 0 || entry >= n || !StartsNoCase(table[entry].head.keyword, "OpInTray")) return;
  const int chosen = options.nOptionChoice[entry];
  const char *keyword = chosen >= 0 && chosen < CfgOpt_ChoiceCount(table[entry])
                            ? Choice(table[entry], chosen)->head.keyword
                            : "";
  const bool install = StartsNoCase(keyword, "Ena");
  // Only a removal takes the trays above away: a unit chosen by its model
  // ("DB-6", "LU-300") installs it and leaves the trays as they are.
  if (!install && !StartsNoCase(keyword, "Dis")) return;
  const int number = TrayNumber(table[entry].head.keyword);
  // A unit without a tray number (paper feed unit, large capacity unit)
  // takes away only what it brings, which the model's rules tie to it: never
  // the printer's numbered trays.
  if (!install && number == 0) return;
  for (int i = 0; i < n; ++i) {
    if (i == entry || !StartsNoCase(table[i].head.keyword, "OpInTray")) continue;
    const int other = TrayNumber(table[i].head.keyword);
    if (install ? other >= number : other <= number) continue;
    const int c = FirstChoiceWith(table[i], install ? "Ena" : "Dis");
    if (c >= 0) options.nOptionChoice[i] = c;
  }
}

bool CfgOpt_StoreChoice(const DeviceOptionEntry *table, DevOption &options, int entry, LRESULT choiceIndex) {
  if (entry < 0 || entry >= EntryCount(table)) return false;
  const int n = CfgOpt_ChoiceCount(table[entry]);
  for (int i = 0; i < n; ++i) {
    if (Choice(table[entry], i)->head.value != choiceIndex) continue;
    options.nOptionChoice[entry] = i;
    CfgPage_CascadeInputTrays(table, options, entry);
    return true;
  }
  return false;
}

int CfgPage_MapOptionAnswers(const DeviceOptionEntry *table, const MibOptionItem *answers, int count,
                             DevOption &options) {
  int changed = 0;
  const int n = EntryCount(table);
  for (int i = 0; answers && i < count && i < n; ++i) {
    const int choices = CfgOpt_ChoiceCount(table[i]);
    for (int c = 0; c < choices; ++c) {
      if (!Keyword_EqualsNoCaseN(Choice(table[i], c)->head.keyword, answers[i].value, 32)) continue;
      if (options.nOptionChoice[i] != c) {
        options.nOptionChoice[i] = c;
        changed = 1;
      }
      break;
    }
  }
  return changed;
}

namespace {

// The default keyword of a tray column: the entry of value -1 (255 for the
// hole), else the entry of the model's default value, else the first.
const char *DefaultKeyword(const MediaTypeListItem *list, LONG modelDefault, LONG none) {
  if (!list || !list[0].keyword[0]) return "";
  for (const MediaTypeListItem *i = list; i->keyword[0]; ++i)
    if (i->value == none) return i->keyword;
  for (const MediaTypeListItem *i = list; i->keyword[0]; ++i)
    if (i->value == modelDefault) return i->keyword;
  return list[0].keyword;
}

bool Lookup(const MediaTypeListItem *list, const char *keyword, LONG *value) {
  for (const MediaTypeListItem *i = list; list && i->keyword[0]; ++i)
    if (Keyword_EqualsNoCaseN(i->keyword, keyword, 32)) {
      *value = i->value;
      return true;
    }
  return false;
}

template <typename Field>
void MapColumn(const MediaTypeListItem *list, const char (&answer)[32], LONG modelDefault, LONG none,
               Field &field) {
  char keyword[33] = {};
  std::memcpy(keyword, answer, 32);
  const char *wanted = keyword[0] ? keyword : DefaultKeyword(list, modelDefault, none);
  LONG value = 0;
  if (Lookup(list, wanted, &value)) field = static_cast<Field>(value);
}

}  // namespace

void CfgPage_MapTrayAnswers(const MediaTypeLists &lists, const DevOption &defaults, int mediaDialogType,
                            const TrayStatusItem *answers, int count, DevOption &options) {
  // The record holds ten trays; answers beyond them are not mapped.
  for (int i = 0; answers && i < count && i < kDevTrayMediaSlots; ++i) {
    const TrayStatusItem &a = answers[i];
    const DevTrayMedia &d = defaults.TrayMedia[i];
    DevTrayMedia &t = options.TrayMedia[i];
    MapColumn(lists.sizes, a.size, d.nMediaSize, -1, t.nMediaSize);
    MapColumn(lists.orientations, a.orientation, d.nMediaOrient, -1, t.nMediaOrient);
    MapColumn(lists.types, a.type, d.nMediaType, -1, t.nMediaType);
    if (mediaDialogType == 1) MapColumn(lists.weights, a.weight, d.nMediaWeight, -1, t.nMediaWeight);
    if (mediaDialogType != 3) {
      MapColumn(lists.colors, a.colour, d.nMediaColor, -1, t.nMediaColor);
      MapColumn(lists.prePunched, a.hole, d.byMediaHole, 255, t.byMediaHole);
    }
  }
}

int DevCom_EncryptionModeFromText(const char *text) {
  if (!text) return 0;
  if (Keyword_EqualsNoCaseN(text, "FactoryDefault", 32)) return 1;
  if (Keyword_EqualsNoCaseN(text, "UserDefined", 32)) return 2;
  if (Keyword_EqualsNoCaseN(text, "Unidentified", 32)) return 3;
  return 0;
}


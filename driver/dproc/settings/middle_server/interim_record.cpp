/*
 * Turns a sign-in form's item list into the fixed-size record of answers, and finds or reads
 * single answers in such a record. The list is chained into descriptors that point back into it,
 * then converted slot by slot; each answer text is enciphered in place and its length noted beside
 * it. The finished record is written to the user's store twice and wiped from memory. A mark in
 * the slot decides which cipher reads its values back.
 */
#include "middle_server/interim_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "middle_server/middle_server.h"

namespace {

// A field filled to its last byte loses one character: 32 name bytes keep 31.
template <size_t N>
void End(char (&text)[N]) {
  text[N - 1] = 0;
}

// The decimal value of a device text, a leading "+" skipped; saturated so
// that a long digit string cannot overflow.
long DecimalOf(const char* text) {
  if (*text == '+') ++text;
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  long v = 0;
  // One more digit is taken only while the value is below 100000, so "99999999" stops at 999999.
  // Text without digits gives 0, and "-0" loses its sign.
  for (; *text >= '0' && *text <= '9'; ++text)
    if (v < 100000) v = v * 10 + (*text - '0');
  return negative ? -v : v;
}

long Clamp(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

void PutNumber(HANDLE printer, MiddleServerAuthItem* slot, const InterimField& f, const char* format, long v) {
  char text[24];
  std::snprintf(text, sizeof text, format, v);
  MidSrv_PutValue(printer, slot, f, text);
}

// Writes the date type first, so that it stays when the device gives no default. The `- 36` turns
// an offset counted from the slot's start into an index of `data`.
void ConvertDate(HANDLE printer, const MidSrvDateValue& d, MiddleServerAuthItem* slot) {
  slot->data[kInterimDateKind - 36] = d.byDateType;
  if (d.byNoDefault == 1) return;  // seven empty texts
  char month[9], day[9], hour[9], minute[9], zoneH[9], zoneM[9];
  // The eight-byte device texts may lack an end, so each gets a ninth byte for it.
  const auto copy = [](char (&out)[9], const char (&in)[8]) {
    std::memcpy(out, in, 8);
    out[8] = 0;
  };
  copy(month, d.szMonth), copy(day, d.szDay), copy(hour, d.szHour), copy(minute, d.szMinute);
  copy(zoneH, d.szTzHours), copy(zoneM, d.szTzMinutes);
  PutNumber(printer, slot, kInterimDate[0], "%ld", Clamp(d.nYear, 0, 9999));
  // An empty month or day reads as 0 and becomes 1; month "13" becomes 12.
  PutNumber(printer, slot, kInterimDate[1], "%ld", Clamp(DecimalOf(month), 1, 12));
  PutNumber(printer, slot, kInterimDate[2], "%ld", Clamp(DecimalOf(day), 1, 31));
  PutNumber(printer, slot, kInterimDate[3], "%ld", Clamp(DecimalOf(hour), 0, 23));
  PutNumber(printer, slot, kInterimDate[4], "%ld", Clamp(DecimalOf(minute), 0, 59));
  int negative = 0;
  const int minutes = MidSrv_RoundTzMinutes(zoneM, &negative);
  const long hours = Clamp(DecimalOf(zoneH), -12, 13);
  // Printed as a number, a negative zero would lose its sign. "0" with "-30" is therefore stored
  // as "-0" and "30", and MidSrv_PackedZone takes the sign from the leading "-".
  if (hours == 0 && negative)
    MidSrv_PutValue(printer, slot, kInterimDate[5], "-0");
  else
    PutNumber(printer, slot, kInterimDate[5], "%ld", hours);
  PutNumber(printer, slot, kInterimDate[6], "%ld", minutes);
}

void ConvertSelection(HANDLE printer, const MidSrvSelectionValue& s, MiddleServerAuthItem* slot) {
  char wanted[33];
  std::memcpy(wanted, s.szDefault, 32);
  wanted[32] = 0;
  int32_t found = 0;
  char key[33] = {};
  // Bounded here too, since the list may not have passed MidSrv_SanitizeItemList; a count of 200
  // would read past the entries.
  const int count = s.byCount < kMidSrvMaxChoices ? s.byCount : kMidSrvMaxChoices;
  for (int i = 0; i < count && !found; ++i) {
    char entry[33];
    std::memcpy(entry, s.entries[i].szKey, 32);
    entry[32] = 0;
    // Keys are UTF-8: equal texts are equal keys.
    if (std::strcmp(entry, wanted) == 0) {
      found = 1;
      std::memcpy(key, entry, sizeof key);
    }
  }
  // Written also without a match: the flag tells a listed empty key from an unlisted default.
  std::memcpy(slot->data + (kInterimDefaultFound - 36), &found, sizeof found);
  MidSrv_PutValue(printer, slot, kInterimSelection, key);
}

}  // namespace

int MidSrv_ItemCount(const MidSrvItemList* list) {
  if (!list || list->nCount <= 0) return 0;
  return list->nCount < kMidSrvMaxItems ? list->nCount : kMidSrvMaxItems;
}

void MidSrv_SanitizeItemList(MidSrvItemList* list) {
  if (!list) return;
  End(list->szSettingName);
  End(list->szClosing);
  // Covers all 100 slots, not just the announced ones, and their text fields whatever the kind,
  // since the kinds' values lie side by side.
  for (MidSrvItem& item : list->items) {
    End(item.szLabel), End(item.szText2), End(item.szName);
    End(item.text.szDefault), End(item.choice.szFirst), End(item.choice.szSecond);
    End(item.date.szMonth), End(item.date.szDay), End(item.date.szHour), End(item.date.szMinute);
    End(item.date.szTzHours), End(item.date.szTzMinutes);
    End(item.szFixedText), End(item.selection.szDefault);
    if (item.selection.byCount > kMidSrvMaxChoices) item.selection.byCount = kMidSrvMaxChoices;
    for (MidSrvSelectionEntry& e : item.selection.entries) End(e.szKey), End(e.szLabel);
    for (MidSrvTextValue2* t : {&item.text9, &item.text10}) End(t->szDefault), End(t->szOther), End(t->szOther2);
  }
}

// Labels, items and values are pointers into `list`, so the list must outlive the chain. The
// caller releases the chain with MidSrv_FreeItemDescs.
int MidSrv_BuildItemDescs(const MidSrvItemList* list, MidSrvItemDesc** head) {
  if (!head) return 0;
  *head = nullptr;
  MidSrvItemDesc** tail = head;
  const int count = MidSrv_ItemCount(list);
  for (int i = 0; i < count; ++i) {
    auto* d = static_cast<MidSrvItemDesc*>(std::calloc(1, sizeof(MidSrvItemDesc)));
    // Frees the part built so far, so the caller gets all descriptors or none.
    if (!d) {
      MidSrv_FreeItemDescs(*head);
      *head = nullptr;
      return 0;
    }
    const MidSrvItem& item = list->items[i];
    d->kind = item.byKind;
    d->label = item.szLabel;
    d->item = &item;
    switch (item.byKind) {
      case kMidSrvText: d->value = &item.text; break;
      case kMidSrvNumber: d->value = &item.number; break;
      case kMidSrvChoice: d->value = &item.choice; break;
      case kMidSrvDate: d->value = &item.date; break;
      case kMidSrvFixedText: d->value = item.szFixedText; break;
      case kMidSrvSelection: d->value = &item.selection; break;
      case kMidSrvText9: d->value = &item.text9; break;
      case kMidSrvText10: d->value = &item.text10; break;
      default: d->value = nullptr; break;
    }
    *tail = d;
    // `tail` is the address of the link to fill next; the zero from calloc ends the chain.
    tail = &d->next;
  }
  return 1;
}

void MidSrv_FreeItemDescs(MidSrvItemDesc* head) {
  while (head) {
    MidSrvItemDesc* next = head->next;
    std::free(head);
    head = next;
  }
}

// Returns 0 only for a null record or list. A value that is too long or refused by the cipher
// leaves its field empty, and the conversion goes on.
int MidSrv_ConvertItemList(const MidSrvItemDesc* descs, const MidSrvItemList* list, MiddleServerAuthRecord* record,
                           HANDLE printer) {
  if (!record || !list) return 0;
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->szClosing, list->szClosing, sizeof record->szClosing);
  std::memcpy(record->szSettingName, list->szSettingName, 31);
  int i = 0;
  for (const MidSrvItemDesc* d = descs; d && i < kMidSrvMaxItems; d = d->next, ++i) {
    MiddleServerAuthItem* slot = &record->items[i];
    const MidSrvItem& item = *d->item;
    // Copied whole, because MidSrv_FindStoredItem compares all 32 bytes, also those after the end.
    std::memcpy(slot->szName, item.szName, sizeof slot->szName);
    slot->kind = item.byKind;
    slot->role = item.byRole;
    char text[257];
    switch (item.byKind) {
      case kMidSrvText:
      case kMidSrvText9:
      case kMidSrvText10: {
        const char* from = item.byKind == kMidSrvText ? item.text.szDefault
                           : item.byKind == kMidSrvText9 ? item.text9.szDefault
                                                         : item.text10.szDefault;
        std::memcpy(text, from, 256);
        text[256] = 0;
        // Kinds 9 and 10 are secret through the password role alone; the masked style counts for
        // kind 1 here.
        MidSrv_PutValue(printer, slot, kInterimText, text, MidSrv_IsSecretItem(&item));
        break;
      }
      case kMidSrvFixedText:
        std::memcpy(text, item.szFixedText, 256);
        text[256] = 0;
        MidSrv_PutValue(printer, slot, kInterimText, text);
        break;
      case kMidSrvNumber: {
        char number[24];
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(item.number.nDefault));
        MidSrv_PutValue(printer, slot, kInterimNumber, number, MidSrv_IsSecretItem(&item));
        break;
      }
      case kMidSrvChoice: PutNumber(printer, slot, kInterimNumber, "%ld", item.choice.byDefault); break;
      case kMidSrvDate: ConvertDate(printer, item.date, slot); break;
      case kMidSrvSelection: ConvertSelection(printer, item.selection, slot); break;
      default: break;  // kind, name and role only
    }
  }
  record->count = static_cast<int16_t>(i);
  return 1;
}

// An empty list leaves a record stored earlier as it is. The descriptors can go right after the
// conversion, since the record holds copies.
int MidSrv_StoreInterimUI(HANDLE printer, const WCHAR* vendor, const MidSrvItemList* list) {
  if (MidSrv_ItemCount(list) == 0) return 1;
  MidSrvItemDesc* descs = nullptr;
  if (!MidSrv_BuildItemDescs(list, &descs)) return 0;
  auto record = std::make_unique<MiddleServerAuthRecord>();
  const int ok = MidSrv_ConvertItemList(descs, list, record.get(), printer);
  MidSrv_FreeItemDescs(descs);
  if (!ok) return 0;
  MidSrv_WriteInterimUI(printer, vendor, reinterpret_cast<const BYTE*>(record.get()));
  MidSrv_WriteInterimUITmp(printer, vendor, reinterpret_cast<const BYTE*>(record.get()));
  Cipher_Wipe(record.get(), sizeof *record);
  return 1;
}

// Returns a pointer into `record`. A text and a number both named "Code" stay apart; of two equal
// slots the first wins.
MiddleServerAuthItem* MidSrv_FindStoredItem(const MidSrvItem* item, MiddleServerAuthRecord* record) {
  if (!item || !record) return nullptr;
  // The count may come from the user's store, so it is bounded before it drives the loop.
  const int count = record->count < 0 ? 0 : record->count > kMidSrvMaxItems ? kMidSrvMaxItems : record->count;
  for (int i = 0; i < count; ++i)
    if (record->items[i].kind == item->byKind && std::memcmp(record->items[i].szName, item->szName, 32) == 0)
      return &record->items[i];
  return nullptr;
}

// Rounds without a carry: "50" gives 0, so 3:50 becomes 3:00. The sign is set only together with
// 30, so "-15" gives 0 and no sign.
int MidSrv_RoundTzMinutes(const char* text, int* negative) {
  if (negative) *negative = 0;
  if (!text) return 0;
  char bounded[9] = {};
  std::strncpy(bounded, text, 8);
  const long v = DecimalOf(bounded);
  const bool thirty = (v >= 16 && v <= 45) || (v >= -45 && v <= -16);
  if (thirty && v < 0 && negative) *negative = 1;
  return thirty ? 30 : 0;
}

int MidSrv_IsSecretItem(const MidSrvItem* item) {
  if (!item) return 0;
  return item->byRole == 3 || (item->byKind == kMidSrvText && item->text.byInputStyle == 2) ||
         (item->byKind == kMidSrvNumber && item->number.byInputStyle == 2);
}

int32_t MidSrv_PutValue(HANDLE printer, MiddleServerAuthItem* slot, const InterimField& f, const char* text,
                        bool secret) {
  auto* base = reinterpret_cast<uint8_t*>(slot);
  // Field and length are cleared first, so each early return leaves an empty value.
  std::memset(base + f.at, 0, f.capacity);
  int16_t zero = 0;
  std::memcpy(base + f.lengthAt, &zero, 2);
  // The mark covers the whole slot and MidSrv_GetValue picks the cipher by it, so all fields of
  // one slot must be written the same way.
  if (secret) slot->reserved[0] = kInterimSecretMark;
  if (!text) return 0;
  const size_t n = strnlen(text, f.capacity);
  // The longest text taken is two bytes shorter than the field: of a capacity of 16, 14 bytes fit
  // and 15 do not.
  if (n + 1 >= f.capacity) return 0;
  std::memcpy(base + f.at, text, n);
  int32_t length = secret ? Cipher_EncryptPasswordBinary(printer, base + f.at, f.capacity, static_cast<DWORD>(n))
                          : Cipher_EncryptData(printer, base + f.at, f.capacity);
  if (length <= 0 || length > f.capacity) {
    // Refused: no plain text stays behind.
    std::memset(base + f.at, 0, f.capacity);
    length = 0;
  }
  const int16_t stored = static_cast<int16_t>(length);
  std::memcpy(base + f.lengthAt, &stored, 2);
  return length;
}

bool MidSrv_GetValue(HANDLE printer, const MiddleServerAuthItem* slot, const InterimField& f, char* out,
                     size_t capacity) {
  if (!out || !capacity) return false;
  std::memset(out, 0, capacity);
  if (!slot) return false;
  const auto* base = reinterpret_cast<const uint8_t*>(slot);
  int16_t length = 0;
  std::memcpy(&length, base + f.lengthAt, 2);
  // Length 0 is how an empty or refused value is stored; the upper bound keeps a damaged length
  // from reaching the cipher.
  if (length <= 0 || length > f.capacity) return false;
  std::string work(f.capacity + 1u, '\0');
  std::memcpy(work.data(), base + f.at, f.capacity);
  auto* bytes = reinterpret_cast<BYTE*>(work.data());
  const int32_t plain = slot->reserved[0] == kInterimSecretMark
                            ? Cipher_DecryptPasswordBinary(printer, bytes, static_cast<DWORD>(length), f.capacity)
                            : Cipher_DecryptData(printer, bytes, static_cast<DWORD>(length), f.capacity);
  if (plain >= 0 && static_cast<size_t>(plain) < work.size()) work[plain] = 0;
  work[f.capacity] = 0;
  // A value too long for `out` is cut to capacity - 1 bytes, which may split a UTF-8 character.
  const size_t n = std::min(strnlen(work.data(), f.capacity), capacity - 1);
  std::memcpy(out, work.data(), n);
  Cipher_Wipe(work.data(), work.size());
  return true;
}

int32_t MidSrv_PackedZone(const char* hoursText, const char* minutesText) {
  if (!hoursText || !*hoursText) return -1;
  char h[9] = {}, m[9] = {};
  std::strncpy(h, hoursText, 8);
  if (minutesText) std::strncpy(m, minutesText, 8);
  const long hours = DecimalOf(h);
  long minutes = DecimalOf(m);
  if (hours == 0 && h[0] == '-') minutes = -minutes;
  // Narrowing to 16 bits first keeps negative minutes from filling the hours with ones: "-0" and
  // "30" give 0x0000FFE2, "-11" and "30" give 0xFFF5001E.
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(hours)) << 16) |
                              static_cast<uint16_t>(minutes));
}

// The small readers that copy node texts of the model database into the
// context: dialog texts, numbered messages, consecutive texts, single item
// texts, ranges, and the display texts and order of option lists.
#include <algorithm>
#include <cstring>
#include <vector>

#include "context/ctx_heap.h"
#include "model_data/node_texts.h"
#include "model_data/model_data_internal.h"
#include "lookup_misses/lookup_misses.h"

namespace md {

// The key is read into a buffer of QMD_TEXT_MAX bytes first, so its length is known before `key`
// is written. With a capacity of 32 a key of 31 characters passes and one of 32 is refused; on
// false `key` is untouched, and the walkers below skip the item.
bool ReadKey(QmdFile* file, const QmdItem& item, char* key, size_t capacity) {
  char buffer[QMD_TEXT_MAX];
  if (!item.key || capacity == 0 || !Qmd_ReadTextA(file, item.key, buffer, sizeof buffer)) return false;
  const size_t n = strlen(buffer);
  // A key longer than its buffer would match a cut name: it matches nothing.
  if (n >= capacity) return false;
  memcpy(key, buffer, n + 1);
  return true;
}

bool ReadText(QmdFile* file, DWORD offset, char16_t* destination, size_t capacity) {
  if (!offset || !destination || capacity == 0) return false;
  // Capacity counts UTF-16 units, not bytes. There is no test for an empty text here: that it
  // leaves the field alone rests on Qmd_ReadTextW.
  return Qmd_ReadTextW(file, offset, destination, static_cast<DWORD>(capacity > QMD_TEXT_MAX ? QMD_TEXT_MAX : capacity));
}

void CopyAnsi(char* field, size_t size, const char* text) {
  if (!field || size == 0) return;
  memset(field, 0, size);
  // At most size - 1 bytes are copied over the zeroed field, so its last byte stays the
  // terminator; a null text leaves the field empty.
  if (text) memcpy(field, text, strnlen(text, size - 1));
}

// A field filled to its last character has no terminator, which is why the scan is bounded and
// `out` needs one byte more: 33 for a field of 32.
void FixedName(const char* field, size_t size, char* out) {
  size_t n = 0;
  while (n < size && field[n]) ++n;
  memcpy(out, field, n);
  out[n] = 0;
}

// An unreadable header counts as a missing node, while an unreadable descriptor only gives a count
// of 0. The two output pointers may be null and are written only on success.
DWORD FindNode(QmdFile* file, const char* node, QmdNodeHeader* header, QmdNodeDescriptor* descriptor) {
  if (!file || !node) return 0;
  const DWORD offset = Qmd_FindNode(file, node);
  if (!offset) return 0;
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  if (!Qmd_ReadNodeHeader(file, offset, &h)) return 0;
  if (!Qmd_ReadDescriptor(file, offset + QMD_DESCRIPTOR_AT, &d)) d = QmdNodeDescriptor{};
  if (header) *header = h;
  if (descriptor) *descriptor = d;
  return offset;
}

}  // namespace md

using md::FixedName;
using md::ReadKey;
using md::ReadText;

namespace {

// The records of a table by their keys, folded as Qmd_KeyEquals folds them;
// a key that several records bear finds the first of them.  `keyAt` answers
// a record's key field (32 characters) or null past the table's end.
template <typename Record>
class KeyIndex {
 public:
  // The table must end with a record whose key is empty, since that is what stops the count. The
  // index points into the table, so records must not be moved while it is in use; changing their
  // texts is fine.
  KeyIndex(Record* (*at)(void* table, size_t size, size_t i), const char* (*keyOf)(const Record*), void* table,
           size_t recordSize)
      : at_(at), keyOf_(keyOf), table_(table), recordSize_(recordSize) {
    while (keyOf(at(table, recordSize, count_))[0]) ++count_;
    // A short table is searched in order: sorting it would cost more.
    if (count_ <= kLinear) return;
    entries_.reserve(count_);
    for (size_t i = 0; i < count_; ++i) {
      Record* r = at(table, recordSize, i);
      Entry e{};
      // Keys are copied with a terminator and folded once here, so sorting and searching can use
      // plain strcmp.
      md::FixedName(keyOf(r), 32, e.key);
      Fold(e.key);
      e.record = r;
      entries_.push_back(e);
    }
    // Equal keys keep table order, so a search finds the first record.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return strcmp(a.key, b.key) < 0; });
  }
  Record* Find(const char* key) const {
    char folded[33];
    // The scan stops at 33 characters: a key of 32 still fits with its terminator, a longer one
    // returns 33 and is turned away. Callers read keys of up to 127 characters, so this does
    // happen.
    const size_t n = strnlen(key, sizeof folded);
    if (n == sizeof folded) return nullptr;  // longer than any key of the table
    memcpy(folded, key, n + 1);
    Fold(folded);
    if (count_ <= kLinear) {
      for (size_t i = 0; i < count_; ++i) {
        Record* r = at_(table_, recordSize_, i);
        if (FieldEquals(keyOf_(r), folded)) return r;
      }
      return nullptr;
    }
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), folded,
                                     [](const Entry& e, const char* k) { return strcmp(e.key, k) < 0; });
    // lower_bound only gives the place where the key would stand, so the entry there must still be
    // compared.
    return it != entries_.end() && strcmp(it->key, folded) == 0 ? it->record : nullptr;
  }

 private:
  // Up to 16 records, terminator not counted, are scanned in table order; from 17 on the sorted
  // copy is used. Both ways find the same record.
  static constexpr size_t kLinear = 16;
  struct Entry {
    char key[33];
    Record* record;
  };
  // A key field of 32 characters (NUL-terminated when shorter) against a
  // folded text.
  static bool FieldEquals(const char* field, const char* folded) {
    for (size_t i = 0; i < 32; ++i) {
      char c = field[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != folded[i]) return false;
      if (!c) return true;
    }
    // All 32 characters matched without a terminator in the field, so the searched text must end
    // here as well.
    return folded[32] == 0;
  }
  static void Fold(char* s) {
    for (; *s; ++s)
      if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s + 32);
  }
  Record* (*at_)(void*, size_t, size_t);
  const char* (*keyOf_)(const Record*);
  void* table_;
  size_t recordSize_;
  size_t count_ = 0;
  std::vector<Entry> entries_;
};

// Control-text records have one fixed size, so the accessor ignores the size argument that option
// lists need.
KeyIndex<ControlTextRecord> ControlTextIndex(ControlTextRecord* table) {
  return KeyIndex<ControlTextRecord>(
      [](void* t, size_t, size_t i) { return static_cast<ControlTextRecord*>(t) + i; },
      [](const ControlTextRecord* r) { return static_cast<const char*>(r->key); }, table, sizeof(ControlTextRecord));
}

}  // namespace

int32_t Qmd_LoadDialogTexts(QmdFile* file, const char* node, ControlTextRecord* table,
                            const CodePlace& where) {
  const DWORD offset = md::FindNode(file, node, nullptr, nullptr);
  if (!offset) {
    // The dialog keeps its template's wording.
    Lookup_Miss(node, "", where);
    return 0;
  }
  // The node is looked up before the table is tested, so a missing node is noted even when there
  // is nothing to fill.
  if (!table) return 1;
  Lookup_NameTable(table, node);
  const KeyIndex<ControlTextRecord> index = ControlTextIndex(table);
  Qmd_WalkItems(file, offset, [&](DWORD, DWORD, const QmdItem& item) {
    char key[128];
    if (!ReadKey(file, item, key, sizeof key)) return true;
    // When several items bear the same key, each one writes to the same record, and the last text
    // that is not empty stays.
    if (ControlTextRecord* r = index.Find(key)) ReadText(file, item.textW, r->text, std::size(r->text));
    return true;
  });
  return 1;
}

int32_t Qmd_LoadNumberedStrings(QmdFile* file, const char* node, char16_t* firstSlot, size_t slotUnits,
                                const CodePlace& where) {
  // Without a table the node is not looked up at all, so no miss is noted.
  if (!firstSlot) return 0;
  const DWORD offset = md::FindNode(file, node, nullptr, nullptr);
  if (!offset) {
    // Every message of the block is then missing: the node is noted once.
    Lookup_Miss(node, "", where);
    return 0;
  }
  Qmd_WalkItems(file, offset, [&](DWORD, DWORD, const QmdItem& item) {
    char key[32];
    if (!ReadKey(file, item, key, sizeof key)) return true;
    // The slot is the first decimal number of the key; a block has 1000.
    const char* p = key;
    while (*p && (*p < '0' || *p > '9')) ++p;
    uint32_t slot = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      slot = slot * 10 + static_cast<uint32_t>(*p - '0');
      // Testing after each digit also keeps the number from overflowing: it is at most 999 before
      // the next digit is added. "Msg_012_3" gives slot 12, since reading stops at the first
      // character after the digits.
      if (slot >= kMessageSlots) return true;
    }
    ReadText(file, item.textW, firstSlot + size_t{slot} * slotUnits, slotUnits);
    return true;
  });
  return 1;
}

int32_t Qmd_LoadWideStrings(QmdFile* file, const char* node, char16_t* firstSlot, size_t slotBytes,
                            size_t slotUnits) {
  const DWORD offset = md::FindNode(file, node, nullptr, nullptr);
  if (!offset) return 0;
  if (!firstSlot) return 1;
  Qmd_WalkItems(file, offset, [&](DWORD index, DWORD, const QmdItem& item) {
    // Slots are placed by the item's position, not its key. The stride is in bytes and the length
    // in units, so the slot can be a text field inside a larger record. No slot count is passed:
    // the caller's block must have room for the node's items.
    auto* slot = reinterpret_cast<char16_t*>(reinterpret_cast<uint8_t*>(firstSlot) + size_t{index} * slotBytes);
    ReadText(file, item.textW, slot, slotUnits);
    return true;
  });
  return 1;
}

int32_t Qmd_GetItemText(QmdFile* file, const char* node, const char* key, char16_t* out, size_t capacity,
                        const CodePlace& where) {
  if (!file || !key) return 0;
  const DWORD offset = md::FindNode(file, node, nullptr, nullptr);
  if (!offset) {
    Lookup_Miss(node, "", where);
    return 0;
  }
  // The result tells whether the item exists, not whether it has a text. A missing node is noted
  // with an empty key, a missing item with its own.
  const bool found = Qmd_ReadItemTextW(file, offset, key, out, capacity);
  if (!found) Lookup_Miss(node, key, where);
  return found ? 1 : 0;
}

int32_t Qmd_GetRange(QmdFile* file, const char* node, int32_t* minimum, int32_t* maximum,
                     const CodePlace& where) {
  const DWORD offset = md::FindNode(file, node, nullptr, nullptr);
  if (!offset) {
    // The built-in range stays.
    Lookup_Miss(node, "", where);
    return 0;
  }
  LONG values[3] = {};  // maximum, minimum, default
  // The node stores the maximum first, so {50, 0, 0} gives minimum 0 and maximum 50. If the range
  // cannot be read, the caller's values stay and the result is still 1.
  if (Qmd_ReadRange(file, offset + QMD_INLINE_AT, values)) {
    if (minimum) *minimum = values[1];
    if (maximum) *maximum = values[0];
  }
  return 1;
}

// ---------------------------------------------------------------------------

size_t Option_TextUnits(size_t recordSize) {
  // The text starts at byte 48: 32 units end at byte 112, 48 units at byte 144. The short sizes
  // need their own case, as the general rule would let a long text run past their field.
  switch (recordSize) {
    case 240:  // capability lists with a short display text
    case 288:
      return 32;
    default:
      return recordSize >= sizeof(OptionTextRecord) ? 48 : 0;
  }
}

char16_t* Option_Text(OptionRecord* record) {
  return reinterpret_cast<char16_t*>(reinterpret_cast<uint8_t*>(record) + sizeof(OptionRecord));
}

bool Qmd_KindHasText(int32_t kind) {
  if (kind < 1 || kind > 61) return false;
  switch (kind) {
    case 3: case 14: case 30: case 32: case 40: case 50: case 60:
      return false;
    default:
      return true;
  }
}

// The result says only that the kind carries a text; it is 1 even when there is no record or no
// text field to write.
int32_t Qmd_SetOptionText(QmdFile* file, const QmdItem& item, OptionRecord* record, size_t recordSize, int32_t kind) {
  if (!Qmd_KindHasText(kind)) return 0;
  const size_t units = Option_TextUnits(recordSize);
  if (record && units) ReadText(file, item.textW, Option_Text(record), units);
  return 1;
}

namespace {

// Lists differ in record size and share only the head, so records are stepped over in bytes.
OptionRecord* At(OptionRecord* list, size_t recordSize, size_t index) {
  return reinterpret_cast<OptionRecord*>(reinterpret_cast<uint8_t*>(list) + index * recordSize);
}

KeyIndex<OptionRecord> OptionIndex(OptionRecord* list, size_t recordSize) {
  return KeyIndex<OptionRecord>([](void* t, size_t size, size_t i) { return At(static_cast<OptionRecord*>(t), size, i); },
                                [](const OptionRecord* r) { return static_cast<const char*>(r->keyword); }, list,
                                recordSize);
}

}  // namespace

// Only texts change: the list keeps its order, and records the node does not name keep their
// built-in text.
int32_t Qmd_LoadOptionTexts(QmdFile* file, const char* node, OptionRecord* list, size_t recordSize, int32_t kind,
                            const CodePlace& where) {
  const DWORD offset = md::FindNode(file, node, nullptr, nullptr);
  if (!offset) {
    Lookup_Miss(node, "", where);
    return 0;
  }
  if (!list || recordSize < sizeof(OptionRecord)) return 1;
  const KeyIndex<OptionRecord> index = OptionIndex(list, recordSize);
  Qmd_WalkItems(file, offset, [&](DWORD, DWORD, const QmdItem& item) {
    char key[128];
    if (!ReadKey(file, item, key, sizeof key)) return true;
    if (OptionRecord* r = index.Find(key)) Qmd_SetOptionText(file, item, r, recordSize, kind);
    return true;
  });
  return 1;
}

int32_t Qmd_LoadOptionTextsByTable(QmdFile* file, const char* node, OptionRecord* list, size_t recordSize,
                                   int32_t kind, int32_t gate, const CodePlace& where) {
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  const DWORD offset = md::FindNode(file, node, &h, &d);
  if (!offset) {
    Lookup_Miss(node, "", where);
    return 0;
  }
  // With gate 1 the list is replaced only by a node flagged as having its own list; otherwise it
  // stays whole and the result is 0.
  if (gate == 1 && !(h.flags & QMD_NODE_OWN_LIST)) return 0;
  if (!list || recordSize < sizeof(OptionRecord)) return 1;
  size_t n = 0;
  while (At(list, recordSize, n)->keyword[0]) ++n;
  // A list of 10 records and a node of 4 entries give 4, so the result never outgrows the list's
  // own space.
  const size_t m = n < d.count ? n : d.count;
  if (m == 0) return 1;
  // One record more than m is for the terminator. It is not written in this function, so the
  // list's end rests on the block coming zeroed.
  auto* scratch = static_cast<uint8_t*>(CtxHeap_Alloc((m + 1) * recordSize));
  if (!scratch) return 1;
  size_t kept = 0;
  // The index points into `list`, so the new order is gathered in the scratch block and copied
  // back only after the walk.
  const KeyIndex<OptionRecord> index = OptionIndex(list, recordSize);
  Qmd_WalkEntries(file, offset, [&](DWORD j, DWORD entry) {
    // Entries are counted here even when they are unusable or name no record, so these use up
    // places of m too.
    if (j >= m) return false;
    QmdItem item{};
    char key[128];
    if (!entry || !Qmd_ReadItem(file, entry, &item) || !ReadKey(file, item, key, sizeof key)) return true;
    if (OptionRecord* r = index.Find(key)) {
      Qmd_SetOptionText(file, item, r, recordSize, kind);
      // The copy follows the text change so that it carries the new text. Records no entry names
      // are not copied and so drop out of the list.
      memcpy(scratch + kept * recordSize, r, recordSize);
      ++kept;
    }
    return true;
  });
  memset(list, 0, (m + 1) * recordSize);
  memcpy(list, scratch, (m + 1) * recordSize);
  CtxHeap_Free(scratch);
  return 1;
}

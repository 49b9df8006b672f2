/*
 * Keeps favourites as a linked list in memory and as numbered byte chunks in printer data or a
 * user's registry key. Reading joins the chunks into one buffer, which EasySet_ParseStream cuts
 * into records and EasySet_Append links. Writing goes the other way: WriteStore flattens the
 * records of one kind, cuts the bytes into chunks and sets the count after them. The display order
 * is stored apart and takes effect only when the table from EasySet_ReadOrder is handed to
 * EasySet_ApplyOrder after the lists are read.
 */
#include "easyset/easyset_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "user_helpers/user_helpers.h"
#include "windows.h"
#include "winreg.h"
#include "winspool.h"

namespace {

constexpr size_t kHeaderBytes = sizeof(SettingsHeader);

// Where a store's values live: the printer data of a handle, or a registry key.
struct ValueStore {
  // A non-null printer wins and `key` is then ignored. Neither handle is closed here: whoever
  // fills the struct keeps ownership.
  HANDLE printer = nullptr;
  HKEY key = nullptr;

  // Reads up to `size` bytes; the bytes read, or -1 when the value can't be read.
  long Read(const WCHAR* name, void* buf, DWORD size) const {
    DWORD type = 0, got = size;
    if (printer) {
      DWORD needed = 0;
      if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, static_cast<BYTE*>(buf), size, &needed) !=
          ERROR_SUCCESS)
        return -1;
      return static_cast<long>(needed > size ? size : needed);
    }
    if (RegQueryValueExW(key, name, nullptr, &type, static_cast<BYTE*>(buf), &got) != ERROR_SUCCESS) return -1;
    return static_cast<long>(got > size ? size : got);
  }
  bool Write(const WCHAR* name, DWORD type, const void* data, DWORD size) const {
    if (printer)
      return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, static_cast<BYTE*>(const_cast<void*>(data)),
                             size) == ERROR_SUCCESS;
    return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }
  bool Delete(const WCHAR* name) const {
    if (printer) return DeletePrinterDataW(printer, const_cast<LPWSTR>(name)) == ERROR_SUCCESS;
    return RegDeleteValueW(key, name) == ERROR_SUCCESS;
  }
  bool ReadDword(const WCHAR* name, DWORD* value) const {
    DWORD v = 0;
    // Only a value of exactly four bytes counts; otherwise `*value` keeps what the caller put
    // there.
    if (Read(name, &v, sizeof v) != static_cast<long>(sizeof v)) return false;
    *value = v;
    return true;
  }
  bool WriteDword(const WCHAR* name, DWORD value) const { return Write(name, REG_DWORD, &value, sizeof value); }
};

// Formats in char and widens one character at a time, which suffices for ASCII names:
// "EasySetData%04u" with 7 gives "EasySetData0007". The width is a minimum, so 12345 would take
// five digits. A name too long for `cap` is cut.
void NumberedName(WCHAR* out, size_t cap, const char* format, DWORD n) {
  char narrow[40];
  snprintf(narrow, sizeof narrow, format, static_cast<unsigned>(n));
  size_t i = 0;
  for (; narrow[i] && i + 1 < cap; ++i) out[i] = static_cast<WCHAR>(narrow[i]);
  out[i] = 0;
}

// Creates the key when it does not exist yet, so even a read can leave an empty key behind. The
// caller closes it.
HKEY OpenUserKey(const WCHAR* vendor, const WCHAR* printerName, const WCHAR* driverName) {
  WCHAR path[kPrinterUserKeyChars];
  if (!Cmn_BuildPrinterUserKeyFromNames(vendor, printerName, driverName, path, kPrinterUserKeyChars)) return nullptr;
  HKEY key = nullptr;
  return RegCreateKeyW(HKEY_CURRENT_USER, path, &key) == ERROR_SUCCESS ? key : nullptr;
}

void ReadStore(const ValueStore& store, int isPersonal, EasySetList* list) {
  DWORD count = 0;
  if (!list || !store.ReadDword(u"EasySetDataCnt", &count) || count == 0) return;
  if (count > kEasySetMaxChunks) count = kEasySetMaxChunks;
  std::vector<BYTE> bytes;
  try {
    // At the cap this is 1,024 times 16,384 bytes, or 16 MiB, whatever count the store claims.
    bytes.resize(static_cast<size_t>(count) * kEasySetChunkBytes);
  } catch (const std::bad_alloc&) {
    return;
  }
  size_t total = 0;
  for (DWORD n = 1; n <= count; ++n) {
    WCHAR name[24];
    NumberedName(name, 24, "EasySetData%04u", n);
    const size_t room = bytes.size() - total;
    const DWORD offer = static_cast<DWORD>(room < kEasySetChunkBytes ? room : kEasySetChunkBytes);
    // Chunks are packed end to end by the bytes really read, since a record may start in one chunk
    // and end in the next.
    const long got = store.Read(name, bytes.data() + total, offer);
    // A gap ends the reading, because later bytes would not continue the record begun before it;
    // the parser still gets what was read.
    if (got < 0) break;
    total += static_cast<size_t>(got);
  }
  EasySet_ParseStream(bytes.data(), total, isPersonal, list);
}

bool IsOfStore(const EasySetRecord* r, int isPersonal) {
  return (r->isPersonal != 0) == (isPersonal != 0) && !(isPersonal == 0 && r->isDefaultEntry);
}

int WriteStore(const ValueStore& store, const EasySetList* list, int isPersonal) {
  std::vector<BYTE> stream;
  // A null or empty list is valid: its empty stream stores a count of 0 and deletes the old
  // chunks.
  for (const EasySetRecord* r = list ? list->first : nullptr; r; r = r->next) {
    if (!IsOfStore(r, isPersonal)) continue;
    const BYTE* head = reinterpret_cast<const BYTE*>(&r->header);
    stream.insert(stream.end(), head, head + kHeaderBytes);
    const BYTE* text = reinterpret_cast<const BYTE*>(r->text);
    if (r->header.dataSize) stream.insert(stream.end(), text, text + r->header.dataSize);
  }
  DWORD chunks = 0;
  // Cuts by size alone, not at record borders: 40,000 bytes become chunks of 16,384, 16,384 and
  // 7,232.
  for (size_t at = 0; at < stream.size(); at += kEasySetChunkBytes) {
    const size_t rest = stream.size() - at;
    WCHAR name[24];
    NumberedName(name, 24, "EasySetData%04u", chunks + 1);
    if (!store.Write(name, REG_BINARY, stream.data() + at,
                     static_cast<DWORD>(rest < kEasySetChunkBytes ? rest : kEasySetChunkBytes))) {
      // The chunks before this one hold whole new records and maybe the
      // start of one more, which the reader drops; the old count would mix
      // old and new chunks into a stream of neither.
      if (chunks) store.WriteDword(u"EasySetDataCnt", chunks);
      return 0;
    }
    ++chunks;
  }
  if (!store.WriteDword(u"EasySetDataCnt", chunks)) return 0;
  // Removes what a longer earlier store left: going from five chunks to three deletes 0004 and
  // 0005 and stops at 0006. The first failed delete ends the loop, so the numbers must run without
  // gaps.
  for (DWORD n = chunks + 1;; ++n) {
    WCHAR name[24];
    NumberedName(name, 24, "EasySetData%04u", n);
    if (!store.Delete(name)) break;
  }
  // The loop above ends by a failed delete, whose error code must not look like a failure of the
  // save.
  SetLastError(0);
  return 1;
}

// A name field of 32 characters (terminated within it or not) equals `name`.
bool NameIs(const WCHAR (&field)[32], const WCHAR* name) {
  for (size_t i = 0; i < 32; ++i) {
    if (field[i] != name[i]) return false;
    // Both strings ended together. `name` is not read past its own terminator, because a shorter
    // one already differs from the field at that place.
    if (!field[i]) return true;
  }
  // All 32 characters matched without a terminator, so `name` has a character 32 to read and must
  // end there.
  return name[32] == 0;
}

}  // namespace

EasySetList* EasySet_CreateList() {
  auto* list = static_cast<EasySetList*>(calloc(1, sizeof(EasySetList)));
  if (list) ComboItemTip_Init(&list->tips);
  return list;
}

void EasySet_ClearList(EasySetList* list) {
  if (!list) return;
  for (EasySetRecord* r = list->first; r;) {
    EasySetRecord* next = r->next;
    EasySet_FreeBlob(r);
    r = next;
  }
  list->first = list->last = list->selected = nullptr;
}

void EasySet_FreeList(EasySetList* list) {
  if (!list) return;
  EasySet_ClearList(list);
  ComboItemTip_Reset(&list->tips);
  free(list);
}

int EasySet_IsValidHeader(const SettingsHeader* header) {
  return header && memcmp(header->magic, kSettingsMagic, 4) == 0 && header->versionnum == kSettingsVersionNum;
}

int EasySet_Append(EasySetList* list, EasySetRecord* entry, int isPersonal) {
  // A record with a bad header is kept out because, once stored, it would stop EasySet_ParseStream
  // and hide the records behind it.
  if (!list || !entry || !EasySet_IsValidHeader(&entry->header)) return 0;
  entry->isPersonal = isPersonal ? 1 : 0;
  entry->prev = list->last;
  entry->next = nullptr;
  if (list->last)
    list->last->next = entry;
  else
    list->first = entry;
  list->last = entry;
  return 1;
}

EasySetRecord* EasySet_CloneRecord(const EasySetRecord* entry) {
  // The copy's links still point into the source's list until EasySet_Append sets them, so it must
  // not be walked before that.
  return entry ? EasySet_NewRecord(*entry, entry->text, entry->header.dataSize) : nullptr;
}

EasySetRecord* EasySet_Find(const EasySetList* list, const WCHAR* name, int isPersonal) {
  if (!list || !name) return nullptr;
  for (EasySetRecord* r = list->first; r; r = r->next)
    if ((r->isPersonal != 0) == (isPersonal != 0) && NameIs(r->header.name, name)) return r;
  return nullptr;
}

EasySetRecord* EasySet_FindByName(const EasySetList* list, const WCHAR* name, int isPersonal) {
  return EasySet_Find(list, name, isPersonal);
}

EasySetRecord* EasySet_GetHead(const EasySetList* list) { return list ? list->first : nullptr; }
EasySetRecord* EasySet_GetNext(const EasySetRecord* entry) { return entry ? entry->next : nullptr; }

EasySetRecord* EasySet_GetAt(const EasySetList* list, int n) {
  if (n < 0) return nullptr;
  EasySetRecord* r = EasySet_GetHead(list);
  while (r && n--) r = r->next;
  return r;
}

EasySetRecord* EasySet_GetFirst(const EasySetList* list) { return list ? list->selected : nullptr; }

EasySetRecord* EasySet_SelectAt(EasySetList* list, int n) {
  if (!list) return nullptr;
  list->selected = EasySet_GetAt(list, n);
  return list->selected;
}

int EasySet_SelectRecord(EasySetList* list, EasySetRecord* entry) {
  // Looks for the very record, not an equal name; a miss leaves the former selection, unlike
  // EasySet_SelectAt.
  for (EasySetRecord* r = EasySet_GetHead(list); r; r = r->next)
    if (r == entry) {
      list->selected = entry;
      return 1;
    }
  return 0;
}

int EasySet_CountAll(const EasySetList* list) {
  int n = 0;
  for (const EasySetRecord* r = EasySet_GetHead(list); r; r = r->next) ++n;
  return n;
}

ComboItemTip* EasySet_GetItemTips(EasySetList* list) { return list ? &list->tips : nullptr; }

int EasySet_ParseStream(const BYTE* bytes, size_t size, int isPersonal, EasySetList* list) {
  int appended = 0;
  size_t at = 0;
  // `at` never exceeds `size`, so the subtraction can't wrap; a tail shorter than a header is
  // ignored.
  while (bytes && list && size - at >= kHeaderBytes) {
    EasySetRecord prefix{};
    // Records follow one another without padding, so a header may lie at any address and is copied
    // out before its fields are read.
    memcpy(&prefix.header, bytes + at, kHeaderBytes);
    const size_t text = prefix.header.dataSize;
    // Compares with the bytes left instead of adding to `at`, a sum that a huge dataSize could
    // overflow.
    if (text > size - at - kHeaderBytes) break;  // runs past what was read
    EasySetRecord* entry = EasySet_NewRecord(prefix, bytes + at + kHeaderBytes, static_cast<DWORD>(text));
    if (!entry) break;
    if (!EasySet_Append(list, entry, isPersonal)) {
      EasySet_FreeBlob(entry);
      break;
    }
    ++appended;
    at += kHeaderBytes + text;
  }
  return appended;
}

void EasySet_ReadSharedList(HANDLE printer, EasySetList* list) {
  if (!printer) return;
  ValueStore store;
  store.printer = printer;
  ReadStore(store, 0, list);
}

void EasySet_ReadPersonalList(const WCHAR* vendor, const WCHAR* printerName, const WCHAR* driverName,
                              EasySetList* list) {
  ValueStore store;
  store.key = OpenUserKey(vendor, printerName, driverName);
  if (!store.key) return;
  ReadStore(store, 1, list);
  RegCloseKey(store.key);
}

int EasySet_WriteSharedList(const EasySetList* list, HANDLE printer) {
  if (!printer) return 0;
  ValueStore store;
  store.printer = printer;
  return WriteStore(store, list, 0);
}

int EasySet_SaveSharedList(const EasySetList* list, const WCHAR* printerName) {
  if (!printerName) return 0;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &admin)) return 0;
  const int ok = EasySet_WriteSharedList(list, printer);
  ClosePrinter(printer);
  return ok;
}

int EasySet_SavePersonalList(const EasySetList* list, const WCHAR* vendor, const WCHAR* printerName,
                             const WCHAR* driverName) {
  ValueStore store;
  store.key = OpenUserKey(vendor, printerName, driverName);
  if (!store.key) return 0;
  const int ok = WriteStore(store, list, 1);
  RegCloseKey(store.key);
  return ok;
}

void EasySet_ReadOrder(const WCHAR* vendor, const WCHAR* printerName, const WCHAR* driverName,
                       EasySetOrderTable* table) {
  // The table stays untouched when the key or the count can't be read, so the caller must set it
  // up beforehand.
  if (!table) return;
  ValueStore store;
  store.key = OpenUserKey(vendor, printerName, driverName);
  if (!store.key) return;
  DWORD count = 0;
  if (store.ReadDword(u"EasySetOrderCnt", &count)) {
    int filled = 0;
    for (DWORD j = 1; j <= count && filled < kEasySetOrderEntries; ++j) {
      WCHAR name[24];
      NumberedName(name, 24, "EasySetOrder%02u", j);
      WCHAR text[97] = {};  // 192 bytes of value and a terminator of our own
      const long got = store.Read(name, text, 192);
      if (got < 0) continue;
      text[96] = 0;
      // The slot is taken before parsing: a value without a comma leaves an entry with no name and
      // a flag of 0.
      EasySetOrderEntry& e = table->entries[filled++];
      memset(&e, 0, sizeof e);
      const WCHAR* comma = text;
      while (*comma && *comma != u',') ++comma;
      if (!*comma) continue;  // no flag, no name
      long flag = 0;
      bool negative = false;
      const WCHAR* p = text;
      while (*p == u' ') ++p;
      if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
      // Stopping at 100,000,000 keeps the number to at most 999,999,999, which fits a 32-bit long.
      for (; p < comma && *p >= u'0' && *p <= u'9' && flag < 100000000; ++p) flag = flag * 10 + (*p - u'0');
      e.isPersonal = (negative ? -flag : flag) != 0;
      // Stops at 31 characters so that the cleared last one terminates the name: "1,Office" gives
      // flag 1 and "Office".
      for (size_t i = 0; i < 31 && comma[1 + i]; ++i) e.name[i] = comma[1 + i];
    }
    table->count = filled;
  }
  RegCloseKey(store.key);
}

// Moves records from the old chain to a new one, first those the table names, then the rest: A, B,
// C with a table of C, A becomes C, A, B. Only links change, so the selection stays valid.
void EasySet_ApplyOrder(const EasySetOrderTable* table, EasySetList* list) {
  if (!table || !list) return;
  EasySetRecord* rest = list->first;  // entries not yet placed, still linked
  EasySetRecord *head = nullptr, *tail = nullptr;
  // Overwrites both links, so a record must be out of the old chain, or its successor saved,
  // before it comes here.
  auto place = [&](EasySetRecord* r) {
    r->prev = tail;
    r->next = nullptr;
    if (tail)
      tail->next = r;
    else
      head = r;
    tail = r;
  };
  const int count = table->count < 0 ? 0 : table->count > kEasySetOrderEntries ? kEasySetOrderEntries : table->count;
  for (int i = 0; i < count; ++i) {
    const EasySetOrderEntry& e = table->entries[i];
    WCHAR name[33] = {};
    memcpy(name, e.name, sizeof e.name);
    // Cut to 31 characters, as EasySet_ReadOrder stores them; a record whose name fills all 32
    // matches no table entry and stays with the rest.
    name[31] = 0;
    for (EasySetRecord* r = rest; r; r = r->next) {
      if ((r->isPersonal != 0) != (e.isPersonal != 0)) continue;
      if (!NameIs(r->header.name, name)) continue;
      if (r->prev) r->prev->next = r->next;
      if (r->next) r->next->prev = r->prev;
      if (r == rest) rest = r->next;
      // One record per table entry: a repeated name takes the next unplaced record of that name,
      // or none.
      place(r);
      break;
    }
  }
  for (EasySetRecord* r = rest; r;) {
    EasySetRecord* next = r->next;
    place(r);
    r = next;
  }
  list->first = head;
  list->last = tail;
}

int EasySet_SaveOrder(const EasySetList* list, const WCHAR* vendor, const WCHAR* printerName,
                      const WCHAR* driverName) {
  ValueStore store;
  store.key = OpenUserKey(vendor, printerName, driverName);
  if (!store.key) return 0;
  DWORD count = 0;
  int ok = 1;
  for (const EasySetRecord* r = EasySet_GetHead(list); r; r = r->next) {
    // 96 characters are the 192 bytes EasySet_ReadOrder accepts; flag, comma and name use at most
    // 33 of them. A personal "Mine" is stored as "1,Mine", 14 bytes with its terminator.
    WCHAR text[kEasySetOrderChars + 1] = {};
    size_t n = 0;
    text[n++] = r->isPersonal ? u'1' : u'0';
    text[n++] = u',';
    for (size_t i = 0; i < 31 && r->header.name[i] && n < kEasySetOrderChars; ++i) text[n++] = r->header.name[i];
    WCHAR name[24];
    NumberedName(name, 24, "EasySetOrder%02u", ++count);
    if (!store.Write(name, REG_SZ, text, static_cast<DWORD>((n + 1) * sizeof(WCHAR)))) {
      ok = 0;
      break;
    }
  }
  if (ok) {
    for (DWORD n = count + 1;; ++n) {
      WCHAR name[24];
      NumberedName(name, 24, "EasySetOrder%02u", n);
      if (!store.Delete(name)) break;
    }
    // Written only after all entries are in place and the leftovers of a longer order are gone.
    ok = store.WriteDword(u"EasySetOrderCnt", count) ? 1 : 0;
  }
  RegCloseKey(store.key);
  return ok;
}

namespace {

// Whether the file and every line of `doc` are text: no control character
// but a tab or a line end (a lone one is the import's to refuse).  A file of other bytes is
// no settings document, whatever lines its bytes make.  A byte that is not
// UTF-8 is read as the replacement character and does not fail the load.
bool IsText(const SettingsDoc* doc) {
  if (doc->controlBytes) return false;
  auto text = [](const WCHAR* s, DWORD n) {
    for (DWORD i = 0; s && i < n; ++i)
      if ((s[i] < 0x20 && s[i] != u'\t' && s[i] != u'\r' && s[i] != u'\n') || s[i] == 0x7F)
        return false;
    return true;
  };
  for (const SettingsSection* sec = doc->first; sec; sec = sec->next) {
    if (!text(sec->name, sec->nameLen)) return false;
    for (const SettingsEntry* e = sec->first; e; e = e->next)
      if (!text(e->raw, e->rawLen)) return false;
  }
  return true;
}

}  // namespace

int EasySet_ReadFileHeader(const WCHAR* path, SettingsHeader* header) {
  SettingsDoc* doc = path ? SetDoc_LoadAtMost(path, kEasySetFileMaxBytes) : nullptr;
  if (!doc) return 0;
  if (!IsText(doc)) {
    SetDoc_Free(doc);
    return 0;
  }
  SettingsHeader read{};
  // This comparison looks at the magic alone, not at the versionnum that EasySet_IsValidHeader
  // also requires. The caller's header is filled only on success.
  const int ok = SetIO_ReadHeader(doc, nullptr, &read, nullptr) && memcmp(read.magic, kSettingsMagic, 4) == 0;
  SetDoc_Free(doc);
  if (ok && header) *header = read;
  return ok;
}

// The per-page list store.
#include "per_page/per_page_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "context/model_context.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr DWORD kTabSettingBytes = sizeof(TabPaper);

// Value names count from 1, so the entry at index 0 is stored as "ISPageListData1".
std::u16string EntryValueName(DWORD n) {
  char ascii[32];
  std::snprintf(ascii, sizeof ascii, "ISPageListData%lu", static_cast<unsigned long>(n));
  return std::u16string(ascii, ascii + strlen(ascii));
}

// Zeroed memory makes a new header a valid empty list: no entries, count 0, empty name.
PerPageList* NewHeader() { return static_cast<PerPageList*>(std::calloc(1, sizeof(PerPageList))); }

// "Software\<vendor>\<driver>\<printer>\InterSheetList<n>", empty when the
// printer name can't be normalised.
std::u16string ListKeyPath(const WCHAR* computer, const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                           int listNumber) {
  if (!vendor || !printer || !driver) return {};
  while (*printer == u'\\') ++printer;
  // Leading backslashes are skipped by now, so a name such as "\\srv\p" reaches the normaliser as
  // "srv\p".
  WCHAR normalized[260] = {};
  if (Prn_NormalizePrinterNameLocal(printer, computer, normalized, 260) != ERROR_SUCCESS) return {};
  char number[16];
  std::snprintf(number, sizeof number, "%d", listNumber);
  std::u16string path = u"Software\\";
  path += vendor;
  path += u"\\";
  path += driver;
  path += u"\\";
  path += normalized;
  path += u"\\InterSheetList";
  path.append(number, number + strlen(number));
  return path;
}

}  // namespace

// A null key gives an empty list, not null; null means only that memory ran out. The caller owns
// the result and releases it with PerPageList_Free. With `forJob` set, entries marked as
// conflicting are left out.
PerPageList* PerPageList_ReadKey(HKEY key, DWORD maxEntries, bool forJob) {
  PerPageList* list = NewHeader();
  if (!list || !key) return list;
  DWORD type = 0, size = sizeof list->name;
  // A stored name too large for the field makes the query fail too, and the list then has an empty
  // name.
  if (RegQueryValueExW(key, u"InterSheetListName", nullptr, &type, reinterpret_cast<BYTE*>(list->name), &size) !=
      ERROR_SUCCESS)
    memset(list->name, 0, sizeof list->name);
  DWORD stored = 0;
  size = sizeof stored;
  if (RegQueryValueExW(key, u"ISPageListNum", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) !=
          ERROR_SUCCESS ||
      size != sizeof stored)
    stored = 0;
  // The stored count is only a claim: entries are read while they are there.
  if (maxEntries > kPerPageMaxEntries) maxEntries = kPerPageMaxEntries;
  // This bounds the allocation below: whatever number the registry holds, no more than the
  // caller's limit and kPerPageMaxEntries are reserved.
  if (stored > maxEntries) stored = maxEntries;
  if (stored) {
    list->entries = static_cast<BYTE*>(std::calloc(stored, kPerPageEntrySize));
    if (!list->entries) {
      std::free(list);
      return nullptr;
    }
    DWORD kept = 0;
    for (DWORD n = 0; n < stored; ++n) {
      size = kPerPageEntrySize;
      // The target slot follows `kept`, not `n`, so skipped entries leave no gap. If the second of
      // three entries is skipped, the first and third land in slots 0 and 1 and the count is 2.
      BYTE* at = list->entries + size_t{kept} * kPerPageEntrySize;
      if (RegQueryValueExW(key, EntryValueName(n + 1).c_str(), nullptr, &type, at, &size) != ERROR_SUCCESS ||
          size != kPerPageEntrySize) {
        memset(at, 0, kPerPageEntrySize);
        // Reading ends at the first value that is missing or has the wrong size; later ones are
        // not looked for. The slot is cleared because a failed query may have written to it.
        break;
      }
      WORD conflict = 0;
      // Entries are kept as plain bytes, so single fields are copied out by offset instead of
      // through a cast pointer.
      memcpy(&conflict, at + offsetof(PerPageEntry, fgConflict), sizeof conflict);
      if (forJob && conflict) {
        memset(at, 0, kPerPageEntrySize);
        continue;
      }
      ++kept;
    }
    list->count = kept;
  }
  TabPaper tab{};
  size = kTabSettingBytes;
  // Read into a local first, so that a value of the wrong size leaves the list's tab settings
  // zeroed instead of half filled.
  if (RegQueryValueExW(key, u"TabSettingData", nullptr, &type, reinterpret_cast<BYTE*>(&tab), &size) ==
          ERROR_SUCCESS &&
      size == kTabSettingBytes)
    memcpy(&list->tab, &tab, sizeof tab);
  // Runs last because it has to see the name, the entries and the tab settings as they were read.
  PerPageList_Sanitize(list, maxEntries);
  return list;
}

// Returns FALSE at the first value that can't be written; values already written stay in the key.
BOOL PerPageList_WriteKey(HKEY key, const PerPageList* list) {
  if (!key || !list) return FALSE;
  WCHAR name[17];
  memcpy(name, list->name, sizeof name);
  // The terminator is forced on a local copy, which limits the saved name to 16 characters and
  // leaves the caller's list untouched.
  name[16] = 0;
  size_t len = 0;
  while (name[len]) ++len;
  const DWORD count = list->entries ? list->count : 0;
  const DWORD zero = 0;
  auto set = [&](const WCHAR* value, DWORD type, const void* data, DWORD bytes) {
    return RegSetValueExW(key, value, 0, type, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
  };
  if (!set(u"InterSheetListName", REG_SZ, name, static_cast<DWORD>((len + 1) * sizeof(WCHAR)))) return FALSE;
  // The count is 0 while the entries are being replaced and gets its real value only after the
  // last one. A write that breaks off in between therefore reads back as an empty list, not as a
  // mix of old and new entries.
  if (!set(u"ISPageListNum", REG_DWORD, &zero, sizeof zero)) return FALSE;
  for (DWORD i = 0; i < count; ++i)
    if (!set(EntryValueName(i + 1).c_str(), REG_BINARY, list->entries + size_t{i} * kPerPageEntrySize,
             kPerPageEntrySize))
      return FALSE;
  if (!set(u"ISPageListNum", REG_DWORD, &count, sizeof count)) return FALSE;
  TabPaper tab;
  memcpy(&tab, &list->tab, sizeof tab);
  if (!set(u"TabSettingData", REG_BINARY, &tab, kTabSettingBytes)) return FALSE;
  // Entries of a longer list saved before.
  for (DWORD n = count + 1; RegDeleteValueW(key, EntryValueName(n).c_str()) == ERROR_SUCCESS; ++n) {
  }
  // The deletion stops at the first number that isn't there: when 2 entries replace 5, values 3, 4
  // and 5 go and 6 ends the loop. How it ends doesn't affect the result.
  return TRUE;
}

// Answers null when the path can't be built or the key can't be opened. The caller closes the key.
HKEY PerPageList_OpenKey(const WCHAR* account, const WCHAR* computer, const WCHAR* vendor, const WCHAR* printer,
                         const WCHAR* driver, int listNumber, bool forWrite) {
  const std::u16string path = ListKeyPath(computer, vendor, printer, driver, listNumber);
  if (path.empty()) return nullptr;
  HKEY key = nullptr;
  // The account's key is used only when both computer and account are given; with either missing,
  // the user key is opened instead.
  const DWORD err = computer && account ? Reg_OpenAccountKey(account, computer, forWrite, path.c_str(), &key)
                                        : Reg_OpenUserKey(nullptr, forWrite, path.c_str(), &key);
  return err == ERROR_SUCCESS ? key : nullptr;
}

PerPageList* PerPageList_Load(const WCHAR* account, const WCHAR* computer, const WCHAR* vendor, const WCHAR* printer,
                              const WCHAR* driver, int listNumber, int) {
  HKEY key = PerPageList_OpenKey(account, computer, vendor, printer, driver, listNumber, false);
  ModelContext* ctx = Ctx_Current();
  // A key that couldn't be opened is passed on as null, so a list that was never saved loads as an
  // empty one.
  PerPageList* list = PerPageList_ReadKey(key, PerPage_EntryLimit(ctx ? ctx->devCap : nullptr));
  if (key) RegCloseKey(key);
  return list;
}

PerPageList* PerPageList_LoadCurrentUser(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                                         int listNumber, int reserved) {
  return PerPageList_Load(nullptr, nullptr, vendor, printer, driver, listNumber, reserved);
}

BOOL PerPageList_Save(const WCHAR* account, const WCHAR* computer, const WCHAR* vendor, const WCHAR* printer,
                      const WCHAR* driver, int listNumber, const PerPageList* list) {
  HKEY key = PerPageList_OpenKey(account, computer, vendor, printer, driver, listNumber, true);
  if (!key) return FALSE;
  const BOOL ok = PerPageList_WriteKey(key, list);
  RegCloseKey(key);
  return ok;
}

BOOL PerPageList_SaveCurrentUser(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, int listNumber,
                                 const PerPageList* list) {
  return PerPageList_Save(nullptr, nullptr, vendor, printer, driver, listNumber, list);
}

// A deep copy: the clone has its own entry array, and each of the two lists is released
// separately.
PerPageList* PerPageList_Clone(const PerPageList* list) {
  if (!list) return nullptr;
  PerPageList* copy = NewHeader();
  if (!copy) return nullptr;
  memcpy(copy, list, sizeof *copy);
  // The pointer copied with the header still belongs to the source. It is cleared before anything
  // else, so the two lists never share an array.
  copy->entries = nullptr;
  const DWORD count = list->entries ? list->count : 0;
  copy->count = count;
  if (count) {
    copy->entries = static_cast<BYTE*>(std::calloc(count, kPerPageEntrySize));
    if (!copy->entries) {
      std::free(copy);
      return nullptr;
    }
    memcpy(copy->entries, list->entries, size_t{count} * kPerPageEntrySize);
  }
  return copy;
}

void PerPageList_Free(PerPageList* list) {
  if (!list) return;
  std::free(list->entries);
  std::free(list);
}

// The larger array is complete before the old one is released. A failed allocation leaves the list
// unchanged, and `entry` may even point into the list itself.
BOOL PerPageList_Append(PerPageList* list, const BYTE* entry) {
  if (!list || !entry) return FALSE;
  const DWORD count = list->entries ? list->count : 0;
  auto* grown = static_cast<BYTE*>(std::calloc(size_t{count} + 1, kPerPageEntrySize));
  if (!grown) return FALSE;
  if (count) memcpy(grown, list->entries, size_t{count} * kPerPageEntrySize);
  memcpy(grown + size_t{count} * kPerPageEntrySize, entry, kPerPageEntrySize);
  std::free(list->entries);
  list->entries = grown;
  list->count = count + 1;
  return TRUE;
}

// Returns the number of entries left; an index out of range removes nothing and returns the
// present count. Deleting index 1 of 4 moves two entries down and returns 3. The array isn't
// reallocated, so it keeps its size.
DWORD PerPageList_Delete(PerPageList* list, DWORD index) {
  if (!list) return 0;
  if (!list->entries || index >= list->count) return list->count;
  BYTE* at = list->entries + size_t{index} * kPerPageEntrySize;
  memmove(at, at + kPerPageEntrySize, size_t{list->count - index - 1} * kPerPageEntrySize);
  return --list->count;
}

void PerPageList_Swap(PerPageList* list, DWORD first, DWORD second) {
  // Equal indexes must return here, because memcpy may not be given the same block as source and
  // target.
  if (!list || !list->entries || first >= list->count || second >= list->count || first == second) return;
  BYTE temp[kPerPageEntrySize];
  BYTE* a = list->entries + size_t{first} * kPerPageEntrySize;
  BYTE* b = list->entries + size_t{second} * kPerPageEntrySize;
  memcpy(temp, a, kPerPageEntrySize);
  memcpy(a, b, kPerPageEntrySize);
  memcpy(b, temp, kPerPageEntrySize);
}

// Asks for at least one entry that uses tab paper. With `needText` set, that entry must also have
// a caption; one without it is passed over and the search goes on.
BOOL PerPageList_HasEntries(const PerPageList* list, int needText) {
  if (!list || !list->entries) return FALSE;
  for (DWORD i = 0; i < list->count; ++i) {
    const BYTE* e = list->entries + size_t{i} * kPerPageEntrySize;
    uint32_t useTab = 0;
    memcpy(&useTab, e + offsetof(PerPageEntry, fgUseTabPaper), sizeof useTab);
    if (!useTab) continue;
    if (!needText) return TRUE;
    WCHAR first = 0;
    // The caption counts as present when its first character, at the start of tabText, isn't the
    // terminator.
    memcpy(&first, e + offsetof(PerPageEntry, tabText), sizeof first);
    if (first) return TRUE;
  }
  return FALSE;
}

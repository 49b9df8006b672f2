// The per-user DeviceInfo cache.
#include "devcom/devinfo_cache.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "user_helpers/user_helpers.h"
#include "winreg.h"

namespace {

// One row of the kind-to-group map. A kind may stand in several rows, even twice in one group, so
// lookups walk the table instead of indexing it.
struct GroupRow {
  uint32_t group;
  uint32_t kind;
};
// Kinds by renewal group, group by group, each group closed by kind 21.
const GroupRow kGroupTable[] = {
    {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 2}, {0, 21},
    {1, 3}, {1, 0}, {1, 6}, {1, 7}, {1, 0}, {1, 4}, {1, 0}, {1, 5}, {1, 21},
    {2, 8}, {2, 9}, {2, 21},
    {3, 10}, {3, 10}, {3, 11}, {3, 12}, {3, 13}, {3, 14}, {3, 21},
    {4, 15}, {4, 16}, {4, 10}, {4, 12}, {4, 10}, {4, 17}, {4, 18}, {4, 21},
    {5, 19}, {5, 20}, {5, 21},
    {20, 21},
};
// Fixes the row count at compile time, so adding or dropping a row means updating this number too.
static_assert(std::size(kGroupTable) == 43);

// 324 * 6 = 1944 bytes. A whole "RenewalInfo" value, with its leading count, is therefore 1948
// bytes.
constexpr size_t kRecordsBytes = kRenewalRecordSize * kRenewalGroups;

// Asks for the size first, then reads into a buffer of that size. An empty value counts as
// missing, and one that grew between the two calls fails the second call. The last resize drops
// unused bytes if it shrank.
bool ReadValue(HKEY key, const WCHAR* name, std::vector<uint8_t>& out) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) return false;
  out.resize(size);
  if (RegQueryValueExW(key, name, nullptr, &type, out.data(), &size) != ERROR_SUCCESS) return false;
  out.resize(size);
  return true;
}

// Replaces the whole value in one registry call, so payload and renewal records change together.
// The key is created if it is missing.
bool StoreValue(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* name,
                const std::vector<uint8_t>& data) {
  HKEY key = DevInfo_OpenKey(vendor, printer, driver);
  if (!key) return false;
  bool ok = RegSetValueExW(key, name, 0, REG_BINARY, data.data(), DWORD(data.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// Payload followed by the current renewal records; false when there are none.
bool Frame(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, std::vector<uint8_t>& data) {
  // Needs "RenewalInfo" to be stored already: without it nothing can be framed, and the list and
  // fixed writers fail. DevInfo_WriteRenewalInfo therefore has to come first.
  RenewalRecord records[kRenewalGroups];
  if (!DevInfo_GetRenewalRecords(vendor, printer, driver, records)) return false;
  uint32_t n = kRenewalGroups;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&n);
  // The tail is 4 + 1944 bytes. A list of three 72-byte entries has a payload of 4 + 216 = 220
  // bytes and is stored as 2168 bytes.
  data.insert(data.end(), p, p + 4);
  const uint8_t* r = reinterpret_cast<const uint8_t*>(records);
  data.insert(data.end(), r, r + kRecordsBytes);
  return true;
}

// Reads a value and checks its record copy; the payload size comes from
// `payloadSize` (given the value's bytes).  Empty on any failure.
template <class SizeFn>
std::vector<uint8_t> ReadValid(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* name,
                               uint32_t kind, SizeFn payloadSize, size_t& payload) {
  // The key is closed before DevInfo_GetRenewalRecords opens it again for itself. `stored`
  // receives the records of "RenewalInfo", while the value's own copy stays at the end of `data`.
  HKEY key = DevInfo_OpenKey(vendor, printer, driver);
  if (!key) return {};
  std::vector<uint8_t> data;
  bool read = ReadValue(key, name, data);
  RegCloseKey(key);
  RenewalRecord stored[kRenewalGroups];
  if (!read || !DevInfo_GetRenewalRecords(vendor, printer, driver, stored)) return {};
  if (!payloadSize(data, payload)) return {};
  // Behind the payload: u32 record count, then the records.
  if (data.size() < payload + 4) return {};
  // The count in front of the copy is skipped, not read; the byte length passed here is what
  // bounds the comparison. The data returned still includes the tail, so callers use `payload` to
  // find where their part ends.
  if (!DevInfo_IsCachedValueValid(stored, data.data() + payload + 4, data.size() - payload - 4, kind)) return {};
  return data;
}

}  // namespace

// Builds the path from vendor, driver and normalized printer name, in that order, below the
// current user's Software key. Both readers and writers in this file come through here, so they
// agree on the location.
HKEY DevInfo_OpenKey(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver) {
  if (!vendor || !printer || !driver) return nullptr;
  while (*printer == u'\\') ++printer;
  // A client-side-rendering name stores under its server and printer name.
  WCHAR normalized[260];
  // A name made only of backslashes is empty after the loop above and is refused, as is one that
  // cannot be normalized into 260 units.
  if (!*printer || Prn_NormalizePrinterName(printer, nullptr, normalized, 260) != ERROR_SUCCESS) return nullptr;
  const std::u16string name(normalized);
  std::u16string path = u"Software\\" + std::u16string(vendor) + u"\\" + std::u16string(driver) + u"\\" + name +
                        u"\\DeviceInfo";
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

bool DevInfo_GetRenewalRecords(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                               RenewalRecord out[kRenewalGroups]) {
  HKEY key = DevInfo_OpenKey(vendor, printer, driver);
  if (!key) return false;
  std::vector<uint8_t> data;
  bool read = ReadValue(key, u"RenewalInfo", data);
  RegCloseKey(key);
  // Needs the full 1948 bytes and, below, a stored count of at least six. Further records are
  // ignored, and `out` is untouched on each failure.
  if (!read || data.size() < 4 + kRecordsBytes) return false;
  uint32_t count = 0;
  std::memcpy(&count, data.data(), 4);
  if (count < kRenewalGroups) return false;
  std::memcpy(out, data.data() + 4, kRecordsBytes);
  for (int g = 0; g < kRenewalGroups; ++g) {  // stored names and stamps are terminated
    out[g].group[255] = 0;
    out[g].stamp[63] = 0;
  }
  return true;
}

// The table is ordered by group, so the first match is the lowest group. Kind 10 stands in groups
// 3 and 4, and only groupStatus[3] is looked at.
bool DevInfo_IsGroupToQuery(const int32_t* groupStatus, uint32_t kind) {
  if (!groupStatus) return true;
  for (const GroupRow& r : kGroupTable)
    if (r.kind == kind && r.group < kRenewalGroups) return groupStatus[r.group] == 2;
  return true;
}

// Compares stamps only, not group names. Each group holding the kind must match: for kind 12 both
// group 3 and group 4, so a change in either one invalidates the value. A kind of no group is
// never valid.
bool DevInfo_IsCachedValueValid(const RenewalRecord stored[kRenewalGroups], const uint8_t* copy, size_t copyBytes,
                                uint32_t kind) {
  if (copyBytes < kRecordsBytes) return false;
  bool any = false;
  for (const GroupRow& r : kGroupTable) {
    if (r.kind != kind || r.group >= kRenewalGroups) continue;
    any = true;
    // The stamp follows the 4-byte number and the 256-byte name, hence offset 260. For group 3 it
    // starts at 3 * 324 + 260 = 1232.
    const uint8_t* a = copy + r.group * kRenewalRecordSize + kRenewalStampOffset;
    if (std::memcmp(a, stored[r.group].stamp, 64) != 0) {
      // Stored stamps were terminated on reading; compare the copy the same way.
      char c[64];
      std::memcpy(c, a, 64);
      c[63] = 0;
      if (std::memcmp(c, stored[r.group].stamp, 64) != 0) return false;
    }
  }
  return any;
}

// Stores the six records behind their count. Values whose copied stamps differ from the new ones
// stop being valid, without being touched themselves.
BOOL DevInfo_WriteRenewalInfo(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                              const RenewalRecord records[kRenewalGroups]) {
  if (!records) return FALSE;
  std::vector<uint8_t> data(4 + kRecordsBytes);
  uint32_t n = kRenewalGroups;
  std::memcpy(data.data(), &n, 4);
  std::memcpy(data.data() + 4, records, kRecordsBytes);
  return StoreValue(vendor, printer, driver, u"RenewalInfo", data);
}

BOOL DevInfo_WriteList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                       uint32_t count, const void* entries, size_t entrySize) {
  if (!entries && count) return FALSE;
  // Caps the entries at 64 MiB and keeps the multiplication below from overflowing. For 72-byte
  // entries the largest count accepted is 932067. The entry size must not be zero.
  if (count > (64u << 20) / entrySize) return FALSE;
  std::vector<uint8_t> data(4);
  std::memcpy(data.data(), &count, 4);
  const uint8_t* e = static_cast<const uint8_t*>(entries);
  if (count) data.insert(data.end(), e, e + size_t(count) * entrySize);
  if (!Frame(vendor, printer, driver, data)) return FALSE;
  return StoreValue(vendor, printer, driver, value, data);
}

BOOL DevInfo_WriteFixed(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                        const void* payload, size_t size) {
  // No length is stored in front of a fixed payload, so the reader must pass the same size to find
  // the records behind it.
  if (!payload) return FALSE;
  const uint8_t* p = static_cast<const uint8_t*>(payload);
  std::vector<uint8_t> data(p, p + size);
  if (!Frame(vendor, printer, driver, data)) return FALSE;
  return StoreValue(vendor, printer, driver, value, data);
}

DevInfoList* DevInfo_ReadList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                              uint32_t kind, size_t entrySize) {
  size_t payload = 0;
  auto data = ReadValid(vendor, printer, driver, value, kind,
                        [&](const std::vector<uint8_t>& d, size_t& size) {
                          if (d.size() < 4) return false;
                          uint32_t count = 0;
                          // This bound covers the renewal tail as well; ReadValid then checks that
                          // the count and the records still fit behind the payload.
                          std::memcpy(&count, d.data(), 4);
                          // The count is the device's: bound it by what was stored.
                          if (count > (d.size() - 4) / entrySize) return false;
                          size = 4 + size_t(count) * entrySize;
                          return true;
                        },
                        payload);
  if (data.empty()) return nullptr;
  // Zeroed, so an empty list comes back as a block with count 0 and null entries. A null result
  // means instead that no valid value was available.
  auto* list = static_cast<DevInfoList*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DevInfoList)));
  if (!list) return nullptr;
  uint32_t count = 0;
  std::memcpy(&count, data.data(), 4);
  list->count = count;
  if (count) {
    list->entries = HeapAlloc(GetProcessHeap(), 0, payload - 4);
    if (!list->entries) {
      HeapFree(GetProcessHeap(), 0, list);
      return nullptr;
    }
    std::memcpy(list->entries, data.data() + 4, payload - 4);
  }
  return list;
}

void* DevInfo_ReadFixed(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                        uint32_t kind, size_t size) {
  size_t payload = 0;
  auto data = ReadValid(vendor, printer, driver, value, kind,
                        [&](const std::vector<uint8_t>&, size_t& s) {
                          s = size;
                          return true;
                        },
                        payload);
  if (data.empty()) return nullptr;  // also when the key cannot be opened: not available
  void* block = HeapAlloc(GetProcessHeap(), 0, size);
  // ReadValid has already made sure that the data is longer than `size`. The caller gets a copy of
  // its own, to be freed with DevInfo_Free.
  if (block) std::memcpy(block, data.data(), size);
  return block;
}

void DevInfo_Free(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

// Takes the list and its entries together; DevInfo_Free alone would leave the entries allocated.
void DevInfo_FreeList(DevInfoList* list) {
  if (!list) return;
  DevInfo_Free(list->entries);
  HeapFree(GetProcessHeap(), 0, list);
}

// The per-user DeviceInfo cache.
#include "devcom/caches/devinfo_cache.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "heapapi.h"
#include "user_helpers/user_helpers.h"
#include "winreg.h"

namespace {

// Keeps device answers in the registry per user, driver and printer, each stored as its payload
// followed by a copy of the renewal records current at that time. A read compares those copied
// stamps with the present "RenewalInfo" and treats the value as unavailable when a group its kind
// belongs to has changed. DevInfo_WriteRenewalInfo therefore has to come first: the other writers
// fail without records to append, and a later change of a stamp makes older values stale. The
// table of groups and kinds decides which stamps count. Blocks handed out come from the process
// heap and go back through the matching free functions.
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
// Guards against rows lost or added by accident when the table is edited.
static_assert(std::size(kGroupTable) == 43);

// Values are the device's answers plus stamps: anything larger is no value
// of ours and is not read.
constexpr DWORD kMaxValueBytes = 8u << 20;
// Bounds the records taken from "RenewalInfo", and so also what Frame appends to each value.
constexpr size_t kMaxRenewalRecords = 64;
// Rows from this group on are skipped in the stamp checks. DevInfo_StampsMatch stops at the first
// of them, so they must stay at the end of the table.
constexpr uint32_t kEndGroup = 20;

// Asks for the size, then reads. `slack` appends that many zero bytes after the data, room for a
// cipher working in place; the caller must subtract it to get the stored size.
bool ReadValue(HKEY key, const WCHAR* name, std::vector<uint8_t>& out, size_t slack = 0) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0 ||
      size > kMaxValueBytes)
    return false;
  out.assign(size + slack, 0);
  // `size` still holds the first answer, so a value that grew between the two calls fails here
  // instead of being cut.
  if (RegQueryValueExW(key, name, nullptr, &type, out.data(), &size) != ERROR_SUCCESS || size > out.size())
    return false;
  // Follows a value that shrank between the calls, keeping the slack directly behind the data.
  out.resize(size + slack);
  return true;
}

bool ReadNamedValue(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* name,
                    std::vector<uint8_t>& out, size_t slack = 0) {
  // Opened without creating, so looking for a value leaves no empty key behind.
  HKEY key = DevInfo_OpenKeyForReading(vendor, printer, driver);
  if (!key) return false;
  const bool read = ReadValue(key, name, out, slack);
  RegCloseKey(key);
  return read;
}

bool StoreValue(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* name,
                const uint8_t* data, size_t size) {
  // Creates the key when it is missing.
  HKEY key = DevInfo_OpenKey(vendor, printer, driver);
  if (!key) return false;
  bool ok = RegSetValueExW(key, name, 0, REG_BINARY, data, DWORD(size)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The records "RenewalInfo" holds, by its size.
bool ReadRenewal(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, std::vector<RenewalRecord>& out) {
  std::vector<uint8_t> data;
  if (!ReadNamedValue(vendor, printer, driver, u"RenewalInfo", data) || data.size() < 4 + kRenewalRecordSize)
    return false;
  // A partial record at the end is dropped by the division.
  const size_t n = std::min((data.size() - 4) / kRenewalRecordSize, kMaxRenewalRecords);
  out.resize(n);
  std::memcpy(out.data(), data.data() + 4, n * kRenewalRecordSize);
  return true;
}

// The highest group holding `kind`; -1 for none.
int HighestGroup(uint32_t kind) {
  int highest = -1;
  for (const GroupRow& r : kGroupTable)
    if (r.group < kEndGroup && r.kind == kind) highest = std::max(highest, int(r.group));
  return highest;
}

// Payload followed by the current renewal records; false when there are none.
bool Frame(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, std::vector<uint8_t>& data) {
  std::vector<RenewalRecord> records;
  if (!ReadRenewal(vendor, printer, driver, records) || records.empty()) return false;
  const uint32_t n = uint32_t(records.size());
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&n);
  data.insert(data.end(), p, p + 4);
  const uint8_t* r = reinterpret_cast<const uint8_t*>(records.data());
  data.insert(data.end(), r, r + records.size() * kRenewalRecordSize);
  return true;
}

// Whether `data` holds a record of `payload` bytes, its count and the group
// records its kind needs, all matching a fresh "RenewalInfo".
bool CurrentValue(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const std::vector<uint8_t>& data,
                  size_t payload, uint32_t kind) {
  const int highest = HighestGroup(kind);
  // Records are stored by group number from 0, so reaching group g takes g + 1 of them: kind 10
  // needs at least five behind its payload.
  if (highest < 0 || data.size() < payload + 4 + kRenewalRecordSize * size_t(highest + 1)) return false;
  return !DevInfo_IsValueStale(vendor, printer, driver, data.data(), data.size(), payload, kind);
}

// Reads a value and checks its stamps; the payload size comes from
// `payloadSize` (given the value's bytes).  Empty on any failure.
template <class SizeFn>
std::vector<uint8_t> ReadValid(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* name,
                               uint32_t kind, SizeFn payloadSize, size_t& payload) {
  std::vector<uint8_t> data;
  if (!ReadNamedValue(vendor, printer, driver, name, data)) return {};
  if (!payloadSize(data, payload)) return {};
  if (!CurrentValue(vendor, printer, driver, data, payload, kind)) return {};
  return data;
}

// The key's path; empty when the printer name cannot name a key.
std::u16string KeyPath(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver) {
  if (!vendor || !printer || !driver) return {};
  while (*printer == u'\\') ++printer;
  // A client-side-rendering name stores under its server and printer name.
  WCHAR normalized[260];
  // Also refuses a name that consisted of nothing but backslashes, which the loop above has used
  // up.
  if (!*printer || Prn_NormalizePrinterName(printer, nullptr, normalized, 260) != ERROR_SUCCESS) return {};
  std::u16string path = u"Software\\" + std::u16string(vendor) + u"\\" + std::u16string(driver) + u"\\" +
                        std::u16string(normalized) + u"\\DeviceInfo";
  if (path.size() > 519) return {};
  return path;
}

// Null on any failure; otherwise the caller has to close the key.
HKEY OpenKey(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, BOOL create) {
  const std::u16string path = KeyPath(vendor, printer, driver);
  HKEY key = nullptr;
  if (path.empty() || Reg_OpenUserKey(nullptr, create, path.c_str(), &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

void* HeapCopy(const uint8_t* data, size_t size) {
  // An empty copy still gets one byte, so a null result means the allocation failed.
  void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1);
  if (block && size) std::memcpy(block, data, size);
  return block;
}

}  // namespace

HKEY DevInfo_OpenKey(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver) {
  return OpenKey(vendor, printer, driver, TRUE);
}

HKEY DevInfo_OpenKeyForReading(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver) {
  return OpenKey(vendor, printer, driver, FALSE);
}

// Returns two heap blocks, the header and its records, to be released together with
// DevInfo_FreeRenewalInfo. Null when there are no records or memory runs out.
RenewalInfo* DevInfo_ReadRenewalInfo(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver) {
  std::vector<RenewalRecord> records;
  if (!ReadRenewal(vendor, printer, driver, records)) return nullptr;
  auto* info = static_cast<RenewalInfo*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(RenewalInfo)));
  if (!info) return nullptr;
  info->records = static_cast<RenewalRecord*>(
      HeapCopy(reinterpret_cast<const uint8_t*>(records.data()), records.size() * kRenewalRecordSize));
  // Without this the header block would leak when the second allocation fails.
  if (!info->records) {
    HeapFree(GetProcessHeap(), 0, info);
    return nullptr;
  }
  info->count = uint32_t(records.size());
  return info;
}

void DevInfo_FreeRenewalInfo(RenewalInfo* info) {
  if (!info) return;
  if (info->records) HeapFree(GetProcessHeap(), 0, info->records);
  HeapFree(GetProcessHeap(), 0, info);
}

bool DevInfo_GetRenewalRecords(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                               RenewalRecord out[kRenewalGroups]) {
  std::vector<RenewalRecord> records;
  if (!ReadRenewal(vendor, printer, driver, records) || records.empty()) return false;
  // Groups missing from the registry come back as zeroed records. On failure `out` is left as it
  // was.
  std::memset(out, 0, sizeof(RenewalRecord) * kRenewalGroups);
  const size_t n = std::min(records.size(), size_t(kRenewalGroups));
  std::memcpy(out, records.data(), n * kRenewalRecordSize);
  for (int g = 0; g < kRenewalGroups; ++g) {  // names and stamps handed on are terminated
    out[g].group[255] = 0;
    out[g].stamp[63] = 0;
  }
  return true;
}

// Without a status array, or for a kind no row lists, the answer is to query. Otherwise the first
// row holding the kind decides: kind 0 is listed under groups 0 and 1, and the status of group 0
// is used. Only status 2 asks for a query.
bool DevInfo_IsGroupToQuery(const int32_t* groupStatus, uint32_t kind) {
  if (!groupStatus) return true;
  for (const GroupRow& r : kGroupTable)
    if (r.kind == kind && r.group < kRenewalGroups) return groupStatus[r.group] == 2;
  return true;
}

// Each group listing the kind must match, not just one: kind 12 needs equal stamps in groups 3 and
// 4. A group beyond either count fails the match, as does a kind the table does not list.
bool DevInfo_StampsMatch(const RenewalRecord* current, size_t currentCount, const uint8_t* stored,
                         size_t storedCount, uint32_t kind) {
  if (!current || !stored) return false;
  // Stays false when no row held the kind, so an unknown kind is never taken as current.
  bool any = false;
  for (const GroupRow& r : kGroupTable) {
    if (r.group >= kEndGroup) break;
    if (r.kind != kind) continue;
    if (r.group >= currentCount || r.group >= storedCount) return false;
    any = true;
    // Computed from byte offsets because the stored records follow a payload of any length and may
    // be unaligned.
    const uint8_t* s = stored + r.group * kRenewalRecordSize + kRenewalStampOffset;
    // Compares the whole field, so bytes behind a terminator count as well; stamps must be written
    // with their padding in a fixed state.
    if (std::memcmp(current[r.group].stamp, s, sizeof current[r.group].stamp) != 0) return false;
  }
  return any;
}

bool DevInfo_IsValueStale(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const uint8_t* value,
                          size_t valueBytes, size_t recordSize, uint32_t kind) {
  // Also makes the subtraction below safe, as the sizes are unsigned.
  if (!value || valueBytes < recordSize + 4) return true;
  std::vector<RenewalRecord> current;
  // With no "RenewalInfo" to compare against, the value counts as stale.
  if (!ReadRenewal(vendor, printer, driver, current)) return true;
  uint32_t storedCount = 0;
  std::memcpy(&storedCount, value + recordSize, 4);
  const size_t room = (valueBytes - recordSize - 4) / kRenewalRecordSize;
  // The stored count is limited to the records that fit: a count of 9 with room for 6 is treated
  // as 6.
  const size_t stored = std::min<size_t>(storedCount, room);
  return !DevInfo_StampsMatch(current.data(), current.size(), value + recordSize + 4, stored, kind);
}

// `records` must hold kRenewalGroups entries, indexed by group number. Values written earlier turn
// stale for the groups whose stamps differ from the new ones.
BOOL DevInfo_WriteRenewalInfo(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                              const RenewalRecord records[kRenewalGroups]) {
  if (!records) return FALSE;
  std::vector<uint8_t> data(4 + kRenewalRecordSize * kRenewalGroups);
  uint32_t n = kRenewalGroups;
  std::memcpy(data.data(), &n, 4);
  std::memcpy(data.data() + 4, records, kRenewalRecordSize * kRenewalGroups);
  return StoreValue(vendor, printer, driver, u"RenewalInfo", data.data(), data.size());
}

BOOL DevInfo_WriteList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                       uint32_t count, const void* entries, size_t entrySize) {
  // An empty list may come with null entries; it is stored as a count of 0 plus the renewal
  // records.
  if (!entries && count) return FALSE;
  // Dividing avoids an overflow in count * entrySize. entrySize must not be 0.
  if (count > (64u << 20) / entrySize) return FALSE;
  std::vector<uint8_t> data(4);
  std::memcpy(data.data(), &count, 4);
  const uint8_t* e = static_cast<const uint8_t*>(entries);
  if (count) data.insert(data.end(), e, e + size_t(count) * entrySize);
  if (!Frame(vendor, printer, driver, data)) return FALSE;
  return StoreValue(vendor, printer, driver, value, data.data(), data.size());
}

// Stores the payload without a size of its own, so DevInfo_ReadFixed must be given the same size
// to find the records behind it.
BOOL DevInfo_WriteFixed(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                        const void* payload, size_t size) {
  if (!payload || !size) return FALSE;
  const uint8_t* p = static_cast<const uint8_t*>(payload);
  std::vector<uint8_t> data(p, p + size);
  if (!Frame(vendor, printer, driver, data)) return FALSE;
  return StoreValue(vendor, printer, driver, value, data.data(), data.size());
}

// Null means not available or stale, while an empty list is a real block with count 0 and null
// entries. entrySize must be non-zero and equal to the one used for writing, since the renewal
// records are located from it.
DevInfoList* DevInfo_ReadList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                              uint32_t kind, size_t entrySize) {
  size_t payload = 0;
  auto data = ReadValid(vendor, printer, driver, value, kind,
                        [&](const std::vector<uint8_t>& d, size_t& size) {
                          if (d.size() < 4) return false;
                          uint32_t count = 0;
                          std::memcpy(&count, d.data(), 4);
                          // The count is the device's: bound it by what was stored.
                          if (count > (d.size() - 4) / entrySize) return false;
                          // With 3 entries of 100 bytes the payload is 304, and the renewal count
                          // is expected at offset 304.
                          size = 4 + size_t(count) * entrySize;
                          return true;
                        },
                        payload);
  if (data.empty()) return nullptr;
  auto* list = static_cast<DevInfoList*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DevInfoList)));
  if (!list) return nullptr;
  uint32_t count = 0;
  std::memcpy(&count, data.data(), 4);
  list->count = count;
  if (count) {
    // The entries alone, without the 4-byte count in front of them.
    list->entries = HeapCopy(data.data() + 4, payload - 4);
    if (!list->entries) {
      HeapFree(GetProcessHeap(), 0, list);
      return nullptr;
    }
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
  // ReadValid has already made sure that the value is longer than `size`.
  return HeapCopy(data.data(), size);
}

// Deciphers before checking the stamps, because they lie inside the enciphered bytes. The caller
// gets only the first `size` bytes, as a heap block in clear to be released with DevInfo_Free.
void* DevInfo_ReadEnciphered(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                             uint32_t kind, HANDLE printerHandle, size_t size) {
  if (!size) return nullptr;
  const ModelContext* ctx = Ctx_Current();
  const bool aes = ctx && ctx->encryptionType == CipherType_Aes;
  if (kind == kKindEncryptionInfo && !aes) return nullptr;  // never kept in clear
  std::vector<uint8_t> data;
  if (!ReadNamedValue(vendor, printer, driver, value, data, 32)) return nullptr;
  // Takes off the 32 bytes of slack, so the cipher is told the true stored length and, separately,
  // the whole buffer.
  const size_t stored = data.size() - 32;
  if (data.size() < size + 32) data.resize(size + 32, 0);
  // Without AES the bytes are used as read, so the plain length is the stored length.
  size_t plain = stored;
  if (aes) {
    const int32_t n = Cipher_DecryptPassword(printerHandle, data.data(), DWORD(stored), DWORD(data.size()));
    if (n <= 0) {
      Cipher_Wipe(data.data(), data.size());
      return nullptr;
    }
    plain = size_t(n);
  }
  // Keeps at least `size` bytes in the buffer even when the deciphered text is shorter.
  data.resize(std::max(plain, size));
  void* block = nullptr;
  // Cut to the plain length, so that padding added above cannot pass for stored records in the
  // size check. A value too short for its records is refused here.
  std::vector<uint8_t> view(data.begin(), data.begin() + plain);
  if (CurrentValue(vendor, printer, driver, view, size, kind)) block = HeapCopy(data.data(), size);
  // Both buffers hold the record in clear and are wiped whether or not it was current.
  Cipher_Wipe(data.data(), data.size());
  Cipher_Wipe(view.data(), view.size());
  return block;
}

BOOL DevInfo_WriteEnciphered(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                             uint32_t kind, const void* record, HANDLE printerHandle, size_t size) {
  if (!record || !size) return FALSE;
  const ModelContext* ctx = Ctx_Current();
  const bool aes = ctx && ctx->encryptionType == CipherType_Aes;
  if (kind == kKindEncryptionInfo && !aes) return FALSE;  // the device's key is never stored in clear
  const uint8_t* p = static_cast<const uint8_t*>(record);
  std::vector<uint8_t> data(p, p + size);
  if (!Frame(vendor, printer, driver, data)) return FALSE;
  const size_t length = data.size();
  // The cipher works in place and its output may be longer than its input, so it gets 32 spare
  // bytes. `length` keeps the true input size.
  data.resize(length + 32, 0);
  const int32_t stored = Cipher_EncryptBinary(printerHandle, data.data(), DWORD(data.size()), DWORD(length));
  BOOL ok = FALSE;
  // Stores just the bytes the cipher reported, and nothing when it failed or named more than the
  // buffer holds.
  if (stored > 0 && size_t(stored) <= data.size())
    ok = StoreValue(vendor, printer, driver, value, data.data(), size_t(stored));
  Cipher_Wipe(data.data(), data.size());
  return ok;
}

void DevInfo_Free(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

// Releases the entries before the block that points to them; an empty list has null entries, which
// DevInfo_Free accepts.
void DevInfo_FreeList(DevInfoList* list) {
  if (!list) return;
  DevInfo_Free(list->entries);
  HeapFree(GetProcessHeap(), 0, list);
}

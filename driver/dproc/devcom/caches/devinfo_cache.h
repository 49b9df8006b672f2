// The per-user cache of a network device's answers: registry key
// Software\<vendor>\<driver>\<printer>\DeviceInfo of the calling thread's
// user.  Each value carries, behind its payload, the renewal records that
// were current when it was written, and is valid while the device's stamps
// of the groups holding its kind are unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

constexpr int kRenewalGroups = 6;
constexpr size_t kRenewalRecordSize = 324;
constexpr size_t kRenewalStampOffset = 260;

struct RenewalRecord {
  uint32_t first;
  char group[256];
  char stamp[64];
};
static_assert(sizeof(RenewalRecord) == kRenewalRecordSize);

// A list read back: entry count and a heap block of the entries (null for 0).
struct DevInfoList {
  uint64_t count;
  void* entries;
};

enum DevInfoKind : uint32_t {
  kKindOptionInfo = 0, kKindMediaPathInfo = 1, kKindFinisherInfo = 2, kKindName = 3, kKindMemoryCapacity = 4,
  kKindRelvaneConf = 5, kKindNetGeneralInfo = 6, kKindOptionalFunction = 7, kKindInputTrayInfo = 8,
  kKindEntryPaperName = 9, kKindAuthCapability = 10, kKindSimpleLogin = 11, kKindConfiguration = 12,
  kKindEncryptionSetting = 13, kKindEncryptionInfo = 14, kKindOverlay = 15, kKindHeaderFooter = 16,
  kKindTintBlock = 17, kKindIccProfile = 18,
};

// Opens the key for writing, creating it when missing; the caller closes it.
// Null when the printer name cannot name a key.
HKEY DevInfo_OpenKey(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver);
// Opens an existing key for reading only: readers never create it.
HKEY DevInfo_OpenKeyForReading(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver);

// "RenewalInfo" as read: the records its size holds ((size - 4) / 324; the
// stored count is not trusted).  Free with DevInfo_FreeRenewalInfo.
struct RenewalInfo {
  uint32_t count;
  RenewalRecord* records;
};
RenewalInfo* DevInfo_ReadRenewalInfo(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver);
void DevInfo_FreeRenewalInfo(RenewalInfo* info);
// The first kRenewalGroups records into `out` (zeros where "RenewalInfo"
// holds fewer); false when it holds none.
bool DevInfo_GetRenewalRecords(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                               RenewalRecord out[kRenewalGroups]);
// Whether the device must be asked for `kind`, given each group's status
// (2: the group has no usable stamp); null status or a kind of no group: ask.
// The lowest group holding the kind decides.
bool DevInfo_IsGroupToQuery(const int32_t* groupStatus, uint32_t kind);
// Whether the 64 stamp bytes of every group holding `kind` are equal in the
// current and the stored records; false for a kind of no group, or a group
// beyond either count.
bool DevInfo_StampsMatch(const RenewalRecord* current, size_t currentCount, const uint8_t* stored,
                         size_t storedCount, uint32_t kind);
// Whether a stored value (record of `recordSize` bytes, count, group records)
// no longer matches a freshly read "RenewalInfo"; stale also when that
// cannot be read.
bool DevInfo_IsValueStale(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const uint8_t* value,
                          size_t valueBytes, size_t recordSize, uint32_t kind);

BOOL DevInfo_WriteRenewalInfo(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                              const RenewalRecord records[kRenewalGroups]);
// Generic forms of the readers and writers: a list value {u32 count;
// entries} or a fixed payload, followed by the renewal records.
BOOL DevInfo_WriteList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                       uint32_t count, const void* entries, size_t entrySize);
BOOL DevInfo_WriteFixed(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                        const void* payload, size_t size);
DevInfoList* DevInfo_ReadList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                              uint32_t kind, size_t entrySize);
void* DevInfo_ReadFixed(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                        uint32_t kind, size_t size);
// The answers that come through the web-service client, kept enciphered
// with the printer's key (the printer handle selects it): a `size`-byte copy
// of the record, or null.  Under a model that does not encipher with AES the
// block is stored as it is followed by 32 zero bytes, except the device's
// encryption key ("EncryptionInfo"), which is then not kept at all.
void* DevInfo_ReadEnciphered(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                             uint32_t kind, HANDLE printerHandle, size_t size);
BOOL DevInfo_WriteEnciphered(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* value,
                             uint32_t kind, const void* record, HANDLE printerHandle, size_t size);
// Frees what the readers answer.
void DevInfo_Free(void* block);
void DevInfo_FreeList(DevInfoList* list);

// The named readers and writers of the values this module keeps.
#define DEVINFO_LIST(Name, Value, Kind, Size)                                                               \
  inline DevInfoList* DevInfo_Read##Name(const WCHAR* v, const WCHAR* p, const WCHAR* d) {                 \
    return DevInfo_ReadList(v, p, d, Value, Kind, Size);                                                   \
  }                                                                                                        \
  inline BOOL DevInfo_Write##Name(const WCHAR* v, const WCHAR* p, const WCHAR* d, uint32_t n, const void* e) { \
    return DevInfo_WriteList(v, p, d, Value, n, e, Size);                                                  \
  }
#define DEVINFO_FIXED(Name, Value, Kind, Size)                                                          \
  inline void* DevInfo_Read##Name(const WCHAR* v, const WCHAR* p, const WCHAR* d) {                    \
    return DevInfo_ReadFixed(v, p, d, Value, Kind, Size);                                              \
  }                                                                                                    \
  inline BOOL DevInfo_Write##Name(const WCHAR* v, const WCHAR* p, const WCHAR* d, const void* payload) { \
    return DevInfo_WriteFixed(v, p, d, Value, payload, Size);                                          \
  }
DEVINFO_LIST(OptionInfo, u"OptionInfo", kKindOptionInfo, 72)
DEVINFO_LIST(OptionInfoEx, u"OptionInfo", kKindOptionInfo, 76)
DEVINFO_FIXED(MediaPathInfo, u"MediaPathInfo", kKindMediaPathInfo, 8)
DEVINFO_LIST(FinisherInfo, u"FinisherInfo", kKindFinisherInfo, 140)
DEVINFO_FIXED(Name, u"Name", kKindName, 836)
DEVINFO_LIST(MemoryCapacity, u"MemoryCapacity", kKindMemoryCapacity, 12)
DEVINFO_FIXED(RelvaneConf, u"RelvaneConf", kKindRelvaneConf, 20)
DEVINFO_LIST(NetGeneralInfo, u"NetGeneralInfo", kKindNetGeneralInfo, 32)
DEVINFO_LIST(OptionalFunction, u"OptionalFunction", kKindOptionalFunction, 12)
DEVINFO_LIST(InputTrayInfo, u"InputTrayInfo", kKindInputTrayInfo, 108)
DEVINFO_LIST(EntryPaperName, u"EntryPaperName", kKindEntryPaperName, 280)
DEVINFO_FIXED(AuthCapability, u"AuthCapability", kKindAuthCapability, 744)
DEVINFO_LIST(SimpleLogin, u"SimpleLogin", kKindSimpleLogin, 8)
DEVINFO_FIXED(EncryptionSetting, u"EncryptionSetting", kKindEncryptionSetting, 8)
DEVINFO_FIXED(Configuration, u"Configuration", kKindConfiguration, 344)
#define DEVINFO_ENCIPHERED(Name, Value, Kind)                                                              \
  inline void* DevInfo_Read##Name(const WCHAR* v, const WCHAR* p, const WCHAR* d, HANDLE h, size_t size) { \
    return DevInfo_ReadEnciphered(v, p, d, Value, Kind, h, size);                                         \
  }                                                                                                       \
  inline BOOL DevInfo_Write##Name(const WCHAR* v, const WCHAR* p, const WCHAR* d, const void* record, HANDLE h, \
                                  size_t size) {                                                          \
    return DevInfo_WriteEnciphered(v, p, d, Value, Kind, record, h, size);                                \
  }
DEVINFO_ENCIPHERED(EncryptionInfo, u"EncryptionInfo", kKindEncryptionInfo)
DEVINFO_ENCIPHERED(Overlay, u"Overlay", kKindOverlay)
DEVINFO_ENCIPHERED(HeaderFooter, u"HeaderFooter", kKindHeaderFooter)
DEVINFO_ENCIPHERED(TintBlock, u"TintBlock", kKindTintBlock)
DEVINFO_ENCIPHERED(IccProfile, u"IccProfile", kKindIccProfile)
#undef DEVINFO_ENCIPHERED
#undef DEVINFO_LIST
#undef DEVINFO_FIXED

// The records that cross between the driver and the bidirectional device
// library VORDEX_B.DLL: the device record the driver hands to most queries
// and the answer entries the library fills.  Fields the driver does not read
// are kept as opaque bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vx::bdc {

// Result codes: 0 success, negative an error; 1 is a "more to come" answer
// that a sizing call may give together with a count.
constexpr int kOk = 0;
constexpr int kMore = 1;
constexpr int kFailed = -1;

struct DeviceRecord {
  uint32_t constant1;   // 2
  uint32_t constant2;   // 1
  char address[64];
  uint32_t communication;
  char reserved1[256];
  char reserved2[64];
  char community[64];
  uint8_t reserved3[1988];
};
static_assert(sizeof(DeviceRecord) == 2448);
static_assert(offsetof(DeviceRecord, address) == 8);
static_assert(offsetof(DeviceRecord, communication) == 72);
static_assert(offsetof(DeviceRecord, reserved1) == 76);
static_assert(offsetof(DeviceRecord, reserved2) == 332);
static_assert(offsetof(DeviceRecord, community) == 396);
static_assert(offsetof(DeviceRecord, reserved3) == 460);

struct LibVersionAnswer {
  uint32_t optionFormat;  // 1: 72-byte option entries, 2: 76-byte entries
  uint32_t rest[3];
};
static_assert(sizeof(LibVersionAnswer) == 16);

struct CommAnswer {
  uint8_t head[72];
  uint32_t communication;
  uint8_t rest[2312];
};
static_assert(sizeof(CommAnswer) == 2388);
static_assert(offsetof(CommAnswer, communication) == 72);

struct NameAnswer {
  uint8_t head[324];
  uint16_t oid[256];  // components, a 0 ends the list
};
static_assert(sizeof(NameAnswer) == 836);
static_assert(offsetof(NameAnswer, oid) == 324);

struct FirmwareEntry {
  uint8_t bytes[132];
};
struct MemoryEntry {
  uint32_t first;
  uint32_t capacity;
  uint32_t kind;  // 3: hard disk
};
static_assert(sizeof(MemoryEntry) == 12);

struct OptionEntry1 {
  uint32_t first;
  uint32_t kind;
  char name[64];
};
static_assert(sizeof(OptionEntry1) == 72);
struct OptionEntry2 {
  uint32_t first;
  uint32_t kind;
  char name[64];
  uint32_t state;  // 2: present
};
static_assert(sizeof(OptionEntry2) == 76);
static_assert(offsetof(OptionEntry2, state) == 72);

struct InputTrayEntry {
  uint32_t first;
  uint32_t tray;
  uint32_t reserved1;
  uint16_t paperSize;
  uint16_t reserved2;
  uint32_t mediaType;
  uint16_t flag;
  uint8_t reserved3[66];
  uint32_t orientation;
  uint32_t weight;
  uint32_t colour;
  uint32_t punchHole;
  uint32_t secondSide;
};
static_assert(sizeof(InputTrayEntry) == 108);
static_assert(offsetof(InputTrayEntry, paperSize) == 12);
static_assert(offsetof(InputTrayEntry, mediaType) == 16);
static_assert(offsetof(InputTrayEntry, flag) == 20);
static_assert(offsetof(InputTrayEntry, orientation) == 88);
static_assert(offsetof(InputTrayEntry, secondSide) == 104);

struct OutputTrayEntry {
  uint8_t bytes[144];
};
struct MediaPathAnswer {
  uint32_t first;
  uint32_t path;
};
static_assert(sizeof(MediaPathAnswer) == 8);

struct FinisherEntry {
  uint8_t head[136];
  uint32_t capability;
};
static_assert(sizeof(FinisherEntry) == 140);

struct RenewalEntry {
  uint32_t first;
  char group[256];
  char stamp[64];
};
static_assert(sizeof(RenewalEntry) == 324);
static_assert(offsetof(RenewalEntry, stamp) == 260);

struct RelvaneConfAnswer {
  uint8_t bytes[20];
};
struct AuthCapabilityAnswer {
  uint8_t bytes[744];
};
// The two answers above as the library lays them out and the driver reads
// them back from its cache.  The configuration summary: the connection
// value (1: secure connection) and the service port.
struct RelvaneConfSummary {
  uint8_t reserved0[8];
  uint32_t connection;
  uint16_t port;
  uint8_t reserved14[6];
};
static_assert(sizeof(RelvaneConfSummary) == sizeof(RelvaneConfAnswer));
static_assert(offsetof(RelvaneConfSummary, connection) == 8 && offsetof(RelvaneConfSummary, port) == 12);
// The authentication capability: one bit each for the authentication kind
// (1 None, 2 Server, 4 Device, 8 MiddleServer, 16 DeviceAndServer, 32
// DeviceAndExtServer) and the account-track kind (1 None, 2 AccountPassword,
// 4 Password, 8 OnWithUserAuthentication, 16 UserSelection), the public-user
// value (1 admitted), the middle-server settings number, then 20 server
// entries; the server count shares its two bytes with the head of the first
// entry, and each name has 32 bytes (not always terminated).
struct CachedAuthServer {
  uint16_t count;  // meaningful in the first entry only
  uint16_t number;
  char name[32];
};
struct CachedAuthCapability {
  uint32_t first;
  uint32_t kindBit;
  uint32_t trackBit;
  uint32_t publicUser;
  uint32_t middleServerNumber;
  CachedAuthServer servers[20];
  uint8_t reserved740[4];
};
static_assert(sizeof(CachedAuthServer) == 36);
static_assert(sizeof(CachedAuthCapability) == sizeof(AuthCapabilityAnswer));
static_assert(offsetof(CachedAuthCapability, kindBit) == 4 && offsetof(CachedAuthCapability, trackBit) == 8);
static_assert(offsetof(CachedAuthCapability, publicUser) == 12);
static_assert(offsetof(CachedAuthCapability, middleServerNumber) == 16);
static_assert(offsetof(CachedAuthCapability, servers) == 20);
struct EncryptionSettingAnswer {
  uint8_t bytes[8];
};

struct NetGeneralEntry {
  uint32_t first;
  char mac[13];  // 12 hexadecimal digits
  uint8_t reserved[3];
  uint32_t interfaceKind;  // 2: wireless
  uint32_t mode;
  uint32_t erpReturn;
};
static_assert(sizeof(NetGeneralEntry) == 32);
static_assert(offsetof(NetGeneralEntry, interfaceKind) == 20);

struct OptionalFunctionEntry {
  uint32_t first;
  uint32_t second;
  uint32_t memoryResource;
};
static_assert(sizeof(OptionalFunctionEntry) == 12);

struct SimpleLoginEntry {
  uint32_t first;
  uint32_t state;
};
static_assert(sizeof(SimpleLoginEntry) == 8);

struct EntryPaperEntry {
  uint32_t first;
  uint32_t number;
  char16_t name[128];
  uint32_t mediaType;
  uint8_t reserved[12];
};
static_assert(sizeof(EntryPaperEntry) == 280);
static_assert(offsetof(EntryPaperEntry, mediaType) == 264);

}  // namespace vx::bdc

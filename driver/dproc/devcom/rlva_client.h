// The Relvane web-service client VORDEX_O.DLL: its records, its binding and
// one locked wrapper per function the driver calls.
//
// Each module that carries this layer (VORDEX_U, VORDEX_D) loads the client
// from its own folder and binds all 25 of its names, or none.  The binding is
// counted: every model load takes a hold, every model release gives one back,
// and the client is released only when the last hold goes and no session is
// using it.  One re-entrant lock serialises every call into the client; it is
// held for one call, never across a conversation.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

// ---- Records shared with the client.

struct RlvaConfiguration {
  uint16_t port;            // the device's service port
  uint8_t connectionFlag;   // passed to the access next to the port
  uint8_t refusalFlag;      // non-zero: the check counts as failed
  uint8_t reserved4[12];
  uint32_t driverLoginFlag; // the device accepts the driver's own password
  char ssoService[64];
  char ssoHost[256];
  uint8_t reserved340[4];
};
static_assert(sizeof(RlvaConfiguration) == 344);
static_assert(offsetof(RlvaConfiguration, connectionFlag) == 2);
static_assert(offsetof(RlvaConfiguration, refusalFlag) == 3);
static_assert(offsetof(RlvaConfiguration, driverLoginFlag) == 16);
static_assert(offsetof(RlvaConfiguration, ssoService) == 20);
static_assert(offsetof(RlvaConfiguration, ssoHost) == 84);

#pragma pack(push, 1)
struct RlvaAuthServer {
  uint16_t number;
  char name[34];
};
struct RlvaAuthCapability {
  uint8_t reserved0[16];
  char authKind[32];
  uint16_t serverCount;  // at most 20
  RlvaAuthServer servers[20];
  char accountTrackKind[32];
  uint8_t publicUser;
  uint8_t reserved803;
  uint32_t middleServerNumber;
};
#pragma pack(pop)
static_assert(sizeof(RlvaAuthServer) == 36);
static_assert(offsetof(RlvaAuthCapability, authKind) == 16);
static_assert(offsetof(RlvaAuthCapability, serverCount) == 48);
static_assert(offsetof(RlvaAuthCapability, servers) == 50);
static_assert(offsetof(RlvaAuthCapability, accountTrackKind) == 770);
static_assert(offsetof(RlvaAuthCapability, publicUser) == 802);
static_assert(offsetof(RlvaAuthCapability, middleServerNumber) == 804);
static_assert(sizeof(RlvaAuthCapability) == 808);

struct RlvaLoginRecord {
  uint32_t mode;  // 0 user login, 2 any other
  const char* user;
  const char* password;
  const char* account;
  const char* accountPassword;
  uint16_t serverNumber;
  const char* empty;
};
static_assert(offsetof(RlvaLoginRecord, user) == 8);
static_assert(offsetof(RlvaLoginRecord, accountPassword) == 32);
static_assert(offsetof(RlvaLoginRecord, serverNumber) == 40);
static_assert(offsetof(RlvaLoginRecord, empty) == 48);

struct RlvaAttributeEntry {
  const char* name;
  uint16_t valueCount;
  const char* values[20];
};
struct RlvaAttributeList {
  const char* formName;
  uint16_t count;  // at most 10 entries follow
};
static_assert(sizeof(RlvaAttributeEntry) == 176);
static_assert(sizeof(RlvaAttributeList) == 16);
inline constexpr int kRlvaMaxAttributes = 10;
// The entries follow the header.
inline const RlvaAttributeEntry* RlvaAttributeEntries(const RlvaAttributeList* list) {
  return reinterpret_cast<const RlvaAttributeEntry*>(list + 1);
}

struct RlvaListRequest {
  uint32_t zero;
  uint32_t one;
  uint32_t maximum;
};
static_assert(sizeof(RlvaListRequest) == 12);

struct RlvaEncryptionSetting {
  char kind[32];  // "FactoryDefault", "UserDefined", "Unidentified"
  char key[32];   // the callers use at most 20 characters
};
static_assert(sizeof(RlvaEncryptionSetting) == 64);

// Sizes of the answer records the client fills.
inline constexpr size_t kRlvaHeaderFooterSize = 20004;
inline constexpr size_t kRlvaOverlayListSize = 18404;
inline constexpr size_t kRlvaTintBlockListSize = 388;
inline constexpr size_t kRlvaColorProfileListSize = 5364;
inline constexpr size_t kRlvaMiddleServerSettingsSize = 904172;
inline constexpr size_t kRlvaUserBoxListSize = 42804;
inline constexpr size_t kRlvaSsoTokenSize = 24002;
inline constexpr size_t kRlvaSsoAnswerSize = 48004;
inline constexpr size_t kRlvaUserBoxRequestSize = 28;  // u32 start index at 24

// File-list kinds and the number of entries each asks for.
inline constexpr int32_t kRlvaFileTintBlocks = 6;
inline constexpr int32_t kRlvaFileColorProfiles = 8;
inline constexpr int32_t kRlvaFileOverlays = 9;
inline constexpr int32_t kRlvaPermanentHeaderFooter = 5;
// The maximum a file-list kind asks for and its answer's size (0 for others).
uint32_t RLVA_FileListMaximum(int32_t kind);
size_t RLVA_FileListAnswerSize(int32_t kind);

// The number the configuration check passes beside the version.
inline constexpr double kRlvaFixedVersion = 60.11;
inline constexpr int32_t kRlvaConstant = 2;
// The only code after which the client has a detail text.
inline constexpr uint32_t kRlvaCodeDetail = 4;

using RLVA_HANDLE = void*;

// ---- Binding.

// The 25 names in binding order.
inline constexpr size_t kRlvaClientExports = 25;
extern const char* const kRlvaClientExportNames[kRlvaClientExports];

extern "C" {
// Create and delete the client lock (module attach and detach).
void RLVA_InitClientLock();
void RLVA_DeleteClientLock();
}
void RLVA_EnterClientLock();
void RLVA_LeaveClientLock();

// Takes a hold on the client, binding it from this module's folder when it is
// not bound yet; answers the module handle, null when the client cannot be
// bound (a hold is taken either way, so each call pairs with one free).
HMODULE RLVA_LoadClient();
// Gives a hold back; the client is released when the last hold goes and no
// session uses it.
void RLVA_FreeClient();
// The model load's hold: one per model context (marked in the context's
// shared holds), given back by its teardown.  It binds nothing by itself:
// the client is bound by the first session or call made while held.
struct ModelContext;
void DevCom_HoldClient(ModelContext* ctx);
void DevCom_DropClient(ModelContext* ctx);
// Whether the client is bound, and the number of holds (for tests).
bool RLVA_IsClientBound();
// The bound client's module handle (bound now when a hold waits for its
// first use), or null.
HMODULE RLVA_ClientModule();
int RLVA_ClientHolds();
// A session keeps the client bound while it lasts: BeginSession fails at
// once when the client is not bound.
bool RLVA_BeginSession();
void RLVA_EndSession();

// ---- Locked wrappers: one client call each.
uint32_t RLVA_ConfigurationCheck(double version, const char* address, RlvaConfiguration* configuration,
                                 uint32_t* proxyFlag);
void RLVA_AccessWarmUp();
RLVA_HANDLE RLVA_AccessInit(double version, const char* address, uint16_t port, uint8_t connectionFlag,
                            uint32_t* proxyFlag);
void RLVA_AccessEnd(RLVA_HANDLE handle);
const char* RLVA_GetErrorDetail(RLVA_HANDLE handle);
uint32_t RLVA_GetAuthCapability(RLVA_HANDLE handle, RlvaAuthCapability* capability);
uint32_t RLVA_Login(RLVA_HANDLE handle, const RlvaLoginRecord* record, const char* formName,
                    const RlvaAttributeList* attributes, uint32_t* simpleLoginFlag, const void* ssoTicket);
void RLVA_Logout(RLVA_HANDLE handle);
uint32_t RLVA_GetPrinterEncryptionSetting(RLVA_HANDLE handle, RlvaEncryptionSetting* setting);
uint32_t RLVA_GetPrinterEncryptionSettingForDriver(RLVA_HANDLE handle, const char* password,
                                                   RlvaEncryptionSetting* setting);
uint32_t RLVA_GetDevicePermanentSetting(RLVA_HANDLE handle, int32_t kind, void* answer);
uint32_t RLVA_GetDevicePermanentSettingForDriver(RLVA_HANDLE handle, const char* password, int32_t kind,
                                                 void* answer);
uint32_t RLVA_GetFileInfo(RLVA_HANDLE handle, int32_t kind, const RlvaListRequest* request, void* answer);
uint32_t RLVA_GetFileInfoForDriver(RLVA_HANDLE handle, const char* password, int32_t kind,
                                   const RlvaListRequest* request, void* answer);
uint32_t RLVA_GetMiddleServerSetting(RLVA_HANDLE handle, const char* languageCode, void* settings);
uint32_t RLVA_GetSingleSignOnInfo(RLVA_HANDLE handle, const char* ssoService, void* token, void* answer);
uint32_t RLVA_GetUserBoxList(RLVA_HANDLE handle, void* request, void* answer);
void RLVA_WakeUpDevice(const char* address);

// The detail text after a failed call: asked of the client only after code
// 4 (on the handle of the failed call, null after a configuration check);
// the empty text after any other code.
const char* RLVA_DetailAfter(RLVA_HANDLE handle, uint32_t code);

// The proxy flag the configuration check and the access pass: 0 when the
// model offers "UseOSProxySetting" and the printer's device options have it
// set, else 1.
struct CmnDevCap;
struct DevOption;
uint32_t DevCom_ProxyFlag(const CmnDevCap* cap, const DevOption* options);

// Forwarders other parts call.
void DevCom_WarmUpClient();
void DevCom_WakeUpByRelvane(const char* address);

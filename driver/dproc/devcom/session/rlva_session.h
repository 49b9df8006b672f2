// Conversations with the device's web service: the communication object a
// sheet, a printer event or a job keeps between its conversations, the
// short-lived session of one conversation, the refresh of the middle-server
// settings and the requests every acquisition makes.
//
// A session belongs to one operation on one thread.  Each call into the
// client is serialised by the client lock; a conversation is not.
#pragma once
#include <cstddef>
#include <cstdint>

#include "devcom/rlva_client.h"
#include "records/devoption.h"
#include "windows.h"

// ---- The communication object: one zero-filled block of 2,984 bytes.  The
// print services of the interface module read its head at fixed offsets.
struct RlvaComSessionArea {
  uint16_t port;
  uint8_t connectionFlag;
  uint8_t reserved3;
  char ssoService[64];
  char ssoHost[256];
  uint8_t reserved324[1460];
};
static_assert(sizeof(RlvaComSessionArea) == 1784);

struct RlvaComObject {
  uint32_t size;
  uint32_t configCached;
  RlvaConfiguration* config;
  uint32_t capabilityCached;
  uint32_t reserved20;
  RlvaAuthCapability* capability;
  void* sessionSlot;  // the own session area, or a job's live session
  uint32_t liveSession;
  uint32_t reserved44;
  RlvaConfiguration configArea;
  RlvaAuthCapability capabilityArea;
  RlvaComSessionArea sessionArea;
};
static_assert(sizeof(RlvaComObject) == 2984);
static_assert(offsetof(RlvaComObject, configCached) == 4);
static_assert(offsetof(RlvaComObject, config) == 8);
static_assert(offsetof(RlvaComObject, capabilityCached) == 16);
static_assert(offsetof(RlvaComObject, capability) == 24);
static_assert(offsetof(RlvaComObject, sessionSlot) == 32);
static_assert(offsetof(RlvaComObject, liveSession) == 40);
static_assert(offsetof(RlvaComObject, configArea) == 48);
static_assert(offsetof(RlvaComObject, capabilityArea) == 392);
static_assert(offsetof(RlvaComObject, sessionArea) == 1200);

// A new object (size and area pointers set, flags 0), or null.
RlvaComObject* RLVACom_Create_Impl();
// 1, or 0 for null.  A live session in the slot is logged out and closed.
int RLVACom_Delete_Impl(void* object);

// ---- One conversation.
constexpr size_t kRlvaDetailSize = 256;
constexpr size_t kRlvaAddressSize = 260;
struct RlvaSession {
  HMODULE client;
  int32_t loggedIn;
  RLVA_HANDLE access;
  RlvaConfiguration config;
  RlvaAuthCapability capability;
  uint16_t port;
  uint8_t connectionFlag;
  int32_t lastCode;
  const char* detail;  // the empty text, or detailText
  char address[kRlvaAddressSize];
  double version;
  char ssoService[64];
  char ssoHost[256];
  const DevOption* devOption;
  char detailText[kRlvaDetailSize];
};

RlvaSession* RLVA_NewSession();
RlvaSession* RLVA_OpenSession(double version, RlvaComObject* com, const char* address, const DevOption* devOption);
int RLVA_CheckAndCacheConfig(RlvaComObject* com, RlvaSession* session, const char* address);
int RLVA_CheckConfiguration(RlvaSession* session, const char* address, uint32_t proxyFlag);
int RLVA_OpenAccess(RlvaSession* session);
int RLVA_LoadAuthCapability(RlvaComObject* com, RlvaSession* session);
void RLVA_SessionLogout(RlvaSession* session);
void RLVA_CloseSession(RlvaSession* session);
// Keeps the session's result of a client call: 1 for code 0, else the
// detail (the client's text after code 4, else empty) and 0.
int RLVA_SessionResult(RlvaSession* session, uint32_t code);

// ---- Sessions filled from the device-information cache.
// The 20-byte configuration summary and the 744-byte capability the
// device-dependent module's cached query leaves; their layout is the one
// the bidirectional library writes (vx/bdc_records.h).
RlvaSession* RLVA_OpenSessionFromCache(double version, RlvaComObject* com, const char* address,
                                       const void* cachedConfig, const DevOption* devOption);
int RLVA_SetSessionConfig(RlvaComObject* com, RlvaSession* session, const char* address, const void* cachedConfig);
int RLVA_LoadAuthCapabilityCached(RlvaComObject* com, RlvaSession* session, const void* cachedCapability);
int RLVA_SetAuthCapabilityFromCache(RlvaSession* session, const void* cachedCapability);
int RLVA_ApplyCachedAuthCapability(RlvaSession* session, RlvaComObject* com, const void* cachedCapability);
void RLVA_ExpandAuthCapability(RlvaAuthCapability* capability, const void* cachedCapability);

// ---- The middle-server settings.  `showMessage` is set only by callers
// that run in front of the user (the property pages); the printer events
// and print paths pass 0.
int RLVA_RefreshMiddleServer(RlvaSession* session, RlvaComObject* com, HANDLE printer, int refreshAllowed,
                             int engineOverride, int showMessage = 0);
int RLVA_RefreshMiddleServerCached(RlvaSession* session, RlvaComObject* com, HANDLE printer, int refreshAllowed,
                                   const void* cachedCapability, int engineOverride, int showMessage = 0);
// 1 when the new settings differ from the old ones in item count, a label,
// the flag byte or the kind (an empty old block takes the new one and
// counts as changed); with `showMessage` a change is told with message 422.
int MidSrv_CompareSettings(uint8_t* oldSettings, const uint8_t* newSettings, int showMessage);
// Builds and stores the interim authentication record from the device's
// settings (its item list) through the middle-server store; tests may put
// a hook of their own in its place.
using StoreInterimUIHook = int (*)(HANDLE printer, const uint8_t* settings);
int MidSrv_StoreInterimUI(HANDLE printer, const uint8_t* settings);
void MidSrv_SetStoreInterimUIHook(StoreInterimUIHook hook);

// ---- Requests.  Query forms open access first; Sess forms need it open.
int RLVA_SessGetTintBlocks(RlvaSession* s, void* answer);
int RLVA_SessGetIccProfiles(RlvaSession* s, void* answer);
int RLVA_SessGetOverlays(RlvaSession* s, void* answer);
int RLVA_SessGetHeaderFooter(RlvaSession* s, void* answer);
int RLVA_SessGetEncryptionSetting(RlvaSession* s, RlvaEncryptionSetting* answer);
int RLVA_SessGetMiddleServerSetting(RlvaSession* s, void* settings);
int RLVA_QueryTintBlocksForDriver(RlvaSession* s, const char* password, void* answer);
int RLVA_QueryIccProfilesForDriver(RlvaSession* s, const char* password, void* answer);
int RLVA_QueryOverlaysForDriver(RlvaSession* s, const char* password, void* answer);
int RLVA_QueryHeaderFooterForDriver(RlvaSession* s, const char* password, void* answer);
int RLVA_QueryEncryptionSettingForDriver(RlvaSession* s, const char* password, RlvaEncryptionSetting* answer);
// The single-sign-on exchange (24,002-byte token request, 48,004-byte
// answer) and one page of the user-box list (28-byte request, 42,804-byte
// answer).
int RLVA_QuerySsoInfo(RlvaSession* s, const char* service, void* token, void* answer);
int RLVA_QueryUserBoxList(RlvaSession* s, void* request, void* answer);

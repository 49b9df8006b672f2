// The Relvane client binding and its locked wrappers.
#include "devcom/rlva_client.h"

#include <cstring>
#include <type_traits>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "file_damage/file_damage.h"
#include "records/devoption.h"
#include "libloaderapi.h"
#include "synchapi.h"
#include "text_blocks/text_block.h"
#include "vx/relvane_exports.h"

// Binds the web-service client library at run time and passes calls to it one at a time under a
// single lock. Model loads take holds and conversations take sessions; the library stays bound
// until both counts are zero. A model's hold only marks the binding as due, and the next session
// or wrapper call carries it out. Names, slots and entry table share one index, so their order
// must change together.
const char* const kRlvaClientExportNames[kRlvaClientExports] = {
    "RLVAConfigurationCheck",
    "RLVAAccessWarmUp",
    "RLVAAccessInit",
    "RLVAAccessEnd",
    "RLVAGetErrorDetail",
    "RLVAGetAuthCapability",
    "RLVALogin",
    "RLVALogout",
    "RLVAGetDeviceInfo",
    "RLVAGetDeviceInfoDetail",
    "RLVAGetPrinterEncryptionSetting",
    "RLVAGetDevicePermanentSetting",
    "RLVAGetFileInfo",
    "RLVAGetMiddleServerSetting",
    "RLVAGetAbbrConfiguration",
    "RLVAGetAbbr",
    "RLVAGetPrinterEncryptionSettingForDriver",
    "RLVAGetDevicePermanentSettingForDriver",
    "RLVAGetFileInfoForDriver",
    "RLVAGetSingleSignOnInfo",
    "RLVAGetJobList",
    "RLVAGetJobJournalList",
    "RLVAGetGammaCorrectionTableForDriver",
    "RLVAGetUserBoxList",
    "RLVAWakeUpDevice",
};

namespace {

// Slots by binding order.
enum Slot : size_t {
  // Each value is the index of the name in the table above: 10 is RLVAGetPrinterEncryptionSetting,
  // the eleventh name. The gaps (8, 9, 14, 15, 20 to 22) are names that must be present for the
  // binding but have no wrapper here.
  kConfigurationCheck = 0, kAccessWarmUp = 1, kAccessInit = 2, kAccessEnd = 3, kGetErrorDetail = 4,
  kGetAuthCapability = 5, kLogin = 6, kLogout = 7, kGetPrinterEncryptionSetting = 10,
  kGetDevicePermanentSetting = 11, kGetFileInfo = 12, kGetMiddleServerSetting = 13,
  kGetPrinterEncryptionSettingForDriver = 16, kGetDevicePermanentSettingForDriver = 17,
  kGetFileInfoForDriver = 18, kGetSingleSignOnInfo = 19, kGetUserBoxList = 23, kWakeUpDevice = 24,
};

// Each entry has the type the client declares for it.
using ConfigurationCheckFn = decltype(&RLVAConfigurationCheck);
using VoidFn = decltype(&RLVAAccessWarmUp);
using AccessInitFn = decltype(&RLVAAccessInit);
using HandleFn = decltype(&RLVAAccessEnd);
using DetailFn = decltype(&RLVAGetErrorDetail);
using CapabilityFn = decltype(&RLVAGetAuthCapability);
using LoginFn = decltype(&RLVALogin);
using EncryptionFn = decltype(&RLVAGetPrinterEncryptionSetting);
using EncryptionForDriverFn = decltype(&RLVAGetPrinterEncryptionSettingForDriver);
using PermanentFn = decltype(&RLVAGetDevicePermanentSetting);
using PermanentForDriverFn = decltype(&RLVAGetDevicePermanentSettingForDriver);
using FileInfoFn = decltype(&RLVAGetFileInfo);
using FileInfoForDriverFn = decltype(&RLVAGetFileInfoForDriver);
using MiddleServerFn = decltype(&RLVAGetMiddleServerSetting);
using SsoFn = decltype(&RLVAGetSingleSignOnInfo);
using UserBoxFn = decltype(&RLVAGetUserBoxList);
using WakeUpFn = decltype(&RLVAWakeUpDevice);
// Logout is called through the type taken from RLVAAccessEnd, so the build stops if their
// signatures ever differ.
static_assert(std::is_same_v<HandleFn, decltype(&RLVALogout)>);

// Guards the module handle, the entry table, both counts and the due flag. g_lockMade stands
// outside it, as it tells whether the lock exists.
CRITICAL_SECTION g_lock;
bool g_lockMade = false;
HMODULE g_module = nullptr;
void* g_entry[kRlvaClientExports] = {};
int g_holds = 0;     // model loads that hold the binding
int g_sessions = 0;  // sessions using the bound client
// A model load's hold binds the client at its first use, not at once: a
// print that never speaks to a device never loads the client and its TLS
// libraries.  Set by such a hold, cleared by the attempt to bind.
bool g_bindDue = false;

// Holds the client lock for one scope.
struct Locked {
  // Wrappers return the call's result while this object is alive, so the lock covers the whole
  // client call and is left on every return path.
  Locked() { RLVA_EnterClientLock(); }
  ~Locked() { RLVA_LeaveClientLock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

void Bind();

// Under the lock: binds the client when a hold is waiting for its first use.
void BindIfDue() {
  if (!g_bindDue) return;
  // Cleared before the attempt, so a client that can't be loaded is not tried again on every call;
  // a later model hold sets it again.
  g_bindDue = false;
  if (!g_module) Bind();
}

// The caller must hold the lock, since this may bind the library. Null when nothing is bound,
// which each wrapper tests. The cast is unchecked: the type must belong to the slot.
template <typename Fn>
Fn Entry(Slot slot) {
  BindIfDue();
  return reinterpret_cast<Fn>(g_entry[slot]);
}

// Clears the handle and entries before freeing the library, so no pointer into it is left in the
// table. The counts stay as they are, because Bind also comes here when a name is missing.
void Unbind() {
  HMODULE m = g_module;
  g_module = nullptr;
  g_bindDue = false;
  std::memset(g_entry, 0, sizeof g_entry);
  if (m) FreeLibrary(m);
}

// This module's own path with its file name (every module's name has twelve
// characters) replaced by the client's.
bool ClientPath(char16_t* path, size_t capacity) {
  static constexpr char16_t kClient[] = u"VORDEX_O.DLL";
  constexpr size_t kNameLength = 12;
  DWORD n = GetModuleFileNameW(Module_GetInstance(), path, static_cast<DWORD>(capacity));
  // A return equal to the capacity means the path was cut, so its end is not the file name. With n
  // below the capacity, the terminator written at path[n] still fits.
  if (n < kNameLength || n >= capacity) return false;
  // Copies 13 characters, the terminator included. For a path of 30 characters the new name fills
  // places 18 to 29 and the NUL goes to 30.
  std::memcpy(path + n - kNameLength, kClient, sizeof kClient);
  return true;
}

void Bind() {
  char16_t path[MAX_PATH + 1] = {};
  if (!ClientPath(path, MAX_PATH)) return;
  // One that is there but no module is noted; the device goes unasked, as
  // without the client.
  HMODULE m = Damage_LoadModule(path, DamageKind::kWithout);
  if (!m) return;
  g_module = m;
  for (size_t i = 0; i < kRlvaClientExports; ++i) {
    g_entry[i] = reinterpret_cast<void*>(GetProcAddress(m, kRlvaClientExportNames[i]));
    if (!g_entry[i]) {
      // All or nothing: nothing of a released client stays callable.
      Unbind();
      return;
    }
  }
}

}  // namespace

// Covers the same kinds as RLVA_FileListAnswerSize; a kind added to one must be added to the
// other, or the request and its buffer no longer match.
uint32_t RLVA_FileListMaximum(int32_t kind) {
  switch (kind) {
    case kRlvaFileTintBlocks: return 8;
    case kRlvaFileColorProfiles: return 20;
    case kRlvaFileOverlays: return 100;
    default: return 0;
  }
}

size_t RLVA_FileListAnswerSize(int32_t kind) {
  switch (kind) {
    case kRlvaFileTintBlocks: return kRlvaTintBlockListSize;
    case kRlvaFileColorProfiles: return kRlvaColorProfileListSize;
    case kRlvaFileOverlays: return kRlvaOverlayListSize;
    default: return 0;
  }
}

// Repeated calls do nothing, as initialising a critical section twice is not allowed.
extern "C" void RLVA_InitClientLock() {
  if (g_lockMade) return;
  InitializeCriticalSection(&g_lock);
  g_lockMade = true;
}

// No thread may hold or wait for the lock here. With the flag cleared, a later entry makes a new
// lock.
extern "C" void RLVA_DeleteClientLock() {
  if (!g_lockMade) return;
  DeleteCriticalSection(&g_lock);
  g_lockMade = false;
}

void RLVA_EnterClientLock() {
  // A module whose attach did not run (a test linking the layer in) makes
  // the lock at first use.
  if (!g_lockMade) RLVA_InitClientLock();
  EnterCriticalSection(&g_lock);
}

void RLVA_LeaveClientLock() { LeaveCriticalSection(&g_lock); }

HMODULE RLVA_LoadClient() {
  Locked hold;
  ++g_holds;
  // The attempt to bind is made right here, so none stays due, even if it fails.
  g_bindDue = false;
  if (!g_module) Bind();
  return g_module;
}

void RLVA_FreeClient() {
  Locked hold;
  if (g_holds > 0) --g_holds;
  // With one hold and one session, giving back the hold leaves the client bound; RLVA_EndSession
  // then finds both counts at zero and unbinds it.
  if (g_holds == 0 && g_sessions == 0) Unbind();
}

void DevCom_HoldClient(ModelContext* ctx) {
  // The mark in the context limits it to one hold, so a repeated call doesn't raise the count.
  // Static contexts take none.
  if (!ctx || Ctx_IsStatic(ctx) || (ctx->sharedHeld & (1u << Shared_WebClient))) return;
  Ctx_HoldShared(ctx, Shared_WebClient);
  Locked hold;
  ++g_holds;
  if (!g_module) g_bindDue = true;
}

// Acts only on a context that carries the mark and removes it first, so a second drop can't give
// back another context's hold.
void DevCom_DropClient(ModelContext* ctx) {
  if (!ctx || !(ctx->sharedHeld & (1u << Shared_WebClient))) return;
  Ctx_DropShared(ctx, Shared_WebClient);
  RLVA_FreeClient();
}

// Only looks: a binding that is due stays due, unlike in RLVA_ClientModule.
bool RLVA_IsClientBound() {
  Locked hold;
  return g_module != nullptr;
}

int RLVA_ClientHolds() {
  Locked hold;
  return g_holds;
}

HMODULE RLVA_ClientModule() {
  Locked hold;
  BindIfDue();
  return g_module;
}

// Binding and counting happen under one lock, so no other thread can release the client in
// between. Call RLVA_EndSession only after a true answer; a failed start was not counted.
bool RLVA_BeginSession() {
  Locked hold;
  BindIfDue();
  if (!g_module) return false;
  ++g_sessions;
  return true;
}

void RLVA_EndSession() {
  Locked hold;
  // Stops at zero, so a surplus end can't make the count negative and upset the release test.
  if (g_sessions > 0) --g_sessions;
  if (g_holds == 0 && g_sessions == 0) Unbind();
}

// ---- Wrappers.  A wrapper called while nothing is bound answers as a client
// that cannot be reached; sessions never get that far.

namespace {
// Returned in place of a client code when the entry is null; it differs from kRlvaCodeDetail, so
// no detail text is asked for.
constexpr uint32_t kNotBound = 0xFFFFFFFFu;
}

uint32_t RLVA_ConfigurationCheck(double version, const char* address, RlvaConfiguration* configuration,
                                 uint32_t* proxyFlag) {
  Locked hold;
  auto fn = Entry<ConfigurationCheckFn>(kConfigurationCheck);
  return fn ? fn(version, kRlvaFixedVersion, address, configuration, kRlvaConstant, proxyFlag) : kNotBound;
}

void RLVA_AccessWarmUp() {
  Locked hold;
  if (auto fn = Entry<VoidFn>(kAccessWarmUp)) fn();
}

// A null handle also stands for an unbound client, so callers need just one test for failure.
RLVA_HANDLE RLVA_AccessInit(double version, const char* address, uint16_t port, uint8_t connectionFlag,
                            uint32_t* proxyFlag) {
  Locked hold;
  auto fn = Entry<AccessInitFn>(kAccessInit);
  return fn ? fn(version, nullptr, nullptr, address, port, connectionFlag, kRlvaConstant, proxyFlag) : nullptr;
}

void RLVA_AccessEnd(RLVA_HANDLE handle) {
  Locked hold;
  if (auto fn = Entry<HandleFn>(kAccessEnd)) fn(handle);
}

// Never null, so callers can use the text directly. The client's pointer is passed on uncopied,
// and the lock is already released when the caller reads it.
const char* RLVA_GetErrorDetail(RLVA_HANDLE handle) {
  Locked hold;
  auto fn = Entry<DetailFn>(kGetErrorDetail);
  const char* text = fn ? fn(handle) : nullptr;
  return text ? text : "";
}

uint32_t RLVA_GetAuthCapability(RLVA_HANDLE handle, RlvaAuthCapability* capability) {
  Locked hold;
  auto fn = Entry<CapabilityFn>(kGetAuthCapability);
  return fn ? fn(handle, capability) : kNotBound;
}

uint32_t RLVA_Login(RLVA_HANDLE handle, const RlvaLoginRecord* record, const char* formName,
                    const RlvaAttributeList* attributes, uint32_t* simpleLoginFlag, const void* ssoTicket) {
  Locked hold;
  auto fn = Entry<LoginFn>(kLogin);
  return fn ? fn(handle, record, formName, attributes, simpleLoginFlag, ssoTicket) : kNotBound;
}

void RLVA_Logout(RLVA_HANDLE handle) {
  Locked hold;
  if (auto fn = Entry<HandleFn>(kLogout)) fn(handle);
}

uint32_t RLVA_GetPrinterEncryptionSetting(RLVA_HANDLE handle, RlvaEncryptionSetting* setting) {
  Locked hold;
  auto fn = Entry<EncryptionFn>(kGetPrinterEncryptionSetting);
  return fn ? fn(handle, setting) : kNotBound;
}

// The variants for the driver take a password beside the handle and have slots of their own; the
// plain ones pass none.
uint32_t RLVA_GetPrinterEncryptionSettingForDriver(RLVA_HANDLE handle, const char* password,
                                                   RlvaEncryptionSetting* setting) {
  Locked hold;
  auto fn = Entry<EncryptionForDriverFn>(kGetPrinterEncryptionSettingForDriver);
  return fn ? fn(handle, password, setting) : kNotBound;
}

uint32_t RLVA_GetDevicePermanentSetting(RLVA_HANDLE handle, int32_t kind, void* answer) {
  Locked hold;
  auto fn = Entry<PermanentFn>(kGetDevicePermanentSetting);
  return fn ? fn(handle, kind, answer) : kNotBound;
}

uint32_t RLVA_GetDevicePermanentSettingForDriver(RLVA_HANDLE handle, const char* password, int32_t kind,
                                                 void* answer) {
  Locked hold;
  auto fn = Entry<PermanentForDriverFn>(kGetDevicePermanentSettingForDriver);
  return fn ? fn(handle, password, kind, answer) : kNotBound;
}

// The answer is untyped, so its buffer must suit the kind: RLVA_FileListAnswerSize gives 18404
// bytes for overlays, for which RLVA_FileListMaximum gives 100 entries.
uint32_t RLVA_GetFileInfo(RLVA_HANDLE handle, int32_t kind, const RlvaListRequest* request, void* answer) {
  Locked hold;
  auto fn = Entry<FileInfoFn>(kGetFileInfo);
  return fn ? fn(handle, kind, request, answer) : kNotBound;
}

uint32_t RLVA_GetFileInfoForDriver(RLVA_HANDLE handle, const char* password, int32_t kind,
                                   const RlvaListRequest* request, void* answer) {
  Locked hold;
  auto fn = Entry<FileInfoForDriverFn>(kGetFileInfoForDriver);
  return fn ? fn(handle, password, kind, request, answer) : kNotBound;
}

uint32_t RLVA_GetMiddleServerSetting(RLVA_HANDLE handle, const char* languageCode, void* settings) {
  Locked hold;
  auto fn = Entry<MiddleServerFn>(kGetMiddleServerSetting);
  return fn ? fn(handle, languageCode, settings) : kNotBound;
}

uint32_t RLVA_GetSingleSignOnInfo(RLVA_HANDLE handle, const char* ssoService, void* token, void* answer) {
  Locked hold;
  auto fn = Entry<SsoFn>(kGetSingleSignOnInfo);
  return fn ? fn(handle, ssoService, token, answer) : kNotBound;
}

uint32_t RLVA_GetUserBoxList(RLVA_HANDLE handle, void* request, void* answer) {
  Locked hold;
  auto fn = Entry<UserBoxFn>(kGetUserBoxList);
  return fn ? fn(handle, request, answer) : kNotBound;
}

// Answers nothing, so a caller can't tell a sent wake-up from one skipped because no client is
// bound.
void RLVA_WakeUpDevice(const char* address) {
  Locked hold;
  if (auto fn = Entry<WakeUpFn>(kWakeUpDevice)) fn(address);
}

// Code 4 asks the client for its text; 0 or 0xFFFFFFFF gives the empty text without a client call.
// Ask before another call on the same handle.
const char* RLVA_DetailAfter(RLVA_HANDLE handle, uint32_t code) {
  return code == kRlvaCodeDetail ? RLVA_GetErrorDetail(handle) : "";
}

uint32_t DevCom_ProxyFlag(const CmnDevCap* cap, const DevOption* options) {
  // The conditional binds weaker than &&, so 0 needs all four conditions; a null capability or
  // options record gives 1.
  return cap && options && cap->bCapUseOSProxySetting && options->UseOSProxySetting ? 0 : 1;
}

void DevCom_WarmUpClient() { RLVA_AccessWarmUp(); }
void DevCom_WakeUpByRelvane(const char* address) { RLVA_WakeUpDevice(address); }

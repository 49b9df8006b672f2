// The communication object, sessions, the middle-server refresh and the
// requests.
#include "devcom/session/rlva_session.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcom/devcom_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/caches/control_info.h"
#include "middle_server/interim_record.h"
#include "middle_server/middle_server.h"
#include "page_framework/msg_box.h"
#include "vx/bdc_records.h"
#include "winuser.h"

namespace {



// The whole field is zeroed first and at most 259 characters are copied, so the address keeps its
// terminator: a text of 300 characters is cut to 259. A null address leaves the empty text.
void CopyAddress(RlvaSession* s, const char* address) {
  std::memset(s->address, 0, sizeof s->address);
  if (address) std::memcpy(s->address, address, strnlen(address, sizeof s->address - 1));
}

// The sizes are those of the session's fields, 64 and 256 bytes, so the configuration's fields
// must be at least as long.
void CopySignOnTexts(RlvaSession* s, const RlvaConfiguration& c) {
  std::memcpy(s->ssoService, c.ssoService, sizeof s->ssoService);
  std::memcpy(s->ssoHost, c.ssoHost, sizeof s->ssoHost);
}

// Copies the client's text, cut to 255 characters, into the session, so that detail points at
// memory that lives as long as the session does. With no text the detail is empty. A failed
// configuration check gets here before access is open, so s->access can be null.
void SetDetail(RlvaSession* s, uint32_t code) {
  const char* text = RLVA_DetailAfter(s->access, code);
  std::memset(s->detailText, 0, sizeof s->detailText);
  if (text) std::memcpy(s->detailText, text, strnlen(text, sizeof s->detailText - 1));
  s->detail = s->detailText;
}

void ClearDetail(RlvaSession* s) {
  s->detailText[0] = 0;
  s->detail = s->detailText;
}

// Null selects the real store; MidSrv_StoreInterimUI loads this for each call.
std::atomic<StoreInterimUIHook> g_storeInterim{nullptr};

}  // namespace

// ---- The communication object.
RlvaComObject* RLVACom_Create_Impl() {
  // With GMEM_FIXED the handle is the pointer itself, so RLVACom_Delete_Impl can hand the same
  // pointer to GlobalFree. The zero fill leaves both cached flags and liveSession at 0.
  auto* com = static_cast<RlvaComObject*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(RlvaComObject)));
  if (!com) return nullptr;
  com->size = sizeof(RlvaComObject);
  // These pointers lead into the block itself. A bytewise copy of the object would still point
  // into the original and dangle once that is freed.
  com->config = &com->configArea;
  com->capability = &com->capabilityArea;
  com->sessionSlot = &com->sessionArea;
  return com;
}

int RLVACom_Delete_Impl(void* object) {
  if (!object) return 0;
  // A document that ended before its session was closed: log out and close.
  auto* com = static_cast<RlvaComObject*>(object);
  // Only a session made by RLVA_NewSession may be closed here. The own session area lies inside
  // this block, and LocalFree on it would hit the middle of another allocation. The close comes
  // before GlobalFree because the slot is read from the block.
  if (com->liveSession && com->sessionSlot && com->sessionSlot != &com->sessionArea)
    RLVA_CloseSession(static_cast<RlvaSession*>(com->sessionSlot));
  GlobalFree(object);
  return 1;
}

// ---- Sessions.
RlvaSession* RLVA_NewSession() {
  // Each successful begin needs one RLVA_EndSession: the two failure paths below call it
  // themselves, and for a session handed out RLVA_CloseSession does.
  if (!RLVA_BeginSession()) return nullptr;
  // LPTR zero-fills the block. RLVA_OpenAccess and RLVA_CloseSession rely on that, since they take
  // a null access as not open and a loggedIn of 0 as nothing to log out.
  auto* s = static_cast<RlvaSession*>(LocalAlloc(LPTR, sizeof(RlvaSession)));
  if (!s) {
    RLVA_EndSession();
    return nullptr;
  }
  s->client = RLVA_ClientModule();
  ClearDetail(s);
  if (!s->client) {
    LocalFree(s);
    RLVA_EndSession();
    return nullptr;
  }
  return s;
}

// A success leaves detail as the last failure set it, so detail is worth reading only after a 0.
int RLVA_SessionResult(RlvaSession* s, uint32_t code) {
  s->lastCode = static_cast<int32_t>(code);
  if (code == 0) return 1;
  SetDetail(s, code);
  return 0;
}

// Needs s->version set beforehand. The port, the connection flag and the sign-on texts reach the
// session only after code 0.
int RLVA_CheckConfiguration(RlvaSession* s, const char* address, uint32_t proxyFlag) {
  CopyAddress(s, address);
  const uint32_t code = RLVA_ConfigurationCheck(s->version, s->address, &s->config, &proxyFlag);
  s->lastCode = static_cast<int32_t>(code);
  if (code != 0) {
    SetDetail(s, code);
    return 0;
  }
  s->port = s->config.port;
  s->connectionFlag = s->config.connectionFlag;
  CopySignOnTexts(s, s->config);
  // A refusal answers 0 although lastCode is 0 and the fields above are filled. The caller then
  // returns before its caching step, so a refused configuration is not kept in the communication
  // object.
  return s->config.refusalFlag ? 0 : 1;
}

int RLVA_CheckAndCacheConfig(RlvaComObject* com, RlvaSession* s, const char* address) {
  // The address is copied on the cached path too, because RLVA_OpenAccess reads it from the
  // session. The cached configuration is taken without comparing addresses, so one communication
  // object belongs to one device.
  CopyAddress(s, address);
  if (com && com->configCached && com->config) {
    s->config = *com->config;
    s->port = s->config.port;
    s->connectionFlag = s->config.connectionFlag;
    CopySignOnTexts(s, s->config);
    return 1;
  }
  if (!RLVA_CheckConfiguration(s, address, DevCom_ProxyFlag(DevCom_Cap(), s->devOption))) return 0;
  if (com && com->config) {
    *com->config = s->config;
    // Only a successful check gets this far; after a failure the flag stays 0 and the next
    // conversation asks the device again.
    com->configCached = 1;
  }
  return 1;
}

RlvaSession* RLVA_OpenSession(double version, RlvaComObject* com, const char* address, const DevOption* devOption) {
  RlvaSession* s = RLVA_NewSession();
  if (!s) return nullptr;
  // Both fields must be set before the configuration step, which reads devOption for the proxy
  // flag and version for the check.
  s->devOption = devOption;
  s->version = version;
  if (!RLVA_CheckAndCacheConfig(com, s, address)) {
    RLVA_CloseSession(s);
    return nullptr;
  }
  return s;
}

// Can be called repeatedly: an open access is kept. The first call takes address, port and
// connection flag from the session, so a configuration step must have run before it.
int RLVA_OpenAccess(RlvaSession* s) {
  if (!s) return 0;
  if (s->access) return 1;
  uint32_t proxy = DevCom_ProxyFlag(DevCom_Cap(), s->devOption);
  s->access = RLVA_AccessInit(s->version, s->address, s->port, s->connectionFlag, &proxy);
  if (!s->access) {
    // Without an access there is no client text to fetch, so an older detail is emptied. lastCode
    // keeps the value of the previous call.
    ClearDetail(s);
    return 0;
  }
  return 1;
}

int RLVA_LoadAuthCapability(RlvaComObject* com, RlvaSession* s) {
  // A cached capability answers without opening access. Callers that go on to make a request must
  // therefore open it themselves, as Refresh does.
  if (com && com->capabilityCached && com->capability) {
    s->capability = *com->capability;
    return 1;
  }
  if (!RLVA_OpenAccess(s)) return 0;
  if (!RLVA_SessionResult(s, RLVA_GetAuthCapability(s->access, &s->capability))) return 0;
  if (com && com->capability) {
    *com->capability = s->capability;
    com->capabilityCached = 1;
  }
  return 1;
}

void RLVA_SessionLogout(RlvaSession* s) {
  if (s && s->loggedIn) {
    RLVA_Logout(s->access);
    // Clearing the flag keeps the logout in RLVA_CloseSession from being sent a second time after
    // an explicit one.
    s->loggedIn = 0;
  }
}

// The order matters: the logout needs the access, the access handle must be read before the wipe,
// and the wipe must precede the free. A communication object that holds this session in its slot
// needs the slot or liveSession reset as well, or RLVACom_Delete_Impl closes the session again.
void RLVA_CloseSession(RlvaSession* s) {
  if (!s) return;
  RLVA_SessionLogout(s);
  if (s->access) RLVA_AccessEnd(s->access);
  Cipher_Wipe(s, sizeof *s);
  LocalFree(s);
  RLVA_EndSession();
}

// ---- Sessions from the cache.
int RLVA_SetSessionConfig(RlvaComObject* com, RlvaSession* s, const char* address, const void* cachedConfig) {
  CopyAddress(s, address);
  if (com && com->configCached && com->config) {
    // Exactly one source is accepted. A summary given on top of a cached configuration is refused,
    // and so is having neither.
    if (cachedConfig) return 0;
    s->config = *com->config;
    s->port = s->config.port;
    s->connectionFlag = s->config.connectionFlag;
    return 1;
  }
  if (!cachedConfig) return 0;
  // The summary supplies only the port and the connection flag; the other configuration fields
  // stay as they were. This short form is also what the communication object then serves to later
  // conversations.
  vx::bdc::RelvaneConfSummary summary;
  std::memcpy(&summary, cachedConfig, sizeof summary);
  s->config.port = summary.port;
  s->port = summary.port;
  // Only 1 counts as set: a stored 2 becomes 0.
  s->config.connectionFlag = summary.connection == 1 ? 1 : 0;
  s->connectionFlag = s->config.connectionFlag;
  if (com && com->config) {
    *com->config = s->config;
    com->configCached = 1;
  }
  return 1;
}

RlvaSession* RLVA_OpenSessionFromCache(double version, RlvaComObject* com, const char* address,
                                       const void* cachedConfig, const DevOption* devOption) {
  RlvaSession* s = RLVA_NewSession();
  if (!s) return nullptr;
  s->devOption = devOption;
  s->version = version;
  if (!RLVA_SetSessionConfig(com, s, address, cachedConfig)) {
    RLVA_CloseSession(s);
    return nullptr;
  }
  return s;
}

// Turns the compact cached form, which holds kinds as single bits, into the texts and server list
// of a capability. With either pointer null nothing is changed.
void RLVA_ExpandAuthCapability(RlvaAuthCapability* cap, const void* cached) {
  if (!cap || !cached) return;
  vx::bdc::CachedAuthCapability c;
  std::memcpy(&c, cached, sizeof c);
  // The position in each table is the bit number, so the order must not change: kindBit 4 is 1 <<
  // 2 and gives "Device".
  static const char* const kKinds[] = {"None", "Server", "Device", "MiddleServer", "DeviceAndServer",
                                       "DeviceAndExtServer"};
  static const char* const kTracks[] = {"None", "AccountPassword", "Password", "OnWithUserAuthentication",
                                        "UserSelection"};
  // Only a value with exactly one known bit matches. 0, or 6 with two bits set, leaves the text as
  // it was. Each name must stay below 32 characters to keep its terminator.
  auto bitText = [](uint32_t bit, const char* const* names, int count, char (&out)[32]) {
    for (int i = 0; i < count; ++i)
      if (bit == (1u << i)) {
        std::memset(out, 0, sizeof out);
        std::memcpy(out, names[i], std::strlen(names[i]));
      }
  };
  bitText(c.kindBit, kKinds, 6, cap->authKind);
  // The count is read from the first entry and limited to the 20 places: 35 becomes 20. The loop
  // still copies all 20 entries, whatever the count.
  const uint16_t count = std::min<uint16_t>(c.servers[0].count, 20);
  cap->serverCount = count;
  for (int i = 0; i < 20; ++i) {
    cap->servers[i].number = c.servers[i].number;
    std::memset(cap->servers[i].name, 0, sizeof cap->servers[i].name);
    std::memcpy(cap->servers[i].name, c.servers[i].name, strnlen(c.servers[i].name, sizeof c.servers[i].name));
  }
  bitText(c.trackBit, kTracks, 5, cap->accountTrackKind);
  cap->publicUser = c.publicUser == 1 ? 1 : 0;
  cap->middleServerNumber = c.middleServerNumber;
}

int RLVA_LoadAuthCapabilityCached(RlvaComObject* com, RlvaSession* s, const void* cached) {
  if (com && com->capabilityCached && com->capability) {
    s->capability = *com->capability;
    return 1;
  }
  // Access is opened although the capability comes from the cached block, so without a connection
  // this answers 0. A capability already in the communication object returns earlier and leaves
  // access as it is.
  if (!RLVA_OpenAccess(s)) return 0;
  RLVA_ExpandAuthCapability(&s->capability, cached);
  s->lastCode = 0;
  if (com && com->capability) {
    *com->capability = s->capability;
    com->capabilityCached = 1;
  }
  return 1;
}

// Fills the session alone: no access is opened and nothing is kept in a communication object.
int RLVA_SetAuthCapabilityFromCache(RlvaSession* s, const void* cached) {
  if (!s || !cached) return 0;
  RLVA_ExpandAuthCapability(&s->capability, cached);
  return 1;
}

int RLVA_ApplyCachedAuthCapability(RlvaSession* s, RlvaComObject*, const void* cached) {
  return s ? RLVA_SetAuthCapabilityFromCache(s, cached) : 0;
}

// ---- The middle-server settings.
namespace {

// The count's offset is from the start of the settings block, the other three from the start of
// one item. The label's 32 bytes run from 321 to 352 and end where the flag byte begins.
constexpr size_t kSettingsCountAt = 32;
constexpr size_t kItemLabelAt = 321;
constexpr size_t kItemFlagAt = 353;
constexpr size_t kItemKindAt = 364;

// The count is signed and unchecked, so callers must allow for negative and oversized values.
int16_t ItemCount(const uint8_t* settings) {
  int16_t n;
  std::memcpy(&n, settings + kSettingsCountAt, sizeof n);
  return n;
}

// Does no range check; i must stay within 0 and kMiddleServerItems - 1.
const uint8_t* Item(const uint8_t* settings, int i) {
  return settings + kMiddleServerItemsOffset + static_cast<size_t>(i) * kMiddleServerItemSize;
}

// The capability must be loaded first, as the server kind is worked out from it. Kind 4 is
// refreshed whatever the override says, kind 6 only without it, and an update flag of 0 turns the
// refresh off.
bool RefreshWanted(const RlvaSession* s, int refreshAllowed, DWORD updateFlag, int engineOverride) {
  const CmnDevCap* cap = DevCom_Cap();
  if (!cap || !cap->bCapInterimAuthenticSetting || !refreshAllowed || updateFlag == 0) return false;
  const int kind = RLVA_GetAuthServerKind(&s->capability);
  return kind == 4 || (kind == 6 && !engineOverride);
}

// Both blocks start zero-filled. If no stored settings can be read, old keeps an item count of 0,
// which MidSrv_CompareSettings takes as changed.
struct Blocks {
  std::unique_ptr<uint8_t[]> fresh, old;
  bool Make() {
    fresh.reset(new (std::nothrow) uint8_t[kMiddleServerSettingsSize]());
    old.reset(new (std::nothrow) uint8_t[kMiddleServerSettingsSize]());
    return fresh && old;
  }
};

// The count after a refresh that renewed the settings; it stays positive.
DWORD NextCount(DWORD count) {
  // Added in 64 bits, so 0xFFFFFFFF cannot wrap to 0. 0x7FFFFFFD gives 0x7FFFFFFE, and 0x7FFFFFFE
  // starts again at 1.
  const uint64_t next = static_cast<uint64_t>(count) + 1;
  return next >= 0x7FFFFFFFu ? 1 : static_cast<DWORD>(next);
}

// The old records must go before the new one is stored, or the deletes would remove it. The reset
// flag of 1 then keeps Refresh from rebuilding again until the count moves or the flag is back at
// 0.
void RebuildInterim(HANDLE printer, const uint8_t* settings) {
  MidSrv_DeleteInterimUI(printer, DevCom_Vendor());
  MidSrv_DeleteInterimUITmp(printer, DevCom_Vendor());
  MidSrv_StoreInterimUI(printer, settings);
  CtrlInfo_WriteResetFlag(printer, 1);
}

// The refresh both variants share; `cached` chooses the cached variant's
// rules.
int Refresh(RlvaSession* s, RlvaComObject* com, HANDLE printer, int refreshAllowed, const void* cachedCapability,
            bool cached, int engineOverride, int showMessage) {
  DWORD updateFlag = 1;
  // An unreadable flag counts as 1, so the refresh stays on.
  if (!MidSrv_ReadUpdateFlag(printer, DevCom_Vendor(), &updateFlag)) updateFlag = 1;
  if (!s) return 0;
  bool current = false;
  // This result is also what the function returns: a failed fetch of the settings does not turn it
  // into 0. Only a null session or a lack of memory does.
  int result = cached ? RLVA_LoadAuthCapabilityCached(com, s, cachedCapability) : RLVA_LoadAuthCapability(com, s);
  if (result && RefreshWanted(s, refreshAllowed, updateFlag, engineOverride)) {
    Blocks b;
    if (!b.Make()) return 0;
    const int32_t number = static_cast<int32_t>(s->capability.middleServerNumber);
    bool stale = true;
    // Stored settings are current when they can be read and their renewal flag equals the
    // capability's number; the device is then not asked. The copy in old is needed because the
    // fetch below overwrites fresh.
    if (CtrlInfo_Read(printer, b.fresh.get())) {
      std::memcpy(b.old.get(), b.fresh.get(), kMiddleServerSettingsSize);
      int32_t renewal = 0;
      if (CtrlInfo_ReadRenewalFlag(printer, &renewal) && renewal == number) {
        current = true;
        stale = false;
      }
    }
    if (stale && RLVA_OpenAccess(s) && RLVA_SessGetMiddleServerSetting(s, b.fresh.get())) {
      int32_t renewal = 0;
      // Renewal flag, reset flag and count are read before the writes below replace them, as the
      // decision on the count compares the earlier values.
      const bool hasRenewal = CtrlInfo_ReadRenewalFlag(printer, &renewal) != 0;
      int32_t reset = 0;
      if (!CtrlInfo_ReadResetFlag(printer, &reset)) reset = 0;
      DWORD count = 0;
      const bool hasCount = MidSrv_ReadUpdateCount(printer, DevCom_Vendor(), &count) != 0;
      // The cached variant assumes a change. The other one starts at 0, so it rebuilds the interim
      // record only when update flag 3 makes it compare and a difference is found.
      int changed = cached ? 1 : 0;
      if (updateFlag == 3) {
        changed = MidSrv_CompareSettings(b.old.get(), b.fresh.get(), showMessage);
        updateFlag = 2;
      }
      CtrlInfo_Write(printer, number, b.fresh.get());
      // Written after the block it vouches for. In the other order, an interruption in between
      // would mark old settings as current.
      CtrlInfo_WriteRenewalFlag(printer, number);
      current = true;
      bool bump;
      if (!cached) {
        // With a stored renewal flag of 5 and a number of 6, a count of 3 becomes 4. If the flag
        // already matches and a count exists, the count stays.
        bump = !hasCount || !hasRenewal || renewal != number;
      } else {
        // The cached path compares with the stored temporary form's number.
        uint8_t tmp[kInterimUISize] = {};
        // The first four bytes of the temporary record are compared with the number. They must be
        // read here, before RebuildInterim deletes that record.
        uint32_t tmpNumber = 0;
        const bool read = MidSrv_ReadInterimUITmp(printer, DevCom_Vendor(), tmp) != 0;
        std::memcpy(&tmpNumber, tmp, sizeof tmpNumber);
        bump = changed == 1 && (!hasCount || !read || tmpNumber != static_cast<uint32_t>(number));
      }
      bool countChanged = false;
      if (bump) {
        count = NextCount(hasCount ? count : 0);
        MidSrv_WriteUpdateCount(printer, DevCom_Vendor(), count);
        countChanged = true;
      }
      // A change alone is not enough: either the count moved just now or no earlier rebuild has
      // left the reset flag set.
      if ((countChanged || reset == 0) && changed == 1) RebuildInterim(printer, b.fresh.get());
    }
  }
  // Also reached when no refresh was wanted or the capability could not be loaded. Update flag 2
  // then removes the stored settings, as nothing has shown them to be current.
  if (updateFlag == 2 && !current) CtrlInfo_Delete(printer);
  return result;
}

}  // namespace

int RLVA_RefreshMiddleServer(RlvaSession* s, RlvaComObject* com, HANDLE printer, int refreshAllowed,
                             int engineOverride, int showMessage) {
  return Refresh(s, com, printer, refreshAllowed, nullptr, false, engineOverride, showMessage);
}

// The cached capability is used only if the communication object does not already hold one.
int RLVA_RefreshMiddleServerCached(RlvaSession* s, RlvaComObject* com, HANDLE printer, int refreshAllowed,
                                   const void* cachedCapability, int engineOverride, int showMessage) {
  return Refresh(s, com, printer, refreshAllowed, cachedCapability, true, engineOverride, showMessage);
}

int MidSrv_CompareSettings(uint8_t* oldSettings, const uint8_t* newSettings, int showMessage) {
  int changed = 0;
  const int16_t oldCount = ItemCount(oldSettings);
  if (oldCount == 0) {
    std::memcpy(oldSettings, newSettings, kMiddleServerSettingsSize);
    changed = 1;
  } else if (oldCount != ItemCount(newSettings)) {
    changed = 1;
  } else {
    // Both counts are equal here but may still be out of range. The clamp keeps the loop inside
    // the item array; a negative count compares no items and reports no change.
    const int n = std::clamp<int>(oldCount, 0, static_cast<int>(kMiddleServerItems));
    for (int i = 0; i < n && !changed; ++i) {
      const uint8_t* a = Item(oldSettings, i);
      const uint8_t* b = Item(newSettings, i);
      // All 32 label bytes are compared, so a difference behind the terminator counts too.
      changed = std::memcmp(a + kItemLabelAt, b + kItemLabelAt, 32) != 0 || a[kItemFlagAt] != b[kItemFlagAt] ||
                a[kItemKindAt] != b[kItemKindAt];
    }
  }
  if (changed && showMessage) Msg_BoxInt(GetActiveWindow(), 7, 422, 0, MB_ICONEXCLAMATION, 0, 0);
  return changed;
}

// The cast in MidSrv_StoreInterimUI and the byte offsets used by Item both rest on this layout.
static_assert(kMiddleServerItemsOffset == offsetof(MidSrvItemList, items) && kMiddleServerItemSize == sizeof(MidSrvItem));
int MidSrv_StoreInterimUI(HANDLE printer, const uint8_t* settings) {
  // Loaded once, so the pointer tested is the pointer called even if another thread sets the hook
  // meanwhile. A hook also receives null settings, as the check comes after it.
  if (const StoreInterimUIHook hook = g_storeInterim.load()) return hook(printer, settings);
  // The device's block is the item list the sign-in form is built from.
  if (!settings) return 0;
  // The overload with the vendor argument is the middle-server store's, so this is no recursion.
  return MidSrv_StoreInterimUI(printer, DevCom_Vendor(), reinterpret_cast<const MidSrvItemList*>(settings));
}

void MidSrv_SetStoreInterimUIHook(StoreInterimUIHook hook) { g_storeInterim.store(hook); }

// ---- Requests.
namespace {

// A non-null password, even an empty one, selects the driver's request and opens access. Null
// selects the plain request, which needs access open already. The Query forms therefore turn a
// null password into the empty text.
int FileList(RlvaSession* s, const char* password, int32_t kind, void* answer) {
  if (!s) return 0;
  const RlvaListRequest request{0, 1, RLVA_FileListMaximum(kind)};
  if (password) {
    if (!RLVA_OpenAccess(s)) return 0;
    return RLVA_SessionResult(s, RLVA_GetFileInfoForDriver(s->access, password, kind, &request, answer));
  }
  return RLVA_SessionResult(s, RLVA_GetFileInfo(s->access, kind, &request, answer));
}

}  // namespace

int RLVA_SessGetTintBlocks(RlvaSession* s, void* a) { return FileList(s, nullptr, kRlvaFileTintBlocks, a); }
int RLVA_SessGetIccProfiles(RlvaSession* s, void* a) { return FileList(s, nullptr, kRlvaFileColorProfiles, a); }
int RLVA_SessGetOverlays(RlvaSession* s, void* a) { return FileList(s, nullptr, kRlvaFileOverlays, a); }
int RLVA_QueryTintBlocksForDriver(RlvaSession* s, const char* pw, void* a) {
  return FileList(s, pw ? pw : "", kRlvaFileTintBlocks, a);
}
int RLVA_QueryIccProfilesForDriver(RlvaSession* s, const char* pw, void* a) {
  return FileList(s, pw ? pw : "", kRlvaFileColorProfiles, a);
}
int RLVA_QueryOverlaysForDriver(RlvaSession* s, const char* pw, void* a) {
  return FileList(s, pw ? pw : "", kRlvaFileOverlays, a);
}

int RLVA_SessGetHeaderFooter(RlvaSession* s, void* answer) {
  if (!s) return 0;
  return RLVA_SessionResult(s, RLVA_GetDevicePermanentSetting(s->access, kRlvaPermanentHeaderFooter, answer));
}

int RLVA_QueryHeaderFooterForDriver(RlvaSession* s, const char* password, void* answer) {
  if (!s || !RLVA_OpenAccess(s)) return 0;
  return RLVA_SessionResult(s, RLVA_GetDevicePermanentSettingForDriver(s->access, password ? password : "",
                                                                       kRlvaPermanentHeaderFooter, answer));
}

int RLVA_SessGetEncryptionSetting(RlvaSession* s, RlvaEncryptionSetting* answer) {
  if (!s) return 0;
  return RLVA_SessionResult(s, RLVA_GetPrinterEncryptionSetting(s->access, answer));
}

int RLVA_QueryEncryptionSettingForDriver(RlvaSession* s, const char* password, RlvaEncryptionSetting* answer) {
  if (!s || !RLVA_OpenAccess(s)) return 0;
  return RLVA_SessionResult(s, RLVA_GetPrinterEncryptionSettingForDriver(s->access, password ? password : "", answer));
}

// The settings buffer must hold a whole block; Refresh passes one of kMiddleServerSettingsSize
// bytes.
int RLVA_SessGetMiddleServerSetting(RlvaSession* s, void* settings) {
  if (!s) return 0;
  char language[32] = {};
  RLVA_GetLanguageCode(language, sizeof language);
  return RLVA_SessionResult(s, RLVA_GetMiddleServerSetting(s->access, language, settings));
}

int RLVA_QuerySsoInfo(RlvaSession* s, const char* service, void* token, void* answer) {
  if (!s || !RLVA_OpenAccess(s)) return 0;
  return RLVA_SessionResult(s, RLVA_GetSingleSignOnInfo(s->access, service ? service : "", token, answer));
}

// The access stays open in the session after the call, so the next page reuses it until
// RLVA_CloseSession ends it.
int RLVA_QueryUserBoxList(RlvaSession* s, void* request, void* answer) {
  if (!s || !RLVA_OpenAccess(s)) return 0;
  return RLVA_SessionResult(s, RLVA_GetUserBoxList(s->access, request, answer));
}

// The acquisition frame and its operations.
#include "devcom/acquire/acquisitions.h"

#include <cstring>
#include <memory>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcom/devcom_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/device_values.h"
#include "devcom/auth/user_login.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/bidi/wait_dialog.h"
#include "devcom/caches/control_info.h"
#include "devcom/caches/devinfo_cache.h"
#include "devcom/link/device_link.h"
#include "devcom/session/rlva_login.h"
#include "machine_types/machine_types.h"
#include "middle_server/middle_server.h"
#include "page_framework/msg_box.h"
#include "records/sheet_state.h"
#include "stringapiset.h"
#include "user_store/user_store.h"
#include "winspool.h"
#include "winuser.h"

namespace {


// What one acquisition asks and where its answer goes.
struct Kind {
  // The group whose state decides, through DevInfo_IsGroupToQuery, whether the stored copy may
  // answer instead of the device.
  uint32_t cacheKind;
  // Exact byte count used to clear the target, read the cache, copy and write back, so each target
  // buffer must hold at least this much.
  size_t size;
  // The request made once the user has logged in; nonzero is success.
  int (*plain)(RlvaSession*, void*);
  // The same question asked with the driver's own password as the second argument, which needs no
  // user login first.
  int (*forDriver)(RlvaSession*, const char*, void*);
  // Hands back a block that the reader must release with DevInfo_Free, or null on a miss.
  void* (*readCache)(const WCHAR*, const WCHAR*, const WCHAR*, HANDLE, size_t);
  // Takes the data before the printer handle, whereas readCache has the handle fourth and no data
  // argument.
  BOOL (*writeCache)(const WCHAR*, const WCHAR*, const WCHAR*, const void*, HANDLE, size_t);
};

// Requests point at this object itself, and the 447 message compares that address to choose its
// icon, so a copy of it would not be recognised as the tint-block kind.
const Kind kTintBlocks{kKindTintBlock, kRlvaTintBlockListSize, RLVA_SessGetTintBlocks, RLVA_QueryTintBlocksForDriver,
                       DevInfo_ReadTintBlock, DevInfo_WriteTintBlock};
const Kind kHeaderFooter{kKindHeaderFooter, kRlvaHeaderFooterSize, RLVA_SessGetHeaderFooter,
                         RLVA_QueryHeaderFooterForDriver, DevInfo_ReadHeaderFooter, DevInfo_WriteHeaderFooter};
const Kind kOverlays{kKindOverlay, kRlvaOverlayListSize, RLVA_SessGetOverlays, RLVA_QueryOverlaysForDriver,
                     DevInfo_ReadOverlay, DevInfo_WriteOverlay};
const Kind kProfiles{kKindIccProfile, kRlvaColorProfileListSize, RLVA_SessGetIccProfiles,
                     RLVA_QueryIccProfilesForDriver, DevInfo_ReadIccProfile, DevInfo_WriteIccProfile};

// Answer means the buffer passed by the caller; the other two are buffers hanging off the work
// area, each with its own acquired flag.
enum class Target { Answer, HeaderFooter, Overlays };

// Filled by position in the entry points below, so the order of the fields is part of the
// contract: inserting one in the middle shifts every initialiser. It is passed by const reference
// and owns nothing it points to.
struct Request {
  const Kind* kind;
  Target target;
  bool ex;
  bool clearAnswer;  // the caller's answer buffer is cleared first
  HWND owner;
  HANDLE printer;
  RlvaComObject* com;
  DevOption* opt;
  OEMDEV* dev;
  PageWorkArea* work;
  void* answer;
};

// What to tell the user if the acquisition fails. A text of 0 means there is nothing to tell; Set
// replaces all three parts, so a later, more exact reason overrides the general one that Acquire
// puts in first.
struct Message {
  int caption = 0, text = 0;
  UINT style = 0;
  void Set(int c, int t, UINT s) { caption = c, text = t, style = s; }
};

// Null when the work area or its buffer is absent. Callers take that as a reason not to ask the
// device at all, which ends in the answer 0.
void* TargetOf(const Request& r) {
  switch (r.target) {
    case Target::HeaderFooter: return r.work ? r.work->pHeaderFooterBuffer : nullptr;
    case Target::Overlays: return r.work ? r.work->pOverlayListBuffer : nullptr;
    default: return r.answer;
  }
}

// Work-area buffers are cleared whenever they exist, the caller's own buffer only when the request
// says so. Both callers do this after the session is open, so an earlier failure leaves the old
// contents in place.
void ClearTarget(const Request& r) {
  void* t = TargetOf(r);
  if (t && (r.target != Target::Answer || r.clearAnswer)) std::memset(t, 0, r.kind->size);
}

// Called on success only. A request for Target::Answer has no flag here, so its caller has just
// the returned 1 to go by.
void MarkAcquired(const Request& r) {
  if (!r.work) return;
  if (r.target == Target::HeaderFooter) r.work->bHeaderFooterAcquired = 1;
  if (r.target == Target::Overlays) r.work->bOverlaysAcquired = 1;
}

// The device's refusal of the driver password is recognised by its detail text, ignoring case;
// other failures of the same request get no message of their own.
bool PasswordMismatch(const RlvaSession* s) {
  return s && s->detail && lstrcmpiA(s->detail, "GeneralPasswordMismatch") == 0;
}

// Empty when the spooler gives no size, the second call fails or the name is null. At most 260
// characters are kept.
std::u16string PrinterName(HANDLE printer) {
  std::u16string name;
  DWORD need = 0;
  // The first call has no buffer and is meant to fail; it only reports in need how many bytes the
  // second call must offer.
  GetPrinterW(printer, 1, nullptr, 0, &need);
  if (!need) return name;
  std::unique_ptr<BYTE[]> buffer(new BYTE[need]());
  if (GetPrinterW(printer, 1, buffer.get(), need, &need))
    if (const WCHAR* n = reinterpret_cast<PRINTER_INFO_1W*>(buffer.get())->pName)
      name.assign(n, std::char_traits<char16_t>::length(n) < 260 ? std::char_traits<char16_t>::length(n) : 260);
  return name;
}

// Finds the address and writes it into the work area.
bool FindAddress(const Request& r, const WCHAR* name, char (&address)[64]) {
  // Cleared before the search, so that a failed lookup does not leave the address of an earlier
  // device behind for the page.
  if (r.work) std::memset(r.work->szDeviceAddress, 0, sizeof r.work->szDeviceAddress);
  int isUsb = 0;
  if (DevCom_GetDeviceAddress(0, Get_DDProcModule(), name, r.opt, &isUsb, address, sizeof address) != kAddrOk)
    return false;
  // Only the text is copied, 63 characters at most, over a field that was just zeroed.
  if (r.work) std::memcpy(r.work->szDeviceAddress, address, strnlen(address, 63));
  return true;
}

// Asks the device directly, without the group cache. Each step depends on the one before: address,
// session, single sign-on host, then either the driver's password request or a user login followed
// by the plain request. A failure at any point falls through to the common closing lines, with msg
// changed only for a refused password (447) or a refused login (441).
int Standard(const Request& r, Message& msg) {
  WaitDialog wait;
  WaitDlg_Construct(&wait, r.printer, kWaitMessage, kWaitAnimation);
  const int engine = r.work ? r.work->nAuthUseEngine : 0;
  const int external = DevCom_UsesExternalServerAuth(DevCom_Cap(), r.opt, DevCom_Table(), engine);
  const std::u16string name = PrinterName(r.printer);
  char address[64] = {};
  RlvaSession* s = nullptr;
  int result = 0;
  int32_t reset = 0;
  if (FindAddress(r, name.c_str(), address)) {
    const double version = DevCom_GetRelvaneVersion(DevCom_Cap(), r.opt, DevCom_Table());
    if (version != 0) WaitDlg_Start(&wait, r.owner);
    // Taken before the session opens and handed to DevCom_RefreshInterimForm after success, so the
    // two calls belong together.
    reset = Bidi_ResetFlagBefore(r.printer, r.work);
    s = RLVA_OpenSession(version, r.com, address, r.opt);
    bool ok = s != nullptr;
    // With single sign-on enabled, a host name that cannot be written ends the attempt before
    // anything is requested.
    if (ok && DevCom_IsSsoEnabled(r.opt)) ok = MidSrv_WriteSSOHostName(r.printer, DevCom_Vendor(), s->ssoHost, 256) != 0;
    if (ok) {
      ClearTarget(r);
      void* target = TargetOf(r);
      BidiSecret password;
      Bidi_DriverPasswordText(r.printer, r.work, password);
      // A null here means the driver may not ask by itself, and only then is the user logged in. A
      // request refused with the driver's password is not retried through a login.
      if (const char* pw = Bidi_DriverPassword(s, password.text)) {
        if (target && r.kind->forDriver(s, pw, target))
          result = 1;
        else if (PasswordMismatch(s))
          msg.Set(8, 447, r.ex && r.kind == &kTintBlocks ? MB_ICONWARNING : MB_ICONINFORMATION);
      } else if (RLVA_RefreshMiddleServer(s, r.com, r.printer, 1, engine, 1)) {
        // Must live in this scope, because DevCom_SimpleLoginArg may return its address and the
        // login reads it through that pointer.
        uint32_t simpleFlag = 0;
        if (!DevCom_LoginByAuthMode(0, s, r.printer, r.dev, r.opt, external, engine,
                                    DevCom_SimpleLoginArg(version, r.opt, simpleFlag)))
          msg.Set(8, 441, MB_ICONINFORMATION);
        else if (target && r.kind->plain(s, target))
          result = 1;
      }
    }
    // Runs while the session is still open, and only on success; after a failure both the interim
    // form and the acquired flags stay as they were.
    if (result) {
      DevCom_RefreshInterimForm(r.printer, r.work, reset);
      MarkAcquired(r);
    }
  }
  // Reached on every path, so s is still null here when no address was found or no session opened.
  RLVA_CloseSession(s);
  WaitDlg_Stop(&wait);
  return result;
}

// The variant with the device information cache. One query first learns which groups the device
// reports as changed; the stored copy then answers if its group is unchanged, and otherwise the
// device is asked as in Standard. The mask selects what that first query covers.
int GroupCached(const Request& r, Message& msg, uint32_t mask) {
  BidiGroupStatus groups;
  if (!groups.Make()) return 0;
  WaitDialog wait;
  WaitDlg_Construct(&wait, r.printer, kWaitMessage, kWaitAnimation);
  const std::u16string name = PrinterName(r.printer);
  char address[64] = {};
  if (!FindAddress(r, name.c_str(), address)) return 0;
  const double version = DevCom_GetRelvaneVersion(DevCom_Cap(), r.opt, DevCom_Table());
  if (version != 0) WaitDlg_Start(&wait, r.owner);
  DevCom_WarmUpClient();
  auto cached = std::make_unique<BidiCachedAnswers>();
  if (DevCom_QueryDeviceOptionsCached(mask, address, r.printer, name.c_str(), r.opt, groups.status.get(), 1,
                                      cached.get()) != kQueryOk)
    return 0;
  WCHAR* driverName = nullptr;
  WCHAR* printerName = nullptr;
  const int cacheMode = DevCom_PrepareDeviceInfoCache(r.opt, &driverName, &printerName, r.printer);
  // Frees both names on each return from here on. They are still needed for the cache write near
  // the end, so they must not be released earlier.
  struct Names {
    WCHAR* a;
    WCHAR* b;
    ~Names() {
      if (a) LocalFree(a);
      if (b) LocalFree(b);
    }
  } names{driverName, printerName};
  const int32_t reset = Bidi_ResetFlagBefore(r.printer, r.work);
  // The answers of the cached query are passed in for the session to be configured from, so that
  // query has to succeed before this call.
  RlvaSession* s = DevCom_OpenConfiguredSession(cacheMode, printerName, driverName, version, r.com, address,
                                                r.printer, r.opt, 0, groups.status.get(), cached->config,
                                                cached->auth);
  if (!s) return 0;
  ClearTarget(r);
  void* target = TargetOf(r);
  int result = 0;
  // True when the cache is usable (mode 1) and the device did not flag this group. It governs both
  // the read below and the write after a fresh answer.
  const bool current = cacheMode == 1 && !DevInfo_IsGroupToQuery(groups.status.get(), r.kind->cacheKind);
  if (target && current) {
    if (void* v = r.kind->readCache(DevCom_Vendor(), printerName, driverName, r.printer, r.kind->size)) {
      // The block belongs to the cache code, so its bytes are copied out before it is freed.
      std::memcpy(target, v, r.kind->size);
      DevInfo_Free(v);
      result = 1;
    }
  }
  // Skipped after a cache hit, so no login or password is needed then.
  if (!result && target) {
    // The driver's requests carry its own stored password when the model
    // and the device take it; otherwise the user logs in and the plain
    // request is made (never a request with an empty password).
    BidiSecret password;
    Bidi_DriverPasswordText(r.printer, r.work, password);
    if (const char* pw = Bidi_DriverPassword(s, password.text)) {
      if (r.kind->forDriver(s, pw, target))
        result = 1;
      else if (PasswordMismatch(s))
        msg.Set(8, 447, r.ex && r.kind == &kTintBlocks ? MB_ICONWARNING : MB_ICONINFORMATION);
    } else {
      const int engine = r.work ? r.work->nAuthUseEngine : 0;
      const int external = DevCom_UsesExternalServerAuth(DevCom_Cap(), r.opt, DevCom_Table(), engine);
      if (!DevCom_LoginByAuthMode(0, s, r.printer, r.dev, r.opt, external, engine, nullptr))
        msg.Set(8, 441, MB_ICONINFORMATION);
      else if (r.kind->plain(s, target))
        result = 1;
    }
    // This fills a gap: the group was current but the read found nothing, so the device's fresh
    // answer is stored. When the group was flagged for querying, current is false and nothing is
    // written here.
    if (result && current) r.kind->writeCache(DevCom_Vendor(), printerName, driverName, target, r.printer, r.kind->size);
  }
  if (result) {
    DevCom_RefreshInterimForm(r.printer, r.work, reset);
    MarkAcquired(r);
  }
  RLVA_CloseSession(s);
  WaitDlg_Stop(&wait);
  return result;
}

// Chooses the variant, runs it and tells the outcome. The message box comes last, after the chosen
// variant has returned, so its session is no longer open while the user reads.
int Acquire(const Request& r, uint32_t groupMask) {
  if (!Get_DDProcModule()) return 0;
  Message msg;
  // The general failure, put in first; the variants replace it when they know a better reason. An
  // Ex call that finds no address therefore shows 154, while one with a refused login shows 441.
  if (r.ex) msg.Set(7, 154, MB_ICONWARNING);
  int result;
  if (!DevCom_IsDeviceInfoCacheEnabled(r.opt, r.printer)) {
    result = Standard(r, msg);
  } else {
    HMODULE dd = Get_DDProcModule();
    // The cached variant depends on this export, so it is looked for before any device work
    // begins.
    if (!GetProcAddress(dd, "DDProc_BdcGroupTableCnt")) return 0;
    result = GroupCached(r, msg, groupMask);
  }
  // Plain forms tell only their two messages; Ex forms every failure.
  const bool show = msg.text && !result && (r.ex || msg.text == 441 || msg.text == 447);
  // Never shown on success, even if a message was preset.
  if (show) Msg_BoxInt(r.owner, msg.caption, msg.text, 0, msg.style, 0, 0);
  return result;
}

// Adds the bit 0x1000 to 0x403 unless automatic acquisition is on; null options count as off. Only
// the cached variant uses the mask.
uint32_t ExMask(const DevOption* opt) { return opt && opt->nAutoAcquisition ? 0x403 : 0x1403; }

}  // namespace

// The pointer returned is the address of value, so the caller's variable must outlive the login
// call. When null is returned, value is left untouched.
uint32_t* DevCom_SimpleLoginArg(double version, const DevOption* opt, uint32_t& value) {
  const CmnDevCap* cap = DevCom_Cap();
  // The no-password capability counts only with type 2; the separate simple-authentication
  // capability is enough alone.
  const bool simple = cap && ((cap->bCapUserAuthentic_NoPassWord && cap->nCapUserAuthentic_NoPassWordType == 2) ||
                              cap->bCapSimpleAuthentication);
  if (!simple || !DevCom_IsVersion63(version)) return nullptr;
  value = static_cast<uint32_t>(DevCom_GetSimpleLoginFlag(version, opt));
  return &value;
}

int DevCom_AcquireTintBlockList(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                PageWorkArea* work, void* answer) {
  // The two false values are ex and clearAnswer: the caller's buffer is not zeroed beforehand,
  // unlike in the Ex form.
  return Acquire({&kTintBlocks, Target::Answer, false, false, owner, printer, com, opt, dev, work, answer}, 0x403);
}
int DevCom_AcquireTintBlockListEx(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                  PageWorkArea* work, void* answer) {
  return Acquire({&kTintBlocks, Target::Answer, true, true, owner, printer, com, opt, dev, work, answer}, ExMask(opt));
}
// Layout of the answer: a 16-bit count at 0, entries of 48 bytes from 4. An entry holds a 32-bit
// number, a flag byte at 4 and a name of 43 bytes at 5. Eight entries end at 4 + 8 * 48 = 388, the
// size of the whole answer.
size_t DevCom_ReadTintBlockList(const void* answer, TintBlockPattern* out, size_t capacity) {
  if (!answer || !out) return 0;
  const auto* bytes = static_cast<const uint8_t*>(answer);
  int16_t count = 0;
  std::memcpy(&count, bytes, sizeof count);
  constexpr size_t kEntry = 48, kNames = 43;
  size_t n = 0;
  // The count comes from the device, so it is bounded by the 8 entries that exist; a zero or
  // negative count reads none.
  for (int i = 0; i < count && i < 8 && n < capacity; ++i) {
    // For i = 2 the entry starts at 4 + 96 = 100 and its name fills bytes 105 to 147.
    const uint8_t* e = bytes + 4 + kEntry * static_cast<size_t>(i);
    // A skipped entry uses no place in out, so the output index can differ from the device
    // position; p.number keeps the latter.
    if (e[4] == 0) continue;
    TintBlockPattern p{};
    std::memcpy(&p.number, e, sizeof p.number);
    // The name ends within its field whatever the device wrote.
    char name[kNames + 1] = {};
    std::memcpy(name, e + 5, kNames);
    // Each UTF-8 byte gives at most one UTF-16 unit, so 43 bytes and the terminator fit easily in
    // 64.
    WCHAR wide[64] = {};
    const int got = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 64);
    // Stops at 31 units, and p was zeroed, so the name stays terminated. If the conversion fails
    // the entry is still returned, with an empty name.
    for (int k = 0; got > 0 && k < 31 && wide[k]; ++k) p.name[k] = wide[k];
    out[n++] = p;
  }
  return n;
}

int DevCom_AcquireHeaderFooter(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                               PageWorkArea* work) {
  // The answer pointer is null because the target lies in the work area; with no work area
  // TargetOf gives null and the result is 0.
  return Acquire({&kHeaderFooter, Target::HeaderFooter, false, true, owner, printer, com, opt, dev, work, nullptr},
                 0x403);
}
int DevCom_AcquireHeaderFooterEx(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                 PageWorkArea* work) {
  return Acquire({&kHeaderFooter, Target::HeaderFooter, true, true, owner, printer, com, opt, dev, work, nullptr},
                 ExMask(opt));
}
int DevCom_AcquireOverlayList(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                              PageWorkArea* work) {
  return Acquire({&kOverlays, Target::Overlays, false, true, owner, printer, com, opt, dev, work, nullptr}, 0x403);
}
int DevCom_AcquireOverlayListEx(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                PageWorkArea* work) {
  return Acquire({&kOverlays, Target::Overlays, true, true, owner, printer, com, opt, dev, work, nullptr},
                 ExMask(opt));
}
int DevCom_AcquireIccProfilesFromDevice(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                        PageWorkArea* work, void* answer) {
  return Acquire({&kProfiles, Target::Answer, false, true, owner, printer, com, opt, dev, work, answer},
                 ExMask(opt));
}

// Fetches both settings through one session and one login. The answer 1 does not mean that data
// arrived: it is also given when nothing was wanted or the login was refused. Callers must look at
// the two acquired flags.
int DevCom_AcquireHeaderFooterAndOverlays(HWND owner, HANDLE printer, const WCHAR* printerName, RlvaComObject* com,
                                          DevOption* opt, OEMDEV* dev, PageWorkArea* work) {
  if (!Get_DDProcModule() || !work) return 0;
  const bool cachedVariant = DevCom_IsDeviceInfoCacheEnabled(opt, printer) != 0;
  if (cachedVariant && !GetProcAddress(Get_DDProcModule(), "DDProc_BdcGroupTableCnt")) return 0;
  // Built only so that FindAddress can be shared; the rest of this function works from the
  // parameters.
  Request r{&kHeaderFooter, Target::HeaderFooter, false, true, owner, printer, com, opt, dev, work, nullptr};
  char address[64] = {};
  if (!FindAddress(r, printerName, address)) return 0;
  // The address is already in the work area by now, but the acquired flags have not been touched
  // yet.
  if (!work->pHeaderFooterBuffer || !work->pOverlayListBuffer) return 1;
  work->bHeaderFooterAcquired = 0;
  work->bOverlaysAcquired = 0;
  const CmnDevCap* cap = DevCom_Cap();
  const bool wantHF = dev && dev->bHeadFooter;
  // Overlays are wanted only when the model has dialog type 2 and the current setting has the
  // overlay switch at 3.
  const bool wantOvl = cap && cap->nCapOverlay_DlgType == 2 && dev && dev->nOverlay_Switch_op == 3;
  if (!wantHF && !wantOvl) return 1;
  const double version = DevCom_GetRelvaneVersion(cap, opt, DevCom_Table());
  WaitDialog wait;
  WaitDlg_Construct(&wait, printer, kWaitMessage, kWaitAnimation);
  if (version != 0) WaitDlg_Start(&wait, owner);
  const int engine = work->nAuthUseEngine;
  const int external = DevCom_UsesExternalServerAuth(cap, opt, DevCom_Table(), engine);
  BidiSecret password;
  Bidi_DriverPasswordText(printer, work, password);
  const int32_t reset = Bidi_ResetFlagBefore(printer, work);
  if (!cachedVariant) {
    RlvaSession* s = RLVA_OpenSession(version, com, address, opt);
    // Closes the session on every return of this branch, of which there are several.
    struct Close {
      RlvaSession* s;
      ~Close() { RLVA_CloseSession(s); }
    } close{s};
    if (!s) return 0;
    if (DevCom_IsSsoEnabled(opt) && !MidSrv_WriteSSOHostName(printer, DevCom_Vendor(), s->ssoHost, 256)) return 0;
    const char* pw = Bidi_DriverPassword(s, password.text);
    bool loggedIn = pw != nullptr;
    if (!pw) {
      if (!RLVA_RefreshMiddleServer(s, com, printer, 1, engine, 1)) return 0;
      loggedIn = DevCom_LoginByAuthMode(0, s, printer, dev, opt, external, engine, nullptr) != 0;
    }
    // A refused login skips both requests, leaves the flags at 0 and still ends in 1.
    if (loggedIn) {
      if (wantHF) {
        // The same pointer that decided about the login picks the request. A failure here returns
        // 0 at once, so the overlays are not asked for; the cached branch below treats the two
        // independently.
        if (!(pw ? RLVA_QueryHeaderFooterForDriver(s, pw, work->pHeaderFooterBuffer)
                 : RLVA_SessGetHeaderFooter(s, work->pHeaderFooterBuffer)))
          return 0;
        work->bHeaderFooterAcquired = 1;
      }
      if (wantOvl) {
        if (!(pw ? RLVA_QueryOverlaysForDriver(s, pw, work->pOverlayListBuffer)
                 : RLVA_SessGetOverlays(s, work->pOverlayListBuffer)))
          return 0;
        work->bOverlaysAcquired = 1;
      }
    }
    DevCom_RefreshInterimForm(printer, work, reset);
    return 1;
  }
  BidiGroupStatus groups;
  if (!groups.Make()) return 0;
  DevCom_WarmUpClient();
  auto cached = std::make_unique<BidiCachedAnswers>();
  if (DevCom_QueryDeviceOptionsCached(0x403, address, printer, printerName, opt, groups.status.get(), 1,
                                      cached.get()) != kQueryOk)
    return 0;
  WCHAR* driverName = nullptr;
  WCHAR* cacheName = nullptr;
  const int cacheMode = DevCom_PrepareDeviceInfoCache(opt, &driverName, &cacheName, printer);
  RlvaSession* s = DevCom_OpenConfiguredSession(cacheMode, cacheName, driverName, version, com, address, printer, opt,
                                                0, groups.status.get(), cached->config, cached->auth);
  // Closes the session before freeing the names, on every return from here on.
  struct End {
    RlvaSession* s;
    WCHAR* a;
    WCHAR* b;
    ~End() {
      RLVA_CloseSession(s);
      if (a) LocalFree(a);
      if (b) LocalFree(b);
    }
  } end{s, driverName, cacheName};
  if (!s) return 0;
  const char* pw = Bidi_DriverPassword(s, password.text);
  // The login is made once for both settings and before the cache is looked at; a driver password
  // makes it unnecessary.
  const bool loggedIn = pw || DevCom_LoginByAuthMode(0, s, printer, dev, opt, external, engine, nullptr);
  // Fetches one setting: the cache first, which works even if the login failed, then the device.
  // It returns false without marking anything, so one setting can fail and the other still be
  // acquired.
  auto one = [&](const Kind& k, void* buffer) {
    if (cacheMode == 1 && !DevInfo_IsGroupToQuery(groups.status.get(), k.cacheKind))
      if (void* v = k.readCache(DevCom_Vendor(), cacheName, driverName, printer, k.size)) {
        std::memcpy(buffer, v, k.size);
        DevInfo_Free(v);
        return true;
      }
    if (!loggedIn || !(pw ? k.forDriver(s, pw, buffer) : k.plain(s, buffer))) return false;
    if (cacheMode == 1 && !DevInfo_IsGroupToQuery(groups.status.get(), k.cacheKind))
      k.writeCache(DevCom_Vendor(), cacheName, driverName, buffer, printer, k.size);
    return true;
  };
  if (wantHF && one(kHeaderFooter, work->pHeaderFooterBuffer)) work->bHeaderFooterAcquired = 1;
  if (wantOvl && one(kOverlays, work->pOverlayListBuffer)) work->bOverlaysAcquired = 1;
  DevCom_RefreshInterimForm(printer, work, reset);
  return 1;
}

// A trial login whose result says why it ended. Once the session is open, each return goes through
// finish, so the session is closed and the wait window stopped exactly once.
int DevCom_VerifyUserLogin(HWND owner, HANDLE printer, RlvaComObject* com, const DevOption* opt, const OEMDEV* dev,
                           char* detail, DWORD detailSize, int interim, int engine,
                           const MiddleServerAuthRecord* answers) {
  // An installed hook replaces the whole check, including the tests of the arguments; only the
  // termination of detail is still enforced here.
  if (VerifyUserLoginHook hook = DevCom_GetVerifyUserLoginHook()) {
    const int result = hook(owner, printer, com, opt, dev, detail, detailSize, interim, engine, answers);
    if (detail && detailSize) detail[detailSize - 1] = 0;
    return result;
  }
  // Whatever ends before the device answered is "not checked", never 0.
  if (!Get_DDProcModule() || !com || !opt || !dev) return kVerifyNotChecked;
  WaitDialog wait;
  WaitDlg_Construct(&wait, printer, kWaitMessage, kWaitAnimation);
  const std::u16string name = PrinterName(printer);
  char address[64] = {};
  int isUsb = 0;
  if (DevCom_GetDeviceAddress(0, Get_DDProcModule(), name.c_str(), opt, &isUsb, address, sizeof address) != kAddrOk)
    return kVerifyNotChecked;
  // Set to 0 before the trial and to 1 only after the device accepts, so that an attempt that
  // breaks off leaves 0.
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 0);
  const double version = DevCom_GetRelvaneVersion(DevCom_Cap(), opt, DevCom_Table());
  if (version != 0) WaitDlg_Start(&wait, owner);
  // Dropped before the session opens, so the configuration is no longer marked as already held
  // from an earlier session.
  com->configCached = 0;
  RlvaSession* s = RLVA_OpenSession(version, com, address, opt);
  if (!s) {
    WaitDlg_Stop(&wait);
    return kVerifyNoSession;
  }
  auto finish = [&](int result) {
    RLVA_CloseSession(s);  // logs out as well
    WaitDlg_Stop(&wait);
    return result;
  };
  // A code the device gave, or 1 when it gave none: never 0 for a failure.
  auto failed = [&] { return s->lastCode ? static_cast<int>(s->lastCode) : kVerifyNoSession; };
  if (DevCom_IsSsoEnabled(opt) && !MidSrv_WriteSSOHostName(printer, DevCom_Vendor(), s->ssoHost, 256))
    return finish(kVerifyNotChecked);
  BidiSecret password;
  Bidi_DriverPasswordText(printer, nullptr, password);
  // The middle server is refreshed only when the driver has no password it may use; a failed
  // refresh ends the check with the device's code.
  if (!Bidi_DriverPassword(s, password.text) && !RLVA_RefreshMiddleServer(s, com, printer, 0, engine))
    return finish(failed());
  // Cleared so that failed() reports the code of the login itself and not one left by an earlier
  // request.
  s->lastCode = 0;
  uint32_t simpleFlag = 0;
  const int accepted =
      DevCom_LoginByAuthMode(1, s, printer, dev, opt, interim, engine, DevCom_SimpleLoginArg(version, opt, simpleFlag),
                             answers);
  // The device's detail goes back with its answer, accepted or not, so the
  // dialog can tell why a login was refused.
  if (detail && detailSize) {
    // Zeroing first and copying at most detailSize - 1 characters keeps the text terminated. It
    // must happen before finish, since the text is reached through the session.
    std::memset(detail, 0, detailSize);
    if (s->detail) std::memcpy(detail, s->detail, strnlen(s->detail, detailSize - 1));
  }
  // The argument is evaluated before finish runs, so the code is read while the session still
  // exists.
  if (!accepted) return finish(failed());
  MidSrv_WriteUpdateFlag(printer, DevCom_Vendor(), 1);
  return finish(kVerifyOk);
}

// The print-time services and their defaults.
#include "job/print_services.h"

#include <cstring>
#include <mutex>

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "model_texts/model_texts.h"
#include "module/module.h"
#include "page_framework/msg_box.h"
#include "text_blocks/text_block.h"
#include "user_store/user_store.h"
#include "vx/text.h"

namespace {

// Looks the entry up by name on each call. The wrappers below test the result for null and give a
// neutral answer instead of calling it.
template <class Fn>
Fn DevProc(const char* name) {
  return reinterpret_cast<Fn>(Udc_DevProc(name));
}

void* CreateComObject() {
  auto fn = DevProc<void*(WINAPI*)()>("RLVACom_Create");
  return fn ? fn() : nullptr;
}

// Accepts null, so a caller can pass on whatever CreateComObject gave, even when the entry for
// creating was not there.
void DeleteComObject(void* com) {
  if (!com) return;
  if (auto fn = DevProc<int(WINAPI*)(void*)>("RLVACom_Delete")) fn(com);
}

// The 0 returned without the entry comes with nothing written to `answer`, so callers must not
// read it on the strength of the call alone.
int GetAuthCapability(HANDLE printer, const char16_t* name, void* com, DevOption* devOption, void* answer, int bytes,
                      OEMDEV* dev) {
  auto fn = DevProc<int(WINAPI*)(HANDLE, const char16_t*, void*, DevOption*, void*, int, OEMDEV*)>(
      "Bidi_PrintStart_GetAuthCapability");
  return fn ? fn(printer, name, com, devOption, answer, bytes, dev) : 0;
}

// Without the entry *kind is left as the caller set it.
int IsCommunicate(HANDLE printer, DevOption* devOption, void* com, const char* address, int* kind) {
  auto fn =
      DevProc<int(WINAPI*)(HANDLE, DevOption*, void*, const char*, int*)>("Bidi_PrintStart_IsCommunicate");
  return fn ? fn(printer, devOption, com, address, kind) : 0;
}

int VerifyAndEncryptKey(HANDLE printer, const char* address, void* com, OEMDEV* dev, DevOption* devOption,
                        char* detail, int detailChars, int external, int popup, int cipherType, int keyId,
                        int modelId, int capability) {
  auto fn = DevProc<int(WINAPI*)(HANDLE, const char*, void*, OEMDEV*, DevOption*, void*, int, int, int, int, int,
                                 int, int)>("Bidi_PrintStart_VerifyAndEncryptKey");
  // Without the device module nothing can be verified: the device answers
  // as one without authentication.
  return fn ? fn(printer, address, com, dev, devOption, detail, detailChars, external, popup, cipherType, keyId,
                 modelId, capability)
            : 0;
}

int GetEncryptionKey(HANDLE printer, const char* address, void* com, OEMDEV* dev, DevOption* devOption,
                     int capability) {
  auto fn = DevProc<int(WINAPI*)(HANDLE, const char*, void*, OEMDEV*, DevOption*, int)>(
      "Bidi_PrintStart_GetEncryptionKey");
  return fn ? fn(printer, address, com, dev, devOption, capability) : 0;
}

// Without the entry neither *kind nor *result is written; only the returned 0 tells.
int SingleSignOn(HANDLE printer, DevOption* devOption, void* com, const char* address, int* kind, int* result) {
  auto fn = DevProc<int(WINAPI*)(HANDLE, DevOption*, void*, const char*, int*, int*)>("Bidi_PrintStart_SSO");
  return fn ? fn(printer, devOption, com, address, kind, result) : 0;
}

// Follows the pointer stored 24 bytes into the object and compares the text 16 bytes into the
// block it refers to. The answer is the position in the table plus one, so "None" gives 1 and
// "DeviceAndExtServer" gives 6. A missing object, a missing block or an unknown word gives 0,
// which is therefore distinct from "None".
int DeviceAuthKind(const void* com) {
  if (!com) return 0;
  const uint8_t* answer = nullptr;
  std::memcpy(&answer, static_cast<const uint8_t*>(com) + 24, sizeof answer);
  if (!answer) return 0;
  char kind[32] = {};
  // Copies one byte less than the buffer, so the zeroed last byte terminates the text for strcmp.
  std::memcpy(kind, answer + 16, sizeof kind - 1);
  static const char* const kKinds[] = {"None", "Server", "Device", "MiddleServer", "DeviceAndServer",
                                       "DeviceAndExtServer"};
  // The order of the table fixes the numbers returned; a new word belongs at the end, with this
  // bound raised to match.
  for (int i = 0; i < 6; ++i)
    if (std::strcmp(kind, kKinds[i]) == 0) return i + 1;
  return 0;
}

// A missing module or entry gives kPopupNotShown, which Udc_ShowJobPopup turns into a notice.
int Popup(HMODULE u, const char* name, void* block) {
  auto fn = u ? reinterpret_cast<int(WINAPI*)(void*)>(reinterpret_cast<void*>(GetProcAddress(u, name))) : nullptr;
  return fn ? fn(block) : kPopupNotShown;
}

// Falls back to 1 when the check cannot be made, whereas the device wrappers above fall back to 0.
int CheckString(HMODULE u, const char* keyword, const char16_t* text, int maxChars, HANDLE printer) {
  auto fn = u ? reinterpret_cast<int(WINAPI*)(const char*, const char16_t*, int, HANDLE)>(
                    reinterpret_cast<void*>(GetProcAddress(u, "Prc_TBLimit_CheckString")))
              : nullptr;
  return fn ? fn(keyword, text, maxChars, printer) : 1;
}

int CheckMinMax(HMODULE u, const char* keyword, const char16_t* text, HANDLE printer) {
  auto fn = u ? reinterpret_cast<int(WINAPI*)(const char*, const char16_t*, int, int, int, HANDLE)>(
                    reinterpret_cast<void*>(GetProcAddress(u, "Prc_TBLimit_CheckMinMaxFromString")))
              : nullptr;
  return fn ? fn(keyword, text, 0, 0, 16, printer) : 1;
}


// The model's notice that a job's popup cannot be shown.
constexpr int kMsgPopupNotShown = 638;

// Guards g_services, which is read and replaced only as a whole.
std::mutex g_lock;
UdcPrintServices g_services = Udc_DefaultPrintServices();

}  // namespace

// Only 1 and 2 count as answers from the dialog. Anything else shows the notice, waits until the
// user closes it, and becomes 2, so callers see no third value.
int Udc_ShowJobPopup(HMODULE u, const char* name, void* block) {
  const int answer = Udc_PrintServices().popup(u, name, block);
  if (answer == 1 || answer == 2) return answer;
  const std::u16string dialog = vx::FromUtf8(name ? name : "");
  OutputDebugStringW((u"job popup not shown: " + dialog + u"\n").c_str());
  // The model's notice, with the dialog's name where it asks for one.
  WCHAR format[kTextBlockEntryUnits] = {}, why[2 * kTextBlockEntryUnits] = {};
  MsgText_Load(kMsgPopupNotShown, format, kTextBlockEntryUnits);
  Msg_Format(why, 2 * kTextBlockEntryUnits, format, dialog.c_str(), 0);
  // A missing caption is replaced by an empty one below, because MessageBoxW shows its own default
  // "Error" title for null.
  const WCHAR* caption = Rlva_MessageTextByNumber(Ctx_Current(), 8);
  Udc_ThemeWindows();
  MessageBoxW(GetActiveWindow(), why, caption ? caption : u"", MB_ICONEXCLAMATION | MB_OK);
  return 2;
}

// The initialisers are positional, so their order must match the field order of UdcPrintServices;
// a field added there in the middle would shift those after it.
UdcPrintServices Udc_DefaultPrintServices() {
  return {CreateComObject, DeleteComObject, GetAuthCapability, IsCommunicate, VerifyAndEncryptKey,
          GetEncryptionKey, SingleSignOn,   DeviceAuthKind,    Popup,         CheckString,
          CheckMinMax,      UserStore_LoadOver};
}

// Returns a copy, so the lock is free again before a service runs. A popup may stay open for long,
// and a service may itself ask for the table without deadlock. A later Udc_SetPrintServices does
// not affect a copy already taken.
UdcPrintServices Udc_PrintServices() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_services;
}

// Null fields take the default, not the service currently set, so passing an empty table restores
// the defaults and an earlier replacement does not survive a call that leaves it out. A new field
// needs its own pick line, or it could stay null and be called.
void Udc_SetPrintServices(const UdcPrintServices& s) {
  const UdcPrintServices d = Udc_DefaultPrintServices();
  UdcPrintServices merged = s;
  auto pick = [](auto& field, auto fallback) {
    if (!field) field = fallback;
  };
  pick(merged.createComObject, d.createComObject);
  pick(merged.deleteComObject, d.deleteComObject);
  pick(merged.getAuthCapability, d.getAuthCapability);
  pick(merged.isCommunicate, d.isCommunicate);
  pick(merged.verifyAndEncryptKey, d.verifyAndEncryptKey);
  pick(merged.getEncryptionKey, d.getEncryptionKey);
  pick(merged.singleSignOn, d.singleSignOn);
  pick(merged.deviceAuthKind, d.deviceAuthKind);
  pick(merged.popup, d.popup);
  pick(merged.checkString, d.checkString);
  pick(merged.checkMinMax, d.checkMinMax);
  pick(merged.loadUserStore, d.loadUserStore);
  // The merged table is complete before the lock is taken, so readers get either the old table or
  // the new one, never a mix.
  std::lock_guard<std::mutex> hold(g_lock);
  g_services = merged;
}

// The values are positional and must follow the field order of UdcAuthCaps. Single sign-on and the
// default login name count only when the capability is exactly 1, the other flags for any nonzero
// value. Without a current model the record is empty.
UdcAuthCaps Udc_AuthCaps() {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* c = ctx ? ctx->devCap : nullptr;
  if (!c) return {};
  return {c->bCapUserAuthentication2 != 0,     c->bCapAccountTrackSetting != 0, c->bCapInterimAuthenticSetting != 0,
          c->bCapUserAuthentication_M != 0,    c->bCapSingleSignOn == 1,        c->bCapUseDefaultLoginUserName == 1,
          c->nCapOverlay_DlgType};
}

// Null without a current model; the option tests below pass it on as it is.
const DeviceOptionEntry* Udc_OptionTable() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
}

bool Udc_OptionIs(const DevOption* devOption, const char* feature, const char* option) {
  return Opt_IsSelected(devOption, Udc_OptionTable(), feature, option) != 0;
}

const CmnDevCap* Udc_Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// Without a current model the answer is false, so Sec_NeedsSecurePrintEntry then depends on the
// output method alone.
bool Udc_IsFixSecurePrint(HANDLE printer, const DevOption* devOption) {
  ModelContext* ctx = Ctx_Current();
  return ctx && Opt_IsFixSecurePrintFor(ctx->devCap, devOption, Udc_OptionTable(), printer) != 0;
}

// The cheap reasons for 0 come first: missing records, a zero value at offset 560 or
// PopupUserSettingDlg set. Then the job must be a secure print, either fixed by the device option
// or chosen by output method 3. With method 1 and no fixed setting the answer is 0; with the fixed
// setting the method is ignored and SecurePrint_EntryIncomplete decides.
int Sec_NeedsSecurePrintEntry(HANDLE printer, const DevOption* d, const OEMDEV* dev) {
  if (!d || !dev) return 0;
  const auto* raw = reinterpret_cast<const uint8_t*>(d);
  uint16_t reachable;
  std::memcpy(&reachable, raw + 560, 2);
  if (!reachable || d->PopupUserSettingDlg) return 0;
  const bool fixed = Udc_IsFixSecurePrint(printer, d);
  if (!fixed && dev->nOutputMethod != 3) return 0;
  return SecurePrint_EntryIncomplete(printer, d, dev);
}

// The exports of VORDEX_D, bound by name by the other driver modules.
#include <cstring>
#include <type_traits>

#include "qmd/qmd_whole.h"
#include "context/instances.h"
#include "dd_devcom.h"
#include "dd_internal.h"
#include "devquery/bdc/bdc_query.h"
#include "devquery/mib.h"
#include "devcap/devcap.h"
#include "locale_defaults/locale_defaults.h"
#include "devquery/usb_status.h"
#include "model_data/model_data.h"
#include "model_data/version_texts.h"
#include "qmd/qmd_file.h"
#include "devcom/link/device_exports.h"
#include "devcom/link/port_address.h"
#include "printerview/printer_view.h"
#include "text_blocks/text_block.h"
#include "windows.h"

namespace {
// Stands behind the exports with a fixed answer of 0. The binding call is made all the same, as in
// exports that do real work.
int32_t Zero() {
  DD_BindCurrentDriver(nullptr);
  return 0;
}
// The same for exports whose fixed answer is 1.
int32_t One() {
  DD_BindCurrentDriver(nullptr);
  return 1;
}
}  // namespace

// Thread notifications are ignored. The answer is TRUE whatever the reason, so the set-up in
// DD_Attach cannot make the load fail.
VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DD_Attach(instance);
  else if (reason == DLL_PROCESS_DETACH) DD_Detach();
  return TRUE;
}

// ---- 1-10.
VX_EXPORT void WINAPI DrawPrinterView(HDC dc, const RECT* rect, const PrinterViewInfo* info) {
  DD_BindCurrentDriver(nullptr);
  PV_Draw(Module_GetInstance(), dc, rect, info);
}

// The current model's name; always terminated within `count` characters.
VX_EXPORT LPWSTR WINAPI CopyDriverName(LPWSTR buffer, size_t count) {
  // With no room even for a terminator, the buffer goes back untouched.
  if (!buffer || count == 0) return buffer;
  Ctx_CopyDriverName(buffer, count);
  // Closes the text at the smaller of count and 64: a count of 10 ends at index 9, a count of 100
  // at index 63. A longer name is cut.
  buffer[(count < 64 ? count : 64) - 1] = 0;
  return buffer;
}
VX_EXPORT int WINAPI DDProc_BdcGroupTableCnt() {
  DD_BindCurrentDriver(nullptr);
  return 6;
}
// This export and the six after it look at neither settings nor device. They answer through Zero
// or One.
VX_EXPORT int WINAPI DDProc_CheckPPSSettingChangeCBTray() { return Zero(); }
VX_EXPORT int WINAPI DDProc_CheckStopEntryPaper() { return Zero(); }
VX_EXPORT int WINAPI DDProc_CheckStopPBCoverTray() { return Zero(); }
VX_EXPORT int WINAPI DDProc_Chk_AvailablePunch() { return One(); }
VX_EXPORT int WINAPI DDProc_Chk_AvailableStaple() { return One(); }
VX_EXPORT int WINAPI DDProc_Chk_ChangeMessage_Punch() { return One(); }
VX_EXPORT int WINAPI DDProc_Chk_ChangeMessage_Staple() { return One(); }

// ---- 11-20: device request tables and queries (no device service: no
// request tables and no answers).
VX_EXPORT const void* WINAPI MIB_ModelCheckInfo() { return (void)Zero(), &kMibModelCheck; }
// Zero() runs only for its binding call and its 0 is discarded by the comma. The caller gets the
// address of the module's own table, so it must not free it. The neighbouring table exports work
// the same way.
VX_EXPORT const void* WINAPI MIB_OptionReqInfo() { return (void)Zero(), &kMibOptionGroups; }
VX_EXPORT const void* WINAPI MIB_MrkSupReqInfo() { return (void)Zero(), kMibSupplyOids; }
VX_EXPORT const void* WINAPI MIB_OvlReqInfo() { return (void)Zero(), kMibOverlayOids; }
VX_EXPORT const void* WINAPI MIB_CMProfReqInfo() { return (void)Zero(), kMibProfileOids; }
// The answer is null in every case, so a caller can store it back into its pointer and keep no
// stale block.
VX_EXPORT void* WINAPI DDProc_DeletePrinterStatus_USB(void* block) {
  DD_BindCurrentDriver(nullptr);
  UsbStat_FreeBlock(static_cast<DeviceStatusBlock*>(block));
  return nullptr;
}
VX_EXPORT HGLOBAL WINAPI DDProc_GetDevAuthCapability(const char* address, const char* community) {
  DD_BindCurrentDriver(nullptr);
  return BdcQuery_CopyAuthCapability(address, community);
}
VX_EXPORT HGLOBAL WINAPI DDProc_GetDevEncryptionSetting(const char* address, const char* community) {
  DD_BindCurrentDriver(nullptr);
  return BdcQuery_CopyEncryptionSetting(address, community);
}
VX_EXPORT void WINAPI DDProc_GetDevNetWakeup(const char* address, const char* community) {
  DD_BindCurrentDriver(nullptr);
  BdcQuery_NetWakeup(address, community);
}
VX_EXPORT HGLOBAL WINAPI DDProc_GetDevRelvaneConf(const char* address, const char* community, int kind) {
  DD_BindCurrentDriver(nullptr);
  return BdcQuery_CopyRelvaneConf(address, community, kind);
}

// ---- 21-31.
VX_EXPORT int WINAPI MIB_IsAccessOK(const char*, const char*) { return One(); }
// The address is tested for null but not passed on, so the answer is the same for every address.
VX_EXPORT int WINAPI MIB_IsModelOK(const char* address) {
  DD_BindCurrentDriver(nullptr);
  if (!address) {
    // Sets the error code, which tells a missing address apart from a plain 0 answer.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Mib_IsAvailable();
}
VX_EXPORT int WINAPI MIB_OptionRequest(const char* address, UINT count, MibOptionItem* items, const char* community) {
  DD_BindCurrentDriver(nullptr);
  return Mib_OptionRequest(address, count, items, community);
}
VX_EXPORT int WINAPI MIB_MrkSupRequest(const char* address, UINT count, ConsumableItem* items, const char* community) {
  DD_BindCurrentDriver(nullptr);
  return Mib_MrkSupRequest(address, count, items, community);
}
VX_EXPORT void* WINAPI MIB_OverlayRequest(const char* address, int kind, const char* community) {
  DD_BindCurrentDriver(nullptr);
  return Mib_OverlayRequest(address, kind, community);
}
// Releases a list with LocalFree, so only memory from the local heap belongs here. The answer is
// null on success and the handle itself when the release fails. A null list is accepted and
// answers null.
VX_EXPORT HLOCAL WINAPI MIB_FreeOverlayInfo(HLOCAL list) {
  DD_BindCurrentDriver(nullptr);
  return list ? LocalFree(list) : nullptr;
}
VX_EXPORT void* WINAPI MIB_ProfileRequest(const char* address, const char* community) {
  DD_BindCurrentDriver(nullptr);
  ModelContext* ctx = Ctx_Current();
  // Whether device link profiles are wanted is a property of the model. It stays false when there
  // is no model context or no capability block.
  bool deviceLink = ctx && ctx->devCap && ctx->devCap->bCapUseDeviceLinkProfile;
  return Mib_ProfileRequest(address, community, deviceLink);
}
// Profile lists are released the same way as overlay lists, so the two share one body.
VX_EXPORT HLOCAL WINAPI MIB_FreeProfileInfo(HLOCAL list) { return MIB_FreeOverlayInfo(list); }
VX_EXPORT const void* WINAPI GET_MrkSupItemList() { return (void)Zero(), kMibConsumables; }
// The module carries no page logos: nothing is drawn.
VX_EXPORT int WINAPI DrawLogoImage(HDC, HWND, const RECT*, int) { return Zero(); }
// The window argument is not used. The drawing needs only the device context, the position and the
// module instance.
VX_EXPORT int WINAPI DrawLogoVersionTab(HDC dc, HWND, int x, int y) {
  DD_BindCurrentDriver(nullptr);
  return PV_DrawVersionLogo(Module_GetInstance(), dc, x, y);
}

// ---- 32-46.
VX_EXPORT int WINAPI DDProc_DeviceCapabilities(CmnDevCap* cap, void* optionTable, OEMDEV* priv, DevOption* opt,
                                               WORD capability, void* output, int* count) {
  // The caller hands in the capability block itself, so no binding is made here.
  return DD_DeviceCapabilitiesFirst(cap, optionTable, priv, opt, capability, output, count);
}
// The hook every page and popup of the UI module offers its messages to first.
VX_EXPORT INT_PTR WINAPI DDProc_DlgProc(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        int* handled) {
  // Binding comes before the hook, because the hook reads the current model to choose between two
  // colour dialogs.
  DD_BindCurrentDriver(nullptr);
  return DD_DialogHook(dialogId, window, message, wParam, lParam, handled);
}
// Modules bind this export by name, where a changed signature would go unnoticed. The check ties
// it to the hook type at build time.
static_assert(std::is_same_v<decltype(&DDProc_DlgProc), DDProcDlgHook>);
// Null tells the caller there is no such table. Zero() is run only for the binding call.
VX_EXPORT void* WINAPI DDProc_FeatureNameItemTable() { return (void)Zero(), nullptr; }
VX_EXPORT void* WINAPI DDProc_FeatureNameValuePtr() { return (void)Zero(), nullptr; }
namespace {
// The address the device queries ask, as ANSI text: the one fixed in the
// settings, else the one the printer's port gives (or the stored one).  It
// reads no model.
int PrinterAddress(const WCHAR* printerName, const DevOption* opt, char* buffer, unsigned size, DWORD* needed) {
  // Without device options the source of the address is unknown, so the answer is 0.
  if (!opt) return 0;
  // A zero target asks the printer's port, and any other value uses the address fixed in the
  // options.
  if (!opt->byAcquisitionTarget) {
    HANDLE printer = nullptr;
    // The port is reached through the printer's name, so a missing name or a printer that does not
    // open means no address.
    if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return 0;
    // The result is held in a variable so that the handle is closed before any return.
    const int r = Port_ResolveAddress(printer, 1, printerName, buffer, size, needed);
    ClosePrinter(printer);
    // A buffer too small answers as the fixed address does: 0 and the size.
    return r == kPortAddressTooSmall ? 0 : r;
  }
  WCHAR address[65] = {};
  std::memcpy(address, opt->szAcquisitionAddress, sizeof opt->szAcquisitionAddress);  // terminated at 64
  // An empty fixed address answers 0 without falling back to the port.
  if (!address[0]) return 0;
  // The length -1 makes the count include the terminator, so a 9-character ASCII address needs 10
  // bytes.
  int want = WideCharToMultiByte(CP_ACP, 0, address, -1, nullptr, 0, nullptr, nullptr);
  if (want <= 0) return 0;
  // A null buffer works as a size query: the answer is 0 and *needed gets the byte count. For a
  // fixed address, *needed is written only here.
  if (!buffer || size < unsigned(want)) {
    if (needed) *needed = DWORD(want);
    return 0;
  }
  // The comparison turns the byte count into 1 or 0, so callers must not read the answer as a
  // length.
  return WideCharToMultiByte(CP_ACP, 0, address, -1, buffer, int(size), nullptr, nullptr) > 0;
}
}  // namespace
VX_EXPORT int WINAPI DDProc_GetPrinterIPAddress(const WCHAR* printerName, const DevOption* opt, char* buffer,
                                                unsigned size, DWORD* needed) {
  // The binding is made here and not in PrinterAddress, because Bidi_PrintStart_GetAuthCapability
  // calls that helper before it selects a model.
  DD_BindCurrentDriver(nullptr);
  return PrinterAddress(printerName, opt, buffer, size, needed);
}
// What a network printer is and has, asked through the bidirectional
// library (cached per printer when a printer and a group status are given).
VX_EXPORT BOOL WINAPI DDProc_GetPrinterInfo_MIB2(int bits, int skipModelCheck, const char* address, int* status,
                                                 int optionCount, MibOptionItem* options, int trayCount,
                                                 TrayStatusItem* trays, const char* community, int* commResult,
                                                 HANDLE printer, int* groupStatus, int relvaneKind, int variant,
                                                 void* relvaneOut, void* authOut, void* encryptionOut,
                                                 void* entryPapersOut, unsigned* entryPaperCount) {
  // A given printer selects its own model, otherwise the current driver is used. This has to come
  // before the query, which works for whichever model is selected.
  if (printer) Inst_SelectByPrinterHandle(printer);
  else DD_BindCurrentDriver(nullptr);
  // The values are filled in by position, so this order has to match the fields of BdcQueryArgs.
  // Several neighbours share a type, and the compiler would not notice two of them swapped.
  const BdcQueryArgs args{static_cast<uint32_t>(bits), skipModelCheck, address, status, optionCount, options,
                          trayCount, trays, community, commResult, printer, groupStatus, relvaneKind, variant,
                          relvaneOut, authOut, encryptionOut, entryPapersOut, entryPaperCount};
  return BdcQuery_GetPrinterInfo(args);
}
namespace {
// The tables of the printer's model answer: the series tables for models
// whose database asks for them, and the model's own machine types.
UsbStatVariant UsbVariant(HANDLE printer) {
  // The selection has to precede Ctx_Current, or the variant would describe the model used before.
  if (printer) Inst_SelectByPrinterHandle(printer);
  else DD_BindCurrentDriver(nullptr);
  const ModelContext* ctx = Ctx_Current();
  // Without a context the variant holds false and a null capability block.
  return {ctx && ctx->devCap && ctx->devCap->bCapDDPROC_MIBMerge != 0, printer, ctx ? ctx->devCap : nullptr};
}
}  // namespace
// The block returned here is what the other USB exports take as their block argument.
// DDProc_DeletePrinterStatus_USB frees it.
VX_EXPORT void* WINAPI DDProc_GetPrinterStatus_USB(HANDLE printer) {
  DD_BindCurrentDriver(nullptr);
  return UsbStat_QueryPrinterStatus(printer);
}
VX_EXPORT int WINAPI DDProc_InfinitePaperStatus() { return Zero(); }
// The papers registered at the device; *count gives the room of `out` in
// entries and answers the entries written.
VX_EXPORT int WINAPI DDProc_EntryPaperNameStatus(const char* address, int* count, EntryPaperItem* out,
                                                 const char* community, HANDLE printer, int* groupStatus,
                                                 const vx::bdc::EntryPaperEntry* prefetched, int prefetchedCount) {
  // As in DDProc_GetPrinterInfo_MIB2, a given printer decides the model before the query runs.
  if (printer) Inst_SelectByPrinterHandle(printer);
  else DD_BindCurrentDriver(nullptr);
  return BdcQuery_EntryPaperNameStatus(address, count, out, community, printer, groupStatus, prefetched,
                                       prefetchedCount);
}
VX_EXPORT int WINAPI DDProc_InputTrayStatus_USB(HANDLE printer, void* block, UINT count, TrayStatusItem* items) {
  // A null array is accepted only together with a count of 0. The test runs before UsbVariant, so
  // a refused call does not switch the selected model.
  if (!items && count) return 0;
  return UsbStat_MapTrays(UsbVariant(printer), static_cast<DeviceStatusBlock*>(block), count, items);
}
VX_EXPORT int WINAPI DDProc_IsEnableBdcLib() {
  DD_BindCurrentDriver(nullptr);
  return BdcQuery_IsEnable();
}
VX_EXPORT int WINAPI DDProc_IsSupportModel_USB(HANDLE printer, void* block) {
  // UsbVariant selects the printer's model on the way, so the check runs against that model's
  // tables.
  return UsbStat_IsSupportedModel(UsbVariant(printer), static_cast<DeviceStatusBlock*>(block));
}
VX_EXPORT int WINAPI DDProc_OptionRequest_USB(HANDLE printer, void* block, UINT count, MibOptionItem* items) {
  // The same rule as for the trays: no array is allowed only when no entries are asked for.
  if (!items && count) return 0;
  return UsbStat_MapOptions(UsbVariant(printer), static_cast<DeviceStatusBlock*>(block), count, items);
}
VX_EXPORT void WINAPI DDProc_SendWOL(const char* address, const char* community, const char* mac) {
  DD_BindCurrentDriver(nullptr);
  BdcQuery_SendWOL(address, community, mac);
}
VX_EXPORT int WINAPI DDProc_lGetMaxCheckValue() { return Zero(); }

// ---- 47-49, 62-63: DEVMODE services.
VX_EXPORT int WINAPI Prc_DeviceCapabilities(DEVMODEW* dm, OEMDEV* priv, DevDMode* dev, void*, WORD capability,
                                            void* output, HANDLE printer) {
  // The unnamed pointer belongs to the signature but is not passed on.
  return DD_DeviceCapabilities(dm, priv, dev, capability, output, printer);
}
VX_EXPORT int WINAPI Prc_MergeDMode(DEVMODEW* dm, OEMDEV* priv, void*, const DEVMODEW* src, const WCHAR* printerName,
                                    const DevOption* opt) {
  // No binding is made in this export or the three after it, because each DD_ function selects the
  // model itself from the name or the handle slot.
  return DD_MergeDMode(dm, priv, src, printerName, opt);
}
VX_EXPORT int WINAPI Prc_ResetDevDMode(DevDMode* dev, void*, const WCHAR* printerName) {
  return DD_ResetDevDMode(dev, printerName);
}
VX_EXPORT int WINAPI Prc_ResetDocDMode(DEVMODEW* dm, OEMDEV* priv, void*, const WCHAR* printerName) {
  return DD_ResetDocDMode(dm, priv, printerName);
}
VX_EXPORT int WINAPI Prc_UpdateCmnDModeArea(DEVMODEW* dm, OEMDEV* priv, DevDMode* dev, void*,
                                            const WCHAR* printerName) {
  return DD_UpdateCmnDModeArea(dm, priv, dev, printerName);
}

// ---- 50-60: device communication.  The exports that receive a printer
// choose the group-cached body when the printer's answers are cached.
VX_EXPORT int WINAPI Bidi_DevicePropertySheets_Init(HANDLE printer, const WCHAR*, void*, DevOption*, void*, OEMDEV*,
                                                    DWORD*, DWORD*, DWORD*) {
  // Only the printer handle is used, and the other arguments are there for the signature.
  return Bidi_DevicePropertySheets_Init_Impl(printer);
}
VX_EXPORT int WINAPI Bidi_DocumentPropertySheets_Init(HANDLE printer, const WCHAR* name, void* com, DevOption* opt,
                                                      void* workArea, OEMDEV* priv) {
  // The caller's untyped pointers are cast without a check, so com has to be a communication
  // object and workArea a PageWorkArea.
  return Bidi_DocumentPropertySheets_Init_Impl(printer, name, static_cast<RlvaComObject*>(com), opt,
                                               static_cast<PageWorkArea*>(workArea), priv);
}
namespace {
// Whether the printer's model can take the group-cached path, read from its
// model file alone: false only when it certainly cannot.
bool DeviceInfoCacheMayBeOn(HANDLE printer) {
  // Zeroed so that the hardware id starts out empty.
  char16_t id[64] = {};
  char16_t path[MAX_PATH];
  // Anything that keeps the model file from being found counts as "may be on". The caller then
  // takes the full path and does not skip work on a guess.
  if (!printer || !Inst_PrinterHardwareId(printer, id) ||
      !Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.QMD", path, MAX_PATH))
    return true;
  QmdFile* file = Qmd_OpenWhole(path, id, QmdShape::kNodes, nullptr);
  // A model file that does not open is also no proof that the path is off.
  if (!file) return true;
  // The answer is stored first so that the file can be closed before returning.
  const int may = DevCap_DeviceInfoCacheMayBeOn(file);
  Qmd_Close(file);
  return may != 0;
}
}  // namespace
VX_EXPORT int WINAPI Bidi_PrintStart_GetAuthCapability(HANDLE printer, const WCHAR* name, void* com, DevOption* opt,
                                                       void* answer, int length, OEMDEV* priv) {
  // A printer that has no address to ask is answered "nothing asked" (0, no
  // address) without loading the model when automatic acquisition is off, or
  // when it is on and the model's group-cached path is off: only that path
  // keeps the device options for the renderer on the way.
  if (opt && name) {
    // This probe runs before the model is selected, which works because PrinterAddress reads no
    // model.
    char found[64] = {};
    DWORD needed = 0;
    // The tests run from cheap to costly: the model file is opened only when no address was found
    // and automatic acquisition is on. With an address present, neither of the later tests is
    // made.
    if ((!PrinterAddress(name, opt, found, sizeof found, &needed) || !found[0]) &&
        (!opt->nAutoAcquisition || !DeviceInfoCacheMayBeOn(printer))) {
      // The answer block is cleared so that the caller does not read old bytes as a capability.
      if (answer && length > 0) std::memset(answer, 0, size_t(length));
      return 0;
    }
  }
  // From here on the full conversation runs, and it needs the printer's own model.
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_GetAuthCapability_Impl(printer, name, static_cast<RlvaComObject*>(com), opt,
                                                static_cast<char*>(answer), length, priv);
}
VX_EXPORT int WINAPI Bidi_PrintStart_GetEncryptionKey(HANDLE printer, const char* address, void* com, OEMDEV* priv,
                                                      DevOption* opt, int capability) {
  // No key is asked without the capability, options and address; this
  // module always offers the group-cached entry, so either path answers 0
  // and holds nothing: the model is not needed.
  if (capability != 1 || !opt || !address) return 0;
  // Beyond the test the capability is 1, and both the options and the address are present.
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_GetEncryptionKey_Impl(printer, address, static_cast<RlvaComObject*>(com), priv, opt,
                                               capability);
}
VX_EXPORT int WINAPI Bidi_PrintStart_IsCommunicate(HANDLE printer, DevOption* opt, void* com, const char* address,
                                                   int* kind) {
  // Selecting by handle makes the printer's model current for the body that follows.
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_IsCommunicate_Impl(printer, opt, static_cast<RlvaComObject*>(com), address, kind);
}
VX_EXPORT int WINAPI Bidi_PrintStart_SSO(HANDLE printer, DevOption* opt, void* com, const char* address, int* kind,
                                         int* result) {
  // The body is the hook in dd_devcom.cpp, which sets kind and result to 0 where given and answers
  // 0.
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_SSO_Impl(printer, opt, com, address, kind, result);
}
VX_EXPORT int WINAPI Bidi_PrintStart_VerifyAndEncryptKey(HANDLE printer, const char* address, void* com, OEMDEV* priv,
                                                         DevOption* opt, void* text, int length, int externalServer,
                                                         int, int cipherType, int keyId, int modelId,
                                                         int capability) {
  // The unnamed int after externalServer is accepted but dropped, so from cipherType on the body's
  // arguments sit one place earlier than here.
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_VerifyAndEncryptKey_Impl(printer, address, static_cast<RlvaComObject*>(com), priv, opt,
                                                  static_cast<char*>(text), length, externalServer, cipherType,
                                                  keyId, modelId, capability);
}
VX_EXPORT int WINAPI Bidi_PrnterEvent_Initialize(HANDLE printer, const WCHAR* name, void* com, OEMDEV* priv,
                                                 DevOption* opt) {
  // No model is selected here. The body receives both the handle and the name.
  return Bidi_PrnterEvent_Initialize_Impl(printer, name, static_cast<RlvaComObject*>(com), priv, opt);
}
VX_EXPORT int WINAPI Bidi_WakeOnCall(HANDLE printer, const WCHAR* name, DevOption* opt) {
  return Bidi_WakeOnCall_Impl(printer, name, opt);
}
// The pointer travels through callers as void* and the Bidi exports cast it back, so it has to be
// returned to them unchanged. RLVACom_Delete is its counterpart.
VX_EXPORT void* WINAPI RLVACom_Create() { return RLVACom_Create_Impl(); }
VX_EXPORT int WINAPI RLVACom_Delete(void* object) { return RLVACom_Delete_Impl(object); }

// ---- 61, 64.
VX_EXPORT unsigned WINAPI Prc_GetDefaultInPaperKey(char* buffer, unsigned size, QmdFile* file, HANDLE printer) {
  // The key depends on the model's country and paper tables, so the printer's model has to be
  // current first.
  Inst_SelectByPrinterHandle(printer);
  // Room for 32 characters and a terminator. Starting at zero lets an empty first character mean
  // "nothing found yet".
  char key[33] = {};
  const CmnDevCap* cap = Ctx_Current()->devCap;
  // The country's paper has first claim. Without a capability block this step is skipped and the
  // fallbacks below decide.
  if (cap) Ctx_CopyCountryPaperName(const_cast<CmnDevCap*>(cap), file, key, sizeof key);
  key[32] = 0;
  // Without a country table the model's default paper stands in, else A4.
  if (!key[0] && file) {
    LONG id = 0;
    QmdPaperSizeRecord r{};
    // The default arrives as a numeric id, and the paper table turns it into a keyword. The table
    // ends at an empty keyword, and an id that is not in it leaves the key empty.
    if (Qmd_GetPaperSizeDefault(file, cap, nullptr, &id, &r) && cap)
      for (const DevCapPaperSize* p = cap->pPaperSize; p && p->h.szKeyword[0]; ++p)
        if (p->h.nValue == id) memcpy(key, p->h.szKeyword, 32);
  }
  if (!key[0]) strcpy(key, "A4");
  const size_t n = strnlen(key, 32);
  if (buffer && size) {
    // One byte is kept for the terminator, so a size of 2 stores "A" for "A4".
    const size_t m = n < size - 1 ? n : size - 1;
    memcpy(buffer, key, m);
    buffer[m] = 0;
  }
  // Reports the room the whole key needs, terminator included, even when less was copied: "A4"
  // gives 3. A null buffer therefore serves as a size query, and an answer above size shows that
  // the text was cut.
  return static_cast<unsigned>(n + 1);
}
// Unlike the exports that go through Zero, this one answers 0 without the binding call.
VX_EXPORT int WINAPI SetChildInfo() { return 0; }

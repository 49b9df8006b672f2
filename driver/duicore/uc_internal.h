// What the parts of the printer interface module share: its sibling modules,
// the device-dependent module's entry points, printer facts, the DEVMODE
// envelope and the printer's stored settings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "windows.h"
#include "prsht.h"
#include "winddiui.h"
#include "winspool.h"

constexpr DWORD kDocDModeBytes = sizeof(DocDMode);      // 8,488
constexpr DWORD kWorkDevModeBytes = sizeof(WorkDevMode);  // 15,456

// ---- Module entry and model instances.
void Udc_Attach(HINSTANCE instance);
void Udc_Detach();
int32_t Udc_InitModelInstance(ModelContext* ctx);
int32_t Udc_ReleaseModelInstance();
int32_t Udc_LoadModelData(const char16_t* name);

// ---- Sibling modules.  Each is loaded by full path from this module's
// folder at its first use and kept until the module itself goes, so a
// pointer into a sibling stays valid for as long as a caller may hold it.
HMODULE Udc_LoadProcModule();  // VORDEX_U.DLL
HMODULE Udc_GetDevModule();    // VORDEX_D.DLL
// Loads a module by full path; null for anything else or on failure.
HMODULE Udc_LoadLibrary(const char16_t* path);
// Loads a system library from the system folder.
HMODULE Udc_LoadSystemLibrary(const char16_t* name);
// An export of the device-dependent module, or null.
void* Udc_DevProc(const char* name);

// The device module's bidirectional entry points, bound under a lock.
struct BidiProcs {
  void* RLVACom_Create;
  void* RLVACom_Delete;
  void* Bidi_PrnterEvent_Initialize;
  void* Bidi_WakeOnCall;
  void* Bidi_DocumentPropertySheets_Init;
  void* Bidi_DevicePropertySheets_Init;
  void* Bidi_PrintStart_GetAuthCapability;
  void* Bidi_PrintStart_VerifyAndEncryptKey;
  void* Bidi_PrintStart_GetEncryptionKey;
  void* Bidi_PrintStart_IsCommunicate;
  void* Bidi_PrintStart_SSO;
};
BidiProcs Udc_BindBidiProcs();

// An escape to the graphics module on the printer DC; the escape's answer,
// 0 when it failed.  Private codes carry the DC's seal; without an open
// channel they are not sent.
int Udc_Escape(HDC dc, uint32_t code, const void* in, size_t inBytes, void* out, size_t outBytes);
// Opens the private channel of a DC being made (its own random token); 1
// when the graphics module took it.  Closing forgets and wipes the token.
int Udc_OpenEscapeChannel(HDC dc);
void Udc_CloseEscapeChannel(HDC dc);

// ---- Printer facts.
int32_t Udc_GetOsCode();
// The code for a given version (for tests).
int32_t Udc_OsCodeFor(DWORD major, DWORD minor, DWORD platformId);
BOOL Udc_GetPrinterInfoText(HANDLE printer, const char16_t* printerName, void* out, int outBytes, int kind);
BOOL Udc_OpenPrinter(const char16_t* printerName, int mode, HANDLE* printer);
void Udc_ClosePrinter(HANDLE printer);
BOOL Udc_IsHostSplwow64();
// The printer's name from its handle into `name` (capacity in characters).
bool Udc_PrinterNameOf(HANDLE printer, char16_t* name, size_t capacity);

// ---- The DEVMODE envelope.
// The driver's own intact DEVMODE of the current model.  `dm` must hold
// dmSize + dmDriverExtra readable bytes (the DEVMODE contract); nothing is
// read past them.
BOOL Udc_IsValidDevMode(const DEVMODEW* dm);
int32_t Udc_ReadPrinterDevMode(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
int32_t Udc_ResetSelfDMode(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
int32_t Udc_ResetDevModeToDefaults(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
void Udc_UpdateCommonArea(WorkDevMode* w, HANDLE printer, const char16_t* printerName);
void Udc_MergeViaDevModule(WorkDevMode* w, const DEVMODEW* in, HANDLE printer, const char16_t* printerName);

// Builds the request's WorkDevMode and copies what `flags` ask for into
// `out`.  `outBytes` is the size the caller's contract gives `out` (never
// read from out's own header); `outWanted` the size of DEVMODE the caller
// asks for (a conversion names it in the output's header), at most
// `outBytes`.
enum : unsigned {
  kMergeStore = 0x0001,
  kMergeCopyDoc = 0x0002,
  kMergeInput = 0x0008,
  kMergeCopyWork = 0x1000,
  kMergeInput2 = 0x2000,
};
int32_t Udc_MergeDevMode(void* out, size_t outBytes, size_t outWanted, const DEVMODEW* in, HANDLE printer, const char16_t* printerName,
                         unsigned flags, int tag);
// The merge the wake-on-call check runs: `out` is a whole working DEVMODE
// and takes the device part as well.
int32_t Udc_MergeDevModeWithExtension(WorkDevMode* out, const DEVMODEW* in, HANDLE printer,
                                      const char16_t* printerName, unsigned flags, int tag);
int32_t Udc_ConsumeFirstOemDev(HANDLE printer);
int32_t Udc_ConsumeFirstOemDevByName(const char16_t* printerName);

// ---- Services.
LONG Udc_DocumentPropertiesNoUI(DOCUMENTPROPERTYHEADER* h);
LONG Udc_CallCommonPropertySheetUI(HWND parent, void* callback, void* header, LONG* result);

// ---- Per-instance fields of this module, kept in the model context's
// module area: the My Tab flags of the last page list built and the
// wake-on-call flag.
struct UdcInstanceFields {
  int32_t myTabShown;
  int32_t otherPagesHidden;
  int32_t wakeOnCallArmed;
};
static_assert(sizeof(UdcInstanceFields) <= sizeof(ModelContext::moduleInstanceArea));
static_assert(offsetof(ModelContext, moduleInstanceArea) % alignof(int32_t) == 0);
UdcInstanceFields* Udc_Instance();

// Held around the device module's sheet and wake-up calls.
std::mutex& Udc_DeviceCallLock();

// ---- Property sheets.
LONG_PTR Udc_DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
LONG_PTR Udc_DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
SheetState* Udc_CreateSheetState(DOCUMENTPROPERTYHEADER* doc, DEVICEPROPERTYHEADER* dev);
void Udc_DestroySheetState(SheetState* s);
BOOL Udc_IsSheetState(const SheetState* s);
BOOL Udc_EnsurePrinterDevMode(HANDLE printer, WorkDevMode* w);
void Udc_WakeOnCallCheck(DOCUMENTPROPERTYHEADER* h);
enum : int { kSheetAreaCreate = 41, kSheetAreaDestroy = 42 };
void Udc_InitSheetWorkArea(SheetState* s, const char16_t* printerName, int kind, int phase);
// Reads the printer's stored device login record (76 bytes, kept enciphered).
BOOL Udc_ReadRlvaUserPass(HANDLE printer, void* buffer);

// ---- The page list of a sheet.  One entry per page (128 bytes, 20 of them
// in the sheet state).
enum : DWORD { kPageHasHelp = 1, kPageUseIconId = 2, kPageOwnModule = 4 };
struct SheetPageEntry {
  DLGPROC pfnDlgProc;
  DWORD dwDialogId;  // also the template id in the resource module
  BYTE abReserved12[4];
  HMODULE hModule;  // with kPageOwnModule
  WORD wIconId;     // with kPageUseIconId
  BYTE abReserved26[2];
  DWORD dwFlags;
  WCHAR szCaption[48];  // empty: the template's own caption
};
static_assert(sizeof(SheetPageEntry) == 128 && offsetof(SheetPageEntry, hModule) == 16);
static_assert(offsetof(SheetPageEntry, wIconId) == 24 && offsetof(SheetPageEntry, szCaption) == 32);
constexpr int kMaxSheetPages = 20;
inline SheetPageEntry* Udc_PageEntries(SheetState* s) { return reinterpret_cast<SheetPageEntry*>(s->abPageEntries); }
inline HPROPSHEETPAGE* Udc_PageHandle(SheetState* s, int i) {
  return reinterpret_cast<HPROPSHEETPAGE*>(s->abPageHandles[i]);
}

// The My Tab management record: the access class (0 administrator, 1 user,
// 2 client of a printer connection), then the modes of the three classes.
struct MyTabManagement {
  BYTE accessClass;
  BYTE adminMode;
  BYTE userMode;
  BYTE clientMode;
};
void Udc_BuildPageList(SheetState* s, const char16_t* printerName, int kind);
BOOL Udc_GetMyTabMode(const char16_t* printerName, const DevOption* devOption, MyTabManagement* record, BYTE* mode);
BOOL Udc_SetPageCaptions(SheetPageEntry* pages, int count, HANDLE printer);
void Udc_GetPageCaptionKeys(const SheetPageEntry* pages, int index, char* section, char* entry);
INT_PTR Udc_PageDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const char* exportName);

// ---- Printer events.
BOOL Udc_PrinterEventInitialize(const char16_t* printerName);
BOOL Udc_IsPrinterInitialized(const char16_t* printerName);
BOOL Udc_SetPrinterInitialized(const char16_t* printerName, BOOL value);
int32_t Udc_BidiPrinterEventInit(HANDLE printer, const char16_t* printerName, WorkDevMode* w, BOOL store);
BOOL Udc_CopyIfNewer(const char16_t* source, const char16_t* target);
void Udc_CopyBridgeFiles(bool driverApi, bool fax);

BOOL Udc_ConvertDevMode(const char16_t* printerName, const DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode);
DWORD Udc_DeviceCapabilities(HANDLE printer, const char16_t* deviceName, WORD capability, void* output,
                             const DEVMODEW* dm);
BOOL Udc_PrinterProperties(HWND parent, HANDLE printer, void* sheets);
// The page templates of the property sheets: VORDEX_S.DLL in the folder of
// the module at `ownPath` (empty when the path has no folder or the result
// would not fit MAX_PATH), and that module loaded from this module's folder.
std::u16string Udc_TemplateModulePath(const char16_t* ownPath);
HMODULE Udc_LoadTemplateModule();

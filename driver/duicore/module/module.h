// What the parts of the printer interface module share: its entry and model
// instances, its sibling modules, the device-dependent module's entry points,
// the private escape channel and printer facts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "records/devmode.h"
#include "windows.h"
#include "winspool.h"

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
// Whether VORDEX_U.DLL is loaded or lies beside this module, without
// loading it.
bool Udc_ProcModulePresent();
HMODULE Udc_GetDevModule();    // VORDEX_D.DLL
// Loads a module by full path; null for anything else or on failure.
HMODULE Udc_LoadLibrary(const char16_t* path);
// Loads a system library from the system folder.
HMODULE Udc_LoadSystemLibrary(const char16_t* name);
// Themes the windows made from now on (non-client area, controls and web
// content), once per process: called before the module or the settings
// module it loads first shows a window, so a job that shows none never loads
// the theme library.
void Udc_ThemeWindows();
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
// The model data (VORDEX_D.QMD beside this module) opened for the printer's
// model by the hardware id of its driver; null when either cannot be had.  Qmd_Close
// closes it.
struct QmdFile;
QmdFile* Udc_OpenModelDataForPrinter(HANDLE printer);
int32_t Udc_GetOsCode();
// The code for a given version (for tests).
int32_t Udc_OsCodeFor(DWORD major, DWORD minor, DWORD platformId);
BOOL Udc_GetPrinterInfoText(HANDLE printer, const char16_t* printerName, void* out, int outBytes, int kind);
BOOL Udc_OpenPrinter(const char16_t* printerName, int mode, HANDLE* printer);
void Udc_ClosePrinter(HANDLE printer);
BOOL Udc_IsHostSplwow64();
// The printer's name from its handle into `name` (capacity in characters).
bool Udc_PrinterNameOf(HANDLE printer, char16_t* name, size_t capacity);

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

// The page templates of the property sheets: VORDEX_S.DLL in the folder of
// the module at `ownPath` (empty when the path has no folder or the result
// would not fit MAX_PATH), and that module loaded from this module's folder.
std::u16string Udc_TemplateModulePath(const char16_t* ownPath);
HMODULE Udc_LoadTemplateModule();

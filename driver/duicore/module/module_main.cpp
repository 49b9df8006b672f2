// VORDEX_C's module entry: model instances and their model data, the
// sibling modules, the device module's bidirectional entry points, and
// printer facts.
#include <crt16.h>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commctrl.h"
#include "context/instances.h"
#include "devmode_rules/host_rules.h"
#include "file_damage/file_damage.h"
#include "model_data/model_data.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "text_blocks/text_block.h"
#include "module/module.h"

namespace {

// Siblings loaded on first use and published under the lock; they are
// given back only when this module goes (a released model never unloads
// code another thread may be running).
std::mutex g_modLock;
// Both handles are read and written under g_modLock. Null means not loaded yet, or given back by
// Udc_Detach.
HMODULE g_procModule = nullptr;
HMODULE g_devModule = nullptr;
// Set only when the load succeeded, for both flags: after a failed load it stays false, and the
// next call tries the load again.
bool g_procTried = false;
bool g_devTried = false;

// A sibling that is there but is no module is noted as damaged.
HMODULE LoadSibling(const char16_t* fileName) {
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), fileName, path, MAX_PATH)) return nullptr;
  return Damage_LoadModule(path);
}

// Takes a drive path with a separator, such as C:\x or C:/x, and a path starting with two
// backslashes. C:x (relative to that drive's current folder), \x and a bare file name are refused.
// The tests stop at the terminator, so a one-character string is not read past its end.
bool IsFullPath(const char16_t* p) {
  if (!p || !p[0]) return false;
  if (((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z')) && p[1] == u':' &&
      (p[2] == u'\\' || p[2] == u'/'))
    return true;
  return (p[0] == u'\\' && p[1] == u'\\');
}

int32_t LoadForSelection(ModelContext* ctx) { return Udc_InitModelInstance(ctx); }

// The text of a PRINTER_INFO_2 or driver record field, copied cut to fit.
BOOL PutText(void* out, int outBytes, const char16_t* text) {
  // The size is in bytes and an odd one rounds down: 9 bytes give a cap of 4, so at most 3
  // characters and the terminator are written. A cut text still returns TRUE; FALSE means no text,
  // or no room even for the terminator.
  if (!text || outBytes < 2) return FALSE;
  const size_t cap = static_cast<size_t>(outBytes) / sizeof(char16_t);
  const size_t n = wcsnlen(text, cap - 1);
  memcpy(out, text, n * sizeof(char16_t));
  static_cast<char16_t*>(out)[n] = 0;
  return TRUE;
}

// Asks for the size first, then fetches. T must be the record of `level`; it serves only to reject
// a size too small to hold it. The record's strings lie in the same buffer, so its pointers are
// good only while the returned buffer lives. If the data outgrows the buffer between the two
// calls, the second one fails and the result is null.
template <class T>
std::unique_ptr<BYTE[]> GetPrinterLevel(HANDLE printer, DWORD level) {
  DWORD need = 0;
  GetPrinterW(printer, level, nullptr, 0, &need);
  if (need < sizeof(T)) return nullptr;
  auto buf = std::make_unique<BYTE[]>(need);
  if (!GetPrinterW(printer, level, buf.get(), need, &need)) return nullptr;
  return buf;
}

// The same two calls for the driver's record, for the current environment. The caller passes the
// record's size as `minSize`, and its strings again point into the returned buffer.
std::unique_ptr<BYTE[]> GetDriverLevel(HANDLE printer, DWORD level, size_t minSize) {
  DWORD need = 0;
  GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &need);
  if (need < minSize) return nullptr;
  auto buf = std::make_unique<BYTE[]>(need);
  if (!GetPrinterDriverW(printer, nullptr, level, buf.get(), need, &need)) return nullptr;
  return buf;
}

}  // namespace

void Udc_Attach(HINSTANCE instance) {
  // Registered before the attach is passed on, so the load and release pair is already in place
  // while the attach is handled.
  Inst_SetModelLoader({LoadForSelection, Udc_ReleaseModelInstance});
  Module_OnAttachDetach(instance, DLL_PROCESS_ATTACH, nullptr);
}

// Gives back the sibling handles and resets the flags, so a later attach starts afresh. Pointers
// obtained through Udc_DevProc or Udc_BindBidiProcs must not be used after this.
void Udc_Detach() {
  Module_OnAttachDetach(Module_GetInstance(), DLL_PROCESS_DETACH, nullptr);
  std::lock_guard<std::mutex> g(g_modLock);
  if (g_procModule) FreeLibrary(g_procModule);
  if (g_devModule) FreeLibrary(g_devModule);
  g_procModule = g_devModule = nullptr;
  g_procTried = g_devTried = false;
}

// A null `ctx` means the current context; otherwise `ctx` becomes the current one and stays so.
// The answer is 1 on every path, so it does not tell whether model data was found; ctx->devCap
// does.
int32_t Udc_InitModelInstance(ModelContext* ctx) {
  if (ctx) Ctx_SetCurrent(ctx);
  ctx = Ctx_Current();
  if (Ctx_IsStatic(ctx)) return 1;
  ctx->teardown = Udc_ReleaseModelInstance;
  // A context without a name is left unmarked, so a later call, once the name is set, still loads
  // its data.
  if (ctx->modelLoaded || !ctx->instanceName[0]) return 1;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControls();
  InitCommonControlsEx(&icc);
  Udc_LoadModelData(ctx->instanceName);
  // A model without model data still answers, from an empty capability record.
  ctx->modelLoaded = 1;
  return 1;
}

// Fills the current context, so the right one must be current before the call. A capability record
// already there counts as loaded and `name` is then not looked at. `name` must not be null.
int32_t Udc_LoadModelData(const char16_t* name) {
  ModelContext* ctx = Ctx_Current();
  if (ctx->devCap) return 1;
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.QMD", path, MAX_PATH)) return 0;
  // At most 63 characters are copied into the zeroed array, which keeps the last one as the
  // terminator.
  char16_t model[64] = {};
  memcpy(model, name, wcsnlen(name, 63) * sizeof(char16_t));
  // A damaged file is noted (file_damage) for the sheet to say.
  QmdFile* file = Qmd_OpenWhole(path, model, QmdShape::kNodes, nullptr);
  if (!file) return 0;
  if (!ctx->messageStrBlock) TextBlock_Alloc(&ctx->messageStrBlock);
  Qmd_LoadModelDataFrom(file, Module_GetInstance(), kInterfaceModuleLoad);
  // Reads from the still open file into the capability record, so it has to stand between the
  // model data load and Qmd_Close.
  Qmd_LoadJobControlDefaults(file, ctx->devCap);
  Qmd_Close(file);
  return ctx->devCap ? 1 : 0;
}

// Works on the current context, not on one passed in: whoever tears down another context must make
// it current first. A static context is left alone.
int32_t Udc_ReleaseModelInstance() {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || Ctx_IsStatic(ctx)) return 1;
  Qmd_FreeModelData();
  TextBlock_Free(&ctx->messageStrBlock);
  return 1;
}

// Apart from g_modLock, so a holder may still call Udc_GetDevModule or Udc_DevProc. The mutex is
// not recursive: a thread that holds it must not take it again.
std::mutex& Udc_DeviceCallLock() {
  static std::mutex lock;
  return lock;
}

// A name without a full path would send LoadLibraryW through the DLL search order, where a file of
// the same name in another folder could be picked. It is refused with ERROR_INVALID_PARAMETER
// instead.
HMODULE Udc_LoadLibrary(const char16_t* path) {
  if (!IsFullPath(path)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryW(path);
}

HMODULE Udc_LoadSystemLibrary(const char16_t* name) {
  char16_t path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a value of MAX_PATH or
  // more means `path` holds no usable text.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::u16string full(path, n);
  if (full.back() != u'\\') full += u'\\';
  full += name;
  if (full.size() >= MAX_PATH) return nullptr;
  return Udc_LoadLibrary(full.c_str());
}

void Udc_ThemeWindows() {
  static std::once_flag once;
  // Threads arriving meanwhile wait until the first one is done. A missing library or export also
  // counts as done and is not tried again.
  std::call_once(once, [] {
    // Themed controls where the system offers them.
    if (HMODULE theme = Udc_LoadSystemLibrary(u"UxTheme.dll")) {
      typedef void(WINAPI * SetThemeAppPropertiesFn)(DWORD);
      if (auto fn = reinterpret_cast<SetThemeAppPropertiesFn>(
              reinterpret_cast<void*>(GetProcAddress(theme, "SetThemeAppProperties"))))
        fn(7);
      FreeLibrary(theme);
    }
  });
}

HMODULE Udc_LoadProcModule() {
  // The settings module is loaded for its popups.
  Udc_ThemeWindows();
  // Taken only after theming, so the theme library is not loaded while other threads wait for a
  // sibling handle.
  std::lock_guard<std::mutex> g(g_modLock);
  if (!g_procModule && !g_procTried) {
    g_procModule = LoadSibling(u"VORDEX_U.DLL");
    g_procTried = g_procModule != nullptr;
  }
  return g_procModule;
}

// True means loaded or a file of that name found; a file that is there may still fail to load.
bool Udc_ProcModulePresent() {
  {
    std::lock_guard<std::mutex> g(g_modLock);
    if (g_procModule) return true;
  }
  char16_t path[MAX_PATH];
  return Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_U.DLL", path, MAX_PATH) &&
         GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// The handle stays owned by this module: callers must not free it, as Udc_Detach does so once for
// everyone.
HMODULE Udc_GetDevModule() {
  std::lock_guard<std::mutex> g(g_modLock);
  if (!g_devModule && !g_devTried) {
    g_devModule = LoadSibling(u"VORDEX_D.DLL");
    g_devTried = g_devModule != nullptr;
  }
  return g_devModule;
}

// The first call may load the device module. Null covers both a module that did not load and a
// name it does not export.
void* Udc_DevProc(const char* name) {
  HMODULE m = Udc_GetDevModule();
  return m ? reinterpret_cast<void*>(GetProcAddress(m, name)) : nullptr;
}

// Looks every name up again on each call, so a device module that failed to load earlier is picked
// up later. The caller gets a copy taken under the lock; each entry may be null and has to be
// tested before use.
BidiProcs Udc_BindBidiProcs() {
  static std::mutex lock;
  static BidiProcs bound{};
  std::lock_guard<std::mutex> g(lock);
  bound.RLVACom_Create = Udc_DevProc("RLVACom_Create");
  bound.RLVACom_Delete = Udc_DevProc("RLVACom_Delete");
  bound.Bidi_PrnterEvent_Initialize = Udc_DevProc("Bidi_PrnterEvent_Initialize");
  bound.Bidi_WakeOnCall = Udc_DevProc("Bidi_WakeOnCall");
  bound.Bidi_DocumentPropertySheets_Init = Udc_DevProc("Bidi_DocumentPropertySheets_Init");
  bound.Bidi_DevicePropertySheets_Init = Udc_DevProc("Bidi_DevicePropertySheets_Init");
  bound.Bidi_PrintStart_GetAuthCapability = Udc_DevProc("Bidi_PrintStart_GetAuthCapability");
  bound.Bidi_PrintStart_VerifyAndEncryptKey = Udc_DevProc("Bidi_PrintStart_VerifyAndEncryptKey");
  bound.Bidi_PrintStart_GetEncryptionKey = Udc_DevProc("Bidi_PrintStart_GetEncryptionKey");
  bound.Bidi_PrintStart_IsCommunicate = Udc_DevProc("Bidi_PrintStart_IsCommunicate");
  bound.Bidi_PrintStart_SSO = Udc_DevProc("Bidi_PrintStart_SSO");
  return bound;
}

// Version 5.1 gives 104, as does any 5.x other than 5.0 (103) and 5.2 (105). The platform matters
// only for major 4. A major version above 5 gives -1, the same value Udc_GetOsCode returns when
// the version query fails.
int32_t Udc_OsCodeFor(DWORD major, DWORD minor, DWORD platformId) {
  if (major == 4) return platformId == VER_PLATFORM_WIN32_NT ? 102 : (minor == 0 ? 2 : 3);
  if (major == 5) return minor == 0 ? 103 : minor == 2 ? 105 : 104;
  return -1;
}

int32_t Udc_GetOsCode() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return -1;
  return Udc_OsCodeFor(v.dwMajorVersion, v.dwMinorVersion, v.dwPlatformId);
}

// `kind` picks the record and the field. The buffer is zeroed before anything is looked up, so
// after a failure or an unknown kind it reads as empty, not as old content.
BOOL Udc_GetPrinterInfoText(HANDLE printer, const char16_t* printerName, void* out, int outBytes, int kind) {
  (void)printerName;
  if (!out || outBytes <= 0) return FALSE;
  memset(out, 0, static_cast<size_t>(outBytes));
  auto attributes = [&](DWORD value) {
    if (outBytes <= 3) return FALSE;
    memcpy(out, &value, 4);
    return TRUE;
  };
  switch (kind) {
    case 0: case 11: case 4: case 10: case 12: case 13: case 14: {
      auto buf = GetPrinterLevel<PRINTER_INFO_2W>(printer, 2);
      if (!buf) return FALSE;
      auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.get());
      if (kind == 0 || kind == 11) return PutText(out, outBytes, pi->pDriverName);
      if (kind == 4) return PutText(out, outBytes, pi->pPrintProcessor);
      if (kind == 12) return PutText(out, outBytes, pi->pPortName);
      if (kind == 14) return PutText(out, outBytes, pi->pPrinterName);
      if (kind == 13) return attributes(pi->Attributes);
      // Only kind 10 gets this far; the other kinds of this group have returned above.
      if (!pi->pDevMode) return FALSE;
      // The public part plus the driver's private part, cut to the buffer: 220 + 1000 bytes into a
      // buffer of 1000 copies 1000 and still returns TRUE. The caller must compare the sizes in
      // the record with its own.
      size_t n = size_t(pi->pDevMode->dmSize) + pi->pDevMode->dmDriverExtra;
      if (n > size_t(outBytes)) n = size_t(outBytes);
      memcpy(out, pi->pDevMode, n);
      return TRUE;
    }
    case 1: case 3: case 100: case 2: {
      char16_t dir[MAX_PATH] = {};
      DWORD need = 0;
      if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need))
        return FALSE;
      std::u16string text(dir, wcsnlen(dir, MAX_PATH));
      if (kind != 2) text += u"\\3";
      // Kind 2 returns the plain folder, cut if need be. The other kinds fail when the folder with
      // its suffix does not fit, since a cut path would name another place.
      if ((text.size() + 1) * sizeof(char16_t) > size_t(outBytes)) return kind == 2 ? PutText(out, outBytes, dir) : FALSE;
      return PutText(out, outBytes, text.c_str());
    }
    case 20: {
      auto buf = GetPrinterLevel<PRINTER_INFO_4W>(printer, 4);
      return buf ? attributes(reinterpret_cast<PRINTER_INFO_4W*>(buf.get())->Attributes) : FALSE;
    }
    case 30: {
      auto buf = GetPrinterLevel<PRINTER_INFO_5W>(printer, 5);
      return buf ? attributes(reinterpret_cast<PRINTER_INFO_5W*>(buf.get())->Attributes) : FALSE;
    }
    case 110: case 111: {
      auto buf = GetDriverLevel(printer, 3, sizeof(DRIVER_INFO_3W));
      if (!buf) return FALSE;
      auto* di = reinterpret_cast<DRIVER_INFO_3W*>(buf.get());
      return PutText(out, outBytes, kind == 110 ? di->pHelpFile : di->pDataFile);
    }
    default:
      return FALSE;
  }
}

// Modes 1 and 4 ask for full access, which fails for a user without that right; modes 2 and 3 take
// the default access. On success the caller closes the handle with Udc_ClosePrinter.
BOOL Udc_OpenPrinter(const char16_t* printerName, int mode, HANDLE* printer) {
  if (!printer) return FALSE;
  *printer = nullptr;
  if (!printerName) return FALSE;
  if (mode == 1 || mode == 4) {
    PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return OpenPrinterW(const_cast<LPWSTR>(printerName), printer, &d);
  }
  if (mode == 2 || mode == 3) return OpenPrinterW(const_cast<LPWSTR>(printerName), printer, nullptr);
  return FALSE;
}

void Udc_ClosePrinter(HANDLE printer) {
  if (printer) ClosePrinter(printer);
}

BOOL Udc_IsHostSplwow64() {
  char16_t path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return FALSE;
  // Ends up just behind the last separator, so only the file name of the process is compared,
  // ignoring case.
  const char16_t* base = path;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'\\' || *p == u'/') base = p + 1;
  return _wcsicmp(base, u"SPLWOW64.EXE") == 0;
}

std::u16string Udc_TemplateModulePath(const char16_t* ownPath) {
  if (!ownPath) return {};
  const std::u16string own(ownPath);
  const size_t cut = own.find_last_of(u"\\/");
  if (cut == std::u16string::npos) return {};
  std::u16string path = own.substr(0, cut + 1) + u"VORDEX_S.DLL";
  // The length leaves out the terminator, hence "less than": 259 characters plus the terminator
  // just fill MAX_PATH.
  return path.size() < MAX_PATH ? path : std::u16string();
}

// Unlike the siblings above, the handle is not kept here: each call loads again.
HMODULE Udc_LoadTemplateModule() {
  char16_t own[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(Module_GetInstance(), own, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  const std::u16string path = Udc_TemplateModulePath(own);
  return path.empty() ? nullptr : Damage_LoadModule(path.c_str());
}

// `capacity` counts the terminator: with 5, a name of 8 characters is cut to 4 and the answer is
// still true.
bool Udc_PrinterNameOf(HANDLE printer, char16_t* name, size_t capacity) {
  if (!printer || !name || capacity == 0) return false;
  auto buf = GetPrinterLevel<PRINTER_INFO_2W>(printer, 2);
  if (!buf) return false;
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.get());
  if (!pi->pPrinterName) return false;
  const size_t n = wcsnlen(pi->pPrinterName, capacity - 1);
  memcpy(name, pi->pPrinterName, n * sizeof(char16_t));
  name[n] = 0;
  return true;
}

// Points into the context current at the time of the call. After a switch of context it still
// refers to the former one, so fetch it again instead of keeping it.
UdcInstanceFields* Udc_Instance() { return reinterpret_cast<UdcInstanceFields*>(Ctx_Current()->moduleInstanceArea); }

QmdFile* Udc_OpenModelDataForPrinter(HANDLE printer) {
  char16_t path[MAX_PATH];
  if (!printer || printer == INVALID_HANDLE_VALUE ||
      !Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.QMD", path, MAX_PATH))
    return nullptr;
  return Qmd_OpenForPrinter(path, printer, nullptr, 0);
}

// Printer and driver events: the one-time set-up of a new printer (default
// settings, presets, the stored device part), the printer's lifecycle value
// "InitializeData", and the settings-interface bridge files.
#include <crt16.h>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "cipher/cipher.h"
#include "context/instances.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/link/port_address.h"
#include "job/print_services.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "devmode_rules/host_rules.h"
#include "records/prndev.h"
#include "text_blocks/text_block.h"
#include "module/module.h"
#include "events/printer_events.h"
#include "envelope/envelope.h"
#include "text_blocks/own_context.h"
#include "file_damage/file_damage.h"

namespace {

// These signatures are what the addresses found by name are cast to. The compiler cannot check
// them against the exporting module, so arguments and calling convention must be kept equal to its
// functions by hand.
typedef BOOL(WINAPI* NameFn)(const WCHAR*);
typedef int(WINAPI* LimitFn)(const char*, const WCHAR*, int, HANDLE);
typedef void*(WINAPI* CreateComFn)();
typedef int(WINAPI* DeleteComFn)(void*);
typedef int(WINAPI* PrinterEventInitFn)(HANDLE, const WCHAR*, void*, OEMDEV*, DevOption*);
typedef HANDLE(WINAPI* RevertToPrinterSelfFn)();
typedef BOOL(WINAPI* ImpersonatePrinterClientFn)(HANDLE);

template <class F>
F ProcOf(HMODULE m, const char* name) {
  // A null module gives a null pointer, so callers need one test for both a module that did not
  // load and an export it lacks.
  return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// The folder keeps its trailing separator, so a file name can be appended directly: "C:\a\b.dll"
// gives "C:\a\". A failure gives an empty string, which CopyInto refuses.
std::u16string FolderOfModule() {
  char16_t path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(Module_GetInstance(), path, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return {};
  std::u16string p(path, n);
  const size_t cut = p.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : p.substr(0, cut + 1);
}

// Source and target names are separate because the 32-bit library is stored under a name of its
// own beside the module and takes the plain name in its target folder.
bool CopyInto(const std::u16string& dir, const char16_t* source, const char16_t* target) {
  const std::u16string from = FolderOfModule();
  if (from.empty() || dir.empty()) return false;
  std::u16string to = dir;
  if (to.back() != u'\\') to += u'\\';
  to += target;
  // MAX_PATH counts the terminating zero, so 259 characters are the longest path let through.
  if (to.size() >= MAX_PATH) return false;
  return Udc_CopyIfNewer((from + source).c_str(), to.c_str());
}

std::u16string SystemDir() {
  char16_t d[MAX_PATH] = {};
  // For a buffer that is too small the call returns the size it needs, so a result of MAX_PATH or
  // more means that the buffer holds no path.
  UINT n = GetSystemDirectoryW(d, MAX_PATH);
  return n && n < MAX_PATH ? std::u16string(d, n) : std::u16string();
}
std::u16string WindowsDir() {
  char16_t d[MAX_PATH] = {};
  UINT n = GetWindowsDirectoryW(d, MAX_PATH);
  return n && n < MAX_PATH ? std::u16string(d, n) : std::u16string();
}
std::u16string Wow64Dir() {
  std::u16string w = WindowsDir();
  // An empty Windows folder stays empty; appending to it would give a path at the root of the
  // current drive.
  return w.empty() ? w : w + u"\\SysWOW64";
}

// The result code goes back separately so that a caller can tell a missing value from another
// failure. A value of another size makes the answer false even when rc reports success.
bool ReadDword(HANDLE printer, const char16_t* name, DWORD* value, DWORD* rc) {
  DWORD type = 0, got = 0;
  *rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(value), sizeof *value, &got);
  return *rc == ERROR_SUCCESS && got == sizeof *value;
}

bool WriteDword(HANDLE printer, const char16_t* name, DWORD value) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                         sizeof value) == ERROR_SUCCESS;
}

// The settings module is held once more for the check, as it may be
// released by another thread meanwhile.
void ClearRecipientNameBeyondLimit(HMODULE u, OEMDEV& dev, HANDLE printer) {
  char16_t path[MAX_PATH + 1] = {};
  // A length that fills the buffer means a cut path, and loading by that could name a different
  // file, so the check is given up and the name stays.
  const DWORD n = u ? GetModuleFileNameW(u, path, MAX_PATH) : 0;
  if (n == 0 || n >= MAX_PATH) return;
  HMODULE held = Damage_LoadModule(path);
  if (!held) return;
  // A name the check refuses is cleared whole, not shortened to the limit. Without the export the
  // name is left as it is.
  if (auto limit = ProcOf<LimitFn>(held, "Prc_TBLimit_CheckString"))
    if (!limit("RecipientUserName", dev.szUserNameW, 80, printer)) memset(dev.szUserNameW, 0, sizeof dev.szUserNameW);
  FreeLibrary(held);
}

// A printer set up anew holds its model's defaults as its stored DEVMODE,
// made as for a printer that holds none: the one-time preset serves it.
void StoreModelDefaultDevMode(HANDLE printer, const char16_t* printerName) {
  // The structure is allocated on the heap without exceptions; when memory is short or the merge
  // fails, the printer keeps the DEVMODE it has.
  std::unique_ptr<DocDMode> dm(new (std::nothrow) DocDMode{});
  if (!dm || !Udc_MergeDevMode(dm.get(), kDocDModeBytes, kDocDModeBytes, nullptr, printer, printerName,
                               kMergeCopyDoc | kMergeFromDefaults, 16))
    return;
  PRINTER_INFO_8W info{&dm->dmPublic};
  // Level 8 sets the printer's global default DEVMODE. The one-time preset is used up only once
  // that has succeeded, so a failed store leaves it for a later attempt.
  if (SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0)) Udc_ConsumeFirstOemDevByName(printerName);
}

}  // namespace

// TRUE means that the target is newer or has just been written. Last-write times decide: a target
// of 10:05 against a source of 10:00 is kept, while equal times lead to a copy.
BOOL Udc_CopyIfNewer(const char16_t* source, const char16_t* target) {
  HANDLE s = CreateFileW(source, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (s == INVALID_HANDLE_VALUE) return FALSE;
  FILETIME st{};
  if (!GetFileTime(s, nullptr, nullptr, &st)) {
    CloseHandle(s);
    return FALSE;
  }
  // A target that cannot be opened, for instance because it does not exist yet, goes straight to
  // the copy, whose result then is the answer.
  HANDLE t = CreateFileW(target, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (t != INVALID_HANDLE_VALUE) {
    FILETIME tt{};
    const BOOL read = GetFileTime(t, nullptr, nullptr, &tt);
    CloseHandle(t);
    if (!read) {
      CloseHandle(s);
      return FALSE;
    }
    if (CompareFileTime(&st, &tt) < 0) {
      CloseHandle(s);
      return TRUE;
    }
  }
  // The source was opened with no sharing, so this handle must be closed first or CopyFileW could
  // not open the file itself.
  CloseHandle(s);
  return CopyFileW(source, target, FALSE);
}

void Udc_CopyBridgeFiles(bool driverApi, bool fax) {
  if (driverApi) {
    // The copies are independent of each other and their results are dropped, so one that fails
    // does not stop the rest.
    CopyInto(SystemDir(), u"VXBDrvAPIIF.DLL", u"VXBDrvAPIIF.DLL");
    CopyInto(WindowsDir(), u"VXBDrvAPIW64.EXE", u"VXBDrvAPIW64.EXE");
    CopyInto(Wow64Dir(), u"VXBDrvAPIIF32.DLL", u"VXBDrvAPIIF.DLL");
  }
  if (fax) {
    CopyInto(SystemDir(), u"VXBDrvAPIIFFax.DLL", u"VXBDrvAPIIFFax.DLL");
    CopyInto(WindowsDir(), u"VXBDrvAPIW64Fax.EXE", u"VXBDrvAPIW64Fax.EXE");
    CopyInto(Wow64Dir(), u"VXBDrvAPIIFFax32.DLL", u"VXBDrvAPIIFFax.DLL");
  }
}

void Udc_CopyBridgeFilesAsSpooler(bool driverApi, bool fax) {
  // The spooler's router is loaded inside this module's own manifest
  // context.
  HMODULE router = nullptr;
  {
    OwnManifestContext scope;
    router = Udc_LoadSystemLibrary(u"spoolss.dll");
  }
  const auto revert = ProcOf<RevertToPrinterSelfFn>(router, "RevertToPrinterSelf");
  const auto impersonate = ProcOf<ImpersonatePrinterClientFn>(router, "ImpersonatePrinterClient");
  // The thread gives up the client's identity only when the function that restores it was found
  // too. Otherwise the copy runs under the identity the thread already has.
  HANDLE client = revert && impersonate ? revert() : nullptr;
  Udc_CopyBridgeFiles(driverApi, fax);
  // The client's identity must come back before the router is released, because the function that
  // restores it lives in that library.
  if (client) impersonate(client);
  if (router) FreeLibrary(router);
}

BOOL Udc_IsPrinterInitialized(const char16_t* printerName) {
  HANDLE printer = nullptr;
  // A printer that cannot be opened counts as initialized, and so does one whose value cannot be
  // read for a reason other than being missing.
  if (!Udc_OpenPrinter(printerName, 1, &printer)) return TRUE;
  DWORD value = 0, rc = 0;
  BOOL answer = TRUE;
  if (ReadDword(printer, u"InitializeData", &value, &rc)) {
    answer = value != 0;
  } else if (rc == ERROR_FILE_NOT_FOUND) {
    // A missing value is created as 0 and read back, so the answer follows what is stored: FALSE
    // unless something else has set it meanwhile.
    WriteDword(printer, u"InitializeData", 0);
    answer = ReadDword(printer, u"InitializeData", &value, &rc) && value != 0;
  }
  Udc_ClosePrinter(printer);
  return answer;
}

BOOL Udc_SetPrinterInitialized(const char16_t* printerName, BOOL value) {
  HANDLE printer = nullptr;
  if (!Udc_OpenPrinter(printerName, 1, &printer)) return FALSE;
  const BOOL ok = WriteDword(printer, u"InitializeData", value ? 1 : 0);
  Udc_ClosePrinter(printer);
  return ok;
}

int32_t Udc_BidiPrinterEventInit(HANDLE printer, const char16_t* printerName, WorkDevMode* w, BOOL store) {
  // Leaving with 0 here means that the device was not asked, because there is no record or
  // automatic acquisition is off.
  if (!w || !w->devDMode.devOption.nAutoAcquisition) return 0;
  const BidiProcs p = Udc_BindBidiProcs();
  if (!p.RLVACom_Create || !p.RLVACom_Delete || !p.Bidi_PrnterEvent_Initialize) return 0;
  void* com = reinterpret_cast<CreateComFn>(p.RLVACom_Create)();
  if (!com) return 0;
  const int r = reinterpret_cast<PrinterEventInitFn>(p.Bidi_PrnterEvent_Initialize)(
      printer, printerName, com, &w->docDMode.oemDev, &w->devDMode.devOption);
  // The record is stored only when the initialization answers 0 and the caller wants it kept. The
  // function's own answer is that of the delete call below, not this result.
  if (r == 0 && store) {
    HANDLE full = nullptr;
    if (Udc_OpenPrinter(printerName, 1, &full)) {
      Udc_WritePrivateDevModeData(w, full, printerName);
      Udc_ClosePrinter(full);
    }
  }
  return reinterpret_cast<DeleteComFn>(p.RLVACom_Delete)(com);
}

BOOL Udc_PrinterEventInitialize(const char16_t* printerName, bool anew) {
  HMODULE u = Udc_LoadProcModule();
  // The selection must come before Ctx_Current, since capabilities and vendor key are taken from
  // the context it makes current.
  Inst_SelectByPrinterName(1, printerName);
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  const char16_t* vendor = ctx->vendorKeyName;
  // Set up anew, the printer takes the presets of the model it is now of.
  HANDLE printer = nullptr;
  if (anew && Udc_OpenPrinter(printerName, 1, &printer)) {
    // Cleared before the settings module's SetEasySetPreset runs below, so that call meets a
    // printer whose value is 0. First-time set-up leaves the value untouched.
    WriteDword(printer, u"SetEasySetPreset", 0);
    Udc_ClosePrinter(printer);
  }
  // The device's address as the printer's port gives it, kept for the
  // conversations that cannot ask the port later.
  Port_StoreDeviceAddress(printerName);
  // Each export is looked up by itself, so one the module lacks costs only its own step.
  if (u) {
    if (auto wmark = ProcOf<NameFn>(u, "Prc_RegDefWMarkW")) wmark(printerName);
    if (auto preset = ProcOf<NameFn>(u, "SetEasySetPreset")) preset(printerName);
    if (auto aes = ProcOf<PFN_SetUIAesKeyInfo>(u, "SetUIAesKeyInfo")) {
      HANDLE full = nullptr;
      if (Udc_OpenPrinter(printerName, 1, &full)) {
        aes(full);
        Udc_ClosePrinter(full);
      }
    }
  }
  if (Udc_OpenPrinter(printerName, 1, &printer)) {
    std::unique_ptr<WorkDevMode> w(new (std::nothrow) WorkDevMode{});
    if (w) {
      // The order builds the record in layers: defaults first, then the user's stored settings,
      // then what the device answers, and last the write to the printer.
      Udc_ResetDevModeToDefaults(w.get(), printer, printerName);
      // Both are references into the record, so what UserStore_Load and the recipient check change
      // in them is part of what is written below.
      OEMDEV& dev = w->docDMode.oemDev;
      DevOption& options = w->devDMode.devOption;
      int authUseEngine = 0;
      if (IsUITypeEnabled("OTHERTAB_ENABLE")) {
        if (dev.bPrinterConnection) Dm_SetUserExcelJobCtrl(printer, printerName, dev.bExcelJobCtrl);
        // A failed read puts the value back to 0, the same as for models without this tab.
        if (!Ctx_ReadAuthUseEngine(printer, &authUseEngine, vendor)) authUseEngine = 0;
      }
      // The user's own stored settings over the defaults, so that the
      // device is asked as this user.
      const int external = DevCom_UsesExternalServerAuth(cap, &options, Udc_OptionTable(), authUseEngine);
      // Filled by the load: 1 tells that the logon name was taken as the user's name, the one case
      // in which the limit is checked.
      int logonNameUsed = 0;
      UserStore_Load(printer, vendor, &dev, external, cap ? cap->bCapUseDefaultLoginUserName : 0, &logonNameUsed,
                     cap, &options, Udc_OptionTable());
      // A logon name taken for the user's name is kept only when it fits
      // the recipient name's limit.
      if (logonNameUsed == 1 && (IsUITypeEnabled("_PRP_QUALTY_MFP_C") || IsUITypeEnabled("_PRP_QUALTY_MFP_M")))
        ClearRecipientNameBeyondLimit(u, dev, printer);
      Udc_BidiPrinterEventInit(printer, printerName, w.get(), TRUE);
      // This write does not depend on the device: it also stores the defaults and user settings
      // when the call above left early or failed.
      Udc_WritePrivateDevModeData(w.get(), printer, printerName);
    }
    // Only a set-up made anew replaces the stored DEVMODE; the spooler's own initialize event
    // leaves it alone.
    if (anew) StoreModelDefaultDevMode(printer, printerName);
    if (cap && cap->bCapDAPI_PrintSupport) {
      Udc_CopyBridgeFiles(true, false);
      static const char16_t kModule[] = u"VORDEX_E.DLL";
      // The size includes the terminating zero that a REG_SZ value needs: 12 characters and the
      // zero make 26 bytes.
      SetPrinterDataW(printer, const_cast<LPWSTR>(u"DriverAPI_DDAProc"), REG_SZ,
                      reinterpret_cast<LPBYTE>(const_cast<char16_t*>(kModule)), sizeof kModule);
    }
    Udc_ClosePrinter(printer);
  }
  if (cap && cap->bCapUserAuthentic_NoPassWord && Udc_OpenPrinter(printerName, 1, &printer)) {
    DWORD value = 0, rc = 0;
    // A stored 0 or 1 is a choice already made and is kept. A missing value, one of another size
    // or one above 1 is replaced: a stored 5 becomes 1 where the model's default is 1, and 0 for
    // any other default.
    if (!ReadDword(printer, u"NoPassWord", &value, &rc) || value > 1)
      WriteDword(printer, u"NoPassWord", cap->nUserAuthentic_NoPassWordDefault == 1 ? 1 : 0);
    Udc_ClosePrinter(printer);
  }
  return TRUE;
}

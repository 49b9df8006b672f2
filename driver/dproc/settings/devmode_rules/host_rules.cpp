// Host program and per-user rules of the DEVMODE.
#include "devmode_rules/host_rules.h"

#include <crt16.h>
#include <cstring>
#include <libloaderapi.h>
#include <winreg.h>
#include <winspool.h>

#include <string>

#include "context/model_context.h"
#include "context/ui_type.h"
#include "model_defaults/model_defaults.h"
#include "records/devmode.h"
#include "host/host.h"
#include "user_helpers/user_helpers.h"

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

}  // namespace

void Host_GetExeName(char16_t (&name)[16]) {
  // Clearing all 16 characters first and copying at most 15 keeps the name terminated, even when a
  // longer one is cut.
  memset(name, 0, sizeof name);
  WCHAR full[MAX_PATH + 1];
  Cmn_GetHostExeName(full, MAX_PATH + 1);
  memcpy(name, full, wcsnlen(full, 15) * sizeof(char16_t));
}

bool Host_IsSpreadsheet(const char16_t* name, size_t maxChars) {
  static const char16_t kName[] = u"EXCEL.EXE";
  if (!name) return false;
  const size_t n = wcsnlen(name, maxChars);
  // The exact length is required before the loop, so a longer name that merely starts the same
  // fails and kName is not read past its end. A maxChars below 9 can never match.
  if (n != 9) return false;
  for (size_t i = 0; i < n; ++i)
    if (Upper(name[i]) != kName[i]) return false;
  return true;
}

namespace {

// The printer's handle, opened by name when none is given.
struct PrinterByName {
  HANDLE handle = nullptr;
  bool opened = false;
  // A given handle wins and the name is then ignored. `opened` is set only for a handle obtained
  // here, so the destructor leaves the caller's handle open.
  PrinterByName(HANDLE printer, const char16_t* name) : handle(printer) {
    if (!handle && name && *name) opened = OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr) && handle;
  }
  ~PrinterByName() {
    if (opened) ClosePrinter(handle);
  }
};

// An empty vendorKeyName selects the fixed name; ctx must not be null. Reading and writing the
// user's value both go through here, so they agree on the key.
const WCHAR* VendorOf(const ModelContext* ctx) { return ctx->vendorKeyName[0] ? ctx->vendorKeyName : u"Vordex"; }

}  // namespace

std::u16string Ctx_PrinterUserKey(const std::u16string& printer) {
  PrinterByName p(nullptr, printer.c_str());
  WCHAR path[kPrinterUserKeyChars];
  if (!p.handle || !Cmn_BuildPrinterUserKey(p.handle, VendorOf(Ctx_Current()), path, kPrinterUserKeyChars))
    return std::u16string();
  return std::u16string(path);
}

int32_t Dm_GetUserExcelJobCtrl(HANDLE printer, const char16_t* printerName) {
  PrinterByName p(printer, printerName);
  if (!p.handle) return Ctx_ExcelJobCtrlDefault();
  return Ctx_GetExcelJobCtrl(p.handle, VendorOf(Ctx_Current()));
}

bool Dm_SetUserExcelJobCtrl(HANDLE printer, const char16_t* printerName, int32_t value) {
  PrinterByName p(printer, printerName);
  if (!p.handle) return false;
  WCHAR path[kPrinterUserKeyChars];
  if (!Cmn_BuildPrinterUserKey(p.handle, VendorOf(Ctx_Current()), path, kPrinterUserKeyChars)) return false;
  HKEY key = nullptr;
  // Opens the key or creates it with its missing parents, so the first save for a printer works
  // too.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  DWORD data = static_cast<DWORD>(value);
  bool ok = RegSetValueExW(key, u"ExcelJobCtrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
            ERROR_SUCCESS;
  // Closed whether or not the write succeeded; `ok` keeps the result of the write.
  RegCloseKey(key);
  return ok;
}

void DMode_InitPublicHeader(DEVMODEW* dm) {
  if (!dm) return;
  dm->dmSpecVersion = kDocDModeSpecVersion;
  dm->dmDriverVersion = kDocDModeDriverVersion;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kDocDModeDriverExtra;
  // Assigns the field set rather than adding to it, so this must run before
  // DMode_ApplyPublicRules, whose collate and duplex changes it would overwrite.
  dm->dmFields = kDocDModeFieldsBase;
}

void DMode_ApplyPublicRules(DEVMODEW* dm, HANDLE printer, const char16_t* printerName) {
  if (!dm) return;
  const ModelContext* ctx = Ctx_Current();
  if (ctx->devCap && ctx->devCap->bCapCollate == 1) {
    dm->dmFields |= DM_COLLATE;
    dm->dmCollate = DMCOLLATE_FALSE;
  }
  char16_t host[16];
  Host_GetExeName(host);
  // The registry is consulted only for the spreadsheet host. Only the DM_DUPLEX bit is cleared:
  // dmDuplex keeps its value but no longer counts as set.
  if (Host_IsSpreadsheet(host) && Dm_GetUserExcelJobCtrl(printer, printerName) == 1) dm->dmFields &= ~DWORD(DM_DUPLEX);
}

void Qmd_LoadJobControlDefaults(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  // The defaults are stored before the file is looked at, so a null file or a failed lookup leaves
  // them standing.
  cap->nExcelJobCtrlDefault = 1;
  cap->nAuthUseEngineDefault = 0;
  cap->nUserAuthentic_NoPassWordDefault = 2;
  if (!file) return;
  LONG v = 0;
  // The first two defaults can be overridden only while this UI type is enabled; the no-password
  // default below is read either way.
  if (IsUITypeEnabled("OTHERTAB_ENABLE")) {
    if (Qmd_GetDefaultValue(file, "ExcelJobCtrl", &v, CodePlace::current(), cap->bCapExcelJobCtrl))
      cap->nExcelJobCtrlDefault = v;
    if (Qmd_GetDefaultValue(file, "AuthUseEngine", &v, CodePlace::current(), cap->bCapUserAuthentic_UseEngine))
      cap->nAuthUseEngineDefault = v;
  }
  if (Qmd_GetDefaultValue(file, "UserAuthentic_NoPassWord", &v, CodePlace::current(), cap->bCapUserAuthentic_NoPassWord))
    cap->nUserAuthentic_NoPassWordDefault = v;
}

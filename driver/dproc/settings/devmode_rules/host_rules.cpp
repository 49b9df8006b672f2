// Host program and per-user rules of the DEVMODE.
#include "devmode_rules/host_rules.h"

#include <crt16.h>
#include <cstring>
#include <libloaderapi.h>
#include <winreg.h>
#include <winspool.h>

#include <mutex>
#include <string>

#include "context/model_context.h"
#include "context/ui_type.h"
#include "model_defaults/model_defaults.h"
#include "records/devmode.h"

namespace {

std::mutex g_hostLock;
bool g_hostOverride = false;
char16_t g_hostName[16] = {};

char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// The printer's name from its handle, or the given name.
std::u16string PrinterNameOf(HANDLE printer, const char16_t* name) {
  if (printer) {
    DWORD need = 0;
    GetPrinterW(printer, 2, nullptr, 0, &need);
    if (need >= sizeof(PRINTER_INFO_2W)) {
      std::string buf(need, '\0');
      auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
      if (GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buf.data()), need, &need) && pi->pPrinterName)
        return std::u16string(pi->pPrinterName);
    }
  }
  return name ? std::u16string(name) : std::u16string();
}


}  // namespace

std::u16string Ctx_PrinterUserKey(const std::u16string& printer) {
  const ModelContext* ctx = Ctx_Current();
  std::u16string key = u"Software\\";
  key += ctx->vendorKeyName[0] ? std::u16string(ctx->vendorKeyName, wcsnlen(ctx->vendorKeyName, 256)) : u"Vordex";
  key += u"\\";
  key += std::u16string(ctx->instanceName, wcsnlen(ctx->instanceName, 64));
  key += u"\\";
  // A printer name with backslashes (a connection) keeps one key level.
  for (char16_t c : printer) key.push_back(c == u'\\' ? u',' : c);
  return key;
}

void Host_SetExeNameForTests(const char16_t* name) {
  std::lock_guard<std::mutex> g(g_hostLock);
  g_hostOverride = name != nullptr;
  memset(g_hostName, 0, sizeof g_hostName);
  if (name) memcpy(g_hostName, name, wcsnlen(name, 15) * sizeof(char16_t));
}

void Host_GetExeName(char16_t (&name)[16]) {
  memset(name, 0, sizeof name);
  {
    std::lock_guard<std::mutex> g(g_hostLock);
    if (g_hostOverride) {
      memcpy(name, g_hostName, sizeof name);
      return;
    }
  }
  char16_t path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return;
  path[n] = 0;
  const char16_t* base = path;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'\\' || *p == u'/') base = p + 1;
  memcpy(name, base, wcsnlen(base, 15) * sizeof(char16_t));
}

bool Host_IsSpreadsheet(const char16_t* name, size_t maxChars) {
  static const char16_t kName[] = u"EXCEL.EXE";
  if (!name) return false;
  const size_t n = wcsnlen(name, maxChars);
  if (n != 9) return false;
  for (size_t i = 0; i < n; ++i)
    if (Upper(name[i]) != kName[i]) return false;
  return true;
}

int32_t Ctx_GetExcelJobCtrl(HANDLE printer, const char16_t* printerName) {
  const ModelContext* ctx = Ctx_Current();
  int32_t value = ctx->devCap ? ctx->devCap->nExcelJobCtrlDefault : 1;
  const std::u16string name = PrinterNameOf(printer, printerName);
  if (name.empty()) return value;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Ctx_PrinterUserKey(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  DWORD type = 0, data = 0, size = sizeof data;
  if (RegQueryValueExW(key, u"ExcelJobCtrl", nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof data)
    value = static_cast<int32_t>(data);
  RegCloseKey(key);
  return value;
}

bool Ctx_SetExcelJobCtrl(HANDLE printer, const char16_t* printerName, int32_t value) {
  const std::u16string name = PrinterNameOf(printer, printerName);
  if (name.empty()) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Ctx_PrinterUserKey(name).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  DWORD data = static_cast<DWORD>(value);
  bool ok = RegSetValueExW(key, u"ExcelJobCtrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
            ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

void DMode_InitPublicHeader(DEVMODEW* dm) {
  if (!dm) return;
  dm->dmSpecVersion = kDocDModeSpecVersion;
  dm->dmDriverVersion = kDocDModeDriverVersion;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kDocDModeDriverExtra;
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
  if (Host_IsSpreadsheet(host) && Ctx_GetExcelJobCtrl(printer, printerName) == 1) dm->dmFields &= ~DWORD(DM_DUPLEX);
}

void Qmd_LoadJobControlDefaults(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  cap->nExcelJobCtrlDefault = 1;
  cap->nAuthUseEngineDefault = 0;
  cap->nUserAuthentic_NoPassWordDefault = 2;
  if (!file) return;
  LONG v = 0;
  if (IsUITypeEnabled("OTHERTAB_ENABLE")) {
    if (Qmd_GetDefaultValue(file, "ExcelJobCtrl", &v)) cap->nExcelJobCtrlDefault = v;
    if (Qmd_GetDefaultValue(file, "AuthUseEngine", &v)) cap->nAuthUseEngineDefault = v;
  }
  if (Qmd_GetDefaultValue(file, "UserAuthentic_NoPassWord", &v)) cap->nUserAuthentic_NoPassWordDefault = v;
}

// Opening a model database for a printer's driver, and asking a sibling
// module which model it has current.
#include <vector>

#include "context/instances.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "windows.h"

namespace {

typedef LPWSTR(WINAPI* CopyDriverNameFn)(LPWSTR buffer, size_t length);  // as the modules export it

}  // namespace

QmdFile* Qmd_OpenForPrinter(LPCWSTR path, HANDLE printer, LPWSTR keyBuffer, DWORD keyLength) {
  WCHAR own[64] = {};
  if (!keyBuffer) {
    keyBuffer = own;
    keyLength = 64;
  }
  if (keyLength == 0) return nullptr;
  // The printer's model as every module takes it: the id the printer is
  // marked with, else its driver's.
  char16_t model[64] = {};
  if (Inst_PrinterHardwareId(printer, model) && model[0]) {
    DWORD length = 0;
    while (model[length]) ++length;
    if (length >= keyLength) return nullptr;
    for (DWORD i = 0; i <= length; ++i) keyBuffer[i] = model[i];
    return Qmd_OpenWhole(path, keyBuffer, QmdShape::kNodes, nullptr);
  }
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 6, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_6W)) return nullptr;
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(printer, nullptr, 6, info.data(), needed, &needed)) return nullptr;
  LPCWSTR id = reinterpret_cast<const DRIVER_INFO_6W*>(info.data())->pszHardwareID;
  DWORD length = 0;
  while (id && id[length]) ++length;
  if (length >= keyLength) return nullptr;
  for (DWORD i = 0; i < length; ++i) keyBuffer[i] = id[i];
  keyBuffer[length] = 0;
  return Qmd_OpenWhole(path, keyBuffer, QmdShape::kNodes, nullptr);
}

BOOL Cmn_CallCopyDriverName(LPCWSTR moduleFileName, LPWSTR buffer, DWORD length) {
  if (!buffer || length == 0) return FALSE;
  // Only a module already loaded in the process is asked; none is loaded here.
  HMODULE module = GetModuleHandleW(moduleFileName);
  if (!module) return FALSE;
  auto copy = reinterpret_cast<CopyDriverNameFn>(reinterpret_cast<void*>(GetProcAddress(module, "CopyDriverName")));
  if (!copy) return FALSE;
  buffer[0] = 0;
  copy(buffer, length);
  buffer[length - 1] = 0;
  return buffer[0] != 0;
}

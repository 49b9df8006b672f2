/*
 * Reads an open printer's model key and driver module from the spooler, and reruns the driver's
 * own printer initialisation when the key has changed. SetUpPrinterForItsModel compares the keys
 * while the printer is open, closes it, and then loads the module and calls its export with the
 * printer's name.
 */
#include "printer_model.h"

#include <vector>

#include "context/instances.h"
#include "winspool.h"

namespace inst {

namespace {

typedef BOOL(WINAPI* InitializeFn)(LPWSTR);

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Model keys name model blocks whatever their letters' case.
bool SameKey(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The interface module of the open printer's driver (a Windows path), or
// empty.
std::u16string ConfigModule(HANDLE printer) {
  DWORD need = 0;
  // Called without a buffer, the spooler only reports the bytes it needs; a count below the
  // structure's size means there is no driver information to read.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &need);
  if (need < sizeof(DRIVER_INFO_2W)) return {};
  std::vector<BYTE> buf(need);
  if (!GetPrinterDriverW(printer, nullptr, 2, buf.data(), need, &need)) return {};
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buf.data());
  // pConfigFile points into buf, so the path is copied out before buf is freed.
  return info->pConfigFile ? std::u16string(info->pConfigFile) : std::u16string();
}

}  // namespace

std::u16string PrinterModelKey(HANDLE printer) {
  char16_t key[64] = {};
  return Inst_PrinterHardwareId(printer, key) ? std::u16string(key) : std::u16string();
}

void SetUpPrinterForItsModel(const std::u16string& printerName, const std::u16string& before) {
  std::u16string name = printerName;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return;
  const std::u16string now = PrinterModelKey(printer);
  // An unchanged key leaves the module empty, and the function then returns without loading a DLL.
  const std::u16string module = SameKey(now, before) ? std::u16string() : ConfigModule(printer);
  ClosePrinter(printer);
  if (module.empty()) return;
  HMODULE ui = LoadLibraryW(module.c_str());
  if (!ui) return;
  if (auto initialize = reinterpret_cast<InitializeFn>(
          reinterpret_cast<void*>(GetProcAddress(ui, "_UduPrinterEventInitialize"))))
    initialize(name.data());
  FreeLibrary(ui);
}

}  // namespace inst

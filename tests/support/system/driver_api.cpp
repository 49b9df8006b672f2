/*
 * Turns a printer's data value into a module path and loads it. The value supplies only the file
 * name; the folder comes from the spooler's record of the driver, and an empty path at any step
 * means nothing is loaded.
 */
#include "driver_api.h"

#include <vector>

#include "winspool.h"

namespace vx::test {

namespace {

// Refusing separators and colons keeps the joined path inside the driver folder: "..\A.DLL" and
// "C:A.DLL" both fail.
bool PlainFileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"\\/:") == std::u16string::npos;
}

// The folder of the printer's driver files: that of its interface module,
// with the separator.
std::u16string DriverFolder(HANDLE printer) {
  DWORD needed = 0;
  // The first call only asks for the size; the strings DRIVER_INFO_2W points to lie in the same
  // buffer, so the path is copied out before it goes.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!info->pConfigFile) return {};
  std::u16string path(info->pConfigFile);
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

}  // namespace

std::u16string DriverApiModulePath(HANDLE printer) {
  char16_t name[MAX_PATH] = {};
  DWORD type = 0, needed = 0;
  // One character is held back: 518 of the 520 bytes are offered, so the last stays zero.
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"DriverAPI_DDAProc"), &type, reinterpret_cast<LPBYTE>(name),
                      sizeof name - sizeof name[0], &needed) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  const std::u16string file(name);  // the buffer keeps a terminator past what was read
  if (!PlainFileName(file)) return {};
  const std::u16string folder = DriverFolder(printer);
  return folder.empty() ? std::u16string() : folder + file;
}

HMODULE LoadDriverApiModule(HANDLE printer) {
  const std::u16string path = DriverApiModulePath(printer);
  return path.empty() ? nullptr : LoadLibraryW(path.c_str());
}

}  // namespace vx::test

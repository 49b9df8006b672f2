/*
 * Installs a recording driver with a printer whose port is a file, and gives tests the means to
 * wait for its queue to empty and read a text file back by lines. A test prints after
 * AddRecordingPrinter, waits with WaitPrinterIdle, and only then reads the output.
 */
#include "rec_printer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "temp_sysroot.h"
#include "vx/paths.h"
#include "windows.h"
#include "winspool.h"

namespace vx::test {

bool AddRecordingPrinter(const std::string& root, const std::u16string& name, const std::string& port_file) {
  std::string src = root + "/recdrv";
  std::filesystem::create_directories(src);
  // With an error code the copy reports failure as false here instead of throwing.
  std::error_code ec;
  std::filesystem::copy_file(ModuleDir() + "/VXRECGFX.DLL", src + "/VXRECGFX.DLL",
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  std::u16string drv = vx::WindowsPath(src + "/VXRECGFX.DLL");
  DRIVER_INFO_3W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(u"Recording Driver");
  // One DLL fills the driver, data and configuration roles, so a single copied file is enough.
  di.pDriverPath = drv.data();
  di.pDataFile = drv.data();
  di.pConfigFile = drv.data();
  di.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
  // APD_COPY_FROM_DIRECTORY makes the spooler take the files from the full paths given above.
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY))
    return false;
  std::u16string port = vx::WindowsPath(port_file);
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = const_cast<LPWSTR>(name.c_str());
  pi.pPortName = port.data();
  pi.pDriverName = const_cast<LPWSTR>(u"Recording Driver");
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  if (!h) return false;
  ClosePrinter(h);
  return true;
}

bool WaitPrinterIdle(const std::u16string& name, int seconds) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr)) return false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool idle = false;
  while (!idle && std::chrono::steady_clock::now() < until) {
    DWORD need = 0, count = 0;
    EnumJobsW(h, 0, 100, 1, nullptr, 0, &need, &count);
    // With no buffer offered, queued jobs show up as a needed size above zero, so zero means an
    // empty queue. It is polled every 20 ms until the deadline; with `seconds` at 0 the answer is
    // false without a look.
    idle = need == 0;
    if (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ClosePrinter(h);
  return idle;
}

// A file that can't be opened gives an empty list, the same as an empty file.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace vx::test

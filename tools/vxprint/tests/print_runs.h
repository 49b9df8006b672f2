// vxprint run from a test as a user runs it, and the driver's files in the
// system root it prints in.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "records/devmode.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "windows.h"
#include "winspool.h"

namespace vxprint_test {

// Runs vxprint with `args` (after `prefix`, such as variables of its
// environment); its exit code, and what it wrote in `output`.
inline int RunPrint(const vx::test::TempSysRoot& root, const std::string& args, std::string* output,
                    const std::string& prefix = "") {
  const std::string out = root.path() + "/out.txt";
  const int rc = std::system((prefix + std::string(VXPRINT_EXE) + " " + args + " > " + out + " 2>&1").c_str());
  std::ifstream in(out);
  *output = std::string(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A file of the installed driver (a Linux path).
inline std::string DriverFile(const char* name) {
  return vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" +
                       std::u16string(name, name + std::strlen(name)));
}

// Replaces `path` with `bytes` (a new file, as a copy over it makes).
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  ASSERT_LE(at + 4, bytes.size());
  std::memcpy(bytes.data() + at, &value, 4);
}

// The settings `printer` prints with when a program names none, changed by
// `edit` and kept as the printer's own.
inline bool SetPrinterSettings(const std::u16string& printer, const std::function<void(OEMDEV*)>& edit) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &h, &all)) return false;
  const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
  std::vector<BYTE> dm(size > 0 ? static_cast<size_t>(size) : 1);
  OEMDEV* oem = nullptr;
  if (size > 0 &&
      DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, DM_OUT_BUFFER) == IDOK)
    oem = OEMDev_FindInDevMode(reinterpret_cast<DEVMODEW*>(dm.data()), dm.size());
  bool set = false;
  DWORD need = 0;
  GetPrinterW(h, 2, nullptr, 0, &need);
  std::vector<BYTE> info(need ? need : 1);
  if (oem && need && GetPrinterW(h, 2, info.data(), need, &need)) {
    edit(oem);
    OEMDev_SetChecksum(oem);
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
    set = SetPrinterW(h, 2, info.data(), 0) != FALSE;
  }
  ClosePrinter(h);
  return set;
}

}  // namespace vxprint_test

// Key files for the cipher tests, written into the test's system root.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher_keys.h"
#include "vx/module.h"
#include "windows.h"
#include "winspool.h"
#include "temp_sysroot.h"
#include "vx/paths.h"

namespace cipher_test {

inline std::vector<uint8_t> Hex(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string ToHex(const uint8_t* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += {d[p[i] >> 4], d[p[i] & 15]};
  return s;
}

// A small key file: DES keys 3/1, 3/2 and 4/1, key texts 1/0, 2/0 and 2/5,
// and a built-in key text.
inline const char kTestKeys[] =
    "# test keys\n"
    "vxkeys 1\n"
    "builtin 12345678901234567890\n"
    "des 3 1 0123456789abcdef\n"
    "des 3 2 fedcba9876543210\n"
    "des 4 1 00112233445566f7\n"
    "\n"
    "text 1 0 000102030405060708090a0b0c0d0e0f10111213\n"
    "text 2 0 4142434445464748494a4b4c4d4e4f5051525354\n"
    "text 2 5 6162636465666768696a6b6c6d6e6f7071727374\n";

class KeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    WriteKeys(kTestKeys);
  }
  void TearDown() override { CipherKeys_SetFile(nullptr); }

  void WriteKeys(const std::string& text) {
    const std::string path = root_->path() + "/VORDEX_K.DAT";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    keyFile_ = vx::WindowsPath(path);
    CipherKeys_SetFile(keyFile_.c_str());
  }
  void RemoveKeys() { std::filesystem::remove(root_->path() + "/VORDEX_K.DAT"); }

  // Installs a driver of stand-in files named after `tag` (its UI module a
  // stand-in without exports) and adds a printer of it on the null port;
  // the printer's all-access handle, or null.
  HANDLE AddStandInPrinter(const std::string& tag) {
    const std::u16string wtag(tag.begin(), tag.end());
    ui_ = std::make_unique<vx::ScopedStandInModule>(wtag + u"UI.DLL", vx::ModuleExports{});
    const std::string src = root_->path() + "/src";
    std::filesystem::create_directories(src);
    for (const std::string& f : {tag + "DRV.DLL", tag + "UI.DLL", tag + ".QMD"}) std::ofstream(src + "/" + f) << f;
    std::u16string drv = vx::WindowsPath(src + "/" + tag + "DRV.DLL"), ui = vx::WindowsPath(src + "/" + tag + "UI.DLL");
    std::u16string driverName = wtag + u" Driver", printerName = wtag + u" Printer", data = wtag + u".QMD";
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = driverName.data();
    di.pDriverPath = drv.data();
    di.pDataFile = data.data();
    di.pConfigFile = ui.data();
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES)) return nullptr;
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = printerName.data();
    pi.pPortName = const_cast<LPWSTR>(u"NUL:");
    pi.pDriverName = driverName.data();
    pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::u16string keyFile_;
  std::unique_ptr<vx::ScopedStandInModule> ui_;
};

}  // namespace cipher_test

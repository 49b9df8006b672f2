/*
 * Gives a test its own system root by making a unique temporary folder and pointing VX_SYSROOT at
 * it, then puts the earlier value back and deletes the folder at destruction. The variable is
 * process-wide, so nested roots must end in reverse order. It can also swap the root's database
 * for a damaged one.
 */
#include "temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "vx/sysroot.h"

namespace vx::test {

TempSysRoot::TempSysRoot() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vxroot-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  if (const char* prev = getenv("VX_SYSROOT")) {
    // Copied, since the setenv below may invalidate the pointer from getenv.
    previous_ = prev;
    had_previous_ = true;
  }
  setenv("VX_SYSROOT", path_.c_str(), 1);
  vx::SysRootReset();
}

TempSysRoot::~TempSysRoot() {
  if (had_previous_)
    setenv("VX_SYSROOT", previous_.c_str(), 1);
  else
    unsetenv("VX_SYSROOT");
  vx::SysRootReset();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempSysRoot::DamageDatabase(Damage how) const {
  std::string bytes(8192, '\xEE');
  if (how == Damage::kDamagedPages) {
    // A header as the database library writes it: 4096-byte pages, two of them.
    std::string header(100, '\0');
    header.replace(0, 16, std::string("SQLite format 3\0", 16));
    // Bytes 0x10 0x00 read 4096, and two such pages make the 8192 bytes above.
    header[16] = 0x10;  // page size 4096, big-endian
    header[18] = header[19] = 1;
    header[21] = 64;
    header[22] = 32;
    header[23] = 32;
    header[31] = 2;  // pages
    header[47] = 4;  // schema format
    header[59] = 1;  // UTF-8
    bytes.replace(0, header.size(), header);
  }
  // A new file: a connection still open keeps the old one.
  vx::SysRootReset();
  // A leftover write-ahead log could otherwise be applied to the new file.
  for (const char* f : {"/system.db", "/system.db-wal", "/system.db-shm"}) std::filesystem::remove(path_ + f);
  std::ofstream(path_ + "/system.db", std::ios::binary) << bytes;
}

std::string ModuleDir() {
  const char* dir = getenv("VX_MODULE_DIR");
  return dir && *dir ? dir : VX_TEST_MODULE_DIR;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vx::test

// A fresh, empty system root for one test, removed afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

class TempSysRoot {
 public:
  TempSysRoot();
  ~TempSysRoot();
  TempSysRoot(const TempSysRoot&) = delete;
  TempSysRoot& operator=(const TempSysRoot&) = delete;
  const std::string& path() const { return path_; }
  // Replaces the root's database with a damaged file: bytes that are no
  // database at all, or a database header over pages of garbage.
  enum class Damage { kNotADatabase, kDamagedPages };
  void DamageDatabase(Damage how) const;

 private:
  std::string path_;
  std::string previous_;
  bool had_previous_ = false;
};

// Folder holding the built modules (VORDEX_*.DLL, stand-ins, sample model
// files): VX_MODULE_DIR, else the build's module folder.
std::string ModuleDir();

// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace vx::test

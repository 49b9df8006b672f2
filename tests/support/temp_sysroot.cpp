/*
 * Redirects VX_SYSROOT to a new temporary folder while the object lives, then restores the earlier
 * state and removes the folder.
 */
#include "temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "vx/sysroot.h"

namespace vx::test {

TempSysRoot::TempSysRoot() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vxroot-XXXXXX").string();
  // mkdtemp fills in the X's within tmpl itself, so it needs a writable buffer.
  char* made = mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  if (const char* prev = getenv("VX_SYSROOT")) {
    previous_ = prev;
    had_previous_ = true;
  }
  setenv("VX_SYSROOT", path_.c_str(), 1);
  vx::SysRootReset();
}

TempSysRoot::~TempSysRoot() {
  // A variable that was set but empty comes back empty, not unset.
  if (had_previous_)
    setenv("VX_SYSROOT", previous_.c_str(), 1);
  else
    unsetenv("VX_SYSROOT");
  vx::SysRootReset();
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ModuleDir() {
  const char* dir = getenv("VX_MODULE_DIR");
  return dir ? dir : "";
}

}  // namespace vx::test

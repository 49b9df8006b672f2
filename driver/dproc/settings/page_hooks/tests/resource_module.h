// A module of the test's own resources: a resource script compiled and
// registered as a stand-in module under a file name, then loaded.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rc.h"
#include "vx/module.h"
#include "windows.h"

namespace pagetest {

class ResourceModule {
 public:
  // Compiles `script` and loads it as `fileName`; false with a test failure
  // when the script does not compile.
  bool Load(const std::string &script, const char16_t *fileName) {
    vxrc::Result rc = vxrc::CompileText(script, "test.rc", ".", {});
    EXPECT_TRUE(rc.ok) << (rc.errors.empty() ? "" : rc.errors[0]);
    if (!rc.ok) return false;
    blob_ = rc.blob;
    size_ = blob_.size();
    standIn_ = std::make_unique<vx::ScopedStandInModule>(
        fileName, vx::ModuleExports{{"vx_resources", blob_.data()}, {"vx_resources_size", &size_}});
    module_ = LoadLibraryW(fileName);
    return module_ != nullptr;
  }
  ~ResourceModule() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

 private:
  std::vector<uint8_t> blob_;
  uint64_t size_ = 0;
  std::unique_ptr<vx::ScopedStandInModule> standIn_;
  HMODULE module_ = nullptr;
};

}  // namespace pagetest

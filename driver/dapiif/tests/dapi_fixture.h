// A printer of the sample model that serves the settings API (VX-C3020),
// installed in a temporary system root, and this module's library attached
// as if it were loaded from the printer's driver folder.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dapi_module.h"
#include "sample_printer.h"
#include "sheet/sheet.h"
#include "vx/module.h"

namespace vx::test {
inline std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}
}  // namespace vx::test

namespace dapitest {

inline constexpr const char16_t* kPrinter = u"API Printer";

class ApiPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    printers_ = std::make_unique<vx::test::SamplePrinters>(u"VX-C3020");
    ASSERT_TRUE(printers_->installed());
    printer_ = printers_->Add(kPrinter);
    ASSERT_NE(printer_, nullptr);
    // The library's own file is the module in the driver folder, so the
    // model files and sibling modules are found beside it.
    vx::SetExecutableWindowsPath(printers_->DriverDir() + u"\\VORDEX_E.DLL");
    Dapi_Attach(nullptr);
  }
  void TearDown() override {
    Dapi_Detach();
    vx::SetExecutableWindowsPath(u"");
    printers_.reset();
  }
  std::unique_ptr<vx::test::SamplePrinters> printers_;
  HANDLE printer_ = nullptr;
};

}  // namespace dapitest

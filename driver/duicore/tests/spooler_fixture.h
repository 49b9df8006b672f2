// A printer of the sample model, reached through the spooler stand-in the
// way applications reach the driver.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "records/devmode.h"
#include "sample_printer.h"
#include "windows.h"
#include "winddiui.h"
#include "winspool.h"

namespace uctest {

class SpoolerDevMode : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed()) << GetLastError();
    printer_ = env_->Add(name_);
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override { env_.reset(); }

  // DocumentPropertiesW with DM_COPY (and DM_MODIFY when `in` is given).
  std::unique_ptr<DocDMode> Properties(const DEVMODEW* in = nullptr, LONG* result = nullptr) {
    auto out = std::make_unique<DocDMode>();
    memset(out.get(), 0xCD, sizeof *out);
    LONG r = DocumentPropertiesW(nullptr, printer_, name_.data(), &out->dmPublic, const_cast<DEVMODEW*>(in),
                                 DM_COPY | (in ? DM_MODIFY : 0));
    if (result) *result = r;
    return out;
  }

  int Caps(WORD capability, void* output = nullptr, const DEVMODEW* dm = nullptr) {
    return DeviceCapabilitiesW(name_.c_str(), u"NUL:", capability, static_cast<LPWSTR>(output), dm);
  }

  // A public-only DEVMODE of another driver with the given fields.
  static DEVMODEW Foreign(DWORD fields) {
    DEVMODEW dm{};
    dm.dmSpecVersion = 0x0401;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields = fields;
    return dm;
  }

  // Reads a printer data value; empty when missing.
  std::vector<BYTE> Data(const char16_t* value) {
    DWORD type = 0, need = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(value), &type, nullptr, 0, &need);
    std::vector<BYTE> v(need);
    if (need && GetPrinterDataW(printer_, const_cast<LPWSTR>(value), &type, v.data(), need, &need) != ERROR_SUCCESS)
      v.clear();
    return v;
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  std::u16string name_ = u"Office";
  HANDLE printer_ = nullptr;
};

}  // namespace uctest

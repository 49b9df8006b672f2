// Stores a printer's device options as a test changes them, through the
// printer's own data, as the Configure page stores them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "records/devoption.h"
#include "records/prndev.h"
#include "winspool.h"

namespace vx::test {

// Opens `printer` with full access, stores its device options as `change`
// edits them, and closes it again, unless `keep` takes the open handle.
inline void SetDeviceOptions(const std::u16string& printer, const std::function<void(DevOption&)>& change,
                             HANDLE* keep = nullptr) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
  DevOption opt{};
  ASSERT_EQ(PrnDev_GetDevOption(h, &opt, nullptr), kPrnDevOk);
  change(opt);
  ASSERT_EQ(PrnDev_SetDevOption(h, &opt), kPrnDevOk);
  if (keep) *keep = h;
  else ClosePrinter(h);
}

}  // namespace vx::test

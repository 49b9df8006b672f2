// One page printed through the application calls, as a test's job: a
// rectangle on one page of printer `printer` (with `dm` when given), and
// what the printer's file port wrote to `out` once the queue has emptied
// (empty when nothing reached the port).  Header only, for tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sample_driver.h"
#include "windows.h"

namespace vx::test {

inline std::vector<uint8_t> PrintOnePageJob(const std::u16string& printer, const std::string& out,
                                            const DEVMODEW* dm = nullptr, const char16_t* document = u"page") {
  std::filesystem::remove(out);
  HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, dm);
  EXPECT_NE(dc, nullptr);
  if (!dc) return {};
  DOCINFOW di{sizeof(DOCINFOW), document, nullptr, nullptr, 0};
  if (StartDocW(dc, &di) > 0) {
    StartPage(dc);
    Rectangle(dc, 100, 100, 500, 500);
    EndPage(dc);
    EndDoc(dc);
  }
  DeleteDC(dc);
  EXPECT_TRUE(vx::tools::WaitForPrinterQueue(printer, 200, 50));
  std::ifstream in(out, std::ios::binary);
  return in ? std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}) : std::vector<uint8_t>{};
}

}  // namespace vx::test

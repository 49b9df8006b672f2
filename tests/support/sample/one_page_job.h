// Jobs of the print tests, each read as a printer reads it: one page
// printed through the application calls (a rectangle on one page of
// printer `printer`, with `dm` when given), and what a printer's file port
// wrote (empty when nothing reached the port).  Header only, for the print
// tests (which link the PCL XL reader).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pxl.h"
#include "sample_driver.h"
#include "windows.h"

namespace vx::test {

// A job file read whole as a printer reads it: a job it would refuse fails
// the test.  Empty when there is no file.
inline std::vector<uint8_t> ReadJobAsPrinter(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> job = in ? std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}) : std::vector<uint8_t>{};
  pxl::JobVisitor reader;
  pxl::Error err;
  EXPECT_TRUE(job.empty() || pxl::ScanJob(job, reader, err))
      << path << ": a printer refuses the job: error at " << err.offset << ": " << err.reason;
  return job;
}

inline std::vector<uint8_t> PrintOnePageJob(const std::u16string& printer, const std::string& out,
                                            const DEVMODEW* dm = nullptr, const char16_t* document = u"page",
                                            const std::function<void()>& beforeDeleteDc = {}) {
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
  if (beforeDeleteDc) beforeDeleteDc();
  DeleteDC(dc);
  EXPECT_TRUE(vx::tools::WaitForPrinterQueue(printer, 200, 50));
  return ReadJobAsPrinter(out);
}

}  // namespace vx::test

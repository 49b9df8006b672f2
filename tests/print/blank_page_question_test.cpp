// A job with a blank page on a printer whose blank-page check is on asks at
// its end whether to print: vxprint of such a document, the question
// answered by a script as a user would.  "No" stops the job and nothing
// reaches the port; "Yes" prints; Escape does not end the question.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mini_pdf.h"
#include "pxl.h"
#include "records/devmode.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "scripted_run.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Two pages of 200 x 200 points: the first filled, the second blank.
std::string TwoPagesSecondBlank() {
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      vx::test::PdfStream("", "0 0 200 200 re f"),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R >>",
      vx::test::PdfStream("", ""),
  };
  return vx::test::PdfOfObjects(objects);
}

// Stores `dm` as the printer's default settings.
bool SetDefaultDevmode(const std::u16string& printer, std::vector<BYTE>& dm) {
  std::u16string name = printer;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, &all)) return false;
  DWORD need = 0;
  GetPrinterW(h, 2, nullptr, 0, &need);
  std::vector<BYTE> info(need ? need : 1);
  bool ok = need && GetPrinterW(h, 2, info.data(), need, &need);
  if (ok) {
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    pi->pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
    pi->pSecurityDescriptor = nullptr;
    ok = SetPrinterW(h, 2, info.data(), 0);
  }
  ClosePrinter(h);
  return ok;
}

TEST(BlankPageQuestion, ScriptedAnswerDecidesTheJob) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-blank-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.prn").string(), doc = (dir / "blank.pdf").string();
  std::ofstream(doc, std::ios::binary) << TwoPagesSecondBlank();
  const std::u16string printer = u"Blank";
  ASSERT_NE(env.Add(printer, vx::WindowsPath(out)), nullptr);

  // The printer checks for pages at least 75% blank.
  std::vector<BYTE> dm = vx::tools::PrinterDevmode(printer);
  ASSERT_FALSE(dm.empty());
  OEMDEV* oem = FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()));
  ASSERT_NE(oem, nullptr);
  oem->bChkBlankRatio = 1;
  oem->nChkBlankRatio = 75;
  OEMDev_SetChecksum(oem);
  ASSERT_TRUE(SetDefaultDevmode(printer, dm));
  dm = vx::tools::PrinterDevmode(printer);
  ASSERT_EQ(+FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()))->bChkBlankRatio, 1);

  const std::u16string command =
      u"\"" + vx::WindowsPath(vx::test::SampleModuleDir() + "/vxprint") + u"\" --printer Blank " + vx::FromUtf8(doc);
  struct Case {
    const char* script;
    bool printed;
    const char* answer;
  } cases[] = {
      // Escape leaves the question open; "No" stops the job.
      {"dialog\nkey 27\npress 7\n", false, "7"},
      {"dialog\npress 6\n", true, "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(out);
    const vx::test::ScriptedRun run = vx::test::RunScripted(command, c.script, dir.string());
    ASSERT_TRUE(run.started);
    vx::tools::WaitForPrinterQueue(printer, 200, 50);
    EXPECT_NE(run.record.find(std::string("dialog\tBlank [Blank Page Check]\t") + c.answer + "\t1"),
              std::string::npos)
        << run.record;
    std::error_code ec;
    const auto size = std::filesystem::file_size(out, ec);
    if (c.printed) {
      EXPECT_EQ(run.exitCode, 0u);
      EXPECT_FALSE(ec);
      EXPECT_GT(ec ? 0 : size, 0u);
      EXPECT_EQ(pxl::RefusalOf(out), "");  // as a printer reads it
    } else {
      EXPECT_TRUE(ec || size == 0) << size;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

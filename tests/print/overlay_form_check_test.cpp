// A job that prints with a host overlay form is checked when it starts: a
// missing form asks the user whether to print anyway, and a form among the
// shared folder's while the printer's shared folder is off stops the job
// with a notice; a stopped job sends nothing to the port.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "one_page_job.h"
#include "records/devmode.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

size_t PrintOnePage(const std::u16string& printer, std::vector<BYTE>& dm, const std::string& out) {
  return vx::test::PrintOnePageJob(printer, out, reinterpret_cast<DEVMODEW*>(dm.data()), u"form").size();
}

// Whether a one-page job had the settings module loaded by the time it
// ended (the printer interface module keeps what it loaded until its DC goes).
bool JobLoadsSettingsModule(const std::u16string& printer, std::vector<BYTE>& dm) {
  HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  EXPECT_NE(dc, nullptr);
  if (!dc) return false;
  DOCINFOW di{sizeof(DOCINFOW), u"form", nullptr, nullptr, 0};
  if (StartDocW(dc, &di) > 0) {
    StartPage(dc);
    Rectangle(dc, 100, 100, 500, 500);
    EndPage(dc);
    EndDoc(dc);
  }
  const bool loaded = GetModuleHandleW(u"VORDEX_U.DLL") != nullptr;
  DeleteDC(dc);
  EXPECT_TRUE(vx::tools::WaitForPrinterQueue(printer, 200, 50));
  return loaded;
}

void SetValue(HKEY key, const char16_t* name, DWORD v) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
}

TEST(OverlayFormCheck, MissingAndSharedFormsAtJobStart) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-form-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.prn").string();
  const std::u16string printer = u"Form Printer";
  ASSERT_NE(env.Add(printer, vx::WindowsPath(out)), nullptr);
  // A form file, registered as the shared folder's only form.
  const std::string formPath = (dir / "letter.vfm").string();
  {
    std::vector<char> header(96, 0);
    std::memcpy(header.data(), "VFM1\x01\x00\x60\x00", 8);
    std::ofstream(formPath, std::ios::binary).write(header.data(), header.size());
  }
  std::vector<BYTE> dm = vx::tools::PrinterDevmode(printer);
  ASSERT_FALSE(dm.empty());
  OEMDEV* oem = FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()));
  ASSERT_NE(oem, nullptr);

  // Without an overlay the job prints and nothing is asked: nothing of the
  // job needs the settings module, so it is not loaded.
  vx::ui::ResetScript();
  ASSERT_EQ(GetModuleHandleW(u"VORDEX_U.DLL"), nullptr);
  EXPECT_FALSE(JobLoadsSettingsModule(printer, dm));
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  EXPECT_GT(PrintOnePage(printer, dm, out), 0u);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());

  HKEY user = vx::test::OpenPrinterUserKey(printer, KEY_ALL_ACCESS);
  ASSERT_NE(user, nullptr);
  const std::u16string form = vx::WindowsPath(formPath);
  RegSetValueExW(user, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE*>(form.c_str()),
                 static_cast<DWORD>((form.size() + 1) * 2));
  SetValue(user, u"FormCount", 1);
  SetValue(user, u"SharedFormCount", 1);
  RegCloseKey(user);

  // Printing with host form -1 (none): the question; No stops the job.
  oem->nOverlay_Switch_op = 2;
  oem->nFormListPos = -1;
  oem->nFormListPos2p = -1;
  OEMDev_SetChecksum(oem);
  vx::ui::ResetScript();
  vx::ui::AnswerMessageBox(IDNO);
  EXPECT_EQ(PrintOnePage(printer, dm, out), 0u);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"The overlay form of this job cannot be found. Do you want to print anyway?");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
  // The settings module asks it; Yes prints.
  vx::ui::ResetScript();
  vx::ui::AnswerMessageBox(IDYES);
  EXPECT_TRUE(JobLoadsSettingsModule(printer, dm));
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);

  // The shared folder's form while the printer's shared folder is off: the
  // notice, and nothing reaches the port.
  oem->nFormListPos = 0;
  OEMDev_SetChecksum(oem);
  vx::ui::ResetScript();
  EXPECT_EQ(PrintOnePage(printer, dm, out), 0u);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, u"VX-C Series");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text,
            u"The job was not printed. The overlay form lies in the shared form folder, which is not in use.");
  EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace

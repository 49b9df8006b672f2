// A colour mode the administrator fixes for a printer through the settings
// export the installer calls: the printer's next job prints in that mode,
// and the document sheet keeps it, also for an application that asks for
// colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "doc_sheet_session.h"
#include "one_page_job.h"
#include "records/devmode.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;
typedef int(WINAPI* TransferFn)(LPCSTR, LPCSTR);

constexpr auto kQualityTab = static_cast<S::Tab>(6);
constexpr int kSelectColor = 1833;

bool Has(const std::vector<uint8_t>& job, const std::string& text) {
  return std::search(job.begin(), job.end(), text.begin(), text.end()) != job.end();
}

TEST(FixedColour, GrayscaleHoldsInTheJobAndOnTheQualityPage) {
  vx::ui::ResetScript();
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vx-fixed-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.prn").string();
  DocSheetSession session(u"VX-C4030", nullptr, vx::WindowsPath(out));
  ASSERT_TRUE(session.ready());
  ASSERT_TRUE(Has(vx::test::PrintOnePageJob(session.name(), out), "RENDERMODE=COLOR")) << "the model's default";

  HMODULE ui = LoadLibraryW((session.DriverDir() + u"\\VORDEX_U.DLL").c_str());
  ASSERT_NE(ui, nullptr);
  auto fix = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(ui, "ZUDEROV_FixSetting")));
  ASSERT_NE(fix, nullptr);
  std::ofstream(dir / "fix.ini") << "[FixSetting]\r\nSelectColor=Grayscale\r\n";
  EXPECT_EQ(fix(vx::ToAnsi(session.name()).c_str(), vx::ToAnsi(vx::WindowsPath((dir / "fix.ini").string())).c_str()),
            0);
  FreeLibrary(ui);

  const std::vector<uint8_t> job = vx::test::PrintOnePageJob(session.name(), out);
  EXPECT_TRUE(Has(job, "RENDERMODE=GRAYSCALE"));
  EXPECT_FALSE(Has(job, "RENDERMODE=COLOR"));

  // An application's settings that ask for colour: the sheet shows the
  // fixed mode, offers no other and hands it back.
  std::unique_ptr<DocDMode> in = session.Defaults();
  EXPECT_EQ(in->oemDev.nColorMode, 1) << "the printer's defaults";
  in->oemDev.nColorMode = 0;
  OEMDev_SetChecksum(&in->oemDev);
  auto got = std::make_unique<DocDMode>();
  session.Run(
      kQualityTab, got.get(),
      [&](HWND sheet, HWND page) {
        EXPECT_EQ(S::Text(page, kSelectColor), u"Gray Scale");
        EXPECT_FALSE(S::Enabled(page, kSelectColor));
        vx::ui::Press(IDOK)(sheet);
      },
      in.get());
  EXPECT_EQ(got->oemDev.nColorMode, 1);
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  vx::ui::ResetScript();
}

}  // namespace

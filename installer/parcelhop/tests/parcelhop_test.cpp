// The elevation stub over stand-in runners: the shell's "runas" start with
// the argument text unchanged, the exit code of each ending, and one launch
// however often the dialog paints.
#include <filesystem>

#include "../../common/tests/inst_fixture.h"
#include "dlg_parcelhop.h"
#include "elevated_launch.h"
#include "vx/process.h"
#include "vx/shell.h"
#include "vx/ui_script.h"

namespace ui = vx::ui;

namespace {

// Paints twice as soon as it exists, as an uncovered window would.
class TwicePainted : public parcelhop::DlgParcelhopC {
 protected:
  BOOL OnInitDialog() override {
    const BOOL r = DlgParcelhopC::OnInitDialog();
    SendMessageW(m_hWnd, WM_PAINT, 0, 0);
    SendMessageW(m_hWnd, WM_PAINT, 0, 0);
    return r;
  }
};

class Parcelhop : public InstTest {
 protected:
  void SetUp() override {
    InstTest::SetUp();
    ui::ResetScript();
    std::filesystem::create_directories(Path("bin"));
    parcelhop::Launch() = {};
    parcelhop::Launch().directory = WinPath("bin") + "\\";
    parcelhop::Launch().parameters = "C:\\pkg\\p.pck /skipconf /indivuser=\"A  B\"";
    vx::SetProcessStartHandler([this](const vx::ProcessStart& s) {
      starts_.push_back(s);
      return vx::StartAnswer::StandIn(runnerExit_);
    });
  }
  void TearDown() override {
    vx::SetProcessStartHandler(nullptr);
    vx::SetElevationHandler(nullptr);
    ui::ResetScript();
    InstTest::TearDown();
  }
  std::vector<vx::ProcessStart> starts_;
  DWORD runnerExit_ = 0;
};

TEST_F(Parcelhop, LaunchEndsWithTheRunnersAnswer) {
  const struct {
    bool runnerThere;
    bool consent;
    int exitCode;
    size_t starts;
  } cases[] = {
      {true, true, 0, 1},
      {true, false, ERROR_CANCELLED, 0},  // elevation refused
      {false, true, ERROR_FILE_NOT_FOUND, 0},
  };
  for (const auto& c : cases) {
    starts_.clear();
    std::filesystem::remove(Path("bin/Parcelrun.exe"));
    if (c.runnerThere) Put(Path("bin/Parcelrun.exe"), "MZ");
    std::vector<std::u16string> verbs;
    vx::SetElevationHandler([&](const vx::ShellRequest& r) {
      verbs.push_back(r.verb);
      return c.consent;
    });
    parcelhop::Launch().lastResult = -5;
    parcelhop::ElevatedLaunchC launch;
    EXPECT_EQ(launch.Run(), c.exitCode == 0 ? TRUE : FALSE);
    EXPECT_EQ(parcelhop::Launch().lastResult, c.exitCode) << c.runnerThere << c.consent;
    ASSERT_EQ(starts_.size(), c.starts);
    if (c.runnerThere) {
      EXPECT_EQ(verbs, std::vector<std::u16string>{u"runas"});
    }
  }
  // The runner sees the argument text character for character, elevated,
  // started in the stub's folder.
  Put(Path("bin/Parcelrun.exe"), "MZ");
  vx::SetElevationHandler([](const vx::ShellRequest&) { return true; });
  starts_.clear();
  runnerExit_ = 7;
  parcelhop::ElevatedLaunchC launch;
  EXPECT_TRUE(launch.Run());
  EXPECT_EQ(parcelhop::Launch().lastResult, 7);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(vx::ToAnsi(starts_[0].command_line),
            "\"" + WinPath("bin") + "\\Parcelrun.exe\" C:\\pkg\\p.pck /skipconf /indivuser=\"A  B\"");
  EXPECT_TRUE(starts_[0].elevated);
}

TEST_F(Parcelhop, OnePaintOneLaunch) {
  Put(Path("bin/Parcelrun.exe"), "MZ");
  vx::SetElevationHandler([](const vx::ShellRequest&) { return true; });
  TwicePainted dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(starts_.size(), 1u);
  // Unpainted and cancelled: nothing starts.
  starts_.clear();
  parcelhop::DlgParcelhopC cancelled;
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_TRUE(starts_.empty());
}

}  // namespace

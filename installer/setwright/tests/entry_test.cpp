// The program's entry function in this process: the operation runs inside
// the dialog's initialisation, which closes itself with OK; log lines come
// from the program's string table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app.h"
#include "log/install_log.h"
#include "resource.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

// Runs the installer's entry function inside the test process and checks its exit codes, the
// dialog records it leaves and the exact bytes of its log. Each test gets its own temporary system
// root with the log path inside it. The log object and the dialog list are reached through global
// accessors, so the fixture detaches the log afterwards and the dialog test counts from a starting
// value.
class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    log_ = root_->path() + "/log.txt";
  }
  void TearDown() override {
    // Detach the log before the root goes, or the shared log object would keep naming a file under
    // it.
    inst::Log().SetFile("");
    root_.reset();
  }
  std::string WinLog() const { return vx::ToAnsi(vx::WindowsPath(log_)); }
  std::string LogBytes() const {
    // Binary mode keeps the \r\n pairs that the expectations spell out.
    std::ifstream in(log_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::string log_;
};

TEST_F(Entry, OperationRunsInTheDialogThatClosesItself) {
  const size_t before = vx::ui::Dialogs().size();
  EXPECT_EQ(setwright::SetwrightMain({"/D", "VX-C Series", "/log=" + WinLog()}), 129);
  ASSERT_EQ(vx::ui::Dialogs().size(), before + 1);
  const vx::ui::DialogRecord& d = vx::ui::Dialogs().back();
  EXPECT_EQ(d.caption, u"Setwright");
  EXPECT_EQ(d.result, IDOK);
  EXPECT_EQ(LogBytes(), "The driver [VX-C Series], to be deleted, is not installed.\r\n");
  // No mode: the dialog runs all the same and the run fails.
  EXPECT_EQ(setwright::SetwrightMain({}), 255);
  EXPECT_EQ(vx::ui::Dialogs().size(), before + 2);
}

TEST_F(Entry, LinesFromTheStringTable) {
  inst::Log().SetFile(WinLog().c_str());
  inst::Log().WriteId(IDS_SETTING_PRINTER_INFO);
  // The text before it ends without a line break, so this one completes the same log line.
  inst::Log().WriteId(IDS_SUCCEEDED);
  // Adds nothing to the expected bytes, even with three arguments given.
  inst::Log().WriteId(IDS_SETTINGS_DEBUG, "a", "b", "c");
  inst::Log().WriteId(IDS_PRINTER_ADD_FAILED, "Office", 1801);
  inst::Log().WriteId(IDS_TCPIP_CONFIG_FAILED, "IP_10.0.0.5");
  inst::Log().WriteId(IDS_PORT_ADDED, "IP_10.0.0.5");
  EXPECT_EQ(LogBytes(),
            "Setting printer-info: Succeeded\r\n"
            "Failed in addition of  printer [Office]. ErrorCode=1801\r\n"
            "ERROR: Failed in configuration of TCP/IP Port [IP_10.0.0.5]; the port keeps the settings it was made "
            "with.\r\n"
            "A new port [IP_10.0.0.5] is added.\r\n");
}

}  // namespace

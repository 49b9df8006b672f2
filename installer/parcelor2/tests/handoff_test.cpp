// Handing a phase to the elevated runner, over a stand-in stub: the command
// it gets, the codes the Execute dialog receives for each way the stub ends,
// and the hand-back files removed before the start and after reading.
#include <filesystem>

#include "exec/exec_inst.h"
#include "handback/handback_files.h"
#include "package_fixture.h"
#include "vx/process.h"

namespace {

class HandOff : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    std::filesystem::create_directories(Path("bin"));
    inst::ExecInstC::SetProgramFolder(WinPath("bin"));
    exec_ = std::make_unique<inst::ExecInstC>();
    exec_->SetPackageFolder(WinDir());
    exec_->SetProgramArguments("C:\\pkg\\p.pck /log=\"C:\\a b\\l.txt\"");
    exec_->SetReportThread(GetCurrentThreadId());
  }
  void TearDown() override {
    vx::SetProcessStartHandler(nullptr);
    exec_.reset();
    inst::ExecInstC::SetProgramFolder("");
    PackageTest::TearDown();
  }
  // The codes posted so far.
  static std::vector<int> Codes() {
    std::vector<int> codes;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message == inst::kProgressMessage) codes.push_back(static_cast<int>(m.wParam));
    return codes;
  }
  std::unique_ptr<inst::ExecInstC> exec_;
};

TEST_F(HandOff, CodesForEachEndOfTheStub) {
  struct Case {
    const char* what;
    int phase;
    bool starts;
    DWORD exitCode;
    const char* screen;  // what the runner recorded
    bool reboot;         // the runner asked for a restart
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"stub missing, phase 0", 0, false, 0, nullptr, false, {11, 2}},
      {"stub missing, phase 1", 1, false, 0, nullptr, false, {0, 11, 2}},
      {"elevation refused, phase 0", 0, true, ERROR_CANCELLED, nullptr, false, {17, 11, 2}},
      {"elevation refused, phase 1", 1, true, ERROR_CANCELLED, nullptr, false, {17, 0, 11, 2}},
      {"runner start-up failed", 1, true, 1, nullptr, false, {17, 0, 11, 2}},
      {"driver deleted", 0, true, 0, "PPARAM_1=7\r\nWPARAM_1=0\r\nPPARAM_2=8\r\nWPARAM_2=0\r\n", true, {7, 8, 17, 13}},
      // No restart: the runner went on into the second phase itself.
      {"no restart", 0, true, 0, "PPARAM_1=7\r\nWPARAM_1=0\r\nPPARAM_2=12\r\nWPARAM_2=0\r\n", false, {7, 12, 17, 1, 2}},
      {"second phase", 1, true, 0, "PPARAM_1=3\r\nWPARAM_1=1\r\nPPARAM_2=4\r\nWPARAM_2=1\r\n", false, {3, 4, 17, 1, 2}},
  };
  for (const Case& c : cases) {
    // What an earlier run left is gone before the stub starts.
    Put(Path("QVScreen.ini"), "[PARAM]\r\nPPARAM_1=9\r\nWPARAM_1=0\r\n");
    Put(Path("QVprtPrp2.ini"), "[DEFAULT_PRINTER]\r\nPRINTER_NAME=Old\r\n");
    Put(Path("bin/Parcelor2.ini"), "[Reboot]\r\nReboot=1\r\n");
    std::vector<vx::ProcessStart> starts;
    bool staleSeen = false;
    vx::SetProcessStartHandler([&](const vx::ProcessStart& s) {
      if (!c.starts) return vx::StartAnswer::Fail(ERROR_FILE_NOT_FOUND);
      starts.push_back(s);
      return vx::StartAnswer::StandIn(c.exitCode, [&, c]() -> DWORD {
        staleSeen = std::filesystem::exists(Path("QVScreen.ini")) || std::filesystem::exists(Path("QVprtPrp2.ini")) ||
                    std::filesystem::exists(Path("bin/Parcelor2.ini"));
        if (c.screen) Put(Path("QVScreen.ini"), std::string("[PARAM]\r\n") + c.screen);
        if (c.reboot) Put(Path("bin/Parcelor2.ini"), "[Reboot]\r\nReboot=1\r\n");
        return c.exitCode;
      });
    });
    Codes();
    exec_->ClearCancel();
    exec_->HandOff(c.phase);
    EXPECT_EQ(Codes(), c.codes) << c.what;
    EXPECT_FALSE(staleSeen) << c.what;
    for (const char* left : {"QVScreen.ini", "QVprtPrp2.ini", "QVpsnInfo2.ini", "bin/Parcelor2.ini"})
      EXPECT_FALSE(std::filesystem::exists(Path(left))) << c.what << " " << left;
    ASSERT_EQ(starts.size(), c.starts ? 1u : 0u) << c.what;
    if (c.starts) {
      // The stub from the programs' folder, the command as the stub expects it.
      EXPECT_EQ(vx::ToAnsi(starts[0].application), WinPath("bin") + "\\Parcelhop.exe");
      EXPECT_EQ(vx::ToAnsi(starts[0].command_line), "Parcelhop.exe C:\\pkg\\p.pck /log=\"C:\\a b\\l.txt\"");
      EXPECT_EQ(vx::ToAnsi(starts[0].directory), WinDir());
    }
  }
}

TEST_F(HandOff, ChosenIndividualUserGoesToTheRunner) {
  std::string command;
  vx::SetProcessStartHandler([&](const vx::ProcessStart& s) {
    command = vx::ToAnsi(s.command_line);
    return vx::StartAnswer::StandIn(0);
  });
  inst::ExecInstC::SetIndividualUser("A  B");
  exec_->HandOff(1);
  EXPECT_EQ(command, "Parcelhop.exe C:\\pkg\\p.pck /log=\"C:\\a b\\l.txt\" /indivuser=\"A  B\"");
  // Whatever the typed name holds, the runner gets it as one argument.
  for (const std::string name : {"Jo \"J\" Smith", "A\\\"B", "ends in\\", "x\" /skipconf \""}) {
    inst::ExecInstC::SetIndividualUser(name);
    exec_->HandOff(1);
    const std::vector<std::u16string> args = vx::SplitCommandLine(vx::FromAnsi(command));
    ASSERT_EQ(args.size(), 4u) << command;
    EXPECT_EQ(vx::ToAnsi(args[3]), "/indivuser=" + name) << command;
  }
  inst::ExecInstC::SetIndividualUser("");
}

TEST_F(HandOff, DefaultPrinterRecordContinuesTheRunnersLog) {
  Put(Path("runner.log"), "runner line\r\n");
  const struct {
    std::string record;
    bool applied;
  } cases[] = {
      {"", false},
      {"[DEFAULT_PRINTER]\r\nPRINTER_NAME=\r\n", false},
      {"[DEFAULT_PRINTER]\r\nPRINTER_NAME=Missing Printer\r\n[LOG_FILE]\r\nLOG_FILE_NAME=" + WinPath("runner.log") + "\r\n",
       true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(Path("QVprtPrp2.ini"));
    if (!c.record.empty()) Put(Path("QVprtPrp2.ini"), c.record);
    EXPECT_EQ(inst::ApplyDefaultPrinterRecord(WinDir()), c.applied) << c.record;
  }
  // The default printer's lines follow the runner's own.
  inst::Log().SetFile("");
  const std::string log = Bytes(Path("runner.log"));
  EXPECT_EQ(log.rfind("runner line\r\n", 0), 0u);
  EXPECT_GT(log.size(), std::string("runner line\r\n").size()) << log;
}

}  // namespace

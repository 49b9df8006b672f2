// The target system's printers as the package programs list them, the
// driver test and the default printer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "log/install_log.h"
#include "sample_printer.h"
#include "target/printer_port_list.h"
#include "test_ports.h"
#include "utils/inst_utils.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace {

// File scope, because a window procedure is a plain function with no way to the fixture.
// DefaultPrinter sets it to zero once its window stands, so the count holds only that test's own
// changes.
int g_iniChanges = 0;
LRESULT CALLBACK Listener(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_WININICHANGE) ++g_iniChanges;
  return DefWindowProcW(w, m, wp, lp);
}

// Each test gets its own set of sample printers and a log file under their root. printers_ comes
// first in SetUp because the log path is built from its root, and the log is let go before
// printers_ is reset in TearDown.
class Targets : public ::testing::Test {
 protected:
  void SetUp() override {
    printers_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(printers_->installed());
    vx::DeclareSupportedWindows(6, 2);
    vx::SetSysSetting("computer.name", "PC7");
    // The build is chosen before GetOSCode, whose result is dropped: the call is made for its
    // effect. PortKinds repeats the pair after each change of the os settings.
    inst::SetOSCodeBuild(inst::OSCodeBuild::kPackagePrograms);
    inst::GetOSCode();
    log_ = printers_->root().path() + "/log.txt";
    // log_ stays a path of the host for the ifstream in LogText, while the log itself is given the
    // Windows form of the same file.
    inst::Log().SetFile(vx::ToAnsi(vx::WindowsPath(log_)).c_str());
  }
  void TearDown() override {
    inst::Log().SetFile("");
    printers_.reset();
  }
  std::string LogText() const {
    // Binary mode keeps the \r\n pairs, which the expected texts spell out. A log that was never
    // written reads as an empty string.
    std::ifstream in(log_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Device() {
    char buf[512] = {};
    // The entry has the form name,driver,port and comes back empty when there is none. Tests
    // compare the name with its comma, so "alpha," cannot match a longer name such as "alpha2".
    GetProfileStringA("windows", "device", "", buf, sizeof buf);
    return buf;
  }
  // Five printers, one of them a connection. Usb is the one the port list must leave out, so the
  // list is expected to hold four. The function returns void because ASSERT_TRUE needs that.
  void AddNetworkPrinters() {
    vx::test::AddTcpPort(u"IP_10.0.0.5", u"10.0.0.5");
    vx::test::AddLocalPort(u"\\\\srv\\q");
    ASSERT_TRUE(printers_->Add(u"Office", u"IP_10.0.0.5"));
    ASSERT_TRUE(printers_->Add(u"web", u"http://srv:631/printers/web"));
    ASSERT_TRUE(printers_->Add(u"Shared", u"\\\\srv\\q"));
    ASSERT_TRUE(printers_->Add(u"Usb", u"USB001"));
    // A writable array, since AddPrinterConnectionA takes a non-const string. PC7 is the computer
    // name given in SetUp, so this connects to the Office printer added above.
    char connection[] = "\\\\PC7\\Office";
    ASSERT_TRUE(AddPrinterConnectionA(connection));
  }
  std::unique_ptr<vx::test::SamplePrinters> printers_;
  std::string log_;
};

TEST_F(Targets, PrintersByTheKindOfTheirPort) {
  AddNetworkPrinters();
  inst::PrinterPortListC list;
  list.Load();
  ASSERT_EQ(list.Count(), 4);
  // In name order, whatever the case of the letters.
  const struct {
    const char* name;
    // 0 is a TCP/IP port, 1 an Internet port and 2 a share. The connection counts as a share as
    // well, and only its connection field tells it from the printer Shared.
    int kind;
    int connection;
    // Null means the text is not compared as a whole; the connection's port is checked by its
    // beginning after the loop.
    const char* portText;
    const char* typeText;
  } expected[] = {
      {"\\\\PC7\\Office", 2, 1, nullptr, "Shared Printer"},
      {"Office", 0, 0, "IP_10.0.0.5", "Standard TCP/IP Port"},
      {"Shared", 2, 0, "\\\\srv\\q", "Shared Printer"},
      {"web", 1, 0, "http://srv:631/printers/web", "Internet Port"},
  };
  // The connection comes first only if case is folded the right way: a backslash (5Ch) sorts
  // before o (6Fh) but after O (4Fh), so a plain byte comparison would put Office and Shared ahead
  // of it.
  for (int i = 0; i < 4; ++i) {
    const inst::PrinterPortEntry* e = list.GetAt(i);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->printer->pPrinterName, expected[i].name);
    EXPECT_EQ(e->portKind, expected[i].kind) << expected[i].name;
    EXPECT_EQ(e->connection, expected[i].connection) << expected[i].name;
    if (expected[i].portText) {
      EXPECT_EQ(e->portText, expected[i].portText);
    }
    EXPECT_EQ(list.GetPortTypeText(i), expected[i].typeText) << expected[i].name;
  }
  // rfind with position 0 looks only at the start of the text, so a result of 0 means "begins
  // with".
  EXPECT_EQ(list.GetAt(0)->portText.rfind("\\\\PC7\\", 0), 0u) << list.GetAt(0)->portText;
  EXPECT_EQ(inst::PrinterPortListC::GetInternetPortKind("\\\\http://srv\\q"), 3);
  EXPECT_EQ(inst::PrinterPortListC::GetInternetPortKind("\\\\HTTP://srv\\q"), 1);

  // The default printer's place in name order.
  WriteProfileStringA("windows", "device", "Office,VX-C Series,IP_10.0.0.5");
  // The index is read after a new Load. It must be 1 and not 0: \\PC7\Office stands at 0 and ends
  // in the same word, but only the whole name counts.
  list.Load();
  EXPECT_EQ(list.DefaultIndex(), 1);
  // A default printer the list leaves out.
  WriteProfileStringA("windows", "device", "Usb,VX-C Series,USB001");
  list.Load();
  EXPECT_EQ(list.DefaultIndex(), -1);

  // The driver filter: the driver or one of its other names, any case.
  inst::PrinterPortListC filtered;
  // The names are set before Load, which applies them. The second name is added to the first and
  // does not replace it; one match is enough, so all four printers come back, the connection
  // included.
  filtered.SetDriverName("Another Driver");
  filtered.Load();
  EXPECT_EQ(filtered.Count(), 0);
  filtered.AddOtherDriverName("vx-c SERIES");
  filtered.Load();
  EXPECT_EQ(filtered.Count(), 4);
}

TEST(PortKinds, ByMonitorAndSystem) {
  vx::test::TempSysRoot root;
  vx::DeclareSupportedWindows(6, 2);
  const struct {
    const char *major, *minor, *arch;
    // Null stands for a port without a monitor name. System 4.0 takes that and LPR Port but
    // refuses tcpmon.dll; 5.1 does the reverse. For an Internet Port monitor the printer's name
    // then decides between kinds 1 and 3.
    const char* monitor;
    const char* printer;
    bool accepted;
    int kind;
  } cases[] = {
      {"4", "0", "x86", "LPR Port", "P", true, 0},
      {"4", "0", "x86", nullptr, "P", true, 0},
      {"4", "0", "x86", "TCPMON.DLL", "P", false, -1},
      {"5", "1", "x86", "tcpmon.dll", "P", true, 0},
      {"5", "1", "x86", "LPR Port", "P", false, -1},
      {"5", "1", "x86", nullptr, "P", false, -1},
      {"6", "1", "x64", "Internet Port", "\\\\http://srv\\q", true, 3},
      {"6", "1", "x64", "INTERNET PORT", "web", true, 1},
      {"6", "1", "x64", "Local Port", "P", false, -1},
  };
  for (const auto& c : cases) {
    vx::SetSysSetting("os.major", c.major);
    vx::SetSysSetting("os.minor", c.minor);
    vx::SetSysSetting("os.arch", c.arch);
    inst::SetOSCodeBuild(inst::OSCodeBuild::kPackagePrograms);
    inst::GetOSCode();
    // 99 is no valid result, so a refused port passes only if GetPortKind really writes -1.
    int kind = 99;
    EXPECT_EQ(inst::PrinterPortListC::GetPortKind(c.monitor, c.printer, &kind), c.accepted)
        << c.major << "." << c.minor << " " << (c.monitor ? c.monitor : "(none)");
    EXPECT_EQ(kind, c.kind) << c.major << "." << c.minor << " " << (c.monitor ? c.monitor : "(none)");
  }
}

TEST(SharePath, Texts) {
  // Two leading backslashes are needed, and the characters < > and | are refused. The empty text
  // and the bare backslashes pass, so a true result does not mean that a server and a share are
  // named.
  const struct {
    const char* text;
    bool share;
  } cases[] = {
      {"\\\\srv\\q", true}, {"\\\\srv\\q-2", true}, {"\\\\srv\\q<1>", false}, {"\\srv\\q", false},
      {"", true},           {"\\\\", true},         {"\\\\a b\\c_d.e~(1)", true}, {"USB001", false},
      {"\\\\srv\\q|x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(inst::IsSharePath(c.text), c.share) << c.text;
  // Null is checked apart from the table because it differs from the empty text, which is
  // accepted.
  EXPECT_FALSE(inst::IsSharePath(nullptr));
}

TEST_F(Targets, DefaultPrinter) {
  vx::test::AddTcpPort(u"IP_10.0.0.5", u"10.0.0.5");
  ASSERT_TRUE(printers_->Add(u"Zeta", u"IP_10.0.0.5"));
  ASSERT_TRUE(printers_->Add(u"alpha", u"IP_10.0.0.5"));
  ASSERT_TRUE(printers_->Add(u"Usb", u"USB001"));
  char connection[] = "\\\\PC7\\Zeta";
  ASSERT_TRUE(AddPrinterConnectionA(connection));
  WNDCLASSW wc{};
  wc.lpfnWndProc = Listener;
  wc.lpszClassName = u"IniListener";
  RegisterClassW(&wc);
  // No parent, so this is a top-level window; messages broadcast to the system's windows do not go
  // to child windows.
  HWND listener = CreateWindowExW(0, u"IniListener", u"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
  ASSERT_NE(listener, nullptr);
  g_iniChanges = 0;

  // No name: the first listed printer in name order, whatever the case.
  DeletePrinterConnectionA(connection);
  EXPECT_TRUE(inst::SelectDefaultPrinter(nullptr));
  EXPECT_EQ(Device().rfind("alpha,", 0), 0u) << Device();
  // The test runs no message loop, so the change has to arrive as a sent message before
  // SelectDefaultPrinter returns.
  EXPECT_EQ(g_iniChanges, 1);
  // A printer on a port the list leaves out can be the default all the same.
  EXPECT_TRUE(inst::SelectDefaultPrinter("Usb"));
  EXPECT_EQ(Device().rfind("Usb,", 0), 0u) << Device();
  ASSERT_TRUE(AddPrinterConnectionA(connection));
  EXPECT_TRUE(inst::SelectDefaultPrinter("\\\\PC7\\Zeta"));
  EXPECT_EQ(Device().rfind("\\\\PC7\\Zeta,", 0), 0u) << Device();
  WCHAR current[256] = {};
  // The size counts characters, not bytes, and the call overwrites it with the length it used.
  // That is why it is set to 256 again before the second query.
  DWORD size = 256;
  ASSERT_TRUE(GetDefaultPrinterW(current, &size));
  EXPECT_EQ(std::u16string(current), u"\\\\PC7\\Zeta");
  EXPECT_FALSE(inst::SelectDefaultPrinter("Missing"));
  size = 256;
  ASSERT_TRUE(GetDefaultPrinterW(current, &size));
  EXPECT_EQ(std::u16string(current), u"\\\\PC7\\Zeta");
  // Four calls but three changes: the failed one for Missing leaves the default as it was and
  // announces nothing.
  EXPECT_EQ(g_iniChanges, 3);
  EXPECT_EQ(LogText(),
            "********** Setting Default Printer **********\r\n"
            "Printer Name: alpha\r\n"
            "Default printer settings were configured successfully.\r\n"
            "********** Setting Default Printer **********\r\n"
            "Printer Name: Usb\r\n"
            "Default printer settings were configured successfully.\r\n"
            "********** Setting Default Printer **********\r\n"
            "Printer Name: \\\\PC7\\Zeta\r\n"
            "Default printer settings were configured successfully.\r\n"
            "********** Setting Default Printer **********\r\n"
            "Printer Name: Missing\r\n"
            "ERROR: No printer has been installed.\r\n");
  DestroyWindow(listener);
}

TEST_F(Targets, NoPrinterAtAll) {
  // With no printers at all, even a named printer gives success, and the log line has no ERROR
  // mark and no printer name. Compare Missing in DefaultPrinter, which fails because other
  // printers exist.
  EXPECT_TRUE(inst::SelectDefaultPrinter("Office"));
  EXPECT_EQ(LogText(), "********** Setting Default Printer **********\r\nNo printer has been installed.\r\n");
}

TEST_F(Targets, DriverInstalledForTheRunningSystem) {
  // As the 32-bit package program on 64-bit Windows: the x64 driver counts.
  vx::DeclareProcess32Bit(true);
  const bool found = inst::IsDriverInstalled("vx-c SERIES");
  const bool other = inst::IsDriverInstalled("Another Driver");
  vx::DeclareProcess32Bit(false);
  EXPECT_TRUE(found);
  EXPECT_FALSE(other);
}

}  // namespace

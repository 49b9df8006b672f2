// The installation library's platform routines: OS code and class from the
// machine's version settings, the library context, the restart request,
// reading INI values, removing drivers and printers, and the "Spooler"
// service on a scaled clock.
#include <chrono>

#include "inst_fixture.h"
#include "sample_printer.h"
#include "jxlib/jx_lib.h"
#include "vx/services.h"
#include "vx/sysroot.h"
#include "vx/timescale.h"
#include "windows.h"
#include "secext.h"
#include "winspool.h"
#include "winsvc.h"

namespace {

class JXLib : public InstTest {};

TEST_F(JXLib, OSCodeAndClassFromTheVersionSettings) {
  struct Case {
    const char *name, *major, *minor, *arch, *product;
    int code, osClass;
    const char* environment;
  } cases[] = {
      {"XP x64", "5", "2", "x64", "1", 0x801100, 7, "Windows x64"},
      {"2003 x64", "5", "2", "x64", "3", 0x802100, 8, "Windows x64"},
      {"2003 x86", "5", "2", "x86", "3", 0x2100, 5, "Windows NT x86"},
      {"10 x64", "10", "0", "x64", "1", 0x804100, 9, "Windows x64"},
      {"10 x86", "10", "0", "x86", "1", 0x4100, 6, "Windows NT x86"},
      {"ARM64", "10", "0", "arm64", "1", 0x804100, 9, "Windows x64"},
      {"XP", "5", "1", "x86", "1", 0x1100, 4, "Windows NT x86"},
      {"2000", "5", "0", "x86", "1", 0x900, 3, "Windows NT x86"},
      {"NT 4.0", "4", "0", "x86", "1", 0x500, 2, "Windows NT x86"},
      {"5.3", "5", "3", "x86", "1", 0x8100, 7, "Windows x64"},
      {"5.2 ARM64", "5", "2", "arm64", "1", 0, 0, "Windows 4.0"},
  };
  for (const Case& c : cases) {
    vx::SetSysSetting("os.major", c.major);
    vx::SetSysSetting("os.minor", c.minor);
    vx::SetSysSetting("os.arch", c.arch);
    vx::SetSysSetting("os.product", c.product);
    inst::JXforgetOSCode();
    EXPECT_EQ(inst::JXgetOSCode(), c.code) << c.name;
    EXPECT_EQ(inst::GetOSClass(c.code), c.osClass) << c.name;
    EXPECT_STREQ(inst::ClassEnvironment(c.osClass), c.environment) << c.name;
  }
  // A code of 0 is not kept: the next call computes again.
  vx::SetSysSetting("os.arch", "x64");
  EXPECT_EQ(inst::JXgetOSCode(), 0x801100);
  // Driver versions and the thresholds between the 9x codes.
  EXPECT_EQ(inst::ClassDriverVersion(0), 0);
  EXPECT_EQ(inst::ClassDriverVersion(2), 2);
  EXPECT_EQ(inst::ClassDriverVersion(9), 3);
  EXPECT_EQ(inst::GetOSClass(13), 0);
  EXPECT_EQ(inst::GetOSClass(17), 1);
  EXPECT_EQ(inst::GetOSClass(0xF0F0), 7);
}

TEST_F(JXLib, OwnerWindowFallsBackToTheDesktop) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"JXOwnerTest";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"JXOwnerTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  inst::JXsetOwnerWindow(w);
  EXPECT_EQ(inst::JXgetOwnerWindow(), w);
  DestroyWindow(w);
  EXPECT_EQ(inst::JXgetOwnerWindow(), GetDesktopWindow());
  inst::JXsetLastError(5);
  EXPECT_EQ(inst::JXgetLastError(), 5u);
}

TEST_F(JXLib, RebootIsAskedForWithThePrivilege) {
  vx::SetSysSetting("os.major", "10");
  vx::SetSysSetting("os.arch", "x64");
  inst::JXforgetOSCode();
  EXPECT_TRUE(inst::JXrebootSystem());
  EXPECT_EQ(vx::SysSetting("exitwindows.flags", ""), std::to_string(EWX_REBOOT));
}

TEST_F(JXLib, ProfileStrings) {
  Put(Path("p.ini"), "[S]\r\nPaper=  A4 \r\nEmpty=\r\nBlank= \t \r\nMarker=#1Emp9#\r\n");
  const std::string ini = WinPath("p.ini");
  struct Case {
    const char* key;
    const char* dflt;
    int answer;
    const char* text;
  } cases[] = {
      {"Paper", nullptr, 1, "A4"},  {"Empty", nullptr, 1, ""}, {"Blank", nullptr, 1, ""},
      {"Missing", nullptr, 0, ""},  {"Missing", " dflt ", 1, "dflt"},
      {"Marker", nullptr, 1, "#1Emp9#"},  // a stored value, whatever its text
      {"paper", nullptr, 1, "A4"},
  };
  for (const Case& c : cases) {
    char buf[64] = "stale";
    DWORD size = sizeof buf;
    EXPECT_EQ(inst::JXgetProfileString("S", c.key, c.dflt, buf, &size, ini.c_str()), c.answer) << c.key;
    EXPECT_STREQ(buf, c.text) << c.key;
    if (c.answer) {
      EXPECT_EQ(size, strlen(c.text)) << c.key;
    }
  }
  char buf[8] = "x";
  DWORD size = sizeof buf;
  EXPECT_EQ(inst::JXgetProfileString("S", "Paper", nullptr, buf, &size, ""), 0);
  EXPECT_EQ(size, 0u);
}

TEST_F(JXLib, SpoolerStopsAndStartsOnTheScaledClock) {
  vx::SetTimeScale(0.001);
  vx::ServiceBehaviour slow;
  slow.stop_delay_ms = 3000;
  slow.start_delay_ms = 2000;
  ASSERT_TRUE(vx::SetServiceBehaviour(u"Spooler", slow));
  if (vx::ServiceState(u"Spooler") != SERVICE_RUNNING) {
    ASSERT_EQ(inst::ServiceStart(), 1);
  }
  EXPECT_EQ(inst::ServiceStart(), 0);  // already running: refused at once
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(inst::ServiceStop(), 1);
  EXPECT_EQ(vx::ServiceState(u"Spooler"), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
  EXPECT_EQ(inst::ServiceStop(), 0);  // stopped already
  EXPECT_EQ(inst::ServiceStart(), 1);
  EXPECT_EQ(vx::ServiceState(u"Spooler"), static_cast<DWORD>(SERVICE_RUNNING));
  // A stop that never completes gives up after its minute.  The stop takes
  // far longer than the rounds do even on a slow machine (the rounds count
  // their sleeps, and every query costs real time besides).
  vx::ServiceBehaviour stuck;
  stuck.stop_delay_ms = 60000000;
  ASSERT_TRUE(vx::SetServiceBehaviour(u"Spooler", stuck));
  EXPECT_EQ(inst::ServiceStop(), 0);
  vx::SetTimeScale(1.0);
}

TEST_F(JXLib, PrinterAndDriverRemoval) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  HANDLE p = env.Add(u"Remove Me");
  ASSERT_NE(p, nullptr);
  ClosePrinter(p);
  EXPECT_EQ(inst::JXDeletePrinter("Remove Me"), 0u);
  HANDLE again = nullptr;
  EXPECT_FALSE(OpenPrinterA(const_cast<char*>("Remove Me"), &again, nullptr));
  EXPECT_NE(inst::JXDeletePrinter("Remove Me"), 0u);  // the open error
  // The driver of the 32-bit platform is not installed; the x64 one goes.
  EXPECT_NE(inst::JXDeletePrinterDriverEx("VX-C Series", 6), 0u);
  EXPECT_EQ(inst::JXDeletePrinterDriverEx("VX-C Series", 9), 0u);
  EXPECT_NE(inst::JXDeletePrinterDriverEx("VX-C Series", 9), 0u);
}

}  // namespace

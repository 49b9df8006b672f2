// Port texts: address literals, the IPv6 scope, host names and http
// addresses; and the spooler lists with their lookups.
#include "inst_fixture.h"
#include "lists/spool_lists.h"
#include "net/net_address.h"
#include "opr/opr_mang.h"
#include "sample_printer.h"
#include "utils/inst_utils.h"
#include "vx/sysroot.h"

namespace {

using inst::NetAddressC;

using Net = InstTest;

TEST_F(Net, AddressTable) {
  NetAddressC net;
  struct Case {
    const char* text;
    bool v4, v6, host, http;
  } cases[] = {
      {"192.168.0.10", true, false, true, false},
      {"192.168.0.256", false, false, true, false},
      {"10.0.0", false, false, true, false},
      {"1.2.3.4.5", false, false, true, false},
      {"fe80::1", false, true, false, false},
      {"fe80::1%12", false, true, false, false},
      {"::", false, true, false, false},
      {"2001:db8::10.0.0.1", false, true, false, false},
      {"1:2:3:4:5:6:7:8", false, true, false, false},
      {"1:2:3:4:5:6:7:8:9", false, false, false, false},
      {"fe80:::1", false, false, false, false},
      {"fe80::1%x", false, false, false, false},
      {"prn01", false, false, true, false},
      {"prn-01", false, false, true, false},
      {"prn01?", false, false, false, false},
      {"\\\\server", false, false, false, false},
      {"   ", false, false, false, false},
      {"", false, false, false, false},
      {"https://printer/ipp", false, false, false, true},
      {"http://10.0.0.5:631/", false, false, false, true},
      {"HTTP://printer/", false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(net.IsIPv4(c.text), c.v4) << c.text;
    EXPECT_EQ(net.IsIPv6(c.text), c.v6) << c.text;
    EXPECT_EQ(net.IsValidHostName(c.text), c.host) << c.text;
    EXPECT_EQ(net.IsHttpUrl(c.text), c.http) << c.text;
  }
}

// The IP helper's adapters as the system root states them: loopback first,
// as the machine lists it by index.
TEST_F(Net, IPv6ScopeComesFromTheMatchingAdapter) {
  NetAddressC net;
  vx::SetSysSetting("net.adapters",
                    "1 lo 127.0.0.1/8 ::1/128; 7 eth0 10.0.0.5/24 fe80::1c/64;"
                    "9 eth1 2001:db8::5/32 fd00::9/8 fe80::9/64");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"fe80::1", "fe80::1%7"},      // the first adapter on the link-local network
      {"fe80::1%12", "fe80::1%12"},  // a given scope stands
      {"2001:db8::5", "2001:db8::5%9"},
      {"fd00::1:2", "fd00::1:2%9"},
      {"::1", "::1%1"},
      {"2002::1", "2002::1"},  // no adapter holds it: unscoped
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_TRUE(net.AddIPv6Scope(c.in, out)) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
  std::string out = "unchanged";
  EXPECT_FALSE(net.AddIPv6Scope("10.0.0.1", out));
  EXPECT_EQ(out, "unchanged");
  // An IP helper that has no IPv6 adapter to list fails the call; the
  // caller then keeps the address as it was given.
  vx::SetSysSetting("net.adapters", "1 lo 127.0.0.1/8");
  EXPECT_FALSE(net.AddIPv6Scope("fe80::1", out));
  EXPECT_EQ(out, "unchanged");
}

TEST_F(Net, SpoolerLists) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  ASSERT_NE(env.Add(u"Office 2"), nullptr);

  inst::PrinterListC printers(nullptr, PRINTER_ENUM_LOCAL);
  EXPECT_EQ(printers.Count(), 2);
  EXPECT_NE(printers.FindByName("Office"), nullptr);
  EXPECT_EQ(printers.FindByName("office"), nullptr);  // case-sensitive

  // Flags 0 before the shared OS code is known: the spooler's own
  // environment, version-3 drivers.
  inst::DriverListC own(nullptr, 0);
  EXPECT_EQ(own.Environment(), "");
  EXPECT_EQ(own.Count(), 1);
  ASSERT_NE(own.FindByName("vx-c series"), nullptr);  // without regard to case
  EXPECT_STREQ(own.FindByName("VX-C SERIES")->pName, "VX-C Series");
  EXPECT_EQ(own.GetAt(1), nullptr);
  inst::DriverListC x64(nullptr, 0x1040);
  EXPECT_EQ(x64.Environment(), "Windows x64");
  EXPECT_EQ(x64.Count(), 1);
  inst::DriverListC x86(nullptr, 0x830);
  EXPECT_EQ(x86.Environment(), "Windows NT x86");
  EXPECT_EQ(x86.Count(), 0);
  EXPECT_EQ(x86.FindByName("VX-C Series"), nullptr);
  inst::DriverListC nt4(nullptr, 0x800);
  EXPECT_EQ(nt4.Version(), 2);

  // Files of the driver's own folder.
  EXPECT_TRUE(inst::IsDriverFileInstalled("VORDEX_U.DLL"));
  EXPECT_FALSE(inst::IsDriverFileInstalled("MISSING.DLL"));
  EXPECT_FALSE(inst::IsDriverFileInstalled("..\\3\\VORDEX_U.DLL"));

  inst::PortListC ports;
  EXPECT_GT(ports.Count(), 0);
  EXPECT_NE(ports.FindByName("NUL:"), nullptr);
  EXPECT_EQ(ports.FindByName("nul:"), nullptr);
}

}  // namespace

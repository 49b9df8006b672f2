// Port texts: address literals, the IPv6 scope, host names and http
// addresses; and the spooler lists with their lookups.
#include <arpa/inet.h>

#include "inst_fixture.h"
#include "lists/spool_lists.h"
#include "net/net_address.h"
#include "opr/opr_mang.h"
#include "sample_printer.h"
#include "utils/inst_utils.h"
#include "vx/sysroot.h"

namespace {

using inst::NetAddressC;

class Net : public InstTest {
 protected:
  void TearDown() override {
    inst::NetAddressHooks().adapters = nullptr;
    InstTest::TearDown();
  }
};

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

TEST_F(Net, IPv6ScopeComesFromTheMatchingAdapter) {
  NetAddressC net;
  auto prefix = [](const char* text, unsigned length) {
    inst::AdapterInfo::Prefix p{};
    inet_pton(AF_INET6, text, p.address);
    p.length = length;
    return p;
  };
  inst::NetAddressHooks().adapters = [&](std::vector<inst::AdapterInfo>& out) {
    out.push_back({1, {prefix("::1", 128)}});                       // loopback first
    out.push_back({7, {prefix("fe80::", 64)}});                     // link-local
    out.push_back({9, {prefix("2001:db8::", 32), prefix("fd00::", 8)}});
    return true;
  };
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"fe80::1", "fe80::1%7"},
      {"fe80::1%12", "fe80::1%12"},  // a given scope stands
      {"2001:db8::5", "2001:db8::5%9"},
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
  // A system without an adapter list leaves the address unscoped.
  inst::NetAddressHooks().adapters = nullptr;
  EXPECT_TRUE(net.AddIPv6Scope("fe80::1", out));
  EXPECT_EQ(out, "fe80::1");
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

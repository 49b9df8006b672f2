// The ports a new printer gets: Standard TCP/IP ports named by address or
// host, reused or numbered, configured afterwards; local ports.
#include <gtest/gtest.h>

#include "inst_fixture.h"
#include "port/port_create.h"
#include "printer/printer_add.h"
#include "winspool.h"

namespace {

// Makes ports through the installer's own calls, then asks the spooler and the port monitor what
// really exists. JXaddPort_StdTCP picks a name and hands it back, and StdTcpPortConfig needs a
// port of that name to be there already. Ports stay within a test, so later cases depend on the
// ones before them.
class Ports : public InstTest {
 protected:
  static std::vector<std::string> PortNames() {
    std::vector<std::string> out;
    DWORD need = 0, count = 0;
    // The first call has no buffer and only learns the size. With no ports the size stays 0 and
    // the second call is skipped. The names point into the buffer, so they are copied out before
    // it goes.
    EnumPortsA(nullptr, 1, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need);
    if (need && EnumPortsA(nullptr, 1, buf.data(), need, &need, &count))
      for (DWORD i = 0; i < count; ++i) out.push_back(reinterpret_cast<PORT_INFO_1A*>(buf.data())[i].pName);
    return out;
  }
  static bool HasPort(const std::string& name) {
    for (const std::string& p : PortNames())
      if (p == name) return true;
    return false;
  }
};

TEST_F(Ports, StandardTcpNamesReuseAndNumbers) {
  struct Case {
    const char* address;
    bool reuse;
    const char* name;
  } cases[] = {
      {"10.0.0.5", true, "IP_10.0.0.5"},   {"prn01", true, "prn01"},
      {"fe80::1", true, "IP_fe80::1"},     {"10.0.0.5", true, "IP_10.0.0.5"},
      {"10.0.0.5", false, "IP_10.0.0.5_(1)"}, {"10.0.0.5", false, "IP_10.0.0.5_(2)"},
  };
  for (const Case& c : cases) {
    std::string name;
    ASSERT_TRUE(inst::JXaddPort_StdTCP(c.address, c.reuse, 1, 1, "", name)) << c.address;
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(HasPort(c.name));
  }
  // Texts the port record cannot hold fail before anything is made.
  std::string name;
  // The texts of 49 and 33 characters each fill their field in the port record and leave no room
  // for the closing null.
  EXPECT_FALSE(inst::JXaddPort_StdTCP(std::string(49, 'h'), true, 1, 1, "", name));
  EXPECT_FALSE(inst::JXaddPort_StdTCP("host2", true, 1, 1, std::string(33, 'c'), name));
  EXPECT_FALSE(HasPort("host2"));
}

TEST_F(Ports, AllNamesTakenIsAFailure) {
  std::string name;
  // The 255 ports are "h" itself and h_(1) to h_(254). The next call finds no number left.
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(inst::JXaddPort_StdTCP("h", false, 1, 1, "", name)) << i;
  EXPECT_EQ(name, "h_(254)");
  EXPECT_FALSE(inst::JXaddPort_StdTCP("h", false, 1, 1, "", name));
}

TEST_F(Ports, ConfigurationFromTheOperation) {
  std::string name;
  ASSERT_TRUE(inst::JXaddPort_StdTCP("127.0.0.1", true, 1, 1, "", name));
  inst::TcpPortSettings s;
  s.portNumber = 9101;
  s.snmpCommunity = "private";
  s.lprQueue = "q1";
  ASSERT_TRUE(inst::StdTcpPortConfig(name, s));
  // The monitor gives back what was configured.
  std::string xcv = ",XcvPort " + name;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  ASSERT_TRUE(OpenPrinterA(xcv.data(), &h, &admin));
  CONFIG_INFO_DATA_1 q{};
  q.dwVersion = 1;
  PORT_DATA_1 d{};
  // The status starts at 1 so that the 0 expected below must come from the monitor. XcvDataW
  // returning true only says that the request was passed on.
  DWORD need = 0, status = 1;
  ASSERT_TRUE(XcvDataW(h, u"GetConfigInfo", reinterpret_cast<PBYTE>(&q), sizeof q, reinterpret_cast<PBYTE>(&d),
                       sizeof d, &need, &status));
  ClosePrinter(h);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(d.dwPortNumber, 9101u);
  EXPECT_EQ(std::u16string(d.sztSNMPCommunity), u"private");
  EXPECT_EQ(std::u16string(d.sztQueue), u"q1");
  EXPECT_FALSE(inst::StdTcpPortConfig("IP_10.9.9.9", s));  // no such port
  s.lprQueue = std::string(33, 'q');
  EXPECT_FALSE(inst::StdTcpPortConfig(name, s));
}

TEST_F(Ports, LocalPorts) {
  EXPECT_TRUE(inst::JXaddPort_NET("C:\\out\\vx.prn"));
  EXPECT_TRUE(HasPort("C:\\out\\vx.prn"));
  EXPECT_TRUE(inst::JXaddPort_NET("C:\\out\\vx.prn"));  // there already
  EXPECT_FALSE(inst::JXaddPort_NET(""));
  EXPECT_FALSE(inst::JXaddPort_NET(std::string(255, 'p')));
}

}  // namespace

// The device's address behind WSD ports, the port monitors' registry keys
// and the URL hosts, with the device ids and registry values that must not
// be taken as they come.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devcom/link/port_address.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "vx/sysroot.h"
#include "windows.h"
#include "test_ports.h"
#include "winreg.h"
#include "winspool.h"

namespace {

std::u16string Host(const char16_t* url, DWORD chars = 64) {
  // The first character is preset, so a call that reports success without writing anything shows
  // up as "x" rather than as an empty host.
  WCHAR out[300] = {u'x'};
  return Port_HostFromUrl(url, out, chars) ? std::u16string(out) : u"<none>";
}

// The expected host loses the scheme, brackets, port and path but keeps an IPv6 zone such as %4.
// Text without a scheme, or with nothing between the slashes, gives no host. In the cut case, a
// size of 5 leaves four characters and the terminator.
TEST(PortAddress, HostsOfLocationUrls) {
  struct Case {
    const char16_t* url;
    const char16_t* host;
  } cases[] = {
      {u"http://[::1]:80/wsd", u"::1"},
      {u"http://[fe80::1%4]:5357/device", u"fe80::1%4"},
      {u"https://192.0.2.7:5358/x/y", u"192.0.2.7"},
      {u"http://printer.example/", u"printer.example"},
      {u"http://[::1]", u"::1"},
      {u"[::1]:80", u"<none>"},
      {u"http:///path", u"<none>"},
      {u"", u"<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Host(c.url), c.host);
  // The host is cut to the output.
  EXPECT_EQ(Host(u"http://printer.example/", 5), u"prin");
}

// The length limit is tested on both sides: 200 characters pass and 201 do not. Slashes in either
// direction and a double dot anywhere, even inside a..b, make an id unusable, as does an empty
// one.
TEST(PortAddress, DeviceIdsThatCannotNameAKey) {
  const std::u16string longId(201, u'a');
  struct Case {
    std::u16string id;
    int usable;
  } cases[] = {{u"uuid:5b3c-0011", 1},     {std::u16string(200, u'a'), 1}, {longId, 0},  {u"", 0},
               {u"..\\..\\Control", 0},    {u"uuid/5b3c", 0},               {u"a..b", 0}, {u"SWD\\x", 0}};
  for (const Case& c : cases) EXPECT_EQ(Port_IsUsableDeviceId(c.id.c_str()), c.usable) << c.id.size();
}

class PortPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    vx::test::AddTestDriver(root_->path() + "/drv", u"VX-C Series");
  }
  // Runs before the members are destroyed, so the handles are closed while root_ still exists.
  void TearDown() override {
    for (HANDLE h : printers_) ClosePrinter(h);
  }
  // The port data is two terminated strings back to back, with its size in bytes: WSD-1 with
  // uuid:5b3c-0011 is 5 + 1 + 14 + 1 = 21 characters, or 42 bytes.
  void WsdPort(const std::u16string& name, const std::u16string& id) {
    std::u16string data = name + u'\0' + id + u'\0';
    vx::test::AddMonitorPort(u"WSD Port", data.data(), DWORD(data.size() * sizeof(WCHAR)));
  }
  void Printer(const char16_t* name, const char16_t* port) {
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(name);
    pi.pPortName = const_cast<LPWSTR>(port);
    // Must match the driver name that SetUp installs.
    pi.pDriverName = const_cast<LPWSTR>(u"VX-C Series");
    pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    ASSERT_NE(h, nullptr);
    printers_.push_back(h);
  }
  // Type and byte count are stored as given, which lets a test plant a value of the wrong type or
  // one without its terminator.
  void MachineValue(const std::u16string& path, const WCHAR* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
  void Location(const std::u16string& id, const std::u16string& url) {
    MachineValue(u"SYSTEM\\CurrentControlSet\\Enum\\SWD\\DAFWSDProvider\\" + id, u"LocationInformation", REG_SZ,
                 url.c_str(), DWORD((url.size() + 1) * 2));
  }
  // Folds the three outcomes into one string. The too-small answer carries the reported length,
  // which includes the terminator: lpr-host has 8 characters and asks for 9. The size must not
  // exceed the 300 bytes of the local buffer.
  std::string Ask(const char16_t* printer, DWORD size = 64, int* result = nullptr) {
    char buffer[300] = {'x', 0};
    DWORD length = 0;
    const int r = Port_GetDeviceAddress(printer, buffer, size, &length);
    if (result) *result = r;
    return r == 1 ? std::string(buffer) : r == kPortAddressTooSmall ? "<small " + std::to_string(length) + ">" : "<none>";
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::vector<HANDLE> printers_;
};

TEST_F(PortPrinter, WsdPortsAndMonitorValues) {
  WsdPort(u"WSD-1", u"uuid:5b3c-0011");
  Location(u"uuid:5b3c-0011", u"http://[::1]:80/wsd");
  Printer(u"Wsd", u"WSD-1");
  // A device id that would climb out of the provider's key is not followed,
  // whatever lies where it points.
  WsdPort(u"WSD-2", u"..\\..\\Control");
  MachineValue(u"SYSTEM\\CurrentControlSet\\Control", u"LocationInformation", REG_SZ, u"http://10.6.6.6/",
               sizeof u"http://10.6.6.6/");
  Printer(u"Hostile", u"WSD-2");
  // Monitor values: a number is no address (the next monitor's text
  // answers); a text without its terminator is still only its bytes.
  vx::test::AddLocalPort(u"P1");
  const DWORD number = 0x0A000001;
  MachineValue(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\P1", u"IPAddress",
               REG_DWORD, &number, sizeof number);
  MachineValue(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\LPR Port\\Ports\\P1", u"Server Name", REG_SZ,
               u"lpr-host", 16);
  Printer(u"Typed", u"P1");
  vx::test::AddLocalPort(u"P2");
  // Eight characters of two bytes make 16, so the terminator is left out of the stored value.
  MachineValue(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\TRX Port\\Ports\\P2", u"IPAddress", REG_SZ,
               u"10.0.0.9", 16);
  Printer(u"Unterminated", u"P2");
  vx::test::AddLocalPort(u"P3");
  // The same bytes as for P2, so only the value's type can account for the different answer.
  MachineValue(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\TRX Port\\Ports\\P3", u"IPAddress",
               REG_BINARY, u"10.0.0.9", 16);
  Printer(u"Binary", u"P3");

  EXPECT_EQ(Ask(u"Wsd"), "::1");
  EXPECT_EQ(Ask(u"Hostile"), "<none>");
  EXPECT_EQ(Ask(u"Typed"), "lpr-host");
  EXPECT_EQ(Ask(u"Unterminated"), "10.0.0.9");
  EXPECT_EQ(Ask(u"Binary"), "<none>");
  // A buffer too small has its own answer.
  EXPECT_EQ(Ask(u"Typed", 4), "<small 9>");
  // Reads the error left by the Ask just above; another call in between could overwrite it.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(PortAppContainer, TheMonitorIsNotAskedFromAnAppContainer) {
  for (bool container : {false, true}) {
    SCOPED_TRACE(container);
    vx::test::TempSysRoot root;  // the token is made once per root
    // Has to come before the first query in this root, because the token keeps the kind it was
    // made with.
    vx::SetSysSetting("process.appcontainer", container ? "yes" : "no");
    EXPECT_EQ(Port_IsAppContainer(), container ? 1 : 0);
  }
}

TEST_F(PortPrinter, AppContainerAsksNoMonitor) {
  // This root's token is already made as an ordinary one: a second root for
  // the container.
  vx::test::AddTcpPort(u"IP_10.1.2.3", u"10.1.2.3");
  Printer(u"Net", u"IP_10.1.2.3");
  EXPECT_EQ(Ask(u"Net"), "10.1.2.3");
  for (HANDLE h : printers_) ClosePrinter(h);
  // Without this, TearDown would close the same handles a second time.
  printers_.clear();
  // Assigning the new root directly would construct it while the old one still existed.
  root_.reset();
  root_ = std::make_unique<vx::test::TempSysRoot>();
  vx::SetSysSetting("process.appcontainer", "yes");
  vx::test::AddTestDriver(root_->path() + "/drv", u"VX-C Series");
  vx::test::AddTcpPort(u"IP_10.1.2.3", u"10.1.2.3");
  WsdPort(u"WSD-1", u"uuid:5b3c-0011");
  Location(u"uuid:5b3c-0011", u"http://[::1]:80/wsd");
  Printer(u"Net", u"IP_10.1.2.3");
  Printer(u"Wsd", u"WSD-1");
  EXPECT_EQ(Ask(u"Net"), "<none>");
  EXPECT_EQ(Ask(u"Wsd"), "<none>");
}

}  // namespace

// The device address the device queries ask when the settings fix none: the
// one the printer's port gives (the port monitor's answer, the monitors'
// registry keys, an IPP or UNC port name), else the stored one, which a
// printer on a local port never uses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devcom/link/port_address.h"
#include "records/devoption.h"
#include "sample_printer.h"
#include "test_ports.h"
#include "winreg.h"
#include "winspool.h"

namespace {

typedef int(WINAPI* AddressFn)(const WCHAR*, const DevOption*, char*, unsigned, DWORD*);

class DeviceAddress : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Office");
    ASSERT_NE(printer_, nullptr);
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_D.DLL").c_str());
    ASSERT_NE(module_, nullptr);
    address_ = reinterpret_cast<AddressFn>(reinterpret_cast<void*>(GetProcAddress(module_, "DDProc_GetPrinterIPAddress")));
    ASSERT_NE(address_, nullptr);
    opt_ = std::make_unique<DevOption>();
    memset(opt_.get(), 0, sizeof *opt_);  // no fixed address
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  void UsePort(const std::u16string& port) {
    DWORD need = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetPrinterW(printer_, 2, buf.data(), need, &need));
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    std::u16string p = port;
    pi->pPortName = p.data();
    pi->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(SetPrinterW(printer_, 2, buf.data(), 0)) << GetLastError();
  }
  void Store(const std::u16string& address) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"IPAddress"), REG_SZ,
                              reinterpret_cast<BYTE*>(const_cast<char16_t*>(address.c_str())),
                              DWORD((address.size() + 1) * 2)),
              DWORD(ERROR_SUCCESS));
  }
  std::string Ask(int* result = nullptr) {
    char buf[64] = {};
    DWORD needed = 0;
    const int r = address_(u"Office", opt_.get(), buf, sizeof buf, &needed);
    if (result) *result = r;
    return r ? std::string(buf) : std::string("<none>");
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  AddressFn address_ = nullptr;
  std::unique_ptr<DevOption> opt_;
};

TEST_F(DeviceAddress, FromThePortOfEveryKind) {
  Store(u"10.9.9.9");
  vx::test::AddTcpPort(u"IP_10.1.2.3", u"printer7.example");
  UsePort(u"IP_10.1.2.3");
  EXPECT_EQ(Ask(), "printer7.example");  // the monitor's own answer

  // A port of a monitor that keeps its address in the registry.
  vx::test::AddLocalPort(u"LPRQ1");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Print\\Monitors\\LPR Port\\Ports\\LPRQ1",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string server = u"lpr-host";
  ASSERT_EQ(RegSetValueExW(key, u"Server Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                           DWORD((server.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  UsePort(u"LPRQ1");
  EXPECT_EQ(Ask(), "lpr-host");

  struct Case {
    const char16_t* port;
    const char* want;
  } cases[] = {
      {u"http://print.example:631/ipp/queue", "print.example:631"},
      {u"https://print.example/IPP", "print.example"},
      {u"http://print.example/other", "<none>"},  // not an IPP path, and no UNC name
      {u"\\\\spool-server\\queue", "spool-server"},
      {u"USB001", "<none>"},  // a local port never takes the stored address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.want));
    vx::test::AddLocalPort(c.port);
    UsePort(c.port);
    EXPECT_EQ(Ask(), c.want);
  }
}

TEST_F(DeviceAddress, StoredAddressBehindANetworkPortAndTheBufferSize) {
  vx::test::AddTcpPort(u"IP_EMPTY", u"");
  UsePort(u"IP_EMPTY");
  EXPECT_EQ(Ask(), "<none>");
  Store(u"10.9.9.9");
  EXPECT_EQ(Ask(), "10.9.9.9");

  // A buffer too small for the port's answer: the size it needs.
  vx::test::AddTcpPort(u"IP_LONG", u"a-rather-long-printer-name.example");
  UsePort(u"IP_LONG");
  char small[8] = {'x'};
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_EQ(address_(u"Office", opt_.get(), small, sizeof small, &needed), 0);
  EXPECT_EQ(needed, 35u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[0], 'x');
  EXPECT_EQ(address_(u"Nobody", opt_.get(), small, sizeof small, &needed), 0);

  // What the port gives is stored as the printer's address; a port that
  // gives nothing keeps the stored one.
  ASSERT_EQ(Port_StoreDeviceAddress(u"Office"), 1);
  WCHAR stored[64] = {};
  DWORD type = 0, got = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"IPAddress"), &type, reinterpret_cast<BYTE*>(stored),
                            sizeof stored, &got),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(stored), u"a-rather-long-printer-name.example");
  UsePort(u"IP_EMPTY");
  EXPECT_EQ(Port_StoreDeviceAddress(u"Office"), 0);
  EXPECT_EQ(Ask(), "a-rather-long-printer-name.example");
}

}  // namespace

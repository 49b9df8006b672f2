// Ports made through the spooler's monitors in a test's system root.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "windows.h"
#include "winspool.h"

namespace vx::test {

// Adds a port through a monitor's configuration channel.
inline void AddMonitorPort(const char16_t* monitor, const void* data, DWORD size) {
  std::u16string name = std::u16string(u",XcvMonitor ") + monitor;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &xcv, &admin));
  DWORD need = 0, status = 1;
  ASSERT_TRUE(
      XcvDataW(xcv, u"AddPort", static_cast<BYTE*>(const_cast<void*>(data)), size, nullptr, 0, &need, &status));
  EXPECT_EQ(status, DWORD(ERROR_SUCCESS));
  ClosePrinter(xcv);
}

inline void AddLocalPort(const std::u16string& name) {
  AddMonitorPort(u"Local Port", name.c_str(), DWORD((name.size() + 1) * sizeof(WCHAR)));
}

// A raw TCP/IP port on 9100.
inline void AddTcpPort(const char16_t* name, const char16_t* host) {
  PORT_DATA_1 d{};
  std::u16string(name).copy(d.sztPortName, 63);
  std::u16string(host).copy(d.sztHostAddress, 48);
  d.dwVersion = 1;
  d.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  d.cbSize = sizeof d;
  d.dwPortNumber = 9100;
  AddMonitorPort(u"Standard TCP/IP Port", &d, sizeof d);
}

}  // namespace vx::test

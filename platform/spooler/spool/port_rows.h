// Ports as stored, and what a port name reaches: the spooler files that
// send jobs, open transceive handles or give printers ports need them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winspool.h"

namespace vx::spl {

// The monitors of the built-in ports.
inline constexpr const char16_t* kLocalMon = u"Local Port";
inline constexpr const char16_t* kTcpMon = u"Standard TCP/IP Port";
inline constexpr const char16_t* kWsdMon = u"WSD Port";

struct PortRec {
  std::u16string name, monitor, description;
  DWORD type = PORT_TYPE_WRITE;
  std::string host;
  int tcp_port = 0;
};

// Every port: the built-in ones, then those recorded.
std::vector<PortRec> AllPorts();
std::optional<PortRec> FindPort(std::u16string_view name);
// Records a port (a USB port is also listed in the device tree); false when
// the store refuses it.
bool InsertPort(const PortRec& p);

struct PortTarget {
  enum Kind { kNone, kFile, kTcp, kNul, kUsb, kUnknown } kind = kNone;
  std::string path;  // linux path for kFile; the port name ("USB001") for kUsb
  std::string host;  // kTcp
  int port = 0;
};
// Whether a port exists or is a name that makes one (a file path, host:port);
// records the made port.
bool EnsurePort(std::u16string_view port_name);
// "USBnnn": a port of a USB-attached device (see usb_device.cpp).
bool IsUsbPort(std::u16string_view port_name);
PortTarget ResolvePort(std::u16string_view port_name);
// Parses "host:port" or "[v6]:port".
bool ParseHostPort(std::u16string_view s, std::string& host, int& port);

}  // namespace vx::spl

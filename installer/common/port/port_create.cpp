#include "port_create.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "../net/net_address.h"
#include "../utils/inst_utils.h"
#include "windows.h"
#include "winspool.h"

namespace inst {

namespace {

constexpr DWORD kErrorDupName = 52;  // the name is on the network already
constexpr size_t kPortNameChars = 63;
constexpr size_t kHostChars = kTcpHostChars;
constexpr size_t kCommunityChars = kTcpCommunityChars;
constexpr size_t kQueueChars = kTcpQueueChars;
constexpr const char* kTcpMonitor = "Standard TCP/IP Port";

typedef BOOL(WINAPI* XcvDataFn)(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);

// The spooler's transceive call on one monitor or port, bound by name and
// opened for administration; released when it goes.
class Xcv {
 public:
  explicit Xcv(const std::string& target) {
    spool_ = LoadLibraryA("WINSPOOL.DRV");
    if (!spool_) return;
    call_ = reinterpret_cast<XcvDataFn>(reinterpret_cast<void*>(GetProcAddress(spool_, "XcvDataW")));
    if (!call_) return;
    std::string name = target;
    PRINTER_DEFAULTSA admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterA(name.data(), &handle_, &admin)) handle_ = nullptr;
  }
  ~Xcv() {
    if (handle_) ClosePrinter(handle_);
    if (spool_) FreeLibrary(spool_);
  }
  Xcv(const Xcv&) = delete;
  Xcv& operator=(const Xcv&) = delete;
  bool Ready() const { return call_ && handle_; }
  // False when the call itself fails; else its status in `status`.
  bool Call(const char16_t* command, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* status) {
    DWORD needed = 0;
    *status = 0;
    return call_(handle_, command, static_cast<PBYTE>(const_cast<void*>(in)), inSize, static_cast<PBYTE>(out),
                 outSize, &needed, status) != FALSE;
  }

 private:
  HMODULE spool_ = nullptr;
  XcvDataFn call_ = nullptr;
  HANDLE handle_ = nullptr;
};

// Whether the port of this name (compared as the spooler compares port
// names, ASCII letters without regard to case) is a port of the Standard
// TCP/IP monitor.
bool IsStandardTcpPort(const std::string& name) {
  auto same = [](const char* a, const std::string& b) {
    if (!a || strlen(a) != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
      const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x != y && !(x < 0x80 && y < 0x80 && tolower(x) == tolower(y))) return false;
    }
    return true;
  };
  DWORD need = 0, count = 0;
  if (EnumPortsA(nullptr, 2, nullptr, 0, &need, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  std::vector<BYTE> buf(need);
  if (!EnumPortsA(nullptr, 2, buf.data(), need, &need, &count)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_2A*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (same(ports[i].pPortName, name)) return ports[i].pMonitorName && strcmp(ports[i].pMonitorName, kTcpMonitor) == 0;
  return false;
}

// Writes an ANSI text into a wide field of `chars` characters and its zero;
// false when it does not fit.
bool PutText(WCHAR* field, size_t chars, const std::string& text) {
  const std::u16string wide = FromAnsiText(text);
  if (wide.size() > chars) return false;
  std::memset(field, 0, (chars + 1) * sizeof(WCHAR));
  std::memcpy(field, wide.data(), wide.size() * sizeof(WCHAR));
  return true;
}

}  // namespace

bool JXaddPort_StdTCP(const std::string& address, bool reuse, int snmpEnabled, int snmpDevIndex,
                      const std::string& community, std::string& portName) {
  // Texts the record cannot hold are refused before anything is made.
  if (address.size() > kHostChars || community.size() > kCommunityChars) return false;
  Xcv xcv(",XcvMonitor Standard TCP/IP Port");
  if (!xcv.Ready()) return false;
  NetAddressC net;
  const char* prefix = net.IsIPv4(address) || net.IsIPv6(address) ? "IP_" : "";
  for (int i = 0; i < 255; ++i) {
    std::string name = prefix + address;
    if (i > 0) name += "_(" + std::to_string(i) + ")";
    PORT_DATA_1 data{};
    if (!PutText(data.sztPortName, kPortNameChars, name) || !PutText(data.sztHostAddress, kHostChars, address) ||
        !PutText(data.sztSNMPCommunity, kCommunityChars, community))
      return false;
    data.dwVersion = 1;
    data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    data.cbSize = sizeof data;
    data.dwDoubleSpool = 0;
    data.dwPortNumber = 9100;
    data.dwSNMPEnabled = static_cast<DWORD>(snmpEnabled);
    data.dwSNMPDevIndex = static_cast<DWORD>(snmpDevIndex);
    DWORD status = 0;
    if (!xcv.Call(u"AddPort", &data, sizeof data, nullptr, 0, &status)) return false;
    if (status == ERROR_ALREADY_EXISTS || status == kErrorDupName) {
      if (!reuse) continue;
      // Only a Standard TCP/IP port is taken as the port for the address: a
      // port of another monitor under that name (a local port such as
      // FILE: or LPT1:) would send the printer's jobs elsewhere.
      if (!IsStandardTcpPort(name)) return false;
    } else if (status != ERROR_SUCCESS) {
      return false;
    }
    portName = name;
    return true;
  }
  return false;  // every name taken: no port of this call's own
}

bool StdTcpPortConfig(const std::string& portName, const TcpPortSettings& settings) {
  if (portName.size() > kPortNameChars || settings.snmpCommunity.size() > kCommunityChars ||
      settings.lprQueue.size() > kQueueChars)
    return false;
  Xcv xcv(",XcvPort " + portName);
  if (!xcv.Ready()) return false;
  CONFIG_INFO_DATA_1 query{};
  const std::u16string wide = FromAnsiText(portName);
  if (wide.size() > kPortNameChars) return false;
  std::memcpy(query.Reserved, wide.data(), wide.size() * sizeof(WCHAR));
  query.dwVersion = 1;
  PORT_DATA_1 data{};
  DWORD status = 0;
  if (!xcv.Call(u"GetConfigInfo", &query, sizeof query, &data, sizeof data, &status) || status != 0) return false;
  data.dwProtocol = static_cast<DWORD>(settings.protocol);
  PutText(data.sztSNMPCommunity, kCommunityChars, settings.snmpCommunity);
  PutText(data.sztQueue, kQueueChars, settings.lprQueue);
  data.dwPortNumber = static_cast<DWORD>(settings.portNumber);
  data.dwSNMPEnabled = static_cast<DWORD>(settings.snmpEnabled);
  data.dwSNMPDevIndex = static_cast<DWORD>(settings.snmpDevIndex);
  return xcv.Call(u"ConfigPort", &data, sizeof data, nullptr, 0, &status) && status == 0;
}

bool JXaddPort_NET(const std::string& portName) {
  const std::u16string wide = FromAnsiText(portName);
  if (wide.empty() || wide.size() > 254) return false;
  Xcv xcv(",XcvMonitor Local Port");
  if (!xcv.Ready()) return false;
  DWORD status = 0;
  if (!xcv.Call(u"AddPort", wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR)), nullptr, 0, &status))
    return GetLastError() == ERROR_ALREADY_EXISTS;
  // The monitor's answer decides: made now, or there already.
  return status == ERROR_SUCCESS || status == ERROR_ALREADY_EXISTS;
}

}  // namespace inst

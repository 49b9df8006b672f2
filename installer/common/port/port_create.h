// The ports a new printer prints to: a Standard TCP/IP port made for an
// address (and configured from the operation's TCP/IP values afterwards),
// or a port of the Local Port monitor.
#pragma once
#include <cstddef>
#include <string>

namespace inst {

// What the Standard TCP/IP port record holds: characters of the host
// address, the SNMP community and the LPR queue name.
constexpr size_t kTcpHostChars = 48;
constexpr size_t kTcpCommunityChars = 32;
constexpr size_t kTcpQueueChars = 32;

struct TcpPortSettings {
  int protocol = 1;
  std::string snmpCommunity;
  std::string lprQueue;
  int portNumber = 9100;
  int snmpEnabled = 1;
  int snmpDevIndex = 1;
};

// The name of the port made (or, with `reuse`, the Standard TCP/IP port
// found) for `address`: "IP_<address>" for an address literal, "<host>" for
// a host name, with "_(<n>)" after it when the name is taken; false when no
// port could be made, when `reuse` meets a port of another monitor under
// the name, and for texts longer than the port record holds.
bool JXaddPort_StdTCP(const std::string& address, bool reuse, int snmpEnabled, int snmpDevIndex,
                      const std::string& community, std::string& portName);
// Re-configures a Standard TCP/IP port from the operation's values.
bool StdTcpPortConfig(const std::string& portName, const TcpPortSettings& settings);
// A port of the Local Port monitor; true also when it exists already.
bool JXaddPort_NET(const std::string& portName);

}  // namespace inst

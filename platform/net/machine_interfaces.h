// This machine's network interfaces with their addresses, read from the
// system for the IP helper's adapter list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vx::net {

struct Address {
  enum Family { kV4 = 4, kV6 = 6 };
  int family = kV4;
  uint8_t bytes[16] = {};  // network order; 4 bytes used for IPv4
  uint32_t scope = 0;
  unsigned prefixLength = 0;
};

struct Adapter {
  std::string name;
  unsigned index = 0;
  bool up = false;
  bool loopback = false;
  uint32_t mtu = 0;
  std::vector<uint8_t> mac;
  std::vector<Address> addresses;
};

// The system-root setting that states this machine's adapters in place of
// its real interfaces (see iphlpapi.h).
constexpr const char* kStatedAdaptersKey = "net.adapters";

// The interfaces in index order that have an address of a family asked for,
// with those addresses.
std::vector<Adapter> MachineInterfaces(bool v4, bool v6);

}  // namespace vx::net

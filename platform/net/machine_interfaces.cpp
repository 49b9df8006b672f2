// Reads the interfaces with the C library's interface list.
#include "machine_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

namespace vx::net {
namespace {

unsigned PrefixLength(const uint8_t* mask, size_t n) {
  unsigned bits = 0;
  for (size_t i = 0; i < n; ++i)
    for (int b = 7; b >= 0 && (mask[i] >> b & 1); --b) ++bits;
  return bits;
}

uint32_t Mtu(const std::string& name) {
  std::ifstream in("/sys/class/net/" + name + "/mtu");
  uint32_t mtu = 0;
  return in >> mtu ? mtu : 0;
}

}  // namespace

std::vector<Adapter> MachineInterfaces(bool v4, bool v6) {
  std::map<unsigned, Adapter> byIndex;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_name) continue;
    const unsigned index = if_nametoindex(i->ifa_name);
    if (!index) continue;
    Adapter& a = byIndex[index];
    a.name = i->ifa_name;
    a.index = index;
    a.up = (i->ifa_flags & IFF_UP) != 0;
    a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    a.mtu = Mtu(a.name);
    if (!i->ifa_addr) continue;
    const int f = i->ifa_addr->sa_family;
    if (f == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
      a.mac.assign(ll->sll_addr, ll->sll_addr + std::min<size_t>(ll->sll_halen, 8));
    } else if (f == AF_INET && v4) {
      Address x;
      x.family = Address::kV4;
      std::memcpy(x.bytes, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, 4);
      if (i->ifa_netmask)
        x.prefixLength = PrefixLength(
            reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr), 4);
      a.addresses.push_back(x);
    } else if (f == AF_INET6 && v6) {
      const auto* s6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
      Address x;
      x.family = Address::kV6;
      std::memcpy(x.bytes, &s6->sin6_addr, 16);
      x.scope = s6->sin6_scope_id;
      if (i->ifa_netmask)
        x.prefixLength = PrefixLength(
            reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(i->ifa_netmask)->sin6_addr), 16);
      a.addresses.push_back(x);
    }
  }
  freeifaddrs(list);
  std::vector<Adapter> out;
  for (auto& [index, a] : byIndex)
    if (!a.addresses.empty()) out.push_back(std::move(a));
  return out;
}


}  // namespace vx::net

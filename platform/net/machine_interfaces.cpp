// Reads the interfaces with the C library's interface list, or the list
// that the system root states for this machine.
#include "machine_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "vx/sysroot.h"

namespace vx::net {
namespace {

unsigned PrefixLength(const uint8_t* mask, size_t n) {
  unsigned bits = 0;
  for (size_t i = 0; i < n; ++i)
    for (int b = 7; b >= 0 && (mask[i] >> b & 1); --b) ++bits;
  return bits;
}

// Answers 0 when the file cannot be opened or does not start with a number.
uint32_t Mtu(const std::string& name) {
  std::ifstream in("/sys/class/net/" + name + "/mtu");
  uint32_t mtu = 0;
  return in >> mtu ? mtu : 0;
}

// The system list has an entry for each address, so one interface can appear several times. Keying
// by index merges those entries into one Adapter, and the map keeps them in ascending index order.
std::map<unsigned, Adapter> ReadInterfaces(bool v4, bool v6) {
  std::map<unsigned, Adapter> byIndex;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_name) continue;
    const unsigned index = if_nametoindex(i->ifa_name);
    // Index 0 means the name belongs to no current interface, for example one removed since the
    // list was taken.
    if (!index) continue;
    Adapter& a = byIndex[index];
    a.name = i->ifa_name;
    a.index = index;
    a.up = (i->ifa_flags & IFF_UP) != 0;
    a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    a.mtu = Mtu(a.name);
    // An entry may come without an address; its name, flags and MTU have been recorded by then.
    if (!i->ifa_addr) continue;
    const int f = i->ifa_addr->sa_family;
    if (f == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
      // sll_addr holds 8 bytes while sll_halen can state more, so the copy is limited to 8.
      a.mac.assign(ll->sll_addr, ll->sll_addr + std::min<size_t>(ll->sll_halen, 8));
    } else if (f == AF_INET && v4) {
      Address x;
      x.family = Address::kV4;
      std::memcpy(x.bytes, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, 4);
      // Without a netmask the prefix length keeps its default of 0.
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
  // Names and addresses have been copied into the map, so nothing in it points into the list being
  // freed.
  freeifaddrs(list);
  return byIndex;
}

bool IsLoopback(const Address& x) {
  static const uint8_t kV6Loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return x.family == Address::kV4 ? x.bytes[0] == 127 : std::memcmp(x.bytes, kV6Loopback, 16) == 0;
}

// One address of a stated adapter, "<address>/<prefix length>"; false when
// it is none.
bool ParseAddress(const std::string& text, unsigned index, Address& x) {
  // On failure x may already be partly filled in, so callers must use it only after a true result.
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  const std::string literal = text.substr(0, slash), length = text.substr(slash + 1);
  x.family = literal.find(':') == std::string::npos ? Address::kV4 : Address::kV6;
  if (inet_pton(x.family == Address::kV4 ? AF_INET : AF_INET6, literal.c_str(), x.bytes) != 1) return false;
  char* end = nullptr;
  const unsigned long bits = std::strtoul(length.c_str(), &end, 10);
  if (length.empty() || *end || bits > (x.family == Address::kV4 ? 32u : 128u)) return false;
  x.prefixLength = static_cast<unsigned>(bits);
  // A link-local address is scoped to its interface, as the system reports it.
  x.scope = x.family == Address::kV6 && x.bytes[0] == 0xfe && (x.bytes[1] & 0xc0) == 0x80 ? index : 0;
  return true;
}

// The adapters the system root states: "<index> <name> <address>/<prefix>
// ..." for each, separated by ";"; "none" for a machine without any.
// Entries that do not read are passed over.
std::map<unsigned, Adapter> StatedInterfaces(const std::string& text, bool v4, bool v6) {
  std::map<unsigned, Adapter> byIndex;
  std::stringstream all(text);
  for (std::string entry; std::getline(all, entry, ';');) {
    std::istringstream in(entry);
    long index = 0;
    Adapter a;
    // Text such as "none" fails the numeric read, so it yields no adapter. When an index is
    // repeated, the first entry keeps it.
    if (!(in >> index >> a.name) || index <= 0 || index > 0xFFFFFF || byIndex.count(static_cast<unsigned>(index)))
      continue;
    a.index = static_cast<unsigned>(index);
    a.up = true;
    bool loopback = true;
    for (std::string word; in >> word;) {
      Address x;
      // A word that is not an address is dropped alone; the rest of the entry is still read.
      if (!ParseAddress(word, a.index, x)) continue;
      loopback = loopback && IsLoopback(x);
      if (x.family == Address::kV4 ? v4 : v6) a.addresses.push_back(x);
    }
    a.loopback = loopback;
    a.mtu = loopback ? 65536 : 1500;
    byIndex[a.index] = std::move(a);
  }
  return byIndex;
}

}  // namespace

// A stated list replaces the real interfaces entirely; the two are not merged.
std::vector<Adapter> MachineInterfaces(bool v4, bool v6) {
  const std::string stated = vx::SysSetting(kStatedAdaptersKey, "");
  std::map<unsigned, Adapter> byIndex = stated.empty() ? ReadInterfaces(v4, v6) : StatedInterfaces(stated, v4, v6);
  std::vector<Adapter> out;
  // Adapters left without an address after the family filter are dropped here. The rest can be
  // moved out because the map is discarded on return.
  for (auto& [index, a] : byIndex)
    if (!a.addresses.empty()) out.push_back(std::move(a));
  return out;
}

}  // namespace vx::net

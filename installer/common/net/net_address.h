// Checks of an operation's port text: IPv4 and IPv6 literals (an IPv6 one
// gets an interface scope), host names and http/https addresses.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace inst {

// One network adapter as the scope choice sees it.
struct AdapterInfo {
  uint32_t ipv6IfIndex = 0;
  struct Prefix {
    uint8_t address[16];
    unsigned length;  // in bits
  };
  std::vector<Prefix> ipv6Prefixes;
};

// The call the address checks need that this system may lack, a hook
// answering as a system without it.
struct NetHooks {
  // The IPv6 adapters with their prefixes; false when the system has no IP
  // helper.  Unset: no IP helper.
  std::function<bool(std::vector<AdapterInfo>& adapters)> adapters;
};
NetHooks& NetAddressHooks();

class NetAddressC {
 public:
  NetAddressC();
  ~NetAddressC() = default;
  bool IsIPv4(const std::string& text) const;
  bool IsIPv6(const std::string& text) const;
  // An IPv6 literal with its scope: a scope given is kept; else the adapter
  // whose prefix holds the address gives it; else it stays unscoped.
  bool AddIPv6Scope(const std::string& text, std::string& out) const;
  bool IsValidHostName(const std::string& text) const;
  bool IsHttpUrl(const std::string& text) const;
};

}  // namespace inst

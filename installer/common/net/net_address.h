// Checks of an operation's port text: IPv4 and IPv6 literals (an IPv6 one
// gets an interface scope), host names and http/https addresses.
#pragma once
#include <string>

namespace inst {

class NetAddressC {
 public:
  NetAddressC();
  ~NetAddressC() = default;
  bool IsIPv4(const std::string& text) const;
  bool IsIPv6(const std::string& text) const;
  // An IPv6 literal with its scope: a scope given is kept; else the IP
  // helper's adapter whose prefix holds the address gives it (unscoped when
  // none does, or the system has no IP helper); false when the text is no
  // IPv6 literal or the IP helper fails.
  bool AddIPv6Scope(const std::string& text, std::string& out) const;
  bool IsValidHostName(const std::string& text) const;
  bool IsHttpUrl(const std::string& text) const;
};

}  // namespace inst

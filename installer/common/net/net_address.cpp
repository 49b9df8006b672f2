#include "net_address.h"

#include <cstring>

#include "windows.h"
#include "winsock2.h"

namespace inst {

namespace {
constexpr int kFamilyIPv4 = 2;
constexpr int kFamilyIPv6 = 23;
bool g_winsockStarted = false;

// An address literal of `family` read by the system's parser: the address
// (4 or 16 bytes) and, for IPv6, its scope.
bool StringToAddress(const std::string& text, int family, uint8_t* address, uint32_t* scope) {
  if (!g_winsockStarted) return false;
  std::string copy = text;
  uint8_t sa[28] = {};
  int length = sizeof sa;
  if (WSAStringToAddressA(copy.data(), family, nullptr, reinterpret_cast<sockaddr*>(sa), &length) != 0) return false;
  if (family == kFamilyIPv4) {
    memcpy(address, sa + 4, 4);
  } else {
    memcpy(address, sa + 8, 16);
    if (scope) memcpy(scope, sa + 24, 4);
  }
  return true;
}

bool PrefixHolds(const AdapterInfo::Prefix& p, const uint8_t* address) {
  if (p.length == 0 || p.length > 128) return false;
  const unsigned whole = p.length / 8, rest = p.length % 8;
  if (memcmp(p.address, address, whole) != 0) return false;
  if (!rest) return true;
  const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - rest));
  return (p.address[whole] & mask) == (address[whole] & mask);
}

}  // namespace

NetHooks& NetAddressHooks() {
  static NetHooks* hooks = new NetHooks();
  return *hooks;
}

NetAddressC::NetAddressC() {
  if (g_winsockStarted) return;
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 2), &data) == 0 && data.wVersion == MAKEWORD(2, 2)) {
    g_winsockStarted = true;  // stays started for the rest of the process
  } else {
    WSACleanup();
  }
}

bool NetAddressC::IsIPv4(const std::string& text) const {
  uint8_t a[16];
  return StringToAddress(text, kFamilyIPv4, a, nullptr);
}

bool NetAddressC::IsIPv6(const std::string& text) const {
  uint8_t a[16];
  return StringToAddress(text, kFamilyIPv6, a, nullptr);
}

bool NetAddressC::AddIPv6Scope(const std::string& text, std::string& out) const {
  uint8_t address[16];
  uint32_t given = 0;
  if (!StringToAddress(text, kFamilyIPv6, address, &given)) return false;
  const std::string bare = text.substr(0, text.find('%'));
  if (text.find('%') != std::string::npos) {
    out = bare + "%" + std::to_string(given);  // the caller's scope stands
    return true;
  }
  // The adapter whose prefix holds the address, the longest prefix first;
  // none: the address stays unscoped.
  std::vector<AdapterInfo> adapters;
  const NetHooks& hooks = NetAddressHooks();
  long scope = -1;
  unsigned best = 0;
  if (hooks.adapters && hooks.adapters(adapters))
    for (const AdapterInfo& a : adapters)
      for (const AdapterInfo::Prefix& p : a.ipv6Prefixes)
        if (PrefixHolds(p, address) && p.length > best) {
          best = p.length;
          scope = a.ipv6IfIndex;
        }
  out = scope >= 0 ? bare + "%" + std::to_string(scope) : bare;
  return true;
}

bool NetAddressC::IsValidHostName(const std::string& text) const {
  const size_t first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return false;
  for (char c : text)
    if (c && strchr("\\~!@#$%^&*()+=[]:;\"<,>?/|", c)) return false;
  return true;
}

bool NetAddressC::IsHttpUrl(const std::string& text) const {
  return text.compare(0, 7, "http://") == 0 || text.compare(0, 8, "https://") == 0;
}

}  // namespace inst

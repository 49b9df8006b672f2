#include "net_address.h"

#include <cstring>
#include <vector>

#include "iphlpapi.h"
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

bool PrefixHolds(const IP_ADAPTER_PREFIX& p, const uint8_t* address) {
  if (!p.Address.lpSockaddr || p.Address.iSockaddrLength < static_cast<INT>(sizeof(SOCKADDR_IN6)) ||
      p.Address.lpSockaddr->sa_family != kFamilyIPv6 || p.PrefixLength == 0 || p.PrefixLength > 128)
    return false;
  const uint8_t* network = reinterpret_cast<const SOCKADDR_IN6*>(p.Address.lpSockaddr)->sin6_addr;
  const unsigned whole = p.PrefixLength / 8, rest = p.PrefixLength % 8;
  if (memcmp(network, address, whole) != 0) return false;
  if (!rest) return true;
  const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - rest));
  return (network[whole] & mask) == (address[whole] & mask);
}

typedef ULONG(WINAPI* GetAdaptersAddressesFn)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);

// The IPv6 adapter list of the IP helper, in `list`: 1 read, 0 the system
// has no IP helper, -1 the IP helper failed.
int ReadIPv6Adapters(std::vector<ULONGLONG>& list) {
  HMODULE helper = LoadLibraryA("Iphlpapi.dll");
  if (!helper) return 0;
  auto get = reinterpret_cast<GetAdaptersAddressesFn>(
      reinterpret_cast<void*>(GetProcAddress(helper, "GetAdaptersAddresses")));
  int result = 0;
  if (get) {
    ULONG size = 0;
    result = -1;
    if (get(kFamilyIPv6, GAA_FLAG_INCLUDE_PREFIX, nullptr, nullptr, &size) == ERROR_BUFFER_OVERFLOW && size) {
      // Records of the list hold 8-byte fields: the block is kept aligned.
      list.assign((size + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
      if (get(kFamilyIPv6, GAA_FLAG_INCLUDE_PREFIX, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(list.data()),
              &size) == ERROR_SUCCESS)
        result = 1;
    }
  }
  FreeLibrary(helper);
  return result;
}

}  // namespace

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
  // The adapter whose prefix holds the address gives the scope, the
  // longest prefix first; none: the address stays unscoped.
  std::vector<ULONGLONG> list;
  const int read = ReadIPv6Adapters(list);
  if (read < 0) return false;
  long scope = -1;
  ULONG best = 0;
  if (read > 0)
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data()); a; a = a->Next)
      for (const IP_ADAPTER_PREFIX* p = a->FirstPrefix; p; p = p->Next)
        if (PrefixHolds(*p, address) && p->PrefixLength > best) {
          best = p->PrefixLength;
          scope = a->Ipv6IfIndex;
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

#include "net_address.h"

#include <cstring>

#include "windows.h"
#include "winsock2.h"

namespace inst {

namespace {
constexpr int kFamilyIPv4 = 2;
constexpr int kFamilyIPv6 = 23;
bool g_winsockStarted = false;

bool ParseDecimal(const std::string& s, uint32_t max, uint32_t* out) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > max) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

bool ParseIPv4(const std::string& s, uint8_t* out) {
  size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const size_t dot = part < 3 ? s.find('.', start) : s.size();
    if (dot == std::string::npos) return false;
    uint32_t v = 0;
    if (!ParseDecimal(s.substr(start, dot - start), 255, &v)) return false;
    out[part] = static_cast<uint8_t>(v);
    start = dot + 1;
  }
  return start == s.size() + 1;
}

bool ParseIPv6(const std::string& s, uint8_t* out) {
  uint16_t words[8] = {};
  int count = 0, gap = -1;
  size_t i = 0;
  if (s.compare(0, 2, "::") == 0) {
    gap = 0;
    i = 2;
    if (i == s.size()) {
      memset(out, 0, 16);
      return true;
    }
  } else if (!s.empty() && s[0] == ':') {
    return false;
  }
  while (i < s.size()) {
    if (count == 8) return false;
    size_t end = s.find(':', i);
    std::string group = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (group.find('.') != std::string::npos) {
      // An IPv4 tail takes the last two words.
      uint8_t v4[4];
      if (end != std::string::npos || count > 6 || !ParseIPv4(group, v4)) return false;
      words[count++] = static_cast<uint16_t>(v4[0] << 8 | v4[1]);
      words[count++] = static_cast<uint16_t>(v4[2] << 8 | v4[3]);
      i = s.size();
      break;
    }
    if (group.empty() || group.size() > 4) return false;
    uint32_t v = 0;
    for (char c : group) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v << 4 | static_cast<uint32_t>(d);
    }
    words[count++] = static_cast<uint16_t>(v);
    if (end == std::string::npos) {
      i = s.size();
      break;
    }
    i = end + 1;
    if (i < s.size() && s[i] == ':') {
      if (gap >= 0) return false;
      gap = count;
      ++i;
    } else if (i == s.size()) {
      return false;  // a single trailing colon
    }
  }
  if (gap < 0 ? count != 8 : count > 7) return false;
  uint16_t full[8] = {};
  if (gap < 0) {
    memcpy(full, words, sizeof full);
  } else {
    for (int k = 0; k < gap; ++k) full[k] = words[k];
    const int tail = count - gap;
    for (int k = 0; k < tail; ++k) full[8 - tail + k] = words[gap + k];
  }
  for (int k = 0; k < 8; ++k) {
    out[2 * k] = static_cast<uint8_t>(full[k] >> 8);
    out[2 * k + 1] = static_cast<uint8_t>(full[k]);
  }
  return true;
}

bool StringToAddress(const std::string& text, int family, uint8_t* address, uint32_t* scope) {
  if (!g_winsockStarted) return false;
  const NetHooks& hooks = NetAddressHooks();
  return hooks.stringToAddress ? hooks.stringToAddress(text, family, address, scope)
                               : ParseAddressLiteral(text, family, address, scope);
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

bool ParseAddressLiteral(const std::string& text, int family, uint8_t* address, uint32_t* scope) {
  if (scope) *scope = 0;
  if (family == kFamilyIPv4) return ParseIPv4(text, address);
  if (family != kFamilyIPv6) return false;
  const size_t percent = text.find('%');
  uint32_t s = 0;
  if (percent != std::string::npos && !ParseDecimal(text.substr(percent + 1), 0xFFFFFFFFu, &s)) return false;
  if (!ParseIPv6(text.substr(0, percent), address)) return false;
  if (scope) *scope = s;
  return true;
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

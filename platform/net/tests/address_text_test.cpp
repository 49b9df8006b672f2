// Text addresses into socket addresses, as the port pages check what a user
// typed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "winsock2.h"
#include "windows.h"

// Runs a table of texts through WSAStringToAddressA and compares the resulting socket address byte
// by byte, then tries a buffer that is too small. Winsock is started first and released at the
// end, since the calls between depend on it.
TEST(Winsock, StringToAddress) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  struct Case {
    const char* text;
    int family;
    bool ok;
    int size;
    const char* bytes;  // hex of the address as written
  };
  // The family is in host order and the port in network order: 9100 is 238c and 631 is 0277. The
  // scope is in host order, so 12 ends the address as 0c000000.
  const Case cases[] = {
      {"192.168.1.20", AF_INET, true, 16, "02000000c0a80114"},
      {"10.0.0.1:9100", AF_INET, true, 16, "0200238c0a000001"},
      {"300.1.1.1", AF_INET, false, 0, ""},
      {"fe80::1", AF_INET6, true, 28, "1700000000000000fe800000000000000000000000000001" "00000000"},
      {"fe80::1%12", AF_INET6, true, 28, "1700000000000000fe800000000000000000000000000001" "0c000000"},
      {"[fe80::1%3]:631", AF_INET6, true, 28, "1700027700000000fe800000000000000000000000000001" "03000000"},
      {"fe80::1%", AF_INET6, false, 0, ""},
      {"192.168.1.20", AF_INET6, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned char out[28] = {};
    int len = sizeof out;
    std::string text = c.text;
    int r = WSAStringToAddressA(text.data(), c.family, nullptr, reinterpret_cast<sockaddr*>(out), &len);
    if (!c.ok) {
      EXPECT_EQ(r, SOCKET_ERROR);
      EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
      continue;
    }
    ASSERT_EQ(r, 0);
    EXPECT_EQ(len, c.size);
    std::string hex;
    char b[3];
    // Only the bytes the table gives are compared, so for IPv4 the eight after the address are
    // left unchecked.
    for (size_t i = 0; i < std::strlen(c.bytes) / 2; ++i) {
      snprintf(b, sizeof b, "%02x", out[i]);
      hex += b;
    }
    EXPECT_EQ(hex, c.bytes);
  }
  // A buffer too small for the family's address gives its size.
  unsigned char small[16];
  // Room enough for an IPv4 address but not for the 28 bytes of IPv6; len carries the needed size
  // back.
  int len = sizeof small;
  char v6[] = "::1";
  EXPECT_EQ(WSAStringToAddressA(v6, AF_INET6, nullptr, reinterpret_cast<sockaddr*>(small), &len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(len, 28);
  WSACleanup();
}

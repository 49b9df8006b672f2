// Windows Sockets over the system's sockets, and the system folder's socket
// libraries as modules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "temp_sysroot.h"
#include "winsock2.h"
#include "winsock_peer.h"
#include "windows.h"

namespace {

// Checks start-up counting, a UDP exchange, address lookups and loading the socket libraries as
// modules. The start-up count belongs to the whole process: this first test expects it to be zero,
// and each test that starts Winsock releases it again. Here the refused version adds nothing to
// the count, so two successful starts allow two clean-ups and the third fails.
TEST(Winsock, StartUpAndVersions) {
  WSADATA data;
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), INVALID_SOCKET) << "not started";
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1)) << "the version asked for";
  EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST(Winsock, UdpExchangeAndReceiveTimeOut) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  vx::test::EchoPeer peer;
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(s, INVALID_SOCKET);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(peer.port());
  a.sin_addr.s_addr = static_cast<uint32_t>(inet_addr("127.0.0.1"));
  // Connecting the datagram socket fixes its peer, which lets send and recv go without an address.
  ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  // Windows takes this time-out as a DWORD of milliseconds, not as a timeval.
  const DWORD wait = 300;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait), 0);
  ASSERT_EQ(send(s, "ping", 4, 0), 4);
  // Zeroed because the four bytes received bring no terminator for the string comparison.
  char buf[16] = {};
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), 4);
  EXPECT_STREQ(buf, "ping");
  // The peer answers once: the next receive ends with the time-out.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  // A little under the 300 ms asked for, to allow for timer rounding; it proves that the call did
  // wait.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(closesocket(s), 0);
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  WSACleanup();
}

TEST(Winsock, Addresses) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  // The result is in network order, hence the htonl around the number.
  EXPECT_EQ(inet_addr("192.0.2.1"), htonl(0xC0000201u));
  EXPECT_EQ(inet_addr("printer.example"), INADDR_NONE);
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
  hostent* h = gethostbyname("localhost");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_length, 4);
  uint32_t address = 0;
  // Copied out before the next lookup, since gethostbyname may reuse the storage it returned.
  std::memcpy(&address, h->h_addr_list[0], 4);
  EXPECT_EQ(address, htonl(0x7F000001u));
  EXPECT_EQ(gethostbyname("no.such.host.invalid"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  WSACleanup();
}

// The system folder's libraries load by their system-folder path only.
TEST(SystemModules, LoadFromTheSystemFolder) {
  vx::test::TempSysRoot root;
  WCHAR dir[MAX_PATH];
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  ASSERT_GT(n, 0u);
  // The module names come in mixed case, and each load is matched by its own FreeLibrary.
  for (const char16_t* name : {u"WS2_32.DLL", u"wsock32.dll", u"KERNEL32.DLL", u"MGMTAPI.DLL", u"SNMPAPI.DLL"}) {
    HMODULE m = LoadLibraryW((std::u16string(dir) + u"\\" + name).c_str());
    // Narrows character by character for the message, which works because these names are plain
    // ASCII.
    EXPECT_NE(m, nullptr) << std::string(name, name + std::char_traits<char16_t>::length(name));
    if (m) FreeLibrary(m);
  }
  HMODULE ws = LoadLibraryW((std::u16string(dir) + u"\\WS2_32.DLL").c_str());
  ASSERT_NE(ws, nullptr);
  EXPECT_NE(GetProcAddress(ws, "socket"), nullptr);
  EXPECT_NE(GetProcAddress(ws, "WSAStartup"), nullptr);
  FreeLibrary(ws);
  // Another folder does not serve them, nor does the system folder serve
  // what the platform does not have.
  EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\WS2_32.DLL"), nullptr);
  EXPECT_EQ(LoadLibraryW((std::u16string(dir) + u"\\NOSUCH32.DLL").c_str()), nullptr);
}

}  // namespace

// Windows Sockets 2: the socket calls a module uses to talk UDP or TCP to a
// network device.  Waiting is done with receive time-outs (SO_RCVTIMEO);
// this platform has no select().  The calls keep their Windows names in the code; at link
// level they are the platform's own symbols (vx_ws_...), so they never stand
// in for the C library's calls of the same names.  Include this header, not
// the system's socket headers, in code that uses it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windef.h"
#include "winnt.h"

typedef UINT_PTR SOCKET;
typedef unsigned short u_short;
typedef unsigned int u_int;

#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

#define AF_INET 2
#define AF_INET6 23
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define INADDR_NONE 0xffffffffu
#define FIONREAD 0x4004667fL
#define FIONBIO 0x8004667eL

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

// Error codes WSAGetLastError answers.
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEMSGSIZE 10040
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRNOTAVAIL 10049
#define WSAENETUNREACH 10051
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAENOTCONN 10057
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001

#define SOL_SOCKET 0xffff
#define SO_RCVTIMEO 0x1006
#define SO_SNDTIMEO 0x1005

typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

typedef struct in_addr {
  union {
    struct {
      uint8_t s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    uint32_t S_addr;
  } S_un;
} IN_ADDR;
#define s_addr S_un.S_addr

struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};
typedef struct sockaddr_in {
  short sin_family;
  u_short sin_port;
  struct in_addr sin_addr;
  char sin_zero[8];
} SOCKADDR_IN;
static_assert(sizeof(sockaddr_in) == 16, "IPv4 socket address");

typedef struct sockaddr_in6 {
  short sin6_family;
  u_short sin6_port;
  uint32_t sin6_flowinfo;
  uint8_t sin6_addr[16];
  uint32_t sin6_scope_id;
} SOCKADDR_IN6;
static_assert(sizeof(sockaddr_in6) == 28, "IPv6 socket address");

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};
#define h_addr h_addr_list[0]

#define VX_WS(name) __asm__("vx_ws_" #name)
#ifdef __cplusplus
extern "C" {
#endif
int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) VX_WS(WSAStartup);
int WINAPI WSACleanup(void) VX_WS(WSACleanup);
int WINAPI WSAGetLastError(void) VX_WS(WSAGetLastError);
void WINAPI WSASetLastError(int iError) VX_WS(WSASetLastError);
SOCKET WINAPI socket(int af, int type, int protocol) VX_WS(socket);
int WINAPI closesocket(SOCKET s) VX_WS(closesocket);
int WINAPI connect(SOCKET s, const struct sockaddr* name, int namelen) VX_WS(connect);
int WINAPI send(SOCKET s, const char* buf, int len, int flags) VX_WS(send);
int WINAPI recv(SOCKET s, char* buf, int len, int flags) VX_WS(recv);
int WINAPI ioctlsocket(SOCKET s, long cmd, ULONG* argp) VX_WS(ioctlsocket);
// SOL_SOCKET's SO_RCVTIMEO and SO_SNDTIMEO: a DWORD of milliseconds (0 waits
// without end); a receive that waits longer fails with WSAETIMEDOUT.
int WINAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) VX_WS(setsockopt);
unsigned long WINAPI inet_addr(const char* cp) VX_WS(inet_addr);
// The answer belongs to the calling thread until its next call.
struct hostent* WINAPI gethostbyname(const char* name) VX_WS(gethostbyname);
u_short WINAPI htons(u_short hostshort) VX_WS(htons);
u_short WINAPI ntohs(u_short netshort) VX_WS(ntohs);
uint32_t WINAPI htonl(uint32_t hostlong) VX_WS(htonl);
uint32_t WINAPI ntohl(uint32_t netlong) VX_WS(ntohl);
// A text address into a socket address: "a.b.c.d[:port]" for AF_INET (16
// bytes), "addr[%scope]" or "[addr[%scope]]:port" for AF_INET6 (28 bytes).
// A short buffer fails with WSAEFAULT and *lpAddressLength set to the size.
int WINAPI WSAStringToAddressA(char* AddressString, int AddressFamily, void* lpProtocolInfo,
                               struct sockaddr* lpAddress, int* lpAddressLength) VX_WS(WSAStringToAddressA);
#ifdef __cplusplus
}
#endif
#undef VX_WS

// WS2_32.DLL and WSOCK32.DLL, the system folder's socket libraries: each
// exports the Windows Sockets calls by their Windows names and forwards them
// to the platform's sockets (winsock2.h).  The same source builds both.
#include <cstdint>

#include "winnt.h"
#include "windef.h"

extern "C" {
// The structures appear as plain void pointers here because winsock2.h is not included. With C
// linkage the linker compares names only, so each signature has to be kept equal to the platform's
// by hand.
int vx_ws_WSAStartup(WORD, void*);
int vx_ws_WSACleanup();
int vx_ws_WSAGetLastError();
void vx_ws_WSASetLastError(int);
// A socket is as wide as a pointer; narrowing it to int would break the comparison with
// INVALID_SOCKET, which has every bit set.
UINT_PTR vx_ws_socket(int, int, int);
int vx_ws_closesocket(UINT_PTR);
int vx_ws_connect(UINT_PTR, const void*, int);
int vx_ws_send(UINT_PTR, const char*, int, int);
int vx_ws_recv(UINT_PTR, char*, int, int);
// The argument points to 32 bits, the size of u_long on Windows, whereas unsigned long takes 64 on
// 64-bit Linux.
int vx_ws_ioctlsocket(UINT_PTR, long, uint32_t*);
int vx_ws_setsockopt(UINT_PTR, int, int, const char*, int);
unsigned long vx_ws_inet_addr(const char*);
void* vx_ws_gethostbyname(const char*);
uint16_t vx_ws_htons(uint16_t);
uint16_t vx_ws_ntohs(uint16_t);
uint32_t vx_ws_htonl(uint32_t);
uint32_t vx_ws_ntohl(uint32_t);
}

VX_EXPORT int WINAPI WSAStartup(WORD v, void* d) { return vx_ws_WSAStartup(v, d); }
VX_EXPORT int WINAPI WSACleanup() { return vx_ws_WSACleanup(); }
VX_EXPORT int WINAPI WSAGetLastError() { return vx_ws_WSAGetLastError(); }
VX_EXPORT void WINAPI WSASetLastError(int e) { vx_ws_WSASetLastError(e); }
// The prefix on the inner call matters: an unprefixed socket(a, t, p) here would name this very
// function and recurse without end.
VX_EXPORT UINT_PTR WINAPI socket(int a, int t, int p) { return vx_ws_socket(a, t, p); }
VX_EXPORT int WINAPI closesocket(UINT_PTR s) { return vx_ws_closesocket(s); }
VX_EXPORT int WINAPI connect(UINT_PTR s, const void* a, int n) { return vx_ws_connect(s, a, n); }
VX_EXPORT int WINAPI send(UINT_PTR s, const char* b, int n, int f) { return vx_ws_send(s, b, n, f); }
// The count is returned as it comes, with no loop to fill the buffer, so callers must handle short
// reads.
VX_EXPORT int WINAPI recv(UINT_PTR s, char* b, int n, int f) { return vx_ws_recv(s, b, n, f); }
VX_EXPORT int WINAPI ioctlsocket(UINT_PTR s, long c, uint32_t* a) { return vx_ws_ioctlsocket(s, c, a); }
VX_EXPORT int WINAPI setsockopt(UINT_PTR s, int l, int n, const char* v, int c) { return vx_ws_setsockopt(s, l, n, v, c); }
VX_EXPORT unsigned long WINAPI inet_addr(const char* t) { return vx_ws_inet_addr(t); }
VX_EXPORT void* WINAPI gethostbyname(const char* n) { return vx_ws_gethostbyname(n); }
// On a little-endian machine port 80, 0x0050, becomes 0x5000.
VX_EXPORT uint16_t WINAPI htons(uint16_t v) { return vx_ws_htons(v); }
VX_EXPORT uint16_t WINAPI ntohs(uint16_t v) { return vx_ws_ntohs(v); }
VX_EXPORT uint32_t WINAPI htonl(uint32_t v) { return vx_ws_htonl(v); }
VX_EXPORT uint32_t WINAPI ntohl(uint32_t v) { return vx_ws_ntohl(v); }

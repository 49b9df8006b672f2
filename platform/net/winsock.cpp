// Windows Sockets over the system's sockets.  The Windows names of the calls
// are the platform's symbols vx_ws_<name> (see winsock2.h); this file uses
// the system's socket headers and so spells the records it shares with
// winsock2.h out by their layout.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "windef.h"
#include "winnt.h"

namespace {

using WinSocket = UINT_PTR;
// All bits set, so it can't collide with a descriptor, which is a small non-negative number.
constexpr WinSocket kInvalid = ~WinSocket(0);

// Kept per thread, so one thread's failure can't overwrite another's. Successful calls leave it
// alone, so it is meaningful only right after a call that reported failure.
thread_local int t_error = 0;
// A count rather than a flag: nested startups each need their own cleanup before the calls below
// refuse to work.
std::atomic<int> g_started{0};

// Callers allocate this record and it is filled in place, so field order and array sizes must
// match the header's exactly.
struct WsaData {  // WSADATA as winsock2.h lays it out
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[257];
  char szSystemStatus[129];
};
struct WinHostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

// Maps the system's errno to Windows Sockets error numbers. A code without a case of its own
// becomes 10022, the same answer as EINVAL.
int ErrorOf(int e) {
  switch (e) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EAGAIN: return 10035;
    case EMSGSIZE: return 10040;
    case EAFNOSUPPORT: return 10047;
    case EADDRNOTAVAIL: return 10049;
    case ENETUNREACH: return 10051;
    case ECONNRESET: return 10054;
    case ENOBUFS: return 10055;
    case ENOTCONN: return 10057;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTUNREACH: return 10065;
    default: return 10022;
  }
}

// Takes an errno value, not a Windows code, and returns -1 so that callers can record and return
// the failure in one expression.
int Fail(int e) {
  t_error = ErrorOf(e);
  return -1;
}

bool Started() {
  if (g_started.load() > 0) return true;
  t_error = 10093;  // not initialised
  return false;
}

// Out-of-range handles become -1 instead of being truncated to some other open descriptor. The
// system call given -1 then fails with EBADF, which reaches the caller as 10009.
int Fd(WinSocket s) { return s == kInvalid || s > 0x7fffffff ? -1 : static_cast<int>(s); }

}  // namespace

extern "C" {

int vx_ws_WSAStartup(WORD version, WsaData* data) {
  // Startup errors are the return value itself and are not stored in t_error.
  if (!data) return 10014;
  const BYTE major = static_cast<BYTE>(version & 0xff), minor = static_cast<BYTE>(version >> 8);
  // The low byte is the major version and the high byte the minor, so the lowest request accepted
  // is 1.1 (0x0101).
  if (major < 1 || (major == 1 && minor < 1)) return 10092;
  std::memset(data, 0, sizeof *data);
  // The highest version served is 2.2; a caller asking less gets what it asked.
  data->wHighVersion = 0x0202;
  // A request for 2.1 (0x0102) is echoed back, while 3.0 (0x0003) is answered with 2.2.
  data->wVersion = (major > 2 || (major == 2 && minor >= 2)) ? WORD(0x0202) : version;
  data->iMaxSockets = 32767;
  data->iMaxUdpDg = 65467;
  std::strcpy(data->szDescription, "Sockets of the platform");
  std::strcpy(data->szSystemStatus, "Running");
  ++g_started;
  return 0;
}

int vx_ws_WSACleanup() {
  int n = g_started.load();
  // A failed exchange reloads n, so the zero test is repeated on the current count. A plain
  // decrement could take the count below zero when two threads clean up together.
  while (n > 0 && !g_started.compare_exchange_weak(n, n - 1)) {
  }
  // n still holds the count from before the decrement, so zero here means there was no startup
  // left to undo.
  if (n > 0) return 0;
  t_error = 10093;
  return -1;
}

int vx_ws_WSAGetLastError() { return t_error; }
void vx_ws_WSASetLastError(int e) { t_error = e; }

WinSocket vx_ws_socket(int af, int type, int protocol) {
  if (!Started()) return kInvalid;
  if (af != AF_INET) {
    t_error = 10047;
    return kInvalid;
  }
  // Types 1 and 2 are translated to the system's constants. Any other type gives -1, which stays
  // -1 after the OR, so the system rejects it. SOCK_CLOEXEC keeps the descriptor from leaking into
  // programs started by exec.
  const int fd = ::socket(AF_INET, (type == 1 ? SOCK_STREAM : type == 2 ? SOCK_DGRAM : -1) | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    Fail(errno);
    return kInvalid;
  }
  return static_cast<WinSocket>(fd);
}

int vx_ws_closesocket(WinSocket s) {
  const int fd = Fd(s);
  if (fd < 0) return Fail(EBADF);
  return ::close(fd) == 0 ? 0 : Fail(errno);
}

int vx_ws_connect(WinSocket s, const void* name, int length) {
  if (!Started()) return -1;
  if (!name || length < static_cast<int>(sizeof(sockaddr_in))) return Fail(EFAULT);
  // The IPv4 address record has the same layout on both sides.
  sockaddr_in a{};
  // Copying avoids any alignment demand on the caller's pointer. Only the first
  // sizeof(sockaddr_in) bytes are read, even if length is larger.
  std::memcpy(&a, name, sizeof a);
  if (a.sin_family != AF_INET) return Fail(EAFNOSUPPORT);
  a.sin_family = AF_INET;
  return ::connect(Fd(s), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : Fail(errno);
}

int vx_ws_send(WinSocket s, const char* buffer, int length, int) {
  if (!Started()) return -1;
  if (!buffer || length < 0) return Fail(EFAULT);
  // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, whose default
  // action ends the process. The count returned may be less than length.
  const ssize_t n = ::send(Fd(s), buffer, static_cast<size_t>(length), MSG_NOSIGNAL);
  return n < 0 ? Fail(errno) : static_cast<int>(n);
}

int vx_ws_recv(WinSocket s, char* buffer, int length, int) {
  if (!Started()) return -1;
  if (!buffer || length < 0) return Fail(EFAULT);
  const ssize_t n = ::recv(Fd(s), buffer, static_cast<size_t>(length), 0);
  // Zero passes through as a result, not an error: on a stream socket it means the peer has
  // finished sending.
  if (n >= 0) return static_cast<int>(n);
  // A receive time-out ends the wait of a blocking socket.
  if ((errno == EAGAIN || errno == EWOULDBLOCK) && !(::fcntl(Fd(s), F_GETFL) & O_NONBLOCK)) return Fail(ETIMEDOUT);
  // A non-blocking socket with nothing to read arrives here with EAGAIN and reports 10035, not the
  // time-out code.
  return Fail(errno);
}

int vx_ws_ioctlsocket(WinSocket s, long command, uint32_t* arg) {
  if (!Started()) return -1;
  if (!arg) return Fail(EFAULT);
  const int fd = Fd(s);
  if (command == 0x4004667fL) {  // FIONREAD
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0) return Fail(errno);
    *arg = static_cast<uint32_t>(n);
    return 0;
  }
  if (command == static_cast<long>(0x8004667eL)) {  // FIONBIO
    // The current flags are read first so that only O_NONBLOCK changes and the others survive.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return Fail(errno);
    return ::fcntl(fd, F_SETFL, *arg ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0 ? 0 : Fail(errno);
  }
  return Fail(EINVAL);
}

int vx_ws_setsockopt(WinSocket s, int level, int name, const char* value, int length) {
  if (!Started()) return -1;
  if (level != 0xffff || (name != 0x1006 && name != 0x1005)) return Fail(EINVAL);
  if (!value || length < static_cast<int>(sizeof(DWORD))) return Fail(EFAULT);
  DWORD ms = 0;
  std::memcpy(&ms, value, sizeof ms);
  // The option arrives as milliseconds in a DWORD, but the system wants a timeval: 1500 becomes 1
  // second and 500000 microseconds.
  timeval t{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
  return ::setsockopt(Fd(s), SOL_SOCKET, name == 0x1006 ? SO_RCVTIMEO : SO_SNDTIMEO, &t, sizeof t) == 0
             ? 0
             : Fail(errno);
}

unsigned long vx_ws_inet_addr(const char* text) {
  in_addr a{};
  if (!text || ::inet_pton(AF_INET, text, &a) != 1) return 0xffffffffu;
  return a.s_addr;
}

// The answer lives in thread-local storage: the caller must not free it, and the next successful
// lookup on the same thread overwrites it.
WinHostent* vx_ws_gethostbyname(const char* name) {
  thread_local WinHostent host;
  thread_local std::string hostName;
  thread_local uint32_t address;
  thread_local char* addresses[2];
  thread_local char* aliases[1];
  if (!Started()) return nullptr;
  if (!name) {
    t_error = 10014;
    return nullptr;
  }
  addrinfo hints{}, *res = nullptr;
  hints.ai_family = AF_INET;
  // Naming one socket type stops getaddrinfo from listing each address once per type.
  hints.ai_socktype = SOCK_DGRAM;
  if (::getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) {
    t_error = 11001;
    return nullptr;
  }
  // Only the first address is used, and it is copied out because freeaddrinfo releases the list it
  // sits in.
  address = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(res);
  hostName = name;
  addresses[0] = reinterpret_cast<char*>(&address);
  addresses[1] = nullptr;
  aliases[0] = nullptr;
  host = {hostName.data(), aliases, AF_INET, 4, addresses};
  return &host;
}

uint16_t vx_ws_htons(uint16_t v) { return htons(v); }
uint16_t vx_ws_ntohs(uint16_t v) { return ntohs(v); }
uint32_t vx_ws_htonl(uint32_t v) { return htonl(v); }
uint32_t vx_ws_ntohl(uint32_t v) { return ntohl(v); }


// A text address into a socket address: "a.b.c.d[:port]" for AF_INET (16
// bytes), "addr[%scope]" or "[addr[%scope]]:port" for AF_INET6 (28 bytes).
int vx_ws_WSAStringToAddressA(char* text, int family, void*, void* out, int* len) {
  constexpr int WSAEFAULT_ = 10014, WSAEINVAL_ = 10022, WSAEAFNOSUPPORT_ = 10047;
  // Hides the file-level Fail within this function. This one takes Windows codes directly, with no
  // errno translation.
  auto Fail = [](int e) {
    t_error = e;
    return -1;
  };
  if (!Started()) return -1;
  if (!text || !len) return Fail(WSAEFAULT_);
  std::string t(text);
  uint16_t port = 0;
  auto takePort = [&](size_t colon) {
    const std::string p = t.substr(colon + 1);
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long v = std::stoul(p);
    if (v > 65535) return false;
    port = static_cast<uint16_t>(v);
    t.resize(colon);
    return true;
  };
  if (family == 2) {
    const size_t colon = t.find(':');
    in_addr a{};
    if ((colon != std::string::npos && !takePort(colon)) || ::inet_pton(AF_INET, t.c_str(), &a) != 1)
      return Fail(WSAEINVAL_);
    // Checked only after the text has parsed, so malformed text reports 10022 even when the buffer
    // is too small. Otherwise the needed size is handed back through len.
    if (*len < 16 || !out) {
      *len = 16;
      return Fail(WSAEFAULT_);
    }
    unsigned char b[16] = {};
    const uint16_t fam = 2, nport = htons(port);
    memcpy(b, &fam, 2);
    memcpy(b + 2, &nport, 2);
    memcpy(b + 4, &a, 4);
    memcpy(out, b, 16);
    *len = 16;
    return 0;
  }
  if (family == 23) {
    // Brackets separate the address's own colons from the port's: "[::1]:443" gives t "::1" and
    // rest ":443". Without brackets, every colon belongs to the address and the port stays 0.
    if (!t.empty() && t[0] == '[') {
      const size_t close = t.find(']');
      if (close == std::string::npos) return Fail(WSAEINVAL_);
      std::string rest = t.substr(close + 1);
      t = t.substr(1, close - 1);
      if (!rest.empty()) {
        if (rest[0] != ':') return Fail(WSAEINVAL_);
        // takePort works on t, so the port part is swapped in for the call and the address
        // restored afterwards.
        std::string keep = t;
        t = rest;
        if (!takePort(0)) return Fail(WSAEINVAL_);
        t = keep;
      }
    }
    uint32_t scope = 0;
    const size_t pct = t.find('%');
    if (pct != std::string::npos) {
      const std::string s = t.substr(pct + 1);
      // Scopes must be numeric; interface names are refused. Ten digits can still exceed 32 bits,
      // hence the range check below.
      if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return Fail(WSAEINVAL_);
      unsigned long v = std::stoul(s);
      if (v > 0xFFFFFFFFul) return Fail(WSAEINVAL_);
      scope = static_cast<uint32_t>(v);
      t.resize(pct);
    }
    in6_addr a{};
    if (::inet_pton(AF_INET6, t.c_str(), &a) != 1) return Fail(WSAEINVAL_);
    if (*len < 28 || !out) {
      *len = 28;
      return Fail(WSAEFAULT_);
    }
    // Bytes 4 to 7, the flow information, stay zero. The family is written as 23, the Windows
    // value, because the system's own AF_INET6 may differ.
    unsigned char b[28] = {};
    const uint16_t fam = 23, nport = htons(port);
    memcpy(b, &fam, 2);
    memcpy(b + 2, &nport, 2);
    memcpy(b + 8, &a, 16);
    memcpy(b + 24, &scope, 4);
    memcpy(out, b, 28);
    *len = 28;
    return 0;
  }
  return Fail(WSAEAFNOSUPPORT_);
}
}  // extern "C"

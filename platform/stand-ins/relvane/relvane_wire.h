// The messages the web-service client stand-in and a device exchange over
// TLS: one request and one answer per connection, each a frame
//
//   "RLVW"  u32 body length  body
//
// whose body is a list of named fields (u16 name length, name, u32 value
// length, value).  A request carries "op" and "session"; an answer "code",
// and where it has them "detail", "answer" and "session".  Every read is
// bounded: a frame longer than kMaxBody is refused before anything is kept.
#pragma once
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace vx::relvane {

inline constexpr char kMagic[4] = {'R', 'L', 'V', 'W'};
inline constexpr uint32_t kMaxBody = 2u * 1024 * 1024;
inline constexpr size_t kMaxName = 64;

using Fields = std::map<std::string, std::string>;

template <typename T>
std::string Bytes(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A field read back as a number of its exact width; `fallback` for a field
// missing or of another width.
template <typename T>
T Number(const Fields& f, const std::string& name, T fallback = T{}) {
  auto it = f.find(name);
  if (it == f.end() || it->second.size() != sizeof(T)) return fallback;
  T v;
  std::memcpy(&v, it->second.data(), sizeof v);
  return v;
}

inline std::string Text(const Fields& f, const std::string& name) {
  auto it = f.find(name);
  return it == f.end() ? std::string() : it->second;
}

inline std::string Encode(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    const uint16_t n = static_cast<uint16_t>(name.size());
    const uint32_t v = static_cast<uint32_t>(value.size());
    body += Bytes(n) + name + Bytes(v) + value;
  }
  const uint32_t length = static_cast<uint32_t>(body.size());
  return std::string(kMagic, 4) + Bytes(length) + body;
}

// Parses a body; false for a malformed one.
inline bool Decode(std::string_view body, Fields* out) {
  size_t at = 0;
  auto take = [&](void* dst, size_t n) {
    if (body.size() - at < n) return false;
    std::memcpy(dst, body.data() + at, n);
    at += n;
    return true;
  };
  while (at < body.size()) {
    uint16_t n = 0;
    uint32_t v = 0;
    if (!take(&n, sizeof n) || n == 0 || n > kMaxName || body.size() - at < n) return false;
    std::string name(body.substr(at, n));
    at += n;
    if (!take(&v, sizeof v) || body.size() - at < v) return false;
    (*out)[name] = std::string(body.substr(at, v));
    at += v;
  }
  return true;
}

using Clock = std::chrono::steady_clock;

// A socket BIO whose writes never raise SIGPIPE: a peer that reset or closed
// the connection makes the write fail (EPIPE) instead of ending the process
// that wrote.  Reads and control are the plain socket BIO's.
inline int NoSignalWrite(BIO* b, const char* data, int n) {
  int fd = -1;
  BIO_get_fd(b, &fd);
  const ssize_t w = send(fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
  BIO_clear_retry_flags(b);
  if (w < 0 && BIO_sock_should_retry(-1)) BIO_set_retry_write(b);
  return static_cast<int>(w);
}

// Made at first use and freed when the module that made it unloads (or the
// program ends): a module loaded again makes its own.
struct NoSignalSocketMethod {
  BIO_METHOD* m = nullptr;
  NoSignalSocketMethod() {
    const BIO_METHOD* plain = BIO_s_socket();
    m = BIO_meth_new(BIO_TYPE_SOCKET, "socket without SIGPIPE");
    if (!m) return;
    BIO_meth_set_write(m, NoSignalWrite);
    BIO_meth_set_read(m, BIO_meth_get_read(plain));
    BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(plain));
    BIO_meth_set_create(m, BIO_meth_get_create(plain));
    BIO_meth_set_destroy(m, BIO_meth_get_destroy(plain));
  }
  ~NoSignalSocketMethod() { BIO_meth_free(m); }
  NoSignalSocketMethod(const NoSignalSocketMethod&) = delete;
  NoSignalSocketMethod& operator=(const NoSignalSocketMethod&) = delete;
};

inline const BIO_METHOD* NoSignalSocket() {
  static const NoSignalSocketMethod method;
  return method.m;
}

// Puts the connected socket `fd` under `ssl` (the socket stays the caller's
// to close); false when no BIO could be made.
inline bool AttachSocket(SSL* ssl, int fd) {
  const BIO_METHOD* method = NoSignalSocket();
  BIO* b = method ? BIO_new(method) : nullptr;
  if (!b) return false;
  BIO_set_fd(b, fd, BIO_NOCLOSE);
  SSL_set_bio(ssl, b, b);
  return true;
}

// Whole writes and reads on a TLS connection, each ending by `deadline`.
// kLost: the peer closed or reset the connection before all was through.
enum class IoResult { kOk, kTimeout, kFailed, kLost };

// Whether a failed TLS call of `ssl` lost its connection (rather than met
// bytes that are no TLS).
inline bool ConnectionLost(SSL* ssl, int result) {
  const int e = SSL_get_error(ssl, result);
  return e == SSL_ERROR_ZERO_RETURN || e == SSL_ERROR_SYSCALL;
}

inline IoResult WaitReadable(SSL* ssl, Clock::time_point deadline) {
  if (SSL_pending(ssl) > 0) return IoResult::kOk;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return IoResult::kTimeout;
  pollfd p{SSL_get_fd(ssl), POLLIN, 0};
  const int r = poll(&p, 1, static_cast<int>(left));
  if (r == 0) return IoResult::kTimeout;
  return r > 0 ? IoResult::kOk : IoResult::kFailed;
}

inline IoResult ReadExact(SSL* ssl, void* dst, size_t n, Clock::time_point deadline) {
  auto* p = static_cast<char*>(dst);
  while (n > 0) {
    if (IoResult w = WaitReadable(ssl, deadline); w != IoResult::kOk) return w;
    const int chunk = n > (1u << 20) ? (1 << 20) : static_cast<int>(n);
    const int got = SSL_read(ssl, p, chunk);
    if (got <= 0) {
      const int e = SSL_get_error(ssl, got);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) continue;
      return e == SSL_ERROR_ZERO_RETURN || e == SSL_ERROR_SYSCALL ? IoResult::kLost : IoResult::kFailed;
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
  return IoResult::kOk;
}

inline IoResult WriteAll(SSL* ssl, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const int put = SSL_write(ssl, bytes.data() + at, static_cast<int>(bytes.size() - at));
    if (put <= 0) return ConnectionLost(ssl, put) ? IoResult::kLost : IoResult::kFailed;
    at += static_cast<size_t>(put);
  }
  return IoResult::kOk;
}

// Reads one frame into `out`; a wrong magic, an over-long or malformed body
// fails.
inline IoResult ReadFrame(SSL* ssl, Fields* out, Clock::time_point deadline) {
  char head[8];
  if (IoResult r = ReadExact(ssl, head, sizeof head, deadline); r != IoResult::kOk) return r;
  uint32_t length = 0;
  std::memcpy(&length, head + 4, sizeof length);
  if (std::memcmp(head, kMagic, 4) != 0 || length > kMaxBody) return IoResult::kFailed;
  std::string body(length, '\0');
  if (IoResult r = ReadExact(ssl, body.data(), length, deadline); r != IoResult::kOk) return r;
  return Decode(body, out) ? IoResult::kOk : IoResult::kFailed;
}

}  // namespace vx::relvane

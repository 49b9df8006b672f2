// VORDEX_O.DLL, the Relvane web-service client.
//
// A device is found by its address in the system root's devices folder:
// devices/<address>.relvane holds its service endpoint, the time it is given
// to answer and the certificate it presents:
//
//   endpoint 127.0.0.1 40123
//   timeout 2000
//   -----BEGIN CERTIFICATE-----
//   ...
//   -----END CERTIFICATE-----
//
// Every call is one TLS connection to that endpoint, which must lie on this
// machine (127.0.0.0/8 or ::1) and present exactly that certificate.  Records
// travel as their bytes; an answer longer than the caller's record is
// refused.  A missing entry, a refused endpoint or certificate, and a device
// that stays silent past its time-out (or drops the connection before its
// answer is in) answer non-zero codes of their own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <memory>
#include <string>

#include "relvane_wire.h"
#include "tool_io.h"
#include "vx/relvane_exports.h"
#include "vx/sysroot.h"
#include "vx/thread_slot.h"
#include "windows.h"

namespace {

using vx::relvane::Bytes;
using vx::relvane::Fields;
using vx::relvane::IoResult;

// Codes of this client; 0 is success and 4 means a detail text waits.
constexpr uint32_t kNoEntry = 0x100;       // the device has no entry
constexpr uint32_t kRefused = 0x101;       // endpoint off this machine, or a malformed entry
constexpr uint32_t kUnreachable = 0x102;   // no connection, or the certificate is not the device's
constexpr uint32_t kTimeout = 0x103;       // the device stayed silent or dropped the connection
constexpr uint32_t kBadAnswer = 0x104;     // malformed or over-long answer
constexpr uint32_t kBadRequest = 0x105;    // a kind this client does not know
constexpr uint32_t kNotSupported = 0x106;  // the functions this client binds but does not serve

constexpr size_t kAddressCap = 260;
constexpr size_t kDetailCap = 256;
constexpr int kDefaultTimeoutMs = 5000;
constexpr size_t kMaxEntry = 1 << 20;

struct Entry {
  std::string host;
  uint16_t port = 0;
  int timeoutMs = kDefaultTimeoutMs;
  std::string certificatePem;
};

// A device address names a file of the devices folder: no folders, no
// hidden names.
bool UsableAddress(const std::string& a) {
  if (a.empty() || a.size() > 63 || a[0] == '.') return false;
  for (char c : a)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':')) return false;
  return true;
}

std::string Bounded(const char* text, size_t cap) { return text ? std::string(text, strnlen(text, cap)) : ""; }

uint32_t LoadEntry(const std::string& address, Entry* e) {
  if (!UsableAddress(address)) return kNoEntry;
  // The entry is a regular file of bounded size: a pipe, a device or a huge
  // file is no entry.
  std::string text, why;
  if (!vx::tool::ReadInputFile(vx::SysRootDir() + "/devices/" + address + ".relvane", kMaxEntry, &text, &why))
    return kNoEntry;
  std::istringstream in(text);
  std::string line;
  bool inCertificate = false;
  for (int lines = 0; std::getline(in, line) && lines < 200; ++lines) {
    if (line.rfind("-----BEGIN CERTIFICATE-----", 0) == 0) inCertificate = true;
    if (inCertificate) {
      e->certificatePem += line + "\n";
      if (line.rfind("-----END CERTIFICATE-----", 0) == 0) inCertificate = false;
      continue;
    }
    char host[64] = {};
    unsigned port = 0;
    int ms = 0;
    if (std::sscanf(line.c_str(), "endpoint %63s %u", host, &port) == 2 && port > 0 && port < 65536) {
      e->host = host;
      e->port = static_cast<uint16_t>(port);
    } else if (std::sscanf(line.c_str(), "timeout %d", &ms) == 1 && ms > 0 && ms <= 600000) {
      e->timeoutMs = ms;
    }
  }
  return e->host.empty() || e->certificatePem.empty() ? kRefused : 0;
}

// Only endpoints on this machine are spoken to.
bool LoopbackEndpoint(const std::string& host, sockaddr_storage* addr, socklen_t* length) {
  std::memset(addr, 0, sizeof *addr);
  auto* v4 = reinterpret_cast<sockaddr_in*>(addr);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(addr);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127) return false;
    v4->sin_family = AF_INET;
    *length = sizeof *v4;
    return true;
  }
  if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    if (!IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return false;
    v6->sin6_family = AF_INET6;
    *length = sizeof *v6;
    return true;
  }
  return false;
}

struct SslDeleter {
  void operator()(SSL* s) const { SSL_free(s); }
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
  void operator()(X509* x) const { X509_free(x); }
  void operator()(BIO* b) const { BIO_free(b); }
};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

bool Connect(int fd, const sockaddr_storage& addr, socklen_t length, vx::relvane::Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - vx::relvane::Clock::now());
  timeval tv{static_cast<time_t>(left.count() / 1000), static_cast<suseconds_t>((left.count() % 1000) * 1000)};
  if (left.count() <= 0) return false;
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0;
}

// One request to the device at `address`; the answer's fields in `answer`.
uint32_t Exchange(const std::string& address, const Fields& request, Fields* answer) {
  Entry entry;
  if (uint32_t r = LoadEntry(address, &entry)) return r;
  sockaddr_storage addr;
  socklen_t addrLength = 0;
  if (!LoopbackEndpoint(entry.host, &addr, &addrLength)) return kRefused;
  reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(entry.port);  // same place in both families
  const auto deadline = vx::relvane::Clock::now() + std::chrono::milliseconds(entry.timeoutMs);

  std::unique_ptr<BIO, SslDeleter> bio(BIO_new_mem_buf(entry.certificatePem.data(),
                                                       static_cast<int>(entry.certificatePem.size())));
  std::unique_ptr<X509, SslDeleter> trusted(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!trusted) return kRefused;
  std::unique_ptr<SSL_CTX, SslDeleter> ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return kUnreachable;
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  // The device's own certificate is the only trust anchor.
  X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx.get()), trusted.get());
  X509_STORE_set_flags(SSL_CTX_get_cert_store(ctx.get()), X509_V_FLAG_PARTIAL_CHAIN);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);

  Fd sock;
  sock.fd = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock.fd < 0 || !Connect(sock.fd, addr, addrLength, deadline))
    return errno == EAGAIN || errno == EWOULDBLOCK ? kTimeout : kUnreachable;
  std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(ctx.get()));
  if (!ssl) return kUnreachable;
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), entry.host.c_str());
  if (!vx::relvane::AttachSocket(ssl.get(), sock.fd)) return kUnreachable;
  if (SSL_connect(ssl.get()) != 1) {
    const bool timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
    ERR_clear_error();
    return timedOut ? kTimeout : kUnreachable;
  }
  // A connection the device closes or resets before its whole answer is in
  // is a device that did not answer.
  const IoResult sent = vx::relvane::WriteAll(ssl.get(), vx::relvane::Encode(request));
  const IoResult r = sent == IoResult::kOk ? vx::relvane::ReadFrame(ssl.get(), answer, deadline) : sent;
  if (r == IoResult::kOk) SSL_shutdown(ssl.get());
  ERR_clear_error();
  if (r == IoResult::kTimeout || r == IoResult::kLost) return kTimeout;
  if (sent != IoResult::kOk) return kUnreachable;
  if (r != IoResult::kOk) return kBadAnswer;
  auto code = answer->find("code");
  if (code == answer->end() || code->second.size() != sizeof(uint32_t)) return kBadAnswer;
  return vx::relvane::Number<uint32_t>(*answer, "code");
}

// The answer record into the caller's record of `size` bytes: what came is
// copied, the rest stays as the caller left it; more than fits is refused.
uint32_t TakeAnswer(const Fields& answer, void* record, size_t size) {
  const std::string a = vx::relvane::Text(answer, "answer");
  if (a.size() > size) return kBadAnswer;
  if (record && !a.empty()) std::memcpy(record, a.data(), a.size());
  return 0;
}

// An access: the device it talks to and the device's session.
struct Access {
  std::string address;
  uint64_t session = 0;
  char detail[kDetailCap] = {};
};

// The detail after a failed configuration check, before any access exists,
// comes from the device that check asked last on this thread.
struct ThreadTexts {
  char detail[kDetailCap];
  char lastChecked[64];
};
ThreadTexts& ThisThread() {
  static vx::ThreadSlot slot;
  return *static_cast<ThreadTexts*>(slot.Block(sizeof(ThreadTexts)));
}

Fields Request(const char* op, const Access* access) {
  Fields f;
  f["op"] = op;
  f["session"] = Bytes(access ? access->session : uint64_t{0});
  return f;
}

// One request on an access whose answer fills `record` (`size` bytes).
uint32_t Call(void* handle, const Fields& request, void* record, size_t size) {
  auto* access = static_cast<Access*>(handle);
  if (!access) return kRefused;
  Fields answer;
  uint32_t code = Exchange(access->address, request, &answer);
  if (code == 0 && record) code = TakeAnswer(answer, record, size);
  return code;
}

}  // namespace

using RLVA_HANDLE_T = void*;  // an access

VX_EXPORT uint32_t RLVAConfigurationCheck(double version, double fixed, const char* address, void* configuration,
                                          int32_t constant, uint32_t* proxyFlag) {
  Fields f = Request("ConfigurationCheck", nullptr);
  f["version"] = Bytes(version);
  f["fixed"] = Bytes(fixed);
  f["address"] = Bounded(address, kAddressCap);
  f["constant"] = Bytes(constant);
  f["proxy"] = Bytes(proxyFlag ? *proxyFlag : 0xFFFFFFFFu);
  char* lastChecked = ThisThread().lastChecked;
  std::snprintf(lastChecked, sizeof ThreadTexts::lastChecked, "%s", UsableAddress(f["address"]) ? f["address"].c_str() : "");
  Fields answer;
  uint32_t code = Exchange(f["address"], f, &answer);
  if (code == 0) code = TakeAnswer(answer, configuration, 344);
  return code;
}

VX_EXPORT void RLVAAccessWarmUp() {}

VX_EXPORT RLVA_HANDLE_T RLVAAccessInit(double version, void*, void*, const char* address, uint16_t port,
                                       uint8_t connectionFlag, int32_t constant, uint32_t* proxyFlag) {
  Fields f = Request("AccessInit", nullptr);
  f["version"] = Bytes(version);
  f["address"] = Bounded(address, kAddressCap);
  f["port"] = Bytes(port);
  f["connection"] = Bytes(connectionFlag);
  f["constant"] = Bytes(constant);
  f["proxy"] = Bytes(proxyFlag ? *proxyFlag : 0xFFFFFFFFu);
  Fields answer;
  if (Exchange(f["address"], f, &answer) != 0) return nullptr;
  auto* access = new (std::nothrow) Access;
  if (!access) return nullptr;
  access->address = f["address"];
  access->session = vx::relvane::Number<uint64_t>(answer, "session");
  return access;
}

VX_EXPORT void RLVAAccessEnd(RLVA_HANDLE_T handle) {
  auto* access = static_cast<Access*>(handle);
  if (!access) return;
  Call(access, Request("AccessEnd", access), nullptr, 0);
  delete access;
}

VX_EXPORT const char* RLVAGetErrorDetail(RLVA_HANDLE_T handle) {
  auto* access = static_cast<Access*>(handle);
  char* detail = access ? access->detail : ThisThread().detail;
  detail[0] = 0;
  Fields answer;
  const std::string address = access ? access->address : std::string(ThisThread().lastChecked);
  if (!address.empty() && Exchange(address, Request("GetErrorDetail", access), &answer) == 0) {
    const std::string text = vx::relvane::Text(answer, "detail");
    std::snprintf(detail, kDetailCap, "%s", text.c_str());
  }
  return detail;
}

VX_EXPORT uint32_t RLVAGetAuthCapability(RLVA_HANDLE_T handle, void* capability) {
  return Call(handle, Request("GetAuthCapability", static_cast<Access*>(handle)), capability, 808);
}

namespace {
// The login record as the driver lays it out.
struct LoginRecord {
  uint32_t mode;
  const char* user;
  const char* password;
  const char* account;
  const char* accountPassword;
  uint16_t serverNumber;
  const char* empty;
};
struct AttributeEntry {
  const char* name;
  uint16_t valueCount;
  const char* values[20];
};
struct AttributeList {
  const char* formName;
  uint16_t count;
};
static_assert(sizeof(AttributeEntry) == 176 && sizeof(AttributeList) == 16);
constexpr size_t kTextCap = 512;
}  // namespace

VX_EXPORT uint32_t RLVALogin(RLVA_HANDLE_T handle, const void* record, const char* formName, const void* attributes,
                             uint32_t* simpleLoginFlag, const void* ssoTicket) {
  auto* access = static_cast<Access*>(handle);
  Fields f = Request("Login", access);
  if (auto* r = static_cast<const LoginRecord*>(record)) {
    f["mode"] = Bytes(r->mode);
    f["user"] = Bounded(r->user, kTextCap);
    f["password"] = Bounded(r->password, kTextCap);
    f["account"] = Bounded(r->account, kTextCap);
    f["accountPassword"] = Bounded(r->accountPassword, kTextCap);
    f["server"] = Bytes(r->serverNumber);
  }
  if (formName) f["form"] = Bounded(formName, kTextCap);
  if (auto* list = static_cast<const AttributeList*>(attributes)) {
    const auto* entries = reinterpret_cast<const AttributeEntry*>(list + 1);
    const int count = list->count > 10 ? 10 : list->count;
    f["attributes"] = Bytes(static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i) {
      const std::string key = "attribute" + std::to_string(i);
      f[key] = Bounded(entries[i].name, kTextCap);
      const int values = entries[i].valueCount > 20 ? 20 : entries[i].valueCount;
      for (int v = 0; v < values; ++v) f[key + "." + std::to_string(v)] = Bounded(entries[i].values[v], kTextCap);
    }
  }
  f["simpleLogin"] = Bytes(static_cast<uint8_t>(simpleLoginFlag != nullptr));
  if (auto* t = static_cast<const uint8_t*>(ssoTicket)) {
    uint16_t length = 0;
    std::memcpy(&length, t + 4, sizeof length);
    f["ticket"] = std::string(reinterpret_cast<const char*>(t), 6 + (length > 256 ? 256 : length));
  }
  uint32_t flag = 0;
  const uint32_t code = Call(handle, f, &flag, sizeof flag);
  if (code == 0 && simpleLoginFlag) *simpleLoginFlag = flag;
  return code;
}

VX_EXPORT void RLVALogout(RLVA_HANDLE_T handle) {
  Call(handle, Request("Logout", static_cast<Access*>(handle)), nullptr, 0);
}

VX_EXPORT uint32_t RLVAGetPrinterEncryptionSetting(RLVA_HANDLE_T handle, void* setting) {
  return Call(handle, Request("GetPrinterEncryptionSetting", static_cast<Access*>(handle)), setting, 64);
}

VX_EXPORT uint32_t RLVAGetPrinterEncryptionSettingForDriver(RLVA_HANDLE_T handle, const char* password,
                                                            void* setting) {
  Fields f = Request("GetPrinterEncryptionSettingForDriver", static_cast<Access*>(handle));
  f["password"] = Bounded(password, kTextCap);
  return Call(handle, f, setting, 64);
}

namespace {
size_t PermanentSize(int32_t kind) { return kind == 5 ? 20004 : 0; }
size_t FileListSize(int32_t kind) {
  switch (kind) {
    case 6: return 388;
    case 8: return 5364;
    case 9: return 18404;
    default: return 0;
  }
}
}  // namespace

VX_EXPORT uint32_t RLVAGetDevicePermanentSetting(RLVA_HANDLE_T handle, int32_t kind, void* answer) {
  if (!PermanentSize(kind)) return kBadRequest;
  Fields f = Request("GetDevicePermanentSetting", static_cast<Access*>(handle));
  f["kind"] = Bytes(kind);
  return Call(handle, f, answer, PermanentSize(kind));
}

VX_EXPORT uint32_t RLVAGetDevicePermanentSettingForDriver(RLVA_HANDLE_T handle, const char* password, int32_t kind,
                                                          void* answer) {
  if (!PermanentSize(kind)) return kBadRequest;
  Fields f = Request("GetDevicePermanentSettingForDriver", static_cast<Access*>(handle));
  f["password"] = Bounded(password, kTextCap);
  f["kind"] = Bytes(kind);
  return Call(handle, f, answer, PermanentSize(kind));
}

VX_EXPORT uint32_t RLVAGetFileInfo(RLVA_HANDLE_T handle, int32_t kind, const void* request, void* answer) {
  if (!FileListSize(kind) || !request) return kBadRequest;
  Fields f = Request("GetFileInfo", static_cast<Access*>(handle));
  f["kind"] = Bytes(kind);
  f["request"] = std::string(static_cast<const char*>(request), 12);
  return Call(handle, f, answer, FileListSize(kind));
}

VX_EXPORT uint32_t RLVAGetFileInfoForDriver(RLVA_HANDLE_T handle, const char* password, int32_t kind,
                                            const void* request, void* answer) {
  if (!FileListSize(kind) || !request) return kBadRequest;
  Fields f = Request("GetFileInfoForDriver", static_cast<Access*>(handle));
  f["password"] = Bounded(password, kTextCap);
  f["kind"] = Bytes(kind);
  f["request"] = std::string(static_cast<const char*>(request), 12);
  return Call(handle, f, answer, FileListSize(kind));
}

VX_EXPORT uint32_t RLVAGetMiddleServerSetting(RLVA_HANDLE_T handle, const char* languageCode, void* settings) {
  Fields f = Request("GetMiddleServerSetting", static_cast<Access*>(handle));
  f["language"] = Bounded(languageCode, 32);
  return Call(handle, f, settings, 904172);
}

VX_EXPORT uint32_t RLVAGetSingleSignOnInfo(RLVA_HANDLE_T handle, const char* service, const void* token,
                                           void* answer) {
  Fields f = Request("GetSingleSignOnInfo", static_cast<Access*>(handle));
  f["service"] = Bounded(service, 64);
  if (token) f["token"] = std::string(static_cast<const char*>(token), 24002);
  return Call(handle, f, answer, 48004);
}

VX_EXPORT uint32_t RLVAGetUserBoxList(RLVA_HANDLE_T handle, const void* request, void* answer) {
  Fields f = Request("GetUserBoxList", static_cast<Access*>(handle));
  if (request) f["request"] = std::string(static_cast<const char*>(request), 28);
  return Call(handle, f, answer, 42804);
}

VX_EXPORT void RLVAWakeUpDevice(const char* address) {
  Fields f = Request("WakeUpDevice", nullptr);
  f["address"] = Bounded(address, 64);
  Fields answer;
  Exchange(f["address"], f, &answer);
}

// Bound by the driver, never called: they answer "not supported".
#define VX_NOT_SUPPORTED(name) \
  VX_EXPORT uint32_t name(void*, void*, void*, void*) { return kNotSupported; }
VX_NOT_SUPPORTED(RLVAGetDeviceInfo)
VX_NOT_SUPPORTED(RLVAGetDeviceInfoDetail)
VX_NOT_SUPPORTED(RLVAGetAbbrConfiguration)
VX_NOT_SUPPORTED(RLVAGetAbbr)
VX_NOT_SUPPORTED(RLVAGetJobList)
VX_NOT_SUPPORTED(RLVAGetJobJournalList)
VX_NOT_SUPPORTED(RLVAGetGammaCorrectionTableForDriver)
#undef VX_NOT_SUPPORTED

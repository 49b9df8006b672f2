/*
 * Runs a TLS server on the loopback that records framed requests and answers them from scripts or
 * responders. The constructor makes the certificates, binds, writes the entry and starts Serve,
 * which hands each accepted connection to a worker thread running Handle. A connection carries one
 * request and at most one answer. lock_ guards the scripts, responders, resets, details and
 * recorded requests, while flags and counters are atomics, so a test can change answers while the
 * device runs.
 */
#include "relvane_device.h"

#include "windows.h"
#include "winreg.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "relvane_wire.h"
#include "vx/sysroot.h"

namespace vx::test {

namespace {

// A fresh P-256 key and a self-signed certificate for 127.0.0.1.
struct Identity {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  Identity() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    if (!key || !cert) throw std::runtime_error("no key");
    // Widened to long before 1 is added, so that the largest rand() does not overflow an int where
    // long is wider, and the serial is never 0.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::rand()) + 1);
    // Valid from a minute ago, which tolerates a small clock difference, until 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    // X509_add_ext stores a copy of the extension, so this one is still ours to free.
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1,IP:::1")) {
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signed last, because the signature covers all the fields set above.
    X509_sign(cert, key, EVP_sha256());
  }
  ~Identity() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  // The memory behind BIO_get_mem_data belongs to the BIO, so the text is copied out before the
  // BIO is freed.
  std::string Pem() const {
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(b, &data);
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(b);
    return pem;
  }
};

}  // namespace

// `own` is presented in the handshake; `stranger` is only written into an entry, so that the
// listed certificate and the served one differ.
struct RelvaneDevice::Tls {
  Identity own;
  Identity stranger;  // a certificate of nobody's
  SSL_CTX* ctx = nullptr;
  ~Tls() { SSL_CTX_free(ctx); }
};

// A missing field and an empty one both give ""; Has tells them apart.
std::string RelvaneRequest::Text(const std::string& name) const {
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

RelvaneDevice::RelvaneDevice(std::string address, int timeoutMs)
    : address_(std::move(address)), timeoutMs_(timeoutMs), tls_(std::make_unique<Tls>()) {
  tls_->ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(tls_->ctx, tls_->own.cert);
  SSL_CTX_use_PrivateKey(tls_->ctx, tls_->own.key);
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 16) != 0 ||
      getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
    throw std::runtime_error("relvane device: no loopback port");
  port_ = ntohs(a.sin_port);
  // The socket already listens here, so a client that finds the entry can connect even before the
  // thread accepts.
  WriteEntry("127.0.0.1");
  server_ = std::thread([this] { Serve(); });
}

// stop_ is set first to end the accept loop and any scripted delay. The server thread is joined
// before the workers, because it alone adds to workers_ and the list must no longer grow while it
// is walked.
RelvaneDevice::~RelvaneDevice() {
  stop_ = true;
  shutdown(listen_, SHUT_RDWR);
  if (server_.joinable()) server_.join();
  close(listen_);
  for (std::thread& t : workers_) t.join();
  RemoveEntry();
}

// Replaces the whole entry: an endpoint line, a timeout line, then the certificate as PEM. The
// port is the device's own whatever the host.
void RelvaneDevice::WriteEntry(const std::string& host, bool ownCertificate) {
  const std::string dir = vx::SysRootDir() + "/devices";
  std::filesystem::create_directories(dir);
  std::ofstream out(dir + "/" + address_ + ".relvane", std::ios::trunc);
  out << "endpoint " << host << " " << port_ << "\n"
      << "timeout " << timeoutMs_ << "\n"
      << (ownCertificate ? tls_->own.Pem() : tls_->stranger.Pem());
}

void RelvaneDevice::RemoveEntry() {
  // The error_code form does not throw when the entry is already gone, as when a test removed it
  // before the destructor does so again.
  std::error_code ec;
  std::filesystem::remove(vx::SysRootDir() + "/devices/" + address_ + ".relvane", ec);
}

void RelvaneDevice::Script(const std::string& op, RelvaneScript script) {
  std::lock_guard<std::mutex> g(lock_);
  scripts_[op] = std::move(script);
}

// An empty responder counts as none in Handle, so passing nullptr gives the operation back to its
// script.
void RelvaneDevice::Respond(const std::string& op, Responder responder) {
  std::lock_guard<std::mutex> g(lock_);
  responders_[op] = std::move(responder);
}

std::vector<RelvaneRequest> RelvaneDevice::Requests() const {
  std::lock_guard<std::mutex> g(lock_);
  return requests_;
}

std::vector<RelvaneRequest> RelvaneDevice::Requests(const std::string& op) const {
  std::vector<RelvaneRequest> out;
  // Requests() returns a copy made under the lock, so the filtering runs without holding it.
  for (const RelvaneRequest& r : Requests())
    if (r.op == op) out.push_back(r);
  return out;
}

void RelvaneDevice::Serve() {
  while (!stop_) {
    pollfd p{listen_, POLLIN, 0};
    // Wakes at least every 100 ms to look at stop_ again.
    if (poll(&p, 1, 100) <= 0) continue;
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> g(lock_);
    workers_.emplace_back([this, fd] { Handle(fd); });
  }
}

// An operation's own setting overrides the general one once its request is read, so kNone for an
// operation exempts it from a general kAfterRequest or kAfterAnswer. kAfterHandshake works only as
// the general setting, since the operation is not yet known at that point.
void RelvaneDevice::ResetConnections(RelvaneReset when, const std::string& op) {
  std::lock_guard<std::mutex> g(lock_);
  if (op.empty())
    reset_ = when;
  else
    resets_[op] = when;
}

// Looks every 10 ms and counts connections since construction, not since the call. With `ms` 50 it
// sleeps five times and gives up at the sixth look.
bool RelvaneDevice::WaitHandled(int n, int ms) const {
  for (int waited = 0; handled_ < n; waited += 10) {
    if (waited >= ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

namespace {
// Closes `fd` with a TCP reset rather than an orderly end.
void ResetAndClose(int fd) {
  // Lingering switched on with a time of zero makes close drop unsent data and send a reset.
  linger hard{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(fd);
}
}  // namespace

// Serves one connection on a worker thread and owns `fd`. The general reset is read once at the
// start, so a later change does not touch a connection already being handled.
void RelvaneDevice::Handle(int fd) {
  SSL* ssl = SSL_new(tls_->ctx);
  RelvaneReset reset = reset_;
  bool dropped = false;
  relvane::AttachSocket(ssl, fd);
  // Each receive ends after 2 seconds, so a silent client cannot hold the worker, and with it the
  // destructor's join, forever.
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  relvane::Fields in;
  const bool accepted = SSL_accept(ssl) == 1;
  if (accepted && reset == RelvaneReset::kAfterHandshake) {
    dropped = true;
  } else if (accepted && relvane::ReadFrame(ssl, &in, relvane::Clock::now() + std::chrono::seconds(2)) ==
                             relvane::IoResult::kOk) {
    const int now = ++atOnce_;
    // Raises the maximum without a lock. If this thread has 3 and the maximum was 2 but another
    // thread stores 4 first, the exchange fails, `most` becomes 4 and the loop ends.
    for (int most = mostAtOnce_; now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
    }
    RelvaneRequest request;
    request.op = relvane::Text(in, "op");
    request.session = relvane::Number<uint64_t>(in, "session");
    request.fields = in;
    RelvaneScript script;
    relvane::Fields out;
    Responder responder;
    {
      std::lock_guard<std::mutex> g(lock_);
      requests_.push_back(request);
      if (auto it = responders_.find(request.op); it != responders_.end()) responder = it->second;
    }
    // Called on a copy and outside lock_, so a responder may itself use Script or Requests without
    // a deadlock. Responders of different connections can run at the same time.
    if (responder) script = responder(request);
    {
      std::lock_guard<std::mutex> g(lock_);
      if (!responder)
        if (auto it = scripts_.find(request.op); it != scripts_.end()) script = it->second;
      if (auto it = resets_.find(request.op); it != resets_.end()) reset = it->second;
      // A failure's detail is kept per session until the next failure there; a success does not
      // clear it. A session without a failure yields an empty detail.
      if (request.op == "GetErrorDetail") {
        out["detail"] = lastDetail_[request.session];
      } else if (script.code != 0) {
        lastDetail_[request.session] = script.detail;
      }
    }
    // Sleeps in steps of 10 ms so that stop_ can cut the delay short; a delay of 25 becomes three
    // steps, 30 ms.
    for (int waited = 0; waited < script.delayMs && !stop_ && reset != RelvaneReset::kAfterRequest; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    out["code"] = relvane::Bytes(request.op == "GetErrorDetail" ? uint32_t{0} : script.code);
    if (!script.answer.empty()) out["answer"] = script.answer;
    if (request.op == "AccessInit" && script.code == 0) out["session"] = relvane::Bytes(nextSession_++);
    // Counted down before the answer is written, so a client that sends its next request right
    // after this answer is not seen as overlapping itself.
    --atOnce_;
    if (reset == RelvaneReset::kAfterRequest) {
      dropped = true;
    } else if (!stop_) {
      relvane::WriteAll(ssl, relvane::Encode(out));
      dropped = reset == RelvaneReset::kAfterAnswer;
      // The reset comes once the client has its answer: when it closes its
      // side or sends anything more.
      pollfd p{fd, POLLIN, 0};
      if (dropped) poll(&p, 1, 2000);
    }
  }
  if (dropped) {
    ResetAndClose(fd);
  } else {
    SSL_shutdown(ssl);
    close(fd);
  }
  SSL_free(ssl);
  ERR_clear_error();
  // Counted last, so once WaitHandled returns true those connections' sockets are closed.
  ++handled_;
}

bool SetInstallationCommunity(const char16_t* vendorKeyName) {
  const std::u16string key = std::u16string(u"Software\\") + vendorKeyName;
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  // The size is in bytes with the terminator: (6 + 1) UTF-16 units of 2 bytes make 14.
  const bool ok =
      RegSetValueExW(k, u"SNMPReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"public"), 14) == ERROR_SUCCESS;
  RegCloseKey(k);
  return ok;
}

}  // namespace vx::test

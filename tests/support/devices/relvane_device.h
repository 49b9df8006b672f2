// A scripted Relvane device for tests: a TLS service on a free loopback port
// with a certificate made for it, listed in the test's system root as
// devices/<address>.relvane so that the web-service client finds it.  Each
// operation answers from its script (code, detail, answer record, delay);
// every request it got is kept in memory only, for the test to read.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

// Where the device drops a connection with a TCP reset instead of going on:
// right after the TLS handshake, after reading the request, or after writing
// its answer (without closing TLS).
enum class RelvaneReset { kNone, kAfterHandshake, kAfterRequest, kAfterAnswer };

struct RelvaneScript {
  uint32_t code = 0;
  std::string detail;       // answered by GetErrorDetail after this operation failed
  std::string answer;       // the answer record's bytes
  int delayMs = 0;          // silence before answering
};

struct RelvaneRequest {
  std::string op;
  uint64_t session = 0;
  std::map<std::string, std::string> fields;

  std::string Text(const std::string& name) const;
  bool Has(const std::string& name) const { return fields.count(name) != 0; }
  template <typename T>
  T Number(const std::string& name) const {
    T v{};
    auto it = fields.find(name);
    if (it != fields.end() && it->second.size() == sizeof v) std::memcpy(&v, it->second.data(), sizeof v);
    return v;
  }
};

class RelvaneDevice {
 public:
  // Starts the service and writes its entry (time-out in milliseconds).
  explicit RelvaneDevice(std::string address = "192.0.2.10", int timeoutMs = 3000);
  ~RelvaneDevice();
  RelvaneDevice(const RelvaneDevice&) = delete;
  RelvaneDevice& operator=(const RelvaneDevice&) = delete;

  const std::string& Address() const { return address_; }
  uint16_t Port() const { return port_; }

  // The answer of an operation ("ConfigurationCheck", "AccessInit", ...);
  // without a script an operation answers code 0 and no record.
  void Script(const std::string& op, RelvaneScript script);
  // An operation answered by code: the answer is made from the request (a
  // responder takes the place of the operation's script).
  using Responder = std::function<RelvaneScript(const RelvaneRequest&)>;
  void Respond(const std::string& op, Responder responder);
  // Every request so far, in order of arrival.
  std::vector<RelvaneRequest> Requests() const;
  std::vector<RelvaneRequest> Requests(const std::string& op) const;
  // The most requests ever in progress at once.
  int MostAtOnce() const { return mostAtOnce_; }
  // Every connection from now on ends as `when` says; with `op`, only the
  // connections of that operation (after its request or its answer).
  void ResetConnections(RelvaneReset when, const std::string& op = "");
  // Waits until `n` connections were handled to their end; false when that
  // took longer than `ms` milliseconds.
  bool WaitHandled(int n, int ms) const;

  // Rewrites the entry: another endpoint host, or a certificate that is not
  // this device's.
  void WriteEntry(const std::string& host, bool ownCertificate = true);
  void RemoveEntry();

 private:
  void Serve();
  void Handle(int fd);

  struct Tls;
  std::string address_;
  int timeoutMs_;
  uint16_t port_ = 0;
  int listen_ = -1;
  std::unique_ptr<Tls> tls_;
  std::atomic<bool> stop_{false};
  std::atomic<int> atOnce_{0};
  std::atomic<int> mostAtOnce_{0};
  std::atomic<int> handled_{0};
  std::atomic<RelvaneReset> reset_{RelvaneReset::kNone};
  std::atomic<uint64_t> nextSession_{1};
  mutable std::mutex lock_;
  std::map<std::string, RelvaneScript> scripts_;
  std::map<std::string, Responder> responders_;
  std::map<std::string, RelvaneReset> resets_;
  std::map<uint64_t, std::string> lastDetail_;  // per session, 0 before any access
  std::vector<RelvaneRequest> requests_;
  std::thread server_;
  std::vector<std::thread> workers_;
};

// The installation's SNMP read community ("public") under the vendor's
// machine key, as the test device's two-way answers expect it; false when
// the key cannot be written.
bool SetInstallationCommunity(const char16_t* vendorKeyName);

}  // namespace vx::test

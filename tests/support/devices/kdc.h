// A private Kerberos realm for tests: a KDC of its own (database, stash,
// kdc.conf and krb5.conf in a temporary folder) listening on a free loopback
// port, a user principal whose tickets sit in a credentials cache of the
// folder, and service principals with keytabs for a test device.
//
// While it lives the process's Kerberos settings (KRB5_CONFIG, KRB5CCNAME)
// point at it; they are restored, the KDC stopped and the folder removed when
// it goes.  No root is needed.
//
//   VX_START_KDC(kdc, {"service/host"});   // GTEST_SKIP when krb5 is missing
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace vx::test {

class Kdc {
 public:
  static constexpr const char* kRealm = "VX.TEST";
  static constexpr const char* kUser = "alice";

  // The KDC with the user and the given service principals ("name/host",
  // in the realm), the user signed in.  Null with `why` when the Kerberos
  // programs are not installed; throws when they are but the realm cannot
  // be set up.
  static std::unique_ptr<Kdc> Start(const std::vector<std::string>& services, std::string* why);
  ~Kdc();
  Kdc(const Kdc&) = delete;
  Kdc& operator=(const Kdc&) = delete;

  const std::string& Folder() const { return dir_; }
  uint16_t Port() const { return port_; }
  // The keytab holding the keys of every service principal.
  std::string ServiceKeytab() const { return dir_ + "/services.keytab"; }
  // The KDC's log so far (one line per request it answered).
  std::string Log() const;
  // Lines of the log about tickets for `principal` (with its realm).
  int TicketRequestsFor(const std::string& principal) const;
  // Signs the user out: the credentials cache is removed.
  void SignOut();

 private:
  Kdc() = default;
  void Run(const std::vector<std::string>& argv) const;
  std::string dir_;
  uint16_t port_ = 0;
  pid_t kdc_ = -1;
  std::vector<std::pair<std::string, std::string>> savedEnv_;  // name, value ("\x01" for unset)
};

// The program `name` from PATH or the system folders, or "".
std::string FindKrb5Program(const std::string& name);

}  // namespace vx::test

#define VX_START_KDC(var, ...)                                                  \
  std::string var##_why;                                                        \
  std::unique_ptr<vx::test::Kdc> var = vx::test::Kdc::Start(__VA_ARGS__, &var##_why); \
  if (!var) GTEST_SKIP() << var##_why

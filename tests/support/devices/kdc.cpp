/*
 * Runs a throwaway Kerberos realm on the loopback address, using the installed MIT Kerberos tools,
 * so that tests can obtain real tickets. Start writes the configuration into a temporary folder,
 * points the process environment at it, builds the database and keytabs, launches the server and
 * signs the test user in. The destructor undoes this in turn: server, environment, folder. Since
 * the environment belongs to the whole process, overlapping instances must be destroyed in reverse
 * order of creation, or a stale setting is put back.
 */
#include "kdc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vx::test {

namespace {

// Marks a variable that was absent when saved, so that the destructor can tell it from one set to
// an empty string.
constexpr const char* kUnset = "\x01";

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// A loopback port free for both TCP and UDP at the time of asking.
uint16_t FreePort() {
  // Port 0 lets the kernel pick a TCP port; the same number is then tried for UDP. If UDP has it
  // in use, a new round asks for another port, up to 20 times.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int t = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    uint16_t port = 0;
    if (t >= 0 && bind(t, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(t, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port = ntohs(a.sin_port);
    if (t >= 0) close(t);
    if (!port) continue;
    const int u = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool udp = u >= 0 && bind(u, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (u >= 0) close(u);
    if (udp) return port;
  }
  throw std::runtime_error("kdc: no free loopback port");
}

// A completed connect is proof enough that the server listens; nothing is sent.
bool Accepts(uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  const bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) close(s);
  return ok;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts argv[0] without searching PATH, so callers pass a full path. Output and errors are
// appended to the log, which therefore keeps what earlier commands wrote. Returns -1 if the start
// fails; otherwise the caller must wait for the child.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Descriptor 1 must already be the log here, as 2 becomes a copy of it.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  return rc == 0 ? pid : -1;
}

}  // namespace

// PATH wins over the fixed folders, which are added because an ordinary user's PATH often lacks
// the sbin ones. The result is empty if no folder has the program.
std::string FindKrb5Program(const std::string& name) {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    for (std::string d; std::getline(ss, d, ':');)
      if (!d.empty()) dirs.push_back(d);
  }
  for (const char* d : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) dirs.push_back(d);
  for (const std::string& d : dirs)
    if (Executable(d + "/" + name)) return d + "/" + name;
  return {};
}

void Kdc::Run(const std::vector<std::string>& argv) const {
  const std::string log = dir_ + "/tools.log";
  const pid_t pid = Spawn(argv, log);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("kdc: " + argv[0] + " failed:\n" + Slurp(log));
}

// Returns null, with the reason in why, only when a program is missing, so that a test can tell
// this from a failure. Later failures throw, and the unique_ptr then runs the destructor on
// whatever was set up so far.
std::unique_ptr<Kdc> Kdc::Start(const std::vector<std::string>& services, std::string* why) {
  std::string programs[4];
  const char* names[4] = {"krb5kdc", "kdb5_util", "kadmin.local", "kinit"};
  for (int i = 0; i < 4; ++i) {
    programs[i] = FindKrb5Program(names[i]);
    if (programs[i].empty()) {
      if (why) *why = std::string("the Kerberos program ") + names[i] + " is not installed (krb5-kdc, krb5-user)";
      return nullptr;
    }
  }
  std::unique_ptr<Kdc> k(new Kdc);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vxkdc.XXXXXX";
  // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("kdc: no temporary folder");
  k->dir_ = pattern;
  k->port_ = FreePort();
  const std::string& d = k->dir_;
  const std::string port = std::to_string(k->port_);
  std::ofstream(d + "/kdc.conf") << "[kdcdefaults]\n kdc_listen = 127.0.0.1:" << port
                                 << "\n kdc_tcp_listen = 127.0.0.1:" << port << "\n"
                                 << "[realms]\n " << kRealm << " = {\n  database_name = " << d << "/principal\n"
                                 << "  key_stash_file = " << d << "/stash\n  acl_file = " << d << "/kadm5.acl\n"
                                 << "  kdc_listen = 127.0.0.1:" << port << "\n  kdc_tcp_listen = 127.0.0.1:" << port
                                 << "\n  max_life = 1h\n  supported_enctypes = aes256-cts-hmac-sha1-96:normal\n }\n"
                                 << "[logging]\n kdc = FILE:" << d << "/kdc.log\n";
  std::ofstream(d + "/kadm5.acl") << "";
  // DNS lookups are off so that the realm resolves from this file alone. The limit of 1 byte makes
  // clients try TCP first, the transport the start-up check below probes.
  std::ofstream(d + "/krb5.conf") << "[libdefaults]\n default_realm = " << kRealm << "\n"
                                  << " dns_lookup_kdc = false\n dns_lookup_realm = false\n rdns = false\n"
                                  << " dns_canonicalize_hostname = false\n udp_preference_limit = 1\n"
                                  << " default_ccache_name = FILE:" << d << "/ccache\n"
                                  << " default_keytab_name = FILE:" << d << "/none.keytab\n"
                                  << "[realms]\n " << kRealm << " = {\n  kdc = 127.0.0.1:" << port << "\n }\n";
  // The old values must be recorded before the first setenv, or the destructor would restore the
  // test's own settings.
  for (const char* name : {"KRB5_CONFIG", "KRB5_KDC_PROFILE", "KRB5CCNAME", "KRB5_KTNAME", "KRB5_CLIENT_KTNAME"}) {
    const char* v = std::getenv(name);
    k->savedEnv_.emplace_back(name, v ? v : kUnset);
  }
  setenv("KRB5_CONFIG", (d + "/krb5.conf").c_str(), 1);
  setenv("KRB5_KDC_PROFILE", (d + "/kdc.conf").c_str(), 1);
  setenv("KRB5CCNAME", ("FILE:" + d + "/ccache").c_str(), 1);
  setenv("KRB5_KTNAME", ("FILE:" + d + "/none.keytab").c_str(), 1);
  setenv("KRB5_CLIENT_KTNAME", ("FILE:" + d + "/none.keytab").c_str(), 1);

  const std::string realm = kRealm;
  const std::string user = std::string(kUser) + "@" + realm;
  // The -s option stashes the master key, which lets krb5kdc start later without asking for the
  // password.
  k->Run({programs[1], "create", "-s", "-r", realm, "-P", "vx-test-master"});
  k->Run({programs[2], "-r", realm, "-q", "addprinc -randkey " + user});
  k->Run({programs[2], "-r", realm, "-q", "ktadd -k " + d + "/user.keytab " + user});
  for (const std::string& s : services) {
    const std::string principal = s + "@" + realm;
    k->Run({programs[2], "-r", realm, "-q", "addprinc -randkey " + principal});
    k->Run({programs[2], "-r", realm, "-q", "ktadd -k " + k->ServiceKeytab() + " " + principal});
  }
  // With -n the server stays in the foreground, so this pid is the server itself and can be
  // watched and signalled.
  k->kdc_ = Spawn({programs[0], "-n", "-r", realm}, d + "/kdc.out");
  if (k->kdc_ < 0) throw std::runtime_error("kdc: krb5kdc did not start");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Accepts(k->port_)) {
    int status = 0;
    if (waitpid(k->kdc_, &status, WNOHANG) == k->kdc_) {
      // The child has been reaped and its pid may be reused, so the destructor must not signal it.
      k->kdc_ = -1;
      throw std::runtime_error("kdc: krb5kdc ended:\n" + Slurp(d + "/kdc.out") + Slurp(d + "/kdc.log"));
    }
    if (std::chrono::steady_clock::now() > until) throw std::runtime_error("kdc: krb5kdc does not answer");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Needs the running server; the ticket lands in the cache named by KRB5CCNAME.
  k->Run({programs[3], "-k", "-t", d + "/user.keytab", user});
  return k;
}

Kdc::~Kdc() {
  if (kdc_ > 0) {
    kill(kdc_, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Zero means the server is still running. After 3 seconds it is killed, and the blocking wait
    // then reaps it.
    while (waitpid(kdc_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(kdc_, SIGKILL);
        waitpid(kdc_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  for (const auto& [name, value] : savedEnv_) {
    if (value == kUnset)
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  if (!dir_.empty()) {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string Kdc::Log() const { return Slurp(dir_ + "/kdc.log"); }

// Counts log lines holding both texts: two TGS_REQ lines and one AS_REQ line naming the principal
// give 2. The match is by substring, so a shorter name also counts longer ones that contain it.
int Kdc::TicketRequestsFor(const std::string& principal) const {
  std::stringstream ss(Log());
  int n = 0;
  for (std::string line; std::getline(ss, line);)
    if (line.find("TGS_REQ") != std::string::npos && line.find(principal) != std::string::npos) ++n;
  return n;
}

// Drops the user's tickets while the server and environment stay as they are; a cache already gone
// is no error.
void Kdc::SignOut() {
  std::error_code ec;
  std::filesystem::remove(dir_ + "/ccache", ec);
}

}  // namespace vx::test

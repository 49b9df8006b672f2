/*
 * Runs snmpd as a child process on a loopback UDP port and probes it with SNMP requests until it
 * answers. The constructor makes a temporary folder for the log and the agent's state, then tries
 * up to three times, each with a new port and child. A failed start shows only as ready() being
 * false.
 */
#include "snmp_agent.h"

#include <arpa/inet.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "mgmtapi.h"

namespace vx::test {
namespace {

// The port is released again before snmpd binds it, so another process may take it in between; the
// constructor's further attempts cover that.
int FreeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Asks sysObjectID.0 once, with a short time-out.
bool Answers(const std::string& address) {
  std::string a = address, c = "public";
  auto s = SnmpMgrOpen(a.data(), c.data(), 200, 0);
  if (!s) return false;
  SnmpVarBindList list{static_cast<SnmpVarBind*>(SnmpUtilMemAlloc(sizeof(SnmpVarBind))), 1};
  char oid[] = ".1.3.6.1.2.1.1.2.0";
  SnmpMgrStrToOid(oid, &list.list[0].name);
  list.list[0].value.asnType = ASN_NULL;
  AsnInteger32 st = 0, ix = 0;
  bool ok = SnmpMgrRequest(s, SNMP_PDU_GET, &list, &st, &ix) != 0;
  // Frees the name and value inside the binding as well as the list.
  SnmpUtilVarBindListFree(&list);
  SnmpMgrClose(s);
  return ok;
}

}  // namespace

SnmpAgent::SnmpAgent(const std::string& config) {
  char tmpl[] = "/tmp/vx-snmpd-XXXXXX";
  if (!mkdtemp(tmpl)) return;
  dir_ = tmpl;
  for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
    port_ = FreeUdpPort();
    std::string listen = "udp:127.0.0.1:" + std::to_string(port_);
    std::string logFile = dir_ + "/snmpd.log";
    pid_ = fork();
    if (pid_ == 0) {
      // The agent ends with the test that runs it, also when the test dies.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("SNMPCONFPATH", dir_.c_str(), 1);
      setenv("SNMP_PERSISTENT_DIR", dir_.c_str(), 1);
      setenv("MIBS", "", 1);
      setenv("MIBDIRS", dir_.c_str(), 1);
      // Returns only when snmpd could not be run from PATH; the system folder is tried next.
      execlp("snmpd", "snmpd", "-f", "-C", "-c", config.c_str(), "-Lf", logFile.c_str(), "-I",
             "override,vacm_conf", listen.c_str(), static_cast<char*>(nullptr));
      execl("/usr/sbin/snmpd", "snmpd", "-f", "-C", "-c", config.c_str(), "-Lf", logFile.c_str(), "-I",
            "override,vacm_conf", listen.c_str(), static_cast<char*>(nullptr));
      // Leaves without running the test process's exit handlers or flushing its copied buffers.
      _exit(127);
    }
    if (pid_ < 0) return;
    for (int i = 0; i < 50 && !ready_; ++i) {
      int status = 0;
      // A child that ended early is reaped here, and pid_ is cleared so that no later kill or wait
      // uses its old number.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      // The probe's 200 ms time-out paces the loop, which has no sleep of its own: 50 tries take
      // about 10 seconds at most.
      ready_ = Answers(Address());
    }
    if (!ready_ && pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
}

SnmpAgent::~SnmpAgent() {
  if (pid_ > 0) {
    // The child is waited for before the folder it writes to is removed.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string SnmpAgent::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string SnmpAgent::log() const {
  std::ifstream in(dir_ + "/snmpd.log");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace vx::test

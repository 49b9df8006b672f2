// A real SNMP agent (the system's snmpd) on the loopback, run by a test or
// benchmark with a configuration file of the project's own device data.
#pragma once
#include <string>

namespace vx::test {

class SnmpAgent {
 public:
  // Starts the agent on a free loopback port with `config`; ready() tells
  // whether it answers.
  explicit SnmpAgent(const std::string& config);
  ~SnmpAgent();
  SnmpAgent(const SnmpAgent&) = delete;
  SnmpAgent& operator=(const SnmpAgent&) = delete;
  bool ready() const { return ready_; }
  // "127.0.0.1:<port>", as the manager takes an agent address.
  std::string Address() const;
  std::string log() const;

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string dir_;
  bool ready_ = false;
};

}  // namespace vx::test

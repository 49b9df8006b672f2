#pragma once
#include <cstdint>
#include <thread>

namespace vx::test {

// Answers the first datagram it gets with the same bytes.
class EchoPeer {
 public:
  EchoPeer();
  ~EchoPeer();
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace vx::test

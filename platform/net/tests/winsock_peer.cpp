// A UDP echo peer on the loopback for the socket tests, written with the
// system's socket calls (which the Windows Sockets test file cannot include).
#include "winsock_peer.h"

#include "loopback_udp.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace vx::test {

EchoPeer::EchoPeer() {
  fd_ = BindLoopbackUdp(port_, 5);
  thread_ = std::thread([this] {
    char buf[2048];
    sockaddr_in from{};
    socklen_t n = sizeof from;
    const ssize_t got = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &n);
    if (got > 0) sendto(fd_, buf, size_t(got), 0, reinterpret_cast<sockaddr*>(&from), n);
  });
}

EchoPeer::~EchoPeer() {
  shutdown(fd_, SHUT_RDWR);
  close(fd_);
  thread_.join();
}

}  // namespace vx::test

// A UDP echo peer on the loopback for the socket tests, written with the
// system's socket calls (which the Windows Sockets test file cannot include).
#include "winsock_peer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace vx::test {

EchoPeer::EchoPeer() {
  fd_ = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
  port_ = ntohs(a.sin_port);
  timeval t{5, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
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

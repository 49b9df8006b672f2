#include "loopback_udp.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::test {

int BindLoopbackUdp(uint16_t& port, int receiveTimeoutSeconds) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    // On failure `port` keeps the caller's value.
    close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  if (receiveTimeoutSeconds > 0) {
    timeval t{receiveTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  }
  return fd;
}

}  // namespace vx::test

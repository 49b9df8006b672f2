// A UDP socket of the system bound to a free port on the loopback, for tests
// that play a device or an agent.
#pragma once
#include <cstdint>

namespace vx::test {

// The socket (its port in `port`), or -1.  With `receiveTimeoutSeconds`
// above 0 its receives end after that long.
int BindLoopbackUdp(uint16_t& port, int receiveTimeoutSeconds = 0);

}  // namespace vx::test

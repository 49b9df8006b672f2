// The sender of this process, which takes ready jobs to their ports.
#pragma once

namespace vx::spl {

// Wakes the sender of this process (a job became ready, a port changed).
void KickDespooler();

}  // namespace vx::spl

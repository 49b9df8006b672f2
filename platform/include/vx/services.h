// The behaviour of a service as a test or a tool sets it up (not Windows
// API).  Delays are in milliseconds on the time scale (vx/timescale.h).
#pragma once
#include <string>

#include "../winnt.h"

namespace vx {

struct ServiceBehaviour {
  DWORD start_delay_ms = 0;  // START_PENDING this long before RUNNING
  DWORD stop_delay_ms = 0;   // STOP_PENDING this long before STOPPED
  DWORD start_error = 0;     // nonzero: StartService fails with it
  DWORD stop_error = 0;      // nonzero: stopping fails with it
};

// Makes the service exist (stopped when it is new) and behave so.
bool SetServiceBehaviour(const std::u16string& name, const ServiceBehaviour& behaviour);
// SERVICE_RUNNING, SERVICE_STOPPED, a pending state, or 0 when the machine
// has no such service.
DWORD ServiceState(const std::u16string& name);

}  // namespace vx

// An SNMP agent's answer as the manager reads it from the network.
#include <cstddef>
#include <cstdint>

#include "vx/snmp_ber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::snmp::Response r;
  if (vx::snmp::DecodeResponse({data, size}, r) == vx::snmp::Decode::Ok) {
    volatile size_t sink = r.bytes.size() + r.name.size() + r.oidValue.size() + r.community.size();
    (void)sink;
  }
  return 0;
}

// The test device's bidirectional answers most device-communication tests
// start from: a reachable high-speed machine with one tray.
#pragma once

namespace devcom_test {

inline constexpr const char* kDeviceFacts =
    "communication 7\n"
    "oid .1.3.6.1.4.1.52709.1.1.1.2.1.1.4.1\n"
    "memory 100 3\n"
    "finisher 0x50\n"
    "media-path 1\n"
    "input-tray 1 260 1 3 2 -1 15 -1 1\n"
    "firmware FW-7\n"
    "net 00005E0053AF 1 3 0\n";

}  // namespace devcom_test

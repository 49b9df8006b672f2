// The test device as the bidirectional library's stand-in reads it: a
// description in the system root, devices/<address>.bdc (see the stand-in
// for its lines).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

namespace vx::test {

// What most device tests start from: a reachable high-speed machine with
// one tray and a wired network interface.
inline constexpr const char* kTestDeviceFacts =
    "communication 7\n"
    "oid .1.3.6.1.4.1.52709.1.1.1.2.1.1.4.1\n"
    "memory 100 3\n"
    "finisher 0x50\n"
    "media-path 1\n"
    "input-tray 1 260 1 3 2 -1 15 -1 1\n"
    "firmware FW-7\n"
    "net 00005E0053AF 1 3 0\n";

// The identifier of a device of the high-speed machine's class, which the
// tables answer as "OpMachine2" (the test device is a standard machine,
// answered as "OpMachine1").
inline constexpr const char* kHighSpeedClassOid = ".1.3.6.1.4.1.52709.1.1.1.2.1.1.5.1";

// The test device's facts as a device of the class `oid`.
inline std::string TestDeviceFactsOfClass(const std::string& oid) {
  std::string facts = kTestDeviceFacts;
  const size_t at = facts.find("oid ");
  facts.replace(at, facts.find('\n', at) - at, "oid " + oid);
  return facts;
}

// Describes the device at `address` in the system root `root` with
// `facts` (replacing an earlier description); answers the file's path.
inline std::string DescribeTestDevice(const std::string& root, const std::string& facts,
                                      const std::string& address = "192.0.2.10") {
  const std::string devices = root + "/devices";
  std::filesystem::create_directories(devices);
  const std::string path = devices + "/" + address + ".bdc";
  std::ofstream(path) << facts;
  return path;
}

}  // namespace vx::test

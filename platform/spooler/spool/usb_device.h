// The device at the far end of a USB port, for the sender.
#pragma once
#include <string>

namespace vx::spl {

// The device on a USB port takes a job's data: it answers a status request
// and otherwise prints (keeps the data as its last job).
bool UsbDeviceTakeJob(int src, const std::string& port);

}  // namespace vx::spl

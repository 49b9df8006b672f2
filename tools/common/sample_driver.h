// Installing the sample driver "VX-C Series" into the system root from the
// build's module folder, as its installer would: the graphics module, the
// interface module and every file they load beside them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vx::tools {

inline constexpr const char16_t* kSampleDriver = u"VX-C Series";

// Installs the driver for model `model` (its hardware id) from `moduleDir`
// (a Linux folder).  `copyNewOnly` keeps files already in the driver folder
// that are not older.  False with the spooler's last error on failure; a
// module file that is there but is no module is not installed (last error
// ERROR_BAD_EXE_FORMAT), and its Linux path goes to `damaged`.
bool InstallSampleDriver(const std::string& moduleDir, const std::u16string& model, bool copyNewOnly,
                         std::string* damaged = nullptr);

// Waits until the printer's queue is empty (every job sent or dropped),
// looking `tries` times `stepMs` milliseconds apart; false when it is not, or
// when the printer cannot be opened.
bool WaitForPrinterQueue(const std::u16string& printer, int tries, int stepMs);

// Where a job of `printer` stands: delivered (it left the queue, or is kept
// as printed), failed (it could not be delivered: the spooler's reason in
// `failure`), or still waiting or being sent.
enum class JobProgress { kWaiting, kDelivered, kFailed };
JobProgress JobProgressOf(const std::u16string& printer, uint32_t job, std::string* failure);

// Cancels a job of `printer` (a job being sent stops, a waiting one goes).
bool CancelJob(const std::u16string& printer, uint32_t job);

// The printer's default DEVMODE as an application gets it from the driver;
// empty when the printer cannot be opened or its driver answers none.
std::vector<uint8_t> PrinterDevmode(const std::u16string& printer);

}  // namespace vx::tools

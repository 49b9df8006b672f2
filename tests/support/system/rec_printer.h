// A printer whose graphics module is the recording stand-in VXRECGFX.DLL,
// for tests that print through GDI.
#pragma once
#include <string>
#include <vector>

namespace vx::test {

// Installs driver "Recording Driver" (VXRECGFX.DLL copied from the module
// folder) and adds printer `name` on the file port `port_file` (a Linux path
// the job bytes are appended to).  False on failure.
bool AddRecordingPrinter(const std::string& root, const std::u16string& name, const std::string& port_file);

// Waits until every job of the printer has reached its port.
bool WaitPrinterIdle(const std::u16string& name, int seconds = 20);

// Lines of a text file (empty when it does not exist).
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace vx::test

// Windows paths as the driver sees them, mapped onto this machine:
// drive C: is the folder drive_c of the system root, a network name
// \\server\share\... is the folder unc/server/share/... of the system
// root, drive Z: is "/", both
// "\" and "/" separate, and lookups are case-insensitive like Windows.
#pragma once
#include <string>
#include <string_view>

namespace vx {

// The Linux path of a Windows path.  Components that exist are matched
// case-insensitively; the rest are taken as written.  Relative paths are
// relative to the current folder.  Answers "" for paths that cannot be
// mapped (other drives).
std::string LinuxPath(std::u16string_view windows_path);

// The Windows path of a Linux path: under drive_c it is "C:\...", anything
// else is "Z:\...".
std::u16string WindowsPath(const std::string& linux_path);

}  // namespace vx

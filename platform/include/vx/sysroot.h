// The system root: the folder that holds this machine's Windows state (the
// registry hives, the spooler's drivers, printers, ports, forms and jobs in one
// database, and drive C:).  Chosen by the environment variable VX_SYSROOT,
// else a folder under the user's data folder.
#pragma once
#include <string>

namespace vx {

// Absolute Linux path of the system root, created on first use.
std::string SysRootDir();

// Linux folder that stands for drive C: (created on first use).
std::string SysRootDriveC();

// Forgets the cached root and closes this process's database connections, so
// the next use reads VX_SYSROOT again.  Tests call it after switching roots.
void SysRootReset();

}  // namespace vx

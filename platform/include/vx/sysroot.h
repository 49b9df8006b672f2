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

// Why the system root cannot be used (it cannot be made, is no folder, is
// read-only, or its database is damaged or cannot be read or written), for
// a message to the user; empty when it can.
std::string SysRootProblem();

// Forgets the cached root and closes this process's database connections, so
// the next use reads VX_SYSROOT again.  Tests call it after switching roots.
void SysRootReset();

// Settings of the machine that the system root keeps (the user's locale
// "locale.user", the Windows version "os.major"/"os.minor", ...): a tool or
// a test states them as a machine would be set up.  Empty when unset.
std::string SysSetting(const std::string& key, const std::string& dflt);
bool SetSysSetting(const std::string& key, const std::string& value);

}  // namespace vx

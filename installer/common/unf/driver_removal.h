// Removing an uninstalled driver's files and setup records as its
// driver-information file lists them, keeping every file another driver or
// a print processor still uses.
#pragma once
#include <string>

namespace inst {

// 0 when the file and its queue opened and the commit went through, else 2.
int UninstallDriverFiles(const std::string& unfPath, const std::string& driverName, int* reboot);
// 1 or 0, as above.
int JXuninstFromUnf(const std::string& unfPath, int osCode, const std::string& driverName, int* reboot);

bool InfListsDriver(const std::string& infPath, const std::string& environment, const std::string& driverName);
bool InfListsInstalledDriver(const std::string& infPath, const std::string& environment);
bool IsPrinterDriverInstalled(const std::string& driverName, const std::string& environment);

}  // namespace inst

// Driver-information files (*.unf): which driver names a file belongs to,
// with the driver's date, version text, language code and update type, and
// where the file of an installed driver is.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace inst {

struct UnfInfo {
  std::vector<std::string> names;  // the DriverName values, in file order
  std::string path;
  std::string version = "-";
  int date = 1;          // yyyymmdd
  unsigned language = 0; // second code << 16 | first code
  int osCode = 0;
  int updateType = 0;
};

// Longest driver name kept, and most names kept, of one file.
constexpr size_t kUnfNameChars = 511;
constexpr size_t kUnfMaxNames = 20;

// 1 when the file at `path` names `driverName`; `osCode` 0 takes the
// running system's.
int JXloadUnf(const std::string& driverName, const std::string& path, UnfInfo& out, int osCode);
// 1 when a driver of that name is installed for the platform of `osCode`;
// `noFile` tells that none of its driver-information files names it.
int JXenumUnfs(const std::string& driverName, UnfInfo& out, int osCode, int* noFile);
// The same on a print server's drivers and driver folder (null or empty:
// this machine); with a server the version folder is always searched.
int JXenumUnfsOnServer(const char* server, const std::string& driverName, UnfInfo& out, int osCode, int* noFile);
// Looks the driver up in the four platform groups (9x, NT 4.0, 32-bit,
// 64-bit). The running system's group gives `current` and `fileFound`; the
// records of the other groups where the driver is installed go to `others`
// (left empty when there are none). `installed` tells whether the driver is
// installed for the running system. 0 for a missing name or output, or a
// running system outside the four groups.
int JXenumUnfsAllPlatforms(const std::string& driverName, std::unique_ptr<UnfInfo>* current,
                           std::vector<UnfInfo>* others, int* fileFound, int* installed);
// The file of the driver for the running platform.
bool GetDriverUnfPath(const std::string& driverName, std::string& path);
// Completes an installed driver that has no driver-information file with
// the first one of `sourceFolder` (a package's driver folder) that names it,
// so that the driver can be removed as its files say.  True when the driver
// has its file, was it there already or placed now.
bool JXplaceDriverUnf(const std::string& driverName, const std::string& sourceFolder);

}  // namespace inst

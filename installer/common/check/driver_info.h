// The information of one driver (its driver-information record): the
// package's driver loaded from its folder, or the installed driver found on
// this machine or on a print server; version comparison and language names.
#pragma once
#include <string>

#include "unf/unf_info.h"

namespace inst {

class InstalledDriverInfoC {
 public:
  InstalledDriverInfoC() = default;
  virtual ~InstalledDriverInfoC() = default;

  // 1 when some *.unf file of the folder names the driver.
  int LoadFromFolder(const std::string& folder, const std::string& driverName);
  // 0 found with information, 1 the running system's environment has no
  // information of the driver, 2 the search failed.
  int FindInstalled(const std::string& driverName, const char* server);
  // Version texts compared field by field ("." separated decimal numbers,
  // a missing field or one without digits counting as 0).
  int IsNewerThan(const InstalledDriverInfoC& other) const;
  int IsSameVersion(const InstalledDriverInfoC& other) const;
  static std::string LanguageName(unsigned code);

  const std::string& Name() const { return name_; }
  const std::string& Version() const { return record_.version; }
  unsigned Language() const { return record_.language; }
  int OSCode() const { return record_.osCode; }
  const UnfInfo& Record() const { return record_; }

 private:
  std::string name_;
  UnfInfo record_;
};

// The running system's record of a driver on a print server (empty server:
// this machine): false when the search cannot run; `hasInfo` tells whether
// the record carries information.
bool ScanServerDriverInfo(const char* server, const std::string& driverName, UnfInfo& out, bool* hasInfo);
// One environment step of that search; false when the driver is not
// installed there.
bool LoadServerDriverUnf(const char* server, const std::string& driverName, int stepCode, UnfInfo& out,
                         bool* noInfo);

}  // namespace inst

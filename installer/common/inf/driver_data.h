// The description of one printer driver as its setup information file (INF)
// gives it, and the steps that read it: models section, model line, Needs
// and Include lines, version, OEM URL, copy folder, and the driver's files,
// monitor, print processor and colour profiles.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "setupapi.h"
#include "windows.h"
#include "winspool.h"

namespace inst {

struct DriverData {
  int targetClass = 0;
  int installType = 0;
  std::string installSection;           // decorated
  std::vector<std::string> needs;       // Needs sections, in order
  std::string catalogPath;
  int fileCount = 0;
  std::string hardwareId;               // lower case
  std::string copyFolderName;
  std::string copyFolderPath;           // set once the copy step made it
  bool copyFolderMade = false;          // the copy step created the folder itself
  std::string installedInfPath;
  std::string modelsSection;            // decorated
  std::string oemUrl;
  std::string provider;
  FILETIME driverDate{};
  uint64_t driverVersion = 0;
  int runningClass = 0;
  // Language monitor: name, environment, DLL.
  std::string monitorName, monitorEnvironment, monitorDll;
  // Driver description.
  DWORD cVersion = 3;
  std::string environment, driverFile, dataFile, configFile, helpFile, driverMonitorName, defaultDataType;
  std::vector<std::string> dependentFiles;
  std::string modelName;
  // Printer template: print processor and data type.
  std::string printProcessor, dataType;
  std::string printProcessorDll;
  std::vector<std::string> colorProfiles;
  // The folder of the package's INF, which its files (profiles too) come from.
  std::string sourceFolder;
};

// A list as a multi-string: each name and its zero, then one more zero.
std::string MultiString(const std::vector<std::string>& names);

// The spooler's view of the driver description; it points into `d` and the
// two multi-strings, which must outlive it.
struct DriverInfo6 {
  DRIVER_INFO_6A info{};
  std::string dependents, previous;
};
void FillDriverInfo6(DriverData& d, DriverInfo6& out);

// Opens an INF of class "Printer" with its layout files appended;
// INVALID_HANDLE_VALUE when it does not open.
HINF OpenDriverInf(const std::string& path);

// The reading steps, in the order the installation runs them.
bool ReadModelsSection(HINF inf, DriverData& d);
void ReadCatalogPath(HINF inf, const std::string& sourceFolder, DriverData& d);
bool SelectModel(HINF inf, const std::string& driverName, DriverData& d);
void ApplyInclude(HINF inf, const std::string& installSection);
void ReadNeeds(HINF inf, DriverData& d);
int GetCopyFileCount(HINF inf, const DriverData& d);
void ReadVersion(HINF inf, DriverData& d);
void ReadOemUrl(HINF inf, DriverData& d);
void MakeCopyFolderName(DriverData& d);
bool getDriverData(HINF inf, DriverData& d);

// The whole reading without installing: for a driver installed already.
// File names stay bare.  Null when the INF or the model cannot be read.
std::unique_ptr<DriverData> GetDriverData(const std::string& infPath, const std::string& driverName, int targetClass,
                                          int installType);

// The INF of `path`: the path itself when it is no folder, else the first
// INF of the folder that opens with the class.  1 found, 0 not found.
int JXGetInfFile(const std::string& path, const char* className, std::string& infPath);

// Field `i` of an INF line when it fits `max` characters; false when the
// line has no such field or it is longer.
bool InfField(INFCONTEXT* ctx, DWORD i, size_t max, std::string& out);

// Case-insensitive compare of ANSI texts that keeps double-byte characters
// whole.
bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace inst

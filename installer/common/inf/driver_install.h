// Installing a printer driver from its INF: through the driver store on
// Windows 6.0 and later, through a file queue on the older 64-bit systems,
// then adding the monitor and the driver to the spooler.
#pragma once
#include <memory>
#include <string>

#include "driver_data.h"

namespace inst {

// Results of the file-queue copy.
constexpr int kCopyOk = 0;
constexpr int kCopySetupFailed = -2;
constexpr int kCopyInfNotOpened = -4;
constexpr int kCopyCancelled = -5;
constexpr int kCopyDiskFull = -6;

// Copies the files of the record's model by a file queue; the copy-folder
// path receives the folder the files went to (when the record names one).
// On failure the last error is that of the queueing or copy step that failed.
int JXcopyFilesByInfFile(const std::string& sourceFolder, const std::string& infPath, DriverData& d,
                         DWORD* rebootFlags, std::string* copyFolderPath);
UINT CALLBACK fileQueueCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2);

// 1 with the record in `out` on success, 0 on failure (no record; the
// system's error, where it gave one, in JXgetLastError).
int InstallPrinterDriverFromInf(const std::string& sourceFolder, const std::string& infPath,
                                const std::string& driverName, int targetClass, int installType, DWORD* rebootFlags,
                                std::unique_ptr<DriverData>* out);
// 0; on failure the system's error (as JXgetLastError), or -1 where the INF
// does not describe the driver.  Progress goes to the window (when it is one)
// as SendMessageA(window, message, percent, 0).
int JXinstallPrinterDriver(const std::string& sourceFolder, const std::string& infPath,
                           const std::string& driverName, int targetClass, int installType, DWORD* rebootFlags,
                           std::unique_ptr<DriverData>* out, HWND progressWindow, UINT progressMessage);

// The driver file the last failed installation found damaged: a module
// file of the package (the driver or configuration file, or a dependent
// file named as a module) that is no module.  Empty when it found none.
std::string JXlastDamagedModule();

// The last progress value reported (for a caller without a window).
int LastInstallProgress();

}  // namespace inst

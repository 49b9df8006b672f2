// The add-printer operation and the steps it shares with the update:
// the installation type of a port type, the driver installation, one
// printer's creation and its printer information.
#pragma once
#include <memory>
#include <string>

#include "inf/driver_data.h"
#include "opr/opr_mang.h"
#include "windows.h"

namespace setwright {

// Internal results, added to 64 (add) or 96 (update).
constexpr int kNoInfFile = 10;
constexpr int kInstalledInfUnreadable = 11;
constexpr int kDriverInstallFailed = 12;
constexpr int kPrinterCreationFailed = 17;
// The printer was made, but its Standard TCP/IP port keeps the monitor's
// settings (18), or a colour profile of the driver is not installed (19).
constexpr int kPortConfigFailed = 18;
constexpr int kColorProfileMissing = 19;
// Run results.
constexpr int kBadPortType = 80;
constexpr int kNoHttpPrinterName = 81;
constexpr int kConnectionFailed = 82;
constexpr int kNoSpoolerModule = 255;

// Installation type of a port type; false for a port type this installer
// does not know.
bool GetInstallType(int portType, int* installType);

// Installs the record's driver (and, for an update, its other names) from
// the INF of the driver folder; 0 or an internal result.
int InstallDriver(const inst::OprMangC& op, int osClass, int installType, std::unique_ptr<inst::DriverData>* driver);

// Creates one printer of the record; 0 or kPrinterCreationFailed.
int installPrinter(const inst::OprMangC& op, int installType, const std::string& portName, bool newPort,
                   inst::DriverData* driver, std::string& printerName, HWND owner, bool mainPrinter);

// Adds again the printers saved in the reinstall folder (an IPv6 port
// with its scope when asked); 0 or kPrinterCreationFailed.
int ReinstallSavedPrinters(const inst::OprMangC& op, const std::string& reinstallFolder, HWND reportWindow,
                           bool addIPv6Scope);

bool SetPrinterInfo(const std::string& printerName, const inst::OprMangC& op);

// 0 or a system error code; 3009 when the printer's jobs do not drain.
DWORD DeletePrinterAndWait(const std::string& printerName);
// Deletes the driver with its printers, connections, files and setup
// records: 0, 129 (not installed), 130 (failed) or 255.
int ExecDeleteDriver(const std::string& driverName);

// Installs the record's drivers and adds the saved printers again: 0 or
// 96 + an internal result.
int ExecUpdateDriver(inst::OprMangC& op, const std::string& reinstallFolder, HWND reportWindow);

int ExecAddPrinter(inst::OprMangC& op, const std::string& reinstallFolder, HWND reportWindow,
                   std::string& printerName);

}  // namespace setwright

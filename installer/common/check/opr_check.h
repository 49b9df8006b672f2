// Checks of a package's operations against the running system before they
// are shown and run: a driver for this system, its version and language
// against an installed one, the port address, the tool's setup file, and
// the printers a driver deletion takes along.
#pragma once
#include <memory>
#include <string>

#include "lists/spool_lists.h"
#include "opr/opr_mang.h"

namespace inst {

// Check status.
enum CheckStatus { kCheckOk = 0, kCheckInfo = 1, kCheckWarning = 2, kCheckError = 3 };

class OprCheckC {
 public:
  // Takes its snapshot of installed drivers, local printers and
  // connections; records' files are found below `packageFolder`.
  explicit OprCheckC(const std::string& packageFolder);
  virtual ~OprCheckC();

  int CheckOperation(const OprMangC& record, std::string& message, int& mark);
  int CheckDelete(const std::string& driverName, std::string& message);
  int CheckAdd(const OprMangC& record, std::string& message, int& mark);
  int CheckUpdate(const OprMangC& record, std::string& message, int& mark);
  int CheckTool(const OprMangC& record, std::string& message);
  static int IsDriverForThisOS(int driverOSCode, int sameDriver);
  // The driver folder of the record for the running system; empty when the
  // system has none.
  static std::string DriverFolderForThisOS(const OprMangC& record);

 private:
  bool IsInstalled(const std::string& driverName);
  int CheckPort(const OprMangC& record, std::string& message);

  std::string packageFolder_;
  std::unique_ptr<DriverListC> drivers_;
  std::unique_ptr<PrinterListC> printers_;
  std::unique_ptr<PrinterListC> connections_;
};

}  // namespace inst

/*
 * Decides whether a planned operation can run, and gives a status, a message and, for adding and
 * updating, a mark that is 1 when the driver would replace an installed one. CheckOperation passes
 * the record to the check for its kind; CheckDelete is called on its own with a driver name.
 * Adding and updating read the package's driver information, and compare it with the installed
 * driver if there is one. The driver and printer lists made in the constructor serve all later
 * checks.
 */
#include "opr_check.h"

#include <cstdio>

#include "check/driver_info.h"
#include "inf/driver_data.h"
#include "log/install_log.h"
#include "net/net_address.h"
#include "package/package_ids.h"
#include "utils/inst_utils.h"
#include "winspool.h"

namespace inst {

namespace {

// A folder that exists, or a bare drive ("C:" or "C:\").
bool FolderExists(const std::string& path) {
  if (path.empty()) return false;
  // A bare drive passes on its form alone; the file system is asked only about other paths.
  const bool drive = (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) return true;
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int Error(std::string& message, UINT id) {
  message = LoadStringAnsi(nullptr, id);
  return kCheckError;
}

// Whether the package's driver replaces the installed one: newer, or the
// same version in another language; the message says which (`versionId`
// or `languageId`).
bool Replaces(const InstalledDriverInfoC& package, const InstalledDriverInfoC& installed, UINT versionId,
              UINT languageId, std::string& message) {
  const std::string oldLang = InstalledDriverInfoC::LanguageName(installed.Language());
  const std::string newLang = InstalledDriverInfoC::LanguageName(package.Language());
  if (package.IsNewerThan(installed)) {
    message = FormatStringId(versionId, installed.Version().c_str(), oldLang.c_str(), package.Version().c_str(),
                             newLang.c_str());
    return true;
  }
  // Versions are equal by fields, so 1.2 in English against 1.2.0 in French is a language change.
  // An older package falls through to false with the message untouched.
  if (package.IsSameVersion(installed) && package.Language() != installed.Language()) {
    message = FormatStringId(languageId, oldLang.c_str(), newLang.c_str());
    return true;
  }
  return false;
}

}  // namespace

OprCheckC::OprCheckC(const std::string& packageFolder) : packageFolder_(packageFolder) {
  // The checks below switch on the shared system code, so it is asked for before any of them can
  // run.
  if (!SharedOSCode()) GetOSCode();
  drivers_ = std::make_unique<DriverListC>(nullptr, 0);
  printers_ = std::make_unique<PrinterListC>(nullptr, PRINTER_ENUM_LOCAL);
  connections_ = std::make_unique<PrinterListC>(nullptr, PRINTER_ENUM_CONNECTIONS);
}

OprCheckC::~OprCheckC() = default;

bool OprCheckC::IsInstalled(const std::string& driverName) { return drivers_->FindByName(driverName.c_str()); }

// The same flag is the record's sameDriverFor2kXP: it lets codes 0x900 and 0x1100 stand in for
// each other on systems 0x808 and 0x810, and admits 0x900 on 0x820 and 0x830. A system without a
// case here and without bit 0x200 accepts no driver.
int OprCheckC::IsDriverForThisOS(int d, int same) {
  switch (const int os = SharedOSCode()) {
    case 0x800:
      // The bit test alone would also let 0x900 and 0x1100 through; with the limit, 0x500 passes
      // and they do not.
      return (d & 0x100) && d < 0x900;
    case 0x808:
      return d == 0x900 || (same && d == 0x1100);
    case 0x810:
      return d == 0x1100 || (same && d == 0x900);
    case 0x820:
      return d == 0x2100 || d == 0x1100 || (same && d == 0x900);
    case 0x830:
      return d == 0x4100 || d == 0x1100 || (same && d == 0x900);
    case 0x1010:
      return d == 0x801100;
    case 0x1020:
      return d == 0x802100 || d == 0x801100;
    case 0x1030:
      return d == 0x804100 || d == 0x801100;
    default:
      return (os & 0x200) ? (d & 1) : 0;
  }
}

// Must agree with IsDriverForThisOS: with sameDriverFor2kXP set, system 0x810 is sent to the
// windows2000 folder, and a 0x900 driver found there passes only because of the same flag. An
// unknown system gives an empty path, which FolderExists turns down.
std::string OprCheckC::DriverFolderForThisOS(const OprMangC& r) {
  const int os = SharedOSCode();
  if (os & 0x200) return r.windows98;
  switch (os) {
    case 0x800:
      return r.windowsNT4;
    case 0x808:
      return r.windows2000;
    case 0x810:
    case 0x820:
    case 0x830:
      return r.sameDriverFor2kXP ? r.windows2000 : r.windowsXP;
    case 0x1010:
    case 0x1020:
    case 0x1030:
      return r.windowsXPx64;
    default:
      return {};
  }
}

int OprCheckC::CheckOperation(const OprMangC& record, std::string& message, int& mark) {
  mark = 0;
  message.clear();
  // The paths are made on a copy, as the caller's record is const.
  OprMangC copy = record;
  copy.MakeFilePaths(packageFolder_);
  switch (copy.kind) {
    case kOprAdd:
      return CheckAdd(copy, message, mark);
    case kOprUpdate:
      return CheckUpdate(copy, message, mark);
    case kOprTool:
      return CheckTool(copy, message);
    default:
      return kCheckOk;
  }
}

int OprCheckC::CheckPort(const OprMangC& r, std::string& message) {
  const std::string& port = r.port.name;
  if (port.rfind("http://", 0) == 0 || port.rfind("https://", 0) == 0) return kCheckOk;
  // A local port on a share path.
  if (r.port.type == 2 && IsNetworkPathSyntax(port.c_str())) return kCheckOk;
  NetAddressC net;
  const int os = SharedOSCode();
  const bool ipv4 = os == 0x808 || os == 0x810 || os == 0x820 || os == 0x1010 || os == 0x1020;
  // A valid host name passes on every system; only the address test depends on the system code.
  if ((ipv4 ? net.IsIPv4(port) : net.IsIPv6(port)) || net.IsValidHostName(port)) return kCheckOk;
  return Error(message, IDS_CHK_BAD_PORT);
}

int OprCheckC::CheckAdd(const OprMangC& r, std::string& message, int& mark) {
  mark = 0;
  InstalledDriverInfoC package;
  const bool fromServer = (!r.printerName.empty() && r.printerName[0] == '\\') ||
                          (r.port.type == 2 && r.downloadFromServer);
  if (fromServer) {
    // The search starts behind the two leading backslashes: "\\srv\share" has its next one at
    // index 5, which gives the server "\\srv".
    const size_t slash = r.port.name.size() > 2 ? r.port.name.find('\\', 2) : std::string::npos;
    if (slash == std::string::npos) return Error(message, IDS_CHK_SERVER_NAME);
    const std::string server = r.port.name.substr(0, slash);
    if (package.FindInstalled(r.driverName, server.c_str()) != 0) return Error(message, IDS_CHK_SERVER_DRIVER_FILES);
  } else {
    const std::string folder = DriverFolderForThisOS(r);
    if (!FolderExists(folder)) return Error(message, IDS_CHK_NO_DRIVER_FOR_OS);
    if (!package.LoadFromFolder(folder, r.driverName)) return Error(message, IDS_CHK_DRIVER_INVALID);
    if (!IsDriverForThisOS(package.OSCode(), r.sameDriverFor2kXP)) return Error(message, IDS_CHK_OS_MISMATCH);
  }
  int status = kCheckOk;
  if (IsInstalled(r.driverName)) {
    InstalledDriverInfoC installed;
    if (installed.FindInstalled(r.driverName, nullptr) != 0) return Error(message, IDS_CHK_INSTALLED_VERSION_UNKNOWN);
    // A package that is older, or equal in version and language, leaves the status at kCheckOk and
    // the mark at 0; CheckUpdate answers the same case with an error.
    if (Replaces(package, installed, IDS_CHK_ADD_UPDATE_VERSION, IDS_CHK_ADD_UPDATE_LANGUAGE, message)) {
      status = kCheckWarning;
      mark = 1;
    }
  }
  // A connection's port text names the server's share, no port to make.
  std::string portMessage;
  if (!fromServer && CheckPort(r, portMessage) == kCheckError) {
    // The mark stays: the operation replaces the driver but is skipped.
    message = portMessage;
    return kCheckError;
  }
  return status;
}

int OprCheckC::CheckUpdate(const OprMangC& r, std::string& message, int& mark) {
  mark = 0;
  const std::string folder = DriverFolderForThisOS(r);
  if (!FolderExists(folder)) return Error(message, IDS_CHK_UPD_NO_DRIVER_FOR_OS);
  InstalledDriverInfoC package;
  if (!package.LoadFromFolder(folder, r.driverName)) return Error(message, IDS_CHK_UPD_DRIVER_INVALID);
  if (!IsDriverForThisOS(package.OSCode(), r.sameDriverFor2kXP)) return Error(message, IDS_CHK_UPD_OS_MISMATCH);
  if (!IsInstalled(r.driverName)) return Error(message, IDS_CHK_UPD_NOT_INSTALLED);
  InstalledDriverInfoC installed;
  if (installed.FindInstalled(r.driverName, nullptr) != 0) return Error(message, IDS_CHK_UPD_VERSION_UNKNOWN);
  if (Replaces(package, installed, IDS_CHK_UPD_VERSION, IDS_CHK_UPD_LANGUAGE, message)) {
    mark = 1;
    return kCheckInfo;
  }
  // Reached for an older package and also for one equal in version and language, so such an update
  // is refused although its driver was read and fits the system.
  return Error(message, IDS_CHK_UPD_NEWER_INSTALLED);
}

int OprCheckC::CheckTool(const OprMangC& r, std::string& message) {
  // An empty path skips the system call and counts as a missing file.
  const DWORD a = r.toolSetupFile.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(r.toolSetupFile.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return Error(message, IDS_CHK_NO_TOOL_FILE);
  return kCheckOk;
}

int OprCheckC::CheckDelete(const std::string& driverName, std::string& message) {
  message.clear();
  if (!IsInstalled(driverName)) return Error(message, IDS_CHK_DEL_NOT_INSTALLED);
  int count = 0;
  std::string names;
  auto add = [&](const std::string& shown) {
    // The old value of count decides, so the separator comes before each name but the first: "A,
    // B".
    names += (count++ ? ", " : "") + shown;
  };
  // Local printers are shown under the name MakeHttpPrinterName gives, the connections below under
  // their own. Entries lacking a driver or printer name are skipped in both lists.
  for (int i = 0; i < printers_->Count(); ++i) {
    const PRINTER_INFO_2A* p = printers_->GetAt(i);
    if (p && p->pDriverName && p->pPrinterName && EqualNoCase(p->pDriverName, driverName))
      add(MakeHttpPrinterName(p->pPrinterName, true));
  }
  for (int i = 0; i < connections_->Count(); ++i) {
    const PRINTER_INFO_2A* p = connections_->GetAt(i);
    if (p && p->pDriverName && p->pPrinterName && EqualNoCase(p->pDriverName, driverName)) add(p->pPrinterName);
  }
  if (!count) return kCheckOk;
  message = FormatStringId(IDS_CHK_DEL_PRINTERS, count) + " " + names;
  return kCheckWarning;
}

}  // namespace inst

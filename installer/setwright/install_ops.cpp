/*
 * Adds a printer, updates a driver or deletes a driver with its printers, and turns each outcome
 * into a number for the run. Add and update share a path: InstallDriver brings in the driver and
 * hands back its data, then ReinstallSavedPrinters creates the saved printers from the reinstall
 * folder. Add goes on to create the operation's own printer through installPrinter, the same
 * routine the saved ones use. Internal results get 64 (add) or 96 (update) added on the way out.
 * Deletion runs the other way round: printers and connections first, then the driver, then its
 * files.
 */
#include "install_ops.h"

#include "inf/driver_install.h"
#include "jxlib/jx_lib.h"
#include "lists/spool_lists.h"
#include "log/install_log.h"
#include "net/net_address.h"
#include "port/port_create.h"
#include "printer/printer_add.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "reinst/reinst_info.h"
#include "reports.h"
#include "unf/driver_removal.h"
#include "unf/unf_info.h"
#include "resource.h"
#include "setupapi.h"
#include "utils/inst_utils.h"
#include "winspool.h"

namespace setwright {

namespace {

// Adds the system's text for an error code to the log. Zero and negative codes are passed over, so
// a DWORD error above 0x7FFFFFFF, negative once cast to int, gets no text line.
void LogSystemText(int code) {
  if (code <= 0) return;
  const std::string text = inst::GetErrorText(static_cast<DWORD>(code));
  if (!text.empty()) inst::Log().Write("%s", text.c_str());
}

// Whether a driver-information file opens as the INF it is.
bool ReadableDriverInfo(const std::string& path) {
  UINT errorLine = 0;
  HINF inf = SetupOpenInfFileA(path.c_str(), "Printer", INF_STYLE_WIN4, &errorLine);
  if (inf == INVALID_HANDLE_VALUE) return false;
  SetupCloseInfFile(inf);
  return true;
}

// Looks at the start of the text only and matches lower-case letters; a port such as "LPT1:" gives
// false.
bool IsHttpAddress(const std::string& port) {
  return port.compare(0, 7, "http://") == 0 || port.compare(0, 8, "https://") == 0;
}

// The driver version the spooler holds for an installed driver; 0 when it
// cannot be read.
uint64_t InstalledDriverVersion(const std::string& driverName, int osClass) {
  HMODULE spool = LoadLibraryA("winspool.drv");
  if (!spool) return 0;
  typedef BOOL(WINAPI * GetDriverFn)(HANDLE, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD);
  // The cast goes through void* because a direct cast between unlike function pointer types draws
  // a warning from some compilers. A null result is caught by the loop condition, which then runs
  // no round.
  auto get = reinterpret_cast<GetDriverFn>(reinterpret_cast<void*>(GetProcAddress(spool, "GetPrinterDriverA")));
  uint64_t version = 0;
  HANDLE printer = nullptr;
  // Any printer of the driver answers for it; without one the driver list does.
  inst::PrinterListC printers(nullptr, PRINTER_ENUM_LOCAL);
  // The first printer that yields a non-zero version ends the search. One that cannot be opened or
  // read leaves version at 0, and the next printer of the same driver is tried.
  for (int i = 0; get && i < printers.Count() && !version; ++i) {
    const PRINTER_INFO_2A* p = printers.GetAt(i);
    if (!p || !p->pDriverName || !inst::EqualNoCase(p->pDriverName, driverName)) continue;
    std::string name = p->pPrinterName ? p->pPrinterName : "";
    if (!OpenPrinterA(name.data(), &printer, nullptr)) continue;
    std::string env = inst::ClassEnvironment(osClass);
    DWORD need = 0;
    get(printer, env.data(), 6, nullptr, 0, &need);
    // The call above, given no buffer, only sets the size needed. If it fails, need stays 0 and
    // the read is skipped; the structure's strings lie in the same buffer, hence a byte vector and
    // not a single structure.
    std::vector<BYTE> buf(need);
    if (need && get(printer, env.data(), 6, buf.data(), need, &need))
      version = reinterpret_cast<const DRIVER_INFO_6A*>(buf.data())->dwlDriverVersion;
    ClosePrinter(printer);
  }
  FreeLibrary(spool);
  return version;
}

// Installs one driver by name and logs the outcome. On failure the log gets the code, then the
// damaged module if one is known, then the system's text; the caller sees just false and picks its
// own result number.
bool InstallOne(const std::string& folder, const std::string& inf, const std::string& name, int osClass,
                int installType, std::unique_ptr<inst::DriverData>* driver) {
  DWORD reboot = 0;
  if (const int code = inst::JXinstallPrinterDriver(folder, inf, name, osClass, installType, &reboot, driver, nullptr, 0);
      code != 0) {
    inst::Log().WriteId(IDS_DRIVER_INSTALL_FAILED, name.c_str(), code);
    if (const std::string damaged = inst::JXlastDamagedModule(); !damaged.empty())
      inst::Log().WriteId(IDS_DRIVER_MODULE_DAMAGED, damaged.c_str());
    LogSystemText(code);
    return false;
  }
  inst::Log().WriteId(IDS_DRIVER_INSTALLED, name.c_str());
  return true;
}

}  // namespace

bool GetInstallType(int portType, int* installType) {
  // Indexed by port type: 0 gives 2, 1 gives 9, 2 gives 6 and 3 gives 9. Type 2 is the one the
  // rest of the code treats as Standard TCP/IP. Types 1 and 3 share a value, so code that means
  // port type 3 has to test the port type itself.
  static const int kTypes[] = {2, 9, 6, 9};
  // An unknown type leaves *installType as it was, so callers must look at the answer before using
  // it.
  if (portType < 0 || portType > 3) return false;
  *installType = kTypes[portType];
  return true;
}

namespace {

// The vendor part of the driver's registry keys, as the driver takes it for
// a printer of the installed driver: the "VendorName" its model data gives
// (the block of the driver's hardware id), else the driver's built-in name.
std::u16string VendorKeyName(const std::string& folder, const inst::DriverData* driver) {
  std::u16string vendor = u"QUENTAR VELISSO";
  if (!driver || driver->dataFile.empty()) return vendor;
  const std::u16string path = inst::FromAnsiText(folder + "\\" + driver->dataFile);
  const std::u16string model = inst::FromAnsiText(driver->hardwareId);
  // Model data that cannot be read whole give no name: the built-in one.
  QmdFile* file = Qmd_OpenWhole(path.c_str(), model.c_str(), QmdShape::kNodes, nullptr);
  if (!file) return vendor;
  char16_t name[256] = {};
  // The name replaces the built-in one only when the read succeeds. It can still be empty, which
  // the caller takes as a driver without an installation setting.
  if (Qmd_ReadVendorKeyName(file, name, std::size(name))) vendor = name;
  Qmd_Close(file);
  return vendor;
}

// The SNMP read community the driver asks devices with when a printer has
// none of its own, an installation setting under the driver's vendor key:
// the site's community of the operation's port settings ("public" when the
// record names none).  A value already there is the site's and stays.
void StoreReadCommunityDefault(const inst::OprMangC& op, const std::string& folder, const inst::DriverData* driver) {
  const std::u16string vendor = VendorKeyName(folder, driver);
  if (vendor.empty()) return;  // the driver reads no installation setting
  const std::u16string path = u"Software\\" + vendor;
  HKEY key = nullptr;
  // Opens the key if it exists and creates it otherwise. A failure here is neither logged nor
  // returned: the driver is already in place, and its installation still counts as done.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // With null for type, data and size the query tests nothing but whether the value exists. That
  // test is what keeps a community set earlier from being overwritten by a later run.
  if (RegQueryValueExW(key, u"SNMPReadCommunity", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    const std::u16string community = inst::FromAnsiText(op.snmpCommunity.empty() ? "public" : op.snmpCommunity);
    // The size is in bytes and takes in the closing null: "public" has 6 characters, so (6 + 1) *
    // 2 = 14 bytes are stored.
    RegSetValueExW(key, u"SNMPReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE*>(community.c_str()),
                   static_cast<DWORD>((community.size() + 1) * sizeof(char16_t)));
  }
  RegCloseKey(key);
}

}  // namespace

// Finds the INF, decides between keeping and installing the driver, then installs the other names
// and stores the community default. On success *driver holds the package's data for the main
// driver, also when the installed driver was kept, because printer creation needs it later.
int InstallDriver(const inst::OprMangC& op, int osClass, int installType, std::unique_ptr<inst::DriverData>* driver) {
  const std::string folder = op.windowsXPx64;
  std::string inf;
  if (folder.empty() || !inst::JXGetInfFile(folder, "Printer", inf)) {
    inst::Log().WriteId(IDS_NO_INF_FILE, folder.c_str());
    return kNoInfFile;
  }
  inst::DriverListC installed(nullptr, 0);
  if (installed.FindByName(op.driverName.c_str())) {
    inst::Log().WriteId(IDS_DRIVER_ALREADY_INSTALLED, op.driverName.c_str());
    std::unique_ptr<inst::DriverData> package = inst::GetDriverData(inf, op.driverName, osClass, installType);
    // The package's data are needed on both ways from here, for the version comparison and for the
    // caller, so an INF that cannot be read ends the operation even though the driver itself is
    // present.
    if (!package) return kInstalledInfUnreadable;
    // The installed driver stays only when it is newer than the package's;
    // an update otherwise brings the package's driver in.
    const bool installedNewer = InstalledDriverVersion(op.driverName, osClass) > package->driverVersion;
    // An add keeps the installed driver whatever its version. An update replaces it when the
    // versions are equal, and also when the installed version could not be read, since that comes
    // back as 0 and is never greater than the package's.
    if (installedNewer || op.kind == inst::kOprAdd) {
      if (installedNewer) inst::Log().WriteId(IDS_NEWER_DRIVER_INSTALLED);
      *driver = std::move(package);
      // A driver another installer put there without its driver-information
      // file could not be deleted by this program: it gets the package's.
      inst::JXplaceDriverUnf(op.driverName, folder);
    } else if (!InstallOne(folder, inf, op.driverName, osClass, installType, driver)) {
      return kDriverInstallFailed;
    }
  } else if (!InstallOne(folder, inf, op.driverName, osClass, installType, driver)) {
    return kDriverInstallFailed;
  }
  // Only operations other than an add bring in the further names. They are installed without a
  // version comparison, and their data are dropped, since *driver must stay that of the main name.
  // The first failure ends the loop; names installed before it stay.
  if (op.kind != inst::kOprAdd) {
    for (const std::string& other : op.otherNames) {
      std::unique_ptr<inst::DriverData> ignored;
      if (!InstallOne(folder, inf, other, osClass, installType, &ignored)) return kDriverInstallFailed;
    }
  }
  StoreReadCommunityDefault(op, folder, driver->get());
  return 0;
}

// Sets the comment, and sharing if asked for, by reading the printer's whole level 2 record,
// changing those members and writing the record back. The other settings thus go back as they were
// read. The answer is false if opening, reading or writing fails.
bool SetPrinterInfo(const std::string& printerName, const inst::OprMangC& op) {
  inst::Log().WriteId(IDS_SETTING_PRINTER_INFO);
  bool ok = false;
  std::string name = printerName;
  HANDLE h = nullptr;
  // SetPrinter at level 2 needs administrative access to the printer; a handle opened with null
  // defaults would not ask for it.
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(name.data(), &h, &all)) {
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    if (need && GetPrinterA(h, 2, buf.data(), need, &need)) {
      auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
      // The record holds plain pointers, so these copies have to live until SetPrinterA has
      // returned.
      std::string comment = op.comment, share = op.shareName;
      info->pComment = comment.data();
      // Sharing is only ever switched on here: with op.shared false, the attribute and share name
      // stay as the spooler gave them.
      if (op.shared) {
        info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
        info->pShareName = share.data();
      }
      ok = SetPrinterA(h, 2, buf.data(), 0) != FALSE;
    }
    ClosePrinter(h);
  }
  inst::Log().WriteId(ok ? IDS_SUCCEEDED : IDS_FAILED);
  return ok;
}

// Creates one printer, for the operation itself or for a saved record, and gives its final name in
// printerName. Results 18 and 19 still mean that a printer exists; only kPrinterCreationFailed
// leaves printerName unset.
int installPrinter(const inst::OprMangC& op, int installType, const std::string& portName, bool newPort,
                   inst::DriverData* driver, std::string& printerName, HWND owner, bool mainPrinter) {
  if (driver) driver->installType = installType;
  OutputDebugStringA("installPrinter::<START>");
  OutputDebugStringA(op.printerName.c_str());
  std::string name = op.printerName;
  if (op.port.type == 3 && name.compare(0, 2, "\\\\") != 0 && IsHttpAddress(portName)) {
    const size_t slash = portName.find('/', portName.find("//") + 2);
    name = "\\\\" + portName.substr(0, slash) + "\\" + op.printerName;
    if (name.size() > 259) name.resize(259);
  }
  // With a strict name, a printer already there under it, in any case of letters, counts as
  // success. It is left untouched: no port is made, and its comment and sharing are not set. The
  // test uses the name built above, not op.printerName.
  if (op.strictPrinterName) {
    inst::PrinterListC printers(nullptr, PRINTER_ENUM_LOCAL);
    for (int i = 0; i < printers.Count(); ++i) {
      const PRINTER_INFO_2A* p = printers.GetAt(i);
      if (p && p->pPrinterName && inst::EqualNoCase(p->pPrinterName, name)) {
        inst::Log().WriteId(IDS_PRINTER_ALREADY_INSTALLED, name.c_str());
        printerName = name;
        return 0;
      }
    }
  }
  inst::AddPrinterArgs args;
  args.owner = owner;
  args.driver = driver;
  args.printerName = name;
  args.port = portName;
  args.addPort = newPort;
  args.reuse = true;
  args.snmpEnabled = 1;
  args.snmpDevIndex = 1;
  std::string created, port;
  const int code = inst::JXAddPrinter(args, created, nullptr, &port);
  // A missing colour profile does not stop the work, because the printer was made all the same; it
  // is logged and turned into a result further down.
  if (code != 0 && code != inst::kAddPrinterNoProfile) {
    if (code == inst::kAddPrinterNoPort) inst::Log().WriteId(IDS_PORT_ADD_FAILED, portName.c_str());
    inst::Log().WriteId(IDS_PRINTER_ADD_FAILED, op.printerName.c_str(), code);
    LogSystemText(code);
    return kPrinterCreationFailed;
  }
  int result = 0;
  const std::string display = inst::MakeHttpPrinterName(created, true);
  if (newPort) {
    inst::Log().WriteId(IDS_PORT_ADDED, port.c_str());
    inst::Log().WriteId(IDS_PRINTER_INSTALLED, display.c_str());
  } else {
    inst::Log().WriteId(IDS_PRINTER_REINSTALLED, display.c_str());
  }
  // Saved printers are passed with mainPrinter false and skip this, since op's port settings are
  // meant for the main printer. The name used is the port JXAddPrinter gave back, which need not
  // be the one asked for.
  if (installType == 2 && mainPrinter) {
    inst::TcpPortSettings s;
    s.protocol = op.protocol;
    s.snmpCommunity = op.snmpCommunity;
    s.lprQueue = op.lprQueue;
    s.portNumber = op.portNumber;
    s.snmpEnabled = op.snmpEnabled;
    s.snmpDevIndex = op.snmpDevIndex;
    // The printer stays and prints through the port as it was made.
    if (!inst::StdTcpPortConfig(port, s)) {
      inst::Log().WriteId(IDS_TCPIP_CONFIG_FAILED, port.c_str());
      result = kPortConfigFailed;
    }
  }
  if (code == inst::kAddPrinterNoProfile) {
    inst::Log().WriteId(IDS_COLOR_PROFILE_MISSING, display.c_str());
    // If both the port settings and the profile failed, the port's result (18) is kept and the
    // profile shows in the log alone.
    if (result == 0) result = kColorProfileMissing;
  }
  printerName = created;
  // The answer is not used: a comment or share that could not be set is logged by SetPrinterInfo
  // but does not change the result.
  SetPrinterInfo(created, op);
  return result;
}

// The [TcpipSetting] values a Standard TCP/IP port can take: the address
// and texts within what the port record holds, a port number of TCP.  A
// value that cannot be used is told before anything is installed.
static bool TcpPortSettingsUsable(const inst::OprMangC& op) {
  // Lengths are counted in UTF-16 units after conversion, not in ANSI bytes, so a character that
  // takes two bytes in the code page may count as one.
  auto chars = [](const std::string& text) { return inst::FromAnsiText(text).size(); };
  if (chars(op.port.name) > inst::kTcpHostChars) {
    inst::Log().WriteId(IDS_PORT_ADDRESS_TOO_LONG, static_cast<int>(chars(op.port.name)),
                        static_cast<int>(inst::kTcpHostChars));
    return false;
  }
  const struct {
    const char* key;
    const std::string& text;
    size_t most;
  } texts[] = {{"SNMPcommunity", op.snmpCommunity, inst::kTcpCommunityChars},
               {"LPRQUEUE", op.lprQueue, inst::kTcpQueueChars}};
  for (const auto& t : texts) {
    if (chars(t.text) > t.most) {
      inst::Log().WriteId(IDS_PORT_SETTING_TOO_LONG, t.key, static_cast<int>(chars(t.text)), static_cast<int>(t.most));
      return false;
    }
  }
  // Port 0 and negative numbers fail along with those above 65535, the highest number a 16-bit TCP
  // port can have.
  if (op.portNumber < 1 || op.portNumber > 65535) {
    inst::Log().WriteId(IDS_PORT_NUMBER_INVALID, op.portNumber);
    return false;
  }
  return true;
}

// Reads the saved records one after another and creates each printer whose driver is installed, on
// its existing port (newPort false). An empty folder name means there is nothing to do and counts
// as success. The first printer that cannot be created ends the run through the records; those
// made before it stay.
int ReinstallSavedPrinters(const inst::OprMangC& op, const std::string& reinstallFolder, HWND reportWindow,
                           bool addIPv6Scope) {
  if (reinstallFolder.empty()) return 0;
  inst::ReinstInfoC reinst;
  reinst.SetBaseFolder(reinstallFolder);
  inst::NetAddressC net;
  inst::DriverListC installed(nullptr, 0);
  const int osClass = inst::GetOSClass(inst::JXgetOSCode());
  for (;;) {
    // A fresh record for each round, so that no field of the previous printer carries over into
    // the next.
    inst::OprMangC saved;
    if (!reinst.ReadNext(saved)) break;
    int installType = 0;
    if (!GetInstallType(saved.port.type, &installType)) continue;
    std::string port = saved.port.name;
    std::string scoped;
    // If no scope can be added, the port name is used as saved.
    if (addIPv6Scope && net.IsIPv6(port) && net.AddIPv6Scope(port, scoped)) port = scoped;
    std::string inf;
    // The driver data come from the operation's own driver folder, not from the reinstall folder.
    // Without an INF there, a record is passed over silently.
    if (op.windowsXPx64.empty() || !inst::JXGetInfFile(op.windowsXPx64, "Printer", inf)) continue;
    std::unique_ptr<inst::DriverData> driver = inst::GetDriverData(inf, saved.driverName, osClass, installType);
    std::string created;
    // A saved printer made without its colour profile is told in the log
    // and stays.
    if (installed.FindByName(saved.driverName.c_str()) &&
        installPrinter(saved, installType, port, false, driver.get(), created, reportWindow, false) ==
            kPrinterCreationFailed)
      return kPrinterCreationFailed;
    if (saved.defaultPrinter) ReportDefaultCandidate(reportWindow, kPrioritySavedPrinter, created);
  }
  return 0;
}

// Either connects to a shared printer or installs a driver and creates a printer on a port. Record
// checks come first, so that a bad port type, address or setting ends the run before the system is
// changed. Results from 64 up carry an internal result; kNoSpoolerModule and the kBadPortType
// group are returned as they are.
int ExecAddPrinter(inst::OprMangC& op, const std::string& reinstallFolder, HWND reportWindow,
                   std::string& printerName) {
  // A name starting with a backslash is taken as a connection path. This branch returns in every
  // case, so no driver is installed from the package and the saved printers are not looked at.
  if (op.printerName.compare(0, 1, "\\") == 0) {
    inst::Log().WriteId(IDS_ADDING_CONNECTION, op.printerName.c_str());
    HMODULE spool = LoadLibraryA("winspool.drv");
    if (!spool) return kNoSpoolerModule;
    typedef BOOL(WINAPI * AddConnectionFn)(LPSTR);
    auto add = reinterpret_cast<AddConnectionFn>(reinterpret_cast<void*>(GetProcAddress(spool, "AddPrinterConnectionA")));
    // AddPrinterConnectionA takes a writable LPSTR, so it gets a copy of the name.
    std::string name = op.printerName;
    const bool ok = add && add(name.data());
    FreeLibrary(spool);
    if (!ok) {
      inst::Log().WriteId(IDS_CONNECTION_FAILED);
      return kConnectionFailed;
    }
    inst::Log().WriteId(IDS_CONNECTION_ADDED);
    ReportPrinter(reportWindow, op.printerName);
    if (op.defaultPrinter) ReportDefaultCandidate(reportWindow, kPriorityOperationPrinter, op.printerName);
    printerName = op.printerName;
    return 0;
  }
  int installType = 0;
  if (!GetInstallType(op.port.type, &installType)) {
    inst::Log().WriteId(IDS_BAD_PORT_TYPE, op.port.type);
    return kBadPortType;
  }
  // An Internet port needs an http or https address to name the printer by.
  if (op.port.type == 3 && op.printerName.compare(0, 2, "\\\\") != 0 && !IsHttpAddress(op.port.name)) {
    inst::Log().WriteId(IDS_NO_HTTP_PRINTER_NAME, op.port.name.c_str(), op.printerName.c_str());
    return kNoHttpPrinterName;
  }
  inst::GetOSCode();
  inst::NetAddressC net;  // holds the network layer for the port's address checks
  // A Standard TCP/IP port is made for a network address: an address
  // literal or a host name, never a name such as FILE: or LPT1:.
  if (installType == 2 && !net.IsIPv4(op.port.name) && !net.IsIPv6(op.port.name) &&
      !net.IsValidHostName(op.port.name)) {
    inst::Log().WriteId(IDS_NO_NETWORK_ADDRESS, op.port.name.c_str());
    return 64 + kPrinterCreationFailed;
  }
  if (installType == 2 && !TcpPortSettingsUsable(op)) return 64 + kPrinterCreationFailed;
  const int osClass = inst::GetOSClass(inst::JXgetOSCode());
  std::unique_ptr<inst::DriverData> driver;
  const int installed = InstallDriver(op, osClass, installType, &driver);
  // A failed driver installation, for example, gives 64 + 12 = 76.
  if (installed != 0) return 64 + installed;
  // This comes after the driver, which the saved printers may need, and before the new printer. A
  // failure here means that the new printer is not created at all.
  if (ReinstallSavedPrinters(op, reinstallFolder, reportWindow, true) != 0) return 64 + kPrinterCreationFailed;

  std::string port = op.port.name;
  if (net.IsIPv6(port)) {
    std::string scoped;
    if (net.AddIPv6Scope(port, scoped)) port = scoped;
  }
  std::string created;
  const int made = installPrinter(op, installType, port, true, driver.get(), created, reportWindow, true);
  // Only result 17 means that there is no printer. With 18 or 19 the run goes on, reports the
  // printer and ends with 82 or 83.
  if (made == kPrinterCreationFailed) return 64 + kPrinterCreationFailed;
  // A printer made without all the package asked for is reported all the
  // same, and the run says what it lacks.
  ReportPrinter(reportWindow, created);
  if (op.defaultPrinter) ReportDefaultCandidate(reportWindow, kPriorityOperationPrinter, created);
  printerName = created;
  return made == 0 ? 0 : 64 + made;
}

// Empties the printer's queue, waits for it to drain and then deletes the printer, or removes the
// connection if the name stands for one. Used by ExecDeleteDriver for each local printer of the
// driver.
DWORD DeletePrinterAndWait(const std::string& printerName) {
  // Systems before 6.1 take the plain removal, without waiting for jobs.
  const int os = inst::SharedOSCode();
  if (os != inst::GetOSCodeWin61()) return inst::JXDeletePrinter(printerName.c_str());
  std::string name = printerName;
  // A name of the form "\\server\printer" is first tried as a connection. If that fails, it is
  // opened like any other name.
  if (name.compare(0, 2, "\\\\") == 0 && DeletePrinterConnectionA(name.data())) return 0;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(name.data(), &h, &all)) {
    // The error of the failed open is kept before the next call can overwrite it; it is what the
    // caller gets if the name is not a connection either.
    const DWORD error = GetLastError();
    return DeletePrinterConnectionA(name.data()) ? 0 : error;
  }
  // With level 0 and no buffer, the call carries out the command alone: all jobs of the printer
  // are purged.
  if (!SetPrinterA(h, 0, nullptr, PRINTER_CONTROL_PURGE)) {
    const DWORD error = GetLastError();
    ClosePrinter(h);
    return error;
  }
  bool drained = false;
  // At most 60 rounds of one second each. The purge may return while a job is still being closed,
  // so the job count is polled; a round in which the printer cannot be read counts as not drained.
  for (int round = 0; round < 60 && !drained; ++round) {
    Sleep(1000);
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    drained = need && GetPrinterA(h, 2, buf.data(), need, &need) &&
              reinterpret_cast<const PRINTER_INFO_2A*>(buf.data())->cJobs == 0;
    if (!drained) OutputDebugStringA("Wait Delete Job!!\n");
  }
  if (!drained) {
    ClosePrinter(h);
    return ERROR_PRINTER_HAS_JOBS_QUEUED;
  }
  // The error is read before ClosePrinter, which could change it. DeletePrinter does not close the
  // handle, so that is still needed.
  const DWORD result = DeletePrinter(h) ? 0 : GetLastError();
  ClosePrinter(h);
  return result;
}

// Removes all that uses the driver before the driver itself, since the spooler refuses to delete a
// driver that a printer still uses. Nothing is rolled back: after a 130, printers deleted up to
// then stay deleted.
int ExecDeleteDriver(const std::string& driverName) {
  inst::GetOSCode();
  const int osClass = inst::GetOSClass(inst::JXgetOSCode());
  if (!inst::IsPrinterDriverInstalled(driverName, inst::ClassEnvironment(osClass))) {
    inst::Log().WriteId(IDS_DELETE_DRIVER_NOT_INSTALLED, driverName.c_str());
    return 129;
  }
  // The driver-information file says what to remove once the driver is
  // gone: without a readable one nothing is deleted, printers included.
  std::string unf;
  if (!inst::GetDriverUnfPath(driverName, unf) || !ReadableDriverInfo(unf)) {
    inst::Log().WriteId(IDS_DRIVER_INFO_UNREADABLE, driverName.c_str());
    return 130;
  }
  inst::PrinterListC printers(nullptr, PRINTER_ENUM_LOCAL);
  inst::PrinterListC connections(nullptr, PRINTER_ENUM_CONNECTIONS);
  // Makes the heading appear once, and only if a printer of this driver is found; it is set again
  // for the connections.
  bool first = true;
  for (int i = 0; i < printers.Count(); ++i) {
    const PRINTER_INFO_2A* p = printers.GetAt(i);
    if (!p || !p->pDriverName || !p->pPrinterName || !inst::EqualNoCase(p->pDriverName, driverName)) continue;
    if (first) inst::Log().WriteId(IDS_DELETING_PRINTERS);
    first = false;
    const std::string display = inst::MakeHttpPrinterName(p->pPrinterName, true);
    if (DeletePrinterAndWait(p->pPrinterName) != 0) {
      inst::Log().WriteId(IDS_PRINTER_DELETE_FAILED, display.c_str());
      return 130;
    }
    inst::Log().WriteId(IDS_PRINTER_DELETED, display.c_str());
  }
  if (connections.Count() > 0) {
    HMODULE spool = LoadLibraryA("winspool.drv");
    typedef BOOL(WINAPI * DeleteConnectionFn)(LPSTR);
    auto remove = spool ? reinterpret_cast<DeleteConnectionFn>(
                              reinterpret_cast<void*>(GetProcAddress(spool, "DeletePrinterConnectionA")))
                        : nullptr;
    // Reached after the local printers are gone, so 255 here does not mean that nothing was
    // changed.
    if (!remove) {
      if (spool) FreeLibrary(spool);
      return kNoSpoolerModule;
    }
    first = true;
    for (int i = 0; i < connections.Count(); ++i) {
      const PRINTER_INFO_2A* p = connections.GetAt(i);
      if (!p || !p->pDriverName || !p->pPrinterName || !inst::EqualNoCase(p->pDriverName, driverName)) continue;
      if (first) inst::Log().WriteId(IDS_DELETING_PRINTERS_2);
      first = false;
      std::string name = p->pPrinterName;
      const std::string display = inst::MakeHttpPrinterName(name, true);
      if (!remove(name.data())) {
        inst::Log().WriteId(IDS_CONNECTION_DELETE_FAILED, display.c_str());
        FreeLibrary(spool);
        return 130;
      }
      inst::Log().WriteId(IDS_CONNECTION_DELETED, display.c_str());
    }
    FreeLibrary(spool);
  }
  // Stop and start stand between the last removed printer or connection and the driver's deletion.
  // Neither call's outcome is looked at; a problem would show in the deletion that follows.
  inst::ServiceStop();
  inst::ServiceStart();
  const DWORD deleted = inst::JXDeletePrinterDriverEx(driverName.c_str(), osClass);
  if (deleted != 0) {
    inst::Log().WriteId(IDS_DRIVER_DELETE_FAILED, driverName.c_str(), static_cast<int>(deleted));
    LogSystemText(static_cast<int>(deleted));
    return 130;
  }
  // Uses the path found at the beginning, before the driver was deleted. A failure gives 130
  // although the spooler no longer has the driver, so a second run would normally end with 129.
  if (inst::UninstallDriverFiles(unf, driverName, nullptr) != 0) {
    inst::Log().WriteId(IDS_DRIVER_FILES_DELETE_FAILED, driverName.c_str());
    return 130;
  }
  inst::Log().WriteId(IDS_DRIVER_DELETED, driverName.c_str());
  return 0;
}

// Installs the driver and its other names, then the saved printers; it creates no printer of the
// operation's own, so the record's port is not checked.
int ExecUpdateDriver(inst::OprMangC& op, const std::string& reinstallFolder, HWND reportWindow) {
  inst::GetOSCode();
  int installType = 0;
  // An update has no port to choose by, so port type 0 stands in; it is in the table and gives 2,
  // which makes the unchecked answer harmless.
  GetInstallType(0, &installType);
  const int osClass = inst::GetOSClass(inst::JXgetOSCode());
  std::unique_ptr<inst::DriverData> driver;
  const int installed = InstallDriver(op, osClass, installType, &driver);
  // For example, a missing INF gives 96 + 10 = 106.
  if (installed != 0) return 96 + installed;
  // Unlike the add, the update passes false, so a saved IPv6 port keeps its name without an added
  // scope.
  if (ReinstallSavedPrinters(op, reinstallFolder, reportWindow, false) != 0) return 96 + kPrinterCreationFailed;
  return 0;
}

}  // namespace setwright

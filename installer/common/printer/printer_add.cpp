/*
 * Creates a printer together with what it needs: port, print processor, free name, color profiles
 * and the PnP values of its driver. JXAddPrinter runs these steps in order, since the printer is
 * added on a port that must exist by then. TVDaddLocalPrinter chooses the name and adds the
 * printer, and its error code travels through JXsetLastError and JXgetLastError. A failure up to
 * the adding means no printer; a later one leaves the printer in place and changes only the result
 * code.
 */
#include "printer_add.h"

#include <cstring>

#include "../jxlib/jx_lib.h"
#include "../port/port_create.h"
#include "../utils/inst_utils.h"
#include "printer_model.h"
#include "sysinfoapi.h"
#include "winspool.h"

namespace inst {

namespace {

// The highest "(<n>)" a printer name is given.
constexpr int kMaxNameSuffix = 100;

// One enumeration with the size query first; false when it fails for
// another reason than the buffer size, or the second call fails.
bool Enumerate(DWORD flags, DWORD level, std::vector<BYTE>& buffer, DWORD& count, bool& failed) {
  DWORD need = 0;
  count = 0;
  failed = false;
  // Only a size answer leads to the second call. Success with no buffer means there is nothing to
  // list, and other errors here are treated the same way, with `failed` left false.
  if (EnumPrintersA(flags, nullptr, level, nullptr, 0, &need, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      need == 0) {
    count = 0;
    return false;  // an empty group
  }
  buffer.assign(need, 0);
  if (!EnumPrintersA(flags, nullptr, level, buffer.data(), need, &need, &count)) {
    // The group had entries but they could not be read, for example because the list grew between
    // the two calls. `failed` tells the caller not to take this for an empty group.
    failed = true;
    count = 0;
    return false;
  }
  return true;
}

typedef BOOL(WINAPI* InstallProfileFn)(LPCSTR, LPCSTR);
typedef BOOL(WINAPI* AssociateProfileFn)(LPCSTR, LPCSTR, LPCSTR);

template <typename Fn>
Fn ColorCall(const char* name) {
  // Null when the module or the function is not there, so callers test the pointer before the
  // call.
  HMODULE mscms = JXcolorModule();
  return mscms ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(mscms, name))) : nullptr;
}

// The ports of the machine at `level` (1 or 2); empty on failure.
std::vector<BYTE> enumPorts(DWORD level, DWORD* count) {
  DWORD need = 0;
  *count = 0;
  EnumPortsA(nullptr, level, nullptr, 0, &need, count);
  std::vector<BYTE> buffer(need);
  if (need == 0 || !EnumPortsA(nullptr, level, buffer.data(), need, &need, count)) {
    *count = 0;
    return {};
  }
  return buffer;
}

// Deletes the port only if it belongs to the given monitor. An empty monitor name, or a port of
// another monitor, is refused, so a port that merely has the same name survives.
bool delPort(const std::string& monitor, const std::string& port) {
  DWORD count = 0;
  std::vector<BYTE> list = enumPorts(2, &count);
  const auto* ports = reinterpret_cast<const PORT_INFO_2A*>(list.data());
  for (DWORD i = 0; i < count; ++i) {
    if (!ports[i].pPortName || port != ports[i].pPortName) continue;
    if (monitor.empty() || !ports[i].pMonitorName || monitor != ports[i].pMonitorName) return false;
    // DeletePortA takes a writable text, hence the copy.
    std::string name = port;
    return DeletePortA(nullptr, JXgetOwnerWindow(), name.data()) != FALSE;
  }
  return false;
}

bool TVDaddLocalPrinterIndirect(PRINTER_INFO_2A& info) {
  HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!h) {
    DWORD count = 0;
    std::vector<BYTE> list = enumPorts(1, &count);
    const auto* ports = reinterpret_cast<const PORT_INFO_1A*>(list.data());
    for (DWORD i = 0; i < count; ++i)
      if (ports[i].pName) OutputDebugStringA(ports[i].pName);
    // The add is tried a second time after the ports were listed. If this fails too, its error is
    // the one reported, not that of the first try.
    h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  }
  if (!h) {
    // Stored at once, because later calls may change the system's last error before the caller
    // asks for it.
    JXsetLastError(GetLastError());
    return false;
  }
  // This closes only the handle; the printer stays.
  ClosePrinter(h);
  return true;
}

bool TVDaddLocalPrinter(const DriverData& d, const std::string& port, const std::string& location, std::string& name,
                        int* suffix) {
  std::string driver = d.modelName, processor = d.printProcessor, dataType = d.dataType, portName = port,
              where = location;
  const std::string proposed = name;
  // Another installation may add a printer of the name chosen here before
  // this one adds its own: a name taken between the choice and the add is
  // chosen again, among the names free then.  Each round another printer
  // took a name, so the rounds end with the candidates.
  for (int round = 0;; ++round) {
    // Each round starts from the proposed name again; otherwise suffixes would pile up, as in
    // "X(1)(1)".
    name = proposed;
    const bool free = makePrinterName(name, suffix) != 0;
    PRINTER_INFO_2A info{};
    info.pPrinterName = name.data();
    info.pPortName = portName.data();
    info.pDriverName = driver.data();
    info.pLocation = where.empty() ? nullptr : where.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = dataType.empty() ? nullptr : dataType.data();
    info.Attributes = PrinterAttributesFor(port);
    if (TVDaddLocalPrinterIndirect(info)) return true;
    // Only a name taken in the meantime is worth another round. When no free name was found, the
    // last candidate is tried once and the loop ends; round 100 is the last in any case.
    if (!free || JXgetLastError() != ERROR_PRINTER_ALREADY_EXISTS || round >= kMaxNameSuffix) return false;
  }
}

// A REG_SZ value under "PnPData" of the open printer.
bool SetPnPValue(HANDLE printer, const char* value, const std::string& text) {
  std::string data = text;
  return SetPrinterDataExA(printer, "PnPData", value, REG_SZ, reinterpret_cast<LPBYTE>(data.data()),
                           static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

}  // namespace

DWORD PrinterAttributesFor(const std::string& port) {
  DWORD attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;
  if (port.compare(0, 7, "http://") == 0 || port.compare(0, 8, "https://") == 0) attributes |= PRINTER_ATTRIBUTE_NETWORK;
  return attributes;
}

int JXgetPrinterNames(std::vector<std::string>& names) {
  names.clear();
  const struct {
    DWORD flags, level;
  } groups[] = {{PRINTER_ENUM_LOCAL, 5}, {PRINTER_ENUM_NETWORK, 1}, {PRINTER_ENUM_CONNECTIONS, 1}};
  for (const auto& g : groups) {
    std::vector<BYTE> buffer;
    DWORD count = 0;
    bool failed = false;
    if (!Enumerate(g.flags, g.level, buffer, count, failed)) {
      // One unreadable group discards the names already collected, since a partial list could make
      // a taken name look free.
      if (failed) {
        names.clear();
        return 0;
      }
      continue;
    }
    for (DWORD i = 0; i < count; ++i) {
      // The level chosen for the group decides the record type in the buffer, so the two must
      // change together.
      const char* name = g.level == 5 ? reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data())[i].pPrinterName
                                      : reinterpret_cast<const PRINTER_INFO_1A*>(buffer.data())[i].pName;
      names.push_back(name ? name : "");
    }
  }
  return static_cast<int>(names.size());
}

// Finds the first free name: with "Office" and "Office(1)" taken, "Office" becomes "Office(2)" and
// suffix 2. When all are taken it returns 0 and leaves the name at "(100)".
int makePrinterName(std::string& name, int* suffix) {
  if (suffix) *suffix = 0;
  std::vector<std::string> taken;
  // With no names to compare, which includes a failed listing, the proposed name is kept as it is.
  if (JXgetPrinterNames(taken) == 0) return 1;
  const std::string base = name;
  for (int n = 0; n <= kMaxNameSuffix; ++n) {
    name = n == 0 ? base : base + "(" + std::to_string(n) + ")";
    bool clash = false;
    for (const std::string& t : taken) clash = clash || t == name;
    if (!clash) {
      if (suffix) *suffix = n;
      return 1;
    }
  }
  return 0;
}

// A profile that fails does not stop the others; the result is true only when every one was
// installed and associated.
bool JXsetColorProfiles(const std::string& printerName, const DriverData& d) {
  bool all = true;
  for (const std::string& profile : d.colorProfiles) {
    std::string folder;
    auto install = ColorCall<InstallProfileFn>("InstallColorProfileA");
    auto associate = ColorCall<AssociateProfileFn>("AssociateColorProfileWithDeviceA");
    if (!install || !associate || !JXgetColorDirectory(folder)) {
      all = false;
      continue;
    }
    std::string path = folder + "\\" + profile;
    // A driver installed before without the profile (by another installer
    // than the package's) takes it from the package, as its installation
    // from the package would have copied it; installing it copies it.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && !d.sourceFolder.empty())
      path = d.sourceFolder + "\\" + profile;
    // Installing takes the full path, associating the bare file name, and a profile that was not
    // installed is not associated.
    if (!install(nullptr, path.c_str()) || !associate(nullptr, profile.c_str(), printerName.c_str())) all = false;
  }
  return all;
}

int JXAddPrinter(const AddPrinterArgs& a, std::string& createdName, int* suffix, std::string* portName) {
  if (!a.driver) return kAddPrinterNoPort;
  DriverData& d = *a.driver;
  if (a.owner && a.owner != INVALID_HANDLE_VALUE) JXsetOwnerWindow(a.owner);
  // Starts as the address or port name asked for. For install type 2 the port call replaces it
  // with the real name, such as "host_(1)" when "host" is taken, and all later steps use that.
  std::string port = a.port;
  if (a.addPort) {
    if (d.installType == 2) {
      if (!JXaddPort_StdTCP(a.port, a.reuse, a.snmpEnabled, a.snmpDevIndex, a.snmpCommunity, port))
        return kAddPrinterNoPort;
    } else if (d.installType == 6) {
      if (!JXaddPort_NET(a.port)) return kAddPrinterNoPort;
    }
  }
  // The processor is registered before the printer, because the printer's record names it.
  if (!d.printProcessorDll.empty()) {
    std::string env = d.environment, dll = d.printProcessorDll, name = d.printProcessor;
    AddPrintProcessorA(nullptr, env.data(), dll.data(), name.data());  // there already, or not: the printer goes on
  }
  std::string name = a.printerName;
  int result = kAddPrinterOk;
  if (TVDaddLocalPrinter(d, port, a.location, name, suffix)) {
    createdName = name;
  } else {
    result = JXgetLastError() ? static_cast<int>(JXgetLastError()) : kAddPrinterIncomplete;
    // A port is not left behind for a printer that was not made, except for install type 6.
    // delPort still refuses if the port's monitor is not the driver's.
    if (d.installType != 6) delPort(d.monitorName, port);
  }
  // Kept apart from `result`, so that missing profiles do not skip the steps below; they are
  // reported only when everything else went well.
  const bool profilesMissing = result == kAddPrinterOk && !JXsetColorProfiles(name, d);
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) {
    result = GetLastError() ? static_cast<int>(GetLastError()) : kAddPrinterIncomplete;
  } else if (result == kAddPrinterOk && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5) {
    HMODULE spool = LoadLibraryA("WINSPOOL.DRV");
    void* setData = spool ? reinterpret_cast<void*>(GetProcAddress(spool, "SetPrinterDataExA")) : nullptr;
    if (!setData) {
      if (spool) FreeLibrary(spool);
      // This early way out has to free the library and hand over the port name just as the end of
      // the method does.
      if (portName) *portName = port;
      return result == kAddPrinterOk && profilesMissing ? kAddPrinterNoProfile : result;
    }
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA(name.data(), &printer, &all)) {
      // The printer exists by now and createdName is set, although the result is not OK.
      result = kAddPrinterIncomplete;
    } else {
      // The key has to be read before the values below are written, as it stands for the printer's
      // state without them.
      const std::u16string before = PrinterModelKey(printer);
      if (!d.hardwareId.empty() && !d.modelsSection.empty()) {
        SetPnPValue(printer, "HardwareID", d.hardwareId);
        std::string manufacturer = d.modelsSection;
        // The section name is cut at its first dot or comma: for "Acme,NTamd64.6.0" the comma is
        // at 4 and the dot at 12, so "Acme" remains. npos is the largest value, so the minimum
        // picks whichever mark exists.
        manufacturer.resize(std::min(manufacturer.find('.'), manufacturer.find(',')) == std::string::npos
                                ? manufacturer.size()
                                : std::min(manufacturer.find('.'), manufacturer.find(',')));
        SetPnPValue(printer, "Manufacturer", manufacturer);
      }
      if (!d.oemUrl.empty()) SetPnPValue(printer, "OEM URL", d.oemUrl);
      ClosePrinter(printer);
      // The driver set the printer up before it had its model.
      SetUpPrinterForItsModel(FromAnsiText(name), before);
    }
    FreeLibrary(spool);
  }
  if (portName) *portName = port;
  return result == kAddPrinterOk && profilesMissing ? kAddPrinterNoProfile : result;
}

}  // namespace inst

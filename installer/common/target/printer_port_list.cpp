/*
 * Lists the printers on network ports and the printer connections by reading the spooler's records
 * into byte buffers, keeping an entry for each accepted record and ordering the entries by name.
 * The entries point into the buffers and the order points into the entries, so these are filled
 * and emptied together, and a pointer handed out lasts until the next load or clear. Driver name
 * filters have to be set before loading. Choosing the default printer builds such a list, falls
 * back to the spooler's unfiltered records, and writes the profile entry that loading reads back.
 */
#include "printer_port_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "inf/driver_data.h"
#include "jxlib/jx_lib.h"
#include "lists/spool_lists.h"
#include "log/install_log.h"
#include "opr/opr_mang.h"
#include "package/package_ids.h"
#include "utils/inst_utils.h"

namespace inst {

namespace {

// Enumerates printers of the flags into `buf`; the number of records, -1
// when the enumeration fails.
int Enumerate(DWORD flags, std::vector<BYTE>& buf) {
  // The texts a record points to lie in the same buffer as the record, so whoever keeps a record
  // must keep the buffer unchanged.
  buf.clear();
  DWORD need = 0, count = 0;
  // Success with no buffer at all means there is nothing to list.
  if (EnumPrintersA(flags, nullptr, 2, nullptr, 0, &need, &count)) return 0;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || !need) return need ? -1 : 0;
  buf.resize(need);
  // A printer added between the two calls can make the size too small; the call then fails and the
  // buffer is left empty.
  if (!EnumPrintersA(flags, nullptr, 2, buf.data(), need, &need, &count)) {
    buf.clear();
    return -1;
  }
  return static_cast<int>(count);
}

const PRINTER_INFO_2A* Records(const std::vector<BYTE>& buf) {
  return reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
}

// Server \\srv and share Laser give \\srv\Laser; a null part counts as empty.
std::string ConnectionPortText(const PRINTER_INFO_2A& p) {
  return std::string(p.pServerName ? p.pServerName : "") + "\\" + (p.pShareName ? p.pShareName : "");
}

// Case-insensitive order of ANSI texts, double-byte characters compared whole.
int CompareNoCase(const char* a, const char* b) {
  const std::string x = a ? a : "", y = b ? b : "";
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    const int u = std::tolower(static_cast<unsigned char>(x[i])), v = std::tolower(static_cast<unsigned char>(y[i]));
    if (u != v) return u < v ? -1 : 1;
  }
  // When one text is the start of the other the shorter comes first, so Laser sorts before Laser
  // 2.
  return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

}  // namespace

void PrinterPortListC::AddOtherDriverName(const std::string& name) {
  // Names beyond the twentieth are dropped without a sign to the caller.
  if (otherNames_.size() < 20) otherNames_.push_back(name);
}

// The driver name filters stay, so a later load applies them again.
void PrinterPortListC::Clear() {
  local_.clear();
  connections_.clear();
  entries_.clear();
  order_.clear();
  defaultIndex_ = -1;
}

void PrinterPortListC::Load() {
  Clear();
  const int localCount = Enumerate(PRINTER_ENUM_LOCAL, local_);
  // A failed local enumeration skips the connections and leaves both counts at -1, so neither loop
  // runs and the list stays empty.
  const int connectionCount = localCount < 0 ? -1 : Enumerate(PRINTER_ENUM_CONNECTIONS, connections_);
  if (localCount > 0 || connectionCount > 0) {
    PortListC ports;
    ports.Load();
    for (int i = 0; i < localCount; ++i) {
      const PRINTER_INFO_2A& p = Records(local_)[i];
      int kind = kPortKindNone;
      if (Accept(p, ports, &kind, 0)) entries_.push_back({&p, kind, p.pPortName ? p.pPortName : "", 0});
    }
    for (int i = 0; i < connectionCount; ++i) {
      const PRINTER_INFO_2A& p = Records(connections_)[i];
      int kind = kPortKindNone;
      // Accept leaves the kind unset for a connection, so it is given here, with a port text built
      // from server and share.
      if (Accept(p, ports, &kind, 1)) entries_.push_back({&p, kPortKindShared, ConnectionPortText(p), 1});
    }
    if (entries_.empty())
      Clear();
    else
      Sort();
  }
  char device[1024] = {};
  GetProfileStringA("windows", "device", ",,", device, sizeof device);
  // The entry reads name,driver,port and the part before the comma is looked up. This has to
  // follow the sorting, because the index counts in sorted order.
  const char* comma = device[0] ? strchr(device + 1, ',') : nullptr;
  if (comma) defaultIndex_ = FindByName(std::string(device, static_cast<size_t>(comma - device)));
}

bool PrinterPortListC::Accept(const PRINTER_INFO_2A& p, const PortListC& ports, int* kind, int connection) const {
  *kind = kPortKindNone;
  if (!driverName_.empty() || !otherNames_.empty()) {
    const std::string driver = p.pDriverName ? p.pDriverName : "";
    // Without a main name only the other names can match; an empty main name does not match a
    // record that lacks a driver.
    bool match = !driverName_.empty() && EqualNoCase(driver, driverName_);
    for (const std::string& o : otherNames_) match = match || EqualNoCase(driver, o);
    if (!match) return false;
  }
  if (connection) return true;
  // An empty port name passes this test just as \\srv\queue does; a null one does not and is
  // refused below for want of a port.
  if (IsSharePath(p.pPortName)) {
    *kind = kPortKindShared;
    return true;
  }
  const PORT_INFO_2A* port = p.pPortName ? ports.FindByName(p.pPortName) : nullptr;
  if (!port) return false;
  return GetPortKind(port->pMonitorName, p.pPrinterName, kind) &&
         (*kind == kPortKindTcpip || *kind == kPortKindInternet || *kind == kPortKindInternetServer);
}

bool PrinterPortListC::GetPortKind(const char* monitor, const char* printerName, int* kind) {
  *kind = kPortKindNone;
  const int os = SharedOSCode();
  // A null monitor has to be settled first, because the strcmp calls below cannot take one.
  if (!monitor) {
    if (os != 0x800) return false;
    *kind = kPortKindTcpip;
    return true;
  }
  if (os & 0x200) {
    if (strcmp(monitor, "Network Printer Redirector") != 0) return false;
    *kind = kPortKindTcpip;
    return true;
  }
  // The code must equal 0x800 here; 0x900, for example, goes on to the monitor names below.
  if (os == 0x800) {
    if (strcmp(monitor, "LPR Port") != 0) return false;
    *kind = kPortKindTcpip;
    return true;
  }
  if (!(os & 0x800) && !(os & 0x1000)) return false;
  // The TCP/IP monitor reports itself by its module's file name or by its
  // own name, as the spooler's port list gives it.
  if (EqualNoCase(monitor, "TCPMON.DLL") || EqualNoCase(monitor, "Standard TCP/IP Port")) {
    *kind = kPortKindTcpip;
    return true;
  }
  if (EqualNoCase(monitor, "Internet Port")) {
    *kind = GetInternetPortKind(printerName);
    return true;
  }
  return false;
}

int PrinterPortListC::GetInternetPortKind(const char* printerName) {
  // The six characters compared are two backslashes and a lower-case http; a null name or one such
  // as Laser gives the plain Internet kind.
  return printerName && strncmp(printerName, "\\\\http", 6) == 0 ? kPortKindInternetServer : kPortKindInternet;
}

void PrinterPortListC::Sort() {
  order_.clear();
  // Taken only once the entries are complete, since adding one may move them all and leave these
  // pointers dangling.
  for (const PrinterPortEntry& e : entries_) order_.push_back(&e);
  std::sort(order_.begin(), order_.end(), [](const PrinterPortEntry* a, const PrinterPortEntry* b) {
    return CompareNoCase(a->printer->pPrinterName, b->printer->pPrinterName) < 0;
  });
}

const PrinterPortEntry* PrinterPortListC::GetAt(int n) const {
  if (n < 0 || n >= Count()) return nullptr;
  // Before any sorting the entries are answered in the order they were read.
  return order_.empty() ? &entries_[static_cast<size_t>(n)] : order_[static_cast<size_t>(n)];
}

int PrinterPortListC::FindByName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const PrinterPortEntry* e = GetAt(i);
    // Upper and lower case count here, unlike in the sorting.
    if (e->printer->pPrinterName && name == e->printer->pPrinterName) return i;
  }
  return -1;
}

std::string PrinterPortListC::GetPortTypeText(int n) const {
  const PrinterPortEntry* e = GetAt(n);
  if (!e) return {};
  if (e->portKind == kPortKindShared) return "Shared Printer";
  if (e->portKind != kPortKindTcpip && e->portKind != kPortKindInternet && e->portKind != kPortKindInternetServer)
    return {};
  PortListC ports;
  ports.Load();
  // The port list was read anew, so a port removed since loading gives an empty text.
  const PORT_INFO_2A* port = e->printer->pPortName ? ports.FindByName(e->printer->pPortName) : nullptr;
  if (!port) return {};
  const int os = SharedOSCode();
  if (os & 0x800) return os == 0x800 ? "LPR Port" : port->pDescription ? port->pDescription : "";
  if (os & 0x1000) return port->pDescription ? port->pDescription : "";
  return port->pMonitorName ? port->pMonitorName : "";
}

int ParcelorGetLeadingSpace(const char* text) {
  if (!text) return 0;
  if (text[0] == ' ') return 1;
  // These two bytes are one blank only where the system code page has 0x81 as a lead byte;
  // elsewhere the answer is 0.
  if (static_cast<unsigned char>(text[0]) == 0x81 && static_cast<unsigned char>(text[1]) == 0x40 &&
      IsDBCSLeadByte(0x81))
    return 2;
  return 0;
}

bool IsSharePath(const char* text) {
  if (!text) return false;
  const std::string s = text;
  if (s.empty()) return true;
  if (s[0] != '\\') return false;
  if (s.size() < 2 || s[1] != '\\') return false;
  for (size_t i = 2, w = 1; i < s.size(); i += w) {
    w = AnsiCharWidth(s, i);
    if (w == 2) continue;  // double-byte characters, the double-byte blank among them
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // \\srv\q 1 passes and \\srv\q:1 fails at the colon. A NUL would match the end of the strchr
    // list, but s cannot contain one.
    if (std::isalnum(c) || c == ' ' || strchr(".-_/\\~?=#,()@$", c)) continue;
    return false;
  }
  return true;
}

bool IsDriverInstalled(const std::string& driverName) {
  // The running system's own environment (64-bit drivers on 64-bit
  // Windows), not the environment of this program's build.
  std::string env = ClassEnvironment(GetOSClass(JXgetOSCode()));
  DWORD need = 0, count = 0;
  // Success without a buffer means that no driver is listed.
  if (EnumPrinterDriversA(nullptr, env.data(), 1, nullptr, 0, &need, &count)) return false;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || !need) return false;
  std::vector<BYTE> buf(need);
  if (!EnumPrinterDriversA(nullptr, env.data(), 1, buf.data(), need, &need, &count)) return false;
  const auto* d = reinterpret_cast<const DRIVER_INFO_1A*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (d[i].pName && EqualNoCase(d[i].pName, driverName)) return true;
  return false;
}

bool SelectDefaultPrinter(const char* printerName) {
  PrinterPortListC list;
  list.Load();
  Log().WriteId(IDS_DEFAULT_HEADER);
  std::string value;
  std::vector<BYTE> probe;
  // The list leaves out printers on other ports, such as LPT1:, so the spooler is asked directly
  // before the answer is that there are none. A failed enumeration counts as none too.
  if (list.Count() == 0 && Enumerate(PRINTER_ENUM_LOCAL, probe) <= 0 && Enumerate(PRINTER_ENUM_CONNECTIONS, probe) <= 0) {
    Log().WriteId(IDS_DEFAULT_NO_PRINTER);
    return true;
  }
  if (printerName && *printerName) {
    // Every local printer and connection can become the default, whatever
    // its port.
    const std::string name = printerName;
    Log().WriteId(IDS_DEFAULT_NAME, MakeHttpPrinterName(name, true).c_str());
    const int at = list.FindByName(name);
    if (at >= 0) {
      const PrinterPortEntry* e = list.GetAt(at);
      value = name + "," + (e->printer->pDriverName ? e->printer->pDriverName : "") + "," + e->portText;
    } else {
      std::vector<BYTE> buf;
      const PRINTER_INFO_2A* found = nullptr;
      bool connection = false;
      for (DWORD flags : {DWORD(PRINTER_ENUM_LOCAL), DWORD(PRINTER_ENUM_CONNECTIONS)}) {
        const int n = Enumerate(flags, buf);
        for (int i = 0; i < n && !found; ++i)
          if (Records(buf)[i].pPrinterName && name == Records(buf)[i].pPrinterName) found = &Records(buf)[i];
        // Leaving before the next enumeration matters, as it would refill buf, into which found
        // points.
        if (found) {
          connection = flags == PRINTER_ENUM_CONNECTIONS;
          break;
        }
      }
      if (!found) {
        Log().WriteId(IDS_DEFAULT_NOT_INSTALLED);
        return false;
      }
      value = name + "," + (found->pDriverName ? found->pDriverName : "") + "," +
              (connection ? ConnectionPortText(*found) : found->pPortName ? found->pPortName : "");
    }
  } else {
    // Printers may exist here, only none on a listed port; the default is then left as it is and
    // the answer is still true.
    if (list.Count() == 0) {
      Log().WriteId(IDS_DEFAULT_NO_PRINTER);
      return true;
    }
    const PrinterPortEntry* e = list.GetAt(0);
    const std::string name = e->printer->pPrinterName ? e->printer->pPrinterName : "";
    Log().WriteId(IDS_DEFAULT_FIRST_NAME, MakeHttpPrinterName(name, true).c_str());
    value = name + "," + (e->printer->pDriverName ? e->printer->pDriverName : "") + "," + e->portText;
  }
  const bool written = WriteProfileStringA("windows", "device", value.c_str());
  if (written) {
    const LPARAM section = (SharedOSCode() & 0x200) ? reinterpret_cast<LPARAM>("windows") : 0;
    // Tells running programs that the default changed. The limit of 1000 milliseconds for a window
    // keeps a hanging one from blocking the run, and the outcome does not change the answer.
    SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, section, SMTO_NORMAL, 1000, nullptr);
  }
  Log().WriteId(written ? IDS_DEFAULT_DONE : IDS_DEFAULT_PROFILE_FAILED);
  return written;
}

}  // namespace inst

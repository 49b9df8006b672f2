// Ports as stored: the built-in ones and those recorded, the ports a name
// makes (a file path, "NUL:", host:port, an internet or USB port) and where
// a port's jobs go.
#include "port_rows.h"

#include <cctype>

#include "../store/spooler_internal.h"
#include "winreg.h"

namespace vx::spl {
namespace {

// Turns port names into port records and into the places their jobs go. Lookups try the fixed
// table here first and then the spl_ports table, which InsertPort fills. EnsurePort sorts an
// unknown name by its form and records a port for it, while ResolvePort records nothing and works
// out a target from the name's form and the stored address. Both rest on the same name tests, so a
// new kind of port name has to be taught to both.
const PortRec kBuiltinPorts[] = {
    {u"LPT1:", kLocalMon, u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ, "", 0},
    {u"LPT2:", kLocalMon, u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ, "", 0},
    {u"LPT3:", kLocalMon, u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ, "", 0},
    {u"COM1:", kLocalMon, u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ, "", 0},
    {u"COM2:", kLocalMon, u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ, "", 0},
    {u"COM3:", kLocalMon, u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ, "", 0},
    {u"COM4:", kLocalMon, u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ, "", 0},
    {u"FILE:", kLocalMon, u"Print to File", PORT_TYPE_WRITE, "", 0},
};

// A USB port is the port of a USB printing device: the device tree lists it
// under the enumerator "USBPRINT" with the port's name in its hardware key.
void RegisterUsbDevice(const std::u16string& port) {
  // The port name is part of the key path, so two USB ports get separate device entries: "USB001"
  // ends in VXPRINTER\USB001\Device Parameters.
  const std::u16string path = u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\VXPRINTER\\" + port +
                              u"\\Device Parameters";
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  // The byte count takes in the terminator, as REG_SZ data should: "USB001" is 7 units, 14 bytes.
  RegSetValueExW(key, u"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                 static_cast<DWORD>((port.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

// "http://..." and "https://..." name a printer reached over the internet.
bool IsInternetPort(std::u16string_view n) {
  return (n.size() > 7 && EqualsNoCaseAscii(n.substr(0, 7), u"http://")) ||
         (n.size() > 8 && EqualsNoCaseAscii(n.substr(0, 8), u"https://"));
}

bool IsNul(std::u16string_view n) { return EqualsNoCaseAscii(n, u"NUL") || EqualsNoCaseAscii(n, u"NUL:"); }

bool IsFilePath(std::u16string_view n) {
  // A drive path needs the slash as well: "C:\out.prn" passes, "C:out.prn" does not. The test
  // below 128 comes before isalpha, which is defined for unsigned char values and EOF alone.
  if (n.size() >= 3 && n[1] == u':' && (n[2] == u'\\' || n[2] == u'/') && n[0] < 128 &&
      std::isalpha(static_cast<int>(n[0])))
    return true;
  return !n.empty() && n[0] == u'/';
}

}  // namespace

std::vector<PortRec> AllPorts() {
  EnsureSchema();
  std::vector<PortRec> out(std::begin(kBuiltinPorts), std::end(kBuiltinPorts));
  SysStmt q("SELECT name, monitor, description, type, host, tcp_port FROM spl_ports ORDER BY rowid");
  while (q.Step() == SQLITE_ROW)
    out.push_back({ColW(q, 0), ColW(q, 1), ColW(q, 2), static_cast<DWORD>(ColI(q, 3)), ColS(q, 4),
                   static_cast<int>(ColI(q, 5))});
  return out;
}

std::optional<PortRec> FindPort(std::u16string_view name) {
  for (auto& p : kBuiltinPorts)
    if (EqualsNoCaseAscii(p.name, name)) return p;
  // Built-in names are answered above without touching the store, and they win over a stored row
  // of the same name.
  EnsureSchema();
  SysStmt q("SELECT name, monitor, description, type, host, tcp_port FROM spl_ports WHERE name=?");
  q.Bind(1, ToUtf8(name));
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  return PortRec{ColW(q, 0), ColW(q, 1), ColW(q, 2), static_cast<DWORD>(ColI(q, 3)), ColS(q, 4),
                 static_cast<int>(ColI(q, 5))};
}

bool InsertPort(const PortRec& p) {
  // With OR IGNORE a row refused for a duplicate key still ends in SQLITE_DONE, so the result is
  // true and the older row stays as it was. A caller that must tell new from existing asks
  // FindPort first.
  SysStmt q("INSERT OR IGNORE INTO spl_ports(name, monitor, description, type, host, tcp_port) VALUES(?,?,?,?,?,?)");
  q.Bind(1, ToUtf8(p.name)).Bind(2, ToUtf8(p.monitor)).Bind(3, ToUtf8(p.description)).Bind(4, p.type);
  q.Bind(5, p.host).Bind(6, p.tcp_port);
  if (q.Step() != SQLITE_DONE) return false;
  if (IsUsbPort(p.name)) RegisterUsbDevice(p.name);
  return true;
}

bool ParseHostPort(std::u16string_view s, std::string& host, int& port) {
  std::string t = ToUtf8(s);
  size_t colon;
  // Brackets let a host contain colons. For "[ab]:9100" the bracket closes at index 3, the host is
  // "ab" and the colon is at 4.
  if (!t.empty() && t[0] == '[') {
    size_t close = t.find(']');
    if (close == std::string::npos || close + 1 >= t.size() || t[close + 1] != ':') return false;
    host = t.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = t.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = t.substr(0, colon);
    // Without brackets a second colon makes the split ambiguous, so the text is refused.
    if (host.find(':') != std::string::npos) return false;
  }
  std::string digits = t.substr(colon + 1);
  // Five digits at most keep std::stoi within int; a value such as 99999 is then turned down by
  // the range test at the end.
  if (digits.empty() || digits.size() > 5) return false;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  port = std::stoi(digits);
  for (char c : host)
    if (c == '\\' || c == '/' || c == ' ') return false;
  return !host.empty() && port > 0 && port < 65536;
}

bool EnsurePort(std::u16string_view name) {
  if (FindPort(name)) return true;
  PortRec p;
  p.name = std::u16string(name);
  // The forms are tried from the most specific on; the first that fits decides the monitor and the
  // type.
  if (IsInternetPort(name)) {
    p.monitor = u"Internet Port";
    p.description = u"Internet Port";
    p.type = PORT_TYPE_WRITE | PORT_TYPE_NET_ATTACHED;
  } else if (IsUsbPort(name)) {
    p.monitor = u"USB Monitor";
    p.description = u"Virtual printer port for USB";
    p.type = PORT_TYPE_WRITE | PORT_TYPE_READ;
  } else if (ParseHostPort(name, p.host, p.tcp_port)) {
    p.monitor = kTcpMon;
    p.description = kTcpMon;
    p.type = PORT_TYPE_WRITE | PORT_TYPE_READ | PORT_TYPE_NET_ATTACHED;
  } else if (IsFilePath(name) || IsNul(name)) {
    p.monitor = kLocalMon;
    p.description = u"Local Port";
    p.type = PORT_TYPE_WRITE;
  } else {
    // A plain word such as "foo" has no form that makes a port, so nothing is recorded.
    return false;
  }
  return InsertPort(p);
}

bool IsUsbPort(std::u16string_view n) {
  // Exactly three digits are required: "usb001" fits, "USB1" and "USB0001" do not.
  if (n.size() != 6 || !EqualsNoCaseAscii(n.substr(0, 3), u"USB")) return false;
  for (char16_t c : n.substr(3))
    if (c < u'0' || c > u'9') return false;
  return true;
}

PortTarget ResolvePort(std::u16string_view name) {
  PortTarget t;
  if (IsUsbPort(name)) {
    t.kind = PortTarget::kUsb;
    std::string n;
    // The name is folded to upper case so that "usb001" and "USB001" give one path. IsUsbPort has
    // let through just ASCII letters and digits, so narrowing to char loses nothing.
    for (char16_t c : name) n += char(c >= u'a' && c <= u'z' ? c - 32 : c);
    t.path = n;
    return t;
  }
  if (IsNul(name)) {
    t.kind = PortTarget::kNul;
    return t;
  }
  if (EqualsNoCaseAscii(name, u"FILE:")) {
    // The path stays empty here, because the output file comes from the job.
    t.kind = PortTarget::kFile;
    return t;
  }
  auto p = FindPort(name);
  // Both parts are needed. A record with tcp_port 0, as LPR and WSD ports have, is not a TCP
  // target even though its host is filled.
  if (p && !p->host.empty() && p->tcp_port > 0) {
    t.kind = PortTarget::kTcp;
    t.host = p->host;
    t.port = p->tcp_port;
    return t;
  }
  if (IsFilePath(name)) {
    t.kind = PortTarget::kFile;
    t.path = LinuxPathOf(name);
    return t;
  }
  if (ParseHostPort(name, t.host, t.port)) {
    t.kind = PortTarget::kTcp;
    return t;
  }
  // kUnknown is a port that exists but has no route here, such as "LPT1:"; kNone is a name that is
  // no port at all.
  t.kind = p ? PortTarget::kUnknown : PortTarget::kNone;
  return t;
}

}  // namespace vx::spl

// Ports and port monitors.  A port is "FILE:" (the job names its output
// file), a file path (jobs are appended to it), "NUL:" (jobs are dropped) or
// a raw TCP address "host:port"; ports made through the TCP/IP monitor keep
// their address and port number.  LPT and COM ports are listed but cannot
// be reached here: jobs for them wait in the queue.
#include "../store/printer_rows.h"
#include "../store/spooler_internal.h"
#include "despooler.h"
#include "port_rows.h"

namespace vx::spl {
namespace {

// Answers the print API's calls for ports, monitors and print processors, and the commands sent
// over a transceive handle. The enumerating calls join built-in entries with stored rows and hand
// the list to PackArray. XcvDataW splits on the kind of handle: a monitor handle adds, deletes and
// looks up ports, a port handle reads or changes one port. A TCP/IP port made there is spread over
// two tables, its address in spl_ports and its other settings in spl_tcp_ports, and both must be
// kept in step.
struct MonitorRec {
  std::u16string name, env, dll;
};

// These have no rows in spl_monitors. The USB name is the same literal that EnsurePort stores in a
// USB port, which is how a listed port can be matched with its monitor.
const MonitorRec kBuiltinMonitors[] = {
    {kLocalMon, u"Windows x64", u"localspl.dll"},
    {kTcpMon, u"Windows x64", u"tcpmon.dll"},
    {u"USB Monitor", u"Windows x64", u"usbmon.dll"},
    {kWsdMon, u"Windows x64", u"WSDMon.dll"},
};

std::vector<MonitorRec> AllMonitors() {
  EnsureSchema();
  std::vector<MonitorRec> out(std::begin(kBuiltinMonitors), std::end(kBuiltinMonitors));
  // Added monitors follow the built-in ones in the order they were stored. AddMonitorW uses this
  // joined list for its duplicate check.
  SysStmt q("SELECT name, env, dll FROM spl_monitors ORDER BY rowid");
  while (q.Step() == SQLITE_ROW) out.push_back({ColW(q, 0), ColW(q, 1), ColW(q, 2)});
  return out;
}

// A null server name means this machine; a name that is not local makes the callers fail with
// ERROR_INVALID_NAME.
bool LocalName(const WCHAR* name) { return !name || IsLocalServer(WView(name)); }

// Copies a bounded wide text field out of a record.
std::u16string FieldW(const WCHAR* f, size_t cap) {
  // The bound is tested before the character is read, so a field filled to the end without a
  // terminator is not read past: a full field of 33 gives 33 characters.
  size_t n = 0;
  while (n < cap && f[n]) n++;
  return std::u16string(f, n);
}

void PutFieldW(WCHAR* f, size_t cap, std::u16string_view s) {
  // One unit is kept for the terminator, so cap must be at least 1. With cap 33, a text of 40
  // characters is cut to 32 and the zero goes to index 32.
  size_t n = std::min(s.size(), cap - 1);
  std::memcpy(f, s.data(), n * sizeof(WCHAR));
  f[n] = 0;
}

// Writes an answer of a transceive call under the size protocol.
DWORD Answer(const void* data, DWORD size, PBYTE out, DWORD cb, PDWORD need) {
  // The size is reported before the buffer is judged, so a caller with too small a buffer learns
  // what to bring on its next call.
  if (need) *need = size;
  if (cb < size || (!out && size)) return ERROR_INSUFFICIENT_BUFFER;
  if (size) std::memcpy(out, data, size);
  return ERROR_SUCCESS;
}

DWORD WideAnswer(const std::u16string& s, PBYTE out, DWORD cb, PDWORD need) {
  // The terminator is counted: "abc" needs 8 bytes.
  return Answer(s.c_str(), static_cast<DWORD>((s.size() + 1) * sizeof(WCHAR)), out, cb, need);
}

// What a TCP/IP port keeps of its record beyond its address: written by
// "AddPort" and "ConfigPort", read back by "GetConfigInfo".
void SaveTcpRecord(const std::u16string& name, const PORT_DATA_1& d) {
  // OR REPLACE lets ConfigPort write over what AddPort saved, where a plain insert would fail on a
  // duplicate key.
  vx::SysStmt q(
      "INSERT OR REPLACE INTO spl_tcp_ports(name, protocol, queue, snmp_community, snmp_enabled, snmp_index, "
      "double_spool, port_number) VALUES(?,?,?,?,?,?,?,?)");
  q.Bind(1, U8(name)).Bind(2, d.dwProtocol).Bind(3, U8(FieldW(d.sztQueue, 33)));
  q.Bind(4, U8(FieldW(d.sztSNMPCommunity, 33))).Bind(5, d.dwSNMPEnabled).Bind(6, d.dwSNMPDevIndex);
  // A port number of 0 in the record means the protocol's usual one: 515 for LPR, otherwise 9100.
  // The number is kept here for LPR too, although spl_ports holds 0 for such a port.
  const DWORD default_port = d.dwProtocol == PROTOCOL_LPR_TYPE ? 515 : 9100;
  q.Bind(7, d.dwDoubleSpool).Bind(8, d.dwPortNumber ? d.dwPortNumber : default_port);
  q.Step();
}

void LoadTcpRecord(const std::u16string& name, PORT_DATA_1& d) {
  vx::SysStmt q(
      "SELECT protocol, queue, snmp_community, snmp_enabled, snmp_index, double_spool, port_number "
      "FROM spl_tcp_ports WHERE name=?");
  q.Bind(1, U8(name));
  // Without a row the record keeps what the caller put in it, so the caller fills in its defaults
  // first.
  if (q.Step() != SQLITE_ROW) return;
  d.dwProtocol = static_cast<DWORD>(ColI(q, 0));
  PutFieldW(d.sztQueue, 33, ColW(q, 1));
  PutFieldW(d.sztSNMPCommunity, 33, ColW(q, 2));
  d.dwSNMPEnabled = static_cast<DWORD>(ColI(q, 3));
  d.dwSNMPDevIndex = static_cast<DWORD>(ColI(q, 4));
  d.dwDoubleSpool = static_cast<DWORD>(ColI(q, 5));
  d.dwPortNumber = static_cast<DWORD>(ColI(q, 6));
}

// Removes a port and what it keeps; false when there was no such port.
bool ForgetPort(std::u16string_view name) {
  vx::SysStmt q("DELETE FROM spl_ports WHERE name=?");
  q.Bind(1, ToUtf8(name));
  q.Step();
  // sqlite3_changes tells of the latest finished statement, so it has to be read before the second
  // DELETE runs. Built-in ports have no row, which makes the result false for them.
  const bool removed = sqlite3_changes(vx::SysDb()) != 0;
  // The extra settings go as well, so that a port made later under the same name does not take
  // over old ones.
  vx::SysStmt extra("DELETE FROM spl_tcp_ports WHERE name=?");
  extra.Bind(1, ToUtf8(name));
  extra.Step();
  return removed;
}

}  // namespace

}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) {
  // Both counters are required even for a call that just asks for the size.
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalName(pName)) return Fail(ERROR_INVALID_NAME);
  // The level picks the layout alone; both layouts are packed from this one list, so they agree in
  // entries and order.
  auto ports = AllPorts();
  if (Level == 1)
    return PackArray<PORT_INFO_1W>(ports, pPort, cbBuf, pcbNeeded, pcReturned,
                                   [](Packer& p, PORT_INFO_1W* o, const PortRec& r) { o->pName = p.Str(r.name); });
  if (Level == 2)
    return PackArray<PORT_INFO_2W>(ports, pPort, cbBuf, pcbNeeded, pcReturned,
                                   [](Packer& p, PORT_INFO_2W* o, const PortRec& r) {
                                     o->pPortName = p.Str(r.name);
                                     o->pMonitorName = p.Str(r.monitor);
                                     o->pDescription = p.Str(r.description);
                                     o->fPortType = r.type;
                                     o->Reserved = 0;
                                   });
  return Fail(ERROR_INVALID_LEVEL);
}

BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (!LocalName(pName)) return Fail(ERROR_INVALID_NAME);
  // Built-in and added monitors are packed alike. Level 1 gives names, level 2 adds the
  // environment and the DLL.
  auto mons = AllMonitors();
  if (Level == 1)
    return PackArray<MONITOR_INFO_1W>(mons, pMonitor, cbBuf, pcbNeeded, pcReturned,
                                      [](Packer& p, MONITOR_INFO_1W* o, const MonitorRec& r) {
                                        o->pName = p.Str(r.name);
                                      });
  if (Level == 2)
    return PackArray<MONITOR_INFO_2W>(mons, pMonitor, cbBuf, pcbNeeded, pcReturned,
                                      [](Packer& p, MONITOR_INFO_2W* o, const MonitorRec& r) {
                                        o->pName = p.Str(r.name);
                                        o->pEnvironment = p.Str(r.env);
                                        o->pDLLName = p.Str(r.dll);
                                      });
  return Fail(ERROR_INVALID_LEVEL);
}

BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalName(pName)) return Fail(ERROR_INVALID_NAME);
  if (Level != 2) return Fail(ERROR_INVALID_LEVEL);
  auto* m = reinterpret_cast<MONITOR_INFO_2W*>(pMonitors);
  // The environment may be null, as it has a default below; the name and the DLL may not.
  if (!m || !m->pName || !*m->pName || !m->pDLLName) return Fail(ERROR_INVALID_PARAMETER);
  if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
  // The built-in monitors are not in the table, so the insert alone would not notice a second
  // "Local Port". Names are compared without regard to ASCII case, and the environment plays no
  // part.
  for (auto& x : AllMonitors())
    if (EqualsNoCaseAscii(x.name, vx::WView(m->pName))) return Fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  vx::SysStmt q("INSERT INTO spl_monitors(name, env, dll) VALUES(?,?,?)");
  q.Bind(1, U8(m->pName)).Bind(2, m->pEnvironment ? U8(m->pEnvironment) : U8(DefaultEnvironment()));
  q.Bind(3, U8(m->pDLLName));
  return q.Step() == SQLITE_DONE ? TRUE : Fail(StoreError());
}

BOOL WINAPI DeletePortW(LPWSTR pName, HWND, LPWSTR pPortName) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalName(pName)) return Fail(ERROR_INVALID_NAME);
  if (!pPortName) return Fail(ERROR_INVALID_PARAMETER);
  if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
  // A port that a printer still uses is refused as busy, since that printer's jobs would lose
  // their destination.
  for (auto& p : LoadPrinters())
    if (EqualsNoCaseAscii(p.port, vx::WView(pPortName))) return Fail(ERROR_BUSY);
  // Built-in ports end here as unknown, because there is no stored row to delete.
  return ForgetPort(vx::WView(pPortName)) ? TRUE : Fail(ERROR_UNKNOWN_PORT);
}

BOOL WINAPI AddPrintProcessorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pPathName, LPWSTR pPrintProcessorName) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalName(pName)) return Fail(ERROR_INVALID_NAME);
  if (!pPathName || !pPrintProcessorName || !*pPrintProcessorName) return Fail(ERROR_INVALID_PARAMETER);
  if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
  EnsureSchema();
  // A null and an empty environment both mean the default one.
  std::u16string env = pEnvironment && *pEnvironment ? std::u16string(vx::WView(pEnvironment)) : DefaultEnvironment();
  // An environment without a directory name is not one the spooler knows, so this lookup doubles
  // as the validity check.
  if (EnvDirName(env).empty()) return Fail(ERROR_INVALID_ENVIRONMENT);
  vx::SysStmt q("INSERT INTO spl_print_processors(env, name, dll) VALUES(?,?,?)");
  // The path is recorded as given; no file is opened or copied here.
  q.Bind(1, U8(env)).Bind(2, U8(pPrintProcessorName)).Bind(3, U8(pPathName));
  if (q.Step() != SQLITE_DONE) return Fail(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
  return TRUE;
}

BOOL WINAPI EnumPrintProcessorsW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                 DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (!LocalName(pName)) return Fail(ERROR_INVALID_NAME);
  std::u16string env = pEnvironment && *pEnvironment ? std::u16string(vx::WView(pEnvironment)) : DefaultEnvironment();
  if (EnvDirName(env).empty()) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  EnsureSchema();
  // "winprint" has no row of its own, so it is put in front for whichever environment passed the
  // check above.
  std::vector<std::u16string> names{u"winprint"};
  vx::SysStmt q("SELECT name FROM spl_print_processors WHERE env=? ORDER BY rowid");
  q.Bind(1, U8(env));
  while (q.Step() == SQLITE_ROW) names.push_back(ColW(q, 0));
  return PackArray<PRINTPROCESSOR_INFO_1W>(names, pPrintProcessorInfo, cbBuf, pcbNeeded, pcReturned,
                                           [](Packer& p, PRINTPROCESSOR_INFO_1W* o, const std::u16string& n) {
                                             o->pName = p.Str(n);
                                           });
}

BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                     DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  // Failures come back in two ways. A bad handle or missing argument returns FALSE; once a command
  // is looked at, the call returns TRUE and its outcome is in *pdwStatus, so callers must check
  // both.
  auto h = GetHandle(hXcv);
  if (!h) return FALSE;
  if (h->kind != PrinterHandle::kXcvMonitor && h->kind != PrinterHandle::kXcvPort) return Fail(ERROR_INVALID_HANDLE);
  if (!pszDataName || !pdwStatus) return Fail(ERROR_INVALID_PARAMETER);
  // Commands without output leave this 0; those with output set it through Answer.
  if (pcbOutputNeeded) *pcbOutputNeeded = 0;
  std::u16string_view cmd = vx::WView(pszDataName);
  DWORD& status = *pdwStatus;
  // The right is the one held by the handle, not a fresh look at the user as in AddMonitorW. A
  // handle opened without SERVER_ACCESS_ADMINISTER cannot add, delete or configure ports.
  bool admin = (h->access & SERVER_ACCESS_ADMINISTER) != 0;

  if (h->kind == PrinterHandle::kXcvMonitor) {
    // Monitor names are matched without regard to case, while the command names below must match
    // exactly.
    bool tcp = EqualsNoCaseAscii(h->xcv_target, kTcpMon);
    bool local = EqualsNoCaseAscii(h->xcv_target, kLocalMon);
    bool wsd = EqualsNoCaseAscii(h->xcv_target, kWsdMon);
    if (cmd == u"AddPort" || cmd == u"DeletePort") {
      if (!admin) {
        status = ERROR_ACCESS_DENIED;
        return TRUE;
      }
      PortRec p;
      if (tcp && cmd == u"AddPort") {
        // The whole record must be there before it is copied. The copy also avoids reading fields
        // through a byte pointer that may not be aligned.
        if (!pInputData || cbInputData < sizeof(PORT_DATA_1)) {
          status = ERROR_INVALID_PARAMETER;
          return TRUE;
        }
        PORT_DATA_1 d;
        std::memcpy(&d, pInputData, sizeof d);
        p.name = FieldW(d.sztPortName, 64);
        p.host = ToUtf8(FieldW(d.sztHostAddress, 49));
        // Port number 0 stands for the usual raw port: 0 becomes 9100, 9101 stays 9101.
        p.tcp_port = static_cast<int>(d.dwPortNumber ? d.dwPortNumber : 9100);
        p.monitor = kTcpMon;
        p.description = kTcpMon;
        p.type = PORT_TYPE_WRITE | PORT_TYPE_READ | PORT_TYPE_NET_ATTACHED;
        // With 0 here ResolvePort does not take the stored address as a TCP target, and
        // GetConfigInfo tells from it that the port is LPR.
        if (d.dwProtocol == PROTOCOL_LPR_TYPE) p.tcp_port = 0;  // no LPR client: jobs wait
      } else if (wsd && cmd == u"AddPort" && pInputData && cbInputData >= 2 * sizeof(WCHAR)) {
        // A WSD port: its name, a NUL, then the device id it stands for.
        const std::u16string text = FieldW(reinterpret_cast<const WCHAR*>(pInputData), cbInputData / sizeof(WCHAR));
        // For "AB", NUL, "xy", NUL the input is 12 bytes, so total is 6 and nameChars is 2. The id
        // then starts at index 3 with at most 3 units to read, giving "xy".
        const size_t nameChars = text.size();
        const size_t total = cbInputData / sizeof(WCHAR);
        std::u16string id;
        // When the input ends with the name or its terminator there is nothing behind it to read,
        // and the id stays empty.
        if (nameChars + 1 < total)
          id = FieldW(reinterpret_cast<const WCHAR*>(pInputData) + nameChars + 1, total - nameChars - 1);
        p.name = text;
        // For a WSD port the host column holds the device id, not an address; "DeviceID" reads it
        // back. The tcp_port stays 0, so the id is not used as a host to connect to.
        p.host = ToUtf8(id);
        p.monitor = kWsdMon;
        p.description = u"WSD Port";
        p.type = PORT_TYPE_WRITE | PORT_TYPE_READ | PORT_TYPE_NET_ATTACHED;
      } else if ((local || tcp || (wsd && cmd == u"DeletePort")) && pInputData && cbInputData >= sizeof(WCHAR)) {
        // The input here is just a name. A local "AddPort" uses the whole record built below,
        // while "DeletePort" for the three monitors uses nothing but the name.
        p.name = FieldW(reinterpret_cast<const WCHAR*>(pInputData), cbInputData / sizeof(WCHAR));
        p.monitor = kLocalMon;
        p.description = u"Local Port";
        p.type = PORT_TYPE_WRITE;
      } else {
        // A known monitor gets here through missing or short input; another one, such as the USB
        // monitor, does not offer these commands at all.
        status = local || tcp || wsd ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED;
        return TRUE;
      }
      // Input that starts with a terminator passes the size tests but yields no name.
      if (p.name.empty()) {
        status = ERROR_INVALID_PARAMETER;
        return TRUE;
      }
      // Deleting leaves before the existence check below, which is meant for new ports.
      if (cmd == u"DeletePort") {
        status = ForgetPort(p.name) ? ERROR_SUCCESS : ERROR_UNKNOWN_PORT;
        return TRUE;
      }
      // InsertPort passes over a duplicate and still reports success, and the built-in names are
      // not in its table, so a clash has to be found here.
      if (FindPort(p.name)) {
        status = ERROR_ALREADY_EXISTS;
        return TRUE;
      }
      if (!InsertPort(p)) {
        status = StoreError();
        return TRUE;
      }
      // On this path tcp means "AddPort" with a full record, as its size was checked above, so
      // copying it again stays in bounds. The settings are saved after the port row exists.
      if (tcp) {
        PORT_DATA_1 d;
        std::memcpy(&d, pInputData, sizeof d);
        SaveTcpRecord(p.name, d);
      }
      status = ERROR_SUCCESS;
      return TRUE;
    }
    if (cmd == u"PortExists" && pInputData && cbInputData >= sizeof(WCHAR)) {
      // The question covers built-in and stored ports of whichever monitor, not just those of the
      // handle's own. The answer is a DWORD, 1 or 0.
      DWORD exists =
          FindPort(FieldW(reinterpret_cast<const WCHAR*>(pInputData), cbInputData / sizeof(WCHAR))) ? 1 : 0;
      status = Answer(&exists, sizeof exists, pOutputData, cbOutputData, pcbOutputNeeded);
      return TRUE;
    }
    status = ERROR_NOT_SUPPORTED;
    return TRUE;
  }

  // A port.
  auto port = FindPort(h->xcv_target);
  // The port is looked up anew at each command, so a handle that outlives its port gets this
  // status.
  if (!port) {
    status = ERROR_UNKNOWN_PORT;
    return TRUE;
  }
  bool is_tcp = EqualsNoCaseAscii(port->monitor, kTcpMon);
  if (cmd == u"DeviceID" && EqualsNoCaseAscii(port->monitor, kWsdMon)) {
    // This is the id that "AddPort" kept in the host column; a port added without one answers with
    // an empty string, 2 bytes.
    status = WideAnswer(FromUtf8(port->host), pOutputData, cbOutputData, pcbOutputNeeded);
    return TRUE;
  }
  if (cmd == u"IPAddress" && is_tcp) {
    // The host is given back as stored, so it may be a host name rather than a numeric address.
    status = WideAnswer(FromUtf8(port->host), pOutputData, cbOutputData, pcbOutputNeeded);
    return TRUE;
  }
  if (cmd == u"GetConfigInfo" && is_tcp) {
    // The record starts zeroed, so reserved and unset fields do not carry leftover memory to the
    // caller.
    PORT_DATA_1 d{};
    PutFieldW(d.sztPortName, 64, port->name);
    d.dwVersion = 1;
    // This is a first guess from the port row. A port made from the name "printer:9100" has no
    // spl_tcp_ports row unless it was configured later, so it answers raw TCP with 9100.
    d.dwProtocol = port->tcp_port ? PROTOCOL_RAWTCP_TYPE : PROTOCOL_LPR_TYPE;
    d.cbSize = sizeof d;
    PutFieldW(d.sztHostAddress, 49, FromUtf8(port->host));
    d.dwPortNumber = static_cast<DWORD>(port->tcp_port);
    // Saved settings come last so that they win. An LPR port has 0 in the port row, and its 515
    // comes from here.
    LoadTcpRecord(port->name, d);
    status = Answer(&d, sizeof d, pOutputData, cbOutputData, pcbOutputNeeded);
    return TRUE;
  }
  if (cmd == u"ConfigPort" && is_tcp) {
    if (!admin) {
      status = ERROR_ACCESS_DENIED;
      return TRUE;
    }
    if (!pInputData || cbInputData < sizeof(PORT_DATA_1)) {
      status = ERROR_INVALID_PARAMETER;
      return TRUE;
    }
    PORT_DATA_1 d;
    std::memcpy(&d, pInputData, sizeof d);
    // The port is found by the handle; the name inside the record is not looked at, so this
    // command cannot rename a port.
    std::u16string host = FieldW(d.sztHostAddress, 49);
    // The same mapping as in "AddPort", so that a port switched to LPR stops being a TCP target
    // and one switched back gets a number again.
    int tcp_port = d.dwProtocol == PROTOCOL_LPR_TYPE ? 0 : static_cast<int>(d.dwPortNumber ? d.dwPortNumber : 9100);
    vx::SysStmt q("UPDATE spl_ports SET host=?, tcp_port=? WHERE name=?");
    // An empty address keeps the old one, which lets a caller change the other settings alone.
    q.Bind(1, host.empty() ? port->host : U8(host)).Bind(2, tcp_port).Bind(3, U8(port->name));
    status = q.Step() == SQLITE_DONE ? ERROR_SUCCESS : StoreError();
    // The settings are saved only once the address is stored; a failed update leaves the old ones
    // in place.
    if (status == ERROR_SUCCESS) SaveTcpRecord(port->name, d);
    // Jobs waiting for the old address may be deliverable now, so the sender is woken to look
    // again.
    KickDespooler();
    return TRUE;
  }
  // Commands that a port of this monitor does not offer end here, for example "IPAddress" on a WSD
  // port.
  status = ERROR_NOT_SUPPORTED;
  return TRUE;
}

}  // extern "C"

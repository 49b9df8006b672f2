// Opening a printer handle: by the printer's name or share name, through a
// connection \\server\queue or a client-side-rendering name, the server
// itself, or a port or monitor for a transceive call; with the access
// rights the caller asks and may have.
#include "printer_open.h"

#include "../spool/despooler.h"
#include "../spool/port_rows.h"
#include "../store/printer_rows.h"
#include "../store/spooler_internal.h"
#include "vx/sysroot.h"
#include "winreg.h"

namespace vx::spl {
namespace {

ACCESS_MASK MapGeneric(ACCESS_MASK a, bool server, bool admin) {
  ACCESS_MASK all = server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  ACCESS_MASK out = a & ~(GENERIC_ALL | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | MAXIMUM_ALLOWED);
  if (a & GENERIC_ALL) out |= all;
  if (a & GENERIC_READ) out |= server ? SERVER_READ : PRINTER_READ;
  if (a & GENERIC_WRITE) out |= server ? SERVER_WRITE : PRINTER_WRITE;
  if (a & GENERIC_EXECUTE) out |= server ? SERVER_EXECUTE : PRINTER_EXECUTE;
  if (a & MAXIMUM_ALLOWED) out |= admin ? all : (server ? SERVER_READ : PRINTER_READ);
  return out;
}

bool NeedsAdmin(ACCESS_MASK a, bool server) {
  ACCESS_MASK admin_bits = WRITE_DAC | WRITE_OWNER | DELETE;
  admin_bits |= server ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER;
  return (a & admin_bits) != 0;
}

bool MonitorExists(std::u16string_view name) {
  DWORD need = 0, count = 0;
  EnumMonitorsW(nullptr, 1, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  if (!EnumMonitorsW(nullptr, 1, buf.data(), need, &need, &count)) return false;
  auto* m = reinterpret_cast<MONITOR_INFO_1W*>(buf.data());
  for (DWORD i = 0; i < count; i++)
    if (EqualsNoCaseAscii(WView(m[i].pName), name)) return true;
  return false;
}

// The printer a client-side-rendering name "CSR|server\id" stands for: the
// server ("\\server") and the queue its entry in the machine's
// client-side-rendering provider names; none when the name or entry is bad.
std::optional<Connection> ClientSideRenderingTarget(std::u16string_view name) {
  if (name.substr(0, 4) != u"CSR|") return std::nullopt;
  const std::u16string_view rest = name.substr(4);
  const size_t slash = rest.find(u'\\');
  if (slash == 0 || slash == std::u16string_view::npos || slash + 1 == rest.size() ||
      rest.find(u'\\', slash + 1) != std::u16string_view::npos)
    return std::nullopt;
  const std::u16string server(rest.substr(0, slash)), id(rest.substr(slash + 1));
  const std::u16string key =
      u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print "
      u"Provider\\Servers\\" + server + u"\\Printers\\" + id + u"\\DsSpooler";
  WCHAR queue[261] = {};
  DWORD size = sizeof queue - sizeof(WCHAR);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), u"printerName", RRF_RT_REG_SZ, nullptr, queue, &size) !=
          ERROR_SUCCESS ||
      !queue[0])
    return std::nullopt;
  return Connection{std::u16string(name), u"\\\\" + server, queue};
}

}  // namespace

// Splits "\\server\queue"; false for other shapes.
bool SplitUnc(std::u16string_view name, std::u16string& server, std::u16string& queue) {
  if (name.size() < 5 || name[0] != u'\\' || name[1] != u'\\') return false;
  auto slash = name.find(u'\\', 2);
  if (slash == std::u16string_view::npos || slash == 2 || slash + 1 >= name.size()) return false;
  server = std::u16string(name.substr(0, slash));
  queue = std::u16string(name.substr(slash + 1));
  return queue.find(u'\\') == std::u16string::npos;
}

// The answer for a printer name that was not found, read right after the
// lookup: the name is unknown, unless the lookup failed on a damaged store.
DWORD NotFound() {
  DWORD e = StoreError();
  return e == ERROR_FILE_CORRUPT ? e : ERROR_INVALID_PRINTER_NAME;
}

bool OpenByName(const WCHAR* pPrinterName, LPHANDLE phPrinter, const PRINTER_DEFAULTSW* pDefault) {
  if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
  *phPrinter = nullptr;
  EnsureSchema();
  auto h = std::make_shared<PrinterHandle>();
  h->root = SysRootDir();
  std::u16string name = W(pPrinterName);
  bool admin = UserIsAdmin();
  ACCESS_MASK req = pDefault ? pDefault->DesiredAccess : 0;

  std::u16string server, queue;
  auto xcv = name.find(u",Xcv");
  if (name.empty() || (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\' &&
                       name.find(u'\\', 2) == std::u16string::npos)) {
    if (!name.empty() && !IsLocalServer(name)) return Fail(ERROR_INVALID_PRINTER_NAME);
    h->kind = PrinterHandle::kServer;
  } else if (xcv != std::u16string::npos) {
    if (xcv > 0 && !IsLocalServer(name.substr(0, xcv))) return Fail(ERROR_INVALID_PRINTER_NAME);
    std::u16string rest = name.substr(xcv + 1);
    if (rest.rfind(u"XcvMonitor ", 0) == 0) {
      h->kind = PrinterHandle::kXcvMonitor;
      h->xcv_target = rest.substr(11);
      if (!MonitorExists(h->xcv_target)) return Fail(NotFound());
    } else if (rest.rfind(u"XcvPort ", 0) == 0) {
      h->kind = PrinterHandle::kXcvPort;
      h->xcv_target = rest.substr(8);
      if (ResolvePort(h->xcv_target).kind == PortTarget::kNone) return Fail(NotFound());
    } else {
      return Fail(ERROR_INVALID_PRINTER_NAME);
    }
  } else if (const bool csr = name.rfind(u"CSR|", 0) == 0, unc = !csr && SplitUnc(name, server, queue);
             csr || (unc && !IsLocalServer(server))) {
    // A connection made with AddPrinterConnection, or a client-side-rendering
    // name (kept as opened): both reach the server's printer, which this
    // machine hosts.
    auto c = csr ? ClientSideRenderingTarget(name) : FindConnection(name);
    if (!c) return Fail(NotFound());
    auto id = FindPrinterId(c->queue);
    if (!id) return Fail(NotFound());
    h->printer_id = *id;
    h->connection = true;
    h->server = c->server;
    name = c->name;
  } else if (unc) {  // the local machine's UNC name
    auto id = FindPrinterId(queue);
    if (!id) return Fail(NotFound());
    h->printer_id = *id;
  } else {
    auto id = FindPrinterId(name);
    if (!id) return Fail(NotFound());
    h->printer_id = *id;
  }

  bool server_kind = h->kind != PrinterHandle::kPrinter;
  ACCESS_MASK access = MapGeneric(req, server_kind, admin);
  if (access == 0) access = server_kind ? SERVER_ACCESS_ENUMERATE : (PRINTER_ACCESS_USE | READ_CONTROL);
  if (NeedsAdmin(access, server_kind) && !admin) return Fail(ERROR_ACCESS_DENIED);
  h->access = access;
  h->name = h->kind == PrinterHandle::kPrinter && !h->connection ? PrinterName(h->printer_id) : name;
  if (pDefault && pDefault->pDatatype) h->datatype = pDefault->pDatatype;
  if (pDefault && pDefault->pDevMode) {
    size_t n = DevModeSize(pDefault->pDevMode);
    if (!n) return Fail(ERROR_INVALID_PARAMETER);
    auto* b = reinterpret_cast<const BYTE*>(pDefault->pDevMode);
    h->devmode.assign(b, b + n);
  }
  HANDLE out = NewHandle(h);
  if (!out) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  *phPrinter = out;
  if (h->kind == PrinterHandle::kPrinter) KickDespooler();  // picks up jobs other processes left
  return true;
}

}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  return OpenByName(pPrinterName, phPrinter, pDefault) ? TRUE : FALSE;
}

BOOL WINAPI OpenPrinter2W(LPCWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault,
                          PPRINTER_OPTIONSW pOptions) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (pOptions && pOptions->cbSize < sizeof(PRINTER_OPTIONSW)) return Fail(ERROR_INVALID_PARAMETER);
  // The cache options only matter for a client with a remote spooler.
  return OpenByName(pPrinterName, phPrinter, pDefault) ? TRUE : FALSE;
}

}  // extern "C"

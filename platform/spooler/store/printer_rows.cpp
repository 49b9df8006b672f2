// The printer records as stored: loading one or all, finding one by name,
// the current user's default DEVMODE of a printer, the connections to
// \\server\queue and removing a printer with its key.
#include <map>

#include "printer_rows.h"
#include "spooler_internal.h"
#include "winreg.h"

namespace vx::spl {

namespace {

const char* kPrinterCols =
    "id, name, share_name, port_name, driver_name, comment, location, devmode, sep_file, print_processor, "
    "datatype, parameters, attributes, priority, default_priority, start_time, until_time, status, dns_timeout, "
    "retry_timeout";

PrinterRow RowOf(SysStmt& q) {
  PrinterRow r;
  r.id = ColI(q, 0);
  r.name = ColW(q, 1);
  r.share = ColW(q, 2);
  r.port = ColW(q, 3);
  r.driver = ColW(q, 4);
  r.comment = ColW(q, 5);
  r.location = ColW(q, 6);
  r.devmode = ColBlob(q, 7);
  r.sep_file = ColW(q, 8);
  r.print_processor = ColW(q, 9);
  r.datatype = ColW(q, 10);
  r.parameters = ColW(q, 11);
  r.attributes = static_cast<DWORD>(ColI(q, 12));
  r.priority = static_cast<DWORD>(ColI(q, 13));
  r.default_priority = static_cast<DWORD>(ColI(q, 14));
  r.start_time = static_cast<DWORD>(ColI(q, 15));
  r.until_time = static_cast<DWORD>(ColI(q, 16));
  r.status = static_cast<DWORD>(ColI(q, 17));
  r.dns_timeout = static_cast<DWORD>(ColI(q, 18));
  r.retry_timeout = static_cast<DWORD>(ColI(q, 19));
  return r;
}

}  // namespace

std::shared_ptr<const PrinterRow> LoadPrinter(long long id) {
  EnsureSchema();
  // A driver asks for its printer's record many times over a job: the rows
  // read are kept while nothing in the database changed.
  thread_local struct {
    SysDbStamp stamp;
    std::map<long long, std::shared_ptr<const PrinterRow>> rows;
  } t_read;
  // Inside a transaction nothing is kept: what it wrote may be rolled back.
  const bool keep = SysDb() && sqlite3_get_autocommit(SysDb());
  const SysDbStamp now = keep ? CurrentSysDbStamp() : SysDbStamp{};
  if (!(now == t_read.stamp) || !now.connection) {
    t_read.rows.clear();
    t_read.stamp = now;
  }
  if (auto it = t_read.rows.find(id); it != t_read.rows.end() && now.connection) return it->second;
  SysStmt q((std::string("SELECT ") + kPrinterCols + " FROM spl_printers WHERE id=?").c_str());
  q.Bind(1, id);
  std::shared_ptr<const PrinterRow> row;
  const int rc = q.Step();
  if (rc == SQLITE_ROW) row = std::make_shared<const PrinterRow>(RowOf(q));
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) t_read.rows[id] = row;
  return row;
}

std::vector<PrinterRow> LoadPrinters() {
  EnsureSchema();
  std::vector<PrinterRow> out;
  SysStmt q((std::string("SELECT ") + kPrinterCols + " FROM spl_printers ORDER BY id").c_str());
  while (q.Step() == SQLITE_ROW) out.push_back(RowOf(q));
  return out;
}

std::optional<PrinterRow> LoadPrinterPort(long long id) {
  EnsureSchema();
  SysStmt q("SELECT port_name, attributes FROM spl_printers WHERE id=?");
  q.Bind(1, id);
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  PrinterRow r;
  r.id = id;
  r.port = ColW(q, 0);
  r.attributes = static_cast<DWORD>(ColI(q, 1));
  return r;
}

std::optional<long long> FindPrinterId(std::u16string_view name) {
  EnsureSchema();
  SysStmt q("SELECT id FROM spl_printers WHERE name=?1 OR (share_name=?1 AND share_name<>'') ORDER BY name=?1 DESC");
  q.Bind(1, ToUtf8(name));
  if (q.Step() == SQLITE_ROW) return ColI(q, 0);
  return std::nullopt;
}

std::u16string PrinterName(long long id) {
  SysStmt q("SELECT name FROM spl_printers WHERE id=?");
  q.Bind(1, id);
  return q.Step() == SQLITE_ROW ? ColW(q, 0) : std::u16string();
}

bool PrinterExists(long long id) {
  EnsureSchema();
  SysStmt q("SELECT 1 FROM spl_printers WHERE id=?");
  q.Bind(1, id);
  return q.Step() == SQLITE_ROW;
}

std::vector<BYTE> UserDevMode(long long id) {
  // Asked at every look at a printer: kept while the database is unchanged.
  thread_local struct {
    SysDbKept kept;
    std::map<std::pair<long long, std::string>, std::vector<BYTE>> devmodes;
  } t_read;
  bool keep = false;
  if (!t_read.kept.Holds(&keep)) t_read.devmodes.clear();
  std::pair<long long, std::string> key{id, CurrentUser()};
  if (keep)
    if (auto it = t_read.devmodes.find(key); it != t_read.devmodes.end()) return it->second;
  SysStmt q("SELECT devmode FROM spl_user_devmodes WHERE printer_id=? AND user=?");
  q.Bind(1, id).Bind(2, key.second);
  const int rc = q.Step();
  std::vector<BYTE> devmode = rc == SQLITE_ROW ? ColBlob(q, 0) : std::vector<BYTE>();
  if (keep && (rc == SQLITE_ROW || rc == SQLITE_DONE)) t_read.devmodes[std::move(key)] = devmode;
  return devmode;
}

std::optional<Connection> FindConnection(std::u16string_view name) {
  EnsureSchema();
  SysStmt q("SELECT name, server, queue FROM spl_connections WHERE name=?");
  q.Bind(1, ToUtf8(name));
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  return Connection{ColW(q, 0), ColW(q, 1), ColW(q, 2)};
}

std::vector<Connection> LoadConnections() {
  EnsureSchema();
  std::vector<Connection> out;
  SysStmt q("SELECT name, server, queue FROM spl_connections ORDER BY rowid");
  while (q.Step() == SQLITE_ROW) out.push_back({ColW(q, 0), ColW(q, 1), ColW(q, 2)});
  return out;
}

// Every local printer has its key under the machine's printer list, as
// programs test for it to tell a local queue from a connection.
std::u16string PrinterKeyPath(std::u16string_view name) {
  std::u16string n(name);
  for (auto& c : n)
    if (c == u'\\') c = u',';
  return u"System\\CurrentControlSet\\Control\\Print\\Printers\\" + n;
}

// Removes a printer's key (inside the caller's transaction).  A printer
// that never had one is no error.
DWORD RemovePrinterKey(const std::u16string& name) {
  LONG rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, PrinterKeyPath(name).c_str());
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<DWORD>(rc);
}

DWORD RemovePrinterRecord(long long id, const std::u16string& name) {
  vx::SysStmt q("DELETE FROM spl_printers WHERE id=?");
  q.Bind(1, id);
  if (q.Step() != SQLITE_DONE) return StoreError();
  vx::SysDbStep("printer-delete");
  return RemovePrinterKey(name);
}

}  // namespace vx::spl

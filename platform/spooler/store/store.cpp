// The spooler's tables in the system-root database, and small helpers the
// other spooler files share (text columns, identity, rights, paths).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "spooler_internal.h"
#include "sysinfoapi.h"
#include "vx/paths.h"
#include "vx/security.h"
#include "vx/services.h"
#include "winsvc.h"
#include "vx/sysroot.h"

namespace vx::spl {
namespace {

const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS spl_drivers(
  env TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, version INTEGER NOT NULL,
  driver_path TEXT, data_file TEXT, config_file TEXT, help_file TEXT, dependent_files BLOB,
  monitor_name TEXT, default_datatype TEXT, previous_names BLOB, driver_date INTEGER, driver_version INTEGER,
  mfg_name TEXT, oem_url TEXT, hardware_id TEXT, provider TEXT, print_processor TEXT, vendor_setup TEXT,
  color_profiles BLOB, inf_path TEXT, driver_attributes INTEGER, core_deps BLOB, min_inbox_date INTEGER,
  min_inbox_version INTEGER, PRIMARY KEY(env, name, version));
CREATE TABLE IF NOT EXISTS spl_printers(
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE NOCASE, share_name TEXT COLLATE NOCASE,
  port_name TEXT, driver_name TEXT, comment TEXT, location TEXT, devmode BLOB, sep_file TEXT,
  print_processor TEXT, datatype TEXT, parameters TEXT, attributes INTEGER DEFAULT 0, priority INTEGER DEFAULT 1,
  default_priority INTEGER DEFAULT 0, start_time INTEGER DEFAULT 0, until_time INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0, dns_timeout INTEGER DEFAULT 15000, retry_timeout INTEGER DEFAULT 45000);
CREATE TABLE IF NOT EXISTS spl_user_devmodes(
  printer_id INTEGER NOT NULL REFERENCES spl_printers(id) ON DELETE CASCADE, user TEXT NOT NULL COLLATE NOCASE,
  devmode BLOB, PRIMARY KEY(printer_id, user));
CREATE TABLE IF NOT EXISTS spl_printer_data(
  printer_id INTEGER NOT NULL REFERENCES spl_printers(id) ON DELETE CASCADE, key TEXT NOT NULL COLLATE NOCASE,
  name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB, PRIMARY KEY(printer_id, key, name));
CREATE INDEX IF NOT EXISTS spl_printer_data_order ON spl_printer_data(printer_id, key);
CREATE TABLE IF NOT EXISTS spl_connections(
  name TEXT PRIMARY KEY COLLATE NOCASE, server TEXT NOT NULL, queue TEXT NOT NULL COLLATE NOCASE,
  user TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS spl_forms(
  name TEXT PRIMARY KEY COLLATE NOCASE, flags INTEGER, cx INTEGER, cy INTEGER, l INTEGER, t INTEGER, r INTEGER,
  b INTEGER, keyword TEXT, string_type INTEGER, mui_dll TEXT, resource_id INTEGER, display_name TEXT,
  lang_id INTEGER);
CREATE TABLE IF NOT EXISTS spl_ports(
  name TEXT PRIMARY KEY COLLATE NOCASE, monitor TEXT, description TEXT, type INTEGER, host TEXT, tcp_port INTEGER);
CREATE TABLE IF NOT EXISTS spl_tcp_ports(
  name TEXT PRIMARY KEY COLLATE NOCASE, protocol INTEGER, queue TEXT, snmp_community TEXT, snmp_enabled INTEGER,
  snmp_index INTEGER, double_spool INTEGER, port_number INTEGER);
CREATE TABLE IF NOT EXISTS spl_monitors(name TEXT PRIMARY KEY COLLATE NOCASE, env TEXT, dll TEXT);
CREATE TABLE IF NOT EXISTS spl_print_processors(
  env TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, dll TEXT, PRIMARY KEY(env, name));
CREATE TABLE IF NOT EXISTS spl_jobs(
  id INTEGER PRIMARY KEY AUTOINCREMENT, printer_id INTEGER NOT NULL, printer_name TEXT, document TEXT,
  output_file TEXT, datatype TEXT, user TEXT, machine TEXT, state INTEGER NOT NULL, status INTEGER DEFAULT 0,
  priority INTEGER DEFAULT 1, pages INTEGER DEFAULT 0, size INTEGER DEFAULT 0, submitted INTEGER,
  spool TEXT, devmode BLOB, owner_pid INTEGER DEFAULT 0, retry_at INTEGER DEFAULT 0, attempts INTEGER DEFAULT 0);
CREATE INDEX IF NOT EXISTS spl_jobs_printer ON spl_jobs(printer_id, id);
)SQL";

// Columns added after the first roots were made: each added on its own, so a
// root that has it already just refuses the one statement.
const char* const kJobColumns[] = {
    "ALTER TABLE spl_jobs ADD COLUMN owner_start INTEGER DEFAULT 0",
    "ALTER TABLE spl_jobs ADD COLUMN failure TEXT",
};

// Registered with the library's other tables as it loads, so that a new
// connection finds them all at once: a database already brought up to them
// is then recognised by one look at its version.
const bool kRegistered = [] {
  SysDbSchema(kSchema);
  for (const char* sql : kJobColumns) SysDbSchema(sql);
  return true;
}();

}  // namespace

void EnsureSchema() { (void)kRegistered; }

DWORD StoreError() { return SysDbError(); }

std::u16string ColW(SysStmt& q, int col) {
  auto* t = sqlite3_column_text(q.get(), col);
  if (!t) return {};
  return FromUtf8(std::string_view(reinterpret_cast<const char*>(t), sqlite3_column_bytes(q.get(), col)));
}

std::string ColS(SysStmt& q, int col) {
  auto* t = sqlite3_column_text(q.get(), col);
  return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(q.get(), col)) : std::string();
}

std::vector<BYTE> ColBlob(SysStmt& q, int col) {
  auto* b = static_cast<const BYTE*>(sqlite3_column_blob(q.get(), col));
  int n = sqlite3_column_bytes(q.get(), col);
  return b && n > 0 ? std::vector<BYTE>(b, b + n) : std::vector<BYTE>();
}

std::u16string ColW(sqlite3_stmt* q, int col) {
  auto* t = sqlite3_column_text(q, col);
  if (!t) return {};
  return FromUtf8(std::string_view(reinterpret_cast<const char*>(t), sqlite3_column_bytes(q, col)));
}

std::vector<BYTE> ColBlob(sqlite3_stmt* q, int col) {
  auto* b = static_cast<const BYTE*>(sqlite3_column_blob(q, col));
  int n = sqlite3_column_bytes(q, col);
  return b && n > 0 ? std::vector<BYTE>(b, b + n) : std::vector<BYTE>();
}

namespace {

// The calling thread's prepared statements for its current connection.  A
// connection closed while statements are held stays allocated until they
// are finalized, so a new connection never shares its address.
struct StmtCache {
  sqlite3* db = nullptr;
  std::vector<std::pair<const char*, sqlite3_stmt*>> stmts;
  void Clear() {
    for (auto& s : stmts) sqlite3_finalize(s.second);
    stmts.clear();
  }
  ~StmtCache() { Clear(); }
};
thread_local StmtCache t_stmts;

}  // namespace

HotStmt::HotStmt(const char* sql) {
  sqlite3* db = SysDb();
  if (!db) return;
  if (t_stmts.db != db) {
    t_stmts.Clear();
    t_stmts.db = db;
  }
  for (auto& s : t_stmts.stmts)
    if (s.first == sql) {
      st_ = s.second;
      return;
    }
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) == SQLITE_OK)
    t_stmts.stmts.emplace_back(sql, st_);
  else
    st_ = nullptr;
}

HotStmt::~HotStmt() {
  if (st_) {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
}

HotStmt& HotStmt::Bind(int i, long long v) {
  if (st_) sqlite3_bind_int64(st_, i, v);
  return *this;
}

HotStmt& HotStmt::Bind(int i, const std::string& s) {
  if (st_) sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  return *this;
}

int HotStmt::Step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }

long long ColI(SysStmt& q, int col) { return sqlite3_column_int64(q.get(), col); }
bool ColNull(SysStmt& q, int col) { return sqlite3_column_type(q.get(), col) == SQLITE_NULL; }

void BindOptW(SysStmt& q, int i, const WCHAR* s) {
  if (s)
    q.Bind(i, ToUtf8(WView(s)));
  else
    q.BindNull(i);
}

std::u16string MultiSzOf(const WCHAR* s) {
  if (!s) return {};
  // Bounded by a generous limit so a list without its final empty string
  // cannot run away.
  constexpr size_t kMax = 1 << 20;
  size_t i = 0;
  while (i < kMax) {
    if (s[i] == 0) {
      if (i == 0 || s[i - 1] == 0) {
        i++;
        break;
      }
    }
    i++;
  }
  std::u16string out(s, i);
  if (out.size() == 1) out.push_back(0);  // an empty list is two NULs
  return out;
}

std::string CurrentUser() { return CurrentUserName("User"); }

std::u16string ComputerName() { return FromUtf8(SysSetting("computer.name", "VXHOST")); }
std::u16string MachineUnc() { return u"\\\\" + ComputerName(); }

bool IsLocalServer(std::u16string_view server) {
  // server is "\\NAME" or "NAME"
  while (!server.empty() && server.front() == u'\\') server.remove_prefix(1);
  return server.empty() || EqualsNoCaseAscii(server, ComputerName()) || EqualsNoCaseAscii(server, u"localhost");
}

bool SpoolerStopped() {
  // A machine without the service (as most test roots are) always spools.
  return ServiceState(u"Spooler") == SERVICE_STOPPED;
}

bool NameInList(const std::string& list, const std::string& name) {
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find_first_of(",;", pos);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(pos, end - pos);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (!item.empty() && EqualsNoCaseAscii(item, name)) return true;
    pos = end + 1;
  }
  return false;
}

bool UserIsAdmin() {
  // "spooler.admins": "*" (or unset) lets every user administer, "" none;
  // otherwise a list of user names separated by commas or semicolons.
  std::string list = SysSetting("spooler.admins", "*");
  return list == "*" || NameInList(list, CurrentUser());
}

// ---- paths ------------------------------------------------------------------

std::string LinuxPathOf(std::u16string_view wp) {
  // Linux paths are taken as they are; Windows paths go through the
  // machine's drive mapping.
  if (!wp.empty() && wp[0] == u'/') return ToUtf8(wp);
  return LinuxPath(wp);
}

bool MakeDirs(const std::string& dir) {
  std::string cur;
  size_t pos = 0;
  while (pos < dir.size()) {
    size_t end = dir.find('/', pos + 1);
    if (end == std::string::npos) end = dir.size();
    cur = dir.substr(0, end);
    pos = end;
    if (cur.empty()) continue;
    if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::u16string DefaultEnvironment() {
  // A 32-bit program on 64-bit Windows names the 32-bit environment.
  return IsProcess32BitOn64() ? u"Windows NT x86" : u"Windows x64";
}

std::u16string EnvDirName(std::u16string_view env) {
  struct E {
    const char16_t* env;
    const char16_t* dir;
  };
  static const E kEnvs[] = {{u"Windows x64", u"x64"},
                            {u"Windows NT x86", u"W32X86"},
                            {u"Windows IA64", u"IA64"},
                            {u"Windows ARM64", u"ARM64"},
                            {u"Windows 4.0", u"WIN40"}};
  for (auto& e : kEnvs)
    if (EqualsNoCaseAscii(env, e.env)) return e.dir;
  return {};
}

std::u16string DriverDirectory(std::u16string_view env) {
  return u"C:\\Windows\\System32\\spool\\drivers\\" + EnvDirName(env);
}

std::string SpoolDirLinux() {
  std::string d = LinuxPathOf(u"C:\\Windows\\System32\\spool\\PRINTERS");
  MakeDirs(d);
  return d;
}

size_t DevModeSize(const DEVMODEW* dm) {
  if (!dm) return 0;
  // The fixed part must reach dmFields at least and stay within a sane
  // bound; the private part follows it.
  if (dm->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || dm->dmSize > 4096) return 0;
  return size_t(dm->dmSize) + dm->dmDriverExtra;
}

}  // namespace vx::spl

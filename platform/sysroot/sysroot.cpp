#include "vx/sysroot.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "sysdb.h"

namespace vx {
namespace {

std::mutex g_mu;
std::string g_root;                 // cached absolute root path
std::atomic<unsigned> g_generation{1};  // bumped by SysRootReset
std::atomic<size_t> g_schema_count{0};   // Schemas().size(), read without the lock
std::vector<std::string>& Schemas() {
  static std::vector<std::string> s;
  return s;
}

// Makes the folder and those above it; answers the system's reason when
// that fails (a read-only file system, a file in the way), else empty.  A
// root that cannot be made is no error here: every use of it then fails as
// a full disk does, with an error the caller reports.
std::string MakeDirs(const std::string& path) {
  std::string cur;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    cur = path.substr(0, pos);
    if (cur.empty()) continue;
    if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return "cannot create folder " + cur + ": " + strerror(errno);
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return path + ": " + strerror(errno);
  if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
  return {};
}

std::string DefaultRoot() {
  if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vordex/sysroot";
  const char* home = getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/vordex/sysroot";
}

std::string RootPath() {
  const char* env = getenv("VX_SYSROOT");
  std::string root = (env && *env) ? env : DefaultRoot();
  if (root[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) root = std::string(cwd) + "/" + root;
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string ComputeRoot() {
  std::string root = RootPath();
  MakeDirs(root);
  return root;
}

std::atomic<unsigned long long> g_connections{0};  // connections opened, for stamps

// The database file that a connection of this process has already brought
// up to the first `count` schemas (under g_mu): a new connection (every
// thread has its own) to that same file skips them.
struct AppliedSchemas {
  dev_t dev = 0;
  ino_t ino = 0;
  unsigned generation = 0;
  size_t count = 0;
};
AppliedSchemas g_applied;

// A fingerprint of schema statements (FNV-1a, 31 bits, never 0).
long long SchemaPrint(const std::vector<std::string>& schemas) {
  uint32_t h = 2166136261u;
  for (const std::string& sql : schemas)
    for (unsigned char c : sql + '\n') h = (h ^ c) * 16777619u;
  return static_cast<long long>(h & 0x7FFFFFFF) | 1;
}

// Runs one schema statement; a column that a table already has counts as
// added (ALTER TABLE ... ADD COLUMN has no IF NOT EXISTS).
bool ApplySchema(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  return std::strncmp(sqlite3_errmsg(db), "duplicate column name", 21) == 0;
}

long long UserVersion(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  long long v = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

struct ThreadConn {
  sqlite3* db = nullptr;
  unsigned generation = 0;
  size_t schemas_applied = 0;
  bool file_known = false;  // the database file's identity, taken at opening
  dev_t dev = 0;
  ino_t ino = 0;
  unsigned long long serial = 0;
  sqlite3_stmt* data_version = nullptr;
  // Statements prepared on this connection and given back, by their SQL:
  // the platform asks the same few questions again and again.
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle;
  void Close() {
    for (auto& [sql, list] : idle)
      for (sqlite3_stmt* st : list) sqlite3_finalize(st);
    idle.clear();
    if (data_version) sqlite3_finalize(data_version);
    data_version = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
  ~ThreadConn() { Close(); }
};
thread_local ThreadConn t_conn;

}  // namespace

std::string SysRootDir() {
  std::lock_guard lk(g_mu);
  if (g_root.empty()) g_root = ComputeRoot();
  return g_root;
}

std::string SysRootDriveC() {
  std::string c = SysRootDir() + "/drive_c";
  // Asked for at every path a module names: one look when it is there.
  struct stat st;
  if (stat(c.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) MakeDirs(c);
  return c;
}

std::string SysRootProblem() {
  const std::string root = RootPath();
  std::string problem = MakeDirs(root);
  if (problem.empty() && access(root.c_str(), R_OK | W_OK | X_OK) != 0) problem = root + ": " + strerror(errno);
  return problem;
}

void SysRootReset() {
  std::lock_guard lk(g_mu);
  g_root.clear();
  g_generation++;
}

void SysDbSchema(const char* sql) {
  std::lock_guard lk(g_mu);
  for (auto& s : Schemas())
    if (s == sql) return;
  Schemas().emplace_back(sql);
  g_schema_count.store(Schemas().size(), std::memory_order_release);
}

sqlite3* SysDb() {
  unsigned gen = g_generation.load();
  ThreadConn& t_conn = vx::t_conn;  // one look-up of the thread's connection
  // Asked for at every statement: an open connection of the current root
  // that has every schema answers at once.
  if (t_conn.db && t_conn.generation == gen &&
      t_conn.schemas_applied == g_schema_count.load(std::memory_order_acquire))
    return t_conn.db;
  if (t_conn.db && t_conn.generation != gen) t_conn.Close();
  if (!t_conn.db) {
    std::string path = SysRootDir() + "/system.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      if (db) sqlite3_close_v2(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, 30000);
    struct stat st;
    t_conn.file_known = stat(path.c_str(), &st) == 0;
    t_conn.dev = st.st_dev;
    t_conn.ino = st.st_ino;
    bool seen = false;
    {
      std::lock_guard lk(g_mu);
      seen = t_conn.file_known && g_applied.generation == gen && g_applied.dev == st.st_dev && g_applied.ino == st.st_ino;
    }
    // The journal mode stays with the file: set once by this process.
    sqlite3_exec(db, seen ? "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                          : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;",
                 nullptr, nullptr, nullptr);
    t_conn.db = db;
    t_conn.serial = ++g_connections;
    t_conn.generation = gen;
    t_conn.schemas_applied = 0;
  }
  std::vector<std::string> pending;
  size_t upTo = 0;
  {
    std::lock_guard lk(g_mu);
    auto& all = Schemas();
    if (t_conn.file_known && g_applied.generation == gen && g_applied.dev == t_conn.dev && g_applied.ino == t_conn.ino)
      t_conn.schemas_applied = std::max(t_conn.schemas_applied, std::min(g_applied.count, all.size()));
    if (t_conn.schemas_applied < all.size()) pending.assign(all.begin() + t_conn.schemas_applied, all.end());
    t_conn.schemas_applied = upTo = all.size();
  }
  if (pending.empty()) return t_conn.db;
  // A database brought up to all of these schemas before (by any process)
  // carries their fingerprint as its user version.
  const bool whole = pending.size() == upTo;
  const long long print = whole ? SchemaPrint(pending) : 0;
  bool applied = whole && UserVersion(t_conn.db) == print;
  if (!applied) {
    applied = true;
    for (auto& sql : pending) applied = ApplySchema(t_conn.db, sql) && applied;
    if (applied && whole)
      sqlite3_exec(t_conn.db, ("PRAGMA user_version=" + std::to_string(print)).c_str(), nullptr, nullptr, nullptr);
  }
  if (applied && t_conn.file_known) {
    std::lock_guard lk(g_mu);
    if (g_applied.generation != gen || g_applied.dev != t_conn.dev || g_applied.ino != t_conn.ino || g_applied.count < upTo)
      g_applied = AppliedSchemas{t_conn.dev, t_conn.ino, gen, upTo};
  }
  return t_conn.db;
}

SysDbStamp CurrentSysDbStamp() {
  sqlite3* db = SysDb();
  if (!db) return {};
  SysDbStamp s;
  s.connection = t_conn.serial;
  s.own_changes = static_cast<unsigned long long>(sqlite3_total_changes64(db));
  if (!t_conn.data_version && sqlite3_prepare_v3(db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT,
                                                 &t_conn.data_version, nullptr) != SQLITE_OK)
    return {};
  if (sqlite3_step(t_conn.data_version) == SQLITE_ROW)
    s.data_version = static_cast<unsigned long long>(sqlite3_column_int64(t_conn.data_version, 0));
  sqlite3_reset(t_conn.data_version);
  return s;
}

unsigned long long SysDbConnection() { return SysDb() ? t_conn.serial : 0; }

int SysDbErrorCode() { return t_conn.db ? (sqlite3_errcode(t_conn.db) & 0xFF) : SQLITE_CANTOPEN; }

void SysDbStep(const char* point) {
  const char* kill_at = getenv("VX_SYSDB_KILL_AT");
  if (kill_at && point && strcmp(kill_at, point) == 0) raise(SIGKILL);
}

SysDbTxn::SysDbTxn(bool write) {
  sqlite3* db = SysDb();
  ok_ = db && sqlite3_exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

SysDbTxn::~SysDbTxn() {
  if (ok_ && !done_) sqlite3_exec(SysDb(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SysDbTxn::Commit() {
  if (!ok_ || done_) return false;
  done_ = true;
  return sqlite3_exec(SysDb(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

SysStmt::SysStmt(const char* sql) {
  sqlite3* db = SysDb();
  if (!db) return;
  serial_ = t_conn.serial;
  sql_ = sql;
  auto it = t_conn.idle.find(sql_);
  if (it != t_conn.idle.end() && !it->second.empty()) {
    st_ = it->second.back();
    it->second.pop_back();
    return;
  }
  sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr);
}
SysStmt::~SysStmt() {
  if (!st_) return;
  // Kept for the next asker on the same connection, reset and unbound.
  if (t_conn.db && t_conn.serial == serial_ && sqlite3_db_handle(st_) == t_conn.db) {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    t_conn.idle[sql_].push_back(st_);
    return;
  }
  sqlite3_finalize(st_);
}
SysStmt& SysStmt::Bind(int i, long long v) {
  if (st_) sqlite3_bind_int64(st_, i, v);
  return *this;
}
SysStmt& SysStmt::Bind(int i, const std::string& s) {
  if (st_) sqlite3_bind_text(st_, i, s.data(), (int)s.size(), SQLITE_TRANSIENT);
  return *this;
}
SysStmt& SysStmt::BindBlob(int i, const void* p, int n) {
  if (st_) sqlite3_bind_blob(st_, i, n ? p : "", n, SQLITE_TRANSIENT);
  return *this;
}
SysStmt& SysStmt::BindNull(int i) {
  if (st_) sqlite3_bind_null(st_, i);
  return *this;
}
int SysStmt::Step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
void SysStmt::Reset() {
  if (st_) {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
}

}  // namespace vx

namespace vx {
namespace {
const bool kSettingsSchema =
    (SysDbSchema("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)"), true);
}

std::string SysSetting(const std::string& key, const std::string& dflt) {
  (void)kSettingsSchema;
  SysStmt q("SELECT value FROM settings WHERE key=?");
  q.Bind(1, key);
  if (q.Step() == SQLITE_ROW) return reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
  return dflt;
}

bool SetSysSetting(const std::string& key, const std::string& value) {
  SysStmt q("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  q.Bind(1, key).Bind(2, value);
  return q.Step() == SQLITE_DONE;
}

}  // namespace vx

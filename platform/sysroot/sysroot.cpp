#include "vx/sysroot.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sysdb.h"
#include "winerror.h"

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

// The database library keeps no count of its memory: a count it would take
// a lock for at every allocation, and nothing here reads.  Set as the
// library loads, before any connection (the library takes it only then).
const bool kNoMemoryCount = (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0), true);

// The database file that a connection of this process has already brought
// up to the first `count` schemas (under g_mu): a new connection (every
// thread has its own) to that same file skips them.
struct AppliedSchemas {
  dev_t dev = 0;
  ino_t ino = 0;
  unsigned generation = 0;
  size_t count = 0;
  bool wal = false;  // the file keeps a write-ahead log (set at its first opening here)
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

// Under a file-size limit (ulimit -f) no write may reach past the limit in
// any file, so a store log that grew up to it takes no further change, and
// no checkpoint can empty it while the database file itself is larger; on a
// disk that fills up the log cannot grow either.  The store's connections
// therefore open their logs through a file layer that keeps room back: the
// last part of the allowed size, and as much disk space set aside past
// every write's end (allocated to the log without growing it).  Ordinary
// writes stop short of it with a full disk, and the writes that end a job
// (queue it when its spooling is done, drop it when it failed) may use it.
constexpr long long kKeptLogRoom = 64 << 10;
thread_local int t_kept_room_users = 0;

struct LimitedLog {
  sqlite3_file base;
  sqlite3_file* real;  // the default file layer's file, just after this record
  int fd;              // the log opened again, to set disk space aside (-1: none)
};

sqlite3_file* RealOf(sqlite3_file* f) { return reinterpret_cast<LimitedLog*>(f)->real; }

int LogWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
  if (t_kept_room_users == 0) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        offset + n > static_cast<long long>(limit.rlim_cur) - kKeptLogRoom)
      return SQLITE_FULL;
    // A file system that cannot set space aside keeps none.
    const int fd = reinterpret_cast<LimitedLog*>(f)->fd;
    if (fd >= 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, offset + n, kKeptLogRoom) != 0 && errno == ENOSPC)
      return SQLITE_FULL;
  }
  sqlite3_file* real = RealOf(f);
  return real->pMethods->xWrite(real, data, n, offset);
}

const sqlite3_io_methods kLimitedLogMethods = {
    3,
    [](sqlite3_file* f) {
      auto* log = reinterpret_cast<LimitedLog*>(f);
      sqlite3_file* real = log->real;
      const int rc = real->pMethods->xClose(real);
      if (log->fd >= 0) close(log->fd);
      log->fd = -1;
      return rc;
    },
    [](sqlite3_file* f, void* data, int n, sqlite3_int64 offset) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xRead(real, data, n, offset);
    },
    LogWrite,
    [](sqlite3_file* f, sqlite3_int64 size) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xTruncate(real, size);
    },
    [](sqlite3_file* f, int flags) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xSync(real, flags);
    },
    [](sqlite3_file* f, sqlite3_int64* size) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xFileSize(real, size);
    },
    [](sqlite3_file* f, int level) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xLock(real, level);
    },
    [](sqlite3_file* f, int level) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xUnlock(real, level);
    },
    [](sqlite3_file* f, int* out) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xCheckReservedLock(real, out);
    },
    [](sqlite3_file* f, int op, void* arg) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xFileControl(real, op, arg);
    },
    [](sqlite3_file* f) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xSectorSize(real);
    },
    [](sqlite3_file* f) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xDeviceCharacteristics(real);
    },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xShmMap(real, region, size, extend, p);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xShmLock(real, offset, n, flags);
    },
    [](sqlite3_file* f) {
      sqlite3_file* real = RealOf(f);
      real->pMethods->xShmBarrier(real);
    },
    [](sqlite3_file* f, int drop) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xShmUnmap(real, drop);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, int n, void** p) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xFetch(real, offset, n, p);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
      sqlite3_file* real = RealOf(f);
      return real->pMethods->xUnfetch(real, offset, p);
    },
};

sqlite3_vfs* DefaultLayer(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

// The file layer of the store's connections: every file as the default
// layer opens it, the log with the room kept back.
sqlite3_vfs MakeStoreFileLayer() {
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  sqlite3_vfs v{};
  v.iVersion = 2;
  v.szOsFile = static_cast<int>(sizeof(LimitedLog)) + real->szOsFile;
  v.mxPathname = real->mxPathname;
  v.zName = "vx-store";
  v.pAppData = real;
  v.xOpen = [](sqlite3_vfs* self, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    sqlite3_vfs* real = DefaultLayer(self);
    if (!(flags & SQLITE_OPEN_WAL)) return real->xOpen(real, name, f, flags, out);
    auto* log = reinterpret_cast<LimitedLog*>(f);
    log->real = reinterpret_cast<sqlite3_file*>(log + 1);
    log->real->pMethods = nullptr;
    log->fd = -1;
    const int rc = real->xOpen(real, name, log->real, flags, out);
    log->base.pMethods = log->real->pMethods ? &kLimitedLogMethods : nullptr;
    // The log takes no lock of its own (the shared index holds them), so a
    // second descriptor of it releases none when it is closed.
    if (rc == SQLITE_OK && log->base.pMethods && name) log->fd = open(name, O_RDWR | O_CLOEXEC);
    return rc;
  };
  v.xDelete = [](sqlite3_vfs* self, const char* name, int sync) {
    return DefaultLayer(self)->xDelete(DefaultLayer(self), name, sync);
  };
  v.xAccess = [](sqlite3_vfs* self, const char* name, int flags, int* out) {
    return DefaultLayer(self)->xAccess(DefaultLayer(self), name, flags, out);
  };
  v.xFullPathname = [](sqlite3_vfs* self, const char* name, int n, char* out) {
    return DefaultLayer(self)->xFullPathname(DefaultLayer(self), name, n, out);
  };
  v.xDlOpen = [](sqlite3_vfs* self, const char* name) { return DefaultLayer(self)->xDlOpen(DefaultLayer(self), name); };
  v.xDlError = [](sqlite3_vfs* self, int n, char* out) { DefaultLayer(self)->xDlError(DefaultLayer(self), n, out); };
  v.xDlSym = [](sqlite3_vfs* self, void* lib, const char* sym) {
    return DefaultLayer(self)->xDlSym(DefaultLayer(self), lib, sym);
  };
  v.xDlClose = [](sqlite3_vfs* self, void* lib) { DefaultLayer(self)->xDlClose(DefaultLayer(self), lib); };
  v.xRandomness = [](sqlite3_vfs* self, int n, char* out) {
    return DefaultLayer(self)->xRandomness(DefaultLayer(self), n, out);
  };
  v.xSleep = [](sqlite3_vfs* self, int us) { return DefaultLayer(self)->xSleep(DefaultLayer(self), us); };
  v.xCurrentTime = [](sqlite3_vfs* self, double* out) {
    return DefaultLayer(self)->xCurrentTime(DefaultLayer(self), out);
  };
  v.xGetLastError = [](sqlite3_vfs* self, int n, char* out) {
    return DefaultLayer(self)->xGetLastError(DefaultLayer(self), n, out);
  };
  v.xCurrentTimeInt64 = [](sqlite3_vfs* self, sqlite3_int64* out) {
    return DefaultLayer(self)->xCurrentTimeInt64(DefaultLayer(self), out);
  };
  return v;
}

// Its name, registered at the first use (null when it cannot be: the
// default layer then serves).
const char* StoreFileLayer() {
  static sqlite3_vfs layer = MakeStoreFileLayer();
  static const bool registered = sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
  return registered ? layer.zName : nullptr;
}

struct ThreadConn {
  sqlite3* db = nullptr;
  unsigned generation = 0;
  size_t schemas_applied = 0;
  bool file_known = false;  // the database file's identity, taken at opening
  dev_t dev = 0;
  ino_t ino = 0;
  unsigned long long serial = 0;
  bool wal = false;           // the database keeps a write-ahead log
  bool wal_open = false;      // ... and this connection has opened it
  sqlite3_file* file = nullptr;  // the database file, once looked up
  sqlite3_stmt* data_version = nullptr;
  // BEGIN IMMEDIATE, BEGIN, COMMIT, ROLLBACK: prepared once per connection.
  sqlite3_stmt* txn[4] = {};
  // Statements prepared on this connection and given back, by their SQL:
  // the platform asks the same few questions again and again.
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle;
  void Close() {
    for (auto& [sql, list] : idle)
      for (sqlite3_stmt* st : list) sqlite3_finalize(st);
    idle.clear();
    if (data_version) sqlite3_finalize(data_version);
    data_version = nullptr;
    for (sqlite3_stmt*& st : txn) {
      if (st) sqlite3_finalize(st);
      st = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    wal = wal_open = false;
    file = nullptr;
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

namespace {

// Why the root's database (where there is one yet) cannot be used: it is
// no database or damaged, or cannot be read or written (a full disk, the
// file-size limit); empty when it can.
std::string DatabaseProblem(const std::string& root) {
  const std::string path = root + "/system.db";
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};  // made at its first use
  sqlite3* db = nullptr;
  std::string problem;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* check = nullptr;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 30000);
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  if (rc == SQLITE_ROW) {
    const auto* said = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    if (!said || std::strcmp(said, "ok") != 0) problem = path + " is damaged (" + (said ? said : "") + ")";
  } else if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
    problem = path + " is damaged (" + sqlite3_errstr(rc) + ")";
  } else {
    // The system's reason where the database library met one.
    const int e = db ? sqlite3_system_errno(db) : 0;
    problem = path + ": " + (e ? strerror(e) : sqlite3_errstr(rc));
  }
  sqlite3_finalize(check);
  sqlite3_close_v2(db);
  return problem;
}

}  // namespace

std::string SysRootProblem() {
  const std::string root = RootPath();
  std::string problem = MakeDirs(root);
  if (problem.empty() && access(root.c_str(), R_OK | W_OK | X_OK) != 0) problem = root + ": " + strerror(errno);
  if (problem.empty()) problem = DatabaseProblem(root);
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
    (void)kNoMemoryCount;
    std::string path = SysRootDir() + "/system.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        StoreFileLayer()) != SQLITE_OK) {
      if (db) sqlite3_close_v2(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, 30000);
    struct stat st;
    t_conn.file_known = stat(path.c_str(), &st) == 0;
    t_conn.dev = st.st_dev;
    t_conn.ino = st.st_ino;
    bool seen = false, wal = false;
    {
      std::lock_guard lk(g_mu);
      seen = t_conn.file_known && g_applied.generation == gen && g_applied.dev == st.st_dev && g_applied.ino == st.st_ino;
      wal = seen && g_applied.wal;
    }
    // The journal mode stays with the file: set once by this process.
    if (!seen) {
      sqlite3_exec(
          db, "PRAGMA journal_mode=WAL",
          [](void* out, int n, char** values, char**) {
            *static_cast<bool*>(out) = n == 1 && values[0] && strcmp(values[0], "wal") == 0;
            return 0;
          },
          &wal, nullptr);
      std::lock_guard lk(g_mu);
      if (t_conn.file_known &&
          (g_applied.generation != gen || g_applied.dev != st.st_dev || g_applied.ino != st.st_ino))
        g_applied = AppliedSchemas{st.st_dev, st.st_ino, gen, 0, wal};
    }
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    t_conn.wal = wal;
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
    if (g_applied.generation != gen || g_applied.dev != t_conn.dev || g_applied.ino != t_conn.ino)
      g_applied = AppliedSchemas{t_conn.dev, t_conn.ino, gen, upTo, t_conn.wal};
    else if (g_applied.count < upTo)
      g_applied.count = upTo;
  }
  return t_conn.db;
}

namespace {

// The header of the write-ahead log's shared index, as every connection to
// the file (of any process) sees it: a writer rewrites it at each commit
// (frame count, checksums, a counter) and when the log starts over (new
// salts), second copy first.  Two equal copies are a settled header.  Read
// without a lock, as the library's own readers do; false while a writer is
// half-way or when there is no index to read.
bool WalIndexHeader(ThreadConn& c, unsigned long long* print) {
  if (!c.wal || !c.wal_open) return false;
  if (!c.file && (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_FILE_POINTER, &c.file) != SQLITE_OK || !c.file))
    return false;
  const sqlite3_io_methods* m = c.file->pMethods;
  if (!m || m->iVersion < 2 || !m->xShmMap) return false;
  void volatile* region = nullptr;
  // The first region is mapped already: the connection has the log open.
  if (m->xShmMap(c.file, 0, 32768, 0, &region) != SQLITE_OK || !region) return false;
  // 48 bytes a copy, read as words (the region starts on a page).
  constexpr size_t kWords = 6;
  uint64_t first[kWords], second[kWords];
  const uint64_t* h = const_cast<const uint64_t*>(static_cast<const volatile uint64_t*>(region));
  for (size_t i = 0; i < kWords; i++) first[i] = __atomic_load_n(h + i, __ATOMIC_RELAXED);
  std::atomic_thread_fence(std::memory_order_acquire);
  for (size_t i = 0; i < kWords; i++) second[i] = __atomic_load_n(h + kWords + i, __ATOMIC_RELAXED);
  if (std::memcmp(first, second, sizeof first) != 0) return false;
  if (reinterpret_cast<const unsigned char*>(first)[12] == 0) return false;  // byte 12: initialised
  uint64_t x = 14695981039346656037ull;
  for (uint64_t w : first) x = (x ^ w) * 1099511628211ull ^ (x >> 29);
  // The top bit keeps these apart from the library's own change counts.
  *print = x | (1ull << 63);
  return true;
}

}  // namespace

SysDbStamp CurrentSysDbStamp() {
  sqlite3* db = SysDb();
  if (!db) return {};
  ThreadConn& c = t_conn;
  SysDbStamp s;
  s.connection = c.serial;
  s.own_changes = static_cast<unsigned long long>(sqlite3_total_changes64(db));
  // Outside a transaction the next read sees the newest commit, the one the
  // log's index names; inside one the reads keep an older view, which only
  // the library's data version tells.
  if (sqlite3_txn_state(db, nullptr) == SQLITE_TXN_NONE && WalIndexHeader(c, &s.data_version)) return s;
  if (!c.data_version && sqlite3_prepare_v3(db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT,
                                            &c.data_version, nullptr) != SQLITE_OK)
    return {};
  if (sqlite3_step(c.data_version) == SQLITE_ROW) {
    s.data_version = static_cast<unsigned long long>(sqlite3_column_int64(c.data_version, 0));
    // Reading the version has opened the log's index, if the file keeps one.
    c.wal_open = true;
  }
  sqlite3_reset(c.data_version);
  return s;
}

bool SysDbKept::Holds(bool* keep) {
  sqlite3* db = SysDb();
  const SysDbStamp now = db && sqlite3_get_autocommit(db) ? CurrentSysDbStamp() : SysDbStamp{};
  *keep = now.connection != 0;
  if (*keep && now == stamp) return true;
  stamp = now;
  return false;
}

unsigned long long SysDbConnection() { return SysDb() ? t_conn.serial : 0; }

int SysDbErrorCode() { return t_conn.db ? (sqlite3_errcode(t_conn.db) & 0xFF) : SQLITE_CANTOPEN; }

DWORD SysDbError() {
  switch (SysDbErrorCode()) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ERROR_FILE_CORRUPT;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_READONLY: return ERROR_ACCESS_DENIED;
    case SQLITE_IOERR:
      // A write past the file-size limit fails as one to a full disk does.
      switch (sqlite3_system_errno(t_conn.db)) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ERROR_DISK_FULL;
        case EACCES:
        case EPERM:
        case EROFS: return ERROR_ACCESS_DENIED;
        default: return ERROR_NOT_READY;
      }
    default: return ERROR_NOT_READY;
  }
}

void SysDbStep(const char* point) {
  const char* kill_at = getenv("VX_SYSDB_KILL_AT");
  if (kill_at && point && strcmp(kill_at, point) == 0) raise(SIGKILL);
}

namespace {

// Runs one of the transaction statements, prepared once per connection.
bool RunTxnStatement(int which) {
  static const char* const kSql[] = {"BEGIN IMMEDIATE", "BEGIN", "COMMIT", "ROLLBACK"};
  sqlite3* db = SysDb();
  if (!db) return false;
  sqlite3_stmt*& st = t_conn.txn[which];
  if (!st && sqlite3_prepare_v3(db, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    st = nullptr;
    return false;
  }
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE;
}

}  // namespace

SysDbTxn::SysDbTxn(bool write) { ok_ = RunTxnStatement(write ? 0 : 1); }

SysDbTxn::~SysDbTxn() {
  if (ok_ && !done_) RunTxnStatement(3);
}

bool SysDbTxn::Commit() {
  if (!ok_ || done_) return false;
  done_ = true;
  return RunTxnStatement(2);
}

SysDbKeptRoom::SysDbKeptRoom() { ++t_kept_room_users; }
SysDbKeptRoom::~SysDbKeptRoom() { --t_kept_room_users; }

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
  // Settings are asked for again and again (user and computer names at
  // every spooler call): those read are kept while nothing in the database
  // changed, outside transactions (whose writes may be rolled back).
  thread_local struct {
    SysDbKept kept;
    std::unordered_map<std::string, std::optional<std::string>> values;
  } t_read;
  bool keep = false;
  if (!t_read.kept.Holds(&keep)) t_read.values.clear();
  if (keep)
    if (auto it = t_read.values.find(key); it != t_read.values.end()) return it->second ? *it->second : dflt;
  SysStmt q("SELECT value FROM settings WHERE key=?");
  q.Bind(1, key);
  const int rc = q.Step();
  std::optional<std::string> value;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(q.get(), 0);
    value.emplace(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (keep && (rc == SQLITE_ROW || rc == SQLITE_DONE)) t_read.values[key] = value;
  return value ? *value : dflt;
}

bool SetSysSetting(const std::string& key, const std::string& value) {
  SysStmt q("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  q.Bind(1, key).Bind(2, value);
  return q.Step() == SQLITE_DONE;
}

}  // namespace vx

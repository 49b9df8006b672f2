// The registry, kept in the system root's database so that every process
// using the root sees one registry.  Keys form a tree of rows; names are
// compared in upper case (ASCII) and kept as written.  Each change is one
// transaction, so a process killed half-way leaves no half-made change.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "../sysroot/sysdb.h"
#include "errhandlingapi.h"
#include "processenv.h"
#include "vx/security.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "winerror.h"
#include "winreg.h"

namespace vx::reg {
namespace {

// The two hives everything else hangs from.
constexpr int64_t kMachine = 1;
constexpr int64_t kUsers = 2;
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

const bool kSchema = (SysDbSchema(R"(
CREATE TABLE IF NOT EXISTS reg_keys(
  id INTEGER PRIMARY KEY,
  parent INTEGER REFERENCES reg_keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  class TEXT NOT NULL DEFAULT '',
  written INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_child ON reg_keys(parent, fold);
CREATE TABLE IF NOT EXISTS reg_values(
  key INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS reg_values_name ON reg_values(key, fold);
CREATE INDEX IF NOT EXISTS reg_values_order ON reg_values(key);
INSERT OR IGNORE INTO reg_keys(id, parent, name, fold) VALUES(1, NULL, 'MACHINE', 'MACHINE'), (2, NULL, 'USER', 'USER');
)"),
                      true);

// The error of a failed store call, read right after it: a damaged database
// is corruption, anything else a failed read or write.
LONG IoError() {
  const int rc = SysDbErrorCode();
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB ? ERROR_REGISTRY_CORRUPT : ERROR_REGISTRY_IO_FAILED;
}

std::string Fold(std::u16string_view s) {
  std::u16string up(s);
  for (auto& c : up)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return ToUtf8(up);
}

int64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + 116444736000000000LL;
}

void ToFileTime(int64_t t, PFILETIME ft) {
  if (!ft) return;
  ft->dwLowDateTime = static_cast<DWORD>(t);
  ft->dwHighDateTime = static_cast<DWORD>(uint64_t(t) >> 32);
}

std::u16string Text(sqlite3_stmt* st, int col) {
  const unsigned char* p = sqlite3_column_text(st, col);
  return p ? FromUtf8(reinterpret_cast<const char*>(p)) : std::u16string();
}

// Prepared statements of the calling thread's connection, kept for reuse:
// preparing costs more than most registry calls.  A statement already in use
// (a nested call with the same text) gets a fresh one.
class Stmt {
 public:
  explicit Stmt(const std::string& sql) {
    Cache& c = C();
    sqlite3* db = SysDb();
    if (!db) return;
    if (db != c.db) {
      c.Clear();
      c.db = db;
    }
    auto it = c.map.find(sql);
    if (it != c.map.end() && !it->second.busy) {
      entry_ = &it->second;
      entry_->busy = true;
      st_ = entry_->st;
      return;
    }
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) {
      st_ = nullptr;
      return;
    }
    if (it == c.map.end()) {
      entry_ = &c.map[sql];
      entry_->st = st_;
      entry_->busy = true;
    }
  }
  ~Stmt() {
    if (!st_) return;
    if (entry_) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
      entry_->busy = false;
    } else {
      sqlite3_finalize(st_);
    }
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  sqlite3_stmt* get() const { return st_; }
  Stmt& Bind(int i, long long v) {
    if (st_) sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Stmt& Bind(int i, const std::string& s) {
    if (st_) sqlite3_bind_text(st_, i, s.data(), (int)s.size(), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& BindBlob(int i, const void* p, int n) {
    if (st_) sqlite3_bind_blob(st_, i, n ? p : "", n, SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }

 private:
  struct Entry {
    sqlite3_stmt* st = nullptr;
    bool busy = false;
  };
  struct Cache {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, Entry> map;
    void Clear() {
      for (auto& [sql, e] : map) sqlite3_finalize(e.st);
      map.clear();
    }
    ~Cache() { Clear(); }
  };
  static Cache& C() {
    thread_local Cache c;
    return c;
  }
  sqlite3_stmt* st_ = nullptr;
  Entry* entry_ = nullptr;
};

// Several reads as one read transaction, so the database is locked and
// unlocked once for all of them (inside a caller's transaction: nothing to do).
class Reading {
 public:
  Reading() {
    sqlite3* db = SysDb();
    own_ = db && sqlite3_get_autocommit(db) && Stmt("BEGIN").Step() == SQLITE_DONE;
  }
  ~Reading() { End(); }
  void End() {
    if (own_) Stmt("COMMIT").Step();
    own_ = false;
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

 private:
  bool own_ = false;
};

// A change on the calling thread's connection: its own transaction, or a
// savepoint inside one the caller already holds.
class Change {
 public:
  Change() {
    sqlite3* db = SysDb();
    if (!db) return;
    if (sqlite3_get_autocommit(db)) {
      own_ = std::make_unique<SysDbTxn>(true);
      ok_ = own_->ok();
    } else {
      ok_ = sqlite3_exec(db, "SAVEPOINT reg_change", nullptr, nullptr, nullptr) == SQLITE_OK;
      nested_ = ok_;
    }
  }
  ~Change() {
    if (nested_ && !done_)
      sqlite3_exec(SysDb(), "ROLLBACK TO reg_change; RELEASE reg_change", nullptr, nullptr, nullptr);
  }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;
  bool ok() const { return ok_; }
  bool Commit() {
    done_ = true;
    if (own_) return own_->Commit();
    return sqlite3_exec(SysDb(), "RELEASE reg_change", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

 private:
  std::unique_ptr<SysDbTxn> own_;
  bool ok_ = false;
  bool nested_ = false;
  bool done_ = false;
};

// Open key handles of this process.
struct Handle {
  int64_t key;
  REGSAM access;
  std::string root;  // the system root it was opened in
};
struct Table {
  std::mutex mu;
  std::unordered_map<uintptr_t, Handle> map;
  uintptr_t next = 0x20000000;
};
Table& T() {
  static Table* t = new Table;
  return *t;
}

bool IsPredefined(HKEY h) {
  auto v = reinterpret_cast<uintptr_t>(h);
  return v >= reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT) && v <= reinterpret_cast<uintptr_t>(HKEY_CURRENT_CONFIG);
}

REGSAM Normalize(REGSAM sam) {
  if (sam & GENERIC_READ) sam |= KEY_READ;
  if (sam & GENERIC_WRITE) sam |= KEY_WRITE;
  if (sam & GENERIC_EXECUTE) sam |= KEY_EXECUTE;
  if (sam & (GENERIC_ALL | MAXIMUM_ALLOWED)) sam |= KEY_ALL_ACCESS;
  return sam;
}

// ERROR_SUCCESS when the key is there, ERROR_KEY_DELETED when it is not, or
// the store's error.
LONG KeyState(int64_t key) {
  Stmt q("SELECT 1 FROM reg_keys WHERE id=?");
  q.Bind(1, (long long)key);
  int rc = q.Step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : IoError();
}

// The answer `if_there` for a key that is there, else why it is not.
LONG AnswerFor(int64_t key, LONG if_there) {
  LONG e = KeyState(key);
  return e ? e : if_there;
}

// Splits a key path into its names.  Empty names (a leading or doubled
// backslash) are refused; one trailing backslash is allowed.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string_view>* parts) {
  while (!path.empty()) {
    size_t cut = path.find(u'\\');
    std::u16string_view name = path.substr(0, cut);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
    parts->push_back(name);
    if (cut == std::u16string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return ERROR_SUCCESS;
}

// The key `path` below `start`; with `create`, missing keys are made (the
// caller holds a Change) and *created tells whether the last one was new.
LONG Walk(int64_t start, std::u16string_view path, bool create, std::u16string_view cls, int64_t* out,
          bool* created = nullptr) {
  std::vector<std::u16string_view> parts;
  if (LONG rc = SplitPath(path, &parts)) return rc;
  int64_t cur = start;
  if (created) *created = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    Stmt q("SELECT id FROM reg_keys WHERE parent=? AND fold=?");
    q.Bind(1, (long long)cur).Bind(2, Fold(parts[i]));
    int rc = q.Step();
    if (rc == SQLITE_ROW) {
      cur = sqlite3_column_int64(q.get(), 0);
      continue;
    }
    if (rc != SQLITE_DONE) return IoError();
    if (!create) return ERROR_FILE_NOT_FOUND;
    Stmt ins("INSERT INTO reg_keys(parent, name, fold, class, written) VALUES(?, ?, ?, ?, ?)");
    ins.Bind(1, (long long)cur)
        .Bind(2, ToUtf8(parts[i]))
        .Bind(3, Fold(parts[i]))
        .Bind(4, i + 1 == parts.size() ? ToUtf8(cls) : std::string())
        .Bind(5, (long long)Now());
    if (ins.Step() != SQLITE_DONE) return IoError();
    cur = sqlite3_last_insert_rowid(SysDb());
    if (created && i + 1 == parts.size()) *created = true;
  }
  *out = cur;
  return ERROR_SUCCESS;
}

// Deletions in this process; a cached predefined key older than the last
// deletion is looked up again.
std::atomic<unsigned> g_deletions{0};

// The keys behind HKEY_CURRENT_USER, HKEY_CLASSES_ROOT and
// HKEY_CURRENT_CONFIG, per thread, system root and current user.
struct PredefinedCache {
  std::string root;
  unsigned deletions = 0;
  unsigned user = 0;
  int64_t ids[6] = {};
};
thread_local PredefinedCache t_predefined;

// The key behind a predefined handle, made on first use.
LONG PredefinedKey(HKEY h, int64_t* out) {
  std::u16string path;
  int64_t base = kMachine;
  if (h == HKEY_LOCAL_MACHINE) {
    *out = kMachine;
    return ERROR_SUCCESS;
  }
  if (h == HKEY_USERS) {
    *out = kUsers;
    return ERROR_SUCCESS;
  }
  const size_t slot = reinterpret_cast<uintptr_t>(h) - reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT);
  std::string root = SysRootDir();
  PredefinedCache& cache = t_predefined;
  if (cache.root != root || cache.deletions != g_deletions.load() || cache.user != CurrentUserGeneration()) {
    cache = PredefinedCache{root, g_deletions.load(), CurrentUserGeneration(), {}};
  }
  if (cache.ids[slot]) {
    *out = cache.ids[slot];
    return ERROR_SUCCESS;
  }
  if (h == HKEY_CURRENT_USER) {
    base = kUsers;
    path = FromUtf8(CurrentUserSidText());
  } else if (h == HKEY_CLASSES_ROOT) {
    path = u"Software\\Classes";
  } else if (h == HKEY_CURRENT_CONFIG) {
    path = u"System\\CurrentControlSet\\Hardware Profiles\\Current";
  } else {
    return ERROR_INVALID_HANDLE;
  }
  LONG rc = Walk(base, path, false, {}, out);
  if (rc == ERROR_FILE_NOT_FOUND) {
    Change c;
    if (!c.ok()) return IoError();
    rc = Walk(base, path, true, {}, out);
    if (rc == ERROR_SUCCESS && !c.Commit()) rc = IoError();
  }
  // Inside a caller's transaction the key may yet be rolled back: not kept.
  if (rc == ERROR_SUCCESS && sqlite3_get_autocommit(SysDb())) cache.ids[slot] = *out;
  return rc;
}

// The key of a handle, if the handle grants `need`.
LONG Resolve(HKEY h, REGSAM need, int64_t* key) {
  (void)kSchema;
  if (IsPredefined(h)) return PredefinedKey(h, key);
  Handle found;
  {
    auto& t = T();
    std::lock_guard lk(t.mu);
    auto it = t.map.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.map.end()) return ERROR_INVALID_HANDLE;
    found = it->second;
  }
  if (found.root != SysRootDir()) return ERROR_INVALID_HANDLE;
  if ((found.access & need) != need) return ERROR_ACCESS_DENIED;
  *key = found.key;
  return ERROR_SUCCESS;
}

HKEY NewHandle(int64_t key, REGSAM access) {
  auto& t = T();
  std::string root = SysRootDir();
  std::lock_guard lk(t.mu);
  uintptr_t v = t.next;
  t.next += 4;
  t.map.emplace(v, Handle{key, Normalize(access), std::move(root)});
  return reinterpret_cast<HKEY>(v);
}

LONG Touch(int64_t key) {
  Stmt q("UPDATE reg_keys SET written=? WHERE id=?");
  q.Bind(1, (long long)Now()).Bind(2, (long long)key);
  return q.Step() == SQLITE_DONE ? ERROR_SUCCESS : IoError();
}

// Copies `s` and a terminator into buf of *cch characters; ERROR_MORE_DATA
// when it does not fit.  *cch answers the length without the terminator.
LONG PutName(const std::u16string& s, LPWSTR buf, LPDWORD cch) {
  if (!buf || !cch) return ERROR_INVALID_PARAMETER;
  if (*cch < s.size() + 1) return ERROR_MORE_DATA;
  s.copy(buf, s.size());
  buf[s.size()] = 0;
  *cch = static_cast<DWORD>(s.size());
  return ERROR_SUCCESS;
}

// Answers value data the way the query functions do: sizes always, the
// bytes when the buffer holds them all.
LONG PutData(const void* data, DWORD size, LPBYTE buf, LPDWORD cb) {
  if (!buf) {
    if (cb) *cb = size;
    return ERROR_SUCCESS;
  }
  if (!cb) return ERROR_INVALID_PARAMETER;
  if (*cb < size) {
    *cb = size;
    return ERROR_MORE_DATA;
  }
  if (size) memcpy(buf, data, size);
  *cb = size;
  return ERROR_SUCCESS;
}

// Deletes every key below `key` with their values.
LONG DeleteBelow(int64_t key) {
  static const char* kBelow =
      "WITH RECURSIVE below(id) AS (SELECT id FROM reg_keys WHERE parent=?1 "
      "UNION ALL SELECT k.id FROM reg_keys k JOIN below b ON k.parent=b.id) ";
  Stmt vals((std::string(kBelow) + "DELETE FROM reg_values WHERE key IN below").c_str());
  vals.Bind(1, (long long)key);
  if (vals.Step() != SQLITE_DONE) return IoError();
  Stmt keys((std::string(kBelow) + "DELETE FROM reg_keys WHERE id IN below").c_str());
  keys.Bind(1, (long long)key);
  return keys.Step() == SQLITE_DONE ? ERROR_SUCCESS : IoError();
}

LONG DeleteKeyRow(int64_t key) {
  Stmt vals("DELETE FROM reg_values WHERE key=?");
  vals.Bind(1, (long long)key);
  Stmt k("DELETE FROM reg_keys WHERE id=?");
  k.Bind(1, (long long)key);
  return vals.Step() == SQLITE_DONE && k.Step() == SQLITE_DONE ? ERROR_SUCCESS : IoError();
}

int64_t ParentOf(int64_t key) {
  Stmt q("SELECT parent FROM reg_keys WHERE id=?");
  q.Bind(1, (long long)key);
  return q.Step() == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
}

std::u16string_view View(LPCWSTR s) { return WView(s); }

// Where the calling thread's last enumeration of a key stopped.  Callers walk
// indexes 0, 1, 2, ...; each step continues from the row of the step before
// (found through an index), so a step costs the same whatever its index.  The
// position is trusted only while the database is unchanged; otherwise the
// step counts rows from the start as a fresh walk does.
struct EnumCursor {
  vx::SysDbStamp stamp;
  int64_t key = 0;
  DWORD index = 0;
  int64_t rowid = 0;  // values: the row answered at `index`
  std::string fold;   // subkeys: the folded name answered at `index`
};
thread_local EnumCursor t_value_cursor, t_key_cursor;

// The cursor's position if it can serve step `index` of `key`: the row of
// the same index (asked again, e.g. after ERROR_MORE_DATA) or of the one
// before.  `same` tells which.
bool CursorServes(const EnumCursor& c, int64_t key, DWORD index, const vx::SysDbStamp& now, bool* same) {
  if (!now.connection || c.stamp != now || c.key != key) return false;
  if (index == c.index) {
    *same = true;
    return true;
  }
  if (index == c.index + 1 && c.index != 0xFFFFFFFF) {
    *same = false;
    return true;
  }
  return false;
}

}  // namespace
}  // namespace vx::reg

using namespace vx::reg;

extern "C" LSTATUS WINAPI RegOpenKeyExW(HKEY h, LPCWSTR sub, DWORD, REGSAM sam, PHKEY out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  int64_t start, key;
  if (LONG rc = Resolve(h, 0, &start)) return rc;
  Reading reading;
  if (LONG rc = Walk(start, View(sub), false, {}, &key)) return rc;
  if (LONG gone = KeyState(key)) return gone;
  reading.End();
  *out = vx::reg::NewHandle(key, sam);
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegCreateKeyExW(HKEY h, LPCWSTR sub, DWORD, LPWSTR cls, DWORD, REGSAM sam,
                                          const LPSECURITY_ATTRIBUTES, PHKEY out, LPDWORD disposition) {
  if (!out || !sub) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  int64_t start, key;
  if (LONG rc = Resolve(h, 0, &start)) return rc;
  Reading reading;
  LONG rc = Walk(start, View(sub), false, {}, &key);
  if (rc == ERROR_SUCCESS) rc = KeyState(key);
  reading.End();
  bool created = false;
  if (rc == ERROR_FILE_NOT_FOUND) {
    // Making keys needs the right to make them below this handle.
    int64_t ignored;
    if (LONG arc = Resolve(h, KEY_CREATE_SUB_KEY, &ignored)) return arc;
    Change c;
    if (!c.ok()) return IoError();
    if (LONG gone = KeyState(start)) return gone;
    rc = Walk(start, View(sub), true, View(cls), &key, &created);
    if (rc == ERROR_SUCCESS && !c.Commit()) rc = IoError();
  }
  if (rc) return rc;
  *out = vx::reg::NewHandle(key, sam);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegCreateKeyW(HKEY h, LPCWSTR sub, PHKEY out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  if (!sub || !*sub) {
    int64_t key;
    if (LONG rc = Resolve(h, 0, &key)) return rc;
    *out = h;
    return ERROR_SUCCESS;
  }
  return RegCreateKeyExW(h, sub, 0, nullptr, 0, MAXIMUM_ALLOWED, nullptr, out, nullptr);
}

extern "C" LSTATUS WINAPI RegCloseKey(HKEY h) {
  if (IsPredefined(h)) return ERROR_SUCCESS;
  auto& t = T();
  std::lock_guard lk(t.mu);
  return t.map.erase(reinterpret_cast<uintptr_t>(h)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

extern "C" LSTATUS WINAPI RegFlushKey(HKEY h) {
  int64_t key;
  if (LONG rc = Resolve(h, 0, &key)) return rc;
  // Commits are already in the database's log; this moves them into the file.
  sqlite3_wal_checkpoint_v2(vx::SysDb(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegSetValueExW(HKEY h, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD cb) {
  int64_t key;
  if (LONG rc = Resolve(h, KEY_SET_VALUE, &key)) return rc;
  std::u16string_view n = View(name);
  if (n.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  if (!data && cb) return ERROR_NOACCESS;
  if (cb > 0x7FFFFFFF) return ERROR_INVALID_PARAMETER;
  Change c;
  if (!c.ok()) return IoError();
  if (LONG gone = KeyState(key)) return gone;
  Stmt q(
      "INSERT INTO reg_values(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?) "
      "ON CONFLICT(key, fold) DO UPDATE SET name=excluded.name, type=excluded.type, data=excluded.data");
  q.Bind(1, (long long)key).Bind(2, vx::ToUtf8(n)).Bind(3, Fold(n)).Bind(4, (long long)type).BindBlob(5, data, (int)cb);
  if (q.Step() != SQLITE_DONE || Touch(key) || !c.Commit()) return IoError();
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegQueryValueExW(HKEY h, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                           LPDWORD cb) {
  if (reserved || (data && !cb)) return ERROR_INVALID_PARAMETER;
  int64_t key;
  if (LONG rc = Resolve(h, KEY_QUERY_VALUE, &key)) return rc;
  Stmt q("SELECT type, data FROM reg_values WHERE key=? AND fold=?");
  q.Bind(1, (long long)key).Bind(2, Fold(View(name)));
  int step = q.Step();
  if (step != SQLITE_ROW) {
    if (step != SQLITE_DONE) return IoError();
    return AnswerFor(key, ERROR_FILE_NOT_FOUND);
  }
  if (type) *type = static_cast<DWORD>(sqlite3_column_int64(q.get(), 0));
  const void* blob = sqlite3_column_blob(q.get(), 1);
  DWORD size = static_cast<DWORD>(sqlite3_column_bytes(q.get(), 1));
  return PutData(blob, size, data, cb);
}

extern "C" LSTATUS WINAPI RegGetValueW(HKEY h, LPCWSTR sub, LPCWSTR value, DWORD flags, LPDWORD type_out, PVOID data,
                                       LPDWORD cb) {
  const DWORD types = flags & RRF_RT_ANY;
  if (!types || (data && !cb) ||
      (types != RRF_RT_ANY && (types & RRF_RT_REG_EXPAND_SZ) && !(flags & RRF_NOEXPAND)))
    return ERROR_INVALID_PARAMETER;
  const DWORD buf_size = (data && cb) ? *cb : 0;
  auto fail = [&](LONG rc) {
    if ((flags & RRF_ZEROONFAILURE) && data && buf_size) memset(data, 0, buf_size);
    return rc;
  };
  HKEY opened = nullptr;
  if (sub && *sub) {
    if (LONG rc = RegOpenKeyExW(h, sub, 0, KEY_QUERY_VALUE, &opened)) return fail(rc);
    h = opened;
  }
  struct Closer {
    HKEY k;
    ~Closer() {
      if (k) RegCloseKey(k);
    }
  } closer{opened};

  DWORD type = 0, size = 0;
  if (LONG rc = RegQueryValueExW(h, value, nullptr, &type, nullptr, &size)) return fail(rc);
  std::vector<BYTE> raw(size);
  if (LONG rc = RegQueryValueExW(h, value, nullptr, &type, raw.data(), &size)) return fail(rc);
  raw.resize(size);

  const bool is_string = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
  if (is_string) {
    // Strings are answered terminated (a multi-string with its final empty
    // string), whether or not they were stored that way.
    if (raw.size() % 2) raw.push_back(0);
    auto ends_with_nul = [&] { return raw.size() >= 2 && raw[raw.size() - 1] == 0 && raw[raw.size() - 2] == 0; };
    if (!ends_with_nul()) raw.insert(raw.end(), {0, 0});
    if (type == REG_MULTI_SZ && (raw.size() < 4 || raw[raw.size() - 3] != 0 || raw[raw.size() - 4] != 0))
      raw.insert(raw.end(), {0, 0});
  }
  if (type == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)) {
    std::u16string src(reinterpret_cast<const char16_t*>(raw.data()), raw.size() / 2);
    DWORD need = ExpandEnvironmentStringsW(src.c_str(), nullptr, 0);
    std::u16string dst(need ? need : 1, u'\0');
    DWORD got = need ? ExpandEnvironmentStringsW(src.c_str(), dst.data(), need) : 0;
    if (!got || got > need) return fail(ERROR_REGISTRY_IO_FAILED);
    raw.assign(reinterpret_cast<const BYTE*>(dst.data()), reinterpret_cast<const BYTE*>(dst.data()) + got * 2);
    type = REG_SZ;
  }

  DWORD bit = 0;
  switch (type) {
    case REG_NONE: bit = RRF_RT_REG_NONE; break;
    case REG_SZ: bit = RRF_RT_REG_SZ; break;
    case REG_EXPAND_SZ: bit = RRF_RT_REG_EXPAND_SZ; break;
    case REG_BINARY: bit = RRF_RT_REG_BINARY; break;
    case REG_DWORD: bit = RRF_RT_REG_DWORD; break;
    case REG_MULTI_SZ: bit = RRF_RT_REG_MULTI_SZ; break;
    case REG_QWORD: bit = RRF_RT_REG_QWORD; break;
    default: bit = 0; break;
  }
  if (types != RRF_RT_ANY) {
    if (!(types & bit)) return fail(ERROR_UNSUPPORTED_TYPE);
    // Asked for a DWORD or QWORD, REG_BINARY data counts only with that size.
    if (type == REG_BINARY && (types & (RRF_RT_REG_DWORD | RRF_RT_REG_QWORD))) {
      bool fits = ((types & RRF_RT_REG_DWORD) && raw.size() == 4) || ((types & RRF_RT_REG_QWORD) && raw.size() == 8);
      if (!fits) return fail(ERROR_DATATYPE_MISMATCH);
    }
  }
  if (type_out) *type_out = type;
  LONG rc = PutData(raw.data(), static_cast<DWORD>(raw.size()), static_cast<LPBYTE>(data), cb);
  return rc == ERROR_SUCCESS ? rc : fail(rc);
}

extern "C" LSTATUS WINAPI RegDeleteValueW(HKEY h, LPCWSTR name) {
  int64_t key;
  if (LONG rc = Resolve(h, KEY_SET_VALUE, &key)) return rc;
  Change c;
  if (!c.ok()) return IoError();
  Stmt q("DELETE FROM reg_values WHERE key=? AND fold=?");
  q.Bind(1, (long long)key).Bind(2, Fold(View(name)));
  if (q.Step() != SQLITE_DONE) return IoError();
  if (sqlite3_changes(vx::SysDb()) == 0) return AnswerFor(key, ERROR_FILE_NOT_FOUND);
  if (Touch(key) || !c.Commit()) return IoError();
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegDeleteKeyExW(HKEY h, LPCWSTR sub, REGSAM, DWORD) {
  if (!sub) return ERROR_INVALID_PARAMETER;
  int64_t start, key;
  if (LONG rc = Resolve(h, 0, &start)) return rc;
  Change c;
  if (!c.ok()) return IoError();
  if (LONG rc = Walk(start, View(sub), false, {}, &key)) return rc;
  if (key == kMachine || key == kUsers) return ERROR_ACCESS_DENIED;
  if (LONG gone = KeyState(key)) return gone;
  // A key with subkeys is not deleted.
  Stmt kids("SELECT 1 FROM reg_keys WHERE parent=? LIMIT 1");
  kids.Bind(1, (long long)key);
  if (kids.Step() == SQLITE_ROW) return ERROR_ACCESS_DENIED;
  int64_t parent = ParentOf(key);
  g_deletions++;
  if (DeleteKeyRow(key) || Touch(parent) || !c.Commit()) return IoError();
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegDeleteKeyW(HKEY h, LPCWSTR sub) { return RegDeleteKeyExW(h, sub, 0, 0); }

extern "C" LSTATUS WINAPI RegDeleteTreeW(HKEY h, LPCWSTR sub) {
  const bool self = !sub || !*sub;
  int64_t start, key;
  if (LONG rc = Resolve(h, self ? (DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE) : 0, &start)) return rc;
  Change c;
  if (!c.ok()) return IoError();
  if (LONG rc = Walk(start, View(sub), false, {}, &key)) return rc;
  if (LONG gone = KeyState(key)) return gone;
  if (!self && (key == kMachine || key == kUsers)) return ERROR_ACCESS_DENIED;
  g_deletions++;
  if (DeleteBelow(key)) return IoError();
  if (self) {
    // The key stays, emptied of subkeys and values.
    Stmt vals("DELETE FROM reg_values WHERE key=?");
    vals.Bind(1, (long long)key);
    if (vals.Step() != SQLITE_DONE || Touch(key)) return IoError();
  } else {
    int64_t parent = ParentOf(key);
    if (DeleteKeyRow(key) || Touch(parent)) return IoError();
  }
  return c.Commit() ? ERROR_SUCCESS : IoError();
}

extern "C" LSTATUS WINAPI RegEnumKeyExW(HKEY h, DWORD index, LPWSTR name, LPDWORD cch, LPDWORD reserved, LPWSTR cls,
                                        LPDWORD cch_class, PFILETIME written) {
  if (!name || !cch || reserved || (cls && !cch_class)) return ERROR_INVALID_PARAMETER;
  int64_t key;
  if (LONG rc = Resolve(h, KEY_ENUMERATE_SUB_KEYS, &key)) return rc;
  // Subkeys come in the order of their upper-case names.
  const vx::SysDbStamp now = vx::CurrentSysDbStamp();
  bool same = false;
  std::unique_ptr<Stmt> owned;
  if (CursorServes(t_key_cursor, key, index, now, &same)) {
    owned = std::make_unique<Stmt>(same ? "SELECT name, class, written, fold FROM reg_keys WHERE parent=? AND fold>=? "
                                          "ORDER BY fold LIMIT 1"
                                        : "SELECT name, class, written, fold FROM reg_keys WHERE parent=? AND fold>? "
                                          "ORDER BY fold LIMIT 1");
    owned->Bind(1, (long long)key).Bind(2, t_key_cursor.fold);
  } else {
    owned = std::make_unique<Stmt>(
        "SELECT name, class, written, fold FROM reg_keys WHERE parent=? ORDER BY fold LIMIT 1 OFFSET ?");
    owned->Bind(1, (long long)key).Bind(2, (long long)index);
  }
  Stmt& q = *owned;
  int step = q.Step();
  if (step != SQLITE_ROW) {
    t_key_cursor = EnumCursor{};
    if (step != SQLITE_DONE) return IoError();
    return AnswerFor(key, ERROR_NO_MORE_ITEMS);
  }
  {
    const unsigned char* f = sqlite3_column_text(q.get(), 3);
    t_key_cursor = EnumCursor{now, key, index, 0, f ? reinterpret_cast<const char*>(f) : ""};
  }
  if (LONG rc = PutName(Text(q.get(), 0), name, cch)) return rc;
  if (cls)
    if (LONG rc = PutName(Text(q.get(), 1), cls, cch_class)) return rc;
  ToFileTime(sqlite3_column_int64(q.get(), 2), written);
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegEnumValueW(HKEY h, DWORD index, LPWSTR name, LPDWORD cch, LPDWORD reserved, LPDWORD type,
                                        LPBYTE data, LPDWORD cb) {
  if (!name || !cch || reserved || (data && !cb)) return ERROR_INVALID_PARAMETER;
  int64_t key;
  if (LONG rc = Resolve(h, KEY_QUERY_VALUE, &key)) return rc;
  // Values come in the order they were first set.
  const vx::SysDbStamp now = vx::CurrentSysDbStamp();
  bool same = false;
  std::unique_ptr<Stmt> owned;
  if (CursorServes(t_value_cursor, key, index, now, &same)) {
    owned = std::make_unique<Stmt>(same ? "SELECT name, type, data, rowid FROM reg_values WHERE key=? AND rowid>=? "
                                          "ORDER BY rowid LIMIT 1"
                                        : "SELECT name, type, data, rowid FROM reg_values WHERE key=? AND rowid>? "
                                          "ORDER BY rowid LIMIT 1");
    owned->Bind(1, (long long)key).Bind(2, (long long)t_value_cursor.rowid);
  } else {
    owned = std::make_unique<Stmt>(
        "SELECT name, type, data, rowid FROM reg_values WHERE key=? ORDER BY rowid LIMIT 1 OFFSET ?");
    owned->Bind(1, (long long)key).Bind(2, (long long)index);
  }
  Stmt& q = *owned;
  int step = q.Step();
  if (step != SQLITE_ROW) {
    t_value_cursor = EnumCursor{};
    if (step != SQLITE_DONE) return IoError();
    return AnswerFor(key, ERROR_NO_MORE_ITEMS);
  }
  t_value_cursor = EnumCursor{now, key, index, sqlite3_column_int64(q.get(), 3), {}};
  if (LONG rc = PutName(Text(q.get(), 0), name, cch)) return rc;
  if (type) *type = static_cast<DWORD>(sqlite3_column_int64(q.get(), 1));
  const void* blob = sqlite3_column_blob(q.get(), 2);
  DWORD size = static_cast<DWORD>(sqlite3_column_bytes(q.get(), 2));
  return PutData(blob, size, data, cb);
}

extern "C" LSTATUS WINAPI RegQueryInfoKeyW(HKEY h, LPWSTR cls, LPDWORD cch_class, LPDWORD reserved, LPDWORD subkeys,
                                           LPDWORD max_subkey, LPDWORD max_class, LPDWORD values,
                                           LPDWORD max_value_name, LPDWORD max_value, LPDWORD security,
                                           PFILETIME written) {
  if (reserved || (cls && !cch_class)) return ERROR_INVALID_PARAMETER;
  int64_t key;
  if (LONG rc = Resolve(h, KEY_QUERY_VALUE, &key)) return rc;
  Reading reading;  // one consistent picture
  Stmt self("SELECT class, written FROM reg_keys WHERE id=?");
  self.Bind(1, (long long)key);
  if (self.Step() != SQLITE_ROW) return ERROR_KEY_DELETED;
  std::u16string my_class = Text(self.get(), 0);
  int64_t my_written = sqlite3_column_int64(self.get(), 1);

  DWORD n_keys = 0, long_key = 0, long_class = 0;
  Stmt kids("SELECT name, class FROM reg_keys WHERE parent=?");
  kids.Bind(1, (long long)key);
  while (kids.Step() == SQLITE_ROW) {
    ++n_keys;
    long_key = std::max<DWORD>(long_key, static_cast<DWORD>(Text(kids.get(), 0).size()));
    long_class = std::max<DWORD>(long_class, static_cast<DWORD>(Text(kids.get(), 1).size()));
  }
  DWORD n_values = 0, long_name = 0, long_data = 0;
  Stmt vals("SELECT name, length(data) FROM reg_values WHERE key=?");
  vals.Bind(1, (long long)key);
  while (vals.Step() == SQLITE_ROW) {
    ++n_values;
    long_name = std::max<DWORD>(long_name, static_cast<DWORD>(Text(vals.get(), 0).size()));
    long_data = std::max<DWORD>(long_data, static_cast<DWORD>(sqlite3_column_int64(vals.get(), 1)));
  }
  if (cls)
    if (LONG rc = PutName(my_class, cls, cch_class)) {
      *cch_class = static_cast<DWORD>(my_class.size());
      return rc;
    }
  if (subkeys) *subkeys = n_keys;
  if (max_subkey) *max_subkey = long_key;
  if (max_class) *max_class = long_class;
  if (values) *values = n_values;
  if (max_value_name) *max_value_name = long_name;
  if (max_value) *max_value = long_data;
  if (security) *security = 0;
  ToFileTime(my_written, written);
  return ERROR_SUCCESS;
}

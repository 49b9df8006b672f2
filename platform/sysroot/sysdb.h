// The system root's database, for the platform's own families (registry,
// spooler, system settings).  One connection per thread; several processes
// may use one root at once.
#pragma once
#include <sqlite3.h>

#include <string>

namespace vx {

// The calling thread's connection to the current root's database.  Every
// schema registered with SysDbSchema has been applied to it.
sqlite3* SysDb();

// Registers schema statements (CREATE ... IF NOT EXISTS) that every
// connection applies before first use.
void SysDbSchema(const char* sql);

// A transaction on the calling thread's connection.  Writers take the write
// lock at once (BEGIN IMMEDIATE); the destructor rolls back unless Commit()
// succeeded, so a failure half-way leaves the store as it was.
class SysDbTxn {
 public:
  explicit SysDbTxn(bool write = true);
  ~SysDbTxn();
  SysDbTxn(const SysDbTxn&) = delete;
  SysDbTxn& operator=(const SysDbTxn&) = delete;
  bool ok() const { return ok_; }
  bool Commit();

 private:
  bool ok_ = false;
  bool done_ = false;
};

// A prepared statement that finalizes itself.
class SysStmt {
 public:
  explicit SysStmt(const char* sql);
  ~SysStmt();
  SysStmt(const SysStmt&) = delete;
  SysStmt& operator=(const SysStmt&) = delete;
  sqlite3_stmt* get() const { return st_; }
  bool ok() const { return st_ != nullptr; }
  // Binds by 1-based index.
  SysStmt& Bind(int i, long long v);
  SysStmt& Bind(int i, const std::string& utf8);
  SysStmt& BindBlob(int i, const void* p, int n);
  SysStmt& BindNull(int i);
  int Step();  // SQLITE_ROW, SQLITE_DONE or an error
  void Reset();

 private:
  sqlite3_stmt* st_ = nullptr;
};

}  // namespace vx

namespace vx {

// Machine settings of the system root (user name, computer name, OS version,
// locale, who may administer printers, ...), as UTF-8 key/value pairs.
// Families read them with a default that stands for a current Windows.
std::string SysSetting(const std::string& key, const std::string& dflt);
bool SetSysSetting(const std::string& key, const std::string& value);

}  // namespace vx

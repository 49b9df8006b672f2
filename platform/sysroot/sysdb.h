// The system root's database, for the platform's own families (registry,
// spooler, system settings).  One connection per thread; several processes
// may use one root at once.
#pragma once
#include <sqlite3.h>

#include <string>

#include "windef.h"

namespace vx {

// The calling thread's connection to the current root's database.  Every
// schema registered with SysDbSchema has been applied to it.
sqlite3* SysDb();

// A value that differs whenever the calling thread's database may have
// changed since it was taken: by this connection, by another connection or
// process, or by a new connection (another root).  Lets a reader keep a
// position between calls and trust it while nothing changed.
struct SysDbStamp {
  unsigned long long connection = 0, data_version = 0, own_changes = 0;
  bool operator==(const SysDbStamp&) const = default;
};
SysDbStamp CurrentSysDbStamp();

// The stamp that a reader's kept reads were taken under: a reader keeps
// what it read while the database is unchanged, and never what it read
// inside a transaction (whose writes may be rolled back).
struct SysDbKept {
  SysDbStamp stamp;
  // Whether what was kept still holds; when not, the caller drops it and
  // the stamp is the current one.  `keep` tells whether what is read now
  // may be kept.
  bool Holds(bool* keep);
};

// The number of the calling thread's connection (0 when there is none): a
// new connection (another root, another thread) has another number.
unsigned long long SysDbConnection();

// Marks a point between the steps of one change.  A process whose
// VX_SYSDB_KILL_AT names the point is killed there (tests use it to show that
// a process dying half-way leaves all of the change or none of it).
void SysDbStep(const char* point);

// The primary result code of the calling thread's last failed database call
// (SQLITE_CORRUPT and SQLITE_NOTADB for a damaged database file); read it
// right after the failing call.  SQLITE_CANTOPEN when there is no connection.
int SysDbErrorCode();
// The same as the system error a caller reports: ERROR_FILE_CORRUPT for a
// damaged database file, ERROR_DISK_FULL when the disk or the file-size
// limit leaves no room, ERROR_ACCESS_DENIED for a file that may not be
// written, ERROR_NOT_READY for another failure of the store.
DWORD SysDbError();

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

// Under a file-size limit the store keeps the last part of the room the
// limit allows its log for the writes that end a job: while one of these is
// alive on a thread, that thread's writes (the commit of its transaction
// included) may use that room, so that a document stopped for want of room
// still leaves the queue, and one whose spooling ended is still queued.
class SysDbKeptRoom {
 public:
  SysDbKeptRoom();
  ~SysDbKeptRoom();
  SysDbKeptRoom(const SysDbKeptRoom&) = delete;
  SysDbKeptRoom& operator=(const SysDbKeptRoom&) = delete;
};

// A prepared statement of the calling thread's connection.  At its end it
// goes back, reset and unbound, to the connection, which hands it to the
// next statement of the same SQL instead of preparing that anew.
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
  unsigned long long serial_ = 0;  // the connection it was prepared on
  std::string sql_;
};

}  // namespace vx

namespace vx {

// Machine settings of the system root (user name, computer name, OS version,
// locale, who may administer printers, ...), as UTF-8 key/value pairs.
// Families read them with a default that stands for a current Windows.
std::string SysSetting(const std::string& key, const std::string& dflt);
bool SetSysSetting(const std::string& key, const std::string& value);

}  // namespace vx

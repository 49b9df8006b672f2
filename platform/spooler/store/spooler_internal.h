// Shared pieces of the spooler: the store in the system-root database,
// printer handles, caller-buffer packing and path helpers.
#pragma once
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../sysroot/sysdb.h"
#include "errhandlingapi.h"
#include "vx/kobject.h"
#include "vx/text.h"
#include "winspool.h"

namespace vx::spl {

// Applies the spooler's tables to the database (idempotent).
void EnsureSchema();

// ---- text -----------------------------------------------------------------
inline std::u16string W(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }
inline std::string U8(const WCHAR* s) { return s ? ToUtf8(WView(s)) : std::string(); }
inline std::string U8(std::u16string_view s) { return ToUtf8(s); }
inline std::u16string U16(const std::string& s) { return FromUtf8(s); }
// Column helpers for SysStmt rows.
std::u16string ColW(SysStmt& q, int col);
std::string ColS(SysStmt& q, int col);
std::vector<BYTE> ColBlob(SysStmt& q, int col);
long long ColI(SysStmt& q, int col);
bool ColNull(SysStmt& q, int col);
// A statement prepared once per thread and connection, for the hot read
// paths; bindings are cleared when it goes out of scope.
class HotStmt {
 public:
  explicit HotStmt(const char* sql);
  ~HotStmt();
  HotStmt(const HotStmt&) = delete;
  HotStmt& operator=(const HotStmt&) = delete;
  sqlite3_stmt* get() const { return st_; }
  HotStmt& Bind(int i, long long v);
  HotStmt& Bind(int i, const std::string& utf8);
  int Step();

 private:
  sqlite3_stmt* st_ = nullptr;
};
std::u16string ColW(sqlite3_stmt* q, int col);
std::vector<BYTE> ColBlob(sqlite3_stmt* q, int col);

// Binds text, or NULL for an absent (null) pointer.
void BindOptW(SysStmt& q, int i, const WCHAR* s);
// A REG_MULTI_SZ-style list: its bytes including the final empty string.
std::u16string MultiSzOf(const WCHAR* s);

// ---- identity and rights --------------------------------------------------
std::string CurrentUser();
std::u16string ComputerName();            // without backslashes
std::u16string MachineUnc();              // "\\NAME"
// Whether a server name ("NAME", "\\NAME", "localhost" or none) is this machine.
bool IsLocalServer(std::u16string_view server);
// Whether the current user may administer printers, drivers and forms.
bool UserIsAdmin();
// Whether `name` is an item (ASCII case ignored) of a list separated by
// commas or semicolons.
bool NameInList(const std::string& list, const std::string& name);
// Whether the "Spooler" service is stopped: its calls then fail with
// RPC_S_SERVER_UNAVAILABLE.
bool SpoolerStopped();

// ---- paths ------------------------------------------------------------------
// Linux path of a Windows path (drive C: in the system root, Z: is "/",
// case-insensitive lookup of existing components).
std::string LinuxPathOf(std::u16string_view windows_path);
// Creates the folders of a Linux path, reusing existing ones whatever their case.
bool MakeDirs(const std::string& linux_dir);
// "x64" for "Windows x64", ...; empty for an unknown environment.
std::u16string EnvDirName(std::u16string_view env);
std::u16string DefaultEnvironment();
std::u16string DriverDirectory(std::u16string_view env);  // Windows path
std::string SpoolDirLinux();

// ---- handles ----------------------------------------------------------------
struct JobState;

class PrinterHandle : public KObject {
 public:
  enum Kind { kServer, kPrinter, kXcvMonitor, kXcvPort };
  Kind kind = kPrinter;
  long long printer_id = 0;
  std::u16string name;          // the name as opened
  bool connection = false;      // opened through a connection \\server\queue
  std::u16string server;        // "\\server" of a connection
  ACCESS_MASK access = 0;
  std::u16string datatype;      // default data type of jobs from this handle
  std::vector<BYTE> devmode;    // default DEVMODE of jobs from this handle
  std::u16string xcv_target;    // monitor or port of a transceive handle
  std::string root;             // system root the handle belongs to

  std::mutex mu;                // guards the job fields
  DWORD job_id = 0;             // open document (StartDocPrinter) or 0
  int spool_fd = -1;
  bool in_page = false;
  bool job_failed = false;
  DWORD addjob_id = 0;          // job made by AddJob, waiting for ScheduleJob

  void OnLastHandleClosed() override;
};

// The handle, or null with ERROR_INVALID_HANDLE as last error.
std::shared_ptr<PrinterHandle> GetHandle(HANDLE h);
// Same, for printer handles only.
std::shared_ptr<PrinterHandle> GetPrinterHandle(HANDLE h);
// A printer handle's printer still exists.
bool PrinterExists(long long id);
// Removes a printer's record and its key under the machine's printer list,
// inside the caller's transaction; answers an error code.
DWORD RemovePrinterRecord(long long id, const std::u16string& name);
// The error code for the calling thread's last failed store operation:
// ERROR_FILE_CORRUPT for a damaged database, ERROR_DISK_FULL, else
// ERROR_NOT_READY.
DWORD StoreError();

// Looks a printer up by its local name or its share name.
std::optional<long long> FindPrinterId(std::u16string_view name);
std::u16string PrinterName(long long id);

// ---- DEVMODE ---------------------------------------------------------------
// Size of a caller's DEVMODE (dmSize + dmDriverExtra) when it is plausible, else 0.
size_t DevModeSize(const DEVMODEW* dm);

// ---- packing into caller buffers --------------------------------------------
// Writes variable data after the fixed records; in measuring mode it only
// counts.  Strings are 2-aligned, DEVMODEs and blobs 8-aligned.
class Packer {
 public:
  Packer(BYTE* base, size_t fixed) : base_(base), off_(fixed) {}
  bool measuring() const { return base_ == nullptr; }
  size_t size() const { return off_; }
  void* Alloc(size_t n, size_t align) {
    off_ = (off_ + align - 1) & ~(align - 1);
    void* p = base_ ? base_ + off_ : nullptr;
    off_ += n;
    return p;
  }
  LPWSTR Str(const std::u16string& s) { return StrN(s.data(), s.size()); }
  LPWSTR OptStr(const std::optional<std::u16string>& s) { return s ? Str(*s) : nullptr; }
  LPWSTR StrN(const char16_t* s, size_t n) {
    auto* p = static_cast<WCHAR*>(Alloc((n + 1) * sizeof(WCHAR), alignof(WCHAR)));
    if (p) {
      if (n) std::memcpy(p, s, n * sizeof(WCHAR));
      p[n] = 0;
    }
    return p;
  }
  // A list of NUL-terminated strings ending in an empty one, as stored.
  LPWSTR MultiSz(const std::u16string& raw) {
    if (raw.empty()) return nullptr;
    auto* p = static_cast<WCHAR*>(Alloc(raw.size() * sizeof(WCHAR), alignof(WCHAR)));
    if (p) std::memcpy(p, raw.data(), raw.size() * sizeof(WCHAR));
    return p;
  }
  LPSTR AStr(const std::string& s) {
    auto* p = static_cast<char*>(Alloc(s.size() + 1, 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
  }
  BYTE* Blob(const std::vector<BYTE>& b) {
    if (b.empty()) return nullptr;
    auto* p = static_cast<BYTE*>(Alloc(b.size(), 8));
    if (p) std::memcpy(p, b.data(), b.size());
    return p;
  }
  LPDEVMODEW DevMode(const std::vector<BYTE>& b) { return reinterpret_cast<LPDEVMODEW>(Blob(b)); }

 private:
  BYTE* base_;
  size_t off_;
};

// Packs items as an array of T: fill(packer, record, item).  Sets the needed
// size, the count and ERROR_INSUFFICIENT_BUFFER as the Enum calls do.
template <class T, class Item, class Fill>
BOOL PackArray(const std::vector<Item>& items, LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned,
               Fill fill) {
  if (pcReturned) *pcReturned = 0;
  if (!pcbNeeded || (!buf && cbBuf)) {
    SetLastError(pcbNeeded ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Packer m(nullptr, sizeof(T) * items.size());
  for (auto& it : items) {
    T tmp{};
    fill(m, &tmp, it);
  }
  size_t need = m.size();
  if (need > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *pcbNeeded = static_cast<DWORD>(need);
  if (cbBuf < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (need) std::memset(buf, 0, sizeof(T) * items.size());
  Packer w(buf, sizeof(T) * items.size());
  for (size_t i = 0; i < items.size(); i++) fill(w, reinterpret_cast<T*>(buf + i * sizeof(T)), items[i]);
  if (pcReturned) *pcReturned = static_cast<DWORD>(items.size());
  return TRUE;
}

// One record (the Get calls).
template <class T, class Item, class Fill>
BOOL PackOne(const Item& item, LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded, Fill fill) {
  std::vector<const Item*> one{&item};
  return PackArray<T>(one, buf, cbBuf, pcbNeeded, nullptr,
                      [&](Packer& p, T* rec, const Item* it) { fill(p, rec, *it); });
}

// Sets the last error and answers FALSE (for the BOOL calls).
inline BOOL Fail(DWORD err) {
  SetLastError(err);
  return FALSE;
}

}  // namespace vx::spl

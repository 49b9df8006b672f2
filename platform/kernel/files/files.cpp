// Files and folders behind Windows file handles: each open file is a kernel
// object; share modes are enforced between the opens of this process.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "errhandlingapi.h"
#include "fileapi.h"
#include "handleapi.h"
#include "../kernel_internal.h"
#include "memoryapi.h"
#include "../../security/security_internal.h"
#include "vx/kobject.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::kernel {

namespace {
constexpr const char* kAttrXattr = "user.vx.attributes";
// The attribute bits that a Linux file mode cannot express. Read-only and directory are missing
// here because AttributesOf derives them from the mode.
constexpr DWORD kStoredAttrs = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                               FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Returns false when nothing is stored, which differs from a stored 0: AttributesOf then falls
// back to the default of the file's kind.
bool ReadStoredAttrs(const std::string& path, DWORD* out) {
  char buf[16] = {};
  ssize_t n = getxattr(path.c_str(), kAttrXattr, buf, sizeof buf - 1);
  if (n <= 0) return false;
  *out = DWORD(strtoul(buf, nullptr, 10)) & kStoredAttrs;
  return true;
}

// Stores the attributes as decimal text, and only when they differ from what AttributesOf assumes
// without a record. A file with just the archive bit has its record removed, while a file with no
// bits at all gets "0", so that the missing archive bit is remembered.
void WriteStoredAttrs(const std::string& path, DWORD attrs, bool is_dir) {
  attrs &= kStoredAttrs;
  DWORD dflt = is_dir ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  if (attrs == dflt) {
    removexattr(path.c_str(), kAttrXattr);
    return;
  }
  std::string v = std::to_string(attrs);
  setxattr(path.c_str(), kAttrXattr, v.data(), v.size(), 0);  // kept only where supported
}
}  // namespace

// The status has no creation time, so the earlier of the last write and the last status change
// stands in for it. This keeps the reported creation from lying after the last write. Each output
// may be null.
void FileTimesOf(const struct stat& st, uint64_t* created, uint64_t* accessed, uint64_t* written) {
  uint64_t m = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  uint64_t c = UnixToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  if (created) *created = std::min(m, c);
  if (accessed) *accessed = UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  if (written) *written = m;
}

// Combines the mode with the stored bits. The path must name the same file as `st`, because the
// stored bits are read by path. NORMAL is returned only when no other bit is set, as Windows
// defines it.
DWORD AttributesOf(const std::string& linux_path, const struct stat& st) {
  bool dir = S_ISDIR(st.st_mode);
  DWORD a = dir ? FILE_ATTRIBUTE_DIRECTORY : 0;
  // Only the owner's write bit decides, the same bit that CreateFileW, DeleteFileW and
  // SetFileAttributesW use. A folder is not reported as read-only.
  if (!dir && !(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  DWORD stored;
  if (ReadStoredAttrs(linux_path, &stored))
    a |= stored;
  else if (!dir)
    a |= FILE_ATTRIBUTE_ARCHIVE;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace vx::kernel

namespace {

using vx::kernel::CopyOutW;

void Fail(DWORD e) { SetLastError(e); }

// Splits the 64-bit time into its halves. A null target is skipped, so that callers can pass
// optional outputs straight through.
void ToFileTime(uint64_t v, FILETIME* ft) {
  if (!ft) return;
  ft->dwLowDateTime = DWORD(v);
  ft->dwHighDateTime = DWORD(v >> 32);
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// Characters Windows never allows in a name (wildcards included).
bool HasBadNameChars(std::u16string_view p) {
  // The scan starts behind a device prefix and a drive, whose "?" and ":" are legal there. For
  // "C:\a" it starts at 2, for "\\?\C:\a" at 4 + 2 = 6; a colon further on is refused.
  size_t start = 0;
  if (p.size() >= 4 && IsSep(p[0]) && IsSep(p[1]) && (p[2] == u'?' || p[2] == u'.') && IsSep(p[3])) start = 4;
  if (p.size() >= start + 2 && p[start + 1] == u':') start += 2;
  for (size_t i = start; i < p.size(); ++i) {
    char16_t c = p[i];
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*' || c == u':')
      return true;
  }
  return false;
}

// Cuts at the last slash: "/a/b" gives "/a". Both "/a" and a text without a slash give "/", so the
// result is never empty.
std::string ParentOf(const std::string& p) {
  size_t k = p.find_last_of('/');
  if (k == std::string::npos || k == 0) return "/";
  return p.substr(0, k);
}

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// FILE_NOT_FOUND when the folder exists, PATH_NOT_FOUND when it does not.
DWORD MissingError(const std::string& linux_path) {
  // Callers use this after a lookup has failed; it looks only at the parent folder, not at the
  // path itself.
  return IsDir(ParentOf(linux_path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// `path` matters only for ENOENT, where it decides between a missing file and a missing folder.
// Callers must pass the error number before another system call can change it.
DWORD ErrnoToWin(int e, const std::string& path) {
  switch (e) {
    case ENOENT:
      return MissingError(path);
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit: no room, as on a full disk
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Maps a Windows path; on failure sets the error Windows gives for a path
// that leads nowhere.
bool MapPath(LPCWSTR path, std::string* out, bool allow_wildcards = false) {
  // On success `out` is not empty, and neither was the Windows path. CreateFileW relies on this
  // when it looks at the last character of the name.
  if (!path) {
    Fail(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::u16string_view v = vx::WView(path);
  if (v.empty()) {
    Fail(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!allow_wildcards && HasBadNameChars(v)) {
    Fail(ERROR_INVALID_NAME);
    return false;
  }
  *out = vx::LinuxPath(v);
  if (out->empty()) {
    Fail(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

// Access kinds that take part in sharing.
constexpr DWORD kRead = 1, kWrite = 2, kDelete = 4;

// Reduces the Windows access bits to the three kinds that sharing and the read and write checks
// work with. GENERIC_READ | GENERIC_WRITE gives 1 | 2 = 3. MAXIMUM_ALLOWED counts as read and
// write but not delete, and attribute-only access gives 0.
DWORD AccessKinds(DWORD access) {
  DWORD k = 0;
  if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE | GENERIC_EXECUTE | MAXIMUM_ALLOWED))
    k |= kRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA | MAXIMUM_ALLOWED)) k |= kWrite;
  if (access & (DELETE | GENERIC_ALL)) k |= kDelete;
  return k;
}

// One open of a file: what it does (`kinds`) and what it lets others do (`share`). The id lets
// FileObject::Release find exactly its own record among several opens of the same file.
struct OpenRec {
  uint64_t id;
  DWORD kinds;
  DWORD share;
};

// The opens of this process, keyed by device and inode rather than by path, so that two spellings
// or hard links of one file meet in the same list. `mu` guards both the map and `next_id`.
struct ShareTable {
  std::mutex mu;
  std::map<std::pair<dev_t, ino_t>, std::list<OpenRec>> opens;
  uint64_t next_id = 1;
};

ShareTable& Shares() {
  // Allocated once and not destroyed, so that file objects released late in the process exit still
  // find the table and its mutex.
  static ShareTable* t = new ShareTable;
  return *t;
}

// Under Shares().mu: would an open with these kinds and share mode clash
// with an open already there?
// Opens without read, write or delete access (attributes only) take no
// part in sharing.
bool Clashes(const std::pair<dev_t, ino_t>& key, DWORD kinds, DWORD share) {
  // The test runs both ways: the new kinds against each earlier share mode, then the earlier kinds
  // against the new share mode. If a file is open for reading with FILE_SHARE_READ, a second open
  // for reading and writing clashes whatever it shares, because the first does not allow writers.
  auto it = Shares().opens.find(key);
  if (it == Shares().opens.end() || kinds == 0) return false;
  for (auto& r : it->second) {
    if (r.kinds == 0) continue;
    if ((kinds & kRead) && !(r.share & FILE_SHARE_READ)) return true;
    if ((kinds & kWrite) && !(r.share & FILE_SHARE_WRITE)) return true;
    if ((kinds & kDelete) && !(r.share & FILE_SHARE_DELETE)) return true;
    if ((r.kinds & kRead) && !(share & FILE_SHARE_READ)) return true;
    if ((r.kinds & kWrite) && !(share & FILE_SHARE_WRITE)) return true;
    if ((r.kinds & kDelete) && !(share & FILE_SHARE_DELETE)) return true;
  }
  return false;
}

// Whether an operation needing `kinds` on an existing path may go ahead.
bool PathClashes(const std::string& linux_path, DWORD kinds, DWORD share) {
  struct stat st;
  // A path that cannot be looked up has no clash; the caller's own operation then reports the
  // error. The function takes the table's mutex itself, so a caller must not already hold it.
  if (stat(linux_path.c_str(), &st) != 0) return false;
  std::lock_guard lk(Shares().mu);
  return Clashes({st.st_dev, st.st_ino}, kinds, share);
}

// An open file or folder. CreateFileW fills it in and enters its share record; Release undoes
// both. `kinds` holds the granted access, which the calls on the handle check for themselves.
// `io_mu` guards the file position, which all users of the handle share.
class FileObject : public vx::KObject {
 public:
  int fd = -1;
  bool is_dir = false;
  DWORD kinds = 0;
  bool append_only = false;
  bool delete_on_close = false;
  std::string path;
  std::pair<dev_t, ino_t> key{};
  uint64_t share_id = 0;
  std::mutex io_mu;

  ~FileObject() override { Release(); }
  void OnLastHandleClosed() override { Release(); }

 private:
  void Release() {
    // Runs when the last handle closes and again from the destructor; the reset descriptor turns
    // the second run into a no-op. The destructor is still needed for an object that never got a
    // handle.
    if (fd < 0) return;
    {
      std::lock_guard lk(Shares().mu);
      auto it = Shares().opens.find(key);
      if (it != Shares().opens.end()) {
        it->second.remove_if([&](const OpenRec& r) { return r.id == share_id; });
        if (it->second.empty()) Shares().opens.erase(it);
      }
    }
    if (delete_on_close) {
      struct stat st;
      // The name is removed only if it still leads to the file that was opened; it may have been
      // renamed or replaced since. The descriptor is closed after this check, because an open file
      // keeps its inode number from being given to a new one.
      if (lstat(path.c_str(), &st) == 0 && st.st_dev == key.first && st.st_ino == key.second) {
        if (is_dir)
          rmdir(path.c_str());
        else
          unlink(path.c_str());
      }
    }
    close(fd);
    fd = -1;
  }
};

// Sets ERROR_INVALID_HANDLE itself, so callers only need to return. The descriptor is tested too,
// because a shared pointer can outlive the last handle, and Release has then set it to -1.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto f = vx::ObjectAs<FileObject>(h);
  if (!f || f->fd < 0) Fail(ERROR_INVALID_HANDLE);
  return f;
}

// The status of an open file; ERROR_INVALID_HANDLE when it cannot be had.
bool StatOf(const FileObject& f, struct stat* st) {
  if (fstat(f.fd, st) == 0) return true;
  Fail(ERROR_INVALID_HANDLE);
  return false;
}

}  // namespace

// Checks the request against the file system and the share table, opens the file, and records the
// open. The order of the checks decides which error a caller sees when several apply, for example
// a missing parent folder before a missing file.
extern "C" HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                     DWORD disposition, DWORD flags_attrs, HANDLE) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path;
  if (!MapPath(name, &path)) return INVALID_HANDLE_VALUE;
  std::u16string_view wname = vx::WView(name);
  bool trailing_sep = IsSep(wname.back());

  DWORD kinds = AccessKinds(access);
  bool delete_on_close = (flags_attrs & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  // Deleting on close counts as delete access, so earlier opens must share deletion and a
  // read-only file is refused.
  if (delete_on_close) kinds |= kDelete;
  if (disposition == TRUNCATE_EXISTING && !(kinds & kWrite)) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }

  // Held from the first look at the file until the open is recorded. Without this, two threads
  // could both pass the clash test and then both open the file with share modes that exclude each
  // other.
  std::unique_lock lk(Shares().mu);
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (!exists && !IsDir(ParentOf(path))) {
    Fail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool is_dir = exists && S_ISDIR(st.st_mode);
  // A name ending in a separator can only mean a folder, so it neither opens nor creates a file.
  if (trailing_sep && !is_dir) {
    Fail(exists ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (exists && disposition == CREATE_NEW) {
    Fail(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (is_dir) {
    // A folder handle needs the backup flag, and a folder cannot be emptied by the create or
    // truncate dispositions.
    if (!(flags_attrs & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_ALWAYS ||
        disposition == TRUNCATE_EXISTING) {
      Fail(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  // A folder without write permission (its owner's write bit clear) takes no
  // new files, whoever asks, as a read-only share refuses them.
  struct stat parent_st;
  if (!exists && stat(ParentOf(path).c_str(), &parent_st) == 0 && !(parent_st.st_mode & S_IWUSR)) {
    Fail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  bool readonly = exists && !is_dir && !(st.st_mode & S_IWUSR);
  if (readonly && ((kinds & (kWrite | kDelete)) || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
    Fail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // This must come before open(), because O_TRUNC would empty a file that another open has not
  // shared.
  if (exists && Clashes({st.st_dev, st.st_ino}, kinds, share)) {
    Fail(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }

  int oflags = O_CLOEXEC;
  bool append_only = false;
  if (is_dir) {
    oflags |= O_RDONLY | O_DIRECTORY;
  } else {
    // Access without read or write, such as attributes only, still needs a descriptor and gets a
    // read-only one. ReadFile refuses such a handle through `kinds`.
    if ((kinds & kRead) && (kinds & kWrite))
      oflags |= O_RDWR;
    else if (kinds & kWrite)
      oflags |= O_WRONLY;
    else
      oflags |= O_RDONLY;
    // Append access without any general write right means that data may only go to the end.
    // O_APPEND makes the system place each write there, and WriteFile then ignores the caller's
    // offset.
    append_only = (access & FILE_APPEND_DATA) &&
                  !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | MAXIMUM_ALLOWED));
    if (append_only) oflags |= O_APPEND;
    // O_EXCL makes the open fail if another process created the name after the lookup above,
    // instead of quietly opening that file.
    if (!exists) oflags |= O_CREAT | O_EXCL;
    if (exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) oflags |= O_TRUNC;
    // Opening a FIFO waits for its other end: it is opened without waiting
    // (reading one without a writer finds its end at once).
    if (exists && S_ISFIFO(st.st_mode)) oflags |= O_NONBLOCK;
  }
  // A new file gets exactly the permissions its security descriptor grants.
  mode_t granted = 0;
  // The descriptor's permissions apply only to a file that this call creates. The structure's size
  // is checked before the descriptor inside it is read.
  const bool own_mode = !exists && !is_dir && sa && sa->nLength >= sizeof(SECURITY_ATTRIBUTES) &&
                        vx::security::FileModeOf(sa->lpSecurityDescriptor, &granted);
  int fd = open(path.c_str(), oflags, own_mode ? granted : 0666);
  if (fd < 0) {
    Fail(ErrnoToWin(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  // Non-blocking mode was only for the open itself; reads and writes on the handle should wait as
  // usual.
  if (oflags & O_NONBLOCK) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The mode passed to open() is reduced by the process's umask, so the exact permissions are set
  // again here.
  if (own_mode) fchmod(fd, granted);
  if (!exists) {
    DWORD attrs = flags_attrs & 0xFFFF;
    // Removing the write permission does not affect the descriptor already open, so the creator
    // can still fill its new read-only file.
    if (attrs & FILE_ATTRIBUTE_READONLY) fchmod(fd, 0444);
    vx::kernel::WriteStoredAttrs(path, attrs | FILE_ATTRIBUTE_ARCHIVE, false);
  } else if (disposition == CREATE_ALWAYS) {
    DWORD attrs = flags_attrs & 0xFFFF;
    vx::kernel::WriteStoredAttrs(path, attrs | FILE_ATTRIBUTE_ARCHIVE, false);
  }
  struct stat now;
  // Read from the descriptor, because a new file had no inode when `st` was taken.
  fstat(fd, &now);

  auto obj = std::make_shared<FileObject>();
  obj->fd = fd;
  obj->is_dir = is_dir;
  obj->kinds = kinds;
  obj->append_only = append_only;
  obj->delete_on_close = delete_on_close;
  obj->path = path;
  obj->key = {now.st_dev, now.st_ino};
  obj->share_id = Shares().next_id++;
  Shares().opens[obj->key].push_back({obj->share_id, kinds, share});
  // Released before the object is handed on, because FileObject::Release takes the same mutex and
  // would deadlock if the object were dropped here.
  lk.unlock();

  // As Windows tells the caller whether an "always" disposition met a file.
  SetLastError((exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                        : ERROR_SUCCESS);
  return vx::NewHandle(std::move(obj));
}

// Reads until the buffer is full or the file ends, so a short count means the end of the data.
// `done` is set on failure too, to the bytes that arrived before the error.
extern "C" BOOL WINAPI ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov) {
  if (done) *done = 0;
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (f->is_dir) {
    Fail(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (!(f->kinds & kRead)) {
    Fail(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (n && !buf) {
    Fail(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  // Seeking and reading are two system calls on a shared position; the lock keeps another thread's
  // transfer on this object from coming between them.
  std::lock_guard lk(f->io_mu);
  // The offset is put together from two halves: high 1 and low 0x10 give 0x100000010. The file
  // position moves along with it and stays behind the data that was read.
  if (ov) lseek(f->fd, off_t((uint64_t(ov->OffsetHigh) << 32) | ov->Offset), SEEK_SET);
  DWORD total = 0;
  while (total < n) {
    ssize_t r = read(f->fd, static_cast<char*>(buf) + total, n - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail(ERROR_READ_FAULT);
      if (done) *done = total;
      return FALSE;
    }
    if (r == 0) break;
    total += DWORD(r);
  }
  if (done) *done = total;
  if (ov) {
    ov->InternalHigh = total;
    // With an OVERLAPPED, reading at the end is an error; without one, the same read succeeds with
    // a count of 0. A request for 0 bytes succeeds either way.
    if (total == 0 && n > 0) {
      Fail(ERROR_HANDLE_EOF);
      return FALSE;
    }
  }
  return TRUE;
}

// The counterpart of ReadFile: repeats partial writes until everything is written, and on failure
// reports how much was.
extern "C" BOOL WINAPI WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov) {
  if (done) *done = 0;
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (f->is_dir) {
    Fail(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (!(f->kinds & kWrite)) {
    Fail(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (n && !buf) {
    Fail(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  std::lock_guard lk(f->io_mu);
  if (ov && !f->append_only) lseek(f->fd, off_t((uint64_t(ov->OffsetHigh) << 32) | ov->Offset), SEEK_SET);
  DWORD total = 0;
  while (total < n) {
    ssize_t r = write(f->fd, static_cast<const char*>(buf) + total, n - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      // A full disk, an exhausted quota and the file-size limit all appear as a full disk,
      // matching ErrnoToWin.
      Fail(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      if (done) *done = total;
      return FALSE;
    }
    total += DWORD(r);
  }
  if (done) *done = total;
  if (ov) ov->InternalHigh = total;
  return TRUE;
}

namespace {
// Moves the file pointer; false with the Windows error on failure.
bool Seek(HANDLE h, int64_t dist, DWORD method, int64_t* result, int64_t limit = INT64_MAX) {
  // Both SetFilePointer calls end here. The target is computed and checked before the descriptor
  // moves, so a refused seek leaves the position as it was.
  auto f = FileOf(h);
  if (!f) return false;
  if (f->is_dir) {
    Fail(ERROR_INVALID_FUNCTION);
    return false;
  }
  std::lock_guard lk(f->io_mu);
  int64_t base;
  switch (method) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = lseek(f->fd, 0, SEEK_CUR);
      break;
    case FILE_END: {
      struct stat st;
      fstat(f->fd, &st);
      base = st.st_size;
      break;
    }
    default:
      Fail(ERROR_INVALID_PARAMETER);
      return false;
  }
  int64_t target;
  // From position 100, a distance of -150 gives -50 and is refused. A sum that overflows 64 bits
  // gets the same error. Positions beyond the end of the file are allowed.
  if (__builtin_add_overflow(base, dist, &target) || target < 0) {
    Fail(ERROR_NEGATIVE_SEEK);
    return false;
  }
  if (target > limit || lseek(f->fd, off_t(target), SEEK_SET) < 0) {
    Fail(ERROR_INVALID_PARAMETER);
    return false;
  }
  *result = target;
  return true;
}
}  // namespace

extern "C" DWORD WINAPI SetFilePointer(HANDLE h, LONG dist, PLONG dist_high, DWORD method) {
  // The low half goes through an unsigned type, so that its sign bit cannot spill into the high
  // half. High -1 with low -16 joins to 0xFFFFFFFFFFFFFFF0, which is -16. Without a high part the
  // 32-bit distance is sign-extended instead.
  int64_t d = dist_high ? int64_t((uint64_t(uint32_t(*dist_high)) << 32) | uint32_t(dist)) : int64_t(dist);
  // Without the high part the new position must stay below 4 GiB.
  int64_t pos;
  if (!Seek(h, d, method, &pos, dist_high ? INT64_MAX : int64_t(0xFFFFFFFFLL))) return INVALID_SET_FILE_POINTER;
  if (dist_high) *dist_high = LONG(uint64_t(pos) >> 32);
  // A valid position can have 0xFFFFFFFF as its low half, the same value as the failure result.
  // The cleared error lets the caller tell the two apart.
  SetLastError(NO_ERROR);
  return DWORD(pos);
}

extern "C" BOOL WINAPI SetFilePointerEx(HANDLE h, LARGE_INTEGER dist, PLARGE_INTEGER newpos, DWORD method) {
  int64_t pos;
  if (!Seek(h, dist.QuadPart, method, &pos)) return FALSE;
  if (newpos) newpos->QuadPart = pos;
  return TRUE;
}

extern "C" BOOL WINAPI GetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (!size) {
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  if (!StatOf(*f, &st)) return FALSE;
  // The size that Linux gives for a folder describes its own storage, so 0 is reported instead.
  size->QuadPart = f->is_dir ? 0 : st.st_size;
  return TRUE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE h, LPDWORD high) {
  LARGE_INTEGER li;
  if (!GetFileSizeEx(h, &li)) return INVALID_FILE_SIZE;
  if (high) *high = DWORD(uint64_t(li.QuadPart) >> 32);
  // Needed for the same reason as in SetFilePointer: a low half of 0xFFFFFFFF looks like
  // INVALID_FILE_SIZE.
  SetLastError(NO_ERROR);
  return DWORD(li.QuadPart);
}

extern "C" DWORD WINAPI GetFileType(HANDLE h) {
  auto f = FileOf(h);
  if (!f) return FILE_TYPE_UNKNOWN;
  struct stat st;
  if (!StatOf(*f, &st)) return FILE_TYPE_UNKNOWN;
  // An unknown type is also a valid answer, for instance for a folder; the cleared error sets it
  // apart from a bad handle.
  SetLastError(NO_ERROR);
  if (S_ISREG(st.st_mode) && !f->is_dir) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE h) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (!(f->kinds & kWrite)) {
    Fail(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // fsync gives EINVAL for descriptors that cannot be synchronized, such as pipes. There is
  // nothing to flush then, so the call succeeds.
  if (fsync(f->fd) != 0 && errno != EINVAL) {
    Fail(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI SetEndOfFile(HANDLE h) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (f->is_dir || !(f->kinds & kWrite)) {
    Fail(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard lk(f->io_mu);
  // The current position becomes the new length: the file is cut there, or grows with zeros when
  // the position lies past the end. The lock keeps the position from moving between the two calls.
  off_t pos = lseek(f->fd, 0, SEEK_CUR);
  if (ftruncate(f->fd, pos) != 0) {
    Fail(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI GetFileTime(HANDLE h, LPFILETIME created, LPFILETIME accessed, LPFILETIME written) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  struct stat st;
  if (!StatOf(*f, &st)) return FALSE;
  uint64_t c, a, w;
  vx::kernel::FileTimesOf(st, &c, &a, &w);
  ToFileTime(c, created);
  ToFileTime(a, accessed);
  ToFileTime(w, written);
  return TRUE;
}

extern "C" BOOL WINAPI GetFileInformationByHandleEx(HANDLE h, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID out,
                                                     DWORD size) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  // The size needed for each supported class; 0 marks a class that is not offered and fails
  // together with a buffer that is too small.
  const DWORD need = kind == FileBasicInfo      ? sizeof(FILE_BASIC_INFO)
                     : kind == FileStandardInfo ? sizeof(FILE_STANDARD_INFO)
                     : kind == FileIdInfo       ? sizeof(FILE_ID_INFO)
                                                : 0;
  if (!need || !out || size < need) {
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  if (!StatOf(*f, &st)) return FALSE;
  auto quad = [](uint64_t v) {
    LARGE_INTEGER li;
    li.QuadPart = static_cast<LONGLONG>(v);
    return li;
  };
  if (kind == FileBasicInfo) {
    uint64_t c, a, w;
    vx::kernel::FileTimesOf(st, &c, &a, &w);
    FILE_BASIC_INFO b{};
    b.CreationTime = quad(c);
    b.LastAccessTime = quad(a);
    b.LastWriteTime = quad(w);
    b.ChangeTime = quad(vx::kernel::UnixToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec));
    b.FileAttributes = vx::kernel::AttributesOf(f->path, st);
    // Each answer is built in a zeroed local and copied as bytes, so padding is cleared and the
    // caller's buffer needs no particular alignment.
    std::memcpy(out, &b, sizeof b);
  } else if (kind == FileStandardInfo) {
    FILE_STANDARD_INFO b{};
    // The block count is in units of 512 bytes whatever the file system's own block size: 8 blocks
    // are 4096 bytes. A sparse file can therefore have less allocated than its length.
    b.AllocationSize = quad(static_cast<uint64_t>(st.st_blocks) * 512);
    b.EndOfFile = quad(f->is_dir ? 0 : static_cast<uint64_t>(st.st_size));
    b.NumberOfLinks = static_cast<DWORD>(st.st_nlink);
    b.Directory = f->is_dir ? TRUE : FALSE;
    std::memcpy(out, &b, sizeof b);
  } else {
    FILE_ID_INFO b{};
    b.VolumeSerialNumber = static_cast<ULONGLONG>(st.st_dev);
    const uint64_t ino = static_cast<uint64_t>(st.st_ino);
    // The inode fills the first 8 bytes of the identifier and the rest stays zero. Together with
    // the device number it tells whether two handles refer to the same file.
    std::memcpy(b.FileId.Identifier, &ino, sizeof ino);
    std::memcpy(out, &b, sizeof b);
  }
  return TRUE;
}

// The creation time is accepted but ignored; only the access and write times are set.
extern "C" BOOL WINAPI SetFileTime(HANDLE h, const FILETIME*, const FILETIME* accessed, const FILETIME* written) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  auto conv = [](const FILETIME* ft, timespec* ts) {
    // A missing or zero time means "leave unchanged", which futimens expresses as UTIME_OMIT.
    if (!ft || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0)) {
      ts->tv_sec = 0;
      ts->tv_nsec = UTIME_OMIT;
      return;
    }
    uint64_t v = (uint64_t(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    int64_t units = int64_t(v) - 116444736000000000LL;
    // Times before the Unix epoch are rounded down to whole seconds, because the nanoseconds must
    // not be negative. For units = -1 the seconds are -(10000000 / 10000000) = -1 and the
    // nanoseconds (-1 + 10000000) * 100 = 999999900.
    ts->tv_sec = units >= 0 ? units / 10000000 : -((-units + 9999999) / 10000000);
    ts->tv_nsec = (units - int64_t(ts->tv_sec) * 10000000) * 100;
  };
  timespec ts[2];
  conv(accessed, &ts[0]);
  conv(written, &ts[1]);
  if (futimens(f->fd, ts) != 0) {
    Fail(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR name) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  struct stat st;
  // Looks at the name itself without following a symbolic link, since unlink removes the link and
  // not its target.
  if (lstat(path.c_str(), &st) != 0) {
    Fail(MissingError(path));
    return FALSE;
  }
  // A link's own mode says nothing about its target, so the read-only test skips links.
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    Fail(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard lk(Shares().mu);
  // The full share mode passed here leaves one question open: whether each earlier open allows
  // deletion. The mutex stays held through unlink, so no new open of this process can come in
  // between.
  if (Clashes({st.st_dev, st.st_ino}, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
    Fail(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    Fail(ErrnoToWin(errno, path));
    return FALSE;
  }
  return TRUE;
}

namespace {
// Copies the contents, permissions and times of file `from` to `to`.
bool CopyContents(const std::string& from, const std::string& to, bool fail_if_exists) {
  // Writes to a temporary name first and moves it into place at the end, so `to` is not seen half
  // written and an existing target survives a failed copy. Sharing is not tested here; CopyFileW
  // and MoveFileExW do that before calling.
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Fail(ErrnoToWin(errno, from));
    return false;
  }
  struct stat st;
  fstat(in, &st);
  static std::atomic<unsigned> serial{0};
  // The temporary file lies beside the target, because a rename cannot cross file systems. The
  // process id and the counter keep copies that run at the same time apart, as in
  // "b.vxcopy-123-0".
  std::string tmp = to + ".vxcopy-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    Fail(ErrnoToWin(errno, to));
    close(in);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t r = read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      if (!ok) Fail(ERROR_READ_FAULT);
      break;
    }
    // A write may take only part of the buffer, so `off` advances by what was accepted until the
    // whole block is out.
    for (ssize_t off = 0; off < r;) {
      ssize_t w = write(out, buf + off, r - off);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        ok = false;
        Fail(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        break;
      }
      off += w;
    }
    if (!ok) break;
  }
  if (ok) {
    // Permissions wait until the data is written; until then the file is private to its owner. The
    // times come last, because each write would set the modification time again.
    fchmod(out, st.st_mode & 07777);
    timespec ts[2] = {st.st_atim, st.st_mtim};
    futimens(out, ts);
  }
  close(in);
  close(out);
  if (ok) {
    DWORD stored;
    if (vx::kernel::ReadStoredAttrs(from, &stored)) vx::kernel::WriteStoredAttrs(tmp, stored, false);
    // Replacing is one step; without replacing, a name taken meanwhile wins.
    if (fail_if_exists) {
      int r = renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
      // Some file systems and kernels do not know the no-replace rename. A hard link gives the
      // same guarantee, since it fails when the name exists.
      if (r != 0 && (errno == EINVAL || errno == ENOSYS)) r = link(tmp.c_str(), to.c_str());
      if (r != 0) {
        Fail(errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin(errno, to));
        ok = false;
      }
      unlink(tmp.c_str());  // left over only after a link
    } else if (rename(tmp.c_str(), to.c_str()) != 0) {
      Fail(ErrnoToWin(errno, to));
      ok = false;
    }
  }
  if (!ok) unlink(tmp.c_str());
  return ok;
}
}  // namespace

extern "C" BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR newname, BOOL fail_if_exists) {
  std::string from, to;
  if (!MapPath(existing, &from) || !MapPath(newname, &to)) return FALSE;
  struct stat sst, dst;
  if (stat(from.c_str(), &sst) != 0) {
    Fail(MissingError(from));
    return FALSE;
  }
  if (S_ISDIR(sst.st_mode)) {
    Fail(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!IsDir(ParentOf(to))) {
    Fail(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  bool dest_exists = stat(to.c_str(), &dst) == 0;
  if (dest_exists) {
    // This early test saves copying in vain. CopyContents enforces the rule again when it puts the
    // file in place, for a name that appears in the meantime.
    if (fail_if_exists) {
      Fail(ERROR_FILE_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR)) {
      Fail(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Comparing device and inode also catches a copy onto itself through a different spelling or a
    // hard link.
    if (dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino) {
      Fail(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  // The source needs earlier opens to share reading. The target is tested with share mode 0, so
  // any earlier open of it with read, write or delete access blocks the copy.
  if (PathClashes(from, kRead, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) ||
      (dest_exists && PathClashes(to, kWrite | kDelete, 0))) {
    Fail(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  return CopyContents(from, to, fail_if_exists) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR newname, DWORD flags) {
  // A move delayed until restart is only queued, so none of the checks below apply to it now.
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return vx::kernel::QueueMoveAtRestart(existing, newname, flags);
  std::string from, to;
  if (!MapPath(existing, &from) || !MapPath(newname, &to)) return FALSE;
  struct stat sst, dst;
  // Links are moved as links, so neither side is followed.
  if (lstat(from.c_str(), &sst) != 0) {
    Fail(MissingError(from));
    return FALSE;
  }
  if (!IsDir(ParentOf(to))) {
    Fail(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  bool dest_exists = lstat(to.c_str(), &dst) == 0;
  // When both names lead to the same inode, nothing else is being replaced; the replace flag and
  // the target's checks are then not required.
  bool same = dest_exists && dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino;
  if (dest_exists && !same) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      Fail(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // Only a file takes another's place: never a folder, a read-only file or
    // a device, pipe or socket.
    if (S_ISDIR(sst.st_mode) || !(S_ISREG(dst.st_mode) || S_ISLNK(dst.st_mode)) || !(dst.st_mode & S_IWUSR)) {
      Fail(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (PathClashes(from, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) ||
      (dest_exists && !same && PathClashes(to, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))) {
    Fail(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
  // A rename cannot cross file systems. With the caller's permission a file is copied and its
  // source removed; a folder falls through to ERROR_NOT_SAME_DEVICE. The source is removed only
  // after the copy is in place.
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(sst.st_mode)) {
    if (!CopyContents(from, to, false)) return FALSE;
    unlink(from.c_str());
    return TRUE;
  }
  Fail(ErrnoToWin(errno, from));
  return FALSE;
}

extern "C" BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR newname) {
  // Without the replace flag, an existing target gives ERROR_ALREADY_EXISTS.
  return MoveFileExW(existing, newname, MOVEFILE_COPY_ALLOWED);
}

extern "C" BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  if (mkdir(path.c_str(), 0777) != 0) {
    // An existing name has another error here than in ErrnoToWin, which answers ERROR_FILE_EXISTS
    // as for files. ENOENT from mkdir means that a parent folder is missing.
    Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin(errno, path));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI RemoveDirectoryW(LPCWSTR name) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    Fail(MissingError(path));
    return FALSE;
  }
  // The lookup does not follow links, so a link to a folder is refused here as not being a folder.
  if (!S_ISDIR(st.st_mode)) {
    Fail(ERROR_DIRECTORY);
    return FALSE;
  }
  if (PathClashes(path, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
    Fail(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (rmdir(path.c_str()) != 0) {
    Fail(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrnoToWin(errno, path));
    return FALSE;
  }
  return TRUE;
}

// ---- Folder searches ----

namespace {

// Windows wildcard match without regard to case: "*" any run, "?" one unit.
bool WildMatch(std::u16string_view pat, std::u16string_view name) {
  // Walks both texts once and remembers only the latest "*". On a mismatch that star takes one
  // more unit and matching resumes behind it. With "*.txt" and "a.b.txt", the first dot matches,
  // "b" fails against "t", the star grows to "a.b", and the rest then matches.
  size_t p = 0, n = 0, star_p = std::u16string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == u'*') {
      star_p = p++;
      star_n = n;
    } else if (p < pat.size() &&
               (pat[p] == u'?' || vx::kernel::UpperUnit(pat[p]) == vx::kernel::UpperUnit(name[n]))) {
      ++p;
      ++n;
    } else if (star_p != std::u16string_view::npos) {
      // Back to the unit after the star, with the name continuing one unit later than at the last
      // try. Earlier stars need no second try, because a longer run there can only repeat what the
      // latest star can cover.
      p = star_p + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == u'*') ++p;
  return p == pat.size();
}

bool PatternMatches(std::u16string_view pat, std::u16string_view name) {
  // "*.*" means every name, even one without a dot, which WildMatch alone would refuse.
  if (pat == u"*.*" || pat == u"*") return true;
  if (WildMatch(pat, name)) return true;
  // "name.*" also matches "name"; "name." matches a name without extension.
  if (pat.size() >= 2 && pat.substr(pat.size() - 2) == u".*" && WildMatch(pat.substr(0, pat.size() - 2), name))
    return true;
  // For "*." and "abc", the dot is dropped and "*" matches. "a.b" has a dot of its own and is
  // refused.
  if (!pat.empty() && pat.back() == u'.' && name.find(u'.') == std::u16string_view::npos &&
      WildMatch(pat.substr(0, pat.size() - 1), name))
    return true;
  return false;
}

struct FoundEntry {
  std::u16string name;
  DWORD attrs;
  uint64_t created, accessed, written;
  uint64_t size;
};

// The result of one search, gathered in full by FindFirstFileW. `entries` does not change
// afterwards; `next` is the index of the entry to hand out next and is guarded by `mu`.
class FindObject : public vx::KObject {
 public:
  std::vector<FoundEntry> entries;
  size_t next = 0;
  std::mutex mu;
};

void FillFindData(const FoundEntry& e, WIN32_FIND_DATAW* d) {
  // The zeroing also supplies the terminator of cFileName, since only the units of the name are
  // copied. The name must be shorter than MAX_PATH; FindFirstFileW leaves out longer ones.
  memset(d, 0, sizeof *d);
  d->dwFileAttributes = e.attrs;
  ToFileTime(e.created, &d->ftCreationTime);
  ToFileTime(e.accessed, &d->ftLastAccessTime);
  ToFileTime(e.written, &d->ftLastWriteTime);
  d->nFileSizeHigh = DWORD(e.size >> 32);
  d->nFileSizeLow = DWORD(e.size);
  std::copy(e.name.begin(), e.name.end(), d->cFileName);
}

bool EntryOf(const std::string& linux_path, std::u16string name, FoundEntry* e) {
  struct stat st;
  // Describes the target of a link, or the link itself when its target is gone, so that a dangling
  // link is still listed.
  if (stat(linux_path.c_str(), &st) != 0 && lstat(linux_path.c_str(), &st) != 0) return false;
  e->name = std::move(name);
  e->attrs = vx::kernel::AttributesOf(linux_path, st);
  vx::kernel::FileTimesOf(st, &e->created, &e->accessed, &e->written);
  e->size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
  return true;
}

}  // namespace

extern "C" HANDLE WINAPI FindFirstFileW(LPCWSTR spec, LPWIN32_FIND_DATAW data) {
  if (!spec || !data) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The pattern is taken as written ("*." means names without a dot); only
  // the folder is made a full path.
  std::u16string_view raw = vx::WView(spec);
  // Three forms are split here: "C:\dir\*.txt" into "C:\dir\" and "*.txt", "C:*.txt" into "C:" and
  // "*.txt", and a bare "*.txt" that is looked up in the current folder.
  size_t cut = raw.find_last_of(u"\\/");
  std::u16string folder, pattern;
  if (cut != std::u16string_view::npos) {
    folder = vx::kernel::FullWindowsPath(raw.substr(0, cut + 1));
    pattern = raw.substr(cut + 1);
  } else if (raw.size() >= 2 && raw[1] == u':') {
    folder = vx::kernel::FullWindowsPath(raw.substr(0, 2));
    pattern = raw.substr(2);
  } else {
    folder = vx::kernel::CurrentFolder();
    pattern = raw;
  }
  if (folder.empty()) {
    Fail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (folder.back() != u'\\') folder += u'\\';
  // Wildcards are allowed only in the last part, so a folder that contains one is refused.
  if (HasBadNameChars(folder)) {
    Fail(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  std::string dir = vx::LinuxPath(folder);
  if (dir.empty() || !IsDir(dir)) {
    Fail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A name that ends in a separator names no entry to search for. The folder has been checked by
  // now, so a missing folder still gets its own error.
  if (pattern.empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto obj = std::make_shared<FindObject>();
  // Full paths such as "C:\" have three units; a drive's root lists no "." or "..".
  bool is_root = folder.size() == 3 && folder[1] == u':';
  // Left empty for the Linux root, so that joining gives "/name" and not "//name".
  std::string prefix = dir == "/" ? "" : dir;
  std::vector<FoundEntry> found;
  if (!is_root) {
    FoundEntry e;
    if (PatternMatches(pattern, u".") && EntryOf(dir, u".", &e)) obj->entries.push_back(e);
    if (PatternMatches(pattern, u"..") && EntryOf(prefix.empty() ? "/" : ParentOf(dir), u"..", &e))
      obj->entries.push_back(e);
  }
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* de = readdir(d)) {
      std::string n = de->d_name;
      // Names Windows cannot spell are left out.
      if (n == "." || n == ".." || n.find('\\') != std::string::npos) continue;
      std::u16string wn = vx::FromUtf8(n);
      if (wn.size() >= MAX_PATH || !PatternMatches(pattern, wn)) continue;
      FoundEntry e;
      if (EntryOf(prefix + "/" + n, wn, &e)) found.push_back(std::move(e));
    }
    closedir(d);
  }
  // The order in which readdir delivers names is arbitrary, so they are sorted without regard to
  // case. Names that differ only in case, which Linux allows, fall back to an exact comparison to
  // keep the order fixed. The dot entries stay in front because they are not part of `found`.
  std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) {
    int c = vx::kernel::CompareNoCase(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  for (auto& e : found) obj->entries.push_back(std::move(e));
  if (obj->entries.empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  FillFindData(obj->entries[0], data);
  // The first entry is returned by this call, so FindNextFileW begins with the second.
  obj->next = 1;
  SetLastError(ERROR_SUCCESS);
  return vx::NewHandle(std::move(obj));
}

extern "C" BOOL WINAPI FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
  auto f = vx::ObjectAs<FindObject>(h);
  if (!f) {
    Fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!data) {
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lk(f->mu);
  // `next` stays at the end, so further calls keep giving the same error.
  if (f->next >= f->entries.size()) {
    Fail(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  FillFindData(f->entries[f->next++], data);
  return TRUE;
}

extern "C" BOOL WINAPI FindClose(HANDLE h) {
  // The type is checked first, so that a handle of another kind, such as a file's, is refused and
  // stays open.
  if (!vx::ObjectAs<FindObject>(h) || !vx::CloseKHandle(h)) {
    Fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// ---- Attributes ----

extern "C" BOOL WINAPI GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (level != GetFileExInfoStandard || !info) {
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  FoundEntry e;
  // The entry's name is not part of the answer, so an empty one is passed. A dangling link still
  // succeeds, as in a search.
  if (!EntryOf(path, u"", &e)) {
    Fail(MissingError(path));
    return FALSE;
  }
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  d->dwFileAttributes = e.attrs;
  ToFileTime(e.created, &d->ftCreationTime);
  ToFileTime(e.accessed, &d->ftLastAccessTime);
  ToFileTime(e.written, &d->ftLastWriteTime);
  d->nFileSizeHigh = DWORD(e.size >> 32);
  d->nFileSizeLow = DWORD(e.size);
  return TRUE;
}

extern "C" DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(name, GetFileExInfoStandard, &d)) return INVALID_FILE_ATTRIBUTES;
  return d.dwFileAttributes;
}

extern "C" BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attrs) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    Fail(MissingError(path));
    return FALSE;
  }
  bool dir = S_ISDIR(st.st_mode);
  // A folder's write permission is left alone, because without it CreateFileW would refuse new
  // files inside.
  if (!dir) {
    mode_t m = st.st_mode & 07777;
    // Read-only clears the write bits of everyone, but removing it gives only the owner's back:
    // 0664 becomes 0444 and then 0644.
    m = (attrs & FILE_ATTRIBUTE_READONLY) ? (m & ~mode_t(0222)) : (m | S_IWUSR);
    if (chmod(path.c_str(), m) != 0) {
      Fail(ErrnoToWin(errno, path));
      return FALSE;
    }
  }
  // NORMAL means no attributes, so it is stored as 0. For a file this also drops the archive bit
  // that would otherwise be assumed.
  vx::kernel::WriteStoredAttrs(path, attrs == FILE_ATTRIBUTE_NORMAL ? 0 : attrs, dir);
  return TRUE;
}

// ---- Temporary files and full names ----

extern "C" DWORD WINAPI GetTempPathW(DWORD cap, LPWSTR buf) {
  std::u16string v;
  // The first variable that is set wins: TMP, then TEMP, then USERPROFILE, then SystemRoot.
  if (!vx::kernel::EnvGet(u"TMP", &v) && !vx::kernel::EnvGet(u"TEMP", &v) &&
      !vx::kernel::EnvGet(u"USERPROFILE", &v))
    vx::kernel::EnvGet(u"SystemRoot", &v);
  std::u16string full = vx::kernel::FullWindowsPath(v);
  if (full.empty()) full = u"C:\\";
  if (full.back() != u'\\') full += u'\\';
  // The default folder lives in the system root, which starts empty.
  if (full.size() > 3 && (full[0] == u'C' || full[0] == u'c')) {
    std::string lp = vx::LinuxPath(full);
    // Creates each level from the top down, "/a" before "/a/b", since mkdir makes only one at a
    // time. Failures are ignored, because most levels usually exist already.
    for (size_t i = 1; i <= lp.size(); ++i)
      if (i == lp.size() || lp[i] == '/') mkdir(lp.substr(0, i).c_str(), 0777);
  }
  return CopyOutW(full, buf, cap);
}

extern "C" UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out) {
  if (!folder || !out) {
    Fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir = vx::LinuxPath(vx::WView(folder));
  if (dir.empty() || !IsDir(dir)) {
    Fail(ERROR_DIRECTORY);
    return 0;
  }
  std::u16string base(vx::WView(folder));
  if (base.empty() || !IsSep(base.back())) base += u'\\';
  // At most three units of the prefix are used. Folder "C:\T", prefix "abcd" and number 0x1A give
  // "C:\T\abc1A.TMP".
  base += vx::WView(prefix).substr(0, 3);
  auto name_for = [&](UINT u) {
    char hex[8];
    // The mask limits the number to four hex digits, which fit the buffer with their terminator.
    snprintf(hex, sizeof hex, "%X", u & 0xFFFF);
    return base + vx::FromUtf8(hex) + u".TMP";
  };
  auto emit = [&](const std::u16string& n) -> bool {
    if (n.size() >= MAX_PATH) {
      Fail(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    std::copy(n.begin(), n.end(), out);
    out[n.size()] = 0;
    return true;
  };
  // A number from the caller only forms the name: no file is created and none is looked for. Only
  // the low 16 bits count, so 0x10000 is treated like 0 and starts the search below.
  if (unique & 0xFFFF) {
    unique &= 0xFFFF;
    return emit(name_for(unique)) ? unique : 0;
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The clock and the process id spread the starting points, so that processes asking at the same
  // time rarely try the same names. The loop wraps around and tries each number from 1 to 0xFFFF
  // at most once.
  UINT start = UINT((ts.tv_nsec / 1000) ^ getpid()) & 0xFFFF;
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT u = (start + i) & 0xFFFF;
    // 0 is the failure result, so it cannot serve as a number.
    if (u == 0) continue;
    std::u16string n = name_for(u);
    if (n.size() >= MAX_PATH) {
      Fail(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    // CREATE_NEW tests and claims the name in one step. The empty file stays behind after the
    // handle is closed and keeps the name taken for the caller.
    HANDLE h = CreateFileW(n.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      emit(n);
      SetLastError(ERROR_SUCCESS);
      return u;
    }
    DWORD e = GetLastError();
    // Only a taken name is worth another try. Other errors, such as a folder that refuses new
    // files, would repeat for each number, so the error is passed on.
    if (e != ERROR_FILE_EXISTS && e != ERROR_SHARING_VIOLATION) return 0;
  }
  Fail(ERROR_FILE_EXISTS);
  return 0;
}

extern "C" DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD cap, LPWSTR buf, LPWSTR* file_part) {
  if (file_part) *file_part = nullptr;
  if (!name || !*name) {
    Fail(ERROR_INVALID_NAME);
    return 0;
  }
  std::u16string full = vx::kernel::FullWindowsPath(vx::WView(name));
  if (full.empty()) {
    Fail(ERROR_INVALID_NAME);
    return 0;
  }
  DWORD r = CopyOutW(full, buf, cap);
  // The file part points into the caller's buffer, so it is set only when the returned length is
  // exactly that of the full text. In "C:\a\b.txt" the last backslash is at 4, so it points to buf
  // + 5. A path ending in a backslash has no file part.
  if (r == full.size() && file_part && full.back() != u'\\') *file_part = buf + full.find_last_of(u'\\') + 1;
  return r;
}

// ---- file mappings --------------------------------------------------------------------------

namespace {

// A mapping of a whole file, read only: its own descriptor of the file, so
// that its views outlive the file handle it was made of.
class FileMapping : public vx::KObject {
 public:
  int fd = -1;
  uint64_t size = 0;
  ~FileMapping() override {
    if (fd >= 0) close(fd);
  }
};

std::mutex g_viewsMu;
// The length of each view by its start address: munmap needs the length, but UnmapViewOfFile
// receives only the address. `g_viewsMu` guards the map.
std::map<const void*, size_t>& Views() {
  static auto* views = new std::map<const void*, size_t>;
  return *views;
}

}  // namespace

extern "C" HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maxHigh,
                                            DWORD maxLow, LPCWSTR name) {
  // Only an unnamed, read-only mapping of the whole file is offered. Failure gives null here,
  // unlike CreateFileW with its INVALID_HANDLE_VALUE.
  if (protect != PAGE_READONLY || maxHigh || maxLow || name) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = FileOf(file);
  if (!f) return nullptr;
  if (f->is_dir || !(f->kinds & kRead)) {
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat st;
  if (fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // An empty file has nothing to map.
  if (st.st_size == 0) {
    Fail(ERROR_FILE_INVALID);
    return nullptr;
  }
  auto m = std::make_shared<FileMapping>();
  // The duplicate keeps the file available when the caller closes its file handle. It shares the
  // file position with the original, which does no harm because mmap takes its own offset.
  m->fd = fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
  if (m->fd < 0) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  m->size = uint64_t(st.st_size);
  SetLastError(NO_ERROR);
  return vx::NewHandle(std::move(m));
}

extern "C" LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD access, DWORD offHigh, DWORD offLow, SIZE_T bytes) {
  auto m = vx::ObjectAs<FileMapping>(mapping);
  if (!m) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const uint64_t offset = (uint64_t(offHigh) << 32) | offLow;
  // Offsets must be multiples of 64 KiB, the granularity Windows uses for views; this also meets
  // mmap's demand for page-aligned offsets.
  if (access != FILE_MAP_READ || offset % 65536 != 0) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The offset is tested first so that the subtraction cannot wrap, and comparing with the
  // remainder avoids an overflow in offset + bytes.
  if (offset >= m->size || bytes > m->size - offset) {
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A length of 0 means up to the end: a 100000-byte file viewed from 65536 gives 34464 bytes. The
  // view stays valid after the mapping's handle is closed, since mmap keeps its own hold on the
  // file.
  const size_t n = bytes ? bytes : size_t(m->size - offset);
  void* p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE, m->fd, off_t(offset));
  if (p == MAP_FAILED) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard lk(g_viewsMu);
  Views()[p] = n;
  SetLastError(NO_ERROR);
  return p;
}

extern "C" BOOL WINAPI UnmapViewOfFile(LPCVOID base) {
  size_t n = 0;
  {
    std::lock_guard lk(g_viewsMu);
    auto it = Views().find(base);
    if (it == Views().end()) {
      Fail(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    n = it->second;
    // The entry goes before the memory does. In the other order, a new view could be placed at the
    // freed address and have its entry erased here.
    Views().erase(it);
  }
  munmap(const_cast<void*>(base), n);
  return TRUE;
}

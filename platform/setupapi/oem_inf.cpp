// Third-party INFs: their copies "oem<N>.inf" in the INF folder and their
// packages in the driver store, as the system root keeps them.
#include <cstring>

#include "../sysroot/sysdb.h"
#include "inf.h"
#include "vx/text.h"
#include "windows.h"

namespace vx::setup {
namespace {

// Publishes third-party INFs under numbered names, with a database row for each, and finds or
// removes them later. Copying reads and hashes the INF, then reuses the row of an identical one or
// picks a free number, stages the INF's folder in the driver store, copies the INF and writes the
// row. That row's store column is the full path of the stored INF, from which uninstalling derives
// the package folder. Rows are looked up by the folded name that Key makes. The table's schema is
// handed over while this constant is initialised.
const bool kSchema = (SysDbSchema(R"(
CREATE TABLE IF NOT EXISTS oem_infs(
  oem TEXT PRIMARY KEY,
  original TEXT NOT NULL,
  hash INTEGER NOT NULL,
  store TEXT NOT NULL);
)"),
                      true);

BOOL Fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

// A path without a separator is itself the name, where FolderOf would return an empty string.
std::u16string NameOf(const std::u16string& path) {
  const size_t k = path.find_last_of(u"\\/");
  return k == std::u16string::npos ? path : path.substr(k + 1);
}

// The bytes of a file, at most 64 MB; false when it cannot be read.
bool ReadBytes(const std::u16string& path, std::string* out) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // The limit is checked before the buffer is sized, and it also keeps the size within the DWORD
  // that ReadFile takes.
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart <= (64 << 20);
  if (ok) {
    out->resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file succeeds without a read; a short read counts as failure.
    ok = out->empty() || (ReadFile(h, out->data(), static_cast<DWORD>(out->size()), &got, nullptr) && got == out->size());
  }
  CloseHandle(h);
  return ok;
}

// 32-bit FNV-1a, wrapping on overflow. The result is stored in rows and in store folder names, so
// a change here would stop known INFs from being recognised.
uint32_t Fnv(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

// "oem<digits>.inf" and nothing else.
bool IsOemName(std::u16string_view n) {
  // Eight characters is the shortest form, one digit as in oem0.inf; oem.inf has seven and is
  // refused.
  if (n.size() < 8 || !EqualsNoCaseAscii(n.substr(0, 3), u"oem") || !EqualsNoCaseAscii(n.substr(n.size() - 4), u".inf"))
    return false;
  for (char16_t c : n.substr(3, n.size() - 7))
    if (c < u'0' || c > u'9') return false;
  return true;
}

std::string Key(std::u16string_view oem) { return ToUtf8(FoldAscii(oem)); }

// Sets *need, terminator included, before the buffer is checked, so a caller can ask for the size
// with a null buffer and a capacity of 0. A buffer that is too small is left unwritten.
template <class Ch>
BOOL TextOut(const std::basic_string<Ch>& s, Ch* buf, DWORD cap, PDWORD need) {
  if (need) *need = static_cast<DWORD>(s.size() + 1);
  if (!buf) return cap == 0 ? TRUE : Fail(ERROR_INVALID_PARAMETER);
  if (cap < s.size() + 1) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buf, s.c_str(), (s.size() + 1) * sizeof(Ch));
  return TRUE;
}

// Copies the files of the INF's folder into its store folder.
bool Stage(const std::u16string& inf_path, const std::u16string& store) {
  MakeFolders(store);
  WIN32_FIND_DATAW fd;
  const std::u16string src = FolderOf(inf_path);
  HANDLE find = FindFirstFileW((src + u"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return false;
  // The first copy that fails ends the staging, with its error.
  DWORD error = ERROR_SUCCESS;
  do {
    // Subfolders are not copied. In a do-while, continue goes to the condition, so the search
    // still moves on.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!CopyFileW((src + u"\\" + fd.cFileName).c_str(), (store + u"\\" + fd.cFileName).c_str(), FALSE))
      error = GetLastError();
  } while (error == ERROR_SUCCESS && FindNextFileW(find, &fd));
  FindClose(find);
  // Set after FindClose, so that the caller's GetLastError gives the result of the copying.
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

void RemoveFolder(const std::u16string& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + u"\\" + fd.cFileName).c_str());
    } while (FindNextFileW(find, &fd));
    // The search must be closed first, because an open search handle can keep the folder from
    // being removed.
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace vx::setup

using namespace vx::setup;
using vx::setup::kSchema;

extern "C" BOOL WINAPI SetupCopyOEMInfA(PCSTR source, PCSTR, DWORD media_type, DWORD, PSTR dest, DWORD cap,
                                        PDWORD need, PSTR* component) {
  (void)kSchema;
  if (!source || media_type > SPOST_URL) return Fail(ERROR_INVALID_PARAMETER);
  WCHAR full[MAX_PATH * 2];
  const std::u16string src = vx::FromAnsi(source);
  DWORD n = GetFullPathNameW(src.c_str(), MAX_PATH * 2, full, nullptr);
  // When the buffer is too small the call returns the size it needs, so a large n means full holds
  // no usable path.
  if (n == 0 || n >= MAX_PATH * 2) return Fail(ERROR_FILE_NOT_FOUND);
  std::string bytes;
  if (!ReadBytes(full, &bytes)) return Fail(ERROR_FILE_NOT_FOUND);
  const uint32_t hash = Fnv(bytes);
  const std::u16string original = NameOf(full);
  const std::u16string inf_dir = WindowsDir() + u"\\inf";
  MakeFolders(inf_dir);

  std::u16string oem;
  {
    vx::SysDbTxn txn;
    if (!txn.ok()) return Fail(vx::SysDbError());
    vx::SysStmt same("SELECT oem FROM oem_infs WHERE original=? AND hash=?");
    same.Bind(1, vx::ToUtf8(vx::FoldAscii(original))).Bind(2, hash);
    if (same.Step() == SQLITE_ROW) {
      oem = vx::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(same.get(), 0)));
      // A row whose INF copy has gone is not reused. It stays in the table, so the loop below
      // passes over its number too.
      if (GetFileAttributesW((inf_dir + u"\\" + oem).c_str()) == INVALID_FILE_ATTRIBUTES) oem.clear();
    }
    if (oem.empty()) {
      for (int i = 0; i < 100000 && oem.empty(); ++i) {
        std::u16string cand = u"oem" + vx::FromUtf8(std::to_string(i)) + u".inf";
        vx::SysStmt used("SELECT 1 FROM oem_infs WHERE oem=?");
        used.Bind(1, Key(cand));
        // A number is free only if neither a row nor a file has it: with a row for oem0.inf and a
        // file oem1.inf, the result is oem2.inf.
        if (used.Step() != SQLITE_ROW && GetFileAttributesW((inf_dir + u"\\" + cand).c_str()) == INVALID_FILE_ATTRIBUTES)
          oem = cand;
      }
      if (oem.empty()) return Fail(ERROR_FILE_EXISTS);
      char tag[16];
      snprintf(tag, sizeof tag, "%08x", hash);
      // Drops the four characters of the extension. Foo.INF with hash 1a2b3c4d gets the folder
      // foo.inf_amd64_1a2b3c4d.
      std::u16string stem = original.substr(0, original.size() > 4 ? original.size() - 4 : original.size());
      const std::u16string store = WindowsDir() + u"\\System32\\DriverStore\\FileRepository\\" +
                                   vx::FoldAscii(stem) + u".inf_amd64_" + vx::FromUtf8(tag);
      // The files are copied before the row is added, so a failed copy leaves no row behind.
      if (!Stage(full, store) || !CopyFileW(full, (inf_dir + u"\\" + oem).c_str(), FALSE)) return Fail(GetLastError());
      vx::SysStmt add("INSERT OR REPLACE INTO oem_infs(oem, original, hash, store) VALUES(?, ?, ?, ?)");
      add.Bind(1, Key(oem)).Bind(2, vx::ToUtf8(vx::FoldAscii(original))).Bind(3, hash);
      add.Bind(4, vx::ToUtf8(store + u"\\" + original));
      if (add.Step() != SQLITE_DONE || !txn.Commit()) return Fail(vx::SysDbError());
    }
  }
  const std::string out = vx::ToAnsi(inf_dir + u"\\" + oem);
  // The INF is already published here. If the buffer is too small the call fails, but a repeated
  // call finds the row and returns the same name.
  if (!TextOut(out, dest, cap, need)) return FALSE;
  // Points into the caller's buffer, at the file name after the last backslash.
  if (component && dest) *component = dest + out.rfind('\\') + 1;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI SetupUninstallOEMInfA(PCSTR name, DWORD, PVOID) {
  (void)kSchema;
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string n = vx::FromAnsi(name);
  // Only a copy of the INF folder, by its bare name, is removed.
  if (!IsOemName(n)) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string path = WindowsDir() + u"\\inf\\" + n;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return Fail(ERROR_FILE_NOT_FOUND);
  vx::SysStmt q("SELECT store FROM oem_infs WHERE oem=?");
  q.Bind(1, Key(n));
  // Without a row there is no known package folder, and only the copy in the INF folder goes.
  if (q.Step() == SQLITE_ROW)
    RemoveFolder(FolderOf(vx::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)))));
  // If this fails the row is kept, so the name stays known and the call can be repeated.
  if (!DeleteFileW(path.c_str())) return Fail(GetLastError());
  // The .pnf is the compiled form of the INF. It may not exist, so the result is ignored.
  DeleteFileW((path.substr(0, path.size() - 4) + u".pnf").c_str());
  vx::SysStmt del("DELETE FROM oem_infs WHERE oem=?");
  del.Bind(1, Key(n));
  del.Step();
  return TRUE;
}

extern "C" BOOL WINAPI SetupGetInfDriverStoreLocationA(PCSTR file, PSP_ALTPLATFORM_INFO_V2, PCSTR, DWORD, PSTR buf,
                                                       DWORD cap, PDWORD need) {
  (void)kSchema;
  if (!file) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string name = NameOf(vx::FromAnsi(file));
  // Accepts either a published name, with or without a folder and in either case, or the stored
  // path exactly as the row has it. C:\Windows\inf\OEM3.INF is looked up as oem3.inf.
  vx::SysStmt q("SELECT store FROM oem_infs WHERE oem=? OR store=?");
  q.Bind(1, Key(name)).Bind(2, vx::ToUtf8(vx::FromAnsi(file)));
  if (q.Step() != SQLITE_ROW) return Fail(ERROR_NOT_FOUND);
  return TextOut(vx::ToAnsi(vx::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)))), buf, cap,
                 need);
}

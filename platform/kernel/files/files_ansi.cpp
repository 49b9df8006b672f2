// Path names that need no file system of their own, and the ANSI forms of
// the file calls (names in the ANSI code page, sizes in bytes).
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "errhandlingapi.h"
#include "fileapi.h"
#include "../kernel_internal.h"
#include "stringapiset.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "winerror.h"

namespace {

using vx::kernel::NarrowFrom;
using vx::kernel::WideFrom;

// The wide form of an ANSI name; null stays null.
struct W {
  std::u16string s;
  // Kept apart from `s` because a null name and an empty one both leave `s` empty, yet get() must
  // hand null on as null and "" as a real empty string.
  bool null;
  explicit W(LPCSTR a) : s(a ? WideFrom(a, CP_ACP) : std::u16string()), null(!a) {}
  // The pointer belongs to this object. W(name).get() works as a call argument because the
  // temporary lives until the whole call expression ends; a pointer kept longer would dangle.
  LPCWSTR get() const { return null ? nullptr : s.c_str(); }
};

// Copies an ANSI answer as the W calls copy theirs: length without the
// terminator when it fits, else the size needed with it.
DWORD CopyOutA(const std::string& s, LPSTR buf, DWORD cap) {
  // The result tells the caller which case it got: for "C:\a" (4 bytes), cap 4 returns 5 and
  // writes nothing, while cap 5 copies 5 bytes and returns 4. A null buffer is a size query
  // whatever cap says.
  if (!buf || cap < s.size() + 1) return DWORD(s.size() + 1);
  memcpy(buf, s.c_str(), s.size() + 1);
  return DWORD(s.size());
}

// The path as written when it names something that exists.
DWORD SamePath(LPCWSTR in, LPWSTR out, DWORD cap) {
  if (!in) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string path(vx::WView(in));
  std::string lp = vx::LinuxPath(path);
  struct stat st;
  if (lp.empty() || stat(lp.c_str(), &st) != 0) {
    // The parent folder decides the error: when /a/b/c is missing, it is ERROR_FILE_NOT_FOUND if
    // /a/b exists, else ERROR_PATH_NOT_FOUND. With k == 0 the parent is the root, for which substr
    // would give an empty name. A name with no Linux form counts as a missing path.
    size_t k = lp.find_last_of('/');
    struct stat pst;
    bool parent = !lp.empty() && stat(k == 0 ? "/" : lp.substr(0, k).c_str(), &pst) == 0;
    SetLastError(parent ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return vx::kernel::CopyOutW(path, out, cap);
}

}  // namespace

extern "C" DWORD WINAPI GetLongPathNameW(LPCWSTR in, LPWSTR out, DWORD cap) { return SamePath(in, out, cap); }
extern "C" DWORD WINAPI GetShortPathNameW(LPCWSTR in, LPWSTR out, DWORD cap) { return SamePath(in, out, cap); }

extern "C" HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                     DWORD disposition, DWORD flags, HANDLE tmpl) {
  return CreateFileW(W(name).get(), access, share, sa, disposition, flags, tmpl);
}
extern "C" BOOL WINAPI DeleteFileA(LPCSTR name) { return DeleteFileW(W(name).get()); }
extern "C" BOOL WINAPI CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
  return CopyFileW(W(from).get(), W(to).get(), fail_if_exists);
}
extern "C" BOOL WINAPI MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  return MoveFileExW(W(from).get(), W(to).get(), flags);
}
extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa) {
  return CreateDirectoryW(W(name).get(), sa);
}
extern "C" BOOL WINAPI RemoveDirectoryA(LPCSTR name) { return RemoveDirectoryW(W(name).get()); }
extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR name) { return GetFileAttributesW(W(name).get()); }
extern "C" BOOL WINAPI SetFileAttributesA(LPCSTR name, DWORD attrs) {
  return SetFileAttributesW(W(name).get(), attrs);
}

extern "C" DWORD WINAPI GetTempPathA(DWORD cap, LPSTR buf) {
  WCHAR w[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, w);
  if (n == 0 || n > MAX_PATH) return 0;
  return CopyOutA(NarrowFrom(std::u16string_view(w, n), CP_ACP), buf, cap);
}

extern "C" UINT WINAPI GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WCHAR w[MAX_PATH];
  // A null prefix is turned into "" here, while a null folder is passed on as null.
  UINT r = GetTempFileNameW(W(folder).get(), W(prefix ? prefix : "").get(), unique, w);
  if (r == 0) return 0;
  std::string a = NarrowFrom(vx::WView(w), CP_ACP);
  // `out` comes without a size, so the caller must supply MAX_PATH bytes. One wide unit can become
  // several bytes in the code page, so the length is checked again after the conversion.
  if (a.size() >= MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  memcpy(out, a.c_str(), a.size() + 1);
  return r;
}

extern "C" DWORD WINAPI GetFullPathNameA(LPCSTR name, DWORD cap, LPSTR buf, LPSTR* file_part) {
  if (file_part) *file_part = nullptr;
  if (!name) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  W wide(name);
  // The first call gives the size with the terminator, the second the length without it; the
  // resize then drops the spare unit so it is not converted as part of the name.
  DWORD need = GetFullPathNameW(wide.get(), 0, nullptr, nullptr);
  if (need == 0) return 0;
  std::u16string full(need, u'\0');
  DWORD n = GetFullPathNameW(wide.get(), need, full.data(), nullptr);
  full.resize(n);
  std::string a = NarrowFrom(full, CP_ACP);
  DWORD r = CopyOutA(a, buf, cap);
  // r equals a.size() only when CopyOutA really filled buf, so the pointer is never set into an
  // unwritten buffer. For "C:\dir\f.txt" the last backslash is at 6 and the result is buf + 7; a
  // path ending in a backslash has no file part and leaves null.
  if (r == a.size() && file_part && !a.empty() && a.back() != '\\') *file_part = buf + a.find_last_of('\\') + 1;
  return r;
}

extern "C" DWORD WINAPI GetLongPathNameA(LPCSTR in, LPSTR out, DWORD cap) {
  if (!in) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  W wide(in);
  // SamePath serves only as the existence check and sets the last error. The answer is then copied
  // from the caller's own bytes, so no round trip through UTF-16 can alter the name.
  if (!SamePath(wide.get(), nullptr, 0)) return 0;
  return CopyOutA(in, out, cap);
}

extern "C" DWORD WINAPI GetShortPathNameA(LPCSTR in, LPSTR out, DWORD cap) { return GetLongPathNameA(in, out, cap); }

namespace {
void ToFindDataA(const WIN32_FIND_DATAW& w, LPWIN32_FIND_DATAA a) {
  memset(a, 0, sizeof *a);
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  std::string n = NarrowFrom(vx::WView(w.cFileName), CP_ACP);
  // At most MAX_PATH - 1 bytes are copied, cutting longer names; the memset above supplies the
  // terminator.
  memcpy(a->cFileName, n.data(), std::min<size_t>(n.size(), MAX_PATH - 1));
}
}  // namespace

extern "C" HANDLE WINAPI FindFirstFileA(LPCSTR spec, LPWIN32_FIND_DATAA data) {
  if (!spec || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  WIN32_FIND_DATAW w;
  HANDLE h = FindFirstFileW(W(spec).get(), &w);
  if (h != INVALID_HANDLE_VALUE) ToFindDataA(w, data);
  return h;
}

extern "C" BOOL WINAPI FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WIN32_FIND_DATAW w;
  if (!FindNextFileW(h, &w)) return FALSE;
  ToFindDataA(w, data);
  return TRUE;
}

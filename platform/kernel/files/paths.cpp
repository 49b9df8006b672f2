// Windows paths on this machine: drive C: is the system root's drive_c
// folder, drive Z: is "/"; names are looked up without regard to case.
#include "vx/paths.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <vector>

#include "../kernel_internal.h"
#include "vx/sysroot.h"
#include "vx/text.h"

namespace vx::kernel {
namespace {

locale_t Utf8Locale() {
  // Created once and kept for the life of the process, so case mapping does not depend on the
  // locale the program sets. If creation fails this is null, and the callers return non-ASCII
  // units unchanged.
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
  return loc;
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::mutex g_cwd_mu;
std::u16string g_cwd;  // empty until first use

}  // namespace

// Maps one UTF-16 unit to one unit, so a string never changes length. ASCII skips the locale;
// surrogate halves, and results that do not fit in 16 bits, leave the unit as it was.
char16_t UpperUnit(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  if (locale_t loc = Utf8Locale()) {
    wint_t u = towupper_l(c, loc);
    return u <= 0xFFFF ? char16_t(u) : c;
  }
  return c;
}

char16_t LowerUnit(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  if (locale_t loc = Utf8Locale()) {
    wint_t u = towlower_l(c, loc);
    return u <= 0xFFFF ? char16_t(u) : c;
  }
  return c;
}

std::u16string UpperString(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = UpperUnit(c);
  return out;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && UpperUnit(a[i]) != UpperUnit(b[i])) return false;
  return true;
}

// Orders by upper-cased units, not by language rules: "a_" sorts after "ab" because '_' (0x5F) is
// above 'B' (0x42). When one string is a prefix of the other, the shorter comes first.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = UpperUnit(a[i]), y = UpperUnit(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::u16string CurrentFolder() {
  std::lock_guard lk(g_cwd_mu);
  if (g_cwd.empty()) {
    char buf[4096];
    // Runs with g_cwd_mu held, and the mutex is not recursive, so WindowsPath must not call
    // CurrentFolder.
    g_cwd = vx::WindowsPath(getcwd(buf, sizeof buf) ? buf : "/");
  }
  return g_cwd;
}

void SetCurrentFolder(std::u16string path) {
  std::lock_guard lk(g_cwd_mu);
  // Stored unchecked. The path must be absolute, with a drive or a "\\" start, because
  // FullWindowsPath puts it before relative names and calls itself again; a relative value would
  // make that recurse without end. An empty one makes CurrentFolder ask the system again.
  g_cwd = std::move(path);
}

std::u16string FullWindowsPath(std::u16string_view path) {
  if (path.empty()) return {};
  // "\\?\" paths are taken as written.
  if (path.size() >= 4 && IsSep(path[0]) && IsSep(path[1]) && path[2] == u'?' && IsSep(path[3])) {
    std::u16string out(path);
    std::replace(out.begin(), out.end(), u'/', u'\\');
    return out;
  }
  std::u16string prefix;  // "X:" or "\\server\share"
  std::u16string_view rest;
  if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    // UNC: \\server\share\...
    size_t i = 2;
    // Stops at the second separator after the leading two: "\\srv\share\a" gives prefix
    // "\\srv\share" and rest "\a". Since the share is in the prefix, ".." cannot remove it.
    int seps = 0;
    while (i < path.size()) {
      if (IsSep(path[i]) && ++seps == 2) break;
      ++i;
    }
    prefix = u"\\\\";
    for (size_t k = 2; k < i; ++k) prefix += IsSep(path[k]) ? u'\\' : path[k];
    rest = path.substr(i);
  } else if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    prefix = {UpperUnit(path[0]), u':'};
    rest = path.substr(2);
    if (rest.empty() || !IsSep(rest[0])) {
      // Drive-relative: from the current folder when it is on that drive.
      std::u16string cwd = CurrentFolder();
      // With the current folder C:\work, "C:a.txt" becomes C:\work\a.txt, while "D:a.txt" becomes
      // D:\a.txt, as no folder is remembered per drive.
      if (cwd.size() >= 2 && UpperUnit(cwd[0]) == prefix[0] && cwd[1] == u':') {
        std::u16string joined = rest.empty() ? cwd : cwd + u"\\" + std::u16string(rest);
        return FullWindowsPath(joined);
      }
      std::u16string joined = prefix + u"\\" + std::u16string(rest);
      return FullWindowsPath(joined);
    }
  } else {
    std::u16string cwd = CurrentFolder();
    if (IsSep(path[0])) {
      // Rooted on the current drive.
      std::u16string base = cwd.size() >= 2 && cwd[1] == u':' ? cwd.substr(0, 2) : u"C:";
      return FullWindowsPath(base + std::u16string(path));
    }
    return FullWindowsPath(cwd + u"\\" + std::u16string(path));
  }

  std::vector<std::u16string> parts;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSep(rest[j])) ++j;
    std::u16string comp(rest.substr(i, j - i));
    if (comp.empty() || comp == u".") {
    } else if (comp == u"..") {
      // A ".." at the root is dropped, so C:\a\..\..\b gives C:\b.
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(std::move(comp));
    }
    i = j + 1;
  }
  bool trailing_sep = !rest.empty() && IsSep(rest.back());
  // Only the last component loses its trailing dots and spaces, and only without a closing
  // separator: "C:\a\b. ." gives C:\a\b, but "C:\a\b.\" keeps its dot. A component made up only of
  // dots and spaces vanishes.
  if (!parts.empty() && !trailing_sep) {
    auto& last = parts.back();
    while (!last.empty() && (last.back() == u'.' || last.back() == u' ')) last.pop_back();
    if (last.empty()) parts.pop_back();
  }
  std::u16string out = prefix;
  for (auto& p : parts) out += u"\\" + p;
  if (parts.empty() || trailing_sep) out += u"\\";
  return out;
}

uint64_t UnixToFileTime(int64_t sec, int64_t nsec) {
  // FILETIME counts 100 ns steps from 1601, so the seconds between 1601 and 1970 are added before
  // scaling. With sec 0 and nsec 250 the result is 116444736000000002; the odd 50 ns are lost.
  return uint64_t(sec + 11644473600LL) * 10000000ULL + uint64_t(nsec / 100);
}

}  // namespace vx::kernel

namespace vx {
namespace {

// The name of an entry of `dir` equal to `name` without regard to case:
// the exact name when it exists, else the first such name in byte order.
bool FindEntry(const std::string& dir, const std::string& name, std::string* found) {
  struct stat st;
  std::string exact = (dir == "/" ? "" : dir) + "/" + name;
  // lstat rather than stat, so a link whose target is gone still counts as an existing entry.
  if (lstat(exact.c_str(), &st) == 0) {
    *found = name;
    return true;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  std::u16string want = vx::FromUtf8(name);
  bool any = false;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // Keeping the smallest name makes the choice independent of readdir order: "readme" finds
    // "README" before "Readme". `any` is tested first because *found holds no match until then.
    if (kernel::EqualNoCase(vx::FromUtf8(n), want) && (!any || n < *found)) {
      *found = n;
      any = true;
    }
  }
  closedir(d);
  return any;
}

}  // namespace

// Finds the Linux name by walking down from the mapped base folder and matching each component on
// disk. The target need not exist; an empty result means the path has no mapping.
std::string LinuxPath(std::u16string_view windows_path) {
  std::u16string full = kernel::FullWindowsPath(windows_path);
  size_t start = 3;
  std::string base;
  if (full.size() > 2 && full[0] == u'\\' && full[1] == u'\\' && full[2] != u'?') {
    // A network name \\server\share\... is the folder server/share/...
    // of the system root's "unc" folder.
    base = SysRootDir() + "/unc";
    start = 2;
  } else if (full.size() < 3 || full[1] != u':') {
    // "\\?\X:\..." is the only long form mapped.
    if (full.size() >= 7 && full.compare(0, 4, u"\\\\?\\") == 0 && full[5] == u':')
      full = full.substr(4);
    else
      return {};
  }
  // Both cases are listed because "\\?\" paths skip the upper-casing of the drive letter in
  // FullWindowsPath.
  if (start == 3) switch (full[0]) {
    case u'C':
    case u'c':
      base = SysRootDriveC();
      break;
    case u'Z':
    case u'z':
      base = "/";
      break;
    default:
      return {};
  }
  std::string cur = base;
  bool exists = true;
  size_t i = start;
  while (i < full.size()) {
    size_t j = full.find(u'\\', i);
    if (j == std::u16string::npos) j = full.size();
    if (j > i) {
      std::string comp = vx::ToUtf8(std::u16string_view(full).substr(i, j - i));
      if (comp == "." || comp == "..") return {};  // only "\\?\" paths keep them
      std::string actual;
      // After the first missing component the rest is taken as written without searching, which
      // lets callers name files yet to be created: C:\Users\New\a.txt with only "users" on disk
      // ends in /users/New/a.txt.
      if (exists && FindEntry(cur, comp, &actual)) {
        comp = actual;
      } else {
        exists = false;
      }
      cur = (cur == "/" ? "" : cur) + "/" + comp;
    }
    i = j + 1;
  }
  return cur;
}

std::u16string WindowsPath(const std::string& linux_path) {
  std::string p = linux_path;
  if (p.empty() || p[0] != '/') {
    char buf[4096];
    std::string cwd = getcwd(buf, sizeof buf) ? buf : "/";
    p = cwd + "/" + p;
  }
  // Lexical clean-up of "." and "..".
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    if (comp.empty() || comp == ".") {
    } else if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(comp);
    }
    i = j + 1;
  }
  std::string clean;
  for (auto& c : parts) clean += "/" + c;
  if (clean.empty()) clean = "/";

  std::string drive_c = SysRootDriveC();
  auto under = [](const std::string& p, const std::string& dir) {
    // The '/' test keeps a sibling such as /r/drive_c2 from counting as inside /r/drive_c.
    return p == dir || (p.size() > dir.size() && p.compare(0, dir.size(), dir) == 0 && p[dir.size()] == '/');
  };
  if (!under(clean, drive_c)) {
    // The root may have been named through a symbolic link (or the path
    // may come from getcwd, which resolves them).
    auto resolve = [](const std::string& p) {
      // The longest part that exists, resolved, and the rest as written.
      std::string head = p, tail;
      char buf[PATH_MAX];
      // realpath fails on a missing path, so components move from head to tail until it succeeds.
      // For /link/new/a, with only /link existing and leading to /data, the result is /data/new/a.
      while (!realpath(head.c_str(), buf)) {
        size_t k = head.find_last_of('/');
        if (k == std::string::npos || head == "/") return p;
        tail = head.substr(k) + tail;
        head = k == 0 ? "/" : head.substr(0, k);
      }
      std::string r = buf;
      return r == "/" && !tail.empty() ? tail : r + tail;
    };
    std::string real_c = resolve(drive_c), real = resolve(clean);
    // Both variables change together because the length of drive_c is later cut from clean.
    // Without a match, clean keeps its link names and is not replaced by the resolved form.
    if (under(real, real_c)) {
      clean = real;
      drive_c = real_c;
    }
  }
  std::u16string out;
  std::string rest;
  const std::string unc = SysRootDir() + "/unc";
  // Reverses the "unc" mapping of LinuxPath: what follows the folder, "/srv/share/a", becomes
  // "\srv\share\a" and gains one more backslash in front. The "unc" folder itself names no server
  // and falls through to the drive forms.
  if (under(clean, unc) && clean.size() > unc.size()) {
    std::u16string w = vx::FromUtf8(clean.substr(unc.size()));
    std::replace(w.begin(), w.end(), u'/', u'\\');
    return u"\\" + w;
  }
  if (under(clean, drive_c)) {
    out = u"C:";
    rest = clean.substr(drive_c.size());
  } else {
    out = u"Z:";
    // The root is emptied so that the next test yields "Z:\", the same way drive_c itself yields
    // "C:\".
    rest = clean == "/" ? "" : clean;
  }
  if (rest.empty()) return out + u"\\";
  std::u16string w = vx::FromUtf8(rest);
  std::replace(w.begin(), w.end(), u'/', u'\\');
  return out + w;
}

}  // namespace vx

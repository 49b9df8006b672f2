// Initialization files: [section] and key=value lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "errhandlingapi.h"
#include "fileapi.h"
#include "../kernel_internal.h"
#include "stringapiset.h"
#include "sysinfoapi.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "winerror.h"

namespace {

using vx::kernel::EqualNoCase;

enum class Form { Ansi, Utf8Bom, Utf16Bom };

struct IniText {
  bool exists = false;
  Form form = Form::Ansi;
  std::vector<std::u16string> lines;
};

// Profile files larger than this are not read.
constexpr off_t kMaxProfileBytes = off_t(64) << 20;

std::mutex g_ini_mu;  // one writer at a time in this process

// The Linux path of a profile file name.
std::string IniPath(LPCWSTR name) {
  std::u16string_view n = vx::WView(name);
  if (n.find_first_of(u"\\/:") == std::u16string_view::npos) {
    WCHAR dir[MAX_PATH];
    UINT len = GetWindowsDirectoryW(dir, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return {};
    return vx::LinuxPath(std::u16string(dir, len) + u"\\" + std::u16string(n));
  }
  return vx::LinuxPath(n);
}

// The text of an open regular file; false when it cannot be read whole.
bool ReadBounded(int fd, off_t size, std::string* bytes) {
  bytes->resize(static_cast<size_t>(size) + 1);
  size_t got = 0;
  for (;;) {
    const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (got == bytes->size()) {
      // The file grew while it was read: at most up to the cap.
      if (got > static_cast<size_t>(kMaxProfileBytes)) return false;
      bytes->resize(std::min(bytes->size() * 2, static_cast<size_t>(kMaxProfileBytes) + 1));
    }
  }
  bytes->resize(got);
  return true;
}

IniText Decode(const std::string& bytes) {
  IniText t;
  t.exists = true;
  std::u16string text;
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
    t.form = Form::Utf16Bom;
    text.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    t.form = Form::Utf8Bom;
    text = vx::FromUtf8(std::string_view(bytes).substr(3));
  } else {
    text = vx::kernel::WideFrom(bytes, CP_ACP);
  }
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find_first_of(u"\r\n", i);
    if (j == std::u16string::npos) j = text.size();
    t.lines.push_back(text.substr(i, j - i));
    if (j < text.size() && text[j] == u'\r' && j + 1 < text.size() && text[j + 1] == u'\n') ++j;
    i = j + 1;
  }
  return t;
}

std::u16string Trim(std::u16string_view s);
bool SectionOf(const std::u16string& line, std::u16string* name);
bool EntryOf(const std::u16string& line, std::u16string* key, std::u16string* value);

std::u16string Folded(std::u16string_view s) {
  std::u16string f(s);
  for (char16_t& c : f) c = vx::kernel::UpperUnit(c);
  return f;
}

// A profile file as the readers look at it: its lines, and an index of its
// sections (only the first section of a name counts) with their entries.
struct Profile {
  IniText text;
  struct Section {
    std::vector<std::u16string> keys;                     // in order, repeats included
    std::unordered_map<std::u16string, std::u16string> values;  // by folded key, the first one's value
  };
  std::vector<std::u16string> sectionNames;  // in order, repeats included
  std::unordered_map<std::u16string, Section> sections;  // by folded name

  explicit Profile(IniText t) : text(std::move(t)) {
    Section* in = nullptr;
    for (const std::u16string& l : text.lines) {
      std::u16string name, k, v;
      if (SectionOf(l, &name)) {
        sectionNames.push_back(name);
        auto [it, fresh] = sections.try_emplace(Folded(name));
        in = fresh ? &it->second : nullptr;
        continue;
      }
      if (!in || !EntryOf(l, &k, &v)) continue;
      in->values.try_emplace(Folded(k), v);
      in->keys.push_back(std::move(k));
    }
  }
};

// Files read lately, each known by where it lies and when it was last
// changed: a sequence of calls on one file reads and decodes it once.
//
// File times are coarse (a clock tick, up to seconds on some file systems),
// so a file rewritten in place with the same size within one tick of its
// last change keeps its times.  A file read within kRacyWindow of its last
// change is therefore compared byte for byte at the next reads, until a
// read starts that long after the change.
struct CachedProfile {
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime;
  timespec ctime;
  bool racy;          // read too soon after its change to trust the times
  std::string bytes;  // what was read, kept while racy
  std::shared_ptr<const Profile> profile;
};
std::mutex g_cache_mu;
std::unordered_map<std::string, CachedProfile> g_cache;
constexpr size_t kCachedFiles = 16;
constexpr time_t kRacyWindow = 2;  // seconds

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameFile(const CachedProfile& c, const struct stat& st) {
  return c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size && SameTime(c.mtime, st.st_mtim) &&
         SameTime(c.ctime, st.st_ctim);
}

// Whether a read that started at `start` may have missed a change made in
// the same tick as the file's last one.
bool Racy(const struct stat& st, const timespec& start) {
  const timespec& changed = st.st_ctim.tv_sec > st.st_mtim.tv_sec ? st.st_ctim : st.st_mtim;
  return start.tv_sec - changed.tv_sec < kRacyWindow;
}

// The profile file at `path`; one that does not exist, is no regular file
// (a folder, a pipe, a device) or is too large reads as missing.
std::shared_ptr<const Profile> Read(const std::string& path) {
  static const auto missing = std::make_shared<const Profile>(IniText{});
  // Not blocking: opening a FIFO would wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return missing;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxProfileBytes) {
    close(fd);
    return missing;
  }
  std::shared_ptr<const Profile> known;
  std::string knownBytes;
  {
    std::lock_guard lk(g_cache_mu);
    auto it = g_cache.find(path);
    if (it != g_cache.end() && SameFile(it->second, st)) {
      if (!it->second.racy) {
        close(fd);
        return it->second.profile;
      }
      known = it->second.profile;
      knownBytes = it->second.bytes;
    }
  }
  timespec start{};
  clock_gettime(CLOCK_REALTIME, &start);
  std::string bytes;
  const bool read_whole = ReadBounded(fd, st.st_size, &bytes);
  close(fd);
  if (!read_whole) return missing;
  const bool racy = Racy(st, start);
  auto profile = known && bytes == knownBytes ? known : std::make_shared<const Profile>(Decode(bytes));
  std::lock_guard lk(g_cache_mu);
  if (g_cache.size() >= kCachedFiles && !g_cache.count(path)) g_cache.erase(g_cache.begin());
  g_cache[path] = CachedProfile{st.st_dev, st.st_ino,  st.st_size, st.st_mtim, st.st_ctim,
                                racy,      racy ? std::move(bytes) : std::string(), profile};
  return profile;
}

void Forget(const std::string& path) {
  std::lock_guard lk(g_cache_mu);
  g_cache.erase(path);
}

bool Save(const std::string& path, const IniText& t) {
  std::u16string text;
  for (auto& l : t.lines) text += l + u"\r\n";
  std::string bytes;
  switch (t.form) {
    case Form::Utf16Bom:
      bytes = "\xFF\xFE";
      for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
      }
      break;
    case Form::Utf8Bom:
      bytes = "\xEF\xBB\xBF" + vx::ToUtf8(text);
      break;
    case Form::Ansi:
      bytes = vx::kernel::NarrowFrom(text, CP_ACP);
      break;
  }
  static std::atomic<unsigned> serial{0};
  std::string tmp = path + ".vxini-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
      return false;
    }
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
      unlink(tmp.c_str());
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

std::u16string Trim(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
  while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
  return std::u16string(s.substr(a, b - a));
}

// The section name of a "[name]" line.
bool SectionOf(const std::u16string& line, std::u16string* name) {
  std::u16string t = Trim(line);
  if (t.empty() || t[0] != u'[') return false;
  size_t close = t.find(u']');
  *name = Trim(std::u16string_view(t).substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
  return true;
}

// The key and value of a "key=value" line.
bool EntryOf(const std::u16string& line, std::u16string* key, std::u16string* value) {
  std::u16string t = Trim(line);
  if (t.empty() || t[0] == u';') return false;
  size_t eq = t.find(u'=');
  if (eq == std::u16string::npos) return false;
  *key = Trim(std::u16string_view(t).substr(0, eq));
  if (value) {
    *value = Trim(std::u16string_view(t).substr(eq + 1));
    if (value->size() >= 2 && (value->front() == u'"' || value->front() == u'\'') && value->back() == value->front())
      *value = value->substr(1, value->size() - 2);
  }
  return true;
}

// Writes a list of names, each terminated, with a final second NUL; cut
// lists end in two NULs and answer size - 2.
DWORD PutList(const std::vector<std::u16string>& names, LPWSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  if (size == 1) {
    buf[0] = 0;
    return 0;
  }
  DWORD pos = 0;
  for (auto& n : names) {
    if (pos + n.size() + 1 > size - 1) {
      // Cut: as much as fits, then two terminators.
      size_t room = size - 2 > pos ? size - 2 - pos : 0;
      std::copy_n(n.begin(), std::min(room, n.size()), buf + pos);
      buf[size - 2] = 0;
      buf[size - 1] = 0;
      return size - 2;
    }
    std::copy(n.begin(), n.end(), buf + pos);
    pos += DWORD(n.size());
    buf[pos++] = 0;
  }
  buf[pos] = 0;
  return pos == 0 ? 0 : pos;
}

DWORD PutValue(const std::u16string& v, LPWSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  size_t n = std::min<size_t>(v.size(), size - 1);
  std::copy_n(v.begin(), n, buf);
  buf[n] = 0;
  return DWORD(n);
}

}  // namespace

extern "C" DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR dflt, LPWSTR buf, DWORD size,
                                                 LPCWSTR file) {
  std::string path = file ? IniPath(file) : std::string();
  static const Profile kNone{IniText{}};
  const std::shared_ptr<const Profile> read = path.empty() ? nullptr : Read(path);
  const Profile& p = read ? *read : kNone;
  if (!p.text.exists) SetLastError(ERROR_FILE_NOT_FOUND);
  if (!section) return PutList(p.sectionNames, buf, size);
  auto in = p.sections.find(Folded(vx::WView(section)));
  if (!key) return PutList(in == p.sections.end() ? std::vector<std::u16string>() : in->second.keys, buf, size);
  if (in != p.sections.end()) {
    auto v = in->second.values.find(Folded(vx::WView(key)));
    if (v != in->second.values.end()) return PutValue(v->second, buf, size);
  }
  return PutValue(Trim(vx::WView(dflt)), buf, size);
}

extern "C" UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT dflt, LPCWSTR file) {
  WCHAR buf[64];
  const WCHAR kMissing[] = u"\x1\x2";  // cannot be a value: blanks around values are trimmed
  if (!section || !key) return UINT(dflt);
  GetPrivateProfileStringW(section, key, kMissing, buf, 64, file);
  std::u16string v(buf);
  if (v == kMissing) return UINT(dflt);
  size_t i = 0;
  bool neg = false;
  if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) neg = v[i++] == u'-';
  int64_t n = 0;
  while (i < v.size() && v[i] >= u'0' && v[i] <= u'9' && n < 0x100000000LL) n = n * 10 + (v[i++] - u'0');
  return UINT(neg ? -n : n);
}

extern "C" BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
  if (!section || !file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = IniPath(file);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::lock_guard lk(g_ini_mu);
  IniText t = Read(path)->text;
  if (!t.exists && (!key || !value)) return TRUE;  // nothing to remove
  std::u16string_view want = vx::WView(section);
  // Where the section starts and ends (the line after its last entry).
  size_t start = std::u16string::npos, end = t.lines.size();
  for (size_t i = 0; i < t.lines.size(); ++i) {
    std::u16string name;
    if (!SectionOf(t.lines[i], &name)) continue;
    if (start != std::u16string::npos) {
      end = i;
      break;
    }
    if (EqualNoCase(name, want)) start = i;
  }
  if (!key) {
    if (start != std::u16string::npos) t.lines.erase(t.lines.begin() + ptrdiff_t(start), t.lines.begin() + ptrdiff_t(end));
  } else {
    std::u16string line = std::u16string(vx::WView(key)) + u"=" + (value ? std::u16string(vx::WView(value)) : u"");
    if (start == std::u16string::npos) {
      if (!value) return TRUE;
      t.lines.push_back(u"[" + std::u16string(want) + u"]");
      t.lines.push_back(line);
    } else {
      size_t at = std::u16string::npos, last_entry = start;
      for (size_t i = start + 1; i < end; ++i) {
        std::u16string k;
        if (!EntryOf(t.lines[i], &k, nullptr)) continue;
        last_entry = i;
        if (at == std::u16string::npos && EqualNoCase(k, vx::WView(key))) at = i;
      }
      if (!value) {
        if (at == std::u16string::npos) return TRUE;
        t.lines.erase(t.lines.begin() + ptrdiff_t(at));
      } else if (at != std::u16string::npos) {
        t.lines[at] = line;
      } else {
        t.lines.insert(t.lines.begin() + ptrdiff_t(last_entry + 1), line);
      }
    }
  }
  if (!t.exists && std::u16string_view(file).find_first_of(u"\\/:") == std::u16string_view::npos) {
    // The Windows folder of a fresh system root may not be made yet.
    std::string dir = path.substr(0, path.find_last_of('/'));
    for (size_t i = 1; i <= dir.size(); ++i)
      if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0777);
  }
  const bool saved = Save(path, t);
  Forget(path);
  return saved ? TRUE : FALSE;
}

// ---- ANSI forms ----

namespace {
std::u16string Wide(LPCSTR s) { return vx::kernel::WideFrom(s, CP_ACP); }
}  // namespace

extern "C" DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR dflt, LPSTR buf, DWORD size,
                                                 LPCSTR file) {
  if (!buf || size == 0) return 0;
  std::u16string ws = section ? Wide(section) : u"", wk = key ? Wide(key) : u"", wd = dflt ? Wide(dflt) : u"",
                 wf = file ? Wide(file) : u"";
  // Read in full, then convert and cut in bytes.
  std::vector<WCHAR> wide(4096);
  DWORD n;
  for (;;) {
    n = GetPrivateProfileStringW(section ? ws.c_str() : nullptr, key ? wk.c_str() : nullptr, wd.c_str(), wide.data(),
                                 DWORD(wide.size()), file ? wf.c_str() : nullptr);
    if (n + 2 < wide.size() || wide.size() >= (1u << 24)) break;
    wide.resize(wide.size() * 2);
  }
  bool list = !section || !key;
  std::string a = vx::kernel::NarrowFrom(std::u16string_view(wide.data(), n), CP_ACP);
  if (!list) {
    size_t c = std::min<size_t>(a.size(), size - 1);
    memcpy(buf, a.data(), c);
    buf[c] = 0;
    return DWORD(c);
  }
  // A list: its names are NUL-separated in `a` already.
  if (size == 1) {
    buf[0] = 0;
    return 0;
  }
  if (a.size() + 1 <= size) {
    memcpy(buf, a.data(), a.size());
    buf[a.size()] = 0;
    if (a.empty()) buf[1] = 0;
    return DWORD(a.size());
  }
  memcpy(buf, a.data(), size - 2);
  buf[size - 2] = 0;
  buf[size - 1] = 0;
  return size - 2;
}

extern "C" UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT dflt, LPCSTR file) {
  if (!section || !key || !file) return UINT(dflt);
  return GetPrivateProfileIntW(Wide(section).c_str(), Wide(key).c_str(), dflt, Wide(file).c_str());
}

extern "C" BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  std::u16string ws = section ? Wide(section) : u"", wk = key ? Wide(key) : u"", wv = value ? Wide(value) : u"",
                 wf = file ? Wide(file) : u"";
  return WritePrivateProfileStringW(section ? ws.c_str() : nullptr, key ? wk.c_str() : nullptr,
                                    value ? wv.c_str() : nullptr, file ? wf.c_str() : nullptr);
}

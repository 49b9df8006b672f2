// The INF calls: opening and appending INF files, finding lines, reading
// fields, directory ids and the INF files of a folder.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include "inf.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"

namespace vx::setup {
namespace {

// Answers INF queries from files that were parsed into memory when they were opened. A handle is
// the address of an Inf in the open set, which owns the first file and those appended to it;
// lookups treat sections of the same name in these files as one, in the order of opening. A found
// line is handed out as a context of pointers and indices, which is checked again before a later
// call reads through it. The ANSI calls convert text at the edge and share the wide code. Contexts
// stay usable only until their INF is closed.
constexpr size_t kMaxInfBytes = 64u << 20;

// A separate lock from the file queue's g_mu: both have internal linkage. It guards the open set
// and is held while files are appended or directory ids change.
std::mutex g_mu;
std::set<Inf*>& Open() {
  static auto* s = new std::set<Inf*>;
  return *s;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

std::u16string W(PCSTR s) { return s ? FromAnsi(s) : std::u16string(); }
// Keeps a null argument null instead of turning it into an empty string. The result points into w,
// so the caller needs a named string that outlives the call.
const WCHAR* P(PCSTR s, const std::u16string& w) { return s ? w.c_str() : nullptr; }

// Reads and parses one INF file; false with the error set.
bool Load(const std::u16string& path, std::unique_ptr<InfFile>* out, UINT* error_line) {
  WCHAR full[MAX_PATH * 4];
  DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
  // A return of the buffer size or more means the full path did not fit; this is reported like a
  // missing file.
  if (n == 0 || n >= MAX_PATH * 4) return Fail(ERROR_FILE_NOT_FOUND);
  const std::string lp = LinuxPath(full);
  struct stat st;
  // Folders and special files are refused here, so only regular files are read.
  if (lp.empty() || stat(lp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Fail(ERROR_FILE_NOT_FOUND);
  if (static_cast<size_t>(st.st_size) > kMaxInfBytes) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  const size_t size = static_cast<size_t>(st.st_size);
  auto bytes = std::make_unique_for_overwrite<char[]>(size + 1);
  std::ifstream in(lp, std::ios::binary);
  // Also fails when the file could not be opened or has become shorter since its size was taken.
  // An empty file passes and goes to the parser.
  if (!in.read(bytes.get(), static_cast<std::streamsize>(size))) return Fail(ERROR_READ_FAULT);
  auto file = std::make_unique<InfFile>();
  file->path = full;
  DWORD error = 0;
  UINT line = 0;
  if (!ParseInfBytes(std::string_view(bytes.get(), size), file.get(), &error, &line)) {
    // Written for parse errors only; after other failures the caller's value stays as it was.
    if (error_line) *error_line = line;
    return Fail(error);
  }
  *out = std::move(file);
  return true;
}

// The first field of a [Version] entry, or empty.
std::u16string VersionValue(const InfFile& f, std::u16string_view key) {
  // An absent section, an absent key and an empty value all give an empty string, so callers
  // cannot tell them apart.
  const Section* s = f.Find(u"Version");
  if (!s) return {};
  for (uint32_t li : s->lines) {
    const Line& l = f.lines[li];
    std::u16string_view v;
    if (EqualsNoCaseAscii(f.View(l.key), key) && f.Field(l, 1, &v)) return std::u16string(v);
  }
  return {};
}

// An INF without a known signature, or with none at all, counts as old style.
bool Win4(const InfFile& f) {
  const std::u16string sig = VersionValue(f, u"Signature");
  return EqualsNoCaseAscii(sig, u"$Windows NT$") || EqualsNoCaseAscii(sig, u"$Chicago$") ||
         EqualsNoCaseAscii(sig, u"$Windows 95$");
}

// The line `index` of the section `name` over all files of the INF.
bool Locate(Inf* inf, std::u16string_view name, DWORD index, PINFCONTEXT ctx) {
  for (auto& f : inf->files) {
    const Section* s = f->Find(name);
    if (!s) continue;
    if (index < s->lines.size()) {
      *ctx = {inf, f.get(), static_cast<UINT>(s - f->sections.data()), static_cast<UINT>(index)};
      return true;
    }
    // The index runs on across files: with 3 lines in the first file and 2 in the second, index 4
    // becomes 1 in the second. Index 0 therefore passes over files where the section is empty.
    index -= static_cast<DWORD>(s->lines.size());
  }
  return false;
}

// Used after a failed Locate to choose between a missing line and a missing section.
bool HasSection(Inf* inf, std::u16string_view name) {
  for (auto& f : inf->files)
    if (f->Find(name)) return true;
  return false;
}

// The line after the context's, in its file or the next file with the section.
bool Next(const INFCONTEXT& in, INFCONTEXT* out) {
  // The context must already be valid, because its pointers and indices are used unchecked. Both
  // arguments may be the same object.
  auto* inf = static_cast<Inf*>(in.Inf);
  auto* file = static_cast<InfFile*>(in.CurrentInf);
  const Section& s = file->sections[in.Section];
  if (in.Line + 1 < s.lines.size()) {
    *out = in;
    out->Line = in.Line + 1;
    return true;
  }
  // Only files behind the current one are searched, so a walk moves forward and ends. Files in
  // which the section has no lines are skipped.
  bool after = false;
  for (auto& f : inf->files) {
    if (f.get() == file) {
      after = true;
      continue;
    }
    if (!after) continue;
    const Section* n = f->Find(s.name);
    if (n && !n->lines.empty()) {
      *out = {inf, f.get(), static_cast<UINT>(n - f->sections.data()), 0};
      return true;
    }
  }
  return false;
}

// The first line from `c` on whose key is `key`.
bool MatchFrom(INFCONTEXT c, std::u16string_view key, PINFCONTEXT out) {
  for (;;) {
    const auto* file = static_cast<const InfFile*>(c.CurrentInf);
    // The starting line is tested too, so a caller that wants a later match has to step on with
    // Next first. The output is written only on a match.
    const Line& l = file->lines[file->sections[c.Section].lines[c.Line]];
    if (EqualsNoCaseAscii(file->View(l.key), key)) {
      *out = c;
      return true;
    }
    INFCONTEXT n;
    if (!Next(c, &n)) return false;
    c = n;
  }
}

// Sizes include the terminator: "abc" needs 4. The size is reported before any check, so a null
// buffer with capacity 0 asks for it, while a null buffer with another capacity is an error.
template <class Ch>
BOOL CopyOut(const std::basic_string<Ch>& s, Ch* buf, DWORD cap, PDWORD need) {
  const DWORD size = static_cast<DWORD>(s.size() + 1);
  if (need) *need = size;
  if (!buf) return cap == 0 ? TRUE : Fail(ERROR_INVALID_PARAMETER);
  if (cap < size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(s.begin(), s.end(), buf);
  buf[s.size()] = 0;
  return TRUE;
}

}  // namespace

// The handle is compared by address and not dereferenced, so a closed or foreign one is refused.
// The lock is gone on return; the INF must stay open while the pointer is in use.
Inf* InfOf(HINF h) {
  std::lock_guard lk(g_mu);
  auto* inf = static_cast<Inf*>(h);
  if (!Open().count(inf)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return inf;
}

// Checks the handle, then that the file belongs to this INF, then both indices, before anything is
// read through the context. The file is written only on success.
const Line* LineOf(const INFCONTEXT* ctx, const InfFile** file) {
  if (!ctx) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  Inf* inf = InfOf(ctx->Inf);
  if (!inf) return nullptr;
  for (auto& f : inf->files) {
    if (f.get() != ctx->CurrentInf) continue;
    if (ctx->Section >= f->sections.size() || ctx->Line >= f->sections[ctx->Section].lines.size()) break;
    *file = f.get();
    return &f->lines[f->sections[ctx->Section].lines[ctx->Line]];
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HINF OpenInf(const std::u16string& path, const WCHAR* cls, DWORD style, PUINT error_line) {
  if (error_line) *error_line = 0;
  std::unique_ptr<InfFile> file;
  if (!Load(path, &file, error_line)) return INVALID_HANDLE_VALUE;
  // INF_STYLE_WIN4 alone demands a known signature. Together with INF_STYLE_OLDNT both kinds pass,
  // and INF_STYLE_OLDNT alone is not checked.
  if ((style & INF_STYLE_WIN4) && !(style & INF_STYLE_OLDNT) && !Win4(*file)) {
    SetLastError(ERROR_WRONG_INF_STYLE);
    return INVALID_HANDLE_VALUE;
  }
  // A null or empty class name accepts every INF.
  if (cls && *cls && !EqualsNoCaseAscii(VersionValue(*file, u"Class"), WView(cls))) {
    SetLastError(ERROR_CLASS_MISMATCH);
    return INVALID_HANDLE_VALUE;
  }
  auto* inf = new Inf;
  inf->files.push_back(std::move(file));
  std::lock_guard lk(g_mu);
  // Registered last, when the Inf already has its first file; other code relies on files never
  // being empty.
  Open().insert(inf);
  SetLastError(ERROR_SUCCESS);
  return inf;
}

// A field of the context's line in the text form `convert` makes.
template <class Ch, class Convert>
BOOL FieldOut(PINFCONTEXT ctx, DWORD i, Ch* buf, DWORD cap, PDWORD need, Convert convert) {
  const InfFile* f = nullptr;
  const Line* l = LineOf(ctx, &f);
  std::u16string_view v;
  if (!l) return FALSE;
  // Index 0 reads the key, and fields count from 1.
  if (!f->Field(*l, i, &v)) return Fail(ERROR_INVALID_PARAMETER);
  // Converted before it is measured, so the reported size is in units of the caller's own text
  // form.
  return CopyOut(convert(v), buf, cap, need);
}

}  // namespace vx::setup

using namespace vx::setup;
using vx::EqualsNoCaseAscii;
using vx::WView;

extern "C" HINF WINAPI SetupOpenInfFileW(PCWSTR name, PCWSTR cls, DWORD style, PUINT error_line) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // A bare name is looked for in the INF folder.
  std::u16string path(name);
  if (path.find_first_of(u"\\/:") == std::u16string::npos) {
    WCHAR win[MAX_PATH];
    UINT n = GetWindowsDirectoryW(win, MAX_PATH);
    // "a.inf" becomes C:\Windows\inf\a.inf. If the Windows folder cannot be had, the name stays
    // bare and is resolved like any relative path.
    if (n > 0 && n < MAX_PATH) path = std::u16string(win) + u"\\inf\\" + path;
  }
  return OpenInf(path, cls, style, error_line);
}

extern "C" HINF WINAPI SetupOpenInfFileA(PCSTR name, PCSTR cls, DWORD style, PUINT error_line) {
  const std::u16string n = W(name), c = W(cls);
  return SetupOpenInfFileW(P(name, n), P(cls, c), style, error_line);
}

extern "C" BOOL WINAPI SetupOpenAppendInfFileW(PCWSTR name, HINF h, PUINT error_line) {
  Inf* inf = InfOf(h);
  if (!inf) return FALSE;
  std::vector<std::u16string> paths;
  if (name) {
    paths.emplace_back(name);
  } else {
    // The layout files of the first INF, beside it.
    const InfFile& first = *inf->files.front();
    const Section* s = first.Find(u"Version");
    // Iterates over a copy of the line indices, or over an empty list when there is no Version
    // section.
    for (uint32_t li : s ? s->lines : std::vector<uint32_t>{}) {
      const Line& l = first.lines[li];
      if (!EqualsNoCaseAscii(first.View(l.key), u"LayoutFile")) continue;
      for (DWORD i = 1; i <= l.count; ++i) {
        std::u16string_view v;
        first.Field(l, i, &v);
        if (!v.empty()) paths.push_back(FolderOf(first.path) + u"\\" + std::u16string(v));
      }
    }
    if (paths.empty()) return Fail(ERROR_LINE_NOT_FOUND);
  }
  // Files are added one at a time, so when a later one fails, the earlier ones stay appended.
  for (const auto& p : paths) {
    std::unique_ptr<InfFile> file;
    if (!Load(p, &file, error_line)) return FALSE;
    std::lock_guard lk(g_mu);
    // Growing the vector moves only the owning pointers; the InfFile objects keep their addresses,
    // and contexts handed out before remain valid.
    inf->files.push_back(std::move(file));
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI SetupOpenAppendInfFileA(PCSTR name, HINF h, PUINT error_line) {
  const std::u16string n = W(name);
  return SetupOpenAppendInfFileW(P(name, n), h, error_line);
}

extern "C" void WINAPI SetupCloseInfFile(HINF h) {
  std::lock_guard lk(g_mu);
  auto* inf = static_cast<Inf*>(h);
  // Unknown handles, INVALID_HANDLE_VALUE among them, are ignored. Closing frees every file of the
  // INF, which ends all contexts into it.
  if (Open().erase(inf)) delete inf;
}

extern "C" BOOL WINAPI SetupFindFirstLineW(HINF h, PCWSTR section, PCWSTR key, PINFCONTEXT ctx) {
  Inf* inf = InfOf(h);
  if (!inf) return FALSE;
  if (!section || !ctx) return Fail(ERROR_INVALID_PARAMETER);
  // The search works on a local context, so the caller's is left alone when nothing matches. A
  // null key takes the section's first line.
  INFCONTEXT c;
  if (!Locate(inf, WView(section), 0, &c))
    return Fail(HasSection(inf, WView(section)) ? ERROR_LINE_NOT_FOUND : ERROR_SECTION_NOT_FOUND);
  if (!key) {
    *ctx = c;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (!MatchFrom(c, WView(key), ctx)) return Fail(ERROR_LINE_NOT_FOUND);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI SetupFindFirstLineA(HINF h, PCSTR section, PCSTR key, PINFCONTEXT ctx) {
  const std::u16string s = W(section), k = W(key);
  return SetupFindFirstLineW(h, P(section, s), P(key, k), ctx);
}

extern "C" BOOL WINAPI SetupFindNextLine(PINFCONTEXT in, PINFCONTEXT out) {
  const InfFile* f = nullptr;
  // Called for its check alone: Next trusts the context it gets.
  if (!LineOf(in, &f) || !out) return FALSE;
  if (!Next(*in, out)) return Fail(ERROR_LINE_NOT_FOUND);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI SetupFindNextMatchLineW(PINFCONTEXT in, PCWSTR key, PINFCONTEXT out) {
  const InfFile* f = nullptr;
  if (!LineOf(in, &f) || !out) return FALSE;
  if (!key) return SetupFindNextLine(in, out);
  INFCONTEXT c;
  // Steps on before matching, since otherwise the current line would be found again.
  if (!Next(*in, &c) || !MatchFrom(c, WView(key), out)) return Fail(ERROR_LINE_NOT_FOUND);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI SetupFindNextMatchLineA(PINFCONTEXT in, PCSTR key, PINFCONTEXT out) {
  const std::u16string k = W(key);
  return SetupFindNextMatchLineW(in, P(key, k), out);
}

extern "C" BOOL WINAPI SetupGetLineByIndexW(HINF h, PCWSTR section, DWORD index, PINFCONTEXT ctx) {
  Inf* inf = InfOf(h);
  if (!inf) return FALSE;
  if (!section || !ctx) return Fail(ERROR_INVALID_PARAMETER);
  if (!Locate(inf, WView(section), index, ctx))
    return Fail(HasSection(inf, WView(section)) ? ERROR_LINE_NOT_FOUND : ERROR_SECTION_NOT_FOUND);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI SetupGetLineByIndexA(HINF h, PCSTR section, DWORD index, PINFCONTEXT ctx) {
  const std::u16string s = W(section);
  return SetupGetLineByIndexW(h, P(section, s), index, ctx);
}

extern "C" LONG WINAPI SetupGetLineCountW(HINF h, PCWSTR section) {
  Inf* inf = InfOf(h);
  if (!inf || !section) return -1;
  // Starting at -1 tells a section that no file has from one that exists without lines, which
  // gives 0. Counts add up over the files.
  LONG n = -1;
  for (auto& f : inf->files)
    if (const Section* s = f->Find(WView(section))) n = (n < 0 ? 0 : n) + static_cast<LONG>(s->lines.size());
  if (n < 0) SetLastError(ERROR_SECTION_NOT_FOUND);
  return n;
}

extern "C" LONG WINAPI SetupGetLineCountA(HINF h, PCSTR section) {
  const std::u16string s = W(section);
  return SetupGetLineCountW(h, P(section, s));
}

extern "C" DWORD WINAPI SetupGetFieldCount(PINFCONTEXT ctx) {
  const InfFile* f = nullptr;
  const Line* l = LineOf(ctx, &f);
  // Zero means either a line without fields or a bad context; the latter also sets the last error.
  return l ? l->count : 0;
}

extern "C" BOOL WINAPI SetupGetStringFieldW(PINFCONTEXT ctx, DWORD i, PWSTR buf, DWORD cap, PDWORD need) {
  return FieldOut(ctx, i, buf, cap, need, [](std::u16string_view v) { return std::u16string(v); });
}

extern "C" BOOL WINAPI SetupGetStringFieldA(PINFCONTEXT ctx, DWORD i, PSTR buf, DWORD cap, PDWORD need) {
  return FieldOut(ctx, i, buf, cap, need, [](std::u16string_view v) { return vx::ToAnsi(v); });
}

extern "C" BOOL WINAPI SetupGetIntField(PINFCONTEXT ctx, DWORD i, PINT value) {
  const InfFile* f = nullptr;
  const Line* l = LineOf(ctx, &f);
  std::u16string_view v;
  if (!l) return FALSE;
  if (!value || !f->Field(*l, i, &v)) return Fail(ERROR_INVALID_PARAMETER);
  bool negative = false;
  // The sign comes before the base prefix, so "-0x10" is read as base 16, digits "10", and gives
  // -16.
  if (!v.empty() && (v[0] == u'-' || v[0] == u'+')) {
    negative = v[0] == u'-';
    v.remove_prefix(1);
  }
  unsigned base = 10;
  // The size test leaves a lone "0x" unprefixed; its x then fails as a digit.
  if (v.size() > 2 && v[0] == u'0' && vx::FoldAscii(v[1]) == u'x') {
    base = 16;
    v.remove_prefix(2);
  }
  // Ten digits stay far below 64 bits even in base 16, so the sum cannot overflow. Leading zeros
  // count towards the limit.
  if (v.empty() || v.size() > 10) return Fail(ERROR_INVALID_DATA);
  unsigned long long n = 0;
  for (char16_t c : v) {
    const char16_t d = vx::FoldAscii(c);
    // 99 lies above both bases, so other characters fail the next test; a letter in a decimal
    // number gives 10 or more and fails as well.
    unsigned digit = d >= u'0' && d <= u'9' ? d - u'0' : d >= u'a' && d <= u'f' ? d - u'a' + 10 : 99;
    if (digit >= base) return Fail(ERROR_INVALID_DATA);
    n = n * base + digit;
  }
  if (n > 0xFFFFFFFFull) return Fail(ERROR_INVALID_DATA);
  // Values above the signed range wrap: "0xFFFFFFFF" passes the check and becomes -1.
  const INT r = static_cast<INT>(static_cast<uint32_t>(n));
  *value = negative ? -r : r;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI SetupSetDirectoryIdW(HINF h, DWORD id, PCWSTR dir) {
  Inf* inf = InfOf(h);
  if (!inf) return FALSE;
  // Ids below DIRID_USER are reserved for the standard folders and cannot be redefined.
  if (id != 0 && id < DIRID_USER) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lk(g_mu);
  if (id == 0) {
    inf->dirids.clear();  // id 0 forgets every id set before
  } else if (!dir) {
    inf->dirids.erase(id);
  } else {
    std::u16string d(dir);
    while (d.size() > 3 && (d.back() == u'\\' || d.back() == u'/')) d.pop_back();
    // Ids are resolved while a section is being queued, so a folder has to be set before the
    // install call that uses it; setting it later does not change Ops already queued.
    inf->dirids[id] = d;
  }
  return TRUE;
}

extern "C" BOOL WINAPI SetupSetDirectoryIdA(HINF h, DWORD id, PCSTR dir) {
  const std::u16string d = W(dir);
  return SetupSetDirectoryIdW(h, id, P(dir, d));
}

namespace {

// The INF files of a folder that have the style asked for.
std::u16string InfList(PCWSTR dir, DWORD style, bool* ok) {
  std::u16string folder;
  if (dir) {
    folder = dir;
  } else {
    WCHAR win[MAX_PATH];
    UINT n = GetWindowsDirectoryW(win, MAX_PATH);
    folder = std::u16string(win, n < MAX_PATH ? n : 0) + u"\\inf";
  }
  while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  std::u16string list;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + u"\\*.inf").c_str(), &fd);
  *ok = true;
  if (find == INVALID_HANDLE_VALUE) {
    // A folder without INF files is a success with an empty list of size 0; other errors, such as
    // a missing folder, fail the call.
    const DWORD e = GetLastError();
    *ok = e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES;
    return list;
  }
  do {
    // In a do-while loop, continue jumps to the condition, so the search still moves on to the
    // next file.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::unique_ptr<InfFile> file;
    UINT line = 0;
    const DWORD saved = GetLastError();
    // A file that cannot be read or parsed is left out of the list and does not fail the call.
    if (!Load(folder + u"\\" + fd.cFileName, &file, &line)) continue;
    SetLastError(saved);
    const bool win4 = Win4(*file);
    // INF_STYLE_NONE takes every file that parsed, and so does asking for both styles.
    if (style == INF_STYLE_NONE || ((style & INF_STYLE_WIN4) && win4) || ((style & INF_STYLE_OLDNT) && !win4)) {
      list += fd.cFileName;
      list += u'\0';
    }
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  // A second terminator closes the list: two files give "a.inf", null, "b.inf", null, null. The
  // names carry no folder.
  list += u'\0';
  return list;
}

// The list already holds its terminators, so nothing is added to its size as CopyOut does. A null
// buffer succeeds whatever the capacity.
template <class Ch>
BOOL ListOut(const std::basic_string<Ch>& list, Ch* buf, DWORD cap, PDWORD need) {
  if (need) *need = static_cast<DWORD>(list.size());
  if (!buf) return TRUE;
  if (cap < list.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(list.begin(), list.end(), buf);
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI SetupGetInfFileListW(PCWSTR dir, DWORD style, PWSTR buf, DWORD cap, PDWORD need) {
  bool ok = false;
  const std::u16string list = InfList(dir, style, &ok);
  if (!ok) return Fail(ERROR_PATH_NOT_FOUND);
  return ListOut(list, buf, cap, need);
}

extern "C" BOOL WINAPI SetupGetInfFileListA(PCSTR dir, DWORD style, PSTR buf, DWORD cap, PDWORD need) {
  const std::u16string d = W(dir);
  bool ok = false;
  const std::u16string list = InfList(P(dir, d), style, &ok);
  if (!ok) return Fail(ERROR_PATH_NOT_FOUND);
  // The whole list is converted at once, and the size reported is that of the ANSI text.
  return ListOut(vx::ToAnsi(list), buf, cap, need);
}

// Environment variables and the current folder as Windows programs see them.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>

#include "errhandlingapi.h"
#include "../kernel_internal.h"
#include "processenv.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "winerror.h"

// Answers environment lookups from three layers and tracks the current folder. EnvGet asks the
// process's own overlay first, then the values computed for the system root, then the Linux
// environment. SetEnvironmentVariableW writes to the overlay alone, so environ keeps its startup
// content and InheritedEnvironment has to merge the two for a child. Values from RootDefault are
// not part of that merge. g_env_mu guards the overlay, and SetCurrentDirectoryW checks a folder on
// the Linux side before storing its Windows path.
extern char** environ;

namespace vx::kernel {
namespace {

std::mutex g_env_mu;
// Variables set or removed by this process (nullopt = removed), by upper-case name.
std::map<std::u16string, std::pair<std::u16string, std::optional<std::u16string>>>& Overlay() {
  // Allocated once and never freed, so it stays usable while static objects are destroyed at exit.
  // Callers hold g_env_mu for as long as they use the map or an entry.
  static auto* m = new std::map<std::u16string, std::pair<std::u16string, std::optional<std::u16string>>>;
  return *m;
}

// The Windows variables of the system root.
bool RootDefault(const std::u16string& upper, std::u16string* v) {
  auto profile = [] { return UserProfile(); };
  if (upper == u"SYSTEMROOT" || upper == u"WINDIR")
    *v = WindowsDir();
  else if (upper == u"SYSTEMDRIVE" || upper == u"HOMEDRIVE")
    *v = u"C:";
  else if (upper == u"TEMP" || upper == u"TMP")
    *v = profile() + u"\\AppData\\Local\\Temp";
  else if (upper == u"USERPROFILE")
    *v = profile();
  else if (upper == u"HOMEPATH") {
    // Drops the drive: C:\Users\Ann gives \Users\Ann.
    std::u16string p = profile();
    *v = p.size() >= 2 && p[1] == u':' ? p.substr(2) : p;
  } else if (upper == u"USERNAME")
    *v = UserName();
  else if (upper == u"COMPUTERNAME")
    *v = ComputerName();
  else if (upper == u"PROGRAMFILES" || upper == u"PROGRAMW6432")
    *v = u"C:\\Program Files";
  else if (upper == u"PROGRAMFILES(X86)")
    *v = u"C:\\Program Files (x86)";
  else if (upper == u"COMMONPROGRAMFILES")
    *v = u"C:\\Program Files\\Common Files";
  else if (upper == u"PROGRAMDATA" || upper == u"ALLUSERSPROFILE")
    *v = u"C:\\ProgramData";
  else if (upper == u"APPDATA")
    *v = profile() + u"\\AppData\\Roaming";
  else if (upper == u"LOCALAPPDATA")
    *v = profile() + u"\\AppData\\Local";
  else if (upper == u"PUBLIC")
    *v = u"C:\\Users\\Public";
  else if (upper == u"OS")
    *v = u"Windows_NT";
  else
    return false;
  return true;
}

// Tries the exact spelling first, then scans environ ignoring case, so "Path" finds PATH. When
// several names differ only in case and none matches exactly, the first in environ order wins.
bool RealEnv(std::u16string_view name, std::u16string* v) {
  std::string n8 = vx::ToUtf8(name);
  if (const char* exact = getenv(n8.c_str())) {
    *v = vx::FromUtf8(exact);
    return true;
  }
  for (char** e = environ; e && *e; ++e) {
    std::string_view kv = *e;
    size_t eq = kv.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    if (EqualNoCase(vx::FromUtf8(kv.substr(0, eq)), name)) {
      *v = vx::FromUtf8(kv.substr(eq + 1));
      return true;
    }
  }
  return false;
}

}  // namespace

bool EnvGet(std::u16string_view name, std::u16string* value) {
  std::u16string upper = UpperString(name);
  {
    std::lock_guard lk(g_env_mu);
    auto it = Overlay().find(upper);
    if (it != Overlay().end()) {
      // A removed variable ends the search here; falling through would bring back its system root
      // or Linux value.
      if (!it->second.second) return false;
      *value = *it->second.second;
      return true;
    }
  }
  if (RootDefault(upper, value)) return true;
  return RealEnv(name, value);
}

std::vector<std::string> InheritedEnvironment() {
  std::vector<std::string> out;
  std::lock_guard lk(g_env_mu);
  for (char** e = environ; e && *e; ++e) {
    std::string_view kv = *e;
    const size_t eq = kv.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    // Skips both replaced and removed names. Replaced ones are added below with their new value,
    // so a child never gets two entries for them.
    if (Overlay().count(UpperString(vx::FromUtf8(kv.substr(0, eq))))) continue;
    out.emplace_back(kv);
  }
  for (const auto& [upper, entry] : Overlay())
    if (entry.second) out.push_back(vx::ToUtf8(entry.first) + "=" + vx::ToUtf8(*entry.second));
  return out;
}

}  // namespace vx::kernel

using vx::kernel::CopyOutW;

extern "C" DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buf, DWORD cap) {
  std::u16string v;
  if (!name || !vx::kernel::EnvGet(vx::WView(name), &v)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // Lets a caller tell an existing variable with an empty value from a missing one, which leaves
  // ERROR_ENVVAR_NOT_FOUND.
  SetLastError(ERROR_SUCCESS);
  return CopyOutW(v, buf, cap);
}

extern "C" BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::u16string_view n = vx::WView(name);
  if (n.empty() || n.find(u'=') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lk(vx::kernel::g_env_mu);
  // Removal also needs an entry, since only an empty slot in the overlay hides the layers beneath
  // it.
  auto& slot = vx::kernel::Overlay()[vx::kernel::UpperString(n)];
  slot.first = std::u16string(n);
  if (value)
    slot.second = std::u16string(vx::WView(value));
  else
    slot.second.reset();
  return TRUE;
}

extern "C" DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD cap) {
  if (!src) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view s = vx::WView(src);
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == u'%') {
      size_t end = s.find(u'%', i + 1);
      std::u16string v;
      if (end != std::u16string_view::npos && end > i + 1 && vx::kernel::EnvGet(s.substr(i + 1, end - i - 1), &v)) {
        out += v;
        i = end + 1;
        continue;
      }
      if (end != std::u16string_view::npos && end > i + 1) {
        // Unknown name: kept as written, and the closing % may open the next.
        out += s.substr(i, end - i);
        // With FOO unknown, "%FOO%TEMP%" first yields "%FOO", and the scan resumes at the second
        // %, so %TEMP% is still expanded.
        i = end;
        continue;
      }
    }
    // Also reached for a % without a partner and for the first % of "%%", which are copied as they
    // are.
    out += s[i++];
  }
  // Counts the terminator, so "abc" needs 4. A buffer that is too small is left untouched and the
  // caller learns the size from the result.
  DWORD need = DWORD(out.size() + 1);
  if (dst && cap >= need) {
    std::copy(out.begin(), out.end(), dst);
    dst[out.size()] = 0;
  }
  return need;
}

extern "C" DWORD WINAPI GetCurrentDirectoryW(DWORD cap, LPWSTR buf) {
  return CopyOutW(vx::kernel::CurrentFolder(), buf, cap);
}

extern "C" BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string full = vx::kernel::FullWindowsPath(vx::WView(path));
  std::string lp = full.empty() ? std::string() : vx::LinuxPath(full);
  struct stat st;
  if (lp.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (stat(lp.c_str(), &st) != 0) {
    // For /srv/a/b, a present folder /srv/a means only the last part is missing and gives
    // ERROR_FILE_NOT_FOUND; otherwise the path itself is wrong.
    size_t k = lp.find_last_of('/');
    std::string parent = k == 0 ? "/" : lp.substr(0, k);
    struct stat pst;
    SetLastError(stat(parent.c_str(), &pst) == 0 && S_ISDIR(pst.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                          : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (full.size() > 3 && full.back() == u'\\') full.pop_back();
  vx::kernel::SetCurrentFolder(full);
  return TRUE;
}

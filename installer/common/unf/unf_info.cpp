/*
 * Reads driver-information files and finds the one that belongs to an installed printer driver.
 * JXloadUnf parses a single file into a UnfInfo. JXenumUnfsOnServer first makes sure that the
 * spooler lists the driver, then tries the files of the driver folder until JXloadUnf accepts one.
 * JXenumUnfsAllPlatforms repeats this for each platform group and separates the running system's
 * record from the rest; GetDriverUnfPath and JXplaceDriverUnf build on its answer. OS codes select
 * the spooler environment and the version folder throughout.
 */
#include "unf_info.h"

#include <cstdlib>
#include <cstring>

#include "../inf/driver_data.h"
#include "../jxlib/jx_lib.h"
#include "windows.h"
#include "winspool.h"

namespace inst {

namespace {

// Up to four hexadecimal digits, the whole text.
bool ParseHex4(const std::string& text, unsigned* out) {
  // Four digits at most keep the value within 16 bits. `out` is left alone on failure. Example:
  // "040c" runs through 0, 4, 64 and ends at 1036.
  if (text.empty() || text.size() > 4) return false;
  unsigned v = 0;
  for (char c : text) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  *out = v;
  return true;
}

// `present` reports whether the profile call returned nonzero. The text ends at the first null, or
// at the full buffer if there is none.
std::string Trimmed(const char* section, const char* key, const char* dflt, const std::string& path, bool* present) {
  char buf[1024] = {};
  DWORD size = sizeof buf;
  const int found = JXgetProfileString(section, key, dflt, buf, &size, path.c_str());
  if (present) *present = found != 0;
  return std::string(buf, strnlen(buf, sizeof buf));
}

// The lowest bit is tested first, then 0x100, and 0x800000 tells x64 from x86. So 13 gives
// "Windows 4.0", 0x4100 gives "Windows NT x86" and 0x801100 gives "Windows x64". For null, as with
// code 0, callers pass no environment and the spooler uses its local one.
const char* UnfEnvironment(int osCode) {
  if (osCode & 1) return "Windows 4.0";
  if (osCode & 0x100) return (osCode & 0x800000) ? "Windows x64" : "Windows NT x86";
  return nullptr;
}
// Gives the driver version that JXenumUnfsOnServer compares with cVersion and that
// DriverInfoFolder uses as folder name: 13 gives 0, 0x500 gives 2, and 0x1100 gives 3.
int UnfDriverVersion(int osCode) {
  if (osCode & 1) return 0;
  return osCode == 0x500 ? 2 : 3;
}

// The folder the driver-information files of `osCode`'s platform are
// looked for in, with its closing backslash: 1; 0 when the spooler names
// no driver directory; -1 when it fails to give the one it names.
int DriverInfoFolder(LPSTR server, int osCode, std::string* folder) {
  std::string env = UnfEnvironment(osCode) ? UnfEnvironment(osCode) : "";
  LPSTR envArg = env.empty() ? nullptr : env.data();
  DWORD need = 0;
  // The size query is expected to fail for lack of a buffer. Success or any other error means
  // there is no directory to work with.
  if (GetPrinterDriverDirectoryA(server, envArg, 1, nullptr, 0, &need) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return 0;
  // The spare bytes are zero and the last one is withheld from the call, so the text is always
  // terminated.
  std::vector<char> dir(need + 100, '\0');
  if (!GetPrinterDriverDirectoryA(server, envArg, 1, reinterpret_cast<LPBYTE>(dir.data()),
                                  static_cast<DWORD>(dir.size() - 1), &need))
    return -1;
  *folder = dir.data();
  // The version folder, but for a 9x driver asked on a 9x system here.
  if (server || !((JXgetOSCode() & 1) && (osCode & 1))) {
    // Example: the directory "D:\drv" with code 0x1100 becomes "D:\drv\3" here, and the closing
    // backslash is added below.
    if (folder->empty() || folder->back() != '\\') *folder += "\\";
    *folder += std::to_string(UnfDriverVersion(osCode));
  }
  if (folder->empty() || folder->back() != '\\') *folder += "\\";
  return 1;
}

}  // namespace

// Resets `out` first. When the result is 0, `out` can still hold the names of the file that did
// not match.
int JXloadUnf(const std::string& driverName, const std::string& path, UnfInfo& out, int osCode) {
  out = UnfInfo{};
  // Key names of [DriverInfo]: read in full, however many there are.
  std::vector<char> keys(2048);
  DWORD n = 0;
  for (;;) {
    n = GetPrivateProfileStringA("DriverInfo", nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), path.c_str());
    // A cut list is reported as the buffer size less 2, so only a smaller count proves the list
    // complete. At 2048 bytes, a count of 2046 doubles the buffer to 4096. Growth stops at 1 MiB,
    // and what was read by then is used.
    if (n + 2 < keys.size() || keys.size() >= (1u << 20)) break;
    keys.resize(keys.size() * 2);
  }
  bool match = false;
  // The key names lie end to end, each with its own null; an empty one ends the list.
  for (size_t i = 0; i < n && keys[i];) {
    const std::string key(&keys[i]);
    i += key.size() + 1;
    if (key.compare(0, 10, "DriverName") != 0) continue;
    char value[1024] = {};
    GetPrivateProfileStringA("DriverInfo", key.c_str(), "", value, sizeof value, path.c_str());
    std::string name(value, strnlen(value, sizeof value));
    // The loop does not stop at a match, because the names after it are collected too. The
    // comparison uses the name before it is cut for the record.
    match = match || EqualNoCase(name, driverName);
    // The record keeps a bounded list; a name beyond it still matches.
    if (out.names.size() < kUnfMaxNames) out.names.push_back(name.substr(0, kUnfNameChars));
  }
  if (!match) return 0;
  bool present = false;
  const std::string ver = Trimmed("Version", "DriverVer", nullptr, path, &present);
  if (present) {
    unsigned long m = 0, d = 0, y = 0;
    char* end = nullptr;
    const char* p = ver.c_str();
    m = strtoul(p, &end, 10);
    if (end != p && *end == '/') {
      p = end + 1;
      d = strtoul(p, &end, 10);
      if (end != p && *end == '/') {
        p = end + 1;
        y = strtoul(p, &end, 10);
        if (end != p) out.date = static_cast<int>((y % 10000) * 10000 + (m % 100) * 100 + d % 100);
      }
    }
    const size_t comma = ver.find(',');
    if (comma != std::string::npos) out.version = ver.substr(comma + 1, 99);
  }
  const std::string code = Trimmed("DriverInfo", "DriverCode", nullptr, path, &present);
  if (present) {
    const size_t hyphen = code.find('-');
    unsigned first = 0, second = 0;
    // Example: "0001-0002" gives 2 * 65536 + 1 = 131073. A code without a hyphen fills only the
    // low half, and if either part is no valid number the language stays 0.
    if (hyphen == std::string::npos ? ParseHex4(code, &first)
                                    : ParseHex4(code.substr(0, hyphen), &first) && ParseHex4(code.substr(hyphen + 1), &second))
      out.language = second * 65536 + first;
  }
  out.osCode = osCode ? osCode : JXgetOSCode();
  out.path = path.substr(0, 259);
  const std::string update = Trimmed("DriverInfo", "UpdateType", "0", path, nullptr);
  const long type = strtol(update.c_str(), nullptr, 10);
  // Values outside 0 to 2 fall back to 0, as does text that is not a number.
  out.updateType = type >= 0 && type <= 2 ? static_cast<int>(type) : 0;
  return 1;
}

int JXenumUnfs(const std::string& driverName, UnfInfo& out, int osCode, int* noFile) {
  return JXenumUnfsOnServer(nullptr, driverName, out, osCode, noFile);
}

int JXenumUnfsOnServer(const char* server, const std::string& driverName, UnfInfo& out, int osCode, int* noFile) {
  // Set before anything can fail, so each early return already reports that no file was found.
  if (noFile) *noFile = 1;
  std::string serverName = server ? server : "";
  LPSTR serverArg = serverName.empty() ? nullptr : serverName.data();
  std::string env = UnfEnvironment(osCode) ? UnfEnvironment(osCode) : "";
  const DWORD version = static_cast<DWORD>(UnfDriverVersion(osCode));
  LPSTR envArg = env.empty() ? nullptr : env.data();
  DWORD need = 0, count = 0;
  if (EnumPrinterDriversA(serverArg, envArg, 3, nullptr, 0, &need, &count) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return 0;
  std::vector<BYTE> buf(need);
  if (!EnumPrinterDriversA(serverArg, envArg, 3, buf.data(), need, &need, &count)) return 0;
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3A*>(buf.data());
  bool found = false;
  // The name alone is not enough: the driver must also have the version that belongs to `osCode`.
  for (DWORD i = 0; i < count && !found; ++i)
    found = drivers[i].pName && EqualNoCase(drivers[i].pName, driverName) && drivers[i].cVersion == version;
  if (!found) return 0;
  out = UnfInfo{};
  out.osCode = osCode;
  std::string folder;
  const int where = DriverInfoFolder(serverArg, osCode, &folder);
  // A failure to read the named directory makes the whole lookup fail, whereas a directory the
  // spooler does not name only means that no file is found.
  if (where < 0) return 0;
  if (where > 0) {
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "*.unf").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        // A fresh record for each file keeps the names of a rejected file out of `out`. The first
        // file that names the driver wins.
        UnfInfo info;
        if (JXloadUnf(driverName, folder + fd.cFileName, info, osCode)) {
          out = info;
          break;
        }
      } while (FindNextFileA(find, &fd));
      FindClose(find);
    }
  }
  if (noFile) *noFile = out.path.empty() ? 1 : 0;
  return 1;
}

namespace {

// The order matters: the first four values index `codes` and `answers` in JXenumUnfsAllPlatforms.
enum UnfGroup { kGroup9x, kGroupNt4, kGroup32, kGroup64, kGroupNone };

// The group a running OS code belongs to, for choosing the current record.
UnfGroup CurrentGroup(int running) {
  if (running & 1) return kGroup9x;
  if (running == 0x500) return kGroupNt4;
  if (running >= 0x900 && running <= 0x4100) return kGroup32;
  if (running >= 0x801100 && running <= 0x804100) return kGroup64;
  return kGroupNone;
}

// The group whose answer tells whether the driver is installed here; only
// the known codes of each group have one.
UnfGroup InstalledGroup(int running) {
  // Narrower than CurrentGroup. A code such as 0x1000 falls in the 32-bit range there but has no
  // group here, so JXenumUnfsAllPlatforms clears its results and answers 0.
  switch (running) {
    case 5: case 13: case 17: return kGroup9x;
    case 0x500: return kGroupNt4;
    case 0x900: case 0x1100: case 0x2100: case 0x4100: return kGroup32;
    case 0x801100: case 0x802100: case 0x804100: return kGroup64;
    default: return kGroupNone;
  }
}

}  // namespace

int JXenumUnfsAllPlatforms(const std::string& driverName, std::unique_ptr<UnfInfo>* current,
                           std::vector<UnfInfo>* others, int* fileFound, int* installed) {
  if (driverName.empty() || !current || !others) return 0;
  current->reset();
  others->clear();
  if (fileFound) *fileFound = 0;
  const int running = JXgetOSCode();
  // The 32- and 64-bit groups are asked with the running system's own
  // generation; any other system searches the local environment.
  int code32 = 0, code64 = 0;
  // Example: 0x802100 loses its 64-bit mark and becomes 0x2100, so the 32-bit group is asked with
  // 0x2100 and the 64-bit group with 0x802100.
  const int generation = running & ~0x800000;
  if (generation == 0x1100 || generation == 0x2100 || generation == 0x4100) {
    code32 = generation;
    code64 = generation | 0x800000;
  }
  const int codes[4] = {13, 0x500, code32, code64};
  const UnfGroup here = CurrentGroup(running);
  int answers[4] = {};
  for (int g = kGroup9x; g <= kGroup64; ++g) {
    UnfInfo info;
    int noFile = 1;
    answers[g] = JXenumUnfs(driverName, info, codes[g], &noFile);
    // A group where the driver is not installed yields no record. One where it is installed
    // without a file still does, with an empty path.
    if (!answers[g]) continue;
    if (g == here) {
      *current = std::make_unique<UnfInfo>(info);
      if (fileFound) *fileFound = noFile ? 0 : 1;
    } else {
      others->push_back(info);
    }
  }
  const UnfGroup mine = InstalledGroup(running);
  if (mine == kGroupNone) {
    current->reset();
    others->clear();
    return 0;
  }
  if (installed) *installed = answers[mine];
  return 1;
}

// Fails for an installed driver that has no file, since `fileFound` must be 1.
bool GetDriverUnfPath(const std::string& driverName, std::string& path) {
  std::unique_ptr<UnfInfo> current;
  std::vector<UnfInfo> others;
  int fileFound = 0, installed = 0;
  if (!JXenumUnfsAllPlatforms(driverName, &current, &others, &fileFound, &installed) || fileFound != 1 || !current)
    return false;
  path = current->path;
  return true;
}

bool JXplaceDriverUnf(const std::string& driverName, const std::string& sourceFolder) {
  std::string path;
  if (GetDriverUnfPath(driverName, path)) return true;
  const int code = JXgetOSCode();
  std::string folder;
  if (DriverInfoFolder(nullptr, code, &folder) <= 0) return false;
  std::string source = sourceFolder;
  if (source.empty() || source.back() != '\\') source += "\\";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((source + "*.unf").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool placed = false;
  do {
    UnfInfo info;
    if (!JXloadUnf(driverName, source + fd.cFileName, info, code)) continue;
    // A file of that name already there belongs to another driver: it stays.
    placed = CopyFileA((source + fd.cFileName).c_str(), (folder + fd.cFileName).c_str(), TRUE) != FALSE;
    break;
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  // Looks the driver up again, so success also requires that the copied file is found for an
  // installed driver.
  return placed && GetDriverUnfPath(driverName, path);
}

}  // namespace inst

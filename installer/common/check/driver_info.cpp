/*
 * Reads the driver-information record of a driver package or of an installed driver and compares
 * two such records. LoadFromFolder and FindInstalled fill the same two members, record_ and name_,
 * and change them only on success, so the getters describe no driver until one of the two has
 * succeeded. With a server, FindInstalled goes through ScanServerDriverInfo, which turns the
 * running system's code into one search step for LoadServerDriverUnf; without one it asks
 * JXenumUnfsAllPlatforms. Versions compare as lists of numbers, and language codes become names
 * through a fixed table.
 */
#include "driver_info.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "inf/driver_data.h"
#include "jxlib/jx_lib.h"
#include "utils/inst_utils.h"
#include "winspool.h"

namespace inst {

namespace {

struct LanguageEntry {
  unsigned short id;
  const char* name;
};

// Full ids first, then primary language ids.
constexpr LanguageEntry kLanguages[] = {
    {0x0404, "Chinese (Traditional)"}, {0x0804, "Chinese (Simplified)"}, {0x09, "English"}, {0x0C, "French"},
    {0x10, "Italian"}, {0x07, "German"}, {0x0A, "Spanish"}, {0x11, "Japanese"}, {0x04, "Chinese"},
    {0x12, "Korean"}, {0x05, "Czech"}, {0x0D, "Hebrew"}, {0x0E, "Hungarian"}, {0x15, "Polish"},
    {0x16, "Portuguese"}, {0x19, "Russian"}, {0x1B, "Slovak"}, {0x01, "Arabic"}, {0x06, "Danish"},
    {0x1D, "Swedish"}, {0x0B, "Finnish"}, {0x14, "Norwegian"}, {0x13, "Dutch"}, {0x18, "Romanian"},
    {0x1F, "Turkish"}, {0x08, "Greek"}, {0x27, "Lithuanian"}, {0x25, "Estonian"}, {0x26, "Latvian"},
    {0x24, "Slovenian"}, {0x22, "Ukrainian"}, {0x1A, "Croatian"}, {0x3E, "Malay"}, {0x21, "Indonesian"},
    {0x1E, "Thai"}, {0x2A, "Vietnamese"}, {0x20, "Urdu"}, {0x39, "Hindi"}, {0x50, "Mongolian"},
    {0x36, "Afrikaans"}, {0x03, "Catalan"}, {0x29, "Persian"}, {0x23, "Belarusian"}, {0x02, "Bulgarian"},
    {0x3A, "Maltese"}, {0x0F, "Icelandic"},
};
static_assert(sizeof kLanguages / sizeof kLanguages[0] == 46);

// The version fields of a text: decimal numbers separated by "."; a field
// without digits reads as 0.
std::vector<unsigned long> VersionFields(const std::string& text) {
  std::vector<unsigned long> fields;
  size_t pos = 0;
  for (;;) {
    const std::string rest = text.substr(pos);
    // The digit test comes first because strtoul would also accept leading blanks or a sign. It
    // stops at the first other character, so "1.2a.3" gives 1, 2, 3, and an empty text gives the
    // single field 0.
    fields.push_back(rest.empty() || rest[0] < '0' || rest[0] > '9' ? 0 : strtoul(rest.c_str(), nullptr, 10));
    const size_t dot = FindText(rest, ".");
    if (dot == std::string::npos) break;
    pos += dot + 1;
  }
  return fields;
}

// -1, 0 or 1 as a's version is lower, equal or higher than b's.  A field
// one text lacks counts as 0: 1.2 equals 1.2.0, and 1.2.5 is newer than 1.2.
int CompareVersions(const std::string& a, const std::string& b) {
  const std::vector<unsigned long> x = VersionFields(a), y = VersionFields(b);
  for (size_t i = 0; i < x.size() || i < y.size(); ++i) {
    // Fields compare as numbers, so 1.10 is newer than 1.9.
    const unsigned long p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

}  // namespace

int InstalledDriverInfoC::LoadFromFolder(const std::string& folder, const std::string& driverName) {
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "\\*.unf").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int loaded = 0;
  // Every file is tried: a package folder may hold files of other drivers.
  do {
    // In a do-while, continue goes to the loop's condition, so the next file is still fetched.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    UnfInfo info;
    if (JXloadUnf(driverName, folder + "\\" + fd.cFileName, info, JXgetOSCode())) {
      record_ = info;
      name_ = driverName;
      loaded = 1;
    }
  } while (!loaded && FindNextFileA(find, &fd));
  FindClose(find);
  return loaded;
}

int InstalledDriverInfoC::FindInstalled(const std::string& driverName, const char* server) {
  UnfInfo found;
  if (server) {
    bool hasInfo = false;
    // 2 comes from an empty driver name or a system code without a search step; a server that
    // lacks the driver leaves hasInfo false and so gives 1.
    if (!ScanServerDriverInfo(server, driverName, found, &hasInfo)) return 2;
    if (!hasInfo) return 1;
  } else {
    std::unique_ptr<UnfInfo> current;
    std::vector<UnfInfo> others;
    int fileFound = 0, installed = 0;
    if (!JXenumUnfsAllPlatforms(driverName, &current, &others, &fileFound, &installed)) return 2;
    if (!current || fileFound != 1) return 1;
    found = *current;
  }
  record_ = found;
  name_ = driverName;
  return 0;
}

int InstalledDriverInfoC::IsNewerThan(const InstalledDriverInfoC& other) const {
  return CompareVersions(record_.version, other.record_.version) > 0 ? 1 : 0;
}

int InstalledDriverInfoC::IsSameVersion(const InstalledDriverInfoC& other) const {
  return CompareVersions(record_.version, other.record_.version) == 0 ? 1 : 0;
}

std::string InstalledDriverInfoC::LanguageName(unsigned code) {
  const unsigned low = code & 0xFFFF, high = code >> 16;
  char suffix[16] = "";
  // A second code in the high word is shown in hex only: 0x04110409 gives "English (0411)".
  if (code > 0xFFFF) snprintf(suffix, sizeof suffix, " (%04X)", high);
  const LanguageEntry* primary = nullptr;
  for (const LanguageEntry& e : kLanguages) {
    if (e.id == low) return std::string(e.name) + suffix;
    // The low ten bits are the primary language. The last match wins, so 0x0C04, which has no
    // entry of its own, first meets both full Chinese ids and ends at the later 0x04, plain
    // "Chinese"; 0x0409 gives "English".
    if ((e.id & 0x3FF) == (low & 0x3FF)) primary = &e;
  }
  if (primary) return std::string(primary->name) + suffix;
  char unknown[32];
  if (code < 0x10000)
    snprintf(unknown, sizeof unknown, "Unknown (%04X)", low);
  else
    snprintf(unknown, sizeof unknown, "Unknown (%04X-%04X)", low, high);
  return unknown;
}

bool LoadServerDriverUnf(const char* server, const std::string& driverName, int stepCode, UnfInfo& out,
                         bool* noInfo) {
  // Starts at 1 so that a search that leaves the flag alone counts as having no information.
  int noFile = 1;
  const int found = JXenumUnfsOnServer(server, driverName, out, stepCode, &noFile);
  if (noInfo) *noInfo = noFile != 0;
  return found != 0;
}

bool ScanServerDriverInfo(const char* server, const std::string& driverName, UnfInfo& out, bool* hasInfo) {
  if (hasInfo) *hasInfo = false;
  if (driverName.empty()) return false;
  // The system code whose driver information serves the running system.
  const int running = JXgetOSCode();
  int code = 0;
  if (running == 5 || running == 13 || running == 17)
    code = 13;
  else if (running == 0x500)
    code = 0x500;
  else if (running == 0x900 || running == 0x1100 || running == 0x2100 || running == 0x4100)
    code = 0x900;
  else if (running == 0x801100 || running == 0x802100 || running == 0x804100)
    code = 0x801100;
  if (code) {
    UnfInfo info;
    bool noInfo = true;
    // Whatever this step finds, the search counts as run and returns true: only hasInfo tells
    // success, and without it out keeps its old content.
    if (LoadServerDriverUnf(server, driverName, code, info, &noInfo) && !noInfo) {
      out = info;
      if (hasInfo) *hasInfo = true;
    }
    return true;
  }
  return false;
}

}  // namespace inst

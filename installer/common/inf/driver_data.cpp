/*
 * Turns a printer driver's INF into a DriverData record: names, files, monitor, print processor,
 * version and colour profiles. GetDriverData drives it: it opens the INF, finds the models section
 * and in it the requested driver, and then reads the details from the chosen install section. The
 * steps share the INF handle and the record, and later ones rely on fields set by earlier ones, so
 * their order is fixed. FillDriverInfo6 turns a finished record into the structure the spooler
 * takes, and JXGetInfFile finds an INF in a folder.
 */
#include "driver_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "../jxlib/jx_lib.h"
#include "../utils/inst_utils.h"
#include "sysinfoapi.h"

namespace inst {

namespace {

// Folds only A to Z, so the result does not depend on the locale.
char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Field(INFCONTEXT* ctx, DWORD i, size_t max, std::string& out) { return InfField(ctx, i, max, out); }

// The line count is -1 for a section that does not exist and 0 for an empty one, which therefore
// counts as present.
bool HasSection(HINF inf, const std::string& section) { return SetupGetLineCountA(inf, section.c_str()) >= 0; }

// `value` with the copy folder before it when there is one.
std::string AsFile(const DriverData& d, const std::string& value) {
  return d.copyFolderPath.empty() ? value : d.copyFolderPath + "\\" + value;
}

// Splits at the last comma; false without one.
bool SplitAtLastComma(const std::string& value, std::string& before, std::string& after) {
  // "Name,mon.dll" gives "Name" and "mon.dll". Blanks around the comma are not trimmed.
  const size_t comma = value.rfind(',');
  if (comma == std::string::npos) return false;
  before = value.substr(0, comma);
  after = value.substr(comma + 1);
  return true;
}

// Every field of every CopyFiles line of the install section and then of
// each Needs section; false when a field cannot be read.
template <typename Visit>
bool ForEachCopyEntry(HINF inf, const DriverData& d, Visit visit) {
  std::vector<std::string> sections{d.installSection};
  sections.insert(sections.end(), d.needs.begin(), d.needs.end());
  for (const std::string& s : sections) {
    INFCONTEXT ctx;
    for (bool more = SetupFindFirstLineA(inf, s.c_str(), "CopyFiles", &ctx); more;
         more = SetupFindNextMatchLineA(&ctx, "CopyFiles", &ctx)) {
      const DWORD n = SetupGetFieldCount(&ctx);
      // Field 0 is the key, so the values start at 1. A visitor that answers false ends the walk
      // just as an unreadable field does.
      for (DWORD i = 1; i <= n; ++i) {
        std::string value;
        if (!Field(&ctx, i, 259, value)) return false;
        if (!visit(value)) return false;
      }
    }
  }
  return true;
}

// Parses "a<sep>b<sep>..." of exactly `count` decimal numbers.
bool ParseNumbers(const std::string& text, char sep, int count, unsigned long* out) {
  const char* p = text.c_str();
  for (int i = 0; i < count; ++i) {
    // strtoul would accept leading blanks and a sign, so the first character must be a digit.
    // "1.2.3" with a count of 4 fails, because no separator follows the 3.
    if (*p < '0' || *p > '9') return false;
    char* end = nullptr;
    out[i] = strtoul(p, &end, 10);
    // Each number must fit 16 bits, since the callers store them in WORDs or in 16-bit parts of a
    // version.
    if (out[i] > 0xFFFF) return false;
    p = end;
    if (i + 1 < count) {
      if (*p != sep) return false;
      ++p;
    }
  }
  return *p == 0;
}

}  // namespace

// Reads field i of at most `max` characters, with one more byte for the terminator. A longer value
// makes the call fail instead of being cut, and `out` then keeps its old content.
bool InfField(INFCONTEXT* ctx, DWORD i, size_t max, std::string& out) {
  std::vector<char> buf(max + 1);
  DWORD need = 0;
  if (!SetupGetStringFieldA(ctx, i, buf.data(), static_cast<DWORD>(buf.size()), &need)) return false;
  out.assign(buf.data());
  return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0, w = 1; i < a.size(); i += w) {
    w = AnsiCharWidth(a, i);
    // Two-byte characters are compared exactly. Their second byte can lie in the letter range, and
    // folding it would make different characters equal.
    if (w == 2) {
      if (a.compare(i, 2, b, i, 2) != 0) return false;
    } else if (FoldChar(a[i]) != FoldChar(b[i])) {
      return false;
    }
  }
  return true;
}

// {"a", "b"} becomes a, NUL, b, NUL, NUL, and an empty list becomes a single NUL. An empty name
// inside the list would end it early for a reader.
std::string MultiString(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    out += n;
    out.push_back('\0');
  }
  out.push_back('\0');
  return out;
}

// The structure only points into `d` and `out`. Both must stay alive, and their strings unchanged,
// for as long as out.info is in use.
void FillDriverInfo6(DriverData& d, DriverInfo6& out) {
  out.dependents = MultiString(d.dependentFiles);
  out.previous.assign(2, '\0');
  DRIVER_INFO_6A& i = out.info;
  i = DRIVER_INFO_6A{};
  // Optional texts that are empty are passed as null pointers, not as empty strings.
  auto p = [](std::string& s) { return s.empty() ? nullptr : s.data(); };
  i.cVersion = d.cVersion;
  i.pName = d.modelName.data();
  i.pEnvironment = d.environment.data();
  i.pDriverPath = d.driverFile.data();
  i.pDataFile = d.dataFile.data();
  i.pConfigFile = d.configFile.data();
  i.pHelpFile = p(d.helpFile);
  i.pDependentFiles = out.dependents.data();
  i.pMonitorName = p(d.driverMonitorName);
  i.pDefaultDataType = p(d.defaultDataType);
  i.pszzPreviousNames = nullptr;
  i.ftDriverDate = d.driverDate;
  i.dwlDriverVersion = d.driverVersion;
  i.pszMfgName = p(d.modelsSection);
  i.pszOEMUrl = p(d.oemUrl);
  i.pszHardwareID = p(d.hardwareId);
  i.pszProvider = p(d.provider);
}

HINF OpenDriverInf(const std::string& path) {
  UINT errorLine = 0;
  // The class name makes the open fail for an INF of another device class. The caller closes the
  // returned handle.
  HINF inf = SetupOpenInfFileA(path.c_str(), "Printer", INF_STYLE_WIN4, &errorLine);
  if (inf == INVALID_HANDLE_VALUE) return inf;
  // A null name appends the layout files that the INF itself names. Many INFs name none, so the
  // result is not checked.
  SetupOpenAppendInfFileA(nullptr, inf, nullptr);
  return inf;
}

// Uses only the first line of [Manufacturer]. For "Maker=Models,NTx86,NTamd64" and class 9,
// ntamd64.6.0 is not found, then ntamd64 matches, and the section becomes "Models.NTamd64".
bool ReadModelsSection(HINF inf, DriverData& d) {
  INFCONTEXT ctx;
  if (!SetupFindFirstLineA(inf, "Manufacturer", nullptr, &ctx)) return false;
  std::string key, models;
  if (!Field(&ctx, 0, 199, key)) return false;
  // A line without a value names the models section by its key.
  if (!Field(&ctx, 1, 299, models) || models.empty()) {
    d.modelsSection = key;
    return true;
  }
  const bool server2003 = d.targetClass == 7 || d.targetClass == 8;
  const std::string exact = server2003 ? "ntamd64.5.2" : d.targetClass == 9 ? "ntamd64.6.0" : "";
  const DWORD n = SetupGetFieldCount(&ctx);
  std::string chosen;
  // The whole line is searched for the exact decoration before the general one is tried, so the
  // position in the line does not matter. If neither is there, the undecorated name is used.
  for (const std::string& wanted : {exact, std::string("ntamd64")}) {
    if (wanted.empty()) continue;
    for (DWORD i = 2; i <= n && chosen.empty(); ++i) {
      std::string decoration;
      if (Field(&ctx, i, 99, decoration) && EqualNoCase(decoration, wanted)) chosen = decoration;
    }
    if (!chosen.empty()) break;
  }
  d.modelsSection = chosen.empty() ? models : models + "." + chosen;
  return true;
}

void ReadCatalogPath(HINF inf, const std::string& sourceFolder, DriverData& d) {
  INFCONTEXT ctx;
  for (bool more = SetupFindFirstLineA(inf, "Version", nullptr, &ctx); more; more = SetupFindNextLine(&ctx, &ctx)) {
    std::string key, value;
    if (!Field(&ctx, 0, 259, key) || !EqualNoCase(key, "Catalogfile")) continue;
    if (Field(&ctx, 1, 259, value)) {
      const std::string path = sourceFolder + "\\" + value;
      // A path longer than 259 characters is not stored, and catalogPath keeps its former value.
      if (path.size() <= 259) d.catalogPath = path;
    }
    return;
  }
}

// Goes through the models section for lines whose key is the driver name, ignoring case, and takes
// over the best one. False means that no line matched.
bool SelectModel(HINF inf, const std::string& driverName, DriverData& d) {
  const LONG count = SetupGetLineCountA(inf, d.modelsSection.c_str());
  int best = 0;
  std::string model, section, hardwareId;
  for (LONG i = 0; i < count; ++i) {
    INFCONTEXT ctx;
    if (!SetupGetLineByIndexA(inf, d.modelsSection.c_str(), static_cast<DWORD>(i), &ctx)) continue;
    std::string install, key, id;
    if (!Field(&ctx, 1, 199, install) || !Field(&ctx, 0, 499, key) || !EqualNoCase(key, driverName)) continue;
    // An unreadable id is treated as none, so the line stays a candidate with the low score.
    if (SetupGetFieldCount(&ctx) >= 2 && !Field(&ctx, 2, 499, id)) id.clear();
    const int score = id.size() >= 7 && EqualNoCase(id.substr(0, 7), "LPTENUM") ? 3 : 1;
    // The strict comparison keeps the first of equal lines. With the ids "", "LPTENUM\A" and
    // "LPTENUM\B" the scores are 1, 3 and 3, and the second line is chosen.
    if (score > best) {
      best = score;
      model = key;
      section = install;
      hardwareId = id;
    }
  }
  if (best == 0) return false;
  d.modelName = model;
  for (char& c : hardwareId) c = FoldChar(c);
  d.hardwareId = hardwareId;
  // The more specific section wins: .NTx86 before .NT before the plain name.
  if (HasSection(inf, section + ".NTx86"))
    d.installSection = section + ".NTx86";
  else if (HasSection(inf, section + ".NT"))
    d.installSection = section + ".NT";
  else
    d.installSection = section;
  return true;
}

void ApplyInclude(HINF inf, const std::string& installSection) {
  INFCONTEXT ctx;
  std::string list;
  if (!SetupFindFirstLineA(inf, installSection.c_str(), "Include", &ctx) || !Field(&ctx, 1, 1023, list)) return;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string part = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Empty parts are passed over, so "a.inf,,b.inf" opens two files. One that cannot be opened is
    // ignored here.
    if (!part.empty()) SetupOpenAppendInfFileA(part.c_str(), inf, nullptr);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void ReadNeeds(HINF inf, DriverData& d) {
  INFCONTEXT ctx;
  for (bool more = SetupFindFirstLineA(inf, d.installSection.c_str(), "Needs", &ctx); more;
       more = SetupFindNextMatchLineA(&ctx, "Needs", &ctx)) {
    const DWORD n = SetupGetFieldCount(&ctx);
    // The limit of ten names applies to each Needs line, not to the whole section.
    for (DWORD i = 1; i <= n && i <= 10; ++i) {
      std::string name;
      if (Field(&ctx, i, 199, name) && !name.empty()) d.needs.push_back(name);
    }
  }
}

// An "@" entry counts as one file and a section as its number of lines; a missing section adds
// nothing. "@a.dll" and a section of three lines give 4. An unreadable entry makes the answer 0
// rather than a partial count.
int GetCopyFileCount(HINF inf, const DriverData& d) {
  int count = 0;
  const bool ok = ForEachCopyEntry(inf, d, [&](const std::string& value) {
    if (!value.empty() && value[0] == '@') {
      ++count;
    } else {
      const LONG lines = SetupGetLineCountA(inf, value.c_str());
      if (lines > 0) count += static_cast<int>(lines);
    }
    return true;
  });
  return ok ? count : 0;
}

void ReadVersion(HINF inf, DriverData& d) {
  INFCONTEXT ctx;
  for (bool more = SetupFindFirstLineA(inf, "Version", nullptr, &ctx); more; more = SetupFindNextLine(&ctx, &ctx)) {
    std::string key;
    if (!Field(&ctx, 0, 259, key)) continue;
    if (EqualNoCase(key, "Provider")) {
      std::string provider;
      if (Field(&ctx, 1, 259, provider)) d.provider = provider;
    } else if (EqualNoCase(key, "DriverVer")) {
      std::string date, version;
      unsigned long mdy[3], v[4];
      // The date is written month/day/year. One that does not parse or is no calendar date leaves
      // driverDate unchanged, and the version is still read.
      if (Field(&ctx, 1, 259, date) && ParseNumbers(date, '/', 3, mdy)) {
        SYSTEMTIME st{};
        st.wMonth = static_cast<WORD>(mdy[0]);
        st.wDay = static_cast<WORD>(mdy[1]);
        st.wYear = static_cast<WORD>(mdy[2]);
        FILETIME ft{};
        if (SystemTimeToFileTime(&st, &ft)) d.driverDate = ft;
      }
      if (SetupGetFieldCount(&ctx) >= 2 && Field(&ctx, 2, 259, version) && ParseNumbers(version, '.', 4, v))
        d.driverVersion = (uint64_t(v[0]) << 48) + (uint64_t(v[1]) << 32) + (uint64_t(v[2]) << 16) + v[3];
    }
  }
}

// Looks for the line whose key is the provider, so ReadVersion must have run before. The loop does
// not stop at a match, so the last one wins.
void ReadOemUrl(HINF inf, DriverData& d) {
  if (d.modelsSection.empty()) return;
  INFCONTEXT ctx;
  for (bool more = SetupFindFirstLineA(inf, "OEM URLS", nullptr, &ctx); more; more = SetupFindNextLine(&ctx, &ctx)) {
    std::string key, url;
    if (Field(&ctx, 0, 259, key) && EqualNoCase(key, d.provider) && Field(&ctx, 1, 259, url)) d.oemUrl = url;
  }
}

// Derives the folder name from the hardware id, which SelectModel has already lower-cased:
// "lptenum\maker-model1" gives "maker_model1", and an id with a leading '*' just loses it.
void MakeCopyFolderName(DriverData& d) {
  std::string name;
  if (!d.hardwareId.empty()) {
    const size_t slash = d.hardwareId.find('\\');
    name = slash != std::string::npos ? d.hardwareId.substr(slash + 1)
           : d.hardwareId[0] == '*'   ? d.hardwareId.substr(1)
                                      : d.hardwareId;
    // One plain folder name below the driver folder, whatever the id holds.
    for (size_t i = 0, w = 1; i < name.size(); i += w) {
      // Stepping by character width keeps the second byte of a two-byte character from being taken
      // for a backslash and replaced.
      w = AnsiCharWidth(name, i);
      if (w == 1 && (name[i] == '-' || name[i] == '/' || name[i] == '\\' || name[i] == ':')) name[i] = '_';
    }
    // Repeated until no pair of dots is left: "a...b" becomes "a__.b".
    for (size_t dots = name.find(".."); dots != std::string::npos; dots = name.find("..")) name.replace(dots, 2, "__");
  }
  // Without a usable id the name comes from the processor time; a remainder of 42 gives
  // "__MountelTemp_0042".
  if (name.empty()) {
    char temp[32];
    snprintf(temp, sizeof temp, "__MountelTemp_%04d", static_cast<int>(clock() % 10000));
    name = temp;
  }
  d.copyFolderName = name;
}

// Fills the file, monitor and print processor fields from the open INF. It needs installSection,
// needs and targetClass to be set, and may leave the record partly filled when it answers false.
bool getDriverData(HINF inf, DriverData& d) {
  INFCONTEXT ctx;
  std::string dataSection = d.installSection;
  if (SetupFindFirstLineA(inf, d.installSection.c_str(), "DataSection", &ctx)) {
    std::string value;
    if (Field(&ctx, 1, 199, value)) dataSection = value;
  }
  // Checked before the class is used to look up the driver version and environment.
  if (d.targetClass < 0 || d.targetClass > 9) return false;
  d.cVersion = static_cast<DWORD>(ClassDriverVersion(d.targetClass));
  d.environment = ClassEnvironment(d.targetClass);

  // Each key in the data section, else the install section; the section it
  // was found in is kept for the two lines that are read again.
  struct Key {
    const char* name;
    std::string value;
    std::string section;
    bool found = false;
  } keys[] = {{"DriverFile", {}, {}}, {"DataFile", {}, {}},        {"ConfigFile", {}, {}},     {"HelpFile", {}, {}},
              {"DefaultDataType", {}, {}}, {"PrintProcessor", {}, {}}, {"LanguageMonitor", {}, {}}};
  for (Key& k : keys) {
    for (const std::string& s : {dataSection, d.installSection}) {
      // The first section that has the line ends the search. If its value cannot be read, the key
      // counts as not found and the default below applies.
      if (!SetupFindFirstLineA(inf, s.c_str(), k.name, &ctx)) continue;
      std::string value;
      if (Field(&ctx, 1, 259, value)) {
        k.value = value;
        k.section = s;
        k.found = true;
      }
      break;
    }
  }
  // A missing DriverFile or DataFile falls back to the name of the install section, and a missing
  // ConfigFile to the driver file.
  d.driverFile = AsFile(d, keys[0].found ? keys[0].value : d.installSection);
  d.dataFile = AsFile(d, keys[1].found ? keys[1].value : d.installSection);
  d.configFile = keys[2].found ? AsFile(d, keys[2].value) : d.driverFile;
  d.helpFile = keys[3].found ? AsFile(d, keys[3].value) : std::string();
  d.defaultDataType = keys[4].found ? keys[4].value : std::string();
  d.dataType = d.defaultDataType;
  d.printProcessor = keys[5].found ? keys[5].value : std::string("WinPrint");

  if (keys[6].found) {
    d.driverMonitorName = keys[6].value;
    d.monitorEnvironment = d.environment;
    // The context has moved on to other keys since, so the line is looked up again to reach its
    // second field.
    SetupFindFirstLineA(inf, keys[6].section.c_str(), "LanguageMonitor", &ctx);
    std::string dll, name;
    // The DLL may stand in a field of its own or, when name and DLL are quoted together, after the
    // last comma of the first field. In the second form driverMonitorName must be cut down to the
    // bare name as well.
    if (SetupGetFieldCount(&ctx) >= 2 && Field(&ctx, 2, 259, dll)) {
      d.monitorName = keys[6].value;
      d.monitorDll = AsFile(d, dll);
    } else if (SplitAtLastComma(keys[6].value, name, dll)) {
      d.monitorName = name;
      d.driverMonitorName = name;
      d.monitorDll = dll;
    } else {
      // The driver still names its monitor, but no DLL is known for it, so the environment is
      // cleared.
      d.monitorEnvironment.clear();
    }
  }
  if (keys[5].found) {
    SetupFindFirstLineA(inf, keys[5].section.c_str(), "PrintProcessor", &ctx);
    std::string dll, name;
    // The same two forms as for the monitor; here the DLL name is kept without the copy folder in
    // both.
    if (SetupGetFieldCount(&ctx) >= 2 && Field(&ctx, 2, 259, dll)) {
      d.printProcessorDll = dll;
    } else if (SplitAtLastComma(keys[5].value, name, dll)) {
      d.printProcessor = name;
      d.printProcessorDll = dll;
    }
  }

  // The copy entries: single files ("@name") and sections.
  std::vector<std::string> entries;
  if (!ForEachCopyEntry(inf, d, [&](const std::string& value) {
        // Names that are neither a single file nor an existing section are dropped. No empty entry
        // gets in, so entry[0] below can be read.
        if ((!value.empty() && value[0] == '@') || (!value.empty() && HasSection(inf, value))) entries.push_back(value);
        return true;
      }))
    return false;

  // Where they go: the default destination and each section's own line.
  int defaultId = 0;
  bool defaultToDriverDir = false;
  if (SetupFindFirstLineA(inf, "DestinationDirs", "DefaultDestDir", &ctx)) {
    INT id = 0;
    // A default line whose value is not a number counts as 66000, the id that stands for the
    // driver folder here.
    defaultId = SetupGetIntField(&ctx, 1, &id) ? id : 66000;
    std::string text;
    defaultToDriverDir = Field(&ctx, 1, 259, text) && text == "66000";
  }
  d.colorProfiles.clear();
  d.dependentFiles.clear();
  for (const std::string& entry : entries) {
    const bool single = entry[0] == '@';
    bool toDriverDir = defaultToDriverDir;
    int ownId = 0;
    // A section's own line replaces the default in both directions: it can send the files to the
    // driver folder or keep them out of it.
    if (!single && SetupFindFirstLineA(inf, "DestinationDirs", entry.c_str(), &ctx)) {
      std::string text;
      toDriverDir = Field(&ctx, 1, 259, text) && text == "66000";
      INT id = 0;
      if (SetupGetIntField(&ctx, 1, &id)) ownId = id;
    }
    const LONG lines = single ? 0 : SetupGetLineCountA(inf, entry.c_str());
    if (!single && lines < 0) return false;
    // A single file is judged by the default destination, a section only by its own line.
    if (single ? (defaultId == 66003 || defaultId == 23) : (ownId == 66003 || ownId == 23)) {
      if (single) {
        d.colorProfiles.push_back(entry.substr(1));
      } else {
        for (LONG i = 0; i < lines; ++i) {
          std::string name;
          if (!SetupGetLineByIndexA(inf, entry.c_str(), static_cast<DWORD>(i), &ctx)) continue;
          // A line without a key is named by its first field.
          if ((!Field(&ctx, 0, 259, name) || name.empty()) && !Field(&ctx, 1, 259, name)) continue;
          if (!name.empty()) d.colorProfiles.push_back(name);
        }
      }
    }
    if (toDriverDir) {
      if (single) {
        d.dependentFiles.push_back(entry.substr(1));
      } else {
        for (LONG i = 0; i < lines; ++i) {
          std::string name;
          // Files listed in a section get the copy folder in front, while single "@" files keep
          // their bare name.
          if (SetupGetLineByIndexA(inf, entry.c_str(), static_cast<DWORD>(i), &ctx) && Field(&ctx, 1, 259, name))
            d.dependentFiles.push_back(AsFile(d, name));
        }
      }
    }
  }
  return true;
}

// Builds the whole record, or returns null when the INF cannot be opened, the driver is not in it
// or the details cannot be read.
std::unique_ptr<DriverData> GetDriverData(const std::string& infPath, const std::string& driverName, int targetClass,
                                          int installType) {
  auto d = std::make_unique<DriverData>();
  d->targetClass = targetClass;
  d->installType = installType;
  d->runningClass = GetOSClass(JXgetOSCode());
  const size_t slash = infPath.find_last_of("\\/");
  if (slash != std::string::npos) d->sourceFolder = infPath.substr(0, slash);
  HINF inf = OpenDriverInf(infPath);
  if (inf == INVALID_HANDLE_VALUE) return nullptr;
  bool ok = ReadModelsSection(inf, *d) && SelectModel(inf, driverName, *d);
  if (ok) {
    // Included files are opened first, because the sections listed under Needs may be in them.
    // ReadOemUrl needs the provider from ReadVersion, and MakeCopyFolderName needs the id from
    // SelectModel.
    ApplyInclude(inf, d->installSection);
    ReadNeeds(inf, *d);
    ReadVersion(inf, *d);
    ReadOemUrl(inf, *d);
    MakeCopyFolderName(*d);
    ok = getDriverData(inf, *d);
  }
  // Reached on success and failure alike, so the INF is closed before the result is judged.
  SetupCloseInfFile(inf);
  if (!ok) return nullptr;
  return d;
}

// Answers 1 with infPath set, or 0 when nothing fits. A path that is a file is taken as it is,
// without a check of its class.
int JXGetInfFile(const std::string& path, const char* className, std::string& infPath) {
  const DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    infPath = path;
    return 1;
  }
  DWORD need = 0;
  // The first call only asks for the size of the list, the second fetches it.
  SetupGetInfFileListA(path.c_str(), INF_STYLE_WIN4, nullptr, 0, &need);
  if (need == 0) return 0;
  std::vector<char> list(need + 1, '\0');
  if (!SetupGetInfFileListA(path.c_str(), INF_STYLE_WIN4, list.data(), need, &need)) return 0;
  for (const char* p = list.data(); p < list.data() + list.size() && *p; p += strlen(p) + 1) {
    const std::string candidate = path + "\\" + p;
    UINT errorLine = 0;
    // Opening with the class name serves as the test, and the handle is closed at once. The first
    // fitting INF in the order of the list is taken.
    HINF inf = SetupOpenInfFileA(candidate.c_str(), className, INF_STYLE_WIN4, &errorLine);
    if (inf == INVALID_HANDLE_VALUE) continue;
    SetupCloseInfFile(inf);
    infPath = candidate;
    return 1;
  }
  return 0;
}

}  // namespace inst

/*
 * Turns an operation record into an INI file in a folder of its own and back, and runs the
 * settings calls of the driver's DLL. MakeOperationPath builds the folder name from kind and
 * escaped name, and ReadConfig, WriteConfig and MakeFilePaths go through it, so they agree on
 * where things lie. ReadConfig or SetInterfaceDll must have loaded the DLL before a Call method
 * can reach it, since the handle is kept in the record. Passwords are plain text in memory and
 * encrypted hex in the file.
 */
#include "opr_mang.h"

#include <cstring>

#include "../cipher/settings_cipher.h"
#include "../ini/ini_file.h"
#include "../utils/inst_utils.h"
#include "winspool.h"

namespace inst {

namespace {

// Paired by position with kEscapeLetters: the character at index n is written as % and the letter
// at index n, so '/' at 1 becomes "%s". Both strings must keep the same length and order, or
// folders already written no longer read back to their names.
constexpr char kEscapeChars[] = "\\/:*?\"<>|%";
constexpr char kEscapeLetters[] = "yscaqdlgb%";

// The bytes are overwritten while size() still covers them; clear() alone only resets the length
// and leaves the text in the buffer.
void Wipe(std::string& s) {
  WipeBytes(s.data(), s.size());
  s.clear();
}

// Gives the value as a return, so that it can be assigned to a field or passed on within one
// expression.
std::string Str(const INIfileC& ini, const char* section, const char* key, const char* dflt = "") {
  std::string v;
  ini.GetString(section, key, dflt, v);
  return v;
}

std::string Numbered(const char* key, int i) { return std::string(key) + std::to_string(i); }

}  // namespace

// Since % is itself escaped, as "%%", the result can be reversed without doubt: "A/B" gives "A%sB"
// and "50%" gives "50%%".
std::string EscapeOperationName(const std::string& name) {
  std::string out;
  for (size_t i = 0, w = 1; i < name.size(); i += w) {
    w = AnsiCharWidth(name, i);
    // The test for a zero byte is needed because strchr also finds the terminator, which would
    // count as a hit past the last escape character. Double-byte characters are left out because
    // their second byte can equal a backslash in some code pages.
    const char* hit = w == 1 && name[i] ? strchr(kEscapeChars, name[i]) : nullptr;
    if (hit) {
      out.push_back('%');
      out.push_back(kEscapeLetters[hit - kEscapeChars]);
    } else {
      out.append(name, i, w);
    }
  }
  return out;
}

// The text is built apart and assigned at the end, so `out` may be the same string as `escaped`. A
// lone % at the end has no letter after it and is kept.
void UnescapeOperationName(std::string& out, const std::string& escaped) {
  std::string text;
  for (size_t i = 0, w = 1; i < escaped.size(); i += w) {
    w = AnsiCharWidth(escaped, i);
    if (w == 1 && escaped[i] == '%' && i + 1 < escaped.size()) {
      const char* hit = escaped[i + 1] ? strchr(kEscapeLetters, escaped[i + 1]) : nullptr;
      if (hit) {
        text.push_back(kEscapeChars[hit - kEscapeLetters]);
        // Steps over both the % and its letter; with a width of 1 the letter would be copied as
        // well.
        w = 2;
        continue;
      }
    }
    text.append(escaped, i, w);
  }
  out = text;
}

// Kind 1 with base "C:\pkg" and name "A/B" gives "C:\pkg\UA%sB". Only the name is escaped; `base`
// and `file` go in as they are, so a caller must pass a file name that is valid by itself.
std::string MakeOperationPath(const std::string& base, int kind, const std::string& name, const char* file) {
  if (kind < 0 || kind > 5) return std::string();
  std::string path = base + "\\" + kKindLetters[kind] + EscapeOperationName(name);
  if (file) path += std::string("\\") + file;
  return path;
}

std::string MakeHttpPrinterName(const std::string& printerName, bool withServer) {
  if (printerName.compare(0, 6, "\\\\http") != 0) return printerName;
  const size_t sep = printerName.find('\\', 6);
  if (sep == std::string::npos) return printerName;
  const std::string server = printerName.substr(2, sep - 2);
  const std::string printer = printerName.substr(sep + 1);
  return withServer ? printer + " - " + server : printer;
}

bool IsPlainFileName(const std::string& name) {
  // A name of dots alone is refused whatever its length, so "..." fails here too.
  if (name.find_first_not_of('.') == std::string::npos) return false;  // empty, "." or ".."
  for (size_t i = 0, w = 1; i < name.size(); i += w) {
    w = AnsiCharWidth(name, i);
    // The unsigned cast matters: with a signed char, bytes from 0x80 up would be negative and
    // count as control characters.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (w == 1 && (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '"')) return false;
  }
  return true;
}

// Null for server and environment asks for this machine and the caller's own environment. Callers
// take an empty result as failure, which a path too long for the buffer also gives.
std::string OwnDriverDirectory() {
  char dir[1024] = {};
  DWORD need = 0;
  // One byte less than the buffer is offered, so the zeroed last byte still ends the string.
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir - 1, &need))
    return std::string();
  return dir;
}

bool IsDriverFileInstalled(const std::string& fileName) {
  const std::string dir = OwnDriverDirectory();
  // An empty folder must stop here, or the path would begin with "\3\" and be looked up from the
  // root of the current drive.
  if (dir.empty() || !IsPlainFileName(fileName)) return false;
  const DWORD attrs = GetFileAttributesA((dir + "\\3\\" + fileName).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- the record ----

OprMangC::OprMangC() = default;

// Only the passwords need work here. The DLL handle is not released, because copies of the record
// share it.
OprMangC::~OprMangC() {
  Wipe(userPassword);
  Wipe(sectionPassword);
}

// Gives a reference to the field itself, so it follows later changes and must not outlive the
// record. Every kind other than add and tool is named by its driver.
const std::string& OprMangC::GetTargetName() const {
  if (kind == kOprAdd) return printerName;
  if (kind == kOprTool) return toolName;
  return driverName;
}

// `readKind` only picks the folder; the record's own kind comes from the file. Fields of a section
// that is absent keep what they held before, so a record meant to show just this file should be a
// fresh one.
bool OprMangC::ReadConfig(const std::string& base, int readKind, const std::string& name, bool* heldRecord) {
  INIfileC ini;
  // Set before the load, so the caller gets false also when the file cannot be loaded.
  if (heldRecord) *heldRecord = false;
  if (!ini.Load(MakeOperationPath(base, readKind, name, kOperationFileName).c_str(), true)) return false;
  if (heldRecord) {
    static const char* const kSections[] = {"Operation", "Tool", "Printer", "Driver", "DriverFiles", "Port",
                                            "PrinterPropertySetting", "AccountTrack", "UpdateInstall",
                                            "TcpipSetting"};
    for (const char* section : kSections) *heldRecord = *heldRecord || ini.HasSection(section);
  }
  // A file without an Operation section counts as kind 0, an add operation.
  kind = ini.HasSection("Operation") ? ini.GetInt("Operation", "Kind", 0) : 0;
  // A tool record ends here: printer and driver sections are not read, and no settings DLL is
  // loaded.
  if (kind == kOprTool) {
    if (!ini.HasSection("Tool")) return false;
    toolName = Str(ini, "Tool", "Name");
    toolSetupFile = Str(ini, "Tool", "SetupFile");
    toolSetupOption = Str(ini, "Tool", "SetupOption");
    toolDescription = Str(ini, "Tool", "Description");
    return Validate() != 0;
  }
  if (ini.HasSection("Driver")) {
    driverName = Str(ini, "Driver", "Name");
    useDriverInterface = ini.GetInt("Driver", "UseDriverInterface", 0);
    interfaceDllName = Str(ini, "Driver", "InterfaceDLLName");
    // Emptied first because the loop appends. Gaps close up: with only keys 0 and 3 filled, the
    // list gets entries 0 and 1.
    subDllNames.clear();
    for (int i = 0; i < kMaxSubDlls; ++i) {
      std::string v = Str(ini, "Driver", Numbered("InterfaceSubDLLName", i).c_str());
      if (!v.empty()) subDllNames.push_back(v);
    }
  }
  if (ini.HasSection("Printer")) {
    printerName = Str(ini, "Printer", "Name");
    otherNames.clear();
    for (int i = 0; i < kMaxOtherNames; ++i) {
      // The other names are kept in the Driver section although they are read with the printer;
      // WriteConfig puts them there, so the two must change together.
      std::string v = Str(ini, "Driver", Numbered("OtherName", i).c_str());
      if (!v.empty()) otherNames.push_back(v);
    }
    propName = Str(ini, "Printer", "PropName");
    comment = Str(ini, "Printer", "Comment");
    defaultPrinter = ini.GetInt("Printer", "DefaultPrinter", 0);
    strictPrinterName = ini.GetInt("Printer", "StrictPrinterName", 0);
  }
  if (ini.HasSection("DriverFiles")) {
    windows98 = Str(ini, "DriverFiles", "Windows98");
    windowsNT4 = Str(ini, "DriverFiles", "WindowsNT4");
    windows2000 = Str(ini, "DriverFiles", "Windows2000");
    windowsXP = Str(ini, "DriverFiles", "WindowsXP");
    windowsXPx64 = Str(ini, "DriverFiles", "WindowsXPx64");
    driverVersion = Str(ini, "DriverFiles", "Version");
    // A missing key means 1, and MakeFilePaths then leaves windowsXP as it is.
    sameDriverFor2kXP = ini.GetInt("DriverFiles", "SameDriverFor2k/XP", 1);
    downloadFromServer = ini.GetInt("DriverFiles", "DownLoadFromServer", 0);
  }
  if (ini.HasSection("Port")) {
    port.type = ini.GetInt("Port", "PortType", -1);
    port.typeText = Str(ini, "Port", "PortTypeString");
    port.name = Str(ini, "Port", "PortName");
  }
  if (ini.HasSection("PrinterPropertySetting")) {
    capture = ini.GetInt("PrinterPropertySetting", "Capture", 0);
    propertyFile = Str(ini, "PrinterPropertySetting", "File");
    propertyDataFile = Str(ini, "PrinterPropertySetting", "FileE");
    defaultProperty = ini.GetInt("PrinterPropertySetting", "DefaultProperty", 0);
  }
  if (ini.HasSection("AccountTrack")) {
    userIndividualSetting = ini.GetInt("AccountTrack", "UserIndividualSetting", 0);
    userIndivPromptUsername = ini.GetInt("AccountTrack", "UserIndivPromptUsername", 0);
    userAuthEnable = ini.GetInt("AccountTrack", "UserAuthEnable", 0);
    userAuthType = ini.GetInt("AccountTrack", "UserAuthType", 0);
    userId = Str(ini, "AccountTrack", "UserID");
    sectionAuthEnable = ini.GetInt("AccountTrack", "SectionAuthEnable", 0);
    sectionId = Str(ini, "AccountTrack", "SectionID");
    // A password that does not decode is taken as empty.
    Wipe(userPassword);
    Wipe(sectionPassword);
    DecryptFromHex(Str(ini, "AccountTrack", "UserPassword"), userPassword);
    DecryptFromHex(Str(ini, "AccountTrack", "SectionPassword"), sectionPassword);
  }
  if (ini.HasSection("UpdateInstall")) {
    shared = ini.GetInt("UpdateInstall", "Shared", 0);
    shareName = Str(ini, "UpdateInstall", "ShareName");
  }
  if (ini.HasSection("TcpipSetting")) {
    // These defaults repeat the initial values of the fields, so a missing key and a missing
    // section give a fresh record the same settings.
    protocol = ini.GetInt("TcpipSetting", "Protocol", 1);
    snmpCommunity = Str(ini, "TcpipSetting", "SNMPcommunity", "public");
    lprQueue = Str(ini, "TcpipSetting", "LPRQUEUE");
    portNumber = ini.GetInt("TcpipSetting", "Portnum", 9100);
    snmpEnabled = ini.GetInt("TcpipSetting", "SNMPenabled", 1);
    snmpDevIndex = ini.GetInt("TcpipSetting", "SNMPdevIndex", 1);
  }
  // Comes after the Driver section has filled the DLL names. A DLL that does not load does not
  // fail the read; HasInterfaceDll tells the caller.
  if (useDriverInterface && !interfaceDllName.empty()) LoadInterfaceDll();
  // The file is only read: a package's own file keeps its comments and
  // lines, and a package on a read-only medium reads the same.
  return Validate() != 0;
}

bool OprMangC::WriteConfig(const std::string& base) {
  // The folder carries the escaped driver name, as the readers of the
  // folders expect, followed by the index when there is one.
  std::string folder = MakeOperationPath(base, kind, driverName);
  // Empty means a kind outside 0 to 5, for which there is no folder letter.
  if (folder.empty()) return false;
  // Index 0 counts as an index: driver "A/B" of kind 1 goes to "UA%sB0", and only -1 leaves the
  // number out. Digits are not escaped, so ReadConfig finds that folder when given the name
  // "A/B0".
  if (folderIndex != -1) folder += std::to_string(folderIndex);
  // Creates just the last level, so `base` must exist already. A folder left from an earlier write
  // is reused.
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const std::string file = folder + "\\" + kOperationFileName;
  // The old file goes first, so that keys this write does not set, such as higher numbered names
  // or the sections of another kind, do not survive in it.
  DeleteFileA(file.c_str());
  INIfileC ini;
  if (!ini.Load(file.c_str(), false)) return false;
  ini.SetInt("Operation", "Kind", kind);
  if (kind == kOprTool) {
    ini.SetString("Tool", "Name", toolName.c_str());
    ini.SetString("Tool", "SetupFile", toolSetupFile.c_str());
    ini.SetString("Tool", "SetupOption", toolSetupOption.c_str());
    ini.SetString("Tool", "Description", toolDescription.c_str());
    ini.Save();
    return true;
  }
  ini.SetString("Printer", "Name", printerName.c_str());
  ini.SetString("Printer", "PropName", propName.c_str());
  ini.SetString("Printer", "Comment", comment.c_str());
  ini.SetInt("Printer", "DefaultPrinter", defaultPrinter);
  ini.SetInt("Printer", "StrictPrinterName", strictPrinterName);
  ini.SetString("Driver", "Name", driverName.c_str());
  for (size_t i = 0; i < otherNames.size() && i < kMaxOtherNames; ++i)
    ini.SetString("Driver", Numbered("OtherName", static_cast<int>(i)).c_str(), otherNames[i].c_str());
  ini.SetInt("Driver", "UseDriverInterface", useDriverInterface);
  ini.SetString("Driver", "InterfaceDLLName", interfaceDllName.c_str());
  // Each name keeps its own position as the key number and empty ones are skipped: "a", "", "c" is
  // written under 0 and 2, and reads back as "a", "c".
  for (size_t i = 0; i < subDllNames.size() && i < kMaxSubDlls; ++i)
    if (!subDllNames[i].empty())
      ini.SetString("Driver", Numbered("InterfaceSubDLLName", static_cast<int>(i)).c_str(), subDllNames[i].c_str());
  ini.SetString("DriverFiles", "Windows98", windows98.c_str());
  ini.SetString("DriverFiles", "WindowsNT4", windowsNT4.c_str());
  ini.SetString("DriverFiles", "Windows2000", windows2000.c_str());
  ini.SetString("DriverFiles", "WindowsXP", windowsXP.c_str());
  ini.SetString("DriverFiles", "WindowsXPx64", windowsXPx64.c_str());
  ini.SetString("DriverFiles", "Version", driverVersion.c_str());
  ini.SetInt("DriverFiles", "SameDriverFor2k/XP", sameDriverFor2kXP);
  ini.SetInt("DriverFiles", "DownLoadFromServer", downloadFromServer);
  ini.SetInt("Port", "PortType", port.type);
  ini.SetString("Port", "PortTypeString", port.typeText.c_str());
  ini.SetString("Port", "PortName", port.name.c_str());
  ini.SetInt("PrinterPropertySetting", "Capture", capture);
  ini.SetString("PrinterPropertySetting", "File", propertyFile.c_str());
  ini.SetString("PrinterPropertySetting", "FileE", propertyDataFile.c_str());
  ini.SetInt("PrinterPropertySetting", "DefaultProperty", defaultProperty);
  ini.SetInt("AccountTrack", "UserIndividualSetting", userIndividualSetting);
  ini.SetInt("AccountTrack", "UserIndivPromptUsername", userIndivPromptUsername);
  ini.SetInt("AccountTrack", "UserAuthEnable", userAuthEnable);
  ini.SetInt("AccountTrack", "UserAuthType", userAuthType);
  ini.SetString("AccountTrack", "UserID", userId.c_str());
  std::string hex;
  // The key is written only when encryption succeeds. Without that test a failure on the second
  // password could store what `hex` still holds from the first.
  if (EncryptToHex(userPassword, hex)) ini.SetString("AccountTrack", "UserPassword", hex.c_str());
  ini.SetInt("AccountTrack", "SectionAuthEnable", sectionAuthEnable);
  ini.SetString("AccountTrack", "SectionID", sectionId.c_str());
  if (EncryptToHex(sectionPassword, hex)) ini.SetString("AccountTrack", "SectionPassword", hex.c_str());
  ini.SetInt("UpdateInstall", "Shared", shared);
  ini.SetString("UpdateInstall", "ShareName", shareName.c_str());
  ini.SetInt("TcpipSetting", "Protocol", protocol);
  ini.SetString("TcpipSetting", "SNMPcommunity", snmpCommunity.c_str());
  ini.SetString("TcpipSetting", "LPRQUEUE", lprQueue.c_str());
  ini.SetInt("TcpipSetting", "Portnum", portNumber);
  ini.SetInt("TcpipSetting", "SNMPenabled", snmpEnabled);
  ini.SetInt("TcpipSetting", "SNMPdevIndex", snmpDevIndex);
  ini.Save();
  return true;
}

// The index is set aside for this one write and put back afterwards, so a later WriteConfig on the
// same record goes to its numbered folder again.
int OprMangC::WriteConfigNoIndex(const std::string& base) {
  const int saved = folderIndex;
  folderIndex = -1;
  WriteConfig(base);
  folderIndex = saved;
  return 0;
}

// Points the stored file fields into the operation's folder under `base`. That folder is named
// without folderIndex, so it is the one WriteConfigNoIndex uses when the target is the driver
// name. Empty driver fields stay empty.
void OprMangC::MakeFilePaths(const std::string& base) {
  const std::string& target = GetTargetName();
  // Keeps just the file name of a stored path: for an add operation on printer "Lab", a stored
  // name part "a.inf" gives "<base>\ALab\a.inf".
  auto fileOf = [&](const std::string& stored) {
    std::string name;
    GetFileName(stored, name);
    return MakeOperationPath(base, kind, target, name.c_str());
  };
  if (kind == kOprTool) {
    if (!toolSetupFile.empty()) toolSetupFile = fileOf(toolSetupFile);
    return;
  }
  if (!windows98.empty()) windows98 = fileOf(windows98);
  if (!windowsNT4.empty()) windowsNT4 = fileOf(windowsNT4);
  // Here and for windowsXPx64 the field becomes a fixed sub-folder instead of a file, and the
  // stored name is dropped; it only counts whether it was empty.
  if (!windows2000.empty()) windows2000 = MakeOperationPath(base, kind, target, "Win_x86");
  if (!windowsXP.empty() && sameDriverFor2kXP == 0) windowsXP = fileOf(windowsXP);
  if (!windowsXPx64.empty()) windowsXPx64 = MakeOperationPath(base, kind, target, "Win_x64");
  if (kind != kOprAdd) return;
  // With capture both files get fixed names even when the fields were empty. Without it the
  // property file keeps its own name, and the data file is set only beside a property file.
  if (capture) {
    propertyFile = MakeOperationPath(base, kind, target, "QVprtPrp.ini");
    propertyDataFile = MakeOperationPath(base, kind, target, "QVprtPrp.dat");
  } else if (!propertyFile.empty()) {
    propertyFile = fileOf(propertyFile);
    propertyDataFile = MakeOperationPath(base, kind, target, "QVprtPrp.dat");
  }
}

// ---- the settings DLL ----

void OprMangC::SetInterfaceDll(int use, const std::string& name, const std::vector<std::string>& subDlls) {
  // Cleared before `subDlls` is read, so a caller must not pass this record's own subDllNames: the
  // list would be empty by the time it is copied.
  subDllNames.clear();
  useDriverInterface = use;
  // Turning the interface off clears the names but leaves dll_ alone, so a DLL loaded earlier
  // stays bound.
  if (!use || name.empty()) {
    interfaceDllName.clear();
    return;
  }
  interfaceDllName = name;
  for (size_t i = 0; i < subDlls.size() && i < kMaxSubDlls; ++i) subDllNames.push_back(subDlls[i]);
  LoadInterfaceDll();
}

bool OprMangC::LoadInterfaceDll() {
  const std::string dir = OwnDriverDirectory();
  if (dir.empty()) return false;
  // Only plain file names are looked for, and only in the driver's own
  // folder: a name that climbs out of it or names another folder is refused.
  auto load = [&](const std::string& name) -> HMODULE {
    if (!IsPlainFileName(name)) return nullptr;
    return LoadLibraryA((dir + "\\3\\" + name).c_str());
  };
  // The main name is tried first, then the sub DLLs in list order, and the first one that loads is
  // taken. An empty main name is refused by IsPlainFileName, so the search moves on to the sub
  // DLLs.
  HMODULE m = load(interfaceDllName);
  for (size_t i = 0; !m && i < subDllNames.size(); ++i) m = load(subDllNames[i]);
  // Replaced only on success, so a failed attempt keeps a DLL that was bound before.
  if (m) dll_ = m;
  return m != nullptr;
}

// The entry point is looked up at each call, so a DLL that lacks one of them still serves the
// others. The two negative results say that nothing was called; other values come from the DLL
// unchanged.
int OprMangC::CallTransfer(const char* entry, const std::string& printer, const std::string& path) {
  if (!dll_) return kSettingDllMissing;
  auto fn = reinterpret_cast<SettingTransferFn>(reinterpret_cast<void*>(GetProcAddress(dll_, entry)));
  if (!fn) return kSettingEntryMissing;
  return fn(printer.c_str(), path.c_str());
}

// This and the four methods below differ only in the export name, which must match the DLL's
// spelling and case exactly, as GetProcAddress compares it that way.
int OprMangC::CallSettingExport(const std::string& printer, const std::string& path) {
  return CallTransfer("ZUDEROV_SettingExport", printer, path);
}
int OprMangC::CallSettingImport(const std::string& printer, const std::string& path) {
  return CallTransfer("ZUDEROV_SettingImport", printer, path);
}
int OprMangC::CallPersonalInfoImport(const std::string& printer, const std::string& path) {
  return CallTransfer("ZUDEROV_PersonalInfoImport", printer, path);
}
int OprMangC::CallFixSetting(const std::string& printer, const std::string& path) {
  return CallTransfer("ZUDEROV_FixSetting", printer, path);
}
int OprMangC::CallDefaultSetting(const std::string& printer, const std::string& path) {
  return CallTransfer("ZUDEROV_DefaultSetting", printer, path);
}

std::string OprMangC::GetSettingErrorMsg(int code) const {
  // The code is tested as well as the handle, because it may come from a call made before a DLL
  // was loaded. The two negative codes are answered here and are not passed to the DLL.
  if (!dll_ || code == kSettingDllMissing) return "Not found DrvApi DLL";
  auto fn = reinterpret_cast<SettingErrorMsgFn>(reinterpret_cast<void*>(GetProcAddress(dll_, "ZUDEROV_GetErrorMsg")));
  if (!fn || code == kSettingEntryMissing) return "Not found DrvApi Funciton";
  const char* text = fn(code);
  // A null pointer must not reach std::string, so it becomes an empty message. The text is copied,
  // and the caller does not depend on the DLL's buffer.
  return text ? text : "";
}

}  // namespace inst

/*
 * Passes results between the elevated runner and the setup program through INI files in the
 * package or programs folder. The runner's side loads a file, finds the first unused numbered
 * slot, fills it and saves; the setup program's side reads the log path and default printer back.
 * The writers answer 1 even when the file cannot be loaded, so a lost record does not stop an
 * installation.
 */
#include "handback/handback_files.h"

#include "ini/ini_file.h"
#include "log/install_log.h"
#include "target/printer_port_list.h"

namespace inst {

namespace {

std::string InFolder(const std::string& folder, const char* name) { return folder + "\\" + name; }

// The first n from 1 on whose section MODEL_<n> has `key` empty; the last
// section when all are taken.
int FirstFreeSection(const INIfileC& ini, const char* key) {
  // The last section is returned without being tested. With MODEL_1 and MODEL_2 filled the answer
  // is 3; with 1 to 99 filled it is 100, whatever that holds.
  for (int n = 1; n < kMaxModelRecords; ++n) {
    std::string v;
    ini.GetString(("MODEL_" + std::to_string(n)).c_str(), key, "", v);
    if (v.empty()) return n;
  }
  return kMaxModelRecords;
}

}  // namespace

int ExecInstC::RecordScreen(int code, int index) {
  // The two closing codes are left out of the record; only the progress before them is stored.
  if (code == kProgressAllDone || code == kProgressOver) return 1;
  INIfileC ini;
  if (!ini.Load(InFolder(packageFolder_, kScreenRecordName).c_str(), false)) return 1;
  // -1 marks an absent entry, so PPARAM_1 and PPARAM_2 present give n = 3. The code and its index
  // are stored under the same number and must stay paired.
  int n = 1;
  while (n < kMaxScreenRecords && ini.GetInt("PARAM", ("PPARAM_" + std::to_string(n)).c_str(), -1) != -1) ++n;
  ini.SetInt("PARAM", ("PPARAM_" + std::to_string(n)).c_str(), code);
  ini.SetInt("PARAM", ("WPARAM_" + std::to_string(n)).c_str(), index);
  ini.Save();
  return 1;
}

int threadSettingImport(ExecInstC& exec, OprMangC& record, const std::string& printer) {
  OutputDebugStringA("<threadSettingImport>-START----------");
  INIfileC ini;
  if (ini.Load(InFolder(exec.PackageFolder(), kSettingsRecordName).c_str(), false)) {
    // The section counts as taken through NEW_PRINTER_NAME, so a record with an empty printer name
    // would be overwritten by the next one.
    const std::string section = "MODEL_" + std::to_string(FirstFreeSection(ini, "NEW_PRINTER_NAME"));
    const char* s = section.c_str();
    ini.SetString(s, "NEW_PRINTER_NAME", printer.c_str());
    ini.SetString(s, "INFO_PATH", record.propertyFile.c_str());
    ini.SetString(s, "DLL_NAME", record.interfaceDllName.c_str());
    // The DLL names are numbered from 0, while the sections start at 1.
    for (size_t k = 0; k < record.subDllNames.size(); ++k)
      ini.SetString(s, ("SUBDLL_NAME" + std::to_string(k)).c_str(), record.subDllNames[k].c_str());
    ini.SetString(s, "PACKAGE_DIR", exec.PackageFolder().c_str());
    ini.Save();
  }
  OutputDebugStringA("<threadSettingImport>-END------------");
  return 1;
}

int threadImportPersonalInfo_All(ExecInstC& exec, OprMangC& record) {
  OutputDebugStringA("<threadImportPersonalInfo_All>-START----------");
  INIfileC ini;
  if (record.userIndividualSetting && ini.Load(InFolder(exec.PackageFolder(), kPersonalRecordName).c_str(), false)) {
    // Here DRIVER_NAME marks a section as taken, since the new printer name can be empty: phase 1
    // clears it before each operation.
    const std::string section = "MODEL_" + std::to_string(FirstFreeSection(ini, "DRIVER_NAME"));
    const char* s = section.c_str();
    ini.SetString(s, "NEW_PRINTER_NAME", exec.NewPrinterName().c_str());
    ini.SetString(s, "PRINTER_NAME", record.printerName.c_str());
    ini.SetString(s, "DRIVER_NAME", record.driverName.c_str());
    ini.SetString(s, "PACKAGE_DIR", exec.PackageFolder().c_str());
    ini.SetInt(s, "OPRKIND", record.kind);
    ini.SetString(s, "IF_DLL", record.interfaceDllName.c_str());
    for (size_t k = 0; k < record.subDllNames.size(); ++k)
      ini.SetString(s, ("IF_SUBDLL" + std::to_string(k)).c_str(), record.subDllNames[k].c_str());
    OutputDebugStringA((section + " " + record.printerName + " " + record.driverName).c_str());
    ini.Save();
  }
  OutputDebugStringA("<threadImportPersonalInfo_All>-END------------");
  return 1;
}

int RecordDefaultPrinter(const ExecInstC& exec, const std::string& printer) {
  const std::string path = InFolder(exec.PackageFolder(), kSettingsRecordName);
  OutputDebugStringA(Log().Path().c_str());
  OutputDebugStringA(path.c_str());
  INIfileC ini;
  if (!ini.Load(path.c_str(), false)) return 1;
  ini.SetString("DEFAULT_PRINTER", "PRINTER_NAME", printer.c_str());
  // The log path travels with the printer, so that the setup program can continue the same log.
  ini.SetString("LOG_FILE", "LOG_FILE_NAME", Log().Path().c_str());
  ini.Save();
  return 1;
}

int WriteRebootFlag(const std::string& programFolder) {
  INIfileC ini;
  if (!ini.Load(InFolder(programFolder, kRebootFlagName).c_str(), false)) return 1;
  ini.SetInt("Reboot", "Reboot", 1);
  ini.Save();
  return 1;
}

bool ApplyDefaultPrinterRecord(const std::string& packageFolder) {
  const std::string path = InFolder(packageFolder, kSettingsRecordName);
  OutputDebugStringA(("IniPath-----" + path).c_str());
  std::string printer, log;
  INIfileC::ReadStringFromFile(path.c_str(), "DEFAULT_PRINTER", "PRINTER_NAME", "", printer);
  INIfileC::ReadStringFromFile(path.c_str(), "LOG_FILE", "LOG_FILE_NAME", "", log);
  OutputDebugStringA(printer.c_str());
  OutputDebugStringA(log.c_str());
  // Without a named printer the log file is left as it is too, even if a path was read.
  if (printer.empty()) return false;
  // The lines that follow continue the runner's log.
  Log().SetFile(log.c_str());
  SelectDefaultPrinter(printer.c_str());
  return true;
}

}  // namespace inst

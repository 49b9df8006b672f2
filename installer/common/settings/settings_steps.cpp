/*
 * Carries printer settings over a driver update and imports them, together with a user's
 * individual values, into new and reinstalled printers. SaveReinstalled exports each printer of
 * the driver and leaves an enciphered data file beside its record in the Reinst folder; the import
 * steps later visit those folders through ForEachReinstalled. The save has to run first, since
 * without that folder the reinstall part does nothing and still answers true. Plain settings
 * documents and row files are made for the settings calls and deleted once those are over.
 */
#include "settings/settings_steps.h"

#include <functional>

#include "cipher/settings_cipher.h"
#include "exec/exec_ids.h"
#include "file/inst_file.h"
#include "handback/handback_files.h"
#include "inf/driver_data.h"
#include "ini/ini_file.h"
#include "log/install_log.h"
#include "package/individual_settings.h"
#include "package/package_def.h"
#include "package/package_status.h"
#include "reinst/reinst_info.h"
#include "target/printer_port_list.h"
#include "utils/inst_utils.h"

namespace inst {

namespace {

// The first name is the plain export, the second its enciphered form. Both lie in the same printer
// folder, and threadImportSettingInfo_UAC relies on that when it derives the data file's path from
// the document's.
constexpr const char* kPropertyFileName = "QVprtPrp.ini";
constexpr const char* kPropertyDataName = "QVprtPrp.dat";

// The path depends on the package folder, the record's kind and its target name, so an import
// finds the saved printers only when all three match those of the save.
std::string ReinstBase(const ExecInstC& exec, const OprMangC& record) {
  return MakeOperationPath(exec.PackageFolder(), record.kind, record.GetTargetName(), "Reinst");
}

bool FolderExists(const std::string& folder) { return CheckFolderPath(folder) == 0; }

// Removes a deciphered settings file once its settings call is over.
void DropPlainFile(const std::string& path) {
  if (!path.empty()) DeleteFileA(path.c_str());
}

// The deciphered document of a record, made fresh from its data file: a
// document left from an earlier run is never imported.
bool FreshDocument(const OprMangC& record) {
  if (record.propertyFile.empty()) return false;
  DropPlainFile(record.propertyFile);
  // A record that names a document but no data file loses that document and answers false: the
  // plain file alone is not accepted as a source.
  return !record.propertyDataFile.empty() && DecryptPropertyFile(record.propertyDataFile, record.propertyFile);
}

// A settings call in this process through the record's settings DLL, or by
// Setwright in the user's own context; error texts of the DLL are logged.
bool ImportAsUser(ExecInstC& exec, OprMangC& record, const char* function, const std::string& printer,
                  const std::string& file, const std::function<void(const std::string&)>& logError) {
  // The DLL answers an error code, zero for success, while the Setwright route answers a bool;
  // both become one bool here. Only the DLL route hands a text to logError.
  if (record.HasInterfaceDll()) {
    // Any function name other than ZUDEROV_SettingImport goes to the personal-info import, so a
    // further function would need a branch of its own here.
    const int r = std::string(function) == "ZUDEROV_SettingImport" ? record.CallSettingImport(printer, file)
                                                                   : record.CallPersonalInfoImport(printer, file);
    if (r != 0) logError(record.GetSettingErrorMsg(r));
    return r == 0;
  }
  return threadInstZUDEROVAsUser(exec, function, record, printer, file);
}

// Writes one individual-settings file with the row's columns that `take`
// accepts, each value in double quotes; whether the row had any column.
// The file is made owner-only: it may carry passwords.
enum class RowFile { kWritten, kNoColumns, kNotOpened };
RowFile WriteRowFile(const ExecInstC& exec, const std::string& path, const char* major, const char* minor,
                     const char* section, const std::function<bool(const std::string&, std::string*)>& take) {
  // The file exists with its restricted access before the first value is read from the row.
  if (!CreateOwnerOnlyFile(path.c_str())) return RowFile::kNotOpened;
  INIfileC ini;
  if (!ini.Load(path.c_str(), false)) return RowFile::kNotOpened;
  ini.SetString("specVersion", "major", major);
  ini.SetString("specVersion", "minor", minor);
  const IndividualUserC* row = exec.IndividualRow();
  const int columns = row ? row->ColumnCount() : 0;
  for (int n = 0; n < columns; ++n) {
    std::string name, value, key;
    if (!row->GetColumn(n, name, value) || !take(name, &key)) continue;
    const std::string quoted = "\"" + value + "\"";
    ini.SetString(section, key.c_str(), quoted.c_str());
    WipeBytes(value.data(), value.size());
  }
  // kNotOpened also stands for a failed load or save, not just for a file that could not be
  // created; callers treat it as the failure of the whole step and delete whatever is at the path.
  if (!ini.Save()) return RowFile::kNotOpened;
  // The answer tells of the row, not of what `take` accepted: a row of three columns that are all
  // refused still gives kWritten, and the file then holds the version section alone.
  return columns == 0 ? RowFile::kNoColumns : RowFile::kWritten;
}

// This test splits a row between two files: the columns it accepts go into the fix-setting file,
// the others, except user_name, into the personal-info file.
bool IsFixColumn(const std::string& name) { return name.size() >= 4 && EqualNoCase(name.substr(0, 4), "FIX_"); }

// Runs `step` for every printer saved in the record's reinstall folder (its
// record and the folder it lies in), after the line `headerId`; whether
// every step answered true.  No folder: nothing runs, true.
bool ForEachReinstalled(const ExecInstC& exec, const OprMangC& record, UINT headerId,
                        const std::function<bool(OprMangC& saved, const std::string& folder)>& step) {
  const std::string base = ReinstBase(exec, record);
  if (!FolderExists(base)) return true;
  Log().WriteId(headerId);
  ReinstInfoC reinst;
  reinst.SetBaseFolder(base);
  // One record object serves the whole walk, so a step must not keep a reference to it after it
  // returns.
  OprMangC saved;
  bool all = true;
  // A failed step lowers the answer but does not end the walk, so the remaining printers still get
  // their turn.
  while (reinst.ReadNext(saved))
    if (!step(saved, reinst.CurrentFolder())) all = false;
  return all;
}

}  // namespace

// ---- the settings document and its data file ----

bool EncryptPropertyFile(const std::string& document, const std::string& dataFile) {
  HANDLE in = CreateFileA(document.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  // CREATE_ALWAYS empties an existing data file as soon as it is opened, so its old contents are
  // gone even if the enciphering then fails.
  HANDLE out =
      CreateFileA(dataFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    return false;
  }
  DDencryptDataC enc;
  enc.SetSource(in);
  const bool ok = enc.WriteTo(out) != 0;
  CloseHandle(in);
  CloseHandle(out);
  return ok;
}

bool DecryptPropertyFile(const std::string& dataFile, const std::string& document) {
  HANDLE in = CreateFileA(dataFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  DDdecryptDataC dec;
  const bool read = dec.SetInputFromFile(in) != 0;
  // The handle is closed before Decrypt runs, so SetInputFromFile has to take in the whole message
  // by itself.
  CloseHandle(in);
  if (!read) return false;
  dec.Decrypt();
  // A data file that is no message of the cipher deciphers to nothing.
  if (!dec.GetData() || dec.GetLength() == 0) return false;
  std::string plain(reinterpret_cast<const char*>(dec.GetData()), dec.GetLength());
  // When the owner-only file cannot be made, the && stops before any plain text is written to
  // disk.
  const bool ok = CreateOwnerOnlyFile(document.c_str()) && WriteWholeFile(document.c_str(), plain);
  // The string and the decryptor's buffer both hold the plain settings; they are overwritten
  // whether or not the write succeeded.
  WipeBytes(plain.data(), plain.size());
  WipeBytes(const_cast<uint8_t*>(dec.GetData()), dec.GetLength());
  // A failed write may leave part of a document, which must not stay behind for an import to find.
  if (!ok) DeleteFileA(document.c_str());
  return ok;
}

// ---- phase 0: the printers of a driver that goes ----

namespace {

// The save of a driver's printers; `logged` writes the log lines, else the
// debugger output alone tells of it.
bool SaveReinstalled(ExecInstC& exec, OprMangC& record, bool logged) {
  auto log = [logged](UINT id, auto... args) {
    if (logged) Log().WriteId(id, args...);
  };
  const std::string base = ReinstBase(exec, record);
  // An earlier save is removed whole, because ReadNext would otherwise answer its printers along
  // with the new ones.
  if (FolderExists(base)) DeleteFolderTree(base);
  CreateDirectoryA(base.c_str(), nullptr);
  log(IDS_SET_REINST_SAVED);
  log(IDS_SET_PATH, base.c_str());
  ReinstInfoC reinst;
  reinst.SetBaseFolder(base);
  PrinterPortListC printers;
  printers.SetDriverName(record.driverName);
  for (const std::string& other : record.otherNames) printers.AddOtherDriverName(other);
  printers.Load();

  // One record is reused for all printers: the fields set before the loop are common to them, and
  // the loop overwrites the rest in each round. A field set for only some printers would carry
  // over to the next one.
  OprMangC saved;
  saved.kind = kOprAdd;
  saved.driverName = record.driverName;
  saved.otherNames = record.otherNames;
  saved.SetInterfaceDll(record.useDriverInterface, record.interfaceDllName, record.subDllNames);
  saved.propName.clear();
  saved.strictPrinterName = 1;
  log(IDS_SET_PRINTER_COUNT, printers.Count());
  for (int c = 0; c < printers.Count(); ++c) {
    const PrinterPortEntry* e = printers.GetAt(c);
    const PRINTER_INFO_2A& p = *e->printer;
    const std::string printer = p.pPrinterName ? p.pPrinterName : "";
    log(IDS_SET_CAPTURE, MakeHttpPrinterName(printer, true).c_str());
    // The list is also given the driver's other names, so the printer's own driver name is
    // recorded, and the operation's name is used only when the spooler gives none.
    saved.driverName = p.pDriverName ? p.pDriverName : record.driverName;
    saved.printerName = printer;
    saved.comment = p.pComment ? p.pComment : "";
    saved.defaultPrinter = c == printers.DefaultIndex() ? 1 : 0;
    // The index keeps the folders of one driver apart: for driver Foo, GetDirForOnePrinter builds
    // on Foo0 for the first printer and Foo1 for the second.
    saved.folderIndex = c;
    saved.port.type = e->portKind;
    saved.port.typeText = printers.GetPortTypeText(c);
    saved.port.name = e->portText;
    saved.shared = (p.Attributes & PRINTER_ATTRIBUTE_SHARED) ? 1 : 0;
    saved.shareName = p.pShareName ? p.pShareName : "";
    // The export runs in the logged-on user's own context.
    const int runAs = exec.RunAsFlag();
    // The flag is cleared for this one export and put back in the same round, ahead of the early
    // return below, so the caller finds its run-as setting unchanged.
    exec.SetRunAsFlag(0);
    std::string folder;
    reinst.GetDirForOnePrinter(saved, folder);
    const std::string document = folder + "\\" + kPropertyFileName;
    const std::string data = folder + "\\" + kPropertyDataName;
    bool exported;
    if (saved.HasInterfaceDll())
      exported = saved.CallSettingExport(printer, document) == 0;
    else
      exported = exec.threadInstZUDEROV("ZUDEROV_SettingExport", saved, printer, document);
    exec.SetRunAsFlag(runAs);
    // The paths of the previous printer are cleared first. After a failed export they stay empty,
    // which is how threadImportSettingInfo knows that this printer has no settings to import.
    saved.propertyFile.clear();
    saved.propertyDataFile.clear();
    saved.defaultProperty = 0;
    if (!exported) {
      // The number tells the two failures apart in the log: 0 when the export itself failed, 1
      // when the exported document could not be enciphered.
      log(IDS_SET_EXPORT_FAILED, 0);
    } else if (EncryptPropertyFile(document, data)) {
      saved.propertyFile = document;
      saved.defaultProperty = 1;
      saved.propertyDataFile = data;
      log(IDS_SET_EXPORTED);
    } else {
      log(IDS_SET_EXPORT_FAILED, 1);
    }
    // The enciphered copy stays and the plain one goes. The record still names the plain document,
    // because the import deciphers the data file to that name again.
    DropPlainFile(document);
    // A printer whose export failed is still saved, just without settings. A record that cannot be
    // written ends the whole save, since the printer could not be recreated without it.
    if (!reinst.SaveOperation(saved)) return false;
  }
  return true;
}

}  // namespace

bool threadSaveReinstPrtInfo(ExecInstC& exec, OprMangC& record) { return SaveReinstalled(exec, record, true); }

bool threadSaveReinstPrtInfo_UAC(ExecInstC& exec, OprMangC& record) {
  OutputDebugStringA("threadSaveReinstPrtInfo_UAC Start");
  const bool ok = SaveReinstalled(exec, record, false);
  OutputDebugStringA(ok ? "threadSaveReinstPrtInfo_UAC End" : "threadSaveReinstPrtInfo_UAC Abnormal End");
  return ok;
}

// Goes through the package's operations in step with the marked list and saves the printers of
// each marked add or update operation that was not skipped. The marked indexes must be in
// ascending order, because `pos` only moves forward. The loop ends early once the marks are used
// up and no delete operations are left to count.
bool threadExportSettingInfo_UAC(ExecInstC& exec) {
  OutputDebugStringA("threadExportSettingInfo_UAC - START");
  PackageDefC* package = exec.Package();
  const std::vector<int>* marked = exec.MarkedList();
  int left = exec.DeleteOperationsLeft();
  bool markedDone = !marked || marked->empty();
  size_t pos = 0;
  const int count = package ? package->GetOperationCount() : 0;
  // With marks 2 and 5, ten operations and no deletes left, j = 6 moves `pos` past the last mark
  // and sets markedDone, and the loop ends before j = 7.
  for (int j = 0; j < count && !(markedDone && left <= 0); ++j) {
    bool isMarked = false;
    if (!markedDone) {
      while (pos < marked->size() && (*marked)[pos] < j) ++pos;
      if (pos < marked->size())
        isMarked = (*marked)[pos] == j;
      else
        markedDone = true;
    }
    int kind = -1;
    std::string name;
    package->GetOperation(j, &kind, &name, nullptr);
    const bool skipped = exec.Status() && exec.Status()->GetEntry(j).state == kStateSkipped;
    // A delete operation is counted down whether it is marked or not; the remainder goes back to
    // `exec` after the loop.
    if (kind == kOprDelete) {
      --left;
    } else if ((kind == kOprAdd || kind == kOprUpdate) && isMarked && !skipped) {
      if (OprMangC* original = package->FindOperation(kind, name)) {
        // The save works on a copy, so nothing it does to the record reaches the package's own
        // one.
        OprMangC copy = *original;
        threadSaveReinstPrtInfo_UAC(exec, copy);
      }
    }
  }
  exec.SetDeleteOperations(left, marked);
  OutputDebugStringA("threadExportSettingInfo_UAC - END");
  return true;
}

// Imports the settings listed in the folder's record file, one printer for each section MODEL_1,
// MODEL_2 and so on. The first section without a DLL_NAME ends the list, so the numbering must
// have no gap. No record file means nothing to do. A printer that fails is named in the debugger
// output and the next one follows; the answer stays true.
bool threadImportSettingInfo_UAC(const std::string& folder) {
  OutputDebugStringA("threadImportSettingInfo_UAC - START");
  const std::string path = folder + "\\" + kSettingsRecordName;
  OutputDebugStringA(("IniPath-----" + path).c_str());
  INIfileC ini;
  if (!ini.Load(path.c_str(), true)) return true;
  for (int n = 1; n <= kMaxModelRecords; ++n) {
    const std::string section = "MODEL_" + std::to_string(n);
    std::string dll, printer, info, packageDir;
    ini.GetString(section.c_str(), "DLL_NAME", "", dll);
    if (dll.empty()) break;
    std::vector<std::string> subs;
    // An empty sub-DLL entry is passed over and does not end the list, unlike an empty DLL_NAME
    // above.
    for (int k = 0; k < kMaxSubDlls; ++k) {
      std::string sub;
      ini.GetString(section.c_str(), ("SUBDLL_NAME" + std::to_string(k)).c_str(), "", sub);
      if (!sub.empty()) subs.push_back(sub);
    }
    ini.GetString(section.c_str(), "NEW_PRINTER_NAME", "", printer);
    ini.GetString(section.c_str(), "INFO_PATH", "", info);
    ini.GetString(section.c_str(), "PACKAGE_DIR", "", packageDir);
    ExecInstC temporary;
    temporary.SetPackageFolder(packageDir);
    // The names come from a file anyone may have written: the record loads
    // and names only plain file names of the driver's own folder.
    OprMangC record;
    record.SetInterfaceDll(1, dll, subs);
    // The runner removed its deciphered document after its own import: it
    // is made again from the data file beside it, and removed after this one.
    record.propertyFile = info;
    // For C:\Pkg\A1\QVprtPrp.ini the part up to the last backslash is kept, giving
    // C:\Pkg\A1\QVprtPrp.dat. A path without a backslash leaves the data file unnamed, and
    // FreshDocument then refuses the record.
    const size_t slash = info.rfind('\\');
    if (slash != std::string::npos) record.propertyDataFile = info.substr(0, slash + 1) + kPropertyDataName;
    if (!FreshDocument(record)) {
      OutputDebugStringA(("threadImportSettingInfo_UAC - no settings document - " + printer).c_str());
      continue;
    }
    if (record.HasInterfaceDll()) {
      const int r = record.CallSettingImport(printer, info);
      if (r != 0)
        OutputDebugStringA(("threadImportPersonalInfo_UAC - 2 - NG - " + printer + " - " + record.GetSettingErrorMsg(r)).c_str());
    } else if (!threadInstZUDEROVAsUser(temporary, "ZUDEROV_SettingImport", record, printer, info)) {
      OutputDebugStringA(("threadImportPersonalInfo_UAC - 1 - NG - " + printer).c_str());
    }
    DropPlainFile(info);
  }
  OutputDebugStringA("threadImportSettingInfo_UAC - End");
  return true;
}

// Rebuilds, from the folder's personal record file, as much of each operation as
// threadImportPersonalInfo needs, and runs that step again for the given row. Package folder, kind
// and driver name have to be those of the original operation, because the paths of the row file
// and the Reinst folder are made from the record and the package folder.
bool threadImportPersonalInfo_UAC(const IndividualUserC* row, const std::string& folder) {
  OutputDebugStringA("threadImportPersonalInfo_UAC - START --------");
  INIfileC ini;
  if (ini.Load((folder + "\\" + kPersonalRecordName).c_str(), true)) {
    ExecInstC temporary;
    temporary.SetIndividualRow(row);
    for (int n = 1; n <= kMaxModelRecords; ++n) {
      const std::string section = "MODEL_" + std::to_string(n);
      auto text = [&](const char* key) {
        std::string v;
        ini.GetString(section.c_str(), key, "", v);
        return v;
      };
      const std::string driver = text("DRIVER_NAME");
      const int kind = ini.GetInt(section.c_str(), "OPRKIND", 0);
      // Either value alone keeps a section in the list; it ends where the driver name is empty and
      // the kind is 0 or absent.
      if (driver.empty() && kind == 0) break;
      // `temporary` is shared by all sections, so its printer name and package folder are set anew
      // for each one.
      temporary.SetNewPrinterName(text("NEW_PRINTER_NAME"));
      temporary.SetPackageFolder(text("PACKAGE_DIR"));
      std::vector<std::string> subs;
      for (int k = 0; k < kMaxSubDlls; ++k)
        if (std::string sub = text(("IF_SUBDLL" + std::to_string(k)).c_str()); !sub.empty()) subs.push_back(sub);
      OprMangC record;
      record.kind = kind;
      record.printerName = text("PRINTER_NAME");
      record.driverName = driver;
      // Set here because threadImportPersonalInfo returns at once for a record without it.
      record.userIndividualSetting = 1;
      record.SetInterfaceDll(1, text("IF_DLL"), subs);
      threadImportPersonalInfo(temporary, record);
    }
  }
  OutputDebugStringA("threadImportPersonalInfo_UAC - END ----------");
  return true;
}

// ---- phase 1: settings into the new and the reinstalled printers ----

bool threadImportSettingInfo(ExecInstC& exec, OprMangC& record) {
  // The new printer and the reinstalled ones are handled independently: a failure in the first
  // part lowers the result, yet the second part still runs. Only an add operation has a new
  // printer.
  bool result = true;
  if (record.kind == kOprAdd) {
    // A record with `capture` set comes in here even without a property file; FreshDocument then
    // answers false and the step fails. Without either, the log just says that there are no
    // settings.
    if (!record.propertyFile.empty() || record.capture) {
      const std::string printer = exec.NewPrinterName();
      Log().WriteId(IDS_SET_IMPORT);
      Log().WriteId(IDS_SET_NEW_PRINTER, printer.c_str());
      Log().WriteId(IDS_SET_IMPORT_FILE);
      Log().WriteId(IDS_SET_IMPORT_PATH, record.propertyFile.c_str());
      // Without its freshly deciphered document there is nothing to import.
      bool ok = FreshDocument(record) &&
                exec.threadInstZUDEROV("ZUDEROV_SettingImport", record, printer, record.propertyFile);
      // Under a run-as account the settings go in again as the logged-on
      // user; the elevated runner leaves that to the setup program.
      if (ok && exec.RunAsFlag() && exec.ElevatedRunner())
        threadSettingImport(exec, record, printer);
      else if (ok && exec.RunAsFlag())
        ok = ImportAsUser(exec, record, "ZUDEROV_SettingImport", printer, record.propertyFile,
                          [](const std::string& text) { Log().WriteId(IDS_SET_ERROR, text.c_str()); });
      if (ok) {
        Log().WriteId(IDS_SET_IMPORTED);
        if (record.defaultProperty) {
          Log().WriteId(IDS_SET_DEFAULT);
          if (exec.threadInstZUDEROV("ZUDEROV_DefaultSetting", record, printer, record.propertyFile))
            Log().WriteId(IDS_SET_DEFAULT_DONE);
          else
            ok = false;
        }
      }
      // The default-setting call reads the same document, so it is removed only now, after a
      // failure as well as after success.
      DropPlainFile(record.propertyFile);
      if (!ok) result = false;
    } else {
      Log().WriteId(IDS_SET_NONE);
    }
  }
  const bool reinstalled = ForEachReinstalled(exec, record, IDS_SET_REINST, [&](OprMangC& saved, const std::string& folder) {
    // SaveReinstalled leaves this name empty when a printer's settings could not be exported. That
    // is logged but is no failure of the import.
    if (saved.propertyFile.empty()) {
      Log().WriteId(IDS_SET_REINST_NO_FILE, saved.printerName.c_str());
      return true;
    }
    // The settings lie beside the record, wherever the package was moved
    // to since they were saved.
    std::string name;
    GetFileName(saved.propertyFile, name);
    saved.propertyFile = folder + "\\" + name;
    if (!saved.propertyDataFile.empty()) {
      GetFileName(saved.propertyDataFile, name);
      saved.propertyDataFile = folder + "\\" + name;
    }
    // Without a loaded DLL, ImportAsUser takes the Setwright route, so loading is tried before the
    // calls below.
    if (!saved.HasInterfaceDll()) saved.LoadInterfaceDll();
    // Each step runs whatever the one before gave; any failure lowers the
    // result.
    const bool fresh = FreshDocument(saved);
    bool ok = fresh && exec.threadInstZUDEROV("ZUDEROV_SettingImport", saved, saved.printerName, saved.propertyFile);
    if (exec.RunAsFlag() && exec.ElevatedRunner())
      threadSettingImport(exec, saved, saved.printerName);
    else if (fresh && exec.RunAsFlag() &&
             !ImportAsUser(exec, saved, "ZUDEROV_SettingImport", saved.printerName, saved.propertyFile,
                           [&](const std::string& text) {
                             Log().WriteId(IDS_SET_REINST_ERROR, saved.printerName.c_str(), text.c_str());
                           }))
      ok = false;
    if (!fresh || !exec.threadInstZUDEROV("ZUDEROV_DefaultSetting", saved, saved.printerName, saved.propertyFile))
      ok = false;
    DropPlainFile(saved.propertyFile);
    return ok;
  });
  return result && reinstalled;
}

// Writes the row's FIX_ columns into a temporary file and applies it through ZUDEROV_FixSetting,
// first to the new printer of an add operation, then to each reinstalled printer. A record without
// individual settings is done at once and answers true. Once the file has been attempted, every
// way out deletes it.
bool threadImportFixSetting(ExecInstC& exec, OprMangC& record) {
  OutputDebugStringA("threadImportFixSetting - START");
  if (!record.userIndividualSetting) return true;
  const std::string path = MakeOperationPath(exec.PackageFolder(), record.kind, record.GetTargetName(), kFixInfoFileName);
  const RowFile written = WriteRowFile(exec, path, "1", "0", "FixSetting", [](const std::string& name, std::string* key) {
    // The prefix is cut off to make the key: a column FIX_Tray with the value 2 is stored under
    // Tray as "2", quotes included.
    if (!IsFixColumn(name)) return false;
    *key = name.substr(4);
    return true;
  });
  if (written == RowFile::kNotOpened) {
    OutputDebugStringA("(1/2) QVfixInfo.ini OpenError");
    OutputDebugStringA(path.c_str());
    OutputDebugStringA("threadImportFixSetting - 03END");
    DropPlainFile(path);
    return false;
  }
  if (written == RowFile::kNoColumns) {
    // No row for the user: nothing is fixed, and the operation stands; the
    // personal-data step says that the user's data was not found.
    OutputDebugStringA("threadImportFixSetting - 01END");
    DropPlainFile(path);
    return true;
  }
  // A failure on the new printer ends the step before any reinstalled printer is touched;
  // threadImportPersonalInfo goes on to them in the same case.
  if (record.kind == kOprAdd && !exec.threadInstZUDEROV("ZUDEROV_FixSetting", record, exec.NewPrinterName(), path)) {
    OutputDebugStringA("(1/1) threadInstZUDEROV Error");
    OutputDebugStringA("threadImportFixSetting - 02END");
    DropPlainFile(path);
    return false;
  }
  const bool result = ForEachReinstalled(exec, record, IDS_IND_REINST, [&](OprMangC& saved, const std::string&) {
    // The operation's own record is passed for the call, and `saved` supplies just the printer's
    // name.
    if (exec.threadInstZUDEROV("ZUDEROV_FixSetting", record, saved.printerName, path)) return true;
    OutputDebugStringA("(1/1) threadInstZUDEROV Error");
    return false;
  });
  DropPlainFile(path);
  OutputDebugStringA("threadImportFixSetting - 04END");
  return result;
}

// Writes the row's columns, apart from user_name and the FIX_ ones, into a temporary file and
// imports it in the user's context through ImportAsUser. threadImportPersonalInfo_UAC calls this
// too, with a rebuilt record and a temporary ExecInstC, so anything further this step reads from
// either must also be set there.
bool threadImportPersonalInfo(ExecInstC& exec, OprMangC& record) {
  if (!record.userIndividualSetting) return true;
  const std::string path =
      MakeOperationPath(exec.PackageFolder(), record.kind, record.GetTargetName(), kPersonalInfoFileName);
  Log().WriteId(IDS_IND_TEMP_FILE);
  Log().WriteId(IDS_IND_TEMP_PATH, path.c_str());
  const RowFile written =
      WriteRowFile(exec, path, "0x500", "0x401", "PersonalInfo", [](const std::string& name, std::string* key) {
        if (IsFixColumn(name) || EqualNoCase(name, "user_name")) return false;
        *key = name;
        return true;
      });
  if (written == RowFile::kNotOpened) {
    Log().WriteId(IDS_IND_TEMP_FAILED);
    DropPlainFile(path);
    return false;
  }
  if (written == RowFile::kNoColumns) {
    // Said in the log; the operation itself stands.
    Log().WriteId(IDS_IND_NO_ROW);
    DropPlainFile(path);
    return true;
  }
  bool result = true;
  if (record.kind == kOprAdd) {
    Log().WriteId(IDS_IND_IMPORT);
    const bool ok = ImportAsUser(exec, record, "ZUDEROV_PersonalInfoImport", exec.NewPrinterName(), path,
                                 [](const std::string& text) { Log().WriteId(IDS_IND_ERROR, text.c_str()); });
    // The success line is written only when the record's own DLL did the import; after the
    // Setwright route this step logs none.
    if (ok && record.HasInterfaceDll()) Log().WriteId(IDS_IND_IMPORTED);
    if (!ok) result = false;
  }
  const std::string base = ReinstBase(exec, record);
  // This check only feeds the debugger output; ForEachReinstalled tests the folder again and
  // decides for itself.
  OutputDebugStringA(((FolderExists(base) ? "DDcheckDirPath OK- " : "DDcheckDirPath NG.") + base).c_str());
  const bool reinstalled = ForEachReinstalled(exec, record, IDS_IND_REINST, [&](OprMangC& saved, const std::string&) {
    OutputDebugStringA(("EnumReinstPrinter - " + saved.printerName).c_str());
    // The operation's settings DLL serves the reinstalled printers too.
    OprMangC& via = record.HasInterfaceDll() ? record : saved;
    // When the operation has no DLL loaded, the saved record is used, through its own DLL if it
    // has one and otherwise through Setwright.
    return ImportAsUser(exec, via, "ZUDEROV_PersonalInfoImport", saved.printerName, path,
                        [&](const std::string& text) {
                          Log().WriteId(IDS_IND_REINST_ERROR, saved.printerName.c_str(), text.c_str());
                        });
  });
  if (!reinstalled) result = false;
  // One file serves the new printer and all reinstalled ones, so it can go only after the walk.
  DropPlainFile(path);
  return result;
}

}  // namespace inst

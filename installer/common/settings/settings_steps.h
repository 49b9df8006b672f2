// The settings that come with a package's printers: the printers of a
// replaced driver saved with their settings before the driver goes, and
// after an installation the new printer's settings, the administrator's
// fixed settings and the user's personal data imported, as the user and,
// where the package has one, under its run-as account.
#pragma once
#include <string>

#include "exec/exec_inst.h"
#include "opr/opr_mang.h"

namespace inst {

constexpr const char* kFixInfoFileName = "QVfixInfo.ini";
constexpr const char* kPersonalInfoFileName = "QVpsnInfo.ini";

// Phase 0: every printer of the record's driver (and its other names) into
// the record's reinstall folder, each with its settings enciphered; false
// when a printer's record cannot be written.
bool threadSaveReinstPrtInfo(ExecInstC& exec, OprMangC& record);
// The same without log lines, before the run is handed to the elevated
// runner; and the walk that saves every marked operation's printers so.
bool threadSaveReinstPrtInfo_UAC(ExecInstC& exec, OprMangC& record);
bool threadExportSettingInfo_UAC(ExecInstC& exec);
// After the elevated run: its recorded settings imports (QVprtPrp2.ini) and
// personal-data imports (QVpsnInfo2.ini of `folder`) again in the logged-on
// user's own context, with the user's individual-settings row.  Failures go
// to the debugger output only; both answer true.
bool threadImportSettingInfo_UAC(const std::string& folder);
bool threadImportPersonalInfo_UAC(const IndividualUserC* row, const std::string& folder);

// Phase 1: the package's settings into the new printer, then the saved
// settings into every reinstalled printer.
bool threadImportSettingInfo(ExecInstC& exec, OprMangC& record);
// Phase 1, with individual settings: the fixed settings of the chosen row,
// then its personal data.
bool threadImportFixSetting(ExecInstC& exec, OprMangC& record);
bool threadImportPersonalInfo(ExecInstC& exec, OprMangC& record);

// The settings document enciphered into the data file and back.  The plain
// document is made only its owner may read.
bool EncryptPropertyFile(const std::string& document, const std::string& dataFile);
bool DecryptPropertyFile(const std::string& dataFile, const std::string& document);

}  // namespace inst

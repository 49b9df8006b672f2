// The files the elevated package runner leaves for the setup program: its
// progress (QVScreen.ini), the printers whose settings must be imported
// again as the user with the default-printer choice (QVprtPrp2.ini), the
// operations whose personal data must be imported as the user
// (QVpsnInfo2.ini) and the reboot flag (Parcelor2.ini).  Each writer keeps
// what the file already holds and adds its record after the last one, up
// to the bounds below.
#pragma once
#include <string>

#include "exec/exec_inst.h"
#include "opr/opr_mang.h"

namespace inst {

constexpr const char* kScreenRecordName = "QVScreen.ini";
constexpr const char* kSettingsRecordName = "QVprtPrp2.ini";
constexpr const char* kPersonalRecordName = "QVpsnInfo2.ini";
constexpr const char* kRebootFlagName = "Parcelor2.ini";
// How many progress pairs and MODEL sections the files hold at most: a
// writer that finds them all taken overwrites the last, a reader stops there.
constexpr int kMaxScreenRecords = 999;
constexpr int kMaxModelRecords = 100;

// One MODEL_<n> section of QVprtPrp2.ini for the printer; answers 1.
int threadSettingImport(ExecInstC& exec, OprMangC& record, const std::string& printer);
// One MODEL_<n> section of QVpsnInfo2.ini for an operation with individual
// settings; answers 1.
int threadImportPersonalInfo_All(ExecInstC& exec, OprMangC& record);
// [DEFAULT_PRINTER] and [LOG_FILE] of QVprtPrp2.ini; answers 1.
int RecordDefaultPrinter(const ExecInstC& exec, const std::string& printer);
// [Reboot] Reboot=1 in Parcelor2.ini of the programs' folder; answers 1.
int WriteRebootFlag(const std::string& programFolder);

// The setup program's side: the log goes on in the runner's log file and
// the printer of [DEFAULT_PRINTER] in the package folder's QVprtPrp2.ini
// becomes the default one; true when one was named.
bool ApplyDefaultPrinterRecord(const std::string& packageFolder);

}  // namespace inst

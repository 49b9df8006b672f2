#include "app.h"

#include <cstdio>
#include <cstdlib>

#include "file/inst_file.h"
#include "ini/ini_file.h"
#include "jxlib/jx_lib.h"
#include "lists/spool_lists.h"
#include "log/install_log.h"
#include "operations.h"
#include "resource.h"
#include "utils/inst_utils.h"
#include "vx/process.h"
#include "vx/sysroot.h"
#include "winspool.h"

namespace setwright {

namespace {

bool StripOuterQuotes(std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
    return true;
  }
  return false;
}

INT_PTR CALLBACK DialogProc(HWND dlg, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  // The operation runs while the dialog initialises, before it could take
  // any input; then the dialog closes itself.
  reinterpret_cast<CSetwrightApp*>(lParam)->OnInitDialog();
  EndDialog(dlg, IDOK);
  return TRUE;
}

}  // namespace

std::vector<std::string> OwnArguments() {
  std::vector<std::u16string> wide = vx::SplitCommandLine(GetCommandLineW());
  std::vector<std::string> args;
  for (size_t i = 1; i < wide.size(); ++i) args.push_back(inst::ToAnsiText(wide[i]));
  return args;
}

void CSetwrightApp::ReadParameterFile(const SetwrightCmdLineInfoC&) {
  const std::string file = inst::OwnProgramFolder() + "\\" + kParameterFileName;
  inst::INIfileC::ReadStringFromFile(file.c_str(), "PARAMETER", "INIFILE", "", settingsPath_);
  inst::INIfileC::ReadStringFromFile(file.c_str(), "PARAMETER", "LOGFILE", "", logPath_);
  if (settingsPath_.size() > 259) settingsPath_.resize(259);
  if (logPath_.size() > 259) logPath_.resize(259);
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  if (DeleteFileA(file.c_str())) return;
  // A file that cannot be deleted is emptied of its two values instead, so
  // that a later run does not take them again.
  inst::INIfileC ini;
  if (ini.Load(file.c_str(), true)) {
    ini.SetString("PARAMETER", "INIFILE", "");
    ini.SetString("PARAMETER", "LOGFILE", "");
    ini.Save();
  }
}

bool CSetwrightApp::InitInstance(const std::vector<std::string>& args) {
  SetwrightCmdLineInfoC info;
  info.ParseCommandLine(args);
  mode_ = info.mode;
  monitorFlag_ = info.monitorFlag;
  name_ = info.name;
  if (info.parameterFile) {
    ReadParameterFile(info);
  } else {
    logPath_ = info.logPath;
    settingsPath_ = info.settingsPath;
    OutputDebugStringA(("LOG:" + logPath_).c_str());
    OutputDebugStringA(("PATH:" + settingsPath_).c_str());
    OutputDebugStringA(("Printer:" + info.printer).c_str());
    OutputDebugStringA(("DLL:" + info.settingsDll).c_str());
  }
  reportWindow_ = info.reportWindow.empty()
                      ? nullptr
                      : reinterpret_cast<HWND>(static_cast<uintptr_t>(strtoul(info.reportWindow.c_str(), nullptr, 16)));
  if (!logPath_.empty()) inst::Log().SetFile(logPath_.c_str());

  if (mode_ == kModeSettings) {
    RunSettingsMode(info);
    return false;
  }
  const std::string workingFolder = inst::CurrentFolder();
  if (mode_ == kModeAdd || mode_ == kModeUpdate) {
    bool heldRecord = false;
    if (!operation_.ReadConfig(workingFolder, mode_, name_, &heldRecord) || !heldRecord) {
      // Without its operation file, or with one that holds no record (empty
      // or garbled), the run cannot do what was asked: it says so and fails
      // rather than reporting success or blaming a part of the record.
      const std::string file = inst::MakeOperationPath(workingFolder, mode_, name_, inst::kOperationFileName);
      inst::Log().WriteId(IDS_OPERATION_FILE_MISSING, file.c_str());
      result_ = 255;
      return false;
    }
    reinstallFolder_ = inst::MakeOperationPath(workingFolder, mode_, name_, "Reinst");
  }
  operation_.MakeFilePaths(workingFolder);
  if (monitorFlag_ && !(inst::JXgetOSCode() & 1)) return false;
  RunDialog();
  return false;
}

void CSetwrightApp::RunDialog() {
  const INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETWRIGHT_DIALOG), nullptr,
                                    DialogProc, reinterpret_cast<LPARAM>(this));
  if (r == -1) OnInitDialog();  // no dialog could be made: the operation still runs
}

void CSetwrightApp::OnInitDialog() {
  const OperationEntry* entry = FindOperation(mode_);
  if (!entry) {
    result_ = 255;
    return;
  }
  OperationRun run{&operation_, name_, reinstallFolder_, reportWindow_};
  result_ = entry->run(run);
}

void CSetwrightApp::RunSettingsMode(const SetwrightCmdLineInfoC& info) {
  std::string path = settingsPath_;
  std::string printer = info.printer;
  StripOuterQuotes(path);
  StripOuterQuotes(printer);
  if (printer.compare(0, 2, "\\A") == 0) printer.erase(0, 2);
  inst::UnescapeOperationName(printer, printer);
  inst::Log().WriteId(IDS_SETTINGS_DEBUG, name_.c_str(), printer.c_str(), path.c_str());

  inst::OprMangC settings;
  settings.SetInterfaceDll(1, info.settingsDll, info.settingsSubDlls);

  inst::PrinterListC printers(nullptr, PRINTER_ENUM_LOCAL);
  if (!printers.FindByName(printer.c_str())) {
    inst::Log().WriteId(IDS_SETTINGS_PRINTER_SKIP, printer.c_str());
    result_ = 0;
    return;
  }
  typedef int (inst::OprMangC::*Wrapper)(const std::string&, const std::string&);
  static const struct {
    const char* name;
    Wrapper call;
  } kCalls[] = {
      {"ZUDEROV_DefaultSetting", &inst::OprMangC::CallDefaultSetting},
      {"ZUDEROV_SettingImport", &inst::OprMangC::CallSettingImport},
      {"ZUDEROV_FixSetting", &inst::OprMangC::CallFixSetting},
      {"ZUDEROV_PersonalInfoImport", &inst::OprMangC::CallPersonalInfoImport},
      {"ZUDEROV_SettingExport", &inst::OprMangC::CallSettingExport},
  };
  result_ = 255;
  for (const auto& c : kCalls) {
    if (name_ != c.name) continue;
    const int answer = (settings.*c.call)(printer, path);
    if (answer == 0) {
      result_ = 0;
    } else {
      // Also a settings DLL that is missing, refused or lacks the entry
      // point: nothing was applied, so the run fails.
      inst::Log().WriteId(IDS_SETTINGS_ERROR, printer.c_str(), settings.GetSettingErrorMsg(answer).c_str());
    }
    return;
  }
  inst::Log().WriteId(IDS_SETTINGS_NOT_FOUND, name_.c_str());
}

int SetwrightMain(const std::vector<std::string>& args) {
  // Without a usable system root there is no log to say it in.
  if (const std::string problem = vx::SysRootProblem(); !problem.empty()) {
    std::fprintf(stderr, "setwright64: the system root cannot be used: %s\n", problem.c_str());
    return 255;
  }
  inst::JXLibraryStartup();
  CSetwrightApp app;
  app.InitInstance(args);
  const int code = app.ExitInstance();
  inst::JXLibraryShutdown();
  return code;
}

}  // namespace setwright

// The installer program: one operation per run, chosen by the command line,
// reported by exit code, WM_COPYDATA records and log lines.
#pragma once
#include <string>
#include <vector>

#include "cmdline.h"
#include "opr/opr_mang.h"
#include "windows.h"

namespace setwright {

constexpr const char* kParameterFileName = "QVSwqProf.ini";

class CSetwrightApp {
 public:
  CSetwrightApp() = default;
  virtual ~CSetwrightApp() = default;
  // Does the whole run; always false, so that the exit follows at once.
  bool InitInstance(const std::vector<std::string>& args);
  // The exit code.
  int ExitInstance() const { return result_; }

  // The dialog's initialisation: runs the operation of the mode.
  void OnInitDialog();

 private:
  void ReadParameterFile(const SetwrightCmdLineInfoC& info);
  void RunSettingsMode(const SetwrightCmdLineInfoC& info);
  void RunDialog();

  int result_ = 0;
  int mode_ = kModeNone;
  int monitorFlag_ = 0;
  std::string logPath_;
  std::string settingsPath_;
  std::string name_;
  inst::OprMangC operation_;
  std::string reinstallFolder_;
  HWND reportWindow_ = nullptr;
};

// The program's entry: the arguments after the program name; answers the
// exit code.
int SetwrightMain(const std::vector<std::string>& args);
// The arguments of this process's command line in the ANSI code page.
std::vector<std::string> OwnArguments();

}  // namespace setwright

// The installer's command line: switches after "/" or "-" (matched without
// regard to case), and one plain argument, the last one given.
#pragma once
#include <string>
#include <vector>

namespace setwright {

enum Mode { kModeNone = -1, kModeAdd = 0, kModeUpdate = 1, kModeDelete = 2, kModeSettings = 4 };

class SetwrightCmdLineInfoC {
 public:
  SetwrightCmdLineInfoC() = default;
  virtual ~SetwrightCmdLineInfoC() = default;
  // One argument as the framework hands it over: `isFlag` with the "/" or
  // "-" removed.
  virtual void ParseParam(const char* param, bool isFlag, bool isLast);
  // Every argument after the program name.
  void ParseCommandLine(const std::vector<std::string>& args);

  std::string name;
  std::string logPath;
  std::string printer;
  std::string settingsPath;
  std::string settingsDll;
  std::vector<std::string> settingsSubDlls;
  std::string reportWindow;  // at most 8 characters
  int mode = kModeNone;
  int monitorFlag = 0;
  int parameterFile = 0;
};

// "%d" -> '"', then "%%" -> '%', each over the whole text.
std::string UnescapeArgument(const std::string& text);

}  // namespace setwright

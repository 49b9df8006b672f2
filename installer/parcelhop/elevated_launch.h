// Starting the elevated runner through the shell with the verb "runas" and
// waiting for it: the launch parameters the program sets once, and the
// launch object holding the shell's record.
#pragma once
#include <string>

#include "shellapi.h"
#include "windows.h"

namespace parcelhop {

struct LaunchParams {
  std::string file = "Parcelrun.exe";  // resolved in `directory`
  std::string parameters;              // passed on unchanged
  std::string directory;               // ends with "\"
  HWND owner = nullptr;
  int lastResult = 0;  // the runner's exit code, or the error of the failing call
};
LaunchParams& Launch();

class ElevatedLaunchC {
 public:
  ElevatedLaunchC();
  virtual ~ElevatedLaunchC() = default;
  // Starts the runner elevated and waits until it ends: TRUE with its exit
  // code in the last result; FALSE with the error there.
  BOOL Run();

 private:
  SHELLEXECUTEINFOA info_{};
};

}  // namespace parcelhop

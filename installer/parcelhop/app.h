// Parcelhop.exe: starts the elevated package runner from its own folder with
// the verb "runas", passing its whole argument text on unchanged, and ends
// with the runner's exit code (or the error of the failing call; -1 when its
// dialog was cancelled before the launch).
#pragma once
#include <string>

namespace parcelhop {

class CParcelhopApp {
 public:
  virtual ~CParcelhopApp() = default;
  // `commandText`: the command line after the program name.  Always FALSE:
  // the program goes on to ExitInstance.
  virtual bool InitInstance(const std::string& commandText);
  virtual int ExitInstance() { return exitCode_; }

 private:
  int exitCode_ = 0;
};

int ParcelhopMain(const std::string& commandText);

}  // namespace parcelhop

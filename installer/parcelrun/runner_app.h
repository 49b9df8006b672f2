// Parcelrun.exe: runs a package's operations with administrative rights for
// the setup program, without asking anything: the same start-up, execution
// and Execute dialog, and what the logged-on user's context must finish
// (progress, settings and personal-data imports, default printer, restart)
// left in the hand-back files.
#pragma once
#include <string>
#include <vector>

#include "app.h"  // the setup program's application frame
#include "cmdline.h"

namespace parcelrun {

// The setup program's command line and the individual-settings user it
// chose (indivuser=<name>).
class ParcelrunCmdLineInfoC : public parcelor2::Parcelor2CmdLineInfoC {
 public:
  void ParseParam(const std::string& text, bool isFlag, bool isLast) override;
  std::string individualUser;
};

class CParcelrunApp : public parcelor2::CParcelor2App {
 public:
  // The whole run; always false.
  bool InitInstance(const std::vector<std::string>& args);
  // 0 after a run, whatever its operations gave; 1 when the start-up ended
  // it, so that the setup program takes nothing over from it.
  int ExitInstance();
  void ApplyDefaultPrinter(const std::string&) override {}

 protected:
  const char* ProgramName() const override { return "Parcelrun"; }

 private:
  bool ChooseIndividualSettings(const std::string& indivUser);
  bool StartUp(const std::vector<std::string>& args);
  int startupFailed_ = 0;
};

int ParcelrunMain(const std::vector<std::string>& args);

}  // namespace parcelrun

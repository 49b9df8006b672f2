// Parcelor2's command line: the package path and the switches skipconf,
// cab, cabdir=<folder> and log=<file> (switch words case-sensitive, after
// "/" or "-").
#pragma once
#include <string>
#include <vector>

namespace parcelor2 {

class Parcelor2CmdLineInfoC {
 public:
  Parcelor2CmdLineInfoC() = default;
  virtual ~Parcelor2CmdLineInfoC() = default;
  virtual void ParseParam(const std::string& text, bool isFlag, bool isLast);
  // Splits the arguments into flags (a leading "/" or "-" removed) and
  // plain arguments and hands each to ParseParam.
  void ParseCommandLine(const std::vector<std::string>& args);

  std::string packagePath;
  std::string logPath;
  int skipConfirmation = 0;
  int cab = 0;
  std::string cabFolder;
};

}  // namespace parcelor2

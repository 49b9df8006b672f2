/*
 * Turns the arguments into the settings fields: one leading slash or dash is stripped, then the
 * text is matched as a switch, and unknown switches are ignored.
 */
#include "cmdline.h"

namespace parcelor2 {

void Parcelor2CmdLineInfoC::ParseParam(const std::string& text, bool isFlag, bool) {
  if (!isFlag) {
    // The last plain argument wins.
    packagePath = text;
    return;
  }
  if (text == "skipconf")
    skipConfirmation = 1;
  else if (text == "cab")
    cab = 1;
  else if (text.rfind("cabdir=", 0) == 0)
    cabFolder = text.substr(7);
  else if (text.rfind("log=", 0) == 0)
    logPath = text.substr(4);
}

void Parcelor2CmdLineInfoC::ParseCommandLine(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument counts as plain.
    const bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
    ParseParam(flag ? a.substr(1) : a, flag, i + 1 == args.size());
  }
}

}  // namespace parcelor2

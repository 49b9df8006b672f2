// Parcelor2.exe: the package setup program (a 32-bit program).
#include "app.h"
#include "stand_ins.h"
#include "utils/inst_utils.h"
#include "vx/process.h"
#include "windows.h"

namespace {

// The arguments after the program name, and the command-line text after it.
void OwnCommandLine(std::vector<std::string>& args, std::string& text) {
  const std::u16string line = GetCommandLineW();
  const std::vector<std::u16string> wide = vx::SplitCommandLine(line);
  for (size_t i = 1; i < wide.size(); ++i) args.push_back(inst::ToAnsiText(wide[i]));
  // The text after the program name, as the process was given it.
  size_t i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  if (i < line.size() && line[i] == u'"') {
    const size_t end = line.find(u'"', i + 1);
    i = end == std::u16string::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
  }
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  text = inst::ToAnsiText(line.substr(i));
}

}  // namespace

int main() {
  // The manifest declares Windows 8 the newest system; the program is 32-bit.
  vx::DeclareSupportedWindows(6, 2);
  vx::DeclareProcess32Bit(true);
  parcelor2::UseStandInDialogs();
  std::vector<std::string> args;
  std::string text;
  OwnCommandLine(args, text);
  return parcelor2::Parcelor2Main(args, text);
}

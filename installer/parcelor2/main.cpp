// Parcelor2.exe: the package setup program (a 32-bit program).
#include <signal.h>

#include "app.h"
#include "utils/inst_utils.h"
#include "vx/process.h"
#include "windows.h"

namespace {

// The arguments after the program name, and the command-line text after it.
void OwnCommandLine(std::vector<std::string>& args, std::string& text) {
  const std::u16string line = GetCommandLineW();
  const std::vector<std::u16string> wide = vx::SplitCommandLine(line);
  for (size_t i = 1; i < wide.size(); ++i) args.push_back(inst::ToAnsiText(wide[i]));
  text = inst::ToAnsiText(inst::TextAfterProgramName(line));
}

}  // namespace

int main() {
  // A write past the file-size limit fails as one to a full disk does (for
  // the programs this one starts as well), and the step that makes it
  // reports it.
  signal(SIGXFSZ, SIG_IGN);
  // The manifest declares Windows 8 the newest system; the program is 32-bit.
  vx::DeclareSupportedWindows(6, 2);
  vx::DeclareProcess32Bit(true);
  std::vector<std::string> args;
  std::string text;
  OwnCommandLine(args, text);
  return parcelor2::Parcelor2Main(args, text);
}

// Parcelrun.exe: the elevated package runner (a 32-bit program whose
// manifest asks for administrative rights and names Windows 8 the newest
// system).
#include "runner_app.h"
#include "utils/inst_utils.h"
#include "vx/process.h"
#include "windows.h"

int main() {
  vx::DeclareSupportedWindows(6, 2);
  vx::DeclareProcess32Bit(true);
  const std::vector<std::u16string> wide = vx::SplitCommandLine(GetCommandLineW());
  std::vector<std::string> args;
  for (size_t i = 1; i < wide.size(); ++i) args.push_back(inst::ToAnsiText(wide[i]));
  return parcelrun::ParcelrunMain(args);
}

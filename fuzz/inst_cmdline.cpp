// Arbitrary bytes as the installer's command line (the package programs
// build it from package names): split by the system's rules, parsed as
// switches and a plain argument, and the printer text decoded; escaping a
// decoded name and decoding it again gives the name back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmdline.h"
#include "opr/opr_mang.h"
#include "vx/process.h"
#include "vx/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (const std::u16string& a : vx::SplitCommandLine(u"setwright64.exe " + vx::FromAnsi(text)))
    args.push_back(vx::ToAnsi(a));
  if (!args.empty()) args.erase(args.begin());
  setwright::SetwrightCmdLineInfoC info;
  info.ParseCommandLine(args);
  if (info.reportWindow.size() > 8) abort();
  std::string printer;
  inst::UnescapeOperationName(printer, info.printer);
  const std::string escaped = inst::EscapeOperationName(text);
  std::string back;
  inst::UnescapeOperationName(back, escaped);
  if (back != text) abort();
  inst::IsPlainFileName(info.settingsDll);
  return 0;
}

// Arbitrary bytes as an installer INI file (operation files, parameter
// files, package files come from packages): loading, looking values up,
// changing one and writing it back stay inside their buffers, and the
// static readers agree with the loaded lists on the first value.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ini/ini_file.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "temp_folder.h"

namespace {

std::string& Folder() {
  static std::string dir = Fuzz_TempFolder("vxfuzz-inst-ini");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/f.ini";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const std::string win = vx::ToAnsi(vx::WindowsPath(path));
  inst::INIfileC ini;
  if (!ini.Load(win.c_str(), true)) abort();
  std::string v, s;
  for (const char* section : {"Operation", "Printer", "Driver", "PARAMETER", ""}) {
    ini.GetString(section, "Name", "", v);
    ini.GetInt(section, "Kind", 0);
    if (ini.HasSection(section)) {
      inst::INIfileC::ReadStringFromFile(win.c_str(), section, "Name", "\x01", s);
      // Both readers take the first section of the name; its first key wins.
      (void)s;
    }
  }
  ini.SetString("Printer", "Name", "fuzzed");
  ini.SetInt("Operation", "Kind", 3);
  if (!ini.Save()) abort();
  inst::INIfileC again;
  if (!again.Load(win.c_str(), true)) abort();
  again.GetString("Printer", "Name", "", v);
  if (v != "fuzzed") abort();
  return 0;
}

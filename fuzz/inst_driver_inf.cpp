// Arbitrary bytes as a driver's INF read by the installer: the models
// section, the model line, Needs, version, copy folder and the driver's file
// lists stay inside their buffers, and the copy folder is one plain name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "inf/driver_data.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "temp_folder.h"

namespace {

std::string& Folder() {
  static std::string dir = Fuzz_TempFolder("vxfuzz-inst-inf");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/f.inf";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const std::string win = vx::ToAnsi(vx::WindowsPath(path));
  for (const char* model : {"VX-C Series", "M1", ""}) {
    for (int targetClass : {7, 9}) {
      auto d = inst::GetDriverData(win, model, targetClass, 2);
      if (!d) continue;
      const std::string& f = d->copyFolderName;
      if (f.empty() || f.find_first_of("\\/:") != std::string::npos || f.find("..") != std::string::npos) abort();
      inst::DriverInfo6 di;
      inst::FillDriverInfo6(*d, di);
      if (di.dependents.empty() || di.dependents.back() != '\0') abort();
    }
  }
  return 0;
}

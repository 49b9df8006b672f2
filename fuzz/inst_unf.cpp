// Arbitrary bytes as a driver-information file: the names, date, version
// text and codes are read within the record's bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "unf/unf_info.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "temp_folder.h"

namespace {

// Each input replaces f.unf in a folder kept for the whole process, and the file is then loaded
// once per name. Every load gets a fresh info, so nothing carries over between names, and a failed
// load is skipped without looking at its info.
std::string& Folder() {
  static std::string dir = Fuzz_TempFolder("vxfuzz-inst-unf");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/f.unf";
  // The stream is a temporary, closed at the end of this statement, so the loads below see the
  // complete file.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const std::string win = vx::ToAnsi(vx::WindowsPath(path));
  for (const char* name : {"VX-C Series", "A", ""}) {
    inst::UnfInfo info;
    if (!inst::JXloadUnf(name, win, info, 0x804100)) continue;
    if (info.names.size() > inst::kUnfMaxNames || info.version.size() > 99 || info.updateType < 0 ||
        info.updateType > 2)
      abort();
    for (const std::string& n : info.names)
      if (n.size() > inst::kUnfNameChars) abort();
  }
  return 0;
}

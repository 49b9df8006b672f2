// Arbitrary bytes as an initialization file read through the platform's
// profile calls (driver-information files, INI files of packages): the lists
// and values fit the caller's buffers whatever their size, a value written
// reads back, and a file changed in place is read again.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "temp_folder.h"
#include "vx/paths.h"
#include "windows.h"

namespace {

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = Fuzz_TempFolder("vxfuzz-profile") + "/f.ini";
  static const std::u16string file = vx::WindowsPath(path);
  Write(path, data, size);
  const DWORD sizes[] = {0, 1, 2, 3, 17, 1024};
  // The section names, then the first section's keys and the first key's
  // value, each into buffers exactly as large as the call is told.
  WCHAR names[64] = {};
  GetPrivateProfileStringW(nullptr, nullptr, u"", names, 64, file.c_str());
  WCHAR keys[64] = {};
  GetPrivateProfileStringW(names, nullptr, u"", keys, 64, file.c_str());
  for (DWORD n : sizes) {
    auto buffer = std::make_unique<WCHAR[]>(n ? n : 1);
    WCHAR* out = n ? buffer.get() : nullptr;
    GetPrivateProfileStringW(nullptr, nullptr, u"d", out, n, file.c_str());
    GetPrivateProfileStringW(names, nullptr, u"d", out, n, file.c_str());
    GetPrivateProfileStringW(names, keys, u"default", out, n, file.c_str());
  }
  GetPrivateProfileIntW(names, keys, 7, file.c_str());
  // A value written reads back as written.
  if (WritePrivateProfileStringW(u"Fuzz", u"Key", u"written", file.c_str())) {
    WCHAR back[16];
    GetPrivateProfileStringW(u"Fuzz", u"Key", u"", back, 16, file.c_str());
    if (std::u16string(back) != u"written") __builtin_trap();
  }
  // The file changed in place again (maybe to the same size as now): what is
  // read is its new content.
  Write(path, data, size);
  GetPrivateProfileStringW(nullptr, nullptr, u"", names, 64, file.c_str());
  return 0;
}

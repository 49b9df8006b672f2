// INF text as a driver package brings it: every section, line and field is
// read back after parsing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../platform/setupapi/inf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::setup::InfFile file;
  DWORD error = 0;
  UINT line = 0;
  if (!vx::setup::ParseInfBytes(std::string_view(reinterpret_cast<const char*>(data), size), &file, &error, &line))
    return 0;
  size_t sink = 0;
  for (const auto& s : file.sections) {
    if (file.Find(s.name) != &s) __builtin_trap();
    for (uint32_t li : s.lines) {
      const vx::setup::Line& l = file.lines[li];
      for (DWORD i = 0; i <= l.count; ++i) {
        std::u16string_view v;
        if (!file.Field(l, i, &v)) __builtin_trap();
        sink += v.size();
      }
    }
  }
  volatile size_t keep = sink;
  (void)keep;
  return 0;
}

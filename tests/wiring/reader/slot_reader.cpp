// Loaded into a program the slot check runs (LD_PRELOAD): as the program
// ends, after everything its run did, writes the pointer found at each
// asked place of the program's image.  VX_SLOT_READ names the program, the
// file to write and the places:
//   <program's path>|<output file>|<offset>,<offset>,...
// with the offsets in hexadecimal from the program's load address.  Any
// other program (one the checked program starts) is left alone.
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int FirstObject(struct dl_phdr_info* info, size_t, void* data) {
  *static_cast<uintptr_t*>(data) = info->dlpi_addr;  // the program comes first
  return 1;
}

__attribute__((destructor)) void ReadSlots() {
  const char* request = getenv("VX_SLOT_READ");
  if (!request) return;
  const std::string text = request;
  const size_t bar1 = text.find('|'), bar2 = text.find('|', bar1 == std::string::npos ? 0 : bar1 + 1);
  if (bar1 == std::string::npos || bar2 == std::string::npos) return;
  char self[PATH_MAX] = {}, wanted[PATH_MAX] = {};
  if (!realpath("/proc/self/exe", self) || !realpath(text.substr(0, bar1).c_str(), wanted) ||
      std::strcmp(self, wanted) != 0)
    return;
  uintptr_t base = 0;
  dl_iterate_phdr(FirstObject, &base);
  FILE* out = std::fopen(text.substr(bar1 + 1, bar2 - bar1 - 1).c_str(), "w");
  if (!out) return;
  const char* p = text.c_str() + bar2 + 1;
  while (*p) {
    char* end = nullptr;
    const unsigned long long offset = std::strtoull(p, &end, 16);
    if (end == p) break;
    void* value = nullptr;
    std::memcpy(&value, reinterpret_cast<const void*>(base + offset), sizeof value);
    std::fprintf(out, "%llx %llx\n", offset, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
    p = *end == ',' ? end + 1 : end;
  }
  std::fclose(out);
}

}  // namespace

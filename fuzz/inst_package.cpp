// Arbitrary bytes as a package definition file (.pck, written by the
// packaging tool): loading keeps every entry well formed, the operation
// list, reorder and save stay inside their bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "package/package_def.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "temp_folder.h"

namespace {

// Each input overwrites p.pck in a folder kept for the whole process and is loaded from there by
// path. The checks then follow one object through load, entry form, reorder, removal and save; the
// count the reorder returns bounds both the prefix check and the removal.
std::string& Folder() {
  static std::string dir = Fuzz_TempFolder("vxfuzz-inst-pck");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/p.pck";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const std::string win = vx::ToAnsi(vx::WindowsPath(path));
  inst::PackageDefC p;
  const int r = p.Load(win);
  if (r != 0 && r != 1 && r != 2 && r != 3 && r != 4 && r != 5 && r != 19) abort();
  // Reached with every accepted load code, so entries must be well formed even when r is not 0.
  for (int i = 0; i < p.GetOperationCount(); ++i) {
    const std::string& e = p.EntryText(i);
    // strchr also finds the terminating zero, so the e[0] test is what rejects an entry starting
    // with a zero byte.
    if (e.size() < 3 || !strchr(inst::kPackageKindLetters, e[0]) || !e[0] || e[2] != ':') abort();
    int kind = -1;
    std::string name;
    int failed = 0;
    if (!p.GetOperation(i, &kind, &name, &failed) || kind < 0 || kind > 3) abort();
  }
  const int count = p.GetOperationCount();
  const int deletes = p.MoveDeleteOperationsFirst();
  if (deletes < 0 || deletes > count || p.GetOperationCount() != count) abort();
  for (int i = 0; i < deletes; ++i)
    if (p.EntryText(i)[0] != 'R') abort();
  bool prompt = false;
  p.NeedsIndividualSettings(&prompt);
  p.HasPortType(0);
  p.RemoveLeadingOperations(deletes);
  p.Save(vx::ToAnsi(vx::WindowsPath(Folder() + "/saved.pck")));
  return 0;
}

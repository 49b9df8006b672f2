// Modules loaded at run time keep no thread-locals of their own: the C
// library gives such a module's thread-locals a heap block in each thread,
// and the sanitizer build's leak checker misreads a block that starts 16
// bytes into a page and faults at exit.  Their per-thread state lives in the
// platform's thread storage (vx::ThreadSlot) instead.
#include <elf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_sysroot.h"

namespace fs = std::filesystem;

namespace {

// Whether the file is a 64-bit ELF object with a thread-local segment; ""
// when it is one without, else why it is taken for one with (or unreadable).
std::string ThreadLocalSegment(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr eh{};
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh)) return "unreadable header";
  if (std::string(reinterpret_cast<const char*>(eh.e_ident), 4) != ELFMAG || eh.e_ident[EI_CLASS] != ELFCLASS64)
    return "not a 64-bit ELF object";
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum > 256) return "unexpected program headers";
  in.seekg(static_cast<std::streamoff>(eh.e_phoff));
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph{};
    if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) return "unreadable program header";
    if (ph.p_type == PT_TLS) return "thread-local segment of " + std::to_string(ph.p_memsz) + " bytes";
  }
  return "";
}

bool IsModuleFile(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return ext == ".DLL";
}

}  // namespace

TEST(ModuleFiles, RunTimeLoadedModulesKeepNoThreadLocals) {
  const fs::path dir = vx::test::ModuleDir();
  std::vector<fs::path> modules;
  for (const fs::path& folder : {dir, dir / "system32"})
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && IsModuleFile(e.path())) modules.push_back(e.path());
  // The driver's modules and the platform's system modules are there.
  ASSERT_GE(modules.size(), 10u);
  for (const fs::path& m : modules) {
    // Resource-only modules carry no code at all.
    std::ifstream in(m, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    if (std::string(magic, 4) != ELFMAG) continue;
    EXPECT_EQ(ThreadLocalSegment(m), "") << m;
  }
}

/*
 * Reads an ELF64 file whole into memory and turns the defined objects and functions of its symbol
 * tables into demangled names with addresses, which are then searched by name. Both constructors
 * settle path_ before calling Read; the base added to the file's addresses is the load address for
 * a module and 0 for a plain file. A failure leaves a text in error_ and no symbols, so error()
 * has to be looked at before a null from Find can mean that a name is absent.
 */
#include "module_symbols.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wiring {

namespace {

std::string Demangle(const char* name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A name that is not mangled, such as a C function's, fails to demangle and is kept as it
  // stands.
  if (status != 0 || !text) return name;
  std::string out(text);
  std::free(text);
  return out;
}


}  // namespace

ModuleSymbols::ModuleSymbols(HMODULE module) {
  // Every driver module exports its entry function: where it lies tells the
  // file and the load address.
  void* entry = module ? reinterpret_cast<void*>(GetProcAddress(module, "DllMain")) : nullptr;
  Dl_info info{};
  if (!entry || !dladdr(entry, &info) || !info.dli_fname || !info.dli_fbase) {
    error_ = "the module's entry cannot be found";
    return;
  }
  path_ = info.dli_fname;
  Read(reinterpret_cast<uintptr_t>(info.dli_fbase));
}

ModuleSymbols::ModuleSymbols(const std::string& path) : path_(path) { Read(0); }

void ModuleSymbols::Read(uintptr_t base) {
  std::ifstream in(path_, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof(Elf64_Ehdr)) {
    error_ = "unreadable file " + path_;
    return;
  }
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shoff + size_t(eh.e_shnum) * sizeof(Elf64_Shdr) > bytes.size()) {
    error_ = "not a 64-bit ELF object: " + path_;
    return;
  }
  auto section = [&](size_t i) {
    Elf64_Shdr sh;
    // Copied out, since an offset in the byte buffer need not be aligned for the structure.
    std::memcpy(&sh, bytes.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
    return sh;
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sh = section(i);
    // In a symbol table's header sh_link is the index of its string table, so it must be in range
    // before section() takes it.
    if (sh.sh_type != SHT_SYMTAB || sh.sh_link >= eh.e_shnum || sh.sh_entsize != sizeof(Elf64_Sym)) continue;
    const Elf64_Shdr strings = section(sh.sh_link);
    if (sh.sh_offset + sh.sh_size > bytes.size() || strings.sh_offset + strings.sh_size > bytes.size()) break;
    const char* text = bytes.data() + strings.sh_offset;
    // Reading stops at the section's end even if no zero byte closes the name; an offset past the
    // end gives an empty name.
    auto nameAt = [&](uint32_t at) {
      return at < strings.sh_size ? std::string(text + at, strnlen(text + at, strings.sh_size - at)) : std::string();
    };
    // File-local symbols follow the symbol of their source file.
    std::string file;
    for (size_t k = 0; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym s;
      std::memcpy(&s, bytes.data() + sh.sh_offset + k * sizeof s, sizeof s);
      const int type = ELF64_ST_TYPE(s.st_info);
      if (type == STT_FILE) {
        file = nameAt(s.st_name);
        continue;
      }
      if ((type != STT_OBJECT && type != STT_FUNC) || s.st_shndx == SHN_UNDEF || !s.st_name) continue;
      const bool local = ELF64_ST_BIND(s.st_info) == STB_LOCAL;
      symbols_.push_back({Demangle(nameAt(s.st_name).c_str()), local ? file : std::string(), base + s.st_value,
                          static_cast<size_t>(s.st_size)});
    }
  }
  if (symbols_.empty()) error_ = "no symbol table in " + path_;
}

const ModuleSymbol* ModuleSymbols::Find(const std::string& name, const std::string& file, std::string* error) const {
  const ModuleSymbol* found = nullptr;
  for (const ModuleSymbol& s : symbols_) {
    if (s.name != name || (!file.empty() && s.file != file)) continue;
    // The search goes on after the first match so that an ambiguous name gives null and an error,
    // not whichever symbol came first.
    if (found) {
      if (error) *error = "several symbols " + name + " of " + (file.empty() ? "any file" : file);
      return nullptr;
    }
    found = &s;
  }
  return found;
}

}  // namespace wiring

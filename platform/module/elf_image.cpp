/*
 * Checks 64-bit little-endian ELF shared objects, maps them read-only and finds the file bytes
 * behind their exported symbols. Opening a module reads its headers and tests each table and
 * segment against the file size; the mapping is made after that has passed, and the symbol lookup
 * relies on it. Nothing is relocated or run, so pointers stored inside a symbol's data are still
 * as the file has them. Failures to open or map are reported through the last error, a symbol not
 * found by null alone.
 */
#include "elf_image.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "errhandlingapi.h"
#include "winerror.h"

namespace vx {
namespace {

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#else
constexpr int kMachine = -1;  // not checked
#endif

// Whether [offset, offset + length) lies in a file of `size` bytes.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// Loops because pread may return less than asked. An error or the end of the file before length
// bytes fails the whole read.
bool ReadAt(int fd, uint64_t offset, size_t length, void* out) {
  auto* p = static_cast<uint8_t*>(out);
  while (length) {
    ssize_t n = pread(fd, p, length, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<size_t>(n);
  }
  return true;
}

// The headers of a module file, read and checked against its size.
struct Layout {
  // Both tables are indexed as in the file; sh stays empty when the file has no section headers.
  Elf64_Ehdr eh{};
  std::vector<Elf64_Phdr> ph;
  std::vector<Elf64_Shdr> sh;
};

// Each table's range is checked before its vector is resized and read, so a false header cannot
// lead to a read beyond the file.
bool ReadLayout(int fd, uint64_t size, Layout* l) {
  Elf64_Ehdr& eh = l->eh;
  if (!Inside(0, sizeof eh, size) || !ReadAt(fd, 0, sizeof eh, &eh)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN || (kMachine >= 0 && eh.e_machine != kMachine))
    return false;
  // The entry size must equal the struct's, since the table is read straight into an array of
  // them.
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 ||
      !Inside(eh.e_phoff, uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr), size))
    return false;
  l->ph.resize(eh.e_phnum);
  if (!ReadAt(fd, eh.e_phoff, l->ph.size() * sizeof(Elf64_Phdr), l->ph.data())) return false;
  bool loads = false;
  for (const Elf64_Phdr& p : l->ph) {
    if (p.p_type == PT_NULL) continue;
    if (!Inside(p.p_offset, p.p_filesz, size)) return false;
    if (p.p_type == PT_LOAD) {
      // A segment may be larger in memory than in the file, where the rest is zero-filled, but not
      // the reverse.
      if (p.p_filesz > p.p_memsz) return false;
      loads = true;
    }
  }
  if (!loads) return false;
  // Section headers are optional here, but Symbol searches through them and finds nothing in a
  // module without them.
  if (eh.e_shnum) {
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || !Inside(eh.e_shoff, uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr), size))
      return false;
    l->sh.resize(eh.e_shnum);
    if (!ReadAt(fd, eh.e_shoff, l->sh.size() * sizeof(Elf64_Shdr), l->sh.data())) return false;
    // SHT_NOBITS sections, such as .bss, take no space in the file, so their ranges are not
    // tested.
    for (const Elf64_Shdr& s : l->sh)
      if (s.sh_type != SHT_NOBITS && s.sh_type != SHT_NULL && !Inside(s.sh_offset, s.sh_size, size)) return false;
  }
  return true;
}

// Opens `path` and reads its checked layout; the last error is set on failure.
int OpenChecked(const std::string& path, Layout* l, uint64_t* size) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_MOD_NOT_FOUND : ERROR_ACCESS_DENIED);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadLayout(fd, static_cast<uint64_t>(st.st_size), l)) {
    close(fd);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return -1;
  }
  *size = static_cast<uint64_t>(st.st_size);
  // The caller owns the descriptor and closes it.
  return fd;
}

}  // namespace

// Makes the same checks as Load without mapping the file, and returns the error code itself.
DWORD CheckModuleFile(const std::string& path) {
  Layout l;
  uint64_t size = 0;
  int fd = OpenChecked(path, &l, &size);
  if (fd < 0) return GetLastError();
  close(fd);
  return ERROR_SUCCESS;
}

std::unique_ptr<ModuleImage> ModuleImage::Load(const std::string& path) {
  Layout l;
  uint64_t size = 0;
  int fd = OpenChecked(path, &l, &size);
  if (fd < 0) return nullptr;
  auto image = std::unique_ptr<ModuleImage>(new ModuleImage);
  // A module file is in use while it is loaded and is not rewritten then;
  // its headers were checked against the size it has.
  void* p = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping outlives the descriptor.
  close(fd);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  image->bytes_ = static_cast<const uint8_t*>(p);
  image->size_ = static_cast<size_t>(size);
  return image;
}

ModuleImage::~ModuleImage() {
  if (bytes_) munmap(const_cast<uint8_t*>(bytes_), size_);
}

// The pointer returned lies in the mapping and is valid as long as this ModuleImage lives.
const void* ModuleImage::Symbol(const char* name) const {
  if (!name) return nullptr;
  // Headers were checked at load: every table below lies in the bytes.
  Elf64_Ehdr eh;
  // Tables are copied out entry by entry because their offsets in the file need not be aligned for
  // the structs.
  std::memcpy(&eh, bytes_, sizeof eh);
  auto section = [&](size_t i) {
    Elf64_Shdr s;
    std::memcpy(&s, bytes_ + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof s);
    return s;
  };
  auto phdr = [&](size_t i) {
    Elf64_Phdr p;
    std::memcpy(&p, bytes_ + eh.e_phoff + i * sizeof(Elf64_Phdr), sizeof p);
    return p;
  };
  const size_t wanted = std::strlen(name);
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr symtab = section(i);
    // The link to the string table is an index that loading did not check, so it is tested before
    // use.
    if (symtab.sh_type != SHT_DYNSYM || symtab.sh_link >= eh.e_shnum || symtab.sh_entsize != sizeof(Elf64_Sym))
      continue;
    Elf64_Shdr strtab = section(symtab.sh_link);
    if (strtab.sh_type != SHT_STRTAB) continue;
    const char* strings = reinterpret_cast<const char*>(bytes_ + strtab.sh_offset);
    for (uint64_t k = 0; k < symtab.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      std::memcpy(&sym, bytes_ + symtab.sh_offset + k * sizeof sym, sizeof sym);
      // Undefined symbols are imports. The bound on st_name also keeps the subtraction in the name
      // test from wrapping. That test compares wanted + 1 bytes, terminator included, so "init"
      // does not match "init2".
      if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strtab.sh_size) continue;
      if (ELF64_ST_BIND(sym.st_info) == STB_LOCAL || ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT) continue;
      // Names are compared within the string table only.
      if (strtab.sh_size - sym.st_name <= wanted || std::memcmp(strings + sym.st_name, name, wanted + 1) != 0)
        continue;
      // The symbol's bytes, where a loaded segment takes them from the file.
      for (size_t p = 0; p < eh.e_phnum; ++p) {
        Elf64_Phdr seg = phdr(p);
        if (seg.p_type != PT_LOAD || sym.st_value < seg.p_vaddr) continue;
        // Turns an address into a file position: with p_vaddr 0x2000 and p_offset 0x1000, a value
        // of 0x2010 is 0x10 into the segment and at 0x1010 in the file.
        uint64_t at = sym.st_value - seg.p_vaddr;
        // A symbol of size 0 must still have one byte in the file. Zero-filled data lies past
        // p_filesz and so has no bytes to return.
        if (!Inside(at, sym.st_size ? sym.st_size : 1, seg.p_filesz)) continue;
        return bytes_ + seg.p_offset + at;
      }
      // The first symbol of that name decides; no later table is tried.
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace vx

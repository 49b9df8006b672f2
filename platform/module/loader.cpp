// The module loader: LoadLibraryW is dlopen plus the module's DllMain, with
// Windows reference counts kept here (the Linux loader's own count is only
// used once per module).  A module's HMODULE is its load address, as on
// Windows; a stand-in's is an address of its own.
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "elf_image.h"
#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "stringapiset.h"
#include "sysinfoapi.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "winerror.h"

#ifndef VX_MODULE_DIR_DEFAULT
#define VX_MODULE_DIR_DEFAULT ""
#endif

namespace vx {
namespace {

struct StandIn {
  std::u16string name;  // as registered
  std::unordered_map<std::string, void*> exports;
  PDLL_MAIN dll_main = nullptr;
  unsigned long id = 0;  // registration, so a replaced stand-in is not reused
};

struct Module {
  std::u16string base_name;  // file name as found on disk or registered
  std::string linux_path;    // real path; "" for stand-ins
  std::u16string windows_path;
  void* dl = nullptr;  // dlopen handle (nullptr for stand-ins)
  uintptr_t handle = 0;
  long refs = 0;
  bool datafile = false;  // loaded for its data only: no DllMain, no exports
  bool pinned = false;    // never unloaded (the program, pinned modules, libraries the program links)
  bool attached = false;  // DllMain answered DLL_PROCESS_ATTACH
  PDLL_MAIN dll_main = nullptr;
  std::shared_ptr<StandIn> stand_in;
  std::unique_ptr<char[]> token;  // a stand-in's address
  std::unique_ptr<ModuleImage> image;  // a file loaded as data: its bytes
  unsigned long long serial = 0;       // this load's number (handles may be reused by later loads)
};

struct Loader {
  std::recursive_mutex mu;  // held across DllMain calls, like the Windows loader lock
  std::map<uintptr_t, std::unique_ptr<Module>> modules;
  std::unordered_map<std::u16string, std::shared_ptr<StandIn>> stand_ins;  // by folded name
  std::set<std::u16string> absent;                                         // folded names
  std::u16string exe_windows_path;
  unsigned long next_stand_in = 1;
  unsigned long long next_serial = 1;
  Module* exe = nullptr;
};

Loader& L() {
  static Loader* l = new Loader;  // never destroyed: modules may be freed during exit
  return *l;
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool HasFolder(std::u16string_view name) {
  for (char16_t c : name)
    if (IsSep(c)) return true;
  return false;
}

std::u16string_view LastPart(std::u16string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsSep(path[i - 1])) --i;
  return path.substr(i);
}

// The file name Windows looks for: ".DLL" is added to a name without an
// extension, and a trailing dot means "no extension".
std::u16string WithDefaultExtension(std::u16string_view name) {
  std::u16string s(name);
  if (!s.empty() && s.back() == u'.') {
    s.pop_back();
    return s;
  }
  if (LastPart(s).find(u'.') == std::u16string_view::npos) s += u".DLL";
  return s;
}

std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

bool IsRegularFile(const std::string& p) {
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file of `folder` whose name matches `name` without regard to case.
std::string FindInFolder(const std::string& folder, std::u16string_view name) {
  if (folder.empty()) return {};
  std::string utf8 = ToUtf8(name);
  std::string exact = folder + "/" + utf8;
  if (IsRegularFile(exact)) return exact;
  DIR* d = opendir(folder.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (EqualsNoCaseAscii(std::string_view(e->d_name), utf8)) {
      std::string p = folder + "/" + e->d_name;
      if (IsRegularFile(p)) {
        found = p;
        break;
      }
    }
  }
  closedir(d);
  return found;
}

// The build's module folder.
std::string ModuleFolder() {
  const char* md = getenv("VX_MODULE_DIR");
  return md && *md ? md : VX_MODULE_DIR_DEFAULT;
}

// The platform's own system-folder modules (the socket and SNMP libraries,
// ...) are built into <module folder>/system32.  A load from the system
// folder of the system root that finds no file there takes the built one,
// as the system's own copy.
std::string SystemModuleFor(std::u16string_view full) {
  size_t i = full.size();
  while (i > 0 && !IsSep(full[i - 1])) --i;
  if (i == 0) return {};
  const std::string folder = LinuxPath(full.substr(0, i - 1));
  if (!EqualsNoCaseAscii(folder, LinuxPath(u"C:\\Windows\\System32"))) return {};
  return FindInFolder(ModuleFolder() + "/system32", full.substr(i));
}

std::vector<std::string> SearchFolders() {
  std::vector<std::string> dirs;
  if (const char* mp = getenv("VX_MODULE_PATH")) {
    std::string_view s(mp);
    while (!s.empty()) {
      size_t c = s.find(':');
      std::string_view part = s.substr(0, c);
      if (!part.empty()) dirs.emplace_back(part);
      if (c == std::string_view::npos) break;
      s.remove_prefix(c + 1);
    }
  }
  dirs.push_back(ModuleFolder());
  dirs.push_back(LinuxPath(u"C:\\Windows\\System32"));
  dirs.push_back(ModuleFolder() + "/system32");
  return dirs;
}

uintptr_t LoadBase(void* dl) {
  link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return 0;
  Dl_info info{};
  if (lm->l_ld && dladdr(lm->l_ld, &info) && info.dli_fbase) return reinterpret_cast<uintptr_t>(info.dli_fbase);
  return lm->l_addr;
}

std::u16string FileNameOf(const std::string& linux_path) {
  size_t s = linux_path.rfind('/');
  return FromUtf8(s == std::string::npos ? linux_path : linux_path.substr(s + 1));
}

// The running program, pinned.
Module* Exe() {
  Loader& l = L();
  if (l.exe) return l.exe;
  auto m = std::make_unique<Module>();
  m->dl = dlopen(nullptr, RTLD_NOW);
  uintptr_t base = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        // The first object is the program itself.
        uintptr_t low = UINTPTR_MAX;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < low)
            low = info->dlpi_phdr[i].p_vaddr;
        *static_cast<uintptr_t*>(out) = info->dlpi_addr + (low == UINTPTR_MAX ? 0 : low);
        return 1;
      },
      &base);
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  m->linux_path = n > 0 ? std::string(buf, (size_t)n) : std::string();
  m->base_name = FileNameOf(m->linux_path);
  m->handle = base ? base : reinterpret_cast<uintptr_t>(&l);
  m->pinned = true;
  m->refs = 1;
  l.exe = m.get();
  m->serial = l.next_serial++;
  l.modules.emplace(m->handle, std::move(m));
  return l.exe;
}

Module* Find(HMODULE h) {
  if (!h) return Exe();
  Exe();
  auto& mods = L().modules;
  auto it = mods.find(reinterpret_cast<uintptr_t>(h));
  return it == mods.end() ? nullptr : it->second.get();
}

std::u16string WindowsPathOf(const Module& m) {
  if (&m == L().exe && !L().exe_windows_path.empty()) return L().exe_windows_path;
  if (m.stand_in) return u"C:\\Windows\\System32\\" + m.base_name;
  return WindowsPath(m.linux_path);
}

// A symbol of the module itself, not of a library it depends on.
void* OwnSymbol(const Module& m, const char* name) {
  if (m.stand_in) {
    auto it = m.stand_in->exports.find(name);
    return it == m.stand_in->exports.end() ? nullptr : it->second;
  }
  if (m.image) return const_cast<void*>(m.image->Symbol(name));
  if (!m.dl) return nullptr;
  void* sym = dlsym(m.dl, name);
  if (!sym) return nullptr;
  Dl_info info{};
  if (!dladdr(sym, &info) || reinterpret_cast<uintptr_t>(info.dli_fbase) != (m.handle & ~uintptr_t(3)))
    return nullptr;
  return sym;
}

void Unload(Module* m) {
  Loader& l = L();
  if (m->attached && m->dll_main) {
    m->attached = false;
    m->dll_main(reinterpret_cast<HINSTANCE>(m->handle), DLL_PROCESS_DETACH, nullptr);
  }
  void* dl = m->dl;
  l.modules.erase(m->handle);
  if (dl) dlclose(dl);
}

// Adds a module to the table and runs its DllMain; nullptr (last error set)
// when DllMain refuses, in which case the module is unloaded again.
Module* Attach(std::unique_ptr<Module> owned, bool call_entry) {
  Module* m = owned.get();
  m->serial = L().next_serial++;
  L().modules.emplace(m->handle, std::move(owned));
  if (call_entry && m->dll_main) {
    if (!m->dll_main(reinterpret_cast<HINSTANCE>(m->handle), DLL_PROCESS_ATTACH, nullptr)) {
      // A refusing module is told of its unloading and unloaded.
      m->attached = true;
      Unload(m);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
    m->attached = true;
  }
  return m;
}

Module* LoadStandIn(const std::shared_ptr<StandIn>& si, bool datafile) {
  for (auto& [h, m] : L().modules)
    if (m->stand_in == si && m->datafile == datafile) {
      m->refs++;
      return m.get();
    }
  auto m = std::make_unique<Module>();
  m->base_name = si->name;
  m->stand_in = si;
  m->token.reset(new char[16]);
  m->handle = reinterpret_cast<uintptr_t>(m->token.get()) + (datafile ? 2 : 0);
  m->datafile = datafile;
  m->dll_main = datafile ? nullptr : si->dll_main;
  m->refs = 1;
  return Attach(std::move(m), !datafile);
}

Module* LoadFile(const std::string& path, bool datafile, bool call_entry) {
  Loader& l = L();
  std::string real = RealPath(path);
  for (auto& [h, m] : l.modules)
    if (!m->stand_in && m->linux_path == real && (m->datafile == datafile || !m->datafile)) {
      m->refs++;
      return m.get();
    }
  if (datafile) {
    // Data only: the file's bytes, checked against its headers; nothing of
    // it is mapped as code or run.
    auto image = ModuleImage::Load(real);
    if (!image) return nullptr;
    auto m = std::make_unique<Module>();
    m->base_name = FileNameOf(real);
    m->linux_path = real;
    m->handle = reinterpret_cast<uintptr_t>(image->base()) + 2;
    m->image = std::move(image);
    m->datafile = true;
    m->refs = 1;
    return Attach(std::move(m), false);
  }
  // A 32-bit program cannot load the (64-bit) modules of this machine.
  if (IsProcess32BitOn64()) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  // The system loader faults on a file cut short: check it first.
  if (DWORD e = CheckModuleFile(real)) {
    SetLastError(e);
    return nullptr;
  }
  void* dl = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    // The file is there but is no loadable module (or lacks something it
    // needs): worth a line for whoever builds modules.
    fprintf(stderr, "LoadLibrary: %s\n", dlerror());
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  uintptr_t base = LoadBase(dl);
  uintptr_t handle = base + (datafile ? 2 : 0);
  if (auto it = l.modules.find(handle); it != l.modules.end()) {
    // The same object reached by another name (a link): one module.
    dlclose(dl);
    it->second->refs++;
    return it->second.get();
  }
  auto m = std::make_unique<Module>();
  m->base_name = FileNameOf(real);
  m->linux_path = real;
  m->dl = dl;
  m->handle = handle;
  m->datafile = datafile;
  m->refs = 1;
  if (!datafile) {
    m->dll_main = reinterpret_cast<PDLL_MAIN>(OwnSymbol(*m, "DllMain"));
  }
  return Attach(std::move(m), call_entry && !datafile);
}

std::shared_ptr<StandIn> StandInFor(std::u16string_view file_name) {
  auto& si = L().stand_ins;
  auto it = si.find(FoldAscii(file_name));
  return it == si.end() ? nullptr : it->second;
}

// A module loaded by LoadLibrary (not as data) whose file name is `name`.
Module* LoadedByName(std::u16string_view name) {
  for (auto& [h, m] : L().modules)
    if (!m->datafile && EqualsNoCaseAscii(m->base_name, name)) return m.get();
  return nullptr;
}

Module* FindLoaded(const WCHAR* name) {
  if (!name) return Exe();
  Exe();
  std::u16string_view given(name, WLen(name));
  std::u16string full = WithDefaultExtension(given);
  if (!HasFolder(given)) return LoadedByName(full);
  std::string lpath = LinuxPath(full);
  if (lpath.empty()) return nullptr;
  lpath = RealPath(lpath);
  for (auto& [h, m] : L().modules)
    if (!m->datafile && !m->stand_in && m->linux_path == lpath) return m.get();
  if (auto si = StandInFor(LastPart(full)))
    for (auto& [h, m] : L().modules)
      if (!m->datafile && m->stand_in == si) return m.get();
  return nullptr;
}

// A module for an address: one the loader knows, else a library the program
// links (taken in, pinned, on first ask).
Module* ModuleAt(const void* addr) {
  Loader& l = L();
  Exe();
  Dl_info info{};
  if (!dladdr(addr, &info) || !info.dli_fbase) return nullptr;
  uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  if (auto it = l.modules.find(base); it != l.modules.end()) return it->second.get();
  if (!info.dli_fname || !*info.dli_fname) return nullptr;
  void* dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (!dl) return nullptr;
  auto m = std::make_unique<Module>();
  m->linux_path = RealPath(info.dli_fname);
  m->base_name = FileNameOf(m->linux_path);
  m->dl = dl;
  m->handle = base;
  m->pinned = true;
  m->refs = 1;
  Module* p = m.get();
  m->serial = l.next_serial++;
  l.modules.emplace(base, std::move(m));
  return p;
}

}  // namespace

void RegisterStandInModule(std::u16string_view file_name, ModuleExports exports, PDLL_MAIN dll_main) {
  Loader& l = L();
  std::lock_guard lk(l.mu);
  auto si = std::make_shared<StandIn>();
  si->name = std::u16string(file_name);
  for (auto& [name, fn] : exports) si->exports[name] = fn;
  si->dll_main = dll_main;
  si->id = l.next_stand_in++;
  l.stand_ins[FoldAscii(file_name)] = std::move(si);
}

void UnregisterStandInModule(std::u16string_view file_name) {
  Loader& l = L();
  std::lock_guard lk(l.mu);
  l.stand_ins.erase(FoldAscii(file_name));
}

void MarkModuleAbsent(std::u16string_view file_name, bool absent) {
  Loader& l = L();
  std::lock_guard lk(l.mu);
  std::u16string key = FoldAscii(WithDefaultExtension(file_name));
  if (absent)
    l.absent.insert(key);
  else
    l.absent.erase(key);
}

void SetExecutableWindowsPath(std::u16string_view windows_path) {
  Loader& l = L();
  std::lock_guard lk(l.mu);
  l.exe_windows_path = std::u16string(windows_path);
}

void* ModuleSymbol(HMODULE module, const char* name) {
  if (!name) return nullptr;
  Loader& l = L();
  std::lock_guard lk(l.mu);
  Module* m = Find(module);
  return m ? OwnSymbol(*m, name) : nullptr;
}

unsigned long long ModuleLoadSerial(HMODULE module) {
  Loader& l = L();
  std::lock_guard lk(l.mu);
  Module* m = Find(module);
  return m ? m->serial : 0;
}

std::string ModuleLinuxPath(HMODULE module) {
  Loader& l = L();
  std::lock_guard lk(l.mu);
  Module* m = Find(module);
  return m ? m->linux_path : std::string();
}

}  // namespace vx

using vx::L;

extern "C" HMODULE WINAPI LoadLibraryExW(LPCWSTR name, HANDLE, DWORD flags) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool datafile = flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                                 LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  const bool call_entry = !(flags & DONT_RESOLVE_DLL_REFERENCES);
  std::u16string_view given(name, vx::WLen(name));
  std::u16string full = vx::WithDefaultExtension(given);
  std::u16string file = std::u16string(vx::LastPart(full));

  vx::Loader& l = L();
  std::lock_guard lk(l.mu);
  vx::Exe();
  if (l.absent.count(vx::FoldAscii(file))) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  vx::Module* m = nullptr;
  if (auto si = vx::StandInFor(file)) {
    m = vx::LoadStandIn(si, datafile);
  } else {
    std::string path;
    if (vx::HasFolder(given)) {
      path = vx::LinuxPath(full);
      if (!vx::IsRegularFile(path)) path = vx::SystemModuleFor(full);
    } else {
      if (vx::Module* loaded = vx::LoadedByName(file); loaded && !loaded->stand_in) {
        loaded->refs++;
        return reinterpret_cast<HMODULE>(loaded->handle);
      }
      for (const std::string& dir : vx::SearchFolders()) {
        path = vx::FindInFolder(dir, file);
        if (!path.empty()) break;
      }
    }
    if (path.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    m = vx::LoadFile(path, datafile, call_entry);
  }
  return m ? reinterpret_cast<HMODULE>(m->handle) : nullptr;
}

extern "C" HMODULE WINAPI LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (n <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string wide(static_cast<size_t>(n), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), n) != n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExW(wide.c_str(), nullptr, 0);
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE h) {
  vx::Loader& l = L();
  std::lock_guard lk(l.mu);
  vx::Module* m = h ? vx::Find(h) : nullptr;
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->pinned) return TRUE;
  if (--m->refs <= 0) vx::Unload(m);
  return TRUE;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE h, LPCSTR proc) {
  vx::Loader& l = L();
  std::lock_guard lk(l.mu);
  vx::Module* m = vx::Find(h);
  if (!m || m->datafile) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // An ordinal (a "name" below 0x10000) finds a stand-in's export registered
  // as "#<ordinal>"; shared objects export by name only.
  std::string ordinal_name;
  if (reinterpret_cast<uintptr_t>(proc) <= 0xFFFF) {
    if (!m->stand_in || !proc) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
    ordinal_name = "#" + std::to_string(reinterpret_cast<uintptr_t>(proc));
    proc = ordinal_name.c_str();
  }
  void* sym = vx::OwnSymbol(*m, proc);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  vx::Loader& l = L();
  std::lock_guard lk(l.mu);
  vx::Module* m = vx::FindLoaded(name);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(m->handle);
}

extern "C" BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* out) {
  if (!out || ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) ||
      (flags & ~DWORD(7))) {
    if (out) *out = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vx::Loader& l = L();
  std::lock_guard lk(l.mu);
  vx::Module* m = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? vx::ModuleAt(reinterpret_cast<const void*>(name))
                                                                   : vx::FindLoaded(name);
  if (!m) {
    *out = nullptr;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN)
    m->pinned = true;
  else if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
    m->refs++;
  *out = reinterpret_cast<HMODULE>(m->handle);
  return TRUE;
}

extern "C" DWORD WINAPI GetModuleFileNameW(HMODULE h, LPWSTR buf, DWORD size) {
  std::u16string path;
  {
    vx::Loader& l = L();
    std::lock_guard lk(l.mu);
    vx::Module* m = vx::Find(h);
    if (!m) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = vx::WindowsPathOf(*m);
  }
  if (!buf || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() < size) {
    path.copy(buf, path.size());
    buf[path.size()] = 0;
    return static_cast<DWORD>(path.size());
  }
  // Too small: as much as fits, terminated, and the buffer's size answered.
  path.copy(buf, size - 1);
  buf[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

extern "C" BOOL WINAPI DisableThreadLibraryCalls(HMODULE h) {
  vx::Loader& l = L();
  std::lock_guard lk(l.mu);
  if (!h || !vx::Find(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

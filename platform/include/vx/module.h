// Module loading hooks for tests and for the platform's own families.
//
// A driver module is a shared object whose file name is its Windows name
// ("VORDEX_U.DLL"); it marks its entry point `VX_EXPORT BOOL WINAPI
// DllMain(HINSTANCE, DWORD, LPVOID)` if it has one.  A bare name given to
// LoadLibraryW is looked for in this order: registered stand-ins, the folders
// of the environment variable VX_MODULE_PATH (separated by ':'), the folder
// VX_MODULE_DIR (the build's module folder), then C:\Windows\System32 of the
// system root.  A name with a folder is mapped with vx::LinuxPath.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../libloaderapi.h"

namespace vx {

using ModuleExports = std::vector<std::pair<std::string, void*>>;

// Makes loads of `file_name` (bare, or as the last part of a path) answer a
// module that exports exactly `exports` and calls `dll_main`, if given, on
// first load and last free.  An export named "#<n>" answers GetProcAddress
// for the ordinal n.  Replaces an earlier registration of that name;
// modules already loaded stay as they are until freed.
void RegisterStandInModule(std::u16string_view file_name, ModuleExports exports, PDLL_MAIN dll_main = nullptr);
void UnregisterStandInModule(std::u16string_view file_name);

// Makes loads of `file_name` fail with ERROR_MOD_NOT_FOUND even where a file of
// that name exists (absent = false undoes it).
void MarkModuleAbsent(std::u16string_view file_name, bool absent = true);

// The Windows path GetModuleFileNameW(NULL) answers for this process; empty
// restores the default (the Windows path of the running program).
void SetExecutableWindowsPath(std::u16string_view windows_path);

// A data or code symbol of a loaded module (also one loaded as a data file),
// or a stand-in's export; nullptr when it has none.  Symbols the module only
// takes from other libraries are not its own and are not answered.
void* ModuleSymbol(HMODULE module, const char* name);

// A number that names this load of a loaded module (a handle freed and
// given to a later load gets another number); 0 for unknown handles.
unsigned long long ModuleLoadSerial(HMODULE module);

// The Linux file of a loaded module; "" for stand-ins and unknown handles.
std::string ModuleLinuxPath(HMODULE module);

// Registers a stand-in for the lifetime of a scope.
class ScopedStandInModule {
 public:
  ScopedStandInModule(std::u16string_view file_name, ModuleExports exports, PDLL_MAIN dll_main = nullptr)
      : name_(file_name) {
    RegisterStandInModule(name_, std::move(exports), dll_main);
  }
  ~ScopedStandInModule() { UnregisterStandInModule(name_); }
  ScopedStandInModule(const ScopedStandInModule&) = delete;
  ScopedStandInModule& operator=(const ScopedStandInModule&) = delete;

 private:
  std::u16string name_;
};

}  // namespace vx

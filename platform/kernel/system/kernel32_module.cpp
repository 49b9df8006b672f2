// Programs that load "Kernel32.dll" by name and bind calls with
// GetProcAddress (the native system information, ...) find them here.
#include "vx/module.h"
#include "windows.h"

namespace {

#define VX_EXPORT_ENTRY(fn) {#fn, reinterpret_cast<void*>(&fn)}

vx::ModuleExports KernelExports() {
  return {VX_EXPORT_ENTRY(GetNativeSystemInfo), VX_EXPORT_ENTRY(GetSystemInfo), VX_EXPORT_ENTRY(GetVersionExA),
          VX_EXPORT_ENTRY(GetVersionExW), VX_EXPORT_ENTRY(GetCommandLineA), VX_EXPORT_ENTRY(GetCommandLineW),
          VX_EXPORT_ENTRY(CreateProcessA), VX_EXPORT_ENTRY(CreateProcessW), VX_EXPORT_ENTRY(GetExitCodeProcess),
          VX_EXPORT_ENTRY(TerminateProcess), VX_EXPORT_ENTRY(GetLastError), VX_EXPORT_ENTRY(SetLastError),
          VX_EXPORT_ENTRY(CloseHandle), VX_EXPORT_ENTRY(WaitForSingleObject), VX_EXPORT_ENTRY(Sleep)};
}

#undef VX_EXPORT_ENTRY

const bool kRegistered = (vx::RegisterStandInModule(u"KERNEL32.DLL", KernelExports()), true);

}  // namespace

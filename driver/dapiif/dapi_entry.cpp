// The entry function of VORDEX_E and its one export.
#include "dapi_module.h"
#include "windows.h"

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Dapi_Attach(instance);
  if (reason == DLL_PROCESS_DETACH) Dapi_Detach();
  return TRUE;
}

// The calling thread's model-instance name, for sibling modules.
VX_EXPORT LPWSTR WINAPI CopyDriverName(LPWSTR buffer, size_t count) { return Dapi_CopyDriverName(buffer, count); }

// The entry function of VORDEX_U.
#include "context/instances.h"
#include "model_load/model_load.h"
#include "windows.h"

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  // The model load of this module serves every selection from here on.
  if (reason == DLL_PROCESS_ATTACH) ModelLoad_Install();
  return Module_OnAttachDetach(instance, reason, reserved);
}

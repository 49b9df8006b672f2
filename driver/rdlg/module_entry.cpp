// VORDEX_S: a resource library of the driver (its dialog templates, icons and menu).  It has no
// behaviour beyond its entry, which remembers the instance handle.
#include "windows.h"

namespace {
HINSTANCE g_instance = nullptr;
}

VX_EXPORT BOOL WINAPI DllInitialize(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
  return TRUE;
}

// The loader enters a module through DllMain.
VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return DllInitialize(instance, reason, reserved);
}

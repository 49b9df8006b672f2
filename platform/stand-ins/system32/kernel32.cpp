// KERNEL32.DLL of the system folder.  The platform library itself serves the
// base calls to every module; this module is here so that code which checks
// for the system's libraries by their system-folder path finds it.
#include "winnt.h"
#include "windef.h"

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

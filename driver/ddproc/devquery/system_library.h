// Libraries of the system are loaded only by their full path in the system
// folder, never through a search order that a planted copy could win.
#pragma once
#include "windows.h"

// Loads `file` (a bare file name) from the system folder; null when it is
// not there.
HMODULE DD_LoadSystemLibrary(const char16_t* file);

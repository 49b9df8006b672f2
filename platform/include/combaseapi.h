// COM base services: new GUIDs and the task allocator.
#pragma once
#include "winnt.h"
#include "winerror.h"

#ifdef __cplusplus
extern "C" {
#endif

// A new random GUID (version 4, variant 1) from the system's random source;
// E_POINTER for a missing destination, E_FAIL when no randomness can be had.
HRESULT WINAPI CoCreateGuid(GUID* pguid);

// The task allocator, which the shell's item lists come from.
LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
void WINAPI CoTaskMemFree(LPVOID pv);

#ifdef __cplusplus
}
#endif

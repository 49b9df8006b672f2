// COM base services: new GUIDs.
#pragma once
#include "winnt.h"
#include "winerror.h"

#ifdef __cplusplus
extern "C" {
#endif

// A new random GUID (version 4, variant 1) from the system's random source;
// E_POINTER for a missing destination, E_FAIL when no randomness can be had.
HRESULT WINAPI CoCreateGuid(GUID* pguid);

#ifdef __cplusplus
}
#endif

// Multimedia timer services: the system time in milliseconds.
#pragma once
#include "windef.h"

#ifdef __cplusplus
extern "C" {
#endif
// Milliseconds on the window manager's clock; wraps after 2^32.
DWORD WINAPI timeGetTime(void);
#ifdef __cplusplus
}
#endif

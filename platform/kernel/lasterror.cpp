/*
 * Keeps a separate last error code per thread, initially zero.
 */
#include "errhandlingapi.h"

namespace {
thread_local DWORD t_last_error = 0;
}

extern "C" DWORD WINAPI GetLastError(void) { return t_last_error; }
extern "C" void WINAPI SetLastError(DWORD code) { t_last_error = code; }

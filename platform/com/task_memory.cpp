// The task allocator: blocks one module hands another to free.
#include <cstdlib>

#include "combaseapi.h"

extern "C" LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

extern "C" void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }

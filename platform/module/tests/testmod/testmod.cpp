// A tiny module for the loader's tests.  Its DllMain appends "attach" or
// "detach" to the file named by VXTESTMOD_LOG, and refuses to attach when
// VXTESTMOD_FAIL is set; its static constructor appends "construct" to the
// file named by VXTESTMOD_CTOR_LOG.
#include <cstdio>
#include <cstdlib>

#include "winbase.h"

namespace {
HINSTANCE g_self;

void LogTo(const char* variable, const char* what) {
  if (const char* path = getenv(variable)) {
    if (FILE* f = fopen(path, "a")) {
      fprintf(f, "%s\n", what);
      fclose(f);
    }
  }
}
void Log(const char* what) { LogTo("VXTESTMOD_LOG", what); }

const bool g_constructed = (LogTo("VXTESTMOD_CTOR_LOG", "construct"), true);
}  // namespace

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_self = self;
    Log("attach");
    return getenv("VXTESTMOD_FAIL") ? FALSE : TRUE;
  }
  if (reason == DLL_PROCESS_DETACH) Log("detach");
  return TRUE;
}

VX_EXPORT int TestModAdd(int a, int b) { return g_constructed ? a + b : 0; }

// The module's own HINSTANCE as DllMain received it.
VX_EXPORT HINSTANCE TestModSelf() { return g_self; }

VX_EXPORT const char TestModData[] = "vx test module";

// Not exported: GetProcAddress must not find it.
extern "C" int TestModHidden() { return 7; }

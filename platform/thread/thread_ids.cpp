// The ids and pseudo handles of the calling thread and process.
#include <sys/syscall.h>
#include <unistd.h>

#include "processthreadsapi.h"

namespace {

thread_local DWORD t_tid = 0;

}  // namespace

extern "C" DWORD WINAPI GetCurrentThreadId(void) {
  if (!t_tid) t_tid = static_cast<DWORD>(syscall(SYS_gettid));
  return t_tid;
}

extern "C" DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }
extern "C" HANDLE WINAPI GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }
extern "C" HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

// Activation contexts: a module makes its manifest's context active around
// the libraries it loads and the windows it makes.  No module of this system
// carries a manifest that redirects anything (there is one common-controls
// version), so a context changes no load; the calls keep each thread's stack
// of active contexts and its cookies, as callers rely on.
#pragma once
#include "winbase.h"

typedef struct tagACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  LANGID wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
} ACTCTXW, *PACTCTXW;
typedef const ACTCTXW *PCACTCTXW;

#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x008
#define ACTCTX_FLAG_HMODULE_VALID 0x080

extern "C" {
// A context for `ctx` (a source file, or a module's manifest resource with
// ACTCTX_FLAG_HMODULE_VALID); INVALID_HANDLE_VALUE and
// ERROR_INVALID_PARAMETER without a record of the right size.
HANDLE WINAPI CreateActCtxW(PCACTCTXW ctx);
void WINAPI AddRefActCtx(HANDLE ctx);
void WINAPI ReleaseActCtx(HANDLE ctx);
// Pushes `ctx` on the calling thread's stack; the cookie undoes exactly this
// activation.  Deactivating with another than the top cookie fails with
// ERROR_INVALID_PARAMETER and changes nothing.
BOOL WINAPI ActivateActCtx(HANDLE ctx, ULONG_PTR *cookie);
BOOL WINAPI DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
// The thread's active context (null when none), with a reference added.
BOOL WINAPI GetCurrentActCtx(HANDLE *ctx);
}

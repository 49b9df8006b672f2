/*
 * Keeps reference-counted activation contexts and, for each thread, a stack of the active ones.
 * CreateActCtxW checks its input but keeps none of it, so a context is no more than its count.
 * Activating takes a reference and pushes a frame with a fresh cookie. Deactivating accepts only
 * the cookie on top, so activations must be undone in reverse order on the same thread.
 */
#include "winbase_actctx.h"

#include <atomic>
#include <utility>
#include <vector>

#include "windows.h"

namespace {

struct ActCtx {
  std::atomic<long> refs{1};
};

struct Frame {
  ActCtx *ctx;
  ULONG_PTR cookie;
};

thread_local std::vector<Frame> t_stack;
std::atomic<ULONG_PTR> g_nextCookie{1};

}  // namespace

extern "C" HANDLE WINAPI CreateActCtxW(PCACTCTXW ctx) {
  // The size must cover the flags and source members, because they are read next.
  if (!ctx || ctx->cbSize < sizeof(ULONG) + sizeof(DWORD) + sizeof(LPCWSTR) ||
      (!(ctx->dwFlags & ACTCTX_FLAG_HMODULE_VALID) && !ctx->lpSource)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return new ActCtx;
}

extern "C" void WINAPI AddRefActCtx(HANDLE ctx) {
  if (ctx && ctx != INVALID_HANDLE_VALUE) static_cast<ActCtx *>(ctx)->refs.fetch_add(1);
}

extern "C" void WINAPI ReleaseActCtx(HANDLE ctx) {
  if (!ctx || ctx == INVALID_HANDLE_VALUE) return;
  auto *c = static_cast<ActCtx *>(ctx);
  if (c->refs.fetch_sub(1) == 1) delete c;
}

extern "C" BOOL WINAPI ActivateActCtx(HANDLE ctx, ULONG_PTR *cookie) {
  if (!cookie || ctx == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  AddRefActCtx(ctx);
  *cookie = g_nextCookie.fetch_add(1);
  // A null context is pushed as well; the reference functions skip it.
  t_stack.push_back(Frame{static_cast<ActCtx *>(ctx), *cookie});
  return TRUE;
}

extern "C" BOOL WINAPI DeactivateActCtx(DWORD, ULONG_PTR cookie) {
  if (t_stack.empty() || t_stack.back().cookie != cookie) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ActCtx *ctx = t_stack.back().ctx;
  t_stack.pop_back();
  ReleaseActCtx(ctx);
  return TRUE;
}

extern "C" BOOL WINAPI GetCurrentActCtx(HANDLE *ctx) {
  if (!ctx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *ctx = t_stack.empty() ? nullptr : t_stack.back().ctx;
  AddRefActCtx(*ctx);
  return TRUE;
}

/*
 * Creates and activates an activation context from the manifest resource of this module's instance
 * and undoes both in reverse order; Module_SetInstance must have run before, and a failed step
 * skips its counterpart.
 */
#include "text_blocks/own_context.h"

#include "text_blocks/text_block.h"
#include "winbase_actctx.h"

OwnManifestContext::OwnManifestContext() {
  ACTCTXW desc{};
  desc.cbSize = sizeof desc;
  desc.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  desc.hModule = Module_GetInstance();
  desc.lpResourceName = MAKEINTRESOURCEW(2);
  context_ = CreateActCtxW(&desc);
  active_ = context_ != INVALID_HANDLE_VALUE && ActivateActCtx(context_, &cookie_);
}

OwnManifestContext::~OwnManifestContext() {
  if (active_) DeactivateActCtx(0, cookie_);
  if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
}

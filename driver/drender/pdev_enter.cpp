// The check at the door of every drawing call: the record is one of ours and
// whole, and its model is the current one.  Kept apart from the record's life
// (pdev.cpp), which reaches the job and its pages, so the drawing code that
// calls it stays below them.
#include "context/model_context.h"
#include "pdev.h"
#include "pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

int32_t Pdev_IsValid(const PDEV* pdev) {
  return pdev && pdev->signature == kPdevSignature && pdev->signature2 == kPdevSignature &&
                 pdev->size == kPdevSize
             ? 1
             : 0;
}

PDEV* Pdev_Enter(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (pdev && pdev->signature == kPdevSignature && pdev->modelContext)
    Ctx_SetCurrent(static_cast<ModelContext*>(pdev->modelContext));
  if (!Pdev_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pdev;
}

PDEV* Pdev_Enter(SURFOBJ* so) { return Pdev_Enter(so ? so->dhpdev : nullptr); }

}  // namespace vx::render

// The per-device record's life: validity, completion, reset, disable.
#include "pdev.h"

#include <cstring>

#include "context/model_context.h"
#include "ddi_entries.h"
#include "pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

int32_t Pdev_IsValid(const PDEV* pdev) {
  // The second signature sits at offset 36776, far behind the first, so damage late in the record
  // is noticed too.
  return pdev && pdev->signature == kPdevSignature && pdev->signature2 == kPdevSignature &&
                 pdev->size == kPdevSize
             ? 1
             : 0;
}

PDEV* Pdev_Enter(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
  // Runs ahead of the full check, so the current context can change even when null is returned.
  if (pdev && pdev->signature == kPdevSignature && pdev->modelContext)
    Ctx_SetCurrent(static_cast<ModelContext*>(pdev->modelContext));
  if (!Pdev_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pdev;
}

// A null surface becomes a null handle, which the other overload turns into null and
// ERROR_INVALID_PARAMETER.
PDEV* Pdev_Enter(SURFOBJ* so) { return Pdev_Enter(so ? so->dhpdev : nullptr); }

VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  // With an invalid record hdev is dropped; only the last error tells.
  if (PDEV* pdev = Pdev_Enter(dhpdev)) pdev->hdev = hdev;
}

}  // namespace vx::render

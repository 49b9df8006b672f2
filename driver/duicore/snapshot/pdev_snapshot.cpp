#include "snapshot/pdev_snapshot.h"

#include <new>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "module/module.h"
#include "records/private_escapes.h"

using namespace pdevsnap;

std::unique_ptr<uint8_t[]> Udc_TakePdevSnapshot(HDC dc) {
  // The escape fills the whole record or fails, so the copy is not cleared
  // first.
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[kBytes]);
  if (!copy) return nullptr;
  if (Udc_Escape(dc, DRVESC_GET_PDEV, nullptr, 0, copy.get(), kBytes) <= 0) return nullptr;
  return copy;
}

int32_t Udc_CapAt(size_t offset) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || !ctx->devCap || offset + 4 > sizeof(CmnDevCap)) return 0;
  return At<int32_t>(reinterpret_cast<const uint8_t*>(ctx->devCap), offset);
}

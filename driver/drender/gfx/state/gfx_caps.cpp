/*
 * Answers what the printer model supports from its capability record, combined in XL_PatternFactor
 * with the job's settings. A null PDEV, context or record yields defaults, so callers need no
 * check of their own.
 */
#include "gfx_caps.h"

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "pdev.h"

namespace vx::render {

GfxModelCaps Gfx_ModelCaps(const PDEV* pdev) {
  GfxModelCaps c{0, 0, 0, 0, 0, 3, 0};
  const auto* ctx = static_cast<const ModelContext*>(pdev ? pdev->modelContext : nullptr);
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (!cap) return c;
  c.roundOffColorValue = cap->bCapRoundOffColorValue;
  c.imageCompression = cap->nCapImageCompression;
  c.watermarkDrawType = cap->nCapWatermark_DrawType;
  c.pattern = cap->bCapPattern;
  c.overlayDlgType = cap->nCapOverlay_DlgType;
  // Two zeros keep the default version; if either is set, both are taken, even when one is zero.
  if (cap->wDevInfo_PDLType1 || cap->wDevInfo_PDLType2) {
    c.pdlMajor = cap->wDevInfo_PDLType1;
    c.pdlMinor = cap->wDevInfo_PDLType2;
  }
  return c;
}

uint16_t XL_PatternFactor(PDEV* pdev) {
  constexpr uint16_t kFactor = 4;
  const auto* ctx = static_cast<const ModelContext*>(pdev ? pdev->modelContext : nullptr);
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (!cap || cap->bCapPattern != 1 || pdev->settings.docDMode.oemDev.nColorPattern != 1 || !cap->pResolution)
    return kFactor;
  // The job's resolution names its factor; the list ends with an empty keyword.
  const BYTE chosen = pdev->settings.docDMode.oemDev.byResolution;
  for (const DevCapResolution* r = cap->pResolution; r->h.szKeyword[0]; ++r)
    if (r->h.nValue == chosen) return r->wLevels == 4 || r->wLevels == 8 ? r->wLevels : kFactor;
  return kFactor;
}

int32_t Gfx_WatermarkDrawType(const PDEV* pdev) { return Gfx_ModelCaps(pdev).watermarkDrawType; }

bool Gfx_DeltaRowAllowed(const PDEV* pdev) {
  const GfxModelCaps c = Gfx_ModelCaps(pdev);
  // 2.0 is refused, while 2.1 and 3.0 pass; a nonzero minor number is enough whatever the major.
  return c.pdlMajor > 2 || c.pdlMinor != 0;
}

}  // namespace vx::render

// The model capabilities the drawing code reads (from the PDEV's model
// context; a PDEV without one gets the plain defaults).
#pragma once
#include <cstdint>

namespace vx::render {

struct PDEV;

struct GfxModelCaps {
  int32_t roundOffColorValue;  // FeatureSetting "RoundOffColorValue" on
  int32_t imageCompression;    // 0 none, 1 Enable, 2 Reduction, 3 Enable_Mono, 4 Reduction_Mono
  int32_t watermarkDrawType;
  int32_t pattern;             // "Pattern" switch
  int32_t overlayDlgType;      // 0 printer, 1 soft, 2 soft and printer
  uint16_t pdlMajor, pdlMinor;
};

GfxModelCaps Gfx_ModelCaps(const PDEV* pdev);
int32_t Gfx_WatermarkDrawType(const PDEV* pdev);
// Delta row is allowed above PCL XL 2.0.
bool Gfx_DeltaRowAllowed(const PDEV* pdev);

}  // namespace vx::render

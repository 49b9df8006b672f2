// Shared helpers of the job-command code.
#pragma once
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "command_lists.h"
#include "model_defaults/model_defaults.h"
#include "../../pdev.h"
#include "records/devmode.h"

namespace vx::render {

// Finds the settings and model tables that the job commands work from. The OEM, public and
// device-option accessors go through JobSettings, so they share one source: settingsPtr when it is
// set, else the PDEV's own copy. pdev must not be null; the model accessors return null without a
// current context.
inline WorkDevMode* JobSettings(PDEV* pdev) { return pdev->settingsPtr ? pdev->settingsPtr : &pdev->settings; }
inline OEMDEV* JobOem(PDEV* pdev) { return &JobSettings(pdev)->docDMode.oemDev; }
inline DEVMODEW* JobPublic(PDEV* pdev) { return &JobSettings(pdev)->docDMode.dmPublic; }
inline DevOption* JobDevOption(PDEV* pdev) { return &JobSettings(pdev)->devDMode.devOption; }
inline const CmnDevCap* ModelCap() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
inline const DeviceOptionEntry* ModelOptions() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
}

}  // namespace vx::render

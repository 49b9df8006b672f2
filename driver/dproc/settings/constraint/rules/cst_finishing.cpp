// Finishing by binding edge: the staple and punch variants of the model's
// finishing lists, the per-page staple codes and the controls the binding
// edge governs.
#include "constraint/rules/cst_finishing.h"

#include <iterator>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"

namespace {

// bValid, nWarnMsg, nNewValue, nChgMsg.
int Warning(const BindingFinishEntry* g) { return g ? g->values[1] : 0; }

int Change(const DevCapFinishOption* list, const BindingFinishEntry* g, int* newValue) {
  if (newValue) *newValue = 0;
  // Only a position the model's list offers replaces the current one.
  if (!g || !g->values[0] || !Finish_HasOption(list, g->values[2])) return 0;
  if (newValue) *newValue = g->values[2];
  return g->values[3];
}

}  // namespace

int Staple_GetBindingWarning(const CmnDevCap* cap, uint8_t value, uint8_t code) {
  return cap ? Warning(Finish_BindingVariant(cap->pStaple, value, code)) : 0;
}
int Punch_GetBindingWarning(const CmnDevCap* cap, uint8_t value, uint8_t code) {
  BindingFinishEntry room{};
  return Warning(Finish_PunchVariant(cap, value, code, &room));
}
// The device-dependent module's availability checks answer 1 in this system.
int Staple_GetBindingChange(const CmnDevCap* cap, uint8_t value, uint8_t code, int* newValue) {
  if (newValue) *newValue = 0;
  return cap ? Change(cap->pStaple, Finish_BindingVariant(cap->pStaple, value, code), newValue) : 0;
}
int Punch_GetBindingChange(const CmnDevCap* cap, uint8_t value, uint8_t code, int* newValue) {
  if (newValue) *newValue = 0;
  BindingFinishEntry room{};
  return cap ? Change(cap->pHolePunch, Finish_PunchVariant(cap, value, code, &room), newValue) : 0;
}

// The edge the job binds on: an automatic binding resolved from the output
// paper and the orientation, as the page's position marks and the preview
// resolve it.
int Cst_BindingCode(const OEMDEV* dm) {
  if (!dm) return 0;
  const ModelContext* ctx = Ctx_Current();
  return Paper_GetBindingCode(ctx ? ctx->devCap : nullptr, dm->nOrientation, dm);
}

int Cst_PunchEdgeCode(const OEMDEV* dm) {
  if (!dm) return 0;
  const ModelContext* ctx = Ctx_Current();
  return Paper_GetPunchEdgeCode(ctx ? ctx->devCap : nullptr, dm->nOrientation, dm);
}

int PerPage_MapStapleCode(uint16_t code, uint8_t* value) {
  static constexpr uint16_t kCodes[] = {257, 258, 261, 262, 263, 264, 265, 266, 267};
  for (size_t i = 0; i < std::size(kCodes); ++i)
    if (kCodes[i] == code) {
      if (value) *value = static_cast<uint8_t>(i + 1);
      return 1;
    }
  if (value) *value = 0;
  return 0;
}

int Cst_IsBindingDependentControl(const CstPage*, uint16_t c) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  if (!cap || cap->bCapBindingEdge) return 0;
  switch (c) {
    case 1000: case 1020: case 1023: case 1025: case 1040: case 1046: case 1296: case 1779:
      return 1;
    default:
      return 0;
  }
}

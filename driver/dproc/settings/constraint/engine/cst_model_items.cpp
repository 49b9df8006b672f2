/*
 * Loads a model's rules, builds the item table and then resolves the rules against it, and frees
 * all three together. Resolving and its release work on the current context, so `ctx` must be the
 * current one.
 */
#include "constraint/engine/cst_model_items.h"

#include <cstring>

#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_records.h"
#include "constraint_data/constraint_data.h"
#include "context/model_context.h"

// Only a missing item table gives false; the rules read before it then stay in `ctx` until
// Cst_FreeModelItems.
bool Cst_LoadModelItems(ModelContext* ctx, HMODULE module) {
  if (!ctx) return false;
  std::memset(&ctx->constraintData, 0, sizeof ctx->constraintData);
  Cst_LoadConstraintData(module, ctx->instanceName, &ctx->constraintData);
  ctx->constraintItemTable =
      Cst_BuildItemTable(Ctx_ConstraintItemSources(ctx), static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  if (!ctx->constraintItemTable) return false;
  Cst_SelectBindingEdgeList(ctx->devCap, &ctx->defaultOEMDEV);
  Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount, ctx->constraintItemTable,
                     ctx->devCap);
  return true;
}

void Cst_FreeModelItems(ModelContext* ctx) {
  if (!ctx) return;
  Cst_FreeConstraintData(&ctx->constraintData);
  Cst_FreeResolvedRecords();
  if (ctx->constraintItemTable) GlobalFree(ctx->constraintItemTable);
  ctx->constraintItemTable = nullptr;
  ctx->constraintItemCount = 0;
}

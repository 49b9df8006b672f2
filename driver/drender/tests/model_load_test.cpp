// The renderer's own load of a model: it knows no smoothing value for users
// in Japan and builds its default without the font module, so the built-in
// font substitutions stay.
#include <gtest/gtest.h>

#include "context/instances.h"
#include "devcap/devcap_record.h"
#include "module_model_load.h"
#include "pdev_internal.h"

namespace vx::render {
namespace {

TEST(RendererModelLoad, NoJapaneseSmoothingAndTheBuiltInFontRows) {
  Pdev_InstallModelLoader();
  vx::test::ModuleModelLoad load(VX_SAMPLE_MODEL_SOURCE, [](ModelContext* ctx) { Ctx_LoadModel(ctx); });
  ModelContext* ctx = load.ctx();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->devCap->bCapSmoothing, 0);
  EXPECT_EQ(+ctx->defaultOEMDEV.SubFontEntryNum, 5) << "the built-in rows of the model's colour dialog, not its three";
}

}  // namespace
}  // namespace vx::render

// The interface module's own load of a model: it knows no smoothing value
// for users in Japan and builds its default without the font module, so the
// built-in font substitutions stay.
#include <gtest/gtest.h>

#include "module/module.h"
#include "devcap/devcap_record.h"
#include "module_model_load.h"

namespace {

TEST(InterfaceModelLoad, NoJapaneseSmoothingAndTheBuiltInFontRows) {
  vx::test::ModuleModelLoad load(VX_SAMPLE_MODEL_SOURCE,
                                 [](ModelContext* ctx) { Udc_LoadModelData(ctx->instanceName); });
  ModelContext* ctx = load.ctx();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->devCap->bCapSmoothing, 0);
  EXPECT_EQ(+ctx->defaultOEMDEV.SubFontEntryNum, 5) << "the built-in rows of the model's colour dialog, not its three";
}

}  // namespace

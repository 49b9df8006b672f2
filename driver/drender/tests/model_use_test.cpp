// A model's data stay loaded while any PDEV uses them: the teardown the
// instance table runs leaves them in place until the last PDEV is disabled.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "context/instances.h"
#include "ddi_entries.h"
#include "jobcmd_fixture.h"
#include "pdev_internal.h"

namespace vx::render {
namespace {

class ModelUse : public jobcmd_test::SampleJob {};

TEST_F(ModelUse, TeardownWaitsForTheLastPdev) {
  Pdev_InstallModelLoader();
  // The model counts as loaded: selecting it again only installs the teardown.
  ctx()->modelLoaded = 1;
  ASSERT_EQ(Ctx_LoadModel(ctx()), 1);
  ASSERT_NE(ctx()->teardown, nullptr);

  // Two PDEVs on the model, as a reset has them for a moment.
  pdev()->modelContext = ctx();
  auto other = std::make_unique<PDEV>();
  std::memset(static_cast<void*>(other.get()), 0, sizeof(PDEV));
  other->signature = other->signature2 = kPdevSignature;
  other->size = kPdevSize;
  other->formFile = INVALID_HANDLE_VALUE;
  other->modelContext = ctx();
  Pdev_AddModelUse(ctx(), 1);
  Pdev_AddModelUse(ctx(), 1);
  EXPECT_EQ(Pdev_ModelUseCount(ctx()), 2);

  EXPECT_EQ(ctx()->teardown(), 0);
  EXPECT_NE(ctx()->devCap, nullptr);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(other.get()));
  EXPECT_EQ(Pdev_ModelUseCount(ctx()), 1);
  EXPECT_EQ(ctx()->teardown(), 0);
  EXPECT_NE(ctx()->devCap, nullptr);
  EXPECT_NE(ctx()->deviceOptionTable, nullptr);

  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev()));
  EXPECT_EQ(Pdev_ModelUseCount(ctx()), 0);
  EXPECT_EQ(ctx()->teardown(), 1);
  EXPECT_EQ(ctx()->devCap, nullptr);
  EXPECT_EQ(ctx()->deviceOptionTable, nullptr);
  // Nothing more may count below zero.
  Pdev_AddModelUse(ctx(), -1);
  EXPECT_EQ(Pdev_ModelUseCount(ctx()), 0);
  ctx()->teardown = nullptr;
}

}  // namespace
}  // namespace vx::render

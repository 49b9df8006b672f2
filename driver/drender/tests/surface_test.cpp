// Band geometry, the work area and the surface's failure paths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "output/out_buffer.h"
#include "pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {
namespace {

std::unique_ptr<PDEV> MakePdev(int32_t w, int32_t h, uint32_t order, uint32_t capWord2 = 0) {
  auto p = std::make_unique<PDEV>();
  std::memset(p.get(), 0, sizeof(PDEV));
  p->signature = p->signature2 = kPdevSignature;
  p->size = kPdevSize;
  p->bandGeometry.printableWidthPx = w;
  p->bandGeometry.printableHeightPx = h;
  const uint32_t params[6] = {1, 1, 4, 1, order, 0};
  std::memcpy(p->bandParams, params, sizeof params);
  p->devInfo.capWord2 = capWord2;
  p->devInfo.surfaceKind = 2;
  p->devInfo.paletteMode = 2;
  p->devInfo.outputCapacity = 512;
  return p;
}

TEST(Bands, GeometryForEachOrder) {
  struct Case {
    uint32_t order, n;
    int32_t w, h;
    uint32_t bandW, bandH, stride, count;
    int32_t lastX, lastY;  // origin of the entry flagged as the last stripe
    size_t lastIndex;
  };
  const Case cases[] = {
      {17, 1, 4800, 6600, 4800, 6600, 14400, 1, 0, 0, 0},
      {17, 4, 4801, 6601, 4801, 1651, 14404, 4, 0, 4953, 3},  // stride rounded to 4 bytes
      {18, 3, 4800, 6600, 1600, 6600, 4800, 3, 3200, 0, 2},
      {34, 3, 4800, 6600, 1600, 6600, 4800, 3, 3200, 0, 0},   // reversed: last stripe first
      {17, 500, 100, 1000, 100, 2, 300, 128, 0, 254, 127},      // kept to 128 bands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " n " << c.n);
    auto p = MakePdev(c.w, c.h, c.order);
    Pdev_ComputeBands(p.get(), c.n);
    EXPECT_EQ(p->bandWidth, c.bandW);
    EXPECT_EQ(p->bandHeight, c.bandH);
    EXPECT_EQ(p->bandStride, c.stride);
    EXPECT_EQ(p->bandCount, c.count);
    EXPECT_EQ(p->bands[c.lastIndex].flags, 1u);
    EXPECT_EQ(p->bands[c.lastIndex].x, c.lastX);
    EXPECT_EQ(p->bands[c.lastIndex].y, c.lastY);
  }
}

TEST(Bands, WholePageBand) {
  auto p = MakePdev(1000, 2000, 17, 1);
  Pdev_ComputeBands(p.get(), 2);
  EXPECT_EQ(p->bandCount, 3u);
  EXPECT_EQ(p->bands[1].flags, 1u);
  EXPECT_EQ(p->bands[2].flags, 2u);
  EXPECT_EQ(p->bands[2].width, 1000);
  EXPECT_EQ(p->bands[2].height, 2000);

  auto one = MakePdev(1000, 2000, 17, 1);
  Pdev_ComputeBands(one.get(), 1);
  EXPECT_EQ(one->bandCount, 2u);
  EXPECT_EQ(one->bands[0].flags, 3u);  // the single band is the whole page
}

TEST(Surface, WorkAreaHoldsTheOutputBuffer) {
  auto p = MakePdev(100, 100, 17);
  ASSERT_EQ(Pdev_AllocWorkBuffers(p.get()), 1);
  uint8_t* area = p->workArea;
  EXPECT_EQ(p->outBuffer, area + 384 * 1024);
  EXPECT_EQ(p->outCapacity, 512u);
  EXPECT_EQ(Pdev_AllocWorkBuffers(p.get()), 1);  // once per PDEV
  EXPECT_EQ(p->workArea, area);
  // The whole output block is usable.
  std::memset(p->outBuffer, 0xFF, 64 * 1024);
  Pdev_FreeWorkBuffers(p.get());
  EXPECT_EQ(p->workArea, nullptr);
  EXPECT_EQ(p->outCapacity, 0u);
}

TEST(Surface, FailuresLeaveNothingBehind) {
  // A GDI device handle that is no device: the association fails.
  auto p = MakePdev(100, 100, 17);
  p->hdev = reinterpret_cast<HDEV>(0x1);
  SetLastError(0);
  EXPECT_EQ(Pdev_CreateBandSurface(p.get()), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(p->surface, nullptr);
  EXPECT_EQ(p->workArea, nullptr);

  // A surface kind or palette mode the module does not draw on.
  auto q = MakePdev(100, 100, 17);
  q->devInfo.paletteMode = 1;
  SetLastError(0);
  EXPECT_EQ(Pdev_CreateBandSurface(q.get()), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(q->surface, nullptr);
}

}  // namespace
}  // namespace vx::render

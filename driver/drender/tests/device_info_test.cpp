// What GDI learns of the device: GDIINFO and DEVINFO from a PDEV, and the
// device setup they are built from.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "pdev_internal.h"

namespace vx::render {
namespace {

// Builds PDEV records by hand, runs the device setup on them, and checks what the fill functions
// report back to a caller. MakePdev sets the inputs first and calls Pdev_SetupDevice last, because
// the setup works from the values already in the record. Changing an input afterwards therefore
// needs another setup call, as the landscape check in the last test does. The horizontal and
// vertical resolutions differ (600 and 300), so a swapped axis shows up in the results.
std::unique_ptr<PDEV> MakePdev(uint32_t orientation, short bitsPixel) {
  auto p = std::make_unique<PDEV>();
  std::memset(p.get(), 0, sizeof(PDEV));
  p->signature = p->signature2 = kPdevSignature;
  p->size = kPdevSize;
  p->devInfo.orientationCode = orientation;
  p->devInfo.resoH = 600;
  p->devInfo.resoV = 300;
  p->devInfo.aspect = 670;
  p->devInfo.copies = 2;
  p->settings.docDMode.oemDev.nBitsPixel = bitsPixel;
  PageGeometry g{2100, 2970, 2016, 2886, 4961, 7016, 4762, 6818, 99, 98};
  p->gdiGeometry = g;
  Pdev_SetupDevice(p.get());
  return p;
}

TEST(DeviceInfo, GdiInfoByOrientationAndDepth) {
  struct Case {
    uint32_t orientation;
    short bits;
    ULONG logX, logY, bpp, colours, htFormat;
  };
  // Orientation 1 reports the resolutions as given, 600 by 300, and orientation 2 swaps them. A
  // depth of 1 bit still expects 256 colours, not 2.
  const Case cases[] = {{1, 24, 600, 300, 24, 0xFFFFFF, 6}, {2, 1, 300, 600, 1, 256, 0}};
  for (const auto& c : cases) {
    auto p = MakePdev(c.orientation, c.bits);
    GDIINFO gi;
    // Filling with 0xCC first means that an expected zero, such as ulVRefresh, must really have
    // been written.
    std::memset(&gi, 0xCC, sizeof gi);
    Pdev_FillGdiInfo(p.get(), &gi, sizeof gi);
    EXPECT_EQ(gi.ulVersion, 0x400u);
    EXPECT_EQ(gi.ulTechnology, 2u);
    // 2016 tenths of a millimetre become 201 whole millimetres: the fraction is cut, not rounded
    // up to 202.
    EXPECT_EQ(gi.ulHorzSize, 201u);
    EXPECT_EQ(gi.ulVertRes, 6818u);
    EXPECT_EQ(gi.ulLogPixelsX, c.logX);
    EXPECT_EQ(gi.ulLogPixelsY, c.logY);
    EXPECT_EQ(gi.cBitsPixel, c.bpp);
    EXPECT_EQ(gi.ulNumColors, c.colours);
    EXPECT_EQ(gi.ulHTOutputFormat, c.htFormat);
    EXPECT_EQ(gi.flTextCaps, 0x419u);
    // 600 / 50 gives 12 for the first case and 300 / 50 gives 6 for the second, so the step
    // follows the swapped resolution.
    EXPECT_EQ(gi.denStyleStep, static_cast<LONG>(c.logX / 50));
    EXPECT_EQ(gi.ptlPhysOffset.x, 99);
    EXPECT_EQ(gi.szlPhysSize.cy, 7016);
    EXPECT_EQ(gi.ulHTPatternSize, 7u);
    EXPECT_EQ(gi.ciDevice.Red.x, 6810);
    EXPECT_EQ(gi.ciDevice.MagentaInYellowDye, 248);
    EXPECT_EQ(gi.flHTFlags, 2u);
    EXPECT_EQ(gi.ulVRefresh, 0u);
    EXPECT_EQ(p->reportedResolution[0], c.logX);
  }
}

TEST(DeviceInfo, CallerBufferSizes) {
  auto p = MakePdev(1, 24);
  GDIINFO full;
  Pdev_FillGdiInfo(p.get(), &full, sizeof full);
  // The 16 bytes beyond the stated size of 100 are a guard that must keep its 0xEE.
  std::vector<uint8_t> small(100 + 16, 0xEE);
  Pdev_FillGdiInfo(p.get(), small.data(), 100);
  EXPECT_EQ(0, std::memcmp(small.data(), &full, 100));
  EXPECT_EQ(small[100], 0xEE);  // nothing past the caller's size
  std::vector<uint8_t> large(sizeof(GDIINFO) + 80, 0xEE);
  Pdev_FillGdiInfo(p.get(), large.data(), static_cast<uint32_t>(large.size()));
  EXPECT_EQ(0, std::memcmp(large.data(), &full, sizeof full));
  // A caller with a larger structure gets the 80 bytes beyond GDIINFO cleared rather than left as
  // they were.
  for (size_t i = sizeof full; i < large.size(); ++i) ASSERT_EQ(large[i], 0) << i;
}

TEST(DeviceInfo, DevInfoFontsAndCapabilities) {
  auto p = MakePdev(1, 24);
  EXPECT_EQ(p->bandParams[4], 17u);
  DEVINFO di;
  Pdev_FillDevInfo(p.get(), &di, sizeof di);
  EXPECT_EQ(di.flGraphicsCaps, 0x11Du | 0x2000u);  // no EMF spooling: not journalled
  // 12 * 600 / 72 = 100, and the minus sign asks GDI for character height instead of cell height.
  // The 300 dpi axis would have given -50.
  EXPECT_EQ(di.lfDefaultFont.lfHeight, -100);         // 12 points at 600 dpi
  EXPECT_EQ(di.lfDefaultFont.lfCharSet, 128);
  EXPECT_EQ(di.lfDefaultFont.lfFaceName[0], u'\uFF2D');
  EXPECT_EQ(std::u16string(di.lfAnsiVarFont.lfFaceName), u"Helvetica");
  EXPECT_EQ(di.lfAnsiVarFont.lfPitchAndFamily, 0x22);
  EXPECT_EQ(std::u16string(di.lfAnsiFixFont.lfFaceName), u"Courier");
  EXPECT_EQ(di.lfAnsiFixFont.lfPitchAndFamily, 0x31);
  EXPECT_EQ(di.iDitherFormat, static_cast<ULONG>(BMF_24BPP));

  // Landscape: the band order follows the settings' byte at 8126.
  auto q = MakePdev(2, 24);
  EXPECT_EQ(q->bandParams[4], 34u);
  reinterpret_cast<uint8_t*>(&q->settings.docDMode.oemDev)[8126] = 1;
  Pdev_SetupDevice(q.get());
  EXPECT_EQ(q->bandParams[4], 18u);
}

}  // namespace
}  // namespace vx::render

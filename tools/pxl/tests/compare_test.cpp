// The picture comparison the page tests use.
#include <gtest/gtest.h>

#include "render.h"

namespace pxl {
namespace {

Image Blank(int w, int h) {
  Image i;
  i.width = w, i.height = h;
  i.pixels.assign(static_cast<size_t>(w) * h, 0xFFFFFF);
  return i;
}

void Box(Image& img, int x0, int y0, int x1, int y1, uint32_t c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) img.pixels[static_cast<size_t>(y) * img.width + x] = c;
}

TEST(PxlCompare, SimilarityOfPagePictures) {
  Image a = Blank(200, 100), b = Blank(200, 100);
  Box(a, 20, 20, 120, 80, 0);
  EXPECT_DOUBLE_EQ(Similarity(a, a), 1.0);
  // The same box one pixel to the right: only its edges differ, and the
  // blur lets most of them pass.
  Box(b, 21, 20, 121, 80, 0);
  double shifted = Similarity(a, b);
  EXPECT_GT(shifted, 0.99);
  EXPECT_LT(Similarity(a, b, 48, 0), shifted);
  // A missing box is a different page.
  EXPECT_LT(Similarity(a, Blank(200, 100)), 0.75);
  // Sizes that differ count the area that is not common as different.
  EXPECT_NEAR(Similarity(Blank(100, 100), Blank(100, 50)), 0.5, 1e-9);
  EXPECT_EQ(Similarity(Image{}, a), 0.0);
  // A slightly different colour is within the tolerance.
  Image c = a;
  Box(c, 20, 20, 120, 80, 0x101010);
  EXPECT_DOUBLE_EQ(Similarity(a, c), 1.0);
  EXPECT_LT(Similarity(a, c, 8), 0.75);
}

}  // namespace
}  // namespace pxl

// The banded rectangles behind regions and clip paths: a figure's inside
// pixel for pixel, and the one-rectangle clip that hands a set of bands back
// exactly as the band walk would make it.
#include <gtest/gtest.h>

#include <random>

#include "../gdi_internal.h"

namespace vx::gdi {
namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Covered(const std::vector<RECT>& set, LONG x, LONG y) {
  for (const RECT& r : set)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

TEST(Bands, FigureInsideIsThePixelCentresItWindsAround) {
  // Random figures, many of their edges crossing (the crossing order of a
  // row changes a lot from row to row), at coordinates off the pixel grid.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> at(-4.0, 68.0);
  for (int round = 0; round <= 40; ++round) {
    const int n = 3 + round * 2;
    Figures figs(1 + round % 3);
    for (auto& f : figs)
      for (int i = 0; i < n; ++i) f.push_back({at(rng), at(rng)});
    if (round == 40) {
      // A fan of edges through one point between two rows: the order of
      // the row below is the reverse of the row above.
      figs.assign(1, {});
      for (int i = 0; i < 24; ++i) {
        figs[0].push_back({0.3, 10.1 + 1.1 * i});
        figs[0].push_back({63.7, 50.2 - 1.1 * i});
      }
    }
    for (bool winding : {false, true}) {
      const RECT limit{0, 0, 64, 64};
      RECT box;
      const std::vector<RECT> rects = FiguresToRects(figs, winding, limit, nullptr, &box);
      // The bounds given with them are theirs.
      RECT want{0, 0, 0, 0};
      for (size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        want = i == 0 ? r
                      : RECT{std::min(want.left, r.left), std::min(want.top, r.top), std::max(want.right, r.right),
                             std::max(want.bottom, r.bottom)};
      }
      ASSERT_TRUE(Same(box, want)) << "round " << round;
      for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 64; ++x) {
          const double cx = x + 0.5, cy = y + 0.5;
          int wn = 0;
          for (const auto& f : figs)
            for (size_t i = 0; i < f.size(); ++i) {
              const auto a = f[i], b = f[(i + 1) % f.size()];
              if ((a.second <= cy) == (b.second <= cy)) continue;
              const double ex = a.first + (cy - a.second) * (b.first - a.first) / (b.second - a.second);
              if (ex < cx) wn += b.second > a.second ? 1 : -1;
            }
          const bool want = winding ? wn != 0 : wn % 2 != 0;
          ASSERT_EQ(Covered(rects, x, y), want) << "round " << round << (winding ? " winding" : " even-odd") << " at "
                                                << x << "," << y;
        }
    }
  }
}

TEST(Bands, OneRectangleAroundASetGivesTheBandsTheWalkGives) {
  // The set ANDed with one rectangle around it, against the same set ANDed
  // with two rectangles (which the band walk always combines): the same
  // rectangles in the same order, whatever form the set comes in.
  std::mt19937 rng(5);
  std::uniform_int_distribution<LONG> pos(0, 40), len(1, 12);
  std::uniform_real_distribution<double> at(0.0, 50.0);
  const RECT around{-5, -5, 60, 60};
  const std::vector<RECT> split{RECT{-5, -5, 60, 60}, RECT{70, -5, 80, 60}};
  std::vector<std::pair<std::string, std::vector<RECT>>> sets;
  for (int round = 0; round < 30; ++round) {
    std::vector<RECT> soup;
    for (int i = 0; i < 1 + round % 7; ++i) {
      const LONG x = pos(rng), y = pos(rng);
      soup.push_back(RECT{x, y, x + len(rng), y + len(rng)});
    }
    sets.push_back({"rectangles as drawn", soup});
    sets.push_back({"rectangles in bands", CombineRects(soup, {}, RGN_OR)});
    Figures figs(1);
    for (int i = 0; i < 3 + round % 9; ++i) figs[0].push_back({at(rng), at(rng)});
    sets.push_back({"a figure's inside", FiguresToRects(figs, round % 2 == 0, RECT{0, 0, 55, 55})});
  }
  // Near misses of the band form.
  sets.push_back({"touching spans", {{0, 0, 5, 5}, {5, 0, 9, 5}}});
  sets.push_back({"a band under one with the same columns", {{0, 0, 5, 5}, {0, 5, 5, 9}}});
  sets.push_back({"bands out of order", {{0, 5, 5, 9}, {0, 0, 7, 5}}});
  sets.push_back({"spans out of order", {{6, 0, 9, 5}, {0, 0, 5, 5}}});
  sets.push_back({"a band of mixed heights", {{0, 0, 5, 5}, {6, 0, 9, 6}}});
  sets.push_back({"an empty rectangle", {{0, 0, 5, 5}, {6, 0, 6, 5}}});
  sets.push_back({"nothing", {}});
  for (const auto& [what, set] : sets) {
    SCOPED_TRACE(what);
    const std::vector<RECT> walked = CombineRects(split, set, RGN_AND);
    const std::vector<RECT> one = CombineRects({around}, set, RGN_AND), other = CombineRects(set, {around}, RGN_AND);
    ASSERT_EQ(one.size(), walked.size());
    ASSERT_EQ(other.size(), walked.size());
    for (size_t i = 0; i < walked.size(); ++i) {
      EXPECT_TRUE(Same(one[i], walked[i])) << i;
      EXPECT_TRUE(Same(other[i], walked[i])) << i;
    }
  }
}

}  // namespace
}  // namespace vx::gdi

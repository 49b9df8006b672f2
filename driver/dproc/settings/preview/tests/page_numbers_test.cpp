// The page-number cells: which family draws, which glyph each cell shows
// and where it sits.
#include "preview/preview_internal.h"
#include "preview_fixture.h"

namespace preview_test {
namespace {

class PageNumbers : public Fixture {
 protected:
  // The glyphs drawn on a double landscape area of 97 x 67 at (10, 10), or
  // a plain one when asked.
  std::vector<Blit> Glyphs(const OEMDEV& s, int landscape, RECT area = {10, 10, 107, 77}) {
    auto recorder = vx::gdi::StartRecording(target_);
    Preview_DrawPageNumbers(target_, area, &s, landscape);
    vx::gdi::SetRecorder(target_, nullptr);
    return DrawList(*recorder);
  }
  static std::vector<int> Ids(const std::vector<Blit>& list) {
    std::vector<int> ids;
    for (const Blit& b : list) ids.push_back(b.id);
    return ids;
  }
};

TEST_F(PageNumbers, FamiliesAndTheirNumbers) {
  struct Case {
    const char* what;
    int bNup, nNup, nPageLayout, nDuplex, bLayout, nLayoutMode, landscape;
    std::vector<int> ids;
  } cases[] = {
      {"no N-up: one page", 0, 5, 0, 1, 0, 0, 1, {307}},
      {"poster counts as one page", 1, 8, 0, 1, 0, 0, 0, {307}},
      {"four pages in page order 0-3: none", 1, 2, 2, 1, 0, 0, 1, {}},
      {"four pages, upper right by columns", 1, 2, 7, 1, 0, 0, 1, {311, 307, 313, 309}},
      {"plain 2-up right to left", 1, 1, 1, 1, 0, 0, 1, {309, 307}},
      {"plain 6-up on a portrait sheet", 1, 3, 4, 1, 0, 0, 0, {307, 309, 315, 317}},
      {"plain 9-up: the corners 1, 3, 7, 9", 1, 4, 4, 1, 0, 0, 1, {307, 311, 319, 321}},
      {"booklet before Combination: 1 in both halves", 0, 0, 0, 3, 1, 0, 1, {307, 307}},
      {"TwoInOne, one page", 0, 0, 0, 1, 1, 0, 1, {307, 309}},
      {"TwoRepeatR_L, one page", 0, 0, 0, 1, 1, 2, 1, {509, 307}},
      {"TwoRepeatR_U on a landscape sheet: plain", 0, 0, 0, 1, 1, 4, 1, {307}},
      {"Combination 2 per half, order 0 refused: plain", 1, 1, 0, 1, 1, 0, 1, {307, 309}},
      {"Combination 2 per half, order 3", 1, 1, 3, 1, 1, 0, 1, {309, 307, 313, 311}},
      {"six per half TwoInOne upper right by rows", 1, 3, 6, 1, 1, 0, 1, {309, 307, 317, 315, 491, 319, 497, 495}},
      {"four per half TwoRepeatR_L upper left by rows", 1, 2, 4, 1, 1, 2, 1, {515, 513, 511, 509, 307, 309, 311, 313}},
      {"sixteen per half TwoInOne", 1, 5, 4, 1, 1, 0, 1, {307, 313, 323, 325, 499, 503, 505, 507}},
      {"booklet four per half, order 1 refused: plain none", 1, 2, 1, 4, 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    OEMDEV s{};
    s.bNup = BYTE(c.bNup);
    s.nNup = BYTE(c.nNup);
    s.nPageLayout = BYTE(c.nPageLayout);
    s.nDuplex = BYTE(c.nDuplex);
    s.bLayout = BYTE(c.bLayout);
    s.nLayoutMode = BYTE(c.nLayoutMode);
    EXPECT_EQ(Ids(Glyphs(s, c.landscape)), c.ids) << c.what;
  }
}

TEST_F(PageNumbers, PlacementInTheCells) {
  OEMDEV s{};
  // One page: centred at the bottom of the area, one pixel up.
  EXPECT_EQ(Glyphs(s, 1), (std::vector<Blit>{{307, 10 + (97 - 11) / 2, 77 - 13 - 1, 'T'}}));
  // TwoRepeatR_L: the turned half's glyph at the top of its cell.
  s.bLayout = 1;
  s.nLayoutMode = 2;
  EXPECT_EQ(Glyphs(s, 1), (std::vector<Blit>{{509, 10 + (48 - 11) / 2, 11, 'T'}, {307, 58 + (49 - 11) / 2, 63, 'T'}}));
  // Nine per half with a turned half: every glyph in the outer corner of its
  // cell, the turned ones too.  Landscape: a = 97 / 6 = 16, b = 67 / 3 = 22.
  s.bNup = 1;
  s.nNup = 4;
  s.nPageLayout = 4;
  s.nLayoutMode = 3;
  const auto list = Glyphs(s, 1);
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0], (Blit{307, 11, 11, 'T'}));                    // top-left of (0, 0, 16, 22)
  EXPECT_EQ(list[1], (Blit{311, 10 + 47 - 11 - 1, 11, 'T'}));      // top-right of (31, 0, 47, 22)
  EXPECT_EQ(list[3], (Blit{321, 10 + 47 - 11 - 1, 77 - 13 - 1, 'T'}));
  EXPECT_EQ(list[4], (Blit{523, 10 + 49 + 1, 11, 'T'}));            // turned 9 in the second half's top-left
  EXPECT_EQ(list[7], (Blit{509, 107 - 11 - 1, 77 - 13 - 1, 'T'}));  // turned 1 bottom-right
  // An area narrower than a glyph: placed by the same rule, overhanging.
  OEMDEV one{};
  EXPECT_EQ(Glyphs(one, 0, RECT{50, 50, 55, 60}), (std::vector<Blit>{{307, 50 + (5 - 11) / 2, 60 - 13 - 1, 'T'}}));
}

}  // namespace
}  // namespace preview_test

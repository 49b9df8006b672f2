// The drawn-area record: which jobs and calls record, and the rectangle a
// drawn object leaves for the page's coverage.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/marks/gfx_drawn_area.h"
#include "gfx/state/gfx_state.h"
#include "gfx_fixture.h"

namespace vx::render {
namespace {

using test::GfxPdev;

// Checks the two decisions behind the drawn-area record through tables of cases: whether a stroke,
// fill or blit records at all, judged from the settings and the pen, and which device rectangle it
// leaves. The rectangle test passes plain structures and needs no PDEV, while the recording test
// builds a fresh one per row so that no setting leaks into the next. A separate test covers the
// conversion of fixed-point path bounds to whole pixels.
TEST(GfxDrawnArea, RectangleOfTheDrawnObject) {
  CLIPOBJ clip{};
  clip.rclBounds = RECTL{100, 100, 300, 200};
  const RECTL lineBounds{5, 6, 7, 8};
  struct Case {
    const char* what;
    DrawnAreaKind kind;
    RECTL drawn;
    bool clipped, withBounds;
    bool recorded;
    RECTL expected;
  };
  // Ordinary areas are cut to the clip: {50, 150, 400, 500} against {100, 100, 300, 200} leaves
  // {100, 150, 300, 200}. A stroke with no width or height would give an empty rectangle, so it
  // takes the clip's bounds, even when line bounds are given, or the line bounds when there is no
  // clip; with neither it is not recorded.
  const Case cases[] = {
      {"inside the clip", DrawnAreaKind::kFill, {150, 120, 250, 180}, true, false, true, {150, 120, 250, 180}},
      {"cut by the clip", DrawnAreaKind::kFill, {50, 150, 400, 500}, true, false, true, {100, 150, 300, 200}},
      {"outside the clip", DrawnAreaKind::kBlit, {400, 400, 500, 500}, true, false, false, {}},
      {"no clip", DrawnAreaKind::kBlit, {-20, -10, 40, 30}, false, false, true, {-20, -10, 40, 30}},
      {"line drawn right to left", DrawnAreaKind::kStroke, {250, 190, 120, 110}, true, false, true,
       {120, 110, 250, 190}},
      {"horizontal line: the clip", DrawnAreaKind::kStroke, {0, 150, 1000, 150}, true, true, true,
       {100, 100, 300, 200}},
      {"vertical line without clip: its bounds", DrawnAreaKind::kStroke, {6, 0, 6, 9}, false, true, true,
       {5, 6, 7, 8}},
      {"vertical line without clip or bounds", DrawnAreaKind::kStroke, {6, 0, 6, 9}, false, false, false, {}},
      {"flat fill paints nothing", DrawnAreaKind::kFill, {150, 150, 250, 150}, true, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RECTL out{-1, -1, -1, -1};
    EXPECT_EQ(Gfx_DrawnAreaRect(c.kind, c.drawn, c.clipped ? &clip : nullptr, c.withBounds ? &lineBounds : nullptr,
                                &out),
              c.recorded);
    // The rectangle is compared only when the call answers true; the test asks nothing of it
    // otherwise.
    if (c.recorded) {
      EXPECT_EQ(std::memcmp(&out, &c.expected, sizeof out), 0)
          << out.left << "," << out.top << "," << out.right << "," << out.bottom;
    }
  }
}

TEST(GfxDrawnArea, PathBoundsCoverEveryTouchedPixel) {
  // Values are sixteenths of a pixel: left is 168, or 10.5, and drops to 10, while right is 481
  // and rises to 31.
  const RECTFX b{(10 << 4) + 8, 20 << 4, (30 << 4) + 1, (40 << 4)};
  const RECTL r = Gfx_FixBoundsToDevice(b);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 31);   // a sixteenth past 30 reaches pixel 30
  EXPECT_EQ(r.bottom, 40);  // whole: not rounded up
}

TEST(GfxDrawnArea, WhichJobsAndCallsRecord) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*set)(PDEV*);
    bool stroke, fill, blit;
  };
  const Case cases[] = {
      {"ratio check on", [](PDEV*) {}, true, true, true},
      {"ratio check off", [](PDEV* p) { p->settings.docDMode.oemDev.bChkBlankRatio = 0; }, false, false, false},
      {"making a form", [](PDEV* p) { p->settings.docDMode.oemDev.bCreateForm = 1; }, false, false, false},
      {"overlay switch 1", [](PDEV* p) { p->settings.docDMode.oemDev.nOverlay_Switch_op = 1; }, false, false, false},
      {"overlay switch 4: blits still record",
       [](PDEV* p) { p->settings.docDMode.oemDev.nOverlay_Switch_op = 4; }, false, false, true},
      {"device option off",
       [](PDEV* p) {
         const uint16_t on = 1;
         // A 1 in these two bytes stops recording for all three kinds.
         std::memcpy(reinterpret_cast<uint8_t*>(&p->settings.devDMode.devOption) + 956, &on, 2);
       },
       false, false, false},
      {"null pen: strokes do not record", [](PDEV* p) { Gfx_State(p).penKind = kSrcNull; }, false, true, true},
      {"white pen: strokes do not record", [](PDEV* p) { Gfx_State(p).penIsWhite = 1; }, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GfxPdev p;
    p->settings.docDMode.oemDev.bChkBlankRatio = 1;
    Gfx_State(p.get()).penKind = kSrcGray;
    // This pen and the ratio check form a base that records all three kinds; the row's change
    // comes after them so that it can override either.
    c.set(p.get());
    EXPECT_EQ(Gfx_RecordsDrawnArea(p.get(), DrawnAreaKind::kStroke), c.stroke);
    EXPECT_EQ(Gfx_RecordsDrawnArea(p.get(), DrawnAreaKind::kFill), c.fill);
    EXPECT_EQ(Gfx_RecordsDrawnArea(p.get(), DrawnAreaKind::kBlit), c.blit);
  }
}

}  // namespace
}  // namespace vx::render

// Blank-page coverage: drawn rectangles measured on the page at page end and
// kept in the page's spooled-page record; the restriction record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx_fixture.h"
#include "gfx/marks/coverage.h"
#include "pdev_settings.h"
#include "text/text_out.h"
#include "output/spool.h"

namespace vx::render {
namespace {

using test::GfxPdev;

// Real shares run from 0 to 1, so -1 tells "nothing stored" from a measured 0.
constexpr float kUntouched = -1.0f;

// A page of 100 x 80 = 8000 pixels with the check switched on and two spooled-page records, of
// which only the last may be written.
struct CoveragePage {
  GfxPdev g;
  std::vector<SpooledPageRecord> records = std::vector<SpooledPageRecord>(2);
  CoveragePage() {
    g->gdiGeometry.printableWidthPx = 100;
    g->gdiGeometry.printableHeightPx = 80;
    g->settings.docDMode.oemDev.bChkBlankRatio = 1;
    // The share is a float at byte 516 of the page settings; memcpy reads and writes it without
    // relying on alignment.
    for (auto& r : records) std::memcpy(r.pageSettings + 516, &kUntouched, 4);
    g->spooledPages = records.data();
    g->spooledPageCount = 2;  // the second record is the page just ended
  }
  // `records` is destroyed before `g`, being declared after it, so the PDEV's pointer into the
  // vector is cleared first.
  ~CoveragePage() {
    Cov_FreeRegions(g.get());
    g->spooledPages = nullptr;
  }
  float Stored(size_t i) const {
    float v;
    std::memcpy(&v, records[i].pageSettings + 516, 4);
    return v;
  }
  // A brush that paints: drawing counts as a visible mark.
  void PaintingBrush() {
    Gfx_State(g.get());  // the first use sets every value unknown
    // These must follow the Gfx_State call, whose first use would overwrite them. The brush alone
    // decides here: it is a non-white colour, and the null pen draws nothing.
    g->gfx.brushKind = kSrcRgb;
    g->gfx.brushPaintsWhite = 0;
    g->gfx.penKind = kSrcNull;
  }
};

TEST(Coverage, PageShareOfTheDrawnRectangles) {
  struct Case {
    const char* what;
    std::vector<RECTL> rects;
    float expected;
  } cases[] = {
      {"nothing drawn", {}, 0.0f},
      {"half the page", {{0, 0, 50, 80}}, 0.5f},
      {"overlaps count once", {{0, 0, 50, 80}, {25, 0, 75, 80}, {0, 0, 50, 80}}, 0.75f},
      {"parts beyond the page are left out", {{-40, -10, 200, 40}}, 0.5f},
      {"an odd width counts its own pixels only", {{0, 0, 33, 80}}, 0.33f},
      {"the whole page", {{0, 0, 100, 80}}, 1.0f},
  };
  // Shares are pixels of the union over 8000. The three overlapping boxes cover 75 x 80 = 6000, so
  // 0.75; the box that sticks out is cut to 100 x 40 = 4000, so 0.5.
  for (const Case& c : cases) {
    CoveragePage page;
    for (const RECTL& r : c.rects) EXPECT_EQ(Cov_AddRegion(page.g.get(), &r), 1) << c.what;
    EXPECT_EQ(Cov_MeasurePageCoverage(page.g.get()), 1) << c.what;
    EXPECT_FLOAT_EQ(page.Stored(1), c.expected) << c.what;
    // The earlier page's record must stay as it was.
    EXPECT_FLOAT_EQ(page.Stored(0), kUntouched) << c.what;
    // Measuring also empties the list, so the next page starts from nothing.
    EXPECT_EQ(page.g->decor.coverageCount, 0u) << c.what;
    EXPECT_EQ(page.g->decor.coverageRects, nullptr) << c.what;
  }
}

TEST(Coverage, RecordsOnlyWhileTheCheckRuns) {
  struct Case {
    const char* what;
    void (*set)(PDEV*);
  } cases[] = {
      {"check switched off", [](PDEV* p) { p->settings.docDMode.oemDev.bChkBlankRatio = 0; }},
      {"the job makes a form", [](PDEV* p) { p->settings.docDMode.oemDev.bCreateForm = 1; }},
      {"the job makes a device form", [](PDEV* p) { p->settings.docDMode.oemDev.nOverlay_Switch_op = 1; }},
      {"the device options say no", [](PDEV* p) {
         // A nonzero byte at offset 956 of the device options turns the recording off.
         reinterpret_cast<uint8_t*>(&p->settings.devDMode.devOption)[956] = 1;
       }},
  };
  for (const Case& c : cases) {
    CoveragePage page;
    c.set(page.g.get());
    const RECTL r{0, 0, 50, 80};
    // The rectangle is refused with 0, while measuring still answers 1 and leaves the record
    // alone.
    EXPECT_EQ(Cov_AddRegion(page.g.get(), &r), 0) << c.what;
    EXPECT_EQ(Cov_MeasurePageCoverage(page.g.get()), 1) << c.what;
    EXPECT_FLOAT_EQ(page.Stored(1), kUntouched) << c.what;
  }
  CoveragePage page;
  EXPECT_EQ(Cov_AddRegion(page.g.get(), nullptr), 0);
  // A direct job has no spooled page: nothing is stored, and the page's
  // rectangles do not pile up into the next page.
  const RECTL r{0, 0, 50, 80};
  Cov_AddRegion(page.g.get(), &r);
  // With no record to write to, the rectangle just added must still be dropped by the measuring.
  page.g->spooledPageCount = 0;
  EXPECT_EQ(Cov_MeasurePageCoverage(page.g.get()), 1);
  EXPECT_EQ(page.g->decor.coverageCount, 0u);
}

// Both passes record the same half-page rectangle; only the mark flags differ. With blank-page
// removal on, a page without marks keeps -1 and the other gets 4000 / 8000 = 0.5.
TEST(Coverage, BlankPageRemovalKeepsTheRecordOfAPageWithoutMarks) {
  for (bool marked : {false, true}) {
    CoveragePage page;
    page.g->settings.docDMode.oemDev.bStopBlankPaper = 1;
    page.g->gfx.markFlags = marked ? uint32_t{kMarkRectangle} : 0u;
    const RECTL r{0, 0, 50, 80};
    Cov_AddRegion(page.g.get(), &r);
    EXPECT_EQ(Cov_MeasurePageCoverage(page.g.get()), 1);
    EXPECT_FLOAT_EQ(page.Stored(1), marked ? 0.5f : kUntouched) << marked;
  }
}

TEST(Coverage, TextRecordsTheVisibleTextInsideItsClip) {
  CoveragePage page;
  page.PaintingBrush();
  CLIPOBJ clip{};
  clip.rclBounds = RECTL{0, 0, 60, 80};
  STROBJ str{};
  str.rclBkGround = RECTL{20, 10, 100, 30};
  const char spaces[] = "  \t\r\n ";
  const char16_t wideBlanks[] = u"  \r";
  // 0x8140 is the double-byte space of Shift-JIS, so this text is blank only when it is read in
  // that code.
  const uint16_t sjisBlanks[] = {0x8140, 0x0020};
  const char text[] = "Ab";
  // The flags after the PDEV say how to read the text: 16-bit units or bytes, then glyph indices,
  // then Shift-JIS. Blank text answers 0 and records nothing.
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 0, false, false, spaces, 6, &clip, &str), 0);
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 1, false, false, wideBlanks, 3, &clip, &str), 0);
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 1, false, true, sjisBlanks, 2, &clip, &str), 0);
  EXPECT_EQ(page.g->decor.coverageCount, 0u);
  // Glyph indices always draw; the recorded box is the clip's part of the text.
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 1, true, false, wideBlanks, 3, &clip, &str), 1);
  ASSERT_EQ(page.g->decor.coverageCount, 1u);
  // The box is the overlap of clip and text: the larger left and top, the smaller right and
  // bottom, so 0..60 and 20..100 give 20..60.
  const RECTL& got = page.g->decor.coverageRects[0];
  EXPECT_EQ(got.left, 20);
  EXPECT_EQ(got.top, 10);
  EXPECT_EQ(got.right, 60);
  EXPECT_EQ(got.bottom, 30);
  // Either object alone gives its box; neither, or an empty meeting, nothing.
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 0, false, false, text, 2, nullptr, &str), 1);
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 0, false, false, text, 2, &clip, nullptr), 1);
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 0, false, false, text, 2, nullptr, nullptr), 0);
  // The text now starts at 70, right of the clip's edge at 60, so the two do not meet.
  str.rclBkGround = RECTL{70, 10, 90, 30};
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 0, false, false, text, 2, &clip, &str), 0);
  // One box from the glyph indices and one from each object alone; the refused calls added none.
  EXPECT_EQ(page.g->decor.coverageCount, 3u);
  // A white brush draws no mark.
  page.g->gfx.brushPaintsWhite = 1;
  str.rclBkGround = RECTL{20, 10, 100, 30};
  EXPECT_EQ(Cov_AddTextRegion(page.g.get(), 0, false, false, text, 2, &clip, &str), 0);
  Cov_MeasurePageCoverage(page.g.get());
  // Union of (20..60 x 10..30), (20..100 x 10..30) and the clip (0..60 x 0..80).
  EXPECT_FLOAT_EQ(page.Stored(1), (60.0f * 80 + 40.0f * 20) / 8000);
}

TEST(RestrictionRecord, SwitchesOffTheFlaggedFeatures) {
  std::vector<uint8_t> record(7644, 0);
  // The record is 13 entries of 588 bytes (13 * 588 = 7644), each with its flag in the last 4.
  // Entry 12 has it at 12 * 588 + 584 = 7640, the end of the record.
  auto flag = [&](int entry) {
    const uint32_t on = 1;
    std::memcpy(record.data() + entry * 588 + 584, &on, 4);
  };
  // Starts with all five features on, so that any one switched off shows.
  auto fresh = [] {
    OEMDEV s{};
    s.bWmk = 1;
    s.bCopyProtect = 1;
    s.bPPTRmvWhiteBkg = 1;
    s.nOverlay_Switch_op = 2;
    s.CoverMFP.bUsePerPageSet = 1;
    return s;
  };
  flag(0);
  flag(3);
  OEMDEV s = fresh();
  EXPECT_EQ(Stamp_ApplyDisableRecord(record.data(), &s), 1);
  EXPECT_EQ(s.bWmk, 0);
  EXPECT_EQ(s.bCopyProtect, 0);
  EXPECT_EQ(s.bPPTRmvWhiteBkg, 1);
  EXPECT_EQ(s.nOverlay_Switch_op, 2);
  EXPECT_EQ(s.CoverMFP.bUsePerPageSet, 1);
  // Entries without a setting of their own change nothing.
  std::fill(record.begin(), record.end(), 0);
  for (int e : {1, 2, 4, 6, 10, 11, 12}) flag(e);
  s = fresh();
  const OEMDEV before = s;
  Stamp_ApplyDisableRecord(record.data(), &s);
  // Compares the whole structure, so a change to any other setting would be caught too.
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
  // The record is not cleared first: these three flags join the seven already set, and so account
  // for the features that now go off.
  for (int e : {5, 8, 9}) flag(e);
  Stamp_ApplyDisableRecord(record.data(), &s);
  EXPECT_EQ(s.bPPTRmvWhiteBkg, 0);
  EXPECT_EQ(s.nOverlay_Switch_op, 0);
  EXPECT_EQ(s.CoverMFP.bUsePerPageSet, 0);
  EXPECT_EQ(Stamp_ApplyDisableRecord(nullptr, &s), 0);
  EXPECT_EQ(Stamp_ApplyDisableRecord(record.data(), nullptr), 0);
}

}  // namespace
}  // namespace vx::render

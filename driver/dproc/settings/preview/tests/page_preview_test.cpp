// The page preview from settings: the ordered pictures it draws (bitmap,
// place, raster operation) for a table of layouts and finishings, written as
// PNG; pending values shown for one paint; the settings never changed.
#include <functional>

#include "preview_fixture.h"

namespace preview_test {
namespace {

// One row of the table: set changes the fixture's settings and capabilities, and expected is the
// complete draw list, so a missing, extra or reordered picture fails the case.
struct LayoutCase {
  const char* name;
  std::function<void(OEMDEV&, CmnDevCap&)> set;
  std::vector<Blit> expected;
};

class PagePreview : public Fixture {};

TEST_F(PagePreview, LayoutsAndFinishingsDrawTheirPicturesInLayerOrder) {
  // The order within a row is the order of the layers. In portrait_2up the landscape sheet 215
  // comes first, the content 221 lies 12 pixels further in on both axes (53 - 41 and 91 - 79),
  // then come two pictures ANDed alone, the page numbers 307 and 309, and 445 on top. Moving the
  // sheet therefore shifts the coordinates of the whole row.
  const LayoutCase cases[] = {
      {"portrait_2up",
       [](OEMDEV& s, CmnDevCap&) { s.bNup = 1; s.nNup = 1; s.bNupBorder_ui = 1; s.bPageBorder = 1; },
       {{215, 41, 79, 'T'}, {221, 53, 91, 'C'}, {295, 52, 90, 'A'}, {297, 99, 91, 'A'}, {307, 70, 143, 'T'}, {309, 117, 143, 'T'}, {445, 42, 80, 'T'}}},
      {"booklet_portrait",
       [](OEMDEV& s, CmnDevCap& c) { c.bCapBookletPrint = 1; s.nDuplex = 3; s.nBookletOrder = 1; },
       {{215, 41, 79, 'T'}, {551, 53, 91, 'C'}, {307, 69, 143, 'T'}, {307, 118, 143, 'T'}, {11012, 41, 77, 'T'}, {11063, 92, 79, 'A'}, {417, 136, 77, 'T'}, {11032, 5, 79, 'T'}}},
      {"booklet_2up",
       [](OEMDEV& s, CmnDevCap& c) { c.bCapBookletPrint = 1; s.nDuplex = 3; s.nBookletOrder = 1; s.bNup = 1; s.nNup = 1; },
       {{213, 55, 65, 'T'}, {572, 67, 77, 'C'}, {307, 77, 108, 'T'}, {309, 110, 108, 'T'}, {307, 77, 158, 'T'}, {309, 110, 158, 'T'}, {11016, 53, 65, 'T'}, {11062, 55, 116, 'A'}, {425, 121, 63, 'T'}, {11024, 5, 65, 'T'}}},
      {"poster_3x3", [](OEMDEV& s, CmnDevCap&) { s.bNup = 1; s.nNup = 8; }, {{9985, 55, 65, 'T'}, {217, 67, 77, 'A'}, {307, 94, 157, 'T'}, {437, 56, 66, 'T'}}},
      {"perfect_binding_12", [](OEMDEV& s, CmnDevCap&) { s.bMusenToji = 1; s.nBinding = 12; }, {{217, -34, -48, 'C'}, {307, -7, 32, 'T'}}},
      {"perfect_binding_13_landscape", [](OEMDEV& s, CmnDevCap&) { s.bMusenToji = 1; s.nBinding = 13; s.nOrientation = 2; }, {{219, -48, -34, 'C'}, {307, -7, 18, 'T'}}},
      {"perfect_binding_14", [](OEMDEV& s, CmnDevCap&) { s.bMusenToji = 1; s.nBinding = 14; }, {{9972, 52, 65, 'T'}, {217, 68, 77, 'C'}, {307, 95, 157, 'T'}}},
      {"scale_enlarged", [](OEMDEV& s, CmnDevCap&) { s.bScaleAuto = 0; s.nScale = 150; }, {{213, 55, 65, 'T'}, {246, 67, 76, 'C'}, {307, 94, 157, 'T'}, {437, 56, 66, 'T'}}},
      {"scale_reduced", [](OEMDEV& s, CmnDevCap&) { s.bScaleAuto = 0; s.nScale = 50; }, {{213, 55, 65, 'T'}, {230, 67, 77, 'C'}, {307, 94, 157, 'T'}, {437, 56, 66, 'T'}}},
      {"scale_fit", [](OEMDEV& s, CmnDevCap&) { s.bScaleAuto = 0; s.nScale = 100; }, {{213, 55, 65, 'T'}, {217, 67, 77, 'C'}, {307, 94, 157, 'T'}, {437, 56, 66, 'T'}}},
      {"four_edge_code_3", [](OEMDEV& s, CmnDevCap& c) { c.bCapBindingEdge = 1; s.nBinding = 3; s.bBinding = 1; s.bPunch = 1; s.nPunchNum = 2; }, {{213, 55, 65, 'T'}, {217, 67, 77, 'C'}, {307, 94, 157, 'T'}, {435, 56, 174, 'T'}}},
      {"auto_binding_punch_2",
       [](OEMDEV& s, CmnDevCap&) { s.nOrientation = 2; s.nBinding = 14; s.bPunch = 1; s.nPunchNum = 2; },
       {{215, 41, 79, 'T'}, {219, 53, 91, 'C'}, {307, 94, 143, 'T'}, {433, 42, 80, 'T'}, {10012, 42, 80, 'T'}}},
      {"staple_mode_8", [](OEMDEV& s, CmnDevCap&) { s.bStaple = 1; s.nStapleMode = 8; s.nBinding = 17; }, {{213, 55, 65, 'T'}, {217, 67, 77, 'C'}, {307, 94, 157, 'T'}, {441, 56, 66, 'T'}, {10002, 56, 118, 'T'}}},
      {"booklet_order_4_staple",
       [](OEMDEV& s, CmnDevCap& c) { c.bCapBookletPrint = 1; s.nDuplex = 3; s.nOrientation = 2; s.bNup = 1; s.nNup = 1; s.nBookletOrder = 4; s.bStaple = 1; },
       {{215, 41, 79, 'T'}, {569, 53, 91, 'C'}, {307, 69, 109, 'T'}, {309, 69, 143, 'T'}, {307, 118, 109, 'T'}, {309, 118, 143, 'T'}, {11012, 41, 77, 'T'}, {11063, 92, 79, 'A'}, {10004, 90, 80, 'T'}, {419, 39, 75, 'T'}, {11034, 5, 79, 'T'}}},
  };
  // The state that SetUp left. Settings and capabilities are both put back before each case, since
  // some cases switch on a capability that would otherwise carry over into the next. The copied
  // capabilities still point to the fixture's paper lists.
  const OEMDEV base = Settings();
  const CmnDevCap baseCap = *cap_;
  for (const LayoutCase& c : cases) {
    Settings() = base;
    *cap_ = baseCap;
    c.set(Settings(), *cap_);
    // Copied after set has run, so the comparison below sees only what the paint itself changed.
    const OEMDEV before = Settings();
    auto recorder = Paint();
    Save(std::string("page_") + c.name);
    const std::vector<Blit> list = DrawList(*recorder);
    // A mismatch is reported with the case's name and the loop goes on, so one run shows every
    // layout that differs.
    EXPECT_EQ(list, c.expected) << c.name;
    EXPECT_EQ(std::memcmp(&before, &Settings(), sizeof before), 0) << c.name;
    // Two of them as whole pictures against stored ones.  Set
    // VX_UPDATE_PICTURES=1 to store them anew after a change of the artwork
    // (and look at them before committing).
    const std::string name = c.name;
    // The other cases end here; their PNG files are written for looking at and are not compared.
    if (name != "portrait_2up" && name != "booklet_order_4_staple") continue;
    vx::gdi::Image made, stored;
    // The snapshot reads the fixture's bitmap, which still holds this case's paint. A failed
    // ASSERT leaves the whole test, so the cases after it do not run.
    ASSERT_TRUE(vx::gdi::Snapshot(bitmap_, made));
    const std::string path = std::string(VX_TESTS_DIR) + "/data/preview_" + name + ".png";
    // Only the presence of the variable counts, not its value. The new file is read back just
    // below, so an updating run compares the picture with what it has just written.
    if (std::getenv("VX_UPDATE_PICTURES")) {
      ASSERT_TRUE(vx::gdi::WritePng(made, path));
    }
    ASSERT_TRUE(vx::gdi::ReadPng(path, stored)) << path;
    // No tolerance: a single channel of a single pixel that is off by one fails the case.
    EXPECT_EQ(vx::gdi::MaxChannelDifference(made, stored), 0) << name;
  }
}

// Calls the per-page drawing directly instead of through Paint, with punch, staple and duplex set
// at once, to show which of them appear without the content, with it, and on a paper given by the
// caller.
TEST_F(PagePreview, PerPagePictureDrawsTheFinishingOfTheRange) {
  OEMDEV& s = Settings();
  s.bPunch = 1;
  s.nPunchNum = 1;
  s.bStaple = 1;
  s.nStapleMode = 1;
  s.nDuplex = 2;
  const RECT rect{0, 0, kWidth, kHeight};
  // Records one call on its own. The recorder is detached before the list is made, so the next
  // call starts with an empty recording.
  auto draw = [&](BOOL full, const RECT* paper) {
    auto recorder = vx::gdi::StartRecording(target_);
    Preview_DrawPerPage(&s, target_, &rect, &page_, full, paper);
    vx::gdi::SetRecorder(target_, nullptr);
    return DrawList(*recorder);
  };
  // Portrait sheet at (55, 65); left binding: punch and staple at the inset
  // paper's top-left corner.
  EXPECT_EQ(draw(FALSE, nullptr),
            (std::vector<Blit>{{213, 55, 65, 'T'}, {10010, 56, 66, 'T'}, {9990, 56, 66, 'T'}}));
  // Full: content, frame (not drawn), binding strip, then the curl.
  EXPECT_EQ(draw(TRUE, nullptr), (std::vector<Blit>{{213, 55, 65, 'T'}, {217, 67, 77, 'C'}, {437, 56, 66, 'T'},
                                                     {10010, 56, 66, 'T'}, {9990, 56, 66, 'T'},
                                                     {425, 144 - 29 + 6, 63, 'T'}}));
  // A given paper replaces the sheet; its flag is the portrait one.
  const RECT paper{10, 10, 99, 127};
  // No sheet picture is drawn here. The marks sit one pixel inside the given paper's corner, 10 +
  // 1 = 11, just as they sit at (56, 66) on the sheet at (55, 65).
  EXPECT_EQ(draw(FALSE, &paper), (std::vector<Blit>{{10010, 11, 11, 'T'}, {9990, 11, 11, 'T'}}));
}

}  // namespace
}  // namespace preview_test

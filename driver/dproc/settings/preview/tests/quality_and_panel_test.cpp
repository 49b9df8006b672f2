// The Quality pages' sample picture and the function-icon panel: which
// pictures they show for the settings and the model, where, and the
// panel's tooltips.
#include <map>

#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "preview_fixture.h"

namespace preview_test {
namespace {

// The expected picture is composed here from the same resources the preview uses, so the drawing
// is checked pixel by pixel and no reference image has to be stored.
class QualityPicture : public Fixture {
 protected:
  // The picture of `id` as the pair draws it on white: the image where its
  // mask is black, white elsewhere.
  vx::gdi::Image Expected(int id) {
    // A sample and its mask are neighbours in the resources: picture 369 takes its mask from 370.
    // Where the mask is white the loop below puts white over the image, which is what drawing the
    // pair on a white target leaves.
    vx::gdi::Image image, mask;
    HBITMAP i = LoadBitmapW(images_, MAKEINTRESOURCEW(id)), m = LoadBitmapW(images_, MAKEINTRESOURCEW(id + 1));
    EXPECT_TRUE(vx::gdi::Snapshot(i, image) && vx::gdi::Snapshot(m, mask)) << id;
    DeleteObject(i);
    DeleteObject(m);
    // Only the snapshots are read from here on, which is why the two bitmaps can already be
    // deleted.
    for (size_t k = 0; k < image.pixels.size(); ++k)
      if (mask.pixels[k] == 0xFFFFFF) image.pixels[k] = 0xFFFFFF;
    return image;
  }
};

TEST_F(QualityPicture, SampleByPresetAndColourModeWithTheTwoColourIcon) {
  // The picture depends on both fields. Match 2 gives 387 in mode 4 but 389 in mode 1, while in
  // mode 0 the matches 0 and 12 share 369.
  struct Case {
    int colorMode, colorMatch, sample;
  } cases[] = {{0, 0, 369}, {1, 7, 371}, {0, 12, 369}, {0, 3, 391}, {1, 9, 1084}, {2, 6, 373}, {4, 2, 387}, {1, 2, 389}};
  const RECT rect{0, 0, kWidth, 180};
  for (const Case& c : cases) {
    Settings().nColorMode = BYTE(c.colorMode);
    Settings().nColorMatch = BYTE(c.colorMatch);
    // An icon over the sample could change pixels that the loop below compares, so it is kept out
    // of these cases.
    Settings().nSelectTwoColors = 7;  // no icon
    QualityPreview_Draw(target_, &rect, &page_, FALSE);
    vx::gdi::Image drawn;
    ASSERT_TRUE(vx::gdi::Snapshot(bitmap_, drawn));
    const vx::gdi::Image want = Expected(c.sample);
    // Centred: (100 - 72, 90 - 67).
    int differing = 0;
    // The offsets 23 and 28 are 90 - 67 and 100 - 72. Each image is indexed with its own width as
    // the stride, and counting the differences gives one failure per case instead of one per
    // pixel.
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x)
        differing += drawn.pixels[size_t(y + 23) * drawn.width + size_t(x + 28)] != want.pixels[size_t(y) * want.width + x];
    EXPECT_EQ(differing, 0) << c.colorMatch << " in mode " << c.colorMode;
  }
  Save("quality_1084");
  // Two colours: the icon at x 15, 17 below the picture's top for the
  // presentation and CAD pictures, else 3.
  Settings().nColorMode = 2;
  Settings().nSelectTwoColors = 5;
  // The expected tops work out as 90 - 67 + 17 = 40 for match 3 and 90 - 67 + 3 = 26 for match 0.
  for (auto [match, y] : {std::pair{3, 90 - 67 + 17}, std::pair{0, 90 - 67 + 3}}) {
    Settings().nColorMatch = BYTE(match);
    // The recorder is attached around this one draw only, so the list holds no calls of the
    // previous match.
    auto recorder = vx::gdi::StartRecording(target_);
    QualityPreview_Draw(target_, &rect, &page_, FALSE);
    vx::gdi::SetRecorder(target_, nullptr);
    EXPECT_EQ(DrawList(*recorder), (std::vector<Blit>{{9958, 15, y, 'T'}})) << match;
  }
  Save("quality_two_colours");
}

// The panel: a page window carrying the page context, and the tips each
// cell registers.
class IconPanel : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    window_ = MakePageWindow();
    ASSERT_NE(window_, nullptr);
    // The service lambdas below capture nothing and reach the running fixture through this static
    // pointer, so it has to be set before the first paint.
    current_ = this;
    PreviewServices services{};
    // Tips are filed under the cell's top-left corner, and the ids are copied so that the test can
    // read them after the panel has returned. A second registration for the same cell would
    // replace the first.
    services.addViewTips = [](HWND, HWND, const RECT* cell, const int* tips, int count) {
      current_->tips_[{cell->left, cell->top}] = std::vector<int>(tips, tips + count);
    };
    // A canned device that knows setting 2 only and reports one header field and no first footer
    // field for it. Other numbers answer 0, as nothing found.
    services.deviceHeaderFooter = [](int number, BYTE header[4], BYTE footer[4]) {
      if (number != 2) return 0;
      header[3] = 1;
      footer[0] = 0;
      return 1;
    };
    Preview_SetServices(services);
  }
  void TearDown() override {
    DestroyWindow(window_);
    Fixture::TearDown();
  }
  // Paints the panel into an item of 5 x 3 cells of w x h (plus the 3-pixel
  // margins); answers the layers per cell, keyed by the cell's row and column.
  std::map<std::pair<int, int>, std::vector<int>> Paint(int w = 40, int h = 35) {
    // Without this the size of tips_ would add up the cells of several paints.
    tips_.clear();
    // With the default cells the item is 5 * 40 + 6 = 206 wide and 3 * 35 + 6 = 111 high.
    const RECT item{0, 0, 5 * w + 6, 3 * h + 6};
    auto recorder = vx::gdi::StartRecording(target_);
    Preview_DrawFunctionIcons(target_, &item, window_, nullptr);
    vx::gdi::SetRecorder(target_, nullptr);
    std::map<std::pair<int, int>, std::vector<int>> cells;
    // The integer division finds the cell even when an icon is centred in it and does not start at
    // its corner: with h = 35 a y of 73 gives 70 / 35 = row 2. Layers are appended in drawing
    // order, the lowest first.
    for (const Blit& b : DrawList(*recorder, "StretchBlt")) cells[{(b.y - 3) / h, (b.x - 3) / w}].push_back(b.id);
    // Kept for tests that look at the raw call arguments, which the returned map leaves out.
    last_ = recorder;
    return cells;
  }
  // Rebuilds the corner used as the key: row 1, column 3 is at 3 + 120 = 123, 3 + 35 = 38. The
  // width and height must be those given to Paint. Asking for a cell without tips answers an empty
  // list but also adds an entry, which a later size check counts.
  std::vector<int> Tips(int row, int col, int w = 40, int h = 35) { return tips_[{3 + col * w, 3 + row * h}]; }

  static inline IconPanel* current_ = nullptr;
  HWND window_ = nullptr;
  std::map<std::pair<LONG, LONG>, std::vector<int>> tips_;
  std::shared_ptr<vx::gdi::Recorder> last_;
};

TEST_F(IconPanel, AModelEnablingNothingShowsCoversWatermarkAndColourOnly) {
  // Job retention is what would otherwise show the output cell at row 0, column 0.
  cap_->bCapJobRetention = 0;
  const auto cells = Paint();
  // The map iterates in key order, so the cells come out sorted by row and then column whatever
  // order they were painted in.
  std::vector<std::pair<int, int>> shown;
  for (const auto& [cell, layers] : cells) shown.push_back(cell);
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{1, 0}, {1, 3}, {2, 0}}));
  EXPECT_EQ(cells.at({1, 0}), (std::vector<int>{871}));
  EXPECT_EQ(Tips(1, 0), (std::vector<int>{103, 108}));
  EXPECT_EQ(cells.at({1, 3}), (std::vector<int>{907}));
  EXPECT_EQ(Tips(1, 3), (std::vector<int>{150}));
  EXPECT_EQ(cells.at({2, 0}), (std::vector<int>{910}));
  EXPECT_EQ(Tips(2, 0), (std::vector<int>{160}));
  EXPECT_EQ(tips_.size(), 3u);
}

TEST_F(IconPanel, CellsBySettingsAndSwitches) {
  CmnDevCap& c = *cap_;
  c.bCapImageShift = c.bCapChapter = c.bCapDivideOutput = c.bCapFolding = c.bCapCenterStaple = c.bCapTrim = 1;
  c.bCapCarbonCopy = c.bCapOHP_Interleave = c.bCapOverlay = c.bCapUserAuthentication = 1;
  c.bCapAccountTrackSetting = c.bCapDateTimePage = c.bCapHeaderFooterNumber_HF = c.bCapTandem = 1;
  c.bCapPerPageSetting = c.bCapPICover = 1;
  c.nCapCopyProtect = 256;
  // `set` changes the settings and the work area before the paint. `layers` are picture ids from
  // the lowest up and `tips` the ids in the order registered; both are compared with their order.
  struct Case {
    const char* what;
    std::function<void(OEMDEV&, PageWorkArea&)> set;
    int row, col;
    std::vector<int> layers, tips;
  } cases[] = {
      {"plain print", [](OEMDEV& s, PageWorkArea&) { s.nOutputMethod = 5; }, 0, 0, {803}, {1}},
      {"secure print", [](OEMDEV& s, PageWorkArea&) { s.nOutputMethod = 3; }, 0, 0, {803, 811}, {4}},
      {"tandem with pause", [](OEMDEV& s, PageWorkArea&) { s.bTandem = 1; s.nOutputMethod = 9; }, 0, 0, {813, 803, 815}, {6, 7}},
      {"form creation", [](OEMDEV& s, PageWorkArea&) { s.bCreateForm = 1; s.nOutputMethod = 3; }, 0, 0, {801}, {8}},
      {"image shift on", [](OEMDEV& s, PageWorkArea&) { s.bImgShift = 1; }, 0, 1, {819}, {21}},
      {"folding mode 3", [](OEMDEV& s, PageWorkArea&) { s.bFolding = 1; s.nFoldingMode = 3; }, 0, 4, {845}, {51, 80, 90}},
      {"centre staple with trim", [](OEMDEV& s, PageWorkArea&) { s.bCenterStapleFold = 1; s.bTrim = 1; }, 0, 4, {839}, {50, 81, 91}},
      {"front cover mode 0", [](OEMDEV& s, PageWorkArea&) { s.bFrontCover = 1; s.nFrontCoverMode = 0; }, 1, 0, {873}, {101, 108, 113, 115}},
      {"covers and inserted covers",
       [](OEMDEV& s, PageWorkArea&) { s.bBackCover = 1; s.nBackCoverMode = 2; s.CoverMFP.bPIFCover = 1; s.CoverMFP.bPIBCover = 1; },
       1, 0, {881, 869, 873, 883}, {101, 103, 111, 114, 116}},
      {"carbon copy by tray", [](OEMDEV& s, PageWorkArea&) { s.CarbonCopyTBL.bCarbonCopy = 1; s.CarbonCopyTBL.nCopyOrder = 1; }, 1, 1, {11150}, {271}},
      {"OHP printed", [](OEMDEV& s, PageWorkArea&) { s.bOHP = 1; s.nOHPMode = 2; }, 1, 2, {900}, {132}},
      {"watermark and overlay printing", [](OEMDEV& s, PageWorkArea&) { s.bWmk = 1; s.bOverlay = 1; }, 1, 3, {11120}, {225}},
      {"copy protect for the driver", [](OEMDEV& s, PageWorkArea&) { s.bCopyProtect = 1; s.bCompositeMethod = 1; }, 1, 4, {11110}, {250}},
      {"gray DTP", [](OEMDEV& s, PageWorkArea&) { s.nColorMode = 1; s.nColorMatch = 4; }, 2, 0, {938}, {184}},
      {"date and page number", [](OEMDEV& s, PageWorkArea&) { s.DateTimePageNo.bDateTime = 1; s.DateTimePageNo.bPageNo = 1; }, 2, 3, {11128}, {232}},
      {"header/footer not acquired", [](OEMDEV& s, PageWorkArea&) { s.bHeadFooter = 1; }, 2, 4, {11138}, {234}},
      {"device reports none", [](OEMDEV& s, PageWorkArea& w) { s.bHeadFooter = 1; w.bHeaderFooterAcquired = 1; w.bHeaderFooterNone = 1; }, 2, 4, {11132}, {229}},
      {"device setting 2 prints a header",
       [](OEMDEV& s, PageWorkArea& w) { s.bHeadFooter = 1; s.nHFE_DevSetting = 2; w.bHeaderFooterAcquired = 1; },
       2, 4, {11136}, {236}},
  };
  // Every case starts again from this copy. Otherwise bCreateForm from the form case, for
  // instance, would still be set in the cases after it.
  const OEMDEV base = Settings();
  for (const Case& k : cases) {
    Settings() = base;
    // These two flags live in the work area, so restoring the settings does not reset them.
    Work().bHeaderFooterAcquired = Work().bHeaderFooterNone = 0;
    k.set(Settings(), Work());
    const auto cells = Paint();
    // The assertion comes first because at() throws for a cell that was not painted.
    ASSERT_TRUE(cells.count({k.row, k.col})) << k.what;
    EXPECT_EQ(cells.at({k.row, k.col}), k.layers) << k.what;
    EXPECT_EQ(Tips(k.row, k.col), k.tips) << k.what;
  }
  // Paint clears the tips each time, so this counts the last case alone: with the switches above
  // on, all 5 * 3 cells register tips.
  EXPECT_EQ(tips_.size(), 15u);
  vx::gdi::Image image;
  ASSERT_TRUE(vx::gdi::Snapshot(bitmap_, image));
  Save("panel_all_cells");
}

// Installed with the page services, the header/footer cell reads the
// device's settings as last acquired: setting 2 prints only a footer.
TEST_F(IconPanel, TheInstalledPanelAsksTheDevicesHeaderFooterSettings) {
  // The installation replaces service tables that outlive this test, so the current ones are taken
  // first and put back below.
  const PreviewServices preview = Preview_Services();
  const PageServices page = Page_Services();
  const PageHeaderServices header = PageHeader_Services();
  PageHooks_Install();
  cap_->bCapHeaderFooterNumber_HF = 1;
  // Setting numbers start at 1 and the array at 0, so setting 2 is entry 1.
  ctx_->headerFooterDevSettings[1] = HeaderFooterDevSetting{};
  ctx_->headerFooterDevSettings[1].bEnabled = 1;
  ctx_->headerFooterDevSettings[1].bFooterJobNum = 1;
  Settings().bHeadFooter = 1;
  Settings().nHFE_DevSetting = 2;
  Work().bHeaderFooterAcquired = 1;
  const auto cells = Paint();
  // Everything is restored before the assertions, because a failing ASSERT_TRUE leaves the test at
  // once and would let the installed services reach the next one.
  Preview_SetServices(preview);
  Page_SetServices(page);
  PageHeader_SetServices(header);
  ctx_->headerFooterDevSettings[1] = HeaderFooterDevSetting{};
  ASSERT_TRUE(cells.count({2, 4}));
  EXPECT_EQ(cells.at({2, 4}), (std::vector<int>{11134}));
}

TEST_F(IconPanel, IconsKeepTheirSizeWhenTheyFitElseScaleAndCentre) {
  // Cells of 40 x 35 take the 39 x 34 icons at their top-left corner.
  Paint(40, 35);
  // The first four arguments are the target's x, y, width and height. Picture 910 is the colour
  // cell at row 2, column 0, so its top is 3 + 2 * 35 = 73.
  for (const auto& c : last_->calls)
    if (c.op == "StretchBlt" && c.sourceId == 910) {
      EXPECT_EQ(std::vector<LONG>(c.args.begin(), c.args.begin() + 4), (std::vector<LONG>{3, 73, 39, 34}));
    }
  // Cells of 30 x 20: scale min(30/39, 20/34) = 20/34, 22 x 20, centred.
  Paint(30, 20);
  // At 20/34 the width 39 becomes 22.9 and is cut to 22. The cell's top is 3 + 2 * 20 = 43, and
  // half the icon's size is taken from the cell's centre, giving x 7 and y 43.
  for (const auto& c : last_->calls)
    if (c.op == "StretchBlt" && c.sourceId == 910) {
      EXPECT_EQ(std::vector<LONG>(c.args.begin(), c.args.begin() + 4),
                (std::vector<LONG>{3 + 15 - 11, 43 + 10 - 10, 22, 20}));
    }
  Save("panel_small_cells");
}

}  // namespace
}  // namespace preview_test

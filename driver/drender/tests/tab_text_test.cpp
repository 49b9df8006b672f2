// Tab paper texts the driver prints: each text on its tab of the strip,
// tabs stepping cyclically, lines stacked across the strip, nothing drawn
// for a tab paper without tabs or an empty text, and the entry lookup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "page/features/per_page_job.h"
#include "gfx/state/gfx_state.h"
#include "page/tab_text.h"
#include "text_fixture.h"

namespace vx::render {
namespace {

using testing::TextTest;

// A letter-sized sheet whose last 15 mm are the tab strip.
constexpr uint32_t kCx = 2159, kCy = 2794, kOfs = 2009;

struct Tab {
  std::u16string pages;
  int32_t printType;
  std::u16string text;
  int32_t tabPos = 0;
  int32_t orient = 1;
};

std::vector<uint8_t> TabList(const std::vector<Tab>& tabs, uint32_t count = 5, uint32_t ofs = kOfs) {
  std::vector<uint8_t> list(kPpsHeaderSize + tabs.size() * kPpsEntrySize, 0);
  const uint32_t n = static_cast<uint32_t>(tabs.size());
  std::memcpy(list.data() + 34, &n, 4);
  const uint32_t paper[9] = {0, kCx, kCy, ofs, count, 10, 10, 2, 0};
  std::memcpy(list.data() + 46, paper, sizeof paper);
  for (size_t i = 0; i < tabs.size(); ++i) {
    uint8_t* e = list.data() + kPpsHeaderSize + i * kPpsEntrySize;
    std::memcpy(e, tabs[i].pages.data(), tabs[i].pages.size() * 2);
    const int32_t useTab = 1, centre = 1, size = 14;
    std::memcpy(e + 66, &tabs[i].printType, 4);
    std::memcpy(e + 82, &useTab, 4);
    std::memcpy(e + 86, tabs[i].text.data(), tabs[i].text.size() * 2);
    std::memcpy(e + 472, &tabs[i].tabPos, 4);
    std::memcpy(e + 476, &tabs[i].orient, 4);
    std::memcpy(e + 480, &centre, 4);
    std::memcpy(e + 484, &centre, 4);
    std::memcpy(e + 488, u"DejaVu Sans", 22);
    std::memcpy(e + 556, &size, 4);
  }
  uint8_t* entries = list.data() + kPpsHeaderSize;
  std::memcpy(list.data() + 38, &entries, sizeof entries);
  return list;
}

class TabTextTest : public TextTest {
 protected:
  void Install(std::vector<uint8_t> list) {
    list_ = std::move(list);
    pdev()->perPageList = list_.data();
  }
  void TearDown() override {
    pdev()->perPageList = nullptr;
    Gfx_FreeState(pdev());  // the remembered brushes, as at disable
    TextTest::TearDown();
  }
  void Draw(int32_t filter, int32_t page, bool ownPage = false) {
    PageSettingRecord rec{};
    rec.nOrientation = 1;
    // Each drawing is read back as a page of its own.
    Job_GfxResetStateCache(pdev());
    TabText_DrawTabSheets(pdev(), ownPage, &rec, 1, filter, page);
  }
  // What was drawn, read back at 100 dpi as one sheet (landscape or not);
  // kept as `png` in the folder VX_TEXT_PNG_DIR names.
  pxl::Image RenderSheet(bool landscape, const std::string& png) {
    pxl::Builder b;
    b.JobStart().Session(600).Page(0, landscape ? 1 : 0);
    b.Raw(out_);
    b.EndPage().JobEnd();
    pxl::RenderOptions opt;
    opt.dpi = 100;
    pxl::Renderer r(opt);
    pxl::Error err;
    pxl::Image img;
    EXPECT_TRUE(r.Render(b.bytes, [&](const pxl::Image& i, int) { img = i; return true; }, err)) << err.reason;
    if (const char* dir = std::getenv("VX_TEXT_PNG_DIR")) vx::gdi::WritePng(img, std::string(dir) + "/" + png);
    return img;
  }
  // Box of the dark pixels of the rendered page (at 100 dpi), or an empty box.
  RECT DarkBox(const char* png = nullptr) {
    pxl::Image img;
    EXPECT_TRUE(Render(&img, nullptr, 100));
    if (png)
      if (const char* dir = std::getenv("VX_TEXT_PNG_DIR")) vx::gdi::WritePng(img, std::string(dir) + "/" + png);
    RECT box{img.width, img.height, -1, -1};
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (testing::DarkPixels(img, x, y, x + 1, y + 1)) {
          box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }
  static int Px(int tenthMm) { return tenthMm * 100 / 254; }
  std::vector<uint8_t> list_;
};

TEST_F(TabTextTest, TabsWithoutNumbersStepThroughTheStrip) {
  std::vector<Tab> tabs;
  for (int p = 1; p <= 6; ++p) tabs.push_back({std::u16string(1, char16_t(u'0' + p)), kPpsSimplex, u"Tab"});
  Install(TabList(tabs));
  // Tab pitch: (2794 - 10 * (4 * 2 + 10 + 10)) / 5 = 502; step 522.
  for (int p = 1; p <= 6; ++p) {
    SCOPED_TRACE(p);
    out_.clear();
    Draw(kPpsSimplex, p);
    const int k = (p - 1) % 5 + 1;
    EXPECT_EQ(pdev()->tabTextLastNumber, k);
    const RECT box = DarkBox(p == 1 ? "tab_1.png" : nullptr);
    ASSERT_GE(box.right, 0) << "nothing drawn";
    EXPECT_GE(box.left, Px(kOfs) - 1);
    EXPECT_LE(box.right, Px(kCx) + 1);
    const int start = 100 + (k - 1) * 522;
    EXPECT_GE(box.top, Px(start) - 1);
    EXPECT_LE(box.bottom, Px(start + 502) + 1);
  }
  // The flag is only up while the tabs are drawn.
  EXPECT_EQ(TabText_InProgress(pdev()), 0u);
}

// A landscape sheet turned by 90 degrees has its strip along the bottom
// edge; the first tab is at the right end and its text reads left to right.
TEST_F(TabTextTest, LandscapeStripAlongTheBottom) {
  Install(TabList({{u"1", kPpsSimplex, u"Tab"}}));
  PageSettingRecord rec{};
  rec.nOrientation = 2;
  TabText_DrawTabSheets(pdev(), false, &rec, 1, kPpsSimplex, 1);
  const pxl::Image img = RenderSheet(true, "tab_landscape.png");
  ASSERT_EQ(img.width, 1100);
  const int inner = Px(kOfs), start = Px(kCy - 100 - 502), end = Px(kCy - 100);
  EXPECT_GT(testing::DarkPixels(img, start, inner, end, img.height), 50);
  EXPECT_EQ(testing::DarkPixels(img, 0, 0, img.width, inner - 1), 0);
  EXPECT_EQ(testing::DarkPixels(img, 0, 0, start - 1, img.height), 0);
}

// Every sheet case and both text turns: the text of tab 2 lies on tab 2 of
// the strip.  Portrait sheets have the strip along the right edge; a
// landscape sheet turned by 90 degrees has it along the bottom with tab 1 at
// the right, one turned by 270 degrees along the top with tab 1 at the left.
TEST_F(TabTextTest, EachSheetCaseDrawsOnItsTab) {
  struct Case {
    const char* name;
    uint8_t orientation;
    uint8_t landscape270;
    int32_t orient;
    RECT tab;  // 0.1 mm on the page: the strip's part of tab 2
  };
  // Tab 2 spans 622 to 1124 along the edge (pitch 502, step 522, 10 mm above).
  const Case cases[] = {
      {"portrait", 1, 0, 1, {kOfs, 622, kCx, 1124}},
      {"portrait_turned", 1, 0, 2, {kOfs, 622, kCx, 1124}},
      {"landscape90", 2, 0, 1, {kCy - 1124, kOfs, kCy - 622, kCx}},
      {"landscape90_turned", 2, 0, 2, {kCy - 1124, kOfs, kCy - 622, kCx}},
      {"landscape270", 2, 1, 1, {622, 0, 1124, kCx - kOfs}},
      {"landscape270_turned", 2, 1, 2, {622, 0, 1124, kCx - kOfs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(TabList({{u"1", kPpsSimplex, u"Tab 2", 2, c.orient}}));
    pdev()->settings.docDMode.oemDev.bLandscape270 = c.landscape270;
    out_.clear();
    Job_GfxResetStateCache(pdev());
    PageSettingRecord rec{};
    rec.nOrientation = c.orientation;
    TabText_DrawTabSheets(pdev(), false, &rec, 1, kPpsSimplex, 1);
    const pxl::Image img = RenderSheet(c.orientation != 1, std::string("tab_") + c.name + ".png");
    const int all = testing::DarkPixels(img, 0, 0, img.width, img.height);
    EXPECT_GT(all, 50);
    EXPECT_EQ(testing::DarkPixels(img, Px(c.tab.left) - 1, Px(c.tab.top) - 1, Px(c.tab.right) + 1,
                                  Px(c.tab.bottom) + 1),
              all);
  }
  pdev()->settings.docDMode.oemDev.bLandscape270 = 0;
}

// The page origin moves to the tab base plus the two margins of the job's
// output paper (the document's paper when the output follows it), in whole
// pixels rounded to the nearest.
TEST_F(TabTextTest, OriginOffsetFromTheOutputPaper) {
  ModelContext* saved = Ctx_Current();
  auto* ctx = static_cast<ModelContext*>(std::calloc(1, sizeof(ModelContext)));
  auto* cap = static_cast<CmnDevCap*>(std::calloc(1, sizeof(CmnDevCap)));
  std::vector<DevCapPaperSize> papers(2);
  std::memset(papers.data(), 0, papers.size() * sizeof papers[0]);
  std::strcpy(papers[0].h.szKeyword, "A4");
  papers[0].h.nValue = 9;
  papers[0].rcMargin[0] = 40;
  papers[0].rcMargin[1] = 7;
  papers[0].rcMargin[2] = 60;
  cap->pPaperSize = papers.data();
  ctx->devCap = cap;
  Ctx_SetCurrent(ctx);
  // Tab base 2159 - 2000 = 159; with the A4 margins 259.  At 600 dpi:
  // 159 -> 375.6 and 259 -> 611.8 pixels.
  Install(TabList({{u"1", kPpsSimplex, u"Tab"}}, 5, 2000));
  struct Case {
    int16_t paper, outPaper;
    double x;
  } const cases[] = {
      {9, 357, 612},  // output paper as the document's
      {9, 356, 612},
      {1, 9, 612},
      {9, 1, 376},    // a paper the model does not list adds nothing
  };
  OEMDEV& o = pdev()->settings.docDMode.oemDev;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outPaper);
    o.nPaperSize = c.paper;
    o.nOutPaperSize = c.outPaper;
    pdev()->tabTextLastNumber = 0;  // tab 1 each time
    out_.clear();
    Draw(kPpsSimplex, 1);
    std::vector<std::vector<double>> origins;
    for (const pxl::Operator& op : Ops())
      if (op.code == pxl::op::SetPageOrigin) origins.push_back(op.Get(pxl::attr::PageOrigin)->v);
    ASSERT_EQ(origins.size(), 4u);  // to the strip and back, to the tab and back
    EXPECT_EQ(origins[0], (std::vector<double>{c.x, 0}));
    EXPECT_EQ(origins[1], (std::vector<double>{-c.x, 0}));
    EXPECT_EQ(origins[2], origins[0]);
  }
  Ctx_SetCurrent(saved);
  std::free(cap);
  std::free(ctx);
}

TEST_F(TabTextTest, LinesStackAcrossTheStrip) {
  Install(TabList({{u"1", kPpsSimplex, u"AB"}, {u"2", kPpsSimplex, u"AB\r\n\r\nCD"}}));
  Draw(kPpsSimplex, 1);
  const RECT one = DarkBox();
  out_.clear();
  Draw(kPpsSimplex, 2);
  const RECT three = DarkBox("tab_lines.png");
  // Turned text: lines follow one another along x; the empty middle line
  // keeps its room.
  EXPECT_GT(three.right - three.left, 2 * (one.right - one.left));
  EXPECT_GE(three.left, Px(kOfs) - 1);
}

TEST_F(TabTextTest, NothingDrawnWithoutTabsOrText) {
  // Zero tabs: the sheet is still written, without a tab text.
  Install(TabList({{u"1", kPpsBlank, u"Text"}}, 0));
  Draw(kPpsBlank, 1, true);
  auto ops = Ops();
  EXPECT_EQ(Count(ops, pxl::op::BeginPage), 1u);
  EXPECT_EQ(Count(ops, pxl::op::EndPage), 1u);
  EXPECT_EQ(Count(ops, pxl::op::PaintPath), 0u);
  // An empty text still takes its tab number.
  out_.clear();
  Install(TabList({{u"1", kPpsBlank, u""}}));
  pdev()->tabTextLastNumber = 2;
  Draw(kPpsBlank, 1, true);
  ops = Ops();
  EXPECT_EQ(Count(ops, pxl::op::BeginPage), 1u);
  EXPECT_EQ(Count(ops, pxl::op::PaintPath), 0u);
  EXPECT_EQ(pdev()->tabTextLastNumber, 3);
}

TEST(TabEntries, LookupByPage) {
  const std::vector<uint8_t> list = TabList({{u"1,3-5", kPpsSimplex, u"A"},
                                             {u"4", kPpsBlank, u"B"},
                                             {u"6-1-2", kPpsSimplex, u"C"},
                                             {u"9", kPpsSimplex, u"D"}});
  uint32_t index = 99;
  EXPECT_NE(Pps_FindEntryForPage(list.data(), 0, 4, &index), nullptr);
  EXPECT_EQ(index, 0u);
  EXPECT_NE(Pps_FindEntryForPage(list.data(), 1, 4, &index), nullptr);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(Pps_FindEntryForPage(list.data(), 0, 2, &index), nullptr);  // stops at the unreadable entry
  EXPECT_EQ(Pps_FindEntryForPage(list.data(), 0, 9, &index), nullptr);
  uint32_t cursor = 0;
  EXPECT_NE(TabText_NextEntry(list.data(), 4, &cursor, kPpsBlank), nullptr);
  EXPECT_EQ(cursor, 1u);
  cursor = 0;
  EXPECT_NE(TabText_NextEntry(list.data(), 4, &cursor, -1), nullptr);
  EXPECT_EQ(cursor, 0u);
}

}  // namespace
}  // namespace vx::render

// The paper geometry and binding rules on a small capability record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "context/model_context.h"
#include "devmode_rules/paper_rules.h"

namespace {

// Installs a five-entry paper table in the static context, because the CmnDevCap_ functions take
// no record and the Paper_ functions are given cap_ directly. The table points into papers_, so
// the vector must not be resized after SetUp. Entries 0 to 3 are filled and the last keeps its
// initial zeros.
class PaperRules : public ::testing::Test {
 protected:
  void SetUp() override {
    papers_.resize(5);
    Paper(0, "A4", 9, 2100, 2970);
    Paper(1, "A3", 8, 2970, 4200);
    // The companion fields must be set after Paper(), which clears the whole entry. That clearing
    // also ends szFormName, since the copy below brings two characters and no terminator.
    papers_[1].bFormComplete = 1;  // A3 folds into A4
    memcpy(papers_[1].szFormName, "A4", 2);
    papers_[1].formValues[0] = 9;
    papers_[1].formValues[1] = 2100;
    papers_[1].formValues[2] = 2970;
    Paper(2, "UserPaper", 256, 900, 1480);
    Paper(3, "Postcard", 43, 1000, 1480);
    papers_[3].valueG = 1;  // fed turned: its binding sides are swapped
    cap_.pPaperSize = papers_.data();
    saved_ = Ctx_Static()->devCap;
    Ctx_Static()->devCap = &cap_;
    memset(&oem_, 0, sizeof oem_);
    oem_.nOrientation = 1;
    oem_.nPaperSize = 9;
    oem_.nOutPaperSize = kOutPaperSameAsIn;
    oem_.nDuplex = 1;
    oem_.nBinding = kBindingAuto;
  }
  // The static context outlives the fixture, so it must not keep a pointer to cap_.
  void TearDown() override { Ctx_Static()->devCap = saved_; }
  void Paper(size_t i, const char* key, LONG id, LONG w, LONG l) {
    DevCapPaperSize& p = papers_[i];
    memset(&p, 0, sizeof p);
    strcpy(p.h.szKeyword, key);
    p.h.nValue = id;
    p.nPaperWidth = w;
    p.nPaperLength = l;
  }
  CmnDevCap cap_{};
  std::vector<DevCapPaperSize> papers_;
  CmnDevCap* saved_ = nullptr;
  OEMDEV oem_;
};

TEST_F(PaperRules, EffectiveOrientation) {
  struct Case {
    BYTE bNup, nNup, bLayout;
    int orientation, want;
  };
  // The orientation under test is the argument; oem_.nOrientation stays 1 throughout. With bNup 1
  // and nNup 1, portrait becomes 2, and adding bLayout turns it back to 1.
  for (const Case& c : {Case{0, 0, 0, 1, 1}, Case{0, 0, 0, 2, 2}, Case{1, 1, 1, 1, 1}, Case{1, 1, 0, 1, 2},
                        Case{1, 5, 0, 1, 1}, Case{1, 6, 1, 1, 1}, Case{1, 7, 0, 2, 2}, Case{0, 0, 1, 1, 2}}) {
    oem_.bNup = c.bNup;
    oem_.nNup = c.nNup;
    oem_.bLayout = c.bLayout;
    EXPECT_EQ(CmnDevCap_GetEffectiveOrientation(c.orientation, &oem_), c.want)
        << int(c.bNup) << "/" << int(c.nNup) << "/" << int(c.bLayout) << "/" << c.orientation;
  }
}

TEST_F(PaperRules, BindingEdges) {
  EXPECT_EQ(CmnDevCap_GetAutoBindingEdge(9, 1, &oem_), kBindingLeft);
  EXPECT_EQ(CmnDevCap_GetAutoBindingEdge(9, 2, &oem_), kBindingTop);
  papers_[0].valueG = 1;  // a paper bound turned
  EXPECT_EQ(CmnDevCap_GetAutoBindingEdge(9, 1, &oem_), kBindingTop);
  EXPECT_EQ(CmnDevCap_GetAutoBindingEdge(0x1003, 1, &oem_), kBindingLeft) << "forms count as user sizes";
  EXPECT_EQ(CmnDevCap_GetAutoBindingEdge(777, 2, &oem_), kBindingLeft) << "unknown papers";
  // Entry 0 is still marked as turned, yet landscape gives the top edge again, as it did before
  // the mark was set.
  oem_.nDuplex = 3;  // booklets laid out by the driver
  EXPECT_EQ(CmnDevCap_GetAutoBindingEdge(9, 2, &oem_), kBindingTop);
  oem_.nBinding = kBindingTop;
  oem_.nOrientation = 2;
  // The argument decides, not oem_.nOrientation, which stays 2 for both calls: a top binding runs
  // along the long side in landscape and along the short side in portrait.
  EXPECT_EQ(CmnDevCap_IsLongEdgeBinding(2, &oem_), 1);
  EXPECT_EQ(CmnDevCap_IsLongEdgeBinding(1, &oem_), 0);
  oem_.nBinding = 2;
  EXPECT_EQ(CmnDevCap_IsLongEdgeBinding(1, &oem_), 1);
}

TEST_F(PaperRules, FoldedPapersAndLimits) {
  EXPECT_EQ(CmnDevCap_GetUserPaperId(9), 8);
  EXPECT_EQ(CmnDevCap_GetUserPaperId(8), 0);
  EXPECT_EQ(CmnDevCap_ResolvePaperSizeId(9, kOutPaperFolded), 8);
  EXPECT_EQ(CmnDevCap_ResolvePaperSizeId(8, kOutPaperFolded), 8) << "nothing folds into A3";
  EXPECT_EQ(CmnDevCap_ResolvePaperSizeId(9, 11), 11);

  FoldedPageGeometry g;
  // The length is one unit more than A3's 4200, and the custom size must still be taken as A3 and
  // give the A4 companion's 2100 x 2970.
  oem_.sizPaper = {2970, 4201};
  ASSERT_EQ(CmnDevCap_GetPaperLimits(256, 0, &oem_, &g), 1);
  EXPECT_EQ(g.width, 2100);
  EXPECT_EQ(g.length, 2970);
  EXPECT_EQ(CmnDevCap_GetPaperLimits(9, 0, &oem_, &g), 0);
  ASSERT_EQ(CmnDevCap_GetPaperLimits(8, 0, &oem_, &g), 1);
  EXPECT_EQ(g.width, 2100);

  oem_.nOutPaperSize = kOutPaperFolded;
  EXPECT_EQ(CmnDevCap_GetFitZoom(&oem_), 100);
  // With no margins the ratios are 2970 * 100 / 2100 = 141 and 4200 * 100 / 2970 = 141 in whole
  // percent, so both sides agree on the zoom.
  oem_.nOutPaperSize = 8;
  papers_[0].rcMargin[0] = papers_[0].rcMargin[2] = 0;
  EXPECT_EQ(CmnDevCap_GetFitZoom(&oem_), 141);  // A4 onto A3
}

TEST_F(PaperRules, EffectiveOrientationOfBookletsAndPosters) {
  // The turns add up: 4-up leaves portrait alone, so bLayout alone makes it 2, whereas 2-up has
  // already turned it and bLayout brings it back to 1. In the N-up class above 5 the odd value 5
  // must come back unchanged, which shows that it isn't mapped to portrait or landscape.
  struct Case {
    BYTE bNup, nNup, bLayout, nDuplex;
    int driverBooklet, orientation, want;
  } cases[] = {
      {1, 1, 0, 1, 0, 1, 2},  // 2-up portrait lies landscape
      {1, 1, 1, 1, 0, 1, 1},  // ... turned back by the layout mode
      {1, 2, 0, 1, 0, 1, 1},  // 4-up
      {1, 2, 1, 1, 0, 1, 2},
      {1, 7, 1, 1, 0, 1, 2},  // poster 2x2 counts as one page a sheet: the layout mode turns it
      {0, 0, 1, 1, 0, 2, 1},  // landscape, layout mode
      {1, 6, 1, 1, 0, 5, 5},  // N-up class above 5: the orientation as given
      {1, 1, 1, 3, 1, 1, 2},  // a driver booklet turns the sheet whatever else
      {0, 0, 0, 4, 1, 2, 1},
      {0, 0, 0, 3, 0, 1, 1},  // a device booklet does not
  };
  for (const Case& c : cases) {
    // Every field that the rule depends on is set in each round, so no case inherits a value from
    // the one before.
    oem_.bNup = c.bNup, oem_.nNup = c.nNup, oem_.bLayout = c.bLayout, oem_.nDuplex = c.nDuplex;
    cap_.bCapBookletPrint = c.driverBooklet;
    EXPECT_EQ(Paper_GetEffectiveOrientation(&cap_, c.orientation, &oem_), c.want)
        << int(c.bNup) << "/" << int(c.nNup) << "/" << int(c.bLayout) << "/" << int(c.nDuplex) << "/" << c.orientation;
  }
  // This is the class for which the table expects the orientation back as given; the layout test
  // reports it as -1 rather than as a turn or no turn.
  oem_.bNup = 1, oem_.nNup = 6;
  EXPECT_EQ(Paper_TestLayoutOrientation(&oem_), -1);
}

TEST_F(PaperRules, AutomaticBindingEdge) {
  // Paper 43 in portrait shows the order of the rules. One-sided it binds at the top because it is
  // fed turned, as a device booklet at the left like an ordinary paper, and as a driver booklet at
  // the top again.
  struct Case {
    int paper, orientation;
    BYTE nDuplex;
    int driverBooklet, want;
  } cases[] = {
      {9, 1, 1, 0, kBindingLeft},   {9, 2, 1, 0, kBindingTop},
      {43, 1, 1, 0, kBindingTop},   {43, 2, 1, 0, kBindingLeft},  // fed turned
      {43, 1, 3, 0, kBindingLeft},  {43, 2, 3, 0, kBindingTop},   // device booklet: whatever the paper
      {43, 1, 3, 1, kBindingTop},                                 // driver booklet: the paper decides
      {0x1002, 1, 1, 0, kBindingLeft},  {515, 2, 1, 0, kBindingTop},  // forms and user papers: entry 256
      {77, 2, 1, 0, kBindingLeft},                                     // unknown paper
  };
  for (const Case& c : cases) {
    oem_.nDuplex = c.nDuplex;
    cap_.bCapBookletPrint = c.driverBooklet;
    EXPECT_EQ(Paper_GetAutoBindingCode(&cap_, c.paper, c.orientation, &oem_), c.want) << c.paper << "/" << c.orientation;
  }
  // Marking the custom size entry flips form 0x1002 in portrait from the left edge, as in the
  // table, to the top.
  papers_[2].valueG = 1;
  EXPECT_EQ(Paper_GetAutoBindingCode(&cap_, 0x1002, 1, &oem_), kBindingTop) << "forms follow the custom size entry";
  papers_[2].h.szKeyword[0] = 0;  // no custom size entry
  EXPECT_EQ(Paper_GetAutoBindingCode(&cap_, 256, 2, &oem_), kBindingLeft);
}

TEST_F(PaperRules, LongEdgeAndDuplexKinds) {
  // Codes 15 and 17 swap their answers when the page turns, while 13 gives 0 in both orientations.
  struct Case {
    BYTE binding;
    int orientation, longEdge;
  } cases[] = {{15, 1, 1}, {15, 2, 0}, {17, 1, 0}, {17, 2, 1}, {13, 1, 0}, {13, 2, 0}, {2, 2, 1}, {12, 1, 1}};
  for (const Case& c : cases) {
    oem_.nBinding = c.binding;
    oem_.nOrientation = static_cast<BYTE>(c.orientation);
    EXPECT_EQ(Paper_IsLongEdgeBinding(&cap_, c.orientation, &oem_), c.longEdge) << int(c.binding);
    // Under duplex value 2 the long and short edge answers must be complementary, so a binding
    // that isn't long edge, such as 13, counts as short edge. The booklet test stays 0 until the
    // duplex value is 3.
    oem_.nDuplex = 2;
    EXPECT_EQ(Paper_IsDuplexLongEdge(&cap_, c.orientation, &oem_), c.longEdge);
    EXPECT_EQ(Paper_IsDuplexShortEdge(&cap_, c.orientation, &oem_), 1 - c.longEdge);
    EXPECT_EQ(Paper_IsBookletLongEdge(&cap_, c.orientation, &oem_), 0);
    oem_.nDuplex = 3;
    EXPECT_EQ(Paper_IsBookletLongEdge(&cap_, c.orientation, &oem_), c.longEdge);
    // Puts the one-sided value back, so that the next round's plain long edge check starts from
    // the same state as the first.
    oem_.nDuplex = 1;
  }
}

TEST_F(PaperRules, OutputPaperAndItsSize) {
  memcpy(papers_[1].szFormName, "a4", 2);  // companion keywords compare without case
  EXPECT_EQ(Paper_GetOutputPaperId(&cap_, 9, kOutPaperFolded), 8) << "the paper whose companion is A4";
  EXPECT_EQ(Paper_GetOutputPaperId(&cap_, 43, kOutPaperFolded), 43) << "no companion: the paper itself";
  EXPECT_EQ(Paper_GetOutputPaperId(&cap_, 9, kOutPaperSameAsIn), 9);
  EXPECT_EQ(Paper_GetOutputPaperId(&cap_, 9, 13), 13);

  int32_t size[2] = {};
  // A user size has no companion in the table, so its folded output is computed: the old length
  // 1500 becomes the width and twice the width, 2 * 1000 = 2000, becomes the length.
  oem_.nPaperSize = kPaperUserSize;
  oem_.nOutPaperSize = kOutPaperFolded;
  oem_.sizInUserDefPaperMM = {1000, 1500};
  ASSERT_EQ(Paper_GetOutputPaperSize(&cap_, &oem_, size), 1);
  EXPECT_EQ(size[0], 1500);
  EXPECT_EQ(size[1], 2000);

  const char* keyword = nullptr;
  int16_t id = 0;
  PaperSizeInfo info{};
  // For A3 the call describes the companion, not A3 itself: the keyword comes from szFormName,
  // hence the lower case, and the id and size come from formValues.
  ASSERT_EQ(Paper_GetSizeInfo(&cap_, 8, 0, &oem_, &keyword, &id, &info, nullptr), 1);
  EXPECT_STREQ(keyword, "a4");
  EXPECT_EQ(id, 9);
  EXPECT_EQ(info.width, 2100);
  EXPECT_EQ(info.length, 2970);
  EXPECT_EQ(Paper_GetSizeInfo(&cap_, 9, 0, &oem_, &keyword, &id, &info, nullptr), 0) << "A4 has no companion";
  // A failed call must also clear the keyword, which still pointed at the previous result.
  EXPECT_EQ(keyword, nullptr);
}

TEST_F(PaperRules, FitZoom) {
  papers_[0].rcMargin[0] = papers_[0].rcMargin[2] = 50;
  papers_[1].rcMargin[0] = papers_[1].rcMargin[2] = 50;
  papers_[1].rcMargin[1] = papers_[1].rcMargin[3] = 0;
  oem_.nOutPaperSize = 8;  // A4 onto A3, equal margins
  // The width gives 2870 * 100 / 2000 = 143 and the length 420000 / 2970 = 141. The smaller one
  // wins so that both sides fit, and the check allows one percent for rounding.
  const int want = std::min((2970 - 100) * 100 / (2100 - 100), (4200 - 0) * 100 / 2970);
  EXPECT_NEAR(Paper_GetFitZoom(&cap_, nullptr, &oem_), want, 1);
  oem_.nOutPaperSize = kOutPaperFolded;
  EXPECT_EQ(Paper_GetFitZoom(&cap_, nullptr, &oem_), 100);
  oem_.nOutPaperSize = 77;  // unknown
  EXPECT_EQ(Paper_GetFitZoom(&cap_, nullptr, &oem_), 100);
}

TEST_F(PaperRules, TraysMediaAndSlots) {
  // The ten slots hold trays 257 to 266, so tray 259 is index 2 and index 10, one past the end,
  // means not found. The media types 33, 44 and 55 differ so that each result shows which field it
  // came from.
  for (int i = 0; i < 10; ++i) oem_.PTInfoEach[i].nValue = 257 + i;
  oem_.PTInfoEach[2].nPaperType2 = 33;
  oem_.PTInfoAuto.nPaperType2 = 44;
  oem_.nMediaType = 55;
  EXPECT_EQ(Tray_GetSlotIndex(&cap_, 259, &oem_), 2);
  EXPECT_EQ(Tray_GetSlotIndex(&cap_, 4, &oem_), 10) << "a tray in no slot";
  EXPECT_EQ(Tray_GetMediaType(&cap_, 259, &oem_), 33);
  EXPECT_EQ(Tray_GetMediaType(&cap_, 4, &oem_), 0);
  // Tray 0x7FFF stands for the source chosen in the private part: it resolves to 259, then to slot
  // 2 and its media type 33.
  oem_.nDefaultSource = 259;
  EXPECT_EQ(Tray_GetMediaType(&cap_, 0x7FFF, &oem_), 33);
  EXPECT_EQ(Tray_GetMediaType(&cap_, 7, &oem_), 55) << "automatic tray without detailed media types";
  // The same tray 7 now takes its type from PTInfoAuto instead of nMediaType.
  cap_.bCapMediaTypeDetail = 1;
  EXPECT_EQ(Tray_GetMediaType(&cap_, 7, &oem_), 44);
}

}  // namespace

// The paper geometry and binding rules on a small capability record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "context/model_context.h"
#include "devmode_rules/paper_rules.h"

namespace {

class PaperRules : public ::testing::Test {
 protected:
  void SetUp() override {
    papers_.resize(4);
    Paper(0, "A4", 9, 2100, 2970);
    Paper(1, "A3", 8, 2970, 4200);
    papers_[1].bFormComplete = 1;  // A3 folds into A4
    memcpy(papers_[1].szFormName, "A4", 2);
    papers_[1].formValues[0] = 9;
    papers_[1].formValues[1] = 2100;
    papers_[1].formValues[2] = 2970;
    Paper(2, "UserPaper", 256, 900, 1480);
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
  oem_.nDuplex = 3;  // booklets laid out by the driver
  EXPECT_EQ(CmnDevCap_GetAutoBindingEdge(9, 2, &oem_), kBindingTop);
  oem_.nBinding = kBindingTop;
  oem_.nOrientation = 2;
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
  oem_.sizPaper = {2970, 4201};
  ASSERT_EQ(CmnDevCap_GetPaperLimits(256, 0, &oem_, &g), 1);
  EXPECT_EQ(g.width, 2100);
  EXPECT_EQ(g.length, 2970);
  EXPECT_EQ(CmnDevCap_GetPaperLimits(9, 0, &oem_, &g), 0);
  ASSERT_EQ(CmnDevCap_GetPaperLimits(8, 0, &oem_, &g), 1);
  EXPECT_EQ(g.width, 2100);

  oem_.nOutPaperSize = kOutPaperFolded;
  EXPECT_EQ(CmnDevCap_GetFitZoom(&oem_), 100);
  oem_.nOutPaperSize = 8;
  papers_[0].rcMargin[0] = papers_[0].rcMargin[2] = 0;
  EXPECT_EQ(CmnDevCap_GetFitZoom(&oem_), 141);  // A4 onto A3
}

}  // namespace

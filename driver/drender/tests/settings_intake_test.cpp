// The job's settings from an application's DEVMODE over a model built in the
// test: the duplex request against booklets, perfect binding and the
// model's kind of binding, and an output paper that cannot follow the input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "pdev_settings.h"
#include "records/devmode.h"

namespace vx::render {
namespace {

class SettingsIntake : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Ctx_Current();
    ctx_ = static_cast<ModelContext*>(std::calloc(1, sizeof(ModelContext)));
    cap_ = static_cast<CmnDevCap*>(std::calloc(1, sizeof(CmnDevCap)));
    // Three papers in four elements: the zeroed last one ends the table. The output table below is
    // closed the same way and lacks A5, so A5 can be fed but not put out.
    papers_.resize(4);
    std::memset(papers_.data(), 0, papers_.size() * sizeof(DevCapPaperSize));
    Paper(0, "A3", 8, 2970, 4200);
    Paper(1, "A4", 9, 2100, 2970);
    Paper(2, "A5", 11, 1480, 2100);
    outPapers_.resize(3);
    std::memset(outPapers_.data(), 0, outPapers_.size() * sizeof(DevCapOutPaperSize));
    std::strcpy(outPapers_[0].h.szKeyword, "A3");
    outPapers_[0].h.nValue = 8;
    std::strcpy(outPapers_[1].h.szKeyword, "A4");
    outPapers_[1].h.nValue = 9;
    cap_->pPaperSize = papers_.data();
    cap_->pOutPaperSize = outPapers_.data();
    cap_->wCopiesMax = 999;
    ctx_->devCap = cap_;
    // The paper that takes over when the output cannot follow the input, here A4.
    ctx_->defaultPaper.paperId = 9;
    Ctx_SetCurrent(ctx_);
    work_ = std::make_unique<WorkDevMode>();
    std::memset(work_.get(), 0, sizeof(WorkDevMode));
    OEMDEV& s = work_->docDMode.oemDev;
    // The starting job is one-sided A4 portrait at 100 %, with 357 as the output size that follows
    // the input. Lengths are in tenths of a millimetre.
    s.nOrientation = 1;
    s.nPaperSize = 9;
    s.sizPaper = {2100, 2970};
    s.nOutPaperSize = 357;
    s.sizOutPaper = {2100, 2970};
    s.nDuplex = 1;
    s.nScale = 100;
  }
  void TearDown() override {
    Ctx_SetCurrent(saved_);
    std::free(cap_);
    std::free(ctx_);
  }
  // Each side gets a margin of 42, so the printable width of A4 is 2100 - 2 * 42 = 2016.
  void Paper(size_t i, const char* name, int id, int w, int l) {
    std::strcpy(papers_[i].h.szKeyword, name);
    papers_[i].h.nValue = id;
    papers_[i].nPaperWidth = w;
    papers_[i].nPaperLength = l;
    for (LONG& m : papers_[i].rcMargin) m = 42;
  }
  void Merge(const DEVMODEW& dm) { Pdev_MergePublicDevMode(work_.get(), &dm, nullptr, u"Intake"); }
  // A reference into the work record, so tests both prepare settings and read the merged result
  // through it.
  OEMDEV& S() { return work_->docDMode.oemDev; }

  ModelContext* saved_ = nullptr;
  ModelContext* ctx_ = nullptr;
  CmnDevCap* cap_ = nullptr;
  std::vector<DevCapPaperSize> papers_;
  std::vector<DevCapOutPaperSize> outPapers_;
  std::unique_ptr<WorkDevMode> work_;
};

TEST_F(SettingsIntake, DuplexRequestsMeetBookletsAndBindings) {
  struct Case {
    const char* what;
    int bookletByDevice, adhesive, bindingByEdge;  // model switches
    int duplex, binding, perfect, orientation;     // stored settings
    bool askDuplex;
    short dmDuplex, dmOrientation;
    int wantDuplex, wantBinding;
  };
  // Values in the table: duplex 1 is one-sided, 2 two-sided, 3 and 4 are booklets. Binding 14 is
  // automatic, and 15 and 17 are what booklets get in portrait and landscape. With edge-and-side
  // binding the result depends on both edge and orientation: short edge in portrait gives 6, long
  // edge in landscape gives 2.
  const Case cases[] = {
      {"booklet asked one-sided", 0, 0, 0, 3, 15, 0, 1, true, DMDUP_SIMPLEX, 1, 1, 15},
      {"booklet asked two-sided turns to landscape", 0, 0, 0, 3, 15, 0, 1, true, DMDUP_VERTICAL, 2, 3, 17},
      {"booklet asked two-sided stays portrait", 0, 0, 0, 4, 17, 0, 1, true, DMDUP_HORIZONTAL, 1, 4, 15},
      {"booklet without a request follows its own orientation", 0, 0, 0, 3, 15, 0, 2, false, 0, 0, 3, 17},
      {"booklet keeps an automatic binding", 0, 0, 0, 3, 14, 0, 2, false, 0, 0, 3, 14},
      {"perfect binding asked two-sided", 0, 1, 0, 1, 17, 1, 1, true, DMDUP_VERTICAL, 1, 1, 15},
      {"perfect binding off: a plain request", 0, 0, 0, 1, 17, 1, 1, true, DMDUP_VERTICAL, 1, 2, 17},
      {"device booklets keep the booklet", 1, 0, 0, 3, 15, 0, 1, true, DMDUP_SIMPLEX, 1, 3, 15},
      {"edge-and-side binding: short edge in portrait", 0, 0, 1, 1, 0, 0, 1, true, DMDUP_HORIZONTAL, 1, 2, 6},
      {"edge-and-side binding: long edge in landscape", 0, 0, 1, 1, 6, 0, 2, true, DMDUP_VERTICAL, 2, 2, 2},
      {"edge-and-side binding: one-sided keeps the binding", 0, 0, 1, 2, 6, 0, 1, true, DMDUP_SIMPLEX, 1, 1, 6},
      {"automatic binding: short edge in portrait binds at the top", 0, 0, 0, 1, 14, 0, 1, true, DMDUP_HORIZONTAL, 1,
       2, 17},
      {"automatic binding: long edge in portrait stays", 0, 0, 0, 1, 14, 0, 1, true, DMDUP_VERTICAL, 1, 2, 14},
      {"one-sided request", 0, 0, 0, 2, 15, 0, 1, true, DMDUP_SIMPLEX, 1, 1, 15},
  };
  // Merge changes the stored settings, so each round sets every switch and setting that the table
  // varies.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cap_->bCapBookletPrint = c.bookletByDevice;
    cap_->bCapAdhesiveBind = c.adhesive;
    cap_->bCapBindingEdge = c.bindingByEdge;
    S().nDuplex = static_cast<BYTE>(c.duplex);
    S().nBinding = static_cast<BYTE>(c.binding);
    S().bMusenToji = static_cast<BYTE>(c.perfect);
    S().nOrientation = static_cast<BYTE>(c.orientation);
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    // A case without a duplex request still names one field, DM_COPIES, so the merge has an
    // ordinary request to work on.
    dm.dmFields = c.askDuplex ? DM_DUPLEX : DM_COPIES;
    dm.dmCopies = 1;
    dm.dmDuplex = c.dmDuplex;
    // DM_ORIENTATION is not set in dmFields, yet this value matters for a duplex request: the
    // booklet stored as portrait and asked with orientation 2 ends with binding 17. Without a
    // duplex request the stored orientation decides.
    dm.dmOrientation = c.dmOrientation;
    Merge(dm);
    EXPECT_EQ(S().nDuplex, c.wantDuplex);
    EXPECT_EQ(S().nBinding, c.wantBinding);
  }
}

TEST_F(SettingsIntake, PublicDuplexOfThePrivateSettings) {
  struct Case {
    int bindingByEdge, duplex, binding, perfect;
    short want;
  };
  const Case cases[] = {
      {0, 1, 15, 0, DMDUP_SIMPLEX},   {0, 3, 15, 0, DMDUP_VERTICAL},   {0, 5, 15, 1, DMDUP_VERTICAL},
      {1, 1, 15, 1, DMDUP_SIMPLEX},   {0, 2, 15, 0, DMDUP_VERTICAL},   {0, 2, 17, 0, DMDUP_HORIZONTAL},
      {1, 2, 6, 0, DMDUP_HORIZONTAL}, {1, 2, 0, 0, DMDUP_VERTICAL},    {0, 5, 15, 0, DMDUP_HORIZONTAL},
  };
  // Two-sided settings are told apart by their binding: duplex 2 with 15 is DMDUP_VERTICAL, with
  // 17 DMDUP_HORIZONTAL; under edge binding 0 and 6 do the same. Duplex 5 is known only together
  // with perfect binding. Without it the preset DMDUP_HORIZONTAL remains.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bindingByEdge << "/" << c.duplex << "/" << c.binding << "/" << c.perfect);
    cap_->bCapBindingEdge = c.bindingByEdge;
    S().nDuplex = static_cast<BYTE>(c.duplex);
    S().nBinding = static_cast<BYTE>(c.binding);
    S().bMusenToji = static_cast<BYTE>(c.perfect);
    DEVMODEW& pub = work_->docDMode.dmPublic;
    pub.dmFields = DM_DUPLEX;
    pub.dmDuplex = DMDUP_HORIZONTAL;  // what an unknown setting leaves
    Pdev_SyncPublicDevMode(work_.get(), u"Intake");
    EXPECT_EQ(pub.dmDuplex, c.want);
  }
  // Without DM_DUPLEX the field stays as it was.
  work_->docDMode.dmPublic.dmFields = 0;
  // 7 is no DMDUP value, so any write to the field would be noticed.
  work_->docDMode.dmPublic.dmDuplex = 7;
  Pdev_SyncPublicDevMode(work_.get(), u"Intake");
  EXPECT_EQ(work_->docDMode.dmPublic.dmDuplex, 7);
}

TEST_F(SettingsIntake, OutputPaperFollowsOnlyAPaperTheDeviceOutputs) {
  struct Case {
    const char* what;
    int paper, cx, cy, outPaper;
    int scaleAuto;
    int wantOut, wantOutCx, wantScale;
  };
  // The 143 for A5 comes from the printable areas: 2016 / 1396 = 144.4 % in width and 2886 / 2016
  // = 143.2 % in length, and the smaller one counts so that both sides fit. With automatic scaling
  // off, the paper is still replaced but 100 % stays.
  const Case cases[] = {
      {"A3 is an output paper", 8, 2970, 4200, 357, 1, 357, 2100, 100},
      {"A5 is not: the default paper, fitted", 11, 1480, 2100, 357, 1, 9, 2100, 143},
      {"A5 is not: the default paper, scale kept", 11, 1480, 2100, 358, 0, 9, 2100, 100},
      {"a chosen output paper stays", 11, 1480, 2100, 8, 1, 8, 2100, 100},
      {"a custom size the device prints", 256, 1500, 2000, 357, 1, 357, 2100, 100},
  };
  // The two ranges differ in their upper limit, 12000 against 4500. The custom size 1500 x 2000
  // lies inside both.
  cap_->nUserPaperWidthMin = cap_->nUserPaperLengthMin = 900;
  cap_->nUserPaperWidthMax = cap_->nUserPaperLengthMax = 12000;
  cap_->wUserPaperWidthMin = cap_->wUserPaperLengthMin = 900;
  cap_->wUserPaperWidthMax = cap_->wUserPaperLengthMax = 4500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round may have replaced paper and scale, so they are set again before each
    // merge.
    S().nPaperSize = static_cast<SHORT>(c.paper);
    S().sizPaper = {static_cast<SHORT>(c.cx), static_cast<SHORT>(c.cy)};
    S().rcMargin = {42, 42, 42, 42};
    S().nOutPaperSize = static_cast<SHORT>(c.outPaper);
    S().sizOutPaper = {2100, 2970};
    S().bScaleAuto = static_cast<BYTE>(c.scaleAuto);
    S().nScale = 100;
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_COPIES;
    dm.dmCopies = 1;
    Merge(dm);
    EXPECT_EQ(S().nOutPaperSize, c.wantOut);
    EXPECT_EQ(S().sizOutPaper.cx, c.wantOutCx);
    EXPECT_EQ(S().nScale, c.wantScale);
  }
  // A custom size only the large-paper path takes is not an output paper.
  cap_->bCapUseLargeCustomPaper = 1;
  cap_->wUserLargePaperWidthMin = cap_->wUserLargePaperLengthMin = 900;
  cap_->wUserLargePaperWidthMax = cap_->wUserLargePaperLengthMax = 12000;
  S().nPaperSize = 256;
  // A length of 6000 is above the ordinary limit of 4500 and below the large-paper limit of 12000,
  // so only the large-paper range takes this size.
  S().sizPaper = {3000, 6000};
  S().nOutPaperSize = 357;
  S().bScaleAuto = 0;
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  // dmFields is 0 here: the output paper is checked even when the request names no field.
  Merge(dm);
  EXPECT_EQ(S().nOutPaperSize, 9);
}

TEST_F(SettingsIntake, FitScaleOfPrintableAreas) {
  // The job's own rcMargin is still zero, so the margins of 42 in the expected scale come from the
  // paper table.
  S().nPaperSize = 9;
  S().sizPaper = {2100, 2970};
  S().nOutPaperSize = 8;
  S().sizOutPaper = {2970, 4200};
  // Printable A4 into printable A3: 2886 / 2016 = 143.2 %, 4116 / 2886 = 142.6 %, rounded.
  EXPECT_EQ(Pdev_CalcFitScale(S()), 143);
  S().nOutPaperSize = 70;  // not in the table
  EXPECT_EQ(Pdev_CalcFitScale(S()), 0);
  // Back to a known output paper, so that the next 0 can only come from the input width.
  S().nOutPaperSize = 8;
  // 80 - 2 * 42 is negative, and the scale is given as 0 instead of a quotient by that width.
  S().sizPaper = {80, 2970};  // no printable width
  EXPECT_EQ(Pdev_CalcFitScale(S()), 0);
}

}  // namespace
}  // namespace vx::render

// The binding margin that shrinks a page, and the scale and origin a page
// takes on an output paper of the sample model.
#include <gtest/gtest.h>

#include <cstring>

#include "devmode_rules/paper_rules.h"
#include "jobcmd_fixture.h"
#include "jobinfo/geometry.h"
#include "page/layout.h"
#include "pdev_internal.h"
#include "pxl.h"

namespace vx::render {
namespace {

class PageBinding : public jobcmd_test::SampleJob {
 protected:
  // The page origin Job_SetupPlainPage writes.
  std::pair<int, int> PlainPageOrigin() {
    EXPECT_EQ(Pdev_AllocWorkBuffers(pdev()), 1);
    jobcmd_test::Output().clear();
    Job_SetupPlainPage(pdev(), 0);
    const std::string bytes = Written();
    Pdev_FreeWorkBuffers(pdev());
    std::vector<uint8_t> job;
    const char* head = ") HP-PCL XL;2;1;\n";
    job.insert(job.end(), head, head + std::strlen(head));
    const uint8_t session[] = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0x41};
    job.insert(job.end(), session, session + sizeof session);
    job.insert(job.end(), bytes.begin(), bytes.end());
    struct First : pxl::JobVisitor {
      std::pair<int, int> origin{-1, -1};
      bool Op(const pxl::Operator& o) override {
        if (o.code == pxl::op::SetPageOrigin && origin.first < 0) {
          const pxl::Value& v = *o.Get(pxl::attr::PageOrigin);
          origin = {static_cast<int>(v[0]), static_cast<int>(v[1])};
        }
        return true;
      }
    } v;
    pxl::Error err;
    EXPECT_TRUE(pxl::ScanJob(job, v, err, false)) << err.reason;
    return v.origin;
  }
};

TEST_F(PageBinding, AutomaticBindingTakesThePapersEdge) {
  OEMDEV& s = oem();
  s.bBinding = 1;
  s.nBindingMode = 1;
  s.nBindingUp = s.nBindingDown = 20;
  s.bNup = 0;
  auto scaleFor = [&](int16_t binding) {
    s.nBinding = binding;
    return Job_GetBindingScale(pdev());
  };
  const int32_t left = scaleFor(15), top = scaleFor(17), automatic = scaleFor(14);
  // A4 portrait binds on its long (left) edge; a 20 mm margin shrinks the
  // page along that axis, and the top edge shrinks it along the other.
  EXPECT_LT(left, 1000000);
  EXPECT_NE(left, top);
  EXPECT_EQ(automatic, left);
}

// The user scale of a laid-out job is measured against the output paper;
// an output paper that follows the input, or is cut from it, is a custom
// size and keeps 100 %, whatever output size the settings still hold.
TEST_F(PageBinding, LayoutScaleAgainstTheOutputPaper) {
  struct Case {
    const char* what;
    int16_t outPaper;
    int32_t want;
  };
  const Case cases[] = {
      {"A4 pages on A3", 8, 141},
      {"A4 pages on A4", 9, 100},
      {"output follows the input", kOutPaperSameAsIn2, 100},
      {"output cut from the input", kOutPaperFolded, 100},
  };
  OEMDEV& s = oem();
  s.bNup = 1;
  s.nNup = 1;  // 2 up
  s.nPaperSize = 9;
  s.sizPaper = {2100, 2970};
  s.sizOutPaper = {2970, 4200};  // what an earlier A3 choice left
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.nOutPaperSize = c.outPaper;
    EXPECT_EQ(Job_GetLayoutScale(pdev()), c.want);
  }
}

// A page on another paper than its own is centred on the sheet unless the
// output is a custom size: a user-sized page is not custom output by itself.
TEST_F(PageBinding, PlainPageCentredUnlessTheOutputIsACustomSize) {
  OEMDEV& s = oem();
  s.bNup = 0;
  s.bLayout = 0;
  s.bScaleAuto = 1;
  s.nOrientation = 1;
  s.sizPaper = {2100, 2970};

  s.nPaperSize = kPaperUserSize;
  s.sizInUserDefPaperMM = {2100, 2970};
  s.nOutPaperSize = 1;  // Letter
  s.sizOutPaper = {2159, 2794};
  int32_t x, y, w, h;
  Job_GetFitOrigin(pdev(), &x, &y, &w, &h);
  EXPECT_GT(x, 0);
  EXPECT_EQ(PlainPageOrigin(), std::make_pair(x, y));

  PageGeometry doc;
  Job_GetPageGeometryRecord(&doc, nullptr, &s, 1);
  s.nPaperSize = 9;
  s.nOutPaperSize = kOutPaperFolded;
  EXPECT_EQ(PlainPageOrigin(), std::make_pair(doc.originXPx, doc.originYPx));
}

}  // namespace
}  // namespace vx::render

// Several logical pages on one sheet: the cell each page of a sheet takes,
// the cell grid and turn, and the sheets a direct N-up job writes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "job.h"
#include "jobcmd/job_commands.h"
#include "output/out_buffer.h"
#include "page/layout.h"
#include "pdev_internal.h"
#include "pxl.h"
#include "text/download/font_download.h"
#include "text/download/text_state.h"
#include "windows.h"

namespace vx::render {
namespace {

TEST(PageLayout, CellOrderForEveryCountAndDirection) {
  struct Case {
    int32_t type, layout, sheet;
    std::vector<int> want;
  };
  const std::vector<int> in4{0, 1, 2, 3}, in6{0, 1, 2, 3, 4, 5}, in9{0, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<int> in16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const Case cases[] = {
      {1, 0, 2, {0, 1}}, {1, 1, 2, {1, 0}}, {1, 2, 2, {0, 1}}, {1, 3, 2, {1, 0}}, {1, 5, 2, {0, 1}},
      {kBookletLayout, 1, 2, {1, 0}}, {kBookletLayout, 0, 2, {0, 1}}, {kBookletLayout, 3, 1, {1, 0}},
      {2, 0, 1, in4}, {2, 4, 1, in4}, {2, 5, 1, {0, 2, 1, 3}}, {2, 6, 1, {1, 0, 3, 2}}, {2, 7, 2, {1, 3, 0, 2}},
      {3, 0, 1, in6}, {3, 0, 2, in6},
      {3, 5, 1, {0, 2, 4, 1, 3, 5}}, {3, 6, 1, {1, 0, 3, 2, 5, 4}}, {3, 7, 1, {1, 3, 5, 0, 2, 4}},
      {3, 5, 2, {0, 3, 1, 4, 2, 5}}, {3, 6, 2, {2, 1, 0, 5, 4, 3}}, {3, 7, 2, {2, 5, 1, 4, 0, 3}},
      {4, 1, 1, in9}, {4, 5, 1, {0, 3, 6, 1, 4, 7, 2, 5, 8}}, {4, 6, 2, {2, 1, 0, 5, 4, 3, 8, 7, 6}},
      {4, 7, 1, {2, 5, 8, 1, 4, 7, 0, 3, 6}},
      {5, 3, 1, in16}, {5, 5, 1, {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}},
      {5, 6, 1, {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12}},
      {5, 7, 2, {3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12}},
      {0, 5, 1, {}}, {7, 0, 1, {}},  // no layout, poster: no cells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " layout " << c.layout << " sheet " << c.sheet);
    uint8_t order[16];
    std::memset(order, 0xEE, sizeof order);
    ASSERT_EQ(Job_GetCellOrder(c.type, c.layout, c.sheet, order), static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(std::vector<int>(order, order + c.want.size()), c.want);
  }
}

// Booklet sheets: front (two cells) and back (two cells) of each sheet from
// the outside in; a padded 5-page booklet starts with the blank page 8 and
// page 1 on the front of its first sheet.
TEST(PageLayout, BookletImposition) {
  struct Case {
    uint32_t count;
    int32_t order;
    std::vector<int> want;  // record kinds after imposition
  };
  const Case cases[] = {
      {8, 1, {8, 1, 2, 7, 6, 3, 4, 5}},
      {8, 2, {1, 8, 7, 2, 3, 6, 5, 4}},
      {8, 4, {1, 8, 7, 2, 3, 6, 5, 4}},
      {4, 0, {4, 1, 2, 3}},
      {12, 3, {12, 1, 2, 11, 10, 3, 4, 9, 8, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " pages, order " << c.order);
    std::vector<SpooledPageRecord> r(c.count);
    for (uint32_t i = 0; i < c.count; ++i) r[i].kind = static_cast<int32_t>(i + 1);
    ASSERT_EQ(Job_ImposeBooklet(r.data(), c.count, c.order), 1);
    std::vector<int> kinds;
    for (const SpooledPageRecord& x : r) kinds.push_back(x.kind);
    EXPECT_EQ(kinds, c.want);
  }
  // An unpadded count is refused and left as it is.
  std::vector<SpooledPageRecord> r(6);
  for (int i = 0; i < 6; ++i) r[static_cast<size_t>(i)].kind = i + 1;
  EXPECT_EQ(Job_ImposeBooklet(r.data(), 6, 1), 0);
  EXPECT_EQ(r[0].kind, 1);
  EXPECT_EQ(r[5].kind, 6);
}

std::vector<uint8_t>* g_out = nullptr;
BOOL Capture(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
  auto* b = static_cast<uint8_t*>(bytes);
  g_out->insert(g_out->end(), b, b + length);
  *written = length;
  return TRUE;
}

struct Ops : pxl::JobVisitor {
  std::vector<pxl::Operator> ops;
  bool Op(const pxl::Operator& o) override {
    ops.push_back(o);
    return true;
  }
};

// A PDEV of A4 portrait pages at 600 dpi without margins (no model).
class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    g_out = &out_;
    Out_SetPrinterWrite(Capture);
    p_ = std::make_unique<PDEV>();
    std::memset(p_.get(), 0, sizeof(PDEV));
    p_->signature = p_->signature2 = kPdevSignature;
    p_->size = kPdevSize;
    p_->devInfo.outputCapacity = 512;
    p_->devInfo.orientationCode = 1;
    p_->resolution[0] = p_->resolution[1] = 600;
    ASSERT_EQ(Pdev_AllocWorkBuffers(p_.get()), 1);
    OEMDEV& s = oem();
    s.nOrientation = 1;
    s.nResoH = s.nResoV = 600;
    s.sizPaper = {2100, 2970};
    s.nPaperSize = 9;
    s.nCopies = 1;
    s.nScale = 100;
    s.bScaleAuto = 1;
    s.nDuplex = 1;
  }
  void TearDown() override {
    Job_FreeCommandLists(p_.get());
    Pdev_FreeWorkBuffers(p_.get());
    Out_SetPrinterWrite(nullptr);
  }
  OEMDEV& oem() { return p_->settings.docDMode.oemDev; }
  std::vector<pxl::Operator> Written() {
    XL_OutFlush(p_.get());
    std::vector<uint8_t> job;
    const char* head = ") HP-PCL XL;2;1;\n";
    job.insert(job.end(), head, head + std::strlen(head));
    const uint8_t session[] = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0x41};
    job.insert(job.end(), session, session + sizeof session);
    job.insert(job.end(), out_.begin(), out_.end());
    Ops v;
    pxl::Error err;
    EXPECT_TRUE(pxl::ScanJob(job, v, err, false)) << err.reason << " at " << err.offset;
    return v.ops;
  }
  std::unique_ptr<PDEV> p_;
  std::vector<uint8_t> out_;
};

TEST_F(Layout, GridScaleAndTurn) {
  struct Case {
    const char* what;
    uint8_t nup, pageOrientation, sheetOrientation, rotate180, sheetRotate180;
    int32_t columns, rows, cellWidth, cellHeight, scale, rotation;
  };
  // A4 at 600 dpi: 4960 x 7015 dots.
  const Case cases[] = {
      {"4 up, portrait sheet", 2, 1, 1, 0, 0, 2, 2, 2480, 3507, 499900, 0},
      {"2 up, landscape sheet", 1, 2, 2, 0, 0, 2, 1, 3507, 4960, 707000, 0},
      {"2 up, portrait page turned", 1, 1, 2, 0, 0, 2, 1, 3507, 4960, 707000, 90},
      {"6 up, landscape page on a portrait sheet", 3, 2, 1, 0, 0, 2, 3, 2480, 2338, 0, 270},
      {"9 up", 4, 1, 1, 0, 0, 3, 3, 1653, 2338, 333200, 0},
      {"16 up, landscape page", 5, 2, 1, 0, 0, 4, 4, 1240, 1753, 0, 90},
      {"4 up, page rotated 180", 2, 1, 1, 1, 0, 2, 2, 2480, 3507, 499900, 180},
      {"2 up, turned and rotated", 1, 1, 2, 1, 0, 2, 1, 3507, 4960, 707000, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oem().bNup = 1;
    oem().nNup = c.nup;
    oem().nOrientation = c.pageOrientation;
    oem().bRotate180 = c.rotate180;
    p_->layout.sheetOrientation = c.sheetOrientation;
    p_->layout.sheetRotate180 = c.sheetRotate180;
    Job_ComputeCellGrid(p_.get());
    const LayoutState& L = p_->layout;
    EXPECT_EQ(L.columns, c.columns);
    EXPECT_EQ(L.rows, c.rows);
    EXPECT_EQ(L.cellWidth, c.cellWidth);
    EXPECT_EQ(L.cellHeight, c.cellHeight);
    if (c.scale) {
      EXPECT_NEAR(L.scale, c.scale, 1000);
    }
    // The page fits its cell, centred.
    EXPECT_LE(L.scaledWidth, L.cellWidth);
    EXPECT_LE(L.scaledHeight, L.cellHeight);
    EXPECT_EQ(L.centreX, (L.cellWidth - L.scaledWidth) / 2);
    EXPECT_EQ(L.cells[c.columns - 1][0], L.cellWidth * (c.columns - 1));
    if (c.rows > 1) {
      EXPECT_EQ(L.cells[c.columns][1], L.cellHeight);
    }
    EXPECT_EQ(Job_ComputeRotation(p_.get()), c.rotation);
  }
}

TEST_F(Layout, SheetOrientations) {
  struct Case {
    uint8_t nup, orientation;
    int32_t layoutOrientation, sheetOrientation;
  };
  const Case cases[] = {{0, 1, 1, 1}, {0, 2, 2, 2}, {1, 1, 2, 2}, {1, 2, 1, 1}, {2, 1, 1, 1},
                        {2, 2, 2, 2}, {3, 1, 2, 2}, {4, 2, 2, 2}, {5, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.nup) << "/" << int(c.orientation));
    oem().bNup = c.nup != 0;
    oem().nNup = c.nup;
    oem().nOrientation = c.orientation;
    EXPECT_EQ(Job_GetLayoutOrientation(p_.get()), c.layoutOrientation);
    EXPECT_EQ(Job_GetSheetOrientation(p_.get()), c.sheetOrientation);
  }
}

// Six pages 4 up: two sheets, the second closed at job end with two of its
// four cells used; each page's origin is its cell's, in the order chosen.
TEST_F(Layout, DirectFourUpJobFillsCellsAndClosesThePartSheet) {
  oem().bNup = 1;
  oem().nNup = 2;
  oem().nPageLayout = 5;  // down, then across
  oem().bNupBorder_ui = 1;
  oem().bPageBorder = 2;
  for (int page = 0; page < 6; ++page) {
    Job_StartPage(p_.get());
    Job_EndPage(p_.get());
  }
  EXPECT_EQ(p_->job.sheetOpen, 1);
  Job_EndJob(p_.get());
  EXPECT_EQ(p_->job.sheetOpen, 0);
  EXPECT_EQ(p_->logicalPage, 0);

  const std::vector<pxl::Operator> ops = Written();
  int begins = 0, ends = 0, rectangles = 0, paints = 0;
  std::vector<std::pair<int, int>> origins;
  for (size_t i = 0; i < ops.size(); ++i) {
    const pxl::Operator& o = ops[i];
    if (o.code == pxl::op::BeginPage) ++begins;
    if (o.code == pxl::op::EndPage) ++ends;
    if (o.code == pxl::op::Rectangle) ++rectangles;
    if (o.code == pxl::op::PaintPath) ++paints;
    // The first SetPageOrigin after a page's scale reset places the cell.
    if (o.code == pxl::op::SetPageOrigin && i > 0 &&
        (ops[i - 1].code == pxl::op::BeginPage || ops[i - 1].code == pxl::op::SetPageScale)) {
      const pxl::Value* v = o.Get(pxl::attr::PageOrigin);
      ASSERT_NE(v, nullptr);
      origins.emplace_back(static_cast<int>((*v)[0]), static_cast<int>((*v)[1]));
    }
  }
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(rectangles, 0);  // inner edges only
  EXPECT_EQ(paints, 6);
  const LayoutState& L = p_->layout;
  const int cx = L.centreX, cy = L.centreY, w = L.cellWidth, h = L.cellHeight;
  const std::vector<std::pair<int, int>> want{{cx, cy}, {cx, h + cy}, {w + cx, cy}, {w + cx, h + cy},
                                              {cx, cy}, {cx, h + cy}};
  EXPECT_EQ(origins, want);
  // The settings keep their page orientation after the job.
  EXPECT_EQ(oem().nOrientation, 1);
}

// The later pages of a sheet are shifted with the binding the sheet began
// with, whatever their own settings say; the settings keep their own.
TEST_F(Layout, LaterPagesOfASheetTakeItsBindingShift) {
  oem().bNup = 1;
  oem().nNup = 1;  // 2 up
  oem().bBinding = 1;
  oem().nBinding = 0;      // left edge
  oem().nBindingUp = 10;   // mm: 237 dots at 600 dpi
  Job_StartPage(p_.get());
  Job_EndPage(p_.get());
  oem().bBinding = 0;
  oem().nBindingUp = 0;
  Job_StartPage(p_.get());
  Job_EndPage(p_.get());
  Job_EndJob(p_.get());
  EXPECT_EQ(oem().bBinding, 0);
  EXPECT_EQ(oem().nBindingUp, 0);

  std::vector<std::pair<int, int>> origins;
  const std::vector<pxl::Operator> ops = Written();
  for (size_t i = 1; i < ops.size(); ++i)
    if (ops[i].code == pxl::op::SetPageOrigin &&
        (ops[i - 1].code == pxl::op::BeginPage || ops[i - 1].code == pxl::op::SetPageScale)) {
      const pxl::Value& v = *ops[i].Get(pxl::attr::PageOrigin);
      origins.emplace_back(static_cast<int>(v[0]), static_cast<int>(v[1]));
    }
  // Both cells of the sheet (one above the other) moved right by the margin.
  const LayoutState& L = p_->layout;
  const std::vector<std::pair<int, int>> want{{L.centreX + 237, L.centreY},
                                              {L.centreX + 237, L.cellHeight + L.centreY}};
  EXPECT_EQ(origins, want);
}

// A 2-up job of portrait pages prints on landscape sheets; the settings
// hold the sheet's orientation while the job runs.  A 10 mm binding margin
// on the left edge shrinks the 297 mm wide sheet's content to 287 mm.
TEST_F(Layout, BindingScaleOnTheSheetOfATurnedLayout) {
  oem().bNup = 1;
  oem().nNup = 1;  // 2 up
  oem().nOrientation = 2;
  p_->layout.sheetOrientation = 2;
  p_->layout.pagesPerSheet = 2;
  oem().bBinding = 1;
  oem().nBindingMode = 1;
  oem().nBinding = 0;
  oem().nBindingUp = 10;
  EXPECT_EQ(Job_GetBindingScale(p_.get()), 966330);
  int32_t sx, sy;
  Job_GetFitScale(p_.get(), &sx, &sy);
  EXPECT_EQ(sx, 1000000);
}

// An N-up value outside the table lays out one page per sheet in cell 0;
// it does not take the booklet's cell order.
TEST_F(Layout, UnknownNUpValueKeepsCellZero) {
  oem().bNup = 1;
  oem().nNup = 6;
  oem().nPageLayout = 1;
  p_->layout.cells[1][0] = p_->layout.cells[1][1] = 3000;  // left by an earlier sheet
  Job_StartPage(p_.get());
  Job_EndPage(p_.get());
  Job_EndJob(p_.get());
  const std::vector<pxl::Operator> ops = Written();
  for (size_t i = 1; i < ops.size(); ++i)
    if (ops[i].code == pxl::op::SetPageOrigin && ops[i - 1].code == pxl::op::BeginPage) {
      const pxl::Value& v = *ops[i].Get(pxl::attr::PageOrigin);
      EXPECT_EQ(static_cast<int>(v[0]), p_->layout.centreX);
      EXPECT_EQ(static_cast<int>(v[1]), p_->layout.centreY);
      return;
    }
  ADD_FAILURE() << "no cell placed";
}

// A page closes with its drawing state forgotten, a plain page as a layout
// sheet does: with fonts sent page by page, the page's fonts leave the printer.
TEST_F(Layout, EveryClosedSheetForgetsThePagesFonts) {
  for (const uint8_t nup : {0, 1}) {
    SCOPED_TRACE(nup ? "2 up" : "plain");
    oem().bNup = nup != 0;
    oem().nNup = nup;
    oem().nFontDownLoad = 2;
    p_->logicalPage = 0;
    for (int page = 0; page < (nup ? 2 : 1); ++page) {
      Job_StartPage(p_.get());
      ASSERT_TRUE(Txt_AddFontRecord(p_.get(), "BP1Sans", static_cast<uint32_t>(page + 1), 0, 0, kNoFont, true));
      Job_EndPage(p_.get());
      EXPECT_TRUE(Txt_State(p_.get())->fonts.empty());
    }
    EXPECT_EQ(p_->job.sheetOpen, 0);
  }
  Txt_FreeState(p_.get());
}

TEST_F(Layout, FullBorderAndSecondSheetAfterFullFirst) {
  oem().bNup = 1;
  oem().nNup = 1;  // 2 up
  oem().bNupBorder_ui = 1;
  oem().bPageBorder = 1;
  for (int page = 0; page < 4; ++page) {
    Job_StartPage(p_.get());
    Job_EndPage(p_.get());
  }
  EXPECT_EQ(p_->job.sheetOpen, 0);  // both sheets full
  Job_EndJob(p_.get());
  int begins = 0, ends = 0, rectangles = 0;
  for (const pxl::Operator& o : Written()) {
    begins += o.code == pxl::op::BeginPage;
    ends += o.code == pxl::op::EndPage;
    rectangles += o.code == pxl::op::Rectangle;
  }
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(rectangles, 4);
}

}  // namespace
}  // namespace vx::render

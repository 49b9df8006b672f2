// BeginPage and EndPage of a job without model records: what every page
// states, what is left out when it did not change, and how sides count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "output/out_buffer.h"
#include "page/page_ops.h"
#include "pdev_internal.h"
#include "pxl.h"
#include "windows.h"

namespace vx::render {
namespace {

std::vector<uint8_t>* g_out = nullptr;
BOOL Capture(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
  auto* b = static_cast<uint8_t*>(bytes);
  g_out->insert(g_out->end(), b, b + length);
  *written = length;
  return TRUE;
}

struct Pages : pxl::JobVisitor {
  std::vector<pxl::Operator> ops;
  bool Op(const pxl::Operator& o) override {
    if (o.code == pxl::op::BeginPage || o.code == pxl::op::EndPage) ops.push_back(o);
    return true;
  }
};

class PageOps : public ::testing::Test {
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
    OEMDEV& s = p_->settings.docDMode.oemDev;
    s.nOrientation = 1;
    s.nResoH = s.nResoV = 600;
    s.sizPaper = {2100, 2970};
    s.nPaperSize = 9;
    s.nOutPaperSize = 357;
    s.nDefaultSource = 7;
    s.nCopies = 3;
    s.nScale = 100;
    s.nDuplex = 1;
  }
  void TearDown() override {
    Pdev_FreeWorkBuffers(p_.get());
    Out_SetPrinterWrite(nullptr);
  }
  // The BeginPage/EndPage operators written so far, read back.
  std::vector<pxl::Operator> Written() {
    XL_OutFlush(p_.get());
    std::vector<uint8_t> job;
    const char* head = ") HP-PCL XL;2;1;\n";
    job.insert(job.end(), head, head + std::strlen(head));
    const uint8_t session[] = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0x41};
    job.insert(job.end(), session, session + sizeof session);
    job.insert(job.end(), out_.begin(), out_.end());
    Pages v;
    pxl::Error err;
    EXPECT_TRUE(pxl::ScanJob(job, v, err, false)) << err.reason << " at " << err.offset;
    return v.ops;
  }
  std::unique_ptr<PDEV> p_;
  std::vector<uint8_t> out_;
};

TEST_F(PageOps, FirstPageStatesItsMediaLaterPagesOnlyChanges) {
  OEMDEV& s = p_->settings.docDMode.oemDev;
  XL_BeginPageCurrent(p_.get());
  XL_EndPage(p_.get(), 3);
  XL_BeginPageCurrent(p_.get());  // same source: no MediaSource
  XL_EndPage(p_.get(), 3);
  s.nOrientation = 2;
  s.nDefaultSource = 8;
  s.bRotate180 = 1;
  XL_BeginPageCurrent(p_.get());
  XL_EndPage(p_.get(), 1);
  auto ops = Written();
  ASSERT_EQ(ops.size(), 6u);
  // Without a model record the source is eAutoSelect and the size 50.
  ASSERT_NE(ops[0].Get(pxl::attr::MediaSource), nullptr);
  EXPECT_EQ((*ops[0].Get(pxl::attr::MediaSource))[0], 1);
  EXPECT_EQ((*ops[0].Get(pxl::attr::MediaSize))[0], 50);
  EXPECT_EQ((*ops[0].Get(pxl::attr::Orientation))[0], 0);
  EXPECT_EQ(ops[2].Get(pxl::attr::MediaSource), nullptr);
  EXPECT_NE(ops[4].Get(pxl::attr::MediaSource), nullptr);
  EXPECT_EQ((*ops[4].Get(pxl::attr::Orientation))[0], 3);  // landscape turned by 180 degrees
  EXPECT_EQ(ops[0].Get(pxl::attr::MediaType), nullptr);
  EXPECT_EQ(ops[0].Get(pxl::attr::SimplexPageMode), nullptr);  // no duplex record, no duplex attribute
  EXPECT_EQ((*ops[1].Get(pxl::attr::PageCopies))[0], 3);
  EXPECT_EQ((*ops[5].Get(pxl::attr::PageCopies))[0], 1);
}

TEST_F(PageOps, SidesCountSheetsAndTheHeaderOverrideWinsAtEndPage) {
  OEMDEV& s = p_->settings.docDMode.oemDev;
  // One-sided pages end their sheet: 2 from an even count, 3 from an odd one.
  XL_BeginPageCurrent(p_.get());
  XL_EndPage(p_.get(), 2);
  EXPECT_EQ(p_->pageSide, 2u);
  EXPECT_EQ(p_->job.printedSides, 4u);
  p_->pageSide = 3;
  XL_BeginPageCurrent(p_.get());
  XL_EndPage(p_.get(), 1);
  EXPECT_EQ(p_->pageSide, 6u);
  // Two-sided pages count one side each.
  s.nDuplex = 2;
  XL_BeginPageCurrent(p_.get());
  XL_EndPage(p_.get(), 1);
  EXPECT_EQ(p_->pageSide, 7u);
  p_->job.copiesOverride = 9;
  XL_BeginPageCurrent(p_.get());
  XL_EndPage(p_.get(), 1);
  auto ops = Written();
  ASSERT_EQ(ops.size(), 8u);
  EXPECT_EQ((*ops[7].Get(pxl::attr::PageCopies))[0], 9);
  XL_ResetPageMemory(p_.get());
  EXPECT_EQ(p_->pageSide, 0u);
  EXPECT_EQ(p_->job.printedSides, 0u);
}

// A sheet the per-page list puts on tab paper asks for the model's tab paper
// record; the other sheets keep their own paper.
TEST_F(PageOps, TabSheetsTakeTheTabPaperRecord) {
  OEMDEV& s = p_->settings.docDMode.oemDev;
  s.CoverMFP.bUsePerPageSet = 1;
  std::vector<uint8_t> list(82 + 2 * 578, 0);
  const uint32_t count = 2, tabPaper = 9;
  std::memcpy(list.data() + 34, &count, 4);
  std::memcpy(list.data() + 46, &tabPaper, 4);
  auto entry = [&](int i, const char16_t* pages, uint32_t type, const char16_t* text) {
    uint8_t* e = list.data() + 82 + 578 * i;
    std::memcpy(e, pages, std::char_traits<char16_t>::length(pages) * 2);
    std::memcpy(e + 66, &type, 4);
    const uint32_t one = 1;
    std::memcpy(e + 82, &one, 4);
    std::memcpy(e + 86, text, std::char_traits<char16_t>::length(text) * 2);
  };
  entry(0, u" 2-4", 1, u"");     // the second sheet is a tab sheet
  entry(1, u"3", 4, u"Index");  // an inserted tab sheet, only while tabs are drawn
  uint8_t* entries = list.data() + 82;
  std::memcpy(list.data() + 38, &entries, sizeof entries);
  p_->perPageList = list.data();
  static BeginPageOptionRecord sizes[2];
  std::strcpy(sizes[0].szName, "A4Tab");
  std::strcpy(sizes[0].szValue, "12");
  auto find = [](const char* name, PDEV*) -> const BeginPageOptionRecord* {
    return std::strcmp(name, "BP_OutPaperSize") == 0 ? sizes : nullptr;
  };
  struct Case {
    uint32_t side;
    uint32_t tabMode;
    int size;
  } cases[] = {{0, 0, 50}, {2, 0, 12}, {4, 0, 50}, {4, 1, 12}};
  PageSettingRecord rec;
  Job_BuildPageRecord(p_.get(), &rec);
  for (const Case& c : cases) {
    p_->pageSide = c.side;
    p_->tabMode = c.tabMode;
    XL_BeginPageWith(p_.get(), &rec, find);
    XL_EndPage(p_.get(), 1);
  }
  // Without the switch the list is not consulted.
  s.CoverMFP.bUsePerPageSet = 0;
  p_->pageSide = 2;
  XL_BeginPageWith(p_.get(), &rec, find);
  XL_EndPage(p_.get(), 1);
  p_->perPageList = nullptr;
  const auto ops = Written();
  ASSERT_EQ(ops.size(), 10u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*ops[2 * i].Get(pxl::attr::MediaSize))[0], cases[i].size) << i;
  EXPECT_EQ((*ops[8].Get(pxl::attr::MediaSize))[0], 50);
}

TEST(PageNames, EnumerationTables) {
  EXPECT_EQ(XL_MediaSizeValue("eA4Paper"), 2);
  EXPECT_EQ(XL_MediaSizeValue("e12x18inchPaper"), 246);
  EXPECT_EQ(XL_MediaSizeValue("eA4paper"), -1);  // names match exactly
  EXPECT_EQ(XL_MediaSourceValue("eLowerCassette"), 5);
  EXPECT_EQ(XL_MediaSourceValue("eTray5"), 255);
  EXPECT_EQ(XL_MediaSourceValue("eTray6"), -1);
  BeginPageOptionRecord recs[3]{};
  std::memcpy(recs[0].szName, "A4", 2);
  std::memset(recs[1].szName, 'X', sizeof recs[1].szName);  // a name filling its field
  EXPECT_EQ(XL_FindEnumName(recs, "A4"), 0);
  EXPECT_EQ(XL_FindEnumName(recs, std::string(32, 'X').c_str()), 1);
  EXPECT_EQ(XL_FindEnumName(recs, "a4"), -1);
  EXPECT_EQ(XL_FindEnumName(nullptr, "A4"), -1);
}

}  // namespace
}  // namespace vx::render

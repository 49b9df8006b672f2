// BeginPage from the model's "BeginPage" records: numbers, enumeration
// names, names the tables lack and vendor-unique sequences, per attribute.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "job.h"
#include "jobcmd/job_commands.h"
#include "output/out_buffer.h"
#include "page/page_ops.h"
#include "pdev_internal.h"
#include "pxl.h"
#include "windows.h"

namespace vx::render {
namespace {

// The write callback has no parameter for user data, so the target buffer reaches it through this
// pointer. SetUp aims it at the running test's out_, which has to happen before anything is
// flushed.
std::vector<uint8_t>* g_out = nullptr;
// Appends the bytes to the test's buffer and reports the full length as written, so the caller
// sees each write as complete.
BOOL Capture(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
  auto* b = static_cast<uint8_t*>(bytes);
  g_out->insert(g_out->end(), b, b + length);
  *written = length;
  return TRUE;
}

// The records of each entry, as the model's command lists would hold them.
std::map<std::string, std::vector<BeginPageOptionRecord>> g_entries;
// Passed to XL_BeginPageWith as its record lookup. An entry without a list gives nullptr, which is
// how a model without that entry is played. The pointer leads into g_entries and goes stale once
// SetEntry replaces the entry or a test erases it.
const BeginPageOptionRecord* Find(const char* name, PDEV*) {
  auto it = g_entries.find(name);
  return it == g_entries.end() ? nullptr : it->second.data();
}
void SetEntry(const std::string& entry, const std::vector<std::pair<std::string, std::string>>& records) {
  // One record more than was given: the reader gets a bare pointer without a count, so the zeroed
  // last record marks the end of the list.
  std::vector<BeginPageOptionRecord> list(records.size() + 1);
  for (size_t i = 0; i < records.size(); ++i) {
    std::memset(&list[i], 0, sizeof list[i]);
    // The copies stop at 32 and 512 bytes and add no terminator. Shorter texts end in the zeros of
    // the memset above; a name of exactly 32 bytes would fill its field with no closing zero.
    std::memcpy(list[i].szName, records[i].first.data(), std::min<size_t>(records[i].first.size(), 32));
    std::memcpy(list[i].szValue, records[i].second.data(), std::min<size_t>(records[i].second.size(), 512));
  }
  std::memset(&list.back(), 0, sizeof list.back());
  g_entries[entry] = std::move(list);
}

// Builds a capability table from keyword and value pairs. The keyword links the two halves of a
// lookup: a setting of 258 finds "Tray2" here, and "Tray2" then names the record in BP_InTray. As
// with the records, a zeroed element closes the table.
template <typename T>
std::vector<T> List(const std::vector<std::pair<const char*, int>>& items) {
  std::vector<T> v(items.size() + 1);
  for (size_t i = 0; i < items.size(); ++i) {
    std::memset(&v[i], 0, sizeof v[i]);
    std::strncpy(v[i].h.szKeyword, items[i].first, sizeof v[i].h.szKeyword - 1);
    v[i].h.nValue = items[i].second;
  }
  std::memset(&v.back(), 0, sizeof v.back());
  return v;
}

// Collects the operators in stream order, so the last element is BeginPage when a page has been
// written up to that point.
struct Written : pxl::JobVisitor {
  std::vector<pxl::Operator> ops;
  bool Op(const pxl::Operator& o) override {
    ops.push_back(o);
    return true;
  }
};

class PageRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    g_out = &out_;
    Out_SetPrinterWrite(Capture);
    saved_ = Ctx_Current();
    // The context and the capabilities start zeroed, so a switch or table that a test does not set
    // reads as off or null. No output paper table is set here, which the default paper test relies
    // on.
    ctx_ = static_cast<ModelContext*>(std::calloc(1, sizeof(ModelContext)));
    cap_ = static_cast<CmnDevCap*>(std::calloc(1, sizeof(CmnDevCap)));
    trays_ = List<DevCapInTray>({{"Auto", 7}, {"Tray1", 257}, {"Tray2", 258}, {"Tray3", 259}, {"Bypass", 260}});
    papers_ = List<DevCapPaperSize>({{"A4", 9}, {"Letter", 1}, {"Odd", 70}, {"UserPaper", 256}});
    media_ = List<DevCapMediaType>({{"Plain", 257}, {"Thick", 258}, {"Label", 259}});
    cap_->pInTray = trays_.data();
    cap_->pPaperSize = papers_.data();
    cap_->pMediaType2 = media_.data();
    ctx_->devCap = cap_;
    Ctx_SetCurrent(ctx_);
    p_ = std::make_unique<PDEV>();
    std::memset(p_.get(), 0, sizeof(PDEV));
    p_->signature = p_->signature2 = kPdevSignature;
    p_->size = kPdevSize;
    // The capacity is set before the work buffers are allocated.
    p_->devInfo.outputCapacity = 512;
    ASSERT_EQ(Pdev_AllocWorkBuffers(p_.get()), 1);
    SetEntry("BP_InTray", {{"Auto", "eAutoSelect"},
                           {"Tray1", "4"},
                           {"Tray2", "eLowerCassette"},
                           {"Tray3", "eNoSuchTray"},
                           {"Bypass", "VDU/200_BYPASS/248_193/"}});
    SetEntry("BP_OutPaperSize", {{"A4", "eA4Paper"}, {"Letter", "0"}, {"Odd", "eNotAPaper"}, {"UserPaper", "2"}});
    SetEntry("BP_MediaType", {{"Plain", "PLAIN"}, {"Thick", "7"}, {"Label", "VDU/200_LABEL/248_194/"}});
    SetEntry("BP_DoubleSides", {{"On", "1"}});
  }
  void TearDown() override {
    // The PDEV's own lists and buffers go first, while context and capabilities still exist. The
    // earlier context is made current again before the two blocks are freed, so the current
    // pointer never refers to freed memory.
    Job_FreeCommandLists(p_.get());
    Pdev_FreeWorkBuffers(p_.get());
    Out_SetPrinterWrite(nullptr);
    Ctx_SetCurrent(saved_);
    std::free(cap_);
    std::free(ctx_);
    g_entries.clear();
  }
  // One page with these settings; answers its operators up to BeginPage.
  std::vector<pxl::Operator> Page(int source, int paper, int media, int duplex, bool fresh = true) {
    // Page memory holds what earlier pages already announced. Resetting it makes this page write
    // its source, media and sides anew; fresh = false keeps it, as for a following page of the
    // same job.
    if (fresh) XL_ResetPageMemory(p_.get());
    out_.clear();
    PageSettingRecord rec{};
    rec.nDefaultSource = static_cast<int16_t>(source);
    rec.nPaperSize = static_cast<int16_t>(paper);
    // 357 is the output size that follows the input paper, so nPaperSize alone decides the size
    // unless the default paper steps in.
    rec.nOutPaperSize = 357;
    rec.nMediaType = static_cast<int16_t>(media);
    rec.nOrientation = 1;
    rec.nDuplex = static_cast<uint8_t>(duplex);
    XL_BeginPageWith(p_.get(), &rec, Find);
    XL_OutFlush(p_.get());
    std::vector<uint8_t> job;
    // The captured bytes are only a page fragment without a stream header, so one is put in front
    // for the scanner. The false passed to ScanJob goes with this fragment, which has no session
    // around it; the job opening test scans a whole job and leaves that argument out.
    const char* head = ") HP-PCL XL;2;1;\n";
    job.insert(job.end(), head, head + std::strlen(head));
    job.insert(job.end(), out_.begin(), out_.end());
    Written w;
    pxl::Error err;
    EXPECT_TRUE(pxl::ScanJob(job, w, err, false)) << err.reason << " at " << err.offset;
    return w.ops;
  }
  // Gives the first element of the attribute, or -1 if the operator does not carry it. That works
  // as a marker because the values compared here are not negative.
  static double Attr(const pxl::Operator& op, uint16_t id) {
    const pxl::Value* v = op.Get(id);
    return v ? (*v)[0] : -1;
  }

  ModelContext* saved_ = nullptr;
  ModelContext* ctx_ = nullptr;
  CmnDevCap* cap_ = nullptr;
  std::vector<DevCapInTray> trays_;
  std::vector<DevCapPaperSize> papers_;
  std::vector<DevCapMediaType> media_;
  std::unique_ptr<PDEV> p_;
  std::vector<uint8_t> out_;
};

TEST_F(PageRecords, SourceSizeAndMediaFromTheModelsRecords) {
  struct Case {
    const char* what;
    int source, paper, media;
    double mediaSource, mediaSize;  // -1: not written
    const char* mediaType;          // nullptr: not written
    bool vendorUnique;              // a VendorUnique operator precedes BeginPage
  };
  const Case cases[] = {
      {"enumeration names", 7, 9, 257, 1, 2, "PLAIN", false},
      {"a number", 257, 1, 258, 4, 0, nullptr, false},
      {"a source name", 258, 9, 257, 5, 2, "PLAIN", false},
      {"names the tables lack", 259, 70, 257, 1, 50, "PLAIN", false},
      {"vendor-unique source and media", 260, 9, 259, -1, 2, nullptr, true},
      {"the custom size is always 50", 7, 256, 257, 1, 50, "PLAIN", false},
      {"a source without a record", 261, 9, 0, 1, 2, nullptr, false},
  };
  // Worked through for the names the tables lack: source 259 is "Tray3", whose record
  // "eNoSuchTray" is unknown, so 1 (eAutoSelect) is written; paper 70 is "Odd" with "eNotAPaper"
  // and becomes 50. UserPaper has the record "2", yet 50 is expected, so the custom size does not
  // go by its record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ops = Page(c.source, c.paper, c.media, 1);
    ASSERT_FALSE(ops.empty());
    const pxl::Operator& bp = ops.back();
    ASSERT_EQ(bp.code, pxl::op::BeginPage);
    EXPECT_EQ(Attr(bp, pxl::attr::MediaSource), c.mediaSource);
    EXPECT_EQ(Attr(bp, pxl::attr::MediaSize), c.mediaSize);
    const pxl::Value* type = bp.Get(pxl::attr::MediaType);
    if (c.mediaType) {
      ASSERT_NE(type, nullptr);
      std::string text;
      // The media type is an array attribute with one number per character, so it is put back
      // together before comparing.
      for (double d : type->v) text += static_cast<char>(d);
      EXPECT_EQ(text, c.mediaType);
    } else {
      EXPECT_EQ(type, nullptr);
    }
    bool vendor = false;
    for (const auto& op : ops) vendor |= op.code == pxl::op::VendorUnique;
    EXPECT_EQ(vendor, c.vendorUnique);
  }
}

// A page that follows its input paper (output 357) goes out on the
// printer's default paper when the model cannot put that paper out; a custom
// size is no model paper and stays the custom size.
TEST_F(PageRecords, OnlyAModelPaperTheOutputListLacksFallsBackToTheDefault) {
  // With this set, paper 70 no longer ends at 50 as in the table test: it is replaced by paper 9,
  // "A4", whose record "eA4Paper" gives 2.
  ctx_->defaultPaper.paperId = 9;
  EXPECT_EQ(Attr(Page(7, 70, 257, 1).back(), pxl::attr::MediaSize), 2);
  EXPECT_EQ(Attr(Page(7, 256, 257, 1).back(), pxl::attr::MediaSize), 50);
}

TEST_F(PageRecords, UnchangedSourceMediaAndDuplexAreLeftOut) {
  auto first = Page(258, 9, 257, 1);
  EXPECT_EQ(Attr(first.back(), pxl::attr::SimplexPageMode), 0);
  // Same settings with page memory kept: source, media type and sides drop out, while the size is
  // repeated.
  auto second = Page(258, 9, 257, 1, false);
  EXPECT_EQ(Attr(second.back(), pxl::attr::MediaSource), -1);
  EXPECT_EQ(second.back().Get(pxl::attr::MediaType), nullptr);
  EXPECT_EQ(Attr(second.back(), pxl::attr::SimplexPageMode), -1);
  EXPECT_EQ(Attr(second.back(), pxl::attr::MediaSize), 2);  // the size on every page
  auto third = Page(258, 9, 257, 2, false);
  EXPECT_NE(third.back().Get(pxl::attr::DuplexPageMode), nullptr);
  // Without a duplex entry nothing about sides is written.
  g_entries.erase("BP_DoubleSides");
  // This page starts with fresh memory, so the missing attributes come from the erased entry and
  // not from an unchanged setting.
  auto fourth = Page(258, 9, 257, 2);
  EXPECT_EQ(fourth.back().Get(pxl::attr::DuplexPageMode), nullptr);
  EXPECT_EQ(fourth.back().Get(pxl::attr::SimplexPageMode), nullptr);
}

// The stream header names the class and revision of the model's "PDLType";
// the job's opening is written once.
TEST_F(PageRecords, JobOpeningFollowsTheModelsPdlTypeOnce) {
  cap_->wDevInfo_PDLType1 = 3;
  cap_->wDevInfo_PDLType2 = 0;
  p_->resolution[0] = p_->resolution[1] = 600;
  p_->devInfo.orientationCode = 1;
  // Drops whatever was captured so far, so that the stream header is the first thing in the
  // buffer.
  out_.clear();
  Job_StartJob(p_.get());
  XL_OutFlush(p_.get());
  const std::vector<uint8_t> once = out_;
  Job_StartJob(p_.get());
  XL_OutFlush(p_.get());
  EXPECT_EQ(out_, once);
  // The header line is 17 characters long including its newline; min keeps the range valid if less
  // was written.
  const std::string head(once.begin(), once.begin() + std::min<size_t>(once.size(), 17));
  EXPECT_EQ(head, ") HP-PCL XL;3;0;\n");
  Job_EndJob(p_.get());
  XL_OutFlush(p_.get());
  Written w;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(out_, w, err)) << err.reason;
  std::vector<uint8_t> codes;
  for (const auto& op : w.ops) codes.push_back(op.code);
  // In PCL XL these are BeginSession, OpenDataSource, CloseDataSource and EndSession: a job
  // without pages still opens and closes in matching order.
  EXPECT_EQ(codes, (std::vector<uint8_t>{0x41, 0x48, 0x49, 0x42}));
  const pxl::Operator& open = w.ops[1];
  EXPECT_EQ(Attr(open, pxl::attr::SourceType), 0);
  // DataOrg 1 is eBinaryLowByteFirst, the little-endian order of the stream.
  EXPECT_EQ(Attr(open, pxl::attr::DataOrg), 1);
}

}  // namespace
}  // namespace vx::render

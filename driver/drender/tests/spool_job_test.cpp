// Jobs recorded page by page and written at their end: which pages reach
// the printer, on which sheets and sides, with what copies; named streams
// and tab pages steered by escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "ddi_entries.h"
#include "devcap/devcap.h"
#include "escape/escape.h"
#include "escape/escape_layout.h"
#include "gfx/gfx_path.h"
#include "gfx/state/gfx_state.h"
#include "job.h"
#include "jobcmd/lists/command_lists.h"
#include "jobcmd/job_commands.h"
#include "output/out_buffer.h"
#include "page/recorded/spool_job.h"
#include "pdev_internal.h"
#include "job_stream.h"
#include "pxl.h"
#include "text/download/text_state.h"
#include "records/private_escapes.h"
#include "output/spool.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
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

// What the printer received, sheet side by sheet side: the pages drawn on
// each side (a page draws a rectangle whose left edge is 10 x its number),
// and each side's copies.
struct Side {
  std::vector<int> pages;
  int copies = 0;
  int mediaSize = -1;
  int tabStreams = 0;
  std::vector<std::string> streams;  // streams executed on the side
};
struct Sides : pxl::JobVisitor {
  std::vector<Side> sides;
  std::vector<std::string> defined;
  bool open = false;
  bool Op(const pxl::Operator& o) override {
    auto name = [&](uint8_t attr) {
      const pxl::Value* v = o.Get(attr);
      std::string n;
      if (v)
        for (size_t i = 0; i < v->size(); ++i) n.push_back(static_cast<char>((*v)[i]));
      return n;
    };
    if (o.code == pxl::op::BeginPage) {
      sides.emplace_back();
      if (const pxl::Value* v = o.Get(pxl::attr::MediaSize)) sides.back().mediaSize = static_cast<int>((*v)[0]);
      open = true;
    } else if (o.code == pxl::op::EndPage) {
      if (const pxl::Value* v = o.Get(pxl::attr::PageCopies)) sides.back().copies = static_cast<int>((*v)[0]);
      open = false;
    } else if (o.code == pxl::op::Rectangle && open) {
      const pxl::Value* v = o.Get(pxl::attr::BoundingBox);
      if (v && (*v)[1] == 7) sides.back().pages.push_back(static_cast<int>((*v)[0]) / 10);
    } else if (o.code == pxl::op::BeginStream) {
      defined.push_back(name(pxl::attr::StreamName));
    } else if (o.code == pxl::op::ExecStream && open) {
      sides.back().streams.push_back(name(pxl::attr::StreamName));
    }
    return true;
  }
};

// A model whose capabilities the test sets.
struct Model {
  std::unique_ptr<ModelContext> ctx = std::make_unique<ModelContext>();
  CmnDevCap cap{};
  Model() {
    std::memset(static_cast<void*>(ctx.get()), 0, sizeof(ModelContext));
    cap.bCapBookletPrint = 1;
    cap.bCapFCoverPrint = 1;
    cap.bCapBCoverPrint = 1;
    ctx->devCap = &cap;
    Ctx_SetCurrent(ctx.get());
  }
  ~Model() {
    if (Ctx_Current() == ctx.get()) Ctx_SetCurrent(nullptr);
  }
};

// A PDEV of A4 portrait pages at 600 dpi without margins.
class SpoolJob : public ::testing::Test {
 protected:
  void SetUp() override {
    g_out = &out_;
    out_.clear();
    Out_SetPrinterWrite(Capture);
    p_ = std::make_unique<PDEV>();
    std::memset(static_cast<void*>(p_.get()), 0, sizeof(PDEV));
    p_->signature = p_->signature2 = kPdevSignature;
    p_->size = kPdevSize;
    p_->devInfo.outputCapacity = 512;
    p_->devInfo.orientationCode = 1;
    p_->resolution[0] = p_->resolution[1] = 600;
    p_->jobId = 0x5150;
    p_->formFile = INVALID_HANDLE_VALUE;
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
    s.nFormListPos = -1;
    p_->settings.docDMode.dmPublic.dmCopies = 1;
  }
  void TearDown() override {
    Job_FreeCommandLists(p_.get());
    Job_FreeRecording(p_.get());
    Txt_FreeState(p_.get());
    Gfx_FreeState(p_.get());
    Pdev_FreeWorkBuffers(p_.get());
    Out_SetPrinterWrite(nullptr);
  }
  OEMDEV& oem() { return p_->settings.docDMode.oemDev; }

  // One page as the entry points drive it; `blank` pages paint nothing.  With
  // `capture` the page also captures a mark (at 990) as that named stream.
  void Page(int number, bool blank = false, const char* capture = nullptr) {
    PDEV* p = p_.get();
    ++p->pagesInJob;
    if (p->pagesInJob == 1) {
      Job_StartJob(p);
      p->jobFlags |= kJobStarted;
    }
    p->jobFlags |= kJobPageOpen;
    Job_StartPage(p);
    if (!blank) {
      XL_Rectangle(p, 0, RECTL{number * 10, 7, number * 10 + 5, 9});
      Gfx_State(p).markFlags |= kMarkRectangle;
    }
    if (capture) {
      ASSERT_EQ(Job_BeginStreamCapture(p), 1);
      XL_Rectangle(p, 0, RECTL{990, 7, 995, 9});
      ASSERT_EQ(Job_EndStreamCapture(p, capture), 1);
    }
    Job_EndPage(p);
    p->jobFlags &= ~kJobPageOpen;
  }
  std::vector<Side> Print(int pages, const std::vector<int>& blanks = {}) {
    for (int i = 1; i <= pages; ++i) Page(i, std::find(blanks.begin(), blanks.end(), i) != blanks.end());
    return End();
  }
  // The job's sides, read as a printer reads the job unless `whole` is
  // false (a test that fakes a stream the job would define).
  std::vector<Side> End(bool whole = true) {
    Job_EndJob(p_.get());
    XL_OutFlush(p_.get());
    if (out_.empty()) return {};
    pxl::Error err;
    Sides v;
    EXPECT_TRUE(pxl::ScanJob(AfterJobHeader(out_), v, err, whole)) << err.reason << " at " << err.offset;
    defined_ = v.defined;
    return v.sides;
  }
  static std::vector<std::vector<int>> PagesOf(const std::vector<Side>& sides) {
    std::vector<std::vector<int>> r;
    for (const Side& s : sides) r.push_back(s.pages);
    return r;
  }

  Model model_;
  // Recorded jobs go to temporary files named by the job id: a root of the
  // test's own keeps other test programs away from them.
  vx::test::TempSysRoot root_;
  std::unique_ptr<PDEV> p_;
  std::vector<uint8_t> out_;
  std::vector<std::string> defined_;
};

using Pages = std::vector<std::vector<int>>;

TEST_F(SpoolJob, BlankPagesAreLeftOutAndTakeNoCell) {
  struct Case {
    const char* what;
    uint8_t nup;
    Pages want;
  };
  const Case cases[] = {
      {"plain", 0, {{1}, {3}, {5}}},
      {"4 up", 2, {{1, 3, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    oem().bStopBlankPaper = 1;
    oem().bNup = c.nup != 0;
    oem().nNup = c.nup;
    EXPECT_EQ(PagesOf(Print(5, {2, 4})), c.want);
  }
}

// The recorded job's temporary file goes at the job's end, and with the
// PDEV when the job never ended.
TEST_F(SpoolJob, SpoolFileGoesWithTheJobOrItsPdev) {
  for (const bool ended : {true, false}) {
    SCOPED_TRACE(ended ? "job ended" : "PDEV disabled in the job");
    TearDown();
    SetUp();
    oem().bStopBlankPaper = 1;
    Page(1);
    auto* file = static_cast<SpoolBuffer*>(p_->spool.fileBuffer);
    ASSERT_NE(file, nullptr);
    const std::string path = vx::LinuxPath(file->path);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    if (ended) {
      EXPECT_EQ(PagesOf(End()), Pages{{1}});
    } else {
      DrvDisablePDEV(reinterpret_cast<DHPDEV>(p_.get()));
    }
    EXPECT_EQ(p_->spool.fileBuffer, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path)) << path;
  }
}

TEST_F(SpoolJob, BookletSheetsInReadingOrder) {
  struct Case {
    int pages;
    uint8_t order;
    Pages want;  // each side's cells, left to right (0: blank)
  };
  const Case cases[] = {
      {3, 1, {{1}, {2, 3}}},                       // front: blank and page 1
      {5, 1, {{1}, {2}, {3}, {4, 5}}},             // padded to 8
      {4, 2, {{1, 4}, {3, 2}}},                    // bound on the other edge
      {8, 1, {{8, 1}, {2, 7}, {6, 3}, {4, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages, order " << int(c.order));
    TearDown();
    SetUp();
    oem().nDuplex = 3;
    oem().nBookletOrder = c.order;
    const std::vector<Side> sides = Print(c.pages);
    EXPECT_EQ(PagesOf(sides), c.want);
  }
}

TEST_F(SpoolJob, CopiesCollatedAndNot) {
  struct Case {
    uint8_t collate;
    short dmCopies;
    int want;
  };
  const Case cases[] = {{1, 3, 1}, {0, 3, 3}, {1, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "collate " << int(c.collate) << " copies " << c.dmCopies);
    TearDown();
    SetUp();
    oem().bStopBlankPaper = 1;  // recorded
    oem().bCollate = c.collate;
    oem().nCopies = 3;
    p_->settings.docDMode.dmPublic.dmCopies = c.dmCopies;
    const std::vector<Side> sides = Print(2);
    ASSERT_EQ(sides.size(), 2u);
    for (const Side& s : sides) EXPECT_EQ(s.copies, c.want);
  }
}

TEST_F(SpoolJob, PosterTilesEachPageOntoSheets) {
  struct Case {
    uint8_t nup;
    size_t sheetsPerPage;
  };
  for (const Case& c : {Case{7, 4}, Case{8, 9}, Case{9, 16}}) {
    SCOPED_TRACE(int(c.nup));
    TearDown();
    SetUp();
    oem().bNup = 1;
    oem().nNup = c.nup;
    const std::vector<Side> sides = Print(2);
    ASSERT_EQ(sides.size(), 2 * c.sheetsPerPage);
    // Every sheet shows its page's stream; each page is one stream.
    for (size_t i = 0; i < sides.size(); ++i)
      EXPECT_EQ(sides[i].streams, std::vector<std::string>{i < c.sheetsPerPage ? "P1" : "P2"});
    EXPECT_EQ(defined_, (std::vector<std::string>{"P1", "P2"}));
  }
}

// With the front cover reserving a page on a job that is not a booklet, the
// cover page is printed with the body, not dropped.
TEST_F(SpoolJob, CoverPagesOfOtherJobsStayInTheBody) {
  oem().bStopBlankPaper = 1;
  oem().bFrontCover = 1;
  oem().nFrontCoverMode = 2;
  oem().bBackCover = 1;
  oem().nBackCoverMode = 3;
  EXPECT_EQ(PagesOf(Print(4)), (Pages{{1}, {2}, {3}, {4}}));
}

TEST_F(SpoolJob, NoReplayWritesNothingOfThePages) {
  oem().bStopBlankPaper = 1;
  Page(1);
  p_->noReplay = 1;
  EXPECT_TRUE(End().empty());
  EXPECT_TRUE(out_.empty());
}

TEST_F(SpoolJob, DirectJobsStayDirect) {
  Page(1);
  EXPECT_EQ(p_->spoolFlag, 0u);
  EXPECT_EQ(p_->spoolBuffer, nullptr);
  EXPECT_EQ(PagesOf(End()), (Pages{{1}}));
}

// A post page pending at a recorded page's end whose tab mark is 0 follows
// that page; the stream capture defines the named stream where the page was.
TEST_F(SpoolJob, CapturedStreamsAndTabPostPage) {
  oem().bStopBlankPaper = 1;
  PDEV* p = p_.get();
  Page(1, false, "TABPROCPOST");
  ASSERT_EQ(p->spooledPageCount, 1u);
  static_cast<SpooledPageRecord*>(p->spooledPages)[0].pageSettings[515] = 0;  // tab mark
  p->tabPostPagePending = 1;                                                          // post page pending
  const std::vector<Side> sides = End();
  EXPECT_EQ(defined_, std::vector<std::string>{"TABPROCPOST"});
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_EQ(sides[0].pages, std::vector<int>{1});
  EXPECT_EQ(sides[1].streams, std::vector<std::string>{"TABPROCPOST"});
  EXPECT_EQ(p->tabPostPagePending, 0u);
}

// A tab page captured apart is written before the next sheet of a direct
// job, as a page of its own.
TEST_F(SpoolJob, TabPageCapturedApartComesBeforeTheNextSheet) {
  PDEV* p = p_.get();
  Page(1);
  p->tabCaptureMode = 1;
  Job_BeginTabCapture(p);
  XL_Rectangle(p, 0, RECTL{770, 7, 775, 9});
  Job_EndTabCapture(p);
  Page(2);
  EXPECT_EQ(PagesOf(End()), (Pages{{1}, {77}, {2}}));
}

// A direct 2-up job whose first page captures the tab text "TABPROC": the
// sheet plays it at its end only when the sheet was announced as a tab
// sheet, and the announcement is spent with it.
TEST_F(SpoolJob, TabStreamPlaysOnAnnouncedTabSheetsOnly) {
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "announced" : "not announced");
    TearDown();
    SetUp();
    oem().bNup = 1;
    oem().nNup = 1;
    PDEV* p = p_.get();
    p->tabSheetPending = announced;
    Page(1, false, "TABPROC");
    p->tabStreamPending = 1;  // as the interface module says after its capture
    Page(2);
    const std::vector<Side> sides = End();
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_EQ(sides[0].pages, (std::vector<int>{1, 2}));
    EXPECT_EQ(sides[0].streams, announced ? std::vector<std::string>{"TABPROC"} : std::vector<std::string>{});
    EXPECT_EQ(p->tabSheetPending, 0u);
    EXPECT_EQ(p->tabStreamPending, announced ? 0u : 1u);
  }
}

// A replayed 2-up job whose second sheet turns its pages: what the sheet's
// BeginPage tiles (the copy-protect pattern, over the whole sheet) follows
// that sheet's orientation, not the one before.
TEST_F(SpoolJob, ReplayedSheetsStartWithTheirOwnOrientation) {
  model_.cap.nCapCopyProtect = 256;  // the driver draws the pattern
  oem().bCopyProtect = 1;
  oem().nCPE_SS_Placement = 1;  // at BeginPage
  oem().bStopBlankPaper = 1;    // recorded
  oem().bNup = 1;
  oem().nNup = 1;
  p_->decor.tileWidth = 3000;  // A4 at 600 dpi: 16 tiles upright, 15 turned
  p_->decor.tileHeight = 1000;
  Page(1);
  Page(2);
  const uint8_t first = static_cast<uint8_t>(p_->currentPage.nOrientation == 1 ? 1 : 2);
  oem().nOrientation = first == 1 ? 2 : 1;
  Page(3);
  Page(4);
  // The tile's size is set above, so its stream is never defined.
  const std::vector<Side> sides = End(false);
  ASSERT_EQ(sides.size(), 2u);
  auto tiles = [](const Side& side) { return std::count(side.streams.begin(), side.streams.end(), "CP0"); };
  EXPECT_EQ(tiles(sides[0]), first == 1 ? 16 : 15);
  EXPECT_EQ(tiles(sides[1]), first == 1 ? 15 : 16);
}

// A tab page begun by the tab capture escapes, and the post page of a
// captured "TABPROCPOST", are sheets of tab paper: the per-page list's entry
// for the sheet after the first names tab paper with a text.
TEST_F(SpoolJob, TabPagesTakeTheTabPaper) {
  for (const bool post : {false, true}) {
    SCOPED_TRACE(post ? "post page" : "tab page");
    TearDown();
    SetUp();
    PDEV* p = p_.get();
    // The post page shows the stream captured for it.
    Page(1, false, post ? "TABPROCPOST" : nullptr);
    oem().CoverMFP.bUsePerPageSet = 1;
    std::vector<uint8_t> list(82 + 578, 0);
    const uint32_t count = 1, tabPaper = 9, blankType = 0, useTab = 1;
    std::memcpy(list.data() + 34, &count, 4);
    std::memcpy(list.data() + 46, &tabPaper, 4);
    uint8_t* entry = list.data() + 82;
    std::memcpy(entry, u"1", 2);
    std::memcpy(entry + 66, &blankType, 4);
    std::memcpy(entry + 82, &useTab, 4);
    std::memcpy(entry + 86, u"Tab", 6);
    std::memcpy(list.data() + 38, &entry, sizeof entry);
    p->perPageList = list.data();
    auto* sizes = static_cast<BeginPageOptionRecord*>(std::calloc(2, sizeof(BeginPageOptionRecord)));
    std::strcpy(sizes[0].szName, "A4Tab");
    std::strcpy(sizes[0].szValue, "12");
    auto* lists = static_cast<JobCommandEntry*>(std::calloc(2, sizeof(JobCommandEntry)));
    std::strcpy(lists[0].szName, "BP_OutPaperSize");
    lists[0].pRecords = sizes;
    JobCmd_State(p)->beginPage = lists;
    if (post) {
      p->tabPostPagePending = 1;
      Job_WriteTabPostPage(p);
    } else {
      Job_BeginTabCapture(p);
      Job_EndTabCapture(p);
    }
    EXPECT_EQ(p->tabMode, 0u);
    const std::vector<Side> sides = End();
    p->perPageList = nullptr;
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].mediaSize, 50);  // the document's page: no record for its paper
    EXPECT_EQ(sides[1].mediaSize, 12);
  }
}

// A stream whose recorded bytes cannot all be read is not closed as if it
// were whole, and the definition answers the failure.
TEST_F(SpoolJob, StreamOfAnUnreadableRecordIsNotEnded) {
  PDEV* p = p_.get();
  SpoolBuffer* b = Spool_Create(1, kSpoolMemory);
  ASSERT_NE(b, nullptr);
  const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(Spool_WriteAt(b, 0, bytes, 10), 1);
  std::vector<uint8_t> work(kSpoolBlock);
  for (const uint32_t length : {10u, 20u}) {
    SCOPED_TRACE(length);
    out_.clear();
    SpooledPageRecord r{};
    Spool_InitPageRecord(&r, 1, b, nullptr);
    r.length = length;
    EXPECT_EQ(XL_DefineStreamFromSpool(p, &r, "P1", work.data()), length == 10 ? 1 : 0);
    XL_OutFlush(p);
    ASSERT_FALSE(out_.empty());
    if (length == 10) {
      EXPECT_EQ(out_.back(), pxl::op::EndStream);
    } else {
      // It stops after the embedded stream header.
      const std::string tail(out_.end() - 7, out_.end());
      EXPECT_EQ(tail, "XL;2;1\n");
    }
  }
  Spool_Destroy(b);
}

TEST_F(SpoolJob, EscapeInputsAreChecked) {
  PDEV* p = p_.get();
  const char unterminated[4] = {'T', 'A', 'B', 'X'};
  EXPECT_EQ(Esc_LayoutEscape(p, DRVESC_BEGIN_STREAM_CAPTURE, 4, unterminated, 0, nullptr), 0u);
  EXPECT_EQ(Esc_LayoutEscape(p, DRVESC_BEGIN_STREAM_CAPTURE, 1, "", 0, nullptr), 0u);
  EXPECT_EQ(Esc_LayoutEscape(p, DRVESC_BEGIN_STREAM_CAPTURE, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(p->savedSpoolBuffer, nullptr);
  // An end without a begin only resets the page state.
  EXPECT_EQ(Esc_LayoutEscape(p, DRVESC_END_STREAM_CAPTURE, 8, "TABPROC", 0, nullptr), 1u);
  uint8_t orientation = 0;
  EXPECT_EQ(Esc_LayoutEscape(p, DRVESC_GET_ORIENTATION, 0, nullptr, 0, &orientation), 0u);
  oem().bNup = 1;
  oem().nNup = 1;  // 2 up: portrait pages on landscape sheets
  EXPECT_EQ(Esc_LayoutEscape(p, DRVESC_GET_ORIENTATION, 0, nullptr, 1, &orientation), 1u);
  EXPECT_EQ(orientation, 2);
  std::vector<uint8_t> copy(kPdevSize - 1);
  EXPECT_EQ(Esc_LayoutEscape(p, DRVESC_GET_PDEV_AND_PAGE, 0, nullptr, static_cast<ULONG>(copy.size()), copy.data()), 0u);
}

// The first recorded page's settings go into the copy of the PDEV.
TEST_F(SpoolJob, PdevCopyCarriesTheFirstRecordedPage) {
  oem().bStopBlankPaper = 1;
  oem().nOrientation = 2;
  Page(1);
  oem().nOrientation = 1;
  auto copy = std::make_unique<PDEV>();
  ASSERT_EQ(Esc_LayoutEscape(p_.get(), DRVESC_GET_PDEV_AND_PAGE, 0, nullptr, kPdevSize, copy.get()), 1u);
  EXPECT_EQ(copy->settings.docDMode.oemDev.nOrientation, 2);
  EXPECT_EQ(copy->settingsPtr, &copy->settings);
  End();
}

}  // namespace
}  // namespace vx::render

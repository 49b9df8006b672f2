// Documents driven through the entry points as GDI drives them: the job's
// bytes read back as a PCL XL job, empty and aborted documents, failed
// writes, and one job at a time per process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ddi_entries.h"
#include "gfx/state/gfx_state.h"
#include "job.h"
#include "jobinfo/job_state.h"
#include "jobcmd/job_commands.h"
#include "output/out_buffer.h"
#include "gfx/marks/coverage.h"
#include "pdev_internal.h"
#include "job_stream.h"
#include "pxl.h"
#include "records/private_escapes.h"
#include "output/spool.h"
#include "windows.h"

namespace vx::render {
namespace {

// Runs whole print documents through the Drv entry points and checks both the PDEV state and the
// bytes that would reach the printer. The fixture installs Capture as the printer write, which
// appends to the buffer behind g_out or fails when g_fail is set; the mutex is there because one
// test prints from a second thread. A usual test makes a PDEV, hangs it on a SURFOBJ, and calls
// start document, start page, send page and end document in that order. The frame of the output is
// then read back with the PCL XL scanner and the Ops visitor. The reset tests pass a running job
// from one PDEV to another and finish it through the new one.
std::mutex g_mu;
std::vector<uint8_t>* g_out = nullptr;
bool g_fail = false;
// Counts failed writes too, since Capture raises it before it looks at g_fail. A test can thus
// tell that no write was tried, not just that no bytes arrived.
int g_calls = 0;

BOOL Capture(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
  std::lock_guard lk(g_mu);
  ++g_calls;
  // Fails before touching the buffer or the written count, so a refused write leaves no partial
  // data behind.
  if (g_fail) return FALSE;
  auto* b = static_cast<uint8_t*>(bytes);
  g_out->insert(g_out->end(), b, b + length);
  *written = length;
  return TRUE;
}

class Document : public ::testing::Test {
 protected:
  void SetUp() override {
    Job_CreateSemaphore();
    g_out = &out_;
    g_fail = false;
    g_calls = 0;
    Out_SetPrinterWrite(Capture);
  }
  void TearDown() override {
    // The hook goes before the buffer pointer is cleared, so no write can reach Capture while
    // g_out is null.
    Out_SetPrinterWrite(nullptr);
    g_out = nullptr;
  }
  // Gives a one-copy, one-sided A4 portrait record at 600 dpi, with the rest zero. It allocates
  // the work buffers as well, so each record made here has to be handed to Free before its
  // unique_ptr lets it go.
  static std::unique_ptr<PDEV> MakePdev() {
    auto p = std::make_unique<PDEV>();
    std::memset(p.get(), 0, sizeof(PDEV));
    p->signature = p->signature2 = kPdevSignature;
    p->size = kPdevSize;
    p->devInfo.orientationCode = 1;
    p->devInfo.outputCapacity = 512;
    p->devInfo.surfaceKind = 2;
    p->resolution[0] = p->resolution[1] = 600;
    p->copies = 1;
    p->bandCount = 1;
    OEMDEV& s = p->settings.docDMode.oemDev;
    s.nOrientation = 1;
    s.nResoH = s.nResoV = s.nResoHV = 600;
    s.sizPaper = {2100, 2970};
    s.nCopies = 1;
    s.nScale = 100;
    s.nDuplex = 1;
    EXPECT_EQ(Pdev_AllocWorkBuffers(p.get()), 1);
    return p;
  }
  // Releases what hangs off the record but not the record itself, which the caller's unique_ptr
  // still owns.
  static void Free(PDEV* p) {
    Job_FreeCommandLists(p);
    Pdev_FreeWorkBuffers(p);
  }
  std::vector<uint8_t> out_;
};

// The frame of the job: session, data source and page operators.
struct Ops : pxl::JobVisitor {
  std::vector<uint8_t> codes;
  bool Op(const pxl::Operator& o) override {
    // In PCL XL 0x41 and 0x42 begin and end the session, 0x43 and 0x44 begin and end a page, and
    // 0x48 and 0x49 open and close the data source. Other operators are skipped, so the expected
    // lists don't depend on page content.
    if ((o.code >= 0x41 && o.code <= 0x44) || o.code == 0x48 || o.code == 0x49) codes.push_back(o.code);
    return true;
  }
};

TEST_F(Document, PagesMakeAJobTheReaderReadsInOrder) {
  auto p = MakePdev();
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(p.get());
  std::u16string name = u"Report\nsecond line";
  ASSERT_TRUE(DrvStartDoc(&so, name.data(), 42));
  // The name stops at the line break, so the second line of the title is dropped.
  EXPECT_EQ(std::u16string(p->documentName), u"Report");
  EXPECT_EQ(p->jobId, 42u);
  EXPECT_EQ(p->startDocJobId, 42u);
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(DrvStartPage(&so));
    ASSERT_TRUE(DrvSendPage(&so));
  }
  // The job stays active between pages and after the last one; DrvEndDoc is what gives it up.
  EXPECT_EQ(Job_ActiveId(), 42u);
  ASSERT_TRUE(DrvEndDoc(&so, 0));
  EXPECT_EQ(Job_ActiveId(), 0u);
  EXPECT_EQ(p->jobFlags, 0u);

  Ops ops;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(AfterJobHeader(out_), ops, err)) << err.reason << " at " << err.offset;
  // Two pages give two 0x43, 0x44 pairs inside one data source and one session, which shows that
  // the session is opened once and not per page.
  EXPECT_EQ(ops.codes, (std::vector<uint8_t>{0x41, 0x48, 0x43, 0x44, 0x43, 0x44, 0x49, 0x42}));
  Free(p.get());
}

TEST_F(Document, DocumentNamesAndJobIds) {
  auto p = MakePdev();
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(p.get());
  std::u16string longName(300, u'x');
  ASSERT_TRUE(DrvStartDoc(&so, longName.data(), 7));
  // A name of 300 characters is cut to 259, still ended by a zero.
  EXPECT_EQ(std::u16string(p->documentName), std::u16string(259, u'x'));
  // With an id of 0, jobId is overwritten with 0 while startDocJobId stays at 7, so the two fields
  // can differ after a second call.
  ASSERT_TRUE(DrvStartDoc(&so, nullptr, 0));  // keeps the name and the StartDoc id
  EXPECT_EQ(std::u16string(p->documentName).size(), 259u);
  EXPECT_EQ(p->startDocJobId, 7u);
  EXPECT_EQ(p->jobId, 0u);
  Free(p.get());
}

TEST_F(Document, EmptyAndAbortedDocuments) {
  auto p = MakePdev();
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(p.get());
  ASSERT_TRUE(DrvStartDoc(&so, nullptr, 1));
  ASSERT_TRUE(DrvEndDoc(&so, 0));
  EXPECT_TRUE(out_.empty());  // no page, no bytes
  EXPECT_EQ(g_calls, 0);

  ASSERT_TRUE(DrvStartDoc(&so, nullptr, 2));
  ASSERT_TRUE(DrvStartPage(&so));
  // Measured after the page was started, so whatever the job's opening wrote is not mistaken for
  // output of the abort.
  const size_t before = out_.size();
  const int callsBefore = g_calls;
  ASSERT_TRUE(DrvEndDoc(&so, ED_ABORTDOC));  // a cancel is no failure
  EXPECT_EQ(g_calls, callsBefore);           // nothing more reached the printer
  EXPECT_EQ(out_.size(), before);
  EXPECT_EQ(Job_ActiveId(), 0u);
  Free(p.get());
}

TEST_F(Document, FailedWriteFailsThePageAndTheDocument) {
  auto p = MakePdev();
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(p.get());
  ASSERT_TRUE(DrvStartDoc(&so, nullptr, 3));
  ASSERT_TRUE(DrvStartPage(&so));
  // Failure begins only once the page is open, so the error has to come from sending the page and
  // not from opening the job.
  g_fail = true;
  EXPECT_FALSE(DrvSendPage(&so));
  EXPECT_FALSE(DrvEndDoc(&so, 0));
  // A failed document still gives up the active job; otherwise the next document would have to
  // wait for it.
  EXPECT_EQ(Job_ActiveId(), 0u);
  Free(p.get());
}

TEST_F(Document, OneJobAtATimeAndOnlyItsOwnerEndsIt) {
  auto a = MakePdev(), b = MakePdev(), idle = MakePdev();
  SURFOBJ sa{}, sb{}, si{};
  sa.dhpdev = reinterpret_cast<DHPDEV>(a.get());
  sb.dhpdev = reinterpret_cast<DHPDEV>(b.get());
  si.dhpdev = reinterpret_cast<DHPDEV>(idle.get());
  ASSERT_TRUE(DrvStartDoc(&sa, nullptr, 10));
  ASSERT_TRUE(DrvStartPage(&sa));
  // Starting a second document succeeds while another job is active. The wait comes at its first
  // page, which is why the next step runs on a thread of its own.
  ASSERT_TRUE(DrvStartDoc(&sb, nullptr, 11));

  std::atomic<bool> started{false};
  std::thread second([&] {
    DrvStartPage(&sb);
    started = true;
  });
  // Gives the second thread time to get through if it were wrongly let in. The flag is set only
  // after DrvStartPage returns, so false means it is still waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(started);
  // Another PDEV that never printed does not end the active job.
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(idle.get()));
  // Ending a document on a record that never started one reports success but leaves job 10 active.
  ASSERT_TRUE(DrvEndDoc(&si, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(started);
  EXPECT_EQ(Job_ActiveId(), 10u);

  ASSERT_TRUE(DrvSendPage(&sa));
  ASSERT_TRUE(DrvEndDoc(&sa, 0));
  second.join();
  EXPECT_TRUE(started);
  EXPECT_EQ(Job_ActiveId(), 11u);
  // The page was opened on the other thread and is finished on this one: the job belongs to its
  // PDEV, not to the thread that started it.
  ASSERT_TRUE(DrvSendPage(&sb));
  ASSERT_TRUE(DrvEndDoc(&sb, 0));
  for (auto* p : {a.get(), b.get(), idle.get()}) Free(p);
}

TEST_F(Document, LeakedJobDoesNotHangLaterJobs) {
  // Shortens the wait for the active job, so that the test takes a fraction of a second. The limit
  // outlives this test, so it is set back to ten minutes (600000 ms) below.
  Job_SetActiveWaitLimitMs(300);
  auto leaked = MakePdev(), next = MakePdev();
  SURFOBJ sl{}, sn{};
  sl.dhpdev = reinterpret_cast<DHPDEV>(leaked.get());
  sn.dhpdev = reinterpret_cast<DHPDEV>(next.get());
  ASSERT_TRUE(DrvStartDoc(&sl, nullptr, 20));
  ASSERT_TRUE(DrvStartPage(&sl));  // never ended
  ASSERT_TRUE(DrvStartDoc(&sn, nullptr, 21));
  ASSERT_TRUE(DrvStartPage(&sn));  // returns after the bounded wait
  // The new job takes over as the active one although job 20 was never ended.
  EXPECT_EQ(Job_ActiveId(), 21u);
  ASSERT_TRUE(DrvSendPage(&sn));
  ASSERT_TRUE(DrvEndDoc(&sn, 0));
  Job_SetActiveWaitLimitMs(10 * 60 * 1000);
  Free(leaked.get());
  Free(next.get());
}

TEST_F(Document, ResetCarriesTheJobToTheNewRecord) {
  auto oldP = MakePdev(), newP = MakePdev();
  SURFOBJ so{}, sn{};
  so.dhpdev = reinterpret_cast<DHPDEV>(oldP.get());
  sn.dhpdev = reinterpret_cast<DHPDEV>(newP.get());
  std::u16string name = u"Doc";
  ASSERT_TRUE(DrvStartDoc(&so, name.data(), 30));
  ASSERT_TRUE(DrvStartPage(&so));
  // Gives the new record a name of its own, to show that the running job's name replaces it.
  newP->documentName[0] = u'N';
  // After the job's opening only page-level settings change.
  oldP->settings.docDMode.oemDev.nOutputMethod = 5;
  newP->settings.docDMode.oemDev.nOutputMethod = 0;
  newP->settings.docDMode.oemDev.nPaperSize = 8;
  newP->settings.docDMode.oemDev.sizPaper = {2970, 4200};
  ASSERT_TRUE(DrvResetPDEV(so.dhpdev, sn.dhpdev));
  EXPECT_EQ(newP->settings.docDMode.oemDev.nOutputMethod, 5);
  EXPECT_EQ(newP->settings.docDMode.oemDev.nPaperSize, 8);
  EXPECT_EQ(newP->settings.docDMode.oemDev.sizPaper.cy, 4200);
  // The merge changes fields of the new settings, so their checksum has to be brought up to date
  // afterwards.
  EXPECT_TRUE(OEMDev_ChecksumValid(&newP->settings.docDMode.oemDev));
  EXPECT_EQ(std::u16string(newP->documentName), u"Doc");
  EXPECT_EQ(newP->jobId, 30u);
  // The page still open on the old record is ended by the reset and counted, so the new record
  // starts from 1 and not 0.
  EXPECT_EQ(newP->pagesInJob, 1u);
  EXPECT_TRUE(newP->jobFlags & kJobStarted);
  EXPECT_FALSE(newP->jobFlags & kJobPageOpen);  // the old page was ended
  // No DrvStartDoc is called on the new record: the job goes on under its old id.
  ASSERT_TRUE(DrvStartPage(&sn));
  ASSERT_TRUE(DrvSendPage(&sn));
  ASSERT_TRUE(DrvEndDoc(&sn, 0));
  EXPECT_EQ(Job_ActiveId(), 0u);  // the new record owned the job
  Ops ops;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(AfterJobHeader(out_), ops, err)) << err.reason;
  // The same frame as for two pages printed without a reset, so the change of record opens no
  // second session.
  EXPECT_EQ(ops.codes, (std::vector<uint8_t>{0x41, 0x48, 0x43, 0x44, 0x43, 0x44, 0x49, 0x42}));

  // An empty old name keeps the new record's name; a damaged record is refused.
  auto a = MakePdev(), b = MakePdev();
  b->documentName[0] = u'K';
  // No document was started on either record; a reset outside a job succeeds as well.
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(a.get()), reinterpret_cast<DHPDEV>(b.get())));
  EXPECT_EQ(b->documentName[0], u'K');
  // A size other than kPdevSize makes the record invalid, which is enough for the reset to refuse
  // it.
  a->size = 0;
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(a.get()), reinterpret_cast<DHPDEV>(b.get())));
  for (auto* p : {oldP.get(), newP.get(), a.get(), b.get()}) Free(p);
}

// What the interface module placed in the job by escape before the first
// page -- the user's identity, the sign-on data, the copy protection and the
// device options -- goes on with the job when the DC is reset before that
// page, whatever the new DEVMODE holds.  The account data (server,
// department) follows only when the device options hand it over.
TEST_F(Document, ResetBeforeTheFirstPageKeepsWhatTheInterfacePlaced) {
  for (const uint16_t account : {uint16_t{0}, uint16_t{1}}) {
    SCOPED_TRACE(account);
    auto oldP = MakePdev(), newP = MakePdev();
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(oldP.get());
    // The channel is opened with this seal, and the later escapes carry the same magic and token
    // in front of their data.
    EscapeSeal seal{};
    seal.magic = kEscapeSealMagic;
    for (int i = 0; i < 16; ++i) seal.token[i] = static_cast<uint8_t>(0x30 + i);
    ASSERT_EQ(DrvEscape(&so, DRVESC_OPEN_CHANNEL, sizeof seal, &seal, 0, nullptr), 1u);
    // Lays out an escape's input as the seal followed directly by the payload, and passes the size
    // of both together.
    auto send = [&](uint32_t code, const void* in, size_t bytes) {
      std::vector<uint8_t> buf(sizeof seal + bytes);
      std::memcpy(buf.data(), &seal, sizeof seal);
      std::memcpy(buf.data() + sizeof seal, in, bytes);
      return DrvEscape(&so, code, static_cast<ULONG>(buf.size()), buf.data(), 0, nullptr);
    };
    ASSERT_TRUE(DrvStartDoc(&so, nullptr, 60));
    // Starts from the job's current settings, so that the fields not edited below go back
    // unchanged when the whole structure is sent.
    auto placed = std::make_unique<OEMDEV>(oldP->settings.docDMode.oemDev);
    placed->nUserType = 1;
    // Ten bytes are the five characters without a terminator; the end of the string comes from the
    // zeros already in the field.
    std::memcpy(placed->szUserNameW, u"alice", 10);
    placed->wUserPassLen = 7;
    std::memcpy(placed->szDepartmentNameW, u"Research Lab", 24);  // beyond the field's first 13 bytes
    placed->wDepartmentPassLen = 4;
    placed->nUserServerSetting = 3;
    placed->nSingleSignOn = 1;
    placed->dwSecurityContextId = 0x1234;
    placed->bCopyProtect = 1;
    ASSERT_EQ(send(DRVESC_SET_PRIVATE_DEVMODE, placed.get(), sizeof(OEMDEV)), 1u);
    DevOption options = oldP->settings.devDMode.devOption;
    options.PopupAuthenticDlg = 1;
    // The two bytes at offset 968 of the options decide whether the account data is handed over: 0
    // in the first round, 1 in the second.
    std::memcpy(reinterpret_cast<uint8_t*>(&options) + 968, &account, 2);
    ASSERT_EQ(send(DRVESC_SET_DEVICE_OPTIONS, &options, sizeof options), 1u);

    // The new DEVMODE knows nothing of it.
    ASSERT_TRUE(DrvResetPDEV(so.dhpdev, reinterpret_cast<DHPDEV>(newP.get())));
    const OEMDEV& n = newP->settings.docDMode.oemDev;
    EXPECT_EQ(n.nUserType, 1);
    EXPECT_EQ(std::u16string(n.szUserNameW), u"alice");
    EXPECT_EQ(n.wUserPassLen, 7);
    EXPECT_EQ(n.nSingleSignOn, 1);
    EXPECT_EQ(n.dwSecurityContextId, 0x1234u);
    EXPECT_EQ(n.bCopyProtect, 1);
    EXPECT_EQ(std::memcmp(&newP->settings.devDMode.devOption, &options, sizeof options), 0);
    // With the switch at 0, the name stays empty and the length and server setting stay 0, as in
    // the new record. With 1, all 24 bytes of the name arrive, along with 4 and 3.
    EXPECT_EQ(std::u16string(n.szDepartmentNameW), account ? u"Research Lab" : u"");
    EXPECT_EQ(n.wDepartmentPassLen, account ? 4 : 0);
    EXPECT_EQ(n.nUserServerSetting, account ? 3 : 0);
    EXPECT_TRUE(OEMDev_ChecksumValid(&n));
    SURFOBJ sn{};
    sn.dhpdev = reinterpret_cast<DHPDEV>(newP.get());
    // The job now belongs to the new record, so it is ended there.
    ASSERT_TRUE(DrvEndDoc(&sn, ED_ABORTDOC));
    for (auto* p : {oldP.get(), newP.get()}) Free(p);
  }
}

// Sending a page measures what was drawn on it into its spooled-page record.
TEST_F(Document, SentPageKeepsItsCoverage) {
  auto p = MakePdev();
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(p.get());
  p->settings.docDMode.oemDev.bChkBlankRatio = 1;
  // The page has 200 * 100 = 20000 pixels and the region covers 100 * 50 = 5000 of them, so the
  // expected coverage is 0.25.
  p->gdiGeometry.printableWidthPx = 200;
  p->gdiGeometry.printableHeightPx = 100;
  SpooledPageRecord record{};
  p->spooledPages = &record;
  p->spooledPageCount = 1;
  ASSERT_TRUE(DrvStartDoc(&so, nullptr, 50));
  ASSERT_TRUE(DrvStartPage(&so));
  const RECTL quarter{0, 0, 100, 50};
  ASSERT_EQ(Cov_AddRegion(p.get(), &quarter), 1);
  ASSERT_TRUE(DrvSendPage(&so));
  float coverage = 0;
  std::memcpy(&coverage, reinterpret_cast<uint8_t*>(&record) + 540, 4);
  EXPECT_FLOAT_EQ(coverage, 0.25f);
  // The spooled-page record is a local variable of this test, so the PDEV lets go of it before the
  // document ends and the buffers are freed.
  p->spooledPages = nullptr;
  p->spooledPageCount = 0;
  ASSERT_TRUE(DrvEndDoc(&so, 0));
  Free(p.get());
}

// The restriction record, the form file and the copy-protect tile go on
// with the job; the record switches its features off in the new settings.
TEST_F(Document, ResetCarriesTheJobsDecorations) {
  auto oldP = MakePdev(), newP = MakePdev();
  // 7644 bytes are 13 entries of 588 bytes, each with its switch in the last four bytes, at offset
  // 584. Only entry 0 is switched on here, and it is the one that turns bWmk off.
  auto* record = static_cast<uint8_t*>(std::calloc(1, 7644));
  const uint32_t on = 1;
  std::memcpy(record + 0 * 588 + 584, &on, 4);
  oldP->disableRecord = record;
  // An event handle stands in for the file, since just the passing on of the handle is tested and
  // nothing is read from it.
  HANDLE form = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  oldP->formFile = form;
  newP->formFile = INVALID_HANDLE_VALUE;
  oldP->decor.tileWidth = 320;
  oldP->decor.tileHeight = 96;
  newP->settings.docDMode.oemDev.bWmk = 1;
  oldP->settings.docDMode.oemDev.bCopyProtect = 1;
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(oldP.get()), reinterpret_cast<DHPDEV>(newP.get())));
  EXPECT_EQ(newP->disableRecord, record);
  // The record is moved, not copied: the new PDEV holds the same pointer and the old one is
  // cleared, so that there is a single owner.
  EXPECT_EQ(oldP->disableRecord, nullptr);
  EXPECT_EQ(newP->settings.docDMode.oemDev.bWmk, 0);
  EXPECT_EQ(newP->settings.docDMode.oemDev.bCopyProtect, 1);
  EXPECT_TRUE(OEMDev_ChecksumValid(&newP->settings.docDMode.oemDev));
  // One owner of the form file, so it is closed once.
  EXPECT_EQ(newP->formFile, form);
  EXPECT_EQ(oldP->formFile, INVALID_HANDLE_VALUE);
  EXPECT_EQ(newP->decor.tileWidth, 320);
  EXPECT_EQ(newP->decor.tileHeight, 96);
  CloseHandle(form);
  std::free(record);
  for (auto* p : {oldP.get(), newP.get()}) Free(p);
}

// A two-sided job whose paper changes after an odd number of sides starts
// the new paper on a new sheet; the same set-up goes on on the back.
TEST_F(Document, NewPageSetupStartsANewSheet) {
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    auto oldP = MakePdev(), newP = MakePdev();
    // Both records are two-sided, so a changed duplex setting can't be the cause of a new sheet;
    // the paper size is the one page-level difference.
    oldP->settings.docDMode.oemDev.nDuplex = newP->settings.docDMode.oemDev.nDuplex = 2;
    newP->settings.docDMode.oemDev.nCopies = 2;  // job-level: the job's first setting (1) holds
    if (changed) newP->settings.docDMode.oemDev.sizPaper = {2970, 4200};
    SURFOBJ so{}, sn{};
    so.dhpdev = reinterpret_cast<DHPDEV>(oldP.get());
    sn.dhpdev = reinterpret_cast<DHPDEV>(newP.get());
    ASSERT_TRUE(DrvStartDoc(&so, nullptr, 40));
    ASSERT_TRUE(DrvStartPage(&so));
    ASSERT_TRUE(DrvSendPage(&so));
    EXPECT_EQ(oldP->pageSide, 1u);
    ASSERT_TRUE(DrvResetPDEV(so.dhpdev, sn.dhpdev));
    // After one side the count is 1. With the same paper it stays 1 and the next page goes on the
    // back; with new paper the back is counted as used, making 2, so the next page begins a fresh
    // sheet.
    EXPECT_EQ(newP->pageSide, changed ? 2u : 1u);
    EXPECT_EQ(newP->job.printedSides, changed ? 2u : 1u);
    // The new record asked for 2 copies, but the running job was opened with 1 and keeps it.
    EXPECT_EQ(newP->settings.docDMode.oemDev.nCopies, 1);
    ASSERT_TRUE(DrvEndDoc(&sn, 0));
    Free(oldP.get());
    Free(newP.get());
  }
}

// A reset that changes the layout closes the half-filled 2-up sheet first;
// the next page starts a sheet of its own.  A recorded job goes on
// recording in the new record and is written once, at its end.
TEST_F(Document, ResetChangingTheLayoutOrARecordedJob) {
  struct Case {
    const char* what;
    bool recorded;
    std::vector<uint8_t> frame;
  };
  // Both cases expect two separate pages, reached in different ways. In the first, a second page
  // joining the half-filled sheet would leave a single 0x43, 0x44 pair. In the second, the pages
  // are kept until the document ends.
  const Case cases[] = {
      {"direct 2 up", false, {0x41, 0x48, 0x43, 0x44, 0x43, 0x44, 0x49, 0x42}},
      {"recorded", true, {0x41, 0x48, 0x43, 0x44, 0x43, 0x44, 0x49, 0x42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases write to the fixture's one buffer, so the bytes of the first must go before the
    // second is scanned.
    out_.clear();
    auto oldP = MakePdev(), newP = MakePdev();
    OEMDEV& o = oldP->settings.docDMode.oemDev;
    if (c.recorded) {
      o.bStopBlankPaper = 1;
      newP->settings.docDMode.oemDev.bStopBlankPaper = 1;
    } else {
      o.bNup = 1;
      o.nNup = 1;
    }
    SURFOBJ so{}, sn{};
    so.dhpdev = reinterpret_cast<DHPDEV>(oldP.get());
    sn.dhpdev = reinterpret_cast<DHPDEV>(newP.get());
    ASSERT_TRUE(DrvStartDoc(&so, nullptr, 50));
    ASSERT_TRUE(DrvStartPage(&so));
    // Nothing is drawn in this test, so the mark flag is set by hand before the page is sent.
    Gfx_State(oldP.get()).markFlags = 1;
    ASSERT_TRUE(DrvSendPage(&so));
    ASSERT_TRUE(DrvResetPDEV(so.dhpdev, sn.dhpdev));
    // After the reset the old record holds no spool buffer, and the new record's count of logical
    // pages starts at 0.
    EXPECT_EQ(oldP->spoolBuffer, nullptr);
    EXPECT_EQ(newP->logicalPage, 0);
    ASSERT_TRUE(DrvStartPage(&sn));
    Gfx_State(newP.get()).markFlags = 1;
    ASSERT_TRUE(DrvSendPage(&sn));
    if (c.recorded) {
      // One page was recorded before the reset and one after it; a count of 2 shows that the first
      // came along.
      EXPECT_EQ(newP->spooledPageCount, 2u);
    }
    ASSERT_TRUE(DrvEndDoc(&sn, 0));
    Ops ops;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(AfterJobHeader(out_), ops, err)) << err.reason;
    EXPECT_EQ(ops.codes, c.frame);
    Free(oldP.get());
    Free(newP.get());
  }
}

// Changes one field at a time in a copy of the same setup and asks whether that counts as a new
// page setup. Media type 256 is accepted against 257 where 258 is not. Binding 3 matches 1 and
// binding 4 does not, while 9 is compared by its exact value and so differs.
TEST(JobSetup, PageSetupChanges) {
  OEMDEV a{};
  a.nPaperSize = 9;
  a.sizPaper = {2100, 2970};
  a.nMediaType = 257;
  a.nDefaultSource = 7;
  a.nDuplex = 2;
  a.nBinding = 1;
  struct Case {
    const char* what;
    void (*change)(OEMDEV&);
    int want;
  };
  const Case cases[] = {
      {"nothing", [](OEMDEV&) {}, 0},
      {"paper", [](OEMDEV& b) { b.nPaperSize = 8; }, 1},
      {"printable area", [](OEMDEV& b) { b.rcMargin.left = 50; }, 1},
      {"media", [](OEMDEV& b) { b.nMediaType = 258; }, 1},
      {"media 256 counts as unchanged", [](OEMDEV& b) { b.nMediaType = 256; }, 0},
      {"source", [](OEMDEV& b) { b.nDefaultSource = 257; }, 1},
      {"duplex", [](OEMDEV& b) { b.nDuplex = 1; }, 1},
      {"binding of the same class", [](OEMDEV& b) { b.nBinding = 3; }, 0},
      {"binding of another class", [](OEMDEV& b) { b.nBinding = 4; }, 1},
      {"bindings from 8 compare exactly", [](OEMDEV& b) { b.nBinding = 9; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OEMDEV b = a;
    c.change(b);
    EXPECT_EQ(Job_IsPageSetupChanged(&a, &b), c.want);
  }
}

}  // namespace
}  // namespace vx::render

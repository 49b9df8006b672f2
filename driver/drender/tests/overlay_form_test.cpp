// Overlay form files: the header, the body written at job end and read back,
// and the user's registered forms printed as overlay streams.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "jobcmd_fixture.h"
#include "page/layout.h"
#include "overlay_forms/overlay_forms.h"
#include "page/recorded/overlay_form.h"
#include "output/spool.h"
#include "test_printer.h"
#include "user_helpers/user_helpers.h"
#include "vx/paths.h"

namespace vx::render {
namespace {

using jobcmd_test::Output;

// i * 7 alone repeats every 256 bytes; adding i / 251 makes the repeats differ. Byte 0 is 0 but
// byte 256 is 1, so a block that is repeated or put back in the wrong place shows up in a
// comparison.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

// Gives each test a sample job, a directory of its own for form files and, on request, a printer
// with registered forms. Form files are real files, so the tests go through the same open, seek
// and read calls as a job.
class FormFiles : public jobcmd_test::SampleJob {
 protected:
  void SetUp() override {
    SampleJob::SetUp();
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("vx_forms_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Stamp_WriteOverlayFormFile sets the handle to INVALID_HANDLE_VALUE once it is done with it,
    // so only a handle still held by the PDEV is closed here. This has to come before
    // SampleJob::TearDown, since it still uses the PDEV.
    if (pdev()->formFile && pdev()->formFile != INVALID_HANDLE_VALUE) CloseHandle(pdev()->formFile);
    if (printer_) ClosePrinter(printer_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    SampleJob::TearDown();
  }
  std::u16string Path(const std::string& name) { return vx::WindowsPath((dir_ / name).string()); }
  // A form file: header bytes then body, written whole.
  std::u16string WriteFile(const std::string& name, const void* header, size_t headerBytes,
                           const std::vector<uint8_t>& body) {
    const std::u16string p = Path(name);
    HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(f, INVALID_HANDLE_VALUE);
    // Either part may be empty: a case can write a header with no body.
    if (headerBytes) WriteFileChecked(f, header, headerBytes);
    if (!body.empty()) WriteFileChecked(f, body.data(), body.size());
    CloseHandle(f);
    return p;
  }
  static void WriteFileChecked(HANDLE f, const void* data, size_t n) {
    DWORD wrote = 0;
    EXPECT_TRUE(::WriteFile(f, data, static_cast<DWORD>(n), &wrote, nullptr));
    EXPECT_EQ(wrote, n);
  }
  // A printer of the job whose user has registered `paths` as forms 1, 2, ...
  void RegisterForms(const std::vector<std::u16string>& paths) {
    // The ASSERT macros leave only this helper when they fail; the calling test goes on.
    vx::test::AddTestDriver((dir_ / "drv").string(), u"Test Driver");
    printer_ = vx::test::AddTestPrinter(u"Forms", u"Test Driver");
    ASSERT_NE(printer_, nullptr);
    pdev()->printer = printer_;
    WCHAR key[kPrinterUserKeyChars];
    // The forms are registered per user and per printer, under HKEY_CURRENT_USER, with the vendor
    // name taken from the model context.
    ASSERT_TRUE(Cmn_BuildPrinterUserKey(printer_, ctx()->vendorKeyName, key, kPrinterUserKeyChars));
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr), ERROR_SUCCESS);
    for (size_t i = 0; i < paths.size(); ++i) {
      // Value names count from 1, so paths[0] becomes Form1. The number is a single character,
      // which limits a test to nine forms.
      const std::u16string name = u"Form" + std::u16string(1, char16_t(u'1' + i));
      // The registry wants the size in bytes with the terminator included: a path of 10 characters
      // is stored as (10 + 1) * 2 = 22 bytes.
      RegSetValueExW(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(paths[i].c_str()),
                     static_cast<DWORD>((paths[i].size() + 1) * 2));
    }
    RegCloseKey(h);
  }
  std::filesystem::path dir_;
  HANDLE printer_ = nullptr;
};

TEST_F(FormFiles, HeaderNamesTheFormAndItsPaper) {
  oem().sizOutPaper = {2100, 2970};
  oem().nColorMode = 1;
  oem().nOrientation = 2;
  oem().nResoH = 600;
  // The header has no initial value here, so the empty wideName checked below has to come from
  // Form_BuildFileHeader.
  OverlayFormHeader h;
  Form_BuildFileHeader(u"Letterhead", oem(), reinterpret_cast<uint8_t*>(&h));
  EXPECT_EQ(std::memcmp(h.magic, "VFM1", 4), 0);
  EXPECT_EQ(h.version, 2);
  EXPECT_EQ(h.headerSize, 224);
  EXPECT_STREQ(h.name, "Letterhead");
  EXPECT_EQ(h.wideName[0], 0);
  EXPECT_EQ(h.paperWidth, 2100);
  EXPECT_EQ(h.paperHeight, 2970);
  EXPECT_EQ(h.colour, 1);
  EXPECT_EQ(h.orientation, 2);
  EXPECT_EQ(h.resolution, 600);
  // A name without an ANSI form lives only in the wide field.
  Form_BuildFileHeader(u"\u8868\u7D19", oem(), reinterpret_cast<uint8_t*>(&h));
  // The same header is filled a second time, so the builder must also clear the "Letterhead" left
  // in the ANSI field.
  EXPECT_EQ(h.name[0], 0);
  EXPECT_EQ(std::u16string(h.wideName), u"\u8868\u7D19");

  const std::u16string good = WriteFile("good.vfm", &h, 224, Pattern(10));
  OverlayFormHeader read;
  ASSERT_EQ(Stamp_ReadFormHeader(good.c_str(), &read), 1);
  // All 224 bytes must come back unchanged, not just the fields compared above.
  EXPECT_EQ(std::memcmp(&read, &h, 224), 0);

  // size is what the header claims and bytes is how much of it the file really holds. The two vary
  // separately: version 2 claiming 96 bytes is refused although 224 are there, and one claiming
  // 224 is refused when only 100 are.
  struct Case {
    const char* what;
    const char* magic;
    uint16_t version, size;
    size_t bytes;
    int32_t ok;
  } cases[] = {
      {"version 1 of 96 bytes", "VFM1", 1, 96, 96, 1},
      {"version 2 claiming 96 bytes", "VFM1", 2, 96, 224, 0},
      {"version 3", "VFM1", 3, 224, 224, 0},
      {"another magic", "VFM2", 2, 224, 224, 0},
      {"a header cut short", "VFM1", 2, 224, 100, 0},
  };
  for (const Case& c : cases) {
    OverlayFormHeader x{};
    std::memcpy(x.magic, c.magic, 4);
    x.version = c.version;
    x.headerSize = c.size;
    // CREATE_ALWAYS empties the file each time, so no bytes of a longer earlier case remain behind
    // a shorter one.
    const std::u16string p = WriteFile("case.vfm", &x, c.bytes, {});
    EXPECT_EQ(Stamp_ReadFormHeader(p.c_str(), &read), c.ok) << c.what;
  }
  // A path that cannot be opened gives the same 0 as a bad header.
  EXPECT_EQ(Stamp_ReadFormHeader(Path("missing.vfm").c_str(), &read), 0);
}

TEST_F(FormFiles, BodyWrittenAtJobEndReadsBackWhole) {
  OverlayFormHeader h;
  Form_BuildFileHeader(u"Form", oem(), reinterpret_cast<uint8_t*>(&h));
  // A few bytes, exactly 64 KB, and 150001 = 2 * 65536 + 18929, which ends on no round boundary.
  for (size_t size : {size_t{10}, size_t{65536}, size_t{150001}}) {
    SCOPED_TRACE(size);
    // The interface module's part: the file with its header, handed over.
    const std::u16string p = Path("body.vfm");
    HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    WriteFileChecked(f, &h, 224);
    // The handle is handed over open and standing right after the header; the body is written from
    // that position on.
    pdev()->formFile = f;
    // The recorded form page sits in a spool buffer behind other bytes.
    const std::vector<uint8_t> body = Pattern(size);
    SpoolBuffer* spool = Spool_Create(1, kSpoolMemory);
    ASSERT_NE(spool, nullptr);
    // These 33 bytes make rec.start matter: a body copied from offset 0 would begin with 0xEE and
    // fail the comparison below.
    const std::vector<uint8_t> before(33, 0xEE);
    Spool_WriteAt(spool, 0, before.data(), 33);
    Spool_WriteAt(spool, 33, body.data(), static_cast<uint32_t>(size));
    SpooledPageRecord rec{};
    rec.buffer = spool;
    rec.start = 33;
    rec.length = static_cast<uint32_t>(size);
    EXPECT_EQ(Stamp_WriteOverlayFormFile(pdev(), &rec), 1);
    // The handle is given up after the write, so neither the PDEV nor TearDown closes it a second
    // time.
    EXPECT_EQ(pdev()->formFile, INVALID_HANDLE_VALUE);

    OverlayFormHeader read;
    ASSERT_EQ(Stamp_ReadFormHeader(p.c_str(), &read), 1);
    // Emptying the spool first makes highWater count the loaded body alone, starting at offset 0;
    // otherwise the 33 + size bytes written before would still be in it.
    Spool_Reset(spool, true);
    ASSERT_EQ(Stamp_ReadFormBody(p.c_str(), read.headerSize, spool), 1);
    ASSERT_EQ(spool->highWater, size);
    std::vector<uint8_t> back(size);
    uint32_t got = 0;
    ASSERT_EQ(Spool_ReadAt(spool, 0, back.data(), static_cast<uint32_t>(size), &got), 1);
    EXPECT_EQ(back, body);
    Spool_Destroy(spool);
  }
}

// Three refusals, all returning 0, that differ in what becomes of the handle: there is none, it is
// kept when output is cancelled, and it is given up when the file position is wrong.
TEST_F(FormFiles, BodyIsWrittenOnlyIntoAFormFileOfTheJob) {
  SpoolBuffer* spool = Spool_Create(1, kSpoolMemory);
  const std::vector<uint8_t> body = Pattern(100);
  Spool_WriteAt(spool, 0, body.data(), 100);
  SpooledPageRecord rec{};
  rec.buffer = spool;
  rec.length = 100;
  // No form file handed over.
  pdev()->formFile = INVALID_HANDLE_VALUE;
  EXPECT_EQ(Stamp_WriteOverlayFormFile(pdev(), &rec), 0);
  // Output cancelled: nothing written, the handle stays for the PDEV to close.
  const std::u16string p = Path("cancel.vfm");
  HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<uint8_t> header(224, 0);
  WriteFileChecked(f, header.data(), 224);
  pdev()->formFile = f;
  pdev()->noOutput = 1;
  EXPECT_EQ(Stamp_WriteOverlayFormFile(pdev(), &rec), 0);
  EXPECT_EQ(pdev()->formFile, f);
  pdev()->noOutput = 0;
  // A file that does not stand after a form header is not written into.
  SetFilePointer(f, 0, nullptr, FILE_BEGIN);
  // The position is now 0 instead of 224, so the file does not stand behind a header. Unlike the
  // cancelled case, this one ends with the handle given up.
  EXPECT_EQ(Stamp_WriteOverlayFormFile(pdev(), &rec), 0);
  EXPECT_EQ(pdev()->formFile, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  HANDLE r = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileSizeEx(r, &size);
  CloseHandle(r);
  EXPECT_EQ(size.QuadPart, 224);
  Spool_Destroy(spool);
}

TEST_F(FormFiles, OversizedBodyIsNotLoaded) {
  OverlayFormHeader h;
  Form_BuildFileHeader(u"Big", oem(), reinterpret_cast<uint8_t*>(&h));
  const std::u16string p = WriteFile("big.vfm", &h, 224, {});
  // OPEN_EXISTING keeps the valid header, so the size of the body is the only reason left to
  // refuse the file.
  HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  LARGE_INTEGER end;
  // The limit applies to the body without its header: 224 + kMaxFormBody + 1 is one byte too many.
  end.QuadPart = 224 + int64_t{kMaxFormBody} + 1;
  ASSERT_TRUE(SetFilePointerEx(f, end, nullptr, FILE_BEGIN));
  // Moving the end of the file makes it long enough without writing that many bytes.
  ASSERT_TRUE(SetEndOfFile(f));
  CloseHandle(f);
  SpoolBuffer* spool = Spool_Create(1, kSpoolMemory);
  EXPECT_EQ(Stamp_ReadFormBody(p.c_str(), 224, spool), 0);
  // The file is refused before any of it reaches the spool.
  EXPECT_EQ(spool->highWater, 0u);
  Spool_Destroy(spool);
}

// The list is found under the key the interface module registers it in: a
// client-side-rendering printer by its server and resolved name.
TEST(FormListKey, NamesThePrinterAsTheFormsAreRegistered) {
  vx::test::AddClientSideRenderingPrinter(u"server", u"{0042}", u"Office");
  // The leading backslashes of a server name are dropped, and a client-side name is replaced by
  // its registered one: {0042} on server becomes server\Office. An empty vendor, or a printer name
  // of backslashes only, gives an empty key.
  struct Case {
    const char16_t* vendor;
    const char16_t* printer;
    std::u16string key;
  } cases[] = {
      {u"Vendor", u"Forms", u"Software\\Vendor\\Drv\\Forms"},
      {u"Vendor", u"\\\\server\\queue", u"Software\\Vendor\\Drv\\server\\queue"},
      {u"Vendor", u"CSR|server\\{0042}", u"Software\\Vendor\\Drv\\server\\Office"},
      {u"Vendor", u"CSR|server\\{0043}", u"Software\\Vendor\\Drv\\CSR|server\\{0043}"},  // no entry: as named
      {u"", u"Forms", u""},
      {u"Vendor", u"\\\\", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Stamp_FormListKey(c.vendor, u"Drv", c.printer), c.key) << std::string(c.printer, c.printer + 5);
}

TEST_F(FormFiles, RegisteredFormsLoadAndPrintAsOverlays) {
  OverlayFormHeader h;
  Form_BuildFileHeader(u"Overlay", oem(), reinterpret_cast<uint8_t*>(&h));
  // Each form: one filled rectangle drawn as the renderer records a page.
  auto rectangleBody = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // In the stream a value comes first, then its attribute, then the operator that uses them. The
    // brush is set before the rectangle because it fills whatever is drawn after it; gray level 0
    // is black.
    test::MemorySink s;
    XL_WriteUByte(s, 0);
    XL_WriteAttrId(s, xlattr::GrayLevel, true);
    XL_WriteOperator(s, xlop::SetBrushSource);
    XL_WriteSInt16Box(s, x1, y1, x2, y2);
    XL_WriteAttrId(s, xlattr::BoundingBox, true);
    XL_WriteOperator(s, xlop::Rectangle);
    return s.bytes;
  };
  const std::u16string first = WriteFile("first.vfm", &h, 224, rectangleBody(0, 0, 20, 20));
  const std::u16string second = WriteFile("second.vfm", &h, 224, rectangleBody(30, 30, 60, 60));
  RegisterForms({first, second});
  char16_t path[260];
  // Form numbers count from 1 here, as in the registry: 2 finds Form2, and 3 finds nothing because
  // two are registered.
  ASSERT_EQ(Stamp_GetFormPath(printer_, ctx()->vendorKeyName, 2, path, 260), 1);
  EXPECT_EQ(std::u16string(path), second);
  EXPECT_EQ(Stamp_GetFormPath(printer_, ctx()->vendorKeyName, 3, path, 260), 0);

  SpoolBuffer* work = Spool_Create(1, kSpoolMemory);
  // These five bytes show whether a load touches the buffer: a failed one leaves them, a
  // successful one replaces them.
  const std::vector<uint8_t> kept = Pattern(5);
  Spool_WriteAt(work, 0, kept.data(), 5);
  EXPECT_EQ(Stamp_LoadOverlayForm(pdev(), work, 7), 0);  // no form 8: the buffer stays
  EXPECT_EQ(work->highWater, 5u);
  // This call takes a list position counted from 0, so 1 means Form2. The high water mark equals
  // the body alone, so the five old bytes were not kept in front of it.
  ASSERT_EQ(Stamp_LoadOverlayForm(pdev(), work, 1), 1);
  EXPECT_EQ(work->highWater, rectangleBody(30, 30, 60, 60).size());

  OEMDEV& s = oem();
  // Both settings are list positions from 0: the first page takes Form1, and the later pages take
  // Form2 because bEnable2p is on.
  s.nFormListPos = 0;
  s.nFormListPos2p = 1;
  s.bEnable2p = 1;
  s.nOverlay = 2;
  s.nDuplex = 0;
  s.nFormLaying = 0;
  s.nOrientation = 1;
  s.bFrontCover = 0;
  Output().clear();
  ASSERT_EQ(Stamp_DefineOverlayStreams(pdev(), work), 1);
  EXPECT_EQ(pdev()->decor.overlayStreams, kFirstFormDefined | kSecondFormDefined);
  EXPECT_EQ(s.bEnable2p, 1);
  std::string out = Written();
  std::vector<uint8_t> defs(out.begin(), out.end());
  // Each form is defined once as a stream; pages then only refer to it by name.
  EXPECT_EQ(test::CountOp(defs, xlop::BeginStream), 2u);
  // Pages 1 and 2 of the job: the first form, then the second.
  std::vector<std::string> names;
  // pageSide counts from 0, so 0 is page 1 of the job.
  for (uint32_t side : {0u, 1u}) {
    pdev()->pageSide = side;
    Output().clear();
    EXPECT_EQ(Stamp_ExecPageOverlay(pdev()), 1);
    out = Written();
    for (const auto& op : test::Ops(std::vector<uint8_t>(out.begin(), out.end())))
      if (op.code == xlop::ExecStream) {
        // The stream name arrives as an array of numbers, one for each character.
        const auto* v = op.Get(xlattr::StreamName);
        std::string n;
        for (double c : v->v) n.push_back(static_cast<char>(c));
        names.push_back(n);
      }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"O0", "O1"}));
  // Even pages only: page 1 gets none.
  s.nOverlay = 4;
  pdev()->pageSide = 0;
  Output().clear();
  Stamp_ExecPageOverlay(pdev());
  out = Written();
  EXPECT_EQ(test::CountOp(std::vector<uint8_t>(out.begin(), out.end()), xlop::ExecStream), 0u);

  // The whole page rendered: the definitions, then a page executing form 1.
  pdev()->pageSide = 0;
  // Puts back the overlay mode for all pages, which the check before had narrowed to even ones.
  s.nOverlay = 2;
  Output().clear();
  ASSERT_EQ(Stamp_DefineOverlayStreams(pdev(), work), 1);
  out = Written();
  std::vector<uint8_t> job(out.begin(), out.end());
  Output().clear();
  Stamp_ExecPageOverlay(pdev());
  out = Written();
  std::vector<uint8_t> page(out.begin(), out.end());
  pxl::Builder b;
  // The definitions have to stand before the page, since ExecStream can only run a stream that is
  // already defined.
  b.JobStart().Session(75).Raw(job).Page().Raw(page).EndPage().JobEnd();
  pxl::Renderer r(pxl::RenderOptions{75});
  pxl::Image img;
  pxl::Error err;
  ASSERT_TRUE(r.Render(b.bytes, [&](const pxl::Image& i, int) {
    img = i;
    return true;
  }, err)) << err.reason;
  size_t black = 0;
  for (uint32_t px : img.pixels) black += px == 0;
  // The session and the renderer both use 75, so the 20 by 20 box of form 1 covers about 400
  // pixels; 300 leaves some margin.
  EXPECT_GT(black, 300u);

  // A first form that cannot be loaded leaves the first page without a form;
  // the later pages still get the second.
  std::filesystem::rename(dir_ / "first.vfm", dir_ / "first.away");
  // Clearing the flags makes sure that those checked next come from this call and not from the
  // earlier definitions.
  pdev()->decor.overlayStreams = 0;
  Output().clear();
  ASSERT_EQ(Stamp_DefineOverlayStreams(pdev(), work), 1);
  EXPECT_EQ(pdev()->decor.overlayStreams, kSecondFormDefined);
  for (uint32_t side : {0u, 1u}) {
    pdev()->pageSide = side;
    Output().clear();
    Stamp_ExecPageOverlay(pdev());
    out = Written();
    // side doubles as the expected count: none on page 1, whose form did not load, and one on page
    // 2.
    EXPECT_EQ(test::CountOp(std::vector<uint8_t>(out.begin(), out.end()), xlop::ExecStream), side) << side;
  }
  std::filesystem::rename(dir_ / "first.away", dir_ / "first.vfm");

  // A second form that cannot be loaded is switched off.
  std::filesystem::remove(dir_ / "second.vfm");
  pdev()->decor.overlayStreams = 0;
  Output().clear();
  ASSERT_EQ(Stamp_DefineOverlayStreams(pdev(), work), 1);
  // The call changes the job's own settings here, so later pages no longer ask for the second
  // form. A first form that fails to load does not do this, as the block above shows.
  EXPECT_EQ(s.bEnable2p, 0);
  EXPECT_EQ(pdev()->decor.overlayStreams, kFirstFormDefined);
  Written();
  Spool_Destroy(work);
}

// A form stands where the page's own drawing stands (moved by the binding
// shift like the page), and a blank front cover counts as a page only when
// the model does not print covers.
TEST_F(FormFiles, OverlayFollowsThePageOriginAndTheCoverRule) {
  OEMDEV& s = oem();
  s.nFormListPos = 0;
  s.nOverlay = 2;
  s.nDuplex = 1;
  // Setting the flag directly is enough: running an overlay only names its stream, so no form file
  // has to be loaded to compare origins.
  pdev()->decor.overlayStreams = kFirstFormDefined;
  // Returns each page origin that was written, either by the overlay call or by the setup of a
  // plain page, so the two can be compared directly.
  auto origins = [&](bool overlay) {
    Output().clear();
    if (overlay) Stamp_ExecPageOverlay(pdev());
    else Job_SetupPlainPage(pdev(), 0);
    const std::string out = Written();
    std::vector<std::pair<int, int>> r;
    for (const auto& op : test::Ops(std::vector<uint8_t>(out.begin(), out.end())))
      if (op.code == xlop::SetPageOrigin)
        r.emplace_back(int((*op.Get(xlattr::PageOrigin))[0]), int((*op.Get(xlattr::PageOrigin))[1]));
    return r;
  };
  const auto plain = origins(false);
  ASSERT_EQ(plain.size(), 1u);
  // Without binding, the form and the page's own drawing must start at the same point.
  EXPECT_EQ(origins(true), plain);
  s.bBinding = 1;
  s.nBinding = 0;  // left edge
  s.nBindingUp = 10;
  const auto bound = origins(false);
  ASSERT_EQ(bound.size(), 1u);
  // Binding at the left edge moves the page to the right; the next check requires the overlay to
  // move by the same amount.
  EXPECT_GT(bound[0].first, plain[0].first);
  EXPECT_EQ(origins(true), bound);

  s.bFrontCover = 1;
  s.nFrontCoverMode = 1;
  pdev()->pageSide = 0;
  for (const bool coversPrinted : {true, false}) {
    ctx()->devCap->bCapFCoverPrint = coversPrinted;
    // An overlay that runs sets one origin, so an empty list means page 1 got no form. That is
    // expected only when the model prints covers itself.
    EXPECT_EQ(origins(true).size(), coversPrinted ? 0u : 1u) << coversPrinted;
  }
}

}  // namespace
}  // namespace vx::render

// Enabling the graphics module's device for a printer of the sample model:
// the job's settings from the printer's stored settings and the
// application's DEVMODE, as a table of DEVMODEs, and what GDI is told.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdev.h"
#include "records/devmode.h"
#include "text/device_fonts.h"
#include "sample_printer.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace {

using vx::render::PDEV;

// Each test gets its own printer environment and its own load of the driver module. SetUp takes
// the entry points from the module's function table, and WithPdev then drives them as an enable,
// check, disable sequence. Tests vary the input in two ways: through the DEVMODE they pass, often
// built on StoredDevMode, or through the printer data they write before enabling.
class Enable : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Office");
    ASSERT_NE(printer_, nullptr);
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_X.DLL").c_str());
    ASSERT_NE(module_, nullptr);
    using QueryFn = DWORD(WINAPI*)(DRVFN*, DWORD);
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(module_, "QueryFunctionTblPtr")));
    ASSERT_NE(query, nullptr);
    // The count must be exactly 32, so adding or removing a driver function fails every test here
    // until this number and the array size are changed together.
    DRVFN table[32];
    ASSERT_EQ(query(table, 32), 32u);
    // Functions are found by their index and not by position, so the module may list them in
    // whatever order it likes.
    for (const DRVFN& f : table) {
      if (f.iFunc == INDEX_DrvEnablePDEV) enable_ = reinterpret_cast<PFN_DrvEnablePDEV>(reinterpret_cast<void*>(f.pfn));
      if (f.iFunc == INDEX_DrvDisablePDEV) disable_ = reinterpret_cast<PFN_DrvDisablePDEV>(reinterpret_cast<void*>(f.pfn));
      if (f.iFunc == INDEX_DrvQueryFont) queryFont_ = reinterpret_cast<PFN_DrvQueryFont>(reinterpret_cast<void*>(f.pfn));
      if (f.iFunc == INDEX_DrvQueryFontTree)
        queryFontTree_ = reinterpret_cast<PFN_DrvQueryFontTree>(reinterpret_cast<void*>(f.pfn));
    }
    ASSERT_TRUE(enable_ && disable_ && queryFont_ && queryFontTree_);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, so the module may still be null here.
    // The module goes first because it was loaded from the environment's driver directory; the
    // function pointers are dead from this point on.
    if (module_) FreeLibrary(module_);
    env_.reset();
  }

  // Enables a device with `dm` (or none) and hands its record to `check`.
  void WithPdev(const DEVMODEW* dm, const std::function<void(const PDEV&, const GDIINFO&)>& check) {
    GDIINFO gi{};
    DEVINFO di{};
    std::u16string name = u"Office";
    // The entry point takes non-const pointers, hence the cast and the local copy of the name. The
    // printer handle goes in last, as the driver handle.
    DHPDEV h = enable_(const_cast<DEVMODEW*>(dm), name.data(), 0, nullptr, sizeof gi, reinterpret_cast<ULONG*>(&gi),
                       sizeof di, &di, nullptr, name.data(), printer_);
    // A fatal assertion leaves only this helper: the test carries on and `check` has not run, so
    // whatever the caller meant to capture keeps its initial value. In the same way, a fatal
    // assertion inside `check` leaves only the lambda, and the device is still disabled below.
    ASSERT_NE(h, nullptr) << GetLastError();
    // The handle GDI would hold is the address of the PDEV itself. The two signatures confirm that
    // before `check` reads through it.
    const auto* pdev = reinterpret_cast<const PDEV*>(h);
    EXPECT_EQ(pdev->signature, vx::render::kPdevSignature);
    EXPECT_EQ(pdev->signature2, vx::render::kPdevSignature);
    check(*pdev, gi);
    // The PDEV ends here, so `check` must copy out what it wants to keep and not store pointers
    // into it.
    disable_(h);
  }

  // The printer's own DEVMODE (the driver's, with its private section).
  std::vector<uint8_t> StoredDevMode() {
    DWORD need = 0;
    // The first call has no buffer and only reports the size needed; the second fills a buffer of
    // that size.
    GetPrinterW(printer_, 2, nullptr, 0, &need);
    std::vector<uint8_t> info(need);
    EXPECT_TRUE(GetPrinterW(printer_, 2, info.data(), need, &need));
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
    // Callers compare the size with sizeof(DocDMode) before they cast, so an empty result stops
    // the test there.
    if (!dm) return {};
    const auto* b = reinterpret_cast<const uint8_t*>(dm);
    // pDevMode points into `info`, which dies on return, so the bytes are copied. The private
    // section follows the public part directly, which makes the whole length dmSize plus
    // dmDriverExtra.
    return std::vector<uint8_t>(b, b + dm->dmSize + dm->dmDriverExtra);
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  PFN_DrvEnablePDEV enable_ = nullptr;
  PFN_DrvDisablePDEV disable_ = nullptr;
  PFN_DrvQueryFont queryFont_ = nullptr;
  PFN_DrvQueryFontTree queryFontTree_ = nullptr;
};

// One request and its outcome. The first group is copied into the DEVMODE, with `fields` saying
// which members count; `fields` of 0 means that no DEVMODE is passed at all. Lengths are in tenths
// of a millimetre. DEVMODE's paper length becomes cy and its width cx, so length 2000 with width
// 1500 is expected as 1500 x 2000.
struct Row {
  const char* what;
  DWORD fields;
  short orientation, paper, length, width, copies, quality, yres, collate, duplex;
  DWORD media;
  // Expected settings.
  int nOrientation, nPaperSize, cx, cy, nCopies, nResoH, nMediaType, nDuplex;
};

TEST_F(Enable, ApplicationDevModesMergeIntoTheJobSettings) {
  // -1 expects the value the printer's stored settings hold.
  constexpr int K = -1;
  // The baseline is portrait A4 (paper 9, 2100 x 2970), one copy, 600 dpi, and a request that
  // cannot be met leaves its setting at that value. Landscape changes only the orientation: the
  // paper size is not swapped. In the 1.2 m row the paper is kept and the resolution gives way:
  // 12000 tenths are about 56692 dots at 1200 dpi and 28346 at 600.
  const Row rows[] = {
      {"nothing asked", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9, 2100, 2970, 1, 600, K, K},
      {"copies 0 become 1", DM_COPIES, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9, 2100, 2970, 1, 600, K, K},
      {"copies 7", DM_COPIES, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 1, 9, 2100, 2970, 7, 600, K, K},
      {"landscape", DM_ORIENTATION, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 9, 2100, 2970, 1, 600, K, K},
      {"orientation 3 is no orientation", DM_ORIENTATION, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9, 2100, 2970, 1, 600, K,
       K},
      {"A3 from the paper table", DM_PAPERSIZE, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 8, 2970, 4200, 1, 600, K, K},
      {"a paper the model lacks", DM_PAPERSIZE, 0, 70, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9, 2100, 2970, 1, 600, K, K},
      {"custom size", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 256, 2000, 1500, 0, 0, 0, 0, 0, 0, 1, 256,
       1500, 2000, 1, 600, K, K},
      {"custom size without an extent", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 256, 0, 1500, 0, 0, 0, 0, 0,
       0, 1, 9, 2100, 2970, 1, 600, K, K},
      {"1200 dpi offered", DM_PRINTQUALITY | DM_YRESOLUTION, 0, 0, 0, 0, 0, 1200, 1200, 0, 0, 0, 1, 9, 2100, 2970, 1,
       1200, K, K},
      {"300 dpi not offered", DM_PRINTQUALITY | DM_YRESOLUTION, 0, 0, 0, 0, 0, 300, 300, 0, 0, 0, 1, 9, 2100, 2970, 1,
       600, K, K},
      {"1.2 m paper at 1200 dpi falls back", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PRINTQUALITY |
       DM_YRESOLUTION, 0, 256, 12000, 2100, 0, 1200, 1200, 0, 0, 0, 1, 256, 2100, 12000, 1, 600, K, K},
      {"media offered", DM_MEDIATYPE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 258, 1, 9, 2100, 2970, 1, 600, 258, K},
      {"two-sided", DM_DUPLEX, 0, 0, 0, 0, 0, 0, 0, 0, DMDUP_VERTICAL, 0, 1, 9, 2100, 2970, 1, 600, K, 2},
      {"one-sided", DM_DUPLEX, 0, 0, 0, 0, 0, 0, 0, 0, DMDUP_SIMPLEX, 0, 1, 9, 2100, 2970, 1, 600, K, 1},
  };
  OEMDEV stored{};
  // An enable without a DEVMODE yields the printer's own settings. They supply the expected media
  // type and duplex for the rows marked K, so the table does not depend on those defaults.
  WithPdev(nullptr, [&](const PDEV& p, const GDIINFO&) { stored = p.settings.docDMode.oemDev; });
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // dmDriverExtra stays 0, so the request has only the public part, as from an application that
    // knows nothing of the driver's private section.
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmSpecVersion = 0x0401;
    dm.dmFields = r.fields;
    dm.dmOrientation = r.orientation;
    dm.dmPaperSize = r.paper;
    dm.dmPaperLength = r.length;
    dm.dmPaperWidth = r.width;
    dm.dmCopies = r.copies;
    dm.dmPrintQuality = r.quality;
    dm.dmYResolution = r.yres;
    dm.dmCollate = r.collate;
    dm.dmDuplex = r.duplex;
    dm.dmMediaType = r.media;
    WithPdev(r.fields ? &dm : nullptr, [&](const PDEV& p, const GDIINFO&) {
      const OEMDEV& s = p.settings.docDMode.oemDev;
      EXPECT_EQ(s.nOrientation, r.nOrientation);
      EXPECT_EQ(s.nPaperSize, r.nPaperSize);
      EXPECT_EQ(s.sizPaper.cx, r.cx);
      EXPECT_EQ(s.sizPaper.cy, r.cy);
      EXPECT_EQ(s.nCopies, r.nCopies);
      EXPECT_EQ(s.nResoH, r.nResoH);
      EXPECT_EQ(s.nMediaType, r.nMediaType == K ? stored.nMediaType : r.nMediaType);
      EXPECT_EQ(s.nDuplex, r.nDuplex == K ? stored.nDuplex : r.nDuplex);
      // The merge changes the private settings, so their checksum has to be renewed afterwards.
      // The public copy count must follow too: a request for 0 copies has to read 1 in both
      // places.
      EXPECT_TRUE(OEMDev_ChecksumValid(&s));
      EXPECT_EQ(p.settings.docDMode.dmPublic.dmCopies, s.nCopies);
    });
  }
}

// The printer's fonts come from the font module when the device is enabled:
// what substitution needs of each (family, character set, printer name,
// symbol set, widths, glyph set) and what the font queries answer.
TEST_F(Enable, DeviceFontsOfTheFontModule) {
  // `face` counts from 1 while the font table is indexed from 0, so face 17 is table[16]. `name`
  // is the full 16 characters, padded with spaces.
  struct Case {
    ULONG face;
    std::u16string family;
    BYTE charset;
    const char* name;
    uint16_t symbolSet;
    bool widths;
  };
  const Case cases[] = {
      {17, u"Arial", 0, "Arial           ", 629, true},
      {18, u"Arial", 0, "Arial         Bd", 629, true},
      {41, u"Courier", 0, "Courier         ", 629, false},  // fixed pitch: no width table
      {77, u"Symbol", 2, "Symbol          ", 621, true},    // names unmasked
      {113, u"HGGothic-Bold", 128, "HGGothic-Bold   ", 619, false},
  };
  WithPdev(nullptr, [&](const PDEV& p, const GDIINFO&) {
    // The font queries take the device handle and fill in the PDEV's font table, which is why the
    // const is cast away. The change is visible through `p`.
    auto dh = reinterpret_cast<DHPDEV>(const_cast<PDEV*>(&p));
    // The table is loaded when a device font is first asked for.
    EXPECT_EQ(p.deviceFonts, nullptr);
    const vx::render::DeviceFontRecord* table = nullptr;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.face);
      // A value other than 0 shows that the query really writes the id.
      ULONG_PTR id = 5;
      const IFIMETRICS* ifi = queryFont_(dh, 0, c.face, &id);
      ASSERT_NE(ifi, nullptr);
      ASSERT_NE(p.deviceFonts, nullptr);
      if (!table) table = static_cast<const vx::render::DeviceFontRecord*>(p.deviceFonts);
      EXPECT_EQ(p.deviceFonts, table) << "loaded once";
      EXPECT_EQ(id, 0u);
      // dpwszFamilyName is a byte offset from the start of the IFIMETRICS, so the pointer is
      // stepped in bytes before it is read as text.
      const auto* family = reinterpret_cast<const char16_t*>(reinterpret_cast<const uint8_t*>(ifi) + ifi->dpwszFamilyName);
      EXPECT_EQ(std::u16string(family), c.family);
      EXPECT_EQ(ifi->jWinCharSet, c.charset);
      EXPECT_EQ(ifi->fsType, 2);
      const vx::render::DeviceFontRecord& r = table[c.face - 1];
      // The name fills its field without a terminator, so the length has to be given.
      EXPECT_EQ(std::string(r.name, 16), c.name);
      EXPECT_EQ(r.symbolSet, c.symbolSet);
      EXPECT_EQ(r.widths != nullptr, c.widths);
      const auto* glyphs = static_cast<const FD_GLYPHSET*>(queryFontTree_(dh, 0, c.face, QFT_GLYPHSET, &id));
      ASSERT_NE(glyphs, nullptr);
      // The Japanese fonts show the code page's characters: thousands of them.
      EXPECT_GT(glyphs->cGlyphsSupported, c.charset == 128 ? 7000u : 255u);
    }
    // Fonts of one character set share one glyph set, freed once with the
    // PDEV.
    // (The table is packed: its members are copied before comparing.)
    const auto glyphSet = [&](int i) { return table[i].glyphSet; };
    EXPECT_EQ(glyphSet(16), glyphSet(17));
    // Index 76 is face 77, Symbol. It is expected to share Arial's glyph set although its
    // character set is 2 and Arial's is 0.
    EXPECT_EQ(glyphSet(16), glyphSet(76));
    EXPECT_EQ(glyphSet(112), glyphSet(113));
    EXPECT_NE(glyphSet(16), glyphSet(112));
    // The bold style of a Japanese typeface is emboldened by the printer.
    EXPECT_EQ(table[113].boldSim, 1);
    EXPECT_EQ(table[16].boldSim, 0);
    ULONG_PTR id = 0;
    // Valid faces run from 1 to 128; the numbers just outside, 0 and 129, give null.
    EXPECT_EQ(queryFont_(dh, 0, 0, &id), nullptr);
    EXPECT_NE(queryFont_(dh, 0, 128, &id), nullptr);
    EXPECT_EQ(queryFont_(dh, 0, 129, &id), nullptr);
  });
}

// A paper of the spooler's forms (a code with bit 0x1000) that the model's
// table lacks takes its size from the device module's paper list.
TEST_F(Enable, SpoolerFormPaperTakesTheDeviceModulesSize) {
  // The printer's device part lets its users choose the spooler's forms.
  const size_t at = offsetof(DevDMode, devOption) + offsetof(DevOption, UseServerForm);
  const std::u16string chunk = u"Private DevMode0" + std::u16string(1, char16_t(u'1' + at / 1024));
  std::vector<uint8_t> data(1024);
  DWORD type = 0, got = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(chunk.c_str()), &type, data.data(), 1024, &got), ERROR_SUCCESS);
  // A chunk may be shorter than 1024 bytes. It is written back with the type and length it was
  // read with, so only the flag differs.
  data.resize(got);
  const SHORT on = 1;
  std::memcpy(data.data() + at % 1024, &on, 2);
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(chunk.c_str()), type, data.data(), got), ERROR_SUCCESS);
  // One chunk changed alone no longer matches the block's check: drop the
  // check, as for a block stored before checks were kept.
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevModeCheck"));

  FORM_INFO_1W form{};
  std::u16string name = u"Test Card";
  form.pName = name.data();
  form.Size = {150000, 200000};  // 0.001 mm
  form.ImageableArea = {0, 0, 150000, 200000};
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  DWORD need = 0, count = 0;
  EnumFormsW(printer_, 1, nullptr, 0, &need, &count);
  std::vector<uint8_t> forms(need);
  ASSERT_TRUE(EnumFormsW(printer_, 1, forms.data(), need, &need, &count));
  int code = 0;
  // A form's paper code is its place in the spooler's list, counted from 1, with bit 0x1000 set:
  // the third form is 0x1003. A match therefore cannot give 0, which is left to mean that the form
  // was not found.
  for (DWORD i = 0; i < count; ++i)
    if (std::u16string(reinterpret_cast<const FORM_INFO_1W*>(forms.data())[i].pName) == name) code = int(i + 1) | 0x1000;
  ASSERT_NE(code, 0);

  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmSpecVersion = 0x0401;
  dm.dmFields = DM_PAPERSIZE;
  dm.dmPaperSize = static_cast<short>(code);
  WithPdev(&dm, [&](const PDEV& p, const GDIINFO&) {
    const OEMDEV& s = p.settings.docDMode.oemDev;
    EXPECT_EQ(s.nPaperSize, code);
    // The form's 150000 thousandths of a millimetre are 1500 tenths, the unit of the settings.
    EXPECT_EQ(s.sizPaper.cx, 1500);
    EXPECT_EQ(s.sizPaper.cy, 2000);
    EXPECT_EQ(s.sizServerPaper.cx, 1500);
    EXPECT_EQ(s.sizServerPaper.cy, 2000);
  });
  // A form code the device module does not list changes nothing.
  dm.dmPaperSize = static_cast<short>(0x1000 | 900);
  // The paper stays the stored A4. The code stands for the 900th form, so this relies on the list
  // being shorter than that.
  WithPdev(&dm, [&](const PDEV& p, const GDIINFO&) { EXPECT_EQ(p.settings.docDMode.oemDev.nPaperSize, 9); });
}

// A request for 30000 copies ends as 9999 when the private settings collate, and as a single copy
// when they do not. Collate is set in the private section because dmFields names only the copies.
TEST_F(Enable, CopiesBeyondTheLimitDependOnCollate) {
  for (int collate : {0, 1}) {
    SCOPED_TRACE(collate);
    std::vector<uint8_t> own = StoredDevMode();
    ASSERT_GE(own.size(), sizeof(DocDMode));
    auto* doc = reinterpret_cast<DocDMode*>(own.data());
    doc->oemDev.bCollate = static_cast<BYTE>(collate);
    // The checksum is renewed after the last private change. The public fields are outside the
    // block it is given and may be set afterwards.
    OEMDev_SetChecksum(&doc->oemDev);
    doc->dmPublic.dmFields = DM_COPIES;
    doc->dmPublic.dmCopies = 30000;
    WithPdev(&doc->dmPublic, [&](const PDEV& p, const GDIINFO&) {
      EXPECT_EQ(p.settings.docDMode.oemDev.nCopies, collate ? 9999 : 1);
    });
  }
}

// A private section an application crafted with zero sizes, scale and
// resolution does not reach the code that divides by them.
TEST_F(Enable, CraftedPrivateSettingsAreBroughtIntoRange) {
  std::vector<uint8_t> own = StoredDevMode();
  ASSERT_GE(own.size(), sizeof(DocDMode));
  auto* doc = reinterpret_cast<DocDMode*>(own.data());
  OEMDEV& s = doc->oemDev;
  s.nScale = 0;
  s.nResoH = s.nResoV = 0;
  s.sizPaper = {0, -5};
  // Left and right margins of 3000 each come to 6000, far more than the 2100 width of A4, so no
  // printable width would remain.
  s.rcMargin = {3000, 0, 3000, 0};
  s.nCopies = 0;
  s.nOrientation = 9;
  // With a valid checksum the section is judged by its values and not turned down for a mismatch.
  // Setting dmFields to 0 below keeps the public part from replacing any of them.
  OEMDev_SetChecksum(&s);
  doc->dmPublic.dmFields = 0;
  WithPdev(&doc->dmPublic, [&](const PDEV& p, const GDIINFO& gi) {
    const OEMDEV& t = p.settings.docDMode.oemDev;
    EXPECT_EQ(t.nScale, 100);
    EXPECT_EQ(t.nResoH, 600);
    EXPECT_EQ(t.nResoV, 600);
    EXPECT_GT(t.sizPaper.cx, 0);
    EXPECT_GT(t.sizPaper.cy, 0);
    EXPECT_LT(t.rcMargin.left + t.rcMargin.right, t.sizPaper.cx);
    EXPECT_EQ(t.nCopies, 1);
    EXPECT_EQ(t.nOrientation, 1);
    // GDI's resolution is derived from paper, margins and dpi, so it shows that the corrected
    // settings also fit together.
    EXPECT_GT(gi.ulHorzRes, 0u);
    EXPECT_GT(gi.ulVertRes, 0u);
  });
}

// Secure print needs the identity the device releases the job with.
TEST_F(Enable, SecurePrintWithoutAnIdentityPrintsNormally) {
  for (bool identity : {false, true}) {
    SCOPED_TRACE(identity);
    std::vector<uint8_t> own = StoredDevMode();
    ASSERT_GE(own.size(), sizeof(DocDMode));
    auto* doc = reinterpret_cast<DocDMode*>(own.data());
    doc->oemDev.nOutputMethod = 3;
    auto* oem = reinterpret_cast<uint8_t*>(&doc->oemDev);
    // The identity is addressed by byte offset, 34 bytes from 770 in the OEMDEV, so a change to
    // that record's layout must be carried over here. It is cleared first so that a stored
    // identity cannot count in the run without one.
    std::memset(oem + 770, 0, 34);
    if (identity) std::memcpy(oem + 770, "1234", 4);
    OEMDev_SetChecksum(&doc->oemDev);
    doc->dmPublic.dmFields = 0;
    WithPdev(&doc->dmPublic, [&](const PDEV& p, const GDIINFO&) {
      EXPECT_EQ(p.settings.docDMode.oemDev.nOutputMethod, identity ? 3 : 0);
    });
  }
}

TEST_F(Enable, GdiLearnsTheDeviceOfTheSettings) {
  WithPdev(nullptr, [&](const PDEV& p, const GDIINFO& gi) {
    // A4 at 600 dpi, portrait: 600 x 2100 / 254 dots across.
    EXPECT_EQ(p.geometry.paperWidthPx, 4960);
    EXPECT_EQ(gi.szlPhysSize.cx, 4960);
    EXPECT_EQ(gi.ulLogPixelsX, 600u);
    EXPECT_EQ(p.devInfo.orientationCode, 1u);
    EXPECT_EQ(p.devInfo.outputCapacity, 512u);
    EXPECT_EQ(p.devInfo.surfaceKind, 2u);
    EXPECT_EQ(std::u16string(p.printerName), u"Office");
    // The pointer refers to the settings inside the same PDEV, so a plain copy of the structure
    // would still point at the original.
    EXPECT_EQ(p.settingsPtr, &p.settings);
  });
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = 2;
  WithPdev(&dm, [&](const PDEV& p, const GDIINFO& gi) {
    // In landscape the long side runs across: 600 * 2970 / 254 is 7015 in whole dots.
    EXPECT_EQ(p.geometry.paperWidthPx, 600 * 2970 / 254);
    EXPECT_EQ(gi.szlPhysSize.cx, 600 * 2970 / 254);
  });
}

TEST_F(Enable, RegisteredCustomPapersAreReadAtEnable) {
  struct Case {
    const char* what;
    size_t bytes;  // 0: no value
    bool kept;
  };
  // 1002 bytes is the largest value accepted. One byte more is dropped entirely and not cut to
  // fit, while a shorter value fills the front of the block and leaves the rest zero.
  const Case cases[] = {
      {"the whole block", 1002, true},
      {"a shorter value", 40, true},
      {"a value too large for the block", 1003, false},
      {"no value", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> data(c.bytes);
    // Neighbouring bytes differ (1, 8, 15 and so on, wrapping at 256), so data that lands shifted
    // is noticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    std::u16string value = u"CustomPaperData";
    // The cases share one printer, so the last one has to delete the value the case before it left
    // behind.
    if (c.bytes)
      ASSERT_EQ(SetPrinterDataW(printer_, value.data(), REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
                static_cast<DWORD>(ERROR_SUCCESS));
    else
      DeletePrinterDataW(printer_, value.data());
    WithPdev(nullptr, [&](const PDEV& p, const GDIINFO&) {
      std::vector<uint8_t> want(sizeof p.userPaper, 0);
      if (c.kept) std::copy(data.begin(), data.end(), want.begin());
      EXPECT_EQ(std::memcmp(p.userPaper, want.data(), want.size()), 0);
    });
  }
}

TEST_F(Enable, APrinterWithoutAModelEnablesNothing) {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  GDIINFO gi{};
  DEVINFO di{};
  std::u16string name = u"Office";
  SetLastError(0);
  // The name is a real printer's, so it is the null driver handle that makes the call fail. The
  // entry point is called directly because WithPdev takes a null result as a failure.
  EXPECT_EQ(enable_(&dm, name.data(), 0, nullptr, sizeof gi, reinterpret_cast<ULONG*>(&gi), sizeof di, &di, nullptr,
                    name.data(), nullptr),
            nullptr);
}

}  // namespace

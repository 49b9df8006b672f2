// Locale defaults and the default settings of a sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "locale_defaults/locale_defaults.h"
#include "records/devmode.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "qmdc/qmdc.h"
#include "vx/sysroot.h"

namespace {

// Starts from zeros, so the keyword and a list of fewer than 47 countries end by themselves. The
// four margins differ, so that a mix-up of sides would show.
DevCapPaperSize Paper(const char* keyword, LONG code, LONG w, LONG h, std::vector<LONG> countries) {
  DevCapPaperSize p{};
  strncpy(p.h.szKeyword, keyword, 31);
  p.h.nValue = code;
  p.nPaperWidth = w;
  p.nPaperLength = h;
  p.rcMargin[0] = 42;
  p.rcMargin[1] = 43;
  p.rcMargin[2] = 44;
  p.rcMargin[3] = 45;
  for (size_t i = 0; i < countries.size() && i < 47; ++i) p.table[i] = countries[i];
  return p;
}


// Gives each test a temporary system root and a selected model context whose capabilities hold
// three papers. Tests change the locale, the papers or the defaults and then call the code under
// test, which finds the context as the current one.
class LocaleDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    // A4 and A5 share country 44 to test the order of the list; the entry with the empty keyword
    // ends it.
    papers_ = {Paper("A4", 9, 2100, 2970, {49, 44}), Paper("A5", 11, 1480, 2100, {44, 33}),
               Paper("Letter", 1, 2159, 2794, {1}), Paper("", 0, 0, 0, {})};
    cap_ = static_cast<CmnDevCap*>(calloc(1, sizeof(CmnDevCap)));
    // Points into the vector's storage, so a test may change papers but must not add any.
    cap_->pPaperSize = papers_.data();
    cap_->nExcelJobCtrlDefault = 1;
    cap_->nAuthUseEngineDefault = 0;
    slot_.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Ctx_InitDefaults(&slot_);
    slot_.context->devCap = cap_;
    previous_ = Ctx_Current();
    Ctx_SetCurrent(slot_.context);
  }
  void TearDown() override {
    // Restored before the context is released, so the current pointer is not left on freed memory.
    Ctx_SetCurrent(previous_);
    // Detached first, because the fixture allocated this block itself and frees it below; the
    // release must not find it.
    slot_.context->devCap = nullptr;
    Ctx_Release(&slot_);
    CtxHeap_Free(slot_.context);
    free(cap_);
    root_.reset();
  }
  // A failed assertion here leaves only this helper, and the calling test goes on.
  void Locale(const char* name) { ASSERT_TRUE(vx::SetSysSetting("locale.user", name)); }
  OEMDEV& Defaults() { return slot_.context->defaultOEMDEV; }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::vector<DevCapPaperSize> papers_;
  CmnDevCap* cap_ = nullptr;
  ModelInstanceSlot slot_{};
  ModelContext* previous_ = nullptr;
};

// Each locale is followed through three steps: country number, paper code, keyword. With no
// database given, a country in no list ends at -1 and an empty name.
TEST_F(LocaleDefaults, CountryChoosesThePaperAndTheEarlierPaperWins) {
  struct Case {
    const char* locale;
    int country;
    LONG code;
    const char* name;
  } cases[] = {
      {"de-DE", 49, 9, "A4"},
      {"en-GB", 44, 9, "A4"},  // A4 and A5 both list 44: the earlier entry
      {"fr-FR", 33, 11, "A5"},
      {"en-US", 1, 1, "Letter"},
      {"ja-JP", 81, -1, ""},  // in no list, and no model database to fall back on
  };
  for (const Case& c : cases) {
    Locale(c.locale);
    EXPECT_EQ(Cmn_GetUserCountryCode(), c.country) << c.locale;
    EXPECT_EQ(Ctx_FindCountryPaperCode(cap_, c.country), c.code) << c.locale;
    EXPECT_STREQ(Ctx_GetCountryPaperName(cap_, nullptr), c.name) << c.locale;
  }
  EXPECT_EQ(Ctx_FindCountryPaperCode(cap_, 0), -1);  // 0 ends every list
  EXPECT_EQ(Ctx_FindCountryPaperCode(nullptr, 49), -1);
  EXPECT_EQ(Qmd_GetDefaultPaperCode(nullptr), -1);
}

TEST_F(LocaleDefaults, PaperFieldsUnitsAndInchSizes) {
  // The inch column shows both resolutions: 2100 tenths of a millimetre are 8.268 inches, so 8268
  // with the flag and 827 without. In the last row the starting width of 1000 gives 394.
  struct Case {
    const char* locale;
    BOOL figure;
    SHORT outPaper;
    SHORT paper, cx, cy;
    LONG inCx;
    BYTE unit;
    SHORT outCx;
  } cases[] = {
      {"de-DE", TRUE, 357, 9, 2100, 2970, 8268, 0, 2100},
      {"de-DE", FALSE, 9, 9, 2100, 2970, 827, 0, 1234},  // output size kept for another output paper
      {"en-US", FALSE, 357, 1, 2159, 2794, 850, 1, 2159},
      {"ja-JP", FALSE, 9, 77, 1000, 2000, 394, 0, 1234},  // no country paper: the paper fields stay
  };
  for (const Case& c : cases) {
    Locale(c.locale);
    OEMDEV& d = Defaults();
    // The rounds share one context. These starting values belong to no listed paper, so a field
    // that was kept can be told from one that was written.
    d.nPaperSize = 77;
    d.sizPaper = {1000, 2000};
    d.nOutPaperSize = c.outPaper;
    d.sizOutPaper = {1234, 1234};
    cap_->bPaperSizeFigureMFP = c.figure;
    EXPECT_EQ(Ctx_ApplyLocaleDefaults(cap_, nullptr), c.paper) << c.locale;
    // The unary plus hands the macro a plain value instead of a reference to the record's field.
    EXPECT_EQ(+d.nPaperSize, c.paper);
    EXPECT_EQ(+d.sizPaper.cx, c.cx);
    EXPECT_EQ(+d.sizPaper.cy, c.cy);
    EXPECT_EQ(+d.sizInUserDefPaperMM.cx, c.cx);
    EXPECT_EQ(+d.sizOutUserDefPaperMM.cy, c.cy);
    EXPECT_EQ(+d.sizInUserDefPaperIN.cx, c.inCx) << c.locale;
    EXPECT_EQ(+d.sizOutUserDefPaperIN.cx, c.inCx);
    EXPECT_EQ(+d.sizOutPaper.cx, c.outCx);
    const BYTE units[] = {d.byUnitInUserDefPaper, d.byUnitOutUserDefPaper, d.byBindingUnit, d.byImageShiftUnit};
    for (BYTE u : units)
      EXPECT_EQ(u, c.unit) << c.locale;
    // Without a country paper the margins and the server size are not written, so they still hold
    // what an earlier round left.
    if (c.paper != 77) {
      EXPECT_EQ(+d.rcMargin.left, 42);
      EXPECT_EQ(+d.rcMargin.bottom, 45);
      EXPECT_EQ(+d.sizServerPaper.cx, c.cx);
    }
    // Set on both ways, so it is 77 when the paper was kept.
    EXPECT_EQ(slot_.context->defaultPaper.paperId, uint16_t(c.paper));
  }
  // The same length at both resolutions: 11.693 inches, rounded to hundredths and to thousandths.
  EXPECT_EQ(Unit_Mm10ToIn100Round(2970), 1169);
  EXPECT_EQ(Unit_Mm10ToIn1000Round(2970), 11693);
}

TEST_F(LocaleDefaults, StoredDefaultOnlyWhenExactAndSound) {
  vx::test::AddTestDriver(root_->path() + "/drv", u"Test Driver");
  HANDLE printer = vx::test::AddTestPrinter(u"P", u"Test Driver");
  // Counted in 8-byte words, rounded up, to give the sheet zeroed and suitably aligned memory.
  std::vector<uint64_t> sheetBytes((147808 + 7) / 8, 0);
  auto* sheet = reinterpret_cast<SheetState*>(sheetBytes.data());
  sheet->hPrinter = printer;
  PageContext page{};
  // The sheet, and through it the printer handle, is reached from the page by this parameter.
  page.lParam = reinterpret_cast<LPARAM>(sheet);
  Locale("de-DE");

  auto stored = std::make_unique<OEMDEV>();
  memset(stored.get(), 0, sizeof(OEMDEV));
  OEMDev_InitHeader(stored.get(), "STORED", "PCLXL");
  stored->nPaperSize = 555;
  // Comes last, since a change to the record after it would make the checksum wrong.
  OEMDev_SetChecksum(stored.get());
  // One byte longer than the record, so that the 8257-byte case has a real byte to store.
  std::vector<BYTE> value(8257, 0);
  memcpy(value.data(), stored.get(), sizeof(OEMDEV));

  struct Case {
    const char* what;
    DWORD size;
    bool damage;
    SHORT paper;  // 555: the stored default
  } cases[] = {
      {"exact", 8256, false, 555},
      {"one byte short", 8255, false, 9},
      {"one byte long", 8257, false, 9},
      {"bad checksum", 8256, true, 9},
  };
  // The model offers no colour choice, so its defaults are made monochrome.
  Defaults().nColorMode = 2;
  // The model's way shows as paper 9, which the German locale picks from the country lists, and
  // the stored way as 555.
  for (const Case& c : cases) {
    std::vector<BYTE> v = value;
    // Flips one byte of a copy without renewing the checksum; the size stays right, so the
    // checksum alone has to reject it.
    if (c.damage) v[300] ^= 0xFF;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"DefaultOEMDEV"), REG_BINARY, v.data(), c.size),
              DWORD(ERROR_SUCCESS));
    OEMDEV* area = Sheet_GetDefaultPrivateDevMode(cap_, &page, nullptr);
    ASSERT_EQ(area, &sheet->sheetArea.defaultPrivateDevMode);
    EXPECT_EQ(+area->nPaperSize, c.paper) << c.what;
    EXPECT_EQ(+area->nColorMode, c.paper == 555 ? 0 : 1) << c.what;  // the stored default is taken unchanged
    // A null destination only asks whether a sound default exists.
    EXPECT_EQ(Prn_ReadDefaultOEMDEV(printer, nullptr), c.paper == 555 ? 1 : 0) << c.what;
  }
  // The refill runs on every call.
  sheet->sheetArea.defaultPrivateDevMode.nPaperSize = 1;
  // The printer still holds the damaged value of the last case, so the refill comes from the model
  // and puts 9 over the 1.
  EXPECT_EQ(Sheet_InitDefaultPrivateDevMode(&page)->nPaperSize, 9);
  EXPECT_EQ(Sheet_InitDefaultPrivateDevMode(nullptr), nullptr);

  // Device options: exactly 6,680 bytes, else the model default.
  slot_.context->defaultDevOption.EMFSpool = 1;
  // One spare byte for the 6681-byte case. The stored 2 against the model's 1 shows which source
  // was used.
  std::vector<BYTE> devOption(6681, 0);
  reinterpret_cast<DevOption*>(devOption.data())->EMFSpool = 2;
  for (DWORD size : {6679u, 6680u, 6681u}) {
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"DefaultDevOption"), REG_BINARY, devOption.data(), size),
              DWORD(ERROR_SUCCESS));
    DevOption* d = Sheet_LoadDefaultDevOption(&page);
    ASSERT_EQ(d, &sheet->sheetArea.defaultDevOption);
    EXPECT_EQ(+d->EMFSpool, size == 6680 ? 2 : 1) << size;
  }

  // Per-printer switches.
  EXPECT_EQ(Prn_GetDefaultExcelJobCtrl(printer), 1);  // no value: the model default
  DWORD five = 5, zero = 0;
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"DefaultExcelJobCtrl"), REG_DWORD, reinterpret_cast<BYTE*>(&five), 4);
  // 5 is reduced to 1, which is also the model default; only the stored 0 below proves that the
  // printer's value wins.
  EXPECT_EQ(Prn_GetDefaultExcelJobCtrl(printer), 1);
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"DefaultExcelJobCtrl"), REG_DWORD, reinterpret_cast<BYTE*>(&zero), 4);
  EXPECT_EQ(Prn_GetDefaultExcelJobCtrl(printer), 0);
  // Nothing was stored under this name, so the answer is the model's 0.
  EXPECT_EQ(Prn_GetDefaultAuthUseEngine(printer), 0);
  ClosePrinter(printer);
}

TEST_F(LocaleDefaults, PaperSizeNodeIsTheFallback) {
  // The committed source of the sample series.
  std::string here = VX_SOURCE_DIR;
  std::ifstream in(here + "/models/series-c/VORDEX_D.qmds", std::ios::binary);
  // The database is compiled in memory from its text, so this test needs no built file.
  qmdc::Bytes bytes = qmdc::CompileText(std::string(std::istreambuf_iterator<char>(in), {}));
  QmdFile* file = Qmd_OpenImage(bytes.data(), bytes.size(), u"");
  ASSERT_NE(file, nullptr);
  LONG code = Qmd_GetDefaultPaperCode(file);
  // The exact code depends on the sample source; the test needs only a usable one.
  EXPECT_GT(code, 0);
  // A country in no list takes the paper the node names, when the paper list has it.
  Locale("ja-JP");
  // A4 gives up its code 9 so that it can't match ahead of A5 if the node names 9. A5 then gets
  // the node's code and is the first paper to match.
  papers_[0].h.nValue = 1000;
  papers_[1].h.nValue = code;
  EXPECT_STREQ(Ctx_GetCountryPaperName(cap_, file), "A5");
  Qmd_Close(file);
}

}  // namespace

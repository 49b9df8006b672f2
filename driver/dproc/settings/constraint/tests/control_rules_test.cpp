// The per-control rules: which change each refuses with which text, on
// which sheets and settings; the applying step writes no text.
#include "constraint/cst_binding.h"
#include "constraint/cst_confirm.h"
#include "constraint/cst_control_rules.h"
#include "cst_fixture.h"
#include "text_blocks/text_block.h"

#include <functional>

namespace {

using csttest::CstTest;

class ControlRules : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    Ctx_AllocCstMessageText(&ctx->cstMessageStrBlock);
    LoadSample(u"VX-C4030");
    Build();
    base = ctx->defaultOEMDEV;
  }
  std::u16string Entry(DWORD n) {
    auto* b = static_cast<LPCWSTR>(GlobalLock(ctx->cstMessageStrBlock));
    std::u16string s = Ctx_TextEntry(b, n);
    GlobalUnlock(ctx->cstMessageStrBlock);
    return s;
  }
  OEMDEV base{};
};

TEST_F(ControlRules, RefusalsByControlSheetAndSettings) {
  CmnDevCap* cap = ctx->devCap;
  cap->bCapPoster = 1;
  cap->bCapBookletPrint = 1;
  cap->nCapSoftOverlay_DlgType = 2;
  cap->nCapCopyProtect = 256;
  struct Case {
    const char* what;
    uint16_t control;
    int rawOnly, uiCore;
    std::function<void(OEMDEV&)> setup;
    std::vector<DWORD> entries;  // in order; empty: no refusal
  } cases[] = {
      {"poster with manual zoom", 1025, 0, 1, [](OEMDEV& d) { d.bNup = 1, d.nNup = 7, d.bScaleAuto = 0; }, {1, 72}},
      {"poster with automatic zoom", 1025, 0, 1, [](OEMDEV& d) { d.bNup = 1, d.nNup = 7, d.bScaleAuto = 1; }, {}},
      {"4 up is no poster", 1025, 0, 1, [](OEMDEV& d) { d.bNup = 1, d.nNup = 2, d.bScaleAuto = 0; }, {}},
      {"poster on a RAW-only printer's host sheet", 1025, 1, 0,
       [](OEMDEV& d) { d.bNup = 1, d.nNup = 9, d.bScaleAuto = 1; }, {1, 71}},
      {"booklet with manual zoom on a host sheet", 1286, 0, 0, [](OEMDEV& d) { d.nDuplex = 3, d.bScaleAuto = 0; },
       {1, 72}},
      {"booklet with manual zoom on the driver's own sheet", 1286, 0, 1,
       [](OEMDEV& d) { d.nDuplex = 3, d.bScaleAuto = 0; }, {}},
      {"second-page overlay", 1272, 0, 1, [](OEMDEV& d) { d.bEnable2p = 1, d.nOverlay = 1; }, {1, 145}},
      {"copy-protect colour (entry 1 first, no heading of its own)", 2157, 0, 1,
       [](OEMDEV& d) { d.nColorMode = 1, d.nCPE_CP_Color = 0; }, {1, 147}},
      {"a control no rule judges", 1026, 0, 1, [](OEMDEV& d) { d.bNup = 1, d.nNup = 7, d.bScaleAuto = 0; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OEMDEV dm = base;
    c.setup(dm);
    ctx->cstRun.rawOnly = c.rawOnly;
    ctx->cstRun.uiCoreSheet = c.uiCore;
    CstPage page{nullptr, &dm, nullptr, nullptr, c.uiCore, nullptr};
    WCHAR text[kCstBoxTextUnits] = {};
    EXPECT_EQ(Cst_ControlRules(&page, c.control, text, kCstBoxTextUnits, 1), c.entries.empty() ? 0 : 1);
    std::u16string expected;
    for (DWORD n : c.entries) expected += (expected.empty() ? u"" : u"\r\n") + Entry(n);
    EXPECT_EQ(std::u16string(text), expected);
    // The applying step refuses nothing and writes no text.
    EXPECT_EQ(Cst_ControlRules(&page, c.control, nullptr, 0, 0), 0);
  }
}

TEST_F(ControlRules, RefusalTextStopsAtItsCapacity) {
  ctx->devCap->bCapPoster = 1;
  OEMDEV dm = base;
  dm.bNup = 1, dm.nNup = 7, dm.bScaleAuto = 0;
  CstPage page{nullptr, &dm, nullptr, nullptr, 1, nullptr};
  WCHAR text[12];
  for (WCHAR& ch : text) ch = u'#';
  text[0] = 0;
  EXPECT_EQ(Cst_ControlRules(&page, 1025, text, 10, 1), 1);
  EXPECT_EQ(std::u16string(text).size(), 9u);
  EXPECT_EQ(text[10], u'#');
}

}  // namespace

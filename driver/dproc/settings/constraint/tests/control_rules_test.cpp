// The per-control rules: which change each refuses with which text, on
// which sheets and settings; the applying step writes no text.
#include "constraint/engine/cst_binding.h"
#include "constraint/rules/cst_changes.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/rules/cst_confirm.h"
#include "constraint/rules/cst_control_rules.h"
#include "cst_fixture.h"
#include "overlay_forms/overlay_forms.h"
#include "sheet/host_layouts.h"
#include "text_blocks/text_block.h"
#include "transfer/document/settings_image.h"
#include "vx/module.h"
#include "windows.h"

#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace {

using csttest::CstTest;

// Shared ground for the tests in this file: a loaded sample model with its message texts, plus a
// copy of the default device settings. Tests call Cst_ControlRules directly with a hand-built
// CstPage, so no real property sheet has to run.
class ControlRules : public CstTest {
 protected:
  void SetUp() override {
    // The base setup has to run first, because the lines after it work on ctx. The default
    // settings are copied last, once the sample is loaded and built, so base reflects that model.
    CstTest::SetUp();
    Ctx_AllocCstMessageText(&ctx->cstMessageStrBlock);
    LoadSample(u"VX-C4030");
    Build();
    base = ctx->defaultOEMDEV;
  }
  // Reads a message by its number from the same block that the tests hand to the rules through
  // ctx. Expected texts are therefore built from entry numbers and hold whatever wording the
  // sample carries. The text is copied into a string before the unlock, so the result does not
  // depend on the lock.
  std::u16string Entry(DWORD n) {
    auto* b = static_cast<LPCWSTR>(GlobalLock(ctx->cstMessageStrBlock));
    std::u16string s = Ctx_TextEntry(b, n);
    GlobalUnlock(ctx->cstMessageStrBlock);
    return s;
  }
  // Starting point for the cases. They change a copy of it, so one case's settings don't reach the
  // next.
  OEMDEV base{};
};

TEST_F(ControlRules, RefusalsByControlSheetAndSettings) {
  CmnDevCap* cap = ctx->devCap;
  // The capabilities are set once for all cases, so the differences between the cases come from
  // the control, the sheet and the settings alone.
  cap->bCapPoster = 1;
  cap->bCapBookletPrint = 1;
  cap->nCapSoftOverlay_DlgType = 2;
  cap->nCapCopyProtect = 256;
  struct Case {
    const char* what;
    uint16_t control;
    // rawOnly goes into the run facts. uiCore goes both there and into the page, and the two must
    // agree: 1 stands for the driver's own sheet, 0 for a host sheet. The two booklet cases differ
    // in this value only, and just the host sheet refuses.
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
    // Setup runs on the fresh copy. For a poster it sets nNup to 7 or 9, while nNup 2 is 4 up and
    // passes even with manual zoom.
    c.setup(dm);
    ctx->cstRun.rawOnly = c.rawOnly;
    ctx->cstRun.uiCoreSheet = c.uiCore;
    // The page carries only the device settings and the sheet kind: no window, no device options,
    // no work area, no change list and no host context. The controls in this table can be judged
    // without them.
    CstPage page{nullptr, &dm, nullptr, nullptr, c.uiCore, nullptr, nullptr};
    // The buffer starts zeroed, so a rule that refuses nothing leaves an empty string, which
    // matches an empty entry list.
    WCHAR text[kCstBoxTextUnits] = {};
    EXPECT_EQ(Cst_ControlRules(&page, c.control, text, kCstBoxTextUnits, 1), c.entries.empty() ? 0 : 1);
    std::u16string expected;
    // Lines are joined by CR LF with none at the end. For {1, 72} this gives entry 1, a line
    // break, then entry 72, so the comparison checks the order of the texts as well as their
    // wording.
    for (DWORD n : c.entries) expected += (expected.empty() ? u"" : u"\r\n") + Entry(n);
    EXPECT_EQ(std::u16string(text), expected);
    // The applying step refuses nothing and writes no text.
    EXPECT_EQ(Cst_ControlRules(&page, c.control, nullptr, 0, 0), 0);
  }
}

// The capacity counts the terminator. With 10 units the text may hold 9 characters at indexes 0 to
// 8 and the zero at index 9, and index 10 must stay untouched. The check needs a refusal longer
// than 9 characters, since a shorter one would not reach the limit.
TEST_F(ControlRules, RefusalTextStopsAtItsCapacity) {
  ctx->devCap->bCapPoster = 1;
  OEMDEV dm = base;
  dm.bNup = 1, dm.nNup = 7, dm.bScaleAuto = 0;
  CstPage page{nullptr, &dm, nullptr, nullptr, 1, nullptr, nullptr};
  WCHAR text[12];
  // Filling with a visible character makes a write past the limit show up. A zeroed buffer would
  // hide a stray terminator at index 10.
  for (WCHAR& ch : text) ch = u'#';
  // The buffer must still begin as an empty string, as it does in the other tests, although the
  // units behind the first one are filled.
  text[0] = 0;
  EXPECT_EQ(Cst_ControlRules(&page, 1025, text, 10, 1), 1);
  EXPECT_EQ(std::u16string(text).size(), 9u);
  EXPECT_EQ(text[10], u'#');
}

// Rules of host forms, password copies, page ranges, single sign-on, the
// authentication server and device overlays, with a model text of its own
// in each warning entry.
class MoreControlRules : public ControlRules {
 protected:
  // Replaces entries 100 to 199 with the short texts W100 to W199, so each warning in that range
  // can be told apart and a wrong entry number shows in the comparison. Entry 1 and the entries
  // below 100 keep the model's wording.
  void SetUp() override {
    ControlRules::SetUp();
    auto* b = static_cast<LPWSTR>(GlobalLock(ctx->cstMessageStrBlock));
    for (DWORD n = 100; n < 200; ++n) {
      const std::string s = "W" + std::to_string(n);
      LPWSTR slot = Ctx_TextEntrySlot(b, n);
      // The loop runs up to and including size(), so the terminator is copied too and nothing of a
      // longer earlier text remains readable behind the new one.
      for (size_t i = 0; i <= s.size(); ++i) slot[i] = static_cast<WCHAR>(s.c_str()[i]);
    }
    // This has to follow the loop, which would otherwise overwrite entry 167 with W167. SetFormat
    // locks and unlocks the block itself, which nests inside the lock held here.
    SetFormat(167, u"Choose %s instead.");
    GlobalUnlock(ctx->cstMessageStrBlock);
    // Several tests point ctx at an option table that is a local object. The model's own table is
    // kept here so that it can be put back before that object is gone.
    savedTable = ctx->deviceOptionTable;
    // A real window is needed because some tests place list boxes on the page as children, and the
    // rules judge the row selected there.
    page = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    options = ctx->defaultDevOption;
  }
  // Undoes what outlives a test before the base fixture takes ctx down. Destroying the page also
  // destroys the list boxes still on it, and clearing the executable path keeps the print host's
  // name from reaching later tests.
  void TearDown() override {
    ctx->deviceOptionTable = savedTable;
    DestroyWindow(page);
    vx::SetExecutableWindowsPath(u"");
    ControlRules::TearDown();
  }
  // Overwrites one message entry, terminator included. Tests use it to give an entry the
  // placeholders that its rule fills in, or placeholders that the rule must turn down.
  void SetFormat(DWORD n, const char16_t* text) {
    auto* b = static_cast<LPWSTR>(GlobalLock(ctx->cstMessageStrBlock));
    std::u16string t = text;
    std::memcpy(Ctx_TextEntrySlot(b, n), t.c_str(), (t.size() + 1) * sizeof(WCHAR));
    GlobalUnlock(ctx->cstMessageStrBlock);
  }
  // Sets the run facts that the rules consult, so a test can play any mix of sheet, system and
  // process. rawOnly is cleared on each call. The process is told by its executable name:
  // SPLWOW64.EXE is the Windows host that prints for 32-bit programs, and the other path stands
  // for an ordinary application.
  void Facts(int uiCore, int vista, int connection, bool splwow) {
    ctx->cstRun.uiCoreSheet = uiCore, ctx->cstRun.vistaOrLater = vista, ctx->cstRun.connection = connection;
    ctx->cstRun.rawOnly = 0;
    vx::SetExecutableWindowsPath(splwow ? u"C:\\Windows\\SPLWOW64.EXE" : u"C:\\Apps\\WRITER.EXE");
  }
  std::u16string Expected(const std::vector<DWORD>& entries) {
    std::u16string expected;
    for (DWORD n : entries) expected += (expected.empty() ? u"" : u"\r\n") + Entry(n);
    return expected;
  }
  // A mark that the model has no option entry for counts as not set.
  uint32_t MarkOf(const char16_t* feature, const char* option) {
    const OptionRecord* e = Cst_FindItemOption(feature, option);
    // Because a missing entry also reads as 0, a test that expects 0 proves something only if the
    // option entry exists. The single sign-on machine type test asserts that first.
    return e ? e->mark : 0;
  }
  void* savedTable = nullptr;
  HWND page = nullptr;
  DevOption options{};
};

TEST_F(MoreControlRules, HostFormsPasswordCopiesAndPageRanges) {
  CmnDevCap* cap = ctx->devCap;
  // One raw page-range entry, all zero except the byte set below. The rules read such entries by
  // byte offset, so the offsets used in this test must match the entry layout.
  std::vector<uint8_t> entries(kPerPageEntryBytes, 0);
  entries[82] = 1;  // a page range on tab paper
  PerPageList tabList{};
  tabList.count = 1;
  tabList.entries = entries.data();
  PageWorkArea work{};
  // The tab paper case selects nPerPageList 3 while the list sits in slot 2: list numbers count
  // from 1, slots from 0.
  work.apPerPageList[2] = &tabList;
  struct Case {
    const char* what;
    uint16_t control;
    int vista;
    bool splwow;
    // The setup also receives the options and the capabilities, because these rules weigh all
    // three. The device settings and options are copies, but the capabilities are the live ones in
    // ctx.
    std::function<void(OEMDEV&, DevOption&, CmnDevCap&)> setup;
    std::vector<DWORD> entries;
  } cases[] = {
      {"host form created through the print host before Vista", 3104, 0, true,
       [](OEMDEV& d, DevOption&, CmnDevCap&) { d.nOverlay_Switch_op = 1; }, {1, 141}},
      {"host form printed through EMF spooling", 3104, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap&) { d.nOverlay_Switch_op = 2; }, {1, 141}},
      {"host form printed with a watermark", 3104, 1, true,
       [](OEMDEV& d, DevOption& o, CmnDevCap&) { d.nOverlay_Switch_op = 2, d.bWmk = 1, o.EMFSpool = 0; }, {1, 142}},
      {"host form printed with tab paper", 3104, 1, true,
       [](OEMDEV& d, DevOption& o, CmnDevCap&) {
         // EMFSpool is switched off because the starting values have it on, which alone refuses a
         // printed host form with entry 141. Without that, the tab paper text would not stand by
         // itself.
         d.nOverlay_Switch_op = 2, d.CoverMFP.bUsePerPageSet = 1, d.CoverMFP.nPerPageList = 3, o.EMFSpool = 0;
       },
       {1, 143}},
      {"host form with watermark and EMF spooling: both texts", 3104, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap&) { d.nOverlay_Switch_op = 2, d.bWmk = 1; }, {1, 141, 142}},
      {"host forms outside the print host", 3104, 0, false,
       [](OEMDEV& d, DevOption&, CmnDevCap&) { d.nOverlay_Switch_op = 1; }, {}},
      {"password copy through the print host", 3175, 0, true,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) { c.nCapCopyProtect = 2, d.bCopyProtect = 1, d.nCSE_CopyProtectOp = 2; },
       {1, 141}},
      {"password copy on Vista", 3175, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) { c.nCapCopyProtect = 2, d.bCopyProtect = 1, d.nCSE_CopyProtectOp = 2; },
       {}},
      {"page range printed on the back, not from page 1", 1610, 0, false,
       [this](OEMDEV&, DevOption&, CmnDevCap&) {
         const int32_t back = 4;
         // The entry is a plain byte buffer, so values are copied in at their offsets: a 32-bit
         // value at 66 here, the page range text at the start.
         std::memcpy(ctx->perPageEdit.entry + 66, &back, 4);
         // Eight bytes are three characters and the terminator. The range starts at page 2, and
         // that makes the difference: the last case prints the range "1" on the back in the same
         // way and passes.
         std::memcpy(ctx->perPageEdit.entry, u"2-5", 8);
       },
       {1, 140}},
      {"staple of the edited page range on the wrong edge", 1610, 0, false,
       [this](OEMDEV& d, DevOption&, CmnDevCap&) {
         // The edited column is part of the run state rather than of the entry, so this case sets
         // it as well as the staple value, and the loop resets it afterwards.
         ctx->cstPerPageColumn = 3;  // the staple column was edited
         d.nBinding = 15;
         const int16_t oneStapleRight = 262;
         std::memcpy(ctx->perPageEdit.entry + 74, &oneStapleRight, 2);
       },
       {1, 111}},
      {"page range printed on the back from page 1", 1610, 0, false,
       [this](OEMDEV&, DevOption&, CmnDevCap&) {
         const int32_t back = 4;
         std::memcpy(ctx->perPageEdit.entry + 66, &back, 4);
         // Four bytes are one character and its terminator.
         std::memcpy(ctx->perPageEdit.entry, u"1", 4);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OEMDEV dm = base;
    DevOption o = options;
    // The setups write to the live capabilities, so the whole structure is saved here and put back
    // at the end of each round.
    const CmnDevCap savedCap = *cap;
    // These starting values come before the setup, so that a case names only what it changes. EMF
    // spooling is on for both the model and the options; watermark, page ranges and copy
    // protection are off.
    cap->nCapOverlay_DlgType = 2, cap->bCapEMFSpool = 1, cap->nCapCopyProtect = 0;
    o.EMFSpool = 1;
    dm.bWmk = 0, dm.CoverMFP.bUsePerPageSet = 0, dm.bCopyProtect = 0;
    c.setup(dm, o, *cap);
    Facts(1, c.vista, 1, c.splwow);
    // This page carries the options and the work area as well, since the spooling setting and the
    // page-range list are read from there.
    CstPage sheet{page, &dm, &o, &work, 1, nullptr, nullptr};
    WCHAR text[kCstBoxTextUnits] = {};
    EXPECT_EQ(Cst_ControlRules(&sheet, c.control, text, kCstBoxTextUnits, 1), c.entries.empty() ? 0 : 1);
    EXPECT_EQ(std::u16string(text), Expected(c.entries));
    // The applying step gets no buffer and a capacity of 0, so any attempt to write a text here
    // would go through a null pointer.
    EXPECT_EQ(Cst_ControlRules(&sheet, c.control, nullptr, 0, 0), 0);
    *cap = savedCap;
    // The setups for control 1610 write straight into ctx. Without this reset the staple case
    // would inherit the back-side range of the case before it and could be refused for the wrong
    // reason.
    ctx->perPageEdit = {};
    ctx->cstPerPageColumn = -2;
  }
}

TEST_F(MoreControlRules, SingleSignOnAndTheAuthenticationServer) {
  CmnDevCap* cap = ctx->devCap;
  // The position in this table is the index into nOptionChoice: 0 for single sign-on, 1 for user
  // authentication. The chosen value is the position in the option list, so auth 3 is
  // DevUserAuthentic_InterSV and auth 4 is DevUserAuthentic_EngineandGSV.
  csttest::TestOptionTable table({{"DevSingleSignOn", {"DevSSO_Dis", "DevSSO_Ena"}},
                                  {"DevUserAuthentication",
                                   {"DevUserAuthentic_Dis", "DevUserAuthentic_GeneralSV", "DevUserAuthentic_Engin",
                                    "DevUserAuthentic_InterSV", "DevUserAuthentic_EngineandGSV"}}});
  // The Configure page's option list with the single sign-on option current.
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, page,
                              reinterpret_cast<HMENU>(1078), nullptr, nullptr);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Single Sign-On"));
  SendMessageW(list, LB_SETITEMDATA, 0, 100);
  // Control 0 names no control of its own, so the cases that use it depend on this row being the
  // current one in the list.
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  cap->bCapUserAuthentic_UseEngine = 1;
  Facts(1, 1, 0, false);
  struct Case {
    uint16_t control;
    int sso, auth;
    SHORT server;
    std::vector<DWORD> entries;
  } cases[] = {
      {0, 1, 1, 0, {}},             // general server: allowed
      {0, 1, 3, 0, {1, 117}},       // internal server: refused
      {0, 0, 3, 0, {}},             // single sign-on off: nothing to refuse
      {2180, 1, 1, 21, {1, 118}},   // general server with the engine's own server setting
      {2180, 1, 4, 21, {}},         // engine and general server
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.control << " " << c.sso << " " << c.auth);
    OEMDEV dm = base;
    dm.nUserServerSetting = c.server;
    DevOption o = options;
    o.nOptionChoice[0] = c.sso;
    o.nOptionChoice[1] = c.auth;
    ctx->deviceOptionTable = table.table();
    CstPage sheet{page, &dm, &o, nullptr, 1, nullptr, nullptr};
    WCHAR text[kCstBoxTextUnits] = {};
    EXPECT_EQ(Cst_ControlRules(&sheet, c.control, text, kCstBoxTextUnits, 1), c.entries.empty() ? 0 : 1);
    // The model's table returns right after the call. The cases share one local table, and ctx
    // should refer to it no longer than needed.
    ctx->deviceOptionTable = savedTable;
    EXPECT_EQ(std::u16string(text), Expected(c.entries));
  }
}

TEST_F(MoreControlRules, DeviceOverlaysAtTheRasterResolutionListTheHalftones) {
  // The order matters, as the refusal lists the fitting resolutions in this order.
  UseResolutions({"600dpi", "1200dpi_8bit", "1200dpi_Raster", "300dpi", "600dpi_8bit"});
  Facts(1, 1, 0, false);
  OEMDEV dm = base;
  dm.byResolution = Resolution("1200dpi_Raster");
  dm.nOverlay_Switch_op = 3;
  // Clearing the block first leaves the surface overlay as the only one switched on, so the
  // refusal can come from its placement alone.
  dm.DevOvlInfo = {};
  dm.DevOvlInfo.bDevOvlSurfacePrint = 1;
  dm.DevOvlInfo.DevOvlSurface.nDevOvlPlacement = 2;
  CstPage sheet{page, &dm, &options, nullptr, 1, nullptr, nullptr};
  WCHAR text[kCstBoxTextUnits] = {};
  EXPECT_EQ(Cst_ControlRules(&sheet, 3125, text, kCstBoxTextUnits, 1), 1);
  // Entry 167 is used as a format, once for each fitting resolution. Of the five names, only
  // 1200dpi_8bit and 600dpi_8bit qualify; the plain 600dpi and 300dpi and the raster resolution
  // itself get no line.
  EXPECT_EQ(std::u16string(text), Entry(1) + u"\r\nChoose 1200dpi_8bit instead.\r\nChoose 600dpi_8bit instead.");
  // A model text that takes a number, or two texts, gives no line.
  for (const char16_t* bad : {u"Choose %d instead.", u"%s or %s", u"%n"}) {
    SetFormat(167, bad);
    WCHAR again[kCstBoxTextUnits] = {};
    // The change is still refused when the format is unusable. Only the lines naming resolutions
    // drop out, which leaves the heading from entry 1.
    EXPECT_EQ(Cst_ControlRules(&sheet, 3125, again, kCstBoxTextUnits, 1), 1);
    EXPECT_EQ(std::u16string(again), Entry(1));
  }
  // The same overlay printed in black at the front: nothing to say.
  dm.DevOvlInfo.DevOvlSurface.nDevOvlPlacement = 1;
  // The page holds a pointer to dm, so the new placement is seen without building another page.
  WCHAR none[kCstBoxTextUnits] = {};
  EXPECT_EQ(Cst_ControlRules(&sheet, 3125, none, kCstBoxTextUnits, 1), 0);
}

TEST_F(MoreControlRules, TheSettingsApiRunsNoneOfTheSignOnServerOrOverlayRules) {
  csttest::TestOptionTable table({{"DevSingleSignOn", {"DevSSO_Dis", "DevSSO_Ena"}},
                                  {"DevUserAuthentication",
                                   {"DevUserAuthentic_Dis", "DevUserAuthentic_GeneralSV", "DevUserAuthentic_Engin",
                                    "DevUserAuthentic_InterSV", "DevUserAuthentic_EngineandGSV"}}});
  UseResolutions({"600dpi", "1200dpi_8bit", "1200dpi_Raster", "300dpi", "600dpi_8bit"});
  ctx->devCap->bCapUserAuthentic_UseEngine = 1;
  ctx->deviceOptionTable = table.table();
  // The option entries are built from the table in ctx, so this must follow the switch to the
  // test's table. Otherwise the single sign-on option could be missing and its mark would read as
  // 0 for that reason alone.
  Build();
  Facts(0, 1, 0, false);
  // Each refuses on a page; through the API (no window, a change list) none
  // refuses or marks.
  struct Case {
    const char* what;
    uint16_t control;
    int auth;
  } cases[] = {{"general server with the engine's own server setting", 2180, 1},
               {"device overlay behind the page at the raster resolution", 3125, 1},
               {"single sign-on with an internal server", 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OEMDEV dm = base;
    // All three grounds for refusal are present in each case, and the control and the
    // authentication choice decide which one is put to the test.
    dm.nUserServerSetting = 21;
    dm.byResolution = Resolution("1200dpi_Raster");
    dm.nOverlay_Switch_op = 3;
    dm.DevOvlInfo = {};
    dm.DevOvlInfo.bDevOvlSurfacePrint = 1;
    dm.DevOvlInfo.DevOvlSurface.nDevOvlPlacement = 2;
    DevOption o = options;
    o.nOptionChoice[0] = 1;
    o.nOptionChoice[1] = c.auth;
    CstApiChangeList changes{nullptr, 0, 0, 0, 0};
    // The two pages share settings and options. They differ in the window and the change list,
    // which is how a call from the settings API is told from a sheet. The list has no room for
    // changes.
    CstPage api{nullptr, &dm, &o, nullptr, 0, &changes, nullptr};
    CstPage sheet{page, &dm, &o, nullptr, 0, nullptr, nullptr};
    WCHAR text[kCstBoxTextUnits] = {};
    // Checking the sheet first shows that the settings do break a rule, so the API's silence means
    // something. Control 0 is left out here: this test creates no list box with a single sign-on
    // row.
    if (c.control) {
      EXPECT_EQ(Cst_ControlRules(&sheet, c.control, text, kCstBoxTextUnits, 1), 1);
    }
    // The sheet call may have set the mark, so it is cleared. A mark found after the API call can
    // then only come from that call.
    Cst_SetOptionMark(u"DevSingleSignOn", "DevSSO_Ena", 0);
    WCHAR none[kCstBoxTextUnits] = {};
    EXPECT_EQ(Cst_ControlRules(&api, c.control, none, kCstBoxTextUnits, 1), 0);
    EXPECT_EQ(std::u16string(none), u"");
    EXPECT_EQ(MarkOf(u"DevSingleSignOn", "DevSSO_Ena"), 0u);
  }
  ctx->deviceOptionTable = savedTable;
  // Rebuilds the option entries from the restored table, so that they no longer describe the
  // test's local one.
  Build();
}

TEST_F(MoreControlRules, LayoutTheHostingSheetDoesNotAllow) {
  ctx->devCap->bCapPoster = 1;
  ctx->devCap->bCapBookletPrint = 1;
  // A document sheet of an option-item host whose driver-side layout item
  // (named by string 419) is off or on.
  auto host = std::make_unique<OptionHostContext>();
  host->byMarker = 1;
  host->byKind = kHostKindDocument;
  OPTITEM layout{};
  // The item's name is a string number carried in the pointer itself, as Windows allows for
  // resource strings. It must be compared as a number and not read as text.
  layout.pName = reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(419));
  OEMCUIPPARAM cui{};
  cui.pDrvOptItems = &layout;
  cui.cDrvOptItems = 1;
  host->pCuiParam = &cui;
  PROPSHEETPAGEW context{};
  // The rules reach the layout item from the page's lParam through the host context and its
  // pCuiParam to the driver's option items. Each link is a pointer to a local object, so changing
  // layout.Sel later is enough to switch the layout on or off.
  context.lParam = reinterpret_cast<LPARAM>(host.get());
  Facts(0, 1, 0, false);
  struct Case {
    LONG layoutOff;
    uint16_t control;
    std::function<void(OEMDEV&)> setup;
    std::vector<DWORD> entries;
    // Tells whether the applying step marks the booklet option, which is separate from a refusal.
    // The third case refuses nothing, as nDuplex 2 is no booklet, yet the mark is set because the
    // host has the layout off. In the last case the host allows the layout and manual zoom alone
    // sets the mark.
    uint32_t bookletMarked;
  } cases[] = {
      {1, 1025, [](OEMDEV& d) { d.bNup = 1, d.nNup = 8, d.bScaleAuto = 1; }, {1, 70}, 1},
      {1, 1286, [](OEMDEV& d) { d.nDuplex = 4, d.bScaleAuto = 1; }, {1, 70}, 1},
      {1, 1286, [](OEMDEV& d) { d.nDuplex = 2, d.bScaleAuto = 0; }, {}, 1},
      {0, 1025, [](OEMDEV& d) { d.bNup = 1, d.nNup = 8, d.bScaleAuto = 1; }, {}, 0},
      {0, 1286, [](OEMDEV& d) { d.nDuplex = 4, d.bScaleAuto = 0; }, {1, 72}, 1},  // allowed, but manual zoom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layoutOff << " " << c.control);
    layout.Sel = c.layoutOff;
    OEMDEV dm = base;
    c.setup(dm);
    CstPage sheet{page, &dm, &options, nullptr, 0, nullptr, &context};
    WCHAR text[kCstBoxTextUnits] = {};
    EXPECT_EQ(Cst_ControlRules(&sheet, c.control, text, kCstBoxTextUnits, 1), c.entries.empty() ? 0 : 1);
    EXPECT_EQ(std::u16string(text), Expected(c.entries));
    // The booklet stays marked while the host does not allow it.
    Cst_FindItemOption(u"DoubleSides", "Booklet")->mark = 0;
    Cst_ControlRules(&sheet, c.control, nullptr, 0, 0);
    EXPECT_EQ(MarkOf(u"DoubleSides", "Booklet"), c.bookletMarked);
  }
}

TEST_F(MoreControlRules, SingleSignOnNamesTheMachineTypesThatOfferIt) {
  CmnDevCap* cap = ctx->devCap;
  SetFormat(151, u"Type %s.");
  // Entry 151 takes a type alone, for a machine whose versions don't depend on the phase. Entry
  // 152 takes a type and a phase.
  SetFormat(152, u"Type %s, phase %s.");
  csttest::TestOptionTable table({{"DevSingleSignOn", {"DevSSO_Dis", "DevSSO_Ena"}},
                                  {"DevUserAuthentication", {"DevUserAuthentic_Dis", "DevUserAuthentic_GeneralSV"}},
                                  {"OpMachine", {"TypeA", "TypeB", "TypeC"}},
                                  {"OpMachinePhase", {"Phase1", "Phase2"}}});
  // The model's interface versions: A 5.0, B 4.0, C 4.0 or 6.0 by phase.
  std::vector<MachineInfoValue> a(2), b(2), c(2);
  // Stores the version list under the key that the rule looks up. With several versions separated
  // by commas, the position matches the phase: for TypeC, Phase1 has 4.0 and Phase2 has 6.0.
  auto set = [](std::vector<MachineInfoValue>& v, const char* versions) {
    std::strcpy(v[0].key, "RLVAVersion");
    std::strcpy(v[0].text, versions);
  };
  set(a, "VERSION_5_0"), set(b, "VERSION_4_0"), set(c, "VERSION_4_0, VERSION_6_0");
  // Four records for three machines: the last stays without a name and must not add a line to the
  // refusal.
  std::vector<MachineInfoEntry> machines(4);
  const char* names[] = {"TypeA", "TypeB", "TypeC"};
  std::vector<MachineInfoValue>* values[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    std::strcpy(machines[i].name, names[i]);
    machines[i].valueCount = 2;
    machines[i].values = values[i]->data();
  }
  MachineInfoEntry* savedMachines = cap->pMachineInfo;
  const int32_t savedCount = cap->nMachineInfoCount;
  // The capabilities now point into local vectors, so the saved pointer and count have to be put
  // back before the test ends.
  cap->pMachineInfo = machines.data();
  cap->nMachineInfoCount = 4;
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, page,
                              reinterpret_cast<HMENU>(1078), nullptr, nullptr);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Single Sign-On"));
  SendMessageW(list, LB_SETITEMDATA, 0, 100);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  ctx->deviceOptionTable = table.table();
  Build();  // items of these device options
  ASSERT_NE(Cst_FindItemOption(u"DevSingleSignOn", "DevSSO_Ena"), nullptr);
  Facts(1, 1, 0, false);
  struct Case {
    // The cases place the limit at 5.0: versions 5.0 and 6.0 pass, 4.0 is refused. A refusal lists
    // the combinations that do pass, so TypeB is absent and TypeC appears with Phase2 only.
    int type, phase;
    std::u16string text;
    uint32_t marked;
  } cases[] = {
      {1, 0, Entry(1) + u"\r\nType TypeA.\r\nType TypeC, phase Phase2.", 1},  // B speaks 4.0
      {2, 0, Entry(1) + u"\r\nType TypeA.\r\nType TypeC, phase Phase2.", 1},  // C in its first phase too
      {2, 1, u"", 0},                                                         // C in its second phase: 6.0
      {0, 0, u"", 0},                                                         // A: 5.0 exactly
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.type << "/" << k.phase);
    OEMDEV dm = base;
    DevOption o = options;
    o.nOptionChoice[0] = 1;  // single sign-on on
    o.nOptionChoice[1] = 1;  // general server: no objection of its own
    o.nOptionChoice[2] = k.type;
    o.nOptionChoice[3] = k.phase;
    CstPage sheet{page, &dm, &o, nullptr, 1, nullptr, nullptr};
    WCHAR text[kCstBoxTextUnits] = {};
    EXPECT_EQ(Cst_ControlRules(&sheet, 0, text, kCstBoxTextUnits, 1), k.text.empty() ? 0 : 1);
    EXPECT_EQ(std::u16string(text), k.text);
    // No mark is cleared between the cases. The second leaves it at 1 and the third expects 0, so
    // the call must also take a mark away once the settings fit.
    EXPECT_EQ(MarkOf(u"DevSingleSignOn", "DevSSO_Ena"), k.marked);
  }
  ctx->deviceOptionTable = savedTable;
  Build();
  cap->pMachineInfo = savedMachines;
  cap->nMachineInfoCount = savedCount;
}

TEST_F(ControlRules, InterfaceVersionOfTheSampleMachines) {
  const auto* table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
  // The position of the machine option depends on the loaded model, so it is searched by keyword.
  // An empty keyword ends the table.
  int machine = -1;
  for (int i = 0; table[i].head.keyword[0]; ++i)
    if (std::string(table[i].head.keyword) == "OpMachine") machine = i;
  // The index is used on nOptionChoice below, so a model without this option must stop the test
  // here.
  ASSERT_GE(machine, 0);
  DevOption o = ctx->defaultDevOption;
  o.nOptionChoice[machine] = 0;  // Standard: the model names no version
  // A machine without a stated version gives 0.0 rather than an error.
  EXPECT_EQ(Cst_RelvaneVersion(ctx->devCap, &o, table), 0.0);
  o.nOptionChoice[machine] = 1;  // High Speed
  EXPECT_EQ(Cst_RelvaneVersion(ctx->devCap, &o, table), 5.0);
}

TEST_F(MoreControlRules, FormsOfAnotherResolutionListTheResolutionsThatFit) {
  UseResolutions({"600dpi_8bit", "1200dpi_8bit", "300dpi", "600dpi_1bit"});
  ctx->devCap->nCapOverlay_DlgType = 1;
  SetFormat(10, u"No resolution fits.");
  Facts(1, 1, 0, false);
  // Builds just as much of a form as the rule needs: the four magic bytes at the start, the
  // resolution at bytes 92 and 93, low byte first, and the usable flag. For 600 dpi, which is
  // 0x0258, the bytes are 0x58 and 0x02.
  auto form = [](const char* magic, unsigned dpi, uint32_t usable) {
    FormEntry e{};
    std::memcpy(e.header, magic, 4);
    e.header[92] = static_cast<uint8_t>(dpi & 0xFF), e.header[93] = static_cast<uint8_t>(dpi >> 8);
    Form_SetUsable(&e, usable);
    return e;
  };
  // The list rows store pointers to these forms, so the array has to outlive both list boxes. The
  // first two forms differ only in the usable flag, which alone decides whether the form is
  // refused.
  FormEntry forms[] = {form("VFM1", 600, 0), form("VFM1", 600, 1), form("VFM1", 300, 0), form("VFM2", 1200, 0)};
  const std::u16string fits600 = Entry(1) + u"\r\nChoose 600dpi_8bit instead.\r\nChoose 600dpi_1bit instead.";
  // The same forms and expectations run against two list boxes, because the control number also
  // tells the rule which list to read the selection from.
  for (int listId : {1326, 3169}) {
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, page,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(listId)), nullptr, nullptr);
    for (FormEntry& f : forms) {
      const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Form"));
      SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&f));
    }
    struct Case {
      int row;  // -1: no selection
      // Also gives the expected result: an empty text means 0, any other means 1. When nothing
      // fits, entry 10 stands alone without the usual heading from entry 1, and the change is
      // still refused.
      std::u16string text;
    } cases[] = {
        {0, fits600},
        {1, u""},                                          // marked as fitting the job
        {2, u"No resolution fits."},                       // a form of no class: nothing fits
        {3, Entry(1) + u"\r\nChoose 1200dpi_8bit instead."},
        {-1, u""},
    };
    OEMDEV dm = base;
    CstPage sheet{page, &dm, &options, nullptr, 1, nullptr, nullptr};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << listId << " row " << c.row);
      // Row -1 clears the selection, and with no form selected there is nothing to refuse.
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(c.row), 0);
      WCHAR text[kCstBoxTextUnits] = {};
      EXPECT_EQ(Cst_ControlRules(&sheet, static_cast<uint16_t>(listId), text, kCstBoxTextUnits, 1),
                c.text.empty() ? 0 : 1);
      EXPECT_EQ(std::u16string(text), c.text);
    }
    // Other controls and models whose forms live on the device say nothing.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    WCHAR other[kCstBoxTextUnits] = {};
    EXPECT_EQ(Cst_ControlRules(&sheet, 1013, other, kCstBoxTextUnits, 1), 0);
    ctx->devCap->nCapOverlay_DlgType = 0;
    EXPECT_EQ(Cst_ControlRules(&sheet, static_cast<uint16_t>(listId), other, kCstBoxTextUnits, 1), 0);
    // Set back to 1 so that the second list starts under the same capability as the first.
    ctx->devCap->nCapOverlay_DlgType = 1;
    DestroyWindow(list);
  }
}

}  // namespace

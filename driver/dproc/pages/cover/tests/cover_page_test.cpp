// The Cover Page page in a test frame of this process, so that a test can
// change the model's switches, stand its own dialogs in the popup slots and
// give the sheet named per-page lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "context/model_context.h"
#include "cover/cover.h"
#include "devcap/devcap.h"
#include "features/option_records.h"
#include "features/vocabulary.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "per_page/per_page_lists.h"
#include "popup_launcher/popup_launcher.h"
#include "printer_reach.h"
#include "prsht.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

enum : int {
  kFrontCover = 1148, kFrontMode = 1305, kFrontTray = 1311, kBackCover = 1150, kBackTray = 1316,
  kOhp = 1214, kOhpMode = 1320, kOhpTrayIcon = 1155, kOhpTrayLabel = 1321, kOhpTray = 1322,
  kPerPageList = 1222, kCarbonCopy = 3325, kCarbonCopyDetail = 3326, kDefault = 1032,
};

INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

int g_runs = 0;
unsigned WINAPI Accept(int, HWND, HWND, WORD, int, void *) {
  ++g_runs;
  return kCstCompleted;
}

// The carbon copy details stood in by a test dialog that answers `answer`.
int g_carbonAnswer = 2, g_carbonOpened = 0;
INT_PTR CALLBACK CarbonCopyProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  ++g_carbonOpened;
  EndDialog(dialog, g_carbonAnswer);
  return 1;
}

class CoverPage : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    templates_ = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    Page_SetConstraintRunner(Accept);
    frame_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    ASSERT_NE(frame_, nullptr);
    g_runs = 0;
    g_carbonOpened = 0;
  }
  void TearDown() override {
    Close();
    if (frame_) DestroyWindow(frame_);
    Popup_SetSlot(kSlotCarbonCopy, nullptr);
    Page_SetConstraintRunner(nullptr);
    if (templates_) FreeLibrary(templates_);
    vx::ui::ResetScript();
  }

  CmnDevCap &cap() { return *Ctx_Current()->devCap; }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }

  HWND Open(const PageContext *context = nullptr) {
    return page_ = vx::test::OpenPageInFrame(templates_, 113, frame_, Prc_DocCoverPageProc_T2_Impl,
                                             context ? context : &sheet_.context);
  }
  void Close() {
    if (page_) DestroyWindow(page_);
    page_ = nullptr;
  }
  RECT Rect(int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(page_, id), &r);
    MapWindowPoints(nullptr, page_, reinterpret_cast<POINT *>(&r), 2);
    return r;
  }
  std::vector<int32_t> Values(int id) {
    std::vector<int32_t> v;
    const int n = static_cast<int>(SendDlgItemMessageW(page_, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      v.push_back(reinterpret_cast<const OptionRecord *>(SendDlgItemMessageW(page_, id, CB_GETITEMDATA, i, 0))->value);
    return v;
  }
  std::u16string ItemText(int id, int index) {
    WCHAR t[64] = {};
    SendDlgItemMessageW(page_, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(t));
    return t;
  }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(page_, id)) != 0; }
  // Draws item `index` of an owner-drawn combo and answers the recorded calls.
  std::vector<vx::gdi::Call> Draw(int id, int index) {
    HWND combo = GetDlgItem(page_, id);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto recorder = vx::gdi::StartRecording(dc);
    DRAWITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(id), static_cast<UINT>(index), ODA_DRAWENTIRE, 0, combo, dc,
                        {0, 0, 200, 34}, static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, index, 0))};
    SendMessageW(page_, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&item));
    std::vector<vx::gdi::Call> calls = recorder->calls;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return calls;
  }
  bool Visible(int id) { return IsWindowVisible(GetDlgItem(page_, id)) != 0; }

  vx::test::SampleModel sample_;
  HMODULE templates_ = nullptr;
  vx::test::SampleSheet sheet_;
  HWND frame_ = nullptr, page_ = nullptr;
};

// Carbon copy turned on with no tray chosen opens the details; cancelling
// them tells the user and takes carbon copy off with its defaults back.
// Chosen details keep it on.
TEST_F(CoverPage, CarbonCopyWithoutATrayAsksForTheDetails) {
  cap().bCapCarbonCopy = 1;
  Popup_SetSlot(kSlotCarbonCopy, CarbonCopyProc);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_NE(def, nullptr);
  const OemCarbonCopyTBL defaults = def->CarbonCopyTBL;
  settings().CarbonCopyTBL = OemCarbonCopyTBL{};
  settings().CarbonCopyTBL.nCopyOrder = static_cast<SHORT>(defaults.nCopyOrder + 3);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Enabled(kCarbonCopy));

  g_carbonAnswer = 2;
  vx::ui::AnswerMessageBox(IDOK);
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kCarbonCopy)));
  EXPECT_EQ(g_carbonOpened, 1);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_FALSE(vx::ui::MessageBoxes()[0].text.empty());
  EXPECT_EQ(IsDlgButtonChecked(page_, kCarbonCopy), BST_UNCHECKED);
  EXPECT_EQ(settings().CarbonCopyTBL.bCarbonCopy, 0);
  EXPECT_EQ(static_cast<int>(settings().CarbonCopyTBL.nCopyOrder), static_cast<int>(defaults.nCopyOrder));
  EXPECT_EQ(std::memcmp(&settings().CarbonCopyTBL.bCopyTray1, &defaults.bCopyTray1, 7), 0);
  EXPECT_FALSE(Enabled(kCarbonCopyDetail));

  g_carbonAnswer = 1;
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kCarbonCopy)));
  EXPECT_EQ(g_carbonOpened, 2);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(settings().CarbonCopyTBL.bCarbonCopy, 1);
  EXPECT_TRUE(Enabled(kCarbonCopyDetail));

  // With a tray already chosen, turning it on again asks for nothing.
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kCarbonCopy)));
  settings().CarbonCopyTBL.bCopyTray2 = 1;
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kCarbonCopy)));
  EXPECT_EQ(g_carbonOpened, 2);
  EXPECT_EQ(settings().CarbonCopyTBL.bCarbonCopy, 1);
}

// Without a choice of interleave mode the mode combo is hidden and the tray
// row moves up into its place; the check box still drives the tray row.
TEST_F(CoverPage, TheInterleaveRowMovesUpWithoutItsModeCombo) {
  cap().bCapOHP_Interleave = 1;
  cap().bCapOHP_Interleave_op = 1;
  ASSERT_NE(Open(), nullptr);
  const RECT mode = Rect(kOhpMode), icon = Rect(kOhpTrayIcon), label = Rect(kOhpTrayLabel), tray = Rect(kOhpTray);
  EXPECT_TRUE(Visible(kOhpMode));
  Close();

  cap().bCapOHP_Interleave_op = 0;
  settings().bOHP = 0;
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Visible(kOhpMode));
  const LONG shift = std::min({icon.top, label.top, tray.top}) - mode.top;
  ASSERT_GT(shift, 0);
  EXPECT_EQ(Rect(kOhpTrayIcon).top, icon.top - shift);
  EXPECT_EQ(Rect(kOhpTrayLabel).top, label.top - shift);
  EXPECT_EQ(Rect(kOhpTray).top, tray.top - shift);
  EXPECT_EQ(Rect(kOhpTray).bottom - Rect(kOhpTray).top, tray.bottom - tray.top);
  EXPECT_EQ(std::min({Rect(kOhpTrayIcon).top, Rect(kOhpTrayLabel).top, Rect(kOhpTray).top}), mode.top);
  EXPECT_FALSE(Enabled(kOhpTray));
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kOhp)));
  EXPECT_TRUE(Enabled(kOhpTrayLabel));
  EXPECT_TRUE(Enabled(kOhpTray));
  EXPECT_FALSE(Enabled(kOhpMode));
  Close();

  // Without the interleave the whole row is hidden and its lists stay empty.
  cap().bCapOHP_Interleave = 0;
  ASSERT_NE(Open(), nullptr);
  for (int id : {1154, int(kOhp), int(kOhpMode), int(kOhpTrayIcon), int(kOhpTrayLabel), int(kOhpTray)}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_EQ(SendDlgItemMessageW(page_, kOhpTray, CB_GETCOUNT, 0, 0), 0);
}

// A sheet of another host offers no printed-cover modes, and there
// uncollated copies turn the interleave off and lock its mode.
TEST_F(CoverPage, AnotherHostsSheetLeavesOutPrintedCoversAndUncollatedInterleave) {
  cap().bCapFCoverPrint = cap().bCapBCoverPrint = 1;
  cap().bCapOHP_Interleave = cap().bCapOHP_Interleave_op = 1;
  vx::test::SampleSheet host;
  ASSERT_TRUE(host.Init(sample_.printer, true));
  struct Case {
    const char *what;
    bool otherHost;
    WORD copies;
    BYTE collate;
    std::vector<int32_t> modes;
    BYTE ohp;
  } cases[] = {
      {"own sheet", false, 3, 0, {1, 2, 3}, 1},
      {"other host, one copy", true, 1, 0, {1}, 1},
      {"other host, collated", true, 3, 1, {1}, 1},
      {"other host, uncollated", true, 3, 0, {1}, 0},
  };
  for (const Case &c : cases) {
    const PageContext *context = c.otherHost ? &host.context : &sheet_.context;
    OEMDEV *oem = Sheet_GetPrivateDevMode(context);
    oem->nCopies = c.copies;
    oem->bCollate = c.collate;
    oem->bOHP = 1;
    ASSERT_NE(Open(context), nullptr) << c.what;
    EXPECT_EQ(Values(kFrontMode), c.modes) << c.what;
    EXPECT_EQ(Values(1314), c.modes) << c.what;
    EXPECT_EQ(oem->bOHP, c.ohp) << c.what;
    EXPECT_EQ(IsDlgButtonChecked(page_, kOhp) == BST_CHECKED, c.ohp == 1) << c.what;
    EXPECT_EQ(Enabled(kOhpMode), c.ohp == 1) << c.what;
    Close();
  }
}

// EMF spooling locks the per-page group only for the job of a 32-bit
// application on an older system, printing through a connection without a
// printer key of its own, with the device's EMF spooling on and the model
// asking for the lock; without any one of these the check box decides.
TEST_F(CoverPage, EmfSpoolingLocksThePerPageGroupOnlyWhenEveryConditionHolds) {
  vx::test::PrinterReach reach;
  const std::u16string ownProgram = sample_.env->DriverDir() + u"\\VORDEX_U.EXE";
  vx::test::SampleSheet host;
  ASSERT_TRUE(host.Init(sample_.printer, true));
  struct Case {
    const char *what;
    bool modelSwitch, oldSystem, keyMissing, ownSheet, bridgeProcess, deviceSetting;
    bool locked;
  } cases[] = {
      {"every condition", true, true, true, true, true, true, true},
      {"model without the lock", false, true, true, true, true, true, false},
      {"newer system", true, false, true, true, true, true, false},
      {"printer key present", true, true, false, true, true, true, false},
      {"another host's sheet", true, true, true, false, true, true, false},
      {"the application's own process", true, true, true, true, false, true, false},
      {"device spools no EMF", true, true, true, true, true, false, false},
  };
  for (const Case &c : cases) {
    const PageContext *context = c.ownSheet ? &sheet_.context : &host.context;
    cap().bCapEMFSpool = c.modelSwitch;
    ASSERT_TRUE(reach.Set(u"Office", c.oldSystem, c.keyMissing));
    vx::SetExecutableWindowsPath(c.bridgeProcess ? u"C:\\Windows\\SysWOW64\\SPLWOW64.EXE" : ownProgram);
    // The device's notices are off: with them on, the bridge process's
    // opening takes the per-page setting off itself, with its notice.
    for (const PageContext *sheet : {&sheet_.context, &host.context})
      if (DevOption *device = Sheet_GetDeviceOptions(sheet)) {
        device->EMFSpool = c.deviceSetting;
        device->DisplayConstMsg = 0;
      }
    Sheet_GetPrivateDevMode(context)->CoverMFP.bUsePerPageSet = 1;
    const HWND opened = Open(context);
    vx::SetExecutableWindowsPath(ownProgram);
    ASSERT_NE(opened, nullptr) << c.what;
    EXPECT_EQ(IsDlgButtonChecked(page_, 1159), BST_CHECKED) << c.what;
    for (int id : {1159, int(kPerPageList), 1215}) EXPECT_EQ(Enabled(id), !c.locked) << c.what << " " << id;
    Close();
  }
}

// A per-page list the user has named shows its name, in the list and in
// the drawn item; the others show the model's text.
TEST_F(CoverPage, NamedPerPageListsShowTheirNames) {
  cap().bCapPerPageSetting = 1;
  auto *named = static_cast<PerPageList *>(std::calloc(1, sizeof(PerPageList)));
  std::memcpy(named->name, u"Monthly", 16);
  auto *unnamed = static_cast<PerPageList *>(std::calloc(1, sizeof(PerPageList)));
  PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
  work->apPerPageList[2] = named;
  work->apPerPageList[4] = unnamed;
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(SendDlgItemMessageW(page_, kPerPageList, CB_GETCOUNT, 0, 0), 10);
  EXPECT_EQ(ItemText(kPerPageList, 2), u"Monthly");
  const auto *third = reinterpret_cast<const OptionTextRecord *>(SendDlgItemMessageW(page_, kPerPageList, CB_GETITEMDATA, 2, 0));
  EXPECT_EQ(third->head.value, 3);
  for (int i : {0, 4, 9}) {
    const auto *e = reinterpret_cast<const OptionTextRecord *>(SendDlgItemMessageW(page_, kPerPageList, CB_GETITEMDATA, i, 0));
    EXPECT_EQ(ItemText(kPerPageList, i), std::u16string(e->text)) << i;
    EXPECT_NE(ItemText(kPerPageList, i), u"Monthly");
  }
  // The drawn item of a model text that the user has renamed.
  HWND combo = GetDlgItem(page_, kPerPageList);
  std::u16string drawn;
  for (const vx::gdi::Call &c : Draw(kPerPageList, 2)) drawn += c.text;
  EXPECT_NE(drawn.find(u"Monthly"), std::u16string::npos);
  // Choosing it stores its number and the list index follows.
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, 1159)));
  ASSERT_TRUE(vx::ui::Pick(combo, 2));
  EXPECT_EQ(settings().CoverMFP.nPerPageList, 3);
  EXPECT_EQ(Ctx_Current()->perPageEdit.listIndex, 2);
  // The page frees the lists it was left holding.
  Close();
  EXPECT_EQ(static_cast<void *>(work->apPerPageList[2]), nullptr);
  EXPECT_EQ(static_cast<void *>(work->apPerPageList[4]), nullptr);
}

// The cover mode combos offer the driver's printed covers only when the
// driver prints them.
TEST_F(CoverPage, CoverModesFollowWhoPrintsTheCovers) {
  struct Case {
    int32_t driver;
    std::vector<int32_t> front, back;
  };
  const Case cases[] = {{1, {1, 2, 3}, {1, 2, 3}}, {0, {4, 5}, {4, 5}}};
  for (const Case &c : cases) {
    cap().bCapFCoverPrint = c.driver;
    cap().bCapBCoverPrint = c.driver;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Values(kFrontMode), c.front) << c.driver;
    EXPECT_EQ(Values(1314), c.back) << c.driver;
    EXPECT_EQ(SendDlgItemMessageW(page_, kFrontMode, CB_GETITEMHEIGHT, 0, 0), 32);
    // Each item draws its own cell of the cover strips, the cells stacked
    // top to bottom; a forbidden option gets the cross over it.
    auto *first = reinterpret_cast<OptionRecord *>(SendDlgItemMessageW(page_, kFrontMode, CB_GETITEMDATA, 0, 0));
    first->mark = 1;
    for (int id : {int(kFrontMode), 1314}) {
      const std::vector<int32_t> values = Values(id);
      for (size_t i = 0; i < values.size(); ++i) {
        const int frame = values[i] == 1 || values[i] == 4 ? 1 : values[i] == 5 ? 2 : values[i] == 2 ? 3 : 4;
        const UINT image = id == kFrontMode ? 178 : 181, mask = id == kFrontMode ? 180 : 182;
        std::vector<LONG> rows;
        bool cross = false;
        for (const vx::gdi::Call &call : Draw(id, static_cast<int>(i))) {
          if (call.op != "StretchBlt" || call.args.size() < 8) continue;
          if (call.sourceId == image || call.sourceId == mask) rows.push_back(call.args[5]);
          cross = cross || call.sourceId == 779;
        }
        EXPECT_EQ(rows, (std::vector<LONG>{32 * frame, 32 * frame})) << id << " value " << values[i];
        EXPECT_EQ(cross, id == kFrontMode && i == 0) << id << " value " << values[i];
      }
    }
    first->mark = 0;
    Close();
  }
}

// In a booklet a new front cover tray is also the back cover tray; with the
// driver printing booklet and covers, checking the front cover copies the
// tray and the back tray is no longer offered.
TEST_F(CoverPage, ABookletsBackCoverComesFromTheFrontTray) {
  cap().bCapBookletPrint = 1;
  cap().bCapFCoverPrint = 1;
  cap().bCapBCoverPrint = 1;
  settings().nDuplex = 3;
  settings().bFrontCover = 0;
  settings().bBackCover = 1;
  ASSERT_NE(Open(), nullptr);
  ASSERT_GE(SendDlgItemMessageW(page_, kFrontTray, CB_GETCOUNT, 0, 0), 2);
  const std::vector<int32_t> trays = Values(kFrontTray);
  settings().nBackCoverTray = static_cast<SHORT>(trays[0]);
  settings().nFrontCoverTray = static_cast<SHORT>(trays[1]);
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kFrontCover)));
  EXPECT_EQ(settings().nBackCoverTray, trays[1]);
  EXPECT_FALSE(Enabled(kBackTray));
  ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, kFrontTray), 0));
  EXPECT_EQ(settings().nFrontCoverTray, trays[0]);
  EXPECT_EQ(settings().nBackCoverTray, trays[0]);
  // Outside a booklet the trays are separate.
  Close();
  settings().nDuplex = 2;
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(Enabled(kBackTray));
  ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, kFrontTray), 1));
  EXPECT_EQ(settings().nBackCoverTray, trays[0]);
}

// Default on values that already are the defaults runs no constraint check
// and reports no change; on changed values it brings the defaults back.
TEST_F(CoverPage, DefaultRunsConstraintsOnlyWhenSomethingChanged) {
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_NE(def, nullptr);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kFrontCover)));
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kDefault)));
  EXPECT_EQ(settings().bFrontCover, def->bFrontCover);
  EXPECT_EQ(IsDlgButtonChecked(page_, kFrontCover), def->bFrontCover ? BST_CHECKED : BST_UNCHECKED);
  g_runs = 0;
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kDefault)));
  EXPECT_EQ(g_runs, 0);
}

// The exports of the two cover variants this build leaves off answer 0.
TEST_F(CoverPage, TheOtherCoverVariantsAnswerZero) {
  for (UINT m : {UINT(WM_INITDIALOG), UINT(WM_COMMAND), UINT(WM_DESTROY)})
    EXPECT_EQ(Prc_DocCoverPageProc_Off_Impl(frame_, m, 0, reinterpret_cast<LPARAM>(&sheet_.context)), 0);
}

// The Layout page's predicates over the marks of the duplex and N-up lists.
TEST_F(CoverPage, ListPredicatesReadTheMarks) {
  ModelContext *ctx = Ctx_Current();
  auto mark = [&](BuiltinList list, const char *keyword, uint32_t value) {
    OptionRecord *e = Option_FindByKeyword(Ctx_OptionList(ctx, list), keyword);
    ASSERT_NE(e, nullptr) << keyword;
    e->mark = value;
  };
  EXPECT_EQ(OptList_IsBookletUnmarked(), 1);
  EXPECT_EQ(OptList_IsBookletNoReductionUnmarked(), 1);
  EXPECT_EQ(OptList_IsPosterUnmarked(), 1);
  mark(BL_DoubleSides, "Booklet", 1);
  EXPECT_EQ(OptList_IsBookletUnmarked(), 0);
  EXPECT_EQ(OptList_IsBookletNoReductionUnmarked(), 1);
  mark(BL_DoubleSides, "Booklet", 0);
  mark(BL_DoubleSides, "Booklet_Noreduction", 1);
  EXPECT_EQ(OptList_IsBookletUnmarked(), 1);
  EXPECT_EQ(OptList_IsBookletNoReductionUnmarked(), 0);
  mark(BL_DoubleSides, "Booklet_Noreduction", 0);
  mark(BL_Nup_op, "3x3", 1);
  EXPECT_EQ(OptList_IsPosterUnmarked(), 0);
  mark(BL_Nup_op, "3x3", 0);
}

}  // namespace

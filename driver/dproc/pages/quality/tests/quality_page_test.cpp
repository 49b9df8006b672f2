// The Quality page in a test frame of this process over a printer of the
// sample model, so that a test can change the model's switches, answer the
// constraint runs itself and open the page on another host's sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "overlay_forms/overlay_forms.h"
#include "devcap/devcap.h"
#include "features/option_records.h"
#include "locale_defaults/locale_defaults.h"
#include "model_defaults/model_defaults.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "easyset_area/easyset_area.h"
#include "page_hooks/page_hooks.h"
#include "quality/quality.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

enum : int {
  kColor = 1060, kGray = 1061, kRadioGroup = 1292, kSelectColor = 1833, kTwoColors = 1835, kTwoColorsLabel = 1834,
  kColorHint = 2220, kMatchList = 1028, kResolution = 1013, kResolutionLabel = 1165, kPattern = 1307,
  kCompression = 1300, kGlossy = 1298, kTonerSave = 1009, kPrintBlack = 2355, kPrintBlackMode = 2356,
  kAutoTrap = 3156, kDefault = 1032, kColorAdjust = 1295, kFontSetting = 1301,
};

INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

unsigned g_answer = kCstCompleted;
int g_runs = 0;
// The message boxes already shown when a run for the colour-mode combo began.
std::vector<size_t> g_boxesAtColourRuns;
unsigned WINAPI Answer(int, HWND, HWND, WORD control, int, void *) {
  ++g_runs;
  if (control == 1833) g_boxesAtColourRuns.push_back(vx::ui::MessageBoxes().size());
  return g_answer;
}

class QualityPage : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    templates_ = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    Page_SetConstraintRunner(Answer);
    EasySetArea_Install();  // the page's changes turn the favourite selection to "none"
    g_answer = kCstCompleted;
    g_runs = 0;
    g_boxesAtColourRuns.clear();
    frame_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    if (frame_) DestroyWindow(frame_);
    Page_SetConstraintRunner(nullptr);
    PageHooks_SetEasySetHook(nullptr);
    if (templates_) FreeLibrary(templates_);
    vx::ui::ResetScript();
  }
  CmnDevCap &cap() { return *Ctx_Current()->devCap; }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }

  HWND Open(bool otherHost = false) {
    if (!sheet_.Init(sample_.printer, otherHost)) return nullptr;
    return page_ = vx::test::OpenPageInFrame(templates_, 105, frame_, Prc_DocQualityProc_Impl, &sheet_.context);
  }
  bool Visible(int id) { return IsWindowVisible(GetDlgItem(page_, id)) != 0; }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(page_, id)) != 0; }
  int Sel(int id) {
    return static_cast<int>(SendDlgItemMessageW(page_, id, id == kMatchList ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
  }
  int32_t SelValue(int id) {
    const int at = Sel(id);
    if (at < 0) return -1;
    const LRESULT data =
        SendDlgItemMessageW(page_, id, id == kMatchList ? LB_GETITEMDATA : CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return reinterpret_cast<const OptionRecord *>(data)->value;
  }
  int IndexOf(int id, int32_t value) {
    const bool list = id == kMatchList;
    const int n = static_cast<int>(SendDlgItemMessageW(page_, id, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      const LRESULT data = SendDlgItemMessageW(page_, id, list ? LB_GETITEMDATA : CB_GETITEMDATA, i, 0);
      if (reinterpret_cast<const OptionRecord *>(data)->value == value) return i;
    }
    return -1;
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  HMODULE templates_ = nullptr;
  HWND frame_ = nullptr, page_ = nullptr;
};

// Each setting control shows its field, and a user's choice reaches it.
TEST_F(QualityPage, EachControlShowsAndWritesItsField) {
  ASSERT_NE(Open(), nullptr);
  struct Case {
    int id;
    BYTE OEMDEV::*field;
    int32_t value;
  } cases[] = {
      {kSelectColor, &OEMDEV::nColorMode, 1}, {kMatchList, &OEMDEV::nColorMatch, 2},
      {kResolution, &OEMDEV::byResolution, 1}, {kPattern, &OEMDEV::nColorPattern, 1},
      {kPrintBlackMode, &OEMDEV::nPrintBlack, 2}, {kGlossy, &OEMDEV::bGlossyMode, 1},
      {kTonerSave, &OEMDEV::bTonerSave, 1},
  };
  settings().bPrintBlack = 1;  // the black-printing mode is chosen once Print Black is ticked
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    if (!IsWindowVisible(GetDlgItem(page_, c.id))) continue;  // not offered by the sample model
    const bool check = c.id == kGlossy || c.id == kTonerSave;
    settings().*c.field = static_cast<BYTE>(check ? 0 : c.value == 0 ? 1 : 0);
    NMHDR active{frame_, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
    if (check) {
      EXPECT_EQ(IsDlgButtonChecked(page_, c.id), BST_UNCHECKED);
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, c.id)));
    } else {
      EXPECT_EQ(SelValue(c.id), settings().*c.field);
      const int at = IndexOf(c.id, c.value);
      ASSERT_GE(at, 0);
      ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, c.id), at));
    }
    EXPECT_EQ(settings().*c.field, c.value);
    EXPECT_EQ(settings().byEasySetKind, 3);  // a change is no favourite's
  }
  // The resolution brings its dpi and depth.
  const auto &r1200 = cap().pResolution[1];
  EXPECT_EQ(settings().nResoH, static_cast<SHORT>(r1200.wResolutionX));
  EXPECT_EQ(settings().nResoV, static_cast<SHORT>(r1200.wResolutionY));
}

// The UI core's sheet always uses the Select Color combo; another host
// uses the radios unless the model asks for the combo; "Disable" hides both.
TEST_F(QualityPage, TheColourSelectorFollowsTheSheetAndTheModel) {
  struct Case {
    bool otherHost;
    int ui;
    bool combo, radios;
  } cases[] = {
      {false, 1, true, false}, {false, 2, true, false}, {true, 2, false, true},
      {true, 1, true, false},  {false, 0, false, false}, {true, 0, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.otherHost << "/" << c.ui);
    cap().nCapSelectColorUI = c.ui;
    ASSERT_NE(Open(c.otherHost), nullptr);
    EXPECT_EQ(Visible(kSelectColor), c.combo);
    EXPECT_EQ(Visible(kColor) && Visible(kGray), c.radios);
    DestroyWindow(page_);
    page_ = nullptr;
  }
}

// A radio read writes the colour mode only while one radio is checked: a
// mode 2 or 3 from a favourite stays when the user leaves the page.
TEST_F(QualityPage, RadiosKeepAModeTheyCannotShow) {
  cap().nCapSelectColorUI = 2;
  ASSERT_NE(Open(true), nullptr);
  for (BYTE mode : {2, 3}) {
    settings().nColorMode = mode;
    CheckDlgButton(page_, kColor, BST_UNCHECKED);
    CheckDlgButton(page_, kGray, BST_UNCHECKED);
    Quality_ShowColorRadios(page_, &sheet_.context);
    NMHDR leave{frame_, 0, static_cast<UINT>(PSN_KILLACTIVE)};
    SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&leave));
    EXPECT_EQ(settings().nColorMode, mode);
  }
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kGray)));
  EXPECT_EQ(settings().nColorMode, 1);
}

// A refused or declined change puts the field and the control back and
// marks nothing; an accepted one marks the sheet changed.
TEST_F(QualityPage, ARefusedChangeRestoresFieldAndControl) {
  ASSERT_NE(Open(), nullptr);
  for (unsigned answer : {unsigned(kCstDeclined), unsigned(kCstRefused)}) {
    SCOPED_TRACE(answer);
    const OEMDEV before = settings();
    g_answer = answer;
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, kResolution), IndexOf(kResolution, before.byResolution == 0 ? 1 : 0)));
    EXPECT_EQ(settings().byResolution, before.byResolution);
    // The refused entry's dpi and depth go too.
    EXPECT_EQ(settings().nResoH, before.nResoH);
    EXPECT_EQ(settings().nResoV, before.nResoV);
    EXPECT_EQ(settings().nBitsPixel, before.nBitsPixel);
    EXPECT_EQ(SelValue(kResolution), before.byResolution);
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, kPattern), IndexOf(kPattern, before.nColorPattern == 0 ? 1 : 0)));
    EXPECT_EQ(settings().nColorPattern, before.nColorPattern);
    EXPECT_EQ(SelValue(kPattern), before.nColorPattern);
    EXPECT_EQ(settings().byEasySetKind, before.byEasySetKind);
  }
}

// Full Color (colour mode 3) is explained once the rules took it: the
// message comes after the run for the combo, and a refused or declined
// choice says nothing.
TEST_F(QualityPage, FullColourIsExplainedOnlyAfterTheRulesTookIt) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Visible(kSelectColor));
  const int full = IndexOf(kSelectColor, 3), gray = IndexOf(kSelectColor, 1);
  ASSERT_GE(full, 0);
  ASSERT_GE(gray, 0);
  struct Case {
    unsigned answer;
    bool said;
  } cases[] = {{unsigned(kCstRefused), false}, {unsigned(kCstDeclined), false}, {unsigned(kCstCompleted), true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    g_answer = kCstCompleted;
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, kSelectColor), gray));
    ASSERT_EQ(settings().nColorMode, 1);
    const size_t before = vx::ui::MessageBoxes().size();
    g_boxesAtColourRuns.clear();
    g_answer = c.answer;
    if (c.said) vx::ui::AnswerMessageBox(IDOK);
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, kSelectColor), full));
    EXPECT_EQ(settings().nColorMode, c.said ? 3 : 1);
    ASSERT_FALSE(g_boxesAtColourRuns.empty());
    EXPECT_EQ(g_boxesAtColourRuns.front(), before) << "nothing said before the rules ran";
    const auto &boxes = vx::ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), before + (c.said ? 1 : 0));
    if (c.said) {
      EXPECT_NE(boxes.back().text.find(u"Full Color prints every page in colour"), std::u16string::npos);
    }
  }
  g_answer = kCstCompleted;
}

// Changing between resolutions of one class keeps the chosen forms; a
// change of class drops them on models whose forms live on the computer.
TEST_F(QualityPage, AChangeOfResolutionClassDropsTheChosenForms) {
  struct Case {
    const char *from, *to;
    int overlayType;
    bool dropped;
    WORD toDpi = 1200;  // the dots per inch of the second resolution
  } cases[] = {
      {"600dpi_8bit", "600dpi_1bit", 1, false},
      {"600dpi_8bit", "1200dpi_1", 1, true},
      {"600dpi_8bit", "1200dpi_1", 0, false},
      // A keyword outside the classes goes by its dots per inch.
      {"300dpi", "Unknown", 2, false, 300},
      {"600dpi", "1200dpi", 1, true},  // the sample model's own keywords
      {"600dpi", "1200dpi", 2, true},
  };
  const WORD sampleDpi = cap().pResolution[1].wResolutionX;
  for (bool otherHost : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.from << " > " << c.to << " type " << c.overlayType << " host " << otherHost);
      snprintf(cap().pResolution[0].h.szKeyword, 32, "%s", c.from);
      snprintf(cap().pResolution[1].h.szKeyword, 32, "%s", c.to);
      cap().pResolution[1].wResolutionX = c.toDpi;
      cap().nCapOverlay_DlgType = c.overlayType;
      ASSERT_NE(Open(otherHost), nullptr);
      settings().byResolution = 0;
      settings().bWmk = 1;  // the class check runs on every host
      settings().nFormListPos = 2;
      settings().nFormListPos2p = 3;
      // The overlay dialogs' chosen forms of this sheet go with the positions.
      int front = 0, other = 0;
      FormChosenSlot &chosen = Form_ChosenSlot(Sheet_GetWorkArea(&sheet_.context));
      chosen.current = &front;
      chosen.second = &other;
      ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, kResolution), IndexOf(kResolution, 1)));
      EXPECT_EQ(settings().byResolution, 1);
      EXPECT_EQ(settings().nFormListPos, c.dropped ? -1 : 2);
      EXPECT_EQ(settings().nFormListPos2p, c.dropped ? -1 : 3);
      EXPECT_EQ(chosen.current, c.dropped ? nullptr : static_cast<void *>(&front));
      EXPECT_EQ(chosen.second, c.dropped ? nullptr : static_cast<void *>(&other));
      Form_ClearChosen(Sheet_GetWorkArea(&sheet_.context));
      DestroyWindow(page_);
      page_ = nullptr;
    }
  }
  cap().pResolution[1].wResolutionX = sampleDpi;
}

// The watermark sizes of another host's sheet: every resolution gets the
// largest size its font can take, never below 1; the reduced pair names the
// job's resolution.
int g_limit = 0;
bool Measure(HDC, const OEMDEV *, int size, int dpi) { return size * dpi <= g_limit; }
TEST_F(QualityPage, WatermarkSizesAreFittedPerResolutionAndStopAtOne) {
  Quality_SetWatermarkMeasure(Measure);
  ASSERT_NE(Open(true), nullptr);
  OEMDEV &s = settings();
  s.bWmk = 1;
  s.WmkInfo.wSize = 40;
  s.nResoV = 1200;
  struct Case {
    int limit;
    uint16_t at600, at1200;
    int reducedSize;
  } cases[] = {{48000, 40, 40, 0}, {24000, 40, 20, 20}, {0, 1, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.limit);
    g_limit = c.limit;
    Quality_FitWatermark(&sheet_.context, &s);
    const QualityWatermarkFit *fit = Quality_GetWatermarkFit(&sheet_.context);
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->count, 2);
    EXPECT_EQ(fit->sizes[0], c.at600);
    EXPECT_EQ(fit->sizes[1], c.at1200);
    EXPECT_EQ(fit->reducedSize, c.reducedSize);
    EXPECT_EQ(fit->reducedResolution, c.reducedSize ? 1200 : 0);
    // The sheet's work area holds the pair the watermark hint reads.
    const PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
    EXPECT_EQ(+work->nWmkFitSize, c.reducedSize);
    EXPECT_EQ(+work->nWmkFitResolution, c.reducedSize ? 1200 : 0);
  }
  // With the watermark off every size is the watermark's own.
  s.bWmk = 0;
  Quality_FitWatermark(&sheet_.context, &s);
  EXPECT_EQ(Quality_GetWatermarkFit(&sheet_.context)->sizes[1], 40);
  Quality_SetWatermarkMeasure(nullptr);
}

// Default restores the page's settings but not a colour mode the
// administrator fixed; overwritten colour-matching details count as a change.
TEST_F(QualityPage, DefaultKeepsAFixedColourModeAndCountsDetailChanges) {
  ASSERT_NE(Open(), nullptr);
  const OEMDEV def = *Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  struct Case {
    const char *what;
    bool fixColour;
    bool changeDetail;
    bool changeColour;
    bool marked;
  } cases[] = {
      {"nothing differs", false, false, false, false},
      {"only a matching detail differs", false, true, false, true},
      {"a fixed colour mode differs", true, false, true, false},
      {"a free colour mode differs", false, false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    settings() = def;
    settings().byEasySetKind = 0;
    PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
    memset(&work->fixSetting, 0, sizeof work->fixSetting);
    if (c.fixColour) {
      work->fixSetting.count = 1;
      strcpy(work->fixSetting.entries[0].key, "SelectColor");
    }
    if (c.changeDetail) settings().ColorICM.nIntent = static_cast<decltype(def.ColorICM.nIntent)>(def.ColorICM.nIntent + 1);
    if (c.changeColour) settings().nColorMode = def.nColorMode == 1 ? 0 : 1;
    g_runs = 0;
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kDefault)));
    EXPECT_EQ(settings().ColorICM.nIntent, def.ColorICM.nIntent);
    EXPECT_EQ(settings().nColorMode == def.nColorMode, !c.fixColour);
    EXPECT_EQ(settings().byEasySetKind == 3, c.marked);
    EXPECT_EQ(g_runs > 0, c.marked);
  }
}

// Control states: two colours, grayscale compression and print black.
TEST_F(QualityPage, ControlStatesFollowTheColourMode) {
  cap().nCapImageCompression = 1;
  cap().bCapPrintWithBlack = 1;
  snprintf(cap().pSelectColor[2].h.szKeyword, 32, "%s", "2Color");  // a model with two colours as mode 2
  ASSERT_NE(Open(), nullptr);
  struct Case {
    BYTE mode, printBlack;
    bool two, compression, black, blackMode;
  } cases[] = {
      {3, 0, false, true, false, false},
      {2, 0, true, true, false, false},
      {1, 0, false, false, true, false},
      {1, 1, false, false, true, true},
      {0, 1, false, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << int(c.printBlack));
    settings().nColorMode = c.mode;
    settings().bPrintBlack = c.printBlack;
    Quality_UpdateControlStates(page_, &sheet_.context);
    EXPECT_EQ(Enabled(kTwoColors), c.two);
    EXPECT_EQ(Visible(kColorHint), !c.two);
    EXPECT_EQ(Enabled(kCompression), c.compression);
    EXPECT_EQ(Enabled(kPrintBlack), c.black);
    EXPECT_EQ(Enabled(kPrintBlackMode), c.blackMode);
  }
}

// The colour-matching rows as the list has the page draw them: a row the
// rules forbid shows its system icon at 16 x 16, half a dialog base unit
// from the left and centred in a taller row; every text starts at the same
// indent; the shared icon is never destroyed.
TEST_F(QualityPage, ColourMatchingRowsDrawTheirIconAtItsOwnSize) {
  ASSERT_NE(Open(), nullptr);
  HWND list = GetDlgItem(page_, kMatchList);
  ASSERT_GE(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
  auto *forbidden = reinterpret_cast<OptionRecord *>(SendMessageW(list, LB_GETITEMDATA, 1, 0));
  ASSERT_NE(forbidden, nullptr);
  ASSERT_NE(forbidden->icon, 0u);
  const uint32_t mark = forbidden->mark;
  forbidden->mark = 1;
  constexpr int kRow = 24;
  HBITMAP surface = vx::gdi::CreateSurface(240, 2 * kRow);
  HDC dc = vx::gdi::CreateSurfaceDC(surface, {0, 0}, RECT{0, 0, 240, 2 * kRow});
  auto rec = vx::gdi::StartRecording(dc);
  const size_t destroys = vx::gdi::SharedIconDestroyCount();
  for (UINT row = 0; row < 2; ++row) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = kMatchList;
    item.itemID = row;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = RECT{0, LONG(row) * kRow, 240, LONG(row + 1) * kRow};
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, row, 0));
    SendMessageW(page_, WM_DRAWITEM, kMatchList, reinterpret_cast<LPARAM>(&item));
  }
  forbidden->mark = mark;
  std::vector<std::vector<LONG>> icons;
  std::vector<LONG> textLeft;
  for (const auto &call : rec->calls) {
    if (call.op == "DrawIconEx") icons.push_back(call.args);
    if (call.op == "DrawTextW") textLeft.push_back(call.args.at(0));
  }
  const LONG half = LOWORD(GetDialogBaseUnits()) / 2;
  EXPECT_EQ(icons, (std::vector<std::vector<LONG>>{{half, kRow + (kRow - 16) / 2, 16, 16}}));
  ASSERT_EQ(textLeft.size(), 2u);
  EXPECT_EQ(textLeft[0], textLeft[1]);
  EXPECT_EQ(textLeft[0], half + 16 + half);
  EXPECT_EQ(vx::gdi::SharedIconDestroyCount(), destroys);
  EXPECT_TRUE(vx::gdi::WritePng(surface, "quality_match_rows.png"));
  DeleteDC(dc);
  DeleteObject(surface);
}

// A popup that changes the pattern and is confirmed.
INT_PTR CALLBACK ChangingPopup(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  OEMDEV *s = Sheet_GetPrivateDevMode(context);
  s->nColorPattern = static_cast<BYTE>(s->nColorPattern ? 0 : 1);
  EndDialog(dialog, 1);
  return 1;
}

// Color Adjustment and Font Setting on a sheet that allows no changes: what
// they changed is put back; on a sheet that does, it stays and marks it.
TEST_F(QualityPage, PopupChangesOnAReadOnlySheetArePutBack) {
  Popup_SetSlot(kSlotColorAdjust, ChangingPopup);
  Popup_SetSlot(kSlotFontSetting, ChangingPopup);
  for (bool canChange : {false, true}) {
    for (int button : {kColorAdjust, kFontSetting}) {
      SCOPED_TRACE(testing::Message() << canChange << "/" << button);
      ASSERT_NE(Open(), nullptr);
      sheet_.state->bPermission = canChange ? 1 : 0;
      const BYTE before = settings().nColorPattern;
      SendMessageW(page_, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, button)));
      EXPECT_EQ(settings().nColorPattern != before, canChange);
      EXPECT_EQ(settings().byEasySetKind == 3, canChange);
      DestroyWindow(page_);
      page_ = nullptr;
    }
  }
  Popup_SetSlot(kSlotColorAdjust, nullptr);
  Popup_SetSlot(kSlotFontSetting, nullptr);
}

}  // namespace

// The Basics page in a test frame of this process, so that a test can
// stand its own dialogs in the popup slots: the custom size popup and the
// User Setting popup that the output method opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "basics/basics.h"
#include "cipher/cipher.h"
#include "commctrl.h"
#include "constraint/engine/cst_items.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "model_load/model_load.h"
#include "page_framework/page_framework.h"
#include "paper/custom_size.h"
#include "paper_sizes/paper_sizes.h"
#include "sheet/sheet.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "text_blocks/text_block.h"
#include "units/units.h"
#include "user_boxes/user_boxes.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace {

INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

unsigned WINAPI Accept(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

class BasicsPopups : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    printer_ = sample_.printer;
    templates_ = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    ASSERT_TRUE(sheet_.Init(printer_, false));
    Page_SetConstraintRunner(Accept);
    frame_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    if (frame_) DestroyWindow(frame_);
    for (PopupSlot s : {kSlotUserDefinedPaper, kSlotUserSettingsT2, kSlotPaperSetting, kSlotPaperSettingAutoTray})
      Popup_SetSlot(s, nullptr);
    Basics_SetNotifyChangedHook(nullptr);
    vx::ui::SetKeyState(VK_RETURN, false);
    Page_SetConstraintRunner(nullptr);
    if (templates_) FreeLibrary(templates_);
    vx::ui::ResetScript();
  }

  // A model that interleaves transparencies, media type 260 being one.
  void InterleaveOnTransparencies() {
    CmnDevCap *cap = Ctx_Current()->devCap;
    cap->bCapOHP_Interleave = 1;
    cap->bCapOHPPrint = 1;  // the sample's transparencies (260) are its "OHP" media
  }
  // A model that keeps jobs on the device, with the boxes on the device.
  void KeepJobsOnTheDevice() { Ctx_Current()->devCap->nCapBoxSave = 1; }

  HWND Open() {
    return page_ = vx::test::OpenPageInFrame(templates_, 100, frame_, Prc_DocPaper1Proc_Impl, &sheet_.context);
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  PageServiceArea &area() { return Sheet_GetWorkArea(&sheet_.context)->services; }
  int FindByValue(int id, LONG value) {
    const int n = static_cast<int>(SendDlgItemMessageW(page_, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      const auto *e = reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(page_, id, CB_GETITEMDATA, i, 0));
      if (e && e->nValue == value) return i;
    }
    return -1;
  }
  void Pick(int id, LONG value) {
    const int at = FindByValue(id, value);
    ASSERT_GE(at, 0) << "value " << value << " in " << id;
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, id), at));
  }

  vx::test::SampleModel sample_;
  HANDLE printer_ = nullptr;
  HMODULE templates_ = nullptr;
  vx::test::SampleSheet sheet_;
  HWND frame_ = nullptr, page_ = nullptr;
};

// A popup stood in by a test dialog: it notes the popup kind bits the page
// set, writes its values when it answers OK, and answers.
struct StandIn {
  int answer = 1;
  int opened = 0;
  DWORD kindBits = 0;
};
template <StandIn &stand, DWORD kMask, void (*kWrite)(OEMDEV *)>
INT_PTR CALLBACK StandInProc(HWND dialog, UINT message, WPARAM, LPARAM parameter) {
  if (message != WM_INITDIALOG) return 0;
  ++stand.opened;
  const auto *context = reinterpret_cast<const PageContext *>(parameter);
  stand.kindBits = Sheet_GetWorkArea(context)->dwPopupOrigin & kMask;
  if (stand.answer == 1) kWrite(Sheet_GetPrivateDevMode(context));
  EndDialog(dialog, stand.answer);
  return 1;
}

// The custom size popup: takes 1000 x 1500 (0.1 mm).
StandIn g_custom;
void WriteCustomSize(OEMDEV *oem) { oem->sizInUserDefPaperMM = {1000, 1500}; }
const DLGPROC CustomSizeProc = StandInProc<g_custom, 3, WriteCustomSize>;

// The User Setting popup: gives an ID and a box number.
StandIn g_user;
void WriteIdentity(OEMDEV *oem) {
  std::memcpy(oem->szSecureID, u"1234", 10);
  std::memcpy(oem->szBoxNumber, u"12", 6);
}
const DLGPROC UserSettingProc = StandInProc<g_user, 0x18, WriteIdentity>;

TEST_F(BasicsPopups, AnAcceptedCustomSizeIsClampedToTheModelsRange) {
  ASSERT_NE(Open(), nullptr);
  Popup_SetSlot(kSlotUserDefinedPaper, CustomSizeProc);
  g_custom = {1};
  const SHORT before = settings().nPaperSize;
  Pick(1000, 256);
  EXPECT_EQ(g_custom.opened, 1);
  EXPECT_EQ(g_custom.kindBits, 0u);
  EXPECT_EQ(settings().nPaperSize, 256);
  EXPECT_EQ(+area().nLastOriginalPaper, before);
  // The millimetre size stays as the popup left it; the inch size is the
  // popup's size in inch units within the model's range.
  SIZE lo{}, hi{};
  const CmnDevCap *cap = Ctx_Current()->devCap;
  Paper_GetCustomSizeRange(nullptr, nullptr, cap, &lo, &hi);
  ASSERT_GT(hi.cx, 0);
  EXPECT_EQ(+settings().sizInUserDefPaperMM.cx, 1000);
  EXPECT_EQ(+settings().sizInUserDefPaperMM.cy, 1500);
  const bool mfp = cap->bPaperSizeFigureMFP != 0;
  auto inch = [&](int32_t mm, LONG lo, LONG hi) {
    const int32_t v = mfp ? Unit_Mm10ToIn1000Round(mm) : Unit_Mm10ToIn100Round(mm);
    const int32_t a = mfp ? Unit_Mm10ToIn1000Ceil(lo) : Unit_Mm10ToIn100Ceil(lo);
    const int32_t b = mfp ? Unit_Mm10ToIn1000(hi) : Unit_Mm10ToIn100(hi);
    return v < a ? a : v > b ? b : v;
  };
  EXPECT_EQ(settings().sizInUserDefPaperIN.cx, inch(1000, lo.cx, hi.cx));
  EXPECT_EQ(settings().sizInUserDefPaperIN.cy, inch(1500, lo.cy, hi.cy));
  // The original size derived from the custom size.
  EXPECT_EQ(settings().sizPaper.cx, 1000);
  EXPECT_EQ(settings().sizPaper.cy, 1500);
  for (PreviewOverrideSlot s : {kOvrPaperSize, kOvrInUserSizeMM, kOvrInUserSizeIN})
    EXPECT_EQ(Sheet_GetWorkArea(&sheet_.context)->previewOverrides.entries[s].bSet, 0);
}

TEST_F(BasicsPopups, ACancelledOrMissingCustomSizePopupBringsThePreviousPaperBack) {
  ASSERT_NE(Open(), nullptr);
  const SHORT before = settings().nPaperSize;
  const OemSize16 mm = settings().sizInUserDefPaperMM;
  Pick(1000, 256);  // no popup built: answers as cancelled
  EXPECT_EQ(settings().nPaperSize, before);
  EXPECT_EQ(static_cast<LONG>(SendDlgItemMessageW(page_, 1000, CB_GETCURSEL, 0, 0)), FindByValue(1000, before));
  Popup_SetSlot(kSlotUserDefinedPaper, CustomSizeProc);
  g_custom = {2};
  Pick(1000, 256);
  EXPECT_EQ(g_custom.opened, 1);
  EXPECT_EQ(settings().nPaperSize, before);
  EXPECT_EQ(+settings().sizInUserDefPaperMM.cx, +mm.cx);
}

// A custom size the popup took and the rules then refused: the previous
// paper comes back, and the page shows it again in its combo.
unsigned WINAPI RefuseSizes(int, HWND, HWND, WORD control, int, void *) {
  return control == 1000 || control == 1040 ? kCstRefused : kCstCompleted;
}

TEST_F(BasicsPopups, ARefusedCustomSizeShowsThePreviousPaperAgain) {
  ASSERT_NE(Open(), nullptr);
  Popup_SetSlot(kSlotUserDefinedPaper, CustomSizeProc);
  Page_SetConstraintRunner(RefuseSizes);
  const SHORT before = settings().nPaperSize;
  const OemSize16 mm = settings().sizInUserDefPaperMM;
  g_custom = {1};
  Pick(1000, 256);
  EXPECT_EQ(g_custom.opened, 1);
  EXPECT_EQ(settings().nPaperSize, before);
  EXPECT_EQ(+settings().sizInUserDefPaperMM.cx, +mm.cx);
  EXPECT_EQ(static_cast<LONG>(SendDlgItemMessageW(page_, 1000, CB_GETCURSEL, 0, 0)), FindByValue(1000, before));
}

// Constraint runs for the original size combo, counted.
int g_sizeRuns = 0;
unsigned WINAPI CountSizeRuns(int, HWND, HWND, WORD control, int, void *) {
  if (control == 1000) ++g_sizeRuns;
  return kCstCompleted;
}

// Two selections of the custom size confirmed by one press of Enter: the
// first opens the popup, the second keeps the custom size without a popup
// or a constraint run; once Enter is up, a selection opens the popup again.
TEST_F(BasicsPopups, OneEnterPressOpensTheCustomSizePopupOnce) {
  ASSERT_NE(Open(), nullptr);
  Popup_SetSlot(kSlotUserDefinedPaper, CustomSizeProc);
  Page_SetConstraintRunner(CountSizeRuns);
  g_custom = {1};
  vx::ui::SetKeyState(VK_RETURN, true);
  Pick(1000, 256);
  EXPECT_EQ(g_custom.opened, 1);
  EXPECT_EQ(settings().nPaperSize, 256);
  g_sizeRuns = 0;
  Pick(1000, 256);
  EXPECT_EQ(g_custom.opened, 1);
  EXPECT_EQ(g_sizeRuns, 0);
  EXPECT_EQ(settings().nPaperSize, 256);
  EXPECT_EQ(static_cast<LONG>(SendDlgItemMessageW(page_, 1000, CB_GETCURSEL, 0, 0)), FindByValue(1000, 256));
  vx::ui::SetKeyState(VK_RETURN, false);
  Pick(1000, 256);
  EXPECT_EQ(g_custom.opened, 2);
  EXPECT_GT(g_sizeRuns, 0);
}

// The Authentication/Department button on this system: enabled, whatever
// the spooling settings, unless the constraint engine marks it disabled.
TEST_F(BasicsPopups, TheAuthenticationButtonFollowsTheEnginesMark) {
  ASSERT_NE(Open(), nullptr);
  ModelContext *ctx = Ctx_Current();
  ctx->devCap->bCapEMFSpool = 1;
  Sheet_GetDeviceOptions(&sheet_.context)->EMFSpool = 1;
  const int at = Cst_FindItemByControlId(ctx->constraintItemTable, 2170);
  ASSERT_GE(at, 0);
  const auto enabled = [&](int32_t mark) {
    ctx->constraintItemTable[at].bDisabled = mark;
    Basics_UpdateControlStates(page_, &sheet_.context);
    return IsWindowEnabled(GetDlgItem(page_, 2170)) != 0;
  };
  EXPECT_TRUE(enabled(0));
  EXPECT_FALSE(enabled(1));
  EXPECT_TRUE(enabled(0));
}

// The paper setting popups: each opens through its slot with the sheet
// marked busy; OK reports a change, Cancel and an empty slot do not, and
// the page keeps its settings either way.
int g_paperOpened = 0, g_paperAnswer = 1, g_statusSeen = -1, g_changes = 0;
INT_PTR CALLBACK PaperSettingProc(HWND dialog, UINT message, WPARAM, LPARAM parameter) {
  if (message != WM_INITDIALOG) return 0;
  ++g_paperOpened;
  g_statusSeen = Sheet_GetStatusValue(reinterpret_cast<const PageContext *>(parameter));
  EndDialog(dialog, g_paperAnswer);
  return 1;
}

TEST_F(BasicsPopups, ThePaperSettingButtonsOpenTheirPopups) {
  ASSERT_NE(Open(), nullptr);
  Basics_SetNotifyChangedHook([](HWND) { ++g_changes; });
  const auto click = [&](int id) {
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, id)));
  };
  const auto before = std::make_unique<OEMDEV>(settings());
  if (const char *dir = std::getenv("VX_SHOT_DIR")) {
    HBITMAP shot = vx::ui::PaintWindow(page_);
    EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/basics_paper_setting.png"));
  }
  for (int id : {1898, 1287}) {
    SCOPED_TRACE(id);
    g_paperOpened = 0;
    g_changes = 0;
    click(id);  // no popup built: answers as cancelled
    EXPECT_EQ(g_changes, 0);
    EXPECT_EQ(std::memcmp(before.get(), &settings(), sizeof(OEMDEV)), 0);
    Popup_SetSlot(id == 1898 ? kSlotPaperSettingAutoTray : kSlotPaperSetting, PaperSettingProc);
    for (int answer : {2, 1}) {
      g_paperAnswer = answer;
      g_statusSeen = -1;
      click(id);
      EXPECT_EQ(g_statusSeen, 1);
      EXPECT_EQ(Sheet_GetStatusValue(&sheet_.context), 0);
    }
    EXPECT_EQ(g_paperOpened, 2);
    EXPECT_EQ(g_changes, 1);
    EXPECT_EQ(settings().nPaperSize, before->nPaperSize);
    EXPECT_EQ(settings().nDefaultSource, before->nDefaultSource);
  }
}

// Uncollated copies on transparencies with the OHP interleave on: a sheet of
// another host asks before the interleave goes; this driver's own sheets
// never ask.
TEST_F(BasicsPopups, UncollatedCopiesOnTransparenciesAskBeforeTheInterleaveGoes) {
  InterleaveOnTransparencies();
  vx::test::SampleSheet host;
  ASSERT_TRUE(host.Init(printer_, true));
  struct Case {
    const char *what;
    bool otherHost;
    BYTE collate;
    WORD copies;
    int16_t media;
    int answer;  // 0: no question
    int allowed;
    BYTE ohpAfter;
  } cases[] = {
      {"own sheet", false, 0, 3, 260, 0, 1, 1},
      {"collated", true, 1, 3, 260, 0, 1, 1},
      {"one copy", true, 0, 1, 260, 0, 1, 1},
      {"plain paper", true, 0, 3, 257, 0, 1, 1},
      {"declined", true, 0, 3, 260, IDNO, 0, 1},
      {"agreed", true, 0, 3, 260, IDYES, 1, 0},
  };
  for (const Case &c : cases) {
    const PageContext *context = c.otherHost ? &host.context : &sheet_.context;
    OEMDEV *oem = Sheet_GetPrivateDevMode(context);
    oem->bOHP = 1;
    oem->bCollate = c.collate;
    oem->nCopies = c.copies;
    oem->nDefaultSource = 7;
    oem->PTInfoAuto.nPaperType2 = c.media;
    oem->nMediaType = c.media;
    vx::ui::ResetScript();
    if (c.answer) vx::ui::AnswerMessageBox(c.answer);
    EXPECT_EQ(Basics_CheckOhpInterleave(frame_, context, 1011), c.allowed) << c.what;
    EXPECT_EQ(vx::ui::MessageBoxes().size(), c.answer ? 1u : 0u) << c.what;
    EXPECT_EQ(oem->bOHP, c.ohpAfter) << c.what;
  }
}

// Leaving the page of a sheet of another host with copies, collation and
// paper type as they were asks nothing: the interleave question is for a
// change only.
TEST_F(BasicsPopups, LeavingThePageUnchangedAsksNoInterleaveQuestion) {
  InterleaveOnTransparencies();
  vx::test::SampleSheet host;
  ASSERT_TRUE(host.Init(printer_, true));
  OEMDEV *oem = Sheet_GetPrivateDevMode(&host.context);
  oem->bOHP = 1;
  oem->bCollate = 0;
  oem->nCopies = 3;
  oem->nDefaultSource = 7;
  oem->PTInfoAuto.nPaperType2 = 260;
  oem->nMediaType = 260;
  page_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(100), frame_, Prc_DocPaper1Proc_Impl,
                             reinterpret_cast<LPARAM>(&host.context));
  ASSERT_NE(page_, nullptr);
  ShowWindow(frame_, SW_SHOW);
  ShowWindow(page_, SW_SHOW);
  NMHDR active{frame_, 0, static_cast<UINT>(PSN_SETACTIVE)};
  SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  ASSERT_EQ(oem->nCopies, 3);
  vx::ui::ResetScript();
  EXPECT_EQ(Basics_OnKillActive(page_, &host.context), 0);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  EXPECT_EQ(oem->bOHP, 1);
  DestroyWindow(page_);
  page_ = nullptr;
}

// A custom paper type whose base type the device no longer names falls back
// to the default type when the page opens, and the sheet learns of the
// change; a model without custom paper types keeps the setting.
TEST_F(BasicsPopups, ActivationReturnsUnnamedCustomPaperTypesToTheDefault) {
  static int notified;
  Basics_SetNotifyChangedHook([](HWND) { ++notified; });
  CmnDevCap *cap = Ctx_Current()->devCap;
  BYTE *p = reinterpret_cast<BYTE *>(cap->pMediaType2);
  for (auto *e = reinterpret_cast<DevCapMediaType *>(p); e->h.szKeyword[0];
       e = reinterpret_cast<DevCapMediaType *>(p += e->h.dwSize))
    if (e->h.nValue == 260) std::memset(e->szMediaName, 0, sizeof e->szMediaName);
  DevOption *device = Sheet_GetDeviceOptions(&sheet_.context);
  ASSERT_NE(device, nullptr);
  device->CustomMedia[0].wMediaValue = 260;  // custom type 1021 is based on transparencies
  const SHORT plain = Ctx_Current()->defaultOEMDEV.nMediaType;
  for (int custom : {0, 1}) {
    cap->bCapCustomMediaType = custom;
    settings().nMediaType = 1021;
    notified = 0;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(settings().nMediaType, custom ? plain : 1021) << custom;
    EXPECT_EQ(notified, custom) << custom;
    DestroyWindow(page_);
    page_ = nullptr;
  }
}

// After a change on My Tab the activation runs the common refresh (the
// page services' fix-ups and hint panel); otherwise the page updates
// lightly on its own. The page is filled either way.
TEST_F(BasicsPopups, TheRefreshFlagRunsTheCommonRefreshOnActivation) {
  const PageServices saved = Page_Services();
  static int fixups, hints;
  PageServices counting{};
  for (int bit = 0; bit < 7; ++bit)
    counting.fixups[bit] = [](const PageContext *) {
      ++fixups;
      return 0;
    };
  counting.dispHintControl = [](HWND, int pageId) { hints += pageId == 100; };
  Page_SetServices(counting);
  for (DWORD flag : {0u, 1u}) {
    fixups = hints = 0;
    Sheet_GetWorkArea(&sheet_.context)->bMyTabShown = flag;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(fixups, flag ? 6 : 0) << flag;  // mask 0x3f: no staple fix-up
    EXPECT_EQ(hints, flag ? 1 : 0) << flag;
    EXPECT_EQ(SendDlgItemMessageW(page_, 1006, CB_GETCOUNT, 0, 0), 7) << flag;
    EXPECT_GE(SendDlgItemMessageW(page_, 1001, CB_GETCURSEL, 0, 0), 0) << flag;
    DestroyWindow(page_);
    page_ = nullptr;
  }
  Page_SetServices(saved);
}

TEST(CustomSizeClamp, InchUnitsFollowTheMillimetresWithinTheRange) {
  CmnDevCap cap{};
  cap.wUserPaperWidthMin = cap.nUserPaperWidthMin = 900;
  cap.wUserPaperLengthMin = cap.nUserPaperLengthMin = 1480;
  cap.wUserPaperWidthMax = cap.nUserPaperWidthMax = 3048;
  cap.wUserPaperLengthMax = cap.nUserPaperLengthMax = 4572;
  SIZE lo{}, hi{};
  Paper_GetCustomSizeRange(nullptr, nullptr, &cap, &lo, &hi);
  struct Case {
    int32_t mfp;
    OemSize16 mm;
    OemSize32 in;
    OemSize32 want;
  } cases[] = {
      // A matching 1/1000 inch size stays.
      {1, {2100, 2970}, {8268, 11693}, {8268, 11693}},
      // A stale 1/1000 inch size is recomputed from the millimetres.
      {1, {2100, 2970}, {9000, 9000}, {Unit_Mm10ToIn1000Round(2100), Unit_Mm10ToIn1000Round(2970)}},
      // 1/100 inch units are always recomputed.
      {0, {2100, 2970}, {827, 1169}, {Unit_Mm10ToIn100Round(2100), Unit_Mm10ToIn100Round(2970)}},
      // Beyond the range: the maximum truncated, the minimum rounded up.
      {1, {30000, 10}, {0, 0}, {Unit_Mm10ToIn1000(hi.cx), Unit_Mm10ToIn1000Ceil(lo.cy)}},
      {0, {30000, 10}, {0, 0}, {Unit_Mm10ToIn100(hi.cx), Unit_Mm10ToIn100Ceil(lo.cy)}},
  };
  ASSERT_GT(hi.cx, 2970);
  for (const Case &c : cases) {
    cap.bPaperSizeFigureMFP = c.mfp;
    OemSize32 in = c.in;
    Basics_ClampCustomSize(&cap, c.mm, &in);
    EXPECT_EQ(in.cx, c.want.cx) << c.mfp << " " << c.mm.cx;
    EXPECT_EQ(in.cy, c.want.cy) << c.mfp << " " << c.mm.cy;
  }
}

TEST_F(BasicsPopups, SecurePrintWithoutAnIdAsksForItAndCancelKeepsThePreviousMethod) {
  KeepJobsOnTheDevice();
  ASSERT_NE(Open(), nullptr);
  Popup_SetSlot(kSlotUserSettingsT2, UserSettingProc);
  ASSERT_GE(FindByValue(1138, 3), 0);
  const BYTE before = settings().nOutputMethod;
  ASSERT_NE(before, 3);
  settings().szSecureID[0] = 0;

  g_user = {2};
  Pick(1138, 3);
  EXPECT_EQ(g_user.opened, 1);
  EXPECT_EQ(g_user.kindBits, 0x08u);
  EXPECT_EQ(settings().nOutputMethod, before);
  EXPECT_EQ(static_cast<LONG>(SendDlgItemMessageW(page_, 1138, CB_GETCURSEL, 0, 0)), FindByValue(1138, before));

  g_user = {1};
  Pick(1138, 3);
  EXPECT_EQ(g_user.opened, 1);
  EXPECT_EQ(settings().nOutputMethod, 3);
  EXPECT_EQ(std::u16string(settings().szSecureID), u"1234");
  EXPECT_EQ(Sheet_GetWorkArea(&sheet_.context)->dwPopupOrigin & 0x18, 0u);

  // With an ID given and no password asked for, choosing it again asks
  // nothing.
  Pick(1138, before);
  g_user = {1};
  Sheet_GetDeviceOptions(&sheet_.context)->SecurePrintModeChoice = 0;
  Pick(1138, 3);
  EXPECT_EQ(g_user.opened, 0);
}

TEST_F(BasicsPopups, WithoutUserBoxesSecurePrintAndUserSettingSayWhyNothingOpens) {
  Ctx_Current()->devCap->nCapBoxSave = 0;
  ASSERT_NE(Open(), nullptr);
  Popup_SetSlot(kSlotUserSettingsT2, UserSettingProc);
  const BYTE before = settings().nOutputMethod;
  settings().szSecureID[0] = 0;
  g_user = {1};
  Pick(1138, 3);
  EXPECT_EQ(settings().nOutputMethod, before) << "no ID can be entered";
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u) << "the method goes back with a reason";
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, 1285)));
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 2u) << "User Setting... tells the user";
  EXPECT_EQ(vx::ui::MessageBoxes().back().owner, page_);
  EXPECT_EQ(g_user.opened, 0);
}

TEST_F(BasicsPopups, BoxMethodsAskForTheBoxOnlyWhereTheModelKeepsBoxes) {
  KeepJobsOnTheDevice();
  ASSERT_NE(Open(), nullptr);
  Popup_SetSlot(kSlotUserSettingsT2, UserSettingProc);
  const int box = FindByValue(1138, 7) >= 0 ? 7 : 8;
  ASSERT_GE(FindByValue(1138, box), 0);
  CmnDevCap *cap = Ctx_Current()->devCap;
  const int32_t keeps = cap->nCapBoxSave;
  ASSERT_NE(keeps, 0);
  settings().szBoxNumber[0] = 0;
  cap->nCapBoxSave = 0;
  g_user = {1};
  Pick(1138, box);
  EXPECT_EQ(g_user.opened, 0);
  EXPECT_EQ(settings().nOutputMethod, box);
  Pick(1138, 0);
  cap->nCapBoxSave = keeps;
  Pick(1138, box);
  EXPECT_EQ(g_user.opened, 1);
  EXPECT_EQ(g_user.kindBits, 0x10u);
  EXPECT_EQ(std::u16string(settings().szBoxNumber), u"12");
}

// The sheet's box list is stored when the sheet is applied, and freed with
// the page; a list never loaded stores nothing.
TEST_F(BasicsPopups, TheBoxListIsStoredOnApplyAndFreedWithThePage) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(+area().nUserBoxes, kUserBoxesNotLoaded);
  const void *boxes = area().pUserBoxes;  // the work area is packed: compare a copy
  ASSERT_NE(boxes, nullptr);
  NMHDR apply{frame_, 0, static_cast<UINT>(PSN_APPLY)};
  SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply));
  PageServiceArea probe{};
  UserBoxes_Make(&probe);
  UserBoxes_Load(printer_, &probe);
  EXPECT_EQ(probe.nUserBoxes, 0);

  auto *records = UserBoxes_Records(&area());
  records[0] = {12, "Sales, East", 1};
  records[1] = {40, "Design", 4};
  area().nUserBoxes = 2;
  SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply));
  UserBoxes_Load(printer_, &probe);
  ASSERT_EQ(probe.nUserBoxes, 2);
  const UserBoxRecord *back = UserBoxes_Records(&probe);
  EXPECT_EQ(back[0].number, 12);
  EXPECT_STREQ(back[0].name, "Sales, East");
  EXPECT_EQ(back[0].attribute, 1);
  EXPECT_EQ(back[1].number, 40);
  EXPECT_STREQ(back[1].name, "Design");
  UserBoxes_Release(&probe);
  EXPECT_EQ(probe.nUserBoxes, kUserBoxesNoList);

  DestroyWindow(page_);
  page_ = nullptr;
  EXPECT_EQ(static_cast<const void *>(area().pUserBoxes), nullptr);
  EXPECT_EQ(+area().nUserBoxes, kUserBoxesNoList);
}

TEST(UserBoxText, StoredTextsSplitAtTheFirstTwoCommas) {
  struct Case {
    const char16_t *text;
    bool ok;
    int32_t number, attribute;
    const char *name;
  } cases[] = {
      {u"12,1,Sales", true, 12, 1, "Sales"},
      {u"7,0,A, B, C", true, 7, 0, "A, B, C"},
      {u"3,2,", true, 3, 2, ""},
      {u"3,2", false, 0, 0, ""},
      {u"x,2,Name", false, 0, 0, ""},
      {u"5,1,\u00e9t\u00e9", true, 5, 1, "\xc3\xa9t\xc3\xa9"},
      // A name longer than 32 bytes is cut before a whole character.
      {u"1,1,\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9x\u00e9", true, 1, 1,
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9x"},
  };
  for (const Case &c : cases) {
    UserBoxRecord r{};
    ASSERT_EQ(UserBoxes_ParseStored(c.text, &r), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.attribute, c.attribute);
    EXPECT_STREQ(r.name, c.name);
    EXPECT_EQ(UserBoxes_StoredText(r).substr(0, 2), std::u16string(c.text).substr(0, 2));
  }
}

}  // namespace

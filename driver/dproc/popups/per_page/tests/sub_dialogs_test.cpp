// The sub-dialogs of the Per Page Setting dialog of a document sheet of a
// sample printer.  List Name Edit, Punch Setting and Staple Setting:
// renaming with its refusals, the Default name, Cancel, the binding-edge
// marks, Default when the default value is not offered, and the EasySet
// selection marked modified after a choice.  Caption Detail: the tab
// position held to the tab count, the lists by country and model switch,
// the font list, the size checks, Default, Cancel and the tab preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "clip_test_run.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "fixups/fixups.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "transfer/easyset_record.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_setting.h"
#include "per_page/sub_dialogs.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_picture.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

enum : int { kNameEditButton = 1107 - 12, kPunchButton = 1107, kStapleButton = 1100, kName = 1626, kDefault = 1032 };
static_assert(kNameEditButton == 1095);

std::vector<int> g_runs;
unsigned g_refuse = 0;  // the control whose change the engine refuses
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  return control && control == g_refuse ? kCstRefused : kCstCompleted;
}

std::u16string Message(int first, int second) {
  WCHAR a[300] = {}, b[300] = {};
  MsgText_Load(first, a, 300);
  MsgText_Load(second, b, 300);
  return std::u16string(a) + b;
}

std::u16string Name(const PerPageList &l) { return std::u16string(l.name, std::char_traits<char16_t>::length(l.name)); }

class PerPageSubDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    PerPagePopups_Install();
    PageHooks_Install();
    g_runs.clear();
    g_refuse = 0;
    Page_SetConstraintRunner(Engine);
    settings().CoverMFP.bUsePerPageSet = 1;
    settings().CoverMFP.nPerPageList = 3;
    CmnDevCap *cap = Ctx_Current()->devCap;
    cap->bCapPPS_PunchSetting = 1;
    cap->bCapPPS_StapleSetting = 1;
    PageWorkArea *w = work();
    for (int k = 0; k < kPerPageListCount; ++k) {
      PerPageList l{};
      const std::u16string name = k == 6 ? u"Chapters" : k == 2 ? u"Report" : u"";
      std::copy(name.begin(), name.end(), l.name);
      w->apPerPageList[k] = PerPageList_Clone(&l);
    }
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    for (PopupSlot s : {kSlotPerPageSetting, kSlotListNameEdit, kSlotPunchSetting, kSlotStapleSetting})
      Popup_SetSlot(s, nullptr);
    for (size_t i = 0; i < sizeof work()->apPerPageList / sizeof(void *); ++i) {
      PerPageList_Free(static_cast<PerPageList *>(work()->apPerPageList[i]));
      work()->apPerPageList[i] = nullptr;
    }
    vx::ui::ResetScript();
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  PageWorkArea *work() { return Sheet_GetWorkArea(&sheet_.context); }
  const PerPageList &List(int k) { return *static_cast<const PerPageList *>(work()->apPerPageList[k]); }
  // The Per Page Setting dialog presses `button`, the sub-dialog answers
  // `inner`; the outer dialog then ends with `outerEnd`.
  int OpenSub(int button, std::vector<vx::ui::Step> inner, int outerEnd = IDOK) {
    vx::ui::AnswerDialog({Press(button), Press(outerEnd)});
    vx::ui::AnswerDialog(std::move(inner));
    PerPageSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
    const auto &d = vx::ui::Dialogs();
    return d.size() >= 2 ? int(d[d.size() - 2].result) : -1;
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[300] = {};
    GetDlgItemTextW(d, id, t, 300);
    return t;
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

TEST_F(PerPageSubDialogs, ListNameRefusalsLimitAndRename) {
  vx::ui::AnswerMessageBox(IDOK);
  vx::ui::AnswerMessageBox(IDOK);
  const int r = OpenSub(kNameEditButton,
                        {Do([&](HWND d) {
                           std::filesystem::create_directories("pictures");
                           EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/list_name_138.png"));
                           EXPECT_EQ(Text(d, kName), u"Report");
                           // Twenty characters cannot be typed past sixteen.
                           vx::ui::Type(GetDlgItem(d, kName), u"ABCDEFGHIJKLMNOPQRST");
                           EXPECT_EQ(Text(d, kName), u"ABCDEFGHIJKLMNOP");
                         }),
                         Do([](HWND d) { vx::ui::Type(GetDlgItem(d, kName), u""); }), Press(IDOK),
                         Do([](HWND d) { vx::ui::Type(GetDlgItem(d, kName), u"Chapters"); }), Press(IDOK),
                         Do([&](HWND d) {
                           vx::ui::Type(GetDlgItem(d, kName), u"chapters");  // case counts
                         }),
                         Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  const auto &boxes = vx::ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, Message(3, 130));
  EXPECT_EQ(boxes[1].text, Message(4, 170).replace(Message(4, 170).find(u"%s"), 2, u"Chapters"));
  EXPECT_EQ(Name(List(2)), u"chapters");
  EXPECT_EQ(Name(List(6)), u"Chapters");
}

TEST_F(PerPageSubDialogs, ListNameOwnNameDefaultAndCancel) {
  // Its own name is no duplicate.
  EXPECT_EQ(OpenSub(kNameEditButton, {Press(IDOK)}), IDOK);
  EXPECT_EQ(Name(List(2)), u"Report");
  // Default takes the model's name of the job's list; Cancel gives the old
  // name back.
  EXPECT_EQ(OpenSub(kNameEditButton, {Press(kDefault), Do([&](HWND d) {
                                         EXPECT_EQ(Text(d, kName), u"Page List 3");
                                       }),
                                       Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(Name(List(2)), u"Report");
  EXPECT_EQ(OpenSub(kNameEditButton, {Press(kDefault), Press(IDOK)}), IDOK);
  EXPECT_EQ(Name(List(2)), u"Page List 3");
  // Without a model name the list's own number (counted from 1) is used.
  WCHAR name[17] = {};
  ListName_Default(0, 0, name, 17);
  EXPECT_EQ(std::u16string(name), u"List 1");
  ListName_Default(11, 9, name, 17);
  EXPECT_EQ(std::u16string(name), u"List 10");
  // Opened without the Per Page Setting dialog there is nothing to rename.
  EXPECT_EQ(ListNameEditDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), IDCANCEL);
}

TEST_F(PerPageSubDialogs, PunchAndStapleMarksChoicesAndCancel) {
  OEMDEV &o = settings();
  o.nPunchNum = 4;    // TwoHolesLeft, the lists' first items
  o.nStapleMode = 3;  // OneStapleLeftTop
  // The binding edge forbids two holes at the top.
  ModelContext *ctx = Ctx_Current();
  ctx->devCap->bCapBindingEdge = 0;
  o.nBinding = 16;
  FinishPositionRecord forbid[2] = {};
  std::strcpy(forbid[0].keyword, "TwoHolesTop");
  for (auto &g : forbid[0].groups) g[0] = 1;
  FinishPositionRecord *keptTable = ctx->punchPositions;
  ctx->punchPositions = forbid;
  EasySetRecord record{};
  EasySetList list{};
  list.first = list.last = list.selected = &record;
  work()->pEasySetList = &list;
  // Choosing: the value is stored at once and the EasySet selection is
  // marked modified by either dialog; a refused choice is undone.
  for (int button : {kPunchButton, kStapleButton}) {
    const bool punch = button == kPunchButton;
    const int combo = punch ? 1050 : 1047;
    o.byEasySetKind = 1;
    o.nBinding = punch ? 16 : 14;
    const int r = OpenSub(button, {Do([&](HWND d) {
                                     std::filesystem::create_directories("pictures");
                                     EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d),
                                                                   punch ? "pictures/punch_139.png"
                                                                         : "pictures/staple_153.png"));
                                     EXPECT_EQ(SendDlgItemMessageW(d, combo, CB_GETCURSEL, 0, 0), 0);
                                     if (punch) {
                                       auto mark = [&](int i) {
                                         return reinterpret_cast<const DevCapHeader *>(
                                                    SendDlgItemMessageW(d, combo, CB_GETITEMDATA, i, 0))
                                             ->dwReserved;
                                       };
                                       EXPECT_NE(mark(1), 0u);
                                       EXPECT_EQ(mark(0), 0u);
                                     }
                                     // The option value of item i.
                                     auto value = [&](LRESULT i) {
                                       return reinterpret_cast<const DevCapHeader *>(
                                                  SendDlgItemMessageW(d, combo, CB_GETITEMDATA, i, 0))
                                           ->nValue;
                                     };
                                     vx::ui::Pick(GetDlgItem(d, combo), 2);
                                     EXPECT_EQ(+(punch ? o.nPunchNum : o.nStapleMode), value(2));
                                     g_refuse = combo;
                                     vx::ui::Pick(GetDlgItem(d, combo), 3);
                                     // Back to item 2, as the binding edge corrects it.
                                     OEMDEV fixed = o;
                                     (punch ? fixed.nPunchNum : fixed.nStapleMode) = static_cast<BYTE>(value(2));
                                     punch ? Fix_PunchNum(&fixed) : Fix_StapleModeOf(&fixed);
                                     const int expected = punch ? fixed.nPunchNum : fixed.nStapleMode;
                                     EXPECT_EQ(+(punch ? o.nPunchNum : o.nStapleMode), expected);
                                     // (a value the list does not offer is left unselected)
                                     const LRESULT count = SendDlgItemMessageW(d, combo, CB_GETCOUNT, 0, 0);
                                     LRESULT at = CB_ERR;
                                     for (LRESULT i = 0; i < count && at == CB_ERR; ++i)
                                       if (value(i) == expected) at = i;
                                     EXPECT_EQ(SendDlgItemMessageW(d, combo, CB_GETCURSEL, 0, 0), at);
                                     g_refuse = 0;
                                   }),
                                   Press(IDOK)});
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(+o.byEasySetKind, 3) << button;
  }
  // Cancel gives the section back.
  const BYTE kept = o.nStapleMode;
  EXPECT_EQ(OpenSub(kStapleButton, {Do([](HWND d) { vx::ui::Pick(GetDlgItem(d, 1047), 4); }), Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(+o.nStapleMode, kept);
  ctx->punchPositions = keptTable;
  work()->pEasySetList = nullptr;
}

TEST_F(PerPageSubDialogs, DefaultNotOffered) {
  // Neither list offers the default value: its entry is made another.
  CmnDevCap *cap = Ctx_Current()->devCap;
  const OEMDEV &defaults = Ctx_Current()->defaultOEMDEV;
  ASSERT_EQ(cap->pHolePunch[0].h.nValue, defaults.nPunchNum);
  size_t staple = 0;
  while (cap->pStaple[staple].h.szKeyword[0] && cap->pStaple[staple].h.nValue != defaults.nStapleMode) ++staple;
  ASSERT_TRUE(cap->pStaple[staple].h.szKeyword[0]);
  cap->pHolePunch[0].h.nValue = 90;
  cap->pStaple[staple].h.nValue = 90;
  settings().nPunchNum = 2;
  settings().nStapleMode = 2;
  // Punch takes its first option, Staple keeps the default value unlisted.
  OpenSub(kPunchButton, {Press(kDefault), Do([](HWND d) {
                           EXPECT_EQ(SendDlgItemMessageW(d, 1050, CB_GETCURSEL, 0, 0), 0);
                         }),
                         Press(IDOK)});
  EXPECT_EQ(+settings().nPunchNum, 90);
  OpenSub(kStapleButton, {Press(kDefault), Do([](HWND d) {
                            EXPECT_EQ(SendDlgItemMessageW(d, 1047, CB_GETCURSEL, 0, 0), CB_ERR);
                          }),
                          Press(IDOK)});
  EXPECT_EQ(+settings().nStapleMode, defaults.nStapleMode);
  cap->pHolePunch[0].h.nValue = defaults.nPunchNum;
  cap->pStaple[staple].h.nValue = defaults.nStapleMode;
}

// What Help of a sub-dialog reports with the developer's keys held: the
// texts of the shown controls and the items of its list, all fitting.
struct ClipCase {
  int button;
  ULONG_PTR topic;
  const char *section;
  std::vector<const char *> lines;
};
void ExpectClipReport(const vx::test::ClipTestRun &clip, const ClipCase &c) {
  EXPECT_EQ(clip.topics, std::vector<ULONG_PTR>{c.topic}) << "help once, for the plain press";
  const std::string &report = clip.report;
  EXPECT_NE(report.find(std::string("********** ") + c.section + " Start"), std::string::npos) << report;
  EXPECT_NE(report.find(std::string("********** ") + c.section + " Finish"), std::string::npos) << report;
  for (const char *line : c.lines) EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_EQ(report.find("Check!!"), std::string::npos) << "a sample text that does not fit\n" << report;
}

TEST_F(PerPageSubDialogs, HelpOrTheTextFitReport) {
  const ClipCase cases[] = {
      {kNameEditButton, 3410, "List Name Edit Dialog", {"Ok      \"List Name:\"", "\"Defaults\""}},
      {kPunchButton, 3500, "Punch Setting Dialog", {"HolePunch Combo -- \""}},
      {kStapleButton, 3700, "Staple Setting Dialog", {"Staple Combo -- \""}},
  };
  for (const ClipCase &c : cases) {
    SCOPED_TRACE(c.section);
    vx::test::ClipTestRun clip(sample_.printer, sample_.env->DriverDir());
    ASSERT_TRUE(clip.ok());
    EXPECT_EQ(OpenSub(c.button, {Do([&](HWND d) { clip.PressHelpTwice(d); }), Press(IDCANCEL)}), IDCANCEL);
    ExpectClipReport(clip, c);
  }
}

// ---- Caption Detail.
// A list without entries leaves Caption Detail nothing to format: it ends
// with Cancel at once.
TEST_F(PerPageSubDialogs, CaptionDetailOnAListWithoutEntriesEndsWithCancel) {
  int r = 0;
  vx::ui::AnswerDialog({Do([&](HWND d) {
                          r = CaptionDetailDlg_Open(d, reinterpret_cast<LPARAM>(&sheet_.context));
                        }),
                        Press(IDCANCEL)});
  PerPageSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(DWORD{List(2).count}, 0u);
  Popup_SetSlot(kSlotCaptionDetail, nullptr);
}

struct PreviewCall {
  int calls = 0;
  RECT box{};
  DWORD size = 0;
  uint64_t paper = 0;
};
PreviewCall g_preview;
void RecordPreview(HDC, const PerPageEntry *, const TabText *text, const TabPaper *, uint64_t paper,
                   const RECT *box) {
  ++g_preview.calls;
  g_preview.box = *box;
  g_preview.size = text->dwSize;
  g_preview.paper = paper;
}

class CaptionDetail : public PerPageSubDialogs {
 protected:
  void SetUp() override {
    PerPageSubDialogs::SetUp();
    CmnDevCap *cap = Ctx_Current()->devCap;
    cap->bCapPPS_TabPaper = 1;
    cap->bCapPPS_TabPosition = 1;
    cap->nCapPPS_TabPaperSetting = 1;
    auto *l = static_cast<PerPageList *>(work()->apPerPageList[2]);
    l->tab.nNumberOfTab = 5;
    PerPageEntry e{};
    std::memcpy(&e, Ctx_Current()->defaultPerPageEntry, sizeof e);
    std::copy_n(u"2", 2, e.szPageNumber);
    e.nPrintType = kPpsTypeOneSided;
    e.fgUseTabPaper = 1;
    std::copy_n(u"Intro", 6, e.tabText.szText);
    e.tabText.nTabPos = 7;
    e.tabText.dwSize = 20;
    e.tabText.nOrient = 2;
    e.nIndex = 1;
    ASSERT_TRUE(PerPageList_Append(l, reinterpret_cast<const BYTE *>(&e)));
    g_preview = {};
    CaptionDetail_SetTabPreview(RecordPreview);
  }
  void TearDown() override {
    CaptionDetail_SetTabPreview(nullptr);
    Popup_SetSlot(kSlotCaptionDetail, nullptr);
    PerPageSubDialogs::TearDown();
  }
  const TabText &Caption() { return reinterpret_cast<const PerPageEntry *>(List(2).entries)->tabText; }
  // The Per Page Setting dialog selects the entry and opens Caption Detail.
  int OpenCaption(std::vector<vx::ui::Step> inner, int outerEnd = IDOK) {
    vx::ui::AnswerDialog({Do([](HWND d) { vx::ui::ClickRow(GetDlgItem(d, 1539), 1); }), Press(1620), Press(outerEnd)});
    vx::ui::AnswerDialog(std::move(inner));
    PerPageSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
    const auto &d = vx::ui::Dialogs();
    return d.size() >= 2 ? int(d[d.size() - 2].result) : -1;
  }
  static LRESULT Count(HWND d, int id) { return SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0); }
  static LRESULT Sel(HWND d, int id) { return SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0); }
};

TEST_F(CaptionDetail, OpensHeldToTheListAndChecksTheSize) {
  vx::ui::AnswerMessageBox(IDOK);
  const int r = OpenCaption({Do([&](HWND d) {
                               std::filesystem::create_directories("pictures");
                               EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/caption_detail_141.png"));
                               // Direction: no vertical text in this country, so
                               // the stored vertical direction shows no selection.
                               EXPECT_EQ(Count(d, 1664), 2);
                               EXPECT_EQ(Sel(d, 1664), CB_ERR);
                               EXPECT_EQ(Count(d, 3428), 15);
                               EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 3428)));
                               // Every offered family once, none written sideways.
                               const LRESULT fonts = Count(d, 1669);
                               EXPECT_GT(fonts, 0);
                               std::vector<std::u16string> seen;
                               for (LRESULT i = 0; i < fonts; ++i) {
                                 WCHAR face[64] = {};
                                 SendDlgItemMessageW(d, 1669, CB_GETLBTEXT, i, LPARAM(face));
                                 EXPECT_NE(face[0], u'@');
                                 EXPECT_EQ(std::count(seen.begin(), seen.end(), face), 0) << "twice";
                                 seen.push_back(face);
                               }
                               EXPECT_EQ(Text(d, 1672), u"20");
                               EXPECT_GT(g_preview.calls, 0);
                               EXPECT_GT(g_preview.box.right, g_preview.box.left);
                               // A size outside 8..32 is not stored, and OK
                               // refuses it.
                               vx::ui::Type(GetDlgItem(d, 1672), u"40");
                               EXPECT_EQ(+Caption().dwSize, 20u);
                             }),
                             Press(IDOK), Do([](HWND d) {
                               vx::ui::Spin(GetDlgItem(d, 1673), -30);
                               EXPECT_EQ(Text(d, 1672), u"8");
                               vx::ui::Type(GetDlgItem(d, 1672), u"14");
                               vx::ui::Pick(GetDlgItem(d, 1671), 1);  // bold
                             }),
                             Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"The value entered is not valid. Enter a font size from 8 to 32.");
  // Held to the list's five tabs, then the new format kept.
  EXPECT_EQ(+Caption().nTabPos, 0u);
  EXPECT_EQ(+Caption().dwSize, 14u);
  EXPECT_EQ(+Caption().nStyle, 1u);
  EXPECT_EQ(std::u16string(Caption().szText), u"Intro");
  EXPECT_EQ(+Sheet_GetWorkArea(&sheet_.context)->watermarks.pFontList, nullptr);
}

// The summary shows the list's tab paper, its tab count and the caption's
// tab drawn to scale on that paper.
TEST_F(CaptionDetail, SummaryDrawsTheTabToScale) {
  auto *l = static_cast<PerPageList *>(work()->apPerPageList[2]);
  l->tab.nPaperSize = 9;  // "A4 Tab", 223.0 x 297.0 mm
  EXPECT_EQ(OpenCaption({Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(g_preview.paper, 2230u | (uint64_t{2970} << 32)) << "width and length, both halves";
  CaptionDetail_SetTabPreview(nullptr);
  vx::gdi::Image summary;
  EXPECT_EQ(OpenCaption({Do([&](HWND d) {
                           summary = vx::test::ControlPicture(GetDlgItem(d, 1661));
                           EXPECT_TRUE(vx::test::SavePicture(d, "caption_detail_141_tab"));
                         }),
                         Press(IDCANCEL)}),
            IDCANCEL);
  const uint32_t tabColour = 0xF2D7A6;
  EXPECT_GT(vx::test::CountColour(summary, tabColour), summary.pixels.size() / 100) << "the tab";
}

// A position past the list's tab count (held to 1 to 15, as stored lists
// are) becomes "after the previous tab sheet", in Caption Detail as in the
// caption position the Per Page Setting dialog shows for the entry.
TEST_F(CaptionDetail, TabPositionPastTheListsTabsIsReset) {
  struct Case {
    DWORD tabs, position, kept;
  } cases[] = {{40, 15, 15}, {40, 16, 0}, {0, 1, 1}, {0, 2, 0}, {1, 1, 1}, {1, 2, 0}, {15, 15, 15}};
  for (const Case &c : cases) {
    // OK of the Per Page Setting dialog gives the sheet new lists.
    auto *l = static_cast<PerPageList *>(work()->apPerPageList[2]);
    l->tab.nNumberOfTab = c.tabs;
    reinterpret_cast<PerPageEntry *>(l->entries)->tabText.nTabPos = c.position;
    LRESULT shown = -1;
    vx::ui::AnswerDialog({Do([&](HWND d) {
                            vx::ui::ClickRow(GetDlgItem(d, 1539), 1);
                            const LRESULT at = Sel(d, 1676);
                            shown = at < 0 ? -1 : SendDlgItemMessageW(d, 1676, CB_GETITEMDATA, WPARAM(at), 0);
                          }),
                          Press(1620), Press(IDOK)});
    vx::ui::AnswerDialog({Press(IDOK)});
    PerPageSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
    EXPECT_EQ(shown, LRESULT(c.kept)) << c.tabs << " tabs, position " << c.position << ": Per Page Setting";
    EXPECT_EQ(DWORD{Caption().nTabPos}, c.kept) << c.tabs << " tabs, position " << c.position << ": Caption Detail";
  }
}

TEST_F(CaptionDetail, HelpOrTheTextFitReport) {
  vx::test::ClipTestRun clip(sample_.printer, sample_.env->DriverDir());
  ASSERT_TRUE(clip.ok());
  EXPECT_EQ(OpenCaption({Do([&](HWND d) { clip.PressHelpTwice(d); }), Press(IDCANCEL)}), IDCANCEL);
  ExpectClipReport(clip, {0, 3600, "Caption Detail Dialog",
                          {"TabTextOrientation Combo -- \"", "TabTextPositionV Combo -- \"",
                           "TabTextPositionH Combo -- \"", "FontName Combo -- \"", "TabTextFontStyle Combo -- \"",
                           "TabTextColor Combo -- \"", "\"Font Setting\""}});
}

// Each colour of the list shows its own swatch, by its colour value.
TEST_F(CaptionDetail, EachColourShowsItsOwnSwatch) {
  std::vector<UINT> swatches;
  OpenCaption({Do([&](HWND d) {
                 HWND list = GetDlgItem(d, 3428);
                 HDC dc = CreateCompatibleDC(nullptr);
                 HBITMAP surface = CreateCompatibleBitmap(dc, 200, 20);
                 HGDIOBJ old = SelectObject(dc, surface);
                 auto recorder = vx::gdi::StartRecording(dc);
                 for (LRESULT i = 0; i < Count(d, 3428); ++i) {
                   DRAWITEMSTRUCT item{};
                   item.CtlType = ODT_COMBOBOX;
                   item.CtlID = 3428;
                   item.itemID = UINT(i);
                   item.itemAction = ODA_DRAWENTIRE;
                   item.hwndItem = list;
                   item.hDC = dc;
                   item.rcItem = RECT{0, 0, 200, 20};
                   item.itemData = ULONG_PTR(SendMessageW(list, CB_GETITEMDATA, WPARAM(i), 0));
                   recorder->Clear();
                   SendMessageW(d, WM_DRAWITEM, 3428, reinterpret_cast<LPARAM>(&item));
                   UINT seen = 0;
                   for (const vx::gdi::Call &c : recorder->calls)
                     if ((c.op == "BitBlt" || c.op == "StretchBlt") && c.sourceId && c.sourceId != 1063) seen = c.sourceId;
                   swatches.push_back(seen);
                 }
                 SelectObject(dc, old);
                 DeleteObject(surface);
                 DeleteDC(dc);
               }),
               Press(IDCANCEL)});
  EXPECT_EQ(swatches, (std::vector<UINT>{1124, 1136, 1127, 1131, 1135, 1134, 1130, 1128, 1129, 1133, 1138, 1132, 1125,
                                         1137, 1126}));
}

TEST_F(CaptionDetail, DefaultCancelRefusalCountryAndColourSwitch) {
  ModelContext *ctx = Ctx_Current();
  const TabText before = Caption();
  g_refuse = 1665;
  EXPECT_EQ(OpenCaption({Do([](HWND d) {
                           vx::ui::Pick(GetDlgItem(d, 1665), 2);  // refused: stays centred
                           EXPECT_EQ(Sel(d, 1665), 0);
                           vx::ui::Click(GetDlgItem(d, kDefault));
                           EXPECT_EQ(Text(d, 1672), u"12");
                           EXPECT_EQ(Sel(d, 1671), 0);
                           EXPECT_EQ(Sel(d, 3428), 0);
                         }),
                         Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(std::memcmp(&Caption(), &before, sizeof before) == 0 || Caption().nTabPos == 0, true);
  EXPECT_EQ(+Caption().dwSize, 20u);
  EXPECT_EQ(+Caption().nOrient, 2u);
  g_refuse = 0;
  // Default takes the model's face and the built-in format.
  OpenCaption({Press(kDefault), Press(IDOK)});
  PerPageEntry def{};
  std::memcpy(&def, ctx->defaultPerPageEntry, sizeof def);
  EXPECT_EQ(std::u16string(Caption().szFontName), std::u16string(def.tabText.szFontName));
  EXPECT_EQ(+Caption().dwSize, 12u);
  EXPECT_EQ(+Caption().nPositionV, 1u);
  EXPECT_EQ(+Caption().nPositionH, 1u);
  EXPECT_EQ(+Caption().nOrient, 0u);
  EXPECT_EQ(+Caption().TextColor, 0u);
  // A country that writes vertically offers the third direction; without
  // the colour switch the colour choice is gone.
  ctx->devCap->nCountry = 17;
  ctx->devCap->bCapPPS_TabTextColor = 0;
  OpenCaption({Do([](HWND d) {
    EXPECT_EQ(Count(d, 1664), 3);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 3428)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 3427)));
  })});
  ctx->devCap->nCountry = 1033;
  ctx->devCap->bCapPPS_TabTextColor = 1;
  // Without the Per Page Setting dialog, or on a list without entries,
  // there is nothing to format.
  EXPECT_EQ(CaptionDetailDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), IDCANCEL);
}

}  // namespace

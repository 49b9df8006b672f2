// The copy-protect editors over a document sheet: the tabbed frame of a
// copy-protect variant of the sample (the stamp its first page turns on
// undone by Cancel, the print-item rule re-ticking the box cleared last,
// the composite method's groups, dialog type 2's reduced page, a refused
// change), the simple dialog's Default and Cancel, and the driver's own
// dialog of the sample (its own text, Default, exact Cancel).
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "composition/copy_protect.h"
#include "copy_protect_fixture.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// Id of the tab control on the frame. Controls such as 2128 or 2151 are looked up on the page
// window that TabPage returns for a tab, not on the frame itself.
constexpr int kTabs = 2125;

// What the constraint runner below answers for a given control id; a control without an entry
// completes. The map outlives a test, so SetUp empties it.
std::map<WORD, unsigned> g_answers;
// Stands in for the constraint runner and looks only at the control id, so a test can refuse one
// control and let the others through. It takes effect once a test passes it to
// Page_SetConstraintRunner; the base TearDown removes it.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  auto it = g_answers.find(control);
  return it == g_answers.end() ? kCstCompleted : it->second;
}

// Runs CopyProtectDlg_Open on the sample with its copy-protect kind replaced by "Enable", which
// gives the tabbed frame. The base SetUp calls SelectModel, so whatever the variant depends on
// must be set before that call, while the settings can be filled in only after it.
class CopyProtectFrame : public CopyProtectPopupTest {
 protected:
  bool SelectModel() override { return sample_.SelectVariant(Variant("Enable", dlgType_)); }
  // Starts each test with two print items on, the stamp and the distribution number, and the other
  // three off. Tests of the print-item rule count on exactly these two.
  void SetUp() override {
    CopyProtectPopupTest::SetUp();
    g_answers.clear();
    OEMDEV &o = settings();
    o.bStamp = 1;
    o.nStampType = 0;
    o.nFixedStamp = 2;
    o.bTimeDate = o.bSerialNo = o.bJobNumber = 0;
    o.bDistributionNumber = 1;
    // With bDigit 0 the page shows this as eight digits, "00000042".
    o.dwStartNumber = 42;
    o.bDigit = 0;
    // Off means the second page opens with 2148 checked and the group of 2161, 2105 and 2164
    // usable.
    o.bCompositeMethod = 0;
  }
  // Hides the base Open and fixes the dialog to the frame. A test that wants another dialog has to
  // name CopyProtectPopupTest::Open.
  int Open(std::vector<vx::ui::Step> steps) { return CopyProtectPopupTest::Open(CopyProtectDlg_Open, std::move(steps)); }
  static int Tab(HWND d) { return static_cast<int>(SendDlgItemMessageW(d, kTabs, TCM_GETCURSEL, 0, 0)); }
  static std::u16string TabText(HWND d, int index) {
    WCHAR text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendDlgItemMessageW(d, kTabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
    return text;
  }
  // Passed to Variant as the dialog type; while it is empty no CopyProtect_DlgType pair is added
  // to the model. A derived fixture must set it before SetUp runs.
  std::string dlgType_;
};

TEST_F(CopyProtectFrame, TheStampTurnedOnAtOpeningIsUndoneByCancel) {
  OEMDEV &o = settings();
  // SetUp has already cleared the date, serial and job items, so clearing these two leaves nothing
  // to print, and the first page turns the stamp on as it opens.
  o.bStamp = o.bDistributionNumber = 0;
  o.nStampType = 1;
  o.nFixedStamp = 5;
  // Copied after the values above are set and before the dialog opens, so the comparison at the
  // end also covers what opening itself changed.
  const OEMDEV before = o;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    HWND items = TabPage(d, kTabs, 0);
                    ASSERT_TRUE(items);
                    EXPECT_TRUE(Checked(items, 2128));
                    // Opening writes straight into the sheet's settings: type 1 and stamp 5 have
                    // become 0 and 1 before any control is touched.
                    EXPECT_EQ(settings().nStampType, 0);
                    EXPECT_EQ(settings().nFixedStamp, 1);
                    EXPECT_EQ(TabText(d, 0), u"Print Items");
                    EXPECT_EQ(TabText(d, 1), u"Effect and Pattern");
                    Picture(d, "copy_protect_2124_items.png");
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  // Compares the whole record, not just the stamp fields, so a change left behind in any other
  // setting fails as well.
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
}

// Reflect asks the device in the form that tells every failure, with the
// page as the owner of the message.
HWND g_reflectOwner = nullptr;
// -1 is neither of the forms the tests expect, 0 on opening and 1 from the button, so it shows
// that no request was made.
int g_reflectEx = -1;
// Answers with 0 and no patterns, where TintBlockProbe in the fixture answers 1 with one pattern,
// and notes who asked and in which form.
int ReflectStub(HWND owner, const PageContext *, int ex, RegisteredPattern *, size_t, size_t *count) {
  g_reflectOwner = owner;
  g_reflectEx = ex;
  *count = 0;
  return 0;
}

TEST_F(CopyProtectFrame, ReflectTellsItsFailureOnThePage) {
  // Declared outside the step because it is compared after the dialog has closed; by then it
  // serves only as a value.
  HWND items = nullptr;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    items = TabPage(d, kTabs, 0);
                    ASSERT_TRUE(items);
                    // Installed once the dialog is open and removed right after the click, so what
                    // is recorded can come only from button 2581.
                    WO_SetTintBlockAcquisition(ReflectStub);
                    g_reflectOwner = nullptr;
                    g_reflectEx = -1;
                    // SendMessageW returns only after the page has handled the click, which is why
                    // the stub can be taken away on the next line.
                    SendMessageW(items, WM_COMMAND, MAKEWPARAM(2581, BN_CLICKED), 0);
                    WO_SetTintBlockAcquisition(nullptr);
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  // The owner is the page here, whereas the request made on opening names the frame's own window.
  EXPECT_EQ(g_reflectOwner, items);
  EXPECT_EQ(g_reflectEx, 1);
}

// Opening with automatic acquisition marks the device's patterns in both
// string lists, the editor's window owning the conversation.
TEST_F(CopyProtectFrame, OpeningMarksTheDevicesPatternsInBothListsForItsWindow) {
  ExpectOpeningMarksTheDevicesPatternsInBothLists(CopyProtectDlg_Open);
}

// Clears both items in each order and tries to leave the page. For {2135, 2128} the distribution
// number goes first and the stamp second, so the refused tab change ticks 2128 and leaves 2135
// clear; the second case mirrors this.
TEST_F(CopyProtectFrame, LeavingWithoutPrintItemsReticksTheBoxClearedLast) {
  ASSERT_EQ(Open({Do([&](HWND d) {
                    HWND items = TabPage(d, kTabs, 0);
                    ASSERT_TRUE(items);
                    EXPECT_EQ(Text(items, 2137), u"00000042");
                    struct Case {
                      int first, last;
                    };
                    for (const Case &c : {Case{2135, 2128}, Case{2128, 2135}}) {
                      vx::ui::Click(GetDlgItem(items, c.first));
                      vx::ui::Click(GetDlgItem(items, c.last));
                      // The answer has to be queued before the click on the tab, because that
                      // click is what raises the message box.
                      vx::ui::AnswerMessageBox(IDOK);
                      vx::ui::ClickTab(GetDlgItem(d, kTabs), 1);
                      EXPECT_EQ(Tab(d), 0);
                      // back() needs a recorded box, so an empty list ends the step here.
                      ASSERT_FALSE(vx::ui::MessageBoxes().empty());
                      EXPECT_EQ(vx::ui::MessageBoxes().back().text, u"Choose at least one item to print.");
                      EXPECT_TRUE(Checked(items, c.last)) << c.last;
                      EXPECT_FALSE(Checked(items, c.first)) << c.first;
                      // The rule has put back only the last box; ticking the first one again gives
                      // the next round its two items.
                      vx::ui::Click(GetDlgItem(items, c.first));  // both on again
                    }
                    // OK holds to the rule too.
                    vx::ui::Click(GetDlgItem(items, 2128));
                    // Cleared last, so the refused OK brings back the distribution number and not
                    // the stamp. The final OK then stores exactly that: bDistributionNumber 1 and
                    // bStamp 0.
                    vx::ui::Click(GetDlgItem(items, 2135));
                    vx::ui::AnswerMessageBox(IDOK);
                    vx::ui::Click(GetDlgItem(d, IDOK));
                    // A refused OK must leave the dialog open, otherwise the checks that follow
                    // would read destroyed windows.
                    ASSERT_TRUE(IsWindow(d));
                    EXPECT_TRUE(Checked(items, 2135));
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(settings().bDistributionNumber, 1);
  EXPECT_EQ(settings().bStamp, 0);
}

TEST_F(CopyProtectFrame, TheCompositeMethodEnablesItsGroupAndARefusedChangeIsUndone) {
  // Installed after SetUp has emptied the answers. Only 2161 is refused below, so the choice in
  // 2151 later in this test completes.
  Page_SetConstraintRunner(Engine);
  g_answers[2161] = kCstRefused;
  settings().nCPE_SS_Placement = 0;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    vx::ui::ClickTab(GetDlgItem(d, kTabs), 1);
                    EXPECT_EQ(Tab(d), 1);
                    HWND page = TabPage(d, kTabs, 1);
                    ASSERT_TRUE(page);
                    EXPECT_TRUE(Checked(page, 2148));
                    // The two methods have separate groups and only one is usable at a time. With
                    // the composite method off, this group is disabled and the next one enabled;
                    // clicking 2147 swaps them.
                    for (int id : {2151, 2153, 2155, 2157, 2158}) EXPECT_FALSE(Enabled(page, id)) << id;
                    for (int id : {2161, 2105, 2164}) EXPECT_TRUE(Enabled(page, id)) << id;
                    // Choose yields a step; calling it at once with the page, not the frame, makes
                    // it find the combo there.
                    vx::ui::Choose(2161, 1)(page);
                    // A refusal has to be undone in both places: the setting keeps 0 and the combo
                    // goes back to the entry whose value is 0.
                    EXPECT_EQ(settings().nCPE_SS_Placement, 0);
                    EXPECT_EQ(Selected(page, 2161), 0);
                    vx::ui::Click(GetDlgItem(page, 2147));
                    EXPECT_EQ(settings().bCompositeMethod, 1);
                    for (int id : {2151, 2153, 2155, 2157, 2158}) EXPECT_TRUE(Enabled(page, id)) << id;
                    for (int id : {2161, 2105, 2164}) EXPECT_FALSE(Enabled(page, id)) << id;
                    vx::ui::Choose(2151, 1)(page);
                    EXPECT_EQ(settings().nPattern, 1);
                    Picture(d, "copy_protect_2124_pattern.png");
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(settings().bCompositeMethod, 1);
  EXPECT_EQ(settings().nPattern, 1);
}

class CopyProtectFrameType2 : public CopyProtectFrame {
 protected:
  // The type must be set first, since the base SetUp compiles the model variant. Set afterwards,
  // the frame would open with the full page.
  void SetUp() override {
    dlgType_ = "TYPE2";
    CopyProtectFrame::SetUp();
  }
};

TEST_F(CopyProtectFrameType2, TheReducedPageTakesTheFullPagesCaptionAndNumbersAreHidden) {
  // The first round ends with Cancel, and the second must still find the pages and the caption as
  // they were.
  for (int round = 0; round < 2; ++round)  // a second frame finds the same pages
    ASSERT_EQ(Open({Do([&](HWND d) {
                      HWND items = TabPage(d, kTabs, 0);
                      // Read before the tab is changed: IsWindowVisible is also false for a child
                      // of a hidden page, so on the other tab this would prove nothing.
                      for (int id : {2135, 2137, 2138, 2139}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(items, id))) << id;
                      vx::ui::ClickTab(GetDlgItem(d, kTabs), 1);
                      HWND page = TabPage(d, kTabs, 1);
                      ASSERT_TRUE(page);
                      EXPECT_EQ(GetDlgItem(page, 2147), nullptr);  // template 192
                      // bCompositeMethod is still 0 from SetUp, a state in which the full page
                      // disables 2151.
                      EXPECT_TRUE(Enabled(page, 2151));  // no method to choose: usable
                      vx::ui::Choose(2153, 1)(page);
                      EXPECT_EQ(settings().nCPE_CP_Placement, 1);
                      EXPECT_EQ(TabText(d, 1), u"Effect and Pattern");
                      if (round == 1) Picture(d, "copy_protect_2124_type2.png");
                    }),
                    Press(IDCANCEL)}),
              IDCANCEL);
}

// Opens the simple dialog on the same variant through the base Open, first to cancel a change and
// then to press Default, 1032, and OK.
TEST_F(CopyProtectFrame, TheSimpleDialogsDefaultResetsOnlyStampAndPattern) {
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_TRUE(def);
  // The angle is set too because Default must leave it alone: it is still 2 at the end, while the
  // stamp and the pattern take the default values.
  settings().nFixedStamp = 4;
  settings().nBackPattern = 3;
  settings().nAngle = 2;
  const OEMDEV before = settings();
  ASSERT_EQ(CopyProtectPopupTest::Open(CopyProtectEdit198Dlg_Open, {Do([&](HWND d) {
                                         // Selected reads the value stored in the chosen entry's
                                         // record, not its position in the list.
                                         EXPECT_EQ(Selected(d, 2129), 4);
                                         EXPECT_EQ(Selected(d, 2155), 3);
                                         // The argument is a position and the setting takes the
                                         // entry's value, so the two can differ: position 5 stores
                                         // 6.
                                         vx::ui::Choose(2155, 5)(d);
                                         EXPECT_EQ(settings().nBackPattern, 6);
                                         Picture(d, "copy_protect_198.png");
                                       }),
                                                                    Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  ASSERT_EQ(CopyProtectPopupTest::Open(CopyProtectEdit198Dlg_Open, {Press(1032), Press(IDOK)}), IDOK);
  EXPECT_EQ(+settings().nFixedStamp, +def->nFixedStamp);
  EXPECT_EQ(+settings().nBackPattern, +def->nBackPattern);
  EXPECT_EQ(+settings().nAngle, 2);
}

// The sample's own model: the driver's dialog.
class CopyProtectDriverDialog : public CopyProtectPopupTest {
 protected:
  // The same opening function as for the frame. SelectModel is not overridden, so the model keeps
  // its "Driver" kind and the driver's dialog comes up instead.
  int Open(std::vector<vx::ui::Step> steps) { return CopyProtectPopupTest::Open(CopyProtectDlg_Open, std::move(steps)); }
};

TEST_F(CopyProtectDriverDialog, OwnTextDefaultAndCancel) {
  // 10 bytes are the four UTF-16 units of the text plus the terminator.
  std::memcpy(settings().szCPText, u"Mine", 10);
  const OEMDEV before = settings();
  // Cancel after changing the pattern and the text leaves all as it was.
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Text(d, 1678), u"Mine");
                    vx::ui::Choose(2155, 2)(d);
                    Type(d, 1678, u"Other");
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  // The own-text entry with an empty text is refused with message 32.
  ASSERT_EQ(Open({Do([&](HWND d) {
                    // The own-text entry is the last one of the list, so its position is the count
                    // less one.
                    const int own = static_cast<int>(SendDlgItemMessageW(d, 2129, CB_GETCOUNT, 0, 0)) - 1;
                    // Fails when the list has a single entry or the combo is missing. The step
                    // later chooses entry 0 as a different one, which needs at least two.
                    ASSERT_GT(own, 0);
                    vx::ui::Choose(2129, own)(d);
                    EXPECT_TRUE(Enabled(d, 1678));
                    Type(d, 1678, u"");
                    vx::ui::AnswerMessageBox(IDOK);
                    vx::ui::Click(GetDlgItem(d, IDOK));
                    ASSERT_TRUE(IsWindow(d));
                    ASSERT_FALSE(vx::ui::MessageBoxes().empty());
                    EXPECT_EQ(vx::ui::MessageBoxes().back().text, u"Enter the copy-protect text.");
                    // After the message the focus is on the empty text field, ready for the
                    // missing text.
                    EXPECT_EQ(GetFocus(), GetDlgItem(d, 1678));
                    Type(d, 1678, u"Ours");
                    Picture(d, "copy_protect_3270.png");
                    // Another entry disables the field; OK keeps its text.
                    vx::ui::Choose(2129, 0)(d);
                    EXPECT_FALSE(Enabled(d, 1678));
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(settings().szCPText)), u"Ours");
  // Default brings back the stored default text.
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_TRUE(def);
  ASSERT_EQ(Open({Press(1032), Press(IDOK)}), IDOK);
  // Compares the full width of the field, including what follows the terminator.
  EXPECT_EQ(std::memcmp(settings().szCPText, def->szCPText, sizeof def->szCPText), 0);
}

}  // namespace

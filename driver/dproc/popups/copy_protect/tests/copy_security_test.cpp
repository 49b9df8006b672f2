// The copy-security editor over a document sheet of a sample printer: the
// password only enciphered in the settings and only in the masked edit on
// screen, broken stored passwords, the print-item rule on tab change and
// OK, the mode's enabling of both pages, Cancel and read-only sheets.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "composition/copy_protect.h"
#include "copy_protect_fixture.h"
#include "records/sheet_state.h"
#include "vx/text.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// These controls sit on the editor itself, so they are looked up with its window.
constexpr int kMode = 3175, kPassword = 3174, kTab = 3177;
// Controls of the first tab's page, the print items; they are looked up on the window TabPage
// returns for tab 0.
constexpr int kString = 3180, kShare = 3188, kDateTime = 3182, kSerial = 3186, kJob = 3192;
// Controls of the second tab's page, looked up on the window of tab 1.
constexpr int kPatternCombo = 3207, kEffectCombo = 3210, kAngle = 3195;

// Opens the copy-security editor on a variant of the sample with two print items on, the stamp and
// the distribution number, and no password stored. The helpers read the password back from the
// settings, which hold it only enciphered.
class CopySecurityEditor : public CopyProtectPopupTest {
 protected:
  // "TYPE2" is the copy-protect kind here, Variant's first argument, not the dialog type that the
  // frame tests pass second.
  bool SelectModel() override { return sample_.SelectVariant(Variant("TYPE2")); }
  void SetUp() override {
    CopyProtectPopupTest::SetUp();
    OEMDEV &o = settings();
    // The setting is one more than the position in the mode list for the entries used here:
    // position 0 stores 1, 1 stores 2 (password copy) and 3 stores 4.
    o.nCSE_CopyProtectOp = 1;
    o.bStamp = 1;
    o.nFixedStamp = 2;
    o.bTimeDate = o.bSerialNo = o.bJobNumber = 0;
    o.bDistributionNumber = 1;
    o.dwStartNumber = 42;
    o.bDigit = 0;
    std::memset(o.byCSE_Password, 0, sizeof o.byCSE_Password);
    // Clearing both the bytes and the length gives the state without a password.
    o.wCSE_PasswordLen = 0;
  }
  int Open(std::vector<vx::ui::Step> steps) {
    return CopyProtectPopupTest::Open(CopySecurityEditDlg_Open, std::move(steps));
  }
  // Deciphers the stored password from a copy of its bytes, so the settings are not touched by the
  // check. The output buffer starts zeroed, and the stored length is passed as a signed 16-bit
  // value.
  std::u16string StoredPassword() {
    WCHAR out[146] = {};
    BYTE stored[146];
    std::memcpy(stored, settings().byCSE_Password, sizeof stored);
    WO_DecryptSecurityTextW(Sheet_GetPrinterHandle(&sheet_.context), stored, int16_t(settings().wCSE_PasswordLen),
                            sizeof stored, out);
    return out;
  }
  // Looks for the text's UTF-16 bytes at every byte offset of the whole settings record, not only
  // in the password field. For "s3cret!" that is a run of 14 bytes, without a terminator.
  bool SettingsHold(std::u16string_view text) {
    const auto *b = reinterpret_cast<const char *>(&settings());
    const auto *t = reinterpret_cast<const char *>(text.data());
    return std::search(b, b + sizeof(OEMDEV), t, t + text.size() * 2) != b + sizeof(OEMDEV);
  }
};

TEST_F(CopySecurityEditor, PasswordIsShownMaskedAndStoredOnlyEnciphered) {
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_FALSE(Enabled(d, kPassword));  // not password copy
                    // Choosing the second entry stores mode 2 at once and enables the edit, so the
                    // password is typed only after this.
                    vx::ui::Choose(kMode, 1)(d);
                    EXPECT_EQ(settings().nCSE_CopyProtectOp, 2);
                    EXPECT_TRUE(Enabled(d, kPassword));
                    EXPECT_TRUE(GetWindowLongW(GetDlgItem(d, kPassword), GWL_STYLE) & ES_PASSWORD);
                    Type(d, kPassword, u"s3cret!");
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_FALSE(SettingsHold(u"s3cret!"));
  // The search above would also succeed if nothing had been stored; the length and the deciphered
  // text show that the password is there.
  EXPECT_GT(settings().wCSE_PasswordLen, 0);
  EXPECT_EQ(StoredPassword(), u"s3cret!");
  // Opened again, the masked edit holds it deciphered; Cancel keeps it.
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Text(d, kPassword), u"s3cret!");
                    // Without a request the focus starts on the mode; the next opening sets the
                    // request flag and expects it on the password.
                    EXPECT_EQ(GetFocus(), GetDlgItem(d, kMode));
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(StoredPassword(), u"s3cret!");
  // The page's request for a password puts the focus on the password.
  Sheet_GetWorkArea(&sheet_.context)->bCopySecurityRequest = 1;
  ASSERT_EQ(Open({Do([&](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, kPassword)); }), Press(IDCANCEL)}), IDCANCEL);
  // Taken back so that the openings below are ordinary ones.
  Sheet_GetWorkArea(&sheet_.context)->bCopySecurityRequest = 0;
  // Password copy is not left without a password: OK asks for one and the
  // editor stays open; with another mode, emptied, nothing is stored.
  const size_t boxes = vx::ui::MessageBoxes().size();
  // Set by the step between OK and Cancel. It stays false if OK has closed the editor or that step
  // never ran.
  bool open = false;
  ASSERT_EQ(Open({vx::ui::SetText(kPassword, u""), Press(IDOK), Do([&](HWND d) { open = IsWindow(d); }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_TRUE(open);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), boxes + 1);
  // Only part of the message is compared, so other text may stand around the request.
  EXPECT_NE(vx::ui::MessageBoxes().back().text.find(u"Enter a password."), std::u16string::npos) << vx::ToUtf8(vx::ui::MessageBoxes().back().text);
  // Neither the refused OK nor the Cancel after it has let the emptied edit reach the settings.
  EXPECT_EQ(StoredPassword(), u"s3cret!");
  // The edit is emptied while password copy is still chosen, then the mode is changed, so OK no
  // longer has a password to ask for and stores length 0.
  ASSERT_EQ(Open({vx::ui::SetText(kPassword, u""), vx::ui::Choose(kMode, 0), Press(IDOK)}), IDOK);
  EXPECT_NE(settings().nCSE_CopyProtectOp, 2);
  EXPECT_EQ(settings().wCSE_PasswordLen, 0);
  EXPECT_EQ(StoredPassword(), u"");
}

// Fills the password field with bytes that are no valid password and opens the editor on them. It
// has to show an empty edit, and neither opening nor Cancel may alter the settings.
TEST_F(CopySecurityEditor, ABrokenStoredPasswordOpensEmptyAndChangesNothing) {
  struct Case {
    const char *name;
    WORD length;
    BYTE fill;
  };
  // Two cases have an impossible length: 0xFFFF, which is -1 as a signed 16-bit value, and 147,
  // one more than the 146 bytes StoredPassword copies. The third has a length that fits but bytes
  // that do not decipher.
  for (const Case &c : {Case{"length beyond the field", 0xFFFF, 0x41}, Case{"garbage cipher bytes", 32, 0x5A},
                        Case{"length 147", 147, 0x41}}) {
    SCOPED_TRACE(c.name);
    std::memset(settings().byCSE_Password, c.fill, sizeof settings().byCSE_Password);
    settings().wCSE_PasswordLen = c.length;
    // Taken with the broken bytes in place, so the comparison also fails if the editor tidies them
    // up.
    const OEMDEV before = settings();
    ASSERT_EQ(Open({Do([&](HWND d) {
                      EXPECT_EQ(Text(d, kPassword), u"");
                      // Checked while the editor is open as well, because Cancel could hide a
                      // change made on opening.
                      EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
                    }),
                    Press(IDCANCEL)}),
              IDCANCEL);
    EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  }
}

// Opening with automatic acquisition marks the device's patterns in both
// string lists, the editor's window owning the conversation.
TEST_F(CopySecurityEditor, OpeningMarksTheDevicesPatternsInBothListsForItsWindow) {
  ExpectOpeningMarksTheDevicesPatternsInBothLists(CopySecurityEditDlg_Open);
}

TEST_F(CopySecurityEditor, AtLeastOnePrintItemStaysChosen) {
  ASSERT_EQ(Open({Do([&](HWND d) {
                    HWND items = TabPage(d, kTab, 0);
                    ASSERT_TRUE(items);
                    EXPECT_EQ(Text(items, 3190), u"00000042");
                    // The distribution number is cleared first and the stamp second, which makes
                    // the stamp the box to be ticked again. The setting follows each click at
                    // once.
                    vx::ui::Click(GetDlgItem(items, kShare));
                    vx::ui::Click(GetDlgItem(items, kString));
                    EXPECT_EQ(settings().bStamp, 0);
                    // Queued before the tab is clicked, since that click raises the message.
                    vx::ui::AnswerMessageBox(IDOK);
                    vx::ui::ClickTab(GetDlgItem(d, kTab), 1);
                    EXPECT_EQ(SendDlgItemMessageW(d, kTab, TCM_GETCURSEL, 0, 0), 0);
                    ASSERT_FALSE(vx::ui::MessageBoxes().empty());
                    EXPECT_EQ(vx::ui::MessageBoxes().back().text, u"Choose at least one item to print.");
                    // The box cleared last is ticked again.
                    EXPECT_TRUE(Checked(items, kString));
                    EXPECT_FALSE(Checked(items, kShare));
                    // The rule restores the setting together with the box; a ticked box over a
                    // cleared setting would print nothing.
                    EXPECT_EQ(settings().bStamp, 1);
                    // Cleared in the other order, the other box comes back.
                    vx::ui::Click(GetDlgItem(items, kShare));
                    // The first click ticks the distribution number and this one clears it again.
                    // The stamp is then cleared after it, so OK is refused and the stamp comes
                    // back once more.
                    vx::ui::Click(GetDlgItem(items, kShare));
                    vx::ui::Click(GetDlgItem(items, kString));
                    vx::ui::AnswerMessageBox(IDOK);
                    vx::ui::Click(GetDlgItem(d, IDOK));
                    // The refused OK must not have closed the editor; the steps below go on using
                    // its windows.
                    ASSERT_TRUE(IsWindow(d));
                    EXPECT_TRUE(Checked(items, kString));
                    EXPECT_EQ(settings().bDistributionNumber, 0);
                    // With an item the tab changes.
                    vx::ui::ClickTab(GetDlgItem(d, kTab), 1);
                    EXPECT_EQ(SendDlgItemMessageW(d, kTab, TCM_GETCURSEL, 0, 0), 1);
                    EXPECT_TRUE(IsWindowVisible(TabPage(d, kTab, 1)));
                    // Changing the tab swaps the pages: the new one is shown and the old one
                    // hidden.
                    EXPECT_FALSE(IsWindowVisible(items));
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(settings().bStamp, 1);
}

TEST_F(CopySecurityEditor, OpeningWithoutItemsChoosesTheStampAndCancelUndoesIt) {
  OEMDEV &o = settings();
  // With all five items off the editor turns the stamp on as it opens and selects the entry of
  // value 1 in place of the stored 5.
  o.bStamp = o.bTimeDate = o.bSerialNo = o.bDistributionNumber = o.bJobNumber = 0;
  o.nFixedStamp = 5;
  const OEMDEV before = o;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    HWND items = TabPage(d, kTab, 0);
                    EXPECT_TRUE(Checked(items, kString));
                    EXPECT_EQ(Selected(items, 3181), 1);
                    vx::ui::Click(GetDlgItem(items, kJob));
                    // The tab change is allowed because items are ticked by now, and the angle can
                    // then be chosen on the second page.
                    vx::ui::ClickTab(GetDlgItem(d, kTab), 1);
                    vx::ui::Choose(kAngle, 2)(TabPage(d, kTab, 1));
                    // Shows that the edits have already reached the settings, so the comparison
                    // after Cancel proves a real restore and not just that nothing was written.
                    EXPECT_NE(std::memcmp(&before, &settings(), sizeof before), 0);
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
}

TEST_F(CopySecurityEditor, RepeatableStampDisablesPatternAndEffect) {
  ASSERT_EQ(Open({Do([&](HWND d) {
                    vx::ui::ClickTab(GetDlgItem(d, kTab), 1);
                    HWND detail = TabPage(d, kTab, 1);
                    ASSERT_TRUE(detail);
                    EXPECT_TRUE(Enabled(detail, kPatternCombo));
                    EXPECT_TRUE(Enabled(detail, kEffectCombo));
                    // Both pages have the tab texture from the system's theme module.
                    for (int i : {0, 1})
                      EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(TabPage(d, kTab, i), u"VxThemeDialogTexture")), 6u);
                    // The mode is on the editor itself but acts on the second page: entry 3,
                    // stored as 4, disables the pattern and effect controls and leaves the angle
                    // usable.
                    vx::ui::Choose(kMode, 3)(d);
                    EXPECT_EQ(settings().nCSE_CopyProtectOp, 4);
                    for (int id : {3206, kPatternCombo, 3209, kEffectCombo}) EXPECT_FALSE(Enabled(detail, id)) << id;
                    EXPECT_TRUE(Enabled(detail, kAngle));
                    Picture(d, "copy_security_215_detail.png");
                    // Going back to the first entry enables the pattern again, so the disabling
                    // follows the mode and is not permanent.
                    vx::ui::Choose(kMode, 0)(d);
                    EXPECT_TRUE(Enabled(detail, kPatternCombo));
                    vx::ui::ClickTab(GetDlgItem(d, kTab), 0);
                    Picture(d, "copy_security_215_items.png");
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(settings().nCSE_CopyProtectOp, 1);
}

TEST_F(CopySecurityEditor, AReadOnlySheetChangesNothing) {
  sheet_.state->bPermission = 0;
  // Clearing the permission may not be enough to make a sheet read-only; the test is then skipped
  // rather than failed.
  if (Sheet_CanChange(&sheet_.context)) GTEST_SKIP() << "this sheet cannot be made read-only";
  ASSERT_EQ(Open({Do([&](HWND d) {
                    for (int id : {kMode, kPassword, 3172}) EXPECT_FALSE(Enabled(d, id)) << id;
                    // The disabled state is checked on the editor and on each page separately, and
                    // 1032 exists per page, so it is looked up on both.
                    HWND items = TabPage(d, kTab, 0);
                    for (int id : {kString, kDateTime, kSerial, kShare, kJob, 1032})
                      EXPECT_FALSE(Enabled(items, id)) << id;
                    // No tab click is needed here: IsWindowEnabled looks at the control's own
                    // state, whether or not its page is showing.
                    HWND detail = TabPage(d, kTab, 1);
                    for (int id : {kAngle, 3197, 3200, 3204, kPatternCombo, kEffectCombo, 1032})
                      EXPECT_FALSE(Enabled(detail, id)) << id;
                  }),
                  Press(IDOK)}),
            IDOK);
}

}  // namespace

// The Initialize page on a host page made from template 161 with the
// exported procedure, added to a document sheet of the sample printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "doc_sheet_session.h"
#include "initialize/initialize.h"
#include "initialize_page_host.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int { kUserAuth = 1866, kAccountTrack = 1229, kAccessNumber = 1875, kDefault = 1032 };

// The number is judged by length and value, not by whether each character is a digit: 123 fails on
// its length and 0001 on its value, while 12a4 is expected to pass.
TEST(AccessNumber, EmptyOrFourDigitsFromTwo) {
  struct Case {
    const char *text;
    int valid;
  } cases[] = {{"", 1},     {"0002", 1}, {"9999", 1}, {"0001", 0}, {"0000", 0},
               {"123", 0},  {"12", 0},   {"1234", 1}, {"12a4", 1}};
  for (const Case &c : cases) EXPECT_EQ(Initialize_IsValidAccessNumber(c.text), c.valid) << c.text;
}

using vx::test::AddInitializePage;

class InitializePage : public ::testing::Test {
 protected:
  void SetUp() override { vx::ui::ResetScript(); }
  void TearDown() override {
    // An answer still queued here means a dialog the test prepared for was not opened.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
};

// The access number is judged when the page is left: 0002 and 9999 and an
// empty number pass, 0001 and 123 keep the page with the model's message.
TEST_F(InitializePage, AccessNumberCheckedOnLeaving) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  struct Case {
    const char16_t *typed;
    bool left;
  } cases[] = {{u"0002", true}, {u"9999", true}, {u"0001", false}, {u"123", false}, {u"", true}};
  auto out = std::make_unique<DocDMode>();
  for (const Case &c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.typed));
    // The message boxes are counted per case, so what the previous case recorded has to go first.
    vx::ui::ResetScript();
    // These start at the values the checks below reject. An ASSERT inside the lambda leaves just
    // the lambda, so a run that stops early still fails outside it.
    bool left = !c.left, editEnabledBefore = true, changed = false;
    HWND focus = nullptr, edit = nullptr;
    session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND basics) {
      HWND page = AddInitializePage(sheet, basics);
      ASSERT_NE(page, nullptr);
      // True only if the fresh page has account track checked and its edit enabled; the test
      // expects that not to be so.
      editEnabledBefore = S::Enabled(page, kAccessNumber) && S::Checked(page, kAccountTrack);
      if (!S::Checked(page, kAccountTrack)) {
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kAccountTrack)));
      }
      EXPECT_TRUE(S::Enabled(page, kAccessNumber));
      ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kAccessNumber), c.typed));
      // Apply is looked at before the page is left, so it is the typing, not the leaving, that
      // must have lit it.
      changed = S::Enabled(sheet, ID_APPLY_NOW);
      left = S::Leave(page);
      focus = GetFocus();
      edit = GetDlgItem(page, kAccessNumber);
    });
    EXPECT_FALSE(editEnabledBefore);
    EXPECT_TRUE(changed);
    EXPECT_EQ(left, c.left);
    if (c.left) {
      EXPECT_TRUE(vx::ui::MessageBoxes().empty());
    } else {
      // A refused number must bring the focus back to its edit, besides showing exactly one
      // message.
      EXPECT_EQ(focus, edit);
      ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
      EXPECT_EQ(vx::ui::MessageBoxes()[0].text,
                u"The value entered is not valid. \n\nEnter an access number of four digits from 0002 to 9999.");
      EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, u"Settings");
    }
  }
}

// Default restores the four fields without marking the sheet changed; the
// page shows the model's texts.
TEST_F(InitializePage, DefaultRestoresWithoutChange) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  bool applyLit = true, checked = true;
  std::u16string number = u"x", label;
  session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND basics) {
    HWND page = AddInitializePage(sheet, basics);
    ASSERT_NE(page, nullptr);
    label = S::Text(page, kAccountTrack);
    auto *oem = Sheet_GetPrivateDevMode(reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER)));
    oem->bAccountTrackOn = 1;
    // Five bytes: the four digits and the terminating zero.
    memcpy(oem->abReserved8070, "4321", 5);  // the access number
    // The settings were changed behind the page's back; a hand-made activation makes the page show
    // them before Default is clicked.
    NMHDR n{sheet, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(S::Text(page, kAccessNumber), u"4321");
    // The picture is written only when the environment names a directory; an ordinary run skips
    // it.
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/initialize.png"));
    }
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kDefault)));
    // Default has just turned account track off and emptied 4321, yet Apply must stay unlit.
    applyLit = S::Enabled(sheet, ID_APPLY_NOW);
    checked = S::Checked(page, kAccountTrack);
    number = S::Text(page, kAccessNumber);
  });
  EXPECT_FALSE(applyLit);
  EXPECT_FALSE(checked);
  EXPECT_EQ(number, u"");
  EXPECT_EQ(label, u"Account Track");
}

}  // namespace

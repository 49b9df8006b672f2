// The distribution number dialog over a document sheet of a sample printer:
// typing, the preview by digit flag, the two targets, the range message at
// OK, Default and its own Cancel copy.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "copy_protect_fixture.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// Drives the distribution number dialog with scripted steps and checks that typing reaches the
// settings at once, before OK is pressed. The fixture gives the two targets different numbers and
// digit flags, so a write to the wrong target shows up. The two dialog tests each pass a lambda
// that works on the live window, then a press that closes it, and check afterwards what is left in
// the settings. The number format is tested by itself, without a window.
constexpr int kNumber = 2109, kSpin = 2110, kRange = 2166, kEight = 2167, kAsNeeded = 2168, kPreview = 2169;

class ShareNumberDialog : public CopyProtectPopupTest {
 protected:
  void SetUp() override {
    CopyProtectPopupTest::SetUp();
    // Target 1 edits dwStartNumber with bDigit, target 2 edits dwHFE_StartNumber with bHFE_Digit.
    // Flag 0 previews eight digits and flag 1 only those needed, so 42 opens as 00000042 and 7 as
    // 7.
    ShareNumberDlg_SetTarget(&sheet_.context, 1);
    settings().dwStartNumber = 42;
    settings().bDigit = 0;
    settings().dwHFE_StartNumber = 7;
    settings().bHFE_Digit = 1;
  }
  int Open(std::vector<vx::ui::Step> steps) { return CopyProtectPopupTest::Open(ShareNumberDlg_Open, std::move(steps)); }
};

TEST(ShareNumberFormat, EightDigitsOrAsNeeded) {
  struct Case {
    int asNeeded;
    uint32_t n;
    std::u16string want;
  } cases[] = {{0, 42, u"00000042"}, {1, 42, u"42"}, {0, 99999999, u"99999999"}, {1, 1, u"1"}};
  // 99999999 already has eight digits, so the padded form must leave it unchanged.
  for (const Case &c : cases) {
    WCHAR out[16] = {};
    ShareNumber_Format(c.asNeeded, out, 16, c.n);
    EXPECT_EQ(std::u16string(out), c.want);
  }
}

TEST_F(ShareNumberDialog, TypingPreviewAndOk) {
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(Text(d, kNumber), u"42");
                        EXPECT_EQ(Text(d, kPreview), u"00000042");
                        EXPECT_EQ(IsDlgButtonChecked(d, kEight), BST_CHECKED);
                        vx::ui::Click(GetDlgItem(d, kAsNeeded));
                        EXPECT_EQ(Text(d, kPreview), u"42");
                        EXPECT_EQ(settings().bDigit, 1);
                        // A letter cuts the text back; the number before it is kept.
                        Type(d, kNumber, u"12a3");
                        EXPECT_EQ(Text(d, kNumber), u"12");
                        EXPECT_EQ(settings().dwStartNumber, 12u);
                        // 0 and an empty field store nothing; the preview keeps
                        // the stored number.
                        Type(d, kNumber, u"0");
                        // 0 lies below the range's lower end of 1, so the 12 typed before it stays
                        // stored.
                        EXPECT_EQ(settings().dwStartNumber, 12u);
                        EXPECT_EQ(Text(d, kPreview), u"12");
                        SetDlgItemTextW(d, kNumber, u"");
                        EXPECT_EQ(settings().dwStartNumber, 12u);
                        // The model's range (1 to 9999): the spin, the field's
                        // length, what is taken and what OK says.
                        int lo = 0, hi = 0;
                        SendDlgItemMessageW(d, kSpin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo),
                                            reinterpret_cast<LPARAM>(&hi));
                        EXPECT_EQ(lo, 1);
                        EXPECT_EQ(hi, 9999);
                        EXPECT_EQ(SendDlgItemMessageW(d, kNumber, EM_GETLIMITTEXT, 0, 0), 4);
                        // The text is set directly because the edit's limit of 4 characters binds
                        // only what a user types. That way the five characters of 10000 get into
                        // the field, and the range check has to refuse them.
                        for (const char16_t *refused : {u"", u"10000"}) {
                          SetDlgItemTextW(d, kNumber, refused);
                          EXPECT_EQ(settings().dwStartNumber, 12u);
                          // The answer is prepared before the click, because the message box opens
                          // while the click is still being handled.
                          vx::ui::AnswerMessageBox(IDOK);
                          vx::ui::Click(GetDlgItem(d, IDOK));
                          // These two are assertions because the following lines need a living
                          // window and a message list that is not empty.
                          ASSERT_TRUE(IsWindow(d));
                          ASSERT_FALSE(vx::ui::MessageBoxes().empty());
                          EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                    u"The value entered is not valid. Enter a distribution number from 1 to 9999.");
                          EXPECT_EQ(GetFocus(), GetDlgItem(d, kNumber));
                        }
                        vx::ui::Spin(GetDlgItem(d, kSpin), 0);
                        Type(d, kNumber, u"9999");
                        EXPECT_EQ(settings().dwStartNumber, 9999u);
                        EXPECT_EQ(Text(d, kRange), u"[1...9999]");
                        Picture(d, "share_number_183.png");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(settings().dwStartNumber, 9999u);
  EXPECT_EQ(settings().bDigit, 1);
  EXPECT_EQ(settings().dwHFE_StartNumber, 7u);  // the other target is left alone
}

TEST_F(ShareNumberDialog, OtherTargetDefaultAndCancel) {
  ShareNumberDlg_SetTarget(&sheet_.context, 2);
  // The copy is taken before the dialog opens, so it holds the values that Cancel must bring back.
  const OEMDEV before = settings();
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(Text(d, kNumber), u"7");
                        EXPECT_EQ(Text(d, kPreview), u"7");
                        EXPECT_EQ(IsDlgButtonChecked(d, kAsNeeded), BST_CHECKED);
                        Type(d, kNumber, u"300");
                        EXPECT_EQ(settings().dwHFE_StartNumber, 300u);
                        EXPECT_EQ(settings().dwStartNumber, 42u);
                        vx::ui::Click(GetDlgItem(d, 1032));
                        const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
                        EXPECT_EQ(settings().dwHFE_StartNumber, def->dwHFE_StartNumber);
                        EXPECT_EQ(settings().bHFE_Digit, def->bHFE_Digit);
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  // Comparing the whole structure also catches a field the test never names, should typing or
  // Default change it and Cancel fail to restore it.
  EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);
}

}  // namespace

// The User Authentication dialog over a printer of the sample model, opened
// as the print-time popup through its export body: what OK and Cancel leave
// in the private part, the mode table, the control states, and Verify on a
// printer whose device cannot be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "auth/auth_popups.h"
#include "commctrl.h"
#include "auth_fixture.h"
#include "builtin_tables/builtin_tables.h"
#include "combo_tips/combo_tips.h"
#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/user_login.h"
#include "features/builtin_list_ids.h"
#include "kdc.h"
#include "features/option_records.h"
#include "features/vocabulary.h"
#include "model_defaults/model_defaults.h"
#include "model_text_marks.h"
#include "model_texts/model_texts.h"
#include "page_framework/page_framework.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

// The names the Authentication Server Setting dialog's server list offers.
std::vector<std::u16string> ServerNames(HWND d) {
  // The position in the returned vector equals the item's index in the combo box, because an item
  // with no text or a failed length query is still added, as an empty string. A count of CB_ERR is
  // negative, so the loop doesn't run and the result is empty.
  std::vector<std::u16string> items;
  const LRESULT n = SendDlgItemMessageW(d, 2180, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT length = SendDlgItemMessageW(d, 2180, CB_GETLBTEXTLEN, WPARAM(i), 0);
    // CB_GETLBTEXTLEN counts characters without the terminator. The terminator that CB_GETLBTEXT
    // writes lands in the place std::u16string keeps behind its last character, so the buffer
    // needs no extra unit.
    std::u16string t(length > 0 ? static_cast<size_t>(length) : 0, u'\0');
    if (length > 0) SendDlgItemMessageW(d, 2180, CB_GETLBTEXT, WPARAM(i), LPARAM(t.data()));
    items.push_back(t);
  }
  return items;
}

// Runs the popup for each test on a fresh private part, option block and communication object,
// which Open hands over as one record. Tests change these and the capability block first, queue
// the script of steps, and call Open last, because the steps run inside that call. Changes made
// through UseModes and WithoutLimits reach into the shared model context, so the fixture keeps the
// old pointers and TearDown puts them back.
class UserAuthDlg : public auth_test::SampleModelTest {
 protected:
  void SetUp() override {
    SampleModelTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the lines below would go on with a model that did not load.
    if (HasFatalFailure()) return;
    AuthPopups_Install();
    CmnDevCap& c = cap();
    c.bCapUserAuthentication_M = 1;
    c.bCapPublicUserAuthentication = 1;
    c.bCapAuthenticationVerify = 1;
    c.bCapAuthenticationServerSetting = 1;
    dev_ = std::make_unique<OEMDEV>();
    devOption_ = std::make_unique<DevOption>();
    com_ = std::make_unique<RlvaComObject>();
    // Both pointers lead into the object itself, so whatever a test writes through
    // com_->capability or into configArea is what a reader following the pointers finds. The
    // object has to stay where it is; the unique_ptr keeps its address fixed.
    com_->configCached = 1;
    com_->config = &com_->configArea;
    com_->capability = &com_->capabilityArea;
    // The starting point of each test is authentication by the engine with public users admitted.
    // Tests that need another mode select over it or replace the table.
    Select("DevUserAuthentication", "DevUserAuthentic_Engin");
    Select("DevPublicUser", "DevPublicUserAccess_OK");
  }
  // Selects `value` of the installable option `feature` of the sample model.
  void Select(const char* feature, const char* value) {
    // A failed selection is reported but does not stop the test, so later failures in the same
    // test may only follow from this one.
    EXPECT_TRUE(auth_test::SelectOption(*devOption_, feature, value)) << feature << "=" << value;
  }
  // Puts a device-option table of one option, "DevUserAuthentication" with
  // `values`, in place of the model's (every mode, whether or not this
  // model offers it).
  void UseModes(const std::vector<const char*>& values) {
    // Strictly less, so that at least one entry with an empty keyword remains behind the last
    // value: with 8 entries, 7 values are the most that fit. The assertion leaves only this
    // helper, not the calling test. Call it once per test, since a second call would keep
    // modeTable_ as if it were the model's table.
    ASSERT_LT(values.size(), std::size(modeList_));
    std::memset(modeList_, 0, sizeof modeList_);
    std::memset(modeTable_, 0, sizeof modeTable_);
    for (size_t i = 0; i < std::size(modeList_); ++i) {
      // The size goes into the blank entries too, so the list is uniform to its end. The copy
      // stops one short of the keyword's size, which leaves the zero from memset as the
      // terminator.
      modeList_[i].head.size = sizeof modeList_[i];
      if (i < values.size()) std::strncpy(modeList_[i].head.keyword, values[i], sizeof modeList_[i].head.keyword - 1);
    }
    // Only the first entry gets a keyword and a list; the second stays blank behind it. With a
    // single option in the table, nOptionChoice[0] is the choice that selects among the values.
    modeTable_[0].head.size = modeTable_[1].head.size = sizeof modeTable_[0];
    std::strncpy(modeTable_[0].head.keyword, "DevUserAuthentication", sizeof modeTable_[0].head.keyword - 1);
    modeTable_[0].list = &modeList_[0].head;
    keptTable_ = Ctx_Current()->deviceOptionTable;
    Ctx_Current()->deviceOptionTable = modeTable_;
  }
  // The context gets its own pointers back before the base class tears down, so nothing there
  // still refers to this fixture's members. If SetUp stopped early, keptTable_ is null and
  // keptLimits_ empty, and the context isn't touched.
  void TearDown() override {
    if (keptTable_) Ctx_Current()->deviceOptionTable = keptTable_;
    for (auto [row, limit] : keptLimits_) row->limit = limit;
    SampleModelTest::TearDown();
  }
  // The model as one without input limits for the fields `ids`.
  void WithoutLimits(std::initializer_list<int> ids) {
    // The table ends at the row whose controlId is 0. Several rows may carry the same id and each
    // is cleared. A row that has no limit already is skipped, so calling this again can't record
    // null as the value to restore.
    for (TBLimitEntry* row = Ctx_Current()->tbLimitTable; row && row->controlId; ++row)
      if (std::find(ids.begin(), ids.end(), row->controlId) != ids.end() && row->limit) {
        // The old pointer has to be kept before the next line clears it; TearDown has no other
        // source for it.
        keptLimits_.emplace_back(row, row->limit);
        row->limit = nullptr;
      }
  }
  // Runs the whole dialog and returns how it was closed, IDOK or IDCANCEL. The callee takes the
  // record by position: private part, device options, the printer handle's address, communication
  // object. Passing false leaves the fourth place null, which is the popup without a connection.
  // Scripts and message box answers must be queued beforehand.
  int Open(bool withCom = true) {
    void* record[4] = {dev_.get(), devOption_.get(), &printer_, withCom ? com_.get() : nullptr};
    return Popup_UserAuthenticDlg_Impl(record);
  }
  // Stores a password the way the dialog is expected to: the text is enciphered in place in a
  // zeroed buffer, then the full 162 bytes and the cipher's length in bytes are written. `field`
  // must therefore hold 162 bytes, and `text` at most 81 characters. If enciphering fails, field
  // and length stay as they were.
  void SetPassword(BYTE* field, WORD* length, const std::u16string& text) {
    BYTE b[162] = {};
    std::memcpy(b, text.data(), text.size() * 2);
    // The third argument is the room in the buffer, the fourth the bytes of plain text: u"stored"
    // has 6 characters and passes 12.
    const int32_t n = Cipher_EncryptPasswordBinary(printer_, b, sizeof b, DWORD(text.size() * 2));
    ASSERT_GT(n, 0);
    std::memcpy(field, b, sizeof b);
    *length = WORD(n);
  }
  // Deciphers a copy, because the cipher works in place and the tests go on comparing the stored
  // bytes. The result is in bytes, hence the division by two. A failure and an empty password both
  // come back as an empty string.
  std::u16string Password(const BYTE* field, WORD length) {
    BYTE b[162];
    std::memcpy(b, field, sizeof b);
    const int32_t n = Cipher_DecryptPasswordBinary(printer_, b, length, sizeof b);
    return n > 0 ? std::u16string(reinterpret_cast<const char16_t*>(b), size_t(n) / 2) : u"";
  }
  static std::u16string Text(HWND dialog, int id) {
    WCHAR t[200] = {};
    GetDlgItemTextW(dialog, id, t, 200);
    return t;
  }
  // IsWindowEnabled gives 0 for a null window, so a control that isn't in the dialog counts as
  // disabled. Expecting false here does not prove that the control exists.
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

  std::unique_ptr<OEMDEV> dev_;
  std::unique_ptr<DevOption> devOption_;
  std::unique_ptr<RlvaComObject> com_;
  // Left uninitialised until UseModes clears and fills it; the context refers to modeTable_ only
  // from then until TearDown.
  DeviceOptionValue modeList_[8];
  DeviceOptionEntry modeTable_[2];
  // Null means that the context still has its own table. A test that installs a table by hand sets
  // this too, and so gets the same restoring.
  void* keptTable_ = nullptr;
  // Each pair is a row of the model's limit table and the limit it had before WithoutLimits
  // cleared it.
  std::vector<std::pair<TBLimitEntry*, TBLimitInfo*>> keptLimits_;
};

// Walks from a public user to a named one: the name edit starts disabled, pressing 1872 enables
// it, and only then can the name be typed. After OK the names must be stored as text and both
// passwords as cipher that deciphers to what was typed.
TEST_F(UserAuthDlg, OkStoresTheIdentityWithTheEncipheredPasswords) {
  Select("DevAccountTrack", "DevAccountTrack_Ena");
  dev_->nUserType = 0;
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
                      EXPECT_FALSE(Enabled(dialog, 1874)) << "a public user has no name";
                      // The directory is relative to the test's working directory. Creating it
                      // again when it exists is no error, so each test that writes a picture does
                      // this for itself.
                      std::filesystem::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(dialog);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/user_auth_2171_popup.png"));
                    }),
                    ui::Press(1872), ui::Do([&](HWND dialog) { EXPECT_TRUE(Enabled(dialog, 1874)); }),
                    ui::SetText(1874, u"alice"), ui::SetText(2028, u"se+cret"), ui::SetText(1870, u"4711"),
                    ui::SetText(2029, u"dept"), ui::Press(IDOK)});
  EXPECT_EQ(Open(), IDOK);
  EXPECT_EQ(dev_->nUserType, 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dev_->szUserNameW)), u"alice");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dev_->szDepartmentNameW)), u"4711");
  EXPECT_EQ(Password(dev_->byUserPass, dev_->wUserPassLen), u"se+cret");
  EXPECT_EQ(Password(dev_->byDepartmentPass, dev_->wDepartmentPassLen), u"dept");
  // 14 bytes are the 7 characters of the password at 2 bytes each, without a terminator.
  EXPECT_NE(std::memcmp(dev_->byUserPass, u"se+cret", 14), 0) << "never stored plain";
}

// A typed user password is taken whole as far as its field holds it: 70
// characters on a model whose limit allows them come back as typed, not
// cut to the edit's default length.
TEST_F(UserAuthDlg, LongPasswordsAreStoredWhole) {
  // Two limits stand in the way of a long text, the model's and the edit control's own. This
  // removes the first; the EM_LIMITTEXT step below raises the second.
  WithoutLimits({2028});
  dev_->nUserType = 1;
  const std::u16string user(70, u'u');
  // The edit exists only while the dialog is open, so its limit is raised by a step, placed before
  // the step that sets the text. 80 leaves room for the 70 characters used.
  ui::AnswerDialog({ui::Do([](HWND d) { SendDlgItemMessageW(d, 2028, EM_LIMITTEXT, 80, 0); }),
                    ui::SetText(1874, u"alice"), ui::SetText(2028, user), ui::Press(IDOK)});
  EXPECT_EQ(Open(), IDOK);
  EXPECT_EQ(Password(dev_->byUserPass, dev_->wUserPassLen), user);
}

// A password whose cipher outgrows its 162-byte field (81 characters) is
// refused in the model's words and the dialog stays open on that field.
TEST_F(UserAuthDlg, APasswordThatCannotBeStoredIsRefusedInTheModelsWords) {
  Select("DevAccountTrack", "DevAccountTrack_Ena");
  WithoutLimits({2028, 2029});
  dev_->nUserType = 1;
  const std::u16string expected = vx::test::MarkModelText(626);
  // An empty expected text would also match a message box that shows nothing, so the test stops
  // here in that case.
  ASSERT_FALSE(expected.empty());
  // 81 characters are 162 bytes of plain text, which fill the field completely and leave no room
  // for what the cipher adds.
  const std::u16string tooLong(81, u'p');
  for (int edit : {2028, 2029}) {
    SCOPED_TRACE(edit);
    // Drops the steps and the recorded message boxes of the previous pass; without it the count of
    // one box below would fail on the second edit.
    ui::ResetScript();
    ui::AnswerMessageBox(IDOK);
    bool focused = false;
    // The first OK must be refused, so the dialog is still there for the focus check and for
    // Cancel. That Open returns IDCANCEL is itself the proof that OK did not close it. The focus
    // has to be read inside a step, because the windows are gone once Open returns.
    ui::AnswerDialog({ui::Do([&](HWND d) { SendDlgItemMessageW(d, edit, EM_LIMITTEXT, 100, 0); }),
                      ui::SetText(1874, u"alice"), ui::SetText(edit, tooLong), ui::Press(IDOK),
                      ui::Do([&](HWND d) { focused = GetFocus() == GetDlgItem(d, edit); }), ui::Press(IDCANCEL)});
    EXPECT_EQ(Open(), IDCANCEL);
    EXPECT_TRUE(focused);
    ASSERT_EQ(ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::MessageBoxes()[0].text, expected);
    EXPECT_EQ(ui::MessageBoxes()[0].caption, std::u16string(Rlva_MessageTextByNumber(Ctx_Current(), 8)));
    EXPECT_EQ(ui::MessageBoxes()[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
  }
}

// The model's input limits: a name takes no quotation mark or line break,
// refused at OK in the model's words with the focus on the field; a
// department name is cut to its 12 characters.
TEST_F(UserAuthDlg, NamesKeepTheModelsLimits) {
  Select("DevAccountTrack", "DevAccountTrack_Ena");
  dev_->nUserType = 1;
  const std::u16string names = u"Line breaks, quotation marks and control characters cannot be used here.";
  const struct {
    int edit;
    const char16_t* text;
    // A reference to `names`, which is declared before the array and so outlives it.
    const std::u16string& message;
  } cases[] = {{1874, u"al\"ice", names}, {1870, u"47\"11", names}, {1870, u"47\t11", names}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    ui::ResetScript();
    ui::AnswerMessageBox(IDOK);
    bool focused = false;
    // A valid name goes in first, so that in the two cases for 1870 the refusal can only come from
    // that field. In the case for 1874 the second step overwrites it.
    ui::AnswerDialog({ui::SetText(1874, u"alice"), ui::SetText(c.edit, c.text), ui::Press(IDOK),
                      ui::Do([&](HWND d) { focused = GetFocus() == GetDlgItem(d, c.edit); }), ui::Press(IDCANCEL)});
    EXPECT_EQ(Open(), IDCANCEL);
    EXPECT_TRUE(focused);
    ASSERT_EQ(ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::MessageBoxes()[0].text, c.message);
    EXPECT_EQ(ui::MessageBoxes()[0].caption, u"Settings");
  }
  ui::ResetScript();
  // The text has 15 characters. The first 12 of them, "Accounts-202", are what the part holds
  // after OK, and no message box is expected to stop the way.
  ui::AnswerDialog({ui::SetText(1874, u"alice"), ui::SetText(2028, u"se+cret"), ui::SetText(1870, u"Accounts-2026-B"),
                    ui::Press(IDOK)});
  EXPECT_EQ(Open(), IDOK);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dev_->szDepartmentNameW)), u"Accounts-202");
}

// The password edits open empty although passwords are stored, so an edit left empty must mean
// "unchanged" at OK and not "no password". This is checked with the password free and with it
// fixed by the administrator, where the edit is also disabled.
TEST_F(UserAuthDlg, PasswordsAreNeverShownAndAnUntouchedOneKeepsItsCipher) {
  dev_->nUserType = 1;
  // Copies the 3 characters without a terminator; the zeroes of the freshly made OEMDEV behind
  // them end the string.
  std::memcpy(dev_->szUserNameW, u"bob", 6);
  SetPassword(dev_->byUserPass, &dev_->wUserPassLen, u"stored");
  SetPassword(dev_->byDepartmentPass, &dev_->wDepartmentPassLen, u"deptpw");
  for (SHORT fixed : {0, 1}) {
    SCOPED_TRACE(fixed);
    cap().bCapFixUserNamePassword = 1;
    cap().wCapFixUserNamePasswordTargetAuth = 1;
    devOption_->ChkFixPassword = fixed;
    // Taken anew on each pass, before the dialog opens. Comparing the whole structure also catches
    // a password that was enciphered again to other bytes or a length that changed.
    const OEMDEV before = *dev_;
    ui::ResetScript();
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        EXPECT_EQ(Text(dialog, 1874), u"bob");
                        EXPECT_EQ(Text(dialog, 2028), u"");
                        EXPECT_EQ(Text(dialog, 2029), u"");
                        EXPECT_EQ(Enabled(dialog, 2028), fixed == 0);
                      }),
                      ui::Press(IDOK)});
    EXPECT_EQ(Open(), IDOK);
    EXPECT_EQ(std::memcmp(&before, dev_.get(), sizeof before), 0);
  }
}

// Verify has to work with the name and password as typed, before OK has stored them. Whatever it
// does for that, Cancel must leave no trace of it in the private part.
TEST_F(UserAuthDlg, CancelAfterVerifyLeavesThePartByteIdenticalAndNoDeviceIsNoSuccess) {
  dev_->nUserType = 1;
  std::memcpy(dev_->szUserNameW, u"carol", 10);
  SetPassword(dev_->byUserPass, &dev_->wUserPassLen, u"pw");
  const OEMDEV before = *dev_;
  // Verify shows one message box, and the answer for it must be queued before the dialog runs.
  ui::AnswerMessageBox(IDOK);
  ui::AnswerDialog({ui::SetText(1874, u"mallory"), ui::SetText(2028, u"other"), ui::Press(2177),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Open(), IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, dev_.get(), sizeof before), 0);
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  ModelContext* ctx = Ctx_Current();
  // Not checked at all: its own message, never the acceptance.
  const WCHAR* notChecked = RLVA_GetErrorMessage(kVerifyNotChecked, "");
  // A missing message becomes an empty string instead of a null pointer handed to std::u16string.
  // The comparison with the success text below still holds the two apart.
  const std::u16string unreachable = notChecked ? notChecked : u"";
  const std::u16string success = Rlva_MessageTextByNumber(ctx, 420);
  EXPECT_EQ(ui::MessageBoxes()[0].text, unreachable);
  EXPECT_NE(ui::MessageBoxes()[0].text, success);
}

// Puts a hook in place of the login call and checks which message the popup makes of each answer.
// Result 5 depends on the detail text as well: "authillegalpassword" leads to message 427, an
// unknown detail to 422.
TEST_F(UserAuthDlg, VerifyReportsTheDevicesAnswer) {
  struct Case {
    int result;
    const char* detail;
    int message;
  } cases[] = {{0, "", 420}, {6, "", 424}, {5, "authillegalpassword", 427}, {5, "Whatever", 422}};
  // The hook is a plain function pointer, so its lambda can't capture. A static variable can be
  // named inside it without capture and carries the current case across.
  static const Case* current = nullptr;
  DevCom_SetVerifyUserLoginHook([](HWND, HANDLE, RlvaComObject*, const DevOption*, const OEMDEV* dev, char* detail,
                                   DWORD size, int, int, const MiddleServerAuthRecord*) {
    // The part handed to the login already holds the typed name, although OK was not pressed.
    // Every pass ends with Cancel, so the name can't have been left by an earlier one.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dev->szUserNameW)), u"dave");
    std::snprintf(detail, size, "%s", current->detail);
    return current->result;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    current = &c;
    ui::ResetScript();
    dev_->nUserType = 1;
    ui::AnswerMessageBox(IDOK);
    ui::AnswerDialog({ui::SetText(1874, u"dave"), ui::Press(2177), ui::Press(IDCANCEL)});
    Open();
    ASSERT_EQ(ui::MessageBoxes().size(), 1u);
    const WCHAR* expected = Rlva_MessageTextByNumber(Ctx_Current(), c.message);
    // A model may have no text under the number of the case; the popup is then expected to fall
    // back to message 424.
    if (!expected[0]) expected = Rlva_MessageTextByNumber(Ctx_Current(), 424);
    EXPECT_EQ(ui::MessageBoxes()[0].text, std::u16string(expected));
  }
  // The hook is global and would stay set for later tests, while `current` points into an array
  // that ends with this test.
  DevCom_SetVerifyUserLoginHook(nullptr);
}

// Each row after the first changes one thing and expects one control to follow: refusing public
// users disables 1871, the security mode disables the password edit 2028, and a missing
// communication object disables Verify. The other two controls must stay enabled each time.
TEST_F(UserAuthDlg, ControlStatesFollowTheDeviceOptions) {
  struct Case {
    const char* publicUser;
    SHORT hardSecurity;
    bool withCom;
    bool publicEnabled, passwordEnabled, verifyEnabled;
    BYTE userTypeAfterOk;
  } cases[] = {
      {"DevPublicUserAccess_OK", 0, true, true, true, true, 1},
      {"DevPublicUserAccess_NG", 0, true, false, true, true, 1},
      {"DevPublicUserAccess_OK", 1, true, true, false, true, 1},
      {"DevPublicUserAccess_OK", 0, false, true, true, false, 1},
  };
  // On for all rows, so that the password edit's state depends on HardSecurityMode alone.
  cap().bCapHardSecurityMode = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.publicUser << "/" << c.hardSecurity << "/" << c.withCom);
    ui::ResetScript();
    // OK of the previous row stored "eve" in the old part, so each row begins with a new one.
    dev_ = std::make_unique<OEMDEV>();
    dev_->nUserType = 1;
    Select("DevPublicUser", c.publicUser);
    devOption_->HardSecurityMode = c.hardSecurity;
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        EXPECT_EQ(Enabled(dialog, 1871), c.publicEnabled);
                        EXPECT_EQ(Enabled(dialog, 2028), c.passwordEnabled);
                        EXPECT_EQ(Enabled(dialog, 2177), c.verifyEnabled);
                      }),
                      ui::SetText(1874, u"eve"), ui::Press(IDOK)});
    EXPECT_EQ(Open(c.withCom), IDOK);
    EXPECT_EQ(dev_->nUserType, c.userTypeAfterOk);
  }
}

// A job's popup explains its icons in tooltips, in the model's texts: the
// fixed user name and password, the public user the printer refuses, and
// single sign-on (not ready in a popup, which has no device connection to
// check; another text for a mode without a server).
TEST_F(UserAuthDlg, TheJobPopupsIconsCarryTheirTips) {
  CmnDevCap& c = cap();
  c.bCapFixUserNamePassword = 1;
  c.wCapFixUserNamePasswordTargetAuth = 0xFFFF;
  c.bCapSingleSignOn = 1;
  devOption_->ChkFixUserName = 1;
  devOption_->ChkFixPassword = 1;
  // Reads the text of the tool registered for one control. The tool is looked up by the dialog's
  // handle together with the control's window handle as id, so both must match what was
  // registered. With no tooltip window, or no such tool, the buffer stays empty and the result is
  // an empty string.
  auto tipOf = [](HWND tooltip, HWND dialog, int id) {
    WCHAR text[512] = {};
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = dialog;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
    ti.lpszText = text;
    if (tooltip) SendMessageW(tooltip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&ti));
    return std::u16string(text);
  };
  // The dialog owns two kinds of tooltip window, and the one for the constraint icons is known.
  // This walks the top-level tooltip windows, continuing each search behind the last hit, and
  // takes the first that the dialog owns and that isn't the known one. It returns null if there is
  // none, which tipOf turns into an empty text.
  auto ssoWindowOf = [](HWND dialog) {
    for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
         w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr))
      if (GetWindow(w, GW_OWNER) == dialog && w != Page_ConstraintToolWnd(dialog)) return w;
    return HWND{};
  };
  const std::u16string name = u"The administrator has fixed the user name.";
  const std::u16string pass = u"The administrator has fixed the password.";
  const std::u16string refused = u"Not available on this printer:\r\nThe printer does not accept jobs of public users.";
  const std::u16string notReady = u"Single sign-on is not ready: sign in with your user name and password.";
  // Under the model's heading, as the icon's other texts that need one.
  const std::u16string noServer =
      u"Limited by the current settings:  \r\nSingle sign-on needs the printer to sign users in through a server.";
  // `kind` is the tip expected on 3323 and `sso` the one on 3431. The public user's tip appears
  // only in the row where the printer refuses public users. Authentication by the engine gives the
  // text about a missing server, both server rows the one that sign-on isn't ready.
  struct Case {
    const char *mode, *publicUser;
    SHORT autoAcquisition;
    std::u16string kind, sso;
  } cases[] = {
      {"DevUserAuthentic_Engin", "DevPublicUserAccess_OK", 0, u"", noServer},
      {"DevUserAuthentic_GeneralSV", "DevPublicUserAccess_NG", 0, refused, notReady},
      {"DevUserAuthentic_GeneralSV", "DevPublicUserAccess_OK", 1, u"", notReady},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << "/" << k.publicUser << "/" << k.autoAcquisition);
    ui::ResetScript();
    dev_ = std::make_unique<OEMDEV>();
    dev_->nUserType = 1;
    Select("DevUserAuthentication", k.mode);
    Select("DevPublicUser", k.publicUser);
    devOption_->AutoAcquisition = k.autoAcquisition;
    // Filled while the dialog is open, since the tooltips go with it, and compared after Open has
    // returned.
    std::u16string seen[4];
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        HWND stop = Page_ConstraintToolWnd(dialog);
                        seen[0] = tipOf(stop, dialog, 3321);
                        seen[1] = tipOf(stop, dialog, 3322);
                        seen[2] = tipOf(stop, dialog, 3323);
                        seen[3] = tipOf(ssoWindowOf(dialog), dialog, 3431);
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Open(), IDCANCEL);
    EXPECT_EQ(seen[0], name);
    EXPECT_EQ(seen[1], pass);
    EXPECT_EQ(seen[2], k.kind);
    EXPECT_EQ(seen[3], k.sso);
  }
}

// Checks how the selected keyword becomes a mode number and an authentication type. Only the
// option table, the choice and the interim capability matter here, so no dialog is opened.
TEST_F(UserAuthDlg, ModeTableAndAuthTypes) {
  // Every mode a device can have, whether or not this model offers it.
  const char* values[] = {"DevUserAuthentic_Dis",          "DevUserAuthentic_Engin",
                          "DevUserAuthentic_GeneralSV",    "DevUserAuthentic_InterSV",
                          "DevUserAuthentic_EngineandGSV", "DevUserAuthentic_EngineandISV", "DevUserAuthentic_Other"};
  UseModes({values, values + 7});
  // `value` is an index into `values`. The interim capability decides the two InterSV modes: index
  // 3 gives mode 3 with it and mode 0 without, the same as when authentication is off; index 5
  // gives mode 5 with it, and without it mode 1, the same as the engine alone. The last value,
  // DevUserAuthentic_Other, gives mode 0 too.
  struct Case {
    int value, interim, mode, authType;
  } cases[] = {{1, 0, 1, 3}, {2, 0, 2, 2}, {3, 1, 3, 0}, {3, 0, 0, 1}, {4, 0, 4, 5},
               {5, 1, 5, 6}, {5, 0, 1, 3}, {0, 1, 0, 1}, {6, 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << values[c.value] << "/" << c.interim);
    devOption_->nOptionChoice[0] = c.value;
    cap().bCapInterimAuthenticSetting = c.interim;
    EXPECT_EQ(UserAuthDlg_GetAuthMode(devOption_.get()), c.mode);
    EXPECT_EQ(UserAuthDlg_AuthTypeFor(devOption_.get()), c.authType);
  }
}

// On the VX-C5040 as the model sets it up, a device that checks users
// against a server opens the server list from the popup: the list names the
// servers in the model's words, and the external server's identity rows
// take input where the device uses the interim server.
class ServerListOfTheModel : public auth_test::SampleModelTest {
 protected:
  // The model must be named in the constructor, because GoogleTest calls SetUp after it and the
  // base class prepares the model there.
  ServerListOfTheModel() { model_ = u"VX-C5040"; }
};

TEST_F(ServerListOfTheModel, ServerAuthenticationShowsTheModelsServerNamesAndIdentityRows) {
  AuthPopups_Install();
  for (const char* mode : {"DevUserAuthentic_GeneralSV", "DevUserAuthentic_InterSV"}) {
    SCOPED_TRACE(mode);
    const bool interim = std::strcmp(mode, "DevUserAuthentic_InterSV") == 0;
    auto dev = std::make_unique<OEMDEV>();
    auto devOption = std::make_unique<DevOption>();
    ASSERT_TRUE(auth_test::SelectOption(*devOption, "DevUserAuthentication", mode));
    dev->nUserType = 1;
    std::vector<std::u16string> items;
    // The two row flags start true because the loop over the rows ANDs each row into them.
    // rowsEnabled therefore turns false as soon as one of the three rows is disabled.
    bool serverButton = false, rowsShown = true, rowsEnabled = true;
    // Scripts are handed out in the order the dialogs open: this one is for the popup, the next
    // for the server dialog that button 2174 opens. The press returns only when that second dialog
    // has closed, and then the popup's Cancel runs.
    ui::AnswerDialog({ui::Do([&](HWND d) { serverButton = IsWindowEnabled(GetDlgItem(d, 2174)) != 0; }),
                      ui::Press(2174), ui::Press(IDCANCEL)});
    ui::AnswerDialog({ui::Do([&](HWND d) {
                        items = ServerNames(d);
                        for (int id : {2182, 2184, 2186}) {
                          rowsShown = rowsShown && IsWindowVisible(GetDlgItem(d, id));
                          rowsEnabled = rowsEnabled && IsWindowEnabled(GetDlgItem(d, id));
                        }
                        if (interim) {
                          std::filesystem::create_directories("pictures");
                          HBITMAP picture = ui::PaintWindow(d);
                          EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/auth_server_2178_vx_c5040.png"));
                        }
                      }),
                      ui::Press(IDCANCEL)});
    // No communication object is given, so the names in the list can only come from the model.
    void* record[4] = {dev.get(), devOption.get(), &printer_, nullptr};
    EXPECT_EQ(Popup_UserAuthenticDlg_Impl(record), IDCANCEL);
    EXPECT_TRUE(serverButton);
    // Fatal, because items[19] is read below.
    ASSERT_EQ(items.size(), 20u) << "the model's TYPE2 engine use leaves Server101 out";
    EXPECT_EQ(items[0], u"Server 1");
    EXPECT_EQ(items[19], u"Server 20");
    EXPECT_TRUE(rowsShown);
    // With the interim server all three rows must take input; with the general server at least one
    // must not. In both modes the rows are visible.
    EXPECT_EQ(rowsEnabled, interim);
  }
}

// On the VX-C8070 the device engine takes part without a kind of its own:
// where the device checks users against a server (alone or with the engine)
// the server list offers Server 101 after the twenty, and choosing it is
// kept; where the engine checks them alone the popup has no server to give.
class EngineServerOfTheModel : public auth_test::SampleModelTest {
 protected:
  EngineServerOfTheModel() { model_ = u"VX-C8070"; }
};

TEST_F(EngineServerOfTheModel, ServerAuthenticationOffersServer101AndKeepsIt) {
  AuthPopups_Install();
  // The rest of the test rests on these two values of the model's data. If they change, this line
  // fails first and names the reason.
  ASSERT_TRUE(cap().bCapUserAuthentic_UseEngine && cap().nCapUserAuthentic_UseEngineType == 0);
  auto dev = std::make_unique<OEMDEV>();
  auto devOption = std::make_unique<DevOption>();
  ASSERT_TRUE(auth_test::SelectOption(*devOption, "DevUserAuthentication", "DevUserAuthentic_GeneralSV"));
  dev->nUserType = 1;
  std::vector<std::u16string> items;
  // The popup is closed with OK too. The choice made in the server dialog has to survive both
  // dialogs to be found in the part.
  ui::AnswerDialog({ui::Press(2174), ui::Press(IDOK)});
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      items = ServerNames(d);
                    }),
                    ui::Choose(2180, 20), ui::Press(IDOK)});
  void* record[4] = {dev.get(), devOption.get(), &printer_, nullptr};
  EXPECT_EQ(Popup_UserAuthenticDlg_Impl(record), IDOK);
  ASSERT_EQ(items.size(), 21u);
  EXPECT_EQ(items[20], u"Server 101");
  // Settings count from 1 and list positions from 0: position 20, the 21st entry "Server 101", is
  // stored as 21.
  EXPECT_EQ(dev->nUserServerSetting, 21);
  EXPECT_EQ(AuthServerDlg_ValidServerSetting(devOption.get(), 1, 0, 21), 21);
  ASSERT_TRUE(auth_test::SelectOption(*devOption, "DevUserAuthentication", "DevUserAuthentic_Engin"));
  // The same setting under authentication by the engine alone isn't valid and comes back as 1.
  EXPECT_EQ(AuthServerDlg_ValidServerSetting(devOption.get(), 1, 0, 21), 1);
}

// The Authentication Server Setting dialog, opened from the popup's button:
// the device's own server names, the choice written by OK, and Cancel
// giving back the section as the dialog found it.
TEST_F(UserAuthDlg, ServerSettingListsTheDevicesNamesAndCancelRestores) {
  Select("DevUserAuthentication", "DevUserAuthentic_GeneralSV");
  // Without the engine capability the list has only the 20 numbered servers.
  cap().bCapUserAuthentic_UseEngine = 0;
  com_->capability->serverCount = 2;
  // The first member is the server's number, not its position: number 2 shows up as item 1 and
  // number 5 as item 4, each with a star before the device's name. Item 2, which the device does
  // not name, must have no star.
  com_->capability->servers[0] = {2, "Head Office"};
  com_->capability->servers[1] = {5, "Lab \xC3\xA9"};  // UTF-8
  dev_->nUserType = 1;
  // Setting 3 must come up as the selected item 2.
  dev_->nUserServerSetting = 3;
  auto item = [](HWND d, int i) {
    WCHAR t[64] = {};
    SendDlgItemMessageW(d, 2180, CB_GETLBTEXT, WPARAM(i), LPARAM(t));
    return std::u16string(t);
  };
  ui::AnswerDialog({ui::Press(2174), ui::Press(IDOK)});
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      EXPECT_EQ(SendDlgItemMessageW(d, 2180, CB_GETCOUNT, 0, 0), 20) << "no Server101 here";
                      EXPECT_EQ(item(d, 1), u"*Head Office");
                      EXPECT_EQ(item(d, 4), u"*Lab \u00e9");
                      EXPECT_EQ(item(d, 2).rfind(u"*", 0), std::u16string::npos);
                      EXPECT_EQ(SendDlgItemMessageW(d, 2180, CB_GETCURSEL, 0, 0), 2);
                      std::filesystem::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(d);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/auth_server_2178_popup.png"));
                    }),
                    ui::Choose(2180, 4), ui::Press(IDOK)});
  EXPECT_EQ(Open(), IDOK);
  // Item 4 was chosen, so the stored setting is 5.
  EXPECT_EQ(dev_->nUserServerSetting, 5);

  ui::ResetScript();
  // The second round chooses another server but cancels the server dialog, then closes the popup
  // with OK. Since OK writes the part, it can only stay identical if Cancel really gave the old
  // section back.
  const OEMDEV before = *dev_;
  ui::AnswerDialog({ui::Press(2174), ui::Press(IDOK)});
  ui::AnswerDialog({ui::Choose(2180, 0), ui::Press(IDCANCEL)});
  EXPECT_EQ(Open(), IDOK);
  EXPECT_EQ(std::memcmp(&before, dev_.get(), sizeof before), 0);
}

// The expense-code password of the Authentication Server Setting dialog is
// taken whole, far beyond the edit's default of 8 characters, where the
// model's own limit lets it be typed -- as long as its cipher text fits the
// 146-byte field (71 characters).  A longer one keeps the dialog open with
// the model's message and leaves the stored password as it was, also past
// the 145 characters the dialog reads at most.
TEST_F(UserAuthDlg, ExpenseCodePasswordIsStoredWholeWhileItsCipherFits) {
  UseModes({"DevUserAuthentic_Engin", "DevUserAuthentic_InterSV"});
  // Index 1 of the two modes above, the external server. It counts as that mode only together with
  // the interim capability set on the next line.
  devOption_->nOptionChoice[0] = 1;
  cap().bCapInterimAuthenticSetting = 1;
  cap().bCapExpenseCodePassword = 1;
  dev_->nUserType = 1;
  // The message is the model's: its entry is marked here so that no other
  // text passes for it.
  const std::u16string marked = u"Model message 626";
  {
    HGLOBAL block = Ctx_Current()->messageStrBlock;
    ASSERT_NE(block, nullptr);
    auto* texts = static_cast<LPWSTR>(GlobalLock(block));
    ASSERT_NE(texts, nullptr);
    LPWSTR slot = Ctx_TextEntrySlot(texts, 626);
    ASSERT_NE(slot, nullptr);
    // Clearing the whole slot removes the rest of a longer old text and leaves the new one
    // terminated, as the copy brings no terminator of its own.
    std::memset(slot, 0, kTextBlockEntryUnits * sizeof(WCHAR));
    std::memcpy(slot, marked.data(), marked.size() * sizeof(WCHAR));
    GlobalUnlock(block);
  }
  // 71 characters are 142 bytes of plain text and are stored. 72 are 144 bytes, still less than
  // the field's 146, but the cipher text is longer than the plain text and no longer fits. 145 and
  // 146 lie on either side of the most the dialog reads, so a text cut at that point must not slip
  // through as a valid one.
  struct Case {
    size_t chars;
    bool stored;
  } cases[] = {{70, true}, {71, true}, {72, false}, {145, false}, {146, false}};
  constexpr DWORD kField = sizeof dev_->byExpenseCodePass;
  // Deciphers a copy of the field, so that looking at the password doesn't change it. A failed
  // decipherment gives an empty string, which matches none of the expected values.
  auto storedPassword = [&] {
    BYTE b[kField];
    std::memcpy(b, dev_->byExpenseCodePass, kField);
    const int32_t n = Cipher_DecryptPasswordBinary(printer_, b, dev_->wExpenseCodePassLen, kField);
    return std::u16string(reinterpret_cast<const char16_t*>(b), n > 0 ? size_t(n) / 2 : 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chars);
    ui::ResetScript();
    // Every case starts with "old" stored, 3 characters in 6 bytes. A refused password can then be
    // told from one that was stored in part or cleared.
    BYTE old[kField] = {};
    std::memcpy(old, u"old", 6);
    const int32_t oldLength = Cipher_EncryptPasswordBinary(printer_, old, kField, 6);
    ASSERT_GT(oldLength, 0);
    std::memcpy(dev_->byExpenseCodePass, old, kField);
    dev_->wExpenseCodePassLen = WORD(oldLength);
    const std::u16string pass(c.chars, u'e');
    std::vector<ui::Step> steps = {ui::Do([](HWND d) {
                                     EXPECT_TRUE(Enabled(d, 2186));
                                     // Lets the longest case, 146 characters, go into the edit
                                     // uncut; a lower limit would turn it into one of the shorter
                                     // cases.
                                     SendDlgItemMessageW(d, 2186, EM_LIMITTEXT, 146, 0);
                                   }),
                                   ui::SetText(2186, pass), ui::Press(IDOK)};
    if (!c.stored) steps.push_back(ui::Press(IDCANCEL));  // still open after the refusal
    ui::AnswerDialog({ui::Press(2174), ui::Press(IDOK)});
    ui::AnswerDialog(steps);
    EXPECT_EQ(Open(), IDOK);
    // The popup and the server dialog, once each. A refusal must keep the same dialog open and not
    // open it anew.
    ASSERT_EQ(ui::Dialogs().size(), 2u);
    // After a refusal the old password has to survive both the server dialog's Cancel and the
    // popup's OK, which writes the part.
    EXPECT_EQ(storedPassword(), c.stored ? pass : u"old");
    if (c.stored) {
      EXPECT_TRUE(ui::MessageBoxes().empty());
    } else {
      ASSERT_EQ(ui::MessageBoxes().size(), 1u);
      EXPECT_EQ(ui::MessageBoxes()[0].text, marked);
    }
  }
}

// A server name wider than the dropped list shows whole in a tooltip beside
// it; closing the list takes the tooltip away, and the list gets its own
// procedure back when the dialog goes.
TEST_F(UserAuthDlg, ServerListShowsNamesTooWideForIt) {
  Select("DevUserAuthentication", "DevUserAuthentic_GeneralSV");
  cap().bCapUserAuthentic_UseEngine = 0;
  com_->capability->serverCount = 1;
  // The 32 wide letters belong to server number 2, so the long name is item 1 and item 0 keeps a
  // short one.
  com_->capability->servers[0] = {2, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"};
  dev_->nUserType = 1;
  dev_->nUserServerSetting = 1;
  HWND combo = nullptr;
  ComboTipTable* table = nullptr;
  // This script is queued first but its second step runs last: pressing 2174 returns when the
  // server dialog has closed, and by then the script below has filled `table`.
  ui::AnswerDialog({ui::Press(2174), ui::Do([&](HWND) {
                      // Back in the popup: the work area's table is gone with the dialog.
                      ASSERT_NE(table, nullptr);
                      const void* entries = table->pEntries;  // packed: read by value
                      EXPECT_EQ(entries, nullptr);
                      EXPECT_EQ(static_cast<HWND>(table->hTooltip), nullptr);
                    }),
                    ui::Press(IDOK)});
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      combo = GetDlgItem(d, 2180);
                      // A combo box made only for comparison. Its window procedure is the class's
                      // own, so a difference shows that the dialog has put another one in front of
                      // the server list.
                      HWND plain = CreateWindowExW(0, u"COMBOBOX", nullptr, WS_CHILD, 0, 0, 10, 10, d, nullptr,
                                                   nullptr, nullptr);
                      EXPECT_NE(GetWindowLongPtrW(combo, GWLP_WNDPROC), GetWindowLongPtrW(plain, GWLP_WNDPROC));
                      DestroyWindow(plain);
                      // The dialog keeps a pointer to its work area in DWLP_USER, and the tooltip
                      // table is a part of that area. The address can be fetched only while the
                      // dialog's window exists.
                      table = &reinterpret_cast<PageWorkArea*>(GetWindowLongPtrW(d, DWLP_USER))->services.comboTips;
                      const void* entries = table->pEntries;  // packed: read by value
                      ASSERT_NE(entries, nullptr);
                      HWND list = FindWindowExW(nullptr, nullptr, u"ComboLBox", nullptr);
                      // Dropped lists are top-level windows, and more than one combo box may have
                      // one. The right one is known by its user data, which holds the handle of
                      // its combo box.
                      while (list && GetWindowLongPtrW(list, GWLP_USERDATA) != reinterpret_cast<LONG_PTR>(combo))
                        list = FindWindowExW(nullptr, list, u"ComboLBox", nullptr);
                      ASSERT_NE(list, nullptr);
                      // The long name must bring up a tracking tooltip. With the short one the
                      // tooltip window still exists but must not be tracking.
                      struct Case {
                        int item;
                        bool tip;
                      } cases[] = {{1, true}, {0, false}};
                      for (const Case& c : cases) {
                        SCOPED_TRACE(c.item);
                        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
                        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(c.item), 0);
                        // Sent by hand in place of the message a list sends to its combo box when
                        // it is about to paint. The list must be open and the item selected by
                        // then, since the tooltip is decided here.
                        SendMessageW(combo, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list));
                        // Read anew in each pass, because closing the list destroys the window of
                        // the pass before.
                        HWND tooltip = table->hTooltip;
                        ASSERT_NE(tooltip, nullptr);
                        ui::TooltipState tip;
                        ASSERT_TRUE(ui::TooltipInfo(tooltip, &tip));
                        EXPECT_EQ(tip.tracking, c.tip);
                        if (c.tip) {
                          ASSERT_FALSE(tip.tools.empty());
                          EXPECT_EQ(tip.tools[0].text, u"*WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
                        }
                        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
                        // The dialog is given the close notification directly, so the tooltip must
                        // be gone as soon as the call returns. Both the window and the handle in
                        // the table are checked, as a stale handle would be used at the next
                        // opening.
                        SendMessageW(d, WM_COMMAND, MAKEWPARAM(2180, CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo));
                        EXPECT_FALSE(IsWindow(tooltip));
                        EXPECT_EQ(static_cast<HWND>(table->hTooltip), nullptr);
                      }
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Open(), IDOK);
}

// The server list draws its own items: the text, the icon of a server the
// constraint engine forbids, the selection's colours and the focus.
TEST_F(UserAuthDlg, ServerListItemsDrawTheirIconAndText) {
  Select("DevUserAuthentication", "DevUserAuthentic_GeneralSV");
  dev_->nUserType = 1;
  dev_->nUserServerSetting = 1;
  // The record with value 2 is the second server, which is item 1 in the list. Marking it in the
  // model's own list before the dialog opens is what makes its icon appear.
  OptionRecord* second = Option_FindByValue(Ctx_OptionList(Ctx_Current(), BL_ServerSetting), 2);
  ASSERT_NE(second, nullptr);
  second->mark = 1;
  second->icon = 32515;  // the warning icon
  struct Drawn {
    std::vector<std::string> ops;
    std::u16string text;
    UINT icon = 0;
  };
  // Has the dialog draw one item into a memory bitmap and returns the drawing calls it made. For
  // index -1, the combo box without an item, no item data is asked for and 0 is passed.
  auto draw = [](HWND dialog, int index, UINT state, UINT action) {
    HWND list = GetDlgItem(dialog, 2180);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 20);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Recording begins after the bitmap is selected, so `ops` holds the dialog's own calls and
    // nothing of the preparation. The exact comparison for index -1 depends on that.
    auto recorder = vx::gdi::StartRecording(dc);
    DRAWITEMSTRUCT item{ODT_COMBOBOX, 2180, static_cast<UINT>(index), action, state, list, dc, {0, 0, 300, 16},
                        index < 0 ? 0 : static_cast<ULONG_PTR>(SendMessageW(list, CB_GETITEMDATA, index, 0))};
    SendMessageW(dialog, WM_DRAWITEM, 2180, reinterpret_cast<LPARAM>(&item));
    Drawn d;
    for (const vx::gdi::Call& c : recorder->calls) {
      d.ops.push_back(c.op);
      if (c.op == "TextOutW") d.text = c.text;
      if (c.op == "DrawIconEx") d.icon = c.sourceId;
    }
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return d;
  };
  auto has = [](const Drawn& d, const char* op) { return std::find(d.ops.begin(), d.ops.end(), op) != d.ops.end(); };
  Drawn plain, marked, selected, none;
  UINT height = 0;
  ui::AnswerDialog({ui::Press(2174), ui::Press(IDOK)});
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      height = static_cast<UINT>(SendDlgItemMessageW(d, 2180, CB_GETITEMHEIGHT, 0, 0));
                      plain = draw(d, 0, 0, ODA_DRAWENTIRE);
                      marked = draw(d, 1, 0, ODA_DRAWENTIRE);
                      selected = draw(d, 0, ODS_SELECTED, ODA_SELECT);
                      none = draw(d, -1, 0, ODA_DRAWENTIRE);
                      std::filesystem::create_directories("pictures");
                      // The list window has something to paint only while it is dropped down, so
                      // it is opened for the picture and closed again before Cancel.
                      SendDlgItemMessageW(d, 2180, CB_SHOWDROPDOWN, TRUE, 0);
                      COMBOBOXINFO info{};
                      info.cbSize = sizeof info;
                      SendDlgItemMessageW(d, 2180, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
                      HBITMAP open = info.hwndList ? ui::PaintWindow(info.hwndList) : nullptr;
                      EXPECT_TRUE(open && vx::gdi::WritePng(open, "pictures/auth_server_2178_list.png"));
                      SendDlgItemMessageW(d, 2180, CB_SHOWDROPDOWN, FALSE, 0);
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Open(), IDOK);
  // The same 16 pixels that draw() uses as the height of its item rectangle.
  EXPECT_EQ(height, 16u);
  EXPECT_FALSE(plain.text.empty());
  EXPECT_EQ(plain.icon, 0u);
  EXPECT_FALSE(has(plain, "DrawFocusRect"));
  EXPECT_EQ(marked.icon, 32515u);
  EXPECT_FALSE(marked.text.empty());
  EXPECT_EQ(selected.text, plain.text);
  // Without an item there is neither text nor icon, only the focus rectangle.
  EXPECT_EQ(none.ops, std::vector<std::string>{"DrawFocusRect"});
}

TEST_F(UserAuthDlg, ServerSettingValidity) {
  const char* values[] = {"DevUserAuthentic_Engin", "DevUserAuthentic_GeneralSV", "DevUserAuthentic_InterSV",
                          "DevUserAuthentic_EngineandGSV", "DevUserAuthentic_EngineandISV"};
  UseModes({values, values + 5});
  // `mode` is an index into `values`, and 1 is what a setting that isn't valid falls back to. Rows
  // 5 and 6 differ only in authUseEngine, which turns an accepted 5 into 1. A public user
  // (userType 0) gets 1 even in a server mode. 21 is kept only in the rows with the engine
  // capability and type 0, while without the engine 20 is still accepted and 0 is not.
  struct Case {
    int useEngine, type, mode, userType, authUseEngine, value, expected;
  } cases[] = {
      {1, 0, 1, 1, 0, 21, 21}, {1, 0, 3, 1, 0, 21, 21}, {1, 0, 0, 1, 0, 5, 1},  {1, 0, 1, 0, 0, 5, 1},
      {1, 2, 3, 1, 0, 5, 5},   {1, 2, 3, 1, 1, 5, 1},   {1, 2, 1, 1, 0, 21, 1}, {1, 2, 4, 1, 0, 5, 1},
      {0, 0, 1, 1, 0, 20, 20}, {0, 0, 1, 1, 0, 0, 1},   {0, 0, 2, 1, 0, 5, 1},  {0, 0, 3, 1, 0, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.useEngine << "/" << c.type << "/" << values[c.mode] << "/" << c.userType
                                    << "/" << c.authUseEngine << "/" << c.value);
    cap().bCapUserAuthentic_UseEngine = c.useEngine;
    cap().nCapUserAuthentic_UseEngineType = c.type;
    devOption_->nOptionChoice[0] = c.mode;
    EXPECT_EQ(AuthServerDlg_ValidServerSetting(devOption_.get(), c.userType, c.authUseEngine, c.value), c.expected);
  }
}

// Single sign-on is offered only when a ticket for the service the device
// names can be had: with the user signed in to the realm the check box is
// enabled and keeps its setting; signed out it is disabled and cleared.
TEST_F(UserAuthDlg, SingleSignOnNeedsATicketForTheDevicesService) {
  // The test's own ticket server, with the user signed in and one service known to it. It has to
  // run before the dialog asks for a ticket.
  VX_START_KDC(kdc, {"service/printer.example"});
  cap().bCapSingleSignOn = 1;
  // The authentication modes and the sign-on option of a device that offers
  // single sign-on.
  DeviceOptionValue modes[3] = {}, sso[3] = {};
  DeviceOptionEntry table[3] = {};
  const char* modeNames[] = {"DevUserAuthentic_Dis", "DevUserAuthentic_GeneralSV"};
  const char* ssoNames[] = {"DevSSO_Dis", "DevSSO_Ena"};
  for (int i = 0; i < 3; ++i) {
    modes[i].head.size = sso[i].head.size = sizeof modes[i];
    table[i].head.size = sizeof table[i];
    if (i < 2) {
      std::strcpy(modes[i].head.keyword, modeNames[i]);
      std::strcpy(sso[i].head.keyword, ssoNames[i]);
    }
  }
  std::strcpy(table[0].head.keyword, "DevUserAuthentication");
  table[0].list = &modes[0].head;
  std::strcpy(table[1].head.keyword, "DevSingleSignOn");
  table[1].list = &sso[0].head;
  // Recorded so that TearDown puts the model's table back, as the context would otherwise point at
  // arrays that ended with this test.
  keptTable_ = Ctx_Current()->deviceOptionTable;
  Ctx_Current()->deviceOptionTable = table;
  // The choices are numbered like the table's entries: choice 0 picks DevUserAuthentic_GeneralSV,
  // choice 1 picks DevSSO_Ena.
  devOption_->nOptionChoice[0] = 1;
  devOption_->nOptionChoice[1] = 1;
  // Service and host together form service/printer.example, the name the ticket server was started
  // with. Any difference would leave the check box disabled in both cases.
  std::strcpy(com_->configArea.ssoService, "service");
  std::strcpy(com_->configArea.ssoHost, "printer.example");
  struct Case {
    const char* what;
    bool signedIn;
    bool enabled;
    BYTE after;
  } cases[] = {{"signed in", true, true, 1}, {"signed out", false, false, 0}};
  // The order of the cases matters: signing out isn't undone, so the signed-in case has to come
  // first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.signedIn) kdc->SignOut();
    dev_ = std::make_unique<OEMDEV>();
    dev_->nUserType = 1;
    dev_->nSingleSignOn = 1;
    // Starts as the opposite of what is expected, so a step that didn't run makes the comparison
    // fail.
    bool enabled = !c.enabled;
    ui::ResetScript();
    ui::AnswerDialog({ui::Do([&](HWND dialog) { enabled = IsWindowEnabled(GetDlgItem(dialog, 3430)) != 0; }),
                      ui::Press(IDOK)});
    EXPECT_EQ(Open(), IDOK);
    EXPECT_EQ(enabled, c.enabled);
    // Both cases begin with sign-on set to 1. Signed out, OK has to store the cleared check box as
    // 0.
    EXPECT_EQ(dev_->nSingleSignOn, c.after);
  }
  // One request over both cases: the ticket is asked for once while signed in, and the signed-out
  // case sends no request for it.
  EXPECT_EQ(kdc->TicketRequestsFor("service/printer.example@VX.TEST"), 1) << kdc->Log();
}

}  // namespace

// The secure-print User Setting popup over a printer of the sample model,
// opened through its export body as the interface module opens it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "auth/auth_popups.h"
#include "auth/auth_target.h"
#include "builtin_tables/control_text_ids.h"
#include "auth_fixture.h"
#include "cipher/cipher.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "edit_limits/edit_limits.h"
#include "length_record.h"
#include "lookup_misses/lookup_misses.h"
#include "model_load/model_load.h"
#include "model_text_marks.h"
#include "page_framework/page_framework.h"
#include "sample_printer.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

// Opens the popup modally with scripted input and checks what it writes into the job record. A
// test fills dev_ and devOption_, queues its steps with ui::AnswerDialog and only then calls Open,
// which returns once a scripted button has closed the dialog. SetPassword and Password run the
// cipher with the same printer_, so tests can state passwords in plain text while the job holds
// them enciphered. Some tests also change the loaded model's own tables for one opening and put
// them back. The last test calls the popup's decision functions directly, with no dialog.
class SecurePrintPopup : public auth_test::SampleModelTest {
 protected:
  void SetUp() override {
    SampleModelTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // lines below would go on with a model that is not ready.
    if (HasFatalFailure()) return;
    AuthPopups_Install();
    cap().bCapPopupUserSettingDlg = 1;
    dev_ = std::make_unique<OEMDEV>();
    devOption_ = std::make_unique<DevOption>();
    // Method 3 is the one under which the job can lack its secure-print entry; the last test shows
    // that method 1 never asks for one, even with the ID empty.
    dev_->nOutputMethod = 3;
  }
  // Returns the id of the button that closed the dialog. The parameter block only borrows the
  // records, which the fixture owns.
  int Open() {
    PopupSecurityParam p{dev_.get(), devOption_.get(), &printer_};
    return Popup_UserSettingSecurityDlg_Impl(&p);
  }
  // Enciphers in place, so the text is first copied into a buffer with room for the longer result.
  // Lengths are in bytes, two per UTF-16 unit: "old" goes in as 6. The text must fit the 162
  // bytes, which is 81 units.
  void SetPassword(const std::u16string& text) {
    BYTE b[162] = {};
    memcpy(b, text.data(), text.size() * 2);
    const int32_t n = Cipher_EncryptPasswordBinary(printer_, b, sizeof b, DWORD(text.size() * 2));
    ASSERT_GT(n, 0);
    memcpy(dev_->bySecurePrintPass, b, sizeof b);
    // The length kept is that of the cipher, not of the text, because Password needs it to
    // decipher.
    dev_->wSecurePrintPassLen = WORD(n);
  }
  // Deciphers a copy, since the cipher works in place and the job must stay as the popup left it.
  // A result of 12 bytes becomes 6 characters; zero or a negative result reads as an empty
  // password.
  std::u16string Password() {
    BYTE b[162];
    memcpy(b, dev_->bySecurePrintPass, sizeof b);
    const int32_t n = Cipher_DecryptPasswordBinary(printer_, b, dev_->wSecurePrintPassLen, sizeof b);
    return n > 0 ? std::u16string(reinterpret_cast<const char16_t*>(b), size_t(n) / 2) : u"";
  }
  static std::u16string Text(HWND dialog, int id) {
    WCHAR t[200] = {};
    GetDlgItemTextW(dialog, id, t, 200);
    return t;
  }

  std::unique_ptr<OEMDEV> dev_;
  std::unique_ptr<DevOption> devOption_;
};

TEST_F(SecurePrintPopup, OkStoresTheIdAndTheEncipheredPassword) {
  // The 8 bytes are four characters without a terminator, so this relies on the rest of the new
  // record being zero.
  memcpy(dev_->szSecurePrintID, u"4711", 8);
  // With an old password in the job, the empty field seen below means that the popup withheld it,
  // and the later check means that it was replaced.
  SetPassword(u"old");
  devOption_->SecurePrintModeChoice = 1;
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
                      EXPECT_EQ(Text(dialog, 1424), u"4711");
                      EXPECT_EQ(Text(dialog, 2027), u"");  // a stored password is never shown
                      std::filesystem::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(dialog);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/secure_print_199.png"));
                    }),
                    ui::SetText(1424, u"12345678"), ui::SetText(2027, u"new+pw"), ui::Press(IDOK)});
  EXPECT_EQ(Open(), IDOK);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dev_->szSecurePrintID)), u"12345678");
  EXPECT_EQ(Password(), u"new+pw");
  // Compares the raw 12 bytes of the six characters, so a password stored as plain text would fail
  // here.
  EXPECT_NE(memcmp(dev_->bySecurePrintPass, u"new+pw", 12), 0);
}

TEST_F(SecurePrintPopup, PasswordRuleByModeAndCancelLeavesThePartAsItWas) {
  // Only mode 1 with an open, empty field is refused. Mode 0 needs no password, one character is
  // enough for mode 1, and with hard security the field is disabled, so its emptiness is not held
  // against the user.
  struct Case {
    SHORT mode, hardSecurity;
    std::u16string typed;
    bool okTaken;
  } cases[] = {{1, 0, u"", false}, {0, 0, u"", true}, {1, 0, u"x", true}, {1, 1, u"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << "/" << c.hardSecurity << "/" << c.typed.size());
    ui::ResetScript();
    dev_ = std::make_unique<OEMDEV>();
    dev_->nOutputMethod = 3;
    // Gives the refused case a password that must survive, and the hard-security case one that
    // must be gone afterwards.
    SetPassword(u"kept");
    devOption_->SecurePrintModeChoice = c.mode;
    devOption_->HardSecurityMode = c.hardSecurity;
    cap().bCapHardSecurityMode = 1;
    // Taken after the password is stored, so that the comparison after a refusal covers the cipher
    // and its length too.
    const OEMDEV before = *dev_;
    ui::AnswerMessageBox(IDOK);
    // An accepted OK ends the dialog at the first press and Open returns IDOK. A refused one
    // leaves it open, the script runs on to Cancel, and IDCANCEL is therefore the sign of a
    // refusal.
    ui::AnswerDialog({ui::SetText(1424, u"77"), ui::SetText(2027, c.typed), ui::Press(IDOK),
                      ui::Do([&](HWND dialog) {
                        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 2027)) != 0, c.hardSecurity == 0);
                      }),
                      ui::Press(IDCANCEL)});
    const int answer = Open();
    EXPECT_EQ(answer, c.okTaken ? IDOK : IDCANCEL);
    if (!c.okTaken) {
      EXPECT_EQ(memcmp(dev_.get(), &before, sizeof before), 0);  // byte for byte
      EXPECT_EQ(ui::MessageBoxes().size(), 1u);
    } else if (c.hardSecurity) {
      EXPECT_EQ(Password(), u"");  // locked: the password was reset, not taken
    } else {
      EXPECT_EQ(Password(), c.typed);
    }
  }
}

// In id-and-password mode an empty password is refused in the model's
// words: the message of the password's input-limit record, which counts
// lengths from 1 for this check only, or without a record the model's text
// that a password is needed.
TEST_F(SecurePrintPopup, AnEmptyPasswordIsRefusedInTheModelsWords) {
  devOption_->SecurePrintModeChoice = 1;
  TBLimitEntry* row = TBLimit_FindByName(Ctx_Current(), "SecPassword");
  ASSERT_NE(row, nullptr);
  // The model's own record goes back at the end.
  TBLimitInfo* const modelRecord = row->limit;
  // A length record that allows an empty password until the check asks for one.
  TBLimitInfo record = vx::test::LengthOnlyRecord(0, 64, 640);
  const std::u16string caption = vx::test::MarkModelText(1);
  // Text 640 is the message number given to the record above, and 636 is the one expected when the
  // row has no record.
  const std::u16string recordText = vx::test::MarkModelText(640), needed = vx::test::MarkModelText(636);
  ASSERT_FALSE(caption.empty());
  // The cast gives both list elements the same type, without which the braced list could not be
  // deduced.
  for (TBLimitInfo* limit : {static_cast<TBLimitInfo*>(nullptr), &record}) {
    SCOPED_TRACE(limit ? "with a record" : "without a record");
    // Clears the message boxes of the round before, so that the count of one and the index 0 below
    // belong to this round.
    ui::ResetScript();
    row->limit = limit;
    dev_ = std::make_unique<OEMDEV>();
    dev_->nOutputMethod = 3;
    ui::AnswerMessageBox(IDOK);
    bool focused = false;
    // Focus has to be read while the dialog is still open, between the refused OK and Cancel.
    ui::AnswerDialog({ui::SetText(1424, u"77"), ui::Press(IDOK),
                      ui::Do([&](HWND dialog) { focused = GetFocus() == GetDlgItem(dialog, 2027); }),
                      ui::Press(IDCANCEL)});
    const int answer = Open();
    // Put back before any assertion can leave the test, because the row belongs to the model and
    // would otherwise keep pointing at the local record.
    row->limit = modelRecord;
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(focused);
    ASSERT_EQ(ui::MessageBoxes().size(), 1u);
    const ui::MessageBoxRecord& box = ui::MessageBoxes()[0];
    if (limit) {
      // Only the beginning is compared, so the popup may add to the record's message.
      EXPECT_EQ(box.text.substr(0, recordText.size()), recordText);
      // Both checks show that the minimum of 1 used for the refusal did not stay behind in the
      // record.
      EXPECT_EQ(record.lengthCheck.kind, 0u) << "the record is as it was";
      EXPECT_EQ(TBLimit_MinLength(&record), 0u);
    } else {
      EXPECT_EQ(box.text, needed);
    }
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONEXCLAMATION));
  }
}

TEST_F(SecurePrintPopup, DefaultRestoresTheJobsIdAndNoPassword) {
  memcpy(dev_->szSecurePrintID, u"99", 4);
  // Mode 0 lets the closing OK pass with the password that Default has just emptied; mode 1 would
  // refuse it.
  devOption_->SecurePrintModeChoice = 0;
  ui::AnswerDialog({ui::SetText(1424, u"123"), ui::SetText(2027, u"abc"), ui::Press(1032), ui::Do([&](HWND dialog) {
                      EXPECT_EQ(Text(dialog, 1424), u"99");
                      EXPECT_EQ(Text(dialog, 2027), u"");
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(Open(), IDOK);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dev_->szSecurePrintID)), u"99");
  EXPECT_EQ(Password(), u"");
}

// The popup speaks with the User Setting dialog's secure-print texts and the
// common button texts, stays above other windows, and a job without its ID
// gets the model's tooltip on the stop icon.
TEST_F(SecurePrintPopup, BorrowedTextsTooltipAndTopMost) {
  devOption_->SecurePrintModeChoice = 1;
  ModelContext* ctx = Ctx_Current();
  ASSERT_NE(ctx, nullptr);
  // Walks the table up to its empty key. A missing table or key gives an empty string, which is
  // why the wanted texts are also checked for not being empty.
  auto textOf = [&](ControlTextTable table, const char* key) {
    const ControlTextRecord* r = Ctx_ControlTexts(ctx, table);
    for (; r && r->key[0]; ++r)
      if (std::strncmp(r->key, key, 32) == 0) return std::u16string(r->text);
    return std::u16string();
  };
  struct Seen {
    std::u16string texts[5], cancel, tip;
    RECT tipRect{}, icon{};
    bool topMost = false;
  };
  // The two arrays pair by position: control 1394 must show the text of key "SecurePrintId".
  const int ids[5] = {1576, 1394, 1395, 1340, 1422};
  const char* keys[5] = {"SecurePrintSetting", "SecurePrintId", "SecurePrintRange", "SecPassword", "SecPasswordRange"};
  // Builds a step that fills seen while the dialog is open. It holds references, so seen and ids
  // must outlive the call to Open.
  auto look = [&](Seen& seen) {
    return ui::Do([&seen, &ids](HWND dialog) {
      for (int i = 0; i < 5; ++i) seen.texts[i] = Text(dialog, ids[i]);
      // Despite the member's name this is the text of button 1032, which is expected to read as
      // the model's "Default".
      seen.cancel = Text(dialog, 1032);
      seen.topMost = (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      ui::TooltipState tips;
      // With no tool registered for the dialog itself, tip stays empty, and the complete job is
      // recognised by that.
      if (ui::TooltipInfo(Page_ConstraintToolWnd(dialog), &tips))
        for (const ui::TooltipTool& t : tips.tools)
          if (t.hwnd == dialog) seen.tip = t.text, seen.tipRect = t.rect;
      GetWindowRect(GetDlgItem(dialog, 2588), &seen.icon);
      // Turns the icon's screen rectangle into dialog coordinates, the ones a tooltip tool's
      // rectangle uses, so the two can be compared.
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&seen.icon), 2);
    });
  };
  Seen missing, complete;
  ui::AnswerDialog({look(missing), ui::Press(IDCANCEL)});
  EXPECT_EQ(Open(), IDCANCEL);
  for (int i = 0; i < 5; ++i) {
    const std::u16string want = textOf(CT_Dlg_UserSetting_132, keys[i]);
    EXPECT_FALSE(want.empty()) << keys[i];
    EXPECT_EQ(missing.texts[i], want) << keys[i];
  }
  EXPECT_EQ(missing.cancel, textOf(CT_Property_0, "Default"));
  EXPECT_TRUE(missing.topMost);
  EXPECT_EQ(missing.tip, Ctx_ToolTipText(Ctx_Current(), 50));
  EXPECT_FALSE(missing.tip.empty());
  EXPECT_TRUE(EqualRect(&missing.tipRect, &missing.icon));

  // An ID-only job with its ID lacks nothing: no tooltip.  (The popup
  // always opens with an empty password, so an ID-and-password job shows it.)
  memcpy(dev_->szSecurePrintID, u"4711", 8);
  devOption_->SecurePrintModeChoice = 0;
  ui::AnswerDialog({look(complete), ui::Press(IDCANCEL)});
  EXPECT_EQ(Open(), IDCANCEL);
  EXPECT_TRUE(complete.tip.empty());
}

// The popup shows its borrowed texts from a copy of the model's table: a
// text the model left empty is still a miss of the model's node.
TEST_F(SecurePrintPopup, ABorrowedTextTheModelLacksIsAMissOfItsNode) {
  ModelContext* ctx = Ctx_Current();
  ASSERT_NE(ctx, nullptr);
  ControlTextRecord* table = Ctx_ControlTexts(ctx, CT_Dlg_UserSetting_132);
  ASSERT_NE(table, nullptr);
  const char* node = Lookup_TableNode(table);
  ASSERT_NE(node, nullptr);
  ControlTextRecord* id = nullptr;
  for (ControlTextRecord* r = table; r->key[0]; ++r)
    if (std::strncmp(r->key, "SecurePrintId", 32) == 0) id = r;
  ASSERT_NE(id, nullptr);
  // The table is the loaded model's own, so the whole record is saved and written back once the
  // popup has closed.
  const ControlTextRecord kept = *id;
  std::memset(id->text, 0, sizeof id->text);
  ui::AnswerDialog({ui::Press(IDCANCEL)});
  EXPECT_EQ(Open(), IDCANCEL);
  *id = kept;
  // A set, because the same text may be missed more than once. Filtering by node and source file
  // keeps out misses recorded by other lookups.
  std::set<std::string> missed;
  for (const LookupMiss& m : Lookup_Misses())
    if (m.node == node && m.place.find("secure_print_popup.cpp") != std::string::npos) missed.insert(m.key);
  EXPECT_EQ(missed, std::set<std::string>{"SecurePrintId"});
}

TEST_F(SecurePrintPopup, WhenTheJobLacksItsSecurePrintEntry) {
  // Without an ID the entry is missing; with "12" it is complete in mode 0, but mode 1 also wants
  // the password. The administrator's setting, a model without the popup or another output method
  // each turn the answer to 0.
  struct Case {
    int capPopup;
    SHORT adminPopup, mode;
    BYTE method;
    const char16_t* id;
    const char16_t* password;
    int missing;
  } cases[] = {
      {1, 0, 0, 3, u"", u"", 1},      {1, 0, 0, 3, u"12", u"", 0},  {1, 0, 1, 3, u"12", u"", 1},
      {1, 0, 1, 3, u"12", u"pw", 0},  {1, 1, 0, 3, u"", u"", 0},    {0, 0, 0, 3, u"", u"", 0},
      {1, 0, 0, 1, u"", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capPopup << c.adminPopup << c.mode << int(c.method));
    cap().bCapPopupUserSettingDlg = c.capPopup;
    dev_ = std::make_unique<OEMDEV>();
    dev_->nOutputMethod = c.method;
    memcpy(dev_->szSecurePrintID, c.id, std::char_traits<char16_t>::length(c.id) * 2);
    // A new record already stands for having no password, so the cipher is run only for a real
    // one.
    if (c.password[0]) SetPassword(c.password);
    devOption_->PopupUserSettingDlg = c.adminPopup;
    devOption_->SecurePrintModeChoice = c.mode;
    EXPECT_EQ(SecurePrint_IsUserSettingMissing(printer_, devOption_.get(), dev_.get()), c.missing);
  }
  // The administrator's popup box: only pre-Vista client connections of the
  // interface module's sheets (every caller passes flag 1) cannot turn it on.
  struct Check {
    // The first row answers 1. Changing vista, client, core or control alone turns it to 0, while
    // with flag 0 the row with vista 1 and client 0 still answers 1.
    int core, flag, vista, client, control, answer;
  } checks[] = {{1, 1, 0, 1, 2585, 1}, {1, 1, 1, 1, 2585, 0}, {1, 1, 0, 0, 2585, 0},
                {0, 1, 0, 1, 2585, 0}, {1, 0, 1, 0, 2585, 1}, {1, 1, 0, 1, 2586, 0}};
  for (const Check& k : checks)
    EXPECT_EQ(SecurePrint_PopupUserSettingCheck(k.core, k.flag, k.vista, k.client, k.control), k.answer);
}

}  // namespace

// Attestation, Department and Email Setting over a document sheet of the
// sample printer: what OK stores (passwords enciphered, never shown), what
// Cancel restores, the e-mail address rules and read-only sheets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "device/identity_dialogs.h"
#include "other/other.h"
#include "edit_limits/edit_limits.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "model_text_marks.h"
#include "popup_picture.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;
using vx::ui::SetText;

std::map<WORD, unsigned> g_answer;  // the engine's answer per control, else 199
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  auto it = g_answer.find(control);
  return it == g_answer.end() ? kCstCompleted : it->second;
}

class IdentityDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    IdentityDialogs_Install();
    g_answer.clear();
    Page_SetConstraintRunner(Engine);
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    for (PopupSlot s : {kSlotAttestationSetting, kSlotDepartmentSetting, kSlotEmailSetting}) Popup_SetSlot(s, nullptr);
    vx::ui::ResetScript();
  }
  OEMDEV &oem() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  int Open(int (*launcher)(HWND, LPARAM), std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return launcher(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  std::u16string Decipher(const BYTE *field, WORD length) {
    BYTE plain[162];
    std::memcpy(plain, field, sizeof plain);
    const int32_t n = Cipher_DecryptPasswordBinary(sample_.printer, plain, length, sizeof plain);
    return n > 0 ? std::u16string(reinterpret_cast<const char16_t *>(plain), size_t(n) / 2) : u"";
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[300] = {};
    GetDlgItemTextW(d, id, t, 300);
    return t;
  }
  static void Picture(HWND dialog, const std::string &name) { EXPECT_TRUE(vx::test::SavePicture(dialog, name)); }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

TEST(EmailAddress, OneAtSignWithTextOnBothSides) {
  const struct {
    const char16_t *address;
    int valid;
  } cases[] = {
      {u"", 1},           {u"a@b", 1},          {u"user@example.com", 1}, {u"@b", 0},
      {u"a@", 0},         {u"ab", 0},           {u"a@b@c", 0},            {u"a@@b", 0},
      {u"a'@b", 1},       {u"o'brien@example.com", 1},                      {u"\"a b\"@b", 1},
      // The job header blanks control characters of any value it writes.
      {u"a@b\r\n", 1},    {u"a\n@b", 1},        {u"\"a\"@b", 1},          {u"a@b\x01", 1},
      {u"\u4e00@b", 0},  // not in the western code page
  };
  for (const auto &c : cases) EXPECT_EQ(Email_IsValidAddress(c.address), c.valid) << std::u16string(c.address).size();
  EXPECT_EQ(Email_IsValidAddress(nullptr), 1);
}

TEST_F(IdentityDialogs, DoubleByteAddressesAreRefusedAsOnTheOtherPage) {
  ASSERT_TRUE(vx::SetSysSetting("nls.acp", "932"));
  // The dialog and the Other page judge an address by one rule: single-byte
  // characters only.  A character whose trail byte is 0x40: U+30A1 (0x83
  // 0x40); an address with one real at sign around it is refused all the
  // same, and so is one the Other page refuses.
  for (const char16_t *address : {u"\u30a1@b", u"a\u30a1@b", u"a@\u30a1b", u"a@\u30a1@b"}) {
    EXPECT_EQ(Email_IsValidAddress(address), 0) << std::u16string(address).size();
    EXPECT_EQ(Email_IsValidAddress(address), Other_IsValidEmailAddress(address));
  }
  EXPECT_EQ(Email_IsValidAddress(u"first.last+tag@example.com"), 1);
  // The e-mail field keeps 128 bytes of the code page, never half a
  // character: 64 double-byte characters fit, a 65th is cut.
  std::u16string wide(65, u'\u30a1');
  ASSERT_EQ(Open(EmailSettingDlg_Open, {Do([&](HWND d) {
                   SetDlgItemTextW(d, 1880, wide.c_str());
                   SendMessageW(d, WM_COMMAND, MAKEWPARAM(1880, EN_UPDATE), LPARAM(GetDlgItem(d, 1880)));
                   EXPECT_EQ(Text(d, 1880).size(), 64u);
                   SetDlgItemTextW(d, 1880, (u"a" + std::u16string(64, u'\u30a1')).c_str());
                   SendMessageW(d, WM_COMMAND, MAKEWPARAM(1880, EN_UPDATE), LPARAM(GetDlgItem(d, 1880)));
                   EXPECT_EQ(Text(d, 1880).size(), 64u);  // 1 + 63 * 2 bytes
                 }),
                 Press(IDCANCEL)}),
            IDCANCEL);
  ASSERT_TRUE(vx::SetSysSetting("nls.acp", "1252"));
}

TEST_F(IdentityDialogs, EmailOkChecksTheAddressAndCancelRestoresIt) {
  std::memcpy(oem().szEmailAddress, u"old@host", 18);
  oem().bEmailNotify = 1;
  vx::ui::AnswerMessageBox(IDOK);  // empty with notification on
  vx::ui::AnswerMessageBox(IDOK);  // no at sign
  ASSERT_EQ(Open(EmailSettingDlg_Open, {Do([&](HWND d) { Picture(d, "email_159"); }), SetText(1880, u""),
                                        Press(IDOK), SetText(1880, u"nobody"), Press(IDOK),
                                        SetText(1880, u"me@host"), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(std::u16string(oem().szEmailAddress), u"me@host");
  // A wrong address stays in the section until Cancel restores it.
  vx::ui::AnswerMessageBox(IDOK);
  ASSERT_EQ(Open(EmailSettingDlg_Open, {SetText(1880, u"a@b@c"), Press(IDOK),
                                        Do([&](HWND) { EXPECT_EQ(std::u16string(oem().szEmailAddress), u"a@b@c"); }),
                                        Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(std::u16string(oem().szEmailAddress), u"me@host");
  // With notification off an empty address is accepted.
  oem().bEmailNotify = 0;
  ASSERT_EQ(Open(EmailSettingDlg_Open, {SetText(1880, u""), Press(IDOK)}), IDOK);
  EXPECT_EQ(oem().szEmailAddress[0], 0);
}

TEST_F(IdentityDialogs, EmailOkTakesQuotesInTheAddress) {
  // The job header writes the address as a quoted value of its own, so an
  // apostrophe or a quoted local part is no danger to it.
  oem().bEmailNotify = 1;
  for (const char16_t *address : {u"o'brien@example.com", u"\"first last\"@example.com"}) {
    vx::ui::ResetScript();
    ASSERT_EQ(Open(EmailSettingDlg_Open, {SetText(1880, address), Press(IDOK)}), IDOK) << std::u16string(address).size();
    EXPECT_TRUE(vx::ui::MessageBoxes().empty());
    EXPECT_EQ(std::u16string(oem().szEmailAddress), address);
  }
  vx::ui::ResetScript();
  vx::ui::AnswerMessageBox(IDOK);
  ASSERT_EQ(Open(EmailSettingDlg_Open, {SetText(1880, u"o'brien.example.com"), Press(IDOK), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);
}

TEST_F(IdentityDialogs, AttestationStoresTheNameAndAnEncipheredPassword) {
  oem().nUserType = 0;
  ASSERT_EQ(Open(AttestationSettingDlg_Open,
                 {Do([&](HWND d) {
                    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1874)));
                  }),
                  Press(1872), SetText(1874, u"alice"), SetText(2028, u"s3cret+pw"),
                  Do([&](HWND d) { Picture(d, "attestation_158"); }), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(oem().nUserType, 1);
  EXPECT_EQ(std::u16string(oem().szUserNameW), u"alice");
  EXPECT_GT(oem().wUserPassLen, 0);
  EXPECT_EQ(memmem(oem().byUserPass, sizeof oem().byUserPass, u"s3cret", 12), nullptr);
  EXPECT_EQ(Decipher(oem().byUserPass, oem().wUserPassLen), u"s3cret+pw");
  // The stored password is not shown, and an untouched edit keeps it.
  ASSERT_EQ(Open(AttestationSettingDlg_Open, {Do([&](HWND d) { EXPECT_EQ(Text(d, 2028), u""); }),
                                              SetText(1874, u"bob"), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(std::u16string(oem().szUserNameW), u"bob");
  EXPECT_EQ(Decipher(oem().byUserPass, oem().wUserPassLen), u"s3cret+pw");
  // A name that would break the job header is refused.
  vx::ui::AnswerMessageBox(IDOK);
  ASSERT_EQ(Open(AttestationSettingDlg_Open, {SetText(1874, u"x\"\r\nSET"), Press(IDOK), Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(std::u16string(oem().szUserNameW), u"bob");
}

TEST_F(IdentityDialogs, ARefusedUserTypeKeepsPublicUser) {
  oem().nUserType = 0;
  g_answer[1872] = kCstRefused;
  ASSERT_EQ(Open(AttestationSettingDlg_Open, {Press(1872), Do([&](HWND d) {
                                                EXPECT_EQ(IsDlgButtonChecked(d, 1871), BST_CHECKED);
                                                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 2028)));
                                              }),
                                              Press(IDOK)}),
            IDOK);
  EXPECT_EQ(oem().nUserType, 0);
}

TEST_F(IdentityDialogs, DepartmentAndCancel) {
  ASSERT_EQ(Open(DepartmentSettingDlg_Open, {SetText(1870, u"Sales"), SetText(2029, u"1234"),
                                             Do([&](HWND d) { Picture(d, "department_160"); }), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(std::u16string(oem().szDepartmentNameW), u"Sales");
  EXPECT_EQ(Decipher(oem().byDepartmentPass, oem().wDepartmentPassLen), u"1234");
  const OEMDEV before = oem();
  ASSERT_EQ(Open(DepartmentSettingDlg_Open, {SetText(1870, u"Other"), SetText(2029, u"99"), Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &oem(), sizeof before), 0);
}

TEST_F(IdentityDialogs, AReadOnlySheetDisablesEditsAndOkKeepsTheValues) {
  sheet_.state->bPermission = 0;
  if (Sheet_CanChange(&sheet_.context)) GTEST_SKIP() << "this sheet cannot be made read-only";
  std::memcpy(oem().szDepartmentNameW, u"Keep", 8);
  ASSERT_EQ(Open(DepartmentSettingDlg_Open, {Do([&](HWND d) {
                                               for (int id : {1870, 2029, 1032})
                                                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                                             }),
                                             Press(IDOK)}),
            IDOK);
  EXPECT_EQ(std::u16string(oem().szDepartmentNameW), u"Keep");
}

// Every refusal of the three dialogs is worded by the model: the entries are
// marked here, so that no other words pass for them.  The dialog stays open
// with the focus on the field at fault.
TEST_F(IdentityDialogs, RefusalsAreTheModelsTexts) {
  oem().nUserType = 1;
  oem().bEmailNotify = 1;
  const std::u16string caption = vx::test::MarkModelText(1);
  ASSERT_FALSE(caption.empty());
  const struct {
    const char *what;
    int (*open)(HWND, LPARAM);
    int edit;
    std::u16string typed;
    std::vector<int> entries;  // the texts shown, one after the other
  } cases[] = {
      {"user name that would break the job header", AttestationSettingDlg_Open, 1874, u"x\"\r\nSET", {632}},
      {"department name with a line break", DepartmentSettingDlg_Open, 1870, u"a\nb", {632}},
      {"password whose cipher outgrows its field", AttestationSettingDlg_Open, 2028, std::u16string(100, u'p'), {626}},
      {"department password likewise", DepartmentSettingDlg_Open, 2029, std::u16string(100, u'p'), {626}},
      {"no address with notification on", EmailSettingDlg_Open, 1880, u"", {3, 110}},
      {"address without an at sign", EmailSettingDlg_Open, 1880, u"nobody", {221}},
  };
  // Where the model gives a password no length of its own, its cipher's
  // room bounds it: the sample's records (64 characters) are put aside.
  std::vector<std::pair<TBLimitEntry *, TBLimitInfo *>> kept;
  for (const char *field : {"RecipientPassword", "DepartmentPassword"})
    if (TBLimitEntry *row = TBLimit_FindByName(Ctx_Current(), field)) {
      kept.emplace_back(row, row->limit);
      row->limit = nullptr;
    }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    vx::ui::ResetScript();
    std::u16string expected;
    for (int entry : c.entries) expected += vx::test::MarkModelText(entry);
    vx::ui::AnswerMessageBox(IDOK);
    bool focused = false;
    ASSERT_EQ(Open(c.open, {Do([&](HWND d) { SendDlgItemMessageW(d, c.edit, EM_LIMITTEXT, 200, 0); }),
                            SetText(c.edit, c.typed), Press(IDOK),
                            Do([&](HWND d) { focused = GetFocus() == GetDlgItem(d, c.edit); }), Press(IDCANCEL)}),
              IDCANCEL);
    EXPECT_TRUE(focused);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].text, expected);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, caption);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
  }
  for (auto [row, limit] : kept) row->limit = limit;
}

}  // namespace

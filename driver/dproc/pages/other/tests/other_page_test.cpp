// The Other page in the document sheet of a sample printer, opened the way
// an application opens it and answered by a script as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "doc_sheet_session.h"
#include "other/other.h"
#include "qmdc/qmdc.h"
#include "records/prndev.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/sysroot.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int {
  kExcel = 2263, kPowerPoint = 2261, kEmail = 1218, kEmailAddress = 1880, kEngine = 3550, kBlankIcon = 2596,
  kBlank = 2597, kBlankRatio = 2598, kRound = 3350, kThreshold = 3352, kThresholdRange = 3354, kVersion = 1865,
  kDefault = 1032,
};

class OtherPage : public ::testing::Test {
 protected:
  void SetUp() override { vx::ui::ResetScript(); }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
    vx::SetExecutableWindowsPath(u"");
  }
};

DWORD UserValue(const char16_t *name) {
  HKEY key = vx::test::OpenPrinterUserKey(u"Office", KEY_READ);
  DWORD v = 0xFFFF, size = sizeof v;
  if (key) {
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&v), &size) != ERROR_SUCCESS)
      v = 0xFFFF;
    RegCloseKey(key);
  }
  return v;
}
void SetUserValue(const char16_t *name, DWORD v) {
  HKEY key = vx::test::OpenPrinterUserKey(u"Office", KEY_ALL_ACCESS);
  ASSERT_NE(key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), sizeof v);
  RegCloseKey(key);
}

// Toggles a check box through the page as a click would, also when the
// page keeps it disabled.
void Toggle(HWND page, int id) {
  CheckDlgButton(page, id, IsDlgButtonChecked(page, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

TEST(OtherAddress, OneAtSignBetweenSingleByteCharacters) {
  struct Case {
    const char16_t *address;
    int valid;
  } cases[] = {
      {u"", 1},          {u"user@example.com", 1}, {u"a@b", 1},         {u"@example.com", 0},
      {u"user@", 0},     {u"user@@example.com", 0}, {u"a@b@c", 0},     {u"user.example.com", 0},
      // Only the at sign is judged: quotes and line ends reach the job
      // header blanked or swapped, as every outside text does.
      {u"\"a\"@b", 1},   {u"a@b\r\n", 1},          {u"a'@b", 1},       {u"\u4e00@b", 0},
      {u"first.last+tag@example.com", 1},
  };
  for (const Case &c : cases) EXPECT_EQ(Other_IsValidEmailAddress(c.address), c.valid) << vx::ToUtf8(c.address);
}

// OK writes both per-user switches under the user's printer key; Cancel
// writes nothing.  The spreadsheet box works only in the shell.
TEST_F(OtherPage, OkWritesTheUsersSwitchesAndCancelNothing) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  vx::SetExecutableWindowsPath(u"C:\\Windows\\explorer.exe");
  auto first = std::make_unique<DocDMode>();
  session.Run(S::kOther, first.get(), [](HWND, HWND) {});  // makes the user's printer key
  SetUserValue(u"ExcelJobCtrl", 1);
  SetUserValue(u"AuthUseEngine", 0);
  auto out = std::make_unique<DocDMode>();
  session.Run(S::kOther, out.get(), [&](HWND, HWND page) {
    EXPECT_TRUE(S::Checked(page, kExcel));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kExcel)));
    Toggle(page, kEngine);
  });
  EXPECT_EQ(UserValue(u"ExcelJobCtrl"), 1u);
  EXPECT_EQ(UserValue(u"AuthUseEngine"), 0u);
  session.Run(S::kOther, out.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kExcel)));
    Toggle(page, kEngine);
    EXPECT_TRUE(S::Enabled(sheet, ID_APPLY_NOW));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(UserValue(u"ExcelJobCtrl"), 0u);
  EXPECT_EQ(UserValue(u"AuthUseEngine"), 1u);
  EXPECT_EQ(+out->oemDev.bExcelJobCtrl, 0);
}

TEST_F(OtherPage, SpreadsheetControlOnlyInTheShell) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  struct Case {
    const char16_t *host;
    bool enabled;
  } cases[] = {{u"C:\\Windows\\explorer.exe", true},
               {u"C:\\WINDOWS\\EXPLORER.EXE", true},
               {u"C:\\Program Files\\Office\\winword.exe", false},
               {u"C:\\Tools\\explorer.com", false}};
  auto out = std::make_unique<DocDMode>();
  session.Run(S::kOther, out.get(), [](HWND, HWND) {});  // makes the user's printer key
  for (const Case &c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.host));
    vx::SetExecutableWindowsPath(c.host);
    SetUserValue(u"ExcelJobCtrl", 0);
    bool enabled = !c.enabled, checkedAfterDefault = true;
    session.Run(S::kOther, out.get(), [&](HWND, HWND page) {
      enabled = S::Enabled(page, kExcel);
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kDefault)));
      checkedAfterDefault = S::Checked(page, kExcel);
    });
    EXPECT_EQ(enabled, c.enabled);
    // Default takes the model's 1 only where the box can be used.
    EXPECT_EQ(checkedAfterDefault, c.enabled);
  }
}

// A threshold out of range keeps the page with the model's messages; the
// range text shows the model's range.
TEST_F(OtherPage, ThresholdOutOfRangeKeepsThePage) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  bool leftBad = true, leftGood = false;
  std::u16string range;
  HWND focus = nullptr, threshold = nullptr;
  session.Run(S::kOther, out.get(), [&](HWND, HWND page) {
    range = S::Text(page, kThresholdRange);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kRound)));
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kThreshold), u"25"));
    leftBad = S::Leave(page);
    focus = GetFocus();
    threshold = GetDlgItem(page, kThreshold);
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kThreshold), u"12"));
    leftGood = S::Leave(page);
    vx::ui::Press(IDOK)(GetParent(page));
  });
  EXPECT_EQ(range, u"[1...20]");
  EXPECT_FALSE(leftBad);
  EXPECT_TRUE(leftGood);
  EXPECT_EQ(focus, threshold);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"The value entered is not valid. Enter a threshold from 1 to 20.");
  EXPECT_EQ(+out->oemDev.bRoundOffColorValue, 1);
  EXPECT_EQ(+out->oemDev.nRoundOffCol_ThresholdVal, 12);
}

// E-mail addresses are checked when the page is left: an empty one with
// notification on, and one against the address rule.
TEST_F(OtherPage, EmailAddressCheckedOnLeaving) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  struct Case {
    bool notify;
    const char16_t *address;
    const char16_t *message;  // null: the page is left
  } cases[] = {
      {true, u"", u"Nothing was entered. An e-mail address is needed for e-mail notification."},
      {true, u"no-at-sign", u"The e-mail address is not valid. Enter one address with a single @, in single-byte characters."},
      {true, u"me@example.com", nullptr},
      {false, u"", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.address));
    vx::ui::ResetScript();
    bool left = false, addressEnabled = !c.notify;
    HWND focus = nullptr, edit = nullptr;
    session.Run(S::kOther, out.get(), [&](HWND, HWND page) {
      if (S::Checked(page, kEmail) != c.notify) {
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kEmail)));
      }
      addressEnabled = S::Enabled(page, kEmailAddress);
      SetWindowTextW(GetDlgItem(page, kEmailAddress), c.address);
      left = S::Leave(page);
      focus = GetFocus();
      edit = GetDlgItem(page, kEmailAddress);
    });
    EXPECT_EQ(addressEnabled, c.notify);
    EXPECT_EQ(left, c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(focus, edit);
      ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
      EXPECT_EQ(vx::ui::MessageBoxes()[0].text, c.message);
    } else {
      EXPECT_TRUE(vx::ui::MessageBoxes().empty());
    }
  }
}

// Typed double-byte text is cut so that its ANSI form fits 128 bytes, never
// in the middle of a character; the selection stays where it was; such an
// address is then refused by the address rule.
TEST_F(OtherPage, DoubleByteAddressIsCutWhileTyped) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  ASSERT_TRUE(vx::SetSysSetting("nls.acp", "932"));
  ASSERT_EQ(GetACP(), 932u);
  struct Case {
    std::u16string before;  // the edit's text, with the caret after its first `caret` characters
    DWORD caret;
    std::u16string typed;   // typed at the caret
    size_t kept;            // characters left
  } cases[] = {
      // 130 bytes: 64 whole characters are kept.
      {std::u16string(60, u'\u3042'), 2, std::u16string(5, u'\u3042'), 64},
      // A lead byte would be byte 128: the text ends at byte 127.
      {u"a" + std::u16string(60, u'\u3042'), 1, std::u16string(5, u'\u3042'), 64},
      // Single-byte text of 100 characters fits.
      {std::u16string(90, u'a'), 90, std::u16string(10, u'a'), 100},
  };
  auto out = std::make_unique<DocDMode>();
  for (const Case &c : cases) {
    std::u16string shown, stored;
    DWORD start = 0, end = 0;
    session.Run(S::kOther, out.get(), [&](HWND, HWND page) {
      HWND edit = GetDlgItem(page, kEmailAddress);
      SetWindowTextW(edit, c.before.c_str());
      SendMessageW(edit, EM_SETSEL, c.caret, c.caret);
      SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.typed.c_str()));
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      shown = S::Text(page, kEmailAddress);
      stored = Sheet_GetPrivateDevMode(reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER)))
                   ->szEmailAddress;
    });
    const std::u16string whole = c.before.substr(0, c.caret) + c.typed + c.before.substr(c.caret);
    EXPECT_EQ(shown, whole.substr(0, c.kept));
    EXPECT_EQ(stored, shown);
    EXPECT_EQ(start, c.caret + c.typed.size());
    EXPECT_EQ(end, start);
    if (c.kept < whole.size()) {
      EXPECT_EQ(Other_IsValidEmailAddress(shown.c_str()), 0);
    }
  }
  ASSERT_TRUE(vx::SetSysSetting("nls.acp", "1252"));
}

// With EMF spooling on the blank check is cleared when the page opens and
// stays disabled with its icon shown; a watermark has the same effect.
TEST_F(OtherPage, EmfSpoolingClearsTheBlankCheck) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto in = session.Defaults();
  in->oemDev.bChkBlankRatio = 1;
  in->oemDev.nChkBlankRatio = 75;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  // The blank check's state on the page: checked, enabled, its combo
  // enabled, its stop icon shown; then OK.
  struct Blank {
    bool checked = false, enabled = false, comboEnabled = false, icon = false;
    int picked = -1;
  };
  auto open = [&](bool pick50) {
    Blank b;
    session.Run(
        S::kOther, out.get(),
        [&](HWND, HWND page) {
          b = {S::Checked(page, kBlank), S::Enabled(page, kBlank), S::Enabled(page, kBlankRatio),
               IsWindowVisible(GetDlgItem(page, kBlankIcon)) != 0,
               static_cast<int>(SendDlgItemMessageW(page, kBlankRatio, CB_GETCURSEL, 0, 0))};
          if (pick50) {
            ASSERT_TRUE(S::PickText(page, kBlankRatio, u"50%"));
          }
          vx::ui::Press(IDOK)(GetParent(page));
        },
        in.get());
    return b;
  };
  Blank b = open(true);
  EXPECT_TRUE(b.checked && b.enabled && b.comboEnabled && !b.icon);
  EXPECT_EQ(b.picked, 0);
  EXPECT_EQ(+out->oemDev.nChkBlankRatio, 50);

  DevOption dev{};
  ASSERT_EQ(PrnDev_GetDevOption(session.printer(), &dev, nullptr), kPrnDevOk);
  dev.EMFSpool = 1;
  ASSERT_EQ(PrnDev_SetDevOption(session.printer(), &dev), kPrnDevOk);
  b = open(false);
  EXPECT_FALSE(b.checked || b.enabled || b.comboEnabled);
  EXPECT_TRUE(b.icon);
  EXPECT_EQ(+out->oemDev.bChkBlankRatio, 0);
}

// On every sample model the blank check's information icon shows only
// beside its check box: a model without the blank check shows neither.
TEST_F(OtherPage, BlankCheckIconOnlyBesideItsCheckBox) {
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    DocSheetSession session(model);
    ASSERT_TRUE(session.ready());
    auto out = std::make_unique<DocDMode>();
    bool icon = false, box = false;
    session.Run(S::kOther, out.get(), [&](HWND, HWND page) {
      icon = IsWindowVisible(GetDlgItem(page, kBlankIcon)) != 0;
      box = IsWindowVisible(GetDlgItem(page, kBlank)) != 0;
      vx::ui::Press(IDCANCEL)(GetParent(page));
    });
    EXPECT_TRUE(box || !icon) << vx::ToUtf8(model);
  }
}

// Wherever the page shows "Use Device Engine for User Authentication", the
// model's device can be set up so that the box can be ticked: it applies to
// a device that authenticates both itself and through a server.
TEST_F(OtherPage, EngineAuthenticationShowsOnlyWhereTheDeviceCanUseIt) {
  int shown = 0;
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    SCOPED_TRACE(vx::ToUtf8(model));
    DocSheetSession session(model);
    ASSERT_TRUE(session.ready());
    auto out = std::make_unique<DocDMode>();
    auto state = [&](bool* visible, bool* enabled) {
      session.Run(S::kOther, out.get(), [&](HWND, HWND page) {
        *visible = IsWindowVisible(GetDlgItem(page, kEngine)) != 0;
        *enabled = S::Enabled(page, kEngine);
      });
    };
    bool visible = false, enabled = false;
    state(&visible, &enabled);
    if (!visible) continue;
    ++shown;
    bool usable = false;
    for (const char16_t* choice : {u"Device and Server", u"Device and Interim Server"}) {
      if (!session.SetDeviceOption(u"User Authentication", choice)) continue;
      state(&visible, &enabled);
      usable = usable || (visible && enabled);
    }
    EXPECT_TRUE(usable) << "the box shows, but no setting of the device's User Authentication lets it be ticked";
  }
  EXPECT_GT(shown, 0);
}

// The Version button opens the Version dialog with the driver's texts.
TEST_F(OtherPage, VersionButtonOpensTheVersionDialog) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  std::u16string name, product, block;
  session.Run(S::kOther, out.get(), [&](HWND, HWND page) {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                            name = S::Text(dialog, 1225);
                            product = S::Text(dialog, 1170);
                            block = S::Text(dialog, 2227);
                          }),
                          vx::ui::Press(2265)});
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kVersion)));
  });
  EXPECT_EQ(name, u"VX-C Series");
  EXPECT_EQ(product.rfind(u"Driver Version ", 0), 0u);
  EXPECT_NE(block.find(u"Core\t: 2.06.40-0.12"), std::u16string::npos);
  EXPECT_NE(block.find(u"Sub-version\t: 1.0.0"), std::u16string::npos);
}

// The VX-C5040, whose device signs users in at the engine and an interim
// server, with the page's engine box and the rule that a missing user name
// is the logon name.
void EngineSignInModel(const std::u16string &dir) {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const std::string group = "group switches-c5040\n  node \"FeatureSetting\"\n    pairtable\n";
  const size_t at = source.find(group);
  ASSERT_NE(at, std::string::npos);
  source.insert(at + group.size(),
                "      - pair key=\"UserAuthentic_UseEngine\" value=\"TYPE2\"\n"
                "      - pair key=\"UseDefaultLoginUserName\" value=\"Enable\"\n");
  const qmdc::Bytes qmd = qmdc::CompileText(source);
  ASSERT_FALSE(qmd.empty());
  const std::string folder = vx::LinuxPath(dir);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
      .write(reinterpret_cast<const char *>(qmd.data()), std::streamsize(qmd.size()));
}

// Checking the engine box where the device signs in at the engine and an
// interim server loads the user's stored identity again for the engine
// path: without a stored user name that path takes the logon name, which
// the interim server's path left out when the sheet opened.
TEST_F(OtherPage, EngineSignInLoadsTheStoredIdentityAgain) {
  DocSheetSession session(u"VX-C5040", EngineSignInModel);
  ASSERT_TRUE(session.ready());
  DevOption dev{};
  ASSERT_EQ(PrnDev_GetDevOption(session.printer(), &dev, nullptr), kPrnDevOk);
  dev.nOptionChoice[5] = 5;  // "DevUserAuthentication": "DevUserAuthentic_EngineandISV"
  ASSERT_EQ(PrnDev_SetDevOption(session.printer(), &dev), kPrnDevOk);
  auto out = std::make_unique<DocDMode>();
  session.Run(S::kOther, out.get(), [](HWND, HWND) {});  // makes the user's printer key
  SetUserValue(u"AuthUseEngine", 0);
  WCHAR logon[81] = {};
  DWORD chars = 81;
  ASSERT_TRUE(GetUserNameW(logon, &chars));
  ASSERT_NE(logon[0], 0);

  std::u16string before = u"?", after;
  bool usable = false;
  session.Run(S::kOther, out.get(), [&](HWND sheet, HWND page) {
    const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
    ASSERT_FALSE(S::Checked(page, kEngine));
    usable = S::Enabled(page, kEngine);
    before = Sheet_GetPrivateDevMode(context)->szUserNameW;
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kEngine)));
    after = Sheet_GetPrivateDevMode(context)->szUserNameW;
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_TRUE(usable);
  EXPECT_EQ(before, u"");
  EXPECT_EQ(after, std::u16string(logon));
  EXPECT_EQ(std::u16string(out->oemDev.szUserNameW), std::u16string(logon));
  EXPECT_EQ(UserValue(u"AuthUseEngine"), 1u);
}

// Every control of the page with the model's texts; the picture is written
// for a look when VX_SHOT_DIR names a folder.
TEST_F(OtherPage, ShowsTheModelsTexts) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  std::u16string excel, engine, blank, version;
  bool engineShown = false, emailShown = false;
  session.Run(S::kOther, out.get(), [&](HWND sheet, HWND page) {
    excel = S::Text(page, kExcel);
    engine = S::Text(page, kEngine);
    blank = S::Text(page, kBlank);
    version = S::Text(page, kVersion);
    engineShown = IsWindowVisible(GetDlgItem(page, kEngine));
    emailShown = IsWindowVisible(GetDlgItem(page, kEmail));
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/other.png"));
    }
  });
  EXPECT_EQ(excel, u"Spreadsheet Job Control");
  EXPECT_EQ(engine, u"Use Device Engine for User Authentication");
  EXPECT_EQ(blank, u"Blank Page Check");
  EXPECT_EQ(version, u"Version...");
  // The VX-C4030's device signs users in either itself or through a server,
  // never both, so the engine box is not offered there.
  EXPECT_TRUE(!engineShown && emailShown);
}

}  // namespace

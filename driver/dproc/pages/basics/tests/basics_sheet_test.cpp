// The Basics page in the document sheet of a sample printer, opened the way
// an application opens it and answered by a script as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commctrl.h"
#include "doc_sheet_session.h"
#include "prsht.h"
#include "qmdc/qmdc.h"
#include "records/devmode.h"
#include "sample_printer.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

constexpr int kBasicsTab = 1;  // My Tab comes first

class BasicsSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(name_);
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
    env_.reset();
  }

  // Opens the document sheet on the Basics page and runs `user` with the
  // page; answers DocumentPropertiesW's result.
  LONG Session(DocDMode *out, std::function<void(HWND sheet, HWND page)> user, DWORD extra = 0) {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      ASSERT_TRUE(vx::ui::ClickTab(tab, kBasicsTab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      ASSERT_NE(page, nullptr);
      user(sheet, page);
    })});
    std::memset(out, 0xCD, sizeof *out);
    return DocumentPropertiesW(nullptr, printer_, name_.data(), &out->dmPublic, nullptr,
                               DM_IN_PROMPT | DM_OUT_BUFFER | extra);
  }

  static std::u16string Text(HWND page, int id) {
    WCHAR t[256] = {};
    GetDlgItemTextW(page, id, t, 256);
    return t;
  }
  static std::u16string ComboText(HWND page, int id) {
    HWND combo = GetDlgItem(page, id);
    const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    WCHAR t[128] = {};
    if (sel >= 0) SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(t));
    return t;
  }
  static int FindItem(HWND page, int id, const char16_t *text) {
    return static_cast<int>(SendDlgItemMessageW(page, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text)));
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  std::u16string name_ = u"Office";
};

TEST_F(BasicsSheet, ShowsTheModelsTextsRangesAndCurrentSettings) {
  auto out = std::make_unique<DocDMode>();
  std::u16string zoomGroup, copiesRange, tray, media, copiesLimit;
  bool portrait = false, collateShown = false;
  int trays = 0;
  const LONG r = Session(out.get(), [&](HWND sheet, HWND page) {
    zoomGroup = Text(page, 1178);
    copiesRange = Text(page, 1126);
    tray = ComboText(page, 1006);
    media = ComboText(page, 1003);
    trays = static_cast<int>(SendDlgItemMessageW(page, 1006, CB_GETCOUNT, 0, 0));
    portrait = IsDlgButtonChecked(page, 1020) == BST_CHECKED;
    collateShown = IsWindowVisible(GetDlgItem(page, 1014)) != 0;
    copiesLimit = Text(page, 1011);
    // A picture of the page to look at.
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/basics.png"));
    }
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(zoomGroup, u"Zoom [25-400%]");
  EXPECT_EQ(copiesRange, u"[1 to 9999]");
  EXPECT_EQ(tray, u"Auto");
  EXPECT_EQ(trays, 7);
  EXPECT_EQ(media, u"Plain Paper");
  EXPECT_TRUE(portrait);
  EXPECT_TRUE(collateShown);
  EXPECT_EQ(copiesLimit, u"1");
}

// Landscape, 4 copies and tray 2 come back in the output DEVMODE, in the
// public and the private part; Cancel leaves the output buffer untouched.
using vx::test::DocSheetSession;

enum : int {
  kZoomAuto = 1227, kZoomManual = 1228, kMediaType = 1003, kPaperSettings = 1898, kStaple = 1026, kTransparency = 260,
};

// Several pages per sheet print scaled to fit.  With N-up off both zoom
// choices stay open; with 4 pages per sheet Manual does not hold: greyed
// with Auto where the model's rule greys Auto, otherwise announced and taken
// back, so the sheet shows, and keeps, the zoom that prints.
TEST(BasicsZoom, AutoWhileSeveralPagesShareASheet) {
  for (const char16_t *model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    SCOPED_TRACE(vx::ToUtf8(model));
    vx::ui::ResetScript();
    DocSheetSession session(model);
    ASSERT_TRUE(session.ready());
    for (const bool nup : {false, true}) {
      SCOPED_TRACE(nup ? "4 pages per sheet" : "1 page per sheet");
      auto in = session.Defaults();
      in->oemDev.bNup = nup;
      in->oemDev.nNup = nup ? 2 : 1;
      OEMDev_SetChecksum(&in->oemDev);
      auto out = std::make_unique<DocDMode>();
      bool autoShown = false, manualShown = false;
      vx::ui::AnswerMessageBox(IDYES);
      session.Run(
          DocSheetSession::kBasics, out.get(),
          [&](HWND sheet, HWND page) {
            EXPECT_TRUE(DocSheetSession::Checked(page, kZoomAuto));
            if (!nup) {
              EXPECT_TRUE(DocSheetSession::Enabled(page, kZoomAuto));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kZoomManual)));
              EXPECT_TRUE(DocSheetSession::Checked(page, kZoomManual));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kZoomAuto))) << "Auto comes back without Defaults";
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kZoomManual)));
            } else {
              // Auto greyed by the model's rule greys Manual with it; where
              // Auto stays open, Manual is announced and taken back.
              if (!DocSheetSession::Enabled(page, kZoomAuto)) {
                EXPECT_FALSE(DocSheetSession::Enabled(page, kZoomManual));
              } else {
                ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kZoomManual)));
                vx::ui::Type(GetDlgItem(page, 1033), u"150");
              }
            }
            autoShown = DocSheetSession::Checked(page, kZoomAuto);
            manualShown = DocSheetSession::Checked(page, kZoomManual);
            vx::ui::Press(IDOK)(sheet);
          },
          in.get());
      EXPECT_EQ(autoShown, nup);
      EXPECT_NE(manualShown, nup);
      EXPECT_EQ(out->oemDev.bScaleAuto, nup ? 1 : 0) << "what is shown is what is kept";
      vx::ui::ResetScript();
    }
  }
}

// Staple and a media type that cannot be stapled never leave the sheet
// together, whichever the user chooses first: transparencies chosen in
// Paper Settings after stapling turn stapling off (the change is
// announced), and stapling transparencies is refused.
TEST(BasicsMediaAndStaple, TheModelsRuleHoldsInEitherOrder) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));
  for (const bool stapleFirst : {true, false}) {
    SCOPED_TRACE(stapleFirst ? "staple, then transparency" : "transparency, then staple");
    vx::ui::ResetScript();
    // Yes to every question (stapled sets are also collated).
    for (int i = 0; i < 3; ++i) vx::ui::AnswerMessageBox(IDYES);
    auto out = std::make_unique<DocDMode>();
    bool stapleShown = true;
    session.Run(DocSheetSession::kFinish, out.get(), [&](HWND sheet, HWND finish) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      auto staple = [&] {
        ASSERT_TRUE(vx::ui::ClickTab(tabs, DocSheetSession::kFinish));
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(finish, kStaple)));
      };
      auto transparency = [&] {
        ASSERT_TRUE(vx::ui::ClickTab(tabs, DocSheetSession::kBasics));
        HWND basics = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        bool chosen = false;
        vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
          chosen = DocSheetSession::PickText(dialog, kMediaType, u"Transparency");
          vx::ui::Press(IDOK)(dialog);
        })});
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(basics, kPaperSettings)));
        ASSERT_TRUE(chosen);
      };
      if (stapleFirst) {
        staple();
        ASSERT_TRUE(DocSheetSession::Checked(finish, kStaple));
        transparency();
      } else {
        transparency();
        staple();
      }
      ASSERT_TRUE(vx::ui::ClickTab(tabs, DocSheetSession::kFinish));
      stapleShown = DocSheetSession::Checked(finish, kStaple);
      vx::ui::Press(IDOK)(sheet);
    });
    EXPECT_FALSE(stapleShown);
    EXPECT_EQ(out->oemDev.bStaple, 0);
    EXPECT_EQ(+out->oemDev.PTInfoAuto.nPaperType2, kTransparency) << "the automatic tray's paper type";  // packed: by value
    ASSERT_FALSE(vx::ui::MessageBoxes().empty()) << "the user is told";
    const std::u16string told = vx::ui::MessageBoxes().back().text;
    EXPECT_NE(told.find(stapleFirst ? u"Staple is turned off" : u"cannot be stapled"), std::u16string::npos)
        << vx::ToUtf8(told);
  }
  vx::ui::ResetScript();
}

TEST_F(BasicsSheet, OkGivesBackTheScriptedSettingsAndCancelTouchesNothing) {
  auto out = std::make_unique<DocDMode>();
  const LONG r = Session(out.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1023)));
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, 1011), u"4"));
    const int tray2 = FindItem(page, 1006, u"Tray 2");
    ASSERT_GE(tray2, 0);
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, 1006), tray2));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(out->dmPublic.dmOrientation, 2);
  EXPECT_EQ(out->dmPublic.dmCopies, 4);
  EXPECT_EQ(out->dmPublic.dmDefaultSource, 258);
  EXPECT_EQ(out->oemDev.nOrientation, 2);
  EXPECT_EQ(out->oemDev.nCopies, 4);
  EXPECT_EQ(out->oemDev.nDefaultSource, 258);

  auto cancelled = std::make_unique<DocDMode>();
  const LONG c = Session(cancelled.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1023)));
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_EQ(c, IDCANCEL);
  const auto *bytes = reinterpret_cast<const unsigned char *>(cancelled.get());
  size_t touched = 0;
  for (size_t i = 0; i < sizeof *cancelled; ++i) touched += bytes[i] != 0xCD;
  EXPECT_EQ(touched, 0u);
}

// A sheet that may not change settings shows the page's settings disabled,
// and they stay so after a state update.
TEST_F(BasicsSheet, AReadOnlySheetDisablesThePagesSettings) {
  static const int kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1001, 1000, 1036, 1040,
                                  1063, 1020, 1023, 1005, 1003, 1008, 1006, 1064, 1011, 1012, 1126,
                                  1014, 1018, 1178, 1227, 1228, 1033, 1206, 1067, 1136, 1138, 1032};
  static_assert(std::size(kReadOnly) == 33);
  auto out = std::make_unique<DocDMode>();
  std::string enabled;
  Session(
      out.get(),
      [&](HWND sheet, HWND page) {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1133, BN_CLICKED), 0);  // a state update
        for (int id : kReadOnly)
          if (GetDlgItem(page, id) && IsWindowEnabled(GetDlgItem(page, id))) enabled += std::to_string(id) + " ";
        vx::ui::Press(IDCANCEL)(sheet);
      },
      DM_NOPERMISSION);
  EXPECT_EQ(enabled, "");
}

// Default puts back what the user changed on the page.
TEST_F(BasicsSheet, DefaultPutsTheChangedSettingsBack) {
  auto out = std::make_unique<DocDMode>();
  bool portraitShown = false;
  std::u16string copiesShown;
  const LONG r = Session(out.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1023)));
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, 1011), u"7"));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1014)));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1032)));
    portraitShown = IsDlgButtonChecked(page, 1020) == BST_CHECKED;
    copiesShown = Text(page, 1011);
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_TRUE(portraitShown);
  EXPECT_EQ(copiesShown, u"1");
  EXPECT_EQ(out->dmPublic.dmOrientation, 1);
  EXPECT_EQ(out->oemDev.nOrientation, 1);
  EXPECT_EQ(out->oemDev.nCopies, 1);
  EXPECT_EQ(out->dmPublic.dmCopies, 1);
  EXPECT_EQ(out->oemDev.bCollate, 1);
}

// A chosen original size comes back as the paper of the output DEVMODE,
// with the size the settings derive from it.
TEST_F(BasicsSheet, AChosenOriginalSizeIsTheJobsPaper) {
  auto out = std::make_unique<DocDMode>();
  int32_t chosen = 0;
  int sizes = 0;
  const LONG r = Session(out.get(), [&](HWND sheet, HWND page) {
    HWND combo = GetDlgItem(page, 1000);
    sizes = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    const int current = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    ASSERT_GE(current, 0);
    const int other = current == 0 ? 1 : 0;
    // The item data is the paper list entry: its option value is the paper id.
    const auto *entry = reinterpret_cast<const unsigned char *>(SendMessageW(combo, CB_GETITEMDATA, other, 0));
    ASSERT_NE(entry, nullptr);
    std::memcpy(&chosen, entry + 36, sizeof chosen);
    ASSERT_TRUE(vx::ui::Pick(combo, other));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_GT(sizes, 2);
  EXPECT_EQ(out->oemDev.nPaperSize, chosen);
  EXPECT_EQ(out->dmPublic.dmPaperSize, chosen);
  EXPECT_GT(out->oemDev.sizPaper.cx, 0);
  EXPECT_GT(out->oemDev.sizPaper.cy, 0);
}

// Leaving the page with a zoom the model does not allow names the model's
// range and keeps the page; typing alone shows nothing.
TEST_F(BasicsSheet, AZoomOutOfRangeKeepsThePageAndNamesTheRange) {
  auto out = std::make_unique<DocDMode>();
  HWND stayed = nullptr, basics = nullptr;
  size_t boxesWhileTyping = 0;
  const LONG r = Session(out.get(), [&](HWND sheet, HWND page) {
    basics = page;
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1228)));
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, 1033), u"500"));
    boxesWhileTyping = vx::ui::MessageBoxes().size();
    vx::ui::AnswerMessageBox(IDOK);
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    vx::ui::ClickTab(tab, kBasicsTab + 1);
    stayed = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    vx::ui::Type(GetDlgItem(page, 1033), u"150");
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(boxesWhileTyping, 0u);
  EXPECT_EQ(stayed, basics);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const auto &box = vx::ui::MessageBoxes()[0];
  EXPECT_EQ(box.caption, u"Settings");
  EXPECT_EQ(box.text, u"The value entered is not valid. Enter a zoom between 25 and 400 percent.");
  EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(out->oemDev.bScaleAuto, 0);
  EXPECT_EQ(out->oemDev.nScale, 150);
}

// With per-tray paper settings and a tray other than the automatic one the
// paper-type balloon shows beside the tray, and a picture of the whole
// sheet shows it.
TEST_F(BasicsSheet, TheTraysPaperTypeBalloonShowsInThePictureOfTheSheet) {
  env_.reset();
  env_ = std::make_unique<vx::test::SamplePrinters>(u"VX-C4030", [](const std::u16string &driverDir) {
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/models/series-c/VORDEX_D.qmds", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string detail = "      - pair key=\"MediaTypeDetail\" value=\"Enable\"\n";
    for (size_t at = text.find(detail); at != std::string::npos; at = text.find(detail, at + 2 * detail.size()))
      text.insert(at + detail.size(), "      - pair key=\"PaperSourceTraySetting\" value=\"Enable\"\n");
    const qmdc::Bytes bytes = qmdc::CompileText(text, "VORDEX_D");
    ASSERT_FALSE(bytes.empty());
    std::filesystem::create_directories(vx::LinuxPath(driverDir));
    std::ofstream(vx::LinuxPath(driverDir) + "/VORDEX_D.QMD", std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  });
  ASSERT_TRUE(env_->installed());
  printer_ = env_->Add(name_);
  ASSERT_NE(printer_, nullptr);
  auto out = std::make_unique<DocDMode>();
  bool autoHidden = false, shown = false;
  int painted = 0, area = 0;
  Session(out.get(), [&](HWND sheet, HWND page) {
    HWND balloon = GetDlgItem(page, 1108);
    autoHidden = !IsWindowVisible(balloon);
    const int tray2 = FindItem(page, 1006, u"Tray 2");
    ASSERT_GE(tray2, 0);
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, 1006), tray2));
    shown = IsWindowVisible(balloon) != 0;
    HBITMAP shot = vx::ui::PaintWindow(sheet);
    vx::gdi::Image picture;
    ASSERT_TRUE(shot && vx::gdi::Snapshot(shot, picture));
    RECT r{}, s{};
    GetWindowRect(balloon, &r);
    GetWindowRect(sheet, &s);
    OffsetRect(&r, -s.left, -s.top);
    // What differs from the page's face beside it is the balloon.
    const uint32_t face = picture.pixels[size_t(r.top) * picture.width + size_t(r.right + 3)];
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x, ++area) painted += picture.pixels[size_t(y) * picture.width + size_t(x)] != face;
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      EXPECT_TRUE(vx::gdi::WritePng(shot, std::string(dir) + "/basics-tray2.png"));
    }
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_TRUE(autoHidden);
  EXPECT_TRUE(shown);
  EXPECT_GT(area, 0);
  EXPECT_GT(painted, area / 4);
}

// Carbon copy needs a copy tray: choosing a paper tray while none is left
// switches carbon copy off, once, with its tray choice back at the
// defaults; with a copy tray it stays.
// The sheet opened from `in`: Tray 2 picked on Basics (a box that tells
// something answered OK), then OK.
LONG PickTray2(vx::test::DocSheetSession &session, const DocDMode &in, DocDMode *out) {
  vx::ui::AnswerMessageBox(IDOK);
  return session.Run(
      vx::test::DocSheetSession::kBasics, out,
      [&](HWND sheet, HWND page) {
        ASSERT_TRUE(vx::test::DocSheetSession::PickText(page, 1006, u"Tray 2"));
        vx::ui::Press(IDOK)(sheet);
      },
      &in);
}

TEST(BasicsCarbonCopy, ATrayChoiceWithoutCopyTraysSwitchesCarbonCopyOff) {
  for (const bool copyTray : {false, true}) {
    vx::ui::ResetScript();
    vx::test::DocSheetSession session;
    ASSERT_TRUE(session.ready());
    auto defaults = session.Defaults();
    auto in = session.Defaults();
    in->oemDev.CarbonCopyTBL.bCarbonCopy = 1;
    in->oemDev.CarbonCopyTBL.nCopyOrder = static_cast<SHORT>(defaults->oemDev.CarbonCopyTBL.nCopyOrder + 1);
    in->oemDev.CarbonCopyTBL.bCopyTray2 = copyTray ? 1 : 0;
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    ASSERT_EQ(PickTray2(session, *in, out.get()), IDOK) << copyTray;
    const auto &cc = out->oemDev.CarbonCopyTBL;
    if (copyTray) {
      EXPECT_TRUE(vx::ui::MessageBoxes().empty());
      EXPECT_EQ(+cc.bCarbonCopy, 1);
      EXPECT_EQ(+cc.nCopyOrder, +in->oemDev.CarbonCopyTBL.nCopyOrder);
      continue;
    }
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(+cc.bCarbonCopy, 0);
    EXPECT_EQ(+cc.nCopyOrder, +defaults->oemDev.CarbonCopyTBL.nCopyOrder);
    EXPECT_EQ(std::memcmp(&cc.bCopyTray1, &defaults->oemDev.CarbonCopyTBL.bCopyTray1, 7), 0);
  }
  vx::ui::ResetScript();
}

// Tray 2 does not feed long custom paper: the refusal says so in the
// model's words for that rule, not in another rule's.
TEST(BasicsTray, LongCustomPaperFromTray2IsRefusedInItsOwnWords) {
  vx::ui::ResetScript();
  vx::test::DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto in = session.Defaults();
  in->oemDev.nPaperSize = 256;
  in->oemDev.sizInUserDefPaperMM = {2100, 4500};  // longer than the standard custom sizes
  in->dmPublic.dmPaperSize = 256;
  in->dmPublic.dmPaperWidth = 2100;
  in->dmPublic.dmPaperLength = 4500;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  ASSERT_EQ(PickTray2(session, *in, out.get()), IDOK);
  EXPECT_NE(out->oemDev.nDefaultSource, 258);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const std::u16string told = vx::ui::MessageBoxes()[0].text;
  EXPECT_NE(told.find(u"bypass tray"), std::u16string::npos) << vx::ToUtf8(told);
  EXPECT_EQ(told.find(u"halftone"), std::u16string::npos) << vx::ToUtf8(told);
  vx::ui::ResetScript();
}

}  // namespace

// The header picture shows the sheet's page in its frame, and the icon
// panel gives each cell it draws a tooltip over the cell.
TEST_F(BasicsSheet, TheHeaderShowsThePreviewAndThePanelItsTips) {
  auto out = std::make_unique<DocDMode>();
  vx::gdi::Image shot;
  RECT header{}, panel{};
  std::vector<RECT> tips;
  const LONG r = Session(out.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(sheet), shot));
    RECT origin{};
    GetWindowRect(sheet, &origin);
    GetWindowRect(GetDlgItem(page, 1235), &header);
    OffsetRect(&header, -origin.left, -origin.top);
    GetWindowRect(GetDlgItem(page, 1123), &panel);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&panel), 2);
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      EXPECT_TRUE(vx::gdi::WritePng(shot, std::string(dir) + "/preview.png"));
    }
    // The panel's tools are rectangles of the page.
    for (HWND root : {static_cast<HWND>(nullptr), sheet, page}) {
      for (HWND w = FindWindowExW(root, nullptr, u"tooltips_class32", nullptr); w;
           w = FindWindowExW(root, w, u"tooltips_class32", nullptr)) {
        const int n = static_cast<int>(SendMessageW(w, TTM_GETTOOLCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          TOOLINFOW ti{};
          ti.cbSize = sizeof ti;
          const bool got = SendMessageW(w, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&ti));
          if (got && ti.hwnd == page && !(ti.uFlags & TTF_IDISHWND)) tips.push_back(ti.rect);
        }
      }
    }
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_EQ(r, IDCANCEL);
  ASSERT_GT(header.right - header.left, 40);
  ASSERT_LE(header.right, shot.width);
  ASSERT_LE(header.bottom, shot.height);
  // The frame's shadow runs along the top; inside, the page is drawn.
  auto at = [&](int x, int y) { return shot.pixels[static_cast<size_t>(y) * shot.width + x]; };
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const uint32_t shadowPixel = (GetRValue(shadow) << 16) | (GetGValue(shadow) << 8) | GetBValue(shadow);
  EXPECT_EQ(at((header.left + header.right) / 2, header.top), shadowPixel);
  std::set<uint32_t> colours;
  for (int y = header.top + 3; y < header.bottom - 3; ++y)
    for (int x = header.left + 3; x < header.right - 3; ++x) colours.insert(at(x, y));
  // Paper, ink, the two content marks and the hatched table at least.
  EXPECT_GE(colours.size(), 5u);
  EXPECT_TRUE(colours.count(0xFFFFFF));
  // The colour, cover and watermark cells are always drawn, each with its
  // tip over its cell inside the panel.
  int inPanel = 0;
  for (const RECT &t : tips)
    if (t.left >= panel.left && t.top >= panel.top && t.right <= panel.right && t.bottom <= panel.bottom &&
        t.right - t.left <= (panel.right - panel.left) / 5 + 1)
      ++inPanel;
  EXPECT_GE(inPanel, 3);
}

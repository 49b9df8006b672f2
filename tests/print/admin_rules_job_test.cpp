// Settings of the sample models that an administrator or the model itself
// lays down, made as a person makes them: on the printer sheet's Settings
// page (forced secure print, the fixed identity) and on the Quality page
// (image compression in grayscale).  Each is shown again when its sheet is
// opened once more, and the next job carries it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commctrl.h"
#include "one_page_job.h"
#include "prsht.h"
#include "pxl.h"
#include "records/devmode.h"
#include "records/prndev.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "sheet_pages.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

enum : int {
  kQuality = 105, kBasics = 100, kSettingsPage = 157,
  kSelectColor = 1833, kCompression = 1300, kOutputMethod = 1138,
  kSecurePrintSetting = 3308, kFixSecurePrint = 2583,
  kUserAuthSettings = 3314, kFixName = 3319, kFixPassword = 3320,
  kSecureId = 1424, kSecurePassword = 2027,
  kOther = 187, kEngine = 3550, kAuthentication = 2170, kUserName = 1874, kUserPassword = 2028,
};

using vx::test::ShowPage;

std::u16string Shown(HWND combo) {
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  WCHAR text[300] = {};
  if (at != CB_ERR && SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < 300)
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return text;
}

bool PickText(HWND combo, const char16_t* text) {
  const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  return at >= 0 && vx::ui::Pick(combo, static_cast<int>(at));
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// What a job carries: its PJL settings and the compression of its images.
struct Job : pxl::JobVisitor {
  std::vector<std::string> pjl;
  std::vector<int> imageCompression;
  void Line(size_t, std::string_view line) override { pjl.emplace_back(line); }
  bool Op(const pxl::Operator& o) override {
    if (o.code == pxl::op::ReadImage)
      if (const pxl::Value* v = o.Get(pxl::attr::CompressMode)) imageCompression.push_back(static_cast<int>((*v)[0]));
    return true;
  }
  bool Has(const std::string& start) const {
    for (const std::string& l : pjl)
      if (l.rfind(start, 0) == 0) return true;
    return false;
  }
};

Job Read(const std::vector<uint8_t>& bytes) {
  Job job;
  pxl::Error err;
  EXPECT_TRUE(!bytes.empty() && pxl::ScanJob(bytes, job, err)) << err.reason;
  return job;
}

class AdminRulesJob : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vx-admin-rules-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    vx::ui::ResetScript();
  }
  void TearDown() override {
    vx::ui::ResetScript();
    env_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A printer of `model` on the file port `file`; the administrator is the
  // one who opens its sheets.
  void Install(const std::u16string& model, const std::string& file) {
    env_.reset();
    env_ = std::make_unique<vx::test::SamplePrinters>(model);
    ASSERT_TRUE(env_->installed());
    out_ = (dir_ / file).string();
    ASSERT_NE(env_->Add(kPrinter, vx::WindowsPath(out_)), nullptr);
    vx::SetSysSetting("spooler.admins", "*");
    vx::SetSysSetting("user.admin", "enabled");
  }

  // Opens the document sheet (from `in` when given) on the page of template
  // `page`, runs `act` there and presses OK; answers what OK gave back.
  // `nested` answers the dialogs the sheet opens, in the order they open.
  std::unique_ptr<DocDMode> DocSheet(int page, const std::function<void(HWND)>& act, const DocDMode* in = nullptr,
                                     const std::vector<std::vector<vx::ui::Step>>& nested = {}) {
    auto out = std::make_unique<DocDMode>();
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND p = ShowPage(sheet, page);
      EXPECT_NE(p, nullptr) << "no page " << page;
      if (p) act(p);
      if (IsWindow(sheet)) vx::ui::Press(IDOK)(sheet);
    })});
    for (const std::vector<vx::ui::Step>& steps : nested) vx::ui::AnswerDialog(steps);
    std::u16string name = kPrinter;
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, name.data(), &out->dmPublic, in ? const_cast<DEVMODEW*>(&in->dmPublic) : nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0)),
              IDOK);
    ClosePrinter(h);
    return out;
  }

  // Opens the printer sheet on its Settings page, presses `button` there
  // and answers the dialog it opens with `steps`; the sheet is left with OK.
  void SettingsDialog(int button, std::vector<vx::ui::Step> steps) {
    bool clicked = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND page = ShowPage(sheet, kSettingsPage);
      EXPECT_NE(page, nullptr);
      clicked = page && vx::ui::Click(GetDlgItem(page, button));
      vx::ui::Press(IDOK)(sheet);
    })});
    vx::ui::AnswerDialog(std::move(steps));
    std::u16string name = kPrinter;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
    EXPECT_TRUE(PrinterProperties(nullptr, h));
    ClosePrinter(h);
    EXPECT_TRUE(clicked) << "button " << button;
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }

  // Sets the device option `option` to `choice` on the Configure page.
  void Configure(const std::u16string& option, const std::u16string& choice) {
    bool done = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND page = ShowPage(sheet, 156);
      HWND list = GetDlgItem(page, 1078), combo = GetDlgItem(page, 1081);
      const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int row = 0; row < rows && !done; ++row) {
        WCHAR text[200] = {};
        if (SendMessageW(list, LB_GETTEXTLEN, row, 0) >= 200) continue;
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        if (std::u16string(text).rfind(option + u"\t", 0) == 0 && vx::ui::Pick(list, row))
          done = PickText(combo, choice.c_str());
      }
      vx::ui::Press(done ? IDOK : IDCANCEL)(sheet);
    })});
    std::u16string name = kPrinter;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
    PrinterProperties(nullptr, h);
    ClosePrinter(h);
    vx::ui::ResetScript();
    ASSERT_TRUE(done) << vx::ToUtf8(option) << " = " << vx::ToUtf8(choice);
  }

  // One page with a photo (a 24-bit picture of soft gradients) printed with
  // `dm`; answers the job as a printer reads it.
  std::vector<uint8_t> PrintPhoto(const DocDMode* dm) {
    std::filesystem::remove(out_);
    constexpr int kSide = 96;
    std::vector<uint8_t> bits(kSide * kSide * 3);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        uint8_t* px = &bits[(y * kSide + x) * 3];
        px[0] = static_cast<uint8_t>(x * 2), px[1] = static_cast<uint8_t>(y * 2), px[2] = static_cast<uint8_t>(x + y);
      }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kSide;
    bi.bmiHeader.biHeight = -kSide;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, dm ? &dm->dmPublic : nullptr);
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    DOCINFOW di{sizeof(DOCINFOW), u"photo", nullptr, nullptr, 0};
    if (StartDocW(dc, &di) > 0) {
      StartPage(dc);
      StretchDIBits(dc, 200, 200, 1200, 1200, 0, 0, kSide, kSide, bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
      EndPage(dc);
      EndDoc(dc);
    }
    DeleteDC(dc);
    EXPECT_TRUE(vx::tools::WaitForPrinterQueue(kPrinter, 200, 50));
    return vx::test::ReadJobAsPrinter(out_);
  }

  static constexpr const char16_t* kPrinter = u"Admin Printer";
  std::unique_ptr<vx::test::SamplePrinters> env_;
  std::filesystem::path dir_;
  std::string out_;
};

// Image compression stays a choice in grayscale where the model says so
// (the VX-C5040 without the reduced size, the VX-C6050 with it), is shown
// again when the sheet is opened with what OK gave back, and a photo
// printed in grayscale goes out JPEG-compressed; the VX-C4030 closes the
// choice in grayscale.
TEST_F(AdminRulesJob, GrayscaleImageCompressionWhereTheModelKeepsIt) {
  struct Case {
    const char16_t* model;
    const char16_t* choice;  // null: the list is closed in grayscale
  } cases[] = {{u"VX-C5040", u"JPEG"}, {u"VX-C6050", u"Reduced Size"}, {u"VX-C4030", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.model));
    ASSERT_NO_FATAL_FAILURE(Install(c.model, "photo.prn"));
    bool open = false, offered = false;
    auto chosen = DocSheet(kQuality, [&](HWND page) {
      ASSERT_TRUE(PickText(GetDlgItem(page, kSelectColor), u"Gray Scale"));
      open = IsWindowVisible(GetDlgItem(page, kCompression)) && IsWindowEnabled(GetDlgItem(page, kCompression));
      if (open && c.choice) offered = PickText(GetDlgItem(page, kCompression), c.choice);
    });
    EXPECT_EQ(open, c.choice != nullptr);
    if (!c.choice) continue;
    ASSERT_TRUE(offered);
    EXPECT_EQ(chosen->oemDev.nColorMode, 1);
    std::u16string again;
    bool openAgain = false;
    auto kept = DocSheet(kQuality, [&](HWND page) {
      again = Shown(GetDlgItem(page, kCompression));
      openAgain = IsWindowEnabled(GetDlgItem(page, kCompression));
    }, chosen.get());
    EXPECT_EQ(again, c.choice);
    EXPECT_TRUE(openAgain);
    const Job job = Read(PrintPhoto(kept.get()));
    ASSERT_FALSE(job.imageCompression.empty()) << "the photo was not printed as an image";
    for (int m : job.imageCompression) EXPECT_EQ(m, 2) << "an image is not JPEG-compressed";
  }
}

// Forced secure print (VX-C5040), set by the administrator in Secure Print
// Setting on the printer sheet: the box is shown ticked when the dialog is
// opened again; the document sheet asks for the secure print ID when it
// opens and shows Secure Print; its job is held under that ID, and a job
// that asked for plain printing is held too.  Before the box is ticked
// nothing asks and jobs print at once.
TEST_F(AdminRulesJob, ForcedSecurePrintHoldsEveryJob) {
  ASSERT_NO_FATAL_FAILURE(Install(u"VX-C5040", "held.prn"));
  auto plain = std::make_unique<DocDMode>();
  {
    std::u16string name = kPrinter;
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, name.data(), &plain->dmPublic, nullptr, DM_OUT_BUFFER), IDOK);
    ClosePrinter(h);
    ASSERT_EQ(plain->oemDev.nOutputMethod, 0);
  }
  for (const bool forced : {false, true}) {
    SCOPED_TRACE(forced);
    SettingsDialog(kSecurePrintSetting, {vx::ui::SetCheck(kFixSecurePrint, forced), vx::ui::Press(IDOK)});
    bool ticked = !forced;
    SettingsDialog(kSecurePrintSetting,
                   {vx::ui::Do([&](HWND d) { ticked = Checked(d, kFixSecurePrint); }), vx::ui::Press(IDCANCEL)});
    EXPECT_EQ(ticked, forced);

    // The sheet asks for the ID as it opens, before its pages are shown.
    std::u16string method;
    if (forced) vx::ui::AnswerDialog({vx::ui::SetText(kSecureId, u"13572468"), vx::ui::Press(IDOK)});
    auto dm = DocSheet(kBasics, [&](HWND page) { method = Shown(GetDlgItem(page, kOutputMethod)); });
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u) << "the sheet did not ask for the ID";
    vx::ui::ResetScript();
    EXPECT_EQ(method, forced ? u"Secure Print" : u"Print");
    Job job = Read(PrintPhoto(dm.get()));
    EXPECT_EQ(job.Has("@PJL SET HOLD=STORE"), forced);
    EXPECT_EQ(job.Has("@PJL SET HOLDKEYID=\"13572468\""), forced);

    // A job that asked for plain printing: held too, under the ID the user
    // keeps or, when none is kept, the one the job asks for.
    if (forced) vx::ui::AnswerDialog({vx::ui::SetText(kSecureId, u"24681357"), vx::ui::Press(IDOK)});
    job = Read(PrintPhoto(plain.get()));
    if (!forced) {
      EXPECT_TRUE(vx::ui::Dialogs().empty());
    }
    vx::ui::ResetScript();
    EXPECT_EQ(job.Has("@PJL SET HOLD=STORE"), forced);
    EXPECT_EQ(job.Has("@PJL SET HOLDKEYID=\"13572468\"") || job.Has("@PJL SET HOLDKEYID=\"24681357\""), forced);
  }
}

// The fixed identity on the VX-C5040, whose device signs users in with its
// engine and an interim server: the administrator ticks both boxes of User
// Authentication Settings on the printer sheet, and they are shown ticked
// when it is opened again.  The user's own User Authentication dialog then
// keeps the name and password locked, and a job that brings its own user
// name goes out under the printer's default identity; with the boxes
// cleared, the default identity is not lent.
TEST_F(AdminRulesJob, FixedIdentityHoldsForEveryJob) {
  ASSERT_NO_FATAL_FAILURE(Install(u"VX-C5040", "fixed.prn"));
  ASSERT_NO_FATAL_FAILURE(Configure(u"User Authentication", u"Device and Interim Server"));
  ASSERT_NO_FATAL_FAILURE(Configure(u"Public User Access", u"Do Not Allow"));
  // The user has the device's engine sign them in.
  bool engine = false;
  DocSheet(kOther, [&](HWND page) {
    if (!Checked(page, kEngine)) vx::ui::Click(GetDlgItem(page, kEngine));
    engine = Checked(page, kEngine);
  });
  vx::ui::ResetScript();
  ASSERT_TRUE(engine) << "the Other page does not offer the device's engine";
  // The administrator's defaults name the fixed user; the job names its own.
  std::u16string name = kPrinter;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
  auto defaults = std::make_unique<DocDMode>();
  ASSERT_EQ(DocumentPropertiesW(nullptr, h, name.data(), &defaults->dmPublic, nullptr, DM_OUT_BUFFER), IDOK);
  auto job = std::make_unique<DocDMode>(*defaults);
  OEMDEV& fixed = defaults->oemDev;
  std::memset(fixed.szUserNameW, 0, sizeof fixed.szUserNameW);
  std::memcpy(fixed.szUserNameW, u"front.desk", 20);
  OEMDev_SetChecksum(&fixed);
  ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"DefaultOEMDEV"), REG_BINARY, reinterpret_cast<BYTE*>(&fixed),
                            sizeof fixed),
            DWORD(ERROR_SUCCESS));
  ClosePrinter(h);
  job->oemDev.nUserType = 1;
  std::memset(job->oemDev.szUserNameW, 0, sizeof job->oemDev.szUserNameW);
  std::memcpy(job->oemDev.szUserNameW, u"mallory", 14);
  OEMDev_SetChecksum(&job->oemDev);

  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked);
    SettingsDialog(kUserAuthSettings,
                   {vx::ui::SetCheck(kFixName, locked), vx::ui::SetCheck(kFixPassword, locked), vx::ui::Press(IDOK)});
    bool nameTicked = !locked, passwordTicked = !locked;
    SettingsDialog(kUserAuthSettings, {vx::ui::Do([&](HWND d) {
                                         nameTicked = Checked(d, kFixName);
                                         passwordTicked = Checked(d, kFixPassword);
                                       }),
                                       vx::ui::Press(IDCANCEL)});
    EXPECT_EQ(nameTicked, locked);
    EXPECT_EQ(passwordTicked, locked);

    bool nameOpen = locked, passwordOpen = locked;
    DocSheet(kBasics, [&](HWND page) {
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                              nameOpen = IsWindowEnabled(GetDlgItem(d, kUserName));
                              passwordOpen = IsWindowEnabled(GetDlgItem(d, kUserPassword));
                            }),
                            vx::ui::Press(IDCANCEL)});
      vx::ui::Click(GetDlgItem(page, kAuthentication));
    }, job.get());
    vx::ui::ResetScript();
    EXPECT_EQ(nameOpen, !locked);
    EXPECT_EQ(passwordOpen, !locked);

    const Job printed = Read(PrintPhoto(job.get()));
    std::string lines;
    for (const std::string& l : printed.pjl) lines += l + "\n";
    EXPECT_EQ(printed.Has("@PJL SET AUTHUSER=\"front.desk\""), locked) << lines;
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
}

}  // namespace

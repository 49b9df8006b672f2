// The device's own copy protect on a black-only model: what the second page
// of the tabbed editor sets (pattern or stamp, background pattern) and what
// its density dialogs set reaches the job, in black, and the dialogs show
// density without a colour choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "doc_sheet_session.h"
#include "one_page_job.h"
#include "records/devmode.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

using vx::test::DocSheetSession;

bool Has(const std::vector<uint8_t>& job, const std::string& text) {
  return std::search(job.begin(), job.end(), text.begin(), text.end()) != job.end();
}

// The editor's page that shows.
HWND ShownPage(HWND frame) {
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    WCHAR cls[16] = {};
    GetClassNameW(c, cls, 16);
    if (std::u16string(cls) == u"#32770" && IsWindowVisible(c)) return c;
  }
  return nullptr;
}

std::u16string Caption(HWND w) {
  WCHAR text[64] = {};
  GetWindowTextW(w, text, 64);
  return text;
}

struct Case {
  const char* what;
  int method;     // radio button of the copy-protect pattern or the stamp
  const char16_t* pattern;  // background pattern chosen, or none
  int button;     // opens the density dialog
  const char16_t* caption;
  int colour;     // the colour list the dialog hides
  int density;    // its density field
  const char16_t* typed;
  int contrast;   // its contrast field, or 0
  std::vector<std::string> job;
};

TEST(CopyProtectPages, SecondPageAndDensityDialogsReachTheJobInBlack) {
  const Case cases[] = {
      {"copy-protect pattern", 2147, u"Pattern 6", 2158, u"Pattern Density", 2092, 2095, u"1", 2101,
       {"CPCOMPOSITE=COPYPROTECT", "CPBACKPATTERN=6", "CPCOLOR=BLACK", "CPDENSITY=DENSITYD1", "CPCONTRAST=CONTRASTP2"}},
      {"stamp", 2148, nullptr, 2164, u"Stamp Density", 2105, 2109, u"-1", 0,
       {"CPCOMPOSITE=STAMP", "CPCOLOR=BLACK", "CPDENSITY=DENSITYL1"}},
  };
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vx-cp-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.prn").string();
  DocSheetSession session(u"VX-M4030", nullptr, vx::WindowsPath(out));
  ASSERT_TRUE(session.ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vx::ui::ResetScript();
    bool opened = false, hidden = false;
    std::u16string caption;
    auto got = std::make_unique<DocDMode>();
    session.Run(DocSheetSession::kStamp, got.get(), [&](HWND sheet, HWND page) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1164)));
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND frame) {
        if (!vx::ui::ClickTab(GetDlgItem(frame, 2125), 1)) return;
        HWND second = ShownPage(frame);
        if (!second || !vx::ui::Click(GetDlgItem(second, c.method))) return;
        if (c.pattern) {
          HWND list = GetDlgItem(second, 2155);
          const LRESULT at =
              SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.pattern));
          if (at < 0 || !vx::ui::Pick(list, static_cast<int>(at))) return;
        }
        vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
          opened = true;
          caption = Caption(d);
          hidden = !IsWindowVisible(GetDlgItem(d, c.colour));
          vx::ui::Type(GetDlgItem(d, c.density), c.typed);
          if (c.contrast) vx::ui::Type(GetDlgItem(d, c.contrast), u"2");
          vx::ui::Press(IDOK)(d);
        })});
        vx::ui::Click(GetDlgItem(second, c.button));
        vx::ui::Press(IDOK)(frame);
      })});
      vx::ui::Click(GetDlgItem(page, 1166));
      vx::ui::Press(IDOK)(sheet);
    });
    ASSERT_TRUE(opened) << "the density dialog did not open from the editor's second page";
    EXPECT_EQ(caption, c.caption);
    EXPECT_TRUE(hidden) << "a black-only model offers no colour";
    const std::vector<uint8_t> job = vx::test::PrintOnePageJob(session.name(), out, &got->dmPublic);
    for (const std::string& line : c.job) EXPECT_TRUE(Has(job, line)) << line;
  }
  vx::ui::ResetScript();
}

}  // namespace

// The copy-protect editors the sample models open from the Stamp/Composition
// page.  The device's own copy protect in the tabbed editor: what its second
// page sets (pattern or stamp, background pattern) and what its colour
// dialogs set reaches the job, in black on a black-only model, whose dialogs
// show density without a colour choice, and in the colour chosen on a
// colour model; the reduced second page of the smaller black-only model; and
// the simple dialog that takes the place of the editors on two colour models.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "doc_sheet_session.h"
#include "one_page_job.h"
#include "records/devmode.h"
#include "vx/paths.h"
#include "vx/text.h"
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

// Picks the item of a combo box that shows `text`; false when none does.
bool PickText(HWND combo, const char16_t* text) {
  const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  return at >= 0 && vx::ui::Pick(combo, static_cast<int>(at));
}

struct Case {
  const char* what;
  const char16_t* model;
  int method;     // radio button of the copy-protect pattern or the stamp
  const char16_t* pattern;  // background pattern chosen, or none
  int button;     // opens the colour dialog
  const char16_t* caption;
  int colour;     // the dialog's colour list: hidden on a black-only model
  const char16_t* chosen;   // the colour chosen there on a colour model
  int density;    // its density field
  const char16_t* typed;
  int contrast;   // its contrast field, or 0
  std::vector<std::string> job;
};

TEST(CopyProtectPages, SecondPageAndColourDialogsReachTheJob) {
  const Case cases[] = {
      {"copy-protect pattern, black only", u"VX-M4030", 2147, u"Pattern 6", 2158, u"Pattern Density", 2092, nullptr,
       2095, u"1", 2101,
       {"CPCOMPOSITE=COPYPROTECT", "CPBACKPATTERN=6", "CPCOLOR=BLACK", "CPDENSITY=DENSITYD1", "CPCONTRAST=CONTRASTP2"}},
      {"stamp, black only", u"VX-M4030", 2148, nullptr, 2164, u"Stamp Density", 2105, nullptr, 2109, u"-1", 0,
       {"CPCOMPOSITE=STAMP", "CPCOLOR=BLACK", "CPDENSITY=DENSITYL1"}},
      {"copy-protect pattern in colour", u"VX-C8070", 2147, u"Pattern 6", 2158, u"Pattern Color", 2092, u"Magenta",
       2095, u"1", 2101,
       {"CPCOMPOSITE=COPYPROTECT", "CPBACKPATTERN=6", "CPCOLOR=MAGENTA", "CPDENSITY=DENSITYD1",
        "CPCONTRAST=CONTRASTP2"}},
      {"stamp in colour", u"VX-C8070", 2148, nullptr, 2164, u"Stamp Color", 2105, u"Cyan", 2109, u"-1", 0,
       {"CPCOMPOSITE=STAMP", "CPCOLOR=CYAN", "CPDENSITY=DENSITYL1"}},
  };
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vx-cp-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.prn").string();
  std::unique_ptr<DocSheetSession> session;
  std::u16string model;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!session || model != c.model) {
      session.reset();
      session = std::make_unique<DocSheetSession>(c.model, nullptr, vx::WindowsPath(out));
      model = c.model;
    }
    ASSERT_TRUE(session->ready());
    vx::ui::ResetScript();
    bool opened = false, shown = false, chosen = false;
    std::u16string caption;
    auto got = std::make_unique<DocDMode>();
    session->Run(DocSheetSession::kStamp, got.get(), [&](HWND sheet, HWND page) {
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
          shown = IsWindowVisible(GetDlgItem(d, c.colour));
          chosen = c.chosen && PickText(GetDlgItem(d, c.colour), c.chosen);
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
    ASSERT_TRUE(opened) << "the colour dialog did not open from the editor's second page";
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(shown, c.chosen != nullptr) << "a colour model offers the colours, a black-only model none";
    if (c.chosen) {
      EXPECT_TRUE(chosen) << "the dialog does not offer the colour";
    }
    const std::vector<uint8_t> job = vx::test::PrintOnePageJob(session->name(), out, &got->dmPublic);
    for (const std::string& line : c.job) EXPECT_TRUE(Has(job, line)) << line;
  }
  vx::ui::ResetScript();
}

// The job's copy-protect lines, for a failure's message.
std::string CopyProtectLines(const std::vector<uint8_t>& job) {
  std::string out, line;
  for (uint8_t c : job) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (line.find("SET CP") != std::string::npos || line.find("COPYPROTECT") != std::string::npos) out += line + "\n";
    line.clear();
  }
  return out;
}

// Prints what the sheet keeps after `user` has run on the Stamp/Composition
// page of `model`.
std::vector<uint8_t> JobAfter(const char16_t* model, const std::function<void(HWND sheet, HWND page)>& user) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vx-cp-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.prn").string();
  DocSheetSession session(model, nullptr, vx::WindowsPath(out));
  if (!session.ready()) return {};
  vx::ui::ResetScript();
  auto got = std::make_unique<DocDMode>();
  session.Run(DocSheetSession::kStamp, got.get(), user);
  vx::ui::ResetScript();
  return vx::test::PrintOnePageJob(session.name(), out, &got->dmPublic);
}

// The smaller black-only model's editor has the reduced second page: the
// effect, the pile-up and the density, no method, pattern or stamp.  What
// it offers prints as itself.
TEST(CopyProtectPages, ReducedSecondPageReachesTheJob) {
  bool reduced = false, opened = false;
  const std::vector<uint8_t> job = JobAfter(u"VX-M3020", [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1164)));
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND frame) {
      if (!vx::ui::ClickTab(GetDlgItem(frame, 2125), 1)) return;
      HWND second = ShownPage(frame);
      if (!second) return;
      reduced = GetDlgItem(second, 2151) && GetDlgItem(second, 2153) && !GetDlgItem(second, 2147) &&
                !GetDlgItem(second, 2148) && !GetDlgItem(second, 2155) && !GetDlgItem(second, 2161);
      if (!PickText(GetDlgItem(second, 2151), u"Embossed background") ||
          !PickText(GetDlgItem(second, 2153), u"Back"))
        return;
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
        opened = true;
        vx::ui::Type(GetDlgItem(d, 2095), u"1");
        vx::ui::Press(IDOK)(d);
      })});
      vx::ui::Click(GetDlgItem(second, 2158));
      vx::ui::Press(IDOK)(frame);
    })});
    vx::ui::Click(GetDlgItem(page, 1166));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_TRUE(reduced) << "the editor's second page is not the reduced one";
  EXPECT_TRUE(opened) << "the density dialog did not open from the reduced page";
  for (const char* line : {"COPYPROTECT=ON", "CPCOMPOSITE=COPYPROTECT", "CPEFFECT=EFFECT2", "CPCOMPOSITION=COMPOSITION2",
                           "CPCOLOR=BLACK", "CPDENSITY=DENSITYD1"})
    EXPECT_TRUE(Has(job, line)) << line << " in\n" << CopyProtectLines(job);
}

// Two colour models open the simple dialog in place of the editors, one of
// them with the driver's mark on its dialog type: its stamp text and
// background pattern print as themselves.
TEST(CopyProtectPages, SimpleDialogReachesTheJob) {
  for (const char16_t* model : {u"VX-C6050", u"VX-C5040"}) {
    SCOPED_TRACE(vx::ToUtf8(model));
    bool simple = false;
    const std::vector<uint8_t> job = JobAfter(model, [&](HWND sheet, HWND page) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1164)));
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
        simple = !GetDlgItem(d, 2125) && GetDlgItem(d, 2129) && GetDlgItem(d, 2155);
        if (!PickText(GetDlgItem(d, 2129), u"Top Secret") || !PickText(GetDlgItem(d, 2155), u"Pattern 3")) return;
        vx::ui::Press(IDOK)(d);
      })});
      vx::ui::Click(GetDlgItem(page, 1166));
      vx::ui::Press(IDOK)(sheet);
    });
    EXPECT_TRUE(simple) << "the simple dialog did not open";
    for (const char* line : {"COPYPROTECT=ON", "CPPATTERNINDEX=\"7,", "CPBACKPATTERN=3"})
      EXPECT_TRUE(Has(job, line)) << line << " in\n" << CopyProtectLines(job);
  }
}

}  // namespace

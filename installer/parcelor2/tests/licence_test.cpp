// The licence list chosen by the system's language from EULA.ini, and the
// page bytes a licence text becomes.
#include <cstdio>
#include <filesystem>

#include "file/inst_file.h"
#include "licence/dlg_license.h"
#include "licence/eula.h"
#include "package_fixture.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "vx/web_browser.h"

namespace {

using Licence = PackageTest;

// The list is read once per system language from the same EULA.ini, so a change to the matching
// order shows in the names or in the initial selection. Primary language means the low ten bits of
// the code: 0x0409, 0x0809 and 0x0c09 all give 0x009, while 0x0401 and 0x0c01 both give 0x001.
TEST_F(Licence, ListAndChoiceFollowTheSystemLanguage) {
  // Entry 2 carries quotes and blanks around its values, which must be gone from the loaded name,
  // file and code. Entry 5 has an empty file name and must not be listed at all.
  Put(Path("EULA.ini"),
      "[Common]\r\nNum=5\r\nEula1=English (US)\r\nFile1=us.txt\r\nEulaCode1=0409\r\n"
      "Eula2=\" English (UK) \"\r\nFile2= uk.txt \r\nEulaCode2=\"0809\"\r\n"
      "Eula3=Japanese\r\nFile3=ja.txt\r\nEulaCode3=0411\r\n"
      "Eula4=Arabic\r\nFile4=ar.txt\r\nEulaCode4=0c01\r\n"
      "Eula5=No file\r\nFile5=\"\"\r\nEulaCode5=0407\r\n");
  // With system 0x0407 the code of entry 5 matches exactly, yet that entry has no file, so the
  // selection falls back to index 0. With 0x0c09 both English entries share the primary language
  // and index 1, the later one, wins.
  const struct {
    LANGID system;
    std::vector<std::string> names;
    int selected;
  } cases[] = {
      {0x0809, {"English (US)", "English (UK)", "Japanese"}, 1},  // exact
      {0x0c09, {"English (US)", "English (UK)", "Japanese"}, 1},  // the later primary match
      {0x0407, {"English (US)", "English (UK)", "Japanese"}, 0},  // none: the first
      {0x0401, {"Arabic"}, 0},                                    // only the Arabic group
  };
  for (const auto& c : cases) {
    const parcelor2::EulaList list = parcelor2::LoadEulaList(WinPath("EULA.ini"), c.system);
    std::vector<std::string> names;
    for (const auto& e : list.entries) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << std::hex << c.system;
    EXPECT_EQ(list.initialSelection, c.selected) << std::hex << c.system;
  }
  // The code stays text, so its leading zero is kept while its quotes are dropped.
  const parcelor2::EulaList uk = parcelor2::LoadEulaList(WinPath("EULA.ini"), 0x0809);
  EXPECT_EQ(uk.entries[1].file, "uk.txt");
  EXPECT_EQ(uk.entries[1].code, "0809");
  // No EULA.ini: nothing listed.
  EXPECT_TRUE(parcelor2::LoadEulaList(WinPath("none.ini"), 0x0409).entries.empty());
}

// The text must end up inside the textarea in the encoding it came in, with its markup characters
// escaped so that it cannot close the element.
TEST_F(Licence, PageBytesKeepTheTextAsText) {
  const std::string header =
      "<html><body style=\"margin:0px\" scroll=no><textarea style=\"width:100%; height:100%; border-width:0px; "
      "font-family:sans-serif\" readonly>\r\n";
  const std::string trailer = "\r\n</textarea></body></html>\r\n";
  // The sizes below build on these 136 characters: in a UTF-16 page the header takes 272 bytes,
  // and the 29 characters of the trailer take 58.
  ASSERT_EQ(header.size(), 136u);
  EXPECT_EQ(parcelor2::WrapLicenceHtml("Terms & use"), header + "Terms &amp; use" + trailer);
  EXPECT_EQ(parcelor2::WrapLicenceHtml("</textarea><script>x</script>"),
            header + "&lt;/textarea&gt;&lt;script&gt;x&lt;/script&gt;" + trailer);
  // Widens ASCII to UTF-16 little-endian by putting a zero byte after each character; it does not
  // suit other characters, which is why the kana is given as raw bytes.
  auto wide = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += c, out += '\0';
    return out;
  };
  // The explicit length 2 belongs to the byte order mark, which must move to the front of the page
  // and not stay in the middle of it.
  const std::string utf16 = std::string("\xFF\xFE", 2) + wide("A<") + std::string("\x42\x30", 2);  // A < and a kana
  const std::string page = parcelor2::WrapLicenceHtml(utf16);
  EXPECT_EQ(page, std::string("\xFF\xFE", 2) + wide(header) + wide("A&lt;") + std::string("\x42\x30", 2) + wide(trailer));
  // Mark 2, header 272, A 2, the four characters of &lt; 8, kana 2 and trailer 58 make 344 bytes.
  EXPECT_EQ(page.size(), 2 + 272 + 2 + 8 + 2 + 58u);
}

TEST_F(Licence, PageIsWrittenToTheTemporaryFolder) {
  // The length 6 is needed because the text holds zero bytes; without it the string would end
  // after the H.
  Put(Path("uk.txt"), std::string("\xFF\xFEH\0i\0", 6));
  std::string shown;
  ASSERT_TRUE(parcelor2::WriteLicencePage(WinPath("uk.txt"), shown));
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string expected = temp;
  if (expected.back() != '\\') expected += "\\";
  EXPECT_EQ(shown, expected + "BWUPLIC.htm");
  std::string bytes;
  ASSERT_TRUE(inst::ReadWholeFile(shown.c_str(), bytes));
  // The first character after the mark is the header's opening bracket in two bytes, so the
  // wrapper was widened to match the text.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
  // The two letters take 4 bytes and need no escaping, which gives 336 in all.
  EXPECT_EQ(bytes.size(), 2 + 272 + 4 + 58u);
  // A licence file that cannot be read shows nothing.
  EXPECT_FALSE(parcelor2::WriteLicencePage(WinPath("missing.txt"), shown));
}

}  // namespace

namespace {

namespace ui = vx::ui;

// The licence dialog over a folder of two licences: an ANSI one whose text
// holds markup, and a UTF-16 one.
class LicenceDialog : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    ui::ResetScript();
    // The plain licence is the system language's own; the wide one only
    // shares its primary language, so the plain one is shown first.
    const LANGID system = GetSystemDefaultLangID();
    char code[8], sibling[8];
    std::snprintf(code, sizeof code, "%04x", system);
    // Flipping bit 10 changes the sublanguage and leaves the primary language alone: 0x0409
    // becomes 0x0009. Were both entries only primary matches, the later one, Wide, would be
    // selected first.
    std::snprintf(sibling, sizeof sibling, "%04x", system ^ 0x0400);
    Put(Path("eula/EULA.ini"), std::string("[Common]\r\nNum=2\r\nEula1=Plain\r\nFile1=plain.txt\r\nEulaCode1=") + code +
                                   "\r\nEula2=Wide\r\nFile2=wide.txt\r\nEulaCode2=" + sibling + "\r\n");
    Put(Path("eula/plain.txt"), "Terms: use </textarea><script>alert(1)</script> & more.");
    std::string wide("\xFF\xFE", 2);
    for (char c : std::string("Wide terms.")) wide += c, wide += '\0';
    Put(Path("eula/wide.txt"), wide);
  }
  void TearDown() override {
    ui::ResetScript();
    PackageTest::TearDown();
  }
  // Uses EXPECT because a function that returns a value cannot hold an ASSERT; a failed query
  // therefore hands back an untouched state.
  static ui::BrowserState Browser(HWND d) {
    ui::BrowserState state;
    EXPECT_TRUE(ui::BrowserInfo(GetDlgItem(d, parcelor2::kIdcLicenceBrowser), &state));
    return state;
  }
  static std::string TempPage() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string path = temp;
    if (path.back() != '\\') path += '\\';
    return path + "BWUPLIC.htm";
  }
};

TEST_F(LicenceDialog, ShowsTheChosenTextAndAgrees) {
  ui::BrowserState first, second;
  // The answers are queued before DoModal, which returns only once the dialog has closed. The
  // browser's state is copied inside the steps, while its window still exists.
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      first = Browser(d);
                      std::filesystem::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(d);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/licence_132.png"));
                      ExpectStoredPicture(d, "licence_132");
                    }),
                    ui::Choose(parcelor2::kIdcLicenceList, 1),
                    ui::Do([&](HWND d) { second = Browser(d); }), ui::Press(IDOK)});
  parcelor2::DlgLicenseC dialog(nullptr, WinPath("eula"));
  EXPECT_EQ(dialog.DoModal(), 1);
  ASSERT_EQ(first.navigations.size(), 1u);
  EXPECT_EQ(vx::ToAnsi(first.navigations[0].url), TempPage());
  EXPECT_EQ(first.navigations[0].flags, 10);
  EXPECT_TRUE(first.silent);
  EXPECT_TRUE(first.offline);
  // The markup of the text is shown as text, not taken as the page's own.
  EXPECT_EQ(vx::ToAnsi(first.text), "Terms: use </textarea><script>alert(1)</script> & more.\r\n");
  // Navigations add up over the dialog's life: one for the opening page and one for the choice
  // from the list.
  ASSERT_EQ(second.navigations.size(), 2u);
  // The closing line break comes from the page's trailer. The one at the end of the header does
  // not show, since HTML drops a line break directly after the textarea tag.
  EXPECT_EQ(vx::ToAnsi(second.text), "Wide terms.\r\n");
  ASSERT_EQ(ui::Dialogs().size(), 1u);
  EXPECT_EQ(vx::ToAnsi(ui::Dialogs()[0].caption), "Driver Package - Software License Agreement");
}

TEST_F(LicenceDialog, DisagreeEscapeAndNoAnswerDecline) {
  const std::vector<std::vector<ui::Step>> answers = {
      {ui::Press(IDCANCEL)},
      {ui::Do([](HWND d) { ui::PressKey(GetDlgItem(d, IDOK), VK_ESCAPE); })},
  };
  for (const auto& steps : answers) {
    ui::AnswerDialog(steps);
    parcelor2::DlgLicenseC dialog(nullptr, WinPath("eula"));
    EXPECT_EQ(dialog.DoModal(), 2);
    // An unanswered dialog also returns 2, so only an empty queue proves that the scripted step
    // was what ended this one.
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
  }
  parcelor2::DlgLicenseC unanswered(nullptr, WinPath("eula"));
  EXPECT_EQ(unanswered.DoModal(), 2);
}

TEST_F(LicenceDialog, UnreadableTextKeepsThePageShown) {
  // EULA.ini still names the file, so the entry stays in the list and can be chosen.
  std::filesystem::remove(Path("eula/wide.txt"));
  ui::BrowserState after;
  ui::AnswerDialog({ui::Choose(parcelor2::kIdcLicenceList, 1), ui::Do([&](HWND d) { after = Browser(d); }),
                    ui::Press(IDOK)});
  parcelor2::DlgLicenseC dialog(nullptr, WinPath("eula"));
  EXPECT_EQ(dialog.DoModal(), 1);
  // The single navigation is the opening one; the failed choice must not add another.
  EXPECT_EQ(after.navigations.size(), 1u);
  EXPECT_EQ(vx::ToAnsi(after.text), "Terms: use </textarea><script>alert(1)</script> & more.\r\n");
}

}  // namespace

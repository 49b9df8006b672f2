// The licence list chosen by the system's language from EULA.ini, and the
// page bytes a licence text becomes.
#include "file/inst_file.h"
#include "licence/eula.h"
#include "package_fixture.h"

namespace {

using Licence = PackageTest;

TEST_F(Licence, ListAndChoiceFollowTheSystemLanguage) {
  Put(Path("EULA.ini"),
      "[Common]\r\nNum=5\r\nEula1=English (US)\r\nFile1=us.txt\r\nEulaCode1=0409\r\n"
      "Eula2=\" English (UK) \"\r\nFile2= uk.txt \r\nEulaCode2=\"0809\"\r\n"
      "Eula3=Japanese\r\nFile3=ja.txt\r\nEulaCode3=0411\r\n"
      "Eula4=Arabic\r\nFile4=ar.txt\r\nEulaCode4=0c01\r\n"
      "Eula5=No file\r\nFile5=\"\"\r\nEulaCode5=0407\r\n");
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
  const parcelor2::EulaList uk = parcelor2::LoadEulaList(WinPath("EULA.ini"), 0x0809);
  EXPECT_EQ(uk.entries[1].file, "uk.txt");
  EXPECT_EQ(uk.entries[1].code, "0809");
  // No EULA.ini: nothing listed.
  EXPECT_TRUE(parcelor2::LoadEulaList(WinPath("none.ini"), 0x0409).entries.empty());
}

TEST_F(Licence, PageBytesKeepTheTextAsText) {
  const std::string header =
      "<html><body style=\"margin:0px\" scroll=no><textarea style=\"width:100%; height:100%; border-width:0px; "
      "font-family:sans-serif\" readonly>\r\n";
  const std::string trailer = "\r\n</textarea></body></html>\r\n";
  ASSERT_EQ(header.size(), 136u);
  EXPECT_EQ(parcelor2::WrapLicenceHtml("Terms & use"), header + "Terms &amp; use" + trailer);
  EXPECT_EQ(parcelor2::WrapLicenceHtml("</textarea><script>x</script>"),
            header + "&lt;/textarea&gt;&lt;script&gt;x&lt;/script&gt;" + trailer);
  auto wide = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += c, out += '\0';
    return out;
  };
  const std::string utf16 = std::string("\xFF\xFE", 2) + wide("A<") + std::string("\x42\x30", 2);  // A < and a kana
  const std::string page = parcelor2::WrapLicenceHtml(utf16);
  EXPECT_EQ(page, std::string("\xFF\xFE", 2) + wide(header) + wide("A&lt;") + std::string("\x42\x30", 2) + wide(trailer));
  EXPECT_EQ(page.size(), 2 + 272 + 2 + 8 + 2 + 58u);
}

TEST_F(Licence, PageIsWrittenToTheTemporaryFolder) {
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
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
  EXPECT_EQ(bytes.size(), 2 + 272 + 4 + 58u);
  // A licence file that cannot be read shows nothing.
  EXPECT_FALSE(parcelor2::WriteLicencePage(WinPath("missing.txt"), shown));
}

}  // namespace

// The installer's command line: switch words in any case and with "/" or
// "-", the plain argument's two unescapings in order, the report window's
// first eight hexadecimal digits, repeated sub-DLLs and the later mode.
#include <gtest/gtest.h>

#include "cmdline.h"

namespace {

using setwright::SetwrightCmdLineInfoC;

SetwrightCmdLineInfoC Parse(std::vector<std::string> args) {
  SetwrightCmdLineInfoC info;
  info.ParseCommandLine(args);
  return info;
}

TEST(CommandLine, PlainArgumentUnescaping) {
  struct Case {
    std::string arg, name;
  } cases[] = {
      {"Office %dColor%d", "Office \"Color\""},
      {"50%%", "50%"},
      {"%%d", "%\""},  // %d is replaced first
      {"100%%%%", "100%%"},
      {"%z", "%z"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse({"/A", c.arg}).name, c.name) << c.arg;
  EXPECT_EQ(Parse({"first", "second"}).name, "second");
}

TEST(CommandLine, Switches) {
  struct Case {
    std::vector<std::string> args;
    int mode;
  } modes[] = {
      {{"-U"}, setwright::kModeUpdate}, {{"/u"}, setwright::kModeUpdate}, {{"/U"}, setwright::kModeUpdate},
      {{"/a", "/d"}, setwright::kModeDelete},  // the later mode wins
      {{"/S"}, setwright::kModeSettings},      {{"/Add"}, setwright::kModeNone},
      {{}, setwright::kModeNone},
  };
  for (const Case& c : modes) EXPECT_EQ(Parse(c.args).mode, c.mode);

  const SetwrightCmdLineInfoC info =
      Parse({"/S", "ZUDEROV_SettingImport", "/SDLL=VORDEX_U.DLL", "/ssdll=A.DLL", "-SSDLL=B.DLL", "/SPRT=\\AP%%1",
             "/SPATH=C:\\x y\\s.ini", "/log=C:\\l.txt", "/PARWND=0012ab34ff", "/mon=p2p", "/w", "/unknown=1"});
  EXPECT_EQ(info.mode, setwright::kModeSettings);
  EXPECT_EQ(info.name, "ZUDEROV_SettingImport");
  EXPECT_EQ(info.settingsDll, "VORDEX_U.DLL");
  EXPECT_EQ(info.settingsSubDlls, (std::vector<std::string>{"A.DLL", "B.DLL"}));
  EXPECT_EQ(info.printer, "\\AP%%1");  // decoded later, by the settings mode
  EXPECT_EQ(info.settingsPath, "C:\\x y\\s.ini");
  EXPECT_EQ(info.logPath, "C:\\l.txt");
  EXPECT_EQ(info.reportWindow, "0012ab34");
  EXPECT_EQ(info.monitorFlag, 1);
  EXPECT_EQ(info.parameterFile, 1);
  EXPECT_EQ(Parse({"/LOG=x"}).logPath, Parse({"/log=x"}).logPath);
  EXPECT_EQ(Parse({"/MON=P2PX"}).monitorFlag, 0);
  EXPECT_EQ(Parse({"/Wx"}).parameterFile, 0);
}

}  // namespace

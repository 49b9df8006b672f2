// The operation record: the file's order and defaults, numbered keys that
// close their gaps, enciphered passwords, folder names with the escape
// table, path completion and the settings-DLL names it accepts.
#include "ini/ini_file.h"
#include "inst_fixture.h"
#include "opr/opr_mang.h"
#include "vx/sysroot.h"

namespace {

using inst::OprMangC;

// Exercises the operation record from its escaped folder names up to whole records on disk. A
// record goes into a folder below the base, named by a kind letter (A for kind 0, T for kind 3),
// the escaped name and, unless the index is -1, that index. The tests check both sides of this:
// the raw bytes of QVoprCnf.ini, so that key order and line ends are fixed, and the fields that a
// second OprMangC reads back. Records written by hand show what reading does with gaps, bad values
// and absent keys.
class Opr : public InstTest {};

TEST_F(Opr, EscapeTable) {
  struct Case {
    std::string plain, escaped;
  } cases[] = {
      {"QX: \"A\" <B>", "QX%c %dA%d %lB%g"},
      {"a\\b/c:d*e?f\"g<h>i|j%k", "a%yb%sc%cd%ae%qf%dg%lh%gi%bj%%k"},
      {"Office 50%", "Office 50%%"},
      {"plain", "plain"},
  };
  // The table is run both ways, so the escapes must stay reversible. That is why a percent sign is
  // doubled: a name that itself contains "%c" would otherwise come back with a colon.
  for (const Case& c : cases) {
    EXPECT_EQ(inst::EscapeOperationName(c.plain), c.escaped);
    std::string back;
    inst::UnescapeOperationName(back, c.escaped);
    EXPECT_EQ(back, c.plain);
  }
  // A percent sign before another letter, or at the end, stays as it is.
  std::string out;
  inst::UnescapeOperationName(out, "x%zy%");
  EXPECT_EQ(out, "x%zy%");
}

TEST_F(Opr, EscapeKeepsDoubleByteCharacters) {
  // Which bytes are lead bytes depends on the system locale, so it is set before any name is
  // handled.
  ASSERT_TRUE(vx::SetSysSetting("locale.system", "ja-JP"));
  // 0x95 0x5C is one character whose trail byte is a backslash; 0x83 0x7C
  // one whose trail byte is a vertical bar.
  const std::string name = "\x95\x5C\x83\x7C|\\";
  // Only the last two bytes are characters of their own and become %b and %y. A walk byte by byte
  // would also escape the 0x5C and 0x7C inside the two characters and tear them apart.
  EXPECT_EQ(inst::EscapeOperationName(name), "\x95\x5C\x83\x7C%b%y");
  std::string back;
  inst::UnescapeOperationName(back, "\x95\x25\x83\x25y");  // lead bytes before '%' are not escapes
  EXPECT_EQ(back, "\x95\x25\x83\x25y");
  EXPECT_EQ(inst::MakeOperationPath("C:\\pkg", 0, name, "QVoprCnf.ini"), "C:\\pkg\\A\x95\x5C\x83\x7C%b%y\\QVoprCnf.ini");
}

TEST_F(Opr, HttpPrinterNames) {
  EXPECT_EQ(inst::MakeHttpPrinterName("\\\\http://srv:631\\P1", true), "P1 - http://srv:631");
  EXPECT_EQ(inst::MakeHttpPrinterName("\\\\http://srv:631\\P1", false), "P1");
  EXPECT_EQ(inst::MakeHttpPrinterName("\\\\server\\P1", true), "\\\\server\\P1");
  EXPECT_EQ(inst::MakeHttpPrinterName("\\\\httpserver", true), "\\\\httpserver");
}

TEST_F(Opr, WrittenRecordReadsBackWithItsFields) {
  OprMangC w;
  w.kind = 0;
  w.printerName = "Office: \"Colour\"";
  w.driverName = "VX-C Series";
  w.otherNames = {"Other A", "Other B"};
  w.useDriverInterface = 1;
  w.interfaceDllName = "VORDEX_U.DLL";
  // The empty middle name leaves a hole on purpose: the file gets keys 0 and 2 with no key 1, and
  // reading returns a list of two.
  w.subDllNames = {"SUB1.DLL", "", "SUB3.DLL"};
  w.defaultPrinter = 1;
  w.port = {1, "TCPIP", "IP_10.0.0.5"};
  w.userId = "u1";
  w.userPassword = "pass word";
  w.sectionPassword = "";
  w.portNumber = 515;
  // An index of -1 adds no number, so the folder is plain "AVX-C Series".
  w.folderIndex = -1;
  const std::string base = WinPath("");
  ASSERT_TRUE(w.WriteConfig(base));
  // The folder carries the escaped driver name.
  const std::string file = Path("AVX-C Series/QVoprCnf.ini");
  const std::string text = Bytes(file);
  // Position 0 ties the match to the start of the file. The printer name is stored as given, colon
  // and quotes included; the escapes belong to folder names only.
  EXPECT_EQ(text.find("[Operation]\r\nKind=0\r\n[Printer]\r\nName=Office: \"Colour\"\r\n"), 0u);
  EXPECT_NE(text.find("OtherName0=Other A\r\nOtherName1=Other B\r\nUseDriverInterface=1\r\n"
                      "InterfaceDLLName=VORDEX_U.DLL\r\nInterfaceSubDLLName0=SUB1.DLL\r\nInterfaceSubDLLName2=SUB3.DLL\r\n"
                      "[DriverFiles]"),
            std::string::npos);
  // Only the port number was set above. The other values are the record's defaults, which are
  // written out as well.
  EXPECT_NE(text.find("[TcpipSetting]\r\nProtocol=1\r\nSNMPcommunity=public\r\nLPRQUEUE=\r\nPortnum=515\r\n"
                      "SNMPenabled=1\r\nSNMPdevIndex=1\r\n"),
            std::string::npos);
  // The password is kept enciphered only; an empty one is not written.
  EXPECT_EQ(text.find("pass word"), std::string::npos);
  EXPECT_EQ(text.find("SectionPassword"), std::string::npos);
  std::string hex;
  // The nine characters of the password are stored as 32 hexadecimal digits, which is 16 bytes, so
  // the value is longer than the text it holds.
  inst::INIfileC::ReadStringFromFile(Win(file).c_str(), "AccountTrack", "UserPassword", "", hex);
  EXPECT_EQ(hex.size(), 32u);

  OprMangC r;
  // The name given here is the folder's name without its letter and must be unescaped. It finds
  // the record because WriteConfig named the folder by driverName.
  ASSERT_TRUE(r.ReadConfig(base, 0, "VX-C Series"));
  EXPECT_EQ(r.printerName, w.printerName);
  EXPECT_EQ(r.driverName, w.driverName);
  EXPECT_EQ(r.otherNames, w.otherNames);
  EXPECT_EQ(r.subDllNames, (std::vector<std::string>{"SUB1.DLL", "SUB3.DLL"}));
  EXPECT_EQ(r.userPassword, "pass word");
  EXPECT_EQ(r.sectionPassword, "");
  EXPECT_EQ(r.port.type, 1);
  EXPECT_EQ(r.port.name, "IP_10.0.0.5");
  EXPECT_EQ(r.portNumber, 515);
  EXPECT_EQ(r.defaultPrinter, 1);
  EXPECT_EQ(r.sameDriverFor2kXP, 1);
  // Reading leaves the file as it was.
  EXPECT_EQ(Bytes(file), text);
}

TEST_F(Opr, ReadKeepsDefaultsAndClosesGaps) {
  mkdir(Path("AP1").c_str(), 0755);
  const std::string original =
      "; written by hand\r\n[Operation]\r\nKind=0\r\n\r\n[Printer]\r\nName=P1\r\n[Driver]\r\nName=D\r\n"
      "OtherName1=second\r\nInterfaceSubDLLName0=A.DLL\r\nInterfaceSubDLLName2=C.DLL\r\n"
      "[AccountTrack]\r\nUserPassword=NOT-HEX\r\n[Port]\r\nPortType=abc\r\n";
  // The record has a second other name without a first, a password that is no hexadecimal text, a
  // port type that is no number and no TCP/IP section. None of these fails the read: lists close
  // up, the password becomes empty, the type 0, and absent keys keep their defaults.
  Put(Path("AP1/QVoprCnf.ini"), original);
  OprMangC r;
  ASSERT_TRUE(r.ReadConfig(WinPath(""), 0, "P1"));
  EXPECT_EQ(r.otherNames, (std::vector<std::string>{"second"}));
  EXPECT_EQ(r.subDllNames, (std::vector<std::string>{"A.DLL", "C.DLL"}));
  EXPECT_EQ(r.userPassword, "");
  EXPECT_EQ(r.port.type, 0);
  EXPECT_EQ(r.portNumber, 9100);
  EXPECT_EQ(r.protocol, 1);
  EXPECT_EQ(r.snmpCommunity, "public");
  EXPECT_EQ(r.snmpEnabled, 1);
  EXPECT_EQ(r.snmpDevIndex, 1);
  EXPECT_EQ(Bytes(Path("AP1/QVoprCnf.ini")), original);  // comments and blank lines kept
  // Written back, the sub-DLLs are numbered from 0 without gaps.
  r.driverName = "P1";
  // Reading took the driver name D from the file. With the name changed to P1 and no index, the
  // record goes back into AP1 instead of a new folder.
  r.folderIndex = -1;
  r.kind = 0;
  ASSERT_TRUE(r.WriteConfig(WinPath("")));
  EXPECT_NE(Bytes(Path("AP1/QVoprCnf.ini")).find("InterfaceSubDLLName0=A.DLL\r\nInterfaceSubDLLName1=C.DLL\r\n"),
            std::string::npos);

  OprMangC missing;
  EXPECT_FALSE(missing.ReadConfig(WinPath(""), 0, "nobody"));
}

TEST_F(Opr, ToolRecordsAndFolderIndex) {
  OprMangC t;
  t.kind = inst::kOprTool;
  t.toolName = "Setup tool";
  t.toolSetupFile = "D:\\media\\setup.exe";
  t.driverName = "D/1";
  // The driver name "D/1" becomes "D%s1" and the index follows it directly, so the folder is
  // TD%s13: the 1 belongs to the name and the 3 is the index.
  t.folderIndex = 3;
  ASSERT_TRUE(t.WriteConfig(WinPath("")));
  // The record folder is the escaped driver name with its index.
  EXPECT_EQ(Bytes(Path("TD%s13/QVoprCnf.ini")),
            "[Operation]\r\nKind=3\r\n[Tool]\r\nName=Setup tool\r\nSetupFile=D:\\media\\setup.exe\r\nSetupOption=\r\n"
            "Description=\r\n");
  // Success is 0 here, unlike WriteConfig. The record goes to the folder without the index, while
  // the object keeps its index of 3.
  EXPECT_EQ(t.WriteConfigNoIndex(WinPath("")), 0);
  EXPECT_EQ(Bytes(Path("TD%s1/QVoprCnf.ini")).substr(0, 20), "[Operation]\r\nKind=3\r");
  EXPECT_EQ(t.folderIndex, 3);

  mkdir(Path("TTool").c_str(), 0755);
  Put(Path("TTool/QVoprCnf.ini"), "[Operation]\r\nKind=3\r\n");
  OprMangC noTool;
  // The folder and the kind are right, but a tool record without its [Tool] section is refused.
  EXPECT_FALSE(noTool.ReadConfig(WinPath(""), 3, "Tool"));
}

TEST_F(Opr, FilePathsAreCompletedInTheOperationFolder) {
  OprMangC o;
  o.kind = 0;
  o.printerName = "P:1";
  o.windows98 = "x\\w98.inf";
  o.windows2000 = "anything";
  o.windowsXP = "xp\\keep.inf";
  o.windowsXPx64 = "y";
  o.propertyFile = "old\\props.ini";
  // For the Windows folders a text that isn't empty acts as a switch: "anything" turns into the
  // fixed Win_x86, while the empty windowsNT4 stays empty. Paths to files keep their last part and
  // get the operation folder before it.
  o.MakeFilePaths("C:\\pkg");
  EXPECT_EQ(o.windows98, "C:\\pkg\\AP%c1\\w98.inf");
  EXPECT_EQ(o.windows2000, "C:\\pkg\\AP%c1\\Win_x86");
  EXPECT_EQ(o.windowsXP, "xp\\keep.inf");  // the same-driver flag keeps it
  EXPECT_EQ(o.windowsXPx64, "C:\\pkg\\AP%c1\\Win_x64");
  EXPECT_EQ(o.propertyFile, "C:\\pkg\\AP%c1\\props.ini");
  EXPECT_EQ(o.propertyDataFile, "C:\\pkg\\AP%c1\\QVprtPrp.dat");
  EXPECT_EQ(o.windowsNT4, "");
  o.capture = 1;
  o.sameDriverFor2kXP = 0;
  // The second call works on the results of the first. With capture set, the property file takes
  // its fixed name; with the same-driver flag cleared, the XP path that was left alone before is
  // now completed.
  o.MakeFilePaths("C:\\pkg");
  EXPECT_EQ(o.propertyFile, "C:\\pkg\\AP%c1\\QVprtPrp.ini");
  EXPECT_EQ(o.windowsXP, "C:\\pkg\\AP%c1\\keep.inf");
}

TEST_F(Opr, SettingsDllNamesArePlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {{"VORDEX_U.DLL", true}, {"..\\VORDEX_U.DLL", false}, {"a/b.dll", false}, {"C:x.dll", false},
               {"", false},            {"..", false},             {"x..dll", true},  {"\"q\".dll", false},
               {"sub dir.dll", true}};
  // Separators, colons and quotes are refused, and so is ".." as a whole name, but two dots within
  // a name, as in "x..dll", are allowed.
  for (const Case& c : cases) EXPECT_EQ(inst::IsPlainFileName(c.name), c.plain) << c.name;
  // A record without a loaded DLL calls nothing and says so.
  OprMangC o;
  // The name climbs out of its folder, so no DLL is loaded, and the later call answers with a code
  // instead of reaching for an export.
  o.SetInterfaceDll(1, "..\\VORDEX_U.DLL", {});
  EXPECT_FALSE(o.HasInterfaceDll());
  EXPECT_EQ(o.CallSettingExport("P", "C:\\x"), inst::kSettingDllMissing);
  EXPECT_EQ(o.GetSettingErrorMsg(inst::kSettingDllMissing), "Not found DrvApi DLL");
}

}  // namespace

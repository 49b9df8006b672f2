// The package definition, its operation list and saved state, the run-as
// account file and the individual-settings table.
#include <sys/stat.h>

#include <filesystem>

#include "package/individual_settings.h"
#include "package/package_def.h"
#include "package/package_status.h"
#include "package_fixture.h"

namespace {

using Package = PackageTest;

// Kind=3 goes with the folder letter T, which PutOperation takes from position 3 of "AURT".
const char kToolRecord[] = "[Operation]\r\nKind=3\r\n[Tool]\r\nName=Setup Tool\r\nSetupFile=setup.exe\r\n";

// An entry is a kind letter, a blank or E for failed, a colon and the name. The short form without
// the blank is accepted too and reads back in the full form: "R:Old Driver" becomes "R :Old
// Driver".
TEST_F(Package, LoadResultsAndEntries) {
  PutOperation(inst::kOprTool, "Setup Tool", kToolRecord);
  // A bad entry stops the load with its own code, and the entries before it stay readable. The
  // lower-case kind gives 3, the missing colon 4 and the two-character entry 2. With Size=3 and
  // two entries, the absent third one counts as too short and also gives 2.
  const struct {
    std::vector<std::string> entries;
    int size;  // -1: the entries' number
    int result;
    std::vector<std::string> read;
  } cases[] = {
      {{"T :Setup Tool", "R:Old Driver"}, -1, 0, {"T :Setup Tool", "R :Old Driver"}},
      {{"T :Setup Tool", "a:Office"}, -1, 3, {"T :Setup Tool"}},
      {{"A-Office"}, -1, 4, {}},
      {{"AB"}, -1, 2, {}},
      {{"R :One", "R :Two"}, 3, 2, {"R :One", "R :Two"}},
      {{"RE:Failed one"}, -1, 0, {"RE:Failed one"}},
  };
  for (const auto& c : cases) {
    std::string text = "[Package]\r\nSize=" + std::to_string(c.size < 0 ? int(c.entries.size()) : c.size) +
                       "\r\n[Operations]\r\n";
    for (size_t i = 0; i < c.entries.size(); ++i) text += "Operation" + std::to_string(i) + "=" + c.entries[i] + "\r\n";
    Put(Path("p.pck"), text);
    // A new object for each case keeps entries of the case before from being counted.
    inst::PackageDefC p;
    EXPECT_EQ(p.Load(WinPath("p.pck")), c.result) << c.entries[0];
    ASSERT_EQ(p.GetOperationCount(), int(c.read.size())) << c.entries[0];
    for (size_t i = 0; i < c.read.size(); ++i) EXPECT_EQ(p.EntryText(int(i)), c.read[i]);
  }
  // The failure mark and the kind of each entry.
  inst::PackageDefC p;
  Put(Path("p.pck"), "[Package]\r\nSize=2\r\n[Operations]\r\nOperation0=RE:Gone\r\nOperation1=T :Setup Tool\r\n");
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  // The -1 values show that GetOperation really fills in both numbers.
  int kind = -1, failed = -1;
  std::string name;
  ASSERT_TRUE(p.GetOperation(0, &kind, &name, &failed));
  EXPECT_EQ(kind, inst::kOprDelete);
  EXPECT_EQ(name, "Gone");
  EXPECT_EQ(failed, 1);
  // Indexes run from 0, so 2 is just past the end of this package of two.
  EXPECT_FALSE(p.GetOperation(2, &kind, &name, &failed));
  // The lookup ignores case, and the record in the operation's folder supplies the setup file's
  // name.
  ASSERT_NE(p.FindOperation(inst::kOprTool, "setup tool"), nullptr);
  EXPECT_EQ(p.FindOperation(inst::kOprTool, "setup tool")->toolSetupFile, "setup.exe");

  // Missing file, a path without a folder.
  EXPECT_EQ(p.Load(WinPath("none.pck")), 1);
  // The file exists in the test folder, but a bare name is refused with its own code, 9, and not
  // reported as missing.
  EXPECT_EQ(p.Load("p.pck"), 9);
}

// A damaged definition is refused, never read as an empty package.
TEST_F(Package, DamagedDefinitionsAreRefused) {
  // This text would be a valid package of one entry in ANSI, so it is refused for its encoding
  // alone.
  std::u16string wide = u"[Package]\r\nSize=1\r\n[Operations]\r\nOperation0=R :Old\r\n";
  const std::string utf16 = "\xFF\xFE" + std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"random bytes", std::string("\x93\x0f\xa7[\x00\xfe=\x11Size\x80\n\x01\x9c", 15)},
      {"UTF-16 text", utf16},
      {"negative size", "[Package]\r\nSize=-5\r\n[Operations]\r\nOperation0=R :Old\r\n"},
      {"size in words", "[Package]\r\nSize=many\r\n[Operations]\r\nOperation0=R :Old\r\n"},
      {"no package section", "[Operations]\r\nOperation0=R :Old\r\n"},
      {"pipe", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed before the pipe case, since mkfifo fails when the name is already taken.
    std::filesystem::remove(Path("p.pck"));
    if (std::string(c.what) == "pipe")
      ASSERT_EQ(mkfifo(Path("p.pck").c_str(), 0644), 0);
    else
      Put(Path("p.pck"), c.bytes);
    // For the pipe, Load has to give up by itself: nothing ever writes to it, so a plain blocking
    // open or read would hang the test.
    inst::PackageDefC p;
    EXPECT_EQ(p.Load(WinPath("p.pck")), inst::kPackageDamaged);
    EXPECT_EQ(p.GetOperationCount(), 0);
  }
  // A definition that names no operation runs nothing: refused, but for the
  // one saved for the continuation after a restart with nothing left.
  const struct {
    const char* what;
    const char* text;
    int result;
  } silent[] = {
      {"size 0", "[Package]\r\nSize=0\r\n[Operations]\r\nOperation0=R :Old\r\n", inst::kPackageDamaged},
      {"no size", "[Package]\r\nComment=x\r\n", inst::kPackageDamaged},
      {"size 1, no operations", "[Package]\r\nSize=1\r\n", inst::kPackageEntryTooShort},
      {"size 2, no operations", "[Package]\r\nSize=2\r\n[Setup]\r\nRebooted=1\r\n", inst::kPackageEntryTooShort},
      {"resumed, nothing left", "[Package]\r\nSize=0\r\n[Setup]\r\nRebooted=1\r\nSetupPhase=1\r\n", 0},
  };
  for (const auto& c : silent) {
    SCOPED_TRACE(c.what);
    // The pipe of the last case above is still there at the first round; writing to it with no
    // reader would block.
    std::filesystem::remove(Path("p.pck"));
    Put(Path("p.pck"), c.text);
    inst::PackageDefC p;
    EXPECT_EQ(p.Load(WinPath("p.pck")), c.result);
    EXPECT_EQ(p.GetOperationCount(), 0);
  }
  // Blanks around the count are still a count.
  std::filesystem::remove(Path("p.pck"));
  Put(Path("p.pck"), "[Package]\r\nSize= 1 \r\n[Operations]\r\nOperation0=R :Old\r\n");
  inst::PackageDefC p;
  EXPECT_EQ(p.Load(WinPath("p.pck")), 0);
  EXPECT_EQ(p.GetOperationCount(), 1);
}

// A missing folder is no load error. It surfaces only when the status is built, so a caller that
// checks just the result of Load would miss it.
TEST_F(Package, MissingOperationFolderLoadsButIsFatalInTheStatus) {
  PutPackage("p", {"A :Nowhere", "T :Setup Tool"});
  PutOperation(inst::kOprTool, "Setup Tool", kToolRecord);
  // With the setup file in place the tool entry has all its parts, so its state 0 shows that the
  // fault of entry 0 does not spread to it.
  Put(Path("TSetup Tool/setup.exe"), "x");
  inst::PackageDefC p;
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  EXPECT_EQ(p.FindOperation(inst::kOprAdd, "Nowhere"), nullptr);
  inst::PackageStatusC status(p);
  EXPECT_EQ(status.GetEntry(0).state, 3);
  EXPECT_EQ(status.GetEntry(0).message, "FATAL ERROR: Package components are corrupted.");
  EXPECT_EQ(status.GetEntry(1).state, 0);
  // One entry in state 3 is enough to make the whole package fatal.
  EXPECT_TRUE(status.Fatal());
  EXPECT_EQ(status.Flags(), 0);
  // The failure is also marked in the package's own entry, so a later save would carry it as AE.
  EXPECT_EQ(p.EntryText(0), "AE:Nowhere");
}

TEST_F(Package, DeletesMoveFirstAndTheStateIsSavedForAResume) {
  PutPackage("p", {"A :P1", "R :D1", "U :D2", "R :D3"}, "Comment=Office printers\r\nLogPath=C:\\logs\r\n");
  inst::PackageDefC p;
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  // Only the R entries move, and they keep their order among themselves: D1 and D3 come before P1
  // and D2. The U entry stays behind P1. The result, 2, is the number of deletes now at the front.
  EXPECT_EQ(p.MoveDeleteOperationsFirst(), 2);
  std::vector<std::string> order;
  for (int i = 0; i < p.GetOperationCount(); ++i) order.push_back(p.EntryText(i));
  EXPECT_EQ(order, (std::vector<std::string>{"R :D1", "R :D3", "A :P1", "U :D2"}));

  // Not rebooted: no [Setup] is written.
  EXPECT_EQ(p.Save(WinPath("p.pck")), 0);
  EXPECT_EQ(Bytes(Path("p.pck")).find("[Setup]"), std::string::npos);

  // Drops the two deletes as if they had been carried out, leaving P1 and D2 for the resumed run.
  p.RemoveLeadingOperations(2);
  p.SetIndividualSettingUserName("CORP\\ann");
  p.SetSetupState(1, 1, 1, 1, 1, "C:\\logs\\logPC.txt");
  // This save writes two entries over a file that already holds four. Operation0 becomes A :P1 and
  // Operation1 becomes U :D2, while Operation2 and Operation3 remain from the save before; Size=2
  // keeps a load from reading them.
  EXPECT_EQ(p.Save(WinPath("p.pck")), 0);
  inst::PackageDefC back;
  ASSERT_EQ(back.Load(WinPath("p.pck")), 0);
  ASSERT_EQ(back.GetOperationCount(), 2);
  EXPECT_EQ(back.EntryText(0), "A :P1");
  EXPECT_EQ(back.Comment(), "Office printers");
  EXPECT_EQ(back.LogPath(), "C:\\logs");
  EXPECT_EQ(back.IndividualSettingUserName(), "CORP\\ann");
  const inst::SetupState& s = back.GetSetupState();
  // Each of the five values was set to 1, so together they must give 5.
  EXPECT_EQ(s.rebooted + s.viewLog + s.clean + s.usingTemporaryDirectory + s.setupPhase, 5);
  EXPECT_EQ(s.logFilePath, "C:\\logs\\logPC.txt");
  // The keys of the four entries before stay in the file; a load reads two.
  EXPECT_NE(Bytes(Path("p.pck")).find("Operation3=U :D2"), std::string::npos);
}

// Load also reads QVpkgSet.dat from the package's folder. Its lines are the use flag, user,
// password and domain. The same object loads again and again here, so each load must replace the
// account of the one before.
TEST_F(Package, RunAsAccountFile) {
  PutPackage("p", {"R :Old"});
  inst::PackageDefC p;
  int use = -1;
  std::string user, password, domain;
  // No file: no account.
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  p.GetAccount(&use, &user, &password, &domain);
  EXPECT_EQ(use, 0);
  EXPECT_EQ(user, "");

  // The last line without a line feed still counts.
  PutEnciphered("QVpkgSet.dat", "1\nsetup\nS3cret pass\nCORP");
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  p.GetAccount(&use, &user, &password, &domain);
  EXPECT_EQ(use, 1);
  EXPECT_EQ(user, "setup");
  EXPECT_EQ(password, "S3cret pass");
  EXPECT_EQ(domain, "CORP");

  // The empty fourth line must clear the domain CORP left by the previous load.
  PutEnciphered("QVpkgSet.dat", "0\nsetup\npw\n\n");
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  p.GetAccount(&use, &user, &password, &domain);
  EXPECT_EQ(use, 0);
  EXPECT_EQ(domain, "");

  // Held open for writing by another program: the package cannot load.
  HANDLE writer = CreateFileA(WinPath("QVpkgSet.dat").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The writer's handle shares both reading and writing, so the refusal comes from the loader's
  // own open, which does not put up with a writer. A held account file is an error, 19, unlike an
  // absent one.
  EXPECT_EQ(p.Load(WinPath("p.pck")), 19);
  CloseHandle(writer);
}

// A quote has meaning only at the start of a field: ab"c keeps it, while "q"tail loses both and
// becomes qtail. A field whose quote never closes is dropped and the line still succeeds. A comma
// at the end adds an empty field.
TEST(CsvLine, Fields) {
  const struct {
    std::string line;
    int result;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,,c", 0, {"a", "b", "", "c"}},
      {"\"x, \"\"y\"\"\",z", 0, {"x, \"y\"", "z"}},
      {"ab\"c,d", 0, {"ab\"c", "d"}},
      {"\"q\"tail,e", 0, {"qtail", "e"}},
      {"a,\"open, never closed", 0, {"a"}},
      {"a,", 0, {"a", ""}},
      {"# comment,x", 100, {}},
      {"", 101, {}},
  };
  for (const auto& c : cases) {
    // The stale entry shows that the parser clears the list before filling it. After 100 or 101
    // the list's content is not checked.
    std::vector<std::string> fields{"stale"};
    EXPECT_EQ(inst::ParseCsvLine(c.line, fields), c.result) << c.line;
    if (c.result == 0) {
      EXPECT_EQ(fields, c.fields) << c.line;
    }
  }
}

// The table the packaging tool writes, looked up for several candidates.
TEST_F(Package, FindUserInTheEncipheredTable) {
  // The first row that is neither comment nor blank names the columns. The row with an empty user
  // name is the default one, and later rows may be shorter than the header.
  const std::string table =
      "# individual settings\n"
      "# made by the packaging tool\n"
      "user_name,user_id,user_passwd,Fix_SelectColor\r\n"
      ",default-id,,Mono\n"
      "CORP\\ann,ann-id,\"p,w\"\"1\",Color\n"
      "\n"
      "ann@corp.example,upn-id\n"
      "bob,bob-id,x,Auto";  // the last row without a line feed
  PutEnciphered("QVIdvSet.dat", table);
  const std::string file = WinPath("QVIdvSet.dat");
  inst::IndividualSettingsC reader;
  inst::IndividualUserC row;
  // Both logon names: the first matching row in the file wins, any case.
  EXPECT_EQ(reader.FindUser(file, {"ann@corp.example", "corp\\ANN"}, true, row), 0);
  EXPECT_EQ(row.userName, "corp\\ANN");
  std::string name, value;
  // Columns count from 0 in header order, so 2 is user_passwd. Its quoted value holds a comma and
  // a doubled quote, which reads as one.
  ASSERT_TRUE(row.GetColumn(2, name, value));
  EXPECT_EQ(name, "user_passwd");
  EXPECT_EQ(value, "p,w\"1");
  // A shorter row is filled up.
  EXPECT_EQ(reader.FindUser(file, {"ANN@corp.example"}, true, row), 0);
  ASSERT_TRUE(row.GetColumn(3, name, value));
  EXPECT_EQ(value, "");
  // The header has four columns, 0 to 3, and filling up a short row goes no further than that.
  EXPECT_FALSE(row.GetColumn(4, name, value));
  EXPECT_EQ(reader.FindUser(file, {"bob"}, false, row), 0);
  ASSERT_TRUE(row.GetColumn(3, name, value));
  EXPECT_EQ(value, "Auto");
  // No row: the default row when allowed, else 30.
  EXPECT_EQ(reader.FindUser(file, {"carol"}, true, row), 0);
  EXPECT_TRUE(row.found);
  EXPECT_EQ(row.userName, "");
  ASSERT_TRUE(row.GetColumn(1, name, value));
  EXPECT_EQ(value, "default-id");
  EXPECT_EQ(reader.FindUser(file, {"carol"}, false, row), 30);
  // The row object still held the default row from the call before; a failed search must empty it.
  EXPECT_FALSE(row.found);
  EXPECT_FALSE(row.GetColumn(0, name, value));
  EXPECT_EQ(reader.FindUser(file, {}, true, row), 0);  // only the default row

  // The file's own faults.
  const struct {
    std::string text;
    int result;
  } faults[] = {
      {"# only comments\n", 10},
      {"\nuser_name\n", 11},
      {"#c\n\"\n", 20},
      {"User_Name,id\nann,1\n", 21},
      {"user_name\nbob\n", 30},
  };
  for (const auto& f : faults) {
    PutEnciphered("QVIdvSet.dat", f.text);
    EXPECT_EQ(reader.FindUser(file, {"ann"}, false, row), f.result) << f.text;
  }
  // Allowing the default row does not help when there is no file: the result is 1, not an empty
  // success.
  EXPECT_EQ(reader.FindUser(WinPath("none.dat"), {"ann"}, true, row), 1);
  // A file that does not decipher reads as one without lines.
  Put(Path("QVIdvSet.dat"), "user_name\nann\n");
  EXPECT_EQ(reader.FindUser(file, {"ann"}, true, row), 10);
}

}  // namespace

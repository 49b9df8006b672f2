// Parcelor2 run as a process on a Windows XP x64 system root: every way the
// start-up can end (its message, its log file) and a run that reaches the
// hand-over to the execution, which the test's build of the program writes
// down; the program itself writes nothing of it.
#include <stdlib.h>

#include <filesystem>

#include "ini/ini_file.h"
#include "package_fixture.h"
#include "scripted_run.h"
#include "secext.h"
#include "vx/process.h"

namespace fs = std::filesystem;

namespace {

class Startup : public ProgramRunTest {
 protected:
  // Runs the program with the arguments and UI script; answers its
  // message boxes.
  std::vector<vx::test::ShownBox> Run(const std::string& args, const std::string& script = "",
                                      const char* program = PARCELOR2_PROBE) {
    // Start in Confirm Package, after the dialogs the script answers.
    const vx::test::ScriptedRun run = vx::test::RunScripted(
        u"\"" + vx::WindowsPath(program) + u"\" " + vx::FromAnsi(args), AgreeToLicence(args) + script + "dialog\npress 1\n",
        dir_);
    EXPECT_TRUE(run.started);
    exitCode_ = run.exitCode;
    // The Execute dialog that follows the start-up is closed unanswered: it
    // asks whether to stop the run, and the answer No lets it end the step
    // in hand.  That question is no message of the start-up.
    std::vector<vx::test::ShownBox> boxes;
    for (const vx::test::ShownBox& b : run.boxes)
      if (b.text != "The package is still being executed. Stop the execution?") boxes.push_back(b);
    return boxes;
  }
  std::string Handed(const char* key) const {
    std::string v;
    inst::INIfileC::ReadStringFromFile((temp_ + "Parcelor2Execute.ini").c_str(), "Execute", key, "<none>", v);
    return v;
  }
  // The exit code of the last run.
  DWORD exitCode_ = 0;
  bool HandedOver() const { return GetFileAttributesA((temp_ + "Parcelor2Execute.ini").c_str()) != INVALID_FILE_ATTRIBUTES; }
  // A package of a delete operation and the sample's add operation.
  void SamplePackage(const std::string& extra = "") {
    CopySampleOperation();
    PutPackage("p", {"A :VX-C Series", "R :Old Driver"}, extra);
  }
};

TEST_F(Startup, EndsWithItsMessage) {
  SamplePackage();
  // A second instance.
  HANDLE first = CreateMutexA(nullptr, FALSE, "PARCELOR2_Mutex");
  std::vector<vx::test::ShownBox> boxes = Run(WinPath("p.pck"));
  CloseHandle(first);
  ASSERT_EQ(boxes.size(), 1u);
  // A start-up that ends installs nothing, and the exit code says so.
  EXPECT_EQ(exitCode_, 1u);
  EXPECT_EQ(boxes[0].caption, "Parcelor2");
  EXPECT_EQ(boxes[0].text, "ERROR: Package is already running.");
  EXPECT_EQ(boxes[0].type, unsigned(MB_OK | MB_ICONWARNING));
  EXPECT_FALSE(HandedOver());
  EXPECT_FALSE(fs::exists(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt"))));

  const struct {
    const char* what;
    std::function<void()> prepare;
    std::string args;
    std::string message;
  } cases[] = {
      {"restricted user without account", [] { vx::SetSysSetting("user.admin", "none"); }, WinPath("p.pck"),
       "ERROR: Administrative rights must be set in order to execute this package by a restricted user."},
      {"skipconf with deletes in phase 1",
       [this] { SamplePackage("[Setup]\r\nSetupPhase=1\r\n"); }, WinPath("p.pck") + " /skipconf",
       "Unable to perform install following \"Delete Printer\" operation."},
      {"no package beside the program", [] {}, "", "ERROR: No package definition file (*.pck) was found."},
      {"a path without a folder", [] {}, "p.pck", "ERROR: The package path <p.pck> names no folder."},
      {"a package that cannot be read", [this] { PutPackage("p", {"X :Bad"}); }, WinPath("p.pck"),
       "ERROR: The package definition file cannot be read. (Result=3)"},
      {"an empty package definition", [this] { Put(Path("p.pck"), ""); }, WinPath("p.pck"),
       "ERROR: The package definition file cannot be read. (Result=5)"},
      {"a package that names no operation", [this] { Put(Path("p.pck"), "[Package]\r\nSize=0\r\n"); },
       WinPath("p.pck"), "ERROR: The package definition file cannot be read. (Result=5)"},
      {"a count without its operations", [this] { Put(Path("p.pck"), "[Package]\r\nSize=1\r\n"); },
       WinPath("p.pck"), "ERROR: The package definition file cannot be read. (Result=2)"},
  };
  for (const auto& c : cases) {
    SamplePackage();
    vx::SetSysSetting("user.admin", "enabled");
    c.prepare();
    boxes = Run(c.args);
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(exitCode_, 1u) << c.what;
    EXPECT_EQ(boxes[0].text, c.message) << c.what;
    EXPECT_FALSE(HandedOver()) << c.what;
  }
  // A restricted user with the package's account gets on.
  vx::SetSysSetting("user.admin", "none");
  SamplePackage();
  PutEnciphered("QVpkgSet.dat", "1\nsetup\npw\nCORP\n");
  EXPECT_TRUE(Run(WinPath("p.pck")).empty());
  EXPECT_EQ(Handed("Account"), "CORP\\setup");
}

TEST_F(Startup, LanguageModuleByTheSystemLanguage) {
  SamplePackage();
  HANDLE first = CreateMutexA(nullptr, FALSE, "PARCELOR2_Mutex");
  const struct {
    const char* system;
    const char* text;
  } cases[] = {
      {"0x080A", "ERROR: El paquete ya se está ejecutando."},  // the Spanish module by its primary language
      {"0x0411", "エラー: パッケージは既に実行中です。"},
      {"0x0407", "ERROR: Package is already running."},  // no module: the program's own
  };
  for (const auto& c : cases) {
    vx::SetSysSetting("locale.system", c.system);
    const std::vector<vx::test::ShownBox> boxes = Run(WinPath("p.pck"));
    ASSERT_EQ(boxes.size(), 1u) << c.system;
    EXPECT_EQ(boxes[0].text, c.text) << c.system;
  }
  CloseHandle(first);
}

TEST_F(Startup, LogFileChoice) {
  fs::create_directories(vx::LinuxPath(u"C:\\logs"));
  Put(vx::LinuxPath(u"C:\\logs") + "/file.txt", "");
  const struct {
    std::string logPath;  // [Package] LogPath
    std::string args;
    std::string logFile;
  } cases[] = {
      {"C:\\logs\\file.txt", " /cabdir=C:\\logs", temp_ + "silog.txt"},
      {"C:\\logs\\", "", "C:\\logs\\logPC7.txt"},
      {"C:\\logs", "", "C:\\logs\\logPC7.txt"},
      {"", " /cabdir=C:\\logs", "C:\\logs\\logPC7.txt"},
      // A log= path counts when the package names no saved log file.
      {"", " /log=C:\\logs\\given.txt", "C:\\logs\\given.txt"},
  };
  for (const auto& c : cases) {
    SamplePackage("LogPath=" + c.logPath + "\r\n");
    EXPECT_TRUE(Run(WinPath("p.pck") + c.args).empty()) << c.logPath;
    EXPECT_EQ(Handed("LogFile"), c.logFile) << c.logPath << c.args;
    EXPECT_TRUE(fs::exists(vx::LinuxPath(vx::FromAnsi(c.logFile)))) << c.logFile;
  }
}

TEST_F(Startup, LogFolderEndingInATrailByte) {
  // 0x95 0x5C is one double-byte character of code page 932 whose second
  // byte is the separator's: the folder still gets a separator.
  vx::SetSysSetting("locale.system", "0x0411");
  const std::string folder = "C:\\logs\\\x95\x5C";
  fs::create_directories(vx::LinuxPath(vx::FromAnsi(folder)));
  SamplePackage("LogPath=" + folder + "\r\n");
  const std::vector<vx::test::ShownBox> boxes = Run(WinPath("p.pck"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Handed("LogFile"), folder + "\\logPC7.txt");
  EXPECT_TRUE(fs::exists(vx::LinuxPath(vx::FromAnsi(folder + "\\logPC7.txt"))));
}

TEST_F(Startup, IndividualSettingsRow) {
  SamplePackage();
  std::string record = Bytes(Path("AVX-C Series/QVoprCnf.ini"));
  record += "[AccountTrack]\r\nUserIndividualSetting=1\r\n";
  Put(Path("AVX-C Series/QVoprCnf.ini"), record);
  PutEnciphered("QVIdvSet.dat", "user_name,user_id\nbob,b1\n");
  const std::string sam = SamName();
  // No row for the logon user: a message, and the run goes on without one.
  std::vector<vx::test::ShownBox> boxes = Run(WinPath("p.pck"));
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Individual settings data <" + sam + "> was not found.");
  EXPECT_EQ(Handed("IndividualUser"), sam);
  EXPECT_EQ(Handed("Operation0"), "RE:Old Driver");

  // A package that asks for the name: the Enter Name dialog gives it.
  Put(Path("AVX-C Series/QVoprCnf.ini"), record + "UserIndivPromptUsername=1\r\n");
  boxes = Run(WinPath("p.pck"), "dialog\ntext 1017 BOB\npress 1\n");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Handed("IndividualUser"), "BOB");
  std::string saved;
  // Enter Name cancelled: no candidate.
  boxes = Run(WinPath("p.pck"), "dialog\npress 2\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Individual settings data <()> was not found.");
  // A table the program cannot read ends the run with a message.
  PutEnciphered("QVIdvSet.dat", "id\n1\n");
  boxes = Run(WinPath("p.pck"), "dialog\ntext 1017 bob\npress 1\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "ERROR: The individual settings file cannot be read. (Result=21)");
}

TEST_F(Startup, HandOverWithTheDeletesFirst) {
  CopySampleOperation();
  PutPackage("p", {"A :VX-C Series", "R :Old Driver", "R :Other Driver"}, "EnableIndividualSetting=1\r\n");
  PutEnciphered("QVpkgSet.dat", "1\nsetup\nS3cret\nCORP");
  EXPECT_TRUE(Run(WinPath("p.pck")).empty());
  EXPECT_EQ(Handed("Phase"), "1");  // no delete can run, no driver is replaced
  EXPECT_EQ(Handed("DeleteCount"), "2");
  EXPECT_EQ(Handed("MarkedList"), "");
  EXPECT_EQ(Handed("Account"), "CORP\\setup");
  EXPECT_EQ(Handed("SkipConfirmation"), "0");
  EXPECT_EQ(Handed("Operation0"), "RE:Old Driver");
  EXPECT_EQ(Handed("Operation1"), "RE:Other Driver");
  EXPECT_EQ(Handed("Operation2"), "A :VX-C Series");
  EXPECT_EQ(Handed("PackageFolder"), WinDir());
  EXPECT_EQ(Handed("LogFile"), temp_ + "silog.txt");
  // Nothing of the password in the record or the log.
  EXPECT_EQ(Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "Parcelor2Execute.ini"))).find("S3cret"), std::string::npos);

  // With skipconf: the saved phase, no marked list.
  PutPackage("p", {"A :VX-C Series"}, "[Setup]\r\nSetupPhase=0\r\n");
  EXPECT_TRUE(Run(WinPath("p.pck") + " -skipconf").empty());
  EXPECT_EQ(Handed("Phase"), "0");
  EXPECT_EQ(Handed("MarkedList"), "none");
  EXPECT_EQ(Handed("SkipConfirmation"), "1");
  // Written in other letters the switch is no switch.
  EXPECT_TRUE(Run(WinPath("p.pck") + " /SKIPCONF").empty());
  EXPECT_EQ(Handed("SkipConfirmation"), "0");
}

// The program as shipped runs the same start-up to the execution and
// leaves nothing of the hand-over (account, operations, log path) behind.
TEST_F(Startup, ProgramWritesNoRecordOfTheHandOver) {
  CopySampleOperation();
  PutPackage("p", {"A :VX-C Series", "R :Old Driver"});
  PutEnciphered("QVpkgSet.dat", "1\nsetup\nS3cret\nCORP");
  EXPECT_TRUE(Run(WinPath("p.pck"), "", PARCELOR2_PROGRAM).empty());
  EXPECT_FALSE(HandedOver());
  EXPECT_TRUE(fs::exists(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt"))));  // the run itself went on
}

TEST_F(Startup, CleanEmptiesOnlyATemporaryFolder) {
  // A package folder below the temporary folder, made by the self-extractor.
  const std::string tempPkg = vx::LinuxPath(vx::FromAnsi(temp_)) + "/pkg-x";
  fs::create_directories(tempPkg + "/sub");
  Put(tempPkg + "/p.pck", "[Package]\r\nSize=1\r\n[Operations]\r\nOperation0=R :Old Driver\r\n[Setup]\r\nClean=1\r\n");
  Put(tempPkg + "/sub/f.txt", "x");
  Put(tempPkg + "/Parcelor2.exe", "program");
  EXPECT_TRUE(Run(temp_ + "pkg-x\\p.pck /cab").empty());
  EXPECT_TRUE(fs::exists(tempPkg + "/Parcelor2.exe"));
  EXPECT_FALSE(fs::exists(tempPkg + "/p.pck"));
  EXPECT_FALSE(fs::exists(tempPkg + "/sub"));
  // The folder, with the program, goes at the user's next logon.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  char command[1024] = {};
  DWORD size = sizeof command;
  EXPECT_EQ(RegQueryValueExA(key, "1", nullptr, nullptr, reinterpret_cast<LPBYTE>(command), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string folder = temp_ + "pkg-x";
  EXPECT_EQ(std::string(command), "cmd /Q /C rmdir /S /Q \"" + folder + "\"");
  HKEY machine = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                          KEY_QUERY_VALUE, &machine),
            ERROR_SUCCESS);
  if (machine) RegCloseKey(machine);

  // A folder name the command processor would expand is put in no command:
  // that folder goes at the next restart.
  const std::string oddPkg = vx::LinuxPath(vx::FromAnsi(temp_)) + "/pkg-%USERPROFILE%";
  fs::create_directories(oddPkg);
  Put(oddPkg + "/p.pck", "[Package]\r\nSize=1\r\n[Operations]\r\nOperation0=R :Old Driver\r\n[Setup]\r\nClean=1\r\n");
  EXPECT_TRUE(Run(temp_ + "pkg-%USERPROFILE%\\p.pck /cab").empty());
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  EXPECT_NE(RegQueryValueExA(key, "2", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  char pending[2048] = {};
  size = sizeof pending;
  EXPECT_EQ(RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<LPBYTE>(pending),
                             &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(std::string(pending, size), "\\??\\" + temp_ + "pkg-%USERPROFILE%" + std::string(3, '\0'));

  // The same package anywhere else is left alone.
  Put(Path("p.pck"), "[Package]\r\nSize=1\r\n[Operations]\r\nOperation0=R :Old Driver\r\n[Setup]\r\nClean=1\r\n");
  EXPECT_TRUE(Run(WinPath("p.pck") + " /cab").empty());
  EXPECT_TRUE(fs::exists(Path("p.pck")));
}

}  // namespace

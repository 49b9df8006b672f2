// The checks of a package's operations against the running system, over
// the sample driver installed by the real installer program.
#include <filesystem>

#include "check/driver_info.h"
#include "check/opr_check.h"
#include "exec/exec_inst.h"
#include "package/package_def.h"
#include "package/package_status.h"
#include "package_fixture.h"
#include "winspool.h"

namespace fs = std::filesystem;

namespace {

// The low word of a code gives the name and the high word a second language. 0x04110404 takes
// "Chinese (Traditional)" from 0404 and adds 0411 in brackets. When the low word has no name, both
// words are printed, low one first, so 0x0001007F gives "Unknown (007F-0001)"; with a zero high
// word the second part is left out.
TEST(DriverInfo, LanguageNames) {
  const struct {
    unsigned code;
    const char* name;
  } cases[] = {
      {0x0411, "Japanese"},
      {0x0409, "English"},
      {0x0C04, "Chinese"},
      {0x0804, "Chinese (Simplified)"},
      {0x04110404, "Chinese (Traditional) (0411)"},
      {0x0C0A, "Spanish"},
      {0, "Unknown (0000)"},
      {0x007F, "Unknown (007F)"},
      {0x0001007F, "Unknown (007F-0001)"},
  };
  for (const auto& c : cases) EXPECT_EQ(inst::InstalledDriverInfoC::LanguageName(c.code), c.name) << std::hex << c.code;
}

using DriverFiles = PackageTest;

// The version fields of two driver-information files, compared field by
// field; a field one text lacks counts as 0.
TEST_F(DriverFiles, VersionsCompareFieldByFieldWithMissingFieldsAsZero) {
  // Fields compare as numbers, not as text: 1.2.10 is newer than 1.2.9, though a text comparison
  // would put it first. A version of "-" stands for a file whose DriverVer holds a date alone.
  // `newer` 0 with `same` 0 means that a is the older one.
  const struct {
    const char* a;
    const char* b;
    int newer, same;
  } cases[] = {
      {"1.2.10", "1.2.9", 1, 0}, {"1.3", "1.2.9", 1, 0},  {"1.2", "1.2.1", 0, 0}, {"1.2.5", "1.2", 1, 0},
      {"1.2", "1.2.0", 0, 1},    {"2.0", "-", 1, 0},      {"-", "0.0", 0, 1},     {"1.2.9", "1.2.10", 0, 0},
      {"2.7.0.0.1", "2.7.0.0", 1, 0}, {"2.7.0.0", "2.7.0.0.1", 0, 0}, {"2.7", "2.7.0.0.0", 0, 1},
  };
  // Clears the folder before writing, so the file of the previous call cannot be found instead.
  // "1.3" is written as "DriverVer=07/10/2015,1.3", while "-" leaves out both the comma and the
  // version. The date is the same each time, so it cannot decide a comparison.
  auto load = [&](const char* version, inst::InstalledDriverInfoC& info) {
    fs::remove_all(Path("v"));
    Put(Path("v/d.unf"), std::string("[Version]\r\nDriverVer=07/10/2015") + (strcmp(version, "-") ? "," : "") +
                             (strcmp(version, "-") ? version : "") + "\r\n[DriverInfo]\r\nDriverName=\"VX-C Series\"\r\n");
    return info.LoadFromFolder(WinPath("v"), "VX-C Series");
  };
  for (const auto& c : cases) {
    inst::InstalledDriverInfoC a, b;
    ASSERT_EQ(load(c.a, a), 1);
    ASSERT_EQ(load(c.b, b), 1);
    EXPECT_EQ(a.IsNewerThan(b), c.newer) << c.a << " " << c.b;
    EXPECT_EQ(a.IsSameVersion(b), c.same) << c.a << " " << c.b;
  }
}

TEST_F(DriverFiles, EveryFileOfTheFolderIsTried) {
  // Files naming another driver sort both before and after b.unf, so whichever end the search
  // starts from, it meets a file that doesn't match first.
  for (const char* other : {"a.unf", "c.unf", "d.unf"})
    Put(Path(std::string("f/") + other), "[DriverInfo]\r\nDriverName=\"Other Driver\"\r\n");
  // The wanted name stands under DriverName2 and the lookup below asks for it in lower case, so a
  // match needs neither the first name key nor the same case.
  Put(Path("f/b.unf"), "[Version]\r\nDriverVer=01/02/2020,3.1\r\n[DriverInfo]\r\nDriverName2=\"VX-C Series\"\r\n"
                       "DriverCode=0411-0409\r\n");
  inst::InstalledDriverInfoC info;
  ASSERT_EQ(info.LoadFromFolder(WinPath("f"), "vx-c series"), 1);
  EXPECT_EQ(info.Version(), "3.1");
  // "0411-0409" is packed with its first language in the low word and its second in the high word,
  // the layout that LanguageName takes apart.
  EXPECT_EQ(info.Language(), 0x04090411u);
  EXPECT_EQ(info.OSCode(), 0x804100);
  // No matching driver and no such folder give the same answer, 0.
  EXPECT_EQ(info.LoadFromFolder(WinPath("f"), "Missing Driver"), 0);
  EXPECT_EQ(info.LoadFromFolder(WinPath("none"), "VX-C Series"), 0);
}

TEST(DriverInfo, DriversForEachSystem) {
  // The running system's shared OS code decides; stated through the build's
  // table for a 64-bit Windows 6.x and an XP x64.
  const struct {
    // The four strings are the system settings; `same` is passed on as the second argument of the
    // check. It can turn a refusal into acceptance, as for 0x900 on 6.0 x86 and 0x1100 on 5.0 x86,
    // but not everywhere: 0x4100 on 6.1 x64 is refused even with it set.
    const char *major, *minor, *arch, *product;
    int driver, same, accepted;
  } cases[] = {
      {"6", "1", "x64", "1", 0x804100, 0, 1}, {"6", "1", "x64", "1", 0x801100, 0, 1},
      {"6", "1", "x64", "1", 0x4100, 1, 0},   {"5", "2", "x64", "1", 0x801100, 0, 1},
      {"5", "2", "x64", "1", 0x802100, 0, 0}, {"6", "0", "x86", "1", 0x1100, 0, 1},
      {"6", "0", "x86", "1", 0x900, 0, 0},    {"6", "0", "x86", "1", 0x900, 1, 1},
      {"5", "0", "x86", "1", 0x1100, 0, 0},   {"5", "0", "x86", "1", 0x1100, 1, 1},
  };
  vx::test::TempSysRoot root;
  vx::DeclareSupportedWindows(6, 2);
  for (const auto& c : cases) {
    vx::SetSysSetting("os.major", c.major);
    vx::SetSysSetting("os.minor", c.minor);
    vx::SetSysSetting("os.arch", c.arch);
    vx::SetSysSetting("os.product", c.product);
    inst::SetOSCodeBuild(inst::OSCodeBuild::kPackagePrograms);
    // Called for its effect on the shared OS code, the result being dropped. It has to follow the
    // settings and the choice of build and come before the check, or the row would be judged by
    // the system of the row before.
    inst::GetOSCode();
    EXPECT_EQ(inst::OprCheckC::IsDriverForThisOS(c.driver, c.same), c.accepted)
        << c.major << "." << c.minor << " " << c.arch << " " << std::hex << c.driver;
  }
}

// A package beside an installed sample driver.
class Checks : public PackageTest {
 protected:
  // The base set-up comes first because it makes the folder that the sample operation is copied
  // into. The program folder is that of the built installer, so that RunInstaller starts the real
  // program.
  void SetUp() override {
    PackageTest::SetUp();
    CopySampleOperation();
    inst::ExecInstC::SetProgramFolder(Win(fs::path(SETWRIGHT_PROGRAM).parent_path().string()));
  }
  // The program folder is static and would outlive this test, so it is cleared again.
  void TearDown() override {
    inst::ExecInstC::SetProgramFolder("");
    PackageTest::TearDown();
  }
  // Installs the sample printer with the real installer program.
  void InstallSample() {
    // A failed ASSERT here leaves this helper alone; the calling test records the failure and goes
    // on.
    inst::ExecInstC exec;
    exec.SetPackageFolder(WinDir());
    ASSERT_TRUE(exec.RunInstaller(inst::kOprAdd, "VX-C Series")) << exec.ExitCode();
  }
  // Rewrites the driver file of the add operation's folder. The installed driver is untouched, so
  // a test can set the package's version and language against a fixed installed one.
  void SetPackageUnf(const std::string& version, const std::string& code) {
    Put(Path("AVX-C Series/Win_x64/vxc.unf"), "[Version]\r\nDriverVer=07/10/2015," + version +
                                                  "\r\n[DriverInfo]\r\nDriverName=\"VX-C Series\"\r\nDriverCode=" +
                                                  code + "\r\n");
  }
  // Reads the add operation's record whatever the kind asked for, then overwrites the kind. Add
  // and update are thus checked with the same driver name and settings.
  inst::OprMangC Record(int kind) {
    inst::OprMangC r;
    EXPECT_TRUE(r.ReadConfig(WinDir(), inst::kOprAdd, "VX-C Series"));
    r.kind = kind;
    return r;
  }
  struct Result {
    int state;
    std::string message;
    int mark;
  };
  // Runs one check with a new checker and returns all three of its results. The default port is a
  // valid address, so unless a test passes another one the driver part decides the state.
  Result Check(int kind, const std::string& port = "127.0.0.1") {
    inst::OprMangC r = Record(kind);
    r.port.name = port;
    if (kind == inst::kOprUpdate) {
      // An update operation's folder, with the same driver files.
      fs::copy(Path("AVX-C Series"), Path("UVX-C Series"),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    inst::OprCheckC check(WinDir());
    Result out{};
    out.state = check.CheckOperation(r, out.message, out.mark);
    return out;
  }
};

TEST_F(Checks, AddAndUpdateAgainstTheInstalledDriver) {
  // Not installed yet.
  Result r = Check(inst::kOprAdd);
  EXPECT_EQ(r.state, 0);
  EXPECT_EQ(r.message, "");
  // With nothing installed an add has nothing to warn of, while an update has nothing to replace
  // and fails.
  r = Check(inst::kOprUpdate);
  EXPECT_EQ(r.state, 3);
  EXPECT_EQ(r.message, "ERROR: No printer driver with this name has been installed.");

  InstallSample();  // version 2.7.0.0, language 0001
  const struct {
    const char* version;
    const char* code;
    int addState, addMark;
    const char* addMessage;
    int updState;
    const char* updMessage;
  } cases[] = {
      {"2.7.0.1", "0001", 2, 1, "WARNING: The printer driver Ver.2.7.0.0(Arabic) will be updated to Ver.2.7.0.1(Arabic).",
       1, "INFORMATION: The printer driver Ver.2.7.0.0(Arabic) will be updated to Ver.2.7.0.1(Arabic)."},
      // A field the installed version lacks counts as 0: a newer version.
      {"2.7.0.0.3", "0001", 2, 1,
       "WARNING: The printer driver Ver.2.7.0.0(Arabic) will be updated to Ver.2.7.0.0.3(Arabic).", 1,
       "INFORMATION: The printer driver Ver.2.7.0.0(Arabic) will be updated to Ver.2.7.0.0.3(Arabic)."},
      {"2.6.9", "0001", 0, 0, "", 3, "ERROR: A driver with a newer version has already been installed."},
      {"2.7.0.0", "0001", 0, 0, "", 3, "ERROR: A driver with a newer version has already been installed."},
      {"2.7", "0411", 2, 1, "WARNING: The printer driver language Arabic will be updated to Japanese.", 1,
       "INFORMATION: The printer driver language Arabic will be updated to Japanese."},
  };
  // Checking installs nothing, so each row meets the same installed 2.7.0.0.
  for (const auto& c : cases) {
    SetPackageUnf(c.version, c.code);
    r = Check(inst::kOprAdd);
    EXPECT_EQ(r.state, c.addState) << c.version;
    EXPECT_EQ(r.mark, c.addMark) << c.version;
    EXPECT_EQ(r.message, c.addMessage) << c.version;
    r = Check(inst::kOprUpdate);
    EXPECT_EQ(r.state, c.updState) << c.version;
    EXPECT_EQ(r.message, c.updMessage) << c.version;
  }

  // A bad port address fails the add whatever the driver part said.
  SetPackageUnf("2.8", "0001");
  // Version 2.8 alone would give the warning state 2; the port raises it to 3 and its message
  // replaces the driver's.
  r = Check(inst::kOprAdd, "bad host!");
  EXPECT_EQ(r.state, 3);
  EXPECT_EQ(r.message, "ERROR: The port of this package is incorrect.");
  // A URL, a host name, an IPv6 and an IPv4 address are all accepted. The state is 2 and not 0
  // because the warning about the update to 2.8 remains.
  for (const char* port : {"https://print.example/ipp", "printer-7", "::1", "192.168.0.20"})
    EXPECT_EQ(Check(inst::kOprAdd, port).state, 2) << port;
  // A share path is a port only for a local port.
  EXPECT_EQ(Check(inst::kOprAdd, "\\\\srv\\q").state, 3);
  inst::OprMangC local = Record(inst::kOprAdd);
  // Port type 2 is the local port. The same share path that failed above with the record's own
  // type passes here, leaving just the driver's warning.
  local.port = {2, "", "\\\\srv\\q"};
  inst::OprCheckC check(WinDir());
  std::string message;
  int mark = 0;
  EXPECT_EQ(check.CheckOperation(local, message, mark), 2) << message;

  // The package without a driver for this system, or with an invalid one.
  SetPackageUnf("2.8", "0001");
  // The file is still there but names another driver, which counts as invalid; removing the folder
  // below gives the other message, that there is no driver for this OS.
  Put(Path("AVX-C Series/Win_x64/vxc.unf"), "[DriverInfo]\r\nDriverName=\"Another Driver\"\r\n");
  EXPECT_EQ(Check(inst::kOprAdd).message, "ERROR: The printer driver in this package is invalid.");
  fs::remove_all(Path("AVX-C Series/Win_x64"));
  fs::remove_all(Path("UVX-C Series/Win_x64"));
  EXPECT_EQ(Check(inst::kOprAdd).message, "ERROR: The package does not contain a printer driver for this OS.");
}

TEST_F(Checks, DriverFromAPrintServer) {
  // Makes \\PC7 a name for this machine, so its own installed driver plays the part of the print
  // server's.
  vx::SetSysSetting("computer.name", "PC7");
  InstallSample();
  inst::InstalledDriverInfoC server;
  // 0 is found, 1 is an unknown driver or a server that cannot be reached, and 2 is an empty
  // driver name.
  ASSERT_EQ(server.FindInstalled("VX-C Series", "\\\\PC7"), 0);
  EXPECT_EQ(server.Version(), "2.7.0.0");
  EXPECT_EQ(server.FindInstalled("Missing Driver", "\\\\PC7"), 1);
  EXPECT_EQ(server.FindInstalled("VX-C Series", "\\\\Elsewhere"), 1);
  EXPECT_EQ(server.FindInstalled("", "\\\\PC7"), 2);

  // A connection to a shared printer takes its driver from the server.
  inst::OprMangC r = Record(inst::kOprAdd);
  r.printerName = "\\\\PC7\\Office";
  r.port.name = "\\\\PC7\\Office";
  inst::OprCheckC check(WinDir());
  std::string message;
  int mark = 0;
  // State 0 without a warning: the server's driver is the very one installed here.
  EXPECT_EQ(check.CheckAdd(r, message, mark), 0) << message;
  // The printer name still says PC7, so the failure shows that the server is taken from the port
  // name.
  r.port.name = "\\\\Elsewhere\\Office";
  EXPECT_EQ(check.CheckAdd(r, message, mark), 3);
  EXPECT_EQ(message, "ERROR: Unable to access driver files on  server.");
  // Without a share after it, the server part cannot be split off, so this fails before any server
  // is asked.
  r.port.name = "\\\\PC7";
  EXPECT_EQ(check.CheckAdd(r, message, mark), 3);
  EXPECT_EQ(message, "ERROR: Unable to acquire server name from port name.");
}

TEST_F(Checks, DeleteNamesThePrintersItTakesAlong) {
  inst::OprCheckC before(WinDir());
  std::string message;
  EXPECT_EQ(before.CheckDelete("VX-C Series", message), 3);
  EXPECT_EQ(message, "ERROR: No printer driver with this name has been installed.");
  InstallSample();
  // A second checker is built after the installation, so its answer cannot rest on anything the
  // first one held.
  inst::OprCheckC after(WinDir());
  // The driver is found whatever the case of its name; the message lists the printer by its stored
  // name.
  EXPECT_EQ(after.CheckDelete("vx-c series", message), 2);
  EXPECT_EQ(message, "WARNING: The following 1 printers will be deleted: VX-C Series");
}

TEST_F(Checks, ToolSetupFile) {
  // The record points to a path outside the package, but the check looks for setup.exe in the
  // operation's own folder, TTool. Just the file name of the path matters.
  const std::string record = "[Operation]\r\nKind=3\r\n[Tool]\r\nName=Tool\r\nSetupFile=C:\\elsewhere\\setup.exe\r\n";
  PutOperation(inst::kOprTool, "Tool", record);
  inst::OprMangC r;
  ASSERT_TRUE(r.ReadConfig(WinDir(), inst::kOprTool, "Tool"));
  inst::OprCheckC check(WinDir());
  std::string message;
  int mark = 0;
  EXPECT_EQ(check.CheckOperation(r, message, mark), 3);
  EXPECT_EQ(message, "ERROR: The package does not contain the tool's setup file.");
  fs::create_directories(Path("TTool/setup.exe"));  // a folder of that name
  EXPECT_EQ(check.CheckOperation(r, message, mark), 3);
  // The empty folder has to go before a file of the same name can be written.
  fs::remove(Path("TTool/setup.exe"));
  Put(Path("TTool/setup.exe"), "tool");
  EXPECT_EQ(check.CheckOperation(r, message, mark), 0);
}

TEST_F(Checks, PackageStatusSharesOneCheckPerDriverAndMarksReplacements) {
  InstallSample();
  SetPackageUnf("2.8", "0001");
  // A second add operation of the same driver, and two deletes.
  const std::string second = Bytes(Path("AVX-C Series/QVoprCnf.ini"));
  std::string copy = second;
  // "Name=VX-C Series" is 16 characters long, and find stops at its first occurrence. Just that
  // one is changed, so the copy still names the same driver.
  copy.replace(copy.find("Name=VX-C Series"), 16, "Name=Second Office");
  PutOperation(inst::kOprAdd, "Second Office", copy);
  PutPackage("p", {"A :VX-C Series", "R :Unknown Driver", "A :Second Office", "R :VX-C Series"});
  inst::PackageDefC p;
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  // Two deletes are moved to the front and keep their order. The indices below count in the new
  // order: the two deletes are 0 and 1, the adds 2 and 3.
  EXPECT_EQ(p.MoveDeleteOperationsFirst(), 2);
  inst::PackageStatusC status(p);
  ASSERT_EQ(status.Count(), 4);
  EXPECT_EQ(status.GetEntry(0).state, 3);  // R :Unknown Driver
  EXPECT_EQ(status.GetEntry(1).state, 2);  // R :VX-C Series
  EXPECT_EQ(status.GetEntry(2).state, 2);
  EXPECT_EQ(status.GetEntry(3).state, 2);
  // Entry 3 uses the driver check made for entry 2 and carries its message. Only entry 2 is in the
  // marked list, so the one driver is not listed for replacement twice.
  EXPECT_EQ(status.GetEntry(3).sharedWith, 2);
  EXPECT_EQ(status.GetEntry(3).message, status.GetEntry(2).message);
  EXPECT_EQ(status.MarkedList(), std::vector<int>{2});
  EXPECT_EQ(status.Flags(), 3);
  EXPECT_EQ(status.KindFailed(inst::kOprDelete), 1);
  // The package's own entry now has E where the blank stood, so checking a package changes the
  // package object as well as the status.
  EXPECT_EQ(p.EntryText(0), "RE:Unknown Driver");
  // An empty status answers state 0 for every entry.
  inst::PackageStatusC empty;
  EXPECT_EQ(empty.GetEntry(5).state, 0);
  EXPECT_EQ(empty.GetEntry(5).sharedWith, -1);
}

}  // namespace

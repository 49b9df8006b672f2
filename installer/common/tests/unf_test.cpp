// Driver-information files: the names a file belongs to, its date, version
// text, language code and update type, read within bounds whatever the
// file holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "inst_fixture.h"
#include "jxlib/jx_lib.h"
#include "unf/unf_info.h"
#include "vx/sysroot.h"
#include "windows.h"

namespace {

// Feeds small driver-information files to JXloadUnf and checks the record that comes out, then
// does the same for whole installations through JXenumUnfsAllPlatforms. JXloadUnf answers 1 when
// one of the file's names matches the one asked for and 0 otherwise; doubtful values change single
// fields, not the answer. The platform tests install drivers through the spooler, state a running
// system and check which record becomes the current one and in what order the others follow.
class Unf : public InstTest {
 protected:
  // The same d.unf is written anew on each call, so a case sees only its own text. The OS code is
  // a fixed number that must come back in the record as it was given.
  int Load(const std::string& text, const std::string& name, inst::UnfInfo& out) {
    Put(Path("d.unf"), text);
    return inst::JXloadUnf(name, WinPath("d.unf"), out, 0x804100);
  }
};

TEST_F(Unf, ValuesOfTheFile) {
  struct Case {
    const char* what;
    const char* version;
    const char* code;
    const char* update;
    int date;
    const char* versionText;
    unsigned language;
    int updateType;
  } cases[] = {
      {"full", "06/15/2015,2.7.0.0", "0409", "1", 20150615, "2.7.0.0", 0x0409, 1},
      {"two codes", "06/15/2015", "0409-0411", "2", 20150615, "-", 0x04110409, 2},
      {"not hexadecimal", "6/15", "04x9", "3", 1, "-", 0, 0},
      {"too many digits", " 06/15/2015 , 1.0 ", "12345", "-1", 20150615, " 1.0", 0, 0},
      {"absent", nullptr, nullptr, nullptr, 1, "-", 0, 0},
  };
  // The date becomes year, month and day in one number: 06/15/2015 gives 20150615, and a date that
  // is absent or incomplete gives 1. Of two language codes the first goes into the low half, so
  // 0409-0411 gives 0x04110409. Update types other than 1 and 2 become 0, and a missing version
  // text becomes "-".
  for (const Case& c : cases) {
    std::string text = "[Version]\n";
    if (c.version) text += std::string("DriverVer=") + c.version + "\n";
    text += "[DriverInfo]\nDriverName=VX-C Series\n";
    if (c.code) text += std::string("DriverCode=") + c.code + "\n";
    if (c.update) text += std::string("UpdateType=") + c.update + "\n";
    inst::UnfInfo info;
    // The name is asked in small letters although the file has capitals. The answer stays 1 for
    // the rows with bad values, because only the name decides it.
    ASSERT_EQ(Load(text, "vx-c series", info), 1) << c.what;
    EXPECT_EQ(info.date, c.date) << c.what;
    EXPECT_EQ(info.version, c.versionText) << c.what;
    EXPECT_EQ(info.language, c.language) << c.what;
    EXPECT_EQ(info.updateType, c.updateType) << c.what;
    EXPECT_EQ(info.osCode, 0x804100) << c.what;
    EXPECT_EQ(info.path, WinPath("d.unf")) << c.what;
  }
}

TEST_F(Unf, NamesAndTheirKeys) {
  inst::UnfInfo info;
  // A key counts by how it begins, so DriverName2 adds a second name. A match on that one still
  // keeps both in the record.
  EXPECT_EQ(Load("[DriverInfo]\nDriverName=A\nDriverName2=B\n", "b", info), 1);
  EXPECT_EQ(info.names, (std::vector<std::string>{"A", "B"}));
  // A key spelled otherwise is no name key.
  EXPECT_EQ(Load("[DriverInfo]\ndrivername=A\n", "A", info), 0);
  EXPECT_EQ(Load("[DriverInfo]\nDriverName=A\n", "C", info), 0);
}

TEST_F(Unf, OversizedFilesAreReadWithinBounds) {
  // Thirty names of 600 characters with long key names: the record keeps
  // twenty, each cut to its room, and a name beyond them still matches.
  std::string text = "[DriverInfo]\n";
  for (int i = 0; i < 30; ++i)
    text += "DriverName" + std::string(80, 'k') + std::to_string(i) + "=" + std::string(600, char('a' + i % 26)) + "\n";
  text += "DriverNameLast=Wanted\n";
  inst::UnfInfo info;
  // "Wanted" is the thirty-first name, beyond what the record can keep, so the comparison must go
  // over the names of the file and not over the kept list.
  ASSERT_EQ(Load(text, "wanted", info), 1);
  EXPECT_EQ(info.names.size(), inst::kUnfMaxNames);
  for (const std::string& n : info.names) EXPECT_LE(n.size(), inst::kUnfNameChars);
  // The version text of 511 characters is cut to 99, and the file still matches.
  EXPECT_EQ(Load("[Version]\nDriverVer=01/02/2003," + std::string(511, 'v') + "\n[DriverInfo]\nDriverName=A\n", "A",
                 info),
            1);
  EXPECT_EQ(info.version.size(), 99u);
}

// Drivers installed for several environments, each version folder with
// its own driver-information files, looked up from a given running system.
class UnfPlatforms : public InstTest {
 protected:
  // The OS code is remembered between calls, so it is dropped after the settings change. Without
  // that, a later case would still be answered for the system before it.
  void Running(const char* major, const char* minor, const char* arch) {
    vx::SetSysSetting("os.major", major);
    vx::SetSysSetting("os.minor", minor);
    vx::SetSysSetting("os.arch", arch);
    vx::SetSysSetting("os.product", "1");
    inst::JXforgetOSCode();
  }
  // Installs `name` for `env` at `version`; `unfText` (when given) goes
  // into the version folder as `file`.
  void Install(const char16_t* env, DWORD version, const char16_t* name, const std::string& file = "",
               const std::string& unfText = "") {
    const std::string src = Path("src");
    std::filesystem::create_directories(src);
    for (const char* f : {"TESTDRV.DLL", "TESTUI.DLL", "TEST.QMD"}) Put(src + "/" + f, f);
    std::u16string drv = vx::WindowsPath(src + "/TESTDRV.DLL"), ui = vx::WindowsPath(src + "/TESTUI.DLL"),
                   data = vx::WindowsPath(src + "/TEST.QMD");
    // The structure only points at the strings above, so they must live until the spooler call
    // returns.
    DRIVER_INFO_6W di{};
    di.cVersion = version;
    di.pName = const_cast<LPWSTR>(name);
    di.pEnvironment = const_cast<LPWSTR>(env);
    di.pDriverPath = drv.data();
    di.pDataFile = data.data();
    di.pConfigFile = ui.data();
    // The spooler copies the files into the folder of the environment and version. A failed ASSERT
    // leaves only this helper, and the test that called it goes on.
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES)) << GetLastError();
    if (file.empty()) return;
    const std::string dir = Folder(env, version);
    std::filesystem::create_directories(dir);
    Put(dir + "/" + file, unfText);
  }
  // Gives the place where the spooler keeps an environment's drivers: "Windows x64" at version 3
  // is x64/3. Names other than the two compared here fall to WIN40, which serves "Windows 4.0".
  static std::string Folder(const char16_t* env, DWORD version) {
    const std::string sub = std::u16string(env) == u"Windows x64"       ? "x64"
                            : std::u16string(env) == u"Windows NT x86" ? "W32X86"
                                                                        : "WIN40";
    return vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\" + std::u16string(sub.begin(), sub.end())) +
           "/" + std::to_string(version);
  }
  static std::string Unf(const char* name, const char* ver) {
    return std::string("[Version]\nDriverVer=") + ver + "\n[DriverInfo]\nDriverName=" + name + "\n";
  }
};

TEST_F(UnfPlatforms, GroupsOfTheRunningSystem) {
  struct Case {
    const char* what;
    const char *major, *minor, *arch;
    int answer, installed, fileFound;
    const char* currentVersion;  // nullptr: no current record
    std::vector<std::string> otherVersions;
  } cases[] = {
      {"10 x64", "10", "0", "x64", 1, 1, 1, "6.4", {"0.9", "5.0", "3.2"}},
      {"10 x86", "10", "0", "x86", 1, 1, 1, "3.2", {"0.9", "5.0", "6.4"}},
      // Other systems ask the 32- and 64-bit groups in the local
      // environment (the 64-bit one in the test root).
      {"NT 4.0", "4", "0", "x86", 1, 1, 1, "5.0", {"0.9", "6.4", "6.4"}},
      {"2000 x86", "5", "0", "x86", 1, 1, 1, "6.4", {"0.9", "5.0", "6.4"}},
      // 5.3 belongs to no group: no answer, no records.
      {"5.3", "5", "3", "x86", 0, -1, 0, nullptr, {}},
  };
  // Each installation has a version text of its own, which works as a label: 0.9 is Windows 4.0,
  // 5.0 and 3.2 are x86 at versions 2 and 3, and 6.4 is x64. The expected lists thus show which
  // folder a record came from.
  Install(u"Windows 4.0", 0, u"VX-C Series", "a.unf", Unf("VX-C Series", "01/01/2001,0.9"));
  Install(u"Windows NT x86", 2, u"VX-C Series", "a.unf", Unf("VX-C Series", "01/01/2002,5.0"));
  // In the 32-bit folder an unreadable entry and another driver's file
  // come before the matching one.
  Install(u"Windows NT x86", 3, u"VX-C Series", "c.unf", Unf("VX-C Series", "01/01/2003,3.2"));
  // The text 9.9 is in no expected list, so it would show up if another driver's file were taken.
  Install(u"Windows NT x86", 3, u"Other", "b.unf", Unf("Other", "01/01/2003,9.9"));
  mkdir((Folder(u"Windows NT x86", 3) + "/a.unf").c_str(), 0755);
  Install(u"Windows x64", 3, u"VX-C Series", "x.unf", Unf("VX-C Series", "04/05/2016,6.4"));
  for (const Case& c : cases) {
    Running(c.major, c.minor, c.arch);
    std::unique_ptr<inst::UnfInfo> current;
    std::vector<inst::UnfInfo> others;
    // Starting at -1 shows what the call writes. For system 5.3 it sets fileFound to 0 but leaves
    // installed at -1.
    int fileFound = -1, installed = -1;
    // The running system moves its own group to the front: on 10 x64 the current record is 6.4 and
    // 3.2 is among the others, and on 10 x86 the two change places.
    EXPECT_EQ(inst::JXenumUnfsAllPlatforms("vx-c series", &current, &others, &fileFound, &installed), c.answer)
        << c.what;
    EXPECT_EQ(installed, c.installed) << c.what;
    EXPECT_EQ(fileFound, c.fileFound) << c.what;
    ASSERT_EQ(current != nullptr, c.currentVersion != nullptr) << c.what;
    if (current) {
      EXPECT_EQ(current->version, c.currentVersion) << c.what;
    }
    std::vector<std::string> versions;
    // The versions are compared as a list, so the order of the groups counts as well as their
    // content.
    for (const inst::UnfInfo& o : others) versions.push_back(o.version);
    EXPECT_EQ(versions, c.otherVersions) << c.what;
    std::string path;
    EXPECT_EQ(inst::GetDriverUnfPath("VX-C Series", path), c.answer == 1) << c.what;
  }
}

TEST_F(UnfPlatforms, InstalledWithoutFileAndBadArguments) {
  Running("10", "0", "x64");
  // Without a file name the helper installs the driver only, and its version folder gets no
  // driver-information file.
  Install(u"Windows x64", 3, u"VX-C Series");
  Install(u"Windows NT x86", 3, u"VX-C Series", "n.unf", Unf("VX-C Series", "01/01/2003,3.2"));
  std::unique_ptr<inst::UnfInfo> current;
  std::vector<inst::UnfInfo> others;
  int fileFound = -1, installed = -1;
  // The answer 1 says only that the lookup could be made. Whether the driver is installed and
  // whether its file was found come back separately, here 1 and 0, and the current record exists
  // with an empty path.
  ASSERT_EQ(inst::JXenumUnfsAllPlatforms("VX-C Series", &current, &others, &fileFound, &installed), 1);
  EXPECT_EQ(installed, 1);
  EXPECT_EQ(fileFound, 0);
  ASSERT_TRUE(current);
  EXPECT_TRUE(current->path.empty());
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].osCode, 0x4100);
  std::string path = "kept";
  // On failure the caller's path is left as it was.
  EXPECT_FALSE(inst::GetDriverUnfPath("VX-C Series", path));
  EXPECT_EQ(path, "kept");
  // A driver installed nowhere: answered, but not installed.
  ASSERT_EQ(inst::JXenumUnfsAllPlatforms("Absent", &current, &others, &fileFound, &installed), 1);
  EXPECT_EQ(installed, 0);
  EXPECT_FALSE(current);
  // The list still held a record from the call before, so the call empties it instead of adding to
  // it.
  EXPECT_TRUE(others.empty());
  // An empty name, or a null place for either kind of record, is refused with 0.
  EXPECT_EQ(inst::JXenumUnfsAllPlatforms("", &current, &others, &fileFound, &installed), 0);
  EXPECT_EQ(inst::JXenumUnfsAllPlatforms("VX-C Series", nullptr, &others, &fileFound, &installed), 0);
  EXPECT_EQ(inst::JXenumUnfsAllPlatforms("VX-C Series", &current, nullptr, &fileFound, &installed), 0);
}

}  // namespace

// Where the colour-profile download tool is and whether it is installed.
#include "profile_tool/profile_tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "temp_sysroot.h"
#include "vx/process.h"
#include "winerror.h"
#include "winreg.h"

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ProfileTool : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(Ctx_Current()->profileToolName, 0, sizeof Ctx_Current()->profileToolName); }
  void TearDown() override { std::memset(Ctx_Current()->profileToolName, 0, sizeof Ctx_Current()->profileToolName); }
  // Registers `tool` with `folder` as its path.
  void Register(const char16_t* tool, const std::u16string& folder) {
    HKEY key = nullptr;
    const std::u16string sub = u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + std::u16string(tool);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * 2));
    RegCloseKey(key);
  }
  std::u16string Path() {
    WCHAR path[520] = {};
    ProfDl_GetToolPath(path, 520);
    return path;
  }
  vx::test::TempSysRoot root;
};

TEST_F(ProfileTool, FoundThroughItsRegistrationAndItsFile) {
  EXPECT_EQ(Path(), u"");  // not registered
  EXPECT_EQ(ProfDl_IsToolInstalled(), 0);
  const std::u16string folder = u"Z:" + Wide(root.path());
  Register(u"VXPROFDL.EXE", folder + u"\\");
  EXPECT_EQ(Path(), folder + u"\\VXPROFDL.EXE");  // one separator
  EXPECT_EQ(ProfDl_IsToolInstalled(), 0);          // registered, but no file
  std::ofstream(root.path() + "/VXPROFDL.EXE") << "tool";
  EXPECT_EQ(ProfDl_IsToolInstalled(), 1);
  // The model names its own tool.
  std::strcpy(Ctx_Current()->profileToolName, "OTHERDL.EXE");
  EXPECT_EQ(ProfDl_IsToolInstalled(), 0);
  Register(u"OTHERDL.EXE", folder);
  EXPECT_EQ(Path(), folder + u"\\OTHERDL.EXE");
  std::ofstream(root.path() + "/OTHERDL.EXE") << "tool";
  EXPECT_EQ(ProfDl_IsToolInstalled(), 1);
  // A buffer too small for the whole path stays empty.
  WCHAR small[8] = {1};
  ProfDl_GetToolPath(small, 8);
  EXPECT_EQ(small[0], 0);
}

TEST_F(ProfileTool, ModelToolNamesMustBeBareProgramNames) {
  const std::u16string folder = u"Z:" + Wide(root.path());
  struct Case {
    const char* name;
    int bare;
  } cases[] = {{"VXPROFDL.EXE", 1}, {"tool.exe", 1}, {"..\\x.exe", 0}, {"sub\\x.exe", 0}, {"C:x.exe", 0},
               {"a/x.exe", 0},      {"x..exe", 0},   {"x.bat", 0},       {".exe", 0}};
  for (const Case& c : cases) {
    std::strcpy(Ctx_Current()->profileToolName, c.name);
    const std::u16string wide = Wide(c.name);
    EXPECT_EQ(ProfDl_IsBareExeName(wide.c_str()), c.bare) << c.name;
    Register(wide.c_str(), folder);
    EXPECT_EQ(Path().empty(), c.bare == 0) << c.name;
  }
}

// The tool starts as the program at its full path, with that path quoted as
// its command line: a folder name with spaces can't start another program.
TEST_F(ProfileTool, LaunchStartsTheRegisteredFileOnly) {
  std::vector<vx::ProcessStart> starts;
  vx::SetProcessStartHandler([&](const vx::ProcessStart& s) {
    starts.push_back(s);
    return vx::StartAnswer::StandIn(0);
  });
  EXPECT_EQ(ProfDl_Launch(nullptr), 0) << "not installed";
  const std::string dir = root.path() + "/Program Files";
  std::filesystem::create_directories(dir);
  const std::u16string folder = u"Z:" + Wide(dir);
  Register(u"VXPROFDL.EXE", folder);
  std::ofstream(dir + "/VXPROFDL.EXE") << "tool";
  EXPECT_NE(ProfDl_Launch(nullptr), 0);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].application, folder + u"\\VXPROFDL.EXE");
  EXPECT_EQ(starts[0].command_line, u"\"" + folder + u"\\VXPROFDL.EXE\"");
  // A model that names a path instead of a program starts nothing.
  std::strcpy(Ctx_Current()->profileToolName, "..\\x.exe");
  Register(u"..\\x.exe", folder);
  std::ofstream(root.path() + "/x.exe") << "tool";
  EXPECT_EQ(ProfDl_Launch(nullptr), 0);
  EXPECT_EQ(starts.size(), 1u);
  vx::SetProcessStartHandler({});
}

}  // namespace

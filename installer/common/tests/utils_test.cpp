// The shared utilities: path helpers, path checks, folder trees, the
// shared OS code, the administrator test and the error texts.
#include <filesystem>

#include "inst_fixture.h"
#include "shlobj.h"
#include "utils/inst_utils.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

// Calls the helpers shared by the installer programs one by one, against files in the test folder,
// stated system settings or scripted dialogs. Several of them depend on state outside their
// arguments, such as the system locale, the shared OS code or the queue of dialog answers. The
// tests therefore set that state before the call, and the OS code and dialog tests put it back at
// their end.
class Utils : public InstTest {};

TEST_F(Utils, PathHelpers) {
  struct Append {
    std::string path, name, want;
    bool answer;
  } appends[] = {{"C:\\dir", "file", "C:\\dir\\file", true},
                 {"C:\\dir\\", "file", "C:\\dir\\file", true},
                 {"", "file", "file", true},
                 {"C:\\dir", "", "C:\\dir", false}};
  // A separator is added only between two parts: not after one that is there, and not before a
  // name that follows an empty path. An empty name answers false and leaves the path alone.
  for (const Append& a : appends) {
    std::string p = a.path;
    EXPECT_EQ(inst::AppendPathComponent(p, a.name), a.answer);
    EXPECT_EQ(p, a.want);
  }
  struct Name {
    std::string path, want;
  } names[] = {{"C:\\dir\\file.ini", "file.ini"}, {"file.ini", "file.ini"}, {"C:\\dir\\", ""}};
  for (const Name& n : names) {
    std::string out;
    inst::GetFileName(n.path, out);
    EXPECT_EQ(out, n.want);
  }
  ASSERT_TRUE(vx::SetSysSetting("locale.system", "ja-JP"));
  std::string out;
  inst::GetFileName("C:\\\x95\x5C", out);  // the trail byte is no separator
  EXPECT_EQ(out, "\x95\x5C");
  std::string p = "C:\\\x95\x5C";
  // The path ends in the byte 0x5C, but as the second half of a character it is no separator, so a
  // real one must still be added before "f".
  inst::AppendPathComponent(p, "f");
  EXPECT_EQ(p, "C:\\\x95\x5C\\f");
  // Positions count bytes. The 0x41 at position 1 belongs to the character begun by 0x83, so the
  // first true "A" is at 2.
  EXPECT_EQ(inst::FindText("\x83\x41\x41", "A"), 2u);  // not inside the first character
  EXPECT_EQ(inst::FindText("abcabc", "ca"), 2u);
  EXPECT_EQ(inst::FindText("abc", "x"), std::string::npos);
}

TEST_F(Utils, NetworkPathSyntax) {
  struct Case {
    const char* text;
    bool network;
  } cases[] = {{"\\\\server\\share", true}, {"\\\\server\\share\\", true}, {"\\\\srv-1.x\\a_b$", true},
               {"\\\\server", false},        {"\\\\server\\", false},     {"\\\\", false},
               {"", false},                  {"\\\\server\\share\\more", false}, {"\\server\\share", false},
               {"\\\\ser ver\\share", false}, {"\\\\\x83\x41\\share", true},     {nullptr, false}};
  // A network path is exactly a server and a share, with at most one closing backslash. A third
  // part, a blank in the server name or a null text fails.
  for (const Case& c : cases) EXPECT_EQ(inst::IsNetworkPathSyntax(c.text), c.network) << (c.text ? c.text : "null");
}

TEST_F(Utils, FileAndFolderChecks) {
  Put(Path("a.txt"), "x");
  mkdir(Path("sub").c_str(), 0755);
  int created = -1;
  // The answers are 0 for a usable file, 1 for a missing one, 2 for a folder and 3 for another
  // extension. The extension is compared without regard to case, and null accepts any.
  EXPECT_EQ(inst::CheckFilePath(WinPath("a.txt"), "TXT", false, &created), 0);
  EXPECT_EQ(inst::CheckFilePath(WinPath("a.txt"), "log", false, &created), 3);
  EXPECT_EQ(inst::CheckFilePath(WinPath("sub"), nullptr, false, &created), 2);
  EXPECT_EQ(inst::CheckFilePath(WinPath("new.log"), nullptr, false, &created), 1);
  // With the flag set a missing file is made, and created tells the caller so. On the next call
  // the same file is simply found, and created goes back to 0.
  EXPECT_EQ(inst::CheckFilePath(WinPath("new.log"), nullptr, true, &created), 0);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(inst::CheckFilePath(WinPath("new.log"), nullptr, true, &created), 0);
  EXPECT_EQ(created, 0);

  EXPECT_EQ(inst::CheckFolderPath(WinPath("sub")), 0);
  EXPECT_EQ(inst::CheckFolderPath(WinPath("a.txt")), 2);
  EXPECT_EQ(inst::CheckFolderPath(WinPath("none")), 1);
  // A bare drive, with or without a slash, and a share pass although the test makes neither of
  // them. Two backslashes with nothing behind them count as missing.
  EXPECT_EQ(inst::CheckFolderPath("Q:"), 0);
  EXPECT_EQ(inst::CheckFolderPath("Q:/"), 0);
  EXPECT_EQ(inst::CheckFolderPath("\\\\host\\share"), 0);
  EXPECT_EQ(inst::CheckFolderPath("\\\\"), 1);
}

TEST_F(Utils, FolderTrees) {
  mkdir(Path("src").c_str(), 0755);
  mkdir(Path("src/deep").c_str(), 0755);
  Put(Path("src/a.txt"), "a");
  Put(Path("src/deep/b.txt"), "b");
  // The file is made read-only so that the deletion further down has to deal with one.
  chmod(Path("src/deep/b.txt").c_str(), 0444);
  mkdir(Path("dst").c_str(), 0755);
  // The source folder itself is made below the target, so its files land in dst/src and not in
  // dst.
  ASSERT_TRUE(inst::CopyFolderTree(WinPath("src"), WinPath("dst"), true));
  EXPECT_EQ(Bytes(Path("dst/src/deep/b.txt")), "b");
  EXPECT_EQ(Bytes(Path("dst/src/a.txt")), "a");
  // The made folder exists now: a second copy refuses and copies nothing.
  Put(Path("src/c.txt"), "c");
  EXPECT_FALSE(inst::CopyFolderTree(WinPath("src"), WinPath("dst"), true));
  struct stat st;
  EXPECT_NE(stat(Path("dst/src/c.txt").c_str(), &st), 0);

  EXPECT_TRUE(inst::DeleteFolderTree(WinPath("src")));  // read-only files too
  EXPECT_EQ(stat(Path("src").c_str(), &st), 0);         // the folder itself stays
  EXPECT_NE(stat(Path("src/deep").c_str(), &st), 0);
  // A missing folder counts as deleted, but an empty path is refused.
  EXPECT_TRUE(inst::DeleteFolderTree(WinPath("missing")));
  EXPECT_FALSE(inst::DeleteFolderTree(""));
}

TEST_F(Utils, SharedOSCode) {
  struct Case {
    const char *major, *minor, *arch, *product;
    int setwright, packages;
  } cases[] = {
      {"5", "0", "x86", "1", 0x808, 0x808},     {"5", "1", "x86", "1", 0x810, 0x810},
      {"5", "2", "x86", "3", 0x820, 0x820},     {"5", "2", "x64", "1", 0x1010, 0x1010},
      {"5", "2", "x64", "3", 0x1020, 0x1020},   {"6", "0", "x86", "1", 0x830, 0x830},
      {"6", "0", "x64", "1", 0x1030, 0x1030},   {"6", "1", "x64", "1", 0x1040, 0x1030},
      {"6", "2", "x86", "1", 0x840, 0x830},     {"6", "3", "arm64", "1", 0x840, 0x830},
      {"10", "0", "x64", "1", 0x100, 0x100},    {"4", "0", "x86", "1", 0x800, 0x800},
  };
  // The two builds number some systems differently: 6.1 on x64 is 0x1040 for kSetwright and 0x1030
  // for the package programs. On arm64 the code is that of a 32-bit system, as 6.3 gives 0x840.
  for (const Case& c : cases) {
    vx::SetSysSetting("os.major", c.major);
    vx::SetSysSetting("os.minor", c.minor);
    vx::SetSysSetting("os.arch", c.arch);
    vx::SetSysSetting("os.product", c.product);
    // The build must be chosen before GetOSCode, which works out the code and stores it;
    // SharedOSCode only reads what was stored.
    inst::SetOSCodeBuild(inst::OSCodeBuild::kSetwright);
    inst::GetOSCode();
    EXPECT_EQ(inst::SharedOSCode(), c.setwright) << c.major << "." << c.minor << " " << c.arch;
    inst::SetOSCodeBuild(inst::OSCodeBuild::kPackagePrograms);
    inst::GetOSCode();
    EXPECT_EQ(inst::SharedOSCode(), c.packages) << c.major << "." << c.minor << " " << c.arch;
  }
  inst::SetOSCodeBuild(inst::OSCodeBuild::kSetwright);
  // A system that declares no support past 8 sees 10 as 6.2.
  vx::SetSysSetting("os.major", "10");
  vx::SetSysSetting("os.minor", "0");
  vx::SetSysSetting("os.arch", "x64");
  // The same 10.0 on x64 gave 0x100 in the table and now gives 0x1040. The declaration outlasts
  // the call, so it is taken back at the end.
  vx::DeclareSupportedWindows(6, 2);
  inst::GetOSCode();
  EXPECT_EQ(inst::SharedOSCode(), 0x1040);
  vx::DeclareSupportedWindows(0, 0);
}

TEST_F(Utils, AdministratorsCountOnlyWhenEnabled) {
  struct Case {
    const char* setting;
    bool admin;
  } cases[] = {{"enabled", true}, {"denyonly", false}, {"none", false}};
  // "denyonly" is a token that lists the administrators group only for refusing access, so
  // membership alone is not enough.
  for (const Case& c : cases) {
    vx::test::TempSysRoot fresh;  // a token is made once per root
    vx::SetSysSetting("user.admin", c.setting);
    EXPECT_EQ(inst::IsUserAdmin(), c.admin) << c.setting;
  }
}

TEST_F(Utils, ErrorTextsAreOwnedAndEndInOneLineFeed) {
  const std::string first = inst::GetErrorText(2);
  const std::string none = inst::GetErrorText(12345);
  EXPECT_EQ(first, "The system cannot find the file specified.\n");  // unchanged by the later call
  EXPECT_EQ(none, "");  // a code without a text
}

TEST_F(Utils, WarningBoxFolderBrowserAndSingleInstance) {
  vx::ui::ResetScript();
  // One answer is queued and the first box uses it up, so the second box falls back to No.
  vx::ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(inst::ShowWarningBox(nullptr, "The driver is in use."), IDYES);
  EXPECT_EQ(inst::ShowWarningBox(nullptr, "Again."), IDNO);  // unanswered: No
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, u"Bundlewright");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"WARNING: The driver is in use.");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONWARNING | MB_YESNO));
  vx::ui::ResetScript();

  // The shell's folder browser opens on the folder given and answers the
  // folder chosen; cancelled, the folder text stays.
  std::filesystem::create_directories(vx::LinuxPath(u"C:\\start\\picked"));
  std::u16string shown;
  // The steps are queued beforehand because the browser call returns only when its dialog has
  // closed. The folder shown is read before the new text replaces it.
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                          WCHAR text[MAX_PATH] = {};
                          GetDlgItemTextW(d, SHBROWSE_ID_FOLDER, text, MAX_PATH);
                          shown = text;
                        }),
                        vx::ui::SetText(SHBROWSE_ID_FOLDER, u"C:\\start\\picked"), vx::ui::Press(IDOK)});
  std::string folder = "C:\\start";
  EXPECT_TRUE(inst::BrowseForFolder(nullptr, 1, folder));
  EXPECT_EQ(shown, u"C:\\start");
  EXPECT_EQ(folder, "C:\\start\\picked");
  vx::ui::AnswerDialog({vx::ui::Press(IDCANCEL)});
  EXPECT_FALSE(inst::BrowseForFolder(nullptr, 1, folder));
  EXPECT_EQ(folder, "C:\\start\\picked");
  vx::ui::ResetScript();

  // The first call makes the named mutex and leaves it in place, so the same name is already taken
  // at the second call, even within one process.
  EXPECT_TRUE(inst::IsFirstInstance("PARCELOR2_Mutex"));
  EXPECT_FALSE(inst::IsFirstInstance("PARCELOR2_Mutex"));
}

}  // namespace

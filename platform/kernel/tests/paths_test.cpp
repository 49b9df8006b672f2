/*
 * Checks the translation between Windows paths and Linux paths in both directions, and the path
 * calls that rest on the current folder. Each test builds a small tree under the fixture's drive
 * C, and most then run a table of inputs through one function. Relative inputs are resolved
 * against the process's current folder, so tests that use them set it first.
 */
#include "vx/paths.h"

#include <unistd.h>

#include "kernel_fixture.h"
#include "vx/text.h"

using PathsTest = KernelTest;

TEST_F(PathsTest, WindowsPathsMapOntoTheRootAndSlash) {
  MakeDir("Windows");
  MakeDir("Windows/System32");
  MakeFile("Windows/System32/Setup.INF", "x");
  // The relative rows depend on this folder: "system32" and "C:system32" continue from it, while
  // "..\x" climbs to the drive's root.
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:/windows"));
  std::string c = drive_c_;
  struct Case {
    std::u16string in;
    // Parts that exist come back in their stored spelling, and parts that don't keep the caller's.
    // An empty result means no Linux path, as for drive D or an empty input.
    std::string out;
  } cases[] = {
      {u"C:\\", c},
      {u"c:/windows/system32", c + "/Windows/System32"},
      {u"C:\\WINDOWS\\SYSTEM32\\setup.inf", c + "/Windows/System32/Setup.INF"},
      {u"C:\\windows\\New Folder\\File.TXT", c + "/Windows/New Folder/File.TXT"},
      {u"C:\\Windows\\..\\windows\\.\\System32\\", c + "/Windows/System32"},
      {u"C:\\..\\..\\windows", c + "/Windows"},
      {u"C:\\windows\\name.txt. .", c + "/Windows/name.txt"},
      {u"system32", c + "/Windows/System32"},
      {u"..\\x", c + "/x"},
      {u"\\Windows", c + "/Windows"},
      {u"C:system32", c + "/Windows/System32"},
      {u"\\\\?\\C:\\Windows", c + "/Windows"},
      {u"Z:\\", "/"},
      {u"z:/usr//bin", "/usr/bin"},
      {u"D:\\data", ""},
      {u"\\\\server\\share\\file", vx::SysRootDir() + "/unc/server/share/file"},
      {u"", ""},
  };
  for (auto& k : cases) EXPECT_EQ(vx::LinuxPath(k.in), k.out) << vx::ToUtf8(k.in);
}

TEST_F(PathsTest, ExactNameWinsOverOtherCases) {
  MakeDir("data");
  MakeFile("data/Report", "1");
  MakeFile("data/REPORT", "2");
  EXPECT_EQ(vx::LinuxPath(u"C:\\data\\REPORT"), drive_c_ + "/data/REPORT");
  EXPECT_EQ(vx::LinuxPath(u"C:\\data\\Report"), drive_c_ + "/data/Report");
  // Neither written form: the first in byte order, every time.
  EXPECT_EQ(vx::LinuxPath(u"C:\\data\\report"), drive_c_ + "/data/REPORT");
}

TEST_F(PathsTest, LinuxPathsBecomeDriveCOrZ) {
  std::string c = drive_c_;
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {c, u"C:\\"},
      {c + "/", u"C:\\"},
      {c + "/Windows/System32", u"C:\\Windows\\System32"},
      {c + "x/y", u"Z:" + vx::FromUtf8(c) + u"x\\y"},
      {"/usr/lib/../bin", u"Z:\\usr\\bin"},
      {"/", u"Z:\\"},
  };
  for (auto& k : cases) {
    std::u16string got = vx::WindowsPath(k.in);
    // Both sides are brought to one separator because the row built from the drive's own Linux
    // path keeps its forward slashes in the expected text.
    std::replace(got.begin(), got.end(), u'\\', u'/');
    std::u16string want = k.out;
    std::replace(want.begin(), want.end(), u'\\', u'/');
    EXPECT_EQ(got, want) << k.in;
  }
  // A root named through a symbolic link is still drive C:.
  std::string link = root_->path() + "-link";
  // The link stands beside the root, not inside it, so the test removes it itself.
  ASSERT_EQ(symlink(root_->path().c_str(), link.c_str()), 0);
  EXPECT_EQ(vx::WindowsPath(link + "/drive_c/Windows"), u"C:\\Windows");
  unlink(link.c_str());
  // Back and forth gives the same folder.
  MakeDir("Round Trip");
  EXPECT_EQ(vx::LinuxPath(vx::WindowsPath(c + "/Round Trip")), c + "/Round Trip");
}

TEST_F(PathsTest, FullPathNamesAnswerWindowsSizes) {
  MakeDir("Windows");
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Windows"));
  struct Case {
    std::u16string in;
    std::u16string full;
    std::u16string file_part;  // empty: none
  } cases[] = {
      {u"a\\b.txt", u"C:\\Windows\\a\\b.txt", u"b.txt"},
      {u"..\\x", u"C:\\x", u"x"},
      {u"\\y", u"C:\\y", u"y"},
      {u"Z:/tmp/./q", u"Z:\\tmp\\q", u"q"},
      {u"c:\\dir\\", u"C:\\dir\\", u""},
      {u"C:", u"C:\\Windows", u"Windows"},
      {u"D:x", u"D:\\x", u"x"},
  };
  for (auto& k : cases) {
    WCHAR buf[MAX_PATH];
    LPWSTR part = nullptr;
    // With enough room the result is the length without the terminator; with too little it is the
    // size needed, terminator included. For "C:\x" that is 4, then 5, so a buffer of 4 is too
    // small for even the shortest row.
    DWORD n = GetFullPathNameW(k.in.c_str(), MAX_PATH, buf, &part);
    EXPECT_EQ(std::u16string(buf), k.full) << vx::ToUtf8(k.in);
    EXPECT_EQ(n, k.full.size());
    // A path ending in a backslash has no file part and leaves the pointer null, which is compared
    // as empty.
    EXPECT_EQ(part ? std::u16string(part) : u"", k.file_part) << vx::ToUtf8(k.in);
    WCHAR small[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetFullPathNameW(k.in.c_str(), 4, small, nullptr), k.full.size() + 1);
  }
}

TEST_F(PathsTest, CurrentFolderMustBeAnExistingFolder) {
  MakeDir("Windows");
  MakeFile("file.txt");
  struct Case {
    std::u16string path;
    // A missing last part and a missing parent give different errors, and an existing file gives a
    // third.
    DWORD error;  // 0: accepted
  } cases[] = {
      {u"C:\\Windows\\", 0},
      {u"C:\\missing", ERROR_FILE_NOT_FOUND},
      {u"C:\\missing\\deeper", ERROR_PATH_NOT_FOUND},
      {u"C:\\file.txt", ERROR_DIRECTORY},
      {u"Q:\\", ERROR_PATH_NOT_FOUND},
  };
  for (auto& k : cases) {
    // Cleared so that an error left by an earlier row can't pass for this one's.
    SetLastError(0);
    BOOL ok = SetCurrentDirectoryW(k.path.c_str());
    EXPECT_EQ(ok, k.error == 0) << vx::ToUtf8(k.path);
    if (!ok) {
      EXPECT_EQ(GetLastError(), k.error) << vx::ToUtf8(k.path);
    }
  }
  WCHAR buf[MAX_PATH];
  // Only the first row was accepted, so the failed ones must have left the folder alone. Its
  // trailing backslash is gone: 10 characters, or 11 with the terminator when the buffer is too
  // small.
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), 10u);
  EXPECT_EQ(std::u16string(buf), u"C:\\Windows");
  EXPECT_EQ(GetCurrentDirectoryW(5, buf), 11u);
}

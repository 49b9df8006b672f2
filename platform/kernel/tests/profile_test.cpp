#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel_fixture.h"
#include "vx/text.h"

namespace {

using ProfileTest = KernelTest;

const char kIni[] =
    "; settings of the sample\r\n"
    "[Driver]\r\n"
    "Name = \"VX-C 3000\"\r\n"
    "Version=1.2\r\n"
    "  Count = 42  \r\n"
    "Neg=-7\r\n"
    "[Empty]\r\n"
    "[driver]\r\n"
    "Name=second\r\n"
    "[Files]\r\n"
    "A=1\r\n"
    "B=\r\n";

const WCHAR* kFile = u"C:\\conf\\sample.ini";

}  // namespace

TEST_F(ProfileTest, ReadsValuesAndListsAsWindows) {
  MakeDir("conf");
  MakeFile("conf/sample.ini", kIni);
  struct Case {
    const WCHAR* section;
    const WCHAR* key;
    const WCHAR* dflt;
    DWORD size;
    DWORD ret;
    std::u16string out;  // up to the returned length plus the terminators
  } cases[] = {
      {u"Driver", u"Name", u"", 64, 9, std::u16string(u"VX-C 3000\0", 10)},
      {u"DRIVER", u"version", u"", 64, 3, std::u16string(u"1.2\0", 4)},
      {u"Driver", u"Count", u"", 64, 2, std::u16string(u"42\0", 3)},
      {u"Driver", u"Missing", u"dflt  ", 64, 4, std::u16string(u"dflt\0", 5)},
      {u"Nope", u"Name", u"d", 64, 1, std::u16string(u"d\0", 2)},
      {u"Driver", u"Name", u"", 4, 3, std::u16string(u"VX-\0", 4)},
      {u"Files", u"B", u"x", 64, 0, std::u16string(u"\0", 1)},
      {u"Driver", nullptr, u"", 64, 23, std::u16string(u"Name\0Version\0Count\0Neg\0\0", 24)},
      {nullptr, nullptr, u"", 64, 26, std::u16string(u"Driver\0Empty\0driver\0Files\0\0", 27)},
      {u"Files", nullptr, u"", 5, 4, std::u16string(u"A\0B\0\0", 5)},
      {u"Files", nullptr, u"", 4, 2, std::u16string(u"A\0\0\0", 4)},
      {u"Empty", nullptr, u"", 64, 0, std::u16string(u"\0", 1)},
  };
  for (auto& k : cases) {
    std::vector<WCHAR> buf(k.size + 4, u'#');
    DWORD n = GetPrivateProfileStringW(k.section, k.key, k.dflt, buf.data(), k.size, kFile);
    std::string label = (k.section ? vx::ToUtf8(k.section) : "(null)") + "/" + (k.key ? vx::ToUtf8(k.key) : "(null)");
    EXPECT_EQ(n, k.ret) << label;
    EXPECT_EQ(std::u16string(buf.data(), k.out.size()), k.out) << label;
    EXPECT_EQ(buf[k.size], u'#') << label;  // nothing past the buffer
  }
  struct Int {
    const WCHAR* key;
    INT dflt;
    UINT value;
  } ints[] = {{u"Count", 5, 42}, {u"Neg", 0, UINT(-7)}, {u"Name", 5, 0}, {u"None", 5, 5}};
  for (auto& i : ints) EXPECT_EQ(GetPrivateProfileIntW(u"Driver", i.key, i.dflt, kFile), i.value) << vx::ToUtf8(i.key);

  WCHAR buf[16];
  SetLastError(0);
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"none", buf, 16, u"C:\\conf\\missing.ini"), 4u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  char abuf[64];
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", abuf, 64, "C:\\conf\\sample.ini"), 26u);
  EXPECT_EQ(std::string(abuf, 27), std::string("Driver\0Empty\0driver\0Files\0\0", 27));
  EXPECT_EQ(GetPrivateProfileIntA("Driver", "Count", 0, "C:\\conf\\sample.ini"), 42u);
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
  MakeDir("conf");
  MakeFile("conf/sample.ini", kIni);
  struct Step {
    const WCHAR* section;
    const WCHAR* key;
    const WCHAR* value;
  } steps[] = {
      {u"driver", u"VERSION", u"2.0"},        // replaced where it stands, with the new spelling
      {u"Driver", u"New", u"x y"},            // added after the section's last entry
      {u"Driver", u"Count", nullptr},         // removed
      {u"Empty", nullptr, nullptr},           // the whole section removed
      {u"Added", u"k", u"v"},                 // a new section at the end
      {u"Files", u"Missing", nullptr},        // removing what is not there changes nothing
  };
  for (auto& s : steps) EXPECT_TRUE(WritePrivateProfileStringW(s.section, s.key, s.value, kFile));
  EXPECT_EQ(ReadAll("conf/sample.ini"),
            "; settings of the sample\r\n"
            "[Driver]\r\n"
            "Name = \"VX-C 3000\"\r\n"
            "VERSION=2.0\r\n"
            "Neg=-7\r\n"
            "New=x y\r\n"
            "[driver]\r\n"
            "Name=second\r\n"
            "[Files]\r\n"
            "A=1\r\n"
            "B=\r\n"
            "[Added]\r\n"
            "k=v\r\n");

  // A bare file name lives in the Windows folder; a new file is made.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\no\\such\\folder.ini"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(WritePrivateProfileStringA("Caf\xe9", "Key", "Val\xe9", "vx.ini"));
  EXPECT_EQ(ReadAll("Windows/vx.ini"), "[Caf\xe9]\r\nKey=Val\xe9\r\n");
  WCHAR buf[16];
  EXPECT_EQ(GetPrivateProfileStringW(u"caf\u00c9", u"key", u"", buf, 16, u"VX.INI"), 4u);
  EXPECT_EQ(std::u16string(buf), u"Val\u00e9");
}

TEST_F(ProfileTest, UnicodeFilesStayUnicode) {
  MakeDir("conf");
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"[S]\r\nk=\u65e5\u672c\r\n")) {
    utf16 += char(c & 0xFF);
    utf16 += char(c >> 8);
  }
  MakeFile("conf/u16.ini", utf16);
  MakeFile("conf/u8.ini", "\xEF\xBB\xBF[S]\r\nk=\xE6\x97\xA5\r\n");
  struct Case {
    const WCHAR* file;
    std::u16string value;
    const char* head;  // the file's first bytes after a write
  } cases[] = {{u"C:\\conf\\u16.ini", u"\u65e5\u672c", "\xFF\xFE"}, {u"C:\\conf\\u8.ini", u"\u65e5", "\xEF\xBB\xBF"}};
  for (auto& k : cases) {
    WCHAR buf[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buf, 16, k.file), k.value.size());
    EXPECT_EQ(std::u16string(buf), k.value);
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k2", u"\u00e9", k.file));
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k2", u"", buf, 16, k.file), 1u);
    EXPECT_EQ(std::u16string(buf), u"\u00e9");
    std::string rel = vx::ToUtf8(std::u16string_view(k.file).substr(3));
    std::replace(rel.begin(), rel.end(), '\\', '/');
    EXPECT_EQ(ReadAll(rel).substr(0, strlen(k.head)), k.head);
  }
}

// A file read once is read again only when it changed: a rewrite in place
// (another size) and a replacement (another file) are both seen.  What is
// no file (a pipe, a device) reads as missing, without waiting.
TEST_F(ProfileTest, ChangedFilesAreReadAgainAndOnlyFilesAreRead) {
  MakeDir("conf");
  MakeFile("conf/sample.ini", kIni);
  const std::string path = drive_c_ + "/conf/sample.ini";
  auto name = [] {
    WCHAR buf[32] = {};
    GetPrivateProfileStringW(u"Driver", u"Name", u"none", buf, 32, kFile);
    return std::u16string(buf);
  };
  EXPECT_EQ(name(), u"VX-C 3000");
  {
    std::ofstream in_place(path, std::ios::binary | std::ios::trunc);
    in_place << "[Driver]\r\nName=rewritten\r\n";
  }
  EXPECT_EQ(name(), u"rewritten");
  MakeFile("conf/next.ini", "[Driver]\r\nName=replaced\r\n");
  ASSERT_EQ(rename((drive_c_ + "/conf/next.ini").c_str(), path.c_str()), 0);
  EXPECT_EQ(name(), u"replaced");
  ASSERT_TRUE(WritePrivateProfileStringW(u"Driver", u"Name", u"written", kFile));
  EXPECT_EQ(name(), u"written");

  // Rewritten in place with the same size: at once (within the tick of the
  // file's times), and with its modification time put back as a copy that
  // keeps times does.
  for (const char* value : {"rewrote", "at once", "kept!!!"}) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
      std::ofstream in_place(path, std::ios::binary | std::ios::trunc);
      in_place << "[Driver]\r\nName=" << value << "\r\n";
    }
    if (std::string(value) == "kept!!!") {
      const timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    EXPECT_EQ(name(), vx::FromUtf8(value));
  }

  // Back to back, so that some rounds fall inside one tick of the clock
  // that stamps the file.
  for (int round = 0; round < 50; ++round)
    for (const char* value : {"round A", "round B"}) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << "[Driver]\r\nName=" << value << "\r\n";
      ASSERT_EQ(name(), vx::FromUtf8(value)) << "round " << round;
    }

  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  EXPECT_EQ(name(), u"none");
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
  EXPECT_EQ(name(), u"none");
}

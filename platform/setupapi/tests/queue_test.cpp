// File queues committed with a callback (its notifications and answers as
// a table), the in-use scan, registry directives and third-party INF copies.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "setupapi.h"
#include "temp_sysroot.h"
#include "vx/setupapi.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "windows.h"

namespace {

// Runs file queues, registry directives and OEM INF copies against a small driver package on a
// temporary C: drive. SetUp lays out this INF and its source files in C:\pkg, plus a file to be
// deleted in C:\out. Queued opens the INF and queues its Install section, and the commit then
// calls Record, which logs each notification in a Recorder and returns the answer set for it. Copy
// faults, in-use files and default answers are set outside the fixture, so TearDown puts them back
// after each test.
constexpr char kDriverInf[] =
    "[Version]\n"
    "Signature=\"$Windows NT$\"\nClass=Printer\n"
    "[Install]\n"
    "CopyFiles=DriverFiles, @HELP.TXT\n"
    "DelFiles=OldFiles\n"
    "AddReg=Keys\n"
    "[DriverFiles]\n"
    "A.DLL\n"
    "B.DLL,B_SRC.DLL\n"
    "[OldFiles]\n"
    "OLD.DLL\n"
    "[DestinationDirs]\n"
    "DefaultDestDir=66000\n"
    "OldFiles=66000\n"
    "[Keys]\n"
    "HKLM,\"Software\\Vordex\\Setup\",Path,,\"%Folder%\"\n"
    "HKLM,\"Software\\Vordex\\Setup\",Count,0x10001,7\n"
    "HKLM,\"Software\\Vordex\\Setup\",List,0x10000,one,two\n"
    "HKLM,\"Software\\Vordex\\Setup\",Gone,,x\n"
    "[Uninstall]\n"
    "DelReg=Drop\n"
    "[Drop]\n"
    "HKLM,\"Software\\Vordex\\Setup\",Gone\n"
    "[Strings]\n"
    "Folder=\"C:\\Vordex\"\n";

struct Recorder {
  // One entry per notification, in order of arrival: the number alone, with a file name, or with
  // file name and error, as in "13:B.DLL:112".
  std::vector<std::string> seen;
  // Answers by notification; 1 (do it) when none is set.
  std::map<UINT, UINT> answers;
  // Folder handed back on a media request; while empty, the buffer for it is left untouched.
  std::string new_media_path;
};

// Logs the notification first and then looks up the answer, so refused steps appear in the log
// too. What p1 points to depends on n: FILEPATHS_A for the copy and delete notices, SOURCE_MEDIA_A
// for a media request. The casts therefore have to stay behind the checks of n.
UINT CALLBACK Record(PVOID ctx, UINT n, UINT_PTR p1, UINT_PTR p2) {
  auto* r = static_cast<Recorder*>(ctx);
  std::string what = std::to_string(n);
  auto file = [](PCSTR p) {
    std::string s = p ? p : "";
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // "C:\out\B.DLL" becomes "B.DLL".
    return s.substr(s.rfind('\\') + 1);
  };
  if (n == SPFILENOTIFY_STARTCOPY || n == SPFILENOTIFY_ENDCOPY || n == SPFILENOTIFY_STARTDELETE ||
      n == SPFILENOTIFY_COPYERROR)
    what += ":" + file(reinterpret_cast<FILEPATHS_A*>(p1)->Target);
  if (n == SPFILENOTIFY_COPYERROR) what += ":" + std::to_string(reinterpret_cast<FILEPATHS_A*>(p1)->Win32Error);
  if (n == SPFILENOTIFY_NEEDMEDIA) {
    what += ":" + std::string(reinterpret_cast<SOURCE_MEDIA_A*>(p1)->SourceFile);
    // p2 points to the buffer for the new source folder, which counts when the answer is
    // FILEOP_NEWPATH.
    if (!r->new_media_path.empty()) strcpy(reinterpret_cast<char*>(p2), r->new_media_path.c_str());
  }
  r->seen.push_back(what);
  auto it = r->answers.find(n);
  return it == r->answers.end() ? FILEOP_DOIT : it->second;
}

class Queue : public ::testing::Test {
 protected:
  vx::test::TempSysRoot root_;
  std::string c_ = vx::SysRootDriveC();

  // CommitNotificationsAndAnswers also calls this directly to restore the package between its
  // cases. It can be repeated: creating a folder that exists fails without effect, and Put
  // overwrites.
  void SetUp() override {
    CreateDirectoryW(u"C:\\pkg", nullptr);
    Put("pkg/drv.inf", kDriverInf);
    Put("pkg/A.DLL", "a");
    Put("pkg/B_SRC.DLL", "b");
    Put("pkg/HELP.TXT", "h");
    CreateDirectoryW(u"C:\\out", nullptr);
    // The target of DelFiles; a commit that gets as far as its deletes removes it.
    Put("out/OLD.DLL", "old");
  }
  // Runs after a failed ASSERT as well, so a fault or in-use list set by one test does not reach
  // the next.
  void TearDown() override {
    vx::SetFileCopyFault({});
    vx::SetFilesInUse({});
    vx::SetDefaultQueueAnswers(FILEOP_ABORT, FILEOP_ABORT);
  }
  // The folder has to exist already, because ofstream creates files but no directories.
  void Put(const std::string& rel, const std::string& bytes) { std::ofstream(c_ + "/" + rel, std::ios::binary) << bytes; }
  bool Has(const std::string& rel) { return std::ifstream(c_ + "/" + rel).good(); }

  // Opens the INF with the driver folder id on C:\out and queues Install.
  HSPFILEQ Queued(HINF* inf) {
    *inf = SetupOpenInfFileA("C:\\pkg\\drv.inf", "Printer", INF_STYLE_WIN4, nullptr);
    EXPECT_NE(*inf, INVALID_HANDLE_VALUE);
    // [DestinationDirs] refers to this id, so it must be bound to a folder before the section is
    // queued and its targets are worked out.
    EXPECT_TRUE(SetupSetDirectoryIdA(*inf, 66000, "C:\\out"));
    HSPFILEQ q = SetupOpenFileQueue();
    SP_ALTPLATFORM_INFO_V2 alt{};
    alt.cbSize = sizeof alt;
    alt.Platform = VER_PLATFORM_WIN32_NT;
    alt.MajorVersion = 5;
    alt.MinorVersion = 2;
    alt.ProcessorArchitecture = 9;
    EXPECT_TRUE(SetupSetFileQueueAlternatePlatformA(q, &alt, nullptr));
    EXPECT_TRUE(SetupInstallFilesFromInfSectionA(*inf, nullptr, q, "Install", "C:\\pkg", SP_COPY_NOSKIP));
    // The caller closes both the queue and *inf.
    return q;
  }
};

// Commits the same queue once per case and compares the whole notification log. Deletes run before
// copies. A skipped step leaves the rest of the queue running, while an abort stops it, though the
// closing 4 and 2 still arrive. Only a refusal of the very first notification ends the log at "1".
TEST_F(Queue, CommitNotificationsAndAnswers) {
  struct Case {
    const char* name;
    std::map<UINT, UINT> answers;
    DWORD fault;  // error of every copy of B.DLL
    // Takes B_SRC.DLL away before the commit, which brings up the media request for it.
    bool remove_source;
    bool ok;
    // Compared only when ok is false.
    DWORD error;
    // The numbers are SPFILENOTIFY values: 1 and 2 enclose the queue, 3 and 4 a subqueue, 5 and 6
    // a delete, 11 and 12 a copy; 13 is a copy error and 14 a media request.
    std::vector<std::string> seen;
    bool b_copied;
  } cases[] = {
      {"all done", {}, 0, false, true, 0,
       {"1", "3", "5:OLD.DLL", "6", "4", "3", "11:A.DLL", "12:A.DLL", "11:B.DLL", "12:B.DLL", "11:HELP.TXT",
        "12:HELP.TXT", "4", "2"},
       true},
      {"skip copies", {{SPFILENOTIFY_STARTCOPY, FILEOP_SKIP}}, 0, false, true, 0,
       {"1", "3", "5:OLD.DLL", "6", "4", "3", "11:A.DLL", "11:B.DLL", "11:HELP.TXT", "4", "2"},
       false},
      {"abort at the start", {{SPFILENOTIFY_STARTQUEUE, 0}}, 0, false, false, ERROR_CANCELLED, {"1"}, false},
      {"abort a delete", {{SPFILENOTIFY_STARTDELETE, FILEOP_ABORT}}, 0, false, false, ERROR_CANCELLED,
       {"1", "3", "5:OLD.DLL", "4", "2"}, false},
      {"disk full", {{SPFILENOTIFY_COPYERROR, FILEOP_ABORT}}, ERROR_DISK_FULL, false, false, ERROR_DISK_FULL,
       {"1", "3", "5:OLD.DLL", "6", "4", "3", "11:A.DLL", "12:A.DLL", "11:B.DLL", "13:B.DLL:112", "4", "2"},
       false},
      {"copy error skipped", {{SPFILENOTIFY_COPYERROR, FILEOP_SKIP}}, ERROR_DISK_FULL, false, true, 0,
       {"1", "3", "5:OLD.DLL", "6", "4", "3", "11:A.DLL", "12:A.DLL", "11:B.DLL", "13:B.DLL:112", "11:HELP.TXT",
        "12:HELP.TXT", "4", "2"},
       false},
      {"media skipped", {{SPFILENOTIFY_NEEDMEDIA, FILEOP_SKIP}}, 0, true, true, 0,
       {"1", "3", "5:OLD.DLL", "6", "4", "3", "11:A.DLL", "12:A.DLL", "11:B.DLL", "14:B_SRC.DLL", "11:HELP.TXT",
        "12:HELP.TXT", "4", "2"},
       false},
      {"media cancelled", {{SPFILENOTIFY_NEEDMEDIA, FILEOP_ABORT}}, 0, true, false, ERROR_CANCELLED,
       {"1", "3", "5:OLD.DLL", "6", "4", "3", "11:A.DLL", "12:A.DLL", "11:B.DLL", "14:B_SRC.DLL", "4", "2"},
       false},
  };
  for (const Case& c : cases) {
    // Brings back what an earlier case used up: OLD.DLL deleted by its commit and B_SRC.DLL taken
    // away on purpose.
    SetUp();
    // A B.DLL copied by an earlier case would otherwise make b_copied look true here.
    DeleteFileW(u"C:\\out\\B.DLL");
    if (c.remove_source) DeleteFileW(u"C:\\pkg\\B_SRC.DLL");
    // Chooses the copy by the last five characters of the path. The length check comes first
    // because size() - 5 would wrap on a shorter one. B_SRC.DLL does not match, as it ends in
    // "C.DLL".
    vx::SetFileCopyFault([&c](const std::u16string& t) {
      return t.size() >= 5 && t.substr(t.size() - 5) == u"B.DLL" ? c.fault : DWORD(0);
    });
    HINF inf;
    HSPFILEQ q = Queued(&inf);
    Recorder r;
    r.answers = c.answers;
    EXPECT_EQ(SetupCommitFileQueueA(nullptr, q, Record, &r), BOOL(c.ok)) << c.name;
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(r.seen, c.seen) << c.name;
    EXPECT_EQ(Has("out/B.DLL"), c.b_copied) << c.name;
    SetupCloseFileQueue(q);
    SetupCloseInfFile(inf);
    // The hook holds a reference to c, so it is removed before the loop moves on.
    vx::SetFileCopyFault({});
  }
}

TEST_F(Queue, NeedMediaTakesANewSourceFolder) {
  CreateDirectoryW(u"C:\\disk2", nullptr);
  // The content differs from the file in C:\pkg, so the check below shows which folder the copy
  // came from.
  Put("disk2/B_SRC.DLL", "b from disk 2");
  DeleteFileW(u"C:\\pkg\\B_SRC.DLL");
  HINF inf;
  HSPFILEQ q = Queued(&inf);
  Recorder r;
  r.answers[SPFILENOTIFY_NEEDMEDIA] = FILEOP_NEWPATH;
  r.new_media_path = "C:\\disk2";
  ASSERT_TRUE(SetupCommitFileQueueA(nullptr, q, Record, &r));
  std::ifstream in(c_ + "/out/B.DLL");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "b from disk 2");
  EXPECT_FALSE(Has("out/OLD.DLL"));
  // HELP.TXT is queued after B.DLL and exists only in C:\pkg, so the new folder given for B.DLL
  // must not stop later files from being found.
  EXPECT_TRUE(Has("out/HELP.TXT"));

  // The in-use scan of the queue's files.
  EXPECT_EQ(SetupPromptReboot(q, nullptr, TRUE), 0);
  // Written in another case than the queued target C:\out\A.DLL, so the comparison has to ignore
  // case.
  vx::SetFilesInUse({u"c:\\OUT\\a.dll"});
  EXPECT_EQ(SetupPromptReboot(q, nullptr, TRUE), SPFILEQ_FILE_IN_USE);
  SetupCloseFileQueue(q);
  // The queue is closed by now, and a closed handle gives -1 rather than 0 for "nothing in use".
  EXPECT_EQ(SetupPromptReboot(q, nullptr, TRUE), -1);
  SetupCloseInfFile(inf);
}

TEST_F(Queue, DefaultCallbackWithoutAScreen) {
  DeleteFileW(u"C:\\pkg\\B_SRC.DLL");
  // B_SRC.DLL is missing in both passes, so the first default answer decides: abort cancels the
  // commit, skip lets it succeed. SetUp does not run in between, so OLD.DLL is already gone in the
  // second pass, and deleting it again must not fail the commit.
  for (UINT answer : {UINT(FILEOP_ABORT), UINT(FILEOP_SKIP)}) {
    vx::SetDefaultQueueAnswers(answer, FILEOP_ABORT);
    HINF inf;
    HSPFILEQ q = Queued(&inf);
    PVOID ctx = SetupInitDefaultQueueCallback(nullptr);
    const BOOL ok = SetupCommitFileQueueA(nullptr, q, SetupDefaultQueueCallbackA, ctx);
    EXPECT_EQ(ok, BOOL(answer == FILEOP_SKIP));
    if (!ok) {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
    }
    // ctx is the state of the default callback, so it is released only after the commit that uses
    // it.
    SetupTermDefaultQueueCallback(ctx);
    SetupCloseFileQueue(q);
    SetupCloseInfFile(inf);
  }
}

TEST_F(Queue, QueueingRefusesTargetsOutsideTheirFolder) {
  Put("pkg/evil.inf",
      "[Version]\nSignature=$Windows NT$\n[Install]\nCopyFiles=Bad\n[Bad]\n..\\..\\Windows\\x.dll,A.DLL\n"
      "[DestinationDirs]\nDefaultDestDir=66000\n");
  HINF inf = SetupOpenInfFileA("C:\\pkg\\evil.inf", nullptr, INF_STYLE_WIN4, nullptr);
  HSPFILEQ q = SetupOpenFileQueue();
  // The target name climbs out of its destination folder with "..", and the refusal comes at
  // queueing time, with no commit needed.
  EXPECT_FALSE(SetupInstallFilesFromInfSectionA(inf, nullptr, q, "Install", "C:\\pkg", 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetupInstallFilesFromInfSectionA(inf, nullptr, q, "Missing", "C:\\pkg", 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SECTION_NOT_FOUND));
  SetupCloseFileQueue(q);
  SetupCloseInfFile(inf);
}

TEST_F(Queue, RegistryDirectives) {
  HINF inf = SetupOpenInfFileA("C:\\pkg\\drv.inf", "Printer", INF_STYLE_WIN4, nullptr);
  // SPINST_REGISTRY limits the call to the registry directives, so CopyFiles and DelFiles in the
  // same section do not run and no source path or callback is passed.
  ASSERT_TRUE(SetupInstallFromInfSectionA(nullptr, inf, "Install", SPINST_REGISTRY, HKEY_LOCAL_MACHINE, nullptr, 0,
                                          nullptr, nullptr, nullptr, nullptr));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vordex\\Setup", 0, KEY_READ, &k), ERROR_SUCCESS);
  WCHAR text[64];
  DWORD size = sizeof text, type = 0, count = 0;
  ASSERT_EQ(RegQueryValueExW(k, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_SZ));
  // %Folder% in the INF line is replaced from [Strings] before the value is stored.
  EXPECT_EQ(std::u16string(text), u"C:\\Vordex");
  // Each query overwrites size with the length it returned, so it is set again before the next
  // one.
  size = 4;
  ASSERT_EQ(RegQueryValueExW(k, u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(count, 7u);
  size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(k, u"List", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_MULTI_SZ));
  // size is in bytes, so size / 2 counts code units: 3 + 1 + 3 + 1 + 1 = 9. The explicit 9 on the
  // right keeps the embedded nulls, where a plain literal would stop after "one".
  EXPECT_EQ(std::u16string(text, size / 2), std::u16string(u"one\0two\0\0", 9));
  EXPECT_EQ(RegQueryValueExW(k, u"Gone", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

  ASSERT_TRUE(SetupInstallFromInfSectionA(nullptr, inf, "Uninstall", SPINST_REGISTRY, HKEY_LOCAL_MACHINE, nullptr, 0,
                                          nullptr, nullptr, nullptr, nullptr));
  // DelReg names a single value, so Gone disappears while Path in the same key stays.
  EXPECT_EQ(RegQueryValueExW(k, u"Gone", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(k, u"Path", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(k);
  SetupCloseInfFile(inf);
}

TEST_F(Queue, OemInfCopiesAndTheirRemoval) {
  char dest[MAX_PATH];
  DWORD need = 0;
  PSTR component = nullptr;
  ASSERT_TRUE(SetupCopyOEMInfA("C:\\pkg\\drv.inf", nullptr, SPOST_PATH, 0, dest, MAX_PATH, &need, &component));
  EXPECT_STREQ(dest, "C:\\Windows\\inf\\oem0.inf");
  EXPECT_STREQ(component, "oem0.inf");
  // The needed size includes the terminating null: 23 characters make 24.
  EXPECT_EQ(need, strlen(dest) + 1);
  // The same INF again keeps its copy; another INF gets the next number.
  ASSERT_TRUE(SetupCopyOEMInfA("C:\\pkg\\drv.inf", nullptr, SPOST_PATH, 0, dest, MAX_PATH, nullptr, nullptr));
  EXPECT_STREQ(dest, "C:\\Windows\\inf\\oem0.inf");
  Put("pkg/other.inf", "[Version]\nSignature=$Windows NT$\n");
  ASSERT_TRUE(SetupCopyOEMInfA("C:\\pkg\\other.inf", nullptr, SPOST_PATH, 0, dest, MAX_PATH, nullptr, nullptr));
  EXPECT_STREQ(dest, "C:\\Windows\\inf\\oem1.inf");

  char store[MAX_PATH];
  ASSERT_TRUE(SetupGetInfDriverStoreLocationA("oem0.inf", nullptr, nullptr, 0, store, MAX_PATH, &need));
  const std::string s = store;
  // rfind with position 0 tests for a prefix. The folder name goes on after "amd64_", and that
  // part is left open.
  EXPECT_EQ(s.rfind("C:\\Windows\\System32\\DriverStore\\FileRepository\\drv.inf_amd64_", 0), 0u) << s;
  // The store keeps the INF under its original name, not as oem0.inf.
  EXPECT_EQ(s.substr(s.size() - 8), "\\drv.inf");
  // Dropping the 7 characters of "drv.inf" leaves the folder with its backslash. A.DLL must lie
  // there, which shows that the package's files were copied along with the INF.
  EXPECT_EQ(GetFileAttributesA((s.substr(0, s.size() - 7) + "A.DLL").c_str()) != INVALID_FILE_ATTRIBUTES, true);

  // The order matters: the first case removes oem0.inf, so the second finds it gone. The last two
  // names are refused as parameters, one for its path and one for not being an OEM copy.
  struct Case {
    const char* name;
    BOOL ok;
    DWORD error;
  } cases[] = {
      {"oem0.inf", TRUE, 0},
      {"oem0.inf", FALSE, ERROR_FILE_NOT_FOUND},
      {"..\\oem1.inf", FALSE, ERROR_INVALID_PARAMETER},
      {"drv.inf", FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetupUninstallOEMInfA(c.name, 0, nullptr), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
  }
  EXPECT_FALSE(Has("Windows/inf/oem0.inf"));
  // The refused "..\oem1.inf" must not have touched the file it points at.
  EXPECT_TRUE(Has("Windows/inf/oem1.inf"));
  EXPECT_FALSE(SetupGetInfDriverStoreLocationA("oem0.inf", nullptr, nullptr, 0, store, MAX_PATH, &need));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_FOUND));
}

}  // namespace

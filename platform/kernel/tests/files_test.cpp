/*
 * Exercises the Windows file calls against a real folder that stands behind drive C. The fixture's
 * helpers make files and read them back from the host side, while the calls under test use Windows
 * paths, so each checks the other. Many tests are tables of inputs with the wanted result and last
 * error, and in some of them later rows build on what earlier rows left on disk. Sharing depends
 * on which handles are open, so the moment a handle is closed matters throughout.
 */
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <set>
#include <vector>

#include "kernel_fixture.h"
#include "vx/text.h"

namespace {

using FilesTest = KernelTest;

// Forward slashes in rel are kept, so C("locked/new.txt") also tests that a path may mix both
// separators.
std::u16string C(const char* rel) { return u"C:\\" + vx::FromUtf8(rel); }

// Owns one handle and closes it at the end of the scope. Code that closes it by hand must then set
// h to INVALID_HANDLE_VALUE, or the destructor closes it twice. A copy would do the same, so pass
// it by reference.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE x) : h(x) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

}  // namespace

TEST_F(FilesTest, CreationDispositionsAnswerAsWindows) {
  // Each row uses its own file name, so the rows do not affect one another. An open can succeed
  // and still report an error: CREATE_ALWAYS on an existing file empties it and answers
  // ERROR_ALREADY_EXISTS, while OPEN_ALWAYS answers the same and keeps "old".
  struct Case {
    const char* name;
    bool exists;
    DWORD disposition;
    DWORD access;
    bool opens;
    DWORD error;           // GetLastError after the call
    const char* content;   // afterwards; nullptr: no file
  } cases[] = {
      {"new-missing", false, CREATE_NEW, GENERIC_WRITE, true, 0, ""},
      {"new-exists", true, CREATE_NEW, GENERIC_WRITE, false, ERROR_FILE_EXISTS, "old"},
      {"always-missing", false, CREATE_ALWAYS, GENERIC_WRITE, true, 0, ""},
      {"always-exists", true, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, ""},
      {"open-missing", false, OPEN_EXISTING, GENERIC_READ, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"open-exists", true, OPEN_EXISTING, GENERIC_READ, true, 0, "old"},
      {"openalways-missing", false, OPEN_ALWAYS, GENERIC_READ, true, 0, ""},
      {"openalways-exists", true, OPEN_ALWAYS, GENERIC_READ, true, ERROR_ALREADY_EXISTS, "old"},
      {"trunc-exists", true, TRUNCATE_EXISTING, GENERIC_WRITE, true, 0, ""},
      {"trunc-missing", false, TRUNCATE_EXISTING, GENERIC_WRITE, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"trunc-readonly-access", true, TRUNCATE_EXISTING, GENERIC_READ, false, ERROR_INVALID_PARAMETER, "old"},
      {"bad-disposition", true, 0, GENERIC_READ, false, ERROR_INVALID_PARAMETER, "old"},
      {"nofolder/x", false, OPEN_ALWAYS, GENERIC_WRITE, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"bad|name", false, CREATE_ALWAYS, GENERIC_WRITE, false, ERROR_INVALID_NAME, nullptr},
      {"colon:name", false, CREATE_ALWAYS, GENERIC_WRITE, false, ERROR_INVALID_NAME, nullptr},
  };
  for (auto& k : cases) {
    // The known content tells a kept file from an emptied one afterwards.
    if (k.exists) MakeFile(k.name, "old");
    // No row expects 12345, so the rows with error 0 prove that a successful open resets the last
    // error itself.
    SetLastError(12345);
    Handle h(CreateFileW(C(k.name).c_str(), k.access, 0, nullptr, k.disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_EQ(h.ok(), k.opens) << k.name;
    EXPECT_EQ(GetLastError(), k.error) << k.name;
    // Closed before the file is inspected, because it was opened without any sharing. The last
    // error has been checked by now, so this call may change it.
    CloseHandle(h.h);
    // Keeps the destructor from closing the handle a second time.
    h.h = INVALID_HANDLE_VALUE;
    EXPECT_EQ(Exists(k.name), k.content != nullptr) << k.name;
    if (k.content) {
      EXPECT_EQ(ReadAll(k.name), k.content) << k.name;
    }
  }
}

TEST_F(FilesTest, ShareModesDecideWhetherASecondOpenSucceeds) {
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE,
              SD = FILE_SHARE_DELETE;
  struct Case {
    // Sharing is checked both ways: the second open's access must be allowed by the first's share
    // mode, and the first's access by the second's. {R, SR, W, SR | SW} fails on the first rule
    // and {W, SR, R, SR} on the second. DELETE counts as an access of its own and needs
    // FILE_SHARE_DELETE from the first handle.
    DWORD access1, share1, access2, share2;
    bool second_opens;
  } cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR | SW, false},        // the first does not share writing
      {W, SR, R, SR | SW, true},
      {W, SR, R, SR, false},             // the second would not share the first's writing
      {R, 0, R, SR | SW | SD, false},
      {R | W, SR | SW, R | W, SR | SW, true},
      {FILE_READ_ATTRIBUTES, 0, R, SR, true},  // no data access: no part in sharing
      {R, SR, FILE_READ_ATTRIBUTES, 0, true},
      {R, SR | SW, DELETE, SR | SW, false},
      {R, SR | SD, DELETE, SR, true},
  };
  MakeFile("shared.dat", "abc");
  std::u16string path = C("shared.dat");
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto& k = cases[i];
    // Both handles live for one pass of the loop, so a row never meets a handle from the row
    // before.
    Handle first(CreateFileW(path.c_str(), k.access1, k.share1, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(first.ok()) << i;
    // Clears the last error so that a sharing violation left by an earlier row cannot satisfy the
    // check below.
    SetLastError(0);
    Handle second(CreateFileW(path.c_str(), k.access2, k.share2, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(second.ok(), k.second_opens) << "case " << i;
    if (!k.second_opens) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION) << "case " << i;
    }
  }
  // The long form of the same name is the same file.
  Handle first(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(first.ok());
  Handle second(CreateFileW((u"\\\\?\\" + path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr));
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  // The second open was refused and holds nothing, so this closes the last handle on the file.
  CloseHandle(first.h);
  first.h = INVALID_HANDLE_VALUE;
  // Once every handle is closed the file opens exclusively again.
  Handle alone(CreateFileW(path.c_str(), R | W, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(alone.ok());
}

TEST_F(FilesTest, DeletingAndRenamingRespectOpenHandles) {
  MakeFile("a.txt", "a");
  {
    // Sharing for reading is not enough: deleting and renaming both need FILE_SHARE_DELETE from
    // the handles already open. The block ends this handle before the next one is opened.
    Handle h(CreateFileW(C("a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(h.ok());
    EXPECT_FALSE(DeleteFileW(C("a.txt").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileExW(C("a.txt").c_str(), C("b.txt").c_str(), 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  }
  {
    Handle h(CreateFileW(C("a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr));
    // The same delete now succeeds while the file is still open for reading.
    EXPECT_TRUE(DeleteFileW(C("a.txt").c_str()));
  }
  // Looked at after the block has closed the handle, since Windows may keep a deleted file's name
  // until its last handle goes.
  EXPECT_FALSE(Exists("a.txt"));
  // A file opened to be deleted on close goes with its last handle.
  HANDLE t = CreateFileW(C("probe.tmp").c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(t, INVALID_HANDLE_VALUE);
  // The flag must not remove the file early: it is there until the one handle closes.
  EXPECT_TRUE(Exists("probe.tmp"));
  CloseHandle(t);
  EXPECT_FALSE(Exists("probe.tmp"));
}

TEST_F(FilesTest, ReadWriteSeekAndSize) {
  // Stays open for the whole test, so each step starts from the file pointer and the size that the
  // step before left.
  Handle h(CreateFileW(C("data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_TRUE(h.ok());
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h.h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  // The rows run in order on one pointer over a 10-byte file: 0, then 0 + 4 = 4, 4 - 2 = 2, 10 - 3
  // = 7 and 10 + 5 = 15. Moving past the end is allowed. A position before the start and an
  // unknown method are refused.
  struct Case {
    LONG dist;
    DWORD method;
    DWORD expect;  // INVALID_SET_FILE_POINTER: refused
    DWORD error;
  } seeks[] = {
      {0, FILE_BEGIN, 0, 0},          {4, FILE_CURRENT, 4, 0},
      {-2, FILE_CURRENT, 2, 0},       {-3, FILE_END, 7, 0},
      {5, FILE_END, 15, 0},           {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {3, 7, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
  };
  for (auto& s : seeks) {
    // As the good rows expect 0, this shows that a successful seek clears the last error, which a
    // caller needs in order to tell a real position from INVALID_SET_FILE_POINTER.
    SetLastError(777);
    EXPECT_EQ(SetFilePointer(h.h, s.dist, nullptr, s.method), s.expect) << s.dist << "/" << s.method;
    EXPECT_EQ(GetLastError(), s.error);
  }
  // A refused move leaves the pointer where it was (15).
  LARGE_INTEGER zero{}, pos{};
  // A move by zero from the current position is the way to ask where the pointer is.
  ASSERT_TRUE(SetFilePointerEx(h.h, zero, &pos, FILE_CURRENT));
  EXPECT_EQ(pos.QuadPart, 15);
  LONG high = 1;  // 4 GiB + 0 from the start, through the high part
  // The call returns the low half of the new position and stores the high half through the
  // pointer, so 4 GiB comes back as 0 and 1.
  EXPECT_EQ(SetFilePointer(h.h, 0, &high, FILE_BEGIN), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
  EXPECT_EQ(high, 1);

  SetFilePointer(h.h, 3, nullptr, FILE_BEGIN);
  char buf[16] = {};
  // Sixteen bytes are asked for, but from offset 3 the file has 7 left. The seeks past the end
  // above have not made it longer.
  ASSERT_TRUE(ReadFile(h.h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(std::string(buf, n), "3456789");
  ASSERT_TRUE(ReadFile(h.h, buf, sizeof buf, &n, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(n, 0u);

  SetFilePointer(h.h, 4, nullptr, FILE_BEGIN);
  // Cuts the file at the pointer, which was just set to 4.
  ASSERT_TRUE(SetEndOfFile(h.h));
  // The 99 shows that the call writes the high half even when it is 0.
  DWORD hi = 99;
  EXPECT_EQ(GetFileSize(h.h, &hi), 4u);
  EXPECT_EQ(hi, 0u);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(h.h, &size));
  EXPECT_EQ(size.QuadPart, 4);
  EXPECT_TRUE(FlushFileBuffers(h.h));

  FILETIME written{};
  ASSERT_TRUE(GetFileTime(h.h, nullptr, nullptr, &written));
  uint64_t ft = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  // Ticks of 100 ns become seconds, then the seconds between 1601 and 1970 are taken off.
  int64_t unix_sec = int64_t(ft / 10000000ULL) - 11644473600LL;
  // A minute of slack allows for a slow run and for file times that are coarser than the clock.
  EXPECT_LE(std::llabs(unix_sec - int64_t(time(nullptr))), 60);
}

TEST_F(FilesTest, HandlesRefuseWhatTheirAccessDoesNotAllow) {
  MakeFile("f.txt", "abc");
  // Both handles are open on one file at once, so each must share reading and writing.
  Handle r(CreateFileW(C("f.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr));
  Handle w(CreateFileW(C("f.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr));
  ASSERT_TRUE(r.ok() && w.ok());
  char buf[4];
  // Starts at 9 so that the 0 checked below must come from the refused write.
  DWORD n = 9;
  EXPECT_FALSE(WriteFile(r.h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(ReadFile(w.h, buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetEndOfFile(r.h));
  // The value stands for a handle that was never opened, which answers differently from a real
  // handle that lacks the access.
  EXPECT_FALSE(ReadFile((HANDLE)0x7777, buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWritesAndDeletion) {
  MakeFile("ro.txt", "keep");
  ASSERT_TRUE(SetFileAttributesW(C("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(C("ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY, (DWORD)FILE_ATTRIBUTE_READONLY);
  // The calls run while the array is being built, in the order of the rows and before the loop
  // starts. The attribute therefore has to be set above, and the loop just looks at the results.
  struct Case {
    const char* what;
    BOOL ok;
  } cases[] = {
      {"open for writing",
       CreateFileW(C("ro.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE},
      {"delete", DeleteFileW(C("ro.txt").c_str())},
      {"copy over", (MakeFile("other.txt", "new"), CopyFileW(C("other.txt").c_str(), C("ro.txt").c_str(), FALSE))},
  };
  for (auto& k : cases) EXPECT_FALSE(k.ok) << k.what;
  // The refused copy must also have left the content alone, not merely returned FALSE.
  EXPECT_EQ(ReadAll("ro.txt"), "keep");
  // The attribute has to be cleared first, because deletion is refused as long as it is set.
  ASSERT_TRUE(SetFileAttributesW(C("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(C("ro.txt").c_str()));
}

TEST_F(FilesTest, FolderWithoutWritePermissionTakesNoNewFiles) {
  MakeDir("locked");
  MakeFile("locked/old.txt", "keep");
  // Takes write permission from the folder on the host side. This comes after old.txt is made,
  // since the folder would not accept it afterwards.
  chmod((drive_c_ + "/locked").c_str(), 0555);
  SetLastError(0);
  EXPECT_EQ(CreateFileW(C("locked/new.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // The refusal must not leave an empty file behind.
  EXPECT_FALSE(Exists("locked/new.txt"));
  // Files already there still open.
  HANDLE h = CreateFileW(C("locked/old.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Gives write permission back, so that the folder's contents can be removed again.
  chmod((drive_c_ + "/locked").c_str(), 0755);
}

TEST_F(FilesTest, FileAndFolderOperationsAnswerWindowsErrors) {
  MakeDir("dir");
  MakeDir("full");
  MakeFile("full/inner.txt", "i");
  MakeFile("src.txt", "source");
  MakeFile("dst.txt", "dest");
  // The rows form a script, and their order matters. "copy onto existing" puts the text of src.txt
  // into dst.txt, "move replacing" moves it back over src.txt, and "move missing" relies on
  // dst.txt being gone. Likewise dir becomes Dir2 before DIR2 is found to exist, and empty is made
  // before EMPTY is removed. Mixed case in the names tests lookup without regard to case.
  struct Case {
    const char* what;
    // Held as a function so that the call runs in the loop below, after its last error has been
    // cleared, and not while the table is built.
    std::function<BOOL()> call;
    DWORD error;  // 0: succeeds
  } cases[] = {
      {"delete missing", [] { return DeleteFileW(C("nope.txt").c_str()); }, ERROR_FILE_NOT_FOUND},
      {"delete in missing folder", [] { return DeleteFileW(C("nodir\\x").c_str()); }, ERROR_PATH_NOT_FOUND},
      {"delete a folder", [] { return DeleteFileW(C("dir").c_str()); }, ERROR_ACCESS_DENIED},
      {"copy missing", [] { return CopyFileW(C("nope").c_str(), C("x").c_str(), FALSE); }, ERROR_FILE_NOT_FOUND},
      {"copy onto existing, fail", [] { return CopyFileW(C("src.txt").c_str(), C("DST.TXT").c_str(), TRUE); },
       ERROR_FILE_EXISTS},
      {"copy onto existing", [] { return CopyFileW(C("src.txt").c_str(), C("dst.txt").c_str(), FALSE); }, 0},
      {"copy new", [] { return CopyFileW(C("SRC.txt").c_str(), C("dir\\copy.txt").c_str(), TRUE); }, 0},
      {"move onto existing", [] { return MoveFileExW(C("dst.txt").c_str(), C("src.txt").c_str(), 0); },
       ERROR_ALREADY_EXISTS},
      {"move replacing",
       [] { return MoveFileExW(C("dst.txt").c_str(), C("src.txt").c_str(), MOVEFILE_REPLACE_EXISTING); }, 0},
      {"move missing", [] { return MoveFileExW(C("dst.txt").c_str(), C("z.txt").c_str(), 0); },
       ERROR_FILE_NOT_FOUND},
      {"move a folder", [] { return MoveFileExW(C("dir").c_str(), C("Dir2").c_str(), 0); }, 0},
      {"mkdir existing", [] { return CreateDirectoryW(C("DIR2").c_str(), nullptr); }, ERROR_ALREADY_EXISTS},
      {"mkdir in missing", [] { return CreateDirectoryW(C("a\\b").c_str(), nullptr); }, ERROR_PATH_NOT_FOUND},
      {"mkdir", [] { return CreateDirectoryW(C("empty").c_str(), nullptr); }, 0},
      {"rmdir not empty", [] { return RemoveDirectoryW(C("full").c_str()); }, ERROR_DIR_NOT_EMPTY},
      {"rmdir a file", [] { return RemoveDirectoryW(C("src.txt").c_str()); }, ERROR_DIRECTORY},
      {"rmdir missing", [] { return RemoveDirectoryW(C("gone").c_str()); }, ERROR_FILE_NOT_FOUND},
      {"rmdir", [] { return RemoveDirectoryW(C("EMPTY").c_str()); }, 0},
      {"other drive", [] { return DeleteFileW(u"Q:\\x"); }, ERROR_PATH_NOT_FOUND},
  };
  for (auto& k : cases) {
    SetLastError(0);
    BOOL ok = k.call();
    // Compares with exactly TRUE or FALSE, so a success that returned some other nonzero value
    // would fail here.
    EXPECT_EQ(ok, k.error == 0) << k.what;
    if (!ok) {
      EXPECT_EQ(GetLastError(), k.error) << k.what;
    }
  }
  EXPECT_EQ(ReadAll("src.txt"), "source");  // moved over it from dst.txt, which held a copy of src
  // The copy was made in dir, so finding it here shows that moving a folder takes its contents
  // along.
  EXPECT_EQ(ReadAll("Dir2/copy.txt"), "source");
  EXPECT_FALSE(Exists("dst.txt"));
  EXPECT_FALSE(Exists("empty"));
}

TEST_F(FilesTest, SearchesMatchWildcardsWithoutRegardToCase) {
  MakeDir("d");
  MakeFile("d/Alpha.txt", "12345");
  MakeFile("d/beta.TXT");
  MakeFile("d/gamma.doc");
  MakeFile("d/noext");
  MakeDir("d/Sub");
  // Runs one search to its end and returns the names in the order they came, with the error that
  // ended it: ERROR_NO_MORE_FILES after a match, or the error of the first call if that failed.
  auto list = [](const std::u16string& spec, DWORD* error) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(spec.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
      *error = GetLastError();
      return names;
    }
    // FindFirstFileW has already filled in the first match, so the name is taken before asking for
    // the next.
    do names.push_back(vx::ToUtf8(fd.cFileName));
    while (FindNextFileW(h, &fd));
    *error = GetLastError();
    // Closed only after the last error was read, because this call may set its own.
    EXPECT_TRUE(FindClose(h));
    return names;
  };
  using V = std::vector<std::string>;
  // The order is part of the result: the dot entries first, then names sorted without regard to
  // case, so Sub comes last instead of before beta.TXT. "*.*" also matches names with no dot, "*."
  // matches those without an extension, and "noext.*" finds noext. A pattern with no match gives
  // ERROR_FILE_NOT_FOUND, a missing folder ERROR_PATH_NOT_FOUND, and a path ending in a backslash
  // names nothing to find.
  struct Case {
    std::u16string spec;
    V names;
    DWORD error;
  } cases[] = {
      {u"C:\\d\\*", V{".", "..", "Alpha.txt", "beta.TXT", "gamma.doc", "noext", "Sub"}, ERROR_NO_MORE_FILES},
      {u"c:/D/*.*", V{".", "..", "Alpha.txt", "beta.TXT", "gamma.doc", "noext", "Sub"}, ERROR_NO_MORE_FILES},
      {u"C:\\d\\*.txt", V{"Alpha.txt", "beta.TXT"}, ERROR_NO_MORE_FILES},
      {u"C:\\d\\*.", V{".", "..", "noext", "Sub"}, ERROR_NO_MORE_FILES},
      {u"C:\\d\\?ETA.*", V{"beta.TXT"}, ERROR_NO_MORE_FILES},
      {u"C:\\d\\noext.*", V{"noext"}, ERROR_NO_MORE_FILES},
      {u"C:\\d\\ALPHA.TXT", V{"Alpha.txt"}, ERROR_NO_MORE_FILES},
      {u"C:\\d\\s*", V{"Sub"}, ERROR_NO_MORE_FILES},
      {u"C:\\d\\*x*", V{"Alpha.txt", "beta.TXT", "noext"}, ERROR_NO_MORE_FILES},
      {u"C:\\d\\zeta*", V{}, ERROR_FILE_NOT_FOUND},
      {u"C:\\missing\\*", V{}, ERROR_PATH_NOT_FOUND},
      {u"C:\\d\\", V{}, ERROR_FILE_NOT_FOUND},
  };
  for (auto& k : cases) {
    DWORD error = 0;
    EXPECT_EQ(list(k.spec, &error), k.names) << vx::ToUtf8(k.spec);
    EXPECT_EQ(error, k.error) << vx::ToUtf8(k.spec);
  }
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(u"C:\\d\\alpha.txt", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The five bytes of "12345", so a search reports the size without opening the file.
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  FindClose(h);
  h = FindFirstFileW(u"C:\\d\\sub", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Compared whole, not masked: a folder has this attribute and no other.
  EXPECT_EQ(fd.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  DWORD error;
  // Relative to the current folder, too.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\d"));
  EXPECT_EQ(list(u"g*", &error), V{"gamma.doc"});
  // A drive letter without a backslash means the current folder of that drive, here C:\d, and not
  // its root.
  EXPECT_EQ(list(u"C:b*", &error), V{"beta.TXT"});
  // A drive's root lists no "." or "..".
  V root = list(u"C:\\*", &error);
  EXPECT_EQ(std::count(root.begin(), root.end(), ".."), 0);
}

TEST_F(FilesTest, AttributesOfFilesAndFolders) {
  MakeDir("dir");
  MakeFile("plain.txt");
  // Names match without regard to case, and an ordinary file carries the archive attribute. The
  // last two rows tell a missing file in an existing folder from a missing folder on the way.
  struct Case {
    std::u16string path;
    DWORD attrs;
    DWORD error;
  } cases[] = {
      {u"C:\\dir", FILE_ATTRIBUTE_DIRECTORY, 0},
      {u"C:\\PLAIN.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
      {u"C:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
      {u"C:\\nothing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {u"C:\\no\\thing", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
  };
  for (auto& k : cases) {
    // The rows that succeed expect 0, so an error left by an earlier row has to be cleared.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(k.path.c_str()), k.attrs) << vx::ToUtf8(k.path);
    EXPECT_EQ(GetLastError(), k.error) << vx::ToUtf8(k.path);
  }
}

TEST_F(FilesTest, TemporaryNames) {
  WCHAR dir[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, dir);
  // More than the three characters of a bare drive root such as C:\.
  ASSERT_GT(n, 3u);
  // The returned length leaves out the terminator, so n - 1 is the last character. The path must
  // end in a backslash because file names are appended straight to it.
  EXPECT_EQ(dir[n - 1], u'\\');
  EXPECT_EQ(GetFileAttributesW(dir), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  // When the buffer is too small the result is the size needed, terminator included. The call must
  // leave dir as it was, since the loop below still uses it.
  EXPECT_EQ(GetTempPathW(2, dir), n + 1);

  WCHAR name[MAX_PATH];
  std::set<std::u16string> made;
  for (int i = 0; i < 3; ++i) {
    // A number of 0 asks for an unused name and creates the file, which is what keeps the three
    // names apart.
    UINT u = GetTempFileNameW(dir, u"vxtmp", 0, name);
    ASSERT_NE(u, 0u);
    std::u16string s = name;
    // Three characters of the prefix are used, so "vxtmp" shows up as "vxt" right after the
    // folder.
    EXPECT_EQ(s.substr(0, n + 3), std::u16string(dir) + u"vxt");
    EXPECT_EQ(s.substr(s.size() - 4), u".TMP");
    EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);  // made on disk
    made.insert(s);
  }
  EXPECT_EQ(made.size(), 3u);
  // The given number is returned and written into the name in hexadecimal, so the prefix ab gives
  // ab1A2B.TMP.
  EXPECT_EQ(GetTempFileNameW(u"C:\\", u"ab", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::u16string(name), u"C:\\ab1A2B.TMP");
  EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);  // a given number makes no file
  // With 0 a file would have to be made, so a missing folder is an error here.
  EXPECT_EQ(GetTempFileNameW(u"C:\\missing", u"ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
}

TEST_F(FilesTest, AnsiNamesUseTheAnsiCodePage) {
  MakeFile("caf\xc3\xa9.txt", "x");  // "café.txt" on disk
  // In the ANSI code page 0xE9 is é, 0xC9 is É and 0xE0 is à, one byte each, while the disk holds
  // the names in UTF-8. The checks run in order in the loop below: the folder made by "mkdir" is
  // needed by "copy", and that copy by "read-only" and "open".
  struct Case {
    const char* what;
    std::function<bool()> check;
  } cases[] = {
      {"attributes", [] { return GetFileAttributesA("C:\\CAF\xc9.TXT") == FILE_ATTRIBUTE_ARCHIVE; }},
      {"mkdir", [] { return CreateDirectoryA("C:\\d\xe9j\xe0", nullptr) == TRUE; }},
      {"copy", [] { return CopyFileA("C:\\caf\xe9.txt", "C:\\d\xe9j\xe0\\copy.txt", TRUE) == TRUE; }},
      {"read-only", [] { return SetFileAttributesA("C:\\d\xe9j\xe0\\copy.txt", FILE_ATTRIBUTE_READONLY) == TRUE; }},
      {"open", [] {
         HANDLE h = CreateFileA("C:\\d\xe9j\xe0\\COPY.TXT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
       }},
      {"short name of an existing path is itself",
       [] {
         char buf[MAX_PATH];
         return GetShortPathNameA("C:\\d\xe9j\xe0", buf, MAX_PATH) == 7 && std::string(buf) == "C:\\d\xe9j\xe0";
       }},
      {"long name of a missing path",
       [] { return GetLongPathNameW(u"C:\\nothing", nullptr, 0) == 0 && GetLastError() == ERROR_FILE_NOT_FOUND; }},
      {"temp path",
       [] {
         char buf[MAX_PATH];
         DWORD n = GetTempPathA(MAX_PATH, buf);
         // A buffer of one byte is too small, so the answer is the size needed: the length and the
         // terminator.
         return n > 3 && buf[n - 1] == '\\' && GetTempPathA(1, buf) == n + 1;
       }},
      {"full path", [] {
         char buf[MAX_PATH];
         LPSTR part = nullptr;
         // The folder and the ".." cancel out, leaving the 8 characters of C:\x.txt, with part
         // pointing at the file name inside buf.
         return GetFullPathNameA("C:\\d\xe9j\xe0\\..\\x.txt", MAX_PATH, buf, &part) == 8 &&
                std::string(buf) == "C:\\x.txt" && part && std::string(part) == "x.txt";
       }},
  };
  for (auto& k : cases) EXPECT_TRUE(k.check()) << k.what;
  // Seen from the host, both accented letters must be stored as UTF-8, not as the ANSI bytes
  // passed in.
  EXPECT_TRUE(Exists("d\xc3\xa9j\xc3\xa0/copy.txt"));
}

// A file's bytes seen as memory: the whole file from offset 0, a view that
// outlives the handles it was made of, and the calls a mapping refuses.
TEST_F(FilesTest, FileMappingsShowTheFileReadOnly) {
  const std::u16string path = C("mapped.bin");
  // 70,000 bytes reach past 64 KiB, the step that view offsets must keep to. The marker sits
  // exactly at 65,536, so a view at that offset starts with it.
  std::string content(70000, 'x');
  content.replace(65536, 5, "tail!");
  {
    // The block closes the writer, which shares nothing, before the file is opened again for
    // mapping.
    Handle w(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(w.ok());
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(w.h, content.data(), DWORD(content.size()), &put, nullptr));
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // What a mapping does not take: other protections, sizes or names.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, 0x04 /* read-write */, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // A size of 10 is refused: a mapping covers the whole file, which is asked for with 0.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 10, nullptr), nullptr);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // The file handle goes before any view is made, and the mapping handle before the views are
  // read. Each must keep alive what it still needs.
  CloseHandle(file);
  // A length of 0 maps from the offset to the end of the file.
  const char* all = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  const char* second = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 5));
  CloseHandle(mapping);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(all, content.size()), content);
  EXPECT_EQ(std::string(second, 5), "tail!");
  // Each view is released by its own address, and releasing one must not disturb the other.
  EXPECT_TRUE(UnmapViewOfFile(second));
  EXPECT_TRUE(UnmapViewOfFile(all));
  // The address is no longer a view, so a second release is refused instead of unmapping whatever
  // might be there by now.
  EXPECT_FALSE(UnmapViewOfFile(all));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
  file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // Offsets off the granularity, and views past the end, are refused.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 100, 0), nullptr);
  // 65,536 + 10,000 is 75,536, beyond the 70,000 bytes of the file.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 10000), nullptr);
  CloseHandle(mapping);
  CloseHandle(file);
  // An empty file has nothing to map.
  Handle empty(CreateFileW(C("empty.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  // The file was just created and nothing has been written to it, so its size is 0.
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(CreateFileMappingW(empty.h, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
}

// What identifies an open file and its state: one id for every opening of
// one file and another for another file; the size; and a change time that moves
// on a rewrite even when the write time is put back.
TEST_F(FilesTest, FileInformationByHandleIdentifiesTheFileAndItsChanges) {
  // Opens the file afresh for each query, so equal ids come from the file and not from a shared
  // handle. An ASSERT in here leaves just the lambda; the test itself goes on with the zeroed
  // structures.
  auto info = [](const std::u16string& path, FILE_BASIC_INFO* basic, FILE_STANDARD_INFO* standard, FILE_ID_INFO* id) {
    Handle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr));
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE(GetFileInformationByHandleEx(h.h, FileBasicInfo, basic, sizeof *basic));
    ASSERT_TRUE(GetFileInformationByHandleEx(h.h, FileStandardInfo, standard, sizeof *standard));
    ASSERT_TRUE(GetFileInformationByHandleEx(h.h, FileIdInfo, id, sizeof *id));
  };
  // Closes its handle on return. It shares nothing, so info could not open the file while the
  // write was still in progress.
  auto write = [](const std::u16string& path, const char* text) {
    Handle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(h.ok());
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h.h, text, DWORD(strlen(text)), &n, nullptr));
  };
  write(C("one.bin"), "0123456789");
  write(C("two.bin"), "01234");
  FILE_BASIC_INFO b1{}, b2{}, b3{};
  FILE_STANDARD_INFO s1{}, s2{}, s3{};
  FILE_ID_INFO i1{}, i2{}, i3{};
  info(C("one.bin"), &b1, &s1, &i1);
  info(C("two.bin"), &b2, &s2, &i2);
  // The same file as one.bin under another spelling, so its id has to equal i1.
  info(C("ONE.BIN"), &b3, &s3, &i3);
  EXPECT_EQ(s1.EndOfFile.QuadPart, 10);
  EXPECT_EQ(s2.EndOfFile.QuadPart, 5);
  EXPECT_EQ(s1.NumberOfLinks, 1u);
  EXPECT_FALSE(s1.Directory);
  // Compares the whole structure, volume and file id together. Both files lie on the same drive,
  // so it is the file id that must differ in the next check.
  EXPECT_EQ(memcmp(&i1, &i3, sizeof i1), 0);
  EXPECT_NE(memcmp(&i1, &i2, sizeof i1), 0);
  EXPECT_NE(b1.ChangeTime.QuadPart, 0);

  // Rewritten in place with the same size, the write time put back.
  Handle keep(CreateFileW(C("one.bin").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          0, nullptr));
  ASSERT_TRUE(keep.ok());
  FILETIME written{};
  // The write time has to be fetched before the write below changes it.
  ASSERT_TRUE(GetFileTime(keep.h, nullptr, nullptr, &written));
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(keep.h, "9876543210", 10, &n, nullptr));
  // After this the size and the write time are both as before, so neither shows that the content
  // changed. ChangeTime is what gives it away.
  ASSERT_TRUE(SetFileTime(keep.h, nullptr, nullptr, &written));
  FILE_BASIC_INFO after{};
  // Asked through the handle that is still open, so the change must be visible before the file is
  // closed.
  ASSERT_TRUE(GetFileInformationByHandleEx(keep.h, FileBasicInfo, &after, sizeof after));
  EXPECT_EQ(after.LastWriteTime.QuadPart, b1.LastWriteTime.QuadPart);
  EXPECT_NE(after.ChangeTime.QuadPart, b1.ChangeTime.QuadPart);

  // Other classes and short buffers are refused.
  FILE_ID_INFO small{};
  SetLastError(0);
  // One byte less than the structure needs is refused, not filled in part.
  EXPECT_FALSE(GetFileInformationByHandleEx(keep.h, FileIdInfo, &small, sizeof small - 1));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetFileInformationByHandleEx(keep.h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(5), &small, sizeof small));
  EXPECT_FALSE(GetFileInformationByHandleEx(nullptr, FileIdInfo, &small, sizeof small));
}

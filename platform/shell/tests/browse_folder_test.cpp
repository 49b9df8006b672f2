// The folder browser as an installer uses it: the callback selects a start
// folder when the dialog opens, the user types or keeps a folder, and the
// answer's path comes back through SHGetPathFromIDList.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combaseapi.h"
#include "shlobj.h"
#include "temp_sysroot.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

// Drives SHBrowseForFolderA with scripted dialog answers on a temporary C: drive and checks the
// path, the display name and the callback's messages. The fixture makes the folders, and its
// Browse method passes seen_ through the callback data to SelectStart, which records what it hears
// there. Each test queues its steps with AnswerDialog before it calls Browse, because the browser
// is modal and returns only when the dialog has ended. The last test needs no dialog and feeds
// hand-made item lists to SHGetPathFromIDListA.
struct Seen {
  std::vector<UINT> messages;
  std::string selected;  // the path of the last BFFM_SELCHANGED
};

int CALLBACK SelectStart(HWND dialog, UINT message, LPARAM value, LPARAM data) {
  auto* seen = reinterpret_cast<Seen*>(data);
  // Recorded before anything is sent back, so messages caused by the calls below come later in the
  // list and BFFM_INITIALIZED stays first.
  seen->messages.push_back(message);
  if (message == BFFM_INITIALIZED) {
    // TRUE says that the selection is given as a path string and not as an item list.
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("C:\\start"));
    SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>("Pick the folder"));
  }
  if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH] = {};
    // For this message the value is the item list of the new selection; if it has no path, the
    // earlier one is kept.
    if (SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(value), path)) seen->selected = path;
  }
  return 0;
}

class BrowseFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Script state is shared between tests, so it is cleared before and after each one.
    vx::ui::ResetScript();
    for (const char* d : {"/start", "/data", "/data/sub"}) std::filesystem::create_directories(vx::SysRootDriveC() + d);
    std::ofstream(vx::SysRootDriveC() + "/file.txt") << "x";
  }
  void TearDown() override { vx::ui::ResetScript(); }
  // Runs the ANSI browser as the installer does; the chosen path or "<none>".
  std::string Browse(UINT flags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT, PCIDLIST_ABSOLUTE root = nullptr) {
    // The starting text shows afterwards whether the browser wrote to the buffer at all.
    char display[MAX_PATH] = "unchanged";
    BROWSEINFOA info{nullptr, root, display, "Where the files go", flags, SelectStart,
                     reinterpret_cast<LPARAM>(&seen_), 0};
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    // Taken before the early return, so that tests can check the buffer after a refused or
    // cancelled run too.
    display_ = display;
    if (!list) return "<none>";
    char path[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListA(list, path);
    // The returned list belongs to the caller and is freed once its path has been read.
    CoTaskMemFree(list);
    return ok ? path : "<no path>";
  }
  vx::test::TempSysRoot root_;
  Seen seen_;
  std::string display_;
};

TEST_F(BrowseFolder, StartsAtTheCallersFolderAndAnswersTheChosenOne) {
  std::u16string shownFolder, shownStatus, shownTitle;
  // The first step reads the controls before the second one changes the folder. It writes to
  // locals by reference, which works because Browse runs within their lifetime.
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                          WCHAR text[MAX_PATH] = {};
                          GetDlgItemTextW(d, SHBROWSE_ID_FOLDER, text, MAX_PATH);
                          shownFolder = text;
                          GetDlgItemTextW(d, SHBROWSE_ID_STATUS, text, MAX_PATH);
                          shownStatus = text;
                          GetDlgItemTextW(d, SHBROWSE_ID_TITLE, text, MAX_PATH);
                          shownTitle = text;
                        }),
                        vx::ui::SetText(SHBROWSE_ID_FOLDER, u"C:\\data\\sub\\"), vx::ui::Press(IDOK)});
  // The typed path ended in a separator, and the answer comes without it.
  EXPECT_EQ(Browse(), "C:\\data\\sub");
  EXPECT_EQ(display_, "sub");
  EXPECT_EQ(shownFolder, u"C:\\start");
  EXPECT_EQ(shownStatus, u"Pick the folder");
  EXPECT_EQ(shownTitle, u"Where the files go");
  EXPECT_EQ(seen_.selected, "C:\\start");
  // An ASSERT and not an EXPECT, since the next line indexes the vector.
  ASSERT_GE(seen_.messages.size(), 2u);
  EXPECT_EQ(seen_.messages[0], static_cast<UINT>(BFFM_INITIALIZED));
  ASSERT_EQ(vx::ui::Dialogs().size(), 1u);
  EXPECT_EQ(vx::ui::Dialogs()[0].caption, u"Browse For Folder");
  EXPECT_EQ(vx::ui::Dialogs()[0].result, IDOK);
}

TEST_F(BrowseFolder, OnlyExistingFoldersBelowTheRootAreAnswered) {
  struct Case {
    const char* what;
    std::u16string typed;
    bool underData;  // browse below C:\data
    const char* answer;
  } cases[] = {
      {"kept start folder", u"", false, "C:\\start"},
      {"a file", u"C:\\file.txt", false, "<none>"},
      {"missing", u"C:\\nothing", false, "<none>"},
      {"outside the root", u"C:\\start", true, "<none>"},
      {"inside the root", u"C:\\data\\sub", true, "C:\\data\\sub"},
  };
  const std::u16string dataPath = u"C:\\data";
  // One item followed by the end mark: a two-byte size, the UTF-16 path with its NUL, and two zero
  // bytes. For "C:\data", 7 characters long, that is 2 + 16 + 2 = 20 bytes, and the item's size of
  // 18 counts itself and the text.
  std::vector<BYTE> dataList((dataPath.size() + 1) * 2 + 4, 0);
  const USHORT cb = static_cast<USHORT>((dataPath.size() + 1) * 2 + 2);
  std::memcpy(dataList.data(), &cb, 2);
  std::memcpy(dataList.data() + 2, dataPath.c_str(), (dataPath.size() + 1) * 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<vx::ui::Step> steps;
    // An empty text means that nothing is typed, so the folder set by the callback is kept.
    if (!c.typed.empty()) steps.push_back(vx::ui::SetText(SHBROWSE_ID_FOLDER, c.typed));
    steps.push_back(vx::ui::Press(IDOK));
    vx::ui::AnswerDialog(steps);
    EXPECT_EQ(Browse(BIF_RETURNONLYFSDIRS,
                     c.underData ? reinterpret_cast<PCIDLIST_ABSOLUTE>(dataList.data()) : nullptr),
              c.answer);
    // A run without an answer must leave the caller's display buffer alone.
    if (std::string(c.answer) == "<none>") {
      EXPECT_EQ(display_, "unchanged");
    }
  }
  // Cancelled (no answer left): nothing chosen.
  EXPECT_EQ(Browse(), "<none>");
  EXPECT_EQ(vx::ui::Dialogs().back().result, IDCANCEL);
  EXPECT_FALSE(vx::ui::Dialogs().back().scripted);
}

TEST(ItemLists, PathOfAListIsBounded) {
  // Starts non-empty, so the last check proves that a failed call clears the buffer.
  char path[MAX_PATH] = "x";
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
  // A size of zero is the end mark, so this list has no items and no path.
  const BYTE empty[2] = {0, 0};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(empty), path));
  // An item whose text has no end inside it.
  const BYTE open[8] = {6, 0, 'C', 0, ':', 0, 0, 0};
  // The item's 6 bytes hold its size, "C" and ":" with no NUL. The zeros after them are the list's
  // end mark and must not be taken for the end of the text.
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(open), path));
  EXPECT_EQ(path[0], 0);
}

}  // namespace

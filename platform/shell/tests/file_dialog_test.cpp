// The open and save dialogs answered by a script: names relative to the
// start folder, the default extension, the checks OK makes, a hook that
// refuses a file, and a chosen path longer than the caller's buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commdlg.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

namespace ui = vx::ui;
namespace fs = std::filesystem;

int g_refusals = 0;
std::u16string g_seenAtFileOk;

INT_PTR CALLBACK RefuseOnce(HWND hook, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) SetWindowLongPtrW(hook, DWLP_USER, lp);
  if (msg != WM_NOTIFY) return FALSE;
  const auto* n = reinterpret_cast<const OFNOTIFYW*>(lp);
  if (n->hdr.code != CDN_FILEOK) return FALSE;
  g_seenAtFileOk = n->lpOFN->lpstrFile;
  if (g_refusals++ > 0) return FALSE;
  SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
  return TRUE;
}

TEST(FileDialog, ScriptedChoicesAndChecks) {
  vx::test::TempSysRoot root;
  ui::ResetScript();
  const fs::path dir = fs::path(::testing::TempDir()) / ("file-dialog-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "old.txt") << "old";
  const std::u16string folder = vx::WindowsPath(dir.string());

  WCHAR file[MAX_PATH] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = u"Text\0*.txt\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrDefExt = u"txt";
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT;

  // A bare name lands in the start folder with the default extension.
  ui::AnswerDialog({ui::SetText(edt1, u"notes"), ui::Press(IDOK)});
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file), folder + u"\\notes.txt");
  EXPECT_EQ(std::u16string(file + ofn.nFileOffset), u"notes.txt");
  EXPECT_EQ(std::u16string(file + ofn.nFileExtension), u"txt");
  EXPECT_EQ(ui::Dialogs().back().caption, u"Save As");

  // An existing file needs a Yes; No keeps the dialog, which then cancels.
  file[0] = 0;
  ui::AnswerDialog({ui::SetText(edt1, u"old.txt"), ui::Press(IDOK), ui::Press(IDCANCEL)});
  ui::AnswerMessageBox(IDNO);
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(file[0], 0);
  ASSERT_FALSE(ui::MessageBoxes().empty());
  EXPECT_EQ(ui::MessageBoxes().back().text, u"old.txt already exists.\nDo you want to replace it?");

  // A missing folder or (opening) a missing file keeps the dialog open.
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
  ui::AnswerDialog({ui::SetText(edt1, folder + u"\\nowhere\\a.txt"), ui::Press(IDOK), ui::SetText(edt1, u"absent"),
                    ui::Press(IDOK), ui::SetText(edt1, u"old"), ui::Press(IDOK)});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file), folder + u"\\old.txt");
  EXPECT_EQ(ui::Dialogs().back().caption, u"Open");

  // A hook that refuses the first OK sees the path it is asked about.
  g_refusals = 0;
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
  ofn.lpfnHook = reinterpret_cast<LPOFNHOOKPROC>(RefuseOnce);
  ui::AnswerDialog({ui::SetText(edt1, u"first"), ui::Press(IDOK), ui::SetText(edt1, u"second"), ui::Press(IDOK)});
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(g_refusals, 2);
  EXPECT_EQ(g_seenAtFileOk, folder + u"\\second.txt");
  EXPECT_EQ(std::u16string(file), folder + u"\\second.txt");

  // The chosen path must fit the caller's buffer.
  ofn.Flags = OFN_EXPLORER;
  ofn.nMaxFile = 8;
  ui::AnswerDialog({ui::SetText(edt1, u"long name"), ui::Press(IDOK)});
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));

  OPENFILENAMEW bad = ofn;
  bad.lStructSize = 76;
  EXPECT_FALSE(GetOpenFileNameW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  ui::ResetScript();
  fs::remove_all(dir);
}

// The open dialog lists the folder it looks in: its sub-folders first (with
// ".." to go up), then its files of the chosen type; a file picked in the
// list becomes the name, a double-clicked folder is entered.
TEST(FileDialog, ListsTheFolderItLooksIn) {
  vx::test::TempSysRoot root;
  ui::ResetScript();
  const fs::path dir = fs::path(::testing::TempDir()) / ("file-list-" + std::to_string(getpid()));
  fs::create_directories(dir / "inner");
  for (const char* f : {"b.TXT", "a.txt", "c.doc"}) std::ofstream(dir / f) << "x";
  std::ofstream(dir / "inner" / "d.txt") << "x";
  const std::u16string folder = vx::WindowsPath(dir.string());

  WCHAR file[MAX_PATH] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = u"Text\0*.txt\0Documents\0*.doc;*.txt\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;

  auto rows = [](HWND dialog) {
    std::vector<std::u16string> out;
    HWND list = GetDlgItem(dialog, lst1);
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      WCHAR text[MAX_PATH] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  };
  auto doubleClick = [](int row) {
    return ui::Do([row](HWND dialog) {
      ui::Pick(GetDlgItem(dialog, lst1), row);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(lst1, LBN_DBLCLK),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, lst1)));
    });
  };
  std::vector<std::u16string> first, second, inner;
  ui::AnswerDialog({ui::Do([&](HWND d) { first = rows(d); }), ui::Choose(cmb1, 1),
                    ui::Do([&](HWND d) { second = rows(d); }), ui::Choose(cmb1, 0), ui::Choose(lst1, 3),
                    ui::Press(IDOK)});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(first, (std::vector<std::u16string>{u"[..]", u"[inner]", u"a.txt", u"b.TXT"}));
  EXPECT_EQ(second, (std::vector<std::u16string>{u"[..]", u"[inner]", u"a.txt", u"b.TXT", u"c.doc"}));
  EXPECT_EQ(std::u16string(file), folder + u"\\b.TXT");

  // Into a folder and back up again; a double-clicked file is taken.
  file[0] = 0;
  ui::AnswerDialog({doubleClick(1), ui::Do([&](HWND d) { inner = rows(d); }), doubleClick(0), doubleClick(2)});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(inner, (std::vector<std::u16string>{u"[..]", u"d.txt"}));
  EXPECT_EQ(std::u16string(file), folder + u"\\a.txt");
  ui::ResetScript();
  fs::remove_all(dir);
}

}  // namespace

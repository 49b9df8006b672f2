// The favourite file dialog over printers of the sample model, the system's
// file dialogs answered by a script: a favourite exported from one printer
// is offered to a second printer's import dialog.
#include <gtest/gtest.h>

#include <commdlg.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "context/instances.h"
#include "easyset/easyset_file.h"
#include "easyset/restore_checks.h"
#include "page_framework/msg_box.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "sheet/sheet.h"
#include "transfer/easyset_record.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;
namespace fs = std::filesystem;
using ui::Do;
using ui::Press;
using ui::SetText;

std::u16string Text(HWND window, int id) {
  WCHAR buffer[300] = {};
  GetDlgItemTextW(window, id, buffer, 300);
  return buffer;
}

std::u16string Caption(HWND window) {
  WCHAR buffer[300] = {};
  GetWindowTextW(window, buffer, 300);
  return buffer;
}

// The favourite's own part inside the file dialog.
HWND HookOf(HWND dialog) {
  // Walks the dialog's direct children until one owns control 1901, the name field. The result is
  // null when no child does, so the callers in this test assert it or rely on an earlier
  // assertion.
  HWND hook = GetWindow(dialog, GW_CHILD);
  while (hook && !GetDlgItem(hook, 1901)) hook = GetWindow(hook, GW_HWNDNEXT);
  return hook;
}

bool ReadOnly(HWND hook, int id) { return GetWindowLongW(GetDlgItem(hook, id), GWL_STYLE) & ES_READONLY; }

std::u16string Msg(int number) {
  WCHAR text[290];
  MsgText_Load(number, text, 290);
  return text;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a selected sample printer, an empty dialog script and an empty directory of its
// own. The script is global state, so it is reset both before and after a test.
class EasySetFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(sample_.Select(u"VX-C4030", u"Office"));
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    dir_ = fs::path(::testing::TempDir()) / ("easyset-files-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // An answer left over means that a dialog or question the test expected did not come up, or
    // closed before its script was finished.
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(ui::PendingMessageBoxAnswers(), 0u);
    ui::ResetScript();
    fs::remove_all(dir_);
  }
  std::u16string Win(const fs::path& p) const { return vx::WindowsPath(p.string()); }

  vx::test::SampleModel sample_;
  fs::path dir_;
};

// Runs three dialogs in turn: an export that creates the file, an export onto the same file that
// is declined, and an import on a second printer that is refused twice before it succeeds. Each
// step uses the file left by the one before.
TEST_F(EasySetFileDialog, ExportThenImportOnASecondPrinter) {
  // Export from the first printer: the name and comment are shown, not
  // editable; the default extension is added.
  vx::test::SampleSheet sheet;
  ASSERT_TRUE(sheet.Init(sample_.printer, false));
  RestoreItems all{};
  EasySetRecord* record = EasySet_BuildBlob(u"Office", u"For letters", all, 0, 0, 0, sample_.printer,
                                            Sheet_GetPrivateDevMode(&sheet.context));
  ASSERT_TRUE(record);
  EasySetFileParam out{};
  out.mode = 0;
  out.printer = sample_.printer;
  // copy writes no terminator; the zeroed struct supplies it, and the limit of 31 characters
  // leaves room for one.
  std::u16string(u"Office").copy(out.name, 31);
  std::u16string(u"For letters").copy(out.comment, 255);
  std::u16string caption, name, comment;
  bool readOnly = false;
  int labelLeft = 0, typeLabelLeft = 0, editRight = 0, typeListRight = 0;
  // Runs while the dialog is open. The values go into the outer variables and are compared after
  // the dialog returns, because its windows are gone by then. A failed ASSERT in here leaves only
  // this lambda, not the test.
  ui::AnswerDialog({Do([&](HWND d) {
                      caption = Caption(d);
                      HWND hook = HookOf(d);
                      ASSERT_NE(hook, nullptr);
                      name = Text(hook, 1901);
                      comment = Text(hook, 1906);
                      readOnly = ReadOnly(hook, 1901) && ReadOnly(hook, 1906);
                      // Measures whether the favourite's part lines up with the system's part: its
                      // label against the left edge of the file type label, its comment field
                      // against the right edge of the file type list.
                      RECT r{};
                      GetWindowRect(GetDlgItem(hook, 1900), &r);
                      labelLeft = r.left;
                      GetWindowRect(GetDlgItem(d, 1089), &r);
                      typeLabelLeft = r.left;
                      GetWindowRect(GetDlgItem(hook, 1906), &r);
                      editRight = r.right;
                      GetWindowRect(GetDlgItem(d, 1136), &r);
                      typeListRight = r.right;
                      fs::create_directories("pictures");
                      HBITMAP shot = ui::PaintWindow(d);
                      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/easyset_export_169.png"));
                    }),
                    SetText(edt1, Win(dir_ / "office")), Press(IDOK)});
  ASSERT_NE(EasySetFile_RunDialog(&out), 0);
  EXPECT_EQ(caption, u"Export Easy Set");
  EXPECT_EQ(name, u"Office");
  EXPECT_EQ(comment, u"For letters");
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(labelLeft, typeLabelLeft);
  EXPECT_EQ(editRight, typeListRight);
  const std::u16string exported = out.filePath;
  // The script typed "office" without an extension, so the ".QZE" here was added by the dialog.
  EXPECT_EQ(exported, Win(dir_ / "office.QZE"));
  ASSERT_TRUE(EasySetFile_Export(record, exported.c_str()));
  EasySet_FreeBlob(record);
  // Kept as a snapshot, to show below that declining the overwrite left the file byte for byte the
  // same.
  const std::string bytes = ReadAll(dir_ / "office.QZE");

  // Exporting onto it again asks first; No keeps the file.
  EasySetFileParam again = out;
  // The copy keeps the mode, printer, name and comment; only the path returned by the first run is
  // cleared, so a path found afterwards would come from the second run.
  std::fill(std::begin(again.filePath), std::end(again.filePath), 0);
  // IDOK brings up the overwrite question. Its No leaves the dialog open, which is why the script
  // needs IDCANCEL to end it, with result 0.
  ui::AnswerDialog({SetText(edt1, Win(dir_ / "office.QZE")), Press(IDOK), Press(IDCANCEL)});
  ui::AnswerMessageBox(IDNO);
  EXPECT_EQ(EasySetFile_RunDialog(&again), 0);
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  EXPECT_NE(ui::MessageBoxes()[0].text.find(u"already exists"), std::u16string::npos);
  EXPECT_EQ(ReadAll(dir_ / "office.QZE"), bytes);
  // Also forgets the recorded message boxes, so the count of two after the import covers the
  // import alone.
  ui::ResetScript();

  // The second printer's import dialog, whose list holds one of the user's
  // own favourites named "Mine".
  HANDLE second = sample_.env->Add(u"Second", u"NUL:");
  ASSERT_TRUE(second);
  // Makes the second printer's instance the current one before its dialog is opened.
  ASSERT_EQ(Inst_SelectByPrinterHandle(second), 1);
  HWND edit = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD, 0, 0, 100, 100, edit,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdEasyFileList)), nullptr, nullptr);
  // Builds one row as the import check reads it: the item data points to an EasySetEditItem whose
  // record carries the kind and the name. The item is a local variable, so it has to outlive the
  // dialog run below.
  EasySetRecord prefix{};
  prefix.isPersonal = 1;
  std::u16string(u"Mine").copy(prefix.header.name, 31);
  EasySetRecord* mine = EasySet_NewRecord(prefix, u"x", 2);
  EasySetEditItem item{};
  item.record = mine;
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Mine"));
  SendMessageW(list, LB_SETITEMDATA, 0, reinterpret_cast<LPARAM>(&item));
  // Four bytes that are not text, then " binary", 11 in all. The space also ends the \xfe escape,
  // which would otherwise take in the letter b as a hex digit.
  std::ofstream(dir_ / "junk.QZE", std::ios::binary) << std::string("\x01\x02\xff\xfe binary", 11);

  EasySetFileParam in{};
  in.mode = 1;
  in.printer = second;
  in.listWindow = edit;
  in.owner = edit;
  struct Shown {
    std::u16string name, comment;
  };
  std::vector<Shown> shown;
  // Types a path and records what the name and comment fields show in response, without pressing
  // OK.
  auto show = [&](HWND d, const std::u16string& typed) {
    HWND hook = HookOf(d);
    ASSERT_NE(hook, nullptr);
    ui::Type(GetDlgItem(d, edt1), typed);
    shown.push_back({Text(hook, 1901), Text(hook, 1906)});
  };
  ui::AnswerDialog({Do([&](HWND d) {
                      caption = Caption(d);
                      readOnly = ReadOnly(HookOf(d), 1901);
                      // The order matters: a good file fills the fields, junk has to empty them,
                      // and the good file has to fill them again. Stale text would show up in the
                      // second or third entry of shown.
                      show(d, Win(dir_ / "office"));  // the default extension found
                      show(d, Win(dir_ / "junk.QZE"));
                      show(d, Win(dir_ / "office.QZE"));
                      fs::create_directories("pictures");
                      HBITMAP shot = ui::PaintWindow(d);
                      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/easyset_import_169.png"));
                      // Replaces the name taken from the file with one the list already holds as a
                      // personal favourite, so the first OK is refused.
                      ui::Type(GetDlgItem(HookOf(d), 1901), u"Mine");
                    }),
                    Press(IDOK),  // one of the user's own names: refused
                    SetText(edt1, Win(dir_ / "junk.QZE")), Do([&](HWND d) {
                      // Typed after the path, because choosing a file rewrites the name field; the
                      // junk file has just emptied it. With a valid name in place, the file itself
                      // is the reason for the refusal.
                      ui::Type(GetDlgItem(HookOf(d), 1901), u"Letters");
                    }),
                    Press(IDOK),  // not a favourite file: refused
                    SetText(edt1, Win(dir_ / "office.QZE")), Do([&](HWND d) {
                      ui::Type(GetDlgItem(HookOf(d), 1901), u"Letters");
                    }),
                    Press(IDOK)});
  ASSERT_NE(EasySetFile_RunDialog(&in), 0);
  EXPECT_EQ(caption, u"Import Easy Set");
  EXPECT_FALSE(readOnly);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].name, u"Office");
  EXPECT_EQ(shown[0].comment, u"For letters");
  EXPECT_EQ(shown[1].name, u"");
  EXPECT_EQ(shown[1].comment, u"");
  EXPECT_EQ(shown[2].name, u"Office");
  // One box for each refused OK, in script order: the duplicate name, then the junk file. The
  // third OK shows none.
  ASSERT_EQ(ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(ui::MessageBoxes()[0].text, Msg(31));
  EXPECT_EQ(ui::MessageBoxes()[0].caption, u"Import Easy Set");
  EXPECT_EQ(ui::MessageBoxes()[1].text, Msg(89));
  EXPECT_EQ(std::u16string(in.filePath), Win(dir_ / "office.QZE"));
  // The name typed last wins over the file's "Office", while the comment, which was not edited, is
  // still the one from the file.
  EXPECT_EQ(std::u16string(in.name), u"Letters");
  EXPECT_EQ(std::u16string(in.comment), u"For letters");

  EasySetRecord* imported = EasySet_ImportFile(in.filePath, in.name, in.comment);
  ASSERT_TRUE(imported);
  EXPECT_EQ(std::u16string(imported->header.name), u"Letters");
  EasySet_FreeBlob(imported);
  EasySet_FreeBlob(mine);
  // Destroying the parent window also destroys the list box in it.
  DestroyWindow(edit);
}

}  // namespace

// The Confirm Package dialog over checked packages: the rows in the order
// the run takes the operations, each with its check image and message, the
// Detail button and double-click, and the restart question on Start.
#include <filesystem>

#include "afxwin.h"
#include "app.h"
#include "commctrl.h"
#include "confirm/dlg_confirm_pkg.h"
#include "detail/detail_sheet.h"
#include "package/package_status.h"
#include "package_fixture.h"
#include "test_printer.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace fs = std::filesystem;
namespace ui = vx::ui;

namespace {

using ConfirmRows = PackageTest;

// `marked` holds operation indices, and `rows` gives the operation shown in each row. Deletes and
// marked operations lead, the rest follow, both groups in package order. In the second case R :d
// is operation 1 and the marked U :u is 2, so they come first, then the adds 0 and 3.
TEST_F(ConfirmRows, FirstPhaseOperationsComeFirst) {
  const struct {
    std::vector<std::string> entries;
    std::vector<int> marked;
    std::vector<int> rows;
  } cases[] = {
      // Nothing of the first phase: package order.
      {{"A :a", "U :u", "T :t"}, {}, {0, 1, 2}},
      // A delete and a marked update before the adds.
      {{"A :a", "R :d", "U :u", "A :b"}, {2}, {1, 2, 0, 3}},
      // Deletes without any marked operation still lead and are not lost.
      {{"R :d", "A :a", "R :e"}, {}, {0, 2, 1}},
      // Two marked operations keep their package order.
      {{"A :a", "A :b", "U :c"}, {1, 2}, {1, 2, 0}},
  };
  for (const auto& c : cases) {
    PutPackage("p", c.entries);
    inst::PackageDefC package;
    ASSERT_EQ(package.Load(WinPath("p.pck")), 0);
    // RowOrder is static and works from the package and the marked list, so the order can be
    // tested without a window or any checks.
    EXPECT_EQ(parcelor2::DlgConfirmPkgC::RowOrder(package, c.marked), c.rows) << c.entries[0];
  }
}

class ConfirmDialog : public PackageTest {
 protected:
  // The script of answers is shared by the process, so it is emptied before the test as well as
  // after it; an answer left over would otherwise go to the wrong dialog. The driver with its
  // printer "Front" gives a delete something to take along. The printer stays installed when its
  // handle is closed.
  void SetUp() override {
    PackageTest::SetUp();
    ui::ResetScript();
    CopySampleOperation();
    vx::test::AddTestDriver(Path("drv"), u"Test Driver");
    ClosePrinter(vx::test::AddTestPrinter(u"Front", u"Test Driver"));
  }
  void TearDown() override {
    ui::ResetScript();
    PackageTest::TearDown();
  }
  static std::string Cell(HWND list, int row, int column) {
    CListCtrl c;
    c.m_hWnd = list;
    return c.GetItemText(row, column).str();
  }
  // Asks for the image alone; iImage is the index in the list's image list, which the test
  // compares with the state of the check.
  static int Image(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
  }
  static std::string Text(HWND dialog, int id) {
    WCHAR text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return vx::ToAnsi(text);
  }
};

TEST_F(ConfirmDialog, ShowsTheChecksAndAsksBeforeARestart) {
  PutPackage("p", {"A :VX-C Series", "R :Test Driver", "R :Unknown Driver"});
  inst::PackageDefC package;
  ASSERT_EQ(package.Load(WinPath("p.pck")), 0);
  package.MoveDeleteOperationsFirst();
  inst::PackageStatusC status(package);
  // The rest depends on this flag: without it the restart question would not be asked, and the
  // scripted steps and box answers would no longer fit together.
  ASSERT_TRUE(status.Flags() & inst::PackageStatusC::kPhase0Needed);
  std::vector<std::vector<std::string>> rows;
  std::vector<int> images;
  bool detailOffAtStart = false, detailOnAfterClick = false, stillOpenAfterNo = false;
  std::string title, log;
  HWND confirm = nullptr;
  // The steps are queued before DoModal, which returns only when the dialog has ended. They run in
  // order on the open dialog: read the rows, open details, press OK and be told No, see that the
  // dialog is still there, clear the view-log box, press OK again.
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      // Kept so that the dialogs opened from this one can be picked out later by
                      // their owner.
                      confirm = d;
                      HWND list = GetDlgItem(d, parcelor2::kIdcConfirmList);
                      for (int r = 0; r < static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++r) {
                        rows.push_back({Cell(list, r, 0), Cell(list, r, 1), Cell(list, r, 2)});
                        images.push_back(Image(list, r));
                      }
                      title = Text(d, parcelor2::kIdcConfirmTitle);
                      log = Text(d, parcelor2::kIdcConfirmLogFile);
                      detailOffAtStart = !IsWindowEnabled(GetDlgItem(d, parcelor2::kIdcConfirmDetail));
                      fs::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(d);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/confirm_package_135.png"));
                      // Selects the row that the Detail button opens in the next step; until a row
                      // is selected the button is off.
                      ui::ClickRow(list, 1);
                      detailOnAfterClick = IsWindowEnabled(GetDlgItem(d, parcelor2::kIdcConfirmDetail));
                      // A double-click on row 2, then one below every row.
                      for (int item : {2, -1}) {
                        // The notification is sent straight to the dialog, as the list would do
                        // it. An item of -1 is how a list view reports a click that hit no row,
                        // and it must open nothing.
                        NMLISTVIEW click{};
                        click.hdr = {list, static_cast<UINT_PTR>(parcelor2::kIdcConfirmList), static_cast<UINT>(NM_DBLCLK)};
                        click.iItem = item;
                        SendMessageW(d, WM_NOTIFY, parcelor2::kIdcConfirmList, reinterpret_cast<LPARAM>(&click));
                      }
                    }),
                    ui::Press(parcelor2::kIdcConfirmDetail),
                    ui::Press(IDOK),  // the restart question, answered No
                    ui::Do([&](HWND d) { stillOpenAfterNo = IsWindow(d) != FALSE; }),
                    ui::SetCheck(parcelor2::kIdcConfirmViewLog, false), ui::Press(IDOK)});
  // The two answers are used in order: No for the first press of OK, Yes for the second.
  ui::AnswerMessageBox(IDNO);
  ui::AnswerMessageBox(IDYES);
  parcelor2::DlgConfirmPkgC dialog(package, status);
  // Starts as 1 and ends as 0, which shows that the dialog both takes its options from these
  // members and writes the view-log choice back on OK.
  dialog.viewLog_ = 1;
  dialog.packageTitle_ = "Office printers";
  dialog.logFilePath_ = "C:\\logs\\silog.txt";
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.viewLog_, 0);

  const std::vector<std::vector<std::string>> expected = {
      {"Delete", "Test Driver", "WARNING: The following 1 printers will be deleted: Front"},
      {"Delete", "Unknown Driver", "ERROR: No printer driver with this name has been installed."},
      {"Add", "VX-C Series", ""},
  };
  EXPECT_EQ(rows, expected);
  // The images match the states of the checks: 2 for the warning, 3 for the error, 0 for the add
  // that has nothing to report.
  EXPECT_EQ(images, (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(title, "Office printers");
  EXPECT_EQ(log, "C:\\logs\\silog.txt");
  EXPECT_TRUE(detailOffAtStart);
  EXPECT_TRUE(detailOnAfterClick);
  // Double-click on row 2 (the add, operation 2), Detail on row 1 (operation
  // 1): each opens the detail view of its operation's kind over the dialog.
  std::vector<std::string> details;
  // The record of dialogs includes Confirm Package itself, hence the filter by owner. The add's
  // view comes first because the double-click was sent before the Detail button was pressed.
  for (const ui::DialogRecord& d : ui::Dialogs())
    if (d.owner == confirm) details.push_back(vx::ToUtf8(d.caption));
  EXPECT_EQ(details, (std::vector<std::string>{"Add Printer", "Delete Driver"}));
  EXPECT_TRUE(stillOpenAfterNo);
  ASSERT_EQ(ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(vx::ToAnsi(ui::MessageBoxes()[0].text),
            "WARNING: This package requires the computer to be rebooted. Continue to install package?");
}

TEST_F(ConfirmDialog, StartsWithoutAQuestionWhenNoRestartIsNeeded) {
  PutPackage("p", {"A :VX-C Series", "R :Unknown Driver"});
  inst::PackageDefC package;
  ASSERT_EQ(package.Load(WinPath("p.pck")), 0);
  package.MoveDeleteOperationsFirst();
  inst::PackageStatusC status(package);
  // The delete of an unknown driver fails and the add replaces nothing, so neither calls for a
  // restart.
  ASSERT_FALSE(status.Flags() & inst::PackageStatusC::kPhase0Needed);
  ui::AnswerDialog({ui::Press(IDOK)});
  parcelor2::DlgConfirmPkgC started(package, status);
  EXPECT_EQ(started.DoModal(), IDOK);
  EXPECT_TRUE(ui::MessageBoxes().empty());
  // Unanswered (Escape): cancelled.
  parcelor2::DlgConfirmPkgC left(package, status);
  // The single scripted answer was used up by the dialog before.
  EXPECT_EQ(left.DoModal(), IDCANCEL);
}

// With the language module of the system's language chosen, the dialogs,
// the framework's strings (column titles, operation words) and the warning
// box come from it; what it lacks comes from the program.
TEST_F(ConfirmDialog, ChosenLanguageModuleServesDialogsAndStrings) {
  // Set before the module is loaded, since the system language decides which one is taken.
  vx::SetSysSetting("locale.system", "0x0C0A");
  // The program's own folder, where its Lang folder lies.
  HMODULE spanish =
      parcelor2::CParcelor2App::LoadLanguageModule(Win(fs::path(PARCELOR2_PROGRAM).parent_path().string()));
  ASSERT_NE(spanish, nullptr);
  // Undoes the choice of language even when an ASSERT leaves the test early. Both resource
  // settings are cleared before FreeLibrary, so neither points into an unloaded module. The status
  // and dialogs are declared later and so destroyed earlier, while the module is still loaded.
  struct Restore {
    HMODULE m;
    ~Restore() {
      inst::SetResourceModule(nullptr);
      AfxSetResourceHandle(nullptr);
      FreeLibrary(m);
    }
  } restore{spanish};

  PutPackage("p", {"A :VX-C Series", "R :Test Driver"});
  inst::PackageDefC package;
  ASSERT_EQ(package.Load(WinPath("p.pck")), 0);
  package.MoveDeleteOperationsFirst();
  inst::PackageStatusC status(package);
  std::vector<std::string> titles, words;
  std::string detailButton;
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      HWND list = GetDlgItem(d, parcelor2::kIdcConfirmList);
                      for (int c = 0; c < 3; ++c) {
                        // Read as wide text and turned into UTF-8, so the accents can be compared
                        // with the literals below. Cell and Text go through ANSI instead.
                        WCHAR text[64] = {};
                        LVCOLUMNW col{};
                        col.mask = LVCF_TEXT;
                        col.pszText = text;
                        col.cchTextMax = 64;
                        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
                        titles.push_back(vx::ToUtf8(text));
                      }
                      // The delete was moved to the front, so its word is expected before the
                      // add's.
                      for (int r = 0; r < 2; ++r) {
                        WCHAR text[64] = {};
                        LVITEMW item{};
                        item.iSubItem = 0;
                        item.pszText = text;
                        item.cchTextMax = 64;
                        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
                        words.push_back(vx::ToUtf8(text));
                      }
                      detailButton = Text(d, parcelor2::kIdcConfirmDetail);
                    }),
                    ui::Press(IDOK)});
  // No leaves the dialog open, and with no step left in the script it is cancelled; that is why
  // DoModal gives IDCANCEL below although OK was pressed.
  ui::AnswerMessageBox(IDNO);
  parcelor2::DlgConfirmPkgC confirm(package, status);
  EXPECT_EQ(confirm.DoModal(), IDCANCEL);
  EXPECT_EQ(titles, (std::vector<std::string>{"Operación", "Nombre", "Advertencia"}));
  EXPECT_EQ(words, (std::vector<std::string>{"Eliminar", "Agregar"}));
  EXPECT_FALSE(detailButton.empty());  // the program's own dialog, which the module lacks
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ToUtf8(ui::MessageBoxes()[0].text),
            "WARNING: Este paquete requiere reiniciar el equipo. ¿Continuar con la instalación del paquete?");

  // A dialog the module has comes from it.
  std::string caption;
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      WCHAR text[64] = {};
                      GetWindowTextW(d, text, 64);
                      caption = vx::ToUtf8(text);
                      fs::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(d);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/enter_name_0c0a.png"));
                    }),
                    ui::Press(IDOK)});
  parcelor2::DlgEnterNameC name;
  // The result isn't checked: pressing OK with an empty name doesn't end this dialog, and the test
  // is after the caption alone.
  name.DoModal();
  EXPECT_EQ(caption, "Introducir nombre");
}

}  // namespace

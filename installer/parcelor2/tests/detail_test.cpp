// The read-only views of an operation: which pages the details sheet holds
// for each kind, what each page shows and that nothing can be changed, the
// Delete Driver and Add Tool views, Enter Name, and Confirm Package's Detail
// opening the view of the row's operation.
#include <filesystem>
#include <map>

#include "commctrl.h"
#include "detail/detail_sheet.h"
#include "package_fixture.h"
#include "prsht.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace fs = std::filesystem;
namespace ui = vx::ui;
using parcelor2::PSprtDrvSetC;

namespace {

// Each test writes a package to disk, loads it into package_, and opens a view with a script that
// inspects it while it is open. What the script saw is copied to local variables and compared
// after the view has closed.
class Detail : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    ui::ResetScript();
  }
  void TearDown() override {
    ui::ResetScript();
    PackageTest::TearDown();
  }
  // A package of one add-printer operation with the record's keys.
  void Load(const std::string& entry, const std::string& record, const std::string& packageKeys = "") {
    PutPackage("p", {entry}, packageKeys);
    // The first letter of the entry gives the kind, with anything but A, U or R taken as a tool.
    const int kind = entry[0] == 'A' ? inst::kOprAdd : entry[0] == 'U' ? inst::kOprUpdate : entry[0] == 'R' ? inst::kOprDelete : inst::kOprTool;
    // The name starts at the fourth character, after the letter, the state character and the
    // colon: "A :Office" gives "Office". Both files have to be written before the package is
    // loaded.
    PutOperation(kind, entry.substr(3), record);
    ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  }
  static std::string Text(HWND page, int id) {
    WCHAR text[512] = {};
    GetDlgItemTextW(page, id, text, 512);
    return vx::ToUtf8(text);
  }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  // Reads the control's own style bit. IsWindowVisible would also ask whether its parents are
  // visible, and so report a control as hidden on a page that isn't in front.
  static bool Shown(HWND page, int id) { return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }
  // The index is the position among the pages of this sheet, not a template number. Selecting
  // comes first because a property sheet creates a page's window when the page is first shown. The
  // handle stays valid after another page is chosen, until the sheet closes.
  static HWND PageWindow(HWND sheet, int index) {
    SendMessageW(sheet, PSM_SETCURSEL, index, 0);
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  // Shows the sheet of the loaded operation, `look` seeing it open.
  std::vector<UINT> ShowSheet(bool add, const std::function<void(HWND sheet)>& look) {
    ui::AnswerDialog({ui::Do(look), ui::Press(IDOK)});
    const inst::OprMangC* record = package_.FindOperation(add ? inst::kOprAdd : inst::kOprUpdate, package_.EntryText(0).substr(3));
    EXPECT_NE(record, nullptr);
    PSprtDrvSetC sheet(add ? parcelor2::kIdsSheetAddPrinter : parcelor2::kIdsSheetUpdateDriver, nullptr, package_);
    // With no record found, an empty one is shown instead, so the test fails by the EXPECT above
    // and not by a null pointer.
    sheet.SetOperation(record ? *record : inst::OprMangC(), 0);
    EXPECT_EQ(sheet.ShowSheet(add ? 1 : 0, 1), IDOK);
    std::vector<UINT> templates;
    // The template field holds a number in place of a string pointer, so casting it back gives the
    // resource number that the tests compare.
    for (const auto* page : sheet.Pages()) templates.push_back(static_cast<UINT>(reinterpret_cast<uintptr_t>(page->m_psp.pszTemplate)));
    return templates;
  }
  inst::PackageDefC package_;
};

// The port has type 0 but an https name, and there are no stored preferences to copy, two cases
// the page test relies on. The shared-printer case searches this text for "Name=Office" and
// replaces it, so that key must keep its spelling.
const std::string kPrinterRecord =
    "[Operation]\r\nKind=0\r\n[Printer]\r\nName=Office\r\nComment=Second floor\r\nDefaultPrinter=1\r\n"
    "StrictPrinterName=0\r\n[Driver]\r\nName=VX-C Series\r\nUseDriverInterface=1\r\n[Port]\r\nPortType=0\r\n"
    "PortName=https://printer.example/ipp\r\n[PrinterPropertySetting]\r\nCapture=0\r\nFile=\r\nDefaultProperty=1\r\n"
    "[AccountTrack]\r\nUserIndividualSetting=1\r\nUserIndivPromptUsername=1\r\n";

// A key of the package, not of the operation: without it the sheet leaves out page 134.
const std::string kIndividualUI = "EnableIndividualSettingUI=1\r\n";

TEST_F(Detail, PagesByKindAndPackage) {
  const UINT all[] = {108, 109, 131, 133, 134};
  // The full sheet has five pages, and each row shows what drops some. A shared printer loses the
  // driver and port pages (131, 133), a driver without a settings interface loses preferences
  // (109), and an update keeps just 131 and 134.
  const struct {
    const char* what;
    std::string entry;
    std::string record;
    std::string packageKeys;
    std::vector<UINT> pages;
  } cases[] = {
      {"add", "A :Office", kPrinterRecord, kIndividualUI, {all[0], all[1], all[2], all[3], all[4]}},
      {"shared printer", "A :\\\\server\\Office", kPrinterRecord, kIndividualUI, {108, 109, 134}},
      {"no settings interface", "A :Office",
       "[Operation]\r\nKind=0\r\n[Printer]\r\nName=Office\r\n[Driver]\r\nName=D\r\nUseDriverInterface=0\r\n",
       kIndividualUI, {108, 131, 133, 134}},
      {"update", "U :VX-C Series", "[Operation]\r\nKind=1\r\n[Printer]\r\nName=\r\n[Driver]\r\nName=VX-C Series\r\n",
       kIndividualUI, {131, 134}},
      {"individual page off", "A :Office", kPrinterRecord, "", {108, 109, 131, 133}},
  };
  for (const auto& c : cases) {
    std::string record = c.record;
    // The literal stands for two backslashes, the start of a shared printer's name. The record's
    // printer name is then changed to match the entry; "Name=Office" is 11 characters.
    if (c.entry.find("\\\\") != std::string::npos) {
      const size_t at = record.find("Name=Office");
      record.replace(at, 11, "Name=\\\\server\\Office");
    }
    Load(c.entry, record, c.packageKeys);
    bool cancelOff = false, okOn = false;
    const std::vector<UINT> pages = ShowSheet(c.entry[0] == 'A', [&](HWND sheet) {
      // Checked while the sheet is open, since its controls are gone once ShowSheet returns.
      cancelOff = !IsWindowEnabled(GetDlgItem(sheet, IDCANCEL));
      okOn = IsWindowEnabled(GetDlgItem(sheet, IDOK)) != FALSE;
    });
    EXPECT_EQ(pages, c.pages) << c.what;
    EXPECT_TRUE(cancelOff) << c.what;
    EXPECT_TRUE(okOn) << c.what;
  }
}

TEST_F(Detail, PagesShowTheOperationReadOnly) {
  Load("A :Office", kPrinterRecord, kIndividualUI);
  HWND printer = nullptr, preferences = nullptr, driver = nullptr, port = nullptr, individual = nullptr;
  std::map<std::string, std::string> texts;
  std::map<std::string, bool> flags;
  ShowSheet(true, [&](HWND sheet) {
    fs::create_directories("pictures");
    const char* names[] = {"printer_108", "preferences_109", "driver_131", "port_133", "individual_134"};
    HWND* pages[] = {&printer, &preferences, &driver, &port, &individual};
    // Goes through every page once, which creates its window and keeps the handle. The reads
    // further down then work on pages that are no longer in front.
    for (int i = 0; i < 5; ++i) {
      *pages[i] = PageWindow(sheet, i);
      HBITMAP picture = ui::PaintWindow(sheet);
      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, std::string("pictures/detail_") + names[i] + ".png"));
    }
    // The loop ended on the last page, so the port page is brought back before it is compared with
    // the stored picture.
    SendMessageW(sheet, PSM_SETCURSEL, 3, 0);
    ExpectStoredPicture(sheet, "detail_port_133");
    texts["name"] = Text(printer, 1004);
    texts["comment"] = Text(printer, 1005);
    flags["printer fields off"] = !Enabled(printer, 1004) && !Enabled(printer, 1005) && !Enabled(printer, 1006) &&
                                  !Enabled(printer, 1008);
    flags["default checked"] = Checked(printer, 1006);
    // Nothing to copy: "Do not copy" alone, the default box unchecked.
    flags["only do-not-copy"] = Checked(preferences, 1013) && Enabled(preferences, 1013) &&
                                !Enabled(preferences, 1012) && !Enabled(preferences, 1014);
    // Unchecked although the record says DefaultProperty=1; this is the one flag the loop below
    // expects to be false.
    flags["default preferences"] = Checked(preferences, 1057);
    texts["driver"] = Text(driver, 1007);
    // Both edits must be empty for the joined text to be empty. Control numbers are unique within
    // a page only: 1027 here is a different control from the address edit on the port page.
    texts["driver path"] = Text(driver, 1025) + Text(driver, 1027);
    // An https name: the URL radio checked and enabled, its edit read-only.
    texts["url"] = Text(port, 1029);
    texts["address"] = Text(port, 1027);
    flags["url radio"] = Checked(port, 1028) && Enabled(port, 1028) && !Enabled(port, 1024) && !Checked(port, 1024);
    // The URL edit is enabled but read-only, while the unused address edit is disabled.
    flags["url read-only"] = Enabled(port, 1029) && (GetWindowLongW(GetDlgItem(port, 1029), GWL_STYLE) & ES_READONLY);
    flags["address off"] = !Enabled(port, 1027);
    flags["individual"] = Checked(individual, 1061) && Checked(individual, 1060) && !Enabled(individual, 1061) &&
                          !Enabled(individual, 1058) && !Enabled(individual, 1060);
  });
  EXPECT_EQ(texts["name"], "Office");
  EXPECT_EQ(texts["comment"], "Second floor");
  EXPECT_EQ(texts["driver"], "VX-C Series");
  EXPECT_EQ(texts["driver path"], "");
  EXPECT_EQ(texts["url"], "https://printer.example/ipp");
  EXPECT_EQ(texts["address"], "");
  // A flag added above is expected to be true unless it is excepted here by name.
  for (const auto& [what, on] : flags) EXPECT_EQ(on, what != "default preferences") << what;
  // The package's record is as it was.
  EXPECT_EQ(package_.FindOperation(inst::kOprAdd, "Office")->printerName, "Office");
}

TEST_F(Detail, PortNamesAsShown) {
  // The type alone doesn't settle the box. Type 0 goes to the address here, yet the lower-case
  // https name of the test above, also type 0, was shown as a URL; in capitals it isn't recognised
  // as one. A local port's share path fills neither box.
  const struct {
    int type;
    std::string name;
    std::string address, url;
    bool urlRadio;
  } cases[] = {
      {0, "HTTPS://printer/ipp", "HTTPS://printer/ipp", "", false},  // schemes compare as written
      {0, "192.168.0.7", "192.168.0.7", "", false},
      {1, "http://printer/ipp", "", "http://printer/ipp", true},
      {2, "\\\\server\\share", "", "", false},
  };
  for (const auto& c : cases) {
    Load("A :Office", "[Operation]\r\nKind=0\r\n[Printer]\r\nName=Office\r\n[Driver]\r\nName=D\r\n[Port]\r\nPortType=" +
                          std::to_string(c.type) + "\r\nPortName=" + c.name + "\r\n");
    std::string address, url;
    // Starts as true so that the check below fails if the script never reached the page.
    bool urlRadio = false, addressRadioOn = true;
    ShowSheet(true, [&](HWND sheet) {
      // The port page is third here, not fourth as in the test above, because this record asks for
      // no driver interface and the sheet has no preferences page.
      HWND port = PageWindow(sheet, 2);
      address = Text(port, 1027);
      url = Text(port, 1029);
      urlRadio = Checked(port, 1028);
      addressRadioOn = Enabled(port, 1024);
    });
    EXPECT_EQ(address, c.address) << c.name;
    EXPECT_EQ(url, c.url) << c.name;
    EXPECT_EQ(urlRadio, c.urlRadio) << c.name;
    EXPECT_FALSE(addressRadioOn) << c.name;
  }
}

TEST_F(Detail, DeleteAndToolViewsAndEnterName) {
  // Delete Driver: the name in the disabled box, OK alone, even for no name.
  for (const char* name : {"Old Driver", ""}) {
    std::string shown;
    bool state = false;
    ui::AnswerDialog({ui::Do([&](HWND d) {
                        shown = Text(d, 1041);
                        state = !Enabled(d, 1041) && !Enabled(d, IDCANCEL) && Enabled(d, IDOK) && !Shown(d, 1064) &&
                                !Shown(d, 3);
                        // One picture is enough; the second pass would overwrite it with an empty
                        // name.
                        if (*name) {
                          fs::create_directories("pictures");
                          HBITMAP picture = ui::PaintWindow(d);
                          EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/delete_driver_137.png"));
                        }
                      }),
                      ui::Press(IDOK)});
    parcelor2::DlgDelDriverC dialog;
    dialog.driverName = name;
    EXPECT_EQ(dialog.DoModal(1), IDOK);
    EXPECT_EQ(shown, name);
    EXPECT_TRUE(state) << name;
  }
  // Add Tool: name, description, nothing to change.
  parcelor2::DlgAddToolC tool;
  // The record is filled in before DoModal, which shows it, and is looked at again afterwards to
  // see that OK left the name alone.
  tool.record.toolName = "Setup Tool";
  tool.record.toolSetupFile = "C:\\p\\TSetup Tool\\setup.exe";
  tool.record.toolDescription = "Installs the status monitor.";
  std::string name, description;
  bool state = false;
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      name = Text(d, 1046);
                      description = Text(d, 1049);
                      state = !Enabled(d, 1046) && !Enabled(d, 1049) && !Enabled(d, IDCANCEL) && Enabled(d, IDOK) &&
                              !Shown(d, 1047) && !Shown(d, 1048) && !Shown(d, 1050) && !Shown(d, 1059);
                      fs::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(d);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/add_tool_140.png"));
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(tool.DoModal(1), IDOK);
  EXPECT_EQ(name, "Setup Tool");
  EXPECT_EQ(description, "Installs the status monitor.");
  EXPECT_TRUE(state);
  EXPECT_EQ(tool.record.toolName, "Setup Tool");

  // Enter Name: OK without a name and Escape keep it; a name ends it.
  bool openAfterEmpty = false, openAfterEscape = false;
  // Each step that looks at the window comes right after the press it tests. Escape is sent as the
  // IDCANCEL command, which is what a dialog gets when the key is pressed. Neither that nor an
  // empty OK ends the dialog, so the last step types a name and presses OK again.
  ui::AnswerDialog({ui::Press(IDOK), ui::Do([&](HWND d) { openAfterEmpty = IsWindow(d) != FALSE; }),
                    ui::Do([](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); }),
                    ui::Do([&](HWND d) {
                      openAfterEscape = IsWindow(d) != FALSE;
                      fs::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(d);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/enter_name_138.png"));
                    }),
                    ui::SetText(1017, u"A B"), ui::Press(IDOK)});
  parcelor2::DlgEnterNameC enter;
  EXPECT_EQ(enter.DoModal(), IDOK);
  EXPECT_TRUE(openAfterEmpty);
  EXPECT_TRUE(openAfterEscape);
  EXPECT_EQ(std::string(static_cast<const char*>(enter.userName)), "A B");
}

TEST_F(Detail, ConfirmDetailOpensTheViewOfItsKind) {
  // Only the tool gets a record on disk. The delete has none either, but its view needs no more
  // than the name in the entry, so it still opens; the add without a record doesn't.
  PutPackage("p", {"R :Old Driver", "T :Setup Tool", "A :Missing"});
  PutOperation(inst::kOprTool, "Setup Tool",
               "[Operation]\r\nKind=3\r\n[Tool]\r\nName=Setup Tool\r\nSetupFile=setup.exe\r\n");
  ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  for (int index : {0, 1, 2, -1}) {
    // Queued for all four indices though two of them open nothing. The unused answers are cleared
    // by TearDown.
    ui::AnswerDialog({ui::Press(IDOK)});
    parcelor2::ShowOperationDetail(nullptr, package_, index);
  }
  // An operation without a record, and no operation, show nothing.
  std::vector<std::string> captions;
  for (const auto& d : ui::Dialogs()) captions.push_back(vx::ToUtf8(d.caption));
  EXPECT_EQ(captions, (std::vector<std::string>{"Delete Driver", "Add Tool"}));
}

}  // namespace

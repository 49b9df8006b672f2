// Color Profile Management opened modally over a document sheet of the
// VX-C3020 (its device reports profiles through the web service, its file
// names follow the 8.3 rule), driven by scripted clicks.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "profile_list/acquisition_hooks.h"
#include "profile_list/profile_list.h"
#include "quality/quality_popups.h"
#include "quality_fixture.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

using quality_test::Picture;
using quality_test::Sheet;
using quality_test::Text;
namespace ui = vx::ui;

// kTab and the OK button are looked up on the frame, the other controls on the page inside it, so
// a helper must be given the right one of the two windows.
constexpr int kAvailable = 1533, kDriver = 1538, kAddSel = 1534, kAddAll = 1535, kRemove = 1536, kNew = 1540;
constexpr int kFileName = 1543, kProfName = 1545, kLocation = 1624, kTab = 1531;
// Values of dwSrcType. A new entry gets 0 instead, which the dialog shows as This Computer.
constexpr DWORD kHdd = 2, kMemory = 3;

// Only the characters are copied; the terminating zeros come from the value-initialised entry, so
// a name must be shorter than its field. Tests pass a colour space other than the default 6 where
// they check that a record keeps its own value.
ColorProfileEntry Profile(const char16_t* file, const char16_t* name, DWORD location, DWORD space = 6) {
  ColorProfileEntry e{};
  std::memcpy(e.szDownloadName, file, std::char_traits<char16_t>::length(file) * 2);
  std::memcpy(e.szProfileName, name, std::char_traits<char16_t>::length(name) * 2);
  e.dwSrcType = location;
  e.dwColorSpace = space;
  return e;
}

// What the device reports: `rgb` RGB profiles "DEVn.ICC" on its hard disk
// and one CMYK profile.
int g_deviceRgb = 0;
// Stands in for the query to the device: it fills the caller's table in place and reports success
// with 1. With g_deviceRgb at 2 the rows are DEV0.ICC, DEV1.ICC and PRESS.ICC, so wCount is 3, yet
// the RGB tab is expected to list two of them.
int CannedProfiles(HWND, HANDLE, void*, DevOption*, OEMDEV*, PageWorkArea*, IccProfileTable* table) {
  auto row = [&](int i, const char* file, const char* name, const char* cls, const char* space) {
    IccProfileRow& r = table->rows[i];
    std::strcpy(r.szState, "On");
    std::strcpy(r.szDownloadName, file);
    std::strcpy(r.szProfileName, name);
    std::strcpy(r.szStorage, "DownloadHdd");
    std::strcpy(r.szClass, cls);
    std::strcpy(r.szColorSpace, space);
  };
  int n = 0;
  for (; n < g_deviceRgb; ++n) {
    const std::string file = "DEV" + std::to_string(n) + ".ICC", name = "Device " + std::to_string(n);
    row(n, file.c_str(), name.c_str(), "Scnr", "RGB");
  }
  // n carries on from the loop, so the CMYK row follows the last RGB row and the increment makes n
  // the total written to wCount.
  row(n++, "PRESS.ICC", "Press", "Prtr", "CMYK");
  table->wCount = static_cast<uint16_t>(n);
  return 1;
}

// gtest builds a new fixture for each test, so the sheet member exists before SetUp and outlives
// TearDown, which still needs its work area. The acquirer and g_deviceRgb are shared by the whole
// program, which is why SetUp sets both again.
class Management : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sheet.ready());
    g_deviceRgb = 2;
    DevCom_SetIccProfileAcquirer(CannedProfiles);
  }
  // The acquirer is taken out so that later tests in the same program do not get the canned
  // profiles.
  void TearDown() override {
    DevCom_SetIccProfileAcquirer(nullptr);
    ProfList_FreeSheetLists(&sheet.work());
  }
  // ProfList_Write returns 0 on success. A failed ASSERT leaves only this helper, and the calling
  // test goes on with its next line.
  void Store(int kind, const std::vector<ColorProfileEntry>& list) {
    ASSERT_EQ(ProfList_Write(kind, sheet.printer(), list.data(), static_cast<DWORD>(list.size())), 0);
  }
  // Reads back what the printer really holds, independent of the sheet's lists. The block belongs
  // to the caller and is released with LocalFree once copied; a null block gives an empty vector
  // whatever the count says.
  std::vector<ColorProfileEntry> Stored(int kind) {
    ColorProfileEntry* block = nullptr;
    DWORD count = 0;
    ProfList_Read(kind, sheet.printer(), &block, &count);
    std::vector<ColorProfileEntry> out(block, block + (block ? count : 0));
    if (block) LocalFree(block);
    return out;
  }
  // Opens the dialog and runs `steps` on its page; the dialog is then
  // closed with `close` (a button of the frame).
  INT_PTR Run(std::function<void(HWND frame, HWND page)> steps, int close) {
    // The script is queued before the dialog opens because sheet.Run is modal and returns only
    // once the dialog has closed. For the same reason the lambda may capture `steps` by reference.
    // Closing is a step of its own, after `steps`, so an ASSERT that returns early from `steps`
    // does not skip it.
    ui::AnswerDialog({ui::Do([&](HWND frame) {
                        HWND page = nullptr;
                        // The page is recognised among the frame's children by the driver list it
                        // contains, not by its position.
                        for (HWND w = GetWindow(frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                          if (GetDlgItem(w, kDriver)) page = w;
                        ASSERT_NE(page, nullptr);
                        steps(frame, page);
                      }),
                      ui::Press(close)});
    // The dialog's result is passed on: the tests expect 1 after OK and 2 after Cancel.
    return sheet.Run(218, ProfileManagementDlg_Proc);
  }
  Sheet sheet;
};

int Rows(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, LVM_GETITEMCOUNT, 0, 0)); }
// LVM_GETITEMTEXTW takes the row as its wParam but the column from iSubItem, so the item needs no
// mask. Text beyond 259 characters would be cut.
std::u16string Cell(HWND page, int id, int row, int column) {
  WCHAR text[260] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 260;
  SendDlgItemMessageW(page, id, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}
bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != 0; }
std::u16string Name(const WCHAR* field) { return field; }

// The driver list holds at most ten rows. 7 + 4 = 11 rules out Add All while a single row still
// fits; 7 + 3 = 10 is just allowed; at 10 + 1 every way of adding is closed. With 0 and 0 Add All
// is off because there is nothing to add, while New stays available.
TEST_F(Management, ButtonsFollowTheTenRowLimit) {
  struct Case {
    int user, device;
    bool addAll, addSel, addNew;
  } cases[] = {{7, 4, false, true, true}, {7, 3, true, true, true}, {10, 1, false, false, false}, {0, 0, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.user << " user rows, " << c.device << " device rows");
    std::vector<ColorProfileEntry> list;
    // The names run from USER0.ICC to USER9.ICC; the one-digit suffix covers no more than the ten
    // rows used here.
    for (int i = 0; i < c.user; ++i) list.push_back(Profile((u"USER" + std::u16string(1, u'0' + i) + u".ICC").c_str(), u"", 0));
    Store(kProfRgbSource, list);
    // The sheet still holds the lists of the previous case. Freeing them makes the dialog start
    // from the list just stored.
    ProfList_FreeSheetLists(&sheet.work());
    g_deviceRgb = c.device;
    const INT_PTR result = Run(
        [&](HWND, HWND page) {
          EXPECT_EQ(Rows(page, kDriver), c.user);
          EXPECT_EQ(Rows(page, kAvailable), c.device);
          EXPECT_EQ(Enabled(page, kAddAll), c.addAll);
          EXPECT_EQ(Enabled(page, kNew), c.addNew);
          // No row has been clicked yet, so there is nothing to remove.
          EXPECT_FALSE(Enabled(page, kRemove));
          if (c.device) {
            // Add Selected is judged only after a row is selected; in the 10 + 1 case it must stay
            // disabled even then. The case without device rows has nothing to click and skips this
            // check.
            ASSERT_TRUE(ui::ClickRow(GetDlgItem(page, kAvailable), 0));
            EXPECT_EQ(Enabled(page, kAddSel), c.addSel);
          }
        },
        IDCANCEL);
    EXPECT_EQ(result, 2);
  }
}

// Walks one new entry through invalid and valid states and checks after each change whether the
// rest of the dialog is locked. The canned device rows DEV0.ICC and DEV1.ICC are in the available
// list meanwhile.
TEST_F(Management, TheEditedEntryIsCheckedBeforeAnythingElseMayHappen) {
  Store(kProfRgbSource, {Profile(u"OFFICE.ICC", u"Office", kHdd)});
  Run(
      [&](HWND frame, HWND page) {
        HWND edit = GetDlgItem(page, kFileName);
        // New adds its row at once, with an empty file name, and moves the focus to the name
        // field. That empty name is already the first invalid state.
        ASSERT_TRUE(ui::Click(GetDlgItem(page, kNew)));
        ASSERT_EQ(Rows(page, kDriver), 2);
        EXPECT_EQ(GetFocus(), edit);
        // True only when all six controls are disabled. The name and location fields are left out,
        // since they must stay usable for the user to correct the entry.
        auto blocked = [&] {
          return !Enabled(frame, IDOK) && !Enabled(frame, kTab) && !Enabled(page, kDriver) &&
                 !Enabled(page, kAvailable) && !Enabled(page, kNew) && !Enabled(page, kRemove);
        };
        EXPECT_TRUE(blocked()) << "empty name";
        EXPECT_FALSE(ui::ClickTab(GetDlgItem(frame, kTab), 1)) << "the tab may not change";
        // The new entry's location is the model's default (This Computer);
        // the stored entry sits on the hard disk.
        ASSERT_TRUE(ui::Type(edit, u"office.icc"));
        EXPECT_FALSE(blocked()) << "same name, other location";
        // The pick at index 2 is the hard disk, and the new row's location cell follows it at
        // once. office.icc now equals the stored OFFICE.ICC in both name and place, so the
        // comparison has to ignore letter case.
        ASSERT_TRUE(ui::Pick(GetDlgItem(page, kLocation), 2));
        EXPECT_EQ(Cell(page, kDriver, 1, 2), u"Printer Hard Disk");
        EXPECT_TRUE(blocked()) << "same name and location as another driver row";
        // The clash is looked for in the other list too: the device reports DEV1.ICC on its hard
        // disk, where the edited entry now sits.
        ASSERT_TRUE(ui::Type(edit, u"dev1.ICC"));
        EXPECT_TRUE(blocked()) << "same name and location as an available row";
        // None of these names occurs in either list, so only their form decides: a base of eight
        // characters passes and one of nine does not, an extension is required but may be a single
        // character, and a second dot or a plus sign is refused.
        struct {
          const char16_t* name;
          bool valid;
        } names[] = {{u"ABCDEFGH.ICM", true}, {u"ABCDEFGHI.ICM", false}, {u"NOEXT", false},
                     {u"A.B.ICM", false},     {u"A+B.ICM", false},      {u"NEW.I", true}};
        for (const auto& n : names) {
          ASSERT_TRUE(ui::Type(edit, n.name));
          EXPECT_EQ(!blocked(), n.valid) << std::string(n.name, n.name + std::char_traits<char16_t>::length(n.name));
        }
        // The last name tried, NEW.I, is valid, so the same tab change that was refused for the
        // empty name now goes through.
        EXPECT_TRUE(ui::ClickTab(GetDlgItem(frame, kTab), 1));
        EXPECT_TRUE(Picture(frame, "profile_management_simulation"));
      },
      IDCANCEL);
  // The new row existed only in the dialog; after Cancel the printer still has the one entry
  // stored at the start.
  EXPECT_EQ(Stored(kProfRgbSource).size(), 1u);
}

// The driver list goes from FIRST, ODD, dev0 to ODD alone after the two removals, then to ODD,
// DEV1 and finally ODD, DEV1, MINE. Rows shift at each step, so the row numbers below hold only in
// this order.
TEST_F(Management, OkWritesEveryListWithEachProfilesOwnRecord) {
  // A stored entry whose location the model does not list keeps it and its
  // colour space wherever it ends up in the list.
  Store(kProfRgbSource, {Profile(u"FIRST.ICC", u"First", kHdd), Profile(u"ODD.ICC", u"Odd", 77, 10),
                         Profile(u"dev0.icc", u"Device 0", kHdd)});
  Store(kProfDestination, {Profile(u"DEST.ICC", u"Dest", kMemory, 10)});
  const INT_PTR result = Run(
      [&](HWND frame, HWND page) {
        EXPECT_EQ(Rows(page, kAvailable), 1) << "DEV0 is listed already, letter case aside";
        // Location 77 has no text in the model's list, so the cell stays empty, while the number
        // itself must survive until OK.
        EXPECT_EQ(Cell(page, kDriver, 1, 2), u"");
        // Remove the first (user) entry: answered No, then Yes.
        ASSERT_TRUE(ui::ClickRow(GetDlgItem(page, kDriver), 0));
        EXPECT_EQ(Text(GetDlgItem(page, kFileName)), u"FIRST.ICC");
        // The answer is queued before the click because the message box runs inside the click's
        // handling.
        ui::AnswerMessageBox(IDNO);
        ASSERT_TRUE(ui::Click(GetDlgItem(page, kRemove)));
        EXPECT_EQ(Rows(page, kDriver), 3);
        ASSERT_EQ(ui::MessageBoxes().size(), 1u);
        const std::u16string question = ui::MessageBoxes()[0].text;
        EXPECT_EQ(ui::MessageBoxes()[0].caption, u"Delete");
        EXPECT_EQ(question.find(u"Do you want to delete the following?"), 0u) << std::string(question.begin(), question.end());
        EXPECT_NE(question.find(u"File Name: FIRST.ICC"), std::u16string::npos);
        EXPECT_NE(question.find(u"Profile Name: First"), std::u16string::npos);
        ui::AnswerMessageBox(IDYES);
        ASSERT_TRUE(ui::Click(GetDlgItem(page, kRemove)));
        EXPECT_EQ(Rows(page, kDriver), 2);
        EXPECT_EQ(Rows(page, kAvailable), 1) << "a user entry is simply gone";
        // Remove the device entry: it goes back to the available list.
        ASSERT_TRUE(ui::ClickRow(GetDlgItem(page, kDriver), 1));
        ui::AnswerMessageBox(IDYES);
        ASSERT_TRUE(ui::Click(GetDlgItem(page, kRemove)));
        ASSERT_EQ(Rows(page, kAvailable), 2);
        // The returned entry is appended after DEV1 and keeps the stored lower-case spelling, not
        // the DEV0.ICC of the device's report.
        EXPECT_EQ(Cell(page, kAvailable, 1, 0), u"dev0.icc");
        // Add one back, then add a new entry and rename the odd one.
        ASSERT_TRUE(ui::ClickRow(GetDlgItem(page, kAvailable), 0));
        ASSERT_TRUE(ui::Click(GetDlgItem(page, kAddSel)));
        ASSERT_TRUE(ui::Click(GetDlgItem(page, kNew)));
        ASSERT_TRUE(ui::Type(GetDlgItem(page, kFileName), u"MINE.ICC"));
        ASSERT_TRUE(ui::Type(GetDlgItem(page, kProfName), u"Mine"));
        // Selecting another row is possible because MINE.ICC is a valid name; from here on the
        // fields edit ODD, not the new entry.
        ASSERT_TRUE(ui::ClickRow(GetDlgItem(page, kDriver), 0));
        ASSERT_TRUE(ui::Type(GetDlgItem(page, kProfName), u"Odd one"));
        EXPECT_TRUE(Picture(frame, "profile_management_rgb"));
      },
      IDOK);
  EXPECT_EQ(result, 1);
  const auto rgb = Stored(kProfRgbSource);
  ASSERT_EQ(rgb.size(), 3u);
  EXPECT_EQ(Name(rgb[0].szDownloadName), u"ODD.ICC");
  EXPECT_EQ(Name(rgb[0].szProfileName), u"Odd one");
  // Renaming must change the name alone: the unlisted location and the colour space 10 stay with
  // ODD although it moved from row 1 to row 0.
  EXPECT_EQ(rgb[0].dwSrcType, 77u);
  EXPECT_EQ(rgb[0].dwColorSpace, 10u);
  EXPECT_EQ(Name(rgb[1].szDownloadName), u"DEV1.ICC");
  EXPECT_EQ(rgb[1].dwSrcType, kHdd);
  EXPECT_EQ(Name(rgb[2].szDownloadName), u"MINE.ICC");
  // An entry made with New carries location 0 and colour space 0, unlike the 6 that Profile gives
  // by default.
  EXPECT_EQ(rgb[2].dwSrcType, 0u);
  EXPECT_EQ(rgb[2].dwColorSpace, 0u);
  const auto dest = Stored(kProfDestination);
  ASSERT_EQ(dest.size(), 1u) << "lists not edited are written as they were";
  EXPECT_EQ(dest[0].dwColorSpace, 10u);
  // OK also brings the sheet's own list up to date, with the same three entries as the stored one.
  EXPECT_EQ(+sheet.work().profileLists.nSheet[kProfRgbSource], 3);  // packed: by value
}

// One stored entry and two device profiles make three rows after Add All. Tab 2 works on the
// destination list, with PRESS.ICC available, and going back to tab 0 must show the three rows
// again without a new acquisition undoing them.
TEST_F(Management, TabsKeepTheirEditsAndCancelKeepsEverything) {
  Store(kProfRgbSource, {Profile(u"A.ICC", u"A", kHdd)});
  // A value other than the default makes both steps visible: the open dialog has reset it to 0,
  // and Cancel must bring back kMemory.
  sheet.settings().dwProfSrcType = kMemory;  // the defaults say This Computer
  Run(
      [&](HWND frame, HWND page) {
        EXPECT_EQ(sheet.settings().dwProfSrcType, 0u);
        ASSERT_TRUE(ui::Click(GetDlgItem(page, kAddAll)));
        EXPECT_EQ(Rows(page, kDriver), 3);
        ASSERT_TRUE(ui::ClickTab(GetDlgItem(frame, kTab), 2));
        EXPECT_EQ(Rows(page, kDriver), 0);
        EXPECT_EQ(Cell(page, kAvailable, 0, 0), u"PRESS.ICC");
        ASSERT_TRUE(ui::Click(GetDlgItem(page, kAddAll)));
        ASSERT_TRUE(ui::ClickTab(GetDlgItem(frame, kTab), 0));
        EXPECT_EQ(Rows(page, kDriver), 3);
        EXPECT_EQ(Rows(page, kAvailable), 0);
      },
      IDCANCEL);
  EXPECT_EQ(Stored(kProfRgbSource).size(), 1u);
  EXPECT_EQ(Stored(kProfDestination).size(), 0u);
  EXPECT_EQ(sheet.settings().dwProfSrcType, kMemory);
}

// Takes blocks away while the dialog is open, to see how OK deals with each kind: a missing sheet
// block is made anew, a missing edit copy stops OK.
TEST_F(Management, OkMakesAMissingSheetBlockAndRefusesWithoutAnEditCopy) {
  Store(kProfDestination, {Profile(u"DEST.ICC", u"Dest", kMemory, 10)});
  ProfileListSlots& slots = sheet.work().profileLists;
  // The slots are packed: they are written and compared by value.
  auto dropSheet = [&](int kind) {
    // Pointer and count are cleared along with the block, so that nothing later frees or reads it
    // a second time.
    LocalFree(slots.pSheet[kind]);
    slots.pSheet[kind] = nullptr;
    slots.nSheet[kind] = 0;
  };
  auto dropEdit = [&](int kind) {
    LocalFree(slots.pEdit[kind]);
    slots.pEdit[kind] = nullptr;
    slots.nEdit[kind] = 0;
  };
  EXPECT_EQ(Run([&](HWND, HWND) { dropSheet(kProfSimulation); }, IDOK), 1);
  // The simulation list has no entries, yet OK must leave a block in its slot rather than null.
  ASSERT_NE(+slots.pSheet[kProfSimulation], nullptr);
  EXPECT_EQ(+slots.nSheet[kProfDestination], 1);

  // Without its edit copy OK keeps the dialog open; the script then
  // cancels it, and the stored list is still there.
  EXPECT_EQ(Run([&](HWND, HWND page) {
              dropEdit(kProfDestination);
              // Tab 2 shows the very list whose edit copy is gone, so the page has to cope with
              // drawing it before OK is pressed.
              ASSERT_TRUE(ui::ClickTab(GetDlgItem(GetParent(page), kTab), 2));
            }, IDOK), 2);
  EXPECT_EQ(Stored(kProfDestination).size(), 1u);
}

// Each column shows its whole title, with lists empty or with short names,
// and the location column holds every location a row can be given.
TEST_F(Management, ColumnsHoldTheirTitlesAndEveryLocation) {
  for (int device : {0, 2}) {
    SCOPED_TRACE(testing::Message() << device << " device profiles");
    g_deviceRgb = device;
    // Lists left from the first pass would hide the new device count, so they are dropped before
    // the dialog opens again.
    ProfList_FreeSheetLists(&sheet.work());
    Run(
        [&](HWND, HWND page) {
          auto width = [&](HWND list, const std::u16string& text) {
            return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
          };
          for (int id : {kAvailable, kDriver}) {
            HWND list = GetDlgItem(page, id);
            HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
            const int margin = static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
            for (int c = 0; c < 3; ++c) {
              WCHAR title[48] = {};
              HDITEMW item{};
              item.mask = HDI_TEXT | HDI_WIDTH;
              item.pszText = title;
              item.cchTextMax = 48;
              ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item)));
              // LVM_GETSTRINGWIDTHW measures the bare text, so the header's margin is taken off on
              // both sides: with a margin of 6, a column of 80 leaves 68 for the title.
              EXPECT_GE(item.cxy - 2 * margin, width(list, title)) << "list " << id << " column " << c;
            }
          }
          // A new row, moved through every location.
          HWND list = GetDlgItem(page, kDriver), locations = GetDlgItem(page, kLocation);
          ASSERT_TRUE(ui::Click(GetDlgItem(page, kNew)));
          // The new row is the last one, whichever number of rows the list had before.
          const int row = Rows(page, kDriver) - 1;
          const int count = static_cast<int>(SendMessageW(locations, CB_GETCOUNT, 0, 0));
          ASSERT_GE(count, 2);
          // The usable width is less than the column's: with a horizontal base unit of 8, 8 / 4 +
          // 2 = 4 pixels are taken off.
          const int room = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0)) -
                           LOWORD(GetDialogBaseUnits()) / 4 - 2;
          for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(ui::Pick(locations, i));
            const std::u16string shown = Cell(page, kDriver, row, 2);
            EXPECT_LE(width(list, shown), room) << vx::ToUtf8(shown);
          }
        },
        IDCANCEL);
  }
}

// The page's dialog texture comes from the system's theme module, only
// where the system has one.
std::vector<std::pair<HWND, DWORD>> g_textures;
// Has the signature of EnableThemeDialogTexture, since it is called through a pointer looked up by
// that name, and returns 0 for success.
HRESULT WINAPI RecordTexture(HWND window, DWORD flags) {
  g_textures.emplace_back(window, flags);
  return 0;
}

// The texture is expected on systems 10.0 and 5.1 but not on 5.0, and not on 10.0 when the module
// is absent. A missing module must not keep the dialog from opening and closing normally.
TEST_F(Management, ThemeTextureFromTheSystemsModuleWhenThere) {
  vx::RegisterStandInModule(u"uxtheme.dll", {{"EnableThemeDialogTexture", reinterpret_cast<void*>(&RecordTexture)}});
  struct Case {
    const char *major, *minor;
    bool absent;
    size_t calls;
  } cases[] = {{"10", "0", false, 1}, {"5", "1", false, 1}, {"5", "0", false, 0}, {"10", "0", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << (c.absent ? " without the module" : ""));
    vx::SetSysSetting("os.major", c.major);
    vx::SetSysSetting("os.minor", c.minor);
    vx::MarkModuleAbsent(u"uxtheme.dll", c.absent);
    g_textures.clear();
    // Only the handle's value is compared after the dialog has closed; the window itself is gone
    // by then.
    HWND shown = nullptr;
    EXPECT_EQ(Run([&](HWND, HWND page) { shown = page; }, IDCANCEL), 2);
    // An ASSERT, because the checks below index the first recorded call.
    ASSERT_EQ(g_textures.size(), c.calls);
    if (c.calls) {
      EXPECT_EQ(g_textures[0].first, shown);
      EXPECT_EQ(g_textures[0].second, 6u);
    }
  }
  // Module and system settings outlive the test, so they are put back for those that follow.
  vx::MarkModuleAbsent(u"uxtheme.dll", false);
  vx::UnregisterStandInModule(u"uxtheme.dll");
  vx::SetSysSetting("os.major", "");
  vx::SetSysSetting("os.minor", "");
}

}  // namespace

namespace {

// A profile row whose text is wider than its column ends in an ellipsis at
// the column's edge; a text that fits is drawn whole.
TEST(ProfileRows, TextsTooWideForTheirColumnEndInAnEllipsis) {
  // No dialog template brings the list view in here, so its window class has to be registered
  // first.
  InitCommonControls();
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_POPUP | LVS_REPORT | LVS_OWNERDRAWFIXED, 0, 0, 300, 80,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // Index 9 lies past the last column, so each one is appended. The columns then span 0 to 80, 80
  // to 130 and 130 to 250.
  for (int width : {80, 50, 120}) {
    column.cx = width;
    SendMessageW(list, LVM_INSERTCOLUMNW, 9, reinterpret_cast<LPARAM>(&column));
  }
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"dev0.icc");
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  item.iSubItem = 1;
  item.pszText = const_cast<LPWSTR>(u"Printer Hard Disk Profile");
  SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  item.iSubItem = 2;
  item.pszText = const_cast<LPWSTR>(u"Here");
  SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP surface = CreateCompatibleBitmap(screen, 300, 16);
  HGDIOBJ old = SelectObject(dc, surface);
  auto recorder = vx::gdi::StartRecording(dc);
  // The zeroed itemID stands for row 0, the only row. The drawing functions are called directly,
  // without a WM_DRAWITEM message.
  DRAWITEMSTRUCT row{};
  row.CtlType = ODT_LISTVIEW;
  row.hwndItem = list;
  row.hDC = dc;
  row.rcItem = RECT{0, 0, 300, 16};
  ProfPage_DrawSecondColumn(list, &row);
  ProfPage_DrawThirdColumn(list, &row);
  std::vector<std::u16string> texts;
  for (const vx::gdi::Call& c : recorder->calls)
    if (c.op == "DrawTextW") {
      // The recorded arguments used are the rectangle's left edge (0), its right edge (2) and the
      // format flags (4).
      ASSERT_GE(c.args.size(), 5u);
      EXPECT_TRUE(c.args[4] & DT_END_ELLIPSIS) << vx::ToUtf8(c.text);
      EXPECT_GE(c.args[0], 80) << "inside its own column";
      // The third column ends at 80 + 50 + 120 = 250, the second at 80 + 50 = 130.
      EXPECT_LE(c.args[2], c.text == u"Here" ? 250 : 130);
      texts.push_back(c.text);
    }
  // The full texts are handed over, in drawing order; shortening is left to DrawTextW, which with
  // DT_END_ELLIPSIS cuts only a text that does not fit.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Printer Hard Disk Profile", u"Here"}));
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DestroyWindow(list);
}

}  // namespace

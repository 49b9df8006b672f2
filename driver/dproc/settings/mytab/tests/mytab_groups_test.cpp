// The groups My Tab offers, the arrangement commands of its menu, the
// menu on a page and the stored arrangement.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcap/tests/devcap_fixture.h"
#include "mytab/mytab_groups.h"
#include "mytab/mytab_menu.h"
#include "mytab/mytab_store.h"
#include "records/sheet_state.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "text_blocks/text_block.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "../../../../../platform/user/tests/dlg_builder.h"

namespace {

using Arrangement = std::vector<int32_t>;

// Runs one command on a copy of the list. By default three zero entries are added as spare room;
// `room` sets the exact number of entries instead. Trailing zeros are stripped, so expected lists
// are written without an end mark.
Arrangement Apply(Arrangement a, int command, int32_t key, size_t room = 0) {
  a.resize(room ? room : a.size() + 3, 0);
  MyTab_ApplyCommand(a.data(), a.size(), command, key);
  while (!a.empty() && a.back() == 0) a.pop_back();
  return a;
}

TEST(MyTabArrangement, MenuCommands) {
  // Left column 1063 and 1001, right column 1026 and 1208. The commands are 902 to the left
  // column, 903 to the right, 904 up, 905 down and 906 delete; up and down stay within a column.
  const Arrangement start = {1063, 1001, -1, 1026, 1208};
  struct Case {
    const char* what;
    int command;
    int32_t key;
    Arrangement want;
  } cases[] = {
      {"left, already left: unchanged", 902, 1001, start},
      {"left, from the right: to the end of the left column", 902, 1208, {1063, 1001, 1208, -1, 1026}},
      {"right, new: to the end of the right column", 903, 1164, {1063, 1001, -1, 1026, 1208, 1164}},
      {"right, from the left", 903, 1063, {1001, -1, 1026, 1208, 1063}},
      {"up, first of the right column: unchanged", 904, 1026, start},
      {"up, first of all: unchanged", 904, 1063, start},
      {"up", 904, 1208, {1063, 1001, -1, 1208, 1026}},
      {"down, last of the left column: unchanged", 905, 1001, start},
      {"down, last of all: unchanged", 905, 1208, start},
      {"down", 905, 1063, {1001, 1063, -1, 1026, 1208}},
      {"delete", 906, 1001, {1063, -1, 1026, 1208}},
      {"delete, absent: unchanged", 906, 2338, start},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(start, c.command, c.key), c.want) << c.what;
  // A list without its column mark gets one when a group is added.
  EXPECT_EQ(Apply({1063}, 903, 1001), (Arrangement{1063, -1, 1001}));
  // The mark is added behind a left key, not before it, so the new group counts as left.
  EXPECT_EQ(Apply({}, 902, 1001), (Arrangement{1001, -1}));
  // No room for another group: nothing is written past the end.
  EXPECT_EQ(Apply({1063, -1}, 903, 1001, 3), (Arrangement{1063, -1}));
}

TEST(MyTabArrangement, StoredListsAreCutToTheRoom) {
  // The 777 stands behind the end mark and must not be copied.
  const int32_t stored[] = {1063, 1001, -1, 1026, 1208, 0, 777};
  int32_t out[4];
  // Room for four entries holds three stored ones and the end mark, which the returned count
  // includes.
  EXPECT_EQ(MyTab_CopyArrangement(out, 4, stored, 7), 4u);
  EXPECT_EQ((Arrangement(out, out + 4)), (Arrangement{1063, 1001, -1, 0}));
  int32_t roomy[10];
  // Five entries and the end mark; the copy stops at the stored 0 although seven entries were
  // offered.
  EXPECT_EQ(MyTab_CopyArrangement(roomy, 10, stored, 7), 6u);
  EXPECT_EQ(roomy[5], 0);
  EXPECT_EQ(MyTab_CopyArrangement(roomy, 10, stored, 2), 3u) << "a short value without its end mark";
  EXPECT_EQ(roomy[2], 0);
}

// Puts a zeroed capability record into the static model context, so each test switches on just the
// features it names. The context outlives the fixture, which is why TearDown must put the saved
// pointer back before cap_ is destroyed.
class MyTabModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = Ctx_Static();
    saved_ = ctx_->devCap;
    ctx_->devCap = &cap_;
  }
  void TearDown() override { ctx_->devCap = saved_; }
  vx::test::TempSysRoot root_;
  ModelContext* ctx_ = nullptr;
  CmnDevCap* saved_ = nullptr;
  CmnDevCap cap_{};
};

TEST_F(MyTabModel, GroupsOfferedByTheirKeyControl) {
  cap_.nCapCopyProtect = 0;             // no copy protect: group 1164 goes
  cap_.bCapHeaderFooterNumber_Num = 1;  // numbering: group 2338 stays
  cap_.bCapOverlay = 1;
  cap_.nCapOverlay_DlgType = 1;
  std::vector<int32_t> table(kMyTabEligibleEntries);
  int ids = 0, pages = 0;
  // No page context is needed, as the filter works from the model's capabilities.
  MyTab_FilterTable(nullptr, table.data(), &ids, &pages);
  EXPECT_EQ(table[0], 100);
  EXPECT_GT(pages, 4);
  EXPECT_EQ(MyTab_FindGroupKey(table.data(), 1164), 0);
  EXPECT_EQ(MyTab_FindGroupKey(table.data(), 2191), 0) << "a companion of a group the model lacks";
  // Any control of a group leads to the group's key: 2339 belongs to 2338, and 1020 to 1063.
  EXPECT_EQ(MyTab_FindGroupKey(table.data(), 2339), 2338);
  EXPECT_EQ(MyTab_FindGroupKey(table.data(), 1063), 1063);
  EXPECT_EQ(MyTab_FindGroupKey(table.data(), 1020), 1063);
  EXPECT_EQ(MyTab_FindGroupKey(table.data(), 104), 0) << "a page key is no control";
  EXPECT_EQ(MyTab_FindGroupKey(table.data(), 9999), 0);
  // Every id is counted; 1326 and 3106 stand in two groups of page 104.
  int count = 0;
  // Counts the positive entries other than the page keys listed here; negative entries are left
  // out, and the first 0 ends the table. A new page key in the table has to be added to this list
  // too.
  for (size_t i = 0; table[i]; ++i) count += table[i] > 0 && table[i] != 100 && table[i] != 101 &&
                                           table[i] != 110 && table[i] != 113 && table[i] != 104 &&
                                           table[i] != 105 && table[i] != 187;
  EXPECT_EQ(count, ids);
  EXPECT_EQ(MyTab_FindPageIndex(104), 5);
  EXPECT_EQ(MyTab_FindPageIndex(800), -1);
}

TEST_F(MyTabModel, DefaultArrangementFromTheModel) {
  // The left column grows from {1063} to {1063, 1001}, and position 0 then puts 1005 in front.
  // Keywords match without regard to case, other keywords such as Staple are passed over, and
  // MyTab_RightX, which has no number, adds nothing. On the right, 1301 with its negative position
  // follows 1208, and 2338 comes last.
  auto m = devcap_test::Build(devcap_test::FeatureNode({{"MyTab_Left1", "1063"},
                                                        {"Staple", "Enable"},
                                                        {"mytab_left2", "1001"},
                                                        {"MyTab_Left0", "1005"},
                                                        {"MyTab_Right1", "1208"},
                                                        {"MyTab_RightX", "1"},
                                                        {"MyTab_Right-4", "1301"},
                                                        {"MyTab_Right2", "2338"}}));
  int32_t out[10] = {};
  ASSERT_TRUE(MyTab_DefaultArrangementFrom(m->file, out, 10));
  // A position among the keys placed so far goes in there; a negative one
  // goes at the end.
  EXPECT_EQ((Arrangement(out, out + 8)), (Arrangement{1005, 1063, 1001, -1, 1208, 1301, 2338, 0}));
  auto none = devcap_test::Build(devcap_test::FeatureNode({{"Staple", "Enable"}}));
  // Without any arrangement keyword the caller's list must stay as it was.
  int32_t kept[3] = {5, -1, 0};
  EXPECT_FALSE(MyTab_DefaultArrangementFrom(none->file, kept, 3));
  EXPECT_EQ(kept[0], 5);
}

// Handles no message, so the dialog keeps its default behaviour and the tests call the My Tab
// functions themselves.
INT_PTR CALLBACK PageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A document sheet's page with My Tab shown: the menu on a group, the
// arrangement it stores and the access rules that allow it.
class MyTabMenu : public MyTabModel {
 protected:
  // Builds the whole chain the menu code follows: window, page context, sheet state, block. The
  // capabilities must be set before the eligible table is built, because the table is filtered by
  // them.
  void SetUp() override {
    MyTabModel::SetUp();
    vx::ui::ResetScript();
    // The test run must set this variable to the directory that holds the dialog module.
    const char* dir = std::getenv("VX_MODULE_DIR");
    ASSERT_NE(dir, nullptr);
    dialogs_ = LoadLibraryW(vx::WindowsPath(std::string(dir) + "/VORDEX_S.DLL").c_str());
    ASSERT_NE(dialogs_, nullptr);
    Module_SetDialogResModule(dialogs_);
    vx::test::AddTestDriver(root_.path() + "/drv", u"VX Test");
    printer_ = vx::test::AddTestPrinter(u"Office", u"VX Test");
    // 14 bytes are the six characters and the terminator, two bytes each. The name is part of the
    // user key path under which the arrangement is stored.
    std::memcpy(ctx_->vendorKeyName, u"Vordex", 14);
    cap_.nCapCopyProtect = 1;
    cap_.bCapDateTimePage = 1;
    // Open mode 1 with edit mode 1 lets the administrator edit, so the menu is shown unless a test
    // changes these.
    cap_.byCapMyTab_Open = 1;
    cap_.byCapMyTab_Edit = 1;
    state_->wMarker = kSheetMarkerDocument;
    state_->hPrinter = printer_;
    state_->sheetArea.workArea.bMyTabShown = 1;
    state_->sheetArea.workArea.pMyTabBlock = &block_;
    context_.lParam = reinterpret_cast<LPARAM>(state_.get());
    vx::test::DlgBuilder d(WS_POPUP, 200, 120, u"Stamp");
    // 1164 and 2191 belong to one group and 2113 is the key of another; 9000 belongs to none and
    // must get no menu.
    d.Button(1164, BS_AUTOCHECKBOX, 5, 5, 80, 10, u"Copy Protect");
    d.Static(2191, SS_LEFT, 90, 5, 10, 10, u"");
    d.Button(2113, BS_AUTOCHECKBOX, 5, 30, 80, 10, u"Date");
    d.Button(9000, BS_AUTOCHECKBOX, 5, 60, 80, 10, u"Other");
    tmpl_ = d.Build();
    page_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl_), nullptr, PageProc, 0);
    ASSERT_NE(page_, nullptr);
    // MyTab_ShowContextMenu is given only the window and the control, so the page's context has to
    // be reachable from the window.
    SetWindowLongPtrW(page_, DWLP_USER, reinterpret_cast<LONG_PTR>(&context_));
    MyTab_BuildEligibleTable(&context_, nullptr);
    const void *eligible = block_.pEligible;  // the block is packed: compare a copy
    ASSERT_NE(eligible, nullptr);
  }
  void TearDown() override {
    // Comes before the window is destroyed, since the call still takes the page handle.
    MyTab_UnregisterPageControls(page_, &context_, 104);
    if (page_) DestroyWindow(page_);
    // The block is a member of the fixture, but the memory it points to is global memory filled
    // during a test; pointers a test never filled are still null.
    for (void* p : {static_cast<void*>(block_.pEligible), static_cast<void*>(block_.pArrangement), block_.pTemplates,
                    block_.pPageList, static_cast<void*>(block_.pAccess)})
      if (p) GlobalFree(p);
    // The registered module is cleared before the library is unloaded, so no stale handle stays
    // behind for the next test.
    Module_SetDialogResModule(nullptr);
    if (dialogs_) FreeLibrary(dialogs_);
    if (printer_) ClosePrinter(printer_);
    vx::ui::ResetScript();
    MyTabModel::TearDown();
  }
  // The user's stored entries as they are, end mark included, so expected lists here end with 0.
  // An empty list means that nothing is stored.
  Arrangement Stored() {
    DWORD size = 0;
    int32_t* list = MyTab_ReadUserData(printer_, &size, kMyTabData);
    Arrangement a = list ? Arrangement(list, list + size / 4) : Arrangement{};
    MyTab_FreeList(list);
    return a;
  }
  // The middle of a control in screen coordinates, packed the way WM_CONTEXTMENU passes a point.
  LPARAM ScreenPointOf(int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(page_, id), &r);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  HMODULE dialogs_ = nullptr;
  HANDLE printer_ = nullptr;
  MyTabBlock block_{};
  std::unique_ptr<SheetState> state_ = std::make_unique<SheetState>();
  PageContext context_{};
  const void* tmpl_ = nullptr;
  HWND page_ = nullptr;
};

TEST_F(MyTabMenu, AddsMovesAndDeletesGroupsAndStoresThem) {
  MyTab_RegisterPageControls(page_, &context_, 104);
  // A click on the icon place beside the check box offers the whole group;
  // on an ordinary page only the two add items.
  vx::ui::AnswerMenu(902);
  // The page itself is passed as the control, so the group has to be found from the point.
  EXPECT_EQ(MyTab_OnContextMenu(page_, 104, page_, ScreenPointOf(2191)), 1);
  ASSERT_EQ(vx::ui::Menus().size(), 1u);
  const auto& items = vx::ui::Menus()[0].items;
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const std::string& s) { return s.find("904") != std::string::npos; }), 0);
  EXPECT_NE(std::find_if(items.begin(), items.end(), [](const std::string& s) { return s.find("902") != std::string::npos; }), items.end());
  // The key of the group is stored, not the id 2191 that was clicked, and the column mark is added
  // with it.
  EXPECT_EQ(Stored(), (Arrangement{1164, -1, 0}));
  EXPECT_TRUE(block_.dwFlags & kMyTabRebuild);

  vx::ui::AnswerMenu(903);
  EXPECT_EQ(MyTab_ShowContextMenu(page_, GetDlgItem(page_, 2113), -1), 1);
  EXPECT_EQ(Stored(), (Arrangement{1164, -1, 2113, 0}));
  // Inside My Tab the move and delete items are there too.
  block_.dwMarker = kMyTabMarker;
  vx::ui::AnswerMenu(906);
  EXPECT_EQ(MyTab_ShowContextMenu(page_, GetDlgItem(page_, 1164), -1), 1);
  // Deleting the only left group keeps the column mark, so 2113 stays in the right column.
  EXPECT_EQ(Stored(), (Arrangement{-1, 2113, 0}));
  // A control of no group, and a dismissed menu.
  EXPECT_EQ(MyTab_ShowContextMenu(page_, GetDlgItem(page_, 9000), -1), 0);
  vx::ui::AnswerMenu(0);
  // Still 1 although nothing was chosen: the result says that the menu was shown, not that a
  // command ran.
  EXPECT_EQ(MyTab_ShowContextMenu(page_, GetDlgItem(page_, 2113), -1), 1);
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
}

TEST_F(MyTabMenu, AccessModesDecideWhetherTheMenuIsShown) {
  // The printer is local and opens for administration: the administrator's
  // modes apply.
  struct Case {
    // Open 0 never shows the menu. Open 1 needs edit 1 or 2, open 2 needs edit 2, and open 3 shows
    // it even with edit 0.
    BYTE open, edit;
    bool shown;
  } cases[] = {{0, 0, false}, {0, 2, false}, {1, 0, false}, {1, 1, true}, {1, 2, true},
               {2, 1, false}, {2, 2, true},  {3, 0, true}};
  for (const Case& c : cases) {
    cap_.byCapMyTab_Open = c.open;
    cap_.byCapMyTab_Edit = c.edit;
    // The access bytes are computed once per block. Without dropping them, each case would be
    // answered with the modes of the first.
    if (block_.pAccess) GlobalFree(block_.pAccess), block_.pAccess = nullptr;
    // The 9s make a byte that the call did not fill stand out.
    BYTE access[3] = {9, 9, 9};
    MyTab_GetAccessMode(&context_, access, 3);
    EXPECT_EQ(access[0], c.open);
    EXPECT_EQ(access[2], 0) << "administrator";
    EXPECT_EQ(MyTab_CanEdit(&context_), c.shown) << int(c.open) << "/" << int(c.edit);
    // Clears the recorded menus and any answer left by a case that showed none, so the count below
    // belongs to this case alone.
    vx::ui::ResetScript();
    vx::ui::AnswerMenu(0);
    EXPECT_EQ(MyTab_ShowContextMenu(page_, GetDlgItem(page_, 1164), -1), c.shown ? 1 : 0);
    EXPECT_EQ(vx::ui::Menus().size(), c.shown ? 1u : 0u);
  }
}

TEST_F(MyTabMenu, ArrangementLoadsStoredDefaultAndCutsOversizedLists) {
  // Nothing stored: the model's default, from the model database beside the
  // dialog resource module (the sample series names two groups on the left
  // and one on the right).
  MyTab_LoadArrangement(&context_);
  EXPECT_EQ((Arrangement(block_.pArrangement, block_.pArrangement + 5)), (Arrangement{1063, 1001, -1, 1208, 0}));
  // With the end mark this makes 501 entries, or 2004 bytes, more than the block's list can hold.
  std::vector<int32_t> big(500, 1164);
  big.push_back(0);
  MyTab_WriteUserData(printer_, big.data(), static_cast<DWORD>(big.size() * 4), kMyTabData);
  MyTab_LoadArrangement(&context_);
  // The room is taken from the allocation itself, so the test does not depend on a fixed capacity.
  const size_t room = GlobalSize(block_.pArrangement) / 4;
  ASSERT_LT(room, big.size());
  // The last place is kept for the end mark, and the place before it still holds a group.
  EXPECT_EQ(block_.pArrangement[room - 1], 0);
  EXPECT_EQ(block_.pArrangement[room - 2], 1164);
  MyTab_SaveArrangement(&context_);
  // Saving writes the list as it was cut, end mark included, so the oversized value is replaced.
  EXPECT_EQ(Stored().size(), room);
}

// A stored arrangement without its end mark, of a size that is no multiple
// of four: loading and exporting take the whole entries inside the value;
// the cut entry's bytes (not 0) are never read as one more group.
TEST_F(MyTabMenu, UnendedArrangementsOfOddSizeAreReadInsideTheValue) {
  // Without management the export returns 1 but writes nothing, and the checks on the file would
  // fail.
  cap_.bCapMyTab_Management = 1;
  const std::string ini = root_.path() + "/mytab.ini";
  const std::u16string file = vx::WindowsPath(ini);
  // Reads a column back as the import does, up to the first missing number, but without using the
  // code under test.
  auto column = [&](const char* prefix) {
    std::vector<int32_t> keys;
    for (int n = 1; n < 10; ++n) {
      char name[32];
      snprintf(name, sizeof name, "%s%.2d", prefix, n);
      const std::u16string key(name, name + strlen(name));
      const int32_t v = static_cast<int32_t>(GetPrivateProfileIntW(u"MyTab_Arrangement", key.c_str(), 0, file.c_str()));
      if (v == 0) break;
      keys.push_back(v);
    }
    return keys;
  };
  struct Case {
    Arrangement entries;
    size_t cut;  // bytes of a cut entry after them
    Arrangement left, right;
  } cases[] = {
      {{1164}, 3, {1164}, {}},
      {{1164, -1, 2113}, 1, {1164}, {2113}},
      {{2113, -1}, 2, {2113}, {}},
      {{}, 3, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.entries));
    // The case {1164} with a cut of 3 makes 7 bytes. The filler is 0x7F, so a cut entry padded
    // with a zero byte would read as 8355711 and show up as a group.
    std::vector<uint8_t> value(c.entries.size() * 4 + c.cut, 0x7F);
    // An empty vector may hand out a null pointer, which memcpy must not be given.
    if (!c.entries.empty()) std::memcpy(value.data(), c.entries.data(), c.entries.size() * 4);
    ASSERT_TRUE(MyTab_WriteUserData(printer_, value.data(), static_cast<DWORD>(value.size()), kMyTabData));

    MyTab_LoadArrangement(&context_);
    // The end mark is expected directly behind the last whole entry.
    Arrangement loaded = c.entries;
    loaded.push_back(0);
    EXPECT_EQ(Arrangement(block_.pArrangement, block_.pArrangement + loaded.size()), loaded);

    // Starts each case without a file, so keys left by an earlier case cannot satisfy the checks.
    std::remove(ini.c_str());
    // MT_MngShare stays 0, so the export reads the user's value that was just written.
    DevOption dev{};
    dev.MT_MngOpen = 1;
    ASSERT_EQ(MyTab_ExportSettings(printer_, u"Office", file.c_str(), &dev), 1);
    // Stays 1 even for the case with no whole entry, because a value is stored; only its columns
    // are empty.
    EXPECT_EQ(GetPrivateProfileIntW(u"MyTab_Arrangement", u"Is_MyTab_Arrangement", 0, file.c_str()), 1u);
    EXPECT_EQ(column("MyTab_Left"), c.left);
    EXPECT_EQ(column("MyTab_Right"), c.right);
  }
}

TEST_F(MyTabMenu, ChangesAreReportedThroughMyTabWhileItIsActive) {
  EXPECT_EQ(MyTab_SetModified(page_, &context_, 1), 1);
  EXPECT_EQ(block_.bModified, 1);
  // A context without a sheet state has no block, so nothing is set and the result is 0.
  PageContext none{};
  EXPECT_EQ(MyTab_SetModified(page_, &none, 1), 0);
  // Without a parent the notice goes nowhere and nothing breaks.
  EXPECT_EQ(Page_NotifyChanged(page_, &context_), 0);
}

}  // namespace

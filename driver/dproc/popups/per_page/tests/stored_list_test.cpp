// Per Page Setting over a list the printer keeps, on each sample model as
// the model gives it (no switch set by the test): the cells the list view
// draws for the stored entries, as a person reads them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "page_framework/page_framework.h"
#include "page_hooks/page_hooks.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_setting.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

constexpr int kListView = 1539;

// The texts a row draws, cell by cell, as its owner draws it whole.
std::vector<std::u16string> DrawnRow(HWND dialog, int row) {
  HWND list = GetDlgItem(dialog, kListView);
  HDC dc = GetDC(list);
  auto recorder = vx::gdi::StartRecording(dc);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_LISTVIEW;
  item.CtlID = kListView;
  item.itemID = UINT(row);
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = list;
  item.hDC = dc;
  RECT bounds{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&bounds));
  item.rcItem = bounds;
  SendMessageW(dialog, WM_DRAWITEM, kListView, reinterpret_cast<LPARAM>(&item));
  std::vector<std::u16string> cells;
  for (const vx::gdi::Call &c : recorder->calls)
    if (c.op == "DrawTextW") cells.push_back(c.text);
  vx::gdi::SetRecorder(dc, nullptr);
  ReleaseDC(list, dc);
  return cells;
}

std::vector<std::u16string> Titles(HWND dialog) {
  HWND list = GetDlgItem(dialog, kListView);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int n = header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  std::vector<std::u16string> titles;
  for (int c = 0; c < n; ++c) {
    WCHAR text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 64;
    SendMessageW(list, LVM_GETCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&column));
    titles.push_back(text);
  }
  return titles;
}

class StoredPerPageList : public ::testing::TestWithParam<const char16_t *> {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select(GetParam()));
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    PerPagePopups_Install();
    PageHooks_Install();
    OEMDEV &job = *Sheet_GetPrivateDevMode(&sheet_.context);
    job.CoverMFP.bUsePerPageSet = 1;
    job.CoverMFP.nPerPageList = 1;
  }
  void TearDown() override {
    Popup_SetSlot(kSlotPerPageSetting, nullptr);
    PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
    // The work area is packed: its list slots are read and written by copy.
    char *slots = reinterpret_cast<char *>(work) + offsetof(PageWorkArea, apPerPageList);
    for (size_t i = 0; i < sizeof(work->apPerPageList) / sizeof(void *); ++i) {
      void *list = nullptr;
      std::memcpy(&list, slots + i * sizeof list, sizeof list);
      PerPageList_Free(static_cast<PerPageList *>(list));
      list = nullptr;
      std::memcpy(slots + i * sizeof list, &list, sizeof list);
    }
    vx::ui::ResetScript();
  }
  // The list as the printer keeps it: read back from its key, entries made
  // from the model's new entry.
  void Store(const std::vector<PerPageEntry> &entries) {
    PerPageList list{};
    for (const PerPageEntry &e : entries) ASSERT_TRUE(PerPageList_Append(&list, reinterpret_cast<const BYTE *>(&e)));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VxStoredListTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_TRUE(PerPageList_WriteKey(key, &list));
    std::free(list.entries);
    Sheet_GetWorkArea(&sheet_.context)->apPerPageList[0] = PerPageList_ReadKey(key);
    RegCloseKey(key);
  }
  static PerPageEntry NewEntry(const char16_t *pages) {
    PerPageEntry e{};
    std::memcpy(&e, Ctx_Current()->defaultPerPageEntry, sizeof e);
    for (size_t i = 0; pages[i] && i < kPageNumberChars; ++i) e.szPageNumber[i] = pages[i];
    return e;
  }
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return PerPageSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  std::string Name() const {
    std::string name;
    for (const char16_t *p = GetParam(); *p; ++p) name += char(*p == u'-' ? '_' : *p);
    return name;
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

// Every offered column of a stored entry names its value, the staple as
// much as the others; a page on tab paper says so in a column of its own.
TEST_P(StoredPerPageList, EveryCellOfAStoredEntryNamesItsValue) {
  PerPageEntry plain = NewEntry(u"2");
  PerPageEntry tab = NewEntry(u"5");
  tab.fgUseTabPaper = 1;
  const char16_t caption[] = u"Results";
  std::memcpy(tab.tabText.szText, caption, sizeof caption);
  Store({plain, tab});
  std::vector<std::u16string> titles;
  std::vector<std::vector<std::u16string>> rows;
  EXPECT_EQ(Open({vx::ui::Do([&](HWND d) {
                    titles = Titles(d);
                    for (int row = 1; row <= 2; ++row) rows.push_back(DrawnRow(d, row));
                    std::filesystem::create_directories("pictures");
                    EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/per_page_stored_" + Name() + ".png"));
                  }),
                  vx::ui::Press(IDCANCEL)}),
            IDCANCEL);
  ASSERT_EQ(rows.size(), 2u);
  for (size_t r = 0; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), titles.size()) << "row " << r + 1;
    for (size_t c = 0; c < titles.size(); ++c) {
      const std::u16string &t = titles[c];
      // The caption and its position belong to tab entries only.
      if (r == 0 && (t == u"Caption" || t == u"Position")) continue;
      EXPECT_FALSE(rows[r][c].empty()) << "row " << r + 1 << ", column " << std::string(t.begin(), t.end());
    }
  }
  // The job prints page 5 on tab paper: the list shows it.
  const auto tabColumn = std::find(titles.begin(), titles.end(), u"Tab Paper");
  ASSERT_NE(tabColumn, titles.end());
  EXPECT_EQ(rows[1][size_t(tabColumn - titles.begin())], u"On");
  EXPECT_EQ(rows[0][size_t(tabColumn - titles.begin())], u"Off");
}

INSTANTIATE_TEST_SUITE_P(SampleModels, StoredPerPageList, ::testing::Values(u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"));

}  // namespace

// The device overlay file order and the file list over a sheet of a sample
// printer: the stored order and what is not taken as one, the name combo's
// order, the list's three-state column sort with its header arrows, OK's
// stored order and returned number, and Cancel.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "composition/device_overlays.h"
#include "context/model_context.h"
#include "device_overlays/device_overlay_popups.h"
#include "device_overlays/file_order.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "sheet/sheet.h"
#include "user_helpers/user_helpers.h"
#include "vx/gdi_surface.h"
#include "vx/security.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;
using ui::Do;
using ui::Press;

constexpr int kList = 3143;

// Leaves its arguments alone and reports completion at once, so a run of the constraint engine
// during these tests changes no setting.
unsigned WINAPI Engine(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

// The numbers 1 to 100 in order: index i holds i + 1, so overlay 5 sits at row 4.
std::vector<int> Identity() {
  std::vector<int> v(100);
  std::iota(v.begin(), v.end(), 1);
  return v;
}

// Index i holds 100 - i, so 100 comes first and 1 last. No shorter check than a full comparison is
// needed to tell it from the identity order.
std::vector<int> Reversed() {
  std::vector<int> v = Identity();
  std::reverse(v.begin(), v.end());
  return v;
}

// Overlay numbers in display order, from row 0 down. They come from DevOvl_GetRowNumber, so the
// result does not depend on how the cells format their text.
std::vector<int> Rows(HWND dialog) {
  HWND list = GetDlgItem(dialog, kList);
  std::vector<int> rows;
  const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) rows.push_back(DevOvl_GetRowNumber(list, i));
  return rows;
}

// A click on column `c`'s header.
void ClickColumn(HWND dialog, int c) {
  HWND list = GetDlgItem(dialog, kList);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // Starts two pixels in and adds the widths of the columns to the left, which lands just inside
  // column `c`. With widths 40 and 90 before it, column 2 would be hit at x = 132.
  int x = 2;
  for (int i = 0; i < c; ++i) x += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
  // Button down and up go to the same point, so the header sees a click and not a drag.
  SendMessageW(header, WM_LBUTTONDOWN, 1, MAKELPARAM(x, 4));
  SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(x, 4));
}

// The header arrow of each column: -1 none, else its image (0 up, 1 down).
std::vector<int> Arrows(HWND dialog) {
  HWND header = reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, kList, LVM_GETHEADER, 0, 0));
  std::vector<int> arrows;
  // The column count is fixed at seven here and in the vectors the tests compare with; a change to
  // the list's columns has to reach both.
  for (int c = 0; c < 7; ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
    // Both flags must be set. The image index alone cannot tell, because the item starts zeroed
    // and an untouched 0 would read as the up arrow.
    const bool shown = (item.fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT)) == (HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    arrows.push_back(shown ? item.iImage : -1);
  }
  return arrows;
}

// Makes `rows` the whole selection. They are display positions, not overlay numbers, so what they
// pick depends on the current sort.
void Select(HWND dialog, std::initializer_list<int> rows) {
  HWND list = GetDlgItem(dialog, kList);
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED;
  // Item index -1 addresses all rows at once; with an empty state under the selected mask this
  // clears the selection the dialog opened with.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  for (int r : rows) {
    LVITEMW on{};
    on.stateMask = on.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, r, reinterpret_cast<LPARAM>(&on));
  }
}

// Counts the calls of FailingAllocator. It outlives a test, so a test that reads it sets it to 0
// first.
int g_allocations = 0;
void *FailingAllocator(size_t) {
  ++g_allocations;
  return nullptr;
}

// Runs the list dialog over a sample printer's sheet with four overlays marked as reported and
// number 5 preselected. Dialogs are driven by scripted steps, and the tests look at the list, the
// work area and the registry value.
class DevOvlFileList : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(sample_.Select(u"VX-C4030"));
    // Needs the printer that the selection above has set up; the work area used further down
    // belongs to this sheet's context.
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    DeviceOverlayPopups_Install();
    Page_SetConstraintRunner(Engine);
    WCHAR base[kPrinterUserKeyChars];
    ASSERT_TRUE(Cmn_BuildPrinterUserKey(sample_.printer, Ctx_Current()->vendorKeyName, base, kPrinterUserKeyChars));
    // The key under HKEY_CURRENT_USER that holds the "Order" value. StoreRaw writes there
    // directly, and the round-trip test reads there what DevOvl_WriteFileOrder stored.
    key_ = std::u16string(base) + u"\\DevOvlDevFile";
    // What the page found on the device: overlays 3, 7, 12 and 40 with their
    // names and dates; the others keep the model's names.
    PageWorkArea *w = work();
    // Comes before the names and dates are filled in: it readies the table they are copied into,
    // and TearDown releases the names again.
    WO_ResetDeviceOverlayTable(nullptr, &sheet_.context);
    // The unary plus makes a temporary copy of the field, so gtest's reference parameters bind to
    // that and not to the field in the record. The other checks on record fields do the same.
    ASSERT_NE(+w->pDevOvlNames, nullptr);
    struct Reported {
      int n;
      const char16_t *name, *date;
    } reported[] = {{3, u"*Letterhead", u"2026/3/1"},
                    {7, u"*Invoice", u"2026/1/9"},
                    {12, u"*Invoice", u"2025/12/24"},
                    {40, u"*Memo", u"2026/1/9"}};
    for (const Reported &r : reported) {
      std::u16string name(r.name), date(r.date);
      // Row n - 1 belongs to overlay n. The length counts two bytes a character plus the
      // terminator: "*Memo" has 5 characters, so 12 bytes are copied.
      std::memcpy(w->pDevOvlNames[r.n - 1], name.c_str(), (name.size() + 1) * 2);
      std::memcpy(w->devOvlRows[r.n - 1].szDate, date.c_str(), (date.size() + 1) * 2);
      w->devOvlRows[r.n - 1].bPresent = 1;
    }
    // The number the list should open on; in the identity order that is row 4.
    w->nDevOvlSelectedNo = 5;
  }
  // A leftover scripted answer means a dialog the test expected never opened, so it counts as a
  // failure. The allocator, the runner and the popup slot are set through free functions, not held
  // by the fixture, and are put back for the next test.
  void TearDown() override {
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    DevOvlDevFile_SetPositionAllocator(nullptr);
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotDevOvlDevFile, nullptr);
    if (PageWorkArea *w = work()) WO_ReleaseDeviceOverlayNames(w);
    ui::ResetScript();
  }
  PageWorkArea *work() { return Sheet_GetWorkArea(&sheet_.context); }
  // The steps are queued before the dialog opens, because the open call returns only with the
  // dialog's result and leaves no later chance to drive it.
  int Open(std::vector<ui::Step> steps) {
    ui::AnswerDialog(std::move(steps));
    return DevOvlDevFileDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  // Stores raw bytes as the "Order" value.
  void StoreRaw(const void *data, DWORD size, DWORD type = REG_BINARY) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Order", 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // An empty vector means that no valid order was read. That keeps "nothing stored" apart from a
  // stored identity order, which DevOvl_EffectiveOrder would make look alike.
  std::vector<int> Stored() {
    uint32_t order[100];
    if (!DevOvl_ReadFileOrder(&sheet_.context, order)) return {};
    return std::vector<int>(order, order + 100);
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  std::u16string key_;
};

TEST_F(DevOvlFileList, StoredOrderRoundTripsAndOnlyAPermutationCounts) {
  uint32_t order[100];
  EXPECT_EQ(DevOvl_ReadFileOrder(&sheet_.context, order), 0);  // nothing stored yet
  // The read reports failure while this call falls back to the identity order, so callers that
  // only need some order need not check.
  DevOvl_EffectiveOrder(&sheet_.context, order);
  EXPECT_EQ(std::vector<int>(order, order + 100), Identity());
  EXPECT_EQ(DevOvl_ReadFileOrder(&sheet_.context, nullptr), 0);
  EXPECT_EQ(DevOvl_WriteFileOrder(&sheet_.context, nullptr), 0);

  const std::vector<int> reversed = Reversed();
  for (int i = 0; i < 100; ++i) order[i] = static_cast<uint32_t>(reversed[static_cast<size_t>(i)]);
  ASSERT_EQ(DevOvl_WriteFileOrder(&sheet_.context, order), 1);
  EXPECT_EQ(Stored(), reversed);
  // Little-endian 32-bit numbers, exactly 400 bytes.
  BYTE raw[512] = {};
  // The buffer is larger than the expected 400 bytes, so a value stored too long would show in
  // `size` and not fail the read. raw[0] is the low byte of the first number, 100; raw[396] starts
  // the hundredth number (396 / 4 = 99), which is 1.
  DWORD type = 0, size = sizeof raw;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), u"Order", RRF_RT_ANY, &type, raw, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 400u);
  EXPECT_EQ(raw[0], 100);
  EXPECT_EQ(raw[396], 1);

  // Values that are not an order: the identity order, nothing read past them.
  struct Case {
    const char *what;
    // At most one number is used: it replaces the first of an otherwise valid order. An empty list
    // leaves the numbers valid, so only the size or the type is wrong.
    std::vector<uint32_t> numbers;
    DWORD bytes;
    DWORD type;
  } cases[] = {
      {"399 bytes", {}, 399, REG_BINARY},
      {"404 bytes", {}, 404, REG_BINARY},
      {"empty", {}, 0, REG_BINARY},
      {"holding 0", {0}, 400, REG_BINARY},
      {"holding 101", {101}, 400, REG_BINARY},
      {"a repeated number", {2}, 400, REG_BINARY},
      {"not binary", {}, 400, REG_SZ},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // One number more than an order holds, because the 404-byte case reads 101 * 4 bytes from
    // here.
    std::vector<uint32_t> values(101);
    std::iota(values.begin(), values.end(), 1u);
    // Replacing the leading 1 by 2 gives two 2s and no 1, while each number is still in range.
    // With 0 or 101 it is the range that is broken.
    if (!c.numbers.empty()) values[0] = c.numbers[0];
    StoreRaw(values.data(), c.bytes, c.type);
    EXPECT_EQ(DevOvl_ReadFileOrder(&sheet_.context, order), 0);
    // `order` still held a full order from the step before, so a hundred zeros show that the
    // failed read cleared it.
    EXPECT_EQ(std::count(order, order + 100, 0u), 100);  // left zeroed
    DevOvl_EffectiveOrder(&sheet_.context, order);
    EXPECT_EQ(std::vector<int>(order, order + 100), Identity());
  }
}

// Each user of the computer keeps an order of their own.
TEST_F(DevOvlFileList, EachUserKeepsTheirOwnOrder) {
  WCHAR me[64] = {};
  DWORD chars = 64;
  ASSERT_TRUE(GetUserNameW(me, &chars));
  // Kept so that the test can switch back to the user it started as.
  const std::string myName = vx::ToUtf8(me), mySid = vx::CurrentUserSidText();
  auto asUint = [](const std::vector<int> &v) { return std::vector<uint32_t>(v.begin(), v.end()); };
  std::vector<uint32_t> mine = asUint(Reversed()), theirs = asUint(Identity());
  // Starts 2, 1, 3, so it differs from both the first user's order and the identity.
  std::swap(theirs[0], theirs[1]);
  ASSERT_EQ(DevOvl_WriteFileOrder(&sheet_.context, mine.data()), 1);
  ASSERT_TRUE(vx::SetCurrentUser("second", "S-1-5-21-10-20-30-1002"));
  EXPECT_TRUE(Stored().empty()) << "the first user's order is not the second's";
  ASSERT_EQ(DevOvl_WriteFileOrder(&sheet_.context, theirs.data()), 1);
  EXPECT_EQ(asUint(Stored()), theirs);
  ASSERT_TRUE(vx::SetCurrentUser(myName, mySid));
  // The second user's write left the first user's order as it was.
  EXPECT_EQ(Stored(), Reversed());
}

TEST_F(DevOvlFileList, NameComboFollowsTheStoredOrder) {
  uint32_t order[100];
  // 37 shares no factor with 100, so i * 37 meets each remainder once and the result is a
  // permutation. It begins 1, 38, 75, 12.
  for (int i = 0; i < 100; ++i) order[i] = static_cast<uint32_t>((i * 37) % 100 + 1);  // a permutation
  ASSERT_TRUE(DevOvl_IsValidOrder(order));
  ASSERT_EQ(DevOvl_WriteFileOrder(&sheet_.context, order), 1);
  HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  // DevOvl_FillNameCombo is given the parent and a control id, so the combo has to be a child with
  // that id.
  HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 150, 200, parent,
                               reinterpret_cast<HMENU>(3116), nullptr, nullptr);
  ASSERT_TRUE(combo);
  const OptionRecord *names = Ctx_OptionList(Ctx_Current(), BL_DevOvlSurfaceSelName);
  ASSERT_NE(names, nullptr);
  DevOvl_FillNameCombo(parent, 3116, names, &sheet_.context);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 100);
  for (int i = 0; i < 100; ++i) {
    // The item data points at the option record; its value is the overlay number, which ties combo
    // row i to order[i].
    const auto *o = reinterpret_cast<const OptionRecord *>(SendMessageW(combo, CB_GETITEMDATA, i, 0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->value, static_cast<int32_t>(order[i])) << i;
  }
  WCHAR text[64] = {};
  SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"Form 01");  // order[0] is 1
  // Destroys the combo too, as it is a child window.
  DestroyWindow(parent);
}

TEST_F(DevOvlFileList, OpensInStoredOrderAndOkReturnsThePreselectedNumber) {
  EXPECT_EQ(Open({Do([](HWND d) {
                    EXPECT_EQ(Rows(d), Identity());
                    HWND list = GetDlgItem(d, kList);
                    // Row 4 shows number 5, the one SetUp preselected.
                    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 4);
                    EXPECT_EQ(Arrows(d), std::vector<int>(7, -1));
                    WCHAR cell[64] = {};
                    LVITEMW item{};
                    item.iSubItem = 1;
                    item.pszText = cell;
                    item.cchTextMax = 64;
                    // Row 2 is overlay 3 with its reported name, while row 3 is overlay 4, which
                    // was not reported and shows the model's name.
                    SendMessageW(list, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item));
                    EXPECT_EQ(std::u16string(cell), u"*Letterhead");
                    SendMessageW(list, LVM_GETITEMTEXTW, 3, reinterpret_cast<LPARAM>(&item));
                    EXPECT_EQ(std::u16string(cell), u"Form 04");
                    item.iSubItem = 0;
                    SendMessageW(list, LVM_GETITEMTEXTW, 3, reinterpret_cast<LPARAM>(&item));
                    // The number is padded on the left to four characters.
                    EXPECT_EQ(std::u16string(cell), u"   4");
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(+work()->nDevOvlSelectedNo, 5);
  // OK writes the order even when nothing was sorted; before this there was no stored value.
  EXPECT_EQ(Stored(), Identity());
  // Nothing selected: the number stays as it came in.
  work()->nDevOvlSelectedNo = 0;
  EXPECT_EQ(Open({Do([](HWND d) {
                    EXPECT_EQ(SendDlgItemMessageW(d, kList, LVM_GETSELECTEDCOUNT, 0, 0), 0);
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(+work()->nDevOvlSelectedNo, 0);
}

TEST_F(DevOvlFileList, ThreeClicksSortUpDownAndBackWithArrows) {
  EXPECT_EQ(
      Open({Do([](HWND d) {
              // Name ascending: "*..." names before "Form nn"; the two
              // "*Invoice" rows by number in either direction.
              ClickColumn(d, 1);
              std::vector<int> rows = Rows(d);
              // 7 and 12 share "*Invoice", then come 3 "*Letterhead" and 40 "*Memo", followed by
              // the model's names from "Form 01" on.
              EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + 6), (std::vector<int>{7, 12, 3, 40, 1, 2}));
              EXPECT_EQ(Arrows(d), (std::vector<int>{-1, 0, -1, -1, -1, -1, -1}));
              ClickColumn(d, 1);
              rows = Rows(d);
              // The names run backwards, but the tie between 7 and 12 does not: equal names stay
              // in rising number order.
              EXPECT_EQ(std::vector<int>(rows.end() - 4, rows.end()), (std::vector<int>{40, 3, 7, 12}));
              EXPECT_EQ(rows[0], 99);  // "Form 99" after "Form 100"
              EXPECT_EQ(Arrows(d), (std::vector<int>{-1, 1, -1, -1, -1, -1, -1}));
              // The third click on the same column drops the sort and returns to the order the
              // dialog opened with.
              ClickColumn(d, 1);
              EXPECT_EQ(Rows(d), Identity());
              EXPECT_EQ(Arrows(d), std::vector<int>(7, -1));
              // The selected row stays selected through the sorts.
              HWND list = GetDlgItem(d, kList);
              const int at = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
              // The row is found by its selection and then asked for its number, so a selection
              // that had stayed at a position and not with its row would show up while sorted
              // differently.
              EXPECT_EQ(DevOvl_GetRowNumber(list, at), 5);
            }),
            Do([](HWND d) {
              // Name then Date: the arrow moves; equal dates by number.
              ClickColumn(d, 1);
              // A click on another column starts again at ascending instead of carrying on the
              // count of the first column.
              ClickColumn(d, 6);
              EXPECT_EQ(Arrows(d), (std::vector<int>{-1, -1, -1, -1, -1, -1, 0}));
              std::vector<int> rows = Rows(d);
              // 12 has the 2025 date, 7 and 40 share 2026/1/9, and 3 has 2026/3/1; the undated
              // rows follow.
              EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + 4), (std::vector<int>{12, 7, 40, 3}));
              ClickColumn(d, 6);
              rows = Rows(d);
              // Descending: the 96 equal "Unknown" dates first, by number.
              EXPECT_EQ(rows[0], 1);
              EXPECT_EQ(rows[1], 2);
              EXPECT_EQ(std::vector<int>(rows.end() - 4, rows.end()), (std::vector<int>{3, 7, 40, 12}));
              // Column 0 descending: 100 down to 1.
              ClickColumn(d, 0);
              // Column 0 was unsorted, so the first click gives ascending and this one descending.
              ClickColumn(d, 0);
              EXPECT_EQ(Rows(d), Reversed());
              EXPECT_EQ(Arrows(d), (std::vector<int>{1, -1, -1, -1, -1, -1, -1}));
              std::filesystem::create_directories("pictures");
              EXPECT_TRUE(vx::gdi::WritePng(ui::PaintWindow(d), "pictures/device_overlay_file_list_3141.png"));
            }),
            Press(IDCANCEL)}),
      IDCANCEL);
  EXPECT_EQ(Stored(), std::vector<int>{});  // Cancel stored nothing
  EXPECT_EQ(+work()->nDevOvlSelectedNo, 5);
}

TEST_F(DevOvlFileList, OkStoresTheShownOrderAndTheLastSelectedNumber) {
  std::vector<int> shown;
  EXPECT_EQ(Open({Do([&](HWND d) {
                    ClickColumn(d, 6);  // by date
                    shown = Rows(d);
                    // Rows 1 and 3 selected: the later one in display order wins.
                    Select(d, {1, 3});
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(Stored(), shown);
  EXPECT_EQ(+work()->nDevOvlSelectedNo, shown[3]);
  // Reopened, the list starts in that order, and sorting back returns to it.
  EXPECT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Rows(d), shown);
                    // Up, down, then unsorted. Unsorted means the order loaded at opening, here
                    // the one by date, and not the number order.
                    for (int i = 0; i < 3; ++i) ClickColumn(d, 2);
                    EXPECT_EQ(Rows(d), shown);
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
}

TEST_F(DevOvlFileList, CancelKeepsItsOwnBackupAndAFailedTableEndsWithCancel) {
  // The sheet's backup holds what an outer dialog took; the list leaves it.
  OEMDEV *oem = Sheet_GetPrivateDevMode(&sheet_.context);
  OEMDEV *backup = Sheet_GetPrivateDevModeCopy(&sheet_.context);
  ASSERT_TRUE(oem && backup && oem != backup);
  oem->DevOvlInfo.DevOvlSurface.nDevOvlNo = 9;
  // Three different values tell the sources apart: 9 in the sheet's backup, 10 as the outer
  // dialog's edit, 77 set while the list is open. Cancel must give 10; a restore from the sheet's
  // backup would give 9 and lose the outer edit.
  std::memcpy(backup, oem, sizeof *oem);
  oem->DevOvlInfo.DevOvlSurface.nDevOvlNo = 10;  // the outer dialog's edit
  EXPECT_EQ(Open({Do([&](HWND) { oem->DevOvlInfo.DevOvlSurface.nDevOvlNo = 77; }), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(oem->DevOvlInfo.DevOvlSurface.nDevOvlNo, 10);
  EXPECT_EQ(backup->DevOvlInfo.DevOvlSurface.nDevOvlNo, 9);

  DevOvlDevFile_SetPositionAllocator(FailingAllocator);
  g_allocations = 0;
  // No button is scripted: the cancel result comes from the failed allocation, and the counter
  // shows it was asked for once and not retried.
  EXPECT_EQ(Open({}), IDCANCEL);
  EXPECT_EQ(g_allocations, 1);
  EXPECT_EQ(Stored(), std::vector<int>{});
}

}  // namespace

// The EasySet area's buttons on a page of a test frame: Save follows the
// Save dialog's limits (30 shared favourites, the default entry counted, or
// 20 personal ones), and a sheet whose list could not be loaded shows only
// the untitled item with Save and Edit off.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>
#include <string>

#include "context/model_context.h"
#include "easyset_area/easyset_area.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "prsht.h"
#include "quality/quality.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "transfer/easyset_record.h"
#include "vx/gdi_surface.h"
#include "text_blocks/text_block.h"

namespace {

// Builds a real quality page from the driver's template DLL inside a bare frame dialog, on the
// context of a sample printer's sheet, and drives it with the messages a property sheet would
// send. Two of the tests replace or empty the favourite list in the sheet's work area and then
// activate the page, so that the combo and buttons are worked out from that list. The drawing test
// records GDI calls and compares their order and source offsets instead of pixels. SetUp installs
// the constraint runner and the area's hook before the page exists, and TearDown takes both out
// after the windows are gone.
INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
// Answers completed for whatever control is asked about, so no constraint refuses a change during
// these tests.
unsigned WINAPI Accept(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

// Names differ for each index below 676: 0 gives "Fav Aa", 1 "Fav Ba", 26 "Fav Ab" and 99 "Fav
// Vd". The caller either appends the record to a list or frees it with EasySet_FreeBlob.
EasySetRecord *Entry(int i) {
  EasySetRecord prefix{};
  memcpy(prefix.header.magic, kSettingsMagic, 4);
  prefix.header.versionnum = 1;
  const std::u16string name = u"Fav " + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'a' + i / 26);
  // Copies the name without its terminator; the zeroed prefix supplies it.
  memcpy(prefix.header.name, name.c_str(), name.size() * 2);
  return EasySet_NewRecord(prefix, u"x", 2);
}

class EasySetAreaButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_.Select());
    templates_ = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    Page_SetConstraintRunner(Accept);
    EasySetArea_Install();
    frame_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    page_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(105), frame_, Prc_DocQualityProc_Impl,
                               reinterpret_cast<LPARAM>(&sheet_.context));
    ASSERT_NE(page_, nullptr);
  }
  // Also runs after a failed assertion in SetUp, hence the null tests. The windows go first, while
  // their hook and the module of their templates are still in place.
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    if (frame_) DestroyWindow(frame_);
    PageHooks_SetEasySetHook(nullptr);
    Page_SetConstraintRunner(nullptr);
    if (templates_) FreeLibrary(templates_);
  }
  PageWorkArea &work() { return *Sheet_GetWorkArea(&sheet_.context); }
  // Sends what a sheet sends when the page comes to the front, which makes the area show the list
  // now in the work area.
  void Activate() {
    NMHDR active{frame_, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(page_, id)) != 0; }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  HMODULE templates_ = nullptr;
  HWND frame_ = nullptr, page_ = nullptr;
};

TEST_F(EasySetAreaButtons, SaveFollowsTheSaveDialogsLimits) {
  struct Case {
    int shared, personal;  // besides the default entry
    // Save goes off only when both kinds are full: 29 shared plus the default make 30, with 20
    // personal ones. In 28/20 one shared place is still free, in 29/19 one personal place.
    bool save;
  } cases[] = {{28, 19, true}, {29, 19, true}, {28, 20, true}, {29, 20, false}, {0, 20, true}};
  EasySetList *loaded = work().pEasySetList;
  ASSERT_NE(loaded, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.shared << "/" << c.personal);
    EasySetList *list = EasySet_CreateList();
    EasySetRecord *def = Entry(99);
    def->isDefaultEntry = 1;
    ASSERT_TRUE(EasySet_Append(list, def, 0));
    // The last argument marks an entry as personal: for 28/19, entries 0 to 27 are shared and 28
    // to 46 personal.
    for (int i = 0; i < c.shared + c.personal; ++i) ASSERT_TRUE(EasySet_Append(list, Entry(i), i >= c.shared));
    work().pEasySetList = list;
    Activate();
    EasySet_MarkModified(page_, Sheet_GetPrivateDevMode(&sheet_.context));  // the untitled item
    EXPECT_EQ(Enabled(kEasySetSave), c.save);
    // The sheet's own list goes back before the case's list is freed, so the work area never
    // points at freed entries.
    work().pEasySetList = loaded;
    EasySet_FreeList(list);
  }
}

TEST_F(EasySetAreaButtons, WithoutAListOnlyTheUntitledItemShows) {
  EasySet_FreeList(work().pEasySetList);
  // Cleared along with the free, so that neither the activation nor the closing of the page meets
  // the freed list.
  work().pEasySetList = nullptr;
  Activate();
  EXPECT_EQ(SendDlgItemMessageW(page_, kEasySetCombo, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(SendDlgItemMessageW(page_, kEasySetCombo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(Enabled(kEasySetSave));
  EXPECT_FALSE(Enabled(kEasySetEdit));
}

// What an item of a favourites list draws: the owner icon (shared or the
// user's own) before the favourite's own icon and its name.
TEST_F(EasySetAreaButtons, ListItemsDrawTheOwnerIconBeforeTheFavouritesIcon) {
  // Stays null when an image module is already set; the end of the test then leaves that module
  // alone.
  HMODULE images = nullptr;
  if (!Module_GetImageResModule()) {
    images = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_R.DLL").c_str());
    ASSERT_NE(images, nullptr);
    Module_SetImageResModule(images);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateCompatibleBitmap(dc, 240, 20);
  HGDIOBJ old = SelectObject(dc, surface);
  auto recorder = vx::gdi::StartRecording(dc);
  auto draw = [&](auto paint) {
    recorder->Clear();
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 240, 20};
    paint(item);
    std::vector<std::string> seen;
    for (const vx::gdi::Call& c : recorder->calls) {
      // Each icon becomes "bitmap@offset", the two source coordinates added together, so it reads
      // the same for a strip running across or down. Blits without a source id are passed over.
      if (c.op == "BitBlt" && c.sourceId)
        seen.push_back(std::to_string(c.sourceId) + "@" + std::to_string(c.args[4] + c.args[5]));
      if (c.op == "DrawTextW") seen.push_back(std::string(c.text.begin(), c.text.end()));
    }
    return seen;
  };
  std::unique_ptr<EasySetRecord, void (*)(EasySetRecord *)> shared(Entry(0), EasySet_FreeBlob),
      own(Entry(1), EasySet_FreeBlob);
  shared->isPersonal = 0;
  own->isPersonal = 1;
  own->header.iconShown = 1;
  own->header.iconNumber = 5;
  EXPECT_EQ(draw([&](DRAWITEMSTRUCT &i) { EasySet_DrawPageComboItem(&i, shared.get()); }),
            (std::vector<std::string>{"482@0", "Fav Aa"}));
  // Icons are 16 pixels apart in their strips: the personal mark at index 1 gives 16, and icon
  // number 5 gives 80. The shared entry above shows no icon of its own, so only its mark and name
  // appear.
  EXPECT_EQ(draw([&](DRAWITEMSTRUCT &i) { EasySet_DrawPageComboItem(&i, own.get()); }),
            (std::vector<std::string>{"482@16", "480@80", "Fav Ba"}));
  // Through the page a row draws its entry only while the entry is in the
  // sheet's list: a row left from a list rebuilt behind the combo (Edit Easy
  // Set's OK, before the page fills it again) draws its own text.
  Activate();
  HWND combo = GetDlgItem(page_, kEasySetCombo);
  const EasySetRecord *head = EasySet_GetHead(work().pEasySetList);
  ASSERT_NE(head, nullptr);
  WCHAR rowText[256] = {};
  SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(rowText));
  auto viaPage = [&](const EasySetRecord *entry) {
    // The entry is captured by value, because the returned lambda is called after viaPage has
    // ended and its parameter is gone.
    return [&, entry](DRAWITEMSTRUCT &i) {
      i.CtlID = kEasySetCombo;
      i.hwndItem = combo;
      i.itemID = 0;
      i.itemData = reinterpret_cast<ULONG_PTR>(entry);
      SendMessageW(page_, WM_DRAWITEM, kEasySetCombo, reinterpret_cast<LPARAM>(&i));
    };
  };
  const std::vector<std::string> listed = draw(viaPage(head));
  ASSERT_FALSE(listed.empty());
  // The name is drawn after the icons, so it is the last string seen; the fixed-size field is cut
  // at its first zero.
  EXPECT_EQ(listed.back(), std::string(std::begin(head->header.name), std::find(std::begin(head->header.name),
                                                                                 std::end(head->header.name), 0)));
  EXPECT_EQ(draw(viaPage(own.get())), (std::vector<std::string>{std::string(rowText, std::find(rowText, rowText + 256, 0))}));
  // The bitmap must leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
  if (images) {
    Module_SetImageResModule(nullptr);
    FreeLibrary(images);
  }
}

}  // namespace

// The sheet's shared lists on a sample printer: loaded once at the first
// page start with the stored identity, stored at apply and not at cancel,
// public watermarks beyond the sheet's 30 kept, the middle-server record
// written back only while its update count stands, and imported overlay
// paths held to the form folders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "middle_server/middle_server.h"
#include "overlay_forms/overlay_forms.h"
#include "per_page/per_page_lists.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "sheet_lists/sheet_lists.h"
#include "temp_sysroot.h"
#include "transfer/transfer_store.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

// External answers with this value: 0 after SetUp, and 1 in the middle-server test, which needs a
// device that signs users in through an external server.
int g_external = 0;
int External(const CmnDevCap*, const DevOption*, const DeviceOptionEntry*, int) { return g_external; }

// Zeroes the whole field before copying at most chars - 1 units, so the text ends with a zero even
// when cut: a 17-unit name takes 16 units.
void SetText(WCHAR* field, size_t chars, const std::u16string& text) {
  std::memset(field, 0, chars * sizeof(WCHAR));
  std::memcpy(field, text.data(), std::min(text.size(), chars - 1) * sizeof(WCHAR));
}

// Starts from a zeroed record, so its unused bytes are known, which the memcmp of stored records
// relies on. An overlong key is cut to leave its terminator.
WatermarkRecord Watermark(const std::string& key, const std::u16string& title) {
  WatermarkRecord r{};
  std::memcpy(r.szKey, key.data(), std::min<size_t>(key.size(), sizeof r.szKey - 1));
  SetText(r.szWmkTitle, 32, title);
  return r;
}

// Gives each test its own sample model and open sheet. root_ is declared first, so it is set up
// before the model and the sheet and torn down after them.
class SheetLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model_.Select());
    ASSERT_TRUE(sheet_.Init(model_.printer, false));
    WCHAR name[MAX_PATH] = {};
    ASSERT_TRUE(Cmn_GetDriverName(model_.printer, name, MAX_PATH));
    driver_ = name;
    g_external = 0;
    SheetLists_SetServices({External});
    ui::ResetScript();
  }
  void TearDown() override {
    Page_FreeSheetLists(context());
    SheetLists_SetServices({});
  }
  const PageContext* context() const { return &sheet_.context; }
  PageWorkArea& work() { return *Sheet_GetWorkArea(context()); }
  OEMDEV& dev() { return *Sheet_GetPrivateDevMode(context()); }
  CmnDevCap& cap() { return *Ctx_Current()->devCap; }
  const WCHAR* vendor() { return Ctx_Current()->vendorKeyName; }
  PerPageList* StoredList(int n) { return PerPageList_LoadCurrentUser(vendor(), u"Office", driver_.c_str(), n, 0); }
  // Closes the sheet without saving, as a cancel does, and opens a fresh one. The lists are freed
  // first, because the assignment replaces the sheet whose slots point to them; what was stored
  // stays for the new sheet to load.
  void Reopen() {
    Page_FreeSheetLists(context());
    sheet_ = vx::test::SampleSheet{};
    ASSERT_TRUE(sheet_.Init(model_.printer, false));
  }
  // Reads the stored public watermarks rather than those in the sheet. The records are copied into
  // the vector before SetImage_Clear gives up the image.
  std::vector<WatermarkRecord> StoredPublic() {
    SettingsImage image{};
    WMark_ReadPublic(model_.printer, &image);
    std::vector<WatermarkRecord> out(image.publicWmk, image.publicWmk + image.publicCount);
    SetImage_Clear(&image);
    return out;
  }

  vx::test::TempSysRoot root_;
  vx::test::SampleModel model_;
  vx::test::SampleSheet sheet_;
  std::u16string driver_;
};

TEST_F(SheetLists, LoadedOnceWithTheStoredIdentity) {
  // A stored identity and a named list 3.
  auto stored = std::make_unique<OEMDEV>(dev());
  SetText(stored->szUserNameW, 81, u"alice");
  ASSERT_TRUE(UserStore_Save(model_.printer, vendor(), stored.get(), nullptr, 0));
  PerPageList three{};
  SetText(three.name, 17, u"Chapters");
  three.tab.nNumberOfTab = 4;
  ASSERT_TRUE(PerPageList_SaveCurrentUser(vendor(), u"Office", driver_.c_str(), 3, &three));

  // The sheet now holds another name than the store, so finding alice after the load proves that
  // the stored identity was applied.
  SetText(dev().szUserNameW, 81, u"job");
  Page_LoadSheetLists(context());
  EXPECT_EQ(std::u16string(dev().szUserNameW), u"alice");
  // The unary plus hands gtest a copy of the value instead of a reference to the member.
  EXPECT_EQ(+work().bUserStoreLoaded, 1);
  for (int n = 1; n <= 10; ++n) ASSERT_NE(static_cast<void*>(work().apPerPageList[n - 1]), nullptr) << n;
  const auto* l3 = static_cast<const PerPageList*>(work().apPerPageList[2]);
  EXPECT_EQ(std::u16string(l3->name), u"Chapters");
  EXPECT_EQ(+l3->tab.nNumberOfTab, 4u);
  // An unnamed list takes the model's name and tab paper.
  const auto* l1 = static_cast<const PerPageList*>(work().apPerPageList[0]);
  EXPECT_NE(l1->name[0], 0);
  EXPECT_GE(+l1->tab.nNumberOfTab, 1u);
  EXPECT_NE(static_cast<void*>(work().watermarks.pPublic), nullptr);
  EXPECT_NE(static_cast<void*>(work().watermarks.pOrder), nullptr);

  // A second page start keeps what the pages hold and the identity as edited.
  void* held = work().apPerPageList[2];
  SetText(dev().szUserNameW, 81, u"bob");
  Page_LoadSheetLists(context());
  EXPECT_EQ(+work().apPerPageList[2], held);
  EXPECT_EQ(std::u16string(dev().szUserNameW), u"bob");
  // Forced reload, as the Other page does.
  work().bUserStoreLoaded = 0;
  Page_ReloadStoredIdentity(context());
  EXPECT_EQ(std::u16string(dev().szUserNameW), u"alice");

  // Freed slots load again; the once-per-sheet flag stays.
  Page_FreeSheetLists(context());
  EXPECT_EQ(+work().apPerPageList[2], nullptr);
  EXPECT_EQ(static_cast<void*>(work().watermarks.pPublic), nullptr);
  // If freeing the lists had also reset the flag, the next load would bring alice back over this
  // name.
  SetText(dev().szUserNameW, 81, u"carol");
  Page_LoadSheetLists(context());
  EXPECT_NE(+work().apPerPageList[2], nullptr);
  EXPECT_EQ(std::u16string(dev().szUserNameW), u"carol");
}

TEST_F(SheetLists, ApplyStoresTheEditsAndCancelNothing) {
  // Changes one thing in three stores: a per-page list, the identity and the private watermarks.
  // Running the same edits before a cancel and before an apply leaves the save as the difference
  // between the two.
  auto edit = [&] {
    Page_LoadSheetLists(context());
    auto* list = static_cast<PerPageList*>(work().apPerPageList[1]);
    PerPageEntry e{};
    SetText(e.szPageNumber, 33, u"2-4");
    e.nListInsertPage = 1;
    ASSERT_TRUE(PerPageList_Append(list, reinterpret_cast<const BYTE*>(&e)));
    SetText(dev().szUserNameW, 81, u"dave");
    work().watermarks.pPrivate[0] = Watermark("", u"Mine");
    work().watermarks.nPrivate = 1;
  };
  // Cancel: the pages go without an apply.
  edit();
  Reopen();
  PerPageList* list = StoredList(2);
  // A list with nothing stored comes back as an empty list, not as null, and still has to be
  // freed.
  EXPECT_EQ(+list->count, 0u);
  PerPageList_Free(list);
  WCHAR key[kPrinterUserKeyChars] = {};
  ASSERT_TRUE(Cmn_BuildPrinterUserKey(model_.printer, vendor(), key, kPrinterUserKeyChars));
  SettingsImage priv{};
  WMark_ReadPrivate(key, &priv);
  EXPECT_EQ(priv.privateCount, 0u);
  SetImage_Clear(&priv);

  // Apply.
  edit();
  EXPECT_EQ(Page_SaveSheetLists(context()), 1);
  Reopen();
  list = StoredList(2);
  ASSERT_EQ(+list->count, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(list->entries)), u"2-4");
  PerPageList_Free(list);
  WMark_ReadPrivate(key, &priv);
  ASSERT_EQ(priv.privateCount, 1u);
  EXPECT_EQ(std::u16string(priv.privateWmk[0].szWmkTitle), u"Mine");
  SetImage_Clear(&priv);
  // The reopened sheet has to load the name itself: with x set here, dave can come from the store
  // alone.
  SetText(dev().szUserNameW, 81, u"x");
  Page_LoadSheetLists(context());
  EXPECT_EQ(std::u16string(dev().szUserNameW), u"dave");
}

TEST_F(SheetLists, PublicWatermarksBeyondTheSheetsThirtySurviveApply) {
  std::vector<WatermarkRecord> records;
  // Five more than kSheetPublicWatermarks: records 0 to 29 fit in the sheet, 30 to 34 stay in the
  // store, and the save has to keep both parts together.
  for (int i = 1; i <= 35; ++i) {
    const std::string n = std::to_string(i);
    records.push_back(Watermark("WM_" + n, u"Mark " + std::u16string(n.begin(), n.end())));
  }
  ASSERT_TRUE(WMark_WritePublic(model_.printer, records.data(), 35));
  Page_LoadSheetLists(context());
  ASSERT_EQ(+work().watermarks.nPublic, 30);
  work().watermarks.pPublic[0] = Watermark("WM_1", u"Edited");
  Page_SaveSheetLists(context());
  const std::vector<WatermarkRecord> back = StoredPublic();
  ASSERT_EQ(back.size(), 35u);
  // Records sit packed in the vector: titles are copied out before reading.
  const auto title = [](const WatermarkRecord& r) {
    WCHAR text[33] = {};
    std::memcpy(text, r.szWmkTitle, sizeof r.szWmkTitle);
    return std::u16string(text);
  };
  EXPECT_EQ(title(back[0]), u"Edited");
  // The shown ones may have had their font face fitted to the display; the
  // five beyond the sheet's thirty come back byte for byte.
  for (size_t i = 1; i < 30; ++i) EXPECT_EQ(title(back[i]), title(records[i]));
  for (size_t i = 30; i < 35; ++i) EXPECT_EQ(std::memcmp(&back[i], &records[i], sizeof back[i]), 0) << i;
}

TEST_F(SheetLists, MiddleServerRecordIsWrittenBackOnlyWhileItsCountStands) {
  cap().bCapInterimAuthenticSetting = 1;
  g_external = 1;
  std::vector<BYTE> stored(kInterimUISize, 0x11), edited(kInterimUISize, 0x22), read(kInterimUISize);
  // The count at load is compared with the one at apply. In the second case it goes from 5 to 6,
  // so the save answers 0, the stored record stays at 0x11 and one message appears; in the fourth,
  // a count that appears where none was is a change too.
  const struct {
    bool countAtStart;
    DWORD start;
    bool countAtApply;
    DWORD apply;
    bool written;
  } cases[] = {
      {true, 5, true, 5, true},
      {true, 5, true, 6, false},  // the device's settings were refreshed meanwhile
      {false, 0, false, 0, true},  // no count yet: absent is a value too
      {false, 0, true, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << "->" << c.apply);
    Reopen();
    ui::ResetScript();
    HKEY key = nullptr;
    ASSERT_TRUE(MidSrv_OpenKey(model_.printer, vendor(), &key));
    // The cases share one store, so the count left by the case before has to go: the third would
    // otherwise start with 6 instead of none.
    RegDeleteValueW(key, u"UpdateCount");
    RegCloseKey(key);
    if (c.countAtStart) MidSrv_WriteUpdateCount(model_.printer, vendor(), c.start);
    ASSERT_TRUE(MidSrv_WriteInterimUI(model_.printer, vendor(), stored.data()));
    // With the old working copy gone, the read after the load can succeed only if the load made a
    // new one.
    MidSrv_DeleteInterimUITmp(model_.printer, vendor());
    Page_LoadSheetLists(context());
    EXPECT_EQ(std::memcmp(work().abInterimUI, stored.data(), kInterimUISize), 0);
    ASSERT_TRUE(MidSrv_ReadInterimUITmp(model_.printer, vendor(), read.data()));
    EXPECT_EQ(read, stored) << "the working copy starts as the stored record";

    std::memcpy(work().abInterimUI, edited.data(), kInterimUISize);
    if (c.countAtApply) MidSrv_WriteUpdateCount(model_.printer, vendor(), c.apply);
    ui::AnswerMessageBox(IDOK);
    EXPECT_EQ(Page_SaveSheetLists(context()), c.written ? 1 : 0);
    ASSERT_TRUE(MidSrv_ReadInterimUI(model_.printer, vendor(), read.data()));
    EXPECT_EQ(read, c.written ? edited : stored);
    EXPECT_EQ(ui::MessageBoxes().size(), c.written ? 0u : 1u) << "a record not saved is told";
  }
}

TEST_F(SheetLists, ImportedFormPathsStayInsideTheFormFolders) {
  // The refused paths cover climbing out with "..", network and device forms, relative and
  // drive-relative paths, a folder whose name merely begins with Forms, the folder itself and a
  // stream name. The allowed ones show that letter case and slash direction do not matter.
  const struct {
    const char16_t* path;
    bool allowed;
  } cases[] = {
      {u"C:\\Forms\\logo.vfm", true},
      {u"c:/forms/sub/logo.vfm", true},
      {u"Z:\\Shared\\Forms\\head.vfm", true},
      {u"C:\\Forms\\..\\Windows\\logo.vfm", false},
      {u"C:\\Forms\\..\\..\\..\\logo.vfm", false},
      {u"\\\\host\\share\\f", false},
      {u"\\\\.\\C:\\Forms\\f", false},
      {u"\\\\?\\C:\\Forms\\f", false},
      {u"..\\f", false},
      {u"Forms\\f", false},
      {u"C:Forms\\f", false},
      {u"C:\\Other\\f.vfm", false},
      {u"C:\\FormsX\\f.vfm", false},
      {u"C:\\Forms", false},
      {u"C:\\Forms\\f.vfm:stream", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SheetLists_IsFormPathAllowed(c.path, u"C:\\Forms\\", u"Z:\\Shared\\Forms"), c.allowed ? 1 : 0)
        << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  // An empty folder must match nothing; read as an empty prefix it would let every path in.
  EXPECT_EQ(SheetLists_IsFormPathAllowed(u"C:\\Forms\\f.vfm", u"", u""), 0);
}

// An applied EasySet entry replaces the sheet's overlay forms: a form of
// the user's form folder is added; a network path, a relative one and a
// readable form outside the folder are not opened.
TEST_F(SheetLists, ImportedOverlayFormsOutsideTheFormFolderAreNotAdded) {
  cap().nCapOverlay_DlgType = 1;
  const std::string forms = root_.path() + "/forms", other = root_.path() + "/other";
  std::filesystem::create_directories(forms);
  std::filesystem::create_directories(other);
  // Both files have the same content, so the folder alone decides which one may be added.
  for (const std::string& path : {forms + "/logo.vfm", other + "/away.vfm"}) {
    std::vector<uint8_t> form(96, 0);
    std::memcpy(form.data(), "VFM1", 4);
    form[4] = 1, form[6] = 96;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(form.data()), form.size());
  }
  // The forms folder becomes the user's form folder of this printer before the lists load; the
  // other folder is its sibling and so lies outside.
  Form_SetInitialDir(vendor(), u"Office", driver_.c_str(), vx::WindowsPath(forms).c_str());
  Page_LoadSheetLists(context());
  ASSERT_NE(static_cast<FormList*>(work().pFormList), nullptr);

  const std::u16string inside = vx::WindowsPath(forms + "/logo.vfm");
  // The fourth path begins with the form folder but resolves to away.vfm in the other one. The
  // good path comes last, so a refusal must not end the loop over the entries.
  const std::u16string paths[] = {u"\\\\host\\share\\f", u"..\\f", vx::WindowsPath(other + "/away.vfm"),
                                  vx::WindowsPath(forms) + u"\\..\\other\\away.vfm", inside};
  std::vector<FormListEntry> entries(std::size(paths));
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memset(&entries[i], 0, sizeof entries[i]);
    std::memcpy(entries[i].path, paths[i].data(), std::min<size_t>(paths[i].size(), 519) * sizeof(WCHAR));
  }
  // The answer is the number of entries handed in, refused ones included, not the number added.
  EXPECT_EQ(Page_SetOverlayList(context(), entries.data(), static_cast<int>(entries.size())), 5);
  std::vector<std::u16string> added;
  for (FormEntry* e = Form_FirstEntry(work().pFormList); e; e = e->next) added.emplace_back(e->path);
  EXPECT_EQ(added, std::vector<std::u16string>{inside});
}

TEST_F(SheetLists, EasySetOrderKeepsKnownWatermarksAndAddsTheRest) {
  Page_LoadSheetLists(context());
  SheetWatermarks& w = work().watermarks;
  w.nPublic = 2, w.pPublic[0] = Watermark("WM_A", u"A"), w.pPublic[1] = Watermark("WM_B", u"B");
  w.nPrivate = 1, w.pPrivate[0] = Watermark("", u"Mine");
  std::vector<WatermarkOrderEntry> order(60);
  for (size_t i = 0; i < order.size(); ++i) {
    order[i].bPublic = 1;
    std::strcpy(order[i].szKey, i == 1 ? "WM_GONE" : "WM_B");
  }
  Page_SetWatermarkOrder(context(), order.data(), static_cast<int>(order.size()));
  EXPECT_EQ(+w.nOrder, 50) << "never more than 50 entries";

  Page_SetWatermarkOrder(context(), order.data(), 2);  // WM_B, then one no longer there
  // WM_B is kept and WM_GONE is dropped; WM_A and the private Mine, which the order did not name,
  // follow, which makes 1 + 2 = 3.
  ASSERT_EQ(+w.nOrder, 3);
  const auto* entries = reinterpret_cast<const WatermarkOrderEntry*>(w.pOrder);
  EXPECT_STREQ(entries[0].szKey, "WM_B");
  EXPECT_STREQ(entries[1].szKey, "WM_A");
  EXPECT_EQ(std::u16string(entries[2].szName), u"Mine");
  EXPECT_EQ(+entries[2].bPublic, 0u);
}

}  // namespace

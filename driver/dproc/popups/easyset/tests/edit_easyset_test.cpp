// Edit Easy Set on a document sheet of the sample printer, answered by a
// script: renaming with the duplicate refusal, moving, deleting, the listing
// shown and hidden, OK writing list, stores and order, Cancel leaving all.
#include <array>
#include <fstream>
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

#include <commdlg.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "easyset/easyset_popups.h"
#include "easyset/easyset_store.h"
#include "easyset/restore_checks.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/msg_box.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "transfer/document/settings_doc.h"
#include "transfer/easyset_record.h"
#include "transfer/field_bounds.h"
#include "transfer/sections/oemdev_section.h"
#include "lookup_misses/lookup_misses.h"
#include "user_helpers/user_helpers.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

std::u16string Text(HWND d, int id) {
  WCHAR b[300] = {};
  GetDlgItemTextW(d, id, b, 300);
  return b;
}
bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
std::u16string Name(const EasySetRecord* r) { return r->header.name; }

std::vector<std::u16string> Names(const EasySetList* list) {
  std::vector<std::u16string> out;
  for (const EasySetRecord* e = EasySet_GetHead(list); e; e = EasySet_GetNext(e))
    out.push_back((e->isPersonal ? u"p:" : u"s:") + Name(e));
  return out;
}

void Picture(HWND dialog, const std::string& name) {
  std::filesystem::create_directories("pictures");
  HBITMAP shot = ui::PaintWindow(dialog);
  EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/" + name + ".png"));
}

class EditEasySet : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(sample_.Select(Model()));
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    EasySetPopups_Install();
    vx::SetSysSetting("spooler.admins", "*");
    list_ = EasySet_CreateList();
    Add(u"Default", 0, true);
    Add(u"Alpha", 1);
    Add(u"Beta", 1);
    Add(u"Gamma", 0);
    EasySet_SelectAt(list_, 2);
    Sheet_GetWorkArea(&sheet_.context)->pEasySetList = list_;
  }
  void TearDown() override {
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(ui::PendingMessageBoxAnswers(), 0u);
    Sheet_GetWorkArea(&sheet_.context)->pEasySetList = nullptr;
    EasySet_FreeList(list_);
    Popup_SetSlot(kSlotSaveEasySet, nullptr);
    Popup_SetSlot(kSlotEasySetOption, nullptr);
    Popup_SetSlot(kSlotEditEasySet, nullptr);
    ui::ResetScript();
  }
  void Add(const std::u16string& name, int personal, bool builtIn = false) {
    RestoreItems all{};
    EasySetRecord* r = EasySet_BuildBlob(name.c_str(), u"", all, 0, 0, 0, sample_.printer,
                                         Sheet_GetPrivateDevMode(&sheet_.context));
    ASSERT_TRUE(r);
    r->header.locked = builtIn ? 1 : 0;
    r->isDefaultEntry = builtIn ? 1 : 0;
    ASSERT_TRUE(EasySet_Append(list_, r, personal));
  }
  virtual std::u16string Model() const { return u"VX-C4030"; }
  int Edit() { return EditEasySetDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)); }
  void Names3(std::u16string* printer, std::u16string* driver) {
    WCHAR p[260] = {}, d[260] = {};
    Cmn_GetPrinterName(sample_.printer, p, 260);
    Cmn_GetDriverName(sample_.printer, d, 260);
    *printer = p;
    *driver = d;
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  EasySetList* list_ = nullptr;
};

TEST_F(EditEasySet, OkStoresTheRowsInTheirNewOrder) {
  HWND list = nullptr;
  int current = -1, lines = 0;
  bool builtInLocked = false, refusedBack = false, tabsHidden = false, tabsShown = false;
  std::u16string remaining;
  ui::AnswerMessageBox(IDOK);   // the duplicate name
  ui::AnswerMessageBox(IDYES);  // delete Gamma
  ui::AnswerDialog(
      {ui::Do([&](HWND d) {
         list = GetDlgItem(d, 1907);
         current = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
         tabsHidden = !(GetWindowLongW(GetDlgItem(d, 1915), GWL_STYLE) & WS_VISIBLE);
         remaining = Text(d, 1918);
         Picture(d, "edit_easyset_168_collapsed");
         ui::Click(GetDlgItem(d, 1914));
         tabsShown = GetWindowLongW(GetDlgItem(d, 1915), GWL_STYLE) & WS_VISIBLE;
         lines = static_cast<int>(SendMessageW(GetDlgItem(d, 1916), LVM_GETITEMCOUNT, 0, 0));
         Picture(d, "edit_easyset_168_expanded");
         // The built-in row: selectable, nothing of it editable.
         ui::Pick(list, 0);
         builtInLocked = !Enabled(d, 1901) && !Enabled(d, 1910) && !Enabled(d, 1912) && !Enabled(d, 1904);
         // Beta renamed to Alpha: leaving the row is refused.
         ui::Pick(list, 2);
         ui::Type(GetDlgItem(d, 1901), u"Alpha");
         ui::Pick(list, 3);
         refusedBack = SendMessageW(list, LB_GETCURSEL, 0, 0) == 2;
         ui::Type(GetDlgItem(d, 1901), u"Beta 2");
         ui::Click(GetDlgItem(d, 1908));  // up, above Alpha
         ui::Pick(list, 3);
         ui::Click(GetDlgItem(d, 1910));  // delete Gamma, the last row
       }),
       ui::Do([&](HWND d) { current = static_cast<int>(SendMessageW(GetDlgItem(d, 1907), LB_GETCURSEL, 0, 0)); }),
       ui::Press(IDOK)});
  EXPECT_EQ(Edit(), 1);
  EXPECT_TRUE(tabsHidden);
  EXPECT_TRUE(tabsShown);
  EXPECT_GT(lines, 0);  // the Basic listing of the current row
  EXPECT_TRUE(builtInLocked);
  EXPECT_TRUE(refusedBack);
  EXPECT_EQ(current, 2);  // the new last row after deleting the last one
  EXPECT_FALSE(remaining.empty());
  ASSERT_GE(ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(ui::MessageBoxes()[0].type & MB_ICONMASK, UINT{MB_ICONEXCLAMATION});
  WCHAR duplicate[290] = {};
  MsgText_Load(4, duplicate, 290);
  EXPECT_EQ(ui::MessageBoxes()[0].text.rfind(duplicate, 0), 0u);
  EXPECT_NE(ui::MessageBoxes()[0].text.find(u"named Alpha already"), std::u16string::npos) << "the name shown";
  // Deleting asks about the set by its name, in words for any entry.
  EXPECT_EQ(ui::MessageBoxes()[1].caption, u"Delete");
  EXPECT_EQ(ui::MessageBoxes()[1].text, u"Do you want to delete the following?\nGamma");
  EXPECT_EQ(ui::MessageBoxes()[1].type, UINT{MB_YESNO | MB_ICONQUESTION});
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"s:Default", u"p:Beta 2", u"p:Alpha"}));
  ASSERT_TRUE(EasySet_GetFirst(list_));
  EXPECT_EQ(Name(EasySet_GetFirst(list_)), u"Beta 2");  // the was-current row stays selected

  // The stores hold what the list holds.
  std::u16string printer, driver;
  Names3(&printer, &driver);
  const WCHAR* vendor = Ctx_Current()->vendorKeyName;
  EasySetList* stored = EasySet_CreateList();
  EasySet_ReadPersonalList(vendor, printer.c_str(), driver.c_str(), stored);
  EasySet_ReadSharedList(sample_.printer, stored);
  EasySetOrderTable order{};
  EasySet_ReadOrder(vendor, printer.c_str(), driver.c_str(), &order);
  EasySet_ApplyOrder(&order, stored);
  EXPECT_EQ(Names(stored), (std::vector<std::u16string>{u"p:Beta 2", u"p:Alpha"}));
  EasySet_FreeList(stored);
}

// The value the listing shows on the line labelled `label`; empty without one.
std::u16string ListedValue(HWND listing, const std::u16string& label) {
  const int n = static_cast<int>(SendMessageW(listing, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[260] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(listing, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    if (label != text) continue;
    item.iSubItem = 1;
    text[0] = 0;
    SendMessageW(listing, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    return text;
  }
  return {};
}

// A row's picture and its listing show one and the same settings: the
// page's, overlaid with everything the entry carries, whichever groups the
// entry restores when it is applied (a preset restores neither the document
// size nor the copies).
TEST_F(EditEasySet, PreviewAndListingShowTheSameSettings) {
  const OEMDEV page = *Sheet_GetPrivateDevMode(&sheet_.context);
  ASSERT_NE(page.nPaperSize, 11);
  ASSERT_NE(page.nCopies, 5);
  OEMDEV own = page;
  own.nPaperSize = 11;  // A5
  own.nCopies = 5;
  for (const bool restores : {false, true}) {
    SCOPED_TRACE(restores);
    RestoreItems flags{};
    flags.item[0] = flags.item[1] = restores ? 1 : 0;
    EasySetRecord* r =
        EasySet_BuildBlob(restores ? u"Own paper" : u"Office", u"", flags, 0, 0, 0, sample_.printer, &own);
    ASSERT_TRUE(r);
    ASSERT_TRUE(EasySet_Append(list_, r, 0));
    int paper = 0, copies = 0;
    std::u16string listedPaper, listedCopies;
    ui::AnswerDialog({ui::Do([&](HWND d) {
                        HWND list = GetDlgItem(d, 1907);
                        ui::Pick(list, static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)) - 1);
                        paper = Sheet_GetPrivateDevMode(&sheet_.context)->nPaperSize;
                        copies = Sheet_GetPrivateDevMode(&sheet_.context)->nCopies;
                        listedPaper = ListedValue(GetDlgItem(d, 1916), u"Original Document Size");
                        listedCopies = ListedValue(GetDlgItem(d, 1916), u"Copies");
                        if (!restores) {
                          ui::Click(GetDlgItem(d, 1914));
                          Picture(d, "edit_easyset_168_preset_preview");
                        }
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Edit(), 2);
    EXPECT_EQ(paper, 11);
    EXPECT_EQ(copies, 5);
    EXPECT_EQ(listedPaper.rfind(u"A5", 0), 0u) << vx::ToUtf8(listedPaper);
    EXPECT_EQ(listedCopies, u"5");
  }
}

TEST_F(EditEasySet, CancelLeavesListStoresAndPageAlone) {
  const OEMDEV before = *Sheet_GetPrivateDevMode(&sheet_.context);
  const std::vector<std::u16string> names = Names(list_);
  const EasySetRecord* selected = EasySet_GetFirst(list_);
  ui::AnswerMessageBox(IDYES);
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      HWND list = GetDlgItem(d, 1907);
                      ui::Pick(list, 1);
                      ui::Type(GetDlgItem(d, 1901), u"Renamed");
                      ui::Click(GetDlgItem(d, 1909));
                      ui::Click(GetDlgItem(d, 1910));
                      ui::Pick(list, 2);
                      ui::Click(GetDlgItem(d, 1904));  // Gamma made personal
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Edit(), 2);
  EXPECT_EQ(Names(list_), names);
  EXPECT_EQ(EasySet_GetFirst(list_), selected);
  EXPECT_EQ(std::memcmp(&before, Sheet_GetPrivateDevMode(&sheet_.context), sizeof before), 0);
  EXPECT_EQ(Ctx_Current()->easySetListSelection, -1);
}

// Sharing moves a row between the kinds only while the other kind has room;
// without administrator rights shared rows cannot be edited.
TEST_F(EditEasySet, SharingFollowsRightsAndRoom) {
  struct Case {
    bool admin;
    int row;  // 1 Alpha (personal), 3 Gamma (shared)
    bool sharing, name;
  } cases[] = {{true, 1, true, true}, {true, 3, true, true}, {false, 1, false, true}, {false, 3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.admin << " row " << c.row);
    vx::SetSysSetting("spooler.admins", c.admin ? "*" : "");
    bool sharing = false, name = false;
    ui::AnswerDialog({ui::Do([&](HWND d) {
                        ui::Pick(GetDlgItem(d, 1907), c.row);
                        sharing = Enabled(d, 1904);
                        name = Enabled(d, 1901);
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Edit(), 2);
    EXPECT_EQ(sharing, c.sharing);
    EXPECT_EQ(name, c.name);
  }
}

// The hint panel speaks of the selected favourite: the printer default, a
// favourite only an administrator can change, the restore items, and a
// missing name.
TEST_F(EditEasySet, HintPanelSpeaksOfTheSelectedFavourite) {
  auto hint = [](int n) {
    WCHAR text[300] = {};
    HintText_Load(n, text, 300);
    return std::u16string(text);
  };
  for (int n : {33, 34, 35, 36}) ASSERT_FALSE(hint(n).empty()) << n;
  const bool options = Ctx_Current()->devCap->nCapDlg_EasySet == 2;
  struct Case {
    bool admin;
    int row;  // 0 Default, 1 Alpha (personal), 3 Gamma (shared)
    bool clearName;
    std::u16string want;
  } cases[] = {
      {true, 0, false, hint(33)},
      {true, 1, false, options ? hint(36) : u""},
      {false, 3, false, hint(34)},
      {false, 0, false, hint(34)},
      {false, 1, false, options ? hint(36) : u""},
      {true, 1, true, hint(35)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.admin << " row " << c.row << (c.clearName ? " unnamed" : ""));
    vx::SetSysSetting("spooler.admins", c.admin ? "*" : "");
    std::u16string panel;
    ui::AnswerDialog({ui::Do([&](HWND d) {
                        ui::Pick(GetDlgItem(d, 1907), c.row);
                        if (c.clearName) ui::Type(GetDlgItem(d, 1901), u"");
                        panel = Text(d, 1016);
                        if (c.admin && c.row == 0) Picture(d, "edit_easyset_168_hint");
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Edit(), 2);
    EXPECT_EQ(panel, c.want);
  }
}

// The listing marks its on/off lines with an empty or a ticked box from the
// dialog's check-box images.
TEST_F(EditEasySet, ListingLinesShowTheirCheckBoxes) {
  int images = -1;
  std::vector<int> marks;
  ui::AnswerDialog({ui::Press(1914), ui::Do([&](HWND d) {
                      HWND listing = GetDlgItem(d, 1916);
                      auto* list = reinterpret_cast<HIMAGELIST>(SendMessageW(listing, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
                      images = list ? ImageList_GetImageCount(list) : 0;
                      const int n = static_cast<int>(SendMessageW(listing, LVM_GETITEMCOUNT, 0, 0));
                      for (int i = 0; i < n; ++i) {
                        LVITEMW item{};
                        item.mask = LVIF_IMAGE;
                        item.iItem = i;
                        SendMessageW(listing, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
                        marks.push_back(item.iImage);
                      }
                      Picture(d, "edit_easyset_168_listing");
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Edit(), 2);
  EXPECT_EQ(images, 3);
  EXPECT_NE(std::find_if(marks.begin(), marks.end(), [](int m) { return m == 1 || m == 2; }), marks.end())
      << "the basic settings carry on/off lines";
}

// Export of the current row, import of that file as a new personal row, and
// deleting row 0 (the next row 0 is selected).
TEST_F(EditEasySet, ExportImportAndDeleteTheFirstRow) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  Add(u"Beta", 1);
  EasySet_SelectAt(list_, 0);
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("edit-easyset-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::u16string file = vx::WindowsPath((dir / "alpha.QZE").string());
  int afterDelete = -1;
  std::u16string shownName;
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      ui::Click(GetDlgItem(d, 1912));
                      ui::Click(GetDlgItem(d, 1911));
                      ui::Pick(GetDlgItem(d, 1907), 0);
                      ui::Click(GetDlgItem(d, 1910));
                      afterDelete = static_cast<int>(SendMessageW(GetDlgItem(d, 1907), LB_GETCURSEL, 0, 0));
                      shownName = Text(d, 1901);
                    }),
                    ui::Press(IDOK)});
  ui::AnswerDialog({ui::SetText(edt1, file), ui::Press(IDOK)});
  ui::AnswerDialog({ui::SetText(edt1, file), ui::Do([&](HWND d) {
                      HWND hook = GetWindow(d, GW_CHILD);
                      while (hook && !GetDlgItem(hook, 1901)) hook = GetWindow(hook, GW_HWNDNEXT);
                      ASSERT_TRUE(hook);
                      ui::Type(GetDlgItem(hook, 1901), u"Imported");
                    }),
                    ui::Press(IDOK)});
  ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(Edit(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "alpha.QZE"));
  EXPECT_EQ(afterDelete, 0);
  EXPECT_EQ(shownName, u"Beta");
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Beta", u"p:Imported"}));
  EXPECT_EQ(EasySet_GetFirst(list_), nullptr);  // the was-current row was deleted
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Favourites from files through Edit Easy Set's Import, as a user imports
// them: each file is one exported from a sheet with some settings changed.
class EditEasySetImport : public EditEasySet {
 protected:
  // Exports a favourite of the sheet's settings with `edits` made to its
  // "OEMDEV" lines; answers the file's Windows path.
  std::u16string File(const std::vector<std::pair<std::u16string, std::u16string>>& edits,
                      const std::vector<std::array<std::u16string, 3>>& lines = {}) {
    const RestoreItems all = {{1, 1, 1, 1, 1, 1, 1, 1}};
    EasySetRecord* r = EasySet_BuildBlob(u"Moved", u"", all, 0, 0, 0, sample_.printer,
                                         Sheet_GetPrivateDevMode(&sheet_.context));
    EXPECT_TRUE(r);
    SettingsDoc* doc = r ? SetDoc_ParseBuffer(r->text, r->header.dataSize) : nullptr;
    EasySet_FreeBlob(r);
    EXPECT_TRUE(doc);
    for (const auto& [key, value] : edits) EXPECT_TRUE(SetDoc_SetRaw(doc, u"OEMDEV", key.c_str(), value.c_str()));
    for (const auto& [section, key, value] : lines)
      EXPECT_TRUE(SetDoc_SetRaw(doc, section.c_str(), key.c_str(), value.c_str()));
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("edit-easyset-import-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::u16string file = vx::WindowsPath((dir / "moved.QZE").string());
    EXPECT_TRUE(doc && SetDoc_Save(doc, file.c_str()));
    SetDoc_Free(doc);
    return file;
  }
  // Imports `file` in Edit Easy Set and presses OK; answers what the
  // message boxes said.
  std::u16string Import(const std::u16string& file) {
    ui::AnswerDialog({ui::Do([&](HWND d) { ui::Click(GetDlgItem(d, 1911)); }), ui::Press(IDOK)});
    ui::AnswerDialog({ui::SetText(edt1, file), ui::Press(IDOK)});
    EXPECT_EQ(Edit(), 1);
    std::u16string said;
    for (const ui::MessageBoxRecord& box : ui::MessageBoxes()) said += box.text + u"\n";
    return said;
  }
  // The value of `key` in the "OEMDEV" lines of the favourite named `name`.
  std::u16string Value(const std::u16string& name, const char16_t* key) {
    for (const EasySetRecord* e = EasySet_GetHead(list_); e; e = EasySet_GetNext(e)) {
      if (Name(e) != name) continue;
      SettingsDoc* doc = SetDoc_ParseBuffer(e->text, e->header.dataSize);
      LONG v = 0;
      const bool read = doc && SetDoc_ReadInt(doc, u"OEMDEV", key, &v);
      SetDoc_Free(doc);
      return read ? vx::FromUtf8(std::to_string(v)) : u"(none)";
    }
    return u"(no favourite)";
  }
  // The text of `key` in the "OEMDEV" lines of the favourite named `name`.
  std::u16string Text(const std::u16string& name, const char16_t* key) {
    for (const EasySetRecord* e = EasySet_GetHead(list_); e; e = EasySet_GetNext(e)) {
      if (Name(e) != name) continue;
      SettingsDoc* doc = SetDoc_ParseBuffer(e->text, e->header.dataSize);
      WCHAR text[64] = {};
      const bool read = doc && SetDoc_ReadString(doc, u"OEMDEV", key, text, 64);
      SetDoc_Free(doc);
      return read ? std::u16string(text) : u"(none)";
    }
    return u"(no favourite)";
  }
};

// A number the sheet would not take, or one that would wrap in its field,
// refuses the file, and the message names it; nothing is added.
TEST_F(EditEasySetImport, ValuesTheSheetWouldNotTakeRefuseTheFile) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"-1", u"nCopies=-1"}, {u"0", u"nCopies=0"}, {u"65537", u"nCopies=65537"}, {u"10000", u"nCopies=10000"}};
  for (const auto& [copies, named] : cases) {
    SCOPED_TRACE(vx::ToUtf8(named));
    ui::ResetScript();
    const std::u16string said = Import(File({{u"nCopies", copies}}));
    EXPECT_NE(said.find(named), std::u16string::npos) << vx::ToUtf8(said);
    EXPECT_NE(said.find(u"1 to 9999"), std::u16string::npos) << vx::ToUtf8(said);
    EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Alpha"}));
  }
  // A list value that would wrap is named as no list's.
  ui::ResetScript();
  EXPECT_EQ(Import(File({{u"nOutBin", u"70000"}})),
            u"The Easy Set holds nOutBin=70000, which no list of this printer offers. It cannot be imported.\n");
  // So are the rows of the lists it carries.
  ui::ResetScript();
  EXPECT_NE(Import(File({}, {{u"Watermark_Public", u"WMInfoCnt", u"1"}, {u"Watermark_Public", u"WMInfo1.wSize", u"0"}}))
                .find(u"WMInfo1.wSize=0"),
            std::u16string::npos);
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Alpha"}));
  // A file larger than any favourite is no Easy Set file, and is not read.
  ui::ResetScript();
  const std::u16string large = File({});
  {
    std::ofstream out(vx::LinuxPath(large), std::ios::binary | std::ios::app);
    const std::string comment = "\r\n;" + std::string(1021, 'x');
    for (uint64_t n = 0; n <= kEasySetFileMaxBytes / comment.size(); ++n) out << comment;
  }
  EXPECT_EQ(Import(large), u"The file is not an Easy Set file that this printer can use.\n");
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Alpha"}));
  // A line ended by a lone line feed would hide the key of the next line.
  ui::ResetScript();
  EXPECT_EQ(Import(File({{u"nCopies", u"3\nnDuplex=2"}})), u"The Easy Set could not be imported.\n");
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Alpha"}));
  // In range it is taken as it stands.
  ui::ResetScript();
  EXPECT_EQ(Import(File({{u"nCopies", u"12"}})), u"");
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Alpha", u"p:Moved"}));
  EXPECT_EQ(Value(u"Moved", u"nCopies"), u"12");
}

// A file that is no Easy Set at all is answered so, whatever its bytes; a
// value that no list of the printer offers is named as such, wherever the
// favourite holds it, never with a range.
TEST_F(EditEasySetImport, FilesAndListValuesThePrinterCannotTakeAreNamed) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const std::u16string file = File({});
  std::mt19937 random(120);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      std::ofstream out(vx::LinuxPath(file), std::ios::binary | std::ios::trunc);
      for (int n = 0; n < 4096; ++n) out.put(static_cast<char>(random() & 0xFF));
    }
    EXPECT_EQ(EasySet_ReadFileHeader(file.c_str(), nullptr), 0);
    ui::ResetScript();
    EXPECT_EQ(Import(file), u"The file is not an Easy Set file that this printer can use.\n");
  }
  // A text without the header's keys is still read as a settings document:
  // its header is then judged field by field.
  std::ofstream(vx::LinuxPath(file), std::ios::binary | std::ios::trunc) << "[Notes]\r\nfirst=\t1\r\n";
  EXPECT_EQ(EasySet_ReadFileHeader(file.c_str(), nullptr), 1);
  // Bytes that are not UTF-8 (a name written in another code page) are read
  // as replacement characters: the file is still a settings document.
  std::ofstream(vx::LinuxPath(file), std::ios::binary | std::ios::trunc) << "[Notes]\r\nname=Caf\xE9 \xFF\r\n";
  EXPECT_EQ(EasySet_ReadFileHeader(file.c_str(), nullptr), 1);
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Alpha"}));
  struct Case {
    std::vector<std::pair<std::u16string, std::u16string>> edits;
    std::vector<std::array<std::u16string, 3>> lines;
    const char16_t* named;
  } const cases[] = {
      {{{u"nMediaType", u"9999"}}, {}, u"nMediaType=9999"},
      {{{u"nBookletOrder", u"77"}}, {}, u"nBookletOrder=77"},
      {{{u"bEdgeType", u"1"}, {u"nEdgeType", u"77"}}, {}, u"nEdgeType=77"},
      {{{u"nSimCMYKGray", u"77"}}, {}, u"nSimCMYKGray=77"},
      {{}, {{u"Watermark_Public", u"WMInfoCnt", u"1"}, {u"Watermark_Public", u"WMInfo1.crColor", u"12345"}},
       u"WMInfo1.crColor=12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.named));
    ui::ResetScript();
    EasySet_ClearList(list_);
    Add(u"Alpha", 1);
    const std::u16string said = Import(File(c.edits, c.lines));
    if (c.edits.empty()) {
      // A list the favourite carries: its row is refused.
      EXPECT_EQ(said, std::u16string(u"The Easy Set holds ") + c.named +
                          u", which no list of this printer offers. It cannot be imported.\n");
    } else {
      // A setting of the favourite's own: taken as the model starts it, and said.
      EXPECT_NE(said.find(u"another printer model"), std::u16string::npos) << vx::ToUtf8(said);
    }
    EXPECT_EQ(said.find(u" to 0"), std::u16string::npos) << vx::ToUtf8(said);
  }
}

// The watermark and the overlay form a favourite chose are positions in
// the lists it carries (held against them when it is applied), so a choice
// other than the first comes in as it stands and with no word.  (This
// model prints a host form through the overlay switch, 2; its sheet has no
// overlay box of its own.)
TEST_F(EditEasySetImport, PositionsInTheFavouritesOwnListsAreKept) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  EXPECT_EQ(Import(File({{u"wWmkListPos", u"5"}, {u"nOverlay_Switch_op", u"2"}, {u"nFormListPos", u"1"}})), u"");
  EXPECT_EQ(Value(u"Moved", u"wWmkListPos"), u"5");
  EXPECT_EQ(Value(u"Moved", u"nFormListPos"), u"1");
}

// A favourite made where the printer has what this one lacks: an output
// tray its model does not offer takes the model's own, and a staple and the
// finisher tray that need the finisher this printer has not are given up,
// each said; the favourite keeps what fits.
TEST_F(EditEasySetImport, AnotherPrintersValuesAreFittedAndSaid) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const std::u16string said =
      Import(File({{u"nOutBin", u"9"}, {u"bStaple", u"1"}, {u"nStapleMode", u"5"}, {u"nCopies", u"4"}}));
  EXPECT_NE(said.find(u"another printer model"), std::u16string::npos) << vx::ToUtf8(said);
  EXPECT_NE(said.find(u"Output Tray"), std::u16string::npos) << vx::ToUtf8(said);
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Alpha", u"p:Moved"}));
  EXPECT_EQ(Value(u"Moved", u"nOutBin"), u"1");
  EXPECT_EQ(Value(u"Moved", u"nCopies"), u"4");

  ui::ResetScript();
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const std::u16string finisher = Import(File({{u"nOutBin", u"3"}, {u"bStaple", u"1"}, {u"nStapleMode", u"5"}}));
  EXPECT_NE(finisher.find(u"finisher"), std::u16string::npos) << vx::ToUtf8(finisher);
  EXPECT_NE(Value(u"Moved", u"nOutBin"), u"3");
  EXPECT_EQ(Value(u"Moved", u"bStaple"), u"0");
}

// A tray record of a tray this model does not have (a favourite of a
// model with more trays) is the model's own record again, key and all,
// and without a word: the user set nothing on this printer's trays.
TEST_F(EditEasySetImport, ARecordOfATrayThisModelLacksIsTheModelsOwn) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const PaperTypeInfo& own = Sheet_GetPrivateDevMode(&sheet_.context)->PTInfoEach[4];
  const std::u16string said =
      Import(File({{u"PTInfoEach[4].szKey", u"\"InTray9\""}, {u"PTInfoEach[4].nValue", u"999"},
                   {u"PTInfoEach[4].nPaperWeight", u"999"}}));
  EXPECT_EQ(said, u"");
  EXPECT_EQ(Names(list_), (std::vector<std::u16string>{u"p:Alpha", u"p:Moved"}));
  EXPECT_EQ(Value(u"Moved", u"PTInfoEach[4].nValue"), vx::FromUtf8(std::to_string(own.nValue)));
  EXPECT_EQ(Value(u"Moved", u"PTInfoEach[4].nPaperWeight"), vx::FromUtf8(std::to_string(own.nPaperWeight)));
  EXPECT_EQ(Text(u"Moved", u"PTInfoEach[4].szKey"),
            vx::FromUtf8(std::string(own.szKey, strnlen(own.szKey, sizeof own.szKey))));
}

// The media of a tray this model has, of a list the model does not offer,
// is fitted and named as the sheet names it, not by its key.
TEST_F(EditEasySetImport, ATraysMediaIsNamedAsTheSheetNamesIt) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const std::u16string said = Import(File({{u"PTInfoEach[1].nPaperWeight", u"999"}}));
  EXPECT_NE(said.find(u"Paper Weight"), std::u16string::npos) << vx::ToUtf8(said);
  EXPECT_EQ(said.find(u"PTInfoEach"), std::u16string::npos) << vx::ToUtf8(said);
  EXPECT_NE(Value(u"Moved", u"PTInfoEach[1].nPaperWeight"), u"999");
}

// A favourite of a model with features this one lacks (perfect binding,
// centre erase, carbon copies from a tray this model does not take them
// from): each is given up and said; the carbon copy from a tray this model
// offers stays, unsaid.
TEST_F(EditEasySetImport, SettingsThisModelDoesNotOfferAreGivenUpAndSaid) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const std::u16string said =
      Import(File({{u"bPerfectBinding", u"1"}, {u"bCenterErase", u"1"}, {u"CarbonCopyTBL.bCarbonCopy", u"1"},
                   {u"CarbonCopyTBL.bCopyTray1", u"1"}, {u"CarbonCopyTBL.bCopyTray4", u"1"}}));
  EXPECT_NE(said.find(u"another printer model"), std::u16string::npos) << vx::ToUtf8(said);
  for (const char16_t* name : {u"Perfect Binding", u"Center Erase", u"Tray 4"})
    EXPECT_NE(said.find(name), std::u16string::npos) << vx::ToUtf8(name) << ": " << vx::ToUtf8(said);
  EXPECT_EQ(said.find(u"Tray 1"), std::u16string::npos) << vx::ToUtf8(said);
  const std::pair<const char16_t*, const char16_t*> held[] = {
      {u"bPerfectBinding", u"0"},           {u"bCenterErase", u"0"},
      {u"CarbonCopyTBL.bCopyTray4", u"0"},  {u"CarbonCopyTBL.bCopyTray1", u"1"},
      {u"CarbonCopyTBL.bCarbonCopy", u"1"},
  };
  for (const auto& [key, value] : held) EXPECT_EQ(Value(u"Moved", key), value) << vx::ToUtf8(key);
}

// A cover mode this printer does not offer is fitted either way, but named
// only where the cover is on: with the cover off the user never set it.
TEST_F(EditEasySetImport, TheDetailOfASettingThatIsOffIsFittedWithoutAWord) {
  struct Case {
    const char16_t* cover;
    bool named;
  } cases[] = {{u"0", false}, {u"1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.cover));
    ui::ResetScript();
    EasySet_ClearList(list_);
    Add(u"Alpha", 1);
    const std::u16string said = Import(File({{u"bFrontCover", c.cover}, {u"nFrontCoverMode", u"99"}}));
    EXPECT_EQ(said.find(u"Front Cover") != std::u16string::npos, c.named) << vx::ToUtf8(said);
    EXPECT_EQ(said.empty(), !c.named) << vx::ToUtf8(said);
    EXPECT_NE(Value(u"Moved", u"nFrontCoverMode"), u"99");
  }
}

// Page numbers' cover choice and position are the sheet's to ignore while
// page numbers are off: a value this model does not offer is then fitted
// without a word, and said by its setting's name while they are on.
TEST_F(EditEasySetImport, AFieldBehindABoxThatIsOffIsFittedWithoutAWord) {
  struct Case {
    const char16_t* pageNumbers;
    bool named;
  } cases[] = {{u"0", false}, {u"1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.pageNumbers));
    ui::ResetScript();
    EasySet_ClearList(list_);
    Add(u"Alpha", 1);
    const std::u16string said = Import(File({{u"DateTimePageNo.bPageNo", c.pageNumbers},
                                             {u"DateTimePageNo.nPN_PrintCover", u"99"},
                                             {u"DateTimePageNo.nPN_PrintNumPos", u"99"}}));
    EXPECT_EQ(said.empty(), !c.named) << vx::ToUtf8(said);
    EXPECT_EQ(said.find(u"DateTimePageNo"), std::u16string::npos) << vx::ToUtf8(said);
    EXPECT_NE(Value(u"Moved", u"DateTimePageNo.nPN_PrintCover"), u"99");
  }
}

}  // namespace

namespace {

// Every list field the import judges by a rule of its own, on each sample
// model: a favourite holding a value the model's list does not offer for
// each of them (with the box the field stands behind on) is fitted, and
// the notice names each setting by the sheet's text for it, never by a key.
class EditEasySetImportOnEachModel : public EditEasySetImport, public ::testing::WithParamInterface<const char16_t*> {
 protected:
  std::u16string Model() const override { return GetParam(); }
};

TEST_P(EditEasySetImportOnEachModel, EveryFittedSettingIsNamedAsTheSheetNamesIt) {
  const OEMDEV& sheet = *Sheet_GetPrivateDevMode(&sheet_.context);
  std::vector<std::pair<std::u16string, std::u16string>> edits;
  std::vector<std::string> keys;
  for (const FieldRule& rule : Import_FieldRules()) {
    OemDevValue field{};
    // A tray record naming a tray the model lacks is the model's own again,
    // without a word.
    if (!rule.offers || !SetIO_OEMDEVKeyAt(&sheet, rule.offset, &field) || std::strstr(field.key, ".nValue")) continue;
    int32_t unoffered = -1;
    for (int32_t v = 1; v <= 120 && unoffered < 0; ++v)
      if (rule.offers(sheet, rule.offset, v) == 0) unoffered = v;
    if (unoffered < 0) continue;
    edits.push_back({vx::FromUtf8(field.key), vx::FromUtf8(std::to_string(unoffered))});
    keys.push_back(field.key);
    OemDevValue box{};
    if (rule.switchAt != FieldRule::kNoSwitch && SetIO_OEMDEVKeyAt(&sheet, rule.switchAt, &box))
      edits.push_back({vx::FromUtf8(box.key), u"1"});
  }
  ASSERT_FALSE(keys.empty());
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const size_t missed = Lookup_Misses().size();
  const std::u16string said = Import(File(edits));
  EXPECT_NE(said.find(u"another printer model"), std::u16string::npos) << vx::ToUtf8(said);
  const std::string text = vx::ToUtf8(said);
  for (const std::string& key : keys) {
    const std::string last = key.substr(key.rfind('.') == std::string::npos ? 0 : key.rfind('.') + 1);
    EXPECT_EQ(text.find(last), std::string::npos) << key << ": " << text;
  }
  const std::vector<LookupMiss> misses = Lookup_Misses();
  for (size_t i = missed; i < misses.size(); ++i)
    EXPECT_NE(misses[i].node, "Easy_ShowSetting") << misses[i].key << ": " << text;
}

INSTANTIATE_TEST_SUITE_P(SampleModels, EditEasySetImportOnEachModel,
                         ::testing::Values(u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030",
                                           u"VX-C8070", u"VX-C9080", u"VX-M3020"));

// The page numbers' cover choice is named as the model's Date/Time/Page
// dialog names it: "Cover Page" where that dialog offers the cover page,
// "Skip Pages" where it offers the pages to skip instead.
struct CoverNameCase {
  const char16_t* model;
  const char16_t* name;
  const char16_t* otherName;
};
class EditEasySetImportOfCoverChoice : public EditEasySetImport, public ::testing::WithParamInterface<CoverNameCase> {
 protected:
  std::u16string Model() const override { return GetParam().model; }
};

TEST_P(EditEasySetImportOfCoverChoice, TheNoticeNamesItAsTheModelsDialogDoes) {
  EasySet_ClearList(list_);
  Add(u"Alpha", 1);
  const std::u16string said =
      Import(File({{u"DateTimePageNo.bPageNo", u"1"}, {u"DateTimePageNo.nPN_PrintCover", u"99"}}));
  EXPECT_NE(said.find(GetParam().name), std::u16string::npos) << vx::ToUtf8(said);
  EXPECT_EQ(said.find(GetParam().otherName), std::u16string::npos) << vx::ToUtf8(said);
}

INSTANTIATE_TEST_SUITE_P(SampleModels, EditEasySetImportOfCoverChoice,
                         ::testing::Values(CoverNameCase{u"VX-C5040", u"Cover Page", u"Skip Pages"},
                                           CoverNameCase{u"VX-C6050", u"Skip Pages", u"Cover Page"}));

}  // namespace

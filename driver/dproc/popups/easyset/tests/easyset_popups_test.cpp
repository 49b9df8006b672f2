// The Save Easy Set and Easy Set Option Setting dialogs on a document sheet
// of the sample printer, answered by a script as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "dialog_texts.h"
#include "easyset/easyset_icons.h"
#include "easyset/easyset_popups.h"
#include "easyset/easyset_store.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "text_blocks/text_block.h"
#include "transfer/easyset_record.h"
#include "user_helpers/user_helpers.h"
#include "vx/gdi_surface.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

EasySetRecord *Entry(const std::u16string &name, bool isDefault = false) {
  EasySetRecord prefix{};
  memcpy(prefix.header.magic, kSettingsMagic, 4);
  prefix.header.versionnum = 1;
  memcpy(prefix.header.name, name.c_str(), name.size() * 2);
  prefix.isDefaultEntry = isDefault ? 1 : 0;
  return EasySet_NewRecord(prefix, u"x", 2);
}

class EasySetPopups : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    EasySetPopups_Install();
    list_ = EasySet_CreateList();
    EasySet_Append(list_, Entry(u"Default", true), 0);
    Sheet_GetWorkArea(&sheet_.context)->pEasySetList = list_;
    cap().nCapDlg_EasySet = 1;
    vx::SetSysSetting("spooler.admins", "*");
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    // A set-up that stopped early left no sheet.
    if (PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context)) work->pEasySetList = nullptr;
    EasySet_FreeList(list_);
    Popup_SetSlot(kSlotSaveEasySet, nullptr);
    Popup_SetSlot(kSlotEasySetOption, nullptr);
    vx::SetSysSetting("spooler.admins", "*");
    vx::ui::ResetScript();
  }
  CmnDevCap &cap() { return *Ctx_Current()->devCap; }
  int Save() { return SaveEasySetDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)); }
  void Fill(int shared, int personal) {
    for (int i = 0; i < shared; ++i) EasySet_Append(list_, Entry(u"S" + std::u16string(1, u'A' + i)), 0);
    for (int i = 0; i < personal; ++i) EasySet_Append(list_, Entry(u"P" + std::u16string(1, u'A' + i)), 1);
  }
  static void Picture(HWND dialog, const std::string &name) {
    std::filesystem::create_directories("pictures");
    HBITMAP shot = vx::ui::PaintWindow(dialog);
    EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/" + name + ".png"));
  }
  static bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
  std::u16string PrinterName() {
    WCHAR name[260] = {};
    Cmn_GetPrinterName(sample_.printer, name, 260);
    return name;
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  EasySetList *list_ = nullptr;
};

// The Sharing box follows the user's rights and the counts of the list: 30
// shared favourites (the default entry counted) leave only a personal save,
// 20 personal ones only a shared save.
TEST_F(EasySetPopups, SharingFollowsRightsAndCounts) {
  struct Case {
    bool admin;
    int shared, personal;  // besides the default entry
    bool checked, enabled;
  } cases[] = {{true, 0, 0, true, true},      {true, 29, 0, false, false}, {true, 28, 20, true, false},
               {true, 28, 19, true, true},    {false, 0, 0, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.admin << " " << c.shared << "/" << c.personal);
    EasySet_ClearList(list_);
    EasySet_Append(list_, Entry(u"Default", true), 0);
    Fill(c.shared, c.personal);
    vx::SetSysSetting("spooler.admins", c.admin ? "*" : "");
    bool checked = false, enabled = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                            checked = Checked(d, 1904);
                            enabled = Enabled(d, 1904);
                          }),
                          vx::ui::Press(IDCANCEL)});
    EXPECT_EQ(Save(), IDCANCEL);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(EasySet_CountAll(list_), 1 + c.shared + c.personal);
  }
}

// Both forms of Save Easy Set and the Option dialog speak the model's words,
// not their templates'.
TEST_F(EasySetPopups, DialogsSpeakTheModelsWords) {
  const std::vector<std::pair<int, std::u16string>> save = {
      {0, u"Save Easy Set"}, {1900, u"Name:"}, {1905, u"Comment:"}, {1902, u"Icon"}, {1904, u"Sharing"}};
  const std::vector<std::pair<int, std::u16string>> restore = {
      {1919, u"Restore Items (The Items Below Can Be Selected)"},
      {1920, u"Original Document Size, Orientation"},
      {1921, u"Copies"},
      {1922, u"Paper Type Setting [List Information]"},
      {1923, u"Overlay [File List Information]"},
      {1924, u"Per Page Setting [List Information]"},
      {1925, u"Watermark [Text List Information]"},
      {1926, u"Sharing too."},
      {1034, u"Select All"}};
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    cap().nCapDlg_EasySet = type;
    std::vector<std::pair<int, std::u16string>> texts = save;
    if (type == 2) texts.insert(texts.end(), restore.begin(), restore.end());
    vx::ui::AnswerDialog(
        {vx::ui::Do([&](HWND d) { vx::test::ExpectDialogTexts(d, texts); }), vx::ui::Press(IDCANCEL)});
    EXPECT_EQ(Save(), IDCANCEL);
  }
  RestoreItems items{};
  EasySetOptParam param{&sheet_.context, &items};
  std::vector<std::pair<int, std::u16string>> options = restore;
  options.push_back({0, u"Easy Set Option Setting"});
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) { vx::test::ExpectDialogTexts(d, options); }), vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(EasySetOptionDlg_Open(nullptr, reinterpret_cast<LPARAM>(&param)), 2);
}

// OK keeps the favourite in the list (selected), in the printer's store and
// in the order, with its comment and the default icon.
TEST_F(EasySetPopups, SaveReachesListStoreAndOrder) {
  std::u16string iconShown;
  vx::ui::AnswerDialog({vx::ui::SetText(1901, u"Weekly report"), vx::ui::SetText(1906, u"Two-sided, stapled"),
                        vx::ui::Do([&](HWND d) {
                          WCHAR text[16] = {};
                          const LRESULT pos = SendDlgItemMessageW(d, 1903, CB_GETCURSEL, 0, 0);
                          SendDlgItemMessageW(d, 1903, CB_GETLBTEXT, pos, reinterpret_cast<LPARAM>(text));
                          iconShown = text;
                          Picture(d, "save_easyset_167");
                        }),
                        vx::ui::Press(IDOK)});
  ASSERT_EQ(Save(), 1);
  const EasySetRecord *saved = EasySet_GetFirst(list_);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(std::u16string(saved->header.name), u"Weekly report");
  EXPECT_EQ(std::u16string(saved->header.comment), u"Two-sided, stapled");
  EXPECT_EQ(saved->isPersonal, 0);
  EXPECT_EQ(saved->header.iconShown, 1);
  // The sample model offers its own four icons, the first by default.
  EXPECT_EQ(saved->header.iconNumber, 0);
  EXPECT_EQ(iconShown, u"000");

  EasySetList *reread = EasySet_CreateList();
  EasySet_ReadSharedList(sample_.printer, reread);
  ASSERT_EQ(EasySet_CountAll(reread), 1);
  EXPECT_EQ(std::u16string(EasySet_GetHead(reread)->header.name), u"Weekly report");
  EasySet_FreeList(reread);
  EasySetOrderTable order{};
  WCHAR driver[260] = {};
  Cmn_GetDriverName(sample_.printer, driver, 260);
  EasySet_ReadOrder(Ctx_Current()->vendorKeyName, PrinterName().c_str(), driver, &order);
  ASSERT_EQ(order.count, 2);
  EXPECT_EQ(std::u16string(order.entries[1].name), u"Weekly report");
}

// The icon combo offers the model's own icons when it lists them, else the
// whole strip with stapling and punching icons only for a model with those
// features; an icon not offered sits at the last position.
TEST_F(EasySetPopups, IconsFollowTheModelsFeatures) {
  const int n = EasySet_GetIconCount();
  ASSERT_EQ(n, 80);
  EXPECT_EQ(EasySet_DefaultIcon(), 0);
  EXPECT_EQ(EasySet_IconToComboPos(2), 2);
  EXPECT_EQ(EasySet_IconToComboPos(40), 4);
  const int listed = cap().nEasySetIconCount;
  cap().nEasySetIconCount = 0;
  EXPECT_EQ(EasySet_DefaultIcon(), 56);
  struct Case {
    int staple, punch, icon, offered, pos;
  } cases[] = {{1, 1, 40, 1, 40}, {0, 1, 40, 0, n - 1}, {0, 1, 56, 1, 56 - 14}, {1, 0, 56, 1, 56 - 15},
               {1, 1, n, 1, n - 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.staple << c.punch << " " << c.icon);
    cap().bCapStaple = c.staple;
    cap().bCapHolePunch = c.punch;
    EXPECT_EQ(EasySet_IsIconOffered(c.icon), c.offered);
    EXPECT_EQ(EasySet_IconToComboPos(c.icon), c.pos);
  }
  WCHAR text[4];
  EasySet_IconText(7, text);
  EXPECT_EQ(std::u16string(text), u"007");
  EXPECT_EQ(EasySet_IconFromText(text), 7);
  cap().nEasySetIconCount = listed;
}

// An item of the icon list shows the icon its text numbers, alone: not
// the number beside it.
TEST_F(EasySetPopups, IconListItemsShowTheIconWithoutItsNumber) {
  HMODULE images = nullptr;
  if (!Module_GetImageResModule()) {
    images = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_R.DLL").c_str());
    ASSERT_NE(images, nullptr);
    Module_SetImageResModule(images);
  }
  HWND icons = CreateWindowExW(0, u"COMBOBOX", u"", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(icons, nullptr);
  SendMessageW(icons, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"005"));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateCompatibleBitmap(dc, 60, 20);
  HGDIOBJ old = SelectObject(dc, surface);
  auto recorder = vx::gdi::StartRecording(dc);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_COMBOBOX;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  item.hwndItem = icons;
  item.rcItem = RECT{0, 0, 60, 20};
  EasySet_DrawComboItem(&item);
  std::vector<std::string> seen;
  for (const vx::gdi::Call &c : recorder->calls) {
    if (c.op == "BitBlt" && c.sourceId) seen.push_back(std::to_string(c.sourceId) + "@" + std::to_string(c.args[4]));
    if (!c.text.empty()) seen.push_back(std::string(c.text.begin(), c.text.end()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"480@80"}));
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
  DestroyWindow(icons);
  if (images) {
    Module_SetImageResModule(nullptr);
    FreeLibrary(images);
  }
}

// Empty and duplicate names keep the dialog open with their message; the
// same name is refused within a kind and allowed across kinds.  An icon is
// only asked for when the favourite shows one.
TEST_F(EasySetPopups, NamesAreCheckedPerKind) {
  Fill(1, 1);  // "SA" shared, "PA" personal
  vx::ui::AnswerDialog({vx::ui::Press(IDOK), vx::ui::SetText(1901, u"SA"), vx::ui::Press(IDOK),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(Save(), IDCANCEL);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 2u);
  EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"Enter a name for the Easy Set."), std::u16string::npos);
  EXPECT_NE(vx::ui::MessageBoxes()[1].text.find(u"An Easy Set named SA already exists."), std::u16string::npos);
  EXPECT_EQ(EasySet_CountAll(list_), 3);

  // "SA" as a personal favourite, without an icon.
  vx::ui::AnswerDialog({vx::ui::SetText(1901, u"SA"), vx::ui::SetCheck(1904, false), vx::ui::SetCheck(1902, false),
                        vx::ui::Do([](HWND d) { SendDlgItemMessageW(d, 1903, CB_SETCURSEL, static_cast<WPARAM>(-1), 0); }),
                        vx::ui::Press(IDOK)});
  ASSERT_EQ(Save(), 1);
  EXPECT_EQ(EasySet_GetFirst(list_)->isPersonal, 1);
  EXPECT_EQ(EasySet_GetFirst(list_)->header.iconShown, 0);
  // A second personal "SA" is refused.
  vx::ui::AnswerDialog({vx::ui::SetText(1901, u"SA"), vx::ui::SetCheck(1904, false), vx::ui::Press(IDOK),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(Save(), IDCANCEL);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 3u);
  EXPECT_EQ(EasySet_CountAll(list_), 4);
  // A name the model's input limit refuses, in the model's words.
  vx::ui::AnswerDialog({vx::ui::SetText(1901, u"Report\tA"), vx::ui::Press(IDOK), vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(Save(), IDCANCEL);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 4u);
  EXPECT_EQ(vx::ui::MessageBoxes()[3].text, u"Line breaks and control characters cannot be used here.");
  EXPECT_EQ(EasySet_CountAll(list_), 4);
  // A name is only shown, never sent to the printer: quotation marks stay.
  vx::ui::AnswerDialog({vx::ui::SetText(1901, u"Report \"A\""), vx::ui::Press(IDOK)});
  ASSERT_EQ(Save(), 1);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 4u);
  EXPECT_EQ(std::u16string(EasySet_GetFirst(list_)->header.name), u"Report \"A\"");
}

// The wider dialog asks for the restore items: Select All without the right
// to administer the printer leaves "Sharing too." off, and OK saves the
// boxes as the favourite's flags; Default clears them.
TEST_F(EasySetPopups, TypeTwoSavesTheRestoreItems) {
  cap().nCapDlg_EasySet = 2;
  struct Case {
    bool admin;
    int button;
    BYTE flags[8];
  } cases[] = {{true, 1034, {1, 1, 1, 1, 1, 1, 1, 0}}, {false, 1034, {1, 1, 1, 1, 1, 1, 0, 0}},
               {true, 1032, {0, 0, 0, 0, 0, 0, 0, 0}}};
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n);
    vx::SetSysSetting("spooler.admins", c.admin ? "*" : "");
    const std::u16string name = u"Set " + std::u16string(1, u'0' + n++);
    bool sharingTooEnabled = true;
    vx::ui::AnswerDialog({vx::ui::SetText(1901, name), vx::ui::SetCheck(1904, false), vx::ui::Press(1034),
                          vx::ui::Press(c.button), vx::ui::Do([&](HWND d) {
                            sharingTooEnabled = Enabled(d, 1926);
                            if (n == 1) Picture(d, "save_easyset_220");
                          }),
                          vx::ui::Press(IDOK)});
    ASSERT_EQ(Save(), 1);
    const EasySetRecord *saved = EasySet_GetFirst(list_);
    EXPECT_EQ(std::u16string(saved->header.name), name);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(saved->header.restoreItems.item[i], c.flags[i]) << i;
    EXPECT_EQ(sharingTooEnabled, c.admin && c.button == 1034);
  }
}

// The Option dialog edits the flags in place: hidden boxes carry their flag
// through, flag 6 stays as it was without the right to administer, flag 7
// is never touched, and Cancel changes nothing.
TEST_F(EasySetPopups, OptionDialogEditsTheFlags) {
  struct Case {
    bool admin;
    std::vector<int> clicks;
    int end;
    BYTE before[8], after[8];
  } cases[] = {
      {true, {}, IDOK, {1, 0, 1, 0, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 1, 1}},
      {false, {}, IDOK, {0, 0, 0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 1, 1, 0}},
      {false, {1032}, IDOK, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 1, 1}},
      {true, {1032}, IDOK, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1}},
      {true, {1034}, IDOK, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0}},
      {true, {1925}, IDOK, {0, 0, 0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}},
      {true, {1034}, IDCANCEL, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    vx::SetSysSetting("spooler.admins", c.admin ? "*" : "");
    RestoreItems items{};
    memcpy(items.item, c.before, 8);
    EasySetOptParam param{&sheet_.context, &items};
    std::vector<vx::ui::Step> steps;
    for (int id : c.clicks) steps.push_back(vx::ui::Press(id));
    if (n == 1) steps.push_back(vx::ui::Do([](HWND d) { Picture(d, "easyset_option_170"); }));
    steps.push_back(vx::ui::Press(c.end));
    vx::ui::AnswerDialog(steps);
    EXPECT_EQ(EasySetOptionDlg_Open(nullptr, reinterpret_cast<LPARAM>(&param)), c.end == IDOK ? 1 : 2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(items.item[i], c.after[i]) << i;
  }
}

}  // namespace

// My Tab's administrator settings: the rule that makes the model's modes of
// a sheet, the My Tab Setting dialog driven by a script, the guide flag and
// the shared arrangement the Settings page loads and stores, and the model's
// default arrangement.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "mytab/mytab_admin.h"
#include "mytab/mytab_store.h"
#include "mytab_setting/mytab_setting.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

// Fields not named here are zero. For edit, 1 allows editing and 0 forbids it.
DevOption Record(uint8_t open, uint8_t share, uint8_t edit, uint8_t guide = 0) {
  DevOption d{};
  d.MT_MngOpen = open;
  d.MT_MngShare = share;
  d.MT_MngEdit = edit;
  d.MT_MngGuide = guide;
  return d;
}

// Runs the rule on plain records, without a printer or a sheet.
TEST(MyTabRule, ModesByTheAdministratorsSettings) {
  struct Case {
    const char* what;
    int32_t management;
    MyTabModes model;
    DevOption dev;
    MyTabModes expected;
  };
  // Index 0 is the administrator, followed by user and client. When hidden, an open mode of 1
  // becomes 0 and others stay, so {1, 0, 2} gives {0, 0, 2}. When shared, the other two take the
  // administrator's open mode, giving {1, 1, 1}.
  const MyTabModes model{{1, 0, 2}, {1, 0, 1}};
  const Case cases[] = {
      {"no management: the model's modes whatever the record", 0, model, Record(0, 1, 0), model},
      {"hidden: 'with the pages' modes follow, 'alone' and 'no' stay", 1, model, Record(0, 0, 1), {{0, 0, 2}, {1, 1, 1}}},
      {"shown, editable: every class may edit", 1, model, Record(1, 0, 1), {{1, 0, 2}, {1, 1, 1}}},
      {"editing forbidden", 1, model, Record(1, 0, 0), {{1, 0, 2}, {0, 0, 0}}},
      {"shared: user and client follow, only the administrator edits", 1, model, Record(1, 1, 1),
       {{1, 1, 1}, {1, 0, 0}}},
      {"shared, editing forbidden", 1, model, Record(1, 1, 0), {{1, 1, 1}, {0, 0, 0}}},
      {"shared, hidden", 1, model, Record(0, 1, 1), {{0, 0, 0}, {1, 0, 0}}},
  };
  for (const Case& c : cases) {
    // The rule changes the modes in place, so each case works on its own copy.
    MyTabModes m = c.model;
    MyTab_ApplyAdminSetting(&m, c.management, &c.dev);
    EXPECT_EQ(std::memcmp(&m, &c.expected, sizeof m), 0) << c.what;
  }
  // Without a device record the model's modes stay, even with management on.
  MyTabModes m = model;
  MyTab_ApplyAdminSetting(&m, 1, nullptr);
  EXPECT_EQ(std::memcmp(&m, &model, sizeof m), 0);
}

// Works on a real sheet of the sample printer, so dialog, device options and stored arrangements
// act together.
class MyTabAdmin : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    // The rule does nothing for a model without management, so these tests need one that has it.
    ASSERT_TRUE(Ctx_Current()->devCap && Ctx_Current()->devCap->bCapMyTab_Management);
  }
  void TearDown() override {
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    ui::ResetScript();
  }
  DevOption& dev() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  // Copies the stored list and frees it. Nothing stored gives an empty vector. The size is in
  // bytes, so 16 means four entries.
  std::vector<int32_t> Stored(bool printer) {
    DWORD size = 0;
    int32_t* list = printer ? MyTab_ReadPrinterValue(sample_.printer, &size, kMyTabData)
                            : MyTab_ReadUserData(sample_.printer, &size, kMyTabData);
    std::vector<int32_t> v(list, list ? list + size / 4 : list);
    MyTab_FreeList(list);
    return v;
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

// The sample's default, and one sheet's settings never changing the
// model's modes another sheet sees.
TEST_F(MyTabAdmin, DefaultArrangementAndModesPerSheet) {
  DWORD size = 0;
  int32_t* list = MyTab_LoadDefaultArrangement(&size);
  ASSERT_NE(list, nullptr);
  // Twenty bytes are the five entries compared next.
  ASSERT_GE(size, 20u);
  EXPECT_EQ((std::vector<int32_t>(list, list + 5)), (std::vector<int32_t>{1063, 1001, -1, 1208, 0}));
  MyTab_FreeList(list);

  const CmnDevCap* cap = Ctx_Current()->devCap;
  const MyTabModes before = MyTab_ModelModes(cap);
  const DevOption hidden = Record(0, 1, 0);
  const MyTabModes other = MyTab_EffectiveModes(cap, &hidden);
  // Hiding turns a 1 into 0 and keeps other values, so this holds whichever mode the sample has.
  EXPECT_EQ(other.open[0], before.open[0] == 1 ? 0 : before.open[0]);
  // Read again after the rule has run: the effective modes must be a copy and not the model's own
  // data.
  const MyTabModes after = MyTab_ModelModes(cap);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(MyTabAdmin, DialogSetsTheFourBytes) {
  // Starts shown, not shared and editable, the one combination in which the guide box is enabled.
  dev() = DevOption{};
  dev().MT_MngOpen = 1;
  dev().MT_MngEdit = 1;
  bool initial = false, guideOffWhenShared = false, allOffWhenHidden = false;
  // Each press toggles a box: the guide is checked, then sharing locks it, then hiding locks the
  // other three. The closing Cancel must drop these changes.
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      initial = IsDlgButtonChecked(d, 862) && !IsDlgButtonChecked(d, 863) &&
                                !IsDlgButtonChecked(d, 864) && IsWindowEnabled(GetDlgItem(d, 865));
                      std::filesystem::create_directories("pictures");
                      HBITMAP shot = ui::PaintWindow(d);
                      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/mytab_setting_861.png"));
                    }),
                    ui::Press(865), ui::Press(863), ui::Do([&](HWND d) {
                      guideOffWhenShared = !IsWindowEnabled(GetDlgItem(d, 865));
                    }),
                    ui::Press(862), ui::Do([&](HWND d) {
                      allOffWhenHidden = !IsWindowEnabled(GetDlgItem(d, 863)) && !IsWindowEnabled(GetDlgItem(d, 864)) &&
                                         !IsWindowEnabled(GetDlgItem(d, 865));
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(MyTabSetting_Open(nullptr, &sheet_.context), 0);
  EXPECT_TRUE(initial);
  EXPECT_TRUE(guideOffWhenShared);
  EXPECT_TRUE(allOffWhenHidden);
  EXPECT_EQ(dev().MT_MngShare, 0);  // Cancel writes nothing
  EXPECT_EQ(ui::Dialogs().back().caption, u"My Tab Setting");

  // The second run starts from the record again, so My Tab is still shown and the guide unchecked.
  // Checking 863 and 864 therefore gives share 1, edit 0 and guide 0.
  ui::AnswerDialog({ui::Press(863), ui::Press(864), ui::Press(IDOK)});
  EXPECT_EQ(MyTabSetting_Open(nullptr, &sheet_.context), 1);
  EXPECT_EQ(dev().MT_MngOpen, 1);
  EXPECT_EQ(dev().MT_MngShare, 1);
  EXPECT_EQ(dev().MT_MngEdit, 0);
  EXPECT_EQ(dev().MT_MngGuide, 0);
}

// Goes through three states of the record: hidden, shown without sharing, and shared. They decide
// whether nothing, the guide flag or the arrangement is moved.
TEST_F(MyTabAdmin, GuideFlagAndSharedArrangement) {
  // Hidden My Tab: nothing loaded or stored.
  dev() = Record(0, 1, 1, 1);
  DWORD size = 0;
  EXPECT_EQ(MyTab_LoadAdminSetting(&sheet_.context, 0, &size), nullptr);
  // Having nothing to store counts as success, so the empty printer value is checked separately.
  EXPECT_TRUE(MyTab_SaveAdminSetting(&sheet_.context, 1));
  EXPECT_TRUE(Stored(true).empty());

  // Not shared: the guide flag goes to the user and comes back.
  dev() = Record(1, 0, 1, 0);
  EXPECT_TRUE(MyTab_SaveAdminSetting(&sheet_.context, 1));
  // Set to the opposite of what was saved, so the 0 afterwards must come from the load. The load
  // still returns null, as there is no shared list to hand out.
  dev().MT_MngGuide = 1;
  EXPECT_EQ(MyTab_LoadAdminSetting(&sheet_.context, 1, &size), nullptr);
  EXPECT_EQ(dev().MT_MngGuide, 0);

  // Shared: the user's arrangement, else the model's default, is copied to
  // the printer and is what mode 0 answers.
  dev() = Record(1, 1, 1, 0);
  ASSERT_TRUE(MyTab_SaveAdminSetting(&sheet_.context, 1));
  // The user has stored no arrangement yet, so the printer gets the model's default, the same five
  // entries as in the first test.
  const std::vector<int32_t> fromModel = Stored(true);
  ASSERT_GE(fromModel.size(), 5u);
  EXPECT_EQ((std::vector<int32_t>(fromModel.begin(), fromModel.begin() + 5)),
            (std::vector<int32_t>{1063, 1001, -1, 1208, 0}));
  // Differs from the default from its first entry on, so the comparison below can tell which of
  // the two was copied.
  const int32_t mine[] = {1208, -1, 1063, 0};
  ASSERT_TRUE(MyTab_WriteUserData(sample_.printer, mine, sizeof mine, kMyTabData));
  // Saving again replaces the default on the printer with the user's own list.
  ASSERT_TRUE(MyTab_SaveAdminSetting(&sheet_.context, 0));
  int32_t* shared = MyTab_LoadAdminSetting(&sheet_.context, 0, &size);
  ASSERT_NE(shared, nullptr);
  // The size set by the load must match as well: 16 bytes for the four entries.
  EXPECT_EQ((std::vector<int32_t>(shared, shared + size / 4)), (std::vector<int32_t>(mine, mine + 4)));
  MyTab_FreeList(shared);
}

}  // namespace

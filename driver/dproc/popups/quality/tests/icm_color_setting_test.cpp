// ICM Setting and the Color Setting shell over a document sheet of the
// sample model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dialog_texts.h"
#include "locale_defaults/locale_defaults.h"
#include "quality_fixture.h"
#include "vx/module.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

using quality_test::Picture;
using quality_test::Sheet;
using quality_test::SheetOptions;
namespace ui = vx::ui;

// Stored methods 1 and 2 both show on 1355, 3 shows on 1356 and 4 on 1357.
constexpr int kMethod[] = {1355, 1356, 1357};
// The first two do not follow the stored numbers: 1358 stands for intent 2 and 1359 for intent 1.
// 1360 and 1361 stand for 3 and 4.
constexpr int kIntent[] = {1358, 1359, 1360, 1361};

// Returns the id of the one checked button, 0 when none is checked, and -1 when more than one is.
// A group that lost its exclusivity therefore fails a comparison with an id.
int Checked(HWND dialog, const int* ids, int n) {
  int found = 0;
  for (int i = 0; i < n; ++i)
    if (IsDlgButtonChecked(dialog, ids[i]) == BST_CHECKED) found = found ? -1 : ids[i];
  return found;
}

// Sets the system's version (in the test's own system root, so after the
// sheet made it).
class OsVersion {
 public:
  OsVersion(const char* major, const char* minor) {
    vx::SetSysSetting("os.major", major);
    vx::SetSysSetting("os.minor", minor);
  }
  // An object declared after the Sheet is destroyed before it, so these calls still run while the
  // sheet's system root exists.
  ~OsVersion() {
    vx::SetSysSetting("os.major", "");
    vx::SetSysSetting("os.minor", "");
  }
};

TEST(IcmSetting, FieldsShowOnTheirButtonsAndOkReadsThemBack) {
  // Each case gives the stored pair, the buttons it should light, and the pair after OK. Method 1
  // lights the host button and reads back as 2. Values with no button, such as 9 or method 0,
  // light nothing and survive OK unchanged.
  struct Case {
    BYTE method, intent;
    int methodButton, intentButton;
    BYTE storedMethod, storedIntent;
  } cases[] = {{1, 1, 1355, 1359, 2, 1}, {2, 2, 1355, 1358, 2, 2}, {3, 3, 1356, 1360, 3, 3},
               {4, 4, 1357, 1361, 4, 4}, {9, 9, 0, 0, 9, 9},       {0, 4, 0, 1361, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << ", intent " << int(c.intent));
    Sheet sheet;
    ASSERT_TRUE(sheet.ready());
    // With version 5.1 the printer-side buttons are enabled, so methods 3 and 4 are tested as
    // choices the user could make.
    OsVersion xp("5", "1");
    sheet.settings().ColorICM.nMethod = c.method;
    sheet.settings().ColorICM.nIntent = c.intent;
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        EXPECT_EQ(Checked(dialog, kMethod, 3), c.methodButton);
                        EXPECT_EQ(Checked(dialog, kIntent, 4), c.intentButton);
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1357)));
                      }),
                      ui::Press(IDOK)});
    EXPECT_EQ(sheet.Run(129, IcmSettingDlg_Proc), IDOK);
    EXPECT_EQ(sheet.settings().ColorICM.nMethod, c.storedMethod);
    EXPECT_EQ(sheet.settings().ColorICM.nIntent, c.storedIntent);
  }
}

// The dialog speaks the model's words, not its template's.
TEST(IcmSetting, SpeaksTheModelsWords) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  ui::AnswerDialog({ui::Do([](HWND dialog) {
    vx::test::ExpectDialogTexts(dialog, {{0, u"ICM Setting"},
                                         {1381, u"ICM Method"},
                                         {1355, u"ICM Handled by Host System"},
                                         {1356, u"ICM Handled by Printer"},
                                         {1357, u"ICM Handled by Printer using printer calibration"},
                                         {1382, u"ICM Intent"},
                                         {1358, u"Pictures"},
                                         {1359, u"Graphics"},
                                         {1360, u"Proof"},
                                         {1361, u"Match"}});
  })});
  EXPECT_EQ(sheet.Run(129, IcmSettingDlg_Proc), IDCANCEL);
}

TEST(IcmSetting, PrinterSideMethodsAreOffFromVersionSixOn) {
  // "10" is the case that needs the version compared as a number: as text it would sort before "6"
  // and the buttons would stay enabled.
  struct Case {
    const char *major, *minor;
    bool offered;
  } cases[] = {{"5", "1", true}, {"5", "2", true}, {"6", "0", false}, {"10", "0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
    Sheet sheet;
    ASSERT_TRUE(sheet.ready());
    OsVersion version(c.major, c.minor);
    // Method 4 belongs to a button that is disabled from version 6 on. Its button must still be
    // checked, since disabling a choice does not change the stored setting.
    sheet.settings().ColorICM.nMethod = 4;
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 1356)) != 0, c.offered);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 1357)) != 0, c.offered);
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1355)));
      EXPECT_EQ(Checked(dialog, kMethod, 3), 1357) << "the stored method is still shown";
      if (!c.offered) {
        EXPECT_TRUE(Picture(dialog, "icm_setting_vista"));
      }
    })});
    EXPECT_EQ(sheet.Run(129, IcmSettingDlg_Proc), IDCANCEL);
  }
}

TEST(IcmSetting, DefaultTouchesOnlyTheTwoFields) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  OsVersion xp("5", "1");
  const OEMDEV defaults = *Sheet_InitDefaultPrivateDevMode(sheet.context());
  // Each field gets a value that differs from the model's default, whatever that is, so Default
  // has something to change in both.
  sheet.settings().ColorICM.nMethod = defaults.ColorICM.nMethod == 4 ? 3 : 4;
  sheet.settings().ColorICM.nIntent = defaults.ColorICM.nIntent == 3 ? 4 : 3;
  // Moved away from its default on purpose: Default in this dialog must leave it as it is.
  sheet.settings().dwProfSrcType = defaults.dwProfSrcType + 3;
  // The expected result is the current settings with just ColorICM taken from the defaults.
  // Comparing the whole structure then shows any other field that Default touches.
  OEMDEV expected = sheet.settings();
  expected.ColorICM = defaults.ColorICM;
  ui::AnswerDialog({ui::Press(1032), ui::Do([&](HWND dialog) {
                      EXPECT_NE(Checked(dialog, kMethod, 3), 0);
                      EXPECT_EQ(std::memcmp(&sheet.settings(), &expected, sizeof expected), 0);
                      EXPECT_TRUE(Picture(dialog, "icm_setting_default"));
                    }),
                    ui::Press(IDOK)});
  // Drops the runs recorded while the sheet was being made, so that the list holds those of this
  // dialog alone.
  Sheet::Runs().clear();
  EXPECT_EQ(sheet.Run(129, IcmSettingDlg_Proc), IDOK);
  // OK reads the host's method back as 2.
  if (expected.ColorICM.nMethod == 1) expected.ColorICM.nMethod = 2;
  EXPECT_EQ(std::memcmp(&sheet.settings(), &expected, sizeof expected), 0);
  EXPECT_EQ(Sheet::Runs(), (std::vector<int>{0, 0})) << "the opening's run and Default's, both for the whole dialog";
}

TEST(IcmSetting, CancelAfterAcceptedAndRefusedChangesRestoresEverything) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  OsVersion xp("5", "1");
  sheet.settings().ColorICM.nMethod = 2;
  sheet.settings().ColorICM.nIntent = 1;
  const OEMDEV before = sheet.settings();
  // Each group gets one refused button; the others in the group are still accepted.
  sheet.Refuse(1357, 101);
  sheet.Refuse(1361, 100);
  // In each group an accepted press comes before a refused one. The refused press must fall back
  // to the accepted value 3, not to the value the dialog opened with.
  ui::AnswerDialog({ui::Press(1356), ui::Press(1357), ui::Press(1360), ui::Press(1361), ui::Do([&](HWND dialog) {
                      EXPECT_EQ(sheet.settings().ColorICM.nMethod, 3);
                      EXPECT_EQ(sheet.settings().ColorICM.nIntent, 3);
                      EXPECT_EQ(Checked(dialog, kMethod, 3), 1356) << "the refused choice is put back";
                      EXPECT_EQ(Checked(dialog, kIntent, 4), 1360);
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(sheet.Run(129, IcmSettingDlg_Proc), IDCANCEL);
  // Cancel goes back to the state at opening, so the two accepted changes are undone as well.
  EXPECT_EQ(std::memcmp(&sheet.settings(), &before, sizeof before), 0);
}

TEST(ColorSetting, TemplateByTypeAndSheetKind) {
  // Types 1 and 3 share a template on the UI core but not on the other host. Numbers outside 1 to
  // 7, tested here with 0, 8 and 255, fall back to the pair of type 2.
  struct Case {
    int type, core, other;
  } cases[] = {{1, 123, 122},   {2, 125, 124},   {3, 123, 128},   {4, 2506, 2505}, {5, 2508, 2507}, {6, 2530, 2529},
               {7, 2590, 2589}, {8, 125, 124},   {0, 125, 124},   {255, 125, 124}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColorSetting_TemplateId(c.type, true), c.core) << c.type;
    EXPECT_EQ(ColorSetting_TemplateId(c.type, false), c.other) << c.type;
  }
}

// A device module whose dialog hook records what it is offered and handles
// nothing.
std::vector<int> g_hookIds;
// Filled in step with g_hookIds, so the same index in both lists belongs to one call of the hook.
std::vector<UINT> g_hookMessages;
// Setting handled to 0 tells the dialog that the hook took no part, so it goes on with its own
// handling of the message.
INT_PTR WINAPI RecordingHook(int id, HWND, UINT message, WPARAM, LPARAM, int* handled) {
  g_hookIds.push_back(id);
  g_hookMessages.push_back(message);
  *handled = 0;
  return 0;
}
int g_launches = 0;
// Counts the attempt and returns 0, which the dialog takes as a failed start and reports in a
// message box.
int NoTool(HANDLE) {
  ++g_launches;
  return 0;
}

TEST(ColorSetting, WithoutTheDeviceModulesControlsOnlyCancelAndHelpRemain) {
  vx::RegisterStandInModule(u"VORDEX_D.DLL", {{"DDProc_DlgProc", reinterpret_cast<void*>(&RecordingHook)}});
  HMODULE device = LoadLibraryW(u"VORDEX_D.DLL");
  ASSERT_NE(device, nullptr);
  Popup_SetProfileToolLauncher(NoTool);
  for (bool other : {false, true}) {
    SCOPED_TRACE(other ? "other host" : "UI core");
    SheetOptions options;
    options.otherHost = other;
    Sheet sheet(options);
    ASSERT_TRUE(sheet.ready());
    g_hookIds.clear();
    g_hookMessages.clear();
    g_launches = 0;
    const int id = ColorSetting_TemplateFor(sheet.context());
    EXPECT_EQ(id, other ? 122 : 123);  // the VX-C3020 is of type 1
    // Two scripts are queued before Run: this one answers Color Setting, and the one after it
    // answers the dialog that opens from inside it.
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 9)));
                        // Both commands are sent straight to the dialog, and SendMessageW returns
                        // only after each is done. Between them they open the nested dialog and
                        // start the profile tool once.
                        SendMessageW(dialog, WM_COMMAND, 1393, 0);
                        SendMessageW(dialog, WM_COMMAND, 1528, 0);
                        EXPECT_TRUE(Picture(dialog, other ? "color_setting_other" : "color_setting_core"));
                      }),
                      ui::Press(IDCANCEL)});
    ui::AnswerDialog({ui::Press(IDOK)});  // Color Profile Management
    EXPECT_EQ(sheet.Run(id, ColorSettingDlg_Proc), IDCANCEL);
    EXPECT_EQ(g_launches, 1);
    ASSERT_EQ(ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::MessageBoxes()[0].text, u"The Download Manager could not be started. Check that it is installed.");
    // The mask picks out the icon bits, so the check does not depend on the box's buttons.
    EXPECT_EQ(ui::MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    // An ASSERT, because front() below needs at least one recorded message.
    ASSERT_FALSE(g_hookIds.empty());
    for (size_t i = 0; i < g_hookIds.size(); ++i)
      if (g_hookIds[i] != 218 && g_hookIds[i] != 126) {
        EXPECT_EQ(g_hookIds[i], id);  // Management offers its own ids
      }
    // Windows sends messages such as WM_SETFONT to a dialog before WM_INITDIALOG. The hook must
    // not be offered those.
    EXPECT_EQ(g_hookMessages.front(), static_cast<UINT>(WM_INITDIALOG)) << "nothing before the page context is known";
    EXPECT_NE(std::find(g_hookMessages.begin(), g_hookMessages.end(), static_cast<UINT>(WM_COLORSETTING_PROFILES)),
              g_hookMessages.end())
        << "the profile lists reload after Management's OK";
  }
  Popup_SetProfileToolLauncher(nullptr);
  FreeLibrary(device);
  vx::UnregisterStandInModule(u"VORDEX_D.DLL");
}

}  // namespace

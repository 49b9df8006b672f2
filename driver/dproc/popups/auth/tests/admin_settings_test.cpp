// Secure Print Setting (3309) and User Authentication Settings (3315) over a
// sheet of a sample-model printer: what clicks, OK, Cancel and Default do to
// the device options, the model's switches, the administrator's fixed
// settings, constraint refusals and read-only sheets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "auth/auth_popups.h"
#include "auth_fixture.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "dialog_texts.h"
#include "model_defaults/model_defaults.h"
#include "model_load/model_load.h"
#include "page_framework/page_framework.h"
#include "sample_printer.h"
#include "sample_sheet.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "winspool.h"

namespace {

namespace ui = vx::ui;

// Runs the two administrator dialogs, 3309 and 3315, modally over one sheet and compares the
// device options behind that sheet before, during and after. SetUp loads the sheet, installs the
// scripted constraint answers and turns on the model switches that the dialogs look at. A test
// then sets the options it cares about, queues a list of steps with AnswerDialog and calls Run,
// which returns once the steps have closed the dialog. Checks on controls therefore sit inside Do
// steps, while checks on options mostly follow Run. The constraint answers and the recorded hook
// ids are globals shared between tests.
class AdminSettings : public auth_test::SampleModelTest {
 protected:
  void SetUp() override {
    // The answers are a global map, so a refusal scripted by an earlier test would otherwise still
    // apply here.
    auth_test::g_constraintAnswers.clear();
    SampleModelTest::SetUp();
    // An ASSERT in the base SetUp leaves just that function. Without this check the code below
    // would go on with a null printer or no current model.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sheet_.Init(printer_, false));
    Page_SetConstraintRunner(auth_test::ScriptedConstraints);
    // The switches belong to the current model's capabilities, so they can be set once the base
    // SetUp has selected the model. Tests that need one off clear it before they open the dialog.
    CmnDevCap& c = cap();
    c.nCapFixSecurePrint = 1;
    c.bCapPopupUserSettingDlg = 1;
    c.bCapSecurePrintModeChoice = 1;
    c.bCapVerifyAuthentic = 1;
    c.bCapFixUserNamePassword = 1;
  }
  void TearDown() override {
    // The runner is a process-wide setting, so it is taken out again before the base class takes
    // down the model it was used with.
    Page_SetConstraintRunner(nullptr);
    SampleModelTest::TearDown();
  }
  DevOption& options() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  // The sheet's context travels as the dialog's init parameter. DialogBoxParamW returns what the
  // dialog passed to EndDialog, or -1 when it could not be created, so comparing the result with
  // IDOK or IDCANCEL also catches a missing template.
  INT_PTR Run(int id, DLGPROC proc) {
    return DialogBoxParamW(templates_, MAKEINTRESOURCEW(id), nullptr, proc, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  // Writes the printer's fixed-setting record as a whole, so a second call replaces the first list
  // of keys instead of adding to it. Call it before Run, so that the dialog opens with the keys in
  // place.
  void Pin(std::initializer_list<const char*> keys) {
    FixSettingRecord r{};
    // The record starts zeroed and at most 31 characters of a key are copied; count ends as the
    // number of keys.
    for (const char* k : keys) std::strncpy(r.entries[r.count++].key, k, 31);
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY,
                              reinterpret_cast<BYTE*>(&r), sizeof r),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Has to run from a Do step, while the dialog still exists. The directory call succeeds when the
  // directory is already there.
  static void Picture(HWND dialog, const std::string& name) {
    std::filesystem::create_directories("pictures");
    HBITMAP picture = ui::PaintWindow(dialog);
    EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/" + name + ".png"));
  }

  // Usable after Init in SetUp; options() and Run both go through its context, so a test and the
  // dialog see the same device options.
  vx::test::SampleSheet sheet_;
};

// Each case starts from three zero flags. The first checks 2583 and 3312 and expects 1, 0, 1; the
// second checks 2585 and 3311 and expects 0, 1, 0; the third checks three boxes and cancels, so it
// expects zeros again.
TEST_F(AdminSettings, SecurePrintClicksOkAndCancel) {
  struct Case {
    std::vector<ui::Step> steps;
    int end;
    SHORT fix, popup, mode;
  } cases[] = {
      {{ui::SetCheck(2583, true), ui::SetCheck(3312, true)}, IDOK, 1, 0, 1},
      {{ui::SetCheck(2585, true), ui::SetCheck(3311, true)}, IDOK, 0, 1, 0},
      {{ui::SetCheck(2583, true), ui::SetCheck(2585, true), ui::SetCheck(3312, true)}, IDCANCEL, 0, 0, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.end);
    options().FixSecurePrint = options().PopupUserSettingDlg = options().SecurePrintModeChoice = 0;
    std::vector<ui::Step> steps = c.steps;
    // Seeing the flag at 1 before Cancel shows that the final 0 comes from restoring the old
    // value, not from a click that was never stored.
    if (c.end == IDCANCEL)
      steps.push_back(ui::Do([&](HWND) { EXPECT_EQ(+options().FixSecurePrint, 1); }));  // a click writes at once
    steps.push_back(ui::Press(c.end));
    ui::AnswerDialog(steps);
    EXPECT_EQ(Run(3309, SecurePrintSettingDlg_Proc), c.end);
    // The unary plus makes an int value of the SHORT field, so the reference parameters of
    // EXPECT_EQ bind to a temporary and not to the field itself.
    EXPECT_EQ(+options().FixSecurePrint, c.fix);
    EXPECT_EQ(+options().PopupUserSettingDlg, c.popup);
    EXPECT_EQ(+options().SecurePrintModeChoice, c.mode);
  }
  // A refused click is taken back, box and flag.
  auth_test::g_constraintAnswers[2583] = 100;
  // Box and flag are looked at before OK is pressed, so the refusal itself must have undone the
  // click. The flag was 0 beforehand because the last case ended in Cancel.
  ui::AnswerDialog({ui::SetCheck(2583, true), ui::Do([&](HWND dialog) {
                      EXPECT_EQ(IsDlgButtonChecked(dialog, 2583), static_cast<UINT>(BST_UNCHECKED));
                      EXPECT_EQ(+options().FixSecurePrint, 0);
                      Picture(dialog, "secure_print_setting_3309");
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(Run(3309, SecurePrintSettingDlg_Proc), IDOK);
  EXPECT_EQ(+options().FixSecurePrint, 0);
}

// Both dialogs speak the model's words, not their templates'.
TEST_F(AdminSettings, DialogsShowTheModelsWording) {
  struct Case {
    int id;
    DLGPROC proc;
    std::vector<std::pair<int, std::u16string>> texts;  // control 0: the caption
  } cases[] = {
      {3309,
       SecurePrintSettingDlg_Proc,
       {{0, u"Secure Print Setting"},
        {2583, u"Always Use Secure Print"},
        {2585, u"Show User Setting When Printing"},
        {3310, u"Secure Print Mode"},
        {3311, u"ID Only"},
        {3312, u"ID and Password"}}},
      {3315,
       UserAuthSettingsDlg_Proc,
       {{0, u"User Authentication Settings"},
        {3316, u"Printing"},
        {2189, u"Verify Authentication Settings Before Printing"},
        {2190, u"Show Authentication Dialog When Printing"},
        {3317, u"Fixed Identity"},
        {3319, u"Do Not Allow Changing the User Name"},
        {3320, u"Do Not Allow Changing the Password"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ui::AnswerDialog({ui::Do([&](HWND dialog) { vx::test::ExpectDialogTexts(dialog, c.texts); }), ui::Press(IDCANCEL)});
    EXPECT_EQ(Run(c.id, c.proc), IDCANCEL);
  }
}

// Both dialogs offer their messages to the device module's hook under their
// own ids first, and keep the rectangles of their hint icons, so that a hint
// shows its icon where the template put it.
std::vector<int> g_hookIds;
// The dialogs reach this through a plain function pointer, hence the global list. Leaving handled
// at 0 lets the dialog go on with its own handling of the message.
INT_PTR WINAPI RecordingHook(int id, HWND, UINT, WPARAM, LPARAM, int* handled) {
  g_hookIds.push_back(id);
  *handled = 0;
  return 0;
}

TEST_F(AdminSettings, DeviceHookAndHintIconPlaces) {
  vx::RegisterStandInModule(u"VORDEX_D.DLL", {{"DDProc_DlgProc", reinterpret_cast<void*>(&RecordingHook)}});
  HMODULE device = LoadLibraryW(u"VORDEX_D.DLL");
  ASSERT_NE(device, nullptr);
  for (auto [id, proc] : {std::pair<int, DLGPROC>{3309, SecurePrintSettingDlg_Proc}, {3315, UserAuthSettingsDlg_Proc}}) {
    SCOPED_TRACE(id);
    g_hookIds.clear();
    // Emptied rectangles make sure that whatever is found later was stored by this dialog and not
    // by the previous one. The table ends at a record with control id 0.
    for (HintRecord* r = Ctx_HintRecords(Ctx_Current()); r && r->controlId; ++r)
      r->state[0] = r->state[1] = r->state[2] = r->state[3] = 0;
    int icons = 0, placed = 0;
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        for (const HintRecord* r = Ctx_HintRecords(Ctx_Current()); r && r->controlId; ++r) {
                          // The table also holds records for controls that are not in this dialog;
                          // those are not counted.
                          if (!GetDlgItem(dialog, r->controlId)) continue;
                          ++icons;
                          // The four values are compared as left, top, right and bottom, so a
                          // rectangle counts as placed when it has both width and height.
                          if (r->state[2] > r->state[0] && r->state[3] > r->state[1]) ++placed;
                        }
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Run(id, proc), IDCANCEL);
    // The loop over the ids would pass on an empty list, so at least one hook call is required
    // first. The check that icons is above 0 serves the same end for the comparison of placed with
    // icons.
    ASSERT_FALSE(g_hookIds.empty());
    for (int seen : g_hookIds) EXPECT_EQ(seen, id);
    EXPECT_GT(icons, 0);
    EXPECT_EQ(placed, icons);
  }
  FreeLibrary(device);
  vx::UnregisterStandInModule(u"VORDEX_D.DLL");
}

TEST_F(AdminSettings, FixedSettingsPinAndDefaultLeavesThem) {
  Pin({"SecurePrintModeChoice", "ChkFixPassword"});
  const DevOption* defaults = Sheet_LoadDefaultDevOption(&sheet_.context);
  ASSERT_NE(defaults, nullptr);
  // Both options are set to the opposite of their default, for example 1 where the default is 0.
  // Pressing Default (1032) must then bring back the unpinned one and leave the pinned one alone.
  options().SecurePrintModeChoice = defaults->SecurePrintModeChoice ? 0 : 1;
  options().PopupUserSettingDlg = defaults->PopupUserSettingDlg ? 0 : 1;
  const SHORT mode = options().SecurePrintModeChoice;
  ui::AnswerDialog({ui::Press(1032), ui::Do([&](HWND dialog) {
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 3311)));
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 3312)));
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 2583)));
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(Run(3309, SecurePrintSettingDlg_Proc), IDOK);
  EXPECT_EQ(+options().SecurePrintModeChoice, mode);
  EXPECT_EQ(+options().PopupUserSettingDlg, defaults->PopupUserSettingDlg);

  // The second pinned key belongs to the other dialog. Its box 3320 is disabled and the flag must
  // survive both Default and OK, while 3319, which is not pinned, stays enabled.
  options().ChkFixPassword = 1;
  ui::AnswerDialog({ui::Press(1032), ui::Do([&](HWND dialog) {
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 3320)));
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 3319)));
                      Picture(dialog, "user_auth_settings_3315");
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(Run(3315, UserAuthSettingsDlg_Proc), IDOK);
  EXPECT_EQ(+options().ChkFixPassword, 1);
}

// The three parts share one sheet and build on each other: the user name flag set by the first
// dialog is the value that the second must keep.
TEST_F(AdminSettings, UserAuthenticationFlagsSwitchesAndReadOnlySheets) {
  ui::AnswerDialog({ui::SetCheck(2189, true), ui::SetCheck(2190, true), ui::SetCheck(3319, true), ui::Press(IDOK)});
  EXPECT_EQ(Run(3315, UserAuthSettingsDlg_Proc), IDOK);
  EXPECT_EQ(+options().VerifyAuthentic, 1);
  EXPECT_EQ(+options().PopupAuthenticDlg, 1);
  EXPECT_EQ(+options().ChkFixUserName, 1);
  EXPECT_EQ(+options().ChkFixPassword, 0);

  // Without the model's fixed-identity switch the lower group is hidden and
  // its flags keep their values.
  Ctx_Current()->devCap->bCapFixUserNamePassword = 0;
  // Closed with OK and not Cancel, because OK is the path on which a hidden, unread box could
  // overwrite its flag.
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
                      for (int id : {3317, 3319, 3320}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(Run(3315, UserAuthSettingsDlg_Proc), IDOK);
  EXPECT_EQ(+options().ChkFixUserName, 1);

  // A sheet that may not change anything: every setting and Default off.
  sheet_.state->bPermission = 0;
  using Row = std::tuple<int, DLGPROC, std::vector<int>>;
  // The row for 3315 leaves out 3319 and 3320, as the fixed-identity switch is still off and that
  // group stays hidden.
  for (const auto& [id, proc, controls] : {Row{3309, SecurePrintSettingDlg_Proc, {2583, 2585, 3311, 1032}},
                                           Row{3315, UserAuthSettingsDlg_Proc, {2189, 2190, 1032}}}) {
    // A lambda cannot portably capture structured bindings by reference, so id and controls are
    // copied under the same names.
    ui::AnswerDialog({ui::Do([&, id = id, controls = controls](HWND dialog) {
                        for (int c : controls) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, c))) << id << "/" << c;
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Run(id, proc), IDCANCEL);
  }
}

}  // namespace

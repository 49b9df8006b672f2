// The User Authentication (2171) and Authentication Server Setting (2178)
// dialogs opened from the Basics page with the page's context: constraint
// refusals take a click back, a read-only sheet leaves nothing to change, a
// kept change tells the page, and a changed identity marks the sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_popups.h"
#include "auth_fixture.h"
#include "context/model_context.h"
#include "dialog_texts.h"
#include "devcom/auth/user_login.h"
#include "page_framework/page_framework.h"
#include "sample_sheet.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "user_boxes/user_boxes.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

// Runs the two sign-in dialogs modally over a plain window that stands in for the property page,
// and checks what they leave in the sheet's job record and work area. The window's procedure is
// replaced by one that counts PSM_CHANGED in g_changed and passes each message on to g_pageProc. A
// test prepares the job record and the scripted constraint answers, queues its dialog steps and
// then calls Run, which hands the sheet's context to the dialog. The counter and the answers are
// globals, so SetUp clears them before each test.
WNDPROC g_pageProc = nullptr;
int g_changed = 0;
// A window procedure gets no pointer to the fixture, so the count and the previous procedure have
// to be globals. Forwarding through CallWindowProcW keeps the window's normal behaviour.
LRESULT CALLBACK CountingPageProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == PSM_CHANGED) ++g_changed;
  return CallWindowProcW(g_pageProc, w, m, wp, lp);
}

// Holds the sheet and the page window for one test. The dialogs read and write the records inside
// sheet_, so a test sees their results through dev(), options() and the work area without copying
// anything back.
class SheetMode : public auth_test::SampleModelTest {
 protected:
  void SetUp() override {
    // Answers left by an earlier test, even one that stopped halfway, would otherwise decide
    // clicks in this one.
    auth_test::g_constraintAnswers.clear();
    g_changed = 0;
    SampleModelTest::SetUp();
    if (HasFatalFailure()) return;
    AuthPopups_Install();
    ASSERT_TRUE(sheet_.Init(printer_, false));
    Page_SetConstraintRunner(auth_test::ScriptedConstraints);
    CmnDevCap& c = cap();
    c.bCapUserAuthentication_M = 1;
    c.bCapPublicUserAuthentication = 1;
    c.bCapAuthenticationServerSetting = 1;
    c.bCapUserAuthentic_UseEngine = 1;
    c.nCapUserAuthentic_UseEngineType = 0;
    // The common starting point of the tests; one that needs another option, such as account
    // tracking, adds its own Select.
    Select("DevUserAuthentication", "DevUserAuthentic_GeneralSV");
    Select("DevPublicUser", "DevPublicUserAccess_OK");
    // Created without WS_VISIBLE, so it never appears; it serves as the dialogs' owner and
    // receives their change messages.
    page_ = CreateWindowExW(0, u"STATIC", u"page", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(page_, nullptr);
    g_pageProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(page_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingPageProc)));
  }
  // Runs even when SetUp stopped early, so page_ may still be null. The constraint runner is not
  // part of the fixture and has to be taken out here, or it would reach later tests.
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    Page_SetConstraintRunner(nullptr);
    SampleModelTest::TearDown();
  }
  void Select(const char* feature, const char* value) {
    EXPECT_TRUE(auth_test::SelectOption(options(), feature, value)) << feature << "=" << value;
  }
  DevOption& options() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  OEMDEV& dev() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  // Blocks until the dialog ends and returns its result, so the script must be queued first. The
  // context travels as the dialog's init parameter.
  INT_PTR Run(int id, DLGPROC proc) {
    return DialogBoxParamW(templates_, MAKEINTRESOURCEW(id), page_, proc, reinterpret_cast<LPARAM>(&sheet_.context));
  }

  vx::test::SampleSheet sheet_;
  HWND page_ = nullptr;
};

TEST_F(SheetMode, UserKindClickIsTakenBackWhenRefusedAndTellsThePageWhenKept) {
  // Refused and declined are different answers but must have the same effect: the click is undone,
  // the job stays at 0 and the page hears nothing.
  for (unsigned answer : {kCstRefused, kCstDeclined}) {
    dev().nUserType = 0;
    g_changed = 0;
    auth_test::g_constraintAnswers = {{1872, answer}};
    // The check sits between the click and Cancel, because only the open dialog can show that the
    // mark went back from 1872 to 1871.
    ui::AnswerDialog({ui::SetCheck(1872, true), ui::Do([](HWND dialog) {
                        EXPECT_EQ(IsDlgButtonChecked(dialog, 1871), BST_CHECKED);
                        EXPECT_EQ(IsDlgButtonChecked(dialog, 1872), BST_UNCHECKED);
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Run(2171, UserAuthDlg_Proc), IDCANCEL);
    // The plus passes a copy of the value, so EXPECT_EQ does not bind a reference to the record's
    // field, which a packed structure would not allow.
    EXPECT_EQ(+dev().nUserType, 0) << answer;
    EXPECT_EQ(g_changed, 0) << answer;
  }
  // With no scripted answer for 1872 the same click stands. The counter is still 0 from the round
  // before, so the 1 below means exactly one message.
  auth_test::g_constraintAnswers.clear();
  ui::AnswerDialog({ui::SetCheck(1872, true), ui::Press(IDOK)});
  EXPECT_EQ(Run(2171, UserAuthDlg_Proc), IDOK);
  EXPECT_EQ(+dev().nUserType, 1);
  EXPECT_EQ(g_changed, 1);
}

// OK with the identity unchanged leaves the sheet alone; a changed one marks
// it and empties the box list of the identity before.
TEST_F(SheetMode, AChangedIdentityMarksTheSheetAndEmptiesItsBoxList) {
  PageWorkArea* work = Sheet_GetWorkArea(&sheet_.context);
  // The list has to exist before its count is set by hand to 3, a number that shows whether the
  // list was emptied. UserBoxes_Release at the end is the counterpart.
  UserBoxes_Make(&work->services);
  ASSERT_NE(+work->services.pUserBoxes, nullptr);
  work->services.nUserBoxes = 3;
  work->bCredentialsChanged = 0;
  dev().nUserType = 1;
  // Ten bytes are the four characters and their terminator.
  std::memcpy(dev().szUserNameW, u"dave", 10);
  ui::AnswerDialog({ui::Press(IDOK)});
  EXPECT_EQ(Run(2171, UserAuthDlg_Proc), IDOK);
  EXPECT_EQ(+work->bCredentialsChanged, 0);
  EXPECT_EQ(+work->services.nUserBoxes, 3);

  // Only the name differs from the run before, so the mark and the emptied list can be put down to
  // the change from "dave" to "erin".
  ui::AnswerDialog({ui::SetText(1874, u"erin"), ui::Press(IDOK)});
  EXPECT_EQ(Run(2171, UserAuthDlg_Proc), IDOK);
  EXPECT_EQ(+work->bCredentialsChanged, 1);
  EXPECT_EQ(+work->services.nUserBoxes, 0);
  UserBoxes_Release(&work->services);
}

// On a sheet the stored passwords come back deciphered at the next opening;
// untouched, they keep their cipher.
TEST_F(SheetMode, StoredPasswordsAreShownAgainOnTheSheet) {
  Select("DevAccountTrack", "DevAccountTrack_Ena");
  dev().nUserType = 1;
  std::memcpy(dev().szUserNameW, u"alice", 12);
  ui::AnswerDialog({ui::SetText(2028, u"se+cret"), ui::SetText(2029, u"dept"), ui::Press(IDOK)});
  EXPECT_EQ(Run(2171, UserAuthDlg_Proc), IDOK);
  // Taken after the first OK, when both passwords are already enciphered. The comparison at the
  // end covers the whole record, so a changed byte anywhere in it would show.
  auto before = std::make_unique<OEMDEV>(dev());
  auto text = [](HWND dialog, int id) {
    WCHAR t[100] = {};
    GetDlgItemTextW(dialog, id, t, 100);
    return std::u16string(t);
  };
  std::u16string user, dept;
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
                      user = text(dialog, 2028);
                      dept = text(dialog, 2029);
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(Run(2171, UserAuthDlg_Proc), IDOK);
  EXPECT_EQ(user, u"se+cret");
  EXPECT_EQ(dept, u"dept");
  EXPECT_EQ(std::memcmp(before.get(), &dev(), sizeof(OEMDEV)), 0) << "untouched passwords keep their cipher";
}

// The server dialog speaks the model's words, not its template's.
TEST_F(SheetMode, ServerDialogSpeaksTheModelsWords) {
  dev().nUserType = 1;
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      vx::test::ExpectDialogTexts(dialog, {{0, u"Authentication Server Setting"},
                                                           {2179, u"Server Setting"},
                                                           {2181, u"Tree / Domain Name"},
                                                           {2183, u"Expense Code"},
                                                           {2185, u"Expense Code Password"}});
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Run(2178, AuthServerSettingDlg_Proc), IDCANCEL);
}

TEST_F(SheetMode, ServerChoiceIsTakenBackWhenRefused) {
  dev().nUserType = 1;
  dev().nUserServerSetting = 1;
  auth_test::g_constraintAnswers = {{2180, kCstRefused}};
  // The list position and the stored value differ: position 2 carries the value 3, as the accepted
  // choice below shows. The check therefore reads the item data of the current selection and
  // expects the starting value 1.
  ui::AnswerDialog({ui::Choose(2180, 2), ui::Do([](HWND dialog) {
                      const LRESULT sel = SendDlgItemMessageW(dialog, 2180, CB_GETCURSEL, 0, 0);
                      EXPECT_EQ(SendDlgItemMessageW(dialog, 2180, CB_GETITEMDATA, WPARAM(sel), 0), 1);
                    }),
                    ui::Press(IDOK)});
  // Closing with OK rather than Cancel shows that the refused choice is not stored either.
  EXPECT_EQ(Run(2178, AuthServerSettingDlg_Proc), IDOK);
  EXPECT_EQ(+dev().nUserServerSetting, 1);

  auth_test::g_constraintAnswers.clear();
  ui::AnswerDialog({ui::Choose(2180, 2), ui::Press(IDOK)});
  EXPECT_EQ(Run(2178, AuthServerSettingDlg_Proc), IDOK);
  EXPECT_EQ(+dev().nUserServerSetting, 3);
}

// What the device told the sheet reaches its sign-in dialogs: with the
// sheet's communication object holding the device's answers, Verify can ask
// the device and the server list shows the device's own server names; a
// sheet that has not asked the device offers neither.
TEST_F(SheetMode, TheDevicesAnswersKeptByTheSheetReachItsDialogs) {
  cap().bCapAuthenticationVerify = 1;
  auto com = std::make_unique<RlvaComObject>();
  com->configCached = 1;
  // The pointers lead into the object itself, so com has to stay alive and in place while the
  // sheet refers to it.
  com->config = &com->configArea;
  com->capability = &com->capabilityArea;
  com->capability->serverCount = 1;
  com->capability->servers[0] = {2, "Head Office"};
  PageWorkArea* work = Sheet_GetWorkArea(&sheet_.context);
  dev().nUserType = 1;
  // Without the device's answers first: the device's names, once shown,
  // stay with the model.
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    work->pRlvaCom = asked ? com.get() : nullptr;
    // Starts as the opposite of what is expected, so the check fails if the dialog step never
    // runs.
    bool verify = !asked;
    ui::AnswerDialog({ui::Do([&](HWND dialog) { verify = IsWindowEnabled(GetDlgItem(dialog, 2177)) != 0; }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Run(2171, UserAuthDlg_Proc), IDCANCEL);
    EXPECT_EQ(verify, asked);
    WCHAR second[64] = {};
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        // Position 1 is the second line of the list, where the device's server is
                        // expected with a star before its name. The buffer starts zeroed, so
                        // without such a line it does not match.
                        SendDlgItemMessageW(dialog, 2180, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(second));
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Run(2178, AuthServerSettingDlg_Proc), IDCANCEL);
    EXPECT_EQ(std::u16string(second) == u"*Head Office", asked) << vx::ToUtf8(second);
  }
  // Detaches the object before com frees it at the end of the test, while the sheet lives on until
  // the fixture is destroyed.
  work->pRlvaCom = nullptr;
}

TEST_F(SheetMode, ReadOnlySheetLeavesNothingToChange) {
  // This alone makes the sheet read-only; the capabilities and options stay as SetUp left them.
  sheet_.state->bPermission = 0;
  struct Row {
    int id;
    DLGPROC proc;
    std::vector<int> off;
  };
  for (const Row& row : {Row{2171, UserAuthDlg_Proc, {1871, 1872, 1874, 2028, 1870, 2029}},
                         Row{2178, AuthServerSettingDlg_Proc, {2180, 2182, 2184, 2186}}}) {
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        for (int c : row.off) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, c))) << row.id << "/" << c;
                        // Cancel must stay usable, since the user still needs a way out of a
                        // dialog whose fields are locked.
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL))) << row.id;
                      }),
                      ui::Press(IDCANCEL)});
    EXPECT_EQ(Run(row.id, row.proc), IDCANCEL);
  }
}

// On the sheet the constraint engine says which stop icons show: a user
// name it fixed keeps its icon beside the disabled field; an icon without a
// remark is folded away.
TEST_F(SheetMode, StopIconsShowWhereTheConstraintEngineHasARemark) {
  HintRecord* records = Ctx_HintRecords(Ctx_Current());
  HintRecord* name = nullptr;
  // The table ends at a record with control id 0. All four icons are cleared first, so the name's
  // mark has to be set after the loop, which clears that one as well.
  for (HintRecord* r = records; r && r->controlId; ++r) {
    if (r->controlId == 3321) name = r;
    if (r->controlId == 3321 || r->controlId == 3322 || r->controlId == 3323 || r->controlId == 3431) r->shown = 0;
  }
  ASSERT_NE(name, nullptr);
  name->shown = 1;
  RECT icon{}, other{};
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
                      // Only the painting matters, so the picture is discarded at once; the icons
                      // are measured after the dialog has been drawn.
                      HBITMAP picture = ui::PaintWindow(dialog);
                      if (picture) DeleteObject(picture);
                      GetClientRect(GetDlgItem(dialog, 3321), &icon);
                      GetClientRect(GetDlgItem(dialog, 3322), &other);
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(Run(2171, UserAuthDlg_Proc), IDCANCEL);
  // The hint records belong to the model's context and not to the sheet, so the mark is removed
  // again.
  name->shown = 0;
  EXPECT_GT(icon.right - icon.left, 0) << "the remarked icon shows";
  EXPECT_EQ(other.right - other.left, 0) << "an icon without a remark is folded away";
}

}  // namespace

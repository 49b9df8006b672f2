// Dialogs from template bytes, the notifications controls send, focus and
// enable rules, modal dialogs answered from the script and message boxes.
#include <algorithm>

#include "ui_fixture.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"

using vx::test::DlgBuilder;
using vx::test::Hook;
using vx::test::Log;
using vx::test::LoggingProc;
using vx::test::UiTest;

namespace {

// The ids count up from 10, so kEdit is 11 and kList is 16. The tests compare log lines built from
// these numbers, such as "cmd 11 ..." for the edit, while IDOK and IDCANCEL show up there as 1 and
// 2.
enum : WORD { kStatic = 10, kEdit, kCheck, kRadio1, kRadio2, kCombo, kList, kSpin, kTrack };

// Positions and sizes are in dialog units. The order of the calls matters: it is the order of the
// children and so the tab order. WS_GROUP on the first radio button opens a group that ends at the
// combo box, the next control with WS_GROUP, which leaves the check box outside it. The up-down
// has no UDS_AUTOBUDDY, so a test that needs a buddy has to set one.
DlgBuilder SampleDialog(bool extended) {
  DlgBuilder b(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 200, 120, u"Sample", extended);
  b.Static(kStatic, SS_LEFT, 7, 7, 60, 8, u"&Name:")
      .Edit(kEdit, ES_AUTOHSCROLL, 70, 5, 60, 12)
      .Button(kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 22, 80, 10, u"Duplex")
      .Button(kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 36, 60, 10, u"Portrait")
      .Button(kRadio2, BS_AUTORADIOBUTTON, 7, 48, 60, 10, u"Landscape")
      .Combo(kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP, 100, 22, 80, 60)
      .List(kList, LBS_NOTIFY, 100, 40, 80, 30)
      .Control(kSpin, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 10, 12)
      .Button(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 90, 100, 50, 14, u"OK")
      .Button(IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 144, 100, 50, 14, u"Cancel");
  return b;
}

// Cuts the text at 255 characters, as the buffer also holds the terminator.
std::u16string Text(HWND h) {
  WCHAR buf[256];
  GetWindowTextW(h, buf, 256);
  return buf;
}

TEST_F(UiTest, ControlsAreCreatedInTemplateOrderFromBothTemplateForms) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "classic");
    // The log is emptied for each template form, since the check that "init" came first has to see
    // this pass's messages and not those of the pass before.
    Log().clear();
    DlgBuilder b = SampleDialog(extended);
    HWND dlg = Open(b, 0x5150);
    ASSERT_NE(dlg, nullptr);
    LPARAM seen = 0;
    Hook() = nullptr;
    const WORD ids[] = {kStatic, kEdit, kCheck, kRadio1, kRadio2, kCombo, kList, kSpin, IDOK, IDCANCEL};
    const char16_t* classes[] = {u"Static", u"Edit", u"Button", u"Button", u"Button", u"ComboBox", u"ListBox",
                                 u"msctls_updown32", u"Button", u"Button"};
    // GW_CHILD gives the first child and GW_HWNDNEXT the one after it, so the walk meets the
    // controls in template order.
    HWND c = GetWindow(dlg, GW_CHILD);
    for (size_t i = 0; i < std::size(ids); ++i, c = GetWindow(c, GW_HWNDNEXT)) {
      ASSERT_NE(c, nullptr) << i;
      EXPECT_EQ(GetDlgCtrlID(c), ids[i]);
      WCHAR cls[64];
      GetClassNameW(c, cls, 64);
      EXPECT_EQ(std::u16string(cls), classes[i]);
      EXPECT_EQ(GetParent(c), dlg);
    }
    // After the ten expected controls the walk must have run out; a further child would show here.
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(Text(GetDlgItem(dlg, kStatic)), u"&Name:");
    EXPECT_EQ(Text(dlg), u"Sample");
    EXPECT_TRUE(IsWindowVisible(dlg));
    (void)seen;
    // Positions follow dialog units of the dialog's font.
    RECT want{70, 5, 130, 17};
    // MapDialogRect turns dialog units into pixels in place. The edit was placed at 70, 5 with
    // size 60 by 12, hence the corners 70, 5 and 130, 17.
    MapDialogRect(dlg, &want);
    RECT got;
    GetWindowRect(GetDlgItem(dlg, kEdit), &got);
    // GetWindowRect answers in screen coordinates, so both corners are moved to the dialog's
    // client area before they are compared.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    // The template size is the client size.
    RECT size{0, 0, 200, 120}, client;
    // The 200 by 120 of the template leave out the caption and the frame, so they are compared
    // with the client rectangle and not with the window rectangle.
    MapDialogRect(dlg, &size);
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().front(), "init");
    // WM_INITDIALOG answered FALSE: the focus stays where it was put (the
    // dialog itself, on activation).
    DestroyWindow(dlg);
  }
}

TEST_F(UiTest, InitDialogGetsTheParamAndTheFirstTabStop) {
  DlgBuilder b = SampleDialog(false);
  LPARAM param = 0;
  HWND first = nullptr;
  // The hook has to be in place before Open, because WM_INITDIALOG arrives while the dialog is
  // being created. Its wParam is the control proposed for the focus and its lParam the value given
  // to Open, here 77.
  Hook() = [&](HWND, UINT m, WPARAM wp, LPARAM lp) -> INT_PTR {
    if (m == WM_INITDIALOG) {
      param = lp;
      first = reinterpret_cast<HWND>(wp);
      return TRUE;
    }
    return FALSE;
  };
  HWND dlg = Open(b, 77);
  EXPECT_EQ(param, 77);
  EXPECT_EQ(first, GetDlgItem(dlg, kEdit));
  // Answering TRUE gives the focus to the first tab stop.
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit));
}

TEST_F(UiTest, NotificationsFollowWhatChangedTheControl) {
  DlgBuilder b = SampleDialog(false);
  HWND dlg = Open(b);
  HWND spin = GetDlgItem(dlg, kSpin);
  // Tying the up-down to the edit makes UDS_SETBUDDYINT write positions there, which is why moving
  // it produces edit notifications in the cases below.
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dlg, kEdit)), 0);
  // The lower bound goes in wParam and the upper in lParam. With 0 to 10, a step up raises the
  // number, and the positions 3 and 8 reached below stay in range.
  SendMessageW(spin, UDM_SETRANGE32, 0, 10);
  for (const char16_t* s : {u"A4", u"Letter", u"Legal"}) {
    SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageW(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  const std::string edit = std::to_string(kEdit), combo = std::to_string(kCombo);
  // The two names are easy to mix up: "changed" is the EN_UPDATE line and "change" the EN_CHANGE
  // line. An edit sends them in that order, so the pair {changed, change} stands for one
  // alteration of its text.
  const std::string changed = "cmd " + edit + " " + std::to_string(EN_UPDATE);
  const std::string change = "cmd " + edit + " " + std::to_string(EN_CHANGE);
  auto cb = [&](int code) { return "cmd " + combo + " " + std::to_string(code); };
  // One action and the exact lines it must log; an empty list says that the action notifies
  // nobody.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> expect;
  };
  // The cases share one dialog and depend on their order. Focus moves from edit to check box,
  // combo box, list box and back to the edit, so each of these moves adds the focus lines of the
  // control left or entered; dropping and cancelling adds none because the combo box already has
  // the focus. In the last case the typed 7 steps to 8, and the up-down reports that position
  // twice, with SB_THUMBPOSITION (4) and then SB_ENDSCROLL (8).
  std::vector<Case> cases = {
      {"SetWindowText on an edit", [&] { SetDlgItemTextW(dlg, kEdit, u"x"); }, {changed, change}},
      {"SetDlgItemInt", [&] { SetDlgItemInt(dlg, kEdit, 5, FALSE); }, {changed, change}},
      {"EM_REPLACESEL", [&] { SendDlgItemMessageW(dlg, kEdit, EM_REPLACESEL, 0, (LPARAM)u"y"); }, {changed, change}},
      {"EM_SETSEL", [&] { SendDlgItemMessageW(dlg, kEdit, EM_SETSEL, 0, -1); }, {}},
      {"EM_LIMITTEXT", [&] { SendDlgItemMessageW(dlg, kEdit, EM_LIMITTEXT, 8, 0); }, {}},
      {"BM_SETCHECK", [&] { SendDlgItemMessageW(dlg, kCheck, BM_SETCHECK, BST_CHECKED, 0); }, {}},
      {"CheckRadioButton", [&] { CheckRadioButton(dlg, kRadio1, kRadio2, kRadio2); }, {}},
      {"CB_SETCURSEL", [&] { SendDlgItemMessageW(dlg, kCombo, CB_SETCURSEL, 1, 0); }, {}},
      {"CB_ADDSTRING", [&] { SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, (LPARAM)u"B5"); }, {}},
      {"LB_SETCURSEL", [&] { SendDlgItemMessageW(dlg, kList, LB_SETCURSEL, 2, 0); }, {}},
      {"SetWindowText on a static", [&] { SetDlgItemTextW(dlg, kStatic, u"Label"); }, {}},
      {"UDM_SETPOS32 writes the buddy", [&] { SendMessageW(spin, UDM_SETPOS32, 0, 3); }, {changed, change}},
      {"a click on a check box", [&] { vx::ui::Click(GetDlgItem(dlg, kCheck)); },
       {"cmd " + edit + " " + std::to_string(EN_KILLFOCUS), "cmd " + std::to_string(kCheck) + " 0"}},
      {"choosing from the combo box", [&] { vx::ui::Pick(GetDlgItem(dlg, kCombo), 2); },
       {cb(CBN_SETFOCUS), cb(CBN_DROPDOWN), cb(CBN_SELENDOK), cb(CBN_CLOSEUP), cb(CBN_SELCHANGE)}},
      {"dropping and cancelling", [&] { vx::ui::DropAndCancel(GetDlgItem(dlg, kCombo)); },
       {cb(CBN_DROPDOWN), cb(CBN_SELENDCANCEL), cb(CBN_CLOSEUP)}},
      {"choosing from the list box", [&] { vx::ui::Pick(GetDlgItem(dlg, kList), 1); },
       {cb(CBN_KILLFOCUS), "cmd " + std::to_string(kList) + " " + std::to_string(LBN_SETFOCUS),
        "cmd " + std::to_string(kList) + " " + std::to_string(LBN_SELCHANGE)}},
      {"typing into the edit", [&] { vx::ui::Type(GetDlgItem(dlg, kEdit), u"7"); },
       {"cmd " + std::to_string(kList) + " " + std::to_string(LBN_KILLFOCUS),
        "cmd " + edit + " " + std::to_string(EN_SETFOCUS), changed, change}},
      {"spinning the up-down", [&] { vx::ui::Spin(spin, 1); },
       {"ntf " + std::to_string(kSpin) + " " + std::to_string(static_cast<int>(UDN_DELTAPOS)), changed, change,
        "vscroll 4 8", "vscroll 8 8"}},
  };
  for (auto& c : cases) {
    Log().clear();
    c.act();
    // The whole log is compared, so an extra notification or a different order fails as surely as
    // a missing one.
    EXPECT_EQ(Log(), c.expect) << c.what;
  }
  // Index 2 comes from choosing in the combo box; the later drop that was cancelled must not have
  // altered it.
  EXPECT_EQ(SendDlgItemMessageW(dlg, kCombo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), BST_UNCHECKED);
  BOOL ok = FALSE;
  // The edit held 3 from UDM_SETPOS32, then the typed 7, then 8 after one step up.
  EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, FALSE), 8u);
  EXPECT_TRUE(ok);
}

TEST_F(UiTest, AutoRadioClickClearsItsGroupOnly) {
  DlgBuilder b = SampleDialog(false);
  HWND dlg = Open(b);
  // CheckDlgButton sets the state of one button and leaves its neighbours alone. The clearing seen
  // below therefore comes from the click on the second radio button.
  CheckDlgButton(dlg, kRadio1, BST_CHECKED);
  CheckDlgButton(dlg, kCheck, BST_CHECKED);
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(dlg, kRadio2)));
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);  // another group
}

TEST_F(UiTest, FocusAndEnableRules) {
  DlgBuilder b = SampleDialog(false);
  HWND dlg = Open(b);
  HWND edit = GetDlgItem(dlg, kEdit), check = GetDlgItem(dlg, kCheck), ok = GetDlgItem(dlg, IDOK);
  SetFocus(edit);
  ASSERT_EQ(GetFocus(), edit);

  // A disabled control cannot take the focus.
  EnableWindow(check, FALSE);
  // SetFocus answers the window that had the focus before, or null when it fails. The null here
  // means refusal, as the edit did have the focus.
  EXPECT_EQ(SetFocus(check), nullptr);
  EXPECT_EQ(GetFocus(), edit);

  // Disabling the focused control takes the focus away, with EN_KILLFOCUS.
  Log().clear();
  EXPECT_FALSE(EnableWindow(edit, FALSE));  // it was enabled
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(Log(), std::vector<std::string>{"cmd " + std::to_string(kEdit) + " " + std::to_string(EN_KILLFOCUS)});
  // The edit has to be enabled again for the steps that follow, where it must be the first tab
  // stop that can be reached. The check box stays disabled on purpose, so that the tab order has
  // something to skip.
  EXPECT_TRUE(EnableWindow(edit, TRUE));  // it was disabled

  // Hiding the focused control hands the focus back to the dialog, which
  // gives it to its first reachable tab stop.
  SetFocus(ok);
  ShowWindow(ok, SW_HIDE);
  EXPECT_EQ(GetFocus(), edit);

  // Tab order skips disabled and hidden controls.
  EXPECT_EQ(GetNextDlgTabItem(dlg, edit, FALSE), GetDlgItem(dlg, kRadio1));
  // Going backwards from the first radio button passes over the disabled check box and lands on
  // the edit.
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kRadio1), TRUE), edit);

  // A control inside a hidden or disabled parent is out of a user's reach
  // although its own state says visible and enabled.
  ShowWindow(ok, SW_SHOW);
  ShowWindow(dlg, SW_HIDE);
  // IsWindowVisible also looks at the parents, while the WS_VISIBLE bit is the control's own.
  // Hiding the dialog changes the first and leaves the second set.
  EXPECT_FALSE(IsWindowVisible(ok));
  EXPECT_TRUE(GetWindowLongW(ok, GWL_STYLE) & WS_VISIBLE);
  Log().clear();
  EXPECT_FALSE(vx::ui::Click(ok));
  ShowWindow(dlg, SW_SHOW);
  EnableWindow(dlg, FALSE);
  // IsWindowEnabled reads the control's own state and does not look at the parent, so it still
  // answers true inside a disabled dialog. The click must be refused nevertheless.
  EXPECT_TRUE(IsWindowEnabled(ok));
  Log().clear();
  EXPECT_FALSE(vx::ui::Click(ok));
  EXPECT_FALSE(vx::ui::Click(check));
  EXPECT_TRUE(Log().empty());
  EnableWindow(dlg, TRUE);
  EXPECT_TRUE(vx::ui::Click(ok));
  // Just the last line is compared, because a click can move the focus and log that first. The 1
  // is IDOK and the 0 is BN_CLICKED.
  EXPECT_EQ(Log().back(), "cmd 1 0");
}

TEST_F(UiTest, DialogKeysGoThroughTheDialogManager) {
  DlgBuilder b = SampleDialog(false);
  HWND dlg = Open(b);
  HWND edit = GetDlgItem(dlg, kEdit);
  SetFocus(edit);
  vx::ui::PressKey(edit, VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kCheck));
  Log().clear();
  // The focus is on the check box, which has no use for Enter, so the key presses the default
  // button and logs IDOK (1). Escape then stands for IDCANCEL (2).
  vx::ui::PressKey(GetFocus(), VK_RETURN);
  vx::ui::PressKey(GetFocus(), VK_ESCAPE);
  EXPECT_EQ(Log(), (std::vector<std::string>{"cmd 1 0", "cmd 2 0"}));
  // WM_NEXTDLGCTL posted to the dialog moves the focus when the queue runs.
  PostMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDCANCEL)), TRUE);
  // A posted message waits in the queue, so the focus must not have moved yet; PumpMessages
  // delivers it. TRUE in lParam says that wParam is a window handle and not a direction.
  EXPECT_NE(GetFocus(), GetDlgItem(dlg, IDCANCEL));
  vx::ui::PumpMessages();
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));
  // The low word is the default button's id and the high word DC_HASDEFID. The id is still IDOK
  // although the focus is now on Cancel.
  EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
}

// Swallows the typed letter x and hands everything else to the procedure kept in the window's
// "old" property. Whoever installs it must store that property before the next message reaches the
// window, since it is read on each call.
LRESULT CALLBACK NoLetterX(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(h, u"old"));
  if (m == WM_CHAR && (wp == 'x' || wp == 'X')) return 0;
  return CallWindowProcW(old, h, m, wp, lp);
}

TEST_F(UiTest, SubclassingThroughTheWindowProcedure) {
  DlgBuilder b = SampleDialog(false);
  HWND dlg = Open(b);
  HWND edit = GetDlgItem(dlg, kEdit);
  // The call answers the procedure it replaces, which is needed twice: for the property that
  // NoLetterX reads and to put the edit back at the end.
  auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoLetterX)));
  ASSERT_NE(old, nullptr);
  SetPropW(edit, u"old", reinterpret_cast<HANDLE>(old));
  SetFocus(edit);
  // Virtual-key codes of letters are their capitals, but without Shift the keys type small
  // letters. A, X and B therefore leave "ab" once the x is swallowed.
  for (UINT k : {'A', 'X', 'B'}) vx::ui::PressKey(edit, k);
  EXPECT_EQ(Text(edit), u"ab");
  // Messages the subclass does not touch still reach the edit.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // The x gets through this time because EM_REPLACESEL brings its text in one message and not as
  // WM_CHAR.
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"xyz"));
  EXPECT_EQ(Text(edit), u"xyz");
  EXPECT_EQ(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old)),
            reinterpret_cast<LONG_PTR>(NoLetterX));
}

// ---------------------------------------------------------------------------
// Modal dialogs.

enum : WORD { kMore = 100, kName = 101 };

// What the two dialog procedures report back to the test: the inner dialog's result and text,
// whether its owner was disabled meanwhile, and the outer window.
struct Outcome {
  INT_PTR innerResult = 0;
  std::u16string innerText;
  bool ownerDisabledInside = false;
  HWND outer = nullptr;
};
// Points at a local variable of the running test. A test must set it before it opens either
// dialog, as both procedures write through it without a check.
Outcome* g_outcome = nullptr;

// Text and owner state are read before EndDialog, while the dialog is still up and its owner still
// disabled. Cancel leaves innerText empty.
INT_PTR CALLBACK InnerProc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_COMMAND && LOWORD(wp) == IDOK) {
    WCHAR buf[32];
    GetDlgItemTextW(h, kName, buf, 32);
    g_outcome->innerText = buf;
    g_outcome->ownerDisabledInside = !IsWindowEnabled(g_outcome->outer);
    EndDialog(h, IDOK);
    return TRUE;
  }
  if (m == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
    EndDialog(h, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// The handle is noted at WM_INITDIALOG because InnerProc asks for its state later. The inner
// dialog runs inside the WM_COMMAND of its button, so that press does not return until the inner
// dialog has ended and its result is stored.
INT_PTR CALLBACK OuterProc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) g_outcome->outer = h;
  if (m == WM_COMMAND && LOWORD(wp) == kMore) {
    DlgBuilder inner(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 120, 60, u"Inner");
    inner.Edit(kName, 0, 5, 5, 100, 12).Button(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 40, 50, 14, u"OK");
    g_outcome->innerResult = DialogBoxIndirectParamW(nullptr, inner.Build(), h, InnerProc, 0);
    return TRUE;
  }
  if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    // 42 differs from the ids of the buttons, so a test can tell that the result came from this
    // EndDialog call.
    EndDialog(h, LOWORD(wp) == IDOK ? 42 : IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

DlgBuilder OuterDialog() {
  DlgBuilder outer(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 150, 80, u"Outer");
  outer.Button(kMore, BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 60, 14, u"More...")
      .Button(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 60, 50, 14, u"OK")
      .Button(IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 60, 60, 50, 14, u"Cancel");
  return outer;
}

TEST_F(UiTest, ScriptedModalDialogsNestTwoDeep) {
  Outcome out;
  g_outcome = &out;
  HWND app = Keep(CreateWindowExW(0, u"#32770", u"App", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr));
  // Answers are taken in the order in which dialogs open. The outer dialog takes this one, and its
  // first step opens the inner dialog, which takes the next; when that has ended, the outer answer
  // goes on to IDOK.
  vx::ui::AnswerDialog({vx::ui::Press(kMore), vx::ui::Press(IDOK)});
  vx::ui::AnswerDialog({vx::ui::SetText(kName, u"Tray 2"), vx::ui::Press(IDOK)});
  DlgBuilder outer = OuterDialog();
  INT_PTR r = DialogBoxIndirectParamW(nullptr, outer.Build(), app, OuterProc, 0);
  EXPECT_EQ(r, 42);
  EXPECT_EQ(out.innerResult, IDOK);
  EXPECT_EQ(out.innerText, u"Tray 2");
  EXPECT_TRUE(out.ownerDisabledInside);
  EXPECT_TRUE(IsWindowEnabled(app));
  EXPECT_FALSE(IsWindow(out.outer));
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  const auto& rec = vx::ui::Dialogs();
  ASSERT_EQ(rec.size(), 2u);
  // Dialogs are recorded as they end, so the inner one comes first although it was opened second.
  EXPECT_EQ(rec[0].caption, u"Inner");
  EXPECT_EQ(rec[0].owner, out.outer);
  EXPECT_EQ(rec[0].result, IDOK);
  EXPECT_EQ(rec[1].caption, u"Outer");
  EXPECT_EQ(rec[1].owner, app);
  EXPECT_EQ(rec[1].result, 42);
  EXPECT_TRUE(rec[1].scripted);
}

TEST_F(UiTest, UnansweredDialogsCancel) {
  Outcome out;
  g_outcome = &out;
  DlgBuilder outer = OuterDialog();
  // The outer answer opens the inner one, for which no answer is left.
  vx::ui::AnswerDialog({vx::ui::Press(kMore), vx::ui::Press(IDOK)});
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, outer.Build(), nullptr, OuterProc, 0), 42);
  EXPECT_EQ(out.innerResult, IDCANCEL);
  ASSERT_EQ(vx::ui::Dialogs().size(), 2u);
  // Entry 0 is again the inner dialog, the first to end, and it had no answer waiting.
  EXPECT_FALSE(vx::ui::Dialogs()[0].scripted);
  // A procedure that ignores IDCANCEL is closed all the same.
  DlgBuilder plain(WS_POPUP | WS_CAPTION, 100, 50, u"Stubborn");
  // LoggingProc does not end the dialog on IDCANCEL. The command still reaches it, as the last log
  // line shows, and the result is IDCANCEL all the same.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, plain.Build(), nullptr, LoggingProc, 0), IDCANCEL);
  EXPECT_EQ(Log().back(), "cmd 2 0");
  // A template that cannot be found answers -1.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, LoggingProc, 0), -1);
}

TEST_F(UiTest, MessageBoxesAreRecordedAndAnswered) {
  HWND owner = Keep(CreateWindowExW(0, u"#32770", u"App", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                    nullptr, nullptr));
  vx::ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(MessageBoxW(owner, u"Replace the file?", u"Settings", MB_YESNO | MB_ICONQUESTION), IDYES);
  // Boxes without a scripted answer. The expected result is Cancel where there is such a button,
  // No for a yes/no box even though its first button is the default, and for abort/retry/ignore
  // the second button, Retry, which MB_DEFBUTTON2 marks.
  struct Case {
    UINT type;
    int answer;
  } cases[] = {{MB_OK, IDOK},
               {MB_OKCANCEL, IDCANCEL},
               {MB_YESNO | MB_DEFBUTTON1, IDNO},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_RETRYCANCEL, IDCANCEL},
               {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}};
  for (auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"t", nullptr, c.type), c.answer) << c.type;
  const auto& rec = vx::ui::MessageBoxes();
  // One scripted box and six from the table make seven records; unscripted boxes are recorded too.
  ASSERT_EQ(rec.size(), 1 + std::size(cases));
  EXPECT_EQ(rec[0].owner, owner);
  EXPECT_EQ(rec[0].caption, u"Settings");
  EXPECT_EQ(rec[0].text, u"Replace the file?");
  EXPECT_EQ(rec[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  // A null caption is shown as "Error".
  EXPECT_EQ(rec[1].caption, u"Error");
}

// ---------------------------------------------------------------------------
// Owner draw.

TEST_F(UiTest, OwnerDrawnControlsAreMeasuredAndDrawn) {
  enum : WORD { kOdList = 20, kOdCombo, kOdButton };
  DlgBuilder b(WS_POPUP | WS_VISIBLE, 160, 100, u"Owner draw");
  b.List(kOdList, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 5, 5, 60, 40)
      .Combo(kOdCombo, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, 70, 5, 80, 60)
      .Button(kOdButton, BS_OWNERDRAW, 5, 60, 50, 14, u"Pic");
  std::vector<std::string> events;
  // Set before Open, because both the list box and the combo box ask for sizes during creation,
  // ahead of WM_INITDIALOG.
  Hook() = [&](HWND, UINT m, WPARAM, LPARAM lp) -> INT_PTR {
    if (m == WM_MEASUREITEM) {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      events.push_back("measure " + std::to_string(mi->CtlType) + " " + std::to_string(mi->CtlID) + " " +
                       std::to_string(static_cast<int>(mi->itemID)) + " " + std::to_string(mi->itemData));
      // Item -1 stands for the combo box's selection field and gets 20. Items get 16 plus their
      // index, so item 1 is 17 high and a wrong item number shows up as a wrong height.
      mi->itemHeight = mi->itemID == static_cast<UINT>(-1) ? 20 : 16 + mi->itemID;
      return TRUE;
    }
    if (m == WM_DRAWITEM) {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      EXPECT_NE(di->hDC, nullptr);
      events.push_back("draw " + std::to_string(di->CtlType) + " " + std::to_string(di->CtlID) + " " +
                       std::to_string(static_cast<int>(di->itemID)) + " " + std::to_string(di->itemState) + " " +
                       std::to_string(di->rcItem.bottom - di->rcItem.top));
      return TRUE;
    }
    if (m == WM_INITDIALOG) events.push_back("init");
    return FALSE;
  };
  HWND dlg = Open(b);
  HWND combo = GetDlgItem(dlg, kOdCombo);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"One"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Two"));
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  HWND list = GetDlgItem(dlg, kOdList);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  std::vector<std::string> measured(events.begin(), events.end());
  // The numbers are control type, id, item and item data. The fixed-height list box (2) asks once,
  // for item 0; the variable combo box (3) asks for its selection field and then for each string
  // added. No draw line may appear, as nothing has been painted yet.
  EXPECT_EQ(measured, (std::vector<std::string>{"measure 2 20 0 0", "measure 3 21 -1 0", "init", "measure 3 21 0 0",
                                                "measure 3 21 1 0"}));
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 1, 0), 17);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 16);
  events.clear();
  ASSERT_NE(vx::ui::PaintWindow(dlg), nullptr);
  auto has = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) != events.end(); };
  // The fields are type, id, item, state and height. Item 0 is selected and its list box has the
  // focus, hence both state bits, and 16 is the height measured above.
  EXPECT_TRUE(has("draw 2 20 0 " + std::to_string(ODS_SELECTED | ODS_FOCUS) + " 16")) << ::testing::PrintToString(events);
  EXPECT_TRUE(has("draw 2 20 1 0 16"));
  EXPECT_TRUE(has("draw 3 21 1 " + std::to_string(ODS_COMBOBOXEDIT) + " " +
                  std::to_string(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) + 0)))
      << "the selection field";
  // An owner-drawn button (type 4) has no items, so item and state are 0 and its rectangle is as
  // high as its whole client area.
  EXPECT_TRUE(has("draw 4 22 0 0 " + std::to_string([&] {
                    RECT r;
                    GetClientRect(GetDlgItem(dlg, kOdButton), &r);
                    return r.bottom;
                  }())));
}

// A push button asks its dialog before drawing its label: a dialog that
// answers CDRF_SKIPDEFAULT through DWLP_MSGRESULT draws it instead; one that
// answers nothing leaves the button its own label.
TEST_F(UiTest, PushButtonsAskForCustomDraw) {
  enum : WORD { kOwn = 30, kDefault };
  DlgBuilder b(WS_POPUP | WS_VISIBLE, 160, 40, u"Custom draw");
  b.Button(kOwn, BS_PUSHBUTTON, 5, 5, 60, 14, u"Mine").Button(kDefault, BS_PUSHBUTTON, 70, 5, 60, 14, u"Yours");
  std::vector<std::string> events;
  Hook() = [&](HWND h, UINT m, WPARAM, LPARAM lp) -> INT_PTR {
    if (m != WM_NOTIFY) return FALSE;
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lp);
    if (cd->hdr.code != NM_CUSTOMDRAW) return FALSE;
    events.push_back(std::to_string(cd->hdr.idFrom) + " " + std::to_string(cd->dwDrawStage));
    EXPECT_NE(cd->hdc, nullptr);
    // Answering FALSE for the other button leaves its default drawing in place, which gives the
    // test something to compare with.
    if (cd->hdr.idFrom != kOwn) return FALSE;
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    RECT inner = cd->rc;
    InflateRect(&inner, -3, -3);
    FillRect(cd->hdc, &inner, magenta);
    DeleteObject(magenta);
    // TRUE from a dialog procedure just says that the message was handled. The value the button
    // receives is the one stored in DWLP_MSGRESULT; without it the button would not learn that it
    // should skip its own drawing.
    SetWindowLongPtrW(h, DWLP_MSGRESULT, CDRF_SKIPDEFAULT);
    return TRUE;
  };
  HWND dlg = Open(b);
  HBITMAP shot = vx::ui::PaintWindow(dlg);
  ASSERT_NE(shot, nullptr);
  // Sorted because the order in which the two buttons paint does not matter here. The 1 after each
  // id is the stage CDDS_PREPAINT.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"30 1", "31 1"})) << "each button asks once, before painting";
  vx::gdi::Image image;
  ASSERT_TRUE(vx::gdi::Snapshot(shot, image));
  // Finds the middle of a control in the dialog's coordinates and reads that pixel, at row times
  // width plus column. The mask drops the top byte and keeps the three colour bytes.
  auto centre = [&](int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dlg, id), &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFF;
  };
  // Magenta has equal red and blue, so the value is the same whichever of the two comes first in
  // the pixel.
  EXPECT_EQ(centre(kOwn), 0xFF00FFu) << "the dialog's drawing stays";
  EXPECT_NE(centre(kDefault), 0xFF00FFu);
}

}  // namespace

namespace {

TEST_F(UiTest, AModalDialogCanWaitForItsTimer) {
  // A wait dialog that polls every 100 ms and closes itself on the third poll.
  int polls = 0;
  // The count goes up for WM_TIMER alone, since the comparison before it stops the expression for
  // other messages. The timer is killed on the third poll, so later ticks cannot raise the count.
  Hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m == WM_INITDIALOG) SetTimer(h, 1, 100, nullptr);
    if (m == WM_TIMER && ++polls == 3) {
      KillTimer(h, 1);
      EndDialog(h, 7);
    }
    return m == WM_TIMER;
  };
  DlgBuilder b(WS_POPUP | WS_CAPTION, 80, 30, u"Wait...");
  // Wait moves the clock on by 1000 ms, room for ten ticks of 100 ms. The dialog must end at the
  // third with result 7 and not be cancelled.
  vx::ui::AnswerDialog({vx::ui::Wait(1000)});
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, b.Build(), nullptr, LoggingProc, 0), 7);
  EXPECT_EQ(polls, 3);
}

}  // namespace

namespace {

TEST_F(UiTest, NumbersReadFromEdits) {
  DlgBuilder b(WS_POPUP, 100, 40, u"Numbers");
  b.Edit(11, 0, 5, 5, 60, 12);
  HWND dlg = Open(b);
  // The values sit at the edges of the ranges: 4294967295 is the largest unsigned number and one
  // more fails; 2147483648 is one too many for a signed number, while -2147483648 just fits.
  // Blanks around a number are accepted, letters after it and empty text are not, and a failure
  // reads as 0.
  struct Case {
    const char16_t* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  } cases[] = {
      {u"42", FALSE, TRUE, 42},           {u"  7  ", FALSE, TRUE, 7},         {u"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {u"-5", FALSE, FALSE, 0},           {u"4294967295", FALSE, TRUE, 4294967295u},
      {u"4294967296", FALSE, FALSE, 0},   {u"2147483648", TRUE, FALSE, 0},    {u"-2147483648", TRUE, TRUE, 0x80000000u},
      {u"12a", FALSE, FALSE, 0},          {u"", FALSE, FALSE, 0},             {u"+3", TRUE, TRUE, 3},
  };
  for (auto& c : cases) {
    SetDlgItemTextW(dlg, 11, c.text);
    // Starts as the opposite of the expected answer, so the check passes only if GetDlgItemInt
    // really writes the flag.
    BOOL ok = !c.ok;
    EXPECT_EQ(GetDlgItemInt(dlg, 11, &ok, c.isSigned), c.value) << vx::ToUtf8(c.text);
    EXPECT_EQ(ok, c.ok) << vx::ToUtf8(c.text);
  }
  SetDlgItemInt(dlg, 11, static_cast<UINT>(-12), TRUE);
  WCHAR buf[16];
  GetDlgItemTextW(dlg, 11, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"-12");
  // A too-small buffer gets what fits, terminated.
  EXPECT_EQ(GetDlgItemTextW(dlg, 11, buf, 2), 1u);
  // A buffer of two holds one character and the terminator, so "-12" is cut to its minus sign.
  EXPECT_EQ(std::u16string(buf), u"-");
}

TEST_F(UiTest, WhatAUserCanTypeIntoAnEdit) {
  DlgBuilder b(WS_POPUP | WS_VISIBLE, 100, 60, u"Typing");
  b.Edit(11, 0, 5, 5, 60, 12).Edit(12, ES_NUMBER, 5, 20, 60, 12).Edit(13, ES_READONLY, 5, 35, 60, 12);
  HWND dlg = Open(b);
  SendDlgItemMessageW(dlg, 11, EM_LIMITTEXT, 4, 0);
  Log().clear();
  // Typing succeeds although just four of the six characters fit. The log shows one EN_UPDATE and
  // EN_CHANGE pair for the whole text, followed by EN_MAXTEXT for the part refused.
  EXPECT_TRUE(vx::ui::Type(GetDlgItem(dlg, 11), u"abcdef"));
  const std::string id = "cmd 11 ";
  // It already had the focus (the first tab stop); the text is cut at the limit.
  EXPECT_EQ(Log(), (std::vector<std::string>{id + std::to_string(EN_UPDATE), id + std::to_string(EN_CHANGE),
                                             id + std::to_string(EN_MAXTEXT)}));
  WCHAR buf[16];
  GetDlgItemTextW(dlg, 11, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  EXPECT_TRUE(SendDlgItemMessageW(dlg, 11, EM_GETMODIFY, 0, 0));
  // Code may set more than the limit allows a user.
  SetDlgItemTextW(dlg, 11, u"longer text");
  GetDlgItemTextW(dlg, 11, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"longer text");
  // Setting the text from code clears the modified flag that the typing had set.
  EXPECT_FALSE(SendDlgItemMessageW(dlg, 11, EM_GETMODIFY, 0, 0));
  // ES_NUMBER turns away the letter and keeps the digits on both sides of it.
  vx::ui::Type(GetDlgItem(dlg, 12), u"1a2");
  GetDlgItemTextW(dlg, 12, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"12");
  EXPECT_FALSE(vx::ui::Type(GetDlgItem(dlg, 13), u"x"));
  EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(dlg, 13)), 0);
}

}  // namespace

namespace {

// A combo box's list sends WM_CTLCOLORLISTBOX to the combo box when it is about to draw, with its
// own handle in lParam. Keeping that handle as a property lets the test see that the list was
// drawn and which window it was.
LRESULT CALLBACK SeesItsList(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CTLCOLORLISTBOX) SetPropW(h, u"list", reinterpret_cast<HANDLE>(lp));
  return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(h, u"old")), h, m, wp, lp);
}

TEST_F(UiTest, ADroppedComboShowsItsListWindow) {
  DlgBuilder b(WS_POPUP | WS_VISIBLE, 120, 80, u"Combo");
  b.Combo(15, CBS_DROPDOWNLIST | WS_VSCROLL, 5, 5, 80, 60);
  HWND dlg = Open(b);
  HWND combo = GetDlgItem(dlg, 15);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
  SetPropW(combo, u"old",
           reinterpret_cast<HANDLE>(SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SeesItsList))));
  COMBOBOXINFO ci{};
  // The size has to be filled in before the structure is passed, as the call uses it to recognise
  // the structure.
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&ci)));
  bool visibleWhileDropped = false;
  Hook() = [&](HWND, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
    // CBN_SELENDOK comes before CBN_CLOSEUP, so the list is still open at this point. After Pick
    // returns it is hidden again, and this state could no longer be observed.
    if (m == WM_COMMAND && HIWORD(wp) == CBN_SELENDOK) {
      visibleWhileDropped = IsWindowVisible(ci.hwndList) && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0);
      EXPECT_EQ(FindWindowW(u"ComboLBox", nullptr), ci.hwndList);
    }
    return FALSE;
  };
  ASSERT_TRUE(vx::ui::Pick(combo, 0));
  EXPECT_TRUE(visibleWhileDropped);
  EXPECT_EQ(reinterpret_cast<HWND>(GetPropW(combo, u"list")), ci.hwndList);
  EXPECT_FALSE(IsWindowVisible(ci.hwndList));
  // The control itself shows no scroll bar; WS_VSCROLL is for its list.
  RECT wr, cr;
  GetWindowRect(combo, &wr);
  GetClientRect(combo, &cr);
  // A vertical scroll bar on the control would take its width from the client area, so equal
  // widths show that there is none.
  EXPECT_EQ(cr.right, wr.right - wr.left);
  WCHAR buf[8];
  GetWindowTextW(combo, buf, 8);
  EXPECT_EQ(std::u16string(buf), u"A4");
}

}  // namespace

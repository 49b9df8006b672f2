// The ANSI forms of the window calls convert their text and otherwise act
// as the wide forms.
#include <cstring>

#include "ui_fixture.h"

namespace {

using vx::test::UiTest;

class AnsiWindows : public UiTest {};

TEST_F(AnsiWindows, TextMessagesConvertAndOthersPass) {
  HWND h = Keep(CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(h);
  EXPECT_TRUE(SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Install done")));
  EXPECT_EQ(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0), 12);
  char buf[64];
  EXPECT_EQ(SendMessageA(h, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 12);
  EXPECT_STREQ(buf, "Install done");
  // A short buffer takes what fits, terminated.
  EXPECT_EQ(SendMessageA(h, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "Inst");
  EXPECT_EQ(FindWindowA("Static", "install DONE"), h);
  EXPECT_EQ(FindWindowA(nullptr, "Absent"), nullptr);
  // Other messages pass their numbers as they are.
  EXPECT_TRUE(PostMessageA(h, WM_USER + 10, 5, 2));
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, h, WM_USER + 10, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(m.lParam, 2);
}

TEST_F(AnsiWindows, MessageBoxTakesItsScriptedAnswer) {
  vx::ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "Remove the printer?", "Setwright", MB_YESNO | MB_ICONQUESTION), IDYES);
  auto boxes = vx::ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Remove the printer?");
  EXPECT_EQ(boxes[0].caption, u"Setwright");
}

}  // namespace

// Driving the window manager from tests and tools: how modal dialogs and
// message boxes are answered, what a user does to a control, the virtual
// clock of timers, and the environment (key states, system metrics, system
// colours) that user-interface code reads.
//
// Modal dialogs and message boxes take their answers from a script stated
// beforehand.  Answers are taken in order as the dialogs open, so a dialog
// opened from inside another dialog's answer takes the next one (nesting).
// With no answer left, a dialog is cancelled (IDCANCEL as if the user
// pressed Escape, then closed with IDCANCEL if its procedure kept it open),
// and a message box answers its Cancel button, else its No button, else its
// default button.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "../winuser.h"

namespace vx::ui {

// ---------------------------------------------------------------------------
// What a user does.  Each acts only on a control that is visible and enabled
// (with its ancestors) and answers false otherwise, as a user cannot reach
// such a control.  Each sends the notifications a real user action sends.

// A mouse click on a button: check boxes and radio buttons of the automatic
// kinds change state, then the parent gets BN_CLICKED.
bool Click(HWND button);
// A mouse click at a point of a control's client area (WM_LBUTTONDOWN, then
// WM_LBUTTONUP there), and a drag from one point to another (a WM_MOUSEMOVE
// to `to` between them).
bool ClickAt(HWND control, POINT at);
bool DragAt(HWND control, POINT from, POINT to);
// Typing into an edit (or an editable combo box): focus moves to it, its text
// becomes `text` and the parent gets EN_UPDATE and EN_CHANGE.
bool Type(HWND edit, std::u16string_view text);
// Choosing item `index` of a combo box from its drop-down list
// (CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE), or of a list box
// (LBN_SELCHANGE when the list box has LBS_NOTIFY).
bool Pick(HWND comboOrList, int index);
// Opening a combo box's list and closing it without a choice
// (CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP).
bool DropAndCancel(HWND combo);
// Pressing an up-down's arrow `steps` times (negative: down).  Each step
// sends UDN_DELTAPOS; unless the parent refuses it, the position moves, the
// buddy shows it and the parent gets WM_VSCROLL (or WM_HSCROLL).
bool Spin(HWND updown, int steps);
// Dragging a trackbar's thumb to `pos` (WM_HSCROLL/WM_VSCROLL to the parent
// with TB_THUMBTRACK, then TB_THUMBPOSITION and TB_ENDTRACK).
bool Slide(HWND trackbar, int pos);
// Clicking tab `index` of a tab control (TCN_SELCHANGING, which may refuse,
// then TCN_SELCHANGE).
bool ClickTab(HWND tab, int index);
// Clicking row `index` of a list view: it becomes the only selected and
// focused row (LVN_ITEMCHANGING/LVN_ITEMCHANGED per changed row).
bool ClickRow(HWND listView, int index);
// The first `count` tab stops of a list box with LBS_USETABSTOPS, in pixels
// from where its rows' text starts (2 pixels inside the row); a text that
// reaches a stop moves the rest of the row on to the next one.  Empty for
// other windows.
std::vector<int> ListTabStops(HWND listBox, int count);
// A key pressed while `target` has the focus: WM_KEYDOWN/WM_CHAR/WM_KEYUP
// through the dialog manager of its dialog, as the message loop would.
bool PressKey(HWND target, UINT vk);
// Asking for help on a control (the caption's "?" button, then a click on
// it): WM_HELP with a HELPINFO for the control, passed up to its parents.
bool AskHelp(HWND control);
// A right click on a control at a screen point: WM_CONTEXTMENU, passed up
// to its parents.
bool RightClick(HWND control, POINT screen);

// ---------------------------------------------------------------------------
// Answers for modal dialogs.

// One step of an answer, applied to the open dialog.
using Step = std::function<void(HWND dialog)>;
Step SetText(int id, std::u16string text);  // Type() into control `id`
Step SetCheck(int id, bool checked);        // Click() when the state differs
Step Choose(int id, int index);             // Pick() in control `id`
Step Press(int id);                         // Click() button `id`
Step Do(std::function<void(HWND dialog)> action);
Step Wait(DWORD ms);  // AdvanceClock(ms): timers of the open dialog run
// Leaves the dialog to itself, as a user watching it: messages other threads
// and programs post or send to it are delivered until it ends, or until `ms`
// (on the time scale; INFINITE: no limit) have passed.
Step RunUntilEnded(DWORD ms);
// The same until control `id` is visible and enabled (a button the program
// enables when it has done its work), or the dialog has ended.
Step RunUntilEnabled(int id, DWORD ms);

// Appends the answer for the next modal dialog that opens: the steps run in
// order once the dialog is shown; a dialog still open after them is
// cancelled.
void AnswerDialog(std::vector<Step> steps);

// What became of every modal dialog.
struct DialogRecord {
  HWND owner = nullptr;
  std::u16string caption;
  INT_PTR result = 0;
  bool scripted = false;  // false: no answer was left, it was cancelled
  unsigned long order = 0;  // when it ended, counted over the dialogs and message boxes of the process
};
const std::vector<DialogRecord>& Dialogs();

// ---------------------------------------------------------------------------
// Message boxes.

// Appends the answer (IDOK, IDYES, IDNO, ...) of the next message box.
void AnswerMessageBox(int answer);

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string caption;
  std::u16string text;
  UINT type = 0;
  int answer = 0;
  unsigned long order = 0;  // when it ended, counted over the dialogs and message boxes of the process
};
const std::vector<MessageBoxRecord>& MessageBoxes();

// ---------------------------------------------------------------------------
// Popup menus (TrackPopupMenu).

// Appends the command the user picks from the next popup menu; 0 dismisses
// it.  A command that is not an enabled item of the menu cannot be picked:
// the menu is dismissed instead.
void AnswerMenu(UINT command);

struct MenuRecord {
  HWND owner = nullptr;
  POINT at{0, 0};
  UINT flags = 0;
  // One line per item, nested items indented by two spaces:
  // "902 Add left", "---" for a separator, "+ My Tab" for a submenu,
  // " (grayed)" / " (checked)" appended.
  std::vector<std::string> items;
  UINT chosen = 0;
};
const std::vector<MenuRecord>& Menus();

// ---------------------------------------------------------------------------
// Answers for programs a test starts as processes on the same system root.
// A dialog or message box with no answer of its own process takes the next
// one kept in the root.  A dialog's answer is a list of steps:
// "press <id>", "text <id> <UTF-8 text>", "check <id> <0|1>",
// "choose <id> <index>".  Once a test has left an answer, what every
// program shows is recorded in the root: "dialog <caption> = <result>" and
// "box <caption>: <text> = <answer>".
void AnswerDialogInRoot(const std::vector<std::string>& steps);
void AnswerMessageBoxInRoot(int answer);
std::vector<std::string> ShownInRoot();

// Forgets unused answers and every record.
void ResetScript();
// Answers left unused (a test usually expects none).
size_t PendingDialogAnswers();
size_t PendingMessageBoxAnswers();

// ---------------------------------------------------------------------------
// The message loop and the virtual clock.

// Delivers every posted message (as an idle message loop would).
void PumpMessages();
// Milliseconds on the virtual clock (starts at 0 per process).
DWORD Now();
// Moves the clock on by `ms`, firing every timer that falls due on the way in
// time order (WM_TIMER or its timer procedure), delivering posted messages
// after each.
void AdvanceClock(DWORD ms);

// ---------------------------------------------------------------------------
// Environment.  These are settings of the system root (keys "ui.key.<vk>",
// "ui.metric.<index>", "ui.color.<index>"), so several processes sharing a
// root agree; without a setting a fixed default answers.

// Key `vk` down or up; `toggled` is the toggle state (Caps Lock, ...).
void SetKeyState(int vk, bool down, bool toggled = false);
void SetSystemMetric(int index, int value);
void SetSysColorSetting(int index, COLORREF color);

// ---------------------------------------------------------------------------
// What a tooltip window holds.
struct TooltipTool {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT flags = 0;
  RECT rect{};
  std::u16string text;
};
struct TooltipState {
  bool active = false;
  bool tracking = false;
  POINT trackPos{0, 0};
  int maxWidth = -1;
  int autoPop = 0;
  int initial = 0;
  std::vector<TooltipTool> tools;
};
bool TooltipInfo(HWND tooltip, TooltipState* out);

// ---------------------------------------------------------------------------
// Pictures: paints a window and all its descendants now (WM_ERASEBKGND and
// WM_PAINT, parents before children) into its top-level window's backing
// bitmap and answers that bitmap (owned by the window manager; valid while
// the window lives).
HBITMAP PaintWindow(HWND window);

}  // namespace vx::ui

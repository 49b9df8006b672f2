// The wait window's worker, its dialog and their nesting.
#include "devcom/bidi/wait_dialog.h"

#include <atomic>
#include <cstring>

#include "commctrl.h"
#include "page_framework/msg_box.h"
#include "text_blocks/text_block.h"
#include "winspool.h"
#include "winuser.h"

namespace {

// Runs a small progress window on a thread of its own, so that it keeps painting while the calling
// thread is blocked. Construct gathers the texts, the first Start launches the worker and waits
// for its `started` event, and the last Stop sets `stop` and joins the worker. The WaitDialog is
// shared by both threads; the two events order their access to it. The nesting count has no lock,
// so starts and stops of one object must not race each other.
constexpr uint32_t kTag = 0x44575651;  // "QVWD"
std::atomic<int> g_running{0};

}  // namespace

// Destruct clears the tag, so an earlier explicit call makes this one do nothing, and the buffers
// are freed once.
WaitDialog::~WaitDialog() { WaitDlg_Destruct(this); }

void WaitDlg_Construct(WaitDialog* wait, HANDLE printer, int messageId, int animationId) {
  wait->tag = kTag;
  wait->title = new WCHAR[261]();
  if (printer) {
    DWORD need = 0;
    // The first call passes no buffer and only learns the size needed; the second fills it. If
    // either yields nothing, the title stays empty.
    GetPrinterW(printer, 1, nullptr, 0, &need);
    if (need) {
      auto* buffer = new BYTE[need]();
      if (GetPrinterW(printer, 1, buffer, need, &need)) {
        const WCHAR* name = reinterpret_cast<PRINTER_INFO_1W*>(buffer)->pName;
        // Copies at most 260 characters into 261 zeroed ones, so the terminator survives. pName
        // points into the buffer, so this must come before the delete.
        for (int i = 0; name && i < 260 && name[i]; ++i) wait->title[i] = name[i];
      }
      delete[] buffer;
    }
  }
  // A message id of 0 leaves this null, and the dialog then keeps the text of its template.
  wait->text = nullptr;
  if (messageId) {
    wait->text = new WCHAR[291]();
    MsgText_Load(messageId, wait->text, 291);
  }
  wait->animationId = animationId;
  wait->owner = nullptr;
  wait->worker = wait->started = wait->stop = nullptr;
  wait->animation = wait->window = nullptr;
  wait->nesting = 0;
}

void WaitDlg_Start(WaitDialog* wait, HWND owner) {
  if (wait->nesting == 0) {
    wait->owner = owner;
    // Created suspended because the worker uses both events; they must exist before it runs.
    wait->worker = CreateThread(nullptr, 0, WaitDlg_ThreadProc, wait, CREATE_SUSPENDED, nullptr);
    if (wait->worker) {
      SetThreadPriority(wait->worker, GetThreadPriority(GetCurrentThread()));
      wait->started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      wait->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      ResumeThread(wait->worker);
      // The worker signals even when its dialog could not be made, so this wait ends either way.
      WaitForSingleObject(wait->started, INFINITE);
    }
  }
  // Counted even when no thread could be created, so each Start still pairs with one Stop.
  ++wait->nesting;
}

void WaitDlg_Stop(WaitDialog* wait) {
  if (wait->nesting == 0) return;
  // After two starts, the first stop goes from 2 to 1 and leaves the window up; the second reaches
  // 0 and ends it.
  if (--wait->nesting != 0 || !wait->worker) return;
  SetEvent(wait->stop);
  // The worker still waits on `stop` and writes to the object while closing, so the handles may be
  // closed only after it has ended.
  WaitForSingleObject(wait->worker, INFINITE);
  CloseHandle(wait->worker);
  CloseHandle(wait->started);
  CloseHandle(wait->stop);
  wait->worker = wait->started = wait->stop = nullptr;
  if (wait->owner) {
    SetForegroundWindow(wait->owner);
    wait->owner = nullptr;
  }
}

void WaitDlg_Destruct(WaitDialog* wait) {
  if (wait->tag != kTag) return;
  // Forces the count to 1 so that a single stop ends the worker, however many starts are still
  // open.
  wait->nesting = 1;
  WaitDlg_Stop(wait);
  delete[] wait->title;
  delete[] wait->text;
  wait->title = wait->text = nullptr;
  wait->tag = 0;
}

// The worker: makes and shows the window, then sleeps until the last stop,
// serving the window's messages as they come (it never polls).
DWORD WINAPI WaitDlg_ThreadProc(LPVOID parameter) {
  auto* wait = static_cast<WaitDialog*>(parameter);
  ++g_running;
  // Made without an owner window; wait->owner serves just for centring and for getting the
  // foreground back. The object travels as the init parameter to WM_INITDIALOG.
  HWND dialog = CreateDialogParamW(Module_GetDialogResModule(), MAKEINTRESOURCEW(kWaitTemplate), nullptr,
                                   WaitDlg_DlgProc, reinterpret_cast<LPARAM>(wait));
  if (dialog) {
    // No taskbar button; above the other windows.
    const LONG ex = GetWindowLongW(dialog, GWL_EXSTYLE);
    SetWindowLongW(dialog, GWL_EXSTYLE, (ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    ShowWindow(dialog, SW_SHOW);
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  wait->window = dialog;
  SetEvent(wait->started);
  for (;;) {
    // Returns WAIT_OBJECT_0 for the stop event and WAIT_OBJECT_0 + 1 for messages; any other
    // result, a failure included, also ends the loop.
    const DWORD r = MsgWaitForMultipleObjects(1, &wait->stop, FALSE, INFINITE, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + 1 || wait->tag != kTag) break;
    MSG m;
    // The queue must be emptied here, since the wait above wakes for newly arrived input and not
    // for messages already seen but left behind.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (dialog && IsDialogMessageW(dialog, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // A window can be destroyed only by the thread that created it, so the worker does this itself.
  if (dialog) DestroyWindow(dialog);
  wait->window = wait->animation = nullptr;
  --g_running;
  return 0;
}

INT_PTR CALLBACK WaitDlg_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Kept with the window because WM_SHOWWINDOW does not carry the object.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      WaitDlg_OnInit(reinterpret_cast<WaitDialog*>(lParam), dialog);
      return 0;
    case WM_SHOWWINDOW:
      WaitDlg_OnShow(reinterpret_cast<WaitDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)), static_cast<BOOL>(wParam));
      return 0;
  }
  return 0;
}

void WaitDlg_OnInit(WaitDialog* wait, HWND dialog) {
  if (!wait) return;
  // Centred over the owner, or over the screen without one.
  RECT over{}, own{};
  GetWindowRect(wait->owner ? wait->owner : GetDesktopWindow(), &over);
  GetWindowRect(dialog, &own);
  const int width = own.right - own.left, height = own.bottom - own.top;
  // For an owner from x = 100 to 900 and a dialog 300 wide, the left edge is 500 - 150 = 350.
  SetWindowPos(dialog, nullptr, (over.left + over.right) / 2 - width / 2, (over.top + over.bottom) / 2 - height / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The clip plays in a control of its own laid over the placeholder.
  wait->animation = CreateWindowExW(0, ANIMATE_CLASSW, nullptr, WS_CHILD | ACS_TRANSPARENT, 0, 0, 0, 0, dialog,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kWaitAnimationControl)),
                                    Module_GetInstance(), nullptr);
  if (wait->animation) {
    RECT place{};
    GetWindowRect(GetDlgItem(dialog, kWaitPlaceholder), &place);
    POINT corners[2] = {{place.left, place.top}, {place.right, place.bottom}};
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates.
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    SetWindowPos(wait->animation, nullptr, corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                 corners[1].y - corners[0].y, SWP_NOZORDER | SWP_NOACTIVATE);
    // Opens the clip without playing it; playback starts in WaitDlg_OnShow, which runs once the
    // dialog is shown after this setup.
    SendMessageW(wait->animation, ACM_OPENW, reinterpret_cast<WPARAM>(Module_GetImageResModule()),
                 reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(wait->animationId)));
    ShowWindow(wait->animation, SW_SHOW);
  }
  SetWindowTextW(dialog, wait->title);
  if (wait->text) SetDlgItemTextW(dialog, kWaitText, wait->text);
}

void WaitDlg_OnShow(WaitDialog* wait, BOOL shown) {
  // From the first frame to the last, over and over.
  if (wait && shown && wait->animation)
    SendMessageW(wait->animation, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
}

// Counts the workers of all wait windows in the process; a worker has left the count by the time
// its last Stop returns.
int WaitDlg_RunningWorkers() { return g_running.load(); }

// The wait window's worker and its nesting.
#include "devcom/bidi/wait_dialog.h"

#include <atomic>
#include <cstring>

#include "page_framework/msg_box.h"
#include "winspool.h"
#include "winuser.h"

namespace {

constexpr uint32_t kTag = 0x44575651;  // "QVWD"
std::atomic<const WaitDialogHooks*> g_hooks{nullptr};
std::atomic<int> g_running{0};

// The worker: shows the window, then sleeps until the last stop, serving
// the window's messages as they come (it never polls).
DWORD WINAPI Worker(LPVOID parameter) {
  auto* wait = static_cast<WaitDialog*>(parameter);
  ++g_running;
  const WaitDialogHooks* hooks = g_hooks.load();
  HWND window = hooks && hooks->show ? hooks->show(wait) : nullptr;
  wait->window = window;
  SetEvent(wait->started);
  if (!window) {
    // Nothing to serve: the worker only waits (the queue it would read
    // belongs to the asking thread while no window lives here).
    WaitForSingleObject(wait->stop, INFINITE);
  }
  for (; window;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &wait->stop, FALSE, INFINITE, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 || wait->tag != kTag) break;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  if (window && hooks && hooks->close) hooks->close(wait, window);
  wait->window = nullptr;
  --g_running;
  return 0;
}

}  // namespace

WaitDialog::~WaitDialog() { WaitDlg_Destruct(this); }

void WaitDlg_Construct(WaitDialog* wait, HANDLE printer, int messageId, int animationId) {
  wait->tag = kTag;
  wait->title = new WCHAR[261]();
  if (printer) {
    DWORD need = 0;
    GetPrinterW(printer, 1, nullptr, 0, &need);
    if (need) {
      auto* buffer = new BYTE[need]();
      if (GetPrinterW(printer, 1, buffer, need, &need)) {
        const WCHAR* name = reinterpret_cast<PRINTER_INFO_1W*>(buffer)->pName;
        for (int i = 0; name && i < 260 && name[i]; ++i) wait->title[i] = name[i];
      }
      delete[] buffer;
    }
  }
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
    wait->worker = CreateThread(nullptr, 0, Worker, wait, CREATE_SUSPENDED, nullptr);
    if (wait->worker) {
      wait->started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      wait->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      ResumeThread(wait->worker);
      WaitForSingleObject(wait->started, INFINITE);
    }
  }
  ++wait->nesting;
}

void WaitDlg_Stop(WaitDialog* wait) {
  if (wait->nesting == 0) return;
  if (--wait->nesting != 0 || !wait->worker) return;
  SetEvent(wait->stop);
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
  wait->nesting = 1;
  WaitDlg_Stop(wait);
  delete[] wait->title;
  delete[] wait->text;
  wait->title = wait->text = nullptr;
  wait->tag = 0;
}

void WaitDlg_SetHooks(const WaitDialogHooks* hooks) { g_hooks.store(hooks); }
int WaitDlg_RunningWorkers() { return g_running.load(); }

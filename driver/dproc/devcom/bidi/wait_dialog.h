// The wait window shown while a conversation with the device blocks the
// asking thread: a worker thread of its own owns it, so it stays alive while
// the asking thread waits for the device.  Starts and stops nest; the last
// stop ends the worker before it returns.
//
// The window itself (template 211 with the looping clip) needs a window
// manager that serves windows on more than one thread; until the platform
// offers that, the worker runs without a window (a named hook can show one).
#pragma once
#include <cstdint>

#include "windows.h"

inline constexpr int kWaitMessage = 543;
inline constexpr int kWaitAnimation = 11141;

struct WaitDialog {
  uint32_t tag = 0;  // "QVWD" while alive
  WCHAR* title = nullptr;
  WCHAR* text = nullptr;  // 291 characters, or null
  int32_t animationId = 0;
  HWND owner = nullptr;
  HANDLE worker = nullptr;
  HANDLE started = nullptr;
  HANDLE stop = nullptr;
  int32_t nesting = 0;
  HWND animation = nullptr;
  HWND window = nullptr;
  virtual ~WaitDialog();
};

void WaitDlg_Construct(WaitDialog* wait, HANDLE printer, int messageId, int animationId);
void WaitDlg_Start(WaitDialog* wait, HWND owner);
void WaitDlg_Stop(WaitDialog* wait);
void WaitDlg_Destruct(WaitDialog* wait);

// Shows and removes the window on the worker thread; null hooks show none.
struct WaitDialogHooks {
  HWND (*show)(WaitDialog* wait);
  void (*close)(WaitDialog* wait, HWND window);
};
void WaitDlg_SetHooks(const WaitDialogHooks* hooks);
// Workers running now (for tests).
int WaitDlg_RunningWorkers();

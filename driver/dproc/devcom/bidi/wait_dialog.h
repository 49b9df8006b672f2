// The wait window shown while a conversation with the device blocks the
// asking thread: a worker thread of its own makes the window (template 211
// with the looping clip) and serves its messages, so the window stays alive
// while the asking thread waits for the device.  Starts and stops nest; the
// window is up before the first start returns, and the last stop returns
// only after the worker has closed it and ended.
#pragma once
#include <cstdint>

#include "windows.h"

inline constexpr int kWaitMessage = 543;
inline constexpr int kWaitAnimation = 11141;
inline constexpr int kWaitTemplate = 211;
inline constexpr int kWaitPlaceholder = 3166;
inline constexpr int kWaitText = 3167;
inline constexpr int kWaitAnimationControl = 12345;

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
  HWND window = nullptr;  // the dialog while it is up (made by the worker)
  virtual ~WaitDialog();
};

void WaitDlg_Construct(WaitDialog* wait, HANDLE printer, int messageId, int animationId);
void WaitDlg_Start(WaitDialog* wait, HWND owner);
void WaitDlg_Stop(WaitDialog* wait);
void WaitDlg_Destruct(WaitDialog* wait);

// The worker and the dialog procedure.
DWORD WINAPI WaitDlg_ThreadProc(LPVOID parameter);
INT_PTR CALLBACK WaitDlg_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void WaitDlg_OnInit(WaitDialog* wait, HWND dialog);
void WaitDlg_OnShow(WaitDialog* wait, BOOL shown);

// Workers running now (for tests).
int WaitDlg_RunningWorkers();

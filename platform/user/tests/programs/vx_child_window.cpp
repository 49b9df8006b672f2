// A child program for the tests of windows across programs.
//   report <hwnd as 8 hex digits>: checks the parent's window is visible to
//     it (IsWindow, FindWindow, its process), sends it WM_COPYDATA 100 with a
//     text, posts WM_USER + 10, sends WM_COPYDATA 110 without data, and ends
//     with the parent's answer to the first send (or 10 + the failed check).
//   serve: shows a window "VxChildWnd" that answers WM_COPYDATA with the sum
//     of the bytes, takes the text of a WM_SETTINGCHANGE or WM_DEVMODECHANGE
//     and "posted <wParam>" of a WM_USER + 20 as its title, and ends with 0
//     when it is closed (9 when nobody does).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

int Report(const char* hex) {
  HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(strtoul(hex, nullptr, 16)));
  if (!IsWindow(h)) return 10;
  if (FindWindowW(nullptr, u"Progress") != h) return 11;
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(h, &pid) || pid != static_cast<DWORD>(getppid())) return 12;
  char text[] = "step 3 done";
  COPYDATASTRUCT cds{100, sizeof text, text};
  LRESULT answer = SendMessageW(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  if (!PostMessageW(h, WM_USER + 10, 5, 2)) return 13;
  COPYDATASTRUCT done{110, 0, nullptr};
  SendMessageW(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&done));
  return static_cast<int>(answer);
}

LRESULT CALLBACK ServeProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
    LRESULT sum = 0;
    for (DWORD i = 0; i < cds->cbData; ++i) sum += static_cast<const BYTE*>(cds->lpData)[i];
    return sum;
  }
  if (m == WM_SETTINGCHANGE || m == WM_DEVMODECHANGE) {
    SetWindowTextW(h, lp ? reinterpret_cast<LPCWSTR>(lp) : u"no text");
    return 0;
  }
  if (m == WM_USER + 20) {
    const std::u16string title = u"posted " + std::u16string(1, static_cast<char16_t>(u'0' + wp % 10));
    SetWindowTextW(h, title.c_str());
    return 0;
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(h, m, wp, lp);
}

int Serve() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ServeProc;
  wc.lpszClassName = u"VxChildWnd";
  if (!RegisterClassW(&wc)) return 20;
  HWND h = CreateWindowExW(0, u"VxChildWnd", u"Child", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
  if (!h) return 21;
  for (int rounds = 0; rounds < 400; ++rounds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      DispatchMessageW(&msg);
    }
  }
  return 9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "report")) return Report(argv[2]);
  if (argc == 2 && !strcmp(argv[1], "serve")) return Serve();
  return 2;
}

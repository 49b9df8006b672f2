// The web browser control of the window manager: a window class named by the
// control's class id, so a dialog template can hold it.  It keeps what the
// program asked of it (pages to show with their flags, the properties set by
// dispatch id) and paints the text of the page it shows: the contents of a
// page's text area, else the page without its markup, else a plain text.
#pragma once
#include <string>
#include <vector>

#include "../winuser.h"

namespace vx::browser {

inline constexpr char16_t kClassName[] = u"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// The control's messages.  kNavigate: lParam the page's address or file path
// (LPCWSTR), wParam the navigation flags; TRUE when the page was read.
// kPutProperty / kGetProperty: wParam a dispatch id, lParam the value.
constexpr UINT kNavigate = WM_USER + 0x6E0;
constexpr UINT kPutProperty = WM_USER + 0x6E1;
constexpr UINT kGetProperty = WM_USER + 0x6E2;

// Dispatch ids of the properties the control keeps.
constexpr long kDispidOffline = 550;
constexpr long kDispidSilent = 551;

// The text a page shows: a text area's contents with its character
// references resolved, else the page without its markup.
std::u16string PageText(const std::u16string& page);

}  // namespace vx::browser

namespace vx::ui {

struct BrowserNavigation {
  std::u16string url;
  long flags = 0;
};
struct BrowserState {
  std::vector<BrowserNavigation> navigations;
  bool offline = false;
  bool silent = false;
  std::u16string text;  // what the control shows
};
// What a web browser control was asked and shows; false for another window.
bool BrowserInfo(HWND browser, BrowserState* out);

}  // namespace vx::ui

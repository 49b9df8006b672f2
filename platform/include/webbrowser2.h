// The wrapper of a web browser control placed on a dialog: the page to show
// and the control's properties by dispatch id.
#pragma once
#include "afxwin.h"
#include "vx/text.h"
#include "vx/web_browser.h"

// Navigation flags.
constexpr long navNoHistory = 0x2;
constexpr long navNoWriteToCache = 0x8;

class CWebBrowser2 : public CWnd {
 public:
  // Shows the page at `url` (a path or file: address); no target frame,
  // post data or headers.
  void Navigate2(const char* url, long flags) {
    const std::u16string wide = vx::FromAnsi(url ? url : "");
    ::SendMessageW(m_hWnd, vx::browser::kNavigate, static_cast<WPARAM>(flags), reinterpret_cast<LPARAM>(wide.c_str()));
  }
  void SetProperty(long dispid, BOOL value) {
    ::SendMessageW(m_hWnd, vx::browser::kPutProperty, static_cast<WPARAM>(dispid), value);
  }
  void SetSilent(BOOL value) { SetProperty(vx::browser::kDispidSilent, value); }
  void SetOffline(BOOL value) { SetProperty(vx::browser::kDispidOffline, value); }
};

// The ANSI forms of the window calls: each converts its text and calls the
// wide form.
#include <algorithm>
#include <cstring>
#include <string>

#include "wm/user_internal.h"
#include "vx/text.h"

namespace {

// Lets callers with narrow strings use the wide window calls. A temporary holder turns an ANSI
// argument into UTF-16 and hands out a pointer, while null and integer atoms go through
// unconverted. SendMessageA first offers the message to a helper that converts the text of a few
// messages and reports through a flag whether it did; the rest goes to the wide call with its
// parameters as they are.
struct W {
  std::u16string s;
  bool null;
  explicit W(LPCSTR a) : s(a && !IS_INTRESOURCE(a) ? vx::FromAnsi(a) : std::u16string()), null(!a), atom(a) {}
  LPCSTR atom;
  // Class names may be atoms, which pass as they are.
  LPCWSTR get() const {
    if (null) return nullptr;
    if (IS_INTRESOURCE(atom)) return reinterpret_cast<LPCWSTR>(atom);
    return s.c_str();
  }
};

LRESULT SendAnsi(HWND h, UINT m, WPARAM wp, LPARAM lp, bool* handled) {
  *handled = true;
  switch (m) {
    case WM_SETTEXT:
    case WM_SETTINGCHANGE:    // the section or policy name, when one is given
    case WM_DEVMODECHANGE: {  // the printer name
      // Breaking out leads to the false flag below, so a null lParam is forwarded unchanged by
      // SendMessageA.
      if (m != WM_SETTEXT && !lp) break;
      W text(reinterpret_cast<LPCSTR>(lp));
      return SendMessageW(h, m, wp, reinterpret_cast<LPARAM>(text.get()));
    }
    case WM_GETTEXT: {
      LRESULT n = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
      std::u16string text(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, u'\0');
      LRESULT got = SendMessageW(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
      // The wide reply is held between 0 and the length asked for before, so a negative or larger
      // count cannot spoil the resize; this also drops the spare slot for the terminator.
      text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, std::max<LRESULT>(n, 0))));
      return static_cast<LRESULT>(vx::CopyAnsiCut(text, reinterpret_cast<char*>(lp), wp));
    }
    case WM_GETTEXTLENGTH: {
      // The length in ANSI bytes, which may pass the count of characters.
      LRESULT n = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
      std::u16string text(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, u'\0');
      LRESULT got = SendMessageW(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, std::max<LRESULT>(n, 0))));
      return static_cast<LRESULT>(vx::ToAnsi(text).size());
    }
  }
  *handled = false;
  return 0;
}

}  // namespace

extern "C" {

LRESULT WINAPI SendMessageA(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  bool handled;
  LRESULT r = SendAnsi(h, m, wp, lp, &handled);
  return handled ? r : SendMessageW(h, m, wp, lp);
}

LRESULT WINAPI SendMessageTimeoutA(HWND h, UINT m, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                                   DWORD_PTR* result) {
  if (m == WM_SETTEXT || ((m == WM_SETTINGCHANGE || m == WM_DEVMODECHANGE) && lp)) {
    W text(reinterpret_cast<LPCSTR>(lp));
    return SendMessageTimeoutW(h, m, wp, reinterpret_cast<LPARAM>(text.get()), flags, timeout, result);
  }
  return SendMessageTimeoutW(h, m, wp, lp, flags, timeout, result);
}

BOOL WINAPI PostMessageA(HWND h, UINT m, WPARAM wp, LPARAM lp) { return PostMessageW(h, m, wp, lp); }
BOOL WINAPI PostThreadMessageA(DWORD tid, UINT m, WPARAM wp, LPARAM lp) { return PostThreadMessageW(tid, m, wp, lp); }

// Both temporaries live until the full expression ends, so their pointers stay valid throughout
// the wide call.
HWND WINAPI FindWindowA(LPCSTR cls, LPCSTR title) { return FindWindowW(W(cls).get(), W(title).get()); }

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxW(owner, W(text).get(), W(caption).get(), type);
}

}  // extern "C"

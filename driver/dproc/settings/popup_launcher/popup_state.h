// The state a popup keeps with its window while it is open, never in the
// model context, so popups over two sheets of one model keep their own: the
// page it opened over, the tooltip window of its stop icons and the private
// section as it was at opening.  A family's `State` record holds at least
// `page`, `tip` and `backup`; the family names the window property it lives
// under.
#pragma once
#include <cstring>

#include "records/oemdev.h"
#include "sheet/sheet.h"
#include "windows.h"

template <class State>
struct PopupState {
  const WCHAR *property;

  // Makes the state of a popup opening over `page`, keeps the page in
  // DWLP_USER and takes the copy of the private section.
  State *Attach(HWND dialog, LPARAM page) const {
    auto *s = new State;
    s->page = reinterpret_cast<const PageContext *>(page);
    SetPropW(dialog, property, s);
    SetWindowLongPtrW(dialog, DWLP_USER, page);
    if (OEMDEV *oem = Sheet_GetPrivateDevMode(s->page)) std::memcpy(&s->backup, oem, sizeof s->backup);
    return s;
  }
  State *Of(HWND dialog) const { return static_cast<State *>(GetPropW(dialog, property)); }
  // Frees the state and its tooltip window.
  void Detach(HWND dialog) const {
    State *s = Of(dialog);
    RemovePropW(dialog, property);
    if (s && s->tip) DestroyWindow(s->tip);
    delete s;
  }
  OEMDEV *Settings(HWND dialog) const {
    State *s = Of(dialog);
    return s ? Sheet_GetPrivateDevMode(s->page) : nullptr;
  }
  // Puts the copy taken at opening back.
  void Restore(HWND dialog) const {
    State *s = Of(dialog);
    if (OEMDEV *oem = Settings(dialog)) std::memcpy(oem, &s->backup, sizeof *oem);
  }
};
